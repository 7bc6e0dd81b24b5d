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
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Input.h"

// Shows a modal file dialog built from ordinary controls and returns the chosen paths to the
// component that started it. The component's Execute creates a wrapper, which runs the form; the
// form hands the typed text to FModel.Accept and keeps accepted paths in FResult. The wrapper then
// copies them into the component's Files list, whose first entry becomes FileName. Inside the
// form, FModel.Folder is the folder that tree and list work from, and FFilling mutes their change
// events while code updates them.
IMPLEMENT_CLASS(TNUXFileDialogCustomWrapper)
IMPLEMENT_CLASS(TNUXFileDialogVistaStyleWrapper)
IMPLEMENT_CLASS(TNUXFileDialog)
IMPLEMENT_CLASS(TNUXFileDialogForm, [](TClassBuilder<TNUXFileDialogForm>& c) {
    c.Property(u"Position").Default(poOwnerFormCenter);
})

// --- Wrappers ---------------------------------------------------------------------------------

TNUXFileDialogCustomWrapper::TNUXFileDialogCustomWrapper(HWND AParent, bool ASaveDialog, TNUXFileDialog* ADialog)
    : FDialog(ADialog), FSaveDialog(ASaveDialog), FParent(AParent ? AParent : TNUXAppUtils::GetHandle())
{
    if (ASaveDialog)
        FDefaultExts = FileDialogDefaultExts(ADialog->Filter());
}

bool TNUXFileDialogVistaStyleWrapper::Execute()
{
    // The control behind the parent handle owns the form; Application takes over when there is no
    // handle or it belongs to no known control.
    TComponent* owner = FParent ? FindControl(FParent) : nullptr;
    auto* form = New<TNUXFileDialogForm>(owner ? owner : Application, FDialog, FSaveDialog);
    bool result = false;
    try {
        if (form->ShowModal() == mrOk) {
            // Paths and filter index are read from the form, so they must be copied before it is
            // freed below.
            for (const UnicodeString& path : form->Result())
                FDialog->Files()->Add(path);
            // The combo box counts from 0 and FilterIndex from 1, so the third row, item 2, is
            // stored as 3.
            FDialog->SetFilterIndex(form->FilterBox()->ItemIndex() + 1);
            // Closing with OK is not enough: an empty list is reported like a cancel.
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

// File name and initial folder clear each other here and in SetInitialDir, so whichever is set
// last decides where the dialog opens.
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
    // The current directory is process-wide and may change during the modal run, so it is
    // remembered here and restored after success, cancel and exception alike.
    const UnicodeString currentDir = WideGetCurrentDir();
    TNUXFileDialogCustomWrapper* wrapper = nullptr;
    bool result = false;
    Application->ModalStarted();
    try {
        wrapper = CreateWrapper(AOwner, ASaveDialog);
        // The wrapper appends to this list and judges success by its count, so paths from an
        // earlier run must go first.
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
    // A cancel empties Files but leaves FFileName as it was before the call.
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
    // Rounds up to whole kilobytes: 1024 gives 2047 / 1024 = 1 KB, while 1025 gives 2048 / 1024 =
    // 2 KB.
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
        // Bottom-aligned rows stack by their Top, so this large value puts a new row beneath the
        // earlier one: names first, filter under it.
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
    // With mrNone a click does not close the window by itself; OKClick sets mrOk once the input
    // has been accepted. Cancel carries its result directly and skips that check.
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
    // The list borrows the tree's images, so the indexes 0 and 1 set in FillList refer to that
    // image list.
    FFileList->OptionsView()->Nodes()->SetImages(FFolderTree->SubClass()->Images());
    FFileList->OptionsSelection()->SetMultiSelect(!ASaveDialog && ADialog->Options().Contains(ofAllowMultiSelect));
    FFileList->SetOnSelectionChanged(TNotifyEvent(this, &TNUXFileDialogForm::FileListChanged));
    FFileList->SetOnNodeDblClicked(TNUXTreeListNodeEvent(this, &TNUXFileDialogForm::FileListDblClicked));

    const TNUXFileDialogOptions options = ADialog->Options();
    FModel.Filter = ADialog->Filter();
    FModel.SaveDialog = ASaveDialog;
    FModel.MultiSelect = options.Contains(ofAllowMultiSelect);
    FModel.PathMustExist = options.Contains(ofPathMustExist);
    FModel.FileMustExist = options.Contains(ofFileMustExist);
    FModel.OverwritePrompt = options.Contains(ofOverwritePrompt);
    FModel.AutoExt = ADialog->SaveDialogAutoExt();
    FModel.DefaultExts = ADialog->DefaultExt();
    FModel.Caption = Caption();
    FCaptions = {TNUXDialogsStrs::ButtonCaptions, TNUXDialogsStrs::MsgBoxCaptions};
    // The model keeps a pointer, so the captions live in a member of the form and not in a local
    // variable.
    FModel.Captions = &FCaptions;

    // Items and FMasks grow together, so an item index in the box also finds its masks.
    for (const TFileDialogFilterRow& row : FileDialogFilterRows(ADialog->Filter())) {
        FFilterBox->Items()->Add(row.Name);
        FMasks.push_back(row.Masks);
    }
    // Clamping brings any FilterIndex into range: with three rows, 0 selects item 0 and 7 selects
    // item 2. The count check is needed because std::clamp requires its lower bound not to exceed
    // the upper one.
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
    // This must come after the filter setup, because it fills the list using the selected masks.
    SetFolder(folder);
    SetActiveControl(FNameEdit);
}

// Moves tree and list to a folder. The trailing delimiter lets an entry name be appended directly.
// The flag keeps the tree's focus event from filling the list as well, and is dropped before
// FillList, which sets and clears the same flag itself.
void TNUXFileDialogForm::SetFolder(const UnicodeString& AFolder)
{
    FModel.Folder = WideIncludeTrailingPathDelimiter(AFolder);
    FFilling = true;
    FFolderTree->SetSelectedPath(FModel.Folder);
    FFilling = false;
    FillList();
}

void TNUXFileDialogForm::TreeFocusChanged(TObject*)
{
    if (FFilling)
        return;
    const UnicodeString path = FFolderTree->GetFullPath(FFolderTree->FocusedNode());
    // A node without a path leaves the present folder and its list in place.
    if (!path.empty()) {
        FModel.Folder = path;
        FillList();
    }
}

void TNUXFileDialogForm::FilterSelected(TObject*) { FillList(); }

void TNUXFileDialogForm::FillList()
{
    const Integer row = FFilterBox->ItemIndex();
    // Without a usable filter row the mask falls back to "*".
    const UnicodeString masks = row >= 0 && size_t(row) < FMasks.size() ? FMasks[size_t(row)] : UnicodeString(u"*");
    // The folder is read before the flag is set and the old rows are cleared, so an exception here
    // leaves both untouched.
    const std::vector<TFileDialogEntry> entries =
        ListFileDialogFolder(FModel.Folder, masks, FFolderTree->OptionsView()->ActualShowHidden());
    // While rows are replaced, selection events must not reach FNameEdit. The flag stays up until
    // after EndUpdate, which covers events raised there too.
    FFilling = true;
    FFileList->SubClass()->BeginUpdate();
    FFileList->Clear();
    for (const TFileDialogEntry& e : entries) {
        // Folders get an empty size cell. In the date pattern, nn stands for minutes, since mm
        // means the month.
        TNUXTreeListNode* node =
            FFileList->RootNode()->AddChild({e.Name, e.Folder ? UnicodeString() : SizeText(e.Size),
                                             FormatDateTime(u"yyyy-mm-dd hh:nn", e.Date)});
        node->SetImageIndex(e.Folder ? 0 : 1);
        // Tag 1 marks a folder and 0 a file; the selection, double-click and Enter handlers rely
        // on it.
        node->SetTag(e.Folder ? 1 : 0);
    }
    FFileList->SubClass()->EndUpdate();
    FFilling = false;
}

void TNUXFileDialogForm::FileListChanged(TObject*)
{
    if (FFilling)
        return;
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < FFileList->SelectedCount(); ++i)
        if (TNUXTreeListNode* node = FFileList->Selected(i); node->Tag() == 0)
            names.push_back(node->Caption());
    // Selected folders are skipped, so selecting nothing but folders keeps the name already typed.
    if (!names.empty())
        FNameEdit->SetText(FileDialogNamesText(names));
}

// A folder is entered; a file goes through the name box and OKClick, so it passes the same checks
// as a typed name.
void TNUXFileDialogForm::FileListDblClicked(TObject*, TNUXTreeListNode* ANode)
{
    if (ANode->Tag() == 1)
        SetFolder(FModel.Folder + ANode->Caption());
    else {
        FNameEdit->SetText(ANode->Caption());
        OKClick(nullptr);
    }
}

// Lets the model judge the typed text and returns true when the dialog may close. If the text
// leads to a folder, the dialog goes there, empties the name box and stays open. Any other outcome
// leaves the text for correction.
bool TNUXFileDialogForm::CanApply()
{
    std::vector<UnicodeString> paths;
    FModel.Owner = Handle();
    switch (FModel.Accept(FNameEdit->Text(), FFilterBox->ItemIndex() + 1, paths)) {
    case TFileDialogModel::faOpenFolder:
        SetFolder(paths[0]);
        FNameEdit->SetText(u"");
        return false;
    case TFileDialogModel::faAccepted:
        // FResult is filled before OKClick sets mrOk, so the wrapper finds the paths once
        // ShowModal returns.
        FResult = std::move(paths);
        return true;
    default:
        return false;
    }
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
            SetFolder(FModel.Folder + node->Caption());
            // Marks the key as handled; together with the return, this keeps Enter from reaching
            // the default button. Enter on a file still takes the inherited route.
            Message.Result = 1;
            return;
        }
    TNUXCustomDialog::CMDialogKey(Message);
}
