#pragma once
// The equalizer curve painter: 18 band values (0 bottom, 1 top) as a smooth
// curve with optional areas above and below it and a dashed preamp line, and
// band values dragged with the mouse. It knows nothing of skins: values come
// from and go to its data provider. Also the equalizer's decibel scale and
// band labels, and the property-message readers of the binding providers.
#include <array>

#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/vcl/Controls.h"

inline constexpr Integer EqBandCount = 18;

struct IKUBEqualizerDisplayDataProvider : virtual IUnknown {
    DECLARE_INTERFACE(IKUBEqualizerDisplayDataProvider, IUnknown, "{6C0B5D43-6E53-4E22-9B7A-3B6A3E5C9F10}")
    virtual Single GetBandValue(Integer ABandIndex) = 0;
    // Answers the value.
    virtual Single SetBandValue(Integer ABandIndex, Single AValue) = 0;
    virtual Single GetPreampValue() = 0;
    // AState: 0 start, 1 moving, 2 end.
    virtual void ShowValueHint(Byte AState, Integer ABandIndex, Single AValue) = 0;
};

class TORVOEqualizerDisplaySubClass : public TNUXUnknownPersistent, public virtual INUXResourceChangeListener {
    DECLARE_CLASS(TORVOEqualizerDisplaySubClass, TNUXUnknownPersistent)
public:
    explicit TORVOEqualizerDisplaySubClass(IKUBEqualizerDisplayDataProvider* AProvider);
    ~TORVOEqualizerDisplaySubClass() override;
    // Its own interfaces, then the provider's.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
    void ResourceChanged(TNUXResource* AResource) override;

    void Draw(HDC DC);
    void MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);
    void MouseMove(TShiftState AShift, Integer X, Integer Y);
    void MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y);

    // The curve's points in FBounds.
    std::array<TPoint, EqBandCount> CurvePoints();
    Integer BandAt(Integer X) const;

    const TRect& Bounds() const { return FBounds; }
    // The vertical margin follows: 8 % of the height.
    void SetBounds(const TRect& AValue);
    TNUXResourceColor* ColorCurve() const { return FColorCurve; }
    TNUXResourceColor* ColorCurveArea1() const { return FColorCurveArea1; }
    TNUXResourceColor* ColorCurveArea2() const { return FColorCurveArea2; }
    TNUXResourceColor* ColorPreamp() const { return FColorPreamp; }
    bool DragMoving() const { return FDragMoving; }
    Integer VertMargin() const { return FVertMargin; }

private:
    // The curve area's height in pixels less one; 0 or less leaves no room.
    Integer CurveHeight() const { return RectHeight(FBounds) - 2 * FVertMargin - 1; }
    Single BandValue(Integer ABand);

    // First: the colours ask for it as they are made.
    IKUBEqualizerDisplayDataProvider* FProvider;
    TRect FBounds{};
    TNUXResourceColor* FColorCurve;
    TNUXResourceColor* FColorCurveArea1;
    TNUXResourceColor* FColorCurveArea2;
    TNUXResourceColor* FColorPreamp;
    bool FDragMoving = false;
    Integer FVertMargin = 0;
};

// The equalizer's range is -15..+15 dB.
Single EqDecibelsToPercent(Single AValue);
Single EqPercentToDecibels(Single AValue);
// "31" for 31.5 Hz, "1.4 k" for 1400 Hz; empty outside 0..17.
UnicodeString EqBandFrequencyText(Integer ABandIndex);

// A property message's value behind AParam, or the core's property when
// AParam is nil. A pointer that is given is read: nothing can tell whether
// it is readable.
Integer MessagePropertyGetInt32(const void* AParam, Cardinal APropertyID, Integer ADefault);
Single MessagePropertyGetFloat(const void* AParam, Cardinal APropertyID, Single ADefault);
// Mode 0 writes ACurrent through AParam and answers it; any other mode reads
// the new value, or answers ACurrent when there is none. AResult is the
// write's or read's result code.
Integer MessagePropertyExchange(Integer AMode, void* AParam, HRESULT& AResult, Integer ACurrent);
