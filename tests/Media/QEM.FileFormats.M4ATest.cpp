/*
 * Builds small MP4 files atom by atom and runs them through the M4A container: reading items and
 * chapters, writing them, and deleting the tag. M4AFile lays out the atoms and computes the chunk
 * offsets; the fixture class loads the bytes, saves into the same stream and follows the offsets
 * of the saved file. A save that resizes 'moov' can move the audio, so many tests end by checking
 * that both tracks still point at its first bytes. The last test covers the registration of the
 * units.
 */
#include <gtest/gtest.h>

#include "Media/QEM.Core.Genres.h"
#include "Media/QEM.FileFormats.M4A.h"
#include "Media/QEM.FileFormats.WMA.h"
#include "tests/Media/MP4TestAtoms.h"

namespace {

// The first five letters are what a correct chunk offset must lead to.
const std::string M4AAudio = "AUDIO-DATA-AUDIO-DATA";

// A freeform item names itself in child atoms, with the value in the last one; data type 1 is
// UTF-8 text.
std::string M4AFreeform(const std::string& name, const std::string& value)
{
    return MP4Atom("----", MP4FullAtom("mean", "com.apple.iTunes") + MP4FullAtom("name", name) + MP4DataAtom(1, value));
}

// Returns a complete 'udta'. Tests that need another atom beside 'meta' take off its 8-byte header
// with substr(8) and wrap the rest again.
std::string M4AIlst(const std::string& items)
{
    return MP4Atom("udta", MP4FullAtom("meta", MP4FullAtom("hdlr", MP4BE32(0) + "mdirappl" + std::string(9, '\0')) +
                                              MP4Atom("ilst", items)));
}

// A file with one audio track whose first chunk is the audio data, with a
// second track that holds its chunk offset in 64 bits; 'moov' in front of
// 'mdat' or behind it.
std::string M4AFile(const std::string& udta, bool moovFirst, const std::string& afterMoov = {},
                    const std::string& mdatHeader = {})
{
    auto moovFor = [&](UInt64 offset) {
        // One chunk holds all 3000 samples, each of them one time unit long and one byte in size.
        const std::string common = MP4FullAtom("stts", MP4BE32(1) + MP4BE32(3000) + MP4BE32(1)) +
                                   MP4FullAtom("stsc", MP4BE32(1) + MP4BE32(1) + MP4BE32(3000) + MP4BE32(1)) +
                                   MP4FullAtom("stsz", MP4BE32(1) + MP4BE32(3000));
        std::string co64 = MP4BE32(1);
        MP4PutBE64(co64, offset);
        // Both tracks point at the same data, one with a 32-bit offset and one with a 64-bit
        // offset, so a save has to correct both kinds.
        return MP4Atom("moov", MP4AudioTrak(1, 2, 16, common + MP4FullAtom("stco", MP4BE32(1) + MP4BE32(static_cast<Cardinal>(offset)))) +
                                MP4AudioTrak(2, 2, 16, common + MP4FullAtom("co64", co64)) + udta);
    };
    const std::string mdat = mdatHeader.empty() ? MP4Atom("mdat", M4AAudio) : mdatHeader + M4AAudio;
    const size_t mdatHeaderSize = mdat.size() - M4AAudio.size();
    const std::string ftyp = MP4Ftyp();
    if (moovFirst) {
        // The offset depends on the size of 'moov', which contains the offset. The fields have a
        // fixed width, so a first build with offset 0 has the final size.
        const size_t moovSize = moovFor(0).size();
        return ftyp + moovFor(ftyp.size() + moovSize + afterMoov.size() + mdatHeaderSize) + afterMoov + mdat;
    }
    // With 'mdat' in front, the offset does not depend on 'moov' at all.
    return ftyp + mdat + moovFor(ftyp.size() + mdatHeaderSize) + afterMoov;
}

struct M4AContainerTest : testing::Test {
    std::unique_ptr<TQEMTagsContainer> Load(const std::string& bytes)
    {
        // This frees the stream of an earlier Load, so a container made from it must not be saved
        // any more. In "c = Load(...)" the old container is destroyed after its stream.
        FStream = std::make_unique<TBytesStream>(TBytes(bytes.begin(), bytes.end()));
        return TQEMTagsContainer::Create(&TQEMTagsContainerM4A::ContainerClass, FStream.get(), nullptr);
    }
    // The tag belongs to the container and must not be used after it is gone.
    static TQEMTag* Tag(const std::unique_ptr<TQEMTagsContainer>& c)
    {
        return static_cast<TQEMTagsContainerM4A*>(c.get())->Info();
    }
    // Saves into the stream; its bytes afterwards.
    std::string Save(const std::unique_ptr<TQEMTagsContainer>& c)
    {
        EXPECT_TRUE(c->SaveToStream(FStream.get()));
        const TBytes b = FStream->Bytes();
        return std::string(b.begin(), b.end());
    }
    // Where the saved tracks' chunk offsets point.
    static std::vector<std::string> ChunkData(const std::string& file)
    {
        TMP4Container tree;
        MP4LoadTree(tree, file);
        std::vector<std::string> result;
        TMP4Atom* moov;
        if (!tree.Find(MP4AtomID("moov"), moov))
            return result;
        for (Integer i = 0; i < moov->ChildAtomCount(); ++i) {
            TMP4Atom* atom;
            const TMP4AtomID stbl[] = {MP4AtomID("mdia"), MP4AtomID("minf"), MP4AtomID("stbl")};
            UInt64 offset = 0;
            // A child of 'moov' with neither kind of offset table, such as 'udta', is passed over.
            // Of a table just the first offset is followed.
            if (moov->ChildAtom(i)->Find({stbl[0], stbl[1], stbl[2], MP4AtomID("stco")}, atom))
                offset = static_cast<TMP4AtomSTCO*>(atom)->Offsets().at(0);
            else if (moov->ChildAtom(i)->Find({stbl[0], stbl[1], stbl[2], MP4AtomID("co64")}, atom))
                offset = TMP4ContentReader(static_cast<TMP4AtomRaw*>(atom)->Data(), 8).U64();
            else
                continue;
            // An offset behind the end gives an empty string, so the comparison fails with a
            // readable message and substr does not throw.
            result.push_back(offset < file.size() ? file.substr(static_cast<size_t>(offset), 5) : "");
        }
        return result;
    }

    std::unique_ptr<TBytesStream> FStream;
};

TComPtr<IKUBImageContainer> M4APicture(const std::string& bytes)
{
    // The stream is gone when this returns, so the picture has to hold its own bytes.
    TBytesStream s(TBytes(bytes.begin(), bytes.end()));
    return TComPtr<IKUBImageContainer>(New<TKUBImageContainer>(&s));
}

} // namespace

TEST_F(M4AContainerTest, ReadsItems)
{
    // One value of 14 bytes: its size field, the type 19 and a 64-bit little-endian 99, which
    // reads as a rating of 5. The item around it has 8 bytes of lengths, 19 of name and 18 of
    // value.
    std::string xtraValue = MP4BE32(1) + MP4BE32(14) + MP4BE16(19) + "\x63" + std::string(7, '\0');
    const std::string xtra = MP4Atom("Xtra", MP4BE32(8 + 19 + 18) + MP4BE32(19) + "WM/SharedUserRating" + xtraValue);
    // The literal "\xA9" "ART" is split because the A would otherwise be read as part of the hex
    // escape. Repeated atoms, a 'disk' of two bytes, names that differ in case and unmapped names
    // are there for the rules checked below.
    const std::string items =
        MP4Atom("\xA9" "ART", MP4DataAtom(1, "A")) + MP4Atom("\xA9" "ART", MP4DataAtom(1, "B")) +
        MP4Atom("\xA9nam", MP4DataAtom(1, "One")) + MP4Atom("\xA9nam", MP4DataAtom(1, "Two")) +
        MP4Atom("trkn", MP4DataAtom(0, MP4BE16(0) + MP4BE16(3) + MP4BE16(12) + MP4BE16(0))) + MP4Atom("disk", MP4DataAtom(0, MP4BE16(0))) +
        MP4Atom("gnre", MP4DataAtom(0, MP4BE16(1))) + MP4Atom("tmpo", MP4DataAtom(21, MP4BE32(120))) +
        MP4Atom("cpil", MP4DataAtom(21, "\1")) + M4AFreeform("WWW", "http://a") + M4AFreeform("www", "http://b") +
        M4AFreeform("replaygain_track_gain", "-1.50 dB") + M4AFreeform("OTHER", "x") +
        MP4Atom("covr", MP4DataAtom(13, "\xFF\xD8\xFF\xE0 jpeg")) + MP4Atom("zzzz", MP4DataAtom(1, "unmapped"));
    auto c = Load(M4AFile(MP4Atom("udta", M4AIlst(items).substr(8) + xtra), false));
    ASSERT_TRUE(c->Valid());
    const TQEMTag* tag = Tag(c);
    EXPECT_EQ(tag->Artist(), u"A;B");
    EXPECT_EQ(tag->Title(), u"Two"); // a single-valued field keeps the last
    EXPECT_EQ(tag->Track(), u"03/12");
    EXPECT_EQ(tag->Disk(), u"");
    // The number in 'gnre' counts from 1, so 1 is the first genre.
    EXPECT_EQ(tag->Genre(), u"Blues");
    EXPECT_EQ(tag->BPM(), 0); // the first two bytes of four
    EXPECT_TRUE(tag->PartOfCompilation());
    // The names WWW and www are taken as one field, and the later value wins.
    EXPECT_EQ(tag->Link(), u"http://b");
    EXPECT_EQ(tag->TrackGain(), u"-1.50 dB");
    // The freeform item OTHER is not kept as a custom field.
    EXPECT_EQ(tag->CustomFields().Count(), 0);
    ASSERT_NE(tag->AlbumArt(), nullptr);
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 9);
    EXPECT_EQ(tag->Rating(), 5);
    EXPECT_EQ(c->FileInfo.Codec, u"AAC");
    EXPECT_EQ(c->FileInfo.Duration, 3000u);
    // The size includes the 8-byte header of 'mdat'.
    EXPECT_EQ(c->FileInfo.Size, static_cast<Int64>(M4AAudio.size() + 8));

    // Genre numbers outside the list read empty; an 'Xtra' item below 8 bytes ends the items.
    const std::string badXtra = MP4Atom("Xtra", MP4BE32(4) + MP4BE32(19) + "WM/SharedUserRating" + xtraValue);
    for (Word genre : {0, 149}) {
        c = Load(M4AFile(MP4Atom("udta", M4AIlst(MP4Atom("gnre", MP4DataAtom(0, MP4BE16(genre)))).substr(8) + badXtra), true));
        ASSERT_TRUE(c->Valid());
        EXPECT_EQ(Tag(c)->Genre(), u"") << genre;
        EXPECT_EQ(Tag(c)->Rating(), 0);
    }
}

TEST_F(M4AContainerTest, RefusesOtherFiles)
{
    std::string quickTime = M4AFile({}, false);
    // The major brand follows the size and the type of 'ftyp', at offset 8.
    quickTime.replace(8, 4, "qt  ");
    EXPECT_FALSE(Load(quickTime)->Valid());
    std::string noAudio = M4AFile({}, false);
    // Both tracks have to lose their sound handler, or the file would still count as audio.
    for (size_t at = noAudio.find("soun"); at != std::string::npos; at = noAudio.find("soun"))
        noAudio.replace(at, 4, "vide");
    EXPECT_FALSE(Load(noAudio)->Valid());
    EXPECT_FALSE(Load(MP4Ftyp() + MP4Atom("mdat", "x"))->Valid());
    // Without 'mdat' nothing is saved.
    auto c = Load(MP4Ftyp() + MP4Atom("moov", MP4AudioTrak(1, 2, 16, {})));
    ASSERT_TRUE(c->Valid());
    EXPECT_FALSE(c->SaveToStream(FStream.get()));
}

TEST_F(M4AContainerTest, WritesItems)
{
    auto c = Load(M4AFile({}, false));
    TQEMTag* tag = Tag(c);
    tag->SetArtist(u"A;B");
    tag->SetTrack(u"3/12");
    tag->SetLink(u"http://a;http://b");
    tag->SetBPM(128);
    tag->SetRating(5);
    tag->SetAlbumArt(M4APicture("\x89PNG\r\n\x1a\n....").Get());
    const std::string saved = Save(c);
    TMP4Container tree;
    MP4LoadTree(tree, saved);
    TMP4Atom* ilst;
    ASSERT_TRUE(tree.Find({MP4AtomID("moov"), MP4AtomID("udta"), MP4AtomID("meta"), MP4AtomID("ilst")}, ilst));
    std::vector<std::string> names;
    for (Integer i = 0; i < ilst->ChildAtomCount(); ++i)
        names.push_back(ilst->ChildAtom(i)->ID() == MP4AtomID("----") ? M4AFreeformName(ilst->ChildAtom(i))
                                                                     : ilst->ChildAtom(i)->Name());
    // The artist and the link are split at the semicolon into one atom for each value. The rating
    // is absent here because it goes into 'Xtra'.
    EXPECT_EQ(names, (std::vector<std::string>{"\xA9" "ART", "\xA9" "ART", "trkn", "tmpo", "WWW", "WWW", "covr"}));
    // The value is the last child: a freeform item has its two naming atoms in front of it, and
    // other items have the value alone.
    auto data = [&](Integer i) { return static_cast<TMP4AtomData*>(ilst->ChildAtom(i)->ChildAtom(
                                     ilst->ChildAtom(i)->ChildAtomCount() - 1)); };
    // Two zero bytes, track 3, total 12 and two more zero bytes.
    EXPECT_EQ(data(2)->Data(), std::string("\0\0\0\3\0\x0C\0\0", 8));
    EXPECT_EQ(data(6)->Class1(), 14u); // PNG
    EXPECT_NE(saved.find("WM/SharedUserRating"), std::string::npos);
    // Behind the 19-byte name come the count, the value's size and its type, 10 bytes in all, then
    // the low byte of 99.
    EXPECT_EQ(saved[saved.find("WM/SharedUserRating") + 19 + 10], '\x63');
    // What we wrote reads back; the 'free' atom that took the growth stays for the next save.
    c = Load(saved);
    EXPECT_EQ(Tag(c)->Artist(), u"A;B");
    EXPECT_EQ(Tag(c)->Track(), u"03/12");
    // Both links were written, but the field holds a single value and reads back the last.
    EXPECT_EQ(Tag(c)->Link(), u"http://b");
    EXPECT_EQ(Tag(c)->BPM(), 128);
    EXPECT_EQ(Tag(c)->Rating(), 5);

    // Clearing every field leaves the atoms down to an empty 'ilst'; the picture types by format.
    Tag(c)->Clear();
    Tag(c)->SetAlbumArt(M4APicture("BM......").Get());
    const std::string cleared = Save(c);
    TMP4Container clearedTree;
    MP4LoadTree(clearedTree, cleared);
    ASSERT_TRUE(clearedTree.Find({MP4AtomID("moov"), MP4AtomID("udta"), MP4AtomID("meta"), MP4AtomID("ilst")}, ilst));
    ASSERT_EQ(ilst->ChildAtomCount(), 1);
    EXPECT_EQ(static_cast<TMP4AtomData*>(ilst->ChildAtom(0)->ChildAtom(0))->Class1(), 27u); // BMP
    EXPECT_EQ(cleared.find("Xtra"), std::string::npos);
    EXPECT_EQ(cleared.size(), saved.size()); // the padding took the change
}

TEST_F(M4AContainerTest, SavingMovesChunkOffsetsOnlyWhenTheAudioMoves)
{
    // The zero terminator of 'udta' is dropped: the region replaced is still the one the file has.
    const std::string udta = MP4Atom("udta", MP4Atom("cprt", MP4DataAtom(1, "c")) + MP4BE32(0));
    // With 'moov' in front its growth pushes the audio back, and the offsets must follow. With
    // 'moov' behind, the audio stays and the offsets must stay too.
    for (bool moovFirst : {true, false}) {
        auto c = Load(M4AFile(udta, moovFirst));
        ASSERT_TRUE(c->Valid());
        Tag(c)->SetTitle(UnicodeString(200, u'x'));
        const std::string saved = Save(c);
        // The title needs far less than 4000 bytes; the rest is new padding for later saves.
        EXPECT_GT(saved.size(), M4AFile(udta, moovFirst).size() + 4000);
        EXPECT_EQ(ChunkData(saved), (std::vector<std::string>{"AUDIO", "AUDIO"})) << moovFirst;
        EXPECT_NE(saved.find(M4AAudio), std::string::npos);
    }
}

TEST_F(M4AContainerTest, FreeSpaceTakesTheChange)
{
    // 2 KB of padding behind 'moov' take a 1 KB title: the file keeps its size.
    const std::string padded = M4AFile({}, true, MP4Atom("free", std::string(2048, '\0')));
    auto c = Load(padded);
    Tag(c)->SetComment(UnicodeString(1000, u'c'));
    const std::string saved = Save(c);
    EXPECT_EQ(saved.size(), padded.size());
    // The audio still ends the file, so with an unchanged size it has not moved.
    EXPECT_EQ(saved.substr(saved.size() - M4AAudio.size()), M4AAudio);
    EXPECT_EQ(ChunkData(saved), (std::vector<std::string>{"AUDIO", "AUDIO"}));

    // Removing a 200 KB cover shrinks the file.
    c = Load(padded);
    Tag(c)->SetAlbumArt(M4APicture("\xFF\xD8\xFF" + std::string(200 * 1024, 'j')).Get());
    const std::string withCover = Save(c);
    c = Load(withCover);
    Tag(c)->ClearAlbumArt();
    const std::string without = Save(c);
    // The space of the removed cover is not all kept as padding: at least 150 KB of it must go.
    EXPECT_LT(without.size() + 150 * 1024, withCover.size());
    EXPECT_EQ(ChunkData(without), (std::vector<std::string>{"AUDIO", "AUDIO"}));
}

TEST_F(M4AContainerTest, LargeMdatSizeInFrontOfMoov)
{
    // A size of 1 announces a 64-bit size behind the type, so this header takes 16 bytes and the
    // atom 37.
    std::string largeHeader = MP4BE32(1) + "mdat";
    MP4PutBE64(largeHeader, 16 + M4AAudio.size());
    auto c = Load(M4AFile({}, false, {}, largeHeader));
    ASSERT_TRUE(c->Valid());
    EXPECT_EQ(c->FileInfo.Size, static_cast<Int64>(16 + M4AAudio.size()));
    Tag(c)->SetTitle(u"Found");
    const std::string saved = Save(c);
    // The long header still follows 'ftyp' directly and is unchanged, so the save neither moved
    // nor shortened it.
    EXPECT_EQ(saved.substr(0, saved.find("moov")).find(largeHeader), MP4Ftyp().size());
    EXPECT_EQ(Tag(Load(saved))->Title(), u"Found");
}

TEST_F(M4AContainerTest, DeletingTheTagRemovesMetaAndXtra)
{
    auto c = Load(M4AFile(M4AIlst(MP4Atom("\xA9nam", MP4DataAtom(1, "T"))), true));
    // The rating makes the first save write 'Xtra', so the second has both atoms to remove.
    Tag(c)->SetRating(3);
    const std::string rated = Save(c);
    c = Load(rated);
    Tag(c)->SetDeleteTagOnSaving(true);
    const std::string deleted = Save(c);
    EXPECT_EQ(deleted.find("meta"), std::string::npos);
    EXPECT_EQ(deleted.find("Xtra"), std::string::npos);
    EXPECT_EQ(ChunkData(deleted), (std::vector<std::string>{"AUDIO", "AUDIO"}));
}

TEST_F(M4AContainerTest, ReadsChapters)
{
    // A chapter list: version, flags, a reserved byte, the count, then time and title.
    std::string chpl = std::string(5, '\0') + MP4BE32(3);
    for (auto [seconds, title] : {std::pair<UInt64, std::string>{0, "One"}, {60, "Two"}, {120, "Three"}}) {
        // Times are in units of 100 ns, so 60 seconds are stored as 600000000. The title's length
        // takes one byte.
        MP4PutBE64(chpl, seconds * 10000000);
        chpl += static_cast<char>(title.size()) + title;
    }
    std::string file = M4AFile(MP4Atom("udta", MP4Atom("chpl", chpl)), false);
    // Behind the type 'mdhd' come version and flags, two dates and the time scale, 16 bytes, and
    // then the duration.
    const size_t duration = file.find("mdhd") + 4 + 16;
    file.replace(duration, 4, MP4BE32(180000));
    auto c = Load(file);
    TKUBChapters& chapters = static_cast<TQEMTagsContainerM4A*>(c.get())->Chapters();
    ASSERT_EQ(chapters.Count(), 3);
    EXPECT_EQ(chapters.Items(2)->Title(), u"Three");
    // A chapter ends where the next one starts; the last ends with the track, at 180 seconds.
    EXPECT_DOUBLE_EQ(chapters.Items(0)->TimeFinish(), 60.0);
    EXPECT_DOUBLE_EQ(chapters.Items(1)->TimeFinish(), 120.0);
    EXPECT_DOUBLE_EQ(chapters.Items(2)->TimeFinish(), 180.0);
}

TEST_F(M4AContainerTest, TextChapterSamplesAreBounded)
{
    // A text track of two samples: a UTF-16 title, then one whose size is far above a text sample's.
    auto fileWith = [](Cardinal secondSize) {
        // A sample starts with its text length in two bytes: 8, for the byte order mark and three
        // UTF-16 characters.
        const std::string first = MP4BE16(8) + std::string("\xFE\xFF\0H\0i\0!", 8);
        // Two samples of 500 units, each in a chunk of its own and with a size of its own. The two
        // chunk offsets are zero until the place of the samples is known.
        const std::string stbl = MP4FullAtom("stts", MP4BE32(1) + MP4BE32(2) + MP4BE32(500)) +
                                 MP4FullAtom("stsc", MP4BE32(1) + MP4BE32(1) + MP4BE32(1) + MP4BE32(1)) +
                                 MP4FullAtom("stsz", MP4BE32(0) + MP4BE32(2) + MP4BE32(static_cast<Cardinal>(first.size())) +
                                                      MP4BE32(secondSize)) +
                                 MP4FullAtom("stco", MP4BE32(2) + MP4BE32(0) + MP4BE32(0));
        // 'moov' lies behind the audio here, so insertions into it leave the audio's offsets
        // correct.
        std::string file = M4AFile({}, false);
        // Chapter track 9 behind the audio track, which refers to it.
        const std::string chap = MP4Atom("tref", MP4Atom("chap", MP4BE32(9)));
        const size_t mdia = file.find("mdia") - 4;
        file.insert(mdia, chap);
        const std::string text = MP4AudioTrak(9, 0, 0, stbl, {}, "text", "text");
        const size_t moov = file.find("moov") - 4;
        // The file ends with 'moov', so the text track becomes its last child once the size of
        // 'moov' is raised below.
        file.insert(file.size(), text);
        // Sizes of the atoms around the insertions.
        TMP4ContentReader sizes(file, moov);
        const Cardinal moovSize = sizes.U32() + static_cast<Cardinal>(chap.size() + text.size());
        file.replace(moov, 4, MP4BE32(moovSize));
        const size_t trak = file.find("trak") - 4;
        // The first track grows by the reference alone, while 'moov' grows by the reference and
        // the text track.
        file.replace(trak, 4, MP4BE32(TMP4ContentReader(file, trak).U32() + static_cast<Cardinal>(chap.size())));
        // The samples lie in front of the file's end; the offsets say where.
        const size_t at = file.size();
        // For the huge size just 16 bytes are present, so the table claims far more than the file
        // has.
        file += first + (secondSize > 100000 ? std::string(16, 'x')
                                             : MP4BE16(static_cast<Word>(secondSize - 2)) + std::string(secondSize - 2, 'x'));
        // The last 'stco' is that of the text track. Its offsets follow the type, the version and
        // flags, and the count, 12 bytes further on.
        const size_t stco = file.rfind("stco") + 8 + 4;
        file.replace(stco, 8, MP4BE32(static_cast<Cardinal>(at)) + MP4BE32(static_cast<Cardinal>(at + first.size())));
        return file;
    };
    auto c = Load(fileWith(10));
    TKUBChapters* chapters = &static_cast<TQEMTagsContainerM4A*>(c.get())->Chapters();
    ASSERT_EQ(chapters->Count(), 2);
    EXPECT_EQ(chapters->Items(0)->Title(), u"Hi!");
    // 500 units of 1/1000 second put the second chapter at 0.5 seconds.
    EXPECT_DOUBLE_EQ(chapters->Items(1)->TimeStart(), 0.5);
    EXPECT_DOUBLE_EQ(chapters->Items(1)->TimeFinish(), 1.0);
    EXPECT_EQ(chapters->Items(1)->Title(), u"xxxxxxxx");
    c = Load(fileWith(70000000));
    ASSERT_TRUE(c->Valid());
    // The earlier pointer died with the replaced container, so it has to be fetched again. The
    // oversized sample is left out, while the first chapter and the file stay usable.
    chapters = &static_cast<TQEMTagsContainerM4A*>(c.get())->Chapters();
    ASSERT_EQ(chapters->Count(), 1);
}

TEST(M4AWMAUnits, StartUpRegistersContainersAndTags)
{
    StartUnits({&QEMCoreUnit, &QEMFileFormatsWMAUnit, &QEMFileFormatsM4AUnit});
    // The extensions keep the order in which the units were started, WMA before M4A, while the tag
    // names below come back with M4A first.
    EXPECT_EQ(TagsManager()->SupportExts(), u"*.wma;*.m4a;*.mp4;*.m4b;*.m4r;");
    EXPECT_EQ(TagsManager()->SupportExtsWithAlbumArtSupport(), u"*.wma;*.m4a;*.mp4;*.m4b;*.m4r;");
    ASSERT_EQ(TagsManager()->TagNameCount(), 2);
    EXPECT_EQ(TagsManager()->TagName(0), u"M4A");
    EXPECT_EQ(TagsManager()->TagName(1), u"WMA");
    StopUnits();
}
