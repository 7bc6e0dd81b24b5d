#pragma once
// Layout containers: textured layout items that hold skin controls, with
// their own provider ("IsActive" while the mouse is over them, "Visibility"
// to read and toggle them) and a visibility kept in the layout settings.
#include "SkinEngine/PYX.Controls.h"

// Registers the container class for skin documents.
extern const TUnit PYXLayoutContainerUnit;

class TPYXLayoutContainer : public TPYXLayoutTexture,
                            public virtual IPYXHandlersMouseHover,
                            public virtual IPYXHandlersContextMenu,
                            public virtual IPYXControlContainer,
                            public virtual IPYXBindingServiceDataBoolean,
                            public virtual IPYXBindingProvider {
    DECLARE_CLASS(TPYXLayoutContainer, TPYXLayoutTexture)
public:
    explicit TPYXLayoutContainer(TComponent* AOwner = nullptr);
    ~TPYXLayoutContainer() override;
    void BeforeDestruction() override;

    // Layout item.
    bool IsChild(TPYXCustomVisualItem* AItem, bool ARecursive) const override;
    void BoundsChanged() override;
    void ScaleFactorChanged() override;
    void LocalizationChanged() override;
    void SkinLoaded() override;
    void VisibleChanged() override;
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override;
    bool HitTestChildren(TPYXHitTestInfo& AHitTest) override;
    void LayoutLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void LayoutSave(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void DoConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection) override;
    void DoConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) override;

    // Control container.
    void ControlAdd(TPYXControl* AControl) override { FControls->Add(AControl); }
    void ControlRemove(TPYXControl* AControl) override;
    TPYXControls* GetControls() override { return FControls; }
    virtual TRect GetControlsBounds() { return FBoundsRect; }

    void MouseHover(bool AEnter) override;
    bool HasContextMenu(TMouseButton AButton) override { return AButton == mbRight && FPopupMenu; }
    void ShowContextMenu(TMouseButton AButton, const TPoint& P) override;
    // "IsActive".
    bool DataGetAsBoolean() override { return FIsActive; }
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    void GetPins(TStrings* APins) override { FProvider->GetPins(APins); }
    void ListenerAdd(IPYXBindingClient* AListener) override { FProvider->ListenerAdd(AListener); }
    void ListenerRemove(IPYXBindingClient* AListener) override { FProvider->ListenerRemove(AListener); }

    // The display name with custom texts expanded, else the language's
    // action text for the name, else the name.
    UnicodeString ActualDisplayName() const;
    const UnicodeString& DisplayName() const { return FDisplayName; }
    void SetDisplayName(const UnicodeString& AValue);
    bool InitialVisible() const { return FInitialVisible; }
    void SetInitialVisible(bool AValue) { FInitialVisible = AValue; }
    bool IsActive() const { return FIsActive; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* AValue);
    TPYXBindingProvider* Provider() const { return FProvider; }

protected:
    void Notification(TComponent* AComponent, TOperation AOperation) override;

private:
    // Settings are not the container's own while a tabbed group or
    // auto-hiding decides its visibility.
    bool KeepsVisibility() const;

    TPYXControls* FControls;
    UnicodeString FDisplayName;
    bool FInitialVisible = true;
    bool FIsActive = false;
    TPYXBindingProvider* FProvider;
    TPopupMenu* FPopupMenu = nullptr;
};

// Reads and toggles the container's visibility.
class TPYXLayoutContainerVisibilityService : public TPYXBindingProviderCustomService,
                                             public virtual IPYXBindingServiceDataBoolean,
                                             public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXLayoutContainerVisibilityService, TPYXBindingProviderCustomService)
public:
    explicit TPYXLayoutContainerVisibilityService(TPYXLayoutContainer* AOwner)
        : TPYXBindingProviderCustomService(AOwner)
    {
    }
    bool DataGetAsBoolean() override { return Container()->Visible(); }
    void Execute() override;

private:
    TPYXLayoutContainer* Container() const { return static_cast<TPYXLayoutContainer*>(FOwner); }
};
