// The skin's colours, popup-menu settings and embedded fonts: read from a
// package, written through the save helper and read back from its bytes.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/TestFolder.h"
#include "tests/version2/SkinEditor/ElementsTestSupport.h"
#include "version2/SkinEditor/ORVOSESkinColors.h"
#include "version2/SkinEditor/ORVOSESkinFonts.h"
#include "version2/Toolkit/DrelvoMenuPainter.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {
namespace {

// A test starts from ini text or plain values, loads them into the settings class, saves that
// through a save helper or into a package, and checks what comes back. TSavedSkin holds the saved
// package, and its Section joins the keys with bars, so one string shows values and order
// together. The skin colours and the embedded font list are reached through global functions, so
// TearDown puts both back to their defaults before the base class cleans up.
class V2SkinSettingsTest : public TSkinElementsTest {
protected:
    void TearDown() override
    {
        SkinColors() = TORVOSESkinColorValues();
        EmbeddedFonts()->Clear();
        TSkinElementsTest::TearDown();
    }
    static std::string Entry(TORVOSkinCustomPackage* APackage, const std::string& AName)
    {
        TORVOSkinPackageFileEntry* entry;
        // A missing entry gives a marker instead of an empty string, so it can't pass for an entry
        // without data.
        return APackage->Files()->Find(AName, entry) ? entry->Data() : std::string("<none>");
    }
};

TEST_F(V2SkinSettingsTest, TheSelectionColourFollowsTheContentUnlessTheSkinHasOne)
{
    // Without BMSelectionColor each channel of the content colour is multiplied by 0.9 and cut to
    // a whole number: white gives 255 * 0.9 = 229.5, so 229 or 0xE5 in all three, which is
    // 15066597. The empty ini gives the same as white. A stored selection colour is taken as it
    // is, as 4660 shows.
    struct TCase {
        std::u16string_view Ini;
        TColor Selection;
    } cases[] = {
        {u"", TColor(0xE5E5E5)},
        {u"[Fonts]\r\nBMColorContent=16777215\r\n", TColor(15066597)},
        {u"[Fonts]\r\nBMColorContent=8421504\r\n", TColor(0x737373)},   // 128 * 0.9 = 115.2
        {u"[Fonts]\r\nBMColorContent=255\r\n", TColor(0x0000E5)},       // red alone, 229.5 truncated
        {u"[Fonts]\r\nBMColorContent=255\r\nBMSelectionColor=4660\r\n", TColor(4660)},
    };
    for (const TCase& c : cases) {
        auto package = SkinPackage(c.Ini);
        TORVOSESkinColorValues colors;
        colors.Read(package->Info());
        EXPECT_EQ(colors[scBMSelectionColor], c.Selection) << WideToUtf8(c.Ini);
        EXPECT_EQ(colors[scInfoBorderColor], TColor(0x808080));
        EXPECT_EQ(colors[scLiteBorder], TColor(0xC0C0C0));
    }
}

TEST_F(V2SkinSettingsTest, TheElevenColoursAreWrittenInTheirOwnOrder)
{
    TORVOSESkinColorValues colors;
    // Each colour gets its index plus one, so a number in the text names its field: index 0 is
    // written as InfoBorderColor=1 and index 10 as BMSelectionColor=11.
    for (Integer i = 0; i < SkinColorCount; ++i)
        colors.Values[size_t(i)] = TColor(i + 1);
    TSavedSkin saved([&](IORVOSESaveHelper* AHelper) { colors.Write(AHelper); });
    EXPECT_EQ(saved.Section(u"Fonts"),
              "BMColorBorder=10|BMColorContent=9|BMColorFont=7|BMColorFont2=8|BMSelectionColor=11|"
              "InfoBorderColor=1|HintColor=3|InfoHintColor=2|HintGrayText=6|HintText=5|LiteBorder=4");
    TORVOSESkinColorValues back;
    // The stored 11 is used for the selection colour; derived from the content's 9 it would be 8
    // and the comparison would fail.
    back.Read(saved.Package->Info());
    EXPECT_EQ(back.Values, colors.Values);
}

TEST_F(V2SkinSettingsTest, MenuSettingsComeBackAsTheyWereSaved)
{
    // Only the normal font has a name here, and nothing is set for the disabled one, so the checks
    // cover what is copied and what is defaulted.
    auto package = SkinPackage(u"[Fonts]\r\nMenuFont=Verdana,255,14,2\r\nBorderColor=4660\r\n"
                               u"MenuFont_SelStyle=1\r\nMenuFont_Sel=65280\r\n");
    TORVOSEPopupMenuInfo info;
    info.LoadMenuSettings(package->Info());
    EXPECT_EQ(info.Font()->Name(), u"Verdana");
    EXPECT_EQ(info.SelectedFont()->Name(), u"Verdana") << "copies of the normal font";
    EXPECT_EQ(info.SelectedFont()->Style(), TFontStyles({fsItalic}));
    EXPECT_EQ(info.SelectedFont()->Color(), TColor(65280));
    EXPECT_EQ(info.DisabledFont()->Color(), TColor(0x808080)) << "grey without MenuFont_Disabled";
    EXPECT_EQ(info.DisabledFont()->Style(), TFontStyles());
    // The painter shows them.
    EXPECT_EQ(info.Painter()->BorderColor, TColor(4660));
    EXPECT_EQ(info.Painter()->SelectedTextColor, TColor(65280));
    EXPECT_EQ(info.Painter()->SelectedStyle, TFontStyles({fsItalic}));
    EXPECT_EQ(info.Painter()->DisabledColor, TColor(0x808080));
    EXPECT_EQ(info.Painter()->Font()->Name(), u"Verdana");

    FillTexture(info.MenuTexture(), 20, 10, clRed);
    FillTexture(info.ImageList(), 32, 16, clBlue);
    TSavedSkin saved([&](IORVOSESaveHelper* AHelper) { info.SaveMenuSettings(AHelper); });
    // The grey used by default is now written out: 0x808080 is 8421504.
    EXPECT_EQ(saved.Section(u"Fonts"), "MenuFont=Verdana,255,14,2|BorderColor=4660|MenuFont_SelStyle=1|"
                                       "MenuFont_Sel=65280|MenuFont_DisabledStyle=0|MenuFont_Disabled=8421504");
    EXPECT_TRUE(saved.HasFile("menu.bmp"));
    EXPECT_TRUE(saved.HasFile("imglist.bmp"));
    TORVOSEPopupMenuInfo back;
    back.LoadMenuSettings(saved.Package->Info());
    EXPECT_EQ(back.MenuTexture()->Width(), 20);
    EXPECT_EQ(back.ImageList()->Width(), 32);
    EXPECT_EQ(back.DisabledFont()->Color(), TColor(0x808080));

    // A removed image list is not stored.
    info.ImageList()->SetSize(0, 0);
    TSavedSkin without([&](IORVOSESaveHelper* AHelper) { info.SaveMenuSettings(AHelper); });
    EXPECT_FALSE(without.HasFile("imglist.bmp"));
    EXPECT_TRUE(without.HasFile("menu.bmp"));
}

TEST_F(V2SkinSettingsTest, FontEntriesLoseTheirFolderAndTheLaterOfTwoEqualNamesWins)
{
    // The name is cut after its last slash, backslash or colon, and its case is kept.
    for (const auto& [name, entry] : {std::pair{u"a.ttf", u"a.ttf"}, {u"fonts\\Sub\\B.TTF", u"B.TTF"},
                                      {u"c:x.ttf", u"x.ttf"}, {u"/home/me/fonts/d.ttf", u"d.ttf"}})
        EXPECT_EQ(FontEntryName(name), entry) << WideToUtf8(name);

    auto package = SkinPackage(u"", {{"fonts\\Big.TTF", "big"}, {"readme.txt", "text"}, {"small.ttf", "small"}});
    TORVOSESkinEmbededFontList fonts;
    fonts.Add(u"stale.ttf", "old");
    fonts.LoadFonts(package.get());
    ASSERT_EQ(fonts.Count(), 2) << "only .ttf entries, whatever their case; the list starts anew";
    EXPECT_EQ(fonts.Items(0)->Name, u"fonts\\Big.TTF");
    EXPECT_EQ(fonts.Items(0)->Data, "big");
    EXPECT_EQ(fonts.Items(1)->Name, u"small.ttf");

    // In the list this name differs from small.ttf, but both lose their folder on saving and meet
    // as one entry, so three fonts make two files.
    fonts.Add(u"/one/small.ttf", "later");
    TOwned<TORVOSkinPackage> target(New<TORVOSkinPackage>(false));
    fonts.SaveFonts(target.get());
    EXPECT_EQ(NamesOf(target.get()), (std::vector<std::string>{"Big.TTF", "small.ttf"}));
    EXPECT_EQ(Entry(target.get(), "Big.TTF"), "big");
    EXPECT_EQ(Entry(target.get(), "small.ttf"), "later");
}

TEST_F(V2SkinSettingsTest, AFontFileIsAddedUnderItsFullNameAndAMissingOneChangesNothing)
{
    TTestFolder folder{"v2fonts"};
    const UnicodeString path = folder.Path("Face.ttf");
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before AddFontFile reads them.
    std::ofstream(folder.Native("Face.ttf"), std::ios::binary) << "font bytes";
    TORVOSESkinEmbededFontList fonts;
    fonts.AddFontFile(path);
    ASSERT_EQ(fonts.Count(), 1);
    EXPECT_EQ(fonts.Items(0)->Name, path);
    EXPECT_EQ(fonts.Items(0)->Data, "font bytes");
    EXPECT_ANY_THROW(fonts.AddFontFile(folder.Path("gone.ttf")));
    // The failed call leaves no half-made entry behind.
    EXPECT_EQ(fonts.Count(), 1);
}

} // namespace
} // namespace v2
