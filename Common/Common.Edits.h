#pragma once
// What the styled edits of both generations do alike: the row of edit buttons
// (found by a point, handed the pointer and the paint), the inner editor
// placed in its rectangle and the combo boxes' item lookups. The collections
// are the generation's, with Count() and a typed GetItem(i); edit buttons
// answer SubControl().
#include "platform/vcl/Controls.h"

// The button whose sub-control holds P, from the last to the first, or nil.
template <class TButtons>
auto FindEditButton(const TButtons& AButtons, const TPoint& P) -> decltype(AButtons.GetItem(0))
{
    for (Integer i = AButtons.Count() - 1; i >= 0; --i)
        if (PtInRect(AButtons.GetItem(i)->SubControl()->Bounds(), P))
            return AButtons.GetItem(i);
    return nullptr;
}

// The first item for which AMatches answers true, or nil.
template <class TItems, class TMatches>
auto FindCollectionItem(const TItems& AItems, TMatches AMatches) -> decltype(AItems.GetItem(0))
{
    for (Integer i = 0; i < AItems.Count(); ++i)
        if (AMatches(AItems.GetItem(i)))
            return AItems.GetItem(i);
    return nullptr;
}

// ACall on each button's sub-control, first to last. The walk is by index
// against the live count: a click may change the buttons.
template <class TButtons, class TCall>
void ForEachEditButton(const TButtons& AButtons, TCall ACall)
{
    for (Integer i = 0; i < AButtons.Count(); ++i)
        ACall(AButtons.GetItem(i)->SubControl());
}

// The inner editor on R; when its own height then differs from R's (only a
// taller one unless AlsoShorter), centred on R, an odd pixel left below it.
void PlaceInnerEditor(TControl* AEditor, const TRect& R, bool AlsoShorter);
