// The name and guideline dialogs on the headless back end.
#include <gtest/gtest.h>

#include "NUX/Controls/NUX.UI.Editors.Spin.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Groups.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.Guideline.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/SkinEditor/SkinOwnerRuntime.h"

namespace {

// Fixture with a skin owner that already holds a component named PlayButton. The name dialog
// checks names against that owner's components, so PlayButton stands for the component being
// renamed.
class ORVOSEEditNameTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUIButtonsUnit});
        Runtime = std::make_unique<TSkinOwnerRuntime>();
        auto* button = New<TComponent>(Runtime->Owner());
        button->SetName(u"PlayButton");
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the owner and its components go before the base
        // class shuts down.
        Runtime.reset();
        TNUXUITest::TearDown();
    }
    std::unique_ptr<TSkinOwnerRuntime> Runtime;
};

TEST_F(ORVOSEEditNameTest, ValidatesEveryEdit)
{
    struct Case {
        const char16_t* Name;
        bool Accepted;
    };
    // Accepted names start with a letter or underscore and go on with letters, digits or
    // underscores. A dot, a space, a leading digit, a letter outside ASCII and the empty name are
    // refused.
    const Case cases[] = {
        {u"PlayButton", true},  {u"playbutton", true}, // the edited name in another case
        {u"StopButton", true},  {u"_Private2", true},  {u"", false},
        {u"Play.Button", false}, {u"2Play", false},     {u"Plä", false},
        {u"Play Button", false}, {u"PlayButton1", true},
    };
    // One form serves all the cases, so the warning must also disappear again: "Play Button" is
    // refused and "PlayButton1" right after it is accepted.
    TPYXObjectPtr<TORVOSEEditNameForm> form(New<TORVOSEEditNameForm>(nullptr));
    form->Load(u"PlayButton");
    EXPECT_TRUE(form->bOk->Enabled());
    EXPECT_FALSE(form->lbWarning->Visible());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Name, c.Name + std::char_traits<char16_t>::length(c.Name)));
        form->edName->SetText(c.Name);
        EXPECT_EQ(form->bOk->Enabled(), c.Accepted);
        EXPECT_EQ(form->lbWarning->Visible(), !c.Accepted);
        if (!c.Accepted) {
            // For the empty name this check always passes, because searching for an empty string
            // finds it at position 0.
            EXPECT_NE(form->lbWarning->Caption().find(c.Name), UnicodeString::npos) << "the message names it";
        }
    }
}

TEST_F(ORVOSEEditNameTest, ANameSomethingElseHasIsRefused)
{
    // A second component under the same owner, so its name counts as taken while PlayButton is
    // being edited.
    auto* other = New<TComponent>(Runtime->Owner());
    other->SetName(u"StopButton");
    TPYXObjectPtr<TORVOSEEditNameForm> form(New<TORVOSEEditNameForm>(nullptr));
    form->Load(u"PlayButton");
    form->edName->SetText(u"stopbutton");
    EXPECT_FALSE(form->bOk->Enabled()) << "taken, ignoring case";
    // Kept so the next edit can show that a taken name and a malformed name give different
    // warnings.
    const UnicodeString taken = form->lbWarning->Caption();
    form->edName->SetText(u"2stop");
    EXPECT_NE(form->lbWarning->Caption(), taken) << "an invalid name has its own message";
}

TEST_F(ORVOSEEditNameTest, ExecuteReturnsTheNameOnlyOnOk)
{
    TDialogScript script;
    // The handler points at a local script, so it has to be cleared before the test returns.
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    script.Steps = {[] { TDialogScript::Modal<TORVOSEEditNameForm>()->edName->SetText(u"NextButton"); },
                    [] { TDialogScript::Modal<TORVOSEEditNameForm>()->bOk->Click(); }};
    UnicodeString name = u"PlayButton";
    EXPECT_TRUE(TORVOSEEditNameForm::Execute(nullptr, name));
    EXPECT_EQ(name, u"NextButton");
    script.Steps = {[] { TDialogScript::Modal<TORVOSEEditNameForm>()->edName->SetText(u"Other"); },
                    [] { TDialogScript::Modal<TORVOSEEditNameForm>()->bCancel->Click(); }};
    // The first run used up both steps and left Next past the end. Without going back to 0 the
    // second dialog would get no step to close it.
    script.Next = 0;
    EXPECT_FALSE(TORVOSEEditNameForm::Execute(nullptr, name));
    Application->SetOnIdle({});
    // Cancel leaves the caller's variable alone, although the edit box held "Other".
    EXPECT_EQ(name, u"NextButton");
}

TEST_F(ORVOSEEditNameTest, TheGuidelineDialogKeepsTheOrientationOfAMovedGuideline)
{
    TPYXObjectPtr<TORVOSEGuidelineEditorDialog> form(New<TORVOSEGuidelineEditorDialog>(nullptr));
    // The second argument tells whether an existing guideline is being edited, the third is the
    // orientation: 1 checks R2 and 0 checks R1. Editing disables the group G1, so the orientation
    // can be chosen only for a new guideline.
    form->Load(40, false, 1);
    EXPECT_TRUE(form->R2->Checked());
    EXPECT_TRUE(form->G1->Enabled());
    form->Load(40, true, 0);
    EXPECT_TRUE(form->R1->Checked());
    EXPECT_FALSE(form->G1->Enabled()) << "editing moves, it does not turn";

    TDialogScript script;
    Application->SetOnIdle(TIdleEvent(&script, &TDialogScript::Idle));
    script.Steps = {[] {
                        auto* dialog = TDialogScript::Modal<TORVOSEGuidelineEditorDialog>();
                        dialog->seOffset->SetValue(125);
                        dialog->R2->SetChecked(true);
                    },
                    [] { TDialogScript::Modal<TORVOSEGuidelineEditorDialog>()->btnOk->Click(); }};
    // Both variables go in as start values and come back changed: the offset from 10 to 125 and
    // the orientation from 0 to 1, because the step checks R2.
    Integer offset = 10, orientation = 0;
    EXPECT_TRUE(TORVOSEGuidelineEditorDialog::Execute(nullptr, offset, false, orientation));
    Application->SetOnIdle({});
    EXPECT_EQ(offset, 125);
    EXPECT_EQ(orientation, 1);
}

} // namespace
