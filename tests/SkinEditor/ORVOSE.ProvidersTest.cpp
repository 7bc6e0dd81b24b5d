// The emulated player's set-up: master scenes, demo playlists, the actions
// that drive the demo and the preview-only services.
#include "SkinEditor/Dialogs/ORVOSE.ContextMenu.h"
#include "SkinEditor/ORVOSE.Providers.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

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
#include "SkinEngine/Controls/PYX.Controls.Buttons.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.Table.h"
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.h"
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"
#include "SkinEngine/Controls/PYX.Controls.RunningLine.h"
#include "SkinEngine/Providers/PYX.Providers.Actions.h"
#include "SkinEngine/Providers/PYX.Providers.Equalizer.h"
#include "SkinEngine/Runtime/PYX.Graphics.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "MusicLibrary/DataLibrary/YOX.GroupingTreeView.h"
#include "SkinEngine/Providers/PYX.Providers.MusicLibrary.h"
#include "SkinEngine/Providers/PYX.Providers.PlayerState.h"
#include "SkinEngine/Providers/PYX.Providers.PlayingFileInfo.h"
#include "SkinEditor/ORVOSE.Providers.MusicLibrary.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"
#include "SkinEngine/Providers/PYX.Providers.Visual.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "NUX/Graphics/NUX.Graphics.Gdiplus.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/vcl/Forms.h"
#include "tests/SkinEngine/Providers/PYX.ProvidersTestSupport.h"

namespace {
// Builds the whole emulated set-up anew for each test: units, emulators, master scenes and demo
// data. The tests then work on the main scene by component name, as a skin would, and on the
// static services of TORVOSEProviders.
class ORVOSEProvidersTest : public PYXProvidersTest {
protected:
    void SetUp() override
    {
        // Set before the base set-up and the units, so that whatever reads the variable during
        // start-up gets the test's own folder.
        setenv("XDG_RUNTIME_DIR", Runtime.Native().c_str(), 1);
        PYXProvidersTest::SetUp();
        // The units go from the general ones up to ORVOSEProvidersUnit, whose code is under test
        // and which builds on the others.
        StartUnits({&FormsUnit, &NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXUtilsDesktopUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &PYXGraphicsUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXControlsButtonsUnit, &PYXSceneUnit,
                    &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit, &PYXManagerUnit, &PYXProvidersActionsUnit,
                    &NUXThreadingPoolUnit, &NUXDataBroadcasterUnit, &KUBFileChangeNotifierUnit,
                    &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit, &ORVOFileManagerServicesAdaptersUnit,
                    &ORVOFileManagerUnit, &ORVOPlaylistsControllerUnit, &NUXGraphicsGdiplusUnit, &NUXUtilsClipboardUnit,
                    &PYXProvidersPlayingFileInfoUnit, &PYXProvidersVisualUnit, &PYXControlsPlaylistUnit,
                    &YOXGroupingTreeViewUnit, &PYXControlsMusicLibraryUnit, &ORVOSEProvidersUnit});
        // The order counts: the main form can be looked up only after RegisterMasterForms has made
        // it. A failed ASSERT here makes the test framework skip the test body, so the tests use
        // Main without checking it.
        TORVOSEProviders::InitializeEmulators();
        TORVOSEProviders::RegisterMasterForms();
        TORVOSEProviders::InitializeDemoData();
        Main = dynamic_cast<TPYXScene*>(SkinEngineManager()->FindComponent(u"ORVOMainForm"));
        ASSERT_NE(Main, nullptr);
    }
    void TearDown() override
    {
        // Teardown runs against the order of set-up: the emulators go while the base fixture's
        // core is still there, and the variable is removed last.
        TORVOSEProviders::FinalizeEmulators();
        PYXProvidersTest::TearDown();
        unsetenv("XDG_RUNTIME_DIR");
    }
    // The components of the scene that carry the name.
    static Integer Named(TComponent* AScene, const UnicodeString& AName)
    {
        // Goes through all components because FindComponent returns a single match and could not
        // reveal a second component of the same name.
        Integer count = 0;
        for (Integer i = 0; i < AScene->ComponentCount(); ++i)
            count += AScene->Components(i)->Name() == AName;
        return count;
    }
    template <class T>
    T* Find(const UnicodeString& AName)
    {
        // Gives null both for a missing name and for a component of another type. The failure is
        // recorded but does not stop the test, so a caller that uses the result at once relies on
        // the component being there.
        T* found = dynamic_cast<T*>(Main->FindComponent(AName));
        EXPECT_NE(found, nullptr) << StringToUtf8(AName);
        return found;
    }
    static TGUVPlaybackState State() { return TORVOSEProviders::PlayerEmulator()->GetState(); }

    // Created with the fixture object, before SetUp, and destroyed after TearDown, so the folder
    // is there for as long as the units run.
    TTestFolder Runtime{"orvo-runtime"};
    // Found by name in SetUp; the fixture does not free it.
    TPYXScene* Main = nullptr;
};
} // namespace

TEST_F(ORVOSEProvidersTest, TheMasterScenesNameEachComponentOnce)
{
    Integer actions = 0, menus = 0, providers = 0;
    for (Integer i = 0; i < Main->ComponentCount(); ++i) {
        TComponent* component = Main->Components(i);
        EXPECT_EQ(Named(Main, component->Name()), 1) << StringToUtf8(component->Name());
        // The casts count derived classes as well, so a TPYXFlashingAction is one of the 131
        // actions and each editor provider one of the 19.
        actions += dynamic_cast<TPYXAction*>(component) != nullptr;
        menus += dynamic_cast<TPopupMenu*>(component) != nullptr;
        providers += dynamic_cast<TPYXCustomProvider*>(component) != nullptr;
    }
    EXPECT_EQ(actions, 131);
    EXPECT_EQ(menus, 25);
    EXPECT_EQ(providers, 19);
    // Pins the order of creation as well as the names. Index 130 fits the 131 actions counted
    // above; an action inserted before it would shift it and fail here.
    EXPECT_EQ(Main->Components(0)->Name(), u"acFormsTogglePlaylistVisibility");
    EXPECT_EQ(Main->Components(123)->Name(), u"acVisualPrev");
    EXPECT_EQ(Main->Components(124)->Name(), u"acEqualizerSwitch");
    EXPECT_EQ(Main->Components(130)->Name(), u"acPlayerRadioCaptureSingleTrack");
    EXPECT_TRUE(Find<TPYXAction>(u"acPlayerVolumeMute")->AutoCheck());
    // Looked up as plain actions first, then cast: these two must keep their special classes,
    // which the count of actions would not show.
    EXPECT_NE(dynamic_cast<TPYXFlashingAction*>(Find<TPYXAction>(u"acPlayerStop")), nullptr);
    EXPECT_NE(dynamic_cast<TPYXRadioCapAction*>(Find<TPYXAction>(u"acPlayerRadioCapture")), nullptr);
    // The totals above would not notice a renamed component, so the names are checked one by one.
    for (const char16_t* name :
         {u"DSPPluginInfo", u"prvBookmarks", u"prvEqualizer", u"prvQFI", u"prvVisual", u"prvChorus", u"prvEcho",
          u"prvEnhancer", u"prvFlanger", u"prvPitch", u"prvReverb", u"prvSpeed", u"prvTempo", u"prvTrueBass",
          u"prvBalance", u"prvPlayerState", u"prvVolume", u"prvSystemTime", u"prvSleepTime", u"pmAdd",
          u"pmMLTableViews", u"Playlist", u"MLGroupingTree", u"MLTable"})
        EXPECT_EQ(Named(Main, name), 1) << StringToUtf8(name);
    // These two must be the editor's own classes; other tests in this fixture look them up by
    // exactly these types.
    EXPECT_NE(dynamic_cast<TORVOSEQuickFileInfoProvider*>(Main->FindComponent(u"prvQFI")), nullptr);
    EXPECT_NE(dynamic_cast<TORVOSEVisualProvider*>(Main->FindComponent(u"prvVisual")), nullptr);
    auto* playlist = Find<TPYXPlaylist>(u"Playlist");
    EXPECT_EQ(playlist->PopupMenu(), Main->FindComponent(u"pmPlaylistMain"));
    // The library's views show the demo library; the table groups by its first column.
    TORVOMusicLibraryDataSource* source = TORVOSEProviders::MusicLibrary()->ActiveDataSource();
    auto* tree = Find<TPYXMusicLibraryGroupingTree>(u"MLGroupingTree");
    auto* table = Find<TPYXMusicLibraryTable>(u"MLTable");
    ASSERT_TRUE(tree && table);
    EXPECT_EQ(tree->DataController(), source);
    EXPECT_EQ(table->DataController(), source);
    TNUXTreeListColumnList* groupBy = table->SubClass()->GetGroupByList();
    ASSERT_EQ(groupBy->Count(), 1);
    // Compares pointers: the grouping entry is the table's first column itself, not another column
    // that looks the same.
    EXPECT_EQ(groupBy->Items(0), table->SubClass()->Columns()->Items(0));
    EXPECT_FLOAT_EQ(Find<TPYXProviderVolume>(u"prvVolume")->Position(), 1);
    EXPECT_FLOAT_EQ(Find<TPYXProviderPlayerState>(u"prvPlayerState")->PositionMax(), 320);
    EXPECT_EQ(SkinEngineManager()->FindComponent(u"acPlayerPlay")->Owner(), Main) << "skins find the main form's";

    auto* dropWheel = SkinEngineManager()->FindComponent(u"DropWheel");
    ASSERT_NE(dropWheel, nullptr);
    // Six components in all, and six different names found below, leave no room for a further one.
    ASSERT_EQ(dropWheel->ComponentCount(), 6);
    for (const char16_t* name : {u"DropWheel_OK", u"DropWheel_RND", u"DropWheel_TOP", u"DropWheel_CUR",
                                 u"DropWheel_BTM", u"DropWheel_Cancel"}) {
        auto* button = dynamic_cast<TORVODropWheelButton*>(dropWheel->FindComponent(name));
        ASSERT_NE(button, nullptr) << StringToUtf8(name);
        EXPECT_TRUE(button->Style().Contains(ovkSingleton));
    }
    EXPECT_NE(SkinEngineManager()->FindComponent(u"TrayControl"), nullptr);
    EXPECT_NE(SkinEngineManager()->FindComponent(u"QFI"), nullptr);
    // The context-menu form lives with the application and shows the theme's menu style.
    auto* contextMenu = dynamic_cast<TORVOSEContextMenu*>(SkinEngineManager()->FindForm(u"ContextMenu"));
    ASSERT_NE(contextMenu, nullptr);
    // Owned by the application and not by the main scene, so it does not go away with that scene.
    EXPECT_EQ(contextMenu->Owner(), Application);
    EXPECT_EQ(contextMenu->Menu(), SkinEngineManager()->SkinTheme()->StyleMenu());
    EXPECT_EQ(contextMenu->ImageList(), SkinEngineManager()->SkinTheme()->MenuIcons());
}

TEST_F(ORVOSEProvidersTest, PlayStopAndPauseActionsDriveTheDemo)
{
    auto* playPause = Find<TPYXAction>(u"acPlayerPlayPause");
    EXPECT_EQ(State(), opsStop);
    // One action switches both ways: from stop to play, and from play to pause further down. Each
    // change also has to reach the running line, which moves left while playing and stands still
    // after stop.
    playPause->Execute();
    EXPECT_EQ(State(), opsPlay);
    EXPECT_TRUE(TORVOSEProviders::DemoPlaying());
    EXPECT_EQ(RunningLineController()->Animation()->RunningAnimation(), rraLeft);
    // Three seconds of playback move the position off 0, so that the 0 read after stop proves a
    // reset.
    Advance(3000);
    playPause->Execute();
    EXPECT_EQ(State(), opsPause);

    // Tried in pause because neither play nor stop could then pass unnoticed: both would change
    // the state.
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
    // The sign of the balance chooses the side and is not shown as a minus: -0.25 becomes L +25.0
    // %. Zero is a special case for two of them, L = R for the balance and a switched-off text for
    // the echo. Balance and chorus turn the fraction into per cent, while the pitch, tempo and
    // bass cases print the position as it is.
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
    // An untouched band reads 0 and still carries a plus sign.
    EXPECT_EQ(PinText(Find<TPYXProviderEqualizer>(u"prvEqualizer"), u"Band1"), u"+0.00 dB");
}

TEST_F(ORVOSEProvidersTest, TheDemoPlaylistsHoldTheDemoTrack)
{
    TORVOPlaylistController* controller = PlaylistControllerInstance();
    // The playlist with the highest number, at index 4, is the active one. Names count from 1 and
    // indexes from 0, hence i + 1 below.
    ASSERT_EQ(controller->StoragesCount(), 5);
    EXPECT_EQ(controller->ActiveStorage()->Name(), u"Playlist 5");
    for (Integer i = 0; i < 5; ++i) {
        TORVOPlaylistStorage* storage = controller->Storages(i);
        EXPECT_EQ(storage->Name(), u"Playlist " + IntToStr(i + 1));
        ASSERT_EQ(storage->ItemsCount(), 10);
        // Two rows are special in every playlist: item 2 is the playing one and item 3 is dead.
        // They give a skin something to show for both looks.
        EXPECT_EQ(storage->PlayingItem(), storage->GetItem(2));
        EXPECT_TRUE(storage->GetItem(3)->IsDead());
        // Compares the two ends of the list, as the rows are meant to repeat one track.
        EXPECT_EQ(storage->GetItem(0)->FileName(), storage->GetItem(9)->FileName());
    }
    TORVOFileMark mark;
    // Asks through the file manager and not the emulator directly, so this also proves that the
    // emulated library was plugged into it.
    ASSERT_TRUE(FileManagerInstance()->FileGetMark(controller->Storages(0)->GetItem(0)->FileName(), mark));
    EXPECT_FLOAT_EQ(mark.Value, 4.5f);
    EXPECT_TRUE(mark.ValueIsAutoSet);
    TORVOFileStatistics stats;
    ASSERT_TRUE(FileManagerInstance()->MusicLibrary()->FileGetStats(u"/any/file.mp3", stats));
    EXPECT_EQ(stats.PlayCount, 80);
    EXPECT_DOUBLE_EQ(stats.Rating, 0.8);
    EXPECT_LT(stats.AddingTime, stats.LastPlayTime);
    // Without a known audio format, a file dropped on the preview would not be recognised as a
    // song.
    EXPECT_TRUE(FileManagerInstance()->KnownFormats()->IsSupported(u"/dropped/song.mp3", {ffcAudio}));
}

TEST_F(ORVOSEProvidersTest, PreviewOnlyServicesAnswerPlausibly)
{
    auto* dsp = Find<TPYXCustomProvider>(u"DSPPluginInfo");
    TComPtr<IPYXBindingServiceAccessibility> access;
    // The pin offers the service and then reports that it is not accessible. A skin can thus bind
    // to it, yet finds the action disabled.
    ASSERT_TRUE(dsp->Helper()->GetService(u"Action", access));
    EXPECT_FALSE(access->IsAccessible());
    EXPECT_EQ(PinText(dsp, u"Info"), u"No Plugin");

    auto* bookmarks = Find<TPYXCustomProvider>(u"prvBookmarks");
    EXPECT_EQ(PinHint(bookmarks, u"ContextMenu"), u"Bookmarks");
    TComPtr<IPYXBindingServiceMenu> menu;
    ASSERT_TRUE(bookmarks->Helper()->GetService(u"ContextMenu", menu));
    // The menu says it can be shown, but showing it returns false: a caller must not take the
    // first answer as a promise for the second.
    EXPECT_TRUE(menu->MenuCanShow(false));
    EXPECT_FALSE(menu->MenuShow(true, {}, nullptr, {}));

    // The same variable now takes the service of another pin. Here the flag decides: true is
    // accepted and false refused, whereas the bookmarks accept false.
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
    // The hint is available even though the pin itself is not accessible: without child forms
    // there is nothing to pin, but the text can still be read.
    ASSERT_TRUE(tray->BindingProvider()->GetService(u"PinChildren", hint));
    hint->GetHint(text);
    EXPECT_EQ(text, u"FloatPart fixed: True");
    ASSERT_TRUE(tray->BindingProvider()->GetService(u"PinChildren", access));
    EXPECT_FALSE(access->IsAccessible()) << "no child forms";
}

// Play creates the built-in visualization and feeds it, pause keeps it and
// freezes the frames, stop frees it; the next play makes a new one.
TEST_F(ORVOSEProvidersTest, ThePlaybackModeDrivesTheVisualizationAndTheCover)
{
    auto* visual = Find<TORVOSEVisualProvider>(u"prvVisual");
    auto* quick = Find<TORVOSEQuickFileInfoProvider>(u"prvQFI");
    EXPECT_EQ(visual->Visualization(), nullptr);
    EXPECT_TRUE(visual->Suspended());
    EXPECT_EQ(quick->AlbumArt(), nullptr) << "no cover while stopped";

    // From here on, one call has to change several things together: the visualization, the
    // suspended flag of its provider, the cover of the playing file and the copy in the quick
    // information.
    TORVOSEProviders::SwitchPlaybackMode(opsPlay);
    TORVOEmbeddedVisualization* playing = visual->Visualization();
    ASSERT_NE(playing, nullptr);
    // The cast turns the plugin pointer into a pointer to the interface it implements, which is
    // what Intf() returns.
    EXPECT_EQ(playing->Intf(), static_cast<IORVOExtensionEmbeddedVisualization*>(TORVOSEProviders::VisualPlugin()));
    EXPECT_FALSE(visual->Suspended());
    EXPECT_NE(TPYXProviderPlayingFileInfo::Instance()->AlbumArt(), nullptr) << "the default cover";
    EXPECT_NE(quick->AlbumArt(), nullptr) << "copied from the playing file";

    TORVOSEProviders::SwitchPlaybackMode(opsPause);
    // The same pointer as before means that pause did not rebuild the visualization, so what it
    // has drawn so far is not lost.
    EXPECT_EQ(visual->Visualization(), playing);
    EXPECT_TRUE(visual->Suspended());

    TORVOSEProviders::SwitchPlaybackMode(opsStop);
    EXPECT_EQ(visual->Visualization(), nullptr);
    // The plugin pointer must be cleared together with the visualization; otherwise it would point
    // to a freed object until the next play.
    EXPECT_EQ(TORVOSEProviders::VisualPlugin(), nullptr);
    EXPECT_EQ(quick->AlbumArt(), nullptr);

    TORVOSEProviders::SwitchPlaybackMode(opsPlay);
    // Checked against null and not against the earlier pointer: that object is freed, and the new
    // one may lie at the same address.
    EXPECT_NE(visual->Visualization(), nullptr);
    // The switches above have sent events already, so the count is compared with its value just
    // before the repeated play.
    const size_t before = Player->Count(8198);
    TORVOSEProviders::SwitchPlaybackMode(opsPlay);
    EXPECT_EQ(Player->Count(8198), before) << "the same state sends no event";
}

TEST_F(ORVOSEProvidersTest, QuickFileInfoFollowsThePlayingFileAndCopiesIt)
{
    auto* quick = Find<TORVOSEQuickFileInfoProvider>(u"prvQFI");
    ASSERT_TRUE(quick->FileInfoAssigned()) << "the demo track";
    EXPECT_EQ(PinText(quick, u"FileName"), u"DemoTrack.mp3");
    // The text is the bare file name, while the hint is the full name held by the playing file's
    // provider.
    EXPECT_EQ(PinHint(quick, u"FileName"), TPYXProviderPlayingFileInfo::Instance()->FileInfo()->FileName());
    EXPECT_EQ(PinHint(quick, u"ActionCopyInfo"), u"ActionCopyInfo");
    // A missing service is recorded as a failure and also gives false. An EXPECT_FALSE on the
    // result can therefore not pass the test merely because the pin is gone.
    auto accessible = [&](const UnicodeString& APin) {
        TComPtr<IPYXBindingServiceAccessibility> access;
        EXPECT_TRUE(quick->Helper()->GetService(APin, access)) << StringToUtf8(APin);
        return access && access->IsAccessible();
    };
    for (const char16_t* pin : {u"ActionClose", u"ActionCopyFile", u"ActionCopyInfo", u"ActionEditInfo", u"FileName"})
        EXPECT_TRUE(accessible(pin)) << StringToUtf8(pin);

    // An existing file goes on the clipboard as a file list.
    const UnicodeString song = Utf8ToString((std::filesystem::path(Runtime.Native()) / "song.mp3").string());
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the name is used.
    std::ofstream(StringToUtf8(song)) << "x";
    TKUBFileInfoPreview info;
    info.SetFileName(song);
    // Only the playing file's provider is told; the quick information has to pick up the change by
    // itself. The same info object is loaded again after each change of its name.
    TPYXProviderPlayingFileInfo::Instance()->LoadFileInfoFromTag(&info);
    EXPECT_EQ(PinText(quick, u"FileName"), u"song.mp3");
    TComPtr<IPYXBindingServiceAction> copy;
    ASSERT_TRUE(quick->Helper()->GetService(u"ActionCopyFile", copy));
    copy->Execute();
    TNUXStringList files;
    // The data can be read only while the clipboard is open, and the handle stays the clipboard's
    // property. The names are copied into the list first, and the clipboard is closed before the
    // ASSERT, which might leave the test.
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_TRUE(GetFilesFromHDROP(GetClipboardData(CF_HDROP), &files));
    CloseClipboard();
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Strings(0), song);

    // A URL has no file to copy, but its information can still be copied as text, so the two
    // actions part here.
    info.SetFileName(u"http://host/stream.mp3");
    TPYXProviderPlayingFileInfo::Instance()->LoadFileInfoFromTag(&info);
    EXPECT_FALSE(accessible(u"ActionCopyFile")) << "not for a URL";
    EXPECT_FALSE(accessible(u"FileName"));
    EXPECT_TRUE(accessible(u"ActionCopyInfo"));

    // Null clears the information. Closing must remain possible, or the view could not be
    // dismissed in this state.
    TPYXProviderPlayingFileInfo::Instance()->LoadFileInfoFromTag(nullptr);
    EXPECT_TRUE(accessible(u"ActionClose"));
    for (const char16_t* pin : {u"ActionCopyFile", u"ActionCopyInfo", u"ActionEditInfo", u"FileName"})
        EXPECT_FALSE(accessible(pin)) << StringToUtf8(pin) << " without file information";
}

// A letter per row, the same file, size and length everywhere, and every
// row whatever the filter.
TEST_F(ORVOSEProvidersTest, TheDemoLibraryHoldsFiftyEightRowsWhateverTheFilter)
{
    TORVOMusicLibrary* library = TORVOSEProviders::MusicLibrary();
    ASSERT_NE(library, nullptr);
    TORVOMusicLibraryDataSource* source = library->ActiveDataSource();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(dynamic_cast<TORVOSEMLDataStorage*>(source->DataStorage()), nullptr);
    TYOXDataProvider* provider = source->DataStorage()->DataProvider();
    ASSERT_EQ(provider->FieldCount(), 8);
    // The order of the fields counts too, since each name is compared at its index.
    const char16_t* names[] = {u"Artist", u"Album", u"Title", u"Mark", u"FileName", u"Duration", u"FileSize", u"ID"};
    for (Integer i = 0; i < 8; ++i)
        EXPECT_EQ(provider->Fields()->Items(i)->Name(), names[i]);

    TYOXDataTable table(provider);
    // No artist equals the number 1, so a storage that applied the filter would return no rows at
    // all.
    TYOXFilter filter(provider);
    filter.Add(provider->FindField(u"Artist"), Variant(Integer(1)), ffoEquals);
    provider->PopulateData(&table, &filter, provider->Fields());
    ASSERT_EQ(table.RowCount(), ORVOSEDemoLibraryRows) << "the filter does not leave rows out";
    TYOXField* artist = provider->FindField(u"Artist");
    EXPECT_EQ(table.GetDisplayValue(table.Rows(0), artist), u"A Artist");
    EXPECT_EQ(table.GetDisplayValue(table.Rows(0), provider->FindField(u"Title")), u"A Title");
    // Rows 0 to 25 run from A to Z. Rows 26 to 57 take the 32 letters from U+0410 to U+042F: row
    // 57 is 0x0410 + 31 = 0x042F. Together they make the 58 rows.
    EXPECT_EQ(table.GetDisplayValue(table.Rows(25), provider->FindField(u"Album")), u"Z Album");
    EXPECT_EQ(table.GetDisplayValue(table.Rows(26), artist), u"\u0410 Artist");
    EXPECT_EQ(table.GetDisplayValue(table.Rows(57), artist), u"\u042F Artist");
    for (Integer r = 0; r < table.RowCount(); ++r) {
        TYOXDataTableRow* row = table.Rows(r);
        // A cell is found by the index of its field and not by a fixed column. The ID counts from
        // 1, the rows from 0.
        EXPECT_EQ(row->Cells[size_t(provider->FindField(u"ID")->Index())].AsInteger(), r + 1);
        EXPECT_EQ(row->Cells[size_t(provider->FindField(u"Duration")->Index())].AsInteger(), 327);
        EXPECT_EQ(row->Cells[size_t(provider->FindField(u"FileSize")->Index())].AsInteger(), 3357696);
        EXPECT_EQ(row->Cells[size_t(provider->FindField(u"FileName")->Index())].AsString(), u"C:\\Test\\Music.mp3");
        // The marks are not the same in each row, so only the range from 0 to 5 is fixed.
        const Integer mark = row->Cells[size_t(provider->FindField(u"Mark")->Index())].AsInteger();
        EXPECT_TRUE(mark >= 0 && mark <= 5) << mark;
    }

    // A fetch of some fields only reads each field's own values.
    TYOXFields some;
    // The two fields are given against the provider's order, where Artist is 0 and FileSize 6.
    // Code that took the position in the request for the field itself would put a size where the
    // artist belongs. The filter may be null.
    some.Add(provider->FindField(u"FileSize"));
    some.Add(artist);
    TYOXDataTable part(provider);
    provider->PopulateData(&part, nullptr, &some);
    ASSERT_EQ(part.RowCount(), ORVOSEDemoLibraryRows);
    EXPECT_EQ(part.GetDisplayValue(part.Rows(1), artist), u"B Artist");

    TYOXDataStorageGroupingTreePreset* preset = source->GroupingTreePresets()->Find(u"Default");
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->IsBuildIn());
    // The level count belongs to the standard preset class, hence the cast. A preset of another
    // class would fail before it is read.
    auto* standard = dynamic_cast<TYOXDataStorageGroupingTreePresetStandard*>(preset);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->LevelCount(), 2);
}

TEST_F(ORVOSEProvidersTest, TheMusicLibraryManagerShowsTheSourcesThePresetAndTheTask)
{
    TORVOMusicLibrary* library = TORVOSEProviders::MusicLibrary();
    // The manager belongs to the library and is found there, not among the components of the main
    // scene.
    auto* manager = dynamic_cast<TPYXMusicLibraryManager*>(library->FindComponent(u"prvMusicLibraryManager"));
    ASSERT_NE(manager, nullptr);
    TStringList pins;
    manager->Helper()->GetPins(&pins);
    // The whole list is compared as one text, so a new, missing or moved pin fails. Each name, the
    // last one included, ends with a line break.
    EXPECT_EQ(pins.Text(),
              u"BackgroundTask\r\nBackgroundTaskCancelAction\r\nBackgroundTaskCount\r\nDataSources\r\nGroupingPresets\r\n");
    EXPECT_EQ(PinText(manager, u"GroupingPresets"), u"Default");

    TComPtr<IPYXBindingServiceTabControl> tabs;
    ASSERT_TRUE(manager->Helper()->GetService(u"DataSources", tabs));
    std::vector<TObject*> sheets;
    // The sheets are collected during the call and read right after it. A sheet is the data source
    // object itself, which is why the active one can be compared with ActiveDataSource().
    tabs->EnumSheets([&](TObject* ASheet) { sheets.push_back(ASheet); });
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(tabs->GetActiveSheet(), library->ActiveDataSource());
    EXPECT_TRUE(tabs->CanMoveSheets());
    EXPECT_FALSE(tabs->CanDropFiles(sheets[0])) << "the demo storage takes no files";
    EXPECT_FALSE(tabs->CanDropFiles(nullptr));

    // The first fetches of the library are tasks too; they end first.
    library->ActiveDataSource()->CancelFetchGroupingTreeData(true);
    library->ActiveDataSource()->CancelFetchDataForTable(true);
    Advance(0);
    // Called directly to bring the pins up to date at once, without waiting for the timer. The
    // count must be 0 here, or a task left over would be shown in place of the ones added below.
    manager->RefreshActiveTask();
    EXPECT_EQ(PinInteger(manager, u"BackgroundTaskCount"), 0);
    // Two tasks: the first is shown, the count is a presence flag.
    Integer cancels = 0;
    TORVOMLBackgroundTasks* tasks = library->ActiveDataSource()->DataStorage()->BackgroundTasks();
    // The local references keep both tasks alive after Remove, so second can still be asked below.
    // The callback writes to cancels, which is declared earlier and therefore outlives the task.
    // The second task has no callback.
    TComPtr<IORVOMLBackgroundTask> first(New<TORVOMLBackgroundTask>(7, [&] { ++cancels; }, u"Scanning"));
    TComPtr<IORVOMLBackgroundTask> second(New<TORVOMLBackgroundTask>(8, nullptr, u"Reading"));
    tasks->Add(first.Get());
    tasks->Add(second.Get());
    manager->RefreshActiveTask();
    EXPECT_EQ(PinText(manager, u"BackgroundTask"), u"Scanning");
    EXPECT_EQ(PinInteger(manager, u"BackgroundTaskCount"), 1);
    EXPECT_TRUE(manager->Timer()->Enabled());
    TComPtr<IPYXBindingServiceAction> cancel;
    ASSERT_TRUE(manager->Helper()->GetService(u"BackgroundTaskCancelAction", cancel));
    cancel->Execute();
    EXPECT_EQ(cancels, 1);
    tasks->Remove(first.Get());
    // Runs the timer's handler by hand. The first task has been removed, so the second moves up
    // and is shown.
    manager->RefreshTimer(nullptr);
    EXPECT_EQ(PinText(manager, u"BackgroundTask"), u"Reading");
    TComPtr<IPYXBindingServiceAccessibility> access;
    ASSERT_TRUE(manager->Helper()->GetService(u"BackgroundTaskCancelAction", access));
    // The cancel pin follows the task now shown, so it is compared with that task's own answer and
    // not with a fixed value.
    EXPECT_EQ(access->IsAccessible(), second->CanCancel());
    tasks->Remove(second.Get());
    manager->RefreshActiveTask();
    EXPECT_EQ(PinInteger(manager, u"BackgroundTaskCount"), 0);
    // The timer is on only while there is a task to watch: it was enabled with two tasks and must
    // be off with none.
    EXPECT_FALSE(manager->Timer()->Enabled());
}
