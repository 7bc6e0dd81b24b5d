#pragma once
// The letter strip above the grouping tree: an "All" cell and one square
// cell per first letter of the tree's top level, wrapped into rows. A
// chosen number of rows (2 to 10) shows; two scrollers at the right, which
// repeat while held, and the wheel move through the others; dragging the
// bottom band changes the number of rows. The style of the grouping-tree
// view carries the strip's resources.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"

class TYOXGroupingTreeViewSubClass;
class TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo;

// The tree list's style with the strip's textures and fonts.
class TYOXGroupingTreeViewStyle : public TNUXStyleTreeList {
    DECLARE_CLASS(TYOXGroupingTreeViewStyle, TNUXStyleTreeList)
public:
    using TNUXStyleTreeList::TNUXStyleTreeList;

    TNUXResourceTexture* AlphabeticIndex() { return GetTexture(10); }
    TNUXResourceTexture* AlphabeticIndexCell() { return GetTexture(11); }
    TNUXResourceTexture* AlphabeticIndexScroller() { return GetTexture(12); }
    TNUXResourceTexture* AlphabeticIndexScrollerGlyph() { return GetTexture(13); }
    TNUXResourceFont* AlphabeticIndexCellFont() { return GetFont(10); }
    TNUXResourceFont* AlphabeticIndexCellFontHot() { return GetFont(11); }
    TNUXResourceFont* AlphabeticIndexCellFontSelected() { return GetFont(12); }
    // Pixels at 96 DPI between two cells; a change is a style change.
    Integer AlphabeticIndexIndentBetweenCells() const { return FAlphabeticIndexIndentBetweenCells; }
    void SetAlphabeticIndexIndentBetweenCells(Integer value);

protected:
    void DoAssign(TPersistent* Source) override;
    void InitializeResources() override;

private:
    Integer FAlphabeticIndexIndentBetweenCells = 1;
};

class TYOXGroupingTreeViewSubClassAlphabeticIndexPainter : public TObject {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexPainter, TObject)
public:
    explicit TYOXGroupingTreeViewSubClassAlphabeticIndexPainter(TYOXGroupingTreeViewSubClass* ASubClass)
        : FSubClass(ASubClass)
    {
    }

    void DrawBackground(TCanvas* ACanvas, const TRect& R);
    TRect GetContentOffsets();
    Integer GetIndent();
    void DrawCell(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState);
    TNUXResourceFont* GetActualFont(TNUXButtonState AState);
    TRect GetContentOffsetsForCell();
    void DrawScroller(TCanvas* ACanvas, const TRect& R, TNUXButtonState AState, bool ADownArrow);
    Integer GetScrollerSize();

    TYOXGroupingTreeViewStyle* Style() const;

private:
    TYOXGroupingTreeViewSubClass* FSubClass;
};

class TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo : public TNUXCompoundControlSubClassCustomViewInfo,
                                                                      public virtual INUXHotTrackObject {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo,
                  TNUXCompoundControlSubClassCustomViewInfo)
public:
    explicit TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo(
        TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* AOwner);

    void Enter() override { Invalidate(); }
    void Leave() override { Invalidate(); }

    bool Hovered() const;
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* Owner() const { return FOwner; }
    TYOXGroupingTreeViewSubClassAlphabeticIndexPainter* Painter() const;

protected:
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* FOwner;
};

// A letter, or "All" for #0.
class TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo
    : public TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo,
      public virtual INUXDraggableObject {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo,
                  TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo)
public:
    TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo(
        TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* AOwner, char16_t AValue)
        : TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo(AOwner), FValue(AValue)
    {
    }

    // A letter that is not selected is a letter hit with its character.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    // INUXDraggableObject: the letter leaves the view by drag and drop.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    UnicodeString DisplayValue() const { return FValue ? UnicodeString(1, FValue) : UnicodeString(u"All"); }
    bool Selected() const;
    char16_t Value() const { return FValue; }

protected:
    void DoDraw(TCanvas* ACanvas) override;

private:
    char16_t FValue;
};

class TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo
    : public TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo,
      public virtual INUXPressableObject {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo,
                  TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo)
public:
    TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo(
        TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* AOwner, Integer ADelta)
        : TYOXGroupingTreeViewSubClassAlphabeticIndexCustomCellViewInfo(AOwner), FDelta(ADelta)
    {
    }
    ~TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo() override;

    // An enabled scroller is a scroller hit with its delta.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    // INUXPressableObject: scrolls again every 60 ms after 400 ms held.
    void MouseDown(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, TNUXHitTestInfo* AHitTest) override;

    Integer Delta() const { return FDelta; }
    bool Enabled() const;
    bool Pressed() const { return FPressed; }
    void SetBounds(const TRect& R) { FBounds = R; }
    TNUXTimer* Timer() const { return FTimer; }

protected:
    void DoDraw(TCanvas* ACanvas) override;

private:
    void TimerHandler(TObject* Sender);

    Integer FDelta;
    bool FPressed = false;
    TNUXTimer* FTimer = nullptr;
};

class TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo : public TNUXCompoundControlSubClassContainerViewInfo,
                                                            public virtual INUXDraggableObject {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo, TNUXCompoundControlSubClassContainerViewInfo)
public:
    // A letter to select (data "Value") and an enabled scroller (data "Delta").
    static constexpr Integer HitFlagValue = 100;
    static constexpr Integer HitFlagScroller = 101;

    explicit TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo(TYOXGroupingTreeViewSubClass* ASubClass);
    ~TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo() override;

    // The bottom band resizes; else the cells decide.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    // INUXDraggableObject: resizing from the bottom band.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;
    // The strip's height for its current rows.
    Integer MeasureHeight();
    void Scroll(Integer ADelta) { SetTopIndex(FTopIndex + ADelta); }

    Integer CellSize() const { return FCellSize; }
    TRect ContentRect() const;
    TYOXGroupingTreeViewSubClassAlphabeticIndexPainter* Painter() const { return FPainter; }
    Integer RowCount() const { return FRowCount; }
    TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo* ScrollDown() const { return FScrollDown; }
    TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo* ScrollUp() const { return FScrollUp; }
    TYOXGroupingTreeViewSubClass* ViewSubClass() const;
    Integer TopIndex() const { return FTopIndex; }
    // 0 .. rows beyond the wanted ones; a change recalculates and repaints.
    void SetTopIndex(Integer Value);
    Integer UserDefinedVisibleRowCount() const { return FUserDefinedVisibleRowCount; }
    // 2 .. 10; a change recalculates and repaints.
    void SetUserDefinedVisibleRowCount(Integer Value);
    // The view's value, clamped, without a recalculation.
    void SyncUserDefinedVisibleRowCount(Integer Value);
    Integer VisibleRowCount() const { return std::min(FRowCount, FUserDefinedVisibleRowCount); }

protected:
    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;
    void RecreateSubCells() override;

private:
    void CalculateCellSize();
    void CalculateCells(TRect A);
    void PlaceScrollers(Integer AWidth);
    void Changed();

    Integer FCellSize = 0;
    TYOXGroupingTreeViewSubClassAlphabeticIndexPainter* FPainter;
    Integer FRowCount = 0;
    TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo* FScrollDown = nullptr;
    TYOXGroupingTreeViewSubClassAlphabeticIndexScrollerCellViewInfo* FScrollUp = nullptr;
    Integer FTopIndex = 0;
    Integer FUserDefinedVisibleRowCount = 4;
};

// Resizing the strip by whole rows.
class TYOXGroupingTreeViewSubClassAlphabeticIndexDragObject : public TNUXCompoundControlSubClassDragObject {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexDragObject, TNUXCompoundControlSubClassDragObject)
public:
    explicit TYOXGroupingTreeViewSubClassAlphabeticIndexDragObject(
        TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* AViewInfo)
        : FViewInfo(AViewInfo)
    {
    }
    bool DragStart() override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;

private:
    TPoint FStart;
    Integer FVisibleRowCount = 0;
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* FViewInfo;
};

// A letter dragged out of the view; the view's owner gives the data.
class TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellDragObject
    : public TNUXTreeListSubClassCustomDragSortingObject {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellDragObject,
                  TNUXTreeListSubClassCustomDragSortingObject)
public:
    explicit TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellDragObject(
        TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo* AViewInfo)
        : FViewInfo(AViewInfo)
    {
    }
    bool DragStart() override;
    void DropSourceBegin() override {}

    TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo* ViewInfo() const { return FViewInfo; }

private:
    TYOXGroupingTreeViewSubClassAlphabeticIndexValueCellViewInfo* FViewInfo;
};

// The strip across the top of the content, the tree below it. Hit tests go
// to the strip first; the strip paints over the tree.
class TYOXGroupingTreeViewSubClassViewInfo : public TNUXTreeListSubClassViewInfo {
    DECLARE_CLASS(TYOXGroupingTreeViewSubClassViewInfo, TNUXTreeListSubClassViewInfo)
public:
    using TNUXTreeListSubClassViewInfo::TNUXTreeListSubClassViewInfo;
    ~TYOXGroupingTreeViewSubClassViewInfo() override;
    void AfterConstruction() override;

    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* AlphabeticIndex() const { return FAlphabeticIndex; }

protected:
    virtual TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* CreateAlphabeticIndexViewInfo();
    TRect GetContentBounds() override;
    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;

private:
    TYOXGroupingTreeViewSubClassAlphabeticIndexViewInfo* FAlphabeticIndex = nullptr;
};
