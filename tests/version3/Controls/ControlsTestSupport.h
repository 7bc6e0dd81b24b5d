#pragma once
// A started application with ORVO3SE's units on the headless desktop, one
// fake clock for the window timers and the animations, and a visible host
// form at screen (100, 100) to put controls on. Modal loops are driven by a
// TDialogScript from the application's idle passes.
#include "Common/Common.Animation.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

class TV3ControlsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartBridgeUnits();
        StartUnits({&NUXSysUtilsUnit, &NUXStringsUtilsUnit, &NUXClassesLinksUnit, &NUXGdiPlusUnit, &NUXGraphicsUnit,
                    &NUXAnimationUnit});
        FakeNow = 1000;
        SetTimerClock(FakeClock);
        SetAnimationClock([] { return TimeToTickCount(Int64(FakeNow)); });
    }
    void TearDown() override
    {
        FreeAndNil(Host);
        TFormsTest::TearDown();
        StopUnits();
        SetAnimationClock(nullptr);
    }

    // A shown plain form whose client area starts at screen (100, 100).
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

    // Lets the timers due after ms run.
    static void Advance(UInt64 ms)
    {
        FakeNow += ms;
        Pump();
    }

    TForm* Host = nullptr;
};

} // namespace v3
