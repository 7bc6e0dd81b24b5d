// A file list that another X client drops on a v3 control reaches its drop
// target's OnDrop, on the real X11 back end.
#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Controls/NUX.DropTarget.h"

// After the class library: Xlib's macros (None, Status...) would hit its
// names, and its Screen type the global Screen.
#define Screen XlibScreen
#include "tests/platform/win/x11/X11TestSupport.h"
#undef Screen

namespace {

// Runs the message loop until done holds or Guard milliseconds have passed, with a last test at
// the deadline. HandleMessage may wait on an empty queue, so a timer has to be running for the
// loop to get back to the clock.
bool PumpUntil(const std::function<bool()>& done)
{
    const UInt64 end = GetTickCount64() + Guard;
    while (GetTickCount64() < end) {
        if (done())
            return true;
        Application->HandleMessage();
    }
    return done();
}

// Does nothing itself: the timer that calls it is there to put messages in the queue for
// PumpUntil.
void Wake(HWND, UINT, UINT_PTR, DWORD) {}

class V3DropTargetX11Test : public testing::Test {
public:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        if (!OpenPeer() && !gPeer)
            GTEST_SKIP() << "no X display: ORVO_TEST_DISPLAY names none that answers";
        StartUnits({&X11Unit, &FormsUnit, &v3::NUXDropTargetUnit});
        FTimer = SetTimer(0, 0, 10, Wake);
    }
    void TearDown() override
    {
        // TearDown also runs after a skip in SetUp, when no unit was started and there is nothing
        // to undo.
        if (!IsUnitStarted(&X11Unit))
            return;
        KillTimer(0, FTimer);
        // The form is freed while its units still run, and the messages this leaves behind are
        // handled before they stop.
        FreeAndNil(Form);
        Application->ProcessMessages();
        StopUnits();
    }
    // The list from GetFiles is freed here. It starts as null, so Free gets a defined argument
    // when GetFiles fails.
    void Dropped(TObject* Sender, TShiftState, const TPoint& P, v3::TNUXDropAction)
    {
        DropPoint = P;
        v3::TNUXStringList* files = nullptr;
        if (static_cast<v3::TNUXDropTarget*>(Sender)->GetFiles(files))
            Files = files->GetText();
        Free(files);
    }

    UINT_PTR FTimer = 0;
    TTestForm* Form = nullptr;
    TPoint DropPoint{-1, -1};
    UnicodeString Files;
};

TEST_F(V3DropTargetX11Test, AFileListDroppedByAnotherClientReachesOnDrop)
{
    Form = New<TTestForm>(Application);
    Form->SetBoundsRect(TRect{300, 300, 600, 500});
    auto* panel = New<TTestPanel>(Form, TRect{150, 20, 250, 100});
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return Viewable(X11WindowOf(Form->Handle())); }));
    auto* target = New<v3::TNUXDropTarget>(Form);
    target->SetTarget(panel);
    target->SetOnDrop(v3::TNUXDropTargetDropEvent(this, &V3DropTargetX11Test::Dropped));

    // The panel does not start at the form's origin, so a drop reported in form or screen
    // coordinates would miss the (40, 50) expected below.
    const TPoint onPanel = panel->ClientToScreen(TPoint{40, 50});
    const std::vector<XClientMessageEvent> answers = DropUriList(
        X11WindowOf(Form->Handle()), onPanel.X, onPanel.Y, "file:///tmp/a.txt\r\nfile:///tmp/b%20c.png\r\n");

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].data.l[1] & 1, 1) << "the control takes it";
    EXPECT_EQ(answers[1].data.l[1] & 1, 1) << "dropped";
    EXPECT_EQ(Atom(answers[1].data.l[2]), Intern("XdndActionCopy"));
    EXPECT_EQ(Files, u"/tmp/a.txt\r\n/tmp/b c.png\r\n");
    EXPECT_EQ(DropPoint, (TPoint{40, 50}));
}

} // namespace
