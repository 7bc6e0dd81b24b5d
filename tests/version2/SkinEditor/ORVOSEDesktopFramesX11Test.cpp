// The three desktop frames with a skin on a real display, one after the
// other on the desktop, and the main frame again in all-in-one mode.
// ctest runs it as the entry V2SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_SkinEditor --gtest_filter='V2DesktopFramesX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include "platform/classes/Resources.h"
#include "tests/support/ScreenPixel.h"
#include "tests/version2/SkinEditor/DesktopFramesTestSupport.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"

namespace v2 {
namespace {

// Shows the desktop frames in a real window and compares single screen pixels with the colours of
// the skin's pictures. SetUp builds the designer, the desktop form and the frames in that order,
// and TearDown takes them down in reverse. A test calls Apply to load a package in one of the two
// modes, then ShowOnly for the frame it wants to see, then waits for a known pixel before it reads
// others or takes a screenshot.
class V2DesktopFramesX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before a form is created.
        if (IsSkipped())
            return;
        StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit,
                    &ORVOSEElementsUnit});
        Designer = std::make_unique<TTestDesigner>();
        Designer->DesktopColor = TColor(0x707070);
        Desktop = New<TForm>(nullptr, 0);
        Desktop->SetPosition(poDesigned);
        Desktop->SetBounds(40, 40, 900, 700);
        Desktop->SetCaption(u"Design desktop");
        Desktop->SetColor(TColor(0x707070));
        // The frames are created with no owner, so TearDown has to free them.
        Frames = CreateDesktopFrames(nullptr, Desktop);
    }
    void TearDown() override
    {
        // Desktop is still null after a skipped SetUp, and there is nothing to free then.
        // Otherwise the frames go before the form that shows them.
        if (Desktop) {
            Free(Frames.QuickFileInfo);
            Free(Frames.Tray);
            Free(Frames.Main);
            Free(Desktop);
        }
        // The modes are shared by the whole program, so they are reset to keep all-in-one mode
        // from reaching the next test.
        DesignerModes() = {};
        Designer.reset();
        TDrelvoX11Test::TearDown();
    }

    void Apply(const std::string& APackage, bool AAllInOne)
    {
        // Must be worked out before the next line stores the new mode, or it would always be
        // false.
        const bool changed = DesignerModes().AllInOneMode != AAllInOne;
        DesignerModes().AllInOneMode = AAllInOne;
        ASSERT_TRUE(Loaded(Package.get(), APackage));
        ApplyPackage(Frames, Package->Info(), changed);
    }
    // Only AFrame shows, as the desktop tabs show one at a time.
    void ShowOnly(TORVOSECustomDesktopFrame* AFrame)
    {
        for (TORVOSECustomDesktopFrame* frame : DesktopFrames())
            frame->SetVisible(frame == AFrame);
        Desktop->Show();
    }
    // Takes a point inside the control and converts it to the screen, so the expected colour does
    // not depend on where the window ended up.
    static Cardinal PixelOf(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return ScreenPixel(p.X, p.Y);
    }

    std::unique_ptr<TTestDesigner> Designer;
    TForm* Desktop = nullptr;
    TORVOSEDesktopFrames Frames{};
    // Destroyed with the fixture, after TearDown has freed the frames that were filled from it.
    TOwned<TORVOSkinPackage> Package{New<TORVOSkinPackage>(false)};
};

TEST_F(V2DesktopFramesX11Test, EachFrameShowsItsWindowsPictures)
{
    Apply(DesktopFramesPackage(), false);
    TORVOSEMainDesktopFrame* main = Frames.Main;
    ShowOnly(main);
    // BMP colours are written blue-green-red: 0x604020 shows as 0x204060.
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(main->MainFrame, 300, 100) == 0x204060u; }))
        << std::hex << PixelOf(main->MainFrame, 300, 100);
    // Near the lower right corner of the 300 by 120 equalizer. The wait above has already seen
    // this frame painted, so one read is enough.
    EXPECT_EQ(PixelOf(main->EqualizerFrame, 290, 110), 0x406020u) << "the equalizer right of the main window";
    // The same point in both coordinate systems: the main window lies at the frame's origin.
    EXPECT_EQ(PixelOf(main, 5, 5), PixelOf(main->MainFrame, 5, 5));
    X11Screenshot("v2-desktop-main");

    ShowOnly(Frames.Tray);
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(Frames.Tray->TrayCtrl, 190, 25) == 0x402040u; }));
    EXPECT_EQ(PixelOf(Frames.Tray->TrayInfo, 210, 35), 0x404020u);
    X11Screenshot("v2-desktop-tray");

    ShowOnly(Frames.QuickFileInfo);
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(Frames.QuickFileInfo->QFIClient, 240, 110) == 0x604040u; }));
    X11Screenshot("v2-desktop-qfi");
}

TEST_F(V2DesktopFramesX11Test, AllInOneModeShowsTheEqualizerInsideTheLayout)
{
    Apply(DesktopFramesPackage(u"[File]\r\nFormMinW=1\r\nFormMinH=560\r\n", true), true);
    TORVOSEMainDesktopFrame* main = Frames.Main;
    ShowOnly(main);
    // The main window's picture is the same as in separate mode; what differs is the equalizer's
    // parent and place, checked next.
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(main->MainFrame, 300, 100) == 0x204060u; }));
    EXPECT_EQ(main->EqualizerFrame->Parent(), main->MainLayoutBox);
    EXPECT_EQ(main->EqualizerFrame->Top(), main->MainFrame->Height()) << "laid out below the main window";
    EXPECT_EQ(PixelOf(main->EqualizerFrame, 290, 110), 0x406020u);
    EXPECT_GE(main->Height(), 560);
    X11Screenshot("v2-desktop-main-all-in-one");
}

TEST_F(V2DesktopFramesX11Test, EachTemplateShowsItsThreeWindows)
{
    // The second template also switches the mode, so its Apply passes true for the changed flag on
    // frames that already hold the first skin.
    for (auto [name, allInOne] : {std::pair{"DEFAULT", false}, std::pair{"DEFAULT2", true}}) {
        const auto data = FindResourceData(HInstance, Utf8ToString(name), u"DATA");
        ASSERT_TRUE(data.has_value()) << name;
        // The length is passed along with the pointer because the package is binary: a string
        // built from the pointer alone would end at the first zero byte.
        Apply(std::string(reinterpret_cast<const char*>(data->data()), data->size()), allInOne);
        TORVOSEMainDesktopFrame* main = Frames.Main;
        ShowOnly(main);
        // The equalizer's picture, 0x204030 written blue first, where the mode puts it (the main
        // window looks the same in both).
        EXPECT_TRUE(PumpUntil([&] { return PixelOf(main->EqualizerFrame, 150, 110) == 0x304020u; })) << name;
        EXPECT_EQ(PixelOf(main->MainFrame, 200, 80), 0x203040u) << name;
        const std::string shot = std::string("v2-template-") + name;
        X11Screenshot((shot + "-main").c_str());
        // Each frame needs its own wait, since it is painted only after it becomes visible.
        ShowOnly(Frames.Tray);
        EXPECT_TRUE(PumpUntil([&] { return PixelOf(Frames.Tray->TrayCtrl, 200, 25) == 0x203048u; })) << name;
        X11Screenshot((shot + "-tray").c_str());
        ShowOnly(Frames.QuickFileInfo);
        EXPECT_TRUE(PumpUntil([&] { return PixelOf(Frames.QuickFileInfo->QFIClient, 200, 60) == 0x283040u; }))
            << name;
        X11Screenshot((shot + "-qfi").c_str());
    }
}

} // namespace
} // namespace v2
