// Skinned forms on a real X display: a form shown as a layered window with
// per-pixel alpha, then, with layering off, as a window cut to its layer's
// alpha, with a hole through which the window behind shows. The screenshots that
// ORVO_SCREENSHOT_DIR keeps are for a person to look at. Runs with
// ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/classes/Units.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"

using namespace v3;

namespace {

// A framed panel: a light rim, a blue body, a transparent 60 x 40 hole in
// the middle and a transparent 8-pixel margin around it all.
class TPanelForm : public TPYXForm {
public:
    using TPYXForm::TPYXForm;

protected:
    void PaintWindow(HDC) override
    {
        TNUXAlphaLayer* layer = Layer();
        const Integer w = layer->Width(), h = layer->Height();
        for (Integer y = 0; y < h; ++y)
            for (Integer x = 0; x < w; ++x) {
                TRGBQuad& p = layer->Bits()[size_t(y) * size_t(w) + size_t(x)];
                const bool margin = x < 8 || y < 8 || x >= w - 8 || y >= h - 8;
                const bool hole = std::abs(x - w / 2) < 30 && std::abs(y - h / 2) < 20;
                const bool rim = x < 12 || y < 12 || x >= w - 12 || y >= h - 12;
                if (margin || hole)
                    p = TRGBQuad{};
                else
                    p = rim ? TRGBQuad{0xE0, 0xE0, 0xE0, 255} : TRGBQuad{0xC0, 0x60, 0x20, 255};
            }
    }
};

void Settle()
{
    for (int i = 0; i < 20; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

} // namespace

TEST(PYXSkinnedFormsX11Test, ALayeredAndARegionClippedForm)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &FormsUnit, &NUXClassesLinksUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXControlsUnit});
    SkinEngineManager()->SetPerPixelSemitransparency(true);
    // A green window behind, to tell a cut-away part from a black one.
    auto* backdrop = New<TForm>(nullptr, 0);
    backdrop->SetBorderStyle(bsNone);
    backdrop->SetPosition(poDesigned);
    backdrop->SetColor(TColor(0x40A040));
    backdrop->SetBounds(150, 150, 420, 300);
    backdrop->Show();
    auto* form = New<TPanelForm>(nullptr, 0);
    form->SetBounds(200, 200, 320, 200);
    form->Show();
    Settle();
    form->SwitchToForm();
    Settle();
    ASSERT_TRUE(form->Visible());
    EXPECT_TRUE(GetWindowLongPtr(form->WindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    X11Screenshot("v3-skinned-form-layered");
    EXPECT_EQ(ScreenPixel(200 + 40, 200 + 40), 0x2060C0u) << "the body";
    EXPECT_EQ(ScreenPixel(200 + 10, 200 + 100), 0xE0E0E0u) << "the rim";

    // Layering off: the same form, an ordinary window cut to its alpha.
    SkinEngineManager()->SetPerPixelSemitransparency(false);
    SendMessage(form->WindowHandle(), PYX_WM_NOTIFY, PYXNotifyRedraw, 0);
    Settle();
    EXPECT_FALSE(GetWindowLongPtr(form->WindowHandle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    X11Screenshot("v3-skinned-form-region");
    EXPECT_EQ(ScreenPixel(200 + 40, 200 + 40), 0x2060C0u) << "the body";
    EXPECT_EQ(ScreenPixel(200 + 160, 200 + 100), 0x40A040u) << "the window behind, through the hole";
    EXPECT_EQ(ScreenPixel(200 + 3, 200 + 100), 0x40A040u) << "the margin is cut away";

    Free(form);
    Free(backdrop);
    SkinEngineManager()->SetPerPixelSemitransparency(true);
    StopUnits();
}
