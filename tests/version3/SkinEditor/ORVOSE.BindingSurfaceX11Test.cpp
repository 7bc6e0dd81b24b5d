// The bindings diagram and the link editor on a real display: a row joined
// to a row by a dragging pointer draws its link in the palette's colour, and
// the link editor opened over it shows its test result.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DialogScript.h"
#include "tests/support/TestEvents.h"
#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.Editors.Spin.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.Labels.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.VisualBindingSurface.h"

namespace v3 {
namespace {

// Works with a real pointer and real pixels, so time matters: the test has to keep handling
// messages while the pointer moves, and wait for painting before it reads the screen.
class ORVOSEBindingSurfaceX11Test : public TV3ControlsX11Test {
protected:
    static void Settle()
    {
        // Thirty rounds with 10 ms of sleep, so messages are handled for at least 300 ms.
        for (int i = 0; i < 30; ++i) {
            Application->ProcessMessages();
            Sleep(10);
        }
    }
    // In the background, so that the pointer's steps reach the drag as they
    // come, at a person's pace.
    static void XDoTool(const std::string& ACommand)
    {
        // The trailing "&" makes the shell return at once. Waiting for the command here would keep
        // the application from handling the pointer's events during the drag.
        ASSERT_EQ(std::system(("xdotool " + ACommand + " &").c_str()), 0) << ACommand;
    }
    static std::string At(const TPoint& P) { return std::to_string(P.X) + " " + std::to_string(P.Y); }
};

TEST_F(ORVOSEBindingSurfaceX11Test, ADraggedRowDrawsItsLinkAndTheLinkEditorTestsIt)
{
    auto* form = New<TForm>(nullptr, 0);
    form->SetBounds(200, 150, 720, 420);
    form->SetCaption(u"Bindings");
    auto* surface = New<TORVOSEVisualBindingSurface>(form);
    surface->SetParent(form);
    surface->SetAlign(alClient);
    // The surface keeps an event bound to this object, which therefore stays in scope until the
    // form is freed at the end of the test.
    TEventFunction<TORVOSEVisualBindingSurfaceGetLinkDirectionEvent> directions(
        [](TObject*, TORVOSEVisualBindingLink*, TORVOSEVisualBindingLinkDirections& ADirections) {
            ADirections = {bldToTarget};
        });
    surface->SetOnGetDirection(directions.Event());
    surface->Target()->SetCaption(u"btnPlay");
    surface->Target()->Properties()->SetText(u"Action\r\nActionOnHold\r\nContextMenu\r\nState\r\nVisibility");
    surface->Sources()->Add(u"prvPlayer")->Data()->Properties()->SetText(u"Play\r\nPause\r\nPlaying\r\nStop");
    surface->Sources()->Add(u"prvVisual")->Data()->Properties()->SetText(u"ContextMenu\r\nDisplayValue");
    // This link takes index 0, so the one made by dragging is found at index 1.
    surface->Links()->Add(surface->Sources()->GetItem(1), surface->Target(), u"ContextMenu", u"ContextMenu");
    form->Show();
    Settle();

    // The middle of a row in screen coordinates, which is what the pointer tool and the screen
    // reading use.
    const auto rowPoint = [surface](TORVOSEVisualBindingObject* ABox, Integer ARow) {
        const TRect r = ABox->RowRect(ARow);
        return surface->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    // Rows count from 0: row 2 of prvPlayer is Playing and row 3 of the target is State.
    const TPoint from = rowPoint(surface->Sources()->GetItem(0), 2);
    const TPoint to = rowPoint(surface->Target(), 3);
    // Press, a short move, a stop halfway, the target row, release. The pauses add up to 0.7
    // seconds, and the surface gets several moves instead of one jump.
    XDoTool("mousemove " + At(from) + " sleep 0.2 mousedown 1 sleep 0.1 mousemove " +
            At({from.X - 20, from.Y + 5}) + " sleep 0.1 mousemove " + At({(from.X + to.X) / 2, to.Y}) +
            " sleep 0.1 mousemove " + At(to) + " sleep 0.2 mouseup 1");
    // The drag runs in another process, so the test waits for its result. It gives the wait up to
    // three turns and leaves early once the second link is there.
    for (int i = 0; i < 3 && surface->Links()->Count() < 2; ++i)
        PumpUntil([surface] { return surface->Links()->Count() == 2; });
    ASSERT_EQ(surface->Links()->Count(), 2);
    // The form ends at 920,570, so this takes the pointer well away from the pixels read below.
    XDoTool("mousemove 1900 1060");
    Settle();
    TORVOSEVisualBindingLink* link = surface->Links()->Items(1);
    EXPECT_EQ(link->SourceProperty(), u"Playing");
    EXPECT_EQ(link->TargetProperty(), u"State");
    ASSERT_EQ(link->LinesCount(), 3);
    // The link is drawn as three lines, and the middle one is the vertical run between the two
    // rows.
    const TRect run = link->GetLines(1);
    const TPoint onRun = surface->ClientToScreen(TPoint{run.Left, (run.Top + run.Bottom) / 2});
    EXPECT_EQ(ScreenPixel(onRun.X, onRun.Y), ScreenRgb(link->LinkColor())) << "the vertical run";
    const TRect caption = surface->Target()->CaptionRect();
    const TPoint onCaption = surface->ClientToScreen(TPoint{caption.Left + 2, caption.Top + 2});
    EXPECT_EQ(ScreenPixel(onCaption.X, onCaption.Y), 0x404040u);
    X11Screenshot("v3-binding-surface");

    // The link editor over it, its test run on typed values.
    TORVOSEBindingLinkMathPresenter presenter;
    // First in the list, so its editor is edVariable0, which the script fills. Half is a constant
    // and has no editor.
    presenter.Variables().Add(TORVOSEExpVariable(u"Value"));
    presenter.Variables().Add(TORVOSEExpVariable(u"Half", 0.5));
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    UnicodeString result;
    script.Steps = {[] {},
                    [] {
                        auto* dialog = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
                        ASSERT_NE(dialog, nullptr);
                        static_cast<TNUXSpinEdit*>(dialog->FindComponent(u"edVariable0"))->SetValue(6);
                        dialog->TestButton()->Click();
                    },
                    [&result] {
                        // Lets the new result be painted before the screenshot is taken.
                        ORVOSEBindingSurfaceX11Test::Settle();
                        auto* dialog = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
                        ASSERT_NE(dialog, nullptr);
                        result = dialog->ResultLabel()->Caption();
                        X11Screenshot("v3-link-editor");
                        dialog->CancelButton()->Click();
                    }};
    UnicodeString expression = u"Value * Half + 1";
    UnicodeString templ = u"%v %%";
    // The script ends with Cancel, so false is the expected answer even though the test run
    // succeeded.
    EXPECT_FALSE(TORVOSEBindingLinkEditorForm::Execute(form, &presenter, &templ, expression));
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    // 6 * 0.5 + 1 = 4, with the constant listed first.
    EXPECT_EQ(result, u"Half = 0.5\r\nResult = 4");
    Free(form);
}

} // namespace
} // namespace v3
