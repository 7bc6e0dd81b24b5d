// The running line on the test clock: the showing phase, the pause, cyclic
// flow and bouncing, dragging against clicking, and the core's show-text
// requests.
#include <gtest/gtest.h>

#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"
#include "version3/SkinEngine/PYX.Controls.RunningLine.h"

namespace v3 {
namespace {

// Keeps the commands the lines send to the core.
class TCommandRecorder : public TNUXUnknownObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TCommandRecorder, TNUXUnknownObject)
public:
    std::vector<std::pair<Cardinal, Integer>> Sent;
    // Just the two running line commands are kept and answered with S_OK; for other messages
    // AResult stays as it came.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void*, HRESULT& AResult) override
    {
        if (AMessage == CoreCommandRunningLineClick || AMessage == CoreCommandRunningLineMenu) {
            Sent.push_back({AMessage, AParam1});
            AResult = S_OK;
        }
    }
};
IMPLEMENT_CLASS(TCommandRecorder, [](TClassBuilder<TCommandRecorder>& c) { c.Implements<IORVOMessageHook>(); })

constexpr UInt64 Tick = 20;

// The tests drive lines through the shared controller: its animation settings and text are set
// first, then a line is added, and ticks of 20 ms move it. Commands the line sends to the core end
// up in the recorder.
class PYXRunningLineTest : public TPYXAnimatedControlsTest {
protected:
    void SetUp() override
    {
        TPYXAnimatedControlsTest::SetUp();
        StartUnits({&ORVOCoreMessagesUnit, &ORVOCoreUnit, &PYXRunningLineUnit});
        Recorder = New<TCommandRecorder>();
        // Hooking needs the dispatcher, so the core units are started first.
        CoreDispatcher()->Hook(Recorder);
    }
    void TearDown() override
    {
        // The recorder is unhooked before it is freed, or the dispatcher would keep a dangling
        // pointer; the base class tears down last.
        CoreDispatcher()->Unhook(Recorder);
        Free(Recorder);
        TPYXAnimatedControlsTest::TearDown();
    }
    TPYXRunningLineAnimation* Animation() { return RunningLineController()->Animation(); }
    void Animate(bool ACyclic, TPYXRunningLineRunningAnimation ARunning, TPYXRunningLineShowingAnimation AShowing)
    {
        // The three settings change as one update, so a line does not react to a half-changed set.
        Animation()->BeginUpdate();
        Animation()->SetCyclic(ACyclic);
        Animation()->SetRunning(ARunning);
        Animation()->SetShowing(AShowing);
        Animation()->EndUpdate();
    }
    // A line showing the text, ANarrower pixels narrower than it.
    TPYXRunningLine* AddLine(const UnicodeString& AText, Integer ANarrower)
    {
        RunningLineController()->SetText(AText);
        // Text width depends on the font, so a wide probe line measures it and is freed before the
        // real line is added. A negative ANarrower makes the line wider than its text.
        auto* probe = Add<TPYXRunningLine>({0, 0, 1000, 20});
        const Integer width = probe->TextWidth() - ANarrower;
        Free(probe);
        return Add<TPYXRunningLine>({0, 0, width, 20});
    }

    TCommandRecorder* Recorder = nullptr;
};

TEST_F(PYXRunningLineTest, AShortTextStandsCentred)
{
    Animate(false, rraLeft, rsaNone);
    TPYXRunningLine* line = AddLine(u"Short title", -60);
    // The line is 60 pixels wider than its text, so 60 / 2 = 30 remain on each side.
    const TPoint centre{(line->Width() - line->TextWidth()) / 2, 0};
    EXPECT_EQ(centre.X, 30);
    EXPECT_EQ(line->Position(), centre);
    // Four seconds on the test clock, well past a pause, show that a text that fits does not run.
    Ticks(200, Tick);
    EXPECT_EQ(line->Position(), centre);
}

TEST_F(PYXRunningLineTest, ACyclicTextSlidesInPausesAndFlowsWithAGap)
{
    Animate(true, rraLeft, rsaLeft);
    TPYXRunningLine* line = AddLine(u"A rather long title that runs", 100);
    ASSERT_GT(line->TextWidth(), 150);
    EXPECT_EQ(line->Gap(), 50) << "at least 50 pixels between the end and the next copy";
    EXPECT_TRUE(line->Appearing());
    // The text begins wholly to the left of the line and slides in to 5 pixels from the edge.
    EXPECT_EQ(line->Position().X, -line->TextWidth());
    EXPECT_EQ(line->Target().X, 5);

    Ticks(1, Tick);
    EXPECT_EQ(line->Position().X, -line->TextWidth() + 2) << "twice as fast while showing";
    // The way from -width to 5 is width + 5 pixels at 2 a tick, rounded up. For a width of 200
    // that is 206 / 2 = 103 ticks, which may pass the target by one pixel, so the check below
    // accepts 5 or more.
    const Integer showingTicks = (5 + line->TextWidth() + 1) / 2;
    // One tick has been spent already.
    Ticks(showingTicks - 1, Tick);
    EXPECT_FALSE(line->Appearing());
    const TPoint shown = line->Position();
    EXPECT_GE(shown.X, 5);
    // 50 ticks of 20 ms make the second of pause.
    Ticks(50, Tick);
    EXPECT_EQ(line->Position(), shown) << "one second of pause";
    Ticks(1, Tick);
    EXPECT_EQ(line->Position().X, shown.X - 1);

    // One pixel a tick, from shown.X - 1 to one short of the wrap. With shown.X at 5 and a width
    // of 200 it is 203 ticks, from 4 to -199.
    Ticks(shown.X - 1 + line->TextWidth() - 1, Tick);
    EXPECT_EQ(line->Position().X, -line->TextWidth() + 1);
    Ticks(1, Tick);
    // The step to -width adds one period, width + gap, which leaves just the gap.
    EXPECT_EQ(line->Position().X, line->Gap()) << "one period back: the next copy stands where this one was";
}

TEST_F(PYXRunningLineTest, ATooLongTextBouncesBetweenItsEnds)
{
    Animate(false, rraLeft, rsaNone);
    TPYXRunningLine* line = AddLine(u"A title a little too long", 10);
    EXPECT_EQ(line->Position().X, 5);
    Ticks(1, Tick);
    EXPECT_FALSE(line->Appearing());
    // The line is 10 pixels narrower than the text, so the right edges meet at -10.
    EXPECT_EQ(line->Target().X, -10) << "right edges aligned";
    // 50 ticks of pause, then 15 pixels from 5 to -10 at one a tick; the way back takes as long.
    Ticks(50 + 15, Tick);
    EXPECT_EQ(line->Position().X, -10);
    EXPECT_EQ(line->Direction(), rraRight);
    EXPECT_EQ(line->Pause(), 50);
    Ticks(50 + 15, Tick);
    EXPECT_EQ(line->Position().X, 5);
    EXPECT_EQ(line->Direction(), rraLeft);
}

// A new running setting turns the line where it stands: it does not slide
// in again.
TEST_F(PYXRunningLineTest, AChangedAnimationTurnsARunningLineWhereItStands)
{
    Animate(false, rraLeft, rsaLeft);
    TPYXRunningLine* line = AddLine(u"A title a little too long", 10);
    // Enough ticks to finish sliding in, so a restart would show as Appearing.
    Ticks(200, Tick);
    ASSERT_FALSE(line->Appearing());
    const TPoint before = line->Position();

    Animation()->SetRunning(rraRight);
    EXPECT_FALSE(line->Appearing());
    EXPECT_EQ(line->Position(), before);
    EXPECT_EQ(line->Direction(), rraRight);
    EXPECT_EQ(line->Target(), line->EndPosition(rraRight));
    Animation()->SetRunning(rraNone);
    EXPECT_EQ(line->Position(), before);
    EXPECT_EQ(line->Target(), line->EndPosition(rraNone));
    Ticks(51, Tick); // past any pause
    EXPECT_EQ(line->Position(), line->EndPosition(rraNone)) << "standing still, it goes to its centred place";
}

TEST_F(PYXRunningLineTest, DraggingMoreThanThreePixelsScrollsAndDoesNotClick)
{
    Animate(true, rraLeft, rsaNone);
    TPYXRunningLine* line = AddLine(u"A rather long title that runs", 100);
    const TPoint start = line->Position();
    struct TCase {
        Integer Distance;
        bool Clicks;
    };
    // Distances on both sides of the limit of 3: 2 pixels still click and leave the line alone, 4
    // scroll it by 4 and send nothing.
    for (const TCase c : {TCase{2, true}, TCase{4, false}}) {
        Recorder->Sent.clear();
        const TPoint before = line->Position();
        Host->MouseDown(mbLeft, {50, 10});
        Host->MouseMove({50 - c.Distance, 10});
        // Time passes with the button held, and the position expected next still comes from the
        // drag alone.
        Ticks(5, Tick);
        EXPECT_EQ(line->Position().X, c.Clicks ? before.X : before.X - c.Distance) << c.Distance;
        Host->MouseUp(mbLeft, {50 - c.Distance, 10});
        EXPECT_EQ(Recorder->Sent.size(), c.Clicks ? 1u : 0u) << c.Distance;
        if (c.Clicks) {
            EXPECT_EQ(Recorder->Sent[0], (std::pair<Cardinal, Integer>{2, 65536}));
        }
        EXPECT_TRUE(line->MouseStates().Empty());
    }
    // The drag of the second case remains in force after the button is released.
    EXPECT_NE(line->Position(), start);

    Recorder->Sent.clear();
    Host->Click({50, 10}, mbRight);
    EXPECT_EQ(Recorder->Sent, (std::vector<std::pair<Cardinal, Integer>>{{51, 0}}));
}

TEST_F(PYXRunningLineTest, ShowTextRequestsReplaceTheTextOnceTheSkinIsReady)
{
    TPYXRunningLine* line = AddLine(u"Title", -100);
    UnicodeString alert = u"Volume 50%";
    // The request is answered with S_OK even while it shows nothing.
    EXPECT_EQ(CoreSendMessage(CoreCommandShowText, 0, alert.data()), S_OK);
    EXPECT_EQ(line->Source(), rlsText) << "not before the skin is ready";

    CoreSendMessage(CoreEventSkinReady, 0, nullptr);
    CoreSendMessage(CoreCommandShowText, 0, alert.data());
    EXPECT_EQ(line->Source(), rlsAlert);
    EXPECT_EQ(line->AlertText(), alert);
    // 1990 ms is just inside the two seconds, and the next 20 ms pass them.
    Advance(1990);
    EXPECT_EQ(line->Source(), rlsAlert);
    Advance(20);
    EXPECT_EQ(line->Source(), rlsText) << "gone after two seconds";

    // With 1 as the parameter the text has no time limit: four seconds later it still stands,
    // until a request without text removes it.
    CoreSendMessage(CoreCommandShowText, 1, alert.data());
    Advance(2000);
    Advance(2000);
    EXPECT_EQ(line->Source(), rlsAlert) << "kept";
    EXPECT_EQ(CoreSendMessage(CoreCommandShowText, 1, nullptr), S_OK);
    EXPECT_EQ(line->Source(), rlsText);
}

TEST_F(PYXRunningLineTest, AChangeOfLetterCaseAloneKeepsTheLineRunning)
{
    Animate(true, rraLeft, rsaLeft);
    TPYXRunningLine* line = AddLine(u"Some Title Here That Runs", 100);
    // Ten ticks bring the text 20 pixels in, so a restart would be seen in the position.
    Ticks(10, Tick);
    const TPoint moved = line->Position();
    RunningLineController()->SetText(u"SOME TITLE HERE THAT RUNS");
    EXPECT_EQ(line->Position(), moved);
    // The old spelling stays as well, since a text that differs only in case is not taken over.
    EXPECT_EQ(line->Text(), u"Some Title Here That Runs");
    RunningLineController()->SetText(u"Another title");
    EXPECT_EQ(line->Position().X, -line->TextWidth()) << "a new text starts again";
}

} // namespace
} // namespace v3
