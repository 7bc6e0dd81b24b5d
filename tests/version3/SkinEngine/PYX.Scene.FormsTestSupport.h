#pragma once
// The desktop the skin window tests run on: two monitors of different
// sizes side by side, the left one primary, each with a 40-pixel panel at
// its bottom.
#include <vector>

#include "platform/classes/Units.h"
#include "platform/win/Timers.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.h"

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

// A skin window whose body (the client less its magnet offsets) is one
// opaque colour.
class TPaintedForm : public TPYXForm {
public:
    using TPYXForm::TPYXForm;
    TRGBQuad Colour{200, 60, 30, 255};

protected:
    void PaintWindow(HDC) override
    {
        TNUXAlphaLayer* layer = Layer();
        const TRect body = GetContentRect();
        for (Integer y = std::max(body.Top, 0); y < std::min(body.Bottom, layer->Height()); ++y)
            for (Integer x = std::max(body.Left, 0); x < std::min(body.Right, layer->Width()); ++x)
                layer->Bits()[size_t(y) * size_t(layer->Width()) + size_t(x)] = Colour;
    }
};

// Skin windows with their real placement, draggers and resize on the two
// monitors, on the test clock.
class TPlacedFormsTest : public TTwoMonitorsTest {
protected:
    void SetUp() override
    {
        TTwoMonitorsTest::SetUp();
        StartUnits({&NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit,
                    &PYXFormsPlacementUnit, &PYXManagerUnit});
        // As for forms of a running skin of the current version.
        SkinEngineManager()->SetSkinVersion(PYXCurrentSkinVersion);
        FakeNow = 0;
        SetTimerClock(FakeClock);
        // The slide waits on the clock, which stands still here.
        DockEngineToolBarAnimation = false;
        DockEnginePinnedToMasterAnimation = false;
    }
    void TearDown() override
    {
        DockEngineToolBarAnimation = true;
        DockEnginePinnedToMasterAnimation = true;
        for (auto it = Forms.rbegin(); it != Forms.rend(); ++it)
            Free(*it);
        Forms.clear();
        SetTimerClock(nullptr);
        TTwoMonitorsTest::TearDown();
    }

    TPaintedForm* MakeForm(const UnicodeString& AName, const TRect& R, bool AShow = true)
    {
        auto* form = New<TPaintedForm>(nullptr, 0);
        Forms.push_back(form);
        form->SetName(AName);
        form->SetBoundsRect(R);
        if (AShow) {
            form->Show();
            Pump();
        }
        return form;
    }
    static TPYXFormPlacement* PlacementOf(TPYXForm* AForm)
    {
        return dynamic_cast<TPYXFormPlacement*>(AForm->Placement());
    }
    static void Advance(UInt64 AMs)
    {
        FakeNow += AMs;
        Pump();
    }
    // Pointer input at a person's pace: each step a separate move.
    static void DragBy(const TPoint& AFrom, const TPoint& ATo, Integer ASteps = 4)
    {
        FakeNow += 1000; // never a double click with the press before
        Headless().MoveMouse(ToPOINT(AFrom));
        Pump();
        Headless().PressButton();
        Pump();
        for (Integer i = 1; i <= ASteps; ++i) {
            Headless().MoveMouse({AFrom.X + (ATo.X - AFrom.X) * i / ASteps, AFrom.Y + (ATo.Y - AFrom.Y) * i / ASteps});
            Pump();
        }
        Headless().ReleaseButton();
        Pump();
    }

    std::vector<TPYXForm*> Forms;
};

} // namespace v3
