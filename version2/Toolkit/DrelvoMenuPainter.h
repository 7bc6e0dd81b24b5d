#pragma once
// The Drelvo look of menus: the painter measures and draws the items it is
// attached to, with plain colours or with a bitmap of item backgrounds.
//
// The bitmap holds three bands: rows 0-19 a normal item, 20-39 a selected
// one, 40-44 a separator; each band's left 20 columns are the gutter's
// picture and the rest the body's, both drawn as nine-part frames with
// margins 4. The gutter is the item's left 25 pixels.
#include <memory>

#include "platform/classes/Units.h"
#include "platform/vcl/Menus.h"
#include "version2/Toolkit/DrelvoGraphics.h"

namespace v2 {

// Stops freeing the program-wide painter.
extern const TUnit DrelvoMenusUnit;

class TDrelvoMenuPainter : public TObject {
    DECLARE_CLASS(TDrelvoMenuPainter, TObject)
public:
    TDrelvoMenuPainter();
    ~TDrelvoMenuPainter() override;

    TColor BorderColor = TColor(0xC66931);
    TColor GutterColor = TColor(0xC8D0D4);
    TColor BackColor = TColor(0xFFFFFF);
    TColor SelectedColor = TColor(0xEFD3C6);
    TColor DisabledColor = TColor(0x808080);
    TColor SelectedTextColor = clBlack;
    TFontStyles DisabledStyle;
    TFontStyles SelectedStyle;
    // A copy of the screen's menu font, in black.
    TFont* Font() const { return FFont.get(); }
    // Empty: plain colours.
    TMyCustomBitmap* Bitmap() const { return FBitmap.get(); }

    // Points the measure and draw events of AItem and of all its sub-items
    // to the painter, except those of a main menu's top-level items (the
    // menu bar keeps its own look); APopupMenu becomes owner-drawn and all
    // its items are attached. Either may be nil. There is no detaching.
    void Attach(TPopupMenu* APopupMenu, TMenuItem* AItem);

    // The events: Sender is the item.
    void MeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& AWidth, Integer& AHeight);
    void DrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState AState);

    // The 14 x 14 check square at R's top-left: a dot for a radio item,
    // else a tick.
    virtual void DrawCheckGlyph(TCanvas* ACanvas, const TRect& R, bool ASelected, bool ARadio);
    virtual void DrawItemText(TCanvas* ACanvas, const TRect& R, TOwnerDrawState AState, TShortCut AShortCut,
                              const UnicodeString& ACaption);

private:
    void AttachItem(TMenuItem* AItem);
    void DrawBackground(TCanvas* ACanvas, const TRect& R, bool ASeparator, bool ASelected);
    void DrawGlyph(TCanvas* ACanvas, const TRect& R, TMenuItem* AItem, bool ASelected);
    // The font with the item's styles.
    void PrepareFont(TCanvas* ACanvas, TFontStyles AExtra) const;

    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TMyCustomBitmap> FBitmap;
};

// The program-wide painter, made on first use (DrelvoMenusUnit must run).
TDrelvoMenuPainter* MenuPainter();

} // namespace v2
