/*
 * Shows open and save dialogs behind one component and brings back the chosen files and the filter
 * row. TMyFileDialog::Execute makes a wrapper for one run, which takes its settings from the
 * component, shows its dialog and on success writes the results back. One wrapper works with a
 * flat record and a character buffer, the other with COM objects. ExecuteSaveDialog stands apart:
 * it runs a TSaveDialog and puts the overwrite question after the name has been adjusted.
 */
#include "version2/Toolkit/MyDialogs.h"

#include "Common/Common.FileDialog.h"

#include "platform/classes/Resources.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/DesktopServices.h"

namespace v2 {

IMPLEMENT_CLASS(TMyCustomFileDialogWrapper)
IMPLEMENT_CLASS(TMyFileDialogWrapper)
IMPLEMENT_CLASS(TMyFileDialogVistaWrapper)
IMPLEMENT_CLASS(TMyFileDialog, [](TClassBuilder<TMyFileDialog>& c) {
    using S = TMyFileDialog;
    c.Property(u"Filter", &S::Filter, &S::SetFilter);
    c.Property(u"FilterIndex", &S::FilterIndex, &S::SetFilterIndex).Default(0);
    c.Property(u"IgnoryFileNameOnExecute", &S::IgnoryFileNameOnExecute).Default(false);
    c.Property(u"Options", &S::Options, &S::SetOptions).Default(TMyOpenDialogOptions{ofHideReadOnly, ofEnableSizing});
    c.Property(u"SaveDialog", &S::SaveDialog).Default(false);
    c.Property(u"Title", &S::Title, &S::SetTitle);
})

namespace {

// Per option: the common dialog's flag and the item dialog's bit (0: none).
struct TOptionFlags {
    DWORD Common;
    DWORD Item;
};
// Indexed by the ordinal of TMyOpenDialogOption, so the rows must keep the order of that
// enumeration.
constexpr TOptionFlags OptionFlags[] = {
    {OFN_OVERWRITEPROMPT, FOS_OVERWRITEPROMPT},     {OFN_HIDEREADONLY, 0},
    {OFN_NOCHANGEDIR, FOS_NOCHANGEDIR},             {OFN_NOVALIDATE, FOS_NOVALIDATE},
    {OFN_ALLOWMULTISELECT, FOS_ALLOWMULTISELECT},   {OFN_PATHMUSTEXIST, FOS_PATHMUSTEXIST},
    {OFN_FILEMUSTEXIST, FOS_FILEMUSTEXIST},         {OFN_CREATEPROMPT, FOS_CREATEPROMPT},
    {OFN_SHAREAWARE, FOS_SHAREAWARE},               {OFN_NOREADONLYRETURN, FOS_NOREADONLYRETURN},
    {OFN_NOTESTFILECREATE, FOS_NOTESTFILECREATE},   {OFN_NONETWORKBUTTON, 0},
    {OFN_NODEREFERENCELINKS, FOS_NODEREFERENCELINKS}, {OFN_ENABLEINCLUDENOTIFY, 0},
    {OFN_ENABLESIZING, 0},                          {OFN_DONTADDTORECENT, FOS_DONTADDTORECENT},
    {OFN_FORCESHOWHIDDEN, FOS_FORCESHOWHIDDEN},
};

// The buffer: 65535 bytes of zeros, announced with its capacity less 2.
constexpr size_t FileBufferChars = 65535 / 2;

} // namespace

DWORD CommonDialogFlags(TMyOpenDialogOptions AOptions)
{
    DWORD flags = 0;
    // Runs to the last option by name; an option added after it needs a new bound here and in
    // ItemDialogOptions, besides its row in the table.
    for (Integer i = 0; i <= Integer(ofForceShowHidden); ++i)
        if (AOptions.Contains(TMyOpenDialogOption(i)))
            flags |= OptionFlags[i].Common;
    return flags;
}

DWORD ItemDialogOptions(TMyOpenDialogOptions AOptions)
{
    // The component's default options, ofHideReadOnly and ofEnableSizing, yield 0 here because
    // neither has an item dialog bit.
    DWORD options = 0;
    for (Integer i = 0; i <= Integer(ofForceShowHidden); ++i)
        if (AOptions.Contains(TMyOpenDialogOption(i)))
            options |= OptionFlags[i].Item;
    return options;
}

TMyCustomFileDialogWrapper::TMyCustomFileDialogWrapper(HWND AOwnerWnd, TMyFileDialog* ADialog)
    : FDialog(ADialog), FOwnerWnd(AOwnerWnd ? AOwnerWnd : (Application ? Application->Handle() : 0))
{
}

// --- Common dialog -------------------------------------------------------------------------

TMyFileDialogWrapper::TMyFileDialogWrapper(HWND AOwnerWnd, TMyFileDialog* ADialog)
    : TMyCustomFileDialogWrapper(AOwnerWnd, ADialog), FBuffer(FileBufferChars, u'\0'),
      FInitialDir(ADialog->InitialDir()), FTitle(ADialog->Title())
{
    if (!ADialog->Filter().empty()) {
        // The common dialog wants strings that each end in a null, and one more null to close the
        // list. "Text|*.txt" becomes Text, null, *.txt, null, and the string's own terminator
        // closes the list.
        FFilter = ADialog->Filter() + u'\0';
        std::replace(FFilter.begin(), FFilter.end(), u'|', u'\0');
    }
    const TWindowsVersion version = ADialog->WindowsVersion();
    FRecord.lStructSize =
        version == wvME || version == wv2000 ? OPENFILENAME_SIZE_VERSION_400W : OPENFILENAME_SIZE_CURRENT;
    FRecord.hwndOwner = FOwnerWnd;
    FRecord.hInstance = HInstance;
    // The record only points at the texts, so filter, folder, title and buffer are members that
    // live as long as the wrapper.
    FRecord.lpstrFilter = FFilter.empty() ? nullptr : FFilter.c_str();
    FRecord.nFilterIndex = DWORD(std::max(ADialog->FilterIndex(), 0));
    FRecord.lpstrInitialDir = FInitialDir.c_str();
    FRecord.lpstrTitle = FTitle.empty() ? nullptr : FTitle.c_str();
    // The hook's centring is the window's own here: it opens centred on the
    // active form's monitor.
    FRecord.Flags = (OFN_ENABLEHOOK | CommonDialogFlags(ADialog->Options())) ^ OFN_EXPLORER;
    FRecord.FlagsEx = 0;
    FRecord.lpstrFile = FBuffer.data();
    FRecord.nMaxFile = DWORD(FileBufferChars - 2);
    if (!ADialog->IgnoryFileNameOnExecute) {
        const UnicodeString& name = ADialog->FileName();
        // At most 32764 characters go into the zeroed buffer, so a null always follows the name.
        std::copy_n(name.begin(), std::min<size_t>(name.size(), FRecord.nMaxFile - 1), FBuffer.begin());
    }
}

bool TMyFileDialogWrapper::Execute()
{
    const bool chosen = FDialog->SaveDialog ? GetSaveFileNameW(&FRecord) : GetOpenFileNameW(&FRecord);
    if (!chosen)
        return false;
    FDialog->SetFilterIndex(Integer(FRecord.nFilterIndex));
    GetFiles(FDialog->Files());
    return true;
}

void TMyFileDialogWrapper::GetFiles(TORVOStringListW* AFiles)
{
    const char16_t* p = FBuffer.data();
    const char16_t* end = p + FBuffer.size();
    // Cuts the next null-ended text out of the buffer. At the buffer's end it returns an empty
    // text, so the loop below ends even without a closing null.
    auto next = [&]() {
        const char16_t* stop = std::find(p, end, u'\0');
        UnicodeString text(p, stop);
        p = stop < end ? stop + 1 : end;
        return text;
    };
    const UnicodeString first = next();
    // Several files arrive as folder, name, name and an empty text, a single one as a full path
    // followed by nulls. So only a character right after the first text marks that text as a
    // folder. With a.txt and b.txt chosen, the list gets the folder joined to each.
    if (!FDialog->SaveDialog && FDialog->Options().Contains(ofAllowMultiSelect) && p < end && *p) {
        const UnicodeString folder = IncludeTrailingPathDelimiter(first);
        for (UnicodeString name = next(); !name.empty(); name = next())
            AFiles->Add(name.starts_with(u"/") ? name : folder + name);
    } else if (!first.empty())
        AFiles->Add(first);
}

// --- Item dialog -----------------------------------------------------------------------------

TMyFileDialogVistaWrapper::TMyFileDialogVistaWrapper(HWND AOwnerWnd, TMyFileDialog* ADialog)
    : TMyCustomFileDialogWrapper(AOwnerWnd, ADialog)
{
    const TGUID& clsid = ADialog->SaveDialog ? CLSID_FileSaveDialog : CLSID_FileOpenDialog;
    const TGUID& iid = ADialog->SaveDialog ? IFileSaveDialog::IID : IFileOpenDialog::IID;
    void* object = nullptr;
    // The system's classes are not registered here; ours show our window.
    if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, &object) != S_OK &&
        CreateFileDialogObject(clsid, iid, &object) != S_OK)
        return;
    // The untyped pointer is of the interface asked for by iid, so it must be cast to that very
    // type before it is held as IFileDialog.
    if (ADialog->SaveDialog)
        FFileDialog.Attach(static_cast<IFileSaveDialog*>(object));
    else
        FFileDialog.Attach(static_cast<IFileOpenDialog*>(object));
}

bool TMyFileDialogVistaWrapper::Execute()
{
    // Empty when neither way of creating the object succeeded; the caller then sees the same false
    // as after a cancel.
    if (!FFileDialog)
        return false;
    UnicodeString folder = FDialog->InitialDir();
    // InitialDir wins over the folder of FileName. Without an InitialDir, a FileName made of the
    // folder docs and a.txt offers a.txt in docs.
    if (!FDialog->IgnoryFileNameOnExecute && !FDialog->FileName().empty()) {
        FFileDialog->SetFileName(ExtractFileName(FDialog->FileName()).c_str());
        if (folder.empty())
            folder = ExtractFileDir(FDialog->FileName());
    }
    if (!FDialog->Title().empty())
        FFileDialog->SetTitle(FDialog->Title().c_str());
    if (!folder.empty()) {
        TComPtr<IShellItem> item;
        void* object = nullptr;
        // A folder the shell can't resolve is passed over, and the dialog picks its own start.
        if (SHCreateItemFromParsingName(folder.c_str(), nullptr, IShellItem::IID, &object) == S_OK) {
            item.Attach(static_cast<IShellItem*>(object));
            FFileDialog->SetFolder(item.Get());
        }
    }
    FFileDialog->SetOptions(ItemDialogOptions(FDialog->Options()));
    // Description and pattern pairs; an odd trailing part has no pattern.
    FFilterParts = SplitString(FDialog->Filter(), u"|");
    std::vector<COMDLG_FILTERSPEC> types;
    // The specs point into FFilterParts, which must stay unchanged until the dialog has closed.
    // "Text|*.txt|All" has three parts and gives one pair, since i = 2 fails the test 3 < 3.
    for (size_t i = 0; i + 1 < FFilterParts.size(); i += 2)
        types.push_back({FFilterParts[i].c_str(), FFilterParts[i + 1].c_str()});
    if (!types.empty()) {
        FFileDialog->SetFileTypes(UINT(types.size()), types.data());
        FFileDialog->SetFileTypeIndex(UINT(std::max(FDialog->FilterIndex(), 0)));
    }
    if (FFileDialog->Show(FOwnerWnd) != S_OK)
        return false;
    GetFiles(FDialog->Files());
    UINT index = 0;
    if (FFileDialog->GetFileTypeIndex(&index) == S_OK)
        FDialog->SetFilterIndex(Integer(index));
    return true;
}

void TMyFileDialogVistaWrapper::GetFiles(TORVOStringListW* AFiles)
{
    // Prefers the file system path; an item without one goes in under its display name, and one
    // with neither is left out.
    auto add = [&](IShellItem* AItem) {
        UnicodeString name;
        if (AItem->GetDisplayName(SIGDN_FILESYSPATH, &name) == S_OK ||
            AItem->GetDisplayName(SIGDN_NORMALDISPLAY, &name) == S_OK)
            AFiles->Add(name);
    };
    if (FDialog->SaveDialog) {
        IShellItem* item = nullptr;
        if (FFileDialog->GetResult(&item) == S_OK) {
            TComPtr<IShellItem> held;
            held.Attach(item);
            add(item);
        }
        return;
    }
    // GetResults belongs to the open dialog's interface, while the member holds the common base,
    // so the object is asked for the other one.
    void* object = nullptr;
    TComPtr<IFileOpenDialog> open;
    if (FFileDialog->QueryInterface(IFileOpenDialog::IID, &object) != S_OK)
        return;
    open.Attach(static_cast<IFileOpenDialog*>(object));
    IShellItemArray* raw = nullptr;
    if (open->GetResults(&raw) != S_OK)
        return;
    TComPtr<IShellItemArray> items;
    items.Attach(raw);
    DWORD count = 0;
    items->GetCount(&count);
    for (DWORD i = 0; i < count; ++i) {
        IShellItem* item = nullptr;
        if (items->GetItemAt(i, &item) == S_OK) {
            TComPtr<IShellItem> held;
            held.Attach(item);
            add(item);
        }
    }
}

// --- Component -------------------------------------------------------------------------------

TMyFileDialog::TMyFileDialog(TComponent* AOwner) : TComponent(AOwner), FFiles(New<TORVOStringListW>()) {}

TMyFileDialog::~TMyFileDialog() { Free(FFiles); }

bool TMyFileDialog::Execute(HWND AOwnerWnd)
{
    // The dialog handles messages while it is up, so a handler could call Execute again on the
    // same component.
    if (FExecuting)
        return false;
    FExecuting = true;
    const UnicodeString currentDir = GetCurrentDir();
    TMyCustomFileDialogWrapper* wrapper = nullptr;
    bool result = false;
    try {
        if (WindowsVersion() < wvVista)
            wrapper = New<TMyFileDialogWrapper>(AOwnerWnd, this);
        else
            wrapper = New<TMyFileDialogVistaWrapper>(AOwnerWnd, this);
        // The list is cleared first so that a cancel leaves it empty. FFileName has to keep the
        // old name until the wrapper has run, because the wrapper offers it to the dialog.
        FFiles->Clear();
        result = wrapper->Execute();
        FFileName = result && FFiles->Count() > 0 ? FFiles->GetString(0) : UnicodeString();
    } catch (...) {
        // The same clean-up as on the normal way out; without it FExecuting would stay set and
        // each later Execute would return false.
        Free(wrapper);
        SetCurrentDir(currentDir);
        FExecuting = false;
        throw;
    }
    Free(wrapper);
    SetCurrentDir(currentDir);
    FExecuting = false;
    return result;
}

UnicodeString ExecuteSaveDialog(TSaveDialog* ADialog, HWND AOwner,
                                const std::function<UnicodeString(const UnicodeString&, Integer)>& ANameWritten)
{
    // The dialog would judge the name before it is made the written one.
    const bool ask = (ADialog->Options() & OFN_OVERWRITEPROMPT) != 0;
    ADialog->SetOptions(ADialog->Options() & ~DWORD(OFN_OVERWRITEPROMPT));
    TFileDialogModel check;
    check.SaveDialog = true;
    check.OverwritePrompt = ask;
    check.Owner = AOwner;
    check.Caption = ADialog->Title().empty() ? UnicodeString(u"Save As") : ADialog->Title();
    if (!ADialog->Execute(AOwner))
        return {};
    // The callback runs only after a confirmed dialog. If it turns report into report.txt, both
    // the check and the result are about report.txt.
    std::vector<UnicodeString> paths{ANameWritten(ADialog->FileName(), ADialog->FilterIndex())};
    return check.Confirm(paths, ADialog->FilterIndex()) ? paths[0] : UnicodeString();
}

} // namespace v2
