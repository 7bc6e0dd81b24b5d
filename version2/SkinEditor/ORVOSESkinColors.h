#pragma once
// Settings of a skin that belong to no element: the eleven colours of the
// player's hints and bookmark menu, and the look of its popup menus. Both
// live from program start to end, are replaced when a package is applied,
// and are edited in the skin colours dialog.
#include <array>
#include <memory>

#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSkinTexture.h"

namespace v2 {

struct IORVOSkinPackageInfo;
struct IORVOSESaveHelper;
class TDrelvoButton;
class TDrelvoButtonEx;
class TDrelvoMenuPainter;
class TDrelvoPanel;

// In the dialog's order.
enum TORVOSESkinColor : Integer {
    scInfoBorderColor, scInfoHintColor, scHintColor, scLiteBorder, scHintText, scHintGrayText,
    scBMColorFont, scBMColorFont2, scBMColorContent, scBMColorBorder, scBMSelectionColor,
};
inline constexpr Integer SkinColorCount = 11;

struct TORVOSESkinColorValues {
    std::array<TColor, SkinColorCount> Values;
    TORVOSESkinColorValues();
    TColor& operator[](TORVOSESkinColor AColor) { return Values[size_t(AColor)]; }

    // A missing BMSelectionColor is the content colour darkened by a tenth.
    void Read(IORVOSkinPackageInfo* ASettings);
    void Write(IORVOSESaveHelper* AHelper) const;
};

const char16_t* SkinColorKey(TORVOSESkinColor AColor);
// Each of red, green and blue times 0.9, truncated.
TColor DarkenedSelectionColor(TColor AContent);
TORVOSESkinColorValues& SkinColors();

class TORVOSEPopupMenuInfo : public TObject {
    DECLARE_CLASS(TORVOSEPopupMenuInfo, TObject)
public:
    TORVOSEPopupMenuInfo();
    ~TORVOSEPopupMenuInfo() override;

    TORVOTexture* MenuTexture() { return &FMenuTexture; }
    TORVOTexture* ImageList() { return &FImageList; }
    TFont* Font() const { return FFont.get(); }
    TFont* SelectedFont() const { return FSelectedFont.get(); }
    TFont* DisabledFont() const { return FDisabledFont.get(); }
    TColor StateColor = clBlack;
    TDrelvoMenuPainter* Painter() const { return FPainter.get(); }

    void LoadMenuSettings(IORVOSkinPackageInfo* ASettings);
    void SaveMenuSettings(IORVOSESaveHelper* AHelper);
    void ApplyToPainter();
    // The program's own strip of menu icons.
    void ResetImageList();

private:
    TORVOTexture FMenuTexture;
    TORVOTexture FImageList;
    std::unique_ptr<TFont> FFont, FSelectedFont, FDisabledFont;
    std::unique_ptr<TDrelvoMenuPainter> FPainter;
};

TORVOSEPopupMenuInfo* PopupMenuInfo();

class TORVOSESkinColors : public TORVOSEDialogForm {
    DECLARE_CLASS(TORVOSESkinColors, TORVOSEDialogForm)
public:
    explicit TORVOSESkinColors(TComponent* AOwner);

    TDrelvoButtonEx* ColorButton(TORVOSESkinColor AColor) const { return FColorButtons[size_t(AColor)]; }
    TDrelvoButton* FontButton() const { return FFontButton; }
    TPopupMenu* FontMenu() const { return FFontMenu; }
    TDrelvoPanel* MenuPreview() const { return FMenuPreview; }
    TDrelvoPanel* HintPreview() const { return FHintPreview; }
    TDrelvoButton* ApplyButton() const { return FApplyButton; }
    TDrelvoButton* CancelButton() const { return FCancelButton; }
    TDrelvoButton* ImageListSave() const { return FImageListSave; }
    TDrelvoButton* ImageListRemove() const { return FImageListRemove; }

    void LoadColors(const TORVOSESkinColorValues& AColors);
    void StoreColors(TORVOSESkinColorValues& AColors) const;

private:
    void EditMenuFont(TFont* AFont);
    void NormalFontClick(TObject*) { EditMenuFont(PopupMenuInfo()->Font()); }
    void SelectedFontClick(TObject*) { EditMenuFont(PopupMenuInfo()->SelectedFont()); }
    void DisabledFontClick(TObject*) { EditMenuFont(PopupMenuInfo()->DisabledFont()); }
    void StateColorClick(TObject*);
    void MenuTextureOpen(TObject*);
    void MenuTextureSave(TObject*);
    void ImageListOpen(TObject*);
    void ImageListSaveClick(TObject*);
    void ImageListRemoveClick(TObject*);
    void ImageListResetClick(TObject*);
    void ImageListChanged();
    void ColorClick(TObject*);
    void PaintHintPreview(TObject*);
    void PaintMenuPreview(TObject*);
    void PaintImageStrip(TObject*);

    std::array<TDrelvoButtonEx*, SkinColorCount> FColorButtons{};
    TDrelvoButton* FFontButton;
    TPopupMenu* FFontMenu;
    TPopupMenu* FDemoMenu;
    TDrelvoPanel* FMenuPreview;
    TDrelvoPanel* FHintPreview;
    TDrelvoPanel* FImageStrip;
    class TScrollBar* FImageScroll;
    TDrelvoButton* FImageListSave;
    TDrelvoButton* FImageListRemove;
    TDrelvoButton* FApplyButton;
    TDrelvoButton* FCancelButton;
};

void ShowSkinColors();

} // namespace v2
