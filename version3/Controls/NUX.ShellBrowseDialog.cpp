/*
 * Shows a modal folder browser and returns the chosen folders. BrowseForFolder wraps
 * ShowFolderBrowser for a single path; that function creates the form, preselects the start path,
 * runs it and lets StoreTo gather the result from the tree or the path edit. Tree and edit are
 * kept in step by two handlers that share FSynchronizing. The open mark and the last bounds are
 * shared by all browsers: one browser is shown at a time, and a moved or resized one passes its
 * place to the next.
 */
#include "version3/Controls/NUX.ShellBrowseDialog.h"

#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/NUX/NUX.Parsers.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXShellFolderBrowser)

UnicodeString NUXShellNewFolderCaption = u"New Folder";

namespace {

constexpr Integer BrowserWidth = 360, BrowserHeight = 450, ButtonWidth = 90, StripHeight = 29;

// Set by the constructor and cleared by the destructor, so a browser that is not freed would block
// every later one.
bool gBrowserOpen = false;
// Kept for the next browser once one was moved or resized.
TRect gLastBounds;
bool gReuseLastBounds = false;

// The bounds come before the alignment and the parent: controls on the same side are ordered by
// position, so each must already have its place when the parent aligns it.
template <class T>
T* AddAligned(TWinControl* AParent, TComponent* AOwner, TAlign AAlign, const TRect& R)
{
    T* control = New<T>(AOwner);
    control->SetBoundsRect(R);
    control->SetAlignWithMargins(true);
    control->SetAlign(AAlign);
    control->SetParent(AParent);
    return control;
}

} // namespace

void CreateFolderWithPrompt(TNUXShellTreeView* ATree, const UnicodeString& ADefaultName)
{
    UnicodeString name = ADefaultName;
    if (!InputQuery(NUXShellNewFolderCaption, u"", name, ATree))
        return;
    // Cancel creates nothing, while an emptied name still creates a folder, under the general
    // caption and not under ADefaultName.
    ATree->CreateFolder(name.empty() ? NUXShellNewFolderCaption : name);
}

TNUXShellFolderBrowser::TNUXShellFolderBrowser(HWND AOwnerWindow, Integer AFlags)
    : TNUXForm(FindControl(AOwnerWindow), 0), FMultiSelect(AFlags & sfbCheckBoxes), FOwnerWindow(AOwnerWindow)
{
    gBrowserOpen = true;
    SetDoubleBuffered(true);
    SetBounds(0, 0, BrowserWidth, BrowserHeight);
    Constraints()->SetMinWidth(BrowserWidth);
    Constraints()->SetMinHeight(BrowserHeight);
    SetCaption(NUXBrowseFolderCaption);
    SetBorderIcons({biSystemMenu});
    SetPosition(poOwnerFormCenter);
    Padding()->SetBounds(7, 7, 7, 7);
    if (gReuseLastBounds) {
        // Stored bounds need poDesigned; with the owner-centred position the form would be moved
        // again when shown.
        SetPosition(poDesigned);
        SetBoundsRect(gLastBounds);
    }

    // Positions order the controls that share a side.
    const Integer bottom = ClientHeight();
    if (AFlags & sfbWithSubFolders) {
        FSubFolders = AddAligned<TNUXCheckBox>(this, this, alTop, {0, 0, 200, 17});
        FSubFolders->SetCaption(NUXBrowseFolderSubFoldersCaption);
        FSubFolders->SetOnClick(TNotifyEvent(this, &TNUXShellFolderBrowser::SubFoldersClick));
    }
    FShellTree = AddAligned<TNUXShellTreeView>(this, this, alClient, {0, 30, 200, 300});
    FShellTree->OptionsBehavior()->SetShowCheckBoxes(FMultiSelect);
    FShellTree->OnSelect = TNUXTreeViewItemState(this, &TNUXShellFolderBrowser::TreeSelect);
    SetActiveControl(FShellTree);
    if (AFlags & sfbPathEdit) {
        // Places the edit above the button strip, both being aligned to the bottom. With a client
        // height of 411 the edit starts at 411 - 29 - 30 = 352 and the strip at 382.
        const Integer top = bottom - StripHeight - 30;
        FPathEdit = AddAligned<TNUXEdit>(this, this, alBottom, {0, top, 200, top + 21});
        FPathEdit->SetOnChange(TNotifyEvent(this, &TNUXShellFolderBrowser::PathEditChange));
    }
    auto* strip = New<TNUXContainer>(this);
    strip->SetBorders({});
    strip->SetTransparent(true);
    strip->SetBounds(0, bottom - StripHeight, 200, StripHeight);
    strip->SetAlign(alBottom);
    strip->SetParent(this);
    FButtonNewFolder = AddAligned<TNUXButton>(strip, this, alLeft, {0, 0, ButtonWidth, StripHeight});
    FButtonNewFolder->SetCaption(NUXShellNewFolderCaption);
    // Offered only when neither subfolders nor check boxes are asked for; it stays disabled until
    // TreeSelect reports a node.
    FButtonNewFolder->SetVisible(!(AFlags & (sfbWithSubFolders | sfbCheckBoxes)));
    FButtonNewFolder->SetEnabled(false);
    FButtonNewFolder->SetOnClick(TNotifyEvent(this, &TNUXShellFolderBrowser::NewFolderClick));
    FButtonOK = AddAligned<TNUXButton>(strip, this, alRight, {100, 0, 100 + ButtonWidth, StripHeight});
    FButtonOK->SetCaption(NUXDialogOKCaption);
    FButtonOK->SetModalResult(mrOk);
    FButtonCancel = AddAligned<TNUXButton>(strip, this, alRight, {200, 0, 200 + ButtonWidth, StripHeight});
    FButtonCancel->SetCaption(NUXDialogCancelCaption);
    FButtonCancel->SetModalResult(mrCancel);
}

TNUXShellFolderBrowser::~TNUXShellFolderBrowser() { gBrowserOpen = false; }

bool TNUXShellFolderBrowser::IsOpen() { return gBrowserOpen; }

void TNUXShellFolderBrowser::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // FindControl yields a form or control only for windows of this library, so the handle itself
    // is set as parent; a foreign window then owns the dialog too.
    if (FOwnerWindow)
        Params.WndParent = FOwnerWindow;
}

void TNUXShellFolderBrowser::CMDialogKey(TMessage& Message)
{
    // Whatever has the focus: the path edit keeps no Enter or Esc of its own.
    if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
        SetModalResult(Message.WParam == VK_RETURN ? mrOk : mrCancel);
        Message.Result = 1;
    } else {
        TForm::CMDialogKey(Message);
    }
}

void TNUXShellFolderBrowser::DoShow()
{
    TNUXForm::DoShow();
    // Taken after the inherited call, when the form has been placed, so that Execute compares with
    // the place actually shown and the initial centring does not count as a move.
    FShownBounds = BoundsRect();
}

bool TNUXShellFolderBrowser::Execute()
{
    const bool confirmed = ShowModal() == mrOk;
    if (BoundsRect() != FShownBounds) {
        gLastBounds = BoundsRect();
        gReuseLastBounds = true;
    }
    return confirmed;
}

// Paths from the tree win; the typed text counts only when the tree gave none. Blanks are trimmed
// before the quotes are removed, as quotes have to be outermost for that.
void TNUXShellFolderBrowser::StoreTo(TNUXShellTreePaths* APaths)
{
    APaths->CollectFrom(FShellTree);
    if (!FPathEdit || APaths->Count() > 0)
        return;
    UnicodeString typed = WideTrim(FPathEdit->Text());
    UnquoteString(typed);
    // An empty edit names no folder.
    if (!typed.empty() && !APaths->Overlaps(typed))
        APaths->Add(typed, FSubFolders && FSubFolders->Checked());
}

void TNUXShellFolderBrowser::NewFolderClick(TObject*) { CreateFolderWithPrompt(FShellTree, NUXShellNewFolderCaption); }

void TNUXShellFolderBrowser::PathEditChange(TObject*)
{
    // Typing drops the selection, so that the tree no longer names another folder than the edit.
    // Text written by TreeSelect also raises this event and must not undo the selection that
    // caused it.
    if (!FSynchronizing)
        FShellTree->SetSelected(nullptr);
}

void TNUXShellFolderBrowser::SubFoldersClick(TObject*)
{
    FShellTree->OptionsBehavior()->SetAutoCheckChildItems(FSubFolders->Checked());
}

// Copies the selected path into the edit. A null node leaves the text alone, or clearing the
// selection while typing could wipe what was typed.
void TNUXShellFolderBrowser::TreeSelect(TObject*, TNUXTreeViewNode* ANode)
{
    FButtonNewFolder->SetEnabled(ANode != nullptr);
    if (!FPathEdit || FSynchronizing || !ANode)
        return;
    FSynchronizing = true;
    try {
        FPathEdit->SetText(static_cast<TNUXShellTreeViewNode*>(ANode)->Path());
    } catch (...) {
        // Without this reset after an exception, later typing would no longer clear the selection.
        FSynchronizing = false;
        throw;
    }
    FSynchronizing = false;
}

// Returns true only after OK with at least one path. False also stands for cancel and for a
// browser already open. AWithSubFolders is written back after OK if the box exists, even when no
// path was collected.
bool ShowFolderBrowser(const UnicodeString& AStartPath, TNUXShellTreePaths* AResult, bool& AWithSubFolders,
                       Integer AFlags, HWND AOwnerWindow)
{
    if (TNUXShellFolderBrowser::IsOpen())
        return false;
    auto* browser = New<TNUXShellFolderBrowser>(AOwnerWindow, AFlags);
    try {
        if (TNUXCheckBox* box = browser->SubFoldersCheckBox()) {
            box->SetChecked(AWithSubFolders);
            // Set directly as well, so that box and tree agree whether or not setting the box
            // raises its click event.
            browser->ShellTree()->OptionsBehavior()->SetAutoCheckChildItems(AWithSubFolders);
        }
        browser->ShellTree()->HandleNeeded();
        browser->ShellTree()->SetSelectedPath(AStartPath);
        bool collected = false;
        if (browser->Execute()) {
            browser->StoreTo(AResult);
            if (TNUXCheckBox* box = browser->SubFoldersCheckBox())
                AWithSubFolders = box->Checked();
            collected = AResult->Count() > 0;
        }
        Free(browser);
        return collected;
    } catch (...) {
        Free(browser);
        throw;
    }
}

bool BrowseForFolder(UnicodeString& APath, HWND AOwnerWindow)
{
    auto* paths = New<TNUXShellTreePaths>();
    bool withSubFolders = false;
    try {
        // Flags of 0 give a plain tree without check boxes, subfolder box or path edit. A true
        // result guarantees a first path; otherwise APath keeps its value.
        const bool chosen = ShowFolderBrowser(APath, paths, withSubFolders, 0, AOwnerWindow);
        if (chosen)
            APath = paths->Paths(0);
        Free(paths);
        return chosen;
    } catch (...) {
        Free(paths);
        throw;
    }
}

} // namespace v3
