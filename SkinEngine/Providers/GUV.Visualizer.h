#pragma once
// The visualizer: a sliding window of 2048 frames of a sample stream turned
// into one visual-data record (peaks, three spectra of 256 bands, two
// waveforms of 512 samples), and the mapping of display bands to spectrum
// bins. One thread may feed the cache while another calculates.
#include <array>
#include <memory>

#include "Core/ORVO.Plugins.Types.h"
#include "NUX/Base/NUX.Math.Complex.h"
#include "NUX/Base/NUX.Threading.h"
#include "SkinEngine/Providers/GUV.Data.h"

inline constexpr Integer GUVVisualizerWindow = 2048;
inline constexpr Integer GUVVisualizerBands = 256;
inline constexpr Integer GUVVisualizerWaveform = 512;

// The transform bin of each output band, or -1 for none.
using TGUVVisualizerOffsets = std::array<Integer, GUVVisualizerBands>;

class TGUVVisualizer : public TObject {
    DECLARE_CLASS(TGUVVisualizer, TObject)
public:
    // Stereo, a cache of 8192 frames, a work buffer of one window, a hop of
    // 1024 frames and logarithmic bands over 20 Hz..20 kHz of a 44.1 kHz
    // stream.
    TGUVVisualizer();
    ~TGUVVisualizer() override;

    // New empty blocks; a work buffer below 2048 frames raises
    // EArgumentOutOfRangeException.
    void SetBuffers(Integer AChannels, Integer ACacheFrames, Integer AWorkFrames);
    // Within 0..Channels-1, else EArgumentOutOfRangeException.
    void SetRightChannelOffset(Integer AValue);
    // Frames dropped from the cache after each analysis; at least 0.
    void SetSkipCount(Integer AValue);
    // Each within -1..2047, else EArgumentOutOfRangeException.
    void SetOutputOffsets(const TGUVVisualizerOffsets& AValue);

    // Appends up to ANumSamples interleaved frames to the cache under its lock;
    // ANumSamples becomes the count taken.
    void Feed(const Single* AFrames, Integer& ANumSamples);
    // Analyses the oldest frames when the cache holds a work buffer's worth;
    // false (and AData untouched) otherwise. Reserved is not written.
    bool Calculate(TORVOVisualData* AData);

    // ATargetArraySize offsets: frequencies 20 + Trunc(a x 19980) Hz for
    // a = i / N (or its logarithmic spread) as bins of ASourceArraySize bins
    // over ASampleRate Hz; bins at or above the source size become -1.
    static void CalculateOffsets(Integer* AOffsets, Integer ATargetArraySize, Integer ASourceArraySize,
                                 Integer ASampleRate, bool ALogarithmic);

    TGUVSamples* Cache() const { return FCache.get(); }
    TNUXCriticalSection* CacheLock() { return &FCacheLock; }
    Integer SkipCount() const { return FSkipCount; }

private:
    // The spectra of both channels and of their mean from one transform: the
    // left channel goes in as the real part and the right as the imaginary.
    void CalculateSpectra(const Single* AData, Integer AChannels, Integer ARight, TORVOVisualData* AOutput);

    std::unique_ptr<TGUVSamples> FCache;
    TNUXCriticalSection FCacheLock;
    std::unique_ptr<TGUVSamples> FWorkBuffer;
    TNUXCriticalSection FWorkBufferLock;
    TFastFourierTransform FFFT{fs2048};
    TGUVVisualizerOffsets FOutputOffsets;
    Integer FRightChannelOffset = 1;
    Integer FSkipCount = 1024;
};
