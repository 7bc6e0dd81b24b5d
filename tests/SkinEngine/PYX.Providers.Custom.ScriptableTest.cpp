/*
 * Runs a compiled script against a visualization frame to check how channel and index map to
 * values, and checks what the scriptable handler classes offer to an editor. The frame is filled
 * with its own positions, so each value a script reads tells which element it came from. The
 * fixture starts the scriptable provider unit first, and both tests depend on that.
 */
#include "SkinEngine/PYX.Providers.Custom.Scriptable.h"

#include <vector>

#include "platform/script/ScriptEngine.h"
#include "tests/SkinEngine/PYX.ProvidersTestSupport.h"

class PYXScriptableTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        StartUnits({&PYXProvidersCustomScriptableUnit});
    }
};

TEST_F(PYXScriptableTest, VisualizationScriptsReadTheFrameAndNothingBeyondIt)
{
    // Eight extra elements follow the frame, so a read past its end gives 99 instead of the
    // expected 0.
    std::vector<Single> frame(PYXVisualDataFrameLength + 8, 99.0f); // the 99s lie outside the frame
    for (Integer i = 0; i < PYXVisualDataFrameLength; ++i)
        frame[size_t(i)] = Single(i);
    TVisualizationData data(reinterpret_cast<const TORVOVisualData*>(frame.data()));

    TScriptEngine script(nullptr, &VisualizationScriptEngine());
    script.Compile(u"function Probe(Data: TVisualizationData; C, I: Integer; Wave: Boolean): Single;\r\n"
                   u"begin\r\n  if Wave then Result := Data.Waveform[C, I] else Result := Data.Spectrum[C, I];\r\nend;\r\n"
                   u"begin end.");
    // The spectrum starts at element 2 with 256 values a channel, so channel 2, index 255 is 2 +
    // 512 + 255 = 769. The waveform follows at 2 + 3 * 256 = 770 with 512 values a channel, so
    // channel 1, index 511 is 1793. The cases expecting 0 step just outside a channel or index
    // range, on either side.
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
        // The arguments follow the parameter order of Probe: data, channel, index, then the
        // waveform switch.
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
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the template and leaves the rest of its text free.
    EXPECT_EQ(TPYXScriptableVisualizationHandler::SourceCodeTemplate().rfind(
                  u"procedure Execute(Data: TVisualizationData);\r\nbegin\r\n  // property Spectrum", 0),
              0u);
    for (const char16_t* name :
         {u"TPYXScriptableEventHandler", u"TPYXScriptableOperatorCounter", u"TPYXScriptableVisualizationHandler"})
        EXPECT_NE(GetClass(name), nullptr) << StringToUtf8(name);

    auto* handler = New<TPYXScriptableVisualizationHandler>(nullptr);
    // The value stays -1 if no pin named Action is enumerated, so a missing pin fails the check
    // too.
    Integer flags = -1;
    handler->Bindings()->EnumPins([&](const UnicodeString& APin, Integer AFlags) {
        if (APin == u"Action")
            flags = AFlags;
    });
    EXPECT_EQ(flags, PYXPinNoFullRefresh);
    Free(handler);

    auto* counter = New<TPYXScriptableOperatorCounter>(nullptr);
    // The module is set before the position; 3 lies below the module of 4 and is kept as it is.
    counter->SetModule(4);
    counter->SetPosition(3);
    EXPECT_EQ(counter->Position(), 3);
    Free(counter);
}
