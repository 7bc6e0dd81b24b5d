// The playlist view: its [Playlist] section read and written back, the
// defaults of a section without alphas, the sample rows over a colour or a
// wallpaper, and the built-in stars for an empty rating picture.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/DesignFrameTestSupport.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEPlaylist.h"

namespace v2 {
namespace {

// Drives one playlist view through loading, painting, editing and saving. Skin text is built as an
// ini string and wrapped in a package, and the view loads from that package's info. From there a
// test reads the view's properties, samples painted pixels, or saves the view into a new skin and
// reads the result back. The table below serves as both input and expected output, so its values
// must be spelled exactly as the view writes them.
constexpr std::pair<const char16_t*, const char16_t*> TemplateKeys[] = {
    {u"Header", u"Tahoma,1154559,12,2"}, {u"ActHdr", u"Tahoma,16777215,12,0"}, {u"NrmHdr", u"Tahoma,13421772,12,0"},
    {u"SelHdr", u"Tahoma,16777215,12,0"}, {u"Act", u"Tahoma,12632256,11,0"},  {u"Nrm", u"Tahoma,10066329,11,0"},
    {u"Sel", u"Tahoma,12632256,11,0"},    {u"BK", u"2105376"},                 {u"SBK", u"4210752"},
    {u"ABK", u"3158064"},                 {u"DC", u"255"},                     {u"Overlay", u"16777215"},
    {u"OverlayAlpha", u"200"},            {u"SelectionAlpha", u"255"},
};

// Builds a section holding just the given keys, in their order; {BK, 1} gives "[Playlist]", then
// "BK=1", each ended by CR LF. A key left out is absent, not empty, which is what makes the view
// fall back to a default.
std::u16string PlaylistSection(std::initializer_list<std::pair<const char16_t*, const char16_t*>> AKeys)
{
    std::u16string text = u"[Playlist]\r\n";
    for (auto [key, value] : AKeys)
        text += std::u16string(key) + u"=" + value + u"\r\n";
    return text;
}

class V2DesignPlaylistTest : public TElementsTest {
protected:
    // The base fixture goes first because Host comes from it. Alignment is switched off before the
    // bounds are set, so the view keeps the 300 by 200 size that the pixel positions in RowIs rely
    // on.
    void SetUp() override
    {
        TElementsTest::SetUp();
        Host->SetBounds(0, 0, 300, 500);
        Playlist = Make<TORVOSEPlaylist>(u"Playlist");
        Playlist->SetAlign(alNone);
        Playlist->SetBounds(0, 0, 300, 200);
    }

    // Whether the row's edges, beside its text and stars, are AColor.
    ::testing::AssertionResult RowIs(Integer ARow, Cardinal AColor)
    {
        // Repainting and pumping first lets a test change a property directly and call RowIs
        // straight after.
        Playlist->Repaint();
        Pump();
        const TImageData image = Headless().WindowImage(HWND(Playlist->Handle()));
        // Rows are 26 pixels high and the first starts at 17, so row 1 covers 43 to 68 and row 3
        // covers 95 to 120.
        const Integer top = 4 + 13 + ARow * 26;
        for (Integer y = top; y < top + 26; ++y)
            for (Integer x : {4, 5, 294, 295})
                if (const Cardinal pixel = image.Pixels[size_t(y * image.Width + x)] & 0xFFFFFFu; pixel != AColor)
                    return ::testing::AssertionFailure() << std::hex << pixel << " at " << std::dec << x << "," << y;
        return ::testing::AssertionSuccess();
    }

    TORVOSEPlaylist* Playlist = nullptr;
};

TEST_F(V2DesignPlaylistTest, TheSectionIsWrittenBackWithTheSameFourteenKeysWhateverTheName)
{
    std::u16string ini = u"[Playlist]\r\n";
    for (auto [key, value] : TemplateKeys)
        ini += std::u16string(key) + u"=" + value + u"\r\n";
    auto package = SkinPackage(ini);
    Playlist->LoadFromSkin(package->Info());
    EXPECT_EQ(Playlist->Font(pfHeader)->Name(), u"Tahoma");
    EXPECT_TRUE(Playlist->Font(pfHeader)->Style().Contains(fsBold));
    // Renamed between loading and saving, to show that the section name does not follow the
    // component's name.
    Playlist->SetName(u"PlaylistClone1");

    TSavedSkin saved({Playlist});
    TORVOStringListW keys;
    saved.Package->Info()->Ini()->ReadSection(u"Playlist", &keys);
    EXPECT_EQ(keys.Count(), 14);
    for (auto [key, value] : TemplateKeys)
        EXPECT_EQ(saved.Value(u"Playlist", key), value) << StringToUtf8(key);
    EXPECT_FALSE(saved.HasSection(u"PlaylistClone1"));
    EXPECT_TRUE(saved.HasFile("PlaylistRating.bmp")) << "the built-in stars";
}

TEST_F(V2DesignPlaylistTest, ASectionWithoutAlphasLoadsTheirDefaults)
{
    EXPECT_EQ(Playlist->OverlayAlpha, 200);
    EXPECT_EQ(Playlist->SelectionAlpha, 0) << "until a skin loads";
    // BK alone is enough for the section to exist; SelectionAlpha then goes from 0 to 255 although
    // no key sets it.
    auto package = SkinPackage(PlaylistSection({{u"BK", u"1"}}));
    Playlist->LoadFromSkin(package->Info());
    EXPECT_EQ(Playlist->OverlayAlpha, 200);
    EXPECT_EQ(Playlist->SelectionAlpha, 255);
    EXPECT_EQ(Playlist->Overlay.Color, TColor(0xFFFFFF));
    EXPECT_EQ(Playlist->Background.Color, TColor(1));
}

TEST_F(V2DesignPlaylistTest, RowBackgroundsOverAColourAndOverAWallpaper)
{
    // Text in the list's colour, so only the row backgrounds show.
    const std::u16string font = u"Tahoma,2105376,12,0";
    // Skin colours hold red in the low byte and pixels hold it in the high one: SBK=16711680 is
    // 0xFF0000 and shows as pixel 0x0000FF. OverlayAlpha=0 keeps the overlay from tinting the
    // wallpaper. SelectionAlpha=3 has no effect over the plain colour, where the selected row is
    // still solid.
    const std::u16string ini = u"[Playlist]\r\nBK=2105376\r\nSBK=16711680\r\nABK=255\r\nDC=2105376\r\n"
                               u"OverlayAlpha=0\r\nSelectionAlpha=3\r\n" +
                               [&] {
                                   std::u16string fonts;
                                   for (const char16_t* key : {u"Header", u"ActHdr", u"NrmHdr", u"SelHdr", u"Act",
                                                               u"Nrm", u"Sel"})
                                       fonts += std::u16string(key) + u"=" + font + u"\r\n";
                                   return fonts;
                               }();
    auto plain = SkinPackage(ini);
    Playlist->LoadFromSkin(plain->Info());
    Host->Show();
    EXPECT_TRUE(RowIs(0, 0x202020u)) << "the normal row";
    EXPECT_TRUE(RowIs(3, 0x202020u)) << "the missing file";
    EXPECT_TRUE(RowIs(1, 0x0000FFu)) << "the selected row";

    // The wallpaper is as large as the view, so it lies behind each sampled row.
    auto papered = SkinPackage(ini, {{"PlaylistWallpaper.bmp", PlainPicture(300, 200, TColor(0x00C000))}});
    Playlist->LoadFromSkin(papered->Info());
    EXPECT_TRUE(RowIs(0, 0x00C000u)) << "the wallpaper shows through";
    EXPECT_TRUE(RowIs(1, 0x00C000u)) << "a selection alpha below 6 draws nothing";
    Playlist->SelectionAlpha = 255;
    EXPECT_TRUE(RowIs(1, 0x0000FFu));
    EXPECT_TRUE(RowIs(3, 0x00C000u));
}

TEST_F(V2DesignPlaylistTest, EmptyingTheRatingPictureShowsTheBuiltInStars)
{
    // Compared as one string, so the order of the rows counts as well as their names.
    EXPECT_EQ(Rows(Playlist), "ColorBkg,ColorSelected,ColorPlayed,ColorDeadLink,OverlayAlpha,OverlayColor,"
                              "SelectionAlpha,SkinSwitchOn,SkinSwitchOff,SkinRatingStars,SkinWallpaper,"
                              "FontMainNormal,FontMainSelected,FontMainPlayed,FontSubNormal,FontSubSelected,"
                              "FontSubPlayed,FontHeader");
    SetPicture(Playlist->RatingStars(), 40, 10);
    Row(u"SkinRatingStars")->Apply();
    // The sample strip is drawn from the picture but is not the picture itself: 40 pixels wide in,
    // 50 out.
    EXPECT_EQ(Playlist->SampleStars()->GetWidth(), 50);

    Playlist->RatingStars()->Clear();
    Row(u"SkinRatingStars")->Apply();
    EXPECT_EQ(Playlist->RatingStars()->Width(), 64) << "the built-in stars, at once";
    EXPECT_EQ(Playlist->RatingStars()->Height(), 16);
    TSavedSkin saved({Playlist});
    EXPECT_TRUE(saved.HasFile("PlaylistRating.bmp"));
    EXPECT_EQ(saved.Value(u"PlaylistRating", u"StretchMode"), u"0");
}

} // namespace
} // namespace v2
