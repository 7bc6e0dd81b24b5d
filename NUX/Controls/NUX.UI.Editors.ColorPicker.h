#pragma once
// The colour picker's shared colour: HSL plus alpha, read also as a VCL
// colour, its channels and an alpha colour.
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/classes/Persistent.h"
#include "platform/rtl/Event.h"

class TNUXColorPickerColorInfo : public TPersistent {
    DECLARE_CLASS(TNUXColorPickerColorInfo, TPersistent)
public:
    Byte Alpha() const { return FAlpha; }
    void SetAlpha(Byte AValue);
    // Each 0..1; hue as a fraction of the colour circle.
    Single H() const { return FH; }
    Single S() const { return FS; }
    Single L() const { return FL; }
    void SetH(Single AValue) { SetComponent(FH, AValue); }
    void SetS(Single AValue) { SetComponent(FS, AValue); }
    void SetL(Single AValue) { SetComponent(FL, AValue); }

    TColor Color() const;
    void SetColor(TColor AValue);
    Byte R() const { return GetRValue(Color()); }
    Byte G() const { return GetGValue(Color()); }
    Byte B() const { return GetBValue(Color()); }
    void SetR(Byte AValue) { SetAlphaColor(AlphaColorFromARGB(FAlpha, AValue, G(), B())); }
    void SetG(Byte AValue) { SetAlphaColor(AlphaColorFromARGB(FAlpha, R(), AValue, B())); }
    void SetB(Byte AValue) { SetAlphaColor(AlphaColorFromARGB(FAlpha, R(), G(), AValue)); }
    TAlphaColor AlphaColor() const;
    // None and Default give black: H = S = L = 0.
    void SetAlphaColor(TAlphaColor AValue);
    Single GrayScale() const { return 0.3f * R() + 0.59f * G() + 0.11f * B(); }

    TNotifyEvent OnChanged;

private:
    void SetComponent(Single& AField, Single AValue);
    void Changed();

    Byte FAlpha = 0;
    Single FH = 0, FS = 0, FL = 0;
};
