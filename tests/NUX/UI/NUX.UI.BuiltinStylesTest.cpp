// The built-in light and dark UI styles as the program carries them: items,
// links, fonts, textures per DPI, and the committed files against the
// generator that writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/rtl/RtlMath.h"
#include "tests/support/TestData.h"
#include "tools/builtin-styles/BuiltinStyles.h"

namespace {

// Looks an item up by ID and by T's class, then casts without a further check, so T must be the
// class the caller means. A failed lookup is recorded but not fatal: the null is still returned,
// and a caller goes on only after testing or asserting the pointer.
template <class T>
T* Find(TNUXResourceCollection* collection, const UnicodeString& id)
{
    auto* resource = static_cast<T*>(collection->Items()->GetResource(id, T::StaticClass()));
    EXPECT_NE(resource, nullptr) << StringToUtf8(id);
    return resource;
}

class NUXUIBuiltinStylesTest : public testing::Test {
protected:
    // Runs before each test body, so both units are started before the first Load or
    // DefaultResourceCollection call.
    void SetUp() override { StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit}); }

    // A collection of its own loaded from the program's resource.
    TBuiltinOwned<TNUXResourceCollection> Load(TBuiltinLook look)
    {
        // The collection is created with a null owner and leaves in its holder, so each call gives
        // a separate one, and a test can keep both looks at the same time.
        TBuiltinOwned<TNUXResourceCollection> collection(New<TNUXResourceCollection>(nullptr));
        collection->LoadFromResource(HInstance, BuiltinStyleResourceName(look));
        return collection;
    }
};

TEST_F(NUXUIBuiltinStylesTest, BothLooksHoldTheItemTable)
{
    // What one look must hold. The four class counts add up to Items: 78 + 25 + 11 + 3 = 117 for
    // light and 76 + 25 + 11 + 3 = 115 for dark. An item of a fifth class could therefore not slip
    // in without breaking one of the counts.
    struct TCase {
        TBuiltinLook Look;
        const char16_t* Name;
        Integer Items, Colors, Textures, Fonts, Margins;
        const char16_t* First;
        Integer DesignInfo;
    };
    // The dark DesignInfo packs two numbers, 600 in the low word and 8 in the high word, which
    // makes 8 * 65536 + 600 = 524888.
    const TCase cases[] = {
        {blLight, u"", 117, 78, 25, 11, 3, u"Common.Colors.Activity2", 0},
        {blDark, u"Dark", 115, 76, 25, 11, 3, u"Common.Colors.Border1", 600 | (8 << 16)},
    };
    // Indexed by the look itself, here and in the later tests, so blLight and blDark have to stay
    // 0 and 1.
    std::vector<UnicodeString> ids[2];
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Look);
        auto collection = Load(c.Look);
        TNUXResourceCollectionItems* items = collection->Items();
        EXPECT_EQ(collection->Name(), c.Name);
        EXPECT_EQ(collection->DesignInfo(), c.DesignInfo);
        EXPECT_EQ(collection->MasterCollection(), nullptr);
        // Fatal, because the next line reads item 0 and the loop fills the ID list that the last
        // check slices.
        ASSERT_EQ(items->Count(), c.Items);
        EXPECT_EQ(items->GetItem(0)->ID(), c.First);
        Integer colors = 0, textures = 0, fonts = 0, margins = 0;
        for (Integer i = 0; i < items->Count(); ++i) {
            TNUXResourceCollectionItem* item = items->GetItem(i);
            // The IDs are gathered in collection order, since the final comparison covers order as
            // well as content: the light list from index 2 on must equal the whole dark list,
            // which begins with Common.Colors.Border1.
            ids[c.Look].push_back(item->ID());
            EXPECT_TRUE(item->Description().empty());
            ASSERT_NE(item->Resource(), nullptr) << StringToUtf8(item->ID());
            // The class name kept by the item and the class of the object it holds are read
            // separately and must agree.
            EXPECT_EQ(item->ResourceClassName(), item->Resource()->ClassName());
            // The class is compared for identity, not descent, so an object of a derived class
            // would be counted nowhere and the totals would fall short. Each comparison adds 0 or
            // 1.
            const TClass cls = item->Resource()->ClassType();
            colors += cls == TNUXResourceColor::StaticClass();
            textures += cls == TNUXResourceTexture::StaticClass();
            fonts += cls == TNUXResourceFont::StaticClass();
            margins += cls == TNUXResourceMargins::StaticClass();
        }
        EXPECT_EQ(colors, c.Colors);
        EXPECT_EQ(textures, c.Textures);
        EXPECT_EQ(fonts, c.Fonts);
        EXPECT_EQ(margins, c.Margins);
    }
    // The dark look is the light one without the two activity colours.
    EXPECT_EQ(std::vector<UnicodeString>(ids[blLight].begin() + 2, ids[blLight].end()), ids[blDark]);
}

// Asks for final values, so a case with a link passes only if the link was followed to its end. A
// colour stored as 0x00000000 must also stay distinct from TAlphaColorDefault.
TEST_F(NUXUIBuiltinStylesTest, ColoursAndLinksResolveInsideTheCollection)
{
    struct TCase {
        TBuiltinLook Look;
        const char16_t* ID;
        TAlphaColor Value;
    };
    const TCase cases[] = {
        {blLight, u"Buttons.Colors.TextHover", 0xFF000000},   // -> Common.Colors.Text
        {blLight, u"Common.Colors.Border1", 0xFFBCBCBC},
        {blLight, u"Common.Colors.Background2", 0x00000000},  // stored None, not Default
        {blLight, u"TreeList.Colors.RowFocusedText", TAlphaColorDefault},
        {blLight, u"Common.Colors.Activity2", 0xFFEF6800},
        {blDark, u"TreeList.Colors.RowHoveredText", 0xFFFFFFFF}, // -> RowFocusedText
        {blDark, u"TreeList.Colors.Row1", 0xFF696969},           // -> EditBox -> Common content
        {blDark, u"Popup.Colors.Border2", 0xFF4A4A4A},
        {blDark, u"Slider.Colors.Mark", 0xFFA0A0A0},
    };
    // Both collections are alive together and use the same IDs, so a link that left its own
    // collection could pick up the other look's value. The array order must match the values of
    // TBuiltinLook, which index it.
    TBuiltinOwned<TNUXResourceCollection> collections[] = {Load(blLight), Load(blDark)};
    // Find has already reported a missing item, so a null is skipped here and the remaining cases
    // still run.
    for (const TCase& c : cases)
        if (auto* color = Find<TNUXResourceColor>(collections[c.Look].get(), c.ID)) {
            EXPECT_EQ(color->Value(), c.Value) << StringToUtf8(c.ID);
        }
}

TEST_F(NUXUIBuiltinStylesTest, FontsShowTheDefaultFontWithTheirOwnValues)
{
    // A font outside any collection serves as the reference. Its name is read at run time and not
    // written here, because the default font depends on the platform.
    TBuiltinOwned<TNUXResourceFont> platformDefault(New<TNUXResourceFont>(nullptr));
    // Without this, two empty names would compare equal below and prove nothing.
    ASSERT_FALSE(platformDefault->Name().empty());
    for (TBuiltinLook look : {blLight, blDark}) {
        SCOPED_TRACE(look);
        auto collection = Load(look);
        auto* disabled = Find<TNUXResourceFont>(collection.get(), u"Common.Fonts.Disabled");
        ASSERT_NE(disabled, nullptr);
        EXPECT_EQ(disabled->Name(), platformDefault->Name());
        EXPECT_EQ(disabled->Height(), -11);
        EXPECT_EQ(disabled->Color(), 0xFF808080u);
        // Two links down: Category header -> Bold -> Default.
        auto* header = Find<TNUXResourceFont>(collection.get(), u"Category.Fonts.Header");
        ASSERT_NE(header, nullptr);
        // The bold style comes from the middle link, so it shows that values of an intermediate
        // font are not skipped on the way to Default.
        EXPECT_EQ(header->Style(), TFontStyles{fsBold});
        // The header stores no colour in either look. What shows here has come through the links:
        // the dark Common.Fonts.Default holds 0xFFE0E0E0, while the light chain ends in the
        // default colour.
        EXPECT_EQ(header->Color(), look == blDark ? 0xFFE0E0E0u : TAlphaColorDefault);
    }
    auto dark = Load(blDark);
    EXPECT_EQ(Find<TNUXResourceFont>(dark.get(), u"Tabs.Fonts.Header")->Color(), 0xFF838383u);
}

// Reloads one living collection in place and watches a linked colour from outside it. The colour
// has to let go when its target disappears and find it again when the target returns.
TEST_F(NUXUIBuiltinStylesTest, DarkLookReplacesTheLightOneInTheDefaultCollection)
{
    TNUXResourceCollection* collection = DefaultResourceCollection();
    // The default collection starts out with the light look, which the later steps rely on: only
    // that look has the two activity colours.
    ASSERT_EQ(collection->Items()->Count(), 117);
    // A colour with a value of its own that links to a light-only item.
    TBuiltinOwned<TNUXResourceColor> activity(New<TNUXResourceColor>(collection));
    // While the linked item exists, its value hides the colour's own: 0xFFB2B2B2 shows, not
    // 0xFF123456.
    activity->InitailizeDefaults(u"Common.Colors.Activity1", TAlphaColor(0xFF123456));
    EXPECT_EQ(activity->Value(), 0xFFB2B2B2u);

    // Loading replaces the old items and does not add to them, so the count goes from 117 to 115
    // and Activity1 is gone. The colour then has no master and falls back to its own value.
    collection->LoadFromResource(HInstance, u"NUXDEFAULTSKIN_DARK");
    EXPECT_EQ(collection->Items()->Count(), 115);
    EXPECT_EQ(collection->GetResource(u"Common.Colors.Activity1", TNUXResourceColor::StaticClass(), nullptr), nullptr);
    EXPECT_EQ(activity->Master(), nullptr);
    EXPECT_EQ(activity->Value(), 0xFF123456u);

    // The colour is not linked again by hand, so it must have kept the ID while the target was
    // missing. This load also leaves the default collection with the light look.
    collection->LoadFromResource(HInstance, u"NUXDEFAULTSKIN");
    EXPECT_EQ(activity->Value(), 0xFFB2B2B2u);
}

TEST_F(NUXUIBuiltinStylesTest, CheckBoxAt144DpiPicksTheBestImage)
{
    // The light look has a 144-DPI image; the dark one scales its 96-DPI one.
    struct TCase {
        // ImageDPI is the DPI of the image that was picked, and FrameWidth the frame size after
        // any scaling to the target. They differ in kind: the dark case reports a 96-DPI image
        // with frames sized for 144.
        TBuiltinLook Look;
        Integer ImageDPI, FrameWidth;
    };
    // The light frame is 13 at 96 DPI, and 13 * 144 / 96 = 19.5 gives the stored image's 20. The
    // dark frame is 15, and 15 * 144 / 96 = 22.5 is rounded by MulDiv to 23.
    for (const TCase& c : {TCase{blLight, 144, 20}, TCase{blDark, 96, MulDiv(15, 144, 96)}}) {
        SCOPED_TRACE(c.Look);
        auto collection = Load(c.Look);
        TBuiltinOwned<TNUXResourceTexture> texture(New<TNUXResourceTexture>(collection.get()));
        // The target DPI is set on a texture of the test's own, which reaches the picture through
        // its ID. The item in the collection is not given a target.
        texture->SetTargetDPI(144);
        texture->SetID(u"Buttons.Textures.CheckBox");
        ASSERT_NE(texture->Image(), nullptr);
        EXPECT_EQ(texture->Image()->DPI(), c.ImageDPI);
        EXPECT_EQ(texture->FrameCount(), 15);
        EXPECT_EQ(texture->FrameWidth(), c.FrameWidth);
        // The frames are square, so the expected width serves for the height too.
        EXPECT_EQ(texture->FrameHeight(), c.FrameWidth);
    }
}

// The textures of both looks: frame count and layout, the frame size of the
// 96-DPI image, and the DPIs of the images.
struct TTextureShape {
    Integer FrameCount;
    TNUXSkinImageLayout Layout;
    Integer FrameWidth, FrameHeight;
    // Listed in the order the images were added, which need not be ascending: the light
    // EditBox.Textures.Cancel has 96, 192, 120, 144. The list is sorted before it is compared.
    std::vector<Integer> DPIs;
};
struct TTextureRow {
    const char16_t* ID;
    TTextureShape Light, Dark;
};
const std::vector<TTextureRow>& TextureTable()
{
    // Built on the first call and shared afterwards. It has 25 rows, one for each texture that the
    // item counts demand, so a new texture needs a row here and higher counts in both tests.
    static const std::vector<TTextureRow> rows = {
        {u"Buttons.Textures.Button", {15, ilVertical, 20, 21, {96}}, {15, ilVertical, 20, 21, {96}}},
        {u"Buttons.Textures.CheckBox", {15, ilVertical, 13, 13, {96, 120, 144, 192}}, {15, ilVertical, 15, 15, {96}}},
        {u"Buttons.Textures.RadioBox", {10, ilVertical, 13, 13, {96, 120, 144, 192}}, {10, ilVertical, 15, 15, {96}}},
        {u"Labels.Textures.Icons", {5, ilVertical, 16, 16, {96, 120, 144, 192}}, {4, ilVertical, 16, 16, {96, 120, 144, 192}}},
        {u"ProgressBar.Texture", {3, ilVertical, 25, 18, {96}}, {3, ilVertical, 25, 18, {96}}},
        {u"Slider.Textures.Background", {2, ilVertical, 4, 4, {96}}, {2, ilVertical, 4, 4, {96}}},
        {u"Slider.Textures.Thumb", {4, ilVertical, 13, 13, {96}}, {4, ilVertical, 13, 13, {96}}},
        {u"Tabs.Textures.Header", {4, ilVertical, 25, 18, {96}}, {4, ilVertical, 25, 18, {96}}},
        {u"Popup.Textures.General", {2, ilVertical, 50, 20, {96}}, {2, ilVertical, 20, 20, {96}}},
        {u"Popup.Textures.Gutter", {2, ilVertical, 25, 20, {96}}, {2, ilVertical, 20, 20, {96}}},
        {u"Popup.Textures.Separator", {1, ilHorizontal, 84, 5, {96}}, {1, ilHorizontal, 20, 5, {96}}},
        {u"ScrollBox.Textures.Horz.Background", {1, ilHorizontal, 15, 15, {96}}, {1, ilVertical, 15, 15, {96}}},
        {u"ScrollBox.Textures.Horz.Buttons", {8, ilVertical, 15, 15, {96, 120, 144}}, {8, ilVertical, 15, 15, {96, 120, 144}}},
        {u"ScrollBox.Textures.Horz.Thumb", {4, ilVertical, 15, 15, {96}}, {4, ilVertical, 15, 15, {96}}},
        {u"ScrollBox.Textures.SizeGrip", {1, ilHorizontal, 15, 15, {96}}, {1, ilVertical, 15, 15, {96}}},
        {u"ScrollBox.Textures.Vert.Background", {1, ilHorizontal, 15, 15, {96}}, {1, ilVertical, 15, 15, {96}}},
        {u"ScrollBox.Textures.Vert.Buttons", {8, ilVertical, 15, 15, {96, 120, 144}}, {8, ilVertical, 15, 15, {96, 120, 144}}},
        {u"ScrollBox.Textures.Vert.Thumb", {4, ilVertical, 15, 15, {96}}, {4, ilVertical, 15, 15, {96}}},
        {u"EditBox.Textures.Button", {10, ilVertical, 17, 17, {96, 120, 144, 192}}, {10, ilVertical, 17, 17, {96}}},
        {u"EditBox.Textures.Cancel", {2, ilVertical, 16, 16, {96, 192, 120, 144}}, {2, ilVertical, 16, 16, {96}}},
        {u"EditBox.Textures.SpinButton", {10, ilVertical, 20, 17, {96, 120, 144, 192}}, {10, ilVertical, 20, 17, {96, 120, 144, 192}}},
        {u"TreeList.Textures.ColumnHeader", {2, ilVertical, 20, 20, {96}}, {2, ilVertical, 20, 20, {96}}},
        {u"TreeList.Textures.ColumnHeaderSortingArrow", {4, ilVertical, 11, 15, {96}}, {4, ilVertical, 11, 15, {96}}},
        {u"TreeList.Textures.GroupHeaderExpandButton", {2, ilVertical, 10, 10, {96, 120, 144, 192}}, {2, ilVertical, 10, 10, {96}}},
        {u"TreeList.Textures.RowExpandButton", {2, ilVertical, 10, 10, {96, 144, 192}}, {2, ilVertical, 10, 10, {96, 144, 192}}},
    };
    return rows;
}

// Every image of a texture is its 96-DPI frame size scaled to the image's
// DPI, with as many frames, and with margins that leave a middle to stretch.
TEST_F(NUXUIBuiltinStylesTest, TexturesHoldTheTablesShapes)
{
    for (TBuiltinLook look : {blLight, blDark}) {
        auto collection = Load(look);
        Integer textures = 0;
        for (const TTextureRow& row : TextureTable()) {
            SCOPED_TRACE(StringToUtf8(row.ID) + (look == blDark ? " (dark)" : " (light)"));
            const TTextureShape& shape = look == blDark ? row.Dark : row.Light;
            auto* texture = Find<TNUXResourceTexture>(collection.get(), row.ID);
            // The failure is recorded by Find. Skipping the row also leaves the count below 25,
            // and the other rows are still checked.
            if (!texture)
                continue;
            ++textures;
            TNUXSkinImageSet* set = texture->ImageSet();
            std::vector<Integer> dpis;
            for (Integer i = 0; i < set->Count(); ++i) {
                TNUXSkinImageSetImage* image = set->Items(i);
                const Integer dpi = image->DPI();
                dpis.push_back(dpi);
                EXPECT_EQ(image->FrameCount(), shape.FrameCount) << dpi;
                EXPECT_EQ(image->Layout(), shape.Layout) << dpi;
                // A frame of 13 is expected as 16 at 120 DPI (16.25), 20 at 144 (19.5) and 26 at
                // 192. A generator that rounds differently from MulDiv would fail here.
                EXPECT_EQ(image->FrameWidth(), MulDiv(shape.FrameWidth, dpi, 96)) << dpi;
                EXPECT_EQ(image->FrameHeight(), MulDiv(shape.FrameHeight, dpi, 96)) << dpi;
                const TRect& m = image->Margins();
                // The comparison is strict, so at least one pixel remains between opposite
                // margins. For a frame 4 wide, left and right may add up to 3 at the most.
                EXPECT_TRUE(m.Left + m.Right < image->FrameWidth() && m.Top + m.Bottom < image->FrameHeight())
                    << dpi;
                // An image without alpha must have its first frame classed as opaque; one with
                // alpha passes whatever the frame's class.
                EXPECT_TRUE(image->HasAlpha() || image->FrameInfo(0) == ibtOpaque) << dpi;
            }
            // An image set keeps its images in DPI order, whatever order they came in.
            std::vector<Integer> expected = shape.DPIs;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(dpis, expected);
        }
        EXPECT_EQ(textures, 25);
    }
}

// The controls draw a frame per state; a state that looks like another one
// would not show.
TEST_F(NUXUIBuiltinStylesTest, FramesOfDifferentStatesDiffer)
{
    // Textures with one frame are left out because they have no pair to compare.
    // EditBox.Textures.Button and EditBox.Textures.SpinButton are not held to this rule either.
    const char16_t* ids[] = {
        u"Buttons.Textures.Button",         u"Buttons.Textures.CheckBox",
        u"Buttons.Textures.RadioBox",       u"Labels.Textures.Icons",
        u"ProgressBar.Texture",             u"Slider.Textures.Background",
        u"Slider.Textures.Thumb",           u"Tabs.Textures.Header",
        u"Popup.Textures.General",          u"Popup.Textures.Gutter",
        u"ScrollBox.Textures.Horz.Buttons", u"ScrollBox.Textures.Horz.Thumb",
        u"ScrollBox.Textures.Vert.Buttons", u"ScrollBox.Textures.Vert.Thumb",
        u"EditBox.Textures.Cancel",         u"TreeList.Textures.ColumnHeader",
        u"TreeList.Textures.ColumnHeaderSortingArrow", u"TreeList.Textures.GroupHeaderExpandButton",
        u"TreeList.Textures.RowExpandButton",
    };
    for (TBuiltinLook look : {blLight, blDark})
        for (const char16_t* id : ids) {
            SCOPED_TRACE(StringToUtf8(id));
            // The picture comes straight from the painting code and not from a loaded resource, so
            // this test does not depend on the committed files.
            TBuiltinOwned<TNUXSkinImageSet> set(PaintBuiltinTexture(id, look));
            // The set keeps its images in DPI order, so index 0 is the one with the lowest DPI.
            TNUXSkinImageSetImage* image = set->Items(0);
            // Puts the pixels in one known form before their raw bytes are compared.
            image->CheckBitsState(ibsUnpremultiplied);
            // Four bytes per pixel: a frame of 13 by 13 takes 676 bytes.
            const size_t frameBytes = size_t(image->FrameWidth()) * size_t(image->FrameHeight()) * 4;
            // This offset is right only when frames are stacked from top to bottom, each one a
            // contiguous block. The layout is asserted before the first call for that reason.
            auto frame = [&](Integer i) { return reinterpret_cast<const char*>(image->Bits()) + i * frameBytes; };
            ASSERT_EQ(image->Layout(), ilVertical);
            // Starting b after a visits each pair once and never compares a frame with itself; 15
            // frames make 105 pairs.
            for (Integer a = 0; a < image->FrameCount(); ++a)
                for (Integer b = a + 1; b < image->FrameCount(); ++b)
                    EXPECT_NE(std::memcmp(frame(a), frame(b), frameBytes), 0) << look << ": " << a << " = " << b;
        }
}

// How an item's colour values and links stand in a collection stream.
struct TItemForm {
    std::string ID;
    std::vector<std::string> Colors; // "#" and the number, or the identifier
    Integer Links = 0;               // "Resource.ID" properties
};

// Reads the items of a resource-collection stream as written: names and value
// kinds, not values.
class TStreamForm {
public:
    explicit TStreamForm(const std::string& bytes) : FBytes(bytes) {}

    // Walks the stream in one pass: signature, class and name, then properties up to an empty
    // name. No lengths of whole items are stored, so each value has to be consumed exactly or all
    // that follows is read out of step. The position is reset first, so a second call gives the
    // same result.
    std::vector<TItemForm> Items()
    {
        std::vector<TItemForm> items;
        EXPECT_EQ(FBytes.substr(0, 4), "TPF0");
        FPos = 4;
        Str(); // class
        Str(); // name
        for (std::string name = Str(); !name.empty(); name = Str()) {
            if (name != "Items") {
                // The value of an uninteresting property is read and dropped, just to move past
                // it.
                Value();
                continue;
            }
            EXPECT_EQ(Byte(), 14);
            // Peek leaves the byte in place: a nonzero one is the item's opening mark, taken
            // inside the loop, and the zero that ends the collection is taken after it.
            while (Peek() != 0) {
                EXPECT_EQ(Byte(), 1);
                TItemForm item;
                // Repeated properties are all counted, which is how a font that gives its link
                // twice gets Links = 2. Colours are collected from both property names,
                // Resource.Value and Resource.Color, in stream order.
                for (std::string prop = Str(); !prop.empty(); prop = Str()) {
                    const std::string value = Value();
                    if (prop == "ID")
                        item.ID = value;
                    else if (prop == "Resource.ID")
                        ++item.Links;
                    else if (prop == "Resource.Value" || prop == "Resource.Color")
                        item.Colors.push_back(value);
                }
                items.push_back(item);
            }
            Byte();
        }
        return items;
    }

private:
    // At the end of the data this gives 0, which the loops take as their end mark. The cast keeps
    // bytes above 127 from turning negative.
    uint8_t Byte() { return FPos < FBytes.size() ? uint8_t(FBytes[FPos++]) : 0; }
    uint8_t Peek() const { return FPos < FBytes.size() ? uint8_t(FBytes[FPos]) : 0; }
    // Reads a little-endian number and extends its sign; size must be 1 to 8. For the single byte
    // 0xFF, v is 255 and sign 128, so (255 ^ 128) - 128 = 127 - 128 = -1.
    Int64 Number(size_t size)
    {
        UInt64 v = 0;
        for (size_t i = 0; i < size; ++i)
            v |= UInt64(Byte()) << (8 * i);
        const UInt64 sign = UInt64(1) << (8 * size - 1);
        return Int64((v ^ sign) - sign);
    }
    std::string Take(size_t count)
    {
        std::string s = FBytes.substr(FPos, count);
        FPos += count;
        return s;
    }
    // The length is one byte, so a name holds up to 255 bytes, and a zero length gives the empty
    // string that ends a list.
    std::string Str() { return Take(Byte()); }
    // Turns a value into text that still shows its kind: numbers get a leading "#", while strings
    // and identifiers stay bare. Kinds 8 and 9 carry no data after the type byte. Three others are
    // returned as raw bytes behind a four-byte length.
    std::string Value()
    {
        switch (const uint8_t type = Byte()) {
        case 2: return "#" + std::to_string(Number(1));
        case 3: return "#" + std::to_string(Number(2));
        case 4: return "#" + std::to_string(Number(4));
        case 6:
        case 7: return Str();
        case 8:
        case 9: return {};
        case 10:
        case 12:
        case 20: return Take(size_t(Number(4)));
        case 11:
            // Consumes names until the empty one that closes the list; they are not needed by the
            // caller.
            while (!Str().empty()) {
            }
            return {};
        // The size of an unknown kind cannot be told, so reading on would give nonsense. Moving to
        // the end makes the following reads return 0 and lets the loops finish.
        default: ADD_FAILURE() << "value type " << int(type); FPos = FBytes.size(); return {};
        }
    }

    std::string FBytes;
    size_t FPos = 0;
};

// The light look writes numbers but for its activity colours; the dark look
// names every colour. Fonts give their link once in the light look and twice
// in the dark one.
TEST_F(NUXUIBuiltinStylesTest, StreamsWriteColoursAndLinksInTheLooksForms)
{
    struct TCase {
        TBuiltinLook Look;
        const char* ID;
        std::vector<std::string> Colors;
        Integer Links;
    };
    // The light numbers are the colours as signed 32-bit values: 0xFFBCBCBC is 12369084 - 16777216
    // = -4408132. The same zero colour is "#0" in the light stream and "claNull" in the dark one.
    // An empty list asserts that the item writes no colour at all.
    const TCase cases[] = {
        {blLight, "Common.Colors.Activity2", {"xFFEF6800"}, 0},
        {blLight, "Common.Colors.Activity1", {"xFFB2B2B2"}, 0},
        {blLight, "Common.Colors.Border1", {"#-4408132"}, 0},
        {blLight, "Common.Colors.Background2", {"#0"}, 0},
        {blLight, "Common.Fonts.Disabled", {"#-8355712"}, 1},
        {blLight, "Category.Fonts.Header", {}, 1},
        {blLight, "Buttons.Colors.Text", {}, 1},
        {blDark, "Common.Colors.Border1", {"xFF303030"}, 0},
        {blDark, "Common.Colors.Background2", {"claNull"}, 0},
        {blDark, "Common.Colors.Content", {"claDimgray"}, 0},
        {blDark, "Common.Colors.TextDisabled", {"claGray"}, 0},
        {blDark, "Hint.Colors.Text", {"claWhite"}, 0},
        {blDark, "ProgressBox.Colors.Cover", {"claBlack"}, 0},
        {blDark, "TreeList.Colors.IncSearch", {"claYellow"}, 0},
        {blDark, "TreeList.Colors.IncSearchText", {"claNavy"}, 0},
        {blDark, "Common.Fonts.Default", {"xFFE0E0E0"}, 0},
        {blDark, "Common.Fonts.Disabled", {"claGray"}, 2},
        {blDark, "Category.Fonts.Header", {}, 2},
    };
    std::vector<TItemForm> items[2];
    for (TBuiltinLook look : {blLight, blDark}) {
        TBuiltinOwned<TMemoryStream> stream(New<TMemoryStream>());
        SaveBuiltinStyle(stream.get(), look);
        // The size is passed explicitly because the binary stream contains zero bytes, at which a
        // plain C string would stop.
        items[look] = TStreamForm(std::string(static_cast<const char*>(stream->Memory()), size_t(stream->Size()))).Items();
        ASSERT_EQ(items[look].size(), look == blDark ? 115u : 117u);
        // Every dark colour is named; every light one but the two is a number.
        for (const TItemForm& item : items[look])
            for (const std::string& color : item.Colors)
                EXPECT_EQ(color[0] == '#', look == blLight && item.ID.find("Activity") == std::string::npos)
                    << item.ID << " " << color;
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.ID);
        auto it = std::find_if(items[c.Look].begin(), items[c.Look].end(),
                               [&](const TItemForm& item) { return item.ID == c.ID; });
        // Fatal, since the iterator is dereferenced next.
        ASSERT_NE(it, items[c.Look].end());
        EXPECT_EQ(it->Colors, c.Colors);
        EXPECT_EQ(it->Links, c.Links);
    }
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, which then shows up as a failed comparison.
std::string ReadFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program carries what the generator writes today: the committed files
// and the resources built from them are its exact output.
TEST_F(NUXUIBuiltinStylesTest, CommittedStylesMatchTheGenerator)
{
    // Three copies are compared in a chain, generated with committed and committed with carried,
    // so a failure tells which step is out of date: the file or the program built from it.
    for (TBuiltinLook look : {blLight, blDark}) {
        const UnicodeString name = BuiltinStyleResourceName(look);
        SCOPED_TRACE(StringToUtf8(name));
        TBuiltinOwned<TMemoryStream> stream(New<TMemoryStream>());
        SaveBuiltinStyle(stream.get(), look);
        const std::string generated(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
        const std::string committed = ReadFile(SourceFolder() + "/resources/rcdata/" + StringToUtf8(name) + ".bin");
        // Compared inside EXPECT_TRUE so that a mismatch prints the hint and not two binary blobs.
        EXPECT_TRUE(generated == committed) << "regenerate with the target builtin_styles_resources";
        auto carried = FindResourceData(HInstance, name, RT_RCDATA);
        // The optional must hold data before it is dereferenced below.
        ASSERT_TRUE(carried.has_value());
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(carried->data()), carried->size()) == committed);
    }
}

} // namespace
