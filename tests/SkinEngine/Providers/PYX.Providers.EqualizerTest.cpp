/*
 * Tests the equalizer provider against the fake player: gain texts, slider positions, the core's
 * change events and the floating hint. A slider move is sent to the core, and the provider's
 * cached value changes only when an event comes back, so tests set the player's value and then
 * send the event themselves.
 */
#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"

#include "SkinEngine/Base/PYX.Types.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

TEST_F(PYXProvidersTest, EqualizerTextsUseAPointAndTheBandFrequency)
{
    // Bands count from 0 here. 1.255f is stored slightly below 1.255, so it prints as 1.25 and not
    // 1.26.
    struct {
        Integer Band;
        bool WithFrequency;
        Single Gain;
        const char16_t* Text;
    } cases[] = {
        {9, true, 3, u"1.0 k [+3.00 dB]"},  {0, true, -2.5f, u"31 [-2.50 dB]"},
        {0, false, 0, u"+0.00 dB"},          {17, true, 15, u"16.0 k [+15.00 dB]"},
        {7, true, 1.255f, u"500 [+1.25 dB]"},
    };
    TFormatSettings& settings = DefaultFormatSettings();
    const char16_t separator = settings.DecimalSeparator;
    // A comma is made the system separator to show that the texts use a point regardless; it is
    // restored after the loop.
    settings.DecimalSeparator = u',';
    for (const auto& c : cases)
        EXPECT_EQ(TPYXProviderEqualizer::GainText(c.Band, c.WithFrequency, c.Gain), c.Text) << c.Band;
    settings.DecimalSeparator = separator;
}

TEST_F(PYXProvidersTest, EqualizerSlidersMapTheGainRange)
{
    TPYXProviderEqualizer provider(nullptr);
    TComPtr<IPYXBindingServiceActionSlider> band;
    // Pin names count from 1, so band18 is index 17 in the message and in GetBandValue.
    ASSERT_TRUE(provider.Helper()->GetService(u"band18", band));
    EXPECT_FLOAT_EQ(band->GetProgress(), 50);
    Single progress = 0;
    EXPECT_TRUE(band->GetProgressDefault(progress));
    EXPECT_FLOAT_EQ(progress, 50);
    // Progress 50 is 0 dB and 100 is +15 dB, so the scale spans 30 dB and 0.8333 percent is a step
    // of 0.25 dB.
    EXPECT_NEAR(band->GetProgressSmallChange(), 0.8333f, 0.0001f);
    EXPECT_TRUE(band->GetImmediatePositionChanging());

    band->SetProgress(100); // +15 dB for band 18 through the core
    ASSERT_EQ(Player->Count(ORVO_PROP_EQUALIZER_BAND), 19u);
    EXPECT_EQ(Player->Messages.back(), std::make_pair(ORVO_PROP_EQUALIZER_BAND, Integer(17 << 16 | 1)));
    EXPECT_FLOAT_EQ(provider.GetBandValue(17), 0) << "the cache waits for the core's event";
    EXPECT_EQ(PinText(&provider, u"Preset"), u"No preset");
    EXPECT_EQ(PinHint(&provider, u"Preamp"), u"Preamp [+0.00 dB]");
}

TEST_F(PYXProvidersTest, EqualizerReloadsOnTheCoresEventsAndReadsPresetNames)
{
    Player->SetFloat(4109, 2);
    TPYXProviderEqualizer provider(nullptr);
    EXPECT_FLOAT_EQ(provider.GetPreampValue(), 2);
    TProviderTestClient client;
    provider.ListenerAdd(&client);
    Player->SetFloat(4109, -1);
    Send(ORVO_EVENT_PROPERTY_CHANGED, 4109);
    EXPECT_EQ(client.Pins, (std::vector<UnicodeString>{u"Preamp", u"Curve"}));
    // The integer is in hundredths of a dB, so -1 dB reads as -100.
    EXPECT_EQ(PinInteger(&provider, u"Preamp"), -100);

    client.Pins.clear();
    Send(8214, 0, const_cast<char16_t*>(u"Rock"));
    EXPECT_EQ(PinText(&provider, u"Preset"), u"Rock");
    std::u16string longName(5000, u'n');
    Send(8214, 0, longName.data());
    EXPECT_EQ(provider.PresetName().size(), size_t(PYXEqualizerPresetNameMaxLength));
    Send(8214, 0, reinterpret_cast<void*>(uintptr_t(24)));
    EXPECT_EQ(PinText(&provider, u"Preset"), u"No preset") << "an unreadable name reads as none";
    Send(8209);
    // Three preset names and the last event give four notices since the list was cleared.
    EXPECT_EQ(client.Count(u"Preset"), 4u);
    provider.ListenerRemove(&client);
}

TEST_F(PYXProvidersTest, EqualizerShowsNoFloatingHintWhileDesigning)
{
    TPYXProviderEqualizer provider(nullptr);
    IPYXDesignDesktop* saved = DesignDesktop;
    DesignDesktop = reinterpret_cast<IPYXDesignDesktop*>(uintptr_t(1)); // only tested for nil
    provider.ShowValueHint(smsMoving, 9, TRect{0, 0, 10, 10}, 3);
    EXPECT_EQ(provider.HintWindow(), nullptr);
    DesignDesktop = saved;
}
