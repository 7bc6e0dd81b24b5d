/*
 * Shows a target box on the left and source boxes on the right, and lets the user join their rows
 * with coloured links. Changes to captions, rows, links, font, size or selection end in Relayout,
 * which places the boxes, drops links whose rows are gone, routes the rest and repaints. FHitTest
 * holds what lies under the mouse. When a drag begins it stays frozen as the starting point while
 * a second hit test, FDragHitTest, follows the pointer. CanConnect judges the pair of hit tests,
 * and Connect then adds a link or replaces the dragged one.
 */
#include "version3/SkinEditor/ORVOSE.VisualBindingSurface.h"

#include <algorithm>

#include "platform/gfx/GdiPlus.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/HintWindow.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOSEVisualBindingObject)
IMPLEMENT_CLASS(TORVOSEVisualBindingObjectItem)
IMPLEMENT_CLASS(TORVOSEVisualBindingObjectItems)
IMPLEMENT_CLASS(TORVOSEVisualBindingLink)
IMPLEMENT_CLASS(TORVOSEVisualBindingHitTest)
IMPLEMENT_CLASS(TORVOSEVisualBindingSurface)

namespace {

// TColor keeps blue in its high byte, so the first entry is a blue and the third a red.
// NextFreeColor walks this table in a circle.
constexpr std::array<TColor, 7> LinkPalette = {TColor(0xC00000), TColor(0x00C000), TColor(0x0000C0), TColor(0xC000C0),
                                               TColor(0xC0C000), TColor(0x00C0C0), TColor(0x808080)};
constexpr TColor BoxFrameColor = TColor(0x808080);
constexpr TColor BoxCaptionColor = TColor(0x404040);
constexpr TColor RowHighlightColor = TColor(0xFAF0F0);
constexpr TColor SelectionColor = TColor(0x800000);
// Length of an arrowhead, and also the amount by which the line is shortened to make room for it.
constexpr Integer ArrowSize = 4;
constexpr Integer LinkHitMargin = 4;
// Codes for the parts of a box share one integer with its row indices. They must stay negative,
// because a value of 0 or more is read as a row.
constexpr Integer HitInside = -1;
constexpr Integer HitCloseButton = -2;
constexpr Integer HitCaption = -3;

TRect Deflated(const TRect& R, Integer AValue) { return RectInflate(R, -AValue, -AValue); }

// The test for an empty rectangle keeps two negative extents from multiplying to a positive area.
Integer Area(const TRect& R) { return IsEmptyRect(R) ? 0 : R.Width() * R.Height(); }

// A text in the DC's colour, clipped to R.
void DrawBoxText(TCanvas* ACanvas, TFont* AFont, const UnicodeString& AText, const TRect& R, TAlignment AAlignment)
{
    const HDC dc = ACanvas->Handle();
    // The font goes straight into the DC, past the canvas, so the previous one has to be selected
    // back before returning.
    const HGDIOBJ old = SelectObject(dc, AFont->Handle());
    SetTextColor(dc, ColorToRGB(AFont->Color()));
    SetBkMode(dc, TRANSPARENT);
    WideTextOut(dc, AText, R, AAlignment, taVerticalCenter, true);
    SelectObject(dc, old);
}

void DrawCross(HDC ADC, const TRect& R)
{
    GpGraphics* graphics = nullptr;
    // If GDI+ gives no graphics object, the cross is left out and the rest of the box is still
    // drawn.
    if (GdipCreateFromHDC(ADC, &graphics) != Ok)
        return;
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GpPen* pen = nullptr;
    GdipCreatePen1(0xFFFFFFFF, 2, UnitPixel, &pen);
    GdipDrawLineI(graphics, pen, R.Left, R.Top, R.Right, R.Bottom);
    GdipDrawLineI(graphics, pen, R.Left, R.Bottom, R.Right, R.Top);
    GdipDeletePen(pen);
    GdipDeleteGraphics(graphics);
}

} // namespace

// --- Boxes ----------------------------------------------------------------------------------

TORVOSEVisualBindingObject::TORVOSEVisualBindingObject(TORVOSEVisualBindingSurface* ASurface)
    : FSurface(ASurface), FProperties(New<TStringList>())
{
    // Editing the row list directly is enough to update the picture, since its change event leads
    // to Relayout.
    FProperties->OnChange = TNotifyEvent(this, &TORVOSEVisualBindingObject::PropertiesChanged);
}

TORVOSEVisualBindingObject::~TORVOSEVisualBindingObject() { Free(FProperties); }

void TORVOSEVisualBindingObject::Assign(TPersistent* ASource)
{
    auto* source = dynamic_cast<TORVOSEVisualBindingObject*>(ASource);
    if (!source) {
        TPersistent::Assign(ASource);
        return;
    }
    // Going through the setters keeps their side effects: the caption triggers a relayout, and the
    // component registers this box's own surface for its removal notice.
    SetCaption(source->FCaption);
    SetComponent(source->FComponent);
    FProperties->Assign(source->FProperties);
}

void TORVOSEVisualBindingObject::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    FSurface->Relayout();
}

void TORVOSEVisualBindingObject::SetComponent(TComponent* AValue)
{
    // No relayout is needed, as neither size nor drawing depends on the component. A former
    // component may still notify the surface, but Notification compares before clearing and so
    // leaves the new reference alone.
    FComponent = AValue;
    // The surface clears every box's reference when the component goes.
    if (AValue)
        AValue->FreeNotification(FSurface);
}

void TORVOSEVisualBindingObject::PropertiesChanged(TObject*) { FSurface->Relayout(); }

// Takes only the left, top and right of ABounds and works out the bottom itself. With 3 rows and a
// line height of 17 the box is (3 + 1) * 17 + 4 = 72 high: the caption, the rows and a border of 2
// pixels above and below. RowRect and HitTest depend on the values stored here.
void TORVOSEVisualBindingObject::Calculate(const TRect& ABounds, Integer ALineHeight, bool ACloseButton)
{
    FTextLineHeight = ALineHeight;
    FBounds = {ABounds.Left, ABounds.Top, ABounds.Right, ABounds.Top + (FProperties->Count() + 1) * ALineHeight + 4};
    const TRect inner = Deflated(FBounds, 2);
    FCaptionRect = {inner.Left, inner.Top, inner.Right, inner.Top + ALineHeight};
    // A square at the right end of the caption, 4 pixels in from its edges: a caption 17 high
    // gives a button of 9 by 9. Without a button the rectangle stays empty, so it is neither hit
    // nor drawn.
    FCloseButtonRect = ACloseButton ? Deflated(TRect{FCaptionRect.Right - FCaptionRect.Height(), FCaptionRect.Top,
                                                     FCaptionRect.Right, FCaptionRect.Bottom},
                                               4)
                                    : TRect{};
    TRect text = FCaptionRect;
    if (ACloseButton)
        text.Right = FCloseButtonRect.Left;
    FCaptionTextRect = Deflated(text, 2);
}

// Rows follow directly below the caption. The index is not checked, and the result is valid only
// after Calculate.
TRect TORVOSEVisualBindingObject::RowRect(Integer AIndex) const
{
    const Integer top = FCaptionRect.Bottom + AIndex * FTextLineHeight;
    return {FCaptionRect.Left, top, FCaptionRect.Right, top + FTextLineHeight};
}

// Ignores case and returns the first match, so of two rows with equal text only the upper one can
// be linked by name.
Integer TORVOSEVisualBindingObject::FindRow(const UnicodeString& AText) const
{
    for (Integer i = 0; i < FProperties->Count(); ++i)
        if (SameText(FProperties->Strings(i), AText))
            return i;
    return -1;
}

bool TORVOSEVisualBindingObject::HitTest(const TPoint& APoint, Integer& AData) const
{
    // The border of 2 pixels does not count as part of the box. AData is written only when the
    // result is true.
    if (!PtInRect(Deflated(FBounds, 2), APoint))
        return false;
    // This value remains for the narrow strips of the caption around its text and its close
    // button.
    AData = HitInside;
    if (PtInRect(FCloseButtonRect, APoint))
        AData = HitCloseButton;
    else if (PtInRect(FCaptionTextRect, APoint))
        AData = HitCaption;
    for (Integer i = 0; i < FProperties->Count(); ++i)
        if (PtInRect(RowRect(i), APoint))
            AData = i;
    return true;
}

void TORVOSEVisualBindingObject::Draw(TCanvas* ACanvas, Integer AHotRow) const
{
    const HDC dc = ACanvas->Handle();
    FrameRectWithColor(dc, FBounds, BoxFrameColor);
    FillRectWithColor(dc, Deflated(FBounds, 1), clWhite);
    FillRectWithColor(dc, FCaptionRect, BoxCaptionColor);
    // A local copy takes the bold style and the white colour, so the surface's own font stays as
    // it is for the rows.
    TFont caption;
    caption.Assign(FSurface->Font());
    caption.SetStyle({fsBold});
    caption.SetColor(clWhite);
    DrawBoxText(ACanvas, &caption, FCaption, FCaptionTextRect, taCenter);
    if (!IsEmptyRect(FCloseButtonRect))
        DrawCross(dc, FCloseButtonRect);
    for (Integer i = 0; i < FProperties->Count(); ++i) {
        const TRect row = RowRect(i);
        if (i == AHotRow)
            FillRectWithColor(dc, row, RowHighlightColor);
        DrawBoxText(ACanvas, FSurface->Font(), FProperties->Strings(i), TRect{row.Left + 2, row.Top, row.Right, row.Bottom},
                    taLeftJustify);
    }
}

TORVOSEVisualBindingObjectItem::TORVOSEVisualBindingObjectItem(TCollection* ACollection)
    : TCollectionItem(ACollection),
      FData(New<TORVOSEVisualBindingObject>(static_cast<TORVOSEVisualBindingObjectItems*>(ACollection)->Surface()))
{
}

// The item owns its box, so deleting an item from the collection ends the box as well.
TORVOSEVisualBindingObjectItem::~TORVOSEVisualBindingObjectItem() { Free(FData); }

TORVOSEVisualBindingObjectItems::TORVOSEVisualBindingObjectItems(TORVOSEVisualBindingSurface* ASurface)
    : TCollection(TORVOSEVisualBindingObjectItem::StaticClass()), FSurface(ASurface)
{
}

TORVOSEVisualBindingObjectItem* TORVOSEVisualBindingObjectItems::Add(const UnicodeString& ACaption)
{
    // Holds back the collection's own notification until the caption is in place. SetCaption still
    // asks for a relayout itself when the caption is not empty.
    BeginUpdate();
    auto* item = static_cast<TORVOSEVisualBindingObjectItem*>(TCollection::Add());
    item->Data()->SetCaption(ACaption);
    EndUpdate();
    return item;
}

TORVOSEVisualBindingObject* TORVOSEVisualBindingObjectItems::GetItem(Integer AIndex) const
{
    return static_cast<TORVOSEVisualBindingObjectItem*>(Items(AIndex))->Data();
}

bool TORVOSEVisualBindingObjectItems::FindByComponent(TComponent* AComponent,
                                                      TORVOSEVisualBindingObjectItem*& AItem) const
{
    // The first match wins. Searching for null finds the first box that has no component.
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Component() == AComponent) {
            AItem = static_cast<TORVOSEVisualBindingObjectItem*>(Items(i));
            return true;
        }
    AItem = nullptr;
    return false;
}

// Compares addresses only, so a null or foreign object simply gives -1; DeleteSelected and
// CanConnect count on that.
Integer TORVOSEVisualBindingObjectItems::IndexOf(const TORVOSEVisualBindingObject* AObject) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i) == AObject)
            return i;
    return -1;
}

void TORVOSEVisualBindingObjectItems::Update(TCollectionItem*) { FSurface->Relayout(); }

// --- Links ----------------------------------------------------------------------------------

TORVOSEVisualBindingLink::TORVOSEVisualBindingLink(TORVOSEVisualBindingSurface* ASurface,
                                                   TORVOSEVisualBindingObject* ASource,
                                                   TORVOSEVisualBindingObject* ATarget,
                                                   const UnicodeString& ASourceProperty,
                                                   const UnicodeString& ATargetProperty)
    : FSurface(ASurface), FSource(ASource), FTarget(ATarget), FSourceProperty(ASourceProperty),
      FTargetProperty(ATargetProperty)
{
}

TORVOSEVisualBindingLinkDirections TORVOSEVisualBindingLink::Direction()
{
    if (!FDirectionAssigned) {
        // The flag is raised before the handler runs, so a relayout started from inside the
        // handler does not ask again. Without a handler the direction keeps its initial value.
        FDirectionAssigned = true;
        if (FSurface->OnGetDirection())
            FSurface->OnGetDirection()(FSurface, this, FDirection);
    }
    return FDirection;
}

// Looks the rows up again by name, since their indices shift when the lists change. Both boxes are
// first compared by address with those on the surface, so a box that is gone is not searched. A
// link that fails is deleted by ValidateLinks.
bool TORVOSEVisualBindingLink::Validate()
{
    FTargetPropertyIndex = FTarget == FSurface->Target() ? FTarget->FindRow(FTargetProperty) : -1;
    FSourcePropertyIndex = FSurface->Sources()->IndexOf(FSource) >= 0 ? FSource->FindRow(FSourceProperty) : -1;
    return FTargetPropertyIndex >= 0 && FSourcePropertyIndex >= 0;
}

// Builds the path from target to source: across at the target's height, along a vertical lane at
// AX, across at the source's height. With bands 20..22 and 80..82, a thickness of 2 and AX = 150,
// the lane covers 150..152 by 20..82, which fills both corners. The order matters: the arrows and
// end points take the first rectangle as the target end and the last as the source end.
std::vector<TRect> TORVOSEVisualBindingLink::Route(Integer AX, const TRect& ATargetBand,
                                                   const TRect& ASourceBand) const
{
    const TRect& area = FSurface->LinksArea();
    const TRect& upper = ATargetBand.Top < ASourceBand.Top ? ATargetBand : ASourceBand;
    const TRect& lower = ATargetBand.Top < ASourceBand.Top ? ASourceBand : ATargetBand;
    return {{area.Left, ATargetBand.Top, AX, ATargetBand.Bottom},
            {AX, upper.Top, AX + FLineThickness, lower.Bottom},
            {AX, ASourceBand.Top, area.Right, ASourceBand.Bottom}};
}

// Measures how badly a route collides with links that already hold a cell. Overlap is counted in
// units of one plain crossing: two lines of 2 pixels crossing share 4 pixels, and 4 / (2 * 2) = 1,
// while running along each other for 50 pixels gives 100 / 4 = 25. The worst single neighbour
// counts, not the sum. Links drawn straight hold no cell and are not weighed.
Integer TORVOSEVisualBindingLink::Cost(const std::vector<TRect>& ALines, Integer AThickness,
                                       const TORVOSEVisualBindingAlignCells& ACells)
{
    Integer cost = 0;
    for (const TORVOSEVisualBindingAlignCell& cell : ACells) {
        if (!cell.Owner)
            continue;
        Integer overlap = 0;
        for (const TRect& line : ALines)
            for (const TRect& other : cell.Owner->FLines)
                overlap += Area(RectIntersect(line, other));
        cost = std::max(cost, overlap / (AThickness * cell.Owner->FLineThickness));
    }
    return cost;
}

// Needs laid-out boxes and row indices confirmed by Validate. Taking a cell marks it in ACells, so
// links calculated later see this one as an obstacle.
void TORVOSEVisualBindingLink::Calculate(TORVOSEVisualBindingAlignCells& ACells)
{
    // The link under the mouse and the selected one are drawn thicker, which is why a change of
    // either has to go through Relayout.
    FLineThickness = FSurface->HotLink() == this || FSurface->SelectedObject() == this ? 4 : 2;
    const TRect& area = FSurface->LinksArea();
    // Centres the line in its row: for a row from 20 to 37, a thickness of 2 gives 27..29 and a
    // thickness of 4 gives 26..30.
    const auto band = [this](const TRect& ARow) {
        const Integer top = (ARow.Top + ARow.Bottom - FLineThickness) / 2;
        return TRect{ARow.Left, top, ARow.Right, top + FLineThickness};
    };
    TRect targetBand = band(FTarget->RowRect(FTargetPropertyIndex));
    targetBand.Right = area.Left;
    TRect sourceBand = band(FSource->RowRect(FSourcePropertyIndex));
    sourceBand.Left = area.Right;

    // Rows at equal height are joined by one straight line, which needs no vertical lane and
    // leaves the cells untouched.
    if (targetBand.Top == sourceBand.Top) {
        FLines = {{area.Left, targetBand.Top, area.Right, targetBand.Bottom}};
    } else {
        const auto placeAt = [&area](const TORVOSEVisualBindingAlignCell& ACell) {
            return std::clamp(area.Left + ACell.Offset, area.Left, area.Right);
        };
        TORVOSEVisualBindingAlignCell* best = nullptr;
        Integer bestCost = 0;
        const auto choose = [&](bool AFreeOnly) {
            for (TORVOSEVisualBindingAlignCell& cell : ACells) {
                if (AFreeOnly && cell.Owner)
                    continue;
                const Integer cost = Cost(Route(placeAt(cell), targetBand, sourceBand), FLineThickness, ACells);
                // Only a strictly lower cost replaces the choice, so a tie goes to the earlier
                // cell, which is the one closer to the middle.
                if (!best || cost < bestCost) {
                    best = &cell;
                    bestCost = cost;
                }
            }
        };
        // Free cells come first, whatever their cost. Only when none is left may a cell be shared,
        // and its new owner then takes the former one's place in later cost counts.
        choose(true);
        if (!best)
            choose(false);
        // With no cells at all, as in a barely wide enough area, the lane runs down the middle.
        Integer x = (area.Left + area.Right) / 2;
        if (best) {
            best->Owner = this;
            x = placeAt(*best);
        }
        FLines = Route(x, targetBand, sourceBand);
    }

    const TORVOSEVisualBindingLinkDirections direction = Direction();
    FArrowLeftVisible = direction.Contains(bldToTarget);
    if (FArrowLeftVisible) {
        TRect& first = FLines.front();
        // The narrow end touches the box and the wide end meets the line. For a first line with
        // left 100 and 27..29 in height the points are (100, 27), (100, 28), (104, 32) and (104,
        // 23), and the line then starts at 104.
        FArrowLeft = {TPoint{first.Left, first.Top}, TPoint{first.Left, first.Bottom - 1},
                      TPoint{first.Left + ArrowSize, first.Bottom + 3}, TPoint{first.Left + ArrowSize, first.Top - 4}};
        first.Left += ArrowSize;
    }
    FArrowRightVisible = direction.Contains(bldToSource);
    if (FArrowRightVisible) {
        // For a straight link this is the same rectangle as the first one, which is then shortened
        // at both ends.
        TRect& last = FLines.back();
        FArrowRight = {TPoint{last.Right, last.Top}, TPoint{last.Right, last.Bottom - 1},
                       TPoint{last.Right - ArrowSize, last.Bottom + 3}, TPoint{last.Right - ArrowSize, last.Top - 4}};
        last.Right -= ArrowSize;
    }
}

bool TORVOSEVisualBindingLink::HitTest(const TPoint& APoint) const
{
    return std::ranges::any_of(FLines, [&APoint](const TRect& ALine) {
        return PtInRect(RectInflate(ALine, LinkHitMargin, LinkHitMargin), APoint);
    });
}

TRect TORVOSEVisualBindingLink::Bounds() const
{
    // A link that has not been routed yet has no lines and yields an empty rectangle.
    TRect bounds{};
    for (const TRect& line : FLines)
        bounds = RectUnion(bounds, line);
    return bounds;
}

// The end at the target box; PointFinish is the end at the source box.
TPoint TORVOSEVisualBindingLink::PointStart() const
{
    return FLines.empty() ? TPoint{} : TPoint{FLines.front().Left, FLines.front().Top};
}

TPoint TORVOSEVisualBindingLink::PointFinish() const
{
    return FLines.empty() ? TPoint{} : TPoint{FLines.back().Right, FLines.back().Bottom};
}

void TORVOSEVisualBindingLink::Draw(TCanvas* ACanvas) const
{
    // The lines are filled rectangles, so the pen and brush set below serve the arrowheads alone.
    for (const TRect& line : FLines)
        FillRectWithColor(ACanvas->Handle(), line, FLinkColor);
    ACanvas->Pen()->SetColor(FLinkColor);
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(FLinkColor);
    if (FArrowLeftVisible)
        ACanvas->Polygon(FArrowLeft);
    if (FArrowRightVisible)
        ACanvas->Polygon(FArrowRight);
}

// Both properties must name existing rows, because Changed relays out at once and that drops a
// link whose rows are not found. The colour is picked before the link joins the list, so the link
// does not count itself.
TORVOSEVisualBindingLink* TORVOSEVisualBindingLinks::Add(TORVOSEVisualBindingObject* ASource,
                                                         TORVOSEVisualBindingObject* ATarget,
                                                         const UnicodeString& ASourceProperty,
                                                         const UnicodeString& ATargetProperty, TColor AColor)
{
    auto* link = New<TORVOSEVisualBindingLink>(FSurface, ASource, ATarget, ASourceProperty, ATargetProperty);
    link->SetLinkColor(AColor == clDefault ? NextFreeColor() : AColor);
    FItems.push_back(link);
    Changed();
    return link;
}

void TORVOSEVisualBindingLinks::Delete(Integer AIndex)
{
    TORVOSEVisualBindingLink* link = FItems[size_t(AIndex)];
    // The link leaves the list before the selection is cleared, so the relayout and the select
    // event that follow no longer meet it. It is freed only after that.
    FItems.erase(FItems.begin() + AIndex);
    if (FSurface->FSelectedObject == link)
        FSurface->SetSelectedObject(nullptr);
    Free(link);
    Changed();
}

// A null link or one from another surface is ignored.
void TORVOSEVisualBindingLinks::Remove(TORVOSEVisualBindingLink* ALink)
{
    if (const Integer index = IndexOf(ALink); index >= 0)
        Delete(index);
}

void TORVOSEVisualBindingLinks::Clear()
{
    // Keeps Changed from relaying out after each deletion. Taking the last link first means that
    // nothing behind it has to move.
    ++FMuted;
    while (!FItems.empty())
        Delete(Count() - 1);
    --FMuted;
}

Integer TORVOSEVisualBindingLinks::IndexOf(const TObject* ALink) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), ALink);
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

// Starts at the number of links plus one and takes the first colour not in use: with no links that
// is entry 1, with two links entry 3. If all seven are taken, the last one tried is used again;
// with 7 links the start is 8 % 7 = 1 and the search ends on entry 0.
TColor TORVOSEVisualBindingLinks::NextFreeColor() const
{
    const size_t start = size_t(Count() + 1) % LinkPalette.size();
    TColor color = LinkPalette[start];
    for (size_t i = 0; i < LinkPalette.size(); ++i) {
        color = LinkPalette[(start + i) % LinkPalette.size()];
        if (std::ranges::none_of(FItems, [color](const TORVOSEVisualBindingLink* ALink) {
                return ALink->LinkColor() == color;
            }))
            break;
    }
    return color;
}

void TORVOSEVisualBindingLinks::Changed()
{
    // FMuted is a counter, not a flag, so muted sections can be nested.
    if (FMuted == 0)
        FSurface->Relayout();
}

// --- Hit test -------------------------------------------------------------------------------

void TORVOSEVisualBindingHitTest::Reset()
{
    HitObject = nullptr;
    HitObjectData = 0;
}

// Works on the rectangles of the latest layout. A later hit replaces an earlier one, so links win
// over boxes and the last link over those before it, which matches the painting order.
void TORVOSEVisualBindingHitTest::Calculate(Integer X, Integer Y)
{
    Reset();
    Point = {X, Y};
    const auto tryBox = [this](TORVOSEVisualBindingObject* ABox) {
        Integer data;
        if (ABox->HitTest(Point, data)) {
            HitObject = ABox;
            HitObjectData = data;
        }
    };
    tryBox(FSurface->Target());
    for (Integer i = 0; i < FSurface->Sources()->Count(); ++i)
        tryBox(FSurface->Sources()->GetItem(i));
    TORVOSEVisualBindingLinks* links = FSurface->Links();
    for (Integer i = 0; i < links->Count(); ++i)
        if (links->Items(i)->HitTest(Point)) {
            HitObject = links->Items(i);
            HitObjectData = 0;
        }
}

bool TORVOSEVisualBindingHitTest::HitIsObject() const { return HitAsObject() != nullptr; }
bool TORVOSEVisualBindingHitTest::HitIsLink() const { return HitAsLink() != nullptr; }

TORVOSEVisualBindingObject* TORVOSEVisualBindingHitTest::HitAsObject() const
{
    return dynamic_cast<TORVOSEVisualBindingObject*>(HitObject);
}

TORVOSEVisualBindingLink* TORVOSEVisualBindingHitTest::HitAsLink() const
{
    return dynamic_cast<TORVOSEVisualBindingLink*>(HitObject);
}

UnicodeString TORVOSEVisualBindingHitTest::HitAsObjectProperty() const
{
    TORVOSEVisualBindingObject* box = HitAsObject();
    // A hit on the caption, the close button or the inner strips carries a negative code and so
    // gives an empty text, as does a link.
    return box && HitObjectData >= 0 && HitObjectData < box->Properties()->Count()
               ? box->Properties()->Strings(HitObjectData)
               : UnicodeString();
}

// The target box lies on the left, so the left half of the link belongs to the target end, with
// the exact middle included. The answer means something only when a link was hit, which the
// callers make sure of first.
TORVOSEVisualBindingSide TORVOSEVisualBindingHitTest::HitAsLinkNearSide() const
{
    const TRect bounds = HitAsLink() ? HitAsLink()->Bounds() : TRect{};
    return Point.X <= (bounds.Left + bounds.Right) / 2 ? vbsTarget : vbsSource;
}

// --- Surface --------------------------------------------------------------------------------

TORVOSEVisualBindingSurface::TORVOSEVisualBindingSurface(TComponent* AOwner)
    : TNUXContainer(AOwner), FTarget(New<TORVOSEVisualBindingObject>(this)),
      FSources(New<TORVOSEVisualBindingObjectItems>(this)), FLinks(new TORVOSEVisualBindingLinks(this)),
      FHitTest(New<TORVOSEVisualBindingHitTest>(this))
{
    // A relayout repaints the surface while the mouse moves over links, and drawing off screen
    // first keeps that from flickering.
    SetDoubleBuffered(true);
    TControlStyle style = ControlStyle();
    style.Include(csAcceptsControls);
    SetControlStyle(style);
}

TORVOSEVisualBindingSurface::~TORVOSEVisualBindingSurface()
{
    // Must come first: freeing links and boxes reports changes, and Relayout would otherwise work
    // on members already gone.
    FDestroying = true;
    delete FLinks;
    Free(FDragHitTest);
    Free(FHitTest);
    Free(FSources);
    Free(FTarget);
}

// Knows links and source boxes but not the target box, so the target can never become the
// selection.
bool TORVOSEVisualBindingSurface::Exists(const TObject* AObject) const
{
    if (FLinks->IndexOf(AObject) >= 0)
        return true;
    for (Integer i = 0; i < FSources->Count(); ++i)
        if (FSources->GetItem(i) == AObject)
            return true;
    return false;
}

void TORVOSEVisualBindingSurface::SetSelectedObject(TObject* AValue)
{
    if (AValue && !Exists(AValue))
        AValue = nullptr;
    if (AValue == FSelectedObject)
        return;
    // The handler runs with the new selection already stored. The relayout follows because a
    // selected link changes its thickness and a selected box gets a frame.
    FSelectedObject = AValue;
    if (FOnSelect)
        FOnSelect(this);
    Relayout();
}

TORVOSEVisualBindingLink* TORVOSEVisualBindingSurface::HotLink() const { return FHitTest->HitAsLink(); }

void TORVOSEVisualBindingSurface::DeleteSelected()
{
    // For a link, removing it also clears the selection and raises the select event, so nothing
    // remains to be done here.
    if (FLinks->IndexOf(FSelectedObject) >= 0) {
        FLinks->Remove(static_cast<TORVOSEVisualBindingLink*>(FSelectedObject));
        return;
    }
    const Integer index = FSources->IndexOf(dynamic_cast<TORVOSEVisualBindingObject*>(FSelectedObject));
    if (index < 0)
        return;
    // Both references to the box are dropped before it is deleted, since the deletion itself
    // starts a relayout that would read them. As the field is set directly, the select event has
    // to be raised below.
    FSelectedObject = nullptr;
    FHitTest->Reset();
    FSources->Delete(index);
    if (FOnSelect)
        FOnSelect(this);
}

// The order is fixed: routing needs the row rectangles from LayoutBoxes and the row indices from
// ValidateLinks. Until the links and the hit test exist, and once destruction has begun, the call
// does nothing.
void TORVOSEVisualBindingSurface::Relayout()
{
    if (FDestroying || !FLinks || !FHitTest)
        return;
    LayoutBoxes();
    ValidateLinks();
    RouteLinks();
    if (FSelectedObject && !Exists(FSelectedObject)) {
        FSelectedObject = nullptr;
        if (FOnSelect)
            FOnSelect(this);
    }
    // The target box is named separately because Exists does not cover it.
    if (FHitTest->HitObject && FHitTest->HitObject != FTarget && !Exists(FHitTest->HitObject))
        FHitTest->Reset();
    Invalidate();
}

void TORVOSEVisualBindingSurface::LayoutBoxes()
{
    // The 4 extra pixels leave some room above and below the text of a row.
    FTextLineHeight = FontTextHeight(Font()) + 4;
    const TRect r = Deflated(ClientRect(), Indent);
    FTarget->Calculate({r.Left, r.Top, r.Left + BoxWidth, r.Top}, FTextLineHeight, false);
    FLinksArea = {FTarget->Bounds().Right, r.Top, r.Right - BoxWidth, r.Bottom};
    Integer top = r.Top;
    for (Integer i = 0; i < FSources->Count(); ++i) {
        TORVOSEVisualBindingObject* box = FSources->GetItem(i);
        // The bottom passed in is only a placeholder, as Calculate derives it from the row count;
        // the next box is then stacked below the result.
        box->Calculate({r.Right - BoxWidth, top, r.Right, top}, FTextLineHeight, true);
        top = box->Bounds().Bottom + BoxGap;
    }
}

void TORVOSEVisualBindingSurface::ValidateLinks()
{
    // Runs inside Relayout, so the relayout that Changed would start for a deleted link has to be
    // held back.
    ++FLinks->FMuted;
    // Goes backwards, because a deletion shifts the links behind it.
    for (Integer i = FLinks->Count() - 1; i >= 0; --i)
        if (!FLinks->Items(i)->Validate())
            FLinks->Delete(i);
    --FLinks->FMuted;
}

void TORVOSEVisualBindingSurface::RouteLinks()
{
    const Integer width = FLinksArea.Width();
    // When the boxes leave too little room, the links keep the lines of their last routing.
    if (width < MinCellsWidth)
        return;
    TORVOSEVisualBindingAlignCells cells;
    const Integer count = (width - MinCellsWidth) / CellStep;
    // Lanes are listed from the middle outwards, alternating sides: k = 2 and 3 lie one CellStep
    // to the right and left of the middle, k = 4 and 5 two steps. Calculate relies on this order
    // when costs are equal.
    for (Integer k = 0; k < count; ++k)
        cells.push_back({width / 2 + (k % 2 == 0 ? 1 : -1) * (k / 2) * CellStep});
    // Links choose their lanes in list order, so an earlier link has the wider choice and a later
    // one yields to it.
    for (Integer i = 0; i < FLinks->Count(); ++i)
        FLinks->Items(i)->Calculate(cells);
}

// Serves the rule that a target row takes one link at most, while a source row may feed several.
// AExcept leaves out the link being moved, so that it does not block itself.
bool TORVOSEVisualBindingSurface::TargetRowIsLinked(Integer ARow, const TORVOSEVisualBindingLink* AExcept) const
{
    for (Integer i = 0; i < FLinks->Count(); ++i)
        if (FLinks->Items(i) != AExcept && FLinks->Items(i)->TargetPropertyIndex() == ARow)
            return true;
    return false;
}

bool TORVOSEVisualBindingSurface::CanConnect(const TORVOSEVisualBindingHitTest* AStart,
                                             const TORVOSEVisualBindingHitTest* AOver) const
{
    // A drop needs a row under the pointer, in another object than the one the drag began on.
    if (AStart->HitObject == AOver->HitObject || !AOver->HitIsObjectRow())
        return false;
    TORVOSEVisualBindingObject* over = AOver->HitAsObject();
    const bool overIsSource = FSources->IndexOf(over) >= 0;
    if (AStart->HitIsObjectRow()) {
        TORVOSEVisualBindingObject* start = AStart->HitAsObject();
        const bool startIsSource = FSources->IndexOf(start) >= 0;
        // One end has to be the target box and the other a source box, in either order; two source
        // boxes cannot be joined.
        if (!(startIsSource && over == FTarget) && !(overIsSource && start == FTarget))
            return false;
        return !TargetRowIsLinked(start == FTarget ? AStart->HitObjectData : AOver->HitObjectData, nullptr);
    }
    TORVOSEVisualBindingLink* link = AStart->HitAsLink();
    if (!link)
        return false;
    // Moving the source end may lead to any source row but the present one, even one already in
    // use.
    if (AStart->HitAsLinkNearSide() == vbsSource)
        return overIsSource && !(over == link->Source() && AOver->HitObjectData == link->SourcePropertyIndex());
    // Moving the target end needs another row of the target box that no other link holds.
    return over == FTarget && AOver->HitObjectData != link->TargetPropertyIndex() &&
           !TargetRowIsLinked(AOver->HitObjectData, link);
}

void TORVOSEVisualBindingSurface::Connect(const TORVOSEVisualBindingHitTest* AStart,
                                          const TORVOSEVisualBindingHitTest* AOver)
{
    // A dragged link is replaced rather than altered. The new one is added while the old one still
    // exists, as its colour, expression and text format are carried over. The direction is not
    // copied and is asked for again.
    if (TORVOSEVisualBindingLink* link = AStart->HitAsLink()) {
        TORVOSEVisualBindingLink* moved;
        if (AStart->HitAsLinkNearSide() == vbsTarget)
            moved = FLinks->Add(link->Source(), FTarget, link->SourceProperty(), AOver->HitAsObjectProperty(),
                                link->LinkColor());
        else
            moved = FLinks->Add(AOver->HitAsObject(), FTarget, AOver->HitAsObjectProperty(), link->TargetProperty(),
                                link->LinkColor());
        moved->SetExpression(link->Expression());
        moved->SetTextFormat(link->TextFormat());
        FLinks->Remove(link);
        return;
    }
    // The drag may have begun at either end, so the two hit tests are put in order before the link
    // is made.
    const bool startIsTarget = AStart->HitAsObject() == FTarget;
    const TORVOSEVisualBindingHitTest* source = startIsTarget ? AOver : AStart;
    const TORVOSEVisualBindingHitTest* target = startIsTarget ? AStart : AOver;
    FLinks->Add(source->HitAsObject(), FTarget, source->HitAsObjectProperty(), target->HitAsObjectProperty());
}

void TORVOSEVisualBindingSurface::Paint()
{
    TNUXContainer::Paint();
    TCanvas* canvas = Canvas();
    // Rows are highlighted only during a drag: the one under the pointer, and otherwise the one
    // where the drag began.
    const auto hotRow = [this](const TORVOSEVisualBindingObject* ABox) {
        if (!FDragHitTest)
            return -1;
        if (FDragHitTest->HitAsObject() == ABox && FDragHitTest->HitObjectData >= 0)
            return FDragHitTest->HitObjectData;
        if (FHitTest->HitAsObject() == ABox && FHitTest->HitObjectData >= 0)
            return FHitTest->HitObjectData;
        return -1;
    };
    for (Integer i = 0; i < FSources->Count(); ++i) {
        TORVOSEVisualBindingObject* box = FSources->GetItem(i);
        box->Draw(canvas, hotRow(box));
        if (box == FSelectedObject) {
            // Two nested frames of 1 pixel, 2 and 1 pixels outside the box, make a border that
            // does not cover its content.
            const TRect frame = RectInflate(box->Bounds(), 2, 2);
            FrameRectWithColor(canvas->Handle(), frame, SelectionColor);
            FrameRectWithColor(canvas->Handle(), Deflated(frame, 1), SelectionColor);
        }
    }
    FTarget->Draw(canvas, hotRow(FTarget));
    for (Integer i = 0; i < FLinks->Count(); ++i)
        FLinks->Items(i)->Draw(canvas);
    // Drawn last, so that the line being dragged lies above boxes and links.
    if (FDragHitTest) {
        canvas->Pen()->SetColor(FDragColor);
        canvas->Pen()->SetWidth(2);
        canvas->MoveTo(FDragOrigin.X, FDragOrigin.Y);
        canvas->LineTo(FDragHitTest->Point.X, FDragHitTest->Point.Y);
    }
}

void TORVOSEVisualBindingSurface::Resize()
{
    TNUXContainer::Resize();
    Relayout();
}

void TORVOSEVisualBindingSurface::CMFontChanged(TMessage& Message)
{
    TNUXContainer::CMFontChanged(Message);
    Relayout();
}

void TORVOSEVisualBindingSurface::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXContainer::Notification(AComponent, Operation);
    // Only the reference is cleared; the box and its links stay. During destruction the boxes may
    // already be gone and must not be touched.
    if (Operation != opRemove || FDestroying)
        return;
    if (FTarget->FComponent == AComponent)
        FTarget->FComponent = nullptr;
    for (Integer i = 0; i < FSources->Count(); ++i)
        if (FSources->GetItem(i)->FComponent == AComponent)
            FSources->GetItem(i)->FComponent = nullptr;
}

void TORVOSEVisualBindingSurface::UpdateHitTest(Integer X, Integer Y)
{
    TObject* const oldObject = FHitTest->HitObject;
    const Integer oldData = FHitTest->HitObjectData;
    FHitTest->Calculate(X, Y);
    // Moving to another object or row makes a shown hint outdated, so it is withdrawn and can be
    // asked for afresh.
    if (oldObject != FHitTest->HitObject || oldData != FHitTest->HitObjectData)
        Application->CancelHint();
    SetCursor(FHitTest->HitIsObject() && FHitTest->HitObjectData == HitCloseButton ? crHandPoint : crDefault);
    // Only a change of object can alter the thick link, so moving between rows of one box costs no
    // relayout.
    if (oldObject != FHitTest->HitObject)
        Relayout();
}

void TORVOSEVisualBindingSurface::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseMove(Shift, X, Y);
    // During a drag FHitTest must keep the starting point, which CanConnect and Connect read.
    if (!FDragHitTest)
        UpdateHitTest(X, Y);
}

void TORVOSEVisualBindingSurface::MouseLeave()
{
    TNUXContainer::MouseLeave();
    if (!FDragHitTest)
        UpdateHitTest(-1, -1);
}

void TORVOSEVisualBindingSurface::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseDown(Button, Shift, X, Y);
    UpdateHitTest(X, Y);
    // Selects for any mouse button; empty space and the target box clear the selection.
    SetSelectedObject(FHitTest->HitObject);
    if (Button != mbLeft || Shift.Contains(ssDouble))
        return;
    if (FHitTest->HitIsObjectRow())
        FDragOrigin = {X, Y};
    else if (TORVOSEVisualBindingLink* link = FHitTest->HitAsLink())
        FDragOrigin = FHitTest->HitAsLinkNearSide() == vbsTarget ? link->PointFinish() : link->PointStart();
    else
        return;
    // With false the drag starts only after the mouse has moved a little, so a plain click still
    // just selects.
    BeginDrag(false);
}

void TORVOSEVisualBindingSurface::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseUp(Button, Shift, X, Y);
    UpdateHitTest(X, Y);
    if (FHitTest->HitIsObject() && FHitTest->HitObjectData == HitCloseButton) {
        // DeleteSelected works on the selection, so the box whose button was released has to be
        // selected first.
        SetSelectedObject(FHitTest->HitObject);
        DeleteSelected();
    }
}

void TORVOSEVisualBindingSurface::DoStartDrag(TDragObject*& DragObject)
{
    TNUXContainer::DoStartDrag(DragObject);
    // The existence of this object marks a drag in progress for painting and mouse handling. It
    // starts at the origin, so the rubber line has no length at first.
    FDragHitTest = New<TORVOSEVisualBindingHitTest>(this);
    FDragHitTest->Calculate(FDragOrigin.X, FDragOrigin.Y);
    TORVOSEVisualBindingLink* link = FHitTest->HitAsLink();
    // A new link is previewed in the colour that Add will pick for it, provided the links do not
    // change meanwhile.
    FDragColor = link ? link->LinkColor() : FLinks->NextFreeColor();
}

void TORVOSEVisualBindingSurface::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
    TNUXContainer::DragOver(Source, X, Y, State, Accept);
    auto* drag = dynamic_cast<TDragControlObject*>(Source);
    // Overrides whatever the inherited method decided. Only drags that come from this surface are
    // considered, whether the source arrives as a drag object or as the control itself.
    Accept = false;
    if (!FDragHitTest || !((drag && drag->Control() == this) || Source == this))
        return;
    FDragHitTest->Calculate(X, Y);
    Accept = CanConnect(FHitTest, FDragHitTest);
    Invalidate();
}

void TORVOSEVisualBindingSurface::DragDrop(TObject* Source, Integer X, Integer Y)
{
    TNUXContainer::DragDrop(Source, X, Y);
    if (!FDragHitTest)
        return;
    // The drop position is hit-tested and judged again, so the decision does not rest on the last
    // DragOver.
    FDragHitTest->Calculate(X, Y);
    if (CanConnect(FHitTest, FDragHitTest))
        Connect(FHitTest, FDragHitTest);
}

void TORVOSEVisualBindingSurface::DoEndDrag(TObject* Target, Integer X, Integer Y)
{
    TNUXContainer::DoEndDrag(Target, X, Y);
    // Runs after a drop and after a cancelled drag alike. Clearing the pointer lets MouseMove
    // update FHitTest again and takes the rubber line away.
    FreeAndNil(FDragHitTest);
    Invalidate();
}

void TORVOSEVisualBindingSurface::CMHintShow(TMessage& Message)
{
    TNUXContainer::CMHintShow(Message);
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!info)
        return;
    // A separate hit test at the hint's own position leaves FHitTest, and with it a drag's
    // starting point, untouched.
    TORVOSEVisualBindingHitTest hit(this);
    hit.Calculate(info->CursorPos.X, info->CursorPos.Y);
    UnicodeString hint = info->HintStr;
    // The caption is clipped to its box, so the hint offers it in full; the handler comes
    // afterwards and can replace it.
    if (hit.HitIsObject() && hit.HitObjectData == HitCaption)
        hint = hit.HitAsObject()->Caption();
    if (FOnGetHint)
        FOnGetHint(this, &hit, hint);
    info->HintStr = hint;
}

} // namespace v3
