/*
 * Covers the small shared helpers: number, size, rectangle and font texts, utility windows, ticks,
 * error modes, library loading and interface queries. Each test runs between the start and the
 * stop of the common unit. Most of them are tables or round trips on pure functions. Those that
 * touch state beyond the test, such as format settings, window classes or the error mode, put it
 * back at their end, because later tests in the same process would see the change.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <thread>

#include "NUX/Base/NUX.Utils.Common.h"
#include "platform/os/Clock.h"
#include "platform/os/ErrorMode.h"
#include "platform/os/Files.h"
#include "platform/win/Windows.h"

namespace {

class NUXUtilsCommonTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXUtilsCommonUnit}); }
    void TearDown() override { StopUnits(); }
};

struct ITestAnswer : virtual IUnknown {
    DECLARE_INTERFACE(ITestAnswer, IUnknown, "{3F1B7C52-9A4E-4C0B-8D7E-2B6A1F0C9E41}")
    virtual Integer Answer() = 0;
};
// Not implemented by the test class, so that queries for it have to fail.
struct ITestMissing : virtual IUnknown {
    DECLARE_INTERFACE(ITestMissing, IUnknown, "{8E2D4A17-5B3C-4F6A-9C1D-7A0B3E5F2D86}")
};

// Lives on the stack in the test, so it does not count references: both counting methods return -1
// and a release cannot delete it.
class TTestAnswer : public TObject, public ITestAnswer {
    DECLARE_CLASS(TTestAnswer, TObject)
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        return GetInterface(iid, obj) ? S_OK : E_NOINTERFACE;
    }
    Integer _AddRef() override { return -1; }
    Integer _Release() override { return -1; }
    Integer Answer() override { return 42; }
};

} // namespace

// GetInterface finds the interfaces listed here, which is why a query for ITestMissing is refused.
IMPLEMENT_CLASS(TTestAnswer, [](TClassBuilder<TTestAnswer>& c) { c.Implements<IUnknown, ITestAnswer>(); })

namespace {

TEST_F(NUXUtilsCommonTest, VersionFlagsFollowWindows10)
{
    EXPECT_TRUE(IsWinVistaOrLater && IsWin7OrLater && IsWin8OrLater && IsWin10OrLater);
    // The flags without "OrLater" stand for one version, so they are false on a newer system.
    EXPECT_FALSE(IsWinXP || IsWin7);
}

TEST_F(NUXUtilsCommonTest, FormatsFileSizes)
{
    struct Case {
        Int64 Size;
        bool AllowGB;
        const char16_t* Text;
    };
    // The unit is chosen from the size before rounding: 1048575 is below 1024 * 1024, so it stays
    // in KB and is rounded up to 1024.00. Without AllowGB, MB is the largest unit. For negative
    // sizes the magnitude decides, and INT64_MIN has no positive counterpart in Int64: -2^63 /
    // 2^30 gives -8589934592.
    const Case cases[] = {
        {0, false, u"0 B"},
        {1023, false, u"1023 B"},
        {1024, false, u"1.00 KB"},
        {1048575, false, u"1024.00 KB"},
        {1048576, true, u"1.00 MB"},
        {1073741823, true, u"1024.00 MB"},
        {1073741824, false, u"1024.00 MB"},
        {1073741824, true, u"1.00 GB"},
        {-2048, false, u"-2.00 KB"},
        {-1, false, u"-1 B"},
        {INT64_MIN, true, u"-8589934592.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFileSize(c.Size, c.AllowGB), c.Text) << c.Size;

    // The settings are shared by the whole process, so a copy is kept and put back below.
    TFormatSettings saved = DefaultFormatSettings();
    DefaultFormatSettings().DecimalSeparator = u',';
    EXPECT_EQ(FormatFileSize(1536), u"1,50 KB") << "the user's separator";
    EXPECT_EQ(FormatFloatInvariant(u"0.0", false, 1.5), u"1.5") << "never the user's";
    DefaultFormatSettings() = saved;
}

TEST_F(NUXUtilsCommonTest, FormatsNumbers)
{
    EXPECT_EQ(IntToStrLeadingZero(7), u"07");
    EXPECT_EQ(IntToStrLeadingZero(0), u"00");
    EXPECT_EQ(IntToStrLeadingZero(10), u"10");
    EXPECT_EQ(FormatFloatEx(u"0.00", 1.5, u';'), u"1;50");
    EXPECT_EQ(FormatFloatInvariant(u"0.0", true, 2.5), u"+2.5");
    // With the sign asked for, zero counts as positive.
    EXPECT_EQ(FormatFloatInvariant(u"0.0", true, 0), u"+0.0");
    EXPECT_EQ(FormatFloatInvariant(u"0.0", true, -2.5), u"-2.5");
}

TEST_F(NUXUtilsCommonTest, SizesAndRectanglesAsText)
{
    EXPECT_EQ(SizeToString(TSize{640, -480}), u"640,-480");
    // The last two numbers are the right and bottom edges, not a width and a height.
    EXPECT_EQ(RectToString(Rect(1, -2, 30, 40)), u"1,-2,30,40");
    struct Case {
        const char16_t* Text;
        TRect Rect;
    };
    // Parts are read by position, so an invalid one becomes 0 without shifting those after it.
    const Case cases[] = {
        {u"1,2", Rect(1, 2, 0, 0)},          // missing parts are 0
        {u"1,x,3,4", Rect(1, 0, 3, 4)},      // invalid parts too
        {u"1,2,3,4,5", Rect(1, 2, 3, 4)},    // further parts ignored
        {u"", Rect(0, 0, 0, 0)},
        {u"-5,$10,7,8", Rect(-5, 16, 7, 8)}, // the platform's integer text
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringToRect(c.Text), c.Rect) << StringToUtf8(c.Text);
    EXPECT_EQ(StringToSize(u"7,8,9"), (TSize{7, 8}));
    EXPECT_EQ(StringToSize(u"7"), (TSize{7, 0}));
}

TEST_F(NUXUtilsCommonTest, FontsAsTextSwapBoldAndItalic)
{
    // The style bits in memory. In the stored text bold is 2 and italic is 1, while the other two
    // keep their values.
    constexpr Byte bold = 1, italic = 2, underline = 4, strikeOut = 8;
    EXPECT_EQ(FontToString(u"Tahoma", 16777215, -13, bold), u"Tahoma,16777215,-13,2");
    // Italic and underline are 2 + 4 = 6 in memory and 1 + 4 = 5 in the text.
    EXPECT_EQ(FontToString(u"Arial", 0, 8, italic | underline), u"Arial,0,8,5");

    UnicodeString name;
    Integer color = 1, height = 1;
    Byte style = 0;
    StringToFont(u"Tahoma,16777215,-13,2", name, color, height, style);
    EXPECT_EQ(name, u"Tahoma");
    EXPECT_EQ(color, 16777215);
    EXPECT_EQ(height, -13);
    EXPECT_EQ(style, bold);
    StringToFont(u"Segoe UI,255,12,9,extra", name, color, height, style);
    // The stored 9 is 1 + 8, which comes back as italic and strike-out, 2 + 8.
    EXPECT_EQ(style, italic | strikeOut) << "stored bits 0 and 3";
    // The variables still hold the values of the font before. Invalid and missing parts must
    // overwrite them with 0.
    StringToFont(u"Courier,red", name, color, height, style);
    EXPECT_EQ(name, u"Courier");
    EXPECT_EQ(color, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(style, 0);
}

TEST_F(NUXUtilsCommonTest, UtilityWindowsServeTheirMethod)
{
    UINT received = 0;
    HWND wnd = WndCreateMessageOnly(u"TNUXCommonTestWindow", [&](TMessage& message) {
        // The window may also get system messages while it is created and destroyed, so only the
        // test's own range is recorded.
        if (message.Msg >= WM_USER)
            received = message.Msg;
        message.Result = 0;
    });
    ASSERT_NE(wnd, 0u);
    EXPECT_EQ(GetWindowClassName(wnd), u"TNUXCommonTestWindow");
    // A message-only window is left out of the search for top-level windows.
    EXPECT_EQ(FindWindowByClassName(u"TNUXCommonTestWindow"), 0u) << "message-only";

    PostMessage(wnd, WM_USER + 1, 0, 0);
    PostMessage(wnd, WM_USER + 2, 0, 0);
    EXPECT_TRUE(TMessagesHelper::IsInQueue(wnd, WM_USER + 2));
    // Takes one message number out without dispatching it; the message posted earlier stays in the
    // queue.
    TMessagesHelper::Remove(WM_USER + 2, wnd);
    EXPECT_FALSE(TMessagesHelper::IsInQueue(wnd, WM_USER + 2));
    EXPECT_TRUE(TMessagesHelper::IsInQueue(wnd, WM_USER + 1)) << "looking takes nothing";
    // Unlike Remove, this hands the message to the window's method, which stores its number.
    TMessagesHelper::Process(WM_USER + 1, wnd);
    EXPECT_EQ(received, WM_USER + 1);
    EXPECT_FALSE(TMessagesHelper::IsInQueue(wnd, WM_USER + 1));

    WndFree(wnd);
    EXPECT_FALSE(IsWindow(wnd));
    // A handle of 0 is accepted and does nothing.
    WndFree(0);
}

TEST_F(NUXUtilsCommonTest, UtilityWindowClassGetsTheDefaultProcedureBack)
{
    WNDCLASS other;
    // A procedure of its own, so that the check below can tell whether WndCreate replaced it in a
    // class that was already registered.
    other.lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; };
    other.lpszClassName = u"TNUXCommonTestTool";
    ASSERT_NE(RegisterClass(&other), 0);

    HWND wnd = WndCreate(u"TNUXCommonTestTool", u"Tool");
    ASSERT_NE(wnd, 0u);
    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo(0, u"TNUXCommonTestTool", &info));
    EXPECT_EQ(info.lpfnWndProc, &DefWindowProc);
    EXPECT_EQ(FindWindowByClassName(u"TNUXCommonTestTool"), wnd);
    EXPECT_EQ(GetWindowRectSafe(wnd), Rect(0, 0, 0, 0));
    EXPECT_EQ(ExtractFileName(GetWindowProcessFileName(wnd)), u"test_NUX_Base");
    WndFree(wnd);
    // The handle no longer names a window, and the answer is an empty text rather than an
    // exception.
    EXPECT_EQ(GetWindowProcessFileName(wnd), u"");
    // Unregistered so that the name is free again for the rest of the process.
    UnregisterClass(u"TNUXCommonTestTool", 0);
}

TEST_F(NUXUtilsCommonTest, UtilityWindowsBelongToTheMainThread)
{
    UnicodeString message;
    // The exception has to be caught on the thread that raises it, so its text is carried out
    // through a captured variable.
    std::thread([&] {
        try {
            WndCreateMessageOnly(u"TNUXCommonTestWorker");
        } catch (const EInvalidOperation& e) {
            message = e.Message();
        }
    }).join();
    EXPECT_EQ(message, u"Cannot create window in non-main thread");
}

TEST_F(NUXUtilsCommonTest, TickCountsInCounterUnits)
{
    Int64 frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // The argument is in milliseconds, so 1000 of them equal the number of counts in one second.
    EXPECT_EQ(TimeToTickCount(1000), frequency);
    EXPECT_EQ(TimeToTickCount(0), 0);
    const Int64 first = GetExactTickCount();
    // Two readings may fall on the same count, so equality is allowed.
    EXPECT_GE(GetExactTickCount(), first);
}

TEST_F(NUXUtilsCommonTest, ThreadErrorModeKeepsTheCurrentOneWhenRefused)
{
    const DWORD start = GetThreadErrorMode();
    // Returns the mode that was in force before the call.
    EXPECT_EQ(SetThreadErrorModeEx(SEM_FAILCRITICALERRORS), start);
    // This flag cannot be set for a single thread. The call then returns the current mode and
    // leaves it unchanged.
    EXPECT_EQ(SetThreadErrorModeEx(SEM_NOALIGNMENTFAULTEXCEPT), SEM_FAILCRITICALERRORS) << "refused";
    EXPECT_EQ(GetThreadErrorMode(), SEM_FAILCRITICALERRORS);
    SetThreadErrorModeEx(start);
}

TEST_F(NUXUtilsCommonTest, LoadsLibrariesQuietly)
{
    const UnicodeString folder = GetCurrentDir();
    const DWORD mode = GetThreadErrorMode();
    // A failed load must also restore the current folder and the error mode, which the next checks
    // compare with the values taken before.
    EXPECT_EQ(LoadLibraryQuiet(GetTempPath() + u"no-such-library.so"), 0u);
    EXPECT_EQ(GetCurrentDir(), folder) << "the folder is restored";
    EXPECT_EQ(GetThreadErrorMode(), mode);

    HMODULE module = LoadLibraryQuiet(u"libm.so.6");
    ASSERT_NE(module, 0u);
    EXPECT_EQ(GetModuleHandleByName(u"libm.so.6"), module);
    EXPECT_NE(GetProcAddress(module, "cos"), nullptr);
    // Balances the load above; looking the module up by name does not replace this call.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleByName(u"no-such-library.so"), 0u);
}

TEST_F(NUXUtilsCommonTest, InterfaceQueriesLeaveNothingBehind)
{
    TTestAnswer object;
    TComPtr<ITestAnswer> answer;
    ASSERT_TRUE(SupportsObjectEx(&object, answer));
    EXPECT_EQ(answer->Answer(), 42);

    TComPtr<ITestMissing> missing;
    EXPECT_FALSE(SupportsEx(answer.Get(), missing));
    // A failed query leaves the pointer empty, so a caller may test either the result or the
    // pointer.
    EXPECT_FALSE(missing);
    EXPECT_FALSE(SupportsEx(nullptr, missing));
    EXPECT_FALSE(SupportsObjectEx(nullptr, missing));

    // Starts non-null, so the null expected below shows that a failed query clears it.
    void* out = &object;
    EXPECT_EQ(SafeQueryInterface(nullptr, ITestAnswer::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // The raw pointer is not released later, which is fine here because the object does not count
    // references.
    EXPECT_EQ(SafeQueryInterface(answer.Get(), ITestAnswer::IID, &out), S_OK);
    // A missing object is reported as E_HANDLE, unlike a missing interface pointer, which gives
    // E_NOINTERFACE.
    EXPECT_EQ(ObjectQueryInterface(nullptr, ITestAnswer::IID, &out), E_HANDLE);
    EXPECT_EQ(ObjectQueryInterface(&object, ITestMissing::IID, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ObjectQueryInterface(&object, ITestAnswer::IID, &out), S_OK);
    EXPECT_NE(out, nullptr);
}

TEST_F(NUXUtilsCommonTest, SmallHelpers)
{
    const UnicodeString guid = CreateGUIDString();
    // 32 hex digits, 4 hyphens and 2 braces.
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_EQ(GUIDToString(StringToGUID(guid)), guid) << "well-formed, upper case";
    // The version digit opens the third group: a brace, 8 digits, a hyphen, 4 digits and a hyphen
    // come before index 15.
    EXPECT_EQ(guid[15], u'4') << "a random GUID";
    EXPECT_NE(CreateGUIDString(), guid);

    Integer a = 1, b = 2;
    SwapIntegers(a, b);
    // One number checks both variables: 21 means that a is 2 and b is 1.
    EXPECT_EQ(a * 10 + b, 21);
    char* p = static_cast<char*>(std::malloc(4));
    // Takes the variable itself, not a copy of the pointer, since p has to be null afterwards.
    FreeMemAndNil(p);
    EXPECT_EQ(p, nullptr);
}

} // namespace
