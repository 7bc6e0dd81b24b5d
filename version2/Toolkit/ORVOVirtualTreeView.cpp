/*
 * Implements a themed tree control that scrolls by whole rows. Nodes hang below a hidden root, and
 * a layout pass gives those under expanded parents rectangles in client pixels, which painting,
 * hit testing and hints then read. A flat list of the rows reachable through expanded nodes serves
 * the keyboard and the type-to-find search. A node reports a change up its parents to the root,
 * which passes it to the view for a rebuild or a repaint. Structural changes can be bracketed with
 * BeginUpdate and EndUpdate, so that list and layout are redone once at the end.
 */
#include "version2/Toolkit/ORVOVirtualTreeView.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Painting.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowTree.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOVirtualTreeViewNode)
IMPLEMENT_CLASS(TORVOVirtualTreeViewPainter)
IMPLEMENT_CLASS(TORVOVirtualTreeViewStyle)
IMPLEMENT_CLASS(TORVOVirtualTreeView, [](TClassBuilder<TORVOVirtualTreeView>& c) {
    c.Property(u"ItemHeight", &TORVOVirtualTreeView::ItemHeight, &TORVOVirtualTreeView::SetItemHeight).Default(18);
})

namespace {

constexpr Integer InsetX = 6, InsetY = 2;
constexpr Integer Indent = 15;
constexpr Integer SignWidth = 11;
// Offsets here and below count from the row's left edge. The sign takes 0 to 11 and the check box
// 14 to 27, so a caption starts at 16, or at 16 + 14 = 30 when a check box is shown.
constexpr Integer CheckLeft = 14, CheckRight = 27;
constexpr Integer TextLeft = 16, CheckTextShift = 14, OwnerImageShift = 21, ImageGap = 5;
constexpr UInt64 SearchPause = 1000;
// A thumb position arrives in the 16-bit high word of WParam, so larger row counts are scaled down
// to this range.
constexpr Integer MaxScrollRange = 16384;
constexpr UINT NodeCaptionFormat = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr LRESULT DialogCodes = 0x81; // arrows and characters

// A caption "(12) Name" is searched as "Name".
std::u16string_view SearchedCaption(std::u16string_view AText)
{
    // The closing bracket must be followed by a space: "(12)Name" is searched whole.
    if (!AText.empty() && AText[0] == u'(')
        if (const size_t end = AText.find(u") "); end != std::u16string_view::npos)
            return AText.substr(end + 2);
    return AText;
}

TPoint TopLeftOf(const TRect& R) { return {R.Left, R.Top}; }

} // namespace

// --- Node --------------------------------------------------------------------------

TORVOVirtualTreeViewNode::TORVOVirtualTreeViewNode(TORVOVirtualTreeViewNode* AParent)
    : FParent(AParent), FTreeView(AParent->FTreeView)
{
    // The new node enters its parent's list at once, and the parent frees it from then on.
    AParent->FChildren.push_back(this);
}

// This builds the root: it has no parent, and it starts expanded because a collapsed root would
// hide all rows.
TORVOVirtualTreeViewNode::TORVOVirtualTreeViewNode(TORVOVirtualTreeView* ATreeView)
    : FExpanded(true), FTreeView(ATreeView)
{
}

// Children go first, while this node is still intact, and the view is told last so that it drops
// its own pointers to the node. The view must therefore outlive its nodes.
TORVOVirtualTreeViewNode::~TORVOVirtualTreeViewNode()
{
    FreeChildren();
    if (FParent)
        std::erase(FParent->FChildren, this);
    FTreeView->NodeDeleted(this);
}

void TORVOVirtualTreeViewNode::FreeChildren()
{
    // Each child is unlinked before it is freed, so its destructor skips the search through this
    // list and cannot change the list under the loop.
    while (!FChildren.empty()) {
        TORVOVirtualTreeViewNode* child = FChildren.back();
        FChildren.pop_back();
        child->FParent = nullptr; // already out of the list
        Free(child);
    }
}

void TORVOVirtualTreeViewNode::SetText(const UnicodeString& AValue)
{
    if (FText == AValue)
        return;
    FText = AValue;
    Changed(false);
}

void TORVOVirtualTreeViewNode::SetChecked(bool AValue)
{
    if (FChecked == AValue)
        return;
    FChecked = AValue;
    Changed(false);
}

void TORVOVirtualTreeViewNode::SetExpanded(bool AValue)
{
    if (FExpanded == AValue)
        return;
    FExpanded = AValue;
    Changed(true);
}

// Applies to this node and its whole subtree. The calls nest, but only the outermost EndUpdate
// rebuilds and lays out.
void TORVOVirtualTreeViewNode::ExpandAll(bool AValue)
{
    FTreeView->BeginUpdate();
    SetExpanded(AValue);
    for (auto& child : FChildren)
        child->ExpandAll(AValue);
    FTreeView->EndUpdate();
}

// Counts this node plus whatever is reachable through expanded nodes. A collapsed node counts as 1
// whatever it contains.
Integer TORVOVirtualTreeViewNode::VisibleCount() const
{
    Integer count = 1;
    if (FExpanded)
        for (const auto& child : FChildren)
            count += child->VisibleCount();
    return count;
}

// Sorts direct children only; deeper levels keep their order. The sort is stable, so equal
// captions stay in their previous sequence.
void TORVOVirtualTreeViewNode::SortChildren()
{
    FTreeView->BeginUpdate();
    std::stable_sort(FChildren.begin(), FChildren.end(),
                     [](const TORVOVirtualTreeViewNode* a, const TORVOVirtualTreeViewNode* b) { return a->FText < b->FText; });
    Changed(true);
    FTreeView->EndUpdate();
}

// ARect is a running cursor: its Top moves down one row per node, and its Left is indented for the
// children and restored afterwards. Children of a collapsed node are skipped and keep old
// rectangles, so a node's rectangles are valid only while all its ancestors are expanded.
void TORVOVirtualTreeViewNode::CalculateBounds(Integer AItemHeight, TRect& ARect)
{
    // The root gets zero height, so it takes no row and its first child starts at the same Top.
    FRect = TRect{ARect.Left, ARect.Top, ARect.Right, ARect.Top + (FParent ? AItemHeight : 0)};
    ARect.Top = FRect.Bottom;
    FSignRect = TRect{FRect.Left, FRect.Top, FRect.Left + SignWidth, FRect.Bottom};
    // An empty rectangle means "no check box"; hit testing, drawing and TextOffset test for that.
    FCheckRect = FTreeView->ViewStyle()->ShowCheckBoxes()
                     ? TRect{FRect.Left + CheckLeft, FRect.Top, FRect.Left + CheckRight, FRect.Bottom}
                     : TRect{};
    if (!FExpanded)
        return;
    ARect.Left += Indent;
    for (auto& child : FChildren)
        child->CalculateBounds(AItemHeight, ARect);
    ARect.Left -= Indent;
}

// Only the root has no parent, so the call climbs until it reaches the root and leaves for the
// view from there.
void TORVOVirtualTreeViewNode::Changed(bool ARebuild)
{
    if (FParent)
        FParent->Changed(ARebuild);
    else
        FTreeView->Changed(ARebuild);
}

// Shifts the rectangles without a new layout. Collapsed branches are left alone, since expanding
// them triggers a layout that sets their rectangles afresh.
void TORVOVirtualTreeViewNode::MoveBy(Integer ADY)
{
    for (TRect* r : {&FRect, &FCheckRect, &FSignRect})
        if (!IsEmptyRect(*r)) {
            r->Top += ADY;
            r->Bottom += ADY;
        }
    if (FExpanded)
        for (auto& child : FChildren)
            child->MoveBy(ADY);
}

// --- Style -------------------------------------------------------------------------

void TORVOVirtualTreeViewStyle::SetColor(Integer AIndex, TColor AValue)
{
    // AIndex is used directly as an array index and must lie within FColors.
    if (FColors[size_t(AIndex)] == AValue)
        return;
    FColors[size_t(AIndex)] = AValue;
    FTreeView->Invalidate();
}

void TORVOVirtualTreeViewStyle::SetShowBorder(bool AValue)
{
    if (FShowBorder == AValue)
        return;
    FShowBorder = AValue;
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again, which is where the border's pixel
    // is taken from the client area. Without a handle there is no frame to refresh yet.
    if (FTreeView->HandleAllocated())
        SetWindowPos(FTreeView->Handle(), 0, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TORVOVirtualTreeViewStyle::SetShowCheckBoxes(bool AValue)
{
    if (FShowCheckBoxes == AValue)
        return;
    FShowCheckBoxes = AValue;
    // A repaint is not enough here, because the check rectangles are made during layout.
    FTreeView->Recalculate();
}

void TORVOVirtualTreeViewStyle::Assign(TPersistent* ASource)
{
    // Only the colours are copied; border, check box and auto-check settings stay as they are.
    if (auto* style = dynamic_cast<TORVOVirtualTreeViewStyle*>(ASource)) {
        FColors = style->FColors;
        FTreeView->Invalidate();
        return;
    }
    TPersistent::Assign(ASource);
}

// --- Painter -----------------------------------------------------------------------

void TORVOVirtualTreeViewPainter::DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AChecked)
{
    FTreeView->GetTheme()->DrawCheck(ACanvas, R, 0, AChecked, FTreeView->Enabled() ? mbsNormal : mbsDisabled);
}

void TORVOVirtualTreeViewPainter::DrawImage(TCanvas* ACanvas, TRect& R, TORVOVirtualTreeViewNode* ANode)
{
    // A handler that returns true has drawn the image itself, and the caption then moves by a
    // fixed 21 pixels, as the image width is not known here.
    if (FTreeView->OnDrawNodeImage && FTreeView->OnDrawNodeImage(FTreeView, ANode, ACanvas, R)) {
        R.Left += OwnerImageShift;
        return;
    }
    TCustomImageList* images = FTreeView->ImageList();
    if (!images || ANode->ImageIndex < 0)
        return;
    // Centres the image vertically: in an 18-pixel row a 16-pixel image starts 1 pixel down.
    images->Draw(ACanvas, R.Left, R.Top + (R.Height() - images->Height()) / 2, ANode->ImageIndex);
    R.Left += images->Width() + ImageGap;
}

// Draws a node and then its subtree. Rows are visited from top to bottom, so the first one that
// starts below the clip sets ADone and ends the loops of all callers.
void TORVOVirtualTreeViewPainter::DrawNode(TCanvas* ACanvas, const TRect& AClip, bool& ADone,
                                           TORVOVirtualTreeViewNode* ANode)
{
    const TRect& row = ANode->Rect();
    if (row.Top >= AClip.Bottom) {
        ADone = true;
        return;
    }
    // Rows above the clip draw nothing, but their children's lines may show.
    if (!IsEmptyRect(row) && row.Bottom > AClip.Top && !FTreeView->DoDrawNode(ACanvas, ANode)) {
        if (ANode == FTreeView->Selected())
            DrawSelection(ACanvas, row);
        TRect content = row;
        DrawNodeContent(ACanvas, content, ANode);
        DrawText(ACanvas, content, ANode);
    }
    DrawChildren(ACanvas, AClip, ADone, FTreeView->ViewStyle()->TreeLines() != clDrelvoNone, ANode);
}

// Moves R.Left past each part it draws, so that DrawText receives the space left for the caption.
void TORVOVirtualTreeViewPainter::DrawNodeContent(TCanvas* ACanvas, TRect& R, TORVOVirtualTreeViewNode* ANode)
{
    if (ANode->ChildCount() > 0)
        DrawSign(ACanvas, ANode->SignRect(), ANode->Expanded());
    R.Left = ANode->Rect().Left + TextLeft;
    if (FTreeView->ViewStyle()->ShowCheckBoxes() && !IsEmptyRect(ANode->CheckRect())) {
        DrawCheckBox(ACanvas, ANode->CheckRect(), ANode->Checked());
        R.Left += CheckTextShift;
    }
    DrawImage(ACanvas, R, ANode);
}

void TORVOVirtualTreeViewPainter::DrawText(TCanvas* ACanvas, const TRect& R, TORVOVirtualTreeViewNode* ANode)
{
    WideDrawText(ACanvas->Handle(), ANode->Text(), R, NodeCaptionFormat);
}

// Draws the children and the dotted lines that join them to the parent. The vertical line waits
// until after the loop because its end depends on the last child visited.
void TORVOVirtualTreeViewPainter::DrawChildren(TCanvas* ACanvas, const TRect& AClip, bool& ADone, bool ALines,
                                               TORVOVirtualTreeViewNode* ANode)
{
    if (!ANode->Expanded() || ANode->ChildCount() == 0)
        return;
    const TRect& parent = ANode->Rect();
    TORVOVirtualTreeViewNode* last = nullptr;
    for (Integer i = 0; i < ANode->ChildCount() && !ADone; ++i) {
        last = ANode->Children(i);
        DrawNode(ACanvas, AClip, ADone, last);
        if (ALines) {
            const TRect& child = last->Rect();
            // A leaf has no sign, so its line runs on across the sign column. With the parent at 6
            // and the child at 21, it spans 13 to 32 for a leaf and 13 to 21 for a child with a
            // sign.
            const Integer end = child.Left + (last->ChildCount() == 0 ? SignWidth : 0);
            DrawLine(ACanvas, parent.Left + 7, end, child.Top + child.Height() / 2, 0);
        }
    }
    // If the loop stopped early, last is a row below the clip, and the minimum ends the line at
    // the clip's bottom edge.
    if (ALines && last)
        DrawLine(ACanvas, parent.Left + 5, 0, parent.Bottom - 2,
                 std::min(last->Rect().Top + FTreeView->ItemHeight() / 2, AClip.Bottom));
}

void TORVOVirtualTreeViewPainter::DrawSelection(TCanvas* ACanvas, const TRect& R)
{
    // The bar spans the client width less 2 pixels on each side, whatever the node's indent.
    const TRect fill{2, R.Top, FTreeView->ClientWidth() - 2, R.Bottom};
    FillRectWithColor(ACanvas->Handle(), fill, FTreeView->ViewStyle()->Selection());
    // A clear brush keeps the caption drawn next from painting its own background over the bar.
    ACanvas->Brush()->SetStyle(bsClear);
}

void TORVOVirtualTreeViewPainter::DrawSign(TCanvas* ACanvas, const TRect& R, bool AExpanded)
{
    FTreeView->GetTheme()->DrawExpandButton(ACanvas, R, AExpanded);
}

// Draws one pixel in every three: 13 to 21 gives dots at 13, 16 and 19. A zero X2 or Y2 means
// "same as the first", so 0 cannot be passed as a real end coordinate.
void TORVOVirtualTreeViewPainter::DrawLine(TCanvas* ACanvas, Integer X1, Integer X2, Integer Y1, Integer Y2)
{
    if (X2 == 0)
        X2 = X1;
    if (Y2 == 0)
        Y2 = Y1;
    HDC dc = ACanvas->Handle();
    const TColor colour = FTreeView->ViewStyle()->TreeLines();
    const bool vertical = X1 == X2;
    const Integer from = vertical ? std::min(Y1, Y2) : std::min(X1, X2);
    const Integer to = vertical ? std::max(Y1, Y2) : std::max(X1, X2);
    for (Integer p = from; p < to; p += 3) {
        const Integer x = vertical ? X1 : p, y = vertical ? p : Y1;
        FillRectWithColor(dc, TRect{x, y, x + 1, y + 1}, colour);
    }
}

// --- Tree view ---------------------------------------------------------------------

TORVOVirtualTreeView::TORVOVirtualTreeView(TComponent* AOwner)
    : TDrelvoContainer(AOwner), FStyle(New<TORVOVirtualTreeViewStyle>(this)),
      FRoot(New<TORVOVirtualTreeViewNode>(this))
{
    SetDoubleBuffered(true);
    SetTabStop(true);
}

// The root is freed here in the body because each dying node calls NodeDeleted, which still uses
// the view's members. Clearing the row list beforehand leaves those calls nothing to search.
TORVOVirtualTreeView::~TORVOVirtualTreeView()
{
    HideHint();
    FSelected = nullptr;
    FVisibleRows.clear();
    FRoot.reset();
}

void TORVOVirtualTreeView::AfterConstruction()
{
    TDrelvoContainer::AfterConstruction();
    // The painter does not exist until this point, so constructors must not rely on it.
    FPainter.reset(New<TORVOVirtualTreeViewPainter>(this));
}

void TORVOVirtualTreeView::SetBorders(TMyBorders AValue)
{
    FBorders = AValue;
    Invalidate();
}

void TORVOVirtualTreeView::SetImageList(TCustomImageList* AValue)
{
    if (FImageList == AValue)
        return;
    FImageList = AValue;
    // Asks to be told when the list is destroyed; Notification then clears the pointer before it
    // can dangle.
    if (AValue)
        AValue->FreeNotification(this);
    Recalculate();
}

void TORVOVirtualTreeView::Notification(TComponent* AComponent, TOperation AOperation)
{
    TDrelvoContainer::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FImageList)
        SetImageList(nullptr);
}

// The height must be above zero, since MakeVisible divides by it.
void TORVOVirtualTreeView::SetItemHeight(Integer AValue)
{
    if (FItemHeight == AValue)
        return;
    FItemHeight = AValue;
    Recalculate();
}

// A null AParent adds a top-level node. For many nodes, bracket the calls with BeginUpdate and
// EndUpdate, or the whole tree is laid out once per node.
TORVOVirtualTreeViewNode* TORVOVirtualTreeView::AddNode(const UnicodeString& AText, TORVOVirtualTreeViewNode* AParent)
{
    auto* node = New<TORVOVirtualTreeViewNode>(AParent ? AParent : FRoot.get());
    // Written directly, because SetText would ask for a repaint that Recalculate already covers.
    node->FText = AText;
    Recalculate();
    return node;
}

// Drops the selection, hint and row pointers before the nodes they refer to are freed. The root
// itself stays, and OnSelect is not raised.
void TORVOVirtualTreeView::Clear()
{
    HideHint();
    FSelected = nullptr;
    FVisibleRows.clear();
    FRoot->FreeChildren();
    Recalculate();
}

void TORVOVirtualTreeView::BeginUpdate()
{
    // Only the outermost call switches redrawing off; nested ones just count.
    if (FUpdateCount++ == 0 && HandleAllocated())
        SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}

void TORVOVirtualTreeView::EndUpdate()
{
    // A surplus call is ignored, and inner calls of a nested pair only lower the count.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    // Redrawing is switched on first, because the window would ignore the Invalidate made by
    // Recalculate while it is off.
    if (HandleAllocated())
        SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    RebuildVisibleRows();
    Recalculate();
}

void TORVOVirtualTreeView::ExpandAll(bool AValue)
{
    BeginUpdate();
    FRoot->ExpandAll(AValue);
    // Collapsing everything also collapses the root, which would leave no rows. The field is set
    // before EndUpdate rebuilds the list.
    FRoot->FExpanded = true;
    EndUpdate();
}

// Lists parents before their children, in the order CalculateBounds lays them out, so an index
// here is also a row number comparable with FTopRow. The root is left out.
void TORVOVirtualTreeView::RebuildVisibleRows()
{
    FVisibleRows.clear();
    auto walk = [this](auto& self, TORVOVirtualTreeViewNode* ANode) -> void {
        if (!ANode->Expanded())
            return;
        for (TORVOVirtualTreeViewNode* child : ANode->FChildren) {
            FVisibleRows.push_back(child);
            self(self, child);
        }
    };
    walk(walk, FRoot.get());
}

// Lays out the tree for the current FTopRow, then corrects it if that row is no longer allowed.
// With 10 rows, 4 per page and FTopRow at 8, SetTopRow settles on 6 and the rows move down by 2 *
// 18 = 36 pixels.
void TORVOVirtualTreeView::Calculate()
{
    const TRect client = ClientRect();
    // One Indent is taken off because the root adds it back for its children, which puts top-level
    // rows at InsetX. Scrolled-off rows get negative tops: with FTopRow 5 and height 18, row 0 is
    // at 2 - 90 = -88 and row 5 at 2.
    TRect r{client.Left + InsetX - Indent, client.Top + InsetY - FTopRow * FItemHeight, client.Right - InsetX,
            client.Bottom - InsetY - FTopRow * FItemHeight};
    FRoot->CalculateBounds(FItemHeight, r);
    FVisibleRowCount = FRoot->VisibleCount() - 1;
    const Integer top = FTopRow;
    FTopRow = -1; // re-applied even when unchanged
    // The raised count keeps SetTopRow from calling ScrollBy, whose distance would be measured
    // from the -1 above.
    FUpdateCount++;
    SetTopRow(top);
    FUpdateCount--;
    if (FTopRow != top)
        FRoot->MoveBy((top - FTopRow) * FItemHeight);
    UpdateScrollBar();
}

void TORVOVirtualTreeView::Recalculate()
{
    if (Locked())
        return;
    Calculate();
    Invalidate();
}

// During an update neither the rebuild nor the layout runs; EndUpdate makes up for both. Without
// ARebuild the rows keep their places and a repaint is enough.
void TORVOVirtualTreeView::Changed(bool ARebuild)
{
    if (ARebuild) {
        if (!Locked())
            RebuildVisibleRows();
        Recalculate();
    }
    Invalidate();
}

void TORVOVirtualTreeView::Resize()
{
    TDrelvoContainer::Resize();
    // Calls Calculate directly, so the layout follows the new size even during an update.
    Calculate();
}

// Accepts any value and clamps it, so callers pass FTopRow - 1 or the full row count without
// checks. When all rows fit on a page the upper limit is 0.
void TORVOVirtualTreeView::SetTopRow(Integer AValue)
{
    const Integer value = std::clamp(AValue, 0, std::max(0, FVisibleRowCount - RowsPerPage()));
    if (value == FTopRow)
        return;
    const Integer old = FTopRow;
    FTopRow = value;
    // Going from row 3 to row 5 passes -2, which moves the rows up by two heights.
    if (!Locked())
        ScrollBy(old - value);
}

void TORVOVirtualTreeView::ScrollBy(Integer ARows)
{
    FRoot->MoveBy(ARows * FItemHeight);
    UpdateScrollBar();
    Invalidate();
}

// Scales the row numbers to the scroll range; up to 16384 rows map one to one. With 32768 rows the
// scale is 0.5, so row 20000 gives position 10000, and WMVScroll divides by the same scale to get
// the row back.
void TORVOVirtualTreeView::UpdateScrollBar()
{
    FScrollScale = FVisibleRowCount > 0 ? std::min(double(MaxScrollRange) / FVisibleRowCount, 1.0) : 0.0;
    FScrollInfo = SCROLLINFO{};
    FScrollInfo.nMax = Integer(Trunc((FVisibleRowCount - 1) * FScrollScale));
    FScrollInfo.nPage = UINT(Trunc(RowsPerPage() * FScrollScale));
    FScrollInfo.nPos = Integer(Trunc(FTopRow * FScrollScale));
}

void TORVOVirtualTreeView::WMVScroll(TMessage& Message)
{
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: SetTopRow(FTopRow - 1); break;
    case SB_LINEDOWN: SetTopRow(FTopRow + 1); break;
    case SB_PAGEUP: SetTopRow(FTopRow - RowsPerPage()); break;
    case SB_PAGEDOWN: SetTopRow(FTopRow + RowsPerPage()); break;
    case SB_TOP: SetTopRow(0); break;
    case SB_BOTTOM: SetTopRow(FVisibleRowCount); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // Without rows the scale is 0 and there is nothing to scroll to.
        if (FScrollScale > 0)
            SetTopRow(Integer(Trunc(HIWORD(Message.WParam) / FScrollScale)));
        break;
    default: break;
    }
    // Names the base class explicitly; this class's own Dispatch would send WM_VSCROLL straight
    // back here.
    TDrelvoContainer::Dispatch(Message);
}

bool TORVOVirtualTreeView::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    SetTopRow(FTopRow + (WheelDelta > 0 ? -FWheelStep : FWheelStep));
    return TDrelvoContainer::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TORVOVirtualTreeView::MakeVisible(TORVOVirtualTreeViewNode* ANode)
{
    if (!ANode)
        return;
    // One collapsed ancestor is enough to expand them all. Each EndUpdate refreshes the layout,
    // which the test of the row's rectangle below depends on.
    for (TORVOVirtualTreeViewNode* p = ANode->Parent(); p && p != FRoot.get(); p = p->Parent())
        if (!p->Expanded()) {
            for (TORVOVirtualTreeViewNode* q = ANode->Parent(); q && q != FRoot.get(); q = q->Parent()) {
                BeginUpdate();
                q->SetExpanded(true);
                EndUpdate();
            }
            break;
        }
    const TRect client = ClientRect();
    const TRect& row = ANode->Rect();
    // The right and bottom edges lie just outside a rectangle, hence the - 1 for its last pixel.
    if (PtInRect(client, TopLeftOf(row)) && PtInRect(client, TPoint{row.Right - 1, row.Bottom - 1}))
        return;
    if (row.Top < client.Top)
        SetTopRow(FTopRow + row.Top / FItemHeight - 1);
    else
        SetTopRow(FTopRow + (row.Bottom - client.Bottom) / FItemHeight + 1);
}

// Null, or the root, clears the selection. FSelected is set before OnSelect runs, so a handler
// already sees the new node; it must not free that node, which is used again afterwards.
void TORVOVirtualTreeView::Select(TORVOVirtualTreeViewNode* ANode)
{
    if (ANode == FRoot.get())
        ANode = nullptr;
    if (ANode == FSelected)
        return;
    FSelected = ANode;
    DoSelect(ANode);
    MakeVisible(ANode);
    Invalidate();
}

void TORVOVirtualTreeView::DoSelect(TORVOVirtualTreeViewNode* ANode)
{
    if (OnSelect)
        OnSelect(this, ANode);
}

// Called from the node's destructor, so it only compares the pointer and does not look inside the
// node.
void TORVOVirtualTreeView::NodeDeleted(TORVOVirtualTreeViewNode* ANode)
{
    if (ANode == FSelected)
        FSelected = nullptr;
    if (ANode == FHintNode)
        HideHint();
    std::erase(FVisibleRows, ANode);
}

// Searches depth first, collapsed branches included, and returns the first match. A null AData
// finds the first node whose Data is null.
TORVOVirtualTreeViewNode* TORVOVirtualTreeView::FindNode(TObject* AData) const
{
    auto find = [AData](auto& self, TORVOVirtualTreeViewNode* ANode) -> TORVOVirtualTreeViewNode* {
        for (Integer i = 0; i < ANode->ChildCount(); ++i) {
            TORVOVirtualTreeViewNode* child = ANode->Children(i);
            if (child->Data == AData)
                return child;
            if (TORVOVirtualTreeViewNode* found = self(self, child))
                return found;
        }
        return nullptr;
    };
    return find(find, FRoot.get());
}

Integer TORVOVirtualTreeView::VisibleIndex(TORVOVirtualTreeViewNode* ANode) const
{
    const auto it = std::find(FVisibleRows.begin(), FVisibleRows.end(), ANode);
    return it == FVisibleRows.end() ? -1 : Integer(it - FVisibleRows.begin());
}

TORVOVirtualTreeViewNode* TORVOVirtualTreeView::NextVisible(TORVOVirtualTreeViewNode* ANode) const
{
    const Integer index = VisibleIndex(ANode);
    // Without the index >= 0 test, a hidden node's -1 would lead to row 0.
    return index >= 0 && index + 1 < Integer(FVisibleRows.size()) ? FVisibleRows[size_t(index + 1)] : nullptr;
}

TORVOVirtualTreeViewNode* TORVOVirtualTreeView::PrevVisible(TORVOVirtualTreeViewNode* ANode) const
{
    const Integer index = VisibleIndex(ANode);
    return index > 0 ? FVisibleRows[size_t(index - 1)] : nullptr;
}

// Descends only through expanded nodes, since the rectangles of hidden ones may be out of date.
// The root has no height and is never hit. AHit is tvhNone when the result is null.
TORVOVirtualTreeViewNode* TORVOVirtualTreeView::NodeAt(Integer X, Integer Y, Integer& AHit) const
{
    const TPoint p{X, Y};
    auto find = [&](auto& self, TORVOVirtualTreeViewNode* ANode) -> TORVOVirtualTreeViewNode* {
        if (PtInRect(ANode->Rect(), p)) {
            // The check box and sign lie inside the row, so they are tested before settling for
            // tvhRow.
            AHit = PtInRect(ANode->CheckRect(), p) ? tvhCheck : PtInRect(ANode->SignRect(), p) ? tvhSign : tvhRow;
            return ANode;
        }
        if (ANode->Expanded())
            for (TORVOVirtualTreeViewNode* child : ANode->FChildren)
                if (TORVOVirtualTreeViewNode* found = self(self, child))
                    return found;
        return nullptr;
    };
    AHit = tvhNone;
    return find(find, FRoot.get());
}

// OnChecked fires for the parent before its children, and also for nodes that already had the
// value. The handler must not add or free nodes while FChildren is being walked.
void TORVOVirtualTreeView::SetNodeChecked(TORVOVirtualTreeViewNode* ANode, bool AValue)
{
    ANode->SetChecked(AValue);
    DoChecked(ANode);
    if (FStyle->AutoCheckChildItems)
        for (TORVOVirtualTreeViewNode* child : ANode->FChildren)
            SetNodeChecked(child, AValue);
}

void TORVOVirtualTreeView::DoChecked(TORVOVirtualTreeViewNode* ANode)
{
    if (OnChecked)
        OnChecked(this, ANode);
}

bool TORVOVirtualTreeView::DoDrawNode(TCanvas* ACanvas, TORVOVirtualTreeViewNode* ANode)
{
    return OnDrawNode && OnDrawNode(this, ANode, ACanvas, ANode->Rect(), ANode->CheckRect(), ANode->SignRect());
}

// Distance from the row's left edge to the caption, following the same steps as the drawing: check
// box plus a 16-pixel image gives 16 + 14 + 16 + 5 = 51.
Integer TORVOVirtualTreeView::TextOffset(TORVOVirtualTreeViewNode* ANode) const
{
    Integer offset = IsEmptyRect(ANode->CheckRect()) ? TextLeft : TextLeft + CheckTextShift;
    if (FImageList && ANode->ImageIndex >= 0)
        offset += FImageList->Width() + ImageGap;
    return offset;
}

// --- Input -------------------------------------------------------------------------

void TORVOVirtualTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    Integer hit = tvhNone;
    TORVOVirtualTreeViewNode* node = NodeAt(X, Y, hit);
    if (node && !Shift.Contains(ssDouble)) {
        if (hit == tvhSign)
            node->SetExpanded(!node->Expanded());
        else if (hit == tvhCheck)
            SetNodeChecked(node, !node->Checked());
        else
            Select(node);
    }
    // Kept as the starting point for MouseMove's drag test; -1 means no press is pending.
    FMouseDownY = Y;
    // A double click of the left button; two quick right clicks are two
    // context menus.
    if (node && Shift.Contains(ssDouble) && Button == mbLeft) {
        bool handled = false;
        if (hit == tvhRow && OnNodeDblClick)
            OnNodeDblClick(this, node, handled);
        // The first click of the pair has normally selected the node already, so a double click on
        // it toggles it unless the handler took over.
        if (!handled && node == FSelected)
            node->SetExpanded(!node->Expanded());
    }
    TDrelvoContainer::MouseDown(Button, Shift, X, Y);
    if (CanFocus() && !Focused())
        SetFocus();
}

void TORVOVirtualTreeView::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseMove(Shift, X, Y);
    // A drag starts once the pointer is more than one row height away vertically, 19 pixels at
    // height 18. Resetting FMouseDownY keeps the same press from starting a second one.
    if (DragEnabled && FMouseDownY >= 0 && std::abs(Y - FMouseDownY) > FItemHeight) {
        FMouseDownY = -1;
        HideHint();
        BeginDrag(true);
        return;
    }
    Integer hit = tvhNone;
    TORVOVirtualTreeViewNode* node = NodeAt(X, Y, hit);
    if (node && hit == tvhRow && ShowHint()) {
        // The canvas may hold another font, and the width must be measured in the one used for
        // painting.
        Canvas()->Font()->Assign(Font());
        if (Canvas()->TextWidth(node->Text()) + TextOffset(node) > ClientWidth()) {
            ShowNodeHint(node);
            return;
        }
    }
    HideHint();
}

void TORVOVirtualTreeView::ShowNodeHint(TORVOVirtualTreeViewNode* ANode)
{
    // Moving within the same row leaves the hint as it is.
    if (ANode == FHintNode && FHintWindow)
        return;
    if (!FHintWindow)
        FHintWindow = New<TMyHintWindow>(this);
    FHintNode = ANode;
    const TPoint at = ClientToScreen(TopLeftOf(ANode->Rect()));
    FHintWindow->ShowHintAt(ANode->Text(), {at.X + TextOffset(ANode) - 8, at.Y - 3});
}

// Releases only the window handle and keeps the object for the next hint; TrackedMouseLeave frees
// the object too.
void TORVOVirtualTreeView::HideHint()
{
    FHintNode = nullptr;
    if (FHintWindow)
        FHintWindow->ReleaseHandle();
}

void TORVOVirtualTreeView::TrackedMouseLeave()
{
    FHintNode = nullptr;
    FreeAndNil(FHintWindow);
}

void TORVOVirtualTreeView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseUp(Button, Shift, X, Y);
    FMouseDownY = -1;
}

void TORVOVirtualTreeView::SelectRow(Integer AIndex)
{
    // The empty test also protects the clamp, whose upper bound would otherwise be -1, below its
    // lower bound.
    if (!FVisibleRows.empty())
        Select(FVisibleRows[size_t(std::clamp(AIndex, 0, Integer(FVisibleRows.size()) - 1))]);
}

void TORVOVirtualTreeView::KeyDown(Word& Key, TShiftState Shift)
{
    // The base class runs first and gets Key by reference, so the switch acts on whatever value it
    // leaves there.
    TDrelvoContainer::KeyDown(Key, Shift);
    TORVOVirtualTreeViewNode* node = FSelected;
    const bool parent = node && node->ChildCount() > 0;
    switch (Key) {
    case VK_SPACE:
        if (node && FStyle->ShowCheckBoxes())
            SetNodeChecked(node, !node->Checked());
        else if (parent)
            node->SetExpanded(!node->Expanded());
        break;
    case VK_LEFT:
        if (parent && node->Expanded())
            node->SetExpanded(false);
        else if (node && node->Parent() != FRoot.get())
            Select(node->Parent());
        break;
    case VK_RIGHT:
        if (parent) {
            if (node->Expanded())
                Select(node->Children(0));
            else
                node->SetExpanded(true);
        }
        break;
    case VK_UP:
        if (node)
            Select(PrevVisible(node));
        break;
    case VK_DOWN:
        if (node)
            Select(NextVisible(node));
        break;
    case VK_ADD:
    case VK_SUBTRACT:
        if (parent)
            node->SetExpanded(Key == VK_ADD);
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        // The selected node may sit inside a collapsed branch and have no row; paging then starts
        // from the top row on screen.
        const Integer from = node && VisibleIndex(node) >= 0 ? VisibleIndex(node) : FTopRow;
        if (!FVisibleRows.empty())
            SelectRow(from + (Key == VK_NEXT ? RowsPerPage() : -RowsPerPage()));
        break;
    }
    case VK_HOME: SelectRow(0); break;
    case VK_END: SelectRow(Integer(FVisibleRows.size()) - 1); break;
    default: break;
    }
}

void TORVOVirtualTreeView::WMChar(TMessage& Message)
{
    TDrelvoContainer::WMChar(Message);
    const char16_t ch = char16_t(Message.WParam);
    // Control characters such as Enter, Escape and Backspace start the search text afresh.
    if (ch < 32) {
        FSearchText.clear();
        return;
    }
    const UInt64 now = TimerClock();
    if (now - FLastSearchKey > SearchPause)
        FSearchText.clear();
    FLastSearchKey = now;
    FSearchText += ch;
    IncrementalSearch(FSelected);
}

// Tries the start node first, so a longer search text can stay on the current match, then wraps
// around: from row 3 of 5 it visits 3, 4, 0, 1, 2. Without a selected node that has a row, nothing
// is searched.
void TORVOVirtualTreeView::IncrementalSearch(TORVOVirtualTreeViewNode* AStartNode)
{
    const Integer start = VisibleIndex(AStartNode);
    if (!AStartNode || start < 0)
        return;
    const Integer count = Integer(FVisibleRows.size());
    for (Integer step = 0; step < count; ++step) {
        TORVOVirtualTreeViewNode* node = FVisibleRows[size_t((start + step) % count)];
        if (WideStartsText(SearchedCaption(node->Text()), FSearchText)) {
            Select(node);
            return;
        }
    }
}

// --- Painting and messages -----------------------------------------------------------

void TORVOVirtualTreeView::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(GetTheme()->GetLabelTextColor(Font()->Color(), Enabled()));
    FillRectWithColor(canvas->Handle(), ClientRect(), GetTheme()->GetWindowColor(Enabled()));
    canvas->Brush()->SetStyle(bsClear);
    const TRect client = ClientRect();
    const TRect clip{client.Left + 1, client.Top + 1, client.Right - 1, client.Bottom - 1};
    HDC dc = canvas->Handle();
    // The saved state brings back the old clip region after drawing. The background is filled
    // before clipping, so it also covers the one-pixel edge that rows may not touch.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
    bool done = false;
    FPainter->DrawNode(canvas, clip, done, FRoot.get());
    RestoreDC(dc, saved);
}

void TORVOVirtualTreeView::CMEnabledChanged(TMessage& Message)
{
    TDrelvoContainer::CMEnabledChanged(Message);
    Invalidate();
}

void TORVOVirtualTreeView::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // Reports the background as erased, because Paint fills the whole client area itself and a
    // separate erase would only flicker.
    case WM_ERASEBKGND: Message.Result = 1; break;
    case WM_GETDLGCODE: Message.Result = DialogCodes; break;
    case WM_VSCROLL: WMVScroll(Message); break;
    case WM_NCCALCSIZE:
        TDrelvoContainer::Dispatch(Message);
        if (FStyle->ShowBorder()) {
            // With a nonzero WParam, LParam points to a structure whose first rectangle is the one
            // to adjust; otherwise it points to a single rectangle. Taking a pixel off each side
            // turns 100 by 50 into 98 by 48.
            RECT* r = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                     : reinterpret_cast<RECT*>(Message.LParam);
            *r = RECT{r->left + 1, r->top + 1, r->right - 1, r->bottom - 1};
        }
        break;
    case WM_NCPAINT:
        TDrelvoContainer::Dispatch(Message);
        if (FStyle->ShowBorder()) {
            // The window DC has its origin at the window's corner, not the client's, so the frame
            // lands on the pixel strip reserved by WM_NCCALCSIZE.
            HDC dc = GetWindowDC(Handle());
            const RECT r{0, 0, Width(), Height()};
            HBRUSH brush = CreateSolidBrush(ColorToRGB(GetTheme()->GetColor(tcBorder)));
            FrameRect(dc, &r, brush);
            DeleteObject(brush);
            ReleaseDC(Handle(), dc);
        }
        break;
    default: TDrelvoContainer::Dispatch(Message);
    }
}

} // namespace v2
