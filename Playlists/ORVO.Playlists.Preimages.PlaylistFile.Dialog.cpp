/*
 * Builds and runs the modal form that edits a playlist-file preimage. Execute creates the form,
 * LoadFrom copies the preimage's settings into the controls, and SaveTo writes them back after the
 * user confirms. Between the two, small handlers keep the controls consistent: the address text
 * decides whether confirming and watching are possible, and the sort box decides whether the
 * template can be edited. The browse button and a drop both end by setting the address text.
 */
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.Dialog.h"

#include <memory>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "Playlists/ORVO.Playlists.Preimages.Folders.Dialog.h"
#include "Playlists/ORVO.Playlists.Preimages.PlaylistFile.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOPlaylistPreimageDialog)

TORVOPlaylistPreimageDialog::TORVOPlaylistPreimageDialog(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
{
    SetName(u"TORVOPlaylistPreimageDialog");
    SetCaption(u"Playlist file");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetPosition(poOwnerFormCenter);
    SetClientWidth(460);
    SetClientHeight(226);
    // Read after the client size is set, because the bounds below derive from it: with W = 460 the
    // two bottom buttons start at 260 and 360, each 92 wide, which leaves an 8 pixel gap between
    // them and at the right edge.
    const Integer W = ClientWidth(), H = ClientHeight();
    TNUXPanel* client = NewDialogClientPanel(this);

    L1 = New<TNUXLabel>(this);
    L1->SetParent(client);
    L1->SetBounds(8, 8, W - 16, 18);
    L1->SetCaption(u"Playlist file or address:");
    edFileURI = New<TNUXEdit>(this);
    edFileURI->SetParent(client);
    edFileURI->SetBounds(8, 28, W - 16, 24);
    edFileURI->SetAnchors({akLeft, akTop, akRight});
    TNUXEditButton* browse = edFileURI->Buttons()->Add(u"...");
    browse->SetOnClick(TNotifyEvent(this, &TORVOPlaylistPreimageDialog::edFileURIButtons0Click));
    edFileURI->SetOnChange(TNotifyEvent(this, &TORVOPlaylistPreimageDialog::edFileURIChange));

    // Takes the member pointer by reference, so the call itself fills the field; cbSortTemplate
    // must go through it before its click handler is attached.
    auto checkBox = [this, W, client](TNUXCheckBox*& ABox, const char16_t* ACaption, Integer ATop) {
        ABox = New<TNUXCheckBox>(this);
        ABox->SetParent(client);
        ABox->SetCaption(ACaption);
        ABox->SetBounds(8, ATop, W - 16, 20);
    };
    checkBox(CB1, u"Synchronize on startup", 62);
    checkBox(CB2, u"Synchronize when the file changes", 84);

    L2 = New<TNUXLabel>(this);
    L2->SetParent(client);
    L2->SetBounds(8, 114, W - 16, 18);
    L2->SetCaption(u"Sorting:");
    checkBox(cbSortTemplate, u"Sort by template", 134);
    cbSortTemplate->SetOnClick(TNotifyEvent(this, &TORVOPlaylistPreimageDialog::cbSortTemplateClick));
    edSortTemplate = New<TNUXEdit>(this);
    edSortTemplate->SetParent(client);
    edSortTemplate->SetBounds(8, 158, W - 16, 24);
    edSortTemplate->SetAnchors({akLeft, akTop, akRight});
    edSortTemplate->SetEnabled(false);
    PrepareSortTemplateEdit(edSortTemplate, this,
                            TNotifyEvent(this, &TORVOPlaylistPreimageDialog::edSortTemplateButtons0Click));

    B1 = New<TNUXButton>(this);
    B1->SetParent(client);
    B1->SetModalResult(mrOk);
    B1->SetDefault(true);
    B1->SetBounds(W - 200, H - 34, 92, 26);
    B2 = New<TNUXButton>(this);
    B2->SetParent(client);
    B2->SetModalResult(mrCancel);
    B2->SetBounds(W - 100, H - 34, 92, 26);

    fdFilename = New<TNUXFileDialog>(this);
    DropTarget = New<TNUXDropTarget>(this);
    DropTarget->SetTarget(edFileURI);
    DropTarget->SetOnDrop(TNUXDropTargetDropEvent(this, &TORVOPlaylistPreimageDialog::DropTargetDrop));
}

void TORVOPlaylistPreimageDialog::Localize()
{
    TNUXLocalizableForm::Localize();
    // The constructor gives these two buttons no caption, so their text comes from here.
    B1->SetCaption(TNUXDialogsStrs::ButtonCaptions[2]);
    B2->SetCaption(TNUXDialogsStrs::ButtonCaptions[3]);
    L2->SetCaption(ReadLocalizedString(u"OptionsFrameSort", u"L1", L2->Caption()));
}

bool TORVOPlaylistPreimageDialog::Execute(TORVOPlaylistBasedPreimage* APreimage, HWND AOwnerWnd)
{
    // A window handle that belongs to no control gives null, and Application then owns the form.
    TComponent* owner = FindControl(AOwnerWnd);
    // The deleter is Free, so the form is destroyed on each way out, including an exception from
    // LoadFrom or SaveTo.
    std::unique_ptr<TORVOPlaylistPreimageDialog, void (*)(TObject*)> dialog(
        New<TORVOPlaylistPreimageDialog>(owner ? owner : static_cast<TComponent*>(Application)), &Free);
    dialog->LoadFrom(APreimage);
    if (dialog->ShowModal() != mrOk)
        return false;
    dialog->SaveTo(APreimage);
    return true;
}

void TORVOPlaylistPreimageDialog::LoadFrom(TORVOPlaylistBasedPreimage* APreimage)
{
    edFileURI->SetText(APreimage->FileURI());
    CB1->SetChecked(APreimage->AutoSyncOnStartup());
    CB2->SetChecked(APreimage->AutoSyncOnChanges());
    edSortTemplate->SetText(APreimage->SortTemplate());
    // The check box has no stored flag of its own: a non-empty template means checked. SaveTo
    // keeps the same rule by storing an empty string when the box is off.
    cbSortTemplate->SetChecked(!APreimage->SortTemplate().empty());
    // Both handlers are called directly so that the enabled states match the loaded values even
    // when setting a value raised no event.
    cbSortTemplateClick(cbSortTemplate);
    edFileURIChange(edFileURI);
}

void TORVOPlaylistPreimageDialog::SaveTo(TORVOPlaylistBasedPreimage* APreimage)
{
    // Must be compared before SetFileURI below, after which the two texts would be equal and a new
    // source would never cause a reload.
    const bool newSource = APreimage->FileURI() != edFileURI->Text();
    APreimage->BeginUpdate();
    try {
        APreimage->SetFileURI(edFileURI->Text());
        APreimage->SetAutoSyncOnStartup(CB1->Checked());
        APreimage->SetAutoSyncOnChanges(CB2->Checked());
        APreimage->SetSortTemplate(cbSortTemplate->Checked() ? edSortTemplate->Text() : UnicodeString());
        // The watcher follows the new file, and the playlist reloads from it.
        APreimage->Changed();
        if (newSource)
            APreimage->ReloadNeeded();
    } catch (...) {
        // EndUpdate has to pair with BeginUpdate on the failing path too, or the preimage would
        // stay locked in its update state.
        APreimage->EndUpdate();
        throw;
    }
    APreimage->EndUpdate();
}

void TORVOPlaylistPreimageDialog::edFileURIChange(TObject*)
{
    const UnicodeString text = edFileURI->Text();
    // An address only disables the box and leaves its check mark, so SaveTo still stores the flag;
    // CreateSyncTask ignores it for addresses.
    CB2->SetEnabled(!WideIsURL(text));
    // An empty source cannot be confirmed.
    B1->SetEnabled(!text.empty());
}

void TORVOPlaylistPreimageDialog::edFileURIButtons0Click(TObject*)
{
    if (FileManagerAssigned())
        fdFilename->SetFilter(FileManagerInstance()->KnownFormats()->GetDialogFilter({ffcPlaylist}, true));
    const UnicodeString text = edFileURI->Text();
    // An address is no use as a starting file name, so the file dialog keeps the name it had.
    if (!WideIsURL(text))
        fdFilename->SetFileName(text);
    if (fdFilename->Execute(false, Handle()))
        edFileURI->SetText(fdFilename->FileName());
}

void TORVOPlaylistPreimageDialog::DropFiles(TNUXStringList* AFiles)
{
    if (!AFiles || AFiles->Count() == 0 || !FileManagerAssigned())
        return;
    // Only the first name is looked at: when it is unsuitable, the edit keeps its text even if a
    // later file is a playlist.
    const UnicodeString name = AFiles->Strings(0);
    if (!WideIsURL(name) && FileManagerInstance()->KnownFormats()->IsSupported(name, {ffcPlaylist}))
        edFileURI->SetText(name);
}

void TORVOPlaylistPreimageDialog::DropTargetDrop(TObject*, TShiftState, const TPoint&, TNUXDropAction)
{
    TNUXStringList* files = nullptr;
    if (!DropTarget->GetFiles(files))
        return;
    // A successful GetFiles leaves the list to this method, which frees it once DropFiles has
    // copied the name out.
    std::unique_ptr<TNUXStringList, void (*)(TObject*)> owned(files, &Free);
    DropFiles(files);
}

void TORVOPlaylistPreimageDialog::cbSortTemplateClick(TObject*)
{
    edSortTemplate->SetEnabled(cbSortTemplate->Checked());
}

void TORVOPlaylistPreimageDialog::edSortTemplateButtons0Click(TObject* Sender) { PopupPlaylistItemMacros(Sender); }
