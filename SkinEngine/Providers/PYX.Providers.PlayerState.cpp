/*
 * Offers the player's volume and transport as sliders and binding pins. Player messages arrive in
 * CoreMessage; the player state provider then re-reads duration, position and buffering in Update,
 * and SetTrackInfo stores them and notifies the pins that changed. The small service classes hold
 * no data of their own: a pin's value is taken from the provider when it is asked for. In the
 * other direction, a move of the seek slider goes through PositionChanged to the core, and
 * FUpdateCount keeps the player's own position reports from being sent back as seeks.
 */
#include "SkinEngine/Providers/PYX.Providers.PlayerState.h"

#include <cmath>

#include "Core/ORVO.Core.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/NumberText.h"

namespace {
constexpr Cardinal PlayerPropVolume = 4097;
constexpr Cardinal PlayerPropMute = 4098;
constexpr Cardinal PlayerPropPosition = 4113;
constexpr Cardinal PlayerPropDuration = 4114;
// Serves both as a property number and as a message: the position pin toggles the property, and
// the provider's CoreMessage answers reads and writes of it.
constexpr Cardinal PlayerPropCountdown = 4120;
constexpr Cardinal PlayerPropBuffering = 4128;
constexpr Cardinal PlayerEventTrackStarted = 8195;
constexpr Cardinal PlayerEventTrackFinished = 8197;
constexpr Cardinal PlayerEventStateChanged = 8198;
constexpr Cardinal PlayerEventPositionChanged = 8213;

// The cast is unchecked, so these services must be created with a TPYXProviderPlayerState as
// owner, as its constructor does.
TPYXProviderPlayerState* PlayerStateOf(TObject* AOwner) { return static_cast<TPYXProviderPlayerState*>(AOwner); }

class TPYXProviderPlayerStateService : public TPYXBindingProviderCustomService,
                                       public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderPlayerStateService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Stopped 0, playing 1, paused 2.
    Integer DataGetAsInteger() override
    {
        // The pin's numbers are set here and do not depend on the order of the enum.
        switch (PlayerStateOf(FOwner)->State()) {
        case opsPlay: return 1;
        case opsPause: return 2;
        default: return 0;
        }
    }
};

class TPYXProviderPlayerStateTrackBufferingService : public TPYXBindingProviderCustomService,
                                                     public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXProviderPlayerStateTrackBufferingService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    Integer DataGetAsInteger() override { return PlayerStateOf(FOwner)->TrackBuffering(); }
};

class TPYXProviderPlayerStateTrackDurationService : public TPYXProviderTimeCustomService {
    DECLARE_CLASS(TPYXProviderPlayerStateTrackDurationService, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Single GetValue() override { return PlayerStateOf(FOwner)->TrackDuration(); }
};

// Carries no value and needs no owner; the event is the pin notification itself, sent from
// CoreMessage.
class TPYXProviderPlayerStateEvent : public TNUXUnknownObject, public virtual IPYXBindingServiceEvent {
    DECLARE_CLASS(TPYXProviderPlayerStateEvent, TNUXUnknownObject)
};
} // namespace

class TPYXProviderPlayerStateTrackPositionService : public TPYXProviderTimeCustomService,
                                                    public virtual IPYXBindingServiceHint,
                                                    public virtual IPYXBindingServiceAccessibility,
                                                    public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXProviderPlayerStateTrackPositionService, TPYXProviderTimeCustomService)
public:
    using TPYXProviderTimeCustomService::TPYXProviderTimeCustomService;
    Single GetValue() override { return PlayerStateOf(FOwner)->TrackPositionValue(IsRemaining()); }
    void GetHint(UnicodeString& AHint) override { AHint = PlayerStateOf(FOwner)->TrackPositionHint(); }
    bool IsAccessible() override { return true; }
    // Swaps elapsed and remaining time in the player.
    void Execute() override { CorePropertyToggle(PlayerPropCountdown); }

protected:
    // The one point where the two time pins differ. The remaining service overrides it and shares
    // the hint and the click action.
    virtual bool IsRemaining() { return false; }
};

class TPYXProviderPlayerStateTrackRemainingService : public TPYXProviderPlayerStateTrackPositionService {
    DECLARE_CLASS(TPYXProviderPlayerStateTrackRemainingService, TPYXProviderPlayerStateTrackPositionService)
public:
    using TPYXProviderPlayerStateTrackPositionService::TPYXProviderPlayerStateTrackPositionService;

protected:
    bool IsRemaining() override { return true; }
};

IMPLEMENT_CLASS(TPYXProviderVolume, [](TClassBuilder<TPYXProviderVolume>& c) {
    using V = TPYXProviderVolume;
    // The constructor fixes the range at 0 to 1, so it need not be saved.
    c.Property(u"PositionMax").Stored(false);
    c.Property(u"PositionMin").Stored(false);
    c.Property(u"PositionSmallChangeAsPercents", &V::PositionSmallChangeAsPercents,
               &V::SetPositionSmallChangeAsPercents)
        .Public();
})
IMPLEMENT_CLASS(TPYXProviderPlayerState, [](TClassBuilder<TPYXProviderPlayerState>& c) {
    using P = TPYXProviderPlayerState;
    c.Property(u"PositionDefault").Stored(&P::IsPlayerStatePositionDefaultStored);
    c.Property(u"State", &P::State, &P::SetState).Default(opsStop);
    c.Property(u"CountdownTime", &P::CountdownTime, &P::SetCountdownTime).Public();
    c.Property(u"PositionSmallChangeAsSeconds", &P::PositionSmallChangeAsSeconds,
               &P::SetPositionSmallChangeAsSeconds)
        .Public();
})
IMPLEMENT_CLASS(TPYXProviderPlayerStateService,
                [](TClassBuilder<TPYXProviderPlayerStateService>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TPYXProviderPlayerStateTrackBufferingService,
                [](TClassBuilder<TPYXProviderPlayerStateTrackBufferingService>& c) {
                    c.Implements<IPYXBindingServiceDataInteger>();
                })
IMPLEMENT_CLASS(TPYXProviderPlayerStateTrackDurationService)
IMPLEMENT_CLASS(TPYXProviderPlayerStateTrackPositionService,
                [](TClassBuilder<TPYXProviderPlayerStateTrackPositionService>& c) {
                    c.Implements<IPYXBindingServiceHint>();
                    c.Implements<IPYXBindingServiceAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TPYXProviderPlayerStateTrackRemainingService)
IMPLEMENT_CLASS(TPYXProviderPlayerStateEvent,
                [](TClassBuilder<TPYXProviderPlayerStateEvent>& c) { c.Implements<IPYXBindingServiceEvent>(); })

// --- TPYXProviderVolume ------------------------------------------------------------

TPYXProviderVolume::TPYXProviderVolume(TComponent* AOwner) : TPYXProviderSlider(AOwner)
{
    SetPositionSmallChange(0.05f);
    SetPositionMin(0);
    SetPositionMax(1);
    SetPositionDefault(-1);
    SetCoreMsgID(PlayerPropVolume);
}

// Rounds to two decimals to remove float noise before GetPositionText cuts off the fraction. A
// base result of 56.999996 becomes 57 and is shown as 57%; without the rounding it would be shown
// as 56%.
Single TPYXProviderVolume::PositionToProgress(Single APosition)
{
    return Single(Round(double(TPYXProviderSlider::PositionToProgress(APosition)) * 100) / 100.0);
}

UnicodeString TPYXProviderVolume::GetPositionText(Single APosition)
{
    return ReadPlayerMessage(10) + u" " + IntToStr(Integer(std::trunc(PositionToProgress(APosition)))) + u"%";
}

// Muting shows an empty slider but leaves the position in FRange alone, so the old volume is back
// as soon as the mute ends.
Single TPYXProviderVolume::GetProgress() { return FMute ? 0.0f : TPYXProviderSlider::GetProgress(); }

void TPYXProviderVolume::SyncPosition(const void* AValueCell)
{
    TPYXProviderSlider::SyncPosition(AValueCell);
    // The value cell is for the volume, so the mute state is read from the core separately.
    SetMute(CorePropertyGetInt32(PlayerPropMute, 0) != 0);
}

void TPYXProviderVolume::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    // The base goes first and sees every message; the code below adds the reaction to a changed
    // mute property.
    TPYXProviderSlider::CoreMessage(AMessage, AParam1, AParam2, AResult);
    if (AMessage != ORVO_EVENT_PROPERTY_CHANGED || Cardinal(AParam1) != PlayerPropMute)
        return;
    HRESULT read;
    SetMute(MessageParamReadInt32(AParam2, read, 0) != 0);
    // SetMute has run by now, so the notice shows the new state: 0 when muted, otherwise the
    // volume that was kept.
    ShowNotification(HintText(FMute ? 0.0f : FRange.Position()));
}

void TPYXProviderVolume::SetMute(bool AValue)
{
    if (AValue == FMute)
        return;
    // Stored before the notifications, so that a nested call with the same value ends at the check
    // above.
    FMute = AValue;
    NotifyChanged();
    Update();
}

Integer TPYXProviderVolume::PositionSmallChangeAsPercents() const
{
    // Rounded, not cut off, so that a percentage survives the round trip: 29 is stored as 0.29f,
    // which is slightly below 0.29, and truncation would give back 28.
    return Integer(Round(double(FRange.SmallChange()) * 100));
}

void TPYXProviderVolume::SetPositionSmallChangeAsPercents(Integer AValue)
{
    SetPositionSmallChange(Single(AValue) / 100);
}

// --- TPYXProviderPlayerState ---------------------------------------------------------

TPYXProviderPlayerState::TPYXProviderPlayerState(TComponent* AOwner) : TPYXProviderSlider(AOwner)
{
    SetPositionDefault(-1);
    PYXCoreHook(this);
    Helper()->RegisterService(u"State", New<TPYXProviderPlayerStateService>(this));
    Helper()->RegisterService(u"TrackBuffering", New<TPYXProviderPlayerStateTrackBufferingService>(this));
    Helper()->RegisterService(u"TrackPosition", New<TPYXProviderPlayerStateTrackPositionService>(this));
    Helper()->RegisterService(u"TrackDuration", New<TPYXProviderPlayerStateTrackDurationService>(this));
    Helper()->RegisterService(u"TrackPositionRemaining", New<TPYXProviderPlayerStateTrackRemainingService>(this));
    Helper()->RegisterService(u"OnTrackFinished", New<TPYXProviderPlayerStateEvent>());
    Helper()->RegisterService(u"OnTrackStarted", New<TPYXProviderPlayerStateEvent>());
    // Comes last because it notifies pins by name, and they have to be registered by then.
    Update();
}

TPYXProviderPlayerState::~TPYXProviderPlayerState()
{
    PYXCoreUnhook(this);
}

void TPYXProviderPlayerState::Update()
{
    // While the count is above 0, PositionChanged does not write to the core. Without this, taking
    // over the player's position could make the player seek to it.
    ++FUpdateCount;
    try {
        SetTrackInfo(CorePropertyGetFloat(PlayerPropDuration, 0), CorePropertyGetFloat(PlayerPropPosition, 0),
                     CorePropertyGetFloat(PlayerPropBuffering, 0));
    } catch (...) {
        // The count must come down on failure too, or no later move of the slider would reach the
        // player.
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
}

void TPYXProviderPlayerState::SetTrackInfo(Single ADuration, Single APosition, Single ABuffering)
{
    // Compared with the last values taken over, not the last ones received, so small steps add up
    // until they pass 0.01 and are then taken over together.
    if (std::fabs(ADuration - FTrackDuration) > 0.01f || std::fabs(APosition - FTrackPosition) > 0.01f) {
        FTrackDuration = ADuration;
        FTrackPosition = APosition;
        const bool enabled = ADuration > 0;
        SetEnabled(enabled);
        // The maximum is set before the position, so that the new position is not held against the
        // length of the previous track.
        SetPositionMax(ADuration);
        SetPosition(enabled ? APosition : 0);
        // Without a duration the slider stays at 0 and cannot signal progress, while the time pins
        // show FTrackPosition. When that goes from 12 to 13 seconds, they have to be told
        // directly.
        if (!enabled) {
            Helper()->NotifyPinChanged(u"TrackPosition");
            Helper()->NotifyPinChanged(u"TrackPositionRemaining");
        }
        Helper()->NotifyPinChanged(u"TrackDuration");
    }
    // Whole numbers keep the pin quiet during small changes: 41.6 gives 42 and notifies, and a
    // following 42.3 gives 42 again and does not.
    const Integer buffering = Integer(Round(ABuffering));
    if (buffering != FTrackBuffering) {
        FTrackBuffering = buffering;
        Helper()->NotifyPinChanged(u"TrackBuffering");
    }
}

void TPYXProviderPlayerState::CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult)
{
    switch (AMessage) {
    case PlayerPropCountdown: {
        // A first parameter of 0 asks for the value and gets -1 for on or 0 for off. Otherwise the
        // value is set, and any number but 0 turns it on.
        if (AParam1 == 0) {
            AResult = MessageParamWriteInt32(AParam2, FCountdownTime ? -1 : 0);
            break;
        }
        Integer value;
        if (MessageParamTryReadInt32(AParam2, value, AResult))
            SetCountdownTime(value != 0);
        break;
    }
    case PlayerEventTrackStarted:
        // Update comes before the event, so that whoever reacts to the start of a track already
        // reads its times.
        Update();
        Helper()->NotifyPinChanged(u"OnTrackStarted");
        break;
    case PlayerEventTrackFinished:
        Helper()->NotifyPinChanged(u"OnTrackFinished");
        break;
    case PlayerEventStateChanged:
        // Checked before the cast; a number outside the enum's range is ignored and the state
        // stays.
        if (AParam1 >= opsStop && AParam1 <= opsPlay)
            SetState(TGUVPlaybackState(AParam1));
        break;
    case PlayerEventPositionChanged:
        Update();
        break;
    default:
        break;
    }
}

void TPYXProviderPlayerState::NotifyChanged()
{
    TPYXProviderSlider::NotifyChanged();
    Helper()->NotifyPinChanged(u"TrackPosition");
    Helper()->NotifyPinChanged(u"TrackPositionRemaining");
}

void TPYXProviderPlayerState::PositionChanged()
{
    // Sends a move of the slider to the player as a seek, unless the move came from Update or the
    // slider is disabled for lack of a duration.
    if (FUpdateCount == 0 && FEnabled)
        CorePropertySetFloat(PlayerPropPosition, FRange.Position());
    TPYXProviderSlider::PositionChanged();
}

UnicodeString TPYXProviderPlayerState::GetPositionText(Single APosition)
{
    static const TNUXFormatTimeParts parts{ftpHours, ftpMinutes, ftpSeconds};
    auto text = [](Int64 AMilliseconds) { return TNUXTimeFormat::Format(AMilliseconds, parts, true); };
    // Whole seconds, so the elapsed part does not show fractions. Position 61.7 in a track of
    // 200.5 s gives 61000 ms elapsed, 139500 ms left and 200500 ms in total. Without a duration
    // there is nothing to subtract from, and the elapsed time stands alone.
    const Int64 p = Int64(std::trunc(APosition));
    if (FTrackDuration <= 0)
        return text(p * 1000);
    const Int64 d = Int64(std::trunc(double(FTrackDuration) * 1000));
    return text(p * 1000) + u" (-" + text(d - p * 1000) + u") / " + text(d);
}

void TPYXProviderPlayerState::SetCountdownTime(bool AValue)
{
    if (AValue == FCountdownTime)
        return;
    FCountdownTime = AValue;
    Helper()->NotifyPinChanged(u"TrackPosition");
}

void TPYXProviderPlayerState::SetState(TGUVPlaybackState AValue)
{
    if (AValue == FState)
        return;
    // Records what the player reported and sends it no command. The times are read again
    // afterwards, since they may have changed along with the state.
    FState = AValue;
    Helper()->NotifyPinChanged(u"State");
    Update();
}

Integer TPYXProviderPlayerState::PositionSmallChangeAsSeconds() const
{
    return Integer(Round(double(FRange.SmallChange())));
}

Single TPYXProviderPlayerState::TrackPositionValue(bool AIsRemaining) const
{
    const Single elapsed = std::trunc(FTrackPosition);
    // The countdown setting swaps the two pins. When it is off, the position pin passes false and
    // gets the elapsed time, and the remaining pin passes true and gets the time left; when it is
    // on, it is the other way round. Without a duration both show the elapsed time.
    if (AIsRemaining == FCountdownTime || FTrackDuration <= 0)
        return elapsed;
    // The position is rounded down and the duration up, so both are whole seconds and the time
    // left is not understated: position 61.7 of 200.5 gives 61 - 201 = -140.
    return elapsed - Single(Ceil(FTrackDuration));
}

UnicodeString TPYXProviderPlayerState::TrackPositionHint()
{
    // Without a duration the slider stands at 0, so the hint takes the position the player
    // reported.
    return HintText(FTrackDuration <= 0 ? FTrackPosition : FRange.Position());
}
