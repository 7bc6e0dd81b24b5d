// The tree's nodes, options and the control: updates, selection, scrolling,
// keys, search and the mouse.
#include "version3/Controls/NUX.TreeView.h"

#include <algorithm>

#include "platform/win/MessageCore.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Timers.h"
#include "version3/Controls/NUX.HintWindow.h"
#include "version3/Controls/NUX.ScrollBar.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

// Keeps the node hierarchy and drives the control from it. A change in a node climbs to the root
// and reaches the tree, which rebuilds the flat list of visible nodes, lays it out, corrects the
// scroll offset, adjusts the bar and repaints. Keys and search work on that flat list; the mouse
// goes through the view info's hit test. BeginUpdate and EndUpdate put the rebuild off until the
// outermost pair ends. The tree owns its nodes through the root, and a dying node reports itself
// first so that pointers to it are cleared.
IMPLEMENT_CLASS(TNUXTreeViewPersistent)
IMPLEMENT_CLASS(TNUXTreeViewNode)
IMPLEMENT_CLASS(TNUXTreeViewCustomSettings)
IMPLEMENT_CLASS(TNUXTreeViewOptionsBehavior, [](TClassBuilder<TNUXTreeViewOptionsBehavior>& c) {
    using O = TNUXTreeViewOptionsBehavior;
    c.Property(u"AutoCheckChildItems", &O::AutoCheckChildItems, &O::SetAutoCheckChildItems).Default(false);
    c.Property(u"ShowCheckBoxes", &O::ShowCheckBoxes, &O::SetShowCheckBoxes).Default(false);
})
IMPLEMENT_CLASS(TNUXTreeViewOptionsDragDrop, [](TClassBuilder<TNUXTreeViewOptionsDragDrop>& c) {
    using O = TNUXTreeViewOptionsDragDrop;
    c.Property(u"DragStyle", &O::DragStyle, &O::SetDragStyle).Default(tvdsNone);
    c.Property(u"DropTarget", &O::DropTarget, &O::SetDropTarget).Default(false);
    c.Property(u"DropTargetCanDropToNewSubNode", &O::DropTargetCanDropToNewSubNode,
               &O::SetDropTargetCanDropToNewSubNode)
        .Default(false);
})
IMPLEMENT_CLASS(TNUXTreeView, [](TClassBuilder<TNUXTreeView>& c) {
    using T = TNUXTreeView;
    c.Property(u"Borders", &T::Borders, &T::SetBorders);
    c.Property(u"Images", &T::Images, &T::SetImages);
    c.Property(u"ItemHeight", &T::ItemHeight, &T::SetItemHeight).Default(18);
    c.Property(u"OptionsBehavior", &T::OptionsBehavior, &T::SetOptionsBehavior);
    c.Property(u"OptionsDragDrop", &T::OptionsDragDrop, &T::SetOptionsDragDrop);
    c.Property(u"Style", &T::Style, &T::SetStyle);
    c.Property(u"StyleCheckBox", &T::StyleCheckBox, &T::SetStyleCheckBox);
    c.Property(u"StyleScrollBar", &T::StyleScrollBar, &T::SetStyleScrollBar);
    c.Property(u"StyleTree", &T::StyleTree, &T::SetStyleTree);
    c.Property(u"OnChecked", &T::OnChecked);
    c.Property(u"OnSelect", &T::OnSelect);
    c.Property(u"OnDblClick", &T::OnDblClick);
    c.Property(u"OnDrawNodeImage", &T::OnDrawNodeImage);
    c.Property(u"OnDrop", &T::OnDrop);
    c.Property(u"OnDropHint", &T::OnDropHint);
    c.Property(u"OnDropOver", &T::OnDropOver);
    c.Property(u"OnDropSource", &T::OnDropSource);
    c.Property(u"OnNodeDblClick", &T::OnNodeDblClick);
})

namespace {

// The longest pause between typed characters that still extends the search text.
inline constexpr UInt64 SearchResetMs = 1000;
// Asks a dialog for arrow keys and characters. Tab is not requested, so it still moves the focus.
inline constexpr LRESULT TreeDialogCode = DLGC_WANTARROWS | DLGC_WANTCHARS;

} // namespace

void TNUXTreeViewPersistent::BeforeDestruction()
{
    // From here on TreeView() is null, and nodes and controllers test for that before they call
    // the tree.
    FTreeView = nullptr;
    TNUXUnknownObject::BeforeDestruction();
}

// --- Nodes ----------------------------------------------------------------------------------------

TNUXTreeViewNode::TNUXTreeViewNode(TNUXTreeViewNode* AParent, TNUXTreeView* ATreeView)
    : TNUXTreeViewPersistent(ATreeView)
{
    // A node without a parent starts expanded, which the root needs: its children would otherwise
    // have no layout.
    if (AParent)
        SetParent(AParent);
    else
        FState = nsExpanded;
}

// A freed child removes itself from FChildren in its BeforeDestruction, and the last one resets
// the pointer. That is why the loop tests both the pointer and the list on each round.
TNUXTreeViewNode::~TNUXTreeViewNode()
{
    while (FChildren && !FChildren->empty())
        Free(FChildren->back());
}

// The tree is told first, while TreeView() still works. The node then leaves its parent before its
// own children are freed. Their changes stop at this node, which by then has neither parent nor
// tree, so removing a whole branch notifies the tree of a structure change once.
void TNUXTreeViewNode::BeforeDestruction()
{
    if (TNUXTreeView* tree = TreeView())
        tree->NodeRemoving(this);
    TNUXTreeViewNode* parent = FParent;
    TNUXTreeViewPersistent::BeforeDestruction();
    if (parent) {
        std::erase(*parent->FChildren, this);
        if (parent->FChildren->empty())
            parent->FChildren.reset();
        FParent = nullptr;
        parent->Changed(true);
    }
}

// Null is allowed and detaches the node. A parent must belong to the same tree and must not be the
// node itself or one of its descendants, as that would close a loop.
bool TNUXTreeViewNode::CanSetParent(TNUXTreeViewNode* ANode)
{
    return !ANode || (ANode->TreeView() == TreeView() && !IsParentOf(ANode));
}

// A refused parent is ignored without an error. An accepted one gets the node at the end of its
// list. An emptied list is freed, so FChildren is either null or has entries.
void TNUXTreeViewNode::SetParent(TNUXTreeViewNode* AValue)
{
    if (AValue == FParent || !CanSetParent(AValue))
        return;
    if (TNUXTreeViewNode* old = FParent) {
        std::erase(*old->FChildren, this);
        if (old->FChildren->empty())
            old->FChildren.reset();
        FParent = nullptr;
        old->Changed(true);
    }
    if (AValue) {
        if (!AValue->FChildren)
            AValue->FChildren = std::make_unique<std::vector<TNUXTreeViewNode*>>();
        AValue->FChildren->push_back(this);
        FParent = AValue;
        AValue->Changed(true);
    }
}

// Gives the node its row and moves R.Top below it, so siblings and descendants stack without gaps.
// With rows of 18 and a top of 4, the first rows are 4 to 22 and 22 to 40. The root has no parent
// and gets height 0. Below a collapsed node the bounds keep old values and must not be read.
void TNUXTreeViewNode::Calculate(Integer AItemHeight, TRect& R)
{
    FBounds = {R.Left, R.Top, R.Right, R.Top + (FParent ? AItemHeight : 0)};
    R.Top = FBounds.Bottom;
    if (!Expanded())
        return;
    R.Left += TNUXTreeView::LevelIndent;
    for (Integer i = 0; i < ChildCount(); ++i)
        (*FChildren)[size_t(i)]->Calculate(AItemHeight, R);
    R.Left -= TNUXTreeView::LevelIndent;
}

// Climbs to the topmost node, which alone talks to the tree. AStructure says that the visible rows
// may differ; false asks for a repaint only.
void TNUXTreeViewNode::Changed(bool AStructure)
{
    if (FParent)
        FParent->Changed(AStructure);
    else if (TNUXTreeView* tree = TreeView())
        tree->NodeChanged(AStructure);
}

void TNUXTreeViewNode::DeleteChildren()
{
    while (FChildren && !FChildren->empty())
        Free(FChildren->back());
    Changed(true);
}

TNUXTreeViewNode* TNUXTreeViewNode::Children(Integer AIndex) const
{
    // An index out of range gives null instead of an error.
    return AIndex >= 0 && AIndex < ChildCount() ? (*FChildren)[size_t(AIndex)] : nullptr;
}

bool TNUXTreeViewNode::IsParentOf(TNUXTreeViewNode* ANode) const
{
    // Starts at ANode itself, so a node counts as its own parent here. CanSetParent relies on
    // that.
    for (const TNUXTreeViewNode* node = ANode; node; node = node->FParent)
        if (node == this)
            return true;
    return false;
}

// Gives -1 for a node below a collapsed parent, for the root and after the tree link is cleared.
// The search is linear.
Integer TNUXTreeViewNode::VisibleIndex() const
{
    if (!TreeView())
        return -1;
    const auto& nodes = TreeView()->VisibleNodes();
    const auto it = std::find(nodes.begin(), nodes.end(), this);
    return it == nodes.end() ? -1 : Integer(it - nodes.begin());
}

// Calls Expanding first, so children added by that call are searched too. Direct children are all
// tried before deeper levels, and the walk runs backwards: of two children with the same caption
// the later one is found.
TNUXTreeViewNode* TNUXTreeViewNode::FindChild(const UnicodeString& ACaption, bool ARecursive)
{
    Expanding();
    for (Integer i = ChildCount() - 1; i >= 0; --i)
        if (WideSameText((*FChildren)[size_t(i)]->FCaption, ACaption))
            return (*FChildren)[size_t(i)];
    if (ARecursive)
        for (Integer i = ChildCount() - 1; i >= 0; --i)
            if (TNUXTreeViewNode* found = (*FChildren)[size_t(i)]->FindChild(ACaption, true))
                return found;
    return nullptr;
}

// Tests this node before its descendants. A null AData matches the first node that has no data.
TNUXTreeViewNode* TNUXTreeViewNode::FindByData(TObject* AData, bool ARecursive)
{
    if (FData == AData)
        return this;
    if (ARecursive)
        for (Integer i = 0; i < ChildCount(); ++i)
            if (TNUXTreeViewNode* found = (*FChildren)[size_t(i)]->FindByData(AData, true))
                return found;
    return nullptr;
}

void TNUXTreeViewNode::SortChildren(const TNUXTreeViewNodeCompare& ACompare, bool ARecursive)
{
    if (!FChildren)
        return;
    // ACompare returns a negative number when A goes first. The stable sort keeps the order of
    // nodes that compare equal.
    std::stable_sort(FChildren->begin(), FChildren->end(),
                     [&](TNUXTreeViewNode* A, TNUXTreeViewNode* B) { return ACompare(A, B) < 0; });
    if (ARecursive)
        for (TNUXTreeViewNode* child : *FChildren)
            child->SortChildren(ACompare, true);
    Changed(true);
}

void TNUXTreeViewNode::SetCaption(const UnicodeString& AValue)
{
    if (FCaption != AValue) {
        FCaption = AValue;
        // Row positions do not depend on the caption, so a repaint is enough.
        Changed(false);
    }
}

void TNUXTreeViewNode::SetExpanded(bool AValue)
{
    if (Expanded() == AValue)
        return;
    SetState(nsExpanded, AValue);
    // Called before Changed, so that children added by this call are already part of the rebuild.
    if (AValue)
        Expanding();
    Changed(true);
}

void TNUXTreeViewNode::SetGroup(bool AValue)
{
    if (Group() != AValue) {
        SetState(nsGroup, AValue);
        Changed(true);
    }
}

// Passes the new state down when this node is a group or AutoCheckChildItems is on, then lets the
// ancestors work out theirs. OnChecked is raised for the children through SetNodeChecked, but not
// for this node: a caller that wants the event must use SetNodeChecked itself.
void TNUXTreeViewNode::SetChecked(bool AValue)
{
    if (Checked() == AValue)
        return;
    SetState(nsChecked, AValue);
    TNUXTreeView* tree = TreeView();
    const bool autoCheck = Group() || (tree && tree->OptionsBehavior()->AutoCheckChildItems());
    if (!(FState & nsCheckUpdateLocked) && autoCheck && tree) {
        // Stops the children's UpdateCheckState at this node. Without the lock, clearing a group
        // of three checked children would check the group again after the first child, since two
        // are still checked.
        SetState(nsCheckUpdateLocked, true);
        tree->BeginUpdate();
        try {
            for (Integer i = 0; i < ChildCount(); ++i)
                tree->SetNodeChecked((*FChildren)[size_t(i)], AValue);
        } catch (...) {
            // Both locks are released before the exception goes on; otherwise the tree would stay
            // frozen and this node would ignore later changes of its children.
            tree->EndUpdate();
            SetState(nsCheckUpdateLocked, false);
            throw;
        }
        tree->EndUpdate();
        SetState(nsCheckUpdateLocked, false);
    }
    UpdateCheckState();
    Changed(false);
}

// Walks from this node to the top and looks at direct children only. A group with one of three
// children checked becomes checked and is marked as having an unchecked child; with none checked
// it becomes unchecked.
void TNUXTreeViewNode::UpdateCheckState()
{
    for (TNUXTreeViewNode* node = this; node; node = node->FParent) {
        // A locked node is still changing its children and does this walk itself when it is done.
        if (node->FState & nsCheckUpdateLocked)
            return;
        bool anyChecked = false, anyUnchecked = false;
        for (Integer i = 0; i < node->ChildCount() && !(anyChecked && anyUnchecked); ++i)
            ((*node->FChildren)[size_t(i)]->Checked() ? anyChecked : anyUnchecked) = true;
        // Both flags are false for a node without children, so the mark is cleared there and the
        // node's own checked state is left alone.
        node->SetState(nsHasUncheckedChild, anyUnchecked);
        if (node->Group() && node->HasChildren())
            node->SetState(nsChecked, anyChecked);
    }
}

// --- Settings -------------------------------------------------------------------------------------

void TNUXTreeViewCustomSettings::Changed(bool ARecalculate)
{
    // The layout is computed anew only for settings that move parts of a row.
    if (ARecalculate)
        FTreeView->Calculate();
    FTreeView->Invalidate();
}

void TNUXTreeViewOptionsBehavior::Assign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXTreeViewOptionsBehavior*>(Source)) {
        // The setters are used so that the tree follows the copied values.
        SetAutoCheckChildItems(options->FAutoCheckChildItems);
        SetShowCheckBoxes(options->FShowCheckBoxes);
        return;
    }
    TNUXTreeViewCustomSettings::Assign(Source);
}

void TNUXTreeViewOptionsBehavior::SetAutoCheckChildItems(bool AValue)
{
    if (FAutoCheckChildItems != AValue) {
        FAutoCheckChildItems = AValue;
        Changed(false);
    }
}

void TNUXTreeViewOptionsBehavior::SetShowCheckBoxes(bool AValue)
{
    if (FShowCheckBoxes != AValue) {
        FShowCheckBoxes = AValue;
        // The boxes take up room in the row, so a repaint alone would not do.
        Changed(true);
    }
}

void TNUXTreeViewOptionsDragDrop::Assign(TPersistent* Source)
{
    if (auto* options = dynamic_cast<TNUXTreeViewOptionsDragDrop*>(Source)) {
        // Plain copies are enough for these two options because they are read when a drag starts
        // or the drop node changes. DropTarget needs its setter, which rebuilds the drop target.
        FDragStyle = options->FDragStyle;
        SetDropTarget(options->FDropTarget);
        FDropTargetCanDropToNewSubNode = options->FDropTargetCanDropToNewSubNode;
        return;
    }
    TNUXTreeViewCustomSettings::Assign(Source);
}

void TNUXTreeViewOptionsDragDrop::SetDropTarget(bool AValue)
{
    if (FDropTarget != AValue) {
        FDropTarget = AValue;
        TreeView()->FDragDropController->UpdateDropTarget();
    }
}

// --- Tree view ------------------------------------------------------------------------------------

TNUXTreeView::TNUXTreeView(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetDoubleBuffered(true);
    SetTabStop(true);
    Touch().InteractiveGestures = {igPan};
    Touch().InteractiveGestureOptions = {igoPanSingleFingerVertical, igoPanInertia};
    FVisibleNodes.reserve(1024);
}

// Until this has run FViewInfo and FRoot are null. SetBounds, ResourceChanged and Calculate test
// for that because they can be called earlier.
void TNUXTreeView::AfterConstruction()
{
    FPainter = CreatePainter();
    FViewInfo = CreateViewInfo();
    FOptionsBehavior = New<TNUXTreeViewOptionsBehavior>(this);
    FOptionsDragDrop = New<TNUXTreeViewOptionsDragDrop>(this);
    FDragDropController = New<TNUXTreeViewDragDropController>(this);
    FStyle = New<TNUXStyleEditor>(this);
    FStyleCheckBox = New<TNUXStyleCheckBox>(this);
    FStyleScrollBar = New<TNUXStyleScrollBar>(this);
    FStyleTree = New<TNUXStyleTree>(this);
    FRoot = GetNodeClass()(nullptr, this);
    TNUXCustomControl::AfterConstruction();
}

// The order matters. The nodes go first, since each one calls NodeRemoving, which still uses the
// drag controller. The scroll bar goes before the style it was given.
TNUXTreeView::~TNUXTreeView()
{
    HideHint();
    FSelected = nullptr;
    TNUXTreeViewNode* root = FRoot;
    // Cleared before the nodes are freed: RebuildVisibleNodes and Calculate return on a null root,
    // so no layout runs over a hierarchy that is being taken down.
    FRoot = nullptr;
    Free(root);
    Free(FScrollBar);
    Free(FDragDropController);
    Free(FOptionsDragDrop);
    Free(FOptionsBehavior);
    Free(FViewInfo);
    Free(FPainter);
    Free(FStyleTree);
    Free(FStyleScrollBar);
    Free(FStyleCheckBox);
    Free(FStyle);
}

TNUXTreeViewPainter* TNUXTreeView::CreatePainter() { return New<TNUXTreeViewPainter>(this); }

TNUXTreeViewViewInfo* TNUXTreeView::CreateViewInfo() { return New<TNUXTreeViewViewInfo>(this); }

void TNUXTreeView::CreateHandle()
{
    TNUXCustomControl::CreateHandle();
    // The drop target and the scroll bar are only made when there is a window handle, so both are
    // brought up to date here.
    FDragDropController->UpdateDropTarget();
    RebuildVisibleNodes();
    Calculate();
}

void TNUXTreeView::ResourceChanged()
{
    TNUXCustomControl::ResourceChanged();
    if (FViewInfo && !IsDestroying(this))
        Calculate();
}

void TNUXTreeView::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FViewInfo && !IsDestroying(this))
        Calculate();
}

// Calls nest, and each needs its EndUpdate, also when an exception passes. While the lock holds,
// structure changes leave the visible list and the bounds as they were.
void TNUXTreeView::BeginUpdate()
{
    if (FUpdateLockCount++ == 0 && HandleAllocated()) {
        SendMessage(Handle(), WM_SETREDRAW, 0, 0);
        // Remembers that redrawing was really switched off. A handle may appear between the two
        // calls, and EndUpdate must only undo what was done.
        FRedrawOff = true;
    }
}

void TNUXTreeView::EndUpdate()
{
    if (--FUpdateLockCount > 0)
        return;
    if (FRedrawOff) {
        FRedrawOff = false;
        SendMessage(Handle(), WM_SETREDRAW, 1, 0);
    }
    // Changes made under the lock skipped the rebuild, so it is done here, before the layout that
    // reads the list.
    RebuildVisibleNodes();
    NodesChanged();
}

void TNUXTreeView::Clear()
{
    // Deselecting first raises OnSelect while the nodes still exist.
    SetSelected(nullptr);
    FRoot->DeleteChildren();
}

// A null parent puts the node at the top level. The node's constructor has already attached it and
// reported the change, so the visible list is current when the caption is set.
TNUXTreeViewNode* TNUXTreeView::AddNode(const UnicodeString& ACaption, TNUXTreeViewNode* AParent)
{
    TNUXTreeViewNode* node = GetNodeClass()(AParent ? AParent : FRoot, this);
    node->SetCaption(ACaption);
    NodesChanged();
    return node;
}

// Must visit nodes in the same order as TNUXTreeViewNode::Calculate. The hit test divides by the
// row height to get an index into this list, and a different order would name the wrong node.
void TNUXTreeView::RebuildVisibleNodes()
{
    FVisibleNodes.clear();
    if (!FRoot)
        return;
    // The root's expanded subtree, depth first, without the root.
    std::function<void(TNUXTreeViewNode*)> add = [&](TNUXTreeViewNode* ANode) {
        for (Integer i = 0; i < ANode->ChildCount(); ++i) {
            TNUXTreeViewNode* child = ANode->Children(i);
            FVisibleNodes.push_back(child);
            if (child->Expanded())
                add(child);
        }
    };
    add(FRoot);
}

void TNUXTreeView::NodeChanged(bool AStructure)
{
    if (AStructure && !IsUpdateLocked()) {
        RebuildVisibleNodes();
        NodesChanged();
    }
    Invalidate();
}

void TNUXTreeView::NodesChanged()
{
    if (!IsUpdateLocked()) {
        Calculate();
        Invalidate();
    }
}

// Each step needs the one before: sizes, then bounds, then the offset, then the bar. The list of
// visible nodes is taken as it is and has to be rebuilt beforehand.
void TNUXTreeView::Calculate()
{
    if (!FViewInfo || !FRoot || IsDestroying(this))
        return;
    FViewInfo->Calculate();
    TRect r = FViewInfo->ContentRect();
    // The root adds one indent for its children, and this takes it away again, so the top level
    // starts at the content's left edge.
    r.Left -= LevelIndent;
    FRoot->Calculate(FItemHeight, r);
    // Sets the offset to its own value so that ScrollTo can pull it back when the content has
    // become shorter.
    FViewInfo->ScrollTo(FViewInfo->ScrollOffset());
    UpdateScrollBar();
    Invalidate();
}

// Makes, places or frees the bar. It is present as soon as the rows fill the view exactly, and not
// without a window handle.
void TNUXTreeView::UpdateScrollBar()
{
    const TRect content = FViewInfo->ContentRect();
    const Integer height = FViewInfo->ContentHeight();
    const Integer view = content.Height();
    const bool needed = HandleAllocated() && view > 0 && height >= view;
    const TRect before = FScrollBar ? FScrollBar->BoundsRect() : TRect{};
    const bool had = FScrollBar != nullptr;
    if (!needed) {
        FreeAndNil(FScrollBar);
    } else {
        if (!FScrollBar) {
            FScrollBar = New<TNUXScrollBar>(this);
            FScrollBar->SetKind(sbVertical);
            FScrollBar->SetParent(this);
            FScrollBar->SetOnScroll(TScrollEvent(this, &TNUXTreeView::ScrollBarScroll));
        }
        FScrollBar->SetStyle(FStyleScrollBar);
        const TRect bounds = FViewInfo->ContentBounds();
        FScrollBar->SetBounds(bounds.Right - FScrollBar->Width(), bounds.Top, FScrollBar->Width(), bounds.Height());
        FScrollBar->SetScrollParams(0, height, FViewInfo->ScrollOffset().Y, view);
    }
    // The bar takes width from the rows, so they are laid out again when it has come, gone or
    // moved. The second pass ends there: the bar does not affect the heights, and the same bounds
    // are found again.
    if (had != (FScrollBar != nullptr) || (FScrollBar && FScrollBar->BoundsRect() != before))
        Calculate();
}

void TNUXTreeView::ScrollBarScroll(TObject*, TScrollCode ACode, Integer& APosition)
{
    switch (ACode) {
    case scLineUp: SetTopIndex(TopIndex() - 1); break;
    case scLineDown: SetTopIndex(TopIndex() + 1); break;
    case scPageUp: SetTopIndex(TopIndex() - FViewInfo->PageRows()); break;
    case scPageDown: SetTopIndex(TopIndex() + FViewInfo->PageRows()); break;
    case scTop: FViewInfo->ScrollTo({0, 0}); break;
    // The full height is more than ScrollTo allows, and it cuts the value to the last position.
    case scBottom: FViewInfo->ScrollTo({0, FViewInfo->ContentHeight()}); break;
    case scTrack:
    case scPosition: FViewInfo->ScrollTo({0, APosition}); break;
    default: break;
    }
    // Hands back the offset really reached, so that the bar does not show a position beyond the
    // limits.
    APosition = FViewInfo->ScrollOffset().Y;
}

void TNUXTreeView::ScrollChanged()
{
    if (FScrollBar)
        FScrollBar->SetScrollParams(0, FViewInfo->ContentHeight(), FViewInfo->ScrollOffset().Y,
                                    FViewInfo->ContentRect().Height());
    Invalidate();
    // Paints at once, so the rows keep up with a bar that is being dragged.
    Update();
}

// Rounds down to the row that is at least partly at the top: an offset of 40 with rows of 18 gives
// 2.
Integer TNUXTreeView::TopIndex() { return FItemHeight > 0 ? FViewInfo->ScrollOffset().Y / FItemHeight : 0; }

// Puts the row exactly at the top, as far as the range allows; a negative index ends at 0.
void TNUXTreeView::SetTopIndex(Integer AValue) { FViewInfo->ScrollTo({0, AValue * FItemHeight}); }

TRect TNUXTreeView::NodeClientRect(TNUXTreeViewNode* ANode)
{
    // Node bounds ignore scrolling, so the offset is taken off for comparisons with client
    // coordinates.
    return RectOffset(ANode->Bounds(), 0, -FViewInfo->ScrollOffset().Y);
}

void TNUXTreeView::SetSelected(TNUXTreeViewNode* AValue)
{
    // The root has no row and a node of another tree is not ours, so both mean no selection.
    if (AValue == FRoot || (AValue && AValue->TreeView() != this))
        AValue = nullptr;
    if (AValue == FSelected)
        return;
    // Selecting runs while FSelected still holds the old node, and OnSelect after the change.
    // Scrolling comes last, so a handler sees the new selection before the view moves.
    Selecting(AValue);
    FSelected = AValue;
    DoSelect(AValue);
    if (AValue)
        MakeVisible(AValue);
    Invalidate();
}

void TNUXTreeView::ExpandParents(TNUXTreeViewNode* ANode)
{
    // One lock around the loop turns a rebuild per ancestor into a single one at the end.
    BeginUpdate();
    try {
        for (TNUXTreeViewNode* node = ANode->Parent(); node; node = node->Parent())
            node->SetExpanded(true);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXTreeView::MakeVisible(TNUXTreeViewNode* ANode)
{
    if (!ANode || ANode->TreeView() != this || ANode == FRoot)
        return;
    ExpandParents(ANode);
    // Within an outer update lock ExpandParents rebuilds nothing, so both steps are done directly;
    // the row's bounds would otherwise be out of date.
    RebuildVisibleNodes();
    Calculate();
    const TRect content = FViewInfo->ContentRect();
    const TRect row = NodeClientRect(ANode);
    // Scrolls no further than needed. A row ending at 238 in content ending at 200 moves the view
    // by 38, and a row already in view does not move it.
    if (row.Bottom > content.Bottom)
        FViewInfo->ScrollBy(0, row.Bottom - content.Bottom);
    else if (row.Top < content.Top)
        FViewInfo->ScrollBy(0, row.Top - content.Top);
}

void TNUXTreeView::SetBorders(TNUXBorders AValue)
{
    FBorders = AValue;
    Calculate();
    Invalidate();
}

void TNUXTreeView::SetImages(TCustomImageList* AValue)
{
    if (FImages == AValue)
        return;
    // The list may belong to another owner. The free notification reports its end, so the tree
    // signs off from the old list and on to the new one.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = AValue;
    if (FImages)
        FImages->FreeNotification(this);
    Calculate();
    Invalidate();
}

void TNUXTreeView::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        SetImages(nullptr);
    // A parent that goes frees its child controls, the bar among them.
    if (Operation == opRemove && AComponent == FScrollBar)
        FScrollBar = nullptr;
}

void TNUXTreeView::SetItemHeight(Integer AValue)
{
    if (FItemHeight != AValue) {
        FItemHeight = AValue;
        NodesChanged();
    }
}

// The route that raises OnChecked for the node itself. When the state passes down, the children's
// events come before this one.
void TNUXTreeView::SetNodeChecked(TNUXTreeViewNode* ANode, bool AValue)
{
    ANode->SetChecked(AValue);
    DoChecked(ANode);
}

// Clears each plain pointer the tree and its drag controller keep to the node. It runs for
// descendants too, as they are freed one by one. A new field that remembers a node must be cleared
// here as well.
void TNUXTreeView::NodeRemoving(TNUXTreeViewNode* ANode)
{
    if (ANode == FSelected)
        SetSelected(nullptr);
    if (ANode == FHintNode)
        HideHint();
    if (FHitInfo.Node == ANode)
        FHitInfo = {};
    if (FDragDropController)
        FDragDropController->NodeRemoving(ANode);
}

void TNUXTreeView::DoChecked(TNUXTreeViewNode* ANode)
{
    if (OnChecked)
        OnChecked(this, ANode);
}

void TNUXTreeView::DoSelect(TNUXTreeViewNode* ANode)
{
    // A tree that is being destroyed raises no selection events.
    if (OnSelect && !IsDestroying(this))
        OnSelect(this, ANode);
}

void TNUXTreeView::DoDrop(TNUXTreeViewNode* ANode, bool AToNewSubNode, TNUXStringList* AFiles)
{
    if (OnDrop)
        OnDrop(this, ANode, AToNewSubNode, AFiles);
}

void TNUXTreeView::DoDropOver(TNUXTreeViewNode* ANode, bool& AAllow, bool& AAllowNewSubNode)
{
    if (OnDropOver)
        OnDropOver(this, ANode, AAllow, AAllowNewSubNode);
}

void TNUXTreeView::DoDropHint(TNUXTreeViewNode* ANode, TShiftState AShift, bool AToNewSubNode, UnicodeString& AHint)
{
    if (OnDropHint)
        OnDropHint(this, ANode, AShift, AToNewSubNode, AHint);
}

bool TNUXTreeView::DoDrawNodeImage(TCanvas* ACanvas, TNUXTreeViewNodeViewInfo* AViewInfo)
{
    // True means that the handler has drawn the image; without a handler the painter draws it.
    return OnDrawNodeImage && OnDrawNodeImage(this, AViewInfo->Node(), ACanvas, AViewInfo->ImageRect());
}

bool TNUXTreeView::DoNodeDblClick(TNUXTreeViewNode* ANode)
{
    bool handled = false;
    if (OnNodeDblClick)
        OnNodeDblClick(this, ANode, handled);
    return handled;
}

void TNUXTreeView::DoDropSource(TNUXStringList* AFiles)
{
    if (OnDropSource)
        OnDropSource(this, AFiles);
}

// --- Keys and search ------------------------------------------------------------------------------

void TNUXTreeView::SelectVisible(Integer AIndex)
{
    // Clamps the index, so paging beyond either end stops at the first or last row. An empty list
    // changes nothing.
    if (!FVisibleNodes.empty())
        SetSelected(FVisibleNodes[size_t(std::clamp(AIndex, 0, Integer(FVisibleNodes.size()) - 1))]);
}

void TNUXTreeView::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyDown(Key, Shift);
    // Shift can also carry mouse button states, which must not block the keys.
    const TShiftState modifiers = Shift & TShiftState{ssShift, ssAlt, ssCtrl};
    // Ctrl with an arrow scrolls by one row and leaves the selection where it is.
    if (modifiers == TShiftState{ssCtrl} && (Key == VK_UP || Key == VK_DOWN)) {
        SetTopIndex(TopIndex() + (Key == VK_UP ? -1 : 1));
        return;
    }
    if (!modifiers.Empty())
        return;
    TNUXTreeViewNode* node = FSelected;
    const Integer count = Integer(FVisibleNodes.size());
    switch (Key) {
    case VK_BACK:
        if (!FSearchText.empty()) {
            FSearchText.pop_back();
            Search(FSelected);
        }
        break;
    case VK_SPACE:
        if (FOptionsBehavior->ShowCheckBoxes()) {
            if (node)
                SetNodeChecked(node, !node->Checked());
        } else if (node && node->HasChildren()) {
            node->SetExpanded(!node->Expanded());
        }
        break;
    case VK_LEFT:
        // The first press closes an open node, the next goes to its parent. A top level node stays
        // selected, since its parent is the root.
        if (node && node->HasChildren() && node->Expanded())
            node->SetExpanded(false);
        else if (node && node->Parent() != FRoot)
            SetSelected(node->Parent());
        break;
    case VK_RIGHT:
        if (node && node->HasChildren()) {
            // The first press opens the node, the next goes to its first child.
            if (node->Expanded())
                SetSelected(node->Children(0));
            else
                node->SetExpanded(true);
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (count > 0) {
            const Integer index = node ? node->VisibleIndex() : -1;
            // Wraps around at both ends: with 5 rows, Down from 4 gives 5 % 5 = 0 and Up from 0
            // gives 4. Without a selection the index is -1, so Down takes the first row and Up the
            // last.
            SelectVisible(Key == VK_DOWN ? (index + 1) % count : (index <= 0 ? count - 1 : index - 1));
        }
        break;
    case VK_ADD:
    case VK_SUBTRACT:
        if (node && node->HasChildren())
            node->SetExpanded(Key == VK_ADD);
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        // Without a selection the page is counted from the topmost row in view.
        const Integer from = node ? node->VisibleIndex() : TopIndex();
        const Integer rows = FViewInfo->PageRows();
        SelectVisible(Key == VK_NEXT ? from + rows : from - rows);
        break;
    }
    case VK_HOME: SelectVisible(0); break;
    case VK_END: SelectVisible(count - 1); break;
    default: break;
    }
}

void TNUXTreeView::KeyPress(char16_t& Key)
{
    TNUXCustomControl::KeyPress(Key);
    // Control characters, Backspace among them, are not text; KeyDown shortens the search text
    // instead.
    if (Key < u' ' || Key == VK_BACK)
        return;
    // After a pause the character starts a new text instead of extending the old one.
    if (TimerClock() - FLastSearchTime > SearchResetMs)
        FSearchText.clear();
    FSearchText += Key;
    Search(FSelected);
}

void TNUXTreeView::Search(TNUXTreeViewNode* AStartNode)
{
    FLastSearchTime = TimerClock();
    const Integer count = Integer(FVisibleNodes.size());
    if (count == 0 || FSearchText.empty())
        return;
    // The root is never among the visible nodes: the walk takes one round of
    // them, so a text that matches nothing ends.
    const Integer start = AStartNode ? AStartNode->VisibleIndex() : -1;
    // A single letter looks behind the selection, so it can move on to the next match. A longer
    // text starts at the selection, which stays while it still matches. With 5 rows and the
    // selection at 3, one letter tries 4, 0, 1, 2, 3.
    const Integer first = FSearchText.size() == 1 ? start + 1 : std::max(start, 0);
    for (Integer i = 0; i < count; ++i) {
        TNUXTreeViewNode* node = FVisibleNodes[size_t((first + i) % count)];
        if (WideStartsText(node->Caption(), FSearchText)) {
            SetSelected(node);
            return;
        }
    }
}

// --- Mouse ----------------------------------------------------------------------------------------

void TNUXTreeView::ProcessClick(const TNUXTreeViewHitInfo& AInfo)
{
    // A click on no node keeps the selection, and the check box and expand button act without
    // selecting their node.
    switch (AInfo.Part) {
    case tvhtNode: SetSelected(AInfo.Node); break;
    case tvhtExpandButton: AInfo.Node->SetExpanded(!AInfo.Node->Expanded()); break;
    case tvhtCheckBox: SetNodeChecked(AInfo.Node, !AInfo.Node->Checked()); break;
    default: break;
    }
}

void TNUXTreeView::ProcessDblClick(const TNUXTreeViewHitInfo& AInfo)
{
    // A handler that reports the double click as handled keeps the node from opening or closing.
    if (AInfo.Part == tvhtNode && DoNodeDblClick(AInfo.Node))
        return;
    if ((AInfo.Part == tvhtNode || AInfo.Part == tvhtExpandButton) && AInfo.Node == FSelected)
        AInfo.Node->SetExpanded(!AInfo.Node->Expanded());
}

void TNUXTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if ((Button == mbLeft || Button == mbRight) && CanFocus())
        SetFocus();
    TNUXTreeViewHitInfo info;
    FViewInfo->HitTest({X, Y}, info);
    // Only the left button's: two quick right clicks are two context menus.
    const bool doubleClick = Button == mbLeft && Shift.Contains(ssDouble);
    if (!doubleClick)
        ProcessClick(info);
    // Arms a drag only for a single left press; -1 disarms it, so the second press of a double
    // click cannot turn into a drag.
    FDragDropController->MouseDown(Button == mbLeft && !doubleClick ? Y : -1);
    if (doubleClick) {
        ProcessDblClick(info);
        if (OnDblClick)
            OnDblClick(this);
    }
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
}

void TNUXTreeView::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseMove(Shift, X, Y);
    FViewInfo->HitTest({X, Y}, FHitInfo);
    // Once a drag is running the hint would be in the way, and the rest of the hover handling is
    // skipped.
    if (FDragDropController->MouseMove(Shift, Y)) {
        HideHint();
        return;
    }
    TNUXTreeViewNode* node = FHitInfo.Part != tvhtNone ? FHitInfo.Node : nullptr;
    if (!node || !ShowHint()) {
        HideHint();
        return;
    }
    TNUXTreeViewNodeViewInfo* nodeInfo = FViewInfo->NodeViewInfo();
    // The shared row info may still describe another node, so it is laid out for this one before
    // its text rectangle is read.
    nodeInfo->Calculate(node);
    const TRect text = nodeInfo->TextRect();
    // The hint shows the full caption and is only needed where the row cuts it off.
    if (FViewInfo->GetTextWidth(node) <= text.Width()) {
        HideHint();
        return;
    }
    // The hint for this node is already up, and showing it on each move would be wasted work.
    if (node == FHintNode)
        return;
    FHintNode = node;
    if (!FHintWindow)
        FHintWindow = New<TNUXHintWindow>(nullptr);
    // The text rectangle is unscrolled, so the offset is taken off before the change to screen
    // coordinates.
    const TPoint at = ClientToScreen(TPoint{text.Left - 8, text.Top - FViewInfo->ScrollOffset().Y - 3});
    FHintWindow->ShowFloatHintAt(node->Caption(), at);
}

void TNUXTreeView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft)
        FDragDropController->MouseUp();
}

void TNUXTreeView::MouseLeave()
{
    TNUXCustomControl::MouseLeave();
    HideHint();
}

// Frees the window as well as forgetting the node; MouseMove makes a new one when it is needed.
void TNUXTreeView::HideHint()
{
    FHintNode = nullptr;
    FreeAndNil(FHintWindow);
}

bool TNUXTreeView::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (TNUXCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // This value stands when the system query fails.
    UINT lines = 3;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    const Integer notches = WheelDelta / WHEEL_DELTA;
    // A positive delta scrolls up: with 3 lines, a delta of 120 is one notch and lowers the top
    // index by 3.
    SetTopIndex(TopIndex() - notches * Integer(lines));
    return true;
}

void TNUXTreeView::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    TNUXCustomControl::DoGesture(EventInfo, Handled);
    if (Handled || EventInfo.GestureID != igiPan)
        return;
    // The first event of a pan only records the point, as there is no earlier one to measure from.
    // A finger that goes from 300 to 280 then scrolls by 20.
    if (!EventInfo.Flags.Contains(gfBegin))
        FViewInfo->ScrollBy(0, FLastPanPoint.Y - EventInfo.Location.Y);
    FLastPanPoint = EventInfo.Location;
    Handled = true;
}

void TNUXTreeView::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept)
{
    TNUXCustomControl::DragOver(Source, X, Y, State, Accept);
    // Called even when Accept is already false, because the controller must follow the cursor and
    // clear its drop node on leaving. Both sides have to agree to a drop.
    const bool nodeTakesIt = FDragDropController->VCLDragOver({X, Y}, State);
    Accept = Accept && nodeTakesIt;
}

void TNUXTreeView::DragDrop(TObject* Source, Integer X, Integer Y)
{
    TNUXCustomControl::DragDrop(Source, X, Y);
    FDragDropController->VCLDragDrop();
}

void TNUXTreeView::DoEndDrag(TObject* Target, Integer X, Integer Y)
{
    TNUXCustomControl::DoEndDrag(Target, X, Y);
    FDragDropController->VCLDragEnd();
}

void TNUXTreeView::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomControl::CMEnabledChanged(Message);
    Invalidate();
}

void TNUXTreeView::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // Answered here without the inherited code, so the arrow keys reach KeyDown also inside a
        // dialog.
        Message.Result = TreeDialogCode;
        return;
    }
    TNUXCustomControl::WndProc(Message);
}

void TNUXTreeView::Paint()
{
    TCanvas* canvas = Canvas();
    const HDC dc = canvas->Handle();
    const TRect client = ClientRect();
    FillRectWithColor(dc, client, FStyle->GetContentColor(Enabled()));
    FillRectBorders(dc, client, FStyle->GetColor(0), FBorders, 1);
    // Set once before the rows are drawn. The painter changes only the style for groups and puts
    // it back, so the rows depend on this font and colour.
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(FStyle->GetTextColor(Enabled()));
    canvas->Brush()->SetStyle(bsClear);
    FViewInfo->Draw(canvas);
}

} // namespace v3
