// Drop targets under drags of this program (a data object and drop source
// of the test's own, driven by real pointer input) and of other programs:
// which target hears what in which order, auto-scroll bands, the files and
// texts read from the drag, and the blocks the routines read and write.
#include "version3/Controls/NUX.DropTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ole/Clipboard.h"
#include "platform/win/ClipboardFormats.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {
namespace {

using TLog = std::vector<std::string>;

// A null list gives an empty result, so callers need not check whether a list was handed out.
std::vector<UnicodeString> Items(const TNUXStringList* AList)
{
    std::vector<UnicodeString> items;
    for (Integer i = 0; AList && i < AList->Count(); ++i)
        items.push_back(AList->GetString(i));
    return items;
}

// Copies the bytes into global memory; whoever receives the block frees it or passes it on.
HGLOBAL BlockOf(const TBytes& ABytes)
{
    return GlobalAllocCopy(ABytes.data(), ABytes.size());
}

// Claims a part of its control.
class TPartTarget : public TNUXDropTarget {
public:
    using TNUXDropTarget::TNUXDropTarget;
    // In the client coordinates of the control; left empty, it stands for the bounds the base
    // class reports.
    TRect Area;
    void GetTargetBounds(TRect& R) override
    {
        if (Area == TRect())
            TNUXDropTarget::GetTargetBounds(R);
        else
            R = Area;
    }
};

// Drops where the left button is released; Esc cancels.
class TButtonDropSource : public TInterfacedObject, public virtual IDropSource {
public:
    // Esc is looked at first, so it cancels even if the button is released at the same moment.
    // Otherwise the drag goes on while the left button is held and drops as soon as it is not.
    HRESULT QueryContinueDrag(BOOL AEscape, DWORD AKeyState) override
    {
        if (AEscape)
            return DRAGDROP_S_CANCEL;
        return (AKeyState & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Puts two targets on one panel 300 pixels high: A claims the rows from 0 to 200 and B those from
// 100 to 300, so they overlap between 100 and 200. Handlers shared by both write the target's name
// and the event to Log, which lets a test check the order across targets. Drags come either from
// this program through DoDragDrop or from outside through DropFromOutside.
class V3DropTargetTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&NUXDropTargetUnit});
        TForm* host = MakeHost(700, 400);
        SourcePanel = New<TTestPanel>(host, TRect{10, 10, 200, 200});
        Panel = New<TScrollPanel>(host, TRect{300, 10, 600, 310});
        // The order matters: B is registered after A and therefore wins where they overlap.
        A = MakeTarget("A", {0, 0, 300, 200});
        B = MakeTarget("B", {0, 100, 300, 300});
        Pump();
    }

    TPartTarget* MakeTarget(const std::string& AName, const TRect& AArea)
    {
        auto* target = New<TPartTarget>(Host);
        target->SetName(UnicodeString(AName.begin(), AName.end()));
        target->Area = AArea;
        target->SetOnEnter(TNotifyEvent(this, &V3DropTargetTest::Entered));
        target->SetOnLeave(TNotifyEvent(this, &V3DropTargetTest::Left));
        target->SetOnOver(TNUXDropTargetOverEvent(this, &V3DropTargetTest::Over));
        target->SetOnDrop(TNUXDropTargetDropEvent(this, &V3DropTargetTest::Dropped));
        // Comes last, so the area and the handlers are in place before the target can hear a drag.
        target->SetTarget(Panel);
        return target;
    }
    static std::string NameOf(TObject* Sender) { return StringToUtf8(static_cast<TComponent*>(Sender)->Name()); }
    void Entered(TObject* Sender) { Log.push_back(NameOf(Sender) + " enter"); }
    void Left(TObject* Sender) { Log.push_back(NameOf(Sender) + " leave"); }
    // Always offers a hint, and leaves it to AllowOver whether the drop is accepted. It does not
    // log, since the number of moves is not what the tests check.
    void Over(TObject*, TShiftState, const TPoint&, UnicodeString& Hint, bool& Allow, TNUXDropAction&)
    {
        Hint = u"Drop here";
        Allow = AllowOver;
    }
    // Reads the files while the drop is still being answered, when the drag's data is at hand, and
    // keeps a copy for the checks that follow.
    void Dropped(TObject* Sender, TShiftState, const TPoint& P, TNUXDropAction Action)
    {
        auto* target = static_cast<TNUXDropTarget*>(Sender);
        Log.push_back(NameOf(Sender) + " drop");
        DropPoint = P;
        DropAction = Action;
        TNUXStringList* files = nullptr;
        GotFiles = target->GetFiles(files);
        // Items takes a null list too, so a drop without files leaves DroppedFiles empty instead
        // of showing those of an earlier drop.
        DroppedFiles = Items(files);
        Free(files);
    }

    // The point is given in the panel's client coordinates; the result is the effect the foreign
    // program is told, 0 if nothing was taken.
    DWORD DropFromOutside(TPoint AClient, std::vector<TClipboardItem> AItems, DWORD AAllowed = DROPEFFECT_COPY)
    {
        const TPoint at = Panel->ClientToScreen(AClient);
        return Headless().DropFromOutside(Panel->Handle(), POINT{at.X, at.Y}, std::move(AItems), AAllowed);
    }
    void MoveOver(TControl* AControl, TPoint AClient)
    {
        MoveTo(AControl->ClientToScreen(AClient));
    }

    TTestPanel* SourcePanel = nullptr;
    TScrollPanel* Panel = nullptr;
    TPartTarget* A = nullptr;
    TPartTarget* B = nullptr;
    TLog Log;
    bool AllowOver = true;
    TPoint DropPoint;
    // Starts at an action that no test expects, so finding daCopy shows that the drop handler ran.
    TNUXDropAction DropAction = daLink;
    bool GotFiles = false;
    std::vector<UnicodeString> DroppedFiles;
};

TEST_F(V3DropTargetTest, TheLastRegisteredTargetUnderThePointerWinsAndLeavesAfterItsDrop)
{
    TComPtr<IDataObject> data(New<TDataObject>());
    FORMATETC format;
    format.cfFormat = CF_HDROP;
    STGMEDIUM medium;
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = BlockOf(MakeDropFiles({u"/tmp/a.txt"}));
    // The last argument passes the ownership of the medium to the data object, so the block is not
    // freed here.
    ASSERT_EQ(data->SetData(&format, &medium, true), S_OK);
    TComPtr<IDropSource> source(New<TButtonDropSource>());

    // The button must be down and the moves queued before DoDragDrop, which blocks and takes its
    // input from that queue until the release.
    MoveOver(SourcePanel, {50, 50});
    Headless().PressButton();
    Pump();
    MoveOver(Panel, {100, 40});  // enters the window
    MoveOver(Panel, {100, 50});  // A alone
    MoveOver(Panel, {100, 150}); // both: B came later
    MoveOver(Panel, {100, 250}); // B alone
    MoveOver(Panel, {110, 60});  // A again
    Headless().ReleaseButton();
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(DoDragDrop(data.Get(), source.Get(), DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);

    // At 150 both targets contain the pointer and B is entered. Each change of target logs the
    // leave before the next enter, and A is still told to leave after its drop.
    EXPECT_EQ(Log, (TLog{"A enter", "A leave", "B enter", "B leave", "A enter", "A drop", "A leave"}));
    EXPECT_EQ(DropPoint, (TPoint{110, 60})) << "client coordinates";
    EXPECT_EQ(DropAction, daCopy);
    EXPECT_EQ(DroppedFiles, std::vector<UnicodeString>{u"/tmp/a.txt"});
    // The source allowed copying and moving; the target settled on copying, and the source is told
    // so.
    EXPECT_EQ(effect, DROPEFFECT_COPY);
}

TEST_F(V3DropTargetTest, ATargetThatRefusesGetsNoDropAndTheDragNoEffect)
{
    AllowOver = false;
    EXPECT_EQ(DropFromOutside({20, 20}, {{FormatUnicodeText, StringToUnicodeText(u"x")}}), 0u);
    EXPECT_EQ(Log, (TLog{"A enter", "A leave"}));
    const TPoint off = Panel->ClientToScreen({20, 20});
    // Over sets a hint text even when it refuses. Finding the panel itself 30 pixels right of and
    // below the pointer shows that no hint window covers it.
    EXPECT_EQ(FindVCLWindow(TPoint{off.X + 30, off.Y + 30}), Panel) << "no hint window shown beside the cursor";
}

TEST_F(V3DropTargetTest, HoldingADragNearTheTopOrBottomScrollsByTheBandsSpeed)
{
    // A would share the panel with B; without it, B alone answers at each height.
    Free(A);
    B->Area = TRect(); // the whole panel, 300 high
    // Five pixels from either edge the panel scrolls by four lines, at 12 from the top or 14 from
    // the bottom by one, and in the middle not at all.
    struct TCase {
        Integer Y;
        std::vector<WPARAM> Scrolls;
    } cases[] = {
        {5, std::vector<WPARAM>(4, SB_LINEUP)},
        {12, {SB_LINEUP}},
        {150, {}},
        {286, {SB_LINEDOWN}},
        {295, std::vector<WPARAM>(4, SB_LINEDOWN)},
    };
    for (const TCase& c : cases) {
        // The panel collects its scroll messages over all drags, so each case starts from an empty
        // list.
        Panel->Scrolls.clear();
        DropFromOutside({10, c.Y}, {{FormatUnicodeText, StringToUnicodeText(u"x")}});
        EXPECT_EQ(Panel->Scrolls, c.Scrolls) << c.Y;
    }

    struct TScrollHandler {
        std::vector<Integer> Speeds;
        // Receives the speed as one signed number, negative for upwards: the four SB_LINEUP
        // messages of the first case arrive here as a single -4.
        void Scroll(TObject*, const TPoint&, Integer ASpeed, bool& AHandled)
        {
            Speeds.push_back(ASpeed);
            // Tells the target that the scrolling is done, so it sends the panel no messages of
            // its own.
            AHandled = true;
        }
    } handler;
    B->SetOnScroll(TNUXDropTargetScrollEvent(&handler, &TScrollHandler::Scroll));
    Panel->Scrolls.clear();
    DropFromOutside({10, 5}, {{FormatUnicodeText, StringToUnicodeText(u"x")}});
    EXPECT_EQ(handler.Speeds, std::vector<Integer>{-4});
    EXPECT_TRUE(Panel->Scrolls.empty()) << "a handled scroll is left alone";
}

TEST_F(V3DropTargetTest, FilesAndUrlTextsDroppedFromAnotherProgram)
{
    const std::vector<UnicodeString> files{u"/tmp/a b.txt", u"/home/\u00e9.png"};
    // At height 250 only B is under the pointer. Both effects are allowed and copying is chosen.
    EXPECT_EQ(DropFromOutside({20, 250}, {{FormatHDrop, MakeDropFiles(files)}}, DROPEFFECT_COPY | DROPEFFECT_MOVE),
              DROPEFFECT_COPY);
    EXPECT_EQ(Log, (TLog{"B enter", "B drop", "B leave"}));
    EXPECT_EQ(DroppedFiles, files);

    struct TCase {
        std::vector<TClipboardItem> Items;
        bool AllowURLs;
        bool Got;
        std::vector<UnicodeString> Files;
    } cases[] = {
        {{{FormatUnicodeText, StringToUnicodeText(u"https://a.example/1")}}, true, true, {u"https://a.example/1"}},
        {{{FormatUnicodeText, StringToUnicodeText(u"https://a.example/1")}}, false, false, {}},
        {{{FormatUnicodeText, StringToUnicodeText(u"a.example://x")}}, true, false, {}},
        {{{FormatUnicodeText, StringToUnicodeText(u"plain text")}}, true, false, {}},
        // An empty file list: the URL rule is not tried.
        {{{FormatHDrop, MakeDropFiles({})}, {FormatUnicodeText, StringToUnicodeText(u"http://a.example/")}},
         true, false, {}},
        {{{FormatHDrop, TBytes(30, 1)}}, true, false, {}},
    };
    for (const TCase& c : cases) {
        // Only B needs the setting, as each of these drops lands at height 250, below A's area.
        B->SetAllowReturnURLAsFiles(c.AllowURLs);
        DropFromOutside({20, 250}, c.Items);
        EXPECT_EQ(GotFiles, c.Got) << StringToUtf8(c.Items[0].Format);
        EXPECT_EQ(DroppedFiles, c.Files) << StringToUtf8(c.Items[0].Format);
    }
}

TEST_F(V3DropTargetTest, AWindowMadeAnewStaysATargetAndAFreedTargetLetsItGo)
{
    // Gives the panel a new window handle; the targets must be registered for the new window
    // without being set again.
    Panel->RecreateWnd();
    Pump();
    EXPECT_EQ(DropFromOutside({20, 20}, {{FormatUnicodeText, StringToUnicodeText(u"x")}}), DROPEFFECT_COPY);
    EXPECT_EQ(Log, (TLog{"A enter", "A drop", "A leave"}));
    Free(A);
    Free(B);
    // The hook belongs to the control's targets together, so it is gone only once the last of them
    // has been freed.
    EXPECT_EQ(TNUXDropTargetHookManager::Find(Panel), nullptr);
    EXPECT_EQ(DropFromOutside({20, 20}, {{FormatUnicodeText, StringToUnicodeText(u"x")}}), 0u);
}

TEST_F(V3DropTargetTest, ADropThatFreesItsControlEndsTheDragSafely)
{
    // The control goes with its window's last targets and their hook while
    // the hook is still answering the drop.
    struct TFreeOnDrop {
        // Freed and set to null by the handler, which lets the test see that the drop really took
        // the control away.
        TControl* Control;
        void Drop(TObject*, TShiftState, const TPoint&, TNUXDropAction) { FreeAndNil(Control); }
    } freer{Panel};
    // Keeps the fixture's logging handler, so it can be put back once the freeing one has done its
    // work.
    const TNUXDropTargetDropEvent logged = A->OnDrop();
    A->SetOnDrop(TNUXDropTargetDropEvent(&freer, &TFreeOnDrop::Drop));
    EXPECT_EQ(DropFromOutside({20, 20}, {{FormatUnicodeText, StringToUnicodeText(u"x")}}), DROPEFFECT_COPY);
    // The handler has already freed the panel, so the fixture's pointer would dangle.
    Panel = nullptr;
    EXPECT_EQ(freer.Control, nullptr);
    // Freeing the control clears the reference in both targets, also in B, which had no part in
    // the drop.
    EXPECT_EQ(A->Target(), nullptr);
    EXPECT_EQ(B->Target(), nullptr);

    A->SetOnDrop(logged);
    A->SetTarget(SourcePanel);
    // Drops what A logged on the panel before it was freed.
    Log.clear();
    const TPoint at = SourcePanel->ClientToScreen({20, 20});
    EXPECT_EQ(Headless().DropFromOutside(SourcePanel->Handle(), POINT{at.X, at.Y},
                                         {{FormatUnicodeText, StringToUnicodeText(u"x")}}, DROPEFFECT_COPY),
              DROPEFFECT_COPY);
    EXPECT_EQ(Log, (TLog{"A enter", "A drop", "A leave"})) << "a target moved to another control hears drags there";
}

// --- Blocks ------------------------------------------------------------------------------------

TBytes DropFilesHeader(Cardinal AOffset, bool AWide)
{
    // The header of a file list has 20 bytes: the offset to the names in the first four, and at
    // byte 16 the flag for wide characters. The bytes in between stay zero.
    TBytes block(20, 0);
    std::memcpy(block.data(), &AOffset, 4);
    block[16] = AWide ? 1 : 0;
    return block;
}

TEST_F(V3DropTargetTest, DropFileBlocksAreReadWithinTheirSize)
{
    const TBytes good = MakeDropFiles({u"/a", u"/b"});
    TBytes ansi = DropFilesHeader(20, false);
    // The first zero ends the name and the second the list.
    ansi += TBytes{0xC0, 0xE1, 0, 0}; // "Аб" in page 1251
    TBytes unterminated = DropFilesHeader(20, true);
    // The name starts right after the header and has no closing zero, so reading on would leave
    // the 24 bytes of the block.
    unterminated += TBytes{'/', 0, 'x', 0};
    // Offset 4096 lies past a block of 28 bytes and offset 4 inside the 20-byte header; both are
    // refused before a name is read. A list without names also answers false.
    struct TCase {
        const char* What;
        TBytes Block;
        bool Read;
        std::vector<UnicodeString> Files;
    } cases[] = {
        {"wide names", good, true, {u"/a", u"/b"}},
        {"8-bit names in the library's page", ansi, true, {u"\u0410\u0431"}},
        {"an offset past the block", DropFilesHeader(4096, true) + TBytes(8, 'a'), false, {}},
        {"an offset inside the header", DropFilesHeader(4, true) + TBytes{'/', 0, 0, 0, 0, 0}, false, {}},
        {"a name running past the block", unterminated, false, {}},
        {"a block shorter than its header", TBytes(12, 0), false, {}},
        {"an empty list", MakeDropFiles({}), false, {}},
    };
    const Cardinal page = DefaultCodePage;
    // Eight-bit names are converted with this global setting, so it is fixed for the loop and put
    // back afterwards for other tests.
    DefaultCodePage = 1251;
    for (const TCase& c : cases) {
        const HGLOBAL block = BlockOf(c.Block);
        TNUXStringList files;
        EXPECT_EQ(DropFilesToList(block, &files), c.Read) << c.What;
        EXPECT_EQ(Items(&files), c.Files) << c.What;
        // DropFilesToList only reads the block, which remains the caller's to free.
        GlobalFree(block);
    }
    DefaultCodePage = page;

    TNUXStringList names;
    names.Add(u"/tmp/x y");
    names.Add(u"/z");
    const HGLOBAL block = FilesToDropFiles(&names);
    EXPECT_EQ(GlobalBytes(block), MakeDropFiles({u"/tmp/x y", u"/z"}));
    // The names are joined by line breaks with none after the last, unlike the text of a string
    // list.
    EXPECT_EQ(DropFilesToText(block), u"/tmp/x y\r\n/z");
    GlobalFree(block);
}

TEST_F(V3DropTargetTest, TextBlocksEndAtTheirFirstZeroOrTheirSize)
{
    // The first text stops at its zero although a c follows; the second has no zero and stops at
    // the end of the block. The three wide bytes hold one whole character, so the half one after
    // it is dropped.
    struct TCase {
        TBytes Block;
        bool Wide;
        UnicodeString Text;
    } cases[] = {
        {{'a', 'b', 0, 'c'}, false, u"ab"},
        {{'a', 'b', 'c'}, false, u"abc"},
        {{'a', 0, 'b', 0}, true, u"ab"},
        {{'a', 0, 'b'}, true, u"a"},
        {{}, false, u""},
    };
    for (const TCase& c : cases) {
        const HGLOBAL block = BlockOf(c.Block);
        EXPECT_EQ(GlobalToText(block, c.Wide), c.Text) << StringToUtf8(c.Text);
        GlobalFree(block);
    }
    const HGLOBAL text = GlobalAllocText(u"hi");
    // Two bytes for each character, low byte first, and a wide zero at the end: six bytes for
    // "hi".
    EXPECT_EQ(GlobalBytes(text), (TBytes{'h', 0, 'i', 0, 0, 0}));
    GlobalFree(text);
}

TEST_F(V3DropTargetTest, OnlyAFileThatExistsGoesToTheClipboard)
{
    // Known contents, so the next check can tell that a missing file leaves the clipboard as it
    // was.
    SetClipboardText(u"before");
    CopyFileToClipboard(u"/nonexistent/file.txt");
    EXPECT_EQ(ClipboardText(), u"before");
    const std::string path = ::testing::TempDir() + "v3-clipboard-file.txt";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before it is copied.
    std::ofstream(path) << "x";
    const UnicodeString name = Utf8ToString(path);
    CopyFileToClipboard(name);
    TNUXStringList files;
    ASSERT_TRUE(OpenClipboard(0));
    // Read while the clipboard is open; the block belongs to the clipboard, so the test does not
    // free it.
    EXPECT_TRUE(DropFilesToList(GetClipboardData(CF_HDROP), &files));
    CloseClipboard();
    EXPECT_EQ(Items(&files), std::vector<UnicodeString>{name});
    std::remove(path.c_str());
}

} // namespace
} // namespace v3
