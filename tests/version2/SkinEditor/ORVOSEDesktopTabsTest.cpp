// The tab strip over the desktop frames and the choice of the layout box
// that the layout editor opens.
#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "tests/support/DialogScript.h"
#include "tests/version2/SkinEditor/DesignerTestSupport.h"
#include "tests/version2/SkinEditor/SkinElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSELayoutBox.h"
#include "version2/SkinEditor/ORVOSELayoutChooser.h"
#include "version2/Toolkit/DrelvoButtons.h"
#include "version2/Toolkit/DrelvoCtrlsEx.h"

namespace v2 {
namespace {

// Pixels as the screen gives them (0xRRGGBB) of the three bands' colours.
constexpr TColor BandColours[] = {TColor(0x0000C0), TColor(0x00C000), TColor(0xC00000)};
// The same three colours in the same order, with red and blue swapped: TColor 0x0000C0 is read
// from the screen as 0xC00000, and green stays as it is. Both arrays must change together.
constexpr Cardinal BandPixels[] = {0xC00000u, 0x00C000u, 0x0000C0u};

// Puts a strip of three tabs on a 600 by 320 host, one for each hidden frame in order of creation.
// Tabs are 150 wide, so they cover 0 to 450 of the strip's 520 pixels and leave an empty stretch
// for the tests to click. Events go in through the pointer helpers; results are read from the
// strip, the frames' visibility, the PageChanged counter and the painted pixels.
class V2DesktopTabsTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        StartUnits({&ORVOSEDesignerUnit});
        MakeHost(600, 320);
        for (const char16_t* caption : {u"Main window", u"Tray control", u"Quick info"}) {
            auto* frame = New<TORVOSECustomDesktopFrame>(nullptr, Host);
            frame->SetCaption(caption);
            frame->SetBounds(0, 0, 200, 120);
            frame->Hide();
            Frames.push_back(frame);
        }
        // Below the frames: the strip paints on the host's surface.
        Tabs = New<TORVOSEDesktopTabs>(Host);
        Tabs->SetParent(Host);
        Tabs->SetBounds(0, 280, 520, 30);
        Tabs->OnPageChanged = PageChanged.Event();
        Pump();
    }
    void TearDown() override
    {
        // The frames have no owner, so they are freed here, before the base class takes its turn.
        // A test that frees one itself must also remove it from the vector.
        for (TORVOSECustomDesktopFrame* frame : Frames)
            Free(frame);
        TSkinElementsTest::TearDown();
    }
    // The clock moves on first, so that this click cannot pair with the one before it into a
    // double click. 15 is the middle of the 30 high strip.
    void ClickTab(Integer X)
    {
        Advance(1000);
        Press(At(Tabs, X, 15));
        Release(At(Tabs, X, 15));
    }
    // Repaints the whole host, because the strip draws on the host's surface, and then reads that
    // window's image. X and Y count from the strip's corner: with the strip at 0, 280 the point
    // 152, 2 is row 282, column 152. The mask drops the top byte and leaves 0xRRGGBB.
    Cardinal PixelAt(Integer X, Integer Y)
    {
        Host->Repaint();
        Pump();
        const TImageData image = Headless().WindowImage(HWND(Host->Handle()));
        return image.Pixels[size_t((Tabs->Top() + Y) * image.Width + Tabs->Left() + X)] & 0xFFFFFFu;
    }

    TTestDesigner Designer;
    std::vector<TORVOSECustomDesktopFrame*> Frames;
    TORVOSEDesktopTabs* Tabs = nullptr;
    TEventCounter PageChanged;
};

TEST_F(V2DesktopTabsTest, AReleasedClickOnATabShowsItsFrameAndHidesTheOther)
{
    EXPECT_EQ(Tabs->TabWidth(), 150);
    EXPECT_EQ(Tabs->TabRect(1), (TRect{150, 0, 300, 30}));
    // Setting the frame from code shows it but leaves the counter at 0.
    Tabs->SetActiveFrame(Frames[0]);
    EXPECT_TRUE(Frames[0]->Visible());
    EXPECT_EQ(PageChanged.Count, 0) << "only the user's choice reports";

    ClickTab(170);
    EXPECT_EQ(Tabs->ActiveFrame(), Frames[1]);
    EXPECT_TRUE(Frames[1]->Visible());
    EXPECT_FALSE(Frames[0]->Visible());
    EXPECT_EQ(PageChanged.Count, 1);

    // Past the last tab, with the right button, or the second click of a
    // double click: nothing changes.
    ClickTab(480);
    Advance(1000);
    Press(At(Tabs, 20, 15), TPointerButton::Right);
    Release(At(Tabs, 20, 15), TPointerButton::Right);
    EXPECT_EQ(Tabs->ActiveFrame(), Frames[1]);
    // This click selects the third tab and raises the count to 2. The press that follows has no
    // Advance before it, so it counts as the second half of a double click and must not report
    // again.
    ClickTab(320);
    Press(At(Tabs, 320, 15));
    Release(At(Tabs, 320, 15));
    EXPECT_EQ(Tabs->ActiveFrame(), Frames[2]);
    EXPECT_EQ(PageChanged.Count, 2);

    // A frame freed while active is forgotten.
    Free(Frames[2]);
    // Keeps TearDown from freeing the same frame twice.
    Frames.pop_back();
    EXPECT_EQ(Tabs->ActiveFrame(), nullptr);
    // The freed frame's tab is gone as well: two tabs end at 300, so 320 is now past the last one.
    EXPECT_EQ(Tabs->FrameAt(320), nullptr);
}

TEST_F(V2DesktopTabsTest, TheHotTabFollowsThePointerWithTheHandCursor)
{
    EXPECT_TRUE(Tabs->FontHot()->Style().Contains(fsUnderline));
    MoveTo(At(Tabs, 40, 10));
    Pump();
    EXPECT_EQ(Tabs->HotFrame(), Frames[0]);
    EXPECT_EQ(Tabs->Cursor(), crHandPoint);
    // 470 lies on the strip but past the last tab, so both the hot tab and the hand cursor must
    // go.
    MoveTo(At(Tabs, 470, 10));
    Pump();
    EXPECT_EQ(Tabs->HotFrame(), nullptr);
    EXPECT_EQ(Tabs->Cursor(), crDefault);

    MoveTo(At(Tabs, 200, 10));
    Pump();
    EXPECT_EQ(Tabs->HotFrame(), Frames[1]);
    // This point is above the strip, still over the host. Tick is used here instead of Pump to let
    // time pass before the check.
    MoveTo(At(Tabs, 200, -40));
    Tick(5, 100);
    EXPECT_EQ(Tabs->HotFrame(), nullptr) << "leaving the strip";
}

TEST_F(V2DesktopTabsTest, EachTabShowsTheBandOfItsState)
{
    // Without a bitmap: the control's colour.
    Tabs->SetColor(TColor(0x404040));
    EXPECT_EQ(PixelAt(500, 2), 0x404040u);

    // One bitmap holds three bands of 6 rows, stacked in the order background, active, hot. It is
    // 8 wide and still has to colour the full length of the strip.
    TBitmap bands;
    bands.SetPixelFormat(pf24bit);
    bands.SetSize(8, 3 * 6);
    for (Integer i = 0; i < 3; ++i) {
        bands.Canvas()->Brush()->SetColor(BandColours[i]);
        bands.Canvas()->FillRect({0, i * 6, 8, i * 6 + 6});
    }
    Tabs->SetBkgBitmap(&bands);
    Tabs->SetActiveFrame(Frames[1]);
    // 310 falls in the third tab while the second is active, so all three bands are visible at
    // once.
    MoveTo(At(Tabs, 310, 10));
    Pump();
    ASSERT_EQ(Tabs->HotFrame(), Frames[2]);
    EXPECT_EQ(PixelAt(500, 2), BandPixels[0]) << "the background past the tabs";
    EXPECT_EQ(PixelAt(2, 2), BandPixels[0]);
    EXPECT_EQ(PixelAt(152, 2), BandPixels[1]) << "the active tab";
    EXPECT_EQ(PixelAt(302, 2), BandPixels[2]) << "the hot tab";
    // The pointer moves onto the active tab, which now has both states.
    MoveTo(At(Tabs, 160, 10));
    Pump();
    EXPECT_EQ(PixelAt(152, 2), BandPixels[2]) << "hot wins over active";
}

class V2LayoutChooserTest : public TSkinElementsTest {
protected:
    void SetUp() override
    {
        TSkinElementsTest::SetUp();
        MakeHost(400, 300);
        // The chooser is modal and blocks its caller, so the script's steps run from the idle
        // event while the dialog is open.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        // Script is a member of this fixture, so the application must let go of it before it is
        // destroyed.
        Application->SetOnIdle({});
        TSkinElementsTest::TearDown();
    }
    TORVOSELayoutBox* MakeBox(const UnicodeString& AName, const UnicodeString& ATitle)
    {
        auto* box = New<TORVOSELayoutBox>(Host);
        box->SetName(AName);
        box->FriendlyTitle = ATitle;
        box->SetParent(Host);
        // No form file is read here, so Loaded is called by hand, once the name, title and parent
        // are set.
        box->Loaded();
        return box;
    }
    static TORVOSELayoutBoxChooser* Chooser() { return TDialogScript::Modal<TORVOSELayoutBoxChooser>(); }

    TDialogScript Script;
};

TEST_F(V2LayoutChooserTest, OneEditableBoxIsChosenAtOnce)
{
    // With no box at all the answer is null, and no dialog appears.
    EXPECT_EQ(ChooseLayoutBox(), nullptr);
    TORVOSELayoutBox* main = MakeBox(u"MainLayoutBox", u"Main Window LayoutBox");
    TORVOSELayoutBox* locked = MakeBox(u"PlaylistLayoutBox", u"Playlist LayoutBox");
    // The handler's answer takes this box out of the choice, which leaves one editable box and
    // nothing to ask.
    locked->OnIsEditable = [](TORVOSELayoutBox*, bool& AEditable) { AEditable = false; };
    EXPECT_EQ(ChooseLayoutBox(), main);
    EXPECT_EQ(Script.Next, 0u) << "no dialog";
}

TEST_F(V2LayoutChooserTest, SeveralBoxesAreOfferedUnderTheirTitles)
{
    MakeBox(u"MainLayoutBox", u"Main Window LayoutBox");
    TORVOSELayoutBox* playlist = MakeBox(u"PlaylistLayoutBox", u"Playlist LayoutBox");
    // The steps have to be in place before ChooseLayoutBox is called, because it returns only
    // after the dialog has closed.
    Script.Steps = {[] {
        TORVOSELayoutBoxChooser* chooser = Chooser();
        ASSERT_TRUE(chooser);
        EXPECT_EQ(chooser->Caption(), u"ORVO2: Select LayoutBox");
        EXPECT_EQ(chooser->ClientWidth(), 320);
        EXPECT_EQ(chooser->ClientHeight(), 70);
        TDrelvoComboBox* list = chooser->BoxList();
        EXPECT_EQ(list->BoundsRect(), (TRect{8, 8, 312, 29}));
        EXPECT_EQ(list->Style(), mscbsDropDownList);
        ASSERT_EQ(list->Items()->Count(), 2);
        EXPECT_EQ(list->Items()->Strings(0), u"Main Window LayoutBox");
        EXPECT_EQ(list->ItemIndex(), 0);
        TDrelvoButton* ok = chooser->OkButton();
        EXPECT_EQ(ok->Caption(), u"Ok");
        EXPECT_EQ(ok->Top(), 36);
        EXPECT_EQ(ok->Left(), (320 - ok->Width()) / 2) << "centred";
        EXPECT_EQ(ok->Cursor(), crHandPoint);
        // Picks the second entry, so the result cannot be mistaken for the first one offered by
        // default, and then clicks the middle of the button.
        list->SelectFromList(1);
        Headless().Click(ToPOINT(ok->ClientToScreen({ok->Width() / 2, ok->Height() / 2})));
    }};
    EXPECT_EQ(ChooseLayoutBox(), playlist);
    EXPECT_FALSE(Script.RanOut);

    // Escape cancels: no box.
    Script.Steps = {[] { Headless().TypeKey(VK_ESCAPE); }};
    // The first dialog moved the script forward, so the position is set back for the new list of
    // steps.
    Script.Next = 0;
    EXPECT_EQ(ChooseLayoutBox(), nullptr);
    EXPECT_FALSE(Script.RanOut);
}

} // namespace
} // namespace v2
