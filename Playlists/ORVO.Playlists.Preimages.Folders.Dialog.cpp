/*
 * Builds the folder list control and the settings dialog around it, and carries the settings
 * between the controls and a preimage. Execute copies the preimage into the controls, runs the
 * form modally and writes back only after OK. The list keeps its data in its root nodes, the path
 * as first value and the recursive flag as tag, so loading, saving, painting and clicking all work
 * on the same nodes. Changes to the list are reported through its modified event, which the dialog
 * answers by enabling or disabling the delete actions and the OK button.
 */
#include "Playlists/ORVO.Playlists.Preimages.Folders.Dialog.h"

#include <algorithm>
#include <memory>

#include "Core/ORVO.Dialogs.Data.h"
#include "Media/ORVO.FileInfo.Formatter.Legend.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.Check.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ShellBrowseDialog.h"
#include "NUX/Controls/NUX.UI.TabControl.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"

// The declared default of ShowColumns matches the SetShowColumns(true) in AfterConstruction; the
// two have to change together.
IMPLEMENT_CLASS(TORVOSearchPathList, [](TClassBuilder<TORVOSearchPathList>& c) {
    c.Property(u"ShowColumns", &TORVOSearchPathList::ShowColumns, &TORVOSearchPathList::SetShowColumns).Default(true);
})
IMPLEMENT_CLASS(TORVOPlaylistFoldersPreimageDialog)

namespace {
constexpr Integer SearchPathRecursiveWidth = 75;
// Used while ShowColumns is off, when the second column has to hold little more than the check
// box.
constexpr Integer SearchPathRecursiveNarrowWidth = 24;

TORVOFileInfoFormatter* NewPlaylistItemFormatterForLegend() { return New<TORVOPlaylistItemFormatter>(); }
} // namespace

// Starts empty. acAddExecute passes this reference to ExecuteDialog, which overwrites it, so the
// next browse begins at the folder chosen last.
UnicodeString& SearchPathListLastFolder()
{
    static UnicodeString folder;
    return folder;
}

// Works from the clicked button to the edit that owns it and opens the macro legend there. A null
// sender, or one that is not an edit's button, fails the cast and nothing happens.
void PopupPlaylistItemMacros(TObject* AButton)
{
    auto* button = dynamic_cast<TNUXEditButtonSubControl*>(AButton);
    TWinControl* edit = button ? button->OwnerControl() : nullptr;
    if (!edit)
        return;
    auto* legend = dynamic_cast<TORVOFileInfoFormatterLegend*>(edit->FindComponent(u"Legend"));
    if (!legend) {
        legend = New<TORVOFileInfoFormatterLegend>(edit);
        // The edit owns the legend, and this name is how the next click finds it again. If it
        // differed from the name searched above, each click would create another legend.
        legend->SetName(u"Legend");
    }
    legend->Popup(button, &NewPlaylistItemFormatterForLegend);
}

TNUXPanel* NewDialogClientPanel(TWinControl* AForm)
{
    auto* client = New<TNUXPanel>(AForm);
    client->SetParent(AForm);
    client->SetAlign(alClient);
    client->SetBorders({});
    return client;
}

void PrepareSortTemplateEdit(TNUXEdit* AEdit, TNUXBasicScalableForm* AForm, const TNotifyEvent& AClick)
{
    TNUXEditButton* button = AEdit->Buttons()->Add(UnicodeString());
    button->SetOnClick(AClick);
    // Without the shared dialog data there is no image list to draw from, so the button shows a
    // percent sign instead of an icon.
    if (dmDialogsData) {
        AEdit->SetButtonsImages(dmDialogsData->GetSmallImages(AForm));
        button->SetImageIndex(dsiEditMacro);
    } else {
        button->SetCaption(u"%");
    }
}

// --- Search-path list --------------------------------------------------------------

TORVOSearchPathList::TORVOSearchPathList(TComponent* AOwner) : TNUXCustomTreeList(AOwner) {}

// The order of the columns is a rule for the whole class: index 0 holds the path and index 1 the
// recursive mark, which painting, clicking and sizing address by that number. Both must exist
// before SetShowColumns runs, because it sets the width of column 1.
void TORVOSearchPathList::AfterConstruction()
{
    TNUXCustomTreeList::AfterConstruction();
    Columns()->Add(u"Path");
    TNUXTreeListColumn* recursive = Columns()->Add(u"Recursive");
    recursive->SetCanResize(false);
    recursive->SetTextAlign(taCenter);
    OptionsBehavior()->SetDeleting(true);
    OptionsBehavior()->SetDropTarget(true);
    OptionsSelection()->SetMultiSelect(true);
    OptionsView()->Columns()->SetAutoWidth(true);
    SetShowColumns(true);
    SetOnCustomDrawNodeCell(TNUXTreeListCustomDrawNodeCellEvent(this, &TORVOSearchPathList::DrawNodeCell));
    SetOnNodeDeleted(TNUXTreeListNodeEvent(this, &TORVOSearchPathList::NodeDeleted));
    SetOnDrop(TNUXTreeListDropEvent(this, &TORVOSearchPathList::ListDrop));
}

// The flag has to be set before the base class tears the nodes down. NodeDeleted then stays
// silent, and no modified event reaches a dialog that is itself being destroyed.
void TORVOSearchPathList::BeforeDestruction()
{
    FDestroying = true;
    TNUXCustomTreeList::BeforeDestruction();
}

bool TORVOSearchPathList::ShowColumns() const { return OptionsView()->Columns()->Visible(); }

// The width of the recursive column depends on the visibility, so it is recomputed after each
// switch.
void TORVOSearchPathList::SetShowColumns(bool AValue)
{
    OptionsView()->Columns()->SetVisible(AValue);
    UpdateRecursiveColumnWidth();
}

void TORVOSearchPathList::UpdateRecursiveColumnWidth()
{
    TNUXTreeListColumn* recursive = Columns()->GetItem(1);
    recursive->SetWidth(ShowColumns() ? SearchPathRecursiveWidth : SearchPathRecursiveNarrowWidth);
}

void TORVOSearchPathList::DoModified()
{
    if (FOnModified)
        FOnModified(this);
}

// A path already listed keeps its node and its flag: adding a folder as recursive when it is
// listed as not recursive leaves the tag at 0 and raises no modified event.
void TORVOSearchPathList::Add(const UnicodeString& APath, bool ARecursive)
{
    if (RootNode()->Find(APath, 0, true))
        return;
    TNUXTreeListNode* node = RootNode()->AddChild({APath});
    node->SetTag(ARecursive ? 1 : 0);
    DoModified();
}

// Replaces the content through Add, so its duplicate check applies here too: a path that occurs
// twice in AList gives one node, with the flag of its first occurrence. The modified event is
// raised for each node added.
void TORVOSearchPathList::Load(TNUXSearchPaths* AList)
{
    SubClass()->BeginUpdate();
    try {
        Clear();
        for (Integer i = 0; i < AList->Count(); ++i)
            Add(AList->Paths(i), AList->Recursive(i));
    } catch (...) {
        // BeginUpdate needs its EndUpdate on the failure path as well, otherwise the control would
        // be left in its updating state.
        SubClass()->EndUpdate();
        throw;
    }
    SubClass()->EndUpdate();
}

// Replaces the whole content of AList with the nodes in their current order. Clearing and
// refilling share one update bracket, so that the half-filled list is not presented as a finished
// change.
void TORVOSearchPathList::Save(TNUXSearchPaths* AList)
{
    AList->BeginUpdate();
    try {
        AList->Clear();
        for (Integer i = 0; i < RootNode()->ChildrenCount(); ++i) {
            TNUXTreeListNode* node = RootNode()->Children(i);
            // A tag other than 0 counts as recursive, the same reading that DrawNodeCell and
            // ToggleRecursive use.
            AList->Add(node->Values(0), node->Tag() != 0);
        }
    } catch (...) {
        AList->EndUpdate();
        throw;
    }
    AList->EndUpdate();
}

void TORVOSearchPathList::ExecuteDialog(HWND AOwnerWndHandle, UnicodeString& ALastFolder)
{
    // Objects made with New are released with Free, so the smart pointers here carry it as their
    // deleter.
    std::unique_ptr<TNUXShellTreePaths, void (*)(TObject*)> paths(New<TNUXShellTreePaths>(), &Free);
    bool recursive = true;
    // When the browser is cancelled, the method leaves before any node is added.
    if (!ShellBrowseFolders(ALastFolder, paths.get(), recursive, AOwnerWndHandle,
                            {ssoRecursive, ssoMultiPath, ssoCustomPath, ssoLibraryPaths}))
        return;
    for (Integer i = 0; i < paths->Count(); ++i) {
        // Each chosen entry is expanded in a list of its own, since one entry can yield several
        // folders. Expanding all entries at once would lose track of which recursive flag belongs
        // to which folder.
        TNUXShellTreePaths one;
        one.Add(paths->Paths(i), paths->Recursive(i));
        std::unique_ptr<TNUXStringList, void (*)(TObject*)> folders(one.CreatePathList(), &Free);
        for (Integer j = 0; j < folders->Count(); ++j) {
            // A folder becomes recursive only if both the browser's overall flag and the flag of
            // its entry are set; true with false gives false.
            Add(folders->Strings(j), recursive && paths->Recursive(i));
            // Set even when Add skipped the folder as a duplicate, so the next browse still starts
            // where the user was last.
            ALastFolder = folders->Strings(j);
        }
    }
}

// Names that are not existing folders are passed over, so a mixed drop of files and folders adds
// just the folders. The modified event is raised once at the end, also when the drop added
// nothing.
void TORVOSearchPathList::DropFiles(TNUXStringList* AFiles)
{
    SubClass()->BeginUpdate();
    // The handler is taken out while the loop runs, because Add would otherwise call it for each
    // folder: a drop of 50 new folders gives one event instead of 50.
    const TNotifyEvent modified = std::exchange(FOnModified, TNotifyEvent());
    try {
        // The trailing delimiter is put on before Add searches for duplicates, so the same folder
        // dropped with and without it ends up as one node.
        for (Integer i = 0; i < AFiles->Count(); ++i)
            if (WideDirectoryExists(AFiles->Strings(i)))
                Add(WideIncludeTrailingPathDelimiter(AFiles->Strings(i)), true);
    } catch (...) {
        // The handler goes back before the exception leaves, or the list would never report a
        // change again.
        FOnModified = modified;
        SubClass()->EndUpdate();
        throw;
    }
    FOnModified = modified;
    SubClass()->EndUpdate();
    DoModified();
}

void TORVOSearchPathList::ListDrop(TObject*, TNUXDropTarget* AData, TNUXDropAction, TNUXTreeListNode*,
                                   TNUXTreeListDropTargetInsertMode)
{
    TNUXStringList* files = nullptr;
    if (!AData || !AData->GetFiles(files))
        return;
    // GetFiles hands over a list that this method has to release; the smart pointer does so even
    // if DropFiles throws. The drop position and the action play no part.
    std::unique_ptr<TNUXStringList, void (*)(TObject*)> owned(files, &Free);
    DropFiles(files);
}

// The tag is not a cell text, so the control is told to repaint; without that the check box could
// keep showing the old state.
void TORVOSearchPathList::ToggleRecursive(TNUXTreeListNode* ANode)
{
    ANode->SetTag(ANode->Tag() ? 0 : 1);
    Invalidate();
    DoModified();
}

void TORVOSearchPathList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomTreeList::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    // The hit test is brought up to the release point before it is read, so the answer does not
    // stem from an earlier mouse position. Columns are compared by identity with the one at index
    // 1; releases over the path column toggle nothing.
    SubClass()->Controller()->UpdateHitTest(TPoint{X, Y});
    TNUXTreeListSubClassHitTest* hit = HitTest();
    if (hit->HitAtNode() && hit->Column() == Columns()->GetItem(1))
        ToggleRecursive(hit->Node());
}

// Draws only the check box column. For the path column it returns with AHandled untouched, which
// leaves that cell to the default drawing.
void TORVOSearchPathList::DrawNodeCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                       TNUXTreeListColumn* AColumn, bool& AHandled)
{
    if (AColumn->Index() != 1)
        return;
    const TSize size = SubClass()->Painter()->GetCheckBoxSize();
    // Centres the box in both directions. A cell from 100 to 175 with a box 15 wide gives 100 +
    // (75 - 15) / 2 = 130, so the box spans 130 to 145.
    const Integer left = R.Left + (R.Right - R.Left - size.cx) / 2;
    const Integer top = R.Top + (R.Bottom - R.Top - size.cy) / 2;
    SubClass()->Painter()->DrawCheckBox(ACanvas, TRect{left, top, left + size.cx, top + size.cy},
                                        ANode->Tag() ? cbChecked : cbUnchecked, Enabled());
    AHandled = true;
}

void TORVOSearchPathList::NodeDeleted(TObject*, TNUXTreeListNode*)
{
    if (!FDestroying)
        DoModified();
}

// --- Dialog ---------------------------------------------------------------------------

TORVOPlaylistFoldersPreimageDialog::TORVOPlaylistFoldersPreimageDialog(TComponent* AOwner)
    : TNUXLocalizableForm(AOwner, 0)
{
    // The form is built entirely in code. Components get this form as owner, which frees them, so
    // the pointer fields are never deleted here. Order matters: actions come before the buttons
    // and menu items linked to them, and pages before the controls placed on them.
    SetName(u"TORVOPlaylistFoldersPreimageDialog");
    SetCaption(u"Folders");
    SetBorderStyle(bsSizeable);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poScreenCenter);
    SetClientWidth(520);
    SetClientHeight(380);
    Constraints()->SetMinWidth(420);
    Constraints()->SetMinHeight(300);

    alActions = New<TActionList>(this);
    // Stores the new action in the field passed by reference. AUpdate may be null, as for acAdd,
    // which is therefore available whatever the list holds.
    auto action = [this](TAction*& AAction, const char16_t* ACaption,
                         void (TORVOPlaylistFoldersPreimageDialog::*AExecute)(TObject*),
                         void (TORVOPlaylistFoldersPreimageDialog::*AUpdate)(TObject*)) {
        AAction = New<TAction>(this);
        AAction->SetActionList(alActions);
        AAction->SetCaption(ACaption);
        AAction->SetOnExecute(TNotifyEvent(this, AExecute));
        if (AUpdate)
            AAction->SetOnUpdate(TNotifyEvent(this, AUpdate));
    };
    action(acAdd, u"Add...", &TORVOPlaylistFoldersPreimageDialog::acAddExecute, nullptr);
    action(acDeleteSelected, u"Delete selected", &TORVOPlaylistFoldersPreimageDialog::acDeleteSelectedExecute,
           &TORVOPlaylistFoldersPreimageDialog::acDeleteSelectedUpdate);
    action(acDeleteAll, u"Delete all", &TORVOPlaylistFoldersPreimageDialog::acDeleteAllExecute,
           &TORVOPlaylistFoldersPreimageDialog::acDeleteAllUpdate);

    // Positions derive from the 520 by 380 client area set above: the page control gets 504 by
    // 330, PW is 496, OK spans 320 to 412 and Cancel 420 to 512, 8 short of the right edge. The
    // anchors keep these margins when the window is resized.
    const Integer W = ClientWidth(), H = ClientHeight();
    TNUXPanel* client = NewDialogClientPanel(this);
    pcMain = New<TNUXPageControl>(this);
    pcMain->SetParent(client);
    pcMain->SetBounds(8, 8, W - 16, H - 50);
    pcMain->SetAnchors({akLeft, akTop, akRight, akBottom});
    pcpFolders = pcMain->AddPage(u"Folders");
    pcpSettings = pcMain->AddPage(u"Settings");
    const Integer PW = W - 24; // the pages' width

    pnlButtons = New<TNUXPanel>(this);
    pnlButtons->SetParent(pcpFolders);
    pnlButtons->SetAlign(alRight);
    pnlButtons->SetWidth(128);
    // Caption, enabled state and click all come from the action, so disabling an action greys its
    // button and its menu item together. A width of 112 with 8 on either side fills the panel's
    // 128.
    auto button = [this](TNUXButton*& AButton, TAction* AAction, Integer ATop) {
        AButton = New<TNUXButton>(this);
        AButton->SetParent(pnlButtons);
        AButton->SetAction(AAction);
        AButton->SetBounds(8, ATop, 112, 26);
    };
    button(btnAdd, acAdd, 8);
    button(btnDeleteSelected, acDeleteSelected, 40);
    button(btnDeleteAll, acDeleteAll, 72);

    pmMenu = New<TNUXPopupMenu>(this);
    auto item = [this](TMenuItem*& AItem, TAction* AAction) {
        AItem = New<TNUXMenuItem>(pmMenu);
        AItem->SetAction(AAction);
        pmMenu->Items()->Add(AItem);
    };
    item(miAdd, acAdd);
    item(miDeleteSelected, acDeleteSelected);
    item(miDeleteAll, acDeleteAll);

    tlPaths = New<TORVOSearchPathList>(this);
    tlPaths->SetParent(pcpFolders);
    tlPaths->SetAlign(alClient);
    tlPaths->SetPopupMenu(pmMenu);
    // The handler reaches btnOk, which is created further down, so the list must not be changed
    // before the constructor has finished.
    tlPaths->SetOnModified(TNotifyEvent(this, &TORVOPlaylistFoldersPreimageDialog::ModifiedEvent));

    auto checkBox = [this](TNUXCheckBox*& ABox, const char16_t* ACaption, Integer ATop) {
        ABox = New<TNUXCheckBox>(this);
        ABox->SetParent(pcpSettings);
        ABox->SetCaption(ACaption);
        ABox->SetBounds(8, ATop, 400, 20);
    };
    checkBox(cbSyncOnStartup, u"Synchronize on startup", 8);
    checkBox(cbSyncOnChanges, u"Synchronize when the folders change", 32);

    L1 = New<TNUXLabel>(this);
    L1->SetParent(pcpSettings);
    L1->SetBounds(8, 66, PW - 16, 18);
    L1->SetCaption(u"Sorting:");
    checkBox(cbSortTemplate, u"Sort by template", 88);
    cbSortTemplate->SetOnClick(TNotifyEvent(this, &TORVOPlaylistFoldersPreimageDialog::cbSortTemplateClick));
    edSortTemplate = New<TNUXEdit>(this);
    edSortTemplate->SetParent(pcpSettings);
    edSortTemplate->SetBounds(8, 112, PW - 16, 24);
    edSortTemplate->SetAnchors({akLeft, akTop, akRight});
    // Matches the check box, which starts unchecked; cbSortTemplateClick keeps the two in step
    // afterwards.
    edSortTemplate->SetEnabled(false);
    PrepareSortTemplateEdit(edSortTemplate, this,
                            TNotifyEvent(this, &TORVOPlaylistFoldersPreimageDialog::edSortTemplateButtons0Click));

    L2 = New<TNUXLabel>(this);
    L2->SetParent(pcpSettings);
    L2->SetBounds(8, 148, PW - 16, 18);
    L2->SetCaption(u"Ignored extensions:");
    edIgnoredExts = New<TNUXCheckComboBox>(this);
    edIgnoredExts->SetParent(pcpSettings);
    edIgnoredExts->SetBounds(8, 170, PW - 16, 24);
    edIgnoredExts->SetAnchors({akLeft, akTop, akRight});

    btnOk = New<TNUXButton>(this);
    btnOk->SetParent(client);
    btnOk->SetCaption(u"OK");
    btnOk->SetModalResult(mrOk);
    btnOk->SetDefault(true);
    btnOk->SetBounds(W - 200, H - 34, 92, 26);
    btnOk->SetAnchors({akRight, akBottom});
    btnCancel = New<TNUXButton>(this);
    btnCancel->SetParent(client);
    btnCancel->SetCaption(u"Cancel");
    btnCancel->SetModalResult(mrCancel);
    btnCancel->SetBounds(W - 100, H - 34, 92, 26);
    btnCancel->SetAnchors({akRight, akBottom});

    pcMain->SetActivePage(pcpFolders);
    // Called by hand and last, because it fills the combo box created above. The items thus exist
    // before Execute sets the text.
    FormCreate(this);
}

// Turns the file manager's list of audio extensions into sorted, unique masks for the combo box.
// "*.mp3;.flac;ogg;;*.MP3" becomes *.FLAC, *.MP3 and *.OGG: upper case comes first so that
// spellings differing in case collapse. Without a file manager the drop-down stays empty.
void TORVOPlaylistFoldersPreimageDialog::FormCreate(TObject*)
{
    if (!FileManagerAssigned())
        return;
    const UnicodeString exts = WideUpperCase(FileManagerInstance()->KnownFormats()->GetExts({ffcAudio}));
    std::vector<UnicodeString> items;
    for (size_t start = 0; start < exts.size();) {
        size_t end = exts.find(u';', start);
        // The last entry has no separator after it; end becomes the text length, and start = end +
        // 1 then ends the loop.
        if (end == UnicodeString::npos)
            end = exts.size();
        UnicodeString entry = exts.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        if (!entry.starts_with(u"*."))
            entry = entry.starts_with(u".") ? u"*" + entry : u"*." + entry;
        if (std::find(items.begin(), items.end(), entry) == items.end())
            items.push_back(entry);
    }
    std::sort(items.begin(), items.end());
    for (const UnicodeString& entry : items)
        edIgnoredExts->Items()->Add(entry, false);
}

void TORVOPlaylistFoldersPreimageDialog::Localize()
{
    TNUXLocalizableForm::Localize();
    // This caption is read from the section OptionsFrameSort instead of the dialog's own, and
    // after the base class has run, so it has the final say. The present caption is passed along
    // as the default.
    L1->SetCaption(ReadLocalizedString(u"OptionsFrameSort", u"L1", L1->Caption()));
}

// The user edits only the controls, so leaving without OK keeps the preimage as it was. True means
// OK was pressed, not that a value differs.
bool TORVOPlaylistFoldersPreimageDialog::Execute(TORVOPlaylistFoldersPreimage* APreimage)
{
    std::unique_ptr<TORVOPlaylistFoldersPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistFoldersPreimageDialog>(nullptr), &Free);
    dialog->cbSyncOnChanges->SetChecked(APreimage->AutoSyncOnChanges());
    dialog->cbSyncOnStartup->SetChecked(APreimage->AutoSyncOnStartup());
    dialog->edIgnoredExts->SetText(APreimage->IgnoredExts());
    dialog->Load(APreimage->Paths(), APreimage->SortTemplate());
    if (dialog->ShowModal() != mrOk)
        return false;
    APreimage->BeginUpdate();
    try {
        UnicodeString sortTemplate;
        // Writes straight into the preimage's own path list, not into a copy, which is why it
        // belongs inside the update bracket.
        dialog->Save(APreimage->Paths(), sortTemplate);
        APreimage->SetSortTemplate(sortTemplate);
        APreimage->SetAutoSyncOnChanges(dialog->cbSyncOnChanges->Checked());
        APreimage->SetAutoSyncOnStartup(dialog->cbSyncOnStartup->Checked());
        APreimage->SetIgnoredExts(dialog->edIgnoredExts->Text());
        // Reported outright, since a setter such as SetIgnoredExts reports only when its value
        // differs.
        APreimage->Changed();
    } catch (...) {
        APreimage->EndUpdate();
        throw;
    }
    APreimage->EndUpdate();
    return true;
}

void TORVOPlaylistFoldersPreimageDialog::Load(TNUXShellTreePaths* AList, const UnicodeString& ASortingTemplate)
{
    tlPaths->Load(AList);
    cbSortTemplate->SetChecked(!ASortingTemplate.empty());
    // Called directly so that the edit's enabled state is right whether or not SetChecked raises a
    // click. An empty template stands for no template sorting and leaves the box unchecked.
    cbSortTemplateClick(cbSortTemplate);
    edSortTemplate->SetText(ASortingTemplate);
}

// With the box unchecked the template is saved as empty, and text still standing in the edit is
// dropped. A checked box with an empty edit gives the same result, so the box is unchecked the
// next time.
void TORVOPlaylistFoldersPreimageDialog::Save(TNUXShellTreePaths* AList, UnicodeString& ASortingTemplate)
{
    ASortingTemplate = cbSortTemplate->Checked() ? edSortTemplate->Text() : UnicodeString();
    tlPaths->Save(AList);
}

void TORVOPlaylistFoldersPreimageDialog::acAddExecute(TObject*)
{
    tlPaths->ExecuteDialog(Handle(), SearchPathListLastFolder());
}

void TORVOPlaylistFoldersPreimageDialog::acDeleteSelectedExecute(TObject*) { tlPaths->DeleteSelected(); }

void TORVOPlaylistFoldersPreimageDialog::acDeleteSelectedUpdate(TObject*)
{
    acDeleteSelected->SetEnabled(tlPaths->SelectedCount() > 0);
}

void TORVOPlaylistFoldersPreimageDialog::acDeleteAllExecute(TObject*)
{
    tlPaths->Clear();
    // Brings the buttons in line with the empty list at once, whether or not Clear reports the
    // removed nodes.
    ModifiedEvent(tlPaths);
}

// Also governs btnOk, which has no action of its own and so no update handler.
void TORVOPlaylistFoldersPreimageDialog::acDeleteAllUpdate(TObject*)
{
    // No folders, nothing to confirm.
    const bool hasFolders = tlPaths->RootNode()->ChildrenCount() > 0;
    acDeleteAll->SetEnabled(hasFolders);
    btnOk->SetEnabled(hasFolders);
}

void TORVOPlaylistFoldersPreimageDialog::cbSortTemplateClick(TObject*)
{
    edSortTemplate->SetEnabled(cbSortTemplate->Checked());
}

void TORVOPlaylistFoldersPreimageDialog::edSortTemplateButtons0Click(TObject* Sender) { PopupPlaylistItemMacros(Sender); }

// Runs both update handlers right after a change instead of waiting for the action list to call
// them. They ignore their argument.
void TORVOPlaylistFoldersPreimageDialog::ModifiedEvent(TObject*)
{
    acDeleteSelectedUpdate(acDeleteSelected);
    acDeleteAllUpdate(acDeleteAll);
}
