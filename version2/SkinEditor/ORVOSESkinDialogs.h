/*
 * Declares four editor forms on the shared base TORVOSEDialogForm, together with free functions
 * that stand in front of them for the rest of the editor. Data enters a form as a struct, a
 * pointer or a reference passed to a constructor or Load method. It comes back through
 * StoreComments, Settings or the reference given to EditAllInOneSettings, while the mode form
 * reports through callbacks. The public accessors hand out the controls themselves, and the event
 * handlers stay private.
 */
#pragma once
// The small dialogs of the editor: the skin mode that starts every new
// skin, the skin's information, the all-in-one settings and the about box.
#include <functional>
#include <vector>

#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"

namespace v2 {

// Forward declarations are enough because these classes appear below only as pointers. Code that
// calls into a control through an accessor must include that control's own header. TMyCustomBitmap
// and TORVOTexture are held by value, so their full definitions have to come from the includes
// above.
class TDrelvoButton;
class TDrelvoCheckBox;
class TDrelvoEdit;
class TDrelvoLabel;
class TDrelvoMemo;
class TDrelvoPanel;
class TDrelvoRadioBox;
class TDrelvoSpin;
class TORVOSkinComments;

// "v2.60 RC 3".
UnicodeString VersionText();
// "v2.60 RC 3, Build 112 (dd.mm.yyyy)" with the fixed build date.
UnicodeString BuildText();

// What the mode dialog asks of the main window.
struct TORVOSEModeActions {
    // Either function may be empty, as in a default-made struct. Calling an empty std::function
    // throws std::bad_function_call, so a call needs a test first.
    std::function<void(bool AAllInOne)> NewSkin;
    std::function<void(const UnicodeString& AFileName)> OpenSkin;
    std::vector<UnicodeString> History;
};

class TORVOSEModeForm : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSEModeForm, TORVOSEDialogForm)
public:
    TORVOSEModeForm(TComponent* AOwner, TORVOSEModeActions AActions);
    // Delegates with empty actions: no callbacks and no history.
    explicit TORVOSEModeForm(TComponent* AOwner) : TORVOSEModeForm(AOwner, {}) {}

    TDrelvoRadioBox* CustomMode() const { return FCustomMode; }
    TDrelvoRadioBox* AllInOneMode() const { return FAllInOneMode; }
    // AIndex must be 0 or 1; it goes unchecked into a two-element array.
    TDrelvoPanel* Preview(Integer AIndex) const { return FPreviews[AIndex]; }
    TDrelvoButton* LoadButton() const { return FLoadButton; }
    TDrelvoButton* OkButton() const { return FOkButton; }
    TPopupMenu* HistoryMenu() const { return FHistoryMenu; }

private:
    void OkClick(TObject*);
    void LoadClick(TObject*);
    // Sender tells the handler which control raised the event, which matters where one method
    // serves several, such as the two entries of FPreviews.
    void HistoryClick(TObject* Sender);
    void PreviewClick(TObject* Sender);
    void PaintPreview(TObject* Sender);
    void Open(const UnicodeString& AFileName);

    // The form's own copy, so later changes to the caller's history list do not show here.
    // Whatever the callbacks capture by reference must still outlive the form.
    TORVOSEModeActions FActions;
    TMyCustomBitmap FPictures;
    TDrelvoPanel* FPreviews[2];
    TDrelvoRadioBox* FCustomMode;
    TDrelvoRadioBox* FAllInOneMode;
    TDrelvoButton* FLoadButton;
    TDrelvoButton* FOkButton;
    TPopupMenu* FHistoryMenu;
};

// True when a new skin was made or one was opened.
bool ShowSkinMode(TORVOSEModeActions AActions);

class TORVOSESkinInfoForm : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSESkinInfoForm, TORVOSEDialogForm)
public:
    explicit TORVOSESkinInfoForm(TComponent* AOwner);

    // The form has no member for the comments object, so the caller passes it again to
    // StoreComments to get the edited values back.
    void LoadComments(TORVOSkinComments* AComments);
    void StoreComments(TORVOSkinComments* AComments);
    // Any picture becomes 120 x 90; false when the file holds none.
    bool LoadPreview(const UnicodeString& AFileName);
    // The extension becomes ".bmp"; false when nothing was written.
    bool SavePreview(const UnicodeString& AFileName);

    TDrelvoEdit* NameEdit() const { return FNameEdit; }
    TDrelvoEdit* AuthorEdit() const { return FAuthorEdit; }
    TDrelvoMemo* DetailsMemo() const { return FDetailsMemo; }
    // Points into the form itself, so the pointer is dead once the form is freed.
    TORVOTexture* PreviewPicture() { return &FPreview; }
    TDrelvoButton* OpenButton() const { return FOpenButton; }
    TDrelvoButton* SaveButton() const { return FSaveButton; }
    TDrelvoButton* CloseButton() const { return FCloseButton; }

private:
    void OpenClick(TObject*);
    void SaveClick(TObject*);
    void PaintPreview(TObject*);
    void PreviewChanged();

    TORVOTexture FPreview;
    TDrelvoEdit* FNameEdit;
    TDrelvoEdit* FAuthorEdit;
    TDrelvoMemo* FDetailsMemo;
    TDrelvoPanel* FPreviewBox;
    TDrelvoButton* FOpenButton;
    TDrelvoButton* FSaveButton;
    TDrelvoButton* FCloseButton;
};

bool EditSkinInfo(TORVOSkinComments* AComments);

// The switch is a field apart from the sizes, so numbers can be kept while UseMinSize is false. A
// default-made value has both sizes 0 and both flags off.
struct TORVOSEAllInOneSettings {
    Integer MinWidth = 0, MinHeight = 0;
    bool UseMinSize = false;
    bool DisableSizing = false;
};

class TORVOSEAllInOneSettingsForm : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSEAllInOneSettingsForm, TORVOSEDialogForm)
public:
    explicit TORVOSEAllInOneSettingsForm(TComponent* AOwner);

    void LoadSettings(const TORVOSEAllInOneSettings& ASettings);
    // Returns a fresh struct by value; changing it does not touch the controls. LoadSettings is
    // the way back in.
    TORVOSEAllInOneSettings Settings();

    TDrelvoCheckBox* DisableSizing() const { return FDisableSizing; }
    TDrelvoCheckBox* MinSize() const { return FMinSize; }
    TDrelvoSpin* MinWidth() const { return FMinWidth; }
    TDrelvoSpin* MinHeight() const { return FMinHeight; }
    TDrelvoLabel* Times() const { return FTimes; }
    TDrelvoButton* OkButton() const { return FOkButton; }

private:
    void MinSizeClick(TObject*);

    // These pointers have no initialiser here, so they and the accessors above mean nothing until
    // the constructor has set them.
    TDrelvoCheckBox* FDisableSizing;
    TDrelvoCheckBox* FMinSize;
    TDrelvoSpin* FMinWidth;
    TDrelvoSpin* FMinHeight;
    TDrelvoLabel* FTimes;
    TDrelvoButton* FOkButton;
};

// True when confirmed; the settings then hold the dialog's values.
bool EditAllInOneSettings(TORVOSEAllInOneSettings& ASettings);

class TORVOSEAbout : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSEAbout, TORVOSEDialogForm)
public:
    explicit TORVOSEAbout(TComponent* AOwner);

    TDrelvoLabel* VersionLabel() const { return FVersion; }
    TDrelvoLabel* AddressLabel() const { return FAddress; }

private:
    // Private, so it is reached as an event handler bound inside the class; outside code gets the
    // labels only.
    void AddressClick(TObject*);

    TDrelvoLabel* FVersion;
    TDrelvoLabel* FAddress;
};

void ShowAbout();

} // namespace v2
