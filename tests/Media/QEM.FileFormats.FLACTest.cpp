/*
 * Puts FLAC files together from metadata blocks, loads them through the FLAC container and checks
 * what is read and which blocks a save keeps, drops or rewrites. FlacBlockTypes turns a saved file
 * into a short list of block types, so that order and last flag can be compared as text. The
 * pictures and the audio are short marker strings that can be searched for in the saved bytes.
 */
#include "Media/QEM.FileFormats.FLAC.h"

#include <gtest/gtest.h>

#include "Common/Common.Bytes.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {

// The header's first byte holds the last flag in its top bit and the type in the other seven; the
// size follows in 24 bits, big-endian.
std::string FlacBlock(Byte type, const std::string& body, bool last = false)
{
    const auto n = Cardinal(body.size());
    return std::string{char(type | (last ? 0x80 : 0)), char(n >> 16), char(n >> 8), char(n)} + body;
}

// STREAMINFO of 44100 Hz, 2 channels, 16 bits and 441000 samples.
std::string FlacStreamInfo()
{
    std::string body(34, '\0');
    // From the top: 20 bits of sample rate, 3 bits of channels less one, 5 bits of sample size
    // less one and 36 bits of sample count. Two channels are therefore stored as 1, and 16 bits as
    // 15.
    const UInt64 bits = UInt64(44100) << 44 | UInt64(1) << 41 | UInt64(15) << 36 | 441000;
    for (int i = 0; i < 8; ++i)
        body[10 + i] = char(bits >> (56 - 8 * i));
    return "fLaC" + FlacBlock(0, body);
}

std::string FlacPicture(Cardinal type, const std::string& data)
{
    return BE32(type) + BE32(9) + "image/png" + BE32(0) + std::string(16, '\0') + BE32(Cardinal(data.size())) + data;
}

// The lengths here are little-endian, unlike those in the other blocks.
std::string FlacComments(const std::string& comment)
{
    return LE32(1) + "v" + LE32(1) + LE32(Cardinal(comment.size())) + comment;
}

// The types of the blocks after STREAMINFO, the last flag marked with "!".
std::string FlacBlockTypes(const std::string& file, size_t start = 0)
{
    std::string types;
    size_t pos = start + 4;
    bool last = Byte(file[pos]) & 0x80;
    // Skips STREAMINFO, a 4-byte header and 34 bytes of content. Its last flag has to be read
    // first, because it may be the final block.
    pos += 38;
    while (!last && pos + 4 <= file.size()) {
        last = Byte(file[pos]) & 0x80;
        types += std::to_string(Byte(file[pos]) & 0x7F) + (last ? "!" : "") + " ";
        pos += 4 + ReadBE24(file.data() + pos + 1);
    }
    return types;
}

const std::string FlacFront = "\x89PNG\r\n\x1A\n-front";
const std::string FlacBack = "\x89PNG\r\n\x1A\n-back";
const std::string FlacAudio = "\xFF\xF8 audio frames";

std::unique_ptr<TQEMTagsContainer> LoadFlac(TBytesStream& stream)
{
    return TQEMTagsContainer::Create(&TQEMTagsContainerFLAC::ContainerClass, &stream, nullptr);
}

} // namespace

TEST(FLAC, ReadsStreamInfoCommentsAndTheFrontCover)
{
    // The back cover comes first, so the front cover has to be found by its type and not by its
    // place. The two differ by one byte in length, which the size check below relies on.
    TBytesStream stream(Bytes(FlacStreamInfo() + FlacBlock(6, FlacPicture(4, FlacBack)) +
                              FlacBlock(4, FlacComments("ALBUM ARTIST=X")) + FlacBlock(6, FlacPicture(3, FlacFront)) +
                              FlacBlock(1, std::string(10, '\0'), true) + FlacAudio));
    auto container = LoadFlac(stream);
    ASSERT_TRUE(container->Valid());
    EXPECT_EQ(container->FileInfo.SampleRate, 44100u);
    EXPECT_EQ(container->FileInfo.Channels, 2);
    EXPECT_EQ(container->FileInfo.BitDepth.ToInteger(), 16);
    EXPECT_EQ(container->FileInfo.Duration, 10000u);
    EXPECT_EQ(container->FileInfo.Size, Int64(FlacAudio.size()));
    TQEMTagFLAC* tag = static_cast<TQEMTagsContainerFLAC*>(container.get())->Tag();
    ASSERT_NE(tag->AlbumArt(), nullptr);
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), Int64(FlacFront.size()));
    EXPECT_EQ(tag->AlbumArtist(), u"");
    // The name with a space is not taken as the album artist; it is kept as a custom field.
    EXPECT_EQ(tag->CustomFields().GetValue("ALBUM ARTIST"), "X");
}

TEST(FLAC, SavingKeepsOtherBlocksAndPicturesAndTheID3v2TagInFront)
{
    // The tag's 10-byte header ends in the size 10, and ten zero bytes follow.
    const std::string id3 = "ID3\x03" + std::string(5, '\0') + "\x0A" + std::string(10, '\0');
    const std::string seekTable = FlacBlock(3, std::string(18, 's')), application = FlacBlock(2, "APPLdata");
    TBytesStream stream(Bytes(id3 + FlacStreamInfo() + seekTable + FlacBlock(1, "pad") + application +
                              FlacBlock(6, FlacPicture(4, FlacBack)) + FlacBlock(6, FlacPicture(3, FlacFront)) +
                              FlacBlock(1, "pad2", true) + FlacAudio));
    auto container = LoadFlac(stream);
    ASSERT_TRUE(container->Valid());
    TQEMTagFLAC* tag = static_cast<TQEMTagsContainerFLAC*>(container.get())->Tag();
    tag->SetAlbumArtist(u"Band");
    tag->SetDiskTotal(u"2");
    tag->SetTrackTotal(u"9");
    ASSERT_TRUE(container->SaveToStream(&stream));
    const std::string saved = Text(stream);
    EXPECT_EQ(saved.substr(0, id3.size()), id3);
    // Both old padding blocks are gone. The front cover comes behind the copied blocks, then the
    // comments, then one new padding block with the last flag.
    EXPECT_EQ(FlacBlockTypes(saved, id3.size()), "3 2 6 6 4 1! ");
    EXPECT_EQ(saved.substr(saved.size() - FlacAudio.size()), FlacAudio);
    EXPECT_NE(saved.find(seekTable + application + FlacBlock(6, FlacPicture(4, FlacBack))), std::string::npos);
    EXPECT_NE(saved.find("AlbumArtist=Band"), std::string::npos);
    EXPECT_NE(saved.find("DISCTOTAL=2"), std::string::npos);
    EXPECT_NE(saved.find("TRACKTOTAL=9"), std::string::npos);
    EXPECT_NE(saved.find(FlacBlock(1, std::string(4096, '\0'), true) + FlacAudio), std::string::npos);

    // A new cover replaces the front cover only.
    TBytesStream cover(Bytes("\x89PNG\r\n\x1A\n-new"));
    // The temporary pointer is released at the end of this statement, yet the next save still has
    // to write the picture.
    tag->SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&cover)).Get());
    ASSERT_TRUE(container->SaveToStream(&stream));
    const std::string again = Text(stream);
    // The second save replaces the padding of the first and adds no further block.
    EXPECT_EQ(FlacBlockTypes(again, id3.size()), "3 2 6 6 4 1! ");
    EXPECT_NE(again.find(FlacBack), std::string::npos);
    EXPECT_EQ(again.find(FlacFront), std::string::npos);
    EXPECT_NE(again.find("-new"), std::string::npos);
}

TEST(FLAC, BrokenFilesAreNotValidAndStayUnchanged)
{
    // The second case keeps two header bytes and adds FF FF, which makes a block size of 65535.
    // The third breaks off inside STREAMINFO.
    const std::string cases[] = {
        "fLaX" + FlacStreamInfo().substr(4),
        FlacStreamInfo() + FlacBlock(4, "x").substr(0, 2) + "\xFF\xFF", // a block beyond the file
        FlacStreamInfo().substr(0, 30),
    };
    for (const std::string& bytes : cases) {
        TBytesStream stream(Bytes(bytes));
        EXPECT_FALSE(LoadFlac(stream)->Valid());
        EXPECT_EQ(Text(stream), bytes);
    }
}
