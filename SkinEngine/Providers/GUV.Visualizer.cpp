/*
 * Turns a fed sample stream into peaks, waveforms and band spectra. Feed appends to the cache;
 * Calculate copies the oldest frames to the work buffer, drops one hop from the cache and analyses
 * the copy after releasing the cache lock, so feeding waits just for the copy. FWorkBufferLock
 * guards the work buffer, the transform, the band offsets and the right channel offset; FCacheLock
 * guards the cache and the hop. Where both are needed, the work lock is taken first, and new code
 * must keep that order to avoid a deadlock.
 */
#include "SkinEngine/Providers/GUV.Visualizer.h"

#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TGUVVisualizer)

namespace {
// The 4-term Blackman-Harris window at the sample centres, in single precision.
const std::array<Single, GUVVisualizerWindow>& VisualizerWindow()
{
    // Built once, on the first call; the language makes this initialisation of a local static
    // thread-safe.
    static const std::array<Single, GUVVisualizerWindow> table = [] {
        std::array<Single, GUVVisualizerWindow> w{};
        for (Integer i = 0; i < GUVVisualizerWindow; ++i) {
            // The half-sample shift makes the window symmetric: entries i and 2047 - i match. It
            // runs from about 0.00006 at the edges (c near 0) to about 1 in the middle (c near
            // pi).
            const Single c = 2 * std::numbers::pi_v<Single> * (Single(i) + 0.5f) / Single(GUVVisualizerWindow);
            w[size_t(i)] = 0.35875f - 0.48829f * std::cos(c) + 0.14128f * std::cos(2 * c) - 0.01168f * std::cos(3 * c);
        }
        return w;
    }();
    return table;
}
} // namespace

TGUVVisualizer::TGUVVisualizer()
{
    SetBuffers(2, 4 * GUVVisualizerWindow, GUVVisualizerWindow);
    // 1024 bins over 22050 Hz have the same spacing as 2048 bins over 44100 Hz, so the offsets
    // index the transform directly.
    CalculateOffsets(FOutputOffsets.data(), GUVVisualizerBands, GUVVisualizerWindow / 2, 22050, true);
}

TGUVVisualizer::~TGUVVisualizer() = default;

void TGUVVisualizer::SetBuffers(Integer AChannels, Integer ACacheFrames, Integer AWorkFrames)
{
    // CalculateSpectra reads a full window from the work buffer without checking its size, so a
    // smaller one must be refused here.
    if (AWorkFrames < GUVVisualizerWindow)
        throw EArgumentOutOfRangeException(u"The work buffer holds fewer frames than one window");
    std::lock_guard work(FWorkBufferLock);
    std::lock_guard cache(FCacheLock);
    FCache = std::make_unique<TGUVSamples>(AChannels, ACacheFrames);
    FWorkBuffer = std::make_unique<TGUVSamples>(AChannels, AWorkFrames);
    // Keeps the offset inside the new frame: going from stereo to mono turns 1 into 0, and both
    // sides then read the same channel.
    FRightChannelOffset = std::min(FRightChannelOffset, FCache->Channels() - 1);
}

void TGUVVisualizer::SetRightChannelOffset(Integer AValue)
{
    std::lock_guard work(FWorkBufferLock);
    if (AValue < 0 || AValue >= FWorkBuffer->Channels())
        throw EArgumentOutOfRangeException(u"The right channel lies outside the frame");
    FRightChannelOffset = AValue;
}

void TGUVVisualizer::SetSkipCount(Integer AValue)
{
    std::lock_guard cache(FCacheLock);
    FSkipCount = std::max(AValue, 0);
}

void TGUVVisualizer::SetOutputOffsets(const TGUVVisualizerOffsets& AValue)
{
    // The whole array is checked before the assignment, so a bad entry leaves the old offsets in
    // force.
    for (Integer offset : AValue)
        if (offset < -1 || offset >= GUVVisualizerWindow)
            throw EArgumentOutOfRangeException(u"A band offset lies outside the transform");
    std::lock_guard work(FWorkBufferLock);
    FOutputOffsets = AValue;
}

void TGUVVisualizer::Feed(const Single* AFrames, Integer& ANumSamples)
{
    std::lock_guard cache(FCacheLock);
    FCache->LoadFrom(AFrames, ANumSamples);
}

void TGUVVisualizer::CalculateSpectra(const Single* AData, Integer AChannels, Integer ARight,
                                      TORVOVisualData* AOutput)
{
    const auto& window = VisualizerWindow();
    TComplex* buffer = FFFT.Buffer();
    for (Integer i = 0; i < GUVVisualizerWindow; ++i) {
        const Single w = window[size_t(i)];
        // Two real signals share one complex transform; the symmetry of a real signal's spectrum
        // lets them be separated afterwards.
        buffer[i] = {w * AData[i * AChannels], w * AData[i * AChannels + ARight]};
    }
    FFFT.Transform(false);
    // With z the transform of l + i r: L[k] = (z[k] + conj z[-k]) / 2 and
    // R[k] = (z[k] - conj z[-k]) / 2i; the mean's spectrum is (L + R) / 2.
    for (Integer j = 0; j < GUVVisualizerBands; ++j) {
        const Integer k = FOutputOffsets[size_t(j)];
        if (k < 0) {
            AOutput->Spectrum[0][j] = AOutput->Spectrum[1][j] = AOutput->Spectrum[2][j] = 0;
            continue;
        }
        // The modulo maps bin 0 onto itself; bin 1 pairs with 2047.
        const TComplex z = buffer[k], mirror = buffer[(GUVVisualizerWindow - k) % GUVVisualizerWindow];
        const TComplex left{(z.Re + mirror.Re) * 0.5f, (z.Im - mirror.Im) * 0.5f};
        const TComplex right{(z.Im + mirror.Im) * 0.5f, (mirror.Re - z.Re) * 0.5f};
        // Averages the complex values rather than the magnitudes, so channels in opposite phase
        // cancel as they would in a mono mix.
        const TComplex mean{(left.Re + right.Re) * 0.5f, (left.Im + right.Im) * 0.5f};
        AOutput->Spectrum[0][j] = left.Module();
        AOutput->Spectrum[1][j] = right.Module();
        AOutput->Spectrum[2][j] = mean.Module();
    }
}

bool TGUVVisualizer::Calculate(TORVOVisualData* AData)
{
    std::lock_guard work(FWorkBufferLock);
    {
        std::lock_guard cache(FCacheLock);
        // Waits for a full work buffer, so the cache capacity must be at least that large for a
        // result to come.
        if (FCache->Used() < FWorkBuffer->Size())
            return false;
        // Resets the used count, without which the work buffer would still be full and take no
        // frames.
        FWorkBuffer->Flush(false);
        Integer frames = FWorkBuffer->Size();
        FWorkBuffer->LoadFrom(FCache->Data(), frames);
        // Removes the hop, not the window: with 2048 frames and a hop of 1024, half of them are
        // analysed again next time. A hop of 0 repeats the same frames.
        FCache->Remove(FSkipCount);
    }
    const Single* data = FWorkBuffer->Data();
    const Integer channels = FWorkBuffer->Channels(), right = FRightChannelOffset;
    auto left = [&](Integer i) { return data[i * channels]; };
    auto rightAt = [&](Integer i) { return data[i * channels + right]; };
    AData->Peaks[0] = AData->Peaks[1] = 0;
    // Peaks cover these 512 frames, not the whole window behind the spectra.
    for (Integer i = 0; i < GUVVisualizerWaveform; ++i) {
        const Single l = left(i), r = rightAt(i);
        AData->Waveform[0][i] = l;
        AData->Waveform[1][i] = r;
        AData->Peaks[0] = std::max(AData->Peaks[0], std::fabs(l));
        AData->Peaks[1] = std::max(AData->Peaks[1], std::fabs(r));
    }
    CalculateSpectra(data, channels, right, AData);
    return true;
}

void TGUVVisualizer::CalculateOffsets(Integer* AOffsets, Integer ATargetArraySize, Integer ASourceArraySize,
                                      Integer ASampleRate, bool ALogarithmic)
{
    const Single logRange = std::exp(5.9f) - 1;
    for (Integer i = 0; i < ATargetArraySize; ++i) {
        Single a = Single(i) / Single(ATargetArraySize);
        // Gives low frequencies more bands: band 128 of 256 has a = 0.5, which becomes about
        // 0.0497 and so 1013 Hz instead of 10010 Hz.
        if (ALogarithmic)
            a = (std::exp(5.9f * a) - 1) / logRange;
        const Integer f = Integer(std::trunc(a * 19980)) + 20;
        AOffsets[i] = MulDiv(f, ASourceArraySize, ASampleRate);
    }
    // Reached when the bins span less than the top frequency: with 1024 bins over 8000 Hz, a band
    // at 8000 Hz gives 1024 and becomes -1.
    for (Integer i = 0; i < ATargetArraySize; ++i)
        if (AOffsets[i] >= ASourceArraySize)
            AOffsets[i] = -1;
}
