// Settings access, comments, the container-2 conversion and the save helper.
#include <gtest/gtest.h>

#include "tests/version2/SkinEditor/SkinPackageTestSupport.h"
#include "version2/SkinEditor/ORVOSESaveHelper.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {
namespace {

// Checks the settings side of a skin package and the helper that writes one. The loading tests
// build container bytes in memory, load them through LoadedPackage and read the result back
// through Info, Comments and Files. The save helper tests go the other way: they write textures
// and settings, then look at the package the helper holds or at the file it saves. Bitmap supplies
// real picture bytes, and Value reads one setting so that a missing key can be told from an empty
// one.
std::string Bitmap(Integer AWidth, Integer AHeight, TPixelFormat AFormat)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(AFormat);
    bitmap.SetSize(AWidth, AHeight);
    return TextureFileImage(&bitmap);
}

UnicodeString Value(TORVOIniFileW* AIni, std::u16string_view ASection, std::u16string_view AKey)
{
    UnicodeString value;
    AIni->ReadString(ASection, AKey, value, false, u"<none>");
    return value;
}

// A failed load is only recorded here, because gtest's ASSERT macros need a void function. The
// caller still gets a package, so the checks after it run and may fail as well.
TOwned<TORVOSkinPackage> LoadedPackage(const std::string& ABytes)
{
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    EXPECT_TRUE(Loaded(package.get(), ABytes));
    return package;
}

TEST(V2SkinPackageInfoTest, VersionThreeReadsFontsTexturesAndComments)
{
    // The font reads as name, colour, height and style bits: 16711680 is 0xFF0000, and 3 is bold
    // (1) plus italic (2). TLC and TRC give left and right edges, from which start and width are
    // derived: 3 to 10 gives a width of 7, 20 to 24 a width of 4.
    const std::u16string ini = u"[FILE]\r\nAuthor=Ini Author\r\n[Title]\r\nFont=Tahoma,16711680,12,3\r\nStyle=8\r\n"
                               u"[Play]\r\nStretchMode=7\r\nTLC=3,0,10,0\r\nTRC=20,0,24,0\r\nMargins=1,2,3,4\r\n";
    TOwned<TORVOSkinPackage> package = LoadedPackage(PackageBytes(
        3, {{"main.ini", Utf16Ini(ini)}, {"Play.bmp", Bitmap(30, 2, pf24bit)}, {"info.txt", "details"}},
        "Header Name", "Header Author"));
    TORVOSkinPackageInfo* info = package->Info();
    // Container 3 must choose the OVK3 info class, since the settings are read through whichever
    // class the loader made.
    ASSERT_NE(dynamic_cast<TORVOSkinPackageInfoOVK3*>(info), nullptr);

    TFont font;
    info->ReadFont(u"Title", u"Font", &font);
    EXPECT_EQ(font.Name(), u"Tahoma");
    EXPECT_EQ(font.Color(), TColor(0xFF0000));
    EXPECT_EQ(font.Height(), 12);
    EXPECT_EQ(font.Style(), (TFontStyles{fsBold, fsItalic}));
    // The same font object is used again on purpose. A missing key must not leave the earlier
    // colour and style behind: both come back as 0.
    info->ReadFont(u"Title", u"Missing", &font);
    EXPECT_EQ(FontToStr(&font), u"Tahoma,0,12,0");
    EXPECT_EQ(info->ReadFontStyle(u"Title", u"Style"), TFontStyles{}); // strike-out is not stored

    TORVOTexture texture;
    info->LoadTexture(&texture, u"Play", false);
    EXPECT_EQ(texture.Width(), 30);
    EXPECT_EQ(texture.StretchMode, 2); // clamped
    EXPECT_EQ(texture.TileLeft, 3);
    EXPECT_EQ(texture.TileLeftWidth, 7);
    EXPECT_EQ(texture.TileRight, 20);
    EXPECT_EQ(texture.TileRightWidth, 4);
    EXPECT_EQ(texture.Margins, (TRect{1, 2, 3, 4}));
    // The texture still holds the 30 pixel wide picture, so this shows that a missing name empties
    // it rather than leaving it alone.
    info->LoadTexture(&texture, u"Missing", false);
    EXPECT_TRUE(texture.Empty());

    TORVOAlignInfo align;
    // A value set beforehand, because [Play] has no Align key: reading must then keep what the
    // caller had.
    align.Align = 5;
    info->ReadAlignInfo(u"Play", align);
    EXPECT_EQ(align.Align, 5);

    // [FILE] first, the header's texts where it has none.
    EXPECT_EQ(package->Comments()->Author, u"Ini Author");
    EXPECT_EQ(package->Comments()->SkinName, u"Header Name");
    EXPECT_EQ(package->Comments()->Details, "details");
}

// Bad picture data is found only when the texture is asked for. The package itself loads, and
// LoadTexture must answer with an empty texture instead of an exception.
TEST(V2SkinPackageInfoTest, APictureThatCannotBeDecodedLoadsAsAnEmptyTexture)
{
    const std::string good = Bitmap(4, 2, pf24bit);
    std::string hugeWidth = good;
    // In a BMP the width is the four bytes at offset 18: 14 bytes of file header, then the 4 byte
    // size field of the info header. The largest signed value claims far more pixels than the data
    // holds.
    hugeWidth.replace(18, 4, U32(0x7FFFFFFF));
    struct Case {
        const char* What;
        std::string Bytes;
    };
    // The two BMP headers take 14 + 40 = 54 bytes, so "header only" stops just before the first
    // pixel. "Pixels cut short" keeps valid headers and loses only the last 5 bytes.
    const Case cases[] = {
        {"not a picture", "not a picture at all"},
        {"header only", good.substr(0, 54)},
        {"pixels cut short", good.substr(0, good.size() - 5)},
        {"width past the pixels", hugeWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TOwned<TORVOSkinPackage> package =
            LoadedPackage(PackageBytes(3, {{"Good.bmp", good}, {"Play.bmp", c.Bytes}}));
        TORVOTexture texture;
        package->Info()->LoadTexture(&texture, u"Good", false);
        // The good picture has to be in the texture first, or finding it empty later would prove
        // nothing.
        ASSERT_EQ(texture.Width(), 4);
        EXPECT_NO_THROW(package->Info()->LoadTexture(&texture, u"Play", false));
        EXPECT_TRUE(texture.Empty()); // the earlier picture is gone too
        // A picture that fails to decode stays in the package as an entry.
        EXPECT_EQ(package->Files()->Count(), 2);
    }
}

TEST(V2SkinPackageInfoTest, SavingMovesTheCommentsAndSettingsToTheEnd)
{
    TOwned<TORVOSkinPackage> package = LoadedPackage(
        PackageBytes(2, {{"info.txt", "old"}, {"Play_skin.bmp", "p"}, {"links.system", AliasRecord("Stop", "Play.bmp")}}));
    package->Comments()->Details.clear(); // an empty text removes "info.txt"
    // Saving and loading again shows the order as stored in the file, not just the order in
    // memory.
    TOwned<TORVOSkinPackage> saved = LoadedPackage(Saved(package.get()));
    const std::vector<std::string> names = NamesOf(saved.get());
    // The source was container 2, yet saving writes container 3.
    EXPECT_EQ(saved->Version(), 3);
    // The converted container 2 made the default quick-file-info pictures.
    EXPECT_EQ(names.front(), "Play.bmp");
    // The alias table and the settings are stored last, in this order, although "links.system" was
    // already among the source's entries.
    EXPECT_EQ(names[names.size() - 2], "links.system");
    EXPECT_EQ(names.back(), "main.ini");
    TORVOSkinPackageFileEntry* entry;
    EXPECT_FALSE(saved->Files()->Find("info.txt", entry));
    // The alias survives the round trip. Find returns the entry it leads to, hence the target's
    // name and not "Stop".
    ASSERT_TRUE(saved->Files()->Find("Stop", entry));
    EXPECT_EQ(entry->Name(), "Play.bmp");
    // The last entry is "main.ini", and FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_EQ(saved->Files()->Items(Integer(names.size()) - 1)->Data().substr(0, 2), "\xFF\xFE");
}

// One old settings file takes many conversion rules at once; each row of the table below looks up
// one key in the converted ini.
TEST(V2SkinPackageInfoTest, ContainerTwoSettingsAreConverted)
{
    // Sections are chosen so that keys move, change their value, or stay. Play appears in several
    // of them to show that its bounds, align, digits and font all end up in one [Play] section.
    const std::u16string old =
        u"[PARENTS]\r\nVolume=MAIN\r\n[SKIN_VIRTUAL_OBJS]\r\nPlay2=Play\r\n"
        u"[SKIN_OBJS]\r\nAnalogEQ_DSP=1,1,5,5\r\nPlay=1,2,3,4\r\nGone=0,0,0,0\r\nQFICover=0,0,9,9\r\n"
        u"[SKIN_WIDTHS]\r\nPlay_align=3\r\nPlayDigits=4\r\nPlsLeftBar_Stretch=0\r\nPlsRightBar_Stretch=1\r\n"
        u"SwitchABC=7\r\nTabCtrlIsUp=0\r\nLeftOver=1\r\nTabCtrl_SD=0\r\n"
        u"[SKIN_WIDTH]\r\nBorderL=5\r\n"
        u"[SKIN_FONTS]\r\nPlay=Arial,0,10,0\r\nQFICover=77\r\nHintColor=255\r\nEQVISL=x\r\n"
        u"[SKIN_RECTS]\r\nTabCtrl_ActiveRect=1,2,3,4\r\n[TC_PARENTS]\r\nTray1=\r\nTray2=x\r\n"
        u"[TC_OPTIONS]\r\nOffsetInterval=6\r\n[SKIN_OPTIONS]\r\nSpectrumPeaks=1\r\nWidths=9\r\n";
    TOwned<TORVOSkinPackage> package = LoadedPackage(PackageBytes(
        2, {{"main.ini", Utf16Ini(old)}, {"Gone.bmp", "g"}, {"Client.bmp", "c"}, {"PlsTopDock.bmp", Bitmap(30, 7, pf24bit)}}));
    TORVOIniFileW* ini = package->Info()->Ini();
    struct Case {
        const char16_t *Section, *Key, *Expected;
    };
    const Case cases[] = {
        {u"Parents", u"Volume", u"MAIN"},          {u"Clones", u"Play2", u"Play"},
        {u"Clones", u"AnalogEQ_DSP", u"EQBTN"},    {u"Parents", u"Tray1", u"TCCTRL"},
        {u"Parents", u"Tray2", u"TCINFO"},         {u"Play", u"Bounds", u"1,2,3,4"},
        {u"Play", u"Align", u"3"},                 {u"Play", u"Digits", u"4"},
        {u"Play", u"Font", u"Arial,0,10,0"},       {u"Gone", u"Bounds", u"<none>"},
        {u"QFICover", u"Border", u"77"},           {u"QFICover", u"Font", u"0"},
        {u"TabCtrl", u"ActiveRect", u"1,2,3,4"},   {u"TabCtrl", u"StretchMode", u"1"},
        {u"TabCtrl", u"TabCtrlIsUp", u"0"},        {u"TabCtrl", u"CustomTab", u""},
        {u"QuickSearch", u"Align", u""},           {u"Spectrum", u"Peaks", u"1"},
        {u"EquaForm", u"Extends", u"5,-1,0,0"},    {u"Playlist", u"BC", u"7"},
        {u"PlsLeftBar", u"StretchMode", u"1"},     {u"PlsRightBar", u"StretchMode", u"0"},
        {u"PlsLBrdr", u"StretchMode", u"<none>"},  {u"PlsClose", u"ParentBounds", u"0,0,30,7"},
        {u"Widths", u"LeftOver", u"1"},            {u"Widths", u"PlsLeftBar_Stretch", u"0"},
        {u"Widths", u"PlayDigits", u"<none>"},     {u"Widths", u"TrayCtrlIndent", u"6"},
        {u"Widths", u"QFI", u"9"},                 {u"ORVOEQDisplay", u"EQVISL", u"x"},
        {u"Fonts", u"HintColor", u"255"},          {u"Fonts", u"Play", u"<none>"},
        {u"QFITitle", u"Font", u"Tahoma,0,11,2"},  {u"QFIYear", u"Align", u"1"},
        {u"QFICover", u"Bounds", u"220,22,315,117"}, {u"QFIClose", u"Bounds", u"302,2,318,18"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Value(ini, c.Section, c.Key), c.Expected) << StringToUtf8(c.Section) << " " << StringToUtf8(c.Key);

    TORVOSkinPackageFileEntry* entry;
    // An object whose old rectangle is 0,0,0,0 loses its picture as well as its Bounds.
    EXPECT_FALSE(package->Files()->Find("Gone.bmp", entry));
    // The source package has no entry of this name; the conversion adds it.
    EXPECT_TRUE(package->Files()->Find("MainEquaFrame.bmp", entry));
    TORVOTexture texture;
    package->Info()->LoadTexture(&texture, u"QFIClient", false);
    // The source has no quick-file-info pictures either, so these sizes belong to the ones the
    // conversion makes.
    EXPECT_EQ(texture.Width(), 322);
    EXPECT_EQ(texture.Height(), 146);
    package->Info()->LoadTexture(&texture, u"QFICopyFile", false);
    EXPECT_EQ(texture.Width(), 64);
    EXPECT_EQ(package->Info()->GetLayoutXML(1),
              R"(<item Align="Top" Control="TabCtrl" Level="1"/><item Align="Top" Control="TopPanel" Level="0"/>)"
              R"(<item Align="Bottom" Control="BottomPanel" /><item Control="Container"/>)");
}

// Saves one texture under four names to reach each way of storing it: reduced to 24 bits, as an
// alias, with its alpha kept, and as a second copy.
TEST(V2SaveHelperTest, DeduplicatesReducesAlphaAndMapsParents)
{
    TOwned<TORVOSEOVK3SaveHelper> helper(New<TORVOSEOVK3SaveHelper>(u""));
    TORVOTexture texture;
    texture.SetPixelFormat(pf32bit);
    texture.SetSize(4, 3);
    helper->SaveTexture(u"Play", &texture, false);
    helper->SaveTexture(u"Pause", &texture, false);
    helper->SaveTexture(u"Glow", &texture, true);
    const std::string longName(40, 'L');
    helper->SaveTexture(Utf8ToWide(longName), &texture, false);
    // A parent name the helper knows is replaced by its short form, here "EQ"; an unknown one is
    // written unchanged.
    helper->WriteParent(u"TempoSlider", u"equalizerframe");
    helper->WriteParent(u"Other", u"MyPanel");

    TORVOSkinPackageFiles* files = helper->Package()->Files();
    ASSERT_EQ(files->Aliases().size(), 1u);
    EXPECT_EQ(files->Aliases()[0].Alias, "Pause.bmp");
    TORVOSkinPackageFileEntry* entry;
    ASSERT_TRUE(files->Find("Play.bmp", entry));
    // Offset 28 of a BMP is the low byte of its bits per pixel: 14 bytes of file header plus 14
    // into the info header.
    EXPECT_EQ(entry->Data()[28], 24);
    ASSERT_TRUE(files->Find("Glow.bmp", entry));
    EXPECT_EQ(entry->Data()[28], 32);
    EXPECT_TRUE(files->Find(longName + ".bmp", entry)); // too long for an alias: its own copy
    // Three reductions to 24 bits, one alias of a 24-bit image.
    EXPECT_EQ(helper->SavedBytes(), 3u * 12u + Cardinal(files->Items(0)->Size()));
    TORVOIniFileW* ini = helper->GetIni();
    // Margins that were never set are left out, while StretchMode is written even when it is 0.
    EXPECT_EQ(Value(ini, u"Play", u"Margins"), u"<none>");
    EXPECT_EQ(Value(ini, u"Play", u"StretchMode"), u"0");
    EXPECT_EQ(Value(ini, u"Parents", u"TempoSlider"), u"EQ");
    EXPECT_EQ(Value(ini, u"Parents", u"Other"), u"MyPanel");

    TORVOSESaveStatistics statistics;
    helper->GetStatistics(statistics);
    // The container's header alone is 76 bytes, so a larger size means that a body was packed too.
    EXPECT_GT(statistics.PackedSize, 76);
    EXPECT_EQ(statistics.SavedBytes, helper->SavedBytes());
}

// Without "keep alpha" a picture goes to 24 bits only when its alpha is of no
// use: all 0 or all 255. Used alpha stays, or transparent pixels turn black.
TEST(V2SaveHelperTest, APictureWhoseAlphaIsUsedKeepsItsThirtyTwoBits)
{
    // First is the alpha of the top left pixel, Others that of the remaining five. A single
    // differing pixel, as in Keyed, is enough to keep 32 bits.
    const struct {
        const char16_t* Name;
        Byte First, Others;
        int Bits;
    } cases[] = {{u"Opaque", 255, 255, 24}, {u"NoAlpha", 0, 0, 24}, {u"Keyed", 0, 255, 32}, {u"Soft", 128, 255, 32}};
    TOwned<TORVOSEOVK3SaveHelper> helper(New<TORVOSEOVK3SaveHelper>(u""));
    Cardinal reduced = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Name));
        TORVOTexture texture;
        texture.SetPixelFormat(pf32bit);
        texture.SetSize(3, 2);
        for (Integer y = 0; y < 2; ++y) {
            auto* row = static_cast<RGBQUAD*>(texture.ScanLine(y));
            for (Integer x = 0; x < 3; ++x)
                // Each case's colours its own, so that no picture is an alias.
                row[x] = {Byte(10 + x), Byte(20 + y), Byte(30 + (&c - cases)), x == 0 && y == 0 ? c.First : c.Others};
        }
        // SavedBytes is a running total over all pictures, so each case is measured as a
        // difference.
        const Cardinal before = helper->SavedBytes();
        helper->SaveTexture(c.Name, &texture, false);
        TORVOSkinPackageFileEntry* entry;
        ASSERT_TRUE(helper->Package()->Files()->Find(WideToAnsi(UnicodeString(c.Name) + u".bmp"), entry));
        EXPECT_EQ(entry->Data()[28], c.Bits);
        // The 3 by 2 picture has 6 pixels, hence 6. The count goes by pixels, not by file size:
        // BMP rows are padded to 4 bytes, so a 9 byte row takes 12, as much as at 32 bits.
        EXPECT_EQ(helper->SavedBytes() - before, c.Bits == 24 ? 6u : 0u) << "one byte a pixel counted when reduced";
        reduced += c.Bits == 24;
    }
    EXPECT_EQ(reduced, 2u);
}

TEST(V2SaveHelperTest, SavesTheModeOnlyWhenAsked)
{
    const TTestFolder scratch("v2-save-helper");
    const std::string& folder = scratch.Native();
    const UnicodeString file = Utf8ToWide(folder + "/skin.ovk2");
    {
        // The inner block frees the helper before the check below. Written settings alone must not
        // create the file; only Save does.
        TOwned<TORVOSEOVK3SaveHelper> helper(New<TORVOSEOVK3SaveHelper>(file));
        helper->WriteInteger(u"Play", u"Value", 1);
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/skin.ovk2")); // freeing saves nothing
    TOwned<TORVOSEOVK3SaveHelper> helper(New<TORVOSEOVK3SaveHelper>(file));
    helper->Save(false, true);
    TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
    ASSERT_TRUE(package->LoadFromFile(file));
    // The mode is written even when it is off, as "0", whereas FormDisableResizing does not appear
    // at all.
    EXPECT_EQ(Value(package->Info()->Ini(), u"FILE", u"AllInOneMode"), u"0");
    EXPECT_EQ(Value(package->Info()->Ini(), u"FILE", u"FormDisableResizing"), u"<none>");
}

} // namespace
} // namespace v2
