/*
 * Groups gather nodes under one caption and pass check and selection changes on to them. The
 * collection owns its groups, but a group only links its nodes: the group's list and each node's
 * FGroup are two ends of one link and must be changed together. ClearLinks empties every group,
 * Add finds a group by caption or makes it, and Validate frees those left without nodes. Work on
 * several objects runs inside one engine update, so the change flags are processed together at its
 * end.
 */
#include <climits>

#include "NUX/Base/NUX.Hashes.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.TreeList.Types.h"

IMPLEMENT_CLASS(TNUXTreeListGroup, [](TClassBuilder<TNUXTreeListGroup>& c) {
    using C = TNUXTreeListGroup;
    c.Property(u"Caption", &C::Caption);
    c.Property(u"CheckBoxState", &C::CheckBoxState, &C::SetCheckBoxState);
    c.Property(u"Expanded", &C::Expanded, &C::SetExpanded);
    c.Property(u"Index", &C::Index);
    c.Property(u"Selected", &C::Selected, &C::SetSelected);
    c.Property(u"CaptionHash", &C::CaptionHash).Public();
    c.Implements<INUXTreeNodeLink, INUXSelectableObject, INUXExpandableObject, INUXCheckableObject,
                 INUXObjectLinksSupport>();
})
IMPLEMENT_CLASS(TNUXTreeListGroups)

namespace {
// The node and, when it is expanded, its children, recursively.
bool IsSelectedThrough(TNUXTreeListNode* ANode)
{
    if (!ANode->Selected())
        return false;
    // Children of a collapsed node are not looked at, so an unselected one there does not make the
    // result false.
    if (ANode->Expanded() && ANode->SubNodes())
        for (TNUXTreeListNode* child : *ANode->SubNodes())
            if (!IsSelectedThrough(child))
                return false;
    return true;
}

void SetSelectedThrough(TNUXTreeListNode* ANode, bool AValue)
{
    ANode->SetSelected(AValue);
    // The list and its count are read again on each pass, because SetSelected calls the engine,
    // which may change the children.
    if (ANode->Expanded() && ANode->SubNodes())
        for (Integer i = 0; ANode->SubNodes() && i < ANode->SubNodes()->Count(); ++i)
            SetSelectedThrough(ANode->SubNodes()->Items(i), AValue);
}
} // namespace

// --- TNUXTreeListGroup -----------------------------------------------------------------

TNUXTreeListGroup::TNUXTreeListGroup(const UnicodeString& ACaption, TNUXTreeListGroups* AOwner)
    : FCaption(ACaption), FLinks(New<TNUXTreeListNodeList>()), FOwner(AOwner)
{
}

TNUXTreeListGroup::~TNUXTreeListGroup()
{
    Free(FLinks);
}

void TNUXTreeListGroup::BeforeDestruction()
{
    // The engine hears of it first, while the links and the owner are still in place.
    if (INUXTreeList* treeList = TreeList())
        treeList->ObjectRemoved(this);
    TNUXObjectLinks::Release(this);
    // Nodes never point at a freed group.
    for (TNUXTreeListNode* node : *FLinks)
        if (node->FGroup == this)
            node->FGroup = nullptr;
    // FGroup was cleared directly above because SetGroup would delete entries from the list being
    // walked.
    FLinks->Clear();
    inherited::BeforeDestruction();
}

HRESULT TNUXTreeListGroup::QueryInterface(const TGUID& iid, void** obj)
{
    if (GetInterface(iid, obj))
        return S_OK;
    INUXTreeList* treeList = TreeList();
    if (!treeList) {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    // Reached only for interfaces the group itself does not answer.
    return treeList->QueryChildInterface(this, iid, obj);
}

INUXTreeList* TNUXTreeListGroup::TreeList() const
{
    return FOwner ? FOwner->TreeList() : nullptr;
}

void TNUXTreeListGroup::SetExpanded(bool Value)
{
    if (Value == FExpanded)
        return;
    // Stored before the notice, so an engine that reacts at once reads the new state.
    FExpanded = Value;
    if (INUXTreeList* treeList = TreeList())
        treeList->Changed(tlcStruct);
}

Integer TNUXTreeListGroup::Index() const
{
    return FOwner ? FOwner->IndexOf(const_cast<TNUXTreeListGroup*>(this)) : -1;
}

bool TNUXTreeListGroup::Selected() const
{
    for (TNUXTreeListNode* node : *FLinks)
        if (!IsSelectedThrough(node))
            return false;
    return true;
}

void TNUXTreeListGroup::SetSelected(bool Value)
{
    detail::TreeListUpdate(TreeList(), [&] {
        // The index is checked again on each pass: if the list shrinks from 5 links to 2 after the
        // first, 3 and 2 are skipped and 1 comes next.
        for (Integer i = FLinks->Count() - 1; i >= 0; --i)
            if (i < FLinks->Count())
                SetSelectedThrough(FLinks->Items(i), Value);
    });
}

TNUXTreeListGroup* TNUXTreeListGroup::NextSibling() const
{
    Integer index = Index() + 1;
    // An unlisted group has Index() -1, so index is 0 here; the test for index > 0 keeps it from
    // getting the first group as its neighbour.
    return FOwner && index > 0 && index < FOwner->Count() ? FOwner->Items(index) : nullptr;
}

TNUXTreeListGroup* TNUXTreeListGroup::PrevSibling() const
{
    Integer index = Index() - 1;
    return FOwner && index >= 0 ? FOwner->Items(index) : nullptr;
}

TObject* TNUXTreeListGroup::GetChild()
{
    return FLinks->Count() > 0 ? FLinks->First() : nullptr;
}

// --- TNUXTreeListGroups ------------------------------------------------------------------

TNUXTreeListGroups::TNUXTreeListGroups(INUXTreeList* ATreeList)
    : TNUXObjectList<TNUXTreeListGroup>(true), FTreeList(ATreeList)
{
}

Integer TNUXTreeListGroups::CaptionHashOf(const UnicodeString& ACaption)
{
    // The length is in bytes, so 3 characters hash 6 bytes. The result may be negative, which is
    // harmless as it is only compared for equality.
    return Integer(BobJenkinsHash(ACaption.data(), ACaption.size() * sizeof(char16_t), 0));
}

TNUXTreeListGroup* TNUXTreeListGroups::Add(const UnicodeString& ACaption)
{
    Integer hash = CaptionHashOf(ACaption);
    if (TNUXTreeListGroup* group = Find(ACaption, hash))
        return group;
    TNUXTreeListGroup* group = CreateGroup(ACaption);
    // Find compares hashes first, so without this the group would keep hash 0 and not be found
    // again.
    group->SetCaptionHash(hash);
    TNUXObjectList<TNUXTreeListGroup>::Add(group);
    return group;
}

TNUXTreeListGroup* TNUXTreeListGroups::Find(const UnicodeString& ACaption) const
{
    return Find(ACaption, CaptionHashOf(ACaption));
}

TNUXTreeListGroup* TNUXTreeListGroups::Find(const UnicodeString& ACaption, Integer ACaptionHash) const
{
    for (Integer i = Count() - 1; i >= 0; --i) {
        TNUXTreeListGroup* group = Items(i);
        // The integer test skips most groups cheaply; the caption test settles equal hashes.
        if (group->CaptionHash() == ACaptionHash && WideSameText(group->Caption(), ACaption))
            return group;
    }
    return nullptr;
}

void TNUXTreeListGroups::ClearLinks()
{
    // The nodes are unlinked too, so none keeps a group that Validate may free.
    for (TNUXTreeListGroup* group : *this) {
        // A node that already names another group keeps it.
        for (TNUXTreeListNode* node : *group->Links())
            if (node->Group() == group)
                node->FGroup = nullptr;
        group->Links()->Clear();
    }
}

void TNUXTreeListGroups::SetExpanded(bool AValue)
{
    detail::TreeListUpdate(FTreeList, [&] {
        for (Integer i = Count() - 1; i >= 0; --i)
            Items(i)->SetExpanded(AValue);
    });
}

void TNUXTreeListGroups::Validate()
{
    // Going down, a deletion shifts only entries already visited. The list owns its groups, so
    // Delete also runs BeforeDestruction, which calls the engine; hence the second test against
    // Count().
    for (Integer i = Count() - 1; i >= 0; --i)
        if (i < Count() && Items(i)->Links()->Count() == 0)
            Delete(i);
}

TNUXTreeListGroup* TNUXTreeListGroups::CreateGroup(const UnicodeString& ACaption)
{
    // Only creates the group; Add sets its hash and puts it in the list.
    return New<TNUXTreeListGroup>(ACaption, this);
}

// --- TNUXTreeListGroupComparerByNodeIndex -----------------------------------------------

Integer TNUXTreeListGroupComparerByNodeIndex::Compare(TNUXTreeListGroup* const& Left, TNUXTreeListGroup* const& Right)
{
    auto key = [](TNUXTreeListGroup* group) {
        return group->Links()->Count() > 0 ? group->Links()->First()->Index() : INT_MAX;
    };
    // A first node at index 3 against an empty group gives 3 - INT_MAX, which is negative, so the
    // empty group comes later; two empty groups give 0.
    return key(Left) - key(Right);
}
