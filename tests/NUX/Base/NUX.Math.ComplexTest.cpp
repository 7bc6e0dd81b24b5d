// The transform against FFTW's single-precision plans: FFTW's backward
// direction has our forward sign, so the complex results must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <numbers>
#include <random>
#include <thread>

#include "NUX/Base/NUX.Math.Complex.h"
#include "tests/support/TestErrors.h"

namespace {
using TSignal = std::vector<TComplex>;

// Runs FFTW in the direction ASign, without scaling, so a forward and backward pair multiplies the
// signal by its length. The casts need TComplex to be two adjacent floats, real part first.
TSignal Reference(const TSignal& AInput, int ASign)
{
    const int n = int(AInput.size());
    TSignal output(AInput.size());
    // FFTW takes a non-const input pointer. FFTW_PRESERVE_INPUT keeps the data intact, and
    // FFTW_ESTIMATE plans without writing to the arrays.
    auto* in = reinterpret_cast<fftwf_complex*>(const_cast<TComplex*>(AInput.data()));
    auto* out = reinterpret_cast<fftwf_complex*>(output.data());
    fftwf_plan plan = fftwf_plan_dft_1d(n, in, out, ASign, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    return output;
}

// AInput must have a power of two as its length, because the power is taken from its logarithm.
// Initialize has to come before the copy, since it sets up the buffer.
TSignal Transformed(const TSignal& AInput, bool AInverse)
{
    const Integer power = Integer(std::log2(AInput.size()));
    TFastFourierTransform fft(fs4);
    fft.Initialize(power, Integer(AInput.size()));
    std::copy(AInput.begin(), AInput.end(), fft.Buffer());
    fft.Transform(AInverse);
    return TSignal(fft.Buffer(), fft.Buffer() + AInput.size());
}

// The largest difference, relative to the largest magnitude of the reference.
double RelativeError(const TSignal& A, const TSignal& B)
{
    // The tiny starting scale avoids dividing by zero when the reference is all zeros.
    double error = 0, scale = 1e-30;
    for (size_t i = 0; i < A.size(); ++i) {
        error = std::max(error, double(std::hypot(A[i].Re - B[i].Re, A[i].Im - B[i].Im)));
        scale = std::max(scale, double(B[i].Module()));
    }
    return error / scale;
}

// Three periods of a sine with amplitude 1 plus N/4 - 1 periods of a cosine with amplitude 0.25.
// Whole periods keep the energy in single bins and their mirrors.
TSignal Sines(Integer N)
{
    TSignal x(size_t(N), TComplex{});
    for (Integer i = 0; i < N; ++i)
        x[size_t(i)].Re = Single(std::sin(2 * std::numbers::pi * 3 * i / N) +
                                 0.25 * std::cos(2 * std::numbers::pi * (N / 4 - 1) * i / N));
    return x;
}

TSignal Noise(Integer N)
{
    // Seeding with the length gives each size its own signal, the same on every run.
    std::mt19937 random{Cardinal(N)};
    std::uniform_real_distribution<Single> value(-1, 1);
    // The static_cast is needed: TSignal x(size_t(N)) would be read as the declaration of a
    // function.
    TSignal x(static_cast<size_t>(N));
    for (auto& c : x)
        c = {value(random), value(random)};
    return x;
}

TSignal Impulse(Integer N)
{
    TSignal x(size_t(N), TComplex{});
    // From 4 points on the pulse lies off index 0, so the bins differ in phase while their
    // magnitude stays 1. A wrong sign or order then shows up.
    x[size_t(N / 3)].Re = 1;
    return x;
}
} // namespace

TEST(NUXMathComplexTest, TransformsAgreeWithTheReferenceForEverySize)
{
    for (Integer power = 0; power <= 14; ++power) {
        const Integer n = 1 << power;
        // Rounding error grows with the number of stages, which is the power. The floor of 1
        // matters for a single point, where the tolerance would be 0 and even an exact result
        // would fail EXPECT_LT.
        const double tolerance = 4e-7 * std::max<Integer>(power, 1);
        for (const auto& [name, input] : {std::pair{"sines", Sines(n)}, {"noise", Noise(n)}, {"impulse", Impulse(n)}}) {
            EXPECT_LT(RelativeError(Transformed(input, false), Reference(input, FFTW_BACKWARD)), tolerance)
                << name << " forward, " << n << " points";
            // FFTW leaves its result unscaled, while the inverse tested here divides by the
            // length, so the reference is divided by n before comparing.
            TSignal inverse = Reference(input, FFTW_FORWARD);
            for (auto& c : inverse)
                c = {c.Re / Single(n), c.Im / Single(n)};
            EXPECT_LT(RelativeError(Transformed(input, true), inverse), tolerance) << name << " inverse, " << n;
            EXPECT_LT(RelativeError(Transformed(Transformed(input, false), true), input), tolerance)
                << name << " round trip, " << n;
        }
    }
}

TEST(NUXMathComplexTest, ASineGivesTheMagnitudeOfItsAmplitudeInItsBins)
{
    const TSignal x = Sines(2048);
    const TSignal X = Transformed(x, false);
    // A real wave of amplitude A puts A * N / 2 in its bin and in the mirrored one: 2048 / 2 =
    // 1024 at 3 and 2045. The cosine gives 0.25 * 1024 = 256 at 2048 / 4 - 1 = 511.
    EXPECT_NEAR(X[3].Module(), 1024, 1e-2);
    EXPECT_NEAR(X[2048 - 3].Module(), 1024, 1e-2);
    EXPECT_NEAR(X[511].Module(), 256, 1e-2);
    EXPECT_NEAR(X[100].Module(), 0, 1e-2);
    EXPECT_FLOAT_EQ((TComplex{3, 4}).Module(), 5);
}

TEST(NUXMathComplexTest, TablesFollowTheirDefinitions)
{
    auto& helper = TFastFourierTransformHelper::Instance();
    // The entries are the indexes with their three bits reversed, so 1 (001) becomes 4 (100). Full
    // reversal would give 7 in the last place.
    EXPECT_EQ(helper.GetReorderMap(3), (TFFTReorderData{0, 4, 2, 6, 1, 5, 3, 0})) << "the last entry stays 0";
    EXPECT_EQ(helper.GetReorderMap(0), (TFFTReorderData{0}));
    const auto& forward = helper.GetRotateOperator(2, false);
    const auto& inverse = helper.GetRotateOperator(2, true);
    // Power 2 has four factors at steps of pi/4, half a turn in total. The inverse table holds
    // their exact conjugates.
    ASSERT_EQ(forward.size(), 4u);
    for (Integer k = 0; k < 4; ++k) {
        EXPECT_NEAR(forward[size_t(k)].Re, std::cos(k * std::numbers::pi / 4), 1e-7) << k;
        EXPECT_NEAR(forward[size_t(k)].Im, std::sin(k * std::numbers::pi / 4), 1e-7) << k;
        EXPECT_EQ(inverse[size_t(k)].Re, forward[size_t(k)].Re) << k;
        EXPECT_EQ(inverse[size_t(k)].Im, -forward[size_t(k)].Im) << k;
    }
    EXPECT_EQ(&helper.GetRotateOperator(2, false), &forward) << "built once and shared";
}

TEST(NUXMathComplexTest, PowersAboveFifteenAreRefused)
{
    TFastFourierTransform fft(fs4);
    EXPECT_EQ(ErrorOf<Exception>([&] { fft.Initialize(16, 1 << 16); }), u"Buffer length too long");
    EXPECT_EQ(ErrorOf<Exception>([&] { fft.Initialize(-1, 4); }), u"Buffer length too long");
    // Power 5 needs 32 entries, so the requested 8 are raised to that. A request larger than the
    // transform, like the 100 below, is kept.
    fft.Initialize(5, 8);
    EXPECT_EQ(fft.BufferLength(), 32) << "a short buffer still holds the transform";
    fft.Initialize(3, 100);
    EXPECT_EQ(fft.BufferLength(), 100);
    fft.Buffer()[99] = {1, 1};
    fft.Flush();
    EXPECT_EQ(fft.Buffer()[99].Re, 0);
}

TEST(NUXMathComplexTest, TransformsOnTwoThreadsAtFirstUseAgree)
{
    // Powers no other test asks for, so both threads build the tables.
    const TSignal input = Noise(1 << 15);
    TSignal results[2];
    // Each thread has its own transform and writes only its own result, so the tables are what
    // they share.
    auto run = [&](Integer i) {
        TFastFourierTransform fft(fs4);
        fft.Initialize(15, 1 << 15);
        std::copy(input.begin(), input.end(), fft.Buffer());
        fft.Transform(false);
        results[i].assign(fft.Buffer(), fft.Buffer() + input.size());
    };
    std::thread first(run, 0), second(run, 1);
    // Both threads must have ended before the results are read.
    first.join();
    second.join();
    // Exact equality is expected, as both threads do the same arithmetic on the same input.
    EXPECT_EQ(RelativeError(results[0], results[1]), 0);
    EXPECT_LT(RelativeError(results[0], Reference(input, FFTW_BACKWARD)), 1e-5);
}
