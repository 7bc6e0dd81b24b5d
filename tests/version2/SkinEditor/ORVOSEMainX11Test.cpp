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

    // Ctrl+Right on the keyboard, with the tab strip clicked last, as a hand
    // that changed the tab would leave it.
    auto* reverb = dynamic_cast<TControl*>(main->FindComponent(u"Reverb"));
    ASSERT_NE(reverb, nullptr);
    TComPtr<IORVOSESkinObject> object;
    ASSERT_TRUE(Supports(reverb, object));
    TORVOSEDesktopTabs* tabs = Form->Tabs();
    const TPoint tab = tabs->ClientToScreen({tabs->TabRect(0).Left + 10, tabs->Height() / 2});
    X11TestClickAt(tab.X, tab.Y);
    ASSERT_TRUE(PumpUntil([&] { return Form->Active(); }));
    Form->SetSelected(object.Get());
    const Integer left = reverb->Left();
    X11TestKey(XK_Control_L, true);
    X11TestKey(XK_Right, true);
    X11TestKey(XK_Right, false);
    X11TestKey(XK_Control_L, false);
    EXPECT_TRUE(PumpUntil([&] { return reverb->Left() == left + 5; })) << reverb->Left() - left;
}

} // namespace
} // namespace v2
