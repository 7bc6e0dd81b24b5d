/*
 * Draws and edits a two-column linking surface: one target card on the left, a stack of source
 * cards on the right, and bent lines joining their pins across the gap. Layout places the cards
 * first, then gives each link a slot on both pin rows and a column in the gap, and turns these
 * into rectangles that serve painting and hit testing alike. FHitTest holds the hovered item or,
 * from a press on, the drag origin, while FDraggingHitTest exists during a drag and follows the
 * pointer. Changes to cards or links ask for a refresh that lays everything out again. Links hold
 * raw pointers to cards and pins, so they must go before the cards and pins do.
 */
#include "NUX/Controls/NUX.UI.BindingSurface.h"

#include <algorithm>
#include <cstdlib>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TNUXBindingSurfaceObjectProperty, [](TClassBuilder<TNUXBindingSurfaceObjectProperty>& c) {
    using P = TNUXBindingSurfaceObjectProperty;
    c.Property(u"Caption", &P::Caption, &P::SetCaption);
})
IMPLEMENT_CLASS(TNUXBindingSurfaceObjectProperties)
IMPLEMENT_CLASS(TNUXBindingSurfaceObject, [](TClassBuilder<TNUXBindingSurfaceObject>& c) {
    using O = TNUXBindingSurfaceObject;
    c.Property(u"Caption", &O::Caption, &O::SetCaption);
    c.Property(u"Component", &O::Component, &O::SetComponent);
    c.Property(u"Properties", &O::Properties, &O::SetProperties);
    c.Property(u"Tag", &O::Tag, &O::SetTag).Default(0);
    c.Property(u"Index", &O::Index).Public();
})
IMPLEMENT_CLASS(TNUXBindingSurfaceSourceObject, [](TClassBuilder<TNUXBindingSurfaceSourceObject>& c) {
    using O = TNUXBindingSurfaceSourceObject;
    c.Property(u"CanRemove", &O::CanRemove, &O::SetCanRemove).Default(nuxDefault);
})
IMPLEMENT_CLASS(TNUXBindingSurfaceObjectItem, [](TClassBuilder<TNUXBindingSurfaceObjectItem>& c) {
    using I = TNUXBindingSurfaceObjectItem;
    c.Property(u"Data", &I::Data, &I::SetData);
})
IMPLEMENT_CLASS(TNUXBindingSurfaceObjectItems)
IMPLEMENT_CLASS(TNUXBindingSurfaceLink)
IMPLEMENT_CLASS(TNUXBindingSurfaceLinks)
IMPLEMENT_CLASS(TNUXBindingSurfaceHitTest)
IMPLEMENT_CLASS(TNUXStyleBindingSurface, [](TClassBuilder<TNUXStyleBindingSurface>& c) {
    using S = TNUXStyle;
    // The number is the index GetColor and SetColor receive. ColorLink1 to ColorLink7 must stay
    // consecutive from 20, because InitializeResources reaches them as 20 + i.
    const std::pair<const char16_t*, Integer> colors[] = {
        {u"ColorObjectBorder", 10}, {u"ColorObjectCaption", 11}, {u"ColorObjectCaptionText", 12},
        {u"ColorObjectContent", 13}, {u"ColorObjectDragHighlight", 14}, {u"ColorObjectSelection", 15},
        {u"ColorLink1", 20}, {u"ColorLink2", 21}, {u"ColorLink3", 22}, {u"ColorLink4", 23},
        {u"ColorLink5", 24}, {u"ColorLink6", 25}, {u"ColorLink7", 26}};
    for (const auto& [name, index] : colors)
        c.Property(name, &S::GetColor, &S::SetColor).Index(index).Stored(&S::IsColorStored);
})
IMPLEMENT_CLASS(TNUXBindingSurfaceCustomOptions)
IMPLEMENT_CLASS(TNUXBindingSurfaceOptionsBehavior, [](TClassBuilder<TNUXBindingSurfaceOptionsBehavior>& c) {
    using O = TNUXBindingSurfaceOptionsBehavior;
    c.Property(u"AllowRemoveCards", &O::AllowRemoveCards, &O::SetAllowRemoveCards).Default(false);
    c.Property(u"LinkMode", &O::LinkMode, &O::SetLinkMode).Default(lmOneToMany);
})
IMPLEMENT_CLASS(TNUXBindingSurfaceOptionsView, [](TClassBuilder<TNUXBindingSurfaceOptionsView>& c) {
    using O = TNUXBindingSurfaceOptionsView;
    c.Property(u"CardWidth", &O::CardWidth, &O::SetCardWidth).Default(200);
    c.Property(u"DragDropIndicatorSize", &O::DragDropIndicatorSize, &O::SetDragDropIndicatorSize).Default(8);
    c.Property(u"IndentBetweenCards", &O::IndentBetweenCards, &O::SetIndentBetweenCards).Default(8);
    c.Property(u"RowHeight", &O::RowHeight, &O::SetRowHeight).Default(0);
})
IMPLEMENT_CLASS(TNUXBindingSurfaceSubClassViewInfo)
IMPLEMENT_CLASS(TNUXBindingSurfaceSubClass)
IMPLEMENT_CLASS(TNUXBindingSurface, [](TClassBuilder<TNUXBindingSurface>& c) {
    using B = TNUXBindingSurface;
    c.Property(u"Borders", &B::Borders, &B::SetBorders).Default(TNUXBorders{});
    c.Property(u"FocusOnClick").Default(true);
    c.Property(u"Font");
    c.Property(u"Padding");
    c.Property(u"OptionsBehavior", &B::OptionsBehavior, &B::SetOptionsBehavior);
    c.Property(u"OptionsView", &B::OptionsView, &B::SetOptionsView);
    c.Property(u"Sources", &B::Sources, &B::SetSources);
    c.Property(u"Target", &B::Target, &B::SetTarget);
    c.Property(u"Style", &B::Style, &B::SetStyle);
    c.Property(u"StyleHint", &B::StyleHint, &B::SetStyleHint);
    c.Property(u"StyleScrollBox", &B::StyleScrollBox, &B::SetStyleScrollBox);
    c.Property(u"Transparent").Default(false);
    c.Property(u"OnClick");
    c.Property(u"OnDblClick");
    c.Property(u"OnCanRemoveLink", &B::OnCanRemoveLink, &B::SetOnCanRemoveLink);
    c.Property(u"OnCanRemoveObject", &B::OnCanRemoveObject, &B::SetOnCanRemoveObject);
    c.Property(u"OnCreateLink", &B::OnCreateLink, &B::SetOnCreateLink);
    c.Property(u"OnGetHint", &B::OnGetHint, &B::SetOnGetHint);
    c.Property(u"OnGetLinkDirection", &B::OnGetLinkDirection, &B::SetOnGetLinkDirection);
    c.Property(u"OnRemoveLink", &B::OnRemoveLink, &B::SetOnRemoveLink);
    c.Property(u"OnSelectionChanged", &B::OnSelectionChanged, &B::SetOnSelectionChanged);
    c.Property(u"OnUpdateLink", &B::OnUpdateLink, &B::SetOnUpdateLink);
})

namespace {

// CalculateHeight adds a literal 4 for the top and bottom share of this inset, so the two have to
// change together.
constexpr Integer ContentInset = 2;
constexpr Integer CloseButtonInset = 4;
// Link lines are only 2 or 4 pixels thick, so hit testing widens them by this much on each side.
constexpr Integer LinkHitInset = 4;
constexpr Integer ArrowSize = 4;
// Two slots at most this far apart are joined by one straight line, without a bend.
constexpr Integer StraightLinkTolerance = 8;
// Unscaled; DragOver applies the scale factor before using it.
constexpr Integer AutoScrollZone = 50;
constexpr Integer WheelStep = 20;

// A negative D grows the rectangle, which the link hit test and DrawSelection rely on.
TRect Inset(const TRect& R, Integer D)
{
    return {R.Left + D, R.Top + D, R.Right - D, R.Bottom - D};
}

char16_t AsciiUpper(char16_t C)
{
    return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C;
}

// Ignores case for a to z only; any other character, accented letters included, has to match
// exactly.
bool SameAsciiText(const UnicodeString& A, const UnicodeString& B)
{
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [](char16_t x, char16_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

} // namespace

// --- Routing cells -----------------------------------------------------------------------------

void FillAlignCells(TNUXBindingSurfaceAlignCells& ACells, Integer AOrigin, Integer ASize, Integer ACount, bool AReverse)
{
    // Spreads ACount free cells evenly between AOrigin and AOrigin + ASize, leaving a gap at both
    // ends. Earlier owners are wiped, so each layout pass starts with unclaimed cells.
    ACells.resize(size_t(std::max(ACount, 0)));
    // Origin 100, size 20 and 3 cells give a step of 5 and offsets 105, 110 and 115. With as many
    // cells as pixels or more, the step is 0 and every offset equals AOrigin.
    const Integer step = ASize / (ACount + 1);
    for (Integer i = 0; i < ACount; ++i) {
        // Reversal changes which offset is handed out first, not the set of offsets: the same
        // example yields 115, 110, 105.
        const Integer j = AReverse ? ACount - 1 - i : i;
        ACells[size_t(i)] = {AOrigin + step * (j + 1), nullptr};
    }
}

// Claims the first unowned cell, so the order of the calls decides which link gets which offset.
Integer TakeAlignCell(TNUXBindingSurfaceAlignCells& ACells, TObject* AOwner)
{
    for (TNUXBindingSurfaceAlignCell& cell : ACells)
        if (!cell.Owner) {
            cell.Owner = AOwner;
            return cell.Offset;
        }
    // Reached when more links ask for a cell than were counted. CalculateLinks sizes the rows from
    // each pin's own link list, so those lists must agree with the surface's list.
    throw EInvalidOperation(u"no free slots are found");
}

// --- Pins ------------------------------------------------------------------------------------------

TNUXBindingSurfaceObjectProperty::~TNUXBindingSurfaceObjectProperty()
{
    // A link points at both its pins and its destructor edits their lists, so a dying pin first
    // has to get rid of its links. If the surface has no link list, or that list does not hold the
    // link, the entry is dropped by hand; otherwise the loop would not end.
    while (FLinks.Count() > 0) {
        TNUXBindingSurfaceLink* link = FLinks.Last();
        TNUXBindingSurfaceLinks* owner = link->BindingSurface()->Links();
        // The owning list frees the link, which leaves this list.
        if (!owner || owner->Remove(link) < 0)
            FLinks.Delete(FLinks.Count() - 1);
    }
}

void TNUXBindingSurfaceObjectProperty::Assign(TPersistent* Source)
{
    if (auto* pin = dynamic_cast<TNUXBindingSurfaceObjectProperty*>(Source))
        SetCaption(pin->Caption());
    else
        TNUXCollectionItem::Assign(Source);
}

void TNUXBindingSurfaceObjectProperty::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    // Reports the change through the collection, whose DoUpdate makes the owning card lay out and
    // refresh.
    Changed(false);
}

TNUXBindingSurfaceObjectProperties::TNUXBindingSurfaceObjectProperties(TNUXBindingSurfaceObject* AOwner)
    : TNUXCollection(TNUXBindingSurfaceObjectProperty::StaticClass()), FOwner(AOwner)
{
}

TNUXBindingSurfaceObjectProperty* TNUXBindingSurfaceObjectProperties::Add(const UnicodeString& ACaption)
{
    auto* pin = static_cast<TNUXBindingSurfaceObjectProperty*>(TCollection::Add());
    pin->SetCaption(ACaption);
    return pin;
}

// Accepts a string list as well, making one pin per string. Clearing destroys the old pins, and
// with them the links attached to them.
void TNUXBindingSurfaceObjectProperties::Assign(TPersistent* Source)
{
    auto* strings = dynamic_cast<TNUXStringList*>(Source);
    if (!strings) {
        TNUXCollection::Assign(Source);
        return;
    }
    // The update lock must be released on both exits, or the collection would stay silent about
    // later changes.
    BeginUpdate();
    try {
        Clear();
        for (Integer i = 0; i < strings->Count(); ++i)
            Add(strings->Strings(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Returns the first match, so among pins with equal captions the later ones can't be reached by
// this lookup.
TNUXBindingSurfaceObjectProperty* TNUXBindingSurfaceObjectProperties::GetByCaption(const UnicodeString& ACaption) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (SameAsciiText(Items(i)->Caption(), ACaption))
            return Items(i);
    return nullptr;
}

TPersistent* TNUXBindingSurfaceObjectProperties::GetOwner() const
{
    return FOwner;
}

void TNUXBindingSurfaceObjectProperties::DoUpdate(TCollectionItem*)
{
    FOwner->Changed();
}

// --- Cards ---------------------------------------------------------------------------------------------

TNUXBindingSurfaceObject::TNUXBindingSurfaceObject(TNUXBindingSurface* ABindingSurface)
    : FBindingSurface(ABindingSurface), FProperties(New<TNUXBindingSurfaceObjectProperties>(this))
{
}

TNUXBindingSurfaceObject::~TNUXBindingSurfaceObject()
{
    // Frees the pins, whose destructors in turn remove any links still attached to them.
    Free(FProperties);
}

// Goes through the setters, so the copy registers for its component's removal and refreshes its
// own surface. The surface itself is not copied.
void TNUXBindingSurfaceObject::Assign(TPersistent* Source)
{
    auto* card = dynamic_cast<TNUXBindingSurfaceObject*>(Source);
    if (!card) {
        TPersistent::Assign(Source);
        return;
    }
    SetCaption(card->Caption());
    SetComponent(card->Component());
    FProperties->Assign(card->Properties());
}

// The card's inner rectangles are recalculated at once, while its outer bounds wait for the
// surface's refresh, since a changed pin count also moves the cards below it.
void TNUXBindingSurfaceObject::Changed()
{
    CalculateLayout();
    if (FBindingSurface)
        FBindingSurface->FullRefresh();
}

// Expects FTextLineHeight to be current. CalculateObjects ensures this by calling CalculateHeight
// while it builds the rectangle passed in here.
void TNUXBindingSurfaceObject::SetBounds(const TRect& AValue)
{
    FBounds = AValue;
    CalculateLayout();
}

void TNUXBindingSurfaceObject::SetCaption(const UnicodeString& AValue)
{
    if (FCaption == AValue)
        return;
    FCaption = AValue;
    Changed();
}

void TNUXBindingSurfaceObject::SetComponent(TComponent* AValue)
{
    if (FComponent == AValue)
        return;
    FComponent = AValue;
    // Asks to be told when the component is destroyed. The surface passes that notice to its
    // cards, and Notification then clears the pointer.
    if (AValue && FBindingSurface)
        FBindingSurface->FreeNotification(AValue);
}

// A card counts as a source unless it is the surface's target, so a card without a surface is a
// source too.
bool TNUXBindingSurfaceObject::IsSourceObject() const
{
    return !FBindingSurface || FBindingSurface->Target() != this;
}

// Decides whether a close button is laid out and is the starting answer in DoCanRemoveObject.
// Source cards override it with their own setting.
bool TNUXBindingSurfaceObject::IsRemovable()
{
    return IsSourceObject();
}

void TNUXBindingSurfaceObject::Notification(TComponent* AComponent, TOperation AOperation)
{
    if (AOperation == opRemove && AComponent == FComponent)
        FComponent = nullptr;
}

// Besides returning the height, this stores the line height that CalculateLayout and
// GetPropertyRect use. It needs a surface. With 20-pixel lines and 3 pins the height is 20 * (3 +
// 1) + 4 = 84, the extra line being the caption.
Integer TNUXBindingSurfaceObject::CalculateHeight()
{
    const Integer rowHeight = FBindingSurface->OptionsView()->RowHeight();
    // A row height of 0 means the height follows the font. An explicit value is scaled, whereas
    // the measured font height is used as it is.
    FTextLineHeight = rowHeight > 0 ? FBindingSurface->ScaleFactor()->Apply(rowHeight)
                                    : MeasureFontTextHeight(FBindingSurface->Font()) + 4;
    return FTextLineHeight * (FProperties->Count() + 1) + 4;
}

TRect TNUXBindingSurfaceObject::GetContentRect() const
{
    return Inset(FBounds, ContentInset);
}

void TNUXBindingSurfaceObject::CalculateLayout()
{
    const TRect content = GetContentRect();
    FCaptionRect = {content.Left, content.Top, content.Right, content.Top + FTextLineHeight};
    // The button is a square at the right end of the caption, then shrunk: a 20-pixel caption
    // leaves 12 by 12 pixels. The empty rectangle in the other case tells the drawing and caption
    // code that there is no button.
    if (IsRemovable())
        FCloseButtonRect = Inset({FCaptionRect.Right - FCaptionRect.Height(), FCaptionRect.Top, FCaptionRect.Right,
                                  FCaptionRect.Bottom},
                                 CloseButtonInset);
    else
        FCloseButtonRect = {};
}

// Stops the caption text short of the close button when there is one.
TRect TNUXBindingSurfaceObject::GetCaptionTextRect() const
{
    TRect r = FCaptionRect;
    if (!IsEmptyRect(FCloseButtonRect))
        r.Right = FCloseButtonRect.Left;
    return Inset(r, 2);
}

// Rows start right below the caption, so row 0 is the first pin. The links take their vertical
// slots from these same rectangles.
TRect TNUXBindingSurfaceObject::GetPropertyRect(Integer AIndex) const
{
    const TRect content = GetContentRect();
    const Integer top = FCaptionRect.Bottom + AIndex * FTextLineHeight;
    return {content.Left, top, content.Right, top + FTextLineHeight};
}

// Writes to the hit test only when the point lies inside the content, so the surface can ask each
// card in turn without losing an earlier hit.
bool TNUXBindingSurfaceObject::CalculateHitTest(TNUXBindingSurfaceHitTest* AHitTest)
{
    const TPoint& p = AHitTest->Point;
    if (!PtInRect(GetContentRect(), p))
        return false;
    AHitTest->HitObject = this;
    // Stands when the point is on the card but on no finer part. A pin hit is stored as the plain
    // row index instead.
    AHitTest->HitObjectData = TNUXBindingSurfaceHitTest::HitContent;
    if (PtInRect(FCloseButtonRect, p))
        AHitTest->HitObjectData = TNUXBindingSurfaceHitTest::HitCloseButton;
    else if (PtInRect(GetCaptionTextRect(), p))
        AHitTest->HitObjectData = TNUXBindingSurfaceHitTest::HitCaption;
    else
        for (Integer i = 0; i < FProperties->Count(); ++i)
            if (PtInRect(GetPropertyRect(i), p)) {
                AHitTest->HitObjectData = i;
                break;
            }
    return true;
}

// Collects one translucent colour per link on this pin, in the order of the link list. Source
// cards compare the link's source end and the target card its target end, because pin indexes
// repeat from card to card.
void TNUXBindingSurfaceObject::GetPropertyLinkColors(Integer AIndex, std::vector<TAlphaColor>& AColors) const
{
    AColors.clear();
    const bool source = IsSourceObject();
    for (TNUXBindingSurfaceLink* link : *FBindingSurface->Links()) {
        const bool attached = source ? link->Source() == this && link->SourceProperty()->Index() == AIndex
                                     : link->Target() == this && link->TargetProperty()->Index() == AIndex;
        // A hovered or selected link gets the higher opacity, so its pins stand out along with its
        // line.
        if (attached)
            AColors.push_back(AlphaColorFromColor(link->LinkColor(), link->IsHighlighted() ? 120 : 50));
    }
}

// Paints from the back forwards: border, content, caption, then the pin rows. Layout must have run
// before, since the rectangles are taken as they are.
void TNUXBindingSurfaceObject::Draw(TCanvas* ACanvas)
{
    TNUXStyleBindingSurface* style = FBindingSurface->Style();
    ACanvas->Brush()->SetColor(style->ColorObjectBorder()->AsColor());
    ACanvas->FrameRect(FBounds);
    ACanvas->Brush()->SetColor(style->ColorObjectContent()->AsColor());
    ACanvas->FillRect(Inset(FBounds, 1));

    ACanvas->Font()->Assign(FBindingSurface->Font());
    ACanvas->Font()->SetStyle(TFontStyles{fsBold});
    ACanvas->Font()->SetColor(style->ColorObjectCaptionText()->AsColor());
    ACanvas->Brush()->SetColor(style->ColorObjectCaption()->AsColor());
    ACanvas->FillRect(FCaptionRect);
    // A clear brush keeps the text from painting its own background over the caption fill.
    ACanvas->Brush()->SetStyle(bsClear);
    DrawSingleLineText(ACanvas->Handle(), FCaption, GetCaptionTextRect(), taCenter, taVerticalCenter, true);
    DrawCloseButton(ACanvas);

    // Drops the bold style and caption colour before the rows are drawn.
    ACanvas->Font()->Assign(FBindingSurface->Font());
    for (Integer i = 0; i < FProperties->Count(); ++i)
        DrawProperty(ACanvas, GetPropertyRect(i), i);
}

void TNUXBindingSurfaceObject::DrawCloseButton(TCanvas* ACanvas)
{
    if (IsEmptyRect(FCloseButtonRect))
        return;
    const TRect& r = FCloseButtonRect;
    const TAlphaColor color =
        AlphaColorFromColor(FBindingSurface->Style()->ColorObjectCaptionText()->AsColor(), 255);
    TNUXGdiplusPaintCanvas* gp = SharedGdiplusPaintCanvas();
    gp->BeginPaint(ACanvas->Handle());
    // EndPaint must follow BeginPaint even on an exception, because the GDI+ canvas is shared.
    try {
        gp->SetSmoothingMode(SmoothingModeAntiAlias);
        gp->DrawLine(color, r.Left, r.Top, r.Right, r.Bottom, gpsSolid, 2.0f);
        gp->DrawLine(color, r.Right, r.Top, r.Left, r.Bottom, gpsSolid, 2.0f);
    } catch (...) {
        gp->EndPaint();
        throw;
    }
    gp->EndPaint();
}

void TNUXBindingSurfaceObject::DrawProperty(TCanvas* ACanvas, const TRect& R, Integer AIndex)
{
    const HDC dc = ACanvas->Handle();
    // Kept between calls so the buffer's memory is reused for each row painted;
    // GetPropertyLinkColors clears it first.
    thread_local std::vector<TAlphaColor> colors;
    GetPropertyLinkColors(AIndex, colors);
    if (!colors.empty()) {
        const Integer n = Integer(colors.size());
        // A pin with several links is striped. A row 196 pixels wide with 3 links gives strips of
        // 65, 65 and 66, the last one taking up the rounding remainder.
        const Integer width = R.Width() / n;
        for (Integer i = 0; i < n; ++i) {
            const Integer left = R.Left + i * width;
            FillRectGdip(dc, {left, R.Top, i == n - 1 ? R.Right : left + width, R.Bottom}, colors[size_t(i)]);
        }
    }
    // Drawn over the link stripes and under the caption, so the text stays on top.
    if (FBindingSurface->IsPinHighlighted(this, AIndex))
        FillRectGdip(dc, R, FBindingSurface->Style()->ColorObjectDragHighlight()->Value());
    ACanvas->Brush()->SetStyle(bsClear);
    DrawSingleLineText(dc, FProperties->Items(AIndex)->Caption(), {R.Left + 2, R.Top, R.Right - 2, R.Bottom},
                       taLeftJustify, taVerticalCenter, false);
}

TNUXBindingSurfaceSourceObject::~TNUXBindingSurfaceSourceObject()
{
    // Runs before the base destructor frees the pins, while the card can still be compared with
    // the links' source. When the whole surface is being destroyed this is skipped, as the surface
    // tears down its own lists.
    if (FBindingSurface && !FBindingSurface->IsDestroying()) {
        FBindingSurface->Forget(this);
        if (FBindingSurface->Links())
            FBindingSurface->Links()->RemoveLinksOfSource(this);
    }
}

void TNUXBindingSurfaceSourceObject::Assign(TPersistent* Source)
{
    TNUXBindingSurfaceObject::Assign(Source);
    if (auto* card = dynamic_cast<TNUXBindingSurfaceSourceObject*>(Source))
        SetCanRemove(card->CanRemove());
}

// The card's own setting wins; only the default value falls back to the surface-wide
// AllowRemoveCards option.
bool TNUXBindingSurfaceSourceObject::IsRemovable()
{
    switch (FCanRemove) {
    case nuxTrue: return true;
    case nuxFalse: return false;
    default: return FBindingSurface && FBindingSurface->OptionsBehavior()->AllowRemoveCards();
    }
}

// Searches the list on each call, so it follows reordering. The result is -1 without a surface or
// when the card isn't listed.
Integer TNUXBindingSurfaceSourceObject::GetIndex()
{
    return FBindingSurface ? FBindingSurface->Sources()->IndexOf(this) : -1;
}

void TNUXBindingSurfaceSourceObject::SetCanRemove(TNUXBoolean AValue)
{
    if (FCanRemove == AValue)
        return;
    FCanRemove = AValue;
    // Needed because the close button appears or disappears with this setting.
    Changed();
}

// Creates the card that the item owns. The cast requires a collection of type
// TNUXBindingSurfaceObjectItems; without a collection the card has no surface.
TNUXBindingSurfaceObjectItem::TNUXBindingSurfaceObjectItem(TCollection* ACollection)
    : TCollectionItem(ACollection),
      FData(New<TNUXBindingSurfaceSourceObject>(
          ACollection ? static_cast<TNUXBindingSurfaceObjectItems*>(ACollection)->BindingSurface() : nullptr))
{
}

TNUXBindingSurfaceObjectItem::~TNUXBindingSurfaceObjectItem()
{
    Free(FData);
}

// Copies into the existing card instead of replacing it, so pointers to this item's card stay
// valid.
void TNUXBindingSurfaceObjectItem::Assign(TPersistent* Source)
{
    if (auto* item = dynamic_cast<TNUXBindingSurfaceObjectItem*>(Source))
        FData->Assign(item->Data());
    else
        TCollectionItem::Assign(Source);
}

TNUXBindingSurfaceObjectItems::TNUXBindingSurfaceObjectItems(TNUXBindingSurface* ABindingSurface)
    : TCollection(TNUXBindingSurfaceObjectItem::StaticClass()), FBindingSurface(ABindingSurface)
{
}

TNUXBindingSurfaceObjectItem* TNUXBindingSurfaceObjectItems::Add(const UnicodeString& ACaption)
{
    // Holds back the collection's own update until the new card has its caption.
    BeginUpdate();
    TNUXBindingSurfaceObjectItem* item;
    try {
        item = static_cast<TNUXBindingSurfaceObjectItem*>(TCollection::Add());
        item->Data()->SetCaption(ACaption);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

// Gives the first card bound to the component. Passing null finds the first card without a
// component. AItem is set to null when nothing matches.
bool TNUXBindingSurfaceObjectItems::FindByComponent(TComponent* AComponent, TNUXBindingSurfaceObjectItem*& AItem) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Data()->Component() == AComponent) {
            AItem = Items(i);
            return true;
        }
    AItem = nullptr;
    return false;
}

// Compares addresses only, so it also serves as the membership test: the target card gives -1.
Integer TNUXBindingSurfaceObjectItems::IndexOf(const TNUXBindingSurfaceObject* AObject) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i)->Data() == AObject)
            return i;
    return -1;
}

Integer TNUXBindingSurfaceObjectItems::GetTotalPropertyCount() const
{
    Integer total = 0;
    for (Integer i = 0; i < Count(); ++i)
        total += Items(i)->Data()->Properties()->Count();
    return total;
}

TPersistent* TNUXBindingSurfaceObjectItems::GetOwner() const
{
    return FBindingSurface;
}

void TNUXBindingSurfaceObjectItems::Update(TCollectionItem*)
{
    FBindingSurface->FullRefresh();
}

// --- Links ---------------------------------------------------------------------------------------------

TNUXBindingSurfaceLink::TNUXBindingSurfaceLink(TNUXBindingSurface* ABindingSurface, TNUXBindingSurfaceObject* ASource,
                                               TNUXBindingSurfaceObject* ATarget,
                                               TNUXBindingSurfaceObjectProperty* ASourceProperty,
                                               TNUXBindingSurfaceObjectProperty* ATargetProperty)
    : FBindingSurface(ABindingSurface), FSource(ASource), FSourceProperty(ASourceProperty), FTarget(ATarget),
      FTargetProperty(ATargetProperty)
{
    // Each pin's list must know the link from the start: its length decides how many slots the
    // pin's row gets.
    FSourceProperty->Links().Add(this);
    FTargetProperty->Links().Add(this);
}

TNUXBindingSurfaceLink::~TNUXBindingSurfaceLink()
{
    // Both pins must still be alive here, which is why pins remove their links before they die.
    FSourceProperty->Links().Remove(this);
    FTargetProperty->Links().Remove(this);
}

// The smallest rectangle around all line segments, or an empty one before the first layout.
TRect TNUXBindingSurfaceLink::Bounds() const
{
    if (FLines.empty())
        return {};
    TRect r = FLines[0];
    for (const TRect& line : FLines)
        r = {std::min(r.Left, line.Left), std::min(r.Top, line.Top), std::max(r.Right, line.Right),
             std::max(r.Bottom, line.Bottom)};
    return r;
}

// The end at the target card, since the first segment starts at the left edge of the gap.
TPoint TNUXBindingSurfaceLink::PointStart() const
{
    return FLines.empty() ? TPoint{} : TPoint{FLines.front().Left, FLines.front().Top};
}

TPoint TNUXBindingSurfaceLink::PointFinish() const
{
    return FLines.empty() ? TPoint{} : TPoint{FLines.back().Right, FLines.back().Bottom};
}

void TNUXBindingSurfaceLink::SetLinkColor(TColor AValue)
{
    if (FLinkColor == AValue)
        return;
    FLinkColor = AValue;
    FBindingSurface->Invalidate();
}

// True for the link under the pointer and for the selected one. CalculateBounds turns this into
// thickness, so a change needs RefreshLinks and not just a repaint.
bool TNUXBindingSurfaceLink::IsHighlighted() const
{
    return FBindingSurface->HitTest()->HitObject == this || FBindingSurface->SelectedObject() == this;
}

// Asks the event on first use and keeps the answer, so later layouts don't raise the event again
// while FDirectionAssigned is set.
TNUXBindingSurfaceLinkDirections TNUXBindingSurfaceLink::GetDirection()
{
    if (!FDirectionAssigned) {
        FDirection = FBindingSurface->DoGetLinkDirection(this);
        FDirectionAssigned = true;
    }
    return FDirection;
}

// Claims one cell per end and, if needed, a column for the vertical part. Slot 0 is the target's
// height, slot 1 the source's, slot 2 the column. The grid must have been filled for the current
// link list.
void TNUXBindingSurfaceLink::CalculateSlots(TNUXBindingSurfaceAlignGrid& AGrid)
{
    FSlots[0] = TakeAlignCell(AGrid.Target[size_t(FTargetProperty->Index())], this);
    FSlots[1] = TakeAlignCell(AGrid.Source[size_t(FSource->Index())][size_t(FSourceProperty->Index())], this);
    // Ends at the same height need no column, so none is used up. CalculateBounds doesn't read
    // slot 2 in that case.
    if (FSlots[1] != FSlots[0])
        FSlots[2] = TakeAlignCell(AGrid.Middle, this);
}

// Builds the segments from the stored slots, without touching the grid, so it can be repeated
// whenever the highlight changes.
void TNUXBindingSurfaceLink::CalculateBounds()
{
    // Half the thickness: horizontal parts are 2 pixels high normally and 4 when highlighted.
    const Integer h = IsHighlighted() ? 2 : 1;
    const Integer y1 = FSlots[0], y2 = FSlots[1], x = FSlots[2];
    const TRect& area = FBindingSurface->LinksArea();
    FLines.clear();
    // The target's height is used for the whole line, so a source slot up to 8 pixels away is met
    // slightly off its own height.
    if (std::abs(y1 - y2) <= StraightLinkTolerance)
        FLines.push_back({area.Left, y1 - h, area.Right, y1 + h});
    else {
        // Three overlapping pieces make the bend. With a gap from 100 to 300, y1 = 50, y2 = 80, x
        // = 120 and h = 1 they are (100,49)-(122,51), (120,50)-(122,80) and (120,79)-(300,81).
        FLines.push_back({area.Left, y1 - h, x + 2 * h, y1 + h});
        FLines.push_back({x, std::min(y1, y2), x + 2 * h, std::max(y1, y2)});
        FLines.push_back({x, y2 - h, area.Right, y2 + h});
    }
    const TNUXBindingSurfaceLinkDirections direction = GetDirection();
    FArrowLeftVisible = direction.Contains(ldToTarget);
    // The arrow is narrow at the card and widens over ArrowSize pixels. The line is then shortened
    // by the same amount; the arrow must be computed first, since it needs the old edge.
    if (FArrowLeftVisible) {
        TRect& f = FLines.front();
        FArrowLeft = {TPoint{f.Left, f.Top}, TPoint{f.Left, f.Bottom - 1}, TPoint{f.Left + ArrowSize, f.Bottom + 3},
                      TPoint{f.Left + ArrowSize, f.Top - 4}};
        f.Left += ArrowSize;
    }
    // Mirrors the left arrow at the source end. For a straight link front and back are the same
    // segment, so both of its ends may be shortened.
    FArrowRightVisible = direction.Contains(ldToSource);
    if (FArrowRightVisible) {
        TRect& l = FLines.back();
        FArrowRight = {TPoint{l.Right, l.Top}, TPoint{l.Right, l.Bottom - 1},
                       TPoint{l.Right - ArrowSize, l.Bottom + 3}, TPoint{l.Right - ArrowSize, l.Top - 4}};
        l.Right -= ArrowSize;
    }
}

void TNUXBindingSurfaceLink::Draw(TCanvas* ACanvas)
{
    ACanvas->Pen()->SetWidth(1);
    ACanvas->Pen()->SetColor(FLinkColor);
    // Restores a solid brush, as drawing the cards leaves a clear one behind.
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(FLinkColor);
    for (const TRect& line : FLines)
        ACanvas->FillRect(line);
    if (FArrowLeftVisible)
        ACanvas->Polygon(FArrowLeft);
    if (FArrowRightVisible)
        ACanvas->Polygon(FArrowRight);
}

TNUXBindingSurfaceLinks::TNUXBindingSurfaceLinks(TNUXBindingSurface* ABindingSurface)
    : TNUXObjectList(true), FBindingSurface(ABindingSurface)
{
}

TNUXBindingSurfaceLink* TNUXBindingSurfaceLinks::Add(TNUXBindingSurfaceObject* ASource,
                                                     TNUXBindingSurfaceObject* ATarget,
                                                     TNUXBindingSurfaceObjectProperty* ASourceProperty,
                                                     TNUXBindingSurfaceObjectProperty* ATargetProperty, TColor AColor,
                                                     const UnicodeString& AExpression,
                                                     const UnicodeString& ATextFormat)
{
    // clDefault asks for a palette colour, picked from those of the links already in the list.
    const TColor color = AColor == clDefault ? FBindingSurface->GetNextLinkColor() : AColor;
    auto* link = New<TNUXBindingSurfaceLink>(FBindingSurface, ASource, ATarget, ASourceProperty, ATargetProperty);
    // Filled in before the link joins the list, because joining runs LinksChanged and a refresh
    // that may already use these values.
    link->FExpression = AExpression;
    link->FTextFormat = ATextFormat;
    link->FLinkColor = color;
    TNUXObjectList::Add(link);
    return link;
}

TNUXBindingSurfaceLink* TNUXBindingSurfaceLinks::Add(TNUXBindingSurfaceObject* ASource,
                                                     TNUXBindingSurfaceObject* ATarget, Integer ASourcePropertyIndex,
                                                     Integer ATargetPropertyIndex)
{
    // Convenience form with pin indexes, which must be valid for the two cards.
    return Add(ASource, ATarget, ASource->Properties()->Items(ASourcePropertyIndex),
               ATarget->Properties()->Items(ATargetPropertyIndex), clDefault, {}, {});
}

// Answers whether a link uses the given ends. A null card is a wildcard and its pin index is then
// ignored: HasLink(t, nullptr, 2, 0) is true if anything at all is linked to pin 2 of t.
bool TNUXBindingSurfaceLinks::HasLink(TNUXBindingSurfaceObject* ATarget, TNUXBindingSurfaceObject* ASource,
                                      Integer ATargetPin, Integer ASourcePin) const
{
    for (TNUXBindingSurfaceLink* link : *this) {
        const bool target = !ATarget || (link->Target() == ATarget && link->TargetProperty()->Index() == ATargetPin);
        const bool source = !ASource || (link->Source() == ASource && link->SourceProperty()->Index() == ASourcePin);
        if (target && source)
            return true;
    }
    return false;
}

void TNUXBindingSurfaceLinks::RemoveLinksOfSource(TNUXBindingSurfaceObject* ACard)
{
    // Groups the removals so the surface refreshes once they are all done.
    FBindingSurface->BeginUpdate();
    try {
        // Runs backwards, since deleting an entry shifts the ones after it.
        for (Integer i = Count() - 1; i >= 0; --i)
            if (Items(i)->Source() == ACard)
                Delete(i);
    } catch (...) {
        FBindingSurface->EndUpdate();
        throw;
    }
    FBindingSurface->EndUpdate();
}

bool TNUXBindingSurfaceLinks::IsLinkColorUsed(TColor AColor) const
{
    return std::any_of(begin(), end(), [AColor](TNUXBindingSurfaceLink* link) { return link->LinkColor() == AColor; });
}

void TNUXBindingSurfaceLinks::Sort()
{
    // Packs the source pin index above the card index, so links are ordered by pin first, then
    // card, then target pin. Pin 1 of card 0 gives 65536 and sorts after pin 0 of card 5, which
    // gives 5. Computing the key once spares the comparison repeated searches for the card's
    // index.
    for (TNUXBindingSurfaceLink* link : *this)
        link->FSortKey = (link->SourceProperty()->Index() << 16) | (link->Source()->Index() & 0xFFFF);
    TNUXObjectList::Sort([](TNUXBindingSurfaceLink* const& a, TNUXBindingSurfaceLink* const& b) {
        const Integer result = a->FSortKey - b->FSortKey;
        return result != 0 ? result : a->TargetProperty()->Index() - b->TargetProperty()->Index();
    });
}

void TNUXBindingSurfaceLinks::Draw(TCanvas* ACanvas)
{
    for (TNUXBindingSurfaceLink* link : *this)
        link->Draw(ACanvas);
}

// --- Hit test ---------------------------------------------------------------------------------------------

void TNUXBindingSurfaceHitTest::Reset()
{
    HitObject = nullptr;
    HitObjectData = 0;
    Point = {};
}

// Tests the target, then the sources, then the links, each later hit replacing an earlier one, so
// a link wins over a card beneath it. The bounds used are those of the last layout and already
// include scrolling.
void TNUXBindingSurfaceHitTest::Calculate(Integer X, Integer Y)
{
    Reset();
    Point = {X, Y};
    FBindingSurface->Target()->CalculateHitTest(this);
    TNUXBindingSurfaceObjectItems* sources = FBindingSurface->Sources();
    for (Integer i = 0; i < sources->Count(); ++i)
        sources->Items(i)->Data()->CalculateHitTest(this);
    // The inner break leaves only the current link's segments, so of several overlapping links the
    // last in the list is hit, which is also the one drawn on top.
    for (TNUXBindingSurfaceLink* link : *FBindingSurface->Links())
        for (const TRect& line : link->Lines())
            if (PtInRect(Inset(line, -LinkHitInset), Point)) {
                HitObject = link;
                break;
            }
}

bool TNUXBindingSurfaceHitTest::HitIsLink() const
{
    return dynamic_cast<TNUXBindingSurfaceLink*>(HitObject) != nullptr;
}

bool TNUXBindingSurfaceHitTest::HitIsObject() const
{
    return dynamic_cast<TNUXBindingSurfaceObject*>(HitObject) != nullptr;
}

TNUXBindingSurfaceLink* TNUXBindingSurfaceHitTest::HitAsLink() const
{
    return dynamic_cast<TNUXBindingSurfaceLink*>(HitObject);
}

TNUXBindingSurfaceObject* TNUXBindingSurfaceHitTest::HitAsObject() const
{
    return dynamic_cast<TNUXBindingSurfaceObject*>(HitObject);
}

// Returns null for hits on links and for the parts of a card that are not pin rows, so callers can
// use it without checking the kind of hit first.
TNUXBindingSurfaceObjectProperty* TNUXBindingSurfaceHitTest::HitAsObjectProperty() const
{
    TNUXBindingSurfaceObject* card = HitAsObject();
    if (!card || HitObjectData < 0 || HitObjectData >= card->Properties()->Count())
        return nullptr;
    return card->Properties()->Items(HitObjectData);
}

// Tells which end of the hit link the point is closer to. The target is on the left, so with
// bounds from 100 to 300 a point at X = 150 is near the target. The exact middle counts as target,
// and a hit that isn't a link gives source.
TNUXBindingSurfaceSide TNUXBindingSurfaceHitTest::HitAsLinkNearSide() const
{
    TNUXBindingSurfaceLink* link = HitAsLink();
    if (!link)
        return vbsSource;
    const TRect r = link->Bounds();
    return (r.Left + r.Right) / 2 >= Point.X ? vbsTarget : vbsSource;
}

// --- Style and options ------------------------------------------------------------------------------------

void TNUXStyleBindingSurface::InitializeResources()
{
    TNUXStyleContent::InitializeResources();
    ColorObjectBorder()->InitailizeDefaults(u"BindingSurface.Colors.ObjectBorder", TColor(0x808080));
    ColorObjectCaption()->InitailizeDefaults(u"BindingSurface.Colors.ObjectCaption", TColor(0x404040));
    ColorObjectCaptionText()->InitailizeDefaults(u"BindingSurface.Colors.ObjectCaptionText", TColor(0xFFFFFF));
    ColorObjectContent()->InitailizeDefaults(u"BindingSurface.Colors.ObjectContent", TColor(0xFFFFFF));
    ColorObjectDragHighlight()->InitailizeDefaults(u"BindingSurface.Colors.ObjectDragHighlight",
                                                   TAlphaColor(0x70FF0000));
    ColorObjectSelection()->InitailizeDefaults(u"BindingSurface.Colors.ObjectSelection", TColor(0x800000));
    const TColor links[LinkColorCount] = {0xC00000, 0x00C000, 0x0000C0, 0xC000C0, 0xC0C000, 0x00C0C0, 0x808080};
    // Index 20 + i has to match the indexes registered for ColorLink1 to ColorLink7, and
    // LinkColorCount the length of the array.
    for (Integer i = 0; i < LinkColorCount; ++i)
        GetColor(20 + i)->InitailizeDefaults(u"BindingSurface.Colors.Link" + IntToStr(i + 1), links[i]);
}

void TNUXStyleBindingSurface::DrawSelection(TCanvas* ACanvas, const TRect& R)
{
    // Scales with the DPI: 2 pixels at 96, 3 at 144, 4 at 192.
    const Integer thickness = MulDiv(TargetDPI(), 2, 96);
    ACanvas->Brush()->SetStyle(bsSolid);
    ACanvas->Brush()->SetColor(ColorObjectSelection()->AsColor());
    // Each frame lies one pixel further out, so the selection surrounds the card without covering
    // it.
    for (Integer i = 1; i <= thickness; ++i)
        ACanvas->FrameRect(Inset(R, -i));
}

TPersistent* TNUXBindingSurfaceCustomOptions::GetOwner() const
{
    return FBindingSurface;
}

// Structural and layout changes move cards and need a full refresh; for anything else a repaint is
// enough.
void TNUXBindingSurfaceCustomOptions::DoChanged(TNUXPersistentChanges AChanges)
{
    if (AChanges.Contains(apcStruct) || AChanges.Contains(apcLayout))
        FBindingSurface->FullRefresh();
    else
        FBindingSurface->Invalidate();
}

void TNUXBindingSurfaceOptionsBehavior::SetLinkMode(TNUXBindingSurfaceLinkMode AValue)
{
    if (FLinkMode == AValue)
        return;
    // Existing links may break the rule of the new mode, so they are all dropped first. This goes
    // through LinksChanged, which doesn't raise OnRemoveLink.
    FBindingSurface->Links()->Clear();
    FLinkMode = AValue;
    Changed({apcStruct});
}

void TNUXBindingSurfaceOptionsBehavior::DoAssign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXBindingSurfaceOptionsBehavior*>(Source)) {
        SetAllowRemoveCards(options->AllowRemoveCards());
        // Uses the setter, so copying a different link mode also clears this surface's links.
        SetLinkMode(options->LinkMode());
    } else
        TNUXBindingSurfaceCustomOptions::DoAssign(Source);
}

void TNUXBindingSurfaceOptionsView::SetCardWidth(Integer AValue)
{
    // Values below the minimum are raised to it instead of being rejected.
    SetIntegerFieldValue(FCardWidth, std::max(AValue, 10), {apcStruct});
}

void TNUXBindingSurfaceOptionsView::SetDragDropIndicatorSize(Integer AValue)
{
    SetIntegerFieldValue(FDragDropIndicatorSize, std::max(AValue, 1), {apcStruct});
}

void TNUXBindingSurfaceOptionsView::SetIndentBetweenCards(Integer AValue)
{
    SetIntegerFieldValue(FIndentBetweenCards, std::max(AValue, 0), {apcStruct});
}

void TNUXBindingSurfaceOptionsView::SetRowHeight(Integer AValue)
{
    // Zero is a valid value and makes CalculateHeight derive the row height from the font.
    SetIntegerFieldValue(FRowHeight, std::max(AValue, 0), {apcStruct});
}

void TNUXBindingSurfaceOptionsView::DoAssign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXBindingSurfaceOptionsView*>(Source)) {
        SetCardWidth(options->CardWidth());
        SetDragDropIndicatorSize(options->DragDropIndicatorSize());
        SetIndentBetweenCards(options->IndentBetweenCards());
        SetRowHeight(options->RowHeight());
    } else
        TNUXBindingSurfaceCustomOptions::DoAssign(Source);
}

// --- Sub-class ------------------------------------------------------------------------------------------------

TNUXBindingSurface* TNUXBindingSurfaceSubClassViewInfo::Control() const
{
    return static_cast<TNUXBindingSurface*>(FSubClass->Owner());
}

// Measures the content for the scroll bars. The cards have to be placed first, as the height is
// read from their bounds.
void TNUXBindingSurfaceSubClassViewInfo::CalculateContentLayout()
{
    TNUXBindingSurface* surface = Control();
    surface->CalculateObjects();
    // Bounds are already shifted by the scroll position, so it is added back. A target from -28 to
    // 56 at scroll position 30 gives 86, the same as 2 to 86 unscrolled.
    Integer height = surface->Target()->Bounds().Bottom + FViewPortY;
    TNUXBindingSurfaceObjectItems* sources = surface->Sources();
    // The difference of two card edges needs no such correction, because the shift cancels out.
    if (sources->Count() > 0)
        height = std::max(height, sources->Last()->Data()->Bounds().Bottom - sources->First()->Data()->Bounds().Top);
    // The width equals the client width, so the content itself never asks for horizontal
    // scrolling.
    FContentSize = {FClientBounds.Width(), height + 4};
}

TNUXCompoundControlSubClassCustomViewInfo* TNUXBindingSurfaceSubClass::CreateViewInfo()
{
    return New<TNUXBindingSurfaceSubClassViewInfo>(this);
}

void TNUXBindingSurfaceSubClass::ProcessChanges(TNUXCompoundControlChanges AChanges)
{
    TNUXCompoundControlSubClass::ProcessChanges(AChanges);
    auto* surface = static_cast<TNUXBindingSurface*>(Owner());
    // Scrolling counts too, because card and link coordinates include the viewport offset. During
    // destruction the lists may already be gone, so nothing is laid out.
    if ((AChanges & (sccViewport | sccLayout | sccStruct)) == 0 || surface->IsDestroying())
        return;
    // Links take their slots from the card rows, so the cards must be placed first.
    surface->CalculateObjects();
    surface->CalculateLinks();
    // Runs the selection through ValidateSelection again, which drops an object no longer in the
    // lists.
    surface->SetSelectedObject(surface->SelectedObject());
}

// --- The control -------------------------------------------------------------------------------------------

TNUXBindingSurface::TNUXBindingSurface(TComponent* AOwner) : TNUXCompoundControl(AOwner)
{
    SetFocusOnClick(true);
    SetDoubleBuffered(true);
    SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls, csCaptureMouse});
}

// Creates the parts after the constructor has finished, so code that may run earlier, such as
// SetTargetDPI and Notification, tests them for null.
void TNUXBindingSurface::AfterConstruction()
{
    FAutoScrollTimer = New<TNUXTimer>(nullptr);
    FAutoScrollTimer->SetEnabled(false);
    FAutoScrollTimer->SetInterval(100);
    // The timer has no owner, so the destructor has to free it.
    FAutoScrollTimer->SetOnTimer(TNotifyEvent(this, &TNUXBindingSurface::AutoScrollStep));
    FOptionsBehavior = New<TNUXBindingSurfaceOptionsBehavior>(this);
    FOptionsView = New<TNUXBindingSurfaceOptionsView>(this);
    FStyle = New<TNUXStyleBindingSurface>(this);
    FHitTest = New<TNUXBindingSurfaceHitTest>(this);
    FSources = New<TNUXBindingSurfaceObjectItems>(this);
    FTarget = New<TNUXBindingSurfaceObject>(this);
    FLinks = New<TNUXBindingSurfaceLinks>(this);
    FLinks->SetOnNotify(TNUXBindingSurfaceLinks::TItemNotifyEvent(this, &TNUXBindingSurface::LinksChanged));
    TNUXCompoundControl::AfterConstruction();
}

void TNUXBindingSurface::BeforeDestruction()
{
    TNUXCompoundControl::BeforeDestruction();
    // No more ticks should reach a surface that is being taken down.
    if (FAutoScrollTimer)
        FAutoScrollTimer->SetEnabled(false);
}

TNUXBindingSurface::~TNUXBindingSurface()
{
    FreeAndNil(FAutoScrollTimer);
    FreeAndNil(FDraggingHitTest);
    // Links go before cards, because a link's destructor removes it from the lists of both its
    // pins.
    FreeAndNil(FLinks);
    FreeAndNil(FOptionsBehavior);
    FreeAndNil(FOptionsView);
    FreeAndNil(FHitTest);
    FreeAndNil(FSources);
    FreeAndNil(FTarget);
    FreeAndNil(FStyle);
}

TNUXCompoundControlSubClass* TNUXBindingSurface::CreateSubClass()
{
    return New<TNUXBindingSurfaceSubClass>(this);
}

void TNUXBindingSurface::SetBorders(TNUXBorders AValue)
{
    if (FBorders == AValue)
        return;
    FBorders = AValue;
    FullRefresh();
    Invalidate();
}

// Places the target at the left edge and stacks the sources along the right one. A client width of
// 600 at normal scale with 200-pixel cards puts the target at 2 to 202, the sources at 398 to 598
// and leaves the link area 202 to 398.
void TNUXBindingSurface::CalculateObjects()
{
    // The target is created after the sources, so testing it covers both.
    TNUXBindingSurfaceSubClassViewInfo* view = ViewInfo();
    if (!view || !FTarget)
        return;
    TRect r = Inset(view->ClientBounds(), 2);
    const Integer indent = ScaleFactor()->Apply(FOptionsView->IndentBetweenCards());
    // Keeps the source cards clear of the vertical scroll bar.
    if (view->VisibleScrollBars().Contains(sbVertical))
        r.Right -= indent;
    // Scrolling is applied here, in the coordinates themselves, so painting and hit testing need
    // no offset of their own.
    r = {r.Left - view->ViewPortX(), r.Top - view->ViewPortY(), r.Right - view->ViewPortX(),
         r.Bottom - view->ViewPortY()};
    const Integer cw = ScaleFactor()->Apply(FOptionsView->CardWidth());
    // CalculateHeight also refreshes the line height that SetBounds then uses for the inner
    // rectangles.
    FTarget->SetBounds({r.Left, r.Top, r.Left + cw, r.Top + FTarget->CalculateHeight()});
    FLinksArea = {FTarget->Bounds().Right, FTarget->Bounds().Top, r.Right - cw, 0};
    Integer y = r.Top;
    for (Integer i = 0; i < FSources->Count(); ++i) {
        TNUXBindingSurfaceSourceObject* card = FSources->Items(i)->Data();
        card->SetBounds({r.Right - cw, y, r.Right, y + card->CalculateHeight()});
        // Two cards 84 high with an indent of 8 start at 2 and 94 and leave y at 186.
        y = card->Bounds().Bottom + indent;
    }
    // The area ends below the last card and its indent. Without sources its height is 0, which
    // makes CalculateLinks stop early.
    FLinksArea.Bottom = y;
}

// Sorts the links, rebuilds the grid of free cells, and then lets the links claim cells in sorted
// order.
void TNUXBindingSurface::CalculateLinks()
{
    // In a narrow control the gap can shrink to nothing or even below zero, leaving no room to
    // route lines.
    if (FLinksArea.Width() <= 10 || FLinksArea.Height() <= 10 || FLinks->Count() == 0)
        return;
    FLinks->Sort();
    // One column per link. A gap from 202 to 398 with 3 links gives columns at 253, 300 and 347.
    // When the sources have more pins in total than the target, they are handed out from right to
    // left.
    FillAlignCells(FGrid.Middle, FLinksArea.Left + 4, FLinksArea.Width() - 8, FLinks->Count(),
                   FSources->GetTotalPropertyCount() > FTarget->Properties()->Count());
    TNUXBindingSurfaceObjectProperties* pins = FTarget->Properties();
    FGrid.Target.resize(size_t(pins->Count()));
    for (Integer i = 0; i < pins->Count(); ++i) {
        const TRect row = FTarget->GetPropertyRect(i);
        // A row gets as many cells as its pin has links, so that every link finds one.
        FillAlignCells(FGrid.Target[size_t(i)], row.Top, row.Height(), pins->Items(i)->Links().Count(), false);
    }
    FGrid.Source.resize(size_t(FSources->Count()));
    for (Integer c = 0; c < FSources->Count(); ++c) {
        TNUXBindingSurfaceSourceObject* card = FSources->Items(c)->Data();
        auto& cells = FGrid.Source[size_t(c)];
        cells.resize(size_t(card->Properties()->Count()));
        for (Integer i = 0; i < card->Properties()->Count(); ++i) {
            const TRect row = card->GetPropertyRect(i);
            FillAlignCells(cells[size_t(i)], row.Top, row.Height(), card->Properties()->Items(i)->Links().Count(),
                           false);
        }
    }
    // All cells are claimed before any line is built, in a separate pass from the drawing
    // rectangles.
    for (TNUXBindingSurfaceLink* link : *FLinks)
        link->CalculateSlots(FGrid);
    for (TNUXBindingSurfaceLink* link : *FLinks)
        link->CalculateBounds();
}

// Rebuilds the lines from the slots already held, which is enough when only the highlight has
// changed.
void TNUXBindingSurface::RefreshLinks()
{
    for (TNUXBindingSurfaceLink* link : *FLinks)
        link->CalculateBounds();
    Invalidate();
}

void TNUXBindingSurface::LinksChanged(TObject*, TNUXBindingSurfaceLink* const& ALink, TListNotification AAction)
{
    if (IsDestroying())
        return;
    // A removed link must vanish from the hit tests and the selection before the refresh looks at
    // them.
    if (AAction != lnAdded)
        Forget(ALink);
    FullRefresh();
}

void TNUXBindingSurface::Forget(TObject* AObject)
{
    // Covers both hit tests, since the drag origin or the drop candidate may be the object that
    // goes away. Either pointer can be null.
    for (TNUXBindingSurfaceHitTest* hitTest : {FHitTest, FDraggingHitTest})
        if (hitTest && hitTest->HitObject == AObject) {
            hitTest->HitObject = nullptr;
            hitTest->HitObjectData = 0;
        }
    // Cleared before the event is raised, so a handler can't reach the departing object through
    // the selection.
    if (FSelectedObject == AObject) {
        FSelectedObject = nullptr;
        DoSelectionChanged();
    }
}

// Only links and source cards that belong to this surface can be selected. The target card isn't
// in the source list and so yields null.
TObject* TNUXBindingSurface::ValidateSelection(TObject* AObject) const
{
    if (auto* link = dynamic_cast<TNUXBindingSurfaceLink*>(AObject))
        return FLinks->Contains(link) ? AObject : nullptr;
    if (auto* card = dynamic_cast<TNUXBindingSurfaceObject*>(AObject))
        return FSources->IndexOf(card) >= 0 ? AObject : nullptr;
    return nullptr;
}

void TNUXBindingSurface::SetSelectedObject(TObject* AValue)
{
    AValue = ValidateSelection(AValue);
    if (AValue == FSelectedObject)
        return;
    FSelectedObject = AValue;
    DoSelectionChanged();
    // A selected link is drawn thicker, so its rectangles have to be rebuilt.
    RefreshLinks();
}

TNUXBindingSurfaceLink* TNUXBindingSurface::SelectedObjectAsLink() const
{
    return dynamic_cast<TNUXBindingSurfaceLink*>(FSelectedObject);
}

TNUXBindingSurfaceObject* TNUXBindingSurface::SelectedObjectAsObject() const
{
    return dynamic_cast<TNUXBindingSurfaceObject*>(FSelectedObject);
}

// Removes a link or source card if its event allows it. Anything not in this surface's lists, the
// target card included, is ignored.
void TNUXBindingSurface::DeleteObject(TObject* AObject)
{
    if (auto* link = dynamic_cast<TNUXBindingSurfaceLink*>(AObject)) {
        if (FLinks->Contains(link) && DoCanRemoveLink(link)) {
            // Raised while the link still exists, so the handler can read its ends and expression.
            DoRemoveLink(link);
            FLinks->Remove(link);
        }
    } else if (auto* card = dynamic_cast<TNUXBindingSurfaceObject*>(AObject)) {
        const Integer index = FSources->IndexOf(card);
        if (index >= 0 && DoCanRemoveObject(card))
            FSources->Delete(index);
    }
}

// Starts at palette entry n + 1 and moves on while the colour is in use, but not past the limit.
// With 2 links it tries entries 3, 4, 5 and 6 and settles for 6 even if that is taken. From 5
// links on, the first candidate is used, so colours may repeat.
TColor TNUXBindingSurface::GetNextLinkColor() const
{
    const Integer n = FLinks->Count();
    Integer i = n + 1;
    TColor color;
    do {
        color = FStyle->GetLinkColor(i % TNUXStyleBindingSurface::LinkColorCount);
        ++i;
    } while (i < std::max(n, TNUXStyleBindingSurface::LinkColorCount) && FLinks->IsLinkColorUsed(color));
    return color;
}

bool TNUXBindingSurface::IsPinHighlighted(TNUXBindingSurfaceObject* ACard, Integer AIndex) const
{
    // Link mode also implies that FDraggingHitTest exists, so the loop may use both without a null
    // test.
    if (GetDragMode() != dmLink)
        return false;
    for (TNUXBindingSurfaceHitTest* hitTest : {FHitTest, FDraggingHitTest})
        if (hitTest->HitObject == ACard && hitTest->HitObjectData == AIndex)
            return true;
    return false;
}

// --- Link-mode rules ---------------------------------------------------------------------------------------

bool TNUXBindingSurface::CanDropLink(TNUXBindingSurfaceHitTest* AOrigin, TNUXBindingSurfaceHitTest* ADrop)
{
    // A link may only be dropped on a pin, and never on the card or link it started from.
    if (AOrigin->HitObject == ADrop->HitObject || !ADrop->HitIsObjectPin())
        return false;
    const TNUXBindingSurfaceLinkMode mode = FOptionsBehavior->LinkMode();
    TNUXBindingSurfaceObject* drop = ADrop->HitAsObject();
    const Integer d = ADrop->HitObjectData;
    if (AOrigin->HitIsObjectPin()) {
        TNUXBindingSurfaceObject* origin = AOrigin->HitAsObject();
        if (origin->IsSourceObject() == drop->IsSourceObject())
            return false;
        // The drag may begin at either end, so the ends are sorted into source and target first.
        // The rules below then needn't know the direction.
        const bool originIsSource = origin->IsSourceObject();
        TNUXBindingSurfaceObject* t = originIsSource ? drop : origin;
        TNUXBindingSurfaceObject* s = originIsSource ? origin : drop;
        const Integer tp = originIsSource ? d : AOrigin->HitObjectData;
        const Integer sp = originIsSource ? AOrigin->HitObjectData : d;
        // In one-to-many mode a target pin takes one link while a source pin may feed several.
        // Many-to-many only refuses an exact duplicate, and one-to-one needs both pins to be free.
        switch (mode) {
        case lmOneToMany: return !FLinks->HasLink(t, nullptr, tp, 0);
        case lmManyToMany: return !FLinks->HasLink(t, s, tp, sp);
        default: return !FLinks->HasLink(t, nullptr, tp, 0) && !FLinks->HasLink(nullptr, s, 0, sp);
        }
    }
    TNUXBindingSurfaceLink* link = AOrigin->HitAsLink();
    if (!link)
        return false;
    const Integer linkSourcePin = link->SourceProperty()->Index();
    const Integer linkTargetPin = link->TargetProperty()->Index();
    // Pressing an existing link moves the nearer end. The new pin must be on the same side, differ
    // from the current one, and obey the mode as a new link would.
    if (AOrigin->HitAsLinkNearSide() == vbsTarget) {
        if (drop->IsSourceObject() || d == linkTargetPin)
            return false;
        if (mode == lmManyToMany)
            return !FLinks->HasLink(drop, link->Source(), d, linkSourcePin);
        return !FLinks->HasLink(drop, nullptr, d, 0);
    }
    if (!drop->IsSourceObject() || (drop == link->Source() && d == linkSourcePin))
        return false;
    // One-to-many behaves like many-to-many here: the target pin keeps its single link, so only an
    // exact duplicate has to be excluded.
    if (mode == lmOneToOne)
        return !FLinks->HasLink(nullptr, drop, 0, d);
    return !FLinks->HasLink(link->Target(), drop, linkTargetPin, d);
}

// Creates a link between two pins or, when the drag started on a link, replaces that link by one
// with a moved end.
void TNUXBindingSurface::DropLink()
{
    if (!CanDropLink(FHitTest, FDraggingHitTest))
        return;
    TNUXBindingSurfaceObject* drop = FDraggingHitTest->HitAsObject();
    TNUXBindingSurfaceObjectProperty* dropPin = FDraggingHitTest->HitAsObjectProperty();
    TNUXBindingSurfaceLink* old = FHitTest->HitAsLink();
    if (!old) {
        TNUXBindingSurfaceObject* origin = FHitTest->HitAsObject();
        TNUXBindingSurfaceObjectProperty* originPin = FHitTest->HitAsObjectProperty();
        // FLinks->Add expects the source first, so a drag that began at the target card has its
        // ends swapped.
        TNUXBindingSurfaceLink* link =
            origin->IsSourceObject() ? FLinks->Add(origin, drop, originPin, dropPin, clDefault, {}, {})
                                     : FLinks->Add(drop, origin, dropPin, originPin, clDefault, {}, {});
        DoCreateLink(link);
        return;
    }
    // Read before the new link is added, as the answer depends on the old link's lines and a
    // refresh may rebuild those.
    const bool targetMoved = FHitTest->HitAsLinkNearSide() == vbsTarget;
    // The old link stays alive until its ends, colour, expression, text format and tag have been
    // taken over, and leaves the list on both exits.
    try {
        DoRemoveLink(old);
        TNUXBindingSurfaceLink* link =
            targetMoved
                ? FLinks->Add(old->Source(), drop, old->SourceProperty(), dropPin, old->LinkColor(), {}, {})
                : FLinks->Add(drop, old->Target(), dropPin, old->TargetProperty(), old->LinkColor(), {}, {});
        DoCreateLink(link);
        // Set after OnCreateLink, so these values replace whatever that handler put there.
        // OnUpdateLink then reports the finished link.
        link->SetExpression(old->Expression());
        link->SetTextFormat(old->TextFormat());
        link->SetTag(old->Tag());
        DoUpdateLink(link);
    } catch (...) {
        FLinks->Remove(old);
        throw;
    }
    FLinks->Remove(old);
}

// Both cards must be sources and must differ; the target card has a fixed place.
bool TNUXBindingSurface::CanReorderCard(TNUXBindingSurfaceHitTest* AOrigin, TNUXBindingSurfaceHitTest* ADrop)
{
    return AOrigin->HitObject != ADrop->HitObject && AOrigin->HitIsObject() && ADrop->HitIsObject() &&
           FSources->IndexOf(AOrigin->HitAsObject()) >= 0 && ADrop->HitAsObject()->IsSourceObject();
}

void TNUXBindingSurface::DropCard()
{
    if (!CanReorderCard(FHitTest, FDraggingHitTest))
        return;
    TNUXBindingSurfaceObjectItem* item = FSources->Items(FSources->IndexOf(FHitTest->HitAsObject()));
    TNUXBindingSurfaceObject* drop = FDraggingHitTest->HitAsObject();
    Integer d = FSources->IndexOf(drop);
    // The pointer's side of the middle decides whether the card lands before or after the one
    // under it. DrawDragFeedback uses the same test for its strip.
    const Integer centreY = (drop->Bounds().Top + drop->Bounds().Bottom) / 2;
    // Corrects for the moved item leaving its old place. Card 0 dropped on the lower half of card
    // 2 gets index 2, on the upper half index 1; card 3 dropped on the lower half of card 1 gets
    // index 2.
    if (centreY < FDraggingHitTest->Point.Y) {
        if (d < item->Index())
            ++d;
    } else if (item->Index() < d)
        --d;
    item->SetIndex(d);
    FullRefresh();
}

// Derived from the drag origin, not stored: links and pins start a link drag, other parts of a
// card a card drag. Without FDraggingHitTest no drag is running.
TNUXBindingSurface::TSurfaceDragMode TNUXBindingSurface::GetDragMode() const
{
    if (!FDraggingHitTest)
        return dmNone;
    if (FHitTest->HitIsLink() || FHitTest->HitIsObjectPin())
        return dmLink;
    return FHitTest->HitIsObject() ? dmCard : dmNone;
}

// --- Owner hooks -----------------------------------------------------------------------------------------------

bool TNUXBindingSurface::DoCanRemoveLink(TNUXBindingSurfaceLink* ALink)
{
    bool allow = true;
    FOnCanRemoveLink(this, ALink, allow);
    return allow;
}

bool TNUXBindingSurface::DoCanRemoveObject(TNUXBindingSurfaceObject* AObject)
{
    // The card's own answer is only the starting value; the event may turn it either way.
    bool allow = AObject->IsRemovable();
    FOnCanRemoveObject(this, AObject, allow);
    return allow;
}

void TNUXBindingSurface::DoCreateLink(TNUXBindingSurfaceLink* ALink)
{
    FOnCreateLink(this, ALink);
}

TNUXBindingSurfaceLinkDirections TNUXBindingSurface::DoGetLinkDirection(TNUXBindingSurfaceLink* ALink)
{
    // Starts out empty, so without a handler a link has no arrows.
    TNUXBindingSurfaceLinkDirections directions;
    FOnGetLinkDirection(this, ALink, directions);
    return directions;
}

void TNUXBindingSurface::DoRemoveLink(TNUXBindingSurfaceLink* ALink)
{
    // DeleteObject and DropLink raise this themselves, because LinksChanged doesn't report
    // removals to the owner.
    FOnRemoveLink(this, ALink);
}

void TNUXBindingSurface::DoSelectionChanged()
{
    FOnSelectionChanged(this);
}

void TNUXBindingSurface::DoUpdateLink(TNUXBindingSurfaceLink* ALink)
{
    FOnUpdateLink(this, ALink);
}

// --- Painting ----------------------------------------------------------------------------------------------------

void TNUXBindingSurface::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    FStyle->DrawContent(ACanvas, R);
}

void TNUXBindingSurface::GetContentOffsets(TRect& R)
{
    // R returns a width for each side, not a rectangle: only sides that have a border take up
    // space.
    const Integer inset = ScaleFactor()->Apply(2);
    R = {FBorders.Contains(mLeft) ? inset : 0, FBorders.Contains(mTop) ? inset : 0,
         FBorders.Contains(mRight) ? inset : 0, FBorders.Contains(mBottom) ? inset : 0};
}

// Links are painted over the cards and drag feedback over everything, which agrees with the order
// used for hit testing.
void TNUXBindingSurface::Paint()
{
    FStyle->DrawBorder(Canvas(), ClientRect(), FBorders);
    TNUXCompoundControl::Paint();
    TCanvas* canvas = Canvas();
    for (Integer i = 0; i < FSources->Count(); ++i) {
        TNUXBindingSurfaceSourceObject* card = FSources->Items(i)->Data();
        card->Draw(canvas);
        if (card == FSelectedObject)
            FStyle->DrawSelection(canvas, card->Bounds());
    }
    FTarget->Draw(canvas);
    FLinks->Draw(canvas);
    DrawDragFeedback(canvas);
}

void TNUXBindingSurface::DrawDragFeedback(TCanvas* ACanvas)
{
    switch (GetDragMode()) {
    case dmLink: {
        const TPoint viewPort = ViewInfo()->ViewPort();
        ACanvas->Pen()->SetWidth(2);
        ACanvas->Pen()->SetColor(FDraggingLinkColor);
        // The start point was taken at an earlier scroll position. Adding that position and
        // subtracting the current one keeps the line on its pin: pressed at Y = 100 unscrolled, it
        // is drawn from 40 after scrolling by 60.
        ACanvas->MoveTo(FDraggingStartPoint.X + FDraggingStartPointViewPort.X - viewPort.X,
                        FDraggingStartPoint.Y + FDraggingStartPointViewPort.Y - viewPort.Y);
        ACanvas->LineTo(FDraggingHitTest->Point.X, FDraggingHitTest->Point.Y);
        break;
    }
    case dmCard:
        if (CanReorderCard(FHitTest, FDraggingHitTest)) {
            const TRect b = FDraggingHitTest->HitAsObject()->Bounds();
            const Integer size = ScaleFactor()->Apply(FOptionsView->DragDropIndicatorSize());
            // Marks the edge where DropCard will insert the card.
            const bool bottom = (b.Top + b.Bottom) / 2 < FDraggingHitTest->Point.Y;
            const TRect strip = bottom ? TRect{b.Left, b.Bottom - size, b.Right, b.Bottom}
                                       : TRect{b.Left, b.Top, b.Right, b.Top + size};
            FillRectGdip(ACanvas->Handle(), strip, FStyle->ColorObjectDragHighlight()->Value());
        }
        break;
    default: break;
    }
}

void TNUXBindingSurface::SetTargetDPI(Integer AValue)
{
    if (FStyle)
        FStyle->SetTargetDPI(AValue);
    TNUXCompoundControl::SetTargetDPI(AValue);
}

void TNUXBindingSurface::Notification(TComponent* AComponent, TOperation AOperation)
{
    TNUXCompoundControl::Notification(AComponent, AOperation);
    // Notices may arrive before the target and the sources exist, hence the null tests.
    if (FTarget)
        FTarget->Notification(AComponent, AOperation);
    if (FSources)
        for (Integer i = 0; i < FSources->Count(); ++i)
            FSources->Items(i)->Data()->Notification(AComponent, AOperation);
}

void TNUXBindingSurface::CMFontChanged(TMessage& Message)
{
    TNUXCompoundControl::CMFontChanged(Message);
    FullRefresh();
}

// --- Mouse, keys, hints ----------------------------------------------------------------------------------------

void TNUXBindingSurface::UpdateHitTest(Integer X, Integer Y)
{
    // The old hit is remembered so that the hint and the links are touched only when the pointer
    // reaches something new.
    TObject* oldObject = FHitTest->HitObject;
    const Integer oldData = FHitTest->HitObjectData;
    FHitTest->Calculate(X, Y);
    if (oldObject == FHitTest->HitObject && oldData == FHitTest->HitObjectData)
        return;
    SubClass()->Controller()->HintController()->Cancel();
    // Line thickness depends on the hit object alone, so moving between rows of one card needs no
    // rebuild.
    if (oldObject != FHitTest->HitObject)
        RefreshLinks();
    UpdateHint();
}

UnicodeString TNUXBindingSurface::GetHintText()
{
    // Proposes the card's caption when the pointer is on it; the event can replace the text, and
    // an empty result shows no hint.
    UnicodeString hint;
    if (FHitTest->HitIsObject() && FHitTest->HitObjectData == TNUXBindingSurfaceHitTest::HitCaption)
        hint = FHitTest->HitAsObject()->Caption();
    FOnGetHint(this, FHitTest, hint);
    return hint;
}

void TNUXBindingSurface::UpdateHint()
{
    if (!FHitTest->HitObject)
        return;
    TNUXHintData data;
    data.Reset();
    data.Text = GetHintText();
    if (data.Text.empty())
        return;
    SubClass()->Controller()->HintController()->Update(FHitTest->HitObject, ClientToScreen(FHitTest->Point), data);
}

TCursor TNUXBindingSurface::GetCursor(const TPoint& P)
{
    // From the press on, the hit test keeps the drag origin.
    if (!FDragArmed)
        UpdateHitTest(P.X, P.Y);
    // The close button is the one part that changes the cursor.
    if (FHitTest->HitIsObject() && FHitTest->HitObjectData == TNUXBindingSurfaceHitTest::HitCloseButton)
        return crHandPoint;
    return TNUXCompoundControl::GetCursor(P);
}

void TNUXBindingSurface::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCompoundControl::MouseDown(Button, Shift, X, Y);
    // Fixes the drag origin: from here until release, FHitTest describes what was pressed.
    UpdateHitTest(X, Y);
    // Pressing empty space or the target card clears the selection, because ValidateSelection
    // turns both into null.
    SetSelectedObject(FHitTest->HitObject);
    FDragArmed = false;
    if (Button != mbLeft || Shift.Contains(ssDouble))
        return;
    // A press on a card starts the line at the pointer. A press on a link starts it at the far
    // end, the one that stays attached: near the target that is PointFinish on the source side.
    if (FHitTest->HitIsObject() && FHitTest->HitObjectData != TNUXBindingSurfaceHitTest::HitCloseButton)
        FDraggingStartPoint = {X, Y};
    else if (TNUXBindingSurfaceLink* link = FHitTest->HitAsLink())
        FDraggingStartPoint = FHitTest->HitAsLinkNearSide() == vbsTarget ? link->PointFinish() : link->PointStart();
    else
        return;
    FDragArmed = true;
    // Kept apart from the start point, which for a link lies away from the pointer; the drag
    // threshold is measured from here.
    FDragPressPoint = {X, Y};
    FDraggingStartPointViewPort = ViewInfo()->ViewPort();
}

void TNUXBindingSurface::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCompoundControl::MouseMove(Shift, X, Y);
    // An armed press becomes a drag once the pointer has moved the threshold distance in either
    // direction, so a plain click stays a click.
    if (FDragArmed && !IsDragging() &&
        (std::abs(X - FDragPressPoint.X) >= Mouse.DragThreshold() ||
         std::abs(Y - FDragPressPoint.Y) >= Mouse.DragThreshold()))
        DoStartDrag();
    if (IsDragging())
        DragOver(X, Y, FDragAccepted);
    else if (!FDragArmed)
        UpdateHitTest(X, Y);
}

void TNUXBindingSurface::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // Noted before FinishDrag ends the drag, so that dropping something over a close button isn't
    // taken for a click on it.
    const bool dragged = IsDragging();
    if (dragged && Button == mbLeft)
        FinishDrag(true, X, Y);
    // Disarmed before the hit test is updated, as the origin is no longer needed.
    FDragArmed = false;
    TNUXCompoundControl::MouseUp(Button, Shift, X, Y);
    UpdateHitTest(X, Y);
    if (dragged || !FHitTest->HitIsObject() || FHitTest->HitObjectData != TNUXBindingSurfaceHitTest::HitCloseButton)
        return;
    TNUXBindingSurfaceObject* card = FHitTest->HitAsObject();
    if (DoCanRemoveObject(card))
        DeleteObject(card);
}

void TNUXBindingSurface::MouseLeave()
{
    // A point outside the client area clears the hover state. During a drag the hit test holds the
    // origin and must be left alone.
    if (!IsDragging())
        UpdateHitTest(-1, -1);
    TNUXCompoundControl::MouseLeave();
}

void TNUXBindingSurface::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCompoundControl::KeyDown(Key, Shift);
    // Cancels without a drop. Disarming as well keeps the next mouse move from starting the same
    // drag again.
    if (Key == VK_ESCAPE && IsDragging()) {
        FinishDrag(false, 0, 0);
        FDragArmed = false;
    }
}

void TNUXBindingSurface::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXCompoundControl::KeyUp(Key, Shift);
    if (Key == VK_DELETE)
        DeleteSelectedObject();
}

void TNUXBindingSurface::DblClick()
{
    TNUXCompoundControlSubClassController* controller = SubClass()->Controller();
    controller->UpdateHitTest();
    // Passes the double-click on only when it hit the content area itself, not another element the
    // controller knows of.
    if (controller->HitTest()->HitObject() == ViewInfo())
        TNUXCompoundControl::DblClick();
}

bool TNUXBindingSurface::DoMouseWheel(TShiftState, Integer WheelDelta, const TPoint&)
{
    TNUXBindingSurfaceSubClassViewInfo* view = ViewInfo();
    // A negative delta moves the view down, a positive one up, by a fixed step whatever the size
    // of the delta.
    view->SetViewPortY(view->ViewPortY() + (WheelDelta < 0 ? WheelStep : -WheelStep));
    return true;
}

// --- Dragging inside the control ------------------------------------------------------------------------------------

void TNUXBindingSurface::DoStartDrag()
{
    // Creating this hit test is what puts the control into drag mode; DoEndDrag frees it again.
    FDraggingHitTest = New<TNUXBindingSurfaceHitTest>(this);
    FDraggingHitTest->Calculate(FDraggingStartPoint.X, FDraggingStartPoint.Y);
    TNUXBindingSurfaceLink* link = FHitTest->HitAsLink();
    // A moved link keeps its colour, while a new one previews the colour it is due to get.
    FDraggingLinkColor = link ? link->LinkColor() : GetNextLinkColor();
    FDragAccepted = false;
    SubClass()->Controller()->HintController()->Cancel();
}

void TNUXBindingSurface::DragOver(Integer X, Integer Y, bool& Accept)
{
    FDraggingHitTest->Calculate(X, Y);
    const Integer zone = ScaleFactor()->Apply(AutoScrollZone);
    const TRect client = ClientRect();
    const TPoint p{X, Y};
    // The sign is that of the wheel delta sent by AutoScrollStep: 1 scrolls up near the top, -1
    // down otherwise.
    FAutoScrollTimer->SetTag(Y < zone ? 1 : -1);
    // Runs only while the pointer is inside the control but within a zone's height of the top or
    // bottom. At normal scale and a height of 400 that means above 50 or from 350 on; at 200 the
    // timer stops.
    FAutoScrollTimer->SetEnabled(PtInRect(client, p) &&
                                 !PtInRect({client.Left, client.Top + zone, client.Right, client.Bottom - zone}, p));
    switch (GetDragMode()) {
    case dmLink: Accept = CanDropLink(FHitTest, FDraggingHitTest); break;
    case dmCard: Accept = CanReorderCard(FHitTest, FDraggingHitTest); break;
    default: Accept = false;
    }
    Invalidate();
}

void TNUXBindingSurface::DragDrop(Integer, Integer)
{
    switch (GetDragMode()) {
    case dmLink: DropLink(); break;
    case dmCard: DropCard(); break;
    default: break;
    }
}

void TNUXBindingSurface::DoEndDrag()
{
    // Stopped on every way out of a drag, since the last DragOver may have left the timer running.
    FAutoScrollTimer->SetEnabled(false);
    FreeAndNil(FDraggingHitTest);
    Invalidate();
}

// Ends a drag with or without a drop. DoEndDrag also runs when an event handler throws, so the
// control can't stay stuck in drag mode.
void TNUXBindingSurface::FinishDrag(bool ADrop, Integer X, Integer Y)
{
    try {
        if (ADrop) {
            // Evaluated once more at the release point, so the drop doesn't depend on the last
            // mouse move.
            DragOver(X, Y, FDragAccepted);
            if (FDragAccepted)
                DragDrop(X, Y);
        }
    } catch (...) {
        DoEndDrag();
        throw;
    }
    DoEndDrag();
}

void TNUXBindingSurface::AutoScrollStep(TObject*)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    // Scrolls by sending itself a wheel message. The delta is signed, so it is narrowed to 16 bits
    // before going into the high word, where -120 has to arrive as a negative number.
    Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(FAutoScrollTimer->Tag() * WHEEL_DELTA))),
            MAKELPARAM(WORD(cursor.x), WORD(cursor.y)));
}
