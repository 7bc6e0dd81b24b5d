// The playlist view with two groups, a queued, a playing, a selected, a
// dead and an address row, shown on a layered window of a real X display:
// the sample a person looks at (ORVO_SCREENSHOT_DIR keeps it) and the
// screen showing the rows' colours. Runs with ORVO_BACKEND=x11 on the
// display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestFolder.h"
#include "tests/support/X11TestSupport.h"
#include "tests/version3/SkinEngine/PYX.PlaylistControlsTestSupport.h"
#include "tests/version3/SkinEngine/PYX.AnimatedControlsTestSupport.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/NUX/NUX.Threading.Tasks.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/Services/Files/ORVO.FileManager.StatisticsLib.h"
#include "version3/Services/Playlists/ORVO.Playlists.Storage.Helpers.h"
#include "version3/Services/Playlists/ORVO.Playlists.Types.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.Navigator.h"
#include "version3/SkinEngine/PYX.Controls.Playlist.h"
#include "version3/SkinEngine/PYX.Manager.h"

using namespace v3;

namespace {

// Each test builds a playlist, lays a view out on the stage and paints it into a bitmap, which a
// layered window puts on the display. The checks then read the screen itself, so a pixel of the
// view is looked up at its own coordinates plus 100, the window's left and top.
class PYXPlaylistViewX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // This comes before any unit starts, so a skipped test touches no display. GoogleTest
        // still calls TearDown after a skip, where the two resets then meet null pointers.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit});
        // The file manager, which keeps marks with a statistics library.
        StartUnits({&NUXThreadingUnit, &ORVOCoreMessagesUnit, &ORVOCoreUnit, &ORVOCoreAdaptersImagesUnit, &QEMCoreUnit,
                    &ORVOTagLibraryServiceUnit, &ORVOFileManagerBridgeUnit, &ORVOFileManagerUnit});
        const Integer kinds[] = {1};
        CoreConfigInitialize(Folder.Dir(), kinds, 0);
        // The rectangle is 320 x 300, the size of the bitmap in Show and of the views the tests
        // add.
        Stage = std::make_unique<TPYXControlsStage>(TRect{100, 100, 420, 400});
        StartUnits({&NUXThreadingTasksUnit, &ORVOPlaylistsSettingsUnit, &ORVOPlaylistsStorageUnit,
                    &ORVOPlaylistsControllerUnit, &PYXManagerUnit});
    }
    void TearDown() override
    {
        // The window and the stage go before the units stop. Left to the destructors, they would
        // outlive the units, because the fixture's members are destroyed only after TearDown.
        Window.reset();
        Stage.reset();
        StopUnits();
        CoreFinalize();
    }

    // The host's controls painted and shown at (100, 100) until the next
    // Show, and kept in a screenshot.
    void Show(const char* AShot)
    {
        // The bitmap starts as an opaque dark blue, so a part the controls leave unpainted shows
        // as that colour and not as a row.
        TTestSurface sample(320, 300);
        sample.Fill(Argb(0xFF, 0x28, 0x30, 0x40));
        TCanvas canvas;
        canvas.SetHandle(sample.DC);
        Stage->Host->Layout()->Paint(&canvas);
        // The canvas only borrows the surface's DC and gives it up here, before the window is made
        // from the surface.
        canvas.SetHandle(0);
        Window = std::make_unique<TLayeredSample>(sample, 100, 100);
        // A failed ASSERT returns from this helper only, and the test body goes on to its pixel
        // checks.
        ASSERT_TRUE(Window->Updated);
        X11Screenshot(AShot);
    }

    // Declared first and so destroyed last, after the stage and the window.
    TTestFolder Folder;
    std::unique_ptr<TPYXControlsStage> Stage;
    std::unique_ptr<TLayeredSample> Window;
};

TEST_F(PYXPlaylistViewX11Test, GroupsAndEveryKindOfRowOnALayeredWindow)
{
    TORVOPlaylistController* controller = PlaylistController();
    TORVOPlaylistStorage* storage = controller->AddStorage(u"Evening", true);
    TORVOPlaylistSettings* settings = storage->Settings();
    // The two default flags are cleared first, so that the storage's own grouping and view
    // settings count, not shared ones.
    settings->SetFlag(psfDefaultGrouping, false);
    settings->SetFlag(psfDefaultView, false);
    settings->SetFlag(psfGroupItems, true);
    // Grouping by this line yields one group for each album, hence the two headers counted below.
    settings->GroupFormatLine = u"%A";
    struct TRow {
        const char16_t* File;
        const char16_t* Album;
        const char16_t* Title;
        Cardinal Duration;
    };
    // Three rows for each album. With the headers, the view's rows are: 0 header, 1 to 3 the blue
    // items, 4 header, 5 to 7 the red ones. Storage indexes leave the headers out, so item 3 is
    // view row 5.
    const TRow rows[] = {
        {u"/music/a1.mp3", u"Blue Album", u"Opening", 185000},  {u"/music/a2.mp3", u"Blue Album", u"Queued", 242000},
        {u"/music/a3.mp3", u"Blue Album", u"Playing", 3605000}, {u"/music/b1.mp3", u"Red Album", u"Selected", 61000},
        {u"/music/b2.mp3", u"Red Album", u"Gone", 90000},       {u"http://stream.local/live", u"Red Album", u"Live", 0},
    };
    for (const TRow& row : rows) {
        TORVOPlaylistItem* item = storage->AddItem(row.File, nullptr, -1);
        item->SetAlbum(row.Album);
        item->SetTitle(row.Title);
        item->StreamInfo.Duration = row.Duration;
    }
    storage->GetItem(4)->SetFlag(pifDead, true);
    storage->GetItem(5)->SetFlag(pifURL, true);
    storage->GetItem(3)->SetSelected(1);
    // Regrouping waits until the albums are set, since AddItem was given only the file name and
    // the groups depend on the album.
    storage->RegroupItems();
    storage->UpdatePlaybackQueue(true, false);
    controller->SetActiveStorage(storage);

    TPYXTestHost* host = Stage->Host.get();
    auto* view = host->AddControl<TORVOPlaylistView>(Stage->Container, {0, 0, 320, 300});
    view->Resources()->SetItemBackgroundColor(0xFFE8E8E8);
    view->Resources()->SetItemBackgroundColor2(0xFFD8D8E0);
    // A TColor holds red in its low byte, so this is a dark red, while the background colours
    // above are ARGB.
    view->Resources()->SetItemTextColorDead(TColor(0x0000C0));
    storage->SetPlayingItem(storage->GetItem(2));
    controller->Queue()->Add({storage->GetItem(1)});
    // The layout is computed after the playing and queued items are set; the row bounds and the
    // queue column read below come from it.
    host->Realign();

    Show("v3-skin-playlist");

    // Near the right end of a row, clear of its texts.
    auto rowColour = [&](Integer ARow) {
        // Two pixels in from the right edge and halfway down the row, moved by the window's
        // origin.
        const TRect r = view->ViewItems()->GetItem(ARow)->Bounds();
        return ScreenPixel(100 + r.Right - 2, 100 + (r.Top + r.Bottom) / 2);
    };
    EXPECT_EQ(view->ViewItems()->Count(), 8) << "two headers, six items";
    EXPECT_EQ(rowColour(1), 0xE8E8E8u) << "an even row";
    EXPECT_EQ(rowColour(2), 0xD8D8E0u) << "an odd row";
    EXPECT_EQ(rowColour(3), 0x808080u) << "playing";
    EXPECT_EQ(rowColour(5), 0xA6CAF0u) << "selected";
    EXPECT_GT(view->ItemViewInfo()->QueueRect.Width(), 0) << "the queue column";
    // Two pixels inside the bottom right corner of the 320 x 300 view, which the eight rows do not
    // reach.
    EXPECT_EQ(ScreenPixel(100 + 318, 100 + 298), 0xAAAAAAu) << "the background below the rows";
}

// Every file has 2.5, those a user marked 4.
class TFixedMarks : public TNUXInterfacedObject, public virtual IORVOFileStatisticsLibrary {
    DECLARE_CLASS(TFixedMarks, TNUXInterfacedObject)
public:
    bool FileGetMark(const UnicodeString& AFileName, Single& AMark, bool& AIsSetByUser) override
    {
        // The mark depends on the file name alone: "/music/User.mp3" gets 4 and counts as set by
        // the user, "/music/Half.mp3" gets 2.5.
        AIsSetByUser = AFileName.find(u"User") != UnicodeString::npos;
        AMark = AIsSetByUser ? 4.0f : 2.5f;
        return true;
    }
    bool FileGetStats(const UnicodeString&, TORVOFileStatistics&) override { return false; }
    void FileSetMark(const UnicodeString&, Single) override {}
};
IMPLEMENT_CLASS(TFixedMarks, [](TClassBuilder<TFixedMarks>& c) { c.Implements<IORVOFileStatisticsLibrary>(); })

TEST_F(PYXPlaylistViewX11Test, MarksShowAsStarsFilledToTheMark)
{
    TComPtr<TFixedMarks> marks(New<TFixedMarks>());
    // The library is in place before the items are added and is taken out again at the end, before
    // the local reference to it goes.
    FileManagerInstance()->SetStatisticsLibrary(marks.Get());
    TORVOPlaylistStorage* storage = PlaylistController()->AddStorage(u"Stars", true);
    storage->Settings()->SetFlag(psfDefaultGrouping, false);
    // Without groups there are no headers, so view row 0 is the first item added.
    storage->Settings()->SetFlag(psfGroupItems, false);
    storage->Settings()->SetFlag(psfDefaultView, false);
    storage->Settings()->SetFlag(psfShowSecondLine, false);
    for (const char16_t* title : {u"Half", u"User"})
        storage->AddItem(u"/music/" + UnicodeString(title) + u".mp3", nullptr, -1)->SetTitle(title);
    // 12-pixel stars: grey empty, yellow filled, green set by the user.
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(36, 12);
    const Cardinal colours[] = {0xFF808080, 0xFFFFD000, 0xFF00B000};
    // Column 11 of each star stays transparent as a gap. For x = 17, 17 % 12 is 5 and 17 / 12 is
    // 1, so the pixel is yellow; x = 23 gives 11 and stays empty.
    for (Integer y = 0; y < 12; ++y)
        for (Integer x = 0; x < 36; ++x)
            static_cast<Cardinal*>(picture.ScanLine(y))[x] = x % 12 == 11 ? 0 : colours[x / 12];
    TPYXTestHost* host = Stage->Host.get();
    auto* view = host->AddControl<TORVOPlaylistView>(Stage->Container, {0, 0, 320, 300});
    view->Resources()->SkinMarks()->LoadFromBitmap(&picture);
    // Three frames cut the 36-pixel strip into stars of 12.
    view->Resources()->SkinMarks()->SetFrameCount(3);
    view->Resources()->SetItemBackgroundColor(0xFFE8E8E8);
    SkinEngineManager()->SetSkinVersion({350, 0});
    host->Realign();
    Show("v3-skin-playlist-marks");

    const TRect band = view->ItemViewInfo()->MarksRect;
    // Five stars of 12 pixels. The offsets below rely on this width, so the test stops if it
    // differs.
    ASSERT_EQ(band.Width(), 60);
    // The marks rectangle is relative to its row, so the row's corner is added to it; AX counts
    // from the first star's left edge.
    auto star = [&](Integer ARow, Integer AX) {
        const TRect row = view->ViewItems()->GetItem(ARow)->Bounds();
        return ScreenPixel(100 + row.Left + band.Left + AX, 100 + row.Top + (band.Top + band.Bottom) / 2);
    };
    EXPECT_EQ(star(0, 5), 0xFFD000u) << "the first star filled";
    // A mark of 2.5 fills 2.5 * 12 = 30 pixels: offset 27 lies inside, offset 33 beyond.
    EXPECT_EQ(star(0, 2 * 12 + 3), 0xFFD000u) << "half of the third";
    EXPECT_EQ(star(0, 2 * 12 + 9), 0x808080u) << "and its other half empty";
    // A mark of 4 fills 48 pixels, so offset 41 is green and offset 53, in the fifth star, is
    // grey.
    EXPECT_EQ(star(1, 3 * 12 + 5), 0x00B000u) << "a user's mark in its own frame";
    EXPECT_EQ(star(1, 4 * 12 + 5), 0x808080u);
    FileManagerInstance()->SetStatisticsLibrary(nullptr);
}

TEST_F(PYXPlaylistViewX11Test, TheFocusAndTheDropIndicatorShowOnTheirRows)
{
    TORVOPlaylistController* controller = PlaylistController();
    TORVOPlaylistStorage* storage = controller->AddStorage(u"Night", true);
    storage->Settings()->SetFlag(psfDefaultGrouping, false);
    storage->Settings()->SetFlag(psfGroupItems, false);
    storage->Settings()->SetFlag(psfDefaultView, false);
    storage->Settings()->SetFlag(psfShowSecondLine, false);
    for (const char16_t* title : {u"One", u"Two", u"Three", u"Four"}) {
        TORVOPlaylistItem* item = storage->AddItem(u"/music/" + UnicodeString(title) + u".mp3", nullptr, -1);
        item->SetTitle(title);
    }
    controller->SetActiveStorage(storage);
    TPYXTestHost* host = Stage->Host.get();
    auto* view = host->AddControl<TORVOPlaylistView>(Stage->Container, {0, 0, 320, 300});
    view->Resources()->SetItemBackgroundColor(0xFFE8E8E8);
    view->Resources()->SetFocusRectColor(0xFF000000);
    // The drop line is expected in this colour: 0x0000C0 as a TColor is 0xC00000 on the screen.
    view->Resources()->ItemLine1Font(prsNormal)->SetColor(TColor(0x0000C0)); // red
    host->Realign();
    TORVOPlaylistViewNavigator* navigator = view->Navigator();
    navigator->SelectOnly(view->ViewItems()->GetItem(0), 3);
    // Item 3 dragged below item 1.
    TORVOPlaylistDragDropHelper* helper = navigator->DragDropHelper();
    helper->PrepareDrag(view->ViewItems()->GetItem(3));
    helper->SetState(pdsDragging);
    const TRect second = view->ViewItems()->GetItem(1)->Bounds();
    // The helper must be dragging already, and the bounds come from the layout above. Two pixels
    // above the row's bottom edge lies in its lower part, so the drop goes below it.
    helper->CalculateDropInfo({100, second.Bottom - 2});
    ASSERT_EQ(helper->DropPosition(), pdpBelow);

    Show("v3-skin-playlist-drop");

    // The line covers Bottom - 2 and Bottom - 1, and the next check finds the background at Bottom
    // - 3.
    EXPECT_EQ(ScreenPixel(100 + second.Right - 3, 100 + second.Bottom - 1), 0xC00000u) << "the drop line below";
    // An odd row has no fill of its own here: the view's background.
    EXPECT_EQ(ScreenPixel(100 + second.Right - 3, 100 + second.Bottom - 3), 0xAAAAAAu) << "two pixels high";
    // The focus rectangle's dots along the focused row's top.
    const TRect first = view->ViewItems()->GetItem(0)->Bounds();
    const TRect focus = view->ItemViewInfo()->FocusRect;
    Integer dots = 0;
    // Ten pixels, starting 4 in from the corner, are searched for black. A dotted line colours
    // about every other one, so 4 is a lenient minimum.
    for (Integer x = first.Left + focus.Left + 4; x < first.Left + focus.Left + 14; ++x)
        dots += ScreenPixel(100 + x, 100 + first.Top + focus.Top) == 0 ? 1 : 0;
    EXPECT_GE(dots, 4) << "the focused row";
    EXPECT_EQ(ScreenPixel(100 + first.Right - 3, 100 + first.Top + 3), 0xA6CAF0u) << "and selected";
    helper->SetState(pdsIdle);
}

} // namespace
