#pragma once
// Skin actions: class-library actions that are also binding providers, with
// the pins "Action" (execute, accessibility, hint, menu) and "State". An
// action tied to a core number executes through the core's messages: numbers
// 4096..8192 are Boolean player properties it mirrors as a check action, any
// other number a command it sends. Untied actions run their OnExecute.
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {

class TPYXCustomAction : public TAction, public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXCustomAction, TAction)
public:
    using TAction::TAction;
    ~TPYXCustomAction() override;

    // A tied action answers Enabled and changes nothing.
    bool Update() override;
    // A tied one: disabled answers False; a check action toggles the
    // property, a command action answers whether the core took the command.
    bool Execute() override;
    // 8199 for a check action, 8193 for a command action, when Param1 is
    // the action's number.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    Cardinal CommandID() const { return FCommandID; }
    void SetCommandID(Cardinal AValue);
    bool IsCheckAction() const { return FCommandID >= 4096 && FCommandID <= 8192; }

protected:
    // The checked state from the value behind AValue (the core's property
    // without one), or the command's availability.
    void UpdateState(const void* AValue);
    // A checked action of a group stays checked; a refused write takes the
    // core's state back. Answers whether the core took it.
    bool ToggleChecked();

private:
    Cardinal FCommandID = 0;
    bool FHooked = false;
};

using TPYXGetHintEvent = TEvent<void(TObject* ASender, UnicodeString& AHint)>;

class TPYXAction : public TPYXCustomAction, public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXAction, TPYXCustomAction)
public:
    explicit TPYXAction(TComponent* AOwner);
    ~TPYXAction() override;

    // No menu service while there is no menu, except while designing.
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override { FBindingProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AClient) override { FBindingProvider->ListenerAdd(AClient); }
    void ListenerRemove(IPYXBindingClient* AClient) override { FBindingProvider->ListenerRemove(AClient); }

    bool IsAccessible() { return Enabled() && Visible(); }
    // Hint, or Caption without one; OnGetHint; then " [shortcut]".
    UnicodeString GetActionHint();
    // mbLeft: the menu is the action (nothing else runs it); mbRight: a
    // context menu beside an action that does something.
    bool MenuCanShow(TMouseButton AKind);
    bool MenuShow(TMouseButton AKind, const TPoint& APoint, const TRect& AControlRect);

    TPYXBindingProvider* BindingProvider() const { return FBindingProvider; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue);

    TNotifyEvent OnDblClick;
    TPYXGetHintEvent OnGetHint;

protected:
    void Change() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TPYXBindingProvider* FBindingProvider;
    TPopupMenu* FPopupMenu = nullptr;
};

class TPYXFlashingAction : public TPYXAction {
    DECLARE_CLASS(TPYXFlashingAction, TPYXAction)
public:
    explicit TPYXFlashingAction(TComponent* AOwner);
    bool Flashing() const { return FFlashing; }

private:
    bool FFlashing = false;
};

// A plug-in's command, known by the message name it registered.
class TPYXPluginAction : public TPYXAction {
    DECLARE_CLASS(TPYXPluginAction, TPYXAction)
public:
    using TPYXAction::TPYXAction;
    const UnicodeString& CommandMessageName() const { return FCommandMessageName; }
    void SetCommandMessageName(const UnicodeString& AValue);

private:
    UnicodeString FCommandMessageName;
};

// Registers TPYXPluginAction, so that skins can hold plug-in actions.
extern const TUnit PYXProvidersActionsUnit;

} // namespace v3
