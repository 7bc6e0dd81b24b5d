/*
 * Ties actions to commands of the player core and offers them to skin controls as services looked
 * up by pin. A command id makes an action either a check action, which mirrors an integer core
 * property, or a plain one, which sends the id as a core message. Messages arriving through the
 * hook refresh Checked or Enabled, and a change of the action is passed to its binding provider,
 * which tells the pins. The services keep no state of their own: each call goes to the action that
 * owns them.
 */
#include "version3/SkinEditor/PYX.Providers.Actions.h"

#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEngine/PYX.Providers.h"
#include "version3/SkinEngine/PYX.Types.h"

namespace v3 {

namespace {

// CoreMessage waits for this message on plain commands; check actions wait for
// CoreEventPropertyChanged instead.
constexpr Cardinal EventCommandStateChanged = 8193;
constexpr char16_t SActionStatePin[] = u"State";
constexpr char16_t SActionFlashingPin[] = u"Flashing";

// "Action": the action's execution, accessibility, hint and menu.
class TPYXActionService : public TPYXBindingProviderCustomService,
                          public virtual IPYXBindingServiceMenu,
                          public virtual IPYXBindingServiceHint,
                          public virtual IPYXBindingServiceActionAccessibility,
                          public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXActionService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    bool MenuCanShow(TMouseButton AKind) override { return Action()->MenuCanShow(AKind); }
    void MenuShow(TMouseButton AKind, const TPoint& APoint, const TRect& AControlRect) override
    {
        Action()->MenuShow(AKind, APoint, AControlRect);
    }
    UnicodeString GetHint() override { return Action()->GetActionHint(); }
    bool IsAccessible() override { return Action()->IsAccessible(); }
    void Execute() override { Action()->Execute(); }

private:
    // The cast holds because the TPYXAction constructor creates this service with itself as the
    // owner.
    TPYXAction* Action() const { return static_cast<TPYXAction*>(Owner()); }
};

// "State": 1 for a checked check action, else 0.
class TPYXActionStateService : public TPYXBindingProviderCustomService, public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXActionStateService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override
    {
        auto* action = static_cast<TPYXAction*>(Owner());
        // AutoCheck is tested too, so an action that merely has Checked set, without being a check
        // action, reads 0.
        return action->AutoCheck() && action->Checked() ? 1 : 0;
    }
};

class TPYXFlashingActionStateService : public TPYXBindingProviderCustomService,
                                       public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXFlashingActionStateService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool DataGetAsBoolean() override { return static_cast<TPYXFlashingAction*>(Owner())->Flashing(); }
};

} // namespace

IMPLEMENT_CLASS(TPYXCustomAction, [](TClassBuilder<TPYXCustomAction>& c) { c.Implements<IORVOMessageHook>(); })
IMPLEMENT_CLASS(TPYXAction, [](TClassBuilder<TPYXAction>& c) {
    c.Implements<IPYXBindingProvider>();
    c.Property(u"PopupMenu", &TPYXAction::PopupMenu, &TPYXAction::SetPopupMenu);
    c.Property(u"OnDblClick", &TPYXAction::OnDblClick);
    c.Property(u"OnGetHint", &TPYXAction::OnGetHint);
})
IMPLEMENT_CLASS(TPYXFlashingAction)
IMPLEMENT_CLASS(TPYXPluginAction, [](TClassBuilder<TPYXPluginAction>& c) {
    c.Property(u"CommandMessageName", &TPYXPluginAction::CommandMessageName,
               &TPYXPluginAction::SetCommandMessageName);
})
IMPLEMENT_CLASS(TPYXActionService, [](TClassBuilder<TPYXActionService>& c) {
    c.Implements<IPYXBindingServiceMenu>();
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceActionAccessibility>();
    c.Implements<IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TPYXActionStateService,
                [](TClassBuilder<TPYXActionStateService>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TPYXFlashingActionStateService,
                [](TClassBuilder<TPYXFlashingActionStateService>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })

const TUnit PYXProvidersActionsUnit{"PYX.Providers.Actions",
                                    [] { RegisterClass(TPYXPluginAction::StaticClass()); },
                                    [] { UnRegisterClass(TPYXPluginAction::StaticClass()); }};

// --- TPYXCustomAction ------------------------------------------------------------

TPYXCustomAction::~TPYXCustomAction() { SetCommandID(0); }

// The old command is unhooked before the new id is stored. The destructor passes 0, so the
// dispatcher does not keep a hook to a dead action.
void TPYXCustomAction::SetCommandID(Cardinal AValue)
{
    if (AValue == FCommandID)
        return;
    if (FCommandID != 0) {
        if (FHooked)
            if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
                dispatcher->Unhook(this);
        FHooked = false;
        FCommandID = 0;
    }
    if (AValue == 0)
        return;
    // The id has to be set before the calls below, as UpdateState returns at once while it is 0.
    FCommandID = AValue;
    SetAutoCheck(IsCheckAction());
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FHooked = dispatcher->Hook(this) == S_OK;
    // Takes the initial state now, since the hook reports only later changes.
    UpdateState(nullptr);
}

bool TPYXCustomAction::Update()
{
    // With a command, Enabled is kept up to date by UpdateState, so the inherited update is
    // bypassed.
    if (FCommandID != 0)
        return Enabled();
    return TAction::Update();
}

// With a command the inherited Execute, and so OnExecute, is not reached; a disabled action
// returns false and sends nothing.
bool TPYXCustomAction::Execute()
{
    if (FCommandID == 0)
        return TAction::Execute();
    Update();
    if (!Enabled())
        return false;
    if (IsCheckAction())
        return ToggleChecked();
    return CoreSendMessage(FCommandID, 0, nullptr) == S_OK;
}

void TPYXCustomAction::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&)
{
    // AParam1 carries the id of the property or command concerned; messages about other ids are
    // dropped.
    if (FCommandID == 0 || Cardinal(AParam1) != FCommandID)
        return;
    if (AMessage == (IsCheckAction() ? CoreEventPropertyChanged : EventCommandStateChanged))
        UpdateState(AParam2);
}

// A check action gets only Checked from here and a plain one only Enabled. AValue is used for
// check actions alone.
void TPYXCustomAction::UpdateState(const void* AValue)
{
    if (FCommandID == 0)
        return;
    if (IsCheckAction()) {
        // Checked is written as -1 or 0, as ToggleChecked sends it; any nonzero result counts as
        // checked.
        const Integer current = Checked() ? -1 : 0;
        SetChecked(PropertyValueAsInteger(AValue, FCommandID, current) != 0);
    }
    else
        SetEnabled(CoreCanExecuteCommand(Integer(FCommandID)));
}

bool TPYXCustomAction::ToggleChecked()
{
    // A checked member of a group stays checked, as in a radio group: with GroupIndex 1 and
    // Checked true nothing flips, and -1 is sent again. With GroupIndex 0 it flips and 0 is sent.
    if (!Checked() || GroupIndex() == 0)
        SetChecked(!Checked());
    if (CorePropertySetInt32(FCommandID, Checked() ? -1 : 0))
        return true;
    // The mark was changed before the core accepted the value, so after a refusal the state is
    // taken anew.
    UpdateState(nullptr);
    return false;
}

// --- TPYXAction ------------------------------------------------------------------

TPYXAction::TPYXAction(TComponent* AOwner)
    : TPYXCustomAction(AOwner), FBindingProvider(New<TPYXBindingProvider>(this))
{
    FBindingProvider->RegisterService(PYXPinAction, New<TPYXActionService>(this));
    FBindingProvider->RegisterService(SActionStatePin, New<TPYXActionStateService>(this));
}

TPYXAction::~TPYXAction()
{
    // Must precede the Free below: clearing a menu calls Change, which uses the binding provider.
    SetPopupMenu(nullptr);
    Free(FBindingProvider);
}

bool TPYXAction::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    // The menu is offered only while the action has one, or while the skin
    // is designed.
    if (AIID == IPYXBindingServiceMenu::IID && !FPopupMenu && !TPYXDesignHelper::IsDesigning()) {
        *AService = nullptr;
        return false;
    }
    return FBindingProvider->GetService(APin, AIID, AService);
}

UnicodeString TPYXAction::GetActionHint()
{
    UnicodeString hint = Hint().empty() ? Caption() : Hint();
    // The handler sees the text before the shortcut is added, so its own text gets the shortcut
    // too: "Play" with Ctrl+P gives "Play [Ctrl+P]".
    if (OnGetHint)
        OnGetHint(this, hint);
    if (ShortCut() != 0) {
        const UnicodeString shortCut = ShortCutToText(ShortCut());
        if (!shortCut.empty())
            hint += u" [" + shortCut + u"]";
    }
    return hint;
}

bool TPYXAction::MenuCanShow(TMouseButton AKind)
{
    if (!FPopupMenu)
        return false;
    // With no double-click handler, execute handler or command, the menu is all the action can do
    // and opens on the left button. An action with a command id leaves the left button to Execute
    // and opens it on the right.
    const bool menuIsAction = !OnDblClick && !OnExecute() && CommandID() == 0;
    switch (AKind) {
    case mbLeft: return menuIsAction;
    case mbRight: return !menuIsAction;
    default: return false;
    }
}

bool TPYXAction::MenuShow(TMouseButton AKind, const TPoint& APoint, const TRect& AControlRect)
{
    if (!MenuCanShow(AKind))
        return false;
    ShowContextMenu(FPopupMenu, true, APoint, this, AControlRect);
    return true;
}

void TPYXAction::SetPopupMenu(TPopupMenu* AValue)
{
    if (AValue == FPopupMenu)
        return;
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = AValue;
    // Asks to be told when the menu is freed, so that Notification can clear the pointer.
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
    // Whether GetService offers the menu depends on this field, so the pins must hear of the
    // change.
    Change();
}

void TPYXAction::Change()
{
    TPYXCustomAction::Change();
    FBindingProvider->NotifyPinChanged();
}

void TPYXAction::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXCustomAction::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

// --- Descendants -----------------------------------------------------------------

TPYXFlashingAction::TPYXFlashingAction(TComponent* AOwner) : TPYXAction(AOwner)
{
    // The provider already exists here, made by the TPYXAction constructor; this pin joins the
    // ones registered there.
    BindingProvider()->RegisterService(SActionFlashingPin, New<TPYXFlashingActionStateService>(this));
}

void TPYXPluginAction::SetCommandMessageName(const UnicodeString& AValue)
{
    if (AValue == FCommandMessageName)
        return;
    FCommandMessageName = AValue;
    IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher();
    // The dispatcher turns the name into an id. An empty name or an absent dispatcher gives 0,
    // which detaches the action from its former command.
    SetCommandID(!AValue.empty() && dispatcher ? dispatcher->New(AValue.c_str()) : 0);
}

} // namespace v3
