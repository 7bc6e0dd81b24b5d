/*
 * Keeps the ownership tree and the two-way free-notification links consistent while components are
 * created, moved, renamed and freed. The constructor only links a component into its owner's list;
 * the owner's Notification follows from AfterConstruction, when virtual calls reach the finished
 * object. Destruction marks the whole subtree csDestroying, cuts the notification links, frees the
 * owned components and lastly leaves the owner. Notification is the shared channel: it drops the
 * link to a component that goes and passes the news down the tree.
 */
#include "platform/classes/Component.h"

#include <algorithm>
#include <utility>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/rtl/StringUtils.h"

namespace {
// Set by CreateForReading for the constructor of the component it creates;
// the first TComponent constructor to run is that component's own.
thread_local bool CreatingForReading = false;

template <class T>
void EraseValue(std::vector<T*>& list, T* value)
{
    // An absent value is ignored. Notification relies on this, as it calls RemoveFreeNotification
    // for components that may have no link.
    auto it = std::find(list.begin(), list.end(), value);
    if (it != list.end())
        list.erase(it);
}
} // namespace

IMPLEMENT_CLASS(TComponent, [](TClassBuilder<TComponent>& c) {
    c.Property(u"Name", &TComponent::FName, &TComponent::SetName).Stored(false);
    c.Property(u"Tag", &TComponent::FTag).Default(0);
    c.Implements<IUnknown>();
})

TComponent::TComponent(TComponent* owner)
{
    // The flag is cleared as it is read, so components that a derived constructor creates
    // afterwards do not start as csLoading too.
    if (std::exchange(CreatingForReading, false))
        FComponentState = {csLoading, csReading};
    if (owner)
        owner->Insert(this);
}

void TComponent::AfterConstruction()
{
    inherited::AfterConstruction();
    if (FOwner) {
        // The designing state is taken over first, so handlers of opInsert already see it.
        if (FOwner->FComponentState.Contains(csDesigning))
            SetDesigning(true);
        FOwner->Notification(this, opInsert);
    }
}

void TComponent::BeforeDestruction()
{
    inherited::BeforeDestruction();
    Destroying();
    // While the whole object still stands, for receivers that look at it.
    RemoveFreeNotifications();
}

TComponent::~TComponent()
{
    // When a derived constructor throws, this destructor runs without BeforeDestruction, so its
    // steps are repeated here. Otherwise Destroying returns at once.
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    // The owner is already null when its DestroyComponents detached this component, so it is not
    // called back.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

HRESULT TComponent::QueryInterface(const TGUID& iid, void** obj)
{
    return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
}

TComponent* TComponent::Components(Integer index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(u"List index out of bounds (" + IntToStr(index) + u")");
    return FComponents[size_t(index)];
}

Integer TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto& list = FOwner->FComponents;
    return Integer(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(Integer value)
{
    if (!FOwner)
        return;
    auto& list = FOwner->FComponents;
    Integer current = ComponentIndex();
    // The value is the final place. Moving A in A, B, C to 5 clamps to 2; the erase leaves B, C
    // and the insert gives B, C, A.
    value = std::clamp(value, 0, Integer(list.size()) - 1);
    if (value == current)
        return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + value, this);
}

TComponent* TComponent::FindComponent(std::u16string_view name) const
{
    // Unnamed components are never found, so several of them can share an owner without a name
    // clash.
    if (name.empty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name))
            return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    // A component has one owner; two would free it twice.
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    ValidateRename(component, u"", component->FName);
    Insert(component);
    if (FComponentState.Contains(csDesigning))
        component->SetDesigning(true);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (component->FOwner != this)
        return;
    ValidateRename(component, component->FName, u"");
    // Sent while the component is still listed, so the walk reaches it as well as its siblings. It
    // is detached afterwards but not freed.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::DestroyComponents()
{
    const TComponentState designingInline{csDesigning, csInline};
    // The last component is fetched anew each round, because a destructor may free siblings. Each
    // one is detached before Free, so the list shrinks even if its destructor does nothing to the
    // owner.
    while (!FComponents.empty()) {
        TComponent* instance = FComponents.back();
        // Components that asked for notifications hear of their siblings
        // going; the others leave quietly.
        if (instance->FComponentState.Contains(csFreeNotification) ||
            (FComponentState & designingInline) == designingInline)
            RemoveComponent(instance);
        else
            Remove(instance);
        Free(instance);
    }
}

void TComponent::Destroying()
{
    // The first call has marked the owned components as well, so a repeated call need not walk
    // them.
    if (FComponentState.Contains(csDestroying))
        return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::SetName(const TComponentName& value)
{
    if (FName == value)
        return;
    if (!value.empty() && !IsValidIdent(value))
        throw EComponentError(u"''" + value + u"'' is not a valid component name");
    // The owner checks the name because the siblings are in its list. Without an owner there is
    // nothing to clash with, hence the null component.
    if (FOwner)
        FOwner->ValidateRename(this, FName, value);
    else
        ValidateRename(nullptr, FName, value);
    ChangeName(value);
}

void TComponent::ValidateRename(TComponent* component, const TComponentName& curName, const TComponentName& newName)
{
    // SameText permits a change of case alone: going from "edit1" to "Edit1", FindComponent would
    // find the component itself and refuse the name.
    if (component && !SameText(curName, newName) && component->FOwner == this && FindComponent(newName))
        throw EComponentError(u"A component named " + newName + u" already exists");
    // Owners further up do not own the component, so their base check passes; the call gives their
    // overrides a say.
    if (FComponentState.Contains(csDesigning) && FOwner)
        FOwner->ValidateRename(component, curName, newName);
}

TMethod TComponent::FindMethod(std::u16string_view name, const TTypeInfo* eventType)
{
    const TMethodInfo* method = ClassType()->FindMethod(name);
    return method && method->EventType == eventType ? method->Call->Bind(this) : TMethod();
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

TComponent* TComponent::CreateForReading(TClass cls, TComponent* owner)
{
    CreatingForReading = true;
    TObject* obj;
    try {
        obj = CreateObject(cls, owner);
    } catch (...) {
        // If creation fails before a TComponent constructor has run, the flag is still set and
        // would mark the next component created on this thread as loading.
        CreatingForReading = false;
        throw;
    }
    CreatingForReading = false;
    return static_cast<TComponent*>(obj);
}

void TComponent::ReadState(TReader* reader) { reader->ReadData(this); }

void TComponent::WriteState(TWriter* writer) { writer->WriteData(this); }

void TComponent::DefineProperties(TFiler* filer)
{
    inherited::DefineProperties(filer);
    auto defineHalf = [&](const char16_t* name, int shift) {
        filer->DefineProperty(
            name,
            [this, shift](TReader* reader) {
                // The Word cast keeps a negative value from spilling into the other half. With
                // Left 100 already read, Top 20 becomes 0x00140000 and the result is 0x00140064.
                auto half = Cardinal(Word(reader->ReadInteger())) << shift;
                FDesignInfo = Integer((Cardinal(FDesignInfo) & ~(Cardinal(0xFFFF) << shift)) | half);
            },
            [this, shift](TWriter* writer) { writer->WriteInteger(Word(Cardinal(FDesignInfo) >> shift)); },
            Word(Cardinal(FDesignInfo) >> shift) != 0);
    };
    defineHalf(u"Left", 0);
    defineHalf(u"Top", 16);
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        FComponentState.Include(csDesigning);
    else
        FComponentState.Exclude(csDesigning);
    if (setChildren)
        for (TComponent* c : FComponents)
            c->SetDesigning(value);
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!FOwner || component->FOwner != FOwner) {
        if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
            FFreeNotifies.push_back(component);
            // The call back makes the link mutual. It ends after one more step, since this
            // component then finds the other already in its list.
            component->FreeNotification(this);
        }
    }
    // Set even for siblings, which get no link: it makes DestroyComponents announce this component
    // to those still in the list.
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    // Both ends must go together, or one side would keep a pointer to a freed component.
    // csFreeNotification stays set.
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Handlers may free or add components: walk down, re-clamping the index.
    for (size_t i = FComponents.size(); i-- > 0;) {
        FComponents[i]->Notification(component, operation);
        // With four components the first index is 3. If that handler leaves only one, i becomes 1
        // and the walk goes on at 0 instead of at 2, past the end.
        i = std::min(i, FComponents.size());
    }
}

void TComponent::Insert(TComponent* component)
{
    // Insert and Remove change both ends of the ownership link but neither check names nor notify;
    // that is left to their callers.
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component)
{
    component->FOwner = nullptr;
    EraseValue(FComponents, component);
}

void TComponent::RemoveNotification(TComponent* component) { EraseValue(FFreeNotifies, component); }

void TComponent::RemoveFreeNotifications()
{
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        // The base Notification of the receiver erases the link on both sides, which is what
        // shortens this list and ends the loop.
        other->Notification(this, opRemove);
        // A handler that does not pass the call on to the base must not
        // leave the link behind.
        if (!FFreeNotifies.empty() && FFreeNotifies.back() == other)
            RemoveFreeNotification(other);
    }
}
