/*
 * Tests the life of windows and their classes: registering, creating, finding, subclassing and
 * destroying them, and what becomes of their queued messages and stale handles. Windows come
 * either from the Create helper, which runs the plain class procedure, or from TTestWindow, which
 * records each message and may answer it through a handler. Failures are checked by the return
 * value and, for classes, by errno. Classes outlive a test unless it unregisters them, and that
 * works only once their windows are gone, so the tests clean up in that order.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "tests/platform/win/WinTestSupport.h"

namespace {
// Answers WM_USER with wParam + 1, a result that shows the call arrived here and brought its
// parameter along.
LRESULT CountingProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_USER)
        return LRESULT(wParam) + 1;
    return DefWindowProc(wnd, msg, wParam, lParam);
}

// A zero answer to WM_NCCREATE makes CreateWindowEx give up and return 0.
LRESULT RefuseNcCreate(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return msg == WM_NCCREATE ? 0 : DefWindowProc(wnd, msg, wParam, lParam);
}

HWND Create(const char16_t* className, HWND parent = 0, const char16_t* title = u"")
{
    // HWND_MESSAGE is a marker for message-only windows and not a real parent, so such a window is
    // made as a pop-up.
    const DWORD style = parent && parent != HWND_MESSAGE ? WS_CHILD : WS_POPUP;
    return CreateWindowEx(0, className, title, style, 0, 0, 0, 0, parent, 0, 0, nullptr);
}

void Register(const char16_t* name, WNDPROC proc)
{
    WNDCLASS wc;
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_NE(RegisterClass(&wc), 0);
}
} // namespace

TEST(WindowTest, ClassesAreRegisteredByNameIgnoringCase)
{
    Register(u"OrvoClassTest", CountingProc);
    WNDCLASS again;
    again.lpfnWndProc = DefWindowProc;
    again.lpszClassName = u"orvoclasstest";
    // The names differ only in case, so this counts as a duplicate, and the first registration
    // stays as it was, as GetClassInfo confirms below.
    EXPECT_EQ(RegisterClass(&again), 0);
    EXPECT_EQ(errno, EEXIST);

    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo(0, u"ORVOCLASSTEST", &info));
    EXPECT_EQ(info.lpfnWndProc, &CountingProc);
    // The lookup ignores case, but the name comes back as it was registered.
    EXPECT_EQ(UnicodeString(info.lpszClassName), u"OrvoClassTest");

    HWND wnd = Create(u"orvoClassTest");
    ASSERT_NE(wnd, 0u);
    EXPECT_EQ(SendMessage(wnd, WM_USER, 41, 0), 42);
    EXPECT_FALSE(UnregisterClass(u"OrvoClassTest", 0)) << "a class with windows stays";
    EXPECT_EQ(errno, EBUSY);
    DestroyWindow(wnd);
    EXPECT_TRUE(UnregisterClass(u"OrvoClassTest", 0));
    EXPECT_EQ(Create(u"OrvoClassTest"), 0u);
    EXPECT_EQ(errno, ENOENT);
}

TEST(WindowTest, HandlesAreNeverReused)
{
    HWND first = Create(TestClassName());
    ASSERT_TRUE(IsWindow(first));
    ASSERT_TRUE(DestroyWindow(first));
    HWND second = Create(TestClassName());
    // Handles only grow, so a stale one can't come to mean a newer window. The calls below then
    // fail on it quietly, with false or 0.
    EXPECT_GT(second, first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(PostMessage(first, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_EQ(GetWindowThreadProcessId(first, nullptr), 0u);
    DestroyWindow(second);
}

TEST(WindowTest, DestroyingAParentDestroysItsChildrenAndTheirQueuedMessages)
{
    std::vector<std::pair<HWND, UINT>> log;
    // Takes a pointer to the handle because the handler must exist before its window does; the
    // variable is filled in after construction and read when a message arrives.
    auto logDestruction = [&](HWND* self) {
        return [&log, self](TMessage& m) {
            if (m.Msg == WM_DESTROY || m.Msg == WM_NCDESTROY)
                log.emplace_back(*self, m.Msg);
            return false;
        };
    };
    HWND parentHandle = 0, childHandle = 0;
    TTestWindow parent(logDestruction(&parentHandle));
    parentHandle = parent.Handle;
    TTestWindow child(logDestruction(&childHandle), parent.Handle);
    childHandle = child.Handle;
    ASSERT_TRUE(IsChild(parent.Handle, child.Handle));
    // Left in the queue on purpose: the PeekMessage at the end must no longer find it.
    PostMessage(child.Handle, WM_USER, 0, 0);

    ASSERT_TRUE(DestroyWindow(parent.Handle));
    EXPECT_FALSE(IsWindow(child.Handle));
    // WM_DESTROY goes from the parent down, while its children still exist; WM_NCDESTROY comes
    // back up, so the parent's is the last.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {parentHandle, WM_DESTROY}, {childHandle, WM_DESTROY}, {childHandle, WM_NCDESTROY}, {parentHandle, WM_NCDESTROY}};
    EXPECT_EQ(log, expected);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) << "messages posted to a destroyed window are dropped";
}

TEST(WindowTest, WindowsDestroyedInARowLeaveTheOtherQueuedMessagesInOrder)
{
    TTestWindow kept;
    HWND a = Create(TestClassName()), b = Create(TestClassName());
    // Queues a, kept, b, a, kept, b, so the messages to be dropped lie at the front, in the middle
    // and next to each other once their neighbours go. What remains is kept's two, then the thread
    // message, then the one posted after the destruction.
    for (HWND to : {a, kept.Handle, b, a, kept.Handle, b})
        PostMessage(to, WM_USER, to == kept.Handle ? 1 : 0, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_USER, 2, 0);
    ASSERT_TRUE(DestroyWindow(a));
    ASSERT_TRUE(DestroyWindow(b));
    PostMessage(kept.Handle, WM_USER, 3, 0);

    std::vector<std::pair<HWND, WPARAM>> taken;
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        taken.emplace_back(msg.hwnd, msg.wParam);
    const std::vector<std::pair<HWND, WPARAM>> expected = {
        {kept.Handle, 1}, {kept.Handle, 1}, {0, 2}, {kept.Handle, 3}};
    EXPECT_EQ(taken, expected);

    HWND c = Create(TestClassName());
    PostMessage(c, WM_USER, 0, 0);
    ASSERT_TRUE(DestroyWindow(c));
    // A zero timeout only polls. Dropping c's message must also clear the wake state, or a thread
    // would wake for an empty queue.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, false, 0, QS_POSTMESSAGE), DWORD(WAIT_TIMEOUT))
        << "nothing left to wake for";
}

TEST(WindowTest, OnlyTheOwnerThreadDestroysAWindow)
{
    TTestWindow wnd;
    // Starts as true, so the false below can only come from the refused call.
    BOOL destroyed = 1;
    std::thread([&] { destroyed = DestroyWindow(wnd.Handle); }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(wnd.Handle));
}

TEST(WindowTest, SubclassingPassesOnToTheOldProcedure)
{
    Register(u"OrvoSubclassTest", CountingProc);
    HWND wnd = Create(u"OrvoSubclassTest");
    WNDPROC old = nullptr;
    // Captures old by reference, since its value is known only once SetWindowLongPtr returns the
    // procedure it replaced.
    WNDPROC instance = MakeObjectInstance([&](TMessage& m) {
        if (m.Msg == WM_USER + 1)
            m.Result = 7;
        else
            m.Result = CallWindowProc(old, wnd, m.Msg, m.WParam, m.LParam);
    });
    old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(instance)));
    EXPECT_EQ(old, &CountingProc);
    EXPECT_EQ(GetWindowLongPtr(wnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(instance));
    EXPECT_EQ(SendMessage(wnd, WM_USER + 1, 0, 0), 7);
    EXPECT_EQ(SendMessage(wnd, WM_USER, 1, 0), 2) << "passed on to the class procedure";
    EXPECT_EQ(CallWindowProc(instance, wnd, WM_USER + 1, 0, 0), 7);

    // Returns the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtr(wnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtr(wnd, GWLP_USERDATA), 1234);

    // The class procedure goes back in before the instance is freed; otherwise the window would be
    // left with a procedure that calls nothing.
    SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    FreeObjectInstance(instance);
    EXPECT_EQ(CallWindowProc(instance, wnd, WM_USER + 1, 0, 0), 0) << "a freed instance calls nothing";
    // A freed instance is turned down with 0 and the window keeps CountingProc, so WM_USER with 1
    // still gives 2.
    EXPECT_EQ(SetWindowLongPtr(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(instance)), 0);
    EXPECT_EQ(SendMessage(wnd, WM_USER, 1, 0), 2);
    DestroyWindow(wnd);
    UnregisterClass(u"OrvoSubclassTest", 0);
}

TEST(WindowTest, FindAndEnumerateSeeTopLevelWindowsButNotMessageOnlyOnes)
{
    Register(u"OrvoFindTest", DefWindowProc);
    HWND hidden = Create(u"OrvoFindTest", HWND_MESSAGE);
    HWND first = Create(u"OrvoFindTest", 0, u"one");
    HWND second = Create(u"OrvoFindTest", 0, u"two");
    HWND child = Create(u"OrvoFindTest", first);

    EXPECT_EQ(FindWindow(u"orvofindtest", nullptr), first);
    EXPECT_EQ(FindWindow(u"OrvoFindTest", u"two"), second);
    EXPECT_EQ(FindWindow(nullptr, u"two"), second);
    // The search goes on behind the given window, so starting after first finds second, and
    // starting after second finds nothing.
    EXPECT_EQ(FindWindowEx(0, first, u"OrvoFindTest", nullptr), second);
    EXPECT_EQ(FindWindowEx(0, second, u"OrvoFindTest", nullptr), 0u);
    EXPECT_EQ(FindWindowEx(HWND_MESSAGE, 0, u"OrvoFindTest", nullptr), hidden);
    // A null class and a null title match anything, so this is simply the first child.
    EXPECT_EQ(FindWindowEx(first, 0, nullptr, nullptr), child);

    std::vector<HWND> found;
    // EnumWindows takes a plain function, so the lambda captures nothing and gets the list through
    // the LPARAM. It filters by class because other top-level windows may exist, and returns 1 to
    // keep the enumeration going.
    EnumWindows(
        [](HWND wnd, LPARAM list) {
            char16_t name[32];
            GetClassName(wnd, name, 32);
            if (UnicodeString(name) == u"OrvoFindTest")
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(wnd);
            return BOOL(1);
        },
        reinterpret_cast<LPARAM>(&found));
    EXPECT_EQ(found, (std::vector<HWND>{first, second}));

    // The child is not in the list because it goes with first, its parent.
    for (HWND wnd : {hidden, first, second})
        DestroyWindow(wnd);
    EXPECT_FALSE(IsWindow(child));
    UnregisterClass(u"OrvoFindTest", 0);
}

TEST(WindowTest, WindowsKnowTheirThreadAndProcess)
{
    HWND wnd = 0;
    DWORD workerId = 0;
    // The worker signals created once both variables are written, then keeps its window alive
    // until release is set. It destroys the window itself, as only the owning thread can.
    TTestEvent created, release;
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        wnd = Create(TestClassName());
        SetEvent(created);
        WaitForSingleObject(release, Guard);
        DestroyWindow(wnd);
    });
    ASSERT_EQ(WaitForSingleObject(created, Guard), WAIT_OBJECT_0);
    DWORD process = 0;
    EXPECT_EQ(GetWindowThreadProcessId(wnd, &process), workerId);
    EXPECT_EQ(process, DWORD(getpid()));
    // Room for four characters and the terminator, so the class name is cut to "Orvo" and the
    // count leaves the terminator out.
    char16_t name[5];
    EXPECT_EQ(GetClassName(wnd, name, 5), 4);
    EXPECT_EQ(UnicodeString(name), u"Orvo");
    SetEvent(release);
    worker.join();
}

TEST(WindowTest, CreationCanBeRefused)
{
    Register(u"OrvoRefuseTest", RefuseNcCreate);
    EXPECT_EQ(Create(u"OrvoRefuseTest"), 0u);
    EXPECT_EQ(FindWindow(u"OrvoRefuseTest", nullptr), 0u);
    EXPECT_TRUE(UnregisterClass(u"OrvoRefuseTest", 0)) << "no window of the class was left";

    bool destroyed = false;
    WNDPROC refuseCreate = MakeObjectInstance([&](TMessage& m) {
        // Lets WM_NCCREATE pass and refuses at WM_CREATE with -1. By then the window exists, so it
        // must be taken down again with WM_DESTROY.
        m.Result = m.Msg == WM_NCCREATE ? 1 : m.Msg == WM_CREATE ? -1 : 0;
        destroyed |= m.Msg == WM_DESTROY;
    });
    Register(u"OrvoRefuseCreateTest", refuseCreate);
    EXPECT_EQ(Create(u"OrvoRefuseCreateTest"), 0u);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(UnregisterClass(u"OrvoRefuseCreateTest", 0));
    // Freed only after the class is gone, as the class names this instance as its procedure.
    FreeObjectInstance(refuseCreate);
}

TEST(WindowTest, DefaultProcedureClosesWindows)
{
    TTestWindow closed;
    SendMessage(closed.Handle, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(closed.Handle));

    TTestWindow viaSystemMenu;
    SendMessage(viaSystemMenu.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(viaSystemMenu.Handle));
    // The default procedure turns SC_CLOSE into WM_CLOSE, and that into destruction. No creation
    // messages are listed, since TTestWindow installs its recording procedure only after
    // CreateWindowEx returns.
    EXPECT_EQ(viaSystemMenu.Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
}

TEST(WindowTest, AGreyedCloseCommandKeepsTheWindowOpen)
{
    TTestWindow dialog;
    HMENU menu = GetSystemMenu(dialog.Handle, false);
    ASSERT_NE(menu, HMENU(0));
    // Returns the state before the change, so MF_ENABLED here means the command was available
    // until now.
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), BOOL(MF_ENABLED));
    EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | MF_GRAYED), -1); // not a command it keeps
    // The greyed item blocks only the system command; a WM_CLOSE sent directly does not look at
    // the menu.
    SendMessage(dialog.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(IsWindow(dialog.Handle));
    SendMessage(dialog.Handle, WM_CLOSE, 0, 0); // the program itself still may
    EXPECT_FALSE(IsWindow(dialog.Handle));

    TTestWindow reverted;
    EnableMenuItem(GetSystemMenu(reverted.Handle, false), SC_CLOSE, MF_BYCOMMAND | MF_DISABLED);
    // Passing true resets the menu and returns no handle. The disabled state is forgotten with it,
    // so SC_CLOSE works again.
    EXPECT_EQ(GetSystemMenu(reverted.Handle, true), HMENU(0));
    SendMessage(reverted.Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(reverted.Handle));

    TTestWindow parent;
    TTestWindow child(nullptr, parent.Handle);
    // A child window gets no system menu.
    EXPECT_EQ(GetSystemMenu(child.Handle, false), HMENU(0));
}
