// The place and placement dialogs on the headless back end.
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.PlaceInfo.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Placement.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/Runtime/PYX.Layout.Container.h"
#include "SkinEngine/Runtime/PYX.Layout.DockSite.h"
#include "SkinEngine/Runtime/PYX.Scene.Controller.h"
#include "SkinEngine/Runtime/PYX.Scene.h"
#include "tests/NUX/Controls/DialogTestSupport.h"

namespace {

// A control whose size limits the test sets.
class TPlaceFixtureControl : public TPYXControl {
public:
    using TPYXControl::TPYXControl;
    // Hands out whatever the test stored, so the limits can change between two loads of the same
    // control.
    TPYXConstraints GetConstraints() override { return Constraints; }
    // The order is minimum width, minimum height, maximum width, maximum height. An axis is fixed
    // when its minimum equals its maximum and is not zero: {40, 0, 40, 0} fixes the width at 40
    // and leaves the height free.
    TPYXConstraints Constraints;
};

// Fixture with one control in one container and a place editor that is not shown unless a test
// does so. Load copies the control's placement into the edits, the test changes them, and Apply or
// Save writes them back, after which the control's bounds follow. The numbers expected in the
// tests all derive from the rectangles set up here.
class ORVOSEPlaceInfoEditorTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit, &PYXGraphicsUnit, &PYXLayoutUnit, &PYXControlsUnit, &PYXLayoutContainerUnit});
        Parent = New<TPYXLayoutContainer>(nullptr);
        // The parent is 200 x 100 with its corner at (10, 20); a control's bounds are in the same
        // coordinates as these, not relative to the parent.
        Parent->SetBoundsRect({10, 20, 210, 120});
        Control = New<TPlaceFixtureControl>(nullptr);
        Control->PlaceInfo()->SetAnchors({akLeft, akTop});
        Control->PlaceInfo()->Margins()->SetValue(TRect{30, 10, 0, 0});
        Control->PlaceInfo()->Size()->SetValue(TSize{40, 20});
        // With the left and top anchors, the margins 30 and 10 and the size 40 x 20, the control
        // lands at 10 + 30 = 40 and 20 + 10 = 30, so its bounds are {40, 30, 80, 50}.
        Control->SetParent(Parent);
        Form = New<TORVOSEPlaceInfoEditorForm>(nullptr);
    }
    void TearDown() override
    {
        // The form goes first because it was loaded from the control, and the control goes before
        // its parent.
        FreeAndNil(Form);
        Free(Control);
        Free(Parent);
        TNUXUITest::TearDown();
    }
    static Integer Spin(TNUXSpinEdit* AEdit) { return AEdit->Value().AsInteger(); }

    TPYXLayoutContainer* Parent = nullptr;
    TPlaceFixtureControl* Control = nullptr;
    TORVOSEPlaceInfoEditorForm* Form = nullptr;
};

TEST_F(ORVOSEPlaceInfoEditorTest, LoadShowsTheActualDistanceOfUnanchoredSides)
{
    // The distances expected below depend on this position, so the test stops here if the layout
    // gives another.
    ASSERT_EQ(Control->BoundsRect(), (TRect{40, 30, 80, 50}));
    Form->Load(Control);
    EXPECT_TRUE(Form->cbAnchorLeft->Checked());
    EXPECT_FALSE(Form->cbAnchorRight->Checked());
    EXPECT_EQ(Spin(Form->seAnchorLeft), 30);
    EXPECT_EQ(Spin(Form->seAnchorTop), 10);
    // The right side is not anchored and its stored margin is 0, yet the edit shows the real gap:
    // 210 - 80 = 130. The bottom is 120 - 50 = 70 in the same way.
    EXPECT_EQ(Spin(Form->seAnchorRight), 130) << "the parent's right edge less the control's";
    EXPECT_EQ(Spin(Form->seAnchorBottom), 70);
    EXPECT_EQ(Spin(Form->seWidth), 40);
    EXPECT_EQ(Spin(Form->seHeight), 20);
    EXPECT_FALSE(Form->Modified());
    EXPECT_FALSE(Form->btnApply->Enabled());
    // The highest z-order is the number of children less one, here 1 - 1 = 0.
    EXPECT_EQ(Form->seZOrder->OptionsValue()->MaxValue().AsInteger(), 0) << "the one child of its parent";
}

TEST_F(ORVOSEPlaceInfoEditorTest, EnabledStatesFollowAnchorsAndSizeLimits)
{
    // One row holds the limits and the two horizontal anchors to set, followed by the states
    // expected of the edits and of the warning.
    struct Case {
        const char* Name;
        TPYXConstraints Constraints;
        bool Left, Right;
        bool WidthEnabled, HeightEnabled, Warning, LeftEditEnabled, RightEditEnabled;
    };
    // The width can be edited only if it is not fixed and not stretched between both sides. The
    // warning needs both axes fixed. A side's edit is off only when the opposite side alone is
    // anchored; with neither side anchored both stay on.
    const Case cases[] = {
        {"free, left only", {}, true, false, true, true, false, true, false},
        {"free, both sides", {}, true, true, false, true, false, true, true},
        {"free, neither side", {}, false, false, true, true, false, true, true},
        {"fixed width", {40, 0, 40, 0}, true, false, false, true, false, true, false},
        {"fixed both", {40, 20, 40, 20}, true, false, false, false, true, true, false},
        {"a range still resizes", {10, 10, 90, 90}, true, false, true, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The limits are set before Load, so each row is loaded with its own.
        Control->Constraints = c.Constraints;
        Form->Load(Control);
        Form->cbAnchorLeft->SetChecked(c.Left);
        Form->cbAnchorRight->SetChecked(c.Right);
        Form->seAnchorTop->SetValue(11); // any edit updates the states
        EXPECT_EQ(Form->seWidth->Enabled(), c.WidthEnabled);
        EXPECT_EQ(Form->seHeight->Enabled(), c.HeightEnabled);
        EXPECT_EQ(Form->W1->Visible(), c.Warning);
        EXPECT_EQ(Form->seAnchorLeft->Enabled(), c.LeftEditEnabled);
        EXPECT_EQ(Form->seAnchorRight->Enabled(), c.RightEditEnabled);
    }
}

TEST_F(ORVOSEPlaceInfoEditorTest, OnAFixedAxisCheckingOneSideClearsTheOther)
{
    // Minimum and maximum width are both 40, while the height stays free.
    Control->Constraints = {40, 0, 40, 0};
    Form->Load(Control);
    Form->cbAnchorRight->Click();
    EXPECT_TRUE(Form->cbAnchorRight->Checked());
    EXPECT_FALSE(Form->cbAnchorLeft->Checked()) << "a fixed width keeps one horizontal anchor";
    EXPECT_FALSE(Form->seWidth->Enabled());
    // The same click on the free axis must leave the top anchor alone, since the height can
    // stretch between the two.
    Form->cbAnchorBottom->Click();
    EXPECT_TRUE(Form->cbAnchorTop->Checked()) << "the height can change: both vertical anchors stay";
    EXPECT_TRUE(Form->Modified());
    EXPECT_TRUE(Form->btnApply->Enabled());
}

TEST_F(ORVOSEPlaceInfoEditorTest, ApplyWritesIntoTheControlAndTheControlMoves)
{
    Form->Load(Control);
    Form->cbAnchorRight->Click();
    // Anchored on both sides, the control now ends at 210 - 20 = 190 while its left edge stays at
    // 40, so it grows from 40 to 150 wide.
    Form->seAnchorRight->SetValue(20);
    Form->btnApply->Click();
    EXPECT_EQ(Control->PlaceInfo()->Anchors(), (TAnchors{akLeft, akTop, akRight}));
    // The bottom margin becomes 70 although that side is not anchored, because Apply writes back
    // the distance that Load showed.
    EXPECT_EQ(Control->PlaceInfo()->Margins()->Value(), (TRect{30, 10, 20, 70}));
    EXPECT_EQ(Control->BoundsRect(), (TRect{40, 30, 190, 50})) << "stretched between left and right";
    // Once applied, the edits and the control agree again, so nothing is left to save.
    EXPECT_FALSE(Form->Modified());
}

TEST_F(ORVOSEPlaceInfoEditorTest, ResetTakesTheSkinFrameSizeOnlyWhereTheSizeMayChange)
{
    Form->Load(Control);
    // Adds an anchor beyond left and top, so that Reset has one to remove.
    Form->cbAnchorBottom->Click();
    Form->Reset();
    EXPECT_TRUE(Form->cbAnchorLeft->Checked() && Form->cbAnchorTop->Checked());
    EXPECT_FALSE(Form->cbAnchorRight->Checked() || Form->cbAnchorBottom->Checked());
    EXPECT_EQ(Spin(Form->seWidth), 40) << "a skin without frames keeps the size";

    // A 64 x 24 image gives the skin a frame whose size differs from the control's 40 x 20 on both
    // axes.
    TBitmap frame;
    frame.SetPixelFormat(pf32bit);
    frame.SetSize(64, 24);
    Control->Skin()->ImportFromImage(&frame, 96);
    // With only the width fixed, Reset must keep 40 there and take 24 from the frame for the
    // height.
    Control->Constraints = {40, 0, 40, 0};
    Form->Load(Control);
    Form->Reset();
    EXPECT_EQ(Spin(Form->seWidth), 40) << "fixed width";
    EXPECT_EQ(Spin(Form->seHeight), 24);
}

TEST_F(ORVOSEPlaceInfoEditorTest, PreviewScalesThePlaceHelpersRectangleToThePaintBox)
{
    Form->Load(Control);
    // The preview box is exactly half the parent's 200 x 100, so each coordinate is halved.
    Form->pbPreview->SetBounds(0, 0, 100, 50);
    // The control at (30, 10) 40 x 20 in a parent of 200 x 100: halved.
    EXPECT_EQ(Form->PreviewRect(), (TRect{15, 5, 35, 15}));
    Form->cbAnchorRight->Click();
    Form->seAnchorRight->SetValue(30);
    // Anchored 30 from the right, the control ends at 200 - 30 = 170, which is 85 in the preview;
    // the left edge stays at 15.
    EXPECT_EQ(Form->PreviewRect(), (TRect{15, 5, 85, 15}));
}

TEST_F(ORVOSEPlaceInfoEditorTest, TheDialogIsDrivenToOk)
{
    Form->Load(Control);
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // The steps use Form directly, since the fixture already holds the form that is shown.
    script.Steps = {[&] { Form->seAnchorTop->SetValue(15); }, [&] { Form->btnOk->Click(); }};
    EXPECT_EQ(Form->ShowModal(), mrOk);
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(Control->PlaceInfo()->Margins()->Top(), 10) << "OK leaves saving to the caller";
    // Save is the step that carries the typed 15 into the control; until then its margin is still
    // 10.
    Form->Save(Control);
    EXPECT_EQ(Control->PlaceInfo()->Margins()->Top(), 15);
}

// --- Placement ----------------------------------------------------------------------------

class ORVOSEPlacementEditorTest : public TNUXUITest {
protected:
    // Sets up four custom forms for the placement dialog. Main is the master of Child and Child
    // the master of Grandchild, while Other stands alone, so the tests have a chain of dependants
    // and one free candidate.
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit, &PYXGraphicsUnit, &PYXBindingUnit, &PYXLayoutUnit, &PYXControlsUnit,
                    &PYXLayoutContainerUnit, &PYXSceneUnit, &PYXLayoutDockSiteUnit, &PYXSceneControllerUnit,
                    &PYXManagerUnit});
        Runtime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(Runtime.get());
        Main = SkinEngineManager()->AddCustomForm(u"Main");
        Child = SkinEngineManager()->AddCustomForm(u"Child");
        Grandchild = SkinEngineManager()->AddCustomForm(u"Grandchild");
        Other = SkinEngineManager()->AddCustomForm(u"Other");
        Child->SetMasterForm(Main);
        Grandchild->SetMasterForm(Child);
    }
    void TearDown() override
    {
        // The forms are removed while the runtime is still registered; only then is the global
        // cleared, before the unique_ptr frees the manager.
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(nullptr);
        TNUXUITest::TearDown();
    }
    // Reads the master box in its displayed order, so the comparisons in the test check the order
    // as well as the names.
    std::vector<UnicodeString> MasterNames(TORVOSEPlacementEditorForm* AForm)
    {
        std::vector<UnicodeString> names;
        for (Integer i = 0; i < AForm->cbMaster->Items()->Count(); ++i)
            names.push_back(AForm->cbMaster->Items()->Strings(i));
        return names;
    }

    std::unique_ptr<TORVOSESkinRuntimeManager> Runtime;
    TPYXForm* Main = nullptr;
    TPYXForm* Child = nullptr;
    TPYXForm* Grandchild = nullptr;
    TPYXForm* Other = nullptr;
};

TEST_F(ORVOSEPlacementEditorTest, AFormCannotChooseItselfOrADependentAsMaster)
{
    TPYXObjectPtr<TORVOSEPlacementEditorForm> form(New<TORVOSEPlacementEditorForm>(nullptr));
    form->Load(Child->Placement());
    // Child itself and Grandchild, which depends on it, are left out, since choosing either would
    // close a circle of masters.
    EXPECT_EQ(MasterNames(form.get()), (std::vector<UnicodeString>{u"Main", u"Other"}));
    EXPECT_EQ(form->cbMaster->SelectedObject(), Main);
    // Loading another form's placement into the same dialog has to refill the list, not add to it.
    form->Load(Main->Placement());
    EXPECT_EQ(MasterNames(form.get()), (std::vector<UnicodeString>{u"Other"})) << "the whole chain below depends on it";
}

TEST_F(ORVOSEPlacementEditorTest, OkSavesMasterPinAndIndentsAndThePinSwitchesTheIndents)
{
    // Indents are stored while the form is not yet pinned, so the dialog must show them although
    // their edits are disabled.
    Child->Placement()->PinnedToMaster()->SetPortsExtend(TRect{1, 2, 3, 4});
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    script.Steps = {[&] {
                        auto* form = TDialogScript::Modal<TORVOSEPlacementEditorForm>();
                        EXPECT_FALSE(form->seIndentLeft->Enabled()) << "not pinned";
                        EXPECT_EQ(form->seIndentBottom->Value().AsInteger(), 4);
                        form->gbPinToMaster->SetCheckBoxState(true);
                        EXPECT_TRUE(form->seIndentLeft->Enabled());
                        // Reset sets the indents back to zero; with only the top one typed
                        // afterwards, {1, 2, 3, 4} ends up as {0, 6, 0, 0}.
                        form->btnReset->Click();
                        form->seIndentTop->SetValue(6);
                        // The position's index in the list is the port number that is saved.
                        form->cbPosition->SetItemIndex(2);
                        // Clearing this box is what turns PreventExceedScreenEdges off in the
                        // saved placement.
                        form->cbAutoPosition->SetChecked(false);
                        form->cbMaster->SetItemIndex(form->cbMaster->IndexOfObject(Other));
                    },
                    [&] { TDialogScript::Modal<TORVOSEPlacementEditorForm>()->btnOk->Click(); }};
    // Here Execute itself writes the placement on OK, so the results can be read without a
    // separate Save.
    EXPECT_TRUE(TORVOSEPlacementEditorForm::Execute(Child->Placement()));
    Application->SetOnIdle({});
    TPYXFormPlacementPinnedToMaster* pin = Child->Placement()->PinnedToMaster();
    EXPECT_EQ(Child->MasterForm(), Other);
    EXPECT_TRUE(pin->Pinned());
    EXPECT_EQ(pin->DefaultPort(), 2);
    EXPECT_EQ(pin->PortsExtend(), (TRect{0, 6, 0, 0}));
    EXPECT_FALSE(pin->PreventExceedScreenEdges());
}

TEST_F(ORVOSEPlacementEditorTest, CancelChangesNothing)
{
    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    // A single step both edits and cancels: the new master is chosen in the box but must not reach
    // the form.
    script.Steps = {[&] {
        auto* form = TDialogScript::Modal<TORVOSEPlacementEditorForm>();
        form->cbMaster->SetItemIndex(form->cbMaster->IndexOfObject(Other));
        form->btnCancel->Click();
    }};
    EXPECT_FALSE(TORVOSEPlacementEditorForm::Execute(Child->Placement()));
    Application->SetOnIdle({});
    // The master is still the one given in SetUp.
    EXPECT_EQ(Child->MasterForm(), Main);
}

} // namespace
