/*
 * Implements the shared fixture for the provider tests. SetUp replaces the timer clock with a
 * manual one, writes a small language file, starts the units and hooks a fake player into the
 * core's dispatcher. The player records messages and answers them from the commands and cells a
 * test has filled in, while Advance moves time and drains the message queue. The Pin helpers read
 * a provider's pins through its binding services.
 */
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

#include <atomic>
#include <fstream>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Providers/PYX.Providers.Notificator.h"
#include "platform/win/Windows.h"

IMPLEMENT_CLASS(TProviderTestClient,
                [](TClassBuilder<TProviderTestClient>& c) { c.Implements<IPYXBindingClient>(); })

namespace {
// Shared by the whole process and not reset between tests; Advance only adds to it, so timers
// never see time run backwards.
std::atomic<UInt64> GProviderTestNow{7000000};
UInt64 ProviderTestClock() { return GProviderTestNow.load(); }
} // namespace

// Logs the message first, so even unanswered ones are counted. A listed command, or an
// availability query naming one in AParam1, gets S_OK. For a message with a cell, AParam1 0 reads
// the cell and 1 writes it. Anything else leaves AResult as it came in.
void TProviderTestPlayer::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    Messages.emplace_back(AMessage, AParam1);
    if (Commands.count(AMessage) || (AMessage == ORVO_CMD_ISCOMMANDAVAILABLE && Commands.count(Cardinal(AParam1)))) {
        AResult = S_OK;
        return;
    }
    auto cell = Cells.find(AMessage);
    if (cell == Cells.end())
        return;
    if (AParam1 == 0)
        AResult = MessageParamWriteInt32(AParam2, cell->second);
    else if (AParam1 == 1)
        MessageParamTryReadInt32(AParam2, cell->second, AResult);
}

size_t TProviderTestPlayer::Count(Cardinal AMessage) const
{
    size_t count = 0;
    for (const auto& message : Messages)
        count += message.first == AMessage;
    return count;
}

size_t TProviderTestClient::Count(const UnicodeString& APin) const
{
    return size_t(std::count(Pins.begin(), Pins.end(), APin));
}

void PYXProvidersTest::SetUp()
{
    // Installed before the units start and removed after they stop, so timers stay on one clock
    // throughout.
    SetTimerClock(&ProviderTestClock);
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before LoadFromFile reads it.
    std::ofstream(Langs.Native("English.lng")) << "[MSG]\n10=Volume\n15=No preset\n[DSPDialog]\nlbPreamp=Preamp\n";
    StartUnits({&NUXObjectLinksUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXMUIUnit, &PYXBindingUnit,
                &ORVOCoreUnit, &PYXProvidersUnit, &PYXProvidersNotificatorUnit});
    SetLocalizationFormsProc([](std::vector<HWND>&) {});
    LangFilesFolder = Langs.Dir();
    CurrentLocalization()->LoadFromFile(u"English.lng");
    Player = MakeCom<TProviderTestPlayer>();
    CoreInstance()->Dispatcher()->Hook(Player.Get());
}

void PYXProvidersTest::TearDown()
{
    // Undoes SetUp in reverse: the player is unhooked and released while the core is still
    // running.
    CoreInstance()->Dispatcher()->Unhook(Player.Get());
    Player = nullptr;
    StopUnits();
    SetLocalizationFormsProc({});
    SetTimerClock(nullptr);
}

void PYXProvidersTest::Advance(UInt64 AMilliseconds)
{
    // The time moves in a single jump before any message is handled. The loop runs until the queue
    // is empty, so messages posted by handlers are dispatched within the same call.
    GProviderTestNow += AMilliseconds;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

HRESULT PYXProvidersTest::Send(Cardinal AMessage, Integer AParam1, void* AParam2)
{
    return CoreSendMessage(AMessage, AParam1, AParam2);
}

// The format applies only if the pin offers the extended text service; otherwise the plain text is
// returned and the format is ignored. A pin with neither records a non-fatal failure and gives an
// empty string.
UnicodeString PYXProvidersTest::PinText(TPYXCustomProvider* AProvider, const UnicodeString& APin,
                                        const UnicodeString& AFormat)
{
    UnicodeString text;
    TComPtr<IPYXBindingServiceDataTextEx> ex;
    TComPtr<IPYXBindingServiceDataText> plain;
    if (!AFormat.empty() && AProvider->Helper()->GetService(APin, ex))
        ex->DataGetAsTextEx(AFormat, text);
    else if (AProvider->Helper()->GetService(APin, plain))
        plain->DataGetAsText(text);
    else
        ADD_FAILURE() << "no text at that pin";
    return text;
}

Integer PYXProvidersTest::PinInteger(TPYXCustomProvider* AProvider, const UnicodeString& APin)
{
    TComPtr<IPYXBindingServiceDataInteger> data;
    if (!AProvider->Helper()->GetService(APin, data)) {
        ADD_FAILURE() << "no integer at that pin";
        // ADD_FAILURE does not end the test, so the caller still needs a value; -1 stands for no
        // data.
        return -1;
    }
    return data->DataGetAsInteger();
}

UnicodeString PYXProvidersTest::PinHint(TPYXCustomProvider* AProvider, const UnicodeString& APin)
{
    UnicodeString hint;
    TComPtr<IPYXBindingServiceHint> service;
    if (AProvider->Helper()->GetService(APin, service))
        service->GetHint(hint);
    else
        ADD_FAILURE() << "no hint at that pin";
    return hint;
}
