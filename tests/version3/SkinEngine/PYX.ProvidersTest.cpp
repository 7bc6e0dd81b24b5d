// The time providers on the window timers' test clock, their texts, and the
// helpers for property-message values.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/classes/Units.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/System.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Timers.h"
#include "tests/support/TestOwned.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Providers.h"

using namespace v3;

namespace v3 {

// Records the pins it is told to refresh.
class TTimeTestBindings : public TPYXBindings {
    DECLARE_CLASS(TTimeTestBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    std::vector<UnicodeString> Refreshed;

protected:
    // Only notes the name and does not call the inherited method. A pin appears once for each
    // notice, so the tests can count them.
    void TargetPinChanged(const UnicodeString& ATargetPin) override { Refreshed.push_back(ATargetPin); }
};

class TTimeTestClient : public TPYXBindingClient {
    DECLARE_CLASS(TTimeTestClient, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;
    // The cast holds because CreateBindings below makes the client's bindings of this very type.
    TTimeTestBindings* Links() const { return static_cast<TTimeTestBindings*>(Bindings()); }

protected:
    TPYXBindings* CreateBindings() override { return New<TTimeTestBindings>(this); }
};

IMPLEMENT_CLASS(TTimeTestBindings)
IMPLEMENT_CLASS(TTimeTestClient)

} // namespace v3

namespace {

// The tests share this time and only move it forward, so a timer never sees the clock run back
// from one test to the next.
std::atomic<UInt64> GNow{1000};
UInt64 TestClock() { return GNow.load(); }

class PYXProvidersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test clock is in place before the units start and stays until they have stopped, so
        // their timers run on one clock throughout.
        SetTimerClock(&TestClock);
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &PYXBindingUnit});
        Client = New<TTimeTestClient>(nullptr);
    }
    void TearDown() override
    {
        // The client and its links go while the units they rely on are still running.
        Free(Client);
        StopUnits();
        SetTimerClock(nullptr);
    }
    static void Advance(UInt64 AMs)
    {
        // The time moves first and the queue is then emptied, so timers that have become due are
        // handled before Advance returns. The clock stands still during the loop.
        GNow += AMs;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    TTimeTestClient* Client = nullptr;
};

TEST_F(PYXProvidersTest, TheClockTicksOnlyWhileSomeoneListens)
{
    TOwned<TPYXProviderSystemTime> clock(New<TPYXProviderSystemTime>(nullptr));
    // Without a link no tick comes, even after two half-second periods, and Time keeps its initial
    // 0.
    Advance(1000);
    EXPECT_FALSE(clock->Flashing());
    EXPECT_EQ(clock->Time(), 0);

    TPYXBindingLink* flashing = Client->Bindings()->LinkAdd(clock.get(), u"Flashing", u"Blink");
    Client->Bindings()->LinkAdd(clock.get(), u"Time", u"Clock");
    // Making the links may refresh the pins as well; only the refreshes of the ticks are to be
    // counted.
    Client->Links()->Refreshed.clear();
    // 499 and 1 make up the period of 500 ms, so the flag must turn exactly at its end and not
    // before.
    Advance(499);
    EXPECT_FALSE(clock->Flashing());
    Advance(1);
    EXPECT_TRUE(Client->Bindings()->DataGetAsBooleanDef(u"Blink", false));
    // Time holds days, so the tolerance of 1/86400 is one second. The provider takes the real time
    // of day; the test clock drives only its ticks.
    EXPECT_TRUE(SameValue(clock->Time(), Now(), 1.0 / 86400));
    // Both pins heard, by both links' listening (each link listens).
    EXPECT_EQ(std::count(Client->Links()->Refreshed.begin(), Client->Links()->Refreshed.end(), u"Blink"), 2);
    EXPECT_EQ(std::count(Client->Links()->Refreshed.begin(), Client->Links()->Refreshed.end(), u"Clock"), 2);
    Advance(500);
    EXPECT_FALSE(clock->Flashing());

    // Drops one of the two listeners. The timer must run on for the other and stops only once the
    // last link is cleared.
    flashing->SetSource(nullptr);
    Advance(500);
    EXPECT_TRUE(clock->Flashing()); // the other link still listens
    Client->Bindings()->LinksClear();
    EXPECT_FALSE(clock->Timer()->Enabled());
    Advance(2000);
    EXPECT_TRUE(clock->Flashing());
}

TEST_F(PYXProvidersTest, TheTimeServiceFormatsTheTimeOfDay)
{
    TOwned<TPYXProviderTime> clock(New<TPYXProviderTime>(nullptr));
    clock->SetTime(Date() + EncodeTime(13, 5, 30, 750));
    Client->Bindings()->LinkAdd(clock.get(), u"Time", u"Clock");
    TPYXBindings* b = Client->Bindings();
    // 13 hours, 5 minutes and 30.75 seconds are 46800 + 300 + 30.75 = 47130.75 seconds. The
    // fraction is cut off and not rounded.
    EXPECT_EQ(b->DataGetAsIntegerDef(u"Clock", -1), 47130);

    // Late in the minute and the second: a clock shows the minute and the
    // second it is in.
    clock->SetTime(Date() + EncodeTime(13, 5, 59, 900));
    struct TCase {
        const char16_t* Format;
        const char16_t* Want;
    };
    // An empty format gives the full time. Otherwise the first complete %time(...) is expanded,
    // and %v counts only where there is none. Case matters, so %V stays as it is.
    const TCase cases[] = {
        {u"", u"13:05:59"},
        {u"[%v]", u"[13:05:59]"},
        {u"Now: %time(HM)!", u"Now: 13:05!"},
        {u"%time(H)", u"13"},
        {u"%time(HM) %time(S) %v", u"13:05 %time(S) %v"}, // only the first is expanded
        {u"%time() %v", u"13:05:59 %v"},                  // an empty format is the default's
        {u"%time(HM", u"%time(HM"},                       // no ")": the %v rule, and no %v
        {u"%V", u"%V"},
    };
    for (const TCase& c : cases) {
        UnicodeString text;
        EXPECT_TRUE(b->DataGetAsText(u"Clock", c.Format, text));
        EXPECT_EQ(text, c.Want) << StringToUtf8(c.Format);
    }
}

TEST_F(PYXProvidersTest, ChangesAreToldOnlyWhenTheValueDiffers)
{
    TOwned<TPYXProviderTime> clock(New<TPYXProviderTime>(nullptr));
    Client->Bindings()->LinkAdd(clock.get(), u"Time", u"Clock");
    Client->Bindings()->LinkAdd(clock.get(), u"Flashing", u"Blink");
    Client->Links()->Refreshed.clear();
    // Both values are the ones the provider starts with, so setting them must not be reported.
    clock->SetFlashing(false);
    clock->SetTime(0);
    EXPECT_TRUE(Client->Links()->Refreshed.empty());
    clock->SetTime(45000.5);
    clock->SetTime(45000.5 + 1e-12); // within the tolerance for the magnitude
    clock->SetFlashing(true);
    // Two real changes give four entries, because each of the two links listens to the provider
    // and passes on every change.
    EXPECT_EQ(Client->Links()->Refreshed, (std::vector<UnicodeString>{u"Clock", u"Clock", u"Blink", u"Blink"}));
}

TEST(PYXPropertyValueTest, ReadsThroughThePointerOrAsksTheCore)
{
    Integer integer = -42;
    Single number = 0.5f;
    // No mapping stands at the lowest page.
    void* const unreadable = reinterpret_cast<void*>(std::uintptr_t(16));
    // A readable pointer wins over the default 7. An unreadable one gives the default instead of a
    // fault, and a null pointer sends the question to the core.
    EXPECT_EQ(PropertyValueAsInteger(&integer, 4100, 7), -42);
    EXPECT_EQ(PropertyValueAsFloat(&number, 4100, 7), 0.5f);
    EXPECT_EQ(PropertyValueAsInteger(unreadable, 4100, 7), 7);
    EXPECT_EQ(PropertyValueAsFloat(unreadable, 4100, 1.5f), 1.5f);
    // No core has started here: its answer is the default.
    EXPECT_EQ(PropertyValueAsInteger(nullptr, 4100, 7), 7);
    EXPECT_EQ(PropertyValueAsFloat(nullptr, 4100, 1.5f), 1.5f);

    enum TPointer { pGood, pNone, pBad };
    struct TCase {
        bool IsSet;
        TPointer Pointer;
        HRESULT WantResult;
        Integer WantValue;
        Integer WantBehind;
    };
    // The current value is 5 and the memory behind the pointer holds 9. Reading with a good
    // pointer writes 5 there; setting returns the 9 found there. With a null or unreadable pointer
    // the current 5 is returned, the memory stays 9 and the result tells the two failures apart.
    const TCase cases[] = {
        {false, pGood, S_OK, 5, 5},      {true, pGood, S_OK, 9, 9},
        {false, pNone, E_INVALIDARG, 5, 9}, {true, pNone, E_INVALIDARG, 5, 9},
        {false, pBad, E_POINTER, 5, 9},  {true, pBad, E_POINTER, 5, 9},
    };
    for (const TCase& c : cases) {
        Integer behind = 9;
        void* pointer = c.Pointer == pGood ? &behind : c.Pointer == pBad ? unreadable : nullptr;
        // Starts as a code that no case expects, so a call that leaves the result unset is
        // noticed.
        HRESULT result = E_FAIL;
        EXPECT_EQ(PropertyValueExchange(c.IsSet, pointer, result, 5), c.WantValue);
        EXPECT_EQ(result, c.WantResult);
        EXPECT_EQ(behind, c.WantBehind);
    }
}

} // namespace
