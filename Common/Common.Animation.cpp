#include "Common/Common.Animation.h"

#include <algorithm>
#include <cmath>

namespace {
Single LinearCurve(Single x) { return x; }

Single AccelerateDecelerateCurve(Single x)
{
    const double d = double(x) - 1;
    const double d3 = d * d * d;
    return Single(1 - d3 * d3);
}

Single TanhCurve(Single x)
{
    static const double low = std::tanh(-3.0), range = 2 * std::tanh(3.0);
    return Single((std::tanh(6 * double(x) - 3) - low) / range);
}
} // namespace

TAnimationCurve AnimationCurve(Integer AMode)
{
    switch (AMode) {
    case 1:
        return &AccelerateDecelerateCurve;
    case 2:
        return &TanhCurve;
    default:
        return &LinearCurve;
    }
}

TAnimationStep AnimationStep(Int64 AStartTime, Int64 AFinishTime, bool AFinished, Int64 ANow)
{
    TAnimationStep step{std::min(ANow, AFinishTime), AFinished, 1.0f};
    if (step.Finished || step.CurrentTime >= AFinishTime) {
        step.Finished = true;
        step.CurrentTime = AFinishTime;
    }
    const Int64 span = AFinishTime - AStartTime;
    if (span > 0)
        step.Fraction = Single(double(step.CurrentTime - AStartTime) / double(span));
    return step;
}
