/*
 * Arranges a master form and the forms under it by their minimum sizes and moves them there.
 * Calculate reserves the area, sets the master's bounds and passes on to PlaceChildren, which
 * works down the child forms level by level. FArea links the steps: it starts as the master's
 * computed area and grows around each undocked child, so a deeper level puts its column to the
 * right of what the area covers by then.
 */
#include "version3/SkinEditor/ORVOSE.DesignDesktop.Layout.h"

#include <algorithm>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "version3/SkinEditor/ORVOSE.DesignDesktop.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {

namespace {

// As the engine sizes pinned forms: a form without a minimum keeps its size.
Integer MinimumOr(Integer AMinimum, Integer ACurrent) { return AMinimum > 0 ? AMinimum : ACurrent; }

TSize OwnMinimum(TPYXForm* AForm)
{
    return {MinimumOr(AForm->Constraints()->MinWidth(), AForm->Width()),
            MinimumOr(AForm->Constraints()->MinHeight(), AForm->Height())};
}

// Null means not pinned, whether the placement is of another class or just not set to the master.
TPYXFormPlacementPinnedToMaster* PinOf(TPYXForm* AForm)
{
    auto* placement = dynamic_cast<TPYXFormPlacement*>(AForm->Placement());
    return placement && placement->IsPinnedToMaster() ? placement->PinnedToMaster() : nullptr;
}

bool HasDockSiteFor(TPYXForm* AForm, TPYXForm* AChild)
{
    TWinControl* site = nullptr;
    return AForm->GetDockSite(AChild, site);
}

// How far a pinned form reaches out of its master's side: it lies against
// the side, overlapping it by the pin's offset on that side.
Integer PinRoom(TPYXForm* AChild, TPYXFormPlacementPinnedToMaster* APin)
{
    // A child 200 wide, pinned left with an offset of 30, reaches out by 170; an offset larger
    // than the child gives 0, not a negative room.
    const TSize size = OwnMinimum(AChild);
    const TRect& offsets = APin->Offsets();
    switch (APin->EffectiveSide()) {
    case psLeft: return std::max(0, size.cx - offsets.Left);
    case psTop: return std::max(0, size.cy - offsets.Top);
    case psRight: return std::max(0, size.cx - offsets.Right);
    default: return std::max(0, size.cy - offsets.Bottom);
    }
}

template <class F>
void ForEachChild(TPYXForm* AForm, F AAction)
{
    for (Integer i = 0; i < AForm->ChildForms()->Count(); ++i)
        AAction(AForm->ChildForms()->GetItem(i));
}

// A docked form lies inside its host; the area counts in desktop pixels.
TRect DesktopBounds(TPYXForm* AForm)
{
    TRect r = AForm->BoundsRect();
    // Bounds count from the parent, so each form up the chain adds its own origin; the walk ends
    // at the first parent that is no form.
    for (auto* parent = dynamic_cast<TPYXForm*>(AForm->Parent()); parent;
         parent = dynamic_cast<TPYXForm*>(parent->Parent()))
        r = RectOffset(r, parent->Left(), parent->Top());
    return r;
}

} // namespace

TSize TORVOSEDesignDesktopLayoutCalculator::MinimumSize(TPYXForm* AForm)
{
    // Takes in direct children only. A 400 x 300 form with a left pin reaching out 80 becomes 480
    // wide; an undocked 500 x 100 child it has a dock site for then makes it 500 x 400.
    TSize size = OwnMinimum(AForm);
    ForEachChild(AForm, [&](TPYXForm* child) {
        const TSize c = OwnMinimum(child);
        if (TPYXFormPlacementPinnedToMaster* pin = PinOf(child)) {
            const Byte side = pin->EffectiveSide();
            if (side == psLeft || side == psRight) {
                size.cx += PinRoom(child, pin);
                size.cy = std::max(size.cy, pin->Offsets().Top + c.cy);
            } else {
                size.cy += PinRoom(child, pin);
                size.cx = std::max(size.cx, c.cx);
            }
        } else if (!child->IsDocked() && HasDockSiteFor(AForm, child)) {
            size.cx = std::max(size.cx, c.cx);
            size.cy += c.cy;
        }
    });
    return size;
}

void TORVOSEDesignDesktopLayoutCalculator::Calculate(TPYXForm* AMaster)
{
    const Integer margin = ORVOSEDesignDesktopMargin;
    const TSize area = MinimumSize(AMaster);
    TPoint at{margin, margin};
    // Only left and top pins push the master away from the margin, and the largest room decides:
    // rooms of 80 and 120 on the left move it by 120. A master that is pinned itself gets no such
    // shift.
    if (!PinOf(AMaster))
        ForEachChild(AMaster, [&](TPYXForm* child) {
            TPYXFormPlacementPinnedToMaster* pin = PinOf(child);
            if (pin && pin->EffectiveSide() == psLeft)
                at.X = std::max(at.X, margin + PinRoom(child, pin));
            else if (pin && pin->EffectiveSide() == psTop)
                at.Y = std::max(at.Y, margin + PinRoom(child, pin));
        });
    // Must be set before PlaceChildren, which reads its right and top edges.
    FArea = {margin, margin, margin + area.cx, margin + area.cy};
    const TSize own = OwnMinimum(AMaster);
    AMaster->SetBounds(at.X, at.Y, own.cx, own.cy);
    PlaceChildren(AMaster);
}

void TORVOSEDesignDesktopLayoutCalculator::PlaceChildren(TPYXForm* AForm)
{
    const TRect formBounds = DesktopBounds(AForm);
    // Fixed for the whole call, while columnTop moves down: children 100 and 150 high start at the
    // area's top and 100 below it.
    const Integer columnLeft = FArea.Right + ColumnGap;
    Integer columnTop = FArea.Top;
    ForEachChild(AForm, [&](TPYXForm* child) {
        // Docked children lie in their host, and pinned ones are positioned after this loop from
        // the form's bounds.
        if (child->IsDocked() || PinOf(child))
            return;
        const TSize size = OwnMinimum(child);
        TPoint at{columnLeft, columnTop};
        if (HasDockSiteFor(AForm, child))
            at = {formBounds.Left, formBounds.Bottom};
        else
            columnTop += size.cy;
        child->SetBounds(at.X, at.Y, size.cx, size.cy);
    });
    // Has to come before the next loop, which measures the pinned forms where they now stand.
    AForm->ChildForms()->UpdatePositionOfPinnedToMasterForms();
    ForEachChild(AForm, [&](TPYXForm* child) {
        // The area grows before the recursion, so the child's own column clears the child. A
        // docked child adds no area but may have children to place.
        if (!child->IsDocked())
            FArea = RectUnion(FArea, DesktopBounds(child));
        PlaceChildren(child);
    });
}

} // namespace v3
