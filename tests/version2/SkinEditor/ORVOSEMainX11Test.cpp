// The editor's main window on a real display: the first start's skin mode
// dialog answered with a click on Ok, then the custom template on the black
// design desktop, where Ctrl+Right moves the selected element.
// ctest runs it as the entry V2SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_SkinEditor --gtest_filter='V2MainX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <functional>

#include "platform/dock/DockBars.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/rtl/Format.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestFolder.h"
#include "tests/support/X11TestInput.h"
#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/SkinEditor/ORVO2SkinElements.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/SkinEditor/ORVOSEDesktopTabs.h"
#include "version2/SkinEditor/ORVOSEMain.h"
#include "version2/SkinEditor/ORVOSEMainPanels.h"
#include "version2/Toolkit/DrelvoLabel.h"
#include "version2/SkinEditor/ORVOSESkinDialogs.h"
#include "version2/SkinEditor/ORVOSkinRuntime.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/ORVOLangFile.h"

namespace v2 {
namespace {

class V2MainX11Test : public TDrelvoX11Test {
protected:
    void SetUp() override
    {
        TDrelvoX11Test::SetUp();
        if (IsSkipped())
            return;
        StartUnits({&DrelvoEngineUnit, &ORVOSkinRuntimeUnit, &ORVO2SkinElementsUnit, &ORVOSEDesignerUnit,
                    &ORVOSEElementsUnit, &DrelvoDialogsUnit, &ORVOLangFileUnit});
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            Free(Form);
            Application->SetOnIdle({});
        }
        DesignerModes() = {};
        TDrelvoX11Test::TearDown();
    }
    static Cardinal PixelOf(TControl* AControl, Integer X, Integer Y)
    {
        const TPoint p = AControl->ClientToScreen({X, Y});
        return ScreenPixel(p.X, p.Y);
    }

    TTestFolder Folder{"orvo2se-x11"};
    TDialogScript Script;
    TORVOSEMainForm* Form = nullptr;
};

TEST_F(V2MainX11Test, FirstStartShowsTheCustomTemplateOnTheBlackDesktop)
{
    bool modeShown = false;
    std::chrono::steady_clock::time_point last;
    // While the dialog is open: once it has been on the screen for a moment,
    // a click on its Ok button, again after a while should the window
    // manager have moved it under the pointer.
    Script.Steps = {[&] {
        auto* mode = TDialogScript::Modal<TORVOSEModeForm>();
        if (!mode) {
            if (!modeShown)
                --Script.Next;
            return;
        }
        --Script.Next;
        const auto now = std::chrono::steady_clock::now();
        if (!modeShown) {
            modeShown = true;
            last = now;
            return;
        }
        if (now - last < std::chrono::milliseconds(600))
            return;
        last = now;
        X11Screenshot("v2-main-first-start-mode");
        TControl* button = mode->OkButton();
        const TPoint ok = button->ClientToScreen({button->Width() / 2, button->Height() / 2});
        X11TestClickAt(ok.X, ok.Y);
    }};
    Form = New<TORVOSEMainForm>(nullptr, Folder.Path("ORVO2SE.ini"));
    Form->SetPosition(poDesigned);
    Form->SetBounds(20, 20, 1000, 680);
    Form->Show();
    TORVOSEMainDesktopFrame* main = Form->Frames().Main;
    // The template's main window picture where the frames test reads it.
    ASSERT_TRUE(PumpUntil([&] { return main->Showing() && PixelOf(main->MainFrame, 200, 80) == 0x203040u; }))
        << std::hex << PixelOf(main->MainFrame, 200, 80);
    EXPECT_TRUE(modeShown);
    ASSERT_TRUE(PumpUntil([] { return !TDialogScript::Modal<TORVOSEModeForm>(); })) << "the mode dialog closes";
    EXPECT_EQ(PixelOf(main, main->Width() + 40, 40), 0u) << "the design desktop is black";
    X11Screenshot("v2-main-window");

    // A click on the element selects it; then Ctrl+Right on the keyboard.
    auto* button = dynamic_cast<TControl*>(main->FindComponent(u"HideBtn"));
    ASSERT_NE(button, nullptr);
    const TPoint centre = button->ClientToScreen({button->Width() / 2, button->Height() / 2});
    X11TestClickAt(centre.X, centre.Y);
    ASSERT_TRUE(PumpUntil([&] { return Form->Selected() && Form->Selected()->GetControl() == button; }));
    const Integer left = button->Left();
    X11TestKey(XK_Control_L, true);
    X11TestKey(XK_Right, true);
    X11TestKey(XK_Right, false);
    X11TestKey(XK_Control_L, false);
    EXPECT_TRUE(PumpUntil([&] { return button->Left() == left + 5; })) << button->Left() - left;
    const TRect r = button->BoundsRect();
    EXPECT_EQ(Form->ElementInfo(), Format(u"(%d,%d,%d,%d)\r\n%d x %d", {r.Left, r.Top, r.Right, r.Bottom, r.Width(), r.Height()}));
    X11Screenshot("v2-main-selected-moved");
}

// Each dialog the menus open, looked at on the screen and closed with Esc;
// then the Skin menu, open below its bar entry.
TEST_F(V2MainX11Test, TheMenusAndTheDialogsTheyOpenShowOnTheScreen)
{
    Form = New<TORVOSEMainForm>(nullptr, Folder.Path("ORVO2SE.ini"));
    Form->SetPosition(poDesigned);
    Form->SetBounds(20, 20, 1000, 680);
    Script.Steps = {[] { TDialogScript::Modal<TORVOSEModeForm>()->OkButton()->Click(); }};
    Form->Show();
    ASSERT_TRUE(PumpUntil([&] { return Script.Next == 1 && !TDialogScript::Modal<TORVOSEModeForm>(); }));
    PumpUntil([] { return false; }); // the template painted

    const struct {
        const char* Shot;
        std::function<void()> Open;
    } dialogs[] = {
        {"v2-main-skin-colors", [this] { Form->Action(u"actSkinColors")->Execute(); }},
        {"v2-main-skin-fonts", [this] { Form->Action(u"actSkinFonts")->Execute(); }},
        {"v2-main-skin-info", [this] { Form->Action(u"actSkinInfo")->Execute(); }},
        {"v2-main-layout", [this] { Form->MenuItem(u"miEditLayout")->Click(); }},
        {"v2-main-about", [this] { Form->MenuItem(u"miAbout")->Click(); }},
        {"v2-main-new-skin", [this] { Form->MenuItem(u"miNewSkin")->Click(); }},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.Shot);
        bool shown = false;
        std::chrono::steady_clock::time_point since;
        // Once the dialog has been on the screen for a moment: a picture, Esc.
        Script.Steps = {[&] {
            --Script.Next;
            TForm* modal = Screen->ActiveForm();
            if (!modal || modal == Form || !modal->FormState().Contains(fsModal))
                return;
            if (!shown) {
                shown = true;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(700)) {
                X11Screenshot(dialog.Shot);
                ++Script.Next;
                modal->SetModalResult(mrCancel);
            }
        }};
        Script.Next = 0;
        dialog.Open();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(Script.RanOut);
    }

    // The colour under the pointer beside the lens, read from the screen.
    Form->MenuItem(u"miShowColorFromCursor")->Click();
    TORVOSEMainDesktopFrame* main = Form->Frames().Main;
    const TPoint inside = main->MainFrame->ClientToScreen({200, 80});
    X11TestMoveTo(inside.X, inside.Y);
    EXPECT_TRUE(PumpUntil([&] { return Form->ZoomPanel()->HexLabel()->Caption() == u"HEX: 203040"; }))
        << StringToUtf8(Form->ZoomPanel()->HexLabel()->Caption());
    EXPECT_EQ(Form->ZoomPanel()->RGBLabel()->Caption(), u"RGB: 32, 48, 64");
    EXPECT_TRUE(PumpUntil([&] { return PixelOf(Form->ZoomPanel()->Sample(), 10, 10) == 0x203040u; }))
        << "the sample shows the colour";
    X11Screenshot("v2-main-color-picker");

    // The menu runs its own loop, where a timer still ticks.
    struct TTick {
        std::function<void()> Run;
        void Timer(TObject*) { Run(); }
    } tick;
    auto* timer = New<TTimer>(nullptr);
    timer->SetInterval(700);
    bool menuShown = false;
    tick.Run = [&] {
        timer->SetEnabled(false);
        const RECT shown = ShownMenuRect();
        menuShown = shown.right > shown.left;
        X11Screenshot("v2-main-skin-menu");
        X11TestKey(XK_Escape, true);
        X11TestKey(XK_Escape, false);
    };
    timer->SetOnTimer(TNotifyEvent(&tick, &TTick::Timer));
    const TRect entry = Form->MenuBar()->EntryRect(0);
    const TPoint at = Form->MenuBar()->ClientToScreen({(entry.Left + entry.Right) / 2, (entry.Top + entry.Bottom) / 2});
    X11TestClickAt(at.X, at.Y);
    EXPECT_TRUE(PumpUntil([&] { return !timer->Enabled(); }));
    EXPECT_TRUE(menuShown);
    Free(timer);
}

} // namespace
} // namespace v2
