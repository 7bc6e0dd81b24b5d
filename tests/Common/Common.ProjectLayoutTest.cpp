// The projects' CRC frame and the plain file list, on memory streams.
#include "Common/Common.ProjectLayout.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/rtl/Exceptions.h"

namespace {

// A name goes out as a Word counting UTF-16 units, then two bytes per unit with no terminator. The
// count is 16 bits wide, so a name must stay within 65535 units: "A" takes 2 + 2 bytes.
void WriteName(TStream* AStream, std::u16string_view AName)
{
    const Word count = Word(AName.size());
    AStream->WriteBuffer(&count, sizeof count);
    AStream->WriteBuffer(AName.data(), Int64(count) * 2);
}

const TPlainFilesWriting Writing{u"write", WriteName};
// Strict and NegativeIsEmpty differ in the flag alone, which decides whether a count below zero
// throws or reads as an empty list.
const TPlainFilesReading Strict{u"read", false, ReadForgivingProjectText};
const TPlainFilesReading NegativeIsEmpty{u"read", true, ReadForgivingProjectText};

using TFiles = std::map<UnicodeString, std::string>;

void Write(TStream* AStream, const std::vector<std::pair<UnicodeString, std::string>>& AFiles)
{
    WritePlainFiles(AStream, Writing, Integer(AFiles.size()), [&](Integer i) {
        return TPlainFile{AFiles[size_t(i)].first, AFiles[size_t(i)].second.data(),
                          Integer(AFiles[size_t(i)].second.size())};
    });
}

TFiles Read(TStream* AStream, const TPlainFilesReading& AReading = Strict)
{
    // Keyed by name, so the order of the files goes unchecked and a repeated name would keep its
    // last bytes.
    TFiles files;
    ReadPlainFiles(AStream, AReading, [&](const UnicodeString& AName, Integer ASize) {
        std::string bytes(size_t(ASize), '\0');
        // The callback has to consume exactly ASize bytes, because the reader goes on from
        // wherever the stream then stands.
        AStream->ReadBuffer(bytes.data(), ASize);
        files[AName] = bytes;
    });
    return files;
}

void WriteInteger(TStream* AStream, Integer AValue) { AStream->WriteBuffer(&AValue, sizeof AValue); }

} // namespace

TEST(CommonProjectLayoutTest, AFramedListReadsBackAndADamagedByteIsRefused)
{
    TMemoryStream stream;
    stream.WriteBuffer("OVKJ\x03", 5);
    // Five bytes of header plus a four-byte CRC put the start of the data at 9; EndProjectCrc
    // needs this value to know what to cover.
    const Int64 start = BeginProjectCrc(&stream, u"write");
    EXPECT_EQ(start, 9);
    Write(&stream, {{u"Schema.xml", "<skin/>"}, {u"Empty", ""}});
    EndProjectCrc(&stream, start, u"write");
    EXPECT_EQ(stream.Position(), stream.Size());

    // The check begins where the CRC is stored, right behind the header, and leaves the stream at
    // the data so that Read can follow at once.
    stream.SetPosition(5);
    CheckProjectCrc(&stream, u"read");
    EXPECT_EQ(stream.Position(), 9);
    EXPECT_EQ(Read(&stream), (TFiles{{u"Schema.xml", "<skin/>"}, {u"Empty", ""}}));

    static_cast<Byte*>(stream.Memory())[stream.Size() - 1] ^= 1;
    stream.SetPosition(5);
    try {
        CheckProjectCrc(&stream, u"read");
        FAIL() << "a damaged project was read";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), u"CRC32 not matchs");
    }
    // Two of the four CRC bytes remain behind position 5, so the read fails before there is
    // anything to compare.
    stream.SetSize(7);
    stream.SetPosition(5);
    EXPECT_THROW(CheckProjectCrc(&stream, u"read"), EReadError) << "the stream ends inside the CRC";
}

TEST(CommonProjectLayoutTest, CountsAndSizesLargerThanTheDataAreRefused)
{
    struct TCase {
        const char* What;
        Integer Count, Size;
        bool Throws;
    };
    const TCase cases[] = {
        {"a count the bytes cannot hold", 1000, 0, true},
        {"a size past the end", 1, 100, true},
        {"a negative size", 1, -1, true},
        {"a negative count", -1, 0, true},
    };
    for (const TCase& c : cases) {
        TMemoryStream stream;
        // The whole stream is 12 bytes: count 4, name 2 + 2, size 4. No file data follows, so even
        // a size of 1 would be too large.
        WriteInteger(&stream, c.Count);
        WriteName(&stream, u"A");
        WriteInteger(&stream, c.Size);
        stream.SetPosition(0);
        EXPECT_THROW(Read(&stream), EReadError) << c.What;
    }
    TMemoryStream negative;
    WriteInteger(&negative, -1);
    negative.SetPosition(0);
    EXPECT_TRUE(Read(&negative, NegativeIsEmpty).empty()) << "where a negative count has always meant none";
}

TEST(CommonProjectLayoutTest, AForgivingTextReadsAsFarAsTheDataGoes)
{
    TMemoryStream stream;
    // Five units are promised but three are there, and those three are returned. The second call
    // finds not even a count and gives an empty text.
    const Word count = 5;
    stream.WriteBuffer(&count, sizeof count);
    stream.WriteBuffer(u"abc", 6);
    stream.SetPosition(0);
    EXPECT_EQ(ReadForgivingProjectText(&stream), u"abc");
    EXPECT_EQ(ReadForgivingProjectText(&stream), u"") << "nothing left";
}
