// The playlist view as a user works it on the headless desktop, through a
// scene window and its input controller: clicks with and without Shift,
// Ctrl and Alt, the keyboard, the wheel, the middle button and the queue,
// drags of the selection through the real drag loop, files dropped from
// another program, and the skin's services.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "platform/ole/DragDrop.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Input.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/SkinEngine/PYX.PlaylistControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.SceneControllerTestSupport.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Bridge/Bridge.Playlists.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/Controls/NUX.DropTarget.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.SysUtils.h"
#include "version3/Services/Core/ORVO.Core.Adapters.h"
#include "version3/Services/Files/ORVO.FileManager.StatisticsLib.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.Navigator.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.Services.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Schema.h"

namespace v3 {
namespace {

// Builds a storage, a scene window and a playlist view for each test, fills the storage with
// numbered items in albums, and sends it input in screen coordinates. Pending messages are pumped
// after the input, and the outcome is read back from the storage as selection, focus and file
// order, or from the view and its drag helper. Real drags and background tasks need the main
// thread to serve their calls, so those tests wait in ServeUntil before checking. A derived
// fixture skips the pointer and sets the drag helper's state by hand, to check the computed drop
// places one by one.
constexpr TPoint SceneOrigin{100, 100};

// Keeps the marks set; every file starts with 2.5.
class TMarksLibrary : public TNUXInterfacedObject, public virtual IORVOFileStatisticsLibrary {
    DECLARE_CLASS(TMarksLibrary, TNUXInterfacedObject)
public:
    // Answers true for a file without a mark as well, giving 2.5 with AIsSetByUser false. Once
    // FileSetMark has stored an entry, the same call gives that mark and true, which is how a
    // click on the marks can be told from the default.
    bool FileGetMark(const UnicodeString& AFileName, Single& AMark, bool& AIsSetByUser) override
    {
        const auto it = Marks.find(AFileName);
        AMark = it == Marks.end() ? 2.5f : it->second;
        AIsSetByUser = it != Marks.end();
        return true;
    }
    bool FileGetStats(const UnicodeString&, TORVOFileStatistics&) override { return false; }
    void FileSetMark(const UnicodeString& AFileName, Single AMark) override { Marks[AFileName] = AMark; }
    // Keyed by the full file name and open to the tests. Reading it with [] would add a missing
    // entry, so a test checks the size before it looks up a mark.
    std::map<UnicodeString, Single> Marks;
};
IMPLEMENT_CLASS(TMarksLibrary, [](TClassBuilder<TMarksLibrary>& c) { c.Implements<IORVOFileStatisticsLibrary>(); })

class PYXPlaylistInteractionTest : public TFormsTest {
protected:
    void SetUp() override
    {
        // The base fixture and the bridge units come first, then the playlist controller, then the
        // units that adding files relies on. The storage is made by that controller, so it cannot
        // be added any earlier.
        TFormsTest::SetUp();
        StartBridgeUnits();
        Playlists = std::make_unique<TPYXPlaylistControllerStage>();
        // The core's objects that the adding of files creates.
        StartUnits({&ORVOCoreAdaptersUnit, &NUXClassesLinksUnit, &NUXGraphicsUnit, &NUXControlsUnit, &NUXDropTargetUnit, &PYXBindingUnit,
                    &PYXLayoutUnit, &PYXSceneControllerUnit, &PYXManagerUnit});
        Storage = PlaylistController()->AddStorage(u"Evening", true);
        // The scene is 300 by 400 with its corner at SceneOrigin, so client point (x, y) is screen
        // point (100 + x, 100 + y). The helpers below count on that.
        Scene = New<TPYXControllerTestScene>(
            TRect{SceneOrigin.X, SceneOrigin.Y, SceneOrigin.X + 300, SceneOrigin.Y + 400});
        auto* container = New<TPYXLayoutContainer>();
        container->SetAlignment(laClient);
        container->SetParent(Scene->Layout);
        View = New<TPYXPlaylist>(nullptr);
        View->SetName(PYXPlaylistName);
        // Anchored on four sides at the scene's own size, the view covers the whole client area. A
        // click at y 395 therefore still lands in the view, below the rows of a short playlist.
        View->PlaceInfo()->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
        View->PlaceInfo()->SetSize({300, 400});
        View->SetContainer(container);
        Scene->Show();
        // The layout is aligned to the shown window and the messages are pumped, so that the first
        // test input meets settled bounds.
        Scene->Layout->Realign(Scene->ClientRect());
        PumpPending();
    }
    void TearDown() override
    {
        // An ASSERT leaves a test at once, possibly with the button still down. Letting it go here
        // and pumping lets a pending drag or click finish while the view and scene still exist.
        Headless().ReleaseButton(TPointerButton::Left);
        PumpPending();
        // Shared: no container frees it.
        FreeAndNil(View);
        // The scene goes after the view and before the playlists are finished; the units stop
        // last, when the objects that use them are gone. The view may already be null here, as one
        // test frees it in the middle of a drag.
        Free(Scene);
        Playlists->Finish();
        TFormsTest::TearDown();
        StopUnits();
        CoreFinalize();
    }

    // Items in runs of the albums given, grouped by album one after another.
    void Fill(std::initializer_list<std::pair<const char16_t*, Integer>> AAlbums, bool AMerge = false)
    {
        // The default grouping and default view are switched off so that the flags and the format
        // line set here take effect. With the second line hidden, GetRowHeight(false) is the
        // height of an item's row, which the wheel and drag tests use as their step.
        TORVOPlaylistSettings* settings = Storage->Settings();
        settings->SetFlag(psfDefaultGrouping, false);
        settings->SetFlag(psfGroupItems, true);
        settings->SetFlag(psfMergeGroups, AMerge);
        settings->GroupFormatLine = u"%A";
        settings->SetFlag(psfDefaultView, false);
        settings->SetFlag(psfShowSecondLine, false);
        Storage->BeginUpdate();
        // Counts on across the albums, so an item's file number equals its index at the start.
        // Order() reads these numbers back to show where the items went.
        Integer n = 0;
        for (const auto& [album, count] : AAlbums)
            for (Integer i = 0; i < count; ++i) {
                TORVOPlaylistItem* item = Storage->AddItem(u"/music/" + IntToStr(n++) + u".mp3", nullptr, -1);
                item->SetAlbum(album);
                // Milliseconds: one minute an item, which the services test adds up to 240 seconds
                // for four items.
                item->StreamInfo.Duration = 60000;
            }
        Storage->EndUpdate();
        // Regrouping follows the end of the update, when the items and their albums are complete.
        // Focus and selection are cleared after it, so a test starts with Selected() empty and
        // Focused() at -1.
        Storage->RegroupItems();
        Storage->SetFocused(nullptr);
        Storage->ChangeSelection(0);
        PumpPending();
    }

    static void Pump() { PumpPending(); }
    // The middle of a row (its index among the rows), on the screen.
    POINT RowPoint(Integer ARow, Integer AX = 150, Integer ADY = 0) const
    {
        // Row bounds are in the list's own coordinates, so the scroll position comes off and the
        // scene's origin goes on. A row from 40 to 60 with the viewport at 20 gives screen y 100 +
        // 50 - 20 = 130. ADY shifts this from the middle: a small positive value means the lower
        // half, a negative one the upper.
        const TRect r = View->ViewItems()->GetItem(ARow)->Bounds();
        return {SceneOrigin.X + AX, SceneOrigin.Y + (r.Top + r.Bottom) / 2 + ADY - View->Viewport().Y};
    }
    // Rows count the group headers too: with albums of three and three, item 3 is row 5. The item
    // needs a row for this, so its group has to be open.
    Integer RowOfItem(Integer AIndex) const { return View->ViewItems()->FindViewItem(Storage->GetItem(AIndex))->Index(); }
    POINT ItemPoint(Integer AIndex, Integer ADY = 0, Integer AX = 150) const
    {
        return RowPoint(RowOfItem(AIndex), AX, ADY);
    }
    void ClickAt(POINT AWhere, std::initializer_list<UINT> AKeys = {}, TPointerButton AButton = TPointerButton::Left)
    {
        // The held keys are pumped before the button goes down and released after it has come up,
        // so both halves of the click are handled with the keys in place.
        for (UINT key : AKeys)
            Headless().PressKey(key);
        Pump();
        Headless().MoveMouse(AWhere);
        Headless().PressButton(AButton);
        Pump();
        Headless().ReleaseButton(AButton);
        Pump();
        for (UINT key : AKeys)
            Headless().ReleaseKey(key);
        Pump();
    }
    void Key(UINT AKey, std::initializer_list<UINT> AHeld = {})
    {
        // The key is typed and handled while the held keys are still down; their release is pumped
        // separately, since letting go of Shift has an effect of its own on the anchor row.
        for (UINT key : AHeld)
            Headless().PressKey(key);
        Headless().TypeKey(AKey);
        Pump();
        for (UINT key : AHeld)
            Headless().ReleaseKey(key);
        Pump();
    }
    // The selected items' indexes.
    std::vector<Integer> Selected() const
    {
        // The indexes come in the order GetSelection gives, and the tests compare them as ordered
        // lists.
        std::vector<Integer> indexes;
        for (TORVOPlaylistItem* item : Storage->GetSelection())
            indexes.push_back(item->GetIndex());
        return indexes;
    }
    Integer Focused() const
    {
        // The focus can also be on something other than an item, such as a group; the cast then
        // gives null and the result is -1, the same as with no focus.
        auto* item = dynamic_cast<TORVOPlaylistItem*>(Storage->Focused());
        return item ? item->GetIndex() : -1;
    }
    // The items' file numbers in playlist order.
    std::vector<Integer> Order() const
    {
        std::vector<Integer> order;
        for (Integer i = 0; i < Storage->GetCount(); ++i) {
            const UnicodeString name = Storage->GetItem(i)->FileName();
            // Works for the names Fill makes: 7 characters of "/music/" before the number and 4 of
            // ".mp3" after it. "/music/12.mp3" has 13 characters, so 13 - 11 = 2 are taken from
            // position 7, giving 12.
            order.push_back(StrToInt(name.substr(7, name.size() - 11)));
        }
        return order;
    }
    // Serves main-thread calls of tasks and drags until ADone, at most 10 s.
    template <class F>
    static bool ServeUntil(F ADone)
    {
        // At most 2000 rounds with a 5 ms wait. The condition is asked again after the last pump,
        // so a timeout returns false and the caller has to check the result.
        for (int i = 0; i < 2000 && !ADone(); ++i)
            CheckSynchronize(5);
        Pump();
        return ADone();
    }
    // Runs the drag loop (its calls come on the main thread) until it ends.
    bool ServeDragUntilEnded()
    {
        // Both have to be over: the helper's own loop and the shared record of a playlist drag. It
        // asks the helper through the view, so it cannot serve a test that frees the view.
        return ServeUntil([this] { return !Helper()->DragRunning() && !PlaylistDragInProgress(); });
    }
    // Presses on the item, leaves its row with the button held: the drag
    // starts. Then the pointer goes to AOver and the button comes up there.
    // (Pressed at AX: a press where the last click was is a double click.)
    void DragItem(Integer AIndex, POINT AOver, Integer AX = 150)
    {
        // The button goes down on the item and the pointer then moves one row height on, which
        // takes it off that row. The messages are pumped after both steps, as the state is
        // expected to be dragging before the pointer heads for the target.
        Headless().MoveMouse(ItemPoint(AIndex, 0, AX));
        Headless().PressButton();
        Pump();
        Headless().MoveMouse(ItemPoint(AIndex, View->GetRowHeight(false), AX));
        Pump();
        EXPECT_EQ(Helper()->State(), pdsDragging) << "the drag runs";
        Headless().MoveMouse(AOver);
        Headless().MoveMouse({AOver.x + 2, AOver.y});
        // Nothing is pumped after the release. The caller has to serve the drag with
        // ServeDragUntilEnded before it looks at the outcome.
        Headless().ReleaseButton();
    }
    // Reached through the view, so it must not be called once View is null.
    TORVOPlaylistDragDropHelper* Helper() const { return View->Navigator()->DragDropHelper(); }

    std::unique_ptr<TPYXPlaylistControllerStage> Playlists;
    TORVOPlaylistStorage* Storage = nullptr;
    TPYXControllerTestScene* Scene = nullptr;
    TPYXPlaylist* View = nullptr;
};

TEST_F(PYXPlaylistInteractionTest, ASelectedRowPressedKeepsTheSelectionUntilTheButtonGoesUp)
{
    Fill({{u"A", 6}});
    ClickAt(ItemPoint(1));
    ClickAt(ItemPoint(3), {VK_SHIFT});
    ASSERT_EQ(Selected(), (std::vector<Integer>{1, 2, 3})) << "Shift extends from the focused row";

    // Press and release are sent separately instead of through ClickAt, because the state between
    // them is what this test is about.
    Headless().MoveMouse(ItemPoint(2));
    Headless().PressButton();
    Pump();
    EXPECT_EQ(Selected(), (std::vector<Integer>{1, 2, 3})) << "kept while the button is down";
    EXPECT_EQ(Focused(), 2);
    // The press moves the focus at once but puts off narrowing the selection. If it narrowed right
    // away, a drag starting on row 2 would lose items 1 and 3.
    EXPECT_TRUE(View->Navigator()->DeferredSelect());
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Selected(), (std::vector<Integer>{2})) << "released without a drag: that row alone";
}

TEST_F(PYXPlaylistInteractionTest, ShiftAndCtrlClicksBuildRangesFromTheAnchor)
{
    Fill({{u"A", 8}});
    // Shift+Down without a focused row does nothing.
    Key(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(Selected(), std::vector<Integer>{});

    ClickAt(ItemPoint(1));
    ClickAt(ItemPoint(3), {VK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<Integer>{1, 3})) << "Ctrl toggles";
    ClickAt(ItemPoint(1), {VK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<Integer>{3}));

    // Ctrl+Shift sets the range to the anchor's state and keeps the rest.
    ClickAt(ItemPoint(6), {VK_CONTROL});
    // Item 6 was just switched on and is the anchor, so the range from 6 to 4 goes on as well,
    // while item 3 outside it keeps its state.
    ClickAt(ItemPoint(4), {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<Integer>{3, 4, 5, 6}));
    ClickAt(ItemPoint(7), {VK_CONTROL});
    // This second Ctrl click on 6 switches it off and leaves 3, 4, 5 and 7. The anchor is now an
    // unselected row, so the next range clears 4 to 6 and leaves 3 and 7.
    ClickAt(ItemPoint(6), {VK_CONTROL});
    EXPECT_EQ(Focused(), 6);
    ClickAt(ItemPoint(4), {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<Integer>{3, 7})) << "the anchor was deselected: the range goes off";

    // Shift+Down grows a range from the row focused when Shift went down.
    ClickAt(ItemPoint(2));
    // Shift stays down over both arrow keys, so they extend one range: 2 to 3, then 2 to 4. The
    // anchor row exists for as long as Shift is held.
    Headless().PressKey(VK_SHIFT);
    Headless().TypeKey(VK_DOWN);
    Headless().TypeKey(VK_DOWN);
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(Selected(), (std::vector<Integer>{2, 3, 4}));
    EXPECT_EQ(View->Navigator()->AnchorRow(), nullptr) << "gone with the Shift key";

    // A click on no row clears selection and focus.
    ClickAt({SceneOrigin.X + 150, SceneOrigin.Y + 395});
    EXPECT_EQ(Selected(), std::vector<Integer>{});
    EXPECT_EQ(View->FocusedRow(), nullptr);
}

TEST_F(PYXPlaylistInteractionTest, KeysMoveTheFocusAndOpenAndCloseGroups)
{
    // The expectations below are row indexes, with headers counted, except where Selected() is
    // asked: that gives item indexes.
    Fill({{u"A", 3}, {u"B", 3}});
    // Rows: G:A 0 1 2 G:B 3 4 5.
    auto focusedRow = [&] { return View->FocusedRow() ? View->FocusedRow()->Index() : -1; };
    ClickAt({SceneOrigin.X + 150, SceneOrigin.Y + 395});
    struct TCase {
        UINT Key;
        Integer Row;
        const char* What;
    };
    // The cases run as one chain, each starting from the row the one before it left, so their
    // order matters. Left from row 7, the last item of B, goes to B's header at row 4, and Right
    // from there to row 5, which is item 3.
    const TCase cases[] = {
        {VK_DOWN, 0, "from no focus to the first row"},
        {VK_UP, 0, "the first row stays"},
        {VK_END, 7, "the last row"},
        {VK_HOME, 0, "the first row"},
        {VK_NEXT, 7, "a page down, kept to the last row"},
        {VK_LEFT, 4, "from an item to its header"},
        {VK_RIGHT, 5, "an open header to its first item"},
    };
    for (const TCase& c : cases) {
        Key(c.Key);
        EXPECT_EQ(focusedRow(), c.Row) << c.What;
    }
    EXPECT_EQ(Selected(), std::vector<Integer>{3}) << "the focused row alone is selected";

    // The first Left goes from item 3 to its header; the second, now on the header, closes the
    // group. Its three item rows disappear, so 8 rows become 5.
    Key(VK_LEFT);
    Key(VK_LEFT);
    EXPECT_FALSE(Storage->Groups()->GetItem(1)->Expanded()) << "Left on a header closes it";
    EXPECT_EQ(View->ViewItems()->Count(), 5);
    Key(VK_RIGHT);
    EXPECT_TRUE(Storage->Groups()->GetItem(1)->Expanded()) << "Right opens it";

    ClickAt(ItemPoint(0));
    // The click left item 0 alone selected, so inverting gives the other five.
    Key(VK_MULTIPLY);
    EXPECT_EQ(Selected(), (std::vector<Integer>{1, 2, 3, 4, 5})) << "the numeric pad's * inverts";
}

TEST_F(PYXPlaylistInteractionTest, ButtonsOnHeadersExpandSwitchAndAltClosesEveryGroup)
{
    // The images get their size before the playlist is filled, so that the header's layout has a
    // button and a switch to make room for. The assertion below guards the clicks, which would
    // otherwise aim at an empty rectangle.
    for (TNUXSkinImage* image : {View->Resources()->HeaderExpandButtons(), View->Resources()->HeaderSwitches()}) {
        image->SetSize(12, 24);
        image->SetFrameCount(2);
    }
    Fill({{u"A", 2}, {u"B", 2}, {u"C", 2}});
    TORVOPlaylistViewItemGroupViewInfo* header = View->GroupViewInfo();
    ASSERT_GT(header->ExpandButtonRect.Width(), 0);
    // The button rectangles are relative to their header, so one GroupViewInfo serves every row:
    // the row's corner is added, then the result is turned into screen coordinates as in RowPoint.
    auto buttonOf = [&](Integer ARow, const TRect& ARect) {
        const TRect row = View->ViewItems()->GetItem(ARow)->Bounds();
        return POINT{SceneOrigin.X + row.Left + (ARect.Left + ARect.Right) / 2,
                     SceneOrigin.Y + row.Top + (ARect.Top + ARect.Bottom) / 2 - View->Viewport().Y};
    };
    TORVOPlaylistGroups* groups = Storage->Groups();
    ClickAt(buttonOf(0, header->ExpandButtonRect), {VK_MENU});
    for (Integer g = 0; g < 3; ++g)
        EXPECT_FALSE(groups->GetItem(g)->Expanded()) << "Alt on an open group's button closes them all";
    // With the groups closed only the three headers are left as rows, so row 1 is now B's header.
    ClickAt(buttonOf(1, header->ExpandButtonRect), {VK_MENU});
    for (Integer g = 0; g < 3; ++g)
        EXPECT_TRUE(groups->GetItem(g)->Expanded()) << "and on a closed one opens them all";
    ClickAt(buttonOf(0, header->ExpandButtonRect));
    EXPECT_FALSE(groups->GetItem(0)->Expanded()) << "without Alt, that group alone";
    EXPECT_TRUE(groups->GetItem(1)->Expanded());

    // A double click on a header toggles it.
    Headless().Click(RowPoint(0));
    Headless().Click(RowPoint(0));
    Pump();
    EXPECT_TRUE(groups->GetItem(0)->Expanded());

    // Switching one of the group's two items leaves the header's state mixed; the click on the
    // header then brings both to checked instead of flipping each.
    Storage->GetItem(0)->ToggleSwitch();
    ASSERT_EQ(groups->GetItem(0)->GetSwitchState(), pssMixed);
    ClickAt(buttonOf(0, header->SwitchRect));
    EXPECT_EQ(groups->GetItem(0)->GetSwitchState(), pssChecked) << "the header's switch sets every item's";
    // The pointer is still where the last click left it, over the header's switch.
    EXPECT_EQ(View->Cursor(), crHandPoint) << "the hand over buttons";
}

TEST_F(PYXPlaylistInteractionTest, TheMiddleButtonQueuesAndAltMiddleTakesOut)
{
    Fill({{u"A", 3}, {u"B", 3}});
    TORVOPlaylistQueue* queue = PlaylistController()->Queue();
    ClickAt(ItemPoint(4), {}, TPointerButton::Middle);
    ASSERT_EQ(queue->Count(), 1);
    EXPECT_EQ(queue->GetItem(0), Storage->GetItem(4));
    EXPECT_EQ(Selected(), std::vector<Integer>{4}) << "the row is clicked";

    // Row 0 is the header of A, so its three items join item 4 in the queue: 1 + 3 = 4. Alt on the
    // same header later takes out those three and leaves item 4.
    ClickAt(RowPoint(0), {}, TPointerButton::Middle);
    EXPECT_EQ(queue->Count(), 4) << "a header queues its group";
    // Elsewhere on the header: no double click.
    ClickAt(RowPoint(0, 60), {VK_MENU}, TPointerButton::Middle);
    ASSERT_EQ(queue->Count(), 1) << "Alt takes them out";
    EXPECT_EQ(queue->GetItem(0), Storage->GetItem(4));
}

TEST_F(PYXPlaylistInteractionTest, TheWheelScrollsByItsSpeedsForCtrlAndAlt)
{
    Fill({{u"A", 60}});
    const Integer row = View->GetRowHeight(false);
    struct TCase {
        std::vector<UINT> Keys;
        Integer Rows;
    };
    const TCase cases[] = {{{}, 1}, {{VK_MENU}, 2}, {{VK_CONTROL}, 4}};
    // From the top of the first item's row: a step is a row.
    const Integer top = View->ViewItems()->GetItem(1)->Top();
    for (const TCase& c : cases) {
        View->SetViewport({0, top});
        // The point is computed after the viewport is set, since ItemPoint subtracts the scroll
        // position; taken before, it would aim at another row.
        Headless().MoveMouse(ItemPoint(5));
        for (UINT key : c.Keys)
            Headless().PressKey(key);
        Headless().TurnWheel(-120);
        Pump();
        for (UINT key : c.Keys)
            Headless().ReleaseKey(key);
        Pump();
        EXPECT_EQ(View->Viewport().Y, top + c.Rows * row) << c.Rows;
    }
    // Continues from the last case, which left the list four rows down with Ctrl released, so one
    // row up gives three.
    Headless().TurnWheel(120);
    Pump();
    EXPECT_EQ(View->Viewport().Y, top + 3 * row) << "up, a row";
}

TEST_F(PYXPlaylistInteractionTest, MarksShowWhenTheFileManagerKeepsThemAndAClickSetsThem)
{
    // Three 12-pixel frames side by side.
    View->Resources()->SkinMarks()->SetSize(36, 12);
    View->Resources()->SkinMarks()->SetFrameCount(3);
    Fill({{u"A", 3}});
    TORVOPlaylistViewItemViewInfo* info = View->ItemViewInfo();
    EXPECT_EQ(info->MarksRect.Width(), 0) << "no statistics library: no marks";

    TComPtr<TMarksLibrary> library(New<TMarksLibrary>());
    FileManagerInstance()->SetStatisticsLibrary(library.Get());
    // The view was laid out while there was no library; the rebuild makes room for the marks now
    // that there is one.
    View->Rebuild(true);
    EXPECT_EQ(info->MarksRect.Width(), 5 * 12) << "five frames";
    EXPECT_EQ(info->MarksRect.Right, info->DurationRect.Left - 3);
    EXPECT_EQ(Storage->GetItem(1)->GetMark(), 2.5f);

    // Three fifths along the stars.
    const TRect row = View->ViewItems()->GetItem(RowOfItem(1))->Bounds();
    const TRect marks = info->MarksRect;
    // Aims 36 pixels into the marks' 60. The mark is the distance times 5.4 over the width, so 36
    // * 5.4 / 60 = 3.24, a little more than the plain three fifths of five.
    ClickAt({SceneOrigin.X + row.Left + marks.Left + 36,
             SceneOrigin.Y + row.Top + (marks.Top + marks.Bottom) / 2 - View->Viewport().Y});
    ASSERT_EQ(library->Marks.size(), 1u);
    EXPECT_FLOAT_EQ(library->Marks[Storage->GetItem(1)->FileName()], 36 * 5.4f / 60);
    EXPECT_TRUE(Storage->GetItem(1)->IsMarkSetByUser()) << "read back from the library";

    Storage->Settings()->SetFlag(psfShowMarks, false);
    EXPECT_EQ(info->MarksRect.Width(), 0);
    // Takes the library out of the file manager again, so that this test's marks do not reach the
    // tests after it.
    FileManagerInstance()->SetStatisticsLibrary(nullptr);
}

TEST_F(PYXPlaylistInteractionTest, TheSchemaKeepsTheResourcesAndALoadStartsFromTheDefaults)
{
    TORVOPlaylistResources* resources = View->Resources();
    // Sets one value of several kinds and leaves others alone, among them the highlight of
    // prsPlaying, so the loaded view can show both a saved value and a default.
    resources->SetBackgroundColor(TColor(0x102030));
    resources->SetItemHighlightColor(prsSelected, 0xFF112233);
    resources->ItemLine1Font(prsPlaying)->SetColor(TColor(0x0000FF));
    resources->ItemLine2Font(prsSelectedPlaying)->SetColor(TColor(0x00FF00));
    TPYXSchema schema;
    TNUXXMLDocument document;
    TNUXXMLNode* node = document.Add("control");
    schema.SaveObject(View, node);

    // A second view that has seen none of these settings, so what it shows after the load comes
    // from the node or from the defaults.
    auto* other = New<TPYXPlaylist>(nullptr);
    static_cast<IPYXSchemaNotify*>(other)->BeforeSchemaLoad();
    schema.LoadObject(other, node);
    EXPECT_EQ(other->Resources()->BackgroundColor(), TColor(0x102030));
    EXPECT_EQ(other->Resources()->ItemHighlightColor(prsSelected), 0xFF112233u);
    EXPECT_EQ(other->Resources()->ItemHighlightColor(prsPlaying), 0xFF808080u) << "a default";
    EXPECT_EQ(other->Resources()->ItemLine1Font(prsPlaying)->Color(), TColor(0x0000FF));
    EXPECT_EQ(other->Resources()->ItemLine2Font(prsSelectedPlaying)->Color(), TColor(0x00FF00));
    Free(other);

    // What the last skin set goes before the next one loads.
    View->SetVisible(false);
    static_cast<IPYXSchemaNotify*>(View)->BeforeSchemaLoad();
    EXPECT_TRUE(View->Visible());
    // The pointer taken at the start is still used here: the reset changes the resource values in
    // place, and the colours set above are back to their defaults.
    EXPECT_EQ(resources->BackgroundColor(), TColor(0xAAAAAA));
    EXPECT_EQ(resources->ItemHighlightColor(prsSelected), 0xFFA6CAF0u);
}

TEST_F(PYXPlaylistInteractionTest, FingersPanTheListAndSpreadingThemZooms)
{
    Fill({{u"A", 60}});
    const POINT start = ItemPoint(10);
    Headless().TouchDown(1, start);
    Pump();
    for (Integer step = 1; step <= 5; ++step) {
        // Five steps of 20 pixels carry the finger 100 pixels up. The check asks for at least 80,
        // so it does not depend on the list following to the last pixel.
        Headless().TouchMove(1, POINT{start.x, start.y - 20 * step});
        Pump();
    }
    Headless().TouchUp(1, POINT{start.x, start.y - 100});
    Pump();
    EXPECT_GE(View->Viewport().Y, 80) << "the list follows the finger up";

    const Single zoom = View->ViewerSettings()->Zoom();
    const Integer rowHeight = View->GetRowHeight(false);
    Headless().TouchDown(1, POINT{start.x, start.y - 20});
    Headless().TouchDown(2, POINT{start.x, start.y + 20});
    Pump();
    // The fingers start 40 pixels apart and end at 20 + 15 * 5 = 95 on either side, 190 apart. The
    // releases below use those same end points, so lifting the fingers adds no movement.
    for (Integer step = 1; step <= 5; ++step) {
        Headless().TouchMove(1, POINT{start.x, start.y - 20 - 15 * step});
        Headless().TouchMove(2, POINT{start.x, start.y + 20 + 15 * step});
        Pump();
    }
    Headless().TouchUp(1, POINT{start.x, start.y - 95});
    Headless().TouchUp(2, POINT{start.x, start.y + 95});
    Pump();
    EXPECT_GT(View->ViewerSettings()->Zoom(), zoom);
    EXPECT_GT(View->GetRowHeight(false), rowHeight) << "the rows grow with the zoom";
}

TEST_F(PYXPlaylistInteractionTest, DraggingTheSelectionMovesItAfterTheLoop)
{
    Fill({{u"A", 8}});
    ClickAt(ItemPoint(1));
    ClickAt(ItemPoint(2), {VK_SHIFT});
    // Pressed on the selected block, dragged below item 5.
    DragItem(1, ItemPoint(5, 3));
    ASSERT_TRUE(ServeDragUntilEnded());
    EXPECT_EQ(Order(), (std::vector<Integer>{0, 3, 4, 5, 1, 2, 6, 7})) << "the whole selection moved";
    EXPECT_EQ(Selected(), (std::vector<Integer>{4, 5})) << "and stays selected";
    EXPECT_EQ(Helper()->State(), pdsIdle);
    EXPECT_EQ(PlaylistController()->DragSource(), nullptr);
    EXPECT_EQ(PlaylistDragSourceStorage(), nullptr);

    // Onto its own place (just below itself): no indicator, nothing moves.
    ClickAt(ItemPoint(0));
    // The upper half of item 4 is the gap just below item 3, where the dragged item already
    // stands.
    DragItem(3, ItemPoint(4, -3));
    ASSERT_TRUE(ServeDragUntilEnded());
    EXPECT_EQ(Order(), (std::vector<Integer>{0, 3, 4, 5, 1, 2, 6, 7}));
}

// Leaves the dragged item's row with the button held: the drag runs.
class PYXPlaylistDropRulesTest : public PYXPlaylistInteractionTest {
protected:
    // As a press on the row and a move away would, without the loop.
    void Press(Integer ARow)
    {
        // The row is handed over before the state changes, because the drop rules depend on what
        // is being dragged. No button is down, so nothing ends this drag by itself: the test sets
        // pdsIdle when it is done.
        Helper()->PrepareDrag(View->ViewItems()->GetItem(ARow));
        Helper()->SetState(pdsDragging);
    }
    // Client coordinates of a row's upper or lower quarter.
    TPoint At(Integer ARow, bool ALower) const
    {
        const TRect r = View->ViewItems()->GetItem(ARow)->Bounds();
        // Client coordinates, without the scene's origin that RowPoint adds. A row from 40 to 60
        // gives 45 for the upper quarter and 55 for the lower, less the scroll position.
        return {150, r.Top + (ALower ? 3 : 1) * r.Height() / 4 - View->Viewport().Y};
    }
    struct TDrop {
        // The place in the playlist where the items would be inserted, counted with the dragged
        // ones still in it; -1 when a drop would change nothing.
        Integer Index;
        Integer IndicatorRow; // -1: none
        Byte Position;
    };
    TDrop DropAt(const TPoint& P)
    {
        // The calculation leaves its results in the helper, and they are read back from there. The
        // drop item is turned into its row index, so a case can tell a header from an item.
        Helper()->CalculateDropInfo(P);
        TORVOPlaylistViewItem* row = View->ViewItems()->FindViewItem(Helper()->DropItem());
        return {Helper()->DropIndex(), row ? row->Index() : -1, Helper()->DropPosition()};
    }
};

TEST_F(PYXPlaylistDropRulesTest, DropPlacesAroundRowsAndGroupBoundaries)
{
    Fill({{u"A", 3}, {u"B", 3}});
    // Rows: 0 G:A, 1-3 items 0-2, 4 G:B, 5-7 items 3-5.
    ClickAt(ItemPoint(1));
    Press(2);
    struct TCase {
        Integer Row;
        bool Lower;
        TDrop Drop;
        const char* What;
    };
    // Item 1, at row 2, is being dragged. Inserting at 1 or 2 would leave it where it is, so the
    // three places around it give no drop. The lower half of row 3 is behind item 2 and gives
    // index 3; the upper half of row 5 gives the same index, and so the same indicator below row
    // 3.
    const TCase cases[] = {
        {3, true, {3, 3, pdpBelow}, "below an item"},
        {1, false, {0, 1, pdpAbove}, "above an item"},
        {2, false, {-1, -1, pdpNone}, "on itself"},
        {1, true, {-1, -1, pdpNone}, "just above itself"},
        {3, false, {-1, -1, pdpNone}, "just below itself"},
        {5, false, {3, 3, pdpBelow}, "above another group's first item: below the previous item"},
        {4, true, {3, 3, pdpBelow}, "an open header is its first item"},
        {7, true, {6, 7, pdpBelow}, "below the last item"},
    };
    for (const TCase& c : cases) {
        const TDrop d = DropAt(At(c.Row, c.Lower));
        EXPECT_EQ(d.Index, c.Drop.Index) << c.What;
        EXPECT_EQ(d.IndicatorRow, c.Drop.IndicatorRow) << c.What;
        EXPECT_EQ(d.Position, c.Drop.Position) << c.What;
    }
    // Below the last row: after the last item.
    const TDrop end = DropAt({150, 395});
    EXPECT_EQ(end.Index, 6);
    EXPECT_EQ(end.IndicatorRow, 7);
    EXPECT_EQ(end.Position, pdpBelow);
    Helper()->SetState(pdsIdle);

    // Dragged from B: below A's last item, the indicator goes above B's first.
    ClickAt(ItemPoint(4));
    Press(6);
    // The same gap as index 3 above, but the dragged item now belongs to B, so the indicator is
    // drawn on B's side of the boundary.
    const TDrop d = DropAt(At(3, true));
    EXPECT_EQ(d.Index, 3);
    EXPECT_EQ(d.IndicatorRow, 5);
    EXPECT_EQ(d.Position, pdpAbove);
    Helper()->SetState(pdsIdle);
}

TEST_F(PYXPlaylistDropRulesTest, MergedGroupsKeepItemsInTheirGroupAndMoveWholeGroups)
{
    Fill({{u"A", 2}, {u"B", 2}, {u"C", 2}}, true);
    // Rows: 0 G:A 1 2, 3 G:B 4 5, 6 G:C 7 8.
    ClickAt(ItemPoint(0));
    Press(1);
    // Row 7 is an item of C. With merged groups an item of A cannot land there, so the index is
    // held to 2, the end of its own group, and the indicator goes below A's last row.
    TDrop d = DropAt(At(7, true));
    EXPECT_EQ(d.Index, 2) << "an item stays after its group's last item";
    EXPECT_EQ(d.IndicatorRow, 2);
    EXPECT_EQ(d.Position, pdpBelow);
    Helper()->SetState(pdsIdle);

    // A header dragged with items of A and C selected moves both groups.
    ClickAt(ItemPoint(0));
    ClickAt(ItemPoint(4), {VK_CONTROL});
    Press(0);
    EXPECT_EQ(Helper()->DragItem(), Storage->Groups()->GetItem(0));
    // Items 0 and 4 are the selected ones, yet the header drag takes their groups whole: 0 and 1
    // from A, then 4 and 5 from C, so position 2 holds item 4.
    std::vector<TORVOPlaylistItem*> dragged = Helper()->GetDraggedItems();
    ASSERT_EQ(dragged.size(), 4u) << "every item of both groups";
    EXPECT_EQ(dragged[0], Storage->GetItem(0));
    EXPECT_EQ(dragged[2], Storage->GetItem(4));
    d = DropAt(At(5, true));
    EXPECT_EQ(d.Index, 4) << "after B, a group boundary";
    EXPECT_EQ(d.Position, pdpBelow);
    // For whole groups the halves are those of the target group, not of a row: row 4 is B's first
    // item and counts as B's upper part, which gives the index before B.
    d = DropAt(At(4, false));
    EXPECT_EQ(d.Index, 2) << "the upper half of B: before it";
    EXPECT_EQ(d.IndicatorRow, 3) << "on B's header";
    Helper()->SetState(pdsIdle);
}

TEST_F(PYXPlaylistInteractionTest, ARegroupDuringTheDragEndsIt)
{
    Fill({{u"A", 3}, {u"B", 3}});
    Headless().MoveMouse(ItemPoint(1));
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(ItemPoint(2));
    Pump();
    ASSERT_EQ(Helper()->State(), pdsDragging);
    Headless().MoveMouse(ItemPoint(4, -3));
    // A background task's report: the playlist is grouped anew, its old
    // groups freed, while the drag loop serves it.
    std::atomic<bool> reported{false};
    // RunInMainThread hands the change to the main thread, which gets to it in ServeUntil below
    // while the drag is still going on. The flag is atomic because the task's thread writes it and
    // the main thread reads it.
    std::thread task([this, &reported] {
        RunInMainThread(
            [this] {
                // A new format line makes the regrouping replace the groups. The button is
                // released after that in the same call, so the drop happens on a playlist whose
                // rows have changed.
                Storage->Settings()->GroupFormatLine = u"%T";
                Storage->RegroupItems();
                Headless().MoveMouse(ItemPoint(3, -3));
                Headless().ReleaseButton();
            },
            true);
        reported = true;
    });
    const bool ended = ServeUntil([&] { return reported && !Helper()->DragRunning(); });
    // The main thread serves first and joins second: while it sits in join it runs neither the
    // queued call nor the drag. The assertion waits until after the join, since leaving the test
    // with a joinable std::thread would terminate the program.
    task.join();
    ASSERT_TRUE(ended);
    EXPECT_EQ(Helper()->DragItem(), nullptr);
    EXPECT_EQ(Helper()->DropPosition(), pdpNone);
    EXPECT_EQ(Order(), (std::vector<Integer>{0, 1, 2, 3, 4, 5})) << "nothing moves";
}

TEST_F(PYXPlaylistInteractionTest, AViewFreedDuringItsDragLeavesTheDragSafe)
{
    Fill({{u"A", 4}});
    Headless().MoveMouse(ItemPoint(1));
    Headless().PressButton();
    Pump();
    // Worked out in advance, because ItemPoint needs the view and the queued call uses the point
    // after the view is gone.
    const POINT over = ItemPoint(3, 3);
    Headless().MoveMouse(ItemPoint(2));
    Pump();
    ASSERT_EQ(Helper()->State(), pdsDragging);
    // A queued call frees the view while the drag loop runs.
    std::atomic<bool> freed{false};
    std::thread task([this, over, &freed] {
        RunInMainThread(
            [this, over] {
                FreeAndNil(View);
                Headless().MoveMouse(over);
                Headless().ReleaseButton();
            },
            true);
        freed = true;
    });
    // Asks the shared drag record instead of the helper, which went with the view.
    const bool ended = ServeUntil([&] { return freed && !PlaylistDragInProgress(); });
    task.join();
    ASSERT_TRUE(ended);
    Pump();
    EXPECT_EQ(PlaylistController()->DragSource(), nullptr);
    EXPECT_EQ(Order(), (std::vector<Integer>{0, 1, 2, 3}));
}

TEST_F(PYXPlaylistInteractionTest, APlaylistClosedDuringADragIsNoLongerItsSource)
{
    TORVOPlaylistStorage* other = PlaylistController()->AddStorage(u"Other", false);
    // Starts the drag's record directly, without a pointer or a loop, so that closing the source
    // can be checked by itself.
    PlaylistDragBegin(other, View);
    EXPECT_TRUE(PlaylistDragInProgress());
    EXPECT_EQ(PlaylistDragSourceStorage(), other);
    EXPECT_EQ(PlaylistDragSourceData().Get(), static_cast<IORVOPlaylistStorageData*>(View));
    PlaylistController()->CloseStorage(other, 1);
    EXPECT_EQ(PlaylistDragSourceStorage(), nullptr) << "so that the drag's end takes nothing from it";
    PlaylistDragEnd();
    EXPECT_FALSE(PlaylistDragInProgress());
    EXPECT_EQ(PlaylistDragSourceData().Get(), nullptr);
}

TEST_F(PYXPlaylistInteractionTest, FilesDroppedFromOutsideGoThroughTheController)
{
    const std::string music = Playlists->Folder.Native("music");
    std::filesystem::create_directories(music);
    // Registers the extension as audio, so that the dropped .mp3 files belong to a known format.
    FileManagerInstance()->KnownFormats()->Add(u"Demo MP3", u"*.mp3;", ffcAudio);
    std::vector<UnicodeString> files;
    for (const char* name : {"a.mp3", "b.mp3"}) {
        std::ofstream(music + "/" + name) << "x\n";
        files.push_back(Utf8ToString(music + "/" + name));
    }
    std::vector<TORVOPlaylistViewDropToPosition> asked;
    TEventFunction<TORVOPlaylistViewDropToPositionEvent> host(
        [&](TNUXDropTarget*, const TPoint&, TORVOPlaylistViewDropToPosition& APosition, bool&) {
            // Notes the position the view proposes before replacing it with the top, so the test
            // can check both the proposal and that the host's answer wins.
            asked.push_back(APosition);
            APosition = dtpTop;
        });
    View->OnGetDropToIndex = host.Event();
    const std::vector<TClipboardItem> items{{FormatHDrop, MakeDropFiles(files)}};
    const POINT at{SceneOrigin.X + 150, SceneOrigin.Y + 200};
    EXPECT_NE(Headless().DropFromOutside(Scene->Handle(), at, items, DROPEFFECT_COPY), 0u);
    // The drop returns before the files are in the list, so the count is waited for while the main
    // thread serves the adding.
    ASSERT_TRUE(ServeUntil([&] { return Storage->GetCount() == 2; }));
    EXPECT_TRUE(asked.empty()) << "an empty playlist appends without asking";

    std::ofstream(music + "/c.mp3") << "x\n";
    const std::vector<UnicodeString> more{Utf8ToString(music + "/c.mp3")};
    EXPECT_NE(Headless().DropFromOutside(Scene->Handle(), at, {{FormatHDrop, MakeDropFiles(more)}}, DROPEFFECT_COPY),
              0u);
    ASSERT_TRUE(ServeUntil([&] { return Storage->GetCount() == 3; }));
    ASSERT_EQ(asked.size(), 1u) << "a filled playlist asks the host";
    // The drop point lies below the two short rows, and the view proposes the bottom; the new file
    // still ends up first because the handler answered dtpTop.
    EXPECT_EQ(asked[0], dtpBottom);
    EXPECT_EQ(WideExtractFileName(Storage->GetItem(0)->FileName()), u"c.mp3") << "at the top the host chose";

    Storage->SetReadOnly(true);
    EXPECT_EQ(Headless().DropFromOutside(Scene->Handle(), at, items, DROPEFFECT_COPY), 0u) << "read-only refuses";
}

TEST_F(PYXPlaylistInteractionTest, DraggedOutTheFilesGoAndShiftTakesThemFromTheList)
{
    const std::string music = Playlists->Folder.Native("music");
    std::filesystem::create_directories(music);
    Fill({{u"A", 4}});
    for (Integer i = 0; i < 4; ++i) {
        const std::string name = music + "/" + std::to_string(i) + ".mp3";
        std::ofstream(name) << "x\n";
        // The items are pointed at real files, so the check at the end can show that taking a
        // track out of the list leaves its file on the disk.
        Storage->GetItem(i)->SetFileName(Utf8ToString(name));
    }
    Headless().SetDragOutResult(DROPEFFECT_COPY);
    // 600 pixels right of the origin, well past the scene's width of 300, so the button comes up
    // outside the window.
    const POINT outside{SceneOrigin.X + 600, SceneOrigin.Y + 100};
    DragItem(1, outside);
    ASSERT_TRUE(ServeDragUntilEnded());
    EXPECT_EQ(Headless().DraggedOutFormats(), std::vector<UnicodeString>{FormatHDrop});
    EXPECT_EQ(Storage->GetCount(), 4) << "a copy leaves the list as it was";

    // The drop target's answer is still a copy, so the held Shift is the one difference from the
    // first drag. It stays down until the drag has ended.
    Headless().PressKey(VK_SHIFT);
    Pump();
    DragItem(1, outside, 60);
    ASSERT_TRUE(ServeDragUntilEnded());
    Headless().ReleaseKey(VK_SHIFT);
    Pump();
    EXPECT_EQ(Storage->GetCount(), 3) << "Shift moves the track out of the list";
    EXPECT_TRUE(std::filesystem::exists(music + "/1.mp3")) << "never off the disk";
    // Puts the backend's answer back, so that a later test does not inherit the copy result.
    Headless().SetDragOutResult(0);
}

TEST_F(PYXPlaylistInteractionTest, TheServicesTellTheSelectionOrThePlaylist)
{
    Fill({{u"A", 4}});
    for (Integer i = 0; i < 4; ++i)
        Storage->GetItem(i)->SetFileSize(300000);
    // The sizes were set on the items directly; this notice tells the playlist that its totals
    // have changed.
    Storage->Changed(pscStatistic);
    auto integer = [&](const char16_t* APin) {
        // The same pin can offer both an integer and a text service, picked by the interface asked
        // for. A refusal gives -1 here and an empty string in the text helper.
        TComPtr<IPYXBindingServiceDataInteger> service;
        EXPECT_TRUE(View->GetService(APin, IPYXBindingServiceDataInteger::IID, reinterpret_cast<void**>(&service)));
        return service ? service->DataGetAsInteger() : -1;
    };
    auto text = [&](const char16_t* APin) {
        TComPtr<IPYXBindingServiceDataText> service;
        UnicodeString value;
        if (View->GetService(APin, IPYXBindingServiceDataText::IID, reinterpret_cast<void**>(&service)))
            service->DataGetAsText(value);
        return value;
    };
    EXPECT_EQ(integer(PYXPinPlaylistCount), 4);
    // 4 * 300000 is 1200000 bytes, and divided by 1048576 that is 1 in whole numbers. The two
    // selected items below make 600000 bytes, which gives 0.
    EXPECT_EQ(integer(PYXPinPlaylistSize), 1) << "1.2 MB in whole mebibytes";
    EXPECT_EQ(integer(PYXPinPlaylistDuration), 240);
    EXPECT_EQ(text(PYXPinPlaylistDuration), u"00:00:04:00") << "days, hours, minutes, seconds";

    ClickAt(ItemPoint(0));
    EXPECT_EQ(integer(PYXPinPlaylistCount), 4) << "one selected item: still the playlist";
    // From two selected items on, the services speak of the selection; with one they still give
    // the playlist's totals.
    ClickAt(ItemPoint(1), {VK_SHIFT});
    EXPECT_EQ(integer(PYXPinPlaylistCount), 2) << "the selection";
    EXPECT_EQ(integer(PYXPinPlaylistSize), 0) << "under one mebibyte";
    EXPECT_EQ(text(PYXPinPlaylistSize), FormatFileSize(600000, true));

    // While the tags are read again, the progress.
    for (Integer i = 0; i < 500; ++i)
        Storage->AddItem(u"/gone/" + IntToStr(i) + u".mp3", nullptr, -1);
    Storage->Scan(0, false);
    // The scan starts in the background, so the test waits until it is running before it reads the
    // progress text. Stopping takes time as well, and the text is read again after the scan has
    // really ended.
    ASSERT_TRUE(ServeUntil([&] { return Storage->IsScanning(); }));
    EXPECT_EQ(text(PYXPinPlaylistDuration), u"00% Ready");
    Storage->ScanStop();
    ASSERT_TRUE(ServeUntil([&] { return !Storage->IsScanning(); }));
    EXPECT_NE(text(PYXPinPlaylistDuration), u"00% Ready");

    TComPtr<IPYXBindingServiceActionScroll> scroll;
    ASSERT_TRUE(View->GetService(PYXPinPlaylistScrolling, IPYXBindingServiceActionScroll::IID,
                                 reinterpret_cast<void**>(&scroll)));
    Integer max, min, page, line, position;
    scroll->ScrollInfoGet(max, min, page, line, position);
    EXPECT_EQ(line, View->Painter()->ItemLineHeight);
    // The page is the view's height of 400, or the whole content if that is shorter. With 504
    // items the content is taller, so there is something to scroll.
    EXPECT_EQ(page, std::min(max, 400));
    EXPECT_GT(max, 400);
    // Asking for the very end is held to max - page: with a content height of 5000 the viewport
    // would stop at 4600, where the last row touches the bottom edge.
    scroll->ScrollInfoSet(max);
    EXPECT_EQ(View->Viewport().Y, max - page) << "kept to the last page";
}

} // namespace
} // namespace v3
