// In-process drag and drop: starting, the threshold, targets accepting or
// refusing, dropping, cancelling, the cursors and the automatic drag.
#include "platform/win/Cursors.h"
#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

// Records what the drag tells the source and the targets, by control name.
struct TDragLog {
    std::vector<std::string> Events;
    // Copied into the accept flag on each drag-over. SetUp hooks this handler to both Source and
    // Target, so clearing it makes the source refuse as well.
    bool AcceptDrop = true;
    TObject* LastSource = nullptr;

    static std::string NameOf(TObject* o)
    {
        // A null pointer also passes through the cast as null, so a drag that ends without a
        // target is logged as "nil".
        auto* c = dynamic_cast<TComponent*>(o);
        return c ? StringToUtf8(c->Name()) : "nil";
    }
    static std::string At(Integer x, Integer y) { return std::to_string(x) + "," + std::to_string(y); }
    void Over(TObject* sender, TObject* source, Integer x, Integer y, TDragState state, bool& accept)
    {
        // Indexed by the numeric value of the state, so the order here must match the enumerators
        // of TDragState.
        static const char* names[] = {"enter", "leave", "move"};
        Events.push_back(std::string(names[int(state)]) + " " + NameOf(sender) + " " + At(x, y));
        LastSource = source;
        accept = AcceptDrop;
    }
    void Drop(TObject* sender, TObject* source, Integer x, Integer y)
    {
        Events.push_back("drop " + NameOf(sender) + " " + At(x, y));
        LastSource = source;
    }
    void Start(TObject* sender, TDragObject*&) { Events.push_back("start " + NameOf(sender)); }
    void End(TObject* sender, TObject* target, Integer x, Integer y)
    {
        Events.push_back("end " + NameOf(sender) + " " + NameOf(target) + " " + At(x, y));
    }
    void StartOnPress(TObject* sender, TMouseButton, TShiftState, Integer, Integer)
    {
        // With false the drag waits for the pointer to leave the threshold. PressAndDragAtOnce
        // passes true and skips that wait.
        static_cast<TControl*>(sender)->BeginDrag(false);
    }
    void MouseMove(TObject* sender, TShiftState, Integer x, Integer y)
    {
        Events.push_back("mousemove " + NameOf(sender) + " " + At(x, y));
    }
    void Click(TObject* sender) { Events.push_back("click " + NameOf(sender)); }
};

// The host's client area starts at screen (100, 100): Source at (110, 110),
// the windowed Target at (300, 110).
class DragDropTest : public TControlsTest {
protected:
    void SetUp() override
    {
        TControlsTest::SetUp();
        TPanel* root = MakeRoot(400, 300);
        Source = Add<TBox>(root, u"Source", Bounds(10, 10, 50, 50));
        Target = Add<TPanel>(root, u"Target", Bounds(200, 10, 100, 100));
        Source->SetOnStartDrag(TStartDragEvent(&Log, &TDragLog::Start));
        Source->SetOnEndDrag(TEndDragEvent(&Log, &TDragLog::End));
        // The casts give both list elements one type. Both controls get the same handlers, so
        // events differ only by the name of the sender.
        for (TControl* c : {static_cast<TControl*>(Source), static_cast<TControl*>(Target)}) {
            c->SetOnDragOver(TDragOverEvent(&Log, &TDragLog::Over));
            c->SetOnDragDrop(TDragDropEvent(&Log, &TDragLog::Drop));
        }
    }
    void MoveTo(int x, int y)
    {
        // Takes screen coordinates. The pump afterwards delivers the move before the next step, so
        // the order in the log is the order of the calls.
        Headless().MoveMouse(POINT{x, y});
        Pump();
    }
    // Presses on Source, then starts its drag at once.
    void PressAndDragAtOnce()
    {
        // Screen (120, 120) is (10, 10) inside Source, which is the position its enter event
        // reports.
        MoveTo(120, 120);
        Headless().PressButton();
        Pump();
        Source->BeginDrag(true);
    }
    static bool CursorIs(TCursor cursor) { return GetCursor() == DefaultCursorHandle(cursor); }

    TBox* Source = nullptr;
    TPanel* Target = nullptr;
    TDragLog Log;
};

TEST_F(DragDropTest, ADropOnAnAcceptingTargetReachesItAndTheSourceHearsTheTarget)
{
    PressAndDragAtOnce();
    EXPECT_TRUE(Source->Dragging());
    EXPECT_TRUE(Mouse.IsDragging());
    EXPECT_TRUE(CursorIs(crDrag)) << "the source itself accepts";
    MoveTo(310, 130);
    MoveTo(320, 140);
    EXPECT_TRUE(CursorIs(crDrag));
    Headless().ReleaseButton();
    Pump();
    // Each event uses the coordinates of its own control: the move to screen (310, 130) is 200,20
    // for Source at (110, 110) and 10,20 for Target at (300, 110).
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"start Source", "enter Source 10,10", "leave Source 200,20",
                                                    "enter Target 10,20", "move Target 20,30",
                                                    "drop Target 20,30", "end Source Target 20,30"}));
    EXPECT_EQ(Log.LastSource, Source) << "targets see the dragged control";
    EXPECT_FALSE(Source->Dragging());
    EXPECT_FALSE(Mouse.IsDragging());
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(DragDropTest, EndingWithoutAnAcceptingTargetDropsNothing)
{
    struct TCase {
        const char* Name;
        bool Accept;
        bool ByEscape; // else the release over the target
    };
    // The escape case accepts the drop, so only the key can explain why nothing is dropped.
    for (const TCase& c : {TCase{"refused", false, false}, TCase{"escape", true, true}}) {
        SCOPED_TRACE(c.Name);
        // Both cases share one fixture and one log, so the events of the first must go before the
        // second starts.
        Log.Events.clear();
        Log.AcceptDrop = c.Accept;
        ::SetFocus(Root->Handle());
        PressAndDragAtOnce();
        MoveTo(310, 130);
        EXPECT_TRUE(CursorIs(c.Accept ? crDrag : crNoDrop));
        if (c.ByEscape)
            Headless().TypeKey(VK_ESCAPE);
        // After Escape the drag is already over. This release must add no event, and it leaves the
        // button up for the next case.
        Headless().ReleaseButton();
        Pump();
        // A drag that drops nothing reports a nil target at 0,0, after the target has heard its
        // leave at the last position.
        EXPECT_EQ(Log.Events, (std::vector<std::string>{"start Source", "enter Source 10,10",
                                                        "leave Source 200,20", "enter Target 10,20",
                                                        "leave Target 10,20", "end Source nil 0,0"}));
        EXPECT_FALSE(Source->Dragging());
        EXPECT_EQ(GetCapture(), 0u);
    }
}

TEST_F(DragDropTest, ADragWithAThresholdStartsOnlyOnceThePointerLeavesIt)
{
    Source->SetOnMouseDown(TMouseEvent(&Log, &TDragLog::StartOnPress));
    Source->SetOnMouseMove(TMouseMoveEvent(&Log, &TDragLog::MouseMove));
    MoveTo(120, 120);
    // The pointer is already over Source, and reaching it may have logged a plain move. Clearing
    // here makes the log begin with the press.
    Log.Events.clear();
    Headless().PressButton();
    Pump();
    // Moves 4 pixels on both axes, from (120, 120) to (124, 116). Source still gets this as an
    // ordinary mouse move at 14,6.
    MoveTo(124, 116);
    EXPECT_TRUE(Source->Dragging());
    EXPECT_FALSE(Mouse.IsDragging()) << "4 pixels stay below the threshold of 5";
    // 125 - 120 = 5 reaches the threshold on one axis alone. From here the position arrives as a
    // drag enter at 15,10 and no longer as a mouse move.
    MoveTo(125, 120);
    EXPECT_TRUE(Mouse.IsDragging());
    MoveTo(140, 120);
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"start Source", "mousemove Source 14,6",
                                                    "enter Source 15,10", "move Source 30,10"}))
        << "the source hears moves only before the threshold";
    // The button is still down here, so the drop comes from the call itself. The release below
    // only restores the button state.
    Source->EndDrag(true);
    EXPECT_EQ(Log.Events.back(), "end Source Source 30,10") << "EndDrag(true) drops where the pointer is";
    Headless().ReleaseButton();
    Pump();
}

TEST_F(DragDropTest, AReleaseBeforeTheThresholdIsAPlainClick)
{
    Source->SetControlStyle(Source->ControlStyle() | TControlStyle{csClickEvents, csCaptureMouse});
    Source->SetDragMode(dmAutomatic);
    Source->SetOnClick(TNotifyEvent(&Log, &TDragLog::Click));
    Headless().Click(POINT{120, 120});
    Pump();
    // Start is heard at the press, before the threshold is passed. The unfinished drag then ends
    // with no target before the click is delivered.
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"start Source", "end Source nil 0,0", "click Source"}));
    EXPECT_FALSE(Source->Dragging());

    Log.Events.clear();
    MoveTo(120, 120);
    Headless().PressButton();
    Pump();
    // A single move of 200 pixels passes the threshold and lands on Target at 320 - 300 = 20 and
    // 140 - 110 = 30.
    MoveTo(320, 140);
    EXPECT_TRUE(Mouse.IsDragging()) << "the automatic drag of a left press";
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Log.Events.back(), "end Source Target 20,30");
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(DragDropTest, AFreedSourceOrTargetLeavesTheDragSafely)
{
    PressAndDragAtOnce();
    MoveTo(310, 130);
    // Target is the control under the drag at this moment, so the drag has to forget it or the
    // next move would send a leave to a freed object.
    FreeAndNil(Target);
    MoveTo(130, 130);
    EXPECT_EQ(Log.Events.back(), "enter Source 20,20") << "the freed target hears no leave";
    // Freeing the dragged control ends the whole drag, so the later release has nothing left to
    // drop.
    FreeAndNil(Source);
    EXPECT_EQ(CurrentDragObject(), nullptr);
    Headless().ReleaseButton();
    Pump();

    // The pointer now holds a new control without log handlers, so this part checks only the drag
    // state.
    Source = Add<TBox>(Root, u"Source2", Bounds(10, 10, 50, 50));
    Source->BeginDrag(true);
    EXPECT_TRUE(Source->Dragging()) << "a new drag can start";
    // Cancels the drag so that none is left running when the fixture is torn down.
    Source->EndDrag(false);
}

} // namespace
