// Taskbar previews: what is kept and done without a taskbar, the logic of
// buttons and progress against a stand-in taskbar, window capture, settings
// and the jump list's items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.AeroPeek.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestEvents.h"

namespace {

// Stands in for the system clock, so time passes for the timers only when a test moves it on.
UInt64 gPeekTimerNow = 1000000;
UInt64 PeekTimerClock() { return gPeekTimerNow; }

std::string Utf8(const char16_t* s) { return StringToUtf8(s); }

// Records the calls the object makes, one line each.
class TFakeTaskbar : public TComObject<ITaskbarList3> {
public:
    HRESULT HrInit() override { return S_OK; }
    HRESULT SetProgressValue(HWND, UInt64 completed, UInt64 total) override
    {
        // Progress is logged as done/total and the state as its flag value, which lets a test
        // compare both the calls and their order.
        Calls.push_back("value " + std::to_string(completed) + "/" + std::to_string(total));
        return S_OK;
    }
    HRESULT SetProgressState(HWND, DWORD flags) override
    {
        Calls.push_back("state " + std::to_string(flags));
        return S_OK;
    }
    HRESULT ThumbBarAddButtons(HWND, UINT count, const THUMBBUTTON* buttons) override
    {
        Record("add", count, buttons);
        return S_OK;
    }
    HRESULT ThumbBarUpdateButtons(HWND, UINT count, const THUMBBUTTON* buttons) override
    {
        Record("update", count, buttons);
        return S_OK;
    }
    HRESULT ThumbBarSetImageList(HWND, HIMAGELIST) override
    {
        Calls.push_back("images");
        return S_OK;
    }
    HRESULT SetOverlayIcon(HWND, HICON, const char16_t* description) override
    {
        // Logs just the description; the icon is not recorded.
        Calls.push_back("overlay " + Utf8(description));
        return S_OK;
    }
    // "add 2: 0 a 5, 1 b- 6": id, tip, '-' when disabled, image.
    void Record(const char* what, UINT count, const THUMBBUTTON* buttons)
    {
        std::string s = std::string(what) + " " + std::to_string(count) + ":";
        for (UINT i = 0; i < count; ++i)
            s += " " + std::to_string(buttons[i].iId) + " " + Utf8(buttons[i].szTip) +
                 (buttons[i].dwFlags & THBF_DISABLED ? "-" : "") + " " + std::to_string(buttons[i].iBitmap);
        Calls.push_back(s);
    }
    std::vector<std::string> Calls;
};

// Opens inherited members to the tests, so they can watch the object's state and call its capture
// and drawing steps directly.
class TTestAeroPeek : public TNUXAeroPeek {
public:
    using TNUXAeroPeek::TNUXAeroPeek;
    // Puts the fake where the object keeps its taskbar interface. Do this before ButtonCreated,
    // since that message is what sends the first calls.
    void UseTaskBar(ITaskbarList3* ATaskBar) { FTaskBarList = ATaskBar; }
    using TNUXAeroPeek::CaptureWindow;
    using TNUXAeroPeek::DoDrawPreview;
    using TNUXAeroPeek::FInitialized;
    using TNUXAeroPeek::FLivePreviewTimer;
    using TNUXAeroPeek::FTaskBarButtons;
    using TNUXAeroPeek::FThumbnailSize;
};

// Window is a member and so exists before SetUp runs, which lets Peek attach to its handle there.
// Tests then talk to Peek mostly by sending messages to that window.
class NUXAeroPeekTest : public TWindowingTest {
protected:
    void SetUp() override
    {
        TWindowingTest::SetUp();
        SetTimerClock(&PeekTimerClock);
        // The message window and timer units are started along with the preview unit, before the
        // object is made.
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXUIAeroPeekUnit});
        Peek = New<TTestAeroPeek>(Window.Handle);
    }
    void TearDown() override
    {
        // Peek goes first, while the units are still running and the base fixture has not yet
        // cleaned up.
        Free(Peek);
        StopUnits();
        TWindowingTest::TearDown();
    }
    // The taskbar announces the window's button.
    void ButtonCreated() { SendMessage(Window.Handle, RegisterWindowMessage(u"TaskbarButtonCreated"), 0, 0); }
    TFakeTaskbar* WithTaskBar()
    {
        TComPtr<TFakeTaskbar> taskbar = MakeCom<TFakeTaskbar>();
        Peek->UseTaskBar(taskbar.Get());
        return taskbar.Get(); // the object keeps it alive
    }
    // Gives the buttons the hints a, b, c and so on, with images counted from 5, so a logged
    // button shows both its position and its image.
    void AddButtons(Integer ACount)
    {
        for (Integer i = 0; i < ACount; ++i)
            Peek->Buttons()->Add(UnicodeString(1, char16_t(u'a' + i)), i + 5);
    }

    TProbe Window{WS_OVERLAPPED | WS_BORDER | WS_VISIBLE, RECT{100, 100, 200, 150}, 0, RGB(0, 0, 255)};
    TTestAeroPeek* Peek = nullptr;
};

TEST_F(NUXAeroPeekTest, WithoutATaskbarEverythingIsKeptAndNothingIsShown)
{
    TEventCounter initialized;
    Peek->SetOnInitialize(initialized.Event());
    AddButtons(3);
    Peek->UpdateProgress(3, 10);
    Peek->SetProgressState(appsPaused);
    Peek->SetShowStatusAsColor(false);
    Peek->UpdateOverlay(0, u"busy");
    Peek->UpdatePreview();
    Peek->JumpToList()->List()->AddItem(u"/bin/app", u"--play", 1, u"/bin/app.ico", u"Play");
    Peek->JumpToList()->PostList();

    ButtonCreated();
    // The event fires even though no taskbar was found, while FInitialized stays false.
    EXPECT_EQ(initialized.Count, 1);
    EXPECT_FALSE(Peek->FInitialized);
    // Three buttons plus one, less one, leaves the three checked below.
    AddButtons(1);
    Peek->Buttons()->Delete(0);
    EXPECT_EQ(Peek->Buttons()->Count(), 3) << "never on a taskbar, so never locked";
    EXPECT_EQ(Peek->ProgressState(), appsPaused);
    EXPECT_FALSE(Peek->ShowStatusAsColor());
    EXPECT_EQ(Peek->JumpToList()->List()->Count(), 1);
}

TEST_F(NUXAeroPeekTest, TheWindowProcedureTakesTheTaskbarsMessagesAndPassesTheRest)
{
    // The recorder is a local that the event points to, and it writes the button index into this
    // list.
    std::vector<Integer> clicks;
    struct TClicks {
        std::vector<Integer>* List;
        void Click(TObject*, Integer AIndex) { List->push_back(AIndex); }
    } recorder{&clicks};
    Peek->SetOnButtonClick(TNUXAeroPeekButtonClickEvent(&recorder, &TClicks::Click));
    Window.Clear();

    // The high word carries the notification and the low word the button, so this is a click on
    // button 3. The next command has a zero high word and is an ordinary one.
    SendMessage(Window.Handle, WM_COMMAND, WPARAM(THBN_CLICKED) << 16 | 3, 0);
    SendMessage(Window.Handle, WM_COMMAND, 7, 0);
    EXPECT_EQ(clicks, std::vector<Integer>({3}));
    EXPECT_EQ(Window.Count(WM_COMMAND), 1) << "only the other command goes on";

    // The asked size comes packed with the width in the high word and the height in the low word,
    // giving 160 x 90.
    SendMessage(Window.Handle, WM_DWMSENDICONICTHUMBNAIL, 0, LPARAM(160) << 16 | 90);
    EXPECT_EQ(Window.Count(WM_DWMSENDICONICTHUMBNAIL), 0);
    EXPECT_EQ(Peek->FThumbnailSize, (TSize{160, 90}));
    ASSERT_NE(Peek->FLivePreviewTimer, nullptr) << "the taskbar shows previews";
    // This request is also answered by the object and does not reach the window's own procedure.
    SendMessage(Window.Handle, WM_DWMSENDICONICLIVEPREVIEWBITMAP, 0, 0);
    EXPECT_EQ(Window.Count(WM_DWMSENDICONICLIVEPREVIEWBITMAP), 0);

    // The pointer is not over the taskbar: the timer goes at its next tick.
    gPeekTimerNow += 40;
    // Delivers the tick that became due when the clock moved on by 40.
    Pump();
    EXPECT_EQ(Peek->FLivePreviewTimer, nullptr);

    // The window's end unhooks the object, which then leaves the window alone.
    DestroyWindow(Window.Handle);
    EXPECT_EQ(Window.Count(WM_NCDESTROY), 1);
}

TEST_F(NUXAeroPeekTest, OnlyTheFirstSevenButtonsReachTheTaskbarAndThenTheyAreLocked)
{
    TFakeTaskbar* taskbar = WithTaskBar();
    AddButtons(10);
    // Makes the second button appear as "b-" in the call expected below.
    Peek->Buttons()->Items(1)->SetEnabled(false);
    EXPECT_TRUE(taskbar->Calls.empty()) << "nothing before the button exists";
    // The button records are filled before the taskbar takes part; index 6 is the seventh and last
    // one sent, with the seventh letter.
    EXPECT_EQ(Utf8(Peek->FTaskBarButtons[6].szTip), "g");

    ButtonCreated();
    ASSERT_TRUE(Peek->FInitialized);
    // The progress state and the image list come before the buttons, and all seven buttons go in
    // one call although ten exist.
    const std::vector<std::string> expected = {
        "state 0", "images", "add 7: 0 a 5 1 b- 6 2 c 7 3 d 8 4 e 9 5 f 10 6 g 11"};
    EXPECT_EQ(taskbar->Calls, expected);

    taskbar->Calls.clear();
    // Locking forbids changing the number of buttons, not their contents: a new hint still goes
    // out as an update.
    Peek->Buttons()->Items(0)->SetHint(UnicodeString(300, u'x'));
    ASSERT_EQ(taskbar->Calls.size(), 2u);
    EXPECT_EQ(taskbar->Calls[1].substr(0, 9), "update 7:");
    // 300 characters are cut to 259, which leaves room for the closing zero in an array of 260.
    EXPECT_EQ(std::char_traits<char16_t>::length(Peek->FTaskBarButtons[0].szTip), 259u) << "cut to fit";

    // The plus signs turn the lambdas into plain function pointers, giving them the one type that
    // the list in the loop needs.
    for (auto change : {+[](TNUXAeroPeekButtons* b) { b->Add(u"h", 0); }, +[](TNUXAeroPeekButtons* b) { b->Clear(); },
                        +[](TNUXAeroPeekButtons* b) { b->Delete(0); }})
        EXPECT_EQ(ErrorOf<EInvalidOperation>([&] { change(Peek->Buttons()); }), SAeroPeekButtonsLocked);
    // The refused changes left the list as it was, including the three buttons that were not sent.
    EXPECT_EQ(Peek->Buttons()->Count(), 10);
}

TEST_F(NUXAeroPeekTest, AfterTheShellRestartsTheButtonsAreAddedAnew)
{
    TFakeTaskbar* taskbar = WithTaskBar();
    struct TSetup {
        TTestAeroPeek* Peek;
        // Counts the runs, to prove that the event fires for each announcement and not just the
        // first.
        int Runs = 0;
        // The place to set the buttons up, each time.
        void Initialize(TObject*)
        {
            ++Runs;
            // Works in the second run too, so the lock from the first round must be lifted before
            // the event is raised.
            Peek->Buttons()->Clear();
            Peek->Buttons()->Add(u"play", 0);
        }
    } setup{Peek};
    Peek->SetOnInitialize(TNotifyEvent(&setup, &TSetup::Initialize));
    ButtonCreated();
    taskbar->Calls.clear();
    // A second announcement for the same window is what a restarted shell sends. The buttons must
    // then be added again, not updated, because the new taskbar knows none of them.
    ButtonCreated();
    EXPECT_EQ(setup.Runs, 2);
    EXPECT_EQ(taskbar->Calls, std::vector<std::string>({"state 0", "images", "add 1: 0 play 0"}));
}

TEST_F(NUXAeroPeekTest, ProgressShowsAsTheSettingsSay)
{
    struct Case {
        bool ShowProgress, CanBeIndeterminate, StatusAsColor;
        TNUXAeroPeekProgressState State;
        Int64 Progress, Total;
        std::vector<std::string> Calls;
    };
    // With a total of 0 the bar turns indeterminate (state 1, no value) if that is allowed. If
    // not, a paused state shows as state 8 when status colours are on, and as state 0 when they
    // are off. With ShowProgress off, the colour still needs a bar to be seen, so a full 100/100
    // is sent. With colours off, paused looks like normal, state 2. Normal at 0 of 0 clears the
    // bar.
    const Case cases[] = {
        {true, true, true, appsNormal, 3, 10, {"state 2", "value 3/10"}},
        {true, true, true, appsStopped, 3, 10, {"state 4", "value 3/10"}},
        {true, true, true, appsPaused, 5, 0, {"state 1"}},
        {true, false, true, appsPaused, 5, 0, {"state 8", "value 5/0"}},
        {true, false, false, appsPaused, 5, 0, {"state 0"}},
        {true, true, false, appsPaused, 3, 10, {"state 2", "value 3/10"}},
        {false, true, true, appsPaused, 3, 10, {"state 8", "value 100/100"}},
        {false, true, false, appsPaused, 3, 10, {"state 0"}},
        {true, true, true, appsNormal, 0, 0, {"state 0"}},
    };
    TFakeTaskbar* taskbar = WithTaskBar();
    ButtonCreated();
    for (const Case& c : cases) {
        // Moves to values no case uses. Otherwise a case with the same numbers as the one before
        // would count as unchanged and send nothing.
        Peek->UpdateProgress(-1, -1);
        Peek->SetShowProgress(c.ShowProgress);
        Peek->SetShowProgressCanBeIndeterminate(c.CanBeIndeterminate);
        Peek->SetShowStatusAsColor(c.StatusAsColor);
        Peek->SetProgressState(c.State);
        // Drops what the setters above sent, so that only the calls of the update itself are
        // compared.
        taskbar->Calls.clear();
        Peek->UpdateProgress(c.Progress, c.Total);
        EXPECT_EQ(taskbar->Calls, c.Calls) << c.ShowProgress << c.CanBeIndeterminate << c.StatusAsColor << " state "
                                           << int(c.State) << " " << c.Progress << "/" << c.Total;
        taskbar->Calls.clear();
        Peek->UpdateProgress(c.Progress, c.Total);
        EXPECT_TRUE(taskbar->Calls.empty()) << "unchanged values send nothing";
    }
    Peek->UpdateOverlay(0, u"busy");
    // Nothing else is in the list, because the last pass of the loop ended with no calls.
    EXPECT_EQ(taskbar->Calls, std::vector<std::string>({"overlay busy"}));
}

TEST_F(NUXAeroPeekTest, AMinimizedWindowShowsAsADarkFillWithItsIconInTheMiddle)
{
    // A 2 x 2 red icon.
    BITMAPINFO info{};
    // The negative height makes the rows run from top to bottom. At 32 bits each pixel is one
    // 32-bit value, so four of them fill the bitmap.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, -2, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP icon = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    std::fill_n(static_cast<uint32_t*>(bits), 4, 0xFFFF0000u);
    // Answers only the request for the big icon and returns false for the rest.
    Window.Handler = [icon](TMessage& m) {
        if (m.Msg != WM_GETICON || m.WParam != ICON_BIG)
            return false;
        m.Result = LRESULT(icon);
        return true;
    };
    ShowWindow(Window.Handle, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(Window.Handle));

    // Starts as true so that the check below proves the call sets it.
    bool frame = true;
    TNUXBitmap* capture = Peek->CaptureWindow(frame);
    EXPECT_FALSE(frame);
    // The window rectangle runs from 100 to 200 and from 100 to 150, hence 100 x 50 even while
    // minimized.
    ASSERT_EQ(capture->Width(), 100) << "the restored size";
    ASSERT_EQ(capture->Height(), 50);
    auto pixel = [capture](Integer x, Integer y) { return static_cast<const uint32_t*>(capture->ScanLine(y))[x]; };
    // Centring 2 x 2 in 100 x 50 starts at (100 - 2) / 2 = 49 and (50 - 2) / 2 = 24, so the icon
    // covers 49 to 50 and 24 to 25.
    EXPECT_EQ(pixel(49, 24), 0xFFFF0000u);
    EXPECT_EQ(pixel(50, 25), 0xFFFF0000u);
    // The top byte is the alpha: edge and inside are equally translucent and differ only in
    // colour.
    EXPECT_EQ(pixel(0, 0) >> 24, 100u);
    EXPECT_EQ(pixel(20, 20) >> 24, 100u);
    EXPECT_NE(pixel(0, 0), pixel(20, 20)) << "a frame around a dark inside";
    // The caller owns the captured bitmap and must free it.
    Free(capture);
    DeleteObject(icon);
}

TEST_F(NUXAeroPeekTest, TheThumbnailIsTheWindowFittedIntoTheAskedSize)
{
    bool frame = false;
    TNUXBitmap* capture = Peek->CaptureWindow(frame);
    EXPECT_TRUE(frame) << "a bordered window";
    RECT client;
    GetClientRect(Window.Handle, &client);
    EXPECT_EQ(capture->Width(), client.right);
    // The mask drops the alpha byte, leaving the blue of the window's background.
    EXPECT_EQ(static_cast<const uint32_t*>(capture->ScanLine(5))[5] & 0xFFFFFF, 0x0000FFu) << "the client area";
    Free(capture);

    // The bitmap is as large as the asked size; drawing keeps the width and lowers the height. A
    // client area of 100 x 50, for example, would give 40 x 20.
    TNUXBitmap thumbnail(40, 40, pf32bit, true);
    Peek->DoDrawPreview(&thumbnail);
    EXPECT_EQ(thumbnail.Width(), 40);
    const Integer height = thumbnail.Height();
    EXPECT_NEAR(height, 40.0 * client.bottom / client.right, 1.0) << "in proportion";
    // Samples the middle of the picture, where the window's blue must show.
    EXPECT_EQ(static_cast<const uint32_t*>(thumbnail.ScanLine(height / 2))[20] & 0xFFFFFF, 0x0000FFu);

    // A handler draws instead.
    struct TDrawer {
        int Calls = 0;
        void Draw(TObject*, TNUXBitmap*) { ++Calls; }
    } drawer;
    Peek->SetOnDrawPreview(TNUXAeroPeekDrawPreviewEvent(&drawer, &TDrawer::Draw));
    // The handler draws nothing, so an unchanged height shows that the built-in drawing and
    // resizing were skipped.
    Peek->DoDrawPreview(&thumbnail);
    EXPECT_EQ(drawer.Calls, 1);
    EXPECT_EQ(thumbnail.Height(), height) << "left as it was";
}

TEST_F(NUXAeroPeekTest, SettingsAreStoredUnderTheirKeys)
{
    TNUXIniFile ini;
    Peek->SetShowProgress(false);
    Peek->ConfigSave(&ini, u"Taskbar");
    // Both settings are written, also the one still at its default, as 1 or 0. ShowProgress is
    // stored under the key ShowPlayingProgress.
    EXPECT_EQ(StringToUtf8(ini.GetSectionData(u"Taskbar")), "ShowStatusAsColor=1\r\nShowPlayingProgress=0");

    // Swaps both values, so loading has to change each of the two settings.
    ini.WriteBool(u"Taskbar", u"ShowStatusAsColor", false);
    ini.WriteBool(u"Taskbar", u"ShowPlayingProgress", true);
    Peek->ConfigLoad(&ini, u"Taskbar");
    EXPECT_TRUE(Peek->ShowProgress());
    EXPECT_FALSE(Peek->ShowStatusAsColor());
    // A missing section does not keep the current settings: ShowStatusAsColor was off and goes
    // back to its default.
    Peek->ConfigLoad(&ini, u"Missing");
    EXPECT_TRUE(Peek->ShowProgress() && Peek->ShowStatusAsColor()) << "both default to on";
}

TEST_F(NUXAeroPeekTest, TheJumpListKeepsItsItemsAsAnObjectArray)
{
    TNUXAeroPeekJumpToObjectList* list = Peek->JumpToList()->List();
    // The two items differ in arguments and icon index, so reading index 1 back shows that the
    // order is kept.
    list->AddItem(u"/bin/app", u"--next", 2, u"/bin/app.ico", u"Next");
    list->AddItem(u"/bin/app", u"--prev", 3, u"/bin/app.ico", u"Previous");
    UINT count = 0;
    EXPECT_EQ(list->GetCount(&count), S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(list->Items(1)->FArguments, u"--prev");
    EXPECT_EQ(list->Items(1)->FIconIndex, 3);
    // Starts as a non-null value so that the failing call can be seen to clear it.
    void* link = reinterpret_cast<void*>(1);
    // With two items the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(list->GetAt(2, IUnknown::IID, &link), E_INVALIDARG);
    EXPECT_EQ(link, nullptr);
    EXPECT_EQ(list->GetAt(0, IUnknown::IID, &link), REGDB_E_CLASSNOTREG) << "no shell links here";
    list->Clear();
    EXPECT_EQ(list->Count(), 0);
}

} // namespace
