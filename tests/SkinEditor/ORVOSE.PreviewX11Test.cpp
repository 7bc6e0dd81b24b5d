// The emulated player behind a small skin on a real X display: a time display
// on "prvPlayerState", a seek slider, a playlist view and a visual display on
// "prvVisual". Playing advances the time once a second and moves the
// oscilloscope, pausing freezes both, stopping resets the time and drops the
// visualization; the pictures of the screen differ exactly in those controls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "SkinEditor/ORVOSE.Providers.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.SignalVisuals.h"
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Actions.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Backend.h"
#include "platform/win/Timers.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/TestFolder.h"
#include "tests/support/X11TestSupport.h"

namespace {
// The time the timers see, in milliseconds. It moves when Advance adds to it, so a slow machine
// cannot slip an extra tick into a test. Atomic, so a read from another thread during that
// addition is well defined.
std::atomic<UInt64> GPreviewNow{9000000};
UInt64 PreviewClock() { return GPreviewNow.load(); }

// Shot captures this same screen rectangle, so pixel (0, 0) of a shot is the form's top left
// corner and the rectangles given to Place can index a shot directly.
constexpr Integer FormLeft = 100, FormTop = 100, FormWidth = 520, FormHeight = 260;

// The screen's pixels over the form.
struct TShot {
    // Stored row by row, FormWidth pixels to a row: At(518, 258) reads index 258 * 520 + 518 =
    // 134678 of 135200. The mask drops the top byte, so colours compare as plain RGB. The
    // coordinates are not checked.
    std::vector<uint32_t> Pixels;
    uint32_t At(Integer X, Integer Y) const { return Pixels[size_t(Y) * FormWidth + size_t(X)] & 0xFFFFFF; }
};

// Runs the emulated player on a hand-driven clock and a real screen. The test body creates Form
// and Body and then fills Body through Place; the fixture frees the controls and the form
// afterwards.
class ORVOSEPreviewX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a display the test is skipped here, before any unit starts. GoogleTest still
        // calls TearDown after such a skip, which is why TearDown looks at X11Unit first.
        ORVO_SKIP_WITHOUT_X11();
        // Set before the units start, so one that looks up the runtime folder while starting
        // already gets the test's own.
        setenv("XDG_RUNTIME_DIR", Runtime.Native().c_str(), 1);
        // Installed ahead of StartUnits, so a timer made during start-up also counts on the test's
        // clock and not on real time.
        SetTimerClock(&PreviewClock);
        StartUnits({&X11Unit, &FormsUnit, &MenusUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit,
                    &NUXDataBroadcasterUnit, &NUXGraphicsGdiplusUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIPopupMenuUnit, &NUXMUIUnit,
                    &PYXBindingUnit, &ORVOCoreUnit, &PYXProvidersUnit, &PYXGraphicsUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXControlsDisplaysUnit,
                    &PYXControlsDisplaysSignalVisualsUnit, &PYXControlsSlidersUnit, &PYXControlsTextUnit,
                    &PYXSceneUnit, &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit, &PYXManagerUnit,
                    &PYXProvidersActionsUnit, &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit,
                    &ORVOPlaylistsStorageHelpersUnit, &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit,
                    &ORVOPlaylistsControllerUnit, &PYXProvidersPlayingFileInfoUnit, &PYXProvidersVisualUnit,
                    &PYXControlsPlaylistUnit, &ORVOSEProvidersUnit});
        // These calls come after StartUnits because they build on the running units; TearDown
        // mirrors that by calling FinalizeEmulators before StopUnits.
        TORVOSEProviders::InitializeEmulators();
        TORVOSEProviders::RegisterMasterForms();
        TORVOSEProviders::InitializeDemoData();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        // The controls sit inside the form's layout, so they go before the form, the last placed
        // first.
        for (auto it = Controls.rbegin(); it != Controls.rend(); ++it)
            Free(*it);
        Free(Form);
        TORVOSEProviders::FinalizeEmulators();
        StopUnits();
        // The real clock comes back after the units have stopped, so no running timer sees the
        // time jump between the two clocks.
        SetTimerClock(nullptr);
        unsetenv("XDG_RUNTIME_DIR");
    }
    // Moves the clock on in steps of the visual data tick and serves what is due.
    static void Advance(UInt64 AMilliseconds)
    {
        // 3100 ms become 93 steps of 33 ms and a last one of 31 ms. Pumping after each step serves
        // a timer close to its due time; one big jump would leave several periods to be served at
        // once.
        for (UInt64 done = 0; done < AMilliseconds;) {
            const UInt64 step = std::min<UInt64>(33, AMilliseconds - done);
            GPreviewNow += step;
            done += step;
            Pump();
        }
    }
    static void Pump()
    {
        // PeekMessage does not wait, so this returns as soon as the queue is empty. It does not
        // move the clock.
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    template <class T>
    T* Place(const TRect& ABounds, const UnicodeString& ASource, const UnicodeString& ASourcePin,
             const UnicodeString& ATargetPin)
    {
        // Body has to exist before the first call. The position becomes the left and top margin
        // against those two anchors, and the extent becomes the size: {10, 10, 130, 34} gives
        // margins 10 and 10 and a size of 120 x 24.
        auto* control = New<T>(nullptr);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->Margins()->SetValue(TRect{ABounds.Left, ABounds.Top, 0, 0});
        control->PlaceInfo()->Size()->SetValue(TSize{ABounds.Width(), ABounds.Height()});
        control->SetParent(Body);
        Controls.push_back(control);
        // An empty source places an unbound control, as the playlist view is. Otherwise the link
        // must have its source at once, so the emulated providers have to be up before any control
        // is placed.
        if (!ASource.empty()) {
            EXPECT_NE(control->Bindings()->LinkAdd(ASource, ASourcePin, ATargetPin)->Source(), nullptr)
                << StringToUtf8(ASource);
        }
        return control;
    }
    // Serves messages until the form is painted on the screen, then takes it.
    TShot Shot()
    {
        // Messages that wait are served first, so changes they carry are in the picture that
        // Repaint then draws. The clock stands still, which lets two shots be taken at the same
        // emulated moment.
        Pump();
        Form->Repaint();
        TShot shot;
        EXPECT_TRUE(WindowBackend().CaptureScreen(
            RECT{FormLeft, FormTop, FormLeft + FormWidth, FormTop + FormHeight}, shot.Pixels));
        // At relies on this size when it turns coordinates into an index.
        EXPECT_EQ(shot.Pixels.size(), size_t(FormWidth) * FormHeight);
        return shot;
    }
    // Whether any pixel inside R differs.
    static bool Differs(const TShot& A, const TShot& B, const TRect& R)
    {
        // Right and Bottom are exclusive, so rectangles that share an edge do not share pixels.
        for (Integer y = R.Top; y < R.Bottom; ++y)
            for (Integer x = R.Left; x < R.Right; ++x)
                if (A.At(x, y) != B.At(x, y))
                    return true;
        return false;
    }
    // Whether any pixel outside every one of the rectangles differs.
    static bool DiffersElsewhere(const TShot& A, const TShot& B, std::initializer_list<TRect> AInside)
    {
        for (Integer y = 0; y < FormHeight; ++y)
            for (Integer x = 0; x < FormWidth; ++x) {
                // A pixel in at least one rectangle is left out of the comparison. With an empty
                // list the whole form would be compared.
                bool inside = false;
                for (const TRect& r : AInside)
                    inside = inside || (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom);
                if (!inside && A.At(x, y) != B.At(x, y))
                    return true;
            }
        return false;
    }

    // A member, so the folder outlives TearDown and is still there while the units stop.
    TTestFolder Runtime{"orvose-preview-x11"};
    TPYXMainScene* Form = nullptr;
    TPYXLayoutContainer* Body = nullptr;
    // In order of placing; TearDown walks it backwards.
    std::vector<TPYXControl*> Controls;
};
} // namespace

TEST_F(ORVOSEPreviewX11Test, PlayPauseAndStopShowInTheBoundControlsOnly)
{
    Form = New<TPYXMainScene>(SkinEngineManager(), 0);
    Form->SetName(u"SkinMain");
    Body = New<TPYXLayoutContainer>(nullptr);
    Body->SetAlignment(laClient);
    // With automatic sizing off and a minimal size equal to the form's, Body covers the whole
    // form, and its colour shows wherever no control lies.
    Body->SetAutoSize(false);
    Body->SizeMinimal()->SetValue(TSize{FormWidth, FormHeight});
    // Opaque; in a shot the same colour reads 0x202830 once the top byte is masked off.
    Body->Color()->SetValue(0xFF202830);
    Body->SetParent(Form->Layout());

    // The rectangles neither overlap nor touch, so a changed pixel belongs to one control. The
    // corner pixel (518, 258) is outside them all and shows plain background.
    const TRect timeRect{10, 10, 130, 34}, seekRect{10, 44, 250, 60}, listRect{10, 70, 250, 250},
        visualRect{270, 10, 510, 170};
    auto* time = Place<TPYXTextDisplay>(timeRect, u"prvPlayerState", u"TrackPosition", u"DisplayValue");
    time->Font()->SetColor(0xFFFFFFFF);
    auto* seek = Place<TPYXSliderHorizontal>(seekRect, u"prvPlayerState", u"Action", u"Action");
    seek->ColorProgress()->SetValue(0xFF40C040);
    // Bound to nothing, so it serves as the control that must look the same in every playback
    // state.
    Place<TPYXPlaylist>(listRect, {}, {}, {});
    auto* visual = Place<TPYXVisualDisplay>(visualRect, u"prvVisual", u"DisplayValue", u"DisplayValue");
    ASSERT_NE(seek, nullptr);
    ASSERT_NE(visual, nullptr);

    Form->SetBounds(FormLeft, FormTop, FormWidth, FormHeight);
    Form->SetVisible(true);
    // The window is mapped by the X server; wait for its first picture.
    for (Integer i = 0; i < 500 && Shot().At(FormWidth - 2, FormHeight - 2) != 0x202830u; ++i)
        Sleep(10);
    // The loop above sleeps in real time, since the X server does not follow the test's clock; it
    // gives up after 500 tries, at least 5 seconds. This shot is the reference for the stopped
    // state, and the assertion on its corner pixel ends the test if the form did not appear.
    const TShot stopped = Shot();
    ASSERT_EQ(stopped.At(FormWidth - 2, FormHeight - 2), 0x202830u) << "the form is shown";
    EXPECT_EQ(time->DisplayText(), u"00:00:00");

    // Just past the third tick of the second timer: the next is 900 ms away.
    TORVOSEProviders::SwitchPlaybackMode(opsPlay);
    Advance(3100);
    EXPECT_EQ(time->DisplayText(), u"00:00:03") << "once a second";
    const TShot playing = Shot();
    // 3600 ms have now passed, still short of the tick at 4000, so the time and the slider must
    // not change between the two shots while the oscilloscope does.
    Advance(500);
    const TShot playingLater = Shot();
    X11Screenshot("preview-playing");
    EXPECT_TRUE(Differs(stopped, playing, timeRect)) << "the time moved on";
    EXPECT_TRUE(Differs(stopped, playing, seekRect)) << "so did the seek slider";
    EXPECT_TRUE(Differs(stopped, playing, visualRect)) << "the oscilloscope shows";
    EXPECT_FALSE(Differs(stopped, playing, listRect)) << "the playlist is the same";
    // The playlist's rectangle is not listed, so this covers it again along with the gaps between
    // the controls. The check before it is there to name the playlist when it fails.
    EXPECT_FALSE(DiffersElsewhere(stopped, playing, {timeRect, seekRect, visualRect}));
    EXPECT_TRUE(Differs(playing, playingLater, visualRect)) << "the oscilloscope moves";
    EXPECT_FALSE(DiffersElsewhere(playing, playingLater, {visualRect})) << "half a second: the same second";

    // Paused, the time and everything but the visual display hold still;
    // the display's fade runs on the animation clock, which is real time.
    TORVOSEProviders::SwitchPlaybackMode(opsPause);
    // Two more seconds of playing would have brought the time to 00:00:05, so a timer that ran on
    // through the pause would show up here.
    Advance(2000);
    const TShot paused = Shot();
    Advance(2000);
    const TShot pausedLater = Shot();
    EXPECT_FALSE(DiffersElsewhere(paused, pausedLater, {visualRect})) << "pause freezes the rest";
    // The last shot while playing against the first while paused: the switch itself must not
    // change the time either.
    EXPECT_FALSE(Differs(playingLater, paused, timeRect));
    EXPECT_EQ(time->DisplayText(), u"00:00:03");

    TORVOSEProviders::SwitchPlaybackMode(opsStop);
    // Long enough for a second timer that was still running to tick once and move the time off
    // zero.
    Advance(1000);
    const TShot stoppedAgain = Shot();
    X11Screenshot("preview-stopped");
    EXPECT_EQ(TORVOSEVisualProvider::Instance()->Visualization(), nullptr) << "the visualization is dropped";
    EXPECT_FALSE(Differs(stopped, stoppedAgain, timeRect)) << "the time is 0 again";
    EXPECT_FALSE(Differs(stopped, stoppedAgain, seekRect));
    // The visual display stays out of this comparison because its fade follows real time; the null
    // visualization above covers the stop for it.
    EXPECT_FALSE(DiffersElsewhere(stopped, stoppedAgain, {visualRect}));
    EXPECT_EQ(time->DisplayText(), u"00:00:00");
}
