// The playing track's waveform on a real X display: a tracking slider bound
// to "prvPlayingFileInfo" draws the region that the waveform extension's
// peaks give. Runs with ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY
// names (the SkinEngineX11 entry); ORVO_SCREENSHOT_DIR keeps a screenshot.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Core.Services.Adapters.Classes.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/SkinEngine/Controls/PYX.ControlFramesTestSupport.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Answers a file-info request before returning, with null for both arguments, so no later art
// callback can arrive while the waveform is being checked. The request number is 0 and
// CancelRequest does nothing, as no request stays open.
class TWaveX11AlbumArt : public TInterfacedObjectEx, public virtual IORVOAlbumArtManager {
    DECLARE_CLASS(TWaveX11AlbumArt, TInterfacedObjectEx)
public:
    TORVOAlbumArtRequest RequestAlbumArtForFileInfo(TKUBCustomFileInfo*, IORVOAlbumArtReceiver* AReceiver,
                                                    TORVOAlbumArtManagerOptions*) override
    {
        AReceiver->ReceiveAlbumArt(nullptr, nullptr);
        return 0;
    }
    void RequestAlbumArt(const UnicodeString&, TKUBCustomFileInfo*, Integer, TORVOAlbumArtManagerOptions*,
                         IORVOAlbumArtReceiver*) override
    {
    }
    void CancelRequest(TORVOAlbumArtRequest, IUnknown*) override {}
    TORVOAlbumArtManagerOptions* GetOptions() override { return nullptr; }
};

// A sine-shaped envelope: loud in the middle of the file, quiet at its ends.
class TWaveX11Provider : public TComObject<IORVOExtensionWaveformProvider> {
public:
    // Fills the ACount peaks from their index alone; the file name is not read. The sine's
    // argument stays below pi, so no value is negative and the cast to Word cannot wrap. In the
    // middle the envelope is 1 and the wobble 0.6 to 1.0, which puts the second value between
    // 18000 and 30000; at index 0 both values are 0.
    HRESULT Calculate(IORVOString*, IORVOTaskOwner*, TORVOWaveformPeakInfo* APeaks, Integer ACount) override
    {
        for (Integer i = 0; i < ACount; ++i) {
            const Double envelope = std::sin(3.14159265 * i / ACount);
            const Double wobble = 0.6 + 0.4 * std::fabs(std::sin(i / 40.0));
            APeaks[i] = TORVOWaveformPeakInfo{Word(20000 * envelope * wobble), Word(30000 * envelope * wobble)};
        }
        return S_OK;
    }
};

} // namespace

IMPLEMENT_CLASS(TWaveX11AlbumArt, [](TClassBuilder<TWaveX11AlbumArt>& c) { c.Implements<IORVOAlbumArtManager>(); })

namespace {

class PYXPlayingFileInfoX11Test : public testing::Test {
protected:
    // The skip comes first, so nothing is created without a display. The profile folder carries
    // the process id, which keeps parallel runs apart, and the configuration is initialised on it
    // before the units start. The album art service is registered last, once the units run.
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        Profile = std::filesystem::temp_directory_path() / ("pyx-waveform-x11-" + std::to_string(getpid()));
        std::filesystem::create_directories(Profile);
        CoreConfigInitialize(Profile.u16string());
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsDesktopUnit,
                    &ORVOCoreServicesAdaptersUnit, &ORVOCoreServicesAdaptersClassesUnit, &KUBSubTitlesUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOLyricsServiceUnit,
                    &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXSceneUnit,
                    &PYXSceneControllerUnit, &PYXManagerUnit, &PYXControlsSlidersUnit,
                    &PYXProvidersPlayingFileInfoUnit});
        AlbumArt = TComPtr<IUnknown>(static_cast<IORVOAlbumArtManager*>(New<TWaveX11AlbumArt>()));
        CoreInstance()->RegisterService(AlbumArt.Get());
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. With the X11 unit not started there is no
        // scene, service or configuration to undo.
        if (!IsUnitStarted(&X11Unit))
            return;
        // Undoes SetUp backwards: the scene, then the service, then the units and the
        // configuration. The art reference is dropped while the units still run, and the folder
        // goes last.
        SkinEngineManager()->Clear();
        Free(Main);
        CoreInstance()->UnregisterService(AlbumArt.Get());
        AlbumArt = nullptr;
        StopUnits();
        CoreConfigFinalize();
        std::filesystem::remove_all(Profile);
    }
    // Runs ms / 10 rounds, so 600 gives 60. A round serves the calls queued for the main thread,
    // empties the message queue and sleeps 10 ms, which makes ms a lower bound for the time spent.
    // A value below 10 does nothing.
    static void PumpFor(Integer ms)
    {
        for (Integer i = 0; i < ms / 10; ++i) {
            TNUXMainThread::CheckSynchronize();
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                DispatchMessage(&msg);
            Sleep(10);
        }
    }
    // Reads one pixel in screen coordinates and cuts off the top byte, so results compare with
    // plain 0xRRGGBB values. A failed capture fails the expectation and an empty one yields 0,
    // which is black.
    static uint32_t RootPixel(Integer x, Integer y)
    {
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(WindowBackend().CaptureScreen(RECT{x, y, x + 1, y + 1}, pixels));
        return pixels.empty() ? 0 : pixels[0] & 0xFFFFFF;
    }

    TPYXMainScene* Main = nullptr;
    TComPtr<IUnknown> AlbumArt;
    std::filesystem::path Profile;
};

TEST_F(PYXPlayingFileInfoX11Test, ATrackingSliderDrawsThePlayingFilesWaveform)
{
    TPYXProviderPlayingFileInfo* provider = TPYXProviderPlayingFileInfo::Instance();
    auto wave = MakeCom<TWaveX11Provider>();
    // Registered before the track is loaded, so the peaks can come from this provider. The test
    // writes no Song.mp3; the name just gives the track an identity.
    CoreInstance()->RegisterExtension(IORVOServiceWaveform::IID, static_cast<IORVOExtensionWaveformProvider*>(wave.Get()));
    TKUBFileInfo track;
    track.SetFileName(Utf8ToString((Profile / "Song.mp3").string()));
    provider->LoadFileInfoFromTag(&track);

    Main = New<TPYXMainScene>(SkinEngineManager(), 0);
    auto* body = New<TPYXLayoutContainer>(nullptr);
    body->SetAlignment(laClient);
    body->SetAutoSize(false);
    body->SizeMinimal()->SetValue(TSize{320, 60});
    body->Color()->SetValue(0xFF202020);
    body->SetParent(Main->Layout());
    auto* slider = New<TPYXSliderHorizontal>(nullptr);
    slider->PlaceInfo()->SetAnchors({akLeft, akTop});
    slider->PlaceInfo()->Margins()->SetValue(TRect{10, 10, 0, 0});
    slider->PlaceInfo()->Size()->SetValue(TSize{300, 40});
    // Both frames have the same colour, so a pixel outside the waveform reads 0x303848 whichever
    // frame is painted.
    FillTextureFrames(slider->Skin(), TSize{4, 40}, {0xFF303848, 0xFF303848});
    slider->Waveform()->Color()->SetValue(0xFF40C0FF);
    slider->SetParent(body);
    slider->Bindings()->LinkAdd(provider, u"Waveform", u"Waveform");
    Main->SetBounds(100, 100, 320, 60);
    Main->SetVisible(true);
    PumpFor(600);
    // A handle of zero means there is no task to wait for. The wait covers the calculation alone;
    // the pump after it lets the main thread take the result and repaint before pixels are read.
    if (const TNUXTaskHandle task = provider->Waveform()->TaskHandle())
        TaskDispatcher()->WaitFor(task);
    PumpFor(400);

    EXPECT_TRUE(provider->Waveform()->PeaksState().Contains(pfiwsAssigned));
    // The middle of the file rises almost to the top; its start stays flat.
    EXPECT_EQ(RootPixel(100 + 10 + 150, 100 + 10 + 20), 0x40C0FFu) << "the centre line in the middle";
    EXPECT_EQ(RootPixel(100 + 10 + 150, 100 + 10 + 6), 0x40C0FFu) << "a loud peak";
    // The slider starts at screen point (110, 110). One pixel into its 300 the envelope is about
    // 0.01, so the larger peak is at most about 314 of 30000 and cannot reach 14 pixels above the
    // centre line.
    EXPECT_EQ(RootPixel(100 + 10 + 1, 100 + 10 + 6), 0x303848u) << "the quiet start shows the track";
    X11Screenshot("playing-file-waveform");
    CoreInstance()->UnregisterExtension(static_cast<IORVOExtensionWaveformProvider*>(wave.Get()));
}

} // namespace
