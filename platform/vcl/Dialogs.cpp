// The task dialog's data, its presenter hook and the message box on it.
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/os/Files.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageBoxFlags.h"

IMPLEMENT_CLASS(TTaskDialogButtonItem)
IMPLEMENT_CLASS(TTaskDialogButtons)
IMPLEMENT_CLASS(TCustomTaskDialog)
IMPLEMENT_CLASS(TTaskDialog)

namespace {

TTaskDialogPresenter& Presenter()
{
    static TTaskDialogPresenter presenter;
    return presenter;
}

} // namespace

void TTaskDialogButtonItem::SetDefault(bool AValue)
{
    if (AValue)
        if (auto* buttons = dynamic_cast<TTaskDialogButtons*>(Collection()))
            for (Integer i = 0; i < buttons->Count(); ++i)
                buttons->GetItem(i)->FDefault = false;
    FDefault = AValue;
}

TTaskDialogButtonItem* TTaskDialogButtons::DefaultButton() const
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Default())
            return GetItem(i);
    return nullptr;
}

TCustomTaskDialog::TCustomTaskDialog(TComponent* AOwner) : TComponent(AOwner), FButtons(New<TTaskDialogButtons>()) {}

TCustomTaskDialog::~TCustomTaskDialog() { Free(FButtons); }

bool TCustomTaskDialog::Execute(HWND AParent)
{
    FModalResult = mrNone;
    const TTaskDialogPresenter& presenter = Presenter();
    return presenter && presenter(this, AParent);
}

void TCustomTaskDialog::SetPresenter(TTaskDialogPresenter APresenter) { Presenter() = std::move(APresenter); }

bool TCustomTaskDialog::HasPresenter() { return bool(Presenter()); }

// --- Message box -------------------------------------------------------------------------

namespace {

constexpr TModalResult ButtonResults[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                          12,    13,   14,   -1,       mrClose};

bool HasAll(UINT AFlags, UINT AMask) { return (AFlags & AMask) == AMask; }

TMsgDlgType KindOf(UINT AFlags)
{
    if (HasAll(AFlags, MB_ICONWARNING))
        return mtWarning;
    if (HasAll(AFlags, MB_ICONERROR))
        return mtError;
    if (HasAll(AFlags, MB_ICONINFORMATION))
        return mtInformation;
    if (HasAll(AFlags, MB_ICONQUESTION))
        return mtConfirmation;
    return mtCustom;
}

std::vector<TMsgDlgBtn> ButtonsOf(UINT AFlags)
{
    if (HasAll(AFlags, MB_RETRYCANCEL))
        return {mbRetry, mbCancel};
    if (HasAll(AFlags, MB_YESNO))
        return {mbYes, mbNo};
    if (HasAll(AFlags, MB_YESNOCANCEL))
        return {mbYes, mbNo, mbCancel};
    if (HasAll(AFlags, MB_ABORTRETRYIGNORE))
        return {mbAbort, mbRetry, mbIgnore};
    if (HasAll(AFlags, MB_OKCANCEL))
        return {mbOK, mbCancel};
    return {mbOK};
}

} // namespace

const TMessageBoxCaptions& DefaultMessageBoxCaptions()
{
    static const TMessageBoxCaptions captions{
        {u"&Yes", u"&No", u"OK", u"Cancel", u"&Abort", u"&Retry", u"&Ignore", u"&All", u"N&o to All",
         u"Yes to &All", u"&Help", u"&Close"},
        {u"Warning", u"Error", u"Information", u"Confirm", u""}};
    return captions;
}

TMsgDlgType SetupMessageBoxDialog(TCustomTaskDialog* ADialog, const UnicodeString& AText,
                                  const UnicodeString& ACaption, UINT AFlags, const TMessageBoxCaptions& ACaptions)
{
    const TMsgDlgType kind = KindOf(AFlags);
    static constexpr TTaskDialogIcon icons[] = {tdiWarning, tdiError, tdiInformation, tdiInformation, tdiNone};
    ADialog->SetMainIcon(icons[kind]);
    ADialog->SetCaption(!ACaption.empty() ? ACaption : ACaptions.Kinds[kind]);
    ADialog->SetText(AText);

    const std::vector<TMsgDlgBtn> buttons = ButtonsOf(AFlags);
    for (TMsgDlgBtn button : buttons) {
        TTaskDialogButtonItem* item = ADialog->Buttons()->Add();
        item->SetCaption(ACaptions.Buttons[button]);
        item->SetModalResult(ButtonResults[button]);
    }
    static constexpr UINT defaultMasks[] = {0, MB_DEFBUTTON2, MB_DEFBUTTON3, MB_DEFBUTTON4};
    Integer chosen = 0;
    for (Integer p = std::min(Integer(buttons.size()) - 1, 3); p >= 0; --p)
        if (defaultMasks[p] & AFlags) {
            chosen = p;
            break;
        }
    ADialog->Buttons()->GetItem(chosen)->SetDefault(true);
    return kind;
}

int MessageBoxW(HWND hWnd, const UnicodeString& AText, const UnicodeString& ACaption, UINT uType,
                const TMessageBoxCaptions& ACaptions)
{
    std::unique_ptr<TTaskDialog, void (*)(TTaskDialog*)> dialog(New<TTaskDialog>(nullptr),
                                                               [](TTaskDialog* d) { Free(d); });
    SetupMessageBoxDialog(dialog.get(), AText, ACaption, uType, ACaptions);
    return dialog->Execute(hWnd) ? dialog->ModalResult() : 0;
}

// --- Colour dialog -----------------------------------------------------------------------

IMPLEMENT_CLASS(TColorDialog)

namespace {

TColorDialogPresenter& ColorPresenter()
{
    static TColorDialogPresenter presenter;
    return presenter;
}

} // namespace

void SetColorDialogPresenter(TColorDialogPresenter APresenter) { ColorPresenter() = std::move(APresenter); }

bool ChooseColorW(CHOOSECOLORW* lpcc)
{
    // The system refuses a record without its custom colours.
    if (!lpcc || !lpcc->lpCustColors || !ColorPresenter())
        return false;
    CHOOSECOLORW choice = *lpcc;
    if (!(choice.Flags & CC_RGBINIT))
        choice.rgbResult = 0;
    if (!ColorPresenter()(choice))
        return false;
    lpcc->rgbResult = choice.rgbResult & 0xFFFFFF;
    return true;
}

bool TColorDialog::Execute(HWND AParent)
{
    CHOOSECOLORW choice;
    choice.hwndOwner = AParent;
    choice.rgbResult = COLORREF(ColorToRGB(FColor));
    choice.lpCustColors = FCustomColors.data();
    choice.Flags = CC_RGBINIT;
    if (FOptions.Contains(cdFullOpen))
        choice.Flags |= CC_FULLOPEN;
    if (FOptions.Contains(cdPreventFullOpen))
        choice.Flags |= CC_PREVENTFULLOPEN;
    if (FOptions.Contains(cdAnyColor))
        choice.Flags |= CC_ANYCOLOR;
    if (!ChooseColorW(&choice))
        return false;
    FColor = TColor(choice.rgbResult);
    return true;
}

// --- File name dialogs -------------------------------------------------------------------

IMPLEMENT_CLASS(TOpenDialog)
IMPLEMENT_CLASS(TSaveDialog)

namespace {

TFileNamePresenter& FileNamePresenter()
{
    static TFileNamePresenter presenter;
    return presenter;
}

DWORD& LastDialogError()
{
    static DWORD error = 0;
    return error;
}

// "a\0b\0\0" as "a|b".
UnicodeString FilterText(const char16_t* AFilter)
{
    UnicodeString text;
    for (const char16_t* p = AFilter; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
        if (!text.empty())
            text += u'|';
        text += p;
    }
    return text;
}

UnicodeString PresetName(const OPENFILENAMEW& AOfn)
{
    if (!AOfn.lpstrFile || AOfn.nMaxFile == 0)
        return {};
    const char16_t* begin = AOfn.lpstrFile;
    return UnicodeString(begin, std::find(begin, begin + AOfn.nMaxFile, u'\0'));
}

// One path, or the folder and the names when several were chosen; two zeros
// at the end.
UnicodeString BufferText(const std::vector<UnicodeString>& APaths, bool AMulti)
{
    UnicodeString text;
    if (AMulti && APaths.size() > 1) {
        const UnicodeString folder = APaths[0].substr(0, APaths[0].rfind(u'/') + 1);
        const bool oneFolder = std::all_of(APaths.begin(), APaths.end(), [&](const UnicodeString& p) {
            return p.starts_with(folder) && p.find(u'/', folder.size()) == UnicodeString::npos;
        });
        // Names from other folders stay whole, as absolute names.
        text = (folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder) + u'\0';
        for (const UnicodeString& path : APaths)
            text += (oneFolder ? path.substr(folder.size()) : path) + u'\0';
    } else
        text = APaths[0] + u'\0';
    return text + u'\0';
}

bool RunFileDialog(OPENFILENAMEW* lpofn, bool ASave)
{
    LastDialogError() = 0;
    if (!lpofn || !lpofn->lpstrFile || !FileNamePresenter())
        return false;
    TFileNameRequest request;
    request.Owner = lpofn->hwndOwner;
    request.Save = ASave;
    request.Filter = FilterText(lpofn->lpstrFilter);
    request.FilterIndex = Integer(lpofn->nFilterIndex);
    request.InitialDir = lpofn->lpstrInitialDir ? lpofn->lpstrInitialDir : u"";
    request.Title = lpofn->lpstrTitle ? lpofn->lpstrTitle : u"";
    request.FileName = PresetName(*lpofn);
    request.Flags = lpofn->Flags;
    std::vector<UnicodeString> paths;
    Integer filterIndex = request.FilterIndex;
    if (!FileNamePresenter()(request, paths, filterIndex) || paths.empty())
        return false;
    const UnicodeString text = BufferText(paths, !ASave && (lpofn->Flags & OFN_ALLOWMULTISELECT));
    if (text.size() > lpofn->nMaxFile) {
        LastDialogError() = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::copy(text.begin(), text.end(), lpofn->lpstrFile);
    lpofn->nFilterIndex = DWORD(std::max(filterIndex, 0));
    const size_t nameAt = paths[0].rfind(u'/') + 1;
    lpofn->nFileOffset = WORD(paths.size() > 1 ? text.find(u'\0') + 1 : nameAt);
    const size_t dot = paths[0].rfind(u'.');
    lpofn->nFileExtension = WORD(paths.size() == 1 && dot != UnicodeString::npos && dot > nameAt ? dot + 1 : 0);
    return true;
}

} // namespace

void SetFileNamePresenter(TFileNamePresenter APresenter) { FileNamePresenter() = std::move(APresenter); }

bool HasFileNamePresenter() { return bool(FileNamePresenter()); }

bool GetOpenFileNameW(OPENFILENAMEW* lpofn) { return RunFileDialog(lpofn, false); }

bool GetSaveFileNameW(OPENFILENAMEW* lpofn) { return RunFileDialog(lpofn, true); }

DWORD CommDlgExtendedError() { return LastDialogError(); }

TOpenDialog::TOpenDialog(TComponent* AOwner) : TComponent(AOwner), FFiles(New<TStringList>()) {}

TOpenDialog::~TOpenDialog() { Free(FFiles); }

bool TOpenDialog::Execute(HWND AParent)
{
    std::vector<UnicodeString> paths;
    Integer filterIndex = FFilterIndex;
    TFileNameRequest request{AParent, IsSave(), FFilter, FFilterIndex, FInitialDir, FTitle, FFileName, FOptions};
    FFiles->Clear();
    const UnicodeString currentDir = GetCurrentDir();
    const TFileNamePresenter& presenter = FileNamePresenter();
    const bool chosen = presenter && presenter(request, paths, filterIndex) && !paths.empty();
    SetCurrentDir(currentDir);
    if (!chosen)
        return false;
    for (UnicodeString& path : paths) {
        // A default extension given with its dot gets no second one.
        if (IsSave() && !FDefaultExt.empty() && ExtractFileExt(path).empty())
            path += (FDefaultExt.starts_with(u'.') ? u"" : u".") + FDefaultExt;
        FFiles->Add(path);
    }
    FFileName = paths[0];
    FFilterIndex = filterIndex;
    return true;
}

// --- Item file dialogs -------------------------------------------------------------------

namespace {

class TPathShellItem : public TInterfacedObject, public IShellItem {
    DECLARE_CLASS(TPathShellItem, TInterfacedObject)
public:
    explicit TPathShellItem(const UnicodeString& APath) : FPath(APath) {}
    HRESULT GetDisplayName(DWORD sigdnName, UnicodeString* name) override
    {
        if (!name)
            return E_POINTER;
        if (sigdnName == SIGDN_FILESYSPATH)
            *name = FPath;
        else if (sigdnName == SIGDN_NORMALDISPLAY)
            *name = ExtractFileName(ExcludeTrailingPathDelimiter(FPath));
        else
            return E_FAIL;
        return S_OK;
    }

private:
    UnicodeString FPath;
};

class TPathShellItemArray : public TInterfacedObject, public IShellItemArray {
    DECLARE_CLASS(TPathShellItemArray, TInterfacedObject)
public:
    explicit TPathShellItemArray(std::vector<UnicodeString> APaths) : FPaths(std::move(APaths)) {}
    HRESULT GetCount(DWORD* count) override
    {
        if (!count)
            return E_POINTER;
        *count = DWORD(FPaths.size());
        return S_OK;
    }
    HRESULT GetItemAt(DWORD index, IShellItem** item) override
    {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        if (index >= FPaths.size())
            return E_INVALIDARG;
        *item = New<TPathShellItem>(FPaths[index]);
        (*item)->_AddRef();
        return S_OK;
    }

private:
    std::vector<UnicodeString> FPaths;
};

// Both dialog kinds in one class: the kind only decides Save.
class TItemFileDialog : public TInterfacedObject, public IFileOpenDialog, public IFileSaveDialog {
    DECLARE_CLASS(TItemFileDialog, TInterfacedObject)
public:
    explicit TItemFileDialog(bool ASave) { FRequest.Save = ASave; }

    HRESULT Show(HWND owner) override
    {
        FRequest.Owner = owner;
        FResults.clear();
        Integer index = FRequest.FilterIndex;
        const TFileNamePresenter& presenter = FileNamePresenter();
        if (!presenter)
            return E_FAIL;
        if (!presenter(FRequest, FResults, index) || FResults.empty()) {
            FResults.clear();
            return HRESULT_ERROR_CANCELLED;
        }
        FRequest.FilterIndex = index;
        return S_OK;
    }
    HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) override
    {
        if (count && !types)
            return E_POINTER;
        FRequest.Filter.clear();
        for (UINT i = 0; i < count; ++i) {
            if (i)
                FRequest.Filter += u'|';
            FRequest.Filter += UnicodeString(types[i].pszName ? types[i].pszName : u"") + u'|' +
                               (types[i].pszSpec ? types[i].pszSpec : u"");
        }
        return S_OK;
    }
    HRESULT SetFileTypeIndex(UINT index) override
    {
        FRequest.FilterIndex = Integer(index);
        return S_OK;
    }
    HRESULT GetFileTypeIndex(UINT* index) override
    {
        if (!index)
            return E_POINTER;
        *index = UINT(std::max(FRequest.FilterIndex, 0));
        return S_OK;
    }
    HRESULT SetOptions(DWORD options) override
    {
        FRequest.Flags = options;
        return S_OK;
    }
    HRESULT GetOptions(DWORD* options) override
    {
        if (!options)
            return E_POINTER;
        *options = FRequest.Flags;
        return S_OK;
    }
    HRESULT SetFolder(IShellItem* folder) override
    {
        UnicodeString path;
        if (!folder || folder->GetDisplayName(SIGDN_FILESYSPATH, &path) != S_OK)
            return E_INVALIDARG;
        FRequest.InitialDir = path;
        return S_OK;
    }
    HRESULT SetFileName(const char16_t* name) override
    {
        FRequest.FileName = name ? name : u"";
        return S_OK;
    }
    HRESULT SetTitle(const char16_t* title) override
    {
        FRequest.Title = title ? title : u"";
        return S_OK;
    }
    HRESULT GetResult(IShellItem** item) override
    {
        if (!item)
            return E_POINTER;
        *item = nullptr;
        if (FResults.empty())
            return E_UNEXPECTED;
        *item = New<TPathShellItem>(FResults[0]);
        (*item)->_AddRef();
        return S_OK;
    }
    HRESULT GetResults(IShellItemArray** items) override
    {
        if (!items)
            return E_POINTER;
        *items = nullptr;
        if (FResults.empty())
            return E_UNEXPECTED;
        *items = New<TPathShellItemArray>(FResults);
        (*items)->_AddRef();
        return S_OK;
    }

private:
    TFileNameRequest FRequest;
    std::vector<UnicodeString> FResults;
};

} // namespace

IMPLEMENT_CLASS(TPathShellItem, [](TClassBuilder<TPathShellItem>& c) { c.Implements<IShellItem>(); })
IMPLEMENT_CLASS(TPathShellItemArray, [](TClassBuilder<TPathShellItemArray>& c) { c.Implements<IShellItemArray>(); })
IMPLEMENT_CLASS(TItemFileDialog, [](TClassBuilder<TItemFileDialog>& c) {
    c.Implements<IFileDialog>();
    c.Implements<IFileOpenDialog>();
    c.Implements<IFileSaveDialog>();
})

HRESULT SHCreateItemFromParsingName(const char16_t* path, void*, const TGUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    *obj = nullptr;
    if (!path || !*path)
        return E_INVALIDARG;
    if (!FileExists(path) && !DirectoryExists(path))
        return HRESULT(0x80070002);
    TComPtr<IShellItem> item(New<TPathShellItem>(path));
    return item->QueryInterface(iid, obj);
}

HRESULT CreateFileDialogObject(const TGUID& clsid, const TGUID& iid, void** obj)
{
    if (!obj)
        return E_POINTER;
    *obj = nullptr;
    if (clsid != CLSID_FileOpenDialog && clsid != CLSID_FileSaveDialog)
        return REGDB_E_CLASSNOTREG;
    TComPtr<IFileDialog> dialog(New<TItemFileDialog>(clsid == CLSID_FileSaveDialog));
    return dialog->QueryInterface(iid, obj);
}
