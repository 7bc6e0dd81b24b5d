/*
 * Backs skin sliders and time displays with player data, exchanging values with the core in both
 * directions. Core messages lead to a read of the value, the slider range decides whether the
 * position changed, and a change notifies the pins whose services listeners then query. A move
 * made on the slider takes the same path but also writes the position to the core. The update
 * counter separates the two directions: while it is raised, values taken from the core are not
 * sent back. Volume adds a mute flag over the slider; the player state adds cached position and
 * duration, from which the time services are computed.
 */
#include "version3/SkinEditor/PYX.Providers.PlayerState.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Core/ORVO.Core.Messages.h"

namespace v3 {

namespace {

constexpr Cardinal PropertyVolume = 4097;
constexpr Cardinal PropertyMute = 4098;
constexpr Cardinal PropertyShowRemainingTime = 4120;
constexpr Cardinal EventPlaybackStateChanged = 8198;
constexpr Cardinal EventPositionChanged = 8208;
constexpr Integer MessageVolume = 10;

constexpr char16_t SPinAction[] = u"Action";
constexpr char16_t SPinProgress[] = u"Progress";
constexpr char16_t SPinState[] = u"State";
constexpr char16_t SPinTrackPosition[] = u"TrackPosition";
constexpr char16_t SPinTrackDuration[] = u"TrackDuration";
constexpr char16_t SPinTrackPositionRemaining[] = u"TrackPositionRemaining";

// The cast is unchecked, so this is only for services created with a player state as owner, as the
// player state's constructor does.
TPYXProviderPlayerState* PlayerStateOf(TComponent* AOwner) { return static_cast<TPYXProviderPlayerState*>(AOwner); }

// Minutes and seconds of a time span; anything above 0 is at least a second.
UnicodeString TimePart(Double ASeconds)
{
    // A span of 0.4 counts as 1 second, so a started track or a nearly finished one does not read
    // as zero. Zero and negative spans give 0.
    const Double seconds = ASeconds > 0 ? std::max(ASeconds, 1.0) : 0;
    return TNUXTimeFormat::Format(0b110, u":", seconds, false);
}

} // namespace

// "Progress": the slider's progress as a number and a text.
class TPYXProviderSliderDataService : public TPYXBindingProviderCustomService,
                                      public virtual IPYXBindingServiceDataText,
                                      public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderSliderDataService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;

    // Cut off, not rounded: a progress of 99.9 reads 99, so a skin sees the full value only at the
    // very end.
    Integer DataGetAsInteger() override { return Integer(std::trunc(Slider()->GetProgress())); }
    void DataGetAsText(UnicodeString& AText) override
    {
        AText = FormatFloat(u"0.00", Slider()->GetProgress()) + u"%";
        // The percentage is put in the text first, so it stands when no handler is set. The
        // handler is given the raw position, not the progress.
        if (Slider()->OnGetFormattedValue)
            Slider()->OnGetFormattedValue(Slider(), AText, Slider()->Position());
    }

private:
    TPYXProviderSlider* Slider() const { return static_cast<TPYXProviderSlider*>(Owner()); }
};

// Stopped 0, playing 2, paused 1.
class TPYXProviderPlayerStateService : public TPYXBindingProviderCustomService,
                                       public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderPlayerStateService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override
    {
        // The skin's numbers for playing and paused are the reverse of the player's: state 1 is
        // answered as 2 and state 2 as 1. Any other state reads as stopped.
        switch (PlayerStateOf(Owner())->State()) {
        case 1: return 2;
        case 2: return 1;
        default: return 0;
        }
    }
};

// The elapsed time, or the remaining one while the player shows that; a
// click switches between them.
class TPYXProviderPlayerStateTrackPositionService : public TPYXProviderTimeCustomService,
                                                    public virtual IPYXBindingServiceHint,
                                                    public virtual IPYXBindingServiceActionAccessibility,
                                                    public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXProviderPlayerStateTrackPositionService, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;

    Double GetSeconds() override
    {
        TPYXProviderPlayerState* state = PlayerStateOf(Owner());
        // The comparison works as an exclusive or. With the remaining time switched on, this
        // service gives the remaining time and the inverted one the elapsed time; switched off,
        // they trade places.
        return state->TrackSeconds(state->ShowRemainingTime() != Inverted());
    }
    bool IsAccessible() override { return true; }
    // The flag is not touched here. It changes when the player state's CoreMessage receives a
    // write of this property, so the core stays the one route for a change.
    void Execute() override { CorePropertyToggle(PropertyShowRemainingTime); }
    UnicodeString GetHint() override
    {
        TPYXProviderPlayerState* state = PlayerStateOf(Owner());
        // The slider's maximum is set from the duration, so without a duration its position says
        // little. The cached position is then used, as it holds the value the core reported.
        return state->FormatValue(state->CachedDuration() > 0 ? state->Position() : state->CachedPosition());
    }

protected:
    virtual bool Inverted() const { return false; }
};

// Shows whichever of the two times the plain position service is not showing, with the same click
// and hint.
class TPYXProviderPlayerStateTrackRemainingService : public TPYXProviderPlayerStateTrackPositionService {
    DECLARE_CLASS(TPYXProviderPlayerStateTrackRemainingService, TPYXProviderPlayerStateTrackPositionService)
public:
    using TPYXProviderPlayerStateTrackPositionService::TPYXProviderPlayerStateTrackPositionService;

protected:
    bool Inverted() const override { return true; }
};

class TPYXProviderPlayerStateTrackDurationService : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXProviderPlayerStateTrackDurationService, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Double GetSeconds() override { return PlayerStateOf(Owner())->CachedDuration(); }
};

IMPLEMENT_CLASS(TPYXProviderSlider, [](TClassBuilder<TPYXProviderSlider>& c) {
    using S = TPYXProviderSlider;
    c.Implements<IORVOMessageHook>();
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceActionSlider>();
    c.Implements<IPYXBindingServiceActionAccessibility>();
    // Not saved with the skin, since the position is a running value and not a design setting.
    c.Property(u"Position", &S::Position, &S::SetPosition).Stored(false);
    c.Property(u"PositionDefault", &S::PositionDefault, &S::SetPositionDefault).Stored(&S::IsPositionDefaultStored);
    c.Property(u"PositionImmediateChanging", &S::PositionImmediateChanging, &S::SetPositionImmediateChanging)
        .Default(true);
    c.Property(u"PositionMax", &S::PositionMax, &S::SetPositionMax).Stored(&S::IsPositionMaxStored);
    c.Property(u"PositionMin", &S::PositionMin, &S::SetPositionMin).Stored(&S::IsPositionMinStored);
    c.Property(u"PositionSmallChange", &S::PositionSmallChange, &S::SetPositionSmallChange)
        .Stored(&S::IsPositionSmallChangeStored);
    c.Property(u"OnGetFormattedValue", &S::OnGetFormattedValue);
    c.Property(u"OnGetHint", &S::OnGetHint);
})
IMPLEMENT_CLASS(TPYXProviderVolume, [](TClassBuilder<TPYXProviderVolume>& c) {
    // The constructor fixes the range at 0 to 1, so the limits are kept out of the saved skin.
    c.Property(u"PositionMax").Stored(false);
    c.Property(u"PositionMin").Stored(false);
})
IMPLEMENT_CLASS(TPYXProviderPlayerState, [](TClassBuilder<TPYXProviderPlayerState>& c) {
    c.Property(u"PositionDefault").Stored(&TPYXProviderPlayerState::IsPlayerStatePositionDefaultStored);
})
IMPLEMENT_CLASS(TPYXProviderSliderDataService, [](TClassBuilder<TPYXProviderSliderDataService>& c) {
    c.Implements<IPYXBindingServiceDataText>();
    c.Implements<IPYXBindingServiceDataInteger>();
})
IMPLEMENT_CLASS(TPYXProviderPlayerStateService,
                [](TClassBuilder<TPYXProviderPlayerStateService>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TPYXProviderPlayerStateTrackPositionService,
                [](TClassBuilder<TPYXProviderPlayerStateTrackPositionService>& c) {
                    c.Implements<IPYXBindingServiceHint>();
                    c.Implements<IPYXBindingServiceActionAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TPYXProviderPlayerStateTrackRemainingService)
IMPLEMENT_CLASS(TPYXProviderPlayerStateTrackDurationService)

// --- Slider -----------------------------------------------------------------------------

TPYXProviderSlider::TPYXProviderSlider(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    // The slider serves the action pin itself, while the progress pin gets a service object that
    // reads back from its owner.
    Provider()->RegisterService(SPinAction, this);
    Provider()->RegisterService(SPinProgress, New<TPYXProviderSliderDataService>(this));
}

// Setting the ID to 0 takes the hook off, so the dispatcher does not keep calling a destroyed
// provider.
TPYXProviderSlider::~TPYXProviderSlider() { SetPropertyID(0); }

void TPYXProviderSlider::Hook()
{
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        FHooked = dispatcher->Hook(this) == S_OK;
}

void TPYXProviderSlider::Unhook()
{
    if (!FHooked)
        return;
    FHooked = false;
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        dispatcher->Unhook(this);
}

void TPYXProviderSlider::SetPropertyID(Cardinal AValue)
{
    if (FPropertyID == AValue)
        return;
    // The hook exists only while there is a property to watch. Moving from one nonzero ID to
    // another removes it and makes it again, and then reads the new property's value without
    // waiting for a change message.
    if (FPropertyID != 0)
        Unhook();
    FPropertyID = AValue;
    if (FPropertyID != 0) {
        Hook();
        ReadValue(nullptr);
    }
}

void TPYXProviderSlider::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT&)
{
    if (AMessage != CoreEventPropertyChanged || FPropertyID == 0 || Cardinal(AParam1) != FPropertyID)
        return;
    ReadValue(AParam2);
    // The text is built from the position after the read, so it shows what the range accepted and
    // not the raw value in the message.
    CoreShowText(FormatValue(FRange.Position()), true);
}

void TPYXProviderSlider::ReadValue(const void* AValue)
{
    // Raised so that PositionChanged notifies the pins but does not write the value just read back
    // to the core. The counter must come down on an exception too, or later moves of the slider
    // would no longer reach the property.
    ++FUpdateCount;
    try {
        SetPosition(PropertyValueAsFloat(AValue, FPropertyID, FRange.Min()));
    } catch (...) {
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
}

Single TPYXProviderSlider::PositionToProgress(Single AValue) const { return FRange.ToProgress(AValue); }

Single TPYXProviderSlider::ProgressToPosition(Single AProgress) const { return FRange.ToPosition(AProgress); }

bool TPYXProviderSlider::GetProgressDefault(Single& AValue)
{
    // A negative default means there is none; volume and player state both start with -1.
    if (FRange.Default() < 0)
        return false;
    AValue = PositionToProgress(FRange.Default());
    return true;
}

Single TPYXProviderSlider::GetProgressSmallChange() { return FRange.ProgressStep(); }

void TPYXProviderSlider::Moving(Integer AState, const TRect&, Single AProgress)
{
    // Moving does not change the position. With immediate changing off, this text is how the user
    // sees the value at the dragged place before it is applied.
    if (AState == 1 && !FPositionImmediateChanging)
        CoreShowText(FormatValue(ProgressToPosition(AProgress)), true);
}

UnicodeString TPYXProviderSlider::FormatValue(Single AValue)
{
    UnicodeString text = FormatFloat(u"0.00", PositionToProgress(AValue)) + u"%";
    if (OnGetHint)
        OnGetHint(this, text, AValue);
    return text;
}

// Common.SliderRange decides; this generation's provider tells its own listeners.
void TPYXProviderSlider::SetPosition(Single AValue)
{
    if (FRange.SetPosition(AValue))
        PositionChanged();
}

void TPYXProviderSlider::SetPositionMax(Single AValue)
{
    // A changed limit takes the same path as a moved position: outside an update, on an accessible
    // slider with a property ID, it also writes the position to the core.
    if (FRange.SetMax(AValue))
        PositionChanged();
}

void TPYXProviderSlider::SetPositionMin(Single AValue)
{
    if (FRange.SetMin(AValue))
        PositionChanged();
}

void TPYXProviderSlider::SetPositionSmallChange(Single AValue) { FRange.SetSmallChange(AValue); }

void TPYXProviderSlider::SetAccessible(bool AValue)
{
    if (FAccessible == AValue)
        return;
    FAccessible = AValue;
    Provider()->NotifyPinChanged(SPinAction);
}

void TPYXProviderSlider::PositionChanged()
{
    // Three conditions guard the write: the slider is accessible, the change did not come from the
    // core, and a property is attached. The pins are notified in any case, so displays also follow
    // changes that came from the core.
    if (FAccessible && !Updating() && FPropertyID != 0)
        CorePropertySetFloat(FPropertyID, FRange.Position());
    NotifyPositionPins();
}

void TPYXProviderSlider::NotifyPositionPins()
{
    Provider()->NotifyPinChanged(SPinAction);
    Provider()->NotifyPinChanged(SPinProgress);
}

// --- Volume -----------------------------------------------------------------------------

TPYXProviderVolume::TPYXProviderVolume(TComponent* AOwner) : TPYXProviderSlider(AOwner)
{
    // The range is set while the property ID is still 0, so none of these steps can write a volume
    // to the core. The ID comes last, when the limits are ready for the first read.
    SetPositionSmallChange(0.05f);
    SetPositionMin(0);
    SetPositionMax(1);
    SetPositionDefault(-1);
    SetPropertyID(PropertyVolume);
}

void TPYXProviderVolume::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    TPYXProviderSlider::CoreMessage(AMessage, AParam1, AParam2, AResult);
    if (AMessage != CoreEventPropertyChanged || Cardinal(AParam1) != PropertyMute)
        return;
    // The flag is updated before the text is built, so muting shows 0% and unmuting shows the
    // volume again. The base call above has already dealt with changes of the volume itself.
    SetMuted(PropertyValueAsInteger(AParam2, PropertyMute, 0) != 0);
    CoreShowText(FormatValue(FMuted ? 0.0f : Position()), true);
}

// Muting only hides the position. The stored volume stays as it was and shows again once the mute
// ends.
Single TPYXProviderVolume::GetProgress() { return FMuted ? 0.0f : TPYXProviderSlider::GetProgress(); }

UnicodeString TPYXProviderVolume::FormatValue(Single AValue)
{
    // Uses the position and not the progress: in the range 0 to 1, 0.35 becomes 35%.
    return ReadPlayerMessage(MessageVolume) + u" " + IntToStr(Integer(Round(Double(AValue) * 100))) + u"%";
}

void TPYXProviderVolume::SetMuted(bool AValue)
{
    if (FMuted == AValue)
        return;
    // Must be set before ReadValue, which calls SetMuted again with the core's value. The equality
    // test above then ends the recursion.
    FMuted = AValue;
    NotifyPositionPins();
    ReadValue(nullptr);
}

void TPYXProviderVolume::ReadValue(const void* AValue)
{
    TPYXProviderSlider::ReadValue(AValue);
    // AValue carries the volume only, so the mute state is asked from the core separately.
    SetMuted(CorePropertyGetInt32(PropertyMute, 0) != 0);
}

// --- Player state -----------------------------------------------------------------------

TPYXProviderPlayerState::TPYXProviderPlayerState(TComponent* AOwner) : TPYXProviderSlider(AOwner)
{
    SetPositionDefault(-1);
    Provider()->RegisterService(SPinState, New<TPYXProviderPlayerStateService>(this));
    Provider()->RegisterService(SPinTrackPosition, New<TPYXProviderPlayerStateTrackPositionService>(this));
    Provider()->RegisterService(SPinTrackDuration, New<TPYXProviderPlayerStateTrackDurationService>(this));
    Provider()->RegisterService(SPinTrackPositionRemaining, New<TPYXProviderPlayerStateTrackRemainingService>(this));
    // Hooked directly, because this constructor sets no property ID and the slider hooks only for
    // one. The destructor removes this hook itself for the same reason.
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        dispatcher->Hook(this);
    Refresh();
}

TPYXProviderPlayerState::~TPYXProviderPlayerState()
{
    if (IORVOServiceMessageDispatcher* dispatcher = CoreDispatcher())
        dispatcher->Unhook(this);
}

void TPYXProviderPlayerState::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    switch (AMessage) {
    case PropertyShowRemainingTime:
        // This provider answers for the property itself. Param1 0 reads the flag and 1 writes it,
        // with true handed over as -1 and any nonzero value accepted as true. A write counts only
        // when the exchange ends with S_OK.
        if (AParam1 == 0) {
            PropertyValueExchange(false, AParam2, AResult, FShowRemainingTime ? -1 : 0);
        } else if (AParam1 == 1) {
            const Integer value = PropertyValueExchange(true, AParam2, AResult, FShowRemainingTime ? -1 : 0);
            if (AResult == S_OK)
                SetShowRemainingTime(value != 0);
        }
        break;
    case EventPlaybackStateChanged:
        SetState(Byte(AParam1));
        break;
    case EventPositionChanged:
        Refresh();
        break;
    default:
        TPYXProviderSlider::CoreMessage(AMessage, AParam1, AParam2, AResult);
        break;
    }
}

void TPYXProviderPlayerState::Refresh()
{
    // Without the raised counter, each position reported by the player would be written back to it
    // as a seek.
    ++FUpdateCount;
    try {
        Apply(CorePropertyGetFloat(CorePropertyTrackPosition, 0), CorePropertyGetFloat(CorePropertyTrackDuration, 0));
    } catch (...) {
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
}

void TPYXProviderPlayerState::Apply(Single APosition, Single ADuration)
{
    // Both values are compared with the last applied ones, so small steps add up: from 10.000, a
    // position of 10.006 is skipped but 10.012 is applied. A new duration alone is enough to go
    // on.
    if (std::fabs(FCachedDuration - ADuration) < 0.01f && std::fabs(FCachedPosition - APosition) < 0.01f)
        return;
    // The cache is filled before the setters, because they notify the time pins, whose services
    // read it.
    FCachedDuration = ADuration;
    FCachedPosition = APosition;
    // The maximum goes before the position, so that 250 seconds into a 300-second track is not
    // measured against a previous track of 200 seconds.
    SetPositionMax(ADuration);
    SetPosition(APosition);
    SetAccessible(ADuration > 0);
    // With no duration the slider's position may stay put, and then PositionChanged does not run.
    // The time pins are notified here so the elapsed time keeps counting.
    if (!IsAccessible()) {
        Provider()->NotifyPinChanged(SPinTrackPosition);
        Provider()->NotifyPinChanged(SPinTrackPositionRemaining);
    }
    Provider()->NotifyPinChanged(SPinTrackDuration);
}

void TPYXProviderPlayerState::PositionChanged()
{
    // The time pins read the cached position: a seek moves it at once, as
    // a player that sends no position events (the preview) would leave the
    // time standing.
    if (!Updating() && IsAccessible()) {
        CorePropertySetFloat(CorePropertyTrackPosition, Position());
        FCachedPosition = Position();
    }
    // Comes after the cache is updated, since the base class notifies the pins that read it.
    TPYXProviderSlider::PositionChanged();
}

void TPYXProviderPlayerState::NotifyPositionPins()
{
    TPYXProviderSlider::NotifyPositionPins();
    Provider()->NotifyPinChanged(SPinTrackPosition);
    Provider()->NotifyPinChanged(SPinTrackPositionRemaining);
}

void TPYXProviderPlayerState::SetState(Byte AValue)
{
    if (FState == AValue)
        return;
    FState = AValue;
    Provider()->NotifyPinChanged(SPinState);
    // A change of state can come with a new position or duration, so both are read at once without
    // waiting for a position event.
    Refresh();
}

void TPYXProviderPlayerState::SetShowRemainingTime(bool AValue)
{
    if (FShowRemainingTime == AValue)
        return;
    FShowRemainingTime = AValue;
    Provider()->NotifyPinChanged(SPinTrackPosition);
}

Integer TPYXProviderPlayerState::TrackSeconds(bool ARemaining) const
{
    // Elapsed time is cut down and the duration rounded up, and remaining time is returned as a
    // negative number. At 65.9 of 200.4 seconds this gives 65 elapsed or 65 - 201 = -136
    // remaining. At 200.3 it still gives -1, so the count does not reach 0 before the end. Without
    // a duration the elapsed time is given for both.
    const Integer elapsed = Integer(std::trunc(FCachedPosition));
    if (!ARemaining || FCachedDuration <= 0)
        return elapsed;
    return elapsed - Integer(std::ceil(FCachedDuration));
}

UnicodeString TPYXProviderPlayerState::FormatValue(Single AValue)
{
    // No total and no remainder can be given without a duration, so only the elapsed time is
    // shown.
    if (FCachedDuration <= 0)
        return TimePart(std::trunc(AValue));
    // Rounded up as in TrackSeconds, so hint and time display agree on the length. For a value of
    // 65 and a duration of 200.4 the three parts stand for 65, 136 and 201 seconds.
    const Double total = std::ceil(FCachedDuration);
    return TimePart(AValue) + u" (-" + TimePart(total - AValue) + u") / " + TimePart(total);
}

} // namespace v3
