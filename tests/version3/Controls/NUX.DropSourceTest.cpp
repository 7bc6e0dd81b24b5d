// Files dragged out of a v3 control in a drag thread onto a v3 drop target
// under real pointer and key input: what the owner hears, Esc and refusal,
// and what the drag's data object answers to other requests.
#include "version3/Controls/NUX.DropSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ole/Clipboard.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.DropTarget.h"

namespace v3 {
namespace {

using TLog = std::vector<std::string>;

// Supplies its files when asked and records the drag's course.
class TDragOwner : public TComponent, public virtual INUXDropSourceOperation, public virtual INUXDropSourceData {
    // Belongs to the IMPLEMENT_CLASS below, where the two interfaces are registered.
    DECLARE_CLASS(TDragOwner, TComponent)
public:
    using TComponent::TComponent;
    void DropSourceBegin() override { Log.push_back("begin"); }
    void DropSourceDrop(bool& AAllowDrop) override
    {
        Log.push_back("drop");
        // Passes the test's decision back through the reference; false turns the drop into a
        // refusal.
        AAllowDrop = AllowDrop;
    }
    void DropSourceEnd(DWORD AEffect, TShiftState AShift) override
    {
        Log.push_back("end");
        Effect = AEffect;
        Shift = AShift;
    }
    void DropSourceGetFiles(TNUXStringList* AFiles) override { AFiles->Add(u"/data/song.mp3"); }

    TLog Log;
    bool AllowDrop = true;
    // Starts at a value that none of the tests expects, so a check of the effect cannot pass
    // unless DropSourceEnd was called.
    DWORD Effect = 0xFF;
    TShiftState Shift;
};

// Neither tells nor supplies anything.
class TSilentOwner : public TNUXUnknownObject {};

} // namespace
} // namespace v3

// Stands outside the namespaces, which are closed above and opened again below for it, and names
// the class with its full path.
IMPLEMENT_CLASS(v3::TDragOwner, [](TClassBuilder<v3::TDragOwner>& c) {
    c.Implements<v3::INUXDropSourceOperation>();
    c.Implements<v3::INUXDropSourceData>();
})

namespace v3 {
namespace {

// Sets up a source panel and a target panel side by side on one form, with a drop target on the
// second and a recording owner for the drag. StartDragDrop runs the drag in a thread of its own,
// and the owner's calls come back to the test's thread through CheckSynchronize.
class V3DropSourceTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&NUXDropTargetUnit});
        TForm* host = MakeHost(700, 400);
        SourcePanel = New<TTestPanel>(host, TRect{10, 10, 200, 200});
        TargetPanel = New<TTestPanel>(host, TRect{300, 10, 600, 310});
        Target = New<TNUXDropTarget>(host);
        Target->SetTarget(TargetPanel);
        Target->SetOnDrop(TNUXDropTargetDropEvent(this, &V3DropSourceTest::Dropped));
        Owner = New<TDragOwner>(host);
        Pump();
    }
    void Dropped(TObject*, TShiftState, const TPoint&, TNUXDropAction)
    {
        // GetFiles hands out a list through this reference, and the handler has to free it.
        TNUXStringList* files = nullptr;
        if (Target->GetFiles(files))
            DroppedFiles = files->GetText();
        Free(files);
    }
    // Queues the whole course of the drag, from press to release, before the drag starts, and then
    // waits until the owner has logged "end". The wait is bounded, so a drag that hangs makes the
    // checks fail rather than blocking the test.
    void DragToTarget(bool AEscape)
    {
        MoveTo(SourcePanel->ClientToScreen({50, 50}));
        Headless().PressButton();
        Pump();
        MoveTo(TargetPanel->ClientToScreen({100, 100}));
        // Moves once more inside the panel, so the drag passes over the target after entering it.
        MoveTo(TargetPanel->ClientToScreen({110, 110}));
        // Queued ahead of the release, so the drag is cancelled before the button goes up and the
        // owner is never asked about a drop.
        if (AEscape)
            Headless().TypeKey(VK_ESCAPE);
        Headless().ReleaseButton();
        StartDragDrop(static_cast<INUXDropSourceOperation*>(Owner));
        // Only the drag thread's calls are served, so that the drag loop
        // rather than the test takes the input queued above.
        for (int i = 0; i < 2000 && (Owner->Log.empty() || Owner->Log.back() != "end"); ++i)
            CheckSynchronize(5);
        // Other messages are handled only now, after the drag loop has had its input.
        Pump();
    }

    TTestPanel* SourcePanel = nullptr;
    TTestPanel* TargetPanel = nullptr;
    TNUXDropTarget* Target = nullptr;
    TDragOwner* Owner = nullptr;
    UnicodeString DroppedFiles;
};

TEST_F(V3DropSourceTest, TheOwnersFilesReachTheTargetFromTheDragThread)
{
    DragToTarget(false);
    EXPECT_EQ(Owner->Log, (TLog{"begin", "drop", "end"}));
    EXPECT_EQ(Owner->Effect, DROPEFFECT_COPY);
    EXPECT_EQ(DroppedFiles, u"/data/song.mp3\r\n");
}

TEST_F(V3DropSourceTest, EscapeOrARefusedDropEndsTheDragWithoutEffect)
{
    // With Esc the owner hears no "drop" although it would have allowed one; in the second case it
    // is asked, says no, and the drag still closes with "end". Both report no effect.
    struct TCase {
        bool Escape;
        bool Allow;
        TLog Log;
    } cases[] = {
        {true, true, {"begin", "end"}},
        {false, false, {"begin", "drop", "end"}},
    };
    for (const TCase& c : cases) {
        // Has to be emptied for each case: an "end" left from the last drag would stop the wait in
        // DragToTarget at once.
        Owner->Log.clear();
        Owner->AllowDrop = c.Allow;
        DragToTarget(c.Escape);
        EXPECT_EQ(Owner->Log, c.Log) << c.Escape;
        EXPECT_EQ(Owner->Effect, DROPEFFECT_NONE) << c.Escape;
        EXPECT_TRUE(DroppedFiles.empty());
    }
}

TEST_F(V3DropSourceTest, ADropInAnotherProgramTellsTheKeysHeld)
{
    // Sets the effect that a drop outside this program's windows will report.
    Headless().SetDragOutResult(DROPEFFECT_COPY);
    // Shift goes down before the drag starts and is released only after "end" is logged, so it is
    // held when the owner receives the shift state.
    Headless().PressKey(VK_SHIFT);
    Pump();
    MoveTo(SourcePanel->ClientToScreen({50, 50}));
    Headless().PressButton();
    Pump();
    // Far outside the 700 by 400 host, so no target of this program is under the pointer.
    MoveTo({1500, 900});
    StartDragDrop(static_cast<INUXDropSourceOperation*>(Owner));
    for (int i = 0; i < 2000 && (Owner->Log.empty() || Owner->Log.back() != "end"); ++i)
        CheckSynchronize(5);
    Headless().ReleaseButton();
    Headless().ReleaseKey(VK_SHIFT);
    // The simulated desktop is shared, so the answer is taken back for whatever runs after this
    // test.
    Headless().SetDragOutResult(0);
    Pump();
    EXPECT_EQ(Owner->Log, (TLog{"begin", "end"})) << "the other program took it";
    EXPECT_EQ(Owner->Effect, DROPEFFECT_COPY);
    EXPECT_TRUE(Owner->Shift.Contains(ssShift));
}

TEST_F(V3DropSourceTest, NoActionsStartNoDrag)
{
    StartDragDrop(nullptr, static_cast<INUXDropSourceOperation*>(Owner), {});
    // Allows a drag thread 20 rounds to make itself heard; the log must still be empty afterwards.
    for (int i = 0; i < 20; ++i) {
        CheckSynchronize(5);
        Pump();
    }
    EXPECT_TRUE(Owner->Log.empty());
}

TEST_F(V3DropSourceTest, TheDataObjectOffersOnlyDropFilesInGlobalMemory)
{
    TNUXDropSource source(nullptr, static_cast<INUXDropSourceOperation*>(Owner), {dsaCopy});
    // The medium is a set of flags. Global memory together with a stream is accepted because
    // global memory is among them, while a stream alone is refused. Format and aspect must match
    // exactly.
    struct TCase {
        const char* What;
        CLIPFORMAT Format;
        DWORD Aspect;
        DWORD Tymed;
        HRESULT Answer;
    } cases[] = {
        {"files", CLIPFORMAT(CF_HDROP), DVASPECT_CONTENT, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
        {"another format", CLIPFORMAT(CF_UNICODETEXT), DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
        {"another aspect", CLIPFORMAT(CF_HDROP), DVASPECT_ICON, TYMED_HGLOBAL, DV_E_FORMATETC},
        {"a stream", CLIPFORMAT(CF_HDROP), DVASPECT_CONTENT, TYMED_ISTREAM, DV_E_FORMATETC},
    };
    for (const TCase& c : cases) {
        FORMATETC format;
        format.cfFormat = c.Format;
        format.dwAspect = c.Aspect;
        format.tymed = c.Tymed;
        STGMEDIUM medium;
        EXPECT_EQ(source.QueryGetData(&format), c.Answer) << c.What;
        // GetData has to give the same answer as QueryGetData, so a caller may rely on asking
        // first.
        EXPECT_EQ(source.GetData(&format, &medium), c.Answer) << c.What;
        // The medium holds something only after a success; the receiver then owns it and must
        // release it.
        if (c.Answer == S_OK) {
            TNUXStringList files;
            EXPECT_TRUE(DropFilesToList(medium.hGlobal, &files));
            EXPECT_EQ(files.GetText(), u"/data/song.mp3\r\n");
            ReleaseStgMedium(&medium);
        }
    }
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(source.EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    // Asks for two formats where one is offered: the call answers S_FALSE and reports 1 fetched,
    // as an enumerator does when it runs short.
    FORMATETC got[2];
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(2, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(got[0].cfFormat, CF_HDROP);
    formats->_Release();
    // The variable still holds the enumerator released above, so the check after this one proves
    // that a refused call sets it to null.
    EXPECT_EQ(source.EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);

    // Declared before the source that points to it, so it is destroyed after that source.
    TSilentOwner silent;
    TNUXDropSource empty(nullptr, &silent, {dsaCopy});
    FORMATETC files;
    files.cfFormat = CF_HDROP;
    EXPECT_EQ(empty.QueryGetData(&files), DV_E_FORMATETC) << "no files and nobody to ask";
    EXPECT_EQ(empty.EnumFormatEtc(DATADIR_GET, &formats), E_NOTIMPL);
}

} // namespace
} // namespace v3
