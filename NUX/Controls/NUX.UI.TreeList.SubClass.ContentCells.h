#pragma once
// Rows of a tree list are light cells (object, top, height); a few shared
// cell view infos measure, draw and hit-test any object after being set up
// for it, so tens of thousands of rows cost no view object each. The cell
// list knows which cells lie in the visible area and touches only those.
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"

class TNUXTreeListSubClassBaseContentCellViewInfo;

// The area that holds the cells.
struct INUXTreeListSubClassContent : virtual IUnknown {
    DECLARE_INTERFACE(INUXTreeListSubClassContent, IUnknown, "{EE51759E-3F6D-4449-A331-B16EB4FBB9A2}")
    virtual Integer GetContentWidth() = 0;
    // The client area in which the cells are shown.
    virtual TRect GetViewItemsArea() = 0;
    // Where content coordinate (0, 0) lies on the control.
    virtual TPoint GetViewItemsOrigin() = 0;
};

class TNUXTreeListSubClassBaseContentCell : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXTreeListSubClassBaseContentCell, TNUXUnknownObject)
public:
    TNUXTreeListSubClassBaseContentCell(TObject* AData, TNUXTreeListSubClassBaseContentCellViewInfo* AViewInfo)
        : FData(AData), FViewInfo(AViewInfo)
    {
    }

    // The cell's place on the control.
    virtual TRect GetBounds() const;
    TRect Bounds() const { return GetBounds(); }
    bool CalculateHitTest(TNUXHitTestInfo* AInfo);
    void Draw(TCanvas* ACanvas);
    Integer MeasureHeight();

    TObject* Data() const { return FData; }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    Integer Top() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    TNUXTreeListSubClassBaseContentCellViewInfo* ViewInfo() const { return FViewInfo; }

protected:
    TObject* FData;
    Integer FHeight = 0;
    Integer FTop = 0;
    TNUXTreeListSubClassBaseContentCellViewInfo* FViewInfo;
};

// The class reference of cells: makes a cell of one class.
using TNUXTreeListSubClassBaseContentCellClass =
    TNUXTreeListSubClassBaseContentCell* (*)(TObject* AData, TNUXTreeListSubClassBaseContentCellViewInfo* AViewInfo);

template <class T>
    requires std::is_base_of_v<TNUXTreeListSubClassBaseContentCell, T>
TNUXTreeListSubClassBaseContentCellClass ContentCellClassOf()
{
    return [](TObject* AData, TNUXTreeListSubClassBaseContentCellViewInfo* AViewInfo)
               -> TNUXTreeListSubClassBaseContentCell* { return New<T>(AData, AViewInfo); };
}

// Shared by all cells of one kind; works in cell coordinates.
class TNUXTreeListSubClassBaseContentCellViewInfo : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXTreeListSubClassBaseContentCellViewInfo, TNUXUnknownObject)
public:
    explicit TNUXTreeListSubClassBaseContentCellViewInfo(INUXTreeListSubClassContent* AOwner) : FOwner(AOwner) {}

    // Set up for AData at ABounds' height; AInfo's point is in control
    // coordinates.
    void CalculateHitTest(TObject* AData, const TRect& ABounds, TNUXHitTestInfo* AInfo);
    // The window origin is moved to ABounds' top-left while it draws.
    void Draw(TCanvas* ACanvas, TObject* AData, const TRect& ABounds);
    void Calculate() { Calculate(FWidth, FHeight); }

    virtual void Calculate(Integer AWidth, Integer AHeight);
    virtual void Initialize(TObject* AData);
    virtual void Initialize(TObject* AData, Integer AHeight);
    virtual Integer MeasureHeight() { return FHeight; }

    TRect Bounds() const { return {0, 0, FWidth, FHeight}; }
    TObject* Data() const { return FData; }
    Integer Height() const { return FHeight; }
    Integer Width() const { return FWidth; }
    INUXTreeListSubClassContent* Owner() const { return FOwner; }

protected:
    virtual void DoDraw(TCanvas* ACanvas) = 0;
    // AHitPoint is relative to the cell's top-left.
    virtual void DoCalculateHitTest(const TPoint& AHitPoint, const TRect& ABounds, TNUXHitTestInfo* AInfo) {}
    virtual TRect GetFocusRect() { return Bounds(); }
    // clDefault: the canvas font colour.
    virtual TColor GetFocusRectColor() { return clDefault; }
    virtual bool HasFocusRect() { return false; }

    INUXTreeListSubClassContent* FOwner;
    TObject* FData = nullptr;
    Integer FHeight = 0;
    Integer FWidth = 0;
};

// Rows with a check box and an expand button, laid out by descendants.
class TNUXTreeListSubClassBaseCheckableContentCellViewInfo : public TNUXTreeListSubClassBaseContentCellViewInfo {
    DECLARE_CLASS(TNUXTreeListSubClassBaseCheckableContentCellViewInfo, TNUXTreeListSubClassBaseContentCellViewInfo)
public:
    using TNUXTreeListSubClassBaseContentCellViewInfo::TNUXTreeListSubClassBaseContentCellViewInfo;

    virtual bool IsCheckBoxEnabled() { return true; }

    const TRect& CheckBoxRect() const { return FCheckBoxRect; }
    const TRect& ExpandButtonRect() const { return FExpandButtonRect; }
    bool ExpandButtonVisible() const { return FExpandButtonVisible; }

protected:
    void DoCalculateHitTest(const TPoint& AHitPoint, const TRect& ABounds, TNUXHitTestInfo* AInfo) override;

    TRect FCheckBoxRect;
    TRect FExpandButtonRect;
    bool FExpandButtonVisible = false;
};

// Owns its cells, laid out top to bottom in list order.
class TNUXTreeListSubClassContentCellList : public TNUXObjectList<TNUXTreeListSubClassBaseContentCell> {
    DECLARE_CLASS(TNUXTreeListSubClassContentCellList, TNUXObjectList<TNUXTreeListSubClassBaseContentCell>)
public:
    explicit TNUXTreeListSubClassContentCellList(INUXTreeListSubClassContent* AOwner)
        : TNUXTreeListSubClassContentCellList(AOwner, ContentCellClassOf<TNUXTreeListSubClassBaseContentCell>())
    {
    }
    TNUXTreeListSubClassContentCellList(INUXTreeListSubClassContent* AOwner,
                                        TNUXTreeListSubClassBaseContentCellClass ACellClass)
        : FOwner(AOwner), FCellClass(ACellClass)
    {
    }

    TNUXTreeListSubClassBaseContentCell* Add(TObject* AData, TNUXTreeListSubClassBaseContentCellViewInfo* AViewInfo);
    // Capacity 0, then the visible range.
    void Clear();
    bool CalculateHitTest(TNUXHitTestInfo* AInfo);
    // Clipped to the owner's view-items area.
    void Draw(TCanvas* ACanvas);
    bool Find(TObject* AData, TNUXTreeListSubClassBaseContentCell*& ACell) const;
    // Walks the visible range from AStartFromIndex by ADirection (+1, -1).
    bool FindFirstVisible(Integer AStartFromIndex, Integer ADirection, TClass ADataClass,
                          TNUXTreeListSubClassBaseContentCell*& ACell) const;
    Integer GetContentSize() const;
    void UpdateVisibleBounds();

    TNUXTreeListSubClassBaseContentCellClass CellClass() const { return FCellClass; }
    Integer FirstVisible() const { return FFirstVisible; }
    Integer LastVisible() const { return FLastVisible; }
    INUXTreeListSubClassContent* Owner() const { return FOwner; }

private:
    Integer FFirstVisible = 0;
    Integer FLastVisible = -1;
    INUXTreeListSubClassContent* FOwner;
    TNUXTreeListSubClassBaseContentCellClass FCellClass;
};

// The list over a cell class T, its default cell class.
template <class T>
class TNUXTreeListSubClassContentCellListOf : public TNUXTreeListSubClassContentCellList {
public:
    explicit TNUXTreeListSubClassContentCellListOf(INUXTreeListSubClassContent* AOwner)
        : TNUXTreeListSubClassContentCellList(AOwner, ContentCellClassOf<T>())
    {
    }
    T* Cell(Integer Index) const { return static_cast<T*>(Items(Index)); }
};
