#pragma once
// The emulated player of the preview: it installs the emulators, makes the
// master scenes whose actions, menus and providers a skin's bindings find by
// name, fills in the demo playlists and switches the demo between stopped,
// paused and playing.
#include "MusicLibrary/ORVO.MusicLibrary.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "SkinEditor/ORVOSE.Providers.Emulators.h"
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Providers/PYX.Providers.FileInfo.h"
#include "SkinEngine/Runtime/PYX.Scene.h"

// Clears the process-wide emulator at shutdown.
extern const TUnit ORVOSEProvidersUnit;

// The master scenes, in the order they are made: a skin saved in the editor
// holds a form of each, the main form first.
inline constexpr const char16_t* ORVOSEMasterSceneNames[] = {u"ORVOMainForm", u"DropWheel", u"TrayControl", u"QFI"};

class TORVOSEProviders {
public:
    TORVOSEProviders() = delete;

    // The main window calls these three in this order while it is made.
    static void InitializeEmulators();
    static void RegisterMasterForms();
    static void InitializeDemoData();
    // While the main window goes: unhooks the player emulator.
    static void FinalizeEmulators();

    static void SwitchPlaybackMode(TGUVPlaybackState AState);
    static void SetDemoPlaying(bool AValue);
    static bool DemoPlaying();
    // nil before InitializeEmulators.
    static IORVOSEPlayerEmulator* PlayerEmulator();
    // nil while the demo is stopped.
    static TORVOSEVisualPlugin* VisualPlugin();
    // The demo library; nil outside InitializeEmulators .. FinalizeEmulators.
    static TORVOMusicLibrary* MusicLibrary();

    // The value texts of the sound-effect sliders (tags 4099 .. 4108).
    static void GetSliderValueText(TObject* ASender, UnicodeString& AText, Single APosition);
};

// The scenes are each generation's own scene classes; version 3 has the same ones over its engine.
// "ORVOMainForm": its float arrows are the skin theme's.
class TORVOSEMainFormScene : public TPYXMainScene {
    DECLARE_CLASS(TORVOSEMainFormScene, TPYXMainScene)
public:
    using TPYXMainScene::TPYXMainScene;
    TNUXSkinImageSet* FloatArrow() const;
    void SetFloatArrow(TNUXSkinImageSet* AValue);
    TNUXSkinImageSet* FloatArrowVert() const;
    void SetFloatArrowVert(TNUXSkinImageSet* AValue);
};

// A drop-wheel button exists once in a skin.
class TORVODropWheelButton : public TPYXButton {
    DECLARE_CLASS(TORVODropWheelButton, TPYXButton)
public:
    explicit TORVODropWheelButton(TComponent* AOwner);
};

// "DSPPluginInfo": no plug-in in the preview.
class TORVOSEDSPPluginInfoProvider : public TPYXCustomProvider {
    DECLARE_CLASS(TORVOSEDSPPluginInfoProvider, TPYXCustomProvider)
public:
    explicit TORVOSEDSPPluginInfoProvider(TComponent* AOwner);
};

// "prvBookmarks": a bookmarks button that opens nothing.
class TORVOSEBookmarkMenuProvider : public TPYXCustomProvider,
                                    public virtual IPYXBindingServiceHint,
                                    public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TORVOSEBookmarkMenuProvider, TPYXCustomProvider)
public:
    explicit TORVOSEBookmarkMenuProvider(TComponent* AOwner);
    void GetHint(UnicodeString& AHint) override { AHint = u"Bookmarks"; }
    bool MenuCanShow(bool AAtPoint) override;
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) override;
};

// The main form's "Minimize": nothing to minimise in the preview.
class TORVOSESceneServiceActionMinimize : public TPYXSceneBindingCustomActionService,
                                          public virtual IPYXBindingServiceMenu {
    DECLARE_CLASS(TORVOSESceneServiceActionMinimize, TPYXSceneBindingCustomActionService)
public:
    using TPYXSceneBindingCustomActionService::TPYXSceneBindingCustomActionService;
    bool DoExecute() override { return true; }
    bool DataGetAsBoolean() override;
    bool MenuCanShow(bool AAtPoint) override;
    bool MenuShow(bool AAtPoint, const TPoint& APoint, TComponent* AComponent, const TRect& AControlRect) override;
};

// The tray control's services; their owner is the tray-control scene.
class TORVOSETrayControlService : public TPYXBindingProviderCustomService,
                                  public virtual IPYXBindingServiceHint,
                                  public virtual IPYXBindingServiceAccessibility,
                                  public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TORVOSETrayControlService, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    TPYXScene* Owner() const { return static_cast<TPYXScene*>(FOwner); }
    bool IsAccessible() override { return true; }
    void Execute() override {}
};

class TORVOSETrayControlServiceRestore : public TORVOSETrayControlService {
    DECLARE_CLASS(TORVOSETrayControlServiceRestore, TORVOSETrayControlService)
public:
    using TORVOSETrayControlService::TORVOSETrayControlService;
    void GetHint(UnicodeString& AHint) override { AHint = u"Restore from tray"; }
};

class TORVOSETrayControlServicePinChildren : public TORVOSETrayControlService,
                                             public virtual IPYXBindingServiceDataBoolean {
    DECLARE_CLASS(TORVOSETrayControlServicePinChildren, TORVOSETrayControlService)
public:
    using TORVOSETrayControlService::TORVOSETrayControlService;
    // Only while the tray control has child forms.
    bool IsAccessible() override;
    bool DataGetAsBoolean() override { return true; }
    void GetHint(UnicodeString& AHint) override { AHint = u"FloatPart fixed: True"; }
};

// "prvQFI": the quick file information of the playing file, with actions
// that a player's window would offer.
class TORVOSEQuickFileInfoProvider : public TPYXProviderFileInfo, public virtual IPYXBindingClient {
    DECLARE_CLASS(TORVOSEQuickFileInfoProvider, TPYXProviderFileInfo)
public:
    // Follows "prvPlayingFileInfo" from the start.
    explicit TORVOSEQuickFileInfoProvider(TComponent* AOwner);
    ~TORVOSEQuickFileInfoProvider() override;

    void PinChanged(TComponent* ASender, const UnicodeString& APinName) override;
    // The file the copy action puts on the clipboard: a virtual file's
    // container; empty without file information or for a URL.
    UnicodeString CopyableFileName();

protected:
    void FileInfoChanged() override;
};

class TORVOSEQuickFileInfoProviderServiceAction : public TPYXBindingProviderCustomService,
                                                  public virtual IPYXBindingServiceHint,
                                                  public virtual IPYXBindingServiceAccessibility,
                                                  public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceAction, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    TORVOSEQuickFileInfoProvider* Owner() const { return static_cast<TORVOSEQuickFileInfoProvider*>(FOwner); }
    // The pin this service is registered under.
    UnicodeString PinName() const;
    void GetHint(UnicodeString& AHint) override { AHint = PinName(); }
    bool IsAccessible() override { return Owner()->FileInfoAssigned(); }
    void Execute() override { DoExecute(); }
    // The accessibility, as the action answers it.
    virtual bool DoExecute() = 0;
};

class TORVOSEQuickFileInfoProviderServiceActionClose : public TORVOSEQuickFileInfoProviderServiceAction {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionClose, TORVOSEQuickFileInfoProviderServiceAction)
public:
    using TORVOSEQuickFileInfoProviderServiceAction::TORVOSEQuickFileInfoProviderServiceAction;
    bool IsAccessible() override { return true; }
    bool DoExecute() override { return true; }
};

// Copy and edit of the information do nothing in the preview.
class TORVOSEQuickFileInfoProviderServiceActionCopyInfo : public TORVOSEQuickFileInfoProviderServiceAction {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyInfo, TORVOSEQuickFileInfoProviderServiceAction)
public:
    using TORVOSEQuickFileInfoProviderServiceAction::TORVOSEQuickFileInfoProviderServiceAction;
    bool DoExecute() override { return Owner()->FileInfoAssigned(); }
};

class TORVOSEQuickFileInfoProviderServiceActionEditInfo : public TORVOSEQuickFileInfoProviderServiceActionCopyInfo {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionEditInfo, TORVOSEQuickFileInfoProviderServiceActionCopyInfo)
public:
    using TORVOSEQuickFileInfoProviderServiceActionCopyInfo::TORVOSEQuickFileInfoProviderServiceActionCopyInfo;
};

// Puts an existing file on the clipboard as a file list.
class TORVOSEQuickFileInfoProviderServiceActionCopyFile : public TORVOSEQuickFileInfoProviderServiceAction {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyFile, TORVOSEQuickFileInfoProviderServiceAction)
public:
    using TORVOSEQuickFileInfoProviderServiceAction::TORVOSEQuickFileInfoProviderServiceAction;
    bool IsAccessible() override { return !Owner()->CopyableFileName().empty(); }
    bool DoExecute() override;
};

// The name part of the file, with the full name as its hint.
class TORVOSEQuickFileInfoProviderServiceActionFileName : public TORVOSEQuickFileInfoProviderServiceActionCopyFile,
                                                          public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TORVOSEQuickFileInfoProviderServiceActionFileName, TORVOSEQuickFileInfoProviderServiceActionCopyFile)
public:
    using TORVOSEQuickFileInfoProviderServiceActionCopyFile::TORVOSEQuickFileInfoProviderServiceActionCopyFile;
    bool DoExecute() override { return IsAccessible(); }
    void DataGetAsText(UnicodeString& AText) override;
    void GetHint(UnicodeString& AHint) override;
};
