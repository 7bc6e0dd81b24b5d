#pragma once
// The master scenes of the preview: "ORVOMainForm" with the actions, popup
// menus and providers that a skin's bindings find by name, "DropWheel" with
// its buttons, "TrayControl" with its services, "QFI" and the menu-style
// form "ContextMenu", all owned by the application object. The small
// providers and scene services that only the preview has live here too.
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/SkinEditor/PYX.Providers.PlayerState.h"
#include "version3/SkinEngine/PYX.Controls.Buttons.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {

// The master scenes in the order they are made.
inline constexpr const char16_t* ORVOSEMasterFormNames[] = {u"ORVOMainForm", u"DropWheel", u"TrayControl", u"QFI",
                                                             u"ContextMenu"};

// The effect sliders' texts by their Tag (4099..4108); any other sender
// keeps the slider's own text.
void FormatEffectSliderValue(TObject* ASender, UnicodeString& AText, Single AValue);

// The scenes are each generation's own scene classes; version 4 has the same ones over its engine.
// "ORVOMainForm": its floating arrows are the running skin's theme's.
class TPYXMainFormScene : public TPYXScene {
    DECLARE_CLASS(TPYXMainFormScene, TPYXScene)
public:
    using TPYXScene::TPYXScene;
    TNUXSkinImage* FloatArrow() const;
    // Assigned into the theme's image.
    void SetFloatArrow(TNUXSkinImage* AValue);
    TNUXSkinImage* FloatArrowVert() const;
    void SetFloatArrowVert(TNUXSkinImage* AValue);
};

// "DSPPluginInfo": the preview has no sound-effect plug-in.
class TORVOSEDSPPluginInfoProvider : public TPYXCustomProvider {
    DECLARE_CLASS(TORVOSEDSPPluginInfoProvider, TPYXCustomProvider)
public:
    explicit TORVOSEDSPPluginInfoProvider(TComponent* AOwner);
};

// "prvBookmarks": a bookmarks menu button that opens nothing.
class TORVOSEBookmarkMenuProvider : public TPYXCustomProvider,
                                    public virtual IPYXBindingServiceHint,
                                    public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TORVOSEBookmarkMenuProvider, TPYXCustomProvider)
public:
    explicit TORVOSEBookmarkMenuProvider(TComponent* AOwner);
    UnicodeString GetHint() override { return u"Bookmarks"; }
    // The left button's menu only.
    bool MenuCanShow(TMouseButton AButton) override { return AButton == mbLeft; }
    void MenuShow(TMouseButton, const TPoint&, const TRect&) override {}
};

// The main form's "Minimize": nothing to minimise in the preview.
class TORVOSESceneServiceActionMinimize : public TPYXSceneBindingCustomService,
                                          public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TORVOSESceneServiceActionMinimize, TPYXSceneBindingCustomService)
public:
    using TPYXSceneBindingCustomService::TPYXSceneBindingCustomService;
    void Execute() override {}
    // While the application's main window is minimized.
    bool DataGetAsBoolean() override;
    // The right button's menu only.
    bool MenuCanShow(TMouseButton AButton) override { return AButton == mbRight; }
    void MenuShow(TMouseButton, const TPoint&, const TRect&) override {}
};

// The tray control's services, owned by its scene; executing does nothing.
class TORVOSETrayControlService : public TPYXBindingProviderCustomService,
                                  public virtual IPYXBindingServiceHint,
                                  public virtual IPYXBindingServiceActionAccessibility,
                                  public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TORVOSETrayControlService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    bool IsAccessible() override { return true; }
    void Execute() override {}
};

class TORVOSETrayControlServiceRestore : public TORVOSETrayControlService {
    DECLARE_CLASS(TORVOSETrayControlServiceRestore, TORVOSETrayControlService)
public:
    using TORVOSETrayControlService::TORVOSETrayControlService;
    UnicodeString GetHint() override { return u"Restore from tray"; }
};

class TORVOSETrayControlServicePinChildren : public TORVOSETrayControlService,
                                             public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TORVOSETrayControlServicePinChildren, TORVOSETrayControlService)
public:
    using TORVOSETrayControlService::TORVOSETrayControlService;
    UnicodeString GetHint() override { return u"FloatPart fixed: True"; }
    // While the scene has a child form.
    bool IsAccessible() override;
    bool DataGetAsBoolean() override { return true; }
};

// A drop-wheel button exists once in a skin and carries no links of its
// own: each time the schema tells it a load begins, it drops them.
class TORVODropWheelButton : public TPYXButton, public virtual IPYXSchemaNotify {
    DECLARE_CLASS(TORVODropWheelButton, TPYXButton)
public:
    explicit TORVODropWheelButton(TComponent* AOwner);
    void BeforeSchemaLoad() override;
};

} // namespace v3
