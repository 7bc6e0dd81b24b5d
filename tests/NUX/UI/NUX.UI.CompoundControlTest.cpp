/*
 * Takes a small engine inside a compound control through creation, streaming, update locks,
 * painting, hit testing, input and auto size, and compares its log with the expected calls.
 * TTestCompound creates a TTestEngine, which creates a TTestRoot and a TTestController; the root
 * builds one cell for each entry of the engine's Cells. Cells, drag objects, root and controller
 * all write into the engine's one Log, so the order of its entries shows how their calls
 * interleave. A test that edits Cells has to signal sccLayout or sccStruct afterwards, and most
 * clear the log just before the step they check.
 */
#include "NUX/UI/NUX.UI.CompoundControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "NUX/UI/NUX.UI.ScrollBar.h"
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "tests/NUX/UI/UITestSupport.h"
#include "tests/support/TestErrors.h"

namespace {

// A small engine: a root container with coloured cells that log what the
// framework does to them.
struct TCellLayout {
    // Goes into the log entries, as in "down a".
    std::string Name;
    TRect Bounds; // relative to the root's top-left
    COLORREF Color;
    bool Checkable;
    bool ScrollBarArea = false;
    bool Draggable = false;
    UnicodeString Hint = {};
};

// Copies the flags, colour and hint of its layout entry when it is built, so an edit of these in
// Cells shows only in a newly built cell. Its bounds are not copied: the root reads them from
// Cells at each calculation.
class TCompoundTestCell : public TNUXCompoundControlSubClassCustomViewInfo,
                  public virtual INUXPressableObject,
                  public virtual INUXHotTrackObject,
                  public virtual INUXCheckableObject,
                  public virtual INUXDraggableObject {
    DECLARE_CLASS(TCompoundTestCell, TNUXCompoundControlSubClassCustomViewInfo)
public:
    TCompoundTestCell(TNUXCompoundControlSubClass* ASubClass, const TCellLayout& ALayout)
        : TNUXCompoundControlSubClassCustomViewInfo(ASubClass), Name(ALayout.Name), Color(ALayout.Color),
          Checkable(ALayout.Checkable), ScrollBarArea(ALayout.ScrollBarArea), Draggable(ALayout.Draggable),
          Hint(ALayout.Hint)
    {
    }

    bool CalculateHitTest(TNUXHitTestInfo* AInfo) override
    {
        // The base class decides whether the point is inside. On a miss the flags, cursor and hint
        // stay untouched for the objects asked next.
        if (!inherited::CalculateHitTest(AInfo))
            return false;
        AInfo->SetIsCheckable(Checkable);
        AInfo->SetIsScrollBarArea(ScrollBarArea);
        AInfo->SetCursor(crHandPoint);
        AInfo->HintData.Text = Hint;
        return true;
    }

    void MouseDown(TMouseButton, TShiftState, TNUXHitTestInfo*) override;
    void MouseUp(TMouseButton, TShiftState, TNUXHitTestInfo*) override;
    void Enter() override;
    void Leave() override;
    // Agrees whatever Checkable says, since that flag goes only into the hit test.
    bool CanCheck() override { return true; }
    bool GetChecked() override { return Checked; }
    void SetChecked(bool AValue) override;
    TNUXCompoundControlSubClassDragObject* CreateDragObject(TNUXHitTestInfo* AHitTest) override;

    std::string Name;
    COLORREF Color;
    bool Checkable;
    bool ScrollBarArea;
    bool Draggable;
    UnicodeString Hint;
    bool Checked = false;
    // Counts the DoDraw calls, so a test can tell whether painting was skipped.
    int Draws = 0;
    // Not touched by the cell itself. A test sets it to find out later whether the object was
    // replaced by a new one, which starts with false.
    bool Marked = false;

protected:
    void DoDraw(TCanvas* ACanvas) override
    {
        ++Draws;
        ACanvas->Brush()->SetColor(TColor(Color));
        const RECT r = ToRECT(FBounds);
        FillRect(ACanvas->Handle(), &r, ACanvas->Brush()->Handle());
    }
};
IMPLEMENT_CLASS(TCompoundTestCell, [](TClassBuilder<TCompoundTestCell>& c) {
    c.Implements<INUXPressableObject, INUXHotTrackObject, INUXCheckableObject, INUXDraggableObject>();
})

class TTestDragObject : public TNUXCompoundControlSubClassDragObject {
    DECLARE_CLASS(TTestDragObject, TNUXCompoundControlSubClassDragObject)
public:
    explicit TTestDragObject(TCompoundTestCell* ACell) : FCell(ACell) {}
    bool DragStart() override;
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override;
    void DragFinished(bool ACanceled) override;

private:
    // Not owned. It is read only in DragStart, for the name.
    TCompoundTestCell* FCell;
};
IMPLEMENT_CLASS(TTestDragObject)


class TTestRoot : public TNUXCompoundControlSubClassContainerViewInfo {
    DECLARE_CLASS(TTestRoot, TNUXCompoundControlSubClassContainerViewInfo)
public:
    using TNUXCompoundControlSubClassContainerViewInfo::TNUXCompoundControlSubClassContainerViewInfo;
    // The cast holds because RecreateSubCells adds nothing but TCompoundTestCell objects.
    TCompoundTestCell* Cell(Integer i) const { return static_cast<TCompoundTestCell*>(GetChild(i)); }

protected:
    void DoCalculate(TNUXCompoundControlChanges AChanges) override;
    void RecreateSubCells() override;
    // Child i takes its place from Cells[i], so the two lists must agree in length and order.
    // Adding or removing an entry therefore needs a structure change, so that the children are
    // rebuilt first.
    void CalculateSubCells(TNUXCompoundControlChanges AChanges) override
    {
        for (Integer i = 0; i < ChildCount(); ++i) {
            const TCellLayout& layout = Cells()[size_t(i)];
            // Moves the root-relative rectangle by the root's corner. With a padding of 20, cell
            // "a" at 10..60 lands at 30..80.
            const TRect r{FBounds.Left + layout.Bounds.Left, FBounds.Top + layout.Bounds.Top, FBounds.Left + layout.Bounds.Right,
                 FBounds.Top + layout.Bounds.Bottom};
            Cell(i)->Calculate(r, AChanges);
        }
    }
    // The blue background is filled before the inherited call draws the cells. Painted later it
    // would cover them; as it is, it lets a test tell bare root from what lies outside the root.
    void DoDrawCells(TCanvas* ACanvas) override
    {
        ACanvas->Brush()->SetColor(TColor(RGB(0, 0, 255)));
        const RECT r = ToRECT(FBounds);
        FillRect(ACanvas->Handle(), &r, ACanvas->Brush()->Handle());
        inherited::DoDrawCells(ACanvas);
    }

private:
    const std::vector<TCellLayout>& Cells() const;
};
IMPLEMENT_CLASS(TTestRoot)

class TTestController : public TNUXCompoundControlSubClassController {
    DECLARE_CLASS(TTestController, TNUXCompoundControlSubClassController)
public:
    using TNUXCompoundControlSubClassController::TNUXCompoundControlSubClassController;

protected:
    void ProcessKeyDown(Word Key, TShiftState Shift) override;
    void ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift) override;
    void ProcessContextPopup(bool& AHandled) override;
    void ProcessMouseClick(TMouseButton Button, TShiftState Shift) override;
    void ProcessMouseDblClick(TMouseButton Button, TShiftState Shift) override;
    void ScrollVertically(TScrollCode AScrollCode) override;

public:
    // Wants the left arrow only, which gives the tests one wanted key and many unwanted ones.
    bool WantSpecialKey(Word Key, TShiftState Shift) override { return Key == VK_LEFT; }
};
IMPLEMENT_CLASS(TTestController)

class TTestEngine : public TNUXCompoundControlSubClass {
    DECLARE_CLASS(TTestEngine, TNUXCompoundControlSubClass)
public:
    using TNUXCompoundControlSubClass::TNUXCompoundControlSubClass;

    TTestRoot* Root() const { return static_cast<TTestRoot*>(ViewInfo()); }
    void Note(std::string s) { Log.push_back(std::move(s)); }
    // Leaves only what a test looks at from now on.
    void ClearLog() { Log.clear(); }

    // The order matters where "a" and "b" overlap: a hit goes to the earlier entry, while painting
    // puts the later one on top.
    std::vector<TCellLayout> Cells{{"a", {10, 10, 60, 50}, RGB(255, 0, 0), true},
                                 {"b", {50, 10, 100, 50}, RGB(0, 255, 0), false},
                                 {"z", {120, 10, 120, 50}, RGB(255, 255, 0), false}};
    std::vector<std::string> Log;
    // Changes the root signals once from its next calculation.
    TNUXCompoundControlChanges SignalWhileCalculating = 0;
    TSize ContentSize{};

    bool CalculateAutoSize(Integer& AWidth, Integer& AHeight) override
    {
        // A width of zero stands for having no content size, and auto size is then declined. This
        // is the state every test starts in.
        if (ContentSize.cx == 0)
            return false;
        AWidth = ContentSize.cx;
        AHeight = ContentSize.cy;
        return true;
    }

protected:
    TNUXCompoundControlSubClassCustomViewInfo* CreateViewInfo() override { return New<TTestRoot>(this); }
    TNUXCompoundControlSubClassController* CreateController() override { return New<TTestController>(this); }
    void ProcessChanges(TNUXCompoundControlChanges AChanges) override
    {
        // Noted before the inherited call, so "process" stands ahead of the "calc" it leads to.
        // The number is the sum of the change flags: 1 content, 2 view port, 4 layout, 8
        // structure, hence 15 for a full refresh.
        Note("process " + std::to_string(AChanges));
        inherited::ProcessChanges(AChanges);
    }
};
IMPLEMENT_CLASS(TTestEngine)

TTestEngine* EngineOf(TNUXCompoundControlSubClass* s)
{
    // The cast is unchecked. It holds here because the cells, root, controller and drag objects
    // that call it all work for a TTestEngine.
    return static_cast<TTestEngine*>(s);
}

void TCompoundTestCell::MouseDown(TMouseButton, TShiftState, TNUXHitTestInfo*)
{
    EngineOf(FSubClass)->Note("down " + Name);
}
void TCompoundTestCell::MouseUp(TMouseButton, TShiftState, TNUXHitTestInfo*)
{
    EngineOf(FSubClass)->Note("up " + Name);
}
void TCompoundTestCell::Enter()
{
    EngineOf(FSubClass)->Note("enter " + Name);
}
void TCompoundTestCell::Leave()
{
    EngineOf(FSubClass)->Note("leave " + Name);
}
void TCompoundTestCell::SetChecked(bool AValue)
{
    Checked = AValue;
    EngineOf(FSubClass)->Note("check " + Name);
}
TNUXCompoundControlSubClassDragObject* TCompoundTestCell::CreateDragObject(TNUXHitTestInfo*)
{
    // Null means that there is nothing to drag at this cell, and the press stays an ordinary one.
    return Draggable ? New<TTestDragObject>(this) : nullptr;
}

bool TTestDragObject::DragStart()
{
    EngineOf(SubClass())->Note("drag start " + FCell->Name);
    return true;
}
void TTestDragObject::DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY)
{
    EngineOf(SubClass())->Note("drag move");
}
void TTestDragObject::DragFinished(bool ACanceled)
{
    EngineOf(SubClass())->Note(ACanceled ? "drag canceled" : "drag done");
}

const std::vector<TCellLayout>& TTestRoot::Cells() const
{
    return EngineOf(FSubClass)->Cells;
}
void TTestRoot::DoCalculate(TNUXCompoundControlChanges AChanges)
{
    TTestEngine* engine = EngineOf(FSubClass);
    engine->Note("calc " + std::to_string(AChanges));
    inherited::DoCalculate(AChanges);
    // The field is set to 0 before Changed runs. The calculation that follows from the signal
    // comes through here again, finds 0 and does not signal once more.
    if (TNUXCompoundControlChanges extra = std::exchange(engine->SignalWhileCalculating, 0))
        engine->Changed(extra);
}
// Adds the cells in list order, which is what makes child i belong to Cells[i].
void TTestRoot::RecreateSubCells()
{
    for (const TCellLayout& layout : Cells()) {
        TCompoundTestCell* cell;
        AddCell(New<TCompoundTestCell>(FSubClass, layout), cell);
    }
}

void TTestController::ProcessKeyDown(Word Key, TShiftState Shift)
{
    EngineOf(FSubClass)->Note("key " + std::to_string(Key));
}
void TTestController::ProcessMouseWheel(TNUXMouseWheelDirection ADirection, TShiftState AShift)
{
    EngineOf(FSubClass)->Note(ADirection == mwdDown ? "wheel down" : "wheel up");
}
void TTestController::ProcessContextPopup(bool& AHandled)
{
    // There is no inherited call: the popup is noted and reported as handled, so nothing else
    // opens a menu.
    EngineOf(FSubClass)->Note("popup");
    AHandled = true;
}
void TTestController::ProcessMouseClick(TMouseButton Button, TShiftState Shift)
{
    // Noted before the inherited call, which goes on to toggle the check box, so "click" comes
    // ahead of "check a".
    EngineOf(FSubClass)->Note("click");
    inherited::ProcessMouseClick(Button, Shift);
}
void TTestController::ProcessMouseDblClick(TMouseButton Button, TShiftState Shift)
{
    // Tells the two forms apart because the double-click test passes ssDouble to MouseDown and
    // expects the plain entry: the flag has to be gone by the time this hook runs.
    EngineOf(FSubClass)->Note(Shift.Contains(ssDouble) ? "dblclick with ssDouble" : "dblclick");
    inherited::ProcessMouseDblClick(Button, Shift);
}
void TTestController::ScrollVertically(TScrollCode AScrollCode)
{
    EngineOf(FSubClass)->Note("vscroll " + std::to_string(Integer(AScrollCode)));
}

class TTestCompound : public TNUXCompoundControl {
    DECLARE_CLASS(TTestCompound, TNUXCompoundControl)
public:
    using TNUXCompoundControl::TNUXCompoundControl;
    TTestEngine* Engine() const { return EngineOf(SubClass()); }
    using TNUXCompoundControl::SetOnCalculated;
    using TNUXCompoundControl::SetOnUpdateState;
    using TNUXCompoundControl::SetOnGetCursor;

protected:
    TNUXCompoundControlSubClass* CreateSubClass() override { return New<TTestEngine>(this); }
};
IMPLEMENT_CLASS(TTestCompound)

// The root starts at the control's client (0, 0); cell "a" covers 10..60 x
// 10..50, "b" 50..100 x 10..50 (over "a" where they meet), "z" is empty.
class CompoundControlTest : public TNUXUITest {
protected:
    TTestCompound* MakeControl()
    {
        MakeHost();
        Control = New<TTestCompound>(Host);
        Control->SetParent(Host);
        Control->SetBounds(0, 0, 200, 100);
        Pump();
        // Creation and the change of size have written entries of their own. They are dropped
        // here, so a test starts with an empty log.
        Engine()->ClearLog();
        return Control;
    }
    TTestEngine* Engine() const { return Control->Engine(); }
    TCompoundTestCell* Cell(Integer i) const { return Engine()->Root()->Cell(i); }
    // Screen point of a client point of the control.
    static POINT At(Integer x, Integer y) { return POINT{100 + x, 100 + y}; }

public:
    // Serves as the handler of whichever notification a test binds it to, and counts the calls in
    // Events.
    void Counted(TObject*) { ++Events; }

protected:

    TTestCompound* Control = nullptr;
    int Events = 0;
};

TEST_F(CompoundControlTest, OwnerWithoutContainerInterfaceIsRefused)
{
    TComponent* owner = New<TComponent>(nullptr);
    EXPECT_EQ(ErrorOf<Exception>([&] { New<TTestEngine>(owner); }),
              u"INUXCompoundControlSubClassContainer is not supported by specified owner");
    // The refused engine must not stay behind in the component list of its would-be owner.
    EXPECT_EQ(owner->ComponentCount(), 0);
    Free(owner);
}

TEST_F(CompoundControlTest, CreationCalculatesOnceWithFinalBounds)
{
    MakeHost();
    // Made directly and not through MakeControl, which would clear the very entries this test
    // looks at.
    Control = New<TTestCompound>(Host);
    // One full refresh from AfterConstruction, at the default size.
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 15", "calc 15"}));
    EXPECT_EQ(Engine()->Bounds(), (TRect{0, 0, 320, 240}));
    EXPECT_TRUE(Control->DoubleBuffered());
    EXPECT_EQ(Engine()->Root()->ChildCount(), 3);
}

TEST_F(CompoundControlTest, ReadFromAStreamItCalculatesInLoadedWithFinalBounds)
{
    // The reader finds classes by the names in the stream, so both have to be registered before it
    // runs.
    RegisterClass(TCustomControl::StaticClass());
    RegisterClass(TTestCompound::StaticClass());
    TCustomControl* source = New<TCustomControl>(nullptr);
    source->SetName(u"Root");
    auto* compound = New<TTestCompound>(source);
    compound->SetName(u"Compound");
    compound->SetParent(source);
    compound->SetBounds(5, 6, 150, 80);
    TMemoryStream stream;
    WriteComponentToStream(&stream, source);
    Free(source);

    stream.SetPosition(0);
    auto* read = dynamic_cast<TCustomControl*>(ReadComponentFromStream(&stream, nullptr));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->ControlCount(), 1);
    auto* loaded = dynamic_cast<TTestCompound*>(read->Controls(0));
    ASSERT_NE(loaded, nullptr);
    // A single calculation, at the streamed size of 150 x 80. Had the engine worked while the
    // properties were still being read, there would be further entries before this one.
    EXPECT_EQ(loaded->Engine()->Log, (std::vector<std::string>{"process 15", "calc 15"}));
    EXPECT_EQ(loaded->Engine()->Bounds(), (TRect{0, 0, 150, 80}));
    Free(read);
    UnRegisterClass(TTestCompound::StaticClass());
}

TEST_F(CompoundControlTest, UpdateLockCollectsChangesIntoOneCalculation)
{
    MakeControl();
    Control->SetOnUpdateState(TNotifyEvent(this, &CompoundControlTest::Counted));
    // No change flag means nothing to process, so not even a "process" entry appears.
    Engine()->Changed(0);
    EXPECT_TRUE(Engine()->Log.empty());

    Engine()->Changed(sccContent);
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 1"})); // no calculation

    Engine()->ClearLog();
    Events = 0;
    Control->BeginUpdate();
    Control->BeginUpdate();
    // Only the outermost BeginUpdate raises the event; the nested one just deepens the lock.
    EXPECT_EQ(Events, 1);
    Engine()->Changed(sccViewport);
    Engine()->Changed(sccLayout);
    Control->EndUpdate();
    EXPECT_TRUE(Engine()->Log.empty());
    Control->EndUpdate();
    // The view port change (2) and the layout change (4) were collected under the lock and come
    // out as one 6. The inner EndUpdate released nothing.
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 6", "calc 6"}));

    Events = 0;
    Control->BeginUpdate();
    Control->EndUpdate();
    // One event for taking the lock and one for giving it back, even though nothing changed in
    // between.
    EXPECT_EQ(Events, 2);

    // An unbalanced EndUpdate is ignored: the next BeginUpdate still locks.
    Control->EndUpdate();
    Engine()->ClearLog();
    Control->BeginUpdate();
    Engine()->Changed(sccLayout);
    EXPECT_TRUE(Engine()->Log.empty());
    Control->EndUpdate();
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 4", "calc 4"}));
}

TEST_F(CompoundControlTest, ChangesSignalledWhileCalculatingComeBeforeOnCalculated)
{
    MakeControl();
    Control->SetOnCalculated(TNotifyEvent(this, &CompoundControlTest::Counted));
    Engine()->SignalWhileCalculating = sccStruct;
    Engine()->Changed(sccViewport);
    // The structure change raised inside the first calculation gets a round of its own after it.
    // OnCalculated then comes once for both rounds.
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 2", "calc 2", "process 8", "calc 8"}));
    EXPECT_EQ(Events, 1);

    Engine()->ClearLog();
    Engine()->Changed(sccViewport); // neither layout nor structure
    // Still the count from before: a view port change on its own does not raise OnCalculated. The
    // earlier event was owed to the structure change.
    EXPECT_EQ(Events, 1);
}

TEST_F(CompoundControlTest, DrawWhileLockedPaintsNothingOverAStaleLayout)
{
    MakeControl();
    TCanvas* canvas = New<TCanvas>();
    HDC dc = GetDC(Control->Handle());
    canvas->SetHandle(dc);
    // The cell may have been painted already while the control was set up, so the checks compare
    // with this count and not with zero.
    const int drawn = Cell(0)->Draws;

    Engine()->Cells[0].Bounds = {0, 0, 20, 20};
    Control->BeginUpdate();
    Engine()->Changed(sccLayout);
    Engine()->Draw(canvas);
    EXPECT_EQ(Cell(0)->Draws, drawn);
    // Drawing must not force the pending calculation either; it waits for EndUpdate.
    EXPECT_TRUE(Engine()->Log.empty());
    Control->EndUpdate();
    Engine()->Draw(canvas);
    EXPECT_EQ(Cell(0)->Bounds(), (TRect{0, 0, 20, 20}));
    EXPECT_EQ(Cell(0)->Draws, drawn + 1);

    // The canvas only borrows the DC. It lets go of it before it is freed, and ReleaseDC hands it
    // back to the window afterwards.
    canvas->SetHandle(0);
    Free(canvas);
    ReleaseDC(Control->Handle(), dc);
}

TEST_F(CompoundControlTest, PaintClipsToTheContainerAndLaterCellsPaintOnTop)
{
    MakeControl();
    // The root becomes 20..180 across; "b" reaches far beyond it.
    Control->Padding()->SetAll(20);
    // Shifted by the padding, "b" runs from 70 to 280, so it crosses the root's right edge at 180.
    Engine()->Cells[1].Bounds = {50, 10, 260, 50};
    Engine()->Changed(sccLayout);
    Control->Repaint();
    Pump();
    // One row of pixels at control y 30, the first row of the cells (20 + 10). "a" spans 30..80
    // but shows only up to 70, where "b" is painted over it, and "b" ends at 180. That gives 20
    // outside, 10 root, 40 "a", 110 "b" and 20 outside.
    const std::string row = ScreenMap(RECT{100, 130, 300, 131}, {{RGB(255, 0, 0), 'a'}, {RGB(0, 255, 0), 'b'},
                                                                 {RGB(0, 0, 255), '.'}, {RGB(255, 255, 0), 'z'}});
    EXPECT_EQ(row, std::string(20, '?') + std::string(10, '.') + std::string(40, 'a') + std::string(110, 'b') +
                       std::string(20, '?') + "\n");
    EXPECT_EQ(Cell(2)->Draws, 0); // zero width
}

TEST_F(CompoundControlTest, HitTestFindsTheInnermostFirstListedObject)
{
    MakeControl();
    TNUXCompoundControlSubClassController* controller = Engine()->Controller();
    struct TCase {
        TPoint P;
        TObject* Expected;
    };
    const TCase cases[] = {
        {{10, 10}, Cell(0)},                 // top-left corner is inside
        {{55, 20}, Cell(0)},                 // overlap: first in list order
        {{60, 20}, Cell(1)},                 // right edge of "a" is outside
        {{99, 49}, Cell(1)},                 //
        {{100, 20}, Engine()->Root()},       // no child: the container itself
        {{120, 20}, Engine()->Root()},       // the empty cell is never hit
        {{199, 99}, Engine()->Root()},       //
        {{200, 20}, nullptr},                // right edge of the root
        {{20, 100}, nullptr},                // bottom edge of the root
    };
    for (const TCase& c : cases) {
        controller->UpdateHitTest(c.P);
        EXPECT_EQ(controller->HitTest()->HitObject(), c.Expected) << c.P.X << "," << c.P.Y;
        // The point is recorded for a miss as well.
        EXPECT_EQ(controller->HitTest()->HitPoint(), c.P);
    }
}

TEST_F(CompoundControlTest, HitTestInfoFlagsAndDataAndReset)
{
    TNUXHitTestInfo* info = New<TNUXHitTestInfo>();
    // Set twice and cleared once: a flag is either on or off and does not count. Flag 2 is the one
    // that IsExpandable reads.
    info->SetHitObjectFlag(2, true);
    info->SetHitObjectFlag(2, true);
    EXPECT_TRUE(info->IsExpandable());
    info->SetHitObjectFlag(2, false);
    EXPECT_FALSE(info->IsExpandable());

    TObject* object = New<TObject>();
    info->SetHitObjectData(u"ViewInfo", object);
    // The name is found whatever its case: it was stored as "ViewInfo".
    EXPECT_EQ(info->GetHitObjectData(u"VIEWINFO"), object);
    EXPECT_EQ(info->GetHitObjectData(u"other"), nullptr);

    info->SetHitPoint({3, 4});
    info->SetCursor(crHandPoint);
    info->SetIsScrollBarArea(true);
    info->HintData.Text = u"hint";
    info->Reset();
    EXPECT_EQ(info->GetHitObjectData(u"viewinfo"), nullptr);
    EXPECT_FALSE(info->IsScrollBarArea());
    EXPECT_EQ(info->Cursor(), crDefault);
    EXPECT_TRUE(info->HintData.Text.empty());
    // Reset clears the flags, cursor, hint and data but keeps the point.
    EXPECT_EQ(info->HitPoint(), (TPoint{3, 4}));
    // The hit test info only refers to the object, so the test frees it itself.
    Free(object);
    Free(info);
}

TEST_F(CompoundControlTest, ClickIsPressAndReleaseOnTheSameObject)
{
    MakeControl();
    Headless().Click(At(20, 20));
    Pump();
    // The click and the toggle it causes come before the pressed cell hears of the release.
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"enter a", "down a", "click", "check a", "up a"}));
    EXPECT_TRUE(Cell(0)->Checked);
    EXPECT_EQ(Engine()->Controller()->PressedObject(), nullptr);
    EXPECT_FALSE(Control->MouseCapture());

    // Released over another object: no click, but the pressed one hears the
    // release.
    Engine()->ClearLog();
    Advance(1000); // not a double click
    Headless().PressButton();
    Pump();
    Headless().MoveMouse(At(80, 20));
    Pump();
    Headless().ReleaseButton();
    Pump();
    const auto& log = Engine()->Log;
    // The mouse has not left "a" since the first click, so there is no "enter a" ahead of the
    // press.
    EXPECT_EQ(log.front(), "down a");
    EXPECT_EQ(log.back(), "up a");
    EXPECT_EQ(std::find(log.begin(), log.end(), "click"), log.end());
}

TEST_F(CompoundControlTest, DoubleClickRaisesNoClickAtTheRelease)
{
    MakeControl();
    Headless().MoveMouse(At(20, 20));
    Pump();
    Engine()->ClearLog();
    // The engine is called directly with ssDouble. Two simulated clicks would put the entries of
    // the first click into the log as well.
    Engine()->MouseDown(mbLeft, {ssLeft, ssDouble}, 20, 20);
    EXPECT_FALSE(Control->MouseCapture());
    Engine()->MouseUp(mbLeft, {}, 20, 20);
    // Double-click toggles the check box itself; the release adds no click.
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"dblclick", "down a", "up a", "check a", "up a"}));
}

TEST_F(CompoundControlTest, HotTrackingFollowsTheMouseAndLeavesWithIt)
{
    MakeControl();
    // The second point is still inside "a" and adds nothing. The last one is bare root, so "leave
    // b" has no "enter" after it, and MouseLeave finds nothing left to leave.
    for (POINT p : {At(20, 20), At(30, 20), At(80, 20), At(150, 20)}) {
        Headless().MoveMouse(p);
        Pump();
    }
    Control->MouseLeave();
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"enter a", "leave a", "enter b", "leave b"}));
    EXPECT_EQ(Engine()->Controller()->HoveredObject(), nullptr);
}

TEST_F(CompoundControlTest, StructureChangeForgetsHoveredObjectWithoutLeave)
{
    MakeControl();
    Headless().MoveMouse(At(20, 20));
    Pump();
    Cell(0)->Marked = true; // a new cell may take a freed one's address
    Engine()->ClearLog();
    Engine()->Changed(sccStruct);
    // The hit test at the cursor after the calculation finds the new cell.
    EXPECT_FALSE(Cell(0)->Marked);
    EXPECT_EQ(Engine()->Controller()->HitTest()->HitObject(), Cell(0));
    // The old cell is gone, so it gets no "leave a". The new one is not entered yet either,
    // although the hit test already names it; that waits for the next mouse move.
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 8", "calc 8"}));
    Headless().MoveMouse(At(21, 20));
    Pump();
    EXPECT_EQ(Engine()->Log.back(), "enter a");
}

TEST_F(CompoundControlTest, KeysWheelAndScrollReachTheControllerHooks)
{
    MakeControl();
    Control->SetFocus();
    Pump();
    Headless().TypeKey('A');
    Headless().MoveMouse(At(20, 20));
    Headless().TurnWheel(-WHEEL_DELTA);
    Pump();
    // SB_PAGEDOWN is 3, the number that the controller's hook logs.
    Control->Perform(WM_VSCROLL, SB_PAGEDOWN);
    // These answers come from the controller's WantSpecialKey, which accepts VK_LEFT alone.
    EXPECT_EQ(Control->Perform(CM_WANTSPECIALKEY, VK_LEFT), 1);
    EXPECT_EQ(Control->Perform(CM_WANTSPECIALKEY, VK_RIGHT), 0);
    auto& log = Engine()->Log;
    EXPECT_NE(std::find(log.begin(), log.end(), "key 65"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "wheel down"), log.end());
    EXPECT_EQ(log.back(), "vscroll 3");
}

TEST_F(CompoundControlTest, WheelHandledByTheControlsEventDoesNotReachTheEngine)
{
    MakeControl();
    bool handled = true;
    struct THandler {
        bool* Flag;
        void Down(TObject*, TShiftState, TPoint, bool& Handled) { Handled = *Flag; }
    } handler{&handled};
    // The control's own event is asked first. As the handler reports the turn as handled,
    // ProcessMouseWheel is not called.
    Control->SetOnMouseWheelDown(TMouseWheelUpDownEvent(&handler, &THandler::Down));
    Headless().MoveMouse(At(20, 20));
    Headless().TurnWheel(-WHEEL_DELTA);
    Pump();
    auto& log = Engine()->Log;
    EXPECT_EQ(std::find(log.begin(), log.end(), "wheel down"), log.end());
}

TEST_F(CompoundControlTest, DisabledContentIgnoresInputButScrollsWithTheWheel)
{
    MakeControl();
    Control->SetEnabled(false);
    EXPECT_FALSE(Engine()->EnabledContent());
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 1"})); // repainted, not recalculated
    Engine()->ClearLog();
    Word key = 'A';
    bool handled = false;
    Engine()->KeyDown(key, {});
    Engine()->MouseDown(mbLeft, {ssLeft}, 20, 20);
    Engine()->MouseUp(mbLeft, {}, 20, 20);
    Engine()->Gesture(TGestureEventInfo{}, handled);
    // The controller wants VK_LEFT, so the refusal comes from the disabled state.
    EXPECT_FALSE(Engine()->WantSpecialKey(VK_LEFT, {}));
    EXPECT_TRUE(Engine()->Log.empty());
    Engine()->MouseWheel(mwdUp, {});
    EXPECT_EQ(Engine()->Log.front(), "wheel up");
    // The point lies in cell "a", which would show the hand if the content were enabled.
    EXPECT_EQ(Engine()->GetCursor({20, 20}), crDefault);
}

TEST_F(CompoundControlTest, ResizeRecalculatesTheLayoutOnly)
{
    MakeControl();
    Control->Padding()->SetAll(5);
    Engine()->ClearLog();
    Control->SetBounds(0, 0, 150, 80);
    // 150 x 80 less 5 on each side gives 5..145 across and 5..75 down.
    EXPECT_EQ(Engine()->Bounds(), (TRect{5, 5, 145, 75}));
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 4", "calc 4"}));
}

TEST_F(CompoundControlTest, CursorRules)
{
    MakeControl();
    EXPECT_EQ(Engine()->GetCursor({20, 20}), crHandPoint);
    EXPECT_EQ(Engine()->GetCursor({150, 20}), crDefault);

    struct THandler {
        void Get(TObject*, TNUXHitTestInfo* Info) { Info->SetCursor(crCross); }
    } handler;
    Control->SetOnGetCursor(TNUXCompoundControlGetCursorEvent(&handler, &THandler::Get));
    // The handler runs after the hit test has filled in the cell's hand, so its own choice wins.
    EXPECT_EQ(Engine()->GetCursor({20, 20}), crCross);

    Control->BeginUpdate();
    // Under an update lock neither the cell nor the handler has a say.
    EXPECT_EQ(Engine()->GetCursor({20, 20}), crDefault);
    Control->BeginLongOperation();
    Control->BeginLongOperation();
    // Long operations nest: one of two has ended, so the hourglass stays, and it also wins over
    // the update lock.
    Control->EndLongOperation();
    EXPECT_EQ(Engine()->GetCursor({20, 20}), crHourGlass);
    Control->EndLongOperation();
    Control->EndUpdate();
    EXPECT_EQ(Engine()->GetCursor({20, 20}), crCross);
}

TEST_F(CompoundControlTest, ContextMenuIsSuppressedOverScrollBars)
{
    MakeControl();
    Engine()->Cells[1].ScrollBarArea = true;
    // The cells copy ScrollBarArea when they are built, so a layout change would not be enough
    // here.
    Engine()->Changed(sccStruct);
    Engine()->ClearLog();
    for (TPoint p : {TPoint{80, 20}, TPoint{150, 20}}) {
        bool handled = false;
        Engine()->ContextPopup(p, handled);
        // Handled both times, for different reasons. Over the scroll bar area the request is
        // swallowed before the controller's hook; over the bare root the hook notes it and sets
        // the flag.
        EXPECT_TRUE(handled);
    }
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"popup"})); // only the second
}

TEST_F(CompoundControlTest, FocusAndDpiChangesReachTheEngine)
{
    MakeControl();
    Control->SetFocus();
    Pump();
    EXPECT_TRUE(Control->Focused());
    EXPECT_TRUE(Engine()->Focused());
    // Gaining the focus is a content change only, so the layout is not calculated again.
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"process 1"}));

    Engine()->ClearLog();
    // 144 is one and a half times 96, so the 200 x 100 control becomes 300 x 150.
    Control->ScaleForPPI(144);
    Pump();
    EXPECT_EQ(Engine()->StyleScrollBox()->TargetDPI(), 144);
    EXPECT_EQ(Engine()->StyleHint()->TargetDPI(), 144);
    // The new size is a layout change; the styles' new DPI one full refresh.
    EXPECT_EQ(std::count(Engine()->Log.begin(), Engine()->Log.end(), "process 15"), 1);
    EXPECT_EQ(Engine()->Bounds(), (TRect{0, 0, 300, 150}));
}

TEST_F(CompoundControlTest, ClientToScreenBeforeTheWindowExists)
{
    MakeHost();
    Control = New<TTestCompound>(Host);
    // Without a window there is no screen origin to add, and the point comes back unchanged in
    // both directions.
    EXPECT_EQ(Engine()->ClientToScreen(TPoint{7, 8}), (TPoint{7, 8}));
    EXPECT_EQ(Engine()->ScreenToClient(TPoint{7, 8}), (TPoint{7, 8}));
    Control->SetParent(Host);
    // Creates the window at once. From then on the host's client origin of (100, 100) is added.
    Control->HandleNeeded();
    EXPECT_EQ(Engine()->ClientToScreen(TPoint{7, 8}), (TPoint{107, 108}));
}

TEST_F(CompoundControlTest, AStartedDragSuppressesTheClickAndEscapeCancelsIt)
{
    MakeControl();
    Engine()->Cells[0].Draggable = true;
    Engine()->Changed(sccStruct);
    Control->SetFocus();
    Engine()->ClearLog();
    // Presses and makes one move of dx pixels straight on the engine, so shift state and distance
    // are exact. The release is left to the caller.
    auto drag = [&](TShiftState shift, Integer dx) {
        Engine()->MouseDown(mbLeft, {ssLeft}, 20, 20);
        Engine()->MouseMove(shift, 20 + dx, 20);
    };
    // One pixel short of the threshold, so this remains a click.
    drag({ssLeft}, Mouse.DragThreshold() - 1);
    EXPECT_EQ(std::count(Engine()->Log.begin(), Engine()->Log.end(), "drag start a"), 0);
    Engine()->MouseUp(mbLeft, {}, 24, 20);
    EXPECT_EQ(Engine()->Log.back(), "up a"); // a click (the cell is checkable) and the release

    Engine()->ClearLog();
    drag({ssLeft}, Mouse.DragThreshold());
    // With the drag under way, the release gives "drag done" and "up a" but neither "click" nor
    // "check a".
    Engine()->MouseUp(mbLeft, {}, 20 + Mouse.DragThreshold(), 20);
    EXPECT_EQ(Engine()->Log,
              (std::vector<std::string>{"down a", "drag start a", "drag move", "drag done", "up a"}));

    Engine()->ClearLog();
    drag({ssLeft, ssRight}, 20); // another button held: no drag
    Engine()->MouseUp(mbLeft, {}, 40, 20);
    EXPECT_EQ(std::count(Engine()->Log.begin(), Engine()->Log.end(), "drag start a"), 0);

    Engine()->ClearLog();
    drag({ssLeft}, 20);
    Word key = VK_ESCAPE;
    // Escape ends the drag and still goes on to the controller's key hook, where it shows up as
    // "key 27".
    Engine()->KeyDown(key, {});
    EXPECT_EQ(Engine()->Log, (std::vector<std::string>{"down a", "drag start a", "drag move", "drag canceled",
                                                       "key 27"}));
    Engine()->MouseUp(mbLeft, {}, 40, 20);
}

TEST_F(CompoundControlTest, HintOfTheHitObjectShowsOnItsFormAndGoesWithTheProgram)
{
    MakeControl();
    Engine()->Cells[1].Hint = u"tip";
    Engine()->Changed(sccStruct);
    Headless().MoveMouse(At(80, 20));
    Pump();
    // Goes a little past the pause, so the timer that shows the hint has run out.
    Advance(Application->HintPause() + 20);
    TNUXHintWindow* window = Engine()->Controller()->HintController()->HintWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption(), u"tip");
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    // Made for the control's window: owned by its top-level form.
    EXPECT_EQ(GetWindow(window->Handle(), GW_OWNER), Host->Handle());

    // The hint window goes away with the program's activation. From here on the local pointer must
    // not be used, only what the controller returns.
    Headless().DeactivateProgram();
    Pump();
    EXPECT_EQ(Engine()->Controller()->HintController()->HintWindow(), nullptr);
}

TEST_F(CompoundControlTest, AutoSizeAddsTheInsetsToTheContentSize)
{
    MakeControl();
    Control->Padding()->SetMargins({1, 2, 3, 4});
    Engine()->ContentSize = {100, 50};
    Control->SetAutoSize(true);
    // The margins add 1 + 3 to the width of 100 and 2 + 4 to the height of 50.
    EXPECT_EQ(Control->Width(), 104);
    EXPECT_EQ(Control->Height(), 56);

    Control->BeginUpdate();
    Engine()->ContentSize = {10, 10};
    // Even an explicit AdjustSize has no effect under the lock, so the width keeps its value from
    // the old content size.
    Control->AdjustSize();
    EXPECT_EQ(Control->Width(), 104); // locked: no auto size
    Control->EndUpdate();
}

} // namespace
