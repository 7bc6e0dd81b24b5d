/*
 * Turns pointer, key and wheel input into a floating-point position on a track and paints the
 * track, the thumb and the tick marks. Pointer input goes from a coordinate through ValueAtPoint
 * and ApplyPointer, keys and wheel mostly through Step, and both normally end in SetPosition,
 * which clamps, raises OnChange and invalidates. With JumpOnMouseUp a drag changes only
 * FTempPosition, and MouseUp commits it. FMoving marks a drag and decides which of the two values
 * is shown. The options object calls back into its slider, so a changed range clamps the position
 * again and changed marks recheck the size.
 */
#include "NUX/Controls/NUX.UI.Slider.h"

#include <algorithm>
#include <cmath>

#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"

// The defaults here and the Is...Stored tests repeat the field initialisers in the header. Change
// them together, or a value left out when saving comes back as a different one.
IMPLEMENT_CLASS(TNUXSliderOptions, [](TClassBuilder<TNUXSliderOptions>& c) {
    using O = TNUXSliderOptions;
    c.Property(u"InverseHorizontal", &O::InverseHorizontal, &O::SetInverseHorizontal).Default(false);
    c.Property(u"InverseVertical", &O::InverseVertical, &O::SetInverseVertical).Default(false);
    c.Property(u"JumpOnMouseUp", &O::JumpOnMouseUp, &O::SetJumpOnMouseUp).Default(false);
    c.Property(u"MagnetActive", &O::MagnetActive, &O::SetMagnetActive).Default(false);
    c.Property(u"MagnetValue", &O::MagnetValue, &O::SetMagnetValue).Stored(&O::IsMagnetValueStored);
    c.Property(u"MarkSize", &O::MarkSize, &O::SetMarkSize).Default(3);
    c.Property(u"MarkVisible", &O::MarkVisible, &O::SetMarkVisible).Default(true);
    c.Property(u"PageSize", &O::PageSize, &O::SetPageSize).Default(1);
    c.Property(u"TrackAreaOffset", &O::TrackAreaOffset, &O::SetTrackAreaOffset).Default(5);
    c.Property(u"ValueDefault", &O::ValueDefault, &O::SetValueDefault).Stored(&O::IsValueDefaultStored);
    c.Property(u"ValueMax", &O::ValueMax, &O::SetValueMax).Stored(&O::IsValueMaxStored);
    c.Property(u"ValueMin", &O::ValueMin, &O::SetValueMin).Stored(&O::IsValueMinStored);
    c.Property(u"WheelDelta", &O::WheelDelta, &O::SetWheelDelta).Stored(&O::IsWheelDeltaStored);
    c.Property(u"ValueRange", &O::ValueRange).Public();
})
IMPLEMENT_CLASS(TNUXSliderStyle, [](TClassBuilder<TNUXSliderStyle>& c) {
    using S = TNUXStyle;
    // The index numbers must match those that the style's accessors in the header pass to GetColor
    // and GetTexture.
    c.Property(u"ColorMark", &S::GetColor, &S::SetColor).Index(6).Stored(&S::IsColorStored);
    c.Property(u"ColorMarkDisabled", &S::GetColor, &S::SetColor).Index(7).Stored(&S::IsColorStored);
    c.Property(u"Texture", &S::GetTexture, &S::SetTexture).Index(0).Stored(&S::IsTextureStored);
    c.Property(u"TextureThumb", &S::GetTexture, &S::SetTexture).Index(1).Stored(&S::IsTextureStored);
})
IMPLEMENT_CLASS(TNUXSlider, [](TClassBuilder<TNUXSlider>& c) {
    c.Property(u"Enabled");
    c.Property(u"Options", &TNUXSlider::Options, &TNUXSlider::SetOptions);
    c.Property(u"Orientation", &TNUXSlider::Orientation, &TNUXSlider::SetOrientation).Default(stVertical);
    c.Property(u"Position", &TNUXSlider::Position, &TNUXSlider::SetPosition).Stored(&TNUXSlider::IsPositionStored);
    c.Property(u"Style", &TNUXSlider::Style, &TNUXSlider::SetStyle);
    c.Property(u"Transparent").Default(false);
    c.Property(u"OnChange", &TNUXSlider::FOnChange);
    c.Property(u"OnDrawBackground", &TNUXSlider::FOnDrawBackground);
    c.Property(u"OnDrawThumb", &TNUXSlider::FOnDrawThumb);
    c.Property(u"OnGetMovingHint", &TNUXSlider::FOnGetMovingHint);
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseUp");
    c.Property(u"PositionAsInteger", &TNUXSlider::PositionAsInteger, &TNUXSlider::SetPositionAsInteger).Public();
})

namespace {

constexpr Cardinal MovingHintAutoHideTime = 1000;

} // namespace

// --- TNUXSliderOptions -------------------------------------------------------------------------

void TNUXSliderOptions::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TNUXSliderOptions*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // The fields are copied directly because the setters clamp against the current other limit:
    // going from 0..100 to -300..-200, SetValueMax(-200) would give 1 while ValueMin is still 0.
    FInverseHorizontal = source->FInverseHorizontal;
    FInverseVertical = source->FInverseVertical;
    FJumpOnMouseUp = source->FJumpOnMouseUp;
    FMagnetActive = source->FMagnetActive;
    FMagnetValue = source->FMagnetValue;
    FMarkSize = source->FMarkSize;
    FMarkVisible = source->FMarkVisible;
    FPageSize = source->FPageSize;
    FTrackAreaOffset = source->FTrackAreaOffset;
    FValueDefault = source->FValueDefault;
    FValueMax = source->FValueMax;
    FValueMin = source->FValueMin;
    FWheelDelta = source->FWheelDelta;
    // These calls need all the new values: the marks and the offset may ask for a larger control,
    // and the old position may lie outside the new range. SetPosition returns early when nothing
    // changes, so the repaint is separate.
    FOwner->CheckSize();
    FOwner->SetPosition(FOwner->Position());
    Repaint();
}

void TNUXSliderOptions::Repaint()
{
    FOwner->Invalidate();
}

void TNUXSliderOptions::MarksChanged()
{
    FOwner->CheckSize();
    Repaint();
}

void TNUXSliderOptions::RangeChanged()
{
    // Setting the position to itself clamps it to the new range, and raises OnChange if that moves
    // it and JumpOnMouseUp is off. The thumb moves on screen even when the value stays, hence the
    // repaint.
    FOwner->SetPosition(FOwner->Position());
    Repaint();
}

void TNUXSliderOptions::SetInverseHorizontal(bool AValue)
{
    if (std::exchange(FInverseHorizontal, AValue) != AValue)
        Repaint();
}

void TNUXSliderOptions::SetInverseVertical(bool AValue)
{
    if (std::exchange(FInverseVertical, AValue) != AValue)
        Repaint();
}

void TNUXSliderOptions::SetMarkSize(TNUXSliderMarkSize AValue)
{
    // Clamping comes before the comparison, so asking for 9 when the size is already 5 changes
    // nothing. Hidden marks take no room, so their size then affects neither layout nor painting.
    AValue = std::clamp(AValue, 1, 5);
    if (std::exchange(FMarkSize, AValue) != AValue && FMarkVisible)
        MarksChanged();
}

void TNUXSliderOptions::SetMarkVisible(bool AValue)
{
    if (std::exchange(FMarkVisible, AValue) != AValue)
        MarksChanged();
}

void TNUXSliderOptions::SetPageSize(TNUXSliderPageSize AValue)
{
    AValue = std::clamp(AValue, 1, 1000000);
    if (std::exchange(FPageSize, AValue) != AValue)
        Repaint();
}

void TNUXSliderOptions::SetTrackAreaOffset(Integer AValue)
{
    if (std::exchange(FTrackAreaOffset, AValue) != AValue)
        Repaint();
}

void TNUXSliderOptions::SetValueMax(Single AValue)
{
    // Keeps the range at 1 or more for ordinary values. From 16777216 on, a Single can no longer
    // hold every whole number, so adding 1 may be lost and the range may be 0; the code that
    // divides by the range tests for that.
    AValue = std::max(AValue, FValueMin + 1);
    if (std::exchange(FValueMax, AValue) != AValue)
        RangeChanged();
}

void TNUXSliderOptions::SetValueMin(Single AValue)
{
    AValue = std::min(AValue, FValueMax - 1);
    if (std::exchange(FValueMin, AValue) != AValue)
        RangeChanged();
}

// --- TNUXSliderStyle -----------------------------------------------------------------------------

void TNUXSliderStyle::InitializeResources()
{
    TNUXStyleContent::InitializeResources();
    ColorMark()->InitailizeDefaults(u"Slider.Colors.Mark", false);
    ColorMarkDisabled()->InitailizeDefaults(u"Slider.Colors.MarkDisabled", false);
    Texture()->InitailizeDefaults(u"Slider.Textures.Background");
    TextureThumb()->InitailizeDefaults(u"Slider.Textures.Thumb");
}

void TNUXSliderStyle::Draw(HDC DC, const TRect& R, bool AEnabled)
{
    Texture()->Draw(DC, R, AEnabled ? 1 : 0);
}

void TNUXSliderStyle::DrawThumb(HDC DC, const TRect& R, TNUXButtonState AState)
{
    // The numeric order of the button states is also the order of the frames in the thumb texture.
    TextureThumb()->Draw(DC, R, Integer(AState));
}

TColor TNUXSliderStyle::GetMarkColor(bool Enabled)
{
    return (Enabled ? ColorMark() : ColorMarkDisabled())->AsColor();
}

// --- TNUXSlider -------------------------------------------------------------------------------------

TNUXSlider::TNUXSlider(TComponent* AOwner) : TNUXContainer(AOwner)
{
    // The options come first because the geometry methods and SetBounds read them without a null
    // test.
    FOptions = New<TNUXSliderOptions>(this);
    SetFocusOnClick(true);
    SetParentDoubleBuffered(false);
    SetDoubleBuffered(true);
    SetTabStop(true);
    // The qualified call skips the minimum check in this class's SetBounds. At scale 1 the default
    // marks and offset need 2*3 + 2*5 + 1 = 17 pixels across, so 20 is enough.
    TNUXContainer::SetBounds(Left(), Top(), 20, 100);
}

TNUXSlider::~TNUXSlider()
{
    FreeMovingHint();
    Free(FOptions);
}

void TNUXSlider::AfterConstruction()
{
    TNUXContainer::AfterConstruction();
    SetBorders({});
}

TNUXStyleContent* TNUXSlider::CreateStyle()
{
    return New<TNUXSliderStyle>(this);
}

bool TNUXSlider::IsInverted() const
{
    return IsHorizontal() ? FOptions->InverseHorizontal() : FOptions->InverseVertical();
}

Integer TNUXSlider::MarkSizeInPixels()
{
    return FOptions->MarkVisible() ? ScaleFactor()->Apply(FOptions->MarkSize()) : 0;
}

Integer TNUXSlider::ThumbLength()
{
    TNUXResourceTexture* thumb = Style()->TextureThumb();
    return IsHorizontal() ? thumb->FrameWidth() : thumb->FrameHeight();
}

Integer TNUXSlider::TrackLength()
{
    // The distance the thumb's leading edge can travel, not the control's length. It is zero or
    // negative when the control is no longer than the thumb, so callers test it before dividing.
    return (IsHorizontal() ? Width() : Height()) - ThumbLength();
}

TRect TNUXSlider::TrackRect()
{
    const Integer inset = ScaleFactor()->Apply(FOptions->TrackAreaOffset()) + MarkSizeInPixels();
    TRect r = ClientRect();
    return IsHorizontal() ? RectInflate(r, 0, -inset) : RectInflate(r, -inset, 0);
}

TRect TNUXSlider::ThumbRect()
{
    // During a drag with JumpOnMouseUp the thumb follows the pending value while Position still
    // returns the old one.
    const Single shown = FMoving && FOptions->JumpOnMouseUp() ? FTempPosition : FPosition;
    const Single range = FOptions->ValueRange();
    // The value is rounded first, so the thumb rests only at whole values. With range 0..100 and a
    // track of 80, position 33.4 counts as 33 and gives offset 26; inverted, the fraction is 0.67
    // and the offset 53.
    Single f = range > 0 ? (Single(Round(shown)) - FOptions->ValueMin()) / range : 0;
    if (IsInverted())
        f = 1 - f;
    const Integer across = MarkSizeInPixels() + 1;
    const Integer offset = Integer(std::trunc(Single(TrackLength()) * f));
    const Integer length = ThumbLength();
    if (IsHorizontal())
        return {offset, across, offset + length, Height() - across};
    return {across, offset, Width() - across, offset + length};
}

Single TNUXSlider::ValueAtPoint(Integer ACoordinate)
{
    const Integer l = TrackLength();
    // Half the thumb is taken off so that its middle lands under the pointer. In a 100 pixel
    // slider with a 20 pixel thumb, coordinate 50 gives 40 of 80, the middle of the range.
    Integer c = ACoordinate - ThumbLength() / 2;
    if (c < 1)
        c = 0;
    if (c > l)
        c = l;
    Single d = l > 0 ? Single(c) / Single(l) : 0;
    if (IsInverted())
        d = 1 - d;
    const Single range = FOptions->ValueRange();
    Single v = FOptions->ValueMin() + range * d;
    // The magnet's reach shrinks as the track grows: with a range of 100 and a track of 80 it
    // captures values less than 100 * 100 / 200 / 80 = 0.625 away.
    if (FOptions->MagnetActive() && l > 0 && std::fabs(FOptions->MagnetValue() - v) < range * range / 200 / Single(l))
        v = FOptions->MagnetValue();
    return std::trunc(v);
}

void TNUXSlider::SetPosition(Single AValue)
{
    // std::clamp requires ValueMin not to exceed ValueMax, which the option setters maintain.
    AValue = std::clamp(AValue, FOptions->ValueMin(), FOptions->ValueMax());
    if (AValue == FPosition)
        return;
    FPosition = AValue;
    // With JumpOnMouseUp the notification is left to MouseUp, which raises it once for the whole
    // drag.
    if (!FOptions->JumpOnMouseUp())
        FOnChange(this);
    InvalidateTrackBar();
}

Integer TNUXSlider::PositionAsInteger() const
{
    return Integer(Round(FPosition));
}

void TNUXSlider::SetOrientation(TNUXSliderOrientation AValue)
{
    if (FOrientation == AValue)
        return;
    // Set before SetBounds, so the minimum is applied across the new axis. In the designer a 20 x
    // 100 slider becomes 100 x 20; at run time the size is left alone.
    FOrientation = AValue;
    if (ComponentState().Contains(csDesigning))
        SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

void TNUXSlider::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // During loading the options may not have been read yet, so the bounds are taken as they come.
    // Otherwise the minimum leaves at least one pixel of track between the offsets and the mark
    // strips.
    if (!ComponentState().Contains(csLoading)) {
        const Integer minimum = 2 * MarkSizeInPixels() + 2 * ScaleFactor()->Apply(FOptions->TrackAreaOffset()) + 1;
        if (IsHorizontal())
            AHeight = std::max(AHeight, minimum);
        else
            AWidth = std::max(AWidth, minimum);
    }
    TNUXContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TNUXSlider::CheckSize()
{
    // Passing the current size through SetBounds can only enlarge the slider; hiding the marks
    // does not shrink it again.
    SetBounds(Left(), Top(), Width(), Height());
}

void TNUXSlider::InvalidateTrackBar()
{
    const Integer m = MarkSizeInPixels();
    InvalidateRect(IsHorizontal() ? RectInflate(ClientRect(), 0, -m) : RectInflate(ClientRect(), -m, 0));
}

// Translates a screen direction into a change of value. On a vertical slider, one step up takes 50
// to 49, or to 51 with InverseVertical.
void TNUXSlider::Step(Integer ADirection, Single ACount)
{
    // Up and right; a vertical slider has its minimum at the top.
    Integer sign = IsHorizontal() ? ADirection : -ADirection;
    if (IsInverted())
        sign = -sign;
    SetPosition(FPosition + Single(sign) * ACount);
}

// --- Input -------------------------------------------------------------------------------------------

void TNUXSlider::ApplyPointer(Integer X, Integer Y)
{
    // Truncation in ValueAtPoint can leave the range: with a ValueMin of 0.5 the top end gives 0,
    // which is brought back to 0.5 here.
    const Single v =
        std::clamp(ValueAtPoint(IsHorizontal() ? X : Y), FOptions->ValueMin(), FOptions->ValueMax());
    if (FOptions->JumpOnMouseUp()) {
        FTempPosition = v;
        InvalidateTrackBar();
    } else {
        SetPosition(v);
    }
}

void TNUXSlider::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseDown(Button, Shift, X, Y);
    // The second press of a double click does not start a drag. A single press moves the thumb to
    // the pointer at once, wherever it hits the track.
    if (Button == mbLeft && !Shift.Contains(ssDouble)) {
        FMoving = true;
        ApplyPointer(X, Y);
        ShowMovingHint(false);
    }
    UpdateThumbState({X, Y});
}

void TNUXSlider::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXContainer::MouseMove(Shift, X, Y);
    if (FMoving) {
        ApplyPointer(X, Y);
        ShowMovingHint(false);
    }
    UpdateThumbState({X, Y});
}

void TNUXSlider::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (FMoving) {
        FMoving = false;
        if (FOptions->JumpOnMouseUp()) {
            // Assigned directly because SetPosition would not raise OnChange in this mode. The
            // value was already clamped by ApplyPointer, and OnChange comes even if it equals the
            // old one.
            FPosition = FTempPosition;
            InvalidateTrackBar();
            FOnChange(this);
        }
        FreeMovingHint();
    }
    // A right click restores the default value. A default outside the range, such as 150 in
    // 0..100, is ignored rather than clamped.
    if (Button == mbRight && FOptions->ValueDefault() >= FOptions->ValueMin() &&
        FOptions->ValueDefault() <= FOptions->ValueMax())
        SetPosition(FOptions->ValueDefault());
    UpdateThumbState({X, Y});
    // The inherited handler runs last, so it finds the drag ended and the final position in place.
    TNUXContainer::MouseUp(Button, Shift, X, Y);
}

bool TNUXSlider::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos)
{
    return TNUXContainer::DoMouseWheelDown(Shift, MousePos) || WheelStep(-1);
}

bool TNUXSlider::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos)
{
    return TNUXContainer::DoMouseWheelUp(Shift, MousePos) || WheelStep(1);
}

bool TNUXSlider::WheelStep(Integer ADirection)
{
    if (FOptions->JumpOnMouseUp() || FMoving)
        return false;
    Single delta = FOptions->WheelDelta();
    // Without a positive WheelDelta one notch is worth one pixel of the control's length: a range
    // of 100 over 200 pixels steps by 0.5.
    if (delta <= 0) {
        const Integer length = IsHorizontal() ? Width() : Height();
        delta = length > 0 ? FOptions->ValueRange() / Single(length) : 0;
    }
    Step(ADirection, delta);
    ShowMovingHint(true);
    return true;
}

void TNUXSlider::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXContainer::KeyDown(Key, Shift);
    const bool inverted = IsInverted();
    const Single page = Single(FOptions->PageSize());
    switch (Key) {
    // Page Up moves left or up and Page Down right or down; Step takes care of inversion.
    case VK_PRIOR: Step(IsHorizontal() ? -1 : 1, page); break;
    case VK_NEXT: Step(IsHorizontal() ? 1 : -1, page); break;
    // Home goes to the left or top end, which holds ValueMax when inverted. These keys bypass
    // Step, so they handle inversion themselves.
    case VK_HOME: SetPosition(inverted ? FOptions->ValueMax() : FOptions->ValueMin()); break;
    case VK_END: SetPosition(inverted ? FOptions->ValueMin() : FOptions->ValueMax()); break;
    case VK_LEFT:
    case VK_DOWN: Step(-1, 1); break;
    case VK_UP:
    case VK_RIGHT: Step(1, 1); break;
    case VK_DELETE:
        if (FOptions->ValueDefault() >= FOptions->ValueMin() && FOptions->ValueDefault() <= FOptions->ValueMax())
            SetPosition(FOptions->ValueDefault());
        break;
    // Other keys leave before the hint is shown.
    default: return;
    }
    ShowMovingHint(true);
}

void TNUXSlider::MouseLeave()
{
    TNUXContainer::MouseLeave();
    // A drag keeps its thumb state when the pointer leaves; otherwise (-1, -1) stands for a point
    // off the thumb.
    if (!FMoving)
        UpdateThumbState({-1, -1});
}

void TNUXSlider::FocusChanged()
{
    TNUXContainer::FocusChanged();
    UpdateThumbState();
    Invalidate();
}

void TNUXSlider::CMEnabledChanged(TMessage& Message)
{
    TNUXContainer::CMEnabledChanged(Message);
    UpdateThumbState();
}

void TNUXSlider::CMHintShow(TMessage& Message)
{
    if (FMoving) {
        // A nonzero result suppresses the ordinary hint, which would compete with the moving hint.
        Message.Result = 1;
        return;
    }
    TNUXContainer::CMHintShow(Message);
}

void TNUXSlider::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // Asks for the arrow keys, which a dialog would otherwise use to move the focus. Tab is
        // not requested and still leaves the slider.
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TNUXContainer::Dispatch(Message);
}

void TNUXSlider::UpdateThumbState()
{
    UpdateThumbState(HandleAllocated() ? ScreenToClient(Mouse.CursorPos()) : TPoint{-1, -1});
}

void TNUXSlider::UpdateThumbState(const TPoint& P)
{
    TNUXButtonState state = msbsNormal;
    // Focus counts like a pointer over the thumb, except in the designer, so a focused slider
    // stays highlighted and shows as pressed throughout a drag.
    if (!Enabled())
        state = msbsDisabled;
    else if (PtInRect(ThumbRect(), P) || (Focused() && !ComponentState().Contains(csDesigning)))
        state = FMoving ? msbsPressed : msbsHover;
    if (std::exchange(FThumbState, state) != state)
        InvalidateTrackBar();
}

// --- Moving hint -------------------------------------------------------------------------------------

void TNUXSlider::ShowMovingHint(bool AAutoHide)
{
    if (!FOnGetMovingHint)
        return;
    const Single shown = FMoving && FOptions->JumpOnMouseUp() ? FTempPosition : FPosition;
    UnicodeString hint;
    FOnGetMovingHint(this, Integer(Round(shown)), hint);
    // An empty text from the handler shows nothing new and leaves a hint already on screen as it
    // is.
    if (hint.empty())
        return;
    Application->CancelHint();
    if (!FMovingHint)
        FMovingHint = New<TNUXHintWindow>(this);
    FMovingHint->ShowFloatHint(hint, this, hwvaAbove, hwhaCenter);
    // Keys and wheel have no release to end the hint, so each step restarts the timer. A drag
    // drops the timer, and the hint stays until MouseUp.
    if (AAutoHide) {
        if (!FMovingHintAutoHideTimer)
            FMovingHintAutoHideTimer =
                TNUXTimer::CreateEx(TNotifyEvent(this, &TNUXSlider::MovingHintTimer), MovingHintAutoHideTime);
        else
            FMovingHintAutoHideTimer->Restart();
    } else {
        FreeAndNil(FMovingHintAutoHideTimer);
    }
}

void TNUXSlider::MovingHintTimer(TObject* Sender)
{
    if (!FMoving)
        FreeMovingHint();
}

void TNUXSlider::FreeMovingHint()
{
    // The timer goes first, so it cannot fire for a hint that is already gone.
    FreeAndNil(FMovingHintAutoHideTimer);
    FreeAndNil(FMovingHint);
}

// --- Painting ----------------------------------------------------------------------------------------

void TNUXSlider::Paint()
{
    TNUXContainer::Paint();
    DrawBackground(Canvas(), TrackRect());
    DrawThumb(Canvas(), ThumbRect());
    // DrawMarks divides by the range, so a zero range must not get there.
    if (FOptions->MarkVisible() && FOptions->ValueRange() > 0)
        DrawMarks(Canvas(), MarkSizeInPixels(), ScaleFactor()->Apply(1));
}

void TNUXSlider::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    if (!CallCustomDrawEvent(this, ACanvas, R, FOnDrawBackground))
        Style()->Draw(ACanvas->Handle(), R, Enabled());
}

void TNUXSlider::DrawThumb(TCanvas* ACanvas, const TRect& R)
{
    if (!CallCustomDrawEvent(this, ACanvas, R, FOnDrawThumb))
        Style()->DrawThumb(ACanvas->Handle(), R, FThumbState);
}

void TNUXSlider::DrawMarks(TCanvas* ACanvas, Integer AMarkSize, Integer ALineWidth)
{
    // Pixels per page: a track of 80, a page of 10 and a range of 100 give 8. A page under one
    // pixel gives 0, which would keep the loop below from advancing, so no marks are drawn.
    const Integer step = Integer(Single(TrackLength()) * Single(FOptions->PageSize()) / FOptions->ValueRange());
    if (step <= 0)
        return;
    const HDC dc = ACanvas->Handle();
    const TColor color = Style()->GetMarkColor(Enabled());
    const Integer half = ThumbLength() / 2;
    const Integer length = IsHorizontal() ? Width() : Height();
    // Marks begin where the middle of the thumb rests at the start of the track. With length 100,
    // a 20 pixel thumb and step 8 they run from 10 to 90, eleven on each edge.
    for (Integer p = half; p <= length - half + 1; p += step) {
        if (IsHorizontal()) {
            FillRectWithColor(dc, {p, 0, p + ALineWidth, AMarkSize}, color);
            FillRectWithColor(dc, {p, Height() - AMarkSize, p + ALineWidth, Height()}, color);
        } else {
            FillRectWithColor(dc, {0, p, AMarkSize, p + ALineWidth}, color);
            FillRectWithColor(dc, {Width() - AMarkSize, p, Width(), p + ALineWidth}, color);
        }
    }
}
