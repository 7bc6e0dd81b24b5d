// The progress bar.
#include "NUX/Controls/NUX.UI.ProgressBars.h"

#include <algorithm>

#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TNUXProgressStyle, [](TClassBuilder<TNUXProgressStyle>& c) {
    using S = TNUXStyle;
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
    FTimer = New<TNUXTimer>(nullptr);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(30);
    FTimer->SetOnTimer(TNotifyEvent(this, &TNUXProgressBar::AnimationStep));
    FStyle = New<TNUXProgressStyle>(this);
}

TNUXProgressBar::~TNUXProgressBar()
{
    Free(FTimer);
    Free(FStyle);
}

void TNUXProgressBar::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer)
{
    TNUXGraphicControl::SetBounds(ALeft, ATop, AWidth, ScaleFactor()->Apply(18));
}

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
    Update();
}

void TNUXProgressBar::AnimationStep(TObject*)
{
    FAnimPosition += 5;
    if (FAnimPosition > Width())
        FAnimPosition = 0;
    Invalidate();
}

TRect TNUXProgressBar::ContentRect() const
{
    TRect r = ClientRect();
    r.Left += 1;
    r.Right -= 1;
    return r;
}

void TNUXProgressBar::CalculateProgressRects(TRect& R1, TRect& R2)
{
    TRect content = ContentRect();
    R1 = R2 = {};
    if (FWaitingMode) {
        Integer width = Width();
        Integer chunk = Integer(width * 0.3);
        Integer half = chunk / 2;
        R1 = {FAnimPosition - half, content.Top, FAnimPosition + half, content.Bottom};
        if (FAnimPosition < half)
            R2 = {FAnimPosition + width - half, content.Top, FAnimPosition + width - half + chunk, content.Bottom};
        else if (FAnimPosition > width - half)
            R2 = {FAnimPosition - width - half, content.Top, FAnimPosition - width - half + chunk, content.Bottom};
        return;
    }
    Single range = (FMax == 0 && FMin == 0) ? 100 : FMax - FMin;
    if (range <= 0)
        return;
    R1 = content;
    R1.Right = R1.Left + Integer((content.Right - content.Left) * (FProgress - FMin) / range);
}

void TNUXProgressBar::Paint()
{
    HDC dc = Canvas()->Handle();
    FStyle->DrawBackground(dc, ClientRect(), Enabled());
    if (!Enabled())
        return;
    TRect content = ContentRect();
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
