/*
 * Builds AIFF files in memory from single chunks and checks which stream values and ID3v2 title
 * the AIFF container reads from them, and which bytes a save gives. The fixture registers one
 * container class with its manager, so Load comes back null when that class refuses the bytes.
 * Save collects edits and applies them to the byte string it is given, so a test can save one
 * loaded container against several strings. The last test saves a temporary copy of a media file
 * on disk and lets TagLib read the result.
 */
#include "version3/Services/Tags/QEM.FileFormats.AIFF.h"

#include <gtest/gtest.h>

#include <taglib/aifffile.h>
#include <taglib/id3v2tag.h>

#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"

namespace v3 {
namespace {

using test::Edited;
using test::Frame;
using test::ID3Tag;
using test::Latin1Text;
using test::TTagBytes;

// The size field holds the length of the data without the pad byte that keeps the next chunk at an
// even offset. Seven bytes of data give a size of 7 and 16 bytes in all: 8 + 7 + 1.
std::string AiffChunk(const std::string& id, const std::string& data)
{
    return id + BE32(std::uint32_t(data.size())) + data + (data.size() & 1 ? std::string(1, '\0') : "");
}

// 2 channels, 8000 frames of 16 bits at 8000 Hz (80-bit 8000.0).
const std::string Comm = AiffChunk("COMM", std::string("\0\x02\0\0\x1F\x40\0\x10\x40\x0B\xFA\0\0\0\0\0\0\0", 18));
// 8000 frames of 2 channels at 2 bytes are 32000 bytes; the 8 in front take the place of the
// offset and block size that begin an SSND chunk.
const std::string Sound = AiffChunk("SSND", std::string(8 + 32000, '\x11'));

// The FORM size counts the four letters of the type and the chunks, but not the 8 bytes of "FORM"
// and the size itself. An empty chunk list therefore gives 4.
std::string Form(const std::string& chunks, const char* type = "AIFF")
{
    return "FORM" + BE32(std::uint32_t(chunks.size() + 4)) + type + chunks;
}

struct V3AIFFTest : testing::Test {
    TQEMTagsManager Manager;
    void SetUp() override { Manager.RegisterContainer(&TQEMFileContainerAIFF::ClassInfo); }

    // The result of Find is not looked at: a refused file shows as a null container. The stream
    // ends with this call, which is why Save has to bring its own.
    std::unique_ptr<TQEMTagsContainer> Load(const std::string& bytes)
    {
        TTagBytes stream(bytes);
        std::unique_ptr<TQEMTagsContainer> container;
        Manager.Find(&stream, container, false, u"");
        return container;
    }
    std::string Save(TQEMTagsContainer* AContainer, const std::string& bytes)
    {
        TTagBytes stream(bytes);
        TQEMFileEdits edits;
        EXPECT_TRUE(AContainer->Save(&stream, edits));
        return Edited(bytes, edits);
    }
};

TEST_F(V3AIFFTest, ReadsTheCommonChunkAndTheTag)
{
    const std::string id3 = AiffChunk("ID3 ", ID3Tag(Frame("TIT2", Latin1Text("Chunk Title"))));
    for (const char* type : {"AIFF", "AIFC"}) {
        auto aiff = Load(Form(Comm + id3 + Sound, type));
        ASSERT_NE(aiff, nullptr) << type;
        EXPECT_EQ(aiff->StreamInfo.Channels, 2u);
        EXPECT_EQ(aiff->StreamInfo.SampleRate, 8000u);
        EXPECT_EQ(aiff->StreamInfo.BitDepth, 16);
        EXPECT_EQ(aiff->StreamInfo.Duration, 1000u);
        EXPECT_EQ(aiff->GetTagItem(0)->Title(), u"Chunk Title");
    }
    // Each entry breaks one condition. A COMM chunk needs 18 bytes (2 + 4 + 2 + 10), so 16 are too
    // few; the last entry keeps the id and data of a good COMM but claims 100000 bytes, far past
    // the end of the form.
    struct Refused {
        const char* Why;
        std::string Bytes;
    } refused[] = {
        {"no COMM", Form(Sound)},
        {"a short COMM", Form(AiffChunk("COMM", std::string(16, '\0')) + Sound)},
        {"not AIFF", Form(Comm, "WAVE")},
        {"no chunk", Form("")},
        {"a chunk past the form", Form(Comm.substr(0, 4) + BE32(100000) + Comm.substr(8))},
    };
    for (const Refused& c : refused)
        EXPECT_EQ(Load(c.Bytes), nullptr) << c.Why;

    // The file of another program.
    std::unique_ptr<TQEMTag> tone;
    ASSERT_TRUE(Manager.GetInfo(Utf8ToString(TestDataFolder() + "/media/tone.aiff"), tone));
    EXPECT_EQ(tone->Title(), u"Título");
    EXPECT_EQ(tone->Artist(), u"Artist One");
    EXPECT_EQ(tone->StreamInfo.SampleRate, 8000u);
    EXPECT_EQ(tone->StreamInfo.Channels, 2u);
    EXPECT_EQ(tone->StreamInfo.Duration, 500u);
}

TEST_F(V3AIFFTest, SavingPlacesReplacesOrRemovesTheChunk)
{
    // Without a tag nothing but the FORM size is written.
    const std::string bare = Form(Comm + Sound);
    auto aiff = Load(bare);
    ASSERT_NE(aiff, nullptr);
    EXPECT_EQ(Save(aiff.get(), bare), bare);
    // Bytes 4 to 7 are the big-endian FORM size, here 32046. Setting byte 5 adds 65536, and the
    // save must bring the field back to the real size.
    std::string wrongSize = bare;
    wrongSize[5] = 1; // larger than the chunks
    EXPECT_EQ(Save(aiff.get(), wrongSize), bare);

    // A new chunk after the last one, the tag made even by a zero byte.
    aiff->GetTagItem(0)->SetTitle(u"New");
    const std::string tagged = Save(aiff.get(), bare);
    const std::string tag = static_cast<TQEMFileContainerAIFF*>(aiff.get())->ID3v2()->Build(0, false);
    // The length must be odd for the next check to hold: it expects the zero byte as part of the
    // chunk's data, counted in its size, and not as a pad byte after it.
    ASSERT_EQ(tag.size() % 2, 1u);
    EXPECT_EQ(tagged, Form(Comm + Sound + AiffChunk("ID3 ", tag + '\0')));
    auto again = Load(tagged);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTagItem(0)->Title(), u"New");

    // Rewritten in place of the old chunk, then cut out.
    again->GetTagItem(0)->SetTitle(u"Newer");
    const std::string retagged = Save(again.get(), tagged);
    EXPECT_EQ(Load(retagged)->GetTagItem(0)->Title(), u"Newer");
    // The first 12 bytes are left out because the FORM size among them changes with the length of
    // the tag.
    EXPECT_EQ(retagged.substr(0, 12 + Comm.size() + Sound.size()).substr(12), Comm + Sound);
    again->GetTagItem(0)->Deleted = true;
    // The edits go to the tagged bytes again, since the save before this one changed just a copy.
    // Cutting the chunk must also restore the FORM size, or the result would differ from the bare
    // file.
    EXPECT_EQ(Save(again.get(), tagged), bare);
}

TEST_F(V3AIFFTest, OddChunkHeadersAreRefused)
{
    // An odd size throws instead of being rounded up, so the tag has to be made even before its
    // chunk header is built.
    EXPECT_THROW(TAIFFChunk("ID3 ", 7, 0).Header(), EInvalidOperation);
    EXPECT_EQ(TAIFFChunk("ID3 ", 8, 0).Header(), "ID3 " + BE32(8));
}

TEST_F(V3AIFFTest, SavedTagReadsBackInTagLib)
{
    TTempDir dir;
    const UnicodeString file = dir.File("tone.aiff");
    const std::string original = ReadBytes(Utf8ToString(TestDataFolder() + "/media/tone.aiff"));
    WriteBytes(file, original);
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(file, container));
    container->GetTagItem(0)->SetTitle(u"A longer title than the one before ä");
    ASSERT_TRUE(container->SaveChanges());
    TagLib::RIFF::AIFF::File ref(StringToUtf8(file).c_str());
    ASSERT_TRUE(ref.isValid());
    EXPECT_EQ(ref.tag()->title().to8Bit(true), "A longer title than the one before ä");
    EXPECT_EQ(ref.tag()->artist().to8Bit(true), "Artist One");
    // The chunks in front of the tag are the old bytes.
    const size_t id3 = original.find("ID3 ");
    ASSERT_NE(id3, std::string::npos);
    // The comparison starts at 8 to pass over the FORM size, which follows the longer title. The
    // space in the searched id finds the chunk, as the tag inside it has a version byte after
    // "ID3".
    EXPECT_EQ(ReadBytes(file).substr(8, id3 - 8), original.substr(8, id3 - 8));
}

} // namespace
} // namespace v3
