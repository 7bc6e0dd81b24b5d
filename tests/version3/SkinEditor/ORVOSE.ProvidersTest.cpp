// The preview's set-up as the main window runs it: the master scenes and
// what skins find in them by name, the small services only the preview has,
// the effect sliders' texts, the cover and visualization switches, and the
// equalizer through ORVOSE's provider.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/rtl/NumberText.h"
#include "tests/version3/SkinEditor/ORVO.VisualizationTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.PreviewTestSupport.h"
#include "version3/Bridge/Bridge.Shell.h"
#include "version3/NUX/NUX.MUI.h"
#include "tests/version3/SkinEditor/ORVOSE.EditorTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.PreviewSetupTestSupport.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEditor/ORVOSE.ContextMenuPreview.h"
#include "version3/SkinEditor/PYX.Providers.Equalizer.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.Services.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"
#include "version3/SkinEngine/PYX.Controls.SignalVisualizators.h"

namespace v3 {
namespace {

// Starts the preview's set-up before each test and stops it afterwards. The helpers fetch a
// main-form component by name, or a service by provider and pin, so the tests read the preview
// through the same pins a skin binds to.
class ORVOSEProvidersTest : public TV3EditorTest {
protected:
    void SetUp() override
    {
        // The base set-up comes before the preview is started, and TearDown undoes the two in
        // reverse, so the preview stops while what it was built on still stands.
        TV3EditorTest::SetUp();
        Preview.Start();
    }
    void TearDown() override
    {
        Preview.Stop();
        TV3EditorTest::TearDown();
    }
    // Gives null both for an unknown name and for a component of another class. Most callers
    // dereference the result at once, so a renamed component shows up as a crash and not as a
    // failed comparison.
    template <class T = TComponent>
    static T* Main(const UnicodeString& AName)
    {
        return dynamic_cast<T*>(TPreviewSetup::MainFormComponent(AName));
    }
    template <Interface I>
    static TComPtr<I> Service(TComponent* AProvider, const UnicodeString& APin)
    {
        return TPreviewSetup::Service<I>(AProvider, APin);
    }
    // What the set-up added to a scene: its named components, in order.
    static std::vector<TComponent*> Named(TComponent* AScene)
    {
        // Unnamed components are skipped, so positions in the result count named ones and can
        // differ from ComponentIndex.
        std::vector<TComponent*> named;
        for (Integer i = 0; i < AScene->ComponentCount(); ++i)
            if (!AScene->Components(i)->Name().empty())
                named.push_back(AScene->Components(i));
        return named;
    }
    // A pin without a text service yields the empty string, the same as a service that returns no
    // text.
    static UnicodeString Text(TComponent* AProvider, const UnicodeString& APin)
    {
        UnicodeString text;
        if (TComPtr<IPYXBindingServiceDataText> service = Service<IPYXBindingServiceDataText>(AProvider, APin))
            service->DataGetAsText(text);
        return text;
    }
    // Reads an action's check state, 0 or 1 in these tests. There is no null check, so the action
    // must offer the State pin.
    static Integer State(TComponent* AAction)
    {
        return Service<IPYXBindingServiceDataInteger>(AAction, u"State")->DataGetAsInteger();
    }

    TPreviewSetup Preview;
};

TEST_F(ORVOSEProvidersTest, TheFiveMasterScenesBelongToTheApplicationInOrder)
{
    struct TCase {
        const char16_t* Name;
        TClass Class;
    };
    // The table's order is part of the test: each form's component index must be higher than the
    // one before it.
    const TCase cases[] = {{u"ORVOMainForm", TPYXMainFormScene::StaticClass()},
                           {u"DropWheel", TPYXScene::StaticClass()},
                           {u"TrayControl", TPYXScene::StaticClass()},
                           {u"QFI", TPYXScene::StaticClass()},
                           {u"ContextMenu", TORVOSEContextMenu::StaticClass()}};
    // Starts below zero so that a first form at index 0 still passes the greater-than check.
    Integer previous = -1;
    for (const TCase& c : cases) {
        TComponent* form = Application->FindComponent(c.Name);
        ASSERT_NE(form, nullptr) << StringToUtf8(c.Name);
        // The class has to match exactly. A main form scene in the place of a plain TPYXScene
        // would fail, even though it may pass as one elsewhere.
        EXPECT_EQ(form->ClassType(), c.Class) << StringToUtf8(c.Name);
        EXPECT_GT(form->ComponentIndex(), previous) << StringToUtf8(c.Name);
        previous = form->ComponentIndex();
    }
    EXPECT_TRUE(Named(Application->FindComponent(u"QFI")).empty());
    // Skins reach the scenes' components by name through the providers' list.
    for (const char16_t* name : {u"acPlayerPlay", u"prvVisual", u"prvEqualizer", u"DropWheel", u"TrayControl"})
        EXPECT_NE(SkinEngineManager()->FindComponent(name), nullptr) << StringToUtf8(name);
    // The main form's floating arrows are the running skin's theme's.
    auto* main = static_cast<TPYXMainFormScene*>(Application->FindComponent(u"ORVOMainForm"));
    // Both sides are pointers, so this checks that the form hands out the theme's own image and
    // not an equal copy.
    EXPECT_EQ(main->FloatArrow(), SkinEngineManager()->Theme()->FloatArrow());
    EXPECT_EQ(main->FloatArrowVert(), SkinEngineManager()->Theme()->FloatArrowVert());
    TNUXSkinImage arrow;
    arrow.SetSize(8, 4);
    // The 8 by 4 image is set through the form and its width is then read from the theme, which
    // shows that writing goes through as well as reading.
    main->SetFloatArrowVert(&arrow);
    EXPECT_EQ(SkinEngineManager()->Theme()->FloatArrowVert()->Width(), 8);
    // The playing file's provider has no owner.
    ASSERT_NE(SkinEngineManager()->FindComponent(u"prvPlayingFileInfo"), nullptr);
    EXPECT_EQ(SkinEngineManager()->FindComponent(u"prvPlayingFileInfo")->Owner(), nullptr);
}

TEST_F(ORVOSEProvidersTest, TheMainFormHoldsActionsMenusProvidersThenItsTwoControls)
{
    const std::vector<TComponent*> main = Named(Application->FindComponent(u"ORVOMainForm"));
    std::vector<UnicodeString> flashing, checks;
    Integer actions = 0, menus = 0;
    for (TComponent* c : main) {
        // One action can enter both lists: acPlayerRadioCapture flashes and is also a check
        // action. The menu count must still be 0 here, so a single menu among the actions fails
        // the test.
        if (auto* action = dynamic_cast<TPYXAction*>(c)) {
            EXPECT_EQ(menus, 0) << "actions come first";
            ++actions;
            EXPECT_TRUE(action->Enabled()) << StringToUtf8(action->Name());
            if (dynamic_cast<TPYXFlashingAction*>(c))
                flashing.push_back(c->Name());
            if (action->AutoCheck())
                checks.push_back(c->Name());
        } else if (dynamic_cast<TNUXPopup*>(c))
            ++menus;
    }
    // These counts fix the positions used below: actions take 0 to 100, menus 101 to 117, and the
    // providers begin at 118.
    EXPECT_EQ(actions, 101);
    EXPECT_EQ(menus, 17);
    EXPECT_EQ(flashing, (std::vector<UnicodeString>{u"acPlayerStop", u"acPlayerRadioCapture"}));
    EXPECT_EQ(checks, (std::vector<UnicodeString>{u"acEqualizerSwitch", u"acMainStayOnTop", u"acPlayerRadioCapture",
                                                  u"acPlayerRepeat", u"acPlayerShuffle", u"acPlayerVolumeMute"}));
    // Guards the fixed indexes that follow, the highest of which is 101, the first menu.
    ASSERT_GT(main.size(), 101u);
    EXPECT_EQ(main[0]->Name(), u"acFormsTogglePlaylistVisibility");
    EXPECT_EQ(main[39]->Name(), u"acPlayerStop");
    EXPECT_EQ(main[94]->Name(), u"acVisualPrev");
    EXPECT_EQ(main[101]->Name(), u"pmAdd");

    // The providers in their order, with the effect sliders' tags.
    struct TCase {
        const char16_t* Name;
        TClass Class;
        // The tag tells the effect sliders apart when their values are formatted. Components that
        // are not effect sliders have 0.
        NativeInt Tag;
    };
    const TClass slider = TPYXProviderSlider::StaticClass();
    // Creation order is not tag order: prvPitch with 4105 stands before prvReverb with 4104.
    // Sorting this table by tag would break the comparison.
    const TCase providers[] = {{u"DSPPluginInfo", TORVOSEDSPPluginInfoProvider::StaticClass(), 0},
                               {u"prvBookmarks", TORVOSEBookmarkMenuProvider::StaticClass(), 0},
                               {u"prvEqualizer", TPYXProviderEqualizer::StaticClass(), 0},
                               {u"prvQFI", TORVOSEQuickFileInfoProvider::StaticClass(), 0},
                               {u"prvVisual", TORVOSEVisualProvider::StaticClass(), 0},
                               {u"prvBalance", slider, 4099},
                               {u"prvChorus", slider, 4100},
                               {u"prvEcho", slider, 4101},
                               {u"prvEnhancer", slider, 4102},
                               {u"prvFlanger", slider, 4103},
                               {u"prvPitch", slider, 4105},
                               {u"prvReverb", slider, 4104},
                               {u"prvSpeed", slider, 4106},
                               {u"prvTempo", slider, 4107},
                               {u"prvTrueBass", slider, 4108},
                               {u"prvPlayerState", TPYXProviderPlayerState::StaticClass(), 0},
                               {u"prvVolume", TPYXProviderVolume::StaticClass(), 0},
                               {u"prvSystemTime", TPYXProviderSystemTime::StaticClass(), 0},
                               {u"prvSleepTime", TPYXProviderTime::StaticClass(), 0},
                               {u"PlaylistSearch", TPYXSearchEdit::StaticClass(), 0},
                               {u"Playlist", TPYXPlaylist::StaticClass(), 0}};
    // 101 actions plus 17 menus. Adding or removing either one shifts this start and the counts
    // above with it.
    size_t index = 118;
    for (const TCase& c : providers) {
        ASSERT_LT(index, main.size());
        TComponent* component = main[index++];
        EXPECT_EQ(component->Name(), c.Name);
        EXPECT_EQ(component->ClassType(), c.Class) << StringToUtf8(c.Name);
        EXPECT_EQ(component->Tag(), c.Tag) << StringToUtf8(c.Name);
    }
    // The table must use up the list: 118 plus its 21 entries is 139, so an extra named component
    // at the end is caught too.
    EXPECT_EQ(index, main.size());
    EXPECT_EQ(Main<TPYXPlaylist>(u"Playlist")->PopupMenu(), Main(u"pmPlaylistMain"));
    // A skin's load sets it again, through the engine's lookup.
    Main<TPYXPlaylist>(u"Playlist")->BeforeSchemaLoad();
    EXPECT_EQ(Main<TPYXPlaylist>(u"Playlist")->PopupMenu(), Main(u"pmPlaylistMain"));
    EXPECT_EQ(Main<TPYXProviderPlayerState>(u"prvPlayerState")->PositionMax(), 320);
    EXPECT_EQ(Main<TPYXProviderVolume>(u"prvVolume")->Position(), 1);
    // Times count in days, so 1.0 / 24 allows the sleep time to be up to one hour away from now.
    EXPECT_NEAR(Main<TPYXProviderTime>(u"prvSleepTime")->Time(), Now(), 1.0 / 24);
}

TEST_F(ORVOSEProvidersTest, PreviewActionsDoNothingAndACheckActionToggles)
{
    for (const char16_t* name : {u"acPlayerPlay", u"acPlayerStop", u"acMainExit"}) {
        TComponent* action = Main(name);
        // The actions count as accessible although running them has no effect, so controls bound
        // to them appear enabled in the preview.
        ASSERT_TRUE(Service<IPYXBindingServiceActionAccessibility>(action, u"Action")->IsAccessible());
        Service<IPYXBindingServiceAction>(action, u"Action")->Execute();
        EXPECT_EQ(State(action), 0) << StringToUtf8(name);
    }
    EXPECT_NE(Application->FindComponent(u"ORVOMainForm"), nullptr) << "acMainExit closes nothing";

    TComponent* shuffle = Main(u"acPlayerShuffle");
    // The same service is run twice, taking the state from 0 to 1 and back to 0. acPlayerShuffle
    // is one of the AutoCheck actions; the three above are not.
    const TComPtr<IPYXBindingServiceAction> execute = Service<IPYXBindingServiceAction>(shuffle, u"Action");
    execute->Execute();
    EXPECT_EQ(State(shuffle), 1);
    execute->Execute();
    EXPECT_EQ(State(shuffle), 0);
}

TEST_F(ORVOSEProvidersTest, TheSmallServicesOfThePreview)
{
    TComponent* bookmarks = Main(u"prvBookmarks");
    TComponent* main = Application->FindComponent(u"ORVOMainForm");
    auto* tray = static_cast<TPYXScene*>(Application->FindComponent(u"TrayControl"));
    struct TMenuCase {
        TComponent* Provider;
        const char16_t* Pin;
        TMouseButton Kind;
        bool CanShow;
    };
    // The two menus answer to opposite buttons: bookmarks open on the left one, the Minimize menu
    // on the right one. Both directions are tested, so a service that agrees to any button fails.
    for (const TMenuCase& c : {TMenuCase{bookmarks, u"ContextMenu", mbLeft, true},
                               TMenuCase{bookmarks, u"ContextMenu", mbRight, false},
                               TMenuCase{main, u"Minimize", mbRight, true},
                               TMenuCase{main, u"Minimize", mbLeft, false}})
        EXPECT_EQ(Service<IPYXBindingServiceMenu>(c.Provider, c.Pin)->MenuCanShow(c.Kind), c.CanShow)
            << StringToUtf8(c.Pin) << " " << Integer(c.Kind);
    EXPECT_FALSE(Service<IPYXBindingServiceDataBoolean>(main, u"Minimize")->DataGetAsBoolean());

    struct THintCase {
        TComponent* Provider;
        const char16_t* Pin;
        const char16_t* Hint;
    };
    // The PinChildren hint spells out the pin's current value, True, which is read as a boolean
    // further down.
    for (const THintCase& c : {THintCase{bookmarks, u"ContextMenu", u"Bookmarks"},
                               THintCase{tray, u"RestoreFromTray", u"Restore from tray"},
                               THintCase{tray, u"PinChildren", u"FloatPart fixed: True"}})
        EXPECT_EQ(Service<IPYXBindingServiceHint>(c.Provider, c.Pin)->GetHint(), c.Hint);

    TComponent* dsp = Main(u"DSPPluginInfo");
    EXPECT_EQ(Text(dsp, u"Info"), u"No Plugin");
    // The info pin still delivers its text while it reports itself as not accessible, so the two
    // answers have to be checked separately.
    EXPECT_FALSE(Service<IPYXBindingServiceActionAccessibility>(dsp, u"Action")->IsAccessible());
    EXPECT_FALSE(Service<IPYXBindingServiceActionAccessibility>(dsp, u"Info")->IsAccessible());

    // "PinChildren" only while the tray control has a child form.
    const TComPtr<IPYXBindingServiceActionAccessibility> pin =
        Service<IPYXBindingServiceActionAccessibility>(tray, u"PinChildren");
    EXPECT_FALSE(pin->IsAccessible());
    EXPECT_TRUE(Service<IPYXBindingServiceDataBoolean>(tray, u"PinChildren")->DataGetAsBoolean());
    // Created without an owner, so the test has to free it. The service fetched earlier is asked
    // again each time and must see the child come and go.
    auto* child = New<TPYXScene>(nullptr);
    child->SetMasterForm(tray);
    EXPECT_TRUE(pin->IsAccessible());
    // Freeing the child must also take it out of the tray control's children, or the pin would
    // stay accessible.
    Free(child);
    EXPECT_FALSE(pin->IsAccessible());
    EXPECT_TRUE(Service<IPYXBindingServiceActionAccessibility>(tray, u"RestoreFromTray")->IsAccessible());
}

TEST_F(ORVOSEProvidersTest, DropWheelButtonsAreMasterControlsThatDropTheirLinks)
{
    const std::vector<TComponent*> wheel = Named(Application->FindComponent(u"DropWheel"));
    ASSERT_EQ(wheel.size(), 6u);
    // The order is that of creation in the scene, and the size check above keeps the loop's six
    // indexes within the list.
    const char16_t* names[] = {u"DropWheel_OK",  u"DropWheel_RND", u"DropWheel_TOP",
                               u"DropWheel_CUR", u"DropWheel_BTM", u"DropWheel_Cancel"};
    for (size_t i = 0; i < 6; ++i) {
        auto* button = dynamic_cast<TORVODropWheelButton*>(wheel[i]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Name(), names[i]);
        EXPECT_TRUE(button->Style().Contains(csSingleton));
    }
    // A skin's load goes through the schema, which tells the button first.
    auto* ok = static_cast<TORVODropWheelButton*>(wheel[0]);
    // A link is added first, since a button without links could not show that loading drops them.
    ok->Bindings()->LinkAdd(Main(u"acPlayerPlay"), u"Action", u"Action");
    ASSERT_EQ(ok->Bindings()->GetLinkCount(), 1);
    TPYXSchema schema;
    TNUXXMLDocument document;
    // One harmless property is enough to run the load. The node holds no bindings, so the count
    // falling from 1 to 0 comes from the button's own clean-up and not from replaced links.
    TNUXXMLNode* properties = document.Add("Properties");
    properties->Add("Visible")->SetText(u"True");
    schema.LoadObjectProperties(ok, properties);
    EXPECT_EQ(ok->Bindings()->GetLinkCount(), 0);
}

TEST_F(ORVOSEProvidersTest, EffectSlidersShowTheirValuesByTag)
{
    // Balance texts use the system's decimal separator, while the other sliders are expected with
    // a point. Building the expected text from it lets the test pass under any regional setting.
    const UnicodeString sep(1, DefaultFormatSettings().DecimalSeparator);
    struct TCase {
        const char16_t* Slider;
        Single Value;
        UnicodeString Text;
    };
    // Balance shows the size of the shift as a percentage: -0.5 gives L + 50.0 %, and 0.00005 is
    // close enough to zero for L = R. Echo cuts to whole percents before formatting, so 0.123
    // gives 12.00 % and not 12.30 %. Pitch, speed and bass show the value as it is.
    const TCase cases[] = {
        {u"prvBalance", 0, u"L = R"},
        {u"prvBalance", 0.00005f, u"L = R"},
        {u"prvBalance", -0.5f, u"L + 50" + sep + u"0 %"},
        {u"prvBalance", 0.25f, u"R + 25" + sep + u"0 %"},
        {u"prvReverb", 0, u"(switched off)"},
        {u"prvChorus", 25, u"2500.00 %"},
        {u"prvEcho", 0.123f, u"12.00 %"},
        {u"prvPitch", 1.5f, u"1.50 st"},
        {u"prvSpeed", 1, u"1.00 X"},
        {u"prvTrueBass", 2.25f, u"2.25 X"},
    };
    for (const TCase& c : cases) {
        // Starts from a marker text, so a slider whose tag is not handled is seen as unchanged.
        UnicodeString text = u"unchanged";
        FormatEffectSliderValue(Main(c.Slider), text, c.Value);
        EXPECT_EQ(text, c.Text) << StringToUtf8(c.Slider) << " " << c.Value;
    }
    // Other senders keep their text.
    UnicodeString text = u"unchanged";
    FormatEffectSliderValue(Main(u"prvPlayerState"), text, 3);
    // The senders are a provider with tag 0, an action and null. One shared text is enough, as a
    // write by any of the three would remain in it.
    FormatEffectSliderValue(Main(u"acPlayerPlay"), text, 3);
    FormatEffectSliderValue(nullptr, text, 3);
    EXPECT_EQ(text, u"unchanged");

    // As a skin reads it: the position, default range 0..100.
    auto* speed = Main<TPYXProviderSlider>(u"prvSpeed");
    speed->SetPosition(1);
    EXPECT_EQ(Text(speed, u"Progress"), u"1.00 X");
    auto* chorus = Main<TPYXProviderSlider>(u"prvChorus");
    // The position is passed on unscaled: 25 in the range 0 to 100 is formatted as the value 25,
    // hence 2500.00 % as in the table above.
    chorus->SetPosition(25);
    EXPECT_EQ(Text(chorus, u"Progress"), u"2500.00 %");
}

TEST_F(ORVOSEProvidersTest, TheCoverSwitchReloadsThePlayingFileWithOrWithoutTheDemoCover)
{
    TPYXProviderPlayingFileInfo* playing = PlayingFileInfo();
    ASSERT_TRUE(playing->HasFile());
    EXPECT_EQ(playing->FileInfo()->FileName(), ShellGetMyMusic() + u"DemoTrack.mp3");
    // Fetches the service anew on each call, because the switch reloads the file between the
    // checks.
    auto cover = [&] { return Service<IPYXBindingServiceActionAccessibility>(playing, u"CoverArt")->IsAccessible(); };
    EXPECT_FALSE(cover()) << "the cover is off until the main window turns it on";
    TORVOSEProviders::SetShowCoverArt(true);
    EXPECT_TRUE(TORVOSEProviders::GetShowCoverArt());
    EXPECT_TRUE(cover());
    // Stops the test before GetSize if the reload brought no picture.
    ASSERT_NE(playing->AlbumArt(), nullptr);
    TSize size{};
    playing->AlbumArt()->GetSize(&size);
    EXPECT_EQ(size.cx, 256);
    // The quick file information follows.
    EXPECT_TRUE(Service<IPYXBindingServiceActionAccessibility>(Main(u"prvQFI"), u"CoverArt")->IsAccessible());
    // Besides testing the way back, this leaves the static setting off, the state the test found
    // at its start.
    TORVOSEProviders::SetShowCoverArt(false);
    EXPECT_FALSE(cover());
}

TEST_F(ORVOSEProvidersTest, TheVisualizationSwitchPlaysTheFramesThroughOneBuiltInPlugin)
{
    // The static instance must be the component on the main form, since the switch is static while
    // skins bind to the component by name.
    TORVOSEVisualProvider* visual = TORVOSEVisualProvider::Instance();
    ASSERT_EQ(visual, Main(u"prvVisual"));
    EXPECT_TRUE(visual->Suspended());
    TORVOSEProviders::SwitchPlaybackMode(false); // off with none: nothing
    EXPECT_EQ(visual->Visualization(), nullptr);
    // The counter is static, so the test compares with this starting value and does not assume
    // zero.
    const Integer before = TORVOSEVisualPlugin::InstanceCount();

    TORVOSEProviders::SwitchPlaybackMode(true);
    TORVOEmbeddedVisualization* first = visual->Visualization();
    ASSERT_NE(first, nullptr);
    // Switching on twice must keep the first visualization: the same pointer, and one plug-in
    // instance more than before, not two.
    TORVOSEProviders::SwitchPlaybackMode(true);
    EXPECT_EQ(visual->Visualization(), first);
    EXPECT_EQ(TORVOSEVisualPlugin::InstanceCount(), before + 1);
    EXPECT_FALSE(visual->Suspended());
    // The running text follows the same switch: it moves left while playback is on and stands
    // still once it is off.
    EXPECT_EQ(RunningLineController()->Animation()->Running(), rraLeft);

    // Running, each frame is the next recorded one; suspended, it stays.
    const TORVOVisualData start = visual->Data();
    visual->Tick();
    // Data() refers to the provider's own buffer, so the frame was copied before the tick. The
    // whole record is compared, and one differing byte is enough.
    EXPECT_NE(std::memcmp(&start, &visual->Data(), sizeof(start)), 0);
    TORVOSEProviders::SwitchPlaybackMode(false);
    // Switching off also gives back the built-in plug-in, so the count returns to its starting
    // value.
    EXPECT_EQ(visual->Visualization(), nullptr);
    EXPECT_EQ(TORVOSEVisualPlugin::InstanceCount(), before);
    EXPECT_EQ(RunningLineController()->Animation()->Running(), rraNone);
    // Copied again for the opposite check: with the provider suspended, a tick must leave every
    // byte as it was.
    const TORVOVisualData held = visual->Data();
    visual->Tick();
    EXPECT_EQ(std::memcmp(&held, &visual->Data(), sizeof(held)), 0);

    // An instance left behind in each round would add up to three here, where a single round might
    // hide it.
    for (Integer i = 0; i < 3; ++i) {
        TORVOSEProviders::SwitchPlaybackMode(true);
        TORVOSEProviders::SwitchPlaybackMode(false);
    }
    EXPECT_EQ(TORVOSEVisualPlugin::InstanceCount(), before);

    // A plug-in's visualization chosen in the menu is its service's: off
    // takes it away without freeing it, on keeps it.
    TComPtr<TFakeVisualization> plugin(New<TFakeVisualization>(u"Plug-in", true, false));
    visual->Service()->RegisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(plugin.Get()));
    // The plug-in just registered is at index 0, as the built-in one is switched off at this
    // point.
    TORVOEmbeddedVisualization* chosen = visual->Service()->GetEmbeddedVisual(0);
    visual->SetVisualization(chosen);
    TORVOSEProviders::SwitchPlaybackMode(true);
    // With a visualization already chosen, switching on must not replace it by the built-in one.
    EXPECT_EQ(visual->Visualization(), chosen);
    TORVOSEProviders::SwitchPlaybackMode(false);
    EXPECT_EQ(visual->Visualization(), nullptr);
    // Off has cleared the provider's choice, yet the service still lists the plug-in and can ask
    // for its name.
    ASSERT_EQ(visual->Service()->Count(), 1);
    EXPECT_EQ(visual->Service()->GetEmbeddedVisual(0)->GetName(), u"Plug-in");
    // Taken out before the local reference ends, through the same interface cast that was used to
    // register it.
    visual->Service()->UnregisterExtension(static_cast<IORVOExtensionEmbeddedVisualization*>(plugin.Get()));
}

// A display goes with its skin while the provider still feeds it.
TEST_F(ORVOSEProvidersTest, AVisualDisplayFreedWhileListeningLeavesTheProviderRunning)
{
    TORVOSEVisualProvider* visual = TORVOSEVisualProvider::Instance();
    // Has no owner, so the explicit Free below is what destroys it.
    auto* display = New<TPYXVisualDisplay>(nullptr);
    display->PlaceInfo()->SetSize({120, 60});
    // The link is what makes the display a listener; the next check makes sure of that, or the
    // test would prove nothing about removal.
    display->Bindings()->LinkAdd(visual, u"DisplayValue", u"DisplayValue");
    ASSERT_NE(visual->Provider()->Listeners(), nullptr);
    TORVOSEProviders::SwitchPlaybackMode(true);
    // One frame is delivered while the display is alive, so it is freed after it has really been
    // fed.
    visual->Tick();
    Free(display);
    // The display must take itself off the list when destroyed. Otherwise the next tick would call
    // into a freed object.
    EXPECT_EQ(visual->Provider()->Listeners(), nullptr);
    visual->Tick();
    TORVOSEProviders::SwitchPlaybackMode(false);
}

TEST_F(ORVOSEProvidersTest, TheEqualizerReadsAndWritesTheEmulatorsBandsThroughTheCore)
{
    auto* equalizer = Main<TPYXProviderEqualizer>(u"prvEqualizer");
    TPinRecorder pins;
    // The recorder lives on the stack, so it has to be removed at the end of the test, before it
    // goes out of scope.
    equalizer->ListenerAdd(&pins);
    // A band slider at 75 % is +7.5 dB.
    const TComPtr<IPYXBindingServiceActionSlider> band3 = Service<IPYXBindingServiceActionSlider>(equalizer, u"Band3");
    band3->SetProgress(75);
    Single stored = 0;
    // The high word carries the band's index and the low word 0 asks for the value. Pins count
    // from one and indexes from zero, so Band3 is index 2.
    ASSERT_EQ(CoreSendMessage(CorePropertyEqualizerBand, Integer(2u << 16), &stored), S_OK);
    EXPECT_FLOAT_EQ(stored, 7.5f);
    EXPECT_FLOAT_EQ(equalizer->GetBand(2), 7.5f);
    EXPECT_FLOAT_EQ(band3->GetProgress(), 75);
    EXPECT_EQ(Text(equalizer, u"Band3"), u"+7.50 dB");
    EXPECT_EQ(Service<IPYXBindingServiceHint>(equalizer, u"Band3")->GetHint(), u"87 [+7.50 dB]");
    // One change has to announce two pins, the band's own and the curve, because a control may be
    // bound to either.
    EXPECT_NE(std::find(pins.Pins.begin(), pins.Pins.end(), u"Band3"), pins.Pins.end());
    EXPECT_NE(std::find(pins.Pins.begin(), pins.Pins.end(), u"Curve"), pins.Pins.end());

    // A band the core changes itself reaches the curve; a band out of range
    // neither stores nor reads anything.
    Single gain = -3;
    // A low word of 1 writes the value: index 17 with the flag set. This bypasses the provider,
    // which must still report -3 afterwards.
    CoreSendMessage(CorePropertyEqualizerBand, Integer(17u << 16 | 1), &gain);
    EXPECT_FLOAT_EQ(equalizer->GetBand(17), -3);
    // Indexes run from 0 to 17, so 18 is the first one past the end. The write is ignored, and
    // reading there or at -1 gives 0.
    equalizer->SetBand(18, 5);
    EXPECT_EQ(equalizer->GetBand(18), 0);
    EXPECT_EQ(equalizer->GetBand(-1), 0);

    // The preset's name comes by the registered message.
    EXPECT_EQ(Text(equalizer, u"Preset"), ReadLocalizedMessage(15));
    // Asking for a name that is already registered returns the same number, which is how a sender
    // and the equalizer agree on the message.
    const Cardinal message = CoreDispatcher()->New(SEqPresetNameMessage);
    EXPECT_EQ(message, equalizer->Equalizer()->PresetNameMessage());
    const UnicodeString name = u"Rock";
    // The text travels as a bare pointer to the string's characters, so name must stay alive
    // during the call. The const_cast fits the parameter's type.
    CoreSendMessage(message, 0, const_cast<char16_t*>(name.c_str()));
    EXPECT_EQ(Text(equalizer, u"Preset"), u"Rock");
    equalizer->ListenerRemove(&pins);
}

} // namespace
} // namespace v3
