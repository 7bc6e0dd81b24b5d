/*
 * Three layers share one model: a position held as a percentage from 0 to 100, with geometry
 * helpers that convert between coordinates on the slider's axis and percentages. The base slider
 * takes mouse, wheel and timer calls and offers virtual hooks for hints, position changes and
 * option changes. The middle class adds the link to a status controller, with neutral answers to
 * its reports. The last class overrides those hooks and answers for seeking in a track.
 */
#pragma once
// The preview's position elements: the 0-to-100 slider (volume, balance,
// equalizer bands...), the seek bar that follows the emulated player through
// its status controller, and the playlist's scroll bar. All are windowless,
// painted from 32-bit skin pictures.
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVO2SkinStatus.h"

namespace v2 {

// Option flags of a slider.
enum : Integer { sofDefHor = 2, sofHint = 4, sofHorizontal = 8, sofNoAlphaThumb = 16 };
// State flags of a slider.
enum : Byte { ssfTracking = 1, ssfUserChange = 2, ssfWheelChange = 4, ssfBusy = 8 };

using TORVOHintMoveEvent = TEvent<void(TObject* Sender, Integer ANewPos, TMoveType AMoveType)>;

// IORVO2SkinClone is inherited virtually, so a class that also reaches it through another base
// still holds just one copy of it.
class TORVOSlider : public TORVO2SkinCustomObject, public virtual IORVO2SkinClone, public IORVOTimerClient {
    DECLARE_CLASS(TORVOSlider, TORVO2SkinCustomObject)
public:
    explicit TORVOSlider(TComponent* AOwner);
    ~TORVOSlider() override;

    TORVOSkinBmp32* Thumb() const { return FThumb; }
    TORVOSkinBmp32* Selection() const { return FSelection; }
    Single Position() const { return FPosition; }
    // Clamped to 0..100; a change by the user within 5 of DefValue snaps to it.
    void SetPosition(Single AValue);
    Integer DefValue() const { return FDefValue; }
    // Only stores the value: nothing is clamped here and the current position does not move.
    void SetDefValue(Integer AValue) { FDefValue = AValue; }
    Single WheelDelta() const { return FWheelDelta; }
    void SetWheelDelta(Single AValue);
    Integer WheelDeadZone() const { return FWheelDeadZone; }
    void SetWheelDeadZone(Integer AValue) { FWheelDeadZone = AValue; }
    // Tests for a shared bit, so a mask of several flags gives true as soon as one of them is set.
    bool HasOption(Integer AFlag) const { return (FOptions & AFlag) != 0; }
    void SetOption(Integer AFlag, bool AOn);
    bool DefHor() const { return HasOption(sofDefHor); }
    void SetDefHor(bool AValue) { SetOption(sofDefHor, AValue); }
    bool Horizontal() const { return HasOption(sofHorizontal); }
    void SetHorizontal(bool AValue) { SetOption(sofHorizontal, AValue); }
    bool NoAlphaThumb() const { return HasOption(sofNoAlphaThumb); }
    void SetNoAlphaThumb(bool AValue) { SetOption(sofNoAlphaThumb, AValue); }
    bool Tracking() const { return (FState & ssfTracking) != 0; }
    Integer GhostCentre() const { return FGhostCentre; }
    TORVOHintMoveEvent OnHintMove;
    TNotifyEvent OnPosChange;

    // Geometry along the slider's axis.
    Single PercentAt(Integer ACoordinate);
    // ThumbRect takes a centre coordinate, not a percentage, so a position has to go through this
    // method first.
    Integer ThumbCentre(Single APercent);
    TRect ThumbRect(Integer ACentre);
    TRect SelectionRect();

    // Virtual so that a descendant can supply its own wheel step, while WheelDelta() returns just
    // the stored value.
    virtual Single GetWheelDelta() { return FWheelDelta; }
    virtual void HintMove(Integer APosition, TMoveType AMoveType);
    virtual void PositionChanged();
    virtual void FlagChanged(Integer AFlag, bool AOn);
    // Gives the run-time class, so a descendant is cloned as itself without overriding this.
    virtual TClass GetCloneClass() { return ClassType(); }

    TControl* GetSource() override { return FSource; }
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;
    bool IsClone() override { return FIsClone; }
    void CopyTo(TControl* AControl) override;
    void SyncFromSource(TControl* ASource) override;
    bool Tick() override;

    void LoadFromSkin(IORVOSkinPackageInfo* ASettings) override;
    void GetHintText(UnicodeString& AText) override;
    void TrackedMouseLeave() override;

protected:
    bool UserChange() const { return (FState & ssfUserChange) != 0; }
    // Runs AChange as a change by the user (and by the wheel).
    template <class F>
    void AsUserChange(bool AWheel, F AChange);
    Single SnappedToDefValue(Single AValue) const;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void CMEnabledChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // This and ThumbLength test the same option, so the track and the thumb are measured along the
    // same axis.
    Integer AxisLength() const { return Horizontal() ? Width() : Height(); }
    Integer ThumbLength() const { return Horizontal() ? FThumb->Width() : FThumb->Height(); }
    void EndTracking();

    // Neither picture has an initializer here, so the constructor must set both before
    // ThumbLength() or a paint reads them.
    TORVOSkinBmp32* FThumb;
    TORVOSkinBmp32* FSelection;
    Single FPosition = 0;
    // The start value -1 lies outside the 0 to 100 of a position, so it matches no place the thumb
    // can rest at.
    Integer FDefValue = -1;
    Single FWheelDelta = 3;
    Integer FWheelDeadZone = 0;
    // Starts as 2 | 16 = 18. Bit 8 is clear, so Horizontal() is false and AxisLength() returns the
    // height until that option is set.
    Integer FOptions = sofDefHor | sofNoAlphaThumb;
    Byte FState = 0;
    Integer FGhostCentre = 0;
    Integer FHintCountdown = 0;
    bool FInEffectsTimer = false;
    // Kept apart from FSource, so IsClone() does not depend on the source pointer still being set.
    bool FIsClone = false;
    TORVOSlider* FSource = nullptr;
};

// A slider that hears a status controller.
class TORVO2SkinCustomStatusSlider : public TORVOSlider, public IORVO2SkinStatusElement {
    DECLARE_CLASS(TORVO2SkinCustomStatusSlider, TORVOSlider)
public:
    using TORVOSlider::TORVOSlider;
    ~TORVO2SkinCustomStatusSlider() override;

    IORVO2SkinSeekController* Controller() const { return FController; }
    void SetController(IORVO2SkinSeekController* AController);

    TSize GetPreferredCoverSize() override { return {0, 0}; }
    // Empty rather than abstract, so a descendant overrides it only if it reacts to reports.
    void StatusChanged(Byte) override {}

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // A reference, not ownership: the interface's destructor is protected, so the controller
    // cannot be deleted through this pointer.
    IORVO2SkinSeekController* FController = nullptr;
};

// The bar works in percent while its controller counts in seconds: second 50 of a 200-second track
// is position 25.
class TORVOSeekBar : public TORVO2SkinCustomStatusSlider {
    DECLARE_CLASS(TORVOSeekBar, TORVO2SkinCustomStatusSlider)
public:
    explicit TORVOSeekBar(TComponent* AOwner);

    // Enabled exactly while the track has a duration.
    void StatusChanged(Byte AFlags) override;
    void HintMove(Integer APosition, TMoveType AMoveType) override;
    void PositionChanged() override;
    TControl* MakeClone(const UnicodeString& AName, TWinControl* AParent) override;
    void CopyTo(TControl* AControl) override;

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    // Seeks by one step through the controller.
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
};

} // namespace v2
