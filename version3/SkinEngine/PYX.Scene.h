#pragma once
// A scene: one window of a skin. A skinned form whose content is a layout
// tree of skin controls; it turns the layout's constraints into the
// window's size limits, paints the layout, keeps the layout's user state
// with the form's configuration and offers binding services through which
// controls maximize, pin, show, dock or keep the window on top.
#include <optional>

#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Scene.Forms.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

namespace v3 {

class TNUXCacheLayer;
class TPYXScene;
class TPYXSceneController;

// One pin, "Visibility": the scene's user visibility.
class TPYXSceneBindings : public TPYXBindings {
    DECLARE_CLASS(TPYXSceneBindings, TPYXBindings)
public:
    using TPYXBindings::TPYXBindings;

protected:
    void TargetPinChanged(const UnicodeString& ATargetPin) override;
    void EnumPins(TNUXStringList* APins) override;
};

// The root layout of a scene; a top-level scene keeps its painted textures
// in a cache layer.
class TPYXSceneLayout : public TPYXLayout {
    DECLARE_CLASS(TPYXSceneLayout, TPYXLayout)
public:
    explicit TPYXSceneLayout(TPYXScene* AScene);
    void BeforeDestruction() override;
    ~TPYXSceneLayout() override;

    // Also the form's layered-window updates.
    void BeginUpdate() override;
    void EndUpdate() override;
    bool CanStoreSize() override;
    void Changed(TPYXLayoutChanges AChanges) override;
    void DrawContent(TCanvas* ACanvas, Integer APass) override;

    TNUXCacheLayer* Layer() const { return FLayer; }
    // How many times the layout changed.
    UInt64 Changes() const { return FChanges; }

private:
    TPYXScene* Scene() const;

    TNUXCacheLayer* FLayer;
    UInt64 FChanges = 0;
};

// The placement as the skin stores it: only the pin to the master, as
// "value" (the side, 0..3) and "margins".
class TPYXScenePlacement : public TPYXFormPlacement, public virtual IPYXSchemaComplexProperty {
    DECLARE_CLASS(TPYXScenePlacement, TPYXFormPlacement)
public:
    using TPYXFormPlacement::TPYXFormPlacement;

    bool IsStored() override;
    // A side outside 0..3, or none, leaves the scene unpinned.
    void Load(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
    void Save(TNUXXMLNode* ANode, TPYXSchema* ASchema) override;
};

// The base of the scene's services: a hint from the language file's
// "Actions" entry "Form." + pin, split at "|".
class TPYXSceneBindingCustomService : public TNUXUnknownObject,
                                      public virtual IPYXBindingServiceHint,
                                      public virtual IPYXBindingServiceDataBoolean,
                                      public virtual IPYXBindingServiceActionAccessibility,
                                      public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXSceneBindingCustomService, TNUXUnknownObject)
public:
    TPYXSceneBindingCustomService(TPYXScene* AScene, const UnicodeString& APin) : FScene(AScene), FPin(APin) {}

    bool IsAccessible() override { return true; }
    // The template's part by the value, "%s" the scene's caption.
    UnicodeString GetHint() override;
    virtual UnicodeString GetHintTemplate();

    TPYXScene* Scene() const { return FScene; }

protected:
    UnicodeString FormatHint(const UnicodeString& AText);

private:
    TPYXScene* FScene;
    UnicodeString FPin;
};

class TPYXSceneBindingMaximizeService : public TPYXSceneBindingCustomService {
    DECLARE_CLASS(TPYXSceneBindingMaximizeService, TPYXSceneBindingCustomService)
public:
    using TPYXSceneBindingCustomService::TPYXSceneBindingCustomService;
    void Execute() override;
    bool IsAccessible() override;
    bool DataGetAsBoolean() override;
};

// The hint: the whole template, then " [" + the state's part of message
// 17 + "]".
class TPYXSceneBindingStayOnTopService : public TPYXSceneBindingCustomService {
    DECLARE_CLASS(TPYXSceneBindingStayOnTopService, TPYXSceneBindingCustomService)
public:
    using TPYXSceneBindingCustomService::TPYXSceneBindingCustomService;
    void Execute() override;
    bool DataGetAsBoolean() override;
    UnicodeString GetHint() override;
};

class TPYXSceneBindingToolBarPinService : public TPYXSceneBindingStayOnTopService {
    DECLARE_CLASS(TPYXSceneBindingToolBarPinService, TPYXSceneBindingStayOnTopService)
public:
    using TPYXSceneBindingStayOnTopService::TPYXSceneBindingStayOnTopService;
    void Execute() override;
    bool IsAccessible() override;
    bool DataGetAsBoolean() override;
};

class TPYXSceneBindingVisibilityService : public TPYXSceneBindingCustomService {
    DECLARE_CLASS(TPYXSceneBindingVisibilityService, TPYXSceneBindingCustomService)
public:
    using TPYXSceneBindingCustomService::TPYXSceneBindingCustomService;
    void Execute() override;
    bool DataGetAsBoolean() override;
};

class TPYXSceneBindingDockedService : public TNUXUnknownObject, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXSceneBindingDockedService, TNUXUnknownObject)
public:
    explicit TPYXSceneBindingDockedService(TPYXScene* AScene) : FScene(AScene) {}
    bool DataGetAsBoolean() override;

private:
    TPYXScene* FScene;
};

class TPYXScene : public TPYXForm,
                  public virtual IPYXSchemaNotify,
                  public virtual IPYXBindingProvider,
                  public virtual IPYXSceneDragHelper,
                  public virtual IPYXSceneItem,
                  public virtual IPYXLayout,
                  public virtual IPYXForm {
    DECLARE_CLASS(TPYXScene, TPYXForm)
public:
    explicit TPYXScene(TComponent* AOwner, Integer Dummy = 0);
    void BeforeDestruction() override;
    ~TPYXScene() override;

    // New slots.
    virtual void UpdateResizable();
    virtual void CreateBindingsAndProvider();

    TPYXSceneBindings* Bindings() const { return FBindings; }
    void SetBindings(TPYXSceneBindings*) {}
    TPYXBindingProvider* Provider() const { return FProvider; }
    TPYXSceneLayout* Layout() const { return FLayout; }
    TPYXSceneController* Controller() const { return FController; }
    TPYXScenePlacement* GetPlacement() const { return static_cast<TPYXScenePlacement*>(Placement()); }
    void SetPlacement(TPYXScenePlacement*) {}
    Integer AdjustSizeLock() const { return FAdjustSizeLock; }

    // The manager's section, ".", ASection, ".Layout".
    UnicodeString LayoutSection(const UnicodeString& ASection);
    void UpdateConstraints();
    void Realign();
    void NotifyPin(const UnicodeString& AName);
    void UpdatePins();

    void ConfigLoad(TNUXIniFile* AIni, const UnicodeString& ASection) override;
    void ConfigSave(TNUXIniFile* AIni, const UnicodeString& ASection) override;
    bool GetDockSite(TPYXForm* AForm, TWinControl*& ADockSite) override;
    void UpdateBorderIcons() override;
    void UserVisibleChanged() override;
    TPYXCustomFormPlacement* CreatePlacement() override;
    void AdjustSize() override;
    bool IsShortCut(TMessage& Message) override;
    void SetFocus() override;
    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;

    // IPYXSchemaNotify
    void BeforeSchemaLoad() override;
    // IPYXBindingProvider, through Provider.
    bool GetService(const UnicodeString& APin, const TGUID& AIID, void** AService) override;
    void GetPins(TNUXStringList* APins) override;
    void ListenerAdd(IPYXBindingClient* AClient) override;
    void ListenerRemove(IPYXBindingClient* AClient) override;
    // IPYXSceneDragHelper
    void StartDrag(const TPoint& AScreenPoint) override;
    // IPYXSceneItem
    void Paint(TCanvas* ACanvas) override;
    void GetConstraints(TPYXConstraints& AConstraints) override;
    // IPYXLayout
    TPYXLayout* GetLayout() override { return FLayout; }

protected:
    void Initialize() override;
    void CreateWnd() override;
    void StayOnTopChanged() override;
    void DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options) override;

private:
    void LayoutChanged(TPYXLayout* ALayout);
    void HandleNotify(WPARAM ACode);
    void RealignAfterLoad();

    // What the last realign of a load's PYXNotifyAfterLoad stood on.
    struct TLoadRealign {
        UInt64 Changes;
        TRect Client;
    };

    TPYXSceneBindings* FBindings = nullptr;
    TPYXBindingProvider* FProvider = nullptr;
    TPYXSceneLayout* FLayout = nullptr;
    TPYXSceneController* FController = nullptr;
    Integer FAdjustSizeLock = 0;
    std::optional<TLoadRealign> FLoadRealign;
};

} // namespace v3
