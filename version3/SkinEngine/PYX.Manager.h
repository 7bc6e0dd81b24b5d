#pragma once
// The one manager of the running skin: every skinned form, the forms and
// binding providers the skin declares, the scene layouts, the skin's fonts,
// details, theme and blur settings, and the in-memory store of window
// positions that survives reloading a skin. TPYXSkinLoader turns a skin
// document into live windows; SaveSkin writes them back.
#include <functional>

#include "platform/classes/Component.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"
#include "platform/rtl/WinTypes.h"
#include "version3/NUX/NUX.Classes.h"
#include "version3/SkinEngine/PYX.Schema.h"
#include "version3/SkinEngine/PYX.Skins.Utils.h"
#include "version3/SkinEngine/PYX.Types.h"

class TApplicationEvents;
class TWinControl;

namespace v3 {

class TNUXIniFile;
class TNUXTimer;
class TPYXControl;
class TPYXFloatArrow;
class TPYXForm;
class TPYXFormList;
class TPYXLayout;
class TPYXLayoutCustomItem;
class TPYXScene;
class TPYXSkin;
class TPYXSkinDetails;
class TPYXSkinFonts;
class TPYXSkinTheme;

// How forms fade (bits 1, 2, 4 of the stored set).
DECLARE_ENUM(TPYXAlphaBlendBehaviorOption, aboAnimation, aboDisableIfActive, aboDisableIfHover)
using TPYXAlphaBlendBehavior = TSet<TPYXAlphaBlendBehaviorOption>;

// The dock-engine options: true from the start, changed only by the skin
// loader.
extern bool DockEngineFormMagnet;
extern bool DockEnginePinnedToMasterAnimation;
extern bool DockEngineShowFloatArrow;
extern bool DockEngineToolBarAnimation;

// The skin-engine window messages: 0x1401 with a code in wParam, 0x1400
// with the application's activation.
inline constexpr UINT PYX_WM_APPACTIVATE = 0x1400;
inline constexpr UINT PYX_WM_NOTIFY = 0x1401;
inline constexpr WPARAM PYXNotifyRedraw = 1;
inline constexpr WPARAM PYXNotifySettingsChanged = 2;
inline constexpr WPARAM PYXNotifyResizeFinished = 3;
inline constexpr WPARAM PYXNotifyReanchor = 4;
inline constexpr WPARAM PYXNotifyAfterLoad = 5;
inline constexpr WPARAM PYXNotifyBeforeUnload = 6;
inline constexpr WPARAM PYXNotifyLoaded = 7;
inline constexpr WPARAM PYXNotifyVisibilityChanged = 8;

// The core event sent after every skin load.
inline constexpr Cardinal PYXCoreSkinLoaded = 8207;

// Blur behind the windows, stored under skin/properties/blur.
class TPYXManagerBlurSettings : public TNUXUnknownPersistent, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TPYXManagerBlurSettings, TNUXUnknownPersistent)
public:
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    Byte MaskSensitivity() const { return FMaskSensitivity; }
    void SetMaskSensitivity(Byte AValue);
    // The defaults, without telling anyone.
    void Reset();

    void BeforeSchemaLoad() override { Reset(); }

    TNotifyEvent OnChanged;

private:
    bool FEnabled = false;
    Byte FMaskSensitivity = 128;
};

class TPYXManager : public TComponent {
    DECLARE_CLASS(TPYXManager, TComponent)
public:
    TPYXManager();
    ~TPYXManager() override;

    // Window settings.
    TPYXAlphaBlendBehavior AlphaBlendBehavior() const { return FAlphaBlendBehavior; }
    void SetAlphaBlendBehavior(TPYXAlphaBlendBehavior AValue) { FAlphaBlendBehavior = AValue; }
    // 0..100; alpha = 240 * percent / 100 + 15.
    Byte AlphaBlendPercent() const { return FAlphaBlendPercent; }
    void SetAlphaBlendPercent(Byte AValue) { FAlphaBlendPercent = AValue; }
    bool PerPixelSemitransparency() const { return FPerPixelSemitransparency; }
    void SetPerPixelSemitransparency(bool AValue) { FPerPixelSemitransparency = AValue; }
    // True: SkinVersion takes the loaded document's; false: the current one.
    bool KeepSkinVersion() const { return FKeepSkinVersion; }
    void SetKeepSkinVersion(bool AValue) { FKeepSkinVersion = AValue; }
    const TPYXColorationParams& ColorSchema() const { return FColorSchema; }
    void SetColorSchema(const TPYXColorationParams& AValue) { FColorSchema = AValue; }

    // Of the running skin: set by loading, 0 without a skin.
    TPYXSkinVersion SkinVersion() const { return FSkinVersion; }
    void SetSkinVersion(TPYXSkinVersion AValue) { FSkinVersion = AValue; }
    bool SkinLoaded() const { return FSkinLoaded; }
    // While ClearSkin frees the layouts' items, parents before children.
    bool ClearingSkin() const { return FClearingSkin; }
    const UnicodeString& SkinFileName() const { return FSkinFileName; }
    void SetSkinFileName(const UnicodeString& AValue) { FSkinFileName = AValue; }

    TPYXManagerBlurSettings* Blur() const { return FBlur; }
    TPYXSkinDetails* Details() const { return FDetails; }
    TPYXSkinFonts* Fonts() const { return FFonts; }
    TPYXSkinTheme* Theme() const { return FTheme; }
    // Never read from or written to a file.
    TNUXIniFile* LayoutStore() const { return FLayoutStore; }
    // Every live form, in creation order; the first is the main form.
    TPYXFormList* Forms() const { return FForms; }
    TPYXFormList* ToolbarForms() const { return FToolbarForms; }
    TNUXComponentList* CustomForms() const { return FCustomForms; }
    TNUXComponentList* CustomProviders() const { return FCustomProviders; }
    // Made while a form is a toolbar.
    TNUXTimer* FloatArrowTimer() const { return FFloatArrowTimer; }
    TPYXFloatArrow* FloatArrow() const { return FFloatArrow; }

    // The last resort of FindComponent.
    std::function<TComponent*(const UnicodeString& AName)> OnFindComponent;

    TPYXScene* AddCustomForm(const UnicodeString& AName);
    // EPYXException unless the class serves bindings.
    TComponent* AddCustomProvider(const UnicodeString& AName, TClass AProviderClass);
    bool IsCustomForm(TPYXForm* AForm) const;

    // Own components, the binding providers, the main form's components,
    // then OnFindComponent; nil for an empty name.
    TComponent* FindComponent(const UnicodeString& AName);
    bool FindControlSingleton(const UnicodeString& AName, TComponent* AOwner, TPYXControl*& AControl);
    bool FindDockSite(TPYXForm* AForm, TWinControl*& ADockSite);
    TPYXForm* FindForm(const UnicodeString& AName) const;
    bool FindLayoutItem(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem);
    UnicodeString GetUniqueName(TObject* AObject);
    // ABase while free, else ABase1, ABase2, ...
    UnicodeString GetUniqueName(const UnicodeString& ABase);

    void ConfigLoadLayout(TNUXIniFile* AConfig);
    void ConfigSaveLayout(TNUXIniFile* AConfig);
    // The skin file's name without extension, "Default" without one.
    UnicodeString GetConfigSection() const;

    // Any failure propagates after the end step has run.
    void LoadSkin(TPYXSkin* ASkin);
    void SaveSkin(TPYXSkin* ASkin);
    void UnloadSkin();
    void ClearSkin();

    // Nothing while the application is being destroyed; the last form
    // first.
    void SendMessageToAll(UINT AMsg, WPARAM AWParam, LPARAM ALParam, bool AImmediate);
    void SendMessageToForm(TPYXForm* AForm, UINT AMsg, WPARAM AWParam, LPARAM ALParam, bool AImmediate);
    // Posts PYXNotifyVisibilityChanged to every form, AForm in the LParam;
    // while a load or an unload shows and hides the skin's forms, once for
    // the whole run when it ends, naming no form (LParam 0).
    void NotifyVisibilityChanged(TPYXForm* AForm);
    // Pending activation messages are dropped first.
    void ApplicationActivated(bool AActive);

    void RegisterLayout(TPYXLayout* ALayout);
    void UnregisterLayout(TPYXLayout* ALayout);
    TPYXLayout* GetLayout(Integer AIndex) const;
    Integer GetLayoutCount() const;

    TPYXForm* GetMainForm() const;
    // Blur behind windows needs one Windows version: never here.
    bool IsBlurActive() const { return false; }

protected:
    void ValidateRename(TComponent* AComponent, const TComponentName& ACurName, const TComponentName& ANewName) override;

private:
    friend class TPYXSkinLoader;
    friend class TPYXShowRun;
    void BlurSettingsChanged(TObject* Sender);
    void ApplicationActiveChanged(TObject* Sender);
    void ToolbarFormsChanged(TObject* Sender);
    void FloatArrowTick(TObject* Sender);

    TPYXAlphaBlendBehavior FAlphaBlendBehavior;
    Byte FAlphaBlendPercent = 100;
    bool FPerPixelSemitransparency = true;
    bool FKeepSkinVersion = true;
    TPYXColorationParams FColorSchema{};
    TPYXSkinVersion FSkinVersion{};
    bool FSkinLoaded = false;
    bool FClearingSkin = false;
    int FShowRuns = 0;
    bool FVisibilityNoticeHeld = false;
    UnicodeString FSkinFileName;
    TPYXManagerBlurSettings* FBlur;
    TPYXSkinDetails* FDetails;
    TPYXSkinFonts* FFonts;
    TPYXSkinTheme* FTheme;
    TNUXIniFile* FLayoutStore;
    TPYXFormList* FForms;
    TPYXFormList* FToolbarForms;
    TNUXComponentList* FCustomForms;
    TNUXComponentList* FCustomProviders;
    std::vector<TPYXLayout*> FLayouts;
    TNUXTimer* FFloatArrowTimer = nullptr;
    TPYXFloatArrow* FFloatArrow = nullptr;
    TApplicationEvents* FApplicationEvents = nullptr;
};

// Made on first use; PYXManagerUnit frees it.
TPYXManager* SkinEngineManager();

// Provider classes besides TPYXCustomProvider's descendants that a skin's
// provider node may make (providers that are binding clients as well).
void RegisterSkinProviderClass(TClass AClass);
void UnRegisterSkinProviderClass(TClass AClass);

extern const TUnit PYXManagerUnit;

} // namespace v3
