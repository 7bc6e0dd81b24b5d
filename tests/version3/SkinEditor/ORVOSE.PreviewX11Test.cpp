// The preview alive on a real X display: the DEFAULT template as a new
// project, with a visual display, a cover display, a seek slider and an
// equalizer band slider bound to the master scenes' providers. The preview
// bar's two switches bring the oscilloscope and the demo cover, and sliders
// dragged with xdotool move the emulated player. Runs with ORVO_BACKEND=x11
// on the display ORVO_TEST_DISPLAY names; the screenshots are for a person
// to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/win/Timers.h"
#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/version3/SkinEditor/ORVOSE.PreviewSetupTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.ProjectManagerTestSupport.h"
#include "tests/version3/SkinEngine/PYX.ControlsX11Support.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Scene.Controller.h"

namespace v3 {
namespace {

// The screen colour behind the cover display when it shows no cover. Its channels of 0x1F lie
// under the 0x40 that IsTrace asks for, so bare background is not counted as trace.
constexpr uint32_t SPlaylistBody = 0x1F1F1F;
// Left, top, right and bottom inside the control's own container. This display and the cover share
// one container and stay apart, as the first ends at 146 and the second begins at 160.
constexpr TRect SVisualBounds{6, 6, 146, 106};
constexpr TRect SCoverBounds{160, 6, 260, 106};
constexpr TRect SSeekBounds{60, 14, 260, 26};
constexpr TRect SBandBounds{10, 4, 22, 76};

// What a timer reads of the screen while a menu's loop runs.
TPoint GMenuAt;
// Globals because the timer callback is passed as a plain function pointer, so its lambda cannot
// capture the test's locals.
TRect GSample;
uint32_t GMenuPixel = 0, GSamplePixel = 0;

// Pumps messages for at least ATimes * 10 ms, 300 ms by default, so that painting, timers and
// input from the X server are handled before the screen is read.
void SettlePreview(Integer ATimes = 30)
{
    for (Integer i = 0; i < ATimes; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

// Blocks until the command ends, so input it sends waits in the queue until messages are pumped
// again.
void RunPreviewCommand(const std::string& ACommand) { EXPECT_EQ(std::system(ACommand.c_str()), 0) << ACommand; }

std::string ScreenPoint(const TPoint& P) { return std::to_string(P.X) + " " + std::to_string(P.Y); }

// A grey of the oscilloscope's silver trace, faded or not.
bool IsTrace(uint32_t APixel)
{
    // The shift binds tighter than the mask, so each line part yields one channel: 0xC0C0C0 gives
    // 0xC0 three times and passes, while 0x30A0E0 fails as its channels differ.
    const uint32_t r = APixel >> 16 & 0xFF, g = APixel >> 8 & 0xFF, b = APixel & 0xFF;
    return r == g && g == b && r >= 0x40;
}

class ORVOSEPreviewX11Test : public TV3ControlsX11Test, public TTestProject {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // The base class may have skipped the test. Returning here leaves Manager unset, which is
        // what TearDown looks at before undoing anything.
        if (IsSkipped())
            return;
        StartUnits({&PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXDisplaysUnit, &PYXSignalVisualizatorsUnit,
                    &PYXControlsPlaylistExtUnit, &PYXFormsPlacementUnit, &PYXSceneControllerUnit, &PYXManagerUnit,
                    &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit});
        RegisterClass(TPYXScene::StaticClass());
        ConfigureSkinEngine();
        Preview.Start();
        StartProject("orvo3se-preview-");
        Manager->New(0);
        EXPECT_TRUE(Manager->Errors.empty());
        // Has to follow New, because the controls are put into containers that the template
        // project brings.
        BindPreviewControls();
        Main = Scene(u"ORVOMainForm");
        Main->SetBounds(300, 200, Main->Width(), Main->Height());
        Main->Show();
        Scene(u"PlaylistWindow")->Show();
        Scene(u"Equalizer")->Show();
        SettlePreview();
        Main->SwitchToForm();
        SettlePreview();
    }
    void TearDown() override
    {
        if (!Manager)
            return;
        // Undoes SetUp from the end: playback off, then the project, then the preview's services,
        // and the base class last.
        TORVOSEProviders::SwitchPlaybackMode(false);
        StopProject();
        Preview.Stop();
        UnRegisterClass(TPYXScene::StaticClass());
        TV3ControlsX11Test::TearDown();
    }

    // Null when there is no such form or it is not a scene. The callers here use the result
    // unchecked, so the names must exist in the template.
    static TPYXScene* Scene(const UnicodeString& AName)
    {
        return dynamic_cast<TPYXScene*>(SkinEngineManager()->FindForm(AName));
    }
    static TPYXLayoutContainer* Container(const UnicodeString& AName)
    {
        TPYXLayoutCustomItem* item = nullptr;
        return SkinEngineManager()->FindLayoutItem(AName, item) ? dynamic_cast<TPYXLayoutContainer*>(item) : nullptr;
    }
    // The corner of ABounds becomes the left and top margins and its extent the size: 160, 6, 260,
    // 106 gives margins 160 and 6 and a size of 100 x 100. The source's pin is then bound to the
    // control's pin by name.
    template <class T>
    static T* AddControl(const UnicodeString& AContainer, const UnicodeString& AName, const TRect& ABounds,
                         const UnicodeString& ASource, const UnicodeString& ASourcePin, const UnicodeString& ATargetPin)
    {
        auto* control = static_cast<T*>(Container(AContainer)->CreateControl(T::StaticClass()));
        control->SetName(AName);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->SetMargins({ABounds.Left, ABounds.Top, 0, 0});
        control->PlaceInfo()->SetSize({ABounds.Width(), ABounds.Height()});
        control->Bindings()->AddByName(ASource, ASourcePin, ATargetPin);
        return control;
    }
    void BindPreviewControls()
    {
        Visual = AddControl<TPYXVisualDisplay>(u"PlaylistWindowBody", u"Visual", SVisualBounds, u"prvVisual", u"DisplayValue",
                                               u"DisplayValue");
        // A second binding on the same control; it supplies the menu that the right click in the
        // first test opens.
        Visual->Bindings()->AddByName(u"prvVisual", u"ContextMenu", u"ContextMenu");
        Cover = AddControl<TPYXCoverArtDisplay>(u"PlaylistWindowBody", u"Cover", SCoverBounds, u"prvPlayingFileInfo",
                                                u"CoverArt", u"DisplayValue");
        Seek = AddControl<TPYXSliderHorizontal>(u"MainBody", u"Seek", SSeekBounds, u"prvPlayerState", u"Action",
                                                u"Action");
        PaintFrames(Seek->Skin(), SSeekBounds.Width(), SSeekBounds.Height(), {0x505860, 0x30A0E0});
        // The 12 x 12 thumb is part of the drag arithmetic below: its centre lies 6 from each end
        // of the track.
        PaintFrames(Seek->SkinThumb(), 12, 12, {0xF0F0F0});
        Band = AddControl<TPYXSliderVertical>(u"EqualizerBody", u"Band1", SBandBounds, u"prvEqualizer", u"Band1",
                                              u"Action");
        PaintFrames(Band->Skin(), SBandBounds.Width(), SBandBounds.Height(), {0x505860, 0x30A0E0});
        PaintFrames(Band->SkinThumb(), 12, 12, {0xF0F0F0});
        // Lays the three scenes out again, so the controls just added take the places set for
        // them.
        for (const char16_t* scene : {u"ORVOMainForm", u"PlaylistWindow", u"Equalizer"})
            Scene(scene)->Realign();
    }
    // A point of a control on the screen.
    static TPoint OnScreen(TPYXControl* AControl, Integer X, Integer Y)
    {
        const TRect r = AControl->GetScreenRect();
        return {r.Left + X, r.Top + Y};
    }
    // Trace pixels down the display's middle column.
    Integer TraceInVisualColumn()
    {
        // Reads the middle column without its first and last row, 98 of the display's 100 pixels.
        // One pixel is enough to prove a trace, and 0 means a bare display.
        Integer count = 0;
        const TRect r = Visual->GetScreenRect();
        const Integer x = (r.Left + r.Right) / 2;
        for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y)
            count += IsTrace(ScreenPixel(x, y));
        return count;
    }
    uint32_t CoverCentre()
    {
        const TRect r = Cover->GetScreenRect();
        return ScreenPixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Pressed at AFrom, moved there step by step, released at ATo.
    static void Drag(const TPoint& AFrom, const TPoint& ATo)
    {
        // The whole drag is one xdotool command. Multiplying before dividing keeps the steps even
        // and ends exactly on ATo: from 6 to 147 the first step is 6 + 141 / 8 = 23 and the eighth
        // is 147.
        std::string command = "xdotool mousemove " + ScreenPoint(AFrom) + " sleep 0.2 mousedown 1 sleep 0.1";
        for (Integer step = 1; step <= 8; ++step) {
            const TPoint p{AFrom.X + (ATo.X - AFrom.X) * step / 8, AFrom.Y + (ATo.Y - AFrom.Y) * step / 8};
            command += " mousemove " + ScreenPoint(p) + " sleep 0.05";
        }
        RunPreviewCommand(command + " sleep 0.1 mouseup 1");
        SettlePreview();
    }

    TPreviewSetup Preview;
    TPYXScene* Main = nullptr;
    TPYXVisualDisplay* Visual = nullptr;
    TPYXCoverArtDisplay* Cover = nullptr;
    TPYXSliderHorizontal* Seek = nullptr;
    TPYXSliderVertical* Band = nullptr;
};

TEST_F(ORVOSEPreviewX11Test, TheSwitchesBringTheOscilloscopeAndTheDemoCover)
{
    X11Screenshot("v3-preview-switches-off");
    // The starting state, checked so that the trace and the cover found later are known to come
    // from the switches.
    EXPECT_EQ(TraceInVisualColumn(), 0);
    EXPECT_EQ(CoverCentre(), SPlaylistBody) << "no cover";

    TORVOSEProviders::SwitchPlaybackMode(true);
    TORVOSEProviders::SetShowCoverArt(true);
    SettlePreview(60);
    X11Screenshot("v3-preview-switches-on");
    EXPECT_GT(TraceInVisualColumn(), 0) << "the oscilloscope's trace";
    EXPECT_NE(CoverCentre(), SPlaylistBody) << "the demo cover";

    // The visualizations' menu, in the skin's menu style as the menu-style
    // form shows it; read while its loop runs, then closed with Escape.
    const TRect visual = Visual->GetScreenRect();
    GMenuAt = {visual.Left + 20, visual.Top + 20};
    // The menu-style form's sample menu is the reference: its rectangle tells where on the screen
    // to read the colour that the real menu must match.
    GSample = static_cast<TControl*>(Application->FindComponent(u"ContextMenu"))->BoundsRect();
    GMenuPixel = GSamplePixel = 0;
    // The menu runs its own loop inside message handling, so the test's code is held up while it
    // is open and only a timer can read the screen. The timer repeats until killed; once a nonzero
    // pixel is stored, later calls do nothing.
    const UINT_PTR timer = SetTimer(0, 0, 700, [](HWND, UINT, UINT_PTR, DWORD) {
        if (GMenuPixel)
            return;
        X11Screenshot("v3-preview-visual-menu");
        GMenuPixel = ScreenPixel(GMenuAt.X + 60, GMenuAt.Y + 6);
        GSamplePixel = ScreenPixel(GSample.Left + 100, GSample.Top + 12);
        RunPreviewCommand("xdotool key Escape");
    });
    RunPreviewCommand("xdotool mousemove " + ScreenPoint(GMenuAt) + " sleep 0.2 click 3");
    // At least 1.5 seconds of pumping, longer than the timer's 700 ms, so the menu opens, is read
    // and closes before the timer is killed.
    SettlePreview(150);
    KillTimer(0, timer);
    ASSERT_NE(GMenuPixel, 0u) << "the menu loop ran";
    EXPECT_EQ(GMenuPixel, GSamplePixel);

    TORVOSEProviders::SwitchPlaybackMode(false);
    TORVOSEProviders::SetShowCoverArt(false);
    SettlePreview(60);
    X11Screenshot("v3-preview-switches-off-again");
    EXPECT_EQ(TraceInVisualColumn(), 0);
    EXPECT_EQ(CoverCentre(), SPlaylistBody);
}

TEST_F(ORVOSEPreviewX11Test, DraggedSlidersMoveThePlayerStateAndTheEmulatedPlayer)
{
    auto* state = static_cast<TPYXProviderPlayerState*>(TPreviewSetup::MainFormComponent(u"prvPlayerState"));
    ASSERT_EQ(state->Position(), 0);
    // The thumb from the start to three quarters of the track.
    Drag(OnScreen(Seek, 6, 6), OnScreen(Seek, 6 + (SSeekBounds.Width() - 12) * 3 / 4, 6));
    X11Screenshot("v3-preview-seek-dragged");
    // The thumb's travel is 200 - 12 = 188 pixels and the drag covers 141 of them, three quarters.
    // The allowance of 12 is about 7 pixels of travel when 240 stands for those three quarters.
    EXPECT_NEAR(state->Position(), 240, 12);
    // Starts at a value no position takes, so an answer that was never written cannot pass for the
    // state's position.
    Single position = -1;
    ASSERT_EQ(CoreSendMessage(CorePropertyTrackPosition, 0, &position), S_OK);
    EXPECT_FLOAT_EQ(position, state->Position()) << "the emulator's position";

    // The band's thumb from the middle (0 dB) to the top.
    Single gain = 0;
    // Half the free travel plus half the thumb: (72 - 12) / 2 + 6 = 36. The drag ends at 2, above
    // the topmost thumb centre of 6, to bring the thumb fully to the top.
    const Integer middle = (SBandBounds.Height() - 12) / 2 + 6;
    Drag(OnScreen(Band, 6, middle), OnScreen(Band, 6, 2));
    X11Screenshot("v3-preview-band-dragged");
    // Index 0 is the band that the pin named Band1 drives; the curve service below is asked for
    // the same index and must agree with the emulator.
    ASSERT_EQ(CoreSendMessage(CorePropertyEqualizerBand, 0, &gain), S_OK);
    EXPECT_GT(gain, 10) << "the emulator's first band";
    auto* equalizer = TPreviewSetup::MainFormComponent(u"prvEqualizer");
    EXPECT_FLOAT_EQ(TPreviewSetup::Service<IPYXBindingServiceActionEqCurve>(equalizer, u"Curve")->GetBand(0), gain);
}

} // namespace
} // namespace v3
