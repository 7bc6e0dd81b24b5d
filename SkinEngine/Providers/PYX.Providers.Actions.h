#pragma once
// Skin actions: class-library actions that are binding providers, tied to a
// core command or property by identifier, or run by their OnExecute. Pins
// "Action" (execute, hint, accessibility, popup menu) and "State".
#include "Core/ORVO.Core.Messages.h"
#include "SkinEngine/Providers/PYX.Providers.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

class TNUXTimer;

// Registers TPYXPluginAction for skin documents.
extern const TUnit PYXProvidersActionsUnit;

class TPYXCustomAction : public TAction, public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXCustomAction, TAction)
public:
    explicit TPYXCustomAction(TComponent* AOwner);
    ~TPYXCustomAction() override;

    bool Execute() override;
    bool Update() override;

    bool AutoHide() const { return FAutoHide; }
    void SetAutoHide(bool AValue) { FAutoHide = AValue; }
    // 0 untied; 4096..8192 a core property (a toggle); else a core command.
    Cardinal CoreMsgID() const { return FCoreMsgID; }
    void SetCoreMsgID(Cardinal AValue);
    bool IsPropertyAction() const { return CoreIsPropertyMessage(FCoreMsgID); }

    // From the cell, or from the core without one.
    virtual void SyncFromCore(const void* AValueCell);
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

protected:
    // Answers whether the core took the new state.
    bool Toggle();

private:
    bool FAutoHide = false;
    Cardinal FCoreMsgID = 0;
};

using TPYXGetHintEvent = TEvent<void(TObject* ASender, UnicodeString& AHint)>;

class TPYXAction : public TPYXCustomAction {
    DECLARE_CLASS(TPYXAction, TPYXCustomAction)
public:
    explicit TPYXAction(TComponent* AOwner);
    ~TPYXAction() override;
    // The binding provider answers for the action.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    void DblClick() { OnDblClick(this); }
    bool MenuCanShow(bool AAtPoint);
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect);
    // Hint or caption, OnGetHint, then the shortcut in brackets.
    UnicodeString GetActionHint();
    bool IsAccessible() { return Enabled() && Visible(); }

    TPYXBindingProvider* BindingProvider() const { return FBindingProvider; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue);
    Integer StateIndex() const { return FStateIndex; }
    void SetStateIndex(Integer AValue);

    TNotifyEvent OnDblClick;
    TPYXGetHintEvent OnGetHint;

protected:
    void Change() override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TPYXBindingProvider* FBindingProvider;
    TPopupMenu* FPopupMenu = nullptr;
    Integer FStateIndex = 0;
};

// Pin "Flashing" blinks at 1 Hz while Flashing is on.
class TPYXFlashingAction : public TPYXAction {
    DECLARE_CLASS(TPYXFlashingAction, TPYXAction)
public:
    explicit TPYXFlashingAction(TComponent* AOwner);
    ~TPYXFlashingAction() override;

    bool Flashing() const { return FFlashingTimer != nullptr; }
    void SetFlashing(bool AValue);
    bool FlashingIsHot() const { return FFlashingHot; }

    virtual void FlashingTick();

private:
    void FlashingTimerTick(TObject*) { FlashingTick(); }

    bool FFlashingHot = false;
    TNUXTimer* FFlashingTimer = nullptr;
};

using TPYXRadioCapActionGetStatsEvent =
    TEvent<void(TObject* ASender, UnicodeString& AFileName, Single& ADuration, Int64& ASize)>;

// Recording a stream: its statistics refresh with every flash.
class TPYXRadioCapAction : public TPYXFlashingAction {
    DECLARE_CLASS(TPYXRadioCapAction, TPYXFlashingAction)
public:
    explicit TPYXRadioCapAction(TComponent* AOwner);
    void FlashingTick() override;

    Single RecordingDuration() const { return FRecordingDuration; }
    const UnicodeString& RecordingFileName() const { return FRecordingFileName; }
    Int64 RecordingSize() const { return FRecordingSize; }

    TPYXRadioCapActionGetStatsEvent OnGetStats;

private:
    Single FRecordingDuration = 0;
    UnicodeString FRecordingFileName;
    Int64 FRecordingSize = 0;
};

// A command a plug-in registered by name.
class TPYXPluginAction : public TPYXAction {
    DECLARE_CLASS(TPYXPluginAction, TPYXAction)
public:
    using TPYXAction::TPYXAction;
    const UnicodeString& CommandMessageName() const { return FCommandMessageName; }
    void SetCommandMessageName(const UnicodeString& AValue);

private:
    UnicodeString FCommandMessageName;
};
