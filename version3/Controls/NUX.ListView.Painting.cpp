// The list view's windowless engine: part routing, column bar, table,
// scroll bars and the painter.
#include <algorithm>

#include "platform/rtl/Geometry.h"
#include "platform/rtl/NumberText.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

// Lays out, hit-tests and paints the list view without child windows for its parts, apart from the
// scroll bars. A layout pass hands one rectangle from part to part: the column bar cuts its strip
// off the top, then the table takes off the scroll bars and stacks the rows. The bar must come
// first, because the table's content width and cell edges are read from the column view infos.
// Mouse events go through the part list, which tracks one hot and one pressed part. Painting
// starts in the table, which walks the rows from a lazily computed top index and leaves the
// drawing to the painter.
IMPLEMENT_CLASS(TNUXListViewPartViewInfo)
IMPLEMENT_CLASS(TNUXListViewPartViewInfoList)
IMPLEMENT_CLASS(TNUXListViewColumnViewInfo)
IMPLEMENT_CLASS(TNUXListViewColumnBarViewInfo, [](TClassBuilder<TNUXListViewColumnBarViewInfo>& c) {
    c.Implements<INUXistViewColumnDropTarget>();
})
IMPLEMENT_CLASS(TNUXListViewItemsViewInfo)
IMPLEMENT_CLASS(TNUXListViewSelectionViewInfo)
IMPLEMENT_CLASS(TNUXListViewTableViewInfo)
IMPLEMENT_CLASS(TNUXListViewPainter)

namespace {

// Widest header whose background is kept in a bitmap. A width of exactly 4096 is still cached;
// 4097 is drawn directly on every paint, so no huge bitmap is held.
constexpr Integer MaxCachedHeaderWidth = 4096;

// Inverted rectangles count as empty too, and Intersection relies on that.
bool IsEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// Rectangles that do not meet give an inverted result instead of a zero one: spans 0..10 and
// 20..30 yield Left 20 and Right 10. Test the result with IsEmpty.
TRect Intersection(const TRect& A, const TRect& B)
{
    return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
}

TRect ClipBoxOf(HDC DC)
{
    RECT box{};
    GetClipBox(DC, &box);
    return ToRect(box);
}

// A texture's frame size, 0 x 0 without an image.
TSize FrameSize(TNUXTexture* ATexture)
{
    return ATexture->GetActualImage() ? ATexture->GetFrameSize() : TSize{0, 0};
}

// Clip to R for the lifetime of the object.
class TClipScope {
public:
    // SaveDC has to run before the clip is narrowed, or RestoreDC would bring back the narrowed
    // region. Scopes on the same DC must end in reverse order, which block scoping ensures.
    TClipScope(HDC DC, const TRect& R) : FDC(DC), FSaved(SaveDC(DC)) { IntersectClipRectR(DC, R); }
    // Restores the whole saved DC state, not just the clip. Exclusions added inside the scope and
    // settings such as the background mode are undone as well.
    ~TClipScope() { RestoreDC(FDC, FSaved); }

private:
    HDC FDC;
    Integer FSaved;
};

} // namespace

// --- Parts -----------------------------------------------------------------------------------

TNUXListViewHitInfo TNUXListViewPartViewInfo::HitTestAt(const TPoint& P)
{
    TNUXListViewHitInfo info;
    // Reset stores the point first, because the HitTest implementations read X and Y from the info
    // itself. When nothing is hit, the caller gets the info as Reset left it.
    info.Reset(P);
    HitTest(info);
    return info;
}

// Parts with an empty rectangle, such as a hidden column bar, are skipped. If bounds overlap, the
// part earlier in the list wins. Returns null when no part lies under the point.
TNUXListViewPartViewInfo* TNUXListViewPartViewInfoList::PartAt(Integer X, Integer Y) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (TNUXListViewPartViewInfo* part = Part(i); !IsEmpty(part->Bounds()) && PtInRect(part->Bounds(), {X, Y}))
            return part;
    return nullptr;
}

// Only the part being left is told about the change; the new one learns of it through the mouse
// event that follows. Setting the same part again does nothing, so MouseLeave is not repeated
// while the mouse moves within one part.
void TNUXListViewPartViewInfoList::SetHot(TNUXListViewPartViewInfo* APart)
{
    if (FHot == APart)
        return;
    if (FHot)
        FHot->MouseLeave();
    FHot = APart;
}

void TNUXListViewPartViewInfoList::DblClick(Integer X, Integer Y)
{
    if (TNUXListViewPartViewInfo* part = PartAt(X, Y))
        part->DblClick(X, Y);
    // Dropping the pressed part means that the button release following a double click is not
    // passed on. Otherwise a double click on a header could end in a further sort click.
    FPressed = nullptr;
}

void TNUXListViewPartViewInfoList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The part under the press captures the mouse until the release. A press outside the parts
    // clears the capture and leaves the hot part as it was.
    FPressed = PartAt(X, Y);
    if (FPressed) {
        SetHot(FPressed);
        FPressed->MouseDown(Button, Shift, X, Y);
    }
}

void TNUXListViewPartViewInfoList::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // While a part is pressed it receives the moves even outside its own bounds, which lets a
    // column drag or resize continue over the table. The hot part does not change during that
    // time.
    if (FPressed) {
        FPressed->MouseMove(Shift, X, Y);
        return;
    }
    SetHot(PartAt(X, Y));
    if (FHot)
        FHot->MouseMove(Shift, X, Y);
}

void TNUXListViewPartViewInfoList::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // The capture is cleared before the part handles the release, so code run by that handler
    // already finds no pressed part.
    TNUXListViewPartViewInfo* pressed = FPressed;
    FPressed = nullptr;
    if (pressed)
        pressed->MouseUp(Button, Shift, X, Y);
}

void TNUXListViewPartViewInfoList::MouseLeave() { SetHot(nullptr); }

void TNUXListViewPartViewInfoList::Draw(TCanvas* ACanvas)
{
    for (Integer i = 0; i < Count(); ++i)
        Part(i)->Draw(ACanvas);
}

TCursor TNUXListViewPartViewInfoList::GetCursor(Integer X, Integer Y)
{
    // A pressed part keeps control of the cursor, so the resize cursor stays while the mouse
    // leaves the column bar.
    TNUXListViewPartViewInfo* part = FPressed ? FPressed : PartAt(X, Y);
    return part ? part->GetCursor(X, Y) : crDefault;
}

// --- Column view infos -----------------------------------------------------------------------

TNUXListViewColumnViewInfo::TNUXListViewColumnViewInfo(TNUXListViewColumn* AColumn) : FColumn(AColumn) {}

TNUXListViewColumnViewInfo::~TNUXListViewColumnViewInfo() { Free(FBackground); }

// AOrigin is a running pen position shared by the columns. With an origin of 10 and a width of 80
// the bounds span 10 to 90, and the next column starts at 90. FWidth must be set before this call.
void TNUXListViewColumnViewInfo::Calculate(TPoint& AOrigin, const TRect& ABarRect, bool AHasCheckBox)
{
    FHasCheckBox = AHasCheckBox;
    FBounds = {AOrigin.X, ABarRect.Top, AOrigin.X + FWidth, ABarRect.Bottom};
    AOrigin.X += FWidth;
    CalculateContent();
}

// Takes the box off the left of R. The texture's frame width is used for both sides of a square,
// centred vertically: in a strip from 2 to 22 a size of 13 gives a top of 5. Whatever follows
// starts 4 pixels to the right of the box. Without a check box R stays untouched.
void TNUXListViewColumnViewInfo::CalculateCheckBox(TRect& R)
{
    FCheckBoxRect = {};
    if (!FHasCheckBox)
        return;
    const Integer size = FrameSize(GetListView()->StyleCheckBox()->GetTexture(0)).cx;
    const Integer top = (R.Top + R.Bottom - size) / 2;
    FCheckBoxRect = {R.Left, top, R.Left + size, top + size};
    R.Left = FCheckBoxRect.Right + 4;
}

// Works inward from the right edge, number first and arrow to its left. With R.Right at 100, a 7
// pixel number takes 93 to 100 and a 9 pixel arrow 84 to 93, leaving R.Right at 84. Both
// rectangles stay empty for an unsorted column.
void TNUXListViewColumnViewInfo::CalculateSortArea(TRect& R)
{
    FSortNumberRect = FSortArrowRect = {};
    if (FColumn->SortDirection() == 0)
        return;
    TNUXCustomListView* listView = GetListView();
    // The position number tells several sort columns apart, so it gets no room when only one
    // column is sorted. Sort indexes count from 0, while the number shown counts from 1.
    if (listView->Columns()->SortList().size() > 1) {
        TSize size;
        MeasureTextWithFont(listView->Font(), IntToStr(FColumn->GetSortIndex() + 1), size);
        FSortNumberRect = {R.Right - size.cx, R.Top, R.Right, R.Bottom};
        R.Right = FSortNumberRect.Left;
    }
    const Integer width = FrameSize(listView->StyleTable()->GetTexture(1)).cx;
    FSortArrowRect = {R.Right - width, R.Top, R.Right, R.Bottom};
    R.Right = FSortArrowRect.Left;
}

void TNUXListViewColumnViewInfo::CalculateImage(TRect& R)
{
    FImageRect = {};
    TCustomImageList* images = GetListView()->OptionsColumns()->Images();
    if (FColumn->ImageIndex() < 0 || !images)
        return;
    const Integer top = (R.Top + R.Bottom - images->Height()) / 2;
    // Next to a text the image takes its width off the left of R. Without a text it is centred in
    // the remaining space and R collapses to zero width, which leaves FTextRect empty.
    if (FColumn->ShowText()) {
        FImageRect = {R.Left, top, R.Left + images->Width(), top + images->Height()};
        R.Left = FImageRect.Right;
    } else {
        const Integer left = (R.Left + R.Right - images->Width()) / 2;
        FImageRect = {left, top, left + images->Width(), top + images->Height()};
        R = {R.Left, R.Top, R.Left, R.Bottom};
    }
}

void TNUXListViewColumnViewInfo::CalculateContent()
{
    // Each step trims the same rectangle, so the order decides the layout: the check box claims
    // the left edge, the sort marks the right edge, the image what is left between them, and the
    // text gets the rest. An image centred before the other two would ignore their space.
    TRect r{FBounds.Left + 2, FBounds.Top + 2, FBounds.Right - 2, FBounds.Bottom - 2};
    CalculateCheckBox(r);
    CalculateSortArea(r);
    CalculateImage(r);
    FTextRect = r;
}

void TNUXListViewColumnViewInfo::HitTest(TNUXListViewHitInfo& AInfo)
{
    const TPoint p{AInfo.X, AInfo.Y};
    // Set before the kind is decided, since the bar uses the index to look up the column for
    // sorting, resizing and best fit alike.
    AInfo.Index = FColumn->Index();
    // The check box is tested first, so it wins where a narrow column makes it reach into the
    // resize zone. That zone is the last 3 pixels: with Bounds.Right at 100 it begins at x = 97.
    if (!IsEmpty(FCheckBoxRect) && PtInRect(FCheckBoxRect, p))
        AInfo.Kind = lvhtHeaderCheckBox;
    else if (p.X >= FBounds.Right - 3)
        AInfo.Kind = lvhtHeaderResize;
    else
        AInfo.Kind = lvhtHeader;
}

// Paints in layers: background, highlight frame, then the contents. Only the background is cached,
// so check state, sort arrow, image and caption can change without rebuilding the bitmap.
void TNUXListViewColumnViewInfo::Draw(TCanvas* ACanvas)
{
    TNUXCustomListView* listView = GetListView();
    const Integer width = FBounds.Width(), height = FBounds.Height();
    if (width <= 0 || height <= 0)
        return;
    if (width > MaxCachedHeaderWidth) {
        // A header this wide is drawn as it is rather than cached.
        FillRectWithColor(ACanvas->Handle(), FBounds, listView->StyleTable()->GetRowColor(0));
        listView->StyleTable()->DrawHeader(ACanvas->Handle(), FBounds, FBorders);
    } else if (!FBackground || FBackground->Width() != width || FBackground->Height() != height ||
        FBackgroundBorders != FBorders) {
        // The bitmap object is created once and reused. A change of size or borders only resizes
        // and repaints it.
        if (!FBackground)
            FBackground = New<TBitmap>();
        FBackground->SetPixelFormat(pf32bit);
        FBackground->SetSize(width, height);
        FillRectWithColor(FBackground->Canvas()->Handle(), {0, 0, width, height}, listView->StyleTable()->GetRowColor(0));
        listView->StyleTable()->DrawHeader(FBackground->Canvas()->Handle(), {0, 0, width, height}, FBorders);
        // Remembers which borders the bitmap shows, so the next paint can tell whether they still
        // match.
        FBackgroundBorders = FBorders;
    }
    // Must use the same limit as the branch above. Beyond it FBackground may be null or hold an
    // older, narrower header.
    if (width <= MaxCachedHeaderWidth)
        BitBltBitmap(ACanvas->Handle(), FBackground, FBounds);
    if (FHighlighted)
        FrameRectWithColor(ACanvas->Handle(), FBounds, listView->StyleTable()->GetColor(11));
    ACanvas->Font()->Assign(listView->StyleTable()->HeaderFont());
    ACanvas->Brush()->SetStyle(bsClear);
    DrawCheckBox(ACanvas);
    DrawSortArrow(ACanvas);
    DrawImage(ACanvas);
    DrawText(ACanvas);
}

void TNUXListViewColumnViewInfo::DrawCheckBox(TCanvas* ACanvas)
{
    if (!IsEmpty(FCheckBoxRect))
        GetListView()->StyleCheckBox()->Draw(ACanvas->Handle(), FCheckBoxRect, 0, FHeaderCheckState);
}

void TNUXListViewColumnViewInfo::DrawSortArrow(TCanvas* ACanvas)
{
    if (IsEmpty(FSortArrowRect))
        return;
    TNUXTexture* arrow = GetListView()->StyleTable()->GetTexture(1);
    const TSize size = FrameSize(arrow);
    const Integer top = (FSortArrowRect.Top + FSortArrowRect.Bottom - size.cy) / 2;
    // The arrow keeps its own frame size and is centred vertically, instead of being stretched
    // over the full height of its area. Sort direction 1 picks frame 3, the other sorted direction
    // frame 1.
    arrow->Draw(ACanvas->Handle(), {FSortArrowRect.Left, top, FSortArrowRect.Left + size.cx, top + size.cy},
                FColumn->SortDirection() == 1 ? 3 : 1);
    if (!IsEmpty(FSortNumberRect))
        TextOutAt(ACanvas->Handle(), FSortNumberRect.Left, FSortNumberRect.Top + 4,
                  IntToStr(FColumn->GetSortIndex() + 1));
}

void TNUXListViewColumnViewInfo::DrawImage(TCanvas* ACanvas)
{
    if (!IsEmpty(FImageRect))
        GetListView()->OptionsColumns()->Images()->Draw(ACanvas, FImageRect.Left, FImageRect.Top, FColumn->ImageIndex(),
                                                        true);
}

void TNUXListViewColumnViewInfo::DrawText(TCanvas* ACanvas)
{
    if (FColumn->ShowText() && !IsEmpty(FTextRect))
        WideTextOut(ACanvas->Handle(), FColumn->Caption(), FTextRect, taLeftJustify, taVerticalCenter, false);
}

// --- Column bar ------------------------------------------------------------------------------

TNUXListViewColumnBarViewInfo::TNUXListViewColumnBarViewInfo(TNUXCustomListView* AListView)
    : TNUXListViewPartViewInfo(AListView), FDragger(New<TNUXListViewColumnDragger>(AListView))
{
    // The bar is its own drop target, so the dragger calls back into DragOver, Drop and DragLeave
    // below.
    FDragger->RegisterDropTarget(this);
}

// The dragger goes last, as it is still needed to unregister the bar, and it can refer to one of
// the column view infos until they are freed.
TNUXListViewColumnBarViewInfo::~TNUXListViewColumnBarViewInfo()
{
    FDragger->UnregisterDropTarget(this);
    ClearColumns();
    Free(FDragger);
}

void TNUXListViewColumnBarViewInfo::ClearColumns()
{
    for (TNUXListViewColumnViewInfo* info : FColumns)
        Free(info);
    FColumns.clear();
}

TNUXListViewColumnViewInfo* TNUXListViewColumnBarViewInfo::CreateColumnViewInfo(TNUXListViewColumn* AColumn)
{
    return New<TNUXListViewColumnViewInfo>(AColumn);
}

// Replaces the view infos with new ones, one for each visible column in draw order. Pointers to
// the old infos become invalid, which is why a running drag is cancelled before they are freed.
void TNUXListViewColumnBarViewInfo::RebuildColumns()
{
    FDragger->Cancel();
    ClearColumns();
    for (TNUXListViewColumn* column : ListView()->Columns()->DrawOrder())
        if (column->Visible())
            FColumns.push_back(CreateColumnViewInfo(column));
}

// Returns null for a column without a view info, which is the normal case for a hidden column.
// Callers have to check for it.
TNUXListViewColumnViewInfo* TNUXListViewColumnBarViewInfo::FindByColumn(TNUXListViewColumn* AColumn) const
{
    for (TNUXListViewColumnViewInfo* info : FColumns)
        if (info->Column() == AColumn)
            return info;
    return nullptr;
}

// Cuts the bar's strip off the top of R, limited to the space available, and leaves the rest to
// the next part. A hidden bar keeps its full width at zero height, so the columns still get
// horizontal positions for the table to use.
void TNUXListViewColumnBarViewInfo::Calculate(TRect& R, Byte AFlags)
{
    TNUXCustomListView* listView = ListView();
    const TNUXListViewColumnsOptions* options = listView->OptionsColumns();
    FBounds = options->Visible() ? TRect{R.Left, R.Top, R.Right, std::min(R.Top + options->Height(), R.Bottom)}
                                 : TRect{R.Left, R.Top, R.Right, R.Top};
    R.Top = FBounds.Bottom;
    // The summary check state is only fetched again when positions or check states changed. In
    // other passes, such as one for a new width, the stored value stays in use.
    if (AFlags & (lvcPositions | lvcCheckStates))
        FHeaderCheckState = listView->OptionsView()->CheckBoxes() ? listView->Items()->GetCheckState() : 0;
    CalculateColumns();
}

void TNUXListViewColumnBarViewInfo::CalculateColumns()
{
    TNUXCustomListView* listView = ListView();
    // Starts again from GetWidth on every pass. The spreading below then works from fresh widths
    // and does not build on its previous result.
    for (TNUXListViewColumnViewInfo* info : FColumns)
        info->SetWidth(info->GetWidth());
    if (listView->OptionsColumns()->AutoWidth()) {
        Integer right = FBounds.Right;
        // With a vertical scroll bar present the columns end 2 pixels before it.
        if (TNUXScrollBar* bar = listView->Table()->VertScrollBar())
            right = bar->Left() - 2;
        Integer total = 0;
        std::vector<TNUXListViewColumnViewInfo*> spread;
        for (TNUXListViewColumnViewInfo* info : FColumns) {
            total += info->Width();
            // The column being resized is left out, so it follows the mouse while the others
            // absorb the difference.
            if (info->Column()->CanResize() && !(FDragger->IsResizing() && FDragger->Column() == info))
                spread.push_back(info);
        }
        Integer remainder = right - FBounds.Left - total;
        // Shares the free space, or the shortage if negative, in equal steps. Three columns of 100
        // in a room of 310 leave 10: the first pass adds 3 to each, and the second has a share of
        // 0, so it hands single pixels out from the left. The result is 104, 103 and 103.
        while (remainder != 0 && !spread.empty()) {
            const Integer before = remainder;
            const Integer share = remainder / Integer(spread.size());
            const Integer step = share != 0 ? share : (remainder > 0 ? 1 : -1);
            for (TNUXListViewColumnViewInfo* info : spread) {
                if (remainder == 0)
                    break;
                // Columns shrink no further than 2 pixels. The remainder is reduced by the change
                // actually made, so what a column at the limit could not give up is asked of the
                // others in the next pass.
                const Integer width = std::max(info->Width() + step, 2);
                remainder -= width - info->Width();
                info->SetWidth(width);
            }
            // No column could change any more, for example because they are at the minimum width.
            // Without this exit the loop would never end.
            if (remainder == before)
                break;
        }
    }
    // The horizontal scroll offset enters here, so the column bounds are already in scrolled view
    // coordinates. Cells and vertical lines take their x values from them without subtracting the
    // offset again.
    TPoint origin{FBounds.Left - listView->Table()->HorzOffset(), FBounds.Top};
    const bool checkBoxes = listView->OptionsView()->CheckBoxes();
    for (size_t i = 0; i < FColumns.size(); ++i) {
        FColumns[i]->SetHeaderCheckState(FHeaderCheckState);
        // Only the first column in display order carries the header check box.
        FColumns[i]->Calculate(origin, FBounds, checkBoxes && i == 0);
    }
}

// AViewInfo is set to null on a miss, so callers may use it without looking at the result.
bool TNUXListViewColumnBarViewInfo::FindColumnViewInfo(const TPoint& P, TNUXListViewColumnViewInfo*& AViewInfo)
{
    for (TNUXListViewColumnViewInfo* info : FColumns)
        if (PtInRect(info->Bounds(), P)) {
            AViewInfo = info;
            return true;
        }
    AViewInfo = nullptr;
    return false;
}

void TNUXListViewColumnBarViewInfo::HitTest(TNUXListViewHitInfo& AInfo)
{
    TNUXListViewColumnViewInfo* info;
    if (FindColumnViewInfo({AInfo.X, AInfo.Y}, info))
        info->HitTest(AInfo);
}

void TNUXListViewColumnBarViewInfo::Draw(TCanvas* ACanvas)
{
    if (IsEmpty(FBounds))
        return;
    const HDC dc = ACanvas->Handle();
    // Undoes the exclusions made below when the method returns, including the early return after
    // custom drawing.
    TClipScope clip(dc, FBounds);
    if (ListView()->DoDrawColumnBar(ACanvas, FBounds))
        return;
    for (TNUXListViewColumnViewInfo* info : FColumns) {
        info->Draw(ACanvas);
        // Each finished column is taken out of the clip region. The fill after the loop then
        // reaches only the space beside the columns, without painting over them and without
        // flicker.
        ExcludeClipRectR(dc, info->Bounds());
    }
    FillRectWithColor(dc, FBounds, ListView()->StyleTable()->GetRowColor(0));
    ListView()->StyleTable()->DrawHeader(dc, FBounds, {mBottom});
}

TCursor TNUXListViewColumnBarViewInfo::GetCursor(Integer X, Integer Y)
{
    // Tested before the hit test, because the mouse may be anywhere during a resize.
    if (FDragger->IsResizing())
        return crHSplit;
    const TNUXListViewHitInfo info = HitTestAt({X, Y});
    if (info.Kind == lvhtHeaderCheckBox)
        return crHandPoint;
    if (info.Kind == lvhtHeaderResize && ListView()->Columns()->Items(info.Index)->CanResize())
        return crHSplit;
    return crDefault;
}

void TNUXListViewColumnBarViewInfo::MouseDown(TMouseButton Button, TShiftState, Integer X, Integer Y)
{
    if (Button == mbLeft)
        MouseDownAt(HitTestAt({X, Y}));
}

void TNUXListViewColumnBarViewInfo::MouseDownAt(const TNUXListViewHitInfo& AInfo)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewColumnViewInfo* info = nullptr;
    FindColumnViewInfo({AInfo.X, AInfo.Y}, info);
    switch (AInfo.Kind) {
    case lvhtHeader: FDragger->BeginDrag(AInfo.X, AInfo.Y, info, TNUXListViewColumnDragger::dkMove); break;
    // State 1 turns all checks off; every other state, a partly checked list included, turns them
    // all on.
    case lvhtHeaderCheckBox: listView->Items()->SetAllChecked(FHeaderCheckState != 1); break;
    case lvhtHeaderResize: FDragger->BeginDrag(AInfo.X, AInfo.Y, info, TNUXListViewColumnDragger::dkResize); break;
    default: break;
    }
}

void TNUXListViewColumnBarViewInfo::MouseMove(TShiftState, Integer X, Integer Y) { FDragger->DragMove(X, Y); }

void TNUXListViewColumnBarViewInfo::MouseUp(TMouseButton Button, TShiftState, Integer X, Integer Y)
{
    // Dragging has to be asked before EndDrag finishes the operation. A press that never became a
    // drag counts as a click, and ClickAt then sorts only for a hit on the plain header area.
    if (Button == mbLeft && !FDragger->Dragging())
        ClickAt(HitTestAt({X, Y}));
    FDragger->EndDrag(X, Y);
}

void TNUXListViewColumnBarViewInfo::ClickAt(const TNUXListViewHitInfo& AInfo)
{
    if (AInfo.Kind == lvhtHeader)
        ListView()->Columns()->Items(AInfo.Index)->ClickSort(KeyboardStateToShiftState());
}

void TNUXListViewColumnBarViewInfo::DblClick(Integer X, Integer Y)
{
    const TNUXListViewHitInfo info = HitTestAt({X, Y});
    if (info.Kind == lvhtHeaderResize)
        ListView()->Columns()->Items(info.Index)->BestFit();
}

// Takes an index into FColumns, or -1 for no target. The early exit keeps a drag within one column
// from repainting the bar on every move.
void TNUXListViewColumnBarViewInfo::SetDropTarget(Integer AIndex)
{
    if (FDropTargetIndex == AIndex)
        return;
    FDropTargetIndex = AIndex;
    for (Integer i = 0; i < ColumnCount(); ++i)
        FColumns[size_t(i)]->SetHighlighted(i == AIndex);
    ListView()->InvalidateRect(FBounds);
}

bool TNUXListViewColumnBarViewInfo::DragOver(Integer X, Integer Y, TNUXListViewColumn*)
{
    TNUXListViewColumnViewInfo* info = nullptr;
    const bool inBar = PtInRect(FBounds, {X, Y});
    FindColumnViewInfo({X, Y}, info);
    const auto it = std::find(FColumns.begin(), FColumns.end(), info);
    // Inside the bar but beside the columns the mark is cleared, yet the result is still true, as
    // the bar as a whole accepts the drag. The search ends at FColumns.end() when info is null,
    // and the condition keeps that position from being used.
    SetDropTarget(inBar && info ? Integer(it - FColumns.begin()) : -1);
    return inBar;
}

void TNUXListViewColumnBarViewInfo::Drop(Integer X, Integer Y, TNUXListViewColumn* AColumn)
{
    TNUXListViewColumnViewInfo* info = nullptr;
    // The dragged column takes the draw index of the column under the mouse. Dropping it on itself
    // or on the empty part of the bar changes nothing.
    if (FindColumnViewInfo({X, Y}, info) && info->Column() != AColumn)
        AColumn->SetDrawIndex(info->Column()->DrawIndex());
}

void TNUXListViewColumnBarViewInfo::DragLeave() { SetDropTarget(-1); }

// --- Items view info -------------------------------------------------------------------------

void TNUXListViewItemsViewInfo::Calculate()
{
    // Builds templates shared by the rows instead of a rectangle per row. Horizontal values are
    // relative to the left of a row's content, and vertical ones start at 0, because Place centres
    // them later. With a check box 13 wide and images 16 wide, the box takes 2 to 15, the image 19
    // to 35, and the text starts at 39.
    TNUXCustomListView* listView = ListView();
    Integer x = 2;
    FCheckBoxRect = {};
    if (listView->OptionsView()->CheckBoxes()) {
        const TSize size = FrameSize(listView->StyleCheckBox()->GetTexture(0));
        FCheckBoxRect = {x, 0, x + size.cx, size.cy};
        x += size.cx + 4;
    }
    TCustomImageList* images = listView->OptionsContent()->Images();
    const Integer imageWidth = images ? images->Width() : 0;
    const Integer imageHeight = images ? images->Height() : 0;
    Integer rightMargin = 2;
    TNUXListViewColumns* columns = listView->Columns();
    // Right and centre alignment need the width of the first column, or of the whole content area
    // when there are no columns.
    const Integer firstWidth =
        columns->Count() > 0 ? columns->ItemsByDrawIndex(0)->Width() : listView->Table()->ContentRect().Width();
    switch (listView->OptionsContent()->ImageAlignment()) {
    case taRightJustify:
        FImageRect = {firstWidth - imageWidth - 4, 0, firstWidth - 4, imageHeight};
        // Keeps the text clear of the image. In a column of 200 with images of 16, the image takes
        // 180 to 196 and the margin of 22 ends the text at 178.
        rightMargin = imageWidth + 4 + 2;
        break;
    case taCenter: {
        // A centred image does not change the margins, so the text shares its space.
        const Integer left = (firstWidth - imageWidth) / 2;
        FImageRect = {left, 0, left + imageWidth, imageHeight};
        break;
    }
    default:
        FImageRect = {x, 0, x + imageWidth, imageHeight};
        // Without an image list the text starts where the image would have been, with no gap.
        if (imageWidth != 0)
            x += imageWidth + 4;
        break;
    }
    FFirstColumnMargins = {x, 0, rightMargin, 0};
    FColumnMargins = {4, 0, 4, 0};
}

// A list without columns is drawn as one cell, and that cell counts as the first. First means
// first in display order, which need not be column index 0.
const TRect& TNUXListViewItemsViewInfo::MarginsOf(Integer AColumnIndex) const
{
    TNUXListViewColumns* columns = ListView()->Columns();
    const bool first = columns->Count() == 0 || columns->ItemsByDrawIndex(0)->Index() == AColumnIndex;
    return first ? FFirstColumnMargins : FColumnMargins;
}

// Moves a template into a row: shifted by the row's left edge and centred between its top and
// bottom. An empty template stays empty, so the drawing code can go on testing with IsEmpty.
TRect TNUXListViewItemsViewInfo::Place(const TRect& ATemplate, const TRect& ARowContentRect)
{
    const Integer height = ATemplate.Height();
    const Integer top = (ARowContentRect.Top + ARowContentRect.Bottom - height) / 2;
    return {ARowContentRect.Left + ATemplate.Left, top, ARowContentRect.Left + ATemplate.Right, top + height};
}

TRect TNUXListViewItemsViewInfo::GetCheckBoxRect(const TRect& ARowContentRect)
{
    return Place(FCheckBoxRect, ARowContentRect);
}

TRect TNUXListViewItemsViewInfo::GetImageRect(const TRect& ARowContentRect) { return Place(FImageRect, ARowContentRect); }

// --- Table -----------------------------------------------------------------------------------

TNUXListViewTableViewInfo::TNUXListViewTableViewInfo(TNUXCustomListView* AListView) : TNUXListViewPartViewInfo(AListView)
{
    FDragHelper = CreateDragHelper();
    FPainter = GetPainterClass().Create(AListView);
    FSelection = New<TNUXListViewSelectionViewInfo>(AListView);
}

TNUXListViewTableViewInfo::~TNUXListViewTableViewInfo()
{
    // The scroll bars hold handlers that point to this object, so they are freed before the
    // members those handlers could reach.
    DestroyScrollBars();
    Free(FSelection);
    Free(FPainter);
    Free(FDragHelper);
}

void TNUXListViewTableViewInfo::BeginUpdate() { ListView()->BeginUpdate(); }

void TNUXListViewTableViewInfo::EndUpdate() { ListView()->EndUpdate(); }

TNUXListViewTableDragHelper* TNUXListViewTableViewInfo::CreateDragHelper()
{
    return New<TNUXListViewTableDragHelper>(ListView());
}

// The measure handler gets the default height by reference and may replace it. Without a change
// the row keeps the default.
Integer TNUXListViewTableViewInfo::MeasureItem(TNUXListViewItem* AItem, Integer ADefaultHeight)
{
    Integer height = ADefaultHeight;
    ListView()->DoMeasure(AItem, height);
    return height;
}

Integer TNUXListViewTableViewInfo::GetDefaultItemHeight() { return ListView()->OptionsContent()->ItemHeight(); }

bool TNUXListViewTableViewInfo::GetHotTrack() { return ListView()->OptionsView()->HotTrackSelection(); }

TNUXListViewPainterClass TNUXListViewTableViewInfo::GetPainterClass() { return ListView()->GetPainterClass(); }

// The order matters. Scroll bars shrink R before it becomes the content area, grouping precedes
// ordering, ordering precedes positions, and the content size needs final positions. The offsets
// are clamped last, so a list that became shorter does not stay scrolled past its end.
void TNUXListViewTableViewInfo::Calculate(TRect& R, Byte AFlags)
{
    FBounds = R;
    PlaceScrollBars(R);
    FContentRect = R;
    if (AFlags & lvcRegroup)
        Regroup();
    if (AFlags & lvcPositions) {
        ListView()->Navigation()->ResetAnchor();
        OrderByGroups();
        CalculateItemPositions();
    }
    FContentSize = GetContentSize();
    FHorzOffset = std::clamp(FHorzOffset, 0, std::max(FContentSize.cx - FContentRect.Width(), 0));
    FVertOffset = std::clamp(FVertOffset, 0, std::max(FContentSize.cy - FContentRect.Height(), 0));
    InvalidateVisibleRange();
}

// The horizontal bar stops short of the vertical one and the other way round, leaving a corner
// that Draw fills. In an area of 200 by 100 with both bars 17 thick, the lengths are 183 and 83.
void TNUXListViewTableViewInfo::PlaceScrollBars(TRect& R)
{
    const Integer horzHeight = FHorzScrollBar ? FHorzScrollBar->Height() : 0;
    const Integer vertWidth = FVertScrollBar ? FVertScrollBar->Width() : 0;
    if (FHorzScrollBar)
        FHorzScrollBar->SetBounds(R.Left, R.Bottom - horzHeight, R.Width() - vertWidth, horzHeight);
    if (FVertScrollBar)
        FVertScrollBar->SetBounds(R.Right - vertWidth, R.Top, vertWidth, R.Height() - horzHeight);
    R.Right -= vertWidth;
    R.Bottom -= horzHeight;
}

void TNUXListViewTableViewInfo::Regroup()
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewGroupInfoList* groups = listView->GroupInfos();
    TNUXListViewItems* items = listView->Items();
    // The items drop their group pointers before the groups are cleared, so none keeps pointing to
    // a removed group. This also leaves the items ungrouped when grouping is switched off.
    for (Integer i = 0; i < items->Count(); ++i)
        items->GetItem(i)->FGroup = nullptr;
    for (Integer g = 0; g < groups->Count(); ++g)
        groups->GetGroup(g)->Items().Clear();
    groups->Clear();
    if (!listView->IsGroupingEnabled())
        return;
    for (Integer i = 0; i < items->Count(); ++i) {
        TNUXListViewItem* item = items->GetItem(i);
        UnicodeString name;
        listView->GetItemGroupName(item, name);
        // Joined without a change report: this is the layout itself.
        item->FGroup = groups->GetOrCreate(name);
        // Items are added in list order, so an existing sort order is preserved inside each group.
        item->FGroup->Items().Add(item);
    }
    if (listView->OptionsBehavior()->SortingMode() != vlsmNone)
        groups->SortByCaption();
}

// Writes the group members back into the item list, group by group, so that each group's rows lie
// next to each other. If A and C belong to the first group and B to the second, A B C becomes A C
// B. The members come from the groups' own lists, so overwriting the item list while reading is
// possible.
void TNUXListViewTableViewInfo::OrderByGroups()
{
    TNUXCustomListView* listView = ListView();
    if (!listView->IsGroupingEnabled())
        return;
    TNUXListViewItems* items = listView->Items();
    TNUXListViewGroupInfoList* groups = listView->GroupInfos();
    Integer position = 0;
    for (Integer g = 0; g < groups->Count(); ++g) {
        TNUXListViewCustomItems& members = groups->GetGroup(g)->Items();
        // The check on position keeps the writes inside the item list.
        for (Integer i = 0; i < members.Count() && position < items->Count(); ++i)
            items->List()[position++] = members.GetItem(i);
    }
}

// Stacks the rows in content coordinates, where 0 is the top of the first row regardless of
// scrolling. Group header and footer belong to the height of their row: a 20 pixel row with a 24
// pixel header is 44 high, and the next row starts at 44. CalculateVisibleRange depends on these
// tops being in ascending order.
void TNUXListViewTableViewInfo::CalculateItemPositions()
{
    TNUXListViewItems* items = ListView()->Items();
    const Integer defaultHeight = GetDefaultItemHeight();
    Integer top = 0;
    for (Integer i = 0; i < items->Count(); ++i) {
        TNUXListViewItem* item = items->GetItem(i);
        const Integer height = MeasureItem(item, defaultHeight) + item->GetHeaderHeight() + item->GetFooterHeight();
        item->SetGeometry(top, height);
        top += height;
    }
}

// The width is at least that of the content area, so narrow columns leave no horizontal scroll
// range. The height is the bottom of the last row, or 0 for an empty list.
TSize TNUXListViewTableViewInfo::GetContentSize()
{
    TNUXCustomListView* listView = ListView();
    Integer width = 0;
    for (Integer i = 0; i < listView->ColumnBar()->ColumnCount(); ++i)
        width += listView->ColumnBar()->Columns(i)->Width();
    TNUXListViewItem* last = listView->Items()->GetItem(listView->GetItemCount() - 1);
    return {std::max(width, FContentRect.Width()), last ? last->Top() + last->Height() : 0};
}

// Returns whether a bar is needed. Max is the last pixel rather than the size: with a page of 300,
// a content of 300 gives Max 299 and no bar, while 301 gives Max 300 and a bar.
bool TNUXListViewTableViewInfo::GetScrollInfo(TScrollBarKind AKind, TNUXScrollInfo& AInfo)
{
    const bool vertical = AKind == sbVertical;
    AInfo.Min = 0;
    AInfo.Max = (vertical ? FContentSize.cy : FContentSize.cx) - 1;
    AInfo.Page = vertical ? FContentRect.Height() : FContentRect.Width();
    AInfo.Position = vertical ? FVertOffset : FHorzOffset;
    return AInfo.Max >= AInfo.Page && AInfo.Max > 0;
}

TNUXScrollBar* TNUXListViewTableViewInfo::MakeScrollBar(TScrollBarKind AKind)
{
    TNUXCustomListView* listView = ListView();
    auto* bar = New<TNUXScrollBar>(listView);
    bar->SetKind(AKind);
    bar->SetSmallChange(Word(AKind == sbVertical ? GetDefaultItemHeight() : 5));
    bar->SetStyle(listView->StyleScrollBar());
    bar->SetOnScroll(AKind == sbVertical ? TScrollEvent(this, &TNUXListViewTableViewInfo::VertScroll)
                                         : TScrollEvent(this, &TNUXListViewTableViewInfo::HorzScroll));
    bar->SetParent(listView);
    return bar;
}

void TNUXListViewTableViewInfo::DestroyScrollBars()
{
    FreeAndNil(FHorzScrollBar);
    FreeAndNil(FVertScrollBar);
}

// Creates, removes and feeds the scroll bars after a layout. Which bars existed before is noted
// first, because a bar that appears or disappears changes the room for the content and calls for a
// full refresh.
void TNUXListViewTableViewInfo::UpdateScrollBars()
{
    TNUXCustomListView* listView = ListView();
    const bool hadHorz = FHorzScrollBar != nullptr, hadVert = FVertScrollBar != nullptr;
    TNUXScrollInfo horz, vert;
    const bool needHorz = GetScrollInfo(sbHorizontal, horz);
    const bool needVert = GetScrollInfo(sbVertical, vert);
    if (!needHorz)
        FreeAndNil(FHorzScrollBar);
    else if (!FHorzScrollBar)
        FHorzScrollBar = MakeScrollBar(sbHorizontal);
    if (!needVert)
        FreeAndNil(FVertScrollBar);
    else if (!FVertScrollBar)
        FVertScrollBar = MakeScrollBar(sbVertical);
    for (auto [bar, info] : {std::pair{FHorzScrollBar, horz}, std::pair{FVertScrollBar, vert}})
        if (bar) {
            bar->SetEnabled(listView->Enabled());
            bar->SetScrollParams(info.Min, info.Max, info.Position, info.Page, true);
        }
    // The setters clamp against the current content size and repaint only if that changes the
    // offset.
    SetHorzOffset(FHorzOffset);
    SetVertOffset(FVertOffset);
    if (hadHorz != (FHorzScrollBar != nullptr) || hadVert != (FVertScrollBar != nullptr)) {
        // Auto-width columns fill the room beside the vertical bar, so they have to be laid out
        // again when a bar comes or goes.
        if (listView->OptionsColumns()->AutoWidth())
            listView->Changed(lvcPositions);
        listView->FullRefresh();
    }
}

// Out-of-range values are clamped instead of rejected: with 500 pixels of content in a view of
// 300, a request for 250 becomes 200. The comparison comes after clamping, so pushing against the
// end causes no repaint.
void TNUXListViewTableViewInfo::SetHorzOffset(Integer AValue)
{
    AValue = std::clamp(AValue, 0, std::max(FContentSize.cx - FContentRect.Width(), 0));
    if (AValue == FHorzOffset)
        return;
    FHorzOffset = AValue;
    OffsetChanged();
}

void TNUXListViewTableViewInfo::SetVertOffset(Integer AValue)
{
    AValue = std::clamp(AValue, 0, std::max(FContentSize.cy - FContentRect.Height(), 0));
    if (AValue == FVertOffset)
        return;
    FVertOffset = AValue;
    OffsetChanged();
}

void TNUXListViewTableViewInfo::OffsetChanged()
{
    TNUXCustomListView* listView = ListView();
    listView->FullRefresh();
    // Scrolling puts another row under a resting mouse without any mouse move, so the hot row is
    // determined again from the cursor position. This needs a window handle for the coordinate
    // conversion.
    if (listView->HandleAllocated()) {
        const TPoint p = listView->ScreenToClient(Mouse.CursorPos());
        TNUXListViewHitInfo info;
        if (PtInRect(FContentRect, p))
            SetHotIndex(HitTestIndex(p.X, p.Y, info));
        listView->Update();
    }
}

void TNUXListViewTableViewInfo::HorzScroll(TObject*, TScrollCode, Integer& ScrollPos)
{
    SetHorzOffset(ScrollPos);
    // Hands the clamped offset back through the reference, so the scroll bar does not keep a
    // position that the table refused.
    ScrollPos = FHorzOffset;
}

void TNUXListViewTableViewInfo::VertScroll(TObject*, TScrollCode, Integer& ScrollPos)
{
    SetVertOffset(ScrollPos);
    ScrollPos = FVertOffset;
}

// Works out the indexes from the row positions and the vertical offset. Ten rows of 20 pixels with
// an offset of 45 and a view height of 100 give a top index of 2, a last index of 7, a last fully
// visible index of 6, a visible count of 5 and a largest top index of 5.
void TNUXListViewTableViewInfo::CalculateVisibleRange()
{
    FVisibleRangeStale = false;
    TNUXListViewItems* items = ListView()->Items();
    const Integer count = items->Count();
    if (count == 0) {
        FTopIndex = 0;
        // An empty list has -1 as its last indexes, so a loop from top to last does not run.
        FLastFullyVisible = FLastIndex = -1;
        FLargestTopIndex = 0;
        FVisibleCount = 0;
        return;
    }
    // Items are ordered by Top: the first row whose bottom is below the top.
    Integer low = 0, high = count - 1;
    // Binary search over the row bottoms. With ten 20 pixel rows and an offset of 45 it tries rows
    // 4, 2 and 1 and ends at row 2, whose bottom of 60 is the first beyond 45. If no bottom lies
    // beyond the offset, it ends at the last row.
    while (low < high) {
        const Integer middle = low + (high - low) / 2;
        TNUXListViewItem* item = items->GetItem(middle);
        if (item->Top() + item->Height() > FVertOffset)
            high = middle;
        else
            low = middle + 1;
    }
    FTopIndex = low;
    const Integer bottom = FVertOffset + FContentRect.Height();
    // Preset to the top row, so at least one row counts as visible even when it is taller than the
    // view. Paging by the visible count can therefore always advance.
    FLastFullyVisible = FTopIndex;
    FLastIndex = FTopIndex;
    for (Integer i = FTopIndex; i < count; ++i) {
        TNUXListViewItem* item = items->GetItem(i);
        if (item->Top() >= bottom)
            break;
        FLastIndex = i;
        if (item->Top() + item->Height() <= bottom)
            FLastFullyVisible = i;
    }
    TNUXListViewItem* last = items->GetItem(count - 1);
    const Integer total = last->Top() + last->Height();
    FLargestTopIndex = count - 1;
    // Walks up from the last row as long as the rows from there to the end still fit. The result
    // is the smallest top index that shows the end of the list, and it is row by row because
    // heights may differ.
    while (FLargestTopIndex > 0 && total - items->GetItem(FLargestTopIndex - 1)->Top() <= FContentRect.Height())
        --FLargestTopIndex;
    FVisibleCount = FLastFullyVisible - FTopIndex + 1;
}

// The four getters recompute the range only when it is marked stale, so several layout changes in
// a row cost one calculation at the next query.
Integer TNUXListViewTableViewInfo::TopIndex()
{
    if (FVisibleRangeStale)
        CalculateVisibleRange();
    return FTopIndex;
}

Integer TNUXListViewTableViewInfo::LargestTopIndex()
{
    if (FVisibleRangeStale)
        CalculateVisibleRange();
    return FLargestTopIndex;
}

Integer TNUXListViewTableViewInfo::LastFullyVisibleIndex()
{
    if (FVisibleRangeStale)
        CalculateVisibleRange();
    return FLastFullyVisible;
}

Integer TNUXListViewTableViewInfo::VisibleRowCount()
{
    if (FVisibleRangeStale)
        CalculateVisibleRange();
    return FVisibleCount;
}

void TNUXListViewTableViewInfo::SetHotIndex(Integer Value)
{
    if (FHotIndex == Value)
        return;
    FHotIndex = Value;
    // The index is kept even without hot tracking, but only with it does the look of a row depend
    // on the index, so only then is a repaint needed.
    if (GetHotTrack())
        ListView()->InvalidateRect(FContentRect);
}

void TNUXListViewTableViewInfo::GetRowRect(Integer AIndex, TRect& R)
{
    TNUXListViewItem* item = ListView()->Items()->GetItem(AIndex);
    R = item ? item->GetRowRect() : TRect{};
}

void TNUXListViewTableViewInfo::GetCellRect(Integer AIndex, Integer AColumnIndex, TRect& R)
{
    // Cleared first, so an invalid row, an invalid column or a hidden column yields an empty
    // rectangle, which callers test with IsEmpty.
    R = {};
    TNUXListViewItem* item = ListView()->Items()->GetItem(AIndex);
    TNUXListViewColumns* columns = ListView()->Columns();
    if (!item || !columns->IsValidIndex(AColumnIndex))
        return;
    TNUXListViewColumnViewInfo* info = ListView()->ColumnBar()->FindByColumn(columns->Items(AColumnIndex));
    if (!info)
        return;
    const TRect content = item->GetContentRect();
    // The x values come from the header, the y values from the row without its group header and
    // footer. Both are in view coordinates.
    R = {info->Bounds().Left, content.Top, info->Bounds().Right, content.Bottom};
}

void TNUXListViewTableViewInfo::HitTest(TNUXListViewHitInfo& AInfo)
{
    if (!PtInRect(FContentRect, {AInfo.X, AInfo.Y}))
        return;
    // Rows are found in content coordinates, so the origin is subtracted for the search. The
    // item's own hit test gets the original view point.
    const TPoint origin = Origin();
    TNUXListViewItem* item;
    if (ListView()->Items()->FindItemAtPoint({AInfo.X - origin.X, AInfo.Y - origin.Y}, item))
        item->HitTest({AInfo.X, AInfo.Y}, AInfo);
}

Integer TNUXListViewTableViewInfo::HitTestIndex(Integer X, Integer Y, TNUXListViewHitInfo& AInfo)
{
    AInfo = HitTestAt({X, Y});
    // Only hits on a cell, a check box or an image yield a row index. Hits on other areas give -1,
    // while AInfo still tells the caller what was hit.
    return AInfo.Kind == lvhtCell || AInfo.Kind == lvhtCheckBox || AInfo.Kind == lvhtImage ? AInfo.Index : -1;
}

TCursor TNUXListViewTableViewInfo::GetCursor(Integer X, Integer Y)
{
    TNUXListViewHitInfo info;
    const Integer id = HitTestIndex(X, Y, info);
    TCursor cursor = info.Kind == lvhtCheckBox ? crHandPoint : crDefault;
    // The cursor is passed on as a proposal that the handler may replace.
    ListView()->DoGetCursor(X, Y, id, cursor);
    return cursor;
}

// --- Painting --------------------------------------------------------------------------------

void TNUXListViewTableViewInfo::Draw(TCanvas* ACanvas)
{
    TNUXCustomListView* listView = ListView();
    const HDC dc = ACanvas->Handle();
    // The corner lies outside the content area, so it is drawn before the clip is set.
    if (FHorzScrollBar && FVertScrollBar)
        FPainter->DrawScrollBarCorner(ACanvas, {FVertScrollBar->Left(), FHorzScrollBar->Top(), FVertScrollBar->BoundsRect().Right,
                                                FHorzScrollBar->BoundsRect().Bottom});
    if (IsEmpty(FContentRect))
        return;
    TClipScope clip(dc, FContentRect);
    const TRect clipBox = ClipBoxOf(dc);
    TNUXListViewItems* items = listView->Items();
    Integer index = TopIndex();
    // Converts the top row's position to view coordinates. With a content top of 20, an offset of
    // 45 and a row top of 40 the result is 15, so the row starts 5 pixels above the area and the
    // clip cuts it off.
    Integer top = FContentRect.Top - FVertOffset + (items->Count() > 0 ? items->GetItem(index)->Top() : 0);
    for (; index < items->Count() && top < clipBox.Bottom; ++index) {
        TNUXListViewItem* item = items->GetItem(index);
        const TRect row{FContentRect.Left, top, FContentRect.Right, top + item->Height()};
        top = row.Bottom;
        // Rows above the area to repaint are passed over, but top has already moved on, so the
        // following rows keep their place.
        if (row.Bottom <= clipBox.Top)
            continue;
        // The header and footer exclude their rectangles from the clip region. Restoring per row
        // keeps those exclusions from affecting the rows that follow.
        const Integer saved = SaveDC(dc);
        FPainter->DrawGroupHeader(ACanvas, item->GetHeaderRect(), item);
        const TRect content = item->GetContentRect();
        FPainter->DrawRowBackground(ACanvas, content, index);
        FPainter->DrawRow(ACanvas, content, index);
        FPainter->DrawRowLines(ACanvas, content, index);
        FPainter->DrawGroupFooter(ACanvas, item->GetFooterRect());
        RestoreDC(dc, saved);
    }
    // Empty rows continue below the last item.
    for (const Integer height = GetDefaultItemHeight(); top < clipBox.Bottom; ++index) {
        const TRect row{FContentRect.Left, top, FContentRect.Right, top + height};
        top = row.Bottom;
        FPainter->DrawRowBackground(ACanvas, row, index);
        FPainter->DrawRowLines(ACanvas, row, index);
    }
    // Drawn after the rows, whose backgrounds would otherwise cover the lines. They also run
    // through the empty rows.
    FPainter->DrawVertLines(ACanvas, FContentRect);
    const TNUXListViewSelectionFocus focus = listView->OptionsSelection()->Focus();
    if (TNUXListViewItem* focused = listView->FocusedItem(); focused && focus != lvsNone) {
        TRect frame = focused->GetContentRect();
        // The row frame is replaced by the cell's. If the focused column has no view info the
        // frame becomes empty, and no focus is drawn.
        if (focus == lvsfCell)
            GetCellRect(focused->Index(), listView->FocusedColumn(), frame);
        if (!IsEmpty(frame))
            DrawFocusRect(dc, frame, ACanvas->Font()->Color());
    }
    // The selection rectangle comes last, so it is blended over the finished rows. Its frame is
    // drawn after the blend and keeps the full colour.
    if (FSelection->Visible && !IsEmpty(FSelection->Rect)) {
        const TColor color = listView->StyleTable()->GetColor(11);
        auto* layer = New<TBitmap>();
        layer->SetPixelFormat(pf32bit);
        layer->SetSize(FSelection->Rect.Width(), FSelection->Rect.Height());
        FillRectWithColor(layer->Canvas()->Handle(), {0, 0, layer->Width(), layer->Height()}, color);
        AlphaBlendBitmap(dc, layer, FSelection->Rect, 100, false);
        Free(layer);
        FrameRectWithColor(dc, FSelection->Rect, color);
    }
}

void TNUXListViewPainter::DrawRowBackground(TCanvas* ACanvas, const TRect& R, Integer AIndex)
{
    FillRectWithColor(ACanvas->Handle(), R, ListView()->GetRowColor(AIndex));
}

void TNUXListViewPainter::DrawRow(TCanvas* ACanvas, const TRect& R, Integer AIndex)
{
    TNUXCustomListView* listView = ListView();
    TNUXListViewItem* item = listView->Items()->GetItem(AIndex);
    TRect row = R;
    // A handler that returns true has drawn the row itself, and the default drawing is skipped. It
    // works on a copy, so R stays as passed.
    if (listView->DoDrawLine(ACanvas, row, AIndex, item))
        return;
    ACanvas->Font()->Assign(listView->Font());
    ACanvas->Font()->SetColor(listView->GetTextColor(AIndex));
    ACanvas->Brush()->SetStyle(bsClear);
    TNUXListViewColumnBarViewInfo* bar = listView->ColumnBar();
    const HDC dc = ACanvas->Handle();
    // The texts go straight to the DC, past the canvas's brush.
    SetBkMode(dc, TRANSPARENT);
    // Without columns the whole row is one cell. The null column makes DrawCell use column index 0
    // and left alignment.
    if (bar->ColumnCount() == 0) {
        DrawCell(ACanvas, row, AIndex, item, nullptr, true);
        return;
    }
    const TRect clipBox = ClipBoxOf(dc);
    const TNUXListViewColumn* first = listView->Columns()->ItemsByDrawIndex(0);
    for (Integer i = 0; i < bar->ColumnCount(); ++i) {
        TNUXListViewColumnViewInfo* info = bar->Columns(i);
        const TRect cell{info->Bounds().Left, row.Top, info->Bounds().Right, row.Bottom};
        // Columns scrolled out of view or outside the area to repaint are skipped, which saves the
        // text and handler calls for them.
        if (IsEmpty(Intersection(cell, clipBox)))
            continue;
        // Keeps content that is wider than its cell from running into the next column.
        TClipScope clip(dc, cell);
        DrawCell(ACanvas, cell, AIndex, item, info->Column(), info->Column() == first);
    }
}

void TNUXListViewPainter::DrawCell(TCanvas* ACanvas, const TRect& R, Integer AIndex, TNUXListViewItem* AItem,
                                   TNUXListViewColumn* AColumn, bool AFirst)
{
    TNUXCustomListView* listView = ListView();
    const Integer columnIndex = AColumn ? AColumn->Index() : 0;
    listView->DoDrawCellBackground(R, AIndex, columnIndex);
    // Check box and image belong to the row but are drawn inside the first cell, so they are
    // clipped with it and follow its column when it is moved.
    if (AFirst) {
        DrawCheckBox(ACanvas, AItem->GetCheckBoxRect(), AItem->Checked(), listView->Enabled() && AItem->Enabled());
        DrawImage(ACanvas, AItem->GetImageRect(), AItem);
    }
    const TRect& margins = AFirst ? listView->ItemsViewInfo()->FirstColumnMargins()
                                  : listView->ItemsViewInfo()->ColumnMargins();
    const TRect text{R.Left + margins.Left, R.Top + margins.Top, R.Right - margins.Right, R.Bottom - margins.Bottom};
    DrawCellText(ACanvas, text, AIndex, AItem, columnIndex, AColumn ? AColumn->TextAlign() : taLeftJustify);
}

void TNUXListViewPainter::DrawImage(TCanvas* ACanvas, const TRect& R, TNUXListViewItem* AItem)
{
    TCustomImageList* images = ListView()->OptionsContent()->Images();
    if (images && AItem->ImageIndex() >= 0 && !IsEmpty(R))
        images->Draw(ACanvas, R.Left, R.Top, AItem->ImageIndex(), true);
}

void TNUXListViewPainter::DrawCellText(TCanvas* ACanvas, const TRect& R, Integer AIndex, TNUXListViewItem* AItem,
                                       Integer AColumnIndex, TAlignment AAlignment)
{
    TNUXCustomListView* listView = ListView();
    // The canvas font is shared by the cells of a row, and PrepareFont may change it for one of
    // them. Saving the style here and restoring it at the end keeps bold or underline from
    // spreading to the next cell.
    const TFontStyles style = ACanvas->Font()->Style();
    listView->PrepareFont(ACanvas->Font(), AIndex, AColumnIndex, AAlignment);
    if (!listView->DoDrawCell(R, AIndex, AColumnIndex)) {
        UnicodeString text;
        AItem->GetText(AColumnIndex, text);
        const UnicodeString& search = listView->Navigation()->SearchText();
        // Highlights the incremental search only in the active row and the searched column. The
        // marked part always starts at the first character, so a search text of 3 characters marks
        // the first 3.
        if (!search.empty() && AItem == listView->GetActiveItem() &&
            AColumnIndex == listView->OptionsBehavior()->IncrementalSearchColumnIndex())
            WideTextOutHighlighted(ACanvas->Handle(), text, R, AAlignment, taVerticalCenter, true, 0,
                                   Integer(search.size()), listView->StyleTable()->GetColor(3),
                                   listView->StyleTable()->GetColor(4));
        else
            WideTextOut(ACanvas->Handle(), text, R, AAlignment, taVerticalCenter, true);
    }
    ACanvas->Font()->SetStyle(style);
}

void TNUXListViewPainter::DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AChecked, bool AEnabled)
{
    if (!IsEmpty(R))
        ListView()->StyleCheckBox()->Draw(ACanvas->Handle(), R, AEnabled ? 0 : 3, AChecked ? 1 : 0);
}

void TNUXListViewPainter::DrawScrollBarCorner(TCanvas* ACanvas, const TRect& R)
{
    ListView()->StyleScrollBar()->DrawBackground(ACanvas->Handle(), R);
}

// The line takes the bottom pixel row inside R, so it adds nothing to the row height.
void TNUXListViewPainter::DrawRowLines(TCanvas* ACanvas, const TRect& R, Integer)
{
    if (ListView()->OptionsView()->Cells().Contains(vlcHorz))
        FillRectWithColor(ACanvas->Handle(), {R.Left, R.Bottom - 1, R.Right, R.Bottom}, ListView()->StyleTable()->GetColor(0));
}

void TNUXListViewPainter::DrawVertLines(TCanvas* ACanvas, const TRect& R)
{
    TNUXCustomListView* listView = ListView();
    if (!listView->OptionsView()->Cells().Contains(vlcVert))
        return;
    const TColor color = listView->StyleTable()->GetColor(0);
    TNUXListViewColumnBarViewInfo* bar = listView->ColumnBar();
    for (Integer i = 0; i < bar->ColumnCount(); ++i) {
        // The line takes the last pixel column inside the header bounds, so it lines up with the
        // header and already follows horizontal scrolling.
        const Integer x = bar->Columns(i)->Bounds().Right - 1;
        FillRectWithColor(ACanvas->Handle(), {x, R.Top, x + 1, R.Bottom}, color);
    }
}

void TNUXListViewPainter::DrawGroupFooter(TCanvas* ACanvas, const TRect& R)
{
    if (IsEmpty(R))
        return;
    FillRectWithColor(ACanvas->Handle(), R, ListView()->StyleTable()->GetColor(5));
    // Protects the finished footer from later drawing for this row, until the caller restores the
    // DC.
    ExcludeClipRectR(ACanvas->Handle(), R);
}

void TNUXListViewPainter::DrawGroupHeader(TCanvas* ACanvas, const TRect& R, TNUXListViewItem* AItem)
{
    TNUXListViewGroupInfo* group = AItem->Group();
    if (!group || IsEmpty(R))
        return;
    TNUXCustomListView* listView = ListView();
    const HDC dc = ACanvas->Handle();
    // Starts one pixel higher, so that the top border covers the last pixel line of the row above
    // instead of doubling it.
    listView->StyleTable()->DrawGroupHeader(dc, {R.Left, R.Top - 1, R.Right, R.Bottom}, {mTop, mBottom});
    const TRect box = AItem->GetGroupCheckBoxRect();
    // The check box shows two states only: every state other than 0 is drawn as checked.
    DrawCheckBox(ACanvas, box, group->GetCheckState() != 0, listView->Enabled());
    ACanvas->Font()->Assign(listView->StyleTable()->GroupHeaderFont());
    ACanvas->Brush()->SetStyle(bsClear);
    // Without a group check box the caption moves to the left edge of the header.
    const Integer left = IsEmpty(box) ? R.Left : box.Right;
    WideTextOut(dc, group->Caption(), {left + 4, R.Top + 1, R.Right - 4, R.Bottom - 1}, taLeftJustify,
                taVerticalCenter, false);
    // The row content is drawn after the header, so the header area is excluded to keep it from
    // being painted over.
    ExcludeClipRectR(dc, R);
}

} // namespace v3
