// The skins before the version 3 layouts: their formats and converters in
// the skin manager, and every older fixture opened to 350.1.
#include <cstdlib>

#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "platform/os/Files.h"
#include "tests/support/TestData.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"

using namespace v3test;

namespace {

// Replaces the unit list of the base fixture with a longer one, so the older formats and
// converters are registered beside those of version 3.50.
class PYXOlderSkinsTest : public PYXSkinsTest {
protected:
    void SetUp() override
    {
        // The order counts: the test of the registered formats compares the manager's list item by
        // item, starting with the version 3, 5 and 6 packages.
        StartUnits({&NUXGraphicsUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit, &PYXSkinsV260Unit,
                    &PYXSkinsV211Unit});
    }
    void TearDown() override { StopUnits(); }
};

// One fixture file with the version its details must still show after loading. HeaderName selects
// which of two skin names the test expects.
struct TOlderFixture {
    const char* File;
    TPYXSkinVersion Version;
    // The 76-byte header names the skin.
    bool HeaderName;
};

// Only the three .ovk2 packages take their name from the header; the .ovk3 ones give the name of
// their details.
const TOlderFixture OlderFixtures[] = {
    {"skin-v2.ovk3", {300, 5}, false},  {"skin-v1.ovk3", {300, 4}, false},  {"skin-v1-bitmaps.ovk3", {300, 4}, false},
    {"skin-p33.ovk3", {300, 3}, false}, {"skin-p32.ovk3", {300, 2}, false}, {"skin-p30.ovk2", {300, 0}, true},
    {"skin-p3.ovk2", {260, 0}, true},   {"skin-p2.ovk2", {211, 0}, true},
};

// The schema lists the main form first; true when the old layout's items
// stand in the form's top item.
bool MainFormLaidOut(TPYXSkin& ASkin)
{
    // The document owns its nodes, so the node found below is valid only while this pointer lives.
    std::unique_ptr<TNUXXMLDocument> schema = ASkin.Resources()->LoadSchema(u"Schema");
    TNUXXMLNode* node = nullptr;
    // The path leads to the first form element. The name is read only when the search succeeded,
    // because node would otherwise still be null.
    if (!schema->FindNode({"skin", "forms", "form"}, false, node) ||
        node->Attributes()->GetValue("name") != u"ORVOMainForm") {
        // ADD_FAILURE records the failure and goes on, and the ASSERT macros cannot be used in a
        // function that returns a value, so the function leaves by its own return.
        ADD_FAILURE() << "the main form is not listed first";
        return false;
    }
    std::unique_ptr<TNUXXMLDocument> main = ASkin.Resources()->LoadSchema(u"ORVOMainForm");
    // One entry inside the top item's list is enough. The node dies with the document on return,
    // so only the answer is passed on.
    return main->FindNode({"item", "items", "item"}, false, node);
}

TEST_F(PYXOlderSkinsTest, FormatsAndConvertersAreRegisteredInTheTablesOrder)
{
    struct TFormatRow {
        const char* ClassName;
        // Four characters and the closing zero.
        char ID[5];
        Byte Version;
        const char16_t* Ext;
    };
    const TFormatRow formats[] = {
        {"TPYXSkinFormatOVK3v3", "OVK3", 3, u".ovk3"},   {"TPYXSkinFormatOVK3v5", "OVK3", 5, u".ovk3"},
        {"TPYXSkinFormatOVK3v6", "OVK3", 6, u".ovk3"},   {"TPYXSkinFormatOVK3v1", "OVK3", 1, u".ovk3"},
        {"TPYXSkinFormatOVK3v2", "OVK3", 2, u".ovk3"},   {"TPYXSkinFormatOVKPv30", "OVKP", 30, u".ovk2"},
        {"TPYXSkinFormatOVKPv32", "OVKP", 32, u".ovk3"}, {"TPYXSkinFormatOVKPv33", "OVKP", 33, u".ovk3"},
        {"TPYXSkinFormatOVKPv3", "OVKP", 3, u".ovk2"},   {"TPYXSkinFormatOVKPv2", "OVKP", 2, u".ovk2"},
    };
    const std::vector<TPYXSkinFormatClass>& registered = SkinManager()->Formats().Items();
    // An ASSERT rather than an EXPECT, since the loop uses the same index for both lists and would
    // otherwise run past the shorter one.
    ASSERT_EQ(registered.size(), std::size(formats));
    for (size_t i = 0; i < registered.size(); ++i) {
        SCOPED_TRACE(formats[i].ClassName);
        EXPECT_EQ(StringToUtf8(registered[i]->ClassName()), formats[i].ClassName);
        // The characters and the version byte are both needed to tell formats apart: "OVK3" and
        // "OVKP" each have a version 3.
        EXPECT_TRUE(registered[i]->Header().Equals(TPYXSkinHeader::Make(formats[i].ID, formats[i].Version)));
        EXPECT_EQ(registered[i]->GetExt(), formats[i].Ext);
    }
    // Ten formats give two patterns, since each extension is listed once. ".ovk3" leads because
    // the first registered format has it.
    EXPECT_EQ(SkinManager()->GetSupportsExts(), u"*.ovk3;*.ovk2;");
    TPYXSkin skin;
    TMemoryStream stream;
    try {
        // The next line is reached only when Save does not throw. The exception's message names
        // the class and method that refused.
        FormatClass<TPYXSkinFormatOVKPv33>()->Save(&stream, &skin);
        ADD_FAILURE() << "an older format saved";
    } catch (const ENotSupportedException& e) {
        EXPECT_EQ(e.Message(), u"TPYXSkinFormatOVKPv33.Save");
    }

    // Source and target of each converter, found in registration order.
    const std::pair<TPYXSkinVersion, TPYXSkinVersion> steps[] = {
        {{350, 0}, {350, 1}}, {{300, 4}, {350, 0}}, {{300, 5}, {350, 0}}, {{300, 0}, {350, 0}},
        {{300, 2}, {350, 0}}, {{300, 3}, {350, 0}}, {{260, 0}, {350, 0}}, {{211, 0}, {350, 0}},
    };
    // The equal count catches an additional converter, which the lookups by source below would not
    // notice.
    ASSERT_EQ(SkinManager()->Converters().Count(), std::size(steps));
    // Apart from the first row, each converter stops at 350.0, so reaching the current version
    // takes a chain: 211.0 goes to 350.0 and from there to 350.1. CanConvert has to follow both
    // steps.
    for (const auto& [source, target] : steps) {
        TPYXSkinConverterClass converter;
        ASSERT_TRUE(SkinManager()->Converters().Find(source, converter));
        EXPECT_EQ(converter->TargetVersion, target);
        EXPECT_TRUE(SkinManager()->CanConvert(PYXCurrentSkinVersion, source));
    }
    // 300.1 lies between registered sources, yet it is refused: a source must match a converter
    // exactly and is not rounded to a neighbour.
    EXPECT_FALSE(SkinManager()->CanConvert(PYXCurrentSkinVersion, TPYXSkinVersion::Make(300, 1)))
        << "there is no converter of 300.1";
}

TEST_F(PYXOlderSkinsTest, EveryOlderSkinOpensAtTheCurrentVersionWithItsMainForm)
{
    for (const TOlderFixture& fixture : OlderFixtures) {
        SCOPED_TRACE(fixture.File);
        TPYXSkin skin;
        ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(Fixture(fixture.File)), &skin));
        // Conversion changes the files but leaves the version in the details, so a caller can
        // still see what generation the package was: skin-p2.ovk2 says 211.0 although its files
        // are at 350.1.
        EXPECT_EQ(skin.Details()->Version, fixture.Version) << "kept as loaded";
        EXPECT_EQ(skin.Details()->Name, fixture.HeaderName ? u"Header Name" : u"Fixture Skin");
        EXPECT_EQ(skin.Details()->Author, u"Fixture Author");
        EXPECT_EQ(skin.Details()->Description, u"A skin of every generation.");
        EXPECT_EQ(skin.Details()->Preview()->Width(), 2);

        // Receives the result of Find; only the answer matters in these checks.
        TPYXSkinFile* file;
        EXPECT_FALSE(skin.GetFiles()->Find(u"Main.ini", file)) << "the INI skin is converted";
        EXPECT_FALSE(skin.GetFiles()->Find(u"MainFrame.xml", file)) << "so is its old layout";
        // Those of 3.00.0 and 2.60 keep it under the later name "MainFrame".
        EXPECT_TRUE(MainFormLaidOut(skin)) << "the old layout stands in the main form";
        // Looks at the whole file list, so a single leftover .img file fails the test whatever its
        // name.
        for (Integer i = 0; i < skin.GetFiles()->Count(); ++i)
            EXPECT_NE(ExtractFileExt(skin.GetFiles()->GetItem(i)->Name()), u".img");

        TPYXSkinDetails details;
        // The details are read from a newly opened stream, separate from the load by file name
        // above.
        std::unique_ptr<TStream> stream = SkinManager()->OpenSkinStream(Utf8ToString(Fixture(fixture.File)));
        // A null skin with a details object asks for the details only. The version must be the
        // stored one here too.
        EXPECT_TRUE(SkinManager()->LoadSkin(stream.get(), nullptr, &details)) << "the details alone";
        EXPECT_EQ(details.Version, fixture.Version);
    }
}

// The version 2 editor's templates are 2.60 packages: they open here at the
// current version with their main form laid out, their pictures as skin
// images.
TEST_F(PYXOlderSkinsTest, TheVersion2EditorsTemplatesOpenWithTheirMainForm)
{
    for (const char* name : {"DEFAULT.ovk2", "DEFAULT2.ovk2"}) {
        SCOPED_TRACE(name);
        // These packages belong to the editor's own data in the source tree and are not among the
        // test fixtures.
        const std::string path = SourceFolder() + "/programs/ORVO2SE/data/" + name;
        TPYXSkin skin;
        ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(path), &skin));
        // The outer parentheses keep the preprocessor from taking the comma inside the braces as a
        // separator between macro arguments.
        EXPECT_EQ(skin.Details()->Version, (TPYXSkinVersion{260, 0}));

        TPYXSkinFile* file;
        EXPECT_FALSE(skin.GetFiles()->Find(u"Main.ini", file)) << "the INI skin is converted";
        // Skin images are kept as files with the extension .raviv, the image's name in front.
        EXPECT_TRUE(skin.GetFiles()->Find(u"MainClient.raviv", file)) << "its pictures are skin images";
        EXPECT_TRUE(MainFormLaidOut(skin));
    }
}

// The skin the version 2 editor's walk saved (ctest's V2SkinEditorEndToEndX11
// leaves it in ORVO_V2_WALK_OUTPUT) opens here with its main form.
TEST_F(PYXOlderSkinsTest, TheVersion2EditorsWalkReads)
{
    const char* folder = std::getenv("ORVO_V2_WALK_OUTPUT");
    // The null check must come first, because building a std::string from a null pointer is
    // undefined. With the variable unset or the file absent the test is skipped and does not fail.
    if (!folder || !FileExists(Utf8ToString(std::string(folder) + "/x.ovk2")))
        GTEST_SKIP() << "the walk has not run";
    TPYXSkin skin;
    ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(std::string(folder) + "/x.ovk2"), &skin));
    EXPECT_EQ(skin.Details()->Version, (TPYXSkinVersion{260, 0}));
    TPYXSkinFile* file;
    EXPECT_TRUE(skin.GetFiles()->Find(u"MainClient.raviv", file));
    EXPECT_TRUE(MainFormLaidOut(skin));
}

TEST_F(PYXOlderSkinsTest, ObjectBitmapsBecomeSkinImagesThatDrawHere)
{
    TPYXSkin skin;
    ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(Fixture("skin-v1-bitmaps.ovk3")), &skin));
    TNUXSkinImage button(iafOriginal), bar(iafOriginal);
    // Images are asked for by name without an extension, as a schema's texture property does.
    skin.Resources()->LoadImage(u"PlayButton", &button);
    skin.Resources()->LoadImage(u"VolumeBar", &bar);

    EXPECT_EQ(button.Width(), 8);
    EXPECT_EQ(button.FrameCount(), 4);
    EXPECT_EQ(button.Margins(), Rect(1, 0, 1, 0));
    EXPECT_EQ(button.TilePoint(), TRect{});
    EXPECT_EQ(button.StretchMode(), mbsTile);
    EXPECT_EQ(button.HitTestMaskMode(), htmMask);
    // Frames are counted from zero, so 3 is the last of the four.
    EXPECT_EQ(button.HitTestMaskFrameIndex(), 3);
    TRGBQuad pixel;
    // GetPixel fills the pixel only on success, hence the ASSERT before the value is used. The
    // member rgbReserved holds alpha: 0 at the keyed corner, 255 inside.
    ASSERT_TRUE(button.GetPixel(0, 0, pixel));
    EXPECT_EQ(pixel.rgbReserved, 0) << "the magenta key is transparent";
    ASSERT_TRUE(button.GetPixel(1, 1, pixel));
    EXPECT_EQ(pixel.rgbReserved, 255);
    EXPECT_EQ(pixel.rgbGreen, 120);

    EXPECT_EQ(bar.Layout(), mbslVertical);
    EXPECT_EQ(bar.FrameCount(), 2);
    // Read in pairs: the first tiled part starts at 1 and is 2 wide, the second starts at 4 and is
    // 1 wide.
    EXPECT_EQ(bar.TilePoint(), Rect(1, 2, 4, 1)) << "start and width of either tiled part";
    EXPECT_EQ(bar.TilePointMode(), tpmHorizontal);
    // Index 1 is the second of the two frames.
    EXPECT_EQ(bar.GetFrameInfo(1), sibsOpaque);
}

TEST_F(PYXOlderSkinsTest, ADamagedOlderPackageLoadsFalse)
{
    std::string bytes;
    {
        // The whole package is copied to memory first, so that each case below can cut the same
        // bytes at another place. The block closes the stream before the cutting begins.
        std::unique_ptr<TStream> stream = SkinManager()->OpenSkinStream(Utf8ToString(Fixture("skin-p3.ovk2")));
        bytes.resize(size_t(stream->Size()));
        stream->ReadBuffer(bytes.data(), stream->Size());
    }
    // The cuts fall at different depths: 5 bytes hold just the magic and version byte, 40 end
    // inside the 76-byte header, and the last case lacks only the final 8 bytes.
    for (size_t size : {size_t(5), size_t(40), bytes.size() - 8}) {
        SCOPED_TRACE(size);
        TMemoryStream cut;
        cut.WriteBuffer(bytes.data(), Int64(size));
        // Writing leaves the position at the end. The rewind makes sure that a false answer comes
        // from the cut and not from starting where nothing is left to read.
        cut.SetPosition(0);
        TPYXSkin skin;
        EXPECT_FALSE(SkinManager()->LoadSkin(&cut, &skin));
    }
}

} // namespace
