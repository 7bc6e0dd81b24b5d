/*
 * Checks the slider provider's arithmetic, its stored properties, its link to a core property, and
 * the volume provider built on the same idea. Position is the central value: progress is its
 * percentage of the range, and the pins show that percentage. The fixture's Player stands in for
 * the core by holding property values and counting messages, while Send delivers an event as the
 * core would. Values must be put into Player before a provider connects, because connecting reads
 * them.
 */
#include "SkinEngine/Providers/PYX.Providers.PlayerState.h"
#include "SkinEngine/Providers/PYX.Providers.Sliders.h"

#include "platform/classes/TypeInfo.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
constexpr Cardinal SliderTestProperty = 4100;
}

TEST_F(PYXProvidersTest, SliderRangesClampAndConvert)
{
    TPYXProviderSlider slider(nullptr);
    slider.SetPositionMax(0);
    // The range keeps a width of at least 0.1. A maximum of 0 over a minimum of 0 becomes 0.1, and
    // below a minimum of 20 under a maximum of 10 becomes 9.9, which lifts the position from 8.
    EXPECT_FLOAT_EQ(slider.PositionMax(), 0.1f);
    slider.SetPositionMax(10);
    slider.SetPosition(8);
    slider.SetPositionMin(20);
    EXPECT_FLOAT_EQ(slider.PositionMin(), 9.9f);
    EXPECT_FLOAT_EQ(slider.Position(), 9.9f) << "the position is clamped again";

    slider.SetPositionMin(0);
    slider.SetProgress(150);
    EXPECT_FLOAT_EQ(slider.Position(), 10);
    slider.SetProgress(-5);
    EXPECT_FLOAT_EQ(slider.Position(), 0);
    slider.SetProgress(25);
    EXPECT_EQ(PinText(&slider, u"Progress"), u"25.00%");
    EXPECT_EQ(PinInteger(&slider, u"Progress"), 25);
    EXPECT_EQ(PinHint(&slider, u"Action"), u"25.00%");

    Single progress = 0;
    EXPECT_TRUE(slider.GetProgressDefault(progress));
    // A default of -1 lies below the minimum of 0 and counts as having no default progress.
    slider.SetPositionDefault(-1);
    EXPECT_FALSE(slider.GetProgressDefault(progress));

    slider.SetPositionSmallChange(0);
    EXPECT_FLOAT_EQ(slider.PositionSmallChange(), 3);
    slider.SetPositionSmallChange(-2);
    EXPECT_FLOAT_EQ(slider.PositionSmallChange(), 0);
    slider.SetPositionSmallChange(1);
    // The position was 25% of 10, or 2.5, and one step of 1 makes it 3.5.
    slider.SmallChange(true);
    EXPECT_FLOAT_EQ(slider.Position(), 3.5f);
}

TEST_F(PYXProvidersTest, SliderStoresOnlyWhatDiffersFromItsDefaults)
{
    TPYXProviderSlider slider(nullptr);
    auto stored = [&](const char16_t* AName) { return IsStoredProp(&slider, GetPropInfo(&slider, AName)); };
    EXPECT_FALSE(stored(u"PositionMin"));
    EXPECT_FALSE(stored(u"PositionMax"));
    slider.SetPositionMin(-1);
    EXPECT_TRUE(stored(u"PositionMin"));
    EXPECT_FALSE(stored(u"PositionDefault"));
}

TEST_F(PYXProvidersTest, ConnectedSliderFollowsItsPropertyWithoutWritingItBack)
{
    Player->SetFloat(SliderTestProperty, 40);
    CoreLoaded();
    TPYXProviderSlider slider(nullptr);
    slider.SetCoreMsgID(SliderTestProperty);
    EXPECT_FLOAT_EQ(slider.Position(), 40) << "connecting reads the property";

    // The count is taken after connecting, so the messages of the connection itself do not disturb
    // the comparison.
    const size_t writes = Player->Count(SliderTestProperty);
    // Player still holds 40 at this point, so a position of 60 can come just from the event's own
    // value.
    Single value = 60;
    Send(ORVO_EVENT_PROPERTY_CHANGED, Integer(SliderTestProperty), &value);
    EXPECT_FLOAT_EQ(slider.Position(), 60);
    EXPECT_EQ(Player->Count(SliderTestProperty), writes) << "no write-back of the core's own change";
    EXPECT_EQ(Player->Count(ORVO_CMD_SHOWNOTIFICATION), 1u) << "the new value is shown";

    slider.SetProgress(10);
    EXPECT_FLOAT_EQ(Player->Float(SliderTestProperty), 10);

    slider.SetCoreMsgID(0);
    slider.SetProgress(20);
    EXPECT_FLOAT_EQ(Player->Float(SliderTestProperty), 10) << "disconnected";
}

TEST_F(PYXProvidersTest, SliderDragShowsTheHintOnlyWithoutImmediateChanging)
{
    TPYXProviderSlider slider(nullptr);
    // Immediate changing is on at first, and a drag then shows no notification.
    slider.Moving(smsMoving, 30, {});
    EXPECT_EQ(Player->Count(ORVO_CMD_SHOWNOTIFICATION), 0u);
    slider.SetPositionImmediateChanging(false);
    slider.Moving(smsStart, 30, {});
    slider.Moving(smsMoving, 30, {});
    EXPECT_EQ(Player->Count(ORVO_CMD_SHOWNOTIFICATION), 1u);
    EXPECT_FLOAT_EQ(slider.Position(), 0) << "moving does not set the position";
}

TEST_F(PYXProvidersTest, VolumeShowsMuteAsZeroAndKeepsThePosition)
{
    constexpr Cardinal volume = 4097, mute = 4098;
    Player->SetFloat(volume, 0.5f);
    Player->Cells[mute] = 0;
    TPYXProviderVolume provider(nullptr);
    EXPECT_FLOAT_EQ(provider.Position(), 0.5f);
    EXPECT_EQ(PinHint(&provider, u"Action"), u"Volume 50%");
    EXPECT_EQ(provider.PositionSmallChangeAsPercents(), 5);

    // The cell and the event both say muted. The shown progress drops to zero while the position
    // keeps 0.5, which is why 50% is back after unmuting.
    Player->Cells[mute] = 1;
    Integer on = 1;
    Send(ORVO_EVENT_PROPERTY_CHANGED, Integer(mute), &on);
    EXPECT_TRUE(provider.Mute());
    EXPECT_EQ(PinText(&provider, u"Progress"), u"0.00%");
    EXPECT_FLOAT_EQ(provider.Position(), 0.5f);
    EXPECT_EQ(Player->Count(ORVO_CMD_SHOWNOTIFICATION), 1u);

    Player->Cells[mute] = 0;
    Send(ORVO_EVENT_PROPERTY_CHANGED, Integer(mute), nullptr); // unreadable: not muted
    EXPECT_FALSE(provider.Mute());
    EXPECT_EQ(PinText(&provider, u"Progress"), u"50.00%");
}
