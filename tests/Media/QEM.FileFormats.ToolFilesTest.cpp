// Files made by other programs (flac, oggenc, opusenc, sox, ffmpeg,
// wavpack, tagged with metaflac and mutagen): we read the values those
// tools wrote; after we save fields and a cover, TagLib reads them, the
// formats' own checkers pass and the decoded audio is unchanged.
#include <gtest/gtest.h>

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/opusfile.h>
#include <taglib/tag.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include "Media/QEM.FileFormats.AIFF.h"
#include "Media/QEM.FileFormats.FLAC.h"
#include "Media/QEM.FileFormats.OPUS.h"
#include "Media/QEM.FileFormats.WAV.h"
#include "Media/QEM.FileFormats.MusePack.h"
#include "Media/QEM.FileFormats.TAK.h"
#include "Media/QEM.FileFormats.WavPack.h"
#include "tests/support/MediaToolSupport.h"
#include "tests/support/TestData.h"

namespace {

UnicodeString ToolDataFile(const char* name)
{
    return Utf8ToString(TestDataFolder() + "/media/" + name);
}

// Registers the classes that read the fixtures in the table below. WavPack has two of them, and
// the extension list in the last test names *.wv twice. Each test of this fixture gets its own
// manager, apart from the global TagsManager() used at the end.
struct ToolFilesTest : testing::Test {
    TQEMTagsManager Manager;
    TTempDir Dir;
    void SetUp() override
    {
        for (const TQEMTagsContainerClass* c :
             {&TQEMFileContainerAIFF::ContainerClass, &TQEMTagsContainerFLAC::ContainerClass,
              &TQEMTagsContainerOggVorbis::ContainerClass, &TQEMTagsContainerOpus::ContainerClass,
              &TQEMTagsContainerTTA::ContainerClass, &TQEMTagsContainerWave::ContainerClass,
              &TQEMTagsContainerWavePack::ContainerClass, &TQEMTagsContainerWavePack4::ContainerClass})
            Manager.RegisterContainer(c);
    }
    UnicodeString Copy(const char* name)
    {
        const UnicodeString target = Dir.File(name);
        WriteBytes(target, ReadBytes(ToolDataFile(name)));
        return target;
    }
};

// One row of expected values. Two tests loop over the rows, so a new fixture needs a row here and,
// unless it is WavPack, a branch for its ending in TagLibCover.
struct TToolFileValues {
    const char* File;
    const char16_t* Title;
    const char16_t* Artist;
    const char16_t* Album;
    const char16_t* Date;
    const char16_t* Track;
    Cardinal SampleRate;
    TChannels Channels;
    // In milliseconds, compared with a tolerance of 2.
    Cardinal Duration;
    // In bytes; 0 stands for a file without a cover.
    Int64 AlbumArtSize;
};

// What mutagen (TagLib for the LIST INFO file, which mutagen does not read)
// shows of the fixtures.
const TToolFileValues ToolFileValues[] = {
    {"tone.flac", u"Título", u"Artist One;Artist Two", u"Album", u"2021", u"3/12", 8000, 1, 1000, 276},
    {"tone.ogg", u"Título", u"Artist Two;Artist One", u"Album", u"2021", u"3", 8000, 1, 3000, 0},
    // The duration counts the granules with the pre-skip (312 here).
    {"tone.opus", u"Título", u"Artist One;Artist Two", u"Album", u"2021", u"3", 48000, 1, 3006, 276},
    {"info-list.wav", u"Info Title", u"Info Artist", u"Info Album", u"2020", u"5", 8000, 1, 1000, 0},
    {"odd-id3.wav", u"Título", u"Artist One;Artist Two", u"Album", u"2021", u"3/12", 8000, 1, 250, 0},
    {"tone.aiff", u"Título", u"Artist One;Artist Two", u"Album", u"2021", u"3/12", 8000, 2, 500, 0},
    {"tone.tta", u"Título", u"Artist One", u"Album", u"2021", u"3", 8000, 1, 1000, 0},
    {"tone.wv", u"Título", u"Artist One", u"Album", u"2021", u"3", 8000, 1, 1000, 0},
};

// The tag a user edits in each format; of True Audio files TagLib reads the
// ID3v2 tag only.
TQEMTag* EditedTag(TQEMTagsContainer* AContainer, bool APreferID3v2)
{
    // The names are tried in order and the first tag the container has wins, so a WAV file is
    // edited through "Wave" even if the container offers an ID3v2 tag too. APreferID3v2 puts that
    // tag ahead of the list, where "APE" would otherwise come before it. The result is null when
    // no name fits, so the caller has to check it.
    TQEMTag* tag = nullptr;
    if (APreferID3v2 && AContainer->GetTagByName(u"ID3v2", tag))
        return tag;
    for (const char16_t* name : {u"Vorbis", u"Wave", u"APE", u"ID3v2"})
        if (AContainer->GetTagByName(name, tag))
            return tag;
    return nullptr;
}

// The decoded samples of a file, by the format's own decoder.
std::string DecodedAudio(const UnicodeString& AFile)
{
    const std::string file = StringToUtf8(AFile), out = file + ".pcm";
    std::vector<std::string> args;
    // Raw output carries no header, so two results can be compared as plain samples; flac needs
    // the byte order and the sign spelled out for it.
    if (file.ends_with(".flac"))
        args = {"flac", "-d", "-s", "-f", "--force-raw-format", "--endian=little", "--sign=signed", "-o", out, file};
    else if (file.ends_with(".ogg"))
        args = {"oggdec", "-Q", "-R", "-o", out, file};
    else if (file.ends_with(".opus"))
        args = {"opusdec", "--quiet", "--rate", "48000", file, out};
    else if (file.ends_with(".wv"))
        args = {"wvunpack", "-q", "-y", "--raw", file, "-o", out};
    else
        return {};
    // WAV, AIFF and TTA files have returned an empty string by now; the saving test compares their
    // stored audio bytes instead.
    EXPECT_EQ(RunMediaTool(args), 0) << args[0] << " " << file;
    const std::string pcm = ReadBytes(Utf8ToString(out));
    // The same name is used again when the file is decoded after the save, so a result left here
    // could pass for the new one.
    std::filesystem::remove(out);
    return pcm;
}

// The format's checker: flac -t, ogginfo, opusinfo, wvunpack -v.
void ExpectCheckerPasses(const UnicodeString& AFile)
{
    const std::string file = StringToUtf8(AFile);
    std::vector<std::string> args;
    if (file.ends_with(".flac"))
        args = {"flac", "-t", "-s", file};
    else if (file.ends_with(".ogg"))
        args = {"ogginfo", file};
    else if (file.ends_with(".opus"))
        args = {"opusinfo", file};
    else if (file.ends_with(".wv"))
        args = {"wvunpack", "-q", "-v", file};
    else
        return;
    std::string output;
    EXPECT_EQ(RunMediaTool(args, &output), 0) << output;
    // A checker can print a warning and still exit with 0, so its text is searched as well.
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

// The content of a RIFF or IFF audio chunk ("data", "SSND").
std::string ChunkContent(const std::string& AFile, const char* AID, bool ABigEndian)
{
    // The first 12 bytes are the group ID, its size and the form type, so the chunks start behind
    // them. The loop goes on while an ID and a size, 8 bytes together, still fit.
    for (size_t p = 12; p + 8 <= AFile.size();) {
        // IFF stores the size with the high byte first, RIFF with the low byte first. The Byte
        // casts keep a char above 127 from spreading its sign bit over the other bytes, and the
        // Cardinal cast keeps the shift by 24 out of the sign bit of an int.
        const Cardinal size = ABigEndian ? Cardinal(Byte(AFile[p + 4])) << 24 | Byte(AFile[p + 5]) << 16 |
                                               Byte(AFile[p + 6]) << 8 | Byte(AFile[p + 7])
                                         : Cardinal(Byte(AFile[p + 4])) | Byte(AFile[p + 5]) << 8 |
                                               Byte(AFile[p + 6]) << 16 | Cardinal(Byte(AFile[p + 7])) << 24;
        if (AFile.compare(p, 4, AID) == 0)
            return AFile.substr(p + 8, size);
        // Chunks are padded to an even length, and the size does not count the extra byte: a size
        // of 5 moves on by 8 + 5 + 1 = 14 bytes.
        p += 8 + size + (size & 1);
    }
    return {};
}

// The cover TagLib finds in each format.
TagLib::ByteVector TagLibCover(const std::string& AFile)
{
    // A missing tag or frame gives an empty vector, so the caller's comparison with the cover
    // fails instead of a null pointer being followed.
    auto apic = [](TagLib::ID3v2::Tag* tag) {
        if (!tag || tag->frameListMap()["APIC"].isEmpty())
            return TagLib::ByteVector();
        return static_cast<TagLib::ID3v2::AttachedPictureFrame*>(tag->frameListMap()["APIC"].front())->picture();
    };
    auto xiph = [](TagLib::Ogg::XiphComment* tag) {
        return tag && !tag->pictureList().isEmpty() ? tag->pictureList().front()->data() : TagLib::ByteVector();
    };
    auto ape = [](TagLib::APE::Tag* tag) {
        if (!tag || !tag->itemListMap().contains("COVER ART (FRONT)"))
            return TagLib::ByteVector();
        // An APEv2 cover item holds a file name, a zero byte and then the image. With the name
        // "cover.jpg" the zero byte is at 9 and the image starts at 10.
        const TagLib::ByteVector value = tag->itemListMap()["COVER ART (FRONT)"].binaryData();
        return value.mid(value.find('\0') + 1);
    };
    if (AFile.ends_with(".flac")) {
        TagLib::FLAC::File f(AFile.c_str());
        // FLAC can keep several pictures in blocks of their own beside the Vorbis comment, so the
        // list is searched for the front cover.
        for (TagLib::FLAC::Picture* p : f.pictureList())
            if (p->type() == TagLib::FLAC::Picture::FrontCover)
                return p->data();
        return {};
    }
    // The temporary File lives until the end of the return statement, so the tag pointer stays
    // valid during the call; the returned vector keeps its data beyond that.
    if (AFile.ends_with(".ogg"))
        return xiph(TagLib::Ogg::Vorbis::File(AFile.c_str()).tag());
    if (AFile.ends_with(".opus"))
        return xiph(TagLib::Ogg::Opus::File(AFile.c_str()).tag());
    // The cover is looked for in the ID3v2 tag, although the saving test edits the one named
    // "Wave": saving that one has to put the picture where TagLib finds it.
    if (AFile.ends_with(".wav"))
        return apic(TagLib::RIFF::WAV::File(AFile.c_str()).ID3v2Tag());
    if (AFile.ends_with(".aiff"))
        return apic(TagLib::RIFF::AIFF::File(AFile.c_str()).tag());
    if (AFile.ends_with(".tta"))
        return apic(TagLib::TrueAudio::File(AFile.c_str()).ID3v2Tag());
    // Whatever has another ending is taken for WavPack.
    return ape(TagLib::WavPack::File(AFile.c_str()).APETag());
}

} // namespace

TEST_F(ToolFilesTest, ReadsTheValuesTheToolsWrote)
{
    for (const TToolFileValues& v : ToolFileValues) {
        // Names the file in each failure of this round. A failed ASSERT ends the whole test, so
        // the later rows then stay unchecked.
        SCOPED_TRACE(v.File);
        std::unique_ptr<TQEMTag> info;
        ASSERT_TRUE(Manager.GetInfo(ToolDataFile(v.File), info));
        EXPECT_EQ(info->Title(), v.Title);
        EXPECT_EQ(info->Artist(), v.Artist);
        EXPECT_EQ(info->Album(), v.Album);
        EXPECT_EQ(info->Date(), v.Date);
        EXPECT_EQ(info->Track(), v.Track);
        EXPECT_EQ(info->StreamInfo.SampleRate, v.SampleRate);
        EXPECT_EQ(info->StreamInfo.Channels, v.Channels);
        EXPECT_NEAR(info->StreamInfo.Duration, v.Duration, 2.0);
        // A missing cover counts as size 0, to match the table.
        EXPECT_EQ(info->AlbumArt() ? info->AlbumArt()->GetDataSize() : 0, v.AlbumArtSize);
    }
}

TEST_F(ToolFilesTest, FormatSpecificFieldsOfTheTools)
{
    std::unique_ptr<TQEMTag> flac, ogg, opus, wav, wv;
    ASSERT_TRUE(Manager.GetInfo(ToolDataFile("tone.flac"), flac));
    // The FLAC key is AlbumArtist: the spaced one stays a field of its own.
    EXPECT_EQ(flac->AlbumArtist(), u"");
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(ToolDataFile("tone.flac"), container));
    EXPECT_EQ(static_cast<TQEMTagsContainerFLAC*>(container.get())->Tag()->CustomFields().GetValue("ALBUM ARTIST"),
              "Various");
    EXPECT_EQ(flac->TrackGain(), u"-6.50 dB");
    EXPECT_EQ(flac->StreamInfo.BitDepth.ToInteger(), 16);
    ASSERT_TRUE(Manager.GetInfo(ToolDataFile("tone.ogg"), ogg));
    EXPECT_EQ(ogg->DiskTotal(), u"2");
    EXPECT_EQ(ogg->Comment(), u"A comment");
    // An output gain of 0 shows no gains, whatever R128_TRACK_GAIN says.
    ASSERT_TRUE(Manager.GetInfo(ToolDataFile("tone.opus"), opus));
    EXPECT_EQ(opus->TrackGain(), u"");
    EXPECT_EQ(opus->AlbumGain(), u"");
    ASSERT_TRUE(Manager.GetInfo(ToolDataFile("info-list.wav"), wav));
    EXPECT_EQ(wav->Genre(), u"Rock");
    EXPECT_EQ(wav->Comment(), u"Info comment");
    EXPECT_EQ(wav->StreamInfo.Codec, u"WAVE (PCM)");
    ASSERT_TRUE(Manager.GetInfo(ToolDataFile("tone.wv"), wv));
    EXPECT_EQ(wv->StreamInfo.Codec, u"WavPack (Lossless)");
    EXPECT_EQ(wv->StreamInfo.BitDepth.ToInteger(), 16);
}

TEST_F(ToolFilesTest, SavedFieldsAndCoverReadBackElsewhereWithTheAudioUnchanged)
{
    const std::string coverBytes = ReadBytes(ToolDataFile("cover.jpg"));
    for (const TToolFileValues& v : ToolFileValues) {
        SCOPED_TRACE(v.File);
        const UnicodeString file = Copy(v.File);
        const std::string original = ReadBytes(file);
        // Taken before the save, which changes the file.
        const std::string audio = DecodedAudio(file);
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(file, container));
        const std::string path = StringToUtf8(file);
        TQEMTag* tag = EditedTag(container.get(), path.ends_with(".tta"));
        ASSERT_NE(tag, nullptr);
        tag->SetTitle(u"Neuer Titel ä");
        tag->SetArtist(u"Someone");
        tag->SetAlbum(u"Record");
        tag->SetDate(u"1999");
        tag->SetTrack(u"7");
        TBytesStream cover(TBytes(coverBytes.begin(), coverBytes.end()));
        // The temporary pointer is released at the end of this statement, so the tag has to hold
        // the picture itself until the save.
        tag->SetAlbumArt(TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&cover)).Get());
        ASSERT_TRUE(container->SaveChanges());

        TagLib::FileRef ref(path.c_str());
        ASSERT_FALSE(ref.isNull());
        EXPECT_EQ(ref.tag()->title().to8Bit(true), "Neuer Titel ä");
        EXPECT_EQ(ref.tag()->artist().to8Bit(true), "Someone");
        EXPECT_EQ(ref.tag()->album().to8Bit(true), "Record");
        EXPECT_EQ(ref.tag()->year(), 1999u);
        EXPECT_EQ(ref.tag()->track(), 7u);
        const TagLib::ByteVector picture = TagLibCover(path);
        EXPECT_EQ(std::string(picture.data(), picture.size()), coverBytes);

        ExpectCheckerPasses(file);
        const std::string saved = ReadBytes(file);
        if (path.ends_with(".wav")) {
            EXPECT_EQ(ChunkContent(saved, "data", false), ChunkContent(original, "data", false));
        } else if (path.ends_with(".aiff")) {
            EXPECT_EQ(ChunkContent(saved, "SSND", true), ChunkContent(original, "SSND", true));
        } else if (path.ends_with(".tta")) {
            // The frames between the new ID3v2 tag and the APEv2 tag.
            auto frames = [](const std::string& bytes) {
                // The new ID3v2 tag may have another length than the old, so the frames are cut
                // out by position: from the size of the front tag to the start of the APEv2 tag,
                // or to the end of the file when no footer is found.
                TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
                const Integer head = TQEMTagID3v2::GetTagSize(&stream, 0);
                TQEMTagAPEv2Footer footer;
                const Int64 end = TQEMTagAPEv2::ReadFooter(&stream, footer) ? footer.TagStart() : stream.Size();
                return bytes.substr(head, static_cast<size_t>(end - head));
            };
            // The comparison stands inside EXPECT_TRUE, so a failure does not print the binary
            // data.
            EXPECT_TRUE(frames(saved) == frames(original));
        } else {
            // This leaves the formats that have a decoder above: FLAC, Ogg Vorbis, Opus and
            // WavPack.
            EXPECT_EQ(DecodedAudio(file), audio);
        }

        // Read back by us too, and a second save keeps the file as it is.
        std::unique_ptr<TQEMTag> info;
        ASSERT_TRUE(Manager.GetInfo(file, info));
        EXPECT_EQ(info->Title(), u"Neuer Titel ä");
        EXPECT_EQ(info->StreamInfo.SampleRate, v.SampleRate);
        ASSERT_TRUE(Manager.Find(file, container));
        ASSERT_TRUE(container->SaveChanges());
        // Nothing was edited after the last Find, so padding that grows or a tag written twice
        // would show as a difference here.
        EXPECT_EQ(ReadBytes(file), saved);
    }
}

TEST(MediaUnits, StartUpRegistersTheLosslessContainersInUnitOrder)
{
    // The manager is global here, and the lists below follow the order of these units, so moving
    // one changes the expected text.
    StartUnits({&QEMCoreUnit, &QEMTagsID3v1Unit, &QEMTagsID3v2Unit, &QEMTagsAPEv2Unit, &QEMTagsVorbisCommentsUnit,
                &QEMFileFormatsAIFFUnit, &QEMFileFormatsAPEUnit, &QEMFileFormatsFLACUnit, &QEMFileFormatsMusePackUnit,
                &QEMFileFormatsOptimFROGUnit, &QEMFileFormatsOggVorbisUnit, &QEMFileFormatsOPUSUnit,
                &QEMFileFormatsTAKUnit, &QEMFileFormatsTTAUnit, &QEMFileFormatsWAVUnit, &QEMFileFormatsWavPackUnit});
    // Counted from 0, the Vorbis comments are the fourth tag unit started above.
    EXPECT_EQ(TagsManager()->TagName(3), u"Vorbis");
    EXPECT_EQ(TagsManager()->SupportExts(), u"*.aiff;*.aif;*.ape;*.mac;*.flac;*.fla;*.mpc;*.mp+;*.ofr;*.ofs;*.ogg;"
                                            u"*.oga;*.opus;*.tak;*.tta;*.wav;*.wv;*.wv;");
    // The same list without *.aiff, *.aif and *.wav.
    EXPECT_EQ(TagsManager()->SupportExtsWithCueSheetSupport(),
              u"*.ape;*.mac;*.flac;*.fla;*.mpc;*.mp+;*.ofr;*.ofs;*.ogg;*.oga;*.opus;*.tak;*.tta;*.wv;*.wv;");
    // Ends what StartUnits began, so that later tests do not meet running units. The checks above
    // are EXPECTs, which carry on after a failure, so this line is still reached.
    StopUnits();
}
