/*
 * Lets a plug-in drive the tree list through COM interfaces, with adapter classes that put those
 * interfaces on top of the NUX control and its parts. A call enters through an interface and is
 * answered for the engine object behind the adapter. In the other direction, the control's
 * notifications arrive at private handlers of the list adapter, whose arguments have counterparts
 * in the four event interfaces a plug-in implements. The list adapter supplies and hooks its own
 * control, whereas column, group and node adapters are bound to an object that exists already.
 */
#pragma once
// The plug-in adapter of the tree list, with its columns, groups and nodes
// handed out as adapters of their own, made on demand through the adapters
// map and found again for the same object while one is held.
#include "Core/ORVO.Core.Services.GUI.Core.h"
#include "Core/ORVO.Core.Services.h" // IORVOConfig
#include "NUX/Controls/NUX.UI.TreeList.h"

// Node values past this column are refused: a value pads the node's list
// up to its column.
inline constexpr Integer ORVOUITreeListMaxValueIndex = 4095;

// --- Interfaces ----------------------------------------------------------------

struct IORVOUITreeListColumn : virtual IORVOPropertyList {
    // A column adds no methods of its own, so its settings are reached through the inherited
    // property list alone. Plug-ins pass this IID to QueryInterface, so it has to stay the same
    // once any are built against it.
    DECLARE_INTERFACE(IORVOUITreeListColumn, IORVOPropertyList, "{6F756954-4C43-6F6C-756D-6E0000000000}")
};

// The virtual base gives an implementing class one shared IORVOPropertyList, however many paths
// lead to it. With plain inheritance a second path would add a second copy and make the conversion
// ambiguous. The price is that a pointer to the base cannot be turned back with static_cast.
struct IORVOUITreeListGroup : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOUITreeListGroup, IORVOPropertyList, "{6F756954-4C47-726F-7570-000000000000}")
    virtual HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    // -1 when refused.
    virtual Integer GetCount() = 0;
};

// The calls fall into two families: child nodes, and cell values addressed by column index. The
// order of the methods fixes the vtable slots that built plug-ins call, so a new method belongs in
// a new interface, not between these.
struct IORVOUITreeListNode : virtual IORVOPropertyList {
    DECLARE_INTERFACE(IORVOUITreeListNode, IORVOPropertyList, "{6F756954-4C4E-6F64-6500-000000000000}")
    virtual HRESULT Add(IORVOUITreeListNode** ANode) = 0;
    virtual HRESULT ClearChildren() = 0;
    // The tag is as wide as a pointer, so a plug-in can keep an address or a handle in it and find
    // the node again by that.
    virtual HRESULT FindByTag(NativeUInt ATag, LongBool ARecursive, const TGUID& IID, void** ANode) = 0;
    virtual HRESULT FindByValue(Integer AColumnIndex, IORVOString* AValue, LongBool ARecursive, const TGUID& IID,
                                void** ANode) = 0;
    // -3 the previous sibling, -2 the next one, -1 the parent, else a child.
    virtual HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    // -1 when refused.
    virtual Integer GetCount() = 0;
    virtual HRESULT ClearValues() = 0;
    // The string comes back as an interface reference, which by COM rules the caller releases.
    virtual HRESULT GetValue(Integer AIndex, IORVOString** AValue) = 0;
    // Because of the padding, a high index costs memory on each node that uses it. On a node with
    // two values, setting index 5 makes a list of six, with 2, 3 and 4 as filler; the highest
    // index allowed, 4095, makes 4096 entries.
    virtual HRESULT SetValue(Integer AIndex, IORVOString* AValue) = 0;
    virtual HRESULT GetGroup(const TGUID& IID, void** AGroup) = 0;
};

// Nodes and columns are passed in as interfaces but handed out by IID, so a caller can ask
// directly for the interface it needs. An implementation has to get from such an interface back to
// the engine object before it can act on the control.
struct IORVOUITreeList : virtual IORVOUIWinControl {
    DECLARE_INTERFACE(IORVOUITreeList, IORVOUIWinControl, "{6F756954-4C00-0000-0000-000000000000}")
    virtual HRESULT AddColumn(const TGUID& IID, void** AObject) = 0;
    virtual HRESULT ClearColumns() = 0;
    virtual HRESULT DeleteColumn(Integer AIndex) = 0;
    virtual HRESULT GetColumn(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetColumnCount() = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT Delete(IORVOUITreeListNode* ANode) = 0;
    virtual HRESULT GetPath(IORVOUITreeListNode* ANode, IORVOString** S) = 0;
    virtual HRESULT GetRootNode(const TGUID& IID, void** AObject) = 0;
    virtual HRESULT MakeTop(IORVOUITreeListNode* ANode) = 0;
    virtual HRESULT MakeVisible(IORVOUITreeListNode* ANode) = 0;
    virtual HRESULT SetPath(IORVOString* S) = 0;
    virtual HRESULT GetAbsoluteVisibleNode(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetAbsoluteVisibleNodeCount() = 0;
    virtual HRESULT DeleteSelected() = 0;
    virtual HRESULT SelectAll() = 0;
    virtual HRESULT SelectNone() = 0;
    // The focused group or column for their IIDs, else the focused node.
    virtual HRESULT GetFocused(const TGUID& IID, void** AObject) = 0;
    // Plain IUnknown lets the caller pass a group, a column or a node, the same three kinds
    // GetFocused answers with. The implementation has to find out which one it was given.
    virtual HRESULT SetFocused(IUnknown* AObject) = 0;
    virtual HRESULT GetSelected(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetSelectedCount() = 0;
    // E_FAIL while no cell is edited.
    virtual HRESULT GetEditingCell(Integer* AColumnIndex, Integer* ARowIndex) = 0;
    virtual HRESULT StartEditing(IORVOUITreeListColumn* AColumn) = 0;
    virtual HRESULT StopEditing() = 0;
    virtual HRESULT GroupBy(IORVOUITreeListColumn* AColumn, LongBool AResetPrevSortingParams) = 0;
    virtual HRESULT GetGroup(Integer AIndex, const TGUID& IID, void** AObject) = 0;
    virtual Integer GetGroupCount() = 0;
    virtual HRESULT Regroup() = 0;
    virtual HRESULT ResetGrouppingParams() = 0;
    virtual HRESULT ResetSortingParams() = 0;
    virtual HRESULT Resort() = 0;
    // Flags 0: the engine's choice of direction; 2 descending; else ascending.
    virtual HRESULT SortBy(IORVOUITreeListColumn* AColumn, Cardinal AFlags, LongBool AResetPrevSortingParams) = 0;
    // Key: a section, or a section, a backslash and an item name.
    virtual HRESULT ConfigLoad(IORVOConfig* AConfig, IORVOString* AKey) = 0;
    // Takes the same form of key as ConfigLoad; a layout is found again only under the key it was
    // saved with.
    virtual HRESULT ConfigSave(IORVOConfig* AConfig, IORVOString* AKey) = 0;
};

// Implemented by the plug-in and called by the list. The methods return nothing, so a handler has
// no way to report a failure. Sender and ANode are lent for the call: a handler that wants to keep
// one must add its own reference.
struct IORVOUITreeListEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUITreeListEvents, IUnknown, "{6F756954-4C45-7665-6E74-730000000000}")
    virtual void OnColumnClick(IORVOUITreeList* Sender, Integer AColumnIndex) = 0;
    virtual void OnFocusedColumnChanged(IORVOUITreeList* Sender) = 0;
    virtual void OnFocusedNodeChanged(IORVOUITreeList* Sender) = 0;
    virtual void OnNodeChecked(IORVOUITreeList* Sender, IORVOUITreeListNode* ANode) = 0;
    virtual void OnNodeDblClicked(IORVOUITreeList* Sender, IORVOUITreeListNode* ANode) = 0;
    virtual void OnSelectionChanged(IORVOUITreeList* Sender) = 0;
    virtual void OnSorted(IORVOUITreeList* Sender) = 0;
    virtual void OnCalculated(IORVOUITreeList* Sender) = 0;
};

// Kept apart from the general events, so a plug-in can implement those without taking part in
// painting. The DC is lent for the call and belongs to the caller.
struct IORVOUITreeListDrawEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUITreeListDrawEvents, IUnknown, "{6F756954-4C44-7261-7745-766E74730000}")
    virtual void OnCustomDrawNode(IORVOUITreeList* Sender, HDC DC, TRect R, IORVOUITreeListNode* ANode,
                                  LongBool& Handled) = 0;
    virtual void OnCustomDrawNodeCell(IORVOUITreeList* Sender, HDC DC, TRect R, IORVOUITreeListNode* ANode,
                                      IORVOUITreeListColumn* AColumn, LongBool& Handled) = 0;
    // The colour travels by reference in one variable, so the handler answers by overwriting it
    // and there is no separate Handled flag.
    virtual void OnGetNodeBackground(IORVOUITreeList* Sender, IORVOUITreeListNode* ANode, Cardinal& AColor) = 0;
};

// Two stages of one edit: OnEditing comes before an editor exists and can refuse it, OnEditApply
// comes with the text that is about to be stored.
struct IORVOUITreeListEditingEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUITreeListEditingEvents, IUnknown, "{6F756954-4C45-6474-4576-6E7473000000}")
    // Allow false: no editor.
    virtual void OnEditing(IORVOUITreeList* Sender, IORVOUITreeListNode* ANode, Integer AColumnIndex,
                           LongBool& Allow) = 0;
    // The handler may replace Value (releasing the one it got).
    virtual void OnEditApply(IORVOUITreeList* Sender, IORVOUITreeListNode* ANode, Integer AColumnIndex,
                             IORVOString*& Value) = 0;
};

// Allow is asked for each node the drag passes over, with the place of the drop relative to that
// node in Mode.
struct IORVOUITreeListDragSortingEvents : virtual IUnknown {
    DECLARE_INTERFACE(IORVOUITreeListDragSortingEvents, IUnknown, "{6F69544C-4472-6167-536F-727445766E74}")
    virtual void OnDragSorting(IORVOUITreeList* Sender) = 0;
    // Mode: 1 before the node, 0 after it, 2 into or over it.
    virtual void OnDragSortingNodeOver(IORVOUITreeList* Sender, IORVOUITreeListNode* ANode, Integer AMode,
                                       LongBool& Allow) = 0;
};

// --- Adapters ----------------------------------------------------------------------

// A column, group or node: bound to it, never its owner.
class TORVOUITreeListCustomAdapter : public TORVOUIComponent {
    DECLARE_CLASS(TORVOUITreeListCustomAdapter, TORVOUIComponent)
public:
    // The base gets two nulls because the object is supplied later, through CreateControl. The
    // ownership argument is unnamed and ignored: it is there so that the constructor can be called
    // with the same arguments as an adapter factory, and no value of it makes the adapter free its
    // target.
    TORVOUITreeListCustomAdapter(TObject* AObject, TStreamOwnership = soReference)
        : TORVOUIComponent(nullptr, nullptr), FTarget(AObject)
    {
    }

protected:
    // Returns the object that exists already instead of making one, so the owner passed in plays
    // no part.
    TObject* CreateControl(TComponent*) override { return FTarget; }

private:
    // Set once by the constructor and not cleared in this class when the object is freed. Code in
    // derived adapters should go through the base's access check before it touches the object.
    TObject* FTarget;
};

// Only the mapping of properties is added here. The inherited constructor lets the adapters map
// build it from an object like the other adapters.
class TORVOUITreeListColumn : public TORVOUITreeListCustomAdapter, public virtual IORVOUITreeListColumn {
    DECLARE_CLASS(TORVOUITreeListColumn, TORVOUITreeListCustomAdapter)
public:
    using TORVOUITreeListCustomAdapter::TORVOUITreeListCustomAdapter;

protected:
    void MapProperties() override;
};

class TORVOUITreeListGroup : public TORVOUITreeListCustomAdapter, public virtual IORVOUITreeListGroup {
    DECLARE_CLASS(TORVOUITreeListGroup, TORVOUITreeListCustomAdapter)
public:
    using TORVOUITreeListCustomAdapter::TORVOUITreeListCustomAdapter;

    HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetCount() override;

    TNUXTreeListGroup* Group() const;

protected:
    void MapProperties() override;
};

// Ids 0 to 9 read and written as numbers, Booleans as 1 and 0.
class TORVOUITreeListNode : public TORVOUITreeListCustomAdapter, public virtual IORVOUITreeListNode {
    DECLARE_CLASS(TORVOUITreeListNode, TORVOUITreeListCustomAdapter)
public:
    using TORVOUITreeListCustomAdapter::TORVOUITreeListCustomAdapter;

    HRESULT Add(IORVOUITreeListNode** ANode) override;
    HRESULT ClearChildren() override;
    HRESULT FindByTag(NativeUInt ATag, LongBool ARecursive, const TGUID& IID, void** ANode) override;
    HRESULT FindByValue(Integer AColumnIndex, IORVOString* AValue, LongBool ARecursive, const TGUID& IID,
                        void** ANode) override;
    HRESULT Get(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetCount() override;
    HRESULT ClearValues() override;
    // Column indexes outside 0 to ORVOUITreeListMaxValueIndex: E_INVALIDARG.
    HRESULT GetValue(Integer AIndex, IORVOString** AValue) override;
    HRESULT SetValue(Integer AIndex, IORVOString* AValue) override;
    HRESULT GetGroup(const TGUID& IID, void** AGroup) override;

    TNUXTreeListNode* Node() const;

protected:
    // Unlike the column and the group, the node does not override MapProperties; it answers its
    // ids in these four overrides. They return nothing, so the outcome of a read or write travels
    // in AResult.
    void DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult) override;
    void DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult) override;
    void DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult) override;
    void DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult) override;
};

// The one adapter here that stands for a whole control: it overrides CreateControl with a real
// owner, and it alone overrides Hook and Unhook to receive events.
class TORVOUITreeList : public TORVOUIWinControl, public virtual IORVOUITreeList {
    DECLARE_CLASS(TORVOUITreeList, TORVOUIWinControl)
public:
    using TORVOUIWinControl::TORVOUIWinControl;

    HRESULT AddColumn(const TGUID& IID, void** AObject) override;
    HRESULT ClearColumns() override;
    HRESULT DeleteColumn(Integer AIndex) override;
    HRESULT GetColumn(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetColumnCount() override;
    HRESULT Clear() override;
    HRESULT Delete(IORVOUITreeListNode* ANode) override;
    HRESULT GetPath(IORVOUITreeListNode* ANode, IORVOString** S) override;
    HRESULT GetRootNode(const TGUID& IID, void** AObject) override;
    HRESULT MakeTop(IORVOUITreeListNode* ANode) override;
    HRESULT MakeVisible(IORVOUITreeListNode* ANode) override;
    HRESULT SetPath(IORVOString* S) override;
    HRESULT GetAbsoluteVisibleNode(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetAbsoluteVisibleNodeCount() override;
    HRESULT DeleteSelected() override;
    HRESULT SelectAll() override;
    HRESULT SelectNone() override;
    HRESULT GetFocused(const TGUID& IID, void** AObject) override;
    HRESULT SetFocused(IUnknown* AObject) override;
    HRESULT GetSelected(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetSelectedCount() override;
    HRESULT GetEditingCell(Integer* AColumnIndex, Integer* ARowIndex) override;
    HRESULT StartEditing(IORVOUITreeListColumn* AColumn) override;
    HRESULT StopEditing() override;
    HRESULT GroupBy(IORVOUITreeListColumn* AColumn, LongBool AResetPrevSortingParams) override;
    HRESULT GetGroup(Integer AIndex, const TGUID& IID, void** AObject) override;
    Integer GetGroupCount() override;
    HRESULT Regroup() override;
    HRESULT ResetGrouppingParams() override;
    HRESULT ResetSortingParams() override;
    HRESULT Resort() override;
    HRESULT SortBy(IORVOUITreeListColumn* AColumn, Cardinal AFlags, LongBool AResetPrevSortingParams) override;
    HRESULT ConfigLoad(IORVOConfig* AConfig, IORVOString* AKey) override;
    HRESULT ConfigSave(IORVOConfig* AConfig, IORVOString* AKey) override;

    TNUXCustomTreeList* TreeList() const;

protected:
    TObject* CreateControl(TComponent* AOwner) override;
    // Hook and Unhook have to stay mirror images. A handler connected here but not disconnected
    // there would leave the control calling into an adapter that may be gone.
    void Hook() override;
    void Unhook() override;
    void MapProperties() override;

private:
    // Gives the handlers the list under the interface type that the events take as Sender.
    IORVOUITreeList* TreeSender() { return this; }
    // What AFunc answers for a live control, on the main thread.
    template <class F>
    HRESULT Checked(F&& AFunc)
    {
        // CheckAccess is evaluated before the functor can run, so the control should be fetched
        // inside the functor and not before the call.
        return CheckedCall(CheckAccess(), std::forward<F>(AFunc));
    }
    // Serves both directions, with ASave telling which, so the key is read by one set of rules. A
    // key of Main\Tree means section Main and item Tree, while Main alone names just the section.
    HRESULT Config(IORVOConfig* AConfig, IORVOString* AKey, bool ASave);

    // OnColumnClick has no Handled argument, so a plug-in learns of the click but has no say in
    // AHandled.
    void TreeColumnClick(TObject*, Integer AIndex, bool& AHandled);
    void TreeFocusedColumnChanged(TObject*);
    void TreeFocusedNodeChanged(TObject*);
    // The control passes its own node, the event wants an interface, so an adapter for the node is
    // needed before the plug-in can be called.
    void TreeNodeChecked(TObject*, TNUXTreeListNode* ANode);
    void TreeNodeDblClicked(TObject*, TNUXTreeListNode* ANode);
    void TreeSelectionChanged(TObject*);
    void TreeSorted(TObject*);
    void TreeCalculated(TObject*);
    // The control's flag is a bool and the event's a LongBool. A reference to one cannot stand in
    // for the other, so the value has to pass through a local and be copied back after the call.
    void TreeCustomDrawNode(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode, bool& AHandled);
    void TreeCustomDrawNodeCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                TNUXTreeListColumn* AColumn, bool& AHandled);
    void TreeGetNodeBackground(TObject*, TNUXTreeListNode* ANode, TColor& AColor);
    // The control expects an editor component, whereas OnEditing answers with Allow alone. A
    // refusal therefore has to be expressed through the result and AHandled.
    TComponent* TreeEditCreate(TObject*, const TNUXInplaceInfo& AParams, bool& AHandled);
    // The control names the cell by column and row, but OnEditApply takes a node, so the row must
    // first be resolved to its node. The text also has to be wrapped in an IORVOString and read
    // back, since the handler may have put another string in its place.
    void TreeEditApply(TObject*, Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue);
    void TreeDragSorting(TObject*);
    // AMode is the control's enumeration and the event's Mode a plain number. If the enumeration
    // changes, the numbers plug-ins receive must still keep their meaning.
    void TreeDragSortingNodeOver(TObject*, TNUXTreeListNode* ANode, TNUXTreeListDropTargetInsertMode AMode,
                                 bool& AAllowed);
};
