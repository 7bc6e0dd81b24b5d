/*
 * Adapts a tree list with its columns, groups and nodes to plug-in interfaces. Objects leave as
 * adapters, which TORVOCoreAdaptersMap finds for the IID asked for, and come back through
 * ExtractObjectOrRaise, which checks their class. Most properties are mapped from an ID to a named
 * property, while nodes answer theirs in switches. Hook connects the control's events to the Tree
 * handlers, which adapt the arguments, call the plug-in's matching events interface and copy its
 * answers back; Unhook disconnects them. Methods that return an object or string clear the result
 * before access is checked, and counts are -1 when access is refused.
 */
#include "Core/ORVO.Core.Services.GUI.Controls.TreeList.h"

#include "NUX/Base/NUX.FileFormats.INI.h"

IMPLEMENT_CLASS(TORVOUITreeListCustomAdapter)
IMPLEMENT_CLASS(TORVOUITreeListColumn,
                [](TClassBuilder<TORVOUITreeListColumn>& c) { c.Implements<IORVOUITreeListColumn>(); })
IMPLEMENT_CLASS(TORVOUITreeListGroup, [](TClassBuilder<TORVOUITreeListGroup>& c) { c.Implements<IORVOUITreeListGroup>(); })
IMPLEMENT_CLASS(TORVOUITreeListNode, [](TClassBuilder<TORVOUITreeListNode>& c) { c.Implements<IORVOUITreeListNode>(); })
IMPLEMENT_CLASS(TORVOUITreeList, [](TClassBuilder<TORVOUITreeList>& c) { c.Implements<IORVOUITreeList>(); })

namespace {

// The adapter of a tree-list object queried for IID; E_NOINTERFACE for nil.
HRESULT TreeAdapterOf(TObject* AObject, const TGUID& IID, void** AResult)
{
    return TORVOCoreAdaptersMap::GetAdapter(AObject, IID, AResult);
}

// The adapter of a tree-list object as I, nil when there is none.
template <class I>
TComPtr<I> TreeAdapterAs(TObject* AObject)
{
    void* p = nullptr;
    TComPtr<I> result;
    // The pointer comes back with a reference already counted, so Attach takes it over without
    // adding one. The cast from void* holds because the query was made for I's own IID.
    if (AObject && Succeeded(TORVOCoreAdaptersMap::GetAdapter(AObject, I::IID, &p)))
        result.Attach(static_cast<I*>(p));
    return result;
}

template <class T>
T* TreeObjectOf(IUnknown* AAdapter)
{
    // ExtractObjectOrRaise is given T's class to check against, which is what makes the
    // static_cast valid. Callers that cannot work without an object pass the result on through
    // TreeNeeded.
    return static_cast<T*>(ExtractObjectOrRaise(AAdapter, T::StaticClass()));
}

// Raises for a missing node, column or index.
template <class T>
T* TreeNeeded(T* AObject)
{
    if (!AObject)
        throw EArgumentException(u"No such tree-list object");
    return AObject;
}

TNUXTreeListNode* TreeListItem(TNUXTreeListNodeList* AList, Integer AIndex)
{
    // Valid indexes run from 0 to Count - 1: with three nodes, 2 is the last, and 3 or -1 raises
    // before the list is touched.
    if (AIndex < 0 || AIndex >= AList->Count())
        throw EListError(u"List index out of bounds");
    return AList->Items(AIndex);
}

// Plug-ins address node properties by these numbers, so they must keep their values. The visible
// index, the children's check state and the level can only be read: DoSetValueAsVariant has no
// case for them and answers E_INVALIDARG.
constexpr Integer NodePropVisibleIndex = 0;
constexpr Integer NodePropCheckMarkEnabled = 1;
constexpr Integer NodePropChecked = 2;
constexpr Integer NodePropChildrenCheckState = 3;
constexpr Integer NodePropExpanded = 4;
constexpr Integer NodePropImageIndex = 5;
constexpr Integer NodePropIndex = 6;
constexpr Integer NodePropLevel = 7;
constexpr Integer NodePropSelected = 8;
constexpr Integer NodePropTag = 9;

} // namespace

// --- Columns and groups ---------------------------------------------------------------

void TORVOUITreeListColumn::MapProperties()
{
    // All names are looked up on the column itself. An ID means something only together with its
    // adapter class: the caption is 2 here but 1 on a group.
    TObject* column = FObjectRef;
    MapProperty(1, u"CanResize", column);
    MapProperty(2, u"Caption", column);
    MapProperty(3, u"DrawIndex", column);
    MapProperty(4, u"ImageIndex", column);
    MapProperty(5, u"Index", column);
    MapProperty(6, u"TextAlign", column);
    MapProperty(7, u"TextVisible", column);
    MapProperty(8, u"Visible", column);
    MapProperty(9, u"Width", column);
}

TNUXTreeListGroup* TORVOUITreeListGroup::Group() const { return static_cast<TNUXTreeListGroup*>(FObjectRef); }

void TORVOUITreeListGroup::MapProperties()
{
    MapProperty(1, u"Caption", Group());
    MapProperty(2, u"CheckBoxState", Group());
    MapProperty(3, u"Expanded", Group());
    MapProperty(4, u"Index", Group());
    MapProperty(5, u"Selected", Group());
}

HRESULT TORVOUITreeListGroup::Get(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    // Links() is the group's node list, so AIndex counts nodes within this group, not rows of the
    // tree. The caller's IID is asked of the node's adapter.
    return CheckedCall(CheckAccess(),
                       [&] { return TreeAdapterOf(TreeListItem(Group()->Links(), AIndex), IID, AObject); });
}

Integer TORVOUITreeListGroup::GetCount() { return Succeeded(CheckAccess()) ? Group()->Links()->Count() : -1; }

// --- Nodes ---------------------------------------------------------------------------------

TNUXTreeListNode* TORVOUITreeListNode::Node() const { return static_cast<TNUXTreeListNode*>(FObjectRef); }

HRESULT TORVOUITreeListNode::Add(IORVOUITreeListNode** ANode)
{
    if (!ANode)
        return E_POINTER;
    *ANode = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        // The child is created first and then looked up as an adapter. Reading ANode as void** is
        // sound because the IID passed is that of the type ANode points to.
        return TreeAdapterOf(Node()->AddChild(), IORVOUITreeListNode::IID, reinterpret_cast<void**>(ANode));
    });
}

HRESULT TORVOUITreeListNode::ClearChildren()
{
    return CheckedCall(CheckAccess(), [&] {
        Node()->DeleteChildren();
        return S_OK;
    });
}

HRESULT TORVOUITreeListNode::FindByTag(NativeUInt ATag, LongBool ARecursive, const TGUID& IID, void** ANode)
{
    if (!ANode)
        return E_POINTER;
    *ANode = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        TNUXTreeListNode* found = nullptr;
        // No match gives E_FAIL with ANode still nil. A match can still fail afterwards, in
        // TreeAdapterOf, when its adapter does not offer the IID asked for.
        if (!Node()->Find(found, NativeInt(ATag), ARecursive != 0))
            return E_FAIL;
        return TreeAdapterOf(found, IID, ANode);
    });
}

HRESULT TORVOUITreeListNode::FindByValue(Integer AColumnIndex, IORVOString* AValue, LongBool ARecursive,
                                         const TGUID& IID, void** ANode)
{
    if (!ANode)
        return E_POINTER;
    *ANode = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        TNUXTreeListNode* found = nullptr;
        // The control's Find takes the value before the column, the reverse of this method's
        // parameters. Having no match is reported as in FindByTag.
        if (!Node()->Find(found, IORVOStringToString(AValue), AColumnIndex, ARecursive != 0))
            return E_FAIL;
        return TreeAdapterOf(found, IID, ANode);
    });
}

HRESULT TORVOUITreeListNode::Get(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        TNUXTreeListNode* node = Node();
        TNUXTreeListNode* target = nullptr;
        // Values from 0 up are children, and three negative ones are relatives of this node. With
        // two children, 1 is the last child, while 2 and -4 return E_NOINTERFACE. A missing
        // sibling or parent leaves target nil, for which TreeAdapterOf gives the same code, so
        // callers need only one test for "nothing there".
        switch (AIndex) {
        case -3: target = node->PrevSibling(); break;
        case -2: target = node->NextSibling(); break;
        // The root is no node of the plug-in's.
        case -1: target = node->IsTopLevel() ? nullptr : node->Parent(); break;
        default:
            if (AIndex < 0 || AIndex >= node->ChildrenCount())
                return E_NOINTERFACE;
            target = node->Children(AIndex);
        }
        return TreeAdapterOf(target, IID, AObject);
    });
}

// Counts what Get accepts as non-negative indexes, so a loop from 0 to GetCount() - 1 visits each
// child; -1 makes such a loop do nothing.
Integer TORVOUITreeListNode::GetCount() { return Succeeded(CheckAccess()) ? Node()->ChildrenCount() : -1; }

HRESULT TORVOUITreeListNode::ClearValues()
{
    return CheckedCall(CheckAccess(), [&] {
        Node()->DeleteValues();
        return S_OK;
    });
}

HRESULT TORVOUITreeListNode::GetValue(Integer AIndex, IORVOString** AValue)
{
    if (!AValue)
        return E_POINTER;
    *AValue = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        // The maximum itself is still a valid index, hence the > and not >=. SetValue applies the
        // same bounds, so whatever index can be written can also be read.
        if (AIndex < 0 || AIndex > ORVOUITreeListMaxValueIndex)
            return E_INVALIDARG;
        *AValue = ORVOString(Node()->Values(AIndex)).Detach();
        return S_OK;
    });
}

HRESULT TORVOUITreeListNode::SetValue(Integer AIndex, IORVOString* AValue)
{
    return CheckedCall(CheckAccess(), [&] {
        // A value pads the node's list up to its column.
        if (AIndex < 0 || AIndex > ORVOUITreeListMaxValueIndex)
            return E_INVALIDARG;
        // Reached only with an index inside the bounds, which also limits how far one call can
        // lengthen the node's value list.
        Node()->SetValues(AIndex, IORVOStringToString(AValue));
        return S_OK;
    });
}

HRESULT TORVOUITreeListNode::GetGroup(const TGUID& IID, void** AGroup)
{
    if (!AGroup)
        return E_POINTER;
    *AGroup = nullptr;
    // A node that belongs to no group yields a nil group, and so E_NOINTERFACE with AGroup nil.
    return CheckedCall(CheckAccess(), [&] { return TreeAdapterOf(Node()->Group(), IID, AGroup); });
}

void TORVOUITreeListNode::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    TNUXTreeListNode* node = Node();
    // Flags go out as the integers 1 and 0, not as Boolean variants. An unknown ID leaves AValue
    // alone and reports E_INVALIDARG; the known ones leave AResult as it came in.
    switch (AID) {
    case NodePropVisibleIndex: AValue = Variant(node->AbsoluteVisibleIndex()); break;
    case NodePropCheckMarkEnabled: AValue = Variant(Integer(node->CheckMarkEnabled() ? 1 : 0)); break;
    case NodePropChecked: AValue = Variant(Integer(node->Checked() ? 1 : 0)); break;
    case NodePropChildrenCheckState: AValue = Variant(Integer(node->ChildrenCheckState())); break;
    case NodePropExpanded: AValue = Variant(Integer(node->Expanded() ? 1 : 0)); break;
    case NodePropImageIndex: AValue = Variant(node->ImageIndex()); break;
    case NodePropIndex: AValue = Variant(node->Index()); break;
    case NodePropLevel: AValue = Variant(node->Level()); break;
    case NodePropSelected: AValue = Variant(Integer(node->Selected() ? 1 : 0)); break;
    // Narrowed to 32 bits just as in DoGetValueAsInt64, so both ways of reading give the same tag.
    case NodePropTag: AValue = Variant(Integer(node->Tag())); break;
    default: AResult = E_INVALIDARG;
    }
}

// Only the tag is answered here, the other IDs go to the base class. A tag whose low 32 bits are
// all set reads as -1, not as 4294967295.
void TORVOUITreeListNode::DoGetValueAsInt64(Integer AID, Int64& AValue, HRESULT& AResult)
{
    // The tag is 32 bits wide for plug-ins, sign-extended.
    if (AID == NodePropTag)
        AValue = Int64(Integer(Node()->Tag()));
    else
        TORVOUITreeListCustomAdapter::DoGetValueAsInt64(AID, AValue, AResult);
}

void TORVOUITreeListNode::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    TNUXTreeListNode* node = Node();
    // For the flags any nonzero integer means true. An ID without a case, read-only ones included,
    // changes nothing on the node and sets E_INVALIDARG.
    switch (AID) {
    case NodePropCheckMarkEnabled: node->SetCheckMarkEnabled(AValue.AsInteger() != 0); break;
    case NodePropChecked: node->SetChecked(AValue.AsInteger() != 0); break;
    case NodePropExpanded: node->SetExpanded(AValue.AsInteger() != 0); break;
    case NodePropImageIndex: node->SetImageIndex(AValue.AsInteger()); break;
    case NodePropIndex: node->SetIndex(AValue.AsInteger()); break;
    case NodePropSelected: node->SetSelected(AValue.AsInteger() != 0); break;
    // Read as 64 bits so that an unsigned 32-bit tag gets this far intact, then cut to the low
    // half and sign-extended: 4294967295 is stored as -1, and 4294967301 as 5.
    case NodePropTag: node->SetTag(NativeInt(Integer(Cardinal(UInt64(AValue.AsInt64()))))); break;
    default: AResult = E_INVALIDARG;
    }
}

// Narrows the tag by the same chain of casts as the variant setter, so the stored tag does not
// depend on which of the two a plug-in uses.
void TORVOUITreeListNode::DoSetValueAsInt64(Integer AID, Int64 AValue, HRESULT& AResult)
{
    if (AID == NodePropTag)
        Node()->SetTag(NativeInt(Integer(Cardinal(UInt64(AValue))))); // the low 32 bits
    else
        TORVOUITreeListCustomAdapter::DoSetValueAsInt64(AID, AValue, AResult);
}

// --- The tree list ----------------------------------------------------------------------------

TNUXCustomTreeList* TORVOUITreeList::TreeList() const { return static_cast<TNUXCustomTreeList*>(FObjectRef); }

// The concrete class is named only here. The other methods reach the control through TreeList() as
// a TNUXCustomTreeList.
TObject* TORVOUITreeList::CreateControl(TComponent* AOwner) { return New<TNUXTreeList>(AOwner); }

void TORVOUITreeList::MapProperties()
{
    // The base maps its own properties first; the tree list's start at 31.
    TORVOUIWinControl::MapProperties();
    TNUXCustomTreeList* tree = TreeList();
    // The target object matters as much as the name, since some names recur: Height is 42 for the
    // columns and 57 for the nodes, Images 43 and 59. A wrong target would map the ID to another
    // part of the tree.
    TObject* behavior = tree->OptionsBehavior();
    TObject* view = tree->OptionsView();
    TObject* columns = tree->OptionsView()->Columns();
    TObject* nodes = tree->OptionsView()->Nodes();
    MapProperty(31, u"Deleting", behavior);
    MapProperty(32, u"Editing", behavior);
    MapProperty(33, u"FocusCell", tree->OptionsSelection());
    MapProperty(34, u"MultiSelect", tree->OptionsSelection());
    MapProperty(35, u"ColumnOrder", tree->OptionsCustomizing());
    MapProperty(36, u"ColumnVisibility", tree->OptionsCustomizing());
    // Checking a node checks its sub-nodes.
    MapProperty(37, u"AutoCheckChildren", behavior);
    MapProperty(38, u"Borders", view);
    MapProperty(39, u"CellHints", behavior);
    MapProperty(40, u"CheckBoxes", view);
    MapProperty(41, u"AutoWidth", columns);
    MapProperty(42, u"Height", columns);
    MapProperty(43, u"Images", columns);
    MapProperty(44, u"Visible", columns);
    MapProperty(45, u"DragSorting", behavior);
    MapProperty(46, u"DragSortingAllowChangeLevel", behavior);
    // Numbering resumes at 50; 47 to 49 have no mapping here.
    MapProperty(50, u"GridLines", nodes);
    MapProperty(51, u"GroupHeight", view);
    MapProperty(52, u"Groups", behavior);
    MapProperty(53, u"GroupsAllowCollapse", behavior);
    MapProperty(54, u"GroupsFocusOnClick", behavior);
    MapProperty(55, u"HotTrack", behavior);
    MapProperty(56, u"IncSearchColumnIndex", behavior);
    MapProperty(57, u"Height", nodes);
    MapProperty(58, u"ImageAlignment", nodes);
    MapProperty(59, u"Images", nodes);
    MapProperty(60, u"SortingMode", behavior);
}

void TORVOUITreeList::Hook()
{
    TORVOUIWinControl::Hook();
    TNUXCustomTreeList* tree = TreeList();
    using T = TORVOUITreeList;
    // Each event set here is cleared in Unhook. A new one has to be added in both places, or the
    // control would keep a handler pointing at this adapter after it has let go.
    tree->SetOnColumnClick(TNUXTreeListColumnClickEvent(this, &T::TreeColumnClick));
    tree->SetOnFocusedColumnChanged(TNotifyEvent(this, &T::TreeFocusedColumnChanged));
    tree->SetOnFocusedNodeChanged(TNotifyEvent(this, &T::TreeFocusedNodeChanged));
    tree->SetOnNodeChecked(TNUXTreeListNodeEvent(this, &T::TreeNodeChecked));
    tree->SetOnNodeDblClicked(TNUXTreeListNodeEvent(this, &T::TreeNodeDblClicked));
    tree->SetOnSelectionChanged(TNotifyEvent(this, &T::TreeSelectionChanged));
    tree->SetOnSorted(TNotifyEvent(this, &T::TreeSorted));
    tree->SetOnCalculated(TNotifyEvent(this, &T::TreeCalculated));
    tree->SetOnCustomDrawNode(TNUXTreeListCustomDrawNodeEvent(this, &T::TreeCustomDrawNode));
    tree->SetOnCustomDrawNodeCell(TNUXTreeListCustomDrawNodeCellEvent(this, &T::TreeCustomDrawNodeCell));
    tree->SetOnGetNodeBackground(TNUXTreeListGetNodeBackgroundEvent(this, &T::TreeGetNodeBackground));
    tree->SetOnEditCreate(TNUXTreeListEditCreateEvent(this, &T::TreeEditCreate));
    tree->SetOnEditApply(TNUXTreeListEditApplyEvent(this, &T::TreeEditApply));
    tree->SetOnDragSorting(TNotifyEvent(this, &T::TreeDragSorting));
    tree->SetOnDragSortingNodeOver(TNUXTreeListDragSortingNodeOver(this, &T::TreeDragSortingNodeOver));
}

void TORVOUITreeList::Unhook()
{
    TNUXCustomTreeList* tree = TreeList();
    // The events are cleared before the base unhooks, the mirror image of Hook, while the control
    // is still connected to this adapter.
    tree->SetOnColumnClick({});
    tree->SetOnFocusedColumnChanged({});
    tree->SetOnFocusedNodeChanged({});
    tree->SetOnNodeChecked({});
    tree->SetOnNodeDblClicked({});
    tree->SetOnSelectionChanged({});
    tree->SetOnSorted({});
    tree->SetOnCalculated({});
    tree->SetOnCustomDrawNode({});
    tree->SetOnCustomDrawNodeCell({});
    tree->SetOnGetNodeBackground({});
    tree->SetOnEditCreate({});
    tree->SetOnEditApply({});
    tree->SetOnDragSorting({});
    tree->SetOnDragSortingNodeOver({});
    TORVOUIWinControl::Unhook();
}

HRESULT TORVOUITreeList::AddColumn(const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    // The column starts with an empty caption; the plug-in sets one through property 2 of the
    // adapter it gets back.
    return Checked([&] { return TreeAdapterOf(TreeList()->Columns()->Add(UnicodeString()), IID, AObject); });
}

HRESULT TORVOUITreeList::ClearColumns()
{
    return Checked([&] {
        TreeList()->Columns()->Clear();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::DeleteColumn(Integer AIndex)
{
    return Checked([&] {
        TreeList()->Columns()->Delete(AIndex);
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GetColumn(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return Checked([&] { return TreeAdapterOf(TreeList()->Columns()->Items(AIndex), IID, AObject); });
}

// Refused access gives -1, so 0 reliably means a tree list without columns.
Integer TORVOUITreeList::GetColumnCount() { return Succeeded(CheckAccess()) ? TreeList()->Columns()->Count() : -1; }

HRESULT TORVOUITreeList::Clear()
{
    return Checked([&] {
        TreeList()->Clear();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::Delete(IORVOUITreeListNode* ANode)
{
    return Checked([&] {
        // Frees the node object itself, not just its adapter. TreeNeeded stands in between, so a
        // nil node raises an error instead of passing as a successful delete.
        Free(TreeNeeded(TreeObjectOf<TNUXTreeListNode>(ANode)));
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GetPath(IORVOUITreeListNode* ANode, IORVOString** S)
{
    if (!S)
        return E_POINTER;
    *S = nullptr;
    // TreeNeeded raises before the control is asked for a path, in which case S keeps the nil set
    // above. On success the caller owns the string's reference.
    return Checked([&] {
        *S = ORVOString(TreeList()->GetPath(TreeNeeded(TreeObjectOf<TNUXTreeListNode>(ANode)))).Detach();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GetRootNode(const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    // The way for a plug-in to reach the root, which a top-level node does not give as its parent
    // when asked through Get with -1.
    return Checked([&] { return TreeAdapterOf(TreeList()->RootNode(), IID, AObject); });
}

HRESULT TORVOUITreeList::MakeTop(IORVOUITreeListNode* ANode)
{
    return Checked([&] {
        // A missing node raises here and is not handed to the control, as in the other methods
        // that take a node.
        TreeList()->MakeTop(TreeNeeded(TreeObjectOf<TNUXTreeListNode>(ANode)));
        return S_OK;
    });
}

HRESULT TORVOUITreeList::MakeVisible(IORVOUITreeListNode* ANode)
{
    return Checked([&] {
        TreeList()->MakeVisible(TreeNeeded(TreeObjectOf<TNUXTreeListNode>(ANode)));
        return S_OK;
    });
}

HRESULT TORVOUITreeList::SetPath(IORVOString* S)
{
    return Checked([&] {
        TreeList()->SetPath(IORVOStringToString(S));
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GetAbsoluteVisibleNode(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    // AIndex is a position in AbsoluteVisibleNodes, the same list in which the editing handlers
    // look up their row index. It shifts whenever that list changes, so it does not identify a
    // node for long.
    return Checked([&] { return TreeAdapterOf(TreeListItem(TreeList()->AbsoluteVisibleNodes(), AIndex), IID, AObject); });
}

Integer TORVOUITreeList::GetAbsoluteVisibleNodeCount()
{
    // The upper limit for GetAbsoluteVisibleNode: valid indexes end one below it.
    return Succeeded(CheckAccess()) ? TreeList()->AbsoluteVisibleNodes()->Count() : -1;
}

HRESULT TORVOUITreeList::DeleteSelected()
{
    return Checked([&] {
        TreeList()->DeleteSelected();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::SelectAll()
{
    return Checked([&] {
        TreeList()->SelectAll();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::SelectNone()
{
    return Checked([&] {
        TreeList()->SelectNone();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GetFocused(const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return Checked([&] {
        TNUXCustomTreeList* tree = TreeList();
        // The IID chooses which focus is meant, not just which interface is returned. Anything
        // other than the group or column IID is asked of the focused node, and where nothing is
        // focused the nil object gives E_NOINTERFACE.
        if (IID == IORVOUITreeListGroup::IID)
            return TreeAdapterOf(tree->FocusedGroup(), IID, AObject);
        if (IID == IORVOUITreeListColumn::IID)
            return TreeAdapterOf(tree->FocusedColumn(), IID, AObject);
        return TreeAdapterOf(tree->FocusedNode(), IID, AObject);
    });
}

HRESULT TORVOUITreeList::SetFocused(IUnknown* AObject)
{
    return Checked([&] {
        // Extracted as a plain TObject because a column, a group or a node is accepted; the class
        // test that other methods leave to TreeObjectOf follows below.
        TObject* object = TreeNeeded(ExtractObjectOrRaise(AObject, TObject::StaticClass()));
        TNUXCustomTreeList* tree = TreeList();
        // The object's real class picks the setter, at most one of which runs. An object of
        // another class moves no focus, and the call still returns S_OK.
        if (auto* column = dynamic_cast<TNUXTreeListColumn*>(object))
            tree->SetFocusedColumn(column);
        else if (auto* group = dynamic_cast<TNUXTreeListGroup*>(object))
            tree->SetFocusedGroup(group);
        else if (auto* node = dynamic_cast<TNUXTreeListNode*>(object))
            tree->SetFocusedNode(node);
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GetSelected(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return Checked([&] {
        // Checked here, so a bad index returns E_UNEXPECTED and does not raise: with two nodes
        // selected, 0 and 1 are valid and 2 is not. The position is one within the selection, not
        // a row.
        if (AIndex < 0 || AIndex >= TreeList()->SelectedCount())
            return E_UNEXPECTED;
        return TreeAdapterOf(TreeList()->Selected(AIndex), IID, AObject);
    });
}

Integer TORVOUITreeList::GetSelectedCount() { return Succeeded(CheckAccess()) ? TreeList()->SelectedCount() : -1; }

HRESULT TORVOUITreeList::GetEditingCell(Integer* AColumnIndex, Integer* ARowIndex)
{
    // Both pointers are required, even by a caller interested in one of them.
    if (!AColumnIndex || !ARowIndex)
        return E_POINTER;
    return Checked([&] {
        TNUXTreeListSubClassEditingController* editing = TreeList()->EditingController();
        // Without an active edit the result is E_FAIL and the two outputs are not written, so a
        // caller must look at the result before using them.
        if (!editing->IsEditing())
            return E_FAIL;
        *AColumnIndex = editing->ColumnIndex();
        *ARowIndex = editing->RowIndex();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::StartEditing(IORVOUITreeListColumn* AColumn)
{
    return Checked([&] {
        // The column is needed to start; nil raises before the control begins to edit.
        TreeList()->StartEditing(TreeNeeded(TreeObjectOf<TNUXTreeListColumn>(AColumn)));
        return S_OK;
    });
}

HRESULT TORVOUITreeList::StopEditing()
{
    return Checked([&] {
        // The edit ends through the controller's Cancel, not by applying the value.
        TreeList()->EditingController()->Cancel();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GroupBy(IORVOUITreeListColumn* AColumn, LongBool AResetPrevSortingParams)
{
    return Checked([&] {
        // The column goes to the control as extracted, without the TreeNeeded test that SortBy
        // makes.
        TreeList()->GroupBy(TreeObjectOf<TNUXTreeListColumn>(AColumn), AResetPrevSortingParams != 0);
        return S_OK;
    });
}

HRESULT TORVOUITreeList::GetGroup(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    return Checked([&] {
        // Same rule as in GetSelected: an index outside 0 to GroupCount() - 1 returns
        // E_UNEXPECTED, and AObject stays nil.
        if (AIndex < 0 || AIndex >= TreeList()->GroupCount())
            return E_UNEXPECTED;
        return TreeAdapterOf(TreeList()->Group(AIndex), IID, AObject);
    });
}

Integer TORVOUITreeList::GetGroupCount() { return Succeeded(CheckAccess()) ? TreeList()->GroupCount() : -1; }

HRESULT TORVOUITreeList::Regroup()
{
    return Checked([&] {
        TreeList()->Regroup();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::ResetGrouppingParams()
{
    return Checked([&] {
        TreeList()->ResetGrouppingParams();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::ResetSortingParams()
{
    return Checked([&] {
        TreeList()->ResetSortingParams();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::Resort()
{
    return Checked([&] {
        TreeList()->Resort();
        return S_OK;
    });
}

HRESULT TORVOUITreeList::SortBy(IORVOUITreeListColumn* AColumn, Cardinal AFlags, LongBool AResetPrevSortingParams)
{
    return Checked([&] {
        auto* column = TreeNeeded(TreeObjectOf<TNUXTreeListColumn>(AColumn));
        // 0 names no direction and leaves it to the control's own overload. 2 sorts descending,
        // and every other value, such as 1 or 3, ascending.
        if (AFlags == 0)
            TreeList()->SortBy(column, AResetPrevSortingParams != 0);
        else
            TreeList()->SortBy(column, AFlags == 2 ? sdDescending : sdAscending, AResetPrevSortingParams != 0);
        return S_OK;
    });
}

HRESULT TORVOUITreeList::Config(IORVOConfig* AConfig, IORVOString* AKey, bool ASave)
{
    return Checked([&] {
        const UnicodeString key = IORVOStringToString(AKey);
        // The key splits at its first backslash, and later ones stay in the item:
        // "Lists\Main\Left" gives section "Lists" and item "Main\Left". Without a backslash find
        // returns npos, so the whole key is the section and the item is empty.
        const size_t slash = key.find(u'\\');
        const UnicodeString section = key.substr(0, slash);
        const UnicodeString item = slash == UnicodeString::npos ? UnicodeString() : key.substr(slash + 1);
        // An empty section, or a backslash with nothing after it, means there is no place to store
        // to or load from. The call then succeeds without touching the tree or even looking at
        // AConfig. A plain "Lists" passes, its empty item being allowed.
        if (section.empty() || (slash != UnicodeString::npos && item.empty()))
            return S_OK;
        // The adapter is turned back into the INI file behind it, which the control reads or
        // writes directly. The class check is what makes the static_cast valid.
        auto* config = TreeNeeded(static_cast<TNUXIniFile*>(ExtractObjectOrRaise(AConfig, TNUXIniFile::StaticClass())));
        if (ASave)
            TreeList()->ConfigSave(config, section, item);
        else
            TreeList()->ConfigLoad(config, section, item);
        return S_OK;
    });
}

HRESULT TORVOUITreeList::ConfigLoad(IORVOConfig* AConfig, IORVOString* AKey) { return Config(AConfig, AKey, false); }

HRESULT TORVOUITreeList::ConfigSave(IORVOConfig* AConfig, IORVOString* AKey) { return Config(AConfig, AKey, true); }

// --- Events ------------------------------------------------------------------------------------

void TORVOUITreeList::TreeColumnClick(TObject*, Integer AIndex, bool&)
{
    // The handled flag stays: the tree list still sorts by the column.
    if (auto events = Events<IORVOUITreeListEvents>())
        events->OnColumnClick(TreeSender(), AIndex);
}

void TORVOUITreeList::TreeFocusedColumnChanged(TObject*)
{
    // The events interface is asked for anew each time, and a plug-in that does not offer it is
    // skipped. The other handlers follow the same pattern, some with other events interfaces.
    if (auto events = Events<IORVOUITreeListEvents>())
        events->OnFocusedColumnChanged(TreeSender());
}

void TORVOUITreeList::TreeFocusedNodeChanged(TObject*)
{
    if (auto events = Events<IORVOUITreeListEvents>())
        events->OnFocusedNodeChanged(TreeSender());
}

void TORVOUITreeList::TreeNodeChecked(TObject*, TNUXTreeListNode* ANode)
{
    auto events = Events<IORVOUITreeListEvents>();
    // The adapter is looked up only when there is someone to tell. A node without one drops the
    // event, so the plug-in does not get a nil node here. The smart pointer holds the adapter
    // until the call is over.
    auto node = events ? TreeAdapterAs<IORVOUITreeListNode>(ANode) : nullptr;
    if (node)
        events->OnNodeChecked(TreeSender(), node.Get());
}

void TORVOUITreeList::TreeNodeDblClicked(TObject*, TNUXTreeListNode* ANode)
{
    auto events = Events<IORVOUITreeListEvents>();
    // Guarded as in TreeNodeChecked: no events interface or no node adapter, no call.
    auto node = events ? TreeAdapterAs<IORVOUITreeListNode>(ANode) : nullptr;
    if (node)
        events->OnNodeDblClicked(TreeSender(), node.Get());
}

void TORVOUITreeList::TreeSelectionChanged(TObject*)
{
    if (auto events = Events<IORVOUITreeListEvents>())
        events->OnSelectionChanged(TreeSender());
}

void TORVOUITreeList::TreeSorted(TObject*)
{
    if (auto events = Events<IORVOUITreeListEvents>())
        events->OnSorted(TreeSender());
}

void TORVOUITreeList::TreeCalculated(TObject*)
{
    if (auto events = Events<IORVOUITreeListEvents>())
        events->OnCalculated(TreeSender());
}

void TORVOUITreeList::TreeCustomDrawNode(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                         bool& AHandled)
{
    // Drawing has an events interface of its own, so a plug-in without it costs each painted node
    // just this query. Returning early leaves AHandled as the control set it.
    auto events = Events<IORVOUITreeListDrawEvents>();
    auto node = events ? TreeAdapterAs<IORVOUITreeListNode>(ANode) : nullptr;
    if (!node)
        return;
    // Starts as false, so a handler that does not claim the drawing leaves it to the control. The
    // plug-in draws on the canvas through its raw handle.
    LongBool handled = 0;
    events->OnCustomDrawNode(TreeSender(), ACanvas->Handle(), R, node.Get(), handled);
    AHandled = handled != 0;
}

void TORVOUITreeList::TreeCustomDrawNodeCell(TObject*, TCanvas* ACanvas, const TRect& R, TNUXTreeListNode* ANode,
                                             TNUXTreeListColumn* AColumn, bool& AHandled)
{
    auto events = Events<IORVOUITreeListDrawEvents>();
    auto node = events ? TreeAdapterAs<IORVOUITreeListNode>(ANode) : nullptr;
    if (!node)
        return;
    LongBool handled = 0;
    // The node must have an adapter, but the column may arrive as nil. Its temporary smart pointer
    // lives until the end of this statement, and so through the whole call.
    events->OnCustomDrawNodeCell(TreeSender(), ACanvas->Handle(), R, node.Get(),
                                 TreeAdapterAs<IORVOUITreeListColumn>(AColumn).Get(), handled);
    AHandled = handled != 0;
}

void TORVOUITreeList::TreeGetNodeBackground(TObject*, TNUXTreeListNode* ANode, TColor& AColor)
{
    auto events = Events<IORVOUITreeListDrawEvents>();
    auto node = events ? TreeAdapterAs<IORVOUITreeListNode>(ANode) : nullptr;
    if (!node)
        return;
    // Seeded with the current colour, so a handler that does not touch it keeps that colour. The
    // plug-in sees the colour as a plain 32-bit number.
    Cardinal color = Cardinal(AColor);
    events->OnGetNodeBackground(TreeSender(), node.Get(), color);
    AColor = TColor(color);
}

TComponent* TORVOUITreeList::TreeEditCreate(TObject*, const TNUXInplaceInfo& AParams, bool& AHandled)
{
    // Does not supply an editor, it only asks for permission. The result is nil on every path, and
    // AHandled is set only on a refusal; without an events interface or a node adapter the control
    // goes on as if nobody had been asked.
    auto events = Events<IORVOUITreeListEditingEvents>();
    if (!events)
        return nullptr;
    TNUXTreeListNodeList* rows = TreeList()->AbsoluteVisibleNodes();
    // The event gives a row number while the plug-in expects a node, so the row is looked up among
    // the visible nodes. A row outside the list becomes nil, and then no question is asked.
    TNUXTreeListNode* row = AParams.RowIndex >= 0 && AParams.RowIndex < rows->Count() ? rows->Items(AParams.RowIndex)
                                                                                      : nullptr;
    auto node = TreeAdapterAs<IORVOUITreeListNode>(row);
    if (!node)
        return nullptr;
    // Editing is allowed unless the handler sets this to zero.
    LongBool allow = -1;
    events->OnEditing(TreeSender(), node.Get(), AParams.ColumnIndex, allow);
    if (!allow)
        AHandled = true; // no editor, so no editing
    return nullptr;
}

void TORVOUITreeList::TreeEditApply(TObject*, Integer AColumnIndex, Integer ARowIndex, UnicodeString& AValue)
{
    auto events = Events<IORVOUITreeListEditingEvents>();
    if (!events)
        return;
    // The row is turned into a node as in TreeEditCreate. If that fails, AValue keeps the text the
    // user entered.
    TNUXTreeListNodeList* rows = TreeList()->AbsoluteVisibleNodes();
    auto node = TreeAdapterAs<IORVOUITreeListNode>(ARowIndex >= 0 && ARowIndex < rows->Count() ? rows->Items(ARowIndex)
                                                                                               : nullptr);
    if (!node)
        return;
    // After Detach this raw pointer holds a reference that no wrapper releases, which is why it is
    // dropped by hand below.
    IORVOString* value = ORVOString(AValue).Detach();
    events->OnEditApply(TreeSender(), node.Get(), AColumnIndex, value);
    // Read back after the call, so the text the plug-in leaves in the string is what the control
    // goes on to apply. This has to come before the release.
    AValue = IORVOStringToString(value);
    if (value)
        value->_Release();
}

void TORVOUITreeList::TreeDragSorting(TObject*)
{
    // One drag reports twice: first to the drag-sorting interface, then as an ordinary sort. The
    // interfaces are queried separately, so a plug-in that offers just the general one still
    // learns that the order changed.
    if (auto events = Events<IORVOUITreeListDragSortingEvents>())
        events->OnDragSorting(TreeSender());
    if (auto events = Events<IORVOUITreeListEvents>())
        events->OnSorted(TreeSender());
}

void TORVOUITreeList::TreeDragSortingNodeOver(TObject*, TNUXTreeListNode* ANode, TNUXTreeListDropTargetInsertMode AMode,
                                              bool& AAllowed)
{
    auto events = Events<IORVOUITreeListDragSortingEvents>();
    auto node = events ? TreeAdapterAs<IORVOUITreeListNode>(ANode) : nullptr;
    if (!node)
        return;
    // The plug-in has its own numbering, independent of the control's enumeration: 1 is before the
    // node, 0 after it, and 2 stands for any other mode.
    const Integer mode = AMode == dtimBefore ? 1 : AMode == dtimAfter ? 0 : 2;
    // Starts from the control's own verdict, so a handler that does nothing keeps it. The plug-in
    // can forbid a drop or allow one that the control had ruled out.
    LongBool allow = AAllowed ? -1 : 0;
    events->OnDragSortingNodeOver(TreeSender(), node.Get(), mode, allow);
    AAllowed = allow != 0;
}
