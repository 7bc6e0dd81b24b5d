// The full-screen visualization on a real X display: it covers the monitor
// and shows the picture, a skin display paints black meanwhile, and Esc
// leaves through the core's property.
#include <gtest/gtest.h>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "platform/gfx/DC.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"

namespace {
// Four vertical colour bars over whatever size it runs at.
class TX11BarsVisual : public TComObject<IORVOExtensionEmbeddedVisualization> {
public:
    // Returning 0 announces no optional capabilities to the service.
    Integer GetFlags() override { return 0; }
    HRESULT GetMaxDisplaySize(Integer&, Integer&) override { return E_FAIL; }
    HRESULT GetName(IORVOString** AName) override
    {
        *AName = new TORVOStringAdapter(u"Bars");
        return S_OK;
    }
    HRESULT Initialize(Integer AWidth, Integer AHeight) override
    {
        Resize(AWidth, AHeight);
        return S_OK;
    }
    void Finalize() override {}
    void Click(Integer, Integer, Integer) override {}
    void Draw(HDC DC, const TORVOVisualData*) override
    {
        const COLORREF colors[] = {RGB(220, 30, 30), RGB(30, 200, 60), RGB(40, 60, 230), RGB(240, 220, 40)};
        for (Integer i = 0; i < 4; ++i) {
            // Integer edges keep the bars seamless: each right edge is the next bar's left edge,
            // and the last one lands exactly on the full width. At 1366 pixels the edges are 0,
            // 341, 683, 1024 and 1366.
            RECT r{FSize.cx * i / 4, 0, FSize.cx * (i + 1) / 4, FSize.cy};
            HBRUSH brush = CreateSolidBrush(colors[i]);
            FillRect(DC, &r, brush);
            DeleteObject(brush);
        }
    }
    void Resize(Integer AWidth, Integer AHeight) override { FSize = {AWidth, AHeight}; }

private:
    // Set through Resize, which Initialize also goes through, and read by Draw. While it is still
    // zero the bars are empty rectangles and nothing gets painted.
    TSize FSize{};
};

// A skin display of 320 x 200.
class TX11SkinDisplay : public TNUXUnknownObject,
                        public virtual IPYXBindingClient,
                        public virtual IPYXBindingClientVisual,
                        public virtual IPYXBindingClientDisplay {
    DECLARE_CLASS(TX11SkinDisplay, TNUXUnknownObject)
public:
    void PinChanged(TComponent*, const UnicodeString&) override {}
    void VisualDataChanged(const TORVOVisualData&) override {}
    void VisualizationChanged() override {}
    void VisualizationModeChanged(Integer) override {}
    // The size matches the layer the test later hands to ImageDraw, so keep the two in step.
    void GetDisplaySize(Integer& AWidth, Integer& AHeight) override
    {
        AWidth = 320;
        AHeight = 200;
    }
};

// Hooks the core's messages and keeps the successive values of the full-screen property, so the
// test can check both how often it was announced and in what order. AResult is left untouched, so
// the hook only observes.
class TX11FullScreenEvents : public TComObject<IORVOMessageHook> {
public:
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&) override
    {
        if (AMessage == ORVO_EVENT_PROPERTY_CHANGED && AParam1 == Integer(ORVO_PROP_VISUAL_FULLSCREEN))
            Values.push_back(*static_cast<Integer*>(AParam2));
    }
    std::vector<Integer> Values;
};

class PYXVisualX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest runs TearDown even after a skip in SetUp, which is why TearDown asks whether
        // X11Unit was started before stopping anything.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &MenusUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit,
                    &NUXClassesTimerUnit, &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUIPopupMenuUnit,
                    &NUXUtilsDesktopUnit, &NUXMUIUnit, &PYXBindingUnit, &ORVOCoreUnit});
    }
    void TearDown() override
    {
        if (IsUnitStarted(&X11Unit))
            StopUnits();
    }
    // Alternates message processing with 10 ms sleeps in real time, since the X server answers
    // asynchronously. PumpFor(300) makes 30 rounds; a value below 10 makes none.
    static void PumpFor(Integer ms)
    {
        for (Integer i = 0; i < ms / 10; ++i) {
            Application->ProcessMessages();
            Sleep(10);
        }
    }
};
} // namespace

IMPLEMENT_CLASS(TX11SkinDisplay, [](TClassBuilder<TX11SkinDisplay>& c) {
    c.Implements<IPYXBindingClient>();
    c.Implements<IPYXBindingClientVisual>();
    c.Implements<IPYXBindingClientDisplay>();
})

TEST_F(PYXVisualX11Test, TheFullScreenDisplayCoversTheMonitorAndEscLeaves)
{
    // Hooked before the provider exists, so that no change of the property can be missed.
    auto events = MakeCom<TX11FullScreenEvents>();
    CoreInstance()->Dispatcher()->Hook(events.Get());
    TPYXProviderVisual* provider = New<TPYXProviderVisual>(nullptr);
    auto bars = MakeCom<TX11BarsVisual>();
    provider->Service()->RegisterExtension(bars.Get());
    TX11SkinDisplay skin;
    provider->ListenerAdd(&skin);
    provider->SetVisualization(provider->Service()->FindByName(u"Bars"));
    provider->SetFullScreenMode(true);
    // Fatal on purpose: the lines below dereference the full-screen form, which has no use if the
    // mode was not entered.
    ASSERT_TRUE(provider->FullScreenMode());
    TPYXFullScreenVisualDisplay* display = provider->FullScreenForm();
    const TRect monitor = MonitorGetDefaultBounds();
    EXPECT_EQ(display->BoundsRect(), monitor);
    PumpFor(600);
    // The first pump lets the window get mapped and settle; this then asks for a fresh paint, and
    // the second pump gives it time to reach the screen before pixels are read.
    display->Invalidate();
    PumpFor(300);
    X11Screenshot("visual-fullscreen");
    const Integer w = RectWidth(monitor), h = RectHeight(monitor);
    // w / 8 is the middle of the first bar, which spans 0 to w / 4, and w * 5 / 8 is the middle of
    // the third. Sampling mid-bar keeps rounding at the edges out of the result. The expected
    // values carry red in the high byte, unlike COLORREF: RGB(220, 30, 30) is read as 0xDC1E1E.
    EXPECT_EQ(ScreenPixel(monitor.Left + w / 8, monitor.Top + h / 2), 0xDC1E1Eu);
    EXPECT_EQ(ScreenPixel(monitor.Left + w * 5 / 8, monitor.Top + h / 2), 0x283CE6u);

    // The skin's display is black meanwhile.
    TNUXAlphaLayer layer(320, 200);
    provider->ImageDraw(layer.Handle(), layer.ClientRect());
    // Row 100, column 10 of the 320-wide layer. Were the picture drawn here too, this point would
    // fall in the red first bar (columns 0 to 79), so black tells the two cases apart.
    const TRGBQuad c = layer.Colors()[100 * 320 + 10];
    EXPECT_EQ(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue), RGB(0, 0, 0));

    // It cannot be moved.
    SetWindowPos(display->WindowHandle(), 0, 50, 50, 200, 200, SWP_NOZORDER);
    PumpFor(200);
    // Checked only after pumping, so that a move arriving late from the X server would still be
    // noticed.
    EXPECT_EQ(display->BoundsRect(), monitor);

    // The key is posted rather than handled on the spot, so the mode ends during the pump that
    // follows.
    PostKey(VK_ESCAPE, display->WindowHandle());
    PumpFor(300);
    EXPECT_FALSE(provider->FullScreenMode());
    // Entering is announced as -1 and leaving as 0. Comparing the whole vector also rejects
    // repeated announcements.
    EXPECT_EQ(events->Values, (std::vector<Integer>{-1, 0}));
    // The skin lives on the stack, so it leaves the listeners while both it and the provider are
    // still alive.
    provider->ListenerRemove(&skin);
    Free(provider);
    CoreInstance()->Dispatcher()->Unhook(events.Get());
}
