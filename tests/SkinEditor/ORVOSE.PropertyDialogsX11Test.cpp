// The place dialog, the font picker and the inspector with the skin
// objects' editors on a real display. ctest runs them in the entry
// SkinEditorDialogsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_SkinEditor --gtest_filter='ORVOSEPropertyDialogsX11Test.*'
// (one command line). Elsewhere they skip.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.ObjectInspector.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.ColorPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.FontPicker.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.PlaceInfo.h"
#include "SkinEditor/Dialogs/ORVOSE.Helpers.PropertyEditors.h"
#include "SkinEngine/Controls/PYX.Controls.Text.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Manager.Theme.h"
#include "platform/vcl/Forms.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/DialogChecks.h"
#include "tests/support/X11TestSupport.h"

namespace {

// Holds a theme with one colour and a text control inside a container, the objects that the
// inspector test edits. The dialogs are modal, so Script acts as the user while the test waits
// inside the call that opened them.
class ORVOSEPropertyDialogsX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // Leaves SetUp before a unit is started or an object made. TearDown still runs after a
        // skip, which is why it first asks whether X11Unit was started.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                    &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit,
                    &PYXControlsUnit, &PYXLayoutContainerUnit, &PYXControlsTextUnit});
        // The inspector picks its editors from what is registered, so this comes before one is
        // created.
        ORVOSERegisterPropertyEditors();
        // The theme is active and has its colour before the control refers to Skin.Accent by name
        // further down.
        Theme = New<TPYXSkinTheme>(nullptr);
        SetActiveSkinTheme(Theme);
        Theme->Items()->AddColor(u"Skin.Accent", TColor(0x3060C0));
        Parent = New<TPYXLayoutContainer>(nullptr);
        Parent->SetBoundsRect({0, 0, 300, 120});
        Text = New<TPYXTextDisplay>(nullptr);
        Text->SetName(u"Title");
        // Anchored at the top, the control takes its position from the top margin, 16 here. The
        // place dialog test relies on this when it reads 24 back both as margin and as Top.
        Text->PlaceInfo()->SetAnchors({akLeft, akTop, akRight});
        Text->PlaceInfo()->Margins()->SetValue(TRect{20, 16, 40, 0});
        Text->PlaceInfo()->Size()->SetValue(TSize{100, 30});
        Text->Color()->SetID(u"Skin.Accent");
        Text->Font()->SetName(u"DejaVu Serif");
        Text->SetParent(Parent);
        Script.Install();
    }
    void TearDown() override
    {
        if (!IsUnitStarted(&X11Unit))
            return;
        // Idle work stops first, so that no handler runs while the objects it might touch are
        // being freed.
        Application->SetOnIdle({});
        // The control goes before its parent, and the theme is made inactive before it is freed,
        // so that nothing finds it through the active pointer.
        Free(Text);
        Free(Parent);
        SetActiveSkinTheme(nullptr);
        Free(Theme);
        StopUnits();
    }
    // The display server answers asynchronously, so messages are handled over 20 rounds of 10 ms,
    // about 200 ms, before a screenshot is taken.
    static void Pump()
    {
        for (int i = 0; i < 20; ++i) {
            Application->ProcessMessages();
            Sleep(10);
        }
    }

    TPYXSkinTheme* Theme = nullptr;
    TPYXLayoutContainer* Parent = nullptr;
    TPYXTextDisplay* Text = nullptr;
    TX11TestScript Script;
};

TEST_F(ORVOSEPropertyDialogsX11Test, TheInspectorOpensThePlaceDialogOfAControl)
{
    TPYXObjectPtr<TNUXForm> host(New<TNUXForm>(nullptr, 0));
    host->SetCaption(u"Inspector");
    // Keeps the form where SetBounds puts it, so the screenshot does not depend on a default
    // placement.
    host->SetPosition(poDesigned);
    host->SetBounds(40, 40, 340, 560);
    auto* inspector = New<TNUXObjectInspector>(host.get());
    inspector->SetParent(host.get());
    inspector->SetAlign(alClient);
    inspector->SetInspectedObject(Text);
    host->Show();
    Pump();
    X11Screenshot("inspector");
    ASSERT_NE(inspector->FindItem(u"PlaceInfo"), nullptr);
    EXPECT_EQ(inspector->FindItem(u"PlaceInfo")->PropertyEditor()->ClassName(), u"TORVOSEPlaceInfoPropertyEditor");
    // The name and its separator are 11 + 3 = 14 characters. The part after them, the colour's
    // value, is left out of the comparison.
    EXPECT_EQ(inspector->FindItem(u"Color")->Values(1).substr(0, 14), u"Skin.Accent - ");
    EXPECT_EQ(inspector->FindItem(u"Name")->PropertyEditor()->ClassName(), u"TORVOSENamePropertyEditor");

    TRect preview{};
    // The first step returns false until the dialog is the active form and visible, so it is tried
    // again instead of failing. The second comes later, once the edit made by the first can be
    // seen.
    Script.Steps = {[&] {
                        auto* form = dynamic_cast<TORVOSEPlaceInfoEditorForm*>(Screen->ActiveForm());
                        if (!form || !form->Visible())
                            return false;
                        // Copied out while the form exists, because the dialog is closed by the
                        // time the test looks at it.
                        preview = form->PreviewRect();
                        form->seAnchorTop->SetValue(24);
                        return true;
                    },
                    [&] {
                        X11Screenshot("place-dialog");
                        dynamic_cast<TORVOSEPlaceInfoEditorForm*>(Screen->ActiveForm())->btnOk->Click();
                        return true;
                    }};
    // Returns only after the second step has clicked OK. If the dialog had not appeared, the
    // script would have run out, which the next check reports.
    inspector->ExecutePropertyEditor(u"PlaceInfo");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(IsEmptyRect(preview));
    EXPECT_EQ(Text->PlaceInfo()->Margins()->Top(), 24) << "the live control took it";
    // The margin reached the property, and the control was also laid out again from it.
    EXPECT_EQ(Text->Top(), 24);
}

TEST_F(ORVOSEPropertyDialogsX11Test, TheFontPickerListsEachFaceInItsOwnFont)
{
    // A font of its own, so the picker does not work on the fixture's control.
    TPYXObjectPtr<TPYXFont> font(New<TPYXFont>(nullptr));
    font->SetName(u"DejaVu Sans");
    font->SetSize(12);
    Integer faces = 0;
    Script.Steps = {[&] {
                        auto* form = dynamic_cast<TORVOFontPickerForm*>(Screen->ActiveForm());
                        if (!form || !form->Visible())
                            return false;
                        // Counted while the form is open and checked after Execute has returned.
                        // The number depends on the fonts installed, so the test asks only for
                        // more than none.
                        faces = form->lvFontList->RootNode()->ChildrenCount();
                        form->lbFontName->SetCheckBoxState(true);
                        form->gbShadow->SetCheckBoxState(true);
                        return true;
                    },
                    [&] {
                        X11Screenshot("font-picker");
                        dynamic_cast<TORVOFontPickerForm*>(Screen->ActiveForm())->bCancel->Click();
                        return true;
                    }};
    // The script ends with Cancel, so Execute reports false even though two check boxes were
    // changed in the form.
    EXPECT_FALSE(TORVOFontPickerForm::Execute(font.get()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_GT(faces, 0);
}

TEST_F(ORVOSEPropertyDialogsX11Test, TheColourPickerShowsItsEditsWhole)
{
    TPYXObjectPtr<TNUXResourceColor> colour(New<TNUXResourceColor>(nullptr));
    colour->SetValue(0xFF336699);
    // Both objects outlive the dialog. The step fills the report while the form is open, and the
    // verdict is read once it has closed.
    TDialogCheckReport report;
    TDialogCheckSubject subject;
    subject.Name = "the colour picker";
    Script.Steps = {[&] {
                        auto* form = dynamic_cast<TORVOSEColorPickerForm*>(Screen->ActiveForm());
                        if (!form || !form->Visible())
                            return false;
                        X11Screenshot("colour-picker");
                        // Has to come before the click on Cancel, as the check measures the form
                        // while it is still showing.
                        CheckDialogLayout(form, subject, report);
                        form->btnCancel->Click();
                        return true;
                    }};
    // The result is not used: the script cancels, and this test is about the layout alone.
    TORVOSEColorPickerForm::Execute(colour.get());
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(report.Faults.empty());
}

} // namespace
