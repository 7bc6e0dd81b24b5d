// The emulated player's set-up: master scenes, demo playlists, the actions
// that drive the demo and the preview-only services.
#include "SkinEditor/ORVOSE.Providers.h"

#include <cstdlib>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Controller.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "SkinEngine/PYX.Controls.Buttons.h"
#include "SkinEngine/PYX.Controls.RunningLine.h"
#include "SkinEngine/PYX.Graphics.h"
#include "SkinEngine/PYX.Layout.Container.h"
#include "SkinEngine/PYX.Layout.DockSite.h"
#include "SkinEngine/PYX.Manager.h"
#include "SkinEngine/PYX.Providers.Actions.h"
#include "SkinEngine/PYX.Providers.Equalizer.h"
#include "SkinEngine/PYX.Providers.PlayerState.h"
#include "SkinEngine/PYX.Scene.Controller.h"
#include "platform/vcl/Forms.h"
#include "tests/SkinEngine/PYX.ProvidersTestSupport.h"

namespace {
class ORVOSEProvidersTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        setenv("XDG_RUNTIME_DIR", Runtime.Native().c_str(), 1);
        PYXProvidersTest::SetUp();
        StartUnits({&FormsUnit, &NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &PYXGraphicsUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXControlsButtonsUnit, &PYXSceneUnit,
                    &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit, &PYXManagerUnit, &PYXProvidersActionsUnit,
                    &NUXThreadingPoolUnit, &NUXDataBroadcasterUnit, &KUBFileChangeNotifierUnit,
                    &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit, &ORVOFileManagerServicesAdaptersUnit,
                    &ORVOFileManagerUnit, &ORVOPlaylistsControllerUnit, &ORVOSEProvidersUnit});
        TORVOSEProviders::InitializeEmulators();
        TORVOSEProviders::RegisterMasterForms();
        TORVOSEProviders::InitializeDemoData();
        Main = dynamic_cast<TPYXScene*>(SkinEngineManager()->FindComponent(u"ORVOMainForm"));
        ASSERT_NE(Main, nullptr);
    }
    void TearDown() override
    {
        TORVOSEProviders::FinalizeEmulators();
        PYXProvidersTest::TearDown();
        unsetenv("XDG_RUNTIME_DIR");
    }
    // The components of the scene that carry the name.
    static Integer Named(TComponent* AScene, const UnicodeString& AName)
    {
        Integer count = 0;
        for (Integer i = 0; i < AScene->ComponentCount(); ++i)
            count += AScene->Components(i)->Name() == AName;
        return count;
    }
    template <class T>
    T* Find(const UnicodeString& AName)
    {
        T* found = dynamic_cast<T*>(Main->FindComponent(AName));
        EXPECT_NE(found, nullptr) << StringToUtf8(AName);
        return found;
    }
    static TGUVPlaybackState State() { return TORVOSEProviders::PlayerEmulator()->GetState(); }

    TTestFolder Runtime{"orvo-runtime"};
    TPYXScene* Main = nullptr;
};
} // namespace

TEST_F(ORVOSEProvidersTest, TheMasterScenesNameEachComponentOnce)
{
    Integer actions = 0, menus = 0, providers = 0;
    for (Integer i = 0; i < Main->ComponentCount(); ++i) {
        TComponent* component = Main->Components(i);
        EXPECT_EQ(Named(Main, component->Name()), 1) << StringToUtf8(component->Name());
        actions += dynamic_cast<TPYXAction*>(component) != nullptr;
        menus += dynamic_cast<TPopupMenu*>(component) != nullptr;
        providers += dynamic_cast<TPYXCustomProvider*>(component) != nullptr;
    }
    EXPECT_EQ(actions, 131);
    EXPECT_EQ(menus, 25);
    EXPECT_EQ(providers, 17) << "prvQFI and prvVisual wait for the file-info and visual providers";
    EXPECT_EQ(Main->Components(0)->Name(), u"acFormsTogglePlaylistVisibility");
    EXPECT_EQ(Main->Components(123)->Name(), u"acVisualPrev");
    EXPECT_EQ(Main->Components(124)->Name(), u"acEqualizerSwitch");
    EXPECT_EQ(Main->Components(130)->Name(), u"acPlayerRadioCaptureSingleTrack");
    EXPECT_TRUE(Find<TPYXAction>(u"acPlayerVolumeMute")->AutoCheck());
    EXPECT_NE(dynamic_cast<TPYXFlashingAction*>(Find<TPYXAction>(u"acPlayerStop")), nullptr);
    EXPECT_NE(dynamic_cast<TPYXRadioCapAction*>(Find<TPYXAction>(u"acPlayerRadioCapture")), nullptr);
    for (const char16_t* name : {u"DSPPluginInfo", u"prvBookmarks", u"prvEqualizer", u"prvBalance", u"prvPlayerState",
                                 u"prvVolume", u"prvSystemTime", u"prvSleepTime", u"pmMLTableViews"})
        EXPECT_EQ(Named(Main, name), 1) << StringToUtf8(name);
    EXPECT_FLOAT_EQ(Find<TPYXProviderVolume>(u"prvVolume")->Position(), 1);
    EXPECT_FLOAT_EQ(Find<TPYXProviderPlayerState>(u"prvPlayerState")->PositionMax(), 320);
    EXPECT_EQ(SkinEngineManager()->FindComponent(u"acPlayerPlay")->Owner(), Main) << "skins find the main form's";

    auto* dropWheel = SkinEngineManager()->FindComponent(u"DropWheel");
    ASSERT_NE(dropWheel, nullptr);
    ASSERT_EQ(dropWheel->ComponentCount(), 6);
    for (const char16_t* name : {u"DropWheel_OK", u"DropWheel_RND", u"DropWheel_TOP", u"DropWheel_CUR",
                                 u"DropWheel_BTM", u"DropWheel_Cancel"}) {
        auto* button = dynamic_cast<TORVODropWheelButton*>(dropWheel->FindComponent(name));
        ASSERT_NE(button, nullptr) << StringToUtf8(name);
        EXPECT_TRUE(button->Style().Contains(ovkSingleton));
    }
    EXPECT_NE(SkinEngineManager()->FindComponent(u"TrayControl"), nullptr);
    EXPECT_NE(SkinEngineManager()->FindComponent(u"QFI"), nullptr);
}

TEST_F(ORVOSEProvidersTest, PlayStopAndPauseActionsDriveTheDemo)
{
    auto* playPause = Find<TPYXAction>(u"acPlayerPlayPause");
    EXPECT_EQ(State(), opsStop);
    playPause->Execute();
    EXPECT_EQ(State(), opsPlay);
    EXPECT_TRUE(TORVOSEProviders::DemoPlaying());
    EXPECT_EQ(RunningLineController()->Animation()->RunningAnimation(), rraLeft);
    Advance(3000);
    playPause->Execute();
    EXPECT_EQ(State(), opsPause);

    Find<TPYXAction>(u"acPlayerRadioCapture")->Execute();
    Find<TPYXAction>(u"acPlayerNextTrack")->Execute();
    EXPECT_EQ(State(), opsPause) << "tag 0 changes nothing";

    Find<TPYXAction>(u"acPlayerStop")->Execute();
    EXPECT_EQ(State(), opsStop);
    EXPECT_FALSE(TORVOSEProviders::DemoPlaying());
    EXPECT_EQ(RunningLineController()->Animation()->RunningAnimation(), rraNone);
    EXPECT_EQ(PinInteger(Find<TPYXProviderPlayerState>(u"prvPlayerState"), u"TrackPosition"), 0);
    Find<TPYXAction>(u"acPlayerPlay")->Execute();
    EXPECT_EQ(State(), opsPlay);
}

TEST_F(ORVOSEProvidersTest, SoundEffectSlidersFormatTheirValues)
{
    struct {
        const char16_t* Provider;
        Single Position;
        const char16_t* Text;
    } cases[] = {
        {u"prvBalance", 0, u"L = R"},          {u"prvBalance", -0.25f, u"L +25.0 %"},
        {u"prvBalance", 0.5f, u"R +50.0 %"},   {u"prvChorus", 0.5f, u"50.00 %"},
        {u"prvEcho", 0, u"(switched off)"},    {u"prvPitch", 1.5f, u"1.50 st"},
        {u"prvTempo", 1, u"1.00 X"},           {u"prvTrueBass", 2.25f, u"2.25 X"},
    };
    for (const auto& c : cases) {
        auto* slider = Find<TPYXProviderSlider>(c.Provider);
        slider->SetPosition(c.Position);
        EXPECT_EQ(PinText(slider, u"Progress"), c.Text) << StringToUtf8(c.Provider) << " " << c.Position;
    }
    EXPECT_EQ(PinText(Find<TPYXProviderEqualizer>(u"prvEqualizer"), u"Band1"), u"+0.00 dB");
}

TEST_F(ORVOSEProvidersTest, TheDemoPlaylistsHoldTheDemoTrack)
{
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    ASSERT_EQ(controller->StoragesCount(), 5);
    EXPECT_EQ(controller->ActiveStorage()->Name(), u"Playlist 5");
    for (Integer i = 0; i < 5; ++i) {
        TORVOPlaylistStorage* storage = controller->Storages(i);
        EXPECT_EQ(storage->Name(), u"Playlist " + IntToStr(i + 1));
        ASSERT_EQ(storage->ItemsCount(), 10);
        EXPECT_EQ(storage->PlayingItem(), storage->GetItem(2));
        EXPECT_TRUE(storage->GetItem(3)->IsDead());
        EXPECT_EQ(storage->GetItem(0)->FileName(), storage->GetItem(9)->FileName());
    }
    TORVOFileMark mark;
    ASSERT_TRUE(FileManagerInstance()->FileGetMark(controller->Storages(0)->GetItem(0)->FileName(), mark));
    EXPECT_FLOAT_EQ(mark.Value, 4.5f);
    EXPECT_TRUE(mark.ValueIsAutoSet);
    TORVOFileStatistics stats;
    ASSERT_TRUE(FileManagerInstance()->MusicLibrary()->FileGetStats(u"/any/file.mp3", stats));
    EXPECT_EQ(stats.PlayCount, 80);
    EXPECT_DOUBLE_EQ(stats.Rating, 0.8);
    EXPECT_LT(stats.AddingTime, stats.LastPlayTime);
    EXPECT_TRUE(FileManagerInstance()->KnownFormats()->IsSupported(u"/dropped/song.mp3", {ffcAudio}));
}

TEST_F(ORVOSEProvidersTest, PreviewOnlyServicesAnswerPlausibly)
{
    auto* dsp = Find<TPYXCustomProvider>(u"DSPPluginInfo");
    TComPtr<IPYXBindingServiceAccessibility> access;
    ASSERT_TRUE(dsp->Helper()->GetService(u"Action", access));
    EXPECT_FALSE(access->IsAccessible());
    EXPECT_EQ(PinText(dsp, u"Info"), u"No Plugin");

    auto* bookmarks = Find<TPYXCustomProvider>(u"prvBookmarks");
    EXPECT_EQ(PinHint(bookmarks, u"ContextMenu"), u"Bookmarks");
    TComPtr<IPYXBindingServiceMenu> menu;
    ASSERT_TRUE(bookmarks->Helper()->GetService(u"ContextMenu", menu));
    EXPECT_TRUE(menu->MenuCanShow(false));
    EXPECT_FALSE(menu->MenuShow(true, {}, nullptr, {}));

    ASSERT_TRUE(Main->BindingProvider()->GetService(u"Minimize", menu));
    EXPECT_TRUE(menu->MenuCanShow(true));
    EXPECT_FALSE(menu->MenuCanShow(false));

    auto* tray = dynamic_cast<TPYXScene*>(SkinEngineManager()->FindComponent(u"TrayControl"));
    ASSERT_NE(tray, nullptr);
    TComPtr<IPYXBindingServiceHint> hint;
    UnicodeString text;
    ASSERT_TRUE(tray->BindingProvider()->GetService(u"RestoreFromTray", hint));
    hint->GetHint(text);
    EXPECT_EQ(text, u"Restore from tray");
    ASSERT_TRUE(tray->BindingProvider()->GetService(u"PinChildren", hint));
    hint->GetHint(text);
    EXPECT_EQ(text, u"FloatPart fixed: True");
    ASSERT_TRUE(tray->BindingProvider()->GetService(u"PinChildren", access));
    EXPECT_FALSE(access->IsAccessible()) << "no child forms";
}
