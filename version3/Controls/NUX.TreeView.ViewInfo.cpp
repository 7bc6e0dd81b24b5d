// The tree's layout, hit test and painting, and its drag and drop.
#include <algorithm>

#include "platform/gfx/DrawText.h"
#include "platform/ole/Clipboard.h"
#include "version3/Controls/NUX.ScrollBar.h"
#include "version3/Controls/NUX.TreeView.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

// Turns the visible nodes into rectangles, paints them, finds what lies under a point and picks
// the target of a drag. Node bounds are kept unscrolled: drawing shifts the device origin by the
// scroll offset, while hit tests add the offset to the point. One shared node view info serves the
// rows in turn, so Calculate must run for a node before its rectangles are read. The drag
// controller picks its drop node through the same hit test, and that choice flows back into the
// row layout and the painting.
IMPLEMENT_CLASS(TNUXTreeViewNodeViewInfo)
IMPLEMENT_CLASS(TNUXTreeViewViewInfo)
IMPLEMENT_CLASS(TNUXTreeViewPainter)
IMPLEMENT_CLASS(TNUXTreeViewDragDropController, [](TClassBuilder<TNUXTreeViewDragDropController>& c) {
    c.Implements<INUXDropSourceData>();
})

namespace {

inline constexpr Integer PartGap = 4;
inline constexpr Integer ContentInset = 2;
inline constexpr Integer TextureAddSubNode = 0;
inline constexpr Integer TextureExpand = 1;
inline constexpr Integer ColorSelection = 0;
inline constexpr Integer ColorTreeLine = 1;
inline constexpr Cardinal AutoExpandDelay = 1000;

// Zero width or height counts as empty, and that is how Calculate marks a part of the row as
// absent.
bool IsEmpty(const TRect& R) { return R.Right <= R.Left || R.Bottom <= R.Top; }

// A rectangle of ASize from ALeft, centred vertically in ARow.
TRect CentredIn(const TRect& ARow, Integer ALeft, TSize ASize)
{
    // A part of 13 in a row of 18 that starts at 20 gets 20 + 5 / 2 = 22 and ends at 35; the odd
    // pixel goes below it.
    const Integer top = ARow.Top + (ARow.Height() - ASize.cy) / 2;
    return {ALeft, top, ALeft + ASize.cx, top + ASize.cy};
}

} // namespace

// --- Node view info -------------------------------------------------------------------------------

Integer TNUXTreeViewNodeViewInfo::GetCheckState()
{
    // The result is 0 for unchecked, 1 for checked and 2 for checked with an unchecked child. The
    // third state appears only where checking passes down to children, that is for groups or with
    // AutoCheckChildItems.
    if (!FNode->Checked())
        return 0;
    const bool autoCheck = FNode->Group() || TreeView()->OptionsBehavior()->AutoCheckChildItems();
    return autoCheck && FNode->HasUncheckedChild() ? 2 : 1;
}

bool TNUXTreeViewNodeViewInfo::IsDropNode() { return TreeView()->DragDropController()->DropNode() == FNode; }

// The bar spans the whole content width, whatever the node's indentation, but keeps the node's
// unscrolled top and bottom, so it may only be drawn under the shifted origin.
void TNUXTreeViewNodeViewInfo::GetSelectionRect(TRect& R)
{
    const TRect content = TreeView()->ViewInfo()->ContentRect();
    R = {content.Left, FNode->Bounds().Top, content.Right, FNode->Bounds().Bottom};
}

// Lays the parts out from left to right, each starting where the one before ended. The results
// hold for ANode until the next call, and a change of drop node, options or bounds makes them
// stale.
void TNUXTreeViewNodeViewInfo::Calculate(TNUXTreeViewNode* ANode)
{
    FNode = ANode;
    TNUXTreeView* tree = TreeView();
    TNUXTreeViewViewInfo* view = tree->ViewInfo();
    const TRect row = ANode->Bounds();

    TNUXTexture* expand = tree->StyleTree()->GetTexture(TextureExpand);
    FExpandButtonRect = CentredIn(row, row.Left, {expand->FrameWidth(), expand->FrameHeight()});
    FCheckBoxRect = CentredIn(row, FExpandButtonRect.Right + PartGap, view->CheckBoxSize());
    // A hidden check box has zero width and adds no second gap. With the row at 10 and an expand
    // button 9 wide the box starts at 23: if hidden, the image starts at 23 too; if 13 wide, the
    // image starts at 40.
    const Integer imageLeft = FCheckBoxRect.Right + (FCheckBoxRect.Width() > 0 ? PartGap : 0);
    const Integer imageWidth = view->ImageWidth();
    // The image column is a square of the list's width, and it is reserved even for nodes that
    // have no image of their own.
    FImageRect = CentredIn(row, imageLeft, {imageWidth, imageWidth});
    FTextRect = {FImageRect.Right + (imageWidth > 0 ? PartGap : 0), row.Top, row.Right, row.Bottom};

    FAddSubNodeButtonRect = {};
    TNUXTreeViewDragDropController* dragDrop = tree->DragDropController();
    // The button exists just for the current drop node, so SetDropNode has to run before this
    // method when its rectangle is wanted. The caption gives up the space, which keeps the two
    // from overlapping.
    if (IsDropNode() && dragDrop->AllowDropToNewSubNode()) {
        const Integer side = std::max(row.Height(), tree->StyleTree()->GetTexture(TextureAddSubNode)->FrameWidth());
        FAddSubNodeButtonRect = CentredIn(row, FTextRect.Right - side, {side, side});
        FTextRect.Right = FAddSubNodeButtonRect.Left - PartGap;
    }
}

void TNUXTreeViewNodeViewInfo::Draw(TCanvas* ACanvas)
{
    TNUXTreeView* tree = TreeView();
    TNUXTreeViewPainter* painter = tree->Painter();
    // The selection comes first because it fills the row and would cover parts painted before it.
    if (FNode == tree->Selected()) {
        TRect r;
        GetSelectionRect(r);
        painter->DrawSelection(ACanvas, r);
    }
    if (FNode->HasChildren())
        painter->DrawExpandButton(ACanvas, FExpandButtonRect, FNode->Expanded());
    if (!IsEmpty(FCheckBoxRect))
        painter->DrawCheckBox(ACanvas, FCheckBoxRect, tree->Enabled(), GetCheckState());
    // A handler that returns true has drawn the image itself, and the painter's default is
    // skipped.
    if (!IsEmpty(FImageRect) && !tree->DoDrawNodeImage(ACanvas, this))
        painter->DrawImage(ACanvas, FImageRect, FNode);
    if (!IsEmpty(FTextRect))
        painter->DrawText(ACanvas, FTextRect, FNode);
    if (!IsEmpty(FAddSubNodeButtonRect)) {
        TNUXTexture* button = tree->StyleTree()->GetTexture(TextureAddSubNode);
        const TSize size{button->FrameWidth(), button->FrameHeight()};
        const TRect r = FAddSubNodeButtonRect;
        // The clickable square can be larger than the texture, since its side is at least the row
        // height, so the texture is centred at its own size instead of being stretched.
        button->Draw(ACanvas->Handle(),
                     {r.Left + (r.Width() - size.cx) / 2, r.Top + (r.Height() - size.cy) / 2,
                      r.Left + (r.Width() - size.cx) / 2 + size.cx, r.Top + (r.Height() - size.cy) / 2 + size.cy},
                     0);
    }
}

void TNUXTreeViewNodeViewInfo::HitTest(const TPoint& P, TNUXTreeViewHitInfo& AInfo)
{
    // The first match wins, so the node's full bounds must stay last: they contain the other parts
    // and would hide them.
    const std::pair<Integer, const TRect*> parts[] = {{tvhtCheckBox, &FCheckBoxRect},
                                                      {tvhtExpandButton, &FExpandButtonRect},
                                                      {tvhtAddSubNodeButton, &FAddSubNodeButtonRect},
                                                      {tvhtNode, &FNode->Bounds()}};
    for (const auto& [part, rect] : parts) {
        // Without children no button is drawn, and a click on its place falls through to the node
        // itself.
        if (part == tvhtExpandButton && !FNode->HasChildren())
            continue;
        if (PtInRect(*rect, P)) {
            AInfo = {part, FNode, *rect};
            return;
        }
    }
}

// --- Tree view info -------------------------------------------------------------------------------

TNUXTreeViewViewInfo::TNUXTreeViewViewInfo(TNUXTreeView* ATreeView) : TNUXTreeViewPersistent(ATreeView) {}

TNUXTreeViewViewInfo::~TNUXTreeViewViewInfo() { Free(FNodeViewInfo); }

// The hit test and the drag controller read the same object that drawing uses, so its rectangles
// must not be kept across calls that may lay out another node.
TNUXTreeViewNodeViewInfo* TNUXTreeViewViewInfo::CreateNodeViewInfo() { return New<TNUXTreeViewNodeViewInfo>(TreeView()); }

void TNUXTreeViewViewInfo::CalculateContentBounds(TRect& R)
{
    R = RectAdjustByBorders(TreeView()->ClientRect(), {ContentInset, ContentInset, ContentInset, ContentInset},
                            TreeView()->Borders(), true);
}

// Without an image list the width is 0, which closes the image column and its gap in the row
// layout.
Integer TNUXTreeViewViewInfo::GetImageWidth() { return TreeView()->Images() ? TreeView()->Images()->Width() : 0; }

// Refreshes the sizes that the rows share. TNUXTreeView::Calculate calls it before the node bounds
// are computed, because those start from the content rectangle set here.
void TNUXTreeViewViewInfo::Calculate()
{
    if (!FNodeViewInfo)
        FNodeViewInfo = CreateNodeViewInfo();
    TNUXTreeView* tree = TreeView();
    // The zero size is what hides the boxes: their rectangles become empty and are neither drawn
    // nor hit.
    FCheckBoxSize = tree->OptionsBehavior()->ShowCheckBoxes() ? tree->StyleCheckBox()->GetTexture(0)->GetFrameSize()
                                                              : TSize{0, 0};
    CalculateContentBounds(FContentBounds);
    FImageWidth = GetImageWidth();
}

// The area of the rows in client coordinates. A scroll bar narrows it, which is why the tree lays
// out again when the bar comes, goes or moves. With bounds ending at 200 and the bar at 184, the
// rows end at 182.
TRect TNUXTreeViewViewInfo::ContentRect()
{
    TRect r = FContentBounds;
    if (TNUXScrollBar* bar = TreeView()->ScrollBar())
        r.Right = bar->Left();
    return {r.Left + ContentInset, r.Top + ContentInset, r.Right - ContentInset, r.Bottom - ContentInset};
}

// Relies on a current list of visible nodes; the root has no row and is not in it.
Integer TNUXTreeViewViewInfo::ContentHeight()
{
    return TreeView()->ItemHeight() * Integer(TreeView()->VisibleNodes().size());
}

// Counts whole rows: a height of 100 with rows of 18 gives 5. A row height of zero or less gives 0
// instead of a division by zero.
Integer TNUXTreeViewViewInfo::PageRows()
{
    const Integer item = TreeView()->ItemHeight();
    return item > 0 ? ContentRect().Height() / item : 0;
}

void TNUXTreeViewViewInfo::ScrollTo(const TPoint& P)
{
    // The outer max has to come last. Content of 540 in a view of 180 allows 0 to 360, while
    // content of 90 gives a limit of -90, which then becomes 0.
    const Integer y = std::max(0, std::min(P.Y, ContentHeight() - ContentRect().Height()));
    // An unchanged offset must not reach ScrollChanged, which repaints at once.
    if (y == FScrollOffset.Y && FScrollOffset.X == 0)
        return;
    FScrollOffset = {0, y};
    TreeView()->ScrollChanged();
}

Integer TNUXTreeViewViewInfo::GetTextWidth(TNUXTreeViewNode* ANode)
{
    // Measures with a copy, since the bold style of a group must not leak into the control's font.
    // The style has to match what the painter's DrawText uses, or the hint for cut captions would
    // be decided on a wrong width.
    TFont* font = New<TFont>();
    TSize size{};
    try {
        font->Assign(TreeView()->Font());
        if (ANode->Group())
            font->SetStyle(font->Style() | TFontStyles{fsBold});
        MeasureTextWithFont(font, ANode->Caption(), size);
    } catch (...) {
        Free(font);
        throw;
    }
    Free(font);
    return size.cx;
}

void TNUXTreeViewViewInfo::Draw(TCanvas* ACanvas)
{
    const HDC dc = ACanvas->Handle();
    const Integer saved = SaveDC(dc);
    // The clip is set before the origin moves because ContentRect is in client coordinates.
    // Windows keeps the clip in device units, so it stays in place when the origin shifts
    // afterwards.
    IntersectClipRectR(dc, ContentRect());
    SetWindowOrgEx(dc, FScrollOffset.X, FScrollOffset.Y, nullptr);
    DrawNodes(ACanvas);
    DrawTreeLines(ACanvas);
    RestoreDC(dc, saved);
}

void TNUXTreeViewViewInfo::DrawNodes(TCanvas* ACanvas)
{
    TNUXTreeView* tree = TreeView();
    RECT box{};
    // The box comes back in logical units, thus already shifted by the scroll offset, and can be
    // compared with the unscrolled node bounds directly.
    GetClipBox(ACanvas->Handle(), &box);
    const TRect clip = ToRect(box);
    for (TNUXTreeViewNode* node : tree->VisibleNodes()) {
        if (IsEmpty(RectIntersect(node->Bounds(), clip)))
            continue;
        FNodeViewInfo->Calculate(node);
        FNodeViewInfo->Draw(ACanvas);
    }
    TNUXTreeViewDragDropController* dragDrop = tree->DragDropController();
    if (dragDrop->DropNode())
        DrawFocusRect(ACanvas->Handle(), dragDrop->DropRect(), ACanvas->Font()->Color());
}

// Walks the expanded nodes and joins each parent to its children by a stub per child and one
// vertical line. Children of the root get neither, because the root has no row to start from.
void TNUXTreeViewViewInfo::DrawTreeLines(TCanvas* ACanvas)
{
    TNUXTreeView* tree = TreeView();
    if (tree->StyleTree()->GetColor(ColorTreeLine) == clNone)
        return;
    const Integer w = tree->StyleTree()->GetTexture(TextureExpand)->FrameWidth();
    const Integer item = tree->ItemHeight();
    TNUXTreeViewPainter* painter = tree->Painter();
    std::function<void(TNUXTreeViewNode*)> draw = [&](TNUXTreeViewNode* ANode) {
        if (!ANode->Expanded() || !ANode->HasChildren())
            return;
        const bool hasParent = ANode->Parent() != nullptr;
        for (Integer i = 0; i < ANode->ChildCount(); ++i) {
            TNUXTreeViewNode* child = ANode->Children(i);
            if (hasParent) {
                const TRect& c = child->Bounds();
                const Integer y = (c.Top + c.Bottom) / 2;
                // The stub ends at the child's expand button, or runs on across the empty button
                // space when there is none. With the parent at 10, a button width of 9 and the
                // child at 28, it goes from 16 to 28 or to 37.
                painter->DrawTreeLine(ACanvas, ANode->Bounds().Left + w / 2 + 2,
                                      child->HasChildren() ? c.Left : c.Left + w, y, 0);
            }
            draw(child);
        }
        if (hasParent) {
            const Integer x = ANode->Bounds().Left + w / 2;
            const TRect& last = ANode->Children(ANode->ChildCount() - 1)->Bounds();
            // The line stops at the middle of the last direct child, so it does not run on beside
            // that child's own descendants.
            painter->DrawTreeLine(ACanvas, x, 0, ANode->Bounds().Bottom - 2, last.Top + item / 2);
        }
    };
    draw(tree->Root());
}

// Takes a client point. With rows of 18, content starting at 4 and an offset of 36, y = 50 becomes
// 86 and the row (86 - 4) / 18 = 4. Finding the row by division works because visible nodes are
// stacked in list order at equal heights.
void TNUXTreeViewViewInfo::HitTest(const TPoint& P, TNUXTreeViewHitInfo& AInfo)
{
    AInfo = {};
    const TRect content = ContentRect();
    if (!PtInRect(content, P) || !FNodeViewInfo)
        return;
    const TPoint p{P.X + FScrollOffset.X, P.Y + FScrollOffset.Y};
    const Integer item = TreeView()->ItemHeight();
    const auto& nodes = TreeView()->VisibleNodes();
    const Integer index = item > 0 ? (p.Y - content.Top) / item : -1;
    // Bounds start at the node's indentation, so a point to the left of it hits nothing.
    if (index < 0 || index >= Integer(nodes.size()) || !PtInRect(nodes[size_t(index)]->Bounds(), p))
        return;
    FNodeViewInfo->Calculate(nodes[size_t(index)]);
    FNodeViewInfo->HitTest(p, AInfo);
}

// --- Painter --------------------------------------------------------------------------------------

void TNUXTreeViewPainter::DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AEnabled, Integer ACheckState)
{
    TreeView()->StyleCheckBox()->Draw(ACanvas->Handle(), R, AEnabled ? 0 : 3, ACheckState);
}

// A zero X2 or Y2 means the same as X1 or Y1. Equal X values then select the vertical line: 14 and
// 0 become 14 and 14.
void TNUXTreeViewPainter::DrawTreeLine(TCanvas* ACanvas, Integer X1, Integer X2, Integer Y1, Integer Y2)
{
    const TColor color = TreeView()->StyleTree()->GetColor(ColorTreeLine);
    if (X2 == 0)
        X2 = X1;
    if (Y2 == 0)
        Y2 = Y1;
    if (X1 == X2)
        DrawDottedLineV(ACanvas->Handle(), X2, Y1, Y2, color);
    else
        DrawDottedLineH(ACanvas->Handle(), X1, X2, Y1, color);
}

void TNUXTreeViewPainter::DrawSelection(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, TreeView()->StyleTree()->GetColor(ColorSelection));
}

void TNUXTreeViewPainter::DrawExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded)
{
    TreeView()->StyleTree()->GetTexture(TextureExpand)->Draw(ACanvas->Handle(), R, AExpanded ? 1 : 0);
}

void TNUXTreeViewPainter::DrawImage(TCanvas* ACanvas, const TRect& R, TNUXTreeViewNode* ANode)
{
    if (TCustomImageList* images = TreeView()->Images(); images && ANode->ImageIndex() >= 0)
        images->Draw(ACanvas, R.Left, R.Top, ANode->ImageIndex(), TreeView()->Enabled());
}

void TNUXTreeViewPainter::DrawText(TCanvas* ACanvas, const TRect& R, TNUXTreeViewNode* ANode)
{
    // A clear brush keeps the text from painting its own background over the selection.
    ACanvas->Brush()->SetStyle(bsClear);
    TFontStyles style = ACanvas->Font()->Style();
    if (ANode->Group())
        ACanvas->Font()->SetStyle(style | TFontStyles{fsBold});
    WideDrawText(ACanvas->Handle(), ANode->Caption(), R, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    // The canvas font is set once per paint, so a bold style left here would carry over to the
    // rows that follow.
    ACanvas->Font()->SetStyle(style);
}

// --- Drag and drop --------------------------------------------------------------------------------

TNUXTreeViewDragDropController::TNUXTreeViewDragDropController(TNUXTreeView* ATreeView)
    : TNUXTreeViewPersistent(ATreeView)
{
}

TNUXTreeViewDragDropController::~TNUXTreeViewDragDropController()
{
    Free(FAutoExpandTimer);
    Free(FDropTarget);
}

// Builds the drop target anew, as it depends on both the option and the window handle. The tree
// calls it when either changes, and a drop node from the old target is given up first.
void TNUXTreeViewDragDropController::UpdateDropTarget()
{
    TNUXTreeView* tree = TreeView();
    FreeAndNil(FDropTarget);
    SetDropNode(nullptr);
    if (!tree->OptionsDragDrop()->DropTarget() || !tree->HandleAllocated())
        return;
    FDropTarget = New<TNUXDropTarget>(nullptr);
    FDropTarget->SetTarget(tree);
    FDropTarget->SetOnOver(TNUXDropTargetOverEvent(this, &TNUXTreeViewDragDropController::DropTargetOver));
    FDropTarget->SetOnDrop(TNUXDropTargetDropEvent(this, &TNUXTreeViewDragDropController::DropTargetDrop));
    FDropTarget->SetOnLeave(TNotifyEvent(this, &TNUXTreeViewDragDropController::DropTargetLeave));
}

void TNUXTreeViewDragDropController::DropSourceGetFiles(TNUXStringList* AFiles) { TreeView()->DoDropSource(AFiles); }

bool TNUXTreeViewDragDropController::MouseMove(TShiftState AShift, Integer AY)
{
    TNUXTreeView* tree = TreeView();
    if (FDragging)
        return true;
    // A drag needs an armed press and a vertical move of more than one row: with rows of 18, a
    // press at 40 starts at 59, not at 58. Sideways movement does not count.
    if (FMouseDownY < 0 || !AShift.Contains(ssLeft) || std::abs(AY - FMouseDownY) <= tree->ItemHeight())
        return false;
    // Disarmed before the style is looked at, so one press makes at most one attempt. FDragging is
    // set ahead of the call that starts the drag, and moves arriving meanwhile return early.
    FMouseDownY = -1;
    switch (tree->OptionsDragDrop()->DragStyle()) {
    case tvdsVCL:
        FDragging = true;
        tree->BeginDrag(true);
        return true;
    case tvdsOLE:
        FDragging = true;
        StartDragDrop(static_cast<INUXDropSourceData*>(this));
        return true;
    default: return false;
    }
}

void TNUXTreeViewDragDropController::MouseUp()
{
    FDragging = false;
    FMouseDownY = -1;
}

// The drop node is a bare pointer, so it must be dropped before the node is gone.
void TNUXTreeViewDragDropController::NodeRemoving(TNUXTreeViewNode* ANode)
{
    if (ANode == FDropNode)
        SetDropNode(nullptr);
}

// The one place where the drop node changes. It tells the tree about the old node, drops the timer
// and resets the permissions, so nothing from the last target can apply to the new one.
void TNUXTreeViewDragDropController::SetDropNode(TNUXTreeViewNode* ANode)
{
    if (ANode == FDropNode)
        return;
    TNUXTreeView* tree = TreeView();
    if (FDropNode && tree)
        tree->DropNodeLeave(FDropNode);
    FreeAndNil(FAutoExpandTimer);
    FAllowDrop = FAllowDropToNewSubNode = FDropToNewSubNode = false;
    FDropRect = {};
    FDropNode = ANode;
    if (ANode && tree) {
        if (!ANode->Expanded())
            FAutoExpandTimer = TNUXTimer::CreateEx(
                AutoExpandDelay, TNotifyEvent(this, &TNUXTreeViewDragDropController::AutoExpandTimerHandler));
        bool allowNewSubNode = tree->OptionsDragDrop()->DropTargetCanDropToNewSubNode();
        FAllowDrop = true;
        // Both flags go in as defaults, true and the option's value, and the handler may change
        // them by reference.
        tree->DoDropOver(ANode, FAllowDrop, allowNewSubNode);
        FAllowDropToNewSubNode = allowNewSubNode;
    }
    if (tree)
        tree->Invalidate();
}

void TNUXTreeViewDragDropController::AutoExpandTimerHandler(TObject*)
{
    // The timer is switched off here rather than freed, since this code runs inside its own
    // callback. SetDropNode frees it later.
    FAutoExpandTimer->SetEnabled(false);
    if (FDropNode)
        FDropNode->SetExpanded(true);
}

void TNUXTreeViewDragDropController::UpdateDropNode(const TPoint& P)
{
    TNUXTreeView* tree = TreeView();
    TNUXTreeViewHitInfo info;
    tree->ViewInfo()->HitTest(P, info);
    // Must precede Calculate: the row gets its sub node button only once it is the drop node.
    SetDropNode(info.Part != tvhtNone ? info.Node : nullptr);
    if (!FDropNode)
        return;
    TNUXTreeViewNodeViewInfo* nodeInfo = tree->ViewInfo()->NodeViewInfo();
    nodeInfo->Calculate(FDropNode);
    // Only Y is converted, because ScrollTo keeps the horizontal offset at 0.
    const TPoint p{P.X, P.Y + tree->ViewInfo()->ScrollOffset().Y};
    const bool toNewSubNode = PtInRect(nodeInfo->AddSubNodeButtonRect(), p);
    const TRect rect = toNewSubNode ? nodeInfo->AddSubNodeButtonRect() : FDropNode->Bounds();
    // The comparison saves a repaint for moves within the same target.
    if (toNewSubNode != FDropToNewSubNode || rect != FDropRect) {
        FDropToNewSubNode = toNewSubNode;
        FDropRect = rect;
        tree->Invalidate();
    }
}

void TNUXTreeViewDragDropController::DropTargetOver(TObject*, TShiftState AShift, const TPoint& P,
                                                    UnicodeString& AHint, bool& AAllow, TNUXDropAction&)
{
    UpdateDropNode(P);
    // Only file drops are accepted here; the hint is still asked for when the drop is refused.
    AAllow = FDropTarget->HasFormat(CF_HDROP) && FDropNode && FAllowDrop;
    if (FDropNode)
        TreeView()->DoDropHint(FDropNode, AShift, FDropToNewSubNode, AHint);
}

bool TNUXTreeViewDragDropController::VCLDragOver(const TPoint& P, TDragState AState)
{
    if (AState == dsDragLeave) {
        SetDropNode(nullptr);
        return false;
    }
    UpdateDropNode(P);
    return FDropNode && FAllowDrop;
}

void TNUXTreeViewDragDropController::VCLDragDrop()
{
    // Copied first because SetDropNode clears all three. The highlight is gone by the time OnDrop
    // runs, and the null list tells the handler that no files came with the drop.
    TNUXTreeViewNode* node = FDropNode;
    const bool toNewSubNode = FDropToNewSubNode;
    const bool allowed = FAllowDrop;
    SetDropNode(nullptr);
    if (node && allowed)
        TreeView()->DoDrop(node, toNewSubNode, nullptr);
}

void TNUXTreeViewDragDropController::VCLDragEnd()
{
    FDragging = false;
    SetDropNode(nullptr);
}

// Uses the target chosen by the last drag over and does not look at the point again. The list from
// GetFiles belongs to this method, which frees it on the normal path and when a handler throws.
void TNUXTreeViewDragDropController::DropTargetDrop(TObject*, TShiftState, const TPoint&, TNUXDropAction)
{
    TNUXTreeView* tree = TreeView();
    TNUXTreeViewNode* node = FDropNode;
    const bool toNewSubNode = FDropToNewSubNode;
    TNUXStringList* files = nullptr;
    if (FAllowDrop && node && FDropTarget->GetFiles(files)) {
        try {
            tree->DoDrop(node, toNewSubNode, files);
        } catch (...) {
            Free(files);
            SetDropNode(nullptr);
            throw;
        }
        Free(files);
    }
    SetDropNode(nullptr);
}

void TNUXTreeViewDragDropController::DropTargetLeave(TObject*) { SetDropNode(nullptr); }

} // namespace v3
