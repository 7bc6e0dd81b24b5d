// One frame of the preview's visualization: the next recorded frame and the
// built-in oscilloscope drawn into an 800 x 600 layer, beside Cairo drawing
// the same polyline (with the same translucent fill) into such a surface in
// the same run (counter "vs_cairo_polyline": above 1 is faster than Cairo).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "bench/BestTime.h"
#include "platform/classes/Units.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"

namespace {
using namespace v3;

constexpr Integer W = 800, H = 600;

void CairoScope(cairo_t* ACr, const v3::TORVOVisualData& AData)
{
    cairo_set_source_rgba(ACr, 0, 0, 0, 100 / 255.0);
    cairo_paint(ACr);
    cairo_set_source_rgb(ACr, 0.75, 0.75, 0.75);
    cairo_set_line_width(ACr, 1);
    const Integer half = H / 2;
    const double step = double(W) / 512;
    cairo_move_to(ACr, 0.5, half + 0.5);
    for (Integer i = 0; i < 512; ++i) {
        const double x = (i + 1) * step;
        if (Integer(x) != Integer(x + step))
            cairo_line_to(ACr, Integer(x) + 0.5,
                          half + MulDiv(Integer(AData.Waveform[0][i] * 127), half, 255) + 0.5);
    }
    cairo_stroke(ACr);
}

void BM_DemoFrameAndScope(benchmark::State& state)
{
    StartUnits({&HeadlessUnit, &NUXGdiPlusUnit, &NUXGraphicsUnit});
    {
        TNUXAlphaLayer layer(W, H);
        layer.Reset();
        TORVOSEVisualPlugin plugin;
        plugin.Visualization()->Initialize(W, H);
        TORVOSEDemoFrames frames;
        v3::TORVOVisualData data{}, reference{};
        TORVOSEDemoFrames referenceFrames;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(surface);
        MeasureBeside(
            state, Int64(W) * H * 4, "vs_cairo_polyline",
            [&] {
                frames.ReadFrame(data);
                plugin.Visualization()->Draw(layer.Handle(), &data);
            },
            [&] {
                referenceFrames.ReadFrame(reference);
                CairoScope(cr, reference);
                cairo_surface_flush(surface);
            });
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    StopUnits();
}
BENCHMARK(BM_DemoFrameAndScope)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
