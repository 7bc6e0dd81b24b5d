// The skin's music-library controls over a track storage: the pins of the
// grouping tree and the table, the totals behind them, the keys they claim,
// their stored settings and version fixes, and their painting.
#include "SkinEngine/Controls/PYX.Controls.MusicLibrary.Table.h"

#include <atomic>
#include <mutex>

#include "Core/ORVO.Core.Services.Adapters.Images.h"
#include "Media/KUB.FileInfo.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.AlbumThumbnails.h"
#include "MusicLibrary/DataLibrary/YOX.TableView.ViewInfo.h"
#include "MusicLibrary/ORVO.ML.Table.AlbumArt.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "NUX/UI/NUX.UI.DragDrop.Target.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "platform/vcl/Forms.h"

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "SkinEngine/Controls/PYX.Controls.Displays.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "MusicLibrary/ORVO.MusicLibrary.Types.h"
#include "tests/SkinEngine/Controls/PYX.MusicLibraryTestSupport.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"

IMPLEMENT_CLASS(TPYXTestTrackStorage)

namespace {

// Shared by every test here. Make builds a storage, a controller over it and the two controls
// bound to that controller. Tests then act through a pin, a control or its SubClass, call Settle
// wherever a fetch was started, and read the rows, focus or figures back. The pointers below own
// their objects and TearDown frees them, so a test that frees one early must leave null behind.
class PYXMusicLibraryControlsTest : public PYXSkinControlsTest {
protected:
    // Base class first, because Root is used below. The dispatcher has to exist before Make, which
    // hands it to the controller.
    void SetUp() override
    {
        PYXSkinControlsTest::SetUp();
        // The controls ask the skin manager for the theme; its unit frees
        // the manager again, so later suites do not meet it installed.
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXMUIUnit, &YOXGroupingTreeViewUnit, &ORVOPlaylistsSettingsUnit, &PYXSceneControllerUnit,
                    &PYXManagerUnit, &PYXControlsMusicLibraryUnit});
        // The callback is given a list of forms to fill and leaves it empty, so localization finds
        // no window. TearDown takes the callback away again.
        SetLocalizationFormsProc([](std::vector<HWND>&) {});
        Dispatcher = New<TYOXTestDispatcher>();
        // Room for the tree's 200 pixels and the table's 400 side by side.
        Root->Resize(TRect{0, 0, 600, 300});
    }
    // Runs from the users down to what they use: controls, controller, storage. The dispatcher
    // goes after them and only once idle, so no fetch is still running on it. A pointer may be
    // null here, as some tests place the table alone or free it themselves.
    void TearDown() override
    {
        Free(Tree);
        Free(Table);
        Free(Controller);
        Free(Storage);
        Dispatcher->WaitIdle();
        Free(Dispatcher);
        SetLocalizationFormsProc({});
        PYXSkinControlsTest::TearDown();
    }
    // Tracks of the given durations (seconds), the controller's settings
    // loaded and both controls bound, every fetch done.
    void Make(Integer ARows, std::function<Double(Integer)> ADuration = [](Integer i) { return 60.0 + i; })
    {
        Storage = New<TPYXTestTrackStorage>(ARows, std::move(ADuration));
        Controller = New<TYOXTestController>(Storage, Dispatcher);
        // An empty ini, so the controller starts from its defaults and nothing is carried over
        // from another test.
        TNUXIniFile ini;
        Controller->ConfigLoad(&ini, u"Lib");
        Tree = Place<TPYXMusicLibraryGroupingTree>(TSize{200, 300});
        Table = Place<TPYXMusicLibraryTable>(TSize{400, 300});
        // The left margin moves the table clear of the tree: the tree covers x 0 to 199, the table
        // 200 to 599. The painting test tells the two apart by this border.
        Table->PlaceInfo()->Margins()->SetValue(TRect{200, 0, 0, 0});
        Tree->SetDataController(Controller);
        Table->SetDataController(Controller);
        Settle();
    }
    // The fetches end and their results reach the views.
    void Settle()
    {
        // The order matters. Fetches run off the main thread and queue their results for it, so
        // the queue is emptied after the last fetch has ended; the other way round, results queued
        // in between would stay undelivered.
        Dispatcher->WaitIdle();
        TNUXMainThread::CheckSynchronize();
    }
    template <Interface I>
    TComPtr<I> Pin(TPYXMusicLibraryCustomControl* AControl, const UnicodeString& AName)
    {
        // One name can stand for several services: "Duration" is asked for below both as an
        // integer and as a text. The interface type picks the one wanted, and a missing pin fails
        // the test under its name.
        TComPtr<I> service;
        EXPECT_TRUE(AControl->Provider()->GetService(AName, service)) << StringToUtf8(AName);
        return service;
    }
    // The captions of the tree's top-level nodes.
    std::vector<UnicodeString> TopLevel()
    {
        std::vector<UnicodeString> captions;
        // The root is not a visible row. Its direct children are read and nothing deeper, so
        // expanded nodes do not change the result.
        TNUXTreeListNode* root = Tree->SubClass()->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            captions.push_back(root->SubNodes()->Items(i)->Values(0));
        return captions;
    }
    // The given rows become the whole selection: the old one is cleared first, then smSelect adds
    // row after row. Rows are positions under the root in the present order, not track numbers.
    void SelectRows(std::initializer_list<Integer> ARows)
    {
        TPYXMusicLibraryTableSubClass* view = Table->SubClass();
        view->NavigationController()->SelectNone();
        for (Integer row : ARows)
            view->NavigationController()->SelectObject(view->RootNode()->SubNodes()->Items(row), smSelect);
    }

    // Created in SetUp, unlike the objects below, which stay null until a test makes them.
    TYOXTestDispatcher* Dispatcher = nullptr;
    TPYXTestTrackStorage* Storage = nullptr;
    // May point to a derived controller, as in the deletion test; TearDown frees it through this
    // base pointer.
    TYOXTestController* Controller = nullptr;
    TPYXMusicLibraryGroupingTree* Tree = nullptr;
    TPYXMusicLibraryTable* Table = nullptr;
};

// Input and drops reaching the views, their published events, focusing a
// file, and the group pictures.
class PYXMusicLibraryControlsInputTest : public PYXMusicLibraryControlsTest {};

} // namespace

TEST_F(PYXMusicLibraryControlsTest, QuickSearchTextFiltersTheTreeAndTheTablesPinSearchesTheController)
{
    // 50 tracks are spread over five artists, ten tracks to an artist.
    Make(50);
    EXPECT_EQ(TopLevel().size(), 6u) << "five artists and (ALL)";
    auto search = Pin<IPYXBindingServiceSearchEdit>(Tree, u"QuickSearch");
    search->TextChanged(u"C Artist");
    Settle();
    // "(ALL)" does not contain the typed text and still stays, so the filter leaves two nodes and
    // not one.
    EXPECT_EQ(TopLevel(), (std::vector<UnicodeString>{u"(ALL)", u"C Artist 2"}));
    UnicodeString text;
    search->GetText(text);
    EXPECT_EQ(text, u"C Artist");

    auto tableSearch = Pin<IPYXBindingServiceSearchEdit>(Table, u"QuickSearch");
    // No Settle is needed before the check: the controller's search string is set within the call,
    // and the rows that follow from it are not looked at.
    tableSearch->TextChanged(u"Title 7");
    EXPECT_EQ(Controller->SearchString(), u"Title 7");
}

TEST_F(PYXMusicLibraryControlsTest, SelectNextMovesAmongSiblingsAndStaysOnTheLast)
{
    Make(50);
    auto search = Pin<IPYXBindingServiceSearchEdit>(Tree, u"QuickSearch");
    TPYXMusicLibraryGroupingTreeSubClass* view = Tree->SubClass();
    // With nothing focused the first step has no node to start from and must land on the first
    // sibling, "(ALL)".
    view->SetFocusedNode(nullptr);
    search->SelectNext(true);
    ASSERT_NE(view->FocusedNode(), nullptr);
    EXPECT_EQ(view->FocusedNode()->Values(0), TopLevel().front());
    search->SelectNext(true);
    EXPECT_EQ(view->FocusedNode()->Values(0), TopLevel()[1]);
    // Jumps straight to the last sibling. The step after it must neither wrap to the first node
    // nor clear the focus.
    view->SetFocusedNode(view->RootNode()->SubNodes()->Items(view->RootNode()->ChildrenCount() - 1));
    search->SelectNext(true);
    EXPECT_EQ(view->FocusedNode()->Values(0), TopLevel().back());
}

TEST_F(PYXMusicLibraryControlsTest, GroupModePinSwitchesTheTablesModesAndMapsStrayPositionsToTheDefault)
{
    Make(50);
    // Two services of one pin: the scroll one sets the mode, the integer one reads it back.
    auto mode = Pin<IPYXBindingServiceActionScroll>(Table, u"GroupMode");
    auto value = Pin<IPYXBindingServiceDataInteger>(Table, u"GroupMode");
    Integer max, min, page, line, position;
    mode->ScrollInfoGet(max, min, page, line, position);
    // Three modes give the range 0 to 2, and the table starts at 0, the default mode.
    EXPECT_EQ((std::vector<Integer>{max, min, page, line, position}), (std::vector<Integer>{2, 0, 1, 1, 0}));
    // 3 lies just above the range and -1 just below. Both give the default rather than the nearest
    // end, so 3 does not become 2. Mode 2 is set again between them; otherwise -1 would meet a
    // table already in the default mode and prove nothing.
    for (const auto& [asked, expected] : std::vector<std::pair<Integer, TYOXTableViewMode>>{
             {1, tvmGroupDetails}, {2, tvmAlbumThumbnails}, {3, tvmDefault}, {2, tvmAlbumThumbnails}, {-1, tvmDefault}}) {
        // A copy, because ScrollInfoSet writes the position it settled on back into its argument:
        // 3 goes in and 0 comes out.
        Integer p = asked;
        mode->ScrollInfoSet(p);
        EXPECT_EQ(Table->ViewMode(), expected) << asked;
        EXPECT_EQ(p, Integer(expected));
        EXPECT_EQ(value->DataGetAsInteger(), Integer(expected));
    }
    // The library table's own controller moves through the grid among the thumbnails.
    Integer thumbnails = tvmAlbumThumbnails;
    // The loop ended in the default mode, so the thumbnails are chosen once more before their
    // navigation controller is examined.
    mode->ScrollInfoSet(thumbnails);
    EXPECT_NE(dynamic_cast<TYOXTableViewSubClassAlbumThumbnailsNavigationController*>(Table->SubClass()->NavigationController()), nullptr);
}

TEST_F(PYXMusicLibraryControlsTest, CountDurationAndSizeFollowTheSelectionWhenItsFiguresApply)
{
    // The fractions are picked so that the way of rounding shows. Summed exactly, the three give
    // 400.2, which rounds to 400; rounding after each addition gives 399.
    Make(3, [](Integer i) { return std::vector<Double>{200.4, 100.4, 99.4}[size_t(i)]; });
    auto count = Pin<IPYXBindingServiceDataInteger>(Table, u"Count");
    auto duration = Pin<IPYXBindingServiceDataInteger>(Table, u"Duration");
    auto durationText = Pin<IPYXBindingServiceDataTextEx>(Table, u"Duration");
    auto size = Pin<IPYXBindingServiceDataText>(Table, u"Size");
    auto sizeOf = [&] {
        UnicodeString text;
        size->DataGetAsText(text);
        return text;
    };
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    EXPECT_EQ(count->DataGetAsInteger(), 3);
    // Each partial sum is rounded: 200, 300, 399.
    EXPECT_EQ(view->TotalDuration(), 399.0);
    EXPECT_EQ(duration->DataGetAsInteger(), 399);
    // The storage gives track i a size of 1000 + i, so every row can be recognized in a sum.
    EXPECT_EQ(view->TotalFileSize(), 1000 + 1001 + 1002);
    // Kept as a reference. The wording of the size text is not checked, just that it differs for a
    // real selection and comes back when the figures cover all rows again.
    const UnicodeString allSize = sizeOf();

    // Two rows are enough for the figures to switch to the selection. The exact sum of these two
    // is 299.8, which would round to 300 and not to 299.
    SelectRows({0, 2});
    EXPECT_EQ(count->DataGetAsInteger(), 2);
    // 200.4 rounds to 200, and 200 + 99.4 to 299.
    EXPECT_EQ(view->SelectedDuration(), 299.0);
    EXPECT_EQ(view->SelectedFileSize(), 1000 + 1002);
    EXPECT_NE(sizeOf(), allSize);
    // The text service of the same pin must agree with the 299 seconds above, written in the DHMS
    // form.
    UnicodeString text;
    durationText->DataGetAsTextEx(u"", text);
    EXPECT_EQ(text, TNUXTimeFormat::FormatEx(299, u"DHMS"));

    // One row in the default mode: all rows.
    SelectRows({1});
    EXPECT_EQ(count->DataGetAsInteger(), 3);
    EXPECT_EQ(sizeOf(), allSize);

    // With the viewer option off the figures are all rows'.
    SelectRows({0, 1});
    // This setting is shared by the whole process, so it is switched back on at the end; later
    // tests expect selection figures.
    PlaylistCommonSettings()->Viewer()->SetShowInfoAboutSelected(false);
    EXPECT_EQ(count->DataGetAsInteger(), 3);
    EXPECT_EQ(duration->DataGetAsInteger(), 399);
    PlaylistCommonSettings()->Viewer()->SetShowInfoAboutSelected(true);
}

TEST_F(PYXMusicLibraryControlsTest, TheTableKnowsTheLibraryFieldsOfItsRows)
{
    // 13 tracks reach index 12, which gives "Album 2" both track2 and track12. Plain text order
    // would put track12 first, so the pair shows the natural order at the end of the test.
    Make(13);
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    TNUXTreeListNode* node = nullptr;
    // The letter case differs from the stored name on purpose: the search has to ignore it.
    ASSERT_TRUE(view->FindByFileName(u"/MUSIC/album 3/TRACK3.mp3", node));
    // Track ids start at 1, so track3, the storage's fourth, has id 4.
    EXPECT_EQ(view->GetTrackID(node).AsInt64(), 4);
    EXPECT_FALSE(view->IsFileMarksSupported());
    // Asking for a mark when marks are not supported is an error, not an empty mark.
    EXPECT_THROW(view->GetFileMark(node), EInvalidArgument);

    SelectRows({0, 1});
    TNUXStringList files;
    Table->GetFiles(&files, {mlgfoSelected});
    // An ASSERT, because the next line reads the first entry.
    ASSERT_EQ(files.Count(), 2);
    EXPECT_EQ(files.Strings(0), view->GetFileName(view->RootNode()->SubNodes()->Items(0)));

    TNUXStringList treeFiles;
    Tree->GetFiles(&treeFiles);
    // Called without options, the tree hands out the files of all its tracks, not those of a
    // selected node.
    EXPECT_EQ(treeFiles.Count(), 13);
    // Natural order: track2 before track12 (both of "Album 2").
    EXPECT_LT(treeFiles.IndexOf(TPYXTestTrackStorage::FileNameOf(2)), treeFiles.IndexOf(TPYXTestTrackStorage::FileNameOf(12)));
}

TEST_F(PYXMusicLibraryControlsTest, KeysAreClaimedForTheViewAndTheIncrementalSearch)
{
    Make(10);
    // One key press and whether the control keeps it for itself; a key it does not claim is left
    // to the skin window.
    struct TCase {
        TPYXMusicLibraryCustomControl* Control;
        Word Key;
        TShiftState Shift;
        bool Claimed;
    };
    const TShiftState none{}, ctrl{ssCtrl}, alt{ssAlt}, shift{ssShift};
    // Plain arrows and letters belong to the view, while Ctrl or Alt with them is left alone.
    // Shift does not stop a claim, as Shift+Home shows. Space is refused here because no search
    // text has been typed yet; Return, Delete and F5 (VK_F1 + 4) are refused too.
    for (const TCase& c : std::vector<TCase>{
             {Tree, VK_UP, none, true},        {Tree, VK_UP, ctrl, false},       {Tree, VK_NEXT, alt, false},
             {Tree, 'A', none, true},          {Tree, 'A', ctrl, false},         {Tree, VK_SPACE, none, false},
             {Tree, VK_RETURN, none, false},   {Tree, VK_DELETE, none, false},   {Tree, VK_F1 + 4, none, false},
             {Table, VK_LEFT, none, true},     {Table, VK_UP, alt, false},       {Table, VK_HOME, shift, true}}) {
        // Starts as false, so a claimed key has to set it.
        bool want = false;
        c.Control->WantSpecialKey(c.Key, c.Shift, want);
        EXPECT_EQ(want, c.Claimed) << (c.Control == Tree ? "tree " : "table ") << c.Key;
    }
    // Space joins the incremental search once a letter was typed.
    Tree->SubClass()->NavigationController()->SetIncSearchText(Tree->SubClass()->RootNode()->SubNodes()->Items(0)->Values(0).substr(0, 1));
    bool want = false;
    Tree->WantSpecialKey(VK_SPACE, {}, want);
    EXPECT_TRUE(want);

    // Among the thumbnails Alt+Down expands, and Ctrl+Left leaves the grid.
    Table->SetViewMode(tvmAlbumThumbnails);
    // Alt+Down is claimed here although Alt+Up was refused in the default mode above: the answer
    // depends on the view mode as well as on the key.
    for (const auto& [key, shiftState, claimed] : std::vector<std::tuple<Word, TShiftState, bool>>{
             {VK_DOWN, alt, true}, {VK_LEFT, ctrl, false}, {VK_RIGHT, none, true}}) {
        want = false;
        Table->WantSpecialKey(key, shiftState, want);
        EXPECT_EQ(want, claimed) << key;
    }
}

TEST_F(PYXMusicLibraryControlsTest, TheTableStoresItsModeAlwaysAndItsWidthAndZoomOnlyWhenChanged)
{
    Make(10);
    TNUXIniFile ini;
    Table->ConfigSave(&ini, u"View", u"Table");
    // The fallback "-" tells a missing key from a stored 0. The mode is written even at its
    // default.
    EXPECT_EQ(ini.ReadString(u"View", u"Table.GroupMode", u"-"), u"0");
    EXPECT_FALSE(ini.ExistsKey(u"View", u"Table.Zoom"));
    EXPECT_FALSE(ini.ExistsKey(u"View", u"Table.GroupDetailsAreaWidth"));

    // Mode 1 is the group details. The width key is still absent, so the load below must also cope
    // with a missing value.
    ini.WriteInteger(u"View", u"Table.GroupMode", 1);
    ini.WriteInteger(u"View", u"Table.Zoom", 150);
    Table->ConfigLoad(&ini, u"View", u"Table");
    EXPECT_EQ(Table->ViewMode(), tvmGroupDetails);
    EXPECT_EQ(Table->SubClass()->ThumbnailZoomFactor(), 150);
}

TEST_F(PYXMusicLibraryControlsTest, LoadingFixesTheTitleFontAndOldSkinsLoseTheHorizontalScrollTextures)
{
    Make(10);
    TYOXStyleTableView* style = Table->StyleContent();
    // The title font and offsets checked below are worked out during this pair of notifications,
    // from values the style already holds. Reading them earlier would show the values before the
    // fix.
    Table->SchemaNotify(0);
    Table->SchemaNotify(1);
    TNUXResourceFont* header = style->GroupHeaderFont();
    // Four thirds of the header's height, rounded to the nearest whole number: 12 gives 16, and 11
    // gives 15 from 14.67.
    EXPECT_EQ(style->GroupDetailsTitleFont()->Height(), MulDiv(header->Height(), 4, 3));
    EXPECT_TRUE(style->GroupDetailsTitleFont()->Style().Contains(fsBold));
    // The title takes its left, right and bottom from the content offsets, and its top is twice
    // the content's bottom. With a bottom of 3 the title gets 6 above and 3 below; the content's
    // own top plays no part.
    const TRect offsets = style->GroupDetailsContentOffsets()->Value();
    EXPECT_EQ(style->GroupDetailsTitleOffsets()->Value(),
              (TRect{offsets.Left, offsets.Bottom * 2, offsets.Right, offsets.Bottom}));

    // The running version is a global, saved here and restored after the loop so that later tests
    // meet the real one.
    const TPYXSkinVersion running = PYXRunningSkinVersion;
    // The same tree goes through both versions, so the second pass also shows that the override
    // made for 440 is taken back for 450. The change of behaviour lies after 440 and no later than
    // 450.
    for (const auto& [version, cleared] : std::vector<std::pair<TPYXSkinVersion, bool>>{
             {TPYXSkinVersion::Create(440, 0), true}, {TPYXSkinVersion::Create(450, 0), false}}) {
        PYXRunningSkinVersion = version;
        Tree->SchemaNotify(0);
        Tree->SchemaNotify(1);
        TNUXStyleScrollBox* scroll = Tree->StyleScrollBox();
        // A cleared texture counts as overridden. The size grip follows the horizontal thumb,
        // while the vertical thumb keeps its texture for both versions.
        EXPECT_EQ(scroll->GetTextureThumb(sbHorizontal)->Overriden(), cleared) << version.TargetApplicationVersion;
        EXPECT_EQ(scroll->TextureSizeGripArea()->Overriden(), cleared);
        EXPECT_FALSE(scroll->GetTextureThumb(sbVertical)->Overriden());
    }
    PYXRunningSkinVersion = running;
}

TEST_F(PYXMusicLibraryControlsTest, BothControlsPaintTheirRowsOverTheirTexture)
{
    Make(20);
    // A single frame of the tree's own size, so wherever no row is drawn the tree shows one flat
    // colour.
    FillFrameTexture(Tree->Skin(), 1, TSize{200, 300});
    PaintRoot();
    // The tree's rows are drawn over the texture's colour, the table's over
    // its own background.
    Integer treeInk = 0, tableInk = 0;
    const TAlphaColor texture = SkinTestFrameColor(0);
    // Sampled near the lower right corner, below the 200 lines scanned, and taken as the table's
    // plain background.
    const TAlphaColor tableBackground = Pixel(590, 290);
    for (Integer y = 0; y < 200; ++y)
        for (Integer x = 0; x < 600; ++x) {
            const TAlphaColor p = Pixel(x, y);
            if (x < 200 && p != texture)
                ++treeInk;
            if (x >= 200 && p != tableBackground)
                ++tableInk;
        }
    // A low bar: the scan covers 40000 pixels of the tree and 80000 of the table. It proves that
    // rows were drawn without depending on a font or on exact positions.
    EXPECT_GT(treeInk, 200);
    EXPECT_GT(tableInk, 200);
}

TEST_F(PYXMusicLibraryControlsTest, AControlWithoutADataControllerStillPaints)
{
    // Make is left out on purpose. There is no storage or controller, and TearDown frees the two
    // controls alone.
    Table = Place<TPYXMusicLibraryTable>(TSize{400, 300});
    Tree = Place<TPYXMusicLibraryGroupingTree>(TSize{200, 300});
    EXPECT_NO_THROW(PaintRoot());
    // The pin still exists without data and answers 0.
    EXPECT_EQ(Pin<IPYXBindingServiceDataInteger>(Table, u"Count")->DataGetAsInteger(), 0);
}

namespace {
// A controller that deletes files by recording them.
class TPYXDeletingController : public TYOXTestController, public virtual IORVOMLDataControllerDeleteFiles {
    DECLARE_CLASS(TPYXDeletingController, TYOXTestController)
public:
    using TYOXTestController::TYOXTestController;
    // Nothing on disk is touched. Each file name is recorded in the order given, with " disk"
    // added when physical removal was asked for, so a test can tell the two kinds of deletion
    // apart.
    void DeleteFiles(TORVOMLFileItems* AFiles, bool ARemovePhysically) override
    {
        for (Integer i = 0; i < AFiles->Count(); ++i)
            Deleted.push_back(StringToUtf8(AFiles->AsFiles()->Strings(i)) + (ARemovePhysically ? " disk" : ""));
    }
    // Says yes to both kinds of deletion, so in the test below the confirmation is what holds a
    // removal back.
    bool IsDeleteFilesSupported(bool) override { return true; }
    std::vector<std::string> Deleted;
};
} // namespace

IMPLEMENT_CLASS(TPYXDeletingController, [](TClassBuilder<TPYXDeletingController>& c) {
    // The interface is named in the registration as well as in the C++ base list.
    c.Implements<IORVOMLDataControllerDeleteFiles>();
})

TEST_F(PYXMusicLibraryControlsTest, FilesLeaveTheDiskOnlyAfterAYes)
{
    // Built by hand because Make would create a plain test controller. The local pointer keeps the
    // derived type for reading Deleted, while the member lets TearDown free it. No tree is placed.
    Storage = New<TPYXTestTrackStorage>(4, [](Integer) { return 60.0; });
    auto* controller = New<TPYXDeletingController>(Storage, Dispatcher);
    Controller = controller;
    TNUXIniFile ini;
    Controller->ConfigLoad(&ini, u"Lib");
    Table = Place<TPYXMusicLibraryTable>(TSize{400, 300});
    Table->SetDataController(Controller);
    Settle();
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    ASSERT_TRUE(view->IsDeleteSelectedSupported(true));
    SelectRows({1});
    const std::string second = StringToUtf8(TPYXTestTrackStorage::FileNameOf(1));

    // Without a handler the standard question is asked; no answer is a no.
    view->DeleteSelected(true);
    // Neither the controller nor the rows may have changed: an unanswered question has to stop the
    // deletion before both.
    EXPECT_TRUE(controller->Deleted.empty());
    EXPECT_EQ(view->RootNode()->ChildrenCount(), 4);

    // Stands in for the user. AAllow arrives as true, so a handler that does nothing would permit
    // the removal; this one overwrites it with the prepared answer.
    struct TAnswer {
        bool Answer = false;
        Integer Asked = 0;
        void Confirm(TObject*, TNUXStringList* AFiles, bool& AAllow)
        {
            ++Asked;
            EXPECT_TRUE(AAllow);
            EXPECT_EQ(AFiles->Count(), 1);
            AAllow = Answer;
        }
    } answer;
    view->SetOnRemovePhysicallyConfirmation(TORVOMLRemovePhysicallyConfirmationEvent(&answer, &TAnswer::Confirm));
    view->DeleteSelected(true);
    EXPECT_EQ(answer.Asked, 1);
    // A refusal also leaves the selection in place, which is why the next DeleteSelected works on
    // the same row without selecting it again.
    EXPECT_TRUE(controller->Deleted.empty());

    answer.Answer = true;
    view->DeleteSelected(true);
    EXPECT_EQ(controller->Deleted, std::vector<std::string>{second + " disk"});
    // Four rows less the confirmed one.
    EXPECT_EQ(view->RootNode()->ChildrenCount(), 3);

    // Deleting from the library alone asks nobody.
    SelectRows({0});
    view->DeleteSelected();
    // Still 2, the earlier no and the earlier yes. The call without an argument leaves the file on
    // disk, so the handler is not run.
    EXPECT_EQ(answer.Asked, 2);
    EXPECT_EQ(controller->Deleted.size(), 2u);
}

namespace {
// Records what reaches it as the tree list's own drop target.
class TPYXRecordingDropTarget : public TNUXDropTarget {
    DECLARE_CLASS(TPYXRecordingDropTarget, TNUXDropTarget)
public:
    using TNUXDropTarget::TNUXDropTarget;
    void DoEnter() override { Log.push_back("enter"); }
    void DoLeave() override { Log.push_back("leave"); }
    // Accepts and changes the action to a link. The test starts from a copy that is not accepted,
    // so both answers can be traced back to this method.
    void DoOver(TShiftState, const TPoint& P, TNUXDropAction& Action, bool& Allow, UnicodeString&) override
    {
        Log.push_back("over");
        At = P;
        Action = daLink;
        Allow = true;
    }
    std::vector<std::string> Log;
    TPoint At;
};

// Tracks whose storage has album art of its own: it keeps the receivers and
// answers at once with a 600 x 300 picture while Immediate is set.
class TPYXArtTrackStorage : public TPYXTestTrackStorage, public virtual IORVOMLAlbumArtService {
    DECLARE_CLASS(TPYXArtTrackStorage, TPYXTestTrackStorage)
public:
    using TPYXTestTrackStorage::TPYXTestTrackStorage;
    // Runs on the picture task's thread, so the lock guards the list and an immediate answer is
    // given on that same thread. It returns true either way: with Immediate off the receiver is
    // kept and simply gets no answer until a test gives one.
    bool RequestAlbumArt(TYOXDataTable*, TYOXDataTableRow*, IORVOAlbumArtReceiver* AReceiver) override
    {
        std::lock_guard lock(Lock);
        Receivers.emplace_back(AReceiver);
        if (Immediate)
            AReceiver->ReceiveAlbumArt(Picture(600, 300).Get(), nullptr);
        return true;
    }
    static TComPtr<IORVOImage> Picture(Integer AWidth, Integer AHeight)
    {
        // Every pixel has the same opaque colour, since the tests look at the picture's size and
        // not at its content.
        std::vector<TRGBQuad> bits(size_t(AWidth * AHeight), TRGBQuad{10, 20, 30, 255});
        TComPtr<IORVOImage2> image(New<TORVOImageAdapter>());
        image->LoadFromBits(bits.data(), AWidth, AHeight);
        return TComPtr<IORVOImage>(image.Get());
    }
    std::mutex Lock;
    // These references keep the receivers alive after their task has ended, which lets a test send
    // a late answer.
    std::vector<TComPtr<IORVOAlbumArtReceiver>> Receivers;
    // Atomic because the test sets it on the main thread while a task may be reading it.
    std::atomic<bool> Immediate{false};
};

// Replaces Make for the picture tests: the storage supplies album art, and there is a table but no
// tree.
class PYXMusicLibraryArtTest : public PYXMusicLibraryControlsInputTest {
protected:
    // The table in the group-details mode over 20 tracks whose storage has
    // their album art, every fetch done.
    TPYXArtTrackStorage* MakeArtTable()
    {
        // Comes on top of the units SetUp started, and before the table exists.
        StartUnits({&NUXThreadingPoolUnit});
        auto* storage = New<TPYXArtTrackStorage>(20, [](Integer) { return 60.0; });
        Storage = storage;
        Controller = New<TYOXTestController>(Storage, Dispatcher);
        TNUXIniFile ini;
        Controller->ConfigLoad(&ini, u"Lib");
        Table = Place<TPYXMusicLibraryTable>(TSize{400, 300});
        Table->SetDataController(Controller);
        // Switched before Settle, so the groups are complete when the method returns. Immediate is
        // still off then; a test that wants pictures turns it on itself.
        Table->SetViewMode(tvmGroupDetails);
        Settle();
        return storage;
    }
};
} // namespace

IMPLEMENT_CLASS(TPYXRecordingDropTarget)
IMPLEMENT_CLASS(TPYXArtTrackStorage, [](TClassBuilder<TPYXArtTrackStorage>& c) {
    c.Implements<IORVOMLAlbumArtService>();
})

TEST_F(PYXMusicLibraryControlsInputTest, DragsFromTheSkinWindowReachTheTreeListsDropTargetOrTheDropOverCheck)
{
    Make(10);
    auto* target = New<TPYXRecordingDropTarget>(nullptr);
    Tree->SubClass()->DragAndDropController()->SetDropTarget(target);
    bool accept = false;
    // Start values that differ from what the target answers, so a result that never travelled back
    // would be noticed.
    TNUXDropAction action = daCopy;
    Tree->DragEnter(nullptr);
    Tree->DragOver(nullptr, {}, accept, action, TPoint{10, 20});
    Tree->DragLeave(nullptr);
    EXPECT_EQ(target->Log, (std::vector<std::string>{"enter", "over", "leave"}));
    // The skin window passes a point relative to the control, and the target must receive it
    // converted.
    EXPECT_EQ(target->At, Tree->ClientToScreen(TPoint{10, 20})) << "in screen coordinates";
    EXPECT_TRUE(accept);
    EXPECT_EQ(action, daLink);

    // Without a drop target of its own the view's drop-over check answers.
    Table->SubClass()->DragAndDropController()->SetDropTarget(nullptr);
    ASSERT_EQ(Table->SubClass()->DragAndDropController()->DropTarget(), nullptr);
    // Counts the calls and allows the drop.
    struct TOver {
        Integer Calls = 0;
        void Over(TObject*, TNUXDropTarget*, TNUXDropAction&, TObject*&, TNUXTreeListDropTargetInsertMode&, bool& AAllow)
        {
            ++Calls;
            AAllow = true;
        }
    } over;
    Table->SetOnDropOver(TNUXTreeListDropOverEvent(&over, &TOver::Over));
    // Reset, because the tree's part of the test left it true.
    accept = false;
    Table->DragEnter(nullptr);
    Table->DragOver(nullptr, {}, accept, action, TPoint{10, 20});
    Table->DragLeave(nullptr);
    // One DragOver makes one call; entering and leaving do not ask the handler.
    EXPECT_EQ(over.Calls, 1);
    EXPECT_TRUE(accept);
}

TEST_F(PYXMusicLibraryControlsInputTest, AFingerPansTheViewEitherWay)
{
    // Enough rows to make the content taller than the 300-pixel table, so there is something to
    // pan.
    Make(60);
    TInteractiveGestures gestures;
    TInteractiveGestureOptions options;
    Table->GetGestureInfo(gestures, options);
    EXPECT_EQ(gestures, TInteractiveGestures{igPan});
    EXPECT_EQ(options, (TInteractiveGestureOptions{igoPanSingleFingerHorizontal, igoPanSingleFingerVertical,
                                                   igoPanInertia}));
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    ASSERT_EQ(view->ViewPortY(), 0);
    // The begin event fixes where the finger started and the next one is measured from there. The
    // finger moves from y 250 to 190, so the view port goes down by 60.
    TGestureEventInfo pan;
    pan.GestureID = igiPan;
    pan.Flags = {gfBegin};
    pan.Location = TPoint{100, 250};
    Table->Gesture(pan);
    pan.Flags = {};
    pan.Location = TPoint{100, 190};
    Table->Gesture(pan);
    EXPECT_EQ(view->ViewPortY(), 60) << "the rows follow the finger up";
}

TEST_F(PYXMusicLibraryControlsInputTest, TheirEventsArePublishedForSkinDocuments)
{
    Make(1);
    // The names are looked up as text, just as a skin document refers to them, so renaming a
    // published event breaks this list. The table has three events that the tree's list lacks.
    const std::pair<TPYXMusicLibraryCustomControl*, std::vector<const char16_t*>> controls[] = {
        {Tree, {u"OnDrop", u"OnDropOver", u"OnFocusedChanged", u"OnNodeDblClicked", u"OnSelectionChanged"}},
        {Table,
         {u"OnCustomizeGroupDetails", u"OnDrop", u"OnDropOver", u"OnFocusedChanged", u"OnNodeContextPopup", u"OnNodeDblClicked",
          u"OnRemovePhysicallyConfirmation", u"OnSelectionChanged"}}};
    for (const auto& [control, names] : controls)
        for (const char16_t* name : names) {
            SCOPED_TRACE(StringToUtf8(name));
            const TPropInfo* info = GetPropInfo(control, name);
            // An ASSERT, because the next line reads through the pointer. The kind check makes
            // sure the name belongs to an event and not to an ordinary property.
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->PropType->Kind, tkMethod);
        }
    // They are the sub-class's events.
    struct TSink {
        Integer Calls = 0;
        void Changed(TObject*) { ++Calls; }
    } sink;
    Table->SetOnSelectionChanged(TNotifyEvent(&sink, &TSink::Changed));
    // Set on the control and read from its SubClass, which shows that the control passes the
    // handler on instead of keeping it.
    EXPECT_TRUE(bool(Table->SubClass()->OnSelectionChanged()));
    SelectRows({0});
    // At least one call, not exactly one: SelectRows first clears the selection and then selects,
    // and both steps may notify.
    EXPECT_GE(sink.Calls, 1);
}

TEST_F(PYXMusicLibraryControlsInputTest, FocusingAFileTheFilterHidesShowsItsArtistAndFocusesItAfterTheFetch)
{
    Make(50);
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    // The tree shows B's tracks only.
    Controller->SetGroupingFilter(Storage->Artist, Variant(Integer(2)));
    Settle();
    ASSERT_EQ(view->RootNode()->ChildrenCount(), 10);
    TKUBCustomFileInfo shown;
    // Track 6 is B's (6 mod 5 is 1), so its row is already there and gets the focus without a
    // fetch.
    shown.SetFileName(TPYXTestTrackStorage::FileNameOf(6));
    view->FocusFile(&shown);
    ASSERT_NE(view->FocusedNode(), nullptr);
    EXPECT_EQ(view->GetFileName(view->FocusedNode()), TPYXTestTrackStorage::FileNameOf(6)) << "among the rows";

    TKUBCustomFileInfo hidden;
    // Track 5 is A's (5 mod 5 is 0) and filtered out. The artist is filled in this time, because
    // the view must change the filter to it before the row can appear.
    hidden.SetFileName(TPYXTestTrackStorage::FileNameOf(5));
    hidden.SetArtist(TPYXTestTrackStorage::ArtistName(0));
    view->FocusFile(&hidden);
    // The focus is empty while the fetch runs. The wanted file is remembered and focused once the
    // new rows are in.
    EXPECT_EQ(view->FocusedNode(), nullptr) << "until its row arrives";
    Settle();
    ASSERT_NE(view->FocusedNode(), nullptr);
    EXPECT_EQ(view->GetFileName(view->FocusedNode()), TPYXTestTrackStorage::FileNameOf(5));
    EXPECT_EQ(view->GetFileName(view->RootNode()->SubNodes()->Items(0)), TPYXTestTrackStorage::FileNameOf(0))
        << "the rows of A's tracks";
    EXPECT_EQ(view->RootNode()->ChildrenCount(), 10);
}

TEST_F(PYXMusicLibraryControlsInputTest, AChangedLookAsksForEveryGroupPictureAgainASecondLater)
{
    Make(20);
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    // No timer exists until something changes the look.
    EXPECT_EQ(static_cast<TORVOMLTableSubClassController*>(view->Controller())->ThumbnailChangeAggregator(), nullptr);
    Table->SetViewMode(tvmGroupDetails);
    Settle();
    ASSERT_EQ(Table->ViewMode(), tvmGroupDetails);
    // A mode of another layout comes with a controller of its own.
    auto* controller = static_cast<TORVOMLTableSubClassController*>(view->Controller());
    ASSERT_GT(view->GroupCount(), 1);
    // The switch of mode has already started the timer.
    TNUXTimer* timer = controller->ThumbnailChangeAggregator();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->Interval(), 1000u);
    // Marks every group as having its picture, without loading one, so that the reset at the end
    // is visible on each of them.
    for (Integer i = 0; i < view->GroupCount(); ++i)
        static_cast<TYOXTableViewGroup*>(view->Groups(i))->PreviewState = gpsAssigned;
    view->SetThumbnailZoomFactor(150);
    EXPECT_EQ(controller->ThumbnailChangeAggregator(), timer) << "restarted, not made again";
    // Called directly instead of waiting out the second. The handler disposes of the timer, so the
    // local pointer must not be used after this line.
    controller->ThumbnailChangeTimerHandler(timer);
    EXPECT_EQ(controller->ThumbnailChangeAggregator(), nullptr) << "gone once it fired";
    // Undefined is the state from which a group's picture is requested anew.
    for (Integer i = 0; i < view->GroupCount(); ++i)
        EXPECT_EQ(static_cast<TYOXTableViewGroup*>(view->Groups(i))->PreviewState, gpsUndefined) << i;
}

TEST_F(PYXMusicLibraryArtTest, GroupPicturesComeThroughReceiversThatOutliveTheTaskHarmlessly)
{
    TPYXArtTrackStorage* storage = MakeArtTable();
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    ASSERT_GT(view->GroupCount(), 1);
    auto group = [&](Integer i) { return static_cast<TYOXTableViewGroup*>(view->Groups(i)); };
    // Polls for up to 10 seconds, 2000 times 5 ms; nobody sets the event, so waiting on it is just
    // a short sleep. It deliberately does not run the main thread's queue, so delivered pictures
    // stay queued until a test calls CheckSynchronize. A failed ASSERT leaves the lambda, not the
    // test.
    auto waitForTask = [&] {
        for (int i = 0; i < 2000 && view->IsAlbumArtRunning(); ++i)
            TNUXEvent().WaitFor(5);
        ASSERT_FALSE(view->IsAlbumArtRunning());
    };

    // Answers while the task runs reach the groups on the main thread, fitted.
    storage->Immediate = true;
    view->DoGroupPreviewRequest(group(0));
    waitForTask();
    EXPECT_EQ(group(0)->PreviewState, gpsPending) << "not from the worker";
    TNUXMainThread::CheckSynchronize();
    ASSERT_EQ(group(0)->PreviewState, gpsAssigned);
    ASSERT_TRUE(group(0)->Preview);
    // The longer side fills the thumbnail and the ratio of 2 to 1 is kept: an edge of 100 would
    // give 100 x 50.
    const Integer edge = dynamic_cast<TYOXTableViewSubClassViewInfo*>(view->ViewInfo())->ThumbnailSize();
    EXPECT_EQ(group(0)->Preview->GetSize(), (TSize{edge, edge / 2})) << "600 x 300 fitted into the thumbnail";

    // An answer after the task ended reaches nobody.
    storage->Immediate = false;
    // Forgets the first picture, so any group found assigned at the end can only have got it from
    // the late answer.
    for (Integer i = 0; i < view->GroupCount(); ++i)
        group(i)->PreviewState = gpsUndefined;
    const size_t asked = storage->Receivers.size();
    view->DoGroupPreviewRequest(group(0));
    waitForTask();
    ASSERT_GT(storage->Receivers.size(), asked);
    auto* late = dynamic_cast<TORVOMLTableAlbumArtReceiver*>(storage->Receivers.back().Get());
    ASSERT_NE(late, nullptr);
    // The task may report its end shortly before it lets go of its receivers, hence a wait of its
    // own.
    for (int i = 0; i < 2000 && late->Attached(); ++i)
        TNUXEvent().WaitFor(5);
    ASSERT_FALSE(late->Attached()) << "the ended task let go of its receivers";
    // The receiver still exists, held by the storage, but has no task behind it. The queue is run
    // afterwards to prove that nothing was passed on.
    storage->Receivers.back()->ReceiveAlbumArt(TPYXArtTrackStorage::Picture(10, 10).Get(), nullptr);
    TNUXMainThread::CheckSynchronize();
    for (Integer i = 0; i < view->GroupCount(); ++i)
        EXPECT_NE(group(i)->PreviewState, gpsAssigned) << i;

    // Pictures queued for a table that goes are dropped with it.
    storage->Immediate = true;
    for (Integer i = 0; i < view->GroupCount(); ++i)
        group(i)->PreviewState = gpsUndefined;
    view->DoGroupPreviewRequest(group(0));
    waitForTask();
    // Freed while its pictures are still queued, since CheckSynchronize was left out after the
    // wait. Setting the member to null keeps TearDown from freeing the table twice.
    FreeAndNil(Table);
    EXPECT_NO_THROW(TNUXMainThread::CheckSynchronize());
    storage->Receivers.clear();
}

TEST_F(PYXMusicLibraryArtTest, ASearchKeepsThePicturesOfTheGroupsThatStay)
{
    TPYXArtTrackStorage* storage = MakeArtTable();
    storage->Immediate = true;
    TPYXMusicLibraryTableSubClass* view = Table->SubClass();
    // Painting asks for the pictures of the groups shown; they arrive.
    auto paintAndLoad = [&] {
        PaintRoot();
        for (int i = 0; i < 2000 && view->IsAlbumArtRunning(); ++i)
            TNUXEvent().WaitFor(5);
        ASSERT_FALSE(view->IsAlbumArtRunning());
        TNUXMainThread::CheckSynchronize();
    };
    paintAndLoad();
    ASSERT_GT(view->GroupCount(), 1);
    ASSERT_EQ(static_cast<TYOXTableViewGroup*>(view->Groups(0))->PreviewState, gpsAssigned);
    // Every request adds a receiver, so this count is the number of pictures asked for so far.
    const size_t loads = storage->Receivers.size();
    ASSERT_GT(loads, 0u);

    // Every title matches each step of the search, so the same albums stay.
    auto search = Pin<IPYXBindingServiceSearchEdit>(Table, u"QuickSearch");
    // Each step rebuilds the rows, and painting afterwards would ask for any picture that got
    // lost. An unchanged count therefore means the groups took theirs along.
    for (const char16_t* typed : {u"T", u"Ti", u"Tit"}) {
        search->TextChanged(typed);
        Settle();
        paintAndLoad();
        ASSERT_EQ(Controller->SearchString(), typed);
        EXPECT_EQ(storage->Receivers.size(), loads) << "no picture loaded again after " << StringToUtf8(typed);
        EXPECT_EQ(static_cast<TYOXTableViewGroup*>(view->Groups(0))->PreviewState, gpsAssigned);
    }
    storage->Receivers.clear();
}

namespace {
// Looks at the open menu once, then closes it.
struct TPYXMenuWatcher {
    TPYXMusicLibraryTableSubClassController* Controller = nullptr;
    bool Opened = false;
    // Starts as true, so the false expected later must have been read from the open menu.
    bool AutoScaleWhileShown = true;
    Integer Items = 0;
    TComponent* PopupComponent = nullptr;
    // Called while the menu is open, before the call that showed it has returned. With no active
    // menu it does nothing. Closing the menu here is what lets that call return; without it the
    // test would hang.
    void Idle(TObject*, bool&)
    {
        if (TNUXMenuCustomBar* bar = TNUXMenuController::ActiveMenu()) {
            TNUXPopupMenu* Menu = Controller->ColumnsOrderCustomizationMenu();
            Opened = true;
            AutoScaleWhileShown = Menu->AutoScale();
            PopupComponent = Menu->PopupComponent();
            Items = Menu->Items()->Count();
            bar->CloseMenu();
        }
    }
};
} // namespace

TEST_F(PYXMusicLibraryControlsInputTest, TheColumnMenuOpensForTheSkinFormAndTakesItsScale)
{
    StartUnits({&FormsUnit, &NUXUtilsDPIAwareUnit, &NUXUtilsDesktopUnit, &NUXUIPopupMenuUnit, &NUXUIFormsUnit,
                &PYXLayoutContainerUnit, &PYXSceneUnit});
    Make(5);
    auto* scene = New<TPYXScene>(nullptr, 0);
    // Cleans up even when an ASSERT leaves the test early. The idle handler is removed first, then
    // the table, which sits inside the scene by then, and the scene last. Table is a reference to
    // the fixture's member, so TearDown finds null there.
    struct TFreeScene {
        TPYXScene* Scene;
        TPYXMusicLibraryTable*& Table;
        ~TFreeScene()
        {
            Application->SetOnIdle({});
            FreeAndNil(Table);
            Free(Scene);
        }
    } freeScene{scene, Table};
    scene->SetBoundsRect({100, 100, 500, 400});
    scene->Layout()->SetAutoSize(false);
    auto* body = New<TPYXLayoutContainer>(nullptr);
    body->SetAlignment(laClient);
    body->SetAutoSize(false);
    body->SetParent(scene->Layout());
    // Moves the table from the fixture's root into the scene, which makes the scene its container.
    Table->SetParent(body);
    scene->SetVisible(true);
    MSG msg;
    // Works off the messages that showing the window has queued, so the form is settled before the
    // menu opens.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    ASSERT_EQ(Table->GetContainer(), scene);

    auto* controller = static_cast<TPYXMusicLibraryTableSubClassController*>(Table->SubClass()->Controller());
    TPYXMenuWatcher watcher{controller};
    Application->SetOnIdle(TIdleEvent(&watcher, &TPYXMenuWatcher::Idle));
    // Returns once the watcher has closed the menu, so its findings can be read right below.
    controller->ShowColumnsOrderCustomizationMenu(TPoint{20, 5});
    TNUXPopupMenu* menu = controller->ColumnsOrderCustomizationMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(watcher.Opened);
    EXPECT_FALSE(watcher.AutoScaleWhileShown) << "scaled as the form";
    // The menu belongs to the form that holds the table, not to the table itself.
    EXPECT_EQ(watcher.PopupComponent, scene);
    EXPECT_GT(watcher.Items, 0) << "one entry per column";
    EXPECT_TRUE(menu->AutoScale()) << "its own scaling back afterwards";
}
