/*
 * Checks how file lists, text and configurations are turned into global memory blocks and back,
 * and how such blocks reach the clipboard. Most tests work on a block alone: one function builds
 * it, the raw bytes are compared, and the matching reader takes it apart. Hand-made blocks cover
 * what the writers do not produce, such as ANSI names, bad offsets and missing terminators. The
 * last tests go through the clipboard itself, which the fixture empties before each test. Who
 * frees a block is part of what is tested: the test does for a plain block, and the clipboard call
 * does for one handed to it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <filesystem>
#include <thread>

#include "NUX/Base/NUX.Utils.Clipboard.h"
#include "platform/ole/DragDrop.h"
#include "platform/os/WinErrors.h"
#include "platform/win/ClipboardFormats.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {
// Owns its handle and frees it at the end of the scope. It must not be copied, as both copies
// would free the same block, nor wrap a handle that is passed to ClipboardSetHGlobal.
struct TBlock {
    explicit TBlock(HGLOBAL h) : Handle(h) {}
    explicit TBlock(const TBytes& bytes) : Handle(GlobalAllocCopy(bytes.data(), bytes.size())) {}
    ~TBlock() { GlobalFree(Handle); }
    TBytes Data() const { return GlobalBytes(Handle); }
    HGLOBAL Handle;
};

void Fill(TNUXStringList& list, std::initializer_list<UnicodeString> items)
{
    for (const UnicodeString& s : items)
        list.Add(s);
}

// A plain vector can be compared in one step, which checks count, order and content together.
std::vector<UnicodeString> Items(const TNUXStringList& list)
{
    std::vector<UnicodeString> items;
    for (Integer i = 0; i < list.Count(); ++i)
        items.push_back(list.Strings(i));
    return items;
}

// A DROPFILES header: names at `offset`, wide or ANSI.
TBytes DropHeader(Cardinal offset, bool wide)
{
    // Twenty bytes: the offset of the names at 0, the wide flag at 16, and zeros between them for
    // the drop point and the non-client flag. The offset is stored unchecked, so tests can pass
    // one that is wrong.
    TBytes header(20, 0);
    std::memcpy(header.data(), &offset, 4);
    const Cardinal flag = wide ? 1 : 0;
    std::memcpy(header.data() + 16, &flag, 4);
    return header;
}

class NUXUtilsClipboardTest : public TWindowingTest {
protected:
    void SetUp() override
    {
        TWindowingTest::SetUp();
        StartUnits({&NUXUtilsClipboardUnit});
        // The clipboard content outlives a test, so it is emptied here.
        WindowBackend().Clipboard().SetContent({});
    }
    void TearDown() override
    {
        StopUnits();
        TWindowingTest::TearDown();
    }
    static TBytes Pasted(UINT format)
    {
        EXPECT_TRUE(OpenClipboard(0));
        // The handle belongs to the clipboard, so its bytes are copied out before the clipboard is
        // closed.
        const TBytes bytes = GlobalBytes(GetClipboardData(format));
        CloseClipboard();
        return bytes;
    }
};
} // namespace

TEST_F(NUXUtilsClipboardTest, StartUpRegistersTheFormats)
{
    // Registering a name again returns the number it already has, so equality shows that start-up
    // registered these very names.
    EXPECT_EQ(CF_CONFIG, RegisterClipboardFormat(u"NUX.CFG"));
    EXPECT_EQ(CF_PNG, RegisterClipboardFormat(u"PNG"));
    // Registered formats lie at 0xC000 and above, apart from the predefined ones.
    EXPECT_GE(CF_CONFIG, 0xC000);
    const FORMATETC f = MakeFormatEtc(CF_CONFIG);
    EXPECT_EQ(f.cfFormat, CF_CONFIG);
    EXPECT_EQ(f.ptd, nullptr);
    EXPECT_EQ(f.dwAspect, DVASPECT_CONTENT);
    EXPECT_EQ(f.lindex, -1);
    EXPECT_EQ(f.tymed, TYMED_HGLOBAL);
}

TEST_F(NUXUtilsClipboardTest, FileListBlocks)
{
    struct TCase {
        std::vector<UnicodeString> Names;
        // Size in bytes: a header of 20, two bytes for each character and each name's NUL, and two
        // for the NUL that closes the list. For "a" and "bc" that is 20 + 2 * (2 + 3 + 1) = 32; an
        // empty list has 20 + 2 = 22.
        size_t Size;
    } cases[] = {
        {{}, 22},
        {{u"a", u"bc"}, 32},
        {{u"\u0100x", u"/tmp/\u00e9 f.txt"}, 20 + 2 * (2 + 12 + 2 + 1)}, // a first low byte of 0
    };
    for (const TCase& c : cases) {
        TNUXStringList in;
        for (const UnicodeString& s : c.Names)
            in.Add(s);
        TBlock block(MakeHDROP(&in));
        const TBytes data = block.Data();
        ASSERT_EQ(data.size(), c.Size);
        Cardinal offset = 0, wide = 0;
        std::memcpy(&offset, data.data(), 4);
        std::memcpy(&wide, data.data() + 16, 4);
        EXPECT_EQ(offset, 20u);
        // The flag is written with all bits set, so the full value is compared and not just
        // whether it is nonzero.
        EXPECT_EQ(wide, 0xFFFFFFFFu);
        EXPECT_EQ(data.substr(4, 12), TBytes(12, 0)) << "drop point and non-client flag";
        const size_t nuls = c.Names.empty() ? 2 : 4; // the last name's NUL and the list's
        EXPECT_EQ(data.substr(data.size() - nuls), TBytes(nuls, 0));

        TNUXStringList out;
        // An entry put in beforehand shows that reading adds to the list and does not clear it.
        out.Add(u"kept");
        EXPECT_TRUE(GetFilesFromHDROP(block.Handle, &out));
        std::vector<UnicodeString> expected{u"kept"};
        expected.insert(expected.end(), c.Names.begin(), c.Names.end());
        EXPECT_EQ(Items(out), expected) << "appended";
    }
    TNUXStringList two;
    Fill(two, {u"a", u"bc"});
    TBlock block(MakeHDROP(&two));
    // Each name is followed by a line break, the last one too.
    EXPECT_EQ(GetFilesAsText(block.Handle), u"a\r\nbc\r\n");
}

TEST_F(NUXUtilsClipboardTest, AnsiFileListsAreRead)
{
    // The length of 9 is given because the text holds NULs; without it the view would stop after
    // "one".
    TBlock block(DropHeader(20, false) + Bytes(std::string_view("one\0two\0\0", 9)));
    TNUXStringList out;
    EXPECT_TRUE(GetFilesFromHDROP(block.Handle, &out));
    EXPECT_EQ(Items(out), (std::vector<UnicodeString>{u"one", u"two"}));
}

TEST_F(NUXUtilsClipboardTest, MalformedFileListsGiveNoNames)
{
    const TBytes wideName = StringToUnicodeText(u"name");
    const TBytes blocks[] = {
        Bytes("short"),
        DropHeader(400, true) + wideName + TBytes(2, 0),                // offset past the end
        DropHeader(4, true) + wideName + TBytes(2, 0),                  // offset inside the header
        DropHeader(20, true) + wideName,                                // no closing NUL
        DropHeader(20, true) + StringToUnicodeText(u"ab").substr(0, 5), // cut inside a character
        DropHeader(20, false) + Bytes("unterminated"),
    };
    // A damaged block is refused as a whole: the result is false, the list stays empty and the
    // text form is empty.
    for (const TBytes& bytes : blocks) {
        TBlock block(bytes);
        TNUXStringList out;
        EXPECT_FALSE(GetFilesFromHDROP(block.Handle, &out)) << bytes.size();
        EXPECT_EQ(out.Count(), 0);
        EXPECT_EQ(GetFilesAsText(block.Handle), u"");
    }
    TNUXStringList out;
    Fill(out, {u"kept"});
    // A handle of 0 adds nothing. The result is true here because of the entry that was there
    // before, so it does not mean that names were read.
    EXPECT_TRUE(GetFilesFromHDROP(0, &out)) << "the list is not empty";
    EXPECT_EQ(Items(out), std::vector<UnicodeString>{u"kept"});
}

TEST_F(NUXUtilsClipboardTest, TextBlocks)
{
    // No data gives no block, so a caller has to expect a handle of 0.
    EXPECT_EQ(GlobalAllocFromData("x", 0), 0u);
    TBlock text(MakeUnicodeTextHGlobal(u"h\u00e9llo"));
    // Five characters and a NUL, at two bytes each.
    EXPECT_EQ(text.Data().size(), 12u);
    EXPECT_EQ(GetTextFromHGlobal(text.Handle, true), u"h\u00e9llo");

    // Text ends at the first NUL even when the block goes on; the explicit length keeps the bytes
    // after it in the test data.
    TBlock stops(Bytes(std::string_view("ab\0cd", 5)));
    EXPECT_EQ(GetTextFromHGlobal(stops.Handle, false), u"ab");
    TBlock unterminated(Bytes("abc"));
    EXPECT_EQ(GetTextFromHGlobal(unterminated.Handle, false), u"abc") << "ends with the block";
    // Read as wide text, the bytes 61 62 63 give one character, low byte first: 0x6261. The 63 has
    // no partner.
    EXPECT_EQ(GetTextFromHGlobal(unterminated.Handle, true), u"\u6261") << "the odd byte is dropped";
    EXPECT_EQ(GetTextFromHGlobal(0, true), u"");
}

TEST_F(NUXUtilsClipboardTest, ConfigBlocksRoundTrip)
{
    // Without a configuration there is no block to make.
    EXPECT_EQ(SaveConfigToHGlobal(nullptr), 0u);
    TNUXIniFile* source = New<TNUXIniFile>();
    source->WriteString(u"Target", u"Kind", u"Playlist");
    source->WriteInteger(u"Target", u"Index", 3);
    TBlock block(SaveConfigToHGlobal(source));
    TMemoryStream stream;
    source->SaveToStream(&stream);
    EXPECT_EQ(block.Data().size(), size_t(stream.Size())) << "the stream form, as it is";

    TNUXIniFile* target = New<TNUXIniFile>();
    // A section the source lacks: it must be gone after loading, because a load replaces the
    // content and does not merge into it.
    target->WriteString(u"Old", u"Key", u"gone");
    LoadConfigFromHGlobal(block.Handle, target);
    EXPECT_TRUE(target->Equals(source));
    EXPECT_FALSE(target->ExistsSection(u"Old"));
    LoadConfigFromHGlobal(0, target);
    EXPECT_EQ(target->SectionCount(), 0) << "nil empties it";
    Free(source);
    Free(target);
}

TEST_F(NUXUtilsClipboardTest, PuttingTextAndFilesOnTheClipboard)
{
    ClipboardSetText(u"copied");
    EXPECT_EQ(UnicodeTextToString(Pasted(CF_UNICODETEXT)), u"copied");

    std::string pattern = (std::filesystem::temp_directory_path() / "nux-clipboard-XXXXXX").string();
    // Replaces the X's in place, so the pattern must be writable, and it holds the real folder
    // name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const UnicodeString file = Utf8ToString((folder / "a.txt").string());
    // An empty file is enough, as only its existence matters for ClipboardSetFile.
    std::fclose(std::fopen((folder / "a.txt").c_str(), "w"));

    // The text copied above serves as a witness: if either call emptied the clipboard before
    // checking its path, the text would be lost.
    ClipboardSetFile(Utf8ToString(folder.string()));
    ClipboardSetFile(Utf8ToString((folder / "missing").string()));
    EXPECT_EQ(UnicodeTextToString(Pasted(CF_UNICODETEXT)), u"copied") << "a folder or a missing file changes nothing";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));

    ClipboardSetFile(file);
    std::vector<UnicodeString> files;
    EXPECT_TRUE(ParseDropFiles(Pasted(CF_HDROP), files));
    EXPECT_EQ(files, std::vector<UnicodeString>{file});
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT)) << "the clipboard was emptied";
    std::filesystem::remove_all(folder);
}

TEST_F(NUXUtilsClipboardTest, ABlockTheClipboardDoesNotTakeIsFreed)
{
    // Hand-over between the threads: 1 means the holder has the clipboard open, 2 means it may
    // close it.
    std::atomic<int> step = 0;
    std::thread holder([&] { // holds the clipboard open meanwhile
        EXPECT_TRUE(OpenClipboard(0));
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        CloseClipboard();
    });
    while (step != 1)
        std::this_thread::yield();
    const HGLOBAL block = MakeUnicodeTextHGlobal(u"x");
    // The clipboard is open elsewhere, so the call fails, and it frees the block itself. A caller
    // therefore gives up the handle whatever the result is.
    EXPECT_NE(ClipboardSetHGlobal(CF_UNICODETEXT, block), ERROR_SUCCESS);
    // A freed handle has a size of 0.
    EXPECT_EQ(GlobalSize(block), 0u) << "freed";
    step = 2;
    holder.join();
    // The holder has closed the clipboard by now, so this error comes from the handle of 0.
    EXPECT_NE(ClipboardSetHGlobal(CF_UNICODETEXT, 0), ERROR_SUCCESS);
}
