#pragma once
// The player the preview pretends to have: it answers the equalizer bands,
// the track position and the fixed track duration through core messages,
// marks and play statistics for the file manager, and draws the built-in
// oscilloscope from recorded frames. Nothing plays: the position moves only
// when something sets it.
#include <memory>

#include "platform/classes/Stream.h"
#include "platform/gfx/DC.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/Services/ORVO.FileManager.StatisticsLib.h"
#include "version3/SkinEditor/ORVOSE.VisualData.h"

namespace v3 {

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

// The built-in visualization: a fading oscilloscope of the left channel.
// It has no module, so its initialization, finalization and clicks do
// nothing.
class TORVOSEVisualPlugin : public TInterfacedObject {
    DECLARE_CLASS(TORVOSEVisualPlugin, TInterfacedObject)
public:
    // Waveform only, drawn when the display paints.
    static constexpr Integer Flags = 1;
    static constexpr Integer MaxWidth = 800, MaxHeight = 600;

    void Resize(Integer AWidth, Integer AHeight);
    // Nothing while the width is 0.
    void Draw(HDC DC, const TORVOVisualData& AData);

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }
    // The left channel as the plug-in sees it: times 127, truncated.
    const signed char* WaveForm() const { return FWaveForm; }

private:
    Integer FWidth = 0;
    Integer FHeight = 0;
    signed char FWaveForm[512] = {};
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

} // namespace v3
