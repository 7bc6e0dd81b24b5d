#pragma once
// The view infos of a tree-list engine: the frame, the scrolling content
// with its row cells, the two shared row view infos (group headers and node
// rows), the column header bar and the drop-target indicator. Rows are cells
// of the content's cell list; the shared row view infos are set up for one
// row at a time to measure, draw or hit-test it.
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ContentCells.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"

class TNUXTreeListColumn;
class TNUXTreeListGroup;
class TNUXTreeListNode;
class TNUXTreeListNodeList;
class TNUXTreeListOptionsBehavior;
class TNUXTreeListOptionsView;
class TNUXTreeListOptionsViewNodes;
class TNUXTreeListSubClass;
class TNUXTreeListSubClassColumnBarViewInfo;
class TNUXTreeListSubClassColumnViewInfo;
class TNUXTreeListSubClassContentGroupCellViewInfo;
class TNUXTreeListSubClassContentNodeCellViewInfo;
class TNUXTreeListSubClassContentViewInfo;
class TNUXTreeListSubClassDragAndDropController;
class TNUXTreeListDropTargetViewInfo;

class TNUXTreeListSubClassCustomViewInfo : public TNUXCompoundControlSubClassCustomViewInfo {
    DECLARE_CLASS(TNUXTreeListSubClassCustomViewInfo, TNUXCompoundControlSubClassCustomViewInfo)
public:
    explicit TNUXTreeListSubClassCustomViewInfo(TNUXTreeListSubClass* ASubClass);

    TNUXTreeListSubClassPainter* Painter() const;
    TNUXTreeListSubClass* SubClass() const;
};

// The engine's top view info: background, borders and the content.
class TNUXTreeListSubClassViewInfo : public TNUXTreeListSubClassCustomViewInfo {
    DECLARE_CLASS(TNUXTreeListSubClassViewInfo, TNUXTreeListSubClassCustomViewInfo)
public:
    using TNUXTreeListSubClassCustomViewInfo::TNUXTreeListSubClassCustomViewInfo;
    ~TNUXTreeListSubClassViewInfo() override;
    void AfterConstruction() override;

    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;

    TNUXBorders Borders() const;
    TRect BorderWidths() const { return {2, 2, 2, 2}; }
    TNUXTreeListSubClassContentViewInfo* Content() const { return FContent; }

protected:
    virtual TNUXTreeListSubClassContentViewInfo* CreateContentViewInfo();
    // The bounds less the border widths on the shown sides.
    virtual TRect GetContentBounds();

    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;

    TNUXTreeListSubClassContentViewInfo* FContent = nullptr;
};

// The scrolling rows area with the header bar on top.
class TNUXTreeListSubClassContentViewInfo : public TNUXCompoundControlSubClassScrollContainerViewInfo,
                                            public virtual INUXTreeListSubClassContent,
                                            public virtual INUXDraggableObject {
    DECLARE_CLASS(TNUXTreeListSubClassContentViewInfo, TNUXCompoundControlSubClassScrollContainerViewInfo)
public:
    explicit TNUXTreeListSubClassContentViewInfo(TNUXTreeListSubClass* ASubClass);
    ~TNUXTreeListSubClassContentViewInfo() override;
    // The factories, in the order: drop target, header bar, group rows, node
    // rows, cell list.
    void AfterConstruction() override;

    void Calculate(const TRect& R, TNUXCompoundControlChanges AChanges) override;
    // Inside the content and not on a scroll bar: the header bar, then the rows.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;

    // Among the node rows, the one whose middle is nearest to P.Y (content
    // coordinates); a non-zero ADirection keeps only rows on that side.
    TNUXTreeListNode* FindNearestNode(const TPoint& P, Integer ADirection);
    void ScrollByLines(Integer ALines);
    void LockViewItemsPlacement() { ++FLockViewItemsPlacement; }
    void UnlockViewItemsPlacement() { --FLockViewItemsPlacement; }
    // The row cell of a node or group, nil when it is not shown.
    TNUXTreeListSubClassBaseContentCell* FindCell(TObject* AData) const;

    // INUXTreeListSubClassContent.
    Integer GetContentWidth() override { return FContentSize.cx; }
    TRect GetViewItemsArea() override { return FClientBounds; }
    TPoint GetViewItemsOrigin() override { return {FClientBounds.Left - FViewPortX, FClientBounds.Top - FViewPortY}; }
    // INUXDraggableObject: a rubber band when rows exist.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    virtual Integer GetActualColumnBarHeight();
    virtual Integer GetActualGroupHeight();
    virtual Integer GetActualNodeHeight();

    TNUXTreeListNodeList* AbsoluteVisibleNodes() const { return FAbsoluteVisibleNodes; }
    TNUXTreeListSubClassColumnBarViewInfo* ColumnBarViewInfo() const { return FColumnBarViewInfo; }
    TNUXTreeListDropTargetViewInfo* DropTargetViewInfo() const { return FDropTargetViewInfo; }
    TNUXTreeListSubClassContentGroupCellViewInfo* GroupViewInfo() const { return FGroupViewInfo; }
    TNUXTreeListSubClassContentNodeCellViewInfo* NodeViewInfo() const { return FNodeViewInfo; }
    TNUXTreeListNode* FirstVisibleNode() const;
    TNUXTreeListNode* LastVisibleNode() const;
    bool HasSubLevels() const { return FHasSubLevels; }
    const TRect& SelectionRect() const { return FSelectionRect; }
    // A different rectangle repaints.
    void SetSelectionRect(const TRect& Value);
    TNUXTreeListSubClassContentCellList* ViewItems() const { return FViewItems; }
    TRect ViewItemsArea() { return GetViewItemsArea(); }
    TPoint ViewItemsOrigin() { return GetViewItemsOrigin(); }
    TNUXTreeListOptionsBehavior* OptionsBehavior() const;
    TNUXTreeListOptionsView* OptionsView() const;
    TNUXTreeListSubClassPainter* Painter() const;
    TNUXTreeListSubClass* SubClass() const;

protected:
    virtual void CalculateRowViewInfos();
    virtual void CalculateHasSubLevels();
    virtual void PlaceViewItems();
    virtual TRect GetColumnBarBounds();
    virtual Integer CalculateContentWidth();
    virtual TNUXTreeListSubClassColumnBarViewInfo* CreateColumnBarViewInfo();
    virtual TNUXTreeListDropTargetViewInfo* CreateDropTargetViewInfo();
    virtual TNUXTreeListSubClassContentGroupCellViewInfo* CreateGroupViewInfo();
    virtual TNUXTreeListSubClassContentNodeCellViewInfo* CreateNodeViewInfo();
    virtual TNUXTreeListSubClassContentCellList* CreateViewItemList();
    virtual void AddNodes(TNUXTreeListNode* AParent);
    virtual void DrawEmptyRows(TCanvas* ACanvas);

    void CalculateContentLayout() override;
    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;
    bool GetScrollInfo(TScrollBarKind AKind, TNUXScrollContainerScrollInfo& AInfo) override;
    void RecreateSubCells() override;

    TNUXTreeListNodeList* FAbsoluteVisibleNodes = nullptr;
    TNUXTreeListSubClassColumnBarViewInfo* FColumnBarViewInfo = nullptr;
    TNUXTreeListDropTargetViewInfo* FDropTargetViewInfo = nullptr;
    TNUXTreeListSubClassContentGroupCellViewInfo* FGroupViewInfo = nullptr;
    Integer FLockViewItemsPlacement = 0;
    Integer FMeasuredGroupHeight = -1;
    Integer FMeasuredNodeHeight = -1;
    TNUXTreeListSubClassContentNodeCellViewInfo* FNodeViewInfo = nullptr;
    TRect FSelectionRect;
    TNUXTreeListSubClassContentCellList* FViewItems = nullptr;
    bool FHasSubLevels = false;
};

// Where a drop would go: a line between rows or a frame around one.
class TNUXTreeListDropTargetViewInfo : public TObject {
    DECLARE_CLASS(TNUXTreeListDropTargetViewInfo, TObject)
public:
    explicit TNUXTreeListDropTargetViewInfo(TNUXTreeListSubClassContentViewInfo* AOwner) : FOwner(AOwner) {}

    virtual void Calculate();
    virtual void Draw(TCanvas* ACanvas);
    void Invalidate();

    const TRect& Bounds() const { return FBounds; }
    TNUXTreeListSubClassDragAndDropController* DragAndDropController() const;
    TObject* DropTargetObject() const;
    TNUXTreeListSubClassContentViewInfo* Owner() const { return FOwner; }
    TNUXTreeListSubClassPainter* Painter() const { return FOwner->Painter(); }

protected:
    // The indicator's shape from the target row's bounds.
    virtual TRect CalculateBounds(const TRect& ARowBounds, TNUXTreeListDropTargetInsertMode AInsertMode);

    TNUXTreeListSubClassContentViewInfo* FOwner;
    TRect FBounds;
};

// --- Rows --------------------------------------------------------------------------

// A row; repaints itself on hover changes when rows hot-track or show check
// boxes.
class TNUXTreeListSubClassContentCell : public TNUXTreeListSubClassBaseContentCell,
                                        public virtual INUXHotTrackObject {
    DECLARE_CLASS(TNUXTreeListSubClassContentCell, TNUXTreeListSubClassBaseContentCell)
public:
    using TNUXTreeListSubClassBaseContentCell::TNUXTreeListSubClassBaseContentCell;

    void Enter() override { HotTrackChanged(); }
    void Leave() override { HotTrackChanged(); }

private:
    void HotTrackChanged();
};

class TNUXTreeListSubClassContentCellViewInfo : public TNUXTreeListSubClassBaseCheckableContentCellViewInfo {
    DECLARE_CLASS(TNUXTreeListSubClassContentCellViewInfo, TNUXTreeListSubClassBaseCheckableContentCellViewInfo)
public:
    explicit TNUXTreeListSubClassContentCellViewInfo(TNUXTreeListSubClassContentViewInfo* AOwner);

    // The row's object is the focused one.
    bool IsFocused() const;
    TNUXTreeListSubClassContentViewInfo* Owner() const { return FOwner; }
    TNUXTreeListSubClassPainter* Painter() const { return FOwner->Painter(); }
    TNUXTreeListSubClass* SubClass() const { return FOwner->SubClass(); }

protected:
    TColor GetFocusRectColor() override;

    TNUXTreeListSubClassContentViewInfo* FOwner;
};

class TNUXTreeListSubClassContentGroupCellViewInfo : public TNUXTreeListSubClassContentCellViewInfo,
                                                     public virtual INUXDraggableObject {
    DECLARE_CLASS(TNUXTreeListSubClassContentGroupCellViewInfo, TNUXTreeListSubClassContentCellViewInfo)
public:
    using TNUXTreeListSubClassContentCellViewInfo::TNUXTreeListSubClassContentCellViewInfo;

    void Calculate(Integer AWidth, Integer AHeight) override;
    using TNUXTreeListSubClassContentCellViewInfo::Calculate;
    void Initialize(TObject* AData) override;
    using TNUXTreeListSubClassContentCellViewInfo::Initialize;
    virtual Integer CalculateAutoHeight();

    // INUXDraggableObject: a group drag of the group under the mouse.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    const TRect& BackgroundBounds() const { return FBackgroundBounds; }
    TNUXTreeListGroup* Group() const;
    const TRect& TextRect() const { return FTextRect; }

protected:
    virtual void CalculateCheckBox(TRect& ATextRect);
    virtual void CalculateExpandButton(TRect& ATextRect);
    // The text drawn in the row; the group's caption.
    virtual UnicodeString GetCaption();

    void DoDraw(TCanvas* ACanvas) override;
    TRect GetFocusRect() override;
    bool HasFocusRect() override;

    TRect FBackgroundBounds;
    TRect FTextRect;
};

// Text margins of an ordinary cell and of the first cell (which also holds
// the indent, expand button, check box and image).
struct TNUXTreeListTextExtends {
    TRect Cell;
    TRect FirstCell;
};

class TNUXTreeListSubClassContentNodeCellViewInfo : public TNUXTreeListSubClassContentCellViewInfo,
                                                    public virtual INUXDraggableObject {
    DECLARE_CLASS(TNUXTreeListSubClassContentNodeCellViewInfo, TNUXTreeListSubClassContentCellViewInfo)
public:
    using TNUXTreeListSubClassContentCellViewInfo::TNUXTreeListSubClassContentCellViewInfo;

    void Calculate(Integer AWidth, Integer AHeight) override;
    using TNUXTreeListSubClassContentCellViewInfo::Calculate;
    void Initialize(TObject* AData) override;
    void Initialize(TObject* AData, Integer AHeight) override;
    Integer MeasureHeight() override;
    bool IsCheckBoxEnabled() override;

    // INUXDraggableObject: a node drag starting at the node under the mouse.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    Integer GetCellCount() const;
    // Nil without headers.
    TNUXTreeListSubClassColumnViewInfo* GetCellColumnViewInfo(Integer AIndex) const;
    TRect GetCellRect(Integer AIndex) const;
    bool GetCellIndexAtPoint(const TPoint& P, Integer& AIndex) const;
    // The width a cell needs for its text.
    virtual Integer CalculateCellAutoWidth(TCanvas* ACanvas, TNUXTreeListNode* ANode,
                                           TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo,
                                           Integer AColumnIndex);
    Integer CalculateCellAutoWidth(TNUXTreeListNodeList* ANodes, Integer AColumnIndex,
                                   TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo);
    Integer CalculateCellAutoWidth(TNUXTreeListNodeList* ANodes, TNUXTreeListColumn* AColumn);
    Integer CalculateCellAutoWidth(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn);

    Integer CellCount() const { return GetCellCount(); }
    bool HasHorzSeparators() const { return FHasHorzSeparators; }
    bool HasVertSeparators() const { return FHasVertSeparators; }
    const TRect& ImageRect() const { return FImageRect; }
    Integer Level() const { return FLevel; }
    TNUXTreeListNode* Node() const;
    TNUXTreeListOptionsViewNodes* OptionsNodes() const;
    const TNUXTreeListTextExtends& TextExtends() const { return FTextExtends; }
    // The row's index in the visible-row list (looked up once per set-up).
    Integer AbsoluteNodeIndex();
    // Blank rows below the last node continue the row indexes.
    void SetAbsoluteNodeIndex(Integer Value) { FAbsoluteNodeIndex = Value; }

protected:
    virtual void CalculateCheckBox();
    virtual void CalculateExpandButton();
    virtual void CalculateImage();
    // For descendants; ANaturalTextWidth excludes the margins.
    virtual void DoCalculateCellHitTest(const TPoint& P, const TPoint& AOrigin,
                                        TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo, const TRect& ATextRect,
                                        const TRect& ACellRect, Integer ANaturalTextWidth, TNUXHitTestInfo* AInfo)
    {
    }
    virtual void GetCellTextExtends(TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo, TRect& AMargins);
    virtual void DrawCellContent(TCanvas* ACanvas, const TRect& ACellRect,
                                 TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo);

    void DoCalculateHitTest(const TPoint& AHitPoint, const TRect& ABounds, TNUXHitTestInfo* AInfo) override;
    void DoDraw(TCanvas* ACanvas) override;
    TRect GetFocusRect() override;
    bool HasFocusRect() override;

    Integer FAbsoluteNodeIndex = -1;
    bool FHasHorzSeparators = false;
    bool FHasVertSeparators = false;
    TRect FImageRect;
    Integer FLevel = 0;
    TNUXTreeListTextExtends FTextExtends;

private:
    // Reused while drawing, so cells cost no text allocation.
    UnicodeString FText;
    void SetLevel(Integer AValue);
    // The node's text in a column and the alignment, after the engine's events.
    const UnicodeString& CellText(TNUXTreeListNode* ANode, TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo,
                           TCanvas* ACanvas, TAlignment& AAlignment);
};

// --- Header bar ----------------------------------------------------------------------

class TNUXTreeListSubClassColumnBarViewInfo : public TNUXCompoundControlSubClassContainerViewInfo {
    DECLARE_CLASS(TNUXTreeListSubClassColumnBarViewInfo, TNUXCompoundControlSubClassContainerViewInfo)
public:
    explicit TNUXTreeListSubClassColumnBarViewInfo(TNUXTreeListSubClass* ASubClass);

    bool GetColumnViewInfo(TNUXTreeListColumn* AColumn, TNUXTreeListSubClassColumnViewInfo*& AViewInfo) const;
    TNUXTreeListSubClassColumnViewInfo* GetChild(Integer AIndex) const;
    virtual Integer MeasureHeight();
    virtual Integer MeasureWidth();

    TNUXTreeListSubClassPainter* Painter() const;
    TNUXTreeListSubClass* SubClass() const;

protected:
    virtual TNUXTreeListSubClassColumnViewInfo* CreateColumnViewInfo(TNUXTreeListColumn* AColumn);
    virtual void CalculateAutoHeight(Integer& AHeight);
    virtual void CalculateAutoWidth(const TRect& R);
    virtual void CalculateColumns(const TRect& R, TNUXCompoundControlChanges AChanges);

    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;
    void RecreateSubCells() override;
};

class TNUXTreeListSubClassColumnViewInfo : public TNUXTreeListSubClassCustomViewInfo,
                                           public virtual INUXDraggableObject {
    DECLARE_CLASS(TNUXTreeListSubClassColumnViewInfo, TNUXTreeListSubClassCustomViewInfo)
public:
    TNUXTreeListSubClassColumnViewInfo(TNUXTreeListSubClass* ASubClass, TNUXTreeListColumn* AColumn);

    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    virtual void CalculateActualWidth();
    virtual Integer CalculateAutoWidth();
    virtual Integer CalculateBestFit();

    // INUXDraggableObject: resize in the resize zone, else move.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    Integer ActualWidth() const { return FActualWidth; }
    void SetActualWidth(Integer Value) { FActualWidth = Value; }
    TNUXBorders Borders() const { return FBorders; }
    TCheckBoxState CheckBoxState() const { return FCheckBoxState; }
    const TRect& CheckBoxRect() const { return FCheckBoxRect; }
    TNUXTreeListColumn* Column() const { return FColumn; }
    const TRect& ImageRect() const { return FImageRect; }
    const TRect& SortArrowIndexRect() const { return FSortArrowIndexRect; }
    const TRect& SortArrowRect() const { return FSortArrowRect; }
    Integer SortByIndex() const { return FSortByIndex; }
    const TRect& TextRect() const { return FTextRect; }
    Integer VisibleIndex() const { return FVisibleIndex; }
    void SetVisibleIndex(Integer Value) { FVisibleIndex = Value; }
    bool IsFirst() const { return FVisibleIndex == 0; }
    bool IsLast() const;
    bool IsMultiColumnSorting() const;
    TNUXTreeListSubClassColumnBarViewInfo* ColumnBar() const;

protected:
    virtual void CalculateContent(TRect R);
    virtual void CalculateCheckBox(TRect& R);
    virtual void CalculateImage(TRect& R, bool ATextVisible);
    virtual void CalculateSortArrow(TRect& R);
    virtual void DrawSortIndicator(TCanvas* ACanvas);

    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;

    Integer FActualWidth = 0;
    TNUXBorders FBorders;
    TCheckBoxState FCheckBoxState = cbUnchecked;
    TRect FCheckBoxRect;
    TNUXTreeListColumn* FColumn;
    TRect FImageRect;
    TRect FSortArrowIndexRect;
    TRect FSortArrowRect;
    Integer FSortByIndex = -1;
    TRect FTextRect;
    Integer FVisibleIndex = 0;
};
