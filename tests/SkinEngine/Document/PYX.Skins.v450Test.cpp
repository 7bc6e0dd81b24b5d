/*
 * Saves skins as OVK4 packages and reads them back, and also feeds the readers packages and blocks
 * whose bytes were changed by hand. A package is a 5-byte signature, then the version at 5, the
 * key at 9 and the details size n at 13, followed by n bytes of details, the content's inflated
 * size at 17 + n and the compressed content from 21 + n. Details and content are scrambled with
 * the key, while the sizes stay clear, which lets the tests find and patch fields. The inflated
 * content is a file table with the data region right behind it.
 */
#include <zlib.h>

#include "NUX/Base/NUX.Hashes.h"
#include "tests/SkinEngine/Document/PYX.SkinsTestSupport.h"

namespace {

using TPYXSkinFormatOVK4Test = TPYXSkinTest;

const TPYXSkinFormatOVK4* OVK4() { return FormatClass<TPYXSkinFormatOVK4>(); }

// The 5-byte signature puts the package's fields at odd offsets, so the value is copied out
// instead of read through a cast pointer. The copy takes the host's byte order, and the caller
// must make sure that four bytes exist at the offset.
Cardinal Le32(const std::string& bytes, size_t at)
{
    Cardinal v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// The files cover the cases the table has to handle: an empty one, two with identical bytes under
// different names, and one long enough to compress well. Their sizes of 0, 1, 7, 7 and 100000
// bytes are what the expected offsets further down are worked out from.
void FillSample(TPYXSkin* skin)
{
    skin->Details()->SetName(u"Sample");
    skin->Details()->SetAuthor(u"Me");
    skin->Details()->SetDescription(u"Described");
    skin->Details()->SetVersion(PYXCurrentSkinVersion);
    skin->Details()->Preview()->SetSize(3, 2);
    AddFile(skin, u"empty.dat", "");
    AddFile(skin, u"one.bin", "1");
    AddFile(skin, u"twin1.xml", "<same/>");
    AddFile(skin, u"Twin2.xml", "<same/>");
    AddFile(skin, u"long.txt", std::string(100000, 'x'));
}

// The inflated content of a package saved from the skin: its fields after
// the details block, unscrambled and inflated.
std::string InflatedContent(const std::string& package)
{
    Cardinal key = Le32(package, 9);
    Cardinal n = Le32(package, 13);
    std::string compressed = package.substr(21 + n);
    // Scrambling is its own inverse under the same key, so the call that scrambles also restores
    // the compressed bytes.
    ScrambleBuffer(compressed.data(), Int64(compressed.size()), key);
    uLongf size = Le32(package, 17 + n);
    std::string content(size, '\0');
    // The buffer has exactly the size stored in the package, so a stored size that is too small
    // makes uncompress fail instead of passing unnoticed. The helper returns a value, which rules
    // out an ASSERT here, so a failure is recorded and the caller goes on.
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(content.data()), &size,
                         reinterpret_cast<const Bytef*>(compressed.data()), uLong(compressed.size())),
              Z_OK);
    return content;
}

TEST_F(TPYXSkinFormatOVK4Test, APackageReadsBackWithDetailsNamesAndBytes)
{
    FillSample(Skin);
    std::string package = Saved(OVK4(), Skin);
    // The explicit length keeps the zero byte at the end of the signature, which a plain C string
    // would lose.
    EXPECT_EQ(package.substr(0, 5), std::string("OVK4\0", 5));
    EXPECT_EQ(Le32(package, 5), PYXCurrentSkinVersion.ToCardinal());

    TPYXSkin* loaded = New<TPYXSkin>();
    TBytesStream stream(TBytes(package.begin(), package.end()));
    SkinManager()->LoadSkin(&stream, loaded);
    EXPECT_EQ(Contents(loaded), Contents(Skin));
    EXPECT_EQ(loaded->Details()->Name(), u"Sample");
    EXPECT_EQ(loaded->Details()->Author(), u"Me");
    EXPECT_EQ(loaded->Details()->Description(), u"Described");
    EXPECT_EQ(loaded->Details()->Preview()->Width(), 3);
    EXPECT_EQ(loaded->Details()->Version(), PYXCurrentSkinVersion);
    TPYXSkinFile *twin1, *twin2;
    // The file was saved as Twin2.xml and is looked up in lower case, so this also relies on names
    // being matched without regard to case.
    ASSERT_TRUE(loaded->Files()->Find(u"twin1.xml", twin1) && loaded->Files()->Find(u"twin2.xml", twin2));
    EXPECT_EQ(twin1->Data(), twin2->Data()) << "stored once, read as one data object";
    Free(loaded);
}

TEST_F(TPYXSkinFormatOVK4Test, TheTableListsAscendingSizesWithIdenticalFilesStoredOnce)
{
    FillSample(Skin);
    std::string content = InflatedContent(Saved(OVK4(), Skin));
    TBytesStream stream(TBytes(content.begin(), content.end()));
    TPYXSkinFileTable table;
    table.Load(&stream);
    std::vector<std::tuple<UnicodeString, Cardinal, Cardinal>> entries;
    for (TPYXSkinFileTableItem* item : table)
        entries.emplace_back(item->FileName, item->Offset, item->Size);
    // An empty file takes no room, so one.bin also starts at 0. The twins share the 7 bytes from
    // 1, and long.txt follows at 1 + 7 = 8. The data region therefore ends at 8 + 100000 = 100008,
    // where storing both twins would have made it 100015.
    std::vector<std::tuple<UnicodeString, Cardinal, Cardinal>> expected = {
        {u"empty.dat", 0, 0}, {u"one.bin", 0, 1}, {u"twin1.xml", 1, 7}, {u"Twin2.xml", 1, 7}, {u"long.txt", 8, 100000}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(stream.Size() - stream.Position(), 100008) << "the data region right after the table";
}

TEST_F(TPYXSkinFormatOVK4Test, AnEmptySkinStoresACountOfZeroAndU4)
{
    std::string package = Saved(OVK4(), Skin);
    Cardinal n = Le32(package, 13);
    // The table of an empty skin is its 4-byte count alone, so the stored inflated size is 4 and
    // not 0. The difference matters because the reader takes 0 to mean that the size is unknown.
    EXPECT_EQ(Le32(package, 17 + n), 4u);
    EXPECT_EQ(InflatedContent(package), std::string(4, '\0'));
    TPYXSkin* loaded = New<TPYXSkin>();
    LoadWithFormat(package, loaded);
    EXPECT_EQ(loaded->Files()->Count(), 0);
    Free(loaded);
}

TEST_F(TPYXSkinFormatOVK4Test, TheDetailsBlockIsPaddedToWholeWordsWithOneToFourZeros)
{
    // Three empty strings and the has-preview byte make 7 bytes, padded by 1;
    // a name of one unit makes 9, padded by 3.
    struct Case {
        UnicodeString Name;
        Cardinal Size;
    };
    // Each string takes 2 bytes for its length and 2 for each unit. With "abcd" that is 10 + 2 + 2
    // and the flag, 15 bytes, padded by 1 to 16.
    for (const Case& c : {Case{u"", 8}, Case{u"a", 12}, Case{u"abcd", 16}}) {
        Skin->Details()->SetName(c.Name);
        TMemoryStream stream;
        OVK4()->SaveDetailsBlock(&stream, Skin->Details(), nullptr);
        std::string bytes = StreamBytes(&stream);
        EXPECT_EQ(Le32(bytes, 0), c.Size);
        // The size field counts the padding but not its own 4 bytes.
        EXPECT_EQ(bytes.size(), c.Size + 4);
    }
}

TEST_F(TPYXSkinFormatOVK4Test, DetailsSizesOutsideTheirRangeFailWithTheClassName)
{
    // Zero is too small for any block, 131070 is the first size past the limit, and 0xFFFFFFFF
    // would turn negative, and so slip under an upper limit, if it were compared as a signed
    // number.
    for (Cardinal n : {0u, 131070u, 0xFFFFFFFFu}) {
        std::string bytes(16, '\0');
        // LoadDetails starts behind the signature, so the version is at 0, the key at 4 and the
        // size at 8, each 5 less than in a whole package.
        std::memcpy(bytes.data() + 8, &n, 4);
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        TPYXSkinDetails* details = New<TPYXSkinDetails>();
        EXPECT_EQ(ErrorOf<Exception>([&] { OVK4()->LoadDetails(&stream, details); }),
                  u"TPYXSkinFormatOVK4.DetailsLoad fails");
        Free(details);
    }
}

TEST_F(TPYXSkinFormatOVK4Test, TheReaderTakesADetailsBlockUpTo131069Bytes)
{
    // Three empty strings and no preview, then zeros to the block's size.
    for (Integer size : {131069, 131070}) {
        std::string bytes(4 + size_t(size), '\0');
        std::memcpy(bytes.data(), &size, 4);
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        TPYXSkinDetails* details = New<TPYXSkinDetails>();
        // LoadDetailsBlock starts at the size field itself, without the version and key that
        // LoadDetails reads first. The size 131069 takes the first branch and 131070 the second.
        if (size <= TPYXSkinFormatOVK4::MaxDetailsSize)
            EXPECT_NO_THROW(OVK4()->LoadDetailsBlock(&stream, details, nullptr));
        else
            EXPECT_EQ(ErrorOf<Exception>([&] { OVK4()->LoadDetailsBlock(&stream, details, nullptr); }),
                      u"TPYXSkinFormatOVK4.DetailsLoad fails");
        Free(details);
    }
}

TEST_F(TPYXSkinFormatOVK4Test, PackagesAndProjectsNeverWriteADetailsBlockTheirReadersRefuse)
{
    // Three strings of 2 + 2n bytes and the preview flag, padded by 1 to 4:
    // a description of 65530 units makes the largest block, 131068 bytes.
    struct Case {
        const char* What;
        size_t DescriptionLength;
        Integer PreviewWidth, PreviewHeight;
        Integer ReadWidth, ReadHeight; // -1: the save fails
    };
    // Both sides of a preview shrink by one factor: 256 x 256 by 90 / 256 to 90 x 90, and 600 x
    // 100 by 120 / 600 to 120 x 20. A description of 65530 units gives 131060 + 7 = 131067 bytes,
    // padded to 131068. One unit more gives 131069, which has to be padded to 131072 and so passes
    // the reader's limit of 131069. With 60000 units about 11000 bytes are left, too few for the
    // fitted preview.
    const Case cases[] = {
        {"a large preview is fitted into 120 x 90", 10, 256, 256, 90, 90},
        {"a wide one keeps its aspect", 10, 600, 100, 120, 20},
        {"a small one is kept", 10, 100, 20, 100, 20},
        {"the largest block", 65530, 0, 0, 0, 0},
        {"one unit more", 65531, 0, 0, -1, -1},
        {"a description far too long", 200000, 0, 0, -1, -1},
        {"texts with no room left for even a fitted preview", 60000, 256, 256, -1, -1},
    };
    const std::pair<const char*, TPYXSkinFormatClass> formats[] = {{"package", OVK4()},
                                                                   {"project", FormatClass<TORVOSEProjectFormat>()}};
    for (const auto& [kind, format] : formats)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.What) + " in a " + kind);
            FillSample(Skin);
            // Name and author are emptied so that the description and the preview alone decide the
            // block's size, as the numbers in the table assume.
            Skin->Details()->SetName(u"");
            Skin->Details()->SetAuthor(u"");
            Skin->Details()->SetDescription(UnicodeString(c.DescriptionLength, u'd'));
            Skin->Details()->Preview()->SetSize(c.PreviewWidth, c.PreviewHeight);
            const std::filesystem::path target = Folder / "skin";
            // An earlier file is put in place for each case, so a save that is refused can be
            // shown to have left it as it was.
            WriteBytes(target, "the previous file");
            if (c.ReadWidth < 0) {
                EXPECT_EQ(ErrorOf<Exception>([&] { TPYXSkinManager::SaveSkin(Text(target), format, Skin); }),
                          u"The skin's details are too long to be saved: shorten the Description");
                EXPECT_EQ(ReadBytes(target), "the previous file");
                continue;
            }
            TPYXSkinManager::SaveSkin(Text(target), format, Skin);
            TPYXSkin* loaded = New<TPYXSkin>();
            LoadWithFormat(ReadBytes(target), loaded);
            EXPECT_EQ(loaded->Details()->Description(), Skin->Details()->Description());
            EXPECT_EQ(loaded->Details()->Preview()->Width(), c.ReadWidth);
            EXPECT_EQ(loaded->Details()->Preview()->Height(), c.ReadHeight);
            EXPECT_EQ(Contents(loaded), Contents(Skin));
            Free(loaded);
        }
}

TEST_F(TPYXSkinFormatOVK4Test, ABrokenPreviewIsEmptiedAndTheLoadGoesOn)
{
    FillSample(Skin);
    std::string package = Saved(OVK4(), Skin);
    Cardinal key = Le32(package, 9);
    Cardinal n = Le32(package, 13);
    std::string details = package.substr(17, n);
    ScrambleBuffer(details.data(), n, key);
    // BM opens a bitmap file. The texts before it are UTF-16 with plain Latin letters, where a
    // zero byte follows each letter, so the pair cannot turn up inside them.
    size_t bmp = details.find("BM");
    ASSERT_NE(bmp, std::string::npos);
    details[bmp] = 'X';
    // The block goes back under the same key and with the same length. After unscrambling just the
    // one byte differs, and the fields behind the block keep their offsets.
    ScrambleBuffer(details.data(), n, key);
    package.replace(17, n, details);
    TPYXSkin* loaded = New<TPYXSkin>();
    LoadWithFormat(package, loaded);
    EXPECT_TRUE(loaded->Details()->Preview()->Empty());
    EXPECT_EQ(loaded->Files()->Count(), 5);
    Free(loaded);
}

TEST_F(TPYXSkinFormatOVK4Test, ContentFaultsFailWithTheirTextsAndTrailingBytesAreIgnored)
{
    AddFile(Skin, u"a.txt", std::string(3000, 'a'));
    const std::string package = Saved(OVK4(), Skin);
    const Cardinal n = Le32(package, 13);
    const size_t uAt = 17 + n;
    // Works on a copy of the package and overwrites just the stored inflated size, so the
    // compressed bytes of these cases are intact and any error comes from the size alone.
    auto withU = [&](Cardinal u) {
        std::string bytes = package;
        std::memcpy(bytes.data() + uAt, &u, 4);
        return bytes;
    };
    struct Case {
        const char* What;
        std::string Bytes;
        UnicodeString Error;
    };
    std::string damaged = package;
    // The size takes the 4 bytes from uAt, so this is the third compressed byte, right behind the
    // two-byte zlib header. Which complaint zlib raises depends on how the changed bits decode,
    // hence the "?" that accepts any error.
    damaged[uAt + 6] ^= 0x55;
    const Case cases[] = {
        {"truncated", package.substr(0, package.size() - 5), u"Unpack Error"},
        {"damaged", damaged, u"?"},
        {"U too small", withU(100), u"Unpack Error"},
        {"U beyond the cap", withU(0xFFFFFFFF), u"Unpack Error"},
        {"U unknown, measured", withU(0), u"none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TPYXSkin* loaded = New<TPYXSkin>();
        UnicodeString error = ErrorOf<Exception>([&] { LoadWithFormat(c.Bytes, loaded); });
        if (c.Error == u"?") {
            EXPECT_NE(error, u"none");
        } else {
            EXPECT_EQ(error, c.Error);
        }
        if (c.Error == u"none") {
            EXPECT_EQ(Contents(loaded), Contents(Skin));
        }
        Free(loaded);
    }
}

TEST_F(TPYXSkinFormatOVK4Test, BytesAfterTheEndOfTheZlibStreamAreIgnored)
{
    const std::string text(50000, 'q');
    TBytesStream source(TBytes(text.begin(), text.end()));
    TMemoryStream packed;
    DeflateStreamScrambled(&source, &packed, nullptr);
    packed.WriteBuffer("trailing bytes", 14);
    // The known size and the 0 for an unknown one are both tried, because the end of the zlib
    // stream has to stop the reader in either case, not the end of the input.
    for (Int64 size : {Int64(text.size()), Int64(0)}) {
        // Writing leaves the position at the end, and the first inflation moves it too, so the
        // stream is rewound before each turn.
        packed.SetPosition(0);
        std::unique_ptr<TMemoryStream> inflated = InflateStreamScrambled(&packed, nullptr, size);
        EXPECT_EQ(StreamBytes(inflated.get()), text);
    }
}

TEST_F(TPYXSkinFormatOVK4Test, AStreamThatAsksForADictionaryFailsInsteadOfHanging)
{
    // A zlib header with the preset-dictionary flag and a dictionary id.
    const std::string bytes("\x78\xBB\x00\x00\x00\x01\x03\x00", 8);
    for (Int64 size : {Int64(0), Int64(10)}) {
        TBytesStream source(TBytes(bytes.begin(), bytes.end()));
        EXPECT_EQ(ErrorOf<EZDecompressionError>([&] { InflateStreamScrambled(&source, nullptr, size); }),
                  u"need dictionary");
    }
}

TEST_F(TPYXSkinFormatOVK4Test, TableEntriesOutsideTheDataRegionFailBeforeAllocating)
{
    struct Case {
        Cardinal Offset;
        Cardinal Size;
        bool Fails;
    };
    // The data region is 4 bytes long. Offset 0 with size 4 just fits, and 1 + 4 = 5 is one too
    // many. 0xFFFFFFFF + 2 wraps round to 1 in 32 bits, so the range check must not add the two as
    // Cardinals. The last case would ask for nearly 4 GB if memory were taken before the check.
    for (Case c : {Case{0, 4, false}, Case{1, 4, true}, Case{0xFFFFFFFF, 2, true}, Case{0, 0xFFFFFFFF, true}}) {
        // A table of one entry: the count in 4 bytes, the name's length in 2 and the name "x" as
        // one UTF-16 unit. The offset and the size are appended next, and "data" is the whole data
        // region.
        std::string content("\x01\0\0\0\x01\0x\0", 8);
        content.append(reinterpret_cast<const char*>(&c.Offset), 4).append(reinterpret_cast<const char*>(&c.Size), 4);
        content += "data";
        TBytesStream stream(TBytes(content.begin(), content.end()));
        TPYXSkin* loaded = New<TPYXSkin>();
        EXPECT_EQ(ErrorOf<EReadError>([&] { OVK4()->LoadFiles(&stream, loaded, {}); }),
                  c.Fails ? u"Stream Read Error" : u"none");
        Free(loaded);
    }
    // The count claims 0x7FFFFFFF entries and the stream ends right there, so the load has to fail
    // on the first missing entry and must not reserve room for them all.
    std::string count("\xFF\xFF\xFF\x7F", 4);
    TBytesStream stream(TBytes(count.begin(), count.end()));
    EXPECT_EQ(ErrorOf<EReadError>([&] { OVK4()->LoadFiles(&stream, Skin, {}); }), u"Stream Read Error");
}

TEST_F(TPYXSkinFormatOVK4Test, ScramblingLeavesTheLastOneToThreeBytesOfTheCompressedContentClear)
{
    const Cardinal key = 0xA5A5F00F;
    // The lengths vary so that the compressed sizes do too, which brings in different remainders
    // of a division by 4.
    for (size_t length = 1; length < 40; ++length) {
        std::string text;
        for (size_t i = 0; i < length * 7; ++i)
            text += char('a' + (i * 7919) % 26);
        TBytesStream source(TBytes(text.begin(), text.end()));
        TMemoryStream plain, scrambled;
        DeflateStreamScrambled(&source, &plain, nullptr);
        // The source is not rewound between the two calls. The comparison below holds because each
        // call reads it from its beginning.
        DeflateStreamScrambled(&source, &scrambled, &key);
        std::string expected = StreamBytes(&plain);
        ScrambleBuffer(expected.data(), Int64(expected.size()), key);
        ASSERT_EQ(StreamBytes(&scrambled), expected);
        // ScrambleBuffer works on whole 4-byte words, so the bytes beyond the last full word stay
        // as they were. With a compressed size of 22, for example, the last 2 bytes are clear.
        // When the size divides evenly, the tail is empty and the check compares two empty
        // strings.
        size_t tail = expected.size() % 4;
        EXPECT_EQ(expected.substr(expected.size() - tail), StreamBytes(&plain).substr(expected.size() - tail));
    }
}

TEST_F(TPYXSkinFormatOVK4Test, TheKeyIsTheElfHashOfTheSaveTime)
{
    // The hashed text has its fields padded to fixed widths, with a two-digit month, day and hour.
    // A different layout of the same moment would give another key.
    UnicodeString text = u"2024.03.05 17:08:09";
    EXPECT_EQ(PYXSkinKeyFromTime(EncodeDateTime(2024, 3, 5, 17, 8, 9, 0)),
              ElfHash(text.data(), Integer(text.size()), false));
}

TEST_F(TPYXSkinFormatOVK4Test, AFailedSaveLeavesThePreviousFileUntouched)
{
    const std::filesystem::path target = Folder / "skin.ovk4";
    WriteBytes(target, "the previous package");
    // This format's Save throws, which stands for any save that breaks off. The target must keep
    // its bytes, and the folder must hold that one file and nothing else.
    EXPECT_EQ(ErrorOf<ENotSupportedException>(
                  [&] { TPYXSkinManager::SaveSkin(Text(target), FormatClass<TPYXSkinFormatOVK3v6>(), Skin); }),
              u"TPYXSkinFormatOVK3v6.Save");
    EXPECT_EQ(ReadBytes(target), "the previous package");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Folder), {}), 1) << "no temporary file left";

    FillSample(Skin);
    // The same path is then saved with a format that can write, which shows that an existing file
    // is replaced once the save succeeds.
    TPYXSkinManager::SaveSkin(Text(target), OVK4(), Skin);
    TPYXSkin* loaded = New<TPYXSkin>();
    SkinManager()->LoadSkin(Text(target), loaded);
    EXPECT_EQ(Contents(loaded), Contents(Skin));
    Free(loaded);
}

} // namespace
