/*
 * Builds a small skin in memory and a fixture that applies it to the desktop frames. SetUp creates
 * the frames on the host window the base fixture made; a test then passes bytes from
 * DesktopFramesPackage to Apply, which sets the designer mode, loads the package and hands it to
 * the frames. The all-in-one flag goes to both calls separately and should agree, as one shapes
 * the layout and the other the mode. TearDown also resets state that outlives the fixture.
 */
#pragma once
// The three desktop frames on a headless desktop, and a small skin for
// them: pictures for the windows, a button, a slider and a label, the two
// layouts and the equalizer's extends.
#include <string>

#include "tests/version2/SkinEditor/DesignFrameTestSupport.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEDesktopFrames.h"

namespace v2 {

// All in one, the equalizer is laid out below the main window.
inline std::string DesktopFramesPackage(std::u16string_view AExtraIni = {}, bool AAllInOne = false)
{
    // AExtraIni is appended after the last section, so lines that do not start with a section
    // header of their own become part of [QFITitle].
    const std::u16string ini = u"[EquaForm]\r\nExtends=8,-1,8,0\r\n"
                               u"[Parents]\r\nPlayBtn=MAIN\r\nORVOSlider1=EQ\r\nTrayPlay=TCCTRL\r\nQFITitle=QFIClient\r\n"
                               u"[PlayBtn]\r\nBounds=20,20,60,50\r\nParentBounds=0,0,349,150\r\n"
                               u"[ORVOSlider1]\r\nBounds=30,20,40,100\r\nParentBounds=0,0,300,120\r\n"
                               u"[TrayPlay]\r\nBounds=4,4,24,24\r\nParentBounds=0,0,200,30\r\n"
                               u"[QFITitle]\r\nBounds=10,10,200,25\r\nParentBounds=0,0,250,120\r\n"
                               u"Font=DejaVu Sans,16777215,13,0\r\n" +
                               std::u16string(AExtraIni);
    const std::string mainLayout = std::string(R"(<layout><item Align="top" Control="MainFrame"/>)") +
                                   (AAllInOne ? R"(<item Align="top" Control="EqualizerFrame"/>)" : "") +
                                   R"(<item Align="client" Control="PlaylistFrame" ResizeW="1" ResizeH="1"/></layout>)";
    const std::string playlistLayout = R"(<layout><item Align="top" Control="TopPanel" ResizeW="1"/>)"
                                       R"(<item Align="top" Control="TabCtrl" ResizeW="1"/>)"
                                       R"(<item Align="bottom" Control="BottomPanel" ResizeW="1"/>)"
                                       R"(<item Align="client" Control="Container" ResizeW="1" ResizeH="1"/></layout>)";
    // Four pictures have the sizes the ini gives as ParentBounds, and the two should change
    // together: MainClient.bmp 349 by 150 for PlayBtn, MainEquaFrame.bmp 300 by 120 for
    // ORVOSlider1, TrayCtrl.bmp 200 by 30 for TrayPlay and QFIClient.bmp 250 by 120 for QFITitle.
    return PackageBytes(3, {{"main.ini", Utf16Ini(ini)},
                            {"MainLayout.xml", mainLayout},
                            {"PlaylistLayout.xml", playlistLayout},
                            {"MainClient.bmp", PlainPicture(349, 150, TColor(0x604020))},
                            {"BottomDock.bmp", PlainPicture(349, 40, TColor(0x402010))},
                            {"MainEquaFrame.bmp", PlainPicture(300, 120, TColor(0x206040))},
                            {"TopPanel.bmp", PlainPicture(349, 20, TColor(0x505050))},
                            {"TabCtrl.bmp", PlainPicture(349, 18, TColor(0x303030))},
                            {"BottomPanel.bmp", PlainPicture(349, 24, TColor(0x505050))},
                            {"PlsLBrdr.bmp", PlainPicture(4, 40, TColor(0x707070))},
                            {"PlsRBrdr.bmp", PlainPicture(4, 40, TColor(0x707070))},
                            {"PlaylistScroll.bmp", PlainPicture(12, 60, TColor(0x909090))},
                            {"PlayBtn.bmp", PlainPicture(160, 30, TColor(0x3030D0))},
                            {"ORVOSlider1.bmp", PlainPicture(10, 80, TColor(0x101010))},
                            {"ORVOSlider1_thumb.bmp", PlainPicture(10, 10, TColor(0xE0E0E0))},
                            {"TrayCtrl.bmp", PlainPicture(200, 30, TColor(0x402040))},
                            {"TrayInfo.bmp", PlainPicture(220, 40, TColor(0x204040))},
                            {"TrayPlay.bmp", PlainPicture(80, 20, TColor(0x30D030))},
                            {"QFIClient.bmp", PlainPicture(250, 120, TColor(0x404060))}});
}

class TDesktopFramesTest : public TElementsTest {
protected:
    void SetUp() override
    {
        // The base class creates Host and List, which the lines below use, so it has to run first.
        TElementsTest::SetUp();
        Host->SetBounds(0, 0, 900, 700);
        // The property list sits in the host's top left corner, 300 by 200, where it would share
        // the space with the frames.
        List->SetVisible(false);
        Frames = CreateDesktopFrames(nullptr, Host);
    }
    void TearDown() override
    {
        // The frames go before the base class takes its own surroundings down. Package is a member
        // and lives until the fixture itself is destroyed, so it is still there while they are
        // freed.
        Free(Frames.QuickFileInfo);
        Free(Frames.Tray);
        Free(Frames.Main);
        // The modes and the undocked state are global, so they are put back here; otherwise one
        // test's all-in-one mode would carry over into the next.
        DesignerModes() = {};
        SetPlaylistUndocked(false);
        TElementsTest::TearDown();
    }
    void Apply(const std::string& APackage, bool AAllInOne = false)
    {
        // Compared before the mode is overwritten, or it would come out false every time. A second
        // Apply with the same flag passes false on to ApplyPackage.
        const bool changed = DesignerModes().AllInOneMode != AAllInOne;
        DesignerModes().AllInOneMode = AAllInOne;
        // On a failed load the assertion leaves Apply at once, so ApplyPackage is not reached,
        // though the mode has already been set.
        ASSERT_TRUE(Loaded(Package.get(), APackage));
        ApplyPackage(Frames, Package->Info(), changed);
    }

    TORVOSEDesktopFrames Frames{};
    // One package object serves every Apply of a test, each call loading its bytes into it again.
    TOwned<TORVOSkinPackage> Package{New<TORVOSkinPackage>(false)};
};

} // namespace v2
