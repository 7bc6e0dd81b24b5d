/*
 * Lays out, hit-tests and draws the column headers of the tree list. The bar creates a header cell
 * for each visible column, settles the widths and places the headers side by side; each header
 * then divides its own rectangle between check box, image, text and sort mark. The results stay in
 * fields that drawing and hit testing read later, so a header must be calculated before it is
 * drawn or measured. Row cells take their horizontal position and right border from these headers,
 * so a width changed here moves the cells as well.
 */
#include <algorithm>

#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Sorter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassColumnBarViewInfo)
IMPLEMENT_CLASS(TNUXTreeListSubClassColumnViewInfo, [](TClassBuilder<TNUXTreeListSubClassColumnViewInfo>& c) {
    c.Implements<INUXDraggableObject>();
})


// --- TNUXTreeListSubClassColumnBarViewInfo -------------------------------------------------

TNUXTreeListSubClassColumnBarViewInfo::TNUXTreeListSubClassColumnBarViewInfo(TNUXTreeListSubClass* ASubClass)
    : TNUXCompoundControlSubClassContainerViewInfo(ASubClass)
{
}

TNUXTreeListSubClass* TNUXTreeListSubClassColumnBarViewInfo::SubClass() const
{
    return static_cast<TNUXTreeListSubClass*>(FSubClass);
}

TNUXTreeListSubClassPainter* TNUXTreeListSubClassColumnBarViewInfo::Painter() const
{
    return SubClass()->Painter();
}

TNUXTreeListSubClassColumnViewInfo* TNUXTreeListSubClassColumnBarViewInfo::GetChild(Integer AIndex) const
{
    return static_cast<TNUXTreeListSubClassColumnViewInfo*>(TNUXCompoundControlSubClassContainerViewInfo::GetChild(AIndex));
}

// Searches the headers for the one bound to AColumn. A hidden column has no header, so the result
// is then false and AViewInfo is set to null; callers need not initialise it.
bool TNUXTreeListSubClassColumnBarViewInfo::GetColumnViewInfo(TNUXTreeListColumn* AColumn,
                                                              TNUXTreeListSubClassColumnViewInfo*& AViewInfo) const
{
    for (Integer i = 0; i < ChildCount(); ++i)
        if (GetChild(i)->Column() == AColumn) {
            AViewInfo = GetChild(i);
            return true;
        }
    AViewInfo = nullptr;
    return false;
}

TNUXTreeListSubClassColumnViewInfo* TNUXTreeListSubClassColumnBarViewInfo::CreateColumnViewInfo(
    TNUXTreeListColumn* AColumn)
{
    return New<TNUXTreeListSubClassColumnViewInfo>(SubClass(), AColumn);
}

// Headers follow the drawing order of the columns, and hidden columns are skipped. The visible
// index is therefore a position in the bar, not the column's own index: with the second of three
// columns hidden, the headers get 0 and 1.
void TNUXTreeListSubClassColumnBarViewInfo::RecreateSubCells()
{
    TNUXTreeListColumnList* columns = SubClass()->Columns()->DrawingItems();
    for (Integer i = 0; i < columns->Count(); ++i) {
        TNUXTreeListColumn* column = columns->Items(i);
        if (!column->Visible())
            continue;
        TNUXTreeListSubClassColumnViewInfo* header;
        AddCell(CreateColumnViewInfo(column), header);
        header->SetVisibleIndex(ChildCount() - 1);
    }
}

void TNUXTreeListSubClassColumnBarViewInfo::CalculateSubCells(TNUXCompoundControlChanges AChanges)
{
    CalculateColumns(FBounds, AChanges);
}

// Widths are settled first and positions second, because each header starts where the previous one
// ends.
void TNUXTreeListSubClassColumnBarViewInfo::CalculateColumns(const TRect& R, TNUXCompoundControlChanges AChanges)
{
    // Starting again from the column's own scaled width keeps the result of an earlier auto-width
    // run from feeding into this one.
    for (Integer i = 0; i < ChildCount(); ++i)
        GetChild(i)->CalculateActualWidth();
    TRect bar = R;
    if (SubClass()->OptionsView()->Columns()->AutoWidth()) {
        // The columns have to fit beside a visible vertical scroll bar, so the room to fill ends
        // at its left edge.
        if (TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo())
            if (content->ScrollBarVert()->Visible())
                bar.Right = content->ScrollBarVert()->Bounds().Left;
        CalculateAutoWidth(bar);
    }
    Integer x = bar.Left;
    for (Integer i = 0; i < ChildCount(); ++i) {
        TNUXTreeListSubClassColumnViewInfo* header = GetChild(i);
        header->Calculate({x, bar.Top, x + header->ActualWidth(), bar.Bottom}, AChanges);
        x += header->ActualWidth();
    }
}

// Stretches or shrinks the resizable headers until together they fill R; the others keep their
// width. With a room of 310 and three headers of 100, the step is 3 and 1 pixel stays over; the
// second pass gives it to the first header, and the third finds nothing left and ends the loop.
void TNUXTreeListSubClassColumnBarViewInfo::CalculateAutoWidth(const TRect& R)
{
    Integer resizable = 0;
    for (Integer i = 0; i < ChildCount(); ++i)
        if (GetChild(i)->Column()->CanResize())
            ++resizable;
    // Without a resizable header there is nothing to adjust, and the division below would be by
    // zero.
    if (resizable == 0)
        return;
    // Each pass spreads the free room; a pass that moves nothing ends it.
    Integer previous = 0;
    for (;;) {
        Integer free = R.Width() - MeasureWidth();
        Integer step = free / resizable;
        // Fewer free pixels than headers divide to 0, so they are handed out one by one, with the
        // sign telling whether to grow or shrink.
        if (step == 0)
            step = (free > 0) - (free < 0);
        for (Integer i = 0; i < ChildCount() && free != 0; ++i) {
            TNUXTreeListSubClassColumnViewInfo* header = GetChild(i);
            if (!header->Column()->CanResize())
                continue;
            // A header never gets narrower than 2 pixels. The free room changes by what was really
            // gained or lost, so what a header at the minimum could not give up is asked of the
            // others in the next pass.
            const Integer width = std::max(2, header->ActualWidth() + step);
            free -= width - header->ActualWidth();
            header->SetActualWidth(width);
        }
        if (free == previous)
            break;
        previous = free;
    }
}

// A height set in the options wins and is scaled; 0 means that the height is measured from the
// font and the check box.
Integer TNUXTreeListSubClassColumnBarViewInfo::MeasureHeight()
{
    if (const Integer height = SubClass()->OptionsView()->Columns()->Height())
        return GetScaleFactor()->Apply(height);
    Integer height = 0;
    CalculateAutoHeight(height);
    return height;
}

// The taller of text and check box decides, plus the offsets: text 15, box 13 and offsets of 4
// above and below give 23.
void TNUXTreeListSubClassColumnBarViewInfo::CalculateAutoHeight(Integer& AHeight)
{
    TNUXTreeListSubClassPainter* painter = Painter();
    const Integer textHeight = WithScreenCanvas([&](TCanvas* ACanvas) {
        painter->PrepareCanvasForColumn(ACanvas);
        return MeasureTextHeight(ACanvas->Handle());
    });
    const TRect offsets = painter->GetColumnContentOffsets();
    AHeight = std::max(textHeight, painter->GetCheckBoxSize().cy) + offsets.Top + offsets.Bottom;
}

Integer TNUXTreeListSubClassColumnBarViewInfo::MeasureWidth()
{
    Integer result = 0;
    for (Integer i = 0; i < ChildCount(); ++i)
        result += GetChild(i)->ActualWidth();
    return result;
}

// A custom draw handler that returns true replaces the whole bar, headers included. Otherwise the
// headers are drawn first and the strip to the right of the last one is filled with the same
// background.
void TNUXTreeListSubClassColumnBarViewInfo::DoDraw(TCanvas* ACanvas)
{
    if (SubClass()->DoCustomDrawColumnBar(ACanvas, FBounds))
        return;
    TNUXCompoundControlSubClassContainerViewInfo::DoDraw(ACanvas);
    TRect rest = FBounds;
    if (ChildCount() > 0)
        rest.Left = GetChild(ChildCount() - 1)->Bounds().Right;
    if (IsEmptyRect(rest))
        return;
    // The top line is left out when the control has a top border of its own; the headers follow
    // the same rule in DoCalculate.
    const TNUXBorders borders = SubClass()->OptionsView()->Borders().Contains(mTop) ? TNUXBorders{mBottom}
                                                                                     : TNUXBorders{mTop, mBottom};
    Painter()->DrawColumnBackground(ACanvas, rest, borders);
}

// --- TNUXTreeListSubClassColumnViewInfo ------------------------------------------------------

TNUXTreeListSubClassColumnViewInfo::TNUXTreeListSubClassColumnViewInfo(TNUXTreeListSubClass* ASubClass,
                                                                       TNUXTreeListColumn* AColumn)
    : TNUXTreeListSubClassCustomViewInfo(ASubClass), FColumn(AColumn)
{
}

TNUXTreeListSubClassColumnBarViewInfo* TNUXTreeListSubClassColumnViewInfo::ColumnBar() const
{
    return SubClass()->ContentViewInfo()->ColumnBarViewInfo();
}

bool TNUXTreeListSubClassColumnViewInfo::IsLast() const
{
    return FVisibleIndex == ColumnBar()->ChildCount() - 1;
}

bool TNUXTreeListSubClassColumnViewInfo::IsMultiColumnSorting() const
{
    return SubClass()->GetSortByList()->Count() > 1;
}

void TNUXTreeListSubClassColumnViewInfo::CalculateActualWidth()
{
    FActualWidth = GetScaleFactor()->Apply(FColumn->Width());
}

// Each part is recalculated just for the changes that affect it, so a change of check states alone
// refreshes the box state without a new layout.
void TNUXTreeListSubClassColumnViewInfo::DoCalculate(TNUXCompoundControlChanges AChanges)
{
    if (AChanges & (sccLayout | sccStruct)) {
        // The right border separates neighbouring columns, and the rows read it too for their
        // vertical grid lines. Under auto width the last header goes without it.
        FBorders = {mRight, mBottom};
        if (IsLast() && SubClass()->OptionsView()->Columns()->AutoWidth())
            FBorders.Exclude(mRight);
        if (!SubClass()->OptionsView()->Borders().Contains(mTop))
            FBorders.Include(mTop);
    }
    if (AChanges & (sccViewport | sccLayout | sccStruct))
        CalculateContent(FBounds);
    // The first header carries the check box for the whole tree, which shows the combined state of
    // the root's children.
    if ((AChanges & (sccStruct | tlcCheckStates)) && IsFirst())
        FCheckBoxState = SubClass()->RootNode()->ChildrenCheckState();
}

// Each step cuts its own part off R, and the text gets what remains. The order matters: check box
// from the left, sort mark from the right, then the image in between.
void TNUXTreeListSubClassColumnViewInfo::CalculateContent(TRect R)
{
    const TRect offsets = Painter()->GetColumnContentOffsets();
    R = {R.Left + offsets.Left, R.Top + offsets.Top, R.Right - offsets.Right, R.Bottom - offsets.Bottom};
    CalculateCheckBox(R);
    CalculateSortArrow(R);
    if (!IsEmptyRect(FSortArrowRect))
        R.Right -= GetScaleFactor()->Apply(5);
    CalculateImage(R, FColumn->TextVisible());
    FTextRect = R;
}

// Places the box in line with the check boxes of top-level rows. Initialising the shared node view
// info with null puts it at level 0, but it also drops the node it was bound to.
void TNUXTreeListSubClassColumnViewInfo::CalculateCheckBox(TRect& R)
{
    FCheckBoxRect = {};
    if (!IsFirst() || !SubClass()->OptionsView()->CheckBoxes())
        return;
    TNUXTreeListSubClassContentNodeCellViewInfo* row = SubClass()->ContentViewInfo()->NodeViewInfo();
    row->Initialize(nullptr);
    const TRect& box = row->CheckBoxRect();
    // The row's box position includes the node's left offset, while R already has the header's
    // own. With a box at 26, a node offset of 4 and R starting at 6, x is 28.
    const Integer x = R.Left + box.Left - Painter()->GetNodeContentOffsets().Left;
    FCheckBoxRect = CentredBox(x, R.Top, R.Bottom, Painter()->GetCheckBoxSize());
    R.Left = FCheckBoxRect.Right + GetScaleFactor()->Apply(5);
}

// Works from the right edge inwards: first the position number, shown when several columns sort,
// then the arrow to its left. An unsorted column takes no room, as both sizes are zero.
void TNUXTreeListSubClassColumnViewInfo::CalculateSortArrow(TRect& R)
{
    FSortByIndex = FColumn->SortByIndex();
    const bool sorts = FSortByIndex >= 0;
    TSize number{};
    if (sorts && IsMultiColumnSorting()) {
        TNUXTreeListSubClassPainter* painter = Painter();
        const UnicodeString text = IntToStr(FSortByIndex + 1);
        number = WithScreenCanvas([&](TCanvas* ACanvas) {
            painter->PrepareCanvasFontForSortingMark(ACanvas);
            return ACanvas->TextExtent(text);
        });
    }
    FSortArrowIndexRect = {R.Right - number.cx, R.Top, R.Right, R.Top + number.cy};
    R.Right = FSortArrowIndexRect.Left;
    const TSize arrow = sorts ? Painter()->GetColumnSortArrowSize() : TSize{};
    FSortArrowRect = CentredBox(R.Right - arrow.cx, R.Top, R.Bottom, arrow);
    R.Right = FSortArrowRect.Left;
    // The number could not be placed vertically before the arrow was known; now its top moves to 4
    // pixels below the arrow's top.
    FSortArrowIndexRect = RectOffset(FSortArrowIndexRect, 0, FSortArrowRect.Top + 4 - FSortArrowIndexRect.Top);
    if (IsEmptyRect(FSortArrowIndexRect))
        FSortArrowIndexRect = {};
    if (IsEmptyRect(FSortArrowRect))
        FSortArrowRect = {};
}

// With text, the image stands at the left and the text follows after a gap. Without text, it is
// centred in the free room and R is emptied, which leaves a text rectangle of no width.
void TNUXTreeListSubClassColumnViewInfo::CalculateImage(TRect& R, bool ATextVisible)
{
    const TSize size = FColumn->ImageIndex() >= 0
                           ? ImageListSize(SubClass()->OptionsView()->Columns()->Images(), GetScaleFactor()->Apply(96))
                           : TSize{};
    if (ATextVisible) {
        FImageRect = CentredBox(R.Left, R.Top, R.Bottom, size);
        if (size.cx != 0)
            R.Left += size.cx + GetScaleFactor()->Apply(5);
    } else {
        FImageRect = CentredBox(R.Left + (R.Width() - size.cx) / 2, R.Top, R.Bottom, size);
        R.Left = R.Right;
    }
}

// Takes everything in the header except the text area and adds the full caption width: a header of
// 100 with a text area of 60 and a caption of 75 needs 115. It relies on the rectangles of the
// last layout.
Integer TNUXTreeListSubClassColumnViewInfo::CalculateAutoWidth()
{
    Integer result = FBounds.Width() - FTextRect.Width();
    if (FColumn->TextVisible()) {
        TNUXTreeListSubClassPainter* painter = Painter();
        result += WithScreenCanvas([&](TCanvas* ACanvas) {
            painter->PrepareCanvasForColumn(ACanvas);
            return ACanvas->TextWidth(FColumn->Caption());
        });
    }
    return result;
}

// The wider of the header and the widest cell among the visible nodes. Each of those nodes is
// measured, so the cost grows with their number.
Integer TNUXTreeListSubClassColumnViewInfo::CalculateBestFit()
{
    TNUXTreeListSubClassContentViewInfo* content = SubClass()->ContentViewInfo();
    return std::max(CalculateAutoWidth(),
                    content->NodeViewInfo()->CalculateCellAutoWidth(content->AbsoluteVisibleNodes(), FColumn));
}

// Offers the full caption as a hint when it does not fit. The check box is tested before the
// resize zone, so it wins where the two overlap.
bool TNUXTreeListSubClassColumnViewInfo::CalculateHitTest(TNUXHitTestInfo* AInfo)
{
    if (!TNUXTreeListSubClassCustomViewInfo::CalculateHitTest(AInfo))
        return false;
    const TPoint& p = AInfo->HitPoint();
    if (FBounds.Width() < CalculateAutoWidth()) {
        AInfo->HintData.Text = FColumn->Caption();
        AInfo->HintData.ScreenBounds = SubClass()->ClientToScreen(FTextRect);
    }
    if (PtInRect(FCheckBoxRect, p)) {
        AInfo->SetIsCheckable(true);
        AInfo->SetCursor(crHandPoint);
    } else if (SubClass()->OptionsCustomizing()->ColumnWidth() && FColumn->CanResize() &&
               (!SubClass()->OptionsView()->Columns()->AutoWidth() || ColumnBar()->ChildCount() > 1) &&
               p.X >= FBounds.Right - GetScaleFactor()->Apply(6)) {
        // The zone is the last 6 scaled pixels of the header. A single column under auto width is
        // excluded, since it has no neighbour to trade width with.
        AInfo->SetIsResizable(true);
        AInfo->SetCursor(crHSplit);
    }
    return true;
}

// Depends on the resizable flag that CalculateHitTest set: a drag from the right edge resizes, one
// from elsewhere moves the column.
TNUXCompoundControlSubClassDragObject* TNUXTreeListSubClassColumnViewInfo::CreateDragObject(TNUXHitTestInfo* AHitTest)
{
    if (AHitTest->IsResizable())
        return New<TNUXTreeListSubClassColumnDragResizeObject>(this);
    return New<TNUXTreeListSubClassColumnDragMoveObject>(this);
}

// Clipping and other device state are undone on both exits, so an exception from the painter does
// not leave the canvas clipped to this header.
void TNUXTreeListSubClassColumnViewInfo::DoDraw(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    try {
        IntersectClipRectByRect(dc, FBounds);
        TNUXTreeListSubClassPainter* painter = Painter();
        painter->PrepareCanvasForColumn(ACanvas);
        painter->DrawColumnBackground(ACanvas, FBounds, FBorders);
        painter->DrawCheckBox(ACanvas, FCheckBoxRect, FCheckBoxState, true);
        painter->DrawImage(ACanvas, FImageRect, SubClass()->OptionsView()->Columns()->Images(), FColumn->ImageIndex(),
                           false);
        if (FColumn->TextVisible())
            DrawSingleLineText(dc, FColumn->Caption(), FTextRect, FColumn->TextAlign(), taVerticalCenter, true);
        // Comes last because it switches the canvas to the font of the sorting mark, which the
        // caption must not be drawn with.
        DrawSortIndicator(ACanvas);
    } catch (...) {
        RestoreDC(dc, saved);
        throw;
    }
    RestoreDC(dc, saved);
}

// Uses the sort index stored by the last layout, which the rectangles were made for, while the
// direction is read from the column now. The number shown counts from 1, so index 0 appears as 1.
void TNUXTreeListSubClassColumnViewInfo::DrawSortIndicator(TCanvas* ACanvas)
{
    if (FSortByIndex < 0)
        return;
    TNUXTreeListSubClassPainter* painter = Painter();
    painter->PrepareCanvasFontForSortingMark(ACanvas);
    painter->DrawColumnSortArrow(ACanvas, FSortArrowRect, FColumn->SortDirection() != sdDescending);
    if (!IsEmptyRect(FSortArrowIndexRect))
        TextOutAt(ACanvas->Handle(), FSortArrowIndexRect.Left, FSortArrowIndexRect.Top, IntToStr(FSortByIndex + 1));
}
