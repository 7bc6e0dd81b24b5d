/*
 * Declares a tree control and the classes it works with: nodes that hold text, state and
 * rectangles, a painter whose virtual steps draw them, and a style with colours and switches. The
 * control owns the root node, the painter and the style through unique_ptr, and these hold plain
 * pointers back to it. The shape of the tree lives in the nodes, while the control keeps a flat
 * list of rows, the top row and the selection beside it, so a change to the tree must be carried
 * over to those too. BeginUpdate and EndUpdate bracket a batch of changes, and Locked tells
 * whether one is open.
 */
#pragma once
// The owner-drawn tree of ORVO2SE (the designer's object tree, the layout
// editor's containers): light nodes under an invisible root, laid out in
// rows of one height, painted through a replaceable painter with dotted
// lines and the theme's expand signs and check boxes, scrolled by whole
// rows, with keyboard navigation, incremental search, check boxes and a
// hint for captions wider than the control.
#include <array>
#include <memory>
#include <vector>

#include "platform/vcl/ImgList.h"
#include "platform/win/Messages.h"
#include "version2/Toolkit/DrelvoContainers.h"

namespace v2 {

class TORVOVirtualTreeView;

class TORVOVirtualTreeViewNode : public TObject {
    DECLARE_CLASS(TORVOVirtualTreeViewNode, TObject)
public:
    // Appended to the parent's children.
    explicit TORVOVirtualTreeViewNode(TORVOVirtualTreeViewNode* AParent);
    // The root of a tree view.
    explicit TORVOVirtualTreeViewNode(TORVOVirtualTreeView* ATreeView);
    // Frees the subtree and leaves its parent; a selected node stops being
    // selected.
    ~TORVOVirtualTreeViewNode() override;

    const UnicodeString& Text() const { return FText; }
    void SetText(const UnicodeString& AValue);
    bool Checked() const { return FChecked; }
    void SetChecked(bool AValue);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool AValue);
    void ExpandAll(bool AValue);
    // A plain field, as is ImageIndex: writing it calls no setter and so reports no change, and a
    // caller that needs a repaint must ask for it.
    TObject* Data = nullptr;
    Integer ImageIndex = -1;

    TORVOVirtualTreeViewNode* Parent() const { return FParent; }
    TORVOVirtualTreeView* TreeView() const { return FTreeView; }
    Integer ChildCount() const { return Integer(FChildren.size()); }
    // AIndex must be 0 to ChildCount() - 1. The vector is read without a range check, and a
    // negative index turns into a huge size_t.
    TORVOVirtualTreeViewNode* Children(Integer AIndex) const { return FChildren[size_t(AIndex)]; }
    // 1 when collapsed, else 1 plus the children's.
    Integer VisibleCount() const;
    // By caption, case-sensitively by code units.
    void SortChildren();

    // The three rectangles are those of the last layout and are returned by reference, so they
    // last no longer than the node.
    const TRect& Rect() const { return FRect; }
    const TRect& CheckRect() const { return FCheckRect; }
    const TRect& SignRect() const { return FSignRect; }
    // Lays the node out from ARect's top, which moves to its bottom.
    virtual void CalculateBounds(Integer AItemHeight, TRect& ARect);
    virtual void Changed(bool ARebuild);
    void MoveBy(Integer ADY);

private:
    // Lets the control reach the private state directly, past the setters; the painter is no
    // friend and has to use the public getters.
    friend class TORVOVirtualTreeView;
    TRect FRect;
    TRect FCheckRect;
    TRect FSignRect;
    UnicodeString FText;
    bool FChecked = false;
    // New nodes start collapsed, so children added under one take up no rows until it is expanded.
    bool FExpanded = false;
    TORVOVirtualTreeViewNode* FParent = nullptr;
    TORVOVirtualTreeView* FTreeView = nullptr;
    // The vector destroys only its pointers, not the nodes behind them: clearing it without
    // deleting them first would leak whole subtrees.
    std::vector<TORVOVirtualTreeViewNode*> FChildren; // owned
    void FreeChildren();
};

class TORVOVirtualTreeViewPainter : public TObject {
    DECLARE_CLASS(TORVOVirtualTreeViewPainter, TObject)
public:
    explicit TORVOVirtualTreeViewPainter(TORVOVirtualTreeView* ATreeView) : FTreeView(ATreeView) {}

    virtual void DrawCheckBox(TCanvas* ACanvas, const TRect& R, bool AChecked);
    // R is a non-const reference here and in DrawNodeContent, so an override can change the
    // rectangle its caller goes on with; DrawText and DrawSelection only read theirs.
    virtual void DrawImage(TCanvas* ACanvas, TRect& R, TORVOVirtualTreeViewNode* ANode);
    // ADone is a reference here and in DrawChildren: what an override writes to it is seen by the
    // caller, so it must not be used as a scratch variable.
    virtual void DrawNode(TCanvas* ACanvas, const TRect& AClip, bool& ADone, TORVOVirtualTreeViewNode* ANode);
    virtual void DrawNodeContent(TCanvas* ACanvas, TRect& R, TORVOVirtualTreeViewNode* ANode);
    virtual void DrawText(TCanvas* ACanvas, const TRect& R, TORVOVirtualTreeViewNode* ANode);
    virtual void DrawChildren(TCanvas* ACanvas, const TRect& AClip, bool& ADone, bool ALines,
                              TORVOVirtualTreeViewNode* ANode);
    virtual void DrawSelection(TCanvas* ACanvas, const TRect& R);
    virtual void DrawSign(TCanvas* ACanvas, const TRect& R, bool AExpanded);
    // X2 0 means X1 and Y2 0 means Y1; one pixel in three.
    virtual void DrawLine(TCanvas* ACanvas, Integer X1, Integer X2, Integer Y1, Integer Y2);

protected:
    // Not owned. The control holds its painter in a unique_ptr, so this pointer is meant for use
    // only while the control lives.
    TORVOVirtualTreeView* FTreeView;
};

// The values index the style's FColors, so tvcCells is 0, tvcSelection 1 and tvcTreeLines 2. A new
// colour needs its place here, a larger array and a default at the same position.
enum TORVOVirtualTreeViewColor : Integer { tvcCells, tvcSelection, tvcTreeLines };

class TORVOVirtualTreeViewStyle : public TPersistent {
    DECLARE_CLASS(TORVOVirtualTreeViewStyle, TPersistent)
public:
    explicit TORVOVirtualTreeViewStyle(TORVOVirtualTreeView* ATreeView) : FTreeView(ATreeView) {}

    // AIndex must be a TORVOVirtualTreeViewColor value; anything outside 0 to 2 reads past the
    // array.
    TColor GetColor(Integer AIndex) const { return FColors[size_t(AIndex)]; }
    void SetColor(Integer AIndex, TColor AValue);
    TColor TreeLines() const { return GetColor(tvcTreeLines); }
    void SetTreeLines(TColor AValue) { SetColor(tvcTreeLines, AValue); }
    TColor Selection() const { return GetColor(tvcSelection); }
    void SetSelection(TColor AValue) { SetColor(tvcSelection, AValue); }
    // Has no setter, unlike the two Show switches, so changing it notifies nobody.
    bool AutoCheckChildItems = false;
    bool ShowBorder() const { return FShowBorder; }
    void SetShowBorder(bool AValue);
    bool ShowCheckBoxes() const { return FShowCheckBoxes; }
    void SetShowCheckBoxes(bool AValue);
    void Assign(TPersistent* ASource) override;

private:
    TORVOVirtualTreeView* FTreeView;
    // In the order of TORVOVirtualTreeViewColor. A TColor keeps red in the low byte, so the
    // selection's 0x9FD5FF is red 255, green 213, blue 159: a light orange, not a light blue.
    std::array<TColor, 3> FColors{TColor(0x808080), TColor(0x9FD5FF), TColor(0xC0C0C0)};
    bool FShowBorder = true;
    bool FShowCheckBoxes = false;
};

using TORVOVirtualTreeViewItemState = TEvent<void(TObject* Sender, TORVOVirtualTreeViewNode* AItem)>;
using TORVOVirtualTreeViewDrawNode =
    TEvent<bool(TObject* Sender, TORVOVirtualTreeViewNode* AItem, TCanvas* Canvas, const TRect& Bounds,
                const TRect& CheckRect, const TRect& SignRect)>;
using TORVOVirtualTreeViewDrawNodeImage =
    TEvent<bool(TObject* Sender, TORVOVirtualTreeViewNode* AItem, TCanvas* Canvas, const TRect& R)>;
using TORVOVirtualTreeViewNodeDblClick =
    TEvent<void(TObject* Sender, TORVOVirtualTreeViewNode* ANode, bool& AHandled)>;

// Hit codes of NodeAt.
enum TORVOVirtualTreeViewHit : Integer { tvhNone, tvhRow, tvhSign, tvhCheck };

class TORVOVirtualTreeView : public TDrelvoContainer {
    DECLARE_CLASS(TORVOVirtualTreeView, TDrelvoContainer)
public:
    explicit TORVOVirtualTreeView(TComponent* AOwner);
    ~TORVOVirtualTreeView() override;
    void AfterConstruction() override;

    TMyBorders Borders() const { return FBorders; }
    void SetBorders(TMyBorders AValue);
    bool DragEnabled = false;
    TCustomImageList* ImageList() const { return FImageList; }
    void SetImageList(TCustomImageList* AValue);
    Integer ItemHeight() const { return FItemHeight; }
    void SetItemHeight(Integer AValue);
    // The style, painter and root stay the control's; a caller must not delete what these three
    // getters return.
    TORVOVirtualTreeViewStyle* ViewStyle() const { return FStyle.get(); }
    TORVOVirtualTreeViewPainter* Painter() const { return FPainter.get(); }
    TORVOVirtualTreeViewNode* Root() const { return FRoot.get(); }

    // The node hangs in the tree and is freed with its parent. Deleting it earlier is allowed, as
    // its destructor takes it out of the parent.
    virtual TORVOVirtualTreeViewNode* AddNode(const UnicodeString& AText, TORVOVirtualTreeViewNode* AParent);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    // Rests on a count, not a flag, so updates can nest: at a count of 2, one step down leaves 1
    // and the tree is still locked.
    bool Locked() const { return FUpdateCount > 0; }
    void ExpandAll(bool AValue);
    TORVOVirtualTreeViewNode* Selected() const { return FSelected; }
    void Select(TORVOVirtualTreeViewNode* ANode);
    TORVOVirtualTreeViewNode* FindNode(TObject* AData) const;
    TORVOVirtualTreeViewNode* NextVisible(TORVOVirtualTreeViewNode* ANode) const;
    TORVOVirtualTreeViewNode* PrevVisible(TORVOVirtualTreeViewNode* ANode) const;
    void MakeVisible(TORVOVirtualTreeViewNode* ANode);
    TORVOVirtualTreeViewNode* NodeAt(Integer X, Integer Y, Integer& AHit) const;

    Integer TopRow() const { return FTopRow; }
    void SetTopRow(Integer AValue);
    Integer VisibleRowCount() const { return FVisibleRowCount; }
    // Whole rows only: a height of 100 with rows of 18 gives 5, and the 10 pixels left over do not
    // count. The test keeps an item height of 0 from dividing by zero.
    Integer RowsPerPage() const { return FItemHeight > 0 ? Height() / FItemHeight : 0; }
    // The vertical bar's range, page and position in its scale; shown only
    // when the rows do not fit.
    const SCROLLINFO& VertScrollInfo() const { return FScrollInfo; }
    // With 5 rows to a page, 5 visible rows show no bar and 6 do.
    bool ScrollBarShown() const { return FVisibleRowCount > RowsPerPage(); }
    // Space after the caption's width plus this is the room a caption needs.
    Integer TextOffset(TORVOVirtualTreeViewNode* ANode) const;
    TMyHintWindow* HintWindow() const { return FHintWindow; }

    TORVOVirtualTreeViewItemState OnChecked;
    TORVOVirtualTreeViewItemState OnSelect;
    TORVOVirtualTreeViewDrawNode OnDrawNode;
    TORVOVirtualTreeViewDrawNodeImage OnDrawNodeImage;
    TORVOVirtualTreeViewNodeDblClick OnNodeDblClick;

    virtual bool DoDrawNode(TCanvas* ACanvas, TORVOVirtualTreeViewNode* ANode);
    virtual void Calculate();
    virtual void Recalculate();
    using TDrelvoContainer::Changed;
    // Overloads the base's Changed. Without the using-declaration above, this one would hide the
    // inherited ones from callers of this class.
    virtual void Changed(bool ARebuild);
    virtual void SetNodeChecked(TORVOVirtualTreeViewNode* ANode, bool AValue);
    virtual void NodeDeleted(TORVOVirtualTreeViewNode* ANode);

protected:
    virtual void DoSelect(TORVOVirtualTreeViewNode* ANode);
    virtual void ScrollBy(Integer ARows);
    virtual void IncrementalSearch(TORVOVirtualTreeViewNode* AStartNode);
    // An empty hook for derived classes; an override has nothing to call here.
    virtual void DoExpand(TORVOVirtualTreeViewNode*) {}
    virtual void DoChecked(TORVOVirtualTreeViewNode* ANode);

    void Paint() override;
    void Resize() override;
    void Dispatch(TMessage& Message) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void TrackedMouseLeave() override;
    void CMEnabledChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void RebuildVisibleRows();
    void UpdateScrollBar();
    void WMVScroll(TMessage& Message);
    // Overrides the base's virtual handler, so it is still reached from there although it is
    // private here.
    void WMChar(TMessage& Message) override;
    void ShowNodeHint(TORVOVirtualTreeViewNode* ANode);
    void HideHint();
    Integer VisibleIndex(TORVOVirtualTreeViewNode* ANode) const;
    void SelectRow(Integer AIndex);

    TMyBorders FBorders{mLeft, mTop, mRight, mBottom};
    TCustomImageList* FImageList = nullptr;
    Integer FItemHeight = 18;
    std::unique_ptr<TORVOVirtualTreeViewStyle> FStyle;
    std::unique_ptr<TORVOVirtualTreeViewPainter> FPainter;
    // Members are destroyed in reverse order, so FVisibleRows goes before FRoot does. A node freed
    // as late as that must not touch the row list.
    std::unique_ptr<TORVOVirtualTreeViewNode> FRoot;
    // FSelected, FVisibleRows and FHintNode point at nodes they do not own. When a node is deleted
    // they must let go of it, or they are left dangling.
    TORVOVirtualTreeViewNode* FSelected = nullptr;
    std::vector<TORVOVirtualTreeViewNode*> FVisibleRows;
    Integer FTopRow = 0;
    Integer FVisibleRowCount = 0;
    double FScrollScale = 0;
    SCROLLINFO FScrollInfo;
    Integer FUpdateCount = 0;
    // A press inside the control has a Y of 0 or more, so the initial -1 cannot be mistaken for
    // one.
    Integer FMouseDownY = -1;
    TMyHintWindow* FHintWindow = nullptr;
    TORVOVirtualTreeViewNode* FHintNode = nullptr;
    UnicodeString FSearchText;
    UInt64 FLastSearchKey = 0;
    Integer FWheelStep = 1;
};

} // namespace v2
