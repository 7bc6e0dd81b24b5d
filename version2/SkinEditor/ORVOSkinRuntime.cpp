/*
 * Keeps the program-wide lists of the preview and carries out the work that depends on them. Only
 * the virtual objects list owns its entries; the container and layout panel lists hold plain
 * pointers, which have to be removed before their controls are freed. GetVirtualKind classifies an
 * object by its interfaces and its place in the owning list, and both clearing that list and
 * removing a container branch on the answer. Resizes are bracketed by BeginResize and EndResize,
 * and the outermost pair passes the size difference on to the anchored children.
 */
#include "version2/SkinEditor/ORVOSkinRuntime.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"

namespace v2 {

IMPLEMENT_CLASS(TORVOSkinVirtualObjectsList)
IMPLEMENT_CLASS(TORVOSkinContainersList)
IMPLEMENT_CLASS(TORVOSkinLayoutBoxList)
IMPLEMENT_CLASS(TORVOSkinAlignHelper)
IMPLEMENT_CLASS(TORVOSkinMinimalSize)

namespace {

TUnitGlobal<TORVOSkinLayoutBoxList> LayoutBoxesGlobal;
TUnitGlobal<TORVOSkinContainersList> ContainersGlobal;
TUnitGlobal<TORVOSkinVirtualObjectsList> VirtualObjectsGlobal;

// The virtual objects go first: freeing their list runs Clear, which takes containers out of
// SkinContainers(), so that list must still exist.
void StopRuntime()
{
    VirtualObjectsGlobal.Free();
    ContainersGlobal.Free();
    LayoutBoxesGlobal.Free();
}

} // namespace

const TUnit ORVOSkinRuntimeUnit = {"ORVOSkinRuntime", nullptr, StopRuntime};

TORVOSkinVirtualObjectsList* VirtualObjects() { return VirtualObjectsGlobal.Get(); }
TORVOSkinContainersList* SkinContainers() { return ContainersGlobal.Get(); }
TORVOSkinLayoutBoxList* LayoutBoxes() { return LayoutBoxesGlobal.Get(); }

// --- Virtual objects ---------------------------------------------------------------------

TORVOSkinVirtualObjectsList::~TORVOSkinVirtualObjectsList() { Clear(); }

void TORVOSkinVirtualObjectsList::Add(TObject* AObject)
{
    // A duplicate would dangle, because Remove erases one entry and then frees the object.
    if (IndexOf(AObject) < 0)
        FItems.push_back(AObject);
}

Integer TORVOSkinVirtualObjectsList::IndexOf(TObject* AObject) const
{
    const auto it = std::find(FItems.begin(), FItems.end(), AObject);
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

TComponent* TORVOSkinVirtualObjectsList::FindByName(const UnicodeString& AName) const
{
    // Entries that are not components have no name and are passed over.
    for (TObject* item : FItems)
        if (auto* component = dynamic_cast<TComponent*>(item); component && SameText(component->Name(), AName))
            return component;
    return nullptr;
}

void TORVOSkinVirtualObjectsList::Extract(TObject* AObject)
{
    const Integer index = IndexOf(AObject);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
}

// Frees only what the list holds; an unknown object is left alone. The entry goes before the
// object does, so the list never points at something half destroyed.
void TORVOSkinVirtualObjectsList::Remove(TObject* AObject)
{
    if (IndexOf(AObject) < 0)
        return;
    Extract(AObject);
    Free(AObject);
}

void TORVOSkinVirtualObjectsList::Clear()
{
    // Starts again from the front each time, since removing a container also erases its virtual
    // children from this list and would invalidate an iterator.
    while (!FItems.empty()) {
        TObject* front = FItems.front();
        if (GetVirtualKind(front) == vkVirtualContainer)
            RemoveVirtualContainer(front, nullptr);
        else
            Remove(front);
    }
}

// --- Containers and layout panels ------------------------------------------------------------

void TORVOSkinContainersList::Add(const UnicodeString& AName, TWinControl* AControl)
{
    // Names are not checked for duplicates; Find returns the one added first.
    FItems.push_back({AName, AControl});
}

TWinControl* TORVOSkinContainersList::Find(const UnicodeString& AName) const
{
    for (const TItem& item : FItems)
        if (SameText(item.Name, AName))
            return item.Control;
    return nullptr;
}

Integer TORVOSkinContainersList::IndexOf(TWinControl* AControl) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].Control == AControl)
            return Integer(i);
    return -1;
}

void TORVOSkinContainersList::Remove(TWinControl* AControl)
{
    std::erase_if(FItems, [&](const TItem& AItem) { return AItem.Control == AControl; });
}

void TORVOSkinLayoutBoxList::Add(TControl* APanel, const UnicodeString& AName) { FItems.push_back({APanel, AName}); }

void TORVOSkinLayoutBoxList::Remove(TControl* APanel)
{
    std::erase_if(FItems, [&](const TORVOSkinLayoutBoxItemInfo& AItem) { return AItem.Panel == APanel; });
}

TControl* TORVOSkinLayoutBoxList::FindByName(const UnicodeString& AName) const
{
    for (const TORVOSkinLayoutBoxItemInfo& item : FItems)
        if (SameText(item.Name, AName))
            return item.Panel;
    return nullptr;
}

// --- Virtual containers ----------------------------------------------------------------------

Integer GetVirtualKind(TObject* AObject)
{
    // The container bit needs an adapter that is also a window control and loads in pass 1. A
    // fixed container therefore gives 3, and a virtual element that is an adapter but no container
    // gives 5.
    Integer kind = 0;
    auto* adapter = dynamic_cast<IORVO2SkinAdapter*>(AObject);
    if (adapter) {
        kind |= vkSkinAdapter;
        if (dynamic_cast<TWinControl*>(AObject) && adapter->GetLoadPass() == 1)
            kind |= vkContainer;
    }
    if (VirtualObjects()->IndexOf(AObject) >= 0)
        kind |= vkVirtual;
    return kind;
}

void RemoveVirtualContainer(TObject* AObject, const TORVORemoveContainerCallback& ACallback)
{
    if (GetVirtualKind(AObject) != vkVirtualContainer)
        return;
    if (ACallback)
        ACallback(AObject);
    auto* container = static_cast<TWinControl*>(AObject);
    // Always takes child 0, so every branch has to get that child out of the container: by a new
    // parent, by the recursive call or by freeing it. A branch that left it in place would loop
    // forever.
    while (container->ControlCount() > 0) {
        TControl* child = container->Controls(0);
        const Integer kind = GetVirtualKind(child);
        if (!(kind & vkVirtual)) {
            TWinControl* newParent = nullptr;
            // The first entry in order of registration that is not the container itself.
            for (Integer i = 0; i < SkinContainers()->Count() && !newParent; ++i)
                if (SkinContainers()->Items(i) != container)
                    newParent = SkinContainers()->Items(i);
            if (!newParent)
                newParent = dynamic_cast<TWinControl*>(container->Owner());
            // A child with nowhere to go still must leave the container.
            child->SetParent(newParent);
        } else if (kind == vkVirtualContainer) {
            RemoveVirtualContainer(child, ACallback);
        } else {
            VirtualObjects()->Remove(child);
        }
    }
    // Taken out of the name list before the next line frees it, as that list would otherwise keep
    // a dangling pointer.
    SkinContainers()->Remove(container);
    VirtualObjects()->Remove(container);
}

// --- Align helper ---------------------------------------------------------------------------

namespace {

// Applies a width change to one child by its align code. Children with an Align other than alNone
// are left to the control's own alignment, and those without IORVOSkinAlignment stay put.
void AnchorChild(TControl* AControl, Integer ADeltaWidth)
{
    auto* alignment = dynamic_cast<IORVOSkinAlignment*>(AControl);
    if (ADeltaWidth == 0 || AControl->Align() != alNone || !alignment)
        return;
    switch (alignment->GetAlignCode()) {
    case sacCentred: {
        TORVOAlignRemainder remainder = alignment->GetRemainder();
        // Half the change moves the child and the odd pixel waits in the remainder. Widening by 3
        // twice gives d = 3, a move of 1 and remainder 1, then d = 4, a move of 2 and remainder 0:
        // 3 pixels for 6 in total.
        const Integer d = ADeltaWidth + remainder.Value[0];
        const Integer half = d / 2;
        AControl->SetLeft(AControl->Left() + half);
        remainder.Value[0] = d - 2 * half;
        alignment->SetRemainder(remainder);
        break;
    }
    case sacRight:
        AControl->SetLeft(AControl->Left() + ADeltaWidth);
        break;
    case sacStretched:
        AControl->SetWidth(AControl->Width() + ADeltaWidth);
        break;
    default:
        break;
    }
}

} // namespace

void TORVOSkinAlignHelper::BeginResize()
{
    // Only the outermost call records the size, so nested resizes are measured as one change.
    if (FCount == 0) {
        FWidth = FContainer->Width();
        FHeight = FContainer->Height();
    }
    ++FCount;
}

void TORVOSkinAlignHelper::EndResize()
{
    // Needs a matching BeginResize; inner calls just lower the count.
    if (--FCount == 0)
        Realign(FContainer->Width() - FWidth, FContainer->Height() - FHeight);
}

void TORVOSkinAlignHelper::Realign(Integer ADeltaWidth, Integer ADeltaHeight)
{
    // A change of height alone passes this test but moves nothing, as AnchorChild returns on a
    // zero width difference.
    if (ADeltaWidth == 0 && ADeltaHeight == 0)
        return;
    for (Integer i = 0; i < FContainer->ControlCount(); ++i)
        AnchorChild(FContainer->Controls(i), ADeltaWidth);
}

// --- Minimal size -------------------------------------------------------------------------

void TORVOSkinMinimalSize::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TORVOSkinMinimalSize::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    // Reported in both directions, so a listener also hears when the limit is switched off.
    FEnabled = AValue;
    Changed();
}

void TORVOSkinMinimalSize::SetWidth(Integer AValue)
{
    // Limited before the comparison, so -5 on a width of 0 is no change and raises no event.
    AValue = std::max(AValue, 0);
    if (FWidth == AValue)
        return;
    FWidth = AValue;
    // While disabled the new value is stored silently; SetEnabled(true) then reports it.
    if (FEnabled)
        Changed();
}

// Follows the width's rules but reports on its own: changing both while enabled raises two events.
void TORVOSkinMinimalSize::SetHeight(Integer AValue)
{
    AValue = std::max(AValue, 0);
    if (FHeight == AValue)
        return;
    FHeight = AValue;
    if (FEnabled)
        Changed();
}

} // namespace v2
