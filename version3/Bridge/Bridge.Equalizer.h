#pragma once
// The equalizer shared with ORVOSE: the band captions and decibel scale (the
// band range -15..+15 dB is 0..100 percent), and its provider, which keeps
// the core's band gains, preamplifier and preset name and tells of their
// changes by pin name ("Curve", "Band1".."Band18", "Preamp", "Preset").
#include <functional>
#include <memory>

#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

namespace v3 {

inline constexpr Integer EqBandCount = 18;
// The message name that carries the preset's name; ORVOSE's provider hears
// it as event 8214.
inline constexpr char16_t SEqPresetNameMessage[] = u"ORVO_MSG_EVENT_EQUALIZER_PRESET_NAME";

// "31" .. "16.0 k": the band's centre frequency, in kHz from 1000 Hz.
UnicodeString EqBandFrequencyText(Integer ABandIndex);
Single EqDecibelsToPercent(Single AValue);
Single EqPercentToDecibels(Single AValue);
// "+0.00 dB", with the frequency "1.0 k [+3.00 dB]"; always a point.
UnicodeString EqGainText(Integer ABandIndex, bool AWithFrequency, Single AGain);

// What this program gives ORVOSE's equalizer provider at start-up: the
// preset's text while none is named, the preamplifier's caption, and its
// value hint. An empty function leaves ORVOSE's own.
struct TBridgeEqualizerSeams {
    std::function<UnicodeString()> NoPresetText;
    std::function<UnicodeString()> PreampCaption;
    std::function<void(const UnicodeString& AText, const TRect& AScreenRect)> ShowHint;
    std::function<void()> HideHint;
};
// For every provider made after; empty seams restore ORVOSE's.
void SetEqualizerSeams(TBridgeEqualizerSeams ASeams);

class TBridgeEqualizerLink;

// ORVOSE's equalizer provider, hooked into the core through the dispatcher
// this generation installed; made after the core's generation is installed.
class TBridgeEqualizer {
public:
    using TPinChanged = std::function<void(const UnicodeString& APin)>;

    explicit TBridgeEqualizer(TPinChanged APinChanged);
    ~TBridgeEqualizer();
    TBridgeEqualizer(const TBridgeEqualizer&) = delete;
    TBridgeEqualizer& operator=(const TBridgeEqualizer&) = delete;

    // 0 outside 0..17.
    Single Band(Integer AIndex) const;
    // Through the core; the value follows the core's change event.
    void SetBand(Integer AIndex, Single AGain);
    Single Preamp() const;
    void SetPreamp(Single AGain);
    // Empty until the core names one.
    UnicodeString PresetName() const;
    // The number the preset-name message got from the dispatcher.
    Cardinal PresetNameMessage() const;

private:
    std::unique_ptr<TBridgeEqualizerLink> FLink;
};

} // namespace v3
