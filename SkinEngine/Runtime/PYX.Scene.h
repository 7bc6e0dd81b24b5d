/*
 * Declares the scene window, its layout and the small service objects that answer skin bindings
 * about it. TPYXScene and TPYXSceneLayout point at each other, so each can reach its partner.
 * State leaves the scene by two separate paths: SchemaLoad and SchemaSave work on an XML node,
 * ConfigLoad and ConfigSave on an ini file, and the main scenes extend the second. Bindings run
 * both ways, with one object for the pins the scene takes in and another for those it offers. The
 * services hold little beyond a scene pointer and ask the scene when they are read or executed.
 */
#pragma once
// Scenes: skin forms that host one layout tree, route their input through a
// scene controller while they float, offer their own state to skin bindings
// and store themselves in the skin schema. Every skin form of the program is
// a scene but for the host's context-menu form.
#include "NUX/Base/NUX.Geometry.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "SkinEngine/Providers/PYX.Binding.h"
#include "SkinEngine/Runtime/PYX.Layout.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "SkinEngine/Runtime/PYX.Scripts.h"

// Named ahead of its definition because the layout class below stores a pointer to its scene,
// while the scene in turn stores a pointer to its layout.
class TPYXScene;
// Handled in this header as a pointer alone, so its full definition is not needed to include it.
class TPYXSceneController;

// Registers the placement's schema adapter and the scene classes.
extern const TUnit PYXSceneUnit;

class TPYXSceneLayout;
// Every scene layout, in creation order; layouts add and remove themselves.
std::vector<TPYXSceneLayout*>& PYXSceneLayouts();

// The layout tree of a scene: it registers with the runtime manager and
// caches the background pass of a floating scene.
class TPYXSceneLayout : public TPYXLayout {
    DECLARE_CLASS(TPYXSceneLayout, TPYXLayout)
public:
    explicit TPYXSceneLayout(TPYXScene* AScene);
    ~TPYXSceneLayout() override;

    void BeginUpdate() override;
    void EndUpdate() override;
    void Changed(TPYXLayoutChanges AChanges) override;
    bool SizeRestoringLocked() const override;
    void DrawItem(TCanvas* ACanvas, TPYXSurfaceDrawingPass APass) override;

    TNUXCacheLayer* BackgroundCache() const { return FBackgroundCache; }
    TPYXScene* Scene() const { return FScene; }

private:
    // Unlike the fields of TPYXScene, this one and FScene have no initial value here, so the
    // constructor has to set both before anything reads them.
    TNUXCacheLayer* FBackgroundCache;
    TPYXScene* FScene;
};

// The interfaces are virtual bases, so a class that inherits one of them virtually along a second
// path still holds a single copy, and converting to the interface stays unambiguous. A descendant
// that repeats an interface should keep the word virtual for that reason.
class TPYXScene : public TPYXForm,
                  public virtual IPYXSchemaStoring,
                  public virtual IPYXSchemaNotify,
                  public virtual IPYXBindingProvider,
                  public virtual IPYXSceneDragHelper,
                  public virtual IPYXSceneItem,
                  public virtual IPYXLayout,
                  public virtual IPYXForm {
    DECLARE_CLASS(TPYXScene, TPYXForm)
public:
    explicit TPYXScene(TComponent* AOwner, Integer Dummy = 0);
    ~TPYXScene() override;
    // Follows the VCL pattern: it runs after the whole chain of constructors, so virtual calls
    // made from it reach the overrides of descendants, which calls made from a C++ constructor do
    // not. An override should call the inherited one.
    void AfterConstruction() override;
    // The counterpart of AfterConstruction: it runs before the first destructor, while the object
    // is still whole and virtual calls still reach descendants.
    void BeforeDestruction() override;

    // The schema node of the form: "properties" with the published ones.
    void SchemaLoad(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    void SchemaSave(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    void SchemaNotify(Integer AStage) override;

    // Binding provider.
    bool GetService(const UnicodeString& APinName, const TGUID& AIID, void** AService) override;
    void GetPins(TStrings* APins) override;
    void ListenerAdd(IPYXBindingClient* AListener) override;
    void ListenerRemove(IPYXBindingClient* AListener) override;

    void StartDrag(const TPoint& AScreenPoint) override;
    // Scene item: the whole window into the canvas.
    void PaintTo(TCanvas* ACanvas) override;
    TPYXConstraints GetConstraints() override;
    // The same object that Layout() returns, seen as its base class for callers that know the
    // scene just through IPYXLayout. It is null until FLayout has been set.
    TPYXLayout* GetLayout() override { return FLayout; }

    void SetName(const TComponentName& AValue) override;
    void SetParent(TWinControl* AParent) override;
    void WndProc(TMessage& Message) override;
    // What the scene controller's touch item takes.
    void DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options) override;
    // Declaring this override would hide other overloads of the same name in TPYXForm, so the
    // using line after it brings them back into scope.
    void ScaleForPPI(Integer ADPI, const TRect* AWindowRect) override;
    using TPYXForm::ScaleForPPI;
    void ConfigLoad(TNUXIniFile* AConfig) override;
    void ConfigSave(TNUXIniFile* AConfig) override;
    bool GetDockSite(TPYXForm* AChildForm, TComPtr<IPYXDockSite>& ADockSite) override;
    void UpdateBorderIcons() override;
    void PlacementChanged() override;
    void AdjustSize() override;

    virtual bool IsShortCutDefault(TMessage& AMessage);
    bool IsShortCut(TMessage& AMessage) override;
    virtual void UpdateSizeType();
    // The layout fitted into the window's content.
    void RelayoutContent();
    // The form's size limits from its layout.
    void UpdateConstraints();

    bool Active() const { return FActive; }
    // The display name expanded, else the "Actions" text of the name, else
    // the name.
    UnicodeString ActualDisplayName();
    TPYXBindings* Bindings() const { return FBindingClient; }
    // Copies into the scene's own bindings object instead of taking over the pointer: the caller
    // keeps AValue, and pointers obtained earlier from Bindings() stay valid. FBindingClient
    // starts as null, so the object must exist before this is called.
    void SetBindings(TPYXBindings* AValue) { FBindingClient->Assign(AValue); }
    TPYXBindingProvider* BindingProvider() const { return FBindingProvider; }
    TPYXSceneController* Controller() const { return FController; }
    const UnicodeString& DisplayName() const { return FDisplayName; }
    // Keeps the raw text. Expansion happens in ActualDisplayName, so code that shows the name
    // should call that and not DisplayName().
    void SetDisplayName(const UnicodeString& AValue) { FDisplayName = AValue; }
    TPYXSceneLayout* Layout() const { return FLayout; }
    bool RegisterInMenu() const { return FRegisterInMenu; }
    void SetRegisterInMenu(bool AValue) { FRegisterInMenu = AValue; }
    bool Scaling() const { return FScaling; }
    // The service pins a state change concerns.
    void NotifyPinsChanged(std::initializer_list<const char16_t*> APins);

    // Published forms of the form's own settings.
    TNUXRect* MagnetRectOffsetsObject() const { return FMagnetRectOffsets; }
    // Copies the values into the existing rectangle, as SetBindings does with its object, so the
    // rectangle must have been created first and the caller keeps the one passed in.
    void SetMagnetRectOffsetsObject(TNUXRect* AValue) { FMagnetRectOffsets->Assign(AValue); }
    TPYXFormPlacement* PlacementObject() const { return Placement(); }
    // Assigning has no effect. The placement is changed in place, as the schema adapter's Load
    // does, which is handed the existing object.
    void SetPlacementObject(TPYXFormPlacement*) {}
    bool InitialVisibleValue() const { return InitialVisible(); }
    bool IsCustomFormStored() const { return IsCustomForm(); }
    // True asks for the value to be written out. A custom form that starts visible gives false
    // here and is left out, so whoever reads the schema has to take a missing value as true.
    bool IsInitialVisibleStored() const { return IsCustomForm() && !InitialVisible(); }
    // Written for a custom form with the flag set; a missing value therefore means false, which
    // agrees with the initial value of FRegisterInMenu.
    bool IsRegisterInMenuStored() const { return IsCustomForm() && FRegisterInMenu; }

protected:
    virtual void CreateBindings();
    void CreateHandle() override;
    void DPIChanged() override;
    void StayOnTopChanged() override;
    bool CanUpdateLayer() override;
    void UpdateLayerState() override;
    void VisibleChanged() override;
    void PaintWindow(HDC DC) override;
    bool PaintCoversOpaquely(const TRect& R) override;

    // The incoming direction: links that bring pins of other objects into this form.
    // FBindingProvider is the outgoing one, through which others read the pins of this form.
    TPYXBindings* FBindingClient = nullptr;
    TPYXBindingProvider* FBindingProvider = nullptr;

private:
    void LayoutChanged(TObject* ASender, TPYXLayoutChanges AChanges);
    void SceneNotification(TMessage& Message);
    void VisibilityPinChanged();
    void MagnetOffsetsChanged(TObject*);
    void UpdateController();

    bool FActive = false;
    TCanvas* FCanvas = nullptr;
    // Starts as null, and a scene works through a controller just while it floats, so users of
    // Controller() have to allow for null.
    TPYXSceneController* FController = nullptr;
    UnicodeString FDisplayName;
    TPYXSceneLayout* FLayout = nullptr;
    TNUXRect* FMagnetRectOffsets = nullptr;
    bool FRegisterInMenu = false;
    bool FScaling = false;
    // This lock and the two after it are counts, not flags, so locked sections can nest: two
    // increments need two decrements before the count is back at zero.
    Integer FLockAdjustSize = 0;
    Integer FLockLayoutChange = 0;
    Integer FLockUpdateConstraints = 0;
};

// The player's main scene: its stay-on-top flag lives in "shared".
class TPYXCustomMainScene : public TPYXScene {
    DECLARE_CLASS(TPYXCustomMainScene, TPYXScene)
public:
    using TPYXScene::TPYXScene;
    // Has to look for the stay-on-top flag in the place where ConfigSave puts it, or the setting
    // does not survive a restart.
    void ConfigLoad(TNUXIniFile* AConfig) override;
    void ConfigSave(TNUXIniFile* AConfig) override;
};

// Runs its "OnLoaded" script once the per-skin layout file was applied.
class TPYXMainScene : public TPYXCustomMainScene {
    DECLARE_CLASS(TPYXMainScene, TPYXCustomMainScene)
public:
    using TPYXCustomMainScene::TPYXCustomMainScene;
    ~TPYXMainScene() override;
    void AfterConstruction() override;
    void SchemaNotify(Integer AStage) override;
    void ConfigLoad(TNUXIniFile* AConfig) override;

    TPYXScript* OnLoaded() const { return FOnLoaded; }
    // Ignores its argument, so a caller that passes a script keeps it; the scene goes on using the
    // one in FOnLoaded.
    void SetOnLoaded(TPYXScript*) {}
    // The null test comes first because the script object does not exist until it has been
    // assigned to FOnLoaded. A missing and an empty script both count as nothing to store.
    bool IsOnLoadedStored() const { return FOnLoaded && !FOnLoaded->IsEmpty(); }

private:
    TPYXScript* FOnLoaded = nullptr;
};

// --- binding services of a scene ---------------------------------------------------

class TPYXSceneBindingCustomService : public TNUXUnknownObject {
    DECLARE_CLASS(TPYXSceneBindingCustomService, TNUXUnknownObject)
public:
    // A plain pointer that does not keep the scene alive, so a service must not be used once its
    // scene is gone.
    explicit TPYXSceneBindingCustomService(TPYXScene* AScene) : FScene(AScene) {}
    // The name the scene's provider registered the service under.
    UnicodeString Pin() const;
    TPYXScene* Scene() const { return FScene; }

protected:
    TPYXScene* FScene;
};

// Splits each interface call from the step a descendant replaces: Execute leads to DoExecute and
// GetHint to DoGetHint, so descendants normally override the Do methods and leave the interface
// methods alone.
class TPYXSceneBindingCustomActionService : public TPYXSceneBindingCustomService,
                                            public virtual IPYXBindingServiceHint,
                                            public virtual IPYXBindingServiceDataBoolean,
                                            public virtual IPYXBindingServiceAccessibility,
                                            public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXSceneBindingCustomActionService, TPYXSceneBindingCustomService)
public:
    using TPYXSceneBindingCustomService::TPYXSceneBindingCustomService;
    // Drops the result, since the interface method returns nothing. Code that needs to know the
    // outcome has to call DoExecute itself.
    void Execute() override { DoExecute(); }
    virtual bool DoExecute() = 0;
    // The default for actions that can be used at any time; the maximize and toolbar pin services
    // replace it with a test of their own.
    bool IsAccessible() override { return true; }
    void GetHint(UnicodeString& AHint) override { AHint = DoGetHint(); }
    virtual UnicodeString DoGetHint();
    // The "Actions" text "Form." + pin.
    virtual UnicodeString GetHintTemplate();
    // Piece AIndex of the template split at "|".
    UnicodeString HintTemplatePart(Integer AIndex);
};

// Not built on TPYXSceneBindingCustomService, so it does not get Pin() or the hint template from
// there; it adds just an action to its property-based parent.
class TPYXSceneBindingDockedService : public TPYXBindingProviderBooleanPropertyBasedService,
                                      public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TPYXSceneBindingDockedService, TPYXBindingProviderBooleanPropertyBasedService)
public:
    explicit TPYXSceneBindingDockedService(TPYXScene* AScene);
    void Execute() override;
};

// The state to compare with is fixed at construction, so one instance answers for one layer state
// and a pin for another state needs an instance of its own.
class TPYXSceneBindingLayerStateService : public TNUXUnknownObject, public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TPYXSceneBindingLayerStateService, TNUXUnknownObject)
public:
    TPYXSceneBindingLayerStateService(TPYXScene* AScene, TPYXLayerState AState)
        : FScene(AScene), FStateToCheck(AState)
    {
    }
    bool DataGetAsBoolean() override;

private:
    TPYXScene* FScene;
    TPYXLayerState FStateToCheck;
};

// Adding one keeps port 0 apart from "not pinned": port 0 reads as 1, port 3 as 4, and 0 is left
// for a form without a master.
class TPYXSceneBindingMasterPortService : public TPYXSceneBindingCustomService,
                                          public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXSceneBindingMasterPortService, TPYXSceneBindingCustomService)
public:
    using TPYXSceneBindingCustomService::TPYXSceneBindingCustomService;
    // Port + 1 while pinned to the master, else 0.
    Integer DataGetAsInteger() override;
};

class TPYXSceneBindingCurrentDpiService : public TPYXSceneBindingCustomService,
                                          public virtual IPYXBindingServiceDataInteger {
    DECLARE_CLASS(TPYXSceneBindingCurrentDpiService, TPYXSceneBindingCustomService)
public:
    using TPYXSceneBindingCustomService::TPYXSceneBindingCustomService;
    Integer DataGetAsInteger() override;
};

class TPYXSceneBindingMaximizeService : public TPYXSceneBindingCustomActionService {
    DECLARE_CLASS(TPYXSceneBindingMaximizeService, TPYXSceneBindingCustomActionService)
public:
    using TPYXSceneBindingCustomActionService::TPYXSceneBindingCustomActionService;
    bool DoExecute() override;
    bool IsAccessible() override;
    // A template "A|B" gives "A" while the state is false and "B" while it is true, so the text
    // has to name the action for the false state first.
    UnicodeString DoGetHint() override { return HintTemplatePart(DataGetAsBoolean() ? 1 : 0); }
    bool DataGetAsBoolean() override;
};

class TPYXSceneBindingStayOnTopService : public TPYXSceneBindingCustomActionService {
    DECLARE_CLASS(TPYXSceneBindingStayOnTopService, TPYXSceneBindingCustomActionService)
public:
    using TPYXSceneBindingCustomActionService::TPYXSceneBindingCustomActionService;
    bool DoExecute() override;
    UnicodeString DoGetHint() override;
    bool DataGetAsBoolean() override;
};

// Keeps the hint of the stay-on-top service but replaces the action, the access test and the state
// it reports.
class TPYXSceneBindingToolBarPinService : public TPYXSceneBindingStayOnTopService {
    DECLARE_CLASS(TPYXSceneBindingToolBarPinService, TPYXSceneBindingStayOnTopService)
public:
    using TPYXSceneBindingStayOnTopService::TPYXSceneBindingStayOnTopService;
    bool DoExecute() override;
    bool IsAccessible() override;
    bool DataGetAsBoolean() override;
};

// Inherits the default access test, so it stays accessible while the scene is hidden, which is
// when it is needed to show the scene again.
class TPYXSceneBindingVisibilityService : public TPYXSceneBindingCustomActionService {
    DECLARE_CLASS(TPYXSceneBindingVisibilityService, TPYXSceneBindingCustomActionService)
public:
    using TPYXSceneBindingCustomActionService::TPYXSceneBindingCustomActionService;
    bool DoExecute() override;
    UnicodeString DoGetHint() override { return HintTemplatePart(DataGetAsBoolean() ? 1 : 0); }
    bool DataGetAsBoolean() override { return FScene->Visible(); }
};

// A pinned-to-master placement as "value" (the default port 0..3),
// "margins" and "PreventExceedScreenEdges".
class TPYXFormPlacementSchemaAdapter : public TPYXSchemaClassAdapter {
public:
    TClass AdaptedClass() const override { return TPYXFormPlacement::StaticClass(); }
    bool IsStored(TObject* AObject) const override;
    // The adapter declares no fields of its own and its methods are const; the result of loading
    // goes into AObject.
    void Load(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema) const override;
    void Save(TObject* AObject, TNUXXMLNode* ANode, TPYXSchema* ASchema, const UnicodeString& APath) const override;
};
