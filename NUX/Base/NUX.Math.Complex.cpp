#include "NUX/Base/NUX.Math.Complex.h"

#include <cmath>
#include <numbers>

#include "platform/rtl/Exceptions.h"

IMPLEMENT_CLASS(TFastFourierTransformHelper)
IMPLEMENT_CLASS(TFastFourierTransform)

Single TComplex::Module() const { return Single(std::sqrt(Double(Re) * Re + Double(Im) * Im)); }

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
    auto& helper = TFastFourierTransformHelper::Instance();
    FRotateMap = &helper.GetReorderMap(APowerOfTwo);
    FRotateOperator.clear();
    FRotateOperatorInv.clear();
    for (Integer q = 0; q < APowerOfTwo; ++q) {
        FRotateOperator.push_back(&helper.GetRotateOperator(q, false));
        FRotateOperatorInv.push_back(&helper.GetRotateOperator(q, true));
    }
}

void TFastFourierTransform::Flush() { std::fill(FBuffer.begin(), FBuffer.end(), TComplex{}); }

void TFastFourierTransform::Transform(bool AInverse)
{
    TComplex* x = FBuffer.data();
    const Integer n = FCount;
    const Integer* reversal = FRotateMap->data();
    for (Integer i = 0; i < n - 1; ++i) {
        const Integer j = reversal[i];
        if (i < j)
            std::swap(x[i], x[j]);
    }
    const auto& tables = AInverse ? FRotateOperatorInv : FRotateOperator;
    for (Integer q = 0; q < FPowerOfTwo; ++q) {
        const Integer half = 1 << q, step = half << 1;
        const TComplex* w = tables[size_t(q)]->data();
        // Every butterfly of a stage touches its own pair, so the blocks may
        // run outermost.
        for (Integer block = 0; block < n; block += step) {
            // The two halves never overlap: telling the compiler lets it
            // vectorise the butterflies.
            TComplex* __restrict lo = x + block;
            TComplex* __restrict hi = lo + half;
            for (Integer k = 0; k < half; ++k) {
                const Single tRe = Single(Double(hi[k].Re) * w[k].Re - Double(hi[k].Im) * w[k].Im);
                const Single tIm = Single(Double(hi[k].Re) * w[k].Im + Double(hi[k].Im) * w[k].Re);
                hi[k] = {lo[k].Re - tRe, lo[k].Im - tIm};
                lo[k] = {lo[k].Re + tRe, lo[k].Im + tIm};
            }
        }
    }
    if (AInverse) {
        const Single scale = Single(1.0 / n);
        for (Integer i = 0; i < n; ++i)
            x[i] = {x[i].Re * scale, x[i].Im * scale};
    }
}
