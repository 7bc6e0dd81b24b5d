/*
 * Binds the actions of an action list to key combinations and runs them. The manager makes one
 * item per action, and an item registers its global hotkeys with Windows under its own ids on the
 * shared message window. A WM_HOTKEY message brings such an id back to the helper, which finds the
 * item and executes its action; keys and application commands are looked up by combination
 * instead. The manager's suspended flag governs both ends: items consult it before registering,
 * the helper before executing. Loading and resetting go through the item setters, so the
 * registrations follow the values.
 */
#include "Core/ORVOHotkeysManager.h"

#include <cstdlib>

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Clock.h"
#include "platform/vcl/Forms.h"

IMPLEMENT_CLASS(TORVOHotkeyItem, [](TClassBuilder<TORVOHotkeyItem>& c) {
    c.Property(u"HotkeyGlobal1", &TORVOHotkeyItem::HotkeyGlobal1, &TORVOHotkeyItem::SetHotkeyGlobal1);
    c.Property(u"HotkeyGlobal1Default", &TORVOHotkeyItem::HotkeyGlobal1Default,
               &TORVOHotkeyItem::SetHotkeyGlobal1Default);
    c.Property(u"HotkeyGlobal2", &TORVOHotkeyItem::HotkeyGlobal2, &TORVOHotkeyItem::SetHotkeyGlobal2);
    c.Property(u"HotkeyGlobal2Default", &TORVOHotkeyItem::HotkeyGlobal2Default,
               &TORVOHotkeyItem::SetHotkeyGlobal2Default);
    c.Property(u"HotkeyLocal", &TORVOHotkeyItem::HotkeyLocal, &TORVOHotkeyItem::SetHotkeyLocal);
    c.Property(u"HotkeyLocalDefault", &TORVOHotkeyItem::HotkeyLocalDefault, &TORVOHotkeyItem::SetHotkeyLocalDefault);
    c.Property(u"ID", &TORVOHotkeyItem::ID, &TORVOHotkeyItem::SetID);
})
IMPLEMENT_CLASS(TORVOHotkeyItems)
IMPLEMENT_CLASS(TORVOGlobalHotkeysHelper)
IMPLEMENT_CLASS(TORVOCustomHotkeysManager, [](TClassBuilder<TORVOCustomHotkeysManager>& c) {
    c.Implements<IORVOHotkeysManager>();
})

namespace {
constexpr const char16_t* SectionHotkeys = u"Hotkeys";
constexpr const char16_t* SectionGlobalHotkeys = u"Global Hotkeys";

// One counter serves all items, because they register on the same window and their ids there must
// differ. The first item takes 1 and 2, the second 3 and 4; an id is not handed back when its item
// goes.
Cardinal NextHotkeyID = 1;

HWND HotkeyWindow()
{
    TNUXMessageWindow* window = GlobalMessageWindow();
    return window ? window->Handle() : 0;
}

// A combination that another program holds stays unregistered: the callers
// ignore the answer.
bool RegisterGlobalHotkey(Cardinal AID, Cardinal AHotkey)
{
    Cardinal key;
    TKeyModifiers modifiers;
    THotkeyHelper::Split(AHotkey, key, modifiers);
    const HWND window = HotkeyWindow();
    return window && RegisterHotKey(window, int(AID), THotkeyHelper::SystemModifiers(modifiers), key);
}

// Windows merely reports failure for an id that is not registered, so callers need not track
// whether a registration succeeded.
void UnregisterGlobalHotkey(Cardinal AID)
{
    if (const HWND window = HotkeyWindow())
        UnregisterHotKey(window, int(AID));
}

void ApplyDefault(Cardinal& ADefault, Cardinal AValue, Cardinal ACurrent, const std::function<void(Cardinal)>& ASet)
{
    if (ADefault == AValue)
        return;
    // The comparison needs the old default, so it comes before ADefault is overwritten. With an
    // old default of 112 and a new one of 113, a current 112 becomes 113, a chosen 120 stays, and
    // a cleared hotkey, 0, stays cleared.
    if (ACurrent == ADefault && ACurrent != 0)
        ASet(AValue);
    ADefault = AValue;
}
} // namespace

// --- Item -------------------------------------------------------------------------

TORVOHotkeyItem::TORVOHotkeyItem(TAction* AAction, TORVOHotkeyItems* AOwner)
    : FAction(AAction), FHotkeyGlobal1ID(NextHotkeyID++), FHotkeyGlobal2ID(NextHotkeyID++), FOwner(AOwner)
{
    // The default is still 0 at this point, so a shortcut of 116 differs from it and ApplyDefault
    // only records 116, without writing the action's shortcut back.
    SetHotkeyLocalDefault(FAction->ShortCut());
}

TORVOHotkeyItem::~TORVOHotkeyItem()
{
    // Only the ids are used here, not FAction, so the action may already be gone.
    UnregisterGlobalHotkey(FHotkeyGlobal1ID);
    UnregisterGlobalHotkey(FHotkeyGlobal2ID);
}

bool TORVOHotkeyItem::Suspended() const
{
    return FOwner && FOwner->Owner() && FOwner->Owner()->GlobalHotkeysSuspended();
}

void TORVOHotkeyItem::SetHotkeyGlobal(Cardinal& AField, Cardinal AID, Cardinal AValue)
{
    if (AField == AValue)
        return;
    // The old combination must go first, as registering another under the same id would leave both
    // active. While suspended the value is only stored, and UpdateRegistration registers it later.
    // 0 means no hotkey.
    UnregisterGlobalHotkey(AID);
    AField = AValue;
    if (!Suspended() && AValue != 0)
        RegisterGlobalHotkey(AID, AValue);
}

void TORVOHotkeyItem::UpdateRegistration()
{
    UnregisterGlobalHotkey(FHotkeyGlobal1ID);
    UnregisterGlobalHotkey(FHotkeyGlobal2ID);
    if (Suspended())
        return;
    if (FHotkeyGlobal1 != 0)
        RegisterGlobalHotkey(FHotkeyGlobal1ID, FHotkeyGlobal1);
    if (FHotkeyGlobal2 != 0)
        RegisterGlobalHotkey(FHotkeyGlobal2ID, FHotkeyGlobal2);
}

Cardinal TORVOHotkeyItem::HotkeyLocal() const { return FAction->ShortCut(); }

void TORVOHotkeyItem::SetHotkeyLocal(Cardinal AValue) { FAction->SetShortCut(TShortCut(AValue)); }

void TORVOHotkeyItem::SetHotkeyGlobal1Default(Cardinal AValue)
{
    ApplyDefault(FHotkeyGlobal1Default, AValue, FHotkeyGlobal1, [this](Cardinal v) { SetHotkeyGlobal1(v); });
}

void TORVOHotkeyItem::SetHotkeyGlobal2Default(Cardinal AValue)
{
    ApplyDefault(FHotkeyGlobal2Default, AValue, FHotkeyGlobal2, [this](Cardinal v) { SetHotkeyGlobal2(v); });
}

void TORVOHotkeyItem::SetHotkeyLocalDefault(Cardinal AValue)
{
    ApplyDefault(FHotkeyLocalDefault, AValue, HotkeyLocal(), [this](Cardinal v) { SetHotkeyLocal(v); });
}

UnicodeString TORVOHotkeyItem::ID() const { return FID.empty() ? FAction->Name() : FID; }

// For example, "Play[1]=x" is stored as "Play_1__x".
void TORVOHotkeyItem::SetID(const UnicodeString& AValue) { FID = WideReplaceChars(AValue, u"[=]", u'_'); }

bool TORVOHotkeyItem::ContainsHotkey(Cardinal AHotkey)
{
    return AHotkey == FHotkeyGlobal1 || AHotkey == FHotkeyGlobal2 || AHotkey == HotkeyLocal();
}

void TORVOHotkeyItem::ResetToDefaults()
{
    SetHotkeyGlobal1(FHotkeyGlobal1Default);
    SetHotkeyGlobal2(FHotkeyGlobal2Default);
    SetHotkeyLocal(FHotkeyLocalDefault);
}

void TORVOHotkeyItem::ConfigLoad(TNUXIniFile* AConfig)
{
    // With the ID "Play" this reads Play from the Hotkeys section, then Play and Play2 from the
    // Global Hotkeys section. The setters register global values at once unless hotkeys are
    // suspended.
    const UnicodeString id = ID();
    SetHotkeyLocal(Cardinal(AConfig->ReadInteger(SectionHotkeys, id, Integer(FHotkeyLocalDefault))));
    SetHotkeyGlobal1(Cardinal(AConfig->ReadInteger(SectionGlobalHotkeys, id, Integer(FHotkeyGlobal1Default))));
    SetHotkeyGlobal2(Cardinal(AConfig->ReadInteger(SectionGlobalHotkeys, id + u"2", Integer(FHotkeyGlobal2Default))));
}

void TORVOHotkeyItem::ConfigSave(TNUXIniFile* AConfig)
{
    const UnicodeString id = ID();
    // Because a value equal to its default is left out, a hotkey the user never changed follows a
    // default that is changed later.
    AConfig->WriteInteger(SectionHotkeys, id, Integer(HotkeyLocal()), Integer(FHotkeyLocalDefault));
    AConfig->WriteInteger(SectionGlobalHotkeys, id, Integer(FHotkeyGlobal1), Integer(FHotkeyGlobal1Default));
    AConfig->WriteInteger(SectionGlobalHotkeys, id + u"2", Integer(FHotkeyGlobal2), Integer(FHotkeyGlobal2Default));
}

// --- Items ---------------------------------------------------------------------------

Integer TORVOHotkeyItems::Add(TAction* AAction) { return inherited::Add(New<TORVOHotkeyItem>(AAction, this)); }

Integer TORVOHotkeyItems::Add(TCustomActionList* AActionList)
{
    Integer added = 0;
    for (Integer i = 0; i < AActionList->ActionCount(); ++i)
        if (auto* action = dynamic_cast<TAction*>(AActionList->Actions(i))) {
            Add(action);
            ++added;
        }
    return added;
}

bool TORVOHotkeyItems::Remove(TAction* AAction)
{
    TORVOHotkeyItem* item;
    if (!FindByAction(AAction, item))
        return false;
    inherited::Remove(item);
    return true;
}

template <class P>
bool TORVOHotkeyItems::Find(P APredicate, TORVOHotkeyItem*& AItem)
{
    for (TORVOHotkeyItem* item : *this)
        if (APredicate(item)) {
            AItem = item;
            return true;
        }
    // Set on a miss too, so callers may pass an uninitialised pointer.
    AItem = nullptr;
    return false;
}

bool TORVOHotkeyItems::FindByAction(TAction* AAction, TORVOHotkeyItem*& AItem)
{
    return Find([&](TORVOHotkeyItem* item) { return item->Action() == AAction; }, AItem);
}

bool TORVOHotkeyItems::FindByGlobalHotkey(Cardinal AHotkey, TORVOHotkeyItem*& AItem)
{
    return Find(
        [&](TORVOHotkeyItem* item) { return item->HotkeyGlobal1() == AHotkey || item->HotkeyGlobal2() == AHotkey; },
        AItem);
}

bool TORVOHotkeyItems::FindByID(Cardinal AID, TORVOHotkeyItem*& AItem)
{
    return Find([&](TORVOHotkeyItem* item) { return item->HotkeyGlobal1ID() == AID || item->HotkeyGlobal2ID() == AID; },
                AItem);
}

bool TORVOHotkeyItems::FindByLocalHotkey(Cardinal AHotkey, TORVOHotkeyItem*& AItem)
{
    return Find([&](TORVOHotkeyItem* item) { return item->HotkeyLocal() == AHotkey; }, AItem);
}

void TORVOHotkeyItems::ConfigLoad(TNUXIniFile* AConfig)
{
    for (TORVOHotkeyItem* item : *this)
        item->ConfigLoad(AConfig);
}

void TORVOHotkeyItems::ConfigSave(TNUXIniFile* AConfig)
{
    for (TORVOHotkeyItem* item : *this)
        item->ConfigSave(AConfig);
}

void TORVOHotkeyItems::ResetToDefaults()
{
    for (TORVOHotkeyItem* item : *this)
        item->ResetToDefaults();
}

void TORVOHotkeyItems::UpdateRegistrations()
{
    for (TORVOHotkeyItem* item : *this)
        item->UpdateRegistration();
}

// --- Dispatch --------------------------------------------------------------------------

TORVOGlobalHotkeysHelper::TORVOGlobalHotkeysHelper(TORVOCustomHotkeysManager* AManager) : FManager(AManager)
{
    if (TNUXMessageWindow* window = GlobalMessageWindow())
        window->HandlerAdd(TNUXMessageWindowHandler(this, &TORVOGlobalHotkeysHelper::MessageHandler));
}

TORVOGlobalHotkeysHelper::~TORVOGlobalHotkeysHelper()
{
    // This must name the same object and method as the constructor did, or the window would keep
    // calling a freed helper.
    if (TNUXMessageWindow* window = GlobalMessageWindow())
        window->HandlerRemove(TNUXMessageWindowHandler(this, &TORVOGlobalHotkeysHelper::MessageHandler));
}

void TORVOGlobalHotkeysHelper::MessageHandler(TMessage& AMessage, bool& AHandled)
{
    if (AMessage.Msg != WM_HOTKEY)
        return;
    HandleHotkeyID(Cardinal(AMessage.WParam));
    AHandled = true;
}

bool TORVOGlobalHotkeysHelper::HandleAppCommand(Cardinal ACommand)
{
    // Windows numbers both ranges in the same order, so a fixed offset maps them: command 14,
    // play/pause, becomes key 179.
    if (ACommand < 1 || ACommand > 18)
        return false;
    return HandleKey(165 + ACommand);
}

bool TORVOGlobalHotkeysHelper::HandleHotkeyID(Cardinal AID)
{
    TORVOHotkeyItem* item;
    return FManager->Items()->FindByID(AID, item) && ExecuteHotkeyAction(item->Action());
}

bool TORVOGlobalHotkeysHelper::HandleKey(Cardinal AHotkey)
{
    if (FManager->GlobalHotkeysSuspended())
        return false;
    // The handler's answer is final even when it is false; the items are not searched after it.
    if (!FKeyTesting && OnMultimediaKey)
        return OnMultimediaKey(this, AHotkey);
    TORVOHotkeyItem* item;
    const bool active = Application && Application->Active();
    // Global hotkeys win: when a combination is global for one item and local for another, the
    // global one runs.
    if (FManager->Items()->FindByGlobalHotkey(AHotkey, item) ||
        (active && FManager->Items()->FindByLocalHotkey(AHotkey, item)))
        return ExecuteHotkeyAction(item->Action());
    return false;
}

bool TORVOGlobalHotkeysHelper::ExecuteHotkeyAction(TAction* AAction)
{
    // An action may process messages while it runs, as a modal dialog does, and another hotkey
    // could then arrive inside it.
    if (FIsExecuting || FManager->GlobalHotkeysSuspended())
        return false;
    // Clears the flag on every way out below, including the early return and an exception from
    // Execute.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset{FIsExecuting};
    FIsExecuting = true;
    const DWORD now = GetTickCount();
    // One key press may arrive twice (hotkey and application command).
    if (AAction == FPrevCallAction && std::abs(Int64(now) - Int64(FPrevCallTime)) < 50)
        return false;
    const bool result = AAction && (FKeyTesting || AAction->Execute());
    // A dropped call does not get here, so it does not extend the 50 ms. After a run at 1000 ms, a
    // call for the same action at 1030 is dropped and one at 1060 runs.
    FPrevCallTime = now;
    FPrevCallAction = AAction;
    return result;
}

// --- Manager ------------------------------------------------------------------------------

TORVOCustomHotkeysManager::TORVOCustomHotkeysManager(TActionList* AActions)
    : FActions(AActions), FActionsAlternativeCategories(New<TNUXStringList>()), FItems(New<TORVOHotkeyItems>(this)),
      FListeners(New<TNUXListenerList>())
{
    // The list is filled before the notification is connected, so the initial items notify nobody.
    // The helper comes last, as its message handler reads FItems.
    if (FActions)
        FItems->Add(FActions);
    FItems->SetOnNotify(TORVOHotkeyItems::TItemNotifyEvent(this, &TORVOCustomHotkeysManager::ItemsNotify));
    FGlobalHotkeysHelper = New<TORVOGlobalHotkeysHelper>(this);
}

TORVOCustomHotkeysManager::~TORVOCustomHotkeysManager()
{
    // Disconnected first, so that nothing the list reports while it is being freed reaches the
    // listeners.
    FItems->SetOnNotify({});
    Free(FItems);
    Free(FActionsAlternativeCategories);
    Free(FGlobalHotkeysHelper);
    Free(FListeners);
}

void TORVOCustomHotkeysManager::AfterConstruction()
{
    inherited::AfterConstruction();
    // From here on HotkeysManagerInstance can find the manager, so it joins only once it is fully
    // built.
    CoreInstance()->RegisterService(static_cast<IORVOHotkeysManager*>(this));
}

void TORVOCustomHotkeysManager::BeforeDestruction()
{
    CoreInstance()->UnregisterService(static_cast<IORVOHotkeysManager*>(this));
    inherited::BeforeDestruction();
}

void TORVOCustomHotkeysManager::ItemsNotify(TObject* ASender, TORVOHotkeyItem* const& AItem, TListNotification AAction)
{
    FListeners->Enum<IORVOHotkeysManagerListener>([](IORVOHotkeysManagerListener* l) { l->HotkeysChanged(); });
}

void TORVOCustomHotkeysManager::ConfigLoad(TNUXIniFile* AConfig)
{
    // The flag is loaded before the items, so that in a suspended program their setters store the
    // hotkeys without registering them for a moment.
    SetGlobalHotkeysSuspended(AConfig->ReadBool(SectionGlobalHotkeys, u"Suspend", false));
    FItems->ConfigLoad(AConfig);
}

void TORVOCustomHotkeysManager::ConfigSave(TNUXIniFile* AConfig)
{
    AConfig->WriteBool(SectionGlobalHotkeys, u"Suspend", FGlobalHotkeysSuspended);
    FItems->ConfigSave(AConfig);
}

TORVOHotkeyItem* TORVOCustomHotkeysManager::CustomActionRegister(TAction* AAction)
{
    // The item records the action's present shortcut as its default, so the shortcut should be set
    // before this call. The list keeps ownership of the returned item.
    TORVOHotkeyItem* item = FItems->Items(FItems->Add(AAction));
    if (FActions)
        AAction->SetActionList(FActions);
    return item;
}

bool TORVOCustomHotkeysManager::CustomActionUnregister(TAction* AAction)
{
    if (FActions && AAction->ActionList() == FActions)
        AAction->SetActionList(nullptr);
    return FItems->Remove(AAction);
}

void TORVOCustomHotkeysManager::ListenerAdd(IORVOHotkeysManagerListener* AListener) { FListeners->Add(AListener); }

void TORVOCustomHotkeysManager::ListenerRemove(IORVOHotkeysManagerListener* AListener)
{
    FListeners->Remove(AListener);
}

void TORVOCustomHotkeysManager::ResetToDefaults(bool AUseMultiMediaKeys) { FItems->ResetToDefaults(); }

void TORVOCustomHotkeysManager::SetGlobalHotkeysSuspended(bool AValue)
{
    if (FGlobalHotkeysSuspended == AValue)
        return;
    // Set before the update, because the items read this flag back through Suspended.
    FGlobalHotkeysSuspended = AValue;
    FItems->UpdateRegistrations();
}

TORVOCustomHotkeysManager* HotkeysManagerInstance()
{
    void* p = nullptr;
    if (Failed(CoreInstance()->QueryInterface(IORVOHotkeysManager::IID, &p)) || !p)
        throw Exception(SHotkeysManagerNotRegistered);
    // Takes over the reference that QueryInterface added and releases it on return. The caller
    // gets a plain pointer, valid only as long as the manager itself lives.
    TComPtr<IORVOHotkeysManager> manager;
    manager.Attach(static_cast<IORVOHotkeysManager*>(p));
    return manager->GetManager();
}
