// The window helpers, the utility window and the application window of
// ORVO3SE's system utilities on the headless desktop.
#include <thread>

#include "platform/rtl/Exceptions.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {
namespace {

// The interface the test object offers, with one method to prove that the pointer returned by a
// query can be called.
struct ITestAnswer : virtual IUnknown {
    DECLARE_INTERFACE(ITestAnswer, IUnknown, "{5C0E7A31-2B94-4D6F-A1E8-9F3B7C2D4E60}")
    virtual Integer Answer() = 0;
};
// An interface TTestAnswer does not implement, for the queries that must fail.
struct ITestMissing : virtual IUnknown {
    DECLARE_INTERFACE(ITestMissing, IUnknown, "{A7D3196E-4F02-4B8C-9E5A-1C6F0B2D8E37}")
};

class TTestAnswer : public TNUXUnknownObject, public ITestAnswer {
    DECLARE_CLASS(TTestAnswer, TNUXUnknownObject)
public:
    Integer Answer() override { return 42; }
};

} // namespace

// Lists ITestAnswer alone as implemented, so a query for ITestMissing finds nothing.
IMPLEMENT_CLASS(TTestAnswer, [](TClassBuilder<TTestAnswer>& c) { c.Implements<ITestAnswer>(); })

namespace {

TEST(V3NUXSysUtilsInterfaceTest, QueriesLeaveNothingBehind)
{
    TTestAnswer object;
    // Declared after the object, so its reference is let go before the object on the stack is
    // destroyed.
    TComPtr<ITestAnswer> answer;
    ASSERT_TRUE(SupportsEx(&object, answer));
    EXPECT_EQ(answer->Answer(), 42);
    // Starts out non-null to show that a failed query clears the result instead of leaving a stale
    // pointer behind.
    void* out = &object;
    EXPECT_FALSE(SupportsEx(&object, ITestMissing::IID, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(SupportsEx(nullptr, ITestAnswer::IID, &out));

    out = &object;
    // A null source is answered with an error code, and the output is cleared here too.
    EXPECT_EQ(SafeQueryInterface(nullptr, ITestAnswer::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(SafeQueryInterface(answer.Get(), ITestAnswer::IID, &out), S_OK);
    EXPECT_EQ(out, static_cast<void*>(answer.Get()));

    char* memory = static_cast<char*>(std::malloc(8));
    // Takes the pointer by reference, frees the block and sets the caller's variable to null.
    FreeMemAndNil(memory);
    EXPECT_EQ(memory, nullptr);
}

class V3NUXSysUtilsWindowTest : public TWindowingTest {};

TEST_F(V3NUXSysUtilsWindowTest, UtilityWindowsServeTheirObjectAndAreFoundByClass)
{
    // Registers the class name beforehand with a different procedure, so the call below meets an
    // existing class it has to replace.
    WNDCLASS other;
    other.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; };
    other.lpszClassName = u"TV3UtilityTest";
    ASSERT_NE(RegisterClass(&other), 0);

    std::vector<UINT> received;
    // Messages below WM_USER, such as those the system sends while creating and destroying the
    // window, are answered but not recorded.
    HWND wnd = AllocateUtilityWindow(u"TV3UtilityTest", u"Utility", [&](TMessage& message) {
        if (message.Msg >= WM_USER)
            received.push_back(message.Msg);
        message.Result = 0;
    });
    ASSERT_NE(wnd, 0u);
    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo(0, u"TV3UtilityTest", &info));
    EXPECT_EQ(info.lpfnWndProc, &DefWindowProc) << "re-registered with the default procedure";
    EXPECT_TRUE(GetWindowLongPtr(wnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(GetWindowLongPtr(wnd, GWL_STYLE) & WS_POPUP);
    EXPECT_FALSE(IsWindowVisible(wnd));
    EXPECT_EQ(GetWindowClassName(wnd), u"TV3UtilityTest");
    EXPECT_EQ(FindWindowByClass(u"TV3UtilityTest"), wnd);
    EXPECT_EQ(GetWindowRectSafe(wnd), (TRect{0, 0, 0, 0}));
    // The window belongs to this process, so the file name found is that of the test program.
    EXPECT_EQ(WideExtractFileName(GetProcessFileNameByWindow(wnd)), u"test_v3_NUX");

    // One number dispatched, another dropped, a third left waiting.
    PostMessage(wnd, WM_USER + 1, 0, 0);
    PostMessage(wnd, WM_USER + 2, 0, 0);
    PostMessage(wnd, WM_USER + 3, 0, 0);
    // Dispatches the one number asked for, although WM_USER + 1 was posted earlier; the other two
    // stay queued.
    ProcessMessages(WM_USER + 2);
    EXPECT_EQ(received, std::vector<UINT>{WM_USER + 2});
    // Takes the message out without dispatching it, and leaves WM_USER + 3 alone.
    TMessagesHelper::Remove(WM_USER + 1, wnd);
    EXPECT_FALSE(TMessagesHelper::IsInQueue(wnd, WM_USER + 1));
    EXPECT_TRUE(TMessagesHelper::IsInQueue(wnd, WM_USER + 3));
    TMessagesHelper::Remove(WM_USER + 3, wnd);

    DeallocateUtilityWindow(wnd);
    EXPECT_FALSE(IsWindow(wnd));
    // For a window that is gone the helpers return an empty name and an empty rectangle instead of
    // failing.
    EXPECT_EQ(GetProcessFileNameByWindow(wnd), u"");
    EXPECT_EQ(GetWindowRectSafe(wnd), (TRect{0, 0, 0, 0}));
    EXPECT_EQ(FindWindowByClass(u"TV3UtilityTest"), 0u);
    // A zero handle is accepted and does nothing.
    DeallocateUtilityWindow(0);
    // Destroying a window does not unregister its class, so the test removes the name itself.
    UnregisterClass(u"TV3UtilityTest", 0);
}

TEST_F(V3NUXSysUtilsWindowTest, UtilityWindowsBelongToTheMainThread)
{
    UnicodeString message;
    std::thread([&] {
        // The exception has to be caught inside the thread, since one that escapes ends the whole
        // program. The text is read after join(), when the thread can no longer write to it.
        try {
            AllocateUtilityWindow(u"TV3UtilityWorker", u"", {});
        } catch (const EInvalidOperation& e) {
            message = e.Message();
        }
    }).join();
    EXPECT_EQ(message, u"Cannot create window in non-main thread");
}

TEST_F(V3NUXSysUtilsWindowTest, ForceForegroundWindowActivatesAndFocuses)
{
    TProbe first(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {10, 10, 200, 200});
    // Shown after the first window, so the first one has to be brought forward from behind it.
    TProbe second(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {50, 50, 300, 300});
    Pump();
    ForceForegroundWindow(first.Handle);
    Pump();
    EXPECT_EQ(GetForegroundWindow(), first.Handle);
    EXPECT_EQ(GetFocus(), first.Handle);
}

TEST(V3NUXSysUtilsModuleTest, ModulesByName)
{
    // A library that is not loaded gives 0; the lookup is expected to find loaded modules.
    EXPECT_EQ(GetModuleHandleByName(u"no-such-library.so"), 0u);
    HMODULE module = LoadLibrary(u"libm.so.6");
    ASSERT_NE(module, 0u);
    EXPECT_EQ(GetModuleHandleByName(u"libm.so.6"), module);
    FreeLibrary(module);
}

class V3NUXAppUtilsTest : public TFormsTest {
protected:
    void TearDown() override
    {
        // The test ends with the setting on, so it is turned off before the base class takes the
        // forms down.
        Application->SetMainFormOnTaskBar(false);
        TFormsTest::TearDown();
    }
};

TEST_F(V3NUXAppUtilsTest, TheHandleFollowsTheTaskBarAndRestoreUndoesAMinimize)
{
    TTestForm* main = nullptr;
    Application->CreateForm(main);
    main->SetBounds(100, 100, 300, 200);
    main->Show();
    // Both modes are run on the same form: the program's handle is the application window's when
    // off and the main form's when on.
    for (bool onTaskBar : {false, true}) {
        SCOPED_TRACE(onTaskBar ? "main form on the task bar" : "application window");
        Application->SetMainFormOnTaskBar(onTaskBar);
        EXPECT_EQ(TNUXAppUtils::GetHandle(), onTaskBar ? main->Handle() : Application->Handle());
        TNUXAppUtils::Restore();
        EXPECT_FALSE(TNUXAppUtils::IsMinimized()) << "restoring a shown program changes nothing";
        // Sends the minimize command to the handle the program is represented by, which is a
        // different window in each mode.
        SendMessage(TNUXAppUtils::GetHandle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(TNUXAppUtils::IsMinimized());
        // The main form is minimized in both modes, also when the command went to the application
        // window, and Restore has to bring both back.
        EXPECT_TRUE(IsIconic(main->Handle()));
        TNUXAppUtils::Restore();
        EXPECT_FALSE(TNUXAppUtils::IsMinimized());
        EXPECT_FALSE(IsIconic(main->Handle()));
    }
    Free(main);
}

} // namespace
} // namespace v3
