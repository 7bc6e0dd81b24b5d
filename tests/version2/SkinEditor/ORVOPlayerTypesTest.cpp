/*
 * Tests the player's data and drawing types one at a time: the playlist entry, the rating stars
 * and the editor theme. Entries are filled through their setters and watched through OnChange and
 * the flags that a change sets or drops. The stars depend on order, because Draw records the
 * rectangle that hit testing, hovering and clicking work with, so the tests draw into a memory
 * bitmap first. Tests that need running units start and stop them on their own, as no fixture does
 * it for them.
 */
#include "version2/SkinEditor/ORVOPlayerTypes.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Cursors.h"
#include "tests/support/TestEvents.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestOwned.h"
#include "version2/SkinEditor/ORVOPlaylists.h"
#include "version2/SkinEditor/ORVOVirtualFiles.h"

namespace v2 {
namespace {

TEST(ORVOPlaylistEntryTest, SetTagIsSilentOnlyWhenTheTextIsStored)
{
    TORVOPlaylistEntry entry;
    Integer changes = 0;
    TEventFunction<TNotifyEvent> counter([&](TObject*) { ++changes; });
    entry.OnChange = counter.Event();
    // A marker value: if it is 0 afterwards the entry dropped its cache, and if it is still 7 the
    // cache was left alone.
    entry.CacheValue = 7;
    entry.SetTag(etArtist, u"Band");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(entry.CacheValue, 0) << "a changed tag drops the cache";
    entry.CacheValue = 7;
    entry.SetTag(etArtist, u"Band");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(entry.CacheValue, 7);
    entry.SetTag(etArtist, u"band");
    EXPECT_EQ(changes, 2) << "the comparison is exact";
    // Clearing a stored tag is a change like any other and raises the event.
    entry.SetTag(etArtist, u"");
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(entry.GetTag(etArtist), u"");
}

TEST(ORVOPlaylistEntryTest, FileNamesAndDisplayTitles)
{
    TORVOPlaylistEntry entry(u"/music/Some Song.mp3");
    EXPECT_TRUE(entry.HasFlag(pefNeedsReading));
    EXPECT_FALSE(entry.HasFlag(pefURL));
    // With no title tag the title is the file name without its folder and extension.
    EXPECT_EQ(entry.GetDisplayTitle(etTitle), u"Some Song");
    // Set by hand so that the next steps show whether a new name drops what was known about the
    // old file.
    entry.SetFlag(pefFileState, true);
    entry.SetFileName(u"/MUSIC/some song.MP3");
    EXPECT_EQ(entry.FileName(), u"/music/Some Song.mp3") << "another letter case changes nothing";
    EXPECT_TRUE(entry.HasFlag(pefFileState));
    entry.SetFileName(u"ftp://host/a.mp3");
    EXPECT_TRUE(entry.HasFlag(pefURL));
    EXPECT_FALSE(entry.HasFlag(pefFileState));
    // An address is shown whole, with no folder or extension cut off; a title tag, once set, comes
    // before either form.
    EXPECT_EQ(entry.GetDisplayTitle(etTitle), u"ftp://host/a.mp3");
    entry.SetTag(etTitle, u"Named");
    EXPECT_EQ(entry.GetDisplayTitle(etTitle), u"Named");
}

TEST(ORVOPlaylistEntryTest, AFileNameWithATildeIsAnOrdinaryName)
{
    TTestFolder folder;
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // entry looks at it. The name has the look of a Windows short name, which must not be
    // expanded.
    std::ofstream(folder.Native("Mix~1.mp3")).put('x');
    TORVOPlaylistEntry entry(folder.Path("Mix~1.mp3"));
    EXPECT_EQ(entry.FileName(), folder.Path("Mix~1.mp3"));
    entry.SetFileName(folder.Path("mix~2.mp3"));
    EXPECT_EQ(entry.FileName(), folder.Path("mix~2.mp3")) << "a missing file keeps its name";
}

TEST(ORVOPlaylistEntryTest, AssignCopiesTheDisplayTitleAndClearKeepsTheName)
{
    TORVOPlaylistEntry source(u"/music/Track.mp3");
    source.SetTag(etArtist, u"Artist");
    source.SetTag(etTrack, u"1/12");
    source.SetValue(evBitrate, 192);
    source.SetFlag(pefNeedsReading, false);
    source.OwnerValue = 5;
    TORVOPlaylistEntry copy;
    copy.Assign(&source);
    // The source has no title tag. What is copied is the title it displays, taken from its file
    // name.
    EXPECT_EQ(copy.GetTag(etTitle), u"Track") << "the display title becomes the title tag";
    EXPECT_EQ(copy.GetTag(etArtist), u"Artist");
    EXPECT_EQ(copy.GetTag(etTrack), u"1/12");
    EXPECT_EQ(copy.GetValue(evBitrate), 192);
    EXPECT_FALSE(copy.HasFlag(pefNeedsReading));
    EXPECT_EQ(copy.OwnerValue, 5);
    EXPECT_EQ(copy.FileName(), source.FileName());
    // Attached after the first Assign, so the counter sees the clearing alone.
    Integer changes = 0;
    TEventFunction<TNotifyEvent> counter([&](TObject*) { ++changes; });
    copy.OnChange = counter.Event();
    copy.Assign(nullptr);
    // Assigning null clears tags, values and OwnerValue but raises the event once, not once per
    // field; the file name stays.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(copy.GetTag(etArtist), u"");
    EXPECT_EQ(copy.GetValue(evBitrate), 0);
    EXPECT_EQ(copy.OwnerValue, 0);
    EXPECT_EQ(copy.FileName(), source.FileName());
}

TEST(ORVOPlaylistEntryTest, TheVirtualFilesManagerGivesTheDisplayPath)
{
    class TInside : public TORVO2VirtualFileHandler {
    public:
        bool Accepts(const UnicodeString& APath) override { return APath.ends_with(u":2"); }
        UnicodeString DisplayPath(const UnicodeString&) override { return u"/sheets/Second Song.flac"; }
    };
    StartUnits({&ORVOPlaylistsUnit});
    VirtualFilesManager()->Add(New<TInside>());
    TORVOPlaylistEntry entry(u"/sheets/album.cue:2");
    // The title comes from the handler's display path, again without folder and extension, while
    // FileName keeps the path ending in :2.
    EXPECT_EQ(entry.GetDisplayTitle(etTitle), u"Second Song");
    EXPECT_TRUE(VirtualFilesManager()->IsVirtual(entry.FileName()));
    StopUnits();
}

class ORVORatingStarsTest : public ::testing::Test {
protected:
    // Draws the stars once into a memory picture so they know their place.
    void DrawAt(TORVORatingStars& AStars, Integer X)
    {
        HDC dc = CreateCompatibleDC(0);
        BITMAPINFO info{};
        info.bmiHeader = InitBitmapInfoHeader32(200, 40);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, 0, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        AStars.Draw(dc, X, 0);
        // GDI does not delete a bitmap that is still selected into a device context, so the old
        // one goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST_F(ORVORatingStarsTest, TheBuiltInPictureHasFourFrames)
{
    TORVORatingStars stars(nullptr);
    EXPECT_EQ(stars.Picture()->FrameCount(), 4);
    // The picture holds its four frames side by side, and five stars of one frame's width are
    // drawn.
    EXPECT_EQ(stars.GetWidth(), stars.Picture()->Width() / 4 * 5);
    EXPECT_GT(stars.GetHeight(), 0);
    TDrelvoBitmap32 narrow;
    narrow.SetSize(22, 10);
    stars.SetPicture(&narrow);
    // The fraction is dropped at the end: a frame is 5.5 wide, five of them are 27.5, and 27
    // remains.
    EXPECT_EQ(stars.GetWidth(), 27) << "22 / 4 truncated, times 5";
    TDrelvoBitmap32 empty;
    stars.SetPicture(&empty);
    EXPECT_EQ(stars.GetWidth(), stars.Picture()->Width() / 4 * 5);
    // After an empty picture the stars still report four frames, so they are not left without
    // anything to draw.
    EXPECT_EQ(stars.Picture()->FrameCount(), 4);
}

TEST_F(ORVORatingStarsTest, ValuesUnderThePointerRoundHalvesToEven)
{
    TORVORatingStars stars(nullptr);
    TDrelvoBitmap32 picture;
    picture.SetSize(88, 10); // 110 wide as five stars
    stars.SetPicture(&picture);
    EXPECT_EQ(stars.ValueAt(50), 0) << "before drawing the stars have no place";
    DrawAt(stars, 0);
    ASSERT_EQ(stars.DrawnRect().Width(), 110);
    // The values follow x / 20, where 20 is the width of 110 divided by 5.5, so the steps are a
    // little narrower than a star of 22. Halves go to the even number: 10 gives 0.5 and so 0, 30
    // gives 1.5 and so 2, 90 gives 4.5 and so 4. Results outside 0 to 5 are clamped, as 110 gives
    // 5.5, rounded to 6 and cut to 5.
    const std::pair<Integer, Integer> cases[] = {{0, 0},  {10, 0}, {11, 1}, {29, 1},  {30, 2},
                                                 {90, 4}, {91, 5}, {110, 5}, {-20, 0}, {500, 5}};
    for (const auto& [x, value] : cases)
        EXPECT_EQ(stars.ValueAt(x), value) << x;
}

TEST_F(ORVORatingStarsTest, ClicksInsideSetTheValueAndTellEvenWithoutChange)
{
    TORVORatingStars stars(nullptr);
    // Drawn from x 10, which leaves room on the left for a click that misses.
    DrawAt(stars, 10);
    std::vector<Integer> told;
    TEventFunction<TORVORatingStarsChange> listener([&](TObject*, Integer AValue) { told.push_back(AValue); });
    stars.OnChange = listener.Event();
    stars.Click(5, 5);
    EXPECT_TRUE(told.empty()) << "a click outside changes nothing";
    const TRect r = stars.DrawnRect();
    // The right side of a rectangle is exclusive, so Right - 1 is the last column that still hits.
    stars.Click(r.Right - 1, r.Top + 1);
    stars.Click(r.Right - 1, r.Top + 1);
    EXPECT_EQ(told, (std::vector<Integer>{5, 5}));
    EXPECT_EQ(stars.Value(), 5);
    EXPECT_TRUE(stars.MouseMove(r.Left, r.Top));
    // The left column is inside and yet gives 0, which is how a rating can be taken back with the
    // pointer.
    EXPECT_EQ(stars.HoverValue(), 0);
    EXPECT_FALSE(stars.MouseMove(r.Left - 1, r.Top));
}

TEST_F(ORVORatingStarsTest, EachStarShowsItsFrame)
{
    // A picture whose four frames are told apart by their red channel.
    TDrelvoBitmap32 picture;
    picture.SetSize(4, 1);
    // The red values are 10, 70, 130 and 190, so a drawn pixel leads back to its frame: (130 - 10)
    // / 60 = 2.
    for (Integer frame = 0; frame < 4; ++frame)
        picture.Pixels()[frame] = TMyPixel{0, 0, Byte(10 + 60 * frame), 255};
    TORVORatingStars stars(nullptr);
    stars.SetPicture(&picture);
    HDC dc = CreateCompatibleDC(0);
    BITMAPINFO info{};
    // One pixel per star; the negative height makes the bitmap top-down.
    info.bmiHeader = InitBitmapInfoHeader32(5, -1);
    TMyPixel* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), 0, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto frames = [&] {
        stars.Draw(dc, 0, 0);
        // GDI may hold drawing calls back in a batch, so they are flushed before the bits are read
        // directly.
        GdiFlush();
        std::vector<Integer> result;
        for (Integer i = 0; i < 5; ++i)
            result.push_back((bits[i].rgbRed - 10) / 60);
        return result;
    };
    stars.SetValue(2);
    // Frame 1 is a star within the value and frame 0 one beyond it. This call also draws the stars
    // for the first time, which the pointer test below relies on.
    EXPECT_EQ(frames(), (std::vector<Integer>{1, 1, 0, 0, 0}));
    stars.MouseMove(3, 0);
    EXPECT_EQ(frames(), (std::vector<Integer>{2, 2, 2, 0, 0})) << "the hover value shows while inside";
    stars.HoverHighlight = false;
    // The pointer is still inside, but without highlighting the stored value of 2 shows again.
    EXPECT_EQ(frames(), (std::vector<Integer>{1, 1, 0, 0, 0}));
    stars.SetEnabled(false);
    // Disabled stars all use frame 3, whatever the value.
    EXPECT_EQ(frames(), (std::vector<Integer>{3, 3, 3, 3, 3}));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(ORVOCustomThemeTest, TheEditorThemeHasItsHeaderAndColours)
{
    TOwned<TORVOCustomTheme> theme(New<TORVOCustomTheme>(nullptr));
    EXPECT_EQ(theme->FormHeaderTextSize(), 15);
    EXPECT_EQ(theme->GetColor(tcFormHeaderShadow), TColor(0x000000));
    // TColor keeps red in the lowest byte, so 0x008AFF is red 255, green 138, blue 0, an orange;
    // likewise 0x000080 below is a dark red.
    EXPECT_EQ(theme->GetColor(tcFormHeaderText), TColor(0x008AFF));
    EXPECT_EQ(theme->GetColor(tcContent), TColor(0xE0DFE3));
    EXPECT_EQ(theme->GetColor(tcGroupCaption), TColor(0x000080));
    EXPECT_FALSE(theme->GetElement(0)->Empty()) << "the built-in theme data was read";
}

TEST(ORVOCustomThemeTest, InstallingTakesTheSystemCursors)
{
    StartUnits({&FormsUnit, &DrelvoEngineUnit});
    InstallPlayerSystemTypes();
    // Installing replaces the editor's theme as well as the cursors.
    EXPECT_NE(dynamic_cast<TORVOCustomTheme*>(EditorTheme()), nullptr);
    // Compares the shape behind each Screen cursor with the system's own, so a cursor drawn by the
    // program would fail here.
    EXPECT_EQ(CursorShape(Screen->Cursors(crHandPoint)), IDC_HAND);
    EXPECT_EQ(CursorShape(Screen->Cursors(crSizeNESW)), IDC_SIZENESW);
    EXPECT_EQ(CursorShape(Screen->Cursors(crAppStart)), IDC_APPSTARTING);
    StopUnits();
}

} // namespace
} // namespace v2
