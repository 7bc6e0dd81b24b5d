#pragma once
// A started application with ORVO3SE's units on the headless desktop, one
// fake clock for the window timers and the animations, and a visible host
// form at screen (100, 100) to put controls on (THostFormTest). Modal loops are driven by a
// TDialogScript from the application's idle passes.
#include "Common/Common.Animation.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/NUX/NUX.Styles.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/NUX/NUX.Threading.h"

namespace v3 {

class TV3ControlsTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartBridgeUnits();
        StartUnits({&NUXSysUtilsUnit, &NUXStringsUtilsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGdiPlusUnit,
                    &NUXGraphicsUnit, &NUXStylesUnit, &NUXAnimationUnit, &NUXControlsUnit, &NUXButtonsUnit});
        FakeNow = 1000;
        SetAnimationClock([] { return TimeToTickCount(Int64(FakeNow)); });
    }
    void TearDown() override
    {
        THostFormTest::TearDown();
        SetAnimationClock(nullptr);
    }

    // Side by side: (0, 0, 1920, 1080), the primary, and (1920, 0, 3200,
    // 1024), each with a 40-pixel panel at the bottom of its work area.
    static void UseTwoMonitors()
    {
        auto monitor = [](UInt64 id, RECT bounds, bool primary) {
            TMonitorDesc m;
            m.Id = id;
            m.Name = u"M" + IntToStr(Integer(id));
            m.Bounds = bounds;
            m.WorkArea = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom - 40};
            m.Dpi = 96;
            m.Primary = primary;
            return m;
        };
        Headless().SetMonitors({monitor(1, RECT{0, 0, 1920, 1080}, true), monitor(2, RECT{1920, 0, 3200, 1024}, false)});
        PumpPending();
    }
};

} // namespace v3
