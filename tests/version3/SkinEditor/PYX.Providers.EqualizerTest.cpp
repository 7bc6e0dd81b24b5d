/*
 * Checks that the global TPYXProviderEqualizer takes its texts from the loaded language file while
 * PYXProvidersEqualizerUnit runs. SetUp starts the units, Load puts a small language file into the
 * current localization, and the test reads the texts after each of two loads. It then stops the
 * units and expects the second file's texts to be gone.
 */
#include "version3/SkinEditor/PYX.Providers.Equalizer.h"

#include <gtest/gtest.h>

#include <string>

#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"
#include "platform/classes/Stream.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "version3/NUX/NUX.MUI.h"

namespace v3 {
namespace {

class PYXProvidersEqualizerUnitTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Units still running from an earlier test are stopped first, so that each test begins
        // with a fresh start.
        if (IsUnitStarted(&FormsUnit))
            StopUnits();
        StartUnits({&FormsUnit, &NUXMUIUnit, &PYXProvidersEqualizerUnit});
    }
    static void Load(const std::string& AText)
    {
        TMemoryStream stream;
        // The UTF-8 byte order mark marks the encoding, so that the bytes C3 A4 below arrive as
        // one "ä".
        const std::string text = "\xEF\xBB\xBF" + AText;
        stream.Write(text.data(), Int64(text.size()));
        stream.SetPosition(0);
        CurrentLocalization()->LoadFromStream(&stream);
    }
};

// ORVOSE's provider reads this program's language file while the unit runs,
// whichever language is loaded, and its own again after.
TEST_F(PYXProvidersEqualizerUnitTest, ORVOSEsProviderReadsThisProgramsTexts)
{
    Load("[MSG]\n15=No preset\n[DSPDialog]\nlbPreamp=Preamp\n");
    EXPECT_EQ(::TPYXProviderEqualizer::NoPresetText(), u"No preset");
    EXPECT_EQ(::TPYXProviderEqualizer::PreampCaption(), u"Preamp");
    Load("[MSG]\n15=Ohne\n[DSPDialog]\nlbPreamp=Vorverst\xC3\xA4rker\n");
    EXPECT_EQ(::TPYXProviderEqualizer::NoPresetText(), u"Ohne");
    EXPECT_EQ(::TPYXProviderEqualizer::PreampCaption(), u"Vorverstärker");
    StopUnits();
    EXPECT_NE(::TPYXProviderEqualizer::NoPresetText(), u"Ohne");
    EXPECT_NE(::TPYXProviderEqualizer::PreampCaption(), u"Vorverstärker");
}

} // namespace
} // namespace v3
