#pragma once
// The options pages that edit the open skin: its description and preview,
// its embedded fonts, its hint colours, its tray icons, and the skin
// engine's blur behind the windows.
#include "version3/SkinEditor/ORVOOptionsDialogClasses.h"

class TPaintBox;
class TScrollBox;

namespace v3 {

class TNUXCheckBox;
class TNUXEdit;
class TNUXGroupBox;
class TNUXImageList;
class TNUXLabel;
class TNUXListView;
class TNUXButton;
class TNUXMemo;
class TNUXSpinEdit;
class TNUXTrayIcon;
class TORVOSEPicker;
class TORVOSEPickerItem;
class TPYXSkinFonts;

// Pictures of the preview's size.
inline constexpr Integer SkinPreviewWidth = 120;
inline constexpr Integer SkinPreviewHeight = 90;

// A page of the open skin. The options window stays open while projects
// change: each loaded page shows the project that is open now, and writes
// only what the designer changed on it since.
class TORVOSESkinOptionsPage : public TORVOOptionsDialogCustomFrameWindow {
    DECLARE_CLASS(TORVOSESkinOptionsPage, TORVOOptionsDialogCustomFrameWindow)
public:
    explicit TORVOSESkinOptionsPage(TComponent* AOwner);
    ~TORVOSESkinOptionsPage() override;

    // Every loaded page loads the open project again, its edits dropped.
    static void ReloadAll();
    void PageSave() override;
};

class TORVOSESkinInfoForm : public TORVOSESkinOptionsPage {
    DECLARE_CLASS(TORVOSESkinInfoForm, TORVOSESkinOptionsPage)
public:
    explicit TORVOSESkinInfoForm(TComponent* AOwner);
    ~TORVOSESkinInfoForm() override;

    static Integer ClassFrameID(TClass) { return 10; }
    void ConfigLoad() override;
    void ConfigSave() override;
    // The picture of the file, scaled to 120 x 90; modified.
    void LoadPreview(const UnicodeString& AFileName);

    TNUXEdit* SkinNameEdit() const { return edSkinName; }
    TNUXEdit* AuthorEdit() const { return edAuthorName; }
    TNUXMemo* DetailsMemo() const { return edSkinDetails; }
    TBitmap* Preview() const { return FPreview; }
    TNUXButton* SaveButton() const { return bSave; }

private:
    void OptionChanged(TObject* Sender);
    void OpenClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void PaintPreview(TObject* Sender);

    TNUXEdit* edSkinName;
    TNUXEdit* edAuthorName;
    TNUXMemo* edSkinDetails;
    TPaintBox* imPreview;
    TNUXLabel* lbPreviewNote;
    TNUXButton* bOpen;
    TNUXButton* bSave;
    TBitmap* FPreview;
    // What the page loaded, to write only what changed.
    UnicodeString FLoadedName, FLoadedAuthor, FLoadedDescription;
    bool FPreviewChanged = false;
};

class TORVOSESkinFontsForm : public TORVOSESkinOptionsPage {
    DECLARE_CLASS(TORVOSESkinFontsForm, TORVOSESkinOptionsPage)
public:
    explicit TORVOSESkinFontsForm(TComponent* AOwner);
    ~TORVOSESkinFontsForm() override;

    static Integer ClassFrameID(TClass) { return 11; }
    void ConfigLoad() override;
    void ConfigSave() override;
    void AddFont(const UnicodeString& AFileName);

    TPYXSkinFonts* Fonts() const { return FFonts; }
    TNUXListView* List() const { return FListView; }
    TNUXButton* RemoveButton() const { return bRemoveFont; }
    TNUXButton* ClearButton() const { return bClear; }

private:
    void RefreshList();
    void UpdateButtons();
    void ListSelect(TObject* Sender, class TNUXListViewItem* AItem);
    void AddClick(TObject* Sender);
    void RemoveClick(TObject* Sender);
    void ClearClick(TObject* Sender);

    TNUXListView* FListView;
    TNUXButton* bAddFont;
    TNUXButton* bRemoveFont;
    TNUXButton* bClear;
    TPYXSkinFonts* FFonts;
};

class TORVOSESkinHintsForm : public TORVOSESkinOptionsPage {
    DECLARE_CLASS(TORVOSESkinHintsForm, TORVOSESkinOptionsPage)
public:
    explicit TORVOSESkinHintsForm(TComponent* AOwner);

    static Integer ClassFrameID(TClass) { return 12; }
    void ConfigLoad() override;
    void ConfigSave() override;

    TORVOSEPicker* Picker() const { return Hints; }

private:
    void ItemClick(TObject* Sender, TORVOSEPickerItem* AItem);
    void PaintSample(TObject* Sender);

    TORVOSEPicker* Hints;
    TColor FLoadedColors[4] = {};
};

class TORVOSESkinTray : public TORVOSESkinOptionsPage {
    DECLARE_CLASS(TORVOSESkinTray, TORVOSESkinOptionsPage)
public:
    explicit TORVOSESkinTray(TComponent* AOwner);
    ~TORVOSESkinTray() override;

    static Integer ClassFrameID(TClass) { return 13; }
    void ConfigLoad() override;
    void ConfigSave() override;
    // The icon of the frame becomes the tray icon's (none when the strip
    // has no such icon).
    void ShowFrame(Integer AFrame);

    TBitmap* Strip() const { return FStrip; }
    TNUXTrayIcon* TrayIcon() const { return tiIcon; }
    TNUXGroupBox* TestGroup() const { return btnTest; }

private:
    void OpenClick(TObject* Sender);
    void SaveClick(TObject* Sender);
    void TestChanged(TObject* Sender);
    void FrameChanged(TObject* Sender);
    void PaintStrip(TObject* Sender);

    TPaintBox* pbTrayIcons;
    TNUXButton* btnOpen;
    TNUXButton* btnSave;
    TNUXGroupBox* btnTest;
    TNUXLabel* lbFrame;
    TNUXSpinEdit* seFrame;
    TNUXTrayIcon* tiIcon;
    TNUXImageList* ilTrayIcons;
    TBitmap* FStrip;
};

class TORVOSESkinBlurBehind : public TORVOSESkinOptionsPage {
    DECLARE_CLASS(TORVOSESkinBlurBehind, TORVOSESkinOptionsPage)
public:
    explicit TORVOSESkinBlurBehind(TComponent* AOwner);
    ~TORVOSESkinBlurBehind() override;

    static Integer ClassFrameID(TClass) { return 16; }
    void ConfigLoad() override;
    void ConfigSave() override;
    // The desktop's forms with the blur region over them in red.
    void BuildPreview();

    TNUXCheckBox* BlurCheckBox() const { return cbBlurBehind; }
    TNUXSpinEdit* SensitivityEdit() const { return seSensitivity; }
    TBitmap* PreviewBitmap() const { return FPreview; }

private:
    void BlurChanged(TObject* Sender);
    void SensitivityChanged(TObject* Sender);
    void UpdateControls();
    void PaintPreview(TObject* Sender);

    TNUXCheckBox* cbBlurBehind;
    TNUXLabel* lbSensitivity;
    TNUXSpinEdit* seSensitivity;
    TScrollBox* sbScrollArea;
    TPaintBox* imDisplay;
    TBitmap* FPreview;
    bool FLoadedEnabled = false;
    Integer FLoadedSensitivity = 0;
};

} // namespace v3
