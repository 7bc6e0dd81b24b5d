// The dialog windows and the drop target on a real display. ctest runs it as
// the entry V2DialogsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_TEST_DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_Toolkit --gtest_filter='V2DrelvoDialogsX11Test.*'
// (one command line). Keys and clicks go through XTest; both dialogs are
// written to ORVO_SCREENSHOT_DIR. Elsewhere it skips.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/classes/Resources.h"
#include "platform/os/Files.h"
#include "platform/win/MessageBoxFlags.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/support/X11TestInput.h"
#include "tests/support/X11TestSupport.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/DrelvoEngine.h"
#include "version2/Toolkit/MyDialogs.h"
#include "version2/Toolkit/ORVODropTarget.h"

// After the class library: Xlib's macros would hit its names, and its Screen
// and Time types the global Screen and the run-time's Time().
#define Screen XlibScreen
#define Time XlibTime
#include "tests/platform/win/x11/X11TestSupport.h"
#undef Time
#undef Screen

namespace {

// Polls done between messages until it holds or Guard milliseconds have passed. HandleMessage may
// sleep while the queue is empty, so the loop counts on the timer set in SetUp to wake it every 10
// ms. The last call after the deadline gives a condition that came true during the final message
// its chance.
bool PumpUntil(const std::function<bool()>& done)
{
    const UInt64 end = GetTickCount64() + Guard;
    while (GetTickCount64() < end) {
        if (done())
            return true;
        Application->HandleMessage();
    }
    return done();
}

} // namespace

namespace v2 {
namespace {

constexpr unsigned X11KeyReturn = 0xFF0D;

// Empty on purpose of its use: the timer message itself is what ends a wait in HandleMessage, so
// conditions and script steps are looked at again even when the display sends nothing.
void Wake(HWND, UINT, UINT_PTR, DWORD) {}

// Looks at direct children only, not at buttons nested in a panel, and takes the first whose
// caption matches exactly. Returns null when there is none, while ClickOn needs a control, so the
// caption has to be one the dialog shows.
TDrelvoButton* ButtonOf(TWinControl* AForm, const UnicodeString& ACaption)
{
    for (Integer i = 0; i < AForm->ControlCount(); ++i)
        if (auto* button = dynamic_cast<TDrelvoButton*>(AForm->Controls(i)); button && button->Caption() == ACaption)
            return button;
    return nullptr;
}

// XTest works in screen coordinates, so the middle of the control is converted first: for a
// control of 80 x 20 the client point is (40, 10).
void ClickOn(TControl* AControl)
{
    const TPoint p = AControl->ClientToScreen({AControl->Width() / 2, AControl->Height() / 2});
    X11TestClickAt(p.X, p.Y);
}

// The key goes to whichever window has the keyboard focus on the display, so a step has to know
// its dialog is active before calling this.
void PressReturn()
{
    X11TestKey(X11KeyReturn, true);
    X11TestKey(X11KeyReturn, false);
}

class V2DrelvoDialogsX11Test : public testing::Test {
public:
    void SetUp() override
    {
        ORVO_SKIP_WITHOUT_X11();
        // Skips only if opening fails and no peer is there from before. Both skips come before any
        // unit is started, which is why TearDown checks for that.
        if (!OpenPeer() && !gPeer)
            GTEST_SKIP() << "no X display: ORVO_TEST_DISPLAY names none that answers";
        StartUnits({&X11Unit, &FormsUnit, &DrelvoEngineUnit, &ORVODropTargetUnit, &DrelvoDialogsUnit});
        FTimer = SetTimer(0, 0, 10, Wake);
    }
    void TearDown() override
    {
        // gtest calls TearDown after a skip in SetUp too; then no unit runs and there is no timer
        // or form to take down.
        if (!IsUnitStarted(&X11Unit))
            return;
        KillTimer(0, FTimer);
        // An idle handler left by the test body could refer to its locals, which are gone by now,
        // and to the form freed next, so it is cleared first.
        Application->SetOnIdle({});
        FreeAndNil(Form);
        // Handles what freeing the form has queued while the units are still running.
        Application->ProcessMessages();
        StopUnits();
    }
    // Copies the names out of the target's list, so the test can compare them after the drop has
    // ended. Files is appended to, so a second drop would show up as extra entries.
    void Dropped(TObject* Sender, TShiftState, const TPoint& P, Integer&)
    {
        DropPoint = P;
        TORVOStringListW* files = static_cast<TORVODropTarget*>(Sender)->Files();
        for (Integer i = 0; i < files->Count(); ++i)
            Files.push_back(files->GetString(i));
    }

    UINT_PTR FTimer = 0;
    TTestForm* Form = nullptr;
    // Lies outside the panel, so a handler that was not called cannot pass for a drop at the
    // expected point.
    TPoint DropPoint{-1, -1};
    std::vector<UnicodeString> Files;
};

TEST_F(V2DrelvoDialogsX11Test, AFileListDroppedByAnotherClientReachesOnDrop)
{
    Form = New<TTestForm>(Application);
    Form->SetBoundsRect(TRect{300, 300, 600, 500});
    auto* panel = New<TTestPanel>(Form, TRect{150, 20, 250, 150});
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return Viewable(X11WindowOf(Form->Handle())); }));
    auto* target = New<TORVODropTarget>(Form);
    target->SetTarget(panel);
    target->OnDrop = TORVODropTargetEvent(this, &V2DrelvoDialogsX11Test::Dropped);

    // The panel starts at (150, 20) in the form, so the same spot is (190, 80) for the form.
    // Expecting (40, 60) in OnDrop proves that the point is given relative to the target control.
    const TPoint onPanel = panel->ClientToScreen(TPoint{40, 60});
    // The message goes to the form's top-level window though the target is the panel. The list
    // follows text/uri-list: each entry ends in CR LF and %20 stands for a space, hence "b c.png"
    // below.
    const std::vector<XClientMessageEvent> answers = DropUriList(
        X11WindowOf(Form->Handle()), onPanel.X, onPanel.Y, "file:///tmp/a.txt\r\nfile:///tmp/b%20c.png\r\n");

    // In the XDND protocol the target answers with XdndStatus and then XdndFinished. In both, bit
    // 0 of l[1] means accepted; l[2] of the second is the action performed.
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].data.l[1] & 1, 1) << "the control takes it";
    EXPECT_EQ(answers[1].data.l[1] & 1, 1) << "dropped";
    EXPECT_EQ(Atom(answers[1].data.l[2]), Intern("XdndActionCopy"));
    EXPECT_EQ(Files, (std::vector<UnicodeString>{u"/tmp/a.txt", u"/tmp/b c.png"}));
    EXPECT_EQ(DropPoint, (TPoint{40, 60}));
}

// A person picks a file by its typed name, then a colour, and answers a
// message box, each through the display.
TEST_F(V2DrelvoDialogsX11Test, AFileAColourAndAnAnswerArePickedThroughTheWindows)
{
    ASSERT_NE(X11TestInputDisplay(), nullptr) << "XTest";
    SetEditorThemeClass([]() -> TDrelvoCustomTheme* {
        auto* theme = New<TDrelvoTheme>(nullptr);
        TResourceStream stream(HInstance, u"DRELVO", u"DATA");
        theme->LoadFromStream(&stream);
        return theme;
    });
    TTestFolder folder("v2dialogs-x11");
    std::filesystem::create_directories(folder.Native("pictures"));
    for (const char* name : {"cover.png", "back.png", "notes.txt"})
        std::ofstream(folder.Native(name)) << "x";

    Form = New<TTestForm>(Application);
    Form->SetBoundsRect(TRect{100, 100, 700, 500});
    Form->SetCaption(u"Skin details");
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return Viewable(X11WindowOf(Form->Handle())); }));
    auto* fileDialog = New<TMyFileDialog>(Form);
    fileDialog->SetFilter(u"Pictures (*.png)|*.png;|All files|*.*;");
    fileDialog->SetFilterIndex(1);
    fileDialog->SetInitialDir(folder.Dir());
    auto* colorDialog = New<TColorDialog>(Form);
    // TColor is 0xBBGGRR, so this is red, and the green read back at the end must come from the
    // click on the palette.
    colorDialog->SetColor(TColor(0x0000FF));

    // A step that returns false is tried again later; true moves on to the next. Waiting is
    // therefore written as a test for a window, not as a sleep.
    TX11TestScript script;
    bool picked = false, colored = false;
    int answer = -1;
    UnicodeString typedName;
    const std::string typed = "back.png";
    script.Steps.push_back([&] {
        // Execute returns only when the dialog is closed, so the steps that type and press Return
        // run while this one is still inside it, and picked is set after them.
        picked = fileDialog->Execute(Form->Handle());
        return true;
    });
    script.Steps.push_back([&] {
        TMyFileDialogForm* dialog = Shown<TMyFileDialogForm>();
        // Keys sent through XTest before the name field has the focus would land in another
        // window.
        return dialog && dialog->NameEdit()->Focused() && GetActiveWindow() == dialog->Handle();
    });
    for (char c : typed)
        script.Steps.push_back([c] {
            // The character is captured by value, since the loop variable is gone when the step
            // runs.
            X11TestTypeCharacter(c);
            return true;
        });
    script.Steps.push_back([&] {
        // Read before Return is pressed, because the dialog and its field go away with it.
        typedName = Shown<TMyFileDialogForm>()->NameEdit()->Text();
        X11Screenshot("v2-file-dialog");
        PressReturn();
        return true;
    });
    script.Steps.push_back([&] {
        if (Shown<TMyFileDialogForm>())
            return false;
        colored = colorDialog->Execute(Form->Handle());
        return true;
    });
    script.Steps.push_back([&] {
        TMyColorDialogForm* dialog = Shown<TMyColorDialogForm>();
        if (!dialog || GetActiveWindow() != dialog->Handle())
            return false;
        // The green swatch of the palette.
        TDrelvoColorPalette* palette = dialog->Editor()->Palette();
        // CellRect is relative to the palette, so a point 10 pixels inside the cell is converted
        // to the screen before the click.
        const TRect cell = palette->Colors()->GetItem(10)->CellRect;
        const TPoint p = palette->ClientToScreen({cell.Left + 10, cell.Top + 10});
        X11TestClickAt(p.X, p.Y);
        return true;
    });
    script.Steps.push_back([&] {
        TMyColorDialogForm* dialog = Shown<TMyColorDialogForm>();
        // The click travels through the X server and may arrive later, so OK waits until the
        // editor shows the green.
        if (dialog->Editor()->ColorValue() != TColor(0x00FF00))
            return false;
        X11Screenshot("v2-color-dialog");
        ClickOn(ButtonOf(dialog, u"OK"));
        return true;
    });
    script.Steps.push_back([&] {
        if (Shown<TMyColorDialogForm>())
            return false;
        // The box that appears is a TMyMessageForm, which the next step looks for; the call
        // returns its answer once that form is closed.
        answer = MessageBoxW(Form->Handle(), u"Replace the preview picture?", u"Skin details",
                             MB_YESNO | MB_ICONQUESTION);
        return true;
    });
    script.Steps.push_back([&] {
        TMyMessageForm* box = Shown<TMyMessageForm>();
        if (!box || GetActiveWindow() != box->Handle())
            return false;
        X11Screenshot("v2-message-box");
        PressReturn(); // the default, Yes
        return true;
    });
    script.Steps.push_back([&] {
        if (Shown<TMyMessageForm>())
            return false;
        // Hiding the main form is what ends the loop below; RanOut ends it when a step keeps
        // failing, so the test cannot wait forever on a missing window.
        Form->Close();
        return true;
    });
    script.Install();
    while (Form->Visible() && !script.RanOut)
        Application->HandleMessage();
    SetEditorThemeClass(nullptr);

    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(typedName, Utf8ToString(typed));
    EXPECT_TRUE(picked);
    EXPECT_EQ(fileDialog->FileName(), folder.Path("back.png"));
    EXPECT_TRUE(colored);
    EXPECT_EQ(colorDialog->Color(), TColor(0x00FF00));
    EXPECT_EQ(answer, IDYES);
}

} // namespace
} // namespace v2
