// The skin's own operator providers through the binding engine: counters
// as the commutator's sources, a client listening to its Result, the
// counter's steps, module and stored position, the failing expression told
// once, the start-up registrations, and the editor infos' dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/classes/Units.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Groups.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.CustomOperatorProviders.h"

namespace v3 {

// Counts what reaches its pin "Value".
class TResultBindings : public TPYXBindings {
    DECLARE_CLASS(TResultBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;
    Integer Refreshes = 0;

protected:
    // Counts every notification, whichever pin it names; the tests compare differences of this
    // number, not its absolute value.
    void TargetPinChanged(const UnicodeString&) override { ++Refreshes; }
    void EnumPins(TNUXStringList* APins) override { APins->Add(u"Value"); }
};

class TResultClient : public TPYXBindingClient {
    DECLARE_CLASS(TResultClient, TPYXBindingClient)
public:
    using TPYXBindingClient::TPYXBindingClient;
    // The cast holds because CreateBindings below makes this very class. Changing what it returns
    // means changing this line too.
    Integer Refreshes() const { return static_cast<TResultBindings*>(Bindings())->Refreshes; }

protected:
    TPYXBindings* CreateBindings() override { return New<TResultBindings>(this); }
};

IMPLEMENT_CLASS(TResultBindings)
IMPLEMENT_CLASS(TResultClient)

namespace {

// SetUp wires a small chain: the positions of A and B feed the commutator's Value1 and Value2, and
// its Result feeds the listener's pin Value. Setting a counter's position is therefore enough to
// drive an evaluation and, where the result changes, a refresh at the listener. Skin owns all four
// objects.
class ORVOSECustomOperatorProvidersTest : public testing::Test {
protected:
    void SetUp() override
    {
        StartUnits({&NUXClassesLinksUnit, &PYXBindingUnit, &ORVOSECustomOperatorProvidersUnit});
        Skin = New<TComponent>(nullptr);
        A = Counter(u"A", 10);
        B = Counter(u"B", 10);
        Commutator = New<TPYXLogicalOperatorCommutator>(Skin);
        Commutator->SetName(u"Sum");
        Commutator->Bindings()->LinkAdd(A, u"Position", u"Value1");
        Commutator->Bindings()->LinkAdd(B, u"Position", u"Value2");
        Listener = New<TResultClient>(Skin);
        Listener->Bindings()->LinkAdd(Commutator, u"Result", u"Value");
        // The sink is set for the whole program and captures the fixture, so TearDown has to take
        // it out again.
        SetOperatorErrorSink([this](const UnicodeString& AMessage) { Errors.push_back(AMessage); });
    }
    void TearDown() override
    {
        // The sink goes first, so that nothing told while the skin is freed or by a later test
        // reaches this fixture. The objects are then freed before their units stop.
        SetOperatorErrorSink({});
        Free(Skin);
        StopUnits();
    }

    TPYXLogicalOperatorCounter* Counter(const UnicodeString& AName, Integer AModule)
    {
        auto* counter = New<TPYXLogicalOperatorCounter>(Skin);
        counter->SetName(AName);
        counter->SetModule(AModule);
        return counter;
    }
    Integer ResultPin()
    {
        // Starts at -1, a value none of the tests expects, so a read that leaves it untouched
        // shows up.
        Integer value = -1;
        EXPECT_TRUE(Listener->Bindings()->DataGetAsInteger(u"Value", value));
        return value;
    }

    TComponent* Skin = nullptr;
    TPYXLogicalOperatorCounter* A = nullptr;
    TPYXLogicalOperatorCounter* B = nullptr;
    TPYXLogicalOperatorCommutator* Commutator = nullptr;
    TResultClient* Listener = nullptr;
    std::vector<UnicodeString> Errors;
};

TEST_F(ORVOSECustomOperatorProvidersTest, CounterStepsWithinItsModule)
{
    struct TCase {
        Integer Module, Start, Set, Expected;
    };
    // The expected value follows from Set and Module alone and is never negative: 3 + 1 in module
    // 4 gives 0, and -9 gives 3, as -9 + 12 does. The plain % operator would leave -1 there. The
    // last case goes close to the lowest Integer: 2147483647 leaves 1 when divided by 7, so its
    // negative lands on 6.
    const TCase cases[] = {
        {4, 3, 3 + 1, 0}, {4, 3, -1, 3}, {4, 3, -9, 3}, {4, 0, 4, 0}, {1, 0, 7, 0}, {7, 2, -2147483647, 6},
    };
    for (const TCase& c : cases) {
        TPYXLogicalOperatorCounter* counter = Counter(u"", c.Module);
        counter->SetPosition(c.Start);
        counter->ScrollInfoSet(c.Set);
        EXPECT_EQ(counter->DataGetAsInteger(), c.Expected) << c.Module << " " << c.Set;
        Free(counter);
    }
    // The scroll service's range is the module.
    Integer max, min, page, line, position;
    A->SetPosition(2);
    A->SetModule(5);
    A->ScrollInfoGet(max, min, page, line, position);
    // The values stand in the order max, min, page, line, position. The maximum is the module 5
    // itself, although the highest position a counter keeps is 4.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{5, 0, 1, 1, 2}));
}

TEST_F(ORVOSECustomOperatorProvidersTest, ModuleIsAtLeastOneAndReducesThePosition)
{
    struct TCase {
        Integer Position, Module, ExpectedModule, ExpectedPosition;
    };
    // A position of 4 in module 3 becomes 1. Modules 0 and -2 are raised to 1, where 0 is the only
    // position left, and module 5 changes nothing.
    const TCase cases[] = {{4, 3, 3, 1}, {4, 0, 1, 0}, {4, -2, 1, 0}, {4, 5, 5, 4}};
    for (const TCase& c : cases) {
        TPYXLogicalOperatorCounter* counter = Counter(u"", 5);
        // Starting from module 5 lets the counter hold position 4 before the module under test is
        // set.
        counter->SetPosition(c.Position);
        counter->SetModule(c.Module);
        EXPECT_EQ(counter->Module(), c.ExpectedModule) << c.Module;
        EXPECT_EQ(counter->Position(), c.ExpectedPosition) << c.Module;
        Free(counter);
    }
}

TEST_F(ORVOSECustomOperatorProvidersTest, CounterKeepsItsPositionUnderItsOwnSection)
{
    TNUXIniFile config;
    A->SetPosition(7);
    TComPtr<IPYXConfigurableObject> configurable;
    ASSERT_TRUE(Supports(static_cast<TComponent*>(A), configurable));
    configurable->ConfigSave(&config, u"MySkin");
    // The section is the name passed in, a dot and the component's own name, so a counter that is
    // renamed no longer finds its stored position.
    EXPECT_EQ(config.ReadInteger(u"MySkin.A", u"Position", -1), 7);
    // A stored position can lie outside the module, for example after the module was made smaller;
    // loading 13 in module 10 gives 3.
    config.WriteInteger(u"MySkin.A", u"Position", 13);
    configurable->ConfigLoad(&config, u"MySkin");
    EXPECT_EQ(A->Position(), 3) << "reduced by the module";
    // The missing key replaces the 3 loaded before; it does not leave the position as it was.
    configurable->ConfigLoad(&config, u"Other");
    EXPECT_EQ(A->Position(), 0) << "a missing key reads 0";
}

TEST_F(ORVOSECustomOperatorProvidersTest, CommutatorMirrorsValue1WithoutAnExpression)
{
    A->SetPosition(6);
    // Gives Value2 a different value, so the result 6 can only come from Value1.
    B->SetPosition(2);
    EXPECT_EQ(ResultPin(), 6);
    EXPECT_EQ(Commutator->Result().AsInteger(), 6);
}

TEST_F(ORVOSECustomOperatorProvidersTest, CommutatorTellsResultOnlyWhenTheSumChanges)
{
    Commutator->SetExpression(u"Value1 + Value2");
    A->SetPosition(3);
    ASSERT_EQ(ResultPin(), 3);
    // B is still at 0, so the sum is 3 here, and every count below is measured from this point.
    const Integer before = Listener->Refreshes();
    A->SetPosition(4);
    EXPECT_EQ(Listener->Refreshes(), before + 1);
    // The full refresh evaluates the same sum again, and B is set to the 0 it already has; neither
    // may reach the listener.
    Commutator->Bindings()->FullRefresh();
    B->SetPosition(0);
    EXPECT_EQ(Listener->Refreshes(), before + 1) << "evaluated again to the same sum";
    B->SetPosition(1);
    A->SetPosition(3);
    // One refresh for the sum going from 3 to 4, one for B raising it to 5 and one for A bringing
    // it back to 4.
    EXPECT_EQ(Listener->Refreshes(), before + 3);
    EXPECT_EQ(ResultPin(), 4);
    Commutator->SetExpression(u"(Value1 + Value2) / 3");
    // B still stands at 1, so the two values add up to 9.
    A->SetPosition(8);
    EXPECT_EQ(ResultPin(), 3) << "9 / 3, truncated";
}

TEST_F(ORVOSECustomOperatorProvidersTest, FailingExpressionKeepsTheResultAndIsToldOncePerText)
{
    A->SetPosition(5);
    ASSERT_EQ(ResultPin(), 5);
    // The first text cannot be parsed. The second parses but divides by zero, so it fails only
    // when evaluated.
    for (const UnicodeString expression : {u"Value1 +", u"Value1 / (Value2 - Value2)"}) {
        Commutator->SetExpression(expression);
        for (Integer step = 1; step <= 4; ++step)
            A->SetPosition(5 + step); // a pin that changes every frame
        // The 5 comes from the time before the first bad text, when the commutator still mirrored
        // A. Positions 6 to 9 never get through.
        EXPECT_EQ(ResultPin(), 5) << StringToUtf8(expression);
    }
    // Two messages for eight position changes: a text that keeps failing is told once, and a new
    // text may be told again.
    ASSERT_EQ(Errors.size(), 2u);
    EXPECT_TRUE(Errors[0].starts_with(u"Sum: ")) << StringToUtf8(Errors[0]);
    Commutator->SetExpression(u"Value1 * 2");
    A->SetPosition(1);
    EXPECT_EQ(ResultPin(), 2) << "a mended expression evaluates again";
}

TEST_F(ORVOSECustomOperatorProvidersTest, IntegerOfTheResultIsZeroUntilThereIsOne)
{
    Commutator->SetExpression(u"If(Value1, 1, 2)");
    A->SetPosition(1);
    EXPECT_EQ(Commutator->DataGetAsInteger(), 1);
    // Without links or an expression it has never been evaluated. Its integer is 0 all the same,
    // so only IsEmpty tells a missing result from a real zero.
    TPYXLogicalOperatorCommutator* fresh = New<TPYXLogicalOperatorCommutator>(Skin);
    EXPECT_TRUE(fresh->Result().IsEmpty());
    EXPECT_EQ(fresh->DataGetAsInteger(), 0);
}

TEST_F(ORVOSECustomOperatorProvidersTest, StartUpRegistersTheClassesAndTheEditorInfos)
{
    EXPECT_EQ(FindClass(u"TPYXLogicalOperatorCommutator"), TPYXLogicalOperatorCommutator::StaticClass());
    EXPECT_EQ(FindClass(u"TPYXLogicalOperatorCounter"), TPYXLogicalOperatorCounter::StaticClass());
    // The repository lists kinds in their registration order.
    const std::vector<TORVOSECustomProviderInfoClass>& infos = CustomProvidersRepository().Items();
    const auto commutator = std::find(infos.begin(), infos.end(), TORVOSELogicalOperatorComutatorInfo::Class());
    ASSERT_NE(commutator, infos.end());
    // Guards the step to the next entry below, which would read past the end if the commutator
    // were registered last.
    ASSERT_NE(commutator + 1, infos.end());
    EXPECT_EQ(commutator[1], TORVOSELogicalOperatorCounterInfo::Class());
    EXPECT_EQ(FindCustomProviderInfo(TPYXLogicalOperatorCommutator::StaticClass()),
              TORVOSELogicalOperatorComutatorInfo::Class());
    EXPECT_EQ(TORVOSELogicalOperatorCounterInfo::Class()->ProviderClass(), TPYXLogicalOperatorCounter::StaticClass());
}

// The editor infos' dialogs, answered from the modal loops.
class ORVOSECustomOperatorInfosTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&PYXBindingUnit, &ORVOSECustomOperatorProvidersUnit});
        MakeHost();
        // A modal loop runs this idle event, and that is how the queued steps get to act while
        // Edit has not yet returned. The event points at the fixture's Script, so TearDown clears
        // it before anything else.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        TV3ControlsTest::TearDown();
    }
    // Only loads the steps and opens nothing; the Edit call that follows plays them. It has to
    // come before Edit, which blocks until its dialog is closed.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }

    TDialogScript Script;
};

TEST_F(ORVOSECustomOperatorInfosTest, CommutatorInfoEditsTheExpressionOverBothValues)
{
    TOwned<TPYXLogicalOperatorCommutator> commutator(New<TPYXLogicalOperatorCommutator>(nullptr));
    commutator->SetExpression(u"Value1");
    Run({[] {
        auto* dialog = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->TemplateGroup()->Visible());
        // The editors are numbered from 0, so number 1 belongs to the second value.
        EXPECT_NE(dialog->FindComponent(u"edVariable1"), nullptr) << "Value2's editor";
        dialog->ExpressionEdit()->SetText(u"Value1 + Value2");
        dialog->OkButton()->Click();
    }});
    EXPECT_TRUE(TORVOSELogicalOperatorComutatorInfo::Class()->Edit(commutator.get()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(commutator->Expression(), u"Value1 + Value2");
    Run({[] { Headless().TypeKey(VK_ESCAPE); }});
    // Cancelling returns false and leaves the expression that the first run stored.
    EXPECT_FALSE(TORVOSELogicalOperatorComutatorInfo::Class()->Edit(commutator.get()));
    EXPECT_EQ(commutator->Expression(), u"Value1 + Value2");
}

TEST_F(ORVOSECustomOperatorInfosTest, CounterInfoAsksTheModuleInDigits)
{
    TOwned<TPYXLogicalOperatorCounter> counter(New<TPYXLogicalOperatorCounter>(nullptr));
    counter->SetModule(4);
    struct TCase {
        const char* Typed;
        Integer Module;
    };
    // A typed 0 is raised to the smallest module, 1. The letter gives 1 as well, not the 4 that
    // stood there before.
    for (const TCase& c : {TCase{"12", 12}, TCase{"0", 1}, TCase{"x", 1}}) {
        // The case before has changed the module, while the dialog step expects to find "4" in the
        // edit.
        counter->SetModule(4);
        // Capturing the case by reference is fine because the step runs inside the Edit call of
        // the same iteration.
        Run({[&c] {
            auto* dialog = TDialogScript::Modal<TNUXInputQueryDialog>();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->Caption(), u"LogicalOperatorCounter Settings");
            EXPECT_EQ(dialog->Edit()->Text(), u"4");
            Headless().TypeKey(VK_BACK);
            Headless().CommitText(Utf8ToString(c.Typed));
            Headless().TypeKey(VK_RETURN);
        }});
        EXPECT_TRUE(TORVOSELogicalOperatorCounterInfo::Class()->Edit(counter.get())) << c.Typed;
        EXPECT_FALSE(Script.RanOut);
        EXPECT_EQ(counter->Module(), c.Module) << c.Typed;
    }
}

} // namespace
} // namespace v3
