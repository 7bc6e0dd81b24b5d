/*
 * Draws a track with a thumb and turns mouse and wheel input into an integer position. A press or
 * drag goes from a coordinate through PositionAt and RoundedPositionAt to MoveTo, which sets the
 * position or, in JumpAtMouseUp mode, stores a pending one that MouseUp commits. SetPosition holds
 * the value between MinValue and MinValue + Count, so the setters of those limits call it again.
 * Paint maps the other way, from DisplayedPosition to pixels, and the two calculations have to
 * stay matched.
 */
#include "version2/Toolkit/DrelvoThumbSlider.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/RtlMath.h"

namespace v2 {

// The defaults given here equal the field initialisers in the header and the values set in the
// constructor; change them together.
IMPLEMENT_CLASS(TDrelvoThumbSlider, [](TClassBuilder<TDrelvoThumbSlider>& c) {
    using S = TDrelvoThumbSlider;
    c.Property(u"Color").Default(clDrelvoNone);
    c.Property(u"Count", &S::Count, &S::SetCount).Default(100);
    c.Property(u"DefaultValue", &S::DefaultValue, &S::SetDefaultValue).Default(0);
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"HorizontalInverse", &S::HorizontalInverse, &S::SetHorizontalInverse).Default(false);
    c.Property(u"JumpAtMouseUp", &S::JumpAtMouseUp, &S::SetJumpAtMouseUp).Default(false);
    c.Property(u"MagnetActive", &S::MagnetActive, &S::SetMagnetActive).Default(false);
    c.Property(u"MagnetValue", &S::MagnetValue, &S::SetMagnetValue).Default(0);
    c.Property(u"MarkSize", &S::MarkSize, &S::SetMarkSize).Default(3);
    c.Property(u"MinValue", &S::MinValue, &S::SetMinValue).Default(0);
    c.Property(u"OnChange", &S::OnChange);
    c.Property(u"OnDrawBackground", &S::OnDrawBackground);
    c.Property(u"OnDrawThumb", &S::OnDrawThumb);
    c.Property(u"OnMove", &S::OnMove);
    c.Property(u"Orientation", &S::Orientation, &S::SetOrientation).Default(st1Vertical);
    c.Property(u"PageSize", &S::PageSize, &S::SetPageSize).Default(1);
    c.Property(u"Position", &S::Position, &S::SetPosition).Default(0);
    c.Property(u"ShowMarks", &S::ShowMarks, &S::SetShowMarks).Default(true);
    c.Property(u"ThumbIndent", &S::ThumbIndent, &S::SetThumbIndent).Default(3);
    c.Property(u"Transparent", &S::Transparent, &S::SetTransparent).Default(false);
    c.Property(u"VerticalInverse", &S::VerticalInverse, &S::SetVerticalInverse).Default(false);
})

namespace {

constexpr Integer TrackInset = 3;
constexpr Integer MinThicknessBesideMarks = 11;
// A press this close to the position grabs the thumb where it is.
constexpr double GrabDistance = 0.2;
constexpr Integer MaxPageSize = 1000000;
constexpr TColor clDisabledMark = TColor(0x808080);

// The rectangle filled in AOuter and, a pixel inside, in AInner.
void FillFramed(HDC DC, const TRect& R, TColor AOuter, TColor AInner)
{
    FillRectWithColor(DC, R, AOuter);
    FillRectWithColor(DC, RectInflate(R, -1, -1), AInner);
}

} // namespace

TDrelvoThumbSlider::TDrelvoThumbSlider(TComponent* AOwner) : TDrelvoContainer(AOwner)
{
    SetDoubleBuffered(true);
    SetColor(clDrelvoNone);
}

Integer TDrelvoThumbSlider::Clamped(Integer AValue) const
{
    // The upper limit is summed in 64 bits because MinValue + Count can pass the Integer range:
    // 2147483600 + 100 is cut to 2147483647 instead of wrapping below the lower limit.
    return std::clamp(AValue, FMinValue, Integer(std::min<Int64>(Int64(FMinValue) + FCount, INT32_MAX)));
}

void TDrelvoThumbSlider::SetPosition(Integer AValue)
{
    AValue = Clamped(AValue);
    if (AValue == FPosition)
        return;
    FPosition = AValue;
    // The value is stored before the handler runs, so a handler that reads Position sees the new
    // one. In JumpAtMouseUp mode MouseUp fires OnChange itself.
    if (!FJumpAtMouseUp && OnChange)
        OnChange(this);
    Invalidate();
}

void TDrelvoThumbSlider::MoveTo(Integer AValue)
{
    AValue = Clamped(AValue);
    if (FDragging && FJumpAtMouseUp)
        FDragPosition = AValue;
    else
        SetPosition(AValue);
    Invalidate();
}

void TDrelvoThumbSlider::SetCount(Integer AValue)
{
    // Paint and PaintMarks divide by FCount, so it must not become 0.
    FCount = std::max(AValue, 1);
    SetPosition(FPosition);
    Invalidate();
}

void TDrelvoThumbSlider::SetMinValue(Integer AValue)
{
    FMinValue = AValue;
    // Pulls the position into the moved range: with position 0, a MinValue of 10 makes it 10.
    SetPosition(FPosition);
    Invalidate();
}

void TDrelvoThumbSlider::SetHorizontalInverse(bool AValue)
{
    FHorizontalInverse = AValue;
    Invalidate();
}

void TDrelvoThumbSlider::SetVerticalInverse(bool AValue)
{
    FVerticalInverse = AValue;
    Invalidate();
}

void TDrelvoThumbSlider::SetOrientation(TMySliderType AValue)
{
    FOrientation = AValue;
    Invalidate();
}

void TDrelvoThumbSlider::SetPageSize(Integer AValue)
{
    FPageSize = std::clamp(AValue, 1, MaxPageSize);
    Invalidate();
}

void TDrelvoThumbSlider::SetMarkSize(Integer AValue)
{
    FMarkSize = std::clamp(AValue, 1, 5);
    if (FShowMarks)
        ApplyBounds();
    Invalidate();
}

void TDrelvoThumbSlider::SetShowMarks(bool AValue)
{
    FShowMarks = AValue;
    // SetBounds only raises a thickness that is too small, so showing marks can widen the control
    // but hiding them does not narrow it again.
    ApplyBounds();
    Invalidate();
}

void TDrelvoThumbSlider::SetThumbIndent(Integer AValue)
{
    FThumbIndent = std::clamp(AValue, 1, 10);
    ApplyBounds();
    Invalidate();
}

void TDrelvoThumbSlider::SetTransparent(bool AValue)
{
    FTransparent = AValue;
    UpdateOpaque();
}

void TDrelvoThumbSlider::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (!ComponentState().Contains(csLoading)) {
        // With MarkSize 3 this is 2 * 3 + 11 = 17 pixels, and 11 with the marks hidden.
        const Integer thickness = 2 * MarkWidth() + MinThicknessBesideMarks;
        if (Horizontal())
            AHeight = std::max(AHeight, thickness);
        else
            AWidth = std::max(AWidth, thickness);
    }
    TDrelvoContainer::SetBounds(ALeft, ATop, AWidth, AHeight);
}

Integer TDrelvoThumbSlider::TrackLength() const { return (Horizontal() ? Width() : Height()) - ThumbThickness(); }

double TDrelvoThumbSlider::PositionAt(Integer ACoordinate)
{
    // A slider no longer than its thumb has nowhere to move it.
    const Integer length = TrackLength();
    if (length <= 0)
        return FMinValue;
    // Half the thumb is taken off so that the pointer aims at its middle. A horizontal slider 107
    // wide with ThumbIndent 3 has length 100; with Count 100 and MinValue 0 the coordinate 28
    // gives e = 25 and position 25, or 75 when inverted.
    const double e = std::clamp(ACoordinate - FThumbIndent, 0, length);
    double p = Inverted() ? FMinValue + (1 - e / length) * FCount : FMinValue + e * FCount / length;
    // On a horizontal slider with Width 100 the magnet reaches 100 * 100 / 200 / 100 = 0.5
    // positions at Count 100 and 2 at Count 200. The product is taken as double because a large
    // Count squared would overflow an Integer.
    if (FMagnetActive && Width() > 0 && double(FCount) * FCount / 200 / Width() > std::abs(FMagnetValue - p))
        p = FMagnetValue;
    return p;
}

Integer TDrelvoThumbSlider::RoundedPositionAt(Integer X, Integer Y)
{
    const double p = PositionAt(Horizontal() ? X : Y);
    // MinValue plus Count may lie beyond the Integer range, so the value is limited before the
    // conversion; MoveTo then applies the slider's own range.
    return Integer(Round(std::clamp(p, double(INT32_MIN), double(INT32_MAX))));
}

void TDrelvoThumbSlider::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || Shift.Contains(ssDouble))
        return;
    if (CanFocus())
        SetFocus();
    const double p = PositionAt(Horizontal() ? X : Y);
    FDragging = true;
    // A release without any movement commits FDragPosition, so it has to start at the current
    // position.
    FDragPosition = FPosition;
    // Grabbing the thumb where it is starts the drag but neither moves it nor raises OnMove with
    // mtStart.
    if (std::abs(p - FPosition) <= GrabDistance)
        return;
    MoveTo(RoundedPositionAt(X, Y));
    if (OnMove)
        OnMove(this, FPosition, mtStart);
}

void TDrelvoThumbSlider::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseMove(Shift, X, Y);
    if (!FDragging)
        return;
    MoveTo(RoundedPositionAt(X, Y));
    if (OnMove)
        OnMove(this, FPosition, mtMove);
}

void TDrelvoThumbSlider::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TDrelvoContainer::MouseUp(Button, Shift, X, Y);
    if (FDragging) {
        if (OnMove)
            OnMove(this, FPosition, mtStop);
        if (FJumpAtMouseUp) {
            // The drag ends before the commit so that DisplayedPosition agrees with Position when
            // OnChange runs. SetPosition stays silent in this mode, so OnChange is fired here,
            // even when the value is the same as before the drag.
            FDragging = false;
            SetPosition(FDragPosition);
            if (OnChange)
                OnChange(this);
        }
    }
    if (Button == mbRight && FDefaultValue >= 0)
        SetPosition(FDefaultValue);
    FDragging = false;
    Invalidate();
}

bool TDrelvoThumbSlider::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (FJumpAtMouseUp)
        return TDrelvoContainer::DoMouseWheel(Shift, WheelDelta, MousePos);
    // Turning the wheel up moves the thumb right or up in all four layouts. A plain vertical
    // slider has its smallest value at the top, so there up means one less; inverted, it means one
    // more.
    const bool upIncreases = Horizontal() != Inverted();
    const bool up = WheelDelta > 0;
    SetPosition(FPosition + (up == upIncreases ? 1 : -1));
    return true;
}

void TDrelvoThumbSlider::CMEnabledChanged(TMessage& Message)
{
    TDrelvoContainer::CMEnabledChanged(Message);
    Invalidate();
}

void TDrelvoThumbSlider::Paint()
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    TDrelvoCustomTheme* theme = GetTheme();
    const TRect client = ClientRect();
    DrawBackground(canvas, client);
    if (!FTransparent)
        FillRectWithColor(dc, client, Color() == clDrelvoNone ? theme->GetColor(tcContent) : Color());

    const Integer marks = MarkWidth();
    TRect track = RectInflate(client, -TrackInset, -TrackInset);
    track = Horizontal() ? RectInflate(track, 0, -marks) : RectInflate(track, -marks, 0);
    if (OnDrawBackground)
        OnDrawBackground(this, canvas, track);
    else
        FillFramed(dc, track, theme->GetColor(tcGroupBorder), theme->GetColor(tcWindowContent));

    if (Enabled()) {
        // Position 25 of Count 100 with MinValue 0 over a track length of 100 puts the thumb's
        // near edge at 25. With ThumbIndent 3 its middle is at 28, the coordinate that PositionAt
        // maps back to 25.
        double f = double(DisplayedPosition() - FMinValue) / FCount;
        if (Inverted())
            f = 1 - f;
        const Integer offset = Integer(Round(std::max(TrackLength(), 0) * f));
        const TRect thumb = Horizontal()
                                ? TRect{offset, marks + 1, offset + ThumbThickness(), client.Bottom - marks - 1}
                                : TRect{marks + 1, offset, client.Right - marks - 1, offset + ThumbThickness()};
        if (OnDrawThumb)
            OnDrawThumb(this, canvas, thumb);
        else
            FillFramed(dc, thumb, theme->GetColor(tcBorder), ScaleColor(theme->GetColor(tcWindowContent), 0.9f));
    }
    if (FShowMarks)
        PaintMarks(dc);
}

void TDrelvoThumbSlider::PaintMarks(HDC DC)
{
    // Pixels between two ticks: length 100, PageSize 10 and Count 100 give 10, so with ThumbIndent
    // 3 the ticks stand at 3, 13, 23 and so on. A step of 0 or less would keep the loop below from
    // ending.
    double step = double(TrackLength()) * FPageSize / FCount;
    if (step <= 0)
        return;
    // Closer than a pixel every pixel gets a tick: one a pixel is the same
    // picture without a step for each of a huge Count.
    step = std::max(step, 1.0);
    const TColor color = Enabled() ? TColor(0x000000) : clDisabledMark;
    const Integer along = Horizontal() ? Width() : Height();
    const Integer across = Horizontal() ? Height() : Width();
    for (Integer i = 0; FThumbIndent + i * step < along; ++i) {
        // Each place is computed afresh from i, so rounding errors don't add up along the track.
        const Integer at = Integer(Round(FThumbIndent + i * step));
        for (const Integer from : {0, across - FMarkSize}) {
            const TRect tick = Horizontal() ? TRect{at, from, at + 1, from + FMarkSize}
                                            : TRect{from, at, from + FMarkSize, at + 1};
            FillRectWithColor(DC, tick, color);
        }
    }
}

} // namespace v2
