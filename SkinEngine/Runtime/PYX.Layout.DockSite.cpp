/*
 * Ties one skin form to a place in the layout. SetControl is the only place where a form comes or
 * goes, and it takes or drops the free notification, the message hook and the scene item together.
 * Hooked messages, the highlight and the attachment itself all lead to UpdateVisibility.
 * CalculateChildren takes over the form's limits and then sets the form's bounds, while StoreSize
 * reads the form's size back. Painting and hit tests convert between the site's rectangle and the
 * form's, which differ by the extends.
 */
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"

#include "platform/vcl/Docking.h"

#include "SkinEngine/Controls/PYX.Controls.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"

IMPLEMENT_CLASS(TPYXLayoutDockSite, [](TClassBuilder<TPYXLayoutDockSite>& c) {
    using D = TPYXLayoutDockSite;
    c.Property(u"ContentExtends", &D::ContentExtends, &D::SetContentExtends);
    c.Property(u"ControlName", &D::ControlName, &D::SetControlName);
    c.Property(u"InitialDocked", &D::InitialDocked, &D::SetInitialDocked).Default(true);
    c.Implements<IPYXBindingServiceDataBoolean>();
    c.Implements<IPYXBindingProvider>();
    c.Implements<IPYXDockSite>();
})

const TUnit PYXLayoutDockSiteUnit{"PYX.Layout.DockSite",
                                  [] { RegisterClass(TPYXLayoutDockSite::StaticClass()); },
                                  [] { UnRegisterClass(TPYXLayoutDockSite::StaticClass()); }};

TPYXLayoutDockSite::TPYXLayoutDockSite(TComponent* AOwner)
    : TPYXLayoutItem(AOwner),
      FContentExtends(New<TNUXRect>(TNotifyEvent(this, &TPYXLayoutDockSite::ExtendsChanged))),
      FProvider(New<TPYXBindingProvider>(this))
{
    // VisibleChanged goes through FProvider, so the provider has to exist before visibility is
    // first set.
    FProvider->RegisterService(u"Visibility", this);
    SetVisible(false);
}

TPYXLayoutDockSite::~TPYXLayoutDockSite()
{
    // Detaching comes first: it empties the hook's pointer to this object and can still reach
    // FProvider through UpdateVisibility.
    SetControl(nullptr);
    Free(FContentExtends);
    Free(FProvider);
}

HRESULT TPYXLayoutDockSite::QueryInterface(const TGUID& AIID, void** AObj)
{
    const HRESULT result = TPYXLayoutItem::QueryInterface(AIID, AObj);
    if (result == S_OK || !FControl)
        return result;
    return FControl->QueryInterface(AIID, AObj);
}

void TPYXLayoutDockSite::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXLayoutItem::Notification(AComponent, AOperation);
    if (AOperation != opRemove || AComponent != FControl)
        return;
    SetControl(nullptr);
    // Has to stay the last step, as no member may be used after it. A site already being destroyed
    // is not freed again.
    if (TPYXDesignHelper::IsDesigning() && !ComponentState().Contains(csDestroying))
        Free(this);
}

// --- the docked form ----------------------------------------------------------------

TComponentName TPYXLayoutDockSite::ControlName() const { return FControl ? FControl->Name() : TComponentName(); }

void TPYXLayoutDockSite::SetControlName(const TComponentName& AValue)
{
    TPYXForm* found = nullptr;
    // An empty or unknown name leaves found null, so SetControl detaches the current form. The
    // first match wins, and case does not count.
    if (!AValue.empty())
        for (TPYXForm* form : PYXSceneHost().Forms())
            if (WideSameText(form->Name(), AValue)) {
                found = form;
                break;
            }
    SetControl(found);
}

void TPYXLayoutDockSite::SetControl(TPYXForm* AValue)
{
    if (AValue == FControl)
        return;
    if (FControl) {
        // The hook's pointer is emptied before undocking, so messages the form gets while it
        // undocks no longer reach this site. The reset drops only the site's share; the hook keeps
        // its own.
        FControl->RemoveFreeNotification(this);
        *FHookTarget = nullptr;
        FHookTarget.reset();
        // A form in destruction is not undocked; Notification leads here at that time.
        if (!FControl->IsDestroying() && FControl->Docked())
            FControl->UndockFromMasterDockSite();
        FControlSceneItem = nullptr;
    }
    FControl = AValue;
    if (FControl) {
        FControl->FreeNotification(this);
        Supports(FControl, FControlSceneItem);
        // Each attachment gets its own cell. When a form is detached and attached again, the old
        // hook still holds the emptied cell and does nothing, so a message is handled once.
        FHookTarget = std::make_shared<TPYXLayoutDockSite*>(this);
        FControl->HookAdd([target = FHookTarget](TMessage& AMessage, bool ABefore) {
            return *target && (*target)->ControlHook(AMessage, ABefore);
        });
    }
    UpdateVisibility();
}

bool TPYXLayoutDockSite::ControlDocked() const { return FControl && FControl->Docked(); }

void TPYXLayoutDockSite::UpdateVisibility()
{
    if (ComponentState().Contains(csDestroying))
        return;
    // Without a form the site stays hidden even when highlighted. With a floating form it shows
    // only while highlighted; with a docked one it also follows the form's own visibility.
    SetVisible(FControl && (FDockSiteHighlighted || (ControlDocked() && FControl->Visible())));
}

void TPYXLayoutDockSite::SetHighlighted(bool AValue)
{
    if (AValue == FDockSiteHighlighted)
        return;
    TPYXLayoutCalculator::LockSizeRestoring(true);
    struct TUnlock {
        ~TUnlock() { TPYXLayoutCalculator::LockSizeRestoring(false); }
    } unlock;
    FDockSiteHighlighted = AValue;
    UpdateVisibility();
}

void TPYXLayoutDockSite::DockForm(TPYXForm* AForm)
{
    AForm->SetAlign(alNone);
    ManualDock(AForm, GetContainer());
    Changed({lcStruct});
}

TPYXForm* TPYXLayoutDockSite::GetHostForm() { return dynamic_cast<TPYXForm*>(GetContainer()); }

bool TPYXLayoutDockSite::ControlHook(TMessage& AMessage, bool ABefore)
{
    // Only the call after the form's own handling counts, when Docked and Visible give the new
    // state.
    if (ABefore)
        return false;
    switch (AMessage.Msg) {
    case PYX_WM_NOTIFY:
        if (AMessage.WParam == PYX_NOTIFY_CHANGED)
            Changed({lcSize, lcStruct});
        else
            UpdateVisibility();
        break;
    case WM_CREATE:
    case CM_VISIBLECHANGED: UpdateVisibility(); break;
    case PYX_WM_PAINTTODC:
        if (ControlDocked() && !PYXSceneHost().AllowPerPixelTransparency()) {
            HDC dc = HDC(AMessage.WParam);
            const TRect client = FControl->ClientRect();
            const TRect content = RectShrinkByMargins(client, FContentExtends->Value());
            const RECT fill{client.Left, client.Top, client.Right, client.Bottom};
            const int saved = SaveDC(dc);
            // Cutting out the content leaves just the band of the extends to fill. With a client
            // of 200 by 100 and extends of 8 on each side, the content is 8, 8, 192, 92 and stays
            // untouched.
            ExcludeClipRect(dc, content.Left, content.Top, content.Right, content.Bottom);
            FillRect(dc, &fill, HBRUSH(GetStockObject(BLACK_BRUSH)));
            RestoreDC(dc, saved);
        }
        break;
    default: break;
    }
    return false;
}

// --- layout -------------------------------------------------------------------------

bool TPYXLayoutDockSite::IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const
{
    if (TPYXLayoutItem::IsChild(AItem, ARecursive))
        return true;
    TComPtr<IPYXLayout> layout;
    if (!FControl || !Supports(FControl, layout))
        return false;
    TPYXLayoutCustomItem* root = layout->GetLayout();
    return AItem == root || root->IsChild(AItem, ARecursive);
}

void TPYXLayoutDockSite::CalculateChildren()
{
    TPYXLayoutItem::CalculateChildren();
    const TRect E = ScaledExtends();
    if (FControlSceneItem) {
        const TPYXConstraints c = FControlSceneItem->GetConstraints();
        // The form's limits include the extends, the site's do not and are stored unscaled. At a
        // scale of 2, a MinW of 300 with extends of 10 left and right gives 280, stored as 140. A
        // maximum of 0 would become -20 and is held at 0.
        auto limit = [this](Integer AValue) { return ScaleFactor()->Revert(std::max(AValue, 0)); };
        TPYXUpdateLockScope lock(this);
        SizeMinimal()->SetValue(TSize{limit(c.MinW - E.Left - E.Right), limit(c.MinH - E.Top - E.Bottom)});
        SizeMaximal()->SetValue(TSize{limit(c.MaxW - E.Left - E.Right), limit(c.MaxH - E.Top - E.Bottom)});
    }
    // A floating form keeps its bounds, even while the highlighted site is visible. A site from
    // 100 to 300 with extends of 10 puts a docked form at 90 to 310.
    if (ControlDocked() && Visible())
        FControl->SetBoundsRect(RectGrowByMargins(BoundsRect(), E));
}

void TPYXLayoutDockSite::StoreSize()
{
    if (!FControl) {
        TPYXLayoutItem::StoreSize();
        return;
    }
    const TRect E = ScaledExtends();
    SetSizeStored(TSize{FControl->Width() - E.Left - E.Right, FControl->Height() - E.Top - E.Bottom});
}

void TPYXLayoutDockSite::VisibleChanged()
{
    TPYXLayoutItem::VisibleChanged();
    FProvider->NotifyPinChanged(u"Visibility");
}

void TPYXLayoutDockSite::DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass)
{
    if (APass == dpContent && FControlSceneItem && !FDockSiteHighlighted) {
        HDC dc = ACanvas->Handle();
        const int saved = SaveDC(dc);
        struct TRestore {
            HDC DC;
            int Saved;
            ~TRestore() { RestoreDC(DC, Saved); }
        } restore{dc, saved};
        const TRect& R = BoundsRect();
        // Keeps the form's extends from painting over the neighbours. The restore runs at the end
        // of this block, so the base class draws without this clip.
        IntersectClipRect(dc, R.Left, R.Top, R.Right, R.Bottom);
        PaintSceneItem(ACanvas, FControl, FControlSceneItem.Get());
    }
    TPYXLayoutItem::DrawItem(ACanvas, APass);
}

bool TPYXLayoutDockSite::HitTestPoint(const TPoint& P) { return !FDockSiteHighlighted && TPYXLayoutItem::HitTestPoint(P); }

bool TPYXLayoutDockSite::HitTestChildren(TPYXHitTestInfo& AHitTest)
{
    bool result = TPYXLayoutItem::HitTestChildren(AHitTest);
    if (!dynamic_cast<TPYXControl*>(AHitTest.HitObject))
        AHitTest.HitObject = this;
    TComPtr<IPYXLayout> layout;
    if (FControl && Supports(FControl, layout)) {
        const TRect E = ScaledExtends();
        TPYXHitTestInfo inner = AHitTest;
        // The form starts at the site's corner less the extends. With the site at 100 and an
        // extend of 10, a host X of 120 becomes 30 in the form. Only the hit object is copied
        // back, so the caller keeps its own point.
        inner.HitPoint = TPoint{AHitTest.HitPoint.X - (BoundsRect().Left - E.Left),
                                AHitTest.HitPoint.Y - (BoundsRect().Top - E.Top)};
        result = layout->GetLayout()->HitTest(inner);
        AHitTest.HitObject = inner.HitObject;
    }
    return result;
}

bool TPYXLayoutDockSite::GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APinName, AIID, AService);
}
