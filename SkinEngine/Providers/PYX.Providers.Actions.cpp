/*
 * Connects actions to the skin's binding pins and to the core. A core message reaches CoreMessage,
 * which filters it and has SyncFromCore set the checked or enabled state; Execute goes the other
 * way and writes a property, sends a command or falls back to TAction. Change passes state on to
 * the binding provider, which tells bound controls, and these call back through the service
 * classes at the top. The services hold no state of their own and read it from the owning action.
 * Timer ticks drive the flashing and recording pins. Destructors must untie the core and stop the
 * timer before the provider is freed.
 */
#include "SkinEngine/Providers/PYX.Providers.Actions.h"

#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "SkinEngine/Base/PYX.Types.h"
#include "SkinEngine/Providers/PYX.Binding.Popup.h"

namespace {
// Pin "Action": the action's execution, hint, accessibility and menu. The
// menu is offered only while the action has one, or while designing.
class TPYXActionService : public TPYXBindingProviderCustomService,
                          public virtual IPYXBindingServiceMenu,
                          public virtual IPYXBindingServiceHint,
                          public virtual IPYXBindingServiceAccessibility,
                          public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXActionService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override
    {
        // Tested on each query, so the answer follows PopupMenu as it is set or cleared. A caller
        // still holding the interface after the menu has gone gets false from MenuShow, because
        // the action tests again through MenuCanShow.
        if (AIID == IPYXBindingServiceMenu::IID && !Action()->PopupMenu() && !TPYXDesignHelper::IsDesigning()) {
            *AObj = nullptr;
            return E_NOINTERFACE;
        }
        return TPYXBindingProviderCustomService::QueryInterface(AIID, AObj);
    }
    bool MenuCanShow(bool AAtPoint) override { return Action()->MenuCanShow(AAtPoint); }
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) override
    {
        return Action()->MenuShow(AAtPoint, APoint, AComponent, AControlRect);
    }
    void GetHint(UnicodeString& AHint) override { AHint = Action()->GetActionHint(); }
    bool IsAccessible() override { return Action()->IsAccessible(); }
    void Execute() override { Action()->Execute(); }

private:
    // The cast is unchecked: this service must be created with a TPYXAction as owner, as that
    // class's constructor does.
    TPYXAction* Action() const { return static_cast<TPYXAction*>(FOwner); }
};

class TPYXRadioCapDurationService : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXRadioCapDurationService, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    // Returns the value fetched at the last flashing tick; nothing is measured here.
    Single GetValue() override { return static_cast<TPYXRadioCapAction*>(FOwner)->RecordingDuration(); }
};

class TPYXRadioCapFileSizeService : public TPYXProviderSizeCustomService {
    DECLARE_CLASS(TPYXRadioCapFileSizeService, TPYXProviderSizeCustomService)
public:
    using TPYXProviderSizeCustomService::TPYXProviderSizeCustomService;
    Int64 GetValue() override { return static_cast<TPYXRadioCapAction*>(FOwner)->RecordingSize(); }
};

class TPYXRadioCapFileNameService : public TPYXBindingProviderCustomService,
                                    public virtual IPYXBindingServiceDataText,
                                    public virtual IPYXBindingServiceAccessibility,
                                    public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXRadioCapFileNameService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    void DataGetAsText(UnicodeString& AText) override { AText = FileName(); }
    // Stays false until OnGetStats has supplied a name, so a control bound to this pin has nothing
    // to open before a recording exists.
    bool IsAccessible() override { return !FileName().empty(); }
    void Execute() override
    {
        if (!FileName().empty())
            ShellShowInFolder(FileName());
    }

private:
    const UnicodeString& FileName() const { return static_cast<TPYXRadioCapAction*>(FOwner)->RecordingFileName(); }
};
} // namespace

IMPLEMENT_CLASS(TPYXCustomAction, [](TClassBuilder<TPYXCustomAction>& c) { c.Implements<IORVOMessageHook>(); })
IMPLEMENT_CLASS(TPYXAction, [](TClassBuilder<TPYXAction>& c) {
    c.Property(u"PopupMenu", &TPYXAction::PopupMenu, &TPYXAction::SetPopupMenu);
    c.Property(u"StateIndex", &TPYXAction::StateIndex, &TPYXAction::SetStateIndex).Public();
    c.Property(u"OnDblClick", &TPYXAction::OnDblClick);
    c.Property(u"OnGetHint", &TPYXAction::OnGetHint);
})
IMPLEMENT_CLASS(TPYXFlashingAction, [](TClassBuilder<TPYXFlashingAction>& c) {
    c.Property(u"FlashingIsHot", &TPYXFlashingAction::FlashingIsHot).Public();
})
IMPLEMENT_CLASS(TPYXRadioCapAction,
                [](TClassBuilder<TPYXRadioCapAction>& c) { c.Property(u"OnGetStats", &TPYXRadioCapAction::OnGetStats); })
IMPLEMENT_CLASS(TPYXPluginAction, [](TClassBuilder<TPYXPluginAction>& c) {
    c.Property(u"CommandMessageName", &TPYXPluginAction::CommandMessageName, &TPYXPluginAction::SetCommandMessageName);
})
IMPLEMENT_CLASS(TPYXActionService, [](TClassBuilder<TPYXActionService>& c) {
    c.Implements<IPYXBindingServiceMenu>();
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceAccessibility>();
    c.Implements<IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXRadioCapDurationService)
IMPLEMENT_CLASS(TPYXRadioCapFileSizeService)
IMPLEMENT_CLASS(TPYXRadioCapFileNameService, [](TClassBuilder<TPYXRadioCapFileNameService>& c) {
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceAccessibility>();
    c.Implements<IPYXBindingServiceAction>();
})

const TUnit PYXProvidersActionsUnit{"PYX.Providers.Actions",
                                    [] { RegisterClass(TPYXPluginAction::StaticClass()); },
                                    [] { UnRegisterClass(TPYXPluginAction::StaticClass()); }};

// --- TPYXCustomAction ------------------------------------------------------------

TPYXCustomAction::TPYXCustomAction(TComponent* AOwner) : TAction(AOwner) {}

// Untying hands the core a 0 identifier so that it does not go on calling a hook whose object is
// gone.
TPYXCustomAction::~TPYXCustomAction() { SetCoreMsgID(0); }

// Ties the action to another core identifier, where 0 unties it. The state is then read at once,
// without waiting for the next message.
void TPYXCustomAction::SetCoreMsgID(Cardinal AValue)
{
    if (!PYXCoreRetie(this, FCoreMsgID, AValue))
        return;
    // Must follow the retie, because IsPropertyAction judges the identifier now in FCoreMsgID.
    // Only a property behaves as a check box; a command does not check itself.
    SetAutoCheck(IsPropertyAction());
    SyncFromCore(nullptr);
}

void TPYXCustomAction::SyncFromCore(const void* AValueCell)
{
    if (FCoreMsgID == 0)
        return;
    if (IsPropertyAction()) {
        // The present check state, as -1 or 0, goes in as the fallback, so a value that cannot be
        // read leaves the action as it was.
        const Integer current = Checked() ? -1 : 0;
        HRESULT read;
        const Integer value = AValueCell ? MessageParamReadInt32(AValueCell, read, current)
                                         : CorePropertyGetInt32(FCoreMsgID, current);
        // The action writes -1 for checked, but any nonzero value read from the core counts as
        // checked.
        SetChecked(value != 0);
        return;
    }
    SetEnabled(CoreIsCommandAvailable(Integer(FCoreMsgID)));
    // Visibility follows availability both ways: the action disappears when the command becomes
    // unavailable and returns with it.
    if (FAutoHide)
        SetVisible(Enabled());
}

void TPYXCustomAction::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&)
{
    // AParam1 carries the identifier the message is about, so messages about other properties and
    // commands end here.
    if (FCoreMsgID == 0 || Cardinal(AParam1) != FCoreMsgID)
        return;
    // Each kind of action listens for one message only. For a property AParam2 is the cell with
    // the new value; for a command SyncFromCore ignores it and asks the core.
    const Cardinal expected = IsPropertyAction() ? ORVO_EVENT_PROPERTY_CHANGED : 8193;
    if (AMessage == expected)
        SyncFromCore(AParam2);
}

bool TPYXCustomAction::Execute()
{
    // An untied action runs the ordinary TAction way, with OnExecute. Once tied, the core does the
    // work and TAction::Execute is not called.
    if (FCoreMsgID == 0)
        return TAction::Execute();
    Update();
    if (!Enabled())
        return false;
    if (IsPropertyAction())
        return Toggle();
    // Only S_OK counts as handled; another success code such as S_FALSE also answers false.
    return CoreSendMessage(FCoreMsgID, 0, nullptr) == S_OK;
}

bool TPYXCustomAction::Toggle()
{
    // A checked member of a group stays checked, like a radio button. With GroupIndex 2 and
    // Checked true nothing flips, and -1 is written to the core again; with GroupIndex 0 the check
    // clears and 0 is written.
    if (!Checked() || GroupIndex() == 0)
        SetChecked(!Checked());
    if (FCoreMsgID == 0)
        return false;
    if (CorePropertySetInt32(FCoreMsgID, Checked() ? -1 : 0))
        return true;
    // The core refused the value, so the check made above is replaced by what the core holds. For
    // example, an unchecked action becomes checked, the write of -1 fails, the core still reads 0,
    // and the check is cleared again.
    SyncFromCore(nullptr);
    return false;
}

bool TPYXCustomAction::Update()
{
    // The enabled state of a tied action is kept by SyncFromCore, so TAction::Update is bypassed
    // and cannot override it.
    if (FCoreMsgID != 0)
        return Enabled();
    return TAction::Update();
}

// --- TPYXAction --------------------------------------------------------------------

TPYXAction::TPYXAction(TComponent* AOwner) : TPYXCustomAction(AOwner), FBindingProvider(New<TPYXBindingProvider>(this))
{
    FBindingProvider->RegisterService(u"Action", New<TPYXActionService>(this));
    // This service finds its value by the property name, so the string must match the "StateIndex"
    // property registered for the class above.
    FBindingProvider->RegisterService(u"State", New<TPYXBindingProviderIntegerPropertyBasedService>(this, u"StateIndex"));
}

TPYXAction::~TPYXAction()
{
    // Order matters: the menu drops its free notification to this action, then the core is untied
    // while the provider still exists, since a change raised here would reach Change, which uses
    // the provider.
    SetPopupMenu(nullptr);
    SetCoreMsgID(0);
    Free(FBindingProvider);
}

HRESULT TPYXAction::QueryInterface(const TGUID& AIID, void** AObj)
{
    if (AIID == IPYXBindingProvider::IID)
        return FBindingProvider->QueryInterface(AIID, AObj);
    return TPYXCustomAction::QueryInterface(AIID, AObj);
}

void TPYXAction::Change()
{
    // The inherited work runs first, so bound controls that read the action during the
    // notification find its new state.
    TPYXCustomAction::Change();
    FBindingProvider->NotifyPinChanged();
}

void TPYXAction::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXCustomAction::Notification(AComponent, AOperation);
    // The menu is being destroyed by someone else; clearing the pointer keeps MenuCanShow and
    // MenuShow from using it. This relies on the FreeNotification made in SetPopupMenu.
    if (AOperation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void TPYXAction::SetPopupMenu(TPopupMenu* AValue)
{
    if (AValue == FPopupMenu)
        return;
    // The action does not own the menu. It only moves its free notification from the old menu to
    // the new one.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = AValue;
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
}

void TPYXAction::SetStateIndex(Integer AValue)
{
    if (AValue == FStateIndex)
        return;
    FStateIndex = AValue;
    Change();
}

bool TPYXAction::MenuCanShow(bool AAtPoint)
{
    // A plain click opens the menu only when it has no other job: no double-click handler, no
    // OnExecute and no core identifier.
    const bool leftShows = FPopupMenu && !OnDblClick && !OnExecute() && CoreMsgID() == 0;
    // The two ways of opening exclude each other. A menu alone gives true for AAtPoint false and
    // false for AAtPoint true; a menu together with OnExecute gives the reverse. Without a menu
    // both are false.
    return AAtPoint ? FPopupMenu && !leftShows : leftShows;
}

bool TPYXAction::MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect)
{
    const bool canShow = MenuCanShow(AAtPoint);
    if (canShow)
        ShowPopupMenu(FPopupMenu, AAtPoint, APoint, AComponent, this, AControlRect);
    return canShow;
}

UnicodeString TPYXAction::GetActionHint()
{
    UnicodeString hint = Hint().empty() ? Caption() : Hint();
    // The handler receives the text by reference and can replace it. The shortcut is added
    // afterwards, so "Play" with Ctrl+P becomes "Play [Ctrl+P]" whether the text came from the
    // hint, the caption or the handler.
    OnGetHint(this, hint);
    if (ShortCut() != 0) {
        const UnicodeString shortCut = ShortCutToText(ShortCut());
        if (!shortCut.empty())
            hint += u" [" + shortCut + u"]";
    }
    return hint;
}

// --- TPYXFlashingAction ----------------------------------------------------------------

TPYXFlashingAction::TPYXFlashingAction(TComponent* AOwner) : TPYXAction(AOwner)
{
    BindingProvider()->RegisterService(u"Flashing", New<TPYXBindingProviderBooleanPropertyBasedService>(this, u"FlashingIsHot"));
}

// The timer goes first, since a tick uses the provider that the base destructor frees.
TPYXFlashingAction::~TPYXFlashingAction() { FreeAndNil(FFlashingTimer); }

void TPYXFlashingAction::SetFlashing(bool AValue)
{
    // The timer's existence is the flashing state, so switching on twice keeps the running timer
    // and its rhythm.
    if (AValue == Flashing())
        return;
    FreeAndNil(FFlashingTimer);
    if (AValue) {
        // Each tick flips the state, so at 500 ms a full on and off cycle takes 1000 ms. The first
        // hot phase starts 500 ms after switching on.
        FFlashingTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXFlashingAction::FlashingTimerTick), 500);
        return;
    }
    // Flashing may stop in the middle of a hot phase, so the pin is put back to its resting state
    // and controls are told.
    FFlashingHot = false;
    Change();
}

void TPYXFlashingAction::FlashingTick()
{
    FFlashingHot = !FFlashingHot;
    // Names the one pin that changed, instead of going through Change twice a second.
    BindingProvider()->NotifyPinChanged(u"Flashing");
}

// --- TPYXRadioCapAction -------------------------------------------------------------------

TPYXRadioCapAction::TPYXRadioCapAction(TComponent* AOwner) : TPYXFlashingAction(AOwner)
{
    BindingProvider()->RegisterService(u"RecordingDuration", New<TPYXRadioCapDurationService>(this));
    BindingProvider()->RegisterService(u"RecordingFileSize", New<TPYXRadioCapFileSizeService>(this));
    BindingProvider()->RegisterService(u"RecordingFileName", New<TPYXRadioCapFileNameService>(this));
}

void TPYXRadioCapAction::FlashingTick()
{
    if (OnGetStats) {
        // A handler that leaves the name alone thereby reports no file, and the file name pin
        // becomes inaccessible. Duration and size are not reset, so they keep their last values
        // unless the handler writes them.
        FRecordingFileName.clear();
        OnGetStats(this, FRecordingFileName, FRecordingDuration, FRecordingSize);
    }
    // Statistics are fetched before any pin is notified, so controls that read back during the
    // notification get this tick's values.
    TPYXFlashingAction::FlashingTick();
    BindingProvider()->NotifyPinChanged(u"RecordingDuration");
    BindingProvider()->NotifyPinChanged(u"RecordingFileName");
    BindingProvider()->NotifyPinChanged(u"RecordingFileSize");
}

// --- TPYXPluginAction ------------------------------------------------------------------------

void TPYXPluginAction::SetCommandMessageName(const UnicodeString& AValue)
{
    if (AValue == FCommandMessageName)
        return;
    FCommandMessageName = AValue;
    TORVOCore* core = CoreInstance();
    // The dispatcher turns the name into the identifier to tie to. An empty name, or no running
    // core, gives 0 and leaves the action untied.
    SetCoreMsgID(AValue.empty() || !core ? 0 : core->Dispatcher()->New(AValue.c_str()));
}
