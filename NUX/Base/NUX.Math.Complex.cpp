#include "NUX/Base/NUX.Math.Complex.h"

#include <cmath>
#include <numbers>

#include "platform/rtl/Exceptions.h"

IMPLEMENT_CLASS(TFastFourierTransformHelper)
IMPLEMENT_CLASS(TFastFourierTransform)

// --- Tables -------------------------------------------------------------------------

TFastFourierTransformHelper& TFastFourierTransformHelper::Instance()
{
    static TFastFourierTransformHelper helper; // built once, whichever thread comes first
    return helper;
}

const TFFTReorderData& TFastFourierTransformHelper::GetReorderMap(Integer APower)
{
    auto& entry = FReorderDataMap.at(size_t(APower));
    std::call_once(entry.Once, [&] {
        const Integer n = 1 << APower;
        entry.Value.assign(size_t(n), 0);
        Integer j = 0;
        for (Integer i = 0; i < n - 1; ++i) {
            entry.Value[size_t(i)] = j;
            Integer m = n / 2;
            while (m >= 1 && m <= j) {
                j -= m;
                m /= 2;
            }
            j += m;
        }
    });
    return entry.Value;
}

const TFFTRotateOperator& TFastFourierTransformHelper::GetRotateOperator(Integer APower, bool AInverse)
{
    auto& map = AInverse ? FRotateOperatorMapInverse : FRotateOperatorMapForward;
    const Double sign = AInverse ? -1.0 : 1.0;
    for (Integer p = APower; p >= 0; --p) {
        auto& entry = map.at(size_t(p));
        std::call_once(entry.Once, [&] {
            const Integer n = 1 << p;
            const Double angle = std::numbers::pi / n;
            const Double stepRe = std::cos(angle), stepIm = sign * std::sin(angle);
            entry.Value.resize(size_t(n));
            Double re = 1, im = 0;
            for (Integer k = 0; k < n; ++k) {
                entry.Value[size_t(k)] = {Single(re), Single(im)};
                const Double nextRe = re * stepRe - im * stepIm;
                im = re * stepIm + im * stepRe;
                re = nextRe;
            }
        });
    }
    return map[size_t(APower)].Value;
}

const TFFTPlan& TFastFourierTransformHelper::GetPlan(Integer APower)
{
    auto& entry = FPlans.at(size_t(APower));
    std::call_once(entry.Once, [&] {
        const Integer n = 1 << APower;
        TFFTPlan& plan = entry.Value;
        plan.Order = GetReorderMap(APower);
        plan.Order.back() = n - 1; // all ones reverses to itself
        for (Integer q = 0; q < APower; ++q)
            for (const TComplex& w : GetRotateOperator(q, false)) {
                plan.TwiddleRe.push_back(w.Re);
                plan.TwiddleIm.push_back(w.Im);
            }
    });
    return entry.Value;
}

// --- Transform ----------------------------------------------------------------------

TFastFourierTransform::TFastFourierTransform(TFFTSize ASize)
{
    Initialize(Integer(ASize) + 2, 4 << Integer(ASize));
}

void TFastFourierTransform::Initialize(Integer APowerOfTwo, Integer ABufferLength)
{
    if (APowerOfTwo < 0 || APowerOfTwo > FFTMaxPower)
        throw Exception(SFFTBufferLengthTooLong);
    FPowerOfTwo = APowerOfTwo;
    FCount = 1 << APowerOfTwo;
    FBuffer = TComplex::AllocArray(std::max(ABufferLength, FCount));
    FPlan = &TFastFourierTransformHelper::Instance().GetPlan(APowerOfTwo);
    FRe.assign(size_t(FCount), 0);
    FIm.assign(size_t(FCount), 0);
}

void TFastFourierTransform::Flush() { std::fill(FBuffer.begin(), FBuffer.end(), TComplex{}); }

namespace {
// The reordering and the first two stages at once: their twiddles are 1
// and i, so a block of four needs no multiplication. The conjugate of the
// input is taken for the inverse (ASign -1).
void ReorderAndFirstTwoStages(const TComplex* x, const Integer* order, Single sign, Single* __restrict re,
                              Single* __restrict im, Integer n)
{
    for (Integer block = 0; block < n; block += 4) {
        const TComplex& x0 = x[order[block]];
        const TComplex& x1 = x[order[block + 1]];
        const TComplex& x2 = x[order[block + 2]];
        const TComplex& x3 = x[order[block + 3]];
        const Single i0 = sign * x0.Im, i1 = sign * x1.Im, i2 = sign * x2.Im, i3 = sign * x3.Im;
        const Single sumRe01 = x0.Re + x1.Re, sumIm01 = i0 + i1;
        const Single difRe01 = x0.Re - x1.Re, difIm01 = i0 - i1;
        const Single sumRe23 = x2.Re + x3.Re, sumIm23 = i2 + i3;
        // (x2 - x3) turned by i
        const Single turnRe = i3 - i2, turnIm = x2.Re - x3.Re;
        re[block] = sumRe01 + sumRe23;
        im[block] = sumIm01 + sumIm23;
        re[block + 2] = sumRe01 - sumRe23;
        im[block + 2] = sumIm01 - sumIm23;
        re[block + 1] = difRe01 + turnRe;
        im[block + 1] = difIm01 + turnIm;
        re[block + 3] = difRe01 - turnRe;
        im[block + 3] = difIm01 - turnIm;
    }
}

// The twiddles of one stage, split.
struct TStagePair {
    const Single* __restrict WRe;
    const Single* __restrict WIm;
};

// A vector copy for the processors that have it, chosen at load time. No
// copy may fuse a multiply and an add: every processor must give the same
// bits, which the committed visual data of the preview relies on.
// The loop's arrays never overlap; only GCC takes the hint.
#if defined(__clang__)
#define ORVO_FFT_NO_ALIASING
#else
#define ORVO_FFT_NO_ALIASING _Pragma("GCC ivdep")
#endif

// Under the race checker none: a clone's resolver runs at load time, before
// the checker's run time that its instrumented code calls is up.
#if defined(__SANITIZE_THREAD__)
#define ORVO_FFT_KERNEL
#else
#define ORVO_FFT_KERNEL __attribute__((target_clones("avx2", "default")))
#endif

// One butterfly pass over blocks of 2 * half.
ORVO_FFT_KERNEL void Stage(Single* __restrict re, Single* __restrict im, Integer n, Integer half, TStagePair w)
{
    for (Integer block = 0; block < n; block += 2 * half) {
        Single* __restrict loRe = re + block;
        Single* __restrict loIm = im + block;
        Single* __restrict hiRe = loRe + half;
        Single* __restrict hiIm = loIm + half;
        // The halves never overlap: telling the compiler lets it vectorise
        // the butterflies.
        ORVO_FFT_NO_ALIASING
        for (Integer k = 0; k < half; ++k) {
            const Single tRe = hiRe[k] * w.WRe[k] - hiIm[k] * w.WIm[k];
            const Single tIm = hiRe[k] * w.WIm[k] + hiIm[k] * w.WRe[k];
            hiRe[k] = loRe[k] - tRe;
            hiIm[k] = loIm[k] - tIm;
            loRe[k] += tRe;
            loIm[k] += tIm;
        }
    }
}

// Two stages in one pass over each block of 4 * half: the butterflies of
// both, in the order of two single passes, with half the loads and stores.
// A FixedHalf other than 0 is the half, known to the compiler.
template <Integer FixedHalf>
[[gnu::always_inline]] inline void TwoStagesOf(Single* __restrict re, Single* __restrict im, Integer n, Integer half,
                                               TStagePair first, TStagePair second)
{
    if constexpr (FixedHalf != 0)
        half = FixedHalf;
    for (Integer block = 0; block < n; block += 4 * half) {
        Single* __restrict aRe = re + block;
        Single* __restrict aIm = im + block;
        Single* __restrict bRe = aRe + half;
        Single* __restrict bIm = aIm + half;
        Single* __restrict cRe = bRe + half;
        Single* __restrict cIm = bIm + half;
        Single* __restrict dRe = cRe + half;
        Single* __restrict dIm = cIm + half;
        ORVO_FFT_NO_ALIASING
        for (Integer k = 0; k < half; ++k) {
            const Single w1Re = first.WRe[k], w1Im = first.WIm[k];
            const Single bwRe = bRe[k] * w1Re - bIm[k] * w1Im, bwIm = bRe[k] * w1Im + bIm[k] * w1Re;
            const Single dwRe = dRe[k] * w1Re - dIm[k] * w1Im, dwIm = dRe[k] * w1Im + dIm[k] * w1Re;
            const Single a1Re = aRe[k] + bwRe, a1Im = aIm[k] + bwIm;
            const Single b1Re = aRe[k] - bwRe, b1Im = aIm[k] - bwIm;
            const Single c1Re = cRe[k] + dwRe, c1Im = cIm[k] + dwIm;
            const Single d1Re = cRe[k] - dwRe, d1Im = cIm[k] - dwIm;
            const Single w2Re = second.WRe[k], w2Im = second.WIm[k];
            const Single w3Re = second.WRe[k + half], w3Im = second.WIm[k + half];
            const Single cwRe = c1Re * w2Re - c1Im * w2Im, cwIm = c1Re * w2Im + c1Im * w2Re;
            const Single ewRe = d1Re * w3Re - d1Im * w3Im, ewIm = d1Re * w3Im + d1Im * w3Re;
            aRe[k] = a1Re + cwRe;
            aIm[k] = a1Im + cwIm;
            cRe[k] = a1Re - cwRe;
            cIm[k] = a1Im - cwIm;
            bRe[k] = b1Re + ewRe;
            bIm[k] = b1Im + ewIm;
            dRe[k] = b1Re - ewRe;
            dIm[k] = b1Im - ewIm;
        }
    }
}
// The smallest half has too few butterflies for the vectors of the general
// loop; with its size known they fill one vector.
ORVO_FFT_KERNEL void TwoStages(Single* __restrict re, Single* __restrict im, Integer n, Integer half,
                               TStagePair first, TStagePair second)
{
    if (half == 4)
        TwoStagesOf<4>(re, im, n, half, first, second);
    else
        TwoStagesOf<0>(re, im, n, half, first, second);
}

// The last stage, written back into the complex buffer: conjugated for
// the inverse (ASign -1) and scaled.
ORVO_FFT_KERNEL void LastStage(const Single* __restrict re, const Single* __restrict im, Integer n, TStagePair w,
                               Single sign, Single scale, TComplex* __restrict x)
{
    const Integer half = n / 2;
        ORVO_FFT_NO_ALIASING
    for (Integer k = 0; k < half; ++k) {
        const Single tRe = re[k + half] * w.WRe[k] - im[k + half] * w.WIm[k];
        const Single tIm = re[k + half] * w.WIm[k] + im[k + half] * w.WRe[k];
        x[k] = {(re[k] + tRe) * scale, sign * (im[k] + tIm) * scale};
        x[k + half] = {(re[k] - tRe) * scale, sign * (im[k] - tIm) * scale};
    }
}
} // namespace

void TFastFourierTransform::Transform(bool AInverse)
{
    TComplex* x = FBuffer.data();
    const Integer n = FCount;
    Single* re = FRe.data();
    Single* im = FIm.data();
    // The inverse twiddles are the conjugates of the forward ones, so the
    // inverse is the conjugate of the forward transform of the conjugate.
    const Single sign = AInverse ? -1 : 1;
    const Integer* order = FPlan->Order.data();
    Integer q = 0;
    if (FPowerOfTwo >= 2) {
        ReorderAndFirstTwoStages(x, order, sign, re, im, n);
        q = 2;
    } else
        for (Integer i = 0; i < n; ++i) {
            re[i] = x[order[i]].Re;
            im[i] = sign * x[order[i]].Im;
        }
    auto twiddles = [&](Integer AHalf) {
        return TStagePair{FPlan->TwiddleRe.data() + AHalf - 1, FPlan->TwiddleIm.data() + AHalf - 1};
    };
    const Single scale = AInverse ? Single(1.0 / n) : 1;
    if (q == FPowerOfTwo) {
        for (Integer i = 0; i < n; ++i)
            x[i] = {re[i] * scale, sign * im[i] * scale};
        return;
    }
    for (; q + 2 < FPowerOfTwo; q += 2)
        TwoStages(re, im, n, 1 << q, twiddles(1 << q), twiddles(2 << q));
    if (q + 1 < FPowerOfTwo) {
        Stage(re, im, n, 1 << q, twiddles(1 << q));
        ++q;
    }
    LastStage(re, im, n, twiddles(1 << q), sign, scale, x);
}
