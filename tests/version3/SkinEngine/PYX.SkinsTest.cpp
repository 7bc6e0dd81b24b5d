// The skin document: versions, files and their container, fonts, masking,
// packing, picture files and the mapped stream.
#include <fstream>
#include <sstream>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestFolder.h"
#include "version3/NUX/NUX.GdiPlus.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"

using namespace v3test;

namespace {

using PYXSkinDocumentTest = PYXSkinsTest;

// The names come in the order the collection keeps them, so comparing the result also checks the
// sorting.
std::vector<UnicodeString> Names(const TPYXSkinFiles* AFiles)
{
    std::vector<UnicodeString> names;
    for (Integer i = 0; i < AFiles->Count(); ++i)
        names.push_back(AFiles->GetItem(i)->Name());
    return names;
}

void LoadContainer(TPYXSkinFiles& AFiles, const std::string& ABytes)
{
    TMemoryStream stream;
    stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    // Writing leaves the position at the end, so it goes back to the first byte before loading.
    stream.SetPosition(0);
    AFiles.LoadFromStream(&stream);
}

} // namespace

TEST_F(PYXSkinDocumentTest, VersionsCompareByMajorThenMinor)
{
    const TPYXSkinVersion v = TPYXSkinVersion::Make(350, 1);
    // The major number fills the low word and the minor number the high word: 350 is 0x15E, and 1
    // shifted up by 16 bits gives 0x0001015E.
    EXPECT_EQ(v.ToCardinal(), 0x0001015Eu);
    EXPECT_TRUE(TPYXSkinVersion::FromCardinal(0x0001015E).Equals(350, 1));
    EXPECT_TRUE(v.IsAtLeast(350, 1));
    // The major number decides first, so 350.1 is at least 349.9 although its minor number is
    // smaller. Comparing the packed cardinals would say otherwise, as 349.9 packs to 0x0009015D.
    EXPECT_TRUE(v.IsAtLeast(349, 9));
    EXPECT_FALSE(v.IsAtLeast(350, 2));
    EXPECT_FALSE(v.IsAtLeast(351, 0));
}

TEST_F(PYXSkinDocumentTest, FileNamesAreOneFilePerNameIgnoringCase)
{
    TPYXSkin skin;
    SetFile(skin, u"main.XML", "old");
    SetFile(skin, u"b.ttf", "font");
    // Adding a name that differs just in case finds the file already there. It keeps its first
    // spelling, and its old content is dropped, so the size is 0.
    TPYXSkinFile* file = skin.GetFiles()->Add(u"Main.xml");
    EXPECT_EQ(file->Name(), u"main.XML");
    EXPECT_EQ(file->GetSize(), 0);
    // The files are kept sorted by name, not in the order they were added.
    EXPECT_EQ(Names(skin.GetFiles()), (std::vector<UnicodeString>{u"b.ttf", u"main.XML"}));
    EXPECT_EQ(file->GetFileType(), sftSchema);

    // The type follows from the extension in whatever case. A longer extension such as xmlx does
    // not match, and a bare "xml" without a dot has no extension.
    const std::pair<const char16_t*, TPYXSkinFileType> types[] = {
        {u"a.RAVIV", sftImage}, {u"a.xml", sftSchema}, {u"a.Ttf", sftFont},
        {u"a.bmp", sftBitmap},  {u"a.img", sftUnknown}, {u"a.xmlx", sftUnknown}, {u"xml", sftUnknown},
    };
    for (const auto& [name, type] : types)
        EXPECT_EQ(TPYXSkinFile(name).GetFileType(), type) << StringToUtf8(name);
}

TEST_F(PYXSkinDocumentTest, RenameRefusesANameAnotherFileHas)
{
    TPYXSkin skin;
    SetFile(skin, u"a.xml", "a");
    SetFile(skin, u"b.xml", "b");
    TPYXSkinFiles* files = skin.GetFiles();
    // B.XML collides with b.xml because names ignore case, so both files stay as they were.
    EXPECT_FALSE(files->Rename(u"a.xml", u"B.XML"));
    EXPECT_FALSE(files->Rename(u"missing.xml", u"c.xml"));
    // A change of case in the file's own name finds that same file, which must not count as a
    // collision.
    EXPECT_TRUE(files->Rename(u"a.xml", u"A.xml"));
    EXPECT_TRUE(files->Rename(u"A.xml", u"c.xml"));
    // The renamed file moves to its new place in the sorted order, behind b.xml.
    EXPECT_EQ(Names(files), (std::vector<UnicodeString>{u"b.xml", u"c.xml"}));
    TPYXSkinFile* file;
    ASSERT_TRUE(files->Find(u"C.XML", file));
    // The content has to travel with the name. If the sort moved the names alone, the two files
    // would swap their bytes.
    EXPECT_EQ(FileBytes(file), "a");
    EXPECT_EQ(FileBytes(files->GetItem(0)), "b");
}

TEST_F(PYXSkinDocumentTest, ContainerRoundTripsAndALaterDuplicateWins)
{
    TPYXSkin skin;
    // The explicit length is needed because the data starts with a zero byte, which would end a C
    // string at once.
    SetFile(skin, u"z.bin", std::string("\0\1\2", 3));
    SetFile(skin, u"a.xml", "<a/>");
    SetFile(skin, u"empty", "");
    TMemoryStream stream;
    skin.GetFiles()->SaveToStream(&stream);
    // The container is a 32-bit count, then for each file its name with a 16-bit length, a 32-bit
    // size and the bytes. The files go out in name order, and an empty file still takes an entry
    // with size 0.
    EXPECT_EQ(StreamBytes(stream), TByteWriter()
                                       .U32(3)
                                       .Wide(u"a.xml").U32(4).Raw("<a/>")
                                       .Wide(u"empty").U32(0)
                                       .Wide(u"z.bin").U32(3).Raw(std::string("\0\1\2", 3))
                                       .Str());
    TPYXSkinFiles loaded;
    stream.SetPosition(0);
    loaded.LoadFromStream(&stream);
    ASSERT_EQ(Names(&loaded), Names(skin.GetFiles()));
    for (Integer i = 0; i < loaded.Count(); ++i)
        EXPECT_TRUE(loaded.GetItem(i)->CompareByData(skin.GetFiles()->GetItem(i)));

    // Loading replaces what the collection held: the three files from above are gone after a
    // container with count 0.
    LoadContainer(loaded, TByteWriter().U32(0).Str());
    EXPECT_EQ(loaded.Count(), 0);
    // Two entries whose names differ just in case end up as one file, and the data read last, "2",
    // stays.
    LoadContainer(loaded, TByteWriter().U32(2).Wide(u"a.xml").U32(1).Raw("1").Wide(u"A.XML").U32(1).Raw("2").Str());
    ASSERT_EQ(loaded.Count(), 1);
    EXPECT_EQ(FileBytes(loaded.GetItem(0)), "2");
}

TEST_F(PYXSkinDocumentTest, ADamagedContainerFailsBeforeAllocating)
{
    // Each container breaks one field. Counts and sizes are read as signed, so 0xFFFFFFFF is -1.
    // The short name announces 40 characters, which are 80 bytes, but six bytes follow. The short
    // count has two of its four bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"negative count", TByteWriter().U32(0xFFFFFFFF).Str()},
        {"count beyond the bytes", TByteWriter().U32(0x10000000).Wide(u"a").U32(0).Str()},
        {"size beyond the bytes", TByteWriter().U32(1).Wide(u"a").U32(0x7FFFFFFF).Raw("x").Str()},
        {"negative size", TByteWriter().U32(1).Wide(u"a").U32(0xFFFFFFFF).Str()},
        {"short name", TByteWriter().U32(1).U16(40).Raw("ab").U32(0).Str()},
        {"short data", TByteWriter().U32(1).Wide(u"a").U32(5).Raw("abc").Str()},
        {"short count", std::string("\1\0", 2)},
    };
    for (const auto& [what, bytes] : cases) {
        TPYXSkinFiles files;
        // The error must be an EReadError, while its text is left open.
        EXPECT_NE(ErrorOf<EReadError>([&] { LoadContainer(files, bytes); }), u"none") << what;
    }
}

TEST_F(PYXSkinDocumentTest, MaskingChangesWholeWordsOnly)
{
    std::string bytes("\x10\x20\x30\x40\x50\x60\x70", 7);
    TPYXSkinHelper::Mask(bytes.data(), 7, 0);
    // The first four bytes read as a little-endian word give 0x40302010. The seed is 0, so the
    // mask is the constant alone. Bytes five to seven do not fill a word and stay as they are.
    const Cardinal word = 0x40302010 ^ PYXScramblerConstant;
    EXPECT_EQ(bytes, std::string({char(word), char(word >> 8), char(word >> 16), char(word >> 24), 0x50, 0x60, 0x70}));
    // Masking is an exclusive or, so a second pass with the same seed restores the bytes.
    TPYXSkinHelper::Mask(bytes.data(), 7, 0);
    EXPECT_EQ(bytes, std::string("\x10\x20\x30\x40\x50\x60\x70", 7));
}

TEST_F(PYXSkinDocumentTest, PackAndUnpackRoundTripWithAndWithoutKey)
{
    // Larger than 3 MiB and not a multiple of 4, so that the last bytes of
    // the compressed block stay unmasked.
    std::string content(8 * 1024 * 1024 + 3, '\0');
    // Neighbouring kilobytes differ, while the whole pattern repeats after 256 KiB, so the content
    // still compresses well.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char((i * 7) ^ (i >> 10));
    TMemoryStream source;
    source.WriteBuffer(content.data(), Int64(content.size()));
    const Cardinal key = 0xC0FFEE;
    // The null pointer stands for packing without a key.
    for (const Cardinal* k : {static_cast<const Cardinal*>(nullptr), &key}) {
        TMemoryStream packed;
        // One byte in front makes the packed data start at offset 1. Pack has to write from the
        // current position, and Unpack has to read from there.
        packed.WriteBuffer("x", 1);
        // The source is still positioned at its end from the writing, yet Pack takes it whole.
        // That also lets the second round use the same stream.
        TPYXSkinHelper::Pack(&source, &packed, k);
        packed.SetPosition(1);
        std::unique_ptr<TMemoryStream> unpacked = TPYXSkinHelper::Unpack(&packed, k);
        EXPECT_EQ(unpacked->Size(), Int64(content.size()));
        // A plain comparison keeps 8 MiB of content out of the failure message.
        EXPECT_TRUE(StreamBytes(*unpacked) == content);
    }
}

TEST_F(PYXSkinDocumentTest, DamagedPackedDataFailsWithItsError)
{
    TMemoryStream source, packed;
    source.WriteBuffer("some content of a skin", 22);
    TPYXSkinHelper::Pack(&source, &packed);
    const std::string good = StreamBytes(packed);
    auto unpack = [](const std::string& ABytes) {
        TMemoryStream stream;
        stream.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
        stream.SetPosition(0);
        TPYXSkinHelper::Unpack(&stream);
    };
    // Input that ends too early, down to no input at all, gives EInvalidPointer with the text
    // SkinDataUnpack. Bytes that are no zlib stream give EZDecompressionError with zlib's own
    // message instead.
    EXPECT_EQ(ErrorOf<EInvalidPointer>([&] { unpack(good.substr(0, good.size() - 6)); }), u"SkinDataUnpack");
    EXPECT_EQ(ErrorOf<EInvalidPointer>([&] { unpack(""); }), u"SkinDataUnpack");
    EXPECT_EQ(ErrorOf<EZDecompressionError>([&] { unpack("not zlib at all"); }), u"data error");

    // 64 MiB of zeros from 64 KiB is past 1032 times the packed size.
    std::string zeros(size_t(64) << 20, '\0');
    TMemoryStream big, bomb;
    big.WriteBuffer(zeros.data(), Int64(zeros.size()));
    TPYXSkinHelper::Pack(&big, &bomb);
    std::string bytes = StreamBytes(bomb);
    // Half of the packed bytes lack the end of the stream. The error must be the same as for the
    // short text above, however much output the first half yields.
    EXPECT_EQ(ErrorOf<EInvalidPointer>([&] { unpack(bytes.substr(0, bytes.size() / 2)); }), u"SkinDataUnpack");
}

TEST_F(PYXSkinDocumentTest, MappedStreamStaysWithinItsBlock)
{
    const char block[] = "0123456789";
    TPYXMappedStream stream(block, 10);
    // Seeking stops at the borders of the block: ten before the start gives 0, and five past the
    // end gives 10. Three back from there is 7.
    EXPECT_EQ(stream.Seek(-10, soBeginning), 0);
    EXPECT_EQ(stream.Seek(5, soEnd), 10);
    EXPECT_EQ(stream.Seek(-3, soCurrent), 7);
    char out[8] = {};
    // Three bytes are left from position 7, so a request for eight returns 3 and leaves the
    // position at the end. The next read returns 0.
    EXPECT_EQ(stream.Read(out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "789");
    EXPECT_EQ(stream.Read(out, 8), 0);
    // The stream is read-only: a write reports 0 bytes and leaves the block alone.
    EXPECT_EQ(stream.Write("ab", 2), 0);
    EXPECT_EQ(std::string(block), "0123456789");
}

TEST_F(PYXSkinDocumentTest, FontsTakeTheirFamilyNameOrTheirFileName)
{
    std::ifstream file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    // A font file that cannot be opened leaves the string empty, so the test stops here on a
    // machine without this font.
    ASSERT_FALSE(bytes.str().empty());
    TPYXSkin skin;
    SetFile(skin, u"Text.TTF", bytes.str());
    SetFile(skin, u"Broken.ttf", "not a font");
    SetFile(skin, u"Other.xml", "<a/>");

    // With true the list keeps the font data, which Assign and Save need below.
    TPYXSkinFonts fonts(true);
    fonts.Load(&skin);
    // Other.xml is no font file and is skipped.
    ASSERT_EQ(fonts.Count(), 2);
    // No family name can be read from the broken data, so the file name without its extension
    // stands in. The list still keeps the font.
    EXPECT_EQ(fonts.GetItem(0)->Name(), u"Broken");
    EXPECT_EQ(fonts.GetItem(1)->Name(), u"DejaVu Sans");
    EXPECT_NE(fonts.GetItem(1)->Handle(), HANDLE(0));

    TPYXSkinFonts copy(true);
    copy.Assign(&fonts);
    TPYXSkin saved;
    copy.Save(&saved);
    // Saving uses the original file names, with the case of the extension, and not the family
    // names shown by the list. These names and the data have to survive Assign.
    EXPECT_EQ(Names(saved.GetFiles()), (std::vector<UnicodeString>{u"Broken.ttf", u"Text.TTF"}));
    EXPECT_EQ(FileBytes(saved.GetFiles()->GetItem(1)), bytes.str());

    TPYXSkinFonts nameOnly(false);
    nameOnly.Load(&skin);
    // With false the fonts keep their names but no data, so a list that keeps data cannot be
    // assigned from them.
    EXPECT_EQ(nameOnly.GetItem(1)->GetData(), nullptr);
    EXPECT_EQ(ErrorOf<Exception>([&] { copy.Assign(&nameOnly); }), u"Cannot assign font, TPYXSkinFont.Data is nil");
}

TEST_F(PYXSkinDocumentTest, ResourcesLoadMissingFilesAsEmpty)
{
    TPYXSkin skin;
    TPYXSkinResources* resources = skin.Resources();
    TBitmap bitmap(3, 2);
    // The bitmap starts at 3 x 2 to show that a missing file empties it and does not leave the old
    // picture.
    resources->LoadBitmap(u"None", &bitmap);
    EXPECT_TRUE(bitmap.Empty());
    // The caller gets an empty document and not null, so it needs no check before use.
    std::unique_ptr<TNUXXMLDocument> schema = resources->LoadSchema(u"None");
    EXPECT_EQ(schema->Count(), 0);

    // An empty bitmap leaves the file that is there.
    SetFile(skin, u"Glyph.bmp", "kept");
    resources->SaveBitmap(u"Glyph", &bitmap);
    TPYXSkinFile* file;
    ASSERT_TRUE(skin.GetFiles()->Find(u"Glyph.bmp", file));
    EXPECT_EQ(FileBytes(file), "kept");

    TBitmap picture(4, 3);
    picture.SetPixelFormat(pf24bit);
    // A bitmap with pixels does replace the file, which held the text "kept" until now.
    resources->SaveBitmap(u"Glyph", &picture);
    resources->LoadBitmap(u"Glyph", &bitmap);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 3);

    TNUXSkinImage image;
    image.SetSize(5, 4);
    // The extension is appended to the whole name. The dot inside Button1.Glyph does not count as
    // the start of one.
    resources->SaveImage(u"Button1.Glyph", &image);
    EXPECT_TRUE(skin.GetFiles()->Find(u"Button1.Glyph.raviv", file));
    TNUXSkinImage loaded;
    resources->LoadImage(u"Button1.Glyph", &loaded);
    EXPECT_EQ(loaded.Width(), 5);
    resources->LoadImage(u"None", &loaded);
    EXPECT_TRUE(loaded.GetEmpty());
}

namespace {

class PYXSkinPictureFilesTest : public PYXSkinsTest {
protected:
    void SetUp() override
    {
        // The base starts the graphics and skin units first, and GDI+ is added for the picture
        // files.
        PYXSkinsTest::SetUp();
        StartUnits({&NUXGdiPlusUnit});
    }

    // 3 x 2 pixels, BGRA; a straight (unpremultiplied) alpha.
    static void Fill(TBitmap& ABitmap, Byte AAlpha)
    {
        ABitmap.SetPixelFormat(pf32bit);
        ABitmap.SetSize(3, 2);
        for (Integer y = 0; y < 2; ++y) {
            auto* row = static_cast<Byte*>(ABitmap.ScanLine(y));
            for (Integer x = 0; x < 3; ++x) {
                row[x * 4 + 0] = Byte(40 * x);
                row[x * 4 + 1] = Byte(100 + 50 * y);
                row[x * 4 + 2] = Byte(200 - 30 * x);
                // Column 0 takes the given alpha and the others are opaque, so passing 255 makes
                // the whole bitmap opaque.
                row[x * 4 + 3] = x == 0 ? AAlpha : 255;
            }
        }
    }
    // Reads four bytes per pixel, so the bitmap must be 32-bit. Callers convert other formats
    // first.
    static std::string Pixels(TBitmap& ABitmap)
    {
        std::string bytes;
        for (Integer y = 0; y < ABitmap.Height(); ++y)
            bytes.append(static_cast<const char*>(ABitmap.ScanLine(y)), size_t(ABitmap.Width()) * 4);
        return bytes;
    }
    // The colour type of a PNG file's header: 6 with alpha, 2 without.
    static Byte PngColorType(const UnicodeString& AFileName)
    {
        std::ifstream file(StringToUtf8(AFileName), std::ios::binary);
        // The header's colour type is byte 25: 8 bytes of signature, 8 of chunk length and name, 8
        // of width and height, and one of bit depth come before it.
        std::string header(26, '\0');
        file.read(header.data(), 26);
        EXPECT_EQ(header.substr(1, 3), "PNG");
        return Byte(header[25]);
    }

    TTestFolder Folder{"orvo-v3-pictures"};
};

} // namespace

TEST_F(PYXSkinPictureFilesTest, ImagesGoOutAsPngAndComeBackWithTheirSourcePixels)
{
    for (Byte alpha : {Byte(128), Byte(255)}) {
        SCOPED_TRACE(int(alpha));
        TBitmap source;
        Fill(source, alpha);
        // Skin images of the editor keep their source pixels.
        TNUXSkinImage image(iafOriginal);
        image.LoadFromBitmap(&source);
        const UnicodeString name = Folder.Dir() + u"picture.png";
        ASSERT_TRUE(TPYXSkinHelper::ExportImage(name, &image));
        EXPECT_EQ(PngColorType(name), alpha == 255 ? 2 : 6) << "alpha only when the image has any";

        TNUXSkinImage imported(iafOriginal);
        ASSERT_TRUE(TPYXSkinHelper::ImportImage(name, &imported));
        TBitmap expected, actual;
        // Both images go through SaveToBitmap, so any conversion in it affects the two sides
        // alike.
        image.SaveToBitmap(&expected);
        imported.SaveToBitmap(&actual);
        // The formats are compared before both bitmaps are turned into 32-bit ones for Pixels,
        // which would hide a difference.
        EXPECT_EQ(actual.PixelFormat(), expected.PixelFormat());
        expected.SetPixelFormat(pf32bit);
        actual.SetPixelFormat(pf32bit);
        EXPECT_EQ(Pixels(actual), Pixels(expected));
    }
}

TEST_F(PYXSkinPictureFilesTest, BitmapsImportAs32BitPixels)
{
    TBitmap source;
    Fill(source, 64);
    const UnicodeString name = Folder.Dir() + u"bitmap.png";
    ASSERT_TRUE(TPYXSkinHelper::ExportBitmap(name, &source, true));
    TBitmap imported;
    ASSERT_TRUE(TPYXSkinHelper::ImportBitmap(name, &imported));
    EXPECT_EQ(imported.PixelFormat(), pf32bit);
    // The first column has alpha 64, so equal bytes show that the colours of translucent pixels
    // survive the round trip too.
    EXPECT_EQ(Pixels(imported), Pixels(source));

    // Without alpha every pixel comes back opaque.
    ASSERT_TRUE(TPYXSkinHelper::ExportBitmap(name, &source, false));
    EXPECT_EQ(PngColorType(name), 2);
    ASSERT_TRUE(TPYXSkinHelper::ImportBitmap(name, &imported));
    // Byte 3 is the alpha of the first pixel, which was 64 in the source.
    EXPECT_EQ(static_cast<const Byte*>(imported.ScanLine(0))[3], 255);
}

TEST_F(PYXSkinPictureFilesTest, WhatCannotBeWrittenOrReadIsFalseAndChangesNothing)
{
    TBitmap source;
    Fill(source, 255);
    EXPECT_FALSE(TPYXSkinHelper::ExportBitmap(Folder.Dir() + u"missing/folder.png", &source, false));
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loop reads it.
    std::ofstream(StringToUtf8(Folder.Dir() + u"text.png")) << "not a picture";
    for (const UnicodeString& name : {Folder.Dir() + u"text.png", Folder.Dir() + u"none.png"}) {
        TBitmap bitmap;
        Fill(bitmap, 255);
        EXPECT_FALSE(TPYXSkinHelper::ImportBitmap(name, &bitmap));
        // The bitmap was filled like the source, so equal pixels show that the failed import left
        // it alone.
        EXPECT_EQ(Pixels(bitmap), Pixels(source));
        TNUXSkinImage image;
        image.LoadFromBitmap(&source);
        EXPECT_FALSE(TPYXSkinHelper::ImportImage(name, &image));
        EXPECT_EQ(image.Width(), 3);
    }
}
