/*
 * Keeps one record per bound object in a dictionary keyed by the object's address, guarded by a
 * single lock. Binding makes the record on demand and adds to its lists; unbinding takes entries
 * out again. Releasing moves the record out under the lock and destroys it once the lock is left,
 * and that destruction clears the variables and calls the receivers. A component without the
 * support interface gets there through the notifier. Before the start routine has run, binding
 * raises and the other calls do nothing.
 */
#include "NUX/Base/NUX.ObjectLinks.h"

#include <memory>
#include <unordered_map>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Component.h"

namespace {

// What is tied to one object. Each list is made on first use.
struct TNUXObjectInfo {
    explicit TNUXObjectInfo(TObject* object) : Object(object) {}
    TNUXObjectInfo(const TNUXObjectInfo&) = delete;
    TNUXObjectInfo& operator=(const TNUXObjectInfo&) = delete;
    // Clears the bound variables, then tells the receivers, last bound first.
    ~TNUXObjectInfo()
    {
        Data1.reset();
        if (WeakReferences)
            for (const auto& reference : *WeakReferences)
                reference.Clear(reference.Address);
        WeakReferences.reset();
        // The variables are nil by now, so a receiver that looks at one from Removing no longer
        // finds the object there.
        if (Data2) {
            for (Integer i = Data2->Count() - 1; i >= 0; --i) {
                TComPtr<INUXObjectRemoveNotify> notify;
                if (Supports((*Data2)[i], notify))
                    notify->Removing(Object);
                // Given up before the slot is cleared, so that clearing the slot drops this
                // entry's last reference before the next receiver is told.
                notify.Reset();
                Data2->SetItem(i, nullptr);
            }
            Data2.reset();
        }
    }

    std::unique_ptr<TNUXList<TObject*>> Data1;           // attached objects, not owned
    std::unique_ptr<TNUXList<TComPtr<IUnknown>>> Data2;  // attached interfaces
    TObject* Object;
    std::unique_ptr<TNUXList<TNUXObjectLinks::TWeakReference>> WeakReferences;
};

using TInfoPtr = std::unique_ptr<TNUXObjectInfo>;

// Releases the links of the components it hears of being freed.
class TFreeNotifier : public TComponent {
    DECLARE_CLASS(TFreeNotifier, TComponent)
public:
    TFreeNotifier() : TComponent(nullptr) {}

protected:
    void Notification(TComponent* component, TOperation operation) override;
};

// Dictionary doubles as the started flag: the calls of TNUXObjectLinks test it before they touch
// Lock.
struct TRegistry {
    TNUXCriticalSection* Lock = nullptr;
    std::unordered_map<TObject*, TInfoPtr>* Dictionary = nullptr;
    TFreeNotifier* FreeNotifier = nullptr;
};
TRegistry Registry;

void StartObjectLinks()
{
    Registry.Lock = New<TNUXCriticalSection>(nullptr, u"TNUXObjectLinks");
    Registry.Dictionary = new std::unordered_map<TObject*, TInfoPtr>();
    Registry.FreeNotifier = New<TFreeNotifier>();
}

void StopObjectLinks()
{
    // Goes first, while lock and dictionary still stand, since a component's notification uses
    // both.
    FreeAndNil(Registry.FreeNotifier);
    std::unordered_map<TObject*, TInfoPtr> rest;
    {
        std::lock_guard lock(*Registry.Lock);
        // Moved out under the lock but destroyed without it, because the records' destructors call
        // receivers.
        rest.swap(*Registry.Dictionary);
    }
    rest.clear(); // may bind or unbind while the registry still stands
    delete Registry.Dictionary;
    Registry.Dictionary = nullptr;
    FreeAndNil(Registry.Lock);
}

[[noreturn]] void RaiseNotStarted()
{
    throw EInvalidOperation(u"TNUXObjectLinks is used before its unit was started");
}

} // namespace

const TUnit NUXObjectLinksUnit{"NUX.ObjectLinks", &StartObjectLinks, &StopObjectLinks};

IMPLEMENT_CLASS(TFreeNotifier)

void TFreeNotifier::Notification(TComponent* component, TOperation operation)
{
    {
        // The notifier's list of components is shared by the threads that bind.
        std::lock_guard lock(*Registry.Lock);
        inherited::Notification(component, operation);
    }
    if (operation == opRemove)
        TNUXObjectLinks::Release(component);
}

void TNUXObjectLinks::DoBind(TObject* object, TWeakReference reference, IUnknown* intfData, TObject* objData)
{
    if (!Registry.Dictionary)
        RaiseNotStarted();
    std::lock_guard lock(*Registry.Lock);
    // Inserts an empty slot for an object not seen before. It has to be filled or erased before
    // the lock is left, since the other methods use a found record without testing it for null.
    auto& info = (*Registry.Dictionary)[object];
    if (!info) {
        if (!Supports(object->ClassType(), INUXObjectLinksSupport::IID)) {
            auto* component = dynamic_cast<TComponent*>(object);
            if (!component) {
                Registry.Dictionary->erase(object);
                throw Exception(SObjectLinksSupportRequired);
            }
            component->FreeNotification(Registry.FreeNotifier);
        }
        info = std::make_unique<TNUXObjectInfo>(object);
    }
    // Nothing looks for duplicates: data bound twice is stored twice, and a receiver bound twice
    // is told twice.
    if (objData) {
        if (!info->Data1)
            info->Data1 = std::make_unique<TNUXList<TObject*>>();
        info->Data1->Add(objData);
    }
    if (intfData) {
        if (!info->Data2)
            info->Data2 = std::make_unique<TNUXList<TComPtr<IUnknown>>>();
        info->Data2->Add(TComPtr<IUnknown>(intfData));
    }
    if (reference.Address) {
        if (!info->WeakReferences)
            info->WeakReferences = std::make_unique<TNUXList<TWeakReference>>();
        info->WeakReferences->Add(reference);
    }
}

// Clears the output first, so a false result leaves null there. On success Supports has filled it
// with a reference that the template overload takes over through Attach.
bool TNUXObjectLinks::GetData(TObject* object, const TGUID& iid, void** obj)
{
    *obj = nullptr;
    if (!Registry.Dictionary)
        return false;
    std::lock_guard lock(*Registry.Lock);
    auto it = Registry.Dictionary->find(object);
    if (it == Registry.Dictionary->end())
        return false;
    const TNUXObjectInfo& info = *it->second;
    if (info.Data2)
        for (const auto& data : *info.Data2)
            if (Supports(data.Get(), iid, obj))
                return true;
    if (info.Data1)
        for (TObject* data : *info.Data1)
            if (Supports(data, iid, obj))
                return true;
    return false;
}

void TNUXObjectLinks::Release(TObject* object)
{
    if (!Registry.Dictionary)
        return;
    TInfoPtr info;
    {
        std::lock_guard lock(*Registry.Lock);
        auto it = Registry.Dictionary->find(object);
        if (it == Registry.Dictionary->end())
            return;
        info = std::move(it->second);
        // Erased before the record is destroyed, so a nested Release of the same object finds
        // nothing and returns.
        Registry.Dictionary->erase(it);
    }
    info.reset();
}

void TNUXObjectLinks::UnbindData(IUnknown* data)
{
    if (!Registry.Dictionary || !data)
        return;
    // The references are dropped outside the lock, where their last release
    // may free an object that unbinds in turn.
    std::vector<TComPtr<IUnknown>> dropped;
    {
        std::lock_guard lock(*Registry.Lock);
        for (auto& [object, info] : *Registry.Dictionary) {
            if (!info->Data2)
                continue;
            // Counts down because Delete moves the later entries: with the data at 1 and 3, 3 goes
            // first and 1 keeps its place.
            for (Integer i = info->Data2->Count() - 1; i >= 0; --i)
                if ((*info->Data2)[i].Get() == data) {
                    dropped.push_back((*info->Data2)[i]);
                    info->Data2->Delete(i);
                }
        }
    }
}

// Repeats Remove until it reports no index, so an object attached twice to one record leaves it
// entirely.
void TNUXObjectLinks::UnbindData(TObject* data)
{
    if (!Registry.Dictionary || !data)
        return;
    std::lock_guard lock(*Registry.Lock);
    for (auto& [object, info] : *Registry.Dictionary)
        if (info->Data1)
            while (info->Data1->Remove(data) >= 0) {
            }
}

void TNUXObjectLinks::UnbindReference(TObject* object, void* address)
{
    if (!Registry.Dictionary)
        return;
    std::lock_guard lock(*Registry.Lock);
    auto it = Registry.Dictionary->find(object);
    // The null Clear does not matter here: entries are compared by Address alone.
    if (it != Registry.Dictionary->end() && it->second->WeakReferences)
        it->second->WeakReferences->Remove(TWeakReference{address, nullptr});
}
