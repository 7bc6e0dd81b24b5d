// Windows of controls, mouse routing, hover, focus, keys, painting and
// component streams.
#include "platform/classes/Reader.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Writer.h"
#include "tests/platform/vcl/ControlsTestSupport.h"

namespace {

class ControlsTest : public TControlsTest {};

// Takes the focus when pressed, as focus-on-click controls do.
class TFocusOnPress : public TPanel {
public:
    using TPanel::TPanel;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override
    {
        // The focus moves before the inherited press is handled, so that part already finds the
        // control focused.
        SetFocus();
        TPanel::MouseDown(Button, Shift, X, Y);
    }
};

class TFramed : public TPanel {
public:
    using TPanel::TPanel;

protected:
    void CreateParams(TCreateParams& Params) override
    {
        // The inherited call fills in the structure, so it must come first; the changes after it
        // add to its style and replace its class name.
        TPanel::CreateParams(Params);
        Params.Style |= WS_BORDER;
        Params.WinClassName = u"TFramedTest";
    }
};

struct TKeyLog {
    std::vector<std::string> Events;
    Word Swallow = 0;
    // Logs the key before clearing it, so a swallowed key still appears in Events. Swallow is 0 by
    // default, which stops no key.
    void Down(TObject*, Word& Key, TShiftState) { Events.push_back("down " + std::to_string(Key)); if (Key == Swallow) Key = 0; }
    void Press(TObject*, char16_t& Key) { Events.push_back(std::string("press ") + char(Key)); }
};

struct TWheelLog {
    std::vector<std::string> Events;
    // Logs the name of the control whose handler ran, which shows how far up the turn travelled.
    // Handled ends the search there.
    void Down(TObject* s, TShiftState, TPoint, bool& Handled)
    {
        Events.push_back("down " + StringToUtf8(static_cast<TComponent*>(s)->Name()));
        Handled = true;
    }
    void Up(TObject* s, TShiftState, TPoint, bool& Handled)
    {
        Events.push_back("up " + StringToUtf8(static_cast<TComponent*>(s)->Name()));
        Handled = true;
    }
};

struct TPopupLog {
    std::vector<TPoint> At;
    void Popup(TObject*, TPoint MousePos, bool& Handled)
    {
        At.push_back(MousePos);
        Handled = true;
    }
};

// A descendant publishes what the base keeps public.
class TStreamBox : public TGraphicControl {
    DECLARE_CLASS(TStreamBox, TGraphicControl)
public:
    using TGraphicControl::TGraphicControl;
};

// Stands in for the forms: the root is the form.
struct TFakeApplication : IControlsApplication {
    // The control that plays the form. While it is null ParentForm finds none, so a test sets it
    // before installing the application.
    TWinControl* Form = nullptr;
    std::vector<std::string> Calls;
    std::string Name(TControl* c) { return StringToUtf8(c->Name()); }
    // Starts with the control itself, so the form is its own parent form. The flag is ignored, and
    // a control outside the form's tree yields null.
    TWinControl* ParentForm(TControl* control, bool) override
    {
        for (TControl* c = control; c; c = c->Parent())
            if (c == Form)
                return Form;
        return nullptr;
    }
    // Logs the request and then really moves the window focus. That call leads back into
    // SetFocusedControl, so a log reads "focus A" followed by "focused A".
    void FocusControl(TWinControl*, TWinControl* control) override
    {
        Calls.push_back("focus " + Name(control));
        ::SetFocus(control->Handle());
    }
    // True accepts the change of focus.
    bool SetFocusedControl(TWinControl*, TWinControl* control) override
    {
        Calls.push_back("focused " + Name(control));
        return true;
    }
    // The two words keep apart a control that is going away and one that merely loses the focus.
    void DefocusControl(TWinControl*, TWinControl* control, bool removing) override
    {
        Calls.push_back(std::string(removing ? "remove " : "defocus ") + Name(control));
    }
    bool KeyPreview(TWinControl*) override { return false; }
    void HintMouseMessage(TControl* control, TMessage&) override { Calls.push_back("hint " + Name(control)); }
    void HandleException(TObject*) override { Calls.push_back("exception"); }
    TCursor ScreenCursor() override { return crDefault; }
    HCURSOR CursorHandle(TCursor cursor) override { return DefaultCursorHandle(cursor); }
    void ControlDestroyed(TControl* control) override { Calls.push_back("destroyed " + Name(control)); }
};

struct TThrower {
    void Down(TObject*, TMouseButton, TShiftState, Integer, Integer) { throw EInvalidOperation(u"boom"); }
};

// Reads one pixel by column and row with no range check, so the point must lie inside the image.
uint32_t Pixel(const TImageData& image, int x, int y)
{
    return image.Row(y)[x];
}

} // namespace

// Registers the two properties so that they take part in streaming; the stream test at the end
// relies on both.
IMPLEMENT_CLASS(TStreamBox, [](TClassBuilder<TStreamBox>& c) {
    c.Property(u"Align");
    c.Property(u"Anchors");
})

TEST_F(ControlsTest, WindowsAreMadeFromCreateParamsAndFoundAgain)
{
    TPanel* root = MakeRoot(300, 200);
    auto* framed = Add<TFramed>(root, u"Framed", Bounds(10, 10, 100, 50));
    ASSERT_TRUE(framed->HandleAllocated()) << "a child of a showing parent gets its window at once";
    // Kept to prove later that RecreateWnd really replaced the window and that the old handle no
    // longer leads to the control.
    const HWND wnd = framed->Handle();
    const DWORD style = DWORD(GetWindowLongPtr(wnd, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
              WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_TRUE(IsWindowVisible(wnd));
    char16_t name[32];
    GetClassName(wnd, name, 32);
    EXPECT_EQ(UnicodeString(name), u"TFramedTest");
    EXPECT_EQ(framed->ClientRect(), Bounds(0, 0, 98, 48)) << "the border takes a pixel on each side";
    // The root's client area starts at (100, 100) on the screen. The control adds 10 and its
    // border 1, which gives 111.
    EXPECT_EQ(framed->ClientOrigin(), (TPoint{111, 111}));
    EXPECT_EQ(FindControl(wnd), framed);
    EXPECT_EQ(FindVCLWindow({150, 130}), framed);
    // On the screen the framed control covers 110 to 210 by 110 to 160. This point lies beyond it
    // but still within the root.
    EXPECT_EQ(FindVCLWindow({350, 250}), root);

    framed->SetText(u"Hi");
    char16_t text[8];
    GetWindowText(wnd, text, 8);
    EXPECT_EQ(UnicodeString(text), u"Hi");

    framed->RecreateWnd();
    EXPECT_NE(framed->Handle(), wnd);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(FindControl(wnd), nullptr);
    EXPECT_EQ(GetParent(framed->Handle()), root->Handle());
    GetWindowText(framed->Handle(), text, 8);
    EXPECT_EQ(UnicodeString(text), u"Hi") << "the text survives the new window";

    framed->Hide();
    EXPECT_FALSE(IsWindowVisible(framed->Handle()));
    EXPECT_FALSE(framed->Showing());

    TPanel* orphan = New<TPanel>(nullptr);
    orphan->SetName(u"Orphan");
    try {
        // Handle creates a missing window on demand, and a child window cannot be made without a
        // parent. The line after it is reached only if no error was thrown.
        orphan->Handle();
        ADD_FAILURE() << "no parent window";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Control 'Orphan' has no parent window");
    }
    Free(orphan);
    // A control as its own parent would make the tree a circle, so this is refused.
    EXPECT_THROW(root->SetParent(root), EInvalidOperation);
}

TEST_F(ControlsTest, AParentFreesItsChildrenWhoeverOwnsThem)
{
    TPanel* root = MakeRoot(300, 200);
    auto* panel = New<TPanel>(nullptr);
    panel->SetParent(root);
    auto* box = New<TBox>(nullptr);
    box->SetParent(panel);
    // The handle is fetched now, as the panel itself is gone after the next line. Asking for it
    // also makes sure there is a window to destroy.
    const HWND wnd = panel->Handle();
    // Root is the fixture's field; clearing it leaves no pointer to the freed tree. The two
    // controls have no owner, so their parent alone can free them.
    FreeAndNil(Root);
    EXPECT_FALSE(IsWindow(wnd)) << "LeakSanitizer checks that the children went too";
}

TEST_F(ControlsTest, ACapturingGraphicControlGetsTheMouseEvenOutside)
{
    TPanel* root = MakeRoot(300, 200);
    auto* box = Add<TBox>(root, u"Box", Bounds(10, 10, 50, 50));
    TEventLog log;
    box->SetOnMouseDown(TMouseEvent(&log, &TEventLog::Down));
    box->SetOnMouseMove(TMouseMoveEvent(&log, &TEventLog::Move));
    box->SetOnMouseUp(TMouseEvent(&log, &TEventLog::Up));
    box->SetOnClick(TNotifyEvent(&log, &TEventLog::Click));

    Headless().MoveMouse(POINT{120, 120});
    Headless().PressButton();
    Pump();
    EXPECT_TRUE(box->MouseCapture());
    EXPECT_EQ(GetCaptureControl(), box);
    // A graphic control has no window of its own, so the system's capture lies with the parent,
    // which passes the mouse on to the box.
    EXPECT_EQ(GetCapture(), root->Handle()) << "the parent's window holds the capture";

    log.Events.clear();
    // Far outside both box and root. The box starts at (110, 110) on the screen, so it hears (590,
    // -60).
    Headless().MoveMouse(POINT{700, 50});
    Headless().ReleaseButton();
    Pump();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"move 590,-60 Box", "up 590,-60 Box"}))
        << "no click when released outside";
    EXPECT_FALSE(box->MouseCapture());
    EXPECT_EQ(GetCapture(), 0u);

    log.Events.clear();
    Headless().Click(POINT{130, 130});
    Pump();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"move 20,20 Box", "down 20,20 Box", "click Box",
                                                    "up 20,20 Box"}))
        << "the click comes before OnMouseUp";
}

TEST_F(ControlsTest, MouseEnterAndLeaveFollowTheControlUnderTheMouse)
{
    TPanel* root = MakeRoot(300, 200);
    auto* a = Add<TBox>(root, u"A", Bounds(10, 10, 50, 50));
    auto* b = Add<TBox>(root, u"B", Bounds(70, 10, 50, 50));
    auto* c = Add<TPanel>(root, u"C", Bounds(130, 10, 50, 50));
    TEventLog log;
    // The element type is spelled out because the four pointers have different classes.
    for (TControl* control : std::initializer_list<TControl*>{root, a, b, c}) {
        control->SetOnMouseEnter(TNotifyEvent(&log, &TEventLog::Enter));
        control->SetOnMouseLeave(TNotifyEvent(&log, &TEventLog::Leave));
    }
    // On the screen A covers 110 to 160 across, B 170 to 220 and C 230 to 280, all from 110 to 160
    // down. The fifth point lies on the root alone and the last outside it. Only the innermost
    // control is told: entering A gives no notice to the root, and a move within A gives none at
    // all.
    const std::pair<POINT, std::vector<std::string>> steps[] = {
        {{130, 130}, {"enter A"}},
        {{140, 140}, {}},
        {{180, 130}, {"leave A", "enter B"}},
        {{240, 130}, {"leave B", "enter C"}},
        {{105, 250}, {"leave C", "enter Root"}},
        {{800, 800}, {"leave Root"}},
    };
    for (const auto& [point, events] : steps) {
        log.Events.clear();
        Headless().MoveMouse(point);
        Pump();
        EXPECT_EQ(log.Events, events) << point.x << "," << point.y;
    }
}

TEST_F(ControlsTest, FocusMovesInTabOrderPastWhatCannotTakeIt)
{
    TPanel* root = MakeRoot(300, 200);
    auto make = [&](TWinControl* parent, const char16_t* name, bool tabStop) {
        auto* c = Add<TPanel>(parent, name, Bounds(0, 0, 20, 20));
        c->SetTabStop(tabStop);
        return c;
    };
    auto* a = make(root, u"A", true);
    auto* b = make(root, u"B", true);
    auto* c = make(root, u"C", false);
    auto* d = make(root, u"D", true);
    // A child of C, which is no tab stop itself. Its children must still be reached, so the full
    // order is A, B, C, E, D.
    auto* e = make(c, u"E", true);
    b->SetEnabled(false);

    a->SetFocus();
    EXPECT_TRUE(a->Focused());
    root->SelectNext(a, true, true);
    EXPECT_TRUE(e->Focused()) << "depth first, past the disabled B and C without tab stop";
    root->SelectNext(e, true, true);
    EXPECT_TRUE(d->Focused());
    root->SelectNext(d, true, true);
    EXPECT_TRUE(a->Focused()) << "round to the start";
    // Backwards from the first control wraps round to the last.
    root->SelectNext(a, false, true);
    EXPECT_TRUE(d->Focused());

    // Moves D to the front and pushes A from 0 to 1, so a search that starts from no control now
    // finds D.
    d->SetTabOrder(0);
    EXPECT_EQ(d->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);
    EXPECT_EQ(root->FindNextControl(nullptr, true, true, false), d);

    a->Hide();
    EXPECT_FALSE(a->CanFocus());
    EXPECT_FALSE(b->CanFocus());
    // Asking for the focus outright throws for a disabled control, whereas SelectNext quietly
    // passed it by.
    EXPECT_THROW(b->SetFocus(), EInvalidOperation);
    c->SetEnabled(false);
    EXPECT_FALSE(e->CanFocus()) << "a disabled parent keeps the focus from its children";
}

TEST_F(ControlsTest, TheFormLayerHearsOfFocusMouseErrorsAndEnds)
{
    TPanel* root = MakeRoot(300, 200);
    auto* a = Add<TPanel>(root, u"A", Bounds(10, 10, 50, 50));
    auto* b = Add<TBox>(root, u"B", Bounds(70, 10, 50, 50));
    TFakeApplication app;
    app.Form = root;
    // The controls report to this local object from here on, so it is uninstalled before the test
    // ends.
    SetControlsApplication(&app);

    a->SetFocus();
    EXPECT_EQ(app.Calls, (std::vector<std::string>{"focus A", "focused A"}));

    app.Calls.clear();
    Headless().MoveMouse(POINT{180, 120});
    Pump();
    EXPECT_EQ(app.Calls, (std::vector<std::string>{"hint B"})) << "the control under the mouse, windowless too";

    TThrower thrower;
    b->SetOnMouseDown(TMouseEvent(&thrower, &TThrower::Down));
    app.Calls.clear();
    Headless().Click(POINT{180, 120});
    Pump();
    ASSERT_FALSE(app.Calls.empty());
    // Only the last entry is checked, as the click also moves the mouse and may log hints first.
    EXPECT_EQ(app.Calls.back(), "exception") << "an error stops at the window procedure";

    app.Calls.clear();
    Free(a);
    // The window going leaves the focus to the parent; removing the control
    // from its parent takes the focus away once more, as the class library does.
    EXPECT_EQ(app.Calls, (std::vector<std::string>{"remove A", "focused Root", "destroyed A", "remove A"}));
    SetControlsApplication(nullptr);
}

TEST_F(ControlsTest, ClicksFocusOnlyEnabledControls)
{
    TPanel* root = MakeRoot(300, 200);
    auto* a = Add<TFocusOnPress>(root, u"A", Bounds(10, 10, 50, 50));
    auto* b = Add<TFocusOnPress>(root, u"B", Bounds(70, 10, 50, 50));
    TEventLog log;
    b->SetOnMouseDown(TMouseEvent(&log, &TEventLog::Down));
    Headless().Click(POINT{120, 120});
    Pump();
    EXPECT_TRUE(a->Focused());

    b->SetEnabled(false);
    Headless().Click(POINT{180, 120});
    Pump();
    // The click on the disabled control neither reaches it nor takes the focus from A.
    EXPECT_TRUE(a->Focused());
    EXPECT_TRUE(log.Events.empty()) << "a disabled control gets no press";

    b->SetEnabled(true);
    Headless().Click(POINT{180, 120});
    Pump();
    EXPECT_TRUE(b->Focused());
}

TEST_F(ControlsTest, KeysReachTheFocusedControlUnlessAHandlerTakesThem)
{
    TPanel* root = MakeRoot(300, 200);
    auto* edit = Add<TPanel>(root, u"Edit", Bounds(10, 10, 50, 20));
    TKeyLog log;
    edit->SetOnKeyDown(TKeyEvent(&log, &TKeyLog::Down));
    edit->SetOnKeyPress(TKeyPressEvent(&log, &TKeyLog::Press));
    edit->SetFocus();
    Headless().TypeKey('A');
    Pump();
    // The key-down event carries the key code, 65 for the A key, while the press carries the
    // character, lower case as Shift is not held.
    EXPECT_EQ(log.Events, (std::vector<std::string>{"down 65", "press a"}));

    log.Events.clear();
    log.Swallow = 'B';
    // Passed straight to the window procedure and not typed, so that the message can be examined
    // afterwards. Clearing the key in the handler has to show up in WParam.
    TMessage key{WM_KEYDOWN, 'B', 0, 0};
    edit->WndProc(key);
    EXPECT_EQ(key.WParam, 0u) << "a handler that clears the key stops it";
    EXPECT_EQ(log.Events, (std::vector<std::string>{"down 66"}));
}

namespace {
// Takes navigation keys as a form does.
class TDialogRoot : public TPanel {
public:
    using TPanel::TPanel;
    std::vector<WPARAM> DialogKeys;

protected:
    void CMDialogKey(TMessage& Message) override
    {
        DialogKeys.push_back(Message.WParam);
        // Marks the key as taken, which the caller of CN_KEYDOWN sees as a nonzero result.
        Message.Result = 1;
    }
};

// Keeps the arrow keys, as a list does.
class TArrowTaker : public TPanel {
public:
    using TPanel::TPanel;

protected:
    void Dispatch(TMessage& Message) override
    {
        // Claims the arrow keys and nothing else, so Tab still goes to the dialog. The inherited
        // handling is skipped for this one message.
        if (Message.Msg == WM_GETDLGCODE)
            Message.Result = DLGC_WANTARROWS;
        else
            TPanel::Dispatch(Message);
    }
};
} // namespace

TEST_F(ControlsTest, NavigationKeysGoToTheDialogUnlessTheDialogCodeKeepsThem)
{
    // The application's message loop reflects each key to the control as
    // CN_KEYDOWN before dispatching it; nonzero means the dialog took it.
    auto* root = MakeRoot<TDialogRoot>(300, 200);
    auto* plain = Add<TPanel>(root, u"Plain", Bounds(10, 10, 50, 20));
    auto* list = Add<TArrowTaker>(root, u"List", Bounds(10, 40, 50, 20));
    EXPECT_NE(plain->Perform(CN_KEYDOWN, VK_DOWN), 0);
    EXPECT_EQ(list->Perform(CN_KEYDOWN, VK_DOWN), 0) << "the list keeps its arrows";
    EXPECT_NE(list->Perform(CN_KEYDOWN, VK_TAB), 0) << "but not Tab";
    EXPECT_EQ(list->Perform(CN_KEYDOWN, 'A'), 0) << "plain keys are never dialog keys";
    // Only the arrow from Plain and the Tab from List arrived; the kept arrow and the letter never
    // got here.
    EXPECT_EQ(root->DialogKeys, (std::vector<WPARAM>{VK_DOWN, VK_TAB}));
}

TEST_F(ControlsTest, WheelTurnsGoUpToTheFirstControlThatTakesThemInWholeNotches)
{
    TPanel* root = MakeRoot(300, 200);
    auto* panel = Add<TPanel>(root, u"Panel", Bounds(10, 10, 100, 100));
    TWheelLog log;
    root->SetOnMouseWheelDown(TMouseWheelUpDownEvent(&log, &TWheelLog::Down));
    root->SetOnMouseWheelUp(TMouseWheelUpDownEvent(&log, &TWheelLog::Up));
    Headless().MoveMouse(POINT{150, 150});
    // A negative turn is a turn towards the user and so raises the wheel-down event. The mouse is
    // over the panel, which has no wheel handler, so the root takes it.
    Headless().TurnWheel(-WHEEL_DELTA);
    Pump();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"down Root"}));
    log.Events.clear();
    // The part turn is remembered and not lost, so the second half completes one notch and gives
    // exactly one event.
    Headless().TurnWheel(WHEEL_DELTA / 2);
    Pump();
    EXPECT_TRUE(log.Events.empty()) << "half a notch waits for the other half";
    Headless().TurnWheel(WHEEL_DELTA / 2);
    Pump();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"up Root"}));
    (void)panel;
}

TEST_F(ControlsTest, ARightClickOnAGraphicControlAsksItForItsContextMenu)
{
    TPanel* root = MakeRoot(300, 200);
    auto* box = Add<TBox>(root, u"Box", Bounds(10, 10, 50, 50));
    TPopupLog log;
    box->SetOnContextPopup(TContextPopupEvent(&log, &TPopupLog::Popup));
    Headless().Click(POINT{125, 130}, TPointerButton::Right);
    Pump();
    ASSERT_EQ(log.At.size(), 1u);
    // The box starts at (110, 110) on the screen, so (125, 130) becomes (15, 20).
    EXPECT_EQ(log.At[0], (TPoint{15, 20})) << "in the control's client coordinates";
}

TEST_F(ControlsTest, GraphicControlsPaintInTheirParentsWindow)
{
    TPanel* root = MakeRoot(200, 100);
    root->SetColor(clBlue);
    auto* box = Add<TBox>(root, u"Box", Bounds(10, 10, 30, 20));
    box->SetColor(clRed);
    Pump();
    TImageData image = Headless().WindowImage(root->Handle());
    ASSERT_EQ(image.Width, 200);
    EXPECT_EQ(Pixel(image, 5, 5), Shown(RGB(0, 0, 255)));
    EXPECT_EQ(Pixel(image, 15, 15), Shown(RGB(255, 0, 0)));
    // The box covers columns 10 to 39 and rows 10 to 29, so this is the first pixel past its
    // corner.
    EXPECT_EQ(Pixel(image, 40, 30), Shown(RGB(0, 0, 255))) << "right and bottom are outside";

    root->SetDoubleBuffered(true);
    box->SetColor(clLime);
    // The box now covers columns 50 to 79, so column 15 must turn blue again and column 55 lime,
    // this time through the double buffer.
    box->SetLeft(50);
    Pump();
    image = Headless().WindowImage(root->Handle());
    EXPECT_EQ(Pixel(image, 15, 15), Shown(RGB(0, 0, 255))) << "the old place is painted over";
    EXPECT_EQ(Pixel(image, 55, 15), Shown(RGB(0, 255, 0)));

    // A parent paints itself and its windowless children into any DC, as
    // transparent children need for their background.
    TBitmap copy(200, 100);
    // With four bytes to a pixel a row has no padding, so row times 200 plus column finds a pixel
    // in the bitmap's memory.
    copy.SetPixelFormat(pf32bit);
    // The background is erased first and painted over next, both into the given DC. In the other
    // order the erasing would wipe out the box.
    root->Perform(WM_ERASEBKGND, WPARAM(copy.Canvas()->Handle()), LPARAM(copy.Canvas()->Handle()));
    root->Perform(WM_PAINT, WPARAM(copy.Canvas()->Handle()));
    DIBSECTION ds;
    GetObject(copy.Handle(), sizeof ds, &ds);
    auto* bits = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    // The mask drops the top byte, which is no part of the colour. What remains is red, green and
    // blue from high to low, so lime reads 0x00FF00.
    EXPECT_EQ(bits[15 * 200 + 55] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(bits[5 * 200 + 5] & 0xFFFFFF, 0x0000FFu);

    // Printing takes the window controls along.
    auto* panel = Add<TPanel>(root, u"Panel", Bounds(100, 50, 40, 30));
    panel->SetColor(clYellow);
    TBitmap printed(200, 100);
    printed.SetPixelFormat(pf32bit);
    // PRF_CHILDREN brings in the panel, which has a window of its own. It covers columns 100 to
    // 139 and rows 50 to 79, so the pixel at (110, 60) is yellow.
    root->Perform(WM_PRINT, WPARAM(printed.Canvas()->Handle()), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    // ds still describes the first bitmap and has to be filled again before its pointer to the
    // pixels is used.
    GetObject(printed.Handle(), sizeof ds, &ds);
    bits = static_cast<const uint32_t*>(ds.dsBm.bmBits);
    EXPECT_EQ(bits[60 * 200 + 110] & 0xFFFFFF, 0xFFFF00u);
    EXPECT_EQ(bits[15 * 200 + 55] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(bits[5 * 200 + 5] & 0xFFFFFF, 0x0000FFu);
}

TEST_F(ControlsTest, ParentFontColourAndHintReachTheChildren)
{
    TPanel* root = MakeRoot(200, 100);
    auto* panel = Add<TPanel>(root, u"Panel", Bounds(0, 0, 100, 50));
    auto* box = Add<TBox>(panel, u"Box", Bounds(0, 0, 10, 10));
    root->Font()->SetName(u"Arial");
    root->SetColor(clYellow);
    root->SetShowHint(true);
    // The box is two levels down, so the values have passed through the panel, which follows its
    // parent as well.
    EXPECT_EQ(box->Font()->Name(), u"Arial");
    EXPECT_EQ(box->Color(), clYellow);
    EXPECT_TRUE(box->ShowHint());
    EXPECT_TRUE(box->ParentFont());

    // Setting a colour directly ends the following, so the next change at the root stops at the
    // panel. SetParentColor picks up the parent's current colour at once.
    box->SetColor(clRed);
    EXPECT_FALSE(box->ParentColor());
    root->SetColor(clGreen);
    EXPECT_EQ(panel->Color(), clGreen);
    EXPECT_EQ(box->Color(), clRed) << "its own colour stays";
    box->SetParentColor(true);
    EXPECT_EQ(box->Color(), clGreen);
}

TEST_F(ControlsTest, AControlFollowsItsActionAndClicksRunIt)
{
    TPanel* root = MakeRoot(200, 100);
    auto* box = Add<TBox>(root, u"Box", Bounds(0, 0, 10, 10));
    auto* action = New<TAction>(nullptr);
    // The name shows up in the log: the sender of the event is the action, not the box that was
    // clicked.
    action->SetName(u"Act");
    TEventLog log;
    action->SetOnExecute(TNotifyEvent(&log, &TEventLog::Click));
    action->SetCaption(u"Open");
    action->SetHint(u"Opens");
    box->SetAction(action);
    EXPECT_EQ(box->Caption(), u"Open");
    EXPECT_EQ(box->Hint(), u"Opens");
    action->SetEnabled(false);
    EXPECT_FALSE(box->Enabled());
    action->SetEnabled(true);
    action->SetCaption(u"Open...");
    EXPECT_EQ(box->Caption(), u"Open...");

    box->Click();
    EXPECT_EQ(log.Events, (std::vector<std::string>{"click Act"}));
    // A caption that differs from the action's breaks the link for the caption, so later changes
    // to it no longer reach the box.
    box->SetCaption(u"Mine");
    action->SetCaption(u"Other");
    EXPECT_EQ(box->Caption(), u"Mine") << "a caption of its own stays";

    Free(action);
    EXPECT_EQ(box->Action(), nullptr) << "the control hears of the action going";
}

TEST_F(ControlsTest, ChildControlsReadFromAStreamGetTheirParent)
{
    // The reader gets class names from the stream, so both classes have to be registered for it to
    // create the objects.
    RegisterClass(TCustomControl::StaticClass());
    RegisterClass(TStreamBox::StaticClass());
    TCustomControl* source = New<TCustomControl>(nullptr);
    source->SetName(u"Source");
    // Owned by the source but shown in a parent set separately. Ownership and parenthood differ
    // for the two boxes, so reading has to restore both.
    auto* panel = New<TCustomControl>(source);
    panel->SetName(u"Panel");
    panel->SetParent(source);
    panel->SetBounds(5, 6, 70, 40);
    auto* box = New<TStreamBox>(source);
    box->SetName(u"Box");
    box->SetParent(panel);
    // The alignment brings its own anchors, so reading it back has to restore them without their
    // being stored. The next box has anchors of its own choosing, which are stored.
    box->SetAlign(alTop);
    auto* pinned = New<TStreamBox>(source);
    pinned->SetName(u"Pinned");
    pinned->SetParent(panel);
    pinned->SetAnchors({akTop, akRight});
    TMemoryStream stream;
    WriteComponentToStream(&stream, source);
    // The originals go before reading starts, so whatever comes back was built from the stream
    // alone.
    Free(source);

    // Writing left the position at the end of the stream.
    stream.SetPosition(0);
    auto* read = dynamic_cast<TCustomControl*>(ReadComponentFromStream(&stream, nullptr));
    ASSERT_NE(read, nullptr);
    // Only the panel is a direct child. The two boxes belong to the panel, although the root owns
    // them, as the last check shows for Box.
    ASSERT_EQ(read->ControlCount(), 1);
    auto* readPanel = dynamic_cast<TWinControl*>(read->Controls(0));
    ASSERT_NE(readPanel, nullptr);
    EXPECT_EQ(readPanel->Name(), u"Panel");
    EXPECT_EQ(readPanel->BoundsRect(), Bounds(5, 6, 70, 40));
    ASSERT_EQ(readPanel->ControlCount(), 2);
    EXPECT_EQ(readPanel->Controls(0)->Name(), u"Box");
    EXPECT_EQ(readPanel->Controls(0)->Align(), alTop);
    EXPECT_EQ(readPanel->Controls(0)->Anchors(), AnchorAlign(alTop)) << "the alignment's anchors are not stored";
    EXPECT_EQ(readPanel->Controls(1)->Anchors(), (TAnchors{akTop, akRight}));
    EXPECT_EQ(readPanel->Controls(0)->Owner(), read);
    Free(read);
}
