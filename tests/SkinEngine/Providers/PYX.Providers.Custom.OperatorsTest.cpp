/*
 * Drives the operator providers with a test source and reads their Result pins back as integers or
 * text. NewOperator links the source's A, B and C to Value1 to Value3, SetInputs changes them one
 * after another, and OutInteger and OutText fetch the result through the operator's services.
 * Script errors arrive through a global hook that SetUp installs and TearDown removes. The
 * counter, delayer and timer tests also cover wrapping, stored settings and simulated time moved
 * on by Advance.
 */
#include "SkinEngine/Providers/PYX.Providers.Custom.Operators.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/Providers/PYX.Providers.Actions.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
// Lives at namespace scope so that the free function used as the hook can reach it; SetUp clears
// it, so one test's messages do not show up in the next.
std::vector<UnicodeString> GOperatorTestMessages;
void OperatorTestDebugMessage(const UnicodeString& AText) { GOperatorTestMessages.push_back(AText); }
} // namespace

class PYXOperatorsTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        Source = New<TSkinTestSource>(nullptr);
        for (const char16_t* pin : {u"A", u"B", u"C", u"S"})
            Source->AddValue(pin);
        GOperatorTestMessages.clear();
        ScriptDebugMessageProc = &OperatorTestDebugMessage;
    }
    void TearDown() override
    {
        ScriptDebugMessageProc = nullptr;
        Free(Source);
        PYXProvidersTest::TearDown();
    }
    // An operator with Value1..Value3 linked to the source's A, B and C.
    template <class T>
    T* NewOperator(const UnicodeString& AExpression = {})
    {
        T* result = New<T>(nullptr);
        // Other operator types skip this branch at compile time, so they need no SetExpression and
        // AExpression is ignored for them. The caller must free the returned operator.
        if constexpr (std::is_base_of_v<TPYXOperatorProviderCustomCommutator, T>)
            result->SetExpression(AExpression);
        result->Bindings()->LinkAdd(Source, u"A", u"Value1");
        result->Bindings()->LinkAdd(Source, u"B", u"Value2");
        result->Bindings()->LinkAdd(Source, u"C", u"Value3");
        return result;
    }
    static Integer OutInteger(TPYXCustomOperatorProvider* AOperator, const UnicodeString& APin)
    {
        TComPtr<IPYXBindingServiceDataInteger> data;
        EXPECT_TRUE(AOperator->Helper()->GetService(APin, data));
        // A missing service has already failed the expectation above; the odd fallback avoids a
        // null call and equals no result expected in these tests.
        return data ? data->DataGetAsInteger() : -12345;
    }
    static UnicodeString OutText(TPYXCustomOperatorProvider* AOperator, const UnicodeString& APin)
    {
        UnicodeString text;
        TComPtr<IPYXBindingServiceDataText> data;
        EXPECT_TRUE(AOperator->Helper()->GetService(APin, data));
        if (data)
            data->DataGetAsText(text);
        return text;
    }
    // The texts are the pin's letter plus the number, so A = 4 reads as "a4" and shows which input
    // a text came from. The three values arrive separately, so a linked operator can see a mix of
    // old and new inputs.
    void SetInputs(Integer A, Integer B, Integer C)
    {
        Source->SetValue(u"A", A, u"a" + IntToStr(A));
        Source->SetValue(u"B", B, u"b" + IntToStr(B));
        Source->SetValue(u"C", C, u"c" + IntToStr(C));
    }
    TSkinTestSource* Source = nullptr;
};

TEST_F(PYXOperatorsTest, CommutatorPassesSumsOrSwitchesItsInputs)
{
    // With inputs 4, 7 and -3, an empty expression passes Value1 on. 4 > 5 is false, so IF yields
    // Value3, and 7 / 2 = 3.5 is cut to 3, not rounded to 4.
    struct {
        const char16_t* Expression;
        Integer Result;
    } cases[] = {{u"", 4}, {u"Value1 + Value2", 11}, {u"IF(Value1 > 5, Value2, Value3)", -3}, {u"Value2 / 2", 3},
                 {u"Max (Value1, 10)", 10}}; // operators allow a blank before a bracket
    for (const auto& c : cases) {
        auto* commutator = NewOperator<TPYXLogicalOperatorCommutator>(c.Expression);
        SetInputs(4, 7, -3);
        EXPECT_EQ(OutInteger(commutator, u"Result"), c.Result) << StringToUtf8(c.Expression);
        Free(commutator);
    }
}

TEST_F(PYXOperatorsTest, AnEqualResultNotifiesNothing)
{
    auto* commutator = NewOperator<TPYXLogicalOperatorCommutator>(u"Value1 + Value2");
    TProviderTestClient client;
    commutator->ListenerAdd(&client);
    SetInputs(1, 2, 0);
    // The baseline is taken after SetInputs because setting the inputs one by one may already have
    // sent notices for intermediate sums.
    const size_t notices = client.Count(u"Result");
    Source->SetValue(u"A", 1);
    // C is linked but not part of the expression, so the sum stays 1 + 2 = 3 and nothing is sent.
    Source->SetValue(u"C", 9);
    EXPECT_EQ(client.Count(u"Result"), notices) << "still 3";
    Source->SetValue(u"A", 2);
    EXPECT_EQ(client.Count(u"Result"), notices + 1);
    commutator->ListenerRemove(&client);
    Free(commutator);
}

TEST_F(PYXOperatorsTest, AFaultyExpressionKeepsTheDefaultAndIsReportedOnce)
{
    auto* commutator = NewOperator<TPYXLogicalOperatorCommutator>();
    commutator->SetName(u"opBroken");
    // The two SetInputs calls below change inputs six times, yet the broken text is reported once
    // and no exception reaches the source, so the healthy operator still gets 6 * 2 = 12.
    commutator->SetExpression(u"Value1 +* (");
    auto* healthy = NewOperator<TPYXLogicalOperatorCommutator>(u"Value1 * 2");
    EXPECT_NO_THROW(SetInputs(5, 1, 1));
    EXPECT_NO_THROW(SetInputs(6, 1, 1));
    EXPECT_EQ(OutInteger(commutator, u"Result"), 6) << "the default result: Value1";
    EXPECT_EQ(OutInteger(healthy, u"Result"), 12) << "the other operators keep updating";
    ASSERT_EQ(GOperatorTestMessages.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // with the operator's name.
    EXPECT_EQ(GOperatorTestMessages[0].rfind(u"opBroken: ", 0), 0u);

    // This text is well formed but cannot be evaluated; it falls back to Value1 just as the
    // malformed one does.
    commutator->SetExpression(u"1 / 0");
    SetInputs(7, 1, 1);
    EXPECT_EQ(OutInteger(commutator, u"Result"), 7);
    EXPECT_EQ(GOperatorTestMessages.size(), 2u) << "a new text is reported again";
    Free(healthy);
    Free(commutator);
}

TEST_F(PYXOperatorsTest, MultiplexerSelectsTheInputNamedBySwitch)
{
    auto* multiplexer = NewOperator<TPYXLogicalOperatorMultiplexer>();
    SetInputs(10, 20, 30);
    multiplexer->Recalculate();
    EXPECT_EQ(OutInteger(multiplexer, u"Result"), 10) << "an unlinked switch selects Value1";
    EXPECT_EQ(OutText(multiplexer, u"Result"), u"a10");

    multiplexer->Bindings()->LinkAdd(Source, u"S", u"Switch");
    Source->SetValue(u"S", 3);
    EXPECT_EQ(OutInteger(multiplexer, u"Result"), 30);
    // No input has the number 9, so the result becomes 0 and an empty text instead of keeping the
    // previous 30.
    Source->SetValue(u"S", 9);
    EXPECT_EQ(OutInteger(multiplexer, u"Result"), 0);
    EXPECT_EQ(OutText(multiplexer, u"Result"), u"");
    Free(multiplexer);
}

TEST_F(PYXOperatorsTest, ConcatenatorFillsItsTemplate)
{
    // %TextValue1 takes the input's text and %Value2 its number. Nothing is linked as the fourth
    // value, so that placeholder vanishes and only the "!" after it remains.
    auto* concatenator = NewOperator<TPYXStringOperatorConcatenator>(u"%TextValue1 / %Value2 / %TextValue4!");
    SetInputs(1, 2, 3);
    EXPECT_EQ(OutText(concatenator, u"Result"), u"a1 / 2 / !");
    // Without a template the result falls back to the text of Value1.
    concatenator->SetExpression({});
    concatenator->Recalculate();
    EXPECT_EQ(OutText(concatenator, u"Result"), u"a1");
    Free(concatenator);
}

TEST_F(PYXOperatorsTest, NotificationConcatenatorShowsNotificationsInPlaceOfItsText)
{
    CoreLoaded();
    auto* concatenator = NewOperator<TPYXStringOperatorConcatenatorNotificator>(u"[%TextValue2]");
    SetInputs(1, 2, 3);
    EXPECT_EQ(OutText(concatenator, u"Result"), u"[b2]");
    CoreShowNotification(u"Volume 40%", false);
    EXPECT_EQ(OutText(concatenator, u"Result"), u"Volume 40%");
    // The inputs change behind the notification. Once it ends, the result is built from the
    // current b5, not from the b2 shown before it.
    SetInputs(1, 5, 3);
    EXPECT_EQ(OutText(concatenator, u"Result"), u"Volume 40%");
    Send(ORVO_CMD_SHOWNOTIFICATION, 1, nullptr);
    EXPECT_EQ(OutText(concatenator, u"Result"), u"[b5]");
    Free(concatenator);
    EXPECT_TRUE(CoreShowNotification(u"after", false)) << "the freed operator left the service";
}

TEST_F(PYXOperatorsTest, CounterNormalisesAndFollowsItsModule)
{
    TPYXLogicalOperatorCounter* counter = New<TPYXLogicalOperatorCounter>(nullptr);
    EXPECT_EQ(counter->Module(), 2);
    counter->SetModule(5);
    struct {
        // The module is 5 here and negative values wrap upwards: -1 becomes 4, and -2147483648
        // leaves the remainder -3, which becomes 2. The smallest integer is written as a
        // subtraction because its positive literal does not fit the type.
        Integer Set, Shown;
    } cases[] = {{7, 2}, {-1, 4}, {-2147483647 - 1, 2}, {2147483647, 2}, {0, 0}};
    for (const auto& c : cases) {
        counter->SetPosition(c.Set);
        EXPECT_EQ(counter->Position(), c.Shown) << c.Set;
    }
    // A module below 2 is replaced by 2.
    for (Integer module : {1, 0, -4}) {
        counter->SetModule(module);
        EXPECT_EQ(counter->Module(), 2) << module;
    }

    counter->SetModule(10);
    counter->SetPosition(6);
    counter->SetPositionDefault(8);
    // Shrinking the module treats the two values differently: the position wraps, 6 mod 4 = 2,
    // while the default is capped at the last position, so 8 becomes 3 and not 0.
    counter->SetModule(4);
    EXPECT_EQ(counter->Position(), 2);
    EXPECT_EQ(counter->PositionDefault(), 3);

    counter->SetModule(10);
    counter->SetPositionDefault(5);
    counter->SetPosition(5);
    // Even equal values part here: position 5 wraps to 1 and default 5 is capped at 3.
    counter->SetModule(4);
    EXPECT_EQ(counter->Position(), 1);
    EXPECT_EQ(counter->PositionDefault(), 3);

    Integer position = 6;
    // The argument is passed by reference and comes back normalised, 6 mod 4 = 2, so the scrolling
    // control sees the position really taken.
    counter->ScrollInfoSet(position);
    EXPECT_EQ(position, 2);
    Integer max, min, page, line;
    counter->ScrollInfoGet(max, min, page, line, position);
    // The maximum is the last position, module - 1 = 3, not the module itself.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{3, 0, 1, 1, 2}));
    Free(counter);
}

TEST_F(PYXOperatorsTest, CounterKeepsItsPositionInTheSkinSettings)
{
    TPYXLogicalOperatorCounter* counter = New<TPYXLogicalOperatorCounter>(nullptr);
    counter->SetName(u"cntPage");
    counter->SetModule(6);
    counter->SetPositionDefault(1);
    TNUXIniFile ini;
    counter->SetPosition(4);
    counter->ConfigSave(&ini);
    EXPECT_EQ(ini.ReadInteger(u"cntPage", u"Position", -1), 4);
    counter->SetPosition(1);
    // Saving the default also removes the 4 written earlier; if that stayed, the next load would
    // bring the old position back.
    counter->ConfigSave(&ini);
    EXPECT_EQ(ini.ReadInteger(u"cntPage", u"Position", -1), -1) << "the default is not written";

    // With module 6 the remainder of -2000000000 is -2, which wraps to 4.
    ini.WriteInteger(u"cntPage", u"Position", -2000000000);
    counter->ConfigLoad(&ini);
    EXPECT_EQ(counter->Position(), 4) << "a very negative stored value is normalised at once";
    ini.Clear();
    counter->ConfigLoad(&ini);
    EXPECT_EQ(counter->Position(), 1);

    TPYXLogicalOperatorCounter* stepped = New<TPYXLogicalOperatorCounter>(nullptr);
    stepped->Bindings()->LinkAdd(Source, u"A", u"Position");
    // The expression ignores the source's value, so each SetValue counts as a step even though it
    // repeats 0. With the default module of 2, the second step goes from 1 back to 0.
    stepped->Bindings()->GetLink(0)->SetExpression(u"CurrentValue + 1");
    Source->SetValue(u"A", 0);
    Source->SetValue(u"A", 0);
    EXPECT_EQ(stepped->Position(), 0) << "a link steps the counter: 0, 1, 0";
    stepped->Bindings()->FullRefresh();
    EXPECT_EQ(stepped->Position(), 0) << "a full refresh does not step it";
    Free(stepped);
    Free(counter);
}

TEST_F(PYXOperatorsTest, DelayerPassesAValueOnOnceItIsStable)
{
    auto* delayer = NewOperator<TPYXLogicalOperatorDelayer>();
    delayer->SetInterval(500);
    TProviderTestClient client;
    delayer->ListenerAdd(&client);
    // Each new value restarts the wait. The last one is already 100 old when the loop ends, so 390
    // more makes 490, just short of the interval, and the final 10 completes it.
    for (Integer value = 1; value <= 5; ++value) {
        Source->SetValue(u"A", value);
        Advance(100);
    }
    EXPECT_EQ(OutInteger(delayer, u"Result"), 0);
    Advance(390);
    EXPECT_EQ(OutInteger(delayer, u"Result"), 0);
    Advance(10);
    EXPECT_EQ(OutInteger(delayer, u"Result"), 5);
    // The values 1 to 4 were replaced before their wait was over, so listeners hear only of the 5.
    EXPECT_EQ(client.Count(u"Result"), 1u);

    Source->SetValue(u"A", 8);
    delayer->Bindings()->FullRefresh();
    EXPECT_EQ(OutInteger(delayer, u"Result"), 8) << "a full refresh applies at once";
    delayer->ListenerRemove(&client);
    Free(delayer);
    delayer = New<TPYXLogicalOperatorDelayer>(nullptr);
    delayer->SetInterval(0);
    // An interval of 0 is raised to 1.
    EXPECT_EQ(delayer->Interval(), 1u);
    Free(delayer);
}

TEST_F(PYXOperatorsTest, TimerRunsItsActionWhileTheActionIsAccessible)
{
    Integer runs = 0;
    Source->AddAction(u"Run", [&] { ++runs; });
    TPYXAction* action = New<TPYXAction>(nullptr);
    auto* timer = New<TPYXLogicalOperatorTimer>(nullptr);
    EXPECT_TRUE(timer->Enabled());
    timer->SetInterval(200);
    timer->Bindings()->LinkAdd(Source, u"Run", u"Action");
    Advance(200);
    Advance(200);
    EXPECT_EQ(runs, 2);

    // The source's action is unlinked so that the timer's state now depends on an action that can
    // be switched off.
    timer->Bindings()->LinksClear();
    timer->Bindings()->LinkAdd(action, u"Action", u"Action");
    action->SetEnabled(false);
    EXPECT_FALSE(timer->Enabled()) << "the linked action became inaccessible";
    action->SetEnabled(true);
    EXPECT_TRUE(timer->Enabled());

    {
        // Executing the Accessibility pin toggles the timer. The block releases the service
        // pointer before the timer is freed.
        TComPtr<IPYXBindingServiceAction> toggle;
        ASSERT_TRUE(timer->Helper()->GetService(u"Accessibility", toggle));
        toggle->Execute();
        EXPECT_FALSE(timer->Enabled());
    }
    Free(timer);
    Free(action);
}
