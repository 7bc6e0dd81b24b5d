#pragma once
// ORVO2SE's controls on a real display: the X11 and forms units (the test
// skips without a display) and a wait for the window system.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <vector>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"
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

// 0xRRGGBB, as the screen's pixels are read.
inline uint32_t ScreenRgb(TColor AColor)
{
    const COLORREF c = ColorToRGB(AColor);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

// The open popup menu's window on the screen; empty when none shows.
inline RECT ShownMenuRect()
{
    RECT r{0, 0, 0, 0};
    if (HWND wnd = FindWindow(PopupMenuWindowClass, nullptr); wnd && IsWindowVisible(wnd))
        GetWindowRect(wnd, &r);
    return r;
}

// Steps run from a timer (SetTimer(0, 0, 10, RunMenuSteps)) inside the open
// menu's loop; a step that answers false is tried again on the next tick, for
// at most 3 s in all.
inline std::vector<std::function<bool()>> gMenuSteps;
inline Integer gMenuTicks = 0;
inline void RunMenuSteps(HWND, UINT, UINT_PTR id, DWORD)
{
    if (++gMenuTicks > 300 && !gMenuSteps.empty()) {
        gMenuSteps.clear();
        if (HWND menu = FindWindow(PopupMenuWindowClass, nullptr))
            PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
    }
    if (!gMenuSteps.empty() && gMenuSteps.front()())
        gMenuSteps.erase(gMenuSteps.begin());
    if (gMenuSteps.empty())
        KillTimer(0, id);
}

} // namespace v2
