/*
 * Lays out, paints and hit-tests the rows of a tree list's content area. A cell holds only its
 * data, top and height, and lends them to a view info that is loaded with the data before each
 * use, so one view info can serve many cells. The list keeps an index range of visible cells,
 * which drawing, hit-testing and FindFirstVisible rely on. UpdateVisibleBounds has to run after
 * cells are added, moved or scrolled, because Add does not refresh that range.
 */
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ContentCells.h"

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassBaseContentCell)
IMPLEMENT_CLASS(TNUXTreeListSubClassBaseContentCellViewInfo)
IMPLEMENT_CLASS(TNUXTreeListSubClassBaseCheckableContentCellViewInfo)
IMPLEMENT_CLASS(TNUXTreeListSubClassContentCellList)

namespace {

} // namespace

// --- TNUXTreeListSubClassBaseContentCell -------------------------------------------------

TRect TNUXTreeListSubClassBaseContentCell::GetBounds() const
{
    INUXTreeListSubClassContent* owner = FViewInfo->Owner();
    const TPoint origin = owner->GetViewItemsOrigin();
    // Computed on each call, so scrolling needs no update of the cells. With origin (2, -30),
    // content width 300, top 50 and height 20, the result is {2, 20, 302, 40}.
    return {origin.X, origin.Y + FTop, origin.X + owner->GetContentWidth(), origin.Y + FTop + FHeight};
}

bool TNUXTreeListSubClassBaseContentCell::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    FViewInfo->CalculateHitTest(FData, GetBounds(), AInfo);
    return true;
}

void TNUXTreeListSubClassBaseContentCell::Draw(TCanvas* ACanvas)
{
    FViewInfo->Draw(ACanvas, FData, GetBounds());
}

Integer TNUXTreeListSubClassBaseContentCell::MeasureHeight()
{
    // The view info may still hold another cell's data, so it has to be loaded before it measures.
    FViewInfo->Initialize(FData);
    return FViewInfo->MeasureHeight();
}

// --- TNUXTreeListSubClassBaseContentCellViewInfo -------------------------------------------

void TNUXTreeListSubClassBaseContentCellViewInfo::Calculate(Integer AWidth, Integer AHeight)
{
    FWidth = AWidth;
    FHeight = AHeight;
}

void TNUXTreeListSubClassBaseContentCellViewInfo::Initialize(TObject* AData)
{
    FData = AData;
}

void TNUXTreeListSubClassBaseContentCellViewInfo::Initialize(TObject* AData, Integer AHeight)
{
    FHeight = AHeight;
    Initialize(AData);
}

void TNUXTreeListSubClassBaseContentCellViewInfo::CalculateHitTest(TObject* AData, const TRect& ABounds,
                                                                   TNUXHitTestInfo* AInfo)
{
    Initialize(AData, ABounds.Height());
    AInfo->SetHitObject(AData);
    AInfo->SetHitObjectData(u"ViewInfo", this);
    const TPoint& p = AInfo->HitPoint();
    // The point is made relative to the cell: a hit at (110, 35) in bounds starting at (2, 20)
    // becomes (108, 15). Rectangles in the view info are therefore kept relative to the cell as
    // well.
    DoCalculateHitTest({p.X - ABounds.Left, p.Y - ABounds.Top}, ABounds, AInfo);
}

void TNUXTreeListSubClassBaseContentCellViewInfo::Draw(TCanvas* ACanvas, TObject* AData, const TRect& ABounds)
{
    HDC dc = ACanvas->Handle();
    POINT saved;
    // Moves the origin so that DoDraw can paint from (0, 0). For bounds at (2, 20) the window
    // origin shifts by (-2, -20), which puts logical (0, 0) on the cell's corner.
    OffsetWindowOrgEx(dc, -ABounds.Left, -ABounds.Top, &saved);
    try {
        Initialize(AData, ABounds.Height());
        DoDraw(ACanvas);
        // Drawn after the content so that the frame lies on top, and before the origin is
        // restored, as the focus rectangle is relative to the cell.
        if (HasFocusRect())
            DrawDottedFrame(dc, GetFocusRect(), ResolveDefaultColor(GetFocusRectColor(), ACanvas->Font()->Color()));
    } catch (...) {
        // The device context outlives this call, so the origin has to be put back on failure too,
        // or later cells would be painted shifted.
        SetWindowOrgEx(dc, saved.x, saved.y, nullptr);
        throw;
    }
    SetWindowOrgEx(dc, saved.x, saved.y, nullptr);
}

// --- TNUXTreeListSubClassBaseCheckableContentCellViewInfo ----------------------------------

void TNUXTreeListSubClassBaseCheckableContentCellViewInfo::DoCalculateHitTest(const TPoint& AHitPoint,
                                                                               const TRect& ABounds,
                                                                               TNUXHitTestInfo* AInfo)
{
    // The check box is tested first and wins where the two areas overlap. A disabled one falls
    // through to the expand button test.
    if (PtInRect(FCheckBoxRect, AHitPoint) && IsCheckBoxEnabled()) {
        AInfo->SetIsCheckable(true);
        AInfo->SetCursor(crHandPoint);
    } else if (FExpandButtonVisible && PtInRect(FExpandButtonRect, AHitPoint)) {
        AInfo->SetIsExpandable(true);
        AInfo->SetCursor(crHandPoint);
    }
}

// --- TNUXTreeListSubClassContentCellList ---------------------------------------------------

TNUXTreeListSubClassBaseContentCell* TNUXTreeListSubClassContentCellList::Add(
    TObject* AData, TNUXTreeListSubClassBaseContentCellViewInfo* AViewInfo)
{
    TNUXTreeListSubClassBaseContentCell* cell = FCellClass(AData, AViewInfo);
    TNUXObjectList::Add(cell);
    return cell;
}

void TNUXTreeListSubClassContentCellList::Clear()
{
    TNUXObjectList::Clear();
    // With no cells left the range becomes 0 to -1, so loops over it do not run and cannot reach
    // freed cells.
    UpdateVisibleBounds();
}

void TNUXTreeListSubClassContentCellList::UpdateVisibleBounds()
{
    const Integer count = Count();
    TNUXTreeListSubClassBaseContentCell* const* cells = begin();
    FFirstVisible = count;
    FLastVisible = count - 1;
    if (count == 0)
        return;
    const TRect area = FOwner->GetViewItemsArea();
    // All cells share the origin and lie top to bottom: one origin lookup.
    const Integer originY = FOwner->GetViewItemsOrigin().Y;
    // Finds the first cell whose bottom lies below the top of the area. With origin -30, area top
    // 0 and cells 20 high at 0, 20 and 40, the bottoms are -10, 10 and 30, so index 1 is first. A
    // cell that ends exactly at the top does not count.
    for (Integer i = 0; i < count; ++i)
        if (originY + cells[i]->Top() + cells[i]->Height() > area.Top) {
            FFirstVisible = i;
            break;
        }
    // Scans from the end. If the loop above found nothing, FFirstVisible equals count, this loop
    // does not run and the range stays empty.
    for (Integer i = count - 1; i >= FFirstVisible; --i)
        if (originY + cells[i]->Top() < area.Bottom) {
            FLastVisible = i;
            break;
        }
}

void TNUXTreeListSubClassContentCellList::Draw(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    HRGN saved = GetClipRegionCopy(dc);
    try {
        // The first and last cells may be only partly visible; without the clip they would paint
        // outside the items area.
        IntersectClipRectByRect(dc, FOwner->GetViewItemsArea());
        TNUXTreeListSubClassBaseContentCell* const* cells = begin();
        for (Integer i = FFirstVisible; i <= FLastVisible; ++i)
            cells[i]->Draw(ACanvas);
    } catch (...) {
        SelectAndFreeClipRegion(dc, saved);
        throw;
    }
    SelectAndFreeClipRegion(dc, saved);
}

bool TNUXTreeListSubClassContentCellList::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    TNUXTreeListSubClassBaseContentCell* const* cells = begin();
    for (Integer i = FFirstVisible; i <= FLastVisible; ++i)
        if (PtInRect(cells[i]->Bounds(), AInfo->HitPoint()))
            return cells[i]->CalculateHitTest(AInfo);
    return false;
}

bool TNUXTreeListSubClassContentCellList::Find(TObject* AData, TNUXTreeListSubClassBaseContentCell*& ACell) const
{
    // Searches the whole list and not just the visible range, so cells scrolled out of view are
    // found too.
    for (TNUXTreeListSubClassBaseContentCell* cell : *this)
        if (cell->Data() == AData) {
            ACell = cell;
            return true;
        }
    ACell = nullptr;
    return false;
}

bool TNUXTreeListSubClassContentCellList::FindFirstVisible(Integer AStartFromIndex, Integer ADirection,
                                                           TClass ADataClass,
                                                           TNUXTreeListSubClassBaseContentCell*& ACell) const
{
    ACell = nullptr;
    if (ADirection == 0)
        return false;
    TNUXTreeListSubClassBaseContentCell* const* cells = begin();
    // A start index outside the visible range ends the search at once: with range 3 to 7, starting
    // at 8 with direction -1 returns false. Cells without data or of another class are stepped
    // over.
    for (Integer i = AStartFromIndex; i != -1 && i >= FFirstVisible && i <= FLastVisible; i += ADirection) {
        TObject* data = cells[i]->Data();
        if (data && data->InheritsFrom(ADataClass)) {
            ACell = cells[i];
            return true;
        }
    }
    return false;
}

Integer TNUXTreeListSubClassContentCellList::GetContentSize() const
{
    if (Count() == 0)
        return 0;
    // The origin is part of both bounds and cancels out, so the size does not depend on scrolling:
    // a top of -30 and a bottom of 30 give 60. This relies on the cells lying in order from top to
    // bottom.
    return Last()->Bounds().Bottom - First()->Bounds().Top;
}
