// The forms editor on a real display, looked at in screenshots: the skin's
// forms with their masters, a row selected by a real click, the create
// menu opened from its button with the taken frame's item greyed, and the
// question that Del asks, answered by its default, Cancel.
// ctest runs it in the entry V3SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/DialogScript.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/TestData.h"
#include "tests/support/X11TestInput.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.FormsEditor.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {
namespace {

// Scripted steps run from the application's idle event while the forms editor's modal loop holds
// the test body. They send real X11 input, read pixels and the dialog's state back, and keep the
// answers in locals of the test. Each step relies on what the one before left on screen: the click
// selects the row that Del later asks about, and Escape must have closed the menu before Del is
// pressed. The expectations follow once the last step has closed the dialog.
constexpr unsigned EscapeKeySym = 0xFF1B;
constexpr unsigned DeleteKeySym = 0xFFFF;
constexpr unsigned ReturnKeySym = 0xFF0D;

class ORVOSEFormsEditorX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // A skip in the base's SetUp returns from that function only, so it has to be asked for
        // here before units are started.
        if (IsSkipped())
            return;
        StartUnits({&NUXMUIUnit, &NUXFormsUnit, &PYXTypesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXFormsPlacementUnit, &PYXManagerUnit});
        // The idle event is what runs the script inside the modal loop, where the test body itself
        // is blocked.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // As the program runs: in the shipped English, whose message 13 the
        // question shows.
        LangFilesFolder = Utf8ToString(SourceFolder() + "/programs/ORVO3SE/Langs/");
        CurrentLocalization()->LoadFromFile(u"English.lng");
        // Main, the playlist frame and Extra make up the three rows the test counts after Cancel.
        TPYXScene* main = SkinEngineManager()->AddCustomForm(u"Main");
        main->HandleNeeded();
        TORVOSEFormsHelper::CreatePlaylist();
        TORVOSEFormsHelper::CreateForm(u"Extra");
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too, when there may be no application to clean up.
        if (Application) {
            // The handler points into the fixture's Script, so it is taken off before the fixture
            // goes.
            Application->SetOnIdle({});
            CurrentLocalization()->Clear();
            SkinEngineManager()->UnloadSkin();
        }
        TV3ControlsX11Test::TearDown();
    }
    // Null also has a meaning here: another form, such as the delete question, is in front of the
    // editor.
    static TORVOSEFormsEditorDialog* Dialog() { return TDialogScript::Modal<TORVOSEFormsEditorDialog>(); }
    static TPoint RowCentre(const UnicodeString& AName)
    {
        TNUXListView* list = Dialog()->lvTable;
        TRect r;
        // The row is found by its name, then the cell's rectangle is halved in both directions: a
        // cell from 40 to 100 gives x = 70. AName has to be in the list, as the index is used
        // unchecked.
        list->Table()->GetCellRect(list->Items()->IndexOfText(AName, 0), 1, r);
        return list->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    static void RealClick(const TPoint& AAt)
    {
        usleep(200000);
        X11TestClickAt(AAt.X, AAt.Y);
    }

    TDialogScript Script;
};

TEST_F(ORVOSEFormsEditorX11Test, TheListShowsTheFormsAndTheCreateMenuGreysTheTakenFrame)
{
    // Every start value is one that fails its expectation, playlistOffered being true for that
    // reason, so a step that never ran cannot pass unnoticed.
    uint32_t unselected = 0, selected = 0;
    bool editEnabled = false, menuOpen = false, playlistOffered = true, questionShown = false;
    Integer rowsAfterCancel = 0;
    Script.Steps = {
        [&] {
            // An ASSERT inside a lambda leaves that step only; the test body and the later steps
            // go on.
            ASSERT_NE(Dialog(), nullptr);
            const TPoint extra = RowCentre(u"Extra");
            ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(extra.X, extra.Y) != 0; })) << "the list is drawn";
            usleep(300000);
            Application->ProcessMessages();
            unselected = ScreenPixel(extra.X, extra.Y);
            RealClick(extra);
        },
        [&] {
            const TPoint extra = RowCentre(u"Extra");
            // The result of this wait is dropped on purpose of the flow: a row that never changes
            // colour leaves selected equal to unselected, which the comparison after Execute
            // reports.
            PumpUntil([&] { return ScreenPixel(extra.X, extra.Y) != unselected; });
            selected = ScreenPixel(extra.X, extra.Y);
            editEnabled = Dialog()->btnEdit->Enabled();
            usleep(300000);
            Application->ProcessMessages();
            X11Screenshot("v3-forms-editor");
            TNUXButton* create = Dialog()->btnCreate;
            RealClick(create->ClientToScreen(TPoint{create->Width() / 2, create->Height() / 2}));
        },
        [&] {
            menuOpen = PumpUntil([] { return IsPopupMenuActive(); });
            playlistOffered = Dialog()->miCreatePlaylist->Enabled();
            usleep(300000);
            Application->ProcessMessages();
            X11Screenshot("v3-forms-editor-create-menu");
            X11TestKey(EscapeKeySym, true);
            X11TestKey(EscapeKeySym, false);
        },
        // Del asks; Enter takes the default answer, Cancel.
        [&] {
            // While the menu is open it would get the key, so Del waits until it has gone.
            PumpUntil([] { return !IsPopupMenuActive(); });
            usleep(200000);
            X11TestKey(DeleteKeySym, true);
            X11TestKey(DeleteKeySym, false);
        },
        [&] {
            // The question counts as shown when some form is active and it is not the forms
            // editor.
            questionShown = PumpUntil([] { return Screen->ActiveForm() && !Dialog(); });
            usleep(300000);
            Application->ProcessMessages();
            X11Screenshot("v3-forms-editor-delete-question");
            X11TestKey(ReturnKeySym, true);
            X11TestKey(ReturnKeySym, false);
        },
        [&] {
            // A busy machine may draw the question after the key went out:
            // Enter again once it surely has the focus.
            if (!PumpUntil([] { return Dialog() != nullptr; })) {
                X11TestKey(ReturnKeySym, true);
                X11TestKey(ReturnKeySym, false);
            }
            ASSERT_TRUE(PumpUntil([] { return Dialog() != nullptr; })) << "the question closed";
            rowsAfterCancel = Dialog()->lvTable->GetItemCount();
            TNUXButton* close = Dialog()->btnClose;
            RealClick(close->ClientToScreen(TPoint{close->Width() / 2, close->Height() / 2}));
        }};
    // Execute returns only when the dialog has closed, so the steps must be in place before it.
    TORVOSEFormsEditorDialog::Execute(nullptr, [] {});
    EXPECT_FALSE(Script.RanOut) << "Close ended the dialog";
    EXPECT_NE(selected, unselected) << "the clicked row shows its selection";
    EXPECT_TRUE(editEnabled);
    EXPECT_TRUE(menuOpen);
    EXPECT_FALSE(playlistOffered) << "the skin has its playlist frame";
    EXPECT_TRUE(questionShown);
    EXPECT_EQ(rowsAfterCancel, 3) << "Cancel is the question's default";
    EXPECT_NE(SkinEngineManager()->FindForm(u"Extra"), nullptr);
}

} // namespace
} // namespace v3
