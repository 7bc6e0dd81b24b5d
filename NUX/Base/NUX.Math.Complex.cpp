#include "NUX/Base/NUX.Math.Complex.h"

#include <cmath>
#include <cstring>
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
// The first two stages of a block of four: their twiddles are 1 and i, so
// they need no multiplication. V is one value (Single) or the same place of
// four neighbouring blocks (TFFTLanes); the imaginary parts come signed.
template <class V>
struct TFFTBlock {
    V Re[4], Im[4];
};

template <class V>
TFFTBlock<V> FirstTwoStages(V re0, V im0, V re1, V im1, V re2, V im2, V re3, V im3)
{
    const V sumRe01 = re0 + re1, sumIm01 = im0 + im1;
    const V difRe01 = re0 - re1, difIm01 = im0 - im1;
    const V sumRe23 = re2 + re3, sumIm23 = im2 + im3;
    // (x2 - x3) turned by i
    const V turnRe = im3 - im2, turnIm = re2 - re3;
    return {{sumRe01 + sumRe23, difRe01 + turnRe, sumRe01 - sumRe23, difRe01 - turnRe},
            {sumIm01 + sumIm23, difIm01 + turnIm, sumIm01 - sumIm23, difIm01 - turnIm}};
}

using TFFTLanes = Single __attribute__((vector_size(16)));

TFFTLanes LoadLanes(const Single* p)
{
    TFFTLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The real and the imaginary parts of x[0..3].
void LoadComplexLanes(const TComplex* x, TFFTLanes& re, TFFTLanes& im)
{
    const TFFTLanes a = LoadLanes(&x[0].Re), b = LoadLanes(&x[2].Re);
    re = __builtin_shufflevector(a, b, 0, 2, 4, 6);
    im = __builtin_shufflevector(a, b, 1, 3, 5, 7);
}

// Stores the places of four blocks, each at its own index.
void StoreBlocks(const TFFTLanes (&v)[4], Single* to, const Integer* index)
{
    const TFFTLanes t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    const TFFTLanes t1 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    const TFFTLanes t2 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    const TFFTLanes t3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    const TFFTLanes blocks[4] = {__builtin_shufflevector(t0, t1, 0, 1, 4, 5), __builtin_shufflevector(t0, t1, 2, 3, 6, 7),
                                 __builtin_shufflevector(t2, t3, 0, 1, 4, 5), __builtin_shufflevector(t2, t3, 2, 3, 6, 7)};
    for (int l = 0; l < 4; ++l)
        std::memcpy(to + index[l], &blocks[l], sizeof blocks[l]);
}

// The reordering and the first two stages at once. The block at 4 * r(m),
// r the bit reversal of a block's number (order[4 * m]), takes the inputs
// m, m + n/2, m + n/4 and m + 3n/4: taken in the order of m, four blocks at
// a time, the reads run through the buffer in vectors. The conjugate of the
// input is taken for the inverse (ASign -1).
void ReorderAndFirstTwoStages(const TComplex* x, const Integer* order, Single sign, Single* __restrict re,
                              Single* __restrict im, Integer n)
{
    const Integer quarter = n / 4;
    Integer m = 0;
    for (; m + 4 <= quarter; m += 4) {
        TFFTLanes r[4], i[4];
        const Integer at[4] = {m, m + 2 * quarter, m + quarter, m + 3 * quarter};
        for (int q = 0; q < 4; ++q) {
            LoadComplexLanes(x + at[q], r[q], i[q]);
            i[q] = sign * i[q];
        }
        const TFFTBlock<TFFTLanes> b = FirstTwoStages(r[0], i[0], r[1], i[1], r[2], i[2], r[3], i[3]);
        const Integer blocks[4] = {4 * order[4 * m], 4 * order[4 * m + 4], 4 * order[4 * m + 8], 4 * order[4 * m + 12]};
        StoreBlocks(b.Re, re, blocks);
        StoreBlocks(b.Im, im, blocks);
    }
    for (; m < quarter; ++m) {
        const TComplex &x0 = x[m], &x1 = x[m + 2 * quarter], &x2 = x[m + quarter], &x3 = x[m + 3 * quarter];
        const TFFTBlock<Single> b =
            FirstTwoStages(x0.Re, sign * x0.Im, x1.Re, sign * x1.Im, x2.Re, sign * x2.Im, x3.Re, sign * x3.Im);
        const Integer block = 4 * order[4 * m];
        for (int k = 0; k < 4; ++k) {
            re[block + k] = b.Re[k];
            im[block + k] = b.Im[k];
        }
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
