#pragma once
// The skin runtime manager owns the running skin: its forms and layouts, the
// skin-wide objects (details, fonts, theme, manifest, blur settings, custom
// forms, providers, settings and localizations) and the notification that
// keeps every skin window in step. It turns a skin document into live
// windows (TPYXSkinLoader) and the live windows back into a document
// (TPYXSkinBuilder).
#include <functional>

#include "NUX/Base/NUX.Classes.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "SkinEngine/Runtime/PYX.Scene.h"

// Sent to the core's dispatcher once a new skin is in place.
inline constexpr Cardinal PYXCoreEventSkinChanged = 8207;
inline constexpr WPARAM PYX_NOTIFY_LOCALIZATIONCHANGED = 2;
inline constexpr WPARAM PYX_NOTIFY_SCALINGBEGIN = 11;
inline constexpr WPARAM PYX_NOTIFY_SCALINGEND = 13;

class TApplicationEvents;
class TPYXControl;

using TPYXSkinVisualItemEnumProc = std::function<void(TPYXCustomVisualItem* AItem)>;

class TPYXManager : public TComponent, public TPYXSceneHost, public virtual INUXLocalizationListener {
    DECLARE_CLASS(TPYXManager, TComponent)
public:
    TPYXManager();
    ~TPYXManager() override;

    TPYXScene* AddCustomForm(const UnicodeString& AName);
    // Only binding clients: a skin file never makes other components.
    TComponent* AddCustomProvider(const UnicodeString& AName, TClass AClass);
    // Every visual item of every scene layout, depth first; EAbort ends it.
    void Enum(const TPYXSkinVisualItemEnumProc& AProc);
    TComponent* FindComponent(const UnicodeString& AName);
    TPYXForm* FindForm(const UnicodeString& AName);
    bool FindDockSite(TPYXForm* AForm, TComPtr<IPYXDockSite>& ADockSite);
    bool FindLayoutItem(const UnicodeString& AName, TPYXLayoutCustomItem*& AItem);
    // A singleton control of that name among the owner's components, else
    // among the main form's.
    bool FindControlSingleton(const UnicodeString& AName, TComponent* AOwner, TPYXControl*& AControl) override;
    // The font's height again for the text scaling factor's pixel density.
    // The name, else with 1, 2, ... appended until nothing has it.
    UnicodeString GetUniqueName(const UnicodeString& AName);
    UnicodeString GetUniqueName(TObject* AObject);

    // The display settings, the switches and "Skin" (loaded at once).
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigLoadLayout();
    void ConfigLoadLayout(TNUXIniFile* AConfig);
    void ConfigSaveLayout();
    void ConfigSaveLayout(TNUXIniFile* AConfig);

    // The document stays the caller's. A failed load still ends loaded.
    void LoadSkin(TPYXSkin* ASkin);
    // Errors are shown (when asked and the file exists) and dropped.
    void LoadSkin(const UnicodeString& AFileName, bool ACanShowErrorDialog);
    void SaveSkin(TPYXSkin* ASkin);
    void UnloadSkin();

    // Nothing while the application is being destroyed; from the last form
    // to the first.
    void SendMessageToAll(UINT AMessage, WPARAM AWParam, LPARAM ALParam, bool AImmediate = true);
    void SendMessageToForm(TPYXForm* AForm, UINT AMessage, WPARAM AWParam, LPARAM ALParam, bool AImmediate = true);
    // Removes the queued activation messages and posts a new one to all
    // forms; the manager calls it whenever the application gains or loses
    // the activation.
    void ApplicationActivated(bool AActive);

    // Skin host.
    bool AllowPerPixelTransparency() override { return FPerPixelSemitransparency; }
    bool BlurBehindEnabled() override { return FBlurSettings->Enabled(); }
    Byte BlurMaskSensitivity() override { return FBlurSettings->MaskSensitivity(); }
    bool SettingBool(const UnicodeString& AName, bool ADefault) override;
    Integer AlphaBlendPercentage() override { return FAlphaBlendPercent; }
    void CalculateScaling(Integer ADPI, Integer& ATargetDPI, Integer& ANumerator, Integer& ADenominator) override;
    TNUXSkinImageSetImage* FloatArrowImage(bool AVertical, Integer ADPI) override;

    void SetSwitch(const UnicodeString& AName, bool AValue);
    // Schema notifications 0 and 1 to the manager's components, recursively.
    void NotifySchemaReset();

    Integer LayoutCount() const { return Integer(PYXSceneLayouts().size()); }
    TPYXSceneLayout* GetLayout(Integer AIndex) const { return PYXSceneLayouts().at(size_t(AIndex)); }
    TPYXForm* MainForm() { return Forms().empty() ? nullptr : Forms().front(); }
    TPYXSkinTheme* SkinTheme() const { return FSkinTheme; }
    TPYXBlurSettings* BlurSettings() const { return FBlurSettings; }
    const TNUXColorSchema& ColorSchema() const { return FColorSchema; }
    void SetColorSchema(const TNUXColorSchema& AValue) { FColorSchema = AValue; }
    bool CompatibilityMode() const { return FCompatibilityMode; }
    void SetCompatibilityMode(bool AValue) { FCompatibilityMode = AValue; }
    bool PerPixelSemitransparency() const { return FPerPixelSemitransparency; }
    void SetPerPixelSemitransparency(bool AValue);
    TPYXFormAlphaBlendOptions AlphaBlendBehavior() const { return FAlphaBlendBehavior; }
    void SetAlphaBlendBehavior(TPYXFormAlphaBlendOptions AValue);
    Byte AlphaBlendPercent() const { return FAlphaBlendPercent; }
    void SetAlphaBlendPercent(Byte AValue);
    TPYXScalingFactor ScalingFactor() const { return FScalingFactor; }
    void SetScalingFactor(TPYXScalingFactor AValue);
    Integer TextScalingFactor() const override { return FTextScalingFactor; }
    // Kept within 100..500.
    void SetTextScalingFactor(Integer AValue);
    TPYXSkinDetails* SkinDetails() const { return FSkinDetails; }
    TPYXSkinFonts* SkinFonts() const { return FSkinFonts; }
    TPYXSkinManifest* SkinManifest() const { return FSkinManifest; }
    const UnicodeString& SkinFileName() const { return FSkinFileName; }
    void SetSkinFileName(const UnicodeString& AValue) { FSkinFileName = AValue; }
    bool SkinLoaded() const { return FSkinLoaded; }
    void SetSkinLoaded(bool AValue) { FSkinLoaded = AValue; }
    const TPYXSkinVersion& SkinVersion() const { return FSkinVersion; }
    void SetSkinVersion(const TPYXSkinVersion& AValue);
    TNUXComponentList* CustomForms() const { return FCustomForms; }
    TPYXCustomLocalizations* CustomLocalizations() const { return FCustomLocalizations; }
    TPYXCustomProviders* CustomProviders() const { return FCustomProviders; }
    TPYXCustomSettings* CustomSettings() const { return FCustomSettings; }
    const UnicodeString& SharedSettings() const { return FSharedSettings; }
    void SetSharedSettings(const UnicodeString& AValue) { FSharedSettings = AValue; }

    // The skin's texts of the default and the current language over the
    // program's; the texts they replace come back on Clear, so no skin's
    // texts outlive it.
    void ApplyLocalizations();
    void RestoreLocalizations();
    // The skin's texts over the reloaded language.
    void LangChanged() override;
    // Everything of the skin freed; the state "no skin".
    void Clear();

    TPYXFixupReferenceProc OnFindComponent;
    // The host's error dialog; without one load errors are dropped silently.
    std::function<void(const UnicodeString& AText)> OnErrorDialog;
    TNUXProgressEvent OnProgress;

protected:
    void ValidateRename(TComponent* AComponent, const TComponentName& ACurName,
                        const TComponentName& ANewName) override;

private:
    void BlurSettingsChanged(TObject*);
    void ApplicationActiveChanged(TObject*);

    // Tells the forms of the application's activation; nil when the manager
    // came before the application.
    TApplicationEvents* FApplicationEvents = nullptr;
    TPYXFormAlphaBlendOptions FAlphaBlendBehavior;
    Byte FAlphaBlendPercent = 100;
    TPYXScalingFactor FScalingFactor = sfAuto;
    TPYXBlurSettings* FBlurSettings;
    TNUXColorSchema FColorSchema;
    bool FCompatibilityMode = true;
    bool FPerPixelSemitransparency = true;
    TPYXSkinDetails* FSkinDetails;
    TPYXSkinFonts* FSkinFonts;
    bool FSkinLoaded = false;
    TPYXSkinManifest* FSkinManifest;
    TPYXSkinTheme* FSkinTheme;
    Integer FTextScalingFactor = 100;
    UnicodeString FSharedSettings;
    UnicodeString FSkinFileName;
    TPYXSkinVersion FSkinVersion;
    TNUXComponentList* FCustomForms;
    TPYXCustomLocalizations* FCustomLocalizations;
    TPYXCustomProviders* FCustomProviders;
    TPYXCustomSettings* FCustomSettings;
    std::vector<std::pair<UnicodeString, bool>> FSwitches;
    struct TReplacedText {
        UnicodeString Section, Key;
        bool Existed;
        UnicodeString Value;
    };
    // In the order replaced; restored last first.
    std::vector<TReplacedText> FReplacedTexts;
};

// Made on first use; the unit's shutdown frees it.
TPYXManager* SkinEngineManager();
extern const TUnit PYXManagerUnit;

class TPYXSkinLoader : public TObject {
    DECLARE_CLASS(TPYXSkinLoader, TObject)
public:
    explicit TPYXSkinLoader(TPYXManager* AManager);
    ~TPYXSkinLoader() override;
    void Load(const UnicodeString& AFileName);
    void Load(TPYXSkin* ASkin);

private:
    void Begin();
    void End();
    void LoadDocument(TPYXSkin* ASkin);
    void LoadForms(TNUXXMLNode* AForms, TPYXSchema* ASchema);
    void LoadForm(TNUXXMLNode* ANode, TPYXSchema* ASchema);
    void LoadProvider(TNUXXMLNode* ANode, TPYXSchema* ASchema);

    TPYXManager* FManager;
    bool FSavedPinnedAnimation = true;
    bool FSavedToolBarAnimation = true;
    TPYXGluedForms* FSavedGluedForms;
};

class TPYXSkinBuilder : public TObject {
    DECLARE_CLASS(TPYXSkinBuilder, TObject)
public:
    explicit TPYXSkinBuilder(TPYXManager* AManager) : FManager(AManager) {}
    void Save(TPYXSkin* ASkin);
    // MD5 over the image, image-set, schema and script files, in list order.
    static UnicodeString CalculateSkinID(TPYXSkin* ASkin);

private:
    void WriteContent(TNUXXMLDocument* ADocument, TPYXSchema* ASchema, TPYXSkin* ASkin);

    TPYXManager* FManager;
};
