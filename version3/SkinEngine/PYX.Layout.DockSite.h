#pragma once
// A layout item that reserves an area of a scene for another skinned form
// docked into it. The site hooks the docked form's window procedure, so
// that docking, undocking, showing and hiding the form and changes of the
// form's own layout reach the host layout; it paints the form into the
// scene in pass 1 and passes hit tests on to the form's layout.
#include "version3/SkinEngine/PYX.Layout.h"

namespace v3 {

class TPYXForm;

// Offered for a form that can be docked: the site takes it, tells where it
// would go (screen coordinates) and shows a preview while a form is moved
// over it.
struct IPYXDockSite : virtual IUnknown {
    DECLARE_INTERFACE(IPYXDockSite, IUnknown, "{6B1F0C52-93E4-4D7A-A8C1-2E5D9F3B7A04}")
    virtual void DockControl(TControl* AControl) = 0;
    virtual void GetScreenBounds(TRect& ARect) = 0;
    virtual void BeginDockPreview() = 0;
    virtual void EndDockPreview() = 0;
};

// The skin-engine message a scene posts to its own window after its layout
// changed, so that the site hosting it lays out again.
inline constexpr UINT PYX_WM_LAYOUTCHANGED = 0x1402;

class TPYXLayoutDockSite : public TPYXLayoutItem,
                           public virtual IPYXBindingServiceDataBoolean,
                           public virtual IPYXBindingProvider,
                           public virtual IPYXDockSite {
    DECLARE_CLASS(TPYXLayoutDockSite, TPYXLayoutItem)
public:
    explicit TPYXLayoutDockSite(TComponent* AOwner = nullptr);
    void SetDefaults() override;
    void BeforeDestruction() override;
    ~TPYXLayoutDockSite() override;
    // What the site does not answer, the docked form does.
    HRESULT QueryInterface(const TGUID& AIID, void** AObject) override;

    TPYXForm* Form() const { return FForm; }
    void SetForm(TPYXForm* AForm);
    // The docked form's name; setting it looks the form up in the
    // manager's form list (none when no form has the name).
    UnicodeString ControlName() const;
    void SetControlName(const UnicodeString& AValue);
    IPYXSceneItem* SceneItem() const { return FSceneItem.Get(); }
    bool DockPreview() const { return FDockPreview; }
    // Shown with a form that is docked and visible to the user, or during a
    // preview.
    void UpdateVisibility();
    TPYXBindingProvider* Provider() const { return FProvider; }

    void StoreSize() override;
    TSize GetSizeMaximal() override;
    TSize GetSizeMinimal() override;
    void BoundsChanged() override;
    // Pass 1: the docked form, moved to its place, unless previewing.
    void DrawContent(TCanvas* ACanvas, Integer APass) override;
    // Child items first, then the docked form's layout.
    bool HitTestChildren(TPYXHitTestInfo& AInfo) override;
    bool IsParentOf(TPYXLayoutCustomItem* AItem, bool ARecursive) override;
    void VisibleChanged() override;

    // IPYXDockSite
    void DockControl(TControl* AControl) override;
    void GetScreenBounds(TRect& ARect) override;
    void BeginDockPreview() override { SetDockPreview(true); }
    void EndDockPreview() override { SetDockPreview(false); }
    // IPYXBindingServiceDataBoolean: Visible.
    bool DataGetAsBoolean() override { return Visible(); }
    // IPYXBindingProvider, passed on to Provider.
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    void FormWindowProc(TMessage& AMessage);
    void SetDockPreview(bool AValue);
    // The docked form's layout, when it offers one.
    TPYXLayout* FormLayout() const;

    TPYXForm* FForm = nullptr;
    TWndMethod FFormWindowProc;
    TComPtr<IPYXSceneItem> FSceneItem;
    bool FDockPreview = false;
    TPYXBindingProvider* FProvider;
};

// The site in AItem's tree that hosts AForm, each item before its children;
// none when no site names the form.
TPYXLayoutDockSite* PYXFindDockSite(TPYXLayoutCustomItem* AItem, TPYXForm* AForm);

} // namespace v3
