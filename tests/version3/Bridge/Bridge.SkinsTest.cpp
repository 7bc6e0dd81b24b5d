// The older packages as ORVOSE reads and converts them, handed over as files:
// the same files as ORVOSE's own skin holds, with every picture under the
// version 3 name in a form both generations' readers draw alike.
#include "version3/Bridge/Bridge.Skins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Graphics/NUX.Graphics.SkinImage.h"
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"
#include "tests/support/TestData.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace {

// Opened as binary so that the package bytes arrive unchanged. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFixture(const char* AName)
{
    std::ifstream in(TestDataFolder() + "/skins/" + AName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A stream after the package's 5-byte header.
struct TPackage {
    // Keeps its own copy of the bytes for ID and Version, and leaves the stream just behind the
    // four identifier bytes and the version byte, where both LoadOlderSkin and the formats' Load
    // start reading.
    explicit TPackage(const std::string& ABytes) : Bytes(ABytes)
    {
        Stream.WriteBuffer(Bytes.data(), Int64(Bytes.size()));
        Stream.SetPosition(5);
    }
    // A reference to the first four bytes of Bytes, without a terminating zero; it holds only as
    // long as the package does.
    const char (&ID() const)[4] { return *reinterpret_cast<const char(*)[4]>(Bytes.data()); }
    Byte Version() const { return Byte(Bytes[4]); }

    std::string Bytes;
    TMemoryStream Stream;
};

// Copies each file's name and bytes out of the skin, so the result stays as it was when the skin
// is converted afterwards.
v3::TBridgeSkinFiles FilesOf(TPYXSkin* ASkin)
{
    v3::TBridgeSkinFiles files;
    for (TPYXSkinFile* file : *ASkin->Files())
        files.push_back({file->Name(), std::string(static_cast<const char*>(file->Data()->Memory()),
                                                   size_t(file->Size()))});
    return files;
}

// Compares names without regard to case. The pointer leads into AFiles and must not outlive it;
// null means that no file has the name.
const v3::TBridgeSkinFile* FindFile(const v3::TBridgeSkinFiles& AFiles, const UnicodeString& AName)
{
    for (const v3::TBridgeSkinFile& file : AFiles)
        if (SameText(file.Name, AName))
            return &file;
    return nullptr;
}

void LoadImage(const std::string& ABytes, TNUXSkinImage& AImage)
{
    TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    // Writing leaves the position at the end, so the stream is rewound or the image would find
    // nothing to read.
    stream.SetPosition(0);
    AImage.LoadFromStream(&stream);
}

// The straight pixels and what drawing them uses, as ORVOSE's image reads
// the two streams.
void ExpectDrawnAlike(const std::string& AImg, const std::string& ARaviv)
{
    TNUXSkinImage img, raviv;
    LoadImage(AImg, img);
    LoadImage(ARaviv, raviv);
    // Both images are brought to the same unpremultiplied state first; otherwise equal pictures
    // could differ byte for byte just because one held its colours multiplied by alpha.
    for (TNUXSkinImage* image : {&img, &raviv})
        image->CheckBitsState(ibsUnpremultiplied);
    ASSERT_EQ(raviv.Width(), img.Width());
    ASSERT_EQ(raviv.Height(), img.Height());
    // Four bytes for each pixel. The size assertions above end the function on a mismatch, so the
    // comparison never runs past the smaller picture.
    EXPECT_EQ(std::memcmp(raviv.Bits(), img.Bits(), size_t(img.Width()) * size_t(img.Height()) * 4), 0);
    EXPECT_EQ(raviv.HasAlpha(), img.HasAlpha());
    EXPECT_EQ(raviv.Layout(), img.Layout());
    EXPECT_EQ(raviv.FrameCount(), img.FrameCount());
    EXPECT_EQ(raviv.ActualSizingMode(), img.ActualSizingMode());
    // Margins, and below them the tile point, are compared only in the sizing mode that draws with
    // them; in another mode a difference would not show.
    if (img.ActualSizingMode() == ismMargins) {
        EXPECT_EQ(raviv.Margins(), img.Margins());
    }
    if (img.ActualSizingMode() == ismTilePoint) {
        EXPECT_EQ(raviv.TilePoint(), img.TilePoint());
        EXPECT_EQ(raviv.TilePointMode(), img.TilePointMode());
    }
    EXPECT_EQ(raviv.StretchMode(), img.StretchMode());
    EXPECT_EQ(raviv.HitTestMask(), img.HitTestMask());
    EXPECT_EQ(raviv.HitTestMaskFrameIndex(), img.HitTestMaskFrameIndex());
    EXPECT_EQ(raviv.ContentOffsets(), img.ContentOffsets());
}

// The tests read pictures with both generations' image classes, so this generation's graphics unit
// is started before each test and stopped after it.
class V3BridgeSkinsTest : public testing::Test {
protected:
    void SetUp() override { StartUnits({&v3::NUXGraphicsUnit}); }
    void TearDown() override { StopUnits(); }
};

// One package file with the format that reads it and the converter that takes its content further;
// the tests use the pair as the reference for what the bridge returns.
struct TOlderFixture {
    const char* File;
    TPYXSkinFormatClass Format;
    TPYXSkinConverterClass Converter;
};

// The two version 1 packages share a format and a converter and differ only in their content. A
// new older format needs a row here to be covered by both tests that walk the table.
const TOlderFixture OlderFixtures[] = {
    {"skin-v2.ovk3", FormatClass<TPYXSkinFormatOVK3v2>(), ConverterClass<TPYXSkinFormatOVK3v2Converter>()},
    {"skin-v1.ovk3", FormatClass<TPYXSkinFormatOVK3v1>(), ConverterClass<TPYXSkinFormatOVK3v1Converter>()},
    {"skin-v1-bitmaps.ovk3", FormatClass<TPYXSkinFormatOVK3v1>(), ConverterClass<TPYXSkinFormatOVK3v1Converter>()},
    {"skin-p33.ovk3", FormatClass<TPYXSkinFormatOVKPv33>(), ConverterClass<TPYXSkinFormatOVKPv33Converter>()},
    {"skin-p32.ovk3", FormatClass<TPYXSkinFormatOVKPv32>(), ConverterClass<TPYXSkinFormatOVKPv32Converter>()},
    {"skin-p30.ovk2", FormatClass<TPYXSkinFormatOVKPv30>(), ConverterClass<TPYXSkinFormatOVKPv30Converter>()},
    {"skin-p3.ovk2", FormatClass<TPYXSkinFormatOVKPv3>(), ConverterClass<TPYXSkinFormatOVKPv3Converter>()},
    {"skin-p2.ovk2", FormatClass<TPYXSkinFormatOVKPv2>(), ConverterClass<TPYXSkinFormatOVKPv2Converter>()},
};

TEST_F(V3BridgeSkinsTest, AnOlderPackageLoadsAsORVOSEReadsIt)
{
    for (const TOlderFixture& fixture : OlderFixtures) {
        SCOPED_TRACE(fixture.File);
        TPackage package(ReadFixture(fixture.File));
        const v3::TBridgeSkinContent content = v3::LoadOlderSkin(package.ID(), package.Version(), &package.Stream);

        // The first load has moved its stream on, so the reference load gets a package of its own,
        // placed behind the header again.
        TPackage again(package.Bytes);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        fixture.Format->Load(&again.Stream, skin.get(), {});
        EXPECT_EQ(content.Version, skin->Details()->Version().ToCardinal());
        EXPECT_EQ(content.Name, skin->Details()->Name());
        EXPECT_EQ(content.Author, skin->Details()->Author());
        EXPECT_EQ(content.Description, skin->Details()->Description());
        // Compares the whole lists, so a file that is missing, added, renamed or changed by a byte
        // fails here.
        EXPECT_EQ(content.Files, FilesOf(skin.get()));
        // The fixtures' preview is a 2 x 2 bitmap.
        TBitmap preview;
        // The preview crosses as encoded bytes, so it is decoded through a stream to show that it
        // is a usable bitmap.
        TMemoryStream previewBytes;
        previewBytes.WriteBuffer(content.Preview.data(), Int64(content.Preview.size()));
        previewBytes.SetPosition(0);
        preview.LoadFromStream(&previewBytes);
        EXPECT_EQ(preview.Width(), 2);
    }
}

TEST_F(V3BridgeSkinsTest, AConvertedOlderContainerKeepsItsMinimalSize)
{
    for (const char* name : {"skin-p30.ovk2", "skin-p3.ovk2", "skin-p32.ovk3"}) {
        SCOPED_TRACE(name);
        TPackage package(ReadFixture(name));
        const v3::TBridgeSkinContent content = v3::LoadOlderSkin(package.ID(), package.Version(), &package.Stream);
        std::string main;
        // Runs both bridge steps in turn: the version and files that LoadOlderSkin returned are
        // exactly what ConvertOlderSkin takes.
        for (const v3::TBridgeSkinFile& file : v3::ConvertOlderSkin(content.Version, content.Files))
            if (file.Name == u"ORVOMainForm.xml")
                main = file.Bytes;
        // The minimal size must appear in the generated form document as literal text, 320 by 108
        // for all three packages; on failure the whole document is printed.
        EXPECT_NE(main.find("<property name=\"SizeMinimal\" value=\"320,108\"/>"), std::string::npos) << main;
    }
}

TEST_F(V3BridgeSkinsTest, AnOlderPackagesNamesReadInThisProgramsCodePage)
{
    // The name field of the 76-byte header, in Windows-1251.
    std::string bytes = ReadFixture("skin-p3.ovk2");
    const std::string name = "\xD1\xEA\xE8\xED";
    // The name field is 32 bytes long and starts right behind the 5-byte header. It is cleared
    // whole before four bytes are written, so no tail of the fixture's own name is left behind
    // them.
    std::memset(bytes.data() + 5, 0, 32);
    std::memcpy(bytes.data() + 5, name.data(), name.size());
    // There are two settings of the same name, one in this namespace and one global. Only this
    // generation's is changed; the global one is read now so that it can be compared after the
    // load.
    const Cardinal saved = v3::DefaultCodePage.load(), savedHere = ::DefaultCodePage.load();
    v3::DefaultCodePage.store(1251);
    TPackage package(bytes);
    const v3::TBridgeSkinContent content = v3::LoadOlderSkin(package.ID(), package.Version(), &package.Stream);
    // Put back before the checks, since the setting is shared and would otherwise carry over into
    // later tests.
    v3::DefaultCodePage.store(saved);
    // In code page 1251 the bytes D1 EA E8 ED are U+0421, U+043A, U+0438 and U+043D.
    EXPECT_EQ(content.Name, u"\u0421\u043A\u0438\u043D");
    EXPECT_EQ(::DefaultCodePage.load(), savedHere) << "ORVOSE's own setting is left as it was";
}

TEST_F(V3BridgeSkinsTest, AConvertedSkinHandsOverORVOSEsFilesWithItsPicturesReadableHere)
{
    Integer reencoded = 0;
    for (const TOlderFixture& fixture : OlderFixtures) {
        SCOPED_TRACE(fixture.File);
        TPackage package(ReadFixture(fixture.File));
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        fixture.Format->Load(&package.Stream, skin.get(), {});
        // Taken before the conversion, because Convert changes the skin in place: loaded is the
        // input for the bridge, and expected, read from the same skin afterwards, is the answer to
        // compare with.
        const v3::TBridgeSkinFiles loaded = FilesOf(skin.get());
        fixture.Converter->Create(skin.get())->Convert();
        const v3::TBridgeSkinFiles expected = FilesOf(skin.get());

        const v3::TBridgeSkinFiles handedOver =
            v3::ConvertOlderSkin(fixture.Converter->SourceVersion.ToCardinal(), loaded);
        // With equal counts, finding every expected file also means that nothing extra was handed
        // over.
        ASSERT_EQ(handedOver.size(), expected.size());
        ASSERT_NE(FindFile(handedOver, u"Schema.xml"), nullptr);
        for (const v3::TBridgeSkinFile& file : expected) {
            SCOPED_TRACE(StringToUtf8(file.Name));
            // Files other than pictures must match byte for byte. An .img file is looked up under
            // its .raviv name instead and compared by how it draws, since its bytes may have been
            // encoded anew.
            if (!SameText(ExtractFileExt(file.Name), u".img")) {
                const v3::TBridgeSkinFile* same = FindFile(handedOver, file.Name);
                ASSERT_NE(same, nullptr);
                EXPECT_EQ(same->Bytes, file.Bytes);
                // The converter's documents, as text: the plain skin never
                // writes binary XML.
                if (SameText(file.Name, u"Schema.xml") || SameText(file.Name, u"ORVOMainForm.xml")) {
                    // Searching backwards from position 0 can match only at the very start, so
                    // this tests for a prefix.
                    EXPECT_EQ(file.Bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u) << file.Bytes.substr(0, 60);
                }
                continue;
            }
            const v3::TBridgeSkinFile* raviv = FindFile(handedOver, ChangeFileExt(file.Name, u".raviv"));
            ASSERT_NE(raviv, nullptr);
            ExpectDrawnAlike(file.Bytes, raviv->Bytes);
            // The fault this guards: a picture this generation reads as empty.
            TNUXSkinImage img;
            LoadImage(file.Bytes, img);
            // The same bytes now go through this generation's own reader, whereas ExpectDrawnAlike
            // used the other one for both streams.
            v3::TNUXSkinImage here(v3::iafOriginal);
            TMemoryStream stream;
            stream.WriteBuffer(raviv->Bytes.data(), Int64(raviv->Bytes.size()));
            stream.SetPosition(0);
            here.LoadFromStream(&stream);
            EXPECT_EQ(here.GetEmpty(), img.Empty());
            EXPECT_EQ(here.Width(), img.Width());
            EXPECT_EQ(here.FrameCount(), img.FrameCount());
            // Adds one for each picture whose bytes changed on the way.
            reencoded += raviv->Bytes != file.Bytes;
        }
    }
    // Without at least one changed picture, the comparisons above would only have shown that
    // copies equal their originals.
    EXPECT_GT(reencoded, 0) << "the converters' own pictures are re-encoded";
}

TEST_F(V3BridgeSkinsTest, ImagesThatThisGenerationReadsKeepTheirBytes)
{
    // A picture that was a ".raviv" before the converter, in either older
    // stream or as a bitmap, comes back as it went in.
    v3::TNUXSkinImage image(v3::iafOriginal);
    image.SetSize(2, 1);
    image.Bits()[0] = {10, 20, 30, 255};
    // One opaque and one half-transparent pixel, so the picture has real alpha to carry.
    image.Bits()[1] = {40, 50, 60, 128};
    TMemoryStream stream;
    image.SaveToStream(&stream, 1);
    const std::string zadeza(static_cast<const char*>(stream.Memory()), size_t(stream.Size()));
    std::string drelv = zadeza;
    // Overwrites just the 8-byte signature at the start; the rest of the stream stays the same,
    // which gives the second older form.
    std::memcpy(drelv.data(), "DrelvImg", 8);
    // Only the two leading letters mark these 62 bytes as a bitmap and the rest is zero, so they
    // can come back equal only if they are passed on as they are.
    const std::string bmp = "BM" + std::string(60, '\0');
    for (const std::string& bytes : {zadeza, drelv, bmp}) {
        v3::TBridgeSkinFiles files = v3::ConvertOlderSkin(
            TPYXSkinFormatOVK3v2Converter::SourceVersion().ToCardinal(), {{u"Picture.raviv", bytes}});
        const v3::TBridgeSkinFile* picture = FindFile(files, u"Picture.raviv");
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Bytes, bytes);
    }
}

TEST_F(V3BridgeSkinsTest, AnUnknownHeaderOrVersionAndADamagedPackageRaise)
{
    TPackage v6(ReadFixture("skin-v6.ovk3"));
    EXPECT_THROW(v3::LoadOlderSkin(v6.ID(), v6.Version(), &v6.Stream), EInvalidOperation);
    // The file list is empty, so it is the version alone that is refused: neither 349.0 nor 300.1
    // is accepted as a source, although other versions are.
    EXPECT_THROW(v3::ConvertOlderSkin(TPYXSkinVersion::Create(349, 0).ToCardinal(), {}), EInvalidOperation);
    EXPECT_THROW(v3::ConvertOlderSkin(TPYXSkinVersion::Create(300, 1).ToCardinal(), {}), EInvalidOperation);
    std::string bytes = ReadFixture("skin-p30.ovk2");
    // The header survives the cut, so the package is recognised and the failure comes from reading
    // its content. The kind of exception is left open.
    TPackage cut(bytes.substr(0, bytes.size() / 2));
    EXPECT_ANY_THROW(v3::LoadOlderSkin(cut.ID(), cut.Version(), &cut.Stream));
}

// Each detail comes from its file only when the file is there; the others
// stay as they were, and a preview that does not decode is dropped.
TEST_F(V3BridgeSkinsTest, LegacyFilesFillOnlyTheDetailsTheyHold)
{
    TBitmap preview;
    preview.SetSize(5, 5);
    // The details hold a pointer to the bitmap, so what the calls do to the preview shows in the
    // local variable.
    v3::TBridgeSkinDetails details{u"Kept Name", u"Kept Author", u"Kept", &preview};
    // The text file is found although its name is in mixed case. Other.ini has a section and key
    // that would count in Main.ini, but under this name it must change nothing.
    v3::FillDetailsFromLegacyFiles({{u"info.TXT", "From the text."}, {u"Other.ini", "[FILE]\r\nAuthor=No\r\n"}},
                                   details);
    EXPECT_EQ(details.Description, u"From the text.");
    EXPECT_EQ(details.Name, u"Kept Name");
    EXPECT_EQ(details.Author, u"Kept Author");
    EXPECT_EQ(preview.Width(), 5);

    // The second call works on the same details: name and author are replaced from the ini file,
    // while the description from the first call stays because no text file is given this time.
    v3::FillDetailsFromLegacyFiles(
        {{u"Main.ini", "[FILE]\r\nAuthor=Ini Author\r\nSkinName=Ini Name\r\n"}, {u"Preview.bmp", "BM broken"}},
        details);
    EXPECT_EQ(details.Name, u"Ini Name");
    EXPECT_EQ(details.Author, u"Ini Author");
    EXPECT_EQ(details.Description, u"From the text.");
    // The old 5 x 5 picture is not kept when the new one fails to decode; the bitmap ends up
    // empty.
    EXPECT_TRUE(preview.Empty());
}

} // namespace
