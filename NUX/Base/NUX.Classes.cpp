/*
 * Gives the base classes their shared behaviour: change reports held back by a lock count, a
 * reference count that guards construction and destruction, links released at destruction, and
 * staged progress. In both lock schemes a change is recorded first and reported at once only if
 * the count is zero; otherwise the EndUpdate that brings it to zero reports it. The progress
 * setters store their numbers and go through Recalculate to SetProgress, which filters out
 * repeats. The free routines at the end handle events, component references and component names.
 */
#include "NUX/Base/NUX.Classes.h"

#include <algorithm>
#include <unordered_set>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TNUXUnknownObject, [](TClassBuilder<TNUXUnknownObject>& c) { c.Implements<IUnknown>(); })
IMPLEMENT_CLASS(TNUXUnknownPersistent, [](TClassBuilder<TNUXUnknownPersistent>& c) { c.Implements<IUnknown>(); })
IMPLEMENT_CLASS(TNUXInterfacedObject, [](TClassBuilder<TNUXInterfacedObject>& c) { c.Implements<IUnknown>(); })
IMPLEMENT_CLASS(TNUXLockablePersistent,
                [](TClassBuilder<TNUXLockablePersistent>& c) { c.Implements<INUXUpdateLock>(); })
IMPLEMENT_CLASS(TNUXCollection, [](TClassBuilder<TNUXCollection>& c) { c.Implements<IUnknown, INUXUpdateLock>(); })
IMPLEMENT_CLASS(TNUXCollectionItem,
                [](TClassBuilder<TNUXCollectionItem>& c) { c.Implements<IUnknown, INUXObjectLinksSupport>(); })
IMPLEMENT_CLASS(TNUXComponent, [](TClassBuilder<TNUXComponent>& c) { c.Implements<INUXObjectLinksSupport>(); })
IMPLEMENT_CLASS(TNUXProgressCalculator)

// --- TNUXInterfacedObject ----------------------------------------------------

void TNUXInterfacedObject::AfterConstruction()
{
    // Gives up the construction reference without _Release, which would free an object nobody
    // refers to yet. A reference handed out by the constructor makes the count 2, and 1 is left
    // here.
    FRefCount.fetch_sub(1, std::memory_order_release);
    inherited::AfterConstruction();
}

void TNUXInterfacedObject::BeforeDestruction()
{
    if (FRefCount.load(std::memory_order_acquire) != 0)
        throw Exception(SInvalidPointer);
    inherited::BeforeDestruction();
}

// --- TNUXLockablePersistent --------------------------------------------------

void TNUXLockablePersistent::Assign(TPersistent* source)
{
    if (source == this)
        return;
    BeginUpdate();
    try {
        DoAssign(source);
    } catch (...) {
        // The lock must go on failure too, or no later change would be reported; what changed
        // before the exception is still reported here.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXLockablePersistent::DoAssign(TPersistent* source)
{
    if (source)
        source->AssignTo(this);
}

void TNUXLockablePersistent::BeginUpdate() { ++FLockCount; }

void TNUXLockablePersistent::EndUpdate()
{
    --FLockCount;
    if (FLockCount == 0 && !FChanges.Empty())
        Changed(FChanges);
}

void TNUXLockablePersistent::CancelUpdate()
{
    // There is one set for all lock levels, so an inner cancel also drops what outer levels had
    // collected; changes made after it are reported as usual.
    FChanges = {};
    EndUpdate();
}

void TNUXLockablePersistent::Changed(TNUXPersistentChanges changes)
{
    FChanges |= changes;
    if (FLockCount == 0) {
        TNUXPersistentChanges all = FChanges;
        // Emptied before the call, so a change made inside DoChanged is reported by itself and is
        // not wiped afterwards.
        FChanges = {};
        DoChanged(all);
    }
}

// --- TNUXCollection ----------------------------------------------------------

void TNUXCollection::BeginUpdate() { ++FUpdateCount; }

void TNUXCollection::EndUpdate()
{
    --FUpdateCount;
    // Several items may have changed under the lock, so no single one is passed on.
    if (FUpdateCount == 0 && FHasChanges)
        UpdateNow(nullptr);
}

void TNUXCollection::CancelUpdate()
{
    FHasChanges = false;
    EndUpdate();
}

void TNUXCollection::Update(TCollectionItem* item) { UpdateNow(item); }

void TNUXCollection::UpdateNow(TCollectionItem* item)
{
    FHasChanges = true;
    if (FUpdateCount == 0) {
        // Cleared before the call: a BeginUpdate and EndUpdate pair inside DoUpdate would
        // otherwise find the flag set and report again.
        FHasChanges = false;
        DoUpdate(item);
    }
}

// --- Items and components ----------------------------------------------------

void TNUXCollectionItem::BeforeDestruction()
{
    inherited::BeforeDestruction();
    TNUXObjectLinks::Release(this);
}

void TNUXComponent::BeforeDestruction()
{
    inherited::BeforeDestruction(); // drops the free notifications
    TNUXObjectLinks::Release(this);
}

// --- TNUXProgressCalculator --------------------------------------------------

TNUXProgressCalculator::TNUXProgressCalculator(Integer stageCount, TNUXProgressEvent event) : OnProgress(event)
{
    // Reports nothing: stage 0 gives a negative result, which is clamped to the 0 already stored.
    SetStageCount(stageCount);
}

void TNUXProgressCalculator::BeforeDestruction()
{
    SetProgress(100);
    inherited::BeforeDestruction();
}

void TNUXProgressCalculator::NextStage(Integer taskCount)
{
    // Stages count from 1, and 0 means none has begun.
    if (++FStage > FStageCount)
        throw EInvalidOperation(ClassName());
    FStageTaskNumber = 0;
    FStageTaskCount = taskCount;
    Recalculate();
}

void TNUXProgressCalculator::NextTask(Integer skipCount)
{
    // Added in 64 bits so that a large skip cannot overflow; a negative one moves back.
    SetStageTaskNumber(Integer(std::clamp<Int64>(Int64(FStageTaskNumber) + skipCount, INT32_MIN, INT32_MAX)));
}

void TNUXProgressCalculator::Reset()
{
    FStage = 0;
    // One task rather than none, since Recalculate does nothing for a stage without tasks and the
    // old progress would stay.
    FStageTaskCount = 1;
    FStageTaskNumber = 0;
    Recalculate();
}

// A stage never reaches its own end this way: with 4 tasks, 9 becomes 3, or 75 percent. The next
// stage, or destruction, supplies the rest.
void TNUXProgressCalculator::SetStageTaskNumber(Integer value)
{
    // A stage of no tasks keeps the number at 0, not at -1.
    FStageTaskNumber = std::max(std::min(std::max(value, 0), FStageTaskCount - 1), 0);
    Recalculate();
}

void TNUXProgressCalculator::SetStageProgress(TObject*, Single value)
{
    // Rounds down to whole tasks: 60 percent of 4 tasks is 2.4, so task 2.
    SetStageTaskNumber(Integer(Trunc(double(FStageTaskCount) * value / 100)));
}

void TNUXProgressCalculator::SetStageCount(Integer value)
{
    value = std::max(value, 0);
    if (value == FStageCount)
        return;
    FStageCount = value;
    Recalculate();
}

Single TNUXProgressCalculator::StageProgress() const
{
    if (FStageTaskCount <= 0)
        return 0;
    return Single(double(FStageTaskNumber) * 100 / FStageTaskCount);
}

void TNUXProgressCalculator::DoProgress() { OnProgress(this, FProgress); }

void TNUXProgressCalculator::Recalculate()
{
    // Stage 2 of 4 at task 5 of 10 gives (0.5 + 1) * 100 / 4 = 37.5. The tests also prevent a
    // division by zero.
    if (FStageTaskCount > 0 && FStageCount > 0)
        SetProgress(Single((double(FStageTaskNumber) / FStageTaskCount + (FStage - 1)) * 100 / FStageCount));
}

void TNUXProgressCalculator::SetProgress(Single value)
{
    value = std::clamp(value, Single(0), Single(100));
    if (SameValue(value, FProgress))
        return;
    FProgress = value;
    DoProgress();
}

// --- Free routines -----------------------------------------------------------

void CallNotifyEvent(TObject* sender, const TNotifyEvent& event) { event(sender); }

void CallProgressEvent(TObject* sender, const TNUXProgressEvent& event, Int64 position, Int64 total)
{
    // Not clamped, so a position of 3 with a total of 2 reports 150.
    if (event)
        event(sender, total == 0 ? Single(100) : Single(double(position) / double(total) * 100));
}

bool UpdateComponentReferenceCore(TComponent*& field, TComponent* owner, TComponent* component)
{
    if (field == component)
        return false;
    if (field) {
        field->RemoveFreeNotification(owner);
        field = nullptr;
    }
    if (component) {
        field = component;
        // Has the owner notified when the component is destroyed, so that it can clear its field.
        component->FreeNotification(owner);
    }
    return true;
}

TComponent* FindComponentRecursive(TComponent* owner, std::u16string_view name, bool recursive)
{
    if (TComponent* found = owner->FindComponent(name))
        return found;
    if (recursive)
        for (Integer i = 0; i < owner->ComponentCount(); ++i)
            if (TComponent* found = FindComponentRecursive(owner->Components(i), name, true))
                return found;
    return nullptr;
}

namespace {
bool IsNameChar(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// The names under `owner`, in upper case, except the one of `skip`.
void CollectNames(TComponent* owner, TComponent* skip, std::unordered_set<UnicodeString>& names)
{
    for (Integer i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        // Only the name of `skip` is left out; the components it owns are still collected below.
        if (c != skip && !c->Name().empty())
            names.insert(UpperCase(c->Name()));
        CollectNames(c, skip, names);
    }
}
} // namespace

// For base name "2nd item", class TNUXButton and prefix "TNUX", the cleaned "2nditem" starts with
// a digit, so "Button2nditem" is tried, then "Button2nditem1".
UnicodeString CreateUniqueComponentName(TComponent* component, std::u16string_view classPrefix,
                                        std::u16string_view baseName)
{
    TComponent* root = component;
    while (root->Owner())
        root = root->Owner();
    std::unordered_set<UnicodeString> taken;
    CollectNames(root, component, taken);

    UnicodeString name;
    for (char16_t c : baseName)
        if (IsNameChar(c))
            name += c;
    if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) {
        UnicodeString stem = component->ClassName();
        if (!classPrefix.empty() && StartsText(classPrefix, stem))
            stem.erase(0, classPrefix.size());
        else if (!stem.empty() && stem[0] == u'T')
            stem.erase(0, 1);
        name.insert(0, stem);
    }
    // An empty base name starts at 1, giving "Button1"; one that is merely cleaned to nothing
    // starts at 0 and tries "Button" first.
    for (Integer index = baseName.empty() ? 1 : 0;; ++index) {
        UnicodeString candidate = index > 0 ? name + IntToStr(index) : name;
        if (!taken.contains(UpperCase(candidate)))
            return candidate;
        // Tested before the increment, which would overflow; the result is then an empty name.
        if (index == INT32_MAX)
            return {};
    }
}
