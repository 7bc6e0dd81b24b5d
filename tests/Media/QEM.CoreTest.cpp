/*
 * Tests how the tag manager picks a container for a file or stream, merges its tags and saves
 * edits, using two small made-up formats in place of real ones. The manager tries containers by
 * extension and by content, and DoLoad accepts or refuses the bytes. On saving, DoSave just lists
 * the edits, which are then applied to the file in place or through a new file. The last tests
 * cover the sorted tag names, the extension list and the cleaning of tag text.
 */
#include "Media/QEM.Core.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/support/MediaTestSupport.h"

namespace {

// A format recognised by its first four bytes; its one tag holds the rest of
// the first line as the title, a single-byte tag the second line.
struct TMagicTag : TQEMTag {
    TMagicTag() { FTagName = u"Magic"; }
};
// The attribute marks the tag as single-byte, which makes the merged info prefer the other tag's
// title.
struct TAnsiTag : TQEMTag {
    TAnsiTag()
    {
        FTagName = u"Ansi";
        FAttributes = {atoAnsiEncoding};
    }
};

template <char... Magic>
class TMagicContainer : public TQEMTagsContainer {
public:
    explicit TMagicContainer(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass)
    {
        // The order matters: the single-byte tag gets index 0 and the magic tag index 1, and the
        // merge test relies on both.
        FAnsi = AddTag<TAnsiTag>();
        FTag = AddTag<TMagicTag>();
    }

protected:
    bool DoLoad(TStream* AStream) override
    {
        const char magic[] = {Magic...};
        std::string bytes(static_cast<size_t>(AStream->Size()), '\0');
        AStream->ReadBuffer(bytes.data(), AStream->Size());
        if (bytes.compare(0, 4, magic, 4) != 0)
            return false;
        // Without a line break the position is npos. The length computed from it is then huge, and
        // substr cuts it off at the end of the data, so the whole rest becomes the title.
        const size_t nl = bytes.find('\n');
        FTag->SetTitle(Utf8ToString(bytes.substr(4, nl - 4)));
        if (nl != std::string::npos)
            FAnsi->SetTitle(Utf8ToString(bytes.substr(nl + 1)));
        FileInfo.Codec = u"Magic";
        return true;
    }
    // Rewrites the title line.
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override
    {
        std::string bytes(static_cast<size_t>(AStream->Size()), '\0');
        AStream->SetPosition(0);
        AStream->ReadBuffer(bytes.data(), AStream->Size());
        // Without a line break the title reaches to the end of the data, so the position is
        // limited to the size.
        const size_t nl = std::min(bytes.find('\n'), bytes.size());
        // An edit is an offset, the number of old bytes to replace and the new bytes. For
        // "AAAAold" and a line break, that is 3 bytes at offset 4; what follows is kept.
        AEdits.push_back({4, static_cast<Int64>(nl - 4), StringToUtf8(FTag->Title())});
        return true;
    }

public:
    TMagicTag* FTag;
    TAnsiTag* FAnsi;
};

// The two formats differ on purpose: A may be recognised by content and B may not, while B claims
// a double extension that ends in A's.
const TQEMTagsContainerClass MagicA{
    u"A", [] { return new TMagicContainer<'A', 'A', 'A', 'A'>(&MagicA); }, {tcaCanCheckByContent}, u"*.aaa;"};
const TQEMTagsContainerClass MagicB{
    u"B", [] { return new TMagicContainer<'B', 'B', 'B', 'B'>(&MagicB); }, {}, u"*.bbb;*.b.aaa;"};

struct TagsManagerTest : testing::Test {
    TQEMTagsManager Manager;
    TTempDir Dir;
    void SetUp() override
    {
        // A comes first, so finding B for "x.b.aaa" cannot be due to the order of registration.
        Manager.RegisterContainer(&MagicA);
        Manager.RegisterContainer(&MagicB);
    }
};

} // namespace

TEST_F(TagsManagerTest, FindsByExtensionThenByContent)
{
    struct Case {
        const char* name;
        std::string bytes;
        const TQEMTagsContainerClass* found;
    } cases[] = {
        {"x.bbb", "BBBBtitle", &MagicB},
        {"x.bbb", "AAAAtitle", &MagicA},  // the extension lies: content decides
        {"x.b.aaa", "BBBBtitle", &MagicB}, // the double extension first
        {"x.ccc", "BBBBtitle", nullptr},   // B does not check by content
        {"x.ccc", "ZZZZ", nullptr},
    };
    for (const Case& c : cases) {
        const UnicodeString file = Dir.File(c.name);
        WriteBytes(file, c.bytes);
        std::unique_ptr<TQEMTagsContainer> container;
        EXPECT_EQ(Manager.Find(file, container), c.found != nullptr) << c.name << " " << c.bytes;
        // The checks above do not stop the test, so the pointer is tested before use.
        if (c.found && container) {
            EXPECT_EQ(container->Class(), c.found);
            EXPECT_EQ(container->FileName(), file);
        }
    }
    std::unique_ptr<TQEMTagsContainer> none;
    EXPECT_FALSE(Manager.Find(Dir.File("missing.aaa"), none));
}

TEST_F(TagsManagerTest, StreamsWithoutExtensionCheckContentUnlessForced)
{
    TBytesStream stream(TBytes{'B', 'B', 'B', 'B', 'x'});
    std::unique_ptr<TQEMTagsContainer> container;
    // B is not tried by content unless the last argument forces it or the extension names it. The
    // same stream serves all three calls, so Find has to begin at its start each time.
    EXPECT_FALSE(Manager.Find(&stream, container, nullptr, u"", false));
    ASSERT_TRUE(Manager.Find(&stream, container, nullptr, u"", true));
    EXPECT_EQ(container->Class(), &MagicB);
    EXPECT_TRUE(Manager.Find(&stream, container, nullptr, u"bbb", false));
}

TEST_F(TagsManagerTest, MergedInfoPrefersUnicodeTags)
{
    // The single-byte tag comes first in the list and holds a shorter title.
    const UnicodeString file = Dir.File("m.aaa");
    // 4 bytes of magic, 14 of title, 1 line break and 8 for the short title make the 27 bytes
    // expected below.
    WriteBytes(file, "AAAAThe full title\nThe full");
    std::unique_ptr<TQEMTag> info;
    ASSERT_TRUE(Manager.GetInfo(file, info));
    EXPECT_EQ(info->Title(), u"The full title");
    EXPECT_EQ(info->StreamInfo.Codec, u"Magic");
    EXPECT_EQ(info->FileName(), file);
    EXPECT_EQ(info->FileSize(), 27);

    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(file, container));
    EXPECT_EQ(container->GetTagItem(1)->FileSize(), 27);
    TQEMTag* tag;
    EXPECT_TRUE(container->GetTagByName(u"magic", tag));
    EXPECT_EQ(container->FormatType(), u"AAA");
}

TEST_F(TagsManagerTest, SavingKeepsPermissionsAndFailsOnReadOnlyFiles)
{
    const UnicodeString file = Dir.File("s.aaa");
    WriteBytes(file, "AAAAold\ntail");
    // Rights other than the usual defaults, so a replacement file that did not take them over
    // would be noticed.
    chmod(StringToUtf8(file).c_str(), 0640);
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(file, container));
    auto* magic = static_cast<TMagicContainer<'A', 'A', 'A', 'A'>*>(container.get());
    // Same size: in place. Another size: a new file renamed over the old one.
    magic->FTag->SetTitle(u"new");
    ASSERT_TRUE(container->SaveChanges());
    EXPECT_EQ(ReadBytes(file), "AAAAnew\ntail");
    magic->FTag->SetTitle(u"longer title");
    ASSERT_TRUE(container->SaveChanges());
    EXPECT_EQ(ReadBytes(file), "AAAAlonger title\ntail");
    // 4 bytes of magic, 12 of title, 1 line break and 4 of tail: the size must follow the rewrite.
    EXPECT_EQ(container->FileSize(), 21);
    struct stat st;
    ASSERT_EQ(stat(StringToUtf8(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A read-only file stays read-only and unchanged.
    chmod(StringToUtf8(file).c_str(), 0440);
    // A superuser passes this check in spite of the mode, and the save would then not be refused.
    if (access(StringToUtf8(file).c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore the read-only mark";
    magic->FTag->SetTitle(u"x");
    // Renaming a new file over the old one needs rights on the folder, not on the file, so the
    // save has to respect the read-only mark itself.
    EXPECT_FALSE(container->SaveChanges());
    EXPECT_EQ(ReadBytes(file), "AAAAlonger title\ntail");
    ASSERT_EQ(stat(StringToUtf8(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0440u);
}

namespace {

// Reads the bytes of a file and fails once half of them are read.
class TFailingStream : public TBytesStream {
public:
    using TBytesStream::TBytesStream;
    // Throws before handing out a read that would pass the middle, so a copy breaks off partway.
    Int64 Read(void* buffer, Int64 count) override
    {
        if (Position() + count > Size() / 2)
            throw EReadError(SReadError);
        return TBytesStream::Read(buffer, count);
    }
};

} // namespace

TEST_F(TagsManagerTest, AFailedRewriteLeavesTheOldFile)
{
    const UnicodeString file = Dir.File("f.aaa");
    const std::string old = "AAAAtitle\n" + std::string(1000, 'x');
    WriteBytes(file, old);
    TFailingStream source(TBytes(old.begin(), old.end()));
    // Replaces 5 bytes with 11, so the file cannot be changed in place and its 1010 bytes must be
    // copied. The source fails past byte 505.
    EXPECT_THROW(QEMApplyEditsToFile(file, &source, {{4, 5, "other title"}}), EReadError);
    EXPECT_EQ(ReadBytes(file), old);
    int entries = 0; // no temporary file is left beside it
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(StringToUtf8(Dir.Path())))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST_F(TagsManagerTest, SavingNeedsAFileName)
{
    TBytesStream stream(TBytes{'A', 'A', 'A', 'A', 't'});
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(&stream, container, nullptr, u"aaa", false));
    // A container found from a stream has no file to write back to, so this reports failure.
    // Saving to a stream still works, even to the one it was read from.
    EXPECT_FALSE(container->SaveChanges());
    auto* magic = static_cast<TMagicContainer<'A', 'A', 'A', 'A'>*>(container.get());
    magic->FTag->SetTitle(u"title");
    ASSERT_TRUE(container->SaveToStream(&stream));
    EXPECT_EQ(stream.Bytes(), (TBytes{'A', 'A', 'A', 'A', 't', 'i', 't', 'l', 'e'}));
}

TEST(TagsManager, TagNamesStaySortedAndUnique)
{
    TQEMTagsManager manager;
    // "APE" is registered twice, so seven calls leave six names.
    for (const char16_t* name : {u"ID3v2", u"ID3v1", u"APE", u"Vorbis", u"WMA", u"M4A", u"APE"})
        manager.RegisterTag(name);
    ASSERT_EQ(manager.TagNameCount(), 6);
    const char16_t* sorted[] = {u"APE", u"ID3v1", u"ID3v2", u"M4A", u"Vorbis", u"WMA"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(manager.TagName(i), sorted[i]);
    TQEMTagsManager exts;
    exts.RegisterContainer(&MagicA);
    exts.RegisterContainer(&MagicB);
    EXPECT_EQ(exts.SupportExts(), u"*.aaa;*.bbb;*.b.aaa;");
}

TEST(TagText, ValidateAndNormalize)
{
    EXPECT_EQ(ValidateTagText(u"  a\nb  "), u"a\nb");
    // The text ends at the first control character. The literal is split because "cd" would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(ValidateTagText(u"ab\x01" u"cd"), u"ab");
    // With true, each line is trimmed and a lone CR or LF becomes CR LF; with false the spaces
    // stay.
    EXPECT_EQ(NormalizeTagTextLines(u" a \rb\n c", true), u"a\r\nb\r\nc");
    EXPECT_EQ(NormalizeTagTextLines(u" a \r\nb", false), u" a \r\nb");
    EXPECT_EQ(AnsiTagText("caf\xE9"), u"café");
}
