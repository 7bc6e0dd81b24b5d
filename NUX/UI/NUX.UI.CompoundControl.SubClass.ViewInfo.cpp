// View infos and the hit-test info of compound-control sub-classes.
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "platform/gfx/DC.h"
#include "platform/os/Locale.h"

// Lays out, hit-tests and paints a tree of rectangles that have no windows of their own. Calculate
// stores the bounds and runs DoCalculate, where a container rebuilds its children on sccStruct
// before placing them. Draw filters out what cannot be seen and passes the rest to DoDraw, which a
// container answers by drawing its children inside its own clip. Hit tests walk the same tree from
// the outside in and leave the result in a hit-test info, which can then produce a drag object.
IMPLEMENT_CLASS(TNUXHitTestInfo)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassPersistent)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassCustomViewInfo)
IMPLEMENT_CLASS(TNUXCompoundControlSubClassContainerViewInfo)

namespace {

TNUXCompoundControlSubClassDragObject* DragObjectOf(TObject* AObject, TNUXHitTestInfo* AHitTest)
{
    TComPtr<INUXDraggableObject> draggable;
    if (AObject && Supports(AObject, draggable))
        return draggable->CreateDragObject(AHitTest);
    return nullptr;
}

} // namespace

// --- TNUXHitTestInfo ----------------------------------------------------------------

TNUXCompoundControlSubClassDragObject* TNUXHitTestInfo::CreateDragObject()
{
    TObject* source = FHitObject;
    // The hit object has priority; the "ViewInfo" data entry is tried only when that object is
    // missing or not draggable.
    if (!source || !Supports<INUXDraggableObject>(source))
        source = GetHitObjectData(u"ViewInfo");
    return DragObjectOf(source, this);
}

void TNUXHitTestInfo::Reset()
{
    FCursor = crDefault;
    FHitObjectData.clear();
    FHitObjectFlags.Clear();
    HintData.Reset();
    FHitObject = nullptr;
}

bool TNUXHitTestInfo::GetHitObjectFlag(Integer Index) const
{
    return FHitObjectFlags.IndexOf(Index) >= 0;
}

void TNUXHitTestInfo::SetHitObjectFlag(Integer Index, bool Value)
{
    // Removing first keeps an index in the list at most once, so setting a flag twice and clearing
    // it once leaves it off.
    FHitObjectFlags.Remove(Index);
    if (Value)
        FHitObjectFlags.Add(Index);
}

TObject* TNUXHitTestInfo::GetHitObjectData(const UnicodeString& Key) const
{
    // Keys are lower-cased here and on writing, so "ViewInfo" and "viewinfo" reach the same entry.
    auto it = FHitObjectData.find(LinguisticLowerCase(Key));
    return it == FHitObjectData.end() ? nullptr : it->second;
}

void TNUXHitTestInfo::SetHitObjectData(const UnicodeString& Key, TObject* Value)
{
    FHitObjectData[LinguisticLowerCase(Key)] = Value;
}

// --- TNUXCompoundControlSubClassPersistent -----------------------------------------------

TNUXScaleFactor* TNUXCompoundControlSubClassPersistent::GetScaleFactor() const
{
    return FSubClass->GetScaleFactor();
}

// --- TNUXCompoundControlSubClassCustomViewInfo ---------------------------------------------

void TNUXCompoundControlSubClassCustomViewInfo::Calculate(const TRect& R, TNUXCompoundControlChanges AChanges)
{
    FBounds = R;
    DoCalculate(AChanges);
}

bool TNUXCompoundControlSubClassCustomViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    const TPoint& p = AInfo->HitPoint();
    // A miss leaves the info untouched, so the object set by an enclosing container stays the hit
    // object.
    bool hit = PtInRect(FBounds, p);
    if (hit)
        AInfo->SetHitObject(this);
    return hit;
}

void TNUXCompoundControlSubClassCustomViewInfo::Draw(TCanvas* ACanvas)
{
    if (FBounds.Left >= FBounds.Right || FBounds.Top >= FBounds.Bottom)
        return;
    const RECT r = ToRECT(FBounds);
    if (RectVisible(ACanvas->Handle(), &r))
        DoDraw(ACanvas);
}

void TNUXCompoundControlSubClassCustomViewInfo::DrawTo(TCanvas* ACanvas, Integer X, Integer Y)
{
    HDC dc = ACanvas->Handle();
    Integer saved = SaveDC(dc);
    try {
        // With Left 30 and X 10 the window origin moves by 20, so what is drawn at 30 lands 20
        // pixels further left, at 10.
        OffsetWindowOrgEx(dc, FBounds.Left - X, FBounds.Top - Y, nullptr);
        Draw(ACanvas);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

void TNUXCompoundControlSubClassCustomViewInfo::Invalidate()
{
    FSubClass->InvalidateRect(FBounds);
}

// --- TNUXCompoundControlSubClassContainerViewInfo ---------------------------------------------

bool TNUXCompoundControlSubClassContainerViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    // The container registers itself first and a hit child then replaces it; the first such child
    // ends the search. Points outside the container never reach the children.
    if (!inherited::CalculateHitTest(AInfo))
        return false;
    for (Integer i = 0, n = FChildren.Count(); i < n; ++i)
        if (FChildren[i]->CalculateHitTest(AInfo))
            break;
    return true;
}

void TNUXCompoundControlSubClassContainerViewInfo::DoCalculate(TNUXCompoundControlChanges AChanges)
{
    inherited::DoCalculate(AChanges);
    if (AChanges & sccStruct) {
        FChildren.Clear();
        RecreateSubCells();
    }
    // Runs on each pass, after any rebuild, so it places the new children and not the cleared
    // ones.
    CalculateSubCells(AChanges);
}

void TNUXCompoundControlSubClassContainerViewInfo::DoDraw(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    // Intersecting can only narrow the clip, so the old region is put back on both exits;
    // otherwise whatever is drawn next would stay cut to these bounds.
    HRGN saved = GetClipRegionCopy(dc);
    try {
        IntersectClipRectByRect(dc, FBounds);
        DoDrawCells(ACanvas);
    } catch (...) {
        SelectAndFreeClipRegion(dc, saved);
        throw;
    }
    SelectAndFreeClipRegion(dc, saved);
}

void TNUXCompoundControlSubClassContainerViewInfo::DoDrawCells(TCanvas* ACanvas)
{
    for (Integer i = 0, n = FChildren.Count(); i < n; ++i)
        FChildren[i]->Draw(ACanvas);
}
