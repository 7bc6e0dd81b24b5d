/*
 * Creates the master forms of the skin editor's preview and fills them with named components:
 * actions, popup menus, sliders and data providers. RegisterMasterForms is the entry; it makes the
 * main scene first, and AddMainFormComponents runs the name tables through the small Add helpers,
 * so a skin can find each part by its name. The events of actions and sliders point to one shared
 * handler object, and a slider's Tag selects how FormatEffectSliderValue writes its value. The
 * classes at the end register services by name on a provider, or answer from the application's
 * state, the owner form or the current theme.
 */
#include "version3/SkinEditor/ORVOSE.Providers.h"

#include <cmath>
#include <iterator>
#include <string_view>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"
#include "platform/vcl/Forms.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/SkinEditor/ORVOSE.ContextMenuPreview.h"
#include "version3/SkinEditor/ORVOSE.Emulators.h"
#include "version3/SkinEditor/PYX.Providers.Actions.h"
#include "version3/SkinEditor/PYX.Providers.Equalizer.h"
#include "version3/SkinEditor/PYX.Providers.FileInfo.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.Services.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Manager.Theme.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXMainFormScene, [](TClassBuilder<TPYXMainFormScene>& c) {
    using S = TPYXMainFormScene;
    // Not stored with the scene, because the image belongs to the theme: the getter and setter
    // work on the theme's image directly.
    c.Property(u"FloatArrow", &S::FloatArrow, &S::SetFloatArrow).Stored(false);
    c.Property(u"FloatArrowVert", &S::FloatArrowVert, &S::SetFloatArrowVert).Stored(false);
})
IMPLEMENT_CLASS(TORVOSEDSPPluginInfoProvider)
IMPLEMENT_CLASS(TORVOSEBookmarkMenuProvider, [](TClassBuilder<TORVOSEBookmarkMenuProvider>& c) {
    // The provider needs these interfaces itself, since its constructor registers the provider
    // object as its own "ContextMenu" service.
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceMenu>();
})
IMPLEMENT_CLASS(TORVOSESceneServiceActionMinimize,
                [](TClassBuilder<TORVOSESceneServiceActionMinimize>& c) { c.Implements<IPYXBindingServiceMenu>(); })
IMPLEMENT_CLASS(TORVOSETrayControlService, [](TClassBuilder<TORVOSETrayControlService>& c) {
    c.Implements<IPYXBindingServiceHint>();
    c.Implements<IPYXBindingServiceActionAccessibility>();
    c.Implements<IPYXBindingServiceAction>();
})
IMPLEMENT_CLASS(TORVOSETrayControlServiceRestore)
IMPLEMENT_CLASS(TORVOSETrayControlServicePinChildren, [](TClassBuilder<TORVOSETrayControlServicePinChildren>& c) {
    c.Implements<IPYXBindingServiceDataBoolean>();
})
IMPLEMENT_CLASS(TORVODropWheelButton, [](TClassBuilder<TORVODropWheelButton>& c) { c.Implements<IPYXSchemaNotify>(); })

namespace {

// Over this generation's binding services, as version 4's over its own.
// "Action" of "DSPPluginInfo": never accessible, executing does nothing.
class TORVOSEDSPPluginInfoProviderServiceAction : public TPYXBindingProviderCustomService,
                                                  public virtual IPYXBindingServiceActionAccessibility,
                                                  public virtual IPYXBindingServiceAction {
    DECLARE_CLASS(TORVOSEDSPPluginInfoProviderServiceAction, TPYXBindingProviderCustomService)
public:
    using TPYXBindingProviderCustomService::TPYXBindingProviderCustomService;
    // "Info" inherits this answer, so it can't be run as an action either, though it still
    // delivers its text.
    bool IsAccessible() override { return false; }
    void Execute() override {}
};

// "Info": the same, with the text that there is no plug-in.
class TORVOSEDSPPluginInfoProviderServiceInfo : public TORVOSEDSPPluginInfoProviderServiceAction,
                                                public virtual IPYXBindingServiceDataText {
    DECLARE_CLASS(TORVOSEDSPPluginInfoProviderServiceInfo, TORVOSEDSPPluginInfoProviderServiceAction)
public:
    using TORVOSEDSPPluginInfoProviderServiceAction::TORVOSEDSPPluginInfoProviderServiceAction;
    void DataGetAsText(UnicodeString& AText) override { AText = u"No Plugin"; }
};

} // namespace

IMPLEMENT_CLASS(TORVOSEDSPPluginInfoProviderServiceAction,
                [](TClassBuilder<TORVOSEDSPPluginInfoProviderServiceAction>& c) {
                    c.Implements<IPYXBindingServiceActionAccessibility>();
                    c.Implements<IPYXBindingServiceAction>();
                })
IMPLEMENT_CLASS(TORVOSEDSPPluginInfoProviderServiceInfo,
                [](TClassBuilder<TORVOSEDSPPluginInfoProviderServiceInfo>& c) {
                    // Just the interface that "Info" adds; the two action interfaces are declared
                    // by the base class above.
                    c.Implements<IPYXBindingServiceDataText>();
                })

namespace {

// AddMainFormComponents makes one action per name, in this order. A name here is the component
// name, so a changed spelling breaks each lookup by the old one.
constexpr const char16_t* PreviewActionNames[] = {
    u"acFormsTogglePlaylistVisibility", u"acFormsToggleTrayControlVisibility", u"acHelp", u"acMainAbout",
    u"acMainAddFiles", u"acMainAddFolder", u"acMainAddPlaylist", u"acMainAddURL", u"acMainBookmarksManager",
    u"acMainDSPManager", u"acMainDSPManagerEQ", u"acMainDSPManagerCrossMixing", u"acMainExit", u"acMainMinimize",
    u"acMainOpenFiles", u"acMainOpenFolder", u"acMainOpenFolderInNewPlaylist", u"acMainOpenPlaylist",
    u"acOptionHotkeys", u"acOptionLangs", u"acOptionPlugins", u"acOptions", u"acOptionShutdown", u"acOptionSkins",
    u"acPlayableFileCopyFileToClipboard", u"acPlayableFileCopyInfoToClipboard", u"acPlayableFileDeletePhysically",
    u"acPlayableFileSendToLastPath", u"acPlayableFileShowFileInfo", u"acPlayableFileToggleSwitchInPlaylist",
    u"acPlayerJumpToTime", u"acPlayerNextTrack", u"acPlayerPause", u"acPlayerPlay", u"acPlayerPlayPause",
    u"acPlayerPrevTrack", u"acPlayerRepeatPartAB", u"acPlayerSeekBackward", u"acPlayerSeekForward", u"acPlayerStop",
    u"acPlayerStopAtEnd", u"acPlayerVolumeDown", u"acPlayerVolumeUp", u"acPlaylistAddSelectedToBookmarks",
    u"acPlaylistAddSelectedToQueue", u"acPlaylistClose", u"acPlaylistCloseOthers",
    u"acPlaylistCopySelectedToClipboard", u"acPlaylistDeleteAll", u"acPlaylistDeleteDuplicates",
    u"acPlaylistDeleteNonExists", u"acPlaylistDeleteNonSelected", u"acPlaylistDeleteSelected",
    u"acPlaylistDeleteSelectedPhysically", u"acPlaylistDeleteSwitchedOff", u"acPlaylistDeleteSwitchedOffPhysically",
    u"acPlaylistFindNewFiles", u"acPlaylistFocusedItemShowQTE", u"acPlaylistInsertAfterPlayingItem",
    u"acPlaylistManager", u"acPlaylistNew", u"acPlaylistNext", u"acPlaylistOpenFolderWithSelectedFile",
    u"acPlaylistPlayFocusedItem", u"acPlaylistPlayPrevious", u"acPlaylistPrev", u"acPlaylistReloadFromPreimage",
    u"acPlaylistReloadTags", u"acPlaylistRemoveSelectedFromQueue", u"acPlaylistRename", u"acPlaylistReverse",
    u"acPlaylistSave", u"acPlaylistSaveAsTrackList", u"acPlaylistSelectAll", u"acPlaylistSelectNone",
    u"acPlaylistShowPlayable", u"acPlaylistSortByArtist", u"acPlaylistSortByDuration", u"acPlaylistSortByFileName",
    u"acPlaylistSortByTitle", u"acPlaylistSortRandomize", u"acQueueClear", u"acQueueManager", u"acSearchAdvanced",
    u"acSearchQuick", u"acSendTo", u"acSendToAudioConverter", u"acSendToTagEditor", u"acUtilsAudioConverter",
    u"acUtilsAudioLibrary", u"acUtilsTagEditor", u"acVisualFullScreen", u"acVisualNext", u"acVisualNormal",
    u"acVisualPrev"};
// Adding or removing a name means changing this count as well, or the build stops.
static_assert(std::size(PreviewActionNames) == 95);

// Kept apart from the list above because these actions also get AutoCheck.
constexpr const char16_t* PreviewCheckActionNames[] = {u"acEqualizerSwitch", u"acMainStayOnTop",
                                                       u"acPlayerRadioCapture", u"acPlayerRepeat",
                                                       u"acPlayerShuffle", u"acPlayerVolumeMute"};

// RegisterMasterForms looks up "pmPlaylistMain" from this list for the playlist's menu, so that
// entry must keep its name.
constexpr const char16_t* PreviewPopupMenuNames[] = {
    u"pmAdd",          u"pmDelete",       u"pmDisplay",      u"pmEqualizer",    u"pmJump",     u"pmMainMenu",
    u"pmManagePlaylist", u"pmMisc",       u"pmOpenVariants", u"pmPlaylistList", u"pmPlaylistMain",
    u"pmPlaylistTabs", u"pmQuickOptions", u"pmSorting",      u"pmStopOptions",  u"pmTray",     u"pmUtilities"};
static_assert(std::size(PreviewPopupMenuNames) == 17);

// Tag is the key by which FormatEffectSliderValue tells the sliders apart; Name plays no part in
// the formatting.
struct TPreviewSlider {
    const char16_t* Name;
    NativeInt Tag;
};
// The tags fill 4099 to 4108 without a gap, but not in row order: "prvPitch" has 4105 and
// "prvReverb" after it 4104. A slider with a tag outside that range would get no text from
// FormatEffectSliderValue.
constexpr TPreviewSlider PreviewEffectSliders[] = {
    {u"prvBalance", 4099}, {u"prvChorus", 4100}, {u"prvEcho", 4101},  {u"prvEnhancer", 4102},
    {u"prvFlanger", 4103}, {u"prvPitch", 4105},  {u"prvReverb", 4104}, {u"prvSpeed", 4106},
    {u"prvTempo", 4107},   {u"prvTrueBass", 4108}};

constexpr const char16_t* DropWheelButtonNames[] = {u"DropWheel_OK",  u"DropWheel_RND", u"DropWheel_TOP",
                                                    u"DropWheel_CUR", u"DropWheel_BTM", u"DropWheel_Cancel"};

// Values closer to zero than this count as zero, so a rounding remainder such as -0.00005 still
// reads "L = R" and not as a shift to the left.
constexpr Single EffectZero = 0.0001f;

// What the preview's actions do when executed: nothing, but having it
// keeps them enabled.
struct TPreviewHandlers {
    void ActionExecute(TObject*) {}
    void SliderValue(TObject* ASender, UnicodeString& AText, Single AValue)
    {
        FormatEffectSliderValue(ASender, AText, AValue);
    }
};
// One object without state serves all the events. It has static storage because the events keep
// its address, and constinit has it ready before any run-time initialization.
constinit TPreviewHandlers GPreviewHandlers;

// The new component belongs to AOwner, which frees it; callers use the returned pointer just to
// finish the setup. The name is set after construction, so a constructor run from here can't rely
// on it.
template <class T>
T* AddPreviewComponent(TComponent* AOwner, const UnicodeString& AName)
{
    T* component = New<T>(AOwner);
    component->SetName(AName);
    return component;
}

// A master form is a component owned by Application, so it lives until the application frees it.
template <class T>
T* AddMasterForm(const UnicodeString& AName)
{
    return AddPreviewComponent<T>(Application, AName);
}

// AFlashing selects the class of the action; the handler is the same for both. The result lets
// AddPreviewCheckAction go on with the setup.
TPYXAction* AddPreviewAction(TComponent* AScene, const UnicodeString& AName, bool AFlashing)
{
    TPYXAction* action =
        AFlashing ? AddPreviewComponent<TPYXFlashingAction>(AScene, AName) : AddPreviewComponent<TPYXAction>(AScene, AName);
    action->SetOnExecute(TNotifyEvent(&GPreviewHandlers, &TPreviewHandlers::ActionExecute));
    return action;
}

// With AutoCheck the action switches its checked state by itself, so the empty handler is enough
// for the preview to show both states.
void AddPreviewCheckAction(TComponent* AScene, const UnicodeString& AName, bool AFlashing)
{
    AddPreviewAction(AScene, AName, AFlashing)->SetAutoCheck(true);
}

void AddPreviewSlider(TComponent* AScene, const UnicodeString& AName, NativeInt ATag)
{
    auto* slider = AddPreviewComponent<TPYXProviderSlider>(AScene, AName);
    slider->SetTag(ATag);
    slider->OnGetFormattedValue = TPYXProviderSliderTextEvent(&GPreviewHandlers, &TPreviewHandlers::SliderValue);
}

// The time is taken once, when the provider is made; nothing here updates it later.
template <class T>
void AddPreviewTimeProvider(TComponent* AScene, const UnicodeString& AName)
{
    AddPreviewComponent<T>(AScene, AName)->SetTime(Now());
}

// The components of "ORVOMainForm", in the order skins expect them.
void AddMainFormComponents(TPYXScene* AScene)
{
    // The names are compared as string views, since == on the plain pointers would compare
    // addresses. "acPlayerStop" is the one flashing action of this list, as "acPlayerRadioCapture"
    // is of the next.
    for (const char16_t* name : PreviewActionNames)
        AddPreviewAction(AScene, name, std::u16string_view(name) == u"acPlayerStop");
    for (const char16_t* name : PreviewCheckActionNames)
        AddPreviewCheckAction(AScene, name, std::u16string_view(name) == u"acPlayerRadioCapture");
    for (const char16_t* name : PreviewPopupMenuNames)
        AddPreviewComponent<TNUXPopup>(AScene, name);

    AddPreviewComponent<TORVOSEDSPPluginInfoProvider>(AScene, u"DSPPluginInfo");
    AddPreviewComponent<TORVOSEBookmarkMenuProvider>(AScene, u"prvBookmarks");
    AddPreviewComponent<TPYXProviderEqualizer>(AScene, u"prvEqualizer");
    AddPreviewComponent<TORVOSEQuickFileInfoProvider>(AScene, u"prvQFI");
    AddPreviewComponent<TORVOSEVisualProvider>(AScene, u"prvVisual");
    for (const TPreviewSlider& slider : PreviewEffectSliders)
        AddPreviewSlider(AScene, slider.Name, slider.Tag);
    AddPreviewComponent<TPYXProviderPlayerState>(AScene, u"prvPlayerState")->SetPositionMax(320);
    AddPreviewComponent<TPYXProviderVolume>(AScene, u"prvVolume")->SetPosition(1);
    AddPreviewTimeProvider<TPYXProviderSystemTime>(AScene, u"prvSystemTime");
    AddPreviewTimeProvider<TPYXProviderTime>(AScene, u"prvSleepTime");
}

} // namespace

// Called through the sliders' OnGetFormattedValue event. AText is changed only for a
// TPYXProviderSlider with a known tag; for another sender, or null, it keeps what the caller put
// in.
void FormatEffectSliderValue(TObject* ASender, UnicodeString& AText, Single AValue)
{
    auto* slider = dynamic_cast<TPYXProviderSlider*>(ASender);
    // The range check also protects the default branch below, which would otherwise give an " X"
    // text to any unknown tag.
    if (!slider || slider->Tag() < 4099 || slider->Tag() > 4108)
        return;
    // A local copy, so the point as separator holds for the texts formatted with it and the
    // application's settings stay as they are.
    TFormatSettings point = DefaultFormatSettings();
    point.DecimalSeparator = u'.';
    const bool zero = std::fabs(AValue) < EffectZero;
    switch (slider->Tag()) {
    case 4099:
        // The sign selects the side and the amount is shown without it: -0.25 gives "L + " with 25
        // to one decimal, 0.25 the same after "R + ".
        AText = zero ? UnicodeString(u"L = R")
                     : (AValue < 0 ? u"L + " : u"R + ") + FormatFloat(u"0.0", std::fabs(double(AValue)) * 100) + u" %";
        break;
    case 4100:
    case 4101:
    case 4103:
    case 4104:
        // The percentage is cut to a whole number before formatting: 0.126 becomes 12.6, then 12,
        // and reads "12.00 %". A value of 0.005 is above EffectZero, so it reads "0.00 %" and not
        // "(switched off)".
        AText = zero ? UnicodeString(u"(switched off)")
                     : FormatFloat(u"0.00", std::trunc(double(AValue) * 100), point) + u" %";
        break;
    case 4105:
        // Neither scaled nor given a text of its own for zero: 0 reads "0.00 st".
        AText = FormatFloat(u"0.00", AValue, point) + u" st";
        break;
    default:
        // Reached by the tags 4102, 4106, 4107 and 4108. The value is shown as a plain factor: 1.5
        // reads "1.50 X".
        AText = FormatFloat(u"0.00", AValue, point) + u" X";
        break;
    }
}

// Each call makes a new set of forms under the same names, so it is meant to run once.
void TORVOSEProviders::RegisterMasterForms()
{
    auto* main = AddMasterForm<TPYXMainFormScene>(u"ORVOMainForm");
    main->Provider()->RegisterService(u"Minimize", New<TORVOSESceneServiceActionMinimize>(main, u"Minimize"));
    // Must come before the playlist is set up below, which looks for a menu made in this call.
    AddMainFormComponents(main);
    AddPreviewComponent<TPYXSearchEdit>(main, u"PlaylistSearch");
    // FindComponent searches the scene by name and gives null if "pmPlaylistMain" is gone from the
    // menu list; the playlist would then get a null menu without an error here. The static_cast
    // relies on that component being a TNUXPopup.
    AddPreviewComponent<TPYXPlaylist>(main, u"Playlist")
        ->SetPopupMenu(static_cast<TPopupMenu*>(main->FindComponent(u"pmPlaylistMain")));

    auto* dropWheel = AddMasterForm<TPYXScene>(u"DropWheel");
    for (const char16_t* name : DropWheelButtonNames)
        AddPreviewComponent<TORVODropWheelButton>(dropWheel, name);

    auto* tray = AddMasterForm<TPYXScene>(u"TrayControl");
    // The services take the scene as owner; "PinChildren" also reads its child forms through that
    // owner.
    tray->Provider()->RegisterService(u"RestoreFromTray", New<TORVOSETrayControlServiceRestore>(tray));
    tray->Provider()->RegisterService(u"PinChildren", New<TORVOSETrayControlServicePinChildren>(tray));

    AddMasterForm<TPYXScene>(u"QFI");
    AddMasterForm<TORVOSEContextMenu>(u"ContextMenu");
}

// --- Small classes -----------------------------------------------------------------------

TNUXSkinImage* TPYXMainFormScene::FloatArrow() const { return SkinEngineManager()->Theme()->FloatArrow(); }

// Assign copies into the theme's own image and does not replace the object. Every main form scene
// therefore works on the same image, and the manager and its theme must exist before the property
// is used.
void TPYXMainFormScene::SetFloatArrow(TNUXSkinImage* AValue) { SkinEngineManager()->Theme()->FloatArrow()->Assign(AValue); }

TNUXSkinImage* TPYXMainFormScene::FloatArrowVert() const { return SkinEngineManager()->Theme()->FloatArrowVert(); }

void TPYXMainFormScene::SetFloatArrowVert(TNUXSkinImage* AValue)
{
    SkinEngineManager()->Theme()->FloatArrowVert()->Assign(AValue);
}

TORVOSEDSPPluginInfoProvider::TORVOSEDSPPluginInfoProvider(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    // Both services are owned by the provider and so live as long as it does.
    Provider()->RegisterService(u"Action", New<TORVOSEDSPPluginInfoProviderServiceAction>(this));
    Provider()->RegisterService(u"Info", New<TORVOSEDSPPluginInfoProviderServiceInfo>(this));
}

TORVOSEBookmarkMenuProvider::TORVOSEBookmarkMenuProvider(TComponent* AOwner) : TPYXCustomProvider(AOwner)
{
    // No separate service object as in the DSP provider: this component is the service, so nothing
    // more has to be owned.
    Provider()->RegisterService(u"ContextMenu", this);
}

// Asks the application on each call, so there is no stored flag that could fall out of step with
// the window.
bool TORVOSESceneServiceActionMinimize::DataGetAsBoolean() { return TNUXAppUtils::IsMinimized(); }

// Pinning is offered only while the owner form has child forms. An owner that is null or no
// TPYXForm gives false.
bool TORVOSETrayControlServicePinChildren::IsAccessible()
{
    auto* scene = dynamic_cast<TPYXForm*>(Owner());
    return scene && scene->ChildForms()->Count() > 0;
}

TORVODropWheelButton::TORVODropWheelButton(TComponent* AOwner) : TPYXButton(AOwner)
{
    // Adds to the style that the base constructor set; assigning csSingleton alone would drop
    // those flags.
    SetStyle(Style() | TPYXControlStyle{csSingleton});
}

// Runs before a schema is loaded, so links from the earlier state don't remain beside the ones
// that the schema brings.
void TORVODropWheelButton::BeforeSchemaLoad() { Bindings()->LinksClear(); }

} // namespace v3
