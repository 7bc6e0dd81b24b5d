/*
 * Draws and drives the tab strip and the note picker. The strip paints a stretched background,
 * then each tab from a two-frame image, as wide as its measured caption asks. In the picker, a
 * changed coordinate or colour of an item calls Changed, the collection's Update hands that on to
 * ItemsChanged, and there the note rectangles are worked out again and a repaint is asked for.
 * Mouse moves set the focused item through HitTest; that one pointer decides both which note gets
 * the focused line colour and which item a click reports.
 */
#include "SkinEditor/ORVOSE.EditorControls.h"

#include <cmath>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "platform/classes/Resources.h"

IMPLEMENT_CLASS(TORVOSEDesktopTabs)
IMPLEMENT_CLASS(TORVOSEPickerItem, [](TClassBuilder<TORVOSEPickerItem>& c) {
    using I = TORVOSEPickerItem;
    // The index is the slot in FCoordinates, so one getter and setter serve five properties. The
    // defaults here have to agree with the array's initial values, 0 and 15, because a property at
    // its declared default is normally not streamed.
    c.Property(u"NoteX", &I::Coordinate, &I::SetCoordinate).Index(pcNoteX).Default(0);
    c.Property(u"NoteY", &I::Coordinate, &I::SetCoordinate).Index(pcNoteY).Default(0);
    c.Property(u"PickX", &I::Coordinate, &I::SetCoordinate).Index(pcPickX).Default(0);
    c.Property(u"PickY", &I::Coordinate, &I::SetCoordinate).Index(pcPickY).Default(0);
    c.Property(u"NoteSize", &I::Coordinate, &I::SetCoordinate).Index(pcNoteSize).Default(15);
    c.Property(u"Color", &I::Color, &I::SetColor).Type(TColorTypeInfo()).Default(clRed);
})
IMPLEMENT_CLASS(TORVOSEPickerItems)
IMPLEMENT_CLASS(TORVOSEPicker, [](TClassBuilder<TORVOSEPicker>& c) {
    using P = TORVOSEPicker;
    c.Property(u"ColorLines", &P::ColorByIndex, &P::SetColorByIndex).Index(pclLines).Type(TColorTypeInfo());
    c.Property(u"ColorLinesFocused", &P::ColorByIndex, &P::SetColorByIndex)
        .Index(pclLinesFocused)
        .Type(TColorTypeInfo());
    c.Property(u"ColorNoteBackground", &P::ColorByIndex, &P::SetColorByIndex)
        .Index(pclNoteBackground)
        .Type(TColorTypeInfo());
    c.Property(u"Items", &P::Items, &P::SetItems);
})
IMPLEMENT_CLASS(TORVOSEZoom)

// --- TORVOSEDesktopTabs ------------------------------------------------------------

namespace {

// The tab image's frames.
constexpr Integer DesktopTabFrameNormal = 0;
constexpr Integer DesktopTabFrameActive = 1;

} // namespace

TORVOSEDesktopTabs::TORVOSEDesktopTabs(TComponent* AOwner)
    : TNUXTabControl(AOwner), FSkinBackground(New<TNUXSkinImage>()), FSkinTab(New<TNUXSkinImage>())
{
    FSkinBackground->LoadFromImageResource(HInstance, u"DLG_SKN_TAB_BK", RT_BITMAP);
    // The bottom 3 pixels are the strip's border. CalculateTabMargins reads this same margin, so a
    // new value here also changes how far the active tab reaches down.
    FSkinBackground->SetMargins({0, 0, 0, 3});
    FSkinBackground->SetStretchMode(isStretch);
    FSkinTab->LoadFromImageResource(HInstance, u"DLG_SKN_TAB", RT_BITMAP);
    FSkinTab->SetLayout(ilVertical);
    // One frame for each DesktopTabFrame constant, stacked vertically; DrawTab picks between them
    // by number.
    FSkinTab->SetFrameCount(2);
    FSkinTab->SetMargins({6, 6, 6, 6});
    FSkinTab->SetStretchMode(isStretch);
}

TORVOSEDesktopTabs::~TORVOSEDesktopTabs()
{
    Free(FSkinTab);
    Free(FSkinBackground);
}

Integer TORVOSEDesktopTabs::TabWidthForCaption(Integer ACaptionWidth)
{
    // The two branches meet without a jump: captions of 99 and 100 pixels both give 108, and 101
    // gives 109.
    return ACaptionWidth < 100 ? 108 : ACaptionWidth + 8;
}

void TORVOSEDesktopTabs::CalculateTabArea(TRect& R)
{
    const TRect client = ClientRect();
    R = {client.Left + 4, client.Top + 4, client.Right - 4, client.Bottom - 4};
}

void TORVOSEDesktopTabs::CalculateTabMargins(TNUXTabViewItem* AItem, TRect& R)
{
    // The active tab reaches over the strip's bottom border into the desktop.
    if (AItem->Active)
        R.Bottom += FSkinBackground->Margins().Bottom;
}

Integer TORVOSEDesktopTabs::CalculateTabWidth(TNUXTabViewItem* AItem)
{
    TCanvas* canvas = ScreenCanvas();
    // DrawTabText assigns the same font. Measuring with another would leave the tab too narrow or
    // too wide for its text.
    canvas->Font()->Assign(Font());
    TSize size;
    CalculateTextSize(AItem->Tab->Caption(), size);
    return TabWidthForCaption(size.cx);
}

void TORVOSEDesktopTabs::DrawContentArea(TCanvas* ACanvas)
{
    FSkinBackground->Draw(ACanvas->Handle(), ClientRect());
}

void TORVOSEDesktopTabs::DrawTab(TCanvas* ACanvas, TNUXTabViewItem* AItem)
{
    // The image comes first, as it would otherwise cover the caption.
    FSkinTab->Draw(ACanvas->Handle(), AItem->Bounds, AItem->Active ? DesktopTabFrameActive : DesktopTabFrameNormal);
    DrawTabText(ACanvas, AItem);
}

void TORVOSEDesktopTabs::DrawTabText(TCanvas* ACanvas, TNUXTabViewItem* AItem)
{
    ACanvas->Font()->Assign(Font());
    // The clear brush and transparent mode let the tab image show between the letters.
    ACanvas->Brush()->SetStyle(bsClear);
    SetBkMode(ACanvas->Handle(), TRANSPARENT);
    DrawSingleLineText(ACanvas->Handle(), AItem->Tab->Caption(), AItem->Bounds, taCenter, taVerticalCenter, true);
}

// --- TORVOSEPicker -----------------------------------------------------------------

TORVOSEPickerItem::TORVOSEPickerItem(TCollection* ACollection) : TCollectionItem(ACollection)
{
    // Gives a new item a valid rectangle before its first change: size 15 at point 0, 0 makes {-8,
    // -8, 7, 7}.
    CalculateNoteRect();
}

void TORVOSEPickerItem::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TORVOSEPickerItem*>(Source);
    // A nil source or one of another class ends up in the inherited Assign.
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    // The fields are copied directly instead of through the setters, so the whole copy causes a
    // single Changed.
    std::copy(std::begin(source->FCoordinates), std::end(source->FCoordinates), std::begin(FCoordinates));
    FColor = source->FColor;
    Changed(false);
}

void TORVOSEPickerItem::SetCoordinate(Integer AIndex, Integer AValue)
{
    // AIndex must be a TORVOSEPickerCoordinate value, as it goes straight into the array. An equal
    // value causes no notification and so no repaint.
    if (FCoordinates[AIndex] != AValue) {
        FCoordinates[AIndex] = AValue;
        Changed(false);
    }
}

void TORVOSEPickerItem::SetColor(TColor AValue)
{
    if (FColor != AValue) {
        FColor = AValue;
        Changed(false);
    }
}

void TORVOSEPickerItem::CalculateNoteRect()
{
    // A size of 15 at note point 20 gives 20 - 8 = 12 to 27, and a size of 16 gives 12 to 28; the
    // right and bottom edges are exclusive.
    const Integer size = NoteSize(), left = NoteX() - (size + 1) / 2, top = NoteY() - (size + 1) / 2;
    FNoteRect = {left, top, left + size, top + size};
}

TORVOSEPickerItems::TORVOSEPickerItems(TORVOSEPicker* AOwner)
    : TOwnedCollection(AOwner, TORVOSEPickerItem::StaticClass()), FPicker(AOwner)
{
}

void TORVOSEPickerItems::Update(TCollectionItem*)
{
    // The changed item is not looked at: one change refreshes the rectangles of the whole
    // collection.
    FPicker->ItemsChanged();
}

TORVOSEPicker::TORVOSEPicker(TComponent* AOwner) : TNUXGraphicControl(AOwner), FItems(New<TORVOSEPickerItems>(this))
{
}

TORVOSEPicker::~TORVOSEPicker()
{
    // ItemsChanged looks through this pointer, so it is cleared before the items go.
    FFocusedItem = nullptr;
    Free(FItems);
}

void TORVOSEPicker::ItemsChanged()
{
    for (Integer i = 0; i < FItems->Count(); ++i)
        FItems->Items(i)->CalculateNoteRect();
    // Focus is let go once the item's collection is no longer this one, so that a later click does
    // not report an item that has left.
    if (FFocusedItem && FFocusedItem->Collection() != FItems)
        FFocusedItem = nullptr;
    Invalidate();
}

void TORVOSEPicker::SetColorByIndex(Integer AIndex, TColor AValue)
{
    if (FColors[AIndex] != AValue) {
        FColors[AIndex] = AValue;
        Invalidate();
    }
}

TORVOSEPickerItem* TORVOSEPicker::HitTest(const TPoint& P) const
{
    for (Integer i = 0; i < FItems->Count(); ++i) {
        const TRect& r = FItems->Items(i)->NoteRect();
        // A note size of zero or less has no circle, and its radius would be a zero divisor below.
        if (r.Width() <= 0 || r.Height() <= 0)
            continue;
        // Pixel centres inside the ellipse of the note rectangle.
        const double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
        // With the rectangle 12 to 27 both ways the radii are 7.5. Pixel (12, 19) gives dx = -7 /
        // 7.5 and dy = 0, a sum of about 0.87, and hits; the corner (12, 12) gives about 1.74 and
        // misses.
        const double dx = (P.X + 0.5 - r.Left - rx) / rx, dy = (P.Y + 0.5 - r.Top - ry) / ry;
        if (dx * dx + dy * dy <= 1)
            return FItems->Items(i);
    }
    return nullptr;
}

TCursor TORVOSEPicker::GetCursor(const TPoint& P)
{
    return HitTest(P) ? crHandPoint : TNUXGraphicControl::GetCursor(P);
}

void TORVOSEPicker::Paint()
{
    const HDC dc = Canvas()->Handle();
    FillRectWithColor(dc, ClientRect(), Color());
    // The handler draws before the notes, so they lie over its picture.
    CallNotifyEvent(this, OnPaint);
    TNUXGdiplusPaintCanvas* gp = SharedGdiplusPaintCanvas();
    gp->BeginPaint(dc);
    try {
        gp->SetSmoothingMode(SmoothingModeAntiAlias);
        for (Integer i = 0; i < FItems->Count(); ++i) {
            TORVOSEPickerItem* item = FItems->Items(i);
            const TAlphaColor line =
                AlphaColorFromColor(item == FFocusedItem ? ColorLinesFocused() : ColorLines(), 255);
            const TRect& r = item->NoteRect();
            // The line runs to the note's centre; the discs drawn after it hide the part inside
            // the circle.
            gp->DrawLine(line, item->PickX(), item->PickY(), item->NoteX(), item->NoteY());
            gp->FillEllipse(AlphaColorFromColor(ColorNoteBackground(), 255), r);
            // The inset of 2 leaves a ring of the note background between the coloured disc and
            // the outline.
            gp->FillEllipse(AlphaColorFromColor(item->Color(), 255), RectInflate(r, -2, -2));
            gp->DrawEllipse(line, r);
        }
    } catch (...) {
        // The canvas is shared, so a painting begun on it has to be ended even when drawing fails.
        gp->EndPaint();
        throw;
    }
    gp->EndPaint();
}

void TORVOSEPicker::SetFocusedItem(TORVOSEPickerItem* AValue)
{
    if (FFocusedItem != AValue) {
        FFocusedItem = AValue;
        Invalidate();
    }
}

void TORVOSEPicker::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseMove(Shift, X, Y);
    SetFocusedItem(HitTest({X, Y}));
}

void TORVOSEPicker::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXGraphicControl::MouseUp(Button, Shift, X, Y);
    // The item comes from the last mouse move, with no new hit test, and any mouse button counts.
    if (FFocusedItem && OnItemClick)
        OnItemClick(this, FFocusedItem);
}

void TORVOSEPicker::MouseLeave()
{
    TNUXGraphicControl::MouseLeave();
    // No mouse move arrives from outside the control, so the highlight has to be taken off here.
    SetFocusedItem(nullptr);
}
