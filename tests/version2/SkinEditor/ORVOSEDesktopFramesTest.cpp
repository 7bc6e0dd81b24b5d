// The three desktop frames: their fixed elements and container names, a
// skin loaded into them, the equalizer's placement, all-in-one mode with
// its minimal size, and the tray control's indent.
#include <gtest/gtest.h>

#include "tests/support/TestData.h"
#include "tests/version2/SkinEditor/DesktopFramesTestSupport.h"
#include "version2/Toolkit/ORVOVirtualTreeView.h"

namespace v2 {
namespace {

// Runs the three frames that the shared fixture keeps in Frames, first as created and then with a
// skin in them. Apply loads a package, with all-in-one mode as its optional second argument, and
// the tests then read positions, parents and rows from the live controls. SaveAll turns the same
// controls back into skin data, so a value can be followed from package to control and out again.
// Loads within one test act on the same frames, so a later load starts from the state the earlier
// one left. PlaceEqualizer is also tested alone, on plain rectangles.
class V2DesktopFramesTest : public TDesktopFramesTest {
protected:
    // Returns null both for a name AFrame does not own and for a component of another class,
    // because the cast runs on whatever FindComponent gives. Calls that use the result at once
    // therefore rely on the name and the class being right. With the default T any control passes,
    // which is enough for checks of parent and bounds.
    template <class T = TControl>
    T* Find(TComponent* AFrame, const UnicodeString& AName)
    {
        return dynamic_cast<T*>(AFrame->FindComponent(AName));
    }
    TSavedSkin SaveAll() { return TSavedSkin(CollectSkinObjects(Frames)); }
};

TEST_F(V2DesktopFramesTest, TheFramesHoldTheirFixedElementsUnderTheSkinsSectionNames)
{
    // Comparing vectors checks the order too: main, tray, then quick file info.
    EXPECT_EQ(DesktopFrames(), (std::vector<TORVOSECustomDesktopFrame*>{Frames.Main, Frames.Tray,
                                                                         Frames.QuickFileInfo}));
    EXPECT_EQ(Frames.Main->Caption(), u"Main & EQ Windows");
    EXPECT_EQ(Frames.Tray->Caption(), u"Tray Control Window");
    // The tray's display name is not its caption: "TrayControl" is one word here and two in the
    // caption. The tree's node for this frame uses the display name's spelling.
    EXPECT_EQ(DisplayName(Frames.Tray), u"TrayControl Window");
    EXPECT_EQ(Frames.QuickFileInfo->Caption(), u"Quick File Info Window");

    // Each row names an element, its exact class, the container it must sit in, its hint and its
    // tag. Tags are not unique: ORVOSlider18 and PreAmp both have 18, so only the name tells them
    // apart. The hint is compared whole, including the space that ends "Text: Album ".
    struct {
        TComponent* Frame;
        const char16_t* Name;
        TClass Class;
        const char16_t* Parent;
        const char16_t* Hint;
        Integer Tag;
    } cases[] = {
        {Frames.Main, u"ORVOSlider18", TORVOSESlider::StaticClass(), u"EqualizerFrame", u"Slider: Equalizer Band 18", 18},
        {Frames.Main, u"PreAmp", TORVOSESlider::StaticClass(), u"EqualizerFrame", u"Slider: Preamp Effect", 18},
        {Frames.Main, u"EQSwitch", TORVOSESwitch::StaticClass(), u"EqualizerFrame", u"Button: Equalizer State", 0},
        {Frames.Main, u"FindBtn", TORVOSEBtnEx::StaticClass(), u"BottomPanel", u"Button: Advanced Search", 3},
        {Frames.Main, u"PlaylistBox", TORVOSECombo::StaticClass(), u"BottomPanel", u"DropDown: Playlist List", 0},
        {Frames.Main, u"iAlbum", TORVOSETextLabel::StaticClass(), u"MainFrame", u"Text: Album ", 0},
        {Frames.Main, u"VisPrev", TORVOSEBtnEx::StaticClass(), u"MainFrame", u"Button: Prev Visual", -1},
        {Frames.Main, u"Spectrum", TORVOSESpectrum::StaticClass(), u"MainFrame", u"Spectrum", 0},
        {Frames.Main, u"Playlist", TORVOSEPlaylist::StaticClass(), u"Container", u"", 0},
        {Frames.Main, u"PlaylistScroll", TORVOSEScroll::StaticClass(), u"Container", u"", 0},
        {Frames.Main, u"PlsClose", TORVOSEBtnEx::StaticClass(), u"PlaylistFrame", u"Button: Hide Playlist Frame", 0},
        {Frames.Tray, u"TrayRoll", TORVOSEBtnEx::StaticClass(), u"TrayCtrl", u"Button: Restore Main Window", 1},
        {Frames.Tray, u"TrayLC", TORVOSEGauge::StaticClass(), u"TrayCtrl", u"Gauge: Left Channel", 1},
        {Frames.Tray, u"TraySot", TORVOSESwitch::StaticClass(), u"TrayInfo", u"Button: TrayControl Stay On Top", 2},
        {Frames.Tray, u"TrayKBPS", TORVOSENumLabel::StaticClass(), u"TrayInfo", u"Status: Bitrate [kbps]", 0},
        {Frames.QuickFileInfo, u"QFICover", TORVOSECoverArtDisplay::StaticClass(), u"QFIClient", u"Display: CoverArt", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        TControl* element = Find(c.Frame, c.Name);
        // This button is taken from the playlist frame's own accessor, replacing whatever Find
        // returned. The name is wrapped in a string view because comparing two char16_t pointers
        // would compare addresses, not text.
        if (std::u16string_view(c.Name) == u"PlsClose")
            element = Frames.Main->PlaylistFrame->CloseButton();
        // A missing element ends the test here, since the lines below dereference it. The trace
        // above puts the row's name in the failure message.
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ClassType(), c.Class);
        ASSERT_NE(element->Parent(), nullptr);
        EXPECT_EQ(element->Parent()->Name(), c.Parent);
        EXPECT_EQ(element->Hint(), c.Hint);
        EXPECT_EQ(element->Tag(), c.Tag);
    }
    // The remaining lines check settings that belong to one class only, so each needs Find with
    // that class instead of the table's plain TControl.
    auto* slider = Find<TORVOSESlider>(Frames.Main, u"ORVOSlider3");
    EXPECT_EQ(slider->DefValue(), 50);
    EXPECT_FALSE(slider->DefHor());
    EXPECT_EQ(Find<TORVOSESlider>(Frames.Main, u"PitchSlider")->WheelDeadZone(), 10);
    EXPECT_EQ(Find<TORVOSESlider>(Frames.Tray, u"TrayVol")->DefValue(), -150);
    EXPECT_FALSE(Find<TORVOSEBtnEx>(Frames.Main, u"Utils")->PopupAtRightBtn());
    EXPECT_TRUE(Find<TORVOSEBtnEx>(Frames.Main, u"QuickSearchBtn")->PopupAtRightBtn());
    EXPECT_EQ(Find<TORVOSENumLabel>(Frames.Main, u"PlayerMode")->FramesCount(), 3);
    EXPECT_EQ(Find<TORVOSENumLabel>(Frames.Main, u"PlayerMode")->FramesVisible(), 1);
    EXPECT_EQ(Find(Frames.Main, u"DSPBox")->Caption(), u"(no dsp)");
    EXPECT_EQ(Find<TORVOSERunStr>(Frames.Tray, u"TrayRS")->Animation(), raScrollLR);
}

TEST_F(V2DesktopFramesTest, EveryElementTheLanguageNamesIsAComponentOfItsFrame)
{
    // Reads the language file from the source tree, so a key added there without a matching
    // component fails this test.
    TOwned<TORVOIniFileW> language(New<TORVOIniFileW>(Utf8ToString(SourceFolder() + "/programs/ORVO2SE/data/ENG.lng"), false));
    for (TComponent* frame : std::initializer_list<TComponent*>{Frames.Main, Frames.Tray, Frames.QuickFileInfo}) {
        TORVOStringListW keys;
        language->ReadSection(frame->Name(), &keys);
        // Guards the loop below: if the frame's name had no section in the file, there would be no
        // keys and the loop would pass without checking anything.
        ASSERT_GT(keys.Count(), 10) << StringToUtf8(frame->Name());
        for (Integer i = 0; i < keys.Count(); ++i) {
            UnicodeString name = keys.GetString(i);
            if (name == u"Caption")
                continue; // the frame's own, its tab's text
            // A key ending in ".h" belongs to the element named before the suffix, so "PlayBtn.h"
            // is looked up as "PlayBtn". The size test keeps a key that is only ".h" from becoming
            // an empty name.
            if (name.size() > 2 && name.ends_with(u".h"))
                name.resize(name.size() - 2);
            // These two names are accepted for the main frame without a lookup. The same names in
            // another frame's section would still have to be found.
            const bool found = frame->FindComponent(name) ||
                               (frame == Frames.Main && (name == u"PlsClose" || name == u"PlsMenu"));
            // Does not stop at the first failure, so one run lists all the names that have no
            // component.
            EXPECT_TRUE(found) << StringToUtf8(frame->Name()) << " has no " << StringToUtf8(name);
        }
    }
}

// The top nodes of a frame's tree and the first children of the first.
std::vector<UnicodeString> TopNodes(TORVOSECustomDesktopFrame* AFrame, TWinControl* AHost)
{
    // The tree lives only for this call; the texts are gathered in a vector of their own before it
    // is freed.
    TOwned<TORVOVirtualTreeView> tree(New<TORVOVirtualTreeView>(AHost));
    AFrame->FillTree(tree.get());
    std::vector<UnicodeString> texts;
    for (Integer i = 0; i < tree->Root()->ChildCount(); ++i)
        texts.push_back(tree->Root()->Children(i)->Text());
    return texts;
}

// The main frame adds three top nodes, one for each of its windows and none for itself, while the
// other two frames add a single node each. The vectors are compared in order, so swapping Playlist
// and Equalizer would fail.
TEST_F(V2DesktopFramesTest, EachFrameFillsTheTreeInItsOwnOrder)
{
    EXPECT_EQ(TopNodes(Frames.Main, Host),
              (std::vector<UnicodeString>{u"Frame: Main", u"Frame: Playlist", u"Frame: Equalizer"}))
        << "no node for the frame";
    EXPECT_EQ(TopNodes(Frames.Tray, Host), std::vector<UnicodeString>{u"TrayControl Window"});
    EXPECT_EQ(TopNodes(Frames.QuickFileInfo, Host), std::vector<UnicodeString>{u"QuickFileInfo Window"});
    EXPECT_FALSE(Frames.QuickFileInfo->AllowsParentChange());
}

TEST_F(V2DesktopFramesTest, TheContainersAreRegisteredUnderTheirShortNames)
{
    // Controls are compared by address, so a name registered for a different container fails even
    // if that container has the same class.
    const std::pair<const char16_t*, TWinControl*> cases[] = {
        {u"MAIN", Frames.Main->MainFrame},   {u"top", Frames.Main->TopPanel},   {u"BTM", Frames.Main->BottomPanel},
        {u"EQ", Frames.Main->EqualizerFrame}, {u"TCINFO", Frames.Tray->TrayInfo}, {u"TCCTRL", Frames.Tray->TrayCtrl}};
    for (auto [name, control] : cases)
        EXPECT_EQ(SkinContainers()->Find(name), control) << StringToUtf8(name);
}

TEST_F(V2DesktopFramesTest, ASkinLoadsIntoTheThreeFramesWithTheEqualizerRightOfTheMainWindow)
{
    Apply(DesktopFramesPackage());
    TORVOSEMainDesktopFrame* main = Frames.Main;
    EXPECT_EQ(main->MainFrame->BoundsRect(), (TRect{0, 0, 349, 170}));
    EXPECT_EQ(Find(main, u"PlayBtn")->Parent(), main->MainFrame);
    EXPECT_EQ(Find(main, u"PlayBtn")->BoundsRect(), (TRect{20, 20, 60, 50}));
    EXPECT_EQ(Find(main, u"ORVOSlider1")->Parent(), main->EqualizerFrame);
    // The layout box is read, not written out as numbers, because the equalizer's place follows
    // from its right edge. Only its origin is fixed here.
    const TRect box = main->MainLayoutBox->BoundsRect();
    EXPECT_EQ(box.Left, 0);
    EXPECT_EQ(box.Top, 0);
    // The top is (170 - 120) / 2 = 25, from the heights of the main window and the equalizer; the
    // layout box's own height plays no part.
    EXPECT_EQ(main->EqualizerFrame->BoundsRect(), (TRect{box.Right - 8, 25, box.Right - 8 + 300, 145}))
        << "overlapping by 8, centred on the main window";
    // The frame grows to hold both: the box's width, less the 8 shared pixels, plus the
    // equalizer's 300.
    EXPECT_EQ(main->Width(), box.Width() - 8 + 300);
    EXPECT_EQ(main->Height(), box.Height());
    EXPECT_GT(main->PlaylistFrame->Height(), 0);
    EXPECT_EQ(main->Playlist->Parent(), main->Container);

    // The lower panel starts at 40 + 2 = 42 and is 30 high, so the frame is 72 high and ends at 10
    // + 72 = 82.
    EXPECT_EQ(Frames.Tray->BoundsRect(), (TRect{10, 10, 230, 82})) << "220 wide, 40 + 2 + 30 high";
    EXPECT_EQ(Frames.Tray->TrayCtrl->BoundsRect(), (TRect{0, 42, 200, 72}));
    EXPECT_EQ(Find(Frames.Tray, u"TrayPlay")->Parent(), Frames.Tray->TrayCtrl);
    EXPECT_EQ(Frames.QuickFileInfo->ClientRect(), (TRect{0, 0, 250, 120}));
    EXPECT_EQ(Find(Frames.QuickFileInfo, u"QFITitle")->BoundsRect(), (TRect{10, 10, 200, 25}));

    TSavedSkin saved = SaveAll();
    // The -1 is saved as it was loaded; the 25 worked out from it does not replace it.
    EXPECT_EQ(saved.Value(u"EquaForm", u"Extends"), u"8,-1,8,0");
    EXPECT_EQ(saved.Value(u"PlayBtn", u"Bounds"), u"20,20,60,50");
    EXPECT_EQ(saved.Value(u"Widths", u"TrayCtrlIndent"), u"2");
    EXPECT_EQ(saved.Value(u"File", u"FormMinW"), u"<none>") << "outside all-in-one mode";
    EXPECT_TRUE(saved.HasFile("MainLayout.xml"));
    EXPECT_TRUE(saved.HasFile("PlaylistLayout.xml"));
}

TEST_F(V2DesktopFramesTest, TheEqualizerGoesRightOrAboveByItsExtends)
{
    struct {
        TRect Extends;
        TRect Main;
        Integer EqHeight;
        TRect Layout, Equalizer;
    } cases[] = {
        // Centred on the main window, overlapping it by 8.
        {{8, -1, 8, 0}, {0, 0, 349, 170}, 120, {0, 0, 349, 400}, {341, 25, 641, 145}},
        // Above, centred across, the layout moved down by 120 - 4.
        {{8, -2, 8, 4}, {0, 0, 349, 170}, 120, {0, 116, 349, 516}, {24, 0, 324, 120}},
        // Centring an equalizer taller than the main window gives a negative top: above.
        {{8, -1, 8, 0}, {0, 0, 349, 100}, 102, {0, 102, 349, 502}, {24, 0, 324, 102}},
        // A positive top is taken as it is.
        {{5, 30, 0, 0}, {0, 0, 349, 170}, 120, {0, 0, 349, 400}, {344, 30, 644, 150}},
    };
    // Row 1: left 349 - 8 = 341, top (170 - 120) / 2 = 25, centred on Main's 170 and not on the
    // layout's 400. Row 2: left (349 - 300) / 2 = 24 in whole numbers, with the layout moved down
    // 120 - 4 = 116. Row 3: (100 - 102) / 2 = -1, so the equalizer goes above and the layout moves
    // down by the full 102. Row 4: left 349 - 5 = 344.
    for (const auto& c : cases) {
        // PlaceEqualizer changes both rectangles in place, so every row starts from fresh ones.
        TRect layout{0, 0, 349, 400}, equalizer{0, 0, 300, c.EqHeight};
        PlaceEqualizer(layout, equalizer, c.Main, c.Extends);
        EXPECT_EQ(layout, c.Layout) << c.Extends.Top;
        EXPECT_EQ(equalizer, c.Equalizer) << c.Extends.Top;
    }
}

TEST_F(V2DesktopFramesTest, AllInOneModePutsTheEqualizerInTheLayoutAndKeepsTheMinimalSize)
{
    // A FormMinW of 0 turns the minimal size off even though FormMinH holds 560, and the height is
    // then not saved either. The second row loads over the first, so it also shows that a limit
    // already on is switched off again.
    struct {
        const char16_t* Keys;
        bool Enabled;
        const char16_t* SavedHeight;
    } cases[] = {{u"[File]\r\nFormMinW=1\r\nFormMinH=560\r\n", true, u"560"},
                 {u"[File]\r\nFormMinW=0\r\nFormMinH=560\r\n", false, u"<none>"}};
    for (const auto& c : cases) {
        Apply(DesktopFramesPackage(c.Keys, true), true);
        TORVOSEMainDesktopFrame* main = Frames.Main;
        EXPECT_EQ(main->EqualizerFrame->Parent(), main->MainLayoutBox);
        EXPECT_EQ(main->MinimalSize()->Enabled(), c.Enabled);
        EXPECT_EQ(main->ClientRect(), main->MainLayoutBox->ClientRect()) << "the frame is the layout box";
        if (c.Enabled) {
            EXPECT_GE(main->MainLayoutBox->Height(), 560);
        }
        // Starts as false, so a true result can only come from the handler.
        bool editable = false;
        main->MainLayoutBoxIsEditable(main->MainLayoutBox, editable);
        EXPECT_TRUE(editable);
        TSavedSkin saved = SaveAll();
        EXPECT_EQ(saved.Value(u"File", u"FormMinH"), c.SavedHeight);
    }
    // The keys are those of the first row; only the mode differs. The equalizer must leave the
    // layout box and return to the frame itself.
    Apply(DesktopFramesPackage(u"[File]\r\nFormMinW=1\r\nFormMinH=560\r\n"), false);
    EXPECT_EQ(Frames.Main->EqualizerFrame->Parent(), Frames.Main);
    EXPECT_FALSE(Frames.Main->MinimalSize()->Enabled()) << "outside all-in-one mode the keys are not read";
    EXPECT_EQ(SaveAll().Value(u"File", u"FormMinW"), u"<none>");
}

TEST_F(V2DesktopFramesTest, TheTrayIndentIsKeptBetweenZeroAndTen)
{
    EXPECT_EQ(Frames.Tray->Indent(), 0) << "until a skin loads";
    struct {
        const char16_t* Keys;
        Integer Indent;
    } cases[] = {{u"[Widths]\r\nTrayCtrlIndent=15\r\n", 10}, {u"[Widths]\r\nTrayCtrlIndent=-3\r\n", 0}, {u"", 2}};
    // 15 is cut to 10 and -3 is raised to 0. The control panel's top moves with the result, to 50
    // and 40, below the 40 high info panel.
    for (const auto& c : cases) {
        Apply(DesktopFramesPackage(c.Keys));
        EXPECT_EQ(Frames.Tray->Indent(), c.Indent) << StringToUtf8(c.Keys);
        EXPECT_EQ(Frames.Tray->TrayCtrl->Top(), 40 + c.Indent);
    }
    EXPECT_EQ(Rows(Frames.Tray), "TrayCtrlIndent");
    // An edited row passes the same limit as a loaded skin: 12 becomes 10, the height is 40 + 10 +
    // 30 = 80, and the limited value is what gets saved.
    SetRow(u"TrayCtrlIndent", 12);
    EXPECT_EQ(Frames.Tray->Indent(), 10);
    EXPECT_EQ(Frames.Tray->Height(), 80);
    EXPECT_EQ(SaveAll().Value(u"Widths", u"TrayCtrlIndent"), u"10");
}

} // namespace
} // namespace v2
