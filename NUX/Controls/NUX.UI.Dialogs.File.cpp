// The file dialog and its window of our own.
#include "NUX/Controls/NUX.UI.Dialogs.File.h"

#include <algorithm>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ShellTreeView.h"
#include "NUX/Controls/NUX.UI.Splitter.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "platform/os/Locale.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TNUXFileDialogCustomWrapper)
IMPLEMENT_CLASS(TNUXFileDialogVistaStyleWrapper)
IMPLEMENT_CLASS(TNUXFileDialog)
IMPLEMENT_CLASS(TNUXFileDialogForm, [](TClassBuilder<TNUXFileDialogForm>& c) {
    c.Property(u"Position").Default(poOwnerFormCenter);
})

// --- Filters --------------------------------------------------------------------------------

namespace {

// "*" and "?" against the name, both upper-cased per code unit.
bool MatchesMask(std::u16string_view AName, std::u16string_view AMask)
{
    size_t n = 0, m = 0, starMask = std::u16string_view::npos, starName = 0;
    while (n < AName.size()) {
        if (m < AMask.size() && (AMask[m] == u'?' || CharUpper(AMask[m]) == CharUpper(AName[n]))) {
            ++n;
            ++m;
        } else if (m < AMask.size() && AMask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::u16string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else
            return false;
    }
    while (m < AMask.size() && AMask[m] == u'*')
        ++m;
    return m == AMask.size();
}

// A name that was not valid UTF-8 reads with U+FFFD and names nothing.
bool CanBeOpenedAgain(std::u16string_view AName) { return AName.find(u'\uFFFD') == std::u16string_view::npos; }

// A typed "~" or "~/..." starts in the home folder, as in a shell.
UnicodeString ExpandHome(const UnicodeString& AName)
{
    return AName == u"~" || AName.starts_with(u"~/") ? XdgHome() + AName.substr(1) : AName;
}

} // namespace

bool NUXFileDialogMatchesMasks(std::u16string_view AName, std::u16string_view AMasks)
{
    for (const UnicodeString& mask : SplitString(AMasks, u";"))
        if (!mask.empty() && (mask == u"*.*" || MatchesMask(AName, mask)))
            return true;
    return false;
}

UnicodeString NUXFileDialogApplyExtension(const UnicodeString& AFilter, Integer AFilterIndex,
                                          const UnicodeString& AFileName)
{
    const std::vector<UnicodeString> parts = SplitString(AFilter, u"|");
    const size_t masksPart = size_t(2 * AFilterIndex - 1);
    if (AFilterIndex < 1 || masksPart >= parts.size())
        return AFileName;
    const UnicodeString& masks = parts[masksPart];
    const UnicodeString first = masks.substr(0, masks.find(u';'));
    if (first.size() < 2 || first == u"*.*")
        return AFileName;
    const UnicodeString ext = first.substr(1);
    const UnicodeString current = WideExtractFileExt(AFileName);
    if (!current.empty() && AnsiUpperCase(AFilter).find(AnsiUpperCase(u"*" + current + u";")) != UnicodeString::npos)
        return AFileName.substr(0, AFileName.size() - current.size()) + ext;
    return AFileName + ext;
}

// --- Wrappers ---------------------------------------------------------------------------------

TNUXFileDialogCustomWrapper::TNUXFileDialogCustomWrapper(HWND AParent, bool ASaveDialog, TNUXFileDialog* ADialog)
    : FDialog(ADialog), FSaveDialog(ASaveDialog), FParent(AParent ? AParent : TNUXAppUtils::GetHandle())
{
    if (!ASaveDialog)
        return;
    const std::vector<UnicodeString> parts = SplitString(ADialog->Filter(), u"|");
    for (size_t i = 1; i < parts.size(); i += 2) {
        UnicodeString masks = parts[i];
        for (size_t at; (at = masks.find(u"*.")) != UnicodeString::npos;)
            masks.erase(at, 2);
        if (!FDefaultExts.empty() && FDefaultExts.back() != u';')
            FDefaultExts += u';';
        FDefaultExts += masks;
    }
    if (!FDefaultExts.empty() && FDefaultExts.back() == u';')
        FDefaultExts.pop_back();
}

bool TNUXFileDialogVistaStyleWrapper::Execute()
{
    TComponent* owner = FParent ? FindControl(FParent) : nullptr;
    auto* form = New<TNUXFileDialogForm>(owner ? owner : Application, FDialog, FSaveDialog);
    bool result = false;
    try {
        if (form->ShowModal() == mrOk) {
            for (const UnicodeString& path : form->Result())
                FDialog->Files()->Add(path);
            FDialog->SetFilterIndex(form->FilterBox()->ItemIndex() + 1);
            result = FDialog->Files()->Count() > 0;
        }
    } catch (...) {
        Free(form);
        throw;
    }
    Free(form);
    return result;
}

// --- Component ----------------------------------------------------------------------------------

TNUXFileDialog::TNUXFileDialog(TComponent* AOwner) : TComponent(AOwner) { FFiles = New<TNUXStringList>(); }

TNUXFileDialog::~TNUXFileDialog() { Free(FFiles); }

void TNUXFileDialog::SetFileName(const UnicodeString& AValue)
{
    FFileName = AValue;
    FInitialDir.clear();
}

void TNUXFileDialog::SetInitialDir(const UnicodeString& AValue)
{
    FInitialDir = AValue;
    FFileName.clear();
}

TNUXFileDialogCustomWrapper* TNUXFileDialog::CreateWrapper(HWND AOwner, bool ASaveDialog)
{
    return New<TNUXFileDialogVistaStyleWrapper>(AOwner, ASaveDialog, this);
}

bool TNUXFileDialog::Execute(bool ASaveDialog, HWND AOwner)
{
    const UnicodeString currentDir = WideGetCurrentDir();
    TNUXFileDialogCustomWrapper* wrapper = nullptr;
    bool result = false;
    Application->ModalStarted();
    try {
        wrapper = CreateWrapper(AOwner, ASaveDialog);
        FFiles->Clear();
        result = wrapper->Execute();
    } catch (...) {
        Free(wrapper);
        FFiles->Clear();
        Application->ModalFinished();
        WideSetCurrentDir(currentDir);
        throw;
    }
    Free(wrapper);
    Application->ModalFinished();
    WideSetCurrentDir(currentDir);
    if (!result) {
        FFiles->Clear();
        return false;
    }
    // The extension rule was applied inside the dialog, before the question
    // about replacing a file.
    FFileName = FFiles->Count() > 0 ? FFiles->Strings(0) : UnicodeString();
    return true;
}

// --- Window ----------------------------------------------------------------------------------------

namespace {

enum TFileColumn { fcName, fcSize, fcDate };

UnicodeString SizeText(Int64 ASize)
{
    if (ASize < 1024)
        return IntToStr(ASize) + u" B";
    return IntToStr((ASize + 1023) / 1024) + u" KB";
}

} // namespace

TNUXFileDialogForm::TNUXFileDialogForm(TComponent* AOwner, TNUXFileDialog* ADialog, bool ASaveDialog)
    : TNUXCustomDialog(AOwner, 0), FDialog(ADialog), FSaveDialog(ASaveDialog)
{
    SetCaption(!ADialog->Title().empty() ? ADialog->Title() : UnicodeString(ASaveDialog ? u"Save As" : u"Open"));
    SetPosition(poOwnerFormCenter);
    SetWidth(ScaleFactor()->Apply(720));
    SetHeight(ScaleFactor()->Apply(480));
    const Integer pad = ScaleFactor()->Apply(7);
    Padding()->SetBounds(pad, pad, pad, pad);

    // Bottom: the name with OK, the filter with Cancel.
    auto makeRow = [&] {
        auto* row = New<TNUXPanel>(this);
        row->SetParent(this);
        row->SetAlign(alBottom);
        row->SetTop(65535);
        row->SetHeight(ScaleFactor()->Apply(29));
        return row;
    };
    auto makeButton = [&](TWinControl* AParent, const UnicodeString& ACaption, TModalResult AResult) {
        auto* button = New<TNUXButton>(this);
        button->SetParent(AParent);
        button->SetAlign(alRight);
        button->SetAlignWithMargins(true);
        button->SetWidth(ScaleFactor()->Apply(96));
        button->SetCaption(ACaption);
        button->SetModalResult(AResult);
        return button;
    };
    auto makeLabel = [&](TWinControl* AParent, const UnicodeString& ACaption) {
        auto* label = New<TNUXLabel>(this);
        label->SetParent(AParent);
        label->SetAlign(alLeft);
        label->SetAlignWithMargins(true);
        label->SetWidth(ScaleFactor()->Apply(90));
        label->SetCaption(ACaption);
    };
    TNUXPanel* nameRow = makeRow();
    TNUXPanel* filterRow = makeRow();
    TNUXButton* ok = makeButton(nameRow, ASaveDialog ? u"&Save" : u"&Open", mrNone);
    ok->SetDefault(true);
    ok->SetOnClick(TNotifyEvent(this, &TNUXFileDialogForm::OKClick));
    makeButton(filterRow, TNUXDialogsStrs::ButtonCaptions[mbCancel], mrCancel);
    makeLabel(nameRow, u"File name:");
    makeLabel(filterRow, u"Files of type:");
    FNameEdit = New<TNUXEdit>(this);
    FNameEdit->SetParent(nameRow);
    FNameEdit->SetAlign(alClient);
    FNameEdit->SetAlignWithMargins(true);
    FFilterBox = New<TNUXComboBox>(this);
    FFilterBox->SetParent(filterRow);
    FFilterBox->SetAlign(alClient);
    FFilterBox->SetAlignWithMargins(true);
    FFilterBox->SetMode(cbmList);
    FFilterBox->SetOnSelect(TNotifyEvent(this, &TNUXFileDialogForm::FilterSelected));

    FFolderTree = New<TNUXShellTreeView>(this);
    FFolderTree->SetParent(this);
    FFolderTree->SetAlign(alLeft);
    FFolderTree->SetAlignWithMargins(true);
    FFolderTree->SetWidth(ScaleFactor()->Apply(220));
    FFolderTree->OptionsBehavior()->SetSystemContext(true);
    if (ADialog->Options().Contains(ofForceShowHidden))
        FFolderTree->OptionsView()->SetShowHidden(nuxTrue);
    FFolderTree->SetOnFocusedNodeChanged(TNotifyEvent(this, &TNUXFileDialogForm::TreeFocusChanged));

    FFileList = New<TNUXTreeList>(this);
    FFileList->SetParent(this);
    FFileList->SetAlign(alClient);
    FFileList->SetAlignWithMargins(true);
    FFileList->Columns()->Add(u"Name")->SetWidth(ScaleFactor()->Apply(240));
    FFileList->Columns()->Add(u"Size")->SetWidth(ScaleFactor()->Apply(80));
    FFileList->Columns()->Add(u"Modified")->SetWidth(ScaleFactor()->Apply(130));
    FFileList->OptionsView()->Nodes()->SetImages(FFolderTree->SubClass()->Images());
    FFileList->OptionsSelection()->SetMultiSelect(!ASaveDialog && ADialog->Options().Contains(ofAllowMultiSelect));
    FFileList->SetOnSelectionChanged(TNotifyEvent(this, &TNUXFileDialogForm::FileListChanged));
    FFileList->SetOnNodeDblClicked(TNUXTreeListNodeEvent(this, &TNUXFileDialogForm::FileListDblClicked));

    // The filter rows.
    const std::vector<UnicodeString> parts = SplitString(ADialog->Filter(), u"|");
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FFilterBox->Items()->Add(parts[i]);
        FMasks.push_back(parts[i + 1]);
    }
    if (FFilterBox->Count() > 0)
        FFilterBox->SetItemIndex(std::clamp(ADialog->FilterIndex(), 1, FFilterBox->Count()) - 1);
    FFilterBox->SetEnabled(FFilterBox->Count() > 1);

    // The folder follows the file name when there is no initial folder.
    UnicodeString folder = ADialog->InitialDir();
    if (!ADialog->FileName().empty()) {
        FNameEdit->SetText(WideExtractFileName(ADialog->FileName()));
        if (folder.empty())
            folder = WideExtractFilePath(ADialog->FileName());
    }
    if (folder.empty() || !WideDirectoryExists(folder))
        folder = WideGetCurrentDir();
    SetFolder(folder);
    SetActiveControl(FNameEdit);
}

void TNUXFileDialogForm::SetFolder(const UnicodeString& AFolder)
{
    FFolder = WideIncludeTrailingPathDelimiter(AFolder);
    FFilling = true;
    FFolderTree->SetSelectedPath(FFolder);
    FFilling = false;
    FillList();
}

void TNUXFileDialogForm::TreeFocusChanged(TObject*)
{
    if (FFilling)
        return;
    const UnicodeString path = FFolderTree->GetFullPath(FFolderTree->FocusedNode());
    if (!path.empty()) {
        FFolder = path;
        FillList();
    }
}

void TNUXFileDialogForm::FilterSelected(TObject*) { FillList(); }

void TNUXFileDialogForm::FillList()
{
    const Integer row = FFilterBox->ItemIndex();
    const UnicodeString masks = row >= 0 && size_t(row) < FMasks.size() ? FMasks[size_t(row)] : UnicodeString(u"*");
    const bool showHidden = FFolderTree->OptionsView()->ActualShowHidden();
    struct TEntry {
        UnicodeString Name;
        bool Folder;
        Int64 Size;
        TDateTime Date;
    };
    std::vector<TEntry> entries;
    try {
        WideEnumFiles(FFolder, u"", false, TNUXFindFileObjects{ffoFile, ffoFolder}, [&](TNUXFindFileInfo* info) {
            const bool folder = info->FileObject() == ffoFolder;
            if (!showHidden && info->FileName().starts_with(u"."))
                return;
            if (!folder && !NUXFileDialogMatchesMasks(info->FileName(), masks))
                return;
            entries.push_back({info->FileName(), folder, info->FileSize(), info->FileLastWriteTime()});
        });
    } catch (const Exception&) {
        // An unreadable folder lists nothing.
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& A, const TEntry& B) {
        if (A.Folder != B.Folder)
            return A.Folder;
        return AnsiCompareText(A.Name, B.Name) < 0;
    });
    FFilling = true;
    FFileList->SubClass()->BeginUpdate();
    FFileList->Clear();
    for (const TEntry& e : entries) {
        TNUXTreeListNode* node =
            FFileList->RootNode()->AddChild({e.Name, e.Folder ? UnicodeString() : SizeText(e.Size),
                                             FormatDateTime(u"yyyy-mm-dd hh:nn", e.Date)});
        node->SetImageIndex(e.Folder ? 0 : 1);
        node->SetTag(e.Folder ? 1 : 0);
    }
    FFileList->SubClass()->EndUpdate();
    FFilling = false;
}

void TNUXFileDialogForm::FileListChanged(TObject*)
{
    if (FFilling)
        return;
    UnicodeString names;
    Integer count = 0;
    for (Integer i = 0; i < FFileList->SelectedCount(); ++i)
        if (TNUXTreeListNode* node = FFileList->Selected(i); node->Tag() == 0) {
            names += (count ? u" \"" : u"\"") + node->Caption() + u"\"";
            ++count;
        }
    if (count == 1)
        names = AnsiDequotedStr(names, u'"');
    if (count > 0)
        FNameEdit->SetText(names);
}

void TNUXFileDialogForm::FileListDblClicked(TObject*, TNUXTreeListNode* ANode)
{
    if (ANode->Tag() == 1)
        SetFolder(FFolder + ANode->Caption());
    else {
        FNameEdit->SetText(ANode->Caption());
        OKClick(nullptr);
    }
}

bool TNUXFileDialogForm::CollectNames(std::vector<UnicodeString>& APaths)
{
    const UnicodeString text = Trim(FNameEdit->Text());
    std::vector<UnicodeString> names;
    if (text.starts_with(u"\"") && !FSaveDialog && FDialog->Options().Contains(ofAllowMultiSelect)) {
        for (const UnicodeString& part : SplitString(text, u"\""))
            if (!Trim(part).empty())
                names.push_back(part);
    } else if (!text.empty())
        names.push_back(AnsiDequotedStr(text, u'"'));
    for (const UnicodeString& name : names) {
        if (!CanBeOpenedAgain(name)) {
            NUXMessageBox(Handle(), u"The name \"" + name + u"\" cannot be used: it is not valid text.", Caption(),
                          MB_ICONERROR);
            return false;
        }
        const UnicodeString path = ExpandHome(name);
        APaths.push_back(path.starts_with(u"/") ? path : FFolder + path);
    }
    return !APaths.empty();
}

bool TNUXFileDialogForm::Confirm(std::vector<UnicodeString>& APaths)
{
    const TNUXFileDialogOptions options = FDialog->Options();
    for (UnicodeString& path : APaths) {
        if (FSaveDialog && FDialog->SaveDialogAutoExt())
            path = NUXFileDialogApplyExtension(FDialog->Filter(), FFilterBox->ItemIndex() + 1, path);
        const UnicodeString name = WideExtractFileName(path);
        if ((options.Contains(ofPathMustExist) || options.Contains(ofFileMustExist) || FSaveDialog) &&
            !WideDirectoryExists(WideExtractFilePath(path))) {
            NUXMessageBox(Handle(), u"The folder of \"" + name + u"\" does not exist.", Caption(), MB_ICONWARNING);
            return false;
        }
        if (!FSaveDialog && options.Contains(ofFileMustExist) && !WideFileExists(path)) {
            NUXMessageBox(Handle(), u"\"" + name + u"\" does not exist.", Caption(), MB_ICONWARNING);
            return false;
        }
        if (FSaveDialog && options.Contains(ofOverwritePrompt) && WideFileExists(path) &&
            NUXMessageBox(Handle(), u"\"" + name + u"\" already exists.\nDo you want to replace it?", Caption(),
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    return true;
}

bool TNUXFileDialogForm::CanApply()
{
    std::vector<UnicodeString> paths;
    if (!CollectNames(paths))
        return false;
    // A typed folder is opened.
    if (paths.size() == 1 && WideDirectoryExists(paths[0])) {
        SetFolder(paths[0]);
        FNameEdit->SetText(u"");
        return false;
    }
    if (!Confirm(paths))
        return false;
    FResult = std::move(paths);
    return true;
}

void TNUXFileDialogForm::OKClick(TObject*)
{
    if (CanApply())
        SetModalResult(mrOk);
}

void TNUXFileDialogForm::CMDialogKey(TMessage& Message)
{
    // Enter in the list opens a folder.
    if (Message.WParam == VK_RETURN && FFileList->Focused())
        if (TNUXTreeListNode* node = FFileList->FocusedNode(); node && node->Tag() == 1) {
            SetFolder(FFolder + node->Caption());
            Message.Result = 1;
            return;
        }
    TNUXCustomDialog::CMDialogKey(Message);
}
