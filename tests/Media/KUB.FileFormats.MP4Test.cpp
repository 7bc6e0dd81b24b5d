/*
 * Checks how MP4 atom trees are loaded, searched, edited, padded and saved, and how track tables
 * map times and samples to bytes. The input is built as strings of nested atoms and loaded into a
 * TMP4Container, which is then saved and compared or asked for its tracks. A TMP4TrackSeekTable
 * built on a track answers the questions about samples. For sizes in gigabytes, a sparse stream
 * takes the place of real data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "tests/Media/MP4TestAtoms.h"

namespace {

// A stream of the given size that reads zeros except where bytes are placed.
class TSparseTestStream : public TStream {
public:
    TSparseTestStream(Int64 ASize) : FSize(ASize) {}
    void Place(Int64 AOffset, const std::string& ABytes) { FParts.push_back({AOffset, ABytes}); }
    Int64 Read(void* buffer, Int64 count) override
    {
        // Reads are cut at the end of the stream, and a position beyond it gives 0 rather than a
        // negative count.
        count = std::max<Int64>(0, std::min(count, FSize - FPosition));
        std::memset(buffer, 0, static_cast<size_t>(count));
        // Every byte is compared with every part, so where parts overlap the one placed last wins.
        // With a part at offset 24 and a read from 20, the part's first byte lands at index 4.
        for (const auto& [offset, bytes] : FParts)
            for (Int64 i = 0; i < count; ++i)
                if (FPosition + i >= offset && FPosition + i < offset + static_cast<Int64>(bytes.size()))
                    static_cast<char*>(buffer)[i] = bytes[static_cast<size_t>(FPosition + i - offset)];
        FPosition += count;
        return count;
    }
    Int64 Write(const void*, Int64) override { return 0; }
    Int64 Seek(Int64 offset, TSeekOrigin origin) override
    {
        // The position is not held within the stream, so a seek past the end succeeds and the next
        // Read returns 0.
        FPosition = (origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize) + offset;
        return FPosition;
    }
    Int64 GetSize() override { return FSize; }

private:
    Int64 FSize;
    Int64 FPosition = 0;
    std::vector<std::pair<Int64, std::string>> FParts;
};

// One text item and one item of eight binary bytes, each wrapped in its own 'data' atom.
const std::string MP4TestIlst = MP4Atom("ilst", MP4Atom("\xA9nam", MP4DataAtom(1, "Title")) + MP4Atom("trkn", MP4DataAtom(0, std::string(8, '\3'))));

} // namespace

TEST(MP4AtomTree, ReadsAndWritesTheSameBytes)
{
    // 'meta' has four bytes of version and flags in front of its children. The reader must step
    // over them to find 'hdlr' and 'ilst', and the writer must put them back.
    const std::string bytes =
        MP4Ftyp() + MP4Atom("moov", MP4Atom("udta", MP4FullAtom("meta", MP4FullAtom("hdlr", "mdirappl") + MP4TestIlst))) +
        MP4Atom("free", std::string(16, '\0'));
    TMP4Container tree;
    MP4LoadTree(tree, bytes);
    EXPECT_EQ(MP4SavedTree(tree), bytes);
    TMP4Atom* atom;
    ASSERT_TRUE(tree.Find({MP4AtomID("moov"), MP4AtomID("udta"), MP4AtomID("meta"), MP4AtomID("ilst")}, atom));
    EXPECT_EQ(atom->ChildAtomCount(), 2);
    EXPECT_EQ(atom->ChildAtom(1)->Index(), 1);
    EXPECT_EQ(atom->Container(), &tree);
    // Both items hold a 'data' atom; the search returns the first in file order, the title's.
    ASSERT_TRUE(tree.FindRecursive(MP4AtomID("data"), atom));
    EXPECT_EQ(static_cast<TMP4AtomData*>(atom)->DataGetAsUnicodeString(), u"Title");
    EXPECT_EQ(static_cast<TMP4AtomFTYP*>(tree.ChildAtom(0))->MajorBrand(), MP4AtomID("M4A "));
    EXPECT_EQ(static_cast<TMP4AtomFTYP*>(tree.ChildAtom(0))->CompatibilityBrands().size(), 3u);
    // The whole subtree goes, including the atom found above, so that pointer must not be followed
    // any more.
    EXPECT_TRUE(tree.Delete({MP4AtomID("moov"), MP4AtomID("udta")}));
    EXPECT_FALSE(tree.Find({MP4AtomID("moov"), MP4AtomID("udta")}, atom));
    EXPECT_FALSE(tree.Delete(5));
    // The calculated size has to match the written bytes after an edit too, which needs the
    // shorter length of 'moov' to be taken into account.
    EXPECT_EQ(tree.CalculateSize(), static_cast<Int64>(MP4SavedTree(tree).size()));
}

TEST(MP4AtomTree, KeepsWhatTheReadDoesNotCoverAsData)
{
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Saved; // empty: the same bytes
    };
    const std::string ilst = MP4Atom("ilst", MP4Atom("cprt", MP4DataAtom(1, "c")));
    // In "child overruns" the inner size says 100 where 10 bytes are present, and in "size below
    // header" it says 4, less than the 8 bytes of a header. Neither can be a child, so the bytes
    // stay as data of the outer atom. "free content" keeps its length, but its four bytes are
    // saved as zeros.
    const Case cases[] = {
        // A trailing zero terminator after the last child is padding.
        {"terminator", MP4Atom("udta", ilst + MP4BE32(0)), MP4Atom("udta", ilst)},
        // Data whose start merely looks like a header keeps its tail.
        {"header-like data", MP4Atom("uuid", MP4Atom("abcd", "12") + "tail bytes"), {}},
        {"child overruns", MP4Atom("uuid", MP4BE32(100) + "abcd" + "xy"), {}},
        // A zero-type atom behind a sibling is stepped over; as first child it is data.
        {"zero type behind", MP4Atom("udta", ilst + MP4BE32(12) + std::string(8, '\0')), MP4Atom("udta", ilst)},
        {"zero type first", MP4Atom("udta", MP4BE32(12) + std::string(4, '\0') + "abcd"), {}},
        {"free content", MP4Atom("free", "junk"), MP4Atom("free", std::string(4, '\0'))},
        {"ftyp no brands", MP4Atom("ftyp", "M4A " + MP4BE32(0)), {}},
        {"ftyp spare bytes", MP4Atom("ftyp", "M4A " + MP4BE32(0) + "ab"), MP4Atom("ftyp", "M4A " + MP4BE32(0))},
        {"size below header", MP4Atom("udta", MP4BE32(4) + "abcd"), {}},
    };
    for (const Case& c : cases) {
        TMP4Container tree;
        MP4LoadTree(tree, c.Bytes);
        // Every case is a single top-level atom, so whatever is odd inside must not spill out as a
        // sibling.
        ASSERT_EQ(tree.ChildAtomCount(), 1) << c.Name;
        EXPECT_EQ(MP4SavedTree(tree), c.Saved.empty() ? c.Bytes : c.Saved) << c.Name;
    }
}

TEST(MP4AtomTree, DamagedTablesLeaveAnEmptyTree)
{
    const std::string entry = MP4Atom("mp4a", std::string(28, '\0'));
    // The 'stco' count is chosen so that 0x40000000 entries of 4 bytes make exactly 2^32, which
    // wraps to 0 in 32 bits. A check of count times size must therefore be done in wider
    // arithmetic.
    for (const std::string& moov : {
             MP4Atom("moov", MP4Atom("stsd", MP4BE32(0) + MP4BE32(2) + entry)),             // says 2, holds 1
             MP4Atom("moov", MP4FullAtom("stco", MP4BE32(0x40000000) + MP4BE32(8))),        // count beyond content
             MP4Atom("moov", MP4Atom("udta", MP4Atom("data", "short"))),                 // value header cut
             MP4Atom("moov", MP4Atom("ftyp", "abc")),                                 // brand cut
         }) {
        TMP4Container tree;
        // A good 'ftyp' comes first, so a count of 0 shows that the whole tree is dropped and not
        // just the damaged atom. Load itself does not throw.
        MP4LoadTree(tree, MP4Ftyp() + moov);
        EXPECT_EQ(tree.ChildAtomCount(), 0);
    }
}

TEST(MP4AtomTree, NestingIsCappedAndKeptAsBytes)
{
    std::string nested = MP4Atom("deep", "leaf data");
    // With the innermost 'deep' atom this makes 201 levels, more than the reader will follow.
    for (int i = 0; i < 200; ++i)
        nested = MP4Atom("nest", nested);
    TMP4Container tree;
    MP4LoadTree(tree, nested);
    ASSERT_EQ(tree.ChildAtomCount(), 1);
    // Atoms below the cap stay as plain bytes in the deepest one, so saving loses nothing.
    EXPECT_EQ(MP4SavedTree(tree), nested);
    TMP4Atom* atom = tree.ChildAtom(0);
    // The top-level atom counts as level 1, so the walk ends on the last atom that was parsed,
    // which has no children of its own.
    Integer depth = 1;
    while (atom->ChildAtomCount() > 0)
        atom = atom->ChildAtom(0), ++depth;
    EXPECT_EQ(depth, TMP4Container::MaxDepth);
}

TEST(MP4AtomTree, LargeAndToTheEndSizesAreSteppedOver)
{
    // 'moov' behind a 3 GiB 'mdat' with a 64-bit size, in a stream above 2 GiB.
    const Int64 mdatSize = 3ll << 30;
    const std::string ftyp = MP4Ftyp();
    // A size field of 1 means that the real size follows the type as 64 bits, so this header takes
    // 16 bytes. They are included in mdatSize.
    std::string mdat = MP4BE32(1) + "mdat";
    MP4PutBE64(mdat, static_cast<UInt64>(mdatSize));
    const std::string moov = MP4Atom("moov", MP4Atom("udta", MP4TestIlst));
    TSparseTestStream stream(static_cast<Int64>(ftyp.size()) + mdatSize + static_cast<Int64>(moov.size()));
    stream.Place(0, ftyp + mdat);
    // 'moov' is found only if the reader steps over 'mdat' by its full 64-bit size.
    stream.Place(static_cast<Int64>(ftyp.size()) + mdatSize, moov);
    TMP4Container tree;
    tree.Load(&stream);
    ASSERT_EQ(tree.ChildAtomCount(), 3);
    EXPECT_EQ(tree.ChildAtom(1)->Size(), mdatSize);
    EXPECT_TRUE(tree.ChildAtom(1)->Skipped());
    EXPECT_EQ(tree.ChildAtom(2)->ID(), MP4AtomID("moov"));
    EXPECT_EQ(tree.ChildAtom(2)->Position(), static_cast<Int64>(ftyp.size()) + mdatSize);
    // Such an atom is never written.
    TMemoryStream out;
    EXPECT_THROW(tree.Save(&out), EWriteError);

    // Size 0 at the top level runs to the end.
    TMP4Container toEnd;
    MP4LoadTree(toEnd, ftyp + MP4BE32(0) + "mdat" + "audio");
    ASSERT_EQ(toEnd.ChildAtomCount(), 2);
    // 8 bytes of header and the 5 of "audio"; the stored size of 0 is replaced by the real length.
    EXPECT_EQ(toEnd.ChildAtom(1)->Size(), 13);
}

TEST(MP4AtomTree, AdjustPaddingBalancesWithFreeAtoms)
{
    // A negative padding leaves the 'free' atom out, which differs from 0, an atom with only its
    // header.
    auto treeWithFree = [](Int64 padding) {
        auto tree = std::make_unique<TMP4Container>();
        MP4LoadTree(*tree, MP4Atom("moov", MP4Atom("udta", "x")) +
                            (padding >= 0 ? MP4Atom("free", std::string(static_cast<size_t>(padding), '\0')) : ""));
        return tree;
    };
    auto tree = treeWithFree(10);
    const Int64 size = tree->CalculateSize();
    // AdjustPadding returns what it could not balance, target minus resulting size. Here the
    // 'free' atom takes all 100 extra bytes, growing from 10 to 110, and 0 is left.
    EXPECT_EQ(tree->AdjustPadding(size + 100), 0);
    EXPECT_EQ(static_cast<TMP4AtomFree*>(tree->ChildAtom(1))->PaddingSize(), 110);

    tree = treeWithFree(20);
    // The content can shrink to nothing, but the 'free' atom itself stays with its 8 header bytes.
    EXPECT_EQ(tree->AdjustPadding(tree->CalculateSize() - 20), 0);
    ASSERT_EQ(tree->ChildAtomCount(), 2);
    EXPECT_EQ(static_cast<TMP4AtomFree*>(tree->ChildAtom(1))->PaddingSize(), 0);

    tree = treeWithFree(-1);
    // Without a 'free' atom one would have to be added, and 3 bytes cannot hold its 8-byte header.
    // The tree stays as it is and the 3 are reported.
    EXPECT_EQ(tree->AdjustPadding(tree->CalculateSize() + 3), 3);
    // Nothing can give up 50 bytes, so a new 'free' atom of 8 + 4096 bytes is added. The tree is
    // then 4104 larger instead of 50 smaller: -50 - 4104 = -4154.
    EXPECT_EQ(tree->AdjustPadding(tree->CalculateSize() - 50), -4154);
    EXPECT_EQ(static_cast<TMP4AtomFree*>(tree->ChildAtom(1))->PaddingSize(), 4096);
}

TEST(MP4AtomTree, DataValues)
{
    TMP4Container tree;
    // The cast relies on Add choosing the class by the atom's id.
    auto* data = static_cast<TMP4AtomData*>(tree.Add(MP4AtomID("data")));
    data->DataSetAs(21, "\x01\x02\x03\x04", 4);
    EXPECT_EQ(data->DataGetAsInteger(), 0x0102); // the first two bytes only
    // Numbers and texts convert into each other: the byte 7 reads as "7", and the text "42" below
    // reads as 42.
    data->DataSetAsByte(7);
    EXPECT_EQ(data->DataGetAsUnicodeString(), u"7");
    data->DataSetAsAnsiString("42");
    EXPECT_EQ(data->DataGetAsInteger(), 42);
    data->DataSetAsUnicodeString(u"Grüße");
    EXPECT_EQ(data->DataGetAsUnicodeString(), u"Grüße");
    // FF D8 is how a JPEG begins. No class is passed in, yet it becomes 13, and such data reads as
    // neither text nor number.
    data->DataSetAsRaw("\xFF\xD8", 2);
    EXPECT_EQ(data->Class1(), 13u);
    EXPECT_EQ(data->DataGetAsUnicodeString(), u"");
    EXPECT_EQ(data->DataGetAsInteger(), 0);
}

TEST(MP4Tracks, ReadsTrackParameters)
{
    const std::string stsz = MP4FullAtom("stsz", MP4BE32(1) + MP4BE32(10));
    // A negative 32-bit duration is sign-extended.
    std::string trak = MP4AudioTrak(2, 2, 16, stsz, MP4Atom("tref", MP4Atom("chap", MP4BE32(7) + MP4BE32(8))));
    // Skips the type and then four 4-byte fields, which are version with flags, creation time,
    // modification time and time scale, to reach the duration.
    const size_t duration = trak.find("mdhd") + 4 + 16;
    trak.replace(duration, 4, MP4BE32(0x80000000u));
    const std::string bytes = MP4Ftyp() + MP4Atom("moov", trak + MP4AudioTrak(7, 0, 0, stsz, {}, "text", "samr") +
                                                         MP4AudioTrak(9, 0, 0, stsz, {}, "vide", "avc1"));
    TMP4Container tree;
    MP4LoadTree(tree, bytes);
    TMP4Tracks tracks = tree.ReadTracks();
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0]->ID(), 2u);
    // 'chap' lists tracks 7 and 8; only the first is reported.
    EXPECT_EQ(tracks[0]->ChapterID(), 7u);
    EXPECT_EQ(tracks[0]->Type(), ttAudio);
    EXPECT_EQ(tracks[0]->Codec(), u"AAC");
    EXPECT_EQ(tracks[0]->Channels(), 2);
    EXPECT_EQ(tracks[0]->SampleSize(), 16);
    EXPECT_EQ(tracks[0]->SampleRate(), 1000u);
    EXPECT_EQ(tracks[0]->Samples(), -2147483648ll);
    EXPECT_EQ(tracks[1]->ChapterID(), 0u);
    EXPECT_EQ(tracks[1]->Type(), ttText);
    EXPECT_EQ(tracks[1]->Codec(), u"AMR-NB");
    EXPECT_EQ(tracks[1]->Channels(), 0);
    EXPECT_EQ(tracks[2]->Type(), ttUnknown);
    // A sample format without a name of its own is shown as its code in capitals.
    EXPECT_EQ(tracks[2]->Codec(), u"AVC1");
    EXPECT_EQ(tracks[2]->Samples(), 3000);
    TMP4TrackSeekTable table(tracks[0].get());
    // 'stsz' says ten samples of one byte, but a common size means no list of single sizes, and
    // that list is what is counted.
    EXPECT_EQ(table.GetNumOfSamples(), 0); // a common size
}

// Time spans from outside data fill 64 bits: a sample is still found, and a
// time before the start is the first sample.
TEST(MP4Tracks, SampleIdsOfHugeTimeSpans)
{
    // The first run has 0xFFFFFFFF samples of 0xFFFFFBFF each. Their product is just below 2^64,
    // so it fits an unsigned 64-bit number but not a signed one.
    const std::string stbl =
        MP4FullAtom("stts", MP4BE32(2) + MP4BE32(0xFFFFFFFF) + MP4BE32(0xFFFFFBFF) + MP4BE32(1) + MP4BE32(10));
    TMP4Container tree;
    MP4LoadTree(tree, MP4Ftyp() + MP4Atom("moov", MP4AudioTrak(1, 0, 0, stbl, {}, "text", "text")));
    TMP4Tracks tracks = tree.ReadTracks();
    ASSERT_EQ(tracks.size(), 1u);
    TMP4TrackSeekTable table(tracks[0].get());
    // Sample ids start at 1, so the id is one more than the whole durations before the given time.
    EXPECT_EQ(table.GetSampleId(std::numeric_limits<Int64>::max(), false), 1u + 9223372036854775807ull / 0xFFFFFBFFull);
    EXPECT_EQ(table.GetSampleId(-5, false), 1u);
}

TEST(MP4Tracks, MapsSamplesToBytes)
{
    // Six text samples of 2, 3, 4, 5, 6, 7 bytes: chunks 1-2 of two samples, chunk 3 of one, chunk 4 of one.
    const std::string stbl = MP4FullAtom("stts", MP4BE32(2) + MP4BE32(4) + MP4BE32(10) + MP4BE32(2) + MP4BE32(20)) +
                             MP4FullAtom("stsc", MP4BE32(2) + MP4BE32(1) + MP4BE32(2) + MP4BE32(1) + MP4BE32(3) + MP4BE32(1) + MP4BE32(1)) +
                             MP4FullAtom("stsz", MP4BE32(0) + MP4BE32(6) + MP4BE32(2) + MP4BE32(3) + MP4BE32(4) + MP4BE32(5) + MP4BE32(6) +
                                                  MP4BE32(7)) +
                             MP4FullAtom("stss", MP4BE32(2) + MP4BE32(3) + MP4BE32(6)) +
                             MP4FullAtom("stco", MP4BE32(4) + MP4BE32(100) + MP4BE32(200) + MP4BE32(300) + MP4BE32(400));
    std::string file = MP4Ftyp() + MP4Atom("moov", MP4AudioTrak(1, 0, 0, stbl, {}, "text", "text"));
    file.resize(500, '-');
    // The samples of a chunk lie back to back from its 'stco' offset: chunk 1 at 100 holds sample
    // 1 as "aa" and sample 2 as "bbb".
    file.replace(100, 5, "aabbb");
    file.replace(200, 9, "ccccddddd");
    file.replace(300, 6, "eeeeee");
    TMP4Container tree;
    MP4LoadTree(tree, file);
    TMP4Tracks tracks = tree.ReadTracks();
    ASSERT_EQ(tracks.size(), 1u);
    TMP4TrackSeekTable table(tracks[0].get());
    ASSERT_EQ(table.STSC().size(), 2u);
    // The second run starts at chunk 3, and the two chunks before it hold two samples each, so its
    // first sample is 5.
    EXPECT_EQ(table.STSC()[1].FirstSample, 5u);
    EXPECT_EQ(table.GetNumOfSamples(), 6);
    EXPECT_EQ(table.GetSampleId(0, false), 1u);
    // Samples start at 0, 10, 20, 30, 40 and 60, and the last ends at 80. Time 25 falls into
    // sample 3.
    EXPECT_EQ(table.GetSampleId(25, false), 3u);
    EXPECT_EQ(table.GetSampleId(25, true), 3u);
    // Time 35 is in sample 4, which 'stss' does not list; with true the answer moves on to the
    // next listed one, 6. Sample 3 above is listed and stays.
    EXPECT_EQ(table.GetSampleId(35, true), 6u);
    // A time past the end gives one more than the last sample, an id that GetSampleTimes refuses
    // below.
    EXPECT_EQ(table.GetSampleId(1000, false), 7u);
    Int64 start, duration;
    table.GetSampleTimes(6, start, duration);
    // Four samples of 10 and one of 20 come before sample 6.
    EXPECT_EQ(start, 60);
    EXPECT_EQ(duration, 20);
    EXPECT_THROW(table.GetSampleTimes(7, start, duration), Exception);

    TBytesStream stream(TBytes(file.begin(), file.end()));
    std::string buffer;
    // Sample 2 starts at the chunk offset plus the size of sample 1: 100 + 2 = 102.
    table.ReadSample(&stream, 2, buffer);
    // Only the sample's own length is compared, so the test does not fix how long the buffer is.
    EXPECT_EQ(buffer.substr(0, 3), "bbb");
    table.ReadSample(&stream, 4, buffer);
    EXPECT_EQ(buffer.substr(0, 5), "ddddd");
    table.ReadSample(&stream, 5, buffer);
    EXPECT_EQ(buffer.substr(0, 6), "eeeeee");
    // Sample 5 has 6 bytes and the limit is 5.
    EXPECT_THROW(table.ReadSample(&stream, 5, buffer, 5), Exception); // above the caller's limit
    EXPECT_THROW(table.ReadSample(&stream, 0, buffer), Exception);
    // Sample 7 would lie in chunk 5, which the offsets do not list.
    EXPECT_THROW(table.ReadSample(&stream, 7, buffer), Exception);

    // Media data in another file is not read here.
    const size_t flags = file.find("url ") + 7;
    // This is the last byte of the flags, behind the type and the version. Its lowest bit says
    // that the media data is in the same file, and clearing it points the track elsewhere.
    file[flags] = '\0';
    TMP4Container external;
    MP4LoadTree(external, file);
    TMP4Tracks externalTracks = external.ReadTracks();
    // The seek table can still be built for such a track; only reading a sample throws.
    TMP4TrackSeekTable externalTable(externalTracks[0].get());
    EXPECT_THROW(externalTable.ReadSample(&stream, 1, buffer), Exception);
}

TEST(MP4Tracks, TableCountsAreBoundedByTheirAtoms)
{
    for (const char* name : {"stts", "stsc", "stsz", "stss"}) {
        // 'stsz' has the common size in front of its count, and 0 there means that single sizes
        // follow.
        const std::string counts = std::string(name) == "stsz" ? MP4BE32(0) + MP4BE32(0x7FFFFFFF) : MP4BE32(0x7FFFFFFF);
        TMP4Container tree;
        // The count claims 0x7FFFFFFF entries while a single 4-byte value follows. Loading and
        // ReadTracks still succeed, unlike with the 'stco' count above; the error comes when the
        // seek table reads the entries.
        MP4LoadTree(tree, MP4Ftyp() + MP4Atom("moov", MP4AudioTrak(1, 1, 16, MP4FullAtom(name, counts + MP4BE32(1)))));
        TMP4Tracks tracks = tree.ReadTracks();
        ASSERT_EQ(tracks.size(), 1u) << name;
        EXPECT_THROW(TMP4TrackSeekTable table(tracks[0].get()), EReadError) << name;
    }
}
