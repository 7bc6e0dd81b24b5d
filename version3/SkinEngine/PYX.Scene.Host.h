#pragma once
// What skinned forms ask of the skin-engine manager: its window settings,
// its form lists and its broadcast. The manager installs its own host; until
// then the defaults hold (per-pixel semitransparency, no fading, no blur).
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"
#include "version3/SkinEngine/PYX.Skins.Utils.h"

class TWinControl;

namespace v3 {

class TPYXForm;
class TPYXFormList;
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
inline constexpr UINT PYX_WM_NOTIFY = 0x1401;
inline constexpr UINT PYX_WM_APPACTIVATE = 0x1400;
inline constexpr WPARAM PYXNotifyRedraw = 1;
inline constexpr WPARAM PYXNotifySettingsChanged = 2;
inline constexpr WPARAM PYXNotifyResizeFinished = 3;
inline constexpr WPARAM PYXNotifyReanchor = 4;
inline constexpr WPARAM PYXNotifyAfterLoad = 5;
inline constexpr WPARAM PYXNotifyBeforeUnload = 6;
inline constexpr WPARAM PYXNotifyLoaded = 7;
inline constexpr WPARAM PYXNotifyVisibilityChanged = 8;

class TPYXFormsHost {
public:
    TPYXFormsHost();
    virtual ~TPYXFormsHost();

    virtual bool PerPixelSemitransparency() { return FPerPixelSemitransparency; }
    void SetPerPixelSemitransparency(bool AValue) { FPerPixelSemitransparency = AValue; }
    virtual TPYXAlphaBlendBehavior AlphaBlendBehavior() { return FAlphaBlendBehavior; }
    void SetAlphaBlendBehavior(TPYXAlphaBlendBehavior AValue) { FAlphaBlendBehavior = AValue; }
    // 0..100.
    virtual Byte AlphaBlendPercent() { return FAlphaBlendPercent; }
    void SetAlphaBlendPercent(Byte AValue) { FAlphaBlendPercent = AValue; }

    // The blur settings stay stored, but blur behind windows exists only on
    // one Windows version: never active here.
    bool BlurEnabled() const { return FBlurEnabled; }
    void SetBlurEnabled(bool AValue) { FBlurEnabled = AValue; }
    Byte BlurMaskSensitivity() const { return FBlurMaskSensitivity; }
    void SetBlurMaskSensitivity(Byte AValue) { FBlurMaskSensitivity = AValue; }
    bool IsBlurActive() const { return false; }

    // The version of the loaded skin; forms pinned to their master stretch
    // along it from 350.0 on.
    virtual TPYXSkinVersion SkinVersion() { return TPYXSkinVersion::Make(350, 1); }

    // The skin theme the manager owns; none without a manager.
    virtual TPYXSkinTheme* Theme() { return nullptr; }

    // A custom form of the skin's form list.
    virtual bool IsCustomForm(TPYXForm* AForm) { return false; }
    // The first form of Forms offering a dock site for AForm.
    virtual bool FindDockSite(TPYXForm* AForm, TWinControl*& ADockSite);

    // Every live form in creation order (the first is the main form), and
    // the forms that are toolbars now.
    TPYXFormList* Forms() const { return FForms; }
    TPYXFormList* ToolbarForms() const { return FToolbarForms; }
    TPYXForm* GetMainForm() const;

    // To every form, the last first: sent when AImmediate, else posted.
    void SendMessageToAll(UINT AMsg, WPARAM AWParam, LPARAM ALParam, bool AImmediate);

private:
    bool FPerPixelSemitransparency = true;
    TPYXAlphaBlendBehavior FAlphaBlendBehavior;
    Byte FAlphaBlendPercent = 100;
    bool FBlurEnabled = false;
    Byte FBlurMaskSensitivity = 128;
    TPYXFormList* FForms;
    TPYXFormList* FToolbarForms;
};

// The installed host, else one with the defaults (made on first use).
TPYXFormsHost& PYXFormsHost();
// nil puts the defaults back; the caller keeps ownership. Answers the host
// installed before.
TPYXFormsHost* PYXSetFormsHost(TPYXFormsHost* AHost);

} // namespace v3
