/*
 * Paints an 18-band curve through GDI+ and turns left-button drags into new band values, reading
 * from and writing to a data provider. SetBounds sets the rectangle and vertical margin that
 * drawing, hit testing and dragging share, so it has to come first. A press arms the drag, each
 * move writes one band, and the release disarms it. The free functions at the end convert
 * decibels, label bands and read or answer property messages.
 */
#include "SkinEngine/Controls/ORVO.UI.EqualizerDisplay.h"

#include <cmath>
#include <cstring>

#include "Core/ORVO.Core.Messages.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "platform/gfx/DC.h"
#include "platform/rtl/RtlMath.h"

IMPLEMENT_CLASS(TORVOEqualizerDisplaySubClass,
                [](TClassBuilder<TORVOEqualizerDisplaySubClass>& c) { c.Implements<INUXResourceChangeListener>(); })

namespace {
constexpr Single EqCurveTension = 0.3f;

// Two reserved values count as no colour; Draw then leaves out the area or the preamp line.
bool EqColorIsSet(TNUXResourceColor* AColor)
{
    const TAlphaColor value = AColor->Value();
    return value != TAlphaColorNone && value != TAlphaColorDefault;
}

// ADefault is ignored unless AHasDefault is set; the colour then starts as none, and EqColorIsSet
// stays false until one is assigned.
TNUXResourceColor* NewEqColor(TPersistent* AOwner, TAlphaColor ADefault, bool AHasDefault)
{
    auto* color = New<TNUXResourceColor>(AOwner);
    if (AHasDefault)
        color->InitailizeDefaults(UnicodeString(), ADefault);
    else
        color->SetValue(TAlphaColorNone);
    return color;
}

// A provider's value made drawable: NaN and infinities count as 0.
Single EqFiniteUnit(Single AValue) { return std::isfinite(AValue) ? std::clamp(AValue, 0.0f, 1.0f) : 0.0f; }
} // namespace

TORVOEqualizerDisplaySubClass::TORVOEqualizerDisplaySubClass(IKUBEqualizerDisplayDataProvider* AProvider)
    : FProvider(AProvider),
      FColorCurve(NewEqColor(this, 0xFF000000, true)),
      FColorCurveArea1(NewEqColor(this, 0, false)),
      FColorCurveArea2(NewEqColor(this, 0, false)),
      FColorPreamp(NewEqColor(this, 0xFF000000, true))
{
}

TORVOEqualizerDisplaySubClass::~TORVOEqualizerDisplaySubClass()
{
    Free(FColorPreamp);
    Free(FColorCurveArea2);
    Free(FColorCurveArea1);
    Free(FColorCurve);
}

HRESULT TORVOEqualizerDisplaySubClass::QueryInterface(const TGUID& AIID, void** AObj)
{
    const HRESULT own = TNUXUnknownPersistent::QueryInterface(AIID, AObj);
    // When the lookup here fails, the provider's answer replaces it, so the pointer handed out
    // need not belong to this object.
    if (own == S_OK || !FProvider)
        return own;
    return FProvider->QueryInterface(AIID, AObj);
}

void TORVOEqualizerDisplaySubClass::ResourceChanged(TNUXResource* AResource)
{
    // The display does not repaint itself on a colour change; a provider that listens for resource
    // changes has to see to it.
    TComPtr<INUXResourceChangeListener> listener;
    if (FProvider && Supports(FProvider, listener))
        listener->ResourceChanged(AResource);
}

std::array<TPoint, EqBandCount> TORVOEqualizerDisplaySubClass::CurvePoints()
{
    std::array<TPoint, EqBandCount> points;
    const Integer h = CurveHeight();
    // The step stays fractional and only each result is truncated, so rounding does not add up
    // over the bands. With bounds 170 wide and 101 high at 0,0 the step is 10, the margin 8 and h
    // 84: value 1 gives y 8, 0.5 gives 50 and 0 gives 92.
    const Single step = Single(RectWidth(FBounds)) / Single(EqBandCount - 1);
    Single a = Single(FBounds.Left);
    for (Integer i = 0; i < EqBandCount; ++i, a += step)
        points[size_t(i)] =
            TPoint{Integer(std::trunc(a)),
                   Integer(std::trunc((1 - BandValue(i)) * Single(h))) + FBounds.Top + FVertMargin};
    return points;
}

void TORVOEqualizerDisplaySubClass::Draw(HDC DC)
{
    if (IsEmptyRect(FBounds))
        return;
    // The saved state is restored at the end, so the clip set next does not stay on the caller's
    // DC.
    const int saved = SaveDC(DC);
    IntersectClipRect(DC, FBounds.Left, FBounds.Top, FBounds.Right, FBounds.Bottom);
    TNUXGdiplusPaintCanvas* canvas = SharedGdiplusPaintCanvas();
    canvas->BeginPaint(DC);
    canvas->SetSmoothingMode(SmoothingModeHighQuality);
    const std::array<TPoint, EqBandCount> curve = CurvePoints();
    const TAlphaColor line = FColorCurve->Value();
    if (!EqColorIsSet(FColorCurveArea1) && !EqColorIsSet(FColorCurveArea2))
        canvas->DrawCurve2(line, curve, EqCurveTension);
    else {
        // The closing points lie outside the clip, so only the curve shows
        // as a line.
        std::array<TPoint, EqBandCount + 4> points;
        // Of the 22 points, 2 to 19 are the bands; the two at either end lead the outline out of
        // the bounds and around the area.
        std::copy(curve.begin(), curve.end(), points.begin() + 2);
        const TRect& b = FBounds;
        points[1] = TPoint{b.Left - 3, curve.front().Y};
        points[EqBandCount + 2] = TPoint{b.Right + 3, curve.back().Y};
        if (EqColorIsSet(FColorCurveArea1)) {
            points[0] = TPoint{b.Left - 30, b.Top - 3};
            points[EqBandCount + 3] = TPoint{b.Right + 30, b.Top - 3};
            canvas->FillClosedCurve2(FColorCurveArea1->Value(), points, EqCurveTension);
        }
        // The outer corners move below the bottom even when area 2 has no colour, because the
        // closed outline drawn last uses the same points.
        points[0] = TPoint{b.Left - 30, b.Bottom + 3};
        points[EqBandCount + 3] = TPoint{b.Right + 30, b.Bottom + 3};
        if (EqColorIsSet(FColorCurveArea2))
            canvas->FillClosedCurve2(FColorCurveArea2->Value(), points, EqCurveTension);
        canvas->DrawClosedCurve2(line, points, EqCurveTension);
    }
    if (EqColorIsSet(FColorPreamp)) {
        // Not mirrored like the bands: +15 dB lies at the bottom.
        const Single preamp = EqFiniteUnit(FProvider->GetPreampValue());
        // With h 84 and margin 8, a preamp of 0.25 lies at 21 + 8 = 29 below the top.
        const Integer y = Integer(std::lround(Single(CurveHeight()) * preamp)) + FBounds.Top + FVertMargin;
        canvas->DrawLine(FColorPreamp->Value(), FBounds.Left, y, FBounds.Right, y, gpsDash);
    }
    canvas->EndPaint();
    RestoreDC(DC, saved);
}

Integer TORVOEqualizerDisplaySubClass::BandAt(Integer X) const
{
    const Integer width = RectWidth(FBounds);
    if (width <= 0)
        return 0;
    // MulDiv rounds to the nearest band, matching the spacing of CurvePoints: at width 170,
    // offsets 0 to 4 give band 0 and 5 to 14 give band 1. The clamp keeps a drag beyond either
    // side on the outermost band.
    return std::clamp(MulDiv(EqBandCount - 1, X - FBounds.Left, width), 0, EqBandCount - 1);
}

void TORVOEqualizerDisplaySubClass::MouseDown(TMouseButton AButton, TShiftState AShift, Integer, Integer)
{
    // The second press of a double click starts no drag. No value changes until the first move.
    FDragMoving = AButton == mbLeft && !AShift.Contains(ssDouble);
    if (FDragMoving)
        FProvider->ShowValueHint(0, -1, 0);
}

void TORVOEqualizerDisplaySubClass::MouseMove(TShiftState, Integer X, Integer Y)
{
    const Integer h = CurveHeight();
    // A control too small for a curve area takes no drag.
    if (!FDragMoving || h <= 0)
        return;
    const Integer band = BandAt(X);
    // The check for h above 0 has to come first: it keeps the clamp's limits in order and the
    // division valid. With Top 0, h 84 and margin 8, Y 50 gives 1 - 42 / 84 = 0.5, and any Y past
    // 92 gives 0.
    const Integer clamped = std::clamp(Y - FBounds.Top, FVertMargin, h + FVertMargin);
    const Single value = 1 - Single(clamped - FVertMargin) / Single(h);
    if (value == FProvider->GetBandValue(band))
        return;
    // The hint gets the new value while the provider still holds the old one.
    FProvider->ShowValueHint(1, band, value);
    FProvider->SetBandValue(band, value);
}

void TORVOEqualizerDisplaySubClass::MouseUp(TMouseButton, TShiftState, Integer, Integer)
{
    FDragMoving = false;
    // Sent on every release, even when no drag was started, so the provider has to accept an end
    // without a start.
    FProvider->ShowValueHint(2, -1, 0);
}

void TORVOEqualizerDisplaySubClass::SetBounds(const TRect& AValue)
{
    FBounds = AValue;
    // Truncation leaves heights below 13 without a margin: 12 * 0.08 = 0.96 becomes 0.
    FVertMargin = Integer(std::trunc(RectHeight(FBounds) * 0.08));
}

Single TORVOEqualizerDisplaySubClass::BandValue(Integer ABand) { return EqFiniteUnit(FProvider->GetBandValue(ABand)); }

// -15 dB gives 0, 0 dB gives 50 and +15 dB gives 100. Nothing is clamped: 18 dB gives 110.
Single EqDecibelsToPercent(Single AValue) { return (AValue + 15) * 100 / 30; }

// The inverse of EqDecibelsToPercent: 75 gives 22.5 - 15 = 7.5 dB.
Single EqPercentToDecibels(Single AValue) { return AValue * 30 / 100 - 15; }

UnicodeString EqBandFrequencyText(Integer ABandIndex)
{
    static constexpr Single frequencies[EqBandCount] = {31.5f, 63,   87,   125,  175,  250,  350,   500,  700,
                                                        1000,  1400, 2000, 2800, 4000, 5600, 8000, 11200, 16000};
    if (ABandIndex < 0 || ABandIndex >= EqBandCount)
        return {};
    const Single f = frequencies[ABandIndex];
    if (f < 1000)
        return IntToStr(Integer(std::trunc(f)));
    // One decimal is kept even for whole values, so 2000 gives "2.0 k".
    return FormatFloat(u"0.0", f / 1000) + u" k";
}

Integer MessagePropertyGetInt32(const void* AParam, Cardinal APropertyID, Integer ADefault)
{
    if (!AParam)
        return CorePropertyGetInt32(APropertyID, ADefault);
    Integer value;
    // Copying the bytes makes no demand on the alignment of AParam.
    std::memcpy(&value, AParam, sizeof(value));
    return value;
}

Single MessagePropertyGetFloat(const void* AParam, Cardinal APropertyID, Single ADefault)
{
    if (!AParam)
        return CorePropertyGetFloat(APropertyID, ADefault);
    Single value;
    // The bytes are taken as a Single, not converted, so the message must carry a float and not an
    // integer.
    std::memcpy(&value, AParam, sizeof(value));
    return value;
}

Integer MessagePropertyExchange(Integer AMode, void* AParam, HRESULT& AResult, Integer ACurrent)
{
    if (AMode == 0) {
        AResult = MessageParamWriteInt32(AParam, ACurrent);
        return ACurrent;
    }
    Integer value = ACurrent;
    // A failed read shows only in AResult; the caller can assign the returned value either way.
    if (!MessageParamTryReadInt32(AParam, value, AResult))
        return ACurrent;
    return value;
}
