#pragma once
// Single-precision complex numbers and an in-place radix-2 fast Fourier
// transform. The bit-reversal and twiddle tables are built once per power
// and direction and shared by every transform of the process; a transform
// runs on split real and imaginary arrays so that its butterflies vectorise.
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform/classes/Object.h"
#include "platform/classes/TypeInfo.h"

inline constexpr const char16_t* SFFTBufferLengthTooLong = u"Buffer length too long";

struct TComplex {
    Single Re = 0;
    Single Im = 0;

    // The magnitude, computed in double precision.
    Single Module() const { return Single(std::sqrt(Double(Re) * Re + Double(Im) * Im)); }
    // ACount zero values.
    static std::vector<TComplex> AllocArray(Integer ACount) { return std::vector<TComplex>(size_t(std::max(ACount, 0))); }
};
using PComplexArray = TComplex*;

// Ordinal k gives 2^(k + 2) points.
DECLARE_ENUM(TFFTSize, fs4, fs8, fs16, fs32, fs64, fs128, fs256, fs512, fs1024, fs2048, fs4096, fs8192, fs16384)

inline constexpr Integer FFTMaxPower = 15;

using TFFTReorderData = std::vector<Integer>;
using TFFTRotateOperator = std::vector<TComplex>;

// What a transform of one power reads: the full bit-reversal order and the
// forward twiddles of every stage, split into real and imaginary parts.
// Stage q's 2^q twiddles start at 2^q - 1.
struct TFFTPlan {
    std::vector<Integer> Order;
    std::vector<Single> TwiddleRe;
    std::vector<Single> TwiddleIm;
};

// The process-wide tables, indexed by power 0..15. Every table is built once,
// on first request and on any thread; it lives as long as the process.
class TFastFourierTransformHelper : public TObject {
    DECLARE_CLASS(TFastFourierTransformHelper, TObject)
public:
    static TFastFourierTransformHelper& Instance();

    // Entry i is i with its APower bits reversed; the last entry stays 0.
    const TFFTReorderData& GetReorderMap(Integer APower);
    // w_k = cos(k pi / n) + i s sin(k pi / n), k = 0..n-1, n = 2^APower,
    // s = -1 for the inverse direction; the lower powers are built with it.
    const TFFTRotateOperator& GetRotateOperator(Integer APower, bool AInverse);
    // Built from the two tables above, so every transform keeps their values.
    const TFFTPlan& GetPlan(Integer APower);

private:
    template <class T>
    struct TLazy {
        std::once_flag Once;
        T Value;
    };
    std::array<TLazy<TFFTReorderData>, FFTMaxPower + 1> FReorderDataMap;
    std::array<TLazy<TFFTRotateOperator>, FFTMaxPower + 1> FRotateOperatorMapForward;
    std::array<TLazy<TFFTRotateOperator>, FFTMaxPower + 1> FRotateOperatorMapInverse;
    std::array<TLazy<TFFTPlan>, FFTMaxPower + 1> FPlans;
};

class TFastFourierTransform : public TObject {
    DECLARE_CLASS(TFastFourierTransform, TObject)
public:
    explicit TFastFourierTransform(TFFTSize ASize);

    // A power outside 0..15 raises Exception "Buffer length too long"; the
    // buffer holds at least the 2^APower values the transform works on.
    virtual void Initialize(Integer APowerOfTwo, Integer ABufferLength);
    // The first 2^p values of the buffer in place: forward computes
    // X[k] = sum x[n] e^(+2 pi i k n / N) unscaled, inverse scales by 1/N.
    virtual void Transform(bool AInverse);
    void Flush();

    TComplex* Buffer() { return FBuffer.data(); }
    Integer BufferLength() const { return Integer(FBuffer.size()); }
    Integer Count() const { return FCount; }

private:
    std::vector<TComplex> FBuffer;
    Integer FPowerOfTwo = 0;
    Integer FCount = 1;
    const TFFTPlan* FPlan = nullptr;
    // The working copy of the buffer's first 2^p values, split.
    std::vector<Single> FRe;
    std::vector<Single> FIm;
};
