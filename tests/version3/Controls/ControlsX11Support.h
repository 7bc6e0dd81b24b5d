#pragma once
// What the on-screen tests of the controls share: the units (the dialogs'
// captions among them) on the X11 back end (skipped without a display),
// waiting for the display, a person's clicks and pauses, and the screen value
// of a colour.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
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

// Pumps until ADone answers true, for at most 3 s.
template <class F>
bool PumpUntil(F ADone)
{
    for (int i = 0; i < 300 && !ADone(); ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
    return ADone();
}

// Pumps for a person's pause: APasses of 10 ms.
inline void Settle(int APasses = 20)
{
    for (int i = 0; i < APasses; ++i) {
        Application->ProcessMessages();
        usleep(10000);
    }
}

// A click in the middle of the control.
inline void ClickCentre(TControl* AControl)
{
    const TPoint p = AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2});
    X11TestClickAt(p.X, p.Y);
}

// As ScreenPixel answers it: 0xRRGGBB.
inline uint32_t ScreenRgb(TColor AColor)
{
    const COLORREF c = ColorToRGB(AColor);
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

class TV3ControlsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
        StartBridgeUnits();
        StartUnits({&NUXSysUtilsUnit, &NUXStringsUtilsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGdiPlusUnit,
                    &NUXGraphicsUnit, &NUXStylesUnit, &NUXAnimationUnit, &NUXControlsUnit, &NUXButtonsUnit,
                    &NUXDialogsUnit});
        // Off the forms, so that no control starts hovered by the pointer a
        // test before left.
        X11TestMoveTo(1910, 1070);
    }
    void TearDown() override
    {
        if (IsUnitStarted(&X11Unit))
            StopUnits();
    }
};

} // namespace v3
