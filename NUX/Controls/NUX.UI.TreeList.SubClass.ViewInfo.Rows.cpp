/*
 * Lays out, measures, hit-tests and draws the group and node rows of the tree list. A view info
 * object is shared by many rows: Initialize binds it to a group or node, and what follows works on
 * that binding until the next one. Node geometry is relative to the row's own top left corner and
 * is recalculated when level or size changes, not for each node. Some measuring methods rebind the
 * shared object themselves, so code that uses them must not expect the earlier node to be still
 * bound.
 */
#include <algorithm>

#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.UI.ImageList.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"

IMPLEMENT_CLASS(TNUXTreeListSubClassContentCell, [](TClassBuilder<TNUXTreeListSubClassContentCell>& c) {
    c.Implements<INUXHotTrackObject>();
})
IMPLEMENT_CLASS(TNUXTreeListSubClassContentCellViewInfo)
IMPLEMENT_CLASS(TNUXTreeListSubClassContentGroupCellViewInfo,
                [](TClassBuilder<TNUXTreeListSubClassContentGroupCellViewInfo>& c) {
                    c.Implements<INUXDraggableObject>();
                })
IMPLEMENT_CLASS(TNUXTreeListSubClassContentNodeCellViewInfo,
                [](TClassBuilder<TNUXTreeListSubClassContentNodeCellViewInfo>& c) {
                    c.Implements<INUXDraggableObject>();
                })

namespace {

// Clips to R for the scope.
class TClipScope {
public:
    // The state is saved before the clip is narrowed, so the destructor brings back the clip
    // region that was active outside the scope.
    TClipScope(HDC DC, const TRect& R) : FDC(DC), FSaved(SaveDC(DC)) { IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom); }
    ~TClipScope() { RestoreDC(FDC, FSaved); }
    // A copy would restore the same saved state a second time.
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    HDC FDC;
    Integer FSaved;
};

} // namespace

// --- TNUXTreeListSubClassContentCell -------------------------------------------------------

void TNUXTreeListSubClassContentCell::HotTrackChanged()
{
    auto* viewInfo = static_cast<TNUXTreeListSubClassContentCellViewInfo*>(FViewInfo);
    TNUXTreeListSubClass* subClass = viewInfo->SubClass();
    // The row is repainted when hot tracking or check boxes are on; with neither, moving the mouse
    // over rows causes no repaint here.
    if (subClass->OptionsBehavior()->HotTrack() || subClass->OptionsView()->CheckBoxes())
        subClass->InvalidateRect(Bounds());
}

// --- TNUXTreeListSubClassContentCellViewInfo --------------------------------------------------

TNUXTreeListSubClassContentCellViewInfo::TNUXTreeListSubClassContentCellViewInfo(
    TNUXTreeListSubClassContentViewInfo* AOwner)
    : TNUXTreeListSubClassBaseCheckableContentCellViewInfo(AOwner), FOwner(AOwner)
{
}

// Compares the bound object with the focused one. The null test keeps an unbound view info from
// counting as focused when nothing has the focus.
bool TNUXTreeListSubClassContentCellViewInfo::IsFocused() const
{
    return FData && SubClass()->NavigationController()->FocusedObject() == FData;
}

TColor TNUXTreeListSubClassContentCellViewInfo::GetFocusRectColor()
{
    return Painter()->StyleTreeList()->FocusRectColor()->AsColor();
}

// --- TNUXTreeListSubClassContentGroupCellViewInfo ---------------------------------------------

TNUXTreeListGroup* TNUXTreeListSubClassContentGroupCellViewInfo::Group() const
{
    // The cast is unchecked, so this view info may be initialised with groups or null and nothing
    // else.
    return static_cast<TNUXTreeListGroup*>(FData);
}

void TNUXTreeListSubClassContentGroupCellViewInfo::Initialize(TObject* AData)
{
    TNUXTreeListSubClassContentCellViewInfo::Initialize(AData);
    if (!AData || !FExpandButtonVisible)
        return;
    // The button sits at the visible right edge, wherever the rows scroll.
    const Integer width = FOwner->GetViewItemsArea().Width() + FOwner->ViewPortX();
    // The width grows with the horizontal scroll position: an area of 400 scrolled by 50 gives
    // 450. The layout is redone just when that value has changed, since Initialize runs for each
    // row.
    if (width != FWidth)
        Calculate(width, FHeight);
}

// The text starts with the whole content area; the expand button then takes its part from the
// right and the check box from the left.
void TNUXTreeListSubClassContentGroupCellViewInfo::Calculate(Integer AWidth, Integer AHeight)
{
    TNUXTreeListSubClassContentCellViewInfo::Calculate(AWidth, AHeight);
    FExpandButtonVisible = SubClass()->OptionsBehavior()->GroupsAllowCollapse();
    FTextRect = RectShrinkByMargins(Bounds(), Painter()->GetGroupContentOffsets());
    CalculateExpandButton(FTextRect);
    CalculateCheckBox(FTextRect);
    FBackgroundBounds = Bounds();
    // The background begins one pixel above the row and so covers the last pixel line of what lies
    // over it.
    FBackgroundBounds.Top -= 1;
}

// When groups cannot be collapsed the rectangle stays empty and the text keeps the full width.
void TNUXTreeListSubClassContentGroupCellViewInfo::CalculateExpandButton(TRect& ATextRect)
{
    FExpandButtonRect = {};
    if (!FExpandButtonVisible)
        return;
    const TSize size = Painter()->GetGroupExpandButtonSize();
    FExpandButtonRect = CentredBox(ATextRect.Right - size.cx, ATextRect.Top, ATextRect.Bottom, size);
    ATextRect.Right = FExpandButtonRect.Left - SubClass()->ScaleFactor()->Apply(5);
}

// Lines the group's box up with those of top-level nodes by reading the box of the node view info
// at level 0. That object recalculates itself here just when its level changes, so it must have
// been calculated before the groups are.
void TNUXTreeListSubClassContentGroupCellViewInfo::CalculateCheckBox(TRect& ATextRect)
{
    TNUXTreeListSubClassContentNodeCellViewInfo* nodeViewInfo = FOwner->NodeViewInfo();
    nodeViewInfo->Initialize(nullptr);
    const TRect& box = nodeViewInfo->CheckBoxRect();
    FCheckBoxRect = CentredBox(box.Left, ATextRect.Top, ATextRect.Bottom, {box.Width(), box.Height()});
    if (IsEmptyRect(FCheckBoxRect))
        FCheckBoxRect = {};
    // The text starts at the box position even when check boxes are off, because the node's box
    // then has no width but still a valid left edge. With a box, its width and the gap are added.
    ATextRect.Left = box.Left;
    if (!IsEmptyRect(FCheckBoxRect))
        ATextRect.Left += FCheckBoxRect.Width() + SubClass()->ScaleFactor()->Apply(5);
}

// One line of text in the group font plus the offsets above and below; the check box and the
// expand button do not count.
Integer TNUXTreeListSubClassContentGroupCellViewInfo::CalculateAutoHeight()
{
    return WithScreenCanvas([this](TNUXScreenCanvas* canvas) {
        Painter()->PrepareCanvasForGroup(canvas);
        const TRect offsets = Painter()->GetGroupContentOffsets();
        return MeasureTextHeight(canvas->Handle()) + offsets.Top + offsets.Bottom;
    });
}

// Returns null when the hit object is not a group, so no drag object is created for it.
TNUXCompoundControlSubClassDragObject* TNUXTreeListSubClassContentGroupCellViewInfo::CreateDragObject(
    TNUXHitTestInfo* AHitTest)
{
    auto* group = dynamic_cast<TNUXTreeListGroup*>(AHitTest->HitObject());
    return group ? New<TNUXTreeListSubClassGroupDragObject>(group) : nullptr;
}

void TNUXTreeListSubClassContentGroupCellViewInfo::DoDraw(TCanvas* ACanvas)
{
    TNUXTreeListSubClassPainter* painter = Painter();
    TNUXTreeListGroup* group = Group();
    painter->PrepareCanvasForGroup(ACanvas);
    painter->DrawGroupBackground(ACanvas, FBackgroundBounds);
    if (!IsEmptyRect(FCheckBoxRect))
        painter->DrawCheckBox(ACanvas, FCheckBoxRect, group->CheckBoxState(), true);
    if (FExpandButtonVisible)
        painter->DrawGroupExpandButton(ACanvas, FExpandButtonRect, group->Expanded());
    DrawSingleLineText(ACanvas->Handle(), GetCaption(), FTextRect, taLeftJustify, taVerticalCenter, true);
}

UnicodeString TNUXTreeListSubClassContentGroupCellViewInfo::GetCaption() { return Group()->Caption(); }

// The focus frame is shown while the control itself has the keyboard focus, not merely because the
// group is the focused object.
bool TNUXTreeListSubClassContentGroupCellViewInfo::HasFocusRect()
{
    return IsFocused() && SubClass()->Focused();
}

TRect TNUXTreeListSubClassContentGroupCellViewInfo::GetFocusRect()
{
    TRect r = Bounds();
    r.Bottom -= 1;
    return r;
}

// --- TNUXTreeListSubClassContentNodeCellViewInfo ----------------------------------------------

TNUXTreeListNode* TNUXTreeListSubClassContentNodeCellViewInfo::Node() const
{
    return static_cast<TNUXTreeListNode*>(FData);
}

TNUXTreeListOptionsViewNodes* TNUXTreeListSubClassContentNodeCellViewInfo::OptionsNodes() const
{
    return SubClass()->OptionsView()->Nodes();
}

// Binds a node and brings the layout to its level. The index is reset to -1 so that it is looked
// up when first needed. Null gives the layout of a top-level node, which the column header and the
// group rows use to align their check boxes.
void TNUXTreeListSubClassContentNodeCellViewInfo::Initialize(TObject* AData)
{
    TNUXTreeListSubClassContentCellViewInfo::Initialize(AData);
    if (TNUXTreeListNode* node = Node()) {
        FAbsoluteNodeIndex = -1;
        FExpandButtonVisible = node->HasChildren();
        SetLevel(node->Level());
    } else
        SetLevel(0);
}

// AHeight is the full row height including the separator line, while FHeight leaves that line out:
// 21 with separators is stored as 20. MeasureHeight adds the pixel back.
void TNUXTreeListSubClassContentNodeCellViewInfo::Initialize(TObject* AData, Integer AHeight)
{
    if (FHasHorzSeparators)
        --AHeight;
    const bool resized = AHeight != FHeight;
    // Stored before the node is bound, so a recalculation for a new level already uses the new
    // height.
    FHeight = AHeight;
    Initialize(AData);
    // SetLevel does nothing when the level stays the same, so a changed height needs its own
    // recalculation.
    if (resized)
        Calculate();
}

// Negative levels count as 0. Neighbouring rows of the same level share one layout, and the early
// return saves calculating it again.
void TNUXTreeListSubClassContentNodeCellViewInfo::SetLevel(Integer AValue)
{
    AValue = std::max(0, AValue);
    if (AValue == FLevel)
        return;
    FLevel = AValue;
    Calculate();
}

// Starts from the current height, lets the handler change it for this node, and then adds the
// pixel of the separator line.
Integer TNUXTreeListSubClassContentNodeCellViewInfo::MeasureHeight()
{
    Integer height = FHeight;
    if (TNUXTreeListNode* node = Node())
        SubClass()->DoGetNodeHeight(node, height);
    return FHasHorzSeparators ? height + 1 : height;
}

bool TNUXTreeListSubClassContentNodeCellViewInfo::IsCheckBoxEnabled()
{
    TNUXTreeListNode* node = Node();
    return node && node->CheckMarkEnabled();
}

// Looked up on first use after a node is bound and then kept. A negative result is not kept, so
// the search runs again on the next call.
Integer TNUXTreeListSubClassContentNodeCellViewInfo::AbsoluteNodeIndex()
{
    if (FAbsoluteNodeIndex < 0)
        if (TNUXTreeListNode* node = Node())
            FAbsoluteNodeIndex = FOwner->AbsoluteVisibleNodes()->IndexOf(node);
    return FAbsoluteNodeIndex;
}

// Both margins start out equal, and the three steps after that widen the one for the first cell.
// Their order fixes the order on screen, as each step begins where the last one left the margin.
void TNUXTreeListSubClassContentNodeCellViewInfo::Calculate(Integer AWidth, Integer AHeight)
{
    TNUXTreeListSubClassContentCellViewInfo::Calculate(AWidth, AHeight);
    const TNUXTreeListGridLines gridLines = OptionsNodes()->GridLines();
    // Without a grid colour no separators are drawn, and the rows then do not reserve a pixel for
    // them either.
    const bool hasGridColor = Painter()->StyleTreeList()->GridColor()->AsColor() != clNone;
    FHasHorzSeparators = gridLines.Contains(tlglHorzontal) && hasGridColor;
    FHasVertSeparators = gridLines.Contains(tlglVertical) && hasGridColor;
    FTextExtends.Cell = FTextExtends.FirstCell = Painter()->GetNodeContentOffsets();
    CalculateExpandButton();
    CalculateCheckBox();
    CalculateImage();
}

// Once the tree has sublevels, nodes without children get the button's room too, so texts of one
// level line up. With a margin of 4, a level offset of 20 and level 2, a button of 9 starts at 44
// and the margin becomes 58 with a gap of 5.
void TNUXTreeListSubClassContentNodeCellViewInfo::CalculateExpandButton()
{
    TRect& margins = FTextExtends.FirstCell;
    TSize size{};
    if (FOwner->HasSubLevels()) {
        margins.Left += Painter()->GetLevelOffset() * FLevel;
        size = Painter()->GetNodeExpandButtonSize();
    }
    FExpandButtonRect = CentredBox(margins.Left, 0, FHeight, size);
    if (size.cx != 0)
        margins.Left += size.cx + SubClass()->ScaleFactor()->Apply(5);
}

void TNUXTreeListSubClassContentNodeCellViewInfo::CalculateCheckBox()
{
    TRect& margins = FTextExtends.FirstCell;
    TSize size = Painter()->GetCheckBoxSize();
    // Just the width is cleared: the rectangle keeps its left edge, which the group rows use as
    // the start of their text.
    if (!SubClass()->OptionsView()->CheckBoxes())
        size.cx = 0;
    FCheckBoxRect = CentredBox(margins.Left, 0, FHeight, size);
    if (size.cx != 0)
        margins.Left += size.cx + SubClass()->ScaleFactor()->Apply(5);
}

// A left or right image widens the margin on its side, so the text keeps clear of it. A centred
// image leaves the margins alone and shares its room with the text. Without an image list size the
// gap is 0.
void TNUXTreeListSubClassContentNodeCellViewInfo::CalculateImage()
{
    TNUXTreeListOptionsViewNodes* options = OptionsNodes();
    const TSize size = ImageListSize(options->Images(), SubClass()->ScaleFactor()->Apply(96));
    const TRect cell = GetCellRect(0);
    TRect& margins = FTextExtends.FirstCell;
    const Integer gap = size.cx != 0 ? size.cx + SubClass()->ScaleFactor()->Apply(5) : 0;
    switch (options->ImageAlignment()) {
    case taRightJustify:
        FImageRect = CentredBox(cell.Right - margins.Right - size.cx, cell.Top, cell.Bottom, size);
        margins.Right += gap;
        break;
    case taCenter: {
        const TRect band = RectShrinkByMargins(cell, margins);
        FImageRect = CentredBox(band.Left + (band.Width() - size.cx) / 2, cell.Top, cell.Bottom, size);
        break;
    }
    default:
        FImageRect = CentredBox(cell.Left + margins.Left, cell.Top, cell.Bottom, size);
        margins.Left += gap;
        break;
    }
}

// Without columns the row still has one cell, which covers its whole bounds and has no header.
Integer TNUXTreeListSubClassContentNodeCellViewInfo::GetCellCount() const
{
    return std::max(1, FOwner->ColumnBarViewInfo()->ChildCount());
}

TNUXTreeListSubClassColumnViewInfo* TNUXTreeListSubClassContentNodeCellViewInfo::GetCellColumnViewInfo(
    Integer AIndex) const
{
    TNUXTreeListSubClassColumnBarViewInfo* bar = FOwner->ColumnBarViewInfo();
    return AIndex >= 0 && AIndex < bar->ChildCount() ? bar->GetChild(AIndex) : nullptr;
}

// Header bounds are in control coordinates, cells in row coordinates, so the bar's left edge is
// subtracted: a bar at 10 and a header from 110 to 190 give a cell from 100 to 180.
TRect TNUXTreeListSubClassContentNodeCellViewInfo::GetCellRect(Integer AIndex) const
{
    TNUXTreeListSubClassColumnViewInfo* header = GetCellColumnViewInfo(AIndex);
    if (!header)
        return Bounds();
    const Integer left = FOwner->ColumnBarViewInfo()->Bounds().Left;
    return {header->Bounds().Left - left, 0, header->Bounds().Right - left, FHeight};
}

// The loop variable is the result itself, so it must be set to -1 after a miss.
bool TNUXTreeListSubClassContentNodeCellViewInfo::GetCellIndexAtPoint(const TPoint& P, Integer& AIndex) const
{
    const Integer count = GetCellCount();
    for (AIndex = 0; AIndex < count; ++AIndex)
        if (PtInRect(GetCellRect(AIndex), P))
            return true;
    AIndex = -1;
    return false;
}

// The first cell has the wider margin with indent, button, check box and image. A null header
// means a row without columns, whose one cell is also the first.
void TNUXTreeListSubClassContentNodeCellViewInfo::GetCellTextExtends(
    TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo, TRect& AMargins)
{
    AMargins = !AColumnViewInfo || AColumnViewInfo->IsFirst() ? FTextExtends.FirstCell : FTextExtends.Cell;
}

// Gets the value, then lets the handlers change text, font style and alignment in turn. The
// reference points to FText, which the next call overwrites. The style stays set on the canvas, so
// the caller has to reset it before the next cell.
const UnicodeString& TNUXTreeListSubClassContentNodeCellViewInfo::CellText(TNUXTreeListNode* ANode,
                                                                    TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo,
                                                                    TCanvas* ACanvas, TAlignment& AAlignment)
{
    TNUXTreeListColumn* column = AColumnViewInfo ? AColumnViewInfo->Column() : nullptr;
    const Integer index = column ? column->Index() : 0;
    // Plain string nodes lend their stored texts; other classes may compute
    // their values.
    if (ANode->ClassType() == TNUXTreeListStringNode::StaticClass())
        FText.assign(static_cast<TNUXTreeListStringNode*>(ANode)->ValueRef(index));
    else
        FText = ANode->GetValue(index);
    TNUXTreeListSubClass* subClass = SubClass();
    subClass->DoGetNodeCellDisplayText(ANode, index, FText);
    TFontStyles styles = ACanvas->Font()->Style();
    AAlignment = column ? column->TextAlign() : taLeftJustify;
    subClass->DoGetNodeCellStyle(ANode, column, styles, AAlignment);
    ACanvas->Font()->SetStyle(styles);
    return FText;
}

// Rebinds this view info to ANode, because the first cell's margin depends on the node's level.
// The canvas is prepared again for each node so that a style set for the previous one does not
// distort the width. FText holds the node's text afterwards.
Integer TNUXTreeListSubClassContentNodeCellViewInfo::CalculateCellAutoWidth(
    TCanvas* ACanvas, TNUXTreeListNode* ANode, TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo,
    Integer AColumnIndex)
{
    Initialize(ANode);
    Painter()->PrepareCanvasForNode(ACanvas);
    TAlignment alignment;
    const UnicodeString& text = CellText(ANode, AColumnViewInfo, ACanvas, alignment);
    TRect margins;
    GetCellTextExtends(AColumnViewInfo, margins);
    return ACanvas->TextWidth(text) + margins.Left + margins.Right;
}

// The widest cell among the nodes, measured on one shared canvas; an empty list gives 0.
Integer TNUXTreeListSubClassContentNodeCellViewInfo::CalculateCellAutoWidth(
    TNUXTreeListNodeList* ANodes, Integer AColumnIndex, TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo)
{
    return WithScreenCanvas([&](TNUXScreenCanvas* canvas) {
        Integer result = 0;
        for (TNUXTreeListNode* node : *ANodes)
            result = std::max(result, CalculateCellAutoWidth(canvas, node, AColumnViewInfo, AColumnIndex));
        return result;
    });
}

Integer TNUXTreeListSubClassContentNodeCellViewInfo::CalculateCellAutoWidth(TNUXTreeListNodeList* ANodes,
                                                                            TNUXTreeListColumn* AColumn)
{
    TNUXTreeListSubClassColumnViewInfo* header;
    // A column without a header is hidden and needs no width.
    if (!FOwner->ColumnBarViewInfo()->GetColumnViewInfo(AColumn, header))
        return 0;
    return CalculateCellAutoWidth(ANodes, AColumn->Index(), header);
}

// Wraps the node in a temporary list to reuse the list version; the list is freed on both exits.
Integer TNUXTreeListSubClassContentNodeCellViewInfo::CalculateCellAutoWidth(TNUXTreeListNode* ANode,
                                                                            TNUXTreeListColumn* AColumn)
{
    TNUXTreeListNodeList* nodes = New<TNUXTreeListNodeList>();
    try {
        nodes->Add(ANode);
        const Integer result = CalculateCellAutoWidth(nodes, AColumn);
        Free(nodes);
        return result;
    } catch (...) {
        Free(nodes);
        throw;
    }
}

TNUXCompoundControlSubClassDragObject* TNUXTreeListSubClassContentNodeCellViewInfo::CreateDragObject(
    TNUXHitTestInfo* AHitTest)
{
    auto* node = dynamic_cast<TNUXTreeListNode*>(AHitTest->HitObject());
    return node ? New<TNUXTreeListSubClassNodeDragObject>(node) : nullptr;
}

// The hit point is relative to the row, and ABounds gives the row's place in the control. A node
// must be bound, as it is used without a null test.
void TNUXTreeListSubClassContentNodeCellViewInfo::DoCalculateHitTest(const TPoint& AHitPoint, const TRect& ABounds,
                                                                     TNUXHitTestInfo* AInfo)
{
    Integer index;
    if (!GetCellIndexAtPoint(AHitPoint, index))
        return;
    TNUXTreeListNode* node = Node();
    TNUXTreeListSubClassColumnViewInfo* header = GetCellColumnViewInfo(index);
    if (header)
        AInfo->SetHitObjectData(u"ColumnViewInfo", header);
    // The width the cell would need for its full text. Measuring also fills FText, which the hint
    // below takes over.
    const Integer natural = WithScreenCanvas([&](TNUXScreenCanvas* canvas) {
        return CalculateCellAutoWidth(canvas, node, header, header ? header->Column()->Index() : 0);
    });
    const TRect cell = GetCellRect(index);
    TRect margins;
    GetCellTextExtends(header, margins);
    const TRect text = RectShrinkByMargins(cell, margins);
    // A hint appears when the text is cut off; its rectangle is moved from row to control
    // coordinates before the conversion to the screen.
    if (cell.Width() < natural) {
        AInfo->HintData.Text = FText;
        AInfo->HintData.ScreenBounds =
            SubClass()->ClientToScreen(RectOffset(text, ABounds.Left, ABounds.Top));
    }
    // The text area is tested first, so a hit on a centred image within it counts as text. Image,
    // check box and expand button exist in the first cell alone and are tried after it.
    if (PtInRect(text, AHitPoint))
        AInfo->SetHitObjectFlag(TNUXTreeListSubClassHitTest::HitFlagText, true);
    else if (index == 0 || (header && header->IsFirst())) {
        if (PtInRect(FImageRect, AHitPoint))
            AInfo->SetHitObjectFlag(TNUXTreeListSubClassHitTest::HitFlagImage, true);
        else if (node->CheckMarkEnabled() && PtInRect(FCheckBoxRect, AHitPoint)) {
            AInfo->SetIsCheckable(true);
            AInfo->SetCursor(crHandPoint);
        } else if (FExpandButtonVisible && PtInRect(FExpandButtonRect, AHitPoint)) {
            AInfo->SetIsExpandable(true);
            AInfo->SetCursor(crHandPoint);
        }
    }
    // Descendants get the bare text width: the margins, which the measured width included, are
    // taken off again.
    DoCalculateCellHitTest(AHitPoint, TPoint{ABounds.Left, ABounds.Top}, header, text, cell,
                           natural - margins.Left - margins.Right, AInfo);
}

bool TNUXTreeListSubClassContentNodeCellViewInfo::HasFocusRect()
{
    TNUXTreeListNode* node = Node();
    // A selected node shows its focus by the fill in DoDraw, so the frame is left to focused nodes
    // that are not selected.
    return node && IsFocused() && !node->Selected();
}

// Covers the focused column's cell, or the whole row when no column is focused or the focused one
// is hidden. The visible index fits here because cells are counted like the headers in the bar.
TRect TNUXTreeListSubClassContentNodeCellViewInfo::GetFocusRect()
{
    TNUXTreeListSubClassColumnViewInfo* header;
    if (TNUXTreeListColumn* column = SubClass()->NavigationController()->FocusedColumn())
        if (FOwner->ColumnBarViewInfo()->GetColumnViewInfo(column, header))
            return GetCellRect(header->VisibleIndex());
    return Bounds();
}

// Background, focus fill and horizontal separator come before the custom draw handler, so a
// handler that returns true replaces the cells and the vertical separators, but not those. Without
// a node, just the empty grid is drawn.
void TNUXTreeListSubClassContentNodeCellViewInfo::DoDraw(TCanvas* ACanvas)
{
    TNUXTreeListSubClass* subClass = SubClass();
    TNUXTreeListSubClassPainter* painter = Painter();
    TNUXTreeListNode* node = Node();
    const Integer index = AbsoluteNodeIndex();
    const TRect bounds = Bounds();
    painter->DrawNodeBackground(ACanvas, bounds, index);
    if (node && IsFocused() && subClass->Focused() && node->Selected())
        FillRectWithColor(ACanvas->Handle(), GetFocusRect(),
                          painter->StyleTreeList()->RowColorFocused()->AsColor());
    // FHeight leaves out the separator line, so the rectangle is made one pixel taller to include
    // it.
    if (FHasHorzSeparators)
        painter->DrawNodeSeparatorHorz(ACanvas, {0, 0, FWidth, FHeight + 1});
    if (node && subClass->DoCustomDrawNode(ACanvas, bounds, node))
        return;
    painter->PrepareCanvasForNode(ACanvas, index);
    // CellText changes the font style for single cells; this copy is put back after each one, so a
    // bold cell does not make the next bold.
    const TFontStyles styles = ACanvas->Font()->Style();
    HDC dc = ACanvas->Handle();
    const Integer count = GetCellCount();
    for (Integer i = 0; i < count; ++i) {
        const TRect cell = GetCellRect(i);
        TNUXTreeListSubClassColumnViewInfo* header = GetCellColumnViewInfo(i);
        const RECT r = ToRECT(cell);
        // Cells scrolled out of view or outside the area being painted are skipped, which also
        // spares the calls to their handlers.
        if (node && RectVisible(dc, &r)) {
            TClipScope clip(dc, cell);
            DrawCellContent(ACanvas, cell, header);
            ACanvas->Font()->SetStyle(styles);
        }
        // Drawn outside the clip scope of the cell. The header's right border decides, so the last
        // column under auto width gets no line.
        if (FHasVertSeparators && header && header->Borders().Contains(mRight))
            painter->DrawNodeSeparatorVert(ACanvas, cell);
    }
}

// Handlers can step in at two levels: the first replaces the whole cell, the second just the text,
// after button, check box and image are drawn. The node must not be null; DoDraw checks that.
void TNUXTreeListSubClassContentNodeCellViewInfo::DrawCellContent(TCanvas* ACanvas, const TRect& ACellRect,
                                                                  TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo)
{
    TNUXTreeListSubClass* subClass = SubClass();
    TNUXTreeListSubClassPainter* painter = Painter();
    TNUXTreeListNode* node = Node();
    TNUXTreeListColumn* column = AColumnViewInfo ? AColumnViewInfo->Column() : nullptr;
    if (subClass->DoCustomDrawNodeCell(ACanvas, ACellRect, node, column))
        return;
    if (!AColumnViewInfo || AColumnViewInfo->IsFirst()) {
        if (FExpandButtonVisible && !IsEmptyRect(FExpandButtonRect))
            painter->DrawNodeExpandButton(ACanvas, FExpandButtonRect, node->Expanded(), node->Selected());
        // The box looks disabled when either the node's mark or the control's content is.
        if (subClass->OptionsView()->CheckBoxes())
            painter->DrawCheckBox(ACanvas, FCheckBoxRect, node->CheckState(),
                                  node->CheckMarkEnabled() && subClass->EnabledContent());
        painter->DrawImage(ACanvas, FImageRect, OptionsNodes()->Images(), node->ImageIndex(), node->Selected());
    }
    TAlignment alignment;
    // Called for its effects: it fills FText, sets the font style and yields the alignment that
    // the drawing below uses.
    CellText(node, AColumnViewInfo, ACanvas, alignment);
    TRect margins;
    GetCellTextExtends(AColumnViewInfo, margins);
    const TRect text = RectShrinkByMargins(ACellRect, margins);
    const Integer valueIndex = column ? column->Index() : 0;
    if (subClass->DoCustomDrawNodeCellValue(ACanvas, text, node, FText, valueIndex, alignment))
        return;
    TNUXTreeListSubClassNavigationController* navigation = subClass->NavigationController();
    // Marks the text found by incremental search in the focused row alone. The searched column is
    // compared by its own index, not by its position on screen.
    const bool highlight =
        IsFocused() && navigation->IncSearchIsActive() && navigation->IncSearchColumnIndex() == valueIndex;
    painter->DrawText(ACanvas, FText, alignment, text, highlight);
}
