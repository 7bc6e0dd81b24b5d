// Running lines on the controller's timer, stepped by the test clock.
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"

#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Core.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

namespace {
// Records core messages in arrival order, so a test can compare the complete list. The pointer
// parameter has no name and the HRESULT is left as it came, so the hook only listens and does not
// answer.
class TRunningLineMessages : public TNUXUnknownObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TRunningLineMessages, TNUXUnknownObject)
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void*, HRESULT&) override
    {
        Sent.push_back(std::pair{AMessage, AParam1});
    }
    std::vector<std::pair<Cardinal, Integer>> Sent;
};

class PYXRunningLineTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        // The base fixture is set up first; the running line's unit is started on top of it.
        StartUnits({&PYXControlsRunningLineUnit});
    }
    // The settings with the given keys, defaults for the rest.
    void LoadSettings(Integer AInterval, bool ACyclic)
    {
        TNUXIniFile ini;
        ini.WriteInteger(u"Skin", u"RunStrInterval", AInterval);
        ini.WriteBool(u"Skin", u"RunStrCyclic", ACyclic);
        RunningLineController()->ConfigLoad(&ini, u"Skin");
    }
    // Ticks of AInterval until the condition holds; -1 after ALimit.
    static Integer TicksUntil(Integer AInterval, Integer ALimit, const std::function<bool()>& ACondition)
    {
        // The clock moves before the condition is asked, so the lowest result is 1, even for a
        // condition that held at the start. A condition that returns false turns the loop into a
        // plain wait of ALimit ticks, and several tests use it that way.
        for (Integer tick = 1; tick <= ALimit; ++tick) {
            Advance(UInt64(AInterval));
            if (ACondition())
                return tick;
        }
        return -1;
    }
};
} // namespace

IMPLEMENT_CLASS(TRunningLineMessages, [](TClassBuilder<TRunningLineMessages>& c) { c.Implements<IORVOMessageHook>(); })

TEST_F(PYXRunningLineTest, SlidesInRestsAndScrollsOnTheDefaults)
{
    // Two intervals show that the slide is counted in ticks while the rest is counted in time: one
    // second is 50 ticks at 20 ms and 25 at 40 ms.
    for (Integer interval : {20, 40}) {
        LoadSettings(interval, true);
        auto* line = Place<TPYXRunningLine>(TSize{200, 16});
        RunningLineController()->UpdateTrackingInfo(u"A title that scrolls by " + IntToStr(interval));
        const Integer tw = line->TextWidth();
        ASSERT_GT(tw, 0);
        // The gap fills the control but is at least 50 pixels: a text 120 wide gives 80, one 180
        // wide gives 50.
        EXPECT_EQ(line->TextOffset(), std::max(200 - tw, 50));
        EXPECT_EQ(line->Position().X, -tw) << "slides in from the left";
        // The way from -tw to 5 is tw + 5 pixels, halved and rounded up. With tw = 120 that is 63
        // ticks and the text stops at 6; with tw = 121 it is also 63 and stops at 5. Hence the
        // check for at least 5 below.
        EXPECT_EQ(TicksUntil(interval, 500, [&] { return !line->Showing(); }), (tw + 5 + 1) / 2)
            << "2 pixels a tick up to 5 pixels from the left";
        const Integer rested = line->Position().X;
        EXPECT_GE(rested, 5);
        EXPECT_EQ(line->WaitCount(), 1000 / interval);
        TicksUntil(interval, 1000 / interval, [] { return false; });
        EXPECT_EQ(line->Position().X, rested) << "one second of rest: " << 1000 / interval << " ticks";
        Advance(UInt64(interval));
        EXPECT_EQ(line->Position().X, rested - 1) << "then a pixel a tick to the left";
        // At -tw the text jumps back by one period and keeps moving.
        EXPECT_GT(TicksUntil(interval, 2000, [&] { return line->Position().X > rested; }), 0);
        // One period is tw plus the gap, so the jump from -tw lands on the gap itself: 80 for a
        // text 120 wide. The wait above cannot end early, because scrolling only lowers X and the
        // gap is far above the resting place.
        EXPECT_EQ(line->Position().X, -tw + tw + line->TextOffset());
        Free(line);
    }
}

TEST_F(PYXRunningLineTest, TrackingTextsAndNarrowTextsThatDoNotRun)
{
    LoadSettings(20, false);
    auto* line = Place<TPYXRunningLine>(TSize{200, 16});
    RunningLineController()->UpdateTrackingInfo(u"Short");
    // 300 ticks are six seconds, well past the one-second rest after which a wide text would
    // scroll.
    TicksUntil(20, 300, [] { return false; });
    EXPECT_EQ(line->Position().X, (200 - line->TextWidth()) / 2) << "centred and still";
    const TPoint before = line->Position();
    RunningLineController()->UpdateTrackingInfo(u"SHORT");
    // No tick passes between the two updates, so the second one itself must leave the position
    // alone.
    EXPECT_EQ(line->Position(), before) << "another letter case does not restart";
    RunningLineController()->UpdateTrackingInfo(u"");
    EXPECT_EQ(line->Text(), u"");
    EXPECT_EQ(line->TextWidth(), 0);

    // A zero interval in the settings would divide the rest by zero.
    LoadSettings(0, true);
    EXPECT_EQ(RunningLineController()->AnimationInterval(), 1);
    TNUXIniFile ini;
    RunningLineController()->ConfigSave(&ini, u"Skin");
    // The raised value is what gets saved, not the 0 that was loaded. The fallback -1 tells a
    // missing key from a stored one.
    EXPECT_EQ(ini.ReadInteger(u"Skin", u"RunStrInterval", -1), 1);
    // LoadSettings does not write this key, so the 1 comes from the default.
    EXPECT_EQ(ini.ReadInteger(u"Skin", u"RunStrRunning", -1), 1);
    EXPECT_TRUE(ini.ReadBool(u"Skin", u"RunStrCyclic", false));
}

TEST_F(PYXRunningLineTest, AlertsHoldTheTextWhereItWas)
{
    LoadSettings(20, true);
    auto* line = Place<TPYXRunningLine>(TSize{200, 16});
    RunningLineController()->UpdateTrackingInfo(u"Title");
    // Three ticks leave the text in the middle of its slide, where a restart or a lost phase would
    // show.
    TicksUntil(20, 3, [] { return false; });
    const TPoint at = line->Position();
    RunningLineController()->Alert(u"Volume 50 %");
    EXPECT_EQ(line->Source(), rlsAlert);
    TicksUntil(20, 10, [] { return false; });
    // Ten ticks of sliding would have moved the text by 20 pixels.
    EXPECT_EQ(line->Position(), at);
    // An empty alert ends the alert and brings the title back.
    RunningLineController()->Alert(u"");
    EXPECT_EQ(line->Source(), rlsText);
    Advance(20);
    // A step of 2 to the right shows that the slide goes on from the held place; a resting text
    // would stand still and a scrolling one would go left by 1.
    EXPECT_EQ(line->Position().X, at.X + 2);
}

TEST_F(PYXRunningLineTest, DragsScrollAndReleasesSendCoreMessages)
{
    LoadSettings(20, true);
    auto* line = Place<TPYXRunningLine>(TSize{200, 16});
    RunningLineController()->UpdateTrackingInfo(u"A title to drag around");
    TicksUntil(20, 500, [&] { return !line->Showing(); });
    TRunningLineMessages hook;
    CoreInstance()->Dispatcher()->Hook(&hook);

    const Integer x = line->Position().X;
    line->MouseDown(mbLeft, TShiftState{}, 50, 5);
    line->MouseMove(TShiftState{}, 47, 5);
    EXPECT_EQ(line->Position().X, x) << "3 pixels are still a click";
    line->MouseUp(mbLeft, TShiftState{}, 47, 5);
    line->MouseDown(mbRight, TShiftState{}, 50, 5);
    line->MouseUp(mbRight, TShiftState{}, 50, 5);
    // Left click first, then right, in the order of the releases. Comparing the complete list also
    // rules out extra messages.
    const std::vector<std::pair<Cardinal, Integer>> clicks{{2, 0x10000}, {51, 0}};
    EXPECT_EQ(hook.Sent, clicks);

    line->MouseDown(mbLeft, TShiftState{}, 50, 5);
    line->MouseMove(TShiftState{}, 40, 5);
    EXPECT_EQ(line->Position().X, x - 10);
    line->MouseMove(TShiftState{}, 45, 5);
    // The shift is measured from the press at 50, not added up per move: 40 gives -10, and 45 then
    // gives -5.
    EXPECT_EQ(line->Position().X, x - 5);
    Advance(100);
    EXPECT_EQ(line->Position().X, x - 5) << "held text does not run";
    line->MouseUp(mbLeft, TShiftState{}, 45, 5);
    EXPECT_EQ(hook.Sent, clicks) << "a drag is no click";
    // The hook lives on the stack and must leave the dispatcher before it goes out of scope. The
    // checks since Hook are EXPECTs, which do not return early, so this line is reached even when
    // one fails.
    CoreInstance()->Dispatcher()->Unhook(&hook);
}
