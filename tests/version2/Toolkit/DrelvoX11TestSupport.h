#pragma once
// ORVO2SE's controls on a real display: the X11 and forms units (the test
// skips without a display) and a wait for the window system.
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"

namespace v2 {

class TDrelvoX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
    }
    void TearDown() override
    {
        if (IsUnitStarted(&X11Unit))
            StopUnits();
    }
};

// Lets the window system catch up until done() holds, for at most 3 s.
template <class F>
bool PumpUntil(F done)
{
    for (int i = 0; i < 300 && !done(); ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
    return done();
}

} // namespace v2
