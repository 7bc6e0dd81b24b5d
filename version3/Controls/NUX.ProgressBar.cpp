/*
 * Draws a progress bar of fixed height in one of two modes. Normally the setters store the limits
 * and the position and repaint, and painting turns them into one bar. In waiting mode a timer
 * moves a separate position on and invalidates the control, and painting turns that position into
 * up to two bars instead.
 */
#include "version3/Controls/NUX.ProgressBar.h"

#include <algorithm>

#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXProgressBar, [](TClassBuilder<TNUXProgressBar>& c) {
    using P = TNUXProgressBar;
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"Enabled");
    // Max, Min and Progress share one getter and setter; the Index (0, 1, 2) picks the field
    // there, so both switches must keep these numbers.
    c.Property(u"Max", &P::GetValue, &P::SetValue).Index(0).Default(0);
    c.Property(u"Min", &P::GetValue, &P::SetValue).Index(1).Default(0);
    c.Property(u"Style", &P::Style, &P::SetStyle);
    c.Property(u"Progress", &P::GetValue, &P::SetValue).Index(2).Default(0);
    c.Property(u"Visible");
    c.Property(u"WaitingMode", &P::WaitingMode, &P::SetWaitingMode).Default(false);
    c.Property(u"OnClick");
    c.Property(u"OnDblClick");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
})

namespace {
constexpr Cardinal WaitingInterval = 30;
} // namespace

TNUXProgressBar::TNUXProgressBar(TComponent* AOwner)
    : TNUXGraphicControl(AOwner), FStyle(New<TNUXStyleProgress>(this)), FTimer(New<TNUXTimer>(nullptr))
{
    FTimer->SetEnabled(false);
    FTimer->SetInterval(WaitingInterval);
    FTimer->SetOnTimer(TNotifyEvent(this, &TNUXProgressBar::TimerTick));
    SetBounds(Left(), Top(), 150, BarHeight);
}

TNUXProgressBar::~TNUXProgressBar()
{
    // The timer was created with a nil owner, so it has to be freed here.
    Free(FTimer);
    Free(FStyle);
}

// The height passed in is dropped, so no caller can change it from BarHeight.
void TNUXProgressBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer)
{
    TNUXGraphicControl::SetBounds(ALeft, ATop, AWidth, BarHeight);
}

Integer TNUXProgressBar::GetValue(Integer AIndex) const
{
    switch (AIndex) {
    case 0: return FMax;
    case 1: return FMin;
    default: return FProgress;
    }
}

// Ignored while the control is disabled. A limit that crosses the other drags it along: with Min
// 10 and Max 100, setting Max to 5 makes Min 5 too. Progress is stored without clamping.
void TNUXProgressBar::SetValue(Integer AIndex, Integer AValue)
{
    if (!Enabled())
        return;
    bool changed = false;
    switch (AIndex) {
    case 0:
        changed = FMax != AValue;
        FMax = AValue;
        FMin = std::min(FMin, FMax);
        break;
    case 1:
        changed = FMin != AValue;
        FMin = AValue;
        FMax = std::max(FMax, FMin);
        break;
    default:
        changed = FProgress != AValue;
        FProgress = AValue;
        break;
    }
    if (changed)
        Repaint();
}

void TNUXProgressBar::SetWaitingMode(bool AValue)
{
    if (FWaitingMode == AValue)
        return;
    // FWaitingPosition is not reset, so the animation resumes where it last stopped.
    FWaitingMode = AValue;
    FTimer->SetEnabled(AValue);
    Invalidate();
    Update();
}

bool TNUXProgressBar::GetTransparent() { return FStyle->GetTexture(0)->HasAlpha(); }

void TNUXProgressBar::TimerTick(TObject*)
{
    FWaitingPosition = ProgressWaitingStep(FWaitingPosition, Width());
    Invalidate();
}

void TNUXProgressBar::Paint()
{
    HDC dc = Canvas()->Handle();
    const TRect client = ClientRect();
    FStyle->DrawBackground(dc, client, Enabled());
    if (!Enabled())
        return;
    TRect first, second;
    if (FWaitingMode)
        ProgressWaitingRects(client, Width(), FWaitingPosition, first, second);
    else
        first = ProgressBarRect(client, FMin, FMax, FProgress);
    // The clip keeps the bars inside the content area; restoring the saved state stops it from
    // affecting later drawing on this DC.
    const Integer saved = SaveDC(dc);
    IntersectClipRectR(dc, ProgressContentRect(client));
    for (const TRect& bar : {first, second})
        if (!IsEmptyRect(bar))
            FStyle->DrawProgress(dc, bar);
    RestoreDC(dc, saved);
}

} // namespace v3
