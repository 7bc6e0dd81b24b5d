// The skin's playlist view over the controller's real playlists: rows that
// mirror groups and visible items, the scroll position clamped and kept per
// playlist, the control disabled while its playlist updates, and row
// heights from the resources.
#include "version3/SkinEngine/PYX.Controls.Playlist.h"

#include <gtest/gtest.h>

#include "platform/classes/Units.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestOwned.h"
#include "tests/version3/SkinEngine/PYX.ControlsTestSupport.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Threading.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"

namespace v3 {
namespace {

// Starts the real playlist units and a form host for each test. A test fills playlists through
// AddPlaylist, makes one active and then calls MakeView; the view shows the controller's active
// playlist and follows later switches.
class PYXPlaylistViewTest : public TFormsTest {
protected:
    void SetUp() override
    {
        TFormsTest::SetUp();
        const Integer kinds[] = {1};
        // Runs before StartUnits, so the units come up with a configuration already in place, kept
        // under the test's own folder.
        CoreConfigInitialize(Folder.Dir(), kinds, 0);
        StartUnits({&NUXClassesLinksUnit, &PYXBindingUnit, &PYXLayoutUnit, &NUXThreadingUnit, &NUXGraphicsUnit, &NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit,
                    &ORVOPlaylistsStorageUnit, &ORVOPlaylistsControllerUnit, &PYXManagerUnit});
        Controller = PlaylistController();
        Host = std::make_unique<TPYXTestHost>(TRect{100, 100, 400, 400});
    }
    // The host goes first, so the views it holds are destroyed while the controller, its playlists
    // and the other units still exist. The configuration outlives the units and is finalized last.
    void TearDown() override
    {
        Host.reset();
        TFormsTest::TearDown();
        StopUnits();
        CoreFinalize();
    }

    // A playlist grouped by album.
    TORVOPlaylistStorage* AddPlaylist(const char16_t* AName, std::initializer_list<const char16_t*> AAlbums)
    {
        TORVOPlaylistStorage* storage = Controller->AddStorage(AName, false);
        storage->Settings()->SetFlag(psfDefaultGrouping, false);
        storage->Settings()->SetFlag(psfGroupItems, true);
        storage->Settings()->GroupFormatLine = u"%A";
        // One line with switches, numbers and durations.
        storage->Settings()->SetFlag(psfDefaultView, false);
        storage->Settings()->SetFlag(psfShowSecondLine, false);
        Integer n = 0;
        for (const char16_t* album : AAlbums) {
            TORVOPlaylistItem* item = storage->AddItem(u"/music/" + IntToStr(n++) + u".mp3", nullptr, -1);
            item->SetAlbum(album);
        }
        // Items are added before their album is set, so the groups are formed here, once the
        // albums are known. With an empty album list this yields a configured but empty playlist,
        // which some tests fill themselves.
        storage->RegroupItems();
        return storage;
    }
    // The active playlist must be set before this call if the test expects rows at once. The view
    // is 200 wide; AHeight is the page height that scrolling and hit tests are measured against.
    TORVOPlaylistView* MakeView(Integer AHeight = 300)
    {
        TPYXLayoutContainer* container = Host->AddContainer();
        Host->Realign();
        return Host->AddControl<TORVOPlaylistView>(container, {0, 0, 200, AHeight});
    }
    // The rows as "G:album" and "I:index" joined by blanks.
    static UnicodeString Rows(TORVOPlaylistView* AView)
    {
        UnicodeString text;
        for (Integer i = 0; i < AView->ViewItems()->Count(); ++i) {
            TORVOPlaylistViewItem* row = AView->ViewItems()->GetItem(i);
            text += (i ? u" " : u"");
            // The number is the item's index in the playlist, not the row. With group B of A A B B
            // C collapsed, the sixth row still reads I:4.
            text += row->IsItem() ? u"I:" + IntToStr(row->Item()->GetIndex()) : u"G:" + row->Group()->Name;
        }
        return text;
    }

    TTestFolder Folder;
    // Not owned by the fixture; fetched again in each SetUp once the units have started.
    TORVOPlaylistController* Controller = nullptr;
    std::unique_ptr<TPYXTestHost> Host;
};

// Five items make three groups: A holds items 0 and 1, B holds 2 and 3, C holds 4. The rows must
// follow collapsing, ungrouping and regrouping, then are checked for position and hit testing.
TEST_F(PYXPlaylistViewTest, RowsMirrorGroupsAndVisibleItems)
{
    TORVOPlaylistStorage* storage = AddPlaylist(u"a", {u"A", u"A", u"B", u"B", u"C"});
    storage->Groups()->GetItem(1)->SetExpanded(false);
    Controller->SetActiveStorage(storage);
    TORVOPlaylistView* view = MakeView();
    EXPECT_EQ(view->Storage(), storage) << "the active playlist";
    EXPECT_EQ(Rows(view), u"G:A I:0 I:1 G:B G:C I:4") << "a collapsed group keeps its header";

    // The flag is followed by RegroupItems each time. Regrouping after the ungrouped state shows B
    // expanded again, so its earlier collapse is not carried over.
    storage->Settings()->SetFlag(psfGroupItems, false);
    storage->RegroupItems();
    EXPECT_EQ(Rows(view), u"I:0 I:1 I:2 I:3 I:4") << "ungrouped items have no headers";
    storage->Settings()->SetFlag(psfGroupItems, true);
    storage->RegroupItems();
    EXPECT_EQ(Rows(view), u"G:A I:0 I:1 G:B I:2 I:3 G:C I:4");

    // Rows stack from the content margin down, every row of a kind as high.
    TORVOPlaylistViewItem* first = view->ViewItems()->GetItem(0);
    EXPECT_EQ(first->Left(), PlaylistContentMargin);
    EXPECT_EQ(first->Top(), PlaylistContentMargin);
    EXPECT_EQ(first->Bounds().Width(), 200 - 2 * PlaylistContentMargin);
    // Adds up the heights of the rows already passed, so a gap or an overlap between two rows
    // fails at the exact row.
    Integer top = PlaylistContentMargin;
    for (Integer i = 0; i < view->ViewItems()->Count(); ++i) {
        TORVOPlaylistViewItem* row = view->ViewItems()->GetItem(i);
        EXPECT_EQ(row->Top(), top);
        // GetRowHeight takes true for a header and false for an item, hence the negation.
        top += view->GetRowHeight(!row->IsItem());
    }
    TORVOPlaylistViewItem* hit;
    EXPECT_EQ(view->HitTest({10, PlaylistContentMargin + 1}, hit), phtGroup);
    EXPECT_EQ(hit, first);
    EXPECT_EQ(view->HitTest({10, PlaylistContentMargin + view->GetRowHeight(true) + 1}, hit), phtItem);
    EXPECT_EQ(hit->Item(), storage->GetItem(0));
    // 299 is the last pixel line of the 300-high view, so this needs the eight rows to end above
    // it. 301 lies past the view itself; both answer -1.
    EXPECT_EQ(view->HitTest({10, 299}, hit), -1) << "below the rows";
    EXPECT_EQ(view->HitTest({10, 301}, hit), -1) << "outside the client rectangle";

    // No RegroupItems follows: expanding or collapsing a group must reach a view that is already
    // showing it.
    storage->Groups()->GetItem(0)->SetExpanded(false);
    EXPECT_EQ(Rows(view), u"G:A G:B I:2 I:3 G:C I:4") << "a group collapsed while shown";
}

TEST_F(PYXPlaylistViewTest, TheViewportIsClampedAndKeptPerPlaylist)
{
    TORVOPlaylistStorage* longList = AddPlaylist(u"long", std::initializer_list<const char16_t*>{});
    for (Integer i = 0; i < 100; ++i)
        longList->AddItem(u"/m/" + IntToStr(i) + u".mp3", nullptr, -1);
    TORVOPlaylistStorage* shortList = AddPlaylist(u"short", {u"", u""});
    Controller->SetActiveStorage(longList);
    TORVOPlaylistView* view = MakeView(100);

    Integer range, min, page, position;
    view->GetViewportInfo(range, min, page, position);
    // The range is the full content height: the bottom of the last row plus the margin below it.
    // The page is the view's height.
    EXPECT_EQ(range, view->ViewItems()->Last()->Bounds().Bottom + PlaylistContentMargin);
    EXPECT_EQ(page, 100);
    struct TCase {
        Integer Asked, Expected;
    };
    // The position is held within 0 to range - page: -5 becomes 0, 40 stays, and 100000 stops
    // where the last row and its margin end at the view's bottom.
    for (const TCase& c : {TCase{-5, 0}, TCase{40, 40}, TCase{100000, range - page}}) {
        view->SetViewport({0, c.Asked});
        EXPECT_EQ(view->Viewport().Y, c.Expected) << c.Asked;
    }
    // The loop left the view at the end of the list, so a distinct position is set for the
    // playlist to remember.
    view->SetViewport({0, 40});

    Controller->SetActiveStorage(shortList);
    // Two rows fit in the 100-pixel page, so there is nothing to scroll and both ends of the
    // allowed range are 0.
    for (Integer asked : {-5, 0, 50, 100000}) {
        view->SetViewport({0, asked});
        EXPECT_EQ(view->Viewport().Y, 0) << "a short list sits at 0, asked " << asked;
    }
    // The playlist keeps its place, so a view made later finds it too.
    TORVOPlaylistView* later = MakeView(100);
    ASSERT_EQ(later->Storage(), shortList);
    Controller->SetActiveStorage(longList);
    EXPECT_EQ(view->Viewport().Y, 40) << "the long list's position came back";
    // This view was made on the short list and never scrolled, so its 40 can only have come from
    // the playlist, not from the other view.
    EXPECT_EQ(later->Viewport().Y, 40);
    EXPECT_TRUE(longList->ViewportRemembered);
}

TEST_F(PYXPlaylistViewTest, AFocusedRowKeepsOneRowOfContext)
{
    TORVOPlaylistStorage* storage = AddPlaylist(u"a", std::initializer_list<const char16_t*>{});
    for (Integer i = 0; i < 50; ++i)
        storage->AddItem(u"/m/" + IntToStr(i) + u".mp3", nullptr, -1);
    Controller->SetActiveStorage(storage);
    TORVOPlaylistView* view = MakeView(100);
    const Integer row = view->GetRowHeight(false);

    // Row 20 starts below the 100-pixel page, so the view scrolls down just far enough. If rows
    // were 20 high and this one ended at 440, the position would be 440 + 20 - 100 = 360.
    view->MakeVisible(view->ViewItems()->GetItem(20));
    // Bounds are in content coordinates: they do not move with the viewport, so they can be read
    // after scrolling.
    const TRect bounds = view->ViewItems()->GetItem(20)->Bounds();
    EXPECT_EQ(view->Viewport().Y, bounds.Bottom + row - 100) << "one row below it";
    view->MakeVisible(view->ViewItems()->GetItem(5));
    EXPECT_EQ(view->Viewport().Y, view->ViewItems()->GetItem(5)->Top() - row) << "one row above it";
    const Integer kept = view->Viewport().Y;
    // With row 5 one row below the top edge, row 6 covers the third row of the page and its
    // context the fourth. The position holds only if four rows fit into 100 pixels.
    view->MakeVisible(view->ViewItems()->GetItem(6));
    EXPECT_EQ(view->Viewport().Y, kept) << "already in view";
}

TEST_F(PYXPlaylistViewTest, AnUpdatingPlaylistDisablesTheViewUntilItEnds)
{
    TORVOPlaylistStorage* storage = AddPlaylist(u"a", {u"A"});
    Controller->SetActiveStorage(storage);
    TORVOPlaylistView* view = MakeView();
    EXPECT_TRUE(view->Enabled());
    storage->BeginUpdate();
    // The playlist still has its item; the view reports itself empty because an update is open.
    EXPECT_TRUE(view->IsEmpty());
    EXPECT_FALSE(view->Enabled());
    storage->EndUpdate();
    EXPECT_FALSE(view->IsEmpty());
    EXPECT_TRUE(view->Enabled());

    // Having no active playlist is a valid state: the view stays alive and drops its rows.
    Controller->SetActiveStorage(nullptr);
    EXPECT_TRUE(view->IsEmpty()) << "no playlist";
    EXPECT_EQ(view->ViewItems()->Count(), 0);
}

TEST_F(PYXPlaylistViewTest, ResourcesAndZoomSetTheRowHeights)
{
    TORVOPlaylistStorage* storage = AddPlaylist(u"a", {u"A", u"A"});
    Controller->SetActiveStorage(storage);
    TORVOPlaylistView* view = MakeView();
    TORVOPlaylistResources* resources = view->Resources();

    // Text line plus 2, the margins 2 + 2 and the 3-pixel separator.
    TFont header;
    header.Assign(resources->HeaderFont());
    // A header text 15 pixels high gives 15 + 2 + 4 + 3 = 24. An item row has neither the extra 2
    // nor the separator, so the same text height gives 19.
    EXPECT_EQ(view->GetRowHeight(true), FontTextHeight(&header) + 2 + 4 + 3);
    EXPECT_EQ(view->GetRowHeight(false), FontTextHeight(view->Painter()->MeasureFont()) + 4);

    const Integer itemRow = view->GetRowHeight(false);
    // A change to the selected state's font alone raises all item rows, so a row keeps its height
    // when its state changes.
    resources->ItemLine1Font(prsSelected)->SetHeight(-40);
    EXPECT_GT(view->GetRowHeight(false), itemRow) << "the largest of the four line-1 fonts";
    EXPECT_EQ(view->ViewItems()->GetItem(2)->Top(), view->ViewItems()->GetItem(1)->Bounds().Bottom)
        << "the rows were laid out again";

    const Integer zoomedFrom = view->GetRowHeight(true);
    view->ViewerSettings()->SetZoom(2.0f);
    EXPECT_GT(view->GetRowHeight(true), zoomedFrom);

    storage->Settings()->SetFlag(psfShowSecondLine, true);
    // The margins count once, not per line: a line height of 17 gives 2 * 17 + 4 = 38.
    EXPECT_EQ(view->GetRowHeight(false), 2 * view->Painter()->ItemLineHeight + 4);
}

TEST_F(PYXPlaylistViewTest, ColumnsTakeTheirWidthsFromTheSettingsTheNumbersAndTheQueue)
{
    TORVOPlaylistStorage* storage = AddPlaylist(u"a", std::initializer_list<const char16_t*>{});
    for (Integer i = 0; i < 200; ++i)
        storage->AddItem(u"/m/" + IntToStr(i) + u".mp3", nullptr, -1);
    TORVOPlaylistStorage* other = AddPlaylist(u"b", {u""});
    Controller->SetActiveStorage(storage);
    TORVOPlaylistView* view = MakeView(100);
    TORVOPlaylistViewItemViewInfo* info = view->ItemViewInfo();
    const Integer digit = view->Painter()->DigitWidth;

    // The column fits the numbers in view, not the playlist's 200 items. At the top the rows in
    // view have one-digit numbers, so "9." sets the width.
    const Integer oneDigit = info->NumberRect.Width();
    EXPECT_EQ(oneDigit, view->Painter()->MeasureText(u"9."));
    // Clamped to the end of the list. "200." has two digits more than "9.", hence the two digit
    // widths added below.
    view->SetViewport({0, 100000});
    EXPECT_EQ(info->NumberRect.Width(), oneDigit + 2 * digit) << "\"200.\" came into view";
    EXPECT_EQ(info->TextRect.Left, info->NumberRect.Right + 3);
    storage->Settings()->SetFlag(psfShowNumbers, false);
    EXPECT_EQ(info->NumberRect.Width(), 0);
    // With numbers shown, the text starts 3 pixels after them. Without them, it starts 3 pixels
    // after the switch, so the gap is not counted twice.
    EXPECT_EQ(info->TextRect.Left, info->SwitchRect.Right + 3) << "no gap after an empty number column";

    EXPECT_EQ(info->DurationRect.Width(), view->Painter()->MeasureText(u"Radio"));
    storage->Settings()->SetFlag(psfShowDuration, false);
    EXPECT_EQ(info->DurationRect.Width(), 0);

    EXPECT_EQ(info->QueueRect.Width(), 0) << "an empty queue";
    Controller->Queue()->Add({other->GetItem(0)});
    EXPECT_EQ(info->QueueRect.Width(), 0) << "only another playlist's item queued";
    // The other playlist's item already holds place 1, so item 3 takes places 2 and 3. Its label
    // is "[2+]": the first place, and a plus for the further one.
    Controller->Queue()->Add({storage->GetItem(3), storage->GetItem(3)});
    EXPECT_EQ(info->QueueRect.Width(), view->Painter()->MeasureText(u"[2+]") + 3) << "its highest first entry";
    // The queue column takes its width from the text, which ends where the column begins.
    EXPECT_EQ(info->TextRect.Right, info->QueueRect.Left);
}

TEST_F(PYXPlaylistViewTest, RowsPaintTheColoursOfTheirStates)
{
    TORVOPlaylistStorage* storage = AddPlaylist(u"a", {u"A", u"A", u"A", u"A", u"A"});
    // Row 0 is the header, so item n is painted in row n + 1: the selected items 1 and 3 are rows
    // 2 and 4.
    storage->GetItem(1)->SetSelected(1);
    storage->GetItem(3)->SetSelected(1);
    storage->UpdatePlaybackQueue(true, false);
    Controller->SetActiveStorage(storage);
    TORVOPlaylistView* view = MakeView();
    storage->SetPlayingItem(storage->GetItem(3));
    ASSERT_TRUE(storage->GetItem(3)->IsPlaying());

    TOwned<TBitmap> canvas(New<TBitmap>());
    // Four bytes a pixel, so that a scan line can be read as an array of TRGBQuad below.
    canvas->SetPixelFormat(pf32bit);
    canvas->SetSize(300, 300);
    Host->Layout()->Paint(canvas->Canvas());
    const auto pixel = [&](Integer X, Integer Y) {
        const TRGBQuad q = static_cast<TRGBQuad*>(canvas->ScanLine(Y))[X];
        // Packs the channels as 0xRRGGBB, the form of the expected colours, rather than TColor's
        // order with red in the low byte.
        return Cardinal(q.rgbRed) << 16 | Cardinal(q.rgbGreen) << 8 | q.rgbBlue;
    };
    // Near the right end of each row, clear of the texts.
    const auto rowColour = [&](Integer ARow) {
        const TRect r = view->ViewItems()->GetItem(ARow)->Bounds();
        return pixel(r.Right - 2, (r.Top + r.Bottom) / 2);
    };
    struct TCase {
        Integer Row;
        Cardinal Colour;
        const char* State;
    };
    for (const TCase& c : {TCase{1, 0xAAAAAA, "plain: the background"}, TCase{2, 0xA6CAF0, "selected"},
                           TCase{4, 0xC0C0C0, "selected and playing"}, TCase{5, 0xAAAAAA, "plain"}})
        EXPECT_EQ(rowColour(c.Row), c.Colour) << c.State;
    // An expanded header draws its separator line in the header font's colour.
    const TRect header = view->ViewItems()->GetItem(0)->Bounds();
    // Bottom itself is outside the row, so Bottom - 1 is its last pixel line. The separator is
    // drawn one line higher and leaves the last one in the background colour.
    EXPECT_EQ(pixel(header.Left + 10, header.Bottom - 2), 0x800000u);
    EXPECT_EQ(pixel(header.Left + 10, header.Bottom - 1), 0xAAAAAAu);

    // Item 2, row 3, is not selected, so it shows the plain playing colour. Nothing but the change
    // of playing item tells the view to redraw before the second paint.
    storage->SetPlayingItem(storage->GetItem(2));
    Host->Layout()->Paint(canvas->Canvas());
    EXPECT_EQ(rowColour(3), 0x808080u) << "playing: the cache was redrawn after the change";
}

TEST_F(PYXPlaylistViewTest, TallSwitchesRaiseItemRowsFromVersion300_5On)
{
    TORVOPlaylistStorage* storage = AddPlaylist(u"a", {u""});
    Controller->SetActiveStorage(storage);
    TORVOPlaylistView* view = MakeView();
    struct TCase {
        TPYXSkinVersion Version;
        bool Raised;
    };
    // 300.5 is the first version that raises the rows. 350.1 shows that the major number decides
    // first: its minor 1 is below 5, yet the rows are raised.
    for (const TCase& c : {TCase{{300, 4}, false}, TCase{{300, 5}, true}, TCase{{350, 1}, true}}) {
        SkinEngineManager()->SetSkinVersion(c.Version);
        view->Resources()->SkinSwitches()->SetSize(16, 200);
        view->Resources()->SkinSwitches()->SetFrameCount(2);
        // The switch image and the version were changed directly, so the painter is told to work
        // out its line height again before it is read.
        view->Painter()->Changed();
        // Compares two truth values: the line height must be exactly the switch height of 200 in
        // the raised cases and something else for 300.4.
        EXPECT_EQ(view->Painter()->ItemLineHeight == 200, c.Raised);
        // Empties the switch image, so the next version starts without the tall one.
        view->Resources()->SkinSwitches()->Clear();
    }
}

} // namespace
} // namespace v3
