#pragma once
// A started application with ORVO3SE's units on the headless desktop, one
// fake clock for the window timers and the animations, and a visible host
// form at screen (100, 100) to put controls on (THostFormTest). Modal loops are driven by a
// TDialogScript from the application's idle passes.
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Common/Common.Animation.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.Dialogs.h"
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
                    &NUXGraphicsUnit, &NUXStylesUnit, &NUXAnimationUnit, &NUXControlsUnit, &NUXButtonsUnit, &NUXDialogsUnit});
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
        Headless().SetMonitors(
            {HeadlessMonitor(1, RECT{0, 0, 1920, 1080}, true), HeadlessMonitor(2, RECT{1920, 0, 3200, 1024}, false)});
        PumpPending();
    }
};

// ORVO_OPEN_COMMAND names a script that appends each address it is given to
// a log, under a temporary home.
class TRecordingOpener {
public:
    TRecordingOpener()
    {
        const std::string opener = FSandbox.Root + "/append.sh";
        FLog = FSandbox.Root + "/opened.log";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << FLog << "'\n";
        chmod(opener.c_str(), 0700);
        FSandbox.Set("ORVO_OPEN_COMMAND", opener);
    }
    // Every address opened, in the order the opener ran, once ALast is
    // among them (or after ten seconds).
    std::vector<std::string> Opened(const std::string& ALast) const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 1000 && (lines.empty() || lines.back() != ALast); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            lines.clear();
            std::ifstream in(FLog);
            for (std::string line; std::getline(in, line);)
                lines.push_back(line);
        }
        return lines;
    }

private:
    TXdgSandbox FSandbox;
    std::string FLog;
};

} // namespace v3
