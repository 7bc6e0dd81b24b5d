/*
 * Ties a form to a place in a scene's layout. SetForm is the single point where a form is attached
 * or released: it takes the free notification, the scene item and the form's window procedure, and
 * gives them back in the same place. Messages seen through that hook update the site's visibility
 * and tell the layout about changes. While attached, the form supplies size limits and stored
 * size, receives the site's bounds once docked, and continues the layout tree for hit tests and
 * parent checks.
 */
#include "version3/SkinEngine/PYX.Layout.DockSite.h"

#include <set>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "platform/vcl/ControlMessages.h"
#include "platform/vcl/Docking.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/SkinEngine/PYX.Controls.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXLayoutDockSite, [](TClassBuilder<TPYXLayoutDockSite>& c) {
    using S = TPYXLayoutDockSite;
    c.Implements<IPYXBindingServiceDataBoolean, IPYXBindingProvider, IPYXDockSite>();
    c.Property(u"ControlName", &S::ControlName, &S::SetControlName);
})

namespace {

// Sites that free themselves later; a site freed before its call runs
// leaves the set and the call does nothing.
std::set<TPYXLayoutDockSite*>& PendingFrees()
{
    // The set is allocated once and not destroyed, so a site that goes during program exit can
    // still take itself out.
    static auto* sites = new std::set<TPYXLayoutDockSite*>;
    return *sites;
}

TPYXLayout* LayoutOf(TPYXForm* AForm)
{
    TComPtr<IPYXLayout> layout;
    return AForm && SupportsObjectEx(AForm, layout) ? layout->GetLayout() : nullptr;
}

void CollectDockedForms(TPYXLayoutCustomItem* AItem, std::vector<TPYXForm*>& AForms)
{
    // Any form a site refers to counts, whether or not it is docked at the moment. The walk stays
    // within one layout; DocksInto follows the forms further.
    if (auto* site = dynamic_cast<TPYXLayoutDockSite*>(AItem); site && site->Form())
        AForms.push_back(site->Form());
    for (Integer i = 0; i < AItem->Count(); ++i)
        CollectDockedForms(AItem->GetItem(i), AForms);
}

// Whether ATarget is AFrom or is docked, through any chain of sites, into
// AFrom's layout.
bool DocksInto(TPYXForm* AFrom, TPYXForm* ATarget)
{
    std::set<TPYXForm*> seen;
    std::vector<TPYXForm*> pending{AFrom};
    while (!pending.empty()) {
        TPYXForm* form = pending.back();
        pending.pop_back();
        if (form == ATarget)
            return true;
        // Each form is expanded once, so chains that lead back to an earlier form still end. If A
        // has a site for B and B one for C, the search from A takes A, B, then C.
        if (!seen.insert(form).second)
            continue;
        if (TPYXLayout* layout = LayoutOf(form))
            CollectDockedForms(layout, pending);
    }
    return false;
}

} // namespace

TPYXLayoutDockSite::TPYXLayoutDockSite(TComponent* AOwner)
    : TPYXLayoutItem(AOwner), FProvider(New<TPYXBindingProvider>(this))
{
    FProvider->RegisterService(PYXPinVisibility, this);
}

void TPYXLayoutDockSite::SetDefaults()
{
    TPYXLayoutItem::SetDefaults();
    // Shown only once a form is docked.
    SetVisible(false);
}

void TPYXLayoutDockSite::BeforeDestruction()
{
    // Cancels a deferred free that has not run yet, so the site is not freed twice.
    PendingFrees().erase(this);
    // The form's window procedure holds a pointer to this site and must be put back before the
    // site goes.
    SetForm(nullptr);
    TPYXLayoutItem::BeforeDestruction();
}

// The provider has to last until here: releasing the form in BeforeDestruction can hide the site,
// and VisibleChanged notifies through it.
TPYXLayoutDockSite::~TPYXLayoutDockSite() { Free(FProvider); }

HRESULT TPYXLayoutDockSite::QueryInterface(const TGUID& AIID, void** AObject)
{
    const HRESULT result = TPYXLayoutItem::QueryInterface(AIID, AObject);
    // The site answers first; interfaces it lacks are asked of the form, so a caller can reach the
    // docked form's services through its site.
    if (result == S_OK || !FForm)
        return result;
    return FForm->QueryInterface(AIID, AObject);
}

void TPYXLayoutDockSite::SetForm(TPYXForm* AForm)
{
    // A site never takes the scene it lies in, nor a form that hosts that
    // scene through its own sites: sizes, painting and hit tests would go
    // round for ever.
    auto* host = dynamic_cast<TPYXForm*>(GetScene());
    // A refused form is treated as nil, so the site also lets go of the form it has. Without a
    // form as scene there is nothing to compare and the test is skipped.
    if (AForm && host && DocksInto(AForm, host))
        AForm = nullptr;
    if (AForm == FForm)
        return;
    if (TPYXForm* old = FForm) {
        // A form already being destroyed is not undocked, since that would start window work on a
        // half-gone object.
        if (!old->ComponentState().Contains(csDestroying) && old->IsDocked())
            old->UndockFromMasterDockSite();
        old->RemoveFreeNotification(this);
        old->SetWindowProc(FFormWindowProc);
        FFormWindowProc = nullptr;
        FSceneItem = nullptr;
        FForm = nullptr;
    }
    if (AForm) {
        FForm = AForm;
        FForm->FreeNotification(this);
        // A form without this interface leaves the item empty; painting and the size limits test
        // for that.
        SupportsObjectEx(FForm, FSceneItem);
        FFormWindowProc = FForm->WindowProc();
        // The old procedure is saved one line earlier because FormWindowProc passes messages on to
        // it.
        FForm->SetWindowProc([this](TMessage& AMessage) { FormWindowProc(AMessage); });
    }
    // Runs for release as well as attachment: without a form the site hides itself.
    UpdateVisibility();
}

void TPYXLayoutDockSite::FormWindowProc(TMessage& AMessage)
{
    // The form may leave the site while it handles the message.
    const TWndMethod previous = FFormWindowProc;
    previous(AMessage);
    if (!FForm)
        return;
    // The form has handled the message by now, so its new state is what gets read. A layout change
    // inside the form can alter its size limits, hence both size and structure are reported.
    switch (AMessage.Msg) {
    case WM_CREATE:
    case PYX_WM_NOTIFY:
    case CM_VISIBLECHANGED: UpdateVisibility(); break;
    case PYX_WM_LAYOUTCHANGED: Changed({lcSize, lcStruct}); break;
    default: break;
    }
}

UnicodeString TPYXLayoutDockSite::ControlName() const { return FForm ? FForm->Name() : UnicodeString(); }

void TPYXLayoutDockSite::SetControlName(const UnicodeString& AValue)
{
    SetForm(AValue.empty() ? nullptr : SkinEngineManager()->Forms()->Find(AValue));
}

void TPYXLayoutDockSite::UpdateVisibility()
{
    // A preview shows the site before the form is docked. Otherwise the form must be both docked
    // and wanted visible by the user, so a docked form the user has hidden takes no room.
    SetVisible(FForm && (FDockPreview || (FForm->IsDocked() && FForm->UserVisible())));
}

void TPYXLayoutDockSite::SetDockPreview(bool AValue)
{
    if (FDockPreview == AValue)
        return;
    FDockPreview = AValue;
    UpdateVisibility();
    // The mover asks for the site's screen bounds next: the site takes its
    // place now rather than at the scene's posted relayout.
    if (FDockPreview && GetScene() && GetLayout())
        GetLayout()->Realign(GetScene()->ClientRect());
}

TPYXLayout* TPYXLayoutDockSite::FormLayout() const { return LayoutOf(FForm); }

void TPYXLayoutDockSite::Notification(TComponent* AComponent, TOperation AOperation)
{
    TPYXLayoutItem::Notification(AComponent, AOperation);
    if (AOperation != opRemove || AComponent != FForm)
        return;
    // The form is going away, so the link is cut at once; outside the designer the empty site
    // stays, hidden.
    SetForm(nullptr);
    // A failed insert means a free is already waiting, and a second one must not be queued.
    if (!TPYXDesignHelper::IsDesigning() || !PendingFrees().insert(this).second)
        return;
    // The form's free notification loop and the layout walk may still hold
    // the site: it goes once they are done.
    Synchronizer()->Run(false, [this] {
        // The lookup compares the pointer without touching the site, which may be gone by the time
        // this runs.
        if (PendingFrees().erase(this))
            Free(this);
    });
}

void TPYXLayoutDockSite::StoreSize()
{
    // The form's own size is remembered instead of the site's bounds.
    if (FForm)
        SetStoredSize({FForm->Width(), FForm->Height()});
    else
        TPYXLayoutItem::StoreSize();
}

TSize TPYXLayoutDockSite::GetSizeMaximal()
{
    TPYXConstraints constraints;
    // Without a scene item the limits are those a fresh TPYXConstraints starts with.
    if (FSceneItem)
        FSceneItem->GetConstraints(constraints);
    return {constraints.MaxWidth, constraints.MaxHeight};
}

TSize TPYXLayoutDockSite::GetSizeMinimal()
{
    TPYXConstraints constraints;
    if (FSceneItem)
        FSceneItem->GetConstraints(constraints);
    return {constraints.MinWidth, constraints.MinHeight};
}

TPYXLayoutDockSite* PYXFindDockSite(TPYXLayoutCustomItem* AItem, TPYXForm* AForm)
{
    // Depth-first, with the item itself tested before its children. Layouts inside docked forms
    // are not entered, and a nil form matches the first site that has none.
    if (auto* site = dynamic_cast<TPYXLayoutDockSite*>(AItem); site && site->Form() == AForm)
        return site;
    for (Integer i = 0; i < AItem->Count(); ++i)
        if (TPYXLayoutDockSite* site = PYXFindDockSite(AItem->GetItem(i), AForm))
            return site;
    return nullptr;
}

void TPYXLayoutDockSite::BoundsChanged()
{
    TPYXLayoutItem::BoundsChanged();
    // A form that is merely previewed or hidden keeps its own bounds. The values are passed on in
    // the scene's coordinates.
    if (FForm && FForm->IsDocked() && Visible())
        FForm->SetBounds(Bounds().Left, Bounds().Top, Bounds().Width(), Bounds().Height());
}

void TPYXLayoutDockSite::DrawContent(TCanvas* ACanvas, Integer APass)
{
    // During a preview the site just keeps the place free, since the form is not docked there yet.
    if (APass == 1 && FSceneItem && !FDockPreview)
        PaintSceneItem(ACanvas, FForm, FSceneItem.Get());
    TPYXLayoutItem::DrawContent(ACanvas, APass);
}

bool TPYXLayoutDockSite::HitTestChildren(TPYXHitTestInfo& AInfo)
{
    const bool childHit = TPYXLayoutItem::HitTestChildren(AInfo);
    if (dynamic_cast<TPYXControl*>(AInfo.HitObject))
        return childHit;
    // The site is the fallback answer, kept when the form has no layout.
    AInfo.HitObject = this;
    TPYXLayout* layout = FormLayout();
    if (!layout)
        return childHit;
    // The form's layout counts from its own corner: with the site at 100,50, the point 150,80
    // becomes 50,30. Working on a copy leaves the caller's point as it was, and only the hit
    // object is carried back.
    TPYXHitTestInfo info = AInfo;
    info.Point = {AInfo.Point.X - Bounds().Left, AInfo.Point.Y - Bounds().Top};
    const bool hit = layout->HitTest(info);
    AInfo.HitObject = info.HitObject;
    return hit;
}

bool TPYXLayoutDockSite::IsParentOf(TPYXLayoutCustomItem* AItem, bool ARecursive)
{
    if (TPYXLayoutItem::IsParentOf(AItem, ARecursive))
        return true;
    // The docked form's layout is not a child item, so it is asked separately, at full depth
    // whatever ARecursive says.
    TPYXLayout* layout = FormLayout();
    return layout && (layout == AItem || layout->IsParentOf(AItem, true));
}

void TPYXLayoutDockSite::VisibleChanged()
{
    TPYXLayoutItem::VisibleChanged();
    FProvider->NotifyPinChanged(PYXPinVisibility);
}

void TPYXLayoutDockSite::DockControl(TControl* AControl)
{
    ManualDock(AControl, GetScene());
    Changed({lcStruct});
}

void TPYXLayoutDockSite::GetScreenBounds(TRect& ARect)
{
    // With the scene's client corner at 200,100 on screen, a site at 10,20 starts at 210,120.
    // Without a scene the bounds are returned unshifted.
    const TPoint origin = GetScene() ? GetScene()->ClientToScreen({0, 0}) : TPoint{0, 0};
    ARect = RectOffset(Bounds(), origin.X, origin.Y);
}

bool TPYXLayoutDockSite::GetService(const UnicodeString& APin, const TGUID& AIID, void** AService)
{
    return FProvider->GetService(APin, AIID, AService);
}

void TPYXLayoutDockSite::GetPins(TNUXStringList* APins) { FProvider->GetPins(APins); }

void TPYXLayoutDockSite::ListenerAdd(IPYXBindingClient* AClient) { FProvider->ListenerAdd(AClient); }

void TPYXLayoutDockSite::ListenerRemove(IPYXBindingClient* AClient) { FProvider->ListenerRemove(AClient); }

} // namespace v3
