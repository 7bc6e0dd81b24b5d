/*
 * Turns clock readings into animation progress: the timing yields an elapsed fraction from 0 to 1,
 * and the curve chosen by mode bends it. Start sets the finish that Step measures against.
 */
#include "Common/Common.Animation.h"

#include <algorithm>
#include <cmath>

namespace {
Single LinearCurve(Single x) { return x; }

Single AccelerateDecelerateCurve(Single x)
{
    // The cube squared is the sixth power: x = 0.5 gives d3 = -0.125 and a result of 0.984375.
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

void TAnimationTiming::Start(Int64 ANow, Int64 ALength, bool ARestartFinished)
{
    if (CurrentTime == 0 || (ARestartFinished && Finished)) {
        StartTime = ANow;
    } else {
        // Shifting the start keeps the elapsed time: start 100, current 130, resumed at 500 gives
        // start 470, still 30 elapsed.
        StartTime = ANow - (CurrentTime - StartTime);
        CurrentTime = ANow;
    }
    FinishTime = StartTime + ALength;
}

Single TAnimationTiming::Step(Int64 ANow)
{
    CurrentTime = std::min(ANow, FinishTime);
    if (Finished || CurrentTime >= FinishTime) {
        Finished = true;
        CurrentTime = FinishTime;
    }
    const Int64 span = FinishTime - StartTime;
    return span > 0 ? Single(double(CurrentTime - StartTime) / double(span)) : 1.0f;
}

void TAnimationTiming::Jump(bool AFinished)
{
    CurrentTime = AFinished ? FinishTime : 0;
    Finished = AFinished;
}
