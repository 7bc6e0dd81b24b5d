/*
 * Implements a panel that hosts child controls, a gauge that glides towards its target and an
 * animator that steps through skin frames. The panel forwards layout, drawing, hit tests and
 * schema work to its child list, mostly after its own base class has run. The gauge splits a
 * change in two: SetPosition records the target, and a timer then moves the shown position by
 * limited steps until both meet. Panel and animator publish a value through a binding provider,
 * and they store the new value before they notify, so that listeners read the current one.
 */
#include "SkinEngine/Controls/PYX.Controls.Standalone.h"

#include <cmath>

#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "platform/gfx/DC.h"

IMPLEMENT_CLASS(TPYXPanel, [](TClassBuilder<TPYXPanel>& c) {
    c.Property(u"Color", &TPYXPanel::Color, &TPYXPanel::SetColor);
    c.Property(u"HitTestByChildren", &TPYXPanel::HitTestByChildren, &TPYXPanel::SetHitTestByChildren).Default(false);
    c.Property(u"IsActive", &TPYXPanel::IsActive).Public();
    c.Implements<IPYXBindingProvider>();
    c.Implements<IPYXControlContainer>();
})
IMPLEMENT_CLASS(TPYXGauge, [](TClassBuilder<TPYXGauge>& c) {
    using G = TPYXGauge;
    c.Property(u"Color", &G::Color, &G::SetColor);
    c.Property(u"FlipHorizontally", &G::FlipHorizontally, &G::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &G::FlipVertically, &G::SetFlipVertically).Default(false);
    c.Property(u"ColorProgress", &G::ColorProgress, &G::SetColorProgress);
    c.Property(u"Kind", &G::Kind, &G::SetKind).Default(gkHorizontal);
    // Both speeds go through one accessor pair, told apart by the index: 0 is the speed for
    // falling, 1 the speed for rising. NextStep reads the array by the same indices.
    c.Property(u"ReactionSpeedLevelDown", &G::ReactionSpeed, &G::SetReactionSpeed)
        .Index(0)
        .Stored(&G::IsReactionSpeedDownStored);
    c.Property(u"ReactionSpeedLevelUp", &G::ReactionSpeed, &G::SetReactionSpeed)
        .Index(1)
        .Stored(&G::IsReactionSpeedUpStored);
    c.Property(u"Position", &G::Position, &G::SetPosition).Public();
})
IMPLEMENT_CLASS(TPYXAnimator, [](TClassBuilder<TPYXAnimator>& c) {
    using A = TPYXAnimator;
    c.Property(u"AnimationInterval", &A::AnimationInterval, &A::SetAnimationInterval).Default(0);
    c.Property(u"AnimationReversed", &A::AnimationReversed, &A::SetAnimationReversed).Default(false);
    c.Property(u"FlipHorizontally", &A::FlipHorizontally, &A::SetFlipHorizontally).Default(false);
    c.Property(u"FlipVertically", &A::FlipVertically, &A::SetFlipVertically).Default(false);
    c.Property(u"FrameIndex", &A::FrameIndex, &A::SetFrameIndex).Public();
    c.Implements<IPYXBindingProvider>();
    c.Implements<INUXAnimateControl>();
})

const TUnit PYXControlsPanelUnit{"PYX.Controls.Panel", [] { RegisterClass(TPYXPanel::StaticClass()); },
                                 [] { UnRegisterClass(TPYXPanel::StaticClass()); }};
const TUnit PYXControlsGaugeUnit{"PYX.Controls.Gauge", [] { RegisterClass(TPYXGauge::StaticClass()); },
                                 [] { UnRegisterClass(TPYXGauge::StaticClass()); }};
const TUnit PYXControlsAnimatorUnit{"PYX.Controls.Animator", [] { RegisterClass(TPYXAnimator::StaticClass()); },
                                    [] { UnRegisterClass(TPYXAnimator::StaticClass()); }};

namespace {
// Serves as service name, property name and notification name at once, so the three uses cannot
// diverge. The animator's pin differs from its property, which is called FrameIndex.
const UnicodeString SPanelIsActivePin = u"IsActive";
const UnicodeString SAnimatorFramePin = u"AnimationFrameIndex";
constexpr Cardinal GaugeTickInterval = 30;

// Gauge positions this close are one: steps of a fractional speed leave
// rounding errors that never reach the target exactly.
bool GaugePositionsEqual(Double A, Double B) { return std::abs(A - B) <= 1e-12; }
} // namespace

// --- Panel --------------------------------------------------------------------------

TPYXPanel::TPYXPanel(TComponent* AOwner)
    : TPYXControl(AOwner), FControls(New<TPYXControls>()), FProvider(New<TPYXBindingProvider>(this))
{
    // The service is built on the property, so it reads IsActive from the panel itself;
    // SetIsActive has to announce each change under this same name.
    FProvider->RegisterService(SPanelIsActivePin,
                               New<TPYXBindingProviderBooleanPropertyBasedService>(this, SPanelIsActivePin));
}

TPYXPanel::~TPYXPanel()
{
    Free(FProvider);
    Free(FControls);
}

void TPYXPanel::BoundsChanged()
{
    TPYXControl::BoundsChanged();
    FControls->Realign();
}

void TPYXPanel::ScaleFactorChanged()
{
    TPYXControl::ScaleFactorChanged();
    FControls->UpdateScaleFactor();
}

bool TPYXPanel::IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const
{
    return FControls->IsChild(AItem, ARecursive);
}

void TPYXPanel::DrawContent(TCanvas* ACanvas)
{
    // The children's bounds share the panel's coordinate space.
    HDC dc = ACanvas->Handle();
    // The child list draws in the coordinates of its bounds, so the window origin is moved by the
    // panel's own corner. With an origin of 0 and a panel at Left 100, a child at Left 110 lands
    // at 10 inside the panel. The old origin is put back afterwards, since later drawing on the
    // same DC depends on it.
    POINT origin;
    GetWindowOrgEx(dc, &origin);
    SetWindowOrgEx(dc, origin.x + Left(), origin.y + Top(), nullptr);
    FControls->Draw(ACanvas);
    SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
}

void TPYXPanel::LocalizationChanged()
{
    TPYXControl::LocalizationChanged();
    FControls->LocalizationChanged();
}

void TPYXPanel::SkinLoaded()
{
    TPYXControl::SkinLoaded();
    FControls->SkinLoaded();
}

bool TPYXPanel::HitTest(TPYXHitTestInfo& AHitTest)
{
    // In this mode the panel counts as hit only where a child is, and the gaps between children
    // let the point through. While designing the mode is ignored, so an empty panel can still be
    // hit.
    if (FHitTestByChildren && !TPYXDesignHelper::IsDesigning())
        return FControls->HitTest(AHitTest);
    if (!TPYXControl::HitTest(AHitTest))
        return false;
    // The result is dropped on purpose of the order here: the panel itself is already hit, and a
    // child may still refine AHitTest. Missing every child therefore still returns true.
    FControls->HitTest(AHitTest);
    return true;
}

void TPYXPanel::SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Clears the old children first, so loading into a panel that is already filled replaces them
    // instead of adding to them. The panel's own properties load before the children that are
    // placed in it.
    FControls->Clear();
    TPYXControl::SchemaLoad(ANode, ASchema);
    FControls->SchemaLoad(ANode, ASchema, this);
}

void TPYXPanel::SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TPYXControl::SchemaSave(ANode, ASchema);
    FControls->SchemaSave(ANode, ASchema);
}

void TPYXPanel::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    TPYXControl::MouseDown(AButton, AShift, X, Y);
    TComPtr<IPYXSceneDragHelper> drag;
    // Dragging the scene needs the left button, a container and its support for the drag helper;
    // if one is absent, the press stays with the base class. The helper is given screen
    // coordinates, which do not depend on this panel's position.
    if (AButton == mbLeft && GetContainer() && Supports(static_cast<TObject*>(GetContainer()), drag))
        drag->StartDrag(ClientToScreen(TPoint{X, Y}));
}

void TPYXPanel::MouseEnter()
{
    // Set before the base class handles the event, and cleared after it in MouseLeave, so IsActive
    // is true throughout the base handling of both events.
    SetIsActive(true);
    TPYXControl::MouseEnter();
}

void TPYXPanel::MouseLeave()
{
    TPYXControl::MouseLeave();
    SetIsActive(false);
}

void TPYXPanel::ControlAdd(TPYXControl* AControl)
{
    FControls->Add(AControl);
    Invalidate();
}

void TPYXPanel::ControlRemove(TPYXControl* AControl)
{
    // A control that is not in the list changes nothing, so it causes no repaint.
    if (FControls->Extract(AControl))
        Invalidate();
}

void TPYXPanel::RegisterPins()
{
    TPYXControl::RegisterPins();
    // Has to follow the base call, since a pin registered there can only be removed afterwards.
    Bindings()->UnregisterPin(u"Action");
}

void TPYXPanel::SetIsActive(bool AValue)
{
    if (FIsActive == AValue)
        return;
    FIsActive = AValue;
    FProvider->NotifyPinChanged(SPanelIsActivePin);
}

// --- Gauge --------------------------------------------------------------------------

TPYXGauge::TPYXGauge(TComponent* AOwner)
    : TPYXControl(AOwner),
      FColorProgress(New<TNUXResourceColor>(this)),
      FReactionSpeedTimer(TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXGauge::ReactionSpeedTimerHandler),
                                              GaugeTickInterval, false))
{
    FColorProgress->SetValue(TAlphaColorNone);
}

TPYXGauge::~TPYXGauge()
{
    Free(FReactionSpeedTimer);
    Free(FColorProgress);
}

// The fill for the current position. At 25 and a width of 200, the default case gives 0 to 50,
// while gkHorizontalI gives 150 to 200, growing from the right. A vertical gauge 80 high gives 60
// to 80, growing from the bottom. Fractions are cut off. The default case also serves gkSequence,
// which needs the rectangle when there is no skin to draw.
TRect TPYXGauge::ProgressRect() const
{
    const Integer w = Width(), h = Height();
    switch (FKind) {
    case gkHorizontalI:
        return TRect{Integer(std::trunc(w * (100 - FPosition) / 100)), 0, w, h};
    case gkVertical:
        return TRect{0, Integer(std::trunc(h * (100 - FPosition) / 100)), w, h};
    default:
        return TRect{0, 0, Integer(std::trunc(w * FPosition / 100)), h};
    }
}

// Without a usable picture the gauge is painted from its two colours. A sequence picks one whole
// frame: with 11 frames, position 55 gives 5.5 and so frame 5, and the last frame appears only at
// 100. The other kinds lay a clipped second frame over the first.
void TPYXGauge::DrawBackground(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    TPYXTexture* skin = Skin();
    const TRect client = ClientRect(), progress = ProgressRect();
    if (skin->Empty() || (skin->FrameCount() == 1 && skin->MaskFrameIndex() == 0)) {
        const int saved = SaveDC(dc);
        FillRectGdip(dc, progress, FColorProgress->Value());
        // Cutting the progress area out of the clip keeps the second fill off it, so a translucent
        // colour is not blended over the progress. SaveDC and RestoreDC undo the clip afterwards.
        ExcludeClipRect(dc, progress.Left, progress.Top, progress.Right, progress.Bottom);
        FillRectGdip(dc, client, Color()->Value());
        RestoreDC(dc, saved);
    } else if (FKind == gkSequence)
        skin->Draw(dc, client, Integer(std::trunc((skin->FrameCount() - 1) * FPosition / 100)), 255);
    else {
        skin->Draw(dc, client, 0, 255);
        // Clips to the progress but still lays the frame out over the whole client area, so the
        // picture is uncovered as the value grows and not squeezed.
        skin->DrawClipped(dc, progress, client, 1, 255);
    }
}

void TPYXGauge::SetKind(TPYXGaugeKind AValue)
{
    if (FKind == AValue)
        return;
    FKind = AValue;
    Realign();
    Invalidate();
}

void TPYXGauge::SetPosition(Double AValue)
{
    // A NaN from a binding moves nothing.
    if (std::isnan(AValue))
        return;
    // Only the target is set here. From 0 with a target of 50 and a rising speed of 10, NextStep
    // gives 10, so the timer starts and needs five ticks. A target within one step is stored at
    // once; if the timer is still running from an earlier change, its next tick finds both equal
    // and stops it.
    FReactionSpeedTargetPosition = std::clamp(AValue, 0.0, 100.0);
    const Double step = NextStep();
    if (step == FReactionSpeedTargetPosition)
        StorePosition(step);
    else
        FReactionSpeedTimer->SetEnabled(true);
}

void TPYXGauge::SetReactionSpeed(Integer AIndex, Double AValue)
{
    // The floor of 0.1 keeps every step above zero, so the timer does get to its target, within
    // about 1000 ticks for the full range. NaN needs its own test because clamp would pass it
    // through; it becomes 100, which covers the range in one step.
    FReactionSpeed[AIndex] = std::isnan(AValue) ? 100.0 : std::clamp(AValue, 0.1, 100.0);
}

void TPYXGauge::RegisterPins()
{
    TPYXControl::RegisterPins();
    Bindings()->RegisterPin(u"DisplayValue", u"Position", 0);
}

Double TPYXGauge::NextStep() const
{
    // Limits the target to one step down or up from the shown position. From 80 to 20 with a
    // falling speed of 25 the values are 55, 30 and then 20, as the last step lands on the target
    // without overshooting. The speeds must not be negative, since clamp requires its lower bound
    // not to exceed the upper.
    return std::clamp(FReactionSpeedTargetPosition, FPosition - FReactionSpeed[0], FPosition + FReactionSpeed[1]);
}

void TPYXGauge::StorePosition(Double AValue)
{
    if (GaugePositionsEqual(AValue, FPosition))
        return;
    FPosition = AValue;
    Invalidate();
}

void TPYXGauge::ReactionSpeedTimerHandler(TObject*)
{
    StorePosition(NextStep());
    // Tested after the step, so the timer stops in the very tick that arrives. The tolerance
    // matters: an exact comparison could keep it ticking over a rounding error.
    if (GaugePositionsEqual(FPosition, FReactionSpeedTargetPosition))
        FReactionSpeedTimer->SetEnabled(false);
}

// --- Animator -----------------------------------------------------------------------

TPYXAnimator::TPYXAnimator(TComponent* AOwner) : TPYXControl(AOwner), FProvider(New<TPYXBindingProvider>(this))
{
    Skin()->SetCapabilities({ataHitTest});
    FProvider->RegisterService(SAnimatorFramePin,
                               New<TPYXBindingProviderIntegerPropertyBasedService>(this, u"FrameIndex"));
}

TPYXAnimator::~TPYXAnimator()
{
    // The timer goes first because its handler ends in SetFrameIndex, which uses the provider.
    Free(FTimer);
    Free(FProvider);
}

void TPYXAnimator::DrawBackground(TCanvas* ACanvas) { Skin()->Draw(ACanvas->Handle(), ClientRect(), FFrameIndex, 255); }

void TPYXAnimator::SetAnimationInterval(Integer AValue)
{
    // Negative intervals count as 0, which means no animation and no timer object. Going from 0 to
    // a positive value creates a timer that is already running; between two positive values the
    // existing one is kept and adjusted.
    AValue = std::max(AValue, 0);
    if (AValue == AnimationInterval())
        return;
    if (AValue == 0)
        FreeAndNil(FTimer);
    else if (FTimer)
        FTimer->SetInterval(Cardinal(AValue));
    else
        FTimer = TNUXTimer::CreateEx(TNotifyEvent(this, &TPYXAnimator::TimerHandler), Cardinal(AValue), true, true);
}

void TPYXAnimator::SetFrameIndex(Integer AValue)
{
    // The inner max matters for a skin without frames: the upper bound would be -1, below the
    // lower one, which clamp does not allow. The index is then 0.
    AValue = std::clamp(AValue, 0, std::max(Skin()->FrameCount() - 1, 0));
    if (AValue == FFrameIndex)
        return;
    FFrameIndex = AValue;
    FProvider->NotifyPinChanged(SAnimatorFramePin);
    Invalidate();
}

void TPYXAnimator::RegisterPins()
{
    TPYXControl::RegisterPins();
    Bindings()->RegisterPin(u"AnimationInterval", u"AnimationInterval", 0);
    Bindings()->RegisterPin(u"AnimationReversed", u"AnimationReversed", 0);
    Bindings()->RegisterPin(SAnimatorFramePin, u"FrameIndex", PYXPinCurrentValue);
}

void TPYXAnimator::TimerHandler(TObject*)
{
    const Integer count = Skin()->FrameCount();
    // A disabled animator keeps its timer but holds its frame. The count test also protects the
    // modulo below from dividing by zero.
    if (!Enabled() || count <= 0)
        return;
    // Adding count first keeps the sum from going negative, as % in C++ would then give a negative
    // result. With 5 frames, stepping back from 0 gives (5 + 0 - 1) % 5 = 4, and stepping forward
    // from 4 gives 10 % 5 = 0.
    SetFrameIndex((count + FFrameIndex + (FAnimationReversed ? -1 : 1)) % count);
}
