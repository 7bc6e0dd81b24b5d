#pragma once
// The group-details column of the table view: beside the rows of every
// expanded group a block with the group's picture and one line per
// group-details field of the storage, each the group's summary of that
// field. A block is as tall as the larger of its rows and its details, and
// the next group starts below both. The titled variant adds a full-width
// title row whenever a group's first detail differs from the previous
// group's, and its group headers show the second detail. One shared view
// info lays out every block (the layout depends only on the width and the
// field list) and is set up for one group at a time.
#include "MusicLibrary/DataLibrary/YOX.TableView.ViewInfo.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.DragAndDrop.h"

#include <vector>

class TYOXDataStorageTableViewGroupDetails;
class TYOXDataStorageTableViewGroupDetailsItem;
class TYOXStyleTableView;
class TYOXTableViewGroup;
class TYOXTableViewSubClassCustomGroupDetailsViewInfo;
class TYOXTableViewSubClassGroupDetailsAreaViewInfo;

// One line of a details block: the group's value of one details field.
class TYOXTableViewSubClassGroupDetailsViewItem : public TObject {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsViewItem, TObject)
public:
    TYOXTableViewSubClassGroupDetailsViewItem(TYOXTableViewSubClassCustomGroupDetailsViewInfo* AOwner,
                                              TYOXDataStorageTableViewGroupDetailsItem* AItem, Integer AIndex);

    // The value as text, left-aligned, shortened with an ellipsis.
    virtual void Draw(TCanvas* ACanvas);
    // P is relative to the cell, AOrigin the cell's top-left on the control.
    virtual bool GetHitTest(const TPoint& P, const TPoint& AOrigin, TNUXHitTestInfo* AInfo);
    virtual Integer MeasureHeight();

    const TRect& Bounds() const { return FBounds; }
    void SetBounds(const TRect& Value) { FBounds = Value; }
    Integer Index() const { return FIndex; }
    TYOXDataStorageTableViewGroupDetailsItem* Item() const { return FItem; }
    TYOXTableViewSubClassCustomGroupDetailsViewInfo* Owner() const { return FOwner; }
    // The group's detail text at Index; empty without a group.
    UnicodeString Value() const;

protected:
    TRect FBounds;
    Integer FIndex;
    TYOXDataStorageTableViewGroupDetailsItem* FItem;
    TYOXTableViewSubClassCustomGroupDetailsViewInfo* FOwner;
};

// A line of a rating field: stars, clickable like a rating cell.
class TYOXTableViewSubClassGroupDetailsMarkViewItem : public TYOXTableViewSubClassGroupDetailsViewItem {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsMarkViewItem, TYOXTableViewSubClassGroupDetailsViewItem)
public:
    using TYOXTableViewSubClassGroupDetailsViewItem::TYOXTableViewSubClassGroupDetailsViewItem;

    void Draw(TCanvas* ACanvas) override;
    bool GetHitTest(const TPoint& P, const TPoint& AOrigin, TNUXHitTestInfo* AInfo) override;
    Integer MeasureHeight() override;
    Integer MeasureWidth();
};

// A square picture as wide as the content, then the lines, 2 pixels apart.
class TYOXTableViewSubClassCustomGroupDetailsViewInfo : public TNUXTreeListSubClassBaseCheckableContentCellViewInfo,
                                                        public virtual INUXDraggableObject {
    DECLARE_CLASS(TYOXTableViewSubClassCustomGroupDetailsViewInfo, TNUXTreeListSubClassBaseCheckableContentCellViewInfo)
public:
    TYOXTableViewSubClassCustomGroupDetailsViewInfo(INUXTreeListSubClassContent* AOwner,
                                                    TYOXTableViewSubClass* ASubClass);
    ~TYOXTableViewSubClassCustomGroupDetailsViewInfo() override;

    // The lines again, for AWidth; the height becomes the content's.
    void Calculate(Integer AWidth, Integer AHeight) override;
    using TNUXTreeListSubClassBaseCheckableContentCellViewInfo::Calculate;
    // The bottom of the last line (or of the picture) plus the bottom offset.
    Integer MeasureHeight() override;

    // INUXDraggableObject: drags the group under the point.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    Integer FontHeight() const { return FFontHeight; }
    TYOXTableViewGroup* Group() const;
    Integer LineCount() const { return Integer(FLines.size()); }
    TYOXTableViewSubClassGroupDetailsViewItem* Lines(Integer AIndex) const { return FLines[size_t(AIndex)]; }
    TYOXTableViewSubClassPainter* Painter() const;
    const TRect& PreviewRect() const { return FPreviewRect; }
    bool Selected() const { return FSelected; }
    TYOXTableViewSubClass* SubClass() const { return FSubClass; }
    // The font and colour of the lines.
    virtual void PrepareCanvas(TCanvas* ACanvas) = 0;

protected:
    virtual void CalculateContent(const TRect& R);
    virtual void CalculateLines(const TRect& R, TYOXDataStorageTableViewGroupDetails* AFields);
    virtual void DrawLines(TCanvas* ACanvas);
    virtual void DrawPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* APreview) = 0;
    virtual TRect GetContentOffsets() { return {}; }
    virtual TYOXTableViewSubClassGroupDetailsViewItem* CreateLine(TYOXDataStorageTableViewGroupDetailsItem* AItem,
                                                                  Integer AIndex);
    // The picture, asked for while its state is undefined.
    void DrawGroupPreview(TCanvas* ACanvas);
    void ClearLines();
    Integer ContentHeight() const;

    TYOXTableViewSubClass* FSubClass;
    Integer FFontHeight = 0;
    std::vector<TYOXTableViewSubClassGroupDetailsViewItem*> FLines;
    TRect FPreviewRect;
    bool FSelected = false;
};

// The details block of one group beside its rows.
class TYOXTableViewSubClassGroupDetailsViewInfo : public TYOXTableViewSubClassCustomGroupDetailsViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsViewInfo, TYOXTableViewSubClassCustomGroupDetailsViewInfo)
public:
    explicit TYOXTableViewSubClassGroupDetailsViewInfo(TYOXTableViewSubClassGroupDetailsAreaViewInfo* AOwner);

    // 0 for a collapsed or missing group.
    Integer MeasureHeight() override;
    // A group alone, selected first.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    TYOXTableViewSubClassGroupDetailsAreaViewInfo* Area() const { return FArea; }
    // The line just above the block.
    TRect SeparatorRect() const { return {0, -1, FWidth, 0}; }

protected:
    void DoCalculateHitTest(const TPoint& AHitPoint, const TRect& ABounds, TNUXHitTestInfo* AInfo) override;
    void DoDraw(TCanvas* ACanvas) override;
    void DrawPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* APreview) override;
    TRect GetContentOffsets() override;

    TYOXTableViewSubClassGroupDetailsAreaViewInfo* FArea;

public:
    void PrepareCanvas(TCanvas* ACanvas) override;
};

// Paints the column's background over its own bounds and a second line
// along its bottom, out to the right end of the title rows.
class TYOXTableViewSubClassTitledGroupDetailsViewInfo : public TYOXTableViewSubClassGroupDetailsViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassTitledGroupDetailsViewInfo, TYOXTableViewSubClassGroupDetailsViewInfo)
public:
    using TYOXTableViewSubClassGroupDetailsViewInfo::TYOXTableViewSubClassGroupDetailsViewInfo;

protected:
    void DoDraw(TCanvas* ACanvas) override;
};

// A full-width row with the title of the groups below it.
class TYOXTableViewSubClassGroupDetailsTitleViewInfo : public TNUXTreeListSubClassBaseContentCellViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsTitleViewInfo, TNUXTreeListSubClassBaseContentCellViewInfo)
public:
    TYOXTableViewSubClassGroupDetailsTitleViewInfo(INUXTreeListSubClassContent* AOwner,
                                                   TYOXTableViewSubClass* ASubClass);

    // The font's line height plus the title padding.
    Integer MeasureHeight() override;

    TYOXTableViewGroup* Group() const;
    TYOXTableViewSubClassPainter* Painter() const;

protected:
    void DoDraw(TCanvas* ACanvas) override;

    TYOXTableViewSubClass* FSubClass;
};

// A block or title row beside the visible items FCellIndex1 .. FCellIndex2
// of the table content (-1 as the last for a title row). Title rows reach
// the right edge of the rows' area.
class TYOXTableViewSubClassGroupDetails : public TNUXTreeListSubClassBaseContentCell {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetails, TNUXTreeListSubClassBaseContentCell)
public:
    using TNUXTreeListSubClassBaseContentCell::TNUXTreeListSubClassBaseContentCell;
    TRect GetBounds() const override;

    bool IsTitle() const { return FCellIndex2 < 0 && FCellIndex1 >= 0 && FTitle; }

    Integer FCellIndex1 = -1;
    Integer FCellIndex2 = -1;
    bool FTitle = false;
};

using TYOXTableViewSubClassGroupDetailsCells = TNUXTreeListSubClassContentCellListOf<TYOXTableViewSubClassGroupDetails>;

class TYOXTableViewSubClassGroupDetailsContentViewInfo;

// The column of blocks left of the rows, with its part of the column header
// bar on top. Blocks scroll vertically with the rows, never horizontally.
class TYOXTableViewSubClassGroupDetailsAreaViewInfo : public TNUXTreeListSubClassCustomViewInfo,
                                                      public virtual INUXTreeListSubClassContent,
                                                      public virtual INUXDraggableObject {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsAreaViewInfo, TNUXTreeListSubClassCustomViewInfo)
public:
    explicit TYOXTableViewSubClassGroupDetailsAreaViewInfo(TYOXTableViewSubClassGroupDetailsContentViewInfo* AContent);
    ~TYOXTableViewSubClassGroupDetailsAreaViewInfo() override;
    void AfterConstruction() override;

    // GroupDetailsWidth; with resizing the user's width within the minimum
    // and twice the width; scaled.
    Integer MeasureWidth();
    // From the first block's top to the last block's bottom.
    Integer GetContentHeight();
    // The blocks (and title rows) for the content's visible items.
    virtual void RebuildCells();
    // The shared view infos for the area's width.
    virtual void CalculateViewInfos();
    // The content's items and the blocks top to bottom.
    void PlaceItems();
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;

    // INUXTreeListSubClassContent.
    Integer GetContentWidth() override { return FBounds.Width(); }
    TRect GetViewItemsArea() override;
    TPoint GetViewItemsOrigin() override;
    // INUXDraggableObject: the resize zone at the right edge.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    TRect ColumnBounds() const;
    TRect DetailsBounds() const;
    TYOXTableViewSubClassGroupDetailsContentViewInfo* Content() const { return FContent; }
    TYOXTableViewSubClassGroupDetailsViewInfo* GroupDetailsViewInfo() const { return FGroupDetailsViewInfo; }
    TYOXTableViewSubClassPainter* Painter() const;
    TYOXStyleTableView* Style() const;
    TYOXTableViewSubClass* ViewSubClass() const;
    TYOXTableViewSubClassGroupDetailsCells* ViewItems() const { return FViewItems; }

protected:
    virtual TYOXTableViewSubClassGroupDetailsViewInfo* CreateGroupDetailsViewInfo();
    // Titles only in the titled variant.
    virtual TNUXTreeListSubClassBaseContentCellViewInfo* TitleViewInfo() { return nullptr; }
    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;

    TYOXTableViewSubClassGroupDetailsContentViewInfo* FContent;
    TYOXTableViewSubClassGroupDetailsViewInfo* FGroupDetailsViewInfo = nullptr;
    TYOXTableViewSubClassGroupDetailsCells* FViewItems = nullptr;
};

class TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo : public TYOXTableViewSubClassGroupDetailsAreaViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo, TYOXTableViewSubClassGroupDetailsAreaViewInfo)
public:
    using TYOXTableViewSubClassGroupDetailsAreaViewInfo::TYOXTableViewSubClassGroupDetailsAreaViewInfo;
    ~TYOXTableViewSubClassTitledGroupDetailsAreaViewInfo() override;
    void AfterConstruction() override;
    void CalculateViewInfos() override;

    TYOXTableViewSubClassGroupDetailsTitleViewInfo* GroupDetailsTitleViewInfo() const
    {
        return FGroupDetailsTitleViewInfo;
    }

protected:
    TYOXTableViewSubClassGroupDetailsViewInfo* CreateGroupDetailsViewInfo() override;
    TNUXTreeListSubClassBaseContentCellViewInfo* TitleViewInfo() override { return FGroupDetailsTitleViewInfo; }
    void DoDraw(TCanvas* ACanvas) override;

    TYOXTableViewSubClassGroupDetailsTitleViewInfo* FGroupDetailsTitleViewInfo = nullptr;
};

// The table's content with the details column on its left.
class TYOXTableViewSubClassGroupDetailsContentViewInfo : public TYOXTableViewSubClassContentViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsContentViewInfo, TYOXTableViewSubClassContentViewInfo)
public:
    using TYOXTableViewSubClassContentViewInfo::TYOXTableViewSubClassContentViewInfo;
    ~TYOXTableViewSubClassGroupDetailsContentViewInfo() override;
    void AfterConstruction() override;

    // The column first, then the table.
    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override;
    TYOXTableViewSubClassGroupDetailsAreaViewInfo* GroupDetailsArea() const { return FGroupDetailsArea; }

protected:
    virtual TYOXTableViewSubClassGroupDetailsAreaViewInfo* CreateGroupDetailsArea();
    void CalculateContentLayout() override;
    void CalculateRowViewInfos() override;
    void CalculateSideArea(TNUXCompoundControlChanges AChanges) override;
    void DoDraw(TCanvas* ACanvas) override;
    void DrawEmptyRows(TCanvas* ACanvas) override {}
    TRect GetColumnBarBounds() override;
    void PlaceViewItems() override;
    void RecreateSubCells() override;

    TYOXTableViewSubClassGroupDetailsAreaViewInfo* FGroupDetailsArea = nullptr;
};

// The mode's group rows show the second detail.
class TYOXTableViewSubClassTitledGroupCellViewInfo : public TYOXTableViewSubClassGroupCellViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassTitledGroupCellViewInfo, TYOXTableViewSubClassGroupCellViewInfo)
public:
    using TYOXTableViewSubClassGroupCellViewInfo::TYOXTableViewSubClassGroupCellViewInfo;

protected:
    UnicodeString GetCaption() override;
};

class TYOXTableViewSubClassTitledGroupDetailsContentViewInfo : public TYOXTableViewSubClassGroupDetailsContentViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassTitledGroupDetailsContentViewInfo, TYOXTableViewSubClassGroupDetailsContentViewInfo)
public:
    using TYOXTableViewSubClassGroupDetailsContentViewInfo::TYOXTableViewSubClassGroupDetailsContentViewInfo;

protected:
    TYOXTableViewSubClassGroupDetailsAreaViewInfo* CreateGroupDetailsArea() override;
    TNUXTreeListSubClassContentGroupCellViewInfo* CreateGroupViewInfo() override;
};

// Dragging the column's right edge: the user's width, in unscaled pixels.
class TYOXTableViewSubClassGroupDetailsAreaResizeDragObject : public TNUXCompoundControlSubClassDragObject {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsAreaResizeDragObject, TNUXCompoundControlSubClassDragObject)
public:
    explicit TYOXTableViewSubClassGroupDetailsAreaResizeDragObject(TYOXTableViewSubClassGroupDetailsAreaViewInfo* AViewInfo)
        : FViewInfo(AViewInfo)
    {
    }
    bool DragStart() override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;

private:
    TYOXTableViewSubClassGroupDetailsAreaViewInfo* FViewInfo;
    TYOXTableViewSubClass* FSubClass = nullptr;
    Integer FWidth = 0;
};

// Drags a block's group as the only selected object.
class TYOXTableViewSubClassGroupDetailsDragObject : public TNUXTreeListSubClassGroupDragObject {
    DECLARE_CLASS(TYOXTableViewSubClassGroupDetailsDragObject, TNUXTreeListSubClassGroupDragObject)
public:
    using TNUXTreeListSubClassGroupDragObject::TNUXTreeListSubClassGroupDragObject;

protected:
    void SelectDraggedGroup() override;
};
