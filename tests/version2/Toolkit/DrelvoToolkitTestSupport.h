#pragma once
// The Drelvo units on the headless desktop with the fake timer clock, and a
// shown host form whose client area starts at screen (100, 100).
#include "platform/rtl/Unknown.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "version2/Toolkit/DrelvoEngine.h"

namespace v2 {

class TDrelvoToolkitTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&DrelvoEngineUnit});
        FakeNow = 0;
        SetTimerClock(FakeClock);
    }
    void TearDown() override
    {
        FreeAndNil(Host);
        TFormsTest::TearDown();
        StopUnits();
    }

    TForm* MakeHost(Integer width = 400, Integer height = 300)
    {
        Host = New<TForm>(nullptr, 0);
        Host->SetBorderStyle(bsNone);
        Host->SetPosition(poDesigned);
        Host->SetBounds(100, 100, width, height);
        Host->Show();
        Pump();
        return Host;
    }

    // Lets the window timers due after ms run.
    static void Advance(UInt64 ms)
    {
        FakeNow += ms;
        Pump();
    }
    // One timer message per step, as a slow clock would give.
    static void Tick(Integer count, UInt64 ms)
    {
        for (Integer i = 0; i < count; ++i)
            Advance(ms);
    }

    TForm* Host = nullptr;
};

} // namespace v2
