#pragma once
// The option pages of the skin being edited: its information and manifest,
// blur behind, hint colours, embedded fonts and tray icons. They read and
// write the running skin's objects, so the next save of the project carries
// what they changed.
#include "SkinEditor/Options/ORVOOptionsDialogClasses.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"

class TNUXButton;
class TNUXCheckBox;
class TNUXCheckComboBox;
class TNUXCheckComboBoxItem;
class TNUXEdit;
class TNUXGroupBox;
class TNUXLabel;
class TNUXMemo;
class TNUXPanel;
class TNUXSkinImageSet;
class TNUXSpinEdit;
class TNUXTrayIcon;
class TNUXTreeList;
class TORVOSEPicker;
class TORVOSEPickerItem;
class TPYXManager;
class TPYXSkinFonts;

// The running skin's manager, nil without one.
TPYXManager* ORVOSEOptionsSkinManager();

// "125%", and as the combo shows a chosen one "125% / 120 dpi".
UnicodeString ORVOSEScaleFactorText(TPYXScalingFactor AFactor);
UnicodeString ORVOSEScaleFactorDisplayText(TPYXScalingFactor AFactor);

class TORVOSESkinInfoForm : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinInfoForm, TORVOOptionsDialogCustomFrameWindow)
public:
    static constexpr Integer PreviewWidth = 120;
    static constexpr Integer PreviewHeight = 90;

    explicit TORVOSESkinInfoForm(TComponent* AOwner);
    ~TORVOSESkinInfoForm() override;
    static Integer ClassFrameID(TClass) { return 10; }

    void ConfigLoad() override;
    void ConfigSave() override;
    // The picture of the file, 120 x 90 and opaque, as the preview.
    void LoadPreview(const UnicodeString& AFileName);
    // The preview as a BMP file, written whole or not at all.
    void SavePreview(const UnicodeString& AFileName);
    TBitmap* Preview() const { return FPreview; }

    TNUXEdit *edSkinName, *edAuthorName;
    TNUXMemo* edSkinDetails;
    TNUXPanel* imPreview;
    TNUXButton *bOpen, *bSave;
    TNUXGroupBox *GB3, *GB4;
    TNUXCheckComboBox* ccbSupportedScaleFactors;
    TNUXCheckBox *CB1, *CB2, *CB3;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSESkinInfoForm"; }

private:
    void ControlChanged(TObject*) { DoModified(false); }
    void OpenClick(TObject*);
    void SaveClick(TObject*);
    void PreviewPaint(TObject*);
    void GetScaleFactorDisplayName(TObject* Sender, TNUXCheckComboBoxItem* AItem, UnicodeString& AText);
    void UpdateSaveButton();

    TBitmap* FPreview;
};

class TORVOSESkinBlurBehind : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinBlurBehind, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSESkinBlurBehind(TComponent* AOwner);
    ~TORVOSESkinBlurBehind() override;
    static Integer ClassFrameID(TClass) { return 16; }

    void ConfigLoad() override;
    void ConfigSave() override;
    // The desktop's visible forms with the blurred region in blue over them.
    void UpdatePreview();
    TBitmap* PreviewBitmap() const { return FDisplay; }

    TNUXCheckBox* cbBlurBehind;
    TNUXLabel* lbSensitivity;
    TNUXSpinEdit* seSensitivity;
    TNUXPanel* sbScrollArea;
    TNUXPanel* imDisplay;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSESkinBlurBehind"; }

private:
    void BlurBehindClick(TObject*);
    void SensitivityChange(TObject*);
    void DisplayPaint(TObject*);
    void ApplyBlurBehindState();

    TBitmap* FDisplay;
};

class TORVOSESkinHintsForm : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinHintsForm, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSESkinHintsForm(TComponent* AOwner);
    static Integer ClassFrameID(TClass) { return 12; }

    void ConfigLoad() override;
    void ConfigSave() override;

    // Items: 0 border, 1 text, 2 and 3 the background's gradient.
    TORVOSEPicker* Hints;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSESkinHintsForm"; }

private:
    void ItemClick(TObject* Sender, TORVOSEPickerItem* AItem);
    void HintsPaint(TObject* Sender);
};

class TORVOSESkinFontsForm : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinFontsForm, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSESkinFontsForm(TComponent* AOwner);
    ~TORVOSESkinFontsForm() override;
    static Integer ClassFrameID(TClass) { return 11; }

    void ConfigLoad() override;
    void ConfigSave() override;
    void AddFont(const UnicodeString& AFileName);
    // The font of the focused row; nothing without one.
    void RemoveFocusedFont();
    void ClearFonts();
    TPYXSkinFonts* Fonts() const { return FFonts; }

    TNUXButton *bAddFont, *bRemoveFont, *bClear;
    TNUXTreeList* ListView;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSESkinFontsForm"; }

private:
    void AddClick(TObject*);
    void RemoveClick(TObject*) { RemoveFocusedFont(); }
    void ClearClick(TObject*) { ClearFonts(); }
    void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ListFocusChanged(TObject*) { UpdateButtons(); }
    void RefreshList();
    void UpdateButtons();

    TPYXSkinFonts* FFonts;
};

class TORVOSESkinTray : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinTray, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSESkinTray(TComponent* AOwner);
    ~TORVOSESkinTray() override;
    static Integer ClassFrameID(TClass) { return 13; }

    void ConfigLoad() override;
    void ConfigSave() override;
    TNUXSkinImageSet* Image() const { return FImage; }

    TNUXGroupBox* btnTest;
    TNUXSpinEdit* seFrame;
    TNUXButton* B1;
    TNUXTrayIcon* tiIcon;

protected:
    UnicodeString GetLangSection() override { return u"ORVOSESkinTray"; }

private:
    void EditClick(TObject*);
    void TestClick(TObject*);
    void FrameChange(TObject*);
    void RefreshTestIcon();

    TNUXSkinImageSet* FImage;
};
