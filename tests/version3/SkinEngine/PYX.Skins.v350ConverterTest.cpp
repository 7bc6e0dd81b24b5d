// The step from 350.0 to 350.1 on the skin's schema documents.
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/SkinEngine/PYX.Schema.h"

using namespace v3test;

namespace {

// Holds one skin marked as 350.0, so that converting it to the current version has exactly the
// step under test to run. Tests fill it with schemas and textures, call Convert and read the
// results back through the skin's resources.
class PYXSkinConverterTest : public PYXSkinsTest {
protected:
    void SetUp() override
    {
        PYXSkinsTest::SetUp();
        // Puts the version back for each call. Tests that loop over cases call SetUp again, while
        // Skin stays the same object.
        Skin.Details()->Version = TPYXSkinVersion::Make(350, 0);
    }

    void SetSchema(const UnicodeString& AName, const std::string& AXml)
    {
        // The text is parsed and saved as a document, so the skin gets its schema through the same
        // call that other code would use.
        TNUXXMLDocument document;
        document.LoadFromString(AXml);
        Skin.Resources()->SaveSchema(AName, &document);
    }

    // A 24-bit texture whose pixel at (x, y) is (x, y, 7).
    void SetTexture(const UnicodeString& AName, Integer AWidth, Integer AHeight)
    {
        TBitmap bitmap;
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetSize(AWidth, AHeight);
        for (Integer y = 0; y < AHeight; ++y)
            for (Integer x = 0; x < AWidth; ++x) {
                // A row of a 24-bit bitmap stores blue, green, red. Byte 1 therefore takes y and
                // byte 2 takes x: the pixel at (19, 40) has red 19 and green 40. Both fit a byte,
                // as the tests stay at or below 100 columns and 65 rows.
                Byte* p = static_cast<Byte*>(bitmap.ScanLine(y)) + 3 * x;
                p[0] = 7, p[1] = Byte(y), p[2] = Byte(x);
            }
        Skin.Resources()->SaveBitmap(AName, &bitmap);
    }

    bool Convert() { return SkinManager()->ConvertSkin(PYXCurrentSkinVersion, &Skin); }

    // The value of the property along ANames under the element at APath.
    UnicodeString PropertyValue(const UnicodeString& ASchema, const std::vector<AnsiString>& APath,
                                const std::vector<UnicodeString>& ANames)
    {
        // The document must outlive the node, which points into it. The value is copied into the
        // returned string before the document is destroyed.
        std::unique_ptr<TNUXXMLDocument> document = Skin.Resources()->LoadSchema(ASchema);
        TNUXXMLNode* node;
        // The text "(none)" lets a failed comparison show that the element or property is absent,
        // not merely empty.
        if (!document->FindNode(APath, false, node))
            return u"(none)";
        // Each name is searched below the property found before it, since node is both the start
        // and the result. {"Resources", "HeaderBackground"} thus reaches the nested property.
        for (const UnicodeString& name : ANames)
            if (!SchemaFindProperty(node, name, node))
                return u"(none)";
        return node->Attributes()->GetValue("value");
    }

    // Width, height, frames and the source pixel (red, green) at a point.
    struct TImageFacts {
        Integer Width, Height, Frames;
        TRect Margins;
        // The defaulted comparison lets one EXPECT_EQ check size, frames and margins together.
        bool operator==(const TImageFacts&) const = default;
    };
    TImageFacts Facts(const UnicodeString& AName)
    {
        TNUXSkinImage image;
        Skin.Resources()->LoadImage(AName, &image);
        return {image.Width(), image.Height(), image.FrameCount(), image.Margins()};
    }
    // Red and green tell which column and row of the original texture a pixel was copied from. The
    // pair (-1, -1) stands for a failed read, as no real coordinate is negative.
    std::pair<Integer, Integer> SourcePixel(const UnicodeString& AName, Integer X, Integer Y)
    {
        TNUXSkinImage image;
        Skin.Resources()->LoadImage(AName, &image);
        TRGBQuad pixel;
        if (!image.GetPixel(X, Y, pixel))
            return {-1, -1};
        return {pixel.rgbRed, pixel.rgbGreen};
    }

    TPYXSkin Skin;
};

const char* const MenuSchema =
    R"(<skin><properties><Menu><property name="texture" value="Menu"/></Menu></properties></skin>)";

} // namespace

TEST_F(PYXSkinConverterTest, AMenuTextureIsCutIntoGutterBodyAndSeparator)
{
    // GutterHeight is the height of the whole gutter image with its frames stacked: 40 with 2
    // frames and 120 with 6 both make frames of 20 rows.
    struct Case {
        Integer Height;
        Integer GutterHeight, GutterFrames;
        // The gutter's last column and the second frame's first row come
        // from these source pixels.
        std::pair<Integer, Integer> GutterRight, GutterRow20;
    };
    // A height of 45 has a gutter 20 columns wide, the others 25. In each, rows 0 to 39 give two
    // frames and rows 40 to 44 the separator. A height of 65 has 20 more rows from 45 on, which
    // hold four further gutter frames side by side, 25 columns each. The additional rows of a
    // height of 50 add no frames.
    const Case cases[] = {
        {45, 40, 2, {19, 0}, {0, 20}},
        {65, 120, 6, {24, 0}, {0, 20}},
        {50, 40, 2, {24, 0}, {0, 20}},
    };
    for (const Case& c : cases) {
        SetUp();
        SetSchema(u"Schema", MenuSchema);
        SetTexture(u"Menu", 100, c.Height);
        ASSERT_TRUE(Convert());
        // The column where the gutter ends and the body begins in the source.
        const Integer g = c.Height == 45 ? 20 : 25;
        // The gutter image is 25 wide in each case. For height 45 its last column, 24, still shows
        // source column 19, the last of the narrower gutter.
        EXPECT_EQ(Facts(u"ContextMenu.TextureGutter"), (TImageFacts{25, c.GutterHeight, c.GutterFrames, {4, 4, 4, 4}}))
            << c.Height;
        EXPECT_EQ(Facts(u"ContextMenu.Texture"), (TImageFacts{100 - g, 40, 2, {4, 4, 4, 4}}));
        // The separator image joins a gutter part of 25 columns to the body part: 80 + 25 = 105
        // for height 45, otherwise 75 + 25 = 100.
        EXPECT_EQ(Facts(u"ContextMenu.TextureSeparator"), (TImageFacts{100 - g + 25, 5, 1, {28, 0, 4, 0}}));
        EXPECT_EQ(SourcePixel(u"ContextMenu.TextureGutter", 24, 0), c.GutterRight);
        EXPECT_EQ(SourcePixel(u"ContextMenu.TextureGutter", 0, 20), c.GutterRow20);
        // Row 39 is the last row of the body's second frame, so the body is copied without a shift
        // downwards.
        EXPECT_EQ(SourcePixel(u"ContextMenu.Texture", 0, 39), std::make_pair(g, 39));
        // Column 25 is the first after the separator's gutter part and must come from the first
        // body column. Source row 40 follows directly after the two body frames.
        EXPECT_EQ(SourcePixel(u"ContextMenu.TextureSeparator", 25, 0), std::make_pair(g, 40));
        // Row 100 begins the sixth frame (100 / 20 = 5). The first two come from the left edge, so
        // this is the fourth of the additional ones, at source column 3 * 25 = 75.
        if (c.Height == 65) {
            EXPECT_EQ(SourcePixel(u"ContextMenu.TextureGutter", 0, 100), std::make_pair(75, 45));
        }
        const std::vector<AnsiString> menu = {"skin", "properties", "Menu"};
        EXPECT_EQ(PropertyValue(u"Schema", menu, {u"Texture"}), u"ContextMenu.Texture");
        EXPECT_EQ(PropertyValue(u"Schema", menu, {u"TextureGutter"}), u"ContextMenu.TextureGutter");
        EXPECT_EQ(PropertyValue(u"Schema", menu, {u"TextureSeparator"}), u"ContextMenu.TextureSeparator");
    }
}

TEST_F(PYXSkinConverterTest, ATextureTooSmallToCutStaysAsItIs)
{
    // The first size is one row short of the smallest layout, 45. The next two are exactly as wide
    // as their gutter, 20 and 25, which leaves no column for the body.
    const std::pair<Integer, Integer> sizes[] = {{100, 44}, {20, 45}, {25, 65}, {0, 0}};
    for (const auto& [w, h] : sizes) {
        SetUp();
        SetSchema(u"Schema", MenuSchema);
        if (w > 0)
            SetTexture(u"Menu", w, h);
        // Leaving a texture uncut is no failure: the conversion answers true and the property
        // keeps its old value.
        ASSERT_TRUE(Convert());
        EXPECT_EQ(PropertyValue(u"Schema", {"skin", "properties", "Menu"}, {u"Texture"}), u"Menu") << w << "x" << h;
        TPYXSkinFile* file;
        EXPECT_FALSE(Skin.GetFiles()->Find(u"ContextMenu.Texture.raviv", file));
    }
}

TEST_F(PYXSkinConverterTest, FormsGetOpaqueHitTestsAndAPlaylistHeader)
{
    // The form's name is also the name of the schema document that describes it, here "Main".
    SetSchema(u"Schema", R"(<skin><forms><form name="Main"/></forms></skin>)");
    // The number -2147418368 is 0x8000FF00: alpha 128, no red, full green, no blue. The font's 255
    // has its colour in the lowest byte, which is red there. The link "playlist" is in lower case
    // and must still be recognised.
    SetSchema(u"Main", R"(<form><properties><property name="Texture" value="Back"/></properties><controls>)"
                       R"(<control link="playlist"><properties><property name="Resources">)"
                       R"(<property name="HeaderBackgroundColor" value="-2147418368"/>)"
                       R"(<property name="HeaderFont" value="Arial,255,12,0"/>)"
                       R"(</property></properties></control>)"
                       R"(<control link="Other"><properties><property name="Resources">)"
                       R"(<property name="HeaderBackgroundColor" value="1"/></property></properties></control>)"
                       R"(</controls></form>)");
    TNUXSkinImage back;
    back.SetSize(4, 4);
    // Starts as htmMask so that the change made through the form's Texture property can be seen.
    back.SetHitTestMaskMode(htmMask);
    Skin.Resources()->SaveImage(u"Back", &back);

    ASSERT_TRUE(Convert());
    TNUXSkinImage converted;
    Skin.Resources()->LoadImage(u"Back", &converted);
    EXPECT_EQ(converted.HitTestMaskMode(), htmOpaque);

    // The path takes the first control, which is the playlist.
    EXPECT_EQ(PropertyValue(u"Main", {"form", "controls", "control", "properties"}, {u"Resources", u"HeaderBackground"}),
              u"Playlist.HeaderBackground");
    // Ten rows with two frames make frames of five rows; the bottom margin of 3 applies to these.
    EXPECT_EQ(Facts(u"Playlist.HeaderBackground"), (TImageFacts{10, 10, 2, {0, 0, 0, 3}}));
    // Half-transparent green (alpha 128) over the whole bitmap; the font's
    // red on row 8.
    TNUXSkinImage header;
    Skin.Resources()->LoadImage(u"Playlist.HeaderBackground", &header);
    TRGBQuad pixel;
    // Row 8 lies in the second frame and is covered by the opaque font colour, so nothing of the
    // half-transparent green remains there.
    ASSERT_TRUE(header.GetPixel(3, 8, pixel));
    EXPECT_EQ(std::make_tuple(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue, pixel.rgbReserved),
              std::make_tuple(255, 0, 0, 255));
    ASSERT_TRUE(header.GetPixel(3, 2, pixel));
    // Alpha must be exact, while green need only be present.
    EXPECT_EQ(pixel.rgbReserved, 128);
    EXPECT_EQ(pixel.rgbRed, 0);
    EXPECT_GT(pixel.rgbGreen, 0);
}

TEST_F(PYXSkinConverterTest, APlaylistWithoutHeaderFontGetsOneColour)
{
    // The number -16776961 further down is 0xFF0000FF, opaque blue.
    SetSchema(u"Schema", R"(<skin><forms><form name="Main"/></forms></skin>)");
    SetSchema(u"Main", R"(<form><controls><control link="Playlist"><properties><property name="Resources">)"
                       R"(<property name="HeaderBackgroundColor" value="-16776961"/>)"
                       R"(</property></properties></control></controls></form>)");
    ASSERT_TRUE(Convert());
    TNUXSkinImage header;
    Skin.Resources()->LoadImage(u"Playlist.HeaderBackground", &header);
    // The first row, the row that takes the font's colour when there is one, and the last row.
    // Without a HeaderFont row 8 must not differ from the others.
    for (Integer y : {0, 8, 9}) {
        TRGBQuad pixel;
        ASSERT_TRUE(header.GetPixel(5, y, pixel));
        EXPECT_EQ(std::make_tuple(pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue, pixel.rgbReserved),
                  std::make_tuple(0, 0, 255, 255))
            << y;
    }
}
