/*
 * Checks which messages a tray icon sends to the shell and how it turns the shell's mouse
 * callbacks into events. A recording subclass keeps a copy of the icon data for each shell call,
 * and the tests inspect that list. In the other direction, the fixture sends callback messages to
 * the icon's window and logs the events raised. Timed behaviour, such as telling a click from a
 * double click or noticing that the pointer has left, is reached by advancing time.
 */
#include "NUX/Controls/NUX.UI.TrayIcon.h"

#include <gtest/gtest.h>

#include "platform/classes/TypeInfo.h"

#include "platform/win/SystemSettings.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

// Records what would go to the shell.
class TRecordingTrayIcon : public TNUXTrayIcon {
public:
    using TNUXTrayIcon::TNUXTrayIcon;
    struct TCall {
        DWORD Message;
        NOTIFYICONDATAW Data;
    };
    std::vector<TCall> Calls;

protected:
    void NotifyShell(DWORD AMessage, UINT AExtraFlags) override
    {
        // The base runs first, so the copy taken next contains what it put into the icon data for
        // this call.
        TNUXTrayIcon::NotifyShell(AMessage, AExtraFlags);
        Calls.push_back({AMessage, FIconData});
    }
};

class TNUXTrayIconTest : public TNUXUITest {
public:
    void Clicked(TObject*) { Events.push_back(u"click"); }
    void DoubleClicked(TObject*) { Events.push_back(u"dblclick"); }
    void MouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { Events.push_back(u"up"); }
    // Destroys the sender from inside its own event. Clearing Icon as well keeps TearDown from
    // freeing it twice.
    void FreeOnClick(TObject*)
    {
        Events.push_back(u"click");
        FreeAndNil(Icon);
    }

protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUITrayIconUnit});
        // Created without an owner, so TearDown has to free it, and does so before the base class
        // takes down its own setup.
        Icon = New<TRecordingTrayIcon>(nullptr);
        Icon->SetOnClick(TNotifyEvent(this, &TNUXTrayIconTest::Clicked));
        Icon->SetOnMouseUp(TMouseEvent(this, &TNUXTrayIconTest::MouseUp));
    }
    void TearDown() override
    {
        FreeAndNil(Icon);
        TNUXUITest::TearDown();
    }
    void Show()
    {
        Icon->SetEnabled(true);
        Icon->SetIconVisible(true);
    }
    // Plays the shell's part: the mouse message travels in lParam. SendMessage returns after the
    // window has handled it, so events that are raised at once are already logged.
    void Notify(UINT AMouseMessage) { SendMessage(Icon->Handle(), WM_NUX_TRAYICON_CALLBACK, 0, AMouseMessage); }
    // Reads the last recorded call, so the icon must have been shown before; on an empty list
    // back() would be undefined.
    std::u16string Tip() const { return Icon->Calls.back().Data.szTip; }

    TRecordingTrayIcon* Icon = nullptr;
    std::vector<UnicodeString> Events;
};

TEST_F(TNUXTrayIconTest, ShownExactlyWhenEnabledAndIconVisible)
{
    EXPECT_NE(Icon->Handle(), HWND(0));
    // One of the two switches alone sends nothing. The second one turns the icon on, with a single
    // NIM_ADD.
    Icon->SetIconVisible(true);
    EXPECT_FALSE(Icon->Visible());
    EXPECT_TRUE(Icon->Calls.empty());
    Icon->SetEnabled(true);
    EXPECT_TRUE(Icon->Visible());
    ASSERT_EQ(Icon->Calls.size(), 1u);
    EXPECT_EQ(Icon->Calls[0].Message, NIM_ADD);
    EXPECT_EQ(Icon->Calls[0].Data.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(Icon->Calls[0].Data.uCallbackMessage, WM_NUX_TRAYICON_CALLBACK);
    EXPECT_EQ(Icon->Calls[0].Data.hWnd, Icon->Handle());
    Icon->SetHint(u"Tip");
    EXPECT_EQ(Icon->Calls.back().Message, NIM_MODIFY);
    Icon->SetIconVisible(false);
    EXPECT_EQ(Icon->Calls.back().Message, NIM_DELETE);
    EXPECT_FALSE(Icon->Visible());
    const size_t calls = Icon->Calls.size();
    Icon->SetHint(u"Other"); // not shown: nothing to update
    EXPECT_EQ(Icon->Calls.size(), calls);
}

TEST_F(TNUXTrayIconTest, TooltipDoublesAmpersandsAndIsCut)
{
    Show();
    Icon->SetHint(u"Save & Quit");
    // One ampersand becomes three in the text handed to the shell.
    EXPECT_EQ(Tip(), u"Save &&& Quit");
    Icon->SetHint(UnicodeString(200, u'x'));
    // szTip holds 128 characters including the terminating zero, so 127 of the 200 remain.
    EXPECT_EQ(Tip(), UnicodeString(127, u'x'));
}

TEST_F(TNUXTrayIconTest, BalloonTextsAreCutAndNeedAShownIcon)
{
    Icon->BalloonHint(u"T", u"text", bitInfo);
    EXPECT_TRUE(Icon->Calls.empty());
    Show();
    Icon->BalloonHint(UnicodeString(80, u't'), UnicodeString(300, u'b'), bitWarning);
    // Refers into the recorded list, so it stays valid just as long as no further call is
    // recorded.
    const NOTIFYICONDATAW& d = Icon->Calls.back().Data;
    EXPECT_EQ(Icon->Calls.back().Message, NIM_MODIFY);
    EXPECT_TRUE(d.uFlags & NIF_INFO);
    // The limits are again the field sizes less the terminator: 256 - 1 for the text and 64 - 1
    // for the title.
    EXPECT_EQ(std::u16string(d.szInfo), UnicodeString(255, u'b'));
    EXPECT_EQ(std::u16string(d.szInfoTitle), UnicodeString(63, u't'));
    // 2 is NIIF_WARNING, the shell's value for the warning symbol.
    EXPECT_EQ(d.dwInfoFlags, 2u);
}

TEST_F(TNUXTrayIconTest, IdentityIsTheDigestOfTheID)
{
    Show();
    Icon->SetID(u"abc");
    const NOTIFYICONDATAW& d = Icon->Calls.back().Data;
    EXPECT_TRUE(d.uFlags & NIF_GUID);
    const Byte md5[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                          0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    // Compared as raw memory: the 16 digest bytes go into the GUID in their own order, without
    // being rearranged by its fields.
    EXPECT_EQ(std::memcmp(&d.guidItem, md5, 16), 0);
    EXPECT_EQ(d.uID, 0u);
}

TEST_F(TNUXTrayIconTest, TaskbarRestartAddsTheIconAgain)
{
    Show();
    // A new taskbar knows none of the earlier icons, so a shown icon has to be added afresh. The
    // second call is directly another NIM_ADD, with no delete before it.
    SendMessage(Icon->Handle(), TaskbarCreatedMessage(), 0, 0);
    ASSERT_EQ(Icon->Calls.size(), 2u);
    EXPECT_EQ(Icon->Calls[1].Message, NIM_ADD);
    EXPECT_TRUE(Icon->Visible());
    Icon->SetEnabled(false);
    SendMessage(Icon->Handle(), TaskbarCreatedMessage(), 0, 0);
    // The last call is still the delete from disabling, so a restart does not bring a disabled
    // icon back.
    EXPECT_EQ(Icon->Calls.back().Message, NIM_DELETE);
}

TEST_F(TNUXTrayIconTest, ClicksWaitForTheDoubleClickTime)
{
    Icon->SetOnDblClick(TNotifyEvent(this, &TNUXTrayIconTest::DoubleClicked));
    Notify(WM_LBUTTONUP);
    // A second click may still follow, so the click is held back. The button release itself is
    // reported immediately.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"up"}));
    Advance(GetDoubleClickTime() + 20);
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"up", u"click"}));

    Events.clear();
    Notify(WM_LBUTTONUP);
    Notify(WM_LBUTTONUP);
    Advance(GetDoubleClickTime() + 20);
    // The second release within the time turns the pair into one double click, and neither release
    // raises a click of its own.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"up", u"up", u"dblclick"}));

    Events.clear();
    Icon->SetWantDoubleClicks(false);
    Notify(WM_LBUTTONUP);
    // With no double click to wait for, the click comes at once and even before the release event.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"click", u"up"}));
}

TEST_F(TNUXTrayIconTest, AHandlerMayFreeTheIcon)
{
    Icon->SetOnClick(TNotifyEvent(this, &TNUXTrayIconTest::FreeOnClick));
    Notify(WM_LBUTTONUP);
    EXPECT_EQ(Icon, nullptr);
    // Click precedes the release event here, so after the handler returns the freed icon must not
    // go on to raise it.
    EXPECT_EQ(Events, (std::vector<UnicodeString>{u"click"}));
}

TEST_F(TNUXTrayIconTest, HoverFollowsTheLastMovePosition)
{
    TEventCounter entered, left;
    Icon->SetOnMouseEnter(entered.Event());
    Icon->SetOnMouseExit(left.Event());
    MoveTo({50, 50});
    Pump();
    Notify(WM_MOUSEMOVE);
    EXPECT_EQ(entered.Count, 1);
    Advance(60);
    EXPECT_EQ(left.Count, 0);
    // The pointer moves away without a callback to the icon. The exit is found by comparing the
    // pointer with the position of the last callback, which is why resting at (50, 50) above did
    // not end the hover.
    MoveTo({60, 50});
    Pump();
    Advance(60);
    EXPECT_EQ(left.Count, 1);
}

TEST(TNUXTrayIconClass, PublishesWhatStreamsRead)
{
    struct {
        TClass Class;
        const char16_t* Name;
    } cases[] = {
        {TNUXTrayIcon::StaticClass(), u"IconVisible"},
        {TNUXTrayIcon::StaticClass(), u"PopupMenu"},
        {TNUXTrayIcon::StaticClass(), u"OnBallonHintClick"},
    };
    // The names must match the published spelling letter for letter, including that of the last
    // event.
    for (const auto& c : cases)
        EXPECT_NE(GetPropInfo(c.Class, c.Name), nullptr) << StringToUtf8(c.Name);
}

} // namespace
