#pragma once
// The desktop the skin window tests run on: two monitors of different
// sizes side by side, the left one primary, each with a 40-pixel panel at
// its bottom.
#include "platform/classes/Units.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"

namespace v3 {

inline const TMonitorDesc BigMonitor = HeadlessMonitor(1, RECT{0, 0, 1920, 1080}, true);
inline const TMonitorDesc SmallMonitor = HeadlessMonitor(2, RECT{1920, 0, 2880, 540}, false);

class TTwoMonitorsTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        StartBridgeUnits();
        SetMonitors({BigMonitor, SmallMonitor});
    }
    void TearDown() override
    {
        TFormsTest::TearDown();
        StopUnits();
    }
    void SetMonitors(std::vector<TMonitorDesc> AMonitors)
    {
        Headless().SetMonitors(std::move(AMonitors));
        PumpPending();
    }
};

} // namespace v3
