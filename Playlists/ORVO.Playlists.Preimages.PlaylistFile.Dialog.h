#pragma once
// The playlist-file preimage's settings: the file or address, the auto-sync
// flags (an address cannot be watched) and the sort template.
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.Forms.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXEdit;
class TNUXFileDialog;
class TNUXLabel;
class TNUXStringList;
class TORVOPlaylistBasedPreimage;

class TORVOPlaylistPreimageDialog : public TNUXLocalizableForm {
    DECLARE_CLASS(TORVOPlaylistPreimageDialog, TNUXLocalizableForm)
public:
    explicit TORVOPlaylistPreimageDialog(TComponent* AOwner);

    // Modal over the owner window; on OK the settings become the preimage's.
    static bool Execute(TORVOPlaylistBasedPreimage* APreimage, HWND AOwnerWnd);

    void LoadFrom(TORVOPlaylistBasedPreimage* APreimage);
    // The file name first, so that the watcher re-armed at the end watches it.
    void SaveTo(TORVOPlaylistBasedPreimage* APreimage);
    // A drop of files: the first one when it is a playlist, else nothing.
    void DropFiles(TNUXStringList* AFiles);

    void edFileURIChange(TObject* Sender);
    void edFileURIButtons0Click(TObject* Sender);
    void cbSortTemplateClick(TObject* Sender);
    void edSortTemplateButtons0Click(TObject* Sender);

    TNUXEdit* edFileURI = nullptr;
    TNUXCheckBox* CB1 = nullptr;
    TNUXCheckBox* CB2 = nullptr;
    TNUXCheckBox* cbSortTemplate = nullptr;
    TNUXEdit* edSortTemplate = nullptr;
    TNUXLabel* L1 = nullptr;
    TNUXLabel* L2 = nullptr;
    TNUXButton* B1 = nullptr;
    TNUXButton* B2 = nullptr;
    TNUXFileDialog* fdFilename = nullptr;
    TNUXDropTarget* DropTarget = nullptr;

protected:
    void Localize() override;
    UnicodeString GetLangSection() override { return u"TORVOPlaylistPreimageDialog"; }

private:
    void DropTargetDrop(TObject* Sender, TShiftState Shift, const TPoint& P, TNUXDropAction Action);
};
