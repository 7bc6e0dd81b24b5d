#pragma once
// The curves both generations' animations run on, so that a fade takes the
// same course in each.
#include "Common/Common.Clock.h"

// The progress for the elapsed fraction 0..1, by transition mode: 0 linear,
// 1 accelerate-decelerate (1 - (x - 1)^6), 2 tanh (tanh(6x - 3) rescaled to
// 0..1); any other mode is linear.
using TAnimationCurve = Single (*)(Single AFraction);
TAnimationCurve AnimationCurve(Integer AMode);

// The timing of one run, in clock readings.
struct TAnimationTiming {
    Int64 StartTime = 0;
    Int64 CurrentTime = 0; // 0 until started
    Int64 FinishTime = 0;
    bool Finished = false;

    // A run ALength long from ANow; one started before resumes where it
    // stood, unless it is over and ARestartFinished.
    void Start(Int64 ANow, Int64 ALength, bool ARestartFinished);
    // The reading at ANow, stopped at the finish; once over, the run stays
    // so. Answers the elapsed fraction (a run of no length is over at once).
    Single Step(Int64 ANow);
    // To the finish, or back to not started, for a new start.
    void Jump(bool AFinished);
};
