#pragma once
// The album-thumbnails mode of the table view: the groups as a wrapping
// grid of thumbnails (picture and detail lines), an expanded group's rows
// following its thumbnail at full width; arrow keys move within the grid,
// Ctrl+wheel zooms, a double click opens the group's first row and a
// rubber band selects the thumbnails and rows it touches.
#include "MusicLibrary/DataLibrary/YOX.TableView.GroupDetails.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.h"

// A cell placed at (FLeft, top) with FWidth; width 0 spans the content from
// x = 0 (rows).
class TYOXTableViewSubClassAlbumThumbnailsContentCell : public TNUXTreeListSubClassContentCell {
    DECLARE_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentCell, TNUXTreeListSubClassContentCell)
public:
    using TNUXTreeListSubClassContentCell::TNUXTreeListSubClassContentCell;
    TRect GetBounds() const override;

    bool IsThumbnail() const { return FWidth > 0; }
    Integer Left() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Word(Value); }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Word(Value); }

private:
    Word FLeft = 0;
    Word FWidth = 0;
};

// One thumbnail, shared by all of them and set up per group.
class TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo
    : public TYOXTableViewSubClassCustomGroupDetailsViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo,
                  TYOXTableViewSubClassCustomGroupDetailsViewInfo)
public:
    TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo(TYOXTableViewSubClassContentViewInfo* AOwner,
                                                                    TYOXTableViewSubClass* ASubClass);

    // The group's selection; the expand button always shows.
    void Initialize(TObject* AData) override;
    using TYOXTableViewSubClassCustomGroupDetailsViewInfo::Initialize;
    void PrepareCanvas(TCanvas* ACanvas) override;

protected:
    void CalculateContent(const TRect& R) override;
    void DoCalculateHitTest(const TPoint& AHitPoint, const TRect& ABounds, TNUXHitTestInfo* AInfo) override;
    void DoDraw(TCanvas* ACanvas) override;
    void DrawPreview(TCanvas* ACanvas, const TRect& R, IKUBImage* APreview) override;
    TRect GetContentOffsets() override;
    // The group is the focused object of a focused view.
    bool IsGroupFocused() const;

    TYOXTableViewSubClassContentViewInfo* FContent;
};

// A row under an opened thumbnail, with separator lines above the group's
// first row and below its last.
class TYOXTableViewSubClassAlbumThumbnailsContentNodeCellViewInfo : public TYOXTableViewSubClassContentNodeCellViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentNodeCellViewInfo,
                  TYOXTableViewSubClassContentNodeCellViewInfo)
public:
    using TYOXTableViewSubClassContentNodeCellViewInfo::TYOXTableViewSubClassContentNodeCellViewInfo;
    void Initialize(TObject* AData) override;
    using TYOXTableViewSubClassContentNodeCellViewInfo::Initialize;

    // -1 without a node.
    Integer IndexInGroup() const { return FIndexInGroup; }

protected:
    void DoDraw(TCanvas* ACanvas) override;

    Integer FIndexInGroup = -1;
};

class TYOXTableViewSubClassAlbumThumbnailsContentViewInfo : public TYOXTableViewSubClassContentViewInfo {
    DECLARE_CLASS(TYOXTableViewSubClassAlbumThumbnailsContentViewInfo, TYOXTableViewSubClassContentViewInfo)
public:
    using TYOXTableViewSubClassContentViewInfo::TYOXTableViewSubClassContentViewInfo;
    ~TYOXTableViewSubClassAlbumThumbnailsContentViewInfo() override;
    void AfterConstruction() override;

    // INUXDraggableObject: the rubber band.
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo* ThumnailViewInfo() const
    {
        return FThumnailViewInfo;
    }
    TYOXTableViewSubClassPainter* Painter() const;
    TYOXTableViewSubClassAlbumThumbnailsContentCell* Cell(Integer AIndex) const;
    // The thumbnail's size (square-ish: the view's thumbnail size wide).
    const TSize& ThumbnailSize() const { return FThumbnailSize; }

protected:
    void AddNodes(TNUXTreeListNode* AParent) override;
    void CalculateClientPadding() override;
    void CalculateRowViewInfos() override;
    TNUXTreeListSubClassContentNodeCellViewInfo* CreateNodeViewInfo() override;
    TNUXTreeListSubClassContentCellList* CreateViewItemList() override;
    void DrawEmptyRows(TCanvas* ACanvas) override {}
    void PlaceViewItems() override;

    TYOXTableViewSubClassAlbumThumbnailsContentThumbnailCellViewInfo* FThumnailViewInfo = nullptr;
    TSize FThumbnailSize;
};

// Arrow keys within the grid; other keys, and Ctrl with any, go to the tree
// list.
class TYOXTableViewSubClassAlbumThumbnailsNavigationController : public TNUXTreeListSubClassNavigationController {
    DECLARE_CLASS(TYOXTableViewSubClassAlbumThumbnailsNavigationController, TNUXTreeListSubClassNavigationController)
public:
    using TNUXTreeListSubClassNavigationController::TNUXTreeListSubClassNavigationController;

    void KeyDown(Word Key, TShiftState Shift) override;
    // Every cell from the first to the last, thumbnails and rows.
    void SelectAll() override;

    Integer ThumbnailZoomFactor() const;
    void SetThumbnailZoomFactor(Integer Value);

private:
    // True when the key was taken.
    bool MoveInGrid(Word Key, TShiftState Shift);
};

// Selects every cell the rectangle from the press to the pointer touches,
// scrolling while the pointer is above or below the rows.
class TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject : public TNUXCompoundControlSubClassDragObject {
    DECLARE_CLASS(TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject, TNUXCompoundControlSubClassDragObject)
public:
    TYOXTableViewSubClassAlbumThumbnailsSelectionRectDragObject() = default;

    bool DragStart() override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;
    void DragFinished(bool ACanceled) override;

    TYOXTableViewSubClassAlbumThumbnailsContentViewInfo* ContentViewInfo() const;
    TYOXTableViewSubClass* ViewSubClass() const;

private:
    TPoint FCapturePoint;
};
