// The count-down before the session ends. The session manager is a recorder
// first on PATH, so no test can reach the real one.
#include <filesystem>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Services.h"
#include "Core/ORVO.Core.h"
#include "Core/ORVOShutdownDialog.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "tests/Core/CloseAnswer.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ORVOShutdownDialogTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        fs::create_directories(Sandbox.Root + "/bin");
        fs::create_directories(Sandbox.Root + "/program/Langs");
        // Both command names lead to the sandbox's recording script, so the arguments of either
        // one can be read back with WaitForOpened.
        fs::create_symlink(Sandbox.Root + "/open.sh", Sandbox.Root + "/bin/systemctl");
        fs::create_symlink(Sandbox.Root + "/open.sh", Sandbox.Root + "/bin/loginctl");
        Sandbox.Set("PATH", Sandbox.Root + "/bin:/usr/bin:/bin");
        // exists follows the link, so a link to a missing script fails too. A fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_TRUE(fs::exists(Sandbox.Root + "/bin/systemctl")); // never the real one
        Sandbox.Set("XDG_RUNTIME_DIR", Sandbox.Root);
        SetCoreProgramFolder(Utf8ToString(Sandbox.Root + "/program"));
        SystemProfileDefaultUserMode = false;
        StartUnits({&NUXMUIUnit, &ORVOCoreConfigUnit, &ORVOCoreUnit});
        CoreInstance()->Initialize();
        // Fixes the message text, so that the label can be compared word for word; %s takes the
        // seconds left.
        CurrentLocalization()->WriteString(u"MSG", u"139", u"The computer shuts down in %s s.");
    }
    void TearDown() override
    {
        CoreFinalize();
        // A quit message left in the queue would end the message loop of a later test.
        TMessagesHelper::Remove(WM_QUIT, 0);
        TNUXUITest::TearDown();
        SetCoreProgramFolder({});
        SystemProfileDefaultUserMode = true;
    }

    // Frees the form in the end whatever the test did, through its own close.
    TORVOShutdownDialogForm* Open(TShellShutdownMode mode, bool closeProgram)
    {
        TORVOShutdownDialogForm* form = TORVOShutdownDialogForm::Shutdown(mode, closeProgram);
        Pump();
        return form;
    }

    // One tick each: a larger step would be one late tick.
    static void Seconds(int count)
    {
        for (int i = 0; i < count; ++i)
            Advance(1000);
    }

    static TComPtr<IORVOServiceShutdown> Service()
    {
        void* p = nullptr;
        // Taken from the core, not built here, so this also checks that the service is registered.
        // Attach then owns the reference returned.
        EXPECT_EQ(CoreInstance()->QueryInterface(IORVOServiceShutdown::IID, &p), S_OK);
        TComPtr<IORVOServiceShutdown> service;
        service.Attach(static_cast<IORVOServiceShutdown*>(p));
        return service;
    }
    // The service's own posted messages only, so that a quit message stays queued.
    static void PumpMessageWindow()
    {
        MSG msg;
        while (PeekMessage(&msg, GlobalMessageWindow()->Handle(), 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }

    TXdgSandbox Sandbox;
};

TEST_F(ORVOShutdownDialogTest, CountsDownAndPowersOffAtTheEleventhTick)
{
    // Tick 1 shows 10 again and tick n shows 11 - n, so tick 10 shows 1 and the eleventh acts.
    TORVOShutdownDialogForm* form = Open(sdPowerOff, false);
    EXPECT_EQ(form->btnOk->Caption(), u"OK (10)");
    EXPECT_EQ(form->lbText->Caption(), u"The computer shuts down in 10 s.");
    EXPECT_EQ(form->ClientWidth(), 370);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    Advance(1000);
    EXPECT_EQ(form->btnOk->Caption(), u"OK (10)") << "the first tick shows the opening value again";
    Advance(1000);
    EXPECT_EQ(form->btnOk->Caption(), u"OK (9)");
    EXPECT_EQ(form->lbText->Caption(), u"The computer shuts down in 9 s.");
    for (int tick = 3; tick <= 10; ++tick)
        Advance(1000);
    EXPECT_EQ(form->btnOk->Caption(), u"OK (1)");
    EXPECT_FALSE(Sandbox.OpenerRan());
    Advance(1000);
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{"poweroff"});
    // WaitForOpened has taken the record of the first run, so a further tick that ran the command
    // again would show up here.
    Advance(1000);
    EXPECT_FALSE(Sandbox.OpenerRan()) << "once only";
}

TEST_F(ORVOShutdownDialogTest, EscOrClosingTheWindowCarriesOutNothing)
{
    // Three ways out: the Esc key while Cancel has the focus, Close called directly, and WM_CLOSE
    // posted as a window manager would have it.
    const std::function<void(TORVOShutdownDialogForm*)> stops[] = {
        [](TORVOShutdownDialogForm* form) {
            EXPECT_EQ(GetFocus(), form->btnCancel->Handle());
            Headless().TypeKey(VK_ESCAPE);
            Application->ProcessMessages(); // the key reaches the form's shortcuts
        },
        [](TORVOShutdownDialogForm* form) { form->Close(); },
        [](TORVOShutdownDialogForm* form) { PostMessage(form->Handle(), WM_CLOSE, 0, 0); },
    };
    const Integer forms = Screen->FormCount();
    for (const auto& stop : stops) {
        TORVOShutdownDialogForm* form = Open(sdReboot, false);
        ASSERT_EQ(Screen->FormCount(), forms + 1);
        // Five ticks before the stop and ten after it make fifteen, more than the eleven needed,
        // so a timer that went on running would be noticed.
        Seconds(5);
        stop(form);
        Pump();
        Seconds(10);
        EXPECT_FALSE(Sandbox.OpenerRan());
        EXPECT_EQ(Screen->FormCount(), forms) << "the form freed itself";
    }
}

TEST_F(ORVOShutdownDialogTest, OkAsksTheMainFormBeforeAnythingIsCarriedOut)
{
    TTestForm* main = nullptr;
    Application->CreateForm(main);
    main->Show();
    // Answers the close query with a refusal until Allow is set, and counts in Asked how often it
    // was asked.
    TCloseAnswer answer;
    main->SetOnCloseQuery(TCloseQueryEvent(&answer, &TCloseAnswer::Query));

    // Refused: the program keeps running and the computer stays on.
    TORVOShutdownDialogForm* form = Open(sdPowerOff, true);
    form->btnOk->Click();
    // The close query is reached through calls queued for the main thread. The limit of 20 rounds
    // makes a question that never comes fail at the check below instead of hanging the test.
    for (int i = 0; i < 20 && answer.Asked == 0; ++i)
        TNUXMainThread::CheckSynchronize();
    Pump();
    EXPECT_EQ(answer.Asked, 1);
    EXPECT_FALSE(TMessagesHelper::IsInQueue(0, WM_QUIT));
    EXPECT_FALSE(Sandbox.OpenerRan());

    // Accepted: the program closes first, the session ends from the core's end.
    answer.Allow = true;
    form = Open(sdLogOff, true);
    // Logging off ends one session by its id, so the id has to be in the environment before the
    // command runs in CoreFinalize.
    Sandbox.Set("XDG_SESSION_ID", "4");
    form->btnOk->Click(); // no pumping from here: it would take the quit message
    for (int i = 0; i < 20 && answer.Asked == 1; ++i)
        TNUXMainThread::CheckSynchronize();
    EXPECT_EQ(answer.Asked, 2);
    EXPECT_TRUE(TMessagesHelper::IsInQueue(0, WM_QUIT));
    EXPECT_FALSE(Sandbox.OpenerRan()) << "not before the program has closed";
    // Detached so that closing down does not ask again.
    main->SetOnCloseQuery({});
    // The accepted action is only remembered until now; finalizing the core is what runs the
    // command.
    CoreFinalize();
    EXPECT_EQ(Sandbox.WaitForOpened(), (std::vector<std::string>{"terminate-session", "4"}));
    Pump(); // the dialog's own release
    Free(main);
}

TEST_F(ORVOShutdownDialogTest, TheServiceCountsDownOrActsAtOnce)
{
    auto service = Service();
    // A value that names no known action is refused at once with E_INVALIDARG.
    EXPECT_EQ(service->Shutdown(6), E_INVALIDARG);
    EXPECT_EQ(service->Shutdown(16 | 15), E_INVALIDARG);

    const Integer forms = Screen->FormCount();
    ASSERT_EQ(service->Shutdown(ORVO_SHUTDOWN_POWEROFF), S_OK);
    EXPECT_EQ(Screen->FormCount(), forms + 1) << "the count-down";
    // Eleven ticks, as in the dialog's own count-down.
    Seconds(11);
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{"poweroff"});

    ASSERT_EQ(service->Shutdown(ORVO_SHUTDOWN_SLEEP | ORVO_SHUTDOWN_NO_COUNTDOWN), S_OK);
    EXPECT_FALSE(Sandbox.OpenerRan()) << "posted, not carried out inside the call";
    // The action waits as a message to the shared window, so it runs only once that window's
    // messages are dispatched.
    PumpMessageWindow();
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{"suspend"});

    // Closing the program alone shows no count-down and runs no session command; the quit message
    // is its whole effect.
    ASSERT_EQ(service->Shutdown(ORVO_SHUTDOWN_CLOSE_PROGRAM), S_OK);
    PumpMessageWindow();
    EXPECT_TRUE(TMessagesHelper::IsInQueue(0, WM_QUIT));
    TMessagesHelper::Remove(WM_QUIT, 0);
    EXPECT_FALSE(Sandbox.OpenerRan());
}

TEST_F(ORVOShutdownDialogTest, TheServicesCloseComesBeforeTheSystemAction)
{
    TTestForm* main = nullptr;
    Application->CreateForm(main);
    main->Show();
    TCloseAnswer answer;
    main->SetOnCloseQuery(TCloseQueryEvent(&answer, &TCloseAnswer::Query));

    auto service = Service();
    ASSERT_EQ(service->Shutdown(ORVO_SHUTDOWN_REBOOT | ORVO_SHUTDOWN_CLOSE_PROGRAM | ORVO_SHUTDOWN_NO_COUNTDOWN), S_OK);
    PumpMessageWindow();
    for (int i = 0; i < 20 && answer.Asked == 0; ++i)
        TNUXMainThread::CheckSynchronize();
    EXPECT_EQ(answer.Asked, 1);
    // Pumping everything is possible here because a refusal queues no quit message. The accepted
    // round below leaves it out, as it would take the message that is checked.
    Pump();
    EXPECT_FALSE(Sandbox.OpenerRan()) << "refused: the computer stays on";

    answer.Allow = true;
    // A refused request is not kept: the whole request has to be made again.
    ASSERT_EQ(service->Shutdown(ORVO_SHUTDOWN_REBOOT | ORVO_SHUTDOWN_CLOSE_PROGRAM | ORVO_SHUTDOWN_NO_COUNTDOWN), S_OK);
    PumpMessageWindow();
    for (int i = 0; i < 20 && answer.Asked == 1; ++i)
        TNUXMainThread::CheckSynchronize();
    EXPECT_TRUE(TMessagesHelper::IsInQueue(0, WM_QUIT));
    EXPECT_FALSE(Sandbox.OpenerRan());
    main->SetOnCloseQuery({});
    // As with the dialog, the reboot command runs from here, after the program has agreed to
    // close.
    CoreFinalize();
    EXPECT_EQ(Sandbox.WaitForOpened(), std::vector<std::string>{"reboot"});
    Free(main);
}

} // namespace
