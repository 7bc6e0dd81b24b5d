#pragma once
// A picture drawn by a test shown on a layered window of a real X display,
// for the screenshots a person looks at and the pixels read back from the
// screen.
#include "platform/win/Windows.h"
#include "tests/platform/gfx/GfxTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

inline void PumpFor(UInt64 AMilliseconds)
{
    const UInt64 end = GetTickCount64() + AMilliseconds;
    while (GetTickCount64() < end) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        MsgWaitForMultipleObjects(0, nullptr, false, 10, QS_ALLINPUT);
    }
}

// At (AX, AY) with the surface's premultiplied pixels, shown without taking
// the focus; the window goes with the object.
class TLayeredSample {
public:
    TLayeredSample(const TTestSurface& ASurface, int AX, int AY)
        : FWindow(WS_POPUP, RECT{AX, AY, AX + ASurface.Width, AY + ASurface.Height}, 0, TProbe::NoFill,
                  WS_EX_LAYERED | WS_EX_NOACTIVATE)
    {
        const POINT at{AX, AY}, origin{0, 0};
        const SIZE size{ASurface.Width, ASurface.Height};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        Updated = UpdateLayeredWindow(FWindow.Handle, 0, &at, &size, ASurface.DC, &origin, 0, &blend, ULW_ALPHA);
        ShowWindow(FWindow.Handle, SW_SHOWNA);
        PumpFor(600);
    }
    bool Updated = false;

private:
    TProbe FWindow;
};
