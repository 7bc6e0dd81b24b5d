#pragma once
// What the provider tests share: the core with its dispatcher, a fake player
// hook that answers properties from cells and logs every message, binding
// clients that log pin notices, a language file, and timers on a clock
// stepped by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "Core/ORVO.Core.h"
#include "SkinEngine/Providers/PYX.Providers.h"
#include "tests/support/TestFolder.h"

// Answers reads and writes of the properties it holds (4-byte cells), runs
// and reports as available the commands it has, and logs every message it
// sees with its Param1.
class TProviderTestPlayer : public TComObject<IORVOMessageHook> {
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    void SetFloat(Cardinal AID, Single AValue) { std::memcpy(&Cells[AID], &AValue, 4); }
    Single Float(Cardinal AID)
    {
        Single value;
        std::memcpy(&value, &Cells[AID], 4);
        return value;
    }
    // How many messages of that id it saw.
    size_t Count(Cardinal AMessage) const;

    std::map<Cardinal, Integer> Cells;
    std::set<Cardinal> Commands;
    std::vector<std::pair<Cardinal, Integer>> Messages;
};

// Logs the pins it is told about.
class TProviderTestClient : public TNUXUnknownObject, public virtual IPYXBindingClient {
    DECLARE_CLASS(TProviderTestClient, TNUXUnknownObject)
public:
    void PinChanged(TComponent* ASender, const UnicodeString& APinName) override { Pins.push_back(APinName); }
    size_t Count(const UnicodeString& APin) const;
    std::vector<UnicodeString> Pins;
};

class PYXProvidersTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the timers' clock on and runs every due tick.
    static void Advance(UInt64 AMilliseconds);
    // Sends a message through the core's dispatcher.
    static HRESULT Send(Cardinal AMessage, Integer AParam1 = 0, void* AParam2 = nullptr);
    // Message 8210: the notification service starts showing texts.
    static void CoreLoaded() { Send(ORVO_EVENT_LOADED); }

    // The pin's text, integer or hint through its service.
    static UnicodeString PinText(TPYXCustomProvider* AProvider, const UnicodeString& APin,
                                 const UnicodeString& AFormat = {});
    static Integer PinInteger(TPYXCustomProvider* AProvider, const UnicodeString& APin);
    static UnicodeString PinHint(TPYXCustomProvider* AProvider, const UnicodeString& APin);

    TComPtr<TProviderTestPlayer> Player;
    TTestFolder Langs{"orvo-langs"};
};
