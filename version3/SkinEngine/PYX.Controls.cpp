/*
 * Gives skin controls their shared behaviour: being placed, painted, hit and clicked without a
 * window of their own. A change of place, skin or container leads through Changed or SkinChanged
 * to AlignControl, which stores the new place in FBounds; painting, hit testing and coordinate
 * conversion read it from there. Pin changes arrive through the bindings and end in SetEnabled or
 * SetVisible, while a click goes the other way and executes the Action pin. Focus, hover and
 * capture are asked of one program-wide input object and read false without one. BeforeDestruction
 * takes the control out of its container.
 */
#include "version3/SkinEngine/PYX.Controls.h"

#include <cstdlib>
#include <utility>

#include "platform/gfx/DC.h"
#include "platform/rtl/Geometry.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXControlPlaceInfo)
IMPLEMENT_CLASS(TPYXControlBindings)
IMPLEMENT_CLASS(TPYXControl, [](TClassBuilder<TPYXControl>& c) {
    using S = TPYXControl;
    c.Property(u"PlaceInfo", &S::GetPlaceInfo, &S::SetPlaceInfo);
    c.Property(u"PopupMenu", &S::PopupMenu, &S::SetPopupMenu);
    c.Property(u"Skin", &S::Skin);
})
IMPLEMENT_CLASS(TPYXControls)

namespace {
TPYXControlInput* GControlInput = nullptr;
} // namespace

void SetControlInput(TPYXControlInput* AInput) { GControlInput = AInput; }

TPYXControlInput* ControlInput() { return GControlInput; }

// --- Place info and bindings ----------------------------------------------------------------

void TPYXControlPlaceInfo::Changed() { FControl->Changed({ccPlace}); }

void TPYXControlPlaceInfo::Load(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Released by its destructor, so a Load that throws also ends the hold; left set, it would
    // keep AlignControl from placing the control again.
    struct THold {
        TPYXControl* Control;
        explicit THold(TPYXControl* AControl) : Control(AControl) { Control->FAlignHeld = true; }
        ~THold() { Control->FAlignHeld = false; }
    };
    {
        const THold hold(FControl);
        TPYXPlaceInfo::Load(ANode, ASchema);
    }
    // Runs after the inner scope has closed: with the hold still on, AlignControl would only note
    // the debt again. The exchange clears the debt before the placing starts.
    if (std::exchange(FControl->FAlignOwed, false))
        FControl->AlignControl();
}

Integer TPYXControlBindings::PinKind(TNUXStringList* APins, Integer AIndex)
{
    // The list's object slot carries a plain number, not an object: kind 1 is stored as address 1.
    // Nothing may dereference or free it.
    return Integer(reinterpret_cast<intptr_t>(APins->GetObject(AIndex)));
}

void TPYXControlBindings::AddPin(TNUXStringList* APins, const UnicodeString& APin, Integer AKind)
{
    APins->Add(APin, reinterpret_cast<TObject*>(intptr_t(AKind)));
}

void TPYXControlBindings::EnumPins(TNUXStringList* APins)
{
    AddPin(APins, PYXPinAccessibility, 0);
    AddPin(APins, PYXPinAction, 1);
    AddPin(APins, PYXPinContextMenu, 0);
    AddPin(APins, PYXPinHint, 0);
    AddPin(APins, PYXPinVisibility, 0);
}

void TPYXControlBindings::TargetPinChanged(const UnicodeString& ATargetPin)
{
    // Both pins feed the same question, so a change of either asks GetAccessibility afresh. When
    // it has no answer the control keeps its present state, and the local is read only after a
    // true result.
    if (SameTextASCII(ATargetPin, PYXPinAccessibility) || SameTextASCII(ATargetPin, PYXPinAction)) {
        bool accessible;
        if (GetAccessibility(accessible))
            Control()->SetEnabled(accessible);
    } else if (SameTextASCII(ATargetPin, PYXPinVisibility)) {
        bool visible;
        if (DataGetAsBoolean(PYXPinVisibility, visible))
            Control()->SetVisible(visible);
    }
}

TPYXControl* TPYXControlBindings::Control() const { return static_cast<TPYXControl*>(Owner()); }

// --- Control --------------------------------------------------------------------------------

TPYXControl::TPYXControl(TComponent* AOwner) : TPYXComponent(AOwner)
{
    FFont = New<TPYXFont>();
    FFont->OnChange = TNotifyEvent(this, &TPYXControl::FontChangeEvent);
    FSkin = New<TNUXSkinImage>(iafDefault, TNotifyEvent(this, &TPYXControl::SkinChangeEvent));
    FPlaceInfo = New<TPYXControlPlaceInfo>(this);
}

void TPYXControl::BeforeDestruction()
{
    TPYXComponent::BeforeDestruction();
    // Detaching happens here and not in the destructor because SetContainer calls the virtual
    // Changed, and derived overrides can still run now. The flag goes up first, so code called
    // during the detachment can tell that the control is going away.
    FIsDestroying = true;
    SetContainer(nullptr);
}

TPYXControl::~TPYXControl()
{
    Free(FPlaceInfo);
    Free(FSkin);
    Free(FFont);
}

TPYXBindings* TPYXControl::CreateBindings() { return New<TPYXControlBindings>(this); }

void TPYXControl::GetConstraints(TPYXConstraints& AConstraints)
{
    AConstraints.MinWidth = FSkin->GetFrameWidth();
    AConstraints.MinHeight = FSkin->GetFrameHeight();
    // A maximum of 0 means no upper limit. A 40 by 20 frame gives a minimum of 40 by 20 and a
    // maximum of 0 by 0, or of 40 by 20 with csFixedSize.
    const bool fixed = FStyle.Contains(csFixedSize);
    AConstraints.MaxWidth = fixed ? AConstraints.MinWidth : 0;
    AConstraints.MaxHeight = fixed ? AConstraints.MinHeight : 0;
}

bool TPYXControl::HintFromService(const UnicodeString& APin, UnicodeString& AText)
{
    TComPtr<IPYXBindingServiceHint> service;
    if (!Bindings()->GetService(APin, service))
        return false;
    AText = service->GetHint();
    return true;
}

void TPYXControl::GetHint(UnicodeString& AText)
{
    // The first source that answers wins, even with an empty text: the Hint pin's service, its
    // plain text, then the Action pin's service. A popup menu that is no TNUXPopup is passed over,
    // and the ContextMenu pin is asked last.
    if (HintFromService(PYXPinHint, AText) || Bindings()->DataGetAsText(PYXPinHint, AText) ||
        HintFromService(PYXPinAction, AText))
        return;
    if (auto* popup = dynamic_cast<TNUXPopup*>(FPopupMenu)) {
        AText = popup->Hint();
        return;
    }
    if (!HintFromService(PYXPinContextMenu, AText))
        AText.clear();
}

void TPYXControl::BoundsChanged() { TPYXDesignHelper::NotifyBoundsChanged(this); }

void TPYXControl::Changed(TPYXControlChangeSet AChanges)
{
    // Placing comes before the parent step because MakeVisible works from FBounds, which
    // AlignControl has just brought up to date. SetContainer relies on this by passing both flags
    // at once.
    if (AChanges.Contains(ccPlace)) {
        TPYXDesignHelper::NotifyStructureChanged(this);
        AlignControl();
    }
    if (AChanges.Contains(ccParent)) {
        if (GControlInput)
            GControlInput->ValidateReferences();
        MakeVisible();
    }
    Invalidate();
}

void TPYXControl::Click()
{
    if (!ComponentState().Contains(csDesigning))
        Bindings()->ActionExecute(PYXPinAction);
}

void TPYXControl::DrawContent(TCanvas* ACanvas) { FSkin->Draw(ACanvas->Handle(), GetClientRect(), 0, 255); }

void TPYXControl::SkinChanged()
{
    // Needed even though AlignControl invalidates too: that one does so only when the bounds move,
    // and a new skin with the same frame size must still be repainted.
    Invalidate();
    AlignControl();
}

// Takes FBounds where DrawContent takes the client rectangle, because the tested point is not yet
// relative to the control, while Paint has already moved the origin.
bool TPYXControl::HitTestContent(TPYXHitTestInfo& AInfo) { return FSkin->HitTest(FBounds, AInfo.Point.X, AInfo.Point.Y); }

bool TPYXControl::CanShowContextMenu(TMouseButton AButton)
{
    // Asks the sources in the same order as PopupContextMenu, so keep the two in step. Once a menu
    // service exists its answer is final, even when it is no.
    if (HasPopupMenu(AButton))
        return true;
    TComPtr<IPYXBindingServiceMenu> menu;
    if (Bindings()->GetServiceMenu(menu))
        return menu->MenuCanShow(AButton);
    return AButton == mbRight && Bindings()->HasServiceAction(PYXPinContextMenu);
}

bool TPYXControl::HasPopupMenu(TMouseButton AButton) { return AButton == mbRight && FPopupMenu; }

void TPYXControl::MouseDown(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    // MouseUp measures from this point, so an override that wants clicks must still call this
    // method.
    FMouseDownPoint = {X, Y};
}

void TPYXControl::MouseUp(TMouseButton AButton, TShiftState AShift, Integer X, Integer Y)
{
    const Integer threshold = Mouse.DragThreshold();
    // Each axis is tested by itself: with a threshold of 4, a release 3 right and 3 down of the
    // press still clicks, one 4 to the right does not.
    if (AButton == mbLeft && PtInRect(GetClientRect(), {X, Y}) && std::abs(X - FMouseDownPoint.X) < threshold &&
        std::abs(Y - FMouseDownPoint.Y) < threshold)
        Click();
}

void TPYXControl::GetGestureOptions(TInteractiveGestures& AGestures, TInteractiveGestureOptions& AOptions)
{
    AGestures = {};
    AOptions = {};
}

void TPYXControl::AdjustToSkin() { FPlaceInfo->SetSize(FSkin->GetFrameSize()); }

void TPYXControl::InvalidateRect(const TRect& R, bool AUpdateNow)
{
    if (FVisible && FContainer)
        FContainer->InvalidateRect(R, AUpdateNow);
}

void TPYXControl::SetContainer(TPYXLayoutContainer* AContainer)
{
    if (AContainer == FContainer)
        return;
    if (TPYXLayoutContainer* old = FContainer) {
        // Cleared before the old container is told, so a nested SetContainer(nullptr), such as
        // TPYXControls::Notify makes for a singleton, returns at the equality test.
        FContainer = nullptr;
        old->RemoveControl(this);
    }
    FContainer = AContainer;
    if (FContainer)
        FContainer->AddControl(this);
    // Runs for a null container too: placing then does nothing, but ValidateReferences lets the
    // input object drop a control that is no longer really visible.
    Changed({ccParent, ccPlace});
}

void TPYXControl::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    Changed({ccEnabled});
}

void TPYXControl::SetVisible(bool AValue)
{
    if (FVisible == AValue)
        return;
    FVisible = AValue;
    Changed({ccPlace});
    // Asks the container directly because the control's own InvalidateRect does nothing once
    // FVisible is false, which would leave a hidden control's picture on the scene.
    if (FContainer)
        FContainer->InvalidateRect(FBounds, false);
}

Integer TPYXControl::Index() const
{
    return FContainer && FContainer->Controls()
               ? FContainer->Controls()->IndexOf(const_cast<TPYXControl*>(this))
               : -1;
}

void TPYXControl::SetIndex(Integer AValue)
{
    if (FContainer && FContainer->Controls() && FContainer->Controls()->Move(Index(), AValue))
        Changed({ccPlace});
}

void TPYXControl::SetPopupMenu(TPopupMenu* AValue)
{
    if (FPopupMenu == AValue)
        return;
    // The menu is not owned. The free notification lets Notification clear the pointer when the
    // menu dies first, and it is withdrawn from the old menu before the switch.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = AValue;
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
}

void TPYXControl::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXComponent::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

TPoint TPYXControl::ClientToScreen(const TPoint& P)
{
    return FContainer->GetScene()->ClientToScreen({P.X + FBounds.Left, P.Y + FBounds.Top});
}

TRect TPYXControl::GetScreenRect()
{
    const TPoint origin = ClientToScreen({0, 0});
    return RectOffset(GetClientRect(), origin.X, origin.Y);
}

TPoint TPYXControl::ScreenToClient(const TPoint& P)
{
    TWinControl* scene = FContainer ? FContainer->GetScene() : nullptr;
    // Also covers a container without a scene. The point lies outside any client rectangle, so
    // such a control never seems to be under the mouse.
    if (!scene)
        return {-1, -1};
    const TPoint p = scene->ScreenToClient(P);
    return {p.X - FBounds.Left, p.Y - FBounds.Top};
}

TPoint TPYXControl::GetMouseClientPos() { return ScreenToClient(GetMouseCursorPos()); }

TPYXSkinVersion TPYXControl::GetSkinVersion() const { return SkinEngineManager()->SkinVersion(); }

bool TPYXControl::IsReallyVisible() const { return FVisible && FContainer && FContainer->IsReallyVisible(); }

bool TPYXControl::GetHovered() const { return GControlInput && GControlInput->HoverControl() == this; }

bool TPYXControl::GetFocused() const { return GControlInput && GControlInput->FocusedControl() == this; }

bool TPYXControl::GetPressed() const { return GControlInput && GControlInput->CaptureControl() == this; }

void TPYXControl::SetFocused(bool AValue)
{
    if (AValue && FEnabled && IsReallyVisible() && FStyle.Contains(csFocusable) && GControlInput)
        GControlInput->SetFocusedControl(this);
}

void TPYXControl::Paint(TCanvas* ACanvas)
{
    HDC dc = ACanvas->Handle();
    const RECT bounds = ToRECT(FBounds);
    if (FBounds.Width() <= 0 || FBounds.Height() <= 0 || !RectVisible(dc, &bounds))
        return;
    ACanvas->Lock();
    const int saved = SaveDC(dc);
    try {
        // Clips before the origin moves, since FBounds is still in the container's coordinates
        // here.
        IntersectClipRect(dc, FBounds.Left, FBounds.Top, FBounds.Right, FBounds.Bottom);
        POINT origin{};
        GetWindowOrgEx(dc, &origin);
        // Makes the control's corner the point 0,0 for DrawContent. With an origin of 10 and Left
        // 30 the new origin is -20, so x 0 now lands where x 30 did before.
        SetWindowOrgEx(dc, origin.x - FBounds.Left, origin.y - FBounds.Top, nullptr);
        DrawContent(ACanvas);
    } catch (...) {
        // Undoes the clip and the origin on the failure path as well; otherwise whatever is
        // painted next on this canvas would be shifted and cut off.
        RestoreDC(dc, saved);
        ACanvas->Unlock();
        throw;
    }
    RestoreDC(dc, saved);
    ACanvas->Unlock();
}

bool TPYXControl::HitTest(TPYXHitTestInfo& AInfo)
{
    return FVisible && PtInRect(FBounds, AInfo.Point) && HitTestContent(AInfo);
}

void TPYXControl::AlignControl()
{
    if (!FContainer)
        return;
    if (FAlignHeld) {
        FAlignOwed = true;
        return;
    }
    TPYXConstraints constraints;
    GetConstraints(constraints);
    TRect bounds;
    TPYXPlaceHelper::AlignControl(FContainer->Bounds(), FPlaceInfo, bounds, constraints);
    // An unchanged place costs no repaint and no BoundsChanged, so callers may align as often as
    // they like.
    if (bounds == FBounds)
        return;
    // The area left behind is repainted too.
    Invalidate();
    FBounds = bounds;
    BoundsChanged();
    Invalidate();
}

void TPYXControl::MakeVisible()
{
    // Before its container is laid out (while a skin loads) the container
    // has no area yet, and pulling the control into it would overwrite the
    // place the skin stores.
    if (!FVisible || !FContainer || !FContainer->State().Contains(lisCalculated))
        return;
    TPYXConstraints constraints;
    GetConstraints(constraints);
    TPYXPlaceHelper::MakeVisible(FPlaceInfo, FContainer->Bounds(), constraints, FBounds);
}

void TPYXControl::PopupContextMenu(TMouseButton AButton, const TPoint& AScreenPoint)
{
    if (HasPopupMenu(AButton)) {
        ShowContextMenu(FPopupMenu, AButton != mbLeft, AScreenPoint, GetPopupComponent(AScreenPoint),
                        GetScreenRect());
        return;
    }
    TComPtr<IPYXBindingServiceMenu> menu;
    // The last branch does not look at the button; CanShowContextMenu is where that action is
    // limited to the right one.
    if (Bindings()->GetServiceMenu(menu))
        menu->MenuShow(AButton, AScreenPoint, GetScreenRect());
    else
        Bindings()->ActionExecute(PYXPinContextMenu);
}

// --- Control list ---------------------------------------------------------------------------

void TPYXControls::Notify(void* AItem, TListNotification AAction)
{
    auto* control = static_cast<TPYXControl*>(AItem);
    if (AAction == lnDeleted && control->Style().Contains(csSingleton)) {
        // Detached first, then handed to TNUXList's Notify, stepping over the TNUXObjectList
        // version that would free a control other places still share.
        control->SetContainer(nullptr);
        TNUXList::Notify(AItem, AAction);
        return;
    }
    TNUXObjectList::Notify(AItem, AAction);
}

} // namespace v3
