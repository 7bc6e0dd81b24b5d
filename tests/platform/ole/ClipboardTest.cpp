/*
 * Exercises the clipboard as a program sees it, through the Win32 calls and through OLE data
 * objects, on top of the store held by the window backend. Tests write through one side and read
 * through the other: data set by the API is looked up in the store by format name, and content
 * placed straight into the store plays the part of another program. Win32 changes are gathered
 * between opening and closing and reach the store at the close, while OleSetClipboard renders its
 * object at once. OLE calls need OleInitialize on the calling thread, which the fixture does for
 * the test's own thread.
 */
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/ole/Clipboard.h"
#include "platform/ole/DragDrop.h"
#include "platform/win/ClipboardFormats.h"
#include "tests/platform/win/WindowingTestSupport.h"
#include "tests/support/TestBytes.h"

namespace {
// Each call makes a new block with its own copy of the bytes, ready to be handed to
// SetClipboardData.
HGLOBAL Block(const TBytes& bytes) { return GlobalAllocCopy(bytes.data(), bytes.size()); }

class ClipboardTest : public TWindowingTest {
protected:
    // The base comes first because the store is reached through the window backend. Emptying the
    // store keeps content from an earlier test out of the format lists compared here.
    void SetUp() override
    {
        TWindowingTest::SetUp();
        OleInitialize(nullptr);
        Store().SetContent({});
    }
    void TearDown() override
    {
        // Balances the call in SetUp, and runs before the base takes down what it set up.
        OleUninitialize();
        TWindowingTest::TearDown();
    }
    static IClipboardStore& Store() { return WindowBackend().Clipboard(); }
    // Reads the store directly, without opening the clipboard, so it shows what was really handed
    // over and not what the API makes from it.
    static TBytes Stored(const UnicodeString& format)
    {
        TBytes data;
        Store().GetData(format, data);
        return data;
    }
    // What GetClipboardData gives, as bytes.
    static TBytes Pasted(UINT format)
    {
        EXPECT_TRUE(OpenClipboard(0));
        // Copied while the clipboard is still open, because the handle belongs to the clipboard
        // and is not freed here. The function closes the clipboard itself, so a caller that had it
        // open would lose it.
        const TBytes bytes = GlobalBytes(GetClipboardData(format));
        CloseClipboard();
        return bytes;
    }
};
} // namespace

TEST_F(ClipboardTest, GlobalMemoryBlocks)
{
    const HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 3);
    ASSERT_NE(mem, 0u);
    EXPECT_EQ(GlobalSize(mem), 3u);
    auto* p = static_cast<Byte*>(GlobalLock(mem));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(TBytes(p, 3), TBytes(3, 0)) << "zero-filled";
    p[1] = 7;
    EXPECT_EQ(GlobalLock(mem), p) << "the bytes stay where they are";
    // The result tells whether the block is still locked: two locks were taken, so the first
    // unlock gives true and the second false.
    EXPECT_TRUE(GlobalUnlock(mem)) << "locked twice";
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GlobalBytes(mem), TBytes({0, 7, 0}));
    // Success is 0 and failure gives the handle back, which is why the second call returns mem.
    EXPECT_EQ(GlobalFree(mem), 0u);
    EXPECT_EQ(GlobalFree(mem), mem) << "a freed handle is unknown";
    EXPECT_EQ(GlobalLock(mem), nullptr);
    EXPECT_EQ(GlobalSize(mem), 0u);
    EXPECT_EQ(GlobalAllocCopy("x", 0), 0u);
}

TEST_F(ClipboardTest, RegisteredFormatsKeepTheirNumbers)
{
    const UINT cfg = RegisterClipboardFormat(u"NUX.CFG");
    // Registered formats are numbered from 0xC000 up, clear of the standard ones. A standard name
    // gives its standard number instead of a new one.
    EXPECT_GE(cfg, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat(u"nux.cfg"), cfg) << "names ignore case";
    EXPECT_NE(RegisterClipboardFormat(u"PNG"), cfg);
    EXPECT_EQ(RegisterClipboardFormat(u"CF_HDROP"), CF_HDROP);
    EXPECT_EQ(RegisterClipboardFormat(u""), 0u);

    char16_t name[8];
    // The result counts characters without the terminator: seven fit exactly in a buffer of 8.
    // With room for 4, three are copied and the terminator still follows.
    EXPECT_EQ(GetClipboardFormatName(cfg, name, 8), 7);
    EXPECT_EQ(UnicodeString(name), u"NUX.CFG");
    EXPECT_EQ(GetClipboardFormatName(cfg, name, 4), 3);
    EXPECT_EQ(UnicodeString(name), u"NUX");
    EXPECT_EQ(GetClipboardFormatName(CF_UNICODETEXT, name, 8), 0) << "standard formats have no registered name";
    // The number lies in the registered range, but no name was registered under it.
    EXPECT_EQ(GetClipboardFormatName(0xFFFF, name, 8), 0);
    EXPECT_EQ(ClipboardFormatToName(CF_UNICODETEXT), u"CF_UNICODETEXT");
}

TEST_F(ClipboardTest, TextGoesThroughTheDisplaysStore)
{
    // Taken before the call that fails, so the later comparisons also show that a refused
    // SetClipboardData does not count as a change.
    const DWORD before = GetClipboardSequenceNumber();
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, Block(StringToUnicodeText(u"x"))), 0u) << "not open";
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    const HGLOBAL text = Block(StringToUnicodeText(u"H\u00e9llo"));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, text), text);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, 0), 0u) << "no rendering later";
    EXPECT_EQ(GetClipboardSequenceNumber(), before) << "the store gets the content when it is closed";
    ASSERT_TRUE(CloseClipboard());
    // Emptying and setting together count as one change, made at the close.
    EXPECT_EQ(GetClipboardSequenceNumber(), before + 1);
    EXPECT_EQ(Store().Formats(), std::vector<UnicodeString>{u"CF_UNICODETEXT"});
    EXPECT_EQ(Stored(u"CF_UNICODETEXT"), StringToUnicodeText(u"H\u00e9llo"));

    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // Only the Unicode text is in the store, as the format list above shows; the ANSI form is
    // derived when asked for.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << "made from the Unicode text";
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
    EXPECT_EQ(Pasted(CF_UNICODETEXT), StringToUnicodeText(u"H\u00e9llo"));
    // The é is one byte, E9, in the ANSI text, so five characters and the terminator make 6 bytes.
    EXPECT_EQ(Pasted(CF_TEXT), Bytes(std::string_view("H\xE9llo\0", 6)));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), 0u) << "closed";

    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, Block(Bytes(std::string_view("ab\0", 3))));
    CloseClipboard();
    EXPECT_EQ(Stored(u"CF_UNICODETEXT"), StringToUnicodeText(u"ab")) << "ANSI text is kept as Unicode";
}

TEST_F(ClipboardTest, PngBytesAndPrivateFormats)
{
    const UINT png = RegisterClipboardFormat(u"PNG"), cfg = RegisterClipboardFormat(u"NUX.CFG");
    const TBytes image = Bytes("\x89PNG\r\n\x1a\n-pixels-");
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(png, Block(image));
    SetClipboardData(cfg, Block(Bytes("[A]\r\n")));
    // The second block under the same format takes the place of the first: the list still has one
    // entry for it, after PNG.
    SetClipboardData(cfg, Block(Bytes("[B]\r\n")));
    CloseClipboard();
    EXPECT_EQ(Store().Formats(), (std::vector<UnicodeString>{u"PNG", u"NUX.CFG"})) << "set again: replaced";
    EXPECT_EQ(Pasted(png), image);
    EXPECT_EQ(Pasted(cfg), Bytes("[B]\r\n"));

    // Formats of another program arrive under their names, known or not.
    Store().SetContent({{u"Other.Private", Bytes("o")}});
    // Registered only after the content has arrived: the number is tied to the stored data by
    // name, so the order does not matter.
    const UINT other = RegisterClipboardFormat(u"Other.Private");
    EXPECT_TRUE(IsClipboardFormatAvailable(other));
    // SetContent replaces everything, so the formats set earlier in the test are gone.
    EXPECT_FALSE(IsClipboardFormatAvailable(png));
    EXPECT_EQ(Pasted(other), Bytes("o"));
}

TEST_F(ClipboardTest, OneThreadAtATimeHasItOpen)
{
    ASSERT_TRUE(OpenClipboard(0));
    EXPECT_TRUE(OpenClipboard(0)) << "the same thread again";
    // Starts as true, so that the false expected below can only come from the other thread's call.
    BOOL opened = true;
    std::thread([&] { opened = OpenClipboard(0); }).join();
    EXPECT_FALSE(opened);
    // One close undoes both opens of this thread; otherwise the other thread could not open it
    // next.
    CloseClipboard();

    // Steps the two threads in turn: 1 means the other thread has tried to open, 2 lets it close.
    // As the variable is atomic, the value of opened written before step 1 can be read here after
    // the wait.
    std::atomic<int> step = 0;
    std::thread other([&] {
        opened = OpenClipboard(0);
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        // Closed by the thread that opened it, once this thread has made its attempts.
        CloseClipboard();
    });
    while (step != 1)
        std::this_thread::yield();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(OpenClipboard(0));
    EXPECT_EQ(OleSetClipboard(TComPtr<IDataObject>(New<TDataObject>()).Get()), CLIPBRD_E_CANT_OPEN) << "nor OLE";
    step = 2;
    other.join();
    EXPECT_FALSE(CloseClipboard()) << "not open";
}

TEST_F(ClipboardTest, BitmapsTravelAsDibs)
{
    BITMAPINFO info;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    // A negative height makes the rows run from the top down, so the four pixels lie in memory in
    // reading order.
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(0, &info, 0, &bits);
    ASSERT_NE(bitmap, 0u);
    const uint32_t pixels[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00123456};
    std::memcpy(bits, pixels, sizeof pixels);
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(CF_BITMAP, bitmap);
    CloseClipboard();
    // The bitmap handle itself is not stored; its pixels are, as a DIB, and CF_BITMAP is offered
    // from that.
    EXPECT_EQ(Store().Formats(), std::vector<UnicodeString>{u"CF_DIB"});
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));

    ASSERT_TRUE(OpenClipboard(0));
    const HBITMAP pasted = HBITMAP(GetClipboardData(CF_BITMAP));
    ASSERT_NE(pasted, 0u);
    // Asking twice gives the same handle, which stays the clipboard's, so the test reads it before
    // closing and does not delete it.
    EXPECT_EQ(HBITMAP(GetClipboardData(CF_BITMAP)), pasted) << "the clipboard keeps its own";
    DIBSECTION section;
    ASSERT_EQ(GetObject(pasted, sizeof section, &section), int(sizeof section));
    ASSERT_EQ(section.dsBm.bmWidth, 2);
    ASSERT_EQ(std::abs(section.dsBm.bmHeight), 2);
    // The top byte is masked out because only the colours have to survive. Comparing by index also
    // requires the rows to come back in the order of the source.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(static_cast<const uint32_t*>(section.dsBm.bmBits)[i] & 0xFFFFFF, pixels[i]) << i;
    CloseClipboard();
}

TEST_F(ClipboardTest, DataObjectsAreRenderedOntoTheClipboard)
{
    const UINT cfg = RegisterClipboardFormat(u"NUX.CFG");
    TComPtr<IDataObject> data(New<TDataObject>());
    FORMATETC text{CF_UNICODETEXT};
    STGMEDIUM medium;
    ASSERT_EQ(MediumFromBytes(text, StringToUnicodeText(u"hi"), medium), S_OK);
    // The last argument hands the medium over to the object. It comes back as TYMED_NULL, so the
    // variable can be filled again without releasing it.
    ASSERT_EQ(data->SetData(&text, &medium, true), S_OK);
    EXPECT_EQ(medium.tymed, TYMED_NULL) << "released";
    // This format asks for a stream instead of a memory block, so that rendering has to read both
    // kinds of medium.
    FORMATETC config{CLIPFORMAT(cfg), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    ASSERT_EQ(MediumFromBytes(config, Bytes("[S]"), medium), S_OK);
    ASSERT_EQ(medium.tymed, TYMED_ISTREAM);
    ASSERT_EQ(data->SetData(&config, &medium, true), S_OK);

    const DWORD before = GetClipboardSequenceNumber();
    ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
    // Both formats are rendered within one change, so the number rises by one, not by two.
    EXPECT_EQ(GetClipboardSequenceNumber(), before + 1);
    EXPECT_EQ(Store().Formats(), (std::vector<UnicodeString>{u"CF_UNICODETEXT", u"NUX.CFG"}));
    EXPECT_EQ(Stored(u"NUX.CFG"), Bytes("[S]"));
    EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(TComPtr<IDataObject>(New<TDataObject>()).Get()), S_FALSE);

    IDataObject* raw = nullptr;
    ASSERT_EQ(OleGetClipboard(&raw), S_OK);
    TComPtr<IDataObject> pasted;
    // Attach takes over the reference that OleGetClipboard returned, without adding another.
    pasted.Attach(raw);
    EXPECT_EQ(pasted->QueryGetData(&config), S_OK);
    ASSERT_EQ(pasted->GetData(&config, &medium), S_OK);
    TBytes bytes;
    ASSERT_TRUE(BytesFromMedium(medium, bytes));
    EXPECT_EQ(bytes, Bytes("[S]")) << "through a stream";
    ReleaseStgMedium(&medium);
    // The object offers the derived ANSI text as the Win32 calls do, although only Unicode was
    // set.
    FORMATETC ansi{CF_TEXT};
    ASSERT_EQ(pasted->GetData(&ansi, &medium), S_OK);
    EXPECT_EQ(GlobalBytes(medium.hGlobal), Bytes(std::string_view("hi\0", 3)));
    ReleaseStgMedium(&medium);
    FORMATETC absent{CF_HDROP};
    EXPECT_EQ(pasted->GetData(&absent, &medium), DV_E_FORMATETC);

    // Flushing ends the tie to the source object but keeps what was rendered from it.
    EXPECT_EQ(OleFlushClipboard(), S_OK);
    EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_FALSE) << "let go";
    EXPECT_EQ(Store().Formats().size(), 2u) << "the data stays";

    ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
    ASSERT_TRUE(OpenClipboard(0));
    // Emptying through the Win32 calls also makes the object no longer current, even though
    // nothing new is set.
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(OleIsCurrentClipboard(data.Get()), S_FALSE) << "replaced";
    ASSERT_EQ(OleSetClipboard(data.Get()), S_OK);
    ASSERT_EQ(OleSetClipboard(nullptr), S_OK);
    EXPECT_TRUE(Store().Formats().empty()) << "nil empties what was ours";
}

TEST_F(ClipboardTest, FilesOfAnotherProgram)
{
    Store().SetContent({{u"CF_HDROP", MakeDropFiles({u"/tmp/a.txt", u"/tmp/\u00fc.png"})}});
    IDataObject* raw = nullptr;
    ASSERT_EQ(OleGetClipboard(&raw), S_OK);
    TComPtr<IDataObject> pasted;
    pasted.Attach(raw);
    IEnumFORMATETC* list = nullptr;
    ASSERT_EQ(pasted->EnumFormatEtc(DATADIR_GET, &list), S_OK);
    FORMATETC formats[2];
    ULONG fetched = 0;
    // Two entries are asked for and one exists, so the call fills one, reports 1 and returns
    // S_FALSE.
    EXPECT_EQ(list->Next(2, formats, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(formats[0].cfFormat, CF_HDROP);
    // The enumerator is held by a plain pointer, so its reference is given back by hand.
    list->_Release();

    STGMEDIUM medium;
    ASSERT_EQ(pasted->GetData(&formats[0], &medium), S_OK);
    ASSERT_EQ(medium.tymed, TYMED_HGLOBAL);
    // The index 0xFFFFFFFF asks for the number of files. With a valid index and no buffer the
    // result is the length of the name, here 10 without a terminator.
    EXPECT_EQ(DragQueryFile(medium.hGlobal, 0xFFFFFFFF, nullptr, 0), 2u);
    EXPECT_EQ(DragQueryFile(medium.hGlobal, 1, nullptr, 0), 10u);
    char16_t name[8];
    // A buffer of 8 holds seven characters and the terminator, so the name is cut after the dot.
    EXPECT_EQ(DragQueryFile(medium.hGlobal, 1, name, 8), 7u);
    EXPECT_EQ(UnicodeString(name), u"/tmp/\u00fc.");
    EXPECT_EQ(DragQueryFile(medium.hGlobal, 2, name, 8), 0u);
    ReleaseStgMedium(&medium);

    // Seven bytes are shorter than the 20 byte header of a file list. GetData still passes the
    // block on, and it is DragQueryFile that finds no files in it.
    Store().SetContent({{u"CF_HDROP", TBytes(7, 1)}});
    ASSERT_EQ(pasted->GetData(&formats[0], &medium), S_OK) << "the object reads the clipboard as it is now";
    EXPECT_EQ(DragQueryFile(medium.hGlobal, 0xFFFFFFFF, nullptr, 0), 0u) << "a malformed block has no files";
    ReleaseStgMedium(&medium);
}

TEST_F(ClipboardTest, OleNeedsInitializing)
{
    // SetUp has already initialised this thread, so the second call reports S_FALSE. The call
    // after it takes back only this one and leaves the fixture's for TearDown.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE) << "counted";
    OleUninitialize();
    std::thread([] {
        // A new thread starts uninitialised whatever the test's own thread has done, and its first
        // OleInitialize gives S_OK, not S_FALSE.
        EXPECT_EQ(OleSetClipboard(nullptr), CO_E_NOTINITIALIZED);
        EXPECT_EQ(OleInitialize(nullptr), S_OK) << "per thread";
        OleUninitialize();
    }).join();
}
