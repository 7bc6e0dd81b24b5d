// The frames and containers of the player's windows: their sizes, the
// undocked playlist, the equalizer's extends, the tab strip's sample and
// its fixed picture names, the playlist container's client area.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/DesignFrameTestSupport.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEFrames.h"

namespace v2 {
namespace {

// A picture whose upper half is one colour and lower half another.
std::string TwoHalvesPicture(Integer AWidth, Integer AHeight, TColor AUpper, TColor ALower)
{
    // The integer division gives an odd height's extra row to the lower half. FillRect leaves out
    // the right and bottom edges, so the halves meet without overlap: a height of 40 fills rows 0
    // to 19 and then 20 to 39.
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(AWidth, AHeight);
    bitmap.Canvas()->Brush()->SetColor(AUpper);
    bitmap.Canvas()->FillRect({0, 0, AWidth, AHeight / 2});
    bitmap.Canvas()->Brush()->SetColor(ALower);
    bitmap.Canvas()->FillRect({0, AHeight / 2, AWidth, AHeight});
    return TextureFileImage(&bitmap);
}

class V2DesignFramesTest : public TElementsTest {
protected:
    void SetUp() override
    {
        TElementsTest::SetUp();
        Host->SetBounds(0, 0, 640, 480);
    }
    void TearDown() override
    {
        // The undocked state is set by a free function and not on a frame, so it would outlive the
        // test that changed it. Resetting it here lets each test of this fixture start docked,
        // even after one that ended undocked.
        SetPlaylistUndocked(false);
        TElementsTest::TearDown();
    }
    Cardinal PixelAt(TWinControl* AControl, Integer X, Integer Y)
    {
        // The control is painted and the waiting messages are handled before the window's image is
        // read, so that a state changed just before shows in the pixel.
        AControl->Repaint();
        Pump();
        const TImageData image = Headless().WindowImage(HWND(AControl->Handle()));
        // Pixels lie row after row, and the mask drops the top byte. The result has red in the
        // high byte while TColor has it in the low one, so TColor(0x0000FF) reads back as
        // 0xFF0000.
        return image.Pixels[size_t(Y * image.Width + X)] & 0xFFFFFFu;
    }
};

TEST_F(V2DesignFramesTest, TheMainFrameIsItsClientPictureAndHalfTheDockAndCannotBeResized)
{
    // The two halves of the dock picture have different colours, so that one pixel tells which
    // half the frame drew.
    auto package = SkinPackage(u"[MainClient]\r\n[BottomDock]\r\n",
                               {{"MainClient.bmp", PlainPicture(349, 150, TColor(0x808080))},
                                {"BottomDock.bmp", TwoHalvesPicture(349, 40, TColor(0x0000FF), TColor(0xFF0000))}});
    auto* frame = Make<TORVOSEMainFrame>(u"MainFrame");
    frame->SetBounds(3, 4, 10, 10);
    frame->LoadFromSkin(package->Info());
    // The frame keeps its left and top but takes its size from the pictures: the height is 150 for
    // the client plus 40 / 2 for the dock, 170, so the corner is at 3 + 349 = 352 and 4 + 170 =
    // 174. The 10 by 10 set before the load is dropped.
    EXPECT_EQ(frame->BoundsRect(), (TRect{3, 4, 352, 174}));
    frame->SetBounds(3, 4, 400, 300);
    EXPECT_EQ(frame->BoundsRect(), (TRect{3, 4, 352, 174})) << "fixed size";
    Integer w = 0, h = 0;
    frame->GetMinSize(w, h);
    // The smallest size equals the only size the frame accepts.
    EXPECT_EQ((TSize{w, h}), (TSize{349, 170}));

    Host->Show();
    // Row 165 is 15 rows into the dock strip, which starts at row 150 below the client picture.
    // The second colour, TColor(0xFF0000), is blue and comes back as 0x0000FF.
    EXPECT_EQ(PixelAt(frame, 10, 165), 0x0000FFu) << "docked: the dock's lower half (blue)";
    SetPlaylistUndocked(true);
    EXPECT_EQ(PixelAt(frame, 10, 165), 0xFF0000u) << "undocked: the upper half (red)";
    // Row 100 lies in the client picture, which does not change with docking.
    EXPECT_EQ(PixelAt(frame, 10, 100), 0x808080u);

    TSavedSkin saved({frame});
    // Vectors compare element by element, so the order in which the files are listed is checked
    // along with their names.
    EXPECT_EQ(saved.Files(), (std::vector<std::string>{"BottomDock.bmp", "MainClient.bmp"}));
}

TEST_F(V2DesignFramesTest, UndockingMovesThePlaylistsClientAreaBelowTheTopDockAndShowsItsButtons)
{
    // Each bar has a thickness of its own, so a mixed-up side would show in the rectangles below.
    auto package = SkinPackage(u"", {{"PlsTopDock.bmp", PlainPicture(200, 20, TColor(0x10))},
                                     {"PlsLeftBar.bmp", PlainPicture(5, 40, TColor(0x20))},
                                     {"PlsRightBar.bmp", PlainPicture(6, 40, TColor(0x30))},
                                     {"PlsBottomBar.bmp", PlainPicture(200, 10, TColor(0x40))}});
    auto* frame = Make<TORVOSEPlaylistFrame>(u"PlaylistFrame");
    frame->LoadFromSkin(package->Info());
    TRect client{0, 0, 200, 100};
    frame->AdjustClientRect(client);
    // Docked, the top dock takes no room: left 0 + 5, right 200 - 6 = 194, bottom 100 - 10 = 90,
    // and the top stays 0.
    EXPECT_EQ(client, (TRect{5, 0, 194, 90}));
    EXPECT_FALSE(frame->CloseButton()->Visible());
    EXPECT_FALSE(frame->MenuButton()->Visible());
    EXPECT_EQ(frame->CloseButton()->Hint(), u"Button: Hide Playlist Frame");
    EXPECT_EQ(frame->MenuButton()->Hint(), u"Button: Playlist Main Menu");

    SetPlaylistUndocked(true);
    // AdjustClientRect shrinks the rectangle it is given, so it starts again from the full area.
    // Passing the earlier result would take the borders off twice.
    client = {0, 0, 200, 100};
    frame->AdjustClientRect(client);
    EXPECT_EQ(client, (TRect{5, 20, 194, 90}));
    EXPECT_TRUE(frame->CloseButton()->Visible());
    EXPECT_TRUE(frame->MenuButton()->Visible());
    TRect padding;
    frame->GetPadding(padding);
    // The padding uses the four fields of a TRect as widths, not as corners: the right is 6 here,
    // where the client rectangle above has 194.
    EXPECT_EQ(padding, (TRect{5, 20, 6, 10}));

    TSavedSkin saved({frame});
    // The layout is written as a file too, although the skin that was loaded had none.
    EXPECT_EQ(saved.Files(), (std::vector<std::string>{"PlsBottomBar.bmp", "PlsLeftBar.bmp", "PlsRightBar.bmp",
                                                       "PlsTopDock.bmp", "PlaylistLayout.xml"}));
}

TEST_F(V2DesignFramesTest, TheEqualizerFrameWritesItsBorderOffsetsAsExtends)
{
    // Each case loads Extends as left, top, right, bottom and then sets the first three through
    // the property rows. The fourth number has no row and is carried over: "0,0,0,4" with 8, -2, 8
    // is saved as "8,-2,8,4". An empty value counts as four zeros.
    struct {
        const char16_t* Loaded;
        Integer Left, Top, Right;
        const char16_t* Saved;
    } cases[] = {
        {u"1,2,3,0", 8, -1, 8, u"8,-1,8,0"},
        {u"0,0,0,4", 8, -2, 8, u"8,-2,8,4"},
        {u"", 0, 0, 0, u"0,0,0,0"},
    };
    for (const auto& c : cases) {
        auto package = SkinPackage(u"[EquaForm]\r\nExtends=" + std::u16string(c.Loaded) + u"\r\n",
                                   {{"MainEquaFrame.bmp", PlainPicture(300, 120, TColor(0x80))}});
        // A new frame is made for each case and freed at the end of the loop, so no offset carries
        // over to the next one.
        auto* frame = Make<TORVOSEEqualizerFrame>(u"EqualizerFrame");
        TEventCounter updates;
        frame->OnUpdateBounds = updates.Event();
        frame->LoadFromSkin(package->Info());
        EXPECT_EQ(frame->BoundsRect(), (TRect{0, 0, 300, 120}));
        // The load reports the new bounds exactly once, although it sets both a picture and a
        // size.
        EXPECT_EQ(updates.Count, 1);
        // SetRow is given no object, so Rows has to be called with the frame first. The rows list
        // the top before the left, while Extends is written with the left first.
        EXPECT_EQ(Rows(frame), "Skin,BorderOffsetTop,BorderOffsetLeft,BorderOffsetRight");
        SetRow(u"BorderOffsetLeft", c.Left);
        SetRow(u"BorderOffsetTop", c.Top);
        SetRow(u"BorderOffsetRight", c.Right);
        TSavedSkin saved({frame});
        EXPECT_EQ(saved.Value(u"EquaForm", u"Extends"), c.Saved) << StringToUtf8(c.Loaded);
        EXPECT_TRUE(saved.HasFile("MainEquaFrame.bmp"));
        Free(frame);
    }
}

TEST_F(V2DesignFramesTest, TheTabStripsSampleStartsAfterThePreviousButtonOnlyForLeftRight)
{
    auto package = SkinPackage(u"[Tabs]\r\nOffset=3\r\nActiveTab=Tahoma,255,11,2\r\n",
                               {{"Tabs.bmp", PlainPicture(300, 20, TColor(0x202020))},
                                {"TCN.bmp", PlainPicture(64, 16, TColor(0x10))},
                                {"TCP.bmp", PlainPicture(48, 16, TColor(0x20))},
                                {"ActiveTab.bmp", PlainPicture(70, 20, TColor(0x30))},
                                {"CustomTab.bmp", PlainPicture(60, 20, TColor(0x40))}});
    auto* tabs = Make<TORVOSETabCtrl>(u"Tabs");
    tabs->LoadFromSkin(package->Info());
    ASSERT_EQ(tabs->Width(), 300);
    struct {
        Integer Placement;
        // The expected button widths are a quarter of their pictures: 64 / 4 = 16 for the next
        // button and 48 / 4 = 12 for the previous one. With placement 0 both stand at the right
        // end, the previous one at 300 - 16 - 12 = 272. With placement 1 it moves to 0 and pushes
        // the first tab to 3 + 12 = 15.
        Integer FirstTab, PrevButton;
    } cases[] = {{0, 3, 300 - 16 - 12}, {1, 3 + 12, 0}};
    for (const auto& c : cases) {
        // Called for its effect alone, its result unused: the SetRow that follows then works on
        // the tab strip.
        Rows(tabs);
        SetRow(u"ScrollButtonPlacement", c.Placement);
        const TORVOSETabSample sample = tabs->Sample();
        EXPECT_EQ(sample.Tabs[0].Left, c.FirstTab) << c.Placement;
        EXPECT_EQ(sample.Tabs[1].Left, c.FirstTab + 70);
        // The first tab is as wide as the active picture, 70, and the others as the custom one,
        // 60. The third therefore starts 70 + 60 = 130 after the first and ends at 190: from 133
        // to 193 with placement 0.
        EXPECT_EQ(sample.Tabs[2], (TRect{c.FirstTab + 130, 0, c.FirstTab + 190, 20}));
        EXPECT_EQ(sample.NextButton, (TRect{284, 0, 300, 16}));
        EXPECT_EQ(sample.PrevButton.Left, c.PrevButton);
    }

    TSavedSkin saved({tabs});
    EXPECT_EQ(saved.Files(), (std::vector<std::string>{"Tabs.bmp", "TCN.bmp", "TCP.bmp", "ActiveTab.bmp",
                                                       "CustomTab.bmp"}));
    // The loop's last case left placement 1 on the control, so that is what gets saved. Offset and
    // ActiveTab come back as they were loaded.
    EXPECT_EQ(saved.Value(u"Tabs", u"ScrollBtnPlacement"), u"1");
    EXPECT_EQ(saved.Value(u"Tabs", u"Offset"), u"3");
    EXPECT_EQ(saved.Value(u"Tabs", u"ActiveTab"), u"Tahoma,255,11,2");
    EXPECT_EQ(saved.Value(u"Tabs", u"CustomTabMargineOffset"), u"0");
    EXPECT_EQ(saved.Value(u"Tabs", u"Bounds"), u"<none>") << "the layout places panels";
}

TEST_F(V2DesignFramesTest, ThePlaylistContainerKeepsItsBordersAndScrollBarOutOfTheClientArea)
{
    auto package = SkinPackage(u"", {{"PlsLBrdr.bmp", PlainPicture(4, 30, TColor(0x10))},
                                     {"PlsRBrdr.bmp", PlainPicture(7, 30, TColor(0x20))},
                                     {"PlaylistScroll.bmp", PlainPicture(12, 60, TColor(0x30))}});
    auto* container = Make<TORVOSEPlaylistContainer>(u"Container");
    container->SetBounds(0, 0, 200, 150);
    package->Info()->LoadObject(container->Scroll(), 2);
    container->LoadFromSkin(package->Info());
    EXPECT_EQ(container->Scroll()->Name(), u"PlaylistScroll");
    // The borders and the scroll bar do not narrow ClientRect itself. Only AdjustClientRect takes
    // them off.
    EXPECT_EQ(container->ClientRect().Width(), 200);
    TRect client = container->ClientRect();
    container->AdjustClientRect(client);
    // From the right, the border takes 7 and the scroll bar 12, so the client area ends at 200 - 7
    // - 12 = 181. The scroll bar fills 181 to 193 and the border the rest. The height stays whole.
    EXPECT_EQ(client, (TRect{4, 0, 181, 150}));
    EXPECT_EQ(container->Scroll()->BoundsRect(), (TRect{181, 0, 193, 150}));
    Integer w = 0, h = 0;
    container->GetMinSize(w, h);
    EXPECT_EQ((TSize{w, h}), (TSize{32, 130}));
    TSavedSkin saved({container});
    // The scroll bar was loaded as an object of its own, and its picture is not among the files
    // saved for the container.
    EXPECT_EQ(saved.Files(), (std::vector<std::string>{"PlsLBrdr.bmp", "PlsRBrdr.bmp"}));
}

} // namespace
} // namespace v2
