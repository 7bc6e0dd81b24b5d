// The visual provider on the fake timer clock, with recording
// visualizations and a visual display that listens to it.
#include <gtest/gtest.h>

#include "platform/win/Timers.h"
#include "tests/platform/win/WinTestSupport.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/PYX.Providers.Visual.h"

#include "ORVO.VisualizationTestSupport.h"
#include "ORVOSE.PreviewTestSupport.h"

namespace v3 {

namespace {

// Drives the visual provider by hand: the tests move a fake clock and pump the pending messages,
// and the provider's timer then pulls data and passes it to a listening display. The display and
// the fake visualizations log what reaches them, and the tests compare those logs. Core messages
// choose, stop or unload the visualization. The time is shared by the tests and is not set back
// between them, so they rely on differences and not on its value.
UInt64 GVisualNow = 0;
UInt64 VisualClock() { return GVisualNow; }

// A display of a fixed size that keeps what it hears.
class TVisualDisplay : public TNUXUnknownObject,
                       public virtual IPYXBindingClient,
                       public virtual IPYXBindingVisualClient,
                       public virtual IPYXBindingClientDisplay {
    DECLARE_CLASS(TVisualDisplay, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString& APin) override { Pins.push_back(APin); }
    void VisualDataChanged(const TPYXVisualData&) override { ++Frames; }
    void VisualizationChanged() override { Heard.push_back(u"changed"); }
    void VisualActiveChanged(bool AActive) override { Heard.push_back(AActive ? u"started" : u"stopped"); }
    TSize GetDisplaySize() override { return Size; }

    TSize Size{200, 100};
    Integer Frames = 0;
    std::vector<UnicodeString> Pins;
    std::vector<UnicodeString> Heard;
};
IMPLEMENT_CLASS(TVisualDisplay, [](TClassBuilder<TVisualDisplay>& c) {
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXBindingVisualClient>();
    c.Implements<IPYXBindingClientDisplay>();
})

class PYXProvidersVisualTest : public PreviewCoreTest {
protected:
    void SetUp() override
    {
        // The fake clock is set before anything that may create a timer, and taken away last in
        // TearDown, after the provider and its timer are gone.
        SetTimerClock(&VisualClock);
        PreviewCoreTest::SetUp();
        Provider = New<TPYXProviderVisual>(nullptr);
        Provider->OnGetData = TPYXProviderVisualGetDataEvent(this, &PYXProvidersVisualTest::GetData);
        // The order of registration is the order of stepping: Aura, then Bars.
        A = Register(u"Aura");
        B = Register(u"Bars");
    }
    void TearDown() override
    {
        // The provider must let go of the display before the display is freed.
        if (Listening)
            Provider->ListenerRemove(Display);
        Free(Provider);
        Free(Display);
        PreviewCoreTest::TearDown();
        SetTimerClock(nullptr);
    }
    TComPtr<TFakeVisualization> Register(const UnicodeString& AName)
    {
        TComPtr<TFakeVisualization> fake(New<TFakeVisualization>(AName, true, false));
        Provider->Service()->RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(fake.Get()));
        // The returned reference keeps the fake alive, so its call log can be read even after the
        // provider has dropped it.
        return fake;
    }
    void Listen()
    {
        Provider->ListenerAdd(Display);
        Listening = true;
    }
    static void Advance(UInt64 AMilliseconds)
    {
        GVisualNow += AMilliseconds;
        // Moving the clock alone runs nothing; a due timer fires when the messages are pumped.
        PumpPending();
    }
    UnicodeString Current() const
    {
        return Provider->Visualization() ? Provider->Visualization()->GetName() : UnicodeString(u"none");
    }

public:
    void GetData(TObject*, TORVOVisualData& AData)
    {
        ++Pulls;
        // The one peak that is set: 0.456 becomes level 46, rounded from 45.6.
        AData.Peaks[0] = 0.456f;
    }

protected:
    TPYXProviderVisual* Provider = nullptr;
    TVisualDisplay* Display = New<TVisualDisplay>();
    bool Listening = false;
    TComPtr<TFakeVisualization> A, B;
    Integer Pulls = 0;
};

} // namespace

TEST_F(PYXProvidersVisualTest, FramesFlowOnlyWhileSomethingListens)
{
    EXPECT_FALSE(Provider->Timer()->Enabled());
    Advance(200);
    EXPECT_EQ(Pulls, 0);

    Listen();
    EXPECT_TRUE(Provider->Timer()->Enabled());
    EXPECT_EQ(Provider->Timer()->Interval(), 33u);
    // Exactly one interval, hence one pull and one frame.
    Advance(33);
    EXPECT_EQ(Pulls, 1);
    EXPECT_EQ(Display->Frames, 1);
    EXPECT_EQ(Display->Pins, (std::vector<UnicodeString>{u"LevelL", u"LevelR"}));
    void* level = nullptr;
    // Asserted because the pointer is used next. The service arrives with a reference that has to
    // be released by hand.
    ASSERT_TRUE(Provider->GetService(u"LevelL", IPYXBindingServiceDataInteger::IID, &level));
    EXPECT_EQ(static_cast<IPYXBindingServiceDataInteger*>(level)->DataGetAsInteger(), 46);
    static_cast<IPYXBindingServiceDataInteger*>(level)->_Release();

    Provider->ListenerRemove(Display);
    // Keeps TearDown from removing the same listener twice.
    Listening = false;
    EXPECT_FALSE(Provider->Timer()->Enabled());
    Advance(100);
    EXPECT_EQ(Pulls, 1);
}

TEST_F(PYXProvidersVisualTest, TheCoresCommandsStepThroughTheVisualizations)
{
    Listen();
    struct Step {
        Cardinal Command;
        const char16_t* Expected;
    };
    // Commands 12 and 13 step forward and back through a ring of none, Aura and Bars: 12 from Bars
    // gives none, and 13 from none gives Bars. 58 stops, and 57 starts the last one again, here
    // Bars; while one is running 57 changes nothing.
    const Step steps[] = {{57, u"Aura"}, {57, u"Aura"}, {12, u"Bars"}, {58, u"none"}, {57, u"Bars"},
                          {12, u"none"}, {12, u"Aura"}, {13, u"none"}, {13, u"Bars"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Command);
        CoreSendMessage(step.Command, 0, nullptr);
        EXPECT_EQ(Current(), step.Expected);
    }
    for (Cardinal command : {12u, 13u, 57u, 58u})
        EXPECT_TRUE(CoreCanExecuteCommand(Integer(command)));
    // Nine steps give eight notices because the repeated 57 is silent. Going from Aura straight to
    // Bars is "changed", not a stop and a start.
    EXPECT_EQ(Display->Heard, (std::vector<UnicodeString>{u"started", u"changed", u"stopped", u"started", u"stopped",
                                                         u"started", u"stopped", u"started"}));
    EXPECT_EQ(EventsOf(8203).size(), 8u);
    // The display's size, fitted into the visualization's 800 x 600.
    EXPECT_EQ(B->Calls.front(), u"Initialize 133x100");
}

TEST_F(PYXProvidersVisualTest, AnEmptyDisplayGetsNoLayerAndDrawsNothing)
{
    // Set before listening, so the provider never sees a usable size in the first half.
    Display->Size = {0, 0};
    Listen();
    CoreSendMessage(57, 0, nullptr);
    TNUXAlphaLayer target(100, 50);
    Provider->Tick();
    Provider->ImageDraw(target.Handle(), target.GetClientRect());
    EXPECT_EQ(Provider->Layer(), nullptr);
    EXPECT_EQ(std::count(A->Calls.begin(), A->Calls.end(), u"Draw"), 0);

    Display->Size = {100, 50};
    // The provider is told of the new size, and the next tick and draw then produce the layer.
    Provider->ImageDisplaySizeChanged();
    Provider->Tick();
    Provider->ImageDraw(target.Handle(), target.GetClientRect());
    ASSERT_NE(Provider->Layer(), nullptr);
    // 800 x 600 fitted into 100 x 50 is scaled by 1/12: the width of 66.67 is cut to 66.
    EXPECT_EQ(Provider->Layer()->Width(), 66);
    EXPECT_EQ(std::count(A->Calls.begin(), A->Calls.end(), u"Draw"), 1);
}

TEST_F(PYXProvidersVisualTest, AFailingVisualizationIsDroppedAndTheProviderRuns)
{
    A->Flags = 4; // drawn on every frame
    A->DrawFails = true;
    Listen();
    CoreSendMessage(57, 0, nullptr);
    TNUXAlphaLayer target(200, 100);
    Provider->ImageDraw(target.Handle(), target.GetClientRect()); // makes the layer
    // The failed draw drops Aura and moves on to the next visualization in the same tick.
    Provider->Tick();
    EXPECT_EQ(Current(), u"Bars");
    Provider->Tick();
    // The clock stands still here, so both pulls come from the two direct ticks, the failing one
    // included.
    EXPECT_EQ(Pulls, 2);
}

TEST_F(PYXProvidersVisualTest, UnloadingPluginsDropsTheVisualizationSilently)
{
    Listen();
    CoreSendMessage(57, 0, nullptr);
    // Taken after the start was announced, so any notice caused by the unloading would raise the
    // count.
    const size_t heard = Display->Heard.size();
    CoreSendMessage(8211, 0, nullptr);
    EXPECT_EQ(Current(), u"none");
    EXPECT_EQ(Display->Heard.size(), heard);
    // Silent towards the display, yet the visualization itself is still finalized.
    EXPECT_EQ(A->Calls.back(), u"Finalize");
}

} // namespace v3
