// The bindings editor on a real display, run by ctest in the entry
// SkinEditorDialogsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEBindingsEditorX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.BindingSurface.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.BindingsEditor.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/SkinEditor/BindingsEditorTestSupport.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Starts the real X11 units for each test and stops them afterwards, where the headless tests rely
// on a shared base fixture.
class ORVOSEBindingsEditorX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp at once, yet googletest still calls TearDown. That is why
        // TearDown first checks whether the X11 unit was started at all.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXBindingUnit});
        Script.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        // The handler is removed while Application is still up, before the units are stopped.
        Application->SetOnIdle({});
        StopUnits();
    }
    TX11TestScript Script;
};

TEST_F(ORVOSEBindingsEditorX11Test, TheEditorDrawsTheCardsAndLinks)
{
    auto* source = New<TBindingsEditorSource>(nullptr);
    source->SetName(u"Player");
    auto* client = New<TBindingsEditorClient>(nullptr);
    client->SetName(u"Slider1");
    client->Bindings()->LinkAdd(source, u"Position", u"Volume");
    client->Bindings()->LinkAdd(source, u"Title", u"Text")->SetExpression(u"Value");
    Integer routedLinks = 0, waits = 0;
    // A step that returns false is tried again later, and one that returns true is done.
    Script.Steps = {[&] {
        auto* editor = dynamic_cast<TORVOSEBindingsEditorForm*>(Screen->ActiveForm());
        // The counter is reached only once the editor is active and visible, because the earlier
        // conditions cut the evaluation short. The first four such passes return false, which
        // gives the window time to paint before the links are inspected.
        if (!editor || !editor->Visible() || ++waits < 5)
            return false;
        // Counts the links that have at least one line segment. It runs once, on the pass that
        // returns true, so no link is counted twice.
        for (Integer i = 0; i < editor->vbDisplay->Links()->Count(); ++i)
            routedLinks += editor->vbDisplay->Links()->Items(i)->LinesCount() > 0 ? 1 : 0;
        X11Screenshot("bindings-editor");
        editor->btnOK->Click();
        return true;
    }};
    EXPECT_TRUE(TORVOSEBindingsEditorForm::Execute(client->Bindings()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(routedLinks, 2) << "both links are drawn between their pins";
    EXPECT_EQ(client->Bindings()->LinkCount(), 2);
    // The client holds links to the source, so it is freed first.
    Free(client);
    Free(source);
}
} // namespace
