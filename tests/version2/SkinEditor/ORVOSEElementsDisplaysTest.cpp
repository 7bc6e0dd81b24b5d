// The designable displays: the demo equalizer curve, the spectrum's columns
// and its own loading, the cover art's border repair, and what each saves.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSEElementsDisplays.h"

namespace v2 {
namespace {

// Checks the designable displays by what they paint, what they write into a saved skin and what a
// load brings back. Painted() renders an element into a bitmap for pixel checks, TSavedSkin writes
// elements and hands out their sections and files, and SkinPackage() supplies hand-written ini
// text to load from. A spectrum takes its size from its background, so the background is filled
// before SizeToBackground() and before any check of bounds or pixels.
class V2DisplaysTest : public TElementsTest {};

// What the element paints into a bitmap of its size.
TBitmap* Painted(TWinControl* AElement)
{
    // The bitmap's device context travels in WM_PAINT's first parameter, so the element draws
    // there instead of in its window. The caller owns the bitmap.
    auto* bitmap = New<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(AElement->Width(), AElement->Height());
    AElement->Perform(WM_PAINT, WPARAM(bitmap->Canvas()->Handle()), 0);
    return bitmap;
}

TEST_F(V2DisplaysTest, TheEqualizerShowsTheDemoCurve)
{
    auto* eq = Make<TORVOSEEqualizerDisplay>(u"EquaDisplay");
    // 50 is the level of the middle line: bands 9 and 18 rest on it, band 3 rises to 93, and 13
    // and 14 drop to 1.
    const std::pair<Integer, Integer> bands[] = {{1, 67}, {3, 93}, {9, 50}, {12, 7}, {13, 1}, {14, 1}, {18, 50}};
    for (auto [band, value] : bands)
        EXPECT_EQ(eq->GetBand(band), value) << band;
    EXPECT_EQ(eq->Preamp(), 50);
}

TEST_F(V2DisplaysTest, RowsAndSavedKeysOfEachDisplay)
{
    auto* visual = Make<TORVOSEMultiDisplay>(u"MultiDisplay");
    visual->SetBounds(10, 10, 60, 20);
    auto* eq = Make<TORVOSEEqualizerDisplay>(u"EquaDisplay");
    FillTexture(eq->Texture(), 90, 30, TColor(0x202020));
    eq->CurveColor = TColor(255);
    eq->LineColor = TColor(0xFF00);
    auto* spectrum = Make<TORVOSESpectrum>(u"Spectrum");
    FillTexture(spectrum->Background(), 70, 20, TColor(0));
    spectrum->SizeToBackground();
    spectrum->ColumnColor = TColor(0xFF);
    spectrum->PeakCount = 7;
    auto* rating = Make<TORVOSERatingElement>(u"Rating");
    auto* cover = Make<TORVOSECoverArtDisplay>(u"Cover");
    cover->SetBounds(3, 4, 50, 50);
    cover->Offsets = TRect{1, 2, 3, 4};
    // One skin holds all five elements, so each case below reads its own section of the same
    // document.
    const TSavedSkin skin({visual, eq, spectrum, rating, cover});
    // Section is a fragment to look for, not the whole text; it fixes the keys it names and their
    // order.
    struct {
        TControl* Element;
        const char* Rows;
        const char* Section;
    } cases[] = {
        {visual, "Parent,Alignment,Skin", "Align=0|Bounds=10,10,70,30|ParentBounds="},
        // The picture's sizing comes before the placement.
        {eq, "Skin,CurveLine,MiddleLine", "StretchMode=0|Align=0|Bounds=0,0,90,30|"},
        {spectrum,
         "Parent,Alignment,Skin,SkinSpectrum,SkinSpectrumPeaks,PeakColor,PeakCount,ColumnColor,DisablePeaks",
         "|Color=255|PeakColor=0|Peaks=7|DisablePeaks=0"},
        {rating, "Alignment,Parent,Skin", "Align=0|Bounds=0,0,"},
        {cover, "Alignment,BorderColor,Offsets-Left,Offsets-Top,Offsets-Right,Offsets-Bottom,Parent,Skin",
         "Align=0|Bounds=3,4,53,54|ParentBounds=100,100,500,400|Offsets=1,2,3,4|Border=536870911"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Element->Name()));
        EXPECT_EQ(Rows(c.Element), c.Rows);
        const std::string section = skin.Section(c.Element->Name());
        EXPECT_NE(section.find(c.Section), std::string::npos) << section;
    }
    // EQVISE carries CurveColor and EQVISL LineColor, both in decimal: 0xFF00 is 65280.
    EXPECT_NE(skin.Section(u"EquaDisplay").find("|EQVISE=255|EQVISL=65280"), std::string::npos);
    EXPECT_TRUE(skin.HasFile("EquaDisplay.bmp"));
    EXPECT_TRUE(skin.HasFile("Spectrum.bmp"));
    EXPECT_TRUE(skin.HasFile("Rating.bmp")); // the built-in stars
    EXPECT_FALSE(skin.HasFile("SpectrumPeaks.bmp"));
}

TEST_F(V2DisplaysTest, SpectrumColumnsFollowThePeakCount)
{
    auto* spectrum = Make<TORVOSESpectrum>(u"Spectrum");
    FillTexture(spectrum->Background(), 100, 20, TColor(0xFFFFFF));
    spectrum->SizeToBackground();
    spectrum->ColumnColor = TColor(0x0000FF);
    spectrum->PeakColor = TColor(0x00FF00);
    spectrum->PeakCount = 21;
    spectrum->Seed(7);
    TOwned<TBitmap> picture(Painted(spectrum));
    HDC dc = picture->Canvas()->Handle();
    Integer drawn = 0;
    // Columns 3 pixels wide at 0, 4, 8 ...; the column from the bottom, the
    // peak one pixel high above it.
    for (Integer i = 0; i * 4 < 100; ++i) {
        // Read after the paint, because a paint moves the columns; these are the heights now in
        // the picture.
        const Integer x = i * 4, column = spectrum->ColumnHeights()[size_t(i)];
        const Integer peak = spectrum->PeakHeights()[size_t(i)];
        SCOPED_TRACE(i);
        // Row 19 is the lowest. A peak of height 1 covers it, otherwise a column of any height
        // does, otherwise the background shows.
        const TColor bottom = peak == 1 ? TColor(0x00FF00) : column > 0 ? TColor(0x0000FF) : TColor(0xFFFFFF);
        for (Integer dx = 0; dx < 3; ++dx)
            EXPECT_EQ(GetPixel(dc, x + dx, 19), bottom);
        EXPECT_EQ(GetPixel(dc, x + 3, 19), TColor(0xFFFFFF));
        if (peak > 0) {
            // A peak of height h lies in row 20 - h, so height 20 is the top row.
            EXPECT_EQ(GetPixel(dc, x + 1, 20 - peak), TColor(0x00FF00));
        }
        drawn += column > 0;
    }
    // Without at least one column the loop above would have compared little but background.
    EXPECT_GT(drawn, 0);

    // A count of 0 leaves the whole picture to the background, columns included, although their
    // colour is still set.
    spectrum->PeakCount = 0;
    picture.reset(Painted(spectrum));
    dc = picture->Canvas()->Handle();
    for (Integer x = 0; x < 100; ++x)
        for (Integer y = 0; y < 20; ++y)
            ASSERT_EQ(GetPixel(dc, x, y), TColor(0xFFFFFF)) << x << "," << y;
}

TEST_F(V2DisplaysTest, TheSpectrumLoadsItselfBack)
{
    const std::pair<Byte, Byte> aligns[] = {{sacRight, sacRight}, {sacStretched, sacStretched}, {sacCentred, sacCentred},
                                            {sacNone, sacNone}};
    for (auto [saved, loaded] : aligns) {
        auto* spectrum = Make<TORVOSESpectrum>(u"Spectrum");
        FillTexture(spectrum->Background(), 40, 10, TColor(0x123456));
        spectrum->SetBounds(5, 6, 0, 0);
        // The position was set without a size; the 40 by 10 background supplies it, hence 5,6 to
        // 45,16 after the load.
        spectrum->SizeToBackground();
        spectrum->SetAlignCode(saved);
        spectrum->PeakCount = 0;
        spectrum->PeaksDisabled = true;
        spectrum->PeakColor = TColor(0x0F0F0F);
        const TSavedSkin skin({spectrum});
        // The element that loads the skin back takes the same name, so this one goes first.
        Free(spectrum);

        auto* back = Make<TORVOSESpectrum>(u"Spectrum");
        skin.Load(back);
        EXPECT_EQ(back->GetAlignCode(), loaded);
        EXPECT_EQ(back->BoundsRect(), (TRect{5, 6, 45, 16}));
        EXPECT_EQ(back->PeakCount, 0);
        EXPECT_TRUE(back->PeaksDisabled);
        EXPECT_EQ(back->PeakColor, TColor(0x0F0F0F));
        Free(back);
    }
    // Peaks default to 10.
    TOwned<TORVOSkinPackage> package = SkinPackage(u"[Spectrum]\r\nBounds=1,2,3,4\r\n");
    auto* spectrum = Make<TORVOSESpectrum>(u"Spectrum");
    package->Info()->LoadObject(spectrum, 2);
    EXPECT_EQ(spectrum->PeakCount, 10);
}

TEST_F(V2DisplaysTest, AnUnsetQuickInfoCoverBorderComesFromTheFonts)
{
    // 536870911 stands for an unset border. Only QFICover, in whatever case it is written,
    // replaces it: by its colour under Fonts, or by 8421504 without one. A border that is set,
    // such as 65280, wins over Fonts, and QFICover2 keeps the unset value.
    struct {
        const char16_t* Name;
        const char16_t* Ini;
        TColor Border;
    } cases[] = {
        {u"QFICover", u"[QFICover]\r\nBorder=536870911\r\n", TColor(8421504)},
        {u"qficover", u"[qficover]\r\nBorder=536870911\r\n[Fonts]\r\nQFICover=255\r\n", TColor(255)},
        {u"QFICover", u"[QFICover]\r\nBorder=65280\r\n[Fonts]\r\nQFICover=255\r\n", TColor(65280)},
        {u"QFICover2", u"[QFICover2]\r\nBorder=536870911\r\n", TColor(536870911)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Ini));
        TOwned<TORVOSkinPackage> package = SkinPackage(c.Ini);
        auto* cover = Make<TORVOSECoverArtDisplay>(c.Name);
        package->Info()->LoadObject(cover, 2);
        EXPECT_EQ(cover->BorderColor, c.Border);
        Free(cover);
    }
}

TEST_F(V2DisplaysTest, HidingDisplays)
{
    auto* eq = Make<TORVOSEEqualizerDisplay>(u"EquaDisplay");
    FillTexture(eq->Texture(), 90, 30, TColor(0x202020));
    eq->SetBounds(4, 4, 90, 30);
    auto* cover = Make<TORVOSECoverArtDisplay>(u"Cover");
    SetPicture(cover->Image(), 30, 30);
    cover->SetBounds(7, 8, 30, 30);
    auto* rating = Make<TORVOSERatingElement>(u"Rating");
    rating->SetBounds(9, 10, 0, 0);
    for (TControl* element : std::initializer_list<TControl*>{eq, cover, rating})
        dynamic_cast<IORVOSEHideable*>(element)->Hide();
    // Hiding differs by class: the equalizer saves an empty rectangle at the origin, while the
    // cover and the rating keep their corner and lose only the size, so 7,8 stays the cover's left
    // and top.
    const TSavedSkin skin({eq, cover, rating});
    EXPECT_FALSE(skin.HasFile("EquaDisplay.bmp"));
    EXPECT_NE(skin.Section(u"EquaDisplay").find("Bounds=0,0,0,0|"), std::string::npos);
    EXPECT_FALSE(skin.HasFile("Cover.bmp"));
    EXPECT_NE(skin.Section(u"Cover").find("Bounds=7,8,7,8|"), std::string::npos);
    EXPECT_FALSE(skin.HasFile("Rating.bmp"));
    EXPECT_NE(skin.Section(u"Rating").find("Bounds=9,10,9,10|"), std::string::npos);
    // Hiding does not take away the cover's right to be sized by the user.
    EXPECT_TRUE(dynamic_cast<IORVOSEResizable*>(cover)->IsResizable());
}

TEST_F(V2DisplaysTest, AnEmptiedRatingPictureBringsTheBuiltInStarsBack)
{
    auto* rating = Make<TORVOSERatingElement>(u"Rating");
    const Integer builtIn = rating->Stars()->Picture()->Width();
    // Called for its effect: it fills the property list in which Row() then looks.
    Rows(rating);
    auto* skin = dynamic_cast<TORVOSETextureProperty*>(Row(u"Skin"));
    ASSERT_TRUE(skin);
    SetPicture(skin->Bitmap(), 40, 10);
    skin->Apply();
    EXPECT_EQ(rating->Stars()->Picture()->Width(), 40);
    // The element is five quarters as wide as its picture: 40 gives 50.
    EXPECT_EQ(rating->Width(), 50);
    // An emptied bitmap counts as no picture, so Apply() restores the default instead of leaving
    // an element without width.
    skin->Bitmap()->Clear();
    skin->Apply();
    EXPECT_EQ(rating->Stars()->Picture()->Width(), builtIn);
    EXPECT_EQ(rating->Width(), builtIn * 5 / 4);
}

} // namespace
} // namespace v2
