// The animation clock: its timer runs only while objects are listed, and a
// tick survives objects that leave, stay or take others out.
#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/Units.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Timers.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"

namespace v3 {

// Steps until Remaining is 0, then answers false and, when Leaves is set,
// takes itself out; OnStep runs before each answer.
class TCountingAnimated : public TNUXUnknownObject, public virtual IPYXAnimatedObject {
    DECLARE_CLASS(TCountingAnimated, TNUXUnknownObject)
public:
    Integer Steps = 0;
    Integer Remaining = 0;
    bool Leaves = true;
    std::function<void()> OnStep;
    bool Animate() override
    {
        ++Steps;
        if (OnStep)
            OnStep();
        if (Remaining > 0 && --Remaining > 0)
            return true;
        if (Leaves)
            AnimationManager()->Remove(this);
        return false;
    }
};

IMPLEMENT_CLASS(TCountingAnimated, [](TClassBuilder<TCountingAnimated>& c) { c.Implements<IPYXAnimatedObject>(); })

} // namespace v3

using namespace v3;

namespace {

UInt64 GAnimationNow = 1000;
UInt64 AnimationTestClock() { return GAnimationNow; }

class PYXAnimationManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetTimerClock(&AnimationTestClock);
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &PYXControlsUnit});
    }
    void TearDown() override
    {
        for (auto* object : Objects)
            Free(object);
        StopUnits();
        SetTimerClock(nullptr);
    }
    static void Advance(UInt64 AMs)
    {
        GAnimationNow += AMs;
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    TCountingAnimated* Make(Integer ASteps)
    {
        auto* object = New<TCountingAnimated>();
        object->Remaining = ASteps;
        Objects.push_back(object);
        return object;
    }

    std::vector<TCountingAnimated*> Objects;
};

TEST_F(PYXAnimationManagerTest, TimerRunsOnlyWhileObjectsAreListed)
{
    TPYXAnimationManager* manager = AnimationManager();
    EXPECT_EQ(manager, AnimationManager());
    EXPECT_EQ(manager->Interval(), 50u);
    EXPECT_FALSE(manager->Enabled());

    TCountingAnimated* a = Make(3);
    manager->Add(a);
    manager->Add(a);
    EXPECT_EQ(manager->Count(), 1);
    EXPECT_TRUE(manager->Enabled());

    Advance(49);
    EXPECT_EQ(a->Steps, 0);
    Advance(1);
    EXPECT_EQ(a->Steps, 1);
    Advance(50);
    Advance(50);
    EXPECT_EQ(a->Steps, 3);
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_FALSE(manager->Enabled());
    Advance(200);
    EXPECT_EQ(a->Steps, 3);

    manager->Remove(a); // absent: nothing
    EXPECT_FALSE(manager->Enabled());
}

// An object that answers false yet stays listed, or one whose step takes out
// another listed object, must neither spin the tick nor read past the list.
TEST_F(PYXAnimationManagerTest, TickSurvivesObjectsThatStayOrRemoveOthers)
{
    TPYXAnimationManager* manager = AnimationManager();
    TCountingAnimated* stays = Make(0);
    stays->Leaves = false;
    TCountingAnimated* remover = Make(5);
    TCountingAnimated* removed = Make(5);
    TCountingAnimated* last = Make(2);
    remover->OnStep = [&] { manager->Remove(removed); };
    for (auto* object : {stays, remover, removed, last})
        manager->Add(object);

    Advance(50);
    EXPECT_EQ(stays->Steps, 1);
    EXPECT_EQ(remover->Steps, 1);
    EXPECT_EQ(removed->Steps, 0);
    EXPECT_EQ(last->Steps, 1);
    EXPECT_EQ(manager->Count(), 3);

    Advance(50);
    EXPECT_EQ(stays->Steps, 2);
    EXPECT_EQ(last->Steps, 2);
    EXPECT_FALSE(manager->Contains(last));
    manager->Remove(stays);
    manager->Remove(remover);
    EXPECT_FALSE(manager->Enabled());
}

TEST_F(PYXAnimationManagerTest, ShutdownFreesTheManager)
{
    AnimationManager()->Add(Make(10));
    StopUnits();
    StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &PYXControlsUnit});
    EXPECT_EQ(AnimationManager()->Count(), 0);
    EXPECT_FALSE(AnimationManager()->Enabled());
}

} // namespace
