#pragma once
// The Drelvo track bar: a vertical or horizontal track with a thumb, tick
// marks on both sides, either direction inverted, a magnet value that
// captures the thumb, a mode that changes the value only when the mouse is
// released, and a right click that goes back to a default value.
#include "version2/Toolkit/DrelvoContainers.h"

namespace v2 {

DECLARE_ENUM(TMoveType, mtStart, mtMove, mtStop)
DECLARE_ENUM(TMySliderType, st1Vertical, st2Horizontal)

using TDrelvoOnDraw = TEvent<void(TObject* Sender, TCanvas* ACanvas, const TRect& R)>;
using TOnHintMove = TEvent<void(TObject* Sender, Integer ANewPos, TMoveType AMoveType)>;

class TDrelvoThumbSlider : public TDrelvoContainer {
    DECLARE_CLASS(TDrelvoThumbSlider, TDrelvoContainer)
public:
    // Double buffered; Color clDrelvoNone (the theme's colour 0).
    explicit TDrelvoThumbSlider(TComponent* AOwner);

    // At least 1; positions run from MinValue to MinValue + Count.
    Integer Count() const { return FCount; }
    void SetCount(Integer AValue);
    // A right click goes here; none when negative.
    Integer DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(Integer AValue) { FDefaultValue = AValue; }
    bool HorizontalInverse() const { return FHorizontalInverse; }
    void SetHorizontalInverse(bool AValue);
    bool VerticalInverse() const { return FVerticalInverse; }
    void SetVerticalInverse(bool AValue);
    // While dragging only a pending position moves; Position and OnChange
    // follow on release.
    bool JumpAtMouseUp() const { return FJumpAtMouseUp; }
    void SetJumpAtMouseUp(bool AValue) { FJumpAtMouseUp = AValue; }
    bool MagnetActive() const { return FMagnetActive; }
    void SetMagnetActive(bool AValue) { FMagnetActive = AValue; }
    Integer MagnetValue() const { return FMagnetValue; }
    void SetMagnetValue(Integer AValue) { FMagnetValue = AValue; }
    // 1 to 5.
    Integer MarkSize() const { return FMarkSize; }
    void SetMarkSize(Integer AValue);
    Integer MinValue() const { return FMinValue; }
    void SetMinValue(Integer AValue);
    TMySliderType Orientation() const { return FOrientation; }
    void SetOrientation(TMySliderType AValue);
    // Steps between two ticks, 1 to 1000000.
    Integer PageSize() const { return FPageSize; }
    void SetPageSize(Integer AValue);
    Integer Position() const { return FPosition; }
    // Clamped; a change repaints and fires OnChange unless JumpAtMouseUp.
    void SetPosition(Integer AValue);
    bool ShowMarks() const { return FShowMarks; }
    void SetShowMarks(bool AValue);
    // Half the thumb's thickness, 1 to 10.
    Integer ThumbIndent() const { return FThumbIndent; }
    void SetThumbIndent(Integer AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);

    TNotifyEvent OnChange;
    TDrelvoOnDraw OnDrawBackground;
    TDrelvoOnDraw OnDrawThumb;
    TOnHintMove OnMove;

    // Clamped; during a drag in JumpAtMouseUp mode only the pending position.
    void MoveTo(Integer AValue);
    // The pending position during such a drag, else Position.
    Integer DisplayedPosition() const { return FDragging && FJumpAtMouseUp ? FDragPosition : FPosition; }
    // The position under a coordinate along the track, the magnet applied;
    // MinValue when the track has no length.
    double PositionAt(Integer ACoordinate);
    // The control's length along the track less the thumb.
    Integer TrackLength() const;
    bool IsTransparent() override { return FTransparent; }
    // Across the track at least two marks and 11 pixels, outside loading.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
    void Paint() override;
    void CMEnabledChanged(TMessage& Message) override;
    void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }

private:
    bool Horizontal() const { return FOrientation == st2Horizontal; }
    bool Inverted() const { return Horizontal() ? FHorizontalInverse : FVerticalInverse; }
    Integer MarkWidth() const { return FShowMarks ? FMarkSize : 0; }
    Integer ThumbThickness() const { return 2 * FThumbIndent + 1; }
    Integer Clamped(Integer AValue) const;
    Integer RoundedPositionAt(Integer X, Integer Y);
    void ApplyBounds() { SetBounds(Left(), Top(), Width(), Height()); }
    void PaintMarks(HDC DC);

    Integer FCount = 100;
    Integer FDefaultValue = 0;
    bool FHorizontalInverse = false;
    bool FVerticalInverse = false;
    bool FJumpAtMouseUp = false;
    bool FMagnetActive = false;
    Integer FMagnetValue = 0;
    Integer FMarkSize = 3;
    Integer FMinValue = 0;
    TMySliderType FOrientation = st1Vertical;
    Integer FPageSize = 1;
    Integer FPosition = 0;
    bool FShowMarks = true;
    Integer FThumbIndent = 3;
    bool FTransparent = false;
    bool FDragging = false;
    Integer FDragPosition = 0;
};

} // namespace v2
