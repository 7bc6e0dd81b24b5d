#pragma once
// The notification service: short status texts sent as core message 3 go to
// its clients (the running lines, the notification concatenators), for two
// seconds or until replaced. It stays silent until the core says it loaded.
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"

// Start-up registers the one service with the core; shutdown removes it.
extern const TUnit PYXProvidersNotificatorUnit;

// Longest notification text taken from a sender.
inline constexpr Integer PYXNotificationMaxLength = 4096;

class TPYXServiceNotification : public TNUXInterfacedObject,
                                public virtual IPYXServiceNotificaion,
                                public virtual IORVOServiceAttrExtendable,
                                public virtual IORVOMessageHook {
    DECLARE_CLASS(TPYXServiceNotification, TNUXInterfacedObject)
public:
    TPYXServiceNotification();
    ~TPYXServiceNotification() override;

    HRESULT RegisterExtension(IUnknown* AExtension) override;
    HRESULT UnregisterExtension(IUnknown* AExtension) override;
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    const UnicodeString& NotificationText() const { return FNotificationText; }
    bool Loaded() const { return FLoaded; }

private:
    void Show(const UnicodeString& AText, bool AAutoHide);
    void Hide();
    void SetText(const UnicodeString& AText);
    void RestoreTimerTick(TObject* ASender);

    TNUXListenerList* FClients;
    bool FLoaded = false;
    UnicodeString FNotificationText;
    TNUXTimer* FRestoreTimer;
};

// nil before the unit's start-up.
TPYXServiceNotification* ServiceNotification();
