/*
 * Draws the equalizer as a preamp line and a smooth curve through the bands, and lets the left
 * button drag the curve. The geometry rests on the last SetSize; band and preamp values are read
 * from FProvider and limited to 0..1. During a drag the provider is told of the start as 0, a
 * change as 1 and the end as 2, with band -1 where no band is meant.
 */
#include "version3/SkinEngine/ORVO.UI.EqualizerDisplay.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/GdiPlus.h"
#include "platform/rtl/RtlMath.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOEqualizerDisplaySubClass)

namespace {
constexpr REAL CurveTension = 0.3f;

ARGB Opaque(TColor AColor)
{
    const COLORREF c = ColorToRGB(AColor);
    // COLORREF keeps red in the lowest byte and GDI+ wants it in bits 16 to 23, so the channels
    // are reordered: pure red becomes 0xFFFF0000.
    return 0xFF000000u | (ARGB(GetRValue(c)) << 16) | (ARGB(GetGValue(c)) << 8) | ARGB(GetBValue(c));
}

void DrawWithPen(GpGraphics* AGraphics, TColor AColor, const auto& ADraw)
{
    GpPen* pen = nullptr;
    if (GdipCreatePen1(Opaque(AColor), 1, UnitPixel, &pen) != Ok)
        return;
    ADraw(pen);
    GdipDeletePen(pen);
}
} // namespace

void TORVOEqualizerDisplaySubClass::SetSize(Integer AWidth, Integer AHeight)
{
    FWidth = AWidth;
    FHeight = AHeight;
    // The fraction is cut off: a height of 120 gives 7.2 and a margin of 7.
    FVertMargin = Integer(std::trunc(double(AHeight) * 0.06));
}

Integer TORVOEqualizerDisplaySubClass::BandAt(Integer X) const
{
    if (FWidth <= 0)
        return 0;
    // MulDiv rounds to the nearest band, and the clamp covers a pointer dragged outside the
    // control.
    return std::clamp(MulDiv(EqualizerBandCount - 1, X, FWidth), 0, EqualizerBandCount - 1);
}

std::array<TPoint, EqualizerBandCount> TORVOEqualizerDisplaySubClass::CurvePoints()
{
    std::array<TPoint, EqualizerBandCount> points;
    const Integer inner = InnerHeight();
    const float step = float(FWidth) / float(EqualizerBandCount - 1);
    float x = 0;
    for (Integer i = 0; i < EqualizerBandCount; ++i) {
        const Single value = std::clamp(FProvider->GetBandValue(i), 0.0f, 1.0f);
        // The top is value 1: with an inner height of 88 and a margin of 6, value 0.25 lands at 66
        // + 6 = 72.
        points[size_t(i)] = {Integer(std::trunc(x)), Integer(std::trunc((1 - value) * float(inner))) + FVertMargin};
        x += step;
    }
    // The last point falls on the right edge, just past the final pixel column, so it moves one
    // in.
    points.back().X -= 1;
    return points;
}

void TORVOEqualizerDisplaySubClass::Draw(HDC DC)
{
    if (FWidth <= 0 || FHeight <= 0 || InnerHeight() <= 0)
        return;
    GpGraphics* graphics = nullptr;
    if (GdipCreateFromHDC(DC, &graphics) != Ok)
        return;
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    const Single preamp = std::clamp(FProvider->GetPreampValue(), 0.0f, 1.0f);
    const Integer y = Integer(std::lround(preamp * float(InnerHeight()))) + FVertMargin;
    DrawWithPen(graphics, FColorPreamp, [&](GpPen* pen) { GdipDrawLineI(graphics, pen, 0, y, FWidth, y); });
    const auto points = CurvePoints();
    GpPoint curve[EqualizerBandCount];
    for (size_t i = 0; i < points.size(); ++i)
        curve[i] = {points[i].X, points[i].Y};
    DrawWithPen(graphics, FColorCurve,
                [&](GpPen* pen) { GdipDrawCurve2I(graphics, pen, curve, EqualizerBandCount, CurveTension); });
    GdipDeleteGraphics(graphics);
}

void TORVOEqualizerDisplaySubClass::MouseDown(TMouseButton AButton, TShiftState AShift, Integer, Integer)
{
    FTracking = AButton == mbLeft && !AShift.Contains(ssDouble) && InnerHeight() > 0;
    if (FTracking)
        FProvider->NotifyTracking(0, -1, 0);
}

void TORVOEqualizerDisplaySubClass::MouseMove(TShiftState, Integer X, Integer Y)
{
    const Integer inner = InnerHeight();
    if (!FTracking || inner <= 0)
        return;
    const Integer band = BandAt(X);
    Y = std::clamp(Y, FVertMargin, inner + FVertMargin);
    // Reverses the mapping of CurvePoints: with the same margin and height, Y 50 gives 1 - 44 / 88
    // = 0.5.
    const Single value = 1 - Single(Y - FVertMargin) / Single(inner);
    // Moves that leave the band's value as it is send nothing.
    if (value == FProvider->GetBandValue(band))
        return;
    FProvider->NotifyTracking(1, band, value);
    FProvider->SetBandValue(band, value);
}

void TORVOEqualizerDisplaySubClass::MouseUp(TMouseButton, TShiftState, Integer, Integer)
{
    FTracking = false;
    FProvider->NotifyTracking(2, -1, 0);
}

} // namespace v3
