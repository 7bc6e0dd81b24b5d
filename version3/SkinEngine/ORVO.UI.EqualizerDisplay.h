#pragma once
// The equalizer curve: 18 bands as a smooth curve over a preamp line, and
// the drag that sets every band the pointer passes.
#include <array>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "version3/NUX/NUX.Classes.h"

namespace v3 {

inline constexpr Integer EqualizerBandCount = 18;

// Values 0..1 (bottom..top). Tracking: State 0 press, 1 change, 2 release;
// Band -1 for press and release.
struct IKUBEqualizerDisplayDataProvider : virtual IUnknown {
    DECLARE_INTERFACE(IKUBEqualizerDisplayDataProvider, IUnknown, "{B4C4952F-7C42-4768-8BC0-A1442D7C1CCE}")
    virtual Single GetBandValue(Integer AIndex) = 0;
    virtual void SetBandValue(Integer AIndex, Single AValue) = 0;
    virtual Single GetPreampValue() = 0;
    virtual void NotifyTracking(Integer AState, Integer ABand, Single AValue) = 0;
};

class TORVOEqualizerDisplaySubClass : public TObject {
    DECLARE_CLASS(TORVOEqualizerDisplaySubClass, TObject)
public:
    explicit TORVOEqualizerDisplaySubClass(IKUBEqualizerDisplayDataProvider* AProvider) : FProvider(AProvider) {}

    void SetSize(Integer AWidth, Integer AHeight);
    void Draw(HDC DC);
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    void MouseMove(TShiftState AShift, Integer X, Integer Y);
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);

    // The band under X, 0..17.
    Integer BandAt(Integer X) const;
    // The curve's points for the provider's values.
    std::array<TPoint, EqualizerBandCount> CurvePoints();
    // The height the values span; nothing is drawn or tracked without one.
    Integer InnerHeight() const { return FHeight - 2 * FVertMargin - 1; }

    TColor ColorCurve() const { return FColorCurve; }
    void SetColorCurve(TColor AValue) { FColorCurve = AValue; }
    TColor ColorPreamp() const { return FColorPreamp; }
    void SetColorPreamp(TColor AValue) { FColorPreamp = AValue; }
    bool Tracking() const { return FTracking; }
    Integer VertMargin() const { return FVertMargin; }

private:
    TColor FColorCurve = clBlack;
    TColor FColorPreamp = clBlack;
    bool FTracking = false;
    IKUBEqualizerDisplayDataProvider* FProvider;
    Integer FWidth = 0;
    Integer FHeight = 0;
    Integer FVertMargin = 0;
};

} // namespace v3
