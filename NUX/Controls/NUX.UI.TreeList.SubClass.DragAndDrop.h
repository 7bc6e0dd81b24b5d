/*
 * Splits each gesture between drag objects, which follow the mouse through DragStart, DragMove and
 * DragFinished, and drop targets, which answer enter, over, scroll and drop calls. Column drags
 * need only the first half and work on the view info of one header. Row and group drags are drop
 * sources as well, and their virtual GetDropTargetClass supplies the factory for the matching drop
 * target. On the target side CalculateDropTarget yields an object and an insert mode, and the
 * sorting targets put their reordering in DoDragSorting. The two halves share no fields and each
 * reaches the tree list through its own SubClass().
 */
#pragma once
// Mouse drags inside a tree list: moving and resizing column headers, the
// rubber band, and rows or groups dragged through the system's drag and drop
// (also when they only reorder rows of the same list); and the list's drop
// targets: the plain one for outside drops and the two that reorder nodes or
// groups.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"

class TNUXTreeListSubClassHitTest;

// --- Column headers ----------------------------------------------------------------

class TNUXTreeListSubClassColumnCustomDragObject : public TNUXCompoundControlSubClassDragObject {
    DECLARE_CLASS(TNUXTreeListSubClassColumnCustomDragObject, TNUXCompoundControlSubClassDragObject)
public:
    explicit TNUXTreeListSubClassColumnCustomDragObject(TNUXTreeListSubClassColumnViewInfo* AColumnViewInfo)
        : FColumnViewInfo(AColumnViewInfo)
    {
    }

    // Dereferences the view info without a check, so the constructor must be given a non-null one
    // that outlives the drag.
    TNUXTreeListColumn* Column() const { return FColumnViewInfo->Column(); }
    TNUXTreeListSubClassColumnBarViewInfo* ColumnBarViewInfo() const;
    TNUXTreeListSubClassColumnViewInfo* ColumnViewInfo() const { return FColumnViewInfo; }
    TNUXTreeListSubClass* SubClass() const;

protected:
    // Set only from the constructor argument and without a default. It is a plain pointer, so
    // nothing here notices if the header's view info is rebuilt during the drag.
    TNUXTreeListSubClassColumnViewInfo* FColumnViewInfo;
};

// Uses the inherited constructor, so whatever a move needs beyond the header pointer starts from
// the defaults below and has to be set up once the drag runs.
class TNUXTreeListSubClassColumnDragMoveObject : public TNUXTreeListSubClassColumnCustomDragObject {
    DECLARE_CLASS(TNUXTreeListSubClassColumnDragMoveObject, TNUXTreeListSubClassColumnCustomDragObject)
public:
    using TNUXTreeListSubClassColumnCustomDragObject::TNUXTreeListSubClassColumnCustomDragObject;
    ~TNUXTreeListSubClassColumnDragMoveObject() override;

    bool DragStart() override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;
    void DragFinished(bool ACanceled) override;

    TNUXTreeListSubClassHitTest* HitTest() const;
    // May return null: the constructor makes no timer.
    TNUXTimer* AutoScrollTimer() const { return FAutoScrollTimer; }

private:
    void AutoScrollTimerHandler(TObject* Sender);
    TNUXTreeListSubClassColumnViewInfo* ColumnViewInfoAt(const TPoint& P) const;

    TNUXTimer* FAutoScrollTimer = nullptr;
    // Zero means no direction has been set yet. The timer's handler receives only its sender, so a
    // direction chosen while the mouse moves has to be kept in a field to reach it.
    Integer FAutoScrollDirection = 0;
};

// Keeps no state of its own and does not override DragFinished, so the end of a resize, cancelled
// or not, is handled by the inherited method.
class TNUXTreeListSubClassColumnDragResizeObject : public TNUXTreeListSubClassColumnCustomDragObject {
    DECLARE_CLASS(TNUXTreeListSubClassColumnDragResizeObject, TNUXTreeListSubClassColumnCustomDragObject)
public:
    using TNUXTreeListSubClassColumnCustomDragObject::TNUXTreeListSubClassColumnCustomDragObject;

    bool DragStart() override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;
};

// --- Rows and groups ---------------------------------------------------------------

class TNUXTreeListSubClassDropTarget;
using TNUXTreeListSubClassDropTargetClass = TNUXTreeListSubClassDropTarget* (*)(TNUXTreeListSubClass* ASubClass);

// Hands the drag to the system's drag and drop; while it runs, a sorting
// drop target reorders the dragged rows.
class TNUXTreeListSubClassCustomDragSortingObject : public TNUXCompoundControlSubClassDragObject,
                                                    public virtual INUXDropSourceOperation {
    // The drop source interface is a virtual base, so a pointer to the interface cannot be turned
    // back into this class with static_cast; that takes dynamic_cast.
    DECLARE_CLASS(TNUXTreeListSubClassCustomDragSortingObject, TNUXCompoundControlSubClassDragObject)
public:
    bool DragStart() override;
    // Deliberately empty: both deltas stay as the caller passed them. A descendant that needs
    // mouse moves, such as the rubber band, has to override it.
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override {}

    // INUXDropSourceOperation.
    void DropSourceBegin() override;
    // Leaves AAllowDrop untouched, so the caller's initial value decides.
    void DropSourceDrop(bool& AAllowDrop) override {}
    void DropSourceEnd(TNUXDropSourceActions AActions, TShiftState AShiftState) override;

    TNUXTreeListSubClassHitTest* HitTest() const;
    TNUXTreeListSubClass* SubClass() const;

protected:
    // Chooses the drop target for the drag. A descendant that drags something other than nodes
    // overrides this rather than DropSourceBegin, as the group drag does.
    virtual TNUXTreeListSubClassDropTargetClass GetDropTargetClass();
};

// Differs from the other sorting drags in what it starts from, a whole group, and in the target
// class it names; the drop source callbacks are inherited unchanged.
class TNUXTreeListSubClassGroupDragObject : public TNUXTreeListSubClassCustomDragSortingObject {
    DECLARE_CLASS(TNUXTreeListSubClassGroupDragObject, TNUXTreeListSubClassCustomDragSortingObject)
public:
    explicit TNUXTreeListSubClassGroupDragObject(TNUXTreeListGroup* AGroup) : FGroup(AGroup) {}

    bool DragStart() override;

    TNUXTreeListGroup* Group() const { return FGroup; }

protected:
    TNUXTreeListSubClassDropTargetClass GetDropTargetClass() override;
    virtual void SelectDraggedGroup();

    // Not owned and not checked here; the group must exist for as long as the drag object uses it.
    TNUXTreeListGroup* FGroup;
};

// Derives from the sorting object, so one gesture object carries both the rubber band's state and
// the drop source callbacks. FSelectionMode tells the two apart, and code added to DragMove or
// DragFinished has to allow for both.
class TNUXTreeListSubClassSelectionRectDragObject : public TNUXTreeListSubClassCustomDragSortingObject {
    DECLARE_CLASS(TNUXTreeListSubClassSelectionRectDragObject, TNUXTreeListSubClassCustomDragSortingObject)
public:
    explicit TNUXTreeListSubClassSelectionRectDragObject(TNUXTreeListNode* ANode) : FStartNode(ANode) {}

    bool DragStart() override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;
    void DragFinished(bool ACanceled) override;

    TNUXTreeListSubClassContentViewInfo* ContentViewInfo() const;
    TNUXTreeListNodeList* Selection() const;
    TNUXTreeListNode* StartNode() const { return FStartNode; }
    TNUXTreeListNode* StartNodeNearest() const { return FStartNodeNearest; }

protected:
    // Asked through the virtual call, so a descendant can change the choice between rubber band
    // and row drag without touching the mouse handling.
    virtual bool CanStartSelectionRect();

    TPoint FCapturePoint;
    // Null until a node has been hit, so a comparison with the previous node must allow for null.
    TNUXTreeListNode* FLastHitNode = nullptr;
    bool FSelectionMode = false;
    TNUXTreeListNode* FStartNode;
    // Kept apart from FStartNode, which is fixed by the constructor; this one starts as null and
    // is filled in later, so readers must expect null.
    TNUXTreeListNode* FStartNodeNearest = nullptr;
};

// CanStartSelectionRect is the only override: start, move and finish are those of the rubber band
// class, and a change there affects node drags too.
class TNUXTreeListSubClassNodeDragObject : public TNUXTreeListSubClassSelectionRectDragObject {
    DECLARE_CLASS(TNUXTreeListSubClassNodeDragObject, TNUXTreeListSubClassSelectionRectDragObject)
public:
    using TNUXTreeListSubClassSelectionRectDragObject::TNUXTreeListSubClassSelectionRectDragObject;

protected:
    bool CanStartSelectionRect() override;
};

// --- Drop targets ------------------------------------------------------------------

// Outside drops onto rows.
class TNUXTreeListSubClassDropTarget : public TNUXDropTarget {
    DECLARE_CLASS(TNUXTreeListSubClassDropTarget, TNUXDropTarget)
public:
    // Bound to the engine's control.
    explicit TNUXTreeListSubClassDropTarget(TNUXTreeListSubClass* ASubClass);
    ~TNUXTreeListSubClassDropTarget() override;

    TRect GetTargetClientRect() override;
    TPoint ScreenToClient(const TPoint& P) override;
    void DoEnter() override;
    void DoLeave() override;
    // Action, Allow and Hint are references, so the answer is given here while the pointer hovers.
    // DoDrop gets its action by value and can no longer change it for the caller.
    void DoOver(TShiftState Shift, const TPoint& P, TNUXDropAction& Action, bool& Allow,
                UnicodeString& Hint) override;
    void DoDrop(TShiftState Shift, const TPoint& P, TNUXDropAction Action) override;
    void DoScroll(Integer ASpeed, const TPoint& P) override;

    // The target object and insert mode at the engine's hit test.
    virtual bool CalculateDropTarget(TObject*& AObject, TNUXTreeListDropTargetInsertMode& AMode);
    virtual bool CanDropInto();
    // The step descendants replace to change what a drop does. It receives only the action, so the
    // place of the drop has to come from the target's own state or the hit test.
    virtual void DoDropCore(TNUXDropAction AAction);

    TNUXTimer* AutoExpandTimer() const { return FAutoExpandTimer; }
    TNUXTreeListSubClassContentViewInfo* ContentViewInfo() const;
    TNUXTreeListSubClassDragAndDropController* DragAndDropController() const;
    TNUXTreeListSubClassHitTest* HitTest() const;
    TNUXTreeListSubClassContentNodeCellViewInfo* NodeViewInfo() const;
    TNUXTreeListSubClass* SubClass() const { return FSubClass; }

protected:
    // Into, after or before a node by the pointer's place in its row.
    TNUXTreeListDropTargetInsertMode NodeInsertMode(TNUXTreeListNode* ANode);

    TNUXTimer* FAutoExpandTimer = nullptr;
    TNUXTreeListSubClass* FSubClass;

private:
    void AutoExpandTimerHandler(TObject* Sender);
};

// Abstract because of DoDragSorting, so a drop target factory can only create one of its
// descendants. DoDropCore is overridden here once for both kinds of sorting.
class TNUXTreeListSubClassCustomDragSortingDropTarget : public TNUXTreeListSubClassDropTarget {
    DECLARE_CLASS(TNUXTreeListSubClassCustomDragSortingDropTarget, TNUXTreeListSubClassDropTarget)
public:
    using TNUXTreeListSubClassDropTarget::TNUXTreeListSubClassDropTarget;

    void DoDropCore(TNUXDropAction AAction) override;

protected:
    virtual void DoDragSorting() = 0;
};

class TNUXTreeListSubClassGroupDragSortingDropTarget : public TNUXTreeListSubClassCustomDragSortingDropTarget {
    DECLARE_CLASS(TNUXTreeListSubClassGroupDragSortingDropTarget, TNUXTreeListSubClassCustomDragSortingDropTarget)
public:
    explicit TNUXTreeListSubClassGroupDragSortingDropTarget(TNUXTreeListSubClass* ASubClass);
    ~TNUXTreeListSubClassGroupDragSortingDropTarget() override;

    bool CalculateDropTarget(TObject*& AObject, TNUXTreeListDropTargetInsertMode& AMode) override;

    // Hands out the target's own list, not a copy: a caller that changes it changes what is being
    // sorted.
    TNUXList<TNUXTreeListGroup*>* Selection() const { return FSelection; }

protected:
    void DoDragSorting() override;

    // Has no default value, so each constructor must assign it before anything reads it.
    TNUXList<TNUXTreeListGroup*>* FSelection;
};

class TNUXTreeListSubClassNodeDragSortingDropTarget : public TNUXTreeListSubClassCustomDragSortingDropTarget {
    DECLARE_CLASS(TNUXTreeListSubClassNodeDragSortingDropTarget, TNUXTreeListSubClassCustomDragSortingDropTarget)
public:
    explicit TNUXTreeListSubClassNodeDragSortingDropTarget(TNUXTreeListSubClass* ASubClass);
    ~TNUXTreeListSubClassNodeDragSortingDropTarget() override;

    bool CalculateDropTarget(TObject*& AObject, TNUXTreeListDropTargetInsertMode& AMode) override;
    // Only the node sorting target overrides this; group sorting keeps the answer of the plain
    // target.
    bool CanDropInto() override;

    TNUXTreeListGroup* SelectedGroup() const { return FSelectedGroup; }
    TNUXTreeListNode* SelectedLevel() const { return FSelectedLevel; }
    TNUXTreeListNodeList* Selection() const { return FSelection; }

protected:
    void DoDragSorting() override;

    // This and FSelectedLevel start as null, and their getters pass that on, so callers must be
    // ready for no group or no level.
    TNUXTreeListGroup* FSelectedGroup = nullptr;
    TNUXTreeListNode* FSelectedLevel = nullptr;
    TNUXTreeListNodeList* FSelection;
};
