/*
 * Input reaches the controller first, which keeps the hit test current and passes keys, gestures
 * and mouse buttons on to the navigation controller; that one holds the focus as one object plus
 * one column. Editing runs beside it in its own controller, which the engine keeps. Nodes, columns
 * and options talk back to the engine through the INUXTreeList and options-listener interfaces,
 * and their change flags gather while an update lock is held. Virtual factories build the parts in
 * AfterConstruction, after the constructors, so the part pointers are null until then. Selection,
 * focus, range anchor and drop target are bare pointers into the tree and must be let go before a
 * node or group dies.
 */
#pragma once
// The tree-list engine: a windowless compound-control sub-class that owns the
// node tree, the columns and groups, the option groups, the selection, the
// styles, the painter, the sorter and the in-place editing. The model reports
// every change as change flags; ProcessChanges turns one batch into
// re-sorting, regrouping, relayout, focus checks and events.
//
// The input side is here as well: the controller with its hit test, the
// navigation controller (focus, selection, keys, incremental search), the
// editing controller, the drag-and-drop and hint controllers and the column
// menu. View infos, painter and drag objects come through the factories.
#include "NUX/Controls/NUX.UI.TreeList.Options.h"
#include "NUX/Controls/NUX.UI.TreeList.Types.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.Scrollbox.h"
#include "NUX/UI/NUX.UI.CompoundControl.SubClass.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"

// Forward declarations are enough here because the header uses these types as pointers, references
// and template arguments. A source file that calls their members, or converts between a base and a
// derived one, has to include the full definitions.
class TNUXIniFile;
class TNUXStyleCheckBox;
class TNUXStyleEditor;
class TNUXStyleEditorButton;
class TNUXStyleMenu;
struct INUXInplaceControl;
// View infos, painter, style and drop target of the views.
class TNUXStyleTreeList;
class TNUXTreeListDropTargetViewInfo;
class TNUXTreeListSubClassBaseContentCell;
class TNUXTreeListSubClassColumnBarViewInfo;
class TNUXTreeListSubClassColumnViewInfo;
class TNUXTreeListSubClassContentViewInfo;
class TNUXTreeListSubClassPainter;
class TNUXTreeListSubClassViewInfo;
// Sorting and grouping.
class TNUXTreeListSubClassSorter;

class TNUXTreeListSubClass;
class TNUXTreeListSubClassController;
class TNUXTreeListSubClassDragAndDropController;
class TNUXTreeListSubClassEditingController;
class TNUXTreeListSubClassHitTest;
class TNUXTreeListSubClassNavigationController;

// What a selection call does to the rows it covers. It travels unchanged through the parameters of
// SelectRange, ClickAction and SelectObject, so a new value has to be handled along that whole
// path.
DECLARE_ENUM(TNUXSelectionMode, smUnselect, smSelect, smInvert)
DECLARE_ENUM(TNUXTreeListDropTargetInsertMode, dtimBefore, dtimAfter, dtimInto, dtimOver)

// --- Events (Sender is the engine) -----------------------------------------------------

using TNUXTreeListNodeCompareEvent =
    TEvent<void(TObject* Sender, TNUXTreeListNode* ALeft, TNUXTreeListNode* ARight, Integer& AResult)>;
using TNUXTreeListColumnClickEvent = TEvent<void(TObject* Sender, Integer AIndex, bool& AHandled)>;
using TNUXTreeListConfirmationEvent = TEvent<void(TObject* Sender, TObject* Data, bool& AAllow)>;
using TNUXTreeListCustomDrawNodeEvent =
    TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode, bool& AHandled)>;
using TNUXTreeListCustomDrawNodeCellEvent = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R,
                                                        TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn,
                                                        bool& AHandled)>;
using TNUXTreeListCustomDrawNodeCellValueEvent =
    TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                const UnicodeString& ADisplayValue, Integer AValueIndex, TAlignment AValueAlignment, bool& AHandled)>;
using TNUXTreeListDragSortingNodeDrop = TEvent<void(TObject* Sender, TNUXTreeListNode* ANode,
                                                    TNUXTreeListDropTargetInsertMode AMode, bool& AHandled)>;
using TNUXTreeListDragSortingNodeOver = TEvent<void(TObject* Sender, TNUXTreeListNode* ANode,
                                                    TNUXTreeListDropTargetInsertMode AMode, bool& AAllowed)>;
using TNUXTreeListDropEvent = TEvent<void(TObject* Sender, TNUXDropTarget* Data, TNUXDropAction Action,
                                          TNUXTreeListNode* Target, TNUXTreeListDropTargetInsertMode Mode)>;
using TNUXTreeListDropOverEvent =
    TEvent<void(TObject* Sender, TNUXDropTarget* Data, TNUXDropAction& Action, TObject*& Target,
                TNUXTreeListDropTargetInsertMode& Mode, bool& Allow)>;
using TNUXTreeListEditApplyEvent =
    TEvent<void(TObject* Sender, Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue)>;
// Returns the editor; nil with AHandled set means no editing.
using TNUXTreeListEditCreateEvent =
    TEvent<TComponent*(TObject* Sender, const TNUXInplaceInfo& AParams, bool& AHandled)>;
using TNUXTreeListEditInitializeEvent =
    TEvent<void(TObject* Sender, const TNUXInplaceInfo& AParams, TComponent* AEdit)>;
using TNUXTreeListGetNodeBackgroundEvent = TEvent<void(TObject* Sender, TNUXTreeListNode* ANode, TColor& AColor)>;
using TNUXTreeListGetNodeCellDisplayTextEvent =
    TEvent<void(TObject* Sender, TNUXTreeListNode* ANode, Integer AValueIndex, UnicodeString& AText)>;
using TNUXTreeListGetNodeCellStyleEvent =
    TEvent<void(TObject* Sender, TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn, TFontStyles& AFontStyles,
                TAlignment& ATextAlignment)>;
using TNUXTreeListGetNodeClassEvent = TEvent<void(TObject* Sender, TNUXTreeListNodeClass& AClass)>;
using TNUXTreeListGetNodeGroupEvent =
    TEvent<void(TObject* Sender, TNUXTreeListNode* ANode, UnicodeString& AGroupName)>;
using TNUXTreeListGetNodeHeightEvent = TEvent<void(TObject* Sender, TNUXTreeListNode* ANode, Integer& AHeight)>;
using TNUXTreeListNodeEvent = TEvent<void(TObject* Sender, TNUXTreeListNode* ANode)>;

// --- Hit test ---------------------------------------------------------------------------

class TNUXTreeListSubClassHitTest : public TNUXHitTestInfo {
    DECLARE_CLASS(TNUXTreeListSubClassHitTest, TNUXHitTestInfo)
public:
    // Positions in the flag store that the base class reads and writes through GetHitObjectFlag
    // and SetHitObjectFlag. They share that store with the flags of the base, so a further flag
    // needs a number that neither this class nor the base already uses.
    static constexpr Integer HitFlagImage = 6;
    static constexpr Integer HitFlagText = 7;

    // A check box, an expand button or a resize zone.
    bool HasAction() const { return IsCheckable() || IsExpandable() || IsResizable(); }

    bool HitAtColumn() const;
    bool HitAtColumnBar() const;
    // Empty space below or beside the rows.
    bool HitAtContentArea() const;
    // Derived from Group() itself, so the test and the getter cannot disagree: after a true result
    // Group() is not null.
    bool HitAtGroup() const { return Group() != nullptr; }
    bool HitAtNode() const { return Node() != nullptr; }
    // Null when the hit is something else, which is exactly what HitAtGroup and HitAtNode test.
    TNUXTreeListGroup* Group() const;
    TNUXTreeListNode* Node() const;

    // Stored under "Column", else the column of ColumnViewInfo.
    TNUXTreeListColumn* Column() const;
    // A column set here takes precedence in Column() over the one found through the header, so a
    // value left from an earlier hit would hide the header's column.
    void SetColumn(TNUXTreeListColumn* Value);
    // Of a node hit: the header under the point stored by the row cells; of
    // any other hit: the hit object when it is a header.
    TNUXTreeListSubClassColumnViewInfo* ColumnViewInfo() const;
    // Only while a node is hit; raises EInvalidOperation otherwise.
    void SetColumnViewInfo(TNUXTreeListSubClassColumnViewInfo* Value);

    bool IsImage() const { return GetHitObjectFlag(HitFlagImage); }
    // Writes its own flag only; setting the image flag does not ask for the text flag to be
    // cleared. Code that moves a hit from one to the other has to set both.
    void SetIsImage(bool Value) { SetHitObjectFlag(HitFlagImage, Value); }
    bool IsText() const { return GetHitObjectFlag(HitFlagText); }
    void SetIsText(bool Value) { SetHitObjectFlag(HitFlagText, Value); }
};

// --- Navigation: focus, selection, keyboard, incremental search -------------------------

class TNUXTreeListSubClassNavigationController : public TNUXCompoundControlSubClassPersistent {
    // Keeps three kinds of state that outlive a single input event: the focused object and column,
    // the anchor of a range selection, and the incremental search text with its column.
    DECLARE_CLASS(TNUXTreeListSubClassNavigationController, TNUXCompoundControlSubClassPersistent)
public:
    explicit TNUXTreeListSubClassNavigationController(TNUXTreeListSubClass* ASubClass);

    // Focus. Every focus change of the tree goes through SetFocusedObject.
    void SetFocusedObject(TObject* AObject, bool ADropSelection, bool AMakeVisible);
    // A hidden column counts as nil.
    void SetFocusedColumn(TNUXTreeListColumn* AColumn);
    // A focused object without a row gives way to its nearest shown ancestor.
    void ValidateFocusedObject();
    // Takes the same kind of flag set as the engine's Changed, so one call can answer a whole
    // batch of model changes instead of one call per change.
    void ProcessChanges(TNUXCompoundControlChanges AChanges);
    // Expands the parent links above AObject.
    void ExpandTo(TObject* AObject);
    // An object going away stops being the range anchor.
    void ObjectRemoving(TObject* AObject);

    // Scrolling.
    bool CalculateMakeVisibleDelta(TObject* AObject, TNUXTreeListColumn* AColumn, TPoint& ADelta);
    // Scrolling follows the per-axis rule given at CalculateMakeVisibleDeltaCore. With the area
    // [0, 100), an item [120, 140) gives the smaller of 40 and 120, so 40 brings its far edge into
    // view. An item [50, 300) gives the smaller of 200 and 50, so an item larger than the area is
    // aligned by its near edge. An item [-30, -10) gives -30.
    void MakeVisible(TObject* AObject, TNUXTreeListColumn* AColumn = nullptr);
    // Without a column the question concerns the row alone, as in MakeVisible.
    bool IsVisible(TObject* AObject, TNUXTreeListColumn* AColumn = nullptr);
    void ScrollBy(Integer ADeltaX, Integer ADeltaY);
    void ScrollByLines(Integer ALines);
    // The cell comes back through ACell and the result says whether there is one, so test the
    // result before touching ACell.
    bool GetContentCellForObject(TObject* AObject, TNUXTreeListSubClassBaseContentCell*& ACell);

    // Selection.
    void SelectRange(TObject* AFirst, TObject* ALast, TNUXSelectionMode AMode, bool ADropSelection,
                     bool AMakeVisible, TObject* AObjectToFocus);
    // Same as the form above but without an object to focus. The longer form exists for cases
    // where the focus should land on something other than what the range itself suggests.
    void SelectRange(TObject* AFirst, TObject* ALast, TNUXSelectionMode AMode, bool ADropSelection,
                     bool AMakeVisible);
    // Takes the modifier keys instead of a mode, so the mode and the decision to drop the old
    // selection have to be worked out from AShift.
    void SelectRange(TObject* AFirst, TObject* ALast, TShiftState AShift);

    // Incremental search.
    bool IncSearch(const UnicodeString& AText);
    // Goes through SetIncSearchText rather than clearing the field, so ending a search and
    // changing its text share one path. Once the text is empty, IncSearchIsActive turns false.
    void IncSearchCancel() { SetIncSearchText(UnicodeString()); }
    // A non-empty text is kept only when it finds a node.
    void SetIncSearchText(const UnicodeString& AText);

    // Cannot downcast inline at this point: TNUXTreeListSubClassController is still an incomplete
    // type here and is defined further down.
    TNUXTreeListSubClassController* Controller() const;
    // Null when no column has the focus, which is also the starting state.
    TNUXTreeListColumn* FocusedColumn() const { return FFocusedColumn; }
    // A plain TObject because a row is either a node or a group. The engine's FocusedNode and
    // FocusedGroup offer the typed views of the same pointer.
    TObject* FocusedObject() const { return FFocusedObject; }
    TNUXTreeListSubClassHitTest* HitTest() const;
    // Starts at -1, which is no valid column; check IncSearchIsActive before using it as an index.
    Integer IncSearchColumnIndex() const { return FIncSearchColumnIndex; }
    // Read from the text, with no flag of its own, so there is no second piece of state to keep in
    // step.
    bool IncSearchIsActive() const { return !FIncSearchText.empty(); }
    // A reference to the live field: it shows the new text after the next SetIncSearchText. Copy
    // it when the old text is needed for comparison.
    const UnicodeString& IncSearchText() const { return FIncSearchText; }
    bool MultiSelect() const;
    TNUXTreeListOptionsBehavior* OptionsBehavior() const;
    TNUXTreeListOptionsSelection* OptionsSelection() const;
    TNUXTreeListSubClass* SubClass() const;
    TNUXTreeListNodeList* VisibleNodes() const;

    // Input from the controller.
    virtual void KeyDown(Word Key, TShiftState Shift);
    // Key is one UTF-16 code unit, so a character outside the basic plane cannot arrive in a
    // single call.
    virtual void KeyPress(char16_t Key);
    virtual void KeyUp(Word Key, TShiftState Shift);
    // AHandled goes back to the controller's ProcessGesture, which has the same parameters;
    // setting it claims the gesture.
    virtual void Gesture(const TGestureEventInfo& AEventInfo, bool& AHandled);
    // No point is passed in. What was clicked has to be read from HitTest(), so the hit test must
    // already describe the current mouse position.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift);
    // Takes a TObject, as the other scrolling calls do, because groups have rows as well as nodes.
    virtual void MakeTop(TObject* AObject);
    virtual void SelectAll();
    virtual void SelectInvert();
    // The focus stays.
    virtual void SelectNone();
    // AInner skips groups (their nodes are rows of a range themselves).
    virtual void SelectObject(TObject* AObject, TNUXSelectionMode AMode, bool AInner = false);
    // A separate virtual step, so a descendant can change how a press selects without rewriting
    // the rest of MouseDown.
    virtual void SelectOnMouseDown(TMouseButton Button, TShiftState Shift);

protected:
    // Per axis with item [a, b) and area [c, d): a - c when a < c, 0 when
    // b <= d, else the smaller of b - d and a - c.
    virtual TPoint CalculateMakeVisibleDeltaCore(const TRect& AItem, const TRect& AArea);

private:
    bool CanFocusRow(Integer ARow, bool AHomeKey);
    void CheckToggle();
    void ClickAction(TNUXSelectionMode AMode, bool ADropSelection, bool AMakeVisible);
    bool EnsureFocus();
    void FocusLeftRight(bool ARight, TShiftState Shift);
    // nil or the root is ignored; Shift or Ctrl with MultiSelect select a range.
    void MoveTo(TObject* ATarget, TShiftState AShift);
    // Receives the virtual key itself rather than a distance, so how far to move is worked out
    // inside from Key and the current row.
    void MoveRow(Word Key, TShiftState Shift);
    // -1 without a row.
    Integer RowIndexOf(TObject* AObject);
    // The reverse of RowIndexOf. That method answers -1 for an object without a row, so test its
    // result before using it as ARow. The answer may be a node or a group.
    TObject* RowObject(Integer ARow);
    Integer RowCount();

    // A bare pointer to a column kept in the engine's column collection; it has to be reset before
    // that column is deleted.
    TNUXTreeListColumn* FFocusedColumn = nullptr;
    // A node or a group, null when nothing is focused. Being a bare pointer, it must move to
    // another object or to null before the row it names is destroyed.
    TObject* FFocusedObject = nullptr;
    bool FFocusing = false;
    bool FKeepFocusedColumn = false;
    // -1 stands for no column. Index 0 is a real column, so zero cannot serve as the empty value.
    Integer FIncSearchColumnIndex = -1;
    UnicodeString FIncSearchText;
    // The fixed end of a range selection, the other end being the row moved to or clicked.
    // ObjectRemoving exists so that this pointer does not survive its object.
    TObject* FStartObject = nullptr;
    TPoint FTapLocation;
    bool FWasSelected = false;
};

// --- In-place editing -------------------------------------------------------------------

class TNUXTreeListSubClassEditingController : public TNUXCompoundControlSubClassPersistent {
    // One editor at a time. Its state is a set that has to change together: the component, the
    // interface on that same component, and the parameters describing the cell it covers.
    DECLARE_CLASS(TNUXTreeListSubClassEditingController, TNUXCompoundControlSubClassPersistent)
public:
    explicit TNUXTreeListSubClassEditingController(TNUXTreeListSubClass* ASubClass);
    // Withdraws the pending release of closed editors.
    ~TNUXTreeListSubClassEditingController() override;

    // The component pointer is the whole state. A closed editor may still be waiting for its
    // release on the main-thread queue, yet editing counts as over as soon as FEdit is null.
    bool IsEditing() const { return FEdit != nullptr; }
    // The row comes first here, while DoEditApply and OnEditApply take the column first. Both are
    // plain integers, so swapped arguments compile without a warning.
    bool IsEditing(Integer ARowIndex, Integer AColumnIndex) const;
    // Without AColumn any column of the row counts.
    bool IsEditing(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn) const;
    // Raises ENUXTreeListException "Cannot edit a hidden cell" for a node
    // without a row or a column that is not shown.
    void StartEditing(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn);
    // The way to end editing and keep the value. Close, and therefore Cancel, ends it without
    // handing the value on.
    void Apply();
    // Passes an empty flag set: nothing in the model was altered, so no re-sorting or relayout is
    // asked for on that account.
    void Cancel() { Close(0); }
    // Without applying; the editor is freed from the main-thread queue,
    // because closing often runs inside the editor's own event.
    void Close(TNUXCompoundControlChanges AChanges);

    // Reads the stored parameters without asking whether an editor is open. Check IsEditing first,
    // or the number may belong to no current edit.
    Integer ColumnIndex() const { return FParams.ColumnIndex; }
    Integer RowIndex() const { return FParams.RowIndex; }
    TComponent* Edit() const { return FEdit; }
    // Lends the pointer without adding a reference. The caller must not release it and should not
    // keep it beyond the edit.
    INUXInplaceControl* EditIntf() const { return FEditIntf.Get(); }
    // A reference to the live structure, which the next edit may fill anew. Copy it to keep the
    // cell's details past the current edit.
    const TNUXInplaceInfo& Params() const { return FParams; }
    TNUXTreeListSubClass* SubClass() const;

protected:
    // Shaped like a TNotifyEvent so that the editor's events can point at it. It may run inside a
    // call made by the editor, so it must not delete the editor directly; Close puts that off.
    virtual void EditApplyHandler(TObject* Sender);
    virtual void EditCancelHandler(TObject* Sender);
    // Key is a reference, and by the usual TKeyEvent convention setting it to 0 swallows the key
    // before the editor acts on it.
    virtual void EditKeyDownHandler(TObject* Sender, Word& Key, TShiftState Shift);

private:
    // Has neither a result nor an output parameter, so the bounds it works out have to land in the
    // controller's own fields.
    void CalculateEditBounds(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn);
    // The editor, or its focused inner window, asks for the arrow keys.
    bool EditWantsArrows() const;
    // Works on the pointer it is given and not on FEdit. The release is delayed, and by then FEdit
    // may be null or name a newer editor.
    void ReleaseEdit(TComponent* AEdit);

    // Not null exactly while an edit is open; both IsEditing() and Edit() read it directly.
    TComponent* FEdit = nullptr;
    // A second handle on the component in FEdit. Let it go no later than that component is freed,
    // or the smart pointer would call into a destroyed object.
    TComPtr<INUXInplaceControl> FEditIntf;
    // Describes the cell being edited. The row and column in it are numbers, not pointers, so they
    // name another cell if rows or columns are reordered during an edit.
    TNUXInplaceInfo FParams;
    // A counter rather than a flag, so locks can nest. Each increase needs a matching decrease, on
    // the paths left by an exception too, or the lock stays on.
    Integer FApplyLockCount = 0;
};

// --- Drag and drop, hints -----------------------------------------------------------

class TNUXTreeListSubClassDragAndDropController : public TNUXCompoundControlSubClassDragAndDropController {
    // Remembers where a drop would land as a pair, object and insert mode. Both belong to the
    // comparison in UpdateDropInfo: moving from the upper to the lower half of one row can change
    // the mode while the object stays the same.
    DECLARE_CLASS(TNUXTreeListSubClassDragAndDropController, TNUXCompoundControlSubClassDragAndDropController)
public:
    using TNUXCompoundControlSubClassDragAndDropController::TNUXCompoundControlSubClassDragAndDropController;

    // False when both equal the stored ones; otherwise the indicator moves.
    bool UpdateDropInfo(TObject* AObject, TNUXTreeListDropTargetInsertMode AMode);
    // A tree-list drop target while the DropTarget option is on.
    TNUXDropTarget* CreateDefaultDropTarget() override;
    // The option change 0x8000 replaces the drop target unless a drag runs.
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override;

    // Null when there is no drop position. Typed as TObject because a target need not be a node.
    TObject* DropTargetObject() const { return FDropTargetObject; }
    // Has no value for "none": it starts as dtimBefore. It means something only while
    // DropTargetObject is not null.
    TNUXTreeListDropTargetInsertMode DropTargetObjectInsertMode() const { return FDropTargetObjectInsertMode; }
    TNUXTreeListDropTargetViewInfo* DropTargetViewInfo() const;
    TNUXTreeListSubClass* SubClass() const;

private:
    // A bare pointer into the tree, so a node deleted during a drag must not remain here.
    TObject* FDropTargetObject = nullptr;
    TNUXTreeListDropTargetInsertMode FDropTargetObjectInsertMode = dtimBefore;
};

// Adds one decision, whether a hint may appear, and leaves the rest of the hint handling to the
// base. The inherited constructors suffice because the class has no state of its own.
class TNUXTreeListSubClassHintController : public TNUXCompoundControlSubClassHintController {
    DECLARE_CLASS(TNUXTreeListSubClassHintController, TNUXCompoundControlSubClassHintController)
public:
    using TNUXCompoundControlSubClassHintController::TNUXCompoundControlSubClassHintController;
    // Node hints follow the CellHints option.
    bool CanShowHint(TObject* AHintOwner, const TNUXHintData& AHintData) override;
};

// --- Column visibility menu -------------------------------------------------------------

// Stays open while columns are ticked on and off.
class TNUXTreeListColumnCustomizationPopup : public TNUXPopupMenu {
    // Works as a pair with the window class below: the menu decides which window it opens, and
    // that window changes what a click does.
    DECLARE_CLASS(TNUXTreeListColumnCustomizationPopup, TNUXPopupMenu)
public:
    using TNUXPopupMenu::TNUXPopupMenu;

protected:
    // The link between the two classes. Returning the plain menu window here would bring back the
    // ordinary behaviour, in which a click closes the menu.
    TNUXMenuPopupWindow* CreatePopupWindow() override;
};

// Keeps the menu open by replacing the click handling of the window, so the menu items themselves
// need no special treatment.
class TNUXTreeListColumnCustomizationPopupWindow : public TNUXMenuPopupWindow {
    DECLARE_CLASS(TNUXTreeListColumnCustomizationPopupWindow, TNUXMenuPopupWindow)
public:
    using TNUXMenuPopupWindow::TNUXMenuPopupWindow;

    TClass GetPopupClass() override;

protected:
    // An item with a menu item runs at once; the menu stays open.
    TNUXMenuClientItem* DoItemClicked(TNUXMenuCustomControl* AControl) override;
};

// --- Controller -------------------------------------------------------------------------

class TNUXTreeListSubClassController : public TNUXCompoundControlSubClassController {
    DECLARE_CLASS(TNUXTreeListSubClassController, TNUXCompoundControlSubClassController)
public:
    // Does not build the sub-controllers. A virtual factory called from a C++ constructor would
    // not reach a descendant's override, so that work waits for AfterConstruction, and
    // NavigationController() is null until then.
    explicit TNUXTreeListSubClassController(TNUXTreeListSubClass* ASubClass);
    ~TNUXTreeListSubClassController() override;
    // The base's hit test and controllers, then the navigation controller.
    void AfterConstruction() override;

    // Esc while editing or searching.
    bool WantSpecialKey(Word Key, TShiftState Shift) override;
    void ScrollHorizontally(TScrollCode AScrollCode) override;
    void ScrollVertically(TScrollCode AScrollCode) override;

    TNUXTreeListColumns* Columns() const;
    TNUXTreeListSubClassContentViewInfo* ContentViewInfo() const;
    // Starts as null, so test it before use.
    TNUXPopupMenu* ColumnsOrderCustomizationMenu() const { return FColumnsOrderCustomizationMenu; }
    // A typed view of the object the base holds. It relies on CreateDragAndDropController,
    // although declared with the base type, returning a tree-list controller.
    TNUXTreeListSubClassDragAndDropController* DragAndDropController() const;
    // The editing controller belongs to the engine, as this class has no field for it.
    TNUXTreeListSubClassEditingController* EditingController() const;
    TNUXTreeListSubClassHitTest* HitTest() const;
    TNUXTreeListSubClassNavigationController* NavigationController() const { return FNavigationController; }
    TNUXTreeListSubClass* SubClass() const;

    // Fills and opens the column menu at a client point.
    virtual void ShowColumnsOrderCustomizationMenu(const TPoint& P);
    // An object going away stops being hovered, pressed or the range anchor.
    void ObjectRemoving(TObject* AObject);

protected:
    // The return type is the general one, but the typed accessor above needs a
    // TNUXTreeListSubClassDragAndDropController or a descendant of it. An override must keep to
    // that.
    TNUXCompoundControlSubClassDragAndDropController* CreateDragAndDropController() override;
    TNUXCompoundControlSubClassHintController* CreateHintController() override;
    // HitTest() hands this object out as a TNUXTreeListSubClassHitTest, so an override has to
    // create that class or a descendant.
    TNUXHitTestInfo* CreateHitTest() override;
    void ProcessGesture(const TGestureEventInfo& AEventInfo, bool& AHandled) override;
    // The three key steps match KeyDown, KeyPress and KeyUp of the navigation controller. Editing
    // and searching react to keys as well, as WantSpecialKey shows for Esc.
    void ProcessKeyDown(Word Key, TShiftState Shift) override;
    void ProcessKeyPress(char16_t Key) override;
    void ProcessKeyUp(Word Key, TShiftState Shift) override;
    // Setting AHandled claims the request, so that no further context menu follows for the same
    // click.
    void ProcessContextPopup(bool& AHandled) override;
    void ProcessMouseClick(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseDblClick(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseDown(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseUp(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift) override;

    // Typed as the general popup menu so that a descendant can supply another.
    // TNUXTreeListColumnCustomizationPopup is the kind that stays open while columns are ticked.
    virtual TNUXPopupMenu* CreateColumnsOrderCustomizationMenu();
    virtual TNUXTreeListSubClassNavigationController* CreateNavigationController();
    // Shaped like a TNotifyEvent for use as an item's click handler. Sender is then the item,
    // which is the only clue to the column meant.
    virtual void ColumnsOrderCustomizationMenuClick(TObject* Sender);
    // Filling is a separate step from creating the menu, because columns may be added, hidden or
    // moved between two openings.
    virtual void PopulateColumnsOrderCustomizationMenu();
    // DoColumnClick answers true when a handler took the click, and the default reaction to a
    // header click belongs only to the false case.
    virtual void ProcessColumnClick(TMouseButton Button, TShiftState Shift, TNUXTreeListColumn* AColumn);
    virtual void ProcessGroupClick(TMouseButton Button, TShiftState Shift, TNUXTreeListGroup* AGroup);

private:
    // Receives the modifier keys too, so a click on one group can act differently when a key is
    // held.
    void ToggleGroupExpanded(TNUXTreeListGroup* AGroup, TShiftState Shift);

    // Bare pointers without automatic release: what the factories create has to be freed
    // explicitly.
    TNUXTreeListSubClassNavigationController* FNavigationController = nullptr;
    TNUXPopupMenu* FColumnsOrderCustomizationMenu = nullptr;
};

// --- Engine -----------------------------------------------------------------------------

class TNUXTreeListSubClass : public TNUXCompoundControlSubClass,
                             public virtual INUXTreeListOptionsListener,
                             public virtual INUXTreeList {
    // Both interfaces are inherited virtually, so a base interface they have in common exists only
    // once in the object and a conversion to it stays unambiguous.
    DECLARE_CLASS(TNUXTreeListSubClass, TNUXCompoundControlSubClass)
public:
    // The owner must offer INUXCompoundControlSubClassContainer.
    explicit TNUXTreeListSubClass(TComponent* AOwner);
    ~TNUXTreeListSubClass() override;
    // The parts from their factories, then the base (view info, controller).
    void AfterConstruction() override;
    // Cancels editing and clears the tree before any part goes.
    void BeforeDestruction() override;

    // INUXTreeList and INUXTreeListOptionsListener.
    void BeginLongOperation() override { TNUXCompoundControlSubClass::BeginLongOperation(); }
    // The base name is needed in these forwarders. An unqualified call would find this override
    // again and recurse without end. Every begin needs its end, on early exits too.
    void EndLongOperation() override { TNUXCompoundControlSubClass::EndLongOperation(); }
    // Until the matching EndUpdate, reported changes are collected instead of processed one by
    // one. Wrap bulk edits in the pair, so that a thousand added nodes lead to one pass of sorting
    // and layout rather than a thousand.
    void BeginUpdate() override { TNUXCompoundControlSubClass::BeginUpdate(); }
    void EndUpdate() override { TNUXCompoundControlSubClass::EndUpdate(); }
    // The single entry for change reports. A caller says what kind of thing changed and leaves it
    // to ProcessChanges to decide what must be redone.
    void Changed(TNUXCompoundControlChanges AChanges) override;
    void FullRefresh() override { TNUXCompoundControlSubClass::FullRefresh(); }
    bool CanCustomizeColumnOrder() override;
    bool CanCustomizeColumnVisibility() override;
    Integer CalculateBestFit(TNUXTreeListColumn* AColumn) override;
    // Nodes should come from here and not from a direct constructor call, since the node class can
    // be chosen by OnGetNodeClass.
    TNUXTreeListNode* CreateNode() override;
    TNUXTreeListNodeList* GetAbsoluteVisibleNodes() override { return AbsoluteVisibleNodes(); }
    bool GetAutoCheckParents() override;
    bool GetAutoCheckChildren() override;
    TNUXTreeListColumnList* GetGroupByList() override;
    TPersistent* GetObject() override { return this; }
    // Goes through RootNode(), which is not const, while IsRootNode compares the field itself. The
    // field is null while there is no tree, and IsRootNode(nullptr) is still false then because it
    // tests its argument first.
    TNUXTreeListNode* GetRootNode() override { return RootNode(); }
    TNUXTreeListColumnList* GetSortByList() override;
    // Reports through an HRESULT; test it with SUCCEEDED before reading AObj.
    HRESULT QueryChildInterface(TObject* AChild, const TGUID& AIID, void** AObj) override;
    void ObjectRemoved(TObject* AObject) override;
    // Forwards to the virtual hook, so an override of DoNodeChecked also sees the checks the model
    // reports, not only the event handler.
    void NodeChecked(TNUXTreeListNode* ANode) override { DoNodeChecked(ANode); }
    // The model's request for the children of a node ends in DoGetNodeChildren, the place to
    // override for loading on demand.
    void NodePopulate(TNUXTreeListNode* ANode) override { DoGetNodeChildren(ANode); }
    // Comes while the node still exists, the last chance to take it out of the selection, the
    // focus, the range anchor and the drop target.
    void NodeRemoving(TNUXTreeListNode* ANode) override;
    // AValue is a reference: the engine may change the requested state, so the node has to adopt
    // the value it finds there after the call and not the one it asked for.
    void NodeSetSelected(TNUXTreeListNode* ANode, bool& AValue) override;
    // Names the value that changed but not the node, so what depends on it has to be decided for
    // the column as a whole.
    void NodeValuesChanged(Integer AValueIndex) override;
    void ReloadData() override;
    void SelectNone() override;

    // Nodes and data.
    bool IsRootNode(TObject* AObject) const { return AObject && AObject == FRootNode; }
    virtual void Clear();
    // DoCanDeleteSelected is the veto for this operation and has to be asked before the first node
    // goes, as a partial deletion could not be taken back.
    virtual void DeleteSelected();
    // "A\B\" for B below the top-level node A; empty for nil and the root.
    UnicodeString GetPath(TNUXTreeListNode* ANode);
    // The deepest node the path reaches ("/" or "\" between parts); nil for
    // the root.
    TNUXTreeListNode* FindByPath(const UnicodeString& APath, bool AIgnoreCase);
    // A path may match only in part. With a top-level node A that has no child X, FindByPath on
    // "A\X\" yields A and not null. Compare GetPath of the result with the request when an exact
    // match matters.
    virtual void SetPath(const UnicodeString& APath);
    virtual void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);
    // Writes what ConfigLoad reads, so both need the same section and item.
    virtual void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem);

    // Focus, selection, scrolling.
    void SelectAll();
    void MakeTop(TObject* AObject);
    void MakeVisible(TObject* AObject);
    void ScrollBy(Integer ADeltaX, Integer ADeltaY);
    void ScrollByLines(Integer ALines);

    // Sorting and grouping.
    void SortBy(TNUXTreeListColumn* AColumn, TNUXSortDirection ADirection, bool AResetPrevSortingParams);
    // Alternates ascending and descending on repeated calls.
    void SortBy(TNUXTreeListColumn* AColumn, bool AResetPrevSortingParams);
    // Takes the comparison as an argument, with the same signature as OnCompare, so an ordering
    // can be applied without installing a handler. The order is returned through AResult.
    void Sort(const TNUXTreeListNodeCompareEvent& ACustomSortProc);
    // Bypasses the update lock.
    void Resort();
    void ResetSortingParams();
    // The flag decides whether the levels already in effect are dropped first. Keeping them lets
    // several columns form nested levels, which is why GetGroupByList returns a list.
    void GroupBy(TNUXTreeListColumn* AColumn, bool AResetPrevSortingParams);
    // Bypasses the update lock.
    void Regroup();
    void ResetGrouppingParams();

    // Editing.
    void StartEditing(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn);
    void StopEditing();

    // Row colours of a row of AbsoluteVisibleNodes.
    TColor StyleGetNodeBackgroundColor(Integer AAbsoluteVisibleNodeIndex);
    // The index is a position among the rows now shown, not a node's index in its parent.
    // Expanding, sorting or regrouping can give the same number to another node.
    TColor StyleGetNodeTextColor(Integer AAbsoluteVisibleNodeIndex);

    void SetTargetDPI(Integer AValue) override;
    void Localize(const UnicodeString& ASection) override;
    using TNUXCompoundControlSubClass::Localize;

    // Properties.
    TNUXTreeListNodeList* AbsoluteVisibleNodes() const;
    // The live collection, not a copy; changes made through it act on this tree.
    TNUXTreeListColumns* Columns() const { return FColumns; }
    void SetColumns(TNUXTreeListColumns* Value);
    TNUXTreeListSubClassController* Controller() const;
    TNUXTreeListSubClassContentViewInfo* ContentViewInfo() const;
    TNUXTreeListSubClassDragAndDropController* DragAndDropController() const;
    TNUXTreeListSubClassEditingController* EditingController() const { return FEditingController; }
    TNUXTreeListColumn* FocusedColumn() const;
    void SetFocusedColumn(TNUXTreeListColumn* Value);
    TNUXTreeListGroup* FocusedGroup() const;
    // Nodes and groups share one focus. Focusing a group therefore takes the focus from a node,
    // and passing null here clears it even if a node had it.
    void SetFocusedGroup(TNUXTreeListGroup* Value) { SetFocusedObject(Value); }
    TNUXTreeListNode* FocusedNode() const;
    void SetFocusedNode(TNUXTreeListNode* Value) { SetFocusedObject(Value); }
    void* FocusedNodeData() const;
    void SetFocusedNodeData(void* Value);
    TObject* FocusedObject() const;
    void SetFocusedObject(TObject* Value);
    Integer GroupCount() const;
    TNUXTreeListGroup* Groups(Integer Index) const;
    TNUXTreeListGroups* GroupList() const { return FGroups; }
    bool HasSelection() const;
    TNUXTreeListSubClassHitTest* HitTest() const;
    TNUXTreeListSubClassNavigationController* NavigationController() const;
    TNUXTreeListSubClassPainter* Painter() const { return FPainter; }
    // Not const, unlike the accessors around it. Use it rather than the field, which is null
    // before a tree exists and after it has been freed.
    TNUXTreeListNode* RootNode();
    // Valid indexes run from 0 to SelectedCount() - 1.
    TNUXTreeListNode* Selected(Integer Index) const;
    // TCheckBoxState has a third, greyed value besides checked and unchecked, which lets a
    // selection with mixed checks be expressed.
    TCheckBoxState SelectedCheckState() const;
    Integer SelectedCount() const;
    // The engine's own list. Selecting or deleting nodes changes it, so a loop that does either
    // should walk a copy.
    TNUXTreeListNodeList* Selection() const { return FSelection; }
    // Not const, like RootNode(); prefer it to the field, which starts as null.
    TNUXTreeListSubClassSorter* Sorter();
    TNUXTreeListSubClassViewInfo* ViewInfo() const;
    Integer ViewPortX() const;
    void SetViewPortX(Integer Value);
    Integer ViewPortY() const;
    void SetViewPortY(Integer Value);
    TNUXVisibleScrollBars VisibleScrolls() const;

    // Hands out the live option group. The engine is its listener, so changing a single property
    // is enough to have the change reported.
    TNUXTreeListOptionsBehavior* OptionsBehavior() const { return FOptionsBehavior; }
    void SetOptionsBehavior(TNUXTreeListOptionsBehavior* Value);
    TNUXTreeListOptionsCustomizing* OptionsCustomizing() const { return FOptionsCustomizing; }
    void SetOptionsCustomizing(TNUXTreeListOptionsCustomizing* Value);
    TNUXTreeListOptionsSelection* OptionsSelection() const { return FOptionsSelection; }
    void SetOptionsSelection(TNUXTreeListOptionsSelection* Value);
    TNUXTreeListOptionsView* OptionsView() const { return FOptionsView; }
    void SetOptionsView(TNUXTreeListOptionsView* Value);
    TNUXStyleEditor* Style() const { return FStyle; }
    void SetStyle(TNUXStyleEditor* Value);
    TNUXStyleEditorButton* StyleButton() const { return FStyleButton; }
    void SetStyleButton(TNUXStyleEditorButton* Value);
    TNUXStyleCheckBox* StyleCheckBox() const { return FStyleCheckBox; }
    void SetStyleCheckBox(TNUXStyleCheckBox* Value);
    TNUXStyleMenu* StyleMenu() const { return FStyleMenu; }
    void SetStyleMenu(TNUXStyleMenu* Value);
    TNUXStyleTreeList* StyleTreeList() const { return FStyleTreeList; }
    void SetStyleTreeList(TNUXStyleTreeList* Value);

    // Events.
    const TNUXTreeListConfirmationEvent& OnCanDeleteSelected() const { return FOnCanDeleteSelected; }
    void SetOnCanDeleteSelected(const TNUXTreeListConfirmationEvent& e) { FOnCanDeleteSelected = e; }
    const TNUXTreeListColumnClickEvent& OnColumnClick() const { return FOnColumnClick; }
    void SetOnColumnClick(const TNUXTreeListColumnClickEvent& e) { FOnColumnClick = e; }
    const TNUXTreeListNodeCompareEvent& OnCompare() const { return FOnCompare; }
    // Only stores the handler. Rows already sorted keep their order until the next sort, so call
    // Resort when the new comparison should show at once.
    void SetOnCompare(const TNUXTreeListNodeCompareEvent& e) { FOnCompare = e; }
    const TNUXCustomDrawEvent& OnCustomDrawColumnBar() const { return FOnCustomDrawColumnBar; }
    void SetOnCustomDrawColumnBar(const TNUXCustomDrawEvent& e) { FOnCustomDrawColumnBar = e; }
    const TNUXTreeListCustomDrawNodeEvent& OnCustomDrawNode() const { return FOnCustomDrawNode; }
    void SetOnCustomDrawNode(const TNUXTreeListCustomDrawNodeEvent& e) { FOnCustomDrawNode = e; }
    const TNUXTreeListCustomDrawNodeCellEvent& OnCustomDrawNodeCell() const { return FOnCustomDrawNodeCell; }
    void SetOnCustomDrawNodeCell(const TNUXTreeListCustomDrawNodeCellEvent& e) { FOnCustomDrawNodeCell = e; }
    const TNUXTreeListCustomDrawNodeCellValueEvent& OnCustomDrawNodeCellValue() const
    {
        return FOnCustomDrawNodeCellValue;
    }
    void SetOnCustomDrawNodeCellValue(const TNUXTreeListCustomDrawNodeCellValueEvent& e)
    {
        FOnCustomDrawNodeCellValue = e;
    }
    const TNotifyEvent& OnDragSorting() const { return FOnDragSorting; }
    void SetOnDragSorting(const TNotifyEvent& e) { FOnDragSorting = e; }
    const TNUXTreeListDragSortingNodeDrop& OnDragSortingNodeDrop() const { return FOnDragSortingNodeDrop; }
    void SetOnDragSortingNodeDrop(const TNUXTreeListDragSortingNodeDrop& e) { FOnDragSortingNodeDrop = e; }
    const TNUXTreeListDragSortingNodeOver& OnDragSortingNodeOver() const { return FOnDragSortingNodeOver; }
    void SetOnDragSortingNodeOver(const TNUXTreeListDragSortingNodeOver& e) { FOnDragSortingNodeOver = e; }
    const TNUXTreeListDropEvent& OnDrop() const { return FOnDrop; }
    void SetOnDrop(const TNUXTreeListDropEvent& e) { FOnDrop = e; }
    const TNUXTreeListDropOverEvent& OnDropOver() const { return FOnDropOver; }
    void SetOnDropOver(const TNUXTreeListDropOverEvent& e) { FOnDropOver = e; }
    const TNUXTreeListEditApplyEvent& OnEditApply() const { return FOnEditApply; }
    void SetOnEditApply(const TNUXTreeListEditApplyEvent& e) { FOnEditApply = e; }
    const TNUXTreeListEditCreateEvent& OnEditCreate() const { return FOnEditCreate; }
    void SetOnEditCreate(const TNUXTreeListEditCreateEvent& e) { FOnEditCreate = e; }
    const TNUXTreeListEditInitializeEvent& OnEditInitialize() const { return FOnEditInitialize; }
    void SetOnEditInitialize(const TNUXTreeListEditInitializeEvent& e) { FOnEditInitialize = e; }
    const TKeyEvent& OnEditKeyDown() const { return FOnEditKeyDown; }
    void SetOnEditKeyDown(const TKeyEvent& e) { FOnEditKeyDown = e; }
    const TNotifyEvent& OnFocusedColumnChanged() const { return FOnFocusedColumnChanged; }
    void SetOnFocusedColumnChanged(const TNotifyEvent& e) { FOnFocusedColumnChanged = e; }
    const TNotifyEvent& OnFocusedNodeChanged() const { return FOnFocusedNodeChanged; }
    void SetOnFocusedNodeChanged(const TNotifyEvent& e) { FOnFocusedNodeChanged = e; }
    const TNUXTreeListGetNodeBackgroundEvent& OnGetNodeBackground() const { return FOnGetNodeBackground; }
    // Stores the handler without asking for a repaint; rows on screen keep their old colour until
    // they are next drawn.
    void SetOnGetNodeBackground(const TNUXTreeListGetNodeBackgroundEvent& e) { FOnGetNodeBackground = e; }
    const TNUXTreeListGetNodeCellDisplayTextEvent& OnGetNodeCellDisplayText() const
    {
        return FOnGetNodeCellDisplayText;
    }
    void SetOnGetNodeCellDisplayText(const TNUXTreeListGetNodeCellDisplayTextEvent& e)
    {
        FOnGetNodeCellDisplayText = e;
    }
    const TNUXTreeListGetNodeCellStyleEvent& OnGetNodeCellStyle() const { return FOnGetNodeCellStyle; }
    void SetOnGetNodeCellStyle(const TNUXTreeListGetNodeCellStyleEvent& e) { FOnGetNodeCellStyle = e; }
    const TNUXTreeListNodeEvent& OnGetNodeChildren() const { return FOnGetNodeChildren; }
    void SetOnGetNodeChildren(const TNUXTreeListNodeEvent& e) { FOnGetNodeChildren = e; }
    const TNUXTreeListGetNodeClassEvent& OnGetNodeClass() const { return FOnGetNodeClass; }
    // Raises EInvalidOperation "Cannot change class of nodes if nodes are
    // already created" for a handler while the root has loaded children;
    // otherwise frees the tree.
    void SetOnGetNodeClass(const TNUXTreeListGetNodeClassEvent& e);
    const TNUXTreeListGetNodeGroupEvent& OnGetNodeGroup() const { return FOnGetNodeGroup; }
    // Does not regroup by itself. Call Regroup after a change of handler if the nodes are already
    // grouped.
    void SetOnGetNodeGroup(const TNUXTreeListGetNodeGroupEvent& e) { FOnGetNodeGroup = e; }
    const TNUXTreeListGetNodeHeightEvent& OnGetNodeHeight() const { return FOnGetNodeHeight; }
    // Heights already laid out stay as they are, because nothing is reported as changed here.
    void SetOnGetNodeHeight(const TNUXTreeListGetNodeHeightEvent& e) { FOnGetNodeHeight = e; }
    const TNUXTreeListNodeEvent& OnNodeChecked() const { return FOnNodeChecked; }
    void SetOnNodeChecked(const TNUXTreeListNodeEvent& e) { FOnNodeChecked = e; }
    const TNUXTreeListNodeEvent& OnNodeDblClicked() const { return FOnNodeDblClicked; }
    void SetOnNodeDblClicked(const TNUXTreeListNodeEvent& e) { FOnNodeDblClicked = e; }
    const TNUXTreeListNodeEvent& OnNodeDeleted() const { return FOnNodeDeleted; }
    void SetOnNodeDeleted(const TNUXTreeListNodeEvent& e) { FOnNodeDeleted = e; }
    const TNotifyEvent& OnSelectionChanged() const { return FOnSelectionChanged; }
    void SetOnSelectionChanged(const TNotifyEvent& e) { FOnSelectionChanged = e; }
    const TNotifyEvent& OnSorted() const { return FOnSorted; }
    void SetOnSorted(const TNotifyEvent& e) { FOnSorted = e; }
    const TNotifyEvent& OnSorting() const { return FOnSorting; }
    void SetOnSorting(const TNotifyEvent& e) { FOnSorting = e; }

    // Event hooks; descendants override these, not the event fields.
    virtual bool DoCanDeleteSelected();
    // True when the handler took the click.
    virtual bool DoColumnClick(TNUXTreeListColumn* AColumn);
    // The target is a node, while DoDropOver works with a TObject. A group accepted as a target
    // during the drag therefore has to be turned into a node, or into null, before this call.
    virtual void DoDrop(TNUXDropTarget* AData, TNUXDropAction AAction, TNUXTreeListNode* ATarget,
                        TNUXTreeListDropTargetInsertMode AMode);
    // Action, target, mode and permission are all references, so a handler can redirect the drop
    // as well as refuse it. Use the values after the call and not those passed in.
    virtual void DoDropOver(TNUXDropTarget* AData, TNUXDropAction& AAction, TObject*& ATarget,
                            TNUXTreeListDropTargetInsertMode& AMode, bool& AAllow);
    virtual void DoFocusedColumnChanged();
    virtual void DoFocusedNodeChanged();
    // AText arrives filled in and may be replaced. This concerns the text shown; the node's stored
    // value is not handed over for changing.
    virtual void DoGetNodeCellDisplayText(TNUXTreeListNode* ANode, Integer AValueIndex, UnicodeString& AText);
    virtual void DoGetNodeCellStyle(TNUXTreeListNode* ANode, TNUXTreeListColumn* AColumn, TFontStyles& AFontStyles,
                                    TAlignment& ATextAlignment);
    virtual void DoGetNodeChildren(TNUXTreeListNode* ANode);
    // AClass should hold a usable default on entry, because without a handler nobody changes it.
    virtual void DoGetNodeClass(TNUXTreeListNodeClass& AClass);
    virtual void DoGetNodeHeight(TNUXTreeListNode* ANode, Integer& AHeight);
    virtual void DoNodeChecked(TNUXTreeListNode* ANode);
    virtual void DoSelectionChanged();
    virtual void DoSorted();
    virtual void DoSorting();
    virtual bool DoCustomDrawColumnBar(TCanvas* ACanvas, const TRect& R);
    // These drawing hooks return whether the handler did the drawing; on true the default drawing
    // has to be skipped. They narrow step by step from the whole row to one cell and then to the
    // value inside the cell.
    virtual bool DoCustomDrawNode(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode);
    virtual bool DoCustomDrawNodeCell(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                      TNUXTreeListColumn* AColumn);
    // Identifies the value by its index in the node, whereas DoCustomDrawNodeCell names a column
    // object. The two should not be mixed up where columns can be moved.
    virtual bool DoCustomDrawNodeCellValue(TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                           const UnicodeString& ADisplayValue, Integer AValueIndex,
                                           TAlignment AValueAlignment);
    // The handler's editor; AHandled set by it means no default editor.
    virtual TComponent* DoEditCreate(const TNUXInplaceInfo& AParams, bool& AHandled);
    // Column before row, the reverse of IsEditing. AValue is a reference, so a handler can correct
    // the text before it is used further.
    virtual void DoEditApply(Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue);
    virtual void DoEditInitialize(const TNUXInplaceInfo& AParams, TComponent* AEdit);
    virtual void DoEditKeyDown(Word& Key, TShiftState Shift);
    // Not hooks of their own, raised where the Parts raise them.
    virtual void DoGetNodeBackground(TNUXTreeListNode* ANode, TColor& AColor);
    virtual void DoGetNodeGroup(TNUXTreeListNode* ANode, UnicodeString& AGroupName);
    virtual void DoNodeDblClicked(TNUXTreeListNode* ANode);
    virtual void DoNodeDeleted(TNUXTreeListNode* ANode);
    virtual void DoDragSorting();
    // True means that the handler carried out the move itself. In DoDragSortingNodeOver below,
    // true means that the position is allowed, so the two results must not be treated alike.
    virtual bool DoDragSortingNodeDrop(TNUXTreeListNode* ANode, TNUXTreeListDropTargetInsertMode AMode);
    virtual bool DoDragSortingNodeOver(TNUXTreeListNode* ANode, TNUXTreeListDropTargetInsertMode AMode);

    // An editor for the parameters: OnEditCreate, else a text edit; then
    // OnEditInitialize. False without an editor.
    virtual bool CreateInplaceEdit(const TNUXInplaceInfo& AParams, TComponent*& AEdit);
    // Column 0's value.
    virtual UnicodeString GetNodeCaptionForPath(TNUXTreeListNode* ANode);

protected:
    // The factories run from AfterConstruction, when virtual calls reach a descendant's override.
    // One factory should not count on a part whose own factory may run later.
    virtual TNUXTreeListColumns* CreateColumns();
    virtual TNUXTreeListSubClassEditingController* CreateEditingController();
    virtual TNUXTreeListGroups* CreateGroups();
    virtual TNUXTreeListOptionsBehavior* CreateOptionsBehavior();
    virtual TNUXTreeListOptionsCustomizing* CreateOptionsCustomizing();
    virtual TNUXTreeListOptionsSelection* CreateOptionsSelection();
    virtual TNUXTreeListOptionsView* CreateOptionsView();
    virtual TNUXTreeListSubClassPainter* CreatePainter();
    virtual TNUXTreeListSubClassSorter* CreateSorter();
    virtual TNUXStyleTreeList* CreateStyleTreeList();

    // Controller() hands the result out as a TNUXTreeListSubClassController, so an override must
    // create that class or a descendant. The same holds for CreateViewInfo and ViewInfo().
    TNUXCompoundControlSubClassController* CreateController() override;
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override;
    // Comes from the base control, which knows nothing of rows. A change of the focused node is
    // reported through DoFocusedNodeChanged instead.
    void FocusChanged() override;
    // May receive several kinds of change in one value, so test the flags one by one with a mask
    // rather than comparing the whole for equality.
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override;

private:
    // Destroys nodes to which the selection, the focus and an open editor may still refer; these
    // have to let go first, which is why BeforeDestruction cancels editing before it clears the
    // tree.
    void FreeTree();

    // The parts are bare pointers, null until AfterConstruction has run its factories, and have to
    // be freed explicitly. Their order of release matters where one part still uses another.
    TNUXTreeListColumns* FColumns = nullptr;
    TNUXTreeListSubClassEditingController* FEditingController = nullptr;
    TNUXTreeListGroups* FGroups = nullptr;
    TNUXTreeListOptionsBehavior* FOptionsBehavior = nullptr;
    TNUXTreeListOptionsCustomizing* FOptionsCustomizing = nullptr;
    TNUXTreeListOptionsSelection* FOptionsSelection = nullptr;
    TNUXTreeListOptionsView* FOptionsView = nullptr;
    TNUXTreeListSubClassPainter* FPainter = nullptr;
    // The invisible top of the tree; IsRootNode recognises it by comparing with this pointer.
    TNUXTreeListNode* FRootNode = nullptr;
    // Refers to nodes that belong to the tree, so a node must leave this list before it is
    // deleted.
    TNUXTreeListNodeList* FSelection = nullptr;
    TNUXTreeListSubClassSorter* FSorter = nullptr;
    TNUXStyleEditor* FStyle = nullptr;
    TNUXStyleEditorButton* FStyleButton = nullptr;
    TNUXStyleCheckBox* FStyleCheckBox = nullptr;
    TNUXStyleMenu* FStyleMenu = nullptr;
    TNUXStyleTreeList* FStyleTreeList = nullptr;

    // The handlers are set from outside and may be empty. The Do... methods stand in front of
    // them, so call those rather than a field.
    TNUXTreeListConfirmationEvent FOnCanDeleteSelected;
    TNUXTreeListColumnClickEvent FOnColumnClick;
    TNUXTreeListNodeCompareEvent FOnCompare;
    TNUXCustomDrawEvent FOnCustomDrawColumnBar;
    TNUXTreeListCustomDrawNodeEvent FOnCustomDrawNode;
    TNUXTreeListCustomDrawNodeCellEvent FOnCustomDrawNodeCell;
    TNUXTreeListCustomDrawNodeCellValueEvent FOnCustomDrawNodeCellValue;
    TNotifyEvent FOnDragSorting;
    TNUXTreeListDragSortingNodeDrop FOnDragSortingNodeDrop;
    TNUXTreeListDragSortingNodeOver FOnDragSortingNodeOver;
    TNUXTreeListDropEvent FOnDrop;
    TNUXTreeListDropOverEvent FOnDropOver;
    TNUXTreeListEditApplyEvent FOnEditApply;
    TNUXTreeListEditCreateEvent FOnEditCreate;
    TNUXTreeListEditInitializeEvent FOnEditInitialize;
    TKeyEvent FOnEditKeyDown;
    TNotifyEvent FOnFocusedColumnChanged;
    TNotifyEvent FOnFocusedNodeChanged;
    TNUXTreeListGetNodeBackgroundEvent FOnGetNodeBackground;
    TNUXTreeListGetNodeCellDisplayTextEvent FOnGetNodeCellDisplayText;
    TNUXTreeListGetNodeCellStyleEvent FOnGetNodeCellStyle;
    TNUXTreeListNodeEvent FOnGetNodeChildren;
    TNUXTreeListGetNodeClassEvent FOnGetNodeClass;
    TNUXTreeListGetNodeGroupEvent FOnGetNodeGroup;
    TNUXTreeListGetNodeHeightEvent FOnGetNodeHeight;
    TNUXTreeListNodeEvent FOnNodeChecked;
    TNUXTreeListNodeEvent FOnNodeDblClicked;
    TNUXTreeListNodeEvent FOnNodeDeleted;
    TNotifyEvent FOnSelectionChanged;
    TNotifyEvent FOnSorted;
    TNotifyEvent FOnSorting;

    // The class used for new nodes, null as long as none has been determined. Replacing it while
    // nodes exist would mix classes in one tree, which is what the exception in SetOnGetNodeClass
    // prevents.
    TNUXTreeListNodeClass FNodeClass = nullptr;
    // Flags collected under the update lock and not yet processed.
    TNUXCompoundControlChanges FPendingChanges = 0;
};
