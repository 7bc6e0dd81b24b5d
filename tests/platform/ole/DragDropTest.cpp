/*
 * Runs OLE drags against a headless display and records what the drop target and the drop source
 * are told. A drag blocks until it ends, so the tests queue the mouse and key input beforehand and
 * DoDragDrop then works through it. The fixture owns the windows, the registered target, the
 * source and the data, and the tests compare the recorded calls, offered effects and feedback with
 * the script. Drops from another program come in through the display and involve no source object.
 */
#include <atomic>
#include <thread>

#include "platform/classes/Threads.h"
#include "platform/ole/Clipboard.h"
#include "platform/ole/DragDrop.h"
#include "platform/win/ClipboardFormats.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
enum class TCall { Enter, Over, Leave, Drop };

// One call as the target saw it. Keys holds the MK_ flags that came with the call, and Cursor the
// shape showing when it arrived.
struct TTargetCall {
    TCall Call;
    DWORD Keys = 0;
    POINT Client; // the point in the registered window's client area
    UINT_PTR Cursor = 0;
    // Leaves Cursor out, so lists of expected calls need not name it; the drag test checks the
    // cursor by itself.
    friend bool operator==(const TTargetCall& a, const TTargetCall& b)
    {
        return a.Call == b.Call && a.Keys == b.Keys && a.Client == b.Client;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it to show calls in failure
// messages.
void PrintTo(const TTargetCall& c, std::ostream* os)
{
    *os << "{" << int(c.Call) << ", keys " << c.Keys << ", (" << c.Client.x << "," << c.Client.y << ")}";
}

// Records its calls and takes Answer of what it is offered.
class TRecordingTarget : public TInterfacedObject, public IDropTarget {
    DECLARE_CLASS(TRecordingTarget, TInterfacedObject)
public:
    // The window is needed only to turn screen points into client points. A target that is
    // registered but never called can leave it 0.
    explicit TRecordingTarget(HWND wnd = 0) : FWnd(wnd) {}
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override
    {
        // Holds a reference for as long as the drag is over the target; DragLeave and Drop let it
        // go.
        Data = data;
        Record(TCall::Enter, keys, point, effect);
        return S_OK;
    }
    HRESULT DragOver(DWORD keys, POINTL point, DWORD* effect) override
    {
        Record(TCall::Over, keys, point, effect);
        return S_OK;
    }
    HRESULT DragLeave() override
    {
        // Adds no entry to Offered, because a leave carries no effect. After a leave the two lists
        // no longer have the same length.
        Calls.push_back({TCall::Leave, 0, POINT{}});
        Data.Reset();
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keys, POINTL point, DWORD* effect) override
    {
        // Kept beyond the drop, unlike Data, so that a test can compare the object or query it
        // afterwards.
        Dropped = data;
        Record(TCall::Drop, keys, point, effect);
        FORMATETC files{CF_HDROP};
        STGMEDIUM medium;
        // A drag of plain text has no CF_HDROP, so this fails and Files stays as it was.
        if (data->GetData(&files, &medium) == S_OK) {
            char16_t name[260];
            // Index 0xFFFFFFFF asks for the number of files instead of a name.
            for (UINT i = 0; i < DragQueryFile(medium.hGlobal, 0xFFFFFFFF, nullptr, 0); ++i)
                if (DragQueryFile(medium.hGlobal, i, name, 260))
                    Files.push_back(name);
            // GetData handed the medium to the caller, so it is released here once the names have
            // been copied out.
            ReleaseStgMedium(&medium);
        }
        Data.Reset();
        return S_OK;
    }

    // The effects this target would accept. Record masks them with the offer, so LINK (4) against
    // COPY | MOVE (3) answers 0, and MOVE (2) against the same offer answers 2.
    DWORD Answer = DROPEFFECT_COPY;
    std::vector<TTargetCall> Calls;
    std::vector<DWORD> Offered;
    TComPtr<IDataObject> Data, Dropped;
    std::vector<UnicodeString> Files;

private:
    // Logs the offer before overwriting it, since effect is both input and output. The cursor is
    // read during the call, so it still shows the outcome of the step before this one.
    void Record(TCall call, DWORD keys, POINTL point, DWORD* effect)
    {
        POINT client{point.x, point.y};
        // Converts to the registered window even when the mouse is over one of its children.
        ScreenToClient(FWnd, &client);
        Calls.push_back({call, keys, client, CursorShape(GetCursor())});
        Offered.push_back(*effect);
        *effect = Answer & *effect;
    }
    HWND FWnd;
};

// Goes on while a button is down, cancels on Escape.
class TTestSource : public TInterfacedObject, public IDropSource {
    DECLARE_CLASS(TTestSource, TInterfacedObject)
public:
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        // Stays set once Escape was seen, whatever later calls report.
        Escaped |= escape != 0;
        // Tested before the buttons, so Escape cancels even while a button is still held.
        if (escape)
            return DRAGDROP_S_CANCEL;
        return keys & (MK_LBUTTON | MK_RBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD effect) override
    {
        // Keeps the effect of every round in order, including 0 where nothing accepts the drag.
        Feedback.push_back(effect);
        // Leaves the cursor to the drag loop, which is what makes the shapes in the recorded calls
        // predictable.
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
    bool Escaped = false;
    std::vector<DWORD> Feedback;
};
} // namespace

IMPLEMENT_CLASS(TRecordingTarget, [](TClassBuilder<TRecordingTarget>& c) { c.Implements<IDropTarget>(); })
IMPLEMENT_CLASS(TTestSource, [](TClassBuilder<TTestSource>& c) { c.Implements<IDropSource>(); })

namespace {
// Members are built in the order of their declaration: Inner and TargetObject both take Target's
// handle, so Target must stay ahead of them.
class DragDropTest : public TWindowingTest {
protected:
    void SetUp() override
    {
        TWindowingTest::SetUp();
        // Has to come before RegisterDragDrop, which refuses a thread that has not initialized
        // OLE.
        OleInitialize(nullptr);
        FORMATETC text{CF_UNICODETEXT};
        STGMEDIUM medium;
        MediumFromBytes(text, StringToUnicodeText(u"dragged"), medium);
        // The flag true passes the medium to the data object, so nothing is released here.
        Data->SetData(&text, &medium, true);
        ASSERT_EQ(RegisterDragDrop(Target.Handle, TargetObject.Get()), S_OK);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the registration goes while OLE is still initialized and the
        // window still exists.
        RevokeDragDrop(Target.Handle);
        OleUninitialize();
        TWindowingTest::TearDown();
    }
    // Presses the left button over the source window, as a drag begins.
    void PressOverSource()
    {
        // The point lies inside the source window. Pump delivers the press before the test queues
        // more, so the drag starts with the button already down and finds the later input still
        // waiting.
        Headless().MoveMouse(POINT{50, 50});
        Headless().PressButton();
        Pump();
    }
    HRESULT Drag(DWORD allowed, DWORD& effect) { return DoDragDrop(Data.Get(), Source.Get(), allowed, &effect); }

    TProbe SourceWindow{WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 200}};
    TProbe Target{WS_POPUP | WS_VISIBLE, RECT{300, 0, 500, 200}};
    // Covers 310 to 410 across and 10 to 110 down on the screen, so points such as (320, 20) and
    // (330, 40) hit this child. It has no target of its own, and the drag must find the one on its
    // parent.
    TProbe Inner{WS_CHILD | WS_VISIBLE, RECT{10, 10, 110, 110}, Target.Handle};
    TComPtr<TRecordingTarget> TargetObject{New<TRecordingTarget>(Target.Handle)};
    TComPtr<TTestSource> Source{New<TTestSource>()};
    TComPtr<IDataObject> Data{New<TDataObject>()};
};
} // namespace

TEST_F(DragDropTest, ADragMovesOverTargetsAndDrops)
{
    PressOverSource();
    TargetObject->Answer = DROPEFFECT_MOVE;
    Headless().MoveMouse(POINT{100, 50}); // still over the source: no target
    // Target starts at (300, 0), so this arrives as client point (20, 20).
    Headless().MoveMouse(POINT{320, 20});
    // A key change alone brings another DragOver at the same point, now with MK_SHIFT.
    Headless().PressKey(VK_SHIFT);
    Headless().MoveMouse(POINT{330, 40}); // over a child of the registered window
    Headless().ReleaseButton();
    DWORD effect = 0;
    EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    const std::vector<TTargetCall> expected{
        {TCall::Enter, MK_LBUTTON, POINT{20, 20}},
        {TCall::Over, MK_LBUTTON | MK_SHIFT, POINT{20, 20}},
        {TCall::Over, MK_LBUTTON | MK_SHIFT, POINT{30, 40}},
        {TCall::Drop, MK_LBUTTON | MK_SHIFT, POINT{30, 40}},
    };
    EXPECT_EQ(TargetObject->Calls, expected);
    // The offer stays COPY | MOVE in all four calls; the target's answer of MOVE does not narrow
    // the next one.
    EXPECT_EQ(TargetObject->Offered, std::vector<DWORD>(4, DROPEFFECT_COPY | DROPEFFECT_MOVE));
    EXPECT_EQ(TargetObject->Dropped, Data) << "the source's own data object";
    // The zeros come before the target is entered. Enter and the two Over calls give a 2
    // (DROPEFFECT_MOVE) each, and the drop gives none.
    EXPECT_EQ(Source->Feedback, (std::vector<DWORD>{0, 0, 2, 2, 2}));
    // Stops the test before the indexing below can run past the end.
    ASSERT_EQ(TargetObject->Calls.size(), 4u);
    EXPECT_EQ(TargetObject->Calls[0].Cursor, IDC_NO) << "nothing took it over the source";
    EXPECT_EQ(TargetObject->Calls[1].Cursor, IDC_ARROW);
    EXPECT_EQ(GetCapture(), 0u) << "the drag gives the mouse back";
    // The script pressed Shift and the drag ended with it still down.
    Headless().ReleaseKey(VK_SHIFT);
}

TEST_F(DragDropTest, EscapeCancels)
{
    PressOverSource();
    Headless().MoveMouse(POINT{320, 20});
    Headless().TypeKey(VK_ESCAPE);
    Headless().ReleaseButton();
    // Starts at a value the drag cannot return, so NONE must have been written by it.
    DWORD effect = 7;
    EXPECT_EQ(Drag(DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_TRUE(Source->Escaped);
    ASSERT_EQ(TargetObject->Calls.size(), 2u);
    EXPECT_EQ(TargetObject->Calls[0].Call, TCall::Enter);
    EXPECT_EQ(TargetObject->Calls[1].Call, TCall::Leave);
}

TEST_F(DragDropTest, ADropThatNothingTakesIsCancelled)
{
    PressOverSource();
    TargetObject->Answer = DROPEFFECT_LINK; // not among the allowed effects
    Headless().MoveMouse(POINT{320, 20});
    Headless().ReleaseButton();
    DWORD effect = 0;
    // Releasing the button makes the source ask for a drop, but the target's answer of LINK &
    // (COPY | MOVE) is 0, and the drag turns that into a cancel.
    EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    ASSERT_EQ(TargetObject->Calls.size(), 2u);
    EXPECT_EQ(TargetObject->Calls[1].Call, TCall::Leave) << "left, not dropped on";
}

TEST_F(DragDropTest, LeavingTheProgramHandsTheDragToTheDisplay)
{
    PressOverSource();
    Headless().MoveMouse(POINT{320, 20});
    Headless().MoveMouse(POINT{1000, 600}); // over no window of the program
    Headless().ReleaseButton();
    // Set in advance, because Drag does not return until the display has answered.
    Headless().SetDragOutResult(DROPEFFECT_COPY);
    DWORD effect = 0;
    EXPECT_EQ(Drag(DROPEFFECT_COPY | DROPEFFECT_LINK, effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(Headless().DraggedOutFormats(), std::vector<UnicodeString>{u"CF_UNICODETEXT"});
    ASSERT_EQ(TargetObject->Calls.size(), 2u);
    EXPECT_EQ(TargetObject->Calls[1].Call, TCall::Leave);
    // Clears what the first drag left in the queue before the second one begins.
    Pump();

    PressOverSource();
    Headless().MoveMouse(POINT{1000, 600});
    Headless().ReleaseButton();
    // The display answers MOVE where only COPY was allowed, so the result is none and the drag
    // counts as cancelled.
    Headless().SetDragOutResult(DROPEFFECT_MOVE); // not allowed: none
    EXPECT_EQ(Drag(DROPEFFECT_COPY, effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    Headless().SetDragOutResult(0);
}

TEST_F(DragDropTest, FilesDroppedFromAnotherProgram)
{
    const std::vector<UnicodeString> files{u"/tmp/a b.txt", u"/home/\u00e9.png"};
    // Has no drop source on this side, so the calls carry no mouse button flags and the accepted
    // effect is the return value.
    const DWORD effect = Headless().DropFromOutside(Target.Handle, POINT{330, 40},
                                                    {{u"CF_HDROP", MakeDropFiles(files)}}, DROPEFFECT_COPY);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    ASSERT_EQ(TargetObject->Calls.size(), 2u);
    EXPECT_EQ(TargetObject->Calls[0], (TTargetCall{TCall::Enter, 0, POINT{30, 40}}));
    EXPECT_EQ(TargetObject->Calls[1], (TTargetCall{TCall::Drop, 0, POINT{30, 40}}));
    EXPECT_EQ(TargetObject->Files, files);

    // The reference from the drop is still held and the object still answers calls, but it no
    // longer gives out data.
    ASSERT_TRUE(TargetObject->Dropped);
    FORMATETC format{CF_HDROP};
    STGMEDIUM medium;
    EXPECT_EQ(TargetObject->Dropped->GetData(&format, &medium), DV_E_FORMATETC)
        << "the other program's data answers only during the drop";

    TargetObject->Calls.clear();
    TargetObject->Answer = DROPEFFECT_NONE;
    EXPECT_EQ(Headless().DropFromOutside(Target.Handle, POINT{330, 40}, {{u"CF_HDROP", MakeDropFiles(files)}},
                                         DROPEFFECT_COPY),
              DROPEFFECT_NONE);
    ASSERT_EQ(TargetObject->Calls.size(), 2u);
    EXPECT_EQ(TargetObject->Calls[1].Call, TCall::Leave) << "refused";

    TargetObject->Calls.clear();
    EXPECT_EQ(Headless().DropFromOutside(SourceWindow.Handle, POINT{50, 50}, {{u"CF_HDROP", MakeDropFiles(files)}},
                                         DROPEFFECT_COPY),
              DROPEFFECT_NONE)
        << "a window without a target";
    // Nothing is registered for the source window, so the target on the other window must not hear
    // of this drop.
    EXPECT_TRUE(TargetObject->Calls.empty());
}

TEST_F(DragDropTest, ADragStartedOnAnotherThreadRunsOnTheMainThread)
{
    PressOverSource();
    Headless().MoveMouse(POINT{320, 20});
    Headless().ReleaseButton();
    std::atomic<bool> done = false;
    // Plain variables are enough for hr and effect: the thread writes them before it ends and the
    // test reads them after join.
    HRESULT hr = E_FAIL;
    DWORD effect = 0;
    std::thread drag([&] {
        // OLE is initialized per thread, so the fixture's call does not cover this one.
        OleInitialize(nullptr);
        hr = Drag(DROPEFFECT_COPY, effect);
        OleUninitialize();
        done = true;
    });
    // The loop has to keep running, as the drag waits for the main thread to carry out its call.
    // Pump would be wrong here, since it would consume the queued mouse input.
    while (!done) // serves the drag's call, leaving the input to the drag
        CheckSynchronize(10);
    drag.join();
    EXPECT_EQ(hr, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    ASSERT_EQ(TargetObject->Calls.size(), 2u);
    EXPECT_EQ(TargetObject->Calls[1].Call, TCall::Drop);
}

TEST_F(DragDropTest, RegistrationIsOnePerWindow)
{
    TComPtr<IDropTarget> other(New<TRecordingTarget>());
    // SetUp has already registered Target, and a second target does not replace the first.
    EXPECT_EQ(RegisterDragDrop(Target.Handle, other.Get()), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_EQ(RegisterDragDrop(HWND(12345), other.Get()), DRAGDROP_E_INVALIDHWND);
    EXPECT_EQ(RegisterDragDrop(Inner.Handle, nullptr), E_INVALIDARG);
    EXPECT_EQ(RegisterDragDrop(Inner.Handle, other.Get()), S_OK);
    EXPECT_EQ(RevokeDragDrop(Inner.Handle), S_OK);
    EXPECT_EQ(RevokeDragDrop(Inner.Handle), DRAGDROP_E_NOTREGISTERED);
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(nullptr, Source.Get(), DROPEFFECT_COPY, &effect), E_INVALIDARG);
    // The new thread never initializes OLE, so registering fails there although the main thread
    // could do it.
    std::thread([&] {
        EXPECT_EQ(RegisterDragDrop(Inner.Handle, other.Get()), CO_E_NOTINITIALIZED);
    }).join();
}
