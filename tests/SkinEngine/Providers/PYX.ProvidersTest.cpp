/*
 * Checks the time, size, clock and localization providers, both by direct calls and through the
 * named pins that bindings use. Two small services return a settable field, which lets formatting
 * and rounding be tested with exact numbers. The clock tests attach a recording client and compare
 * the pin names it was notified of. Time moves only when a test calls the fixture's Advance, so
 * timer behaviour does not depend on real waiting.
 */
#include "SkinEngine/Providers/PYX.Providers.h"

#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
// Time service whose value, in seconds, is whatever the test stores in Value.
class TProviderTestTime : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TProviderTestTime, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Single GetValue() override { return Value; }
    Single Value = 0;
};

// Size service whose value, in bytes, is whatever the test stores in Value.
class TProviderTestSize : public TPYXProviderSizeCustomService {
    DECLARE_CLASS(TProviderTestSize, TPYXProviderSizeCustomService)
public:
    using TPYXProviderSizeCustomService::TPYXProviderSizeCustomService;
    Int64 GetValue() override { return Value; }
    Int64 Value = 0;
};
} // namespace

IMPLEMENT_CLASS(TProviderTestTime)
IMPLEMENT_CLASS(TProviderTestSize)

TEST_F(PYXProvidersTest, TimeTextsExpandTheFirstTimeFormatOrReplaceV)
{
    TProviderTestTime time(nullptr);
    time.Value = 3725; // 1:02:05
    // An empty line gives the default HH:MM:SS text. Otherwise the first complete time macro is
    // expanded, in either letter case, and later ones stay as typed. A macro with an empty format
    // or no closing bracket does not count, so %v is replaced instead, in lower case only. Without
    // an hours field the hours go into the minutes: 3725 s is 62:05.
    struct {
        const char16_t* Line;
        const char16_t* Text;
    } cases[] = {
        {u"", u"01:02:05"},
        {u"[%TIME(MS)] left", u"[62:05] left"},
        {u"a %time(MS;.) b %time(S) c", u"a 62.05 b %time(S) c"},
        {u"%time() = %v", u"%time() = 01:02:05"},
        {u"%time(MS = %v", u"%time(MS = 01:02:05"},
        {u"%v and %V", u"01:02:05 and %V"},
        {u"plain", u"plain"},
    };
    for (const auto& c : cases) {
        UnicodeString text;
        time.DataGetAsTextEx(c.Line, text);
        EXPECT_EQ(text, c.Text) << StringToUtf8(c.Line);
    }
}

TEST_F(PYXProvidersTest, TimeAndSizeServicesTruncate)
{
    TPYXProviderTime clock(nullptr);
    clock.SetValue(EncodeDate(2024, 3, 1) + EncodeTime(13, 5, 7, 250));
    // 13 * 3600 + 5 * 60 + 7 = 47107; the 250 ms are dropped.
    EXPECT_EQ(PinInteger(&clock, u"Time"), 47107);
    EXPECT_EQ(PinText(&clock, u"time", u"%time(HMS;:;Z)"), u"13:05:07"); // pins ignore case

    TProviderTestSize size(nullptr);
    // One byte short of 5 * 1048576, so the integer is 4 whole megabytes rather than a rounded 5.
    size.Value = 5242879;
    EXPECT_EQ(size.DataGetAsInteger(), 4);
    size.Value = 1073741824;
    UnicodeString text;
    size.DataGetAsText(text);
    EXPECT_EQ(text, u"1.00 GB");
}

TEST_F(PYXProvidersTest, ClockNotifiesOnlyRealChanges)
{
    TPYXProviderTime clock(nullptr);
    TProviderTestClient client;
    clock.ListenerAdd(&client);
    clock.SetHideDots(true);
    clock.SetHideDots(true);
    clock.SetValue(0.5);
    clock.SetValue(0.5);
    // Each setter ran twice with the same value, yet each pin is reported once.
    EXPECT_EQ(client.Pins, (std::vector<UnicodeString>{u"Flashing", u"Time"}));
    TComPtr<IPYXBindingServiceDataBoolean> flashing;
    ASSERT_TRUE(clock.Helper()->GetService(u"Flashing", flashing));
    EXPECT_TRUE(flashing->DataGetAsBoolean());
    // The client is declared after the clock and so is destroyed first; it must be off the list by
    // then.
    clock.ListenerRemove(&client);
}

TEST_F(PYXProvidersTest, SystemTimeTicksOnlyWhileSomeoneListens)
{
    TPYXProviderSystemTime clock(nullptr);
    TProviderTestClient first, second;
    // With nobody listening, even a full second leaves the value at 0.
    Advance(1000);
    EXPECT_FALSE(clock.TimerEnabled());
    EXPECT_EQ(clock.Value(), 0);

    clock.ListenerAdd(&first);
    clock.ListenerAdd(&second);
    EXPECT_TRUE(clock.TimerEnabled());
    // Two separate steps, because Advance jumps the time first and dispatches messages afterwards.
    // The two ticks toggle the dots there and back, hence HideDots is false again below.
    Advance(500);
    Advance(500);
    EXPECT_EQ(first.Count(u"Flashing"), 2u) << "dots flash every 500 ms";
    EXPECT_FALSE(clock.HideDots());
    // Date values count days from 30 December 1899, so 40000 falls in July 2009.
    EXPECT_GT(double(clock.Value()), 40000.0) << "the clock shows today";

    clock.ListenerRemove(&first);
    EXPECT_TRUE(clock.TimerEnabled());
    clock.ListenerRemove(&second);
    EXPECT_FALSE(clock.TimerEnabled());
}

TEST_F(PYXProvidersTest, LocalizationProviderNamesTheLanguageAndFollowsIt)
{
    // The core is not initialised here: its dependency has not run yet.
    EXPECT_EQ(TPYXProviderLocalization::Instance(), nullptr);
    TPYXProviderLocalization::Register();
    TPYXProviderLocalization* provider = TPYXProviderLocalization::Instance();
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->Name(), u"prvLocalization");
    EXPECT_EQ(BindingProviderOwners()->Find(u"prvLocalization"), provider);
    EXPECT_EQ(PinText(provider, u"Name"), u"english");

    TProviderTestClient client;
    provider->ListenerAdd(&client);
    // SetUp already loaded this same file; loading it again still notifies the client once.
    CurrentLocalization()->LoadFromFile(u"English.lng");
    EXPECT_EQ(client.Count(u"Name"), 1u);
    // Must precede Unregister, after which the provider pointer is no longer to be used.
    provider->ListenerRemove(&client);
    TPYXProviderLocalization::Unregister();
    EXPECT_EQ(TPYXProviderLocalization::Instance(), nullptr);
}
