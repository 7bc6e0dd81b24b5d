#include "SkinEditor/ORVOSE.Providers.h"

#include <cmath>

#include "Core/ORVO.Core.h"
#include "Media/KUB.FileInfo.Formatter.h"
#include "Media/ORVO.FileManager.FileURI.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "SkinEditor/Dialogs/ORVOSE.ContextMenu.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.h"
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "SkinEngine/Providers/PYX.Providers.Actions.h"
#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"
#include "SkinEngine/Providers/PYX.Providers.MusicLibrary.h"
#include "SkinEngine/Providers/PYX.Providers.PlayerState.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEditor/ORVOSE.Providers.MusicLibrary.h"
#include "platform/vcl/Forms.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

namespace {
// FinalizeEmulators unhooks the player emulator without clearing this pointer, so it stays set
// until the unit finalizer runs or another InitializeEmulators replaces it. The same holds for the
// file library reference; the album art manager and the waveform provider are cleared as soon as
// they are unregistered.
TComPtr<TORVOSEPlayerEmulator> GPlayerEmulator;
TComPtr<TORVOSEFileLibraryEmulator> GFileLibrary;
TComPtr<TORVOSEAlbumArtManagerEmulator> GAlbumArtManager;
TComPtr<TORVOSEWaveformProvider> GWaveformProvider;
// Exists while the demo plays or pauses.
TORVOSEVisualPlugin* GVisualPlugin = nullptr;
// The preview's music library over an INI store with no file behind it.
TNUXIniFile* GMusicLibraryConfig = nullptr;
// Built on GMusicLibraryConfig, so the two are made config first and freed library first.
TORVOMusicLibrary* GMusicLibrary = nullptr;

// What the master scenes' actions and sliders call.
struct TORVOSEProvidersHandlers {
    void ActionExecute(TObject* ASender);
    void SliderValueText(TObject* ASender, UnicodeString& AText, Single APosition)
    {
        TORVOSEProviders::GetSliderValueText(ASender, AText, APosition);
    }
};
// Actions and sliders store the address of this object in their events, so it has to outlive the
// scenes. It holds no data, and constinit makes it ready before any dynamic initialization runs.
constinit TORVOSEProvidersHandlers GHandlers;

// RegisterMainFormItems makes one action per name. Bindings look these up by exact name, so a
// changed or dropped entry breaks the skins that refer to it. The few that control the demo get
// their tag from MasterActionTag.
constexpr const char16_t* MasterActionNames[] = {
    u"acFormsTogglePlaylistVisibility", u"acFormsToggleTrayControlVisibility", u"acHelp", u"acMainAbout",
    u"acMainAddFiles", u"acMainAddFolder", u"acMainAddPlaylist", u"acMainAddURL", u"acMainBookmarksManager",
    u"acMainDSPManager", u"acMainDSPManagerCrossMixing", u"acMainDSPManagerEQ", u"acMainDSPManagerSilenceRemover",
    u"acMainDSPManagerSoundEffects", u"acMainDSPManagerVolumeNormalization", u"acMainExit", u"acMainMinimize",
    u"acMainOpenFiles", u"acMainOpenFolder", u"acMainOpenFolderInNewPlaylist", u"acMainOpenPlaylist",
    u"acMLAddFiles", u"acMLGroupingTreeDeleteSelected", u"acMLPlaySelectedFiles", u"acMLReloadTagsForAllFiles",
    u"acMLReloadTagsForSelectedFiles", u"acMLSendFilesToActivePlaylist", u"acMLTableDeleteSelected",
    u"acMLTableDeleteSelectedPhysically", u"acMLTableFileFolder", u"acMLTableFocusedItemShowQTE",
    u"acOptionHotkeys", u"acOptionLangs", u"acOptionPlugins", u"acOptions", u"acOptionShutdown", u"acOptionSkins",
    u"acPlayableFileCopyFileToClipboard", u"acPlayableFileCopyInfoToClipboard", u"acPlayableFileCopyToLastPath",
    u"acPlayableFileDeletePhysically", u"acPlayableFileFindInML", u"acPlayableFileFolder",
    u"acPlayableFileMoveToLastPath", u"acPlayableFileSetMark0", u"acPlayableFileSetMark1",
    u"acPlayableFileSetMark2", u"acPlayableFileSetMark3", u"acPlayableFileSetMark4", u"acPlayableFileSetMark5",
    u"acPlayableFileShowFileInfo", u"acPlayableFileShowFileInfoAtCursor", u"acPlayableFileShowQTE",
    u"acPlayableFileToggleSwitchInPlaylist", u"acPlayerJumpToTime", u"acPlayerNextTrack", u"acPlayerPause",
    u"acPlayerPlay", u"acPlayerPlayPause", u"acPlayerPrevTrack", u"acPlayerCrossMixing", u"acPlayerRepeatPartAB",
    u"acPlayerSeekBackward", u"acPlayerSeekForward", u"acPlayerStop", u"acPlayerStopAtEnd",
    u"acPlayerPauseOnNextTrack", u"acPlayerVolumeDown", u"acPlayerVolumeUp", u"acPlaylistAddSelectedToBookmarks",
    u"acPlaylistAddSelectedToQueue", u"acPlaylistClose", u"acPlaylistCloseOthers",
    u"acPlaylistCopySelectedToClipboard", u"acPlaylistDeleteAll", u"acPlaylistDeleteDuplicates",
    u"acPlaylistDeleteNonExists", u"acPlaylistDeleteNonSelected", u"acPlaylistDeleteSelected",
    u"acPlaylistDeleteSelectedPhysically", u"acPlaylistDeleteSwitchedOff", u"acPlaylistDeleteSwitchedOffPhysically",
    u"acPlaylistFindInML", u"acPlaylistFindNewFiles", u"acPlaylistFocusedItemShowQTE",
    u"acPlaylistInsertAfterPlayingItem", u"acPlaylistManager", u"acPlaylistNew", u"acPlaylistNext",
    u"acPlaylistNextAndPlay", u"acPlaylistOpenFolderWithSelectedFile", u"acPlaylistPlayFocusedItem",
    u"acPlaylistPlayPrevious", u"acPlaylistPrev", u"acPlaylistPrevAndPlay", u"acPlaylistReloadFromPreimage",
    u"acPlaylistReloadTags", u"acPlaylistReloadTagsForSelectedFiles", u"acPlaylistRemoveSelectedFromQueue",
    u"acPlaylistRename", u"acPlaylistReverse", u"acPlaylistSave", u"acPlaylistSaveAsTrackList",
    u"acPlaylistShowPlayable", u"acPlaylistSortByArtist", u"acPlaylistSortByDuration", u"acPlaylistSortByFileName",
    u"acPlaylistSortByTitle", u"acPlaylistSortRandomize", u"acQueueClear", u"acQueueManager", u"acSearchAdvanced",
    u"acSearchQuick", u"acCopyTo", u"acMoveTo", u"acSendToAudioConverter", u"acSendToTagEditor",
    u"acUtilsAudioConverter", u"acUtilsAudioLibrary", u"acUtilsTagEditor", u"acVisualFullScreen", u"acVisualNext",
    u"acVisualNormal", u"acVisualPrev"};

// These actions toggle their own checked state and get tag 0, so executing one leaves the demo's
// playback state alone.
constexpr const char16_t* MasterAutoCheckActionNames[] = {u"acEqualizerSwitch", u"acMainStayOnTop",
                                                          u"acPlayerRepeat", u"acPlayerShuffle",
                                                          u"acPlayerVolumeMute"};

constexpr const char16_t* MasterPopupMenuNames[] = {
    u"pmAdd",          u"pmDelete",      u"pmDisplay",        u"pmEqualizer",  u"pmJump",
    u"pmMainMenu",     u"pmManagePlaylist", u"pmMisc",        u"pmEQPresets",  u"pmOpenVariants",
    u"pmPlaylistList", u"pmPlaylistMain", u"pmPlaylistTabs",  u"pmQuickOptions", u"pmSorting",
    u"pmStopOptions",  u"pmTray",        u"pmUtilities",      u"pmMLDelete",   u"pmMLGroupingPresets",
    u"pmMLGroupingTree", u"pmMLMainMenu", u"pmMLMisc",        u"pmMLTable",    u"pmMLTableViews"};

// Tags of the actions that drive the demo.
enum : NativeInt { ActionTagStop = 1, ActionTagPlay = 2, ActionTagPlayPause = 3 };

// The tag travels with the provider and is what GetSliderValueText switches on to choose a unit.
// Adding a slider therefore means extending both this table and that switch, including its range
// check.
struct TMasterSlider {
    const char16_t* Name;
    NativeInt Tag;
};
// Tags don't follow the table order: prvPitch has 4105 and prvReverb 4104. Tag 4099 is missing
// here because it belongs to prvBalance, which is made separately for its own position range.
constexpr TMasterSlider MasterEffectSliders[] = {{u"prvChorus", 4100},  {u"prvEcho", 4101},   {u"prvEnhancer", 4102},
                                                 {u"prvFlanger", 4103}, {u"prvPitch", 4105},  {u"prvReverb", 4104},
                                                 {u"prvSpeed", 4106},   {u"prvTempo", 4107},  {u"prvTrueBass", 4108}};

constexpr const char16_t* DropWheelButtonNames[] = {u"DropWheel_OK",  u"DropWheel_RND", u"DropWheel_TOP",
                                                    u"DropWheel_CUR", u"DropWheel_BTM", u"DropWheel_Cancel"};

constexpr Integer DemoPlaylistCount = 5;
constexpr Integer DemoPlaylistItems = 10;

// The owner given here frees the component later, so callers may ignore the returned pointer. The
// name is what later FindComponent lookups rely on, and it is set after construction because the
// constructor takes just the owner.
template <class T>
T* CreateNamed(TComponent* AOwner, const UnicodeString& AName)
{
    T* component = New<T>(AOwner);
    component->SetName(AName);
    return component;
}

TPYXAction* CreateSceneAction(TComponent* AScene, const UnicodeString& AName, bool AFlashing, NativeInt ATag)
{
    // The concrete class is picked here, while the rest of the set-up works through the common
    // TPYXAction pointer.
    TPYXAction* action = AFlashing ? CreateNamed<TPYXFlashingAction>(AScene, AName)
                                   : CreateNamed<TPYXAction>(AScene, AName);
    action->SetOnExecute(TNotifyEvent(&GHandlers, &TORVOSEProvidersHandlers::ActionExecute));
    action->SetTag(ATag);
    return action;
}

// Maps an action name to the command that ActionExecute runs. Pause and play/pause share one tag,
// so both act as a toggle: from a paused or stopped demo, acPlayerPause starts playing. Names not
// listed give 0, which ActionExecute ignores.
NativeInt MasterActionTag(std::u16string_view AName)
{
    if (AName == u"acPlayerStop")
        return ActionTagStop;
    if (AName == u"acPlayerPlay")
        return ActionTagPlay;
    if (AName == u"acPlayerPause" || AName == u"acPlayerPlayPause")
        return ActionTagPlayPause;
    return 0;
}

// Fills the main scene with what bindings look up by name. It must run before the playlist control
// is set up in RegisterMasterForms, which looks for pmPlaylistMain among the menus made here.
void RegisterMainFormItems(TPYXScene* AScene)
{
    for (const char16_t* name : MasterActionNames) {
        const NativeInt tag = MasterActionTag(name);
        // The tag doubles as the test for the flashing class: acPlayerStop is the one name that
        // yields ActionTagStop, so it alone becomes a TPYXFlashingAction.
        CreateSceneAction(AScene, name, tag == ActionTagStop, tag);
    }
    for (const char16_t* name : MasterAutoCheckActionNames)
        CreateSceneAction(AScene, name, false, 0)->SetAutoCheck(true);
    for (const char16_t* name : {u"acPlayerRadioCapture", u"acPlayerRadioCaptureSingleTrack"}) {
        // These need their own action class, so they bypass CreateSceneAction and have the handler
        // attached by hand. No playback tag is set on them.
        auto* action = CreateNamed<TPYXRadioCapAction>(AScene, name);
        action->SetAutoCheck(true);
        action->SetOnExecute(TNotifyEvent(&GHandlers, &TORVOSEProvidersHandlers::ActionExecute));
    }
    for (const char16_t* name : MasterPopupMenuNames)
        CreateNamed<TNUXPopupMenu>(AScene, name);

    CreateNamed<TORVOSEDSPPluginInfoProvider>(AScene, u"DSPPluginInfo");
    CreateNamed<TORVOSEBookmarkMenuProvider>(AScene, u"prvBookmarks");
    CreateNamed<TPYXProviderEqualizer>(AScene, u"prvEqualizer");
    CreateNamed<TORVOSEQuickFileInfoProvider>(AScene, u"prvQFI");
    CreateNamed<TORVOSEVisualProvider>(AScene, u"prvVisual");
    for (const TMasterSlider& slider : MasterEffectSliders) {
        auto* provider = CreateNamed<TPYXProviderSlider>(AScene, slider.Name);
        provider->SetTag(slider.Tag);
        // The text shown for a position comes from GetSliderValueText, which recognises the slider
        // by the tag set just before.
        provider->OnGetFormattedValue =
            TPYXProviderSliderGetHintEvent(&GHandlers, &TORVOSEProvidersHandlers::SliderValueText);
    }
    auto* balance = CreateNamed<TPYXProviderSlider>(AScene, u"prvBalance");
    balance->SetTag(4099);
    balance->OnGetFormattedValue = TPYXProviderSliderGetHintEvent(&GHandlers, &TORVOSEProvidersHandlers::SliderValueText);
    // Balance runs from -1 (left) to 1 (right) with 0 in the middle; GetSliderValueText turns the
    // sign into a side and the magnitude into a percentage.
    balance->SetPositionMax(1);
    balance->SetPositionMin(-1);
    CreateNamed<TPYXProviderPlayerState>(AScene, u"prvPlayerState")->SetPositionMax(320);
    CreateNamed<TPYXProviderVolume>(AScene, u"prvVolume")->SetPosition(1);
    CreateNamed<TPYXProviderSystemTime>(AScene, u"prvSystemTime")->SetValue(Now());
    CreateNamed<TPYXProviderTime>(AScene, u"prvSleepTime")->SetValue(Now());
}

// The music library's views, by class name: their classes come with the
// music-library controls. Both show the demo library's active source.
void CreateLibraryControl(TPYXScene* AScene, const UnicodeString& AName, const UnicodeString& AClassName)
{
    // The class is found by its registered name, which spares this unit a direct dependency on the
    // concrete control. If nothing is registered under that name, the control is left out of the
    // scene and no error is raised.
    TClass cls = GetClass(AClassName);
    if (!cls)
        return;
    auto* control = static_cast<TComponent*>(CreateObject(cls, AScene));
    control->SetName(AName);
    // Without a demo library the control is still created and named, so bindings can find it, but
    // it has no data source. This is why InitializeEmulators has to come before
    // RegisterMasterForms.
    if (auto* view = dynamic_cast<TPYXMusicLibraryCustomControl*>(control); view && GMusicLibrary)
        view->SetDataController(GMusicLibrary->ActiveDataSource());
}

// Loads the demo tag into the playing-file provider, if there is one. It runs once from
// InitializeDemoData and again whenever SetDemoPlaying flips the flag, but not on a change between
// playing and paused.
void InitializePlayingFileInfo()
{
    if (TPYXProviderPlayingFileInfo* playing = TPYXProviderPlayingFileInfo::Instance()) {
        TKUBFileInfoPreview demo;
        playing->LoadFileInfoFromTag(&demo);
    }
}

// Adds the playlists "Playlist 1" to "Playlist 5", offering ten demo entries to each. It then
// gives some items a playing, marked or dead state, so that a skin's different item looks can be
// seen without real files.
void CreateDemoPlaylists()
{
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    TKUBFileInfoPreview demo;
    for (Integer n = 1; n <= DemoPlaylistCount; ++n) {
        TORVOPlaylistStorage* storage = controller->AddStorage(u"Playlist " + IntToStr(n), true);
        TNUXStringList files;
        for (Integer i = 0; i < DemoPlaylistItems; ++i) {
            // Each entry gets a separate clone wrapped in its own keeper, so entries don't share
            // one file information object. The file name is read while the keeper is still in
            // scope.
            TKUBCustomFileInfo* clone = demo.Clone();
            TComPtr<IKUBFileInfo> keeper(New<TKUBFileInfoKeeper>(clone));
            files.Add(clone->FileName(), nullptr, keeper.Get());
        }
        storage->AddNoExpand(&files, {}, -1, 0);
        // Items 0 to 3 are addressed by index below, so at least four must exist. The test uses
        // the storage's own count, not DemoPlaylistItems, and so still holds if fewer entries
        // arrive than were offered.
        if (storage->ItemsCount() > 3) {
            storage->SetPlayingItem(storage->GetItem(2));
            // The general mark of 2.5 goes to the whole list first, and the lines after the loop
            // then override items 1 and 3. Reversing the order would wipe out those special marks.
            // Item 1 ends with 5.0, item 3 with 0 and the dead flag, and the others keep 2.5.
            for (Integer i = 0; i < storage->ItemsCount(); ++i)
                storage->GetItem(i)->SetMarkCache(2.5f, true);
            storage->GetItem(1)->SetMarkCache(5.0f, false);
            storage->GetItem(3)->SetMarkCache(0, false);
            storage->GetItem(3)->SetFlag(pifIsDead, true);
        }
    }
}
} // namespace

// Publishes the two float arrows as named properties of the scene, although their accessors read
// and write the skin theme.
IMPLEMENT_CLASS(TORVOSEMainFormScene, [](TClassBuilder<TORVOSEMainFormScene>& c) {
    c.Property(u"FloatArrow", &TORVOSEMainFormScene::FloatArrow, &TORVOSEMainFormScene::SetFloatArrow);
    c.Property(u"FloatArrowVert", &TORVOSEMainFormScene::FloatArrowVert, &TORVOSEMainFormScene::SetFloatArrowVert);
})
IMPLEMENT_CLASS(TORVODropWheelButton)
IMPLEMENT_CLASS(TORVOSEDSPPluginInfoProvider)
IMPLEMENT_CLASS(TORVOSEBookmarkMenuProvider, [](TClassBuilder<TORVOSEBookmarkMenuProvider>& c) {
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceMenu>();
})
IMPLEMENT_CLASS(TORVOSESceneServiceActionMinimize, [](TClassBuilder<TORVOSESceneServiceActionMinimize>& c) {
    c.Implements<IPYXBindingServiceMenu>();
})
IMPLEMENT_CLASS(TORVOSETrayControlService, [](TClassBuilder<TORVOSETrayControlService>& c) {
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceAccessibility>();
    c.Implements<IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TORVOSETrayControlServiceRestore)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProvider,
                [](TClassBuilder<TORVOSEQuickFileInfoProvider>& c) { c.Implements<IPYXBindingClient>(); })
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceAction,
                [](TClassBuilder<TORVOSEQuickFileInfoProviderServiceAction>& c) {
                    c.Implements<IPYXBindingServiceHint>();
                    c.Implements<IPYXBindingServiceAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionClose)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyInfo)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionEditInfo)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionCopyFile)
IMPLEMENT_CLASS(TORVOSEQuickFileInfoProviderServiceActionFileName,
                [](TClassBuilder<TORVOSEQuickFileInfoProviderServiceActionFileName>& c) {
                    c.Implements<IPYXBindingServiceDataText>();
                })
IMPLEMENT_CLASS(TORVOSETrayControlServicePinChildren, [](TClassBuilder<TORVOSETrayControlServicePinChildren>& c) {
    c.Implements<IPYXBindingServiceDataBoolean>();
})

namespace {
// Over this generation's binding services, as version 3's over its own.
// "DSPPluginInfo"/"Action" and, with a text, "Info".
class TORVOSEDSPPluginInfoProviderServiceAction : public TPYXBindingProviderCustomService,
                                                  public virtual IPYXBindingServiceAccessibility,
                                                  public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TORVOSEDSPPluginInfoProviderServiceAction, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // Reporting itself as not accessible, together with an empty Execute, stands for a player that
    // has no plug-in loaded.
    bool IsAccessible() override { return false; }
    void Execute() override {}
};

class TORVOSEDSPPluginInfoProviderServiceInfo : public TORVOSEDSPPluginInfoProviderServiceAction,
                                                public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TORVOSEDSPPluginInfoProviderServiceInfo, TORVOSEDSPPluginInfoProviderServiceAction)
public:
    using TORVOSEDSPPluginInfoProviderServiceAction::TORVOSEDSPPluginInfoProviderServiceAction;
    // The text is fixed. Accessibility and the empty Execute are inherited, so this pin supplies a
    // caption but still counts as not accessible.
    void DataGetAsText(UnicodeString& AText) override { AText = u"No Plugin"; }
};
} // namespace

IMPLEMENT_CLASS(TORVOSEDSPPluginInfoProviderServiceAction,
                [](TClassBuilder<TORVOSEDSPPluginInfoProviderServiceAction>& c) {
                    c.Implements<IPYXBindingServiceAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TORVOSEDSPPluginInfoProviderServiceInfo, [](TClassBuilder<TORVOSEDSPPluginInfoProviderServiceInfo>& c) {
    c.Implements<IPYXBindingServiceDataText>();
})

const TUnit ORVOSEProvidersUnit{"ORVOSE.Providers", nullptr, [] {
                                    // Last clean-up for the process. After FinalizeEmulators
                                    // several of these pointers are already null, and clearing
                                    // them again does no harm. The library still goes before its
                                    // configuration, for cases where that method did not run.
                                    GPlayerEmulator = nullptr;
                                    GFileLibrary = nullptr;
                                    GAlbumArtManager = nullptr;
                                    GWaveformProvider = nullptr;
                                    ORVOSESetDemoPlayingFlag(false);
                                    ORVOSEReleaseDefaultCoverImage();
                                    FreeAndNil(GMusicLibrary);
                                    FreeAndNil(GMusicLibraryConfig);
                                }};

// --- The set-up ------------------------------------------------------------------

void TORVOSEProviders::InitializeEmulators()
{
    // Hooks are asked newest first: the emulator answers before the others.
    TORVOCore* core = CoreInstance();
    // The emulator is stored in the global before it is hooked, because FinalizeEmulators needs
    // the same pointer to unhook it and SwitchPlaybackMode needs it to change the state.
    GPlayerEmulator = MakeCom<TORVOSEPlayerEmulator>();
    core->Dispatcher()->Hook(GPlayerEmulator.Get());
    GAlbumArtManager = MakeCom<TORVOSEAlbumArtManagerEmulator>();
    core->RegisterService(static_cast<IORVOAlbumArtManager*>(GAlbumArtManager.Get()));
    GWaveformProvider = MakeCom<TORVOSEWaveformProvider>();
    // The interface ID and the cast pointer must match those in the UnregisterExtension call in
    // FinalizeEmulators, or the registration would not be found again.
    core->RegisterExtension(IORVOServiceWaveform::IID,
                            static_cast<IORVOExtensionWaveformProvider*>(GWaveformProvider.Get()));
    GFileLibrary = MakeCom<TORVOSEFileLibraryEmulator>();
    if (FileManagerAssigned())
        FileManagerInstance()->SetMusicLibrary(GFileLibrary.Get());
    // No file name is given, so the library's settings have no file behind them and the preview
    // leaves the user's real library configuration alone.
    GMusicLibraryConfig = New<TNUXIniFile>();
    GMusicLibrary = New<TORVOMusicLibrary>(GMusicLibraryConfig, TORVOSEMLDataStorage::StaticClass());
    // The manager is owned by the library, so no pointer is kept here; it is destroyed together
    // with GMusicLibrary.
    New<TPYXMusicLibraryManager>(GMusicLibrary);
    // The source is refreshed now, ahead of RegisterMasterForms, where CreateLibraryControl hands
    // this same source to the views.
    if (TORVOMusicLibraryDataSource* source = GMusicLibrary->ActiveDataSource())
        source->Refresh();
}

// Undoes InitializeEmulators and RegisterMasterForms. The scenes go first: their library views
// point at a data source of GMusicLibrary, and stopping the demo on the way out still uses the
// player emulator. Each later step has its own guard, so the method also copes with a set-up that
// never ran or with a core that is already gone.
void TORVOSEProviders::FinalizeEmulators()
{
    // The master scenes go with the window that made them (the visual
    // provider stops the demo as it goes), and a later set-up in the same
    // core starts afresh.
    if (TPYXManager* manager = SkinEngineManager())
        for (const char16_t* name : ORVOSEMasterSceneNames)
            Free(manager->FindComponent(name));
    // The context menu is owned by Application and not by the skin manager, so the loop over the
    // scene names does not reach it.
    if (Application)
        Free(Application->FindComponent(TORVOSEContextMenu::SFormName));
    TORVOCore* core = CoreInstance();
    if (core && GPlayerEmulator && core->Dispatcher())
        core->Dispatcher()->Unhook(GPlayerEmulator.Get());
    if (core && GAlbumArtManager)
        core->UnregisterService(static_cast<IORVOAlbumArtManager*>(GAlbumArtManager.Get()));
    if (core && GWaveformProvider)
        core->UnregisterExtension(IORVOServiceWaveform::IID,
                                  static_cast<IORVOExtensionWaveformProvider*>(GWaveformProvider.Get()));
    // Released only after the core has been told to drop them, since the calls above need the
    // pointers.
    GAlbumArtManager = nullptr;
    GWaveformProvider = nullptr;
    // With the library goes its manager provider.
    FreeAndNil(GMusicLibrary);
    FreeAndNil(GMusicLibraryConfig);
}

TORVOMusicLibrary* TORVOSEProviders::MusicLibrary() { return GMusicLibrary; }

// Creates the master scenes under the skin manager, which must already exist. Their names have to
// agree with ORVOSEMasterSceneNames, because FinalizeEmulators finds the scenes to free through
// that list.
void TORVOSEProviders::RegisterMasterForms()
{
    TPYXManager* manager = SkinEngineManager();
    auto* main = CreateNamed<TORVOSEMainFormScene>(manager, u"ORVOMainForm");
    main->BindingProvider()->RegisterService(u"Minimize", New<TORVOSESceneServiceActionMinimize>(main));
    RegisterMainFormItems(main);
    auto* playlist = CreateNamed<TPYXPlaylist>(main, u"Playlist");
    // The lookup succeeds because RegisterMainFormItems has just created this menu in the same
    // scene. Moving the playlist ahead of that call would leave it without its popup menu.
    playlist->SetPopupMenu(static_cast<TPopupMenu*>(main->FindComponent(u"pmPlaylistMain")));
    CreateLibraryControl(main, u"MLGroupingTree", u"TPYXMusicLibraryGroupingTree");
    CreateLibraryControl(main, u"MLTable", u"TPYXMusicLibraryTable");

    auto* dropWheel = CreateNamed<TPYXScene>(manager, u"DropWheel");
    for (const char16_t* name : DropWheelButtonNames)
        CreateNamed<TORVODropWheelButton>(dropWheel, name);

    auto* tray = CreateNamed<TPYXScene>(manager, u"TrayControl");
    // Both pins use the same service class but get an instance each; the third pin has its own
    // class because it also supplies a boolean.
    tray->BindingProvider()->RegisterService(u"MinimizedToTray", New<TORVOSETrayControlServiceRestore>(tray));
    tray->BindingProvider()->RegisterService(u"RestoreFromTray", New<TORVOSETrayControlServiceRestore>(tray));
    tray->BindingProvider()->RegisterService(u"PinChildren", New<TORVOSETrayControlServicePinChildren>(tray));

    // The pointer is not kept, so the loop further down has to fetch this scene again by name
    // through the manager.
    CreateNamed<TPYXScene>(manager, u"QFI");

    // Owned by Application, unlike the scenes above, so FinalizeEmulators has to free it
    // separately.
    auto* contextMenu = New<TORVOSEContextMenu>(Application);
    // Windows from the start, as the skin's own forms get while it loads.
    for (TPYXForm* form : {static_cast<TPYXForm*>(main), static_cast<TPYXForm*>(dropWheel),
                           static_cast<TPYXForm*>(tray), manager->FindForm(u"QFI"),
                           static_cast<TPYXForm*>(contextMenu)})
        form->HandleNeeded();
}

// Registers a demo audio format if there is a file manager, then creates the playlists and loads
// the playing file's information. It expects the emulators and master scenes to be in place.
void TORVOSEProviders::InitializeDemoData()
{
    if (FileManagerAssigned())
        FileManagerInstance()->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    CreateDemoPlaylists();
    InitializePlayingFileInfo();
}

// The single place where the demo changes state. The emulator changes first, so that whatever
// reacts to the later notifications already reads the new state from it. The visualization comes
// last, because the method returns early when no visual provider exists.
void TORVOSEProviders::SwitchPlaybackMode(TGUVPlaybackState AState)
{
    if (GPlayerEmulator)
        GPlayerEmulator->ChangeState(AState);
    // A paused demo still counts as playing here. Going from play to pause therefore leaves the
    // flag as it is, and SetDemoPlaying returns without reloading the file information.
    SetDemoPlaying(AState != opsStop);

    TPYXRunningLineController* runningLine = RunningLineController();
    TPYXRunningLineAnimation* animation = runningLine->Animation();
    // The update bracket groups the animation settings into one change. The line runs left while
    // playing or paused and stands still when stopped.
    animation->BeginUpdate();
    animation->SetRunningAnimation(AState == opsStop ? rraNone : rraLeft);
    animation->SetCyclic(true);
    animation->SetShowingAnimation(rsaTop);
    animation->EndUpdate();
    runningLine->UpdateTrackingInfo(runningLine->TrackingInfo());

    // Sent on every switch, including play to pause, where SetDemoPlaying reloads nothing.
    // TORVOSEQuickFileInfoProvider listens for exactly this pin name and copies the information
    // again.
    if (TPYXProviderPlayingFileInfo* playing = TPYXProviderPlayingFileInfo::Instance())
        playing->Helper()->NotifyPinChanged(u"FileInfo");

    TORVOSEVisualProvider* visual = TORVOSEVisualProvider::Instance();
    if (!visual)
        return;
    // Pausing suspends the visualization but keeps it; the stop branch below is what destroys it.
    visual->SetSuspended(AState != opsPlay);
    if (AState == opsStop) {
        TORVOEmbeddedVisualization* visualization = visual->Visualization();
        // The provider lets go of the visualization before it is freed, so it is not left with a
        // dangling pointer. The plug-in goes last, because the visualization was built on top of
        // it.
        visual->SetVisualization(nullptr);
        Free(visualization);
        FreeAndNil(GVisualPlugin);
        return;
    }
    // The plug-in and the visualization are checked separately and reused. Play creates both, a
    // following pause merely suspends them, and the next play resumes the same pair. A provider
    // that has no visualization yet gets a new one over the existing plug-in.
    if (!GVisualPlugin)
        GVisualPlugin = New<TORVOSEVisualPlugin>();
    if (!visual->Visualization())
        visual->SetVisualization(
            New<TORVOEmbeddedVisualization>(static_cast<IORVOExtensionEmbeddedVisualization*>(GVisualPlugin)));
}

// Does nothing when the value is unchanged. Otherwise the flag is set before the file information
// is reloaded, so the reload takes place with the new state already visible.
void TORVOSEProviders::SetDemoPlaying(bool AValue)
{
    if (AValue == ORVOSEDemoPlaying())
        return;
    ORVOSESetDemoPlayingFlag(AValue);
    InitializePlayingFileInfo();
}

bool TORVOSEProviders::DemoPlaying() { return ORVOSEDemoPlaying(); }

TORVOSEVisualPlugin* TORVOSEProviders::VisualPlugin() { return GVisualPlugin; }

IORVOSEPlayerEmulator* TORVOSEProviders::PlayerEmulator() { return GPlayerEmulator.Get(); }

// Writes the value text for a slider chosen by its tag. AText is left untouched if the sender is
// not a slider provider or its tag lies outside 4099 to 4108, so the caller's own text survives.
void TORVOSEProviders::GetSliderValueText(TObject* ASender, UnicodeString& AText, Single APosition)
{
    auto* slider = dynamic_cast<TPYXProviderSlider*>(ASender);
    if (!slider || slider->Tag() < 4099 || slider->Tag() > 4108)
        return;
    const TFormatSettings& point = InvariantFormatSettings();
    // Positions are floats, so anything closer to zero than 0.0001 is treated as zero. Only the
    // balance and the percentage effects use this; the other sliders print their number even at
    // zero.
    const bool zero = std::fabs(APosition) < 0.0001;
    switch (slider->Tag()) {
    case 4099:
        // The sign picks the side and the magnitude becomes a percentage: -0.25 gives "L +25.0 %"
        // and 0.5 gives "R +50.0 %", with the decimal separator of the default format settings.
        // Zero has been handled already, so the <= test picks out negative positions.
        AText = zero ? UnicodeString(u"L = R")
                     : (APosition <= 0 ? u"L +" : u"R +") + FormatFloat(u"0.0", std::fabs(APosition) * 100) + u" %";
        break;
    case 4100:
    case 4101:
    case 4103:
    case 4104:
        // Chorus, echo, flanger and reverb show whole percents, cut off and not rounded, though
        // still printed with two decimals: 0.259 becomes 25.9, then 25, and reads "25.00 %". A
        // small value such as 0.005 reads "0.00 %" and not "(switched off)", since it lies above
        // the zero threshold.
        AText = zero ? UnicodeString(u"(switched off)")
                     : FormatFloat(u"0.00", std::trunc(double(APosition) * 100), point) + u" %";
        break;
    case 4105:
        // Pitch is printed unscaled and keeps its sign, so -1.5 reads "-1.50 st".
        AText = FormatFloat(u"0.00", APosition, point) + u" st";
        break;
    // Reached by tags 4102, 4106, 4107 and 4108, whose position is shown directly as a factor:
    // 1.25 reads "1.25 X". The range check above keeps other tags out.
    default:
        AText = FormatFloat(u"0.00", APosition, point) + u" X";
        break;
    }
}

// Shared handler for the scene's actions; the sender's tag alone decides what happens. Actions
// with tag 0 end in the default branch, so most of the named actions can be bound and clicked in
// the preview without any effect.
void TORVOSEProvidersHandlers::ActionExecute(TObject* ASender)
{
    auto* component = dynamic_cast<TComponent*>(ASender);
    if (!component)
        return;
    switch (component->Tag()) {
    case ActionTagStop:
        TORVOSEProviders::SwitchPlaybackMode(opsStop);
        break;
    case ActionTagPlay:
        TORVOSEProviders::SwitchPlaybackMode(opsPlay);
        break;
    case ActionTagPlayPause:
        // Toggles on the emulator's state: playing turns into paused, while paused, stopped or a
        // missing emulator turns into playing.
        TORVOSEProviders::SwitchPlaybackMode(GPlayerEmulator && GPlayerEmulator->GetState() == opsPlay ? opsPause
                                                                                                         : opsPlay);
        break;
    default:
        break;
    }
}

// --- Master scene and preview-only services -----------------------------------------------

TNUXSkinImageSet* TORVOSEMainFormScene::FloatArrow() const { return SkinEngineManager()->SkinTheme()->FloatArrow(); }

void TORVOSEMainFormScene::SetFloatArrow(TNUXSkinImageSet* AValue)
{
    // The scene keeps no copy of its own. A value set through this property changes the theme, and
    // the getter reads it back from there.
    SkinEngineManager()->SkinTheme()->SetFloatArrow(AValue);
}

TNUXSkinImageSet* TORVOSEMainFormScene::FloatArrowVert() const
{
    return SkinEngineManager()->SkinTheme()->FloatArrowVert();
}

void TORVOSEMainFormScene::SetFloatArrowVert(TNUXSkinImageSet* AValue)
{
    SkinEngineManager()->SkinTheme()->SetFloatArrowVert(AValue);
}

TORVODropWheelButton::TORVODropWheelButton(TComponent* AOwner) : TPYXButton(AOwner) { FStyle.Include(ovkSingleton); }

TORVOSEDSPPluginInfoProvider::TORVOSEDSPPluginInfoProvider(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    Helper()->RegisterService(u"Action", New<TORVOSEDSPPluginInfoProviderServiceAction>(this));
    Helper()->RegisterService(u"Info", New<TORVOSEDSPPluginInfoProviderServiceInfo>(this));
}

TORVOSEBookmarkMenuProvider::TORVOSEBookmarkMenuProvider(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    // The provider is its own service: it implements the menu interface itself, so no separate
    // service object is created for this pin.
    Helper()->RegisterService(u"ContextMenu", this);
}

// The menu button, not a point: what the left button opens.
bool TORVOSEBookmarkMenuProvider::MenuCanShow(bool AAtPoint) { return !AAtPoint; }

// Opens nothing and ignores the position arguments. It returns the same answer as MenuCanShow, so
// the caller is told that the menu was shown for the button and not shown at a point.
bool TORVOSEBookmarkMenuProvider::MenuShow(bool AAtPoint, const TPoint&, TComponent*, const TRect&)
{
    return MenuCanShow(AAtPoint);
}

// Reports the real minimized state of the running application, even though executing this service
// does not minimize anything.
bool TORVOSESceneServiceActionMinimize::DataGetAsBoolean() { return TNUXAppUtils::IsMinimized(); }

// At a point: what the right button opens.
bool TORVOSESceneServiceActionMinimize::MenuCanShow(bool AAtPoint) { return AAtPoint; }

// The mirror image of the bookmark menu: true for a call at a point, false for the button, and
// again no menu is opened.
bool TORVOSESceneServiceActionMinimize::MenuShow(bool AAtPoint, const TPoint&, TComponent*, const TRect&)
{
    return MenuCanShow(AAtPoint);
}

// Narrows the inherited answer, which is always true: with no child forms there is nothing to pin.
bool TORVOSETrayControlServicePinChildren::IsAccessible() { return !Owner()->Children().empty(); }

// --- Quick file information ------------------------------------------------------------

TORVOSEQuickFileInfoProvider::TORVOSEQuickFileInfoProvider(TComponent* AOwner) : TPYXProviderFileInfo(AOwner)
{
    // The services are registered before any file information is loaded, so the pins that
    // FileInfoChanged notifies already exist if the load triggers it.
    Helper()->RegisterService(u"ActionClose", New<TORVOSEQuickFileInfoProviderServiceActionClose>(this));
    Helper()->RegisterService(u"ActionCopyFile", New<TORVOSEQuickFileInfoProviderServiceActionCopyFile>(this));
    Helper()->RegisterService(u"ActionCopyInfo", New<TORVOSEQuickFileInfoProviderServiceActionCopyInfo>(this));
    Helper()->RegisterService(u"ActionEditInfo", New<TORVOSEQuickFileInfoProviderServiceActionEditInfo>(this));
    Helper()->RegisterService(u"FileName", New<TORVOSEQuickFileInfoProviderServiceActionFileName>(this));
    if (TPYXProviderPlayingFileInfo* playing = TPYXProviderPlayingFileInfo::Instance()) {
        // Listening covers later changes, while the direct load fetches what the playing provider
        // already holds, as no notification would arrive for that.
        playing->ListenerAdd(this);
        LoadFileInfoFromProvider(playing);
    }
}

TORVOSEQuickFileInfoProvider::~TORVOSEQuickFileInfoProvider()
{
    // Without this the playing provider would keep a pointer to a destroyed listener. The instance
    // is looked up afresh because it may already be gone when scenes are torn down.
    if (TPYXProviderPlayingFileInfo* playing = TPYXProviderPlayingFileInfo::Instance())
        playing->ListenerRemove(this);
}

void TORVOSEQuickFileInfoProvider::PinChanged(TComponent* ASender, const UnicodeString& APinName)
{
    TPYXProviderPlayingFileInfo* playing = TPYXProviderPlayingFileInfo::Instance();
    // Reacts to the "FileInfo" pin of the playing provider alone, ignoring letter case in the pin
    // name. Other senders and pins are passed over, so unrelated notifications cause no reload.
    if (playing && ASender == playing && SameText(APinName, u"FileInfo"))
        LoadFileInfoFromProvider(playing);
}

UnicodeString TORVOSEQuickFileInfoProvider::CopyableFileName()
{
    // The assigned check must stay first, since the second half reads FileInfo(). An empty result
    // doubles as the signal for "not copyable": it makes the copy and file name services
    // inaccessible and their DoExecute return false.
    if (!FileInfoAssigned() || WideIsURL(FileInfo()->FileName()))
        return {};
    return TORVOFileURI::ExtractContainerFileName(FileInfo()->FileName());
}

void TORVOSEQuickFileInfoProvider::FileInfoChanged()
{
    // The base class handles the change first, then the pins whose text or accessibility depends
    // on the file are notified. ActionClose is not in the list because it is accessible whatever
    // file is loaded.
    TPYXProviderFileInfo::FileInfoChanged();
    for (const char16_t* pin : {u"ActionCopyFile", u"ActionCopyInfo", u"ActionEditInfo", u"FileName"})
        NotifyPin(pin);
}

UnicodeString TORVOSEQuickFileInfoProviderServiceAction::PinName() const
{
    // PinByService is handed a non-const pointer, hence the cast in this const method. The name
    // found is also the default hint of these services.
    return Owner()->Helper()->PinByService(const_cast<TORVOSEQuickFileInfoProviderServiceAction*>(this));
}

bool TORVOSEQuickFileInfoProviderServiceActionCopyFile::DoExecute()
{
    // The name is worked out again at the time of the click, so a file that changed since the last
    // accessibility query is respected. The result says whether there was a name to copy; it does
    // not report how the clipboard call went.
    const UnicodeString fileName = Owner()->CopyableFileName();
    if (fileName.empty())
        return false;
    // Only an existing file goes on the clipboard.
    ClipboardSetFile(fileName);
    return true;
}

void TORVOSEQuickFileInfoProviderServiceActionFileName::DataGetAsText(UnicodeString& AText)
{
    const UnicodeString name = TORVOFileURI::ExtractContainerFileName(Owner()->FileInfo()->FileName());
    // Cuts after the last colon, backslash or slash, so "C:\Music\a.mp3" gives "a.mp3" and a bare
    // "a.mp3" is kept whole. For a file inside a container the container's name is shown, because
    // the cut starts from the extracted container path.
    const size_t delimiter = name.find_last_of(u":\\/");
    AText = delimiter == UnicodeString::npos ? name : name.substr(delimiter + 1);
}

void TORVOSEQuickFileInfoProviderServiceActionFileName::GetHint(UnicodeString& AHint)
{
    // Replaces the inherited pin-name hint with the stored name in full, without reducing it to
    // the container or cutting off the folder.
    AHint = Owner()->FileInfo()->FileName();
}
