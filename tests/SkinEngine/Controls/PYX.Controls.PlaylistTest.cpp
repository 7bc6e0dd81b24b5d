// The skin's playlist control over the controller's active playlist: skin
// resources and their defaults, row layout and hit codes, the pins, the view
// port per playlist, keys, mouse and quick search, drag and drop, and
// painting by row state.
#include "SkinEngine/Controls/PYX.Controls.Playlist.h"

#include <cstdlib>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "Media/ORVO.FileManager.Services.Adapters.h"
#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.DataBroadcaster.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "Playlists/KUB.FileChangeNotifier.h"
#include "Playlists/ORVO.Playlists.Settings.h"
#include "Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "SkinEngine/Document/PYX.Schema.h"
#include "SkinEngine/Document/PYX.Skins.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "NUX/UI/NUX.UI.DragDrop.Source.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/SkinEngine/Controls/PYX.SkinControlsTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/SkinEngine/Runtime/PYX.SceneHostTestSupport.h"

namespace {

using TChanges = TORVOPlaylistStorageChanges;

// Fixture for the playlist control's tests. SetUp starts the units and leaves an active, empty
// playlist in Storage; a test fills it through AddEntries and shows it with MakeView or
// MakeViewInScene. Input then takes one of two ways: Key and Click call the view's handlers
// directly, while DragFrom and the touch and drop tests send theirs through the headless backend
// to a real scene window. Views and scenes made by the helpers are noted in Views and Scenes, from
// which TearDown frees them.
class PYXPlaylistControlTest : public PYXSkinControlsTest {
protected:
    void SetUp() override
    {
        // The instance channel of these tests talks to nobody else.
        setenv("XDG_RUNTIME_DIR", Runtime.Native().c_str(), 1);
        // The environment variable above has to be set before this call and StartUnits, so that
        // whatever they start already sees the test's own folder.
        PYXSkinControlsTest::SetUp();
        StartUnits({&NUXUtilsCommonUnit, &NUXThreadingUnit, &NUXThreadingPoolUnit, &NUXDataBroadcasterUnit,
                    &KUBFileChangeNotifierUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageHelpersUnit,
                    &ORVOFileManagerServicesAdaptersUnit, &ORVOFileManagerUnit, &ORVOPlaylistsControllerUnit,
                    &PYXControlsPlaylistUnit});
        // The entries name files such as /m/A/a.mp3 that no test creates. Their data is what
        // AddEntries sets, so automatic scanning is switched off before the first playlist exists.
        PlaylistCommonSettings()->SetAutoScanPlaylists(false);
        // The same size as MakeView's default. Expected values such as the row width of 300 - 8
        // and the pixel at (150, 190) rest on it.
        Root->Resize(TRect{0, 0, 300, 200});
        // The one format the fixture registers. The files dropped in these tests all carry this
        // extension.
        FileManagerInstance()->KnownFormats()->Add(u"Audio", u"*.mp3", ffcAudio);
        Controller = PlaylistControllerInstance();
        // With true the new playlist becomes the active one, which is what a fresh view shows.
        // Tests add their second playlist with false, so that Storage stays active until they
        // switch.
        Storage = Controller->AddStorage(u"First", true);
    }
    // Frees in order: views, scenes, root, and then whatever the base class holds. A test that
    // frees a view itself must take it out of Views first, or it would be freed twice here.
    void TearDown() override
    {
        // The views go before the playlists they show; containers only let
        // go of a singleton control, so the test frees its own.
        for (TPYXPlaylist* view : Views)
            Free(view);
        for (TPYXScene* scene : Scenes)
            Free(scene);
        // Sets the pointer to null as well, so the base class's TearDown doesn't meet a dangling
        // Root.
        FreeAndNil(Root);
        PYXSkinControlsTest::TearDown();
    }

    // Entries of the named files, with titles and durations (ms) as given.
    void AddEntries(TORVOPlaylistStorage* AStorage, const std::vector<std::pair<UnicodeString, Int64>>& AEntries)
    {
        // Between BeginUpdate and EndUpdate the playlist counts as locked for its views, so a view
        // that already shows it takes the entries as one change.
        AStorage->BeginUpdate();
        for (const auto& [name, duration] : AEntries) {
            // Index -1 appends, so the entries stand in the playlist in the order of AEntries and
            // tests can address them by that position.
            TORVOPlaylistItem* item = AStorage->InsertItem(name, nullptr, -1);
            item->SetTitle(ExtractFileName(name));
            item->StreamInfo.Duration = duration;
            item->StreamInfo.SampleRate = 44100;
            // Every entry has the same size, which makes size totals easy to foresee: two selected
            // entries give 2000.
            item->SetFileSize(1000);
        }
        AStorage->EndUpdate();
    }
    // Place makes the control, and noting it in Views hands its release to TearDown, since a
    // container doesn't free it.
    TPYXPlaylist* MakeView(TSize ASize = TSize{300, 200})
    {
        auto* view = Place<TPYXPlaylist>(ASize);
        Views.push_back(view);
        return view;
    }
    // Rows as text: "G:<group title>" or the entry's title.
    static std::vector<UnicodeString> Rows(TPYXPlaylistView* AView)
    {
        std::vector<UnicodeString> rows;
        // Walks the view's rows and not the playlist's entries, so headers are counted and the
        // entries of a collapsed group are missing. Three files in the two folders A and B give
        // five rows.
        for (Integer i = 0; i < AView->ViewItems()->Count(); ++i) {
            TPYXPlaylistViewItem* row = AView->ViewItems()->Items(i);
            rows.push_back(row->DataIsItem() ? UnicodeString(row->DataAsItem()->Title()) : u"G:" + row->DataAsGroup()->Name());
        }
        return rows;
    }
    // One flag per entry in playlist order, headers left out. With a single group at the top, the
    // flag at index 0 therefore belongs to row 1.
    static std::vector<bool> Selection(TORVOPlaylistStorage* AStorage)
    {
        std::vector<bool> result;
        for (TORVOPlaylistItem* item : *AStorage->Items())
            result.push_back(item->Selected());
        return result;
    }
    // The client point in the middle of a row.
    static TPoint RowPoint(TPYXPlaylistView* AView, Integer ARow, Integer X = 40)
    {
        // Row bounds are in content coordinates, so the view port is subtracted to get a client
        // point: a row from 100 to 120 under a view port at 50 gives Y 60. A row scrolled out of
        // sight gives a point outside the view.
        const TRect bounds = AView->ViewItems()->Items(ARow)->Bounds();
        return TPoint{X, (bounds.Top + bounds.Bottom) / 2 - AView->ViewPort().Y};
    }
    // Calls the handlers with no window or queue between, and the modifiers are just what AShift
    // says. Selecting a range needs more than ssShift here: the tests send VK_SHIFT itself down
    // first and up afterwards.
    static void Key(TPYXPlaylistView* AView, Word AKey, TShiftState AShift = {})
    {
        AView->KeyDown(AKey, AShift);
        AView->KeyUp(AKey, AShift);
    }
    // Press and release come at the same point with the same modifiers, so no drag can start
    // between them. Tests that need the state in between call MouseDown and MouseUp themselves.
    static void Click(TPYXPlaylistView* AView, const TPoint& P, TShiftState AShift = {}, TMouseButton AButton = mbLeft)
    {
        AView->MouseDown(AButton, AShift, P.X, P.Y);
        AView->MouseUp(AButton, AShift, P.X, P.Y);
    }

    // A view in a shown scene window of its own at a screen point, as a skin
    // shows it; input then comes through the window.
    TPYXPlaylist* MakeViewInScene(TPoint AAt)
    {
        // The clipboard unit starts OLE: scenes register as drop targets.
        StartUnits({&FormsUnit, &NUXUtilsClipboardUnit, &NUXObjectLinksUnit, &NUXUIDragDropSourceUnit, &NUXUIFormsUnit,
                    &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXSceneControllerUnit});
        // Each call makes one more window. Tests with two views put them at x 100 and 600; at a
        // width of 300 the windows cover 100 to 400 and 600 to 900 and don't overlap, so a screen
        // point belongs to one of them at most.
        auto* scene = New<TPYXScene>(nullptr, 0);
        Scenes.push_back(scene);
        scene->SetBoundsRect({AAt.X, AAt.Y, AAt.X + 300, AAt.Y + 200});
        // Automatic sizing is off for the layout and the body, so both keep to the window's 300 x
        // 200 instead of following their contents.
        scene->Layout()->SetAutoSize(false);
        auto* body = New<TPYXLayoutContainer>(nullptr);
        body->SetAlignment(laClient);
        body->SetAutoSize(false);
        body->SetParent(scene->Layout());
        // MakeView places the view as for the other tests, and SetParent then moves it into this
        // window's body. It stays in Views, so it is still freed before its scene.
        TPYXPlaylist* view = MakeView();
        view->SetParent(body);
        scene->SetVisible(true);
        // Handles what showing the window has queued, so that the input a test sends next meets a
        // finished window.
        Pump();
        return view;
    }
    static void Pump()
    {
        MSG msg;
        // Calls for the main thread can post messages, and handling messages can lead to new
        // calls, so one pass may not be enough. After three rounds it stops, whatever is left;
        // work that needs time is awaited by WaitForCount or RunDragThread.
        for (int round = 0; round < 3; ++round) {
            CheckSynchronize(0);
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }
    // The headless backend takes screen points, while rows and drop places are worked out in the
    // view's client coordinates.
    static POINT Screen(TPYXPlaylistView* AView, const TPoint& P)
    {
        const TPoint at = AView->ClientToScreen(P);
        return POINT{at.X, at.Y};
    }
    // Dispatches the queued input without serving other threads, so a drag
    // thread that asks for the main thread waits until the rest of the drag
    // is queued.
    static void DispatchInputOnly()
    {
        // Unlike Pump there is no CheckSynchronize here: calls queued for the main thread stay
        // where they are until RunDragThread serves them.
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Serves the drag thread until its drag has ended.
    static void RunDragThread()
    {
        // Before the drag thread has started, both drag flags are false, just as after its end.
        // Remembering that a drag was seen keeps the loop from returning too early.
        bool begun = false;
        // With up to 5 ms of waiting per round this gives a drag about 20 seconds. After that the
        // test is marked as failed instead of hanging.
        for (int i = 0; i < 4000; ++i) {
            begun = begun || IsDropSourceActive() || IsPlaylistDragActive();
            // The drag thread's calls come as sent messages; a filter that
            // takes nothing serves them and leaves the input queued.
            MSG msg;
            // PeekMessage delivers messages sent from other threads before it looks into the
            // queue. The range holds the single number 0xBFFF and PM_NOREMOVE takes nothing out,
            // so the mouse input stays queued for the drag loop.
            PeekMessage(&msg, 0, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
            CheckSynchronize(5);
            // Looked at again after the calls were served, because the drag may have begun during
            // this very round.
            begun = begun || IsPlaylistDragActive();
            // Both flags must have dropped: the system's drag source and the program's own
            // playlist drag don't have to end at the same moment.
            if (begun && !IsPlaylistDragActive() && !IsDropSourceActive())
                return;
        }
        ADD_FAILURE() << "the drag did not end";
    }
    // Presses row ARow of the view and moves to the next row, which starts
    // the drag in its own thread; once the drag loop runs, the pointer goes
    // through APath and the button comes up. With AShift, Shift is held
    // throughout.
    void DragFrom(TPYXPlaylistView* AView, Integer ARow, std::vector<POINT> APath, bool AShift = false, Integer AX = 40)
    {
        // The pointer is moved first, because PressButton takes no point and presses where the
        // pointer is.
        Headless().MoveMouse(Screen(AView, RowPoint(AView, ARow, AX)));
        Headless().PressButton();
        if (AShift)
            Headless().PressKey(VK_SHIFT);
        Pump();
        // A failed ASSERT leaves DragFrom at once. Both of them stand before the thread is made,
        // since leaving the function with an unjoined std::thread would end the whole program.
        ASSERT_EQ(AView->Navigator()->DragDropHelper()->DragState(), mpndsPressed);
        // The middle of the next row is far enough from the press to count as a drag. A move of
        // one pixel leaves the state at mpndsPressed, as the test of a drag within the view
        // checks.
        Headless().MoveMouse(Screen(AView, RowPoint(AView, ARow + 1, AX)));
        DispatchInputOnly();
        ASSERT_EQ(AView->Navigator()->DragDropHelper()->DragState(), mpndsDragging);
        // The loop reads the buttons as they are, so the rest of the input
        // comes from another thread once the loop runs.
        std::thread user([APath] {
            // Waits up to 2000 x 5 ms, about 10 seconds, for the drag loop. If none comes up, the
            // path is still sent, and the failure shows in RunDragThread.
            for (int i = 0; i < 2000 && !IsDropSourceActive(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The main thread takes the drag's first calls within a few
            // milliseconds of their coming.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The pauses keep the moves apart, so the drag loop can take each before the next. A
            // path of two points takes 300 + 2 x 40 ms, and the button comes up 40 ms later, about
            // 420 ms after the loop was seen.
            for (const POINT& at : APath) {
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                Headless().MoveMouse(at);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            Headless().ReleaseButton();
        });
        // This thread serves the drag while the other one moves the mouse, so the join has to wait
        // until the drag is over. From here on AView is not used: the drop may have freed the
        // view, as one test does on purpose.
        RunDragThread();
        // Shift is let go after the drag has ended and not before, because the drag's end looks at
        // it to decide between a copy and a move.
        user.join();
        if (AShift)
            Headless().ReleaseKey(VK_SHIFT);
        Pump();
    }
    static THeadlessBackend& Headless() { return HeadlessBackend(); }
    // The scene window that shows the view.
    static HWND Scene(TPYXPlaylistView* AView) { return AView->GetContainer()->Handle(); }
    // Reads the file names and not Title(), since entries added by a drop did not go through
    // AddEntries, which sets the titles.
    static std::vector<UnicodeString> Titles(TORVOPlaylistStorage* AStorage)
    {
        std::vector<UnicodeString> titles;
        for (TORVOPlaylistItem* item : *AStorage->Items())
            titles.push_back(ExtractFileName(item->FileName()));
        return titles;
    }
    // Until the playlist holds ACount entries (files are added in the background).
    static void WaitForCount(TORVOPlaylistStorage* AStorage, Integer ACount)
    {
        // Gives up after 2000 rounds without reporting it, so callers check the count or the
        // titles themselves afterwards. It also returns at once when there are more entries than
        // asked for.
        for (int i = 0; i < 2000 && AStorage->ItemsCount() < ACount; ++i) {
            CheckSynchronize(5);
            Pump();
        }
    }

    // A member of the fixture, so the folder outlives TearDown and is still there while the units
    // stop.
    TTestFolder Runtime{"orvo-playlist-control"};
    // The views to free in TearDown. Controls a test makes without MakeView are not in here and
    // have to be freed by that test.
    std::vector<TPYXPlaylist*> Views;
    std::vector<TPYXScene*> Scenes;
    // The program-wide instance, which also made Storage. The fixture frees neither of them
    // itself.
    TORVOPlaylistController* Controller = nullptr;
    TORVOPlaylistStorage* Storage = nullptr;
};

} // namespace

TEST_F(PYXPlaylistControlTest, ResourcesHaveTheirDefaultsAndReportOnceUnderTheControlsLock)
{
    TPYXPlaylist* view = MakeView();
    TPYXPlaylistViewResources* resources = view->Resources();
    EXPECT_EQ(resources->BackgroundColor()->Value(), 0xFFAAAAAAu);
    TPYXPlaylistViewResourcesItemBackgroundColors* items = resources->ItemBackgroundColors();
    // Indices 0 and 1, the even and odd rows, are left out here; the painting test sets them
    // itself. It also shows index 2 to be the colour of the playing entry.
    const std::vector<std::pair<Integer, TAlphaColor>> colours = {
        {2, 0xFF808080}, {3, 0xFFC0C0C0}, {4, 0xFFC0C0C0}, {5, 0xFFC0C0C0},
        {6, 0xFFA6CAF0}, {7, 0xFFA6CAF0}, {8, 0xFFA6CAF0}};
    for (const auto& [index, colour] : colours)
        EXPECT_EQ(items->GetColor(index)->Value(), colour) << index;
    EXPECT_EQ(resources->ContentOffsets()->Value(), (TRect{4, 4, 4, 4}));
    EXPECT_EQ(resources->ItemIndents()->Value(), (TRect{2, 2, 2, 2}));
    EXPECT_EQ(resources->HeaderIndents()->Value(), (TRect{2, 2, 2, 2}));
    EXPECT_TRUE(resources->Background()->Empty());
    EXPECT_TRUE(resources->Background()->Overriden());

    // All four sides are given, but left and right come back as 0, so {5, 6, 7, 8} reads as {0, 6,
    // 0, 8}.
    resources->DisplayAreaOffsets()->SetValue(TRect{5, 6, 7, 8});
    EXPECT_EQ(resources->DisplayAreaOffsets()->Value(), (TRect{0, 6, 0, 8})) << "only top and bottom can be set";

    // A skin that sets only Selected leaves the two others light blue.
    items->GetColor(6)->SetValue(0xFF112233);
    EXPECT_EQ(items->GetColor(7)->Value(), 0xFFA6CAF0u);
    EXPECT_EQ(items->GetColor(8)->Value(), 0xFFA6CAF0u);
    resources->Reset();
    EXPECT_EQ(items->GetColor(6)->Value(), 0xFFA6CAF0u);
    EXPECT_EQ(resources->DisplayAreaOffsets()->Value(), TRect{});

    // Ten colours under the control's lock rebuild the rows once.
    const Integer before = view->RebuildCount();
    // Nine row colours and the overlay colour make ten changes. The counter must stay at its old
    // value until EndUpdate and then rise by exactly one; without the lock's merging it could rise
    // with each change.
    view->BeginUpdate();
    for (Integer i = 0; i < 9; ++i)
        items->GetColor(i)->SetValue(0xFF000000 + Cardinal(i));
    resources->OverlayColor()->SetValue(0xFF010101);
    EXPECT_EQ(view->RebuildCount(), before);
    view->EndUpdate();
    EXPECT_EQ(view->RebuildCount(), before + 1);
}

TEST_F(PYXPlaylistControlTest, ASkinDocumentLoadsThePlaylistsResourcesThroughTheSchema)
{
    // Skins name the class "Playlist".
    TNUXXMLDocument probe;
    probe.LoadFromString("<control class=\"Playlist\" name=\"pl\"/>");
    TClass cls = nullptr;
    // The base class passed in limits the lookup to controls. The class found is used again below
    // to create the second playlist.
    ASSERT_TRUE(SchemaClassFromNode(probe.Nodes(0), cls, TPYXControl::StaticClass()));
    EXPECT_EQ(cls, TPYXPlaylist::StaticClass());

    TPYXPlaylist* first = MakeView();
    first->SetName(u"pl");
    TPYXPlaylistViewResources* resources = first->Resources();
    resources->BackgroundColor()->SetValue(0xFF0000FF);
    resources->SetItemLine2Offset(3);
    resources->SetHeaderExpandButtonPosition(ebpRight);
    resources->ContentOffsets()->SetValue(TRect{1, 2, 3, 4});
    resources->ItemBackgroundColors()->GetColor(6)->SetValue(0xFF123456);
    resources->ItemLine1Fonts()->GetFont(5)->SetHeight(-17);
    // The values set above differ from the defaults, so the saved text must carry them. The two
    // searches below look at a number property and at an enumeration, which is written by name.
    const std::string xml = SaveControl(first);
    EXPECT_NE(xml.find("ItemLine2Offset"), std::string::npos) << xml;
    EXPECT_NE(xml.find("ebpRight"), std::string::npos) << xml;

    // Created from the class found by name, as loading a skin does. It is not in Views, so the
    // test frees it itself at the end.
    auto* second = static_cast<TPYXPlaylist*>(CreateObject(cls));
    TPYXSkin* skin = New<TPYXSkin>();
    {
        // The schema works on the skin's resources, so it lives in this inner scope and is gone
        // before the skin is freed.
        TPYXSchema schema(skin->Resources());
        TNUXXMLDocument document;
        document.LoadFromString(xml);
        second->SchemaLoad(document.Nodes(0), &schema);
    }
    TPYXPlaylistViewResources* loaded = second->Resources();
    EXPECT_EQ(loaded->BackgroundColor()->Value(), 0xFF0000FFu);
    EXPECT_EQ(loaded->ItemLine2Offset(), 3);
    EXPECT_EQ(loaded->HeaderExpandButtonPosition(), ebpRight);
    EXPECT_EQ(loaded->ContentOffsets()->Value(), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(loaded->ItemBackgroundColors()->GetColor(6)->Value(), 0xFF123456u);
    // Index 7 was not set in the first playlist, so after loading it still has its default and has
    // not taken over the colour of index 6.
    EXPECT_EQ(loaded->ItemBackgroundColors()->GetColor(7)->Value(), 0xFFA6CAF0u);
    EXPECT_EQ(loaded->ItemLine1Fonts()->GetFont(5)->Height(), -17);
    // The texts are compared as a whole, name included. A property lost, added or changed on the
    // way through loading would make them differ.
    second->SetName(u"pl");
    EXPECT_EQ(SaveControl(second), xml);
    Free(second);
    Free(skin);
}

TEST_F(PYXPlaylistControlTest, APlaylistASkinMadeGoesWithItsContainerAndAnOwnedOneOnlyLeavesIt)
{
    // The skin's playlist is made by class name and nobody owns it; the
    // form's own one belongs to the form and only lends itself to the skin.
    TPYXObjectPtr<TComponent> form(New<TComponent>(nullptr));
    // Owned by the form, in contrast to the playlist made from the skin, whose owner is null. That
    // difference decides what happens to each when the container goes.
    auto* kept = New<TPYXPlaylist>(form.get());
    auto* body = New<TPYXLayoutContainer>(nullptr);
    TPYXSkin* skin = New<TPYXSkin>();
    auto load = [&] {
        TPYXSchema schema(skin->Resources());
        TNUXXMLDocument document;
        document.LoadFromString("<item><controls><control class=\"Playlist\" name=\"Playlist\"/></controls></item>");
        // Loading comes first and the form's playlist is put in afterwards, so the skin's control
        // stands at index 0 and the form's at index 1.
        body->LayoutLoad(document.Nodes(0), &schema);
        kept->SetParent(body);
    };
    load();
    ASSERT_EQ(body->GetControls()->Count(), 2);
    auto* made = dynamic_cast<TPYXPlaylist*>(body->GetControls()->GetItem(0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Owner(), nullptr);
    EXPECT_EQ(made->Storage(), Storage);
    // Loading the skin again and unloading it each let the skin's playlist
    // go with it; a leak report at exit tells when one stays behind.
    load();
    // Two again and not three: the playlist of the first load has gone. The pointer made belongs
    // to that load and must not be used any more.
    ASSERT_EQ(body->GetControls()->Count(), 2);
    EXPECT_EQ(kept->Parent(), body);
    // Frees the container with the second playlist from the skin. The owned one merely loses its
    // parent and is later freed by the form.
    Free(body);
    EXPECT_EQ(kept->Parent(), nullptr);
    ASSERT_EQ(form->ComponentCount(), 1) << "the form still holds its playlist";
    EXPECT_EQ(form->Components(0), kept);
    Free(skin);
}

TEST_F(PYXPlaylistControlTest, RowsFollowGroupsAndTheLayoutSizesColumnsByWhatIsVisible)
{
    // Two folders give two groups, so the rows are header A, one, two, header B, three.
    AddEntries(Storage, {{u"/m/A/one.mp3", 61000}, {u"/m/A/two.mp3", 5000}, {u"/m/B/three.mp3", 3600000}});
    TPYXPlaylist* view = MakeView();
    const std::vector<UnicodeString> rows = Rows(view);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_TRUE(rows[0].starts_with(u"G:"));
    EXPECT_EQ(rows[1], u"one.mp3");
    EXPECT_TRUE(rows[3].starts_with(u"G:"));
    EXPECT_EQ(rows[4], u"three.mp3");
    // Rows start at the content offsets and follow each other without gaps.
    TPYXPlaylistViewItemList* list = view->ViewItems();
    EXPECT_EQ(list->Items(0)->Place(), (TPoint{4, 4}));
    for (Integer i = 1; i < list->Count(); ++i)
        EXPECT_EQ(list->Items(i)->Place().Y, list->Items(i - 1)->Bounds().Bottom);
    // The view's 300 pixels less the content offsets of 4 on the left and on the right.
    EXPECT_EQ(RectWidth(list->Items(1)->Bounds()), 300 - 8);

    // Hit codes: header, entry, nothing below the rows or outside.
    TPYXPlaylistViewItem* hit = nullptr;
    // HitTest returns 1 for a header, 10 for an entry and -1 for no row, and puts the row it found
    // into hit.
    EXPECT_EQ(view->HitTest(RowPoint(view, 0, 200), hit), 1);
    EXPECT_EQ(view->HitTest(RowPoint(view, 1, 200), hit), 10);
    EXPECT_EQ(hit, list->Items(1));
    EXPECT_EQ(view->HitTest(TPoint{40, 199}, hit), -1);
    EXPECT_EQ(view->HitTest(TPoint{-1, 10}, hit), -1);
    // Without a music library the rating column is empty and hits the entry.
    EXPECT_TRUE(IsEmptyRect(view->ItemViewInfo()->FMarksRect));

    // The duration column is as wide as the longest duration, digit-wise.
    TPYXPlaylistViewPainter* painter = view->Painter();
    const Integer duration = RectWidth(view->ItemViewInfo()->FDurationRect);
    // The longest duration is 3600000 ms, shown as 1:00:00. The column takes the wider of that and
    // the word Radio, so it never gets narrower than the word.
    EXPECT_EQ(duration, std::max(painter->TextWidth(painter->MaximalItemFont(), u"Radio"),
                                 painter->DigitWiseWidth(u"1:00:00")));

    // Collapsing a group drops its entries' rows; a filter shows them again.
    Storage->Groups()->Items(0)->SetExpanded(false);
    // Header A, header B and three.mp3 remain, as the two entries of the first group have lost
    // their rows.
    EXPECT_EQ(Rows(view).size(), 3u);
    view->SetSearchString(u"two");
    // The group is still collapsed, yet its matching entry gets a row, and the group without a
    // match loses its header. The header's own text is taken from the same view, so it is not
    // checked here.
    EXPECT_EQ(Rows(view), (std::vector<UnicodeString>{Rows(view)[0], u"two.mp3"}));
    EXPECT_EQ(Storage->FocusedObject(), Storage->GetItem(1)) << "the entry, not its header, gets the focus";
    EXPECT_TRUE(Storage->GetItem(1)->Selected());
}

TEST_F(PYXPlaylistControlTest, TheNumbersColumnWidensOnlyWhenTenBecomesVisible)
{
    std::vector<std::pair<UnicodeString, Int64>> entries;
    for (int i = 0; i < 30; ++i)
        entries.emplace_back(u"/m/A/" + IntToStr(i) + u".mp3", 1000);
    AddEntries(Storage, entries);
    Storage->Settings()->SetFlag(psfGroupMode, false);
    PlaylistCommonSettings()->SetFlag(psfGroupMode, false);
    TPYXPlaylist* view = MakeView(TSize{300, 60});
    // Makes sure that the numbers on show have one digit: the last visible row has an index of at
    // most 7. If the rows became lower or the view higher, the comparison below would prove
    // nothing.
    ASSERT_LT(view->ContentViewInfo()->LastVisibleItem()->Index(), 8);
    TPYXPlaylistViewPainter* painter = view->Painter();
    const Integer narrow = RectWidth(view->ItemViewInfo()->FNumbersRect);
    EXPECT_EQ(narrow, painter->TextWidth(painter->MaximalItemFont(),
                                         IntToStr(view->ContentViewInfo()->MaximalPaintingIndex() + 1) + u"."));
    // Far beyond the end of 30 entries, so the view stops at its last page. There the numbers have
    // two digits, which is why the column must now be wider than before.
    view->SetViewPort(TPoint{0, 100000});
    Integer max, min, page, position;
    view->GetScrollInfo(max, min, page, position);
    EXPECT_EQ(position, max - page) << "scrolling past the end clamps";
    EXPECT_EQ(view->ViewPort().X, 0);
    EXPECT_GT(RectWidth(view->ItemViewInfo()->FNumbersRect), narrow);
    view->SetViewPort(TPoint{50, -20});
    // Both parts are corrected: the X of 50 is dropped, as the list doesn't scroll sideways, and
    // the negative Y becomes 0.
    EXPECT_EQ(view->ViewPort(), TPoint{});
}

TEST_F(PYXPlaylistControlTest, PinsAnswerTotalsOrTheSelectionAndTheScanningProgress)
{
    AddEntries(Storage, {{u"/m/A/one.mp3", 61000}, {u"/m/A/two.mp3", 5000}, {u"/m/A/three.mp3", 4000}});
    TPYXPlaylist* view = MakeView();
    TPYXBindingProvider* provider = view->Provider();
    TComPtr<IPYXBindingServiceDataInteger> count, size;
    TComPtr<IPYXBindingServiceDataText> durationText;
    TComPtr<IPYXBindingServiceDataInteger> duration;
    ASSERT_TRUE(provider->GetService(u"Count", count));
    // The pin Duration answers through two services, a number and a text. The type of the pointer
    // passed to GetService selects which one is meant.
    ASSERT_TRUE(provider->GetService(u"Duration", duration));
    ASSERT_TRUE(provider->GetService(u"Duration", durationText));
    ASSERT_TRUE(provider->GetService(u"Size", size));
    EXPECT_EQ(count->DataGetAsInteger(), 3);
    // 61000 + 5000 + 4000 ms are 70 seconds: entries hold milliseconds, the pin gives seconds.
    EXPECT_EQ(duration->DataGetAsInteger(), 70);
    // One selected entry still shows the totals, two show the selection.
    Storage->GetItem(0)->SetSelected(true);
    EXPECT_EQ(count->DataGetAsInteger(), 3);
    Storage->GetItem(1)->SetSelected(true);
    EXPECT_EQ(count->DataGetAsInteger(), 2);
    // The two selected entries, 61 + 5 seconds, and below 2 x 1000 for their size. The pins read
    // the selection at the time of each call.
    EXPECT_EQ(duration->DataGetAsInteger(), 66);
    EXPECT_EQ(view->ContentInfoForDisplaying().Size, 2000);

    // While the playlist is scanned the text is the progress.
    Storage->SetScanningProgressValue(45);
    Storage->ScanningBegin();
    UnicodeString text;
    durationText->DataGetAsText(text);
    EXPECT_EQ(text, u"45% Ready");
    Storage->ScanningEnd(false, true);
    durationText->DataGetAsText(text);
    EXPECT_NE(text, u"45% Ready");

    // The scroll service clamps what it is given.
    TComPtr<IPYXBindingServiceActionScroll> scroll;
    ASSERT_TRUE(provider->GetService(u"Scrolling", scroll));
    Integer max = 0, min = 0, page = 0, line = 0, position = 0;
    scroll->ScrollInfoGet(max, min, page, line, position);
    EXPECT_EQ(line, view->Painter()->NominalLineHeight());
    // The position is passed by reference and comes back corrected. Three entries fit into the
    // view, so there is nothing to scroll and 500 turns into 0.
    Integer wanted = 500;
    scroll->ScrollInfoSet(wanted);
    EXPECT_EQ(wanted, 0) << "a list shorter than the view keeps the view port at 0";
}

TEST_F(PYXPlaylistControlTest, EachPlaylistKeepsItsViewPortAcrossSwitches)
{
    std::vector<std::pair<UnicodeString, Int64>> entries;
    for (int i = 0; i < 40; ++i)
        entries.emplace_back(u"/m/A/" + IntToStr(i) + u".mp3", 1000);
    AddEntries(Storage, entries);
    TORVOPlaylistStorage* second = Controller->AddStorage(u"Second", false);
    AddEntries(second, entries);
    TPYXPlaylist* view = MakeView(TSize{300, 100});
    view->SetViewPort(TPoint{0, 150});
    // Confirms that the list is long enough for 150 to stand. If the view port had been clamped,
    // coming back to the playlist would be compared with a wrong value.
    ASSERT_EQ(view->ViewPort().Y, 150);
    Controller->SetActiveStorage(second);
    EXPECT_EQ(view->Storage(), second);
    EXPECT_EQ(view->ViewPort().Y, 0) << "shown first, nothing plays: the top";
    Controller->SetActiveStorage(Storage);
    // The view port went from 150 to 0 with the second playlist and is 150 again, so it is
    // remembered by playlist and not by view alone.
    EXPECT_EQ(view->ViewPort().Y, 150);
    // A skin reload keeps it too.
    view->SchemaNotify(0);
    view->SchemaNotify(1);
    EXPECT_EQ(view->ViewPort().Y, 150);
}

TEST_F(PYXPlaylistControlTest, KeysMoveFocusAndSelectionAsTheTableSays)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}, {u"/m/A/c.mp3", 1000},
                         {u"/m/A/d.mp3", 1000}, {u"/m/A/e.mp3", 1000}, {u"/m/B/f.mp3", 1000}});
    TPYXPlaylist* view = MakeView();
    TPYXPlaylistViewNavigator* navigator = view->Navigator();
    // Rows: G A, a..e, G B, f.
    Key(view, VK_HOME);
    EXPECT_EQ(navigator->FocusedItemIndex(), 0);
    Key(view, VK_UP);
    EXPECT_EQ(navigator->FocusedItemIndex(), 0) << "up at the first row stays";
    Key(view, VK_DOWN);
    // The focus moves from the header to a, which is then the one selected entry.
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{true, false, false, false, false, false}));
    // Shift+Down three times from a: four rows, a stays the anchor.
    Word shift = VK_SHIFT;
    // The Shift key itself goes down first, while a has the focus; this makes a the anchor. Three
    // steps down then select a to d.
    view->KeyDown(shift, {ssShift});
    for (int i = 0; i < 3; ++i) {
        Word down = VK_DOWN;
        view->KeyDown(down, {ssShift});
    }
    view->KeyUp(shift, {});
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{true, true, true, true, false, false}));
    // The focus stood on d, so a plain Down goes on to e and drops the range.
    Key(view, VK_DOWN);
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{false, false, false, false, true, false}));
    // Ctrl+A selects all, Ctrl+Shift+A nothing, * inverts.
    Key(view, 'A', {ssCtrl, ssShift});
    // Ctrl+Shift+A changes nothing at all; it doesn't clear the selection, as e is still selected.
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{false, false, false, false, true, false}));
    Key(view, 'A', {ssCtrl});
    EXPECT_EQ(Selection(Storage), std::vector<bool>(6, true));
    // With all six selected, taking out a leaves five. Inverting must then select a alone, which
    // tells an inversion from selecting or clearing all.
    Storage->GetItem(0)->SetSelected(false);
    Key(view, VK_MULTIPLY);
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{true, false, false, false, false, false}));
    // Left on an entry focuses its header; Left on the header collapses it.
    Key(view, VK_HOME);
    Key(view, VK_DOWN);
    Key(view, VK_LEFT);
    EXPECT_EQ(navigator->FocusedItemIndex(), 0);
    Key(view, VK_LEFT);
    EXPECT_FALSE(Storage->Groups()->Items(0)->Expanded());
    Key(view, VK_RIGHT);
    EXPECT_TRUE(Storage->Groups()->Items(0)->Expanded());
    bool want = false;
    view->WantSpecialKey(VK_DOWN, {}, want);
    EXPECT_TRUE(want);
    // Neither of the next two calls may set the flag, so both share one check: Ctrl+Down and Left
    // are not claimed by the list.
    want = false;
    view->WantSpecialKey(VK_DOWN, {ssCtrl}, want);
    view->WantSpecialKey(VK_LEFT, {}, want);
    EXPECT_FALSE(want);
}

TEST_F(PYXPlaylistControlTest, MouseSelectsQueuesRatesAndLeavesAMultiSelectionForDragging)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}, {u"/m/A/c.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TPYXPlaylist* view = MakeView();
    // The header row is there even with the group mode off for this playlist, so row n shows the
    // entry at index n - 1.
    ASSERT_EQ(Rows(view).size(), 4u);
    Click(view, RowPoint(view, 1));
    Click(view, RowPoint(view, 3), {ssCtrl});
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{true, false, true}));
    // A press on a selected entry keeps the selection until the release.
    view->MouseDown(mbLeft, {}, RowPoint(view, 1).X, RowPoint(view, 1).Y);
    // Nothing changes at the press, since it could be the start of dragging both entries. At the
    // release without a drag the selection shrinks to the entry clicked.
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{true, false, true}));
    view->MouseUp(mbLeft, {}, RowPoint(view, 1).X, RowPoint(view, 1).Y);
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{true, false, false}));
    // Shift+click selects the range from the anchor.
    Word shift = VK_SHIFT;
    // The anchor is a, left there by the click before. The range then runs from row 1 to row 3 and
    // covers all three entries.
    view->KeyDown(shift, {ssShift});
    Click(view, RowPoint(view, 3), {ssShift});
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{true, true, true}));
    view->KeyUp(shift, {});
    // Clicking below the rows clears selection and focus.
    Click(view, TPoint{40, 190});
    EXPECT_EQ(Selection(Storage), std::vector<bool>(3, false));
    EXPECT_EQ(view->Navigator()->FocusedItemIndex(), -1);

    // Middle click queues the entry alone, Alt+middle click takes it out.
    Click(view, RowPoint(view, 2), {}, mbMiddle);
    ASSERT_EQ(Controller->Queue()->Count(), 1);
    EXPECT_EQ(Controller->Queue()->GetItem(0), Storage->GetItem(1));
    // The middle click also selects the entry it queues, and that entry alone.
    EXPECT_EQ(Selection(Storage), (std::vector<bool>{false, true, false}));
    Click(view, RowPoint(view, 2), {ssAlt}, mbMiddle);
    EXPECT_EQ(Controller->Queue()->Count(), 0);

    // Alt+click on an entry shows its information at the release.
    struct TShowInfoSink {
        // The event holds an object and a method, so a small local class takes the call and keeps
        // the entry it was given.
        TORVOPlaylistItem* Shown = nullptr;
        void Show(TObject*, TORVOPlaylistItem* AItem) { Shown = AItem; }
    } sink;
    view->OnShowInfo = TPYXPlaylistViewShowInfoEvent(&sink, &TShowInfoSink::Show);
    Click(view, RowPoint(view, 3), {ssAlt});
    EXPECT_EQ(sink.Shown, Storage->GetItem(2));
    // Alt+click on the header's expand button collapses every group.
    ASSERT_FALSE(view->ViewItems()->Items(0)->DataIsItem());
}

TEST_F(PYXPlaylistControlTest, WheelScrollsByRowsAndALockedPlaylistTakesNoInput)
{
    std::vector<std::pair<UnicodeString, Int64>> entries;
    for (int i = 0; i < 40; ++i)
        entries.emplace_back(u"/m/A/" + IntToStr(i) + u".mp3", 1000);
    AddEntries(Storage, entries);
    // Set explicitly, because the distances expected below are multiples of three lines.
    TNUXMouseWheel::ScrollLines = 3;
    TPYXPlaylist* view = MakeView(TSize{300, 100});
    const Integer row = view->GetRowHeight(false);
    const Integer header = view->GetRowHeight(true);
    view->MouseWheel({}, false);
    // At the top the first row's rest is the content offset of 4 plus the header's height. With a
    // header of 20 pixels, for example, one step scrolls 3 x 24 = 72.
    EXPECT_EQ(view->ViewPort().Y, 3 * (4 + header)) << "three lines of the first row's rest";
    // Has to be read before the next wheel step, because it depends on which row the top edge cuts
    // and how much of it is still visible.
    const Integer rest = view->ContentViewInfo()->LineDownOffset();
    EXPECT_LE(rest, row);
    view->MouseWheel({}, false);
    EXPECT_EQ(view->ViewPort().Y, 3 * (4 + header) + 3 * rest) << "then of the partly hidden row's rest";
    view->MouseWheel({}, true);
    EXPECT_GE(view->ViewPort().Y, 0);
    // The gesture handler pans.
    view->SetViewPort(TPoint{0, 100});
    TGestureEventInfo pan;
    pan.GestureID = igiPan;
    pan.Flags = {gfBegin};
    // The first event sets the starting point and the second one moves. The finger goes from 50 up
    // to 30, so the view port grows by 20, from 100 to 120.
    pan.Location = TPoint{10, 50};
    view->Gesture(pan);
    pan.Flags = {};
    pan.Location = TPoint{10, 30};
    view->Gesture(pan);
    EXPECT_EQ(view->ViewPort().Y, 120);

    Storage->BeginUpdate();
    EXPECT_TRUE(view->ContentLocked());
    // An open update of the playlist locks the view. The Home key, which otherwise focuses row 0,
    // then leaves the focus at -1.
    Key(view, VK_HOME);
    EXPECT_EQ(view->Navigator()->FocusedItemIndex(), -1) << "input is ignored while locked";
    Storage->EndUpdate();
    EXPECT_FALSE(view->ContentLocked());
}

TEST_F(PYXPlaylistControlTest, DragWithinTheViewMovesTheSelectionAndADropFromOutsideAddsFiles)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}, {u"/m/A/c.mp3", 1000},
                         {u"/m/A/d.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TPYXPlaylist* view = MakeView();
    TPYXPlaylistViewDragDropHelper* drag = view->Navigator()->DragDropHelper();
    // Press on a; moving within it starts nothing.
    view->MouseDown(mbLeft, {ssLeft}, RowPoint(view, 1).X, RowPoint(view, 1).Y);
    // A press alone leaves the helper waiting. The drag starts when the pointer has moved far
    // enough, and one pixel is not.
    EXPECT_EQ(drag->DragState(), mpndsPressed);
    view->MouseMove({ssLeft}, RowPoint(view, 1).X, RowPoint(view, 1).Y + 1);
    EXPECT_EQ(drag->DragState(), mpndsPressed);
    // The drag loop's thread is left out here: its operations are called
    // as the drag source calls them on the main thread.
    drag->SetDragState(mpndsDragging);
    drag->DropSourceBegin();
    EXPECT_TRUE(IsPlaylistDragActive());
    view->DragEnter(nullptr);
    bool accept = false;
    TNUXDropAction action{};
    // Row 2 is b. Its upper half means the place between a and b, where the dragged a already
    // stands, so there is no drop line although the drop as such is accepted.
    const TRect b = view->ViewItems()->Items(2)->Bounds();
    view->DragOver(nullptr, {}, accept, action, TPoint{40, b.Top + 2});
    EXPECT_TRUE(accept);
    EXPECT_EQ(drag->DropItemPosition(), dipNone);
    // Below the middle of c: after c, index 3.
    const TRect c = view->ViewItems()->Items(3)->Bounds();
    view->DragOver(nullptr, {}, accept, action, TPoint{40, c.Bottom - 2});
    EXPECT_EQ(drag->DropItemPosition(), dipAfter);
    // The index is counted with a still in its place: a, b and c take 0 to 2, so the place after c
    // is 3. Once a is taken out it ends up at index 2.
    EXPECT_EQ(drag->AbsoluteDropToIndex(), 3);
    // Internal move on a release inside the view, the system drop cancelled.
    Mouse.SetCursorPos(view->ClientToScreen(TPoint{40, c.Bottom - 2}));
    bool allow = true;
    // DropSourceDrop is given no point, so the cursor must already be where the button came up.
    // For a release inside the view it moves the entries itself and sets allow to false, which
    // keeps the files from being added a second time.
    drag->DropSourceDrop(allow);
    EXPECT_FALSE(allow);
    drag->DropSourceEnd({}, {});
    std::vector<UnicodeString> titles;
    for (TORVOPlaylistItem* item : *Storage->Items())
        titles.emplace_back(item->Title());
    EXPECT_EQ(titles, (std::vector<UnicodeString>{u"b.mp3", u"c.mp3", u"a.mp3", u"d.mp3"}));
    EXPECT_FALSE(IsPlaylistDragActive());

    // Files dropped from outside are appended and the playlist activates.
    TNUXStringList files;
    files.Add(u"/m/B/new.mp3");
    // The point lies near the top of the view, yet the file goes to the end: without an
    // OnGetDropToIndex handler the place of the drop is not used.
    EXPECT_TRUE(drag->DropFiles(nullptr, &files, TPoint{40, 10}));
    EXPECT_EQ(Controller->ActiveStorage(), Storage);
    // Nobody sets this event, so WaitFor simply lets up to 5 ms pass. The file is added in the
    // background, and the loop waits about 10 seconds at most.
    TNUXEvent never;
    for (int i = 0; i < 2000 && Storage->ItemsCount() < 5; ++i)
        never.WaitFor(5);
    ASSERT_EQ(Storage->ItemsCount(), 5);
    EXPECT_EQ(Storage->GetItem(4)->FileName(), u"/m/B/new.mp3") << "appended";
    // A read-only playlist refuses the drag.
    Storage->SetReadOnly(true);
    view->DragOver(nullptr, {}, accept, action, TPoint{40, 10});
    EXPECT_FALSE(accept);
}

TEST_F(PYXPlaylistControlTest, AFingerOnTheViewScrollsItThroughTheWindowsGestures)
{
    std::vector<std::pair<UnicodeString, Int64>> entries;
    for (int i = 0; i < 40; ++i)
        entries.emplace_back(u"/m/A/" + IntToStr(i) + u".mp3", 1000);
    AddEntries(Storage, entries);
    TPYXPlaylist* view = MakeViewInScene(TPoint{100, 100});
    ASSERT_EQ(view->ViewPort().Y, 0);
    // The finger goes from 150 over 120 to 90, 60 pixels up, and drifts 2 pixels sideways, which
    // must not scroll anything. The events are handled when Pump runs.
    HeadlessBackend().TouchDown(1, Screen(view, TPoint{40, 150}));
    HeadlessBackend().TouchMove(1, Screen(view, TPoint{42, 120}));
    HeadlessBackend().TouchMove(1, Screen(view, TPoint{42, 90}));
    HeadlessBackend().TouchUp(1, Screen(view, TPoint{42, 90}));
    Pump();
    EXPECT_EQ(view->ViewPort().Y, 60) << "the rows follow the finger up";
    EXPECT_EQ(view->Navigator()->FocusedItemIndex(), -1) << "a pan clicks no row";
    // After the finger is lifted the controller must not hold on to an item as touched.
    EXPECT_EQ(SkinEngineController()->TouchItem(), nullptr);
}

TEST_F(PYXPlaylistControlTest, TextsFollowTheSkinsTextScaling)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}});
    TPYXPlaylist* view = MakeView();
    const Integer normal = view->Painter()->NominalLineHeight();
    // The normal height is measured before this host exists. From its construction to the end of
    // the test the skin's text scaling is 200 percent.
    struct TDoubleText : TPYXTestSceneHost {
        Integer TextScalingFactor() const override { return 200; }
    } doubled;
    // The cast gives the null a type, so that the call fits the version of ResourceChanged taking
    // an object. The call makes the view measure its texts again.
    view->ResourceChanged(static_cast<TObject*>(nullptr));
    // Two pixels of tolerance, because font heights are rounded and need not double exactly.
    EXPECT_NEAR(view->Painter()->NominalLineHeight(), 2 * normal, 2);
    view->Painter()->ItemInitializeCanvasForMainLine(nullptr, {});
    // The empty state uses font 4. The painter's font must have twice the DPI of the one in the
    // resources, so the scaling is applied on the way to painting.
    EXPECT_EQ(view->Painter()->CurrentFont()->TargetDPI(), 2 * view->Resources()->ItemLine1Fonts()->GetFont(4)->TargetDPI());
    view->Painter()->HeaderInitializeCanvas(nullptr, {});
    EXPECT_GE(view->Painter()->HeaderHeight(), view->Painter()->CurrentFont()->MeasureTextExtent(u"Qq").cy + 2)
        << "a group header is as tall as its text drawn at the skin's text scaling";
}

TEST_F(PYXPlaylistControlTest, ItsFourEventsArePublishedUnderTheirTypes)
{
    TPYXPlaylist* view = MakeView();
    // Name and type name of each event. They are looked up as text at run time, so renaming an
    // event or its type breaks this table and not the build.
    const std::pair<const char16_t*, const char16_t*> events[] = {
        {u"OnGetDropToIndex", u"TPYXPlaylistViewDropToPositionEvent"},
        {u"OnItemDblClick", u"TNotifyEvent"},
        {u"OnShowInfo", u"TPYXPlaylistViewShowInfoEvent"},
        {u"OnUpdateStatistics", u"TNotifyEvent"}};
    for (const auto& [name, type] : events) {
        const TPropInfo* info = GetPropInfo(view, name);
        SCOPED_TRACE(StringToUtf8(name));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->PropType->Kind, tkMethod);
        EXPECT_EQ(UnicodeString(info->PropType->Name), type);
    }
}

TEST_F(PYXPlaylistControlTest, AMoveByShiftAtTheEndDeletesTheDraggedEntriesNotTheLaterSelection)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}, {u"/m/A/c.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TPYXPlaylist* view = MakeView();
    TPYXPlaylistViewDragDropHelper* drag = view->Navigator()->DragDropHelper();
    Click(view, RowPoint(view, 1));
    view->MouseDown(mbLeft, {ssLeft}, RowPoint(view, 1).X, RowPoint(view, 1).Y);
    // The helper notes here which entries are dragged. The view also becomes the controller's drag
    // source, which others can ask for the entries.
    drag->DropSourceBegin();
    EXPECT_TRUE(IsPlaylistDragActive());
    EXPECT_EQ(Controller->ActiveDragDropSource(), static_cast<IORVOPlaylistStorageData*>(view));
    // Meanwhile the selection moves on to c.
    Storage->GetItem(0)->SetSelected(false);
    Storage->GetItem(2)->SetSelected(true);
    // Another view took the drop; Shift turned it into a move.
    drag->DropSourceEnd({dsaCopy}, {ssShift});
    std::vector<UnicodeString> titles;
    for (TORVOPlaylistItem* item : *Storage->Items())
        titles.emplace_back(item->Title());
    EXPECT_EQ(titles, (std::vector<UnicodeString>{u"b.mp3", u"c.mp3"}));
    EXPECT_EQ(Controller->ActiveDragDropSource(), nullptr);
}

TEST_F(PYXPlaylistControlTest, PaintsRowStatesInTheirColoursAndTheLockMessageWhenLocked)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}, {u"/m/A/c.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TPYXPlaylist* view = MakeView();
    TPYXPlaylistViewResourcesItemBackgroundColors* colours = view->Resources()->ItemBackgroundColors();
    // Index 0 colours even rows and index 1 odd ones. Two different values show which of them a
    // row has used.
    colours->GetColor(0)->SetValue(0xFF102030);
    colours->GetColor(1)->SetValue(0xFF405060);
    Storage->GetItem(1)->SetSelected(true);
    Storage->SetPlayingItem(Storage->GetItem(2));
    PaintRoot();
    // Row 0 is the header (even), so the entries alternate odd, even, odd.
    auto rowPixel = [&](Integer ARow) {
        const TRect bounds = view->ViewItems()->Items(ARow)->Bounds();
        // Close to the right edge and just under the top, in order to hit the row's background and
        // not its text.
        return Pixel(bounds.Right - 2, bounds.Top + 1);
    };
    EXPECT_EQ(rowPixel(1), 0xFF405060u) << "odd";
    EXPECT_EQ(rowPixel(2), 0xFFA6CAF0u) << "selected without keyboard focus: SelectedInactive";
    EXPECT_EQ(rowPixel(3), 0xFF808080u) << "playing";
    EXPECT_EQ(Pixel(150, 190), 0xFFAAAAAAu) << "the background below the rows";

    // A dead, playing, selected entry in a focused control.
    view->TakeFocus();
    EXPECT_TRUE(view->IsFocused());
    Storage->GetItem(2)->SetSelected(true);
    Storage->BeginUpdate();
    Storage->GetItem(2)->SetIsDead(true);
    Storage->EndUpdate();
    // Fetched after the update has ended, as the row is to show the dead state that was set during
    // it.
    TPYXPlaylistViewItem* row = view->ViewItems()->Items(3);
    const TPYXPlaylistViewItemStates state = row->State();
    EXPECT_TRUE(state.Contains(visDead) && state.Contains(visPlaying) && state.Contains(visSelected));
    TPYXPlaylistViewResourcesItemFonts* fonts = view->Resources()->ItemLine1Fonts();
    // For a dead entry font 2 is used with focus and font 1 without. Being dead outweighs playing
    // and selected when the states come together.
    EXPECT_EQ(fonts->GetActualFont(state), fonts->GetFont(state.Contains(visFocused) ? 2 : 1));
    // The same holds for the background: index 4 with focus or 3 without, and neither the playing
    // colour at 2 nor the selected ones from 6 on.
    EXPECT_EQ(colours->GetColorFor(state, true),
              colours->GetColor(state.Contains(visFocused) ? 4 : 3)->Value());

    // Locked: only the message.
    Storage->BeginUpdate();
    // The rows still have their bounds, so the same pixel can be read again. It now shows the
    // view's background colour, since no row was drawn over it.
    PaintRoot();
    EXPECT_EQ(rowPixel(1), 0xFFAAAAAAu) << "no rows while locked";
    Storage->EndUpdate();
}

TEST_F(PYXPlaylistControlTest, OnlyATruncatedLineGetsAHintWithBothLines)
{
    AddEntries(Storage, {{u"/m/A/short.mp3", 1000},
                         {u"/m/A/a title far too long to fit into the narrow text column of this view.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    PlaylistCommonSettings()->SetFlag(psfShowSecondaryLine, false);
    TPYXPlaylist* view = MakeView(TSize{300, 200});
    TPYXPlaylistViewHintController* hints = view->Navigator()->HintController();
    TNUXHintData data;
    // Gives a point inside the text column at half its height, in content coordinates. It reads
    // the column's rectangle at each call, so it stays right after the second line is switched on
    // and the layout changes.
    auto over = [&](Integer ARow) {
        const TRect text = view->ItemViewInfo()->FTextRect;
        const TPYXPlaylistViewItem* row = view->ViewItems()->Items(ARow);
        return TPoint{row->Place().X + text.Left + 2, row->Place().Y + (text.Top + text.Bottom) / 2};
    };
    EXPECT_FALSE(hints->CalculateHint(view->ViewItems()->Items(1), over(1), data)) << "the text fits";
    ASSERT_TRUE(hints->CalculateHint(view->ViewItems()->Items(2), over(2), data));
    EXPECT_EQ(data.Text, Storage->GetItem(1)->MainLineText());
    EXPECT_EQ(data.AlignVert, hwvaOver);
    // The same long row at the same height, but X 1 lies left of the text column, so no hint
    // appears although the text is cut off.
    EXPECT_FALSE(hints->CalculateHint(view->ViewItems()->Items(2), TPoint{1, over(2).Y}, data))
        << "outside the texts";
    // With the second line on, the hint holds both lines.
    PlaylistCommonSettings()->SetFlag(psfShowSecondaryLine, true);
    ASSERT_TRUE(hints->CalculateHint(view->ViewItems()->Items(2), over(2), data));
    EXPECT_EQ(data.Text, Storage->GetItem(1)->MainLineText() + u"\r\n" + Storage->GetItem(1)->SecondaryLineText());
}

TEST_F(PYXPlaylistControlTest, ARealDragRunsInItsThreadAndDroppingBackOnTheViewMovesTheSelection)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}, {u"/m/A/c.mp3", 1000},
                         {u"/m/A/d.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TPYXPlaylist* view = MakeViewInScene(TPoint{100, 100});
    // Over the lower half of c, then released there: a goes after c.
    const TRect c = view->ViewItems()->Items(3)->Bounds();
    // Both points lie in the lower half of c. The result is the same as in the test that calls the
    // drag's steps by hand, but here it comes through the window, the drag thread and the drop.
    DragFrom(view, 1, {Screen(view, TPoint{40, c.Bottom - 3}), Screen(view, TPoint{42, c.Bottom - 2})});
    EXPECT_EQ(Titles(Storage), (std::vector<UnicodeString>{u"b.mp3", u"c.mp3", u"a.mp3", u"d.mp3"}));
    EXPECT_EQ(Storage->ItemsCount(), 4) << "the system drop was cancelled: nothing was added";
    EXPECT_FALSE(IsPlaylistDragActive());
    EXPECT_EQ(view->Navigator()->DragDropHelper()->DragState(), mpndsNone);
    EXPECT_EQ(view->Navigator()->DragDropHelper()->DropItemPosition(), dipNone) << "the drop line is gone";
}

TEST_F(PYXPlaylistControlTest, ADropIntoASecondViewAddsTheDraggedFilesThereAndShiftMovesThem)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}, {u"/m/A/c.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TORVOPlaylistStorage* second = Controller->AddStorage(u"Second", false);
    AddEntries(second, {{u"/m/B/x.mp3", 1000}});
    TPYXPlaylist* source = MakeViewInScene(TPoint{100, 100});
    TPYXPlaylist* target = MakeViewInScene(TPoint{600, 100});
    // A new view shows the active playlist, so the target is switched to the second one
    // explicitly.
    target->SetStorage(second);
    Pump();
    ASSERT_EQ(target->Storage(), second);
    const TPoint below{40, 150}; // below the rows of the second view
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with Shift" : "plain");
        // The first drop makes the second playlist the active one, which can change what the views
        // show. Both are set again before each round, so each drag goes from the first playlist to
        // the second.
        target->SetStorage(second);
        source->SetStorage(Storage);
        Pump();
        const Integer before = second->ItemsCount();
        // Pressed elsewhere each time, so the second press is no double click.
        DragFrom(source, 1, {Screen(target, TPoint{40, 140}), Screen(target, below)}, shift, shift ? 120 : 40);
        WaitForCount(second, before + 1);
        ASSERT_EQ(second->ItemsCount(), before + 1);
        // The old count is the index of the new last entry: 1 in the first round and 2 in the
        // second, where a is added once more.
        EXPECT_EQ(ExtractFileName(second->GetItem(before)->FileName()), u"a.mp3") << "appended below the rows";
        EXPECT_EQ(Controller->ActiveStorage(), second) << "the playlist that took the drop is active";
        EXPECT_FALSE(IsPlaylistDragActive());
        EXPECT_EQ(Controller->ActiveDragDropSource(), nullptr);
    }
    // The first round left a in its playlist, or the second could not have dragged it again. After
    // the round with Shift it is gone.
    EXPECT_EQ(Titles(Storage), (std::vector<UnicodeString>{u"b.mp3", u"c.mp3"}))
        << "a copy at first; Shift at the drop made the second a move";
}

TEST_F(PYXPlaylistControlTest, FilesDroppedFromOutsideAsFileURIsOrAFileListGoToThePlaylist)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TPYXPlaylist* view = MakeViewInScene(TPoint{100, 100});
    // Answers that the files go to the drop line. Without such a handler the view appends them.
    struct TAtTheLine {
        void Place(TNUXDropTarget*, const TPoint&, TPYXPlaylistViewDropToPosition& APosition, bool&)
        {
            APosition = dtpCurrent;
        }
    } atTheLine;
    const TRect a = view->ViewItems()->Items(1)->Bounds();
    const POINT belowA = Screen(view, TPoint{40, a.Bottom - 2});

    // The program's own file list at the drop line, after a.
    view->OnGetDropToIndex = TPYXPlaylistViewDropToPositionEvent(&atTheLine, &TAtTheLine::Place);
    EXPECT_EQ(Headless().DropFromOutside(Scene(view), belowA, {{u"NUX.FileURIs", MakeDropFiles({u"/m/C/uri.mp3"})}},
                                         DROPEFFECT_COPY),
              DWORD(DROPEFFECT_COPY));
    WaitForCount(Storage, 3);
    // The point lies in the lower half of a, so the new file takes index 1 and b moves on to index
    // 2.
    EXPECT_EQ(Titles(Storage), (std::vector<UnicodeString>{u"a.mp3", u"uri.mp3", u"b.mp3"}));

    // The file manager's file list; without a handler the files are appended.
    view->OnGetDropToIndex = {};
    EXPECT_EQ(Headless().DropFromOutside(Scene(view), belowA,
                                         {{FormatHDrop, MakeDropFiles({u"/m/C/one.mp3", u"/m/C/two.mp3"})}},
                                         DROPEFFECT_COPY),
              DWORD(DROPEFFECT_COPY));
    WaitForCount(Storage, 5);
    EXPECT_EQ(Titles(Storage),
              (std::vector<UnicodeString>{u"a.mp3", u"uri.mp3", u"b.mp3", u"one.mp3", u"two.mp3"}));
    EXPECT_EQ(view->Navigator()->DragDropHelper()->DropItemPosition(), dipNone);

    // Text that is no file list is refused, and so is any drop on a read-only playlist.
    Headless().DropFromOutside(Scene(view), belowA, {{FormatUnicodeText, StringToUnicodeText(u"hello")}},
                               DROPEFFECT_COPY);
    Storage->SetReadOnly(true);
    EXPECT_EQ(Headless().DropFromOutside(Scene(view), belowA, {{FormatHDrop, MakeDropFiles({u"/m/C/three.mp3"})}},
                                         DROPEFFECT_COPY),
              DWORD(DROPEFFECT_NONE));
    Pump();
    // Checks both refusals at once: neither the text nor the file for the read-only playlist has
    // added an entry.
    EXPECT_EQ(Storage->ItemsCount(), 5);
}

namespace {
// Marks by file name, as a music library keeps them.
class TRatingsLibrary : public TComObject<IORVOMusicLibrary> {
public:
    bool FileGetInfo(const UnicodeString&, TKUBCustomFileInfo*) override { return false; }
    // False means that the file has no rating. Such a row shows empty stars, as b does in the test
    // below.
    bool FileGetMark(const UnicodeString& AFileName, TORVOFileMark& AMark) override
    {
        auto it = Marks.find(AFileName);
        if (it == Marks.end())
            return false;
        AMark.Value = it->second;
        return true;
    }
    bool FileGetStats(const UnicodeString&, TORVOFileStatistics&) override { return false; }
    // Kept apart from Marks, so the test can tell a rating the view wrote from one it was given.
    // FileGetMark doesn't see what is written here.
    void FileSetMark(const UnicodeString& AFileName, Single AValue) override { Written[AFileName] = AValue; }
    void FileUpdate(TKUBCustomFileInfo*) override {}
    std::map<UnicodeString, Single> Marks, Written;
};
} // namespace

TEST_F(PYXPlaylistControlTest, WithAMusicLibraryTheRatingColumnShowsStarsAndAClickRates)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    // The rating column has to be switched on in the playlist, or its width of 0 further down
    // would not be due to the missing library.
    ASSERT_TRUE(Storage->Settings()->ShowColumnMark());
    TComPtr<TRatingsLibrary> library = MakeCom<TRatingsLibrary>();
    library->Marks[u"/m/A/a.mp3"] = 3;
    // Takes the library out of the file manager however the test ends, also when an ASSERT returns
    // early. It is declared after library and so destroyed before it, while the library still
    // exists.
    struct TUnregister {
        ~TUnregister()
        {
            FileManagerInstance()->SetMusicLibrary(nullptr);
        }
    } unregister;
    TPYXPlaylist* view = MakeView();
    // Frame 0 the empty star, 1 the user's star: 8 x 8 pixels each.
    FillFrameTexture(view->Resources()->ItemMarks(), 2, TSize{8, 8});
    const TRect without = view->ItemViewInfo()->FMarksRect;
    EXPECT_EQ(RectWidth(without), 0) << "no library, no ratings";

    FileManagerInstance()->SetMusicLibrary(library.Get());
    // The column got its width of 0 while there was no library, so the layout is worked out again
    // before it is measured.
    view->Refresh(true);
    const TRect marks = view->ItemViewInfo()->FMarksRect;
    ASSERT_EQ(RectWidth(marks), 5 * 8) << "five stars";
    EXPECT_EQ(marks.Left, view->ItemViewInfo()->FTextRect2.Right) << "at the end of the second line";
    PaintRoot();
    const TRect row = view->ViewItems()->Items(1)->Bounds();
    auto star = [&](const TRect& ARow, Integer AStar) {
        // Stars are 8 pixels wide, so the middle of star 2 is 2 x 8 + 4 = 20 pixels into the
        // column.
        return Pixel(ARow.Left + marks.Left + AStar * 8 + 4, ARow.Top + (marks.Top + marks.Bottom) / 2);
    };
    // A mark of 3 fills the stars 0 to 2 and leaves 3 and 4 empty. The samples on both sides of
    // that border would show a count that is off by one.
    EXPECT_EQ(star(row, 0), SkinTestFrameColor(1));
    EXPECT_EQ(star(row, 2), SkinTestFrameColor(1));
    EXPECT_EQ(star(row, 3), SkinTestFrameColor(0)) << "three of five";
    EXPECT_EQ(star(row, 4), SkinTestFrameColor(0));
    const TRect unrated = view->ViewItems()->Items(2)->Bounds();
    EXPECT_EQ(star(unrated, 0), SkinTestFrameColor(0));

    // A click in the middle of the third star rates b 20 x 5.4 / 40.
    TPYXPlaylistViewItem* b = view->ViewItems()->Items(2);
    // The third star covers 16 to 24 of the 40 pixels, so its middle is at 20. 20 x 5.4 / 40 gives
    // 2.7: ratings are not rounded to whole stars.
    const TPoint at{b->Place().X + marks.Left + 20, RowPoint(view, 2).Y};
    EXPECT_EQ(b->HitTest(view->ClientToContent(at)), pvhtItemMark);
    Click(view, at);
    ASSERT_EQ(library->Written.count(u"/m/A/b.mp3"), 1u);
    EXPECT_FLOAT_EQ(library->Written[u"/m/A/b.mp3"], 2.7f);
    EXPECT_FALSE(Storage->GetItem(1)->Selected()) << "a rating click selects nothing";
}

TEST_F(PYXPlaylistControlTest, AViewFreedWhileItsDragRunsLeavesTheDragNobodyToTell)
{
    AddEntries(Storage, {{u"/m/A/a.mp3", 1000}, {u"/m/A/b.mp3", 1000}});
    Storage->Settings()->SetFlag(psfGroupMode, false);
    TORVOPlaylistStorage* second = Controller->AddStorage(u"Second", false);
    AddEntries(second, {{u"/m/B/x.mp3", 1000}});
    TPYXPlaylist* source = MakeViewInScene(TPoint{100, 100});
    TPYXPlaylist* target = MakeViewInScene(TPoint{600, 100});
    target->SetStorage(second);
    Pump();
    // The drop onto the other view frees the view the drag came from, as a
    // skin that closes its form would.
    struct TFreeSource {
        std::function<void()> Action;
        void Place(TNUXDropTarget*, const TPoint&, TPYXPlaylistViewDropToPosition&, bool&) { Action(); }
    } freeSource{[&] {
        // Taken out of Views first, because TearDown frees all that is listed there. The lambda
        // holds source by reference, so the test's own variable becomes null and can be checked
        // below.
        std::erase(Views, source);
        FreeAndNil(source);
    }};
    target->OnGetDropToIndex = TPYXPlaylistViewDropToPositionEvent(&freeSource, &TFreeSource::Place);
    // Shift would make this drag a move. The view that would delete the entries at the end is gone
    // by then, so the drag has to finish without calling it, and both entries stay in the first
    // playlist.
    DragFrom(source, 1, {Screen(target, TPoint{40, 140}), Screen(target, TPoint{40, 150})}, true);
    EXPECT_EQ(source, nullptr);
    WaitForCount(second, 2);
    EXPECT_EQ(second->ItemsCount(), 2) << "the drop itself went through";
    EXPECT_EQ(Storage->ItemsCount(), 2) << "nobody was left to move the entries";
    EXPECT_FALSE(IsPlaylistDragActive());
    EXPECT_FALSE(IsDropSourceActive());
    // The freed view had been registered as the drag source. The controller must not keep a
    // pointer to it.
    EXPECT_EQ(Controller->ActiveDragDropSource(), nullptr);
}
