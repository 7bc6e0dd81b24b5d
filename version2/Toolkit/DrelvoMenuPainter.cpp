/*
 * Measures and paints menu items through one shared painter object. Attaching walks an item tree
 * and hooks each item's events; the menu then asks for a size through MeasureItem and for painting
 * through DrawItem, which lays down background, glyph and text in that order. Measuring and
 * drawing take their font from the same place and must agree on margins, or text gets cut. The
 * menu events point at the painter, so it has to outlive the use of the menus attached to it.
 */
#include "version2/Toolkit/DrelvoMenuPainter.h"

#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/vcl/Forms.h"

namespace v2 {

IMPLEMENT_CLASS(TDrelvoMenuPainter)

namespace {

constexpr Integer GutterWidth = 25;
constexpr Integer SeparatorHeight = 5;
constexpr Integer TextMargin = 5;
// The dot and tick offsets in DrawCheckGlyph are written for this size and do not scale with it.
constexpr Integer CheckSize = 14;
constexpr Integer MinItemHeight = 20;
// Kept clear right of the text for the window's submenu arrow.
constexpr Integer SubmenuArrowRoom = 16;
// Caption and shortcut text: one line, vertically centred, end ellipsis, no
// clipping, hotkey marks hidden.
constexpr UINT CaptionFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOCLIP | DT_HIDEPREFIX;
constexpr UINT ShortCutFormat = CaptionFormat | DT_RIGHT;
// The bitmap's bands: top row and height, and the gutter picture's width.
constexpr Integer NormalBand = 0, SelectedBand = 20, SeparatorBand = 40;
constexpr Integer ItemBandHeight = 20, SeparatorBandHeight = 5, GutterPictureWidth = 20;
constexpr TRect BandMargins{4, 4, 4, 4};

TDrelvoMenuPainter* GMenuPainter = nullptr;

// Also resets the pointer, so a later MenuPainter() call would create a new painter, not return a
// freed one.
void FreeMenuPainter() { FreeAndNil(GMenuPainter); }

} // namespace

const TUnit DrelvoMenusUnit = {"DrelvoMenus", nullptr, FreeMenuPainter};

TDrelvoMenuPainter* MenuPainter()
{
    if (!GMenuPainter)
        GMenuPainter = New<TDrelvoMenuPainter>();
    return GMenuPainter;
}

TDrelvoMenuPainter::TDrelvoMenuPainter() : FFont(std::make_unique<TFont>()), FBitmap(std::make_unique<TMyCustomBitmap>())
{
    // Without a Screen object the font keeps its initial settings. The copy is made once, so later
    // changes to the screen's menu font are not picked up.
    if (Screen)
        FFont->Assign(Screen->MenuFont());
    // Has to follow Assign, which would overwrite the colour.
    FFont->SetColor(clBlack);
}

TDrelvoMenuPainter::~TDrelvoMenuPainter() = default;

void TDrelvoMenuPainter::Attach(TPopupMenu* APopupMenu, TMenuItem* AItem)
{
    if (AItem)
        AttachItem(AItem);
    if (APopupMenu) {
        // Only the popup menu has owner drawing switched on here; for AItem the setting of its
        // menu is left as it is.
        APopupMenu->SetOwnerDraw(true);
        AttachItem(APopupMenu->Items());
    }
}

void TDrelvoMenuPainter::AttachItem(TMenuItem* AItem)
{
    // Top-level items of a main menu report the menu itself as parent and are skipped, but the
    // loop below still reaches their sub-items. Handlers already set on an attached item are
    // replaced.
    if (!dynamic_cast<TMainMenu*>(AItem->GetParentComponent())) {
        AItem->SetOnMeasureItem(TMenuMeasureItemEvent(this, &TDrelvoMenuPainter::MeasureItem));
        AItem->SetOnDrawItem(TMenuDrawItemEvent(this, &TDrelvoMenuPainter::DrawItem));
    }
    for (Integer i = 0; i < AItem->Count(); ++i)
        AttachItem(AItem->Items(i));
}

// AExtra is added to the base font's styles and removes none of them.
void TDrelvoMenuPainter::PrepareFont(TCanvas* ACanvas, TFontStyles AExtra) const
{
    ACanvas->Font()->Assign(FFont.get());
    ACanvas->Font()->SetStyle(FFont->Style() | AExtra);
}

void TDrelvoMenuPainter::MeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& AWidth, Integer& AHeight)
{
    auto* item = static_cast<TMenuItem*>(Sender);
    // Wide enough for the item in any state: selected or not.
    TFontStyles styles = SelectedStyle;
    if (item->Default())
        styles.Include(fsBold);
    if (!item->Enabled())
        styles |= DisabledStyle;
    PrepareFont(ACanvas, styles);
    // Caption and shortcut are measured as one string because DrawItemText puts both in the same
    // rectangle. If they take 90 pixels, the width is 130, or 146 with a submenu; margins and
    // gutter use 35 of the 40 added, leaving 5 spare.
    const TSize text = ACanvas->TextExtent(item->Caption() + ShortCutToText(item->ShortCut()));
    AWidth = text.cx + 40 + (item->Count() > 0 ? SubmenuArrowRoom : 0);
    if (item->IsLine()) {
        AHeight = SeparatorHeight;
        return;
    }
    // The tallest of the minimum, the text and the menu's images wins: text of 15 with images of
    // 24 gives 24.
    AHeight = std::max(MinItemHeight, text.cy);
    if (TMenu* menu = item->GetParentMenu(); menu && menu->Images())
        AHeight = std::max(AHeight, menu->Images()->Height());
}

void TDrelvoMenuPainter::DrawItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState AState)
{
    auto* item = static_cast<TMenuItem*>(Sender);
    const bool selected = AState.Contains(odSelected);
    DrawBackground(ACanvas, ARect, item->IsLine(), selected);
    if (item->IsLine())
        return;
    DrawGlyph(ACanvas, ARect, item, selected);
    DrawItemText(ACanvas, ARect, AState, item->ShortCut(), item->Caption());
}

void TDrelvoMenuPainter::DrawBackground(TCanvas* ACanvas, const TRect& R, bool ASeparator, bool ASelected)
{
    const TRect gutter{R.Left, R.Top, R.Left + GutterWidth, R.Bottom};
    const TRect body{gutter.Right, R.Top, R.Right, R.Bottom};
    if (!FBitmap->Empty()) {
        // The separator test comes first, so a separator looks the same whether selected or not.
        const Integer top = ASeparator ? SeparatorBand : ASelected ? SelectedBand : NormalBand;
        const Integer bottom = top + (ASeparator ? SeparatorBandHeight : ItemBandHeight);
        // A selected item takes its gutter from columns 0 to 20, rows 20 to 40 of the bitmap, and
        // its body from the columns right of that in the same rows.
        FBitmap->DrawFramedRect(ACanvas, gutter, BandMargins, {0, top, GutterPictureWidth, bottom});
        FBitmap->DrawFramedRect(ACanvas, body, BandMargins, {GutterPictureWidth, top, FBitmap->Width(), bottom});
        return;
    }
    HDC dc = ACanvas->Handle();
    // The highlight covers gutter and body as one framed block, so neither is painted separately.
    if (ASelected && !ASeparator) {
        FillRectWithColor(dc, R, SelectedColor);
        FrameRectSolid(dc, R, BorderColor);
        return;
    }
    FillRectWithColor(dc, gutter, GutterColor);
    FillRectWithColor(dc, body, BackColor);
    if (ASeparator) {
        // In a separator with its top at 100 and a height of 5, the line is the single row 102.
        const Integer y = R.Top + RectHeight(R) / 2;
        FillRectWithColor(dc, {R.Left + 35, y, R.Right, y + 1}, ScaleColor(GutterColor, 0.8f));
    }
}

void TDrelvoMenuPainter::DrawGlyph(TCanvas* ACanvas, const TRect& R, TMenuItem* AItem, bool ASelected)
{
    // A check mark takes the place of any picture; after that, a valid index into the menu's image
    // list wins over the item's own bitmap.
    if (AItem->Checked()) {
        const Integer x = (R.Left + 11) / 2, y = (R.Top + R.Bottom - CheckSize) / 2;
        DrawCheckGlyph(ACanvas, {x, y, x + CheckSize, y + CheckSize}, ASelected, AItem->RadioItem());
        return;
    }
    TMenu* menu = AItem->GetParentMenu();
    TCustomImageList* images = menu ? menu->Images() : nullptr;
    if (images && AItem->ImageIndex() >= 0) {
        // Centred vertically: for an item from 100 to 120 and images 16 high, the top is 102.
        images->Draw(ACanvas, R.Left + 4, (R.Top + R.Bottom - images->Height()) / 2, AItem->ImageIndex(),
                     AItem->Enabled());
    } else if (AItem->HasBitmap()) {
        TBitmap* bitmap = AItem->Bitmap();
        ACanvas->Draw(R.Left + 4, (R.Top + R.Bottom - bitmap->Height()) / 2, bitmap);
    }
}

void TDrelvoMenuPainter::DrawCheckGlyph(TCanvas* ACanvas, const TRect& R, bool ASelected, bool ARadio)
{
    HDC dc = ACanvas->Handle();
    FrameRectSolid(dc, R, BorderColor);
    const Integer x = R.Left, y = R.Top;
    if (ARadio) {
        ACanvas->Pen()->SetColor(BorderColor);
        ACanvas->Brush()->SetColor(BorderColor);
        ACanvas->Brush()->SetStyle(bsSolid);
        // The handle is fetched again after the pen and brush changes so that they are in effect.
        // The dot fills 4 to 10 of the 14 pixels, leaving 4 clear on each side.
        Ellipse(ACanvas->Handle(), x + 4, y + 4, x + 10, y + 10);
        return;
    }
    // The tick: three 4-pixel columns stepping down from (x + 3, y + 5),
    // then five stepping up from (x + 6, y + 7).
    for (Integer i = 0; i < 3; ++i)
        FillRectWithColor(dc, {x + 3 + i, y + 5 + i, x + 4 + i, y + 9 + i}, BorderColor);
    // The first column covers rows 7 to 11, just as the last column of the loop above does, so the
    // strokes join; the last one, at x + 10, covers rows 3 to 7.
    for (Integer i = 0; i < 5; ++i)
        FillRectWithColor(dc, {x + 6 + i, y + 7 - i, x + 7 + i, y + 11 - i}, BorderColor);
}

void TDrelvoMenuPainter::DrawItemText(TCanvas* ACanvas, const TRect& R, TOwnerDrawState AState, TShortCut AShortCut,
                                      const UnicodeString& ACaption)
{
    // An item 130 wide has its text between 30 and 125.
    const TRect text{R.Left + GutterWidth + TextMargin, R.Top, R.Right - TextMargin, R.Bottom};
    TFontStyles styles;
    TColor color = FFont->Color();
    if (AState.Contains(odSelected)) {
        styles |= SelectedStyle;
        color = SelectedTextColor;
    }
    // Tested after the selected state so that the disabled colour wins when both apply; the styles
    // of the two add up.
    if (AState.Contains(odDisabled)) {
        styles |= DisabledStyle;
        color = DisabledColor;
    }
    if (AState.Contains(odDefault))
        styles.Include(fsBold);
    PrepareFont(ACanvas, styles);
    ACanvas->Font()->SetColor(color);
    ACanvas->Brush()->SetStyle(bsClear);
    HDC dc = ACanvas->Handle();
    SetBkMode(dc, TRANSPARENT);
    RECT r{text.Left, text.Top, text.Right, text.Bottom};
    DrawTextW(dc, ACaption.c_str(), int(ACaption.size()), &r, CaptionFormat);
    // Zero means no shortcut. It is right-aligned in the caption's rectangle, and the width from
    // MeasureItem keeps the two apart.
    if (AShortCut) {
        const UnicodeString shortCut = ShortCutToText(AShortCut);
        r = RECT{text.Left, text.Top, text.Right, text.Bottom};
        DrawTextW(dc, shortCut.c_str(), int(shortCut.size()), &r, ShortCutFormat);
    }
}

} // namespace v2
