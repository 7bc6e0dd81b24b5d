/*
 * Lets a textured layout item hold skin controls by passing layout events on to a control list.
 * For bounds, scale, language and skin loading the texture base goes first and the controls
 * follow. The binding provider publishes two pins, fed by mouse hovering and by the visibility.
 * Stored size and visibility travel through the layout settings, the size free of the current
 * scale, and the visibility only while auto-hiding does not control it.
 */
#include "SkinEngine/PYX.Layout.Container.h"

#include "NUX/Base/NUX.FileFormats.INI.h"
#include "SkinEngine/PYX.Binding.Popup.h"
#include "SkinEngine/PYX.Manager.Classes.h"

IMPLEMENT_CLASS(TPYXLayoutContainer, [](TClassBuilder<TPYXLayoutContainer>& c) {
    using L = TPYXLayoutContainer;
    c.Property(u"ClipChildren", &L::ClipChildren, &L::SetClipChildren).Default(true);
    c.Property(u"DisplayName", &L::DisplayName, &L::SetDisplayName);
    c.Property(u"InitialVisible", &L::InitialVisible, &L::SetInitialVisible).Default(true);
    c.Property(u"PopupMenu", &L::PopupMenu, &L::SetPopupMenu);
    c.Property(u"OnResize", &L::OnResize, &L::SetOnResize);
    c.Implements<IPYXHandlersMouseHover>();
    c.Implements<IPYXHandlersContextMenu>();
    c.Implements<IPYXControlContainer>();
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingProvider>();
})
IMPLEMENT_CLASS(TPYXLayoutContainerVisibilityService, [](TClassBuilder<TPYXLayoutContainerVisibilityService>& c) {
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingServiceAction>();
})

const TUnit PYXLayoutContainerUnit{"PYX.Layout.Container",
                                   [] { RegisterClass(TPYXLayoutContainer::StaticClass()); },
                                   [] { UnRegisterClass(TPYXLayoutContainer::StaticClass()); }};

namespace {
const UnicodeString SIsActivePin = u"IsActive";
const UnicodeString SVisibilityPin = u"Visibility";
} // namespace

TPYXLayoutContainer::TPYXLayoutContainer(TComponent* AOwner)
    : TPYXLayoutTexture(AOwner), FControls(New<TPYXControls>()), FProvider(New<TPYXBindingProvider>(this))
{
    // The container serves "IsActive" itself. "Visibility" needs an object of its own, because
    // DataGetAsBoolean can answer for only one pin per object.
    FProvider->RegisterService(SIsActivePin, this);
    FProvider->RegisterService(SVisibilityPin, New<TPYXLayoutContainerVisibilityService>(this));
}

TPYXLayoutContainer::~TPYXLayoutContainer()
{
    Free(FProvider);
    Free(FControls);
}

void TPYXLayoutContainer::BeforeDestruction()
{
    // Setting the menu to null also withdraws the free notification, so the menu keeps no
    // reference to a destroyed container.
    SetPopupMenu(nullptr);
    // The controls go while the container and its provider are still whole, so that a control can
    // still call back on its way out.
    FControls->Clear();
    TPYXLayoutTexture::BeforeDestruction();
}

bool TPYXLayoutContainer::IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const
{
    return TPYXLayoutTexture::IsChild(AItem, ARecursive) || FControls->IsChild(AItem, ARecursive);
}

void TPYXLayoutContainer::BoundsChanged()
{
    TPYXLayoutTexture::BoundsChanged();
    // Comes last, so the controls are placed only after the base has dealt with the new bounds.
    FControls->Realign();
}

void TPYXLayoutContainer::ScaleFactorChanged()
{
    TPYXLayoutTexture::ScaleFactorChanged();
    FControls->UpdateScaleFactor();
}

void TPYXLayoutContainer::LocalizationChanged()
{
    TPYXLayoutTexture::LocalizationChanged();
    FControls->LocalizationChanged();
}

void TPYXLayoutContainer::SkinLoaded()
{
    TPYXLayoutTexture::SkinLoaded();
    FControls->SkinLoaded();
}

void TPYXLayoutContainer::VisibleChanged()
{
    TPYXLayoutTexture::VisibleChanged();
    FProvider->NotifyPinChanged(SVisibilityPin);
}

void TPYXLayoutContainer::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    // An item is drawn in several passes; without this test the controls would be painted in each.
    // What the inherited call draws in the content pass lies above them.
    if (APass == dpContent)
        FControls->Draw(ACanvas);
    TPYXLayoutTexture::DrawItem(ACanvas, APass);
}

bool TPYXLayoutContainer::HitTestChildren(TPYXHitTestInfo& AHitTest)
{
    bool hit = TPYXLayoutTexture::HitTestChildren(AHitTest);
    // Nested items are asked first, and a control found there is final. A hit on a plain layout
    // item can still be replaced by one of this container's controls. HitTest stands left of the
    // "||" so that it runs even when hit is already true.
    if (!dynamic_cast<TPYXControl*>(AHitTest.HitObject))
        hit = FControls->HitTest(AHitTest) || hit;
    return hit;
}

void TPYXLayoutContainer::LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    // Loading into a container that already has controls replaces them instead of adding a second
    // set.
    FControls->Clear();
    TPYXLayoutTexture::LayoutLoad(ANode, ASchema);
    FControls->SchemaLoad(ANode, ASchema, this);
}

void TPYXLayoutContainer::LayoutSave(TNUXXMLNode* ANode, TPYXSchema* ASchema)
{
    TPYXLayoutTexture::LayoutSave(ANode, ASchema);
    FControls->SchemaSave(ANode, ASchema);
}

void TPYXLayoutContainer::DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Settings hold the size unscaled: 200x100 becomes 300x150 at a factor of 1.5, and
    // DoConfigSave reverts it. Without the key the current size stays.
    if (AConfig->ExistsKey(ASection, u"SizeStored"))
        SetSizeStored(ScaleFactor()->Apply(AConfig->ReadSize(ASection, u"SizeStored")));
    if (!KeepsVisibility())
        SetVisible(AConfig->ReadBool(ASection, u"Visible", FInitialVisible));
}

void TPYXLayoutContainer::DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // Passes the default that DoConfigLoad falls back on, so both sides agree on what a missing
    // key means.
    if (!KeepsVisibility())
        AConfig->WriteBool(ASection, u"Visible", Visible(), FInitialVisible);
    if (SizeStored().cx != 0 || SizeStored().cy != 0)
        AConfig->WriteSize(ASection, u"SizeStored", ScaleFactor()->Revert(SizeStored()));
}

void TPYXLayoutContainer::ControlRemove(TPYXControl* AControl)
{
    if (FControls->Extract(AControl))
        Invalidate();
}

void TPYXLayoutContainer::MouseHover(bool AEnter)
{
    if (FIsActive == AEnter)
        return;
    // Stored before the notice, because clients read the new state back through DataGetAsBoolean.
    FIsActive = AEnter;
    FProvider->NotifyPinChanged(SIsActivePin);
}

void TPYXLayoutContainer::ShowContextMenu(TMouseButton AButton, const TPoint& P)
{
    // HasContextMenu also makes sure that there is a menu to show.
    if (HasContextMenu(AButton))
        ShowPopupMenu(FPopupMenu, AButton == mbRight, P, this, this, ClientRectOnScreen());
}

bool TPYXLayoutContainer::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APinName, AIID, AService);
}

UnicodeString TPYXLayoutContainer::ActualDisplayName() const
{
    UnicodeString result = ExpandSkinCustomText(FDisplayName);
    if (result.empty())
        result = ReadActionText(Name());
    return result.empty() ? Name() : result;
}

void TPYXLayoutContainer::SetDisplayName(const UnicodeString& AValue)
{
    if (FDisplayName == AValue)
        return;
    FDisplayName = AValue;
    if (Parent())
        Parent()->ItemNameChanged(this);
}

void TPYXLayoutContainer::SetPopupMenu(TPopupMenu* AValue)
{
    if (FPopupMenu == AValue)
        return;
    // The notifications must follow the pointer: removed from the old menu, requested from the new
    // one. Notification relies on them to learn that the menu is going away.
    if (FPopupMenu)
        FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = AValue;
    if (FPopupMenu)
        FPopupMenu->FreeNotification(this);
}

void TPYXLayoutContainer::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXLayoutTexture::Notification(AComponent, AOperation);
    if (AOperation == opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

// True makes the settings leave the visibility alone; the stored size is read and written
// regardless.
bool TPYXLayoutContainer::KeepsVisibility() const
{
    // The tabbed group, not yet built, will decide its pages' visibility too.
    return AutoHide();
}

void TPYXLayoutContainerVisibilityService::Execute() { Container()->SetVisible(!Container()->Visible()); }
