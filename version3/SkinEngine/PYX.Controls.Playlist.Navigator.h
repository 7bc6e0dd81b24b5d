#pragma once
// What a user does with a playlist view: the navigator turns keys, buttons,
// the wheel and touch gestures into focus, selection, expansion, switch,
// mark and queue changes and takes what is dropped on the view; the drag
// helper drags the selection out and finds where dragged items would land.
#include <vector>

#include "version3/Controls/NUX.DropSource.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.h"
#include "version3/SkinEngine/PYX.Scene.Surface.h"

namespace v3 {

// Storage GetFiles options of a drag: what a file target can open, or
// every selected name for a target that takes virtual files.
inline constexpr Integer PlaylistDragExportFiles = 23, PlaylistDragExportNames = 16;

inline constexpr Byte pdsIdle = 0, pdsPressed = 1, pdsDragging = 2;
inline constexpr Byte pdpNone = 0, pdpAbove = 1, pdpBelow = 2;

// An object that may be freed while it is held: reads nil once it is.
class TORVOPlaylistWeakLink {
public:
    TORVOPlaylistWeakLink() = default;
    TORVOPlaylistWeakLink(const TORVOPlaylistWeakLink&) = delete;
    TORVOPlaylistWeakLink& operator=(const TORVOPlaylistWeakLink&) = delete;
    ~TORVOPlaylistWeakLink() { Set(nullptr); }
    TObject* Get() const { return FLink ? FLink->Object() : nullptr; }
    void Set(TObject* AObject);

private:
    TNUXObjectLink* FLink = nullptr;
};

class TORVOPlaylistDragDropHelper : public TNUXUnknownObject,
                                    public virtual INUXDropSourceDataReceiver,
                                    public virtual INUXDropSourceOperation,
                                    public virtual INUXDropSourceData {
    DECLARE_CLASS(TORVOPlaylistDragDropHelper, TNUXUnknownObject)
public:
    explicit TORVOPlaylistDragDropHelper(TORVOPlaylistView* AView) : FView(AView) {}

    TORVOPlaylistView* View() const { return FView; }
    Integer DropIndex() const { return FDropIndex; }
    TObject* DropItem() const { return FDropItem; }
    Byte DropPosition() const { return FDropPosition; }
    Byte State() const { return FState; }
    Byte ExportFlags() const { return FExportFlags; }
    // The pressed item, or the pressed group itself; nil once freed.
    TObject* DragItem() const { return FDragItem.Get(); }
    TORVOPlaylistGroup* DragGroup() const { return static_cast<TORVOPlaylistGroup*>(FDragGroup.Get()); }

    void PrepareDrag(TORVOPlaylistViewItem* ARow);
    bool CanBeginDrag() const;
    void BeginDrag();
    void SetState(Byte AState);
    void SetDropInfo(Integer AIndex, TObject* AItem, Byte APosition);
    void ResetDropInfo() { SetDropInfo(-1, nullptr, pdpNone); }
    // In client coordinates: the drop indicator for dragged or dropped items.
    void CalculateDropInfo(const TPoint& APoint);
    std::vector<TORVOPlaylistItem*> GetDraggedItems() const;
    void MoveDraggedItems();
    // The view goes while a drag holds this helper: it frees itself when the
    // drag ends.
    void Orphan();
    bool DragRunning() const { return FDragRunning; }

    // INUXDropSourceDataReceiver
    bool DropSourceSetData(const UnicodeString& AFormatName, HGLOBAL AData) override;
    // INUXDropSourceOperation
    void DropSourceBegin() override;
    void DropSourceDrop(bool& AAllowDrop) override;
    void DropSourceEnd(DWORD AEffect, TShiftState AShift) override;
    // INUXDropSourceData
    void DropSourceGetFiles(TNUXStringList* AFiles) override;

private:
    TORVOPlaylistStorage* Storage() const { return FView ? FView->Storage() : nullptr; }
    // The dragged item or group is gone (a regroup during the drag): the
    // drag has nothing to place any more.
    bool DragDataLost() const;
    bool MergedGroupsDrag() const;
    void ItemRule(TORVOPlaylistItem* ATarget, TORVOPlaylistViewItem* ARow, const TPoint& APoint);
    void GroupRule(TORVOPlaylistGroup* AGroup, TORVOPlaylistViewItem* ARow, const TPoint& APoint);
    bool EmptyAreaRule(const TPoint& APoint);

    TORVOPlaylistView* FView;
    Integer FDropIndex = -1;
    TORVOPlaylistWeakLink FDragItem;
    TORVOPlaylistWeakLink FDragGroup;
    Byte FState = pdsIdle;
    TObject* FDropItem = nullptr;
    Byte FDropPosition = pdpNone;
    Byte FExportFlags = PlaylistDragExportFiles;
    // A dragged item has a group to lose too.
    bool FGroupDragged = false;
    // Between the start of the drag loop and its end.
    bool FDragRunning = false;
    bool FOrphaned = false;
    // A drop onto the view itself, moved once the drag loop is over.
    bool FMovePending = false;
    Integer FMoveIndex = -1;
    Byte FMovePosition = pdpNone;
};

class TORVOPlaylistViewNavigator : public TORVOPlaylistPersistent, public virtual IPYXDropTarget {
    DECLARE_CLASS(TORVOPlaylistViewNavigator, TORVOPlaylistPersistent)
public:
    explicit TORVOPlaylistViewNavigator(TORVOPlaylistView* AView);
    ~TORVOPlaylistViewNavigator() override;

    TORVOPlaylistDragDropHelper* DragDropHelper() const { return FDragDropHelper; }
    // Nil (and cleared) once the row left the view's rows.
    TORVOPlaylistViewItem* FocusedRow();
    TORVOPlaylistViewItem* AnchorRow() const { return FAnchorRow; }
    TORVOPlaylistViewItem* PressedRow() const { return FPressedRow; }
    bool DeferredSelect() const { return FDeferredSelect; }
    bool IsDragOver() const { return FIsDragOver; }

    virtual void DblClick(TShiftState AShift, Integer AX, Integer AY);
    virtual void MouseDownLeft(TShiftState AShift, Integer AX, Integer AY);
    virtual void MouseDownMiddle(TShiftState AShift, Integer AX, Integer AY);
    virtual void MouseDownRight(TShiftState AShift, Integer AX, Integer AY);
    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, Integer AX, Integer AY);
    virtual void MouseMove(TShiftState AShift, Integer AX, Integer AY);
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, Integer AX, Integer AY);
    virtual void MouseWheel(bool ADown, TShiftState AShift);
    virtual void KeyDown(Word& AKey, TShiftState AShift);
    virtual void KeyUp(Word AKey, TShiftState AShift);
    void Gesture(const TGestureEventInfo& AEventInfo);

    // Mode bit 1 clears the selection first, bit 2 selects the row.
    void SelectOnly(TORVOPlaylistViewItem* ARow, Integer AMode);
    // AState 0 deselects the row, 1 selects it, 2 toggles it.
    void SetFocus(TORVOPlaylistViewItem* ARow, Integer AState);
    void FocusRow(TORVOPlaylistViewItem* ARow, bool AMakeVisible);
    void RangeSelect(TORVOPlaylistViewItem* ATarget, TORVOPlaylistViewItem* AAnchor, bool AClear, bool ASelect);
    void ClickSelect(TORVOPlaylistViewItem* ARow, TShiftState AShift);
    void MoveFocus(Integer AIndex, bool AExtend);
    void ExpandButtonClick(TORVOPlaylistGroup* AGroup, TShiftState AShift);
    void SetMarkFromPoint(TORVOPlaylistViewItem* ARow, Integer AX);
    void SyncFocusFromStorage();
    void ViewportScroll(Integer ADX, Integer ADY);

    // Around a rebuild of the rows: the data of the rows held.
    struct TState {
        TObject* Focused = nullptr;
        TObject* Anchor = nullptr;
        TObject* Pressed = nullptr;
    };
    TState SaveState();
    void RestoreState(const TState& AState);
    // The rows are gone (another playlist, the view going).
    void ForgetRows() { FFocusedRow = FAnchorRow = FPressedRow = nullptr; }

    // IPYXDropTarget
    void Drop(TNUXDropTarget* ADropTarget, const TPoint& APoint) override;
    void DragEnter(TNUXDropTarget* ADropTarget) override;
    void DragLeave(TNUXDropTarget* ADropTarget) override;
    void DragOver(TNUXDropTarget* ADropTarget, TShiftState AShift, bool& AAccept, TNUXDropAction& AEffect,
                  const TPoint& AScreenPoint) override;

private:
    bool IsDeferredClick(TORVOPlaylistViewItem* ARow, TShiftState AShift) const;
    Integer FocusedIndex();
    TORVOPlaylistViewItem* RowOf(TObject* AData) const;

    TORVOPlaylistDragDropHelper* FDragDropHelper;
    TORVOPlaylistViewItem* FFocusedRow = nullptr;
    bool FDeferredSelect = false;
    bool FIsDragOver = false;
    TORVOPlaylistViewItem* FPressedRow = nullptr;
    TORVOPlaylistViewItem* FAnchorRow = nullptr;
    TPoint FPanStart{};
    Integer FZoomDistance = 0;
};

} // namespace v3
