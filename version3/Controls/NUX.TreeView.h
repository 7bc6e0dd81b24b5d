#pragma once
// An owner-drawn tree of captioned nodes: expand buttons, optional check
// boxes whose state runs down to the children and up to the parents,
// images, dotted tree lines, incremental search, hints for cut captions and
// a vertical scroll bar. Files dropped from other programs land on nodes (or
// on a new sub node through a button beside the caption); nodes drag out as
// files. Layout, hit test and painting live in view infos and a painter.
#include <functional>
#include <memory>
#include <vector>

#include "platform/vcl/ImgList.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.DropSource.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.Threading.Timers.h"

namespace v3 {

class TNUXHintWindow;
class TNUXScrollBar;
class TNUXTreeView;
class TNUXTreeViewNode;

DECLARE_ENUM(TNUXTreeViewDragStyle, tvdsNone, tvdsVCL, tvdsOLE)

// Holds the owning tree, forgotten before destruction.
class TNUXTreeViewPersistent : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXTreeViewPersistent, TNUXUnknownObject)
public:
    explicit TNUXTreeViewPersistent(TNUXTreeView* ATreeView) : FTreeView(ATreeView) {}
    void BeforeDestruction() override;
    TNUXTreeView* TreeView() const { return FTreeView; }

private:
    TNUXTreeView* FTreeView;
};

using TNUXTreeViewNodeCompare = std::function<Integer(TNUXTreeViewNode* A, TNUXTreeViewNode* B)>;

class TNUXTreeViewNode : public TNUXTreeViewPersistent {
    DECLARE_CLASS(TNUXTreeViewNode, TNUXTreeViewPersistent)
public:
    // State bits.
    static constexpr Word nsChecked = 1, nsExpanded = 2, nsCheckUpdateLocked = 4, nsGroup = 8,
                          nsHasUncheckedChild = 16;

    // Without a parent the node is the root, and starts expanded.
    TNUXTreeViewNode(TNUXTreeViewNode* AParent, TNUXTreeView* ATreeView);
    ~TNUXTreeViewNode() override;
    // Tells the tree, forgets it and leaves the parent.
    void BeforeDestruction() override;

    // Nil, or a node of the same tree outside this node's subtree.
    virtual bool CanSetParent(TNUXTreeViewNode* ANode);
    // Lays this node (item height high; the root 0) and its expanded
    // subtree out from R's top, which moves below them.
    virtual void Calculate(Integer AItemHeight, TRect& R);
    // Up to the root, which tells the tree.
    virtual void Changed(bool AStructure);
    virtual bool HasChildren() const { return FChildren && !FChildren->empty(); }
    virtual void DeleteChildren();
    // Before expanding and before FindChild looks at the children.
    virtual void Expanding() {}

    Integer ChildCount() const { return FChildren ? Integer(FChildren->size()) : 0; }
    // Nil out of range.
    TNUXTreeViewNode* Children(Integer AIndex) const;
    // The node itself or one of its subtree.
    bool IsParentOf(TNUXTreeViewNode* ANode) const;
    // -1 while not shown.
    Integer VisibleIndex() const;
    // Ignoring case, from the last child to the first.
    TNUXTreeViewNode* FindChild(const UnicodeString& ACaption, bool ARecursive);
    TNUXTreeViewNode* FindByData(TObject* AData, bool ARecursive = true);
    void SortChildren(const TNUXTreeViewNodeCompare& ACompare, bool ARecursive);

    const TRect& Bounds() const { return FBounds; }
    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& AValue);
    bool Checked() const { return FState & nsChecked; }
    void SetChecked(bool AValue);
    TObject* Data() const { return FData; }
    void SetData(TObject* AValue) { FData = AValue; }
    bool Expanded() const { return FState & nsExpanded; }
    void SetExpanded(bool AValue);
    bool Group() const { return FState & nsGroup; }
    void SetGroup(bool AValue);
    bool HasUncheckedChild() const { return FState & nsHasUncheckedChild; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer AValue) { FImageIndex = AValue; }
    TNUXTreeViewNode* Parent() const { return FParent; }
    void SetParent(TNUXTreeViewNode* AValue);

private:
    // Checks the children down and the parents up.
    void UpdateCheckState();
    void SetState(Word ABit, bool AOn) { FState = AOn ? Word(FState | ABit) : Word(FState & ~ABit); }

    TRect FBounds;
    UnicodeString FCaption;
    TObject* FData = nullptr;
    Word FState = 0;
    Integer FImageIndex = -1;
    std::unique_ptr<std::vector<TNUXTreeViewNode*>> FChildren;
    TNUXTreeViewNode* FParent = nullptr;
};

using TNUXTreeViewNodeClass = TNUXTreeViewNode* (*)(TNUXTreeViewNode* AParent, TNUXTreeView* ATreeView);
template <class T>
TNUXTreeViewNode* NewTreeViewNode(TNUXTreeViewNode* AParent, TNUXTreeView* ATreeView)
{
    return New<T>(AParent, ATreeView);
}

// --- Settings ------------------------------------------------------------------------------

class TNUXTreeViewCustomSettings : public TPersistent {
    DECLARE_CLASS(TNUXTreeViewCustomSettings, TPersistent)
public:
    explicit TNUXTreeViewCustomSettings(TNUXTreeView* ATreeView) : FTreeView(ATreeView) {}

protected:
    // Calculate when asked, then a repaint.
    void Changed(bool ARecalculate);
    TNUXTreeView* TreeView() const { return FTreeView; }

private:
    TNUXTreeView* FTreeView;
};

class TNUXTreeViewOptionsBehavior : public TNUXTreeViewCustomSettings {
    DECLARE_CLASS(TNUXTreeViewOptionsBehavior, TNUXTreeViewCustomSettings)
public:
    using TNUXTreeViewCustomSettings::TNUXTreeViewCustomSettings;
    void Assign(TPersistent* Source) override;

    bool AutoCheckChildItems() const { return FAutoCheckChildItems; }
    void SetAutoCheckChildItems(bool AValue);
    bool ShowCheckBoxes() const { return FShowCheckBoxes; }
    void SetShowCheckBoxes(bool AValue);

private:
    bool FAutoCheckChildItems = false;
    bool FShowCheckBoxes = false;
};

class TNUXTreeViewOptionsDragDrop : public TNUXTreeViewCustomSettings {
    DECLARE_CLASS(TNUXTreeViewOptionsDragDrop, TNUXTreeViewCustomSettings)
public:
    using TNUXTreeViewCustomSettings::TNUXTreeViewCustomSettings;
    void Assign(TPersistent* Source) override;

    TNUXTreeViewDragStyle DragStyle() const { return FDragStyle; }
    void SetDragStyle(TNUXTreeViewDragStyle AValue) { FDragStyle = AValue; }
    // Makes or frees the drop target.
    bool DropTarget() const { return FDropTarget; }
    void SetDropTarget(bool AValue);
    bool DropTargetCanDropToNewSubNode() const { return FDropTargetCanDropToNewSubNode; }
    void SetDropTargetCanDropToNewSubNode(bool AValue) { FDropTargetCanDropToNewSubNode = AValue; }

private:
    TNUXTreeViewDragStyle FDragStyle = tvdsNone;
    bool FDropTarget = false;
    bool FDropTargetCanDropToNewSubNode = false;
};

// --- View infos and painter ----------------------------------------------------------------

// Hit parts.
inline constexpr Integer tvhtNone = 0, tvhtNode = 1, tvhtExpandButton = 2, tvhtCheckBox = 3,
                         tvhtAddSubNodeButton = 4;

struct TNUXTreeViewHitInfo {
    Integer Part = tvhtNone;
    TNUXTreeViewNode* Node = nullptr;
    TRect Bounds;
};

class TNUXTreeViewViewInfo;

// The parts of one node's row, laid out for one node at a time.
class TNUXTreeViewNodeViewInfo : public TNUXTreeViewPersistent {
    DECLARE_CLASS(TNUXTreeViewNodeViewInfo, TNUXTreeViewPersistent)
public:
    using TNUXTreeViewPersistent::TNUXTreeViewPersistent;

    // 0 unchecked, 1 checked, 2 partly checked.
    virtual Integer GetCheckState();
    virtual bool IsDropNode();
    virtual void GetSelectionRect(TRect& R);
    virtual void Calculate(TNUXTreeViewNode* ANode);
    virtual void Draw(TCanvas* ACanvas);
    virtual void HitTest(const TPoint& P, TNUXTreeViewHitInfo& AInfo);

    const TRect& CheckBoxRect() const { return FCheckBoxRect; }
    const TRect& AddSubNodeButtonRect() const { return FAddSubNodeButtonRect; }
    const TRect& ExpandButtonRect() const { return FExpandButtonRect; }
    const TRect& ImageRect() const { return FImageRect; }
    TNUXTreeViewNode* Node() const { return FNode; }
    const TRect& TextRect() const { return FTextRect; }

private:
    TRect FCheckBoxRect;
    TRect FAddSubNodeButtonRect;
    TRect FExpandButtonRect;
    TRect FImageRect;
    TNUXTreeViewNode* FNode = nullptr;
    TRect FTextRect;
};

class TNUXTreeViewViewInfo : public TNUXTreeViewPersistent {
    DECLARE_CLASS(TNUXTreeViewViewInfo, TNUXTreeViewPersistent)
public:
    explicit TNUXTreeViewViewInfo(TNUXTreeView* ATreeView);
    ~TNUXTreeViewViewInfo() override;

    virtual void CalculateContentBounds(TRect& R);
    virtual Integer GetImageWidth();
    virtual TNUXTreeViewNodeViewInfo* CreateNodeViewInfo();
    virtual void Calculate();
    virtual void Draw(TCanvas* ACanvas);
    virtual void DrawNodes(TCanvas* ACanvas);
    virtual void DrawTreeLines(TCanvas* ACanvas);
    virtual void HitTest(const TPoint& P, TNUXTreeViewHitInfo& AInfo);
    virtual Integer GetTextWidth(TNUXTreeViewNode* ANode);

    // Y within 0 .. content height - content rectangle height.
    void ScrollTo(const TPoint& P);
    void ScrollBy(Integer ADX, Integer ADY) { ScrollTo({FScrollOffset.X + ADX, FScrollOffset.Y + ADY}); }

    const TSize& CheckBoxSize() const { return FCheckBoxSize; }
    const TRect& ContentBounds() const { return FContentBounds; }
    // The content bounds less the scroll bar, less 2 on every side.
    TRect ContentRect();
    Integer ContentHeight();
    Integer PageRows();
    Integer ImageWidth() const { return FImageWidth; }
    TNUXTreeViewNodeViewInfo* NodeViewInfo() const { return FNodeViewInfo; }
    const TPoint& ScrollOffset() const { return FScrollOffset; }

private:
    TSize FCheckBoxSize{};
    TRect FContentBounds;
    Integer FImageWidth = 0;
    TNUXTreeViewNodeViewInfo* FNodeViewInfo = nullptr;
    TPoint FScrollOffset{0, 0};
};

class TNUXTreeViewPainter : public TNUXTreeViewPersistent {
    DECLARE_CLASS(TNUXTreeViewPainter, TNUXTreeViewPersistent)
public:
    using TNUXTreeViewPersistent::TNUXTreeViewPersistent;

    virtual void DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AEnabled, Integer ACheckState);
    // An X2 of 0 stands for X1, a Y2 of 0 for Y1.
    virtual void DrawTreeLine(TCanvas* ACanvas, Integer X1, Integer X2, Integer Y1, Integer Y2);
    virtual void DrawSelection(TCanvas* ACanvas, const TRect& R);
    virtual void DrawExpandButton(TCanvas* ACanvas, const TRect& R, bool AExpanded);
    virtual void DrawImage(TCanvas* ACanvas, const TRect& R, TNUXTreeViewNode* ANode);
    virtual void DrawText(TCanvas* ACanvas, const TRect& R, TNUXTreeViewNode* ANode);
};

// Drags out and drops in.
class TNUXTreeViewDragDropController : public TNUXTreeViewPersistent, public virtual INUXDropSourceData {
    DECLARE_CLASS(TNUXTreeViewDragDropController, TNUXTreeViewPersistent)
public:
    explicit TNUXTreeViewDragDropController(TNUXTreeView* ATreeView);
    ~TNUXTreeViewDragDropController() override;

    // INUXDropSourceData.
    void DropSourceGetFiles(TNUXStringList* AFiles) override;

    // Made while the option is on.
    void UpdateDropTarget();
    // The press's y, -1 for none (and for a double click).
    void MouseDown(Integer AY) { FMouseDownY = AY; }
    // True when the move started a drag.
    bool MouseMove(TShiftState AShift, Integer AY);
    void MouseUp();

    bool Dragging() const { return FDragging; }
    bool AllowDropToNewSubNode() const { return FAllowDropToNewSubNode; }
    TNUXTreeViewNode* DropNode() const { return FDropNode; }
    const TRect& DropRect() const { return FDropRect; }
    bool DropToNewSubNode() const { return FDropToNewSubNode; }
    TNUXDropTarget* DropTarget() const { return FDropTarget; }
    // A node that goes stops being the drop node.
    void NodeRemoving(TNUXTreeViewNode* ANode);
    // An in-process drag over the tree: whether the node under P takes it.
    bool VCLDragOver(const TPoint& P, TDragState AState);
    // Drops it (without files) and forgets the drop node.
    void VCLDragDrop();
    // The tree's own drag ended; a cancelled drag over it forgets its node.
    void VCLDragEnd();

private:
    // The node under P (client coordinates) becomes the drop node, with the
    // part that takes the drop.
    void UpdateDropNode(const TPoint& P);
    void AutoExpandTimerHandler(TObject*);
    void DropTargetDrop(TObject*, TShiftState, const TPoint& P, TNUXDropAction);
    void DropTargetLeave(TObject*);
    void DropTargetOver(TObject*, TShiftState AShift, const TPoint& P, UnicodeString& AHint, bool& AAllow,
                        TNUXDropAction&);
    void SetDropNode(TNUXTreeViewNode* ANode);

    bool FDragging = false;
    Integer FMouseDownY = -1;
    TNUXDropTarget* FDropTarget = nullptr;
    bool FAllowDrop = false;
    bool FAllowDropToNewSubNode = false;
    TRect FDropRect;
    bool FDropToNewSubNode = false;
    TNUXTreeViewNode* FDropNode = nullptr;
    TNUXTimer* FAutoExpandTimer = nullptr;
};

// --- The control ---------------------------------------------------------------------------

using TNUXTreeViewItemState = TEvent<void(TObject* Sender, TNUXTreeViewNode* AItem)>;
using TNUXTreeViewDrawNodeImage =
    TEvent<bool(TObject* Sender, TNUXTreeViewNode* AItem, TCanvas* ACanvas, const TRect& R)>;
using TNUXTreeViewDropEvent =
    TEvent<void(TObject* Sender, TNUXTreeViewNode* ANode, bool ADropToNewSubNode, TNUXStringList* AFiles)>;
using TNUXTreeViewDropHintEvent = TEvent<void(TObject* Sender, TNUXTreeViewNode* ANode, TShiftState AShift,
                                              bool ADropToNewSubNode, UnicodeString& AHint)>;
using TNUXTreeViewDropOverEvent =
    TEvent<void(TObject* Sender, TNUXTreeViewNode* ANode, bool& AAllow, bool& AAllowDropToNewSubNode)>;
using TNUXTreeViewDropSourceEvent = TEvent<void(TObject* Sender, TNUXStringList* AFiles)>;
using TNUXTreeViewNodeDblClick = TEvent<void(TObject* Sender, TNUXTreeViewNode* ANode, bool& AHandled)>;

class TNUXTreeView : public TNUXCustomControl {
    DECLARE_CLASS(TNUXTreeView, TNUXCustomControl)
public:
    static constexpr Integer LevelIndent = 15;

    explicit TNUXTreeView(TComponent* AOwner);
    ~TNUXTreeView() override;
    void AfterConstruction() override;

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdateLocked() const { return FUpdateLockCount > 0; }
    void Clear();
    TNUXTreeViewNode* FindNodeByData(TObject* AData) { return FRoot->FindByData(AData); }
    // Expands its ancestors and scrolls it into view.
    void MakeVisible(TNUXTreeViewNode* ANode);
    void ExpandParents(TNUXTreeViewNode* ANode);
    TNUXTreeViewNode* AddNode(const UnicodeString& ACaption, TNUXTreeViewNode* AParent = nullptr);

    TNUXTreeViewNode* Root() const { return FRoot; }
    TNUXTreeViewNode* Selected() const { return FSelected; }
    void SetSelected(TNUXTreeViewNode* AValue);
    Integer TopIndex();
    void SetTopIndex(Integer AValue);
    const std::vector<TNUXTreeViewNode*>& VisibleNodes() const { return FVisibleNodes; }
    const UnicodeString& SearchText() const { return FSearchText; }
    TNUXScrollBar* ScrollBar() const { return FScrollBar; }
    TNUXTreeViewViewInfo* ViewInfo() const { return FViewInfo; }
    TNUXTreeViewPainter* Painter() const { return FPainter; }
    TNUXTreeViewDragDropController* DragDropController() const { return FDragDropController; }
    // The node's row on the screen's client area (content less the scroll).
    TRect NodeClientRect(TNUXTreeViewNode* ANode);

    TNUXBorders Borders() const { return FBorders; }
    void SetBorders(TNUXBorders AValue);
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* AValue);
    Integer ItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer AValue);
    TNUXTreeViewOptionsBehavior* OptionsBehavior() const { return FOptionsBehavior; }
    void SetOptionsBehavior(TNUXTreeViewOptionsBehavior* AValue) { FOptionsBehavior->Assign(AValue); }
    TNUXTreeViewOptionsDragDrop* OptionsDragDrop() const { return FOptionsDragDrop; }
    void SetOptionsDragDrop(TNUXTreeViewOptionsDragDrop* AValue) { FOptionsDragDrop->Assign(AValue); }
    TNUXStyleEditor* Style() const { return FStyle; }
    void SetStyle(TNUXStyleEditor* AValue) { FStyle->Assign(AValue); }
    TNUXStyleCheckBox* StyleCheckBox() const { return FStyleCheckBox; }
    void SetStyleCheckBox(TNUXStyleCheckBox* AValue) { FStyleCheckBox->Assign(AValue); }
    TNUXStyleScrollBar* StyleScrollBar() const { return FStyleScrollBar; }
    void SetStyleScrollBar(TNUXStyleScrollBar* AValue) { FStyleScrollBar->Assign(AValue); }
    TNUXStyleTree* StyleTree() const { return FStyleTree; }
    void SetStyleTree(TNUXStyleTree* AValue) { FStyleTree->Assign(AValue); }

    TNUXTreeViewItemState OnChecked;
    TNUXTreeViewItemState OnSelect;
    TNotifyEvent OnDblClick;
    TNUXTreeViewDrawNodeImage OnDrawNodeImage;
    TNUXTreeViewDropEvent OnDrop;
    TNUXTreeViewDropHintEvent OnDropHint;
    TNUXTreeViewDropOverEvent OnDropOver;
    TNUXTreeViewDropSourceEvent OnDropSource;
    TNUXTreeViewNodeDblClick OnNodeDblClick;

    void WndProc(TMessage& Message) override;
    void ResourceChanged() override;
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
    void MouseLeave() override;

protected:
    friend class TNUXTreeViewNode;
    friend class TNUXTreeViewNodeViewInfo;
    friend class TNUXTreeViewViewInfo;
    friend class TNUXTreeViewCustomSettings;
    friend class TNUXTreeViewDragDropController;
    friend class TNUXTreeViewOptionsDragDrop;

    virtual TNUXTreeViewNodeClass GetNodeClass() { return &NewTreeViewNode<TNUXTreeViewNode>; }
    virtual TNUXTreeViewPainter* CreatePainter();
    virtual TNUXTreeViewViewInfo* CreateViewInfo();
    virtual void DoDrop(TNUXTreeViewNode* ANode, bool AToNewSubNode, TNUXStringList* AFiles);
    virtual void DoDropOver(TNUXTreeViewNode* ANode, bool& AAllow, bool& AAllowNewSubNode);
    virtual void DoDropHint(TNUXTreeViewNode* ANode, TShiftState AShift, bool AToNewSubNode, UnicodeString& AHint);
    virtual void DropNodeLeave(TNUXTreeViewNode*) {}
    virtual bool DoDrawNodeImage(TCanvas* ACanvas, TNUXTreeViewNodeViewInfo* AViewInfo);
    virtual bool DoNodeDblClick(TNUXTreeViewNode* ANode);
    virtual void NodesChanged();
    virtual void SetNodeChecked(TNUXTreeViewNode* ANode, bool AValue);
    virtual void NodeRemoving(TNUXTreeViewNode* ANode);
    virtual void DoDropSource(TNUXStringList* AFiles);
    virtual void DoChecked(TNUXTreeViewNode* ANode);
    virtual void DoSelect(TNUXTreeViewNode* ANode);
    virtual void Selecting(TNUXTreeViewNode*) {}
    virtual void Calculate();
    virtual void ScrollChanged();
    virtual void Search(TNUXTreeViewNode* AStartNode);
    virtual void NodeChanged(bool AStructure);
    virtual void ProcessClick(const TNUXTreeViewHitInfo& AInfo);
    virtual void ProcessDblClick(const TNUXTreeViewHitInfo& AInfo);

    void CreateHandle() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    // A pan moves the content with the finger.
    void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
    void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, Integer X, Integer Y) override;
    void DoEndDrag(TObject* Target, Integer X, Integer Y) override;
    void Paint() override;
    void CMEnabledChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void RebuildVisibleNodes();
    void HideHint();
    void ScrollBarScroll(TObject*, TScrollCode ACode, Integer& APosition);
    void UpdateScrollBar();
    void SelectVisible(Integer AIndex);

    std::vector<TNUXTreeViewNode*> FVisibleNodes;
    TNUXBorders FBorders{mLeft, mTop, mRight, mBottom};
    TNUXTreeViewDragDropController* FDragDropController = nullptr;
    TNUXTreeViewNode* FHintNode = nullptr;
    TNUXHintWindow* FHintWindow = nullptr;
    TNUXTreeViewHitInfo FHitInfo;
    UInt64 FLastSearchTime = 0;
    UnicodeString FSearchText;
    TCustomImageList* FImages = nullptr;
    Integer FItemHeight = 18;
    TNUXTreeViewOptionsBehavior* FOptionsBehavior = nullptr;
    TNUXTreeViewOptionsDragDrop* FOptionsDragDrop = nullptr;
    TNUXTreeViewPainter* FPainter = nullptr;
    bool FRedrawOff = false;
    TNUXTreeViewNode* FRoot = nullptr;
    TNUXTreeViewNode* FSelected = nullptr;
    TNUXStyleEditor* FStyle = nullptr;
    TNUXStyleCheckBox* FStyleCheckBox = nullptr;
    TNUXStyleScrollBar* FStyleScrollBar = nullptr;
    TNUXStyleTree* FStyleTree = nullptr;
    TPoint FLastPanPoint;
    Integer FUpdateLockCount = 0;
    TNUXScrollBar* FScrollBar = nullptr;
    TNUXTreeViewViewInfo* FViewInfo = nullptr;
};

} // namespace v3
