/*
 * Moves a gauge's shown value towards its target in bounded steps and draws that value from the
 * skin's frames. A change of the DisplayValue pin goes through the bindings to SetTarget, which
 * takes the first step itself and joins the animation manager only if the value moved. Animate
 * takes the further steps and leaves the manager once a step changes nothing.
 */
#include "version3/SkinEngine/PYX.Controls.Gauge.h"

#include <algorithm>

#include "platform/rtl/RtlMath.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXGaugeBindings)
IMPLEMENT_CLASS(TPYXGauge, [](TClassBuilder<TPYXGauge>& c) {
    using S = TPYXGauge;
    c.Implements<IPYXAnimatedObject>();
    c.Property(u"Kind", &S::Kind, &S::SetKind).Default(gkHorizontal);
    c.Property(u"ReactionSpeedLevelDown", &S::ReactionSpeedLevelDown, &S::SetReactionSpeedLevelDown).Default(100);
    c.Property(u"ReactionSpeedLevelUp", &S::ReactionSpeedLevelUp, &S::SetReactionSpeedLevelUp).Default(100);
})

void TPYXGaugeBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    TPYXControlBindings::TargetPinChanged(ATargetPin);
    if (SameTextASCII(ATargetPin, PYXPinDisplayValue))
        static_cast<TPYXGauge*>(Control())->SetTarget(DataGetAsIntegerDef(PYXPinDisplayValue, 0));
}

void TPYXGaugeBindings::EnumPins(TNUXStringList* APins)
{
    TPYXControlBindings::EnumPins(APins);
    AddPin(APins, PYXPinDisplayValue, 0);
}

TPYXBindings* TPYXGauge::CreateBindings() { return New<TPYXGaugeBindings>(this); }

void TPYXGauge::BeforeDestruction()
{
    // Leaves the animation manager before the base class starts its own teardown, so the manager
    // no longer holds a gauge that is going away.
    AnimationManagerRemove(this);
    TPYXControl::BeforeDestruction();
}

void TPYXGauge::SetTarget(Integer AValue)
{
    AValue = std::clamp(AValue, 0, 100);
    if (AValue == FTarget)
        return;
    AnimationManagerRemove(this);
    FTarget = AValue;
    if (Step())
        AnimationManager()->Add(this);
}

bool TPYXGauge::Step()
{
    // Both limits apply without asking for the direction. From 50 to a target of 20 with a down
    // speed of 10, max(40, 20) gives 40; from 50 to 90 with an up speed of 10, max gives 90 and
    // min(90, 60) gives 60.
    Integer value = std::max(FValue - FReactionSpeedLevelDown, FTarget);
    value = std::min(value, FValue + FReactionSpeedLevelUp);
    if (value == FValue)
        return false;
    FValue = value;
    Invalidate();
    return true;
}

bool TPYXGauge::Animate()
{
    const bool moved = Step();
    if (!moved)
        AnimationManagerRemove(this);
    return moved;
}

void TPYXGauge::SetKind(TPYXGaugeKind AValue)
{
    if (AValue == FKind)
        return;
    FKind = AValue;
    Changed({ccPlace});
}

void TPYXGauge::SetReactionSpeedLevelDown(Integer AValue) { FReactionSpeedLevelDown = std::clamp(AValue, 1, 100); }

void TPYXGauge::SetReactionSpeedLevelUp(Integer AValue) { FReactionSpeedLevelUp = std::clamp(AValue, 1, 100); }

TRect TPYXGauge::GetProgressRect() const
{
    const Integer W = Width(), H = Height();
    switch (FKind) {
    case gkHorizontalI:
        return {MulDiv(W, 100 - FValue, 100), 0, W, H};
    case gkVertical:
        return {0, MulDiv(H, 100 - FValue, 100), W, H};
    default:
        return {0, 0, MulDiv(W, FValue, 100), H};
    }
}

void TPYXGauge::DrawContent(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const TRect client = GetClientRect();
    if (FKind == gkSequence) {
        // Integer division, so the last frame needs the full 100: with 11 frames, 55 gives 10 * 55
        // / 100 = 5 and 99 gives 9.
        Skin()->Draw(dc, client, (Skin()->FrameCount() - 1) * FValue / 100, 255);
        return;
    }
    Skin()->Draw(dc, client, 0, 255);
    Skin()->DrawClipped(dc, GetProgressRect(), client, 1, 255);
}

} // namespace v3
