// The application's window as the desktop sees it: which window stands for
// the program, minimising it, and closing it the way the user would.
#include "NUX/Base/NUX.Utils.Common.h"
#include "tests/platform/vcl/FormTestSupport.h"

namespace {

// Answers the main form's close question.
struct TCloseAnswer {
    bool Allow = true;
    int Asked = 0;
    void Query(TObject*, bool& canClose)
    {
        ++Asked;
        canClose = Allow;
    }
};

class TNUXAppUtilsTest : public TFormsTest {
protected:
    void TearDown() override
    {
        // A WM_QUIT left over from a test would be found by the next one. The taskbar setting is
        // reset for the same reason, as Application outlives the test.
        TMessagesHelper::Remove(WM_QUIT, 0);
        Application->SetMainFormOnTaskBar(false);
        TFormsTest::TearDown();
    }
    // The first form made through Application->CreateForm becomes the main form, which the
    // functions under test look up. The caller frees it.
    TTestForm* CreateMainForm()
    {
        TTestForm* main = nullptr;
        Application->CreateForm(main);
        main->SetBounds(100, 100, 300, 200);
        main->Show();
        return main;
    }
    static bool QuitPosted()
    {
        MSG msg;
        // Takes the message out as well, so each posted quit is reported once and the next pass
        // starts without it.
        return PeekMessage(&msg, 0, WM_QUIT, WM_QUIT, PM_REMOVE);
    }
};

TEST_F(TNUXAppUtilsTest, TheHandleIsTheMainFormOnlyWhenItIsOnTheTaskbar)
{
    TTestForm* main = CreateMainForm();
    EXPECT_EQ(TNUXAppUtils::GetHandle(), Application->Handle());
    Application->SetMainFormOnTaskBar(true);
    EXPECT_EQ(TNUXAppUtils::GetHandle(), main->Handle());
    Free(main);
}

TEST_F(TNUXAppUtilsTest, MinimizesAndRestoresThroughEitherWindow)
{
    TTestForm* main = CreateMainForm();
    for (bool onTaskBar : {false, true}) {
        SCOPED_TRACE(onTaskBar ? "main form on the taskbar" : "application window");
        Application->SetMainFormOnTaskBar(onTaskBar);
        // Both passes use the same form, so each one starts from a restored window.
        TNUXAppUtils::RestoreIfMinimized();
        EXPECT_FALSE(TNUXAppUtils::IsMinimized());
        TNUXAppUtils::Minimize();
        EXPECT_TRUE(TNUXAppUtils::IsMinimized());
        EXPECT_TRUE(IsIconic(main->Handle()));
        TNUXAppUtils::RestoreIfMinimized();
        EXPECT_FALSE(TNUXAppUtils::IsMinimized());
        EXPECT_FALSE(IsIconic(main->Handle()));
    }
    Free(main);
}

TEST_F(TNUXAppUtilsTest, PostTerminateAsksTheMainFormAndEndsOnlyWhenItCloses)
{
    // The refusal comes first: the question is asked once but no quit follows. With consent, the
    // same steps must post one.
    for (bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "close allowed" : "close refused");
        TTestForm* main = CreateMainForm();
        TCloseAnswer answer{allow};
        main->SetOnCloseQuery(TCloseQueryEvent(&answer, &TCloseAnswer::Query));
        TNUXAppUtils::PostTerminate();
        EXPECT_EQ(answer.Asked, 0) << "the close waits in the queue";
        TMessagesHelper::Process(WM_CLOSE, main->Handle());
        EXPECT_EQ(answer.Asked, 1);
        EXPECT_EQ(QuitPosted(), allow);
        // The handler points to the local answer, so it is detached before the form is freed and
        // the answer goes out of scope.
        main->SetOnCloseQuery({});
        Free(main);
    }
}

TEST_F(TNUXAppUtilsTest, PostTerminateWithoutAMainFormEndsTheLoop)
{
    TNUXAppUtils::PostTerminate();
    // With no form to ask, the quit message is there at once, without any WM_CLOSE being
    // processed.
    EXPECT_TRUE(QuitPosted());
}

} // namespace
