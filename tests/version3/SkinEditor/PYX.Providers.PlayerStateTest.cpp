// The slider providers: their range and conversions, a slider bound to a
// player property, the volume's mute switch, and the player state over the
// preview's emulated player, also under a skin's slider dragged with the
// pointer.
#include <algorithm>
#include <cstdint>

#include "platform/classes/Component.h"
#include "tests/version3/SkinEditor/ORVOSE.PreviewTestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/PYX.Providers.PlayerState.h"
#include "version3/SkinEngine/PYX.Controls.Sliders.h"

namespace v3 {
namespace {

// Checks the slider providers against a core dispatcher on which small hooks play the part of the
// player. Values travel two ways: a progress set on a provider must reach the hooked property, and
// a change message sent through the core must come back as a position, a text and pin
// notifications. A property has to be hooked before the provider that reads it is made or bound.
// The second fixture adds a real slider control, so that a drag runs the whole way from the
// pointer to the player's position.
constexpr Cardinal PropertyMute = 4098;
constexpr Cardinal PropertyShowRemainingTime = 4120;
constexpr Cardinal TestProperty = 4200;

// One single-precision player property nobody else answers.
class TTestProperty : public TNUXUnknownObject, public virtual IORVOMessageHook {
public:
    explicit TTestProperty(Cardinal AID, Single AValue) : FID(AID), Value(AValue) {}
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override
    {
        // A foreign message leaves AResult untouched, so the answer of another hook stands.
        if (AMessage != FID)
            return;
        // Zero in AParam1 asks for the value and any other number stores it; AParam2 points to a
        // Single both ways and is not checked for null.
        if (AParam1 == 0)
            *static_cast<Single*>(AParam2) = Value;
        else
            Value = *static_cast<Single*>(AParam2);
        // Reads and writes both count, so a test can tell a lone read from a read followed by a
        // write.
        ++Calls;
        AResult = S_OK;
    }
    Cardinal FID;
    Single Value;
    Integer Calls = 0;
};

// Owns the providers and properties its tests make and records the pins the providers announce.
// Tests that need no player at all unhook the inherited Emulator first.
class PYXProviderSliderTest : public PreviewCoreTest {
protected:
    void TearDown() override
    {
        // Providers go first, while the properties they may be bound to are still alive and
        // hooked. Each property then leaves the dispatcher before its deletion, or the dispatcher
        // would keep a pointer to a dead hook.
        for (TComponent* provider : Providers)
            Free(provider);
        for (TTestProperty* property : Properties) {
            CoreDispatcher()->Unhook(property);
            delete property;
        }
        PreviewCoreTest::TearDown();
    }
    template <class T>
    T* Make()
    {
        T* provider = New<T>(nullptr);
        Providers.push_back(provider);
        // The recorder joins after construction, so pins announced by the constructor itself are
        // not recorded.
        provider->ListenerAdd(&Pins);
        return provider;
    }
    TTestProperty* AddProperty(Cardinal AID, Single AValue)
    {
        Properties.push_back(new TTestProperty(AID, AValue));
        CoreDispatcher()->Hook(Properties.back());
        return Properties.back();
    }
    bool Notified(const UnicodeString& APin) const
    {
        return std::find(Pins.Pins.begin(), Pins.Pins.end(), APin) != Pins.Pins.end();
    }
    template <class I>
    TComPtr<I> Service(TPYXCustomProvider* AProvider, const UnicodeString& APin)
    {
        void* raw = nullptr;
        // GetService hands over a reference with the raw pointer, and Attach takes it without
        // adding another. The check cannot be an ASSERT because the function returns a value;
        // after a failure the result may be empty.
        EXPECT_TRUE(AProvider->GetService(APin, I::IID, &raw)) << StringToUtf8(APin);
        TComPtr<I> service;
        service.Attach(static_cast<I*>(raw));
        return service;
    }

    TPinRecorder Pins;
    std::vector<TComponent*> Providers;
    std::vector<TTestProperty*> Properties;
};

TEST_F(PYXProviderSliderTest, ProgressIsLimitedToTheRange)
{
    auto* slider = Make<TPYXProviderSlider>();
    slider->SetPositionMin(20);
    slider->SetPositionMax(60);
    struct TCase {
        Single Progress, Position;
    };
    // Progress is limited to 0..100 and then spread over the range: 25 gives 20 + 0.25 * 40 = 30,
    // while 150 and -5 end at the limits 60 and 20.
    for (const TCase& c : {TCase{150, 60}, TCase{-5, 20}, TCase{25, 30}, TCase{100, 60}}) {
        slider->SetProgress(c.Progress);
        EXPECT_FLOAT_EQ(slider->Position(), c.Position) << c.Progress;
    }
    // The step is kept in position units and converted by the width of the range: 3 / 40 * 100 =
    // 7.5.
    EXPECT_FLOAT_EQ(slider->GetProgressSmallChange(), 7.5f) << "3 of 40";
    EXPECT_TRUE(Notified(u"Action"));
    EXPECT_TRUE(Notified(u"Progress"));
    EXPECT_EQ(slider->GetHint(), u"100.00%");
}

TEST_F(PYXProviderSliderTest, TheRangeStaysAtLeastATenthWide)
{
    auto* slider = Make<TPYXProviderSlider>();
    slider->SetPosition(50);
    // A maximum below the minimum of 0 is lifted to 0 + 0.1, and the position of 50 is pulled down
    // with it.
    slider->SetPositionMax(-10);
    EXPECT_FLOAT_EQ(slider->PositionMax(), 0.1f);
    EXPECT_FLOAT_EQ(slider->Position(), 0.1f) << "the position follows the range";
    // The minimum gives way in the same manner: 5 would pass the maximum of 0.1, so it is held at
    // 0.1 - 0.1 = 0.
    slider->SetPositionMin(5);
    EXPECT_FLOAT_EQ(slider->PositionMin(), 0.0f);

    struct TCase {
        Single Value, Stored;
    };
    // A tiny step of 0.00005 leaves the starting value of 3, a negative one is stored as 0, and
    // 0.5 is taken as it is.
    for (const TCase& c : {TCase{0.00005f, 3}, TCase{-2, 0}, TCase{0.5f, 0.5f}}) {
        // A new slider for each case keeps the starting step of 3 from being lost to the case
        // before.
        TPYXProviderSlider fresh(nullptr);
        fresh.SetPositionSmallChange(c.Value);
        EXPECT_FLOAT_EQ(fresh.PositionSmallChange(), c.Stored) << c.Value;
    }
}

TEST_F(PYXProviderSliderTest, DefaultBelowZeroMeansNone)
{
    auto* slider = Make<TPYXProviderSlider>();
    // Starting from -1 shows that the call really writes the 0.
    Single progress = -1;
    EXPECT_TRUE(slider->GetProgressDefault(progress));
    EXPECT_EQ(progress, 0);
    slider->SetPositionDefault(-1);
    EXPECT_FALSE(slider->GetProgressDefault(progress));
}

TEST_F(PYXProviderSliderTest, ProgressServiceTextGoesThroughTheEvent)
{
    auto* slider = Make<TPYXProviderSlider>();
    slider->SetPosition(42.5f);
    auto text = Service<IPYXBindingServiceDataText>(slider, u"Progress");
    auto number = Service<IPYXBindingServiceDataInteger>(slider, u"Progress");
    UnicodeString shown;
    text->DataGetAsText(shown);
    EXPECT_EQ(shown, u"42.50%");
    // The integer view of 42.5 is 42, while the text keeps both decimals.
    EXPECT_EQ(number->DataGetAsInteger(), 42);
    struct TFormatter {
        Single Seen = 0;
        // The event receives the finished text by reference and may rewrite it; the unrounded
        // value comes along beside it.
        void Format(TObject*, UnicodeString& AText, Single AValue)
        {
            Seen = AValue;
            AText = u"<" + AText + u">";
        }
    } formatter;
    // The handler is set after the service was fetched, so the text must be built at the time of
    // reading.
    slider->OnGetFormattedValue = TPYXProviderSliderTextEvent(&formatter, &TFormatter::Format);
    text->DataGetAsText(shown);
    EXPECT_EQ(shown, u"<42.50%>");
    EXPECT_EQ(formatter.Seen, 42.5f);
}

TEST_F(PYXProviderSliderTest, BoundSliderMirrorsItsProperty)
{
    TTestProperty* property = AddProperty(TestProperty, 25);
    auto* slider = Make<TPYXProviderSlider>();
    // Binding reads the property at once, which is the single call counted below.
    slider->SetPropertyID(TestProperty);
    EXPECT_FLOAT_EQ(slider->Position(), 25) << "read at binding";
    EXPECT_EQ(property->Calls, 1) << "reading writes nothing back";

    slider->SetProgress(80);
    EXPECT_FLOAT_EQ(property->Value, 80) << "dragging writes the property";

    // The message carries a pointer to the new value. The property itself still holds 80, which
    // shows that the slider took the 10 from the message and did not write it back.
    Single changed = 10;
    CoreSendMessage(CoreEventPropertyChanged, Integer(TestProperty), &changed);
    EXPECT_FLOAT_EQ(slider->Position(), 10);
    EXPECT_FLOAT_EQ(property->Value, 80) << "a change the core reports is not written back";
    ASSERT_FALSE(Recorder->Texts.empty());
    EXPECT_EQ(Recorder->Texts.back(), u"10.00%");

    property->Value = 33;
    CoreSendMessage(CoreEventPropertyChanged, Integer(TestProperty), nullptr);
    EXPECT_FLOAT_EQ(slider->Position(), 33) << "without a value the core is asked";
    // A minimum of 5 makes the fallback differ from plain zero. The address 16 is not null, so it
    // does not count as "no value"; the slider has to survive the failed read.
    slider->SetPositionMin(5);
    CoreSendMessage(CoreEventPropertyChanged, Integer(TestProperty), reinterpret_cast<void*>(std::uintptr_t(16)));
    EXPECT_FLOAT_EQ(slider->Position(), 5) << "an unreadable value gives the minimum";

    // An ID of 0 ends the binding: the position stays at 5 and the 70 sent next is ignored.
    slider->SetPropertyID(0);
    changed = 70;
    CoreSendMessage(CoreEventPropertyChanged, Integer(TestProperty), &changed);
    EXPECT_FLOAT_EQ(slider->Position(), 5) << "unbound";
}

TEST_F(PYXProviderSliderTest, MovingShowsTheValueOnlyWithoutImmediateChanges)
{
    auto* slider = Make<TPYXProviderSlider>();
    // Immediate changing is on from the start, and then moving brings up no text.
    slider->Moving(1, {}, 30);
    EXPECT_TRUE(Recorder->Texts.empty());
    slider->SetPositionImmediateChanging(false);
    // Two calls with the same value, differing in the first argument, must give one text between
    // them.
    slider->Moving(0, {}, 30);
    slider->Moving(1, {}, 30);
    ASSERT_EQ(Recorder->Texts.size(), 1u);
    EXPECT_EQ(Recorder->Texts[0], u"30.00%");
    EXPECT_EQ(slider->Position(), 0) << "moving sets nothing";
}

TEST_F(PYXProviderSliderTest, VolumeReadsZeroWhileMuted)
{
    // The localized word has to be in place before the hint is built, as it becomes the prefix of
    // "Volume 50%".
    CurrentLocalization()->WriteString(u"MSG", u"10", u"Volume");
    // Hooked before the provider is made, because the volume is expected to know its 0.5 right
    // after construction. Its range is 0..1, so 0.5 reads as 50 percent.
    AddProperty(4097, 0.5f);
    TTestProperty* mute = AddProperty(PropertyMute, 0);
    auto* volume = Make<TPYXProviderVolume>();
    EXPECT_FLOAT_EQ(volume->GetProgress(), 50);
    Single progress;
    EXPECT_FALSE(volume->GetProgressDefault(progress));
    EXPECT_FLOAT_EQ(volume->GetProgressSmallChange(), 5);

    Integer on = -1;
    // The property and the message change together, so the provider sees the same state whether it
    // uses the value sent or asks the core.
    mute->Value = 1; // the player's switch, as it announces it
    CoreSendMessage(CoreEventPropertyChanged, Integer(PropertyMute), &on);
    EXPECT_TRUE(volume->Muted());
    EXPECT_EQ(volume->GetProgress(), 0);
    // Muting hides the volume without losing it: the position stays 0.5, which is why unmuting
    // brings back 50 with no new volume set.
    EXPECT_FLOAT_EQ(volume->Position(), 0.5f);
    ASSERT_FALSE(Recorder->Texts.empty());
    EXPECT_EQ(Recorder->Texts.back(), u"Volume 0%");

    Integer off = 0;
    mute->Value = 0;
    CoreSendMessage(CoreEventPropertyChanged, Integer(PropertyMute), &off);
    EXPECT_FALSE(volume->Muted());
    EXPECT_FLOAT_EQ(volume->GetProgress(), 50);
    EXPECT_EQ(volume->GetHint(), u"Volume 50%");
}

TEST_F(PYXProviderSliderTest, VolumeWithoutAPlayerReadsItsMinimum)
{
    auto* volume = Make<TPYXProviderVolume>();
    EXPECT_EQ(volume->Position(), 0);
    EXPECT_FALSE(volume->Muted());
    // The progress is limited to 100 first, which is position 1 in the volume's range.
    volume->SetProgress(120);
    EXPECT_FLOAT_EQ(volume->Position(), 1);
}

// What a skin stores of each provider: the values that differ from where
// the class starts.
TEST_F(PYXProviderSliderTest, StoredPropertiesAreThoseThatDiffer)
{
    // Asks the type information whether each listed property would be stored, and returns the
    // names in the order of the list, which the comparisons below rely on.
    auto stored = [](TObject* AProvider) {
        std::vector<std::u16string> names;
        for (const char16_t* name :
             {u"Position", u"PositionDefault", u"PositionMax", u"PositionMin", u"PositionSmallChange"})
            if (IsStoredProp(AProvider, GetPropInfo(AProvider, name)))
                names.push_back(name);
        return names;
    };
    auto* slider = Make<TPYXProviderSlider>();
    EXPECT_TRUE(stored(slider).empty());
    slider->SetPositionMax(50);
    // The position of 20 does not appear in the expected list although it was set; the changed
    // maximum and default do.
    slider->SetPosition(20);
    slider->SetPositionDefault(-1);
    EXPECT_EQ(stored(slider), (std::vector<std::u16string>{u"PositionDefault", u"PositionMax"}));

    auto* volume = Make<TPYXProviderVolume>();
    // A volume nobody has touched already lists its default and its step.
    EXPECT_EQ(stored(volume), (std::vector<std::u16string>{u"PositionDefault", u"PositionSmallChange"}));
    // Without the emulator there is no duration, so the maximum is 0.1 rather than the 320 of the
    // emulated track.
    CoreDispatcher()->Unhook(Emulator);
    auto* state = Make<TPYXProviderPlayerState>();
    EXPECT_EQ(stored(state), (std::vector<std::u16string>{u"PositionMax"}));
    // For this provider a default of 0 counts as a difference, while a plain slider starts with
    // it.
    state->SetPositionDefault(0);
    EXPECT_EQ(stored(state), (std::vector<std::u16string>{u"PositionDefault", u"PositionMax"}));
}

// --- Player state ---------------------------------------------------------------------------

TEST_F(PYXProviderSliderTest, PlayerStateFollowsTheEmulatedTrack)
{
    auto* state = Make<TPYXProviderPlayerState>();
    EXPECT_EQ(state->CachedDuration(), 320);
    EXPECT_EQ(state->CachedPosition(), 0);
    EXPECT_FLOAT_EQ(state->PositionMax(), 320);
    EXPECT_TRUE(state->IsAccessible());
    EXPECT_EQ(state->GetHint(), u"");

    // 18.75 percent of 320 seconds is 60, which leaves 260 seconds, shown as 04:20.
    state->SetProgress(18.75f);
    EXPECT_FLOAT_EQ(Emulator->Position(), 60) << "dragging sets the player's position";
    EXPECT_EQ(state->FormatValue(60), u"01:00 (-04:20) / 05:20");
    EXPECT_TRUE(Notified(u"TrackPosition"));
    EXPECT_TRUE(Notified(u"TrackPositionRemaining"));
    EXPECT_EQ(Service<IPYXBindingServiceDataInteger>(state, u"TrackPosition")->DataGetAsInteger(), 60)
        << "the time follows the seek before any position event";

    CoreSendMessage(8208, 0, nullptr);
    EXPECT_EQ(state->CachedPosition(), 60);
    auto position = Service<IPYXBindingServiceDataInteger>(state, u"TrackPosition");
    auto remaining = Service<IPYXBindingServiceDataInteger>(state, u"TrackPositionRemaining");
    EXPECT_EQ(position->DataGetAsInteger(), 60);
    // The remaining time is negative: 60 - 320 = -260.
    EXPECT_EQ(remaining->DataGetAsInteger(), -260);

    // A click on the time switches it through the property the provider answers.
    Service<IPYXBindingServiceAction>(state, u"TrackPosition")->Execute();
    // The switch swaps what the two pins deliver, while the hint keeps its fixed order. The
    // property reads -1 when on; the 5 would appear if nobody answered.
    EXPECT_TRUE(state->ShowRemainingTime());
    EXPECT_EQ(CorePropertyGetInt32(PropertyShowRemainingTime, 5), -1);
    EXPECT_EQ(position->DataGetAsInteger(), -260);
    EXPECT_EQ(remaining->DataGetAsInteger(), 60);
    EXPECT_EQ(Service<IPYXBindingServiceHint>(state, u"TrackPosition")->GetHint(), u"01:00 (-04:20) / 05:20");
    // A read without a buffer is refused with an error and nothing is written through the null
    // pointer.
    EXPECT_EQ(CoreSendMessage(PropertyShowRemainingTime, 0, nullptr), E_INVALIDARG);
}

TEST_F(PYXProviderSliderTest, EqualRefreshesNotifyNothing)
{
    auto* state = Make<TPYXProviderPlayerState>();
    Pins.Pins.clear();
    CoreSendMessage(8208, 0, nullptr);
    state->Refresh();
    EXPECT_TRUE(Pins.Pins.empty());
    CorePropertySetFloat(CorePropertyTrackPosition, 100);
    // Cleared again after the write, so the pins checked next must come from Refresh itself, which
    // finds position 100 in place of 0.
    Pins.Pins.clear();
    state->Refresh();
    EXPECT_TRUE(Notified(u"TrackDuration"));
    EXPECT_FLOAT_EQ(state->Position(), 100);
}

TEST_F(PYXProviderSliderTest, PlaybackStatePinMapsTheThreeStates)
{
    auto* state = Make<TPYXProviderPlayerState>();
    auto pin = Service<IPYXBindingServiceDataInteger>(state, u"State");
    EXPECT_EQ(pin->DataGetAsInteger(), 0) << "nothing reports a state in the preview";
    struct TCase {
        Integer Sent, Read;
    };
    // States 1 and 2 trade places, and the unknown 7 reads as 0. The 0 is sent after a state that
    // read 1, so it must really change the pin.
    for (const TCase& c : {TCase{1, 2}, TCase{2, 1}, TCase{0, 0}, TCase{7, 0}}) {
        CoreSendMessage(8198, c.Sent, nullptr);
        EXPECT_EQ(pin->DataGetAsInteger(), c.Read) << c.Sent;
    }
}

// Without a player the range is 0..0.1 and the slider cannot be dragged.
TEST_F(PYXProviderSliderTest, PlayerStateWithoutADurationIsNotAccessible)
{
    // Must come before the provider is made, since the constructor already reads the duration.
    CoreDispatcher()->Unhook(Emulator);
    auto* state = Make<TPYXProviderPlayerState>();
    EXPECT_FALSE(state->IsAccessible());
    EXPECT_FLOAT_EQ(state->PositionMax(), 0.1f);
    // Without a duration the text holds the position alone, and the fraction of 65.7 seconds is
    // dropped.
    EXPECT_EQ(state->FormatValue(65.7f), u"01:05");
    EXPECT_EQ(Service<IPYXBindingServiceDataInteger>(state, u"TrackPositionRemaining")->DataGetAsInteger(), 0);
    state->SetProgress(100);
    EXPECT_EQ(CorePropertyGetFloat(CorePropertyTrackPosition, -1), -1) << "nothing is written";
}

} // namespace
} // namespace v3

// --- The seek slider -------------------------------------------------------------------------

namespace v3 {
namespace {

// A skin's seek slider bound by name to "prvPlayerState", dragged with the
// pointer: the player's position follows.
class PYXSeekSliderTest : public TPYXAnimatedControlsTest {
protected:
    void SetUp() override
    {
        TPYXAnimatedControlsTest::SetUp();
        // The core must be running before the emulator is hooked, and the emulator hooked before
        // the state is made, so that the state finds its 320 seconds.
        StartUnits({&ORVOCoreMessagesUnit, &ORVOCoreUnit});
        Emulator = New<TORVOSEPlayerEmulator>();
        CoreDispatcher()->Hook(Emulator);
        State = New<TPYXProviderPlayerState>(nullptr);
        State->SetName(u"prvPlayerState");
    }
    void TearDown() override
    {
        // The state goes before the stage and the slider on it, so a binding has to cope with its
        // provider leaving first.
        Free(State);
        TPYXAnimatedControlsTest::TearDown();
    }
    TORVOSEPlayerEmulator* Emulator = nullptr;
    TPYXProviderPlayerState* State = nullptr;
};

TEST_F(PYXSeekSliderTest, DraggingMovesThePlayersPosition)
{
    auto* slider = Add<TPYXSliderHorizontal>({10, 10, 110, 20});
    FillStrip(slider->Skin(), 4, 100, 10);
    FillStrip(slider->SkinThumb(), 4, 10, 10, 100);
    ASSERT_NE(slider->Bindings()->AddByName(u"prvPlayerState", u"Action", u"Action"), nullptr);
    EXPECT_FLOAT_EQ(slider->GetProgress(), 0);

    Host->MouseMove({60, 15});
    // The slider is 100 wide and its thumb 10, so the thumb's centre travels 90 pixels. Pointer 60
    // is 50 inside the slider: (50 - 5) / 90 = 50 percent.
    Host->MouseDown(mbLeft, {60, 15});
    EXPECT_FLOAT_EQ(State->Position(), 160) << "half of 320 seconds";
    EXPECT_FLOAT_EQ(Emulator->Position(), 160);
    // Pointer 87 is 77 inside: (77 - 5) / 90 = 80 percent, or 256 of 320 seconds.
    Host->MouseMove({87, 15});
    Host->MouseUp(mbLeft, {87, 15});
    EXPECT_FLOAT_EQ(Emulator->Position(), 256) << "80 %";
    EXPECT_FLOAT_EQ(slider->GetProgress(), 80);
}

} // namespace
} // namespace v3
