/*
 * Builds test packages byte by byte, moves bytes between strings, streams and skins, and compares
 * two skins. Hand-made data starts in the byte writer, is packed or masked with a seed where the
 * format asks for it, and reaches the code under test through a stream at position 0. Results come
 * back as strings, so a test compares them with plain equality. The fixture starts the units the
 * skin code needs before a test body runs.
 */
#pragma once
// What the version 3 skin document tests share: the started units, a byte
// writer for hand-made packages and a small sample skin.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Common/Common.Packing.h"
#include "platform/classes/Units.h"
#include "tests/support/TestData.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3test {

using namespace v3;

// Little-endian fields in the order they are written.
class TByteWriter {
public:
    TByteWriter& U8(Byte v) { return Raw(std::string(1, char(v))); }
    TByteWriter& U16(Word v) { return U8(Byte(v)).U8(Byte(v >> 8)); }
    // The low word goes first, so 0x0001015E becomes the bytes 5E 01 01 00.
    TByteWriter& U32(Cardinal v) { return U16(Word(v)).U16(Word(v >> 16)); }
    TByteWriter& Wide(std::u16string_view s)
    {
        // The length counts UTF-16 units, not bytes, and no terminator follows. It is cut to 16
        // bits, so a text must stay below 65536 units.
        U16(Word(s.size()));
        for (char16_t c : s)
            U16(c);
        return *this;
    }
    TByteWriter& Raw(const std::string& s)
    {
        FBytes += s;
        return *this;
    }
    // The reference points into the writer, so the result of a temporary writer has to be copied
    // within the same statement.
    const std::string& Str() const { return FBytes; }

private:
    std::string FBytes;
};

// A file that cannot be opened gives an empty string and no error.
inline std::string ReadFileBytes(const std::string& AFileName)
{
    std::ifstream file(AFileName, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// At position 0.
inline std::unique_ptr<TMemoryStream> StreamOf(const std::string& ABytes)
{
    auto stream = std::make_unique<TMemoryStream>();
    stream->WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    stream->SetPosition(0);
    return stream;
}

// Takes the whole content from memory, whatever the position, and does not move it.
inline std::string StreamBytes(TMemoryStream& AStream)
{
    return std::string(static_cast<const char*>(AStream.Memory()), size_t(AStream.Size()));
}

inline std::string FileBytes(const TPYXSkinFile* AFile)
{
    return StreamBytes(*AFile->GetData());
}

inline void SetFile(TPYXSkin& ASkin, const UnicodeString& AName, const std::string& ABytes)
{
    TMemoryStream data;
    data.WriteBuffer(ABytes.data(), Int64(ABytes.size()));
    // Add reads from the current position, which is at the end after writing.
    data.SetPosition(0);
    ASkin.GetFiles()->Add(AName, data.Size(), &data);
}

// zlib at level 9, masked with the seed like a package's content.
inline std::string PackedContent(const std::string& AContent, Cardinal ASeed)
{
    TMemoryStream source, packed;
    source.WriteBuffer(AContent.data(), Int64(AContent.size()));
    DeflateStreamScrambled(&source, &packed, &ASeed);
    return StreamBytes(packed);
}

inline std::string Masked(std::string ABytes, Cardinal ASeed)
{
    ScrambleBuffer(ABytes.data(), Int64(ABytes.size()), ASeed);
    return ABytes;
}

// A details block of empty texts without preview, and a content of one
// table item (offset, size) over the data area.
inline std::string PlainDetails(Cardinal ASeed)
{
    // Three empty texts take two bytes each and the two flags one each, so the body has 8 bytes.
    std::string body = TByteWriter().Wide(u"").Wide(u"").Wide(u"").U8(0).U8(0).Str();
    // The size stays unmasked in front of the masked body, which makes 12 bytes in all.
    return TByteWriter().U32(Cardinal(body.size())).Raw(Masked(body, ASeed)).Str();
}

// The same details, preview pixels (24-bit) and files.
inline void ExpectSameSkin(TPYXSkin& AActual, TPYXSkin& AExpected)
{
    TPYXSkinDetails* a = AActual.Details();
    TPYXSkinDetails* e = AExpected.Details();
    EXPECT_EQ(a->Name, e->Name);
    EXPECT_EQ(a->Author, e->Author);
    EXPECT_EQ(a->Description, e->Description);
    EXPECT_EQ(a->Version, e->Version);
    // Different sizes end the comparison here, since the loop below reads rows of both previews by
    // the expected size. An ASSERT leaves just this helper, and the calling test goes on.
    ASSERT_EQ(a->Preview()->Width(), e->Preview()->Width());
    ASSERT_EQ(a->Preview()->Height(), e->Preview()->Height());
    for (Integer y = 0; y < e->Preview()->Height(); ++y)
        EXPECT_EQ(std::memcmp(a->Preview()->ScanLine(y), e->Preview()->ScanLine(y), size_t(3 * e->Preview()->Width())),
                  0);
    ASSERT_EQ(AActual.GetFiles()->Count(), AExpected.GetFiles()->Count());
    for (Integer i = 0; i < AExpected.GetFiles()->Count(); ++i) {
        EXPECT_EQ(AActual.GetFiles()->GetItem(i)->Name(), AExpected.GetFiles()->GetItem(i)->Name());
        EXPECT_TRUE(AActual.GetFiles()->GetItem(i)->CompareByData(AExpected.GetFiles()->GetItem(i)));
    }
}

class PYXSkinsTest : public testing::Test {
protected:
    // A derived fixture that overrides this must call it before starting units of its own.
    void SetUp() override { StartUnits({&NUXGraphicsUnit, &PYXSkinsUnit, &PYXSkinsV350Unit}); }

    static std::string Fixture(const char* AName)
    {
        return TestDataFolder() + "/skins/" + AName;
    }
};

} // namespace v3test
