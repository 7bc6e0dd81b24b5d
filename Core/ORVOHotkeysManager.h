#pragma once
// Hotkeys of an action list: for every action a local hotkey (its shortcut,
// active while the program has the focus) and two system-wide ones, stored
// in a settings file and run through one dispatcher that never runs an
// action twice within 50 ms. The manager is a core service.
//
// Global hotkeys are taken from the whole display for the shared message
// window; one that another program holds stays silently unregistered (kept
// and stored, but it never fires). Media keys are hotkeys of their own
// virtual keys (166 to 183).
#include "Core/ORVOHotkeysUtils.h"
#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "platform/classes/Persistent.h"
#include "platform/vcl/ActnList.h"

inline constexpr const char16_t* SHotkeysManagerNotRegistered = u"Hotkeys Manager not registered";

class TORVOCustomHotkeysManager;
class TORVOHotkeyItems;

struct IORVOHotkeysManager : virtual IUnknown {
    DECLARE_INTERFACE(IORVOHotkeysManager, IUnknown, "{B3B57D9D-7F1E-47D3-A151-12B76A8D4C60}")
    virtual TORVOCustomHotkeysManager* GetManager() = 0;
};

struct IORVOHotkeysManagerListener : virtual IUnknown {
    DECLARE_INTERFACE(IORVOHotkeysManagerListener, IUnknown, "{3AC13A91-FB5B-4496-9003-EA19D0F7DA09}")
    virtual void HotkeysChanged() = 0;
};

class TORVOHotkeyItem : public TPersistent {
    DECLARE_CLASS(TORVOHotkeyItem, TPersistent)
public:
    // Takes the next two global hotkey ids; the local default is the
    // action's shortcut.
    TORVOHotkeyItem(TAction* AAction, TORVOHotkeyItems* AOwner);
    // Unregisters both global hotkeys.
    ~TORVOHotkeyItem() override;

    // A missing key reads as the default; a value equal to its default is
    // not written.
    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    bool ContainsHotkey(Cardinal AHotkey);
    void ResetToDefaults();
    // Unregisters while the manager suspends global hotkeys, else registers.
    void UpdateRegistration();

    TAction* Action() const { return FAction; }
    TORVOHotkeyItems* Owner() const { return FOwner; }

    Cardinal HotkeyGlobal1() const { return FHotkeyGlobal1; }
    void SetHotkeyGlobal1(Cardinal AValue) { SetHotkeyGlobal(FHotkeyGlobal1, FHotkeyGlobal1ID, AValue); }
    Cardinal HotkeyGlobal2() const { return FHotkeyGlobal2; }
    void SetHotkeyGlobal2(Cardinal AValue) { SetHotkeyGlobal(FHotkeyGlobal2, FHotkeyGlobal2ID, AValue); }
    // The action's shortcut: 16 bits, so never the Win flag.
    Cardinal HotkeyLocal() const;
    void SetHotkeyLocal(Cardinal AValue);

    // A new default moves a current hotkey (not 0) that still equals the old one.
    Cardinal HotkeyGlobal1Default() const { return FHotkeyGlobal1Default; }
    void SetHotkeyGlobal1Default(Cardinal AValue);
    Cardinal HotkeyGlobal2Default() const { return FHotkeyGlobal2Default; }
    void SetHotkeyGlobal2Default(Cardinal AValue);
    Cardinal HotkeyLocalDefault() const { return FHotkeyLocalDefault; }
    void SetHotkeyLocalDefault(Cardinal AValue);

    Cardinal HotkeyGlobal1ID() const { return FHotkeyGlobal1ID; }
    Cardinal HotkeyGlobal2ID() const { return FHotkeyGlobal2ID; }

    // The stored ID, else the action's name.
    UnicodeString ID() const;
    // "[", "=" and "]" become "_", so that the ID is a settings key.
    void SetID(const UnicodeString& AValue);

private:
    void SetHotkeyGlobal(Cardinal& AField, Cardinal AID, Cardinal AValue);
    bool Suspended() const;

    TAction* FAction;
    Cardinal FHotkeyGlobal1 = 0;
    Cardinal FHotkeyGlobal1Default = 0;
    Cardinal FHotkeyGlobal1ID;
    Cardinal FHotkeyGlobal2 = 0;
    Cardinal FHotkeyGlobal2Default = 0;
    Cardinal FHotkeyGlobal2ID;
    Cardinal FHotkeyLocalDefault = 0;
    UnicodeString FID;
    TORVOHotkeyItems* FOwner;
};

class TORVOHotkeyItems : public TNUXObjectList<TORVOHotkeyItem> {
    DECLARE_CLASS(TORVOHotkeyItems, TNUXObjectList<TORVOHotkeyItem>)
public:
    explicit TORVOHotkeyItems(TORVOCustomHotkeysManager* AOwner) : FOwner(AOwner) {}

    // The new item's index.
    Integer Add(TAction* AAction);
    // One item per TAction of the list; the number added.
    Integer Add(TCustomActionList* AActionList);
    // Frees the action's item; false when it had none.
    bool Remove(TAction* AAction);

    // The first match in list order.
    bool FindByAction(TAction* AAction, TORVOHotkeyItem*& AItem);
    bool FindByGlobalHotkey(Cardinal AHotkey, TORVOHotkeyItem*& AItem);
    bool FindByID(Cardinal AID, TORVOHotkeyItem*& AItem);
    bool FindByLocalHotkey(Cardinal AHotkey, TORVOHotkeyItem*& AItem);

    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    void ResetToDefaults();
    void UpdateRegistrations();

    TORVOCustomHotkeysManager* Owner() const { return FOwner; }

private:
    template <class P>
    bool Find(P APredicate, TORVOHotkeyItem*& AItem);

    TORVOCustomHotkeysManager* FOwner;
};

using TORVOGlobalHotMultimediaKey = TEvent<bool(TObject* ASender, Cardinal AKey)>;

// Runs the actions of hotkeys that arrive as registered hotkey ids (through
// the shared message window), as application commands or as keys.
class TORVOGlobalHotkeysHelper : public TObject {
    DECLARE_CLASS(TORVOGlobalHotkeysHelper, TObject)
public:
    explicit TORVOGlobalHotkeysHelper(TORVOCustomHotkeysManager* AManager);
    ~TORVOGlobalHotkeysHelper() override;

    // Application commands 1..18 are the media and browser keys 166..183.
    bool HandleAppCommand(Cardinal ACommand);
    bool HandleHotkeyID(Cardinal AID);
    // A global hotkey, or a local one while the program is active.
    bool HandleKey(Cardinal AHotkey);
    // Never re-entered, never while suspended, and never the same action
    // twice within 50 ms; while KeyTesting only answers whether one is bound.
    bool ExecuteHotkeyAction(TAction* AAction);

    bool IsExecuting() const { return FIsExecuting; }
    bool KeyTesting() const { return FKeyTesting; }
    void SetKeyTesting(bool AValue) { FKeyTesting = AValue; }
    // When set (and not testing keys), decides alone about every key.
    TORVOGlobalHotMultimediaKey OnMultimediaKey;

private:
    void MessageHandler(TMessage& AMessage, bool& AHandled);

    bool FIsExecuting = false;
    bool FKeyTesting = false;
    TORVOCustomHotkeysManager* FManager;
    TAction* FPrevCallAction = nullptr; // compared only, never used
    DWORD FPrevCallTime = 0;
};

class TORVOCustomHotkeysManager : public TNUXUnknownObject, public virtual IORVOHotkeysManager {
    DECLARE_CLASS(TORVOCustomHotkeysManager, TNUXUnknownObject)
public:
    // Items for the actions of the list (not owned).
    explicit TORVOCustomHotkeysManager(TActionList* AActions);
    ~TORVOCustomHotkeysManager() override;
    // Joins and leaves the core's services.
    void AfterConstruction() override;
    void BeforeDestruction() override;

    TORVOCustomHotkeysManager* GetManager() override { return this; }

    void ConfigLoad(TNUXIniFile* AConfig);
    void ConfigSave(TNUXIniFile* AConfig);
    TORVOHotkeyItem* CustomActionRegister(TAction* AAction);
    bool CustomActionUnregister(TAction* AAction);
    void ListenerAdd(IORVOHotkeysManagerListener* AListener);
    void ListenerRemove(IORVOHotkeysManagerListener* AListener);
    // AUseMultiMediaKeys has no effect.
    void ResetToDefaults(bool AUseMultiMediaKeys);

    TActionList* Actions() const { return FActions; }
    TNUXStringList* ActionsAlternativeCategories() const { return FActionsAlternativeCategories; }
    TORVOGlobalHotkeysHelper* GlobalHotkeysHelper() const { return FGlobalHotkeysHelper; }
    TORVOHotkeyItems* Items() const { return FItems; }
    bool GlobalHotkeysSuspended() const { return FGlobalHotkeysSuspended; }
    void SetGlobalHotkeysSuspended(bool AValue);
    bool IsGlobalHotkeyAction() const { return FGlobalHotkeysHelper->IsExecuting(); }

private:
    void ItemsNotify(TObject* ASender, TORVOHotkeyItem* const& AItem, TListNotification AAction);

    TActionList* FActions;
    TNUXStringList* FActionsAlternativeCategories;
    TORVOGlobalHotkeysHelper* FGlobalHotkeysHelper = nullptr;
    bool FGlobalHotkeysSuspended = false;
    TORVOHotkeyItems* FItems;
    TNUXListenerList* FListeners;
};

// The manager among the core's services; raises "Hotkeys Manager not
// registered" without one.
TORVOCustomHotkeysManager* HotkeysManagerInstance();
