/*
 * Presents the tree-list engine as a window control. Calls, properties and most events go through
 * one typed accessor to the engine, so the control holds no data members of its own and a value
 * read back is whatever the engine reports. Some events and styles come from the compound-control
 * base instead and are made public here. The engine has to exist before the forwarding members are
 * used, since they dereference it directly. A small descendant at the end serves as the class with
 * the published properties.
 */
#pragma once
// The tree-list window control: a compound control whose content is the
// tree-list engine. Everything configured on it lives in the engine, so a
// descendant that returns another engine from CreateSubClass keeps every
// property. The tree-list events are raised by the engine with the engine as
// Sender; only the window's own events carry the control.
#include "NUX/Controls/NUX.UI.TreeList.SubClass.h"
#include "NUX/UI/NUX.UI.CompoundControl.h"

// Forwards an engine event as a property pair of the control.
#define NUX_TREELIST_EVENT(AType, AName)                           \
    const AType& AName() const { return SubClass()->AName(); }     \
    void Set##AName(const AType& e) { SubClass()->Set##AName(e); }

// Holds the forwarding surface and the few overrides that concern the window. The inline
// forwarders do not test SubClass() for null, so code that may run before the engine is created or
// after it is gone must check the base accessor first, as Focused and BeforeDestruction do.
class TNUXCustomTreeList : public TNUXCompoundControl {
    DECLARE_CLASS(TNUXCustomTreeList, TNUXCompoundControl)
public:
    // A tab stop that takes the focus on a click.
    explicit TNUXCustomTreeList(TComponent* AOwner);
    // An open editor closes while it and the child windows still exist.
    void BeforeDestruction() override;

    // The engine carries out these commands; the control does no work before or after them, so any
    // notification or repaint has to come from the engine.
    void Clear() { SubClass()->Clear(); }
    void DeleteSelected() { SubClass()->DeleteSelected(); }
    void ReloadData() { SubClass()->ReloadData(); }
    // Nothing without a focused node.
    void StartEditing(TNUXTreeListColumn* AColumn);
    // Hands the file, section and item to the engine unchanged. The control adds nothing of its
    // own, so window properties such as Align or Font are not handled by this call.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
    {
        SubClass()->ConfigLoad(AConfig, ASection, AItem);
    }
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection, const UnicodeString& AItem)
    {
        SubClass()->ConfigSave(AConfig, ASection, AItem);
    }
    // The root's first child; loads the top level first.
    void MakeFirstVisibleFocused();
    void MakeTop(TNUXTreeListNode* ANode) { SubClass()->MakeTop(ANode); }
    void MakeVisible(TNUXTreeListNode* ANode) { SubClass()->MakeVisible(ANode); }
    // AResetPrevSortingParams is passed through as given, and it has no default here, so each
    // caller has to decide what happens to the earlier sorting.
    void GroupBy(TNUXTreeListColumn* AColumn, bool AResetPrevSortingParams)
    {
        SubClass()->GroupBy(AColumn, AResetPrevSortingParams);
    }
    void Regroup() { SubClass()->Regroup(); }
    void ResetGrouppingParams() { SubClass()->ResetGrouppingParams(); }
    void ResetSortingParams() { SubClass()->ResetSortingParams(); }
    void Resort() { SubClass()->Resort(); }
    // Takes the same event type as OnCompare, but as an argument of the call; this method does not
    // assign it to OnCompare.
    void Sort(const TNUXTreeListNodeCompareEvent& ACustomSortProc) { SubClass()->Sort(ACustomSortProc); }
    // The overloads differ by argument count: three arguments name the direction, while the
    // two-argument form below passes none and leaves the choice to the engine.
    void SortBy(TNUXTreeListColumn* AColumn, TNUXSortDirection ADirection, bool AResetPrevSortingParams)
    {
        SubClass()->SortBy(AColumn, ADirection, AResetPrevSortingParams);
    }
    void SortBy(TNUXTreeListColumn* AColumn, bool AResetPrevSortingParams)
    {
        SubClass()->SortBy(AColumn, AResetPrevSortingParams);
    }
    // The pair is not symmetric: reading takes an explicit node, while writing takes just the path
    // text and lets the engine resolve it.
    UnicodeString GetPath(TNUXTreeListNode* ANode) { return SubClass()->GetPath(ANode); }
    void SetPath(const UnicodeString& APath) { SubClass()->SetPath(APath); }
    void SelectAll() { SubClass()->SelectAll(); }
    void SelectNone() { SubClass()->SelectNone(); }
    // The index is forwarded without a range check, here and in StyleGetNodeTextColor. It is a
    // position among the absolute visible nodes, not a child index within a parent.
    TColor StyleGetNodeBackgroundColor(Integer AAbsoluteVisibleNodeIndex)
    {
        return SubClass()->StyleGetNodeBackgroundColor(AAbsoluteVisibleNodeIndex);
    }
    TColor StyleGetNodeTextColor(Integer AAbsoluteVisibleNodeIndex)
    {
        return SubClass()->StyleGetNodeTextColor(AAbsoluteVisibleNodeIndex);
    }

    // The window or a child window has the focus, or an open in-place
    // editor reports it; false without an engine.
    bool Focused() const;
    // Routes the virtual query to the wider rule above, so code that asks through a base class
    // pointer also sees the control as focused while its in-place editor has the focus.
    bool GetFocused() override { return Focused(); }

    // Returns the engine's own pointer, not a copy, so changes made through it reach the engine
    // even though this method is const.
    TNUXTreeListNodeList* AbsoluteVisibleNodes() const { return SubClass()->AbsoluteVisibleNodes(); }
    TNUXTreeListSubClassEditingController* EditingController() const { return SubClass()->EditingController(); }
    TNUXTreeListColumn* FocusedColumn() const { return SubClass()->FocusedColumn(); }
    void SetFocusedColumn(TNUXTreeListColumn* Value) { SubClass()->SetFocusedColumn(Value); }
    TNUXTreeListGroup* FocusedGroup() const { return SubClass()->FocusedGroup(); }
    void SetFocusedGroup(TNUXTreeListGroup* Value) { SubClass()->SetFocusedGroup(Value); }
    // May be null, as StartEditing shows by testing it; check the result before using the node.
    TNUXTreeListNode* FocusedNode() const { return SubClass()->FocusedNode(); }
    void SetFocusedNode(TNUXTreeListNode* Value) { SubClass()->SetFocusedNode(Value); }
    // The pointer is untyped and passes through without a cast, so the caller has to know what
    // kind of data the nodes carry.
    void* FocusedNodeData() const { return SubClass()->FocusedNodeData(); }
    void SetFocusedNodeData(void* Value) { SubClass()->SetFocusedNodeData(Value); }
    // Forwards to the engine's Groups under a singular name; the index is not checked against
    // GroupCount here.
    TNUXTreeListGroup* Group(Integer Index) const { return SubClass()->Groups(Index); }
    Integer GroupCount() const { return SubClass()->GroupCount(); }
    bool HasSelection() const { return SubClass()->HasSelection(); }
    TNUXTreeListSubClassHitTest* HitTest() const { return SubClass()->HitTest(); }
    TNUXTreeListNode* RootNode() const { return SubClass()->RootNode(); }
    TNUXTreeListNode* Selected(Integer Index) const { return SubClass()->Selected(Index); }
    TCheckBoxState SelectedCheckState() const { return SubClass()->SelectedCheckState(); }
    Integer SelectedCount() const { return SubClass()->SelectedCount(); }
    // Hides the base accessor of the same name and narrows its result. The cast is static: null
    // stays null, but an engine of an unrelated type would not be detected and using it would be
    // undefined behaviour. The base version is called by its qualified name where the pointer
    // itself is being tested.
    TNUXTreeListSubClass* SubClass() const { return static_cast<TNUXTreeListSubClass*>(TNUXCompoundControl::SubClass()); }
    Integer ViewPortX() const { return SubClass()->ViewPortX(); }
    // The value is not clamped here, so code that needs the position actually in effect should
    // read it back through ViewPortX. The same holds for the Y pair.
    void SetViewPortX(Integer Value) { SubClass()->SetViewPortX(Value); }
    Integer ViewPortY() const { return SubClass()->ViewPortY(); }
    void SetViewPortY(Integer Value) { SubClass()->SetViewPortY(Value); }
    TNUXVisibleScrollBars VisibleScrolls() const { return SubClass()->VisibleScrolls(); }

    // Published by TNUXTreeList.
    TNUXTreeListColumns* Columns() const { return SubClass()->Columns(); }
    // Like the option and style setters below, this hands the object pointer to the engine and
    // keeps none itself; what happens to the passed object is decided by the engine's setter.
    void SetColumns(TNUXTreeListColumns* Value) { SubClass()->SetColumns(Value); }
    TNUXTreeListOptionsBehavior* OptionsBehavior() const { return SubClass()->OptionsBehavior(); }
    void SetOptionsBehavior(TNUXTreeListOptionsBehavior* Value) { SubClass()->SetOptionsBehavior(Value); }
    TNUXTreeListOptionsCustomizing* OptionsCustomizing() const { return SubClass()->OptionsCustomizing(); }
    void SetOptionsCustomizing(TNUXTreeListOptionsCustomizing* Value) { SubClass()->SetOptionsCustomizing(Value); }
    TNUXTreeListOptionsSelection* OptionsSelection() const { return SubClass()->OptionsSelection(); }
    void SetOptionsSelection(TNUXTreeListOptionsSelection* Value) { SubClass()->SetOptionsSelection(Value); }
    TNUXTreeListOptionsView* OptionsView() const { return SubClass()->OptionsView(); }
    void SetOptionsView(TNUXTreeListOptionsView* Value) { SubClass()->SetOptionsView(Value); }
    TNUXStyleEditor* Style() const { return SubClass()->Style(); }
    void SetStyle(TNUXStyleEditor* Value) { SubClass()->SetStyle(Value); }
    TNUXStyleEditorButton* StyleButton() const { return SubClass()->StyleButton(); }
    void SetStyleButton(TNUXStyleEditorButton* Value) { SubClass()->SetStyleButton(Value); }
    TNUXStyleCheckBox* StyleCheckBox() const { return SubClass()->StyleCheckBox(); }
    void SetStyleCheckBox(TNUXStyleCheckBox* Value) { SubClass()->SetStyleCheckBox(Value); }
    TNUXStyleTreeList* StyleTreeList() const { return SubClass()->StyleTreeList(); }
    void SetStyleTreeList(TNUXStyleTreeList* Value) { SubClass()->SetStyleTreeList(Value); }
    using TNUXCompoundControl::SetStyleHint;
    using TNUXCompoundControl::SetStyleScrollBox;
    using TNUXCompoundControl::StyleHint;
    using TNUXCompoundControl::StyleScrollBox;

    // Each line expands to a getter and a setter. This one yields OnGetNodeClass(), which returns
    // a const reference obtained from the engine, and SetOnGetNodeClass(e), which passes the
    // handler on. The name must therefore match the engine's accessors exactly, and the returned
    // reference should not be kept beyond the engine's lifetime.
    NUX_TREELIST_EVENT(TNUXTreeListGetNodeClassEvent, OnGetNodeClass)
    NUX_TREELIST_EVENT(TNUXCustomDrawEvent, OnCustomDrawColumnBar)
    NUX_TREELIST_EVENT(TNUXTreeListCustomDrawNodeEvent, OnCustomDrawNode)
    NUX_TREELIST_EVENT(TNUXTreeListCustomDrawNodeCellEvent, OnCustomDrawNodeCell)
    NUX_TREELIST_EVENT(TNUXTreeListCustomDrawNodeCellValueEvent, OnCustomDrawNodeCellValue)
    NUX_TREELIST_EVENT(TNUXTreeListConfirmationEvent, OnCanDeleteSelected)
    NUX_TREELIST_EVENT(TNUXTreeListColumnClickEvent, OnColumnClick)
    NUX_TREELIST_EVENT(TNUXTreeListNodeCompareEvent, OnCompare)
    NUX_TREELIST_EVENT(TNotifyEvent, OnDragSorting)
    NUX_TREELIST_EVENT(TNUXTreeListDragSortingNodeDrop, OnDragSortingNodeDrop)
    NUX_TREELIST_EVENT(TNUXTreeListDragSortingNodeOver, OnDragSortingNodeOver)
    NUX_TREELIST_EVENT(TNUXTreeListDropEvent, OnDrop)
    NUX_TREELIST_EVENT(TNUXTreeListDropOverEvent, OnDropOver)
    NUX_TREELIST_EVENT(TNUXTreeListEditApplyEvent, OnEditApply)
    NUX_TREELIST_EVENT(TNUXTreeListEditCreateEvent, OnEditCreate)
    NUX_TREELIST_EVENT(TNUXTreeListEditInitializeEvent, OnEditInitialize)
    NUX_TREELIST_EVENT(TKeyEvent, OnEditKeyDown)
    NUX_TREELIST_EVENT(TNotifyEvent, OnFocusedColumnChanged)
    NUX_TREELIST_EVENT(TNotifyEvent, OnFocusedNodeChanged)
    NUX_TREELIST_EVENT(TNUXTreeListGetNodeBackgroundEvent, OnGetNodeBackground)
    NUX_TREELIST_EVENT(TNUXTreeListGetNodeCellDisplayTextEvent, OnGetNodeCellDisplayText)
    NUX_TREELIST_EVENT(TNUXTreeListGetNodeCellStyleEvent, OnGetNodeCellStyle)
    NUX_TREELIST_EVENT(TNUXTreeListNodeEvent, OnGetNodeChildren)
    NUX_TREELIST_EVENT(TNUXTreeListGetNodeGroupEvent, OnGetNodeGroup)
    NUX_TREELIST_EVENT(TNUXTreeListGetNodeHeightEvent, OnGetNodeHeight)
    NUX_TREELIST_EVENT(TNUXTreeListNodeEvent, OnNodeChecked)
    NUX_TREELIST_EVENT(TNUXTreeListNodeEvent, OnNodeDblClicked)
    NUX_TREELIST_EVENT(TNUXTreeListNodeEvent, OnNodeDeleted)
    NUX_TREELIST_EVENT(TNotifyEvent, OnSelectionChanged)
    NUX_TREELIST_EVENT(TNotifyEvent, OnSorted)
    NUX_TREELIST_EVENT(TNotifyEvent, OnSorting)
    using TNUXCompoundControl::OnCalculated;
    using TNUXCompoundControl::OnDropSourceData;
    using TNUXCompoundControl::OnDropSourceFinish;
    using TNUXCompoundControl::OnDropSourceStart;
    using TNUXCompoundControl::OnGetCursor;
    using TNUXCompoundControl::OnUpdateState;
    using TNUXCompoundControl::SetOnCalculated;
    using TNUXCompoundControl::SetOnDropSourceData;
    using TNUXCompoundControl::SetOnDropSourceFinish;
    using TNUXCompoundControl::SetOnDropSourceStart;
    using TNUXCompoundControl::SetOnGetCursor;
    using TNUXCompoundControl::SetOnUpdateState;

protected:
    // Only when the focused window is not one of ours (an in-place editor).
    void SetFocusOnClick() override;
    // An override has to return a TNUXTreeListSubClass or a class derived from it, although the
    // declared return type would accept other engines, because SubClass() casts the result
    // unchecked.
    TNUXCompoundControlSubClass* CreateSubClass() override;
    // WM_GETDLGCODE: arrows and characters, Tab and Enter stay with the form.
    void Dispatch(TMessage& Message) override;
};

#undef NUX_TREELIST_EVENT

// Adds no behaviour: it inherits the constructor and differs from its base in the property table
// registered for it. A control that should expose a different set can derive from
// TNUXCustomTreeList and register its own.
class TNUXTreeList : public TNUXCustomTreeList {
    DECLARE_CLASS(TNUXTreeList, TNUXCustomTreeList)
public:
    using TNUXCustomTreeList::TNUXCustomTreeList;
};
