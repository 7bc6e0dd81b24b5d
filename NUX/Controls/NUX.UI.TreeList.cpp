// The tree-list window control: construction defaults, focus rules, dialog
// keys and the published surface; the rest forwards to the engine.
#include "NUX/Controls/NUX.UI.TreeList.h"

#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.Painter.h"

// Registers the two tree-list classes and implements the control methods that do more than pass a
// call on. The base class is registered bare, and its descendant carries the property table, whose
// accessor pairs lead through the control into the engine. The remaining methods settle where
// window and engine meet: the engine is created by a factory method, editing ends before the base
// teardown, and keyboard focus counts as the control's own while an in-place editor holds it.
// Focus and teardown code tests for a missing engine first; the editing and node helpers expect
// one to exist.
IMPLEMENT_CLASS(TNUXCustomTreeList)
IMPLEMENT_CLASS(TNUXTreeList, [](TClassBuilder<TNUXTreeList>& c) {
    using T = TNUXTreeList;
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"Enabled");
    // FocusOnClick and TabStop declare true here and the constructor sets both to true, so a
    // change on one side needs the same change on the other.
    c.Property(u"FocusOnClick").Default(true);
    c.Property(u"Font");
    c.Property(u"ParentFont");
    c.Property(u"ParentShowHint");
    c.Property(u"PopupMenu");
    c.Property(u"ShowHint");
    c.Property(u"TabStop").Default(true);
    c.Property(u"Visible");
    c.Property(u"OnGetNodeClass", &T::OnGetNodeClass, &T::SetOnGetNodeClass);
    c.Property(u"Columns", &T::Columns, &T::SetColumns);
    c.Property(u"OptionsBehavior", &T::OptionsBehavior, &T::SetOptionsBehavior);
    c.Property(u"OptionsCustomizing", &T::OptionsCustomizing, &T::SetOptionsCustomizing);
    c.Property(u"OptionsSelection", &T::OptionsSelection, &T::SetOptionsSelection);
    c.Property(u"OptionsView", &T::OptionsView, &T::SetOptionsView);
    c.Property(u"Style", &T::Style, &T::SetStyle);
    c.Property(u"StyleButton", &T::StyleButton, &T::SetStyleButton);
    c.Property(u"StyleCheckBox", &T::StyleCheckBox, &T::SetStyleCheckBox);
    c.Property(u"StyleHint", &T::StyleHint, &T::SetStyleHint);
    c.Property(u"StyleScrollBox", &T::StyleScrollBox, &T::SetStyleScrollBox);
    c.Property(u"StyleTreeList", &T::StyleTreeList, &T::SetStyleTreeList);
    c.Property(u"OnCustomDrawColumnBar", &T::OnCustomDrawColumnBar, &T::SetOnCustomDrawColumnBar);
    c.Property(u"OnCustomDrawNode", &T::OnCustomDrawNode, &T::SetOnCustomDrawNode);
    c.Property(u"OnCustomDrawNodeCell", &T::OnCustomDrawNodeCell, &T::SetOnCustomDrawNodeCell);
    c.Property(u"OnCustomDrawNodeCellValue", &T::OnCustomDrawNodeCellValue, &T::SetOnCustomDrawNodeCellValue);
    // The accessors of this event, like those of OnGetCursor, OnUpdateState and the OnDropSource
    // events, come from TNUXCompoundControl through using declarations in the header, not from the
    // forwarding macro.
    c.Property(u"OnCalculated", &T::OnCalculated, &T::SetOnCalculated);
    c.Property(u"OnCanDeleteSelected", &T::OnCanDeleteSelected, &T::SetOnCanDeleteSelected);
    c.Property(u"OnColumnClick", &T::OnColumnClick, &T::SetOnColumnClick);
    c.Property(u"OnCompare", &T::OnCompare, &T::SetOnCompare);
    c.Property(u"OnDragSorting", &T::OnDragSorting, &T::SetOnDragSorting);
    c.Property(u"OnDragSortingNodeDrop", &T::OnDragSortingNodeDrop, &T::SetOnDragSortingNodeDrop);
    c.Property(u"OnDragSortingNodeOver", &T::OnDragSortingNodeOver, &T::SetOnDragSortingNodeOver);
    c.Property(u"OnDrop", &T::OnDrop, &T::SetOnDrop);
    c.Property(u"OnDropOver", &T::OnDropOver, &T::SetOnDropOver);
    c.Property(u"OnDropSourceData", &T::OnDropSourceData, &T::SetOnDropSourceData);
    c.Property(u"OnDropSourceFinish", &T::OnDropSourceFinish, &T::SetOnDropSourceFinish);
    c.Property(u"OnDropSourceStart", &T::OnDropSourceStart, &T::SetOnDropSourceStart);
    c.Property(u"OnEditApply", &T::OnEditApply, &T::SetOnEditApply);
    c.Property(u"OnEditCreate", &T::OnEditCreate, &T::SetOnEditCreate);
    c.Property(u"OnEditInitialize", &T::OnEditInitialize, &T::SetOnEditInitialize);
    c.Property(u"OnEditKeyDown", &T::OnEditKeyDown, &T::SetOnEditKeyDown);
    c.Property(u"OnFocusedColumnChanged", &T::OnFocusedColumnChanged, &T::SetOnFocusedColumnChanged);
    c.Property(u"OnFocusedNodeChanged", &T::OnFocusedNodeChanged, &T::SetOnFocusedNodeChanged);
    c.Property(u"OnGetCursor", &T::OnGetCursor, &T::SetOnGetCursor);
    c.Property(u"OnGetNodeBackground", &T::OnGetNodeBackground, &T::SetOnGetNodeBackground);
    c.Property(u"OnGetNodeCellDisplayText", &T::OnGetNodeCellDisplayText, &T::SetOnGetNodeCellDisplayText);
    c.Property(u"OnGetNodeCellStyle", &T::OnGetNodeCellStyle, &T::SetOnGetNodeCellStyle);
    c.Property(u"OnGetNodeChildren", &T::OnGetNodeChildren, &T::SetOnGetNodeChildren);
    c.Property(u"OnGetNodeGroup", &T::OnGetNodeGroup, &T::SetOnGetNodeGroup);
    c.Property(u"OnGetNodeHeight", &T::OnGetNodeHeight, &T::SetOnGetNodeHeight);
    c.Property(u"OnNodeChecked", &T::OnNodeChecked, &T::SetOnNodeChecked);
    c.Property(u"OnNodeDblClicked", &T::OnNodeDblClicked, &T::SetOnNodeDblClicked);
    c.Property(u"OnNodeDeleted", &T::OnNodeDeleted, &T::SetOnNodeDeleted);
    c.Property(u"OnSelectionChanged", &T::OnSelectionChanged, &T::SetOnSelectionChanged);
    c.Property(u"OnSorted", &T::OnSorted, &T::SetOnSorted);
    c.Property(u"OnSorting", &T::OnSorting, &T::SetOnSorting);
    c.Property(u"OnUpdateState", &T::OnUpdateState, &T::SetOnUpdateState);
    c.Property(u"OnClick");
    c.Property(u"OnDblClick");
    c.Property(u"OnKeyDown");
    c.Property(u"OnKeyPress");
    c.Property(u"OnKeyUp");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
})

TNUXCustomTreeList::TNUXCustomTreeList(TComponent* AOwner) : TNUXCompoundControl(AOwner)
{
    // The parameterless SetFocusOnClick of this class hides the inherited overload taking a bool,
    // so the call has to name the base class to compile.
    TNUXCustomControl::SetFocusOnClick(true);
    SetTabStop(true);
}

void TNUXCustomTreeList::BeforeDestruction()
{
    // The base accessor is asked because the engine can be absent here, and StopEditing must not
    // be called through a null pointer.
    if (TNUXCompoundControl::SubClass())
        SubClass()->StopEditing();
    TNUXCompoundControl::BeforeDestruction();
}

TNUXCompoundControlSubClass* TNUXCustomTreeList::CreateSubClass()
{
    // SubClass() later casts this object to TNUXTreeListSubClass without a check, so the type
    // created here must be that class or a descendant.
    return New<TNUXTreeListSubClass>(this);
}

void TNUXCustomTreeList::StartEditing(TNUXTreeListColumn* AColumn)
{
    // AColumn goes to the engine untested; the node is the one thing checked here.
    if (TNUXTreeListNode* node = FocusedNode())
        SubClass()->StartEditing(node, AColumn);
}

void TNUXCustomTreeList::MakeFirstVisibleFocused()
{
    TNUXTreeListNode* root = RootNode();
    // With no children the focused node stays as it was, and the count test also keeps Children(0)
    // from being read on an empty root.
    if (root->ChildrenCount() > 0)
        SetFocusedNode(root->Children(0));
}

bool TNUXCustomTreeList::Focused() const
{
    if (!TNUXCompoundControl::SubClass())
        return false;
    // The ordinary window test comes first; the editor is consulted when that fails, for an editor
    // whose focus the base test does not see.
    if (TNUXCompoundControl::Focused())
        return true;
    TNUXTreeListSubClassEditingController* editing = SubClass()->EditingController();
    // Each operand guards the next: no controller, no editing in progress or no editor interface
    // gives false before InplaceIsFocused is reached.
    return editing && editing->IsEditing() && editing->EditIntf() && editing->EditIntf()->InplaceIsFocused();
}

void TNUXCustomTreeList::SetFocusOnClick()
{
    const HWND focused = GetFocus();
    // IsChild is true for descendants at any depth but false for the window itself. With an
    // in-place editor focused inside the control the base call is skipped, so the editor keeps the
    // focus; with the control itself, another window or nothing focused, the base runs.
    // HandleAllocated stands before WindowHandle so that no handle is asked for before one exists.
    if (!focused || !HandleAllocated() || !IsChild(WindowHandle(), focused))
        TNUXCompoundControl::SetFocusOnClick();
}

void TNUXCustomTreeList::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // DLGC_WANTTAB and DLGC_WANTALLKEYS are left out, which keeps Tab and Enter available for
        // dialog navigation.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        // Returning here keeps the inherited handler from replacing the result.
        return;
    }
    TNUXCompoundControl::Dispatch(Message);
}
