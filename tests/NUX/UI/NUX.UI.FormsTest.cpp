/*
 * Exercises forms, popups and localizable forms against a headless desktop, checking exact
 * rectangles, scale factors and window states. Small probe subclasses open protected hooks and
 * count or log the calls that reach them. The fixture creates forms through MakeForm, keeps them
 * in a list and frees them in TearDown, while popups and the created dialog are freed by the tests
 * themselves. Settings tests share one lazily created ini object, so a value written by one form
 * can be read by another. Where work is queued, a test pumps messages before checking the outcome.
 */
#include "NUX/UI/NUX.UI.Forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/classes/Reader.h"
#include "platform/classes/Writer.h"
#include "tests/NUX/UI/UITestSupport.h"

namespace {

// Both constructors set poDesigned so that showing the form leaves the assigned bounds alone;
// otherwise the exact rectangles expected below could not hold.
class TProbeForm : public TNUXForm {
public:
    explicit TProbeForm(TComponent* AOwner) : TNUXForm(AOwner, 0) { SetPosition(poDesigned); }
    TProbeForm(TComponent* AOwner, Integer Dummy) : TNUXForm(AOwner, Dummy) { SetPosition(poDesigned); }

    // Answer returned by CanCloseByEscape. It starts as false, so a modeless form ignores Escape
    // until a test turns it on.
    bool CloseByEscape = false;
    int DPIChanges = 0;
    // Optional hook run at the end of DoShow. It lets a test act from inside ShowModal, which does
    // not return until the form has closed.
    std::function<void()> WhenShown;

protected:
    bool CanCloseByEscape() override { return CloseByEscape; }
    void DPIChanged() override
    {
        ++DPIChanges;
        TNUXForm::DPIChanged();
    }
    void DoShow() override
    {
        // The base class finishes its show work first, so the hook sees a form that has already
        // been through it.
        TNUXForm::DoShow();
        if (WhenShown)
            WhenShown();
    }
};

// Logs the scale-change messages it gets, by name.
class TScaleProbe : public TNUXCustomControl {
public:
    // The log is borrowed, not owned: the vector has to outlive the last scale message this
    // control receives.
    TScaleProbe(TComponent* AOwner, std::vector<std::string>* log, const char* name)
        : TNUXCustomControl(AOwner), FLog(log), FName(name)
    {
        // Marks the control as a container, since the scaling test places one probe inside
        // another.
        SetControlStyle(ControlStyle() | TControlStyle{csAcceptsControls});
    }

protected:
    void Dispatch(TMessage& Message) override
    {
        // "+" marks the start of a scale change and "-" its end. The entry is written before the
        // base class handles the message, so anything that handling triggers is logged after it.
        if (Message.Msg == WM_NUX_SCALECHANGING || Message.Msg == WM_NUX_SCALECHANGED)
            FLog->push_back(FName + (Message.Msg == WM_NUX_SCALECHANGING ? "+" : "-"));
        TNUXCustomControl::Dispatch(Message);
    }

private:
    std::vector<std::string>* FLog;
    std::string FName;
};

class TProbePopup : public TNUXCustomPopupForm {
public:
    using TNUXCustomPopupForm::TNUXCustomPopupForm;
    // Popups counts openings and Closes counts closings, which lets a test tell a real close from
    // a repeated request that did nothing.
    int Popups = 0, Closes = 0;

protected:
    // Chooses the class of the hosted control; the hosting test expects to find it parented to the
    // popup and aligned to fill it.
    TClass GetControlClass() override { return TNUXContainer::StaticClass(); }
    void DoPopup() override
    {
        ++Popups;
        TNUXCustomPopupForm::DoPopup();
    }
    void DoClosePopup() override
    {
        ++Closes;
        TNUXCustomPopupForm::DoClosePopup();
    }
};

class TLocForm : public TNUXLocalizableForm {
public:
    explicit TLocForm(TComponent* AOwner) : TNUXLocalizableForm(AOwner, 0) {}
};

class TFormsNUXTest : public TNUXUITest {
protected:
    // Forms go first, then the settings object, then the base fixture. FConfig is still null in
    // tests that never call Config(), so Free is also called with null here.
    void TearDown() override
    {
        for (TCustomForm* f : FForms)
            Free(f);
        FForms.clear();
        Free(FConfig);
        TNUXUITest::TearDown();
    }
    template <class T = TProbeForm>
    T* MakeForm(const char16_t* name, TRect bounds)
    {
        T* f = New<T>(nullptr);
        f->SetName(name);
        f->SetBoundsRect(bounds);
        FForms.push_back(f);
        return f;
    }
    // Creates the settings object on first use and returns the same one afterwards, so saving and
    // loading within a test meet in one place.
    TNUXIniFile* Config()
    {
        if (!FConfig)
            FConfig = New<TNUXIniFile>();
        return FConfig;
    }

private:
    std::vector<TCustomForm*> FForms;
    TNUXIniFile* FConfig = nullptr;
};

} // namespace

// --- Position in the settings -------------------------------------------------------------

TEST_F(TFormsNUXTest, PositionIsStoredIn96DpiUnits)
{
    TProbeForm* f = MakeForm(u"Dlg", {100, 100, 700, 500});
    f->ScaleFactor()->Assign(3, 2);
    f->Show();
    f->SavePosition(Config());
    // The corner is stored unscaled and the size is divided by 3/2: 600 x 400 becomes 400 x 267
    // (266.67 rounded), giving right 500 and bottom 367.
    EXPECT_EQ(Config()->ReadString(u"Dlg", u"WindowRect", {}), u"100,100,500,367");
    EXPECT_EQ(Config()->ReadString(u"Dlg", u"WindowMaximized", {}), u"0");

    // Shares the name "Dlg", which is the section name, so this form reads what the first one
    // saved.
    TProbeForm* g = MakeForm(u"Dlg", {0, 0, 200, 100});
    g->ScaleFactor()->Assign(3, 2);
    g->LoadPosition(Config());
    // The bottom is 501, not 500, because the height was rounded when saved: 267 * 3/2 = 400.5,
    // which rounds up to 401. One round trip may therefore move an edge by a pixel.
    EXPECT_EQ(g->BoundsRect(), (TRect{100, 100, 700, 501}));
    EXPECT_EQ(g->Position(), poDesigned);
    EXPECT_EQ(g->DefaultMonitor(), dmDesktop);
}

TEST_F(TFormsNUXTest, FixedBorderRestoresOnlyThePlace)
{
    Config()->WriteString(u"Dlg", u"WindowRect", u"50,60,850,660");
    Config()->WriteBool(u"Dlg", u"WindowMaximized", true);
    TProbeForm* f = MakeForm(u"Dlg", {0, 0, 300, 200});
    f->SetBorderStyle(bsDialog);
    f->LoadPosition(Config());
    // The stored size is 800 x 600, but a dialog border keeps the form's own 300 x 200: 50 + 300 =
    // 350 and 60 + 200 = 260. The stored maximized flag is ignored too.
    EXPECT_EQ(f->BoundsRect(), (TRect{50, 60, 350, 260}));
    EXPECT_EQ(f->WindowState(), wsNormal);
}

TEST_F(TFormsNUXTest, SavedPlaceOffEveryMonitorIsPulledIntoView)
{
    Config()->WriteString(u"Dlg", u"WindowRect", u"5000,-3000,5300,-2800");
    TProbeForm* f = MakeForm(u"Dlg", {0, 0, 300, 200});
    f->LoadPosition(Config());
    const TRect r = f->BoundsRect();
    // The size must survive the move; the checks below accept any place fully inside the 1920 x
    // 1080 monitor rather than one exact spot.
    EXPECT_EQ(r.Width(), 300);
    EXPECT_GE(r.Left, 0);
    EXPECT_GE(r.Top, 0);
    EXPECT_LE(r.Right, 1920);
    EXPECT_LE(r.Bottom, 1080);
}

TEST_F(TFormsNUXTest, MissingKeysChangeNothingAndNoWindowSavesNothing)
{
    TProbeForm* f = MakeForm(u"Dlg", {10, 20, 310, 220});
    f->LoadPosition(Config());
    EXPECT_EQ(f->BoundsRect(), (TRect{10, 20, 310, 220}));
    // Loading must not create the window as a side effect. The save below depends on this, as a
    // form without a handle writes no section at all.
    EXPECT_FALSE(f->HandleAllocated());
    f->SavePosition(Config());
    EXPECT_FALSE(Config()->ExistsSection(u"Dlg"));
}

// --- Dialog keys -----------------------------------------------------------------------------

TEST_F(TFormsNUXTest, EscapeClosesAModelessFormOnlyWhenAllowed)
{
    TProbeForm* f = MakeForm(u"Dlg", {100, 100, 400, 300});
    f->Show();
    f->Perform(CM_DIALOGKEY, VK_ESCAPE);
    EXPECT_TRUE(f->Visible());
    f->CloseByEscape = true;
    f->Perform(CM_DIALOGKEY, VK_ESCAPE);
    EXPECT_FALSE(f->Visible());
}

TEST_F(TFormsNUXTest, CtrlEnterAndEscapeEndAModalForm)
{
    struct TCase {
        bool Ctrl;
        UINT Key;
        TModalResult Expected;
    };
    // CloseByEscape stays false here, yet Escape still ends the modal form with mrCancel: the
    // permission matters for modeless closing.
    for (const TCase& t : {TCase{true, VK_RETURN, mrOk}, TCase{false, VK_ESCAPE, mrCancel}}) {
        TProbeForm* f = MakeForm(u"", {100, 100, 400, 300});
        // Keys are sent from the show hook because ShowModal blocks. The lambda refers to the
        // loop's t, so the form must not be shown again once the loop is over.
        f->WhenShown = [&] {
            if (t.Ctrl)
                Headless().PressKey(VK_CONTROL);
            Headless().TypeKey(t.Key);
            if (t.Ctrl)
                Headless().ReleaseKey(VK_CONTROL);
        };
        TWatchdog watchdog(f);
        EXPECT_EQ(f->ShowModal(), t.Expected) << t.Key;
    }
}

// --- Scaling --------------------------------------------------------------------------------------

TEST_F(TFormsNUXTest, ScalingLocksEveryControlAndKeepsThePlace)
{
    std::vector<std::string> log;
    TProbeForm* f = MakeForm(u"Dlg", {100, 100, 500, 400});
    f->SetBorderStyle(bsNone);
    // The form owns both probes, but b's parent is a. This nesting is what gives the log an order
    // to check.
    auto* a = New<TScaleProbe>(f, &log, "a");
    a->SetParent(f);
    a->SetBounds(10, 10, 100, 50);
    auto* b = New<TScaleProbe>(f, &log, "b");
    b->SetParent(a);
    f->Show();
    const TRect before = f->BoundsRect();

    // 96 is already the current value and 20 is refused, so neither may move the form or send a
    // scale message.
    for (Integer dpi : {96, 20}) {
        f->ScaleForPPI(dpi);
        EXPECT_EQ(f->BoundsRect(), before) << dpi;
    }
    EXPECT_TRUE(log.empty());

    f->ScaleForPPI(144);
    ASSERT_GE(log.size(), 4u);
    // Start messages run from outer to inner and end messages from inner to outer. Just the first
    // two and last two entries are compared, so further messages in between are allowed.
    EXPECT_EQ((std::vector<std::string>{log[0], log[1]}), (std::vector<std::string>{"a+", "b+"}));
    EXPECT_EQ((std::vector<std::string>{log[log.size() - 2], log.back()}), (std::vector<std::string>{"b-", "a-"}));
    // The factor is 144/96 = 3/2. The corner stays put and the size grows from 400 x 300 to 600 x
    // 450; the child's position scales as well, from 10 to 15.
    EXPECT_EQ(f->BoundsRect(), (TRect{100, 100, 700, 550}));
    EXPECT_EQ(a->BoundsRect(), (TRect{15, 15, 165, 90}));
    EXPECT_EQ(f->PixelsPerInch(), 144);
    EXPECT_EQ(f->ScaleFactor()->Numerator(), 3);
    EXPECT_EQ(f->ScaleFactor()->Denominator(), 2);
    EXPECT_EQ(a->ScaleFactor()->Numerator(), 3);
    EXPECT_GE(f->DPIChanges, 1);
    // Once scaling ends, both the scale-changing state and the alignment lock must be released, or
    // the form would stop laying out its children.
    EXPECT_FALSE(TNUXFormScalingHelper::IsScaleChanging(f));
    EXPECT_FALSE(f->AlignDisabled());
}

TEST_F(TFormsNUXTest, ShownFormTakesTheDpiOfItsMonitor)
{
    TMonitorDesc right;
    right.Id = 2;
    right.Name = u"HEADLESS-2";
    right.Bounds = RECT{1920, 0, 3840, 1080};
    right.WorkArea = right.Bounds;
    right.Dpi = 144;
    Headless().SetMonitors({THeadlessBackend::DefaultMonitor(), right});
    // Lies wholly on the second monitor, whose left edge is 1920, so showing it scales 400 x 300
    // by 144/96 to 600 x 450.
    TProbeForm* f = MakeForm(u"Dlg", {2000, 100, 2400, 400});
    f->SetBorderStyle(bsNone);
    f->Show();
    Pump();
    EXPECT_EQ(f->CurrentPPI(), 144);
    EXPECT_EQ(f->ScaleFactor()->Numerator(), 3);
    EXPECT_EQ(f->BoundsRect(), (TRect{2000, 100, 2600, 550}));
    // Moved back to the 96-DPI monitor.
    f->SetBounds(100, 100, 600, 450);
    Pump();
    EXPECT_EQ(f->CurrentPPI(), 96);
    EXPECT_EQ(f->ScaleFactor()->Numerator(), 1);
}

TEST_F(TFormsNUXTest, DpiChangeMessageTakesTheSuggestedRectangle)
{
    TProbeForm* f = MakeForm(u"Dlg", {100, 100, 500, 400});
    f->Show();
    // Deliberately not what scaling would give: 400 x 300 at 120/96 is 500 x 375, while this is
    // 600 x 450. The form must take the rectangle as sent.
    const RECT suggested{200, 150, 800, 600};
    EXPECT_EQ(f->Perform(WM_DPICHANGED, MAKEWPARAM(WORD(120), WORD(120)), LPARAM(&suggested)), 0);
    EXPECT_EQ(f->BoundsRect(), (TRect{200, 150, 800, 600}));
    EXPECT_EQ(f->CurrentPPI(), 120);
    EXPECT_EQ(f->ScaleFactor()->Numerator(), 5);
    EXPECT_EQ(f->ScaleFactor()->Denominator(), 4);
}

TEST_F(TFormsNUXTest, FormResourceSetsTheFactorAndKeepsTheClientSize)
{
    TProbeForm* source = MakeForm(u"Res", {0, 0, 400, 300});
    source->SetPixelsPerInch(144);
    source->SetClientWidth(333);
    source->SetClientHeight(222);
    TMemoryStream* stream = New<TMemoryStream>();
    WriteComponentToStream(stream, source);
    // Writing left the position at the end, so the stream is rewound before it is read.
    stream->SetPosition(0);

    // Scaling waits for the form to show: nothing is scaled while reading.
    TProbeForm* target = MakeForm(u"", {0, 0, 100, 100});
    ReadComponentFromStream(stream, target);
    Free(stream);
    EXPECT_EQ(target->ClientWidth(), 333);
    EXPECT_EQ(target->ClientHeight(), 222);
    EXPECT_EQ(target->PixelsPerInch(), 144);
    EXPECT_EQ(target->CurrentPPI(), 144);
    EXPECT_EQ(target->ScaleFactor()->Numerator(), 3);
    EXPECT_EQ(target->ScaleFactor()->Denominator(), 2);

    // Shown on the 96-DPI monitor, it scales down to it.
    target->Show();
    EXPECT_EQ(target->CurrentPPI(), 96);
    // 333 * 96/144 = 222, so the width returns to 96-DPI units.
    EXPECT_EQ(target->ClientWidth(), 222);
    EXPECT_EQ(target->ScaleFactor()->Numerator(), 1);
}

// --- Stay on top, owner windows, taskbar ------------------------------------------------------------

TEST_F(TFormsNUXTest, StayOnTopStepsBackWhileAModalLoopRuns)
{
    TProbeForm* f = MakeForm(u"Top", {100, 100, 400, 300});
    f->Show();
    f->SetStayOnTop(true);
    EXPECT_TRUE(TNUXStayOnTopHelper::IsStayOnTop(f->Handle()));
    // ModalStarted and ModalFinished must be paired, as the topmost state comes back with the
    // second call.
    Application->ModalStarted();
    EXPECT_FALSE(TNUXStayOnTopHelper::IsStayOnTop(f->Handle()));
    Application->ModalFinished();
    EXPECT_TRUE(TNUXStayOnTopHelper::IsStayOnTop(f->Handle()));

    bool ran = false;
    // Runs the callback with topmost forms lowered, passes its result back and raises them again
    // afterwards. The ran flag proves that the checks inside the callback took place.
    EXPECT_TRUE(TNUXStayOnTopHelper::ExecuteCommonDialog(
        [&](HWND) {
            ran = true;
            EXPECT_FALSE(TNUXStayOnTopHelper::IsStayOnTop(f->Handle()));
            return true;
        },
        f->Handle()));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(TNUXStayOnTopHelper::IsStayOnTop(f->Handle()));
    f->SetStayOnTop(false);
    EXPECT_FALSE(TNUXStayOnTopHelper::IsStayOnTop(f->Handle()));
}

TEST_F(TFormsNUXTest, DialogOwnedByAWindowFollowsItsStayOnTop)
{
    TProbeForm* owner = MakeForm(u"Owner", {100, 100, 400, 300});
    owner->Show();
    owner->SetStayOnTop(true);
    // Given just a window handle, the call finds the form behind it and makes that form the owner.
    // The dialog is not in the fixture's list, so it is freed here, before TearDown frees its
    // owner.
    auto* dialog = TNUXForm::CreateDialog<TProbeForm>(owner->Handle(), true);
    EXPECT_EQ(dialog->Owner(), owner);
    EXPECT_EQ(dialog->OwnerHandle(), owner->Handle());
    dialog->Show();
    EXPECT_TRUE(dialog->ShouldStayOnTop());
    EXPECT_TRUE(TNUXStayOnTopHelper::IsStayOnTop(dialog->Handle()));

    dialog->SetShowOnTaskBar(true);
    EXPECT_NE(GetWindowLongPtr(dialog->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    dialog->SetShowOnTaskBar(false);
    EXPECT_EQ(GetWindowLongPtr(dialog->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
    Free(dialog);
}

// --- Popup form --------------------------------------------------------------------------------------

TEST_F(TFormsNUXTest, PopupUnderControlPlacement)
{
    struct TCase {
        TPoint Origin;
        TAlignment Alignment;
        Integer MinWidth;
        TRect Expected;
    };
    // Work area 0,0,1920,1040; the control is 120 x 20, the popup 100 high.
    const TCase cases[] = {
        {{100, 500}, taLeftJustify, 0, {100, 522, 220, 622}},
        {{100, 500}, taRightJustify, 200, {20, 522, 220, 622}},
        {{100, 500}, taCenter, 201, {60, 522, 261, 622}},
        {{100, 1000}, taLeftJustify, 0, {100, 898, 220, 998}},
        {{1850, 500}, taLeftJustify, 0, {1800, 522, 1920, 622}},
    };
    for (const TCase& t : cases) {
        auto* popup = New<TProbePopup>(nullptr);
        popup->SetHeight(100);
        popup->Constraints()->SetMinWidth(t.MinWidth);
        popup->PopupUnderControl({0, 0, 120, 20}, t.Origin, t.Alignment);
        EXPECT_EQ(popup->BoundsRect(), t.Expected) << t.Origin.X << "," << t.Origin.Y;
        EXPECT_TRUE(popup->Popuped());
        EXPECT_TRUE(popup->Visible());
        EXPECT_EQ(popup->Popups, 1);
        Free(popup);
    }
}

TEST_F(TFormsNUXTest, PopupHostsItsControlAndClosesOnEscapeOrDeactivation)
{
    TProbeForm* other = MakeForm(u"Other", {600, 100, 900, 300});
    other->Show();
    auto* popup = New<TProbePopup>(nullptr);
    ASSERT_NE(popup->Control(), nullptr);
    EXPECT_EQ(popup->Control()->Parent(), popup);
    EXPECT_EQ(popup->Control()->Align(), alClient);
    EXPECT_EQ(popup->BorderStyle(), bsNone);
    EXPECT_EQ(popup->FormStyle(), fsStayOnTop);
    EXPECT_FALSE(popup->Visible());

    popup->Popup({1800, 1000, 2000, 1100}); // moved inside the monitor
    // The size stays 200 x 100 and the far corner is pulled back to 1920,1080. The limit here is
    // the full monitor, not the work area ending at 1040.
    EXPECT_EQ(popup->BoundsRect(), (TRect{1720, 980, 1920, 1080}));
    TMessage esc{WM_KEYDOWN, VK_ESCAPE, 0, 0};
    // A true result means the key was used up by closing the popup.
    EXPECT_TRUE(popup->IsShortCut(esc));
    EXPECT_FALSE(popup->Popuped());
    EXPECT_FALSE(popup->Visible());
    EXPECT_EQ(popup->Closes, 1);
    popup->PopupClose(); // already closed: nothing
    EXPECT_EQ(popup->Closes, 1);

    popup->Popup({100, 100, 300, 200});
    Pump();
    SetActiveWindow(other->Handle());
    Pump();
    EXPECT_FALSE(popup->Popuped());
    EXPECT_EQ(popup->Closes, 2);
    Free(popup);
    Pump(); // a queued close must not reach the freed form
}

TEST_F(TFormsNUXTest, PopupWithItsOwnLoopReturnsOnceClosed)
{
    auto* popup = New<TProbePopup>(nullptr);
    popup->SetUseOwnMessagesLoop(true);
    // Queued before Popup, since that call runs its own loop and returns after the popup has
    // closed; a close written after it would come too late.
    TNUXMainThread::RunPostponed([popup] { popup->PopupClose(); });
    popup->Popup({100, 100, 300, 200});
    EXPECT_FALSE(popup->Popuped());
    EXPECT_EQ(popup->Closes, 1);
    Free(popup);
}

// --- Localizable form -------------------------------------------------------------------------------

TEST_F(TFormsNUXTest, LocalizableFormTakesItsCaptionAndSections)
{
    CurrentLocalization()->LoadFromString(u"[File]\nName=Test\n[LocForm]\nCaption=Hallo\n");
    TLocForm* f = MakeForm<TLocForm>(u"LocForm", {100, 100, 400, 300});
    f->SetCaption(u"Old");
    auto* child = New<TNUXContainer>(f);
    child->SetName(u"Panel");
    child->SetParent(f);
    // The message replaces the old caption with the one from the section matching the form's name,
    // and gives the child a section built from both names, "LocForm.Panel".
    f->Perform(WM_NUX_LANGCHANGED);
    EXPECT_EQ(f->Caption(), u"Hallo");
    EXPECT_EQ(child->LangSection(), u"LocForm.Panel");
    UnicodeString section;
    static_cast<INUXLocalizableComponentRoot*>(f)->GetLangSection(section);
    EXPECT_EQ(section, u"LocForm");
}

// --- Background --------------------------------------------------------------------------------------

TEST_F(TFormsNUXTest, BackgroundFollowsTheDefaultCollection)
{
    // The form exists before the colour is added, so it has to react to the change instead of just
    // reading the colour at creation.
    TProbeForm* f = MakeForm(u"Dlg", {100, 100, 400, 300});
    DefaultResourceCollection()->Items()->AddColor(u"Common.Colors.Background1", TColor(0x00123456));
    DefaultResourceCollection()->ResourceChanged(nullptr);
    EXPECT_EQ(f->Color(), TColor(0x00123456));
}
