/*
 * Registers the fake services and supplies the test host, which stands in for the program's
 * control input. The host builds a scene with a layout, turns scripted points into hit tests and
 * passes the events on in each control's own coordinates. Hover, focus and capture are kept in
 * three pointers that the input methods share and check for usability before they act on them.
 * Containers have no area until Realign is called, so tests call it before they send input.
 */
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"

#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TFakeActionService, [](TClassBuilder<TFakeActionService>& c) {
    // No menu interface is listed here, so a "ContextMenu" pin linked to this service leads to
    // Execute and not to a menu.
    c.Implements<IPYXBindingServiceAction>();
    c.Implements<IPYXBindingServiceActionAccessibility>();
    c.Implements<IPYXBindingServiceHint>();
})
IMPLEMENT_CLASS(TFakeMenuService, [](TClassBuilder<TFakeMenuService>& c) {
    c.Implements<IPYXBindingServiceMenu>();
    c.Implements<IPYXBindingServiceHint>();
})
IMPLEMENT_CLASS(TFakeSliderService,
                [](TClassBuilder<TFakeSliderService>& c) { c.Implements<IPYXBindingServiceActionSlider>(); })
IMPLEMENT_CLASS(TFakeScrollService,
                [](TClassBuilder<TFakeScrollService>& c) { c.Implements<IPYXBindingServiceActionScroll>(); })
IMPLEMENT_CLASS(TFakeStateService,
                [](TClassBuilder<TFakeStateService>& c) { c.Implements<IPYXBindingServiceDataInteger>(); })
IMPLEMENT_CLASS(TFakeFlagService,
                [](TClassBuilder<TFakeFlagService>& c) { c.Implements<IPYXBindingServiceDataBoolean>(); })
IMPLEMENT_CLASS(TFakeTextService,
                [](TClassBuilder<TFakeTextService>& c) { c.Implements<IPYXBindingServiceDataText>(); })
IMPLEMENT_CLASS(TFakeProvider)
IMPLEMENT_CLASS(TFakeScene, [](TClassBuilder<TFakeScene>& c) { c.Implements<IPYXScene>(); })

TFakeProvider::TFakeProvider(TComponent* AOwner)
    : TPYXCustomProvider(AOwner), Action(New<TFakeActionService>()), Menu(New<TFakeMenuService>()),
      Slider(New<TFakeSliderService>()), Scroll(New<TFakeScrollService>()), State(New<TFakeStateService>()),
      Flashing(New<TFakeFlagService>()), Visible(New<TFakeFlagService>()), Text(New<TFakeTextService>())
{
    // These names are the source pins that tests pass when they link a control or notify a change.
    // "Flashing" and "Visible" share a class but are separate objects, so one can change without
    // the other.
    Provider()->RegisterService(u"Action", Action);
    Provider()->RegisterService(u"Menu", Menu);
    Provider()->RegisterService(u"Slider", Slider);
    Provider()->RegisterService(u"Scroll", Scroll);
    Provider()->RegisterService(u"State", State);
    Provider()->RegisterService(u"Flashing", Flashing);
    Provider()->RegisterService(u"Visible", Visible);
    Provider()->RegisterService(u"Text", Text);
}

// --- Host -----------------------------------------------------------------------------------

TPYXTestHost::TPYXTestHost(const TRect& AScreenBounds)
    : FFormerInput(ControlInput()), FFormerSkinVersion(SkinEngineManager()->SkinVersion())
{
    // The controls stand in a skin of the current version, as a loaded one.
    SkinEngineManager()->SetSkinVersion(PYXCurrentSkinVersion);
    // Without a border the client area is as large as the bounds given, and client point 0,0 is
    // their top left on the screen. Tests compute their expected coordinates from this.
    FScene = New<TFakeScene>(nullptr);
    FScene->SetBorderStyle(bsNone);
    FScene->SetPosition(poDesigned);
    FScene->SetBounds(AScreenBounds.Left, AScreenBounds.Top, AScreenBounds.Width(), AScreenBounds.Height());
    FScene->HandleNeeded();
    FLayout = New<TPYXLayout>(FScene);
    // Comes last, so the host becomes the program's input only once its scene and layout exist.
    SetControlInput(this);
}

TPYXTestHost::~TPYXTestHost()
{
    // Gives the input back before the frees, so that whatever asks for the control input while the
    // layout goes down no longer gets this host.
    SetControlInput(FFormerInput);
    SkinEngineManager()->SetSkinVersion(FFormerSkinVersion);
    // The layout was made on the scene and goes before it.
    Free(FLayout);
    Free(FScene);
}

TPYXLayoutContainer* TPYXTestHost::AddContainer(TPYXLayoutAlignment AAlignment, TPYXLayoutCustomItem* AParent)
{
    auto* container = New<TPYXLayoutContainer>(nullptr);
    container->SetAlignment(AAlignment);
    container->SetParent(AParent ? AParent : FLayout);
    return container;
}

void TPYXTestHost::Place(TPYXControl* AControl, TPYXLayoutContainer* AContainer, const TRect& R)
{
    AControl->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop});
    AControl->PlaceInfo()->SetMargins({R.Left, R.Top, 0, 0});
    AControl->PlaceInfo()->SetSize({R.Width(), R.Height()});
    // Attached last, with the place already complete, so the control does not pass through
    // half-set places in its container.
    AControl->SetContainer(AContainer);
}

void TPYXTestHost::Realign() { FLayout->Realign(FScene->ClientRect()); }

void TPYXTestHost::PaintLayout(HDC ADC)
{
    TCanvas canvas;
    canvas.SetHandle(ADC);
    FLayout->Paint(&canvas);
    // Takes the caller's device context back out before the local canvas is destroyed.
    canvas.SetHandle(0);
}

bool TPYXTestHost::CanUse(TPYXControl* AControl)
{
    // Accepts null and answers false, so callers can pass an empty focus or a missed hit directly.
    return AControl && AControl->Enabled() && AControl->IsReallyVisible();
}

TPoint TPYXTestHost::ToControl(TPYXControl* AControl, const TPoint& P) const
{
    // Bounds are in scene client coordinates. For a control at 10,10 the point 5,5 becomes -5,-5,
    // which a captured control can well receive.
    return {P.X - AControl->Bounds().Left, P.Y - AControl->Bounds().Top};
}

TPYXControl* TPYXTestHost::ControlAt(const TPoint& P, bool AForHint)
{
    TPYXHitTestInfo info;
    info.Point = P;
    info.ForHint = AForHint;
    FLayout->HitTest(info);
    // The layout may also hit an item that is not a control; the cast turns that into null.
    return dynamic_cast<TPYXControl*>(info.HitObject);
}

void TPYXTestHost::SetHover(TPYXControl* AControl)
{
    if (AControl == FHover)
        return;
    TPYXControl* old = FHover;
    // Set before either call, so a control that asks for the hovered one during MouseLeave or
    // MouseEnter gets the new answer.
    FHover = AControl;
    if (old)
        old->MouseLeave();
    if (FHover)
        FHover->MouseEnter();
}

void TPYXTestHost::MouseMove(const TPoint& P, TShiftState AShift)
{
    // While a control is captured it gets every move, even outside its bounds, and the hover stays
    // as it was.
    if (FCapture) {
        const TPoint p = ToControl(FCapture, P);
        FCapture->MouseMove(AShift, p.X, p.Y);
        return;
    }
    SetHover(ControlAt(P, true));
    if (FHover) {
        const TPoint p = ToControl(FHover, P);
        FHover->MouseMove(AShift, p.X, p.Y);
    }
}

namespace {
TPYXMouseCapability CapabilityOf(TMouseButton AButton)
{
    return AButton == mbLeft ? mcLeft : AButton == mbRight ? mcRight : mcMiddle;
}
} // namespace

void TPYXTestHost::MouseDown(TMouseButton AButton, const TPoint& P, TShiftState AShift)
{
    TPYXControl* control = ControlAt(P);
    if (!CanUse(control) || !control->MouseCapabilities().Contains(CapabilityOf(AButton)))
        return;
    // A double press with the right button calls nothing, yet it is used up here and does not
    // arrive as a plain press.
    if (AShift.Contains(ssDouble) && control->MouseCapabilities().Contains(mcDoubleClick)) {
        if (AButton == mbLeft)
            control->DblClick();
        FCapture = nullptr;
        return;
    }
    // Capture and focus are set before MouseDown, so the control already finds itself captured
    // while it handles the press.
    FCapture = control;
    control->SetFocused(true);
    const TPoint p = ToControl(control, P);
    control->MouseDown(AButton, AShift, p.X, p.Y);
}

void TPYXTestHost::MouseUp(TMouseButton AButton, const TPoint& P, TShiftState AShift)
{
    TPYXControl* control = FCapture;
    // Cleared before MouseUp, so the control sees the capture as ended.
    FCapture = nullptr;
    if (!control)
        return;
    const TPoint p = ToControl(control, P);
    control->MouseUp(AButton, AShift, p.X, p.Y);
    // Usability is tested again because MouseUp may have disabled or hidden the control. A release
    // over another control opens no menu.
    if (CanUse(control) && ControlAt(P) == control && control->CanShowContextMenu(AButton))
        control->PopupContextMenu(AButton, FScene->ClientToScreen(P));
}

void TPYXTestHost::Click(const TPoint& P, TMouseButton AButton)
{
    MouseMove(P);
    MouseDown(AButton, P);
    MouseUp(AButton, P);
}

bool TPYXTestHost::MouseWheel(Integer AWheelDelta, const TPoint& P, TShiftState AShift)
{
    // A captured control gets the wheel even when the mouse is over another one.
    TPYXControl* control = FCapture ? FCapture : ControlAt(P);
    return CanUse(control) && control->MouseWheel(AShift, AWheelDelta, P.X, P.Y);
}

void TPYXTestHost::KeyDown(Word AKey, TShiftState AShift)
{
    if (CanUse(FFocused))
        FFocused->KeyDown(AKey, AShift);
}

void TPYXTestHost::KeyUp(Word AKey, TShiftState AShift)
{
    if (CanUse(FFocused))
        FFocused->KeyUp(AKey, AShift);
}

void TPYXTestHost::KeyPress(WideChar AKey)
{
    if (CanUse(FFocused))
        FFocused->KeyPress(AKey);
}

void TPYXTestHost::SetFocusedControl(TPYXControl* AControl)
{
    // An unsuitable control counts as null, so asking for it takes the focus away from the present
    // holder.
    if (!CanUse(AControl) || !AControl->Style().Contains(csFocusable))
        AControl = nullptr;
    if (AControl == FFocused)
        return;
    TPYXControl* old = FFocused;
    // Changed before both are told, so each repaints with the new focus state.
    FFocused = AControl;
    if (old)
        old->Changed({ccContent});
    if (FFocused)
        FFocused->Changed({ccContent});
}

void TPYXTestHost::ValidateReferences()
{
    // Drops references without MouseLeave or Changed. The controls are still read here, so they
    // must exist when this is called.
    if (FFocused && !CanUse(FFocused))
        FFocused = nullptr;
    if (FHover && !CanUse(FHover))
        FHover = nullptr;
    if (FCapture && !CanUse(FCapture))
        FCapture = nullptr;
}

} // namespace v3
