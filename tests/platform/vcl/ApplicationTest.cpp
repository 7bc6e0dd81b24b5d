// The application: idle work and action updates, errors in the loop, and
// the hints that follow the mouse.
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

class TApplicationTest : public TFormsTest {
protected:
    // Idle handlers point to probes local to the test body, which are gone by now, so the handler
    // is removed before anything else can run the loop. All this needs the application and
    // therefore comes before the inherited TearDown.
    void TearDown() override
    {
        Application->SetOnIdle({});
        Application->SetActionUpdateDelay(0);
        Application->CancelHint();
        TFormsTest::TearDown();
    }
};

// Idle handler that keeps HandleMessage from waiting.
struct TIdleProbe {
    int Calls = 0;
    void Idle(TObject*, bool& done)
    {
        ++Calls;
        done = true;
        // With done set to true the loop may wait for a message. An empty message posted to the
        // thread's own queue ends that wait at once, so HandleMessage returns after one idle pass.
        PostMessage(0, WM_NULL, 0, 0);
    }
};

TEST_F(TApplicationTest, IdleUpdatesTheActionsOfVisibleEnabledForms)
{
    auto* shown = New<TTestForm>(Application);
    shown->Show();
    auto* hidden = New<TTestForm>(Application);
    // This form gets a window but is never shown, so it is left out for being invisible and not
    // for lacking a handle.
    hidden->HandleNeeded();
    auto* disabled = New<TTestForm>(Application);
    disabled->Show();
    // Disables the window directly instead of through the form's property.
    EnableWindow(disabled->Handle(), 0);
    // Empties the queue, so that the HandleMessage below finds nothing to dispatch and goes idle.
    Application->ProcessMessages();

    TIdleProbe probe;
    Application->SetOnIdle(TIdleEvent(&probe, &TIdleProbe::Idle));
    Application->HandleMessage();
    EXPECT_EQ(probe.Calls, 1);
    EXPECT_EQ(shown->Counts[CM_UPDATEACTIONS], 1);
    EXPECT_EQ(hidden->Counts[CM_UPDATEACTIONS], 0);
    EXPECT_EQ(disabled->Counts[CM_UPDATEACTIONS], 0);
    Free(shown);
    Free(hidden);
    Free(disabled);
}

// Closes the menu it stands for on its first idle pass, posting nothing.
struct TMenuCloser {
    // The test ends only if the menu's idle step looks at this after the idle handler has run. A
    // value read beforehand would still be true, and the step would wait on an empty queue.
    bool InLoop = true;
    int Calls = 0;
    void Idle(TObject*, bool& done)
    {
        ++Calls;
        done = true;
        InLoop = false;
    }
};

TEST_F(TApplicationTest, AMenuLoopsIdleStepSetsTheHintUpdatesActionsAndWaitsOnlyWhileTheMenuIsOpen)
{
    auto* form = New<TTestForm>(Application);
    form->Show();
    Application->ProcessMessages();
    TMenuCloser closer;
    Application->SetOnIdle(TIdleEvent(&closer, &TMenuCloser::Idle));
    // Waiting here would never end: the queue is empty and stays so.
    Application->MenuLoopIdle(u"Saves the file", closer.InLoop);
    EXPECT_EQ(closer.Calls, 1);
    EXPECT_EQ(Application->Hint(), u"Saves the file");
    EXPECT_EQ(form->Counts[CM_UPDATEACTIONS], 1);
    Free(form);
}

TEST_F(TApplicationTest, ActionUpdateDelayDefersTheUpdateToATimer)
{
    // Timers run on a clock that the test moves by hand. With a delay of 100 the update is due at
    // 1100: at 1050 nothing has happened yet, at 1110 it has run once.
    FakeNow = 1000;
    SetTimerClock(FakeClock);
    auto* form = New<TTestForm>(Application);
    form->Show();
    Application->ProcessMessages();
    Application->SetActionUpdateDelay(100);
    TIdleProbe probe;
    Application->SetOnIdle(TIdleEvent(&probe, &TIdleProbe::Idle));
    // The idle pass starts the timer instead of updating the actions at once.
    Application->HandleMessage();
    EXPECT_EQ(form->Counts[CM_UPDATEACTIONS], 0);
    FakeNow += 50;
    Application->ProcessMessages();
    EXPECT_EQ(form->Counts[CM_UPDATEACTIONS], 0);
    FakeNow += 60;
    Application->ProcessMessages();
    EXPECT_EQ(form->Counts[CM_UPDATEACTIONS], 1);
    Free(form);
}

TEST_F(TApplicationTest, ErrorsInTheLoopGoToOnException)
{
    UnicodeString message;
    TObject* sender = nullptr;
    // Wraps the lambda as an event. It has to live as long as the application may raise
    // OnException.
    TEventFunction<TExceptionEvent> catcher([&](TObject* s, Exception& e) {
        sender = s;
        message = e.Message();
    });
    Application->SetOnException(catcher.Event());
    try {
        throw EInvalidOperation(u"Broken");
    } catch (...) {
        // Called inside the catch block because it receives only the sender; the error itself is
        // the one being handled at that moment.
        Application->HandleException(Application);
    }
    EXPECT_EQ(message, u"Broken");
    EXPECT_EQ(sender, Application);
}

TEST_F(TApplicationTest, ActionsAskTheApplicationFirst)
{
    struct THandlers {
        // The application's answer. With true the action counts as executed without its own
        // handler running; with false that handler gets its turn.
        bool Take = true;
        int Asked = 0;
        int Ran = 0;
        void Execute(TBasicAction*, bool& handled)
        {
            ++Asked;
            handled = Take;
        }
        void Run(TObject*) { ++Ran; }
    } handlers;
    Application->SetOnActionExecute(TActionEvent(&handlers, &THandlers::Execute));
    // It belongs to no list, so just the application and the action's own handler can take part.
    auto* action = New<TAction>(nullptr);
    action->SetOnExecute(TNotifyEvent(&handlers, &THandlers::Run));
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(handlers.Asked, 1);
    EXPECT_EQ(handlers.Ran, 0);
    handlers.Take = false;
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(handlers.Ran, 1);
    // The handlers are local to this test, so the application must let go of them before they end.
    Application->SetOnActionExecute({});
    Free(action);
}

TEST_F(TApplicationTest, ErrorsOfTimerHandlersReachOnException)
{
    struct THandlers {
        int Caught = 0;
        void Tick(TObject*) { throw EAbort(u"tick"); }
        // Adds 1 only for the expected message, so a different error would leave the count at 0.
        void Catch(TObject*, Exception& e) { Caught += e.Message() == u"tick"; }
    } handlers;
    FakeNow = 1000;
    SetTimerClock(FakeClock);
    Application->SetOnException(TExceptionEvent(&handlers, &THandlers::Catch));
    // The deleter calls Free in place of delete, and the timer goes even when the test leaves
    // early. Being declared after handlers, it is destroyed before them.
    std::unique_ptr<TTimer, void (*)(TTimer*)> timer(New<TTimer>(nullptr), [](TTimer* t) { Free(t); });
    timer->SetInterval(10);
    timer->SetOnTimer(TNotifyEvent(&handlers, &THandlers::Tick));
    // Goes past the 10 ms interval. Although the clock moves by two intervals, one pass of the
    // loop runs the handler a single time.
    FakeNow += 20;
    EXPECT_NO_THROW(Application->ProcessMessages());
    EXPECT_EQ(handlers.Caught, 1);
}

TEST_F(TApplicationTest, ActivationOfTheProgramIsReported)
{
    struct TRecorder {
        std::vector<bool> Seen;
        void On(TObject*) { Seen.push_back(true); }
        void Off(TObject*) { Seen.push_back(false); }
    } recorder;
    Application->SetOnActivate(TNotifyEvent(&recorder, &TRecorder::On));
    Application->SetOnDeactivate(TNotifyEvent(&recorder, &TRecorder::Off));
    auto* form = New<TTestForm>(Application);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    // Lets the activation arrive first; the recorder is expected to see true and then false.
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Active());
    Headless().DeactivateProgram();
    Application->ProcessMessages();
    EXPECT_FALSE(Application->Active());
    EXPECT_EQ(recorder.Seen, (std::vector<bool>{true, false}));
    Free(form);
}

// A control that takes the focus and the keys.
class TShortCutTestControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};

TEST_F(TApplicationTest, ShortCutHandlersSeeKeysBeforeTheFocusedControl)
{
    auto* form = New<TTestForm>(Application);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    auto* panel = New<TShortCutTestControl>(form);
    panel->SetParent(form);
    // seen lists the keys offered to the shortcut handler, reached those that came through to the
    // panel. Comparing the two shows where a key stopped.
    std::vector<WPARAM> reached, seen;
    TEventFunction<TKeyEvent> keyDown([&](TObject*, Word& Key, TShiftState) { reached.push_back(Key); });
    panel->SetOnKeyDown(keyDown.Event());
    panel->SetFocus();
    auto* events = New<TApplicationEvents>(form);
    TEventFunction<TShortCutEvent> shortCut([&](TMessage& Msg, bool& Handled) {
        seen.push_back(Msg.WParam);
        // Claims F4 alone, so the A typed after it goes on to the focused panel.
        Handled = Msg.WParam == VK_F4;
    });
    events->SetOnShortCut(shortCut.Event());
    Headless().TypeKey(VK_F4);
    Headless().TypeKey('A');
    Application->ProcessMessages();
    EXPECT_EQ(seen, (std::vector<WPARAM>{WPARAM(VK_F4), WPARAM('A')}));
    EXPECT_EQ(reached, (std::vector<WPARAM>{WPARAM('A')})) << "a handled key stops there";
    // Frees the panel and the events component too, while the event wrappers they refer to still
    // exist.
    Free(form);
}

TEST_F(TApplicationTest, MinimizeAndRestoreTheMainForm)
{
    TTestForm* main = nullptr;
    // The form is made with CreateForm and not New, since Minimize and Restore act on the
    // application's main form.
    Application->CreateForm(main);
    main->SetBounds(100, 100, 300, 200);
    main->Show();
    Application->Minimize();
    EXPECT_TRUE(Application->IsMinimized());
    EXPECT_TRUE(IsIconic(main->Handle()));
    EXPECT_EQ(main->WindowState(), wsMinimized);
    Application->Restore();
    EXPECT_FALSE(Application->IsMinimized());
    EXPECT_FALSE(IsIconic(main->Handle()));
    EXPECT_EQ(main->WindowState(), wsNormal);
    // Minimized from outside, the program counts as minimized too.
    ShowWindow(main->Handle(), SW_MINIMIZE);
    EXPECT_TRUE(Application->IsMinimized());
    // The command goes to the application's window and not to the form's, yet it has to bring the
    // form back.
    SendMessage(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsIconic(main->Handle()));
    EXPECT_FALSE(Application->IsMinimized());
    Free(main);
}

// --- Hints ---------------------------------------------------------------------

// A control with a hint that records what CM_HINTSHOW hands it.
class THintedControl : public TTestPanel {
public:
    using TTestPanel::TTestPanel;
    // A copy taken before Replace is applied, so it holds what the application offered and not
    // what the control answered.
    THintInfo Seen;
    int Shows = 0;
    UnicodeString Replace;

protected:
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg == CM_HINTSHOW) {
            auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
            Seen = *info;
            ++Shows;
            // An empty Replace leaves the offered text alone. Otherwise the new text is written
            // into the sender's own structure, which is how the answer gets back.
            if (!Replace.empty())
                info->HintStr = Replace;
        }
        TTestPanel::Dispatch(Message);
    }
};

class THintTest : public TApplicationTest {
protected:
    // The fake clock is in place before the form exists, so hint timers started later are measured
    // by it.
    void SetUp() override
    {
        TApplicationTest::SetUp();
        FakeNow = 10000;
        SetTimerClock(FakeClock);
        Form = New<TTestForm>(Application);
        Form->SetBounds(100, 100, 400, 300);
        Control = New<THintedControl>(Form, TRect{20, 20, 120, 60});
        // The part before the bar is the short hint shown in the window, here "Open"; the part
        // after it is the long one.
        Control->SetHint(u"Open|Opens a file");
        Control->SetShowHint(true);
        // Has no hint of its own and serves as a place to move the mouse away to.
        Plain = New<TTestPanel>(Form, TRect{200, 20, 300, 60});
        Form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        Free(Form);
        TApplicationTest::TearDown();
    }
    // The hint window may not exist yet or may have no handle. HandleAllocated is asked first
    // because Handle() would create the window just by being called.
    static bool HintShowing()
    {
        THintWindow* hint = Application->HintWindow();
        return hint && hint->HandleAllocated() && IsWindowVisible(hint->Handle());
    }
    // Moves the clock without sleeping, then runs the loop so that the timers now due can fire.
    static void Wait(UInt64 ms)
    {
        FakeNow += ms;
        Application->ProcessMessages();
    }
    TTestForm* Form = nullptr;
    THintedControl* Control = nullptr;
    TTestPanel* Plain = nullptr;
};

TEST_F(THintTest, AHintShowsAfterHintPauseAndHidesAfterHintHidePause)
{
    MoveTo(Centre(Control));
    Application->ProcessMessages();
    // Stops 10 ms short of the pause; the next 20 ms end 10 ms past it.
    Wait(Application->HintPause() - 10);
    EXPECT_FALSE(HintShowing());
    Wait(20);
    ASSERT_TRUE(HintShowing());
    THintWindow* hint = Application->HintWindow();
    EXPECT_EQ(hint->Caption(), u"Open");
    EXPECT_EQ(Control->Shows, 1);
    EXPECT_EQ(Control->Seen.HintControl, Control);
    EXPECT_EQ(Control->Seen.HintStr, u"Open");
    EXPECT_EQ(Control->Seen.CursorRect, Control->ClientRect());
    EXPECT_EQ(Control->Seen.HideTimeout, Application->HintHidePause());
    // Below the pointer, never taking the keyboard, above everything.
    const TPoint pointer = Centre(Control);
    EXPECT_EQ(hint->Left(), pointer.X);
    EXPECT_GT(hint->Top(), pointer.Y);
    EXPECT_EQ(GetActiveWindow(), Form->Handle());
    THeadlessBackend::TWindowState state;
    // Topmost is read from the state that the headless backend keeps for the window.
    ASSERT_TRUE(Headless().Window(hint->Handle(), state));
    EXPECT_TRUE(state.Look.Topmost);

    Wait(Application->HintHidePause() + 10);
    EXPECT_FALSE(HintShowing());
}

TEST_F(THintTest, LeavingTheControlOrPressingHidesTheHint)
{
    MoveTo(Centre(Control));
    Application->ProcessMessages();
    Wait(Application->HintPause() + 10);
    ASSERT_TRUE(HintShowing());
    MoveTo(Centre(Plain));
    Application->ProcessMessages();
    // Hidden with no Wait in between: leaving the control takes effect at once and needs no timer.
    EXPECT_FALSE(HintShowing());

    MoveTo(Centre(Control));
    Application->ProcessMessages();
    Wait(Application->HintPause() + 10);
    ASSERT_TRUE(HintShowing());
    ClickAt(Centre(Control));
    Application->ProcessMessages();
    EXPECT_FALSE(HintShowing());
}

TEST_F(THintTest, CMHintShowMayChangeTheTextAndShowHintOffShowsNone)
{
    Control->Replace = u"Changed";
    MoveTo(Centre(Control));
    Application->ProcessMessages();
    Wait(Application->HintPause() + 10);
    ASSERT_TRUE(HintShowing());
    EXPECT_EQ(Application->HintWindow()->Caption(), u"Changed");
    // Removes the hint on show, so the check at the end cannot find the old one.
    Application->CancelHint();

    Application->SetShowHint(false);
    // Leaving and coming back makes the mouse enter the control anew, which would start a hint if
    // hints were still on.
    MoveTo(Centre(Plain));
    MoveTo(Centre(Control));
    Application->ProcessMessages();
    Wait(Application->HintPause() + 10);
    EXPECT_FALSE(HintShowing());
    // This setting belongs to the application and TApplicationTest::TearDown does not reset it.
    Application->SetShowHint(true);
}

} // namespace

TEST_F(TApplicationTest, StoppingTheFormsUnitFreesFormsWithAFocusedControl)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    auto* edit = New<TCustomEdit>(form);
    edit->SetParent(form);
    edit->SetFocus();
    // The case needs a control that holds the focus while its form is destroyed, so that is made
    // sure of before stopping.
    ASSERT_EQ(form->ActiveControl(), edit);
    // The application frees its forms while the screen still knows them.
    StopUnits();
    EXPECT_EQ(Application, nullptr);
    // TearDown calls methods of the application, so it has to exist again by then.
    StartUnits({&FormsUnit});
}

namespace {

// Records what reaches the application's window through a hook.
struct TWindowHookProbe {
    std::vector<UINT> Seen;
    // True makes the hook answer 7 and end the message there. The value is arbitrary and lets the
    // test recognise the hook's result in what SendMessage returns.
    bool Handles = false;
    // Builds a new value on each call, yet unhooking with another such value works, so hooks are
    // matched by object and method.
    TApplication::TWindowHook Hook() { return TApplication::TWindowHook(this, &TWindowHookProbe::Message); }
    bool Message(TMessage& Message)
    {
        Seen.push_back(Message.Msg);
        if (Handles)
            Message.Result = 7;
        return Handles;
    }
};

TEST_F(TApplicationTest, WindowHooksSeeTheApplicationsMessagesLastHookedFirst)
{
    TWindowHookProbe first, second;
    Application->HookMainWindow(first.Hook());
    Application->HookMainWindow(second.Hook());

    // Not handled: both hooks see it and the application still becomes active.
    SendMessage(Application->Handle(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_EQ(first.Seen, std::vector<UINT>{WM_ACTIVATEAPP});
    EXPECT_EQ(second.Seen, std::vector<UINT>{WM_ACTIVATEAPP});
    EXPECT_TRUE(Application->Active());

    // Handled by the later hook: the earlier one and the application never see it.
    second.Handles = true;
    EXPECT_EQ(SendMessage(Application->Handle(), WM_ACTIVATEAPP, 0, 0), 7);
    EXPECT_EQ(first.Seen.size(), 1u);
    EXPECT_EQ(second.Seen.size(), 2u);
    // The swallowed message was a deactivation, as its WParam is 0. The application never saw it
    // and still counts as active.
    EXPECT_TRUE(Application->Active());

    // Unhooked: gone for good, the other hook stays.
    Application->UnhookMainWindow(second.Hook());
    // Unhooking a second time finds nothing, and must leave the first hook in place.
    Application->UnhookMainWindow(second.Hook());
    SendMessage(Application->Handle(), WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(second.Seen.size(), 2u);
    EXPECT_EQ(first.Seen.size(), 2u);
    EXPECT_FALSE(Application->Active());
    // The probe is local, so its hook has to go before the test returns.
    Application->UnhookMainWindow(first.Hook());
}

} // namespace
