#pragma once
// The equalizer's band captions and decibel scale, shared with ORVOSE: the
// band range -15..+15 dB is 0..100 percent.
#include "platform/rtl/System.h"

namespace v3 {

// "31" .. "16.0 k": the band's centre frequency, in kHz from 1000 Hz.
UnicodeString EqBandFrequencyText(Integer ABandIndex);
Single EqDecibelsToPercent(Single AValue);
Single EqPercentToDecibels(Single AValue);

} // namespace v3
