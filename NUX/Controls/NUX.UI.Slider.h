#pragma once
// A styled track bar with a floating-point position: tick marks along both
// edges, a magnet value that captures the thumb, keyboard and wheel steps,
// an optional mode that applies the value only on release, and a floating
// value hint while it moves.
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.HintWindow.h"

DECLARE_ENUM(TNUXSliderOrientation, stVertical, stHorizontal)
// How a binding reports a move.
DECLARE_ENUM(TNUXSliderMovingState, smaStart, smaMoving, smaStop)

// 1 to 5.
using TNUXSliderMarkSize = Integer;
// 1 to 1,000,000.
using TNUXSliderPageSize = Integer;

using TNUXSliderGetMovingHintEvent = TEvent<void(TObject* Sender, Integer AValue, UnicodeString& AHint)>;

class TNUXSlider;

class TNUXSliderOptions : public TPersistent {
    DECLARE_CLASS(TNUXSliderOptions, TPersistent)
public:
    explicit TNUXSliderOptions(TNUXSlider* AOwner) : FOwner(AOwner) {}
    // Every field, then a repaint.
    void Assign(TPersistent* Source) override;

    bool InverseHorizontal() const { return FInverseHorizontal; }
    void SetInverseHorizontal(bool AValue);
    bool InverseVertical() const { return FInverseVertical; }
    void SetInverseVertical(bool AValue);
    bool JumpOnMouseUp() const { return FJumpOnMouseUp; }
    void SetJumpOnMouseUp(bool AValue) { FJumpOnMouseUp = AValue; }
    bool MagnetActive() const { return FMagnetActive; }
    void SetMagnetActive(bool AValue) { FMagnetActive = AValue; }
    Single MagnetValue() const { return FMagnetValue; }
    void SetMagnetValue(Single AValue) { FMagnetValue = AValue; }
    // Kept within 1..5.
    TNUXSliderMarkSize MarkSize() const { return FMarkSize; }
    void SetMarkSize(TNUXSliderMarkSize AValue);
    bool MarkVisible() const { return FMarkVisible; }
    void SetMarkVisible(bool AValue);
    // Kept within 1..1,000,000.
    TNUXSliderPageSize PageSize() const { return FPageSize; }
    void SetPageSize(TNUXSliderPageSize AValue);
    Integer TrackAreaOffset() const { return FTrackAreaOffset; }
    void SetTrackAreaOffset(Integer AValue);
    Single ValueDefault() const { return FValueDefault; }
    void SetValueDefault(Single AValue) { FValueDefault = AValue; }
    // Never below ValueMin + 1.
    Single ValueMax() const { return FValueMax; }
    void SetValueMax(Single AValue);
    // Never above ValueMax - 1.
    Single ValueMin() const { return FValueMin; }
    void SetValueMin(Single AValue);
    Single ValueRange() const { return FValueMax - FValueMin; }
    Single WheelDelta() const { return FWheelDelta; }
    void SetWheelDelta(Single AValue) { FWheelDelta = AValue; }

private:
    bool IsMagnetValueStored() const { return FMagnetValue != 0; }
    bool IsValueDefaultStored() const { return FValueDefault != 0; }
    bool IsValueMaxStored() const { return FValueMax != 100; }
    bool IsValueMinStored() const { return FValueMin != 0; }
    bool IsWheelDeltaStored() const { return FWheelDelta != 1; }
    void MarksChanged();
    void RangeChanged();
    void Repaint();

    TNUXSlider* FOwner;
    bool FInverseHorizontal = false;
    bool FInverseVertical = false;
    bool FJumpOnMouseUp = false;
    bool FMagnetActive = false;
    Single FMagnetValue = 0;
    TNUXSliderMarkSize FMarkSize = 3;
    bool FMarkVisible = true;
    TNUXSliderPageSize FPageSize = 1;
    Integer FTrackAreaOffset = 5;
    Single FValueDefault = 0;
    Single FValueMax = 100;
    Single FValueMin = 0;
    Single FWheelDelta = 1;
};

class TNUXSliderStyle : public TNUXStyleContent {
    DECLARE_CLASS(TNUXSliderStyle, TNUXStyleContent)
public:
    explicit TNUXSliderStyle(TPersistent* AOwner) : TNUXStyleContent(AOwner) {}

    // Frame 1 enabled, 0 disabled.
    void Draw(HDC DC, const TRect& R, bool AEnabled);
    // The frame of the state.
    void DrawThumb(HDC DC, const TRect& R, TNUXButtonState AState);
    TColor GetMarkColor(bool Enabled);

    TNUXResourceColor* ColorMark() { return GetColor(6); }
    TNUXResourceColor* ColorMarkDisabled() { return GetColor(7); }
    TNUXResourceTexture* Texture() { return GetTexture(0); }
    TNUXResourceTexture* TextureThumb() { return GetTexture(1); }

protected:
    void InitializeResources() override;
};

class TNUXSlider : public TNUXContainer {
    DECLARE_CLASS(TNUXSlider, TNUXContainer)
public:
    // Vertical, 20 x 100, a tab stop without borders.
    explicit TNUXSlider(TComponent* AOwner);
    ~TNUXSlider() override;
    void AfterConstruction() override;

    // The client area less the mark strips.
    void InvalidateTrackBar();
    // The size across the axis is kept at its minimum or more.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    // Kept within ValueMin..ValueMax; OnChange unless JumpOnMouseUp.
    Single Position() const { return FPosition; }
    void SetPosition(Single AValue);
    // Half to even.
    Integer PositionAsInteger() const;
    void SetPositionAsInteger(Integer AValue) { SetPosition(Single(AValue)); }
    TNUXSliderOptions* Options() const { return FOptions; }
    void SetOptions(TNUXSliderOptions* AValue) { FOptions->Assign(AValue); }
    TNUXSliderOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TNUXSliderOrientation AValue);
    TNUXSliderStyle* Style() const { return static_cast<TNUXSliderStyle*>(TNUXContainer::Style()); }
    void SetStyle(TNUXSliderStyle* AValue) { TNUXContainer::SetStyle(AValue); }
    bool Moving() const { return FMoving; }
    TNUXButtonState ThumbState() const { return FThumbState; }
    TNUXHintWindow* MovingHint() const { return FMovingHint; }

    // Geometry: the mark strip, the track, the track length and the thumb.
    Integer MarkSizeInPixels();
    TRect TrackRect();
    Integer TrackLength();
    Integer ThumbLength();
    TRect ThumbRect();
    // The value under a coordinate along the axis, truncated.
    Single ValueAtPoint(Integer ACoordinate);

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& e) { FOnChange = e; }
    const TNUXCustomDrawEvent& OnDrawBackground() const { return FOnDrawBackground; }
    void SetOnDrawBackground(const TNUXCustomDrawEvent& e) { FOnDrawBackground = e; }
    const TNUXCustomDrawEvent& OnDrawThumb() const { return FOnDrawThumb; }
    void SetOnDrawThumb(const TNUXCustomDrawEvent& e) { FOnDrawThumb = e; }
    const TNUXSliderGetMovingHintEvent& OnGetMovingHint() const { return FOnGetMovingHint; }
    void SetOnGetMovingHint(const TNUXSliderGetMovingHintEvent& e) { FOnGetMovingHint = e; }

protected:
    virtual void DrawThumb(TCanvas* ACanvas, const TRect& R);
    virtual void DrawBackground(TCanvas* ACanvas, const TRect& R);
    virtual void DrawMarks(TCanvas* ACanvas, Integer AMarkSize, Integer ALineWidth);

    TNUXStyleContent* CreateStyle() override;
    bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
    void FocusChanged() override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseLeave() override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void Paint() override;
    void Dispatch(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMHintShow(TMessage& Message) override;

private:
    friend class TNUXSliderOptions;
    // Horizontal with InverseHorizontal or vertical with InverseVertical.
    bool IsInverted() const;
    bool IsHorizontal() const { return FOrientation == stHorizontal; }
    bool IsPositionStored() const { return FPosition != 0; }
    // ADirection +1 moves the thumb up or right, -1 down or left.
    void Step(Integer ADirection, Single ACount);
    // One notch; false when the wheel is not for the slider now.
    bool WheelStep(Integer ADirection);
    void ApplyPointer(Integer X, Integer Y);
    void CheckSize();
    void FreeMovingHint();
    void MovingHintTimer(TObject* Sender);
    void ShowMovingHint(bool AAutoHide);
    void UpdateThumbState(const TPoint& P);
    void UpdateThumbState();

    TNUXSliderOptions* FOptions = nullptr;
    TNUXSliderOrientation FOrientation = stVertical;
    Single FPosition = 0;
    Single FTempPosition = 0;
    TNUXButtonState FThumbState = msbsNormal;
    bool FMoving = false;
    TNUXTimer* FMovingHintAutoHideTimer = nullptr;
    TNUXHintWindow* FMovingHint = nullptr;
    TNotifyEvent FOnChange;
    TNUXCustomDrawEvent FOnDrawBackground;
    TNUXCustomDrawEvent FOnDrawThumb;
    TNUXSliderGetMovingHintEvent FOnGetMovingHint;
};
