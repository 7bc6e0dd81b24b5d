// Forms on the headless desktop with two monitors: the left one primary,
// each with a 40-pixel panel at the bottom of its work area.
#include "version3/Controls/NUX.Forms.h"

#include <string>
#include <vector>

#include "platform/vcl/Menus.h"
#include "platform/win/WindowTree.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "tests/version3/Controls/NUX.FormsTestSupport.h"
#include "version3/NUX/NUX.INI.h"

namespace v3 {
namespace {

// Turns the form's protected question, whether Esc may close it, into a flag a test can set.
class TEscForm : public TNUXForm {
public:
    using TNUXForm::TNUXForm;
    bool CloseByEscape = false;

protected:
    bool CanCloseByEscape() override { return CloseByEscape; }
};

// Records the wheel turns it is given.
class TWheelTarget : public TGraphicControl {
public:
    explicit TWheelTarget(TWinControl* AParent, TRect ABounds) : TGraphicControl(AParent)
    {
        SetParent(AParent);
        SetBoundsRect(ABounds);
        SetOnMouseWheel(TMouseWheelEvent(this, &TWheelTarget::Wheel));
    }
    Integer Turns = 0;

private:
    void Wheel(TObject*, TShiftState, Integer, TPoint, bool& AHandled)
    {
        ++Turns;
        // Marking the turn as handled ends its journey, so the form's own handler does not count
        // it too.
        AHandled = true;
    }
};

// Answers the hand cursor over its right half only.
class THalfHand : public TNUXGraphicControl {
public:
    using TNUXGraphicControl::TNUXGraphicControl;
    // P is relative to the control: at a width of 100, x = 70 gives the hand and x = 20 the
    // default cursor.
    TCursor GetCursor(const TPoint& P) override { return P.X >= Width() / 2 ? crHandPoint : crDefault; }
};

// Counts notifications or wheel turns. It derives from TObject so that its methods can be bound as
// event handlers.
struct TCounter : TObject {
    Integer Count = 0;
    void Notify(TObject*) { ++Count; }
    void Wheel(TObject*, TShiftState, Integer, TPoint, bool& AHandled)
    {
        ++Count;
        AHandled = true;
    }
};

// Starts the units the forms depend on, sets up two monitors and owns one form under test, which
// each test may free and make again.
class V3FormsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        StartUnits({&NUXMUIUnit, &NUXFormsUnit});
        UseTwoMonitors();
    }
    void TearDown() override
    {
        // The idle handler may still point at Script, a member of this fixture, so it is detached
        // before anything is destroyed.
        Application->SetOnIdle({});
        // The form goes before the base fixture takes down what it runs on. Tests that freed it
        // already left the pointer null.
        FreeAndNil(Form);
        TV3ControlsTest::TearDown();
    }

    TEscForm* MakeForm(TRect bounds = Rect(200, 200, 600, 500))
    {
        Form = New<TEscForm>(nullptr, 0);
        // The name serves as the section in the ini file, so saving and loading meet only while it
        // stays the same.
        Form->SetName(u"OptionsForm");
        Form->SetPosition(poDesigned);
        Form->SetBoundsRect(bounds);
        return Form;
    }
    // Runs the form modally; the steps run from its idle passes.
    TModalResult RunModal(std::vector<std::function<void()>> steps)
    {
        Script.Steps = std::move(steps);
        // The script is reused by later runs in the same test, so it has to start from its first
        // step again.
        Script.Next = 0;
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // Blocks until a step, or a key it sends, gives the form a modal result.
        const TModalResult result = Form->ShowModal();
        Application->SetOnIdle({});
        return result;
    }
    static void PressWith(std::initializer_list<UINT> modifiers, UINT key)
    {
        for (UINT m : modifiers)
            Headless().PressKey(m);
        // The modifiers are still down while the key is typed, and released afterwards so that
        // they cannot leak into the next case.
        Headless().TypeKey(key);
        for (UINT m : modifiers)
            Headless().ReleaseKey(m);
    }

    TEscForm* Form = nullptr;
    TDialogScript Script;
};

} // namespace

// A stored rectangle is shifted into a monitor without changing its size. The whole monitor
// counts, not its work area: a bottom of 1200 moves up by 120 to 1080, over the panel. One too
// large to fit is aligned with the top left corner, and an inverted or empty one is ignored,
// leaving the bounds from MakeForm.
TEST_F(V3FormsTest, TheStoredRectangleIsTheRestoredOneAndComesBackInView)
{
    struct {
        const char* what;
        TRect stored;
        TRect loaded;
    } cases[] = {
        {"inside the primary", Rect(300, 200, 700, 500), Rect(300, 200, 700, 500)},
        {"on the second monitor", Rect(2000, 100, 2400, 400), Rect(2000, 100, 2400, 400)},
        {"over the right edge", Rect(3000, 100, 3400, 400), Rect(2800, 100, 3200, 400)},
        {"below the primary", Rect(100, 900, 500, 1200), Rect(100, 780, 500, 1080)},
        {"left of every monitor", Rect(-900, 100, -500, 400), Rect(0, 100, 400, 400)},
        {"above every monitor", Rect(100, -5000, 500, -4700), Rect(100, 0, 500, 300)},
        // Nearest to the second monitor, yet the primary takes it.
        {"below the second monitor", Rect(3000, 1500, 3100, 1600), Rect(1820, 980, 1920, 1080)},
        {"larger than its monitor", Rect(2000, 100, 4000, 1500), Rect(1920, 0, 3920, 1400)},
        {"inverted", Rect(700, 500, 300, 200), Rect(200, 200, 600, 500)},
        {"empty", Rect(300, 200, 300, 500), Rect(200, 200, 600, 500)},
    };
    for (const auto& c : cases) {
        // A new ini per case, so no rectangle is left over from the one before.
        TNUXIniFile ini;
        ini.WriteRect(u"OptionsForm", u"WindowRect", c.stored);
        MakeForm();
        // Loaded before the form is shown, so it appears in its final place.
        Form->LoadPosition(&ini);
        Form->Show();
        Pump();
        EXPECT_EQ(Form->BoundsRect(), c.loaded) << c.what;
        EXPECT_EQ(Form->WindowState(), wsNormal) << c.what;
        FreeAndNil(Form);
    }
}

TEST_F(V3FormsTest, AMaximizedFormKeepsItsRestoredSize)
{
    MakeForm(Rect(300, 200, 700, 500))->Show();
    Pump();
    Form->SetWindowState(wsMaximized);
    Pump();
    ASSERT_NE(Form->BoundsRect(), Rect(300, 200, 700, 500));
    TNUXIniFile ini;
    // Saved while maximized: the file gets the rectangle the form would return to, with the
    // maximized state as a separate flag.
    Form->SavePosition(&ini);
    TRect stored;
    ini.ReadRect(u"OptionsForm", u"WindowRect", stored);
    EXPECT_EQ(stored, Rect(300, 200, 700, 500));
    EXPECT_TRUE(ini.ReadBool(u"OptionsForm", u"WindowMaximized", false));
    FreeAndNil(Form);

    // Deliberately different bounds, so the rectangle checked at the end can only have come from
    // the ini.
    MakeForm(Rect(10, 10, 100, 100));
    Form->LoadPosition(&ini);
    Form->Show();
    Pump();
    EXPECT_EQ(Form->WindowState(), wsMaximized);
    // Leaving the maximized state reveals the restored rectangle, which loading had to set
    // although the form opened maximized.
    Form->SetWindowState(wsNormal);
    Pump();
    EXPECT_EQ(Form->BoundsRect(), Rect(300, 200, 700, 500));
}

TEST_F(V3FormsTest, WithoutAStoredRectangleTheFormStaysAndAFailingQueryWritesNothing)
{
    TNUXIniFile ini;
    MakeForm(Rect(300, 200, 700, 500));
    // Without a window there is no placement to ask for, so nothing is written, not even the
    // section.
    Form->SavePosition(&ini); // no window yet
    EXPECT_FALSE(ini.ExistsSection(u"OptionsForm"));
    // Finding no stored rectangle, loading leaves both the bounds and the normal state alone.
    Form->LoadPosition(&ini);
    Form->Show();
    Pump();
    EXPECT_EQ(Form->BoundsRect(), Rect(300, 200, 700, 500));
    EXPECT_EQ(Form->WindowState(), wsNormal);
}

// Ctrl+Enter answers mrOk and plain Esc mrCancel. An extra or missing modifier, such as
// Ctrl+Shift+Enter or Shift+Esc, leaves the form open.
TEST_F(V3FormsTest, CtrlEnterAndEscapeEndAModalFormOnlyWithTheirOwnModifiers)
{
    struct {
        std::initializer_list<UINT> modifiers;
        UINT key;
        TModalResult result; // mrAbort: the key was not taken
    } cases[] = {
        {{VK_CONTROL}, VK_RETURN, mrOk},
        {{}, VK_ESCAPE, mrCancel},
        {{VK_CONTROL, VK_SHIFT}, VK_RETURN, mrAbort},
        {{}, VK_RETURN, mrAbort},
        {{VK_SHIFT}, VK_ESCAPE, mrAbort},
        {{VK_CONTROL}, VK_ESCAPE, mrAbort},
    };
    for (const auto& c : cases) {
        MakeForm();
        // A key not taken leaves the form to the second step.
        const TModalResult result =
            RunModal({[] {}, [&] { PressWith(c.modifiers, c.key); }, [] {}, [&] { Form->SetModalResult(mrAbort); }});
        EXPECT_EQ(result, c.result) << c.key << " with " << c.modifiers.size();
        FreeAndNil(Form);
        // Lets messages left by the closed form drain before the next one is made.
        Application->ProcessMessages();
    }
}

TEST_F(V3FormsTest, EscapeClosesAModelessFormOnlyWhenItMay)
{
    for (bool may : {false, true}) {
        MakeForm()->CloseByEscape = may;
        auto* cancel = new TTestButton(Form, Rect(10, 10, 80, 30));
        // Makes this the button that Esc presses when the form itself does not use the key.
        cancel->Cancel = true;
        bool cancelled = false;
        cancel->WhenClicked = [&] { cancelled = true; };
        Form->Show();
        Pump();
        Headless().TypeKey(VK_ESCAPE);
        Application->ProcessMessages();
        // Exactly one side reacts: either the form hides and the button stays silent, or the form
        // stays and the button is clicked.
        EXPECT_EQ(Form->Visible(), !may) << may;
        // When the form may not close, the cancel button hears the key.
        EXPECT_EQ(cancelled, !may) << may;
        FreeAndNil(Form);
    }
}

TEST_F(V3FormsTest, TheWheelGoesToTheControlUnderThePointer)
{
    for (bool underMouse : {true, false}) {
        MakeForm(Rect(200, 200, 600, 500));
        // Without a border, client and window coordinates coincide. The target then covers 400 to
        // 500 by 300 to 400 on the screen, and the pointer at 450, 350 is in its middle.
        Form->SetBorderStyle(bsNone);
        auto* target = new TWheelTarget(Form, Rect(200, 100, 300, 200));
        TCounter formTurns;
        Form->SetOnMouseWheel(TMouseWheelEvent(&formTurns, &TCounter::Wheel));
        Form->SetWheelToControlUnderMouse(underMouse);
        Form->Show();
        Pump();
        Headless().MoveMouse(POINT{450, 350});
        // One notch towards the user, so a count of 1 means a single delivery.
        Headless().TurnWheel(-120);
        Pump();
        EXPECT_EQ(target->Turns, underMouse ? 1 : 0) << underMouse;
        // With the option off, the form gets the turn although the pointer is over the target.
        EXPECT_EQ(formTurns.Count, underMouse ? 0 : 1) << underMouse;
        FreeAndNil(Form);
    }
}

// The control has no window, so the form's window must ask it for the cursor and pass the position
// in the control's own coordinates.
TEST_F(V3FormsTest, AWindowlessControlOnTheFormChoosesTheCursor)
{
    MakeForm(Rect(200, 200, 600, 500))->SetBorderStyle(bsNone);
    auto* hand = New<THalfHand>(Form);
    hand->SetParent(Form);
    hand->SetBoundsRect(Rect(100, 100, 200, 150));
    Form->Show();
    Pump();
    // The control starts at 100 in the form, so 170 is 70 within it, in the right half of its 100
    // pixels. The later 120 is 20 within it, in the left half.
    MoveTo(Point(200 + 170, 200 + 120));
    Pump();
    EXPECT_EQ(GetCursor(), Screen->Cursors(crHandPoint));
    MoveTo(Point(200 + 120, 200 + 120));
    Pump();
    EXPECT_NE(GetCursor(), Screen->Cursors(crHandPoint));
}

TEST_F(V3FormsTest, AStayOnTopFormLeavesTheTopmostBandWhileAModalDialogRuns)
{
    auto* palette = New<TNUXForm>(nullptr, 0);
    palette->SetBounds(50, 50, 200, 200);
    palette->SetStayOnTop(true);
    palette->Show();
    Pump();
    EXPECT_TRUE(TNUXStayOnTopHelper::IsStayOnTop(palette->Handle()));
    // Starts as true so that the check fails if the step never runs.
    bool topmostDuringModal = true;
    MakeForm();
    // Sampled inside the modal loop, since the palette is topmost again once RunModal has
    // returned.
    RunModal({[&] {
        topmostDuringModal = TNUXStayOnTopHelper::IsStayOnTop(palette->Handle());
        Form->SetModalResult(mrOk);
    }});
    EXPECT_FALSE(topmostDuringModal);
    EXPECT_TRUE(TNUXStayOnTopHelper::IsStayOnTop(palette->Handle()));
    // Works on the existing window too; the form need not be shown again.
    palette->SetStayOnTop(false);
    EXPECT_FALSE(TNUXStayOnTopHelper::IsStayOnTop(palette->Handle()));
    Free(palette);
}

// Setting Wish does not move the form by itself. It enters or leaves the topmost band when another
// form's showing or hiding causes a refresh, so asking whether stale is topmost tells whether that
// refresh has happened.
TEST_F(V3FormsTest, ShowsInABatchRefreshEveryOtherFormOnceWhenItCloses)
{
    const auto topmost = [](TNUXForm* AForm) { return TNUXStayOnTopHelper::IsStayOnTop(AForm->Handle()); };
    std::vector<TNUXForm*> forms;
    const auto make = [&](TNUXForm* AForm, Integer ALeft) {
        AForm->SetBounds(ALeft, 50, 100, 100);
        forms.push_back(AForm);
        return AForm;
    };
    auto* stale = static_cast<TWishForm*>(make(New<TWishForm>(nullptr, 0), 50));
    TNUXForm* first = make(New<TNUXForm>(nullptr, 0), 200);
    TNUXForm* second = make(New<TNUXForm>(nullptr, 0), 350);
    TNUXForm* palette = make(New<TNUXForm>(nullptr, 0), 500);
    palette->SetStayOnTop(true);
    // Shown before the batch, so it already has a window whose band a refresh can change.
    stale->Show();
    Pump();
    EXPECT_FALSE(topmost(stale));

    stale->Wish = true;
    {
        // While the batch is open, the refresh of other forms waits for Close; the band of the
        // form being shown is still applied immediately.
        TNUXStayOnTopHelper::TShowBatch batch;
        first->Show();
        palette->Show();
        EXPECT_TRUE(topmost(palette)) << "a shown form's own band is not held back";
        second->Show();
        EXPECT_FALSE(topmost(stale)) << "held back to the close";
        batch.Close();
        EXPECT_TRUE(topmost(stale));
        // The batch object still exists here, but once closed it no longer holds anything back.
        // Hiding a form counts as a show change as well.
        stale->Wish = false;
        first->Hide();
        EXPECT_FALSE(topmost(stale)) << "after the close a show refreshes at once";
    }

    stale->Wish = true;
    {
        // Leaves its scope without Close, as happens when an exception interrupts the shows. The
        // destructor ends the holding back but does not make up for the skipped refresh.
        TNUXStayOnTopHelper::TShowBatch broken;
        first->Show();
    }
    EXPECT_FALSE(topmost(stale)) << "a batch left unclosed refreshes nothing";
    // The first show change after the broken batch refreshes again, which also proves that the
    // batch did not stay in force.
    second->Hide();
    EXPECT_TRUE(topmost(stale)) << "but the next show does";
    EXPECT_FALSE(topmost(first));
    EXPECT_TRUE(topmost(palette));
    // None of these forms has an owner, so the test has to free each one.
    for (TNUXForm* form : forms)
        Free(form);
}

TEST_F(V3FormsTest, AFormTakesItsBackgroundFromTheContentStyle)
{
    MakeForm();
    Form->Show();
    EXPECT_EQ(Form->Color(), DefaultStyleSource()->StyleContent()->GetColor(2));
    // The colour is looked up in the style, so a change reaches a form that is already on the
    // screen.
    DefaultStyleSource()->StyleContent()->SetColor(2, TColor(0x123456));
    EXPECT_EQ(Form->Color(), TColor(0x123456));
}

TEST_F(V3FormsTest, ADialogBelongsToItsOwnerWindowAndCanLoseItsCloseCommand)
{
    MakeHost();
    // The dialog is tied to a window handle rather than a component. Windows keeps it above that
    // window, but Owner is null and the caller has to free it.
    auto* dialog = TNUXForm::CreateDialog<TNUXForm>(Host->Handle(), true);
    EXPECT_EQ(dialog->OwnerHandle(), Host->Handle());
    EXPECT_EQ(dialog->Owner(), nullptr);
    EXPECT_EQ(GetWindow(dialog->Handle(), GW_OWNER), Host->Handle());
    DisableCloseButton(dialog->Handle());
    // EnableMenuItem returns the state the item had before the call, so a grayed result shows that
    // the close command was disabled. The call itself enables it again.
    EXPECT_EQ(EnableMenuItem(GetSystemMenu(dialog->Handle(), false), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED),
              Integer(MF_GRAYED));
    Free(dialog);
}

namespace {
// Sets its own texts in the constructor, so a test can see that the localized ones replace them
// afterwards. The form's name is the section and the item's name the key.
class TOptionsForm : public TNUXLocalizableForm {
public:
    explicit TOptionsForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0)
    {
        SetName(u"OptionsForm");
        SetCaption(u"Options");
        auto* item = New<TMenuItem>(this);
        item->SetName(u"miSave");
        item->SetCaption(u"Save");
        Item = item;
    }
    TMenuItem* Item;
};
} // namespace

TEST_F(V3FormsTest, ALocalizableFormReadsItsTextsAfterCreationAndOnEachLanguageChange)
{
    TNUXLocalization* lang = CurrentLocalization();
    // Written before the form is created, because the first reading follows its constructor. The
    // item's caption is stored under its plain name and its hint under the name with .h added.
    lang->WriteString(u"OptionsForm", u"Caption", u"Optionen");
    lang->WriteString(u"OptionsForm", u"miSave", u"Speichern");
    lang->WriteString(u"OptionsForm", u"miSave.h", u"Speichert alles");
    auto* form = New<TOptionsForm>(nullptr);
    EXPECT_EQ(form->Caption(), u"Optionen");
    EXPECT_EQ(form->Item->Caption(), u"Speichern");
    EXPECT_EQ(form->Item->Hint(), u"Speichert alles");
    form->Show();
    Pump();
    lang->WriteString(u"OptionsForm", u"Caption", u"Options\u00E9");
    // Makes the living form read its texts again, without being created anew.
    lang->NotifyLanguageChanged();
    EXPECT_EQ(form->Caption(), u"Options\u00E9");
    // Settings and texts share the section.
    TNUXIniFile ini;
    // The form has been shown by now, so it has a window and its position can be saved.
    form->SavePosition(&ini);
    EXPECT_TRUE(ini.ExistsKey(u"OptionsForm", u"WindowRect"));
    Free(form);
}

// A drop-down of 150 x 120 under a 100 x 20 control.
class V3PopupFormTest : public V3FormsTest {
protected:
    TNUXCustomPopupForm* MakePopup()
    {
        Popup = New<TNUXCustomPopupForm>(nullptr);
        Popup->SetHeight(120);
        // The control is only 100 wide, so this minimum is what makes the drop-down 150 wide.
        Popup->Constraints()->SetMinWidth(150);
        // Closed is a member of the fixture, and TearDown frees the popup first, so the handler
        // stays valid for the popup's whole life.
        Popup->OnClosePopup = TNotifyEvent(&Closed, &TCounter::Notify);
        return Popup;
    }
    void TearDown() override
    {
        FreeAndNil(Popup);
        V3FormsTest::TearDown();
    }
    TNUXCustomPopupForm* Popup = nullptr;
    TCounter Closed;
};

// The origin is the control's top left corner on the screen. Below it, the top is 300 + 20 + 2 =
// 322. Right alignment gives a left of 300 + 100 - 150 = 250, centring 300 + 50 - 75 = 275. From
// 950 the bottom would be 1092, past 1040, so it opens above, at 950 - 2 - 120 = 828.
TEST_F(V3PopupFormTest, UnderAControlItOpensBelowOrTwoPixelsAboveAndIsNeverMovedSideways)
{
    struct {
        TPoint origin;
        TAlignment alignment;
        TRect bounds;
    } cases[] = {
        {Point(300, 300), taLeftJustify, Rect(300, 322, 450, 442)},
        {Point(300, 300), taRightJustify, Rect(250, 322, 400, 442)},
        {Point(300, 300), taCenter, Rect(275, 322, 425, 442)},
        // The work area ends at 1040: above, 2 pixels off the control's top.
        {Point(300, 950), taLeftJustify, Rect(300, 828, 450, 948)},
        // Over the right edge of the second monitor: stays there.
        {Point(3150, 300), taLeftJustify, Rect(3150, 322, 3300, 442)},
    };
    for (const auto& c : cases) {
        MakePopup()->PopupUnderControl(Rect(0, 0, 100, 20), c.origin, c.alignment);
        Pump();
        EXPECT_EQ(Popup->BoundsRect(), c.bounds) << c.origin.X << "," << c.origin.Y;
        EXPECT_TRUE(Popup->Popuped());
        FreeAndNil(Popup);
    }
}

// The rectangle is 100 wide, but the minimum makes it 150, so it would reach 2000 and moves left
// by 80 to end at 1920. Its height of 100 is taken over, and 1100 moves up by 20 to 1080. Unlike
// the drop-down under a control, it may cover the panel.
TEST_F(V3PopupFormTest, AtARectangleItMovesLeftAndUpUntilItFits)
{
    MakePopup()->Popup(Rect(1850, 1000, 1950, 1100));
    EXPECT_EQ(Popup->BoundsRect(), Rect(1770, 980, 1920, 1080));
}

TEST_F(V3PopupFormTest, EscapeAndDeactivationCloseItOnce)
{
    MakeHost();
    MakePopup()->PopupUnderControl(Rect(0, 0, 100, 20), Point(300, 300), taLeftJustify);
    Pump();
    Headless().TypeKey(VK_ESCAPE);
    Application->ProcessMessages();
    EXPECT_FALSE(Popup->Visible());
    EXPECT_EQ(Closed.Count, 1);
    // Closing a popup that is already closed does nothing, so the owner hears of each closing
    // once.
    Popup->PopupClose();
    EXPECT_EQ(Closed.Count, 1);

    // The same object can be opened again, and its next closing is reported anew.
    Popup->PopupUnderControl(Rect(0, 0, 100, 20), Point(300, 300), taLeftJustify);
    Pump();
    // The click activates the host, and losing the activation closes the popup without any key or
    // call.
    Headless().Click(POINT{150, 150}); // on the host form
    Pump();
    EXPECT_FALSE(Popup->Popuped());
    EXPECT_EQ(Closed.Count, 2);
}

TEST_F(V3PopupFormTest, AClosedDropDownMayReleaseItself)
{
    MakePopup()->PopupUnderControl(Rect(0, 0, 100, 20), Point(300, 300), taLeftJustify);
    Pump();
    Popup->PopupClose();
    // Release only queues the freeing, so a popup can call it from its own closing event. The test
    // must give up its pointer at once, or TearDown would free the object a second time.
    Popup->Release();
    Popup = nullptr; // freed by the queued release
    Pump();
    // Being freed after it was closed does not report a second closing.
    EXPECT_EQ(Closed.Count, 1);
}

} // namespace v3
