// Forms: the modal loop, dialog keys, closing and releasing, placement,
// layered windows and DPI changes.
#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "platform/vcl/Menus.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestEvents.h"

namespace {

class TFormTest : public TFormsTest {};

TTestForm* NewForm(TRect bounds)
{
    // Application owns the form, so a test may free it early or let it release itself.
    auto* form = New<TTestForm>(Application);
    form->SetBoundsRect(bounds);
    return form;
}

// --- Modal loop ------------------------------------------------------------------

TEST_F(TFormTest, ShowModalAnswersTheClickedButtonAndDisablesTheOtherForms)
{
    TTestForm* other = NewForm({50, 50, 350, 250});
    other->Show();
    TTestForm* dialog = NewForm({400, 300, 700, 500});
    auto* ok = New<TTestButton>(dialog, TRect{20, 20, 120, 50});
    ok->ModalResult = mrOk;
    // Starts as true so that only the click handler, running inside the modal loop, can turn it to
    // false.
    bool otherEnabled = true;
    int modalBegins = 0;
    // Must be read during the click: by the time ShowModal returns, the other form is enabled
    // again.
    ok->WhenClicked = [&] { otherEnabled = IsWindowEnabled(other->Handle()) != 0; };
    // ShowModal blocks until the dialog has a result, so the click has to be prepared from this
    // callback. The modal level is already 1 at this point.
    dialog->WhenShown = [&] {
        modalBegins = Application->ModalLevel();
        ClickAt(Centre(ok));
    };

    TWatchdog watchdog(dialog);
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(modalBegins, 1);
    EXPECT_FALSE(otherEnabled);
    EXPECT_TRUE(IsWindowEnabled(other->Handle()));
    // The dialog is only hidden, not freed, when the loop ends. Its handle stays usable for the
    // checks and the test frees it below.
    EXPECT_FALSE(dialog->Visible());
    EXPECT_FALSE(IsWindowVisible(dialog->Handle()));
    EXPECT_FALSE(dialog->FormState().Contains(fsModal));
    EXPECT_EQ(Application->ModalLevel(), 0);
    Free(dialog);
    Free(other);
}

TEST_F(TFormTest, DialogKeysReachTheCancelAndDefaultButtons)
{
    struct TCase {
        UINT Key;
        TModalResult Expected;
    };
    for (TCase c : {TCase{VK_ESCAPE, mrCancel}, TCase{VK_RETURN, mrOk}}) {
        SCOPED_TRACE(c.Key);
        TTestForm* dialog = NewForm({400, 300, 700, 500});
        // Despite its name this is a plain button with no result, default or cancel role. It is
        // created first and holds the focus, so the key has to be passed on to one of the other
        // two.
        auto* edit = New<TTestButton>(dialog, TRect{20, 20, 120, 50});
        auto* ok = New<TTestButton>(dialog, TRect{20, 60, 120, 90});
        ok->ModalResult = mrOk;
        ok->Default = true;
        auto* cancel = New<TTestButton>(dialog, TRect{20, 100, 120, 130});
        cancel->ModalResult = mrCancel;
        cancel->Cancel = true;
        dialog->WhenShown = [&] { Headless().TypeKey(c.Key); };

        TWatchdog watchdog(dialog);
        EXPECT_EQ(dialog->ShowModal(), c.Expected);
        // The key triggers the default or cancel button without moving the focus there.
        EXPECT_EQ(Screen->ActiveControl(), edit);
        Free(dialog);
    }
}

TEST_F(TFormTest, TabMovesTheFocusInTabOrder)
{
    TTestForm* form = NewForm({100, 100, 400, 300});
    auto* first = New<TTestButton>(form, TRect{10, 10, 60, 30});
    auto* second = New<TTestButton>(form, TRect{10, 40, 60, 60});
    form->Show();
    Application->ProcessMessages();
    // With no active control chosen, showing the form focuses the first control in tab order, here
    // the one created first.
    ASSERT_EQ(form->ActiveControl(), first);
    EXPECT_TRUE(first->Focused());

    Headless().TypeKey(VK_TAB);
    Application->ProcessMessages();
    EXPECT_EQ(form->ActiveControl(), second);
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(Screen->ActiveControl(), second);
    Free(form);
}

TEST_F(TFormTest, AHiddenFormTakesItsActiveControlAndFocusesItWhenShown)
{
    TTestForm* form = NewForm({100, 100, 400, 300});
    New<TTestButton>(form, TRect{10, 10, 60, 30});
    auto* second = New<TTestButton>(form, TRect{10, 40, 60, 60});
    // Set before the form is shown, so it is only remembered. Showing the form then focuses second
    // instead of the first control in tab order.
    form->SetActiveControl(second);
    auto* hidden = New<TTestButton>(form, TRect{10, 70, 60, 90});
    hidden->SetVisible(false);
    // A hidden control can't take the focus. The refused call must leave second as the active
    // control, which the check after Show confirms.
    EXPECT_THROW(form->SetActiveControl(hidden), EInvalidOperation);
    form->Show();
    Application->ProcessMessages();
    EXPECT_TRUE(second->Focused());
    Free(form);
}

TEST_F(TFormTest, SetFocusOnAFormFocusesItsActiveControlAndRefusesAHiddenForm)
{
    TTestForm* back = NewForm({100, 100, 400, 300});
    auto* edit = New<TTestButton>(back, TRect{10, 40, 60, 60});
    New<TTestButton>(back, TRect{10, 10, 60, 30});
    back->SetActiveControl(edit);
    // The form has an active control but isn't visible yet, so the call throws instead of showing
    // it.
    EXPECT_THROW(back->SetFocus(), EInvalidOperation);
    back->Show();
    // Shown last, so it takes the activation away from back, and the SetFocus below has to bring
    // back both the form and its edit.
    TTestForm* front = NewForm({500, 100, 800, 300});
    front->Show();
    Application->ProcessMessages();
    ASSERT_EQ(Screen->ActiveForm(), front);

    back->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Screen->ActiveForm(), back);
    EXPECT_TRUE(edit->Focused());
    back->SetFocus(); // already active: nothing to do
    EXPECT_TRUE(edit->Focused());
    Free(front);
    Free(back);
}

TEST_F(TFormTest, ShortcutsOfTheFormsActionListsTakeTheKeyFirst)
{
    TEventCounter counter;
    TTestForm* form = NewForm({100, 100, 400, 300});
    auto* focused = New<TTestButton>(form, TRect{10, 10, 60, 30});
    auto* list = New<TActionList>(form);
    auto* action = New<TAction>(form);
    action->SetActionList(list);
    action->SetShortCut(ShortCut('O', TShiftState{ssCtrl}));
    action->SetOnExecute(counter.Event());
    form->Show();
    Application->ProcessMessages();
    ASSERT_TRUE(focused->Focused());

    // Ctrl is held down around the O, so the key arrives with the modifier state the shortcut asks
    // for.
    Headless().PressKey(VK_CONTROL);
    Headless().TypeKey('O');
    Headless().ReleaseKey(VK_CONTROL);
    Application->ProcessMessages();
    EXPECT_EQ(counter.Count, 1);
    // The same key without Ctrl doesn't match the shortcut, so the count stays at 1.
    Headless().TypeKey('O');
    Application->ProcessMessages();
    EXPECT_EQ(counter.Count, 1);
    Free(form);
}

TEST_F(TFormTest, ClosingOrHidingAModalFormEndsItsLoopWithCancel)
{
    TTestForm* dialog = NewForm({400, 300, 700, 500});
    auto* hide = New<TTestButton>(dialog, TRect{20, 20, 120, 50});
    hide->WhenClicked = [&] { dialog->Hide(); };
    // Captured by reference, so the one WhenShown callback closes the dialog in the first run and
    // hides it in the second.
    bool viaClose = true;
    dialog->WhenShown = [&] {
        if (viaClose)
            PostMessage(dialog->Handle(), WM_CLOSE, 0, 0);
        else
            ClickAt(Centre(hide));
    };
    TWatchdog watchdog(dialog);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    viaClose = false;
    // The same form goes modal a second time, which works only if the first run left it hidden and
    // no longer modal.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);

    // A visible form cannot become modal.
    dialog->Show();
    EXPECT_THROW(dialog->ShowModal(), EInvalidOperation);
    Free(dialog);
}

TEST_F(TFormTest, ModalEventsBracketTheLoop)
{
    struct TRecorder {
        // Holds 1 for the begin event, 0 for the moment the dialog shows and 2 for the end event,
        // so the expected 1, 0, 2 puts the showing between the two.
        std::vector<int> Seen;
        void Begin(TObject*) { Seen.push_back(1); }
        void End(TObject*) { Seen.push_back(2); }
    } recorder;
    Application->SetOnModalBegin(TNotifyEvent(&recorder, &TRecorder::Begin));
    Application->SetOnModalEnd(TNotifyEvent(&recorder, &TRecorder::End));
    TTestForm* dialog = NewForm({400, 300, 700, 500});
    dialog->WhenShown = [&] {
        recorder.Seen.push_back(0);
        // Posted rather than sent, so the close is handled by the modal loop and not in the middle
        // of showing the form.
        PostMessage(dialog->Handle(), WM_CLOSE, 0, 0);
    };
    TWatchdog watchdog(dialog);
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(recorder.Seen, (std::vector<int>{1, 0, 2}));
    Free(dialog);
}

// --- Closing -----------------------------------------------------------------------

struct TCloseHandlers {
    TCloseAction Action = caHide;
    bool CanClose = true;
    int Destroyed = 0;
    // Both handlers overwrite the value they are given with the current field, so a test steers
    // each Close by changing the fields before it.
    void Close(TObject*, TCloseAction& action) { action = Action; }
    void Query(TObject*, bool& canClose) { canClose = CanClose; }
    void Destroy(TObject*) { ++Destroyed; }
};

TEST_F(TFormTest, CloseHidesMinimizesOrFreesAsOnCloseSays)
{
    TCloseHandlers handlers;
    TTestForm* form = NewForm({100, 100, 400, 300});
    form->SetOnClose(TCloseEvent(&handlers, &TCloseHandlers::Close));
    form->SetOnCloseQuery(TCloseQueryEvent(&handlers, &TCloseHandlers::Query));
    form->SetOnDestroy(TNotifyEvent(&handlers, &TCloseHandlers::Destroy));
    form->Show();

    // The action is still caHide here. The form stays visible only because the refused query stops
    // the close before that action is applied.
    handlers.CanClose = false;
    form->Close();
    EXPECT_TRUE(form->Visible());

    handlers.CanClose = true;
    handlers.Action = caNone;
    form->Close();
    EXPECT_TRUE(form->Visible());

    handlers.Action = caHide;
    form->Close();
    EXPECT_FALSE(form->Visible());

    // The previous step hid the form, and it must be visible again for minimizing to be the
    // visible effect of the close.
    form->Show();
    handlers.Action = caMinimize;
    form->Close();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_TRUE(IsIconic(form->Handle()));

    // caFree releases: the form goes once its queued messages are handled.
    handlers.Action = caFree;
    PostMessage(form->Handle(), WM_CLOSE, 0, 0);
    // Taken before the messages are processed, since the posted close has done nothing yet. After
    // processing, the form pointer must not be used any more.
    const Integer forms = Screen->FormCount();
    Application->ProcessMessages();
    EXPECT_EQ(handlers.Destroyed, 1);
    EXPECT_EQ(Screen->FormCount(), forms - 1);
}

TEST_F(TFormTest, ReleaseFreesTheFormLater)
{
    TCloseHandlers handlers;
    TTestForm* form = NewForm({100, 100, 400, 300});
    form->SetOnDestroy(TNotifyEvent(&handlers, &TCloseHandlers::Destroy));
    form->Show();
    const Integer forms = Screen->FormCount();
    form->Release();
    // Release only queues the destruction, so code still running inside the form can finish. The
    // form stays in the screen's list until the messages are processed.
    EXPECT_EQ(handlers.Destroyed, 0);
    EXPECT_EQ(Screen->FormCount(), forms);
    Application->ProcessMessages();
    EXPECT_EQ(handlers.Destroyed, 1);
    EXPECT_EQ(Screen->FormCount(), forms - 1);
}

// --- Form resources ------------------------------------------------------------------

TEST_F(TFormTest, AFormResourceAppliesItsClientSizeAtItsEndScaledFromItsDpi)
{
    struct TCase {
        Integer PixelsPerInch;
        TPoint ClientSize;
    };
    // Client sizes are scaled by 96 / PixelsPerInch: 500 x 300 stays as it is at 96 and becomes
    // 250 x 150 at 192.
    for (TCase c : {TCase{96, {500, 300}}, TCase{192, {250, 150}}}) {
        SCOPED_TRACE(c.PixelsPerInch);
        TTestForm* source = NewForm({0, 0, 600, 400});
        source->SetClientWidth(500);
        source->SetClientHeight(300);
        source->SetPixelsPerInch(c.PixelsPerInch);
        TMemoryStream stream;
        WriteComponentToStream(&stream, source);
        Free(source);

        // Writing leaves the position at the end of the stream, so it must go back to the start
        // before reading.
        stream.SetPosition(0);
        auto* read = New<TTestForm>(Application);
        ReadComponentFromStream(&stream, read);
        EXPECT_EQ((TPoint{read->ClientWidth(), read->ClientHeight()}), c.ClientSize);
        // After loading, the form reports the DPI it was scaled to and not the one stored in the
        // stream.
        EXPECT_EQ(read->PixelsPerInch(), 96);
        Free(read);
    }
}

// --- Window parameters --------------------------------------------------------------

TEST_F(TFormTest, BorderStyleAndFormStyleMakeTheWindowStyles)
{
    struct TCase {
        TFormBorderStyle Border;
        DWORD Style;   // must be set
        DWORD NoStyle; // must not be set
        // Bits that must be set in the extended style. With 0 the check passes whatever the style
        // is.
        DWORD ExStyle;
    };
    const TCase cases[] = {
        {bsNone, WS_POPUP, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, 0},
        {bsSingle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_THICKFRAME | WS_CHILD, 0},
        {bsSizeable, WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, WS_CHILD, 0},
        {bsDialog, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         WS_EX_DLGMODALFRAME},
        {bsToolWindow, WS_CAPTION, WS_THICKFRAME | WS_MINIMIZEBOX, WS_EX_TOOLWINDOW},
        {bsSizeToolWin, WS_CAPTION | WS_THICKFRAME, WS_MAXIMIZEBOX, WS_EX_TOOLWINDOW},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(GetEnumName(c.Border)));
        TTestForm* form = NewForm({100, 100, 400, 300});
        form->SetBorderStyle(c.Border);
        const DWORD style = DWORD(GetWindowLongPtr(form->Handle(), GWL_STYLE));
        const DWORD exStyle = DWORD(GetWindowLongPtr(form->Handle(), GWL_EXSTYLE));
        // Only the listed bits are compared, so other style bits may vary without failing the
        // case.
        EXPECT_EQ(style & c.Style, c.Style);
        EXPECT_EQ(style & c.NoStyle, 0u);
        EXPECT_EQ(exStyle & c.ExStyle, c.ExStyle);
        EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), Application->Handle());
        Free(form);
    }

    TTestForm* topmost = NewForm({100, 100, 400, 300});
    topmost->SetFormStyle(fsStayOnTop);
    topmost->Show();
    EXPECT_NE(GetWindowLongPtr(topmost->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // The form is already shown here, so the change has to reach an existing window and not just
    // the next one created.
    topmost->SetFormStyle(fsNormal);
    EXPECT_EQ(GetWindowLongPtr(topmost->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    Free(topmost);
}

TEST_F(TFormTest, TheFirstCreatedFormIsTheMainFormAndOwnsTheOthersOnTheTaskBar)
{
    // With this on, the main form has no owner window and the other forms belong to it. In the
    // test above, each form is owned by the application's window instead.
    Application->SetMainFormOnTaskBar(true);
    TTestForm* main = nullptr;
    Application->CreateForm(main);
    TTestForm* other = nullptr;
    Application->CreateForm(other);
    EXPECT_EQ(Application->MainForm(), main);
    EXPECT_NE(GetWindowLongPtr(main->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(GetWindow(main->Handle(), GW_OWNER), HWND(0));
    EXPECT_EQ(GetWindow(other->Handle(), GW_OWNER), main->Handle());
    // Freed before main, because destroying a window in Windows also destroys the windows it owns.
    Free(other);
    Free(main);
    EXPECT_EQ(Application->MainForm(), nullptr);
    // Application is shared by the tests, so the setting must not carry over to the next one.
    Application->SetMainFormOnTaskBar(false);
}

TEST_F(TFormTest, AlphaBlendAndTransparentColorMakeALayeredWindow)
{
    TTestForm* form = NewForm({100, 100, 300, 200});
    form->SetColor(clRed);
    form->SetAlphaBlendValue(128);
    form->SetAlphaBlend(true);
    form->Show();
    Application->ProcessMessages();
    EXPECT_NE(GetWindowLongPtr(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    // Asks the headless backend what it really holds for the window, apart from the style bits
    // checked above.
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(form->Handle(), state));
    EXPECT_EQ(state.Look.Alpha, 128);
    // Red at half strength over the black screen.
    const TImageData image = Headless().ScreenImage(RECT{150, 150, 151, 151});
    ASSERT_EQ(image.Pixels.size(), 1u);
    // Full red at alpha 128 over black gives 255 * 128 / 255 = 128, with 1 allowed for rounding.
    // The low 16 bits hold green and blue and must stay 0.
    EXPECT_NEAR(int((image.Pixels[0] >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(image.Pixels[0] & 0xFFFF, 0u);

    form->SetTransparentColorValue(clRed);
    form->SetTransparentColor(true);
    ASSERT_TRUE(Headless().Window(form->Handle(), state));
    EXPECT_TRUE(state.Look.ColorKey);
    EXPECT_EQ(state.Look.KeyColor, RGB(255, 0, 0));

    // Both settings are turned off before the check, since each of them is a reason for the window
    // to be layered.
    form->SetAlphaBlend(false);
    form->SetTransparentColor(false);
    EXPECT_EQ(GetWindowLongPtr(form->Handle(), GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    ASSERT_TRUE(Headless().Window(form->Handle(), state));
    EXPECT_EQ(state.Look.Alpha, 255);
    EXPECT_FALSE(state.Look.ColorKey);
    Free(form);
}

// A 32-bit icon of one colour.
HICON SolidIcon(int size, uint32_t premultiplied)
{
    BITMAPINFO info{};
    // The negative height makes the bitmap top-down. At 32 bits per pixel the rows need no
    // padding, so size * size values fill it exactly.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    // The colour must already be multiplied by its alpha: 0x80800000 is red at about half opacity,
    // with red 0x80 and not 0xFF.
    std::fill_n(static_cast<uint32_t*>(bits), size * size, premultiplied);
    return HICON(bmp);
}

TEST_F(TFormTest, TheWindowShowsTheFormsIconElseTheApplications)
{
    // Gives the big and small icon the backend holds for the window. A failed lookup returns -1
    // handles, which can't be mistaken for the null icons expected near the end.
    auto shown = [](TCustomForm* form) {
        THeadlessBackend::TWindowState state;
        if (!Headless().Window(form->Handle(), state))
            return std::pair<HICON, HICON>{HICON(-1), HICON(-1)};
        return std::pair{state.IconBig, state.IconSmall};
    };
    auto both = [](HICON icon) { return std::pair{icon, icon}; };
    Application->Icon()->SetHandle(SolidIcon(32, 0xFF0000FF));
    TTestForm* plain = NewForm({50, 50, 250, 150});
    TTestForm* own = NewForm({300, 50, 500, 150});
    own->Icon()->SetHandle(SolidIcon(16, 0xFFFF0000));
    plain->Show();
    own->Show();
    PumpPending();
    EXPECT_EQ(shown(plain), both(Application->Icon()->Handle())) << "made with the window";
    EXPECT_EQ(shown(own), both(own->Icon()->Handle()));
    EXPECT_EQ(HICON(SendMessage(Application->Handle(), WM_GETICON, ICON_BIG, 0)), Application->Icon()->Handle());

    // Plain has no icon of its own, so its window must be updated while it is open. Own must not
    // be touched.
    Application->Icon()->SetHandle(SolidIcon(48, 0xFF00FF00));
    EXPECT_EQ(shown(plain), both(Application->Icon()->Handle())) << "follows the application's";
    EXPECT_EQ(shown(own), both(own->Icon()->Handle())) << "keeps its own";

    TIcon* other = New<TIcon>();
    other->SetHandle(SolidIcon(24, 0x80800000));
    plain->SetIcon(other);
    // The source icon is freed at once, so the form has to hold its own copy for the checks below.
    Free(other);
    EXPECT_NE(plain->Icon()->Handle(), HICON(0)) << "a copy";
    EXPECT_EQ(shown(plain), both(plain->Icon()->Handle()));
    // A handle of 0 counts as having no icon, which returns the form to the application's. Once
    // that is emptied too, the window shows none.
    own->Icon()->SetHandle(0);
    EXPECT_EQ(shown(own), both(Application->Icon()->Handle())) << "emptied: the application's again";
    Application->Icon()->SetHandle(0);
    EXPECT_EQ(shown(own), both(HICON(0)));

    own->SetBorderStyle(bsDialog); // a new window
    // Set between two changes of the border style, so the second new window can only get this icon
    // from the form.
    own->Icon()->SetHandle(SolidIcon(16, 0xFFFFFFFF));
    own->SetBorderStyle(bsSingle);
    PumpPending();
    EXPECT_EQ(shown(own), both(own->Icon()->Handle())) << "the new window has it too";
    Free(plain);
    Free(own);
}

// --- Position and placement -----------------------------------------------------------

TEST_F(TFormTest, PositionPlacesTheFormWhenItShows)
{
    TTestForm* owner = NewForm({100, 100, 700, 500});
    owner->Show();
    struct TCase {
        TPosition Position;
        TPoint TopLeft;
    };
    // The default monitor is 1920 x 1080.
    for (TCase c : {TCase{poDesigned, {33, 44}}, TCase{poScreenCenter, {860, 490}},
                    TCase{poDesktopCenter, {860, 490}}, TCase{poOwnerFormCenter, {300, 250}}}) {
        SCOPED_TRACE(StringToUtf8(GetEnumName(c.Position)));
        // The owner is passed here instead of Application, because poOwnerFormCenter places the
        // form relative to it.
        auto* form = New<TTestForm>(owner);
        form->SetBounds(33, 44, 200, 100);
        form->SetPosition(c.Position);
        form->Show();
        EXPECT_EQ((TPoint{form->Left(), form->Top()}), c.TopLeft);
        // The window is checked as well as the form's properties, so a position that never reached
        // the window would be noticed.
        RECT r;
        GetWindowRect(form->Handle(), &r);
        EXPECT_EQ((TPoint{r.left, r.top}), c.TopLeft);
        Free(form);
    }
    Free(owner);
}

TEST_F(TFormTest, MakeFullyVisiblePullsTheFormOntoItsMonitor)
{
    struct TCase {
        TRect Bounds;
        TPoint TopLeft;
    };
    // The first form is 400 x 300 and is pulled to 1920 - 400 = 1520 and 1080 - 300 = 780. This
    // uses the whole monitor and not the work area. The second has negative edges and goes to 0,0.
    for (TCase c : {TCase{{1800, 1000, 2200, 1300}, {1520, 780}}, TCase{{-500, -50, -100, 250}, {0, 0}},
                    TCase{{100, 100, 500, 400}, {100, 100}}}) {
        TTestForm* form = NewForm(c.Bounds);
        form->MakeFullyVisible();
        EXPECT_EQ((TPoint{form->Left(), form->Top()}), c.TopLeft);
        // The form is moved and never shrunk, so the width of 400 holds in each case.
        EXPECT_EQ(form->Width(), 400);
        Free(form);
    }
}

TEST_F(TFormTest, WindowStateFollowsThePlacement)
{
    TTestForm* form = NewForm({100, 100, 500, 400});
    form->Show();
    form->SetWindowState(wsMaximized);
    EXPECT_TRUE(IsZoomed(form->Handle()));
    EXPECT_EQ(form->Width(), 1920);
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(GetWindowPlacement(form->Handle(), &placement));
    EXPECT_EQ(placement.showCmd, UINT(SW_SHOWMAXIMIZED));
    // Maximizing changes the form's current bounds, while the placement keeps the rectangle to
    // restore to.
    EXPECT_EQ(placement.rcNormalPosition, (RECT{100, 100, 500, 400}));

    // A placement set from outside (as saved positions are restored) is
    // what the form reports.
    placement.showCmd = SW_SHOWNORMAL;
    // Placement rectangles are relative to the work area. That starts at 0,0 here, so the same
    // numbers are expected as screen bounds.
    placement.rcNormalPosition = RECT{200, 150, 800, 550};
    ASSERT_TRUE(SetWindowPlacement(form->Handle(), &placement));
    // The call above went straight to the window, so the form has to pick up the new state and
    // bounds from it.
    EXPECT_EQ(form->WindowState(), wsNormal);
    EXPECT_EQ(form->BoundsRect(), (TRect{200, 150, 800, 550}));
    Free(form);
}

// --- DPI ---------------------------------------------------------------------------

class TFormDpiTest : public TFormTest {
protected:
    // Nests Inner in Panel in Form, so scaling is checked on two levels. It is a separate step and
    // not part of SetUp because one test has to set up its monitors first.
    void Build()
    {
        Form = NewForm({100, 100, 500, 400});
        Panel = New<TTestPanel>(Form, TRect{10, 10, 110, 60});
        Inner = New<TTestPanel>(Panel, TRect{20, 5, 60, 25});
    }
    void ExpectScaled()
    {
        EXPECT_EQ(Form->PixelsPerInch(), 144);
        EXPECT_EQ(Form->CurrentPPI(), 144);
        // The factor is 144 / 96 = 1.5, so the client area of 400 x 300 becomes 600 x 450.
        EXPECT_EQ(Form->ClientWidth(), 600);
        EXPECT_EQ(Form->ClientHeight(), 450);
        EXPECT_EQ(Panel->BoundsRect(), (TRect{15, 15, 165, 90}));
        // Positions are relative to the parent and scaled once: the top 5 * 1.5 = 7.5 rounds up to
        // 8, and the height 20 * 1.5 = 30 puts the bottom at 38.
        EXPECT_EQ(Inner->BoundsRect(), (TRect{30, 8, 90, 38}));
        EXPECT_EQ(Inner->CurrentPPI(), 144);
    }
    TTestForm* Form = nullptr;
    TTestPanel* Panel = nullptr;
    TTestPanel* Inner = nullptr;
};

TEST_F(TFormDpiTest, MovingToAMonitorOfAnotherDpiScalesTheFormAndItsControls)
{
    TMonitorDesc second;
    second.Id = 2;
    second.Name = u"Second";
    second.Bounds = RECT{1920, 0, 3840, 1080};
    second.WorkArea = second.Bounds;
    second.Dpi = 144;
    Headless().SetMonitors({THeadlessBackend::DefaultMonitor(), second});
    Application->ProcessMessages();
    Build();
    Form->Show();
    Application->ProcessMessages();
    // The form starts on the primary monitor at 96. Without this the later scaling could come from
    // the creation and not from the move.
    ASSERT_EQ(Form->PixelsPerInch(), 96);

    // Left 2000 lies on the second monitor, which starts at 1920. The size is passed unchanged, so
    // any growth comes from the DPI change.
    Form->SetBounds(2000, 100, Form->Width(), Form->Height());
    Application->ProcessMessages();
    ExpectScaled();
    // Scaling enlarges the form from its top left corner and leaves the position the move asked
    // for.
    EXPECT_EQ((TPoint{Form->Left(), Form->Top()}), (TPoint{2000, 100}));
    // Exactly one message, because a second one would mean that resizing set off another DPI
    // change.
    EXPECT_EQ(Form->Counts[WM_DPICHANGED], 1);
    Free(Form);
}

TEST_F(TFormDpiTest, ScaleForPPIScalesOnceAndIgnoresTheSameOrTooLowDpi)
{
    Build();
    // 96 is the current DPI and 20 is too low to be accepted, so neither call may change the
    // bounds.
    Form->ScaleForPPI(96);
    Form->ScaleForPPI(20);
    EXPECT_EQ(Panel->BoundsRect(), (TRect{10, 10, 110, 60}));
    Form->ScaleForPPI(144);
    ExpectScaled();
    EXPECT_EQ((TPoint{Form->Left(), Form->Top()}), (TPoint{100, 100}));
    // Asking for the same DPI again must do nothing. A second scaling would give 1.5 * 1.5 = 2.25
    // times the original size.
    Form->ScaleForPPI(144);
    ExpectScaled();
    Free(Form);
}

} // namespace
