#pragma once
// The playlist's skin controls: the quick search, an edit that walks the
// active playlist of the playlist controller and focuses the items its words
// match (the preview places one, named "PlaylistSearch", in the main form's
// master scene), and the playlist box with its drop-down of playlists.
#include "version3/Controls/NUX.Forms.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Playlists/ORVO.Playlists.Controller.h"
#include "version3/SkinEngine/PYX.Controls.Edit.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {

class TORVOPlaylistStorage;

// Registers TPYXPlaylistBox by class name.
extern const TUnit PYXControlsPlaylistExtUnit;

// Sent with 0 and nil when Escape hands the keys back to the playlist.
inline constexpr char16_t PYXMessageSetFocusToPlaylist[] = u"PYX:SetFocusToPlaylist";

class TPYXSearchEdit : public TPYXEdit, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TPYXSearchEdit, TPYXEdit)
public:
    explicit TPYXSearchEdit(TComponent* AOwner);

    void Changed(TPYXControlChangeSet AChanges) override;
    void KeyDown(Word& AKey, TShiftState AShift) override;
    void TextChanged() override;
    // "QuickSearch" of the language's "Actions".
    void GetPlaceholderText(UnicodeString& AText) override;
    void BeforeSchemaLoad() override;

    void StartSearch();
    void FindNext(bool AForward);
    // At most two passes: the second after the end (or start) is passed.
    void Search(bool AForward);
    void ResetPosition(bool AForward);
    void SetStorage(TORVOPlaylistStorage* AStorage);

    TORVOPlaylistStorage* Storage() const { return FStorage; }
    Integer SearchPos() const { return FSearchPos; }
    bool Wrapped() const { return FWrapped; }
    const UnicodeString& SearchText() const { return FSearchText; }

private:
    bool TryItem(Integer AIndex, const TNUXStringMask& AMask);

    TORVOPlaylistStorage* FStorage = nullptr;
    Integer FSearchPos = -1;
    bool FWrapped = false;
    UnicodeString FSearchText;
    Integer FProgrammaticChange = 0;
};

// The look of the playlist box's drop-down list.
class TPYXPlaylistBoxPopupResources : public TPersistent {
    DECLARE_CLASS(TPYXPlaylistBoxPopupResources, TPersistent)
public:
    TPYXPlaylistBoxPopupResources();
    ~TPYXPlaylistBoxPopupResources() override;
    void Assign(TPersistent* ASource) override;

    TPYXFont* Font() const { return FFont; }
    void SetFont(TPYXFont* AValue) { FFont->Assign(AValue); }
    TColor ColorBackground() const { return FColorBackground; }
    void SetColorBackground(TColor AValue) { FColorBackground = AValue; }
    TColor ColorBorder() const { return FColorBorder; }
    void SetColorBorder(TColor AValue) { FColorBorder = AValue; }
    TColor ColorSelection() const { return FColorSelection; }
    void SetColorSelection(TColor AValue) { FColorSelection = AValue; }
    TColor ColorSelectionHot() const { return FColorSelectionHot; }
    void SetColorSelectionHot(TColor AValue) { FColorSelectionHot = AValue; }

private:
    TPYXFont* FFont;
    TColor FColorBackground = 16777215;
    TColor FColorBorder = 0;
    TColor FColorSelection = 10475007;
    TColor FColorSelectionHot = 16767428;
};

class TPYXPlaylistBox;

// A list of the controller's playlists; a click on one activates it.
class TPYXPlaylistBoxDropDownForm : public TNUXCustomPopupForm {
    DECLARE_CLASS(TPYXPlaylistBoxDropDownForm, TNUXCustomPopupForm)
public:
    explicit TPYXPlaylistBoxDropDownForm(TPYXPlaylistBox* AOwner);
    TNUXListView* ListView() const { return static_cast<TNUXListView*>(Control()); }

protected:
    TClass GetControlClass() override { return TNUXListView::StaticClass(); }
    void DoShow() override;
    void InitializePopup() override;

private:
    void ListMouseUp(TObject*, TMouseButton AButton, TShiftState, Integer, Integer);
};

// Shows the active playlist's name and drops down the list of playlists.
class TPYXPlaylistBox : public TPYXControl,
                        public virtual IORVOPlaylistStorageContainerListener,
                        public virtual IORVOPlaylistControllerListener {
    DECLARE_CLASS(TPYXPlaylistBox, TPYXControl)
public:
    // One row of the drop-down is as high as the list makes it.
    static constexpr Integer DropDownRows = 8;
    static constexpr Integer DropDownMinWidth = 200;

    explicit TPYXPlaylistBox(TComponent* AOwner);
    ~TPYXPlaylistBox() override;

    void DrawContent(TCanvas* ACanvas) override;
    void SkinChanged() override;
    bool CanShowContextMenu(TMouseButton AButton) override { return AButton == mbRight; }
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y) override;

    void DropDown();
    // One item per playlist in the controller's order, the active one
    // selected.
    void FillList(TNUXListView* AList);
    void DropDownClosed(TObject*);
    TPYXPlaylistBoxDropDownForm* PopupForm() const { return FPopupForm; }

    TPYXPlaylistBoxPopupResources* PopupResources() const { return FPopupResources; }
    void SetPopupResources(TPYXPlaylistBoxPopupResources* AValue) { FPopupResources->Assign(AValue); }
    TAlignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(TAlignment AValue);
    // Published beside the base's unpublished one.
    TPYXFont* GetFont() const { return Font(); }
    void SetFont(TPYXFont* AValue) { Font()->Assign(AValue); }

    // IORVOPlaylistStorageContainerListener.
    void StorageAdded(TORVOPlaylistStorage*) override {}
    void StorageChanged(TORVOPlaylistStorage* AStorage, TORVOPlaylistChanges AChanges, Integer) override;
    void StoragePositionChanged(TORVOPlaylistStorage*, Integer) override {}
    void StorageRemoved(TORVOPlaylistStorage*) override {}
    // IORVOPlaylistControllerListener.
    void ControllerChanged(Integer AChanges) override;

private:
    void StyleList(TNUXListView* AList);

    TPYXPlaylistBoxDropDownForm* FPopupForm = nullptr;
    TPYXPlaylistBoxDropDownForm* FClosedForm = nullptr;
    TPYXPlaylistBoxPopupResources* FPopupResources;
    TAlignment FTextAlign = taLeftJustify;
};

} // namespace v3
