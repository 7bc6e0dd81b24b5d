#pragma once
// The font and colour editor: one dialog that edits a whole font (face,
// size, styles, colour and a skin font's shadow) or a single ARGB colour,
// and the inspector's rows for fonts and colour integers, which paint a
// swatch into their value cell.
#include <memory>
#include <vector>

#include "version3/Bridge/Bridge.ColorPicker.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Types.h"

class TPaintBox;

namespace v3 {

class TNUXCheckBox;
class TNUXListView;
class TNUXListViewItem;
class TORVOSEPalette;

// The palette's colours: 36 opaque ones and the ARGB 0 of no colour.
const std::vector<TGpColor>& FontEditorPaletteColors();

// Installed families, the Windows names the platform draws with a face of
// its own, and the skin's embedded fonts; each once, ignoring case.
std::vector<UnicodeString> FontEditorFaceNames();

// "-" for ARGB 0, else "#AARRGGBB".
UnicodeString AlphaColorToText(TGpColor AColor);
// "Name, #RRGGBB" ("None" for no colour) and ", " with B, I, U, S when
// styled.
UnicodeString FontToDisplayText(TFont* AFont);

class TORVOFontPropertyEditor : public TORVOSEPropertyDialog {
    DECLARE_CLASS(TORVOFontPropertyEditor, TORVOSEPropertyDialog)
public:
    explicit TORVOFontPropertyEditor(TComponent* AOwner);

    // A font (a TPYXFont shows its shadow), or nil for colour mode.
    void Load(TFont* AFont, TGpColor AColor, bool AAllowEditAlpha);
    // Styles, size, colour and face; a TPYXFont's shadow.
    void ApplyTo(TFont* AFont);
    // ARGB 0 while the no-colour swatch is chosen: the picker itself
    // always holds a colour.
    TGpColor Color() const { return FNoColor ? 0 : ceEditor->Color(); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor AValue);

    TNUXPanel* pnlFontBox;
    TNUXPanel* pnlFont;
    TNUXListView* lvFontList;
    TNUXGroupBox* pnlFontStyles;
    TNUXCheckBox* cbBold;
    TNUXCheckBox* cbItalic;
    TNUXCheckBox* cbUnderline;
    TNUXCheckBox* cbStrikeOut;
    TNUXComboBox* cbFontSize;
    TNUXPanel* pnlFontShadow;
    TNUXCheckBox* cbShadow;
    TPaintBox* pbShadowColor;
    TNUXPanel* pnlColor;
    TORVOSEPalette* ColorPalette;
    std::unique_ptr<TBridgeColorPicker> ceEditor;
    TNUXPanel* pnlPreview;
    TNUXLabel* lbPreview;
    TNUXButton* bOk;
    TNUXButton* bCancel;
    TNUXButton* btnApply;

private:
    // Steps 1 to 4 of applying, shared by the preview and the font.
    void ApplyFontSettings(TFont* AFont);
    TColor EffectiveShadowColor() const;
    void SettingsChanged(TObject*);
    void FontRowSelected(TObject*, TNUXListViewItem*);
    void PickerChanged(TObject*);
    void PaletteChanged(TObject*);
    void ApplyClick(TObject*);
    void ShadowColorClick(TObject*);
    void ShadowColorPaint(TObject*);
    void DrawFontRow(TCanvas* ACanvas, TRect& R, Integer AIndex, TNUXListViewItem* AItem);
    void FillFontList();
    void ShowColorMode();

    TFont* FFont = nullptr;
    TColor FShadowColor = clNone;
    bool FNoColor = false;
    Integer FUpdating = 0;
};

// True on OK, with the dialog applied to the font.
bool EditFontDialog(TFont* AFont);
// Colour mode; on OK AColor is the picker's ARGB value.
bool EditAlphaColorDialog(TGpColor& AColor, bool AAllowEditAlpha);
// Opaque, through EditAlphaColorDialog, and back to a platform colour.
bool EditColorDialog(TColor& AColor);

// The swatches and the text after them; writing from text does nothing.
class TORVOSECustomColorPropertyInfo : public TORVOSEDialogPropertyInfo {
    DECLARE_CLASS(TORVOSECustomColorPropertyInfo, TORVOSEDialogPropertyInfo)
public:
    using TORVOSEDialogPropertyInfo::TORVOSEDialogPropertyInfo;
    void SetValue(const UnicodeString&) override {}
    bool DrawValue(TCanvas* ACanvas, const TRect& R) override;

protected:
    // What the cell shows after the swatches.
    virtual UnicodeString SwatchText() { return GetValue(); }
    virtual TGpColor SwatchColor() = 0;
    // ARGB 0: one swatch only.
    virtual TGpColor SwatchShadowColor() { return 0; }
};

// Integers typed TColor (a platform colour) or TGpColor (ARGB).
class TORVOSEColorPropertyInfo : public TORVOSECustomColorPropertyInfo {
    DECLARE_CLASS(TORVOSEColorPropertyInfo, TORVOSECustomColorPropertyInfo)
public:
    TORVOSEColorPropertyInfo(const TPropInfo* APropInfo, TObject* AInstance, const UnicodeString& APrefix);
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override { return AlphaColorToText(AlphaColor()); }
    // Alpha editing only for TGpColor.
    bool Execute() override;

protected:
    TGpColor SwatchColor() override { return AlphaColor(); }

private:
    TGpColor AlphaColor() const;
    bool FIsGpColor;
};

// Fonts, skin fonts with their shadow.
class TORVOSEFontPropertyInfo : public TORVOSECustomColorPropertyInfo {
    DECLARE_CLASS(TORVOSEFontPropertyInfo, TORVOSECustomColorPropertyInfo)
public:
    using TORVOSECustomColorPropertyInfo::TORVOSECustomColorPropertyInfo;
    static bool IsSupported(const TPropInfo* APropInfo, TObject* AInstance);
    UnicodeString GetValue() override { return u"(TFont)"; }
    bool Execute() override;

protected:
    UnicodeString SwatchText() override { return FontToDisplayText(Font()); }
    TGpColor SwatchColor() override;
    TGpColor SwatchShadowColor() override;

private:
    TFont* Font() const;
};

// Registers the font row, then the colour row.
extern const TUnit ORVOSEFontEditorUnit;

} // namespace v3
