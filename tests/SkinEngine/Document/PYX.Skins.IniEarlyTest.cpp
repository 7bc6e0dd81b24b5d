// The INI skins before 300.2: the 300.0 rewriting, the 2.60 and 2.11
// pre-steps, the converters' built-in pictures, and skins of each of these
// generations converted up to the current version.
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v300.Bitmaps.h"
#include "platform/classes/Resources.h"
#include "tests/SkinEngine/Document/PYX.SkinConvertTestSupport.h"
#include "tools/converter-defaults/ConverterDefaults.h"

namespace {

using TPYXSkinConverterEarlyIniTest = TPYXSkinTest;

// Keeps "Main.ini" and the bitmaps as the rewritings leave them, just before
// the bitmaps become skin images.
template <class T>
class TEarlyIniTestConverter : public T {
public:
    using T::T;
    // Both snapshots belong to the converter, so they can be read after Convert for as long as the
    // converter lives. They hold an intermediate state that the finished skin no longer shows.
    TPYXObjectPtr<TNUXIniFile> Prepared{New<TNUXIniFile>()};
    TPYXObjectPtr<TPYXSkin> Bitmaps{New<TPYXSkin>()};

protected:
    void ConvertBitmaps() override
    {
        // The snapshots have to be taken before the base method runs, since that is the step that
        // turns the bitmaps into images. "this->" is needed because the members come from a base
        // class that depends on the template parameter.
        Prepared->Assign(this->Config());
        for (TPYXSkinFile* file : *this->FSkin->Files())
            if (file->Type() == sftBitmap)
                Bitmaps->Files()->Add(file->Name())->SetData(file->Data());
        T::ConvertBitmaps();
    }
    // The same identifier on each call keeps whatever is built from it equal from run to run.
    UnicodeString NewIdentifier() override { return u"DFixed"; }
};

// Converts the skin in place and returns the converter, through which the caller reads the
// snapshots. The skin has to stay alive until Convert is done.
template <class T>
std::unique_ptr<TEarlyIniTestConverter<T>> RunEarlyIniConvert(TPYXSkin* skin)
{
    auto converter = std::make_unique<TEarlyIniTestConverter<T>>(skin);
    converter->Convert();
    return converter;
}

// A bitmap whose pixels are ConvertTestPixel, or all of one pixel.
void AddEarlyTestBitmap(TPYXSkin* skin, const UnicodeString& name, Integer width, Integer height,
                        uint32_t fill = 0)
{
    TImageData image = ClearedIniBitmap(width, height);
    for (Integer y = 0; y < height; ++y)
        for (Integer x = 0; x < width; ++x) {
            const TRGBQuad p = ConvertTestPixel(x, y);
            // A fill of 0 means "use the pattern", so a bitmap of all-zero pixels can't be asked
            // for here. A pixel is packed with blue in the lowest byte, then green, red and alpha:
            // 0xFF102030 is opaque with red 0x10, green 0x20 and blue 0x30.
            image.Row(y)[x] = fill ? fill : uint32_t(p.rgbBlue) | uint32_t(p.rgbGreen) << 8 |
                                                 uint32_t(p.rgbRed) << 16 | uint32_t(p.rgbReserved) << 24;
        }
    SaveIniBitmap(skin, name, image);
}

// The pattern pixel as it is expected after loading: the colours of ConvertTestPixel with alpha
// set to 0xFF, whatever the pattern had in its fourth byte.
uint32_t EarlyTestPixel(Integer x, Integer y)
{
    const TRGBQuad p = ConvertTestPixel(x, y);
    return uint32_t(p.rgbBlue) | uint32_t(p.rgbGreen) << 8 | uint32_t(p.rgbRed) << 16 | 0xFF000000u;
}

TImageData EarlyTestBitmap(TPYXSkin* skin, const UnicodeString& name)
{
    return LoadIniBitmap(skin, name);
}

// A key of the rewritten INI file and its expected text.
struct TEarlyIniKey {
    // An expected value of "<missing>" states that the key must not exist, as the helper below
    // uses that text as its default.
    const char16_t *Section, *Key, *Value;
};

// Reads each key with "<missing>" as the default, which tells an absent key from one with an empty
// value. In the 2.60 test "Plain" expects "<missing>" for its template, while "Other" expects an
// empty one.
void ExpectEarlyIniKeys(TNUXIniFile* ini, std::initializer_list<TEarlyIniKey> keys)
{
    for (const TEarlyIniKey& k : keys)
        EXPECT_EQ(ini->ReadString(k.Section, k.Key, u"<missing>"), k.Value)
            << StringToUtf8(UnicodeString(k.Section) + u"/" + k.Key);
}

// Compares the pictures linked into the program with fresh generator output, then opens them
// through the readers that the converters depend on. A stale resource and an unreadable one
// therefore fail at different checks.
TEST(TPYXIniConverterPicturesTest, TheBuiltInPicturesHoldWhatTheGeneratorMakes)
{
    for (const TConverterPicture& picture : BuildIniConverterPictures()) {
        SCOPED_TRACE(StringToUtf8(picture.FileName));
        // The resource name is the file name without its extension, so the generator's names and
        // the resource names have to match in that way.
        auto data = FindResourceData(HInstance, ChangeFileExt(picture.FileName, u""), u"DATA");
        ASSERT_TRUE(data.has_value());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->data()), data->size()), picture.Bytes)
            << "run the converter_defaults_resources target";
    }
    struct Case {
        const char16_t* Name;
        Integer Width, Height;
    };
    for (const Case& c : {Case{u"DEFAULT-DROP-WHEEL", 300, 196}, Case{u"DEFAULT-DROP-WHEEL-BK", 122, 122},
                          Case{u"DEFAULT-TRAY-ICONS", 64, 16}}) {
        // The tests below rely on these sizes: the drop wheel's strips are cut at fixed rows and
        // columns of the 300 by 196 picture.
        const TImageData image = IniResourcePicture(c.Name);
        EXPECT_EQ(image.Width, c.Width) << StringToUtf8(c.Name);
        EXPECT_EQ(image.Height, c.Height) << StringToUtf8(c.Name);
    }
    // The floating arrows are in the oldest stream the skin image reader takes.
    for (const char16_t* arrow : {u"DEFAULT_FLOATARROW", u"DEFAULT_FLOATARROW_VERT"}) {
        TResourceStream stream(HInstance, arrow, u"DATA");
        // Looks at the first eight bytes through Memory(), which leaves the stream position at the
        // start, where LoadFromStream has to begin.
        EXPECT_EQ(std::string(static_cast<const char*>(stream.Memory()), 8), "DrelvImg");
        TNUXSkinImage image;
        image.LoadFromStream(&stream);
        EXPECT_EQ(image.Width(), 8);
        EXPECT_EQ(image.FrameCount(), 1);
    }
    TResourceStream stars(HInstance, u"DEFAULT-STARS", u"DATA");
    TNUXSkinImage image;
    image.LoadFromStream(&stars);
    EXPECT_EQ(image.FrameCount(), 4);
}

// --- 300.0 -------------------------------------------------------------------------

void AddEarly3000Skin(TPYXSkin* skin, bool withTabs)
{
    // The parents use old short names that the conversion must map: "Top" becomes "TopPanel",
    // "btm" becomes "BottomPanel" and "QFIClient" becomes "QFI". "MultiDisplay" already has a
    // parent, and "Desk" hangs on a desktop frame and has to disappear.
    AddFile(skin, u"Main.ini", R"([Parents]
Title=Top
Clock=btm
Cover=QFIClient
Desk=ORVOSEMainDesktopFrame
Cfg=Main
MultiDisplay=EQ
[Desk]
SkinFrames=3
[TabCtrl]
Offset=7
CustomTabTextOffset=3
CustomTabMargineOffset=4
ScrollBtnPlacement=1
[BottomDock]
Margins=1,1,1,1
)");
    // Two nodes stand side by side here without a common root, unlike the playlist layout below,
    // which has its "items" root. Both shapes have to be read.
    AddFile(skin, u"MainLayout.xml", R"(<item Control="MainFrame" Align="Top" ResizeH="1"/>
<item Control="Bars" Align="Client"><item Control="L1" Align="Left"/><item Control="L2" Align="Left"/></item>)");
    AddFile(skin, u"PlaylistLayout.xml",
            R"(<items><item Control="TabCtrl" Align="Top" Level="1"/>
<item Control="Container" Align="Client"/></items>)");
    // The [TabCtrl] section is in the INI file either way, so the bitmaps alone decide whether the
    // tabs get their container.
    if (withTabs) {
        AddEarlyTestBitmap(skin, u"TabCtrl", 40, 20);
        AddEarlyTestBitmap(skin, u"TCN", 32, 6);
        AddEarlyTestBitmap(skin, u"TCP", 32, 6);
    }
    AddEarlyTestBitmap(skin, u"BottomDock", 10, 4);
    // One bitmap on each side of the limit for the edge mask: "InfoBar" is wider than 20 pixels
    // and "TrayRS" is exactly 20.
    AddEarlyTestBitmap(skin, u"InfoBar", 30, 3);
    AddEarlyTestBitmap(skin, u"TrayRS", 20, 3);
}

// Checks the rewritten INI file just before the bitmaps become images: names that are mapped,
// defaults added for objects the skin lacks, and sections that are renamed or removed.
TEST_F(TPYXSkinConverterEarlyIniTest, A3000SkinGetsItsParentsAliasesAndRenamedObjects)
{
    AddEarly3000Skin(Skin, true);
    auto converter = RunEarlyIniConvert<TPYXSkinFormatOVKPv30Converter>(Skin);
    TNUXIniFile* ini = converter->Prepared.get();
    // Defaults fill gaps and don't overwrite: "InfoBar" had no parent and gets "Main", while
    // "MultiDisplay" keeps its "EQ". The margins of "BottomDock" turn up under "MainDock", the
    // name it is given.
    ExpectEarlyIniKeys(ini, {
                           {u"Parents", u"Title", u"TopPanel"},
                           {u"Parents", u"Clock", u"BottomPanel"},
                           {u"Parents", u"Cover", u"QFI"},
                           {u"Parents", u"DspCfg", u"Main"},
                           {u"Parents", u"MultiDisplay", u"EQ"}, // present: kept
                           {u"Parents", u"InfoBar", u"Main"},
                           {u"Parents", u"PlsMenu", u"PlsTopDock"},
                           {u"Parents", u"QFICopyFileInfo", u"QFI"},
                           {u"Parents", u"DropWheel_OK", u"DropWheel"},
                           {u"Parents", u"DropWheel_Cancel", u"DropWheel"},
                           {u"CustomObjects", u"TrayKHZ", u"ClassNumLabel;6"},
                           {u"Clones", u"TrayRep", u"Repeat_"},
                           {u"QFIFileInfo", u"Template", u"%H, %B, %C, %S"},
                           {u"MainDock", u"Margins", u"1,1,1,1"},
                           {u"MainDock", u"SkinFrames", u"2"},
                           {u"DropWheel_OK", u"PlaceAnchors", u"1,1,0,0"},
                           {u"DropWheel_OK", u"PlaceWidth", u"61"},
                           {u"DropWheel_OK", u"PlaceHeight", u"61"},
                           {u"DropWheel_OK", u"PlaceMargins", u"28,28,0,0"},
                           {u"DropWheel_TOP", u"PlaceWidth", u"75"},
                           {u"DropWheel", u"SkinFrames", u"1"},
                           });
    // A desktop object goes before any conversion, its section with it.
    EXPECT_FALSE(ini->ExistsKey(u"Parents", u"Desk"));
    EXPECT_FALSE(ini->ExistsSection(u"Desk"));
    // The section moved to "MainDock" and must not be left behind under its old name, or the
    // object would exist twice.
    EXPECT_FALSE(ini->ExistsSection(u"BottomDock"));

    // The drop wheel's strips are cut from the built-in picture.
    const TImageData wheel = IniResourcePicture(u"DEFAULT-DROP-WHEEL");
    // The strip holds the button's four frames side by side: 4 * 61 = 244 pixels wide and 61 high,
    // which agrees with the 61 by 61 placement above.
    const TImageData ok = EarlyTestBitmap(converter->Bitmaps.get(), u"DropWheel_OK");
    ASSERT_EQ(ok.Width, 244);
    ASSERT_EQ(ok.Height, 61);
    // The strip lies in the built-in picture from row 60 on, starting at column 0, so row y of the
    // button equals row 60 + y of the wheel. The last row used is 60 + 60 = 120, well inside the
    // 196 rows.
    for (Integer y = 0; y < ok.Height; ++y)
        for (Integer x = 0; x < ok.Width; ++x)
            ASSERT_EQ(ok.Row(y)[x], wheel.Row(60 + y)[x]) << x << "," << y;
    EXPECT_EQ(EarlyTestBitmap(converter->Bitmaps.get(), u"DropWheel").Width, 122);
}

// A running line gets a second frame below the first that fades its text out at both ends. It
// repeats the line's own colours with a changing alpha, so that the ends blend into the
// background.
TEST_F(TPYXSkinConverterEarlyIniTest, RunningLinesWiderThanTwentyGetTheirEdgeMaskBelow)
{
    AddEarly3000Skin(Skin, false);
    auto converter = RunEarlyIniConvert<TPYXSkinFormatOVKPv30Converter>(Skin);
    const TImageData line = EarlyTestBitmap(converter->Bitmaps.get(), u"InfoBar");
    ASSERT_EQ(line.Width, 30);
    ASSERT_EQ(line.Height, 6);
    // The alpha falls by about a tenth of 255 per column, from 230 at the outer edge to 0 ten
    // pixels in.
    const Byte alphas[] = {230, 204, 178, 153, 127, 102, 76, 51, 25, 0};
    for (Integer y = 0; y < 3; ++y)
        for (Integer x = 0; x < 30; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The original rows stay as they were; the mask is added underneath, which doubles the
            // height from 3 to 6.
            EXPECT_EQ(line.Row(y)[x], EarlyTestPixel(x, y));
            const uint32_t colour = EarlyTestPixel(x, y) & 0x00FFFFFF;
            uint32_t expected = 0;
            // Both ends use one table, mirrored on the right: column 0 and column 29 get 230,
            // column 21 gets alphas[8] = 25. The columns from 10 to 20 are fully zero, colour
            // included, so nothing covers the middle.
            if (x < 10)
                expected = colour | uint32_t(alphas[x]) << 24;
            else if (x > 20)
                expected = colour | uint32_t(alphas[29 - x]) << 24;
            EXPECT_EQ(line.Row(3 + y)[x], expected);
        }
    // The taller bitmap is now two frames, and the INI file has to say so, or both halves would be
    // drawn as one picture. The unchanged line gets no such key.
    EXPECT_EQ(converter->Prepared->ReadInteger(u"InfoBar", u"SkinFrames", 0), 2);
    const TImageData tray = EarlyTestBitmap(converter->Bitmaps.get(), u"TrayRS");
    EXPECT_EQ(tray.Height, 3) << "20 pixels wide: unchanged";
    EXPECT_FALSE(converter->Prepared->ExistsKey(u"TrayRS", u"SkinFrames"));
}

TEST_F(TPYXSkinConverterEarlyIniTest, The3000LayoutsAreNormalisedAndTheTabsGetTheirContainer)
{
    for (bool withTabs : {true, false}) {
        SCOPED_TRACE(withTabs ? "with TabCtrl.bmp" : "without TabCtrl.bmp");
        // Each pass needs a new skin, as the conversion changes it in place and the first pass
        // would leave its results for the second.
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        AddEarly3000Skin(skin.get(), withTabs);
        TEarlyIniTestConverter<TPYXSkinFormatOVKPv30Converter> converter(skin.get());
        converter.Convert();
        auto main = ConvertTestDocument(skin.get(), u"ORVOMainForm");
        TNUXXMLNode* items = main->FindNode({"item", "items"}, false);
        ASSERT_TRUE(items);
        // Two top nodes went into one "layout", the last first.
        ASSERT_EQ(items->Count(), 2);
        // "Bars" was written second and comes out first, which shows the reversed order. The item
        // for "MainFrame" follows it as a container named "Main".
        EXPECT_EQ(SchemaPropertyValue(items->Nodes(0)->FindNode("properties"), u"name"), u"Bars");
        TNUXXMLNode* mainItem = items->Nodes(1);
        EXPECT_EQ(mainItem->Attributes()->GetValue("class"), u"Container");
        EXPECT_EQ(SchemaPropertyValue(mainItem->FindNode("properties"), u"name"), u"Main");
        EXPECT_EQ(SchemaPropertyValue(mainItem->FindNode("properties"), u"AllowResizeByWidth"), u"0");
        TNUXXMLNode* bars = items->Nodes(0)->FindNode("items");
        ASSERT_TRUE(bars);
        // Two left children of a client node become client and right.
        EXPECT_EQ(SchemaPropertyValue(bars->Nodes(0)->FindNode("properties"), u"Alignment"), u"laclient");
        // "L1" and "L2" were both aligned to the left with no item to fill the rest of their
        // parent. After the conversion the first fills the space and the second keeps its place at
        // the right edge.
        EXPECT_EQ(SchemaPropertyValue(bars->Nodes(1)->FindNode("properties"), u"Alignment"), u"laright");
        // The layout file mentions neither of these two, so the conversion itself has to add them
        // to the main form.
        ASSERT_TRUE(ConvertTestItem(main.get(), u"MainClient"));
        ASSERT_TRUE(ConvertTestItem(main.get(), u"MainDock"));

        auto playlist = ConvertTestDocument(skin.get(), u"PlaylistFrame");
        // The playlist layout lists just the tabs and the container; the four bars must appear
        // whether or not the skin has the tab bitmaps.
        for (const char16_t* bar : {u"PlsBottomBar", u"PlsLeftBar", u"PlsRightBar", u"PlsTopDock"})
            EXPECT_TRUE(ConvertTestItem(playlist.get(), bar)) << StringToUtf8(bar);
        // The container for the tabs depends on the tab bitmap, so this one expectation changes
        // with the pass.
        EXPECT_EQ(ConvertTestItem(playlist.get(), u"TabCtrlContainer") != nullptr, withTabs);
        if (withTabs) {
            TNUXXMLNode* next = ConvertTestItem(playlist.get(), u"TCN_Container");
            ASSERT_TRUE(next);
            // The minimal size comes from the button's bitmap: 32 by 6 pixels gives "8,6", a
            // quarter of the width and the full height.
            EXPECT_EQ(SchemaPropertyValue(next->FindNode("properties"), u"SizeMinimal"), u"8,6");
            EXPECT_EQ(SchemaPropertyValue(next->FindNode("properties"), u"Alignment"), u"laright");
            TNUXXMLNode* prev = ConvertTestItem(playlist.get(), u"TCP_Container");
            ASSERT_TRUE(prev);
            EXPECT_EQ(SchemaPropertyValue(prev->FindNode("properties"), u"Alignment"), u"laleft");
            const UnicodeString offset = converter.Prepared->ReadString(u"TabCtrlContainer", u"TabsOffset", {});
            // The single number of the old "Offset" key becomes the first of four values and moves
            // from [TabCtrl] to the new container's section.
            EXPECT_EQ(offset, u"7,0,0,0");
            EXPECT_EQ(converter.Prepared->ReadString(u"TabCtrl", u"CustomTabTextOffset", {}), u"6,3,6,0");
            EXPECT_EQ(converter.Prepared->ReadString(u"Parents", u"TCN", {}), u"TCN_Container");
        } else {
            // Without the bitmap the tab item remains as a plain container, and the old offset
            // isn't turned into a "TabsOffset" key.
            TNUXXMLNode* tabs = ConvertTestItem(playlist.get(), u"TabCtrl");
            ASSERT_TRUE(tabs);
            EXPECT_EQ(tabs->Attributes()->GetValue("class"), u"Container");
            EXPECT_FALSE(converter.Prepared->ExistsKey(u"TabCtrl", u"TabsOffset"));
        }
    }
}

// --- 2.60 --------------------------------------------------------------------------

TEST_F(TPYXSkinConverterEarlyIniTest, A260SkinGetsTemplatesPlacementsAndCombinedBitmaps)
{
    // "Year", "Plain" and "Other" cover a text label with a known number, with none and with an
    // unknown one. "iTitle" has empty bounds and "iArtist" real ones. "Label" carries its parent's
    // size, from which its margins are worked out.
    AddFile(Skin, u"Main.ini", R"([CustomObjects]
Year=ClassTextLabel;4
Plain=ClassTextLabel
Other=classtextlabel;9
[iTitle]
Bounds=0,0,0,0
[iArtist]
Bounds=1,2,30,12
[Label]
align=2
Bounds=10,10,50,30
ParentBounds=0,0,322,146
[Playlist]
SBK=255
Header=Tahoma,255,11,0
[Widths]
TrayCtrlIndent=5
[TrayCtrl]
[Foo]
SkinLayout=0
)");
    // The matching picture for the "off" state is left out on purpose, so the combined bitmap has
    // to cope with one half missing.
    AddEarlyTestBitmap(Skin, u"Playlist_on", 10, 4);
    AddEarlyTestBitmap(Skin, u"Foo", 6, 3);
    // The selected picture has a single colour, unlike the pattern in "Foo", so the two halves of
    // the stacked result can't be mistaken for each other.
    AddEarlyTestBitmap(Skin, u"Foo_sel", 6, 3, 0xFF102030);
    // The first frame transparent, the second not.
    TImageData images = ClearedIniBitmap(32, 16);
    FillIniRect(images, {16, 0, 32, 16}, 0xFF000000);
    SaveIniBitmap(Skin, u"ImgList", images);
    auto converter = RunEarlyIniConvert<TPYXSkinFormatOVKPv3Converter>(Skin);
    TNUXIniFile* ini = converter->Prepared.get();
    // "Label" shows how a placement is derived. Its bounds 10,10,50,30 in a parent of 322 by 146
    // leave 322 - 50 = 272 on the right and 146 - 30 = 116 at the bottom, with a size of 40 by 20.
    // The old keys go once the new ones are written.
    ExpectEarlyIniKeys(ini, {
                           {u"Year", u"Template", u"%Y"},
                           {u"Plain", u"Template", u"<missing>"},
                           {u"Other", u"Template", u""},
                           {u"iArtist", u"Template", u"%R"},
                           {u"CustomObjects", u"iArtist", u"ClassTextLabel"},
                           {u"Label", u"PlaceAnchors", u"1,1,1,0"},
                           {u"Label", u"PlaceMargins", u"10,10,272,116"},
                           {u"Label", u"PlaceWidth", u"40"},
                           {u"Label", u"PlaceHeight", u"20"},
                           {u"Label", u"Bounds", u"<missing>"},
                           {u"Label", u"ParentBounds", u"<missing>"},
                           {u"Playlist", u"SABK", u"255"},
                           {u"TCCTRL", u"Indent", u"5"},
                           {u"Widths", u"TrayCtrlIndent", u"<missing>"},
                           {u"TrayRC", u"Source", u"1"},
                           {u"TrayLC", u"SkinLayout", u"1"},
                           {u"PlaylistSwitches", u"SkinFrames", u"2"},
                           {u"PlaylistExpandButtons", u"SkinFrames", u"2"},
                           {u"Foo", u"SkinLayout", u"0"}, // its own layout stays
                           {u"Foo", u"SkinFrames", u"<missing>"},
                           });
    // An object with the bounds 0,0,0,0 counts as unused and is dropped with its section, not
    // registered as a text label like "iArtist".
    EXPECT_FALSE(ini->ExistsSection(u"iTitle"));
    EXPECT_FALSE(ini->ExistsKey(u"CustomObjects", u"iTitle"));

    TPYXSkin* bitmaps = converter->Bitmaps.get();
    // Only the "on" picture: the upper frame stays empty.
    const TImageData switches = EarlyTestBitmap(bitmaps, u"PlaylistSwitches");
    ASSERT_EQ(switches.Width, 10);
    ASSERT_EQ(switches.Height, 8);
    for (Integer y = 0; y < 4; ++y)
        for (Integer x = 0; x < 10; ++x) {
            EXPECT_EQ(switches.Row(y)[x], 0u);
            // The "on" picture takes the lower half, rows 4 to 7, even though the upper half has
            // nothing to show. Moving it up would turn "on" into the picture for "off".
            EXPECT_EQ(switches.Row(4 + y)[x], EarlyTestPixel(x, y));
        }
    const TImageData foo = EarlyTestBitmap(bitmaps, u"Foo");
    ASSERT_EQ(foo.Height, 6);
    // Row 2 is the last of the normal picture and row 3 the first of the selected one: 3 + 3 = 6
    // rows, joined without a gap.
    EXPECT_EQ(foo.Row(2)[5], EarlyTestPixel(5, 2));
    EXPECT_EQ(foo.Row(3)[0], 0xFF102030u);
    // Once the pictures are combined, the separate ones must be gone, or they would go on as
    // bitmaps of their own.
    EXPECT_FALSE(ConvertTestHasFile(bitmaps, u"Foo_sel.bmp"));
    EXPECT_FALSE(ConvertTestHasFile(bitmaps, u"ImgList.bmp"));

    // A plus and a minus, 13 pixels each, in the header font's colour.
    const TImageData buttons = EarlyTestBitmap(bitmaps, u"PlaylistExpandButtons");
    ASSERT_EQ(buttons.Width, 26);
    ASSERT_EQ(buttons.Height, 13);
    for (Integer y = 0; y < 13; ++y)
        for (Integer x = 0; x < 26; ++x) {
            // The column within one button. The two lie side by side, so column 15 of the bitmap
            // is column 2 of the minus.
            const Integer cx = x % 13;
            // The outline is a square from 2 to 10 in both directions, and the bar crosses its
            // middle in row 6. The stem is drawn for x below 13 alone, which makes the first
            // button a plus and the second a minus.
            const bool outline =
                (cx >= 2 && cx <= 10 && (y == 2 || y == 10)) || (y >= 2 && y <= 10 && (cx == 2 || cx == 10));
            const bool bar = y == 6 && cx >= 4 && cx <= 8;
            const bool stem = x < 13 && cx == 6 && y >= 4 && y <= 8;
            // The header font is "Tahoma,255,11,0". Its colour 255 has red in the lowest byte,
            // while the pixel keeps blue there, so red 255 reads 0xFFFF0000.
            EXPECT_EQ(buttons.Row(y)[x], outline || bar || stem ? 0xFFFF0000u : 0u) << x << "," << y;
        }
    TPYXSkinFile* icons;
    ASSERT_TRUE(bitmaps->Files()->Find(u"TrayIcons.bmp", icons));
    TResourceStream resource(HInstance, u"DEFAULT-TRAY-ICONS", u"DATA");
    // The skin has no tray icons, so it must get the built-in file unchanged, compared here by its
    // bytes.
    EXPECT_EQ(FileBytes(icons), std::string(static_cast<const char*>(resource.Memory()), size_t(resource.Size())));
}

// Stacking two frames doubles the height, so a result may be too large although its sources are
// not: 20000 + 20000 = 40000 rows. The conversion must then raise EInvalidGraphic, whichever step
// does the stacking.
TEST_F(TPYXSkinConverterEarlyIniTest, StackedBitmapsBeyondTheCapsFailClearly)
{
    // Each half fits; twice the height does not.
    struct Case {
        const char* What;
        // These are plain function pointers, so the lambdas in the table can't capture anything
        // and get the skin as their argument.
        void (*Add)(TPYXSkin*);
        void (*Run)(TPYXSkin*);
    };
    for (const Case& c : {
             Case{"selected frames",
                  [](TPYXSkin* skin) {
                      AddEarlyTestBitmap(skin, u"Foo", 1, 20000);
                      AddEarlyTestBitmap(skin, u"Foo_sel", 1, 20000);
                  },
                  [](TPYXSkin* skin) { RunEarlyIniConvert<TPYXSkinFormatOVKPv3Converter>(skin); }},
             Case{"running line", [](TPYXSkin* skin) { AddEarlyTestBitmap(skin, u"InfoBar", 30, 20000); },
                  [](TPYXSkin* skin) { RunEarlyIniConvert<TPYXSkinFormatOVKPv30Converter>(skin); }},
         }) {
        SCOPED_TRACE(c.What);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        // Both cases start from the same small INI file, so the bitmaps are what makes the
        // conversion fail.
        AddFile(skin.get(), u"Main.ini", "[Foo]\n");
        c.Add(skin.get());
        EXPECT_THROW(c.Run(skin.get()), EInvalidGraphic);
    }
}

// --- 2.11 --------------------------------------------------------------------------

const char* const Early211Ini = R"([File]
SkinName=Old
[PARENTS]
PlayBtn=Main
[SKIN_OBJS]
PlayBtn=10,10,30,20
Gone=0,0,0,0
AnalogEQ_DSP=1,1,5,5
[SKIN_RECTS]
Foo_Margins=1,2,3,4
Baz_Margins=1,1,1,1
Bar_Margins=1,1,1,1
Qux_Margins=1,1,1,1
NoSplit=1,1,1,1
[SKIN_WIDTHS]
Foo_Stretch=0
Baz_Stretch=0
Baz_SD=3
Bar_Stretch=-1
PlayBtn_align=1
Switch_Shadow=4
Switch=9
TabCtrlIsUp=0
[TC_PARENTS]
TrayPlay=1
TrayStop=
[SKIN_FONTS]
PlayBtn=Arial,0,11,0
InfoHintColor=0
HintColor=16777215
InfoBorderColor=255
HintText=65280
[SKIN_OPTIONS]
SpectrumPeaks=1
Widths=100
[SKIN_WIDTH]
BorderT=-5
)";

// A 2.11 skin keeps one table per kind of property, with the object's name in the key. The
// conversion turns this round and gives each object its own section, and it also fills in the
// defaults for objects that the old format didn't know.
TEST_F(TPYXSkinConverterEarlyIniTest, A211SkinSpreadsItsTablesOverObjectSections)
{
    AddFile(Skin, u"Main.ini", Early211Ini);
    // "Gone" has a bitmap but empty bounds, which is how the old format marks an unused object.
    AddEarlyTestBitmap(Skin, u"Gone", 4, 4);
    // The main window's bitmap gives the parent's size, as the old tables don't store it.
    // "PlayBtn" lies at 10,10,30,20, so its margins on the right and at the bottom are 100 - 30 =
    // 70 and 50 - 20 = 30.
    AddEarlyTestBitmap(Skin, u"MainClient", 100, 50);
    auto converter = RunEarlyIniConvert<TPYXSkinFormatOVKPv2Converter>(Skin);
    TNUXIniFile* ini = converter->Prepared.get();
    // The stretch keys depend on each other: "Foo_Stretch=0" alone gives mode 1, the same value
    // beside "Baz_SD=3" gives mode 0, and -1 or no key at all writes nothing. For the tray
    // parents, 1 chooses "TCINFO" and an empty value "TCCTRL".
    ExpectEarlyIniKeys(ini, {
                           {u"File", u"SkinName", u"Old"},
                           {u"Clones", u"AnalogEQ_DSP", u"EQBTN"},
                           {u"Parents", u"TrayPlay", u"TCINFO"},
                           {u"Parents", u"TrayStop", u"TCCTRL"},
                           {u"Parents", u"Balance", u"EQ"},
                           {u"Foo", u"Margins", u"1,2,3,4"},
                           {u"Foo", u"StretchMode", u"1"},
                           {u"Baz", u"StretchMode", u"0"},
                           {u"Bar", u"StretchMode", u"<missing>"},
                           {u"Qux", u"StretchMode", u"<missing>"},
                           {u"Playlist", u"Shadow", u"4"},
                           {u"Widths", u"Switch", u"9"},
                           {u"PlayBtn", u"PlaceAnchors", u"0,1,1,0"},
                           {u"PlayBtn", u"PlaceMargins", u"10,10,70,30"},
                           {u"PlayBtn", u"Font", u"Arial,0,11,0"},
                           {u"EquaForm", u"Extends", u"0,-5,0,0"},
                           {u"Spectrum", u"Peaks", u"1"},
                           {u"Widths", u"QFI", u"100"},
                           {u"TCCTRL", u"Indent", u"2"},
                           {u"Fonts", u"HintText", u"65280"},
                           {u"QFITitle", u"Font", u"Tahoma,65280,11,1"},
                           {u"QFIFileName", u"Font", u"Tahoma,8421504,11,0"},
                           {u"QFIYear", u"PlaceAnchors", u"0,1,1,0"},
                           {u"QFIYear", u"TextAlign", u"1"},
                           {u"QFITitle", u"PlaceMargins", u"12,25,107,109"},
                           {u"QFICover", u"Font", u"255"},
                           {u"QFIClose", u"PlaceWidth", u"16"},
                           {u"Parents", u"QFIClose", u"QFI"},
                           });
    // Empty objects lose their bitmap; keys without a section or key name are skipped.
    EXPECT_FALSE(ini->ExistsSection(u"Gone"));
    EXPECT_FALSE(ConvertTestHasFile(converter->Bitmaps.get(), u"Gone.bmp"));
    // A rectangle key is split at its underscore into object and property. "NoSplit" has none, so
    // there is no object to give it to.
    EXPECT_FALSE(ini->ExistsSection(u"NoSplit"));
    EXPECT_FALSE(ini->ExistsKey(u"Playlist", u""));

    // Tabs below the top panel.
    TMemoryStream* stream;
    // This Find overload gives the file's stream. The 2.11 skin had no layout file, so the
    // conversion must have written this one.
    ASSERT_TRUE(Skin->Files()->Find(u"PlaylistLayout.xml", stream));
    TNUXXMLDocument layout;
    layout.SetValidation(false);
    layout.LoadFromStream(stream);
    // The layout has four nodes at the top and no common root, which is why it is counted on the
    // document itself.
    ASSERT_EQ(layout.Count(), 4);
    EXPECT_EQ(layout.Nodes(0)->Attributes()->GetValue("Control"), u"TabCtrl");
    EXPECT_EQ(layout.Nodes(0)->Attributes()->GetValue("Level"), u"1");
    EXPECT_EQ(layout.Nodes(1)->Attributes()->GetValue("Level"), u"0");
}

// The default window is drawn from the skin's own colours, and selected pixels of it are checked
// here. The second half gives a skin its own window and expects none of the default parts.
TEST_F(TPYXSkinConverterEarlyIniTest, A211SkinWithoutItsOwnInfoWindowGetsTheDefaultOne)
{
    AddFile(Skin, u"Main.ini", Early211Ini);
    auto converter = RunEarlyIniConvert<TPYXSkinFormatOVKPv2Converter>(Skin);
    const TImageData window = EarlyTestBitmap(converter->Bitmaps.get(), u"QFI");
    ASSERT_EQ(window.Width, 322);
    ASSERT_EQ(window.Height, 146);
    // The border takes "InfoBorderColor=255", which is red because the INI file keeps red in the
    // lowest byte.
    constexpr uint32_t Border = 0xFFFF0000, Lite = 0xFFC0C0C0;
    EXPECT_EQ(window.Row(0)[100], Border);
    EXPECT_EQ(window.Row(145)[321], Border);
    // From black at the top to white at the bottom.
    EXPECT_EQ(window.Row(1)[5], 0xFF010101u);
    // The grey level follows the row over the window's 146 rows: 255 * 73 / 145 gives 128, or
    // 0x80. In the same way row 1 gives 1 and row 144 gives 253, or 0xFD.
    EXPECT_EQ(window.Row(73)[5], 0xFF808080u);
    EXPECT_EQ(window.Row(144)[5], 0xFFFDFDFDu);
    EXPECT_EQ(window.Row(82)[12], Lite);
    // Column 61 is the last of the line and 62 lies past it, so from column 12 on it is 50 pixels
    // long.
    EXPECT_EQ(window.Row(82)[61], Lite);
    EXPECT_NE(window.Row(82)[62], Lite);
    EXPECT_EQ(window.Row(120)[314], Lite);
    Integer captionPixels = 0;
    for (Integer y = 4; y < 18; ++y)
        for (Integer x = 64; x < 239; ++x)
            captionPixels += window.Row(y)[x] != window.Row(y)[5] ? 1 : 0;
    EXPECT_GT(captionPixels, 50) << "the caption is drawn";

    const TImageData close = EarlyTestBitmap(converter->Bitmaps.get(), u"QFIClose");
    // Four frames of 16 by 16 pixels side by side, so frame n starts at column 16 * n.
    ASSERT_EQ(close.Width, 64);
    ASSERT_EQ(close.Height, 16);
    constexpr uint32_t Background = 0xFF000000;
    for (Integer frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        const Integer dx = frame * 16;
        // The light frame belongs to the two middle states; the first and the last are without it.
        const bool framed = frame == 1 || frame == 2;
        EXPECT_EQ(close.Row(0)[dx], framed ? Lite : Background);
        // The points 3,3 and 8,8 and 12,12 lie on one stroke of the cross, which is drawn in the
        // first three frames. The fourth has background there, and the point at column 8 of row 3
        // lies beside the strokes in each frame.
        EXPECT_EQ(close.Row(3)[dx + 3], frame < 3 ? Border : Background);
        EXPECT_EQ(close.Row(8)[dx + 8], frame < 3 ? Border : Background);
        EXPECT_EQ(close.Row(3)[dx + 8], Background);
        EXPECT_EQ(close.Row(12)[dx + 12], frame < 3 ? Border : Background);
    }

    // A skin with its own window keeps it and gets none of the default objects.
    TPYXObjectPtr<TPYXSkin> own(New<TPYXSkin>());
    // The INI file is the same as above, so the "QFIClient" bitmap is the one thing that can turn
    // the default window off.
    AddFile(own.get(), u"Main.ini", Early211Ini);
    AddEarlyTestBitmap(own.get(), u"QFIClient", 30, 20);
    auto kept = RunEarlyIniConvert<TPYXSkinFormatOVKPv2Converter>(own.get());
    // The skin's bitmap is kept under the new name "QFI" with its own width of 30, not the default
    // 322.
    EXPECT_EQ(EarlyTestBitmap(kept->Bitmaps.get(), u"QFI").Width, 30);
    EXPECT_FALSE(kept->Prepared->ExistsKey(u"QFITitle", u"PlaceMargins"));
    EXPECT_FALSE(ConvertTestHasFile(kept->Bitmaps.get(), u"QFIClose.bmp"));
}

// --- Whole chains ------------------------------------------------------------------

// A play button in the main window, the playlist and a quick file
// information window, as each generation keeps them.
void AddEarlyChainSkin(TPYXSkin* skin, Integer generation)
{
    // This generation has no layout files and no information window here, so the conversion has to
    // supply both.
    if (generation == 211) {
        AddFile(skin, u"Main.ini", R"([PARENTS]
PlayBtn=Main
[SKIN_OBJS]
PlayBtn=10,10,30,20
[SKIN_FONTS]
HintText=0
)");
    } else {
        // Each form describes the same place, 10,10,30,20 in a window of 100 by 50. That lets the
        // chain test expect the same margins for each generation.
        const char* placement = generation == 260 ? "Bounds=10,10,30,20\nParentBounds=0,0,100,50\n"
                                                  : "PlaceAlign=0\nPlaceBounds=10,10,30,20\nPlaceMargins=10,10,70,30\n";
        AddFile(skin, u"Main.ini", std::string("[Parents]\nPlayBtn=Main\n[PlayBtn]\n") + placement);
        AddFile(skin, u"MainLayout.xml", R"(<items><item Control="MainFrame" Align="Top"/>
<item Control="PlaylistFrame" Align="Client"/></items>)");
        AddFile(skin, u"PlaylistLayout.xml", R"(<item Control="Container" Align="Client"/>)");
        // A width of 40 marks this window as the skin's own, since the default one is 322 wide.
        AddEarlyTestBitmap(skin, u"QFIClient", 40, 30);
    }
    AddEarlyTestBitmap(skin, u"MainClient", 100, 50);
    // The button is 30 - 10 = 20 pixels wide, so a bitmap of 80 holds its four frames.
    AddEarlyTestBitmap(skin, u"PlayBtn", 80, 10);
}

// Runs skins of 2.11, 2.60 and 3.0 through the manager, which chains the converters by version,
// and expects almost the same result from each. The few differences show which early steps a skin
// has passed through.
TEST_F(TPYXSkinConverterEarlyIniTest, EachEarlyGenerationReachesTheCurrentVersion)
{
    for (Integer generation : {211, 260, 300}) {
        SCOPED_TRACE(generation);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        AddEarlyChainSkin(skin.get(), generation);
        // The version decides where the chain begins, so it has to be set before ConvertSkin is
        // called.
        skin->Details()->SetVersion(TPYXSkinVersion::Create(generation, 0));
        ASSERT_TRUE(SkinManager()->ConvertSkin(PYXCurrentSkinVersion, skin.get()));
        auto schema = ConvertTestDocument(skin.get(), u"Schema");
        // A count of exactly one also catches a form that two steps of the chain would each add.
        for (const char16_t* form : {u"ORVOMainForm", u"PlaylistFrame", u"EqualizerFrame", u"QFI", u"DropWheel",
                                     u"TrayControl", u"TrayControlFlow", u"LyricsFrame"})
            EXPECT_EQ(ConvertTestFormCount(schema.get(), form), 1) << StringToUtf8(form);
        auto main = ConvertTestDocument(skin.get(), u"ORVOMainForm");
        TNUXXMLNode* controls = ConvertTestItem(main.get(), u"Main")->FindNode("controls");
        ASSERT_TRUE(controls);
        // The play button is the one object placed in the main window, so a second control would
        // mean that a default object ended up there.
        ASSERT_EQ(controls->Count(), 1);
        TNUXXMLNode* play = controls->Nodes(0);
        EXPECT_EQ(play->Attributes()->GetValue("class"), u"Button");
        TNUXXMLNode* properties = play->FindNode("properties");
        // The margins are the same for each generation, although 2.11 needs the window's bitmap to
        // work them out, 2.60 uses its parent's bounds and 3.0 already stores them.
        EXPECT_EQ(ConvertTestProperty(properties, u"PlaceInfo")->Attributes()->GetValue("margins"), u"10,10,70,30");
        EXPECT_EQ(ConvertTestProperty(properties, u"bindings")->FindNode("link")->Attributes()->GetValue("Source"),
                  u"acPlayerPlay");
        EXPECT_EQ(ConvertTestImage(skin.get(), u"PlayBtn")->FrameCount(), 4);
        // No sample brings a floating arrow, so this image has to come from the built-in picture,
        // which is 8 pixels wide.
        EXPECT_EQ(ConvertTestImage(skin.get(), u"FloatArrow")->Width(), 8);
        EXPECT_EQ(ConvertTestImage(skin.get(), u"DropWheel_OK")->FrameCount(), 4);
        // 2.11 skins get the default information window, the others keep their own.
        EXPECT_EQ(ConvertTestImage(skin.get(), u"QFI")->Width(), generation == 211 ? 322 : 40);
        EXPECT_TRUE(ConvertTestHasFile(skin.get(), u"QFI.xml"));
        EXPECT_EQ(ConvertTestHasFile(skin.get(), u"QFIClose.img"), generation == 211);
        // The expand buttons are made in the 2.60 step. A 2.11 skin passes through that step as
        // well, while a 3.0 skin starts after it and gets none.
        EXPECT_EQ(ConvertTestHasFile(skin.get(), u"PlaylistExpandButtons.img"), generation != 300);
    }
}

} // namespace
