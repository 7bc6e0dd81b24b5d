#pragma once
// Slider providers: a value in a range that skins read as a percentage and
// move by dragging, optionally mirroring one property of the player core
// (dragging writes it, its change events move the slider). The volume adds
// the mute switch; the player state mirrors the track position and
// duration and adds the playback state and the time pins.
#include "Common/Common.SliderRange.h"
#include "platform/classes/TypeInfo.h"
#include "version3/Bridge/Bridge.Core.h"
#include "version3/SkinEngine/PYX.Providers.h"

namespace v3 {

// (sender, var text, value)
using TPYXProviderSliderTextEvent = TEvent<void(TObject* Sender, UnicodeString& AText, Single AValue)>;

class TPYXProviderSlider : public TPYXCustomProvider,
                           public virtual IORVOMessageHook,
                           public virtual IPYXBindingServiceHint,
                           public virtual IPYXBindingServiceActionSlider,
                           public virtual IPYXBindingServiceActionAccessibility {
    DECLARE_CLASS(TPYXProviderSlider, TPYXCustomProvider)
public:
    explicit TPYXProviderSlider(TComponent* AOwner);
    ~TPYXProviderSlider() override;

    // Event 8199 for the bound property moves the slider and shows its value.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;

    bool GetImmediatePositionChanging() override { return FPositionImmediateChanging; }
    Single GetProgress() override { return PositionToProgress(FRange.Position()); }
    bool GetProgressDefault(Single& AValue) override;
    Single GetProgressSmallChange() override;
    // While dragging without immediate changes, shows the value it would set.
    void Moving(Integer AState, const TRect& AScreenRect, Single AProgress) override;
    void SetProgress(Single AValue) override { SetPosition(ProgressToPosition(AValue)); }
    bool IsAccessible() override { return FAccessible; }
    UnicodeString GetHint() override { return FormatValue(FRange.Position()); }

    Single PositionToProgress(Single AValue) const;
    // The progress limited to 0..100 first.
    Single ProgressToPosition(Single AProgress) const;
    // The progress "0.00" followed by "%", through OnGetHint.
    virtual UnicodeString FormatValue(Single AValue);

    // The range rules are Common.SliderRange; these forward to it in this generation's provider.
    Single Position() const { return FRange.Position(); }
    // Limited to the range.
    void SetPosition(Single AValue);
    Single PositionDefault() const { return FRange.Default(); }
    void SetPositionDefault(Single AValue) { FRange.SetDefault(AValue); }
    bool PositionImmediateChanging() const { return FPositionImmediateChanging; }
    void SetPositionImmediateChanging(bool AValue) { FPositionImmediateChanging = AValue; }
    Single PositionMax() const { return FRange.Max(); }
    // At least PositionMin + 0.1.
    void SetPositionMax(Single AValue);
    Single PositionMin() const { return FRange.Min(); }
    // At most PositionMax - 0.1.
    void SetPositionMin(Single AValue);
    Single PositionSmallChange() const { return FRange.SmallChange(); }
    // A value within 0.0001 of zero is ignored, a negative one stores 0.
    void SetPositionSmallChange(Single AValue);
    Cardinal PropertyID() const { return FPropertyID; }
    // 0 unbinds.
    void SetPropertyID(Cardinal AValue);
    void SetAccessible(bool AValue);

    // Single values are stored when they differ from their start.
    bool IsPositionDefaultStored() const { return FRange.Default() != 0; }
    bool IsPositionMaxStored() const { return FRange.Max() != 100; }
    bool IsPositionMinStored() const { return FRange.Min() != 0; }
    bool IsPositionSmallChangeStored() const { return FRange.SmallChange() != 3; }

    TPYXProviderSliderTextEvent OnGetFormattedValue;
    TPYXProviderSliderTextEvent OnGetHint;

protected:
    bool Updating() const { return FUpdateCount > 0; }
    // Without a pointer, from the core (PositionMin when it has none).
    virtual void ReadValue(const void* AValue);
    // Writes the bound property unless reading it, then notifies the pins.
    virtual void PositionChanged();
    virtual void NotifyPositionPins();

    Integer FUpdateCount = 0;

private:
    void Hook();
    void Unhook();

    Cardinal FPropertyID = 0;
    bool FHooked = false;
    bool FAccessible = true;
    TSliderRange FRange;
    bool FPositionImmediateChanging = true;
};

// The player's volume (0..1) and mute switch.
class TPYXProviderVolume : public TPYXProviderSlider {
    DECLARE_CLASS(TPYXProviderVolume, TPYXProviderSlider)
public:
    explicit TPYXProviderVolume(TComponent* AOwner);

    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    // 0 while muted.
    Single GetProgress() override;
    // The localized "Volume" text, a space, the value in whole percent.
    UnicodeString FormatValue(Single AValue) override;

    bool Muted() const { return FMuted; }
    void SetMuted(bool AValue);

protected:
    void ReadValue(const void* AValue) override;

private:
    bool FMuted = false;
};

// The track position in seconds, over the track's duration.
class TPYXProviderPlayerState : public TPYXProviderSlider {
    DECLARE_CLASS(TPYXProviderPlayerState, TPYXProviderSlider)
public:
    explicit TPYXProviderPlayerState(TComponent* AOwner);
    ~TPYXProviderPlayerState() override;

    // Answers 4120 (show remaining time) itself; 8198 sets the playback
    // state, 8208 refreshes.
    void CoreMessage(Cardinal AMessage, Integer AParam1, void* AParam2, HRESULT& AResult) override;
    UnicodeString GetHint() override { return {}; }
    // "mm:ss (-mm:ss) / mm:ss", or the elapsed part alone without a duration.
    UnicodeString FormatValue(Single AValue) override;

    // Reads the position and the duration from the core.
    void Refresh();

    Byte State() const { return FState; }
    void SetState(Byte AValue);
    bool ShowRemainingTime() const { return FShowRemainingTime; }
    void SetShowRemainingTime(bool AValue);
    Single CachedDuration() const { return FCachedDuration; }
    Single CachedPosition() const { return FCachedPosition; }
    // Whole seconds: elapsed, or the (negative) remaining time.
    Integer TrackSeconds(bool ARemaining) const;
    bool IsPlayerStatePositionDefaultStored() const { return PositionDefault() != -1; }

protected:
    void PositionChanged() override;
    void NotifyPositionPins() override;

private:
    void Apply(Single APosition, Single ADuration);

    Byte FState = 0;
    bool FShowRemainingTime = false;
    Single FCachedDuration = -1;
    Single FCachedPosition = -1;
};

} // namespace v3
