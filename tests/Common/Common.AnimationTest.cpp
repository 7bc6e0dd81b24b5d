// The timing both generations' animations run on: a run started again
// part-way resumes where it stood, a finished one only when restarting
// finished runs is not asked for.
#include "Common/Common.Animation.h"

#include <gtest/gtest.h>

namespace {

TEST(CommonAnimationTiming, AStartedRunResumesAndAFinishedOneRestartsOnlyWhenAsked)
{
    TAnimationTiming t;
    t.Start(1000, 100, false);
    EXPECT_EQ(t.FinishTime, 1100);
    EXPECT_FLOAT_EQ(t.Step(1040), 0.4f);
    t.Start(5000, 100, false);
    EXPECT_EQ(t.StartTime, 4960) << "part-way: resumed at 40 of 100";
    EXPECT_FLOAT_EQ(t.Step(6000), 1.0f);
    EXPECT_TRUE(t.Finished);

    TAnimationTiming resumed = t, restarted = t;
    resumed.Start(7000, 100, false);
    EXPECT_EQ(resumed.FinishTime, 7000) << "a finished run resumes at its end";
    restarted.Start(7000, 100, true);
    EXPECT_EQ(restarted.FinishTime, 7100);
}

TEST(CommonAnimationTiming, AFinishedRunStaysFinishedAndARunOfNoLengthIsOverAtOnce)
{
    TAnimationTiming t;
    t.Start(10, 0, false);
    EXPECT_FLOAT_EQ(t.Step(10), 1.0f);
    EXPECT_TRUE(t.Finished);

    TAnimationTiming jumped;
    jumped.Start(10, 100, false);
    jumped.Jump(true);
    EXPECT_FLOAT_EQ(jumped.Step(20), 1.0f) << "a clock that lags behind the finish does not reopen it";
    jumped.Jump(false);
    EXPECT_EQ(jumped.CurrentTime, 0);
    EXPECT_FALSE(jumped.Finished);
}

} // namespace
