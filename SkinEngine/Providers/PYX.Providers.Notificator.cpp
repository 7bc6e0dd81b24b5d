/*
 * Shows short status texts and takes them away again. A core message reaches CoreMessage, which
 * either hides the current text or reads a new one for Show. Both ways end in SetText, which
 * stores the text and alerts the registered clients, and the restore timer later calls Hide. Texts
 * sent before the core's loaded event are dropped. The unit's start-up creates the instance and
 * its shutdown releases it.
 */
#include "SkinEngine/Providers/PYX.Providers.Notificator.h"

IMPLEMENT_CLASS(TPYXServiceNotification, [](TClassBuilder<TPYXServiceNotification>& c) {
    c.Implements<IPYXServiceNotificaion>();
    c.Implements<IORVOServiceAttrExtendable>();
    c.Implements<IORVOMessageHook>();
})

namespace {
TComPtr<TPYXServiceNotification> GServiceNotification;
}

const TUnit PYXProvidersNotificatorUnit{"PYX.Providers.Notificator",
                                        [] {
                                            GServiceNotification = MakeCom<TPYXServiceNotification>();
                                            CoreInstance()->RegisterService(GServiceNotification.Get());
                                        },
                                        [] {
                                            if (!GServiceNotification)
                                                return;
                                            // The core may be gone by now; then just the reference
                                            // is dropped. The hook taken in the constructor is
                                            // undone here, because the destructor does not do it.
                                            if (TORVOCore* core = CoreInstance()) {
                                                core->Dispatcher()->Unhook(GServiceNotification.Get());
                                                core->UnregisterService(GServiceNotification.Get());
                                            }
                                            GServiceNotification = nullptr;
                                        }};

TPYXServiceNotification* ServiceNotification() { return GServiceNotification.Get(); }

TPYXServiceNotification::TPYXServiceNotification()
    : FClients(New<TNUXListenerList>()), FRestoreTimer(New<TNUXTimer>(nullptr))
{
    FRestoreTimer->SetEnabled(false);
    FRestoreTimer->SetInterval(2000);
    FRestoreTimer->SetOnTimer(TNotifyEvent(this, &TPYXServiceNotification::RestoreTimerTick));
    CoreInstance()->Dispatcher()->Hook(this);
}

TPYXServiceNotification::~TPYXServiceNotification()
{
    Free(FRestoreTimer);
    Free(FClients);
}

HRESULT TPYXServiceNotification::RegisterExtension(IUnknown* AExtension)
{
    FClients->Add(AExtension);
    return S_OK;
}

HRESULT TPYXServiceNotification::UnregisterExtension(IUnknown* AExtension)
{
    FClients->Remove(AExtension);
    return S_OK;
}

void TPYXServiceNotification::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    if (AMessage == ORVO_EVENT_LOADED) {
        FLoaded = true;
        return;
    }
    if (AMessage != ORVO_CMD_SHOWNOTIFICATION)
        return;
    // A text that arrives before loading also gets S_OK, though Show drops it.
    AResult = S_OK;
    try {
        if (!AParam2) {
            Hide();
            return;
        }
        UnicodeString text;
        HRESULT read;
        if (!MessageParamTryReadText(AParam2, PYXNotificationMaxLength, text, read)) {
            AResult = E_POINTER;
            return;
        }
        // A first parameter of 0 means hide after the timer's interval; with any other value the
        // text stays until it is replaced or hidden.
        Show(text, AParam1 == 0);
    } catch (...) {
        AResult = E_POINTER;
    }
}

void TPYXServiceNotification::Show(const UnicodeString& AText, bool AAutoHide)
{
    if (!FLoaded)
        return;
    // Stopping first makes the two seconds start over, even for an unchanged text: shown at 0 s
    // and sent again at 1.5 s, it goes at 3.5 s.
    FRestoreTimer->SetEnabled(false);
    SetText(AText);
    FRestoreTimer->SetEnabled(AAutoHide);
}

void TPYXServiceNotification::Hide()
{
    FRestoreTimer->SetEnabled(false);
    SetText({});
}

void TPYXServiceNotification::SetText(const UnicodeString& AText)
{
    // The text starts out empty, so a Hide with nothing shown alerts nobody.
    if (AText == FNotificationText)
        return;
    FNotificationText = AText;
    FClients->Enum<IPYXServiceNotificaionClient>(
        [&](IPYXServiceNotificaionClient* AClient) { AClient->Alert(FNotificationText); });
}

void TPYXServiceNotification::RestoreTimerTick(TObject*) { Hide(); }
