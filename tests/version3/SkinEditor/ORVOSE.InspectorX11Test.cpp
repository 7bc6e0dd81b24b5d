// The object inspector on a real display, in a test host holding the
// template project: a control picked from the host's list fills the
// inspector, its name is changed through the row's dialog, and its content
// offsets through the rect dialog, once cancelled and once confirmed; the
// guideline dialog of a moved guideline. ctest
// runs it as the entry v3SkinEditorX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_SkinEditor --gtest_filter='ORVOSEInspectorX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/TestData.h"
#include "tests/support/TestEvents.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/version3/SkinEditor/ORVOSE.InspectorX11TestSupport.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/SkinEditor/ORVOSE.ObjectInspector.h"
#include "version3/SkinEditor/ORVOSE.PlaceEditors.h"
#include "version3/SkinEditor/ORVOSE.ProjectFormat.h"
#include "version3/SkinEditor/ORVOSE.PropertyEditors.h"
#include "version3/SkinEngine/PYX.Binding.h"
#include "version3/SkinEngine/PYX.Controls.Animation.h"
#include "version3/SkinEngine/PYX.Controls.Displays.h"
#include "version3/SkinEngine/PYX.Layout.Container.h"
#include "version3/SkinEngine/PYX.Layout.h"
#include "version3/SkinEngine/PYX.Manager.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Skins.h"
#include "version3/SkinEngine/PYX.Skins.v300.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {
namespace {

// X key symbols of the keys the test presses.
constexpr unsigned KeyReturn = 0xFF0D, KeyEscape = 0xFF1B, KeyEnd = 0xFF57, KeyBackSpace = 0xFF08;

// Clears an edit the pointer clicked into, from its end.
void ClearTyped(Integer ALength)
{
    // The caret goes to the end first, because the click may have set it anywhere and Backspace
    // deletes only to its left. ALength may exceed the text's length.
    X11TestPressKey(KeyEnd);
    for (Integer i = 0; i < ALength; ++i)
        X11TestPressKey(KeyBackSpace);
}

// SetUp loads the project only. The host form and the inspector are built by the test that needs
// them, and the guideline test runs without either.
class ORVOSEInspectorX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        // Without this return a skipped run would go on to start units and load the skin.
        if (IsSkipped())
            return;
        StartUnits({&NUXMUIUnit, &NUXFormsUnit, &PYXTypesUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXFormsPlacementUnit, &PYXManagerUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit,
                    &ORVOSEObjectInspectorUnit, &ORVOSEPropertyEditorsUnit, &ORVOSERectPropertyEditorsUnit,
                    &ORVOSEPlaceEditorsUnit, &ORVOSEPopupMenuPropertyEditorUnit});
        // The project formats join the manager's list before LoadSkin, which has to recognise the
        // .ovk3proj file.
        RegisterProjectFormats(SkinManager()->Formats());
        TPYXSkin skin;
        ASSERT_TRUE(SkinManager()->LoadSkin(Utf8ToString(TestDataFolder() + "/skins/project-g3.ovk3proj"), &skin));
        SkinEngineManager()->LoadSkin(&skin);
        // The skin's own window would stand over the dialogs, which centre
        // on the screen without a main form.
        if (TPYXForm* form = SkinEngineManager()->FindForm(u"ORVOMainForm"))
            form->Hide();
    }
    void TearDown() override
    {
        // This is false after a skip, when there is no skin to unload and no handler to remove.
        if (IsUnitStarted(&PYXManagerUnit)) {
            Application->SetOnIdle({});
            // The host goes before the skin, so the inspector it owns is gone while the inspected
            // control still exists.
            Free(Host);
            SkinEngineManager()->UnloadSkin();
        }
        TV3ControlsX11Test::TearDown();
    }

    bool RunRowDialog(const UnicodeString& ACaption, TX11TestScript& AScript)
    {
        // The inspector and the row are looked up at each call; AScript then works the dialog that
        // the row opens.
        return RunInspectorRowDialog(Inspector, Inspector->FindItem(ACaption), AScript);
    }

    // Created by a test and freed in TearDown, so it is cleaned up as well when an ASSERT ends the
    // test early.
    TForm* Host = nullptr;
    TORVOSEObjectInspector* Inspector = nullptr;
};

TEST_F(ORVOSEInspectorX11Test, APickedControlFillsTheInspectorAndItsDialogsChangeWhatWasConfirmed)
{
    // The item named Main takes the new control, and the cast below relies on it being a
    // container.
    TPYXLayoutCustomItem* main = nullptr;
    ASSERT_TRUE(SkinEngineManager()->FindLayoutItem(u"Main", main));
    TPYXForm* form = SkinEngineManager()->FindForm(u"ORVOMainForm");
    ASSERT_NE(form, nullptr);
    // The form owns the display, so the test does not free it; unloading the skin takes it along
    // with the form.
    auto* cover = New<TPYXCoverArtDisplay>(form);
    cover->SetName(u"CoverArt1");
    cover->SetContainer(static_cast<TPYXLayoutContainer*>(main));
    cover->SetContentOffsets({1, 2, 3, 4});

    Host = New<TForm>(nullptr, 0);
    Host->SetPosition(poDesigned);
    Host->SetBounds(60, 60, 620, 520);
    Host->SetCaption(u"Object Inspector");
    Host->SetColor(clWhite);
    // The host's stand-in for the design desktop: one button per object.
    TComponent* objects[] = {form, cover};
    // Each handler has its own allocation, so its address stays the same when the vector grows and
    // the events taken from earlier ones remain valid.
    std::vector<std::unique_ptr<TEventFunction<TNotifyEvent>>> picks;
    Integer top = 10;
    TNUXButton* coverPick = nullptr;
    // The first button is at y = 10 and the second at 41: 25 pixels of height and a gap of 6.
    for (TComponent* object : objects) {
        auto* pick = New<TNUXButton>(Host);
        pick->SetParent(Host);
        pick->SetBounds(10, top, 160, 25);
        pick->SetCaption(object->Name());
        picks.push_back(std::make_unique<TEventFunction<TNotifyEvent>>(
            [this, object](TObject*) { Inspector->SetInspectedObject(object); }));
        pick->SetOnClick(picks.back()->Event());
        // Each round overwrites this, so after the loop it is the button of the last object, the
        // cover.
        coverPick = pick;
        top += 31;
    }
    Inspector = New<TORVOSEObjectInspector>(Host);
    Inspector->SetParent(Host);
    Inspector->SetBounds(180, 10, 430, 500);
    Integer changes = 0;
    TEventFunction<TORVOSEObjectInspectorPropertyChangedEvent> changed(
        [&](TObject*, TObject*, const TPropInfo*, TORVOSEPropertyInfo*) { ++changes; });
    // The counter is connected before the first pick, so it also shows that merely filling the
    // inspector reports no change.
    Inspector->OnPropertyChanged = changed.Event();
    Host->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Host->Handle()); }));
    Settle(30);

    // Picking the control fills the inspector with its rows.
    ClickCentre(coverPick);
    // The click travels through the X server, so the inspected object changes some time after
    // ClickCentre has returned.
    ASSERT_TRUE(PumpUntil([&] { return Inspector->InspectedObject() == cover; }));
    ASSERT_NE(Inspector->FindItem(u"Name"), nullptr);
    EXPECT_EQ(Inspector->FindItem(u"Name")->Text(1), u"CoverArt1");
    ASSERT_NE(Inspector->FindItem(u"ContentOffsets"), nullptr);
    EXPECT_EQ(Inspector->FindItem(u"ContentOffsets")->Text(1), u"1,2,3,4");
    // A property that is an object shows its type in parentheses where the others show a value.
    EXPECT_EQ(Inspector->FindItem(u"PlaceInfo")->Text(1), u"(TPYXPlaceInfo)");
    Settle();
    X11Screenshot("v3-inspector");

    // The name, typed into its dialog and confirmed with Enter.
    {
        TX11TestScript script;
        script.Steps = {[] {
                            auto* dialog = Shown<TORVOSENamePropertyEditor>();
                            // The dialog has to exist, be visible and be the active form;
                            // otherwise the click or the keys after it could go to another window.
                            if (!dialog || !IsWindowVisible(dialog->Handle()) || Screen->ActiveForm() != dialog)
                                return false;
                            ClickCentre(dialog->edName);
                            return true;
                        },
                        [] {
                            // 9 backspaces for the 9 characters of "CoverArt1".
                            ClearTyped(9);
                            X11TestTypeText("PlayCover");
                            return true;
                        },
                        [] { return Shown<TORVOSENamePropertyEditor>()->edName->Text() == u"PlayCover"; },
                        [] {
                            Settle();
                            X11Screenshot("v3-inspector-name-dialog");
                            // Enter is sent only after the step before has read the full name, as
                            // an early one would confirm a half-typed name.
                            X11TestPressKey(KeyReturn);
                            return true;
                        }};
        ASSERT_TRUE(RunRowDialog(u"Name", script));
    }
    EXPECT_EQ(cover->Name(), u"PlayCover");
    EXPECT_EQ(Inspector->FindItem(u"Name")->Text(1), u"PlayCover");
    // One confirmed dialog makes one report, however many keys were typed in it.
    EXPECT_EQ(changes, 1);

    // The offsets: a changed left side cancelled with Esc changes nothing.
    auto editLeft = [](const char* AValue) {
        // Gives the three steps that bring AValue into the left side: click, retype, wait. How the
        // dialog is left is for the caller to append. AValue is kept as a pointer, so it has to
        // outlive the script, as the string literals passed here do.
        return std::vector<std::function<bool()>>{
            [AValue] {
                auto* dialog = Shown<TORVORectPropertyEditor>();
                if (!dialog || !IsWindowVisible(dialog->Handle()) || Screen->ActiveForm() != dialog)
                    return false;
                ClickCentre(dialog->seLeft->InnerSpinEdit());
                return true;
            },
            [AValue] {
                ClearTyped(3);
                X11TestTypeText(AValue);
                return true;
            },
            [AValue] {
                // The text is compared as the edit shows it, so the script goes on only once the
                // old "1" is gone and the new value complete.
                return Shown<TORVORectPropertyEditor>()->seLeft->InnerSpinEdit()->Text() == Utf8ToString(AValue);
            }};
    };
    {
        TX11TestScript script;
        script.Steps = editLeft("9");
        // Escape comes after the 9 has been seen in the edit, so there is a real change for it to
        // drop.
        script.Steps.push_back([] {
            X11TestPressKey(KeyEscape);
            return true;
        });
        // The result is true although the dialog was cancelled: it speaks for the script, not for
        // a confirmed value.
        ASSERT_TRUE(RunRowDialog(u"ContentOffsets", script));
    }
    EXPECT_EQ(cover->ContentOffsets(), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(changes, 1) << "a cancelled dialog reports nothing";

    // Confirmed, only the typed side changes.
    {
        TX11TestScript script;
        script.Steps = editLeft("7");
        script.Steps.push_back([] {
            Settle();
            X11Screenshot("v3-inspector-rect-dialog");
            // This time the dialog is left by its OK button, with the same three editing steps
            // before it.
            ClickCentre(Shown<TORVORectPropertyEditor>()->bOk);
            return true;
        });
        ASSERT_TRUE(RunRowDialog(u"ContentOffsets", script));
    }
    // The dialog hands back all four sides, so the untouched 2, 3 and 4 must survive beside the
    // typed 7.
    EXPECT_EQ(cover->ContentOffsets(), (TRect{7, 2, 3, 4}));
    EXPECT_EQ(Inspector->FindItem(u"ContentOffsets")->Text(1), u"7,2,3,4");
    // The name and the second offsets dialog make two; the cancelled one in between added none.
    EXPECT_EQ(changes, 2);
    Settle();
    X11Screenshot("v3-inspector-after");
}

// The guideline dialog as the main window opens it to move a guideline.
TEST_F(ORVOSEInspectorX11Test, TheGuidelineDialogOfAMovedGuideline)
{
    TX11TestScript script;
    script.Steps = {[] {
                        auto* dialog = Shown<TORVOSEGuidelineEditorDialog>();
                        // The same three conditions as for the row dialogs, as this one too gets
                        // its input from the real pointer and keyboard.
                        if (!dialog || !IsWindowVisible(dialog->Handle()) || Screen->ActiveForm() != dialog)
                            return false;
                        ClickCentre(dialog->seOffset->InnerSpinEdit());
                        return true;
                    },
                    // Typed once the click has placed the caret.
                    [] {
                        // Three backspaces remove the "120" that the dialog was opened with.
                        ClearTyped(3);
                        X11TestTypeText("64");
                        return true;
                    },
                    [] { return Shown<TORVOSEGuidelineEditorDialog>()->seOffset->InnerSpinEdit()->Text() == u"64"; },
                    [] {
                        Settle();
                        X11Screenshot("v3-guideline-dialog");
                        X11TestPressKey(KeyReturn);
                        return true;
                    }};
    // The script has to be installed first, because the next call stays in the dialog's modal loop
    // until a step closes it.
    script.Install();
    // Both are passed in as start values and written back on confirmation: 120 becomes the typed
    // 64, while the orientation stays at 1.
    Integer offset = 120, orientation = 1;
    EXPECT_TRUE(GuidelineDialogExecute(nullptr, offset, true, orientation));
    // The script is a local, so its idle handler is removed before it goes out of scope.
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(offset, 64);
    EXPECT_EQ(orientation, 1);
}

} // namespace
} // namespace v3
