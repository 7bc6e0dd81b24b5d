// The built-in light and dark UI styles as the program carries them: items,
// links, fonts, textures per DPI, and the committed files against the
// generator that writes them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "platform/rtl/RtlMath.h"
#include "tools/builtin-styles/BuiltinStyles.h"

namespace {

template <class T>
T* Find(TNUXResourceCollection* collection, const UnicodeString& id)
{
    auto* resource = static_cast<T*>(collection->Items()->GetResource(id, T::StaticClass()));
    EXPECT_NE(resource, nullptr) << StringToUtf8(id);
    return resource;
}

class NUXUIBuiltinStylesTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit}); }

    // A collection of its own loaded from the program's resource.
    TBuiltinOwned<TNUXResourceCollection> Load(TBuiltinLook look)
    {
        TBuiltinOwned<TNUXResourceCollection> collection(New<TNUXResourceCollection>(nullptr));
        collection->LoadFromResource(HInstance, BuiltinStyleResourceName(look));
        return collection;
    }
};

TEST_F(NUXUIBuiltinStylesTest, BothLooksHoldTheItemTable)
{
    struct TCase {
        TBuiltinLook Look;
        const char16_t* Name;
        Integer Items, Colors, Textures, Fonts, Margins;
        const char16_t* First;
        Integer DesignInfo;
    };
    const TCase cases[] = {
        {blLight, u"", 117, 78, 25, 11, 3, u"Common.Colors.Activity2", 0},
        {blDark, u"Dark", 115, 76, 25, 11, 3, u"Common.Colors.Border1", 600 | (8 << 16)},
    };
    std::vector<UnicodeString> ids[2];
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Look);
        auto collection = Load(c.Look);
        TNUXResourceCollectionItems* items = collection->Items();
        EXPECT_EQ(collection->Name(), c.Name);
        EXPECT_EQ(collection->DesignInfo(), c.DesignInfo);
        EXPECT_EQ(collection->MasterCollection(), nullptr);
        ASSERT_EQ(items->Count(), c.Items);
        EXPECT_EQ(items->GetItem(0)->ID(), c.First);
        Integer colors = 0, textures = 0, fonts = 0, margins = 0;
        for (Integer i = 0; i < items->Count(); ++i) {
            TNUXResourceCollectionItem* item = items->GetItem(i);
            ids[c.Look].push_back(item->ID());
            EXPECT_TRUE(item->Description().empty());
            ASSERT_NE(item->Resource(), nullptr) << StringToUtf8(item->ID());
            EXPECT_EQ(item->ResourceClassName(), item->Resource()->ClassName());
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
    TBuiltinOwned<TNUXResourceCollection> collections[] = {Load(blLight), Load(blDark)};
    for (const TCase& c : cases)
        if (auto* color = Find<TNUXResourceColor>(collections[c.Look].get(), c.ID)) {
            EXPECT_EQ(color->Value(), c.Value) << StringToUtf8(c.ID);
        }
}

TEST_F(NUXUIBuiltinStylesTest, FontsShowTheDefaultFontWithTheirOwnValues)
{
    TBuiltinOwned<TNUXResourceFont> platformDefault(New<TNUXResourceFont>(nullptr));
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
        EXPECT_EQ(header->Style(), TFontStyles{fsBold});
        EXPECT_EQ(header->Color(), look == blDark ? 0xFFE0E0E0u : TAlphaColorDefault);
    }
    auto dark = Load(blDark);
    EXPECT_EQ(Find<TNUXResourceFont>(dark.get(), u"Tabs.Fonts.Header")->Color(), 0xFF838383u);
}

TEST_F(NUXUIBuiltinStylesTest, DarkLookReplacesTheLightOneInTheDefaultCollection)
{
    TNUXResourceCollection* collection = DefaultResourceCollection();
    ASSERT_EQ(collection->Items()->Count(), 117);
    // A colour with a value of its own that links to a light-only item.
    TBuiltinOwned<TNUXResourceColor> activity(New<TNUXResourceColor>(collection));
    activity->InitailizeDefaults(u"Common.Colors.Activity1", TAlphaColor(0xFF123456));
    EXPECT_EQ(activity->Value(), 0xFFB2B2B2u);

    collection->LoadFromResource(HInstance, u"NUXDEFAULTSKIN_DARK");
    EXPECT_EQ(collection->Items()->Count(), 115);
    EXPECT_EQ(collection->GetResource(u"Common.Colors.Activity1", TNUXResourceColor::StaticClass(), nullptr), nullptr);
    EXPECT_EQ(activity->Master(), nullptr);
    EXPECT_EQ(activity->Value(), 0xFF123456u);

    collection->LoadFromResource(HInstance, u"NUXDEFAULTSKIN");
    EXPECT_EQ(activity->Value(), 0xFFB2B2B2u);
}

TEST_F(NUXUIBuiltinStylesTest, CheckBoxAt144DpiPicksTheBestImage)
{
    // The light look has a 144-DPI image; the dark one scales its 96-DPI one.
    struct TCase {
        TBuiltinLook Look;
        Integer ImageDPI, FrameWidth;
    };
    for (const TCase& c : {TCase{blLight, 144, 20}, TCase{blDark, 96, MulDiv(15, 144, 96)}}) {
        SCOPED_TRACE(c.Look);
        auto collection = Load(c.Look);
        TBuiltinOwned<TNUXResourceTexture> texture(New<TNUXResourceTexture>(collection.get()));
        texture->SetTargetDPI(144);
        texture->SetID(u"Buttons.Textures.CheckBox");
        ASSERT_NE(texture->Image(), nullptr);
        EXPECT_EQ(texture->Image()->DPI(), c.ImageDPI);
        EXPECT_EQ(texture->FrameCount(), 15);
        EXPECT_EQ(texture->FrameWidth(), c.FrameWidth);
        EXPECT_EQ(texture->FrameHeight(), c.FrameWidth);
    }
}

// Every image of a texture is its 96-DPI frame size scaled to the image's
// DPI, with as many frames, and with margins that leave a middle to stretch.
TEST_F(NUXUIBuiltinStylesTest, TextureImagesScaleWithTheirDPI)
{
    for (TBuiltinLook look : {blLight, blDark}) {
        auto collection = Load(look);
        collection->EnumResources(TNUXResourceTexture::StaticClass(), [&](TNUXResourceCollectionItem* item) {
            SCOPED_TRACE(StringToUtf8(item->ID()));
            TNUXSkinImageSet* set = static_cast<TNUXResourceTexture*>(item->Resource())->ImageSet();
            TBuiltinTextureShape shape;
            EXPECT_TRUE(BuiltinTextureShape(item->ID(), look, shape));
            EXPECT_EQ(set->Count(), Integer(shape.DPIs.size()));
            for (Integer i = 0; i < set->Count(); ++i) {
                TNUXSkinImageSetImage* image = set->Items(i);
                const Integer dpi = image->DPI();
                EXPECT_EQ(image->FrameCount(), shape.FrameCount) << dpi;
                EXPECT_EQ(image->Layout(), shape.Layout) << dpi;
                EXPECT_EQ(image->FrameWidth(), MulDiv(shape.FrameWidth, dpi, 96)) << dpi;
                EXPECT_EQ(image->FrameHeight(), MulDiv(shape.FrameHeight, dpi, 96)) << dpi;
                const TRect& m = image->Margins();
                EXPECT_TRUE(m.Left + m.Right < image->FrameWidth() && m.Top + m.Bottom < image->FrameHeight())
                    << dpi;
                EXPECT_TRUE(image->HasAlpha() || image->FrameInfo(0) == ibtOpaque) << dpi;
            }
            return false;
        });
    }
}

// The controls draw a frame per state; a state that looks like another one
// would not show.
TEST_F(NUXUIBuiltinStylesTest, FramesOfDifferentStatesDiffer)
{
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
            TBuiltinOwned<TNUXSkinImageSet> set(PaintBuiltinTexture(id, look));
            TNUXSkinImageSetImage* image = set->Items(0);
            image->CheckBitsState(ibsUnpremultiplied);
            const size_t frameBytes = size_t(image->FrameWidth()) * size_t(image->FrameHeight()) * 4;
            auto frame = [&](Integer i) { return reinterpret_cast<const char*>(image->Bits()) + i * frameBytes; };
            ASSERT_EQ(image->Layout(), ilVertical);
            for (Integer a = 0; a < image->FrameCount(); ++a)
                for (Integer b = a + 1; b < image->FrameCount(); ++b)
                    EXPECT_NE(std::memcmp(frame(a), frame(b), frameBytes), 0) << look << ": " << a << " = " << b;
        }
}

std::string ReadFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program carries what the generator writes today: the committed files
// and the resources built from them are its exact output.
TEST_F(NUXUIBuiltinStylesTest, CommittedStylesMatchTheGenerator)
{
    for (TBuiltinLook look : {blLight, blDark}) {
        const UnicodeString name = BuiltinStyleResourceName(look);
        SCOPED_TRACE(StringToUtf8(name));
        TBuiltinOwned<TMemoryStream> stream(New<TMemoryStream>());
        SaveBuiltinStyle(stream.get(), look);
        const std::string generated(static_cast<const char*>(stream->Memory()), size_t(stream->Size()));
        const std::string committed = ReadFile(ORVO_RESOURCES_DIR "/rcdata/" + StringToUtf8(name) + ".bin");
        EXPECT_TRUE(generated == committed) << "regenerate with the target builtin_styles_resources";
        auto carried = FindResourceData(HInstance, name, RT_RCDATA);
        ASSERT_TRUE(carried.has_value());
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(carried->data()), carried->size()) == committed);
    }
}

} // namespace
