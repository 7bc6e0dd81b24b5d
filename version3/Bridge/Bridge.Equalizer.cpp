#include "version3/Bridge/Bridge.Equalizer.h"

#include "SkinEngine/ORVO.UI.EqualizerDisplay.h"

namespace v3 {

UnicodeString EqBandFrequencyText(Integer ABandIndex) { return ::EqBandFrequencyText(ABandIndex); }

Single EqDecibelsToPercent(Single AValue) { return ::EqDecibelsToPercent(AValue); }

Single EqPercentToDecibels(Single AValue) { return ::EqPercentToDecibels(AValue); }

} // namespace v3
