// The progress bar.
#include "NUX/Controls/NUX.UI.ProgressBars.h"

#include <algorithm>

#include "Common/Common.ProgressBar.h"
#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TNUXProgressStyle, [](TClassBuilder<TNUXProgressStyle>& c) {
    using S = TNUXStyle;
    // Index 0 is the slot that Texture() reads through GetTexture(0), so a texture set here is the
    // one both draw methods use.
    c.Property(u"Texture", &S::GetTexture, &S::SetTexture).Index(0).Stored(&S::IsTextureStored);
})
IMPLEMENT_CLASS(TNUXProgressBar, [](TClassBuilder<TNUXProgressBar>& c) {
    using P = TNUXProgressBar;
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"Enabled");
    c.Property(u"Max", &P::Max, &P::SetMax).Stored(&P::IsMaxStored);
    c.Property(u"Min", &P::Min, &P::SetMin).Stored(&P::IsMinStored);
    c.Property(u"Progress", &P::Progress, &P::SetProgress).Stored(&P::IsProgressStored);
    c.Property(u"Style", &P::Style, &P::SetStyle);
    c.Property(u"Visible");
    c.Property(u"WaitingMode", &P::WaitingMode, &P::SetWaitingMode).Default(false);
    c.Property(u"OnClick");
    c.Property(u"OnDblClick");
    c.Property(u"OnMouseDown");
    c.Property(u"OnMouseMove");
    c.Property(u"OnMouseUp");
})

void TNUXProgressStyle::InitializeResources() { Texture()->InitailizeDefaults(u"ProgressBar.Texture"); }

TNUXProgressBar::TNUXProgressBar(TComponent* AOwner) : TNUXGraphicControl(AOwner)
{
    // The timer has no owner, so the destructor must free it. It stays off until
    // SetWaitingMode(true).
    FTimer = New<TNUXTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(30);
    FTimer->SetOnTimer(TNotifyEvent(this, &TNUXProgressBar::AnimationStep));
    FStyle = New<TNUXProgressStyle>(this);
}

TNUXProgressBar::~TNUXProgressBar()
{
    // The timer goes first because its handler points into this object.
    Free(FTimer);
    Free(FStyle);
}

void TNUXProgressBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer)
{
    TNUXGraphicControl::SetBounds(ALeft, ATop, AWidth, ScaleFactor()->Apply(18));
}

// A disabled bar ignores the new value. Lowering Max below Min drags Min along: with Min 10,
// SetMax(5) leaves both at 5. Progress is not touched.
void TNUXProgressBar::SetMax(Single AValue)
{
    if (!Enabled())
        return;
    bool changed = FMax != AValue;
    FMax = AValue;
    FMin = std::min(FMin, FMax);
    if (changed)
        Invalidate();
}

void TNUXProgressBar::SetMin(Single AValue)
{
    if (!Enabled())
        return;
    bool changed = FMin != AValue;
    FMin = AValue;
    // The mirror of SetMax: with Max 100, SetMin(120) raises Max to 120, so Min never exceeds Max.
    FMax = std::max(FMax, FMin);
    if (changed)
        Invalidate();
}

void TNUXProgressBar::SetProgress(Single AValue)
{
    if (!Enabled())
        return;
    bool changed = FProgress != AValue;
    FProgress = AValue;
    // Runs even when the value is unchanged, so setting the same positive progress again still
    // ends the waiting mode, while 0 leaves the animation running.
    if (AValue > 0)
        SetWaitingMode(false);
    if (changed)
        Invalidate();
}

void TNUXProgressBar::SetWaitingMode(bool AValue)
{
    if (FWaitingMode == AValue)
        return;
    FWaitingMode = AValue;
    FTimer->SetEnabled(AValue);
    Invalidate();
    // Paints at once instead of when the message queue next runs empty. FAnimPosition is kept, so
    // the chunk resumes where it last stopped.
    Update();
}

void TNUXProgressBar::AnimationStep(TObject*)
{
    FAnimPosition = ProgressWaitingStep(FAnimPosition, Width());
    Invalidate();
}

TRect TNUXProgressBar::ContentRect() const { return ProgressContentRect(ClientRect()); }

void TNUXProgressBar::CalculateProgressRects(TRect& R1, TRect& R2)
{
    // R2 stays empty outside the waiting mode, and Paint skips empty rectangles.
    R1 = R2 = {};
    if (FWaitingMode)
        ProgressWaitingRects(ClientRect(), Width(), FAnimPosition, R1, R2);
    else
        R1 = ProgressBarRect(ClientRect(), FMin, FMax, FProgress);
}

void TNUXProgressBar::Paint()
{
    HDC dc = Canvas()->Handle();
    FStyle->DrawBackground(dc, ClientRect(), Enabled());
    if (!Enabled())
        return;
    TRect content = ContentRect();
    // The progress rectangles are computed from the whole client area, so this clip is what keeps
    // them inside the content. RestoreDC then removes it from the shared canvas.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
    TRect r1, r2;
    CalculateProgressRects(r1, r2);
    if (r1.Right > r1.Left)
        FStyle->DrawProgress(dc, r1);
    if (r2.Right > r2.Left)
        FStyle->DrawProgress(dc, r2);
    RestoreDC(dc, saved);
}
