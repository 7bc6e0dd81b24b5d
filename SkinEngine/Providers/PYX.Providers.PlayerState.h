/*
 * Declares two sliders that mirror the player. The volume provider adds a mute flag that changes
 * what is shown but not the stored position. The player state provider uses its slider as a seek
 * bar in seconds, with the track's duration as the maximum, and keeps its own copy of the track's
 * times for the binding pins, which read them through the public getters.
 */
#pragma once
// The transport as binding pins: "prvPlayerState" (state, seek slider,
// elapsed, remaining and total time, buffering, track events) and
// "prvVolume" (volume with mute), both through the core message protocol.
#include "SkinEngine/Providers/PYX.Providers.Sliders.h"

class TPYXProviderVolume : public TPYXProviderSlider {
    DECLARE_CLASS(TPYXProviderVolume, TPYXProviderSlider)
public:
    explicit TPYXProviderVolume(TComponent* AOwner);

    Single PositionToProgress(Single APosition) override;
    UnicodeString GetPositionText(Single APosition) override;
    Single GetProgress() override;
    void SyncPosition(const void* AValueCell) override;
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    bool Mute() const { return FMute; }
    void SetMute(bool AValue);
    Integer PositionSmallChangeAsPercents() const;
    void SetPositionSmallChangeAsPercents(Integer AValue);

private:
    bool FMute = false;
};

class TPYXProviderPlayerState : public TPYXProviderSlider {
    DECLARE_CLASS(TPYXProviderPlayerState, TPYXProviderSlider)
public:
    explicit TPYXProviderPlayerState(TComponent* AOwner);
    ~TPYXProviderPlayerState() override;

    void Update() override;
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    void NotifyChanged() override;
    void PositionChanged() override;
    UnicodeString GetPositionText(Single APosition) override;
    // The slider gives no hint of its own; the position pin gets one from TrackPositionHint.
    void GetHint(UnicodeString& AHint) override { AHint.clear(); }
    using TPYXProviderSlider::GetHint;

    bool CountdownTime() const { return FCountdownTime; }
    void SetCountdownTime(bool AValue);
    TGUVPlaybackState State() const { return FState; }
    void SetState(TGUVPlaybackState AValue);
    Integer TrackBuffering() const { return FTrackBuffering; }
    Single TrackDuration() const { return FTrackDuration; }
    Single TrackPosition() const { return FTrackPosition; }
    Integer PositionSmallChangeAsSeconds() const;
    // The slider's range is in seconds, so the value needs no conversion, unlike the volume's
    // percentages.
    void SetPositionSmallChangeAsSeconds(Integer AValue) { SetPositionSmallChange(Single(AValue)); }
    // The constructor sets -1, so a default is saved when it differs from that.
    bool IsPlayerStatePositionDefaultStored() const { return FRange.Default() != -1; }

    // Elapsed seconds, or the (negative) time left.
    Single TrackPositionValue(bool AIsRemaining) const;
    // The hint of the position service.
    UnicodeString TrackPositionHint();

private:
    void SetTrackInfo(Single ADuration, Single APosition, Single ABuffering);

    bool FCountdownTime = false;
    TGUVPlaybackState FState = opsStop;
    Integer FTrackBuffering = 0;
    // Starting at -1 makes the first Update count as a change even when the player reports 0 for
    // both, so the slider gets disabled and the pins are notified.
    Single FTrackDuration = -1;
    Single FTrackPosition = -1;
};
