#pragma once
// The curves both generations' animations run on, so that a fade takes the
// same course in each.
#include "Common/Common.Clock.h"

// The progress for the elapsed fraction 0..1, by transition mode: 0 linear,
// 1 accelerate-decelerate (1 - (x - 1)^6), 2 tanh (tanh(6x - 3) rescaled to
// 0..1); any other mode is linear.
using TAnimationCurve = Single (*)(Single AFraction);
TAnimationCurve AnimationCurve(Integer AMode);

// One step of a run from AStartTime to AFinishTime at ANow: the reading it
// stops at, whether the run is over (once over, it stays so) and the elapsed
// fraction; a run of no length is over at once.
struct TAnimationStep {
    Int64 CurrentTime;
    bool Finished;
    Single Fraction;
};
TAnimationStep AnimationStep(Int64 AStartTime, Int64 AFinishTime, bool AFinished, Int64 ANow);
