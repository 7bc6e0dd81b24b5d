#pragma once
// A started application with the NUX units on the headless desktop, a fake
// timer clock, and a visible host form at screen (100, 100) to put controls on.
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "tests/platform/vcl/FormTestSupport.h"

class TNUXUITest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXThreadingUnit,
                    &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit, &NUXUIBaseControlsUnit,
                    &NUXUIFormsUnit});
        FakeNow = 0;
        SetTimerClock(FakeClock);
    }
    void TearDown() override
    {
        FreeAndNil(Host);
        TFormsTest::TearDown();
        StopUnits();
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

    // Lets the window timers due after ms run.
    static void Advance(UInt64 ms)
    {
        FakeNow += ms;
        Pump();
    }

    TForm* Host = nullptr;
};
