/*
 * Drives an OLE drop target by calling its drag methods directly with data objects built here,
 * without a real drag. The fixture places a 200 pixel high control in a host window and attaches
 * the target to it. Handlers then count what is fired, and the control counts the scroll messages
 * it gets. Scrolling hangs on a timer, so those tests move the time on with Advance between
 * DragOver and DragLeave. A drag has to be ended with DragLeave or Drop before the next one
 * starts.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ole/Clipboard.h"
#include "platform/ole/DataObject.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Messages.h"
#include "tests/support/TestBytes.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/ORVODropTarget.h"

namespace v2 {
namespace {

TComPtr<IDataObject> DataWith(UINT AFormat, const TBytes& ABytes)
{
    TComPtr<IDataObject> data(New<TDataObject>());
    FORMATETC format{CLIPFORMAT(AFormat)};
    STGMEDIUM medium;
    EXPECT_EQ(MediumFromBytes(format, ABytes, medium), S_OK);
    // The true hands the medium over to the data object, so it must not be released here as well.
    EXPECT_EQ(data->SetData(&format, &medium, true), S_OK);
    return data;
}

// A DROPFILES header: names at AOffset, wide or not.
TBytes DropHeader(Cardinal AOffset, bool AWide)
{
    // The layout is that of the Windows DROPFILES structure: the offset of the names at byte 0 and
    // the wide flag at byte 16. The drop point and the flag between them stay zero.
    TBytes header(20, 0);
    std::memcpy(header.data(), &AOffset, 4);
    const Cardinal wide = AWide ? 1 : 0;
    std::memcpy(header.data() + 16, &wide, 4);
    return header;
}

// Counts the scroll messages the target gets.
class TScrollCounter : public TWinControl {
public:
    using TWinControl::TWinControl;
    Integer Up = 0, Down = 0;

protected:
    void Dispatch(TMessage& Message) override
    {
        // Any scroll code other than a line up is counted as Down.
        if (Message.Msg == WM_VSCROLL)
            ++(LOWORD(Message.WParam) == SB_LINEUP ? Up : Down);
        TWinControl::Dispatch(Message);
    }
};

struct TEvents : TObject {
    Integer Enters = 0, Drops = 0, Leaves = 0, Scrolls = 0;
    std::vector<UnicodeString> Dropped;
    void Enter(TObject*, TShiftState, const TPoint&, Integer&) { ++Enters; }
    void Drop(TObject* Sender, TShiftState, const TPoint&, Integer&)
    {
        ++Drops;
        // The names are copied during the event because the target empties its list once the drop
        // is over.
        TORVOStringListW* files = static_cast<TORVODropTarget*>(Sender)->Files();
        for (Integer i = 0; i < files->Count(); ++i)
            Dropped.push_back(files->GetString(i));
    }
    void Leave(TObject*) { ++Leaves; }
    void Scroll(TObject*) { ++Scrolls; }
};

class V2ORVODropTargetTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&ORVODropTargetUnit});
        MakeHost(400, 300);
        Target = New<TScrollCounter>(Host);
        Target->SetParent(Host);
        // The height of 200 fixes the client rows at 0 to 199, and the edge rows used in the tests
        // depend on it.
        Target->SetBounds(10, 10, 200, 200);
        Pump();
        Drop = New<TORVODropTarget>(Host);
        Drop->SetTarget(Target);
        Drop->OnEnter = TORVODropTargetEvent(&Events, &TEvents::Enter);
        Drop->OnDrop = TORVODropTargetEvent(&Events, &TEvents::Drop);
        Drop->OnLeave = TNotifyEvent(&Events, &TEvents::Leave);
        Drop->OnScroll = TNotifyEvent(&Events, &TEvents::Scroll);
    }
    // The screen point of a client point of the target.
    POINTL At(Integer X, Integer Y) const
    {
        const TPoint p = Target->ClientToScreen({X, Y});
        return {p.X, p.Y};
    }
    // Starts a drag at column 50 that offers copy and move, and returns the effect the target
    // chose.
    DWORD Enter(IDataObject* AData, Integer Y)
    {
        DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
        EXPECT_EQ(Drop->DragEnter(AData, 0, At(50, Y), &effect), S_OK);
        return effect;
    }
    // Ends the drag at the given row with copy as the one effect on offer.
    DWORD DropAt(IDataObject* AData, Integer Y)
    {
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(Drop->Drop(AData, 0, At(50, Y), &effect), S_OK);
        return effect;
    }

    TScrollCounter* Target = nullptr;
    TORVODropTarget* Drop = nullptr;
    TEvents Events;
};

TEST_F(V2ORVODropTargetTest, EffectsFollowTheEdgeBands)
{
    TComPtr<IDataObject> files = DataWith(CF_HDROP, MakeDropFiles({u"/srv/a.png"}));
    struct TCase {
        Integer Y;
        DWORD Effect;
    };
    // 0x80000001 is DROPEFFECT_SCROLL together with DROPEFFECT_COPY. The rows 0 to 15 and 185 to
    // 199 ask for scrolling, and 16 to 184 give a plain copy.
    for (const TCase c : {TCase{0, 0x80000001}, TCase{15, 0x80000001}, TCase{16, 1}, TCase{100, 1}, TCase{184, 1},
                          TCase{185, 0x80000001}, TCase{199, 0x80000001}}) {
        EXPECT_EQ(Enter(files.Get(), c.Y), c.Effect) << c.Y;
        DWORD effect = DROPEFFECT_COPY;
        EXPECT_EQ(Drop->DragOver(0, At(50, c.Y), &effect), S_OK);
        EXPECT_EQ(effect, c.Effect) << c.Y;
        // Closes the drag, so the seven rows add up to seven OnEnter and seven OnLeave calls.
        Drop->DragLeave();
    }
    EXPECT_EQ(Events.Enters, 7);
    EXPECT_EQ(Events.Leaves, 7);
}

TEST_F(V2ORVODropTargetTest, HeldNearAnEdgeTheTargetScrollsEvery50Milliseconds)
{
    TComPtr<IDataObject> files = DataWith(CF_HDROP, MakeDropFiles({u"/srv/a.png"}));
    struct TCase {
        Integer Y;
        Integer Up, Down;
    };
    // Nearer the edge one tick scrolls further: row 5 sends five line messages and row 12 just
    // one, with rows 195 and 190 as their mirror at the bottom.
    for (const TCase c : {TCase{5, 5, 0}, TCase{12, 1, 0}, TCase{190, 0, 1}, TCase{195, 0, 5}, TCase{100, 0, 0}}) {
        Target->Up = Target->Down = 0;
        Enter(files.Get(), c.Y);
        DWORD effect = DROPEFFECT_COPY;
        Drop->DragOver(0, At(50, c.Y), &effect);
        // One timer period passes, so the counts are those of a single tick.
        Advance(50);
        EXPECT_EQ(Target->Up, c.Up) << c.Y;
        EXPECT_EQ(Target->Down, c.Down) << c.Y;
        Advance(50);
        EXPECT_EQ(Target->Up, 2 * c.Up) << "again at the next tick, " << c.Y;
        Drop->DragLeave();
        // Two more periods without a drag must add nothing.
        Advance(100);
        EXPECT_EQ(Target->Up, 2 * c.Up) << "the timer stops with the drag";
    }

    // With the list-scroll flag the owner hears it instead.
    std::vector<std::pair<TORVODropTargetScrollKind, Integer>> reports;
    struct TListener : TObject {
        decltype(reports)* Out;
        void Scroll(TObject*, TORVODropTargetScrollKind AKind, Integer AAccel) { Out->push_back({AKind, AAccel}); }
    } listener;
    listener.Out = &reports;
    Drop->ListScroll = true;
    Drop->OnListScroll = TORVODropTargetScroll(&listener, &TListener::Scroll);
    // Clears the count of the loop above, so the zero expected below shows that the control itself
    // gets no scroll message in this mode.
    Target->Up = 0;
    Enter(files.Get(), 3);
    DWORD effect = DROPEFFECT_COPY;
    Drop->DragOver(0, At(50, 3), &effect);
    Advance(50);
    EXPECT_EQ(Target->Up, 0);
    // A tick gives a single report that carries the speed, 5 at row 3, instead of five separate
    // calls.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, tskUp);
    EXPECT_EQ(reports[0].second, 5);
    Drop->DragLeave();
}

TEST_F(V2ORVODropTargetTest, TextIsIgnoredAndADropWithoutOnDropTakesNothing)
{
    // The length is given because the literal holds zero bytes: the letter a in UTF-16 and its
    // terminator.
    TComPtr<IDataObject> text = DataWith(CF_UNICODETEXT, Bytes(std::string_view("a\0\0\0", 4)));
    EXPECT_EQ(Enter(text.Get(), 100), DROPEFFECT_NONE);
    EXPECT_EQ(Events.Enters, 0);
    DWORD effect = DROPEFFECT_COPY;
    // After a refused DragEnter the target keeps refusing: S_FALSE, and the offered copy is taken
    // back.
    EXPECT_EQ(Drop->DragOver(0, At(50, 100), &effect), S_FALSE);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(DropAt(text.Get(), 100), DROPEFFECT_NONE);

    TComPtr<IDataObject> files = DataWith(CF_HDROP, MakeDropFiles({u"/srv/a.png"}));
    // The files themselves are acceptable, so the effect of none below comes from the missing
    // handler alone.
    Drop->OnDrop = {};
    Enter(files.Get(), 100);
    EXPECT_EQ(DropAt(files.Get(), 100), DROPEFFECT_NONE);
    EXPECT_EQ(Drop->Files()->Count(), 0);
}

TEST_F(V2ORVODropTargetTest, WideAndAnsiListsAreReadAndDamagedBlocksGiveNoFiles)
{
    // The names and their zeros take 10 + 1 + 11 + 2 bytes; the length of 25 also covers the
    // literal's own closing zero.
    const TBytes ansi = DropHeader(20, false) + Bytes(std::string_view("/srv/a.png\0/srv/b\xE9.txt\0\0", 25));
    struct TCase {
        const char* Name;
        TBytes Block;
        std::vector<UnicodeString> Files;
    };
    // The last three blocks are damaged: an offset of 4000 in a block of 28 bytes, a name that
    // runs to the end without a zero, and a header cut to 6 bytes. Reading must stay inside the
    // block and yield an empty list.
    const TCase cases[] = {
        {"wide", MakeDropFiles({u"/srv/\u0100.png", u"/b"}), {u"/srv/\u0100.png", u"/b"}},
        {"ansi", ansi, {u"/srv/a.png", u"/srv/b\u00E9.txt"}},
        {"offset past the block", DropHeader(4000, true) + TBytes(8, 0), {}},
        {"no terminator", DropHeader(20, false) + Bytes("/srv/a.png"), {}},
        {"cut header", TBytes(6, 0), {}},
    };
    for (const TCase& c : cases) {
        TComPtr<IDataObject> data = DataWith(CF_HDROP, c.Block);
        Events.Dropped.clear();
        Enter(data.Get(), 100);
        const DWORD effect = DropAt(data.Get(), 100);
        EXPECT_EQ(Events.Dropped, c.Files) << c.Name;
        EXPECT_EQ(effect, DROPEFFECT_COPY) << c.Name << ": the data came in global memory";
        EXPECT_EQ(Drop->Files()->Count(), 0) << "cleared after the drop";
    }
}

TEST_F(V2ORVODropTargetTest, ReleasingTheTargetRevokesItsRegistration)
{
    // A second registration is refused, which proves that SetTarget in the fixture had already
    // registered the window.
    EXPECT_EQ(RegisterDragDrop(Target->Handle(), Drop), DRAGDROP_E_ALREADYREGISTERED);
    Drop->SetTarget(nullptr);
    // Revoking fails because SetTarget(nullptr) has already done it.
    EXPECT_EQ(RevokeDragDrop(Target->Handle()), DRAGDROP_E_NOTREGISTERED);
    // A target freed first has lost its window when we hear of it; the
    // registration goes all the same.
    Drop->SetTarget(Target);
    // The handle is kept in a local, since the control cannot be asked for it once it is freed.
    const HWND window = Target->Handle();
    Free(Target);
    // The fixture's pointer would otherwise dangle; the drop target has to clear its own, as
    // checked next.
    Target = nullptr;
    EXPECT_EQ(Drop->Target(), nullptr);
    EXPECT_EQ(RevokeDragDrop(window), DRAGDROP_E_NOTREGISTERED);
}

} // namespace
} // namespace v2
