/*
 * Keeps a slider's position inside its range. Both bound setters end by passing the old position
 * through SetPosition, so their answer tells of a moved position, not of a moved bound.
 */
#include "Common/Common.SliderRange.h"

#include <algorithm>
#include <cmath>

bool TSliderRange::SetPosition(Single AValue)
{
    const Single value = std::clamp(AValue, FMin, FMax);
    if (value == FPosition)
        return false;
    FPosition = value;
    return true;
}

bool TSliderRange::SetMax(Single AValue)
{
    const Single value = std::max(AValue, FMin + MinimalRange);
    if (value == FMax)
        return false;
    FMax = value;
    // With the position at 80, a new maximum of 50 moves it to 50 and answers true; a maximum of
    // 90 answers false although FMax changed.
    return SetPosition(FPosition);
}

bool TSliderRange::SetMin(Single AValue)
{
    const Single value = std::min(AValue, FMax - MinimalRange);
    if (value == FMin)
        return false;
    FMin = value;
    return SetPosition(FPosition);
}

void TSliderRange::SetSmallChange(Single AValue)
{
    if (std::fabs(AValue) < 0.0001f)
        return;
    FSmallChange = std::max(AValue, 0.0f);
}

Single TSliderRange::ToPosition(Single AProgress) const
{
    return FMin + (FMax - FMin) * std::clamp(AProgress, 0.0f, 100.0f) / 100;
}
