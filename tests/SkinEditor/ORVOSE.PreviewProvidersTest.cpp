// A small skin against the emulated player: a time display, a volume slider,
// an equalizer slider and a countdown button, driven by timer ticks.
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/ORVOSE.Providers.Emulators.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.Sliders.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Providers/PYX.Providers.Actions.h"
#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"
#include "SkinEngine/Providers/PYX.Providers.PlayerState.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

// Joins providers and controls the way a skin does: the providers belong to Scene, the controls
// sit in a container under Root, and named bindings connect the two. The emulator is hooked into
// the core's dispatcher and answers in place of the logging player where it can, so a test changes
// the emulator or a control and reads the result at the other end.
class ORVOSEPreviewProvidersTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        PYXProvidersTest::SetUp();
        StartUnits({&NUXUIAnimationUnit, &NUXUIResourcesUnit, &PYXGraphicsUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit});
        Emulator = MakeCom<TORVOSEPlayerEmulator>();
        CoreInstance()->Dispatcher()->Hook(Emulator.Get());
        Scene = New<TNUXComponent>(nullptr);
        // Scene owns the providers and the action, so freeing it frees them. The names set here
        // are the ones the bindings below look up, so they must match exactly.
        PlayerState = New<TPYXProviderPlayerState>(Scene);
        PlayerState->SetName(u"prvPlayerState");
        Volume = New<TPYXProviderVolume>(Scene);
        Volume->SetName(u"prvVolume");
        Equalizer = New<TPYXProviderEqualizer>(Scene);
        Equalizer->SetName(u"prvEqualizer");
        Countdown = New<TPYXAction>(Scene);
        Countdown->SetName(u"actCountdown");
        // The action reaches the player state only through this message number; the first test
        // shows that clicking its button turns CountdownTime on.
        Countdown->SetCoreMsgID(4120);

        Root = New<TPYXLayout>(nullptr);
        auto* container = New<TPYXLayoutContainer>(nullptr);
        container->SetName(u"Main");
        container->SetAlignment(laClient);
        container->SetParent(Root);
        Root->Resize(TRect{0, 0, 300, 100});
        Time = Place<TPYXTextDisplay>(container, u"prvPlayerState", u"TrackPosition", u"DisplayValue");
        VolumeSlider = Place<TPYXSliderHorizontal>(container, u"prvVolume", u"Action", u"Action");
        BandSlider = Place<TPYXSliderVertical>(container, u"prvEqualizer", u"Band10", u"Action");
        Button = Place<TPYXButton>(container, u"actCountdown", u"Action", u"Action");
    }
    void TearDown() override
    {
        // The controls go before the providers they are bound to, and the emulator is unhooked
        // before its last reference here is dropped.
        Free(Root);
        Free(Scene);
        CoreInstance()->Dispatcher()->Unhook(Emulator.Get());
        Emulator = nullptr;
        PYXProvidersTest::TearDown();
    }
    // A control bound by provider name, as a skin document binds it.
    template <class T>
    T* Place(TPYXLayoutContainer* AContainer, const UnicodeString& ASource, const UnicodeString& ASourcePin,
             const UnicodeString& ATargetPin)
    {
        auto* control = New<T>(nullptr);
        control->PlaceInfo()->SetAnchors({akLeft, akTop});
        control->PlaceInfo()->Size()->SetValue(TSize{40, 20});
        control->SetParent(AContainer);
        // The control is parented first, then linked by name. A source that is still null means
        // the name was not resolved, so a misspelled provider fails here and not later as a
        // control that never changes.
        EXPECT_NE(control->Bindings()->LinkAdd(ASource, ASourcePin, ATargetPin)->Source(), nullptr);
        return control;
    }
    UnicodeString TimeHint()
    {
        UnicodeString hint;
        Time->GetHint(hint);
        return hint;
    }

    TComPtr<TORVOSEPlayerEmulator> Emulator;
    TNUXComponent* Scene = nullptr;
    TPYXProviderPlayerState* PlayerState = nullptr;
    TPYXProviderVolume* Volume = nullptr;
    TPYXProviderEqualizer* Equalizer = nullptr;
    TPYXAction* Countdown = nullptr;
    TPYXLayout* Root = nullptr;
    TPYXTextDisplay* Time = nullptr;
    TPYXSliderHorizontal* VolumeSlider = nullptr;
    TPYXSliderVertical* BandSlider = nullptr;
    TPYXButton* Button = nullptr;
};

TEST_F(ORVOSEPreviewProvidersTest, TheTimeDisplayFollowsThePlayAndTheButtonSwitchesToTheTimeLeft)
{
    EXPECT_EQ(PinInteger(PlayerState, u"State"), 0);
    EXPECT_TRUE(PlayerState->Enabled());
    // The emulated track lasts 320 seconds, the 5:20 in the hint below.
    EXPECT_FLOAT_EQ(PlayerState->PositionMax(), 320);
    EXPECT_EQ(Time->DisplayText(), u"00:00:00");

    Emulator->ChangeState(opsPlay);
    EXPECT_EQ(PinInteger(PlayerState, u"State"), 1);
    // Eight ticks of 1000 ms bring the position to 8 seconds. The time left is kept as a negative
    // number: 8 - 320 = -312, shown as -5:12.
    for (Integer tick = 0; tick < 8; ++tick)
        Advance(1000);
    EXPECT_EQ(Time->DisplayText(), u"00:00:08");
    EXPECT_EQ(TimeHint(), u"0:08 (-5:12) / 5:20");
    EXPECT_EQ(PinInteger(PlayerState, u"TrackPositionRemaining"), -312);

    Button->Click();
    EXPECT_TRUE(PlayerState->CountdownTime());
    EXPECT_TRUE(Countdown->Checked());
    EXPECT_EQ(Time->DisplayText(), u"-00:05:12");
    Advance(1000);
    EXPECT_EQ(Time->DisplayText(), u"-00:05:11");
    // Countdown swaps the two pins. At 9 seconds the display, still bound to TrackPosition, shows
    // 9 - 320 = -311, or -00:05:11, while TrackPositionRemaining now carries the elapsed 9.
    EXPECT_EQ(PinInteger(PlayerState, u"TrackPositionRemaining"), 9);

    Emulator->ChangeState(opsStop);
    EXPECT_EQ(PinInteger(PlayerState, u"State"), 0);
    // Stopping returns the position to zero but leaves countdown on, so TrackPosition reads 0 -
    // 320 and not 0.
    EXPECT_EQ(PinInteger(PlayerState, u"TrackPosition"), -320);
}

TEST_F(ORVOSEPreviewProvidersTest, MovingTheBandSliderReloadsOnlyThatBandAndTheCurve)
{
    TProviderTestClient client;
    Equalizer->ListenerAdd(&client);
    BandSlider->ChangePosition(60); // +3 dB
    // The count is kept by the logging player, so zero means the message never got past the
    // emulator.
    EXPECT_EQ(Player->Count(ORVO_PROP_EQUALIZER_BAND), 0u) << "the emulator answered the set";
    // The whole list is compared, order included: a reload of another band, or a second one of
    // this band, would fail here.
    EXPECT_EQ(client.Pins, (std::vector<UnicodeString>{u"Band10", u"Curve"}));
    // Band values are indexed from zero while the pins are numbered from one, so index 9 is
    // Band10.
    EXPECT_FLOAT_EQ(Equalizer->GetBandValue(9), 3);
    EXPECT_EQ(PinHint(Equalizer, u"Band10"), u"1.0 k [+3.00 dB]");
    EXPECT_FLOAT_EQ(BandSlider->Position(), 60);
    // The client lives on the stack and is gone before TearDown frees the equalizer, so it must be
    // taken off the listener list first.
    Equalizer->ListenerRemove(&client);
}

TEST_F(ORVOSEPreviewProvidersTest, TheVolumeSliderWritesTheVolumeThatNobodyAnswersInThePreview)
{
    EXPECT_FLOAT_EQ(Volume->Position(), 0);
    // The slider counts in hundredths of the provider's range here: 40 becomes a volume of 0.4.
    VolumeSlider->ChangePosition(40);
    // The emulator leaves this property alone, so the message reaches the logging player, which
    // counts it but stores nothing. The 0.4 read below therefore comes from the provider's side,
    // not from the player.
    EXPECT_FLOAT_EQ(Player->Float(4097), 0) << "the logging player holds no volume";
    EXPECT_EQ(Player->Count(4097), 2u) << "read on connecting, written by the slider";
    EXPECT_FLOAT_EQ(Volume->Position(), 0.4f);
}
