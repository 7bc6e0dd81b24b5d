#include "version3/Bridge/Bridge.Equalizer.h"

#include <gtest/gtest.h>

namespace v3 {

// The captions and scale the equalizer display and its provider share.
TEST(V3BridgeEqualizerTest, BandCaptionsAndTheDecibelScale)
{
    const std::pair<Integer, const char16_t*> captions[] = {{0, u"31"}, {2, u"87"}, {8, u"700"}, {9, u"1.0 k"},
                                                            {17, u"16.0 k"}};
    for (auto [band, text] : captions)
        EXPECT_EQ(EqBandFrequencyText(band), text) << band;
    EXPECT_FLOAT_EQ(EqDecibelsToPercent(-15), 0);
    EXPECT_FLOAT_EQ(EqDecibelsToPercent(15), 100);
    EXPECT_FLOAT_EQ(EqPercentToDecibels(50), 0);
}

} // namespace v3
