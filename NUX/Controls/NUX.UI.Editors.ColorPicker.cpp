#include "NUX/Controls/NUX.UI.Editors.ColorPicker.h"

IMPLEMENT_CLASS(TNUXColorPickerColorInfo)

void TNUXColorPickerColorInfo::SetAlpha(Byte AValue)
{
    if (AValue != FAlpha) {
        FAlpha = AValue;
        Changed();
    }
}

void TNUXColorPickerColorInfo::SetComponent(Single& AField, Single AValue)
{
    if (AValue != AField) {
        AField = AValue;
        Changed();
    }
}

TColor TNUXColorPickerColorInfo::Color() const
{
    return TNUXColorSpaceConverter::HSLtoRGB(FH, FS, FL);
}

void TNUXColorPickerColorInfo::SetColor(TColor AValue)
{
    SetAlphaColor(AlphaColorFromColor(AValue, FAlpha));
}

TAlphaColor TNUXColorPickerColorInfo::AlphaColor() const
{
    return AlphaColorFromARGB(FAlpha, R(), G(), B());
}

void TNUXColorPickerColorInfo::SetAlphaColor(TAlphaColor AValue)
{
    if (AValue == AlphaColor())
        return;
    FAlpha = AlphaColorGetByte(AValue, 3);
    if (AValue == TAlphaColorNone || AlphaColorIsDefault(AValue))
        FH = FS = FL = 0;
    else
        TNUXColorSpaceConverter::RGBtoHSL(AlphaColorGetByte(AValue, 2), AlphaColorGetByte(AValue, 1),
                                          AlphaColorGetByte(AValue, 0), FH, FS, FL);
    Changed();
}

void TNUXColorPickerColorInfo::Changed()
{
    if (OnChanged)
        OnChanged(this);
}
