// The .ovk3proj project files: their byte layout, the three generations read,
// the CRC, damaged and forged files, and saving that refuses what its
// reader would refuse.
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestErrors.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"

using namespace v3test;

namespace {

// Reads two bytes, low byte first. The casts to Byte matter: where char is signed, a byte of 0x80
// or more would otherwise widen to a negative number and set the upper bits of the result.
Word U16At(const std::string& ABytes, size_t AOffset)
{
    return Word(Byte(ABytes[AOffset]) | Byte(ABytes[AOffset + 1]) << 8);
}

Cardinal U32At(const std::string& ABytes, size_t AOffset)
{
    // Low half first. At offset 5 of a version 3 project the words 350 and 1 read as 1 * 65536 +
    // 350 = 65886, the form in which a skin version is compared below.
    return Cardinal(U16At(ABytes, AOffset)) | Cardinal(U16At(ABytes, AOffset + 2)) << 16;
}

// The CRC runs from AFrom to the end of the bytes, with no upper bound, so anything appended to a
// project changes it.
Cardinal CrcOf(const std::string& ABytes, size_t AFrom)
{
    return UpdateCrc32(ABytes.data() + AFrom, Integer(ABytes.size() - AFrom), 0);
}

// Overwrites four bytes in place, low byte first, and leaves the length alone. A test that patches
// a field covered by the CRC has to store the new CRC afterwards.
void SetU32(std::string& ABytes, size_t AOffset, Cardinal AValue)
{
    for (int i = 0; i < 4; ++i)
        ABytes[AOffset + i] = char(AValue >> (8 * i));
}

// A version 3 project of this details block and these entries, its CRC right.
std::string Project3(const std::string& ADetailsBlock, const std::string& AEntries)
{
    // The CRC covers the details length, the block and the entries, but not itself or what stands
    // before it. Fields sit at fixed offsets: version 4, skin version 5 and 7, CRC 9, details
    // length 13, block 17.
    std::string rest = TByteWriter().U32(Cardinal(ADetailsBlock.size())).Raw(ADetailsBlock).Raw(AEntries).Str();
    return TByteWriter().Raw("OVKJ").U8(3).U16(350).U16(1).U32(CrcOf(rest, 0)).Raw(rest).Str();
}

// Three empty texts are three 16-bit counts of zero, then comes the preview flag and one byte of
// padding: 6 + 1 + 1 = 8 bytes, the shortest block in these tests.
std::string EmptyDetails()
{
    return TByteWriter().Wide(u"").Wide(u"").Wide(u"").U8(0).U8(0).Str();
}

void FillSample(TPYXSkin& ASkin)
{
    ASkin.Details()->Name = u"Sample Project";
    ASkin.Details()->Author = u"Sample Author";
    ASkin.Details()->Description = u"Two lines\r\nof description.";
    ASkin.Details()->Version = PYXCurrentSkinVersion;
    TBitmap* preview = ASkin.Details()->Preview();
    // The format is set before the pixels are written, because the loop below steps three bytes a
    // pixel.
    preview->SetPixelFormat(pf24bit);
    preview->SetSize(3, 2);
    for (Integer y = 0; y < 2; ++y)
        for (Integer x = 0; x < 3; ++x) {
            Byte* p = static_cast<Byte*>(preview->ScanLine(y)) + 3 * x;
            // Each pixel gets a colour of its own position, so swapped rows or columns show up in
            // a comparison. The pixel at x 2, y 1 holds 80, 100, 200.
            p[0] = Byte(40 * x), p[1] = Byte(100 * y), p[2] = 200;
        }
    // The files are added out of name order, so the sorted order found in the saved bytes comes
    // from the list and not from this function.
    SetFile(ASkin, u"Schema.xml", "<skin><forms/></skin>");
    SetFile(ASkin, u"SkinEditor.xml", "<guidelines/>");
    SetFile(ASkin, u"b.raviv", std::string(5000, '\x7F'));
    // An entry of size zero: the next entry's name follows its size field at once.
    SetFile(ASkin, u"Empty.dat", "");
}

std::string Saved(TPYXSkin& ASkin)
{
    TMemoryStream stream;
    // Saves straight through the format class, so a failure reaches the test as an exception with
    // its own message.
    FormatClass<TORVOSEProjectFormat>()->Save(&stream, &ASkin);
    return StreamBytes(stream);
}

// Reads with the format of the file's header, as the skin manager picks it,
// but without converting, and raises what the format raises.
void LoadProject(const std::string& ABytes, TPYXSkin& ASkin)
{
    auto stream = StreamOf(ABytes);
    TPYXSkinHeader header;
    // Load expects the stream behind the header, at offset 5. Reading the header here both picks
    // the format and moves the stream there.
    stream->ReadBuffer(&header, sizeof header);
    TPYXSkinFormatClass format;
    // A failed ASSERT returns from this helper only, which is why it is void and hands the skin
    // back through its parameter.
    ASSERT_TRUE(SkinManager()->Formats().Find(header, format));
    format->Load(stream.get(), &ASkin);
}

UnicodeString LoadError(const std::string& ABytes)
{
    // The skin is thrown away, since only the message counts here. Tests that look at what a
    // failed load left behind call LoadProject with a skin of their own.
    TPYXSkin skin;
    return ErrorOf<Exception>([&] { LoadProject(ABytes, skin); });
}

// A memory stream that takes only so many bytes.
class TShortStream : public TMemoryStream {
public:
    explicit TShortStream(Int64 ACapacity) : FCapacity(ACapacity) {}
    Int64 Write(const void* ABuffer, Int64 ACount) override
    {
        // Cuts the count to the room left and returns what was taken, without raising. With a
        // capacity of 60 and the position at 50, a write of 20 stores 10. The lower bound of 0
        // keeps the count from going negative once the position is past the capacity.
        return TMemoryStream::Write(ABuffer, std::max<Int64>(0, std::min(ACount, FCapacity - Position())));
    }

private:
    Int64 FCapacity;
};

// Reports a size beyond the cap without holding it.
class THugeStream : public TStream {
public:
    Int64 Read(void* ABuffer, Int64 ACount) override
    {
        // Reads give zeros and are never short, so a load from this stream can't fail with a read
        // error; the message the test expects has to come from the size.
        std::memset(ABuffer, 0, size_t(ACount));
        FPosition += ACount;
        return ACount;
    }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override
    {
        FPosition = AOrigin == soBeginning ? AOffset : AOrigin == soEnd ? GetSize() + AOffset : FPosition + AOffset;
        return FPosition;
    }
    // One byte above the cap is the smallest size that has to be refused.
    Int64 GetSize() override { return TORVOSEProjectFormatOVK3::MaxFileSize + 1; }

private:
    Int64 FPosition = 0;
};

class ORVOSEProjectFormatTest : public PYXSkinsTest {
protected:
    void SetUp() override
    {
        // The units come first, because the project formats are added to the format list of the
        // manager they bring up.
        StartUnits({&NUXGraphicsUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit});
        RegisterProjectFormats(SkinManager()->Formats());
    }
    // A fresh manager for the next test, without the formats registered here.
    void TearDown() override { StopUnits(); }
};

TEST_F(ORVOSEProjectFormatTest, AWrittenProjectHasItsLayoutAndReadsBackEqual)
{
    TPYXSkin skin;
    FillSample(skin);
    const std::string bytes = Saved(skin);

    EXPECT_EQ(bytes.substr(0, 5), std::string("OVKJ\x03", 5));
    EXPECT_EQ(U16At(bytes, 5), 350);
    EXPECT_EQ(U16At(bytes, 7), 1);
    // The CRC field at 9 is followed directly by what it covers, from 13 on.
    EXPECT_EQ(U32At(bytes, 9), CrcOf(bytes, 13));
    const Cardinal length = U32At(bytes, 13);
    EXPECT_EQ(length % 4, 0u);
    auto stream = StreamOf(bytes);
    // 17 is the start of the block: the length field at 13 takes four bytes.
    stream->SetPosition(17);
    EXPECT_EQ(StreamReadWideStringWithLength(stream.get()), u"Sample Project");
    EXPECT_EQ(StreamReadWideStringWithLength(stream.get()), u"Sample Author");
    EXPECT_EQ(StreamReadWideStringWithLength(stream.get()), u"Two lines\r\nof description.");
    // The flag 1 says that a preview follows, and the bitmap begins right behind it with its BMP
    // signature.
    EXPECT_EQ(stream->ReadValue<Byte>(), 1);
    EXPECT_EQ(bytes.substr(size_t(stream->Position()), 2), "BM");
    // Files plain, in the list's order (by name, ignoring case).
    stream->SetPosition(17 + length);
    // The position was set from the stored length, so the padding at the end of the block is
    // stepped over without being read.
    EXPECT_EQ(stream->ReadValue<Cardinal>(), 4u);
    std::vector<UnicodeString> names;
    // An entry is a name, a size and that many bytes. Adding the size to the position skips the
    // data, so a wrong size would garble the next name.
    for (int i = 0; i < 4; ++i) {
        names.push_back(StreamReadWideStringWithLength(stream.get()));
        const Cardinal size = stream->ReadValue<Cardinal>();
        stream->SetPosition(stream->Position() + size);
    }
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"b.raviv", u"Empty.dat", u"Schema.xml", u"SkinEditor.xml"}));
    // The last entry ends exactly at the end of the file.
    EXPECT_EQ(stream->Position(), stream->Size());

    TPYXSkin loaded;
    ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(bytes).get(), &loaded));
    ExpectSameSkin(loaded, skin);
    // Saving what was loaded gives the same bytes again, so a project doesn't change by being
    // opened and saved.
    EXPECT_EQ(Saved(loaded), bytes);
}

// The details block always ends on a whole word with 1 to 4 zero bytes.
TEST_F(ORVOSEProjectFormatTest, DetailsAreWrittenPaddedToWholeWords)
{
    struct Case {
        const char16_t* Name;
        bool Preview;
        Cardinal Length;
    };
    // Three counts and the flag are 7 bytes; the 2 x 2 preview adds 70.
    for (const Case& c : {Case{u"", false, 8}, Case{u"a", false, 12}, Case{u"ab", false, 12}, Case{u"", true, 80}}) {
        SCOPED_TRACE(StringToUtf8(c.Name) + (c.Preview ? " with preview" : ""));
        TPYXSkin skin;
        skin.Details()->Name = c.Name;
        if (c.Preview)
            skin.Details()->Preview()->SetSize(2, 2);
        const std::string bytes = Saved(skin);
        ASSERT_EQ(U32At(bytes, 13), c.Length);
        const std::string block = bytes.substr(17, c.Length);
        // What the block holds before padding: "ab" gives 7 + 4 = 11 bytes and one zero up to 12,
        // "a" gives 9 and three zeros. The preview's 70 are 54 bytes of BMP headers and two rows
        // of 8 bytes, so 77 is padded by three to 80.
        const size_t used = 7 + 2 * std::u16string_view(c.Name).size() + (c.Preview ? 70 : 0);
        EXPECT_EQ(block.substr(used), std::string(c.Length - used, '\0'));
    }
}

TEST_F(ORVOSEProjectFormatTest, AnyChangedByteAfterTheHeaderFieldsFailsTheCrc)
{
    TPYXSkin skin;
    FillSample(skin);
    const std::string g3 = Saved(skin);
    const std::string g2 = ReadFileBytes(Fixture("project-g2.ovk3proj"));
    const std::string g1 = ReadFileBytes(Fixture("project-g1.ovk3proj"));
    struct Case {
        const char* File;
        const std::string* Bytes;
        size_t Offset;
    };
    // The offsets show how the generations differ. In g2 the CRC follows the five header bytes
    // directly and the details length stands at 9; g1 has no details block, so its file count
    // stands there. An offset of 0 stands for the last byte.
    const Case cases[] = {
        {"g3, CRC", &g3, 9},          {"g3, details length", &g3, 13}, {"g3, a name", &g3, 20},
        {"g3, last byte", &g3, 0},    {"g2, CRC", &g2, 5},             {"g2, details length", &g2, 9},
        {"g2, last byte", &g2, 0},    {"g1, file count", &g1, 9},      {"g1, last byte", &g1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        std::string bytes = *c.Bytes;
        const size_t offset = c.Offset ? c.Offset : bytes.size() - 1;
        // Flipping one bit is sure to change the byte, whatever it held, and keeps the length.
        bytes[offset] = char(bytes[offset] ^ 0x01);
        // The same error even for a damaged length or count: the CRC is checked before the fields
        // it covers are used.
        EXPECT_EQ(LoadError(bytes), u"CRC32 not matchs");
        TPYXSkin loaded;
        // Through the manager the same damage is a result of false, not an exception.
        EXPECT_FALSE(SkinManager()->LoadSkin(StreamOf(bytes).get(), &loaded));
    }
    // The skin version is outside the CRC; bytes after the last entry are
    // inside it and otherwise ignored.
    std::string version = g3;
    // The low byte of the second version word, 1 in the sample, so the project now reads as 350.0
    // with its CRC still matching.
    version[7] = 0;
    TPYXSkin old;
    LoadProject(version, old);
    EXPECT_EQ(old.Details()->Version, TPYXSkinVersion::Make(350, 0));
    std::string appended = g3 + "tail";
    // The four added bytes are within the CRC, so it has to be stored anew for the load to get
    // past it. The last check leaves it as it was and fails.
    SetU32(appended, 9, CrcOf(appended, 13));
    TPYXSkin loaded;
    LoadProject(appended, loaded);
    ExpectSameSkin(loaded, skin);
    EXPECT_EQ(LoadError(g3 + "tail"), u"CRC32 not matchs");
}

TEST_F(ORVOSEProjectFormatTest, EveryGenerationReadsItsVersionDetailsAndFiles)
{
    struct Case {
        const char* File;
        TPYXSkinVersion Version;
    };
    for (const Case& c : {Case{"project-g3.ovk3proj", TPYXSkinVersion::Make(350, 1)},
                          Case{"project-g2.ovk3proj", TPYXSkinVersion::Make(350, 0)},
                          Case{"project-g1.ovk3proj", TPYXSkinVersion::Make(300, 4)}}) {
        SCOPED_TRACE(c.File);
        const std::string bytes = ReadFileBytes(Fixture(c.File));
        TPYXSkin skin;
        // Loading without the manager leaves out the conversion, so the version checked next is
        // the file's own.
        LoadProject(bytes, skin);
        EXPECT_EQ(skin.Details()->Version, c.Version);
        // Version 1 takes them from Main.ini, Info.txt and Preview.bmp.
        EXPECT_EQ(skin.Details()->Name, u"Fixture Skin");
        EXPECT_EQ(skin.Details()->Author, u"Fixture Author");
        EXPECT_EQ(skin.Details()->Description, u"A skin of every generation.");
        EXPECT_EQ(skin.Details()->Preview()->Width(), 2);
        TPYXSkinFile* file;
        ASSERT_TRUE(skin.GetFiles()->Find(u"same1.BIN", file));
        EXPECT_EQ(FileBytes(file), "same bytes");

        // Through the manager, brought to 350.1 and saved with that version,
        // which the editor's snapshot of the skin carries.
        TPYXSkin converted;
        ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(bytes).get(), &converted));
        converted.Details()->Version = PYXCurrentSkinVersion;
        const std::string saved = Saved(converted);
        // Both version words are read as one number, which has to equal the packed form of the
        // version.
        EXPECT_EQ(U32At(saved, 5), PYXCurrentSkinVersion.ToCardinal());
        TPYXSkin again;
        LoadProject(saved, again);
        ExpectSameSkin(again, converted);
    }
}

TEST_F(ORVOSEProjectFormatTest, AVersion1ProjectWithoutLegacyFilesKeepsItsDetailsEmpty)
{
    // A version 1 body is the file count and the entries alone, with no skin version and no
    // details block.
    std::string files = TByteWriter().U32(1).Wide(u"Schema.xml").U32(3).Raw("<a>").Str();
    std::string bytes = TByteWriter().Raw("OVKJ").U8(1).U32(CrcOf(files, 0)).Raw(files).Str();
    TPYXSkin skin;
    LoadProject(bytes, skin);
    EXPECT_EQ(skin.Details()->Name, u"");
    EXPECT_EQ(skin.Details()->Author, u"");
    EXPECT_EQ(skin.Details()->Description, u"");
    EXPECT_TRUE(skin.Details()->Preview()->Empty());
    EXPECT_EQ(skin.GetFiles()->Count(), 1);
}

TEST_F(ORVOSEProjectFormatTest, DamagedAndForgedFilesFailWithTheirErrors)
{
    // The building blocks of the entries: a count of zero, and a count of one with a name but no
    // size yet, so that each case adds its own bad size or data.
    const std::string noFiles = TByteWriter().U32(0).Str();
    const std::string oneFile = TByteWriter().U32(1).Wide(u"a.xml").Str();
    struct Case {
        const char* What;
        std::string Bytes;
        const char16_t* Error;
    };
    // Each case carries a CRC that matches, so the failure comes from the check behind it. Lengths
    // beyond the limit get the details error; what merely runs out of bytes gets the stream's read
    // error. In the last case the name's count of 50 asks for 100 bytes where 8 are left.
    const Case cases[] = {
        {"details length 0", Project3("", noFiles), u"TORVOSEProjectFormatOVK3v3.DetailsLoad fails"},
        {"details length above 131069",
         [&] {
             std::string b = Project3(EmptyDetails(), noFiles);
             // The length is patched first and the CRC second, because the CRC covers the length.
             // 131070 is one above the largest length taken.
             SetU32(b, 13, 131070);
             SetU32(b, 9, CrcOf(b, 13));
             return b;
         }(),
         u"TORVOSEProjectFormatOVK3v3.DetailsLoad fails"},
        {"details length negative",
         [&] {
             std::string b = Project3(EmptyDetails(), noFiles);
             // Read as a signed 32-bit number this is -16.
             SetU32(b, 13, 0xFFFFFFF0);
             SetU32(b, 9, CrcOf(b, 13));
             return b;
         }(),
         u"TORVOSEProjectFormatOVK3v3.DetailsLoad fails"},
        {"details longer than the file",
         [&] {
             std::string b = Project3(EmptyDetails(), "");
             // 400 is within the limit, but only the 8 bytes of the empty block follow, so the
             // read fails and not the check of the length.
             SetU32(b, 13, 400);
             SetU32(b, 9, CrcOf(b, 13));
             return b;
         }(),
         u"Stream read error"},
        {"texts without the flag", Project3(TByteWriter().Wide(u"ab").Str(), noFiles), u"Stream read error"},
        {"no file count", Project3(EmptyDetails(), ""), u"Stream read error"},
        {"a count of 4 billion files", Project3(EmptyDetails(), TByteWriter().U32(0xFFFFFFFF).Str()),
         u"Stream read error"},
        {"a size of 4 GiB", Project3(EmptyDetails(), oneFile + TByteWriter().U32(0xFFFFFFFF).Str() + "data"),
         u"Stream read error"},
        {"data cut short", Project3(EmptyDetails(), oneFile + TByteWriter().U32(10).Str() + "data"),
         u"Stream read error"},
        {"a name cut short", Project3(EmptyDetails(), TByteWriter().U32(1).U16(50).Raw("abcdefgh").Str()),
         u"Stream read error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(LoadError(c.Bytes), c.Error);
        TPYXSkin skin;
        EXPECT_FALSE(SkinManager()->LoadSkin(StreamOf(c.Bytes).get(), &skin));
    }
    THugeStream huge;
    // Position 5 is where LoadProject would leave the stream, behind the header.
    huge.SetPosition(5);
    TPYXSkin skin;
    EXPECT_EQ(ErrorOf<Exception>([&] { FormatClass<TORVOSEProjectFormat>()->Load(&huge, &skin); }),
              u"TORVOSEProjectFormat.Load fails: the project is larger than 1 GiB");
}

TEST_F(ORVOSEProjectFormatTest, TextsCutShortReadAsFarAsTheyGoAndBadPreviewsAreDropped)
{
    // The Description's count says 9 code units, 2 follow; then the flag.
    std::string details = TByteWriter().Wide(u"N").Wide(u"").U16(9).Raw(std::string("x\0y\0", 4)).Str();
    TPYXSkin skin;
    EXPECT_EQ(ErrorOf<Exception>([&] { LoadProject(Project3(details, TByteWriter().U32(0).Str()), skin); }),
              u"Stream read error");
    // What was read before the failure stays in the skin. The block is 4 + 2 + 2 + 4 = 12 bytes
    // long, so the Description takes the last four as "xy" and the flag is what can't be read.
    EXPECT_EQ(skin.Details()->Name, u"N");
    EXPECT_EQ(skin.Details()->Description, u"xy");

    // A preview that does not decode costs the preview only.
    std::string bad = TByteWriter().Wide(u"Named").Wide(u"").Wide(u"").U8(1).Raw("BMxx").Str();
    // Pads as the writer does, by 1 to 4 zeros: the 21 bytes here get three and end at 24.
    bad += std::string(4 - bad.size() % 4, '\0');
    TPYXSkin loaded;
    LoadProject(Project3(bad, TByteWriter().U32(0).Str()), loaded);
    EXPECT_EQ(loaded.Details()->Name, u"Named");
    EXPECT_TRUE(loaded.Details()->Preview()->Empty());
}

TEST_F(ORVOSEProjectFormatTest, EntriesDifferingInCaseEndAsOneFileWithTheLaterData)
{
    std::string entries =
        TByteWriter().U32(2).Wide(u"Main.XML").U32(3).Raw("old").Wide(u"main.xml").U32(3).Raw("new").Str();
    TPYXSkin skin;
    LoadProject(Project3(EmptyDetails(), entries), skin);
    // An assertion, because the next line takes item 0.
    ASSERT_EQ(skin.GetFiles()->Count(), 1);
    EXPECT_EQ(FileBytes(skin.GetFiles()->GetItem(0)), "new");
}

TEST_F(ORVOSEProjectFormatTest, OnlyVersion3SavesAndNoProjectLoadsDetailsAlone)
{
    TPYXSkin skin;
    TMemoryStream stream;
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { FormatClass<TORVOSEProjectFormatOVK3v1>()->Save(&stream, &skin); }),
              u"TORVOSEProjectFormatOVK3v1.Save");
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { FormatClass<TORVOSEProjectFormatOVK3v2>()->Save(&stream, &skin); }),
              u"TORVOSEProjectFormatOVK3v2.Save");
    auto project = StreamOf(Saved(skin));
    // LoadDetails is called on the format itself and so has to start behind the header. The
    // manager reads the header on its own, hence the return to 0 further down.
    project->SetPosition(5);
    TPYXSkinDetails details;
    EXPECT_EQ(ErrorOf<ENotSupportedException>(
                  [&] { FormatClass<TORVOSEProjectFormatOVK3v3>()->LoadDetails(project.get(), &details); }),
              u"TORVOSEProjectFormatOVK3v3.LoadDetails");
    project->SetPosition(0);
    // Without a skin the manager is asked for the details alone; the refusal of the format arrives
    // here as false.
    EXPECT_FALSE(SkinManager()->LoadSkin(project.get(), nullptr, &details));
}

// A block the reader refuses would make the project unreadable for good: the
// save fails first, naming what to shorten, and writes nothing.
TEST_F(ORVOSEProjectFormatTest, DetailsTooLongForTheReaderFailTheSaveBeforeWriting)
{
    struct Case {
        const char* What;
        // A pointer to member lets one table make either text the long one.
        UnicodeString TPYXSkinDetails::*Field;
        size_t Length;
        Integer PreviewSide;
        const char16_t* Error;
    };
    // The limit is 131069 bytes with padding. 70000 characters need 140000; a Name of 65532 needs
    // 131064 + 7 = 131071. In the third case the texts alone, about 120007 bytes, would fit, so
    // the message names the preview, whose pixels add at least 30000.
    const Case cases[] = {
        {"a long Description", &TPYXSkinDetails::Description, 70000, 0,
         u"The skin's details are too long to be saved: shorten the Description"},
        {"a Name just too long", &TPYXSkinDetails::Name, 65532, 0,
         u"The skin's details are too long to be saved: shorten the Name"},
        {"a preview beside long texts", &TPYXSkinDetails::Name, 60000, 100,
         u"The skin's details are too long to be saved: the Preview is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TPYXSkin skin;
        skin.Details()->*c.Field = UnicodeString(c.Length, u'x');
        skin.Details()->Preview()->SetSize(c.PreviewSide, c.PreviewSide);
        TMemoryStream stream;
        EXPECT_EQ(ErrorOf<EWriteError>([&] { FormatClass<TORVOSEProjectFormat>()->Save(&stream, &skin); }), c.Error);
        // The size is checked before the first byte goes out, so a refused save leaves its target
        // empty.
        EXPECT_EQ(stream.Size(), 0);
    }
    // A preview larger than a package's is fitted into 120 x 90 as a
    // package's is, its aspect kept.
    TPYXSkin wide;
    wide.Details()->Preview()->SetPixelFormat(pf24bit);
    // The width decides: 120 / 300 = 0.4 is less than 90 / 150 = 0.6, which gives 120 x 60.
    wide.Details()->Preview()->SetSize(300, 150);
    TPYXSkin fitted;
    LoadProject(Saved(wide), fitted);
    EXPECT_EQ(fitted.Details()->Preview()->Width(), 120);
    EXPECT_EQ(fitted.Details()->Preview()->Height(), 60);
    // The longest block the reader takes is written and read back.
    TPYXSkin longest;
    // 131060 bytes of text and 7 others make 131067, padded to 131068 and just within the limit.
    // One character more would pad to 131072.
    longest.Details()->Description = UnicodeString(65530, u'd');
    TPYXSkin loaded;
    LoadProject(Saved(longest), loaded);
    EXPECT_EQ(loaded.Details()->Description.size(), 65530u);
}

TEST_F(ORVOSEProjectFormatTest, ATargetThatTakesFewerBytesFailsWithTheWriteError)
{
    TPYXSkin skin;
    FillSample(skin);
    const Int64 size = Int64(Saved(skin).size());
    // The capacities end the file at different places: before anything, inside the signature,
    // right before the details length, inside the Author text, and one byte before the end.
    for (Int64 capacity : {Int64(0), Int64(3), Int64(13), Int64(60), size - 1}) {
        SCOPED_TRACE(capacity);
        TShortStream stream(capacity);
        EXPECT_EQ(ErrorOf<EWriteError>([&] { FormatClass<TORVOSEProjectFormat>()->Save(&stream, &skin); }),
                  u"Stream write error");
    }
}

// The committed project is what this writer makes of the sample, byte for
// byte; ORVOSE's tests read the same file.
TEST_F(ORVOSEProjectFormatTest, TheCommittedProjectHoldsTheSample)
{
    const std::string fileName = SourceFolder() + "/tests/data/version3/projects/sample.ovk3proj";
    TPYXSkin sample;
    FillSample(sample);
    // The temporary stream is closed at the end of this statement, so the comparison below reads
    // the file complete. With the variable set the test compares against what it has just written.
    if (std::getenv("ORVO_REGENERATE_FIXTURES"))
        std::ofstream(fileName, std::ios::binary) << Saved(sample);
    EXPECT_EQ(ReadFileBytes(fileName), Saved(sample)) << "run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
}

} // namespace
