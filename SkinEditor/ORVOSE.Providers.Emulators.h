#pragma once
// The preview's stand-ins for the player's engines, each answering at once
// without touching the disk or the network: the audio engine (a core message
// hook that plays a demo track of 320 seconds in one-second steps and starts
// again at 0), the album-art manager, a waveform calculator, the music
// library the file manager asks for marks, and an oscilloscope drawn from
// recorded visual data.
#include <array>
#include <memory>
#include <vector>

#include "Core/ORVO.Core.Messages.h"
#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Core/ORVO.Plugins.Visual.h"
#include "Media/ORVO.FileManager.h"
#include "MusicLibrary/ORVO.AlbumArt.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.Waveform.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "SkinEngine/Providers/PYX.Providers.h"
#include "platform/classes/Resources.h"

struct IORVOSEPlayerEmulator : virtual IUnknown {
    DECLARE_INTERFACE(IORVOSEPlayerEmulator, IUnknown, "{778EA83F-76A7-434A-937D-80EDEB5E3C98}")
    virtual TGUVPlaybackState GetState() = 0;
    virtual void ChangeState(TGUVPlaybackState AState) = 0;
};

inline constexpr Single ORVOSEEmulatedDuration = 320.0f;
inline constexpr Integer ORVOSEEmulatedBandCount = 18;

class TORVOSEPlayerEmulator : public TNUXInterfacedObject,
                              public virtual IORVOMessageHook,
                              public virtual IORVOSEPlayerEmulator {
    DECLARE_CLASS(TORVOSEPlayerEmulator, TNUXInterfacedObject)
public:
    TORVOSEPlayerEmulator();
    ~TORVOSEPlayerEmulator() override;

    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    TGUVPlaybackState GetState() override { return FState; }
    void ChangeState(TGUVPlaybackState AState) override;

    Single Position() const { return FPosition; }
    TNUXTimer* Timer() const { return FTimer; }

private:
    HRESULT HandleEqualizerBand(Integer AParam1, void* AParam2);
    void ChangePosition(Single AValue);
    void TimerTick(TObject* ASender);

    std::array<Single, ORVOSEEmulatedBandCount> FEQBands{};
    Single FPosition = 0;
    TGUVPlaybackState FState = opsStop;
    TNUXTimer* FTimer;
};

// The music library the file manager asks for marks and play counts: every
// file has the mark 4.5 (automatic) and 80 plays, and nothing is stored.
class TORVOSEFileLibraryEmulator : public TNUXInterfacedObject, public virtual IORVOMusicLibrary {
    DECLARE_CLASS(TORVOSEFileLibraryEmulator, TNUXInterfacedObject)
public:
    bool FileGetInfo(const UnicodeString&, TKUBCustomFileInfo*) override { return false; }
    bool FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark) override;
    bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) override;
    void FileSetMark(const UnicodeString&, Single) override {}
    void FileUpdate(TKUBCustomFileInfo*) override {}
};

// While the demo plays (or pauses) album art is the default cover.
bool ORVOSEDemoPlaying();
void ORVOSESetDemoPlayingFlag(bool AValue);
// "DEFAULTCOVERART", read on first use; the same object every time.
IORVOImageContainer* ORVOSEDefaultCoverImage();
void ORVOSEReleaseDefaultCoverImage();

// Every request is answered before it returns, with the default cover while
// the demo plays and with no cover otherwise.
class TORVOSEAlbumArtManagerEmulator : public TNUXInterfacedObject, public virtual IORVOAlbumArtManager {
    DECLARE_CLASS(TORVOSEAlbumArtManagerEmulator, TNUXInterfacedObject)
public:
    TORVOAlbumArtRequest RequestAlbumArtForFileInfo(TKUBCustomFileInfo*, IORVOAlbumArtReceiver* AReceiver,
                                                    TORVOAlbumArtManagerOptions*) override;
    void RequestAlbumArt(const UnicodeString&, TKUBCustomFileInfo*, Integer, TORVOAlbumArtManagerOptions*,
                         IORVOAlbumArtReceiver* AReceiver) override;
    void CancelRequest(TORVOAlbumArtRequest, IUnknown*) override {}
    TORVOAlbumArtManagerOptions* GetOptions() override { return nullptr; }

private:
    static void Answer(IORVOAlbumArtReceiver* AReceiver);
};

// Random peaks for any file; runs on the calculator's worker thread.
class TORVOSEWaveformProvider : public TNUXInterfacedObject, public virtual IORVOExtensionWaveformProvider {
    DECLARE_CLASS(TORVOSEWaveformProvider, TNUXInterfacedObject)
public:
    HRESULT Calculate(IORVOString*, IORVOTaskOwner*, TORVOWaveformPeakInfo* APeaks, Integer ACount) override;
};

// The built-in oscilloscope: the left channel's waveform as a silver line
// over the earlier frames, which fade under a translucent black.
class TORVOSEVisualPlugin : public TORVOCustomNativeVisualPlugin {
    DECLARE_CLASS(TORVOSEVisualPlugin, TORVOCustomNativeVisualPlugin)
public:
    TORVOSEVisualPlugin() : TORVOCustomNativeVisualPlugin(0) {}

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // Where the line goes from (0, middle): one point per pixel column, at
    // the column's last sample, a full-scale sample reaching half the
    // half-height.
    static std::vector<TPoint> ScopePoints(const signed char (&AWave)[512], Integer AWidth, Integer AHeight);

protected:
    // The waveform only.
    Integer VisualFlags() override { return 1; }
    void VisualResize(Integer AWidth, Integer AHeight) override
    {
        FWidth = AWidth;
        FHeight = AHeight;
    }
    void VisualRender(HDC DC) override;

private:
    Integer FWidth = 0;
    Integer FHeight = 0;
};

inline constexpr Integer ORVOSEVisualFrameCount = 128;

// "prvVisual" of the preview: plays the recorded frames of
// "DEFAULTVISUALDATA" in a loop, frozen while suspended.
class TORVOSEVisualProvider : public TPYXProviderVisual {
    DECLARE_CLASS(TORVOSEVisualProvider, TPYXProviderVisual)
public:
    // Suspended, with the first frame in the record.
    explicit TORVOSEVisualProvider(TComponent* AOwner);
    // Stops the demo first, so the built-in visualization goes before it.
    void BeforeDestruction() override;
    // Nil while none exists.
    static TORVOSEVisualProvider* Instance();

    bool Suspended() const { return FSuspended; }
    void SetSuspended(bool AValue) { FSuspended = AValue; }
    // The frame handler: the next recorded frame, the first after the last.
    void ReadFrame(TObject* ASender, TORVOVisualData& AData);

private:
    std::unique_ptr<TResourceStream> FData;
    bool FSuspended = false;
};
