#pragma once
// The player the preview pretends to have: it answers the equalizer bands,
// the track position and the fixed track duration through core messages,
// marks and play statistics for the file manager, the demo cover while the
// cover switch is on, and draws the built-in oscilloscope from recorded
// frames while the visualization switch is on. Nothing plays: the position
// moves only when something sets it.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/gfx/DC.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/Bridge/Bridge.Plugins.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/Services/Files/ORVO.FileManager.StatisticsLib.h"
#include "version3/SkinEditor/ORVO.AlbumArt.h"
#include "version3/SkinEditor/ORVO.Plugins.h"
#include "version3/SkinEditor/ORVO.Visualization.Service.h"
#include "version3/SkinEditor/ORVOSE.VisualData.h"
#include "version3/SkinEditor/PYX.Providers.Visual.h"

namespace v3 {

class TORVOPlaylistStorage;

inline constexpr Integer EmulatorBandCount = 18;
inline constexpr Single EmulatorTrackDuration = 320.0f;

// Hooked into the core's dispatcher, whose hook list holds it.
class TORVOSEPlayerEmulator : public TInterfacedObject, public virtual IORVOMessageHook {
    DECLARE_CLASS(TORVOSEPlayerEmulator, TInterfacedObject)
public:
    // 4111 (band in the high word, low word 0 get / 1 set), 4113 position,
    // 4114 duration. A band outside 0..17 answers E_INVALIDARG.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    Single Band(Integer AIndex) const { return FBands[AIndex]; }
    Single Position() const { return FPosition; }

private:
    void EqualizerBand(Integer AParam1, void* AParam2, HRESULT& AResult);
    void TrackPosition(Integer AParam1, void* AParam2, HRESULT& AResult);

    Single FBands[EmulatorBandCount] = {};
    Single FPosition = 0;
};

// The file manager's statistics library in the preview: every file has the
// same automatic mark and play history.
class TORVOSEFileLibraryEmulator : public TInterfacedObject, public virtual IORVOFileStatisticsLibrary {
    DECLARE_CLASS(TORVOSEFileLibraryEmulator, TInterfacedObject)
public:
    bool FileGetMark(const UnicodeString& AFileName, Single& AMark, bool& AIsSetByUser) override;
    bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) override;
    void FileSetMark(const UnicodeString& AFileName, Single AMark) override {}
};

// The core's album-art manager in the preview: the demo cover
// ("DEFAULTCOVERART") while the cover switch is on, none otherwise; the
// receiver is answered before the request returns.
class TORVOSEAlbumArtManagerEmulator : public TInterfacedObject, public virtual IORVOAlbumArtManager {
    DECLARE_CLASS(TORVOSEAlbumArtManagerEmulator, TInterfacedObject)
public:
    TORVOAlbumArtRequest RequestAlbumArt(TKUBCustomFileInfo* AFileInfo, IORVOAlbumArtReceiver* AReceiver,
                                         Byte AFlags) override;
    void CancelRequest(TORVOAlbumArtRequest) override {}
};

// The built-in visualization: a plug-in of the program's own, without a
// library, that draws through ORVOSE's native visual plug-in (which converts
// each frame) a fading oscilloscope of the left channel. It answers the
// embedded-visualization interface through an object it owns; its
// initialization, finalization and clicks do nothing.
class TORVOSEVisualPlugin : public TORVOCustomWrappedPlugin, private IBridgeNativeVisualHooks {
    DECLARE_CLASS(TORVOSEVisualPlugin, TORVOCustomWrappedPlugin)
public:
    // Waveform only, drawn when the display paints.
    static constexpr Integer Flags = 1;
    // Those alive, so that switching the visualization on and off shows
    // whether each one went.
    static Integer InstanceCount();

    TORVOSEVisualPlugin();
    ~TORVOSEVisualPlugin() override;

    // Its own interfaces, then the embedded visualization's.
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override;
    Integer GetCategories() override { return ORVOPluginCategoryVisual; }
    IORVOExtensionEmbeddedVisualization* Visualization() const;

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // The left channel as the plug-in sees it: times 127, truncated.
    const signed char* WaveForm() const { return FWaveForm; }

    // What answers the interface.
    class TEmbedded;

private:
    Integer NativeFlags() override { return Flags; }
    void NativeInitialize() override {}
    void NativeFinalize() override {}
    void NativeClick(Integer, Integer, Integer) override {}
    void NativeResize(Integer AWidth, Integer AHeight) override;
    // Nothing while the width is 0.
    void NativeRender(HDC DC, const TBridgeNativeVisualData& AData) override;

    Integer FWidth = 0;
    Integer FHeight = 0;
    signed char FWaveForm[512] = {};
    TEmbedded* FEmbedded = nullptr;
};

// The recorded frames of "DEFAULTVISUALDATA", in a loop: after the last
// whole frame comes the first again.
class TORVOSEDemoFrames {
public:
    // Raises the resource error when the program has no such resource.
    TORVOSEDemoFrames();
    void ReadFrame(TORVOVisualData& AData);

private:
    std::unique_ptr<TStream> FStream;
};

// "prvVisual": the visual provider fed with the recorded frames, which
// stand still while suspended.
class TORVOSEVisualProvider : public TPYXProviderVisual {
    DECLARE_CLASS(TORVOSEVisualProvider, TPYXProviderVisual)
public:
    // Suspended, with the first frame read. Raises the resource error
    // without the recorded frames.
    explicit TORVOSEVisualProvider(TComponent* AOwner);
    // Switches the visualization off first.
    ~TORVOSEVisualProvider() override;

    // The one that exists, or nil.
    static TORVOSEVisualProvider* Instance();
    bool Suspended() const { return FSuspended; }
    // On: the frames run, with the built-in oscilloscope unless a
    // visualization is there. Off: they stand still and the visualization
    // goes.
    void SwitchVisualization(bool AActive);

private:
    void ReadDemoFrame(TObject*, TORVOVisualData& AData);

    TORVOSEDemoFrames FFrames;
    // The built-in one while it shows; the visualization's wrapper only
    // refers to it.
    TORVOSEVisualPlugin* FBuiltIn = nullptr;
    bool FSuspended = true;
};

// Its shutdown frees the master scenes (which the application object would
// free only after every unit stopped) and turns the cover switch off; listed
// after every unit whose objects the scenes use.
extern const TUnit ORVOSEProvidersUnit;

// The preview's set-up; the master scenes' part is ORVOSE.Providers.
class TORVOSEProviders {
public:
    TORVOSEProviders() = delete;

    // Hooks the player into the core, registers the album-art manager and
    // gives the file manager its statistics library; once, before the
    // master scenes.
    static void InitializeEmulators();
    // The five master scenes, owned by the application object; once,
    // between the emulators and the demo data.
    static void RegisterMasterForms();
    // "Demo MP3" among the known formats, the demo playlists and the
    // playing file; once, after the master scenes.
    static void InitializeDemoData();
    // The demo track as "prvPlayingFileInfo"'s file, its cover asked anew.
    static void InitializePlayingFileInfo();
    // The cover switch: a change reloads the playing file.
    static void SetShowCoverArt(bool AValue);
    static bool GetShowCoverArt();
    // The visualization switch: the running line runs, and the built-in
    // oscilloscope plays the recorded frames in "prvVisual", or both stop.
    static void SwitchPlaybackMode(bool AActive);
    // "Playlist 1" to "Playlist 5", each active as it is made.
    static void CreateDemoPlaylists();
    // Ten demo tracks, the third playing, marks 2.5 (automatic) but for the
    // second (5, the user's) and the fourth (0, the user's, its file missing).
    static void FillDemoPlaylist(TORVOPlaylistStorage* AStorage);
};

} // namespace v3
