// MP4 audio files: atom trees we build, read, rewritten and measured in
// bytes, and files of an encoder and of other tag tools, saved and checked by
// AtomicParsley, ffmpeg and TagLib.
#include "version3/Services/Tags/QEM.FileFormats.M4A.h"

#include <gtest/gtest.h>

#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>

#include "platform/rtl/Exceptions.h"
#include "tests/support/MediaTestSupport.h"
#include "tests/support/TestData.h"
#include "tests/version3/Services/Tags/TagTestSupport.h"
#include "tests/version3/Services/Tags/TagToolSupport.h"

namespace v3 {
namespace {
namespace m4a {

using test::Edited;
using test::TTagBytes;

// The size field counts its own 8-byte header, so Box("data", "abc") states 11 and is 11 bytes
// long. Nothing checks the ID, so it has to be exactly four bytes, or the stated size no longer
// matches.
std::string Box(const std::string& id, const std::string& data)
{
    return BE32(std::uint32_t(data.size() + 8)) + id + data;
}

// Four zero bytes for version and flags stand between the header and the fixed fields, which makes
// the overhead 12 bytes instead of 8.
std::string FullBox(const std::string& id, const std::string& data)
{
    return Box(id, std::string(4, '\0') + data);
}

// The value sits in a nested 'data' atom behind its type and a zero locale. That adds 8 + 8 + 4 +
// 4 = 24 bytes to the value, the 24 that the growth test takes off its text lengths.
std::string Item(const std::string& id, std::uint32_t type, const std::string& value)
{
    return Box(id, Box("data", BE32(type) + BE32(0) + value));
}

// The item is identified by 'mean' and 'name' together, as "----" is shared by every freeform
// item. Type 1 marks the value as UTF-8 text.
std::string Freeform(const std::string& name, const std::string& value)
{
    return Box("----",
               FullBox("mean", "com.apple.iTunes") + FullBox("name", name) + Box("data", BE32(1) + BE32(0) + value));
}

// Takes 24 bytes: the header, the major brand, a zero minor version and two compatible brands.
// Offsets computed for files that start with it depend on this length.
const std::string Ftyp = Box("ftyp", "M4A " + BE32(0) + "M4A isom");

// An AAC track of 2 channels at 22050 Hz, 3 s, its chunks at the offsets.
std::string Trak(const std::vector<std::uint32_t>& offsets, const char* table = "stco")
{
    // Version 0 layout: two zero times, the time scale, the duration in its units, then language
    // and quality. 66150 / 22050 gives the 3 s.
    const std::string mdhd = FullBox("mdhd", BE32(0) + BE32(0) + BE32(22050) + BE32(66150) + std::string(4, '\0'));
    // Strings with embedded zeros are given an explicit length, because a plain literal would end
    // at the first one. The fields are the data reference index 1, 2 channels, 16 bits and the
    // rate as 16.16 fixed point, so 22050 goes into the upper half.
    const std::string entry =
        Box("mp4a", std::string(6, '\0') + std::string("\0\x01", 2) + std::string(8, '\0') +
                        std::string("\0\x02\0\x10", 4) + std::string(4, '\0') + BE32(22050u << 16));
    std::string chunks = BE32(std::uint32_t(offsets.size()));
    // A 'co64' entry is 8 bytes, written here as a zero upper half and the 32-bit offset. The
    // table name is compared as a std::string so that its characters count, not the pointer.
    for (std::uint32_t o : offsets)
        chunks += table == std::string("co64") ? BE32(0) + BE32(o) : BE32(o);
    // Just the sample description and the chunk offsets are present; the other sample tables of a
    // playable track are left out, so these files serve the tag code and not a decoder.
    const std::string stbl = Box("stbl", FullBox("stsd", BE32(1) + entry) + FullBox(table, chunks));
    return Box("trak", Box("mdia", mdhd + Box("minf", stbl)));
}

// 'afterIlst' takes complete atoms, which land inside 'meta' directly behind the item list. The
// sizes of 'meta' and 'udta' include them.
std::string Udta(const std::string& items, const std::string& afterIlst = "")
{
    const std::string hdlr = FullBox("hdlr", BE32(0) + "mdirappl" + std::string(9, '\0'));
    return Box("udta", FullBox("meta", hdlr + Box("ilst", items) + afterIlst));
}

// 4000 equal bytes plus the header make 4008. Two chunks 2000 bytes apart therefore split the
// audio in half.
const std::string Mdat = Box("mdat", std::string(4000, '\x5A'));

// ftyp, moov, mdat: the chunk offsets point into 'mdat'.
std::string File(const std::string& items, const std::string& afterIlst = "", const char* table = "stco")
{
    // The offsets depend on the size of 'moov', which holds them. A first build with placeholders
    // gives that size, and the second build has the same length because table entries have a fixed
    // width.
    std::string moov = Box("moov", Trak({0, 2000}, table) + Udta(items, afterIlst));
    // The first audio byte comes after 'ftyp', 'moov' and the 8-byte header of 'mdat'. The size
    // from the first build is valid here only while both calls pass equal items, table and number
    // of offsets.
    const std::uint32_t audio = std::uint32_t(Ftyp.size() + moov.size() + 8);
    moov = Box("moov", Trak({audio, audio + 2000}, table) + Udta(items, afterIlst));
    return Ftyp + moov + Mdat;
}

// The chunk offsets of the file's first track.
std::vector<std::uint64_t> ChunkOffsets(const std::string& bytes)
{
    TTagBytes stream(bytes);
    TQEMM4AContainer root;
    EXPECT_TRUE(root.Load(&stream));
    TMP4Atom *moov, *stbl, *table;
    std::vector<std::uint64_t> offsets;
    // The track is taken as child 0 of 'moov', which holds for File() because it puts the 'trak'
    // in front of 'udta'. Both table forms are read through TMP4AtomSTCO, so callers compare
    // 32-bit and 64-bit tables alike.
    if (root.Find(MP4ID("moov"), moov) &&
        moov->Child(0)->FindPath({MP4ID("mdia"), MP4ID("minf"), MP4ID("stbl")}, stbl) &&
        (stbl->Find(MP4ID("stco"), table) || stbl->Find(MP4ID("co64"), table)))
        for (Int64 o : static_cast<TMP4AtomSTCO*>(table)->Offsets)
            offsets.push_back(std::uint64_t(o));
    // Stays empty when a step of the path is missing, which is why the growth test asserts two
    // entries before it indexes them.
    return offsets;
}

UnicodeString DataFile(const char* name)
{
    return Utf8ToString(TestDataFolder() + "/media/" + name);
}

// Each test gets its own manager with just the M4A container registered, independent of the global
// one that the unit test at the end starts and stops.
struct V3M4ATest : testing::Test {
    TQEMTagsManager Manager;
    TTempDir Dir;
    void SetUp() override { Manager.RegisterContainer(&TQEMTagsContainerM4A::ClassInfo); }

    // A refused file shows up as a null container; the reason is not passed on, so tests that
    // check messages load the container directly. The stream ends with this call while the
    // container lives on.
    std::unique_ptr<TQEMTagsContainer> Load(const std::string& bytes)
    {
        TTagBytes stream(bytes);
        std::unique_ptr<TQEMTagsContainer> container;
        Manager.Find(&stream, container, false, u"");
        return container;
    }
    // The cast is unchecked and a null container would be dereferenced, hence the ASSERT_NE in
    // front of most uses. The tag belongs to the container: with Tag(Load(x)) it is valid until
    // the end of that statement.
    static TQEMTagM4A* Tag(const std::unique_ptr<TQEMTagsContainer>& c)
    {
        return static_cast<TQEMTagsContainerM4A*>(c.get())->Tag();
    }
    // Save describes its changes as edits, and Edited() applies them to a copy of the bytes. The
    // input stays as it was, so one container can be saved several times against the same bytes.
    // AEdits hands the edits out for checks on their number and size.
    std::string Save(TQEMTagsContainer* AContainer, const std::string& bytes, TQEMFileEdits* AEdits = nullptr)
    {
        TTagBytes stream(bytes);
        TQEMFileEdits edits;
        EXPECT_TRUE(AContainer->Save(&stream, edits));
        if (AEdits)
            *AEdits = edits;
        return Edited(bytes, edits);
    }
    // Saving changes files in place, so tests that write work on a copy in the temporary folder
    // and leave the test data alone.
    UnicodeString Copy(const char* name)
    {
        const UnicodeString target = Dir.File(name);
        WriteBytes(target, ReadBytes(DataFile(name)));
        return target;
    }
};

TEST_F(V3M4ATest, ReadsTheItemsAndTheAudioTrack)
{
    const std::string items = Item("\251nam", 1, "Title ä") + Item("\251ART", 1, "Artist") +
                              Item("trkn", 0, std::string("\0\0\0\x03\0\x0C\0\0", 8)) +
                              Item("disk", 0, std::string("\0\0\0\x02\0\0", 6)) +
                              Item("gnre", 0, std::string("\0\x12", 2)) + Item("tmpo", 21, std::string("\0\x78", 2)) +
                              Item("\251lyr", 1, "one\ntwo") + Freeform("replaygain_track_gain", "-6.50 dB") +
                              Freeform("PUBLISHER", "Label") + Freeform("WWW", "http://example.org") +
                              Item("covr", 13, "\xFF\xD8\xFF\xE0 image");
    auto m4a = Load(File(items));
    ASSERT_NE(m4a, nullptr);
    const TQEMTagM4A* tag = Tag(m4a);
    EXPECT_EQ(tag->Title(), u"Title ä");
    EXPECT_EQ(tag->Artist(), u"Artist");
    EXPECT_EQ(tag->Track(), u"3/12");
    // A total of 0 means that none is known, so the text is "2" and not "2/0".
    EXPECT_EQ(tag->Disk(), u"2");
    // 'gnre' stores the ID3v1 genre number plus one: 0x12 = 18 stands for genre 17, Rock.
    EXPECT_EQ(tag->Genre(), u"Rock");
    EXPECT_EQ(tag->BPM(), 120);
    // Line feeds come back as CR LF, whatever the file holds.
    EXPECT_EQ(tag->Lyrics(), u"one\r\ntwo");
    EXPECT_FLOAT_EQ(tag->TrackGain(), -6.5f);
    EXPECT_EQ(tag->Publisher(), u"Label");
    EXPECT_EQ(tag->Link(), u"http://example.org");
    ASSERT_NE(tag->AlbumArt(), nullptr);
    // Four signature bytes and the six of " image": the picture size leaves out the type and
    // locale fields of the 'data' atom.
    EXPECT_EQ(tag->AlbumArt()->GetDataSize(), 10);
    EXPECT_EQ(m4a->StreamInfo.SampleRate, 22050u);
    EXPECT_EQ(m4a->StreamInfo.Channels, 2u);
    // In milliseconds: 66150 units at 22050 per second are 3000.
    EXPECT_EQ(m4a->StreamInfo.Duration, 3000u);
    EXPECT_EQ(m4a->StreamInfo.Codec, u"AAC");
    // The stream size covers the whole 'mdat' atom with its header, 4008 bytes here.
    EXPECT_EQ(m4a->StreamInfo.Size, Int64(Mdat.size()));
    EXPECT_GT(tag->TagSize, 0);
}

// Sizes that would not move the walk on by a header, a depth no file has,
// and atoms too short for their fixed part.
TEST_F(V3M4ATest, BoundsTheTreeItReads)
{
    const std::string title = Item("\251nam", 1, "Kept");
    // The first three cases put the damage behind a good title inside 'ilst': the walk stops there
    // and keeps what it has read, so the file loads. In the others the damage sits in something
    // the load needs, and the file is refused. The literal with the bad ID is split because
    // "\x01c" would be read as one escape.
    struct Case {
        const char* Why;
        std::string Bytes;
        bool Loads;
    } cases[] = {
        {"size 4 ends the list", File(title + BE32(4) + "junk" + std::string(8, '\0')), true},
        {"size 7 ends the list", File(title + BE32(7) + "abcd" + std::string(8, '\0')), true},
        {"an ID below blank ends it",
         File(title + BE32(8) +
              std::string("ab\x01"
                          "c",
                          4)),
         true},
        {"a 'data' below 8 bytes", File(Box("\251nam", Box("data", "abc"))), false},
        {"a short 'ftyp'", Box("ftyp", "M4A ") + Mdat, false},
        {"no brand of ours", Box("ftyp", "qt  " + BE32(0) + "qt  ") + Mdat, false},
        {"no 'ftyp'", Mdat, false},
    };
    for (const Case& c : cases) {
        auto m4a = Load(c.Bytes);
        EXPECT_EQ(m4a != nullptr, c.Loads) << c.Why;
        if (m4a) {
            EXPECT_EQ(Tag(m4a)->Title(), u"Kept") << c.Why;
        }
    }

    // What the load of such a file fails with.
    TTagBytes shortData("abc");
    // Through the manager a failed load is just a null container, so the two atoms are loaded by
    // hand to see their messages.
    TMP4AtomData data(nullptr, MP4ID("data"));
    TMP4AtomFTYP ftyp(nullptr, MP4ID("ftyp"));
    for (auto [atom, message] : {std::pair<TMP4Atom*, const char16_t*>{&data, u"TMP4AtomData: Invalid atom Size"},
                                 {&ftyp, u"TMP4AtomFTYP: AtomSize is invalid"}})
        try {
            // Both atoms read from the same stream, so it is rewound for the second one.
            shortData.SetPosition(0);
            // 3 bytes cover neither the type and locale of a 'data' atom, 8 bytes, nor the major
            // brand and version of an 'ftyp'.
            atom->LoadData(&shortData, 3);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), message);
        }

    // The 64-bit size form, and nesting deeper than any file's.
    std::string large = BE32(1) + "\251nam" + BE32(0) + BE32(16 + 21) + Box("data", BE32(1) + BE32(0) + "Large");
    // A 32-bit size of 1 announces a 64-bit size behind the ID, so the header is 16 bytes. The
    // 'data' atom with "Large" takes 21, and 37 is the size stated.
    ASSERT_NE(Load(File(large)), nullptr);
    EXPECT_EQ(Tag(Load(File(large)))->Title(), u"Large");
    // Every level adds one 8-byte header around the rest: the outermost atom states 1,600,001
    // bytes, the innermost 9, its header and the "x". A reader that went one call deeper per level
    // would risk running out of stack here.
    const int levels = 200000;
    std::string deep;
    for (int i = 0; i < levels; ++i)
        deep += BE32(std::uint32_t(8 * (levels - i) + 1)) + "abcd";
    EXPECT_NE(Load(Ftyp + Box("moov", deep + "x") + Mdat), nullptr);
}

// Damage that hides what the file is refuses it, saying what is wrong; an
// encoder's file with the same damage is refused as well.
TEST_F(V3M4ATest, RefusesHostileFiles)
{
    const std::string file = File(Item("\251nam", 1, "Kept"));
    std::string shortEntry = file;
    const size_t mp4a = shortEntry.find("mp4a");
    // The size field is the four bytes in front of the ID. 3 is less than the 8 bytes of the
    // header itself, so the entry cannot be valid.
    shortEntry.replace(mp4a - 4, 4, BE32(3));
    // The 64-bit size in the first case is 0x7FFFFFFFFFFFFFF0, 16 below 2^63. Added to the atom's
    // position, 24, it would exceed a signed 64-bit number, so the bound has to be checked without
    // forming that sum.
    struct Case {
        const char* Why;
        std::string Bytes;
        const char16_t* Message;
    } cases[] = {
        {"a huge 64-bit size in front of 'moov'",
         Ftyp + BE32(1) + "wide" + BE32(0x7FFFFFFF) + BE32(0xFFFFFFF0) + file.substr(Ftyp.size()),
         u"A damaged atom in front of the movie atom (\"moov\") ends the file's atoms"},
        {"a sample description of 3 bytes", shortEntry,
         u"The sample description of a track states a size its atom does not hold"},
    };
    // Each file is loaded twice: the manager has to turn the failure into a null container, and
    // the container itself has to throw the message.
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.Bytes), nullptr) << c.Why;
        TTagBytes stream(c.Bytes);
        TQEMTagsContainerM4A container(&TQEMTagsContainerM4A::ClassInfo);
        try {
            container.Load(&stream);
            ADD_FAILURE() << c.Why;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Why;
        }
    }
    // The undamaged file loads, so the refusals above come from the damage and not from the way
    // the file is built.
    ASSERT_NE(Load(file), nullptr);
    // The skip ends the test here, with the checks on the built files already done.
    if (!test::HasMediaTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg not installed";
    const UnicodeString encoded = Dir.File("tone.m4a");
    ASSERT_EQ(RunMediaTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=1", "-c:a", "aac", "-metadata",
                            "title=Tone", StringToUtf8(encoded)}),
              0);
    std::string bytes = ReadBytes(encoded);
    ASSERT_NE(Load(bytes), nullptr);
    const size_t entry = bytes.find("mp4a");
    ASSERT_NE(entry, std::string::npos);
    // The same four bytes are overwritten as in the built file. The load just before proves that
    // the encoder's file was accepted until then.
    bytes.replace(entry - 4, 4, BE32(3));
    EXPECT_EQ(Load(bytes), nullptr);
}

TEST_F(V3M4ATest, SavingKeepsTheMovieAtomsSizeWhenItCan)
{
    const std::string items = Item("\251nam", 1, std::string(500, 'T')) + Item("gnre", 0, std::string("\0\x12", 2));
    const std::string file = File(items);
    auto m4a = Load(file);
    ASSERT_NE(m4a, nullptr);

    // Shrinking by 500 bytes: a 'free' atom takes them, no offset changes.
    Tag(m4a)->SetTitle(u"");
    Tag(m4a)->SetTrack(u"3");
    TQEMFileEdits edits;
    const std::string shrunk = Save(m4a.get(), file, &edits);
    // One edit whose new bytes are as many as the old ones: nothing behind it moves, and the
    // offset table can stay as it is.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(Int64(edits[0].NewBytes.size()), edits[0].OldSize);
    EXPECT_EQ(shrunk.size(), file.size());
    EXPECT_EQ(ChunkOffsets(shrunk), ChunkOffsets(file));
    EXPECT_EQ(shrunk.substr(shrunk.size() - Mdat.size()), Mdat);
    auto again = Load(shrunk);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Tag(again)->Title(), u"");
    EXPECT_EQ(Tag(again)->Genre(), u"Rock"); // as "©gen", "gnre" gone
    EXPECT_EQ(shrunk.find("gnre"), std::string::npos);
    // A track without a total is written in the full 8-byte form with a total of 0.
    EXPECT_NE(shrunk.find(Item("trkn", 0, std::string("\0\0\0\x03\0\0\0\0", 8))), std::string::npos);

    // Growing with the free space used up: 4096 bytes of reserve, and the
    // chunk offsets behind follow, in 32 and in 64 bits.
    for (const char* table : {"stco", "co64"}) {
        // The file has no 'free' atom, so any growth has to move the audio behind 'moov'.
        const std::string tight = File(Item("\251nam", 1, "T"), "", table);
        auto grown = Load(tight);
        ASSERT_NE(grown, nullptr) << table;
        // The 24 bytes taken off are the headers, type and locale that Item() adds; each 'G' is
        // one byte in UTF-8.
        Tag(grown)->SetComment(UnicodeString(2000 - 24, u'G')); // a 2000-byte item
        const std::string saved = Save(grown.get(), tight);
        // The item's 2000 bytes, plus the reserve of 4096 with the 8-byte header of its 'free'
        // atom: 6104 in all.
        const Int64 growth = 2000 + 4104;
        EXPECT_EQ(Int64(saved.size()), Int64(tight.size()) + growth) << table;
        const auto before = ChunkOffsets(tight), after = ChunkOffsets(saved);
        ASSERT_EQ(after.size(), 2u) << table;
        EXPECT_EQ(after[0], before[0] + growth) << table;
        // The offset points at the first audio byte, so the 'mdat' atom starts 8 bytes earlier.
        // Finding it there shows that the table and the data moved by the same amount.
        EXPECT_EQ(saved.substr(size_t(after[0]) - 8, Mdat.size()), Mdat) << table;
        EXPECT_EQ(Tag(Load(saved))->Comment(), UnicodeString(2000 - 24, u'G')) << table;

        // The reserve behind the movie atom takes the next growth in place.
        auto again = Load(saved);
        // The item grows by 1000 bytes, well within the 4096 of reserve, so file size and offsets
        // must not change this time.
        Tag(again)->SetComment(UnicodeString(3000 - 24, u'G'));
        TQEMFileEdits edits;
        const std::string resaved = Save(again.get(), saved, &edits);
        EXPECT_EQ(resaved.size(), saved.size()) << table;
        EXPECT_EQ(ChunkOffsets(resaved), after) << table;
        EXPECT_EQ(Int64(edits.at(0).NewBytes.size()), edits.at(0).OldSize) << table;
    }
}

TEST_F(V3M4ATest, AudioInFrontOfTheMovieNeverMovesAndOtherItemsStay)
{
    // One 'covr' item with two pictures. The tag shows the first, so its size is the 5 bytes of
    // "first".
    const std::string covr =
        Box("covr", Box("data", BE32(13) + BE32(0) + "first") + Box("data", BE32(13) + BE32(0) + "second"));
    // Both offsets lie inside 'mdat', which runs from byte 24 to 4032 in this file. As 'moov'
    // comes after it, growth of the movie atom must leave them alone.
    const std::string moov = Box("moov", Trak({40, 2040}) + Udta(Freeform("iTunNORM", "norm") + covr));
    const std::string file = Ftyp + Mdat + moov;
    auto m4a = Load(file);
    ASSERT_NE(m4a, nullptr);
    EXPECT_EQ(Tag(m4a)->AlbumArt()->GetDataSize(), 5);
    Tag(m4a)->SetTitle(UnicodeString(3000, u'x'));
    auto* image = New<TKUBImageContainer>();
    TComPtr<IKUBImageContainer> art(static_cast<IKUBImageContainer*>(image));
    image->GetData()->WriteBuffer("\x89PNG new", 8);
    Tag(m4a)->SetAlbumArt(art.Get());
    const std::string saved = Save(m4a.get(), file);
    EXPECT_EQ(saved.substr(0, Ftyp.size() + Mdat.size()), Ftyp + Mdat);
    EXPECT_EQ(ChunkOffsets(saved), ChunkOffsets(file));
    EXPECT_NE(saved.find(Freeform("iTunNORM", "norm")), std::string::npos);
    // Setting the cover replaces the first 'data' atom; the second picture stays behind it in the
    // same item.
    EXPECT_NE(saved.find(Box("covr", Box("data", BE32(13) + BE32(0) + "\x89PNG new") +
                                         Box("data", BE32(13) + BE32(0) + "second"))),
              std::string::npos);

    // Deleting removes 'meta' with every item.
    Tag(m4a)->Deleted = true;
    // Saved against the original bytes again, as the earlier Save did not touch them. The title
    // and cover set before play no part once the tag is marked as deleted.
    const std::string deleted = Save(m4a.get(), file);
    EXPECT_EQ(deleted.find("ilst"), std::string::npos);
    EXPECT_EQ(deleted.substr(0, Ftyp.size() + Mdat.size()), Ftyp + Mdat);

    // Without 'mdat' nothing is written; a tree without 'moov' is refused.
    TTagBytes noAudio(Ftyp + moov);
    TQEMFileEdits edits;
    // A false result comes with an empty edit list, so a caller that applied the edits regardless
    // would change nothing.
    EXPECT_FALSE(m4a->Save(&noAudio, edits));
    EXPECT_TRUE(edits.empty());
    TQEMM4AContainer root;
    try {
        // The constructor looks for 'moov' and throws. The tree was never loaded, so there is
        // nothing to find.
        TQEMM4ABuildHelper{&root};
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"TQEMM4ABuildHelper: \"moov\" atom not found!");
    }
}

TEST_F(V3M4ATest, NewMetadataGetsItsHandler)
{
    // A track and no 'udta' at all, so the whole chain down to the item list has to be created by
    // the save.
    const std::string moov = Box("moov", Trak({0}));
    const std::string file = Ftyp + moov + Mdat;
    auto m4a = Load(file);
    ASSERT_NE(m4a, nullptr);
    Tag(m4a)->SetArtist(u"New");
    const std::string saved = Save(m4a.get(), file);
    // The bytes expected are those Udta() writes: type "mdir" and "appl", by which readers
    // recognise the 'meta' atom as iTunes metadata.
    EXPECT_NE(saved.find(FullBox("hdlr", BE32(0) + "mdirappl" + std::string(9, '\0'))), std::string::npos);
    EXPECT_EQ(Tag(Load(saved))->Artist(), u"New");
}

TEST_F(V3M4ATest, ReadsTheFilesOfOtherToolsAsTheyReport)
{
    std::unique_ptr<TQEMTag> fast, ap, chapters, covers;
    ASSERT_TRUE(Manager.GetInfo(DataFile("faststart.m4a"), fast));
    EXPECT_EQ(fast->Title(), u"Fast Title");
    EXPECT_EQ(fast->Artist(), u"Fast Artist");
    EXPECT_EQ(fast->AlbumArtist(), u"Album Artist");
    EXPECT_EQ(fast->Composer(), u"Composer");
    EXPECT_EQ(fast->Track(), u"5/9");
    EXPECT_EQ(fast->Disk(), u"1/2");
    EXPECT_EQ(fast->BPM(), 120);
    EXPECT_FLOAT_EQ(fast->TrackGain(), -6.5f);
    EXPECT_EQ(fast->Publisher(), u"Label");
    EXPECT_EQ(fast->StreamInfo.Channels, 2u);
    EXPECT_EQ(fast->StreamInfo.SampleRate, 22050u);
    ASSERT_NE(fast->AlbumArt(), nullptr);
    // The picture must come out at the exact size of the image file, so neither atom fields nor a
    // second picture may be counted.
    EXPECT_EQ(fast->AlbumArt()->GetDataSize(), Integer(ReadBytes(DataFile("cover.jpg")).size()));
    ASSERT_TRUE(Manager.GetInfo(DataFile("atomicparsley.m4a"), ap));
    EXPECT_EQ(ap->Title(), u"AP Title");
    EXPECT_EQ(ap->Genre(), u"Blues");
    EXPECT_EQ(ap->Track(), u"2/5");
    EXPECT_EQ(ap->Disk(), u"1/3");
    EXPECT_EQ(ap->BPM(), 90);
    ASSERT_TRUE(Manager.GetInfo(DataFile("chapters.m4a"), chapters));
    EXPECT_EQ(chapters->Title(), u"Chapter Song");
    EXPECT_EQ(chapters->Track(), u"3/12");
    EXPECT_EQ(chapters->Genre(), u"Rock");
    EXPECT_EQ(chapters->StreamInfo.Channels, 1u); // from the decoder information; the sample entry says 2
    EXPECT_NEAR(double(chapters->StreamInfo.Duration), 3000, 100);
    ASSERT_TRUE(Manager.GetInfo(DataFile("covers.m4a"), covers));
    ASSERT_NE(covers->AlbumArt(), nullptr);
    EXPECT_EQ(covers->AlbumArt()->GetDataSize(), Integer(ReadBytes(DataFile("cover.jpg")).size()));
}

TEST_F(V3M4ATest, SavedFilesStayValidForOtherPrograms)
{
    if (!test::HasMediaTool("ffmpeg") || !test::HasMediaTool("AtomicParsley"))
        GTEST_SKIP() << "ffmpeg or AtomicParsley not installed";
    const std::string cover = ReadBytes(DataFile("cover70.jpg"));
    for (const char* name : {"chapters.m4a", "faststart.m4a", "atomicparsley.m4a", "covers.m4a"}) {
        const UnicodeString file = Copy(name);
        // The hash is taken over the decoded audio before saving. A chunk offset that did not
        // follow its data would make the decoder read other bytes and change it.
        const std::string audio = test::DecodedAudioMD5(file);
        // TagLib counts the pictures before the save, since the expected number afterwards depends
        // on it.
        const size_t coversBefore =
            TagLib::MP4::File(StringToUtf8(file).c_str()).tag()->item("covr").toCoverArtList().size();
        std::unique_ptr<TQEMTagsContainer> container;
        ASSERT_TRUE(Manager.Find(file, container)) << name;
        TQEMTagM4A* tag = Tag(container);
        tag->SetTitle(u"A much longer title than before, ä ö ü, to make the movie atom grow");
        tag->SetAlbumGain(-3.25f);
        auto* image = New<TKUBImageContainer>();
        TComPtr<IKUBImageContainer> art(static_cast<IKUBImageContainer*>(image));
        image->GetData()->WriteBuffer(cover.data(), Int64(cover.size()));
        tag->SetAlbumArt(art.Get());
        ASSERT_TRUE(container->SaveChanges()) << name;

        test::ExpectAtomicParsleyAccepts(file);
        EXPECT_EQ(test::DecodedAudioMD5(file), audio) << name;
        // Opened after SaveChanges, so TagLib parses the file as it was written.
        TagLib::MP4::File ref(StringToUtf8(file).c_str());
        ASSERT_TRUE(ref.isValid()) << name;
        EXPECT_EQ(ref.tag()->title().to8Bit(true),
                  "A much longer title than before, ä ö ü, to make the movie atom grow");
        const TagLib::MP4::CoverArtList covers = ref.tag()->item("covr").toCoverArtList();
        // The new picture takes the place of the first one and the rest are kept; a file without
        // any gains one. Hence the old count, but at least 1.
        ASSERT_EQ(covers.size(), std::max<size_t>(coversBefore, 1)) << name;
        EXPECT_EQ(covers.front().data().size(), cover.size()) << name;
        EXPECT_EQ(ref.tag()->item("----:com.apple.iTunes:replaygain_album_gain").toStringList().toString().to8Bit(),
                  "-3.25 dB")
            << name;
    }
}

// The unit registers the container and the tag name.
TEST(V3M4AUnit, RegistersWithTheTagsManager)
{
    // The core unit comes first, as the format unit registers with the manager. StopUnits has to
    // run at the end because this state is global; the checks in between are EXPECTs, which let a
    // failed test get that far.
    StartUnits({&QEMCoreUnit, &QEMFileFormatsM4AUnit});
    EXPECT_EQ(TagsManager()->TagNames(), (std::vector<UnicodeString>{u"M4A"}));
    std::unique_ptr<TQEMTag> info;
    EXPECT_TRUE(TagsManager()->GetInfo(DataFile("faststart.m4a"), info));
    StopUnits();
}

} // namespace m4a
} // namespace
} // namespace v3
