/*
 * Drives a compound control's drag controller with simulated mouse, keyboard and clock input, and
 * checks what a logging drag object hears and what the controller reports. SetUp gives the test
 * view a factory that builds a TLoggingDragObject from the fixture's Accept, Halve and
 * WhenStarted, so a test has to set these before it presses. The objects write into the fixture's
 * Log, where their destruction is counted too. The later tests use WhenStarted to switch on auto
 * scrolling, the target indicator, the drag image or an OLE drop source from inside DragStart.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "NUX/UI/NUX.UI.CompoundControl.SubClass.DragAndDrop.h"
#include "platform/classes/Threads.h"
#include "tests/NUX/UI/ScrollTestSupport.h"
#include "tests/NUX/UI/UITestSupport.h"

using namespace scrolltest;

namespace {

// Kept in the fixture and not in the drag object, because the tests read it after the object has
// been destroyed.
struct TDragLog {
    std::vector<std::string> Events;
    std::vector<TPoint> Deltas;
    int Freed = 0;
};

class TLoggingDragObject : public TNUXCompoundControlSubClassDragObject {
public:
    // ALog is borrowed and is written to even by the destructor, so it has to exist for as long as
    // the drag object does.
    explicit TLoggingDragObject(TDragLog* ALog) : Log(ALog) {}
    ~TLoggingDragObject() override { ++Log->Freed; }

    bool DragStart() override
    {
        // Logged before the hook and before the answer, so a refused drag also leaves one "start".
        Log->Events.push_back("start");
        if (WhenStarted)
            WhenStarted(this);
        return Accept;
    }
    void DragMove(const TPoint& P, Integer& ADeltaX, Integer& ADeltaY) override
    {
        // The deltas go in and out: what is left in them on return counts as consumed. Halving a
        // move of 20 leaves 10, and the controller's LastPoint then advances by 10 only.
        if (Halve) {
            ADeltaX /= 2;
            ADeltaY /= 2;
        }
        Log->Deltas.push_back({ADeltaX, ADeltaY});
    }
    void DragFinished(bool ACanceled) override { Log->Events.push_back(ACanceled ? "canceled" : "finished"); }

    TDragLog* Log;
    bool Accept = true;
    bool Halve = false;
    std::function<void(TLoggingDragObject*)> WhenStarted;
};

// The engine of the scroll tests, 200 x 150 at (10, 10) of the host (screen
// 110, 110); its cell lies at (20, 20)-(60, 60).
class NUXDragAndDropTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        MakeHost(400, 300);
        Control = New<TTestScrollControl>(Host);
        Control->SetParent(Host);
        Control->SetBounds(10, 10, 200, 150);
        // The lambda captures the fixture, not its values, so each new drag object gets the
        // settings in force when it is made.
        Control->View()->MakeDragObject = [this] {
            auto* drag = New<TLoggingDragObject>(&Log);
            drag->Accept = Accept;
            drag->Halve = Halve;
            drag->WhenStarted = WhenStarted;
            return drag;
        };
        Pump();
    }
    TNUXCompoundControlSubClassDragAndDropController* DnD() const
    {
        return Control->Engine()->Controller()->DragAndDropController();
    }
    static POINT At(Integer x, Integer y) { return POINT{110 + x, 110 + y}; }
    void Press(Integer x, Integer y)
    {
        Headless().MoveMouse(At(x, y));
        Headless().PressButton();
        Pump();
    }
    void MoveTo(Integer x, Integer y)
    {
        Headless().MoveMouse(At(x, y));
        Pump();
    }

    TTestScrollControl* Control = nullptr;
    TDragLog Log;
    bool Accept = true;
    bool Halve = false;
    std::function<void(TLoggingDragObject*)> WhenStarted;
};

// Either axis alone can reach the threshold: (3, 5) starts a drag through its y part, while (4, 4)
// starts none although the distance is longer than 5.
TEST_F(NUXDragAndDropTest, ADragStartsAtTheThreshold)
{
    ASSERT_EQ(Mouse.DragThreshold(), 5);
    struct Case {
        Integer DX, DY;
        bool Starts;
    };
    const Case cases[] = {{5, 0, true}, {0, -5, true}, {4, 4, false}, {-4, 0, false}, {3, 5, true}};
    for (const Case& c : cases) {
        Log = {};
        Advance(1000); // no double click
        Press(30, 30);
        MoveTo(30 + c.DX, 30 + c.DY);
        EXPECT_EQ(DnD()->IsActive(), c.Starts) << c.DX << "," << c.DY;
        if (c.Starts) {
            // The first DragMove carries the whole way from the press, so the pixels spent on
            // reaching the threshold are not lost.
            EXPECT_EQ(Log.Deltas, (std::vector<TPoint>{{c.DX, c.DY}}));
            EXPECT_EQ(DnD()->LastPoint(), (TPoint{30 + c.DX, 30 + c.DY}));
        }
        Headless().ReleaseButton();
        Pump();
        EXPECT_FALSE(DnD()->IsActive());
        EXPECT_EQ(Log.Events, c.Starts ? (std::vector<std::string>{"start", "finished"})
                                       : std::vector<std::string>{});
    }
    // Log is reset for each case, so this counts the last one only: (3, 5) started a drag, and its
    // object is gone after the release.
    EXPECT_EQ(Log.Freed, 1);
}

TEST_F(NUXDragAndDropTest, OtherButtonsHeldWithTheLeftOneStartNoDrag)
{
    for (TPointerButton other : {TPointerButton::Right, TPointerButton::Middle}) {
        Press(30, 30);
        Headless().PressButton(other);
        Pump();
        // 20 pixels on both axes is well past the threshold, so only the second button can be what
        // holds the drag back.
        MoveTo(50, 50);
        EXPECT_FALSE(DnD()->IsActive());
        Headless().ReleaseButton(other);
        Headless().ReleaseButton();
        Pump();
    }
    EXPECT_TRUE(Log.Events.empty());
}

TEST_F(NUXDragAndDropTest, MovesReachTheDragObjectWhichMayKeepPartOfThem)
{
    Halve = true;
    Press(30, 30);
    MoveTo(50, 30);
    // The mouse is at 50, but only half of the 20 pixels was consumed: 30 + 10 = 40.
    EXPECT_EQ(DnD()->LastPoint(), (TPoint{40, 30}));
    MoveTo(60, 36);
    // 20 and 6 since the last consumed point, halved.
    EXPECT_EQ(Log.Deltas, (std::vector<TPoint>{{10, 0}, {10, 3}}));
    // Advanced from (40, 30) by the halved (10, 3), while the capture point stays where the button
    // went down.
    EXPECT_EQ(DnD()->LastPoint(), (TPoint{50, 33}));
    EXPECT_EQ(DnD()->MouseCapturePoint(), (TPoint{30, 30}));
}

TEST_F(NUXDragAndDropTest, EscapeCancelsAndAReleaseFinishes)
{
    Press(30, 30);
    MoveTo(45, 30);
    ASSERT_TRUE(DnD()->IsActive());
    // The typed key goes to the focused control, so the focus has to be here first.
    Control->SetFocus();
    Headless().TypeKey(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(DnD()->IsActive());
    EXPECT_EQ(DnD()->DragObject(), nullptr);
    // Cancelled: nothing more until the next press.
    MoveTo(60, 40);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"start", "canceled"}));
    EXPECT_EQ(Log.Freed, 1);
}

TEST_F(NUXDragAndDropTest, ARefusedDragWaitsForTheNextPress)
{
    Accept = false;
    Press(30, 30);
    MoveTo(40, 30);
    // A further move with the button still down must not ask again: the log keeps its single
    // "start", and the refused object is already freed.
    MoveTo(50, 30);
    EXPECT_FALSE(DnD()->IsActive());
    EXPECT_EQ(Log.Events, std::vector<std::string>{"start"});
    EXPECT_EQ(Log.Freed, 1);
    Headless().ReleaseButton();
    Pump();
    // Pressing outside the cell starts nothing either: no drag object there.
    Accept = true;
    // Accept is true again, so a refusal cannot be what keeps the log at one "start".
    Press(100, 100);
    MoveTo(120, 100);
    EXPECT_FALSE(DnD()->IsActive());
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Log.Events, std::vector<std::string>{"start"});
}

TEST_F(NUXDragAndDropTest, AutoScrollTurnsTheWheelEvery100Ms)
{
    // 600 pixels of content in a view 150 high leave 450 to scroll, so the few 5-pixel turns below
    // never reach the end.
    Control->View()->Content = {100, 600};
    Control->Engine()->Changed(sccLayout);
    // The sign gives the direction and the size gives the wheel turns per tick: -3 makes three
    // mwdDown every 100 ms, and 2 makes two mwdUp.
    Integer steps = -3;
    WhenStarted = [&](TLoggingDragObject* drag) {
        drag->CreateAutoScrollTimer();
        drag->UpdateAutoScrollDirection(steps);
    };
    Press(30, 30);
    MoveTo(30, 40);
    ASSERT_TRUE(DnD()->IsActive());
    auto& wheel = Control->Engine()->TestController()->Wheel;
    Advance(99);
    EXPECT_TRUE(wheel.empty());
    Advance(1);
    EXPECT_EQ(wheel, (std::vector<TNUXMouseWheelDirection>{mwdDown, mwdDown, mwdDown}));
    EXPECT_EQ(Control->View()->ViewPortY(), 15);
    Advance(100);
    EXPECT_EQ(wheel.size(), 6u);
    // Zero steps disable the timer but keep it, so a later non-zero value sets it going again
    // without another CreateAutoScrollTimer.
    DnD()->SetAutoScrollSteps(0);
    EXPECT_FALSE(DnD()->AutoScrollTimer()->Enabled());
    Advance(300);
    EXPECT_EQ(wheel.size(), 6u);
    DnD()->SetAutoScrollSteps(2);
    Advance(100);
    EXPECT_EQ(wheel.size(), 8u);
    EXPECT_EQ(wheel.back(), mwdUp);
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(DnD()->AutoScrollTimer(), nullptr);
}

TEST_F(NUXDragAndDropTest, TargetZoneIndicatorSitsAroundTheZone)
{
    TLoggingDragObject* drag = nullptr;
    // The hook only hands the pointer out. It stays valid because this test does not release the
    // button, which would end the drag and free the object.
    WhenStarted = [&](TLoggingDragObject* d) { drag = d; };
    Press(30, 30);
    MoveTo(40, 30);
    ASSERT_NE(drag, nullptr);

    // The zone is 40 x 30. An arrow 9 wide is centred at 300 + (40 - 9) / 2 = 315, and 12 pixels
    // above and below give 200 - 12 = 188 and 230 + 12 = 242.
    const TRect zone{300, 200, 340, 230};
    drag->UpdateDragTargetZoneWindow(zone, true);
    TNUXCompoundControlSubClassDragWindow* window = drag->DragTargetZoneWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    EXPECT_FALSE(window->HandleAllocated() && GetActiveWindow() == window->Handle());
    // Two 9 x 12 arrows just outside the zone's top and bottom edges.
    EXPECT_EQ(window->BoundsRect(), (TRect{315, 188, 324, 242}));
    EXPECT_EQ(window->Bitmap()->Width(), 9);
    EXPECT_EQ(SendMessage(window->Handle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);

    // The same zone again rebuilds nothing.
    window->Bitmap()->SetSize(1, 1);
    // The 1 x 1 bitmap acts as a marker, since a rebuild would bring back the width of 9.
    drag->UpdateDragTargetZoneWindow(zone, true);
    EXPECT_EQ(window->Bitmap()->Width(), 1);

    // One pixel more in height makes this a different zone. With false the arrows sit left and
    // right: 300 - 12 = 288, 340 + 12 = 352, and 200 + (31 - 9) / 2 = 211 for the top.
    drag->UpdateDragTargetZoneWindow({300, 200, 340, 231}, false);
    EXPECT_EQ(window->BoundsRect(), (TRect{288, 211, 352, 220}));
    EXPECT_EQ(window->Bitmap()->Height(), 9);
    // An empty zone hides the window without destroying it and clears the stored bounds.
    drag->UpdateDragTargetZoneWindow({}, false);
    EXPECT_FALSE(IsWindowVisible(window->Handle()));
    EXPECT_EQ(drag->DragTargetScreenBounds(), TRect{});
}

TEST_F(NUXDragAndDropTest, DragImageShowsTheViewInfoOverItsPlace)
{
    WhenStarted = [&](TLoggingDragObject* d) {
        d->CreateDragImage(Control->View()->CellView);
    };
    Press(30, 30);
    MoveTo(40, 30);
    TNUXCompoundControlSubClassDragWindow* window =
        static_cast<TLoggingDragObject*>(DnD()->DragObject())->DragWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    // The cell begins 20 pixels into the control, at 110 + 20 = 130. The mouse has moved 10
    // pixels, but the image still covers the cell's own place.
    EXPECT_EQ(window->BoundsRect(), (TRect{130, 130, 170, 170}));
    EXPECT_TRUE(window->AlphaBlend());
    EXPECT_EQ(window->AlphaBlendValue(), 200);
    EXPECT_EQ(GetPixel(window->Bitmap()->Canvas()->Handle(), 5, 5), COLORREF(0x00A000));
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Log.Freed, 1);
}

TEST_F(NUXDragAndDropTest, AHandledOrActionlessDropSourceStartKeepsTheDragInside)
{
    // Counts the requests and turns each down in one of two ways, chosen by Handle: by claiming it
    // as handled or by leaving no allowed action.
    struct THandler {
        int Asked = 0;
        bool Handle = true;
        void Start(TObject*, bool& AHandled, TNUXDropSourceActions& AAllowAction)
        {
            ++Asked;
            if (Handle)
                AHandled = true;
            else
                AAllowAction = {};
        }
    } handler;
    Control->Engine()->SetOnDropSourceStart(TNUXCompoundControlDropSourceStartEvent(&handler, &THandler::Start));
    WhenStarted = [&](TLoggingDragObject* d) { d->StartDropSource({dsaCopy}, nullptr, nullptr); };
    Press(30, 30);
    MoveTo(40, 30);
    EXPECT_EQ(handler.Asked, 1);
    EXPECT_TRUE(DnD()->IsActive());
    EXPECT_FALSE(DnD()->IsDropSourceOperation());
    // A handler that takes every action away stops it as well.
    handler.Handle = false;
    DnD()->StartDropSource({dsaCopy, dsaMove}, nullptr, nullptr);
    EXPECT_EQ(handler.Asked, 2);
    EXPECT_FALSE(DnD()->IsDropSourceOperation());
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"start", "finished"}));
}

// Hears an OLE drag's course; the drop comes from the drag's own thread.
class TTestOperation : public TNUXUnknownObject, public virtual INUXDropSourceOperation {
public:
    HRESULT QueryInterface(const TGUID& iid, void** obj) override
    {
        if (iid == INUXDropSourceOperation::IID) {
            *obj = static_cast<INUXDropSourceOperation*>(this);
            return S_OK;
        }
        return TNUXUnknownObject::QueryInterface(iid, obj);
    }
    void DropSourceBegin() override { ++Begun; }
    void DropSourceDrop(bool& AAllowDrop) override { ++Dropped; }
    void DropSourceEnd(TNUXDropSourceActions AActions, TShiftState AShiftState) override
    {
        // Stored before Ended is raised, so a test that has seen Ended also finds the final
        // actions.
        Actions = AActions;
        ++Ended;
    }
    // Atomic because the drag's thread reports the drop while the test's thread reads the
    // counters.
    std::atomic<int> Begun{0}, Dropped{0}, Ended{0};
    // Starts out non-empty, so an empty set at the end can only have come from DropSourceEnd.
    TNUXDropSourceActions Actions{dsaMove};
};

TEST_F(NUXDragAndDropTest, AnOleDragEndsThroughDropSourceEnd)
{
    TTestOperation operation;
    struct TFinish {
        int Count = 0;
        bool Canceled = false;
        void Finish(TObject*, bool ACanceled, TShiftState)
        {
            ++Count;
            Canceled = ACanceled;
        }
    } finish;
    Control->Engine()->SetOnDropSourceFinish(TNUXCompoundControlDropSourceFinishEvent(&finish, &TFinish::Finish));
    WhenStarted = [&](TLoggingDragObject* d) { d->StartDropSource({dsaCopy}, &operation, nullptr); };
    Press(30, 30);
    MoveTo(40, 30);
    EXPECT_TRUE(DnD()->IsDropSourceOperation());
    // The mouse now belongs to the OLE drag: the drag object hears nothing.
    MoveTo(60, 30);
    Headless().ReleaseButton();
    // CheckSynchronize runs what the drag's thread hands to this one. The number of rounds is
    // limited, so a drag that does not end fails the checks below instead of hanging the test.
    for (int i = 0; i < 2000 && !operation.Ended; ++i) {
        CheckSynchronize(5);
        Pump();
    }
    // The source can still be active when Ended is set. It is waited for as well, because
    // operation and finish live on this function's stack.
    for (int i = 0; i < 200 && IsDropSourceActive(); ++i)
        CheckSynchronize(5);
    EXPECT_EQ(operation.Begun, 1);
    EXPECT_EQ(operation.Ended, 1);
    EXPECT_TRUE(operation.Actions.Empty()); // dropped on nothing
    EXPECT_TRUE(Log.Deltas.empty());
    EXPECT_EQ(Log.Events, (std::vector<std::string>{"start", "canceled"}));
    EXPECT_FALSE(DnD()->IsActive());
    EXPECT_FALSE(DnD()->IsDropSourceOperation());
    EXPECT_EQ(finish.Count, 1);
    EXPECT_TRUE(finish.Canceled);
}

} // namespace
