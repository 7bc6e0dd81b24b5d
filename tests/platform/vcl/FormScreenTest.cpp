// The screen: forms in activation order, the active form and control,
// monitors that follow the display, and the cursor.
#include "tests/platform/vcl/FormTestSupport.h"

namespace {

class TFormScreenTest : public TFormsTest {
protected:
    void TearDown() override
    {
        // The handlers point at a recorder local to the test body, which is gone by now. They are
        // removed before the base class tears down the forms.
        Screen->SetOnActiveFormChange({});
        Screen->SetOnActiveControlChange({});
        TFormsTest::TearDown();
    }
};

TEST_F(TFormScreenTest, FormsListTheLastActiveFirst)
{
    struct TRecorder {
        int FormChanges = 0;
        int ControlChanges = 0;
        int Activations = 0;
        int Deactivations = 0;
        void Form(TObject*) { ++FormChanges; }
        void Control(TObject*) { ++ControlChanges; }
        void Activated(TObject*) { ++Activations; }
        void Deactivated(TObject*) { ++Deactivations; }
    } recorder;
    Screen->SetOnActiveFormChange(TNotifyEvent(&recorder, &TRecorder::Form));
    Screen->SetOnActiveControlChange(TNotifyEvent(&recorder, &TRecorder::Control));
    auto* a = New<TTestForm>(Application);
    a->SetBounds(100, 100, 300, 200);
    auto* button = New<TTestButton>(a, TRect{10, 10, 60, 30});
    a->SetOnActivate(TNotifyEvent(&recorder, &TRecorder::Activated));
    a->SetOnDeactivate(TNotifyEvent(&recorder, &TRecorder::Deactivated));
    auto* b = New<TTestForm>(Application);
    b->SetBounds(500, 100, 300, 200);
    a->Show();
    b->Show();
    Application->ProcessMessages();
    EXPECT_EQ(Screen->ActiveForm(), b);
    EXPECT_EQ(Screen->Forms(0), b);
    EXPECT_EQ(Screen->Forms(1), a);

    // The centre of a lies outside its button, which covers only 10,10 to 60,30. The button
    // becomes the active control because its form is activated, not because it was clicked.
    ClickAt(Centre(a));
    Application->ProcessMessages();
    EXPECT_EQ(Screen->ActiveForm(), a);
    EXPECT_EQ(Screen->ActiveCustomForm(), a);
    EXPECT_EQ(Screen->ActiveControl(), button);
    EXPECT_EQ(Screen->CustomForms(0), a);
    EXPECT_EQ(Screen->Forms(1), b);
    // Only lower bounds, because activating and focusing may pass through intermediate states. The
    // counts for the single form below are exact.
    EXPECT_GE(recorder.FormChanges, 2);
    EXPECT_GE(recorder.ControlChanges, 2);
    // Form a is activated by its Show and again by the click. In between it is deactivated once,
    // when b is shown.
    EXPECT_EQ(recorder.Activations, 2);
    EXPECT_EQ(recorder.Deactivations, 1);

    // Compared as a difference, so the check doesn't depend on how many forms exist in total.
    const Integer count = Screen->FormCount();
    Free(b);
    EXPECT_EQ(Screen->FormCount(), count - 1);
    Free(a);
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST_F(TFormScreenTest, MonitorsFollowTheDisplay)
{
    ASSERT_EQ(Screen->MonitorCount(), 1);
    TMonitor* primary = Screen->PrimaryMonitor();
    ASSERT_NE(primary, nullptr);
    EXPECT_TRUE(primary->Primary());
    EXPECT_EQ(primary->BoundsRect(), (TRect{0, 0, 1920, 1080}));
    EXPECT_EQ(primary->WorkareaRect(), (TRect{0, 0, 1920, 1040}));
    EXPECT_EQ(Screen->WorkAreaRect(), (TRect{0, 0, 1920, 1040}));

    TMonitorDesc second;
    second.Id = 7;
    second.Name = u"Right";
    second.Bounds = RECT{1920, 0, 3200, 1024};
    // No strip is reserved on this monitor, unlike the default one, whose work area ends at 1040
    // instead of 1080.
    second.WorkArea = second.Bounds;
    second.Dpi = 144;
    Headless().SetMonitors({THeadlessBackend::DefaultMonitor(), second});
    // The screen is asked again only after the display change has been processed as a message.
    Application->ProcessMessages();
    ASSERT_EQ(Screen->MonitorCount(), 2);
    TMonitor* right = Screen->MonitorFromPoint(TPoint{2000, 10});
    ASSERT_NE(right, nullptr);
    // The number is the position in the list given to SetMonitors, counted from 0, and not the Id
    // of 7.
    EXPECT_EQ(right->MonitorNum(), 1);
    EXPECT_FALSE(right->Primary());
    EXPECT_EQ(right->PixelsPerInch(), 144);
    EXPECT_EQ(right->Width(), 1280);
    // The rectangle covers 120 pixels of the primary monitor (1800 to 1920) and 580 of the right
    // one, so the larger overlap decides.
    EXPECT_EQ(Screen->MonitorFromRect(TRect{1800, 0, 2500, 100}), right);
    // This point lies on neither monitor, so the second argument decides: mdNull gives null and
    // mdPrimary falls back to the primary monitor.
    EXPECT_EQ(Screen->MonitorFromPoint(TPoint{5000, 5000}, mdNull), nullptr);
    EXPECT_EQ(Screen->MonitorFromPoint(TPoint{5000, 5000}, mdPrimary), Screen->PrimaryMonitor());
    // The desktop is the union of both monitors: right edge 3200 from the second, bottom 1080 from
    // the taller first.
    EXPECT_EQ(Screen->DesktopRect(), (TRect{0, 0, 3200, 1080}));

    Headless().SetMonitors({THeadlessBackend::DefaultMonitor()});
    Application->ProcessMessages();
    EXPECT_EQ(Screen->MonitorCount(), 1);
}

TEST_F(TFormScreenTest, CursorNumbersGiveTheSystemShapes)
{
    EXPECT_EQ(CursorShape(Screen->Cursors(crDefault)), IDC_ARROW);
    EXPECT_EQ(CursorShape(Screen->Cursors(crHourGlass)), IDC_WAIT);
    EXPECT_EQ(CursorShape(Screen->Cursors(crHandPoint)), IDC_HAND);
    EXPECT_EQ(Screen->Cursors(crNone), HCURSOR(0));
    const HCURSOR custom = LoadCursor(0, IDC_CROSS);
    Screen->SetCursors(5, custom);
    EXPECT_EQ(Screen->Cursors(5), custom);

    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(CursorShape(GetCursor()), IDC_WAIT);
    // The screen object is shared by the tests, so the hourglass must not stay set after this one.
    Screen->SetCursor(crDefault);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(TFormScreenTest, SystemFontsAndFontFamilies)
{
    EXPECT_FALSE(Screen->HintFont()->Name().empty());
    EXPECT_FALSE(Screen->MenuFont()->Name().empty());
    EXPECT_EQ(Screen->HintFont()->Color(), clInfoText);
    TStrings* fonts = Screen->Fonts();
    ASSERT_GT(fonts->Count(), 0);
    // Needs DejaVu Sans among the fonts the platform lists where the tests run.
    EXPECT_GE(fonts->IndexOf(u"DejaVu Sans"), 0);
}

} // namespace
