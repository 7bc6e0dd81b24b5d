// One data tick of the visualization provider with a 1920 x 1080 display
// client and a visualization that draws a 512-point polyline through the
// shared paint canvas on every tick, next to Cairo drawing the same polyline
// into a surface of that size. The ratio of the two frame rates is the
// provider's and the paint canvas's overhead.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "Core/ORVO.Core.Services.Adapters.h"
#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "platform/win/headless/HeadlessBackend.h"

namespace {
// Points is also the number of waveform samples read and written per channel, so it must not
// exceed the length of a Waveform row.
constexpr Integer W = 1920, H = 1080, Points = 512;

// The waveform's left channel as a line across the frame.
std::vector<TPoint> Polyline(const TORVOVisualData& AData)
{
    std::vector<TPoint> points(Points);
    // Integer division spreads the points from x = 0 to exactly 1919; point 256 lands on 256 *
    // 1919 / 511 = 961. For samples from -1 to 1 the height stays within 1 to 1079, inside the
    // frame: 0.5 gives 540 + 269.5, cut to 809.
    for (Integer i = 0; i < Points; ++i)
        points[size_t(i)] = {i * (W - 1) / (Points - 1), Integer(H / 2 + AData.Waveform[0][i] * (H / 2 - 1))};
    return points;
}

// Its drawing cost is meant to be that of the paint canvas: apart from Draw, the methods return
// constants or do nothing.
class TBenchScope : public TComObject<IORVOExtensionEmbeddedVisualization> {
public:
    Integer GetFlags() override { return ORVO_VISUAL_FLAG_RENDER_ON_TICK; }
    HRESULT GetMaxDisplaySize(Integer&, Integer&) override { return E_FAIL; }
    // The benchmark looks the visualization up by this name, so the two strings must match.
    HRESULT GetName(IORVOString** AName) override
    {
        *AName = new TORVOStringAdapter(u"Scope");
        return S_OK;
    }
    HRESULT Initialize(Integer, Integer) override { return S_OK; }
    void Finalize() override {}
    void Click(Integer, Integer, Integer) override {}
    void Draw(HDC DC, const TORVOVisualData* AData) override
    {
        const std::vector<TPoint> points = Polyline(*AData);
        TNUXGdiplusPaintCanvas* canvas = SharedGdiplusPaintCanvas();
        // The canvas is shared, so it is bound to this DC only until EndPaint; the drawing calls
        // must stay between the two.
        canvas->BeginPaint(DC);
        // Source copy overwrites the previous frame with opaque black instead of blending over it.
        canvas->FillRectangle(0xFF000000, TRect{0, 0, W, H}, cmSourceCopy);
        // Starts at 1 because each line needs the point before it: 512 points make 511 separate
        // calls, while the Cairo benchmark strokes them as one path.
        for (size_t i = 1; i < points.size(); ++i)
            canvas->DrawLine(0xFF00FF00, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y);
        canvas->EndPaint();
    }
    void Resize(Integer, Integer) override {}
};

// Takes part only by reporting its size; the notifications are ignored, so they add next to
// nothing to a tick.
class TBenchDisplay : public TNUXUnknownObject,
                      public virtual IPYXBindingClient,
                      public virtual IPYXBindingClientVisual,
                      public virtual IPYXBindingClientDisplay {
public:
    void PinChanged(TComponent*, const UnicodeString&) override {}
    void VisualDataChanged(const TORVOVisualData&) override {}
    void VisualizationChanged() override {}
    void VisualizationModeChanged(Integer) override {}
    void GetDisplaySize(Integer& AWidth, Integer& AHeight) override
    {
        AWidth = W;
        AHeight = H;
    }
    // Each cast selects the base subobject that belongs to the requested interface. IUnknown is
    // reached through IPYXBindingClient, since one fixed route gives the same pointer every time.
    // An unknown id leaves the null set at the top and returns E_NOINTERFACE.
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        *obj = nullptr;
        if (iid == IPYXBindingClient::IID)
            *obj = static_cast<IPYXBindingClient*>(this);
        else if (iid == IPYXBindingClientVisual::IID)
            *obj = static_cast<IPYXBindingClientVisual*>(this);
        else if (iid == IPYXBindingClientDisplay::IID)
            *obj = static_cast<IPYXBindingClientDisplay*>(this);
        else if (iid == IUnknown::IID)
            *obj = static_cast<IUnknown*>(static_cast<IPYXBindingClient*>(this));
        return *obj ? S_OK : E_NOINTERFACE;
    }
};

// Writes only channel 0, the one Polyline reads. A wave spans about 126 samples, so roughly four
// fit across the frame, and each frame moves it on by one sample so that the picture keeps
// changing.
void FillWave(TORVOVisualData& AData, Integer AFrame)
{
    for (Integer i = 0; i < Points; ++i)
        AData.Waveform[0][i] = Single(std::sin((i + AFrame) * 0.05));
}

void BM_ProviderTick(benchmark::State& state)
{
    // Units start and stop inside the function, which the library may call several times while it
    // settles the iteration count. The inner block makes the scope, display and target go away
    // before StopUnits.
    StartUnits({&HeadlessUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit, &NUXMUIUnit, &PYXBindingUnit,
                &ORVOCoreUnit});
    {
        TPYXProviderVisual* provider = New<TPYXProviderVisual>(nullptr);
        auto scope = MakeCom<TBenchScope>();
        // Must come before FindByName below, which can only find a registered extension.
        provider->Service()->RegisterExtension(scope.Get());
        // Lives on the stack, so it has to be taken off the provider's listeners before the block
        // ends.
        TBenchDisplay display;
        provider->ListenerAdd(&display);
        provider->SetVisualization(provider->Service()->FindByName(u"Scope"));
        TNUXAlphaLayer target(W, H);
        provider->ImageDraw(target.Handle(), target.ClientRect()); // makes the buffer
        Integer frame = 0;
        for (auto _ : state) {
            // Written straight into the provider's own data, so the tick that follows draws this
            // frame's wave.
            FillWave(provider->VisualData(), frame++);
            provider->VisualTimerTick(provider);
            provider->ImageDraw(target.Handle(), target.ClientRect());
        }
        // The library divides the count by the measured time: 500 rounds in 2 seconds show as 250.
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        provider->ListenerRemove(&display);
        Free(provider);
    }
    StopUnits();
}
BENCHMARK(BM_ProviderTick)->Unit(benchmark::kMillisecond);

void BM_CairoPolyline(benchmark::State& state)
{
    // Both surfaces are made outside the loop, just as the provider's buffer is made before its
    // timed rounds.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    TORVOVisualData data{};
    Integer frame = 0;
    for (auto _ : state) {
        FillWave(data, frame++);
        // The conversion to points is timed here as well, because Draw does it on every tick.
        const std::vector<TPoint> points = Polyline(data);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        // Source replaces the old frame with black; the operator then goes back to over for the
        // line.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_set_line_width(cr, 1);
        // Cairo's whole coordinates lie on pixel edges. The half moves a line of width 1 onto
        // pixel centres, so a level stretch fills one row instead of half-covering two.
        cairo_move_to(cr, points[0].X + 0.5, points[0].Y + 0.5);
        for (size_t i = 1; i < points.size(); ++i)
            cairo_line_to(cr, points[i].X + 0.5, points[i].Y + 0.5);
        cairo_stroke(cr);
        cairo_destroy(cr);
        // The provider copies its buffer to the display: so does the reference.
        cairo_t* out = cairo_create(copy);
        cairo_set_source_surface(out, surface, 0, 0);
        // Copies the pixels as they are, without blending them with the previous copy.
        cairo_set_operator(out, CAIRO_OPERATOR_SOURCE);
        cairo_paint(out);
        cairo_destroy(out);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    cairo_surface_destroy(copy);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_CairoPolyline)->Unit(benchmark::kMillisecond);
} // namespace
