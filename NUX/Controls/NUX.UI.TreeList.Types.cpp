/*
 * Nodes form a tree in which each node frees its children, points back to its parent and may be
 * linked to one group. Children can be lazy: a flag promises them, and ChildrenNeeded has the
 * engine supply them on first access, while Find and ForEach see only what is loaded. State
 * changes reach the engine as change flags or direct calls, and compound work is wrapped in one
 * update. The string node adds the value storage, a list made when first needed. Nodes use their
 * engine pointer without a null test, so the engine has to outlive them.
 */
#include "NUX/Controls/NUX.UI.TreeList.Types.h"

#include <limits>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TNUXTreeListNodeList)
IMPLEMENT_CLASS(TNUXTreeListNode, [](TClassBuilder<TNUXTreeListNode>& c) {
    c.Implements<INUXTreeNodeLink, INUXSelectableObject, INUXObjectLinksSupport, INUXExpandableObject,
                 INUXCheckableObject>();
})
IMPLEMENT_CLASS(TNUXTreeListStringNode)

namespace {
// Callers rely on this not returning: GetChildren uses its list right after the check.
[[noreturn]] void RaiseListIndexError(Integer Index)
{
    throw EListError(Format(SListIndexError, {Index}));
}
} // namespace

// --- TNUXTreeListNodeList -----------------------------------------------------------

bool TNUXTreeListNodeList::IsChild(TNUXTreeListNode* ANode) const
{
    // Being in the list is not enough: ANode must lie below one of the listed nodes.
    for (TNUXTreeListNode* node : *this)
        if (node->IsChild(ANode))
            return true;
    return false;
}

void TNUXTreeListNodeList::GetCheckUncheckInfo(Integer& ACheckedCount, Integer& AUncheckedCount) const
{
    ACheckedCount = 0;
    AUncheckedCount = 0;
    for (TNUXTreeListNode* node : *this)
        ++(node->Checked() ? ACheckedCount : AUncheckedCount);
}

void TNUXTreeListNodeList::GetCheckUncheckInfo(bool& AHasChecked, bool& AHasUnchecked) const
{
    AHasChecked = false;
    AHasUnchecked = false;
    for (TNUXTreeListNode* node : *this) {
        (node->Checked() ? AHasChecked : AHasUnchecked) = true;
        if (AHasChecked && AHasUnchecked)
            return;
    }
}

TCheckBoxState TNUXTreeListNodeList::CheckState() const
{
    bool hasChecked, hasUnchecked;
    GetCheckUncheckInfo(hasChecked, hasUnchecked);
    // A grayed node is not Checked(), so it counts as unchecked: one checked and one grayed node
    // give cbGrayed.
    if (hasChecked)
        return hasUnchecked ? cbGrayed : cbChecked;
    return cbUnchecked;
}

void TNUXTreeListNodeList::SetCheckState(TCheckBoxState Value)
{
    // The empty test must come before First(), which raises an error on an empty list.
    if (Value == cbGrayed || Count() == 0)
        return;
    detail::TreeListUpdate(First()->TreeList(), [&] {
        for (Integer i = Count() - 1; i >= 0; --i) {
            TNUXTreeListNode* node = Items(i);
            if (node->CheckMarkEnabled())
                node->SetChecked(Value == cbChecked);
        }
    });
}

// --- TNUXTreeListNode ------------------------------------------------------------------

TNUXTreeListNode::TNUXTreeListNode(INUXTreeList* ATreeList) : FTreeList(ATreeList) {}

TNUXTreeListNode::~TNUXTreeListNode()
{
    // BeforeDestruction has normally emptied this already through Clear. The list does not own
    // nodes, so freeing it alone would free no child.
    Free(FSubNodes);
}

void TNUXTreeListNode::BeforeDestruction()
{
    // The engine is told while the parent, group, children and values are all still in place.
    FTreeList->NodeRemoving(this);
    // The engine takes the node out of its parent and group; a node freed
    // behind its back must not stay listed there.
    if (FParent) {
        // The parent's list is null while its DeleteChildren runs, so no search is made then.
        if (FParent->FSubNodes)
            FParent->FSubNodes->Remove(this);
        FParent = nullptr;
    }
    SetGroup(nullptr);
    TNUXObjectLinks::Release(this);
    // Clear calls virtual methods, so it has to run here while the derived object is whole; from
    // the base destructor the derived DeleteValues would no longer be reached.
    Clear();
    inherited::BeforeDestruction();
}

HRESULT TNUXTreeListNode::QueryInterface(const TGUID& iid, void** obj)
{
    if (GetInterface(iid, obj))
        return S_OK;
    return FTreeList->QueryChildInterface(this, iid, obj);
}

void TNUXTreeListNode::DoAssign(TNUXTreeListNode* ANode)
{
    // Expects a node that Assign has just cleared, because values and children are appended. The
    // selection and the group are not copied.
    FTag = ANode->FTag;
    SetChecked(ANode->Checked());
    SetExpanded(ANode->Expanded());
    FData = ANode->FData;
    SetImageIndex(ANode->ImageIndex());
    Integer count = ANode->ValuesCount();
    SetValuesCapacity(count);
    for (Integer i = 0; i < count; ++i)
        AddValue(ANode->GetValue(i));
    // ChildrenCount loads lazy children, and each child's Assign does the same in turn, so copying
    // a node loads the whole source subtree.
    Integer children = ANode->ChildrenCount();
    for (Integer i = 0; i < children; ++i)
        AddChild()->Assign(ANode->Children(i));
}

bool TNUXTreeListNode::GetHasChildren()
{
    // The flag alone is enough, so a node can be shown as expandable before any child is loaded.
    return FHasChildren || (FSubNodes && FSubNodes->Count() > 0);
}

void TNUXTreeListNode::SetValue(Integer Index, const UnicodeString& S)
{
    throw ENotSupportedException(ClassName() + u".SetValue");
}

Integer TNUXTreeListNode::AddValue(const UnicodeString& S)
{
    Integer index = GetValuesCount();
    SetValue(index, S);
    return index;
}

void TNUXTreeListNode::Clear()
{
    detail::TreeListUpdate(FTreeList, [&] {
        DeleteChildren();
        DeleteValues();
    });
}

void TNUXTreeListNode::DeleteChildren()
{
    if (!FSubNodes)
        return;
    detail::TreeListUpdate(FTreeList, [&] {
        // Detached first, so the children's destruction searches no list.
        TNUXTreeListNodeList* list = std::exchange(FSubNodes, nullptr);
        // A child that throws does not stop the loop: the others and the list are still freed and
        // the change is reported. Only the first exception is kept and rethrown at the end.
        std::exception_ptr error;
        for (Integer i = list->Count() - 1; i >= 0; --i) {
            try {
                Free(list->Items(i));
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
        }
        Free(list);
        Changed(tlcStruct);
        if (error)
            std::rethrow_exception(error);
    });
}

TNUXTreeListNode* TNUXTreeListNode::AddChild()
{
    TNUXTreeListNode* node = nullptr;
    detail::TreeListUpdate(FTreeList, [&] {
        node = FTreeList->CreateNode();
        // Until SetParent succeeds nothing else holds the new node, so a failure has to free it
        // here.
        try {
            node->SetParent(this);
        } catch (...) {
            Free(node);
            throw;
        }
        Changed(tlcNodeStruct);
    });
    return node;
}

TNUXTreeListNode* TNUXTreeListNode::AddChild(std::initializer_list<UnicodeString> AValues)
{
    TNUXTreeListNode* node = nullptr;
    detail::TreeListUpdate(FTreeList, [&] {
        node = AddChild();
        node->AddValues(AValues);
    });
    return node;
}

Integer TNUXTreeListNode::AddValues(std::initializer_list<UnicodeString> S)
{
    Integer index = -1;
    // With 2 values stored, adding 3 puts them at 2, 3 and 4 and returns 4.
    if (S.size() == 0)
        return index;
    detail::TreeListUpdate(FTreeList, [&] {
        for (const UnicodeString& value : S)
            index = AddValue(value);
    });
    return index;
}

void TNUXTreeListNode::Assign(TNUXTreeListNode* ANode)
{
    if (ANode == this)
        return;
    // Clearing would free the source.
    if (ANode && IsChild(ANode))
        throw ENUXTreeListException(u"Cannot assign a node from its own subtree");
    // The checks above come before this because Clear cannot be undone.
    detail::TreeListUpdate(FTreeList, [&] {
        Clear();
        if (ANode)
            DoAssign(ANode);
    });
}

void TNUXTreeListNode::ChildrenNeeded()
{
    // An existing list counts as loaded, even an empty one. DeleteChildren drops the list but
    // leaves the flag, so a node with the flag set is populated again on the next access.
    if (!FHasChildren || FSubNodes)
        return;
    FTreeList->BeginLongOperation();
    try {
        detail::TreeListUpdate(FTreeList, [&] {
            // Cleared first, so a ChildrenNeeded call made while the engine populates this node
            // returns at once instead of populating it again.
            FHasChildren = false;
            FTreeList->NodePopulate(this);
            // If no children arrived, the promise is withdrawn and the node no longer counts as
            // having any.
            FHasChildren = FSubNodes && FSubNodes->Count() > 0;
        });
    } catch (...) {
        // Ended on the failure path too, since these calls nest and must stay balanced.
        FTreeList->EndLongOperation();
        throw;
    }
    FTreeList->EndLongOperation();
}

void TNUXTreeListNode::ExpandCollapseChildren(bool AExpanded, bool ARecursive)
{
    detail::TreeListUpdate(FTreeList, [&] {
        // Expanding a collapsed lazy child loads its children before ForEach goes down a level, so
        // a recursive expand also reaches nodes that were not loaded at the start. Collapsing
        // loads nothing.
        ForEach([AExpanded](TNUXTreeListNode* ANode) { ANode->SetExpanded(AExpanded); }, ARecursive);
    });
}

bool TNUXTreeListNode::IsChild(TNUXTreeListNode* ANode) const
{
    // Every listed child names its parent, so walking up is the same search.
    for (TNUXTreeListNode* node = ANode ? ANode->FParent : nullptr; node; node = node->FParent)
        if (node == this)
            return true;
    return false;
}

bool TNUXTreeListNode::Find(TNUXTreeListNode*& ANode, const TNUXTreeListNodeFindFunc& AFunc, bool ARecursive)
{
    // Set before any return: the overloads that return a node pass an uninitialised variable and
    // rely on null when nothing matches.
    ANode = nullptr;
    if (!ChildrenLoaded())
        return false;
    // The whole level is tested before going down. With A1 below A and B1 below B the order is A,
    // B, A1, B1; everything below A comes before anything below B.
    for (Integer i = 0; i < FSubNodes->Count(); ++i) {
        TNUXTreeListNode* child = FSubNodes->Items(i);
        if (AFunc(child)) {
            ANode = child;
            return true;
        }
    }
    if (ARecursive)
        for (Integer i = 0; FSubNodes && i < FSubNodes->Count(); ++i)
            if (FSubNodes->Items(i)->Find(ANode, AFunc, true))
                return true;
    return false;
}

bool TNUXTreeListNode::Find(TNUXTreeListNode*& ANode, const UnicodeString& AValue, Integer AColumnIndex,
                            bool ARecursive)
{
    return Find(
        ANode, [&](TNUXTreeListNode* node) { return WideSameText(node->GetValue(AColumnIndex), AValue); },
        ARecursive);
}

bool TNUXTreeListNode::Find(TNUXTreeListNode*& ANode, void* AData, bool ARecursive)
{
    return Find(ANode, [AData](TNUXTreeListNode* node) { return node->FData == AData; }, ARecursive);
}

bool TNUXTreeListNode::Find(TNUXTreeListNode*& ANode, NativeInt ATag, bool ARecursive)
{
    return Find(ANode, [ATag](TNUXTreeListNode* node) { return node->FTag == ATag; }, ARecursive);
}

TNUXTreeListNode* TNUXTreeListNode::Find(const UnicodeString& AValue, Integer AColumnIndex, bool ARecursive)
{
    TNUXTreeListNode* node;
    Find(node, AValue, AColumnIndex, ARecursive);
    return node;
}

TNUXTreeListNode* TNUXTreeListNode::Find(void* AData, bool ARecursive)
{
    TNUXTreeListNode* node;
    Find(node, AData, ARecursive);
    return node;
}

void TNUXTreeListNode::ForEach(const TNUXTreeListNodeForEachFunc& AFunc, bool ARecursive)
{
    if (!ChildrenLoaded())
        return;
    // Counts are read again: the procedure may change the level.
    for (Integer i = 0; FSubNodes && i < FSubNodes->Count(); ++i)
        AFunc(FSubNodes->Items(i));
    if (ARecursive)
        for (Integer i = 0; FSubNodes && i < FSubNodes->Count(); ++i)
            FSubNodes->Items(i)->ForEach(AFunc, true);
}

TNUXTreeListNode* TNUXTreeListNode::GetChildren(Integer Index)
{
    ChildrenNeeded();
    // A childless node has no list to range-check the index, so the error is raised here.
    if (!FSubNodes)
        RaiseListIndexError(Index);
    return FSubNodes->Items(Index);
}

void TNUXTreeListNode::SetChildrenCapacity(Integer Value)
{
    if (FSubNodes && Value > FSubNodes->Capacity())
        FSubNodes->SetCapacity(Value);
}

void TNUXTreeListNode::SetGroup(TNUXTreeListGroup* AGroup)
{
    if (AGroup == FGroup)
        return;
    // Joining comes before leaving: if Add throws, the node is still listed in its old group and
    // FGroup is unchanged.
    if (AGroup)
        AGroup->Links()->Add(this);
    if (FGroup) {
        TNUXTreeListNodeList* links = FGroup->Links();
        // The early return above keeps a node from being added twice to its group, so one match is
        // enough.
        for (Integer i = links->Count() - 1; i >= 0; --i)
            if (links->Items(i) == this) {
                links->Delete(i);
                break;
            }
    }
    FGroup = AGroup;
}

Integer TNUXTreeListNode::ChildrenCount()
{
    ChildrenNeeded();
    return FSubNodes ? FSubNodes->Count() : 0;
}

TCheckBoxState TNUXTreeListNode::ChildrenCheckState()
{
    // Unlike CheckState, this loads lazy children to get the answer.
    ChildrenNeeded();
    return FSubNodes ? FSubNodes->CheckState() : cbUnchecked;
}

void TNUXTreeListNode::SetChildrenCheckState(TCheckBoxState Value)
{
    ChildrenNeeded();
    if (FSubNodes)
        FSubNodes->SetCheckState(Value);
}

void TNUXTreeListNode::SetChecked(bool Value)
{
    // This compares with the derived state. A grayed node is not Checked(), so setting true goes
    // on, while setting false returns here.
    if (Value == Checked())
        return;
    detail::TreeListUpdate(FTreeList, [&] {
        FChecked = Value;
        // The children follow before NodeChecked, so the engine finds the loaded subtree already
        // updated.
        if (FTreeList->GetAutoCheckChildren() && ChildrenLoaded())
            for (Integer i = 0; FSubNodes && i < FSubNodes->Count(); ++i)
                FSubNodes->Items(i)->SetChecked(FChecked);
        FTreeList->NodeChecked(this);
        Changed(tlcCheckStates);
    });
}

TCheckBoxState TNUXTreeListNode::CheckState()
{
    // With parents following their children, FChecked is ignored once children are loaded: one
    // checked and one unchecked child give cbGrayed. ChildrenLoaded also makes sure the list
    // exists, and loads nothing.
    if (FTreeList->GetAutoCheckParents() && ChildrenLoaded())
        return FSubNodes->CheckState();
    return FChecked ? cbChecked : cbUnchecked;
}

void TNUXTreeListNode::SetCheckMarkEnabled(bool Value)
{
    if (Value == FCheckMarkEnabled)
        return;
    FCheckMarkEnabled = Value;
    Changed(tlcContent);
}

void TNUXTreeListNode::SetExpanded(bool Value)
{
    if (Value == FExpanded)
        return;
    FExpanded = Value;
    // Loaded before the change is reported, so the engine finds the new rows in place.
    if (Value)
        ChildrenNeeded();
    TNUXTreeListNode* root = FTreeList->GetRootNode();
    // Below a collapsed ancestor no shown row changes, so nothing is reported. The root's own flag
    // is not tested.
    for (TNUXTreeListNode* node = FParent; node && node != root; node = node->FParent)
        if (!node->FExpanded)
            return;
    Changed(tlcStruct);
}

void TNUXTreeListNode::SetSelected(bool Value)
{
    if (Value == FSelected)
        return;
    detail::TreeListUpdate(FTreeList, [&] {
        // Value is passed by reference and the engine may turn it to false to refuse, so FSelected
        // must be stored after the call. During the call the node still reports its old state.
        FTreeList->NodeSetSelected(this, Value);
        FSelected = Value;
    });
}

void TNUXTreeListNode::SetImageIndex(Integer Value)
{
    if (Value == FImageIndex)
        return;
    FImageIndex = Value;
    Changed(tlcContent);
}

void TNUXTreeListNode::SetParent(TNUXTreeListNode* Value)
{
    // A node of another tree list would be owned by a tree that never hears of it.
    if (Value && (Value == this || IsChild(Value) || Value->FTreeList != FTreeList))
        throw ENUXTreeListException(u"Invalid Parent");
    if (Value == FParent)
        return;
    if (FParent && FParent->FSubNodes)
        FParent->FSubNodes->Remove(this);
    FParent = Value;
    if (Value) {
        // The parent's state is read before this node joins the list, since it may be derived from
        // the children. Under a parent whose only child is checked, an unchecked newcomer added
        // first would make it grayed, and the node would then not be checked.
        if (FTreeList->GetAutoCheckChildren())
            FChecked = Value->Checked();
        Value->NeedSubNodes()->Add(this);
    }
    Changed(tlcNodeStruct);
}

TNUXTreeListNodeList* TNUXTreeListNode::NeedSubNodes()
{
    // Made only when a child is added, because ChildrenNeeded takes a null list to mean nothing is
    // loaded yet.
    if (!FSubNodes)
        FSubNodes = New<TNUXTreeListNodeList>();
    return FSubNodes;
}

Integer TNUXTreeListNode::Index() const
{
    if (!FParent || !FParent->FSubNodes)
        return 0;
    return FParent->FSubNodes->IndexOf(const_cast<TNUXTreeListNode*>(this));
}

void TNUXTreeListNode::SetIndex(Integer Value)
{
    if (!FParent || !FParent->FSubNodes)
        return;
    TNUXTreeListNodeList* siblings = FParent->FSubNodes;
    // With 3 siblings the valid values are 0 to 2; unlike in an insertion, 3 is refused.
    if (Value < 0 || Value >= siblings->Count())
        throw ENUXTreeListException(
            Format(u"Index out of range (%d).  Must be >= 0 and < %d", {Value, siblings->Count()}));
    if (siblings->ChangePlace(Index(), Value))
        Changed(tlcNodeStruct);
}

Integer TNUXTreeListNode::Level() const
{
    TNUXTreeListNode* root = FTreeList->GetRootNode();
    Integer level = 0;
    // A top-level node stops at once with 0, and its child gives 1.
    for (TNUXTreeListNode* node = FParent; node && node != root; node = node->FParent)
        ++level;
    return level;
}

bool TNUXTreeListNode::IsTopLevel() const
{
    return FParent && FParent == FTreeList->GetRootNode();
}

TNUXTreeListNode* TNUXTreeListNode::TopLevel()
{
    TNUXTreeListNode* root = FTreeList->GetRootNode();
    // The root itself, or a node in a detached branch, runs out of parents and gives null.
    for (TNUXTreeListNode* node = this; node; node = node->FParent)
        if (node->FParent == root)
            return node;
    return nullptr;
}

TNUXTreeListNode* TNUXTreeListNode::NextSibling() const
{
    if (!FParent || !FParent->FSubNodes)
        return nullptr;
    // For the last sibling this equals the count, which IsValid refuses, so the result is null.
    Integer index = Index() + 1;
    return FParent->FSubNodes->IsValid(index) ? FParent->FSubNodes->Items(index) : nullptr;
}

TNUXTreeListNode* TNUXTreeListNode::PrevSibling() const
{
    if (!FParent || !FParent->FSubNodes)
        return nullptr;
    Integer index = Index() - 1;
    return FParent->FSubNodes->IsValid(index) ? FParent->FSubNodes->Items(index) : nullptr;
}

Integer TNUXTreeListNode::AbsoluteVisibleIndex() const
{
    TNUXTreeListNodeList* rows = FTreeList->GetAbsoluteVisibleNodes();
    // Without a row list the node counts as not shown.
    return rows ? rows->IndexOf(const_cast<TNUXTreeListNode*>(this)) : -1;
}

TObject* TNUXTreeListNode::GetChild()
{
    // Following the link can therefore make the engine populate the node.
    ChildrenNeeded();
    return FSubNodes && FSubNodes->Count() > 0 ? FSubNodes->First() : nullptr;
}

TObject* TNUXTreeListNode::GetParent()
{
    // The group stands in as the parent only through this link; Parent() still returns the tree
    // parent.
    if (FGroup)
        return FGroup;
    return FParent;
}

// --- TNUXTreeListStringNode ------------------------------------------------------------

TNUXTreeListStringNode::~TNUXTreeListStringNode()
{
    Free(FValues);
}

const UnicodeString& TNUXTreeListStringNode::ValueRef(Integer Index) const
{
    // Static, so a reference to it stays valid after the return. A reference to a stored value
    // holds only until the values change.
    static const UnicodeString empty;
    // The unsigned cast covers both ends in one test: -1 becomes 4294967295, which is above any
    // count.
    if (!FValues || Cardinal(Index) >= Cardinal(FValues->Count()))
        return empty;
    return FValues->begin()[Index];
}

UnicodeString TNUXTreeListStringNode::GetValue(Integer Index)
{
    return ValueRef(Index);
}

Integer TNUXTreeListStringNode::GetValuesCapacity()
{
    return FValues ? FValues->Capacity() : 0;
}

Integer TNUXTreeListStringNode::GetValuesCount()
{
    return FValues ? FValues->Count() : 0;
}

void TNUXTreeListStringNode::SetValuesCapacity(Integer Value)
{
    if (Value == GetValuesCapacity())
        return;
    if (!FValues)
        FValues = New<TNUXList<UnicodeString>>();
    // Never below the stored values: a capacity drops none of them.
    FValues->SetCapacity(std::max(Value, FValues->Count()));
}

void TNUXTreeListStringNode::SetValue(Integer Index, const UnicodeString& S)
{
    if (Index < 0)
        return;
    // The count after it would not fit.
    if (Index == std::numeric_limits<Integer>::max())
        RaiseListIndexError(Index);
    // Only a stored value can be equal: an empty text past the end is stored
    // too, so the values after it keep their columns.
    if (FValues && Index < FValues->Count() && FValues->begin()[Index] == S)
        return;
    if (!FValues)
        FValues = New<TNUXList<UnicodeString>>();
    // With 1 value stored and Index 3 the count becomes 4, and positions 1 and 2 hold empty texts.
    if (Index >= FValues->Count())
        FValues->SetCount(Index + 1);
    FValues->SetItem(Index, S);
    TreeList()->NodeValuesChanged(Index);
}

void TNUXTreeListStringNode::DeleteValues()
{
    if (!FValues)
        return;
    // FValues is null before the engine is told, so a value read during the notice gives an empty
    // text. A node without a list reports nothing.
    FreeAndNil(FValues);
    TreeList()->NodeValuesChanged(-1);
}
