/*
 * Tests the tags manager and the container base class with invented formats, so that no real audio
 * file is needed. A format is described by a TQEMTagsContainerClass, which has a Create function,
 * attributes and extensions; the manager picks candidates from these, and each container's Load
 * accepts or rejects the bytes. The test formats note each Load in the global GTried, which shows
 * the order of the search. Saving works through the base class: the format's Save only lists
 * edits, and SaveChanges applies them to the file. The last tests cover the genre list and text
 * helpers.
 */
#include "version3/Services/Tags/QEM.Core.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestFolder.h"

namespace v3 {
namespace {

// Which formats were tried, in order.
std::vector<std::string> GTried;

// A format of four magic bytes and a title line: "MAGItitle\n...". Its
// tags are an ANSI one, then a Unicode one, then a third, as the common
// container creates ID3v1, ID3v2 and APEv2; lines 2 and 3 fill the later two.
class TMagicContainer : public TQEMTagsContainer {
public:
    TMagicContainer(const TQEMTagsContainerClass* AClass, std::string AMagic)
        : TQEMTagsContainer(AClass), FMagic(std::move(AMagic))
    {
        // The order of creation matters, because merging prefers the tags created last. The
        // pointers only refer to tags that belong to the container.
        First = AddTag<TQEMTag>();
        First->Attributes.Include(atoAnsiEncoding);
        First->TagName = u"ONE";
        Second = AddTag<TQEMTag>();
        Third = AddTag<TQEMTag>();
    }

    bool Load(TStream* AStream) override
    {
        // Noted before the magic is compared, so rejected attempts appear in the log too.
        GTried.push_back(FMagic);
        const std::string bytes = ReadAll(AStream);
        if (bytes.compare(0, 4, FMagic) != 0)
            return false;
        TQEMTag* tags[] = {First, Second, Third};
        size_t at = 4;
        for (TQEMTag* tag : tags) {
            // A title counts only if its line is ended; the first line without '\n' stops the loop
            // and leaves the remaining tags empty.
            const size_t end = bytes.find('\n', at);
            if (end == std::string::npos)
                break;
            tag->SetTitle(Utf8ToString(bytes.substr(at, end - at)));
            // Counted in UTF-8 bytes with the line end: "Реки\n" is 8 + 1 = 9.
            tag->TagSize = Integer(end - at + 1);
            at = end + 1;
        }
        StreamInfo.Codec = Utf8ToString(FMagic);
        return true;
    }

    // Rewrites the first line with the first tag's title.
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override
    {
        // FailSave and OutOfRange let a test provoke the two kinds of failure: an exception from
        // the format, and an edit the file cannot hold.
        if (FailSave)
            throw EWriteError(u"Stream write error");
        const std::string bytes = ReadAll(AStream);
        const size_t end = bytes.find('\n');
        // An edit is an offset, the number of old bytes to replace, and the new bytes. For
        // "fLaCold\naudio" the line ends at 7, so 3 bytes from offset 4 are replaced, and the line
        // end and the audio stay.
        AEdits.push_back({4, Int64(end == std::string::npos ? bytes.size() : end) - 4 + OutOfRange,
                          StringToUtf8(First->Title())});
        return true;
    }

    TQEMTag* First;
    TQEMTag* Second;
    TQEMTag* Third;
    bool FailSave = false;
    Int64 OutOfRange = 0;

private:
    static std::string ReadAll(TStream* AStream)
    {
        std::string bytes(size_t(AStream->Size()), '\0');
        // Several formats read the same stream in turn, so each starts from the beginning,
        // wherever the last one stopped.
        AStream->SetPosition(0);
        AStream->ReadBuffer(bytes.data(), Int64(bytes.size()));
        return bytes;
    }

    std::string FMagic;
};

// Raises while loading whatever it is given.
class TBrokenContainer : public TQEMTagsContainer {
public:
    explicit TBrokenContainer(const TQEMTagsContainerClass* AClass) : TQEMTagsContainer(AClass) {}
    bool Load(TStream*) override
    {
        GTried.push_back("broken");
        throw EReadError(u"Stream read error");
    }
};

class V3TagsManagerTest : public testing::Test {
protected:
    V3TagsManagerTest()
    {
        // The classes are members, and Create passes their addresses to the containers, so a
        // container must not be used after the fixture is gone. Create is set here because the
        // functions need those addresses.
        Broken.Create = [this] { return new TBrokenContainer(&Broken); };
        Mp3.Create = [this] { return new TMagicContainer(&Mp3, "MPEG"); };
        Flac.Create = [this] { return new TMagicContainer(&Flac, "fLaC"); };
        Tar.Create = [this] { return new TMagicContainer(&Tar, "TARF"); };
        Wave.Create = [this] { return new TMagicContainer(&Wave, "RIFF"); };
        ThrowsOnCreate.Create = []() -> TQEMTagsContainer* { throw EInvalidOperation(u"no tags"); };
        // This order is the order of the content search. ThrowsOnCreate comes first and raises
        // before any Load, so it leaves no entry in GTried, and the formats after it must still be
        // reached.
        for (auto* c : {&ThrowsOnCreate, &Broken, &Mp3, &Flac, &Tar, &Wave})
            Manager.RegisterContainer(c);
        GTried.clear();
    }

    UnicodeString Write(std::string_view AName, const std::string& ABytes)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned.
        std::ofstream(Dir.Native(AName), std::ios::binary) << ABytes;
        return Dir.Path(AName);
    }
    std::string Read(std::string_view AName)
    {
        std::ifstream in(Dir.Native(AName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TTestFolder Dir;
    TQEMTagsContainerClass ThrowsOnCreate{u"TThrows", nullptr, {tcaCanCheckByContent}, u"*.mp3;"};
    TQEMTagsContainerClass Broken{u"TBroken", nullptr, {tcaCanCheckByContent}, u""};
    TQEMTagsContainerClass Mp3{u"TMp3", nullptr, {}, u"*.mp3;"};
    TQEMTagsContainerClass Flac{u"TFlac", nullptr, {tcaCanCheckByContent}, u"*.flac;*.fla;"};
    TQEMTagsContainerClass Tar{u"TTar", nullptr, {tcaCanCheckByContent}, u"*.tar.flac;"};
    TQEMTagsContainerClass Wave{u"TWave", nullptr, {tcaCanCheckByContent, tcaReadOnly}, u"*.wav;"};
    TQEMTagsManager Manager;
};

TEST_F(V3TagsManagerTest, FindTriesExtensionsThenContentInRegistrationOrder)
{
    struct Case {
        const char* Name;
        const char* Content;
        const char16_t* Found; // nullptr: no format
        std::vector<std::string> Tried;
    };
    // In e.tar.flac the longer extension is tried before .flac, although that format was
    // registered earlier. "broken" is absent from its list because the match by extension ended
    // the search before the content pass began.
    const Case cases[] = {
        {"a.MP3", "MPEGt\n", u"TMp3", {"MPEG"}},
        // The extension's format first; then every content-checkable one, the
        // broken one included, whose error only means "not this format".
        {"b.mp3", "fLaCt\n", u"TFlac", {"MPEG", "broken", "fLaC"}},
        {"c.xyz", "MPEGt\n", nullptr, {"broken", "fLaC", "TARF", "RIFF"}}, // never given to the MP3 format
        {"d.tar.flac", "TARFt\n", u"TTar", {"TARF"}},
        {"e.tar.flac", "fLaCt\n", u"TFlac", {"TARF", "fLaC"}},
        {"f.fla", "TARFt\n", u"TTar", {"fLaC", "broken", "fLaC", "TARF"}}, // tried again by content
        {"g", "fLaCt\n", u"TFlac", {"broken", "fLaC"}},
    };
    for (const Case& c : cases) {
        GTried.clear();
        const UnicodeString file = Write(c.Name, c.Content);
        std::unique_ptr<TQEMTagsContainer> container;
        // The 7 is an arbitrary flag value that has to come back unchanged from the container.
        EXPECT_EQ(Manager.Find(file, container, 7), c.Found != nullptr) << c.Name;
        EXPECT_EQ(GTried, c.Tried) << c.Name;
        if (c.Found && container) {
            EXPECT_EQ(UnicodeString(container->Class()->Name), c.Found) << c.Name;
            EXPECT_EQ(container->FileName(), file);
            EXPECT_EQ(container->Flags(), 7u);
        } else {
            EXPECT_EQ(container, nullptr) << c.Name;
        }
    }
}

TEST_F(V3TagsManagerTest, ANamelessStreamIsProbedByEveryFormatOnlyWhenAllowed)
{
    // The bytes belong to the MP3 format, which cannot be checked by content. It is therefore
    // found by its extension, or when all formats may be tried, but not under the name x.xyz.
    TBytesStream stream(TBytes{'M', 'P', 'E', 'G', 't', '\n'});
    std::unique_ptr<TQEMTagsContainer> container;
    EXPECT_FALSE(Manager.Find(&stream, container, false, u""));
    EXPECT_FALSE(Manager.Find(&stream, container, true, u"x.xyz")); // a name: no probing
    ASSERT_TRUE(Manager.Find(&stream, container, true, u""));
    EXPECT_EQ(UnicodeString(container->Class()->Name), u"TMp3");
    EXPECT_EQ(container->FileName(), u"");
    ASSERT_TRUE(Manager.Find(&stream, container, false, u"x.mp3"));
    EXPECT_EQ(container->FileSize(), 6);

    std::unique_ptr<TQEMTag> tag;
    ASSERT_TRUE(Manager.GetInfo(&stream, tag, u"song.mp3"));
    EXPECT_EQ(tag->Title(), u"t");
    // The tag still holds the result of the call before, and a failed GetInfo has to reset it.
    EXPECT_FALSE(Manager.GetInfo(&stream, tag, u""));
    EXPECT_EQ(tag, nullptr);
}

TEST_F(V3TagsManagerTest, MergedInformationPrefersTheLastCreatedTagsAndLongerOrWiderTexts)
{
    struct Case {
        const char* Lines; // the three tags' titles
        const char16_t* Title;
    };
    // Merging starts from the last tag that has a text. An earlier text replaces it when it is a
    // longer form of the same title, or when it is wide and the present one is not.
    const Case cases[] = {
        {"River\nRiver\nRivers of Babylon\n", u"Rivers of Babylon"},
        {"Rivers of Babylon\n\nRiver\n", u"Rivers of Babylon"},
        {"RIVER\nRiveR\nRiver\n", u"River"},  // equal: the last created stays
        {"Реки\nRivers\n\n", u"Rivers"},      // the ANSI tag's text is never wide
        {"River\nРеки\nRivers\n", u"Реки"},   // a wide text beats a narrow one
    };
    for (const Case& c : cases) {
        const UnicodeString file = Write("m.fla", std::string("fLaC") + c.Lines);
        std::unique_ptr<TQEMTag> tag;
        ASSERT_TRUE(Manager.GetInfo(file, tag)) << c.Lines;
        EXPECT_EQ(tag->Title(), c.Title) << c.Lines;
        EXPECT_EQ(tag->FileName(), file);
        // The string's size is in UTF-8 bytes, to which the 4 magic bytes are added.
        EXPECT_EQ(tag->FileSize(), Int64(4 + std::string(c.Lines).size()));
        EXPECT_EQ(tag->StreamInfo.Codec, u"fLaC");
    }

    std::unique_ptr<TQEMTagsContainer> container;
    // The file still holds the last case of the loop, the lines River, Реки and Rivers, on which
    // the numbers below rest.
    ASSERT_TRUE(Manager.Find(Dir.Path("m.fla"), container));
    EXPECT_EQ(container->GetTagItem(1)->FileName(), Dir.Path("m.fla")); // every tag knows its file
    EXPECT_EQ(container->GetTagItem(2)->StreamInfo.Codec, u"fLaC");
    EXPECT_EQ(container->GetTagsSize(), 6 + 9 + 7); // "River\n", "Реки\n", "Rivers\n" in UTF-8
    // The name comes from the file's extension in capitals, not from the class, which is called
    // TFlac.
    EXPECT_EQ(container->GetFileFormat(), u"FLA");
    EXPECT_EQ(container->GetTagItem(0)->GetTextEncoding(), teAnsi);
    EXPECT_EQ(container->GetTagItem(1)->GetTextEncoding(), teUnicode);
    // The new name has to reach the tags too, since each of them carries its own copy.
    container->Rename(u"/music/n.flac");
    EXPECT_EQ(container->GetTagItem(2)->FileName(), u"/music/n.flac");
}

TEST_F(V3TagsManagerTest, SavingWritesInPlaceOrReplacesTheFileWhole)
{
    const UnicodeString file = Write("s.flac", "fLaCold\naudio");
    // An unusual mode is set before the saves, so a replaced file that got default rights would be
    // noticed.
    chmod(Dir.Native("s.flac").c_str(), 0640);
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(file, container));
    // The cast holds because the class found, Flac, creates a TMagicContainer.
    auto* magic = static_cast<TMagicContainer*>(container.get());

    magic->First->SetTitle(u"new");
    // The new title has as many bytes as the old one, so nothing behind it has to move.
    ASSERT_TRUE(container->SaveChanges());
    EXPECT_EQ(Read("s.flac"), "fLaCnew\naudio");
    magic->First->SetTitle(u"a longer title");
    // Now the text grows from 3 to 14 bytes and the audio moves back. The size becomes 4 + 14 + 1
    // + 5 = 24, and the container has to know it without loading again.
    ASSERT_TRUE(container->SaveChanges());
    EXPECT_EQ(Read("s.flac"), "fLaCa longer title\naudio");
    EXPECT_EQ(container->FileSize(), 24);
    struct stat st {};
    ASSERT_EQ(stat(Dir.Native("s.flac").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the attributes are never cleared
    // One entry in the folder means that no temporary file was left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Native()), {}), 1);
}

TEST_F(V3TagsManagerTest, AFailedSaveKeepsTheOldBytesAndAnswersFalse)
{
    const std::string old = "fLaCtitle\n" + std::string(5000, 'a');
    const UnicodeString file = Write("f.flac", old);
    std::unique_ptr<TQEMTagsContainer> container;
    ASSERT_TRUE(Manager.Find(file, container));
    auto* magic = static_cast<TMagicContainer*>(container.get());
    magic->First->SetTitle(u"other title");

    magic->FailSave = true; // the format raises
    EXPECT_FALSE(container->SaveChanges());
    magic->FailSave = false;
    // The title ends at 9, so the edit claims 9 - 4 + 10000 = 10005 bytes from offset 4 of a file
    // that has 5010.
    magic->OutOfRange = 10000; // an edit past the end
    EXPECT_FALSE(container->SaveChanges());
    EXPECT_EQ(Read("f.flac"), old);
    EXPECT_EQ(container->FileSize(), Int64(old.size()));

    chmod(Dir.Native("f.flac").c_str(), 0440);
    magic->OutOfRange = 0;
    // A user such as root can write in spite of the mode 0440, and the check would then fail for
    // no fault of the code.
    if (access(Dir.Native("f.flac").c_str(), W_OK) != 0) { // rights that honour the read-only mark
        EXPECT_FALSE(container->SaveChanges());
        EXPECT_EQ(Read("f.flac"), old);
    }
    // Deleting works although the file is read-only, because it depends on the rights of the
    // folder.
    std::filesystem::remove(Dir.Native("f.flac"));
    EXPECT_FALSE(container->SaveChanges()); // gone: cannot be opened
}

TEST_F(V3TagsManagerTest, SomeContainersCannotBeSaved)
{
    TBytesStream stream(TBytes{'f', 'L', 'a', 'C', 't', '\n'});
    std::unique_ptr<TQEMTagsContainer> container;
    // The name only helps to choose the format; the container does not take it as a file to save
    // to.
    ASSERT_TRUE(Manager.Find(&stream, container, false, u"x.flac"));
    EXPECT_FALSE(container->SaveChanges()); // no file name

    const UnicodeString wave = Write("w.wav", "RIFFt\n");
    ASSERT_TRUE(Manager.Find(wave, container));
    static_cast<TMagicContainer*>(container.get())->First->SetTitle(u"x");
    EXPECT_FALSE(container->SaveChanges()); // read-only format
    EXPECT_EQ(Read("w.wav"), "RIFFt\n");

    TQEMTagsContainerClass virtualClass{u"TVirtualFormat", nullptr, {tcaVirtual}, u""};
    virtualClass.Create = [&] { return new TMagicContainer(&virtualClass, "VIRT"); };
    // Create only makes the object and assigns the name. Nothing is loaded, so SaveChanges has to
    // refuse it.
    container = TQEMTagsContainer::Create(&virtualClass, wave, 0);
    EXPECT_FALSE(container->Loaded());
    EXPECT_FALSE(container->SaveChanges());
    try {
        container->LoadFromStream(&stream);
        ADD_FAILURE() << "a virtual format loads no stream";
    } catch (const EInvalidOperation& e) {
        // The exception's message is just the class name, with no further text.
        EXPECT_EQ(e.Message(), container->ClassName());
    }
}

TEST(V3TagsManager, TagNamesStaySortedAndUnique)
{
    TQEMTagsManager manager;
    for (const char16_t* name : {u"Vorbis", u"ID3v2", u"APE", u"ID3v1", u"ID3v2", u"ape", u"M4A"})
        manager.RegisterTag(name);
    // Names that differ only in case count as one and the first spelling stays: "ape" adds nothing
    // to "APE", and the seven calls leave five names.
    EXPECT_EQ(manager.TagNames(), (std::vector<UnicodeString>{u"APE", u"ID3v1", u"ID3v2", u"M4A", u"Vorbis"}));
}

TEST(V3TagsManager, IsMadeOnceAndFreedAtShutdown)
{
    TQEMTagsManager* manager = TagsManager();
    EXPECT_EQ(TagsManager(), manager);
    // The manager is freed here, so the pointer above must not be used after this call.
    QEMCoreUnit.Finalize();
}

TEST(V3TagGenres, PublishedList)
{
    // The spellings and the blank after "Top " belong to the list and must not be corrected.
    // Indices run from 0 to 147; beyond either end the name is empty.
    const std::pair<Integer, const char16_t*> names[] = {
        {0, u"Blues"}, {17, u"Rock"}, {60, u"Top "}, {67, u"Psychadelic"}, {85, u"Bebob"},
        {147, u"Synthpop"}, {148, u""}, {-1, u""}};
    for (auto [index, name] : names)
        EXPECT_EQ(GetGenreName(index), name) << index;
    // The search ignores case but compares the whole name, so the blank in "top " is needed and
    // "Top 40" is not found. An empty name gives -1 and no index.
    EXPECT_EQ(FindGenre(u"rock"), 17);
    EXPECT_EQ(FindGenre(u"top "), 60);
    EXPECT_EQ(FindGenre(u"Top 40"), -1);
    EXPECT_EQ(FindGenre(u""), -1);
}

TEST(V3TagText, AnsiFieldsAndLines)
{
    // Blanks and control characters in front are dropped, and the text ends at the next control
    // character, here \x02. Tabs and line ends are kept as part of the text.
    EXPECT_EQ(DecodeAnsiField("  \x01Title\tpart\r\nmore\x02rest  "), u"Title\tpart\r\nmore");
    EXPECT_EQ(DecodeAnsiField("Caf\xE9"), u"Caf\u00E9");
    // The explicit length is needed: without it the string_view would end at the zero byte, and
    // the decoder's own stop there would go untested.
    EXPECT_EQ(DecodeAnsiField(std::string_view("ab\0cd", 5)), u"ab");
    EXPECT_EQ(DecodeAnsiField(" \t "), u"");

    // "\n", "\r\n" and a single "\r" all become "\r\n". The flag decides whether the blanks around
    // each line are removed.
    EXPECT_EQ(NormalizeLines(u" a \nb\r\n c", true), u"a\r\nb\r\nc");
    EXPECT_EQ(NormalizeLines(u" a \rb", false), u" a \r\nb");
    EXPECT_EQ(NormalizeLines(u"", true), u"");
}

} // namespace
} // namespace v3
