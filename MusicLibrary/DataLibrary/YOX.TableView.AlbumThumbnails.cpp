/*
 * Shows groups as lines of equal thumbnails, with an expanded group's rows at full width below it.
 * AddNodes flattens the tree into one cell list, CalculateRowViewInfos settles the one thumbnail
 * size, and PlaceViewItems turns list order into positions, so they must run in that order. Arrow
 * keys, select-all and the rubber band work on the same list, and keys rely on cells of one line
 * sharing the same Top. Cell positions are relative to the items' origin, which is added only when
 * bounds are asked for. The drawing objects are shared by the cells and set up anew for each.
 */
#include "MusicLibrary/DataLibrary/YOX.TableView.AlbumThumbnails.h"

#include "MusicLibrary/DataLibrary/YOX.TableView.h"
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Windows.h"

IMPLEMENT_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentCell)
IMPLEMENT_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentNodeCellViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentViewInfo)
IMPLEMENT_CLASS(TYOXTableViewSubClassAlbumThumbnailsNavigationController)
IMPLEMENT_CLASS(TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject)

// --- Cells ---------------------------------------------------------------------------

TRect TYOXTableViewSubClassAlbumThumbnailsContentCell::GetBounds() const
{
    // With the origin at (10, 50), a 160 by 200 cell at left 165, top 0 gets {175, 50, 335, 250}.
    if (FWidth == 0)
        return inherited::GetBounds();
    const TPoint origin = FViewInfo->Owner()->GetViewItemsOrigin();
    return {origin.X + FLeft, origin.Y + FTop, origin.X + FLeft + FWidth, origin.Y + FTop + FHeight};
}

// --- Thumbnail -----------------------------------------------------------------------

TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::
    TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo(TYOXTableViewSubClassContentViewInfo* AOwner,
                                                                     TYOXTableViewSubClass* ASubClass)
    : TYOXTableViewSubClassCustomGroupDetailsViewInfo(AOwner, ASubClass), FContent(AOwner)
{
}

void TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::Initialize(TObject* AData)
{
    inherited::Initialize(AData);
    TYOXTableViewGroup* group = Group();
    // There is no group while the layout measures with null data, so the selection then falls back
    // to false.
    FSelected = group && group->Selected();
    FExpandButtonVisible = true;
}

bool TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::IsGroupFocused() const
{
    // The data test comes first: without it, null data would equal a null focused object and count
    // as focused.
    return FData && FSubClass->Focused() && FSubClass->FocusedObject() == FData;
}

TRect TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::GetContentOffsets()
{
    return FSubClass->ScaleFactor()->Apply(Painter()->StyleTableView()->ThumbnailsContentOffsets()->Value());
}

void TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::PrepareCanvas(TCanvas* ACanvas)
{
    Painter()->PrepareCanvasForThumbnail(ACanvas, FSelected, IsGroupFocused());
}

void TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::DrawPreview(TCanvas* ACanvas, const TRect& R,
                                                                                   IKUBImage* APreview)
{
    Painter()->DrawThumbnailPreview(ACanvas, R, APreview);
}

void TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::CalculateContent(const TRect& R)
{
    inherited::CalculateContent(R);
    const TSize size = Painter()->GetThumbnailExpandButtonSize();
    if (FLines.empty()) {
        // In the picture's bottom-right corner.
        const TRect padding = Painter()->GetThumbnailsContentPadding();
        // With the picture ending at 160, a padding of 4 and a button 16 wide, the button spans
        // 140 to 156.
        const Integer right = FPreviewRect.Right - padding.Right, bottom = FPreviewRect.Bottom - padding.Bottom;
        FExpandButtonRect = {right - size.cx, bottom - size.cy, right, bottom};
        return;
    }
    // At the cell's right end, beside the lines, which end before it.
    FExpandButtonRect =
        CentredBox(R.Right - size.cx, FLines.front()->Bounds().Top, FLines.back()->Bounds().Bottom, size);
    // A cell 160 wide with a button of 16 and a gap of 5 leaves text up to 139. A line ending at
    // 150 is cut there; one ending at 100 keeps its width.
    const Integer textRight = FWidth - size.cx - FSubClass->ScaleFactor()->Apply(5);
    for (TYOXTableViewSubClassGroupDetailsViewItem* line : FLines) {
        TRect b = line->Bounds();
        b.Right = std::min(b.Right, textRight);
        line->SetBounds(b);
    }
}

void TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::DoDraw(TCanvas* ACanvas)
{
    TYOXTableViewGroup* group = Group();
    if (!group)
        return;
    TYOXTableViewSubClassPainter* painter = Painter();
    // An open thumbnail reaches down to its rows.
    TRect bounds = Bounds();
    // The extension equals the gap PlaceViewItems leaves before the first row, so background and
    // rows meet.
    if (group->Expanded())
        bounds.Bottom += painter->GetThumbnailsCellSpacing();
    const bool focused = IsGroupFocused();
    painter->DrawThumbnailBackground(ACanvas, bounds, FSelected, focused);
    DrawGroupPreview(ACanvas);
    PrepareCanvas(ACanvas);
    DrawLines(ACanvas);
    painter->DrawThumbnailExpandButton(ACanvas, FExpandButtonRect, group->Expanded(), FSelected);
    if (group->Expanded()) {
        painter->DrawThumbnailPreviewBayonets(ACanvas, bounds);
        // Removing the extended area from the clip region keeps later drawing on this canvas off
        // the strip below the cell. It has to come last, because it would block this thumbnail's
        // own drawing as well.
        ExcludeClipRectByRect(ACanvas->Handle(), bounds);
    }
}

void TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo::DoCalculateHitTest(const TPoint& AHitPoint,
                                                                                          const TRect& ABounds,
                                                                                          TNUXHitTestInfo* AInfo)
{
    if (!Group())
        return;
    // The button is tested before the lines and returns at once, so a point on it never reports a
    // line too.
    if (PtInRect(FExpandButtonRect, AHitPoint)) {
        AInfo->SetIsExpandable(true);
        AInfo->SetCursor(crHandPoint);
        AInfo->SetHitObjectFlag(TYOXTableViewSubClassHitTest::HitFlagGroupDetails, true);
        return;
    }
    for (TYOXTableViewSubClassGroupDetailsViewItem* line : FLines)
        if (PtInRect(line->Bounds(), AHitPoint)) {
            line->GetHitTest(AHitPoint, TPoint{ABounds.Left, ABounds.Top}, AInfo);
            return;
        }
}

// --- Rows ----------------------------------------------------------------------------

void TYOXTableViewSubClassAlbumThumbnailsContentNodeCellViewInfo::Initialize(TObject* AData)
{
    inherited::Initialize(AData);
    // The object is reused from row to row, so the previous row's index must be cleared before any
    // early return.
    FIndexInGroup = -1;
    TNUXTreeListNode* node = Node();
    if (!node || !node->Group())
        return;
    TNUXTreeListNodeList* links = node->Group()->Links();
    // A linear search, so setting up a row costs more the further down its group it stands.
    for (Integer i = 0; i < links->Count(); ++i)
        if (links->Items(i) == node) {
            FIndexInGroup = i;
            break;
        }
}

void TYOXTableViewSubClassAlbumThumbnailsContentNodeCellViewInfo::DoDraw(TCanvas* ACanvas)
{
    inherited::DoDraw(ACanvas);
    TNUXTreeListNode* node = Node();
    if (!node || !node->Group() || FIndexInGroup < 0)
        return;
    auto* painter = static_cast<TYOXTableViewSubClassPainter*>(Painter());
    // The two tests are independent: the single row of a one-row group has index 0 and is also the
    // last, and gets both lines.
    if (FIndexInGroup == 0)
        painter->DrawThumbnailContentSeparator(ACanvas, TRect{0, 0, FWidth, 1});
    if (FIndexInGroup == node->Group()->Links()->Count() - 1)
        painter->DrawThumbnailContentSeparator(ACanvas, TRect{0, FHeight - 1, FWidth, FHeight});
}

// --- Content -------------------------------------------------------------------------

TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::~TYOXTableViewSubClassAlbumThumbnailsContentViewInfo()
{
    // Owned here; the cells only refer to it.
    Free(FThumnailViewInfo);
}

void TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::AfterConstruction()
{
    inherited::AfterConstruction();
    // One object serves every group cell, so it must exist before AddNodes puts it into the list.
    FThumnailViewInfo = New<TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo>(
        this, static_cast<TYOXTableViewSubClass*>(SubClass()));
}

TYOXTableViewSubClassPainter* TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::Painter() const
{
    return static_cast<TYOXTableViewSubClassPainter*>(SubClass()->Painter());
}

TYOXTableViewSubClassAlbumThumbnailsContentCell* TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::Cell(
    Integer AIndex) const
{
    // The unchecked cast holds because CreateViewItemList makes a list of exactly this cell class.
    // The index must be within the list.
    return static_cast<TYOXTableViewSubClassAlbumThumbnailsContentCell*>(FViewItems->Items(AIndex));
}

TNUXTreeListSubClassContentCellList* TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::CreateViewItemList()
{
    return New<TNUXTreeListSubClassContentCellListOf<TYOXTableViewSubClassAlbumThumbnailsContentCell>>(this);
}

TNUXTreeListSubClassContentNodeCellViewInfo* TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::CreateNodeViewInfo()
{
    return New<TYOXTableViewSubClassAlbumThumbnailsContentNodeCellViewInfo>(this);
}

// Walks depth first and starts a thumbnail whenever the group differs from the previous child's.
// Children of groups A, A, B give A, its two rows, B and its row when both are expanded. Children
// must therefore arrive ordered by group, or a group that comes back gets a second thumbnail.
void TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::AddNodes(TNUXTreeListNode* AParent)
{
    if (AParent->ChildrenCount() == 0)
        return;
    TNUXTreeListGroup* previous = nullptr;
    for (TNUXTreeListNode* child : *AParent->SubNodes()) {
        TNUXTreeListGroup* group = child->Group();
        if (group && group != previous)
            FViewItems->Add(group, FThumnailViewInfo);
        // Set before the collapsed test below; otherwise each further child of a collapsed group
        // would add its thumbnail again.
        previous = group;
        if (group && !group->Expanded())
            continue;
        // Only rows enter this list, while the view items also hold groups, so an index into one
        // does not fit the other.
        FAbsoluteVisibleNodes->Add(child);
        FViewItems->Add(child, FNodeViewInfo);
        if (child->Expanded())
            AddNodes(child);
    }
}

void TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::CalculateClientPadding()
{
    FClientBounds = RectShrinkByMargins(FClientBounds, Painter()->GetThumbnailsContentPadding());
}

void TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::CalculateRowViewInfos()
{
    inherited::CalculateRowViewInfos();
    auto* view = static_cast<TYOXTableViewSubClass*>(SubClass());
    // The zoom is a percentage on top of the screen scaling: at 150% scaling 160 becomes 240, and
    // a zoom of 50 makes it 120.
    const Integer width = MulDiv(view->ScaleFactor()->Apply(160), view->ThumbnailZoomFactor(), 100);
    // Measured without a group, so the height is common to all thumbnails and does not depend on
    // one group's data. The first pass runs with height 0 only to learn the height, the second
    // lays out at the final size.
    FThumnailViewInfo->Initialize(nullptr);
    FThumnailViewInfo->Calculate(width, 0);
    const Integer height = FThumnailViewInfo->MeasureHeight();
    FThumnailViewInfo->Calculate(width, height);
    FThumbnailSize = {width, height};
}

void TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::PlaceViewItems()
{
    const Integer w = FThumbnailSize.cx, h = FThumbnailSize.cy;
    const Integer spacing = Painter()->GetThumbnailsCellSpacing();
    // A view narrower than one thumbnail still gets content wide enough for it, and then holds one
    // per line.
    FContentSize.cx = std::max(FContentSize.cx, w);
    // Judged by the cell's data, because the widths that mark a thumbnail are only assigned in the
    // loop below.
    auto isThumbnail = [&](Integer i) { return dynamic_cast<TNUXTreeListGroup*>(Cell(i)->Data()) != nullptr; };
    const Integer count = FViewItems->Count();
    Integer y = 0;
    bool afterThumbnails = false;
    // The index advances inside the body, as one pass may place a whole line of thumbnails.
    for (Integer i = 0; i < count;) {
        if (isThumbnail(i)) {
            if (i > 0)
                y += spacing;
            // A line of thumbnails; the first always fits.
            Integer x = 0;
            // With thumbnails of 160, spacing 5 and content 500 wide, cells go to 0, 165 and 330;
            // the next would end at 655 and starts a new line. An expanded group also ends the
            // line, since its rows come next in the list.
            do {
                TYOXTableViewSubClassAlbumThumbnailsContentCell* cell = Cell(i++);
                cell->SetLeft(x);
                cell->SetWidth(w);
                cell->SetTop(y);
                cell->SetHeight(h);
                x += w + spacing;
            } while (i < count && isThumbnail(i) && x + w <= FContentSize.cx);
            y += h;
            afterThumbnails = true;
            continue;
        }
        // One gap parts the thumbnails from the first row, and rows then follow without gaps. A
        // thumbnail 200 high with spacing 5 and two rows of 20 puts the rows at 205 and 225 and
        // the next thumbnails at 250.
        if (afterThumbnails)
            y += spacing;
        afterThumbnails = false;
        TYOXTableViewSubClassAlbumThumbnailsContentCell* cell = Cell(i++);
        cell->SetLeft(0);
        // Zero is what makes GetBounds treat the cell as a row.
        cell->SetWidth(0);
        cell->SetTop(y);
        cell->SetHeight(cell->MeasureHeight());
        y += cell->Height();
    }
    // Needs the final positions of all cells, so it follows the loop.
    FViewItems->UpdateVisibleBounds();
}

TNUXCompoundControlSubClassDragObject* TYOXTableViewSubClassAlbumThumbnailsContentViewInfo::CreateDragObject(
    TNUXHitTestInfo*)
{
    // A band selects several cells at once, so single selection and an empty view get none.
    if (FViewItems->Count() == 0 || !SubClass()->OptionsSelection()->MultiSelect())
        return nullptr;
    return New<TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject>();
}

// --- Navigation ----------------------------------------------------------------------

Integer TYOXTableViewSubClassAlbumThumbnailsNavigationController::ThumbnailZoomFactor() const
{
    // The view holds the zoom and CalculateRowViewInfos reads it there, so no copy is kept here.
    return static_cast<TYOXTableViewSubClass*>(SubClass())->ThumbnailZoomFactor();
}

void TYOXTableViewSubClassAlbumThumbnailsNavigationController::SetThumbnailZoomFactor(Integer Value)
{
    static_cast<TYOXTableViewSubClass*>(SubClass())->SetThumbnailZoomFactor(Value);
}

void TYOXTableViewSubClassAlbumThumbnailsNavigationController::KeyDown(Word Key, TShiftState Shift)
{
    if (!Shift.Contains(ssCtrl) && MoveInGrid(Key, Shift)) {
        // Hover follows the new focus.
        POINT cursor{};
        // The move may bring another cell under a resting pointer. The position arrives in screen
        // coordinates and must be converted for the hit test.
        GetCursorPos(&cursor);
        Controller()->UpdateHitTest(SubClass()->ScreenToClient(TPoint{cursor.x, cursor.y}));
        return;
    }
    inherited::KeyDown(Key, Shift);
}

bool TYOXTableViewSubClassAlbumThumbnailsNavigationController::MoveInGrid(Word Key, TShiftState Shift)
{
    if (Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN)
        return false;
    // Only a focused group is handled here; with a row focused, the key goes on to the tree list.
    auto* group = dynamic_cast<TNUXTreeListGroup*>(FocusedObject());
    auto* content = dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsContentViewInfo*>(SubClass()->ContentViewInfo());
    if (!group || !content)
        return false;
    const Integer count = content->ViewItems()->Count();
    Integer current = -1;
    for (Integer i = 0; i < count && current < 0; ++i)
        if (content->Cell(i)->Data() == group)
            current = i;
    if (current < 0)
        return false;
    TYOXTableViewSubClassAlbumThumbnailsContentCell* focused = content->Cell(current);
    Integer target = -1;
    if (Key == VK_LEFT || Key == VK_RIGHT) {
        const Integer next = current + (Key == VK_RIGHT ? 1 : -1);
        // Left and right stay on their line: at its end the neighbour has another Top, so the
        // focus stays put.
        if (next >= 0 && next < count && content->Cell(next)->Top() == focused->Top())
            target = next;
    } else {
        const Integer step = Key == VK_DOWN ? 1 : -1;
        Integer k = current + step;
        // Skips the rest of the current line, so k ends on the nearest cell of the line above or
        // below.
        while (k >= 0 && k < count && content->Cell(k)->Top() == focused->Top())
            k += step;
        if (k >= 0 && k < count) {
            const Integer line = content->Cell(k)->Top();
            // Looks for the same column, and without a match the last cell walked remains the
            // target. With seven thumbnails, three per line, Down from index 1 reaches 4, while
            // Down from 4 finds only 6. The target may also be a row of an expanded group.
            for (; k >= 0 && k < count && content->Cell(k)->Top() == line; k += step) {
                target = k;
                if (content->Cell(k)->Left() == focused->Left())
                    break;
            }
        }
    }
    if (target >= 0) {
        TObject* object = content->Cell(target)->Data();
        // The range starts at the group that had the focus before the key.
        if (MultiSelect() && Shift.Contains(ssShift))
            SelectRange(group, object, Shift);
        else
            SetFocusedObject(object, true, true);
    }
    // Also true when there was nowhere to go, so the tree list does not act on an arrow at the
    // grid's edge.
    return true;
}

void TYOXTableViewSubClassAlbumThumbnailsNavigationController::SelectAll()
{
    auto* content = dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsContentViewInfo*>(SubClass()->ContentViewInfo());
    if (!content) {
        inherited::SelectAll();
        return;
    }
    const Integer count = content->ViewItems()->Count();
    if (count == 0)
        return;
    TNUXTreeListSubClass* view = SubClass();
    view->BeginUpdate();
    try {
        // Rows of a collapsed group have no cell, so only the group itself is passed for them.
        for (Integer i = 0; i < count; ++i)
            SelectObject(content->Cell(i)->Data(), smSelect);
        // An existing focus is left where it is.
        if (!FocusedObject())
            SetFocusedObject(content->Cell(0)->Data(), false, false);
    } catch (...) {
        // Each BeginUpdate needs its EndUpdate even when a selection throws, or the view would
        // stay in its update state.
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
}

// --- Rubber band ---------------------------------------------------------------------

TYOXTableViewSubClass* TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject::ViewSubClass() const
{
    return static_cast<TYOXTableViewSubClass*>(SubClass());
}

TYOXTableViewSubClassAlbumThumbnailsContentViewInfo*
TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject::ContentViewInfo() const
{
    // Null when the view shows another kind of content, so callers must check.
    return dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsContentViewInfo*>(ViewSubClass()->ContentViewInfo());
}

bool TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject::DragStart()
{
    TYOXTableViewSubClassAlbumThumbnailsContentViewInfo* content = ContentViewInfo();
    if (!content)
        return false;
    const TPoint origin = content->ViewItemsOrigin();
    // Kept relative to the items, so the start scrolls with them: a press at 300 with the origin
    // at 50 is stored as 250, and shows at 200 once the origin has moved to -50.
    FCapturePoint = {MouseCapturePoint().X - origin.X, MouseCapturePoint().Y - origin.Y};
    CreateAutoScrollTimer();
    return true;
}

void TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject::DragMove(const TPoint& P, Integer&, Integer&)
{
    TYOXTableViewSubClassAlbumThumbnailsContentViewInfo* content = ContentViewInfo();
    if (!content)
        return;
    const TRect area = content->ViewItemsArea();
    // Wheel steps: down (negative) while below the rows, up while above.
    UpdateAutoScrollDirection(P.Y < area.Top ? 1 : P.Y >= area.Bottom ? -1 : 0);
    const TPoint origin = content->ViewItemsOrigin();
    const TPoint point{P.X - origin.X, P.Y - origin.Y};
    // The minimum and maximum keep the rectangle ordered whichever way the pointer goes: from
    // (250, 250) to (100, 300) gives {100, 250, 250, 300}.
    const TRect band{std::min(point.X, FCapturePoint.X), std::min(point.Y, FCapturePoint.Y),
                     std::max(point.X, FCapturePoint.X), std::max(point.Y, FCapturePoint.Y)};
    content->SetSelectionRect(band);
    // Cell bounds include the origin, so the band is shifted back before the two are compared.
    const TRect onView = RectOffset(band, origin.X, origin.Y);
    TYOXTableViewSubClass* view = ViewSubClass();
    TNUXTreeListSubClassNavigationController* navigation = view->NavigationController();
    view->BeginUpdate();
    try {
        // The selection is rebuilt on each move, so cells the band has left are dropped, as is
        // whatever was selected before the drag.
        view->SelectNone();
        for (Integer i = 0; i < content->ViewItems()->Count(); ++i) {
            const TRect bounds = content->Cell(i)->Bounds();
            // The comparisons are strict: a band starting at 160 misses a cell ending at 160,
            // while an empty band still hits the cell it lies inside.
            if (bounds.Left < onView.Right && onView.Left < bounds.Right && bounds.Top < onView.Bottom &&
                onView.Top < bounds.Bottom)
                navigation->SelectObject(content->Cell(i)->Data(), smSelect);
        }
    } catch (...) {
        view->EndUpdate();
        throw;
    }
    view->EndUpdate();
}

void TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject::DragFinished(bool)
{
    // Cancelled or not, the scrolling stops and the band disappears, while the selection made so
    // far stays.
    UpdateAutoScrollDirection(0);
    if (TYOXTableViewSubClassAlbumThumbnailsContentViewInfo* content = ContentViewInfo())
        content->SetSelectionRect({});
}
