// The folder browser: the shell tree with OK, Cancel and a new-folder button,
// optionally a sub-folders check box and an edit for a typed path.
#include "NUX/Controls/NUX.UI.ShellBrowseDialog.h"

#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/Input.h"

// Builds a modal form around a shell folder tree and turns the user's choice into a list of paths.
// ShellBrowseFolders drives it in a fixed order: create the browser, preset the recursion and the
// selection, run Execute, then read the result with StoreTo before the form is freed. The tree and
// the path edit mirror each other: focusing a folder writes its path into the edit, typing takes
// the focus from the tree, and FCustomPathSynchronizing stops one update from setting off the
// other. The open flag and the last bounds are process-wide, so they outlive the form.
IMPLEMENT_CLASS(TNUXShellFolderBrowser, [](TClassBuilder<TNUXShellFolderBrowser>& c) {
    c.Property(u"Position").Default(poOwnerFormCenter);
})

namespace {

// One browser per process; its last bounds serve the next one once the user
// moved or sized a browser.
bool GBrowserOpen = false;
TRect GLastBounds;
bool GUseLastBounds = false;

} // namespace

bool TNUXShellFolderBrowser::IsOpen() { return GBrowserOpen; }

TNUXShellFolderBrowser::TNUXShellFolderBrowser(HWND AOwner, TNUXShellSelectOptions AOptions)
    : TNUXForm(nullptr, 0), FOptions(AOptions)
{
    GBrowserOpen = true;
    // The form that holds the caller's control becomes the owner, so the browser cannot outlive
    // it. A handle that belongs to no known control leaves the browser without an owner.
    if (auto* control = FindControl(AOwner))
        if (TCustomForm* form = GetParentForm(control))
            form->InsertComponent(this);
    FOwnerHandle = AOwner;
    SetDoubleBuffered(true);
    SetWidth(ScaleFactor()->Apply(360));
    SetHeight(ScaleFactor()->Apply(450));
    Constraints()->SetMinWidth(ScaleFactor()->Apply(360));
    Constraints()->SetMinHeight(ScaleFactor()->Apply(450));
    SetCaption(TNUXDialogsStrs::FolderBrowserCaption);
    SetBorderIcons({biSystemMenu});
    SetPosition(poOwnerFormCenter);
    const Integer pad = ScaleFactor()->Apply(7);
    Padding()->SetBounds(pad, pad, pad, pad);

    if (FOptions.Contains(ssoRecursive)) {
        FControlRecursive = New<TNUXCheckBox>(this);
        FControlRecursive->SetParent(this);
        FControlRecursive->SetAlign(alTop);
        FControlRecursive->SetAlignWithMargins(true);
        FControlRecursive->SetCaption(TNUXDialogsStrs::SubFoldersCaption);
        FControlRecursive->SetOnClick(TNotifyEvent(this, &TNUXShellFolderBrowser::RecursiveClick));
    }

    auto* bar = New<TNUXPanel>(this);
    bar->SetParent(this);
    bar->SetAlign(alBottom);
    // A 23 unit button with 3 units above and below it: 29 before scaling.
    bar->SetHeight(ScaleFactor()->Apply(23 + 2 * 3));
    auto makeButton = [&](const UnicodeString& ACaption, TAlign AAlign) {
        auto* button = New<TNUXButton>(this);
        button->SetParent(bar);
        button->SetAlign(AAlign);
        button->SetAlignWithMargins(true);
        button->SetWidth(ScaleFactor()->Apply(90));
        button->SetCaption(ACaption);
        return button;
    };
    FControlCancel = makeButton(TNUXDialogsStrs::ButtonCaptions[3], alRight);
    FControlCancel->SetModalResult(mrCancel);
    FControlApply = makeButton(TNUXDialogsStrs::ButtonCaptions[2], alRight);
    FControlApply->SetModalResult(mrOk);
    FControlApply->SetDefault(true);
    FControlCreateNew = makeButton(TNUXDialogsStrs::NewFolderCaption, alLeft);
    // Hidden when sub-folders or several folders can be chosen; otherwise disabled until the tree
    // focuses a node.
    FControlCreateNew->SetVisible(!FOptions.Contains(ssoRecursive) && !FOptions.Contains(ssoMultiPath));
    FControlCreateNew->SetEnabled(false);
    FControlCreateNew->SetOnClick(TNotifyEvent(this, &TNUXShellFolderBrowser::CreateNewClick));

    if (FOptions.Contains(ssoCustomPath)) {
        FControlCustomPath = New<TNUXEdit>(this);
        FControlCustomPath->SetParent(this);
        FControlCustomPath->SetAlign(alBottom);
        FControlCustomPath->SetAlignWithMargins(true);
        FControlCustomPath->SetOnChange(TNotifyEvent(this, &TNUXShellFolderBrowser::CustomPathChange));
    }

    // Created after the edit and the new-folder button, because the focus handler set below uses
    // both.
    FControlShellTree = New<TNUXShellTreeView>(this);
    FControlShellTree->SetParent(this);
    FControlShellTree->SetAlign(alClient);
    FControlShellTree->SetAlignWithMargins(true);
    FControlShellTree->OptionsBehavior()->SetAllowLibraryPaths(FOptions.Contains(ssoLibraryPaths));
    FControlShellTree->OptionsView()->SetCheckBoxes(FOptions.Contains(ssoMultiPath));
    FControlShellTree->SetOnFocusedNodeChanged(TNotifyEvent(this, &TNUXShellFolderBrowser::TreeFocusedNodeChanged));
    SetActiveControl(FControlShellTree);

    // With poOwnerFormCenter the form would be centred again when shown, so kept bounds need
    // poDesigned.
    if (GUseLastBounds) {
        SetPosition(poDesigned);
        SetBoundsRect(GLastBounds);
    }
}

TNUXShellFolderBrowser::~TNUXShellFolderBrowser() { GBrowserOpen = false; }

bool TNUXShellFolderBrowser::Recurse() const { return FControlRecursive && FControlRecursive->Checked(); }

// Does nothing without the check box. The click handler is called directly, so the tree's
// AutoCheckChildren follows the box even if SetChecked raises no click.
void TNUXShellFolderBrowser::SetRecurse(bool AValue)
{
    if (FControlRecursive) {
        FControlRecursive->SetChecked(AValue);
        RecursiveClick(nullptr);
    }
}

void TNUXShellFolderBrowser::DoShow()
{
    // The inherited call comes first, so that Execute later compares with the bounds the form
    // really had once shown.
    TNUXForm::DoShow();
    FDefaultBounds = BoundsRect();
}

bool TNUXShellFolderBrowser::Execute()
{
    const bool result = ShowModal() == mrOk;
    GLastBounds = BoundsRect();
    if (GLastBounds != FDefaultBounds)
        GUseLastBounds = true;
    return result;
}

// StoreFrom falls back to the focused folder, so the list stays empty when nothing with a path is
// checked or focused, which is how typing leaves a tree without checks. Blanks go before the
// quotes: a typed "/data/x" in quotes with a space after it becomes /data/x.
void TNUXShellFolderBrowser::StoreTo(TNUXShellTreePaths* APaths)
{
    APaths->StoreFrom(FControlShellTree);
    if (FControlCustomPath && APaths->Count() == 0) {
        const UnicodeString path = AnsiDequotedStr(Trim(FControlCustomPath->Text()), u'"');
        if (!path.empty())
            APaths->Add(path, Recurse());
    }
}

void TNUXShellFolderBrowser::CMDialogKey(TMessage& Message)
{
    // Enter and Escape close the form whichever control has the focus; Result 1 marks the key as
    // handled.
    if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
        SetModalResult(Message.WParam == VK_RETURN ? mrOk : mrCancel);
        Message.Result = 1;
        return;
    }
    TNUXForm::CMDialogKey(Message);
}

void TNUXShellFolderBrowser::CreateNewClick(TObject*)
{
    FControlShellTree->CreateDirectory(TNUXDialogsStrs::NewFolderCaption);
}

void TNUXShellFolderBrowser::CustomPathChange(TObject*)
{
    if (FCustomPathSynchronizing)
        return;
    // The typed path counts, not the tree's folder.
    FCustomPathSynchronizing = true;
    FControlShellTree->SetFocusedNode(nullptr);
    FCustomPathSynchronizing = false;
}

void TNUXShellFolderBrowser::RecursiveClick(TObject*)
{
    FControlShellTree->OptionsBehavior()->SetAutoCheckChildren(FControlRecursive->Checked());
}

// Also runs when CustomPathChange clears the focus. The node is null then and the button goes off,
// but the flag keeps the typed text from being overwritten with an empty path.
void TNUXShellFolderBrowser::TreeFocusedNodeChanged(TObject*)
{
    TNUXTreeListNode* node = FControlShellTree->FocusedNode();
    FControlCreateNew->SetEnabled(node != nullptr);
    if (FControlCustomPath && !FCustomPathSynchronizing) {
        FCustomPathSynchronizing = true;
        FControlCustomPath->SetText(FControlShellTree->GetFullPath(node));
        FCustomPathSynchronizing = false;
    }
}

bool ShellBrowseFolders(const UnicodeString& APath, TNUXShellTreePaths* APaths, bool& ARecursive, HWND AOwner,
                        TNUXShellSelectOptions AOptions)
{
    if (TNUXShellFolderBrowser::IsOpen())
        return false;
    auto* browser = New<TNUXShellFolderBrowser>(AOwner, AOptions);
    bool result = false;
    try {
        // Must precede RestoreTo, which reads AutoCheckChildren to decide how to check a folder.
        browser->SetRecurse(ARecursive);
        browser->ShellTree()->SetSelectedPath(APath);
        // Without a start path, the folders already in APaths are checked again.
        if (APath.empty())
            APaths->RestoreTo(browser->ShellTree());
        if (browser->Execute()) {
            browser->StoreTo(APaths);
            ARecursive = browser->Recurse();
            result = APaths->Count() > 0;
        }
    } catch (...) {
        // The destructor also clears the open flag; a browser left behind here would block later
        // ones.
        Free(browser);
        throw;
    }
    Free(browser);
    return result;
}

// The list starts empty, so nothing is restored. APath changes only on success: a folder from the
// tree comes with a trailing delimiter, a typed path as it was entered.
bool ShellBrowseFolder(UnicodeString& APath, HWND AOwner)
{
    auto* paths = New<TNUXShellTreePaths>();
    bool recursive = false;
    bool result = false;
    try {
        result = ShellBrowseFolders(APath, paths, recursive, AOwner, {ssoCustomPath});
        if (result)
            APath = paths->Paths(0);
    } catch (...) {
        Free(paths);
        throw;
    }
    Free(paths);
    return result;
}
