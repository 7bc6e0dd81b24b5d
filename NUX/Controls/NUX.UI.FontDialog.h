#pragma once
// The font dialog: family, style, size, underline and strike-out, and a
// colour chosen through the colour dialog, with a preview; preset from the
// font given and confirmed with OK.
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "platform/vcl/Graphics.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXComboBox;
class TNUXLabel;
class TNUXSpinEdit;

class TNUXFontDialog : public TNUXCustomDialog {
    DECLARE_CLASS(TNUXFontDialog, TNUXCustomDialog)
public:
    // Owned by AOwnerWnd's window when one is given.
    explicit TNUXFontDialog(HWND AOwnerWnd);
    ~TNUXFontDialog() override;

    // Shows the dialog preset with Font; True on OK, when Font holds the
    // choice. Font is left as the user set it either way.
    bool Execute();

    // The font being edited: assign the initial font before Execute.
    TFont* Font() const { return FFont; }

    TNUXComboBox* FamilyBox() const { return FFamily; }
    TNUXComboBox* StyleBox() const { return FStyle; }
    TNUXSpinEdit* SizeEdit() const { return FSize; }
    TNUXCheckBox* UnderlineBox() const { return FUnderline; }
    TNUXCheckBox* StrikeOutBox() const { return FStrikeOut; }
    TNUXButton* ColorButton() const { return FColorButton; }
    TNUXButton* ButtonOK() const { return FButtonOK; }
    TNUXButton* ButtonCancel() const { return FButtonCancel; }

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    // The controls from Font.
    void ShowFont();
    // Font from the controls.
    void ControlsChanged(TObject* Sender);
    void ColorClick(TObject* Sender);
    void UpdateColorCaption();

    HWND FOwnerWnd;
    TFont* FFont;
    bool FShowing = false;
    TNUXComboBox* FFamily;
    TNUXComboBox* FStyle;
    TNUXSpinEdit* FSize;
    TNUXCheckBox* FUnderline;
    TNUXCheckBox* FStrikeOut;
    TNUXButton* FColorButton;
    TNUXLabel* FPreview;
    TNUXButton* FButtonOK;
    TNUXButton* FButtonCancel;
};
