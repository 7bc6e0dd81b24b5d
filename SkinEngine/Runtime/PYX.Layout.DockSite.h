#pragma once
// A place in a scene's layout tree that takes another skin form: the docked
// form becomes a child window of the hosting scene, is sized by the host's
// layout (grown by its content extends) and is painted and hit-tested
// through the host.
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"

// Registers the dock site class for skin documents.
extern const TUnit PYXLayoutDockSiteUnit;

class TPYXLayoutDockSite : public TPYXLayoutItem,
                           public virtual IPYXBindingServiceDataBoolean,
                           public virtual IPYXBindingProvider,
                           public virtual IPYXDockSite {
    DECLARE_CLASS(TPYXLayoutDockSite, TPYXLayoutItem)
public:
    explicit TPYXLayoutDockSite(TComponent* AOwner = nullptr);
    ~TPYXLayoutDockSite() override;
    // Unanswered queries go to the docked form.
    HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

    bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const override;
    void CalculateChildren() override;
    void StoreSize() override;
    void VisibleChanged() override;
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override;
    bool HitTestPoint(const TPoint& P) override;
    bool HitTestChildren(TPYXHitTestInfo& AHitTest) override;

    // The "Visibility" service: the site is shown.
    bool DataGetAsBoolean() override { return Visible(); }
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    void GetPins(TStrings* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AListener) override { FProvider->ListenerAdd(AListener); }
    void ListenerRemove(IPYXBindingClient* AListener) override { FProvider->ListenerRemove(AListener); }

    void DockForm(TPYXForm* AForm) override;
    TRect GetScreenRect() override { return ClientRectOnScreen(); }
    TPYXForm* GetHostForm() override;
    bool GetInitialDocked() override { return FInitialDocked; }
    void SetHighlighted(bool AValue) override;

    TNUXRect* ContentExtends() const { return FContentExtends; }
    void SetContentExtends(TNUXRect* AValue) { FContentExtends->Assign(AValue); }
    TPYXForm* Control() const { return FControl; }
    void SetControl(TPYXForm* AValue);
    // Looked up among the skin forms; nil when none has the name.
    TComponentName ControlName() const;
    void SetControlName(const TComponentName& AValue);
    bool DockSiteHighlighted() const { return FDockSiteHighlighted; }
    bool InitialDocked() const { return FInitialDocked; }
    void SetInitialDocked(bool AValue) { FInitialDocked = AValue; }
    TPYXBindingProvider* Provider() const { return FProvider; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    TRect ScaledExtends() const { return ScaleFactor()->Apply(FContentExtends->Value()); }
    bool ControlDocked() const;
    void ExtendsChanged(TObject*) { Changed({lcSize}); }
    void UpdateVisibility();
    bool ControlHook(TMessage& AMessage, bool ABefore);

    TNUXRect* FContentExtends;
    TPYXForm* FControl = nullptr;
    TComPtr<IPYXSceneItem> FControlSceneItem;
    bool FDockSiteHighlighted = false;
    bool FInitialDocked = true;
    TPYXBindingProvider* FProvider;
    // Hooks stay in the form's list; a stale one finds no site.
    std::shared_ptr<TPYXLayoutDockSite*> FHookTarget;
};
