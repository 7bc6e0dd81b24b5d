#pragma once
// The range of both generations' slider providers: a position between a
// minimum and a maximum, which the skin sees as a progress in percent.
#include "platform/rtl/System.h"

class TSliderRange {
public:
    // The least distance between the minimum and the maximum.
    static constexpr Single MinimalRange = 0.1f;

    Single Position() const { return FPosition; }
    // Limited to the range; whether the position changed.
    bool SetPosition(Single AValue);
    Single Default() const { return FDefault; }
    void SetDefault(Single AValue) { FDefault = AValue; }
    Single Max() const { return FMax; }
    // At least the minimum + MinimalRange; a new maximum limits the position
    // again. Whether the position changed.
    bool SetMax(Single AValue);
    Single Min() const { return FMin; }
    // At most the maximum - MinimalRange; as SetMax.
    bool SetMin(Single AValue);
    Single SmallChange() const { return FSmallChange; }
    // A value within 0.0001 of zero is ignored, a negative one stores 0.
    void SetSmallChange(Single AValue);

    Single ToProgress(Single APosition) const { return (APosition - FMin) * 100 / (FMax - FMin); }
    // The progress limited to 0..100 first.
    Single ToPosition(Single AProgress) const;
    // The small change in percent of the range.
    Single ProgressStep() const { return FSmallChange * 100 / (FMax - FMin); }

private:
    Single FPosition = 0;
    Single FDefault = 0;
    Single FMax = 100;
    Single FMin = 0;
    Single FSmallChange = 3;
};
