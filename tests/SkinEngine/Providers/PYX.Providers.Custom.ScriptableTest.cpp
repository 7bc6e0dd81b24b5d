/*
 * Runs the scripts of the scriptable providers: the event handler, the counter and the
 * visualization handler. Scripts write through OutputDebugString, whose lines reach
 * ScriptableTestLog by way of the hook set in SetUp, so a test can compare what ran and in which
 * order. Untouched template text counts as an empty script, and the tests rely on that to show
 * what happens before any code is set. The later tests feed visual frames directly and then
 * through a linked provider.
 */
#include "SkinEngine/Providers/PYX.Providers.Custom.Scriptable.h"

#include <vector>

#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"
#include "platform/script/ScriptEngine.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {
// Collects the lines in arrival order; SetUp empties it, so a test sees only its own.
std::vector<UnicodeString> ScriptableTestLog;
void ScriptableTestLogLine(const UnicodeString& AText) { ScriptableTestLog.push_back(AText); }
} // namespace

class PYXScriptableTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        StartUnits({&PYXScriptsUnit, &PYXProvidersCustomScriptableUnit});
        ScriptableTestLog.clear();
        SkinScriptLogProc = ScriptableTestLogLine;
    }
    void TearDown() override
    {
        // The hook is a global pointer, so it is reset here and does not outlast the test.
        SkinScriptLogProc = nullptr;
        PYXProvidersTest::TearDown();
    }
};

TEST_F(PYXScriptableTest, VisualizationScriptsReadTheFrameAndNothingBeyondIt)
{
    std::vector<Single> frame(PYXVisualDataFrameLength + 8, 99.0f); // the 99s lie outside the frame
    // Each float holds its own index, so a value read by the script tells exactly which place in
    // the frame it came from.
    for (Integer i = 0; i < PYXVisualDataFrameLength; ++i)
        frame[size_t(i)] = Single(i);
    TVisualizationData data(reinterpret_cast<const TORVOVisualData*>(frame.data()));

    // With the visualization engine as its parent, this engine can resolve TVisualizationData in
    // the script below.
    TScriptEngine script(nullptr, &VisualizationScriptEngine());
    script.Compile(u"function Probe(Data: TVisualizationData; C, I: Integer; Wave: Boolean): Single;\r\n"
                   u"begin\r\n  if Wave then Result := Data.Waveform[C, I] else Result := Data.Spectrum[C, I];\r\nend;\r\n"
                   u"begin end.");
    // The spectrum starts at 2 with 256 values per channel, so [2, 255] is 2 + 512 + 255 = 769.
    // The waveform follows at 770 with 512 per channel, so [1, 511] is 770 + 512 + 511 = 1793. Out
    // of range reads must give 0 even where plain arithmetic would land on a neighbour: spectrum
    // [3, 0] would be 770 and waveform [0, -1] would be 769.
    struct {
        Integer Channel, Index;
        bool Wave;
        Single Value;
    } cases[] = {
        {0, 0, false, 2},    {2, 0, false, 514},  {2, 255, false, 769}, {1, 511, true, 1793}, {0, 0, true, 770},
        {3, 0, false, 0},    {0, 256, false, 0},  {-1, 0, false, 0},    {2, 0, true, 0},      {1, 512, true, 0},
        {0, -1, true, 0},
    };
    for (const auto& c : cases) {
        std::vector<Variant> args{Variant(static_cast<TObject*>(&data)), c.Channel, c.Index, c.Wave};
        EXPECT_FLOAT_EQ(Single(script.CallProcedure(u"Probe", args).AsDouble()), c.Value)
            << c.Channel << "," << c.Index << (c.Wave ? " waveform" : " spectrum");
    }
    EXPECT_EQ(&VisualizationScriptEngine(), &VisualizationScriptEngine()) << "one engine for the process";
    EXPECT_EQ(VisualizationScriptEngine().Parent(), &TScriptEngine::Global());
}

TEST_F(PYXScriptableTest, HandlersOfferTheirTemplatesAndPins)
{
    EXPECT_EQ(TPYXScriptableEventHandler::SourceCodeTemplate(),
              u"procedure Execute(Sender, Arguments: TComponent);\r\nbegin\r\n\r\nend;");
    EXPECT_EQ(TPYXScriptableOperatorCounter::SourceCodeTemplate(),
              u"procedure Execute(var State: Integer);\r\nbegin\r\n\r\nend;");
    // Only the beginning is compared, since searching backwards from position 0 matches nowhere
    // else; the comment text after it may change freely.
    EXPECT_EQ(TPYXScriptableVisualizationHandler::SourceCodeTemplate().rfind(
                  u"procedure Execute(Data: TVisualizationData);\r\nbegin\r\n  // property Spectrum", 0),
              0u);
    for (const char16_t* name :
         {u"TPYXScriptableEventHandler", u"TPYXScriptableOperatorCounter", u"TPYXScriptableVisualizationHandler"})
        EXPECT_NE(GetClass(name), nullptr) << StringToUtf8(name);

    auto* handler = New<TPYXScriptableVisualizationHandler>(nullptr);
    // Starts at a value that differs from the expected flag, so a missing Action pin fails the
    // check instead of passing unnoticed.
    Integer flags = -1;
    handler->Bindings()->EnumPins([&](const UnicodeString& APin, Integer AFlags) {
        if (APin == u"Action")
            flags = AFlags;
    });
    EXPECT_EQ(flags, PYXPinNoFullRefresh);
    Free(handler);

    auto* counter = New<TPYXScriptableOperatorCounter>(nullptr);
    counter->SetModule(4);
    // The script is still the bare template, so the position is left as set.
    counter->SetPosition(3);
    EXPECT_EQ(counter->Position(), 3);
    Free(counter);
}

TEST_F(PYXScriptableTest, CounterScriptRemapsEveryStep)
{
    auto* counter = New<TPYXScriptableOperatorCounter>(nullptr);
    counter->SetName(u"Counter");
    EXPECT_TRUE(counter->Script()->IsEmpty()) << "the template counts as empty";
    EXPECT_EQ(counter->Script()->SourceCodeTemplate(), TPYXScriptableOperatorCounter::SourceCodeTemplate());
    counter->SetModule(4);
    counter->Script()->SetSourceCode(u"procedure Execute(var State: Integer);\r\nbegin\r\n  State := State + 2;\r\nend;");
    TProviderTestClient client;
    counter->ListenerAdd(&client);

    // Each step: where the setter goes, and where the script leaves it (mod 4).
    struct {
        // The script adds 2 and the result wraps at 4: 2 gives 4 and shows 0, -1 gives 1, and 6
        // gives 8 and shows 0.
        Integer Set, Shown;
    } steps[] = {{1, 3}, {2, 0}, {-1, 1}, {6, 0}};
    for (const auto& step : steps) {
        const size_t notices = client.Count(u"Position");
        counter->SetPosition(step.Set);
        EXPECT_EQ(counter->Position(), step.Shown) << step.Set;
        // Exactly one notice per step means that listeners are told only once, not separately for
        // the value set and the value the script makes of it.
        EXPECT_EQ(client.Count(u"Position"), notices + 1) << step.Set;
    }

    // A script that does not compile leaves the plain counter.
    counter->Script()->SetSourceCode(u"procedure Execute(var State: Integer); begin State := ; end;");
    counter->SetPosition(2);
    EXPECT_EQ(counter->Position(), 2);
    EXPECT_EQ(counter->Script()->State(), assError);
    counter->ListenerRemove(&client);
    Free(counter);
}

TEST_F(PYXScriptableTest, EventHandlerRunsItsScriptWithSenderAndArguments)
{
    auto* handler = New<TPYXScriptableEventHandler>(nullptr);
    handler->SetName(u"OnPlay");
    // The sender and the arguments are handlers merely because a named component is needed; their
    // own scripts never run.
    auto* sender = New<TPYXScriptableEventHandler>(nullptr);
    sender->SetName(u"Button");
    auto* arguments = New<TPYXScriptableEventHandler>(nullptr);
    arguments->SetName(u"Args");

    // Left as it came, the script is empty, is not stored and runs nothing.
    TPYXScript* script = handler->Script();
    EXPECT_EQ(script->SourceCodeTemplate(), TPYXScriptableEventHandler::SourceCodeTemplate());
    // Assigning the template text explicitly is the same as never touching the script: it is
    // empty, not stored and not run.
    script->SetSourceCode(script->SourceCodeTemplate());
    EXPECT_TRUE(script->IsEmpty());
    EXPECT_FALSE(TPYXScriptSchemaAdapter().IsStored(script));
    handler->Execute(sender, arguments, soReference);
    EXPECT_TRUE(ScriptableTestLog.empty());

    script->SetSourceCode(u"procedure Execute(Sender, Arguments: TComponent);\r\n"
                          u"begin\r\n  OutputDebugString(Sender.Get('Name') + '/' + Arguments.Get('Name'));\r\nend;");
    EXPECT_TRUE(TPYXScriptSchemaAdapter().IsStored(script));
    handler->Execute(sender, arguments, soReference);
    // The log line starts with the name of the component that owns the script, followed by what
    // the script wrote.
    EXPECT_EQ(ScriptableTestLog, std::vector<UnicodeString>{u"OnPlay: Button/Args"});

    // The script is the handler's published "Script", stored through the script adapter.
    EXPECT_EQ(GetObjectProp(handler, GetPropInfo(handler, u"Script")), script);
    Free(arguments);
    Free(sender);
    Free(handler);
}

TEST_F(PYXScriptableTest, VisualizationHandlerRunsItsScriptPerFrame)
{
    std::vector<Single> frame(PYXVisualDataFrameLength, 0.0f);
    frame[PYXVisualDataSpectrumOffset + 2 * 256] = 0.25f; // the combined spectrum's first value
    // Channel 1 begins 512 values into the waveform, so this is Waveform[1, 3]. Both samples are
    // exact in binary, so FloatToStr prints them without rounding noise.
    frame[PYXVisualDataWaveformOffset + 512 + 3] = -0.5f;
    const auto& data = *reinterpret_cast<const TORVOVisualData*>(frame.data());

    auto* handler = New<TPYXScriptableVisualizationHandler>(nullptr);
    handler->SetName(u"Scope");
    // Sharing this parent lets the handler's script use the TVisualizationData type.
    EXPECT_EQ(handler->Script()->Engine()->Parent(), &VisualizationScriptEngine());
    IPYXBindingClientVisual* client = handler;
    client->VisualDataChanged(data); // the empty script does nothing
    EXPECT_TRUE(ScriptableTestLog.empty());
    EXPECT_TRUE(handler->Script()->IsEmpty());

    handler->Script()->SetSourceCode(
        u"procedure Execute(Data: TVisualizationData);\r\n"
        u"begin\r\n  OutputDebugString(FloatToStr(Data.Spectrum[2, 0]) + ' ' + FloatToStr(Data.Waveform[1, 3]));\r\nend;");
    client->VisualDataChanged(data);
    client->VisualDataChanged(data);
    EXPECT_EQ(ScriptableTestLog, (std::vector<UnicodeString>{u"Scope: 0.25 -0.5", u"Scope: 0.25 -0.5"}));
    EXPECT_EQ(handler->Script()->State(), assCompiled);
    Free(handler);
}

// Linked to the visualization provider, the handler gets every frame.
TEST_F(PYXScriptableTest, TheVisualizationProviderFeedsTheHandlersScript)
{
    // The real visualization provider is used here, so the form, menu and desktop units are
    // started on top of those from SetUp.
    StartUnits({&FormsUnit, &MenusUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit, &NUXUIFormsUnit,
                &NUXUIPopupMenuUnit});
    auto* provider = New<TPYXProviderVisual>(nullptr);
    Integer frames = 0;
    TEventFunction<TPYXProviderVisualGetDataEvent> getData([&](TObject*, TORVOVisualData& AData) {
        // Writes a running number into the one value the script prints, so the log shows both how
        // many frames arrived and their order.
        AData.Spectrum[2][0] = Single(++frames);
    });
    provider->OnGetData = getData.Event();
    auto* handler = New<TPYXScriptableVisualizationHandler>(nullptr);
    handler->SetName(u"Bars");
    handler->Script()->SetSourceCode(u"procedure Execute(Data: TVisualizationData);\r\n"
                                     u"begin\r\n  OutputDebugString(FloatToStr(Data.Spectrum[2, 0]));\r\nend;");
    handler->Bindings()->LinkAdd(provider, u"DisplayValue", u"Action");
    // One frame comes per step of 40, which gives the two lines expected below.
    Advance(40);
    Advance(40);
    EXPECT_EQ(ScriptableTestLog, (std::vector<UnicodeString>{u"Bars: 1", u"Bars: 2"}));
    // The linked handler goes before its provider, and getData and the counter it captures outlive
    // both.
    Free(handler);
    Free(provider);
    // Lets messages still in the queue be handled before TearDown dismantles the fixture.
    Application->ProcessMessages();
}
