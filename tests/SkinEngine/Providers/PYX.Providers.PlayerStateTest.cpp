/*
 * Feeds player state, position and duration to a provider through the test player and the core's
 * messages, then reads its pins. The provider also answers the countdown query itself, and seeking
 * travels the other way, from the provider to the core's position. Each test creates its provider
 * first, since the messages sent afterwards are what it reacts to.
 */
#include "SkinEngine/Providers/PYX.Providers.PlayerState.h"

#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
constexpr Cardinal StateTestPosition = 4113, StateTestDuration = 4114, StateTestCountdown = 4120;
}

class PYXPlayerStateTest : public PYXProvidersTest {
protected:
    // The player at APosition of ADuration seconds, announced as the emulator does.
    void PlayerAt(Single APosition, Single ADuration)
    {
        // Both values must be in place before the message, which makes the provider read them.
        Player->SetFloat(StateTestPosition, APosition);
        Player->SetFloat(StateTestDuration, ADuration);
        Send(8213);
    }
};

TEST_F(PYXPlayerStateTest, StateIsMappedAndEventsReachTheirPins)
{
    TPYXProviderPlayerState provider(nullptr);
    TProviderTestClient client;
    provider.ListenerAdd(&client);
    struct {
        Integer Sent;
        // The numbers differ from those sent: 2 becomes 1 and 1 becomes 2. An unknown state such
        // as 7 falls back to 0.
        Integer Pin;
    } cases[] = {{2, 1}, {1, 2}, {0, 0}, {7, 0}};
    for (const auto& c : cases) {
        Send(8198, c.Sent);
        EXPECT_EQ(PinInteger(&provider, u"State"), c.Pin) << c.Sent;
    }
    Send(8195);
    Send(8197);
    EXPECT_EQ(client.Count(u"OnTrackStarted"), 1u);
    EXPECT_EQ(client.Count(u"OnTrackFinished"), 1u);
    TComPtr<IPYXBindingServiceEvent> event;
    EXPECT_TRUE(provider.Helper()->GetService(u"OnTrackStarted", event));
    // The client is declared after the provider and so is destroyed first; it has to be detached
    // before that.
    provider.ListenerRemove(&client);
}

TEST_F(PYXPlayerStateTest, AZeroDurationDisablesSeekingButKeepsThePosition)
{
    TPYXProviderPlayerState provider(nullptr);
    PlayerAt(42, 0);
    EXPECT_FALSE(provider.Enabled());
    // The slider's position is 0 without a duration, while the pin below still shows the 42
    // seconds played.
    EXPECT_FLOAT_EQ(provider.Position(), 0);
    EXPECT_EQ(PinInteger(&provider, u"TrackPosition"), 42);
    EXPECT_EQ(PinInteger(&provider, u"TrackPositionRemaining"), 42) << "no time left without a duration";
    EXPECT_EQ(provider.GetPositionText(42), u"0:42");

    PlayerAt(42, 100);
    EXPECT_TRUE(provider.Enabled());
    EXPECT_FLOAT_EQ(provider.PositionMax(), 100);
    EXPECT_FLOAT_EQ(provider.Position(), 42);
    // Taking over a position from the core must not be written back as a seek.
    EXPECT_EQ(Player->Count(ORVO_EVENT_PROPERTY_CHANGED), 0u);
    EXPECT_FLOAT_EQ(Player->Float(StateTestPosition), 42) << "reading the core does not seek";
}

TEST_F(PYXPlayerStateTest, CountdownIsAnsweredHereAndSwapsTheTimes)
{
    TPYXProviderPlayerState provider(nullptr);
    PlayerAt(10.6f, 99.2f);
    EXPECT_EQ(PinInteger(&provider, u"TrackPosition"), 10);
    // Time left is negative. The 10 played and the 90 left add up to 100, which is 99.2 rounded
    // up.
    EXPECT_EQ(PinInteger(&provider, u"TrackPositionRemaining"), -90);

    // Starts at 7, so the 0 below must have been written by the answer.
    Integer value = 7;
    EXPECT_EQ(Send(StateTestCountdown, 0, &value), S_OK);
    EXPECT_EQ(value, 0);
    // The unreadable address is refused before the setting changes.
    EXPECT_EQ(Send(StateTestCountdown, 1, reinterpret_cast<void*>(uintptr_t(16))), E_POINTER);
    EXPECT_FALSE(provider.CountdownTime());

    TComPtr<IPYXBindingServiceAction> action;
    ASSERT_TRUE(provider.Helper()->GetService(u"TrackPosition", action));
    action->Execute(); // through the core, answered by the provider itself
    EXPECT_TRUE(provider.CountdownTime());
    EXPECT_EQ(Send(StateTestCountdown, 0, &value), S_OK);
    // True is reported as -1, not 1.
    EXPECT_EQ(value, -1);
    EXPECT_EQ(PinInteger(&provider, u"TrackPosition"), -90);
    EXPECT_EQ(PinInteger(&provider, u"TrackPositionRemaining"), 10);
}

TEST_F(PYXPlayerStateTest, SeekingWritesThePositionToTheCore)
{
    TPYXProviderPlayerState provider(nullptr);
    PlayerAt(0, 200);
    // Progress is a percentage: 50 % of 200 seconds is 100.
    provider.SetProgress(50);
    EXPECT_FLOAT_EQ(Player->Float(StateTestPosition), 100);
    EXPECT_EQ(PinHint(&provider, u"Action"), u"") << "the provider's own hint is empty";
}
