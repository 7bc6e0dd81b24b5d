// The custom providers dialog on the template project in the live engine:
// the create menu from the repository, names proposed and confirmed in the
// name dialog, rows grouped by kind, the action states of the selection,
// rename, parameters and links, the delete question; and a commutator's
// failing expression reaching the project's messages.
#include <gtest/gtest.h>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "tests/version3/SkinEditor/ORVOSE.BindingsTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.DialogsTestSupport.h"
#include "tests/version3/SkinEditor/ORVOSE.ProjectManagerTestSupport.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.Editors.h"
#include "version3/Controls/NUX.ListView.h"
#include "version3/Controls/NUX.PopupMenu.h"
#include "version3/SkinEditor/ORVOSE.BindingLinkEditor.h"
#include "version3/SkinEditor/ORVOSE.BindingsEditor.h"
#include "version3/SkinEditor/ORVOSE.CustomOperatorProviders.h"
#include "version3/SkinEditor/ORVOSE.CustomProvidersEditor.h"
#include "version3/SkinEngine/PYX.Controls.h"

namespace v3 {

namespace {

// The dialog under test works on the live engine's provider list, so the tests check both its rows
// and SkinEngineManager()->CustomProviders(). Name and parameter dialogs are answered by queued
// steps; the delete question goes to a presenter that replies with Reply.
class ORVOSECustomProvidersEditorTest : public TORVOSEDialogsTest {
protected:
    void SetUp() override
    {
        TORVOSEDialogsTest::SetUp();
        // Starting this unit registers the provider kinds. It has to happen before
        // BuildCreateMenu, which makes its items from the repository.
        StartUnits({&ORVOSECustomOperatorProvidersUnit});
        LoadTemplateProject();
        MakeHost(400, 300);
        // Takes the place of the task dialog: it notes the text, caption, icon and default button,
        // then sets Reply as the result. A test chooses its answer by setting Reply before it runs
        // the action.
        TCustomTaskDialog::SetPresenter([this](TCustomTaskDialog* ADialog, HWND) {
            Questions.push_back(ADialog->Text());
            QuestionCaption = ADialog->Caption();
            QuestionIcon = ADialog->MainIcon();
            TTaskDialogButtonItem* byDefault = ADialog->Buttons()->DefaultButton();
            // A dialog without a default button is noted as mrNone, so it can't be mistaken for
            // one that defaults to Cancel.
            DefaultAnswer = byDefault ? byDefault->ModalResult() : mrNone;
            ADialog->SetModalResult(Reply);
            return true;
        });
        Dialog = New<TORVOSECustomProvidersEditorDialog>(Host);
        Dialog->BuildCreateMenu();
        Dialog->Refill();
        Dialog->Show();
        Pump();
    }
    void TearDown() override
    {
        // The presenter captures the fixture and must not outlive it. The dialog is freed next,
        // while the host and the project that the base class takes down still exist.
        TCustomTaskDialog::SetPresenter({});
        FreeAndNil(Dialog);
        TORVOSEDialogsTest::TearDown();
    }

    // The create menu's item AIndex, its name dialog answered with AName
    // ("" cancels).
    TComponent* Create(Integer AIndex, const UnicodeString& AName, UnicodeString* AProposed = nullptr)
    {
        // The answer is queued before the menu item is clicked, because the click returns only
        // after the name dialog has closed. The name is captured by value and the proposed name is
        // read before the edit is overwritten.
        Answer({[this, AName, AProposed] {
            auto* dialog = TDialogScript::Modal<TORVOSENamePropertyEditor>();
            ASSERT_NE(dialog, nullptr);
            if (AProposed)
                *AProposed = dialog->edName->Text();
            if (AName.empty()) {
                dialog->bCancel->Click();
                return;
            }
            dialog->edName->SetText(AName);
            dialog->bOk->Click();
        }});
        // Nothing hands the new provider back, so it is found by comparing the count: a new one is
        // added at the end of the list. An unchanged count means the dialog was cancelled, and the
        // result is null.
        const Integer before = SkinEngineManager()->CustomProviders()->Count();
        Dialog->pmAdd->Items()->Items(AIndex)->Click();
        EXPECT_FALSE(Script.RanOut);
        const Integer after = SkinEngineManager()->CustomProviders()->Count();
        return after > before ? SkinEngineManager()->CustomProviders()->Items(after - 1) : nullptr;
    }
    std::vector<UnicodeString> Rows() const
    {
        std::vector<UnicodeString> rows;
        for (Integer i = 0; i < Dialog->lvTable->GetItemCount(); ++i) {
            TNUXListViewItem* row = Dialog->lvTable->Items()->GetItem(i);
            // Each row reads "group/name", with "?" for a row in no group, so one comparison
            // covers grouping, names and order.
            rows.push_back((row->Group() ? row->Group()->Caption() : u"?") + u"/" + row->Text(0));
        }
        return rows;
    }
    // Replaces the selection with the rows of the given providers; the last one named also keeps
    // the focus. The row is found by the provider pointer stored as its data, so the list has to
    // be filled after the provider was added. The pump lets the dialog react before a test reads
    // its action states.
    void Select(std::initializer_list<TComponent*> AProviders)
    {
        Dialog->lvTable->ClearSelection();
        for (TComponent* provider : AProviders) {
            TNUXListViewItem* row = Dialog->lvTable->Items()->GetItem(Dialog->lvTable->Items()->IndexOfData(provider));
            Dialog->lvTable->SetFocusedItem(row, true);
            Dialog->lvTable->SetSelected(row, true);
        }
        Pump();
    }

    TORVOSECustomProvidersEditorDialog* Dialog = nullptr;
    std::vector<UnicodeString> Questions;
    UnicodeString QuestionCaption;
    TTaskDialogIcon QuestionIcon = tdiNone;
    TModalResult Reply = mrOk, DefaultAnswer = mrNone;
};

TEST_F(ORVOSECustomProvidersEditorTest, TheCreateMenuOffersTheRepositorysKindsUnderProposedNames)
{
    EXPECT_EQ(Dialog->Caption(), u"Custom Providers");
    // The other tests pass these positions to Create: 0 makes a commutator, 1 a counter.
    ASSERT_EQ(Dialog->pmAdd->Items()->Count(), 2);
    EXPECT_EQ(Dialog->pmAdd->Items()->Items(0)->Caption(), u"LogicalOperatorCommutator");
    EXPECT_EQ(Dialog->pmAdd->Items()->Items(1)->Caption(), u"LogicalOperatorCounter");
    EXPECT_EQ(Dialog->btnCreate->DropDownMenu(), Dialog->pmAdd);

    struct TCase {
        Integer Kind;
        const char16_t* Answer; // "" cancels
        const char16_t* Proposed;
        TClass Class;
    };
    // A cancelled dialog uses up no name, so the second case is offered NewProvider again. With
    // that and NewProvider1 taken, the last case is offered NewProvider2 but answers Steps.
    const TCase cases[] = {
        {0, u"", u"NewProvider", nullptr},
        {0, u"NewProvider", u"NewProvider", TPYXLogicalOperatorCommutator::StaticClass()},
        {1, u"NewProvider1", u"NewProvider1", TPYXLogicalOperatorCounter::StaticClass()},
        {1, u"Steps", u"NewProvider2", TPYXLogicalOperatorCounter::StaticClass()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Answer));
        UnicodeString proposed;
        TComponent* provider = Create(c.Kind, c.Answer, &proposed);
        EXPECT_EQ(proposed, c.Proposed);
        if (!c.Class) {
            EXPECT_EQ(provider, nullptr) << "cancelled";
            continue;
        }
        ASSERT_NE(provider, nullptr);
        EXPECT_EQ(provider->ClassType(), c.Class);
        EXPECT_EQ(provider->Name(), c.Answer);
        EXPECT_EQ(Dialog->FocusedProvider(), provider) << "the new row is focused";
    }
    // The cancelled attempt left no row, and both counters stand together under their kind.
    EXPECT_EQ(Rows(), (std::vector<UnicodeString>{u"LogicalOperatorCommutator/NewProvider",
                                                  u"LogicalOperatorCounter/NewProvider1",
                                                  u"LogicalOperatorCounter/Steps"}));
}

TEST_F(ORVOSECustomProvidersEditorTest, ActionsFollowTheSelectionAndDeleteAsksFirst)
{
    TComponent* sum = Create(0, u"Sum");
    TComponent* steps = Create(1, u"Steps");
    TComponent* pages = Create(1, u"Pages");
    struct TCase {
        const char* Name;
        std::initializer_list<TComponent*> Selected;
        bool One, Any;
    };
    // Rename, parameters and links need exactly one selected row, while delete is content with one
    // or more.
    const TCase cases[] = {
        {"none", {}, false, false},
        {"one", {steps}, true, true},
        {"two", {sum, pages}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Select(c.Selected);
        EXPECT_EQ(Dialog->acRename->Enabled(), c.One);
        EXPECT_EQ(Dialog->acParameters->Enabled(), c.One);
        EXPECT_EQ(Dialog->acLinks->Enabled(), c.One);
        EXPECT_EQ(Dialog->acDelete->Enabled(), c.Any);
    }

    // Two rows selected: Cancel keeps both, OK frees both.
    Reply = mrCancel;
    // The selection of the last case, sum and pages, is still in place and is what both delete
    // calls work on.
    Dialog->acDelete->Execute();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(QuestionCaption, u"Custom Providers");
    EXPECT_EQ(QuestionIcon, tdiWarning);
    // Cancel is the default button, so pressing Enter at the question deletes nothing.
    EXPECT_EQ(DefaultAnswer, mrCancel);
    EXPECT_EQ(SkinEngineManager()->CustomProviders()->Count(), 3);
    // The cancelled question kept the selection, so the same two rows are asked about again. Once
    // this is answered with OK, sum and pages point to freed objects and must not be used.
    Reply = mrOk;
    Dialog->acDelete->Execute();
    EXPECT_EQ(Questions.size(), 2u);
    ASSERT_EQ(SkinEngineManager()->CustomProviders()->Count(), 1);
    EXPECT_EQ(SkinEngineManager()->CustomProviders()->Items(0), steps);
    EXPECT_EQ(Rows(), std::vector<UnicodeString>{u"LogicalOperatorCounter/Steps"});
}

TEST_F(ORVOSECustomProvidersEditorTest, RenameParametersAndLinksWorkOnTheFocusedProvider)
{
    // Create returns a plain TComponent. The casts rely on the menu order, commutator first and
    // counter second, and on both name dialogs being accepted.
    auto* sum = static_cast<TPYXLogicalOperatorCommutator*>(Create(0, u"Sum"));
    auto* steps = static_cast<TPYXLogicalOperatorCounter*>(Create(1, u"Steps"));

    Select({steps});
    Answer({[] {
        auto* dialog = TDialogScript::Modal<TORVOSENamePropertyEditor>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->edName->Text(), u"Steps");
        dialog->edName->SetText(u"Pages");
        dialog->bOk->Click();
    }});
    // The key after F1, that is F2, starts the rename from the keyboard. ProcessMessages delivers
    // it and returns once the name dialog has been answered.
    Headless().TypeKey(VK_F1 + 1);
    Application->ProcessMessages();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(steps->Name(), u"Pages");
    EXPECT_EQ(Rows(), (std::vector<UnicodeString>{u"LogicalOperatorCommutator/Sum", u"LogicalOperatorCounter/Pages"}));
    // The refill builds the rows anew, so the focus has to be found again by provider and not by
    // row number.
    EXPECT_EQ(Dialog->FocusedProvider(), steps) << "kept through the refill";

    // The counter's parameters: its module, asked in its settings dialog.
    UnicodeString caption;
    Answer({[&caption] {
        auto* dialog = dynamic_cast<TForm*>(Screen->ActiveForm());
        ASSERT_NE(dialog, nullptr);
        caption = dialog->Caption();
        // The focused control is the inner part of the edit, so the TNUXEdit is its parent.
        // Without a focused control the pointer is null and the assertion below stops the step.
        auto* edit = dynamic_cast<TNUXEdit*>(dialog->ActiveControl() ? dialog->ActiveControl()->Parent() : nullptr);
        ASSERT_NE(edit, nullptr);
        edit->SetText(u"5");
        // Setting the modal result ends the dialog as OK would, without having to find its button.
        dialog->SetModalResult(mrOk);
    }});
    Dialog->acParameters->Execute();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(caption, u"LogicalOperatorCounter Settings");
    EXPECT_EQ(steps->Module(), 5);

    // The commutator's parameters: its expression in the link editor, by a
    // double click on its row too.
    Select({sum});
    Answer({[] {
        auto* dialog = TDialogScript::Modal<TORVOSEBindingLinkEditorForm>();
        ASSERT_NE(dialog, nullptr);
        // This commutator was just made and has no expression yet, so the expression group is
        // ticked before its text is written.
        dialog->ExpressionGroup()->SetCheckBoxState(true);
        dialog->ExpressionEdit()->SetText(u"Value1 + Value2");
        dialog->OkButton()->Click();
    }});
    // Calls the handler directly with the table as sender. It works on the focused row, which is
    // why sum was selected first.
    Dialog->lvTable->OnDblClick()(Dialog->lvTable);
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(sum->Expression(), u"Value1 + Value2");

    // Its links: the bindings editor on the commutator's own inputs.
    std::vector<UnicodeString> pins;
    Answer({[&pins] {
        auto* dialog = TDialogScript::Modal<TORVOSEBindingPropertyEditor>();
        ASSERT_NE(dialog, nullptr);
        TStringList* rows = dialog->vbDisplay->Target()->Properties();
        for (Integer i = 0; i < rows->Count(); ++i)
            pins.push_back(rows->Strings(i));
        // Providers are listed in the order they were made, so item 1 is the counter. It becomes
        // the surface's only source, as the commutator has no links yet, and is item 0 there.
        dialog->AddSource(SkinEngineManager()->CustomProviders()->Items(1));
        TORVOSEVisualBindingSurface* surface = dialog->vbDisplay;
        surface->Links()->Add(surface->Sources()->GetItem(0), surface->Target(), u"Position", u"Value2");
        dialog->btnOk->Click();
    }});
    Dialog->acLinks->Execute();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(pins, (std::vector<UnicodeString>{u"Value1", u"Value2"}));
    TPYXBindingLink* link = nullptr;
    // The link is looked up by the commutator's pin after OK, which shows that the dialog wrote
    // its surface back to the real bindings.
    ASSERT_TRUE(sum->Bindings()->LinkFind(u"Value2", link));
    EXPECT_EQ(link->Source(), steps);
}

TEST_F(ORVOSECustomProvidersEditorTest, LinksOfAProviderWithoutBindingsDoNothing)
{
    TComponent* provider = SkinEngineManager()->AddCustomProvider(u"Pinless", TStubProvider::StaticClass());
    // The provider was added through the engine and not by the dialog, so its row appears only
    // after a refill.
    Dialog->Refill();
    Select({provider});
    // This step fails the test if any modal loop plays it. Next staying at 0 below shows that it
    // was never taken, even after the pump gave it the chance.
    Answer({[] { FAIL() << "no dialog opens"; }});
    Dialog->acLinks->Execute();
    Pump();
    EXPECT_EQ(Script.Next, 0u);
}

// --- The project's messages --------------------------------------------------------------------

class ORVOSEOperatorMessagesTest : public ORVOSEProjectManagerTest {
protected:
    void SetUp() override
    {
        ORVOSEProjectManagerTest::SetUp();
        StartUnits({&ORVOSECustomOperatorProvidersUnit});
    }
};

TEST_F(ORVOSEOperatorMessagesTest, AFailingCommutatorIsToldOnceInTheProjectsMessages)
{
    Manager->New(0);
    auto* sum = static_cast<TPYXLogicalOperatorCommutator*>(
        SkinEngineManager()->AddCustomProvider(u"Sum", TPYXLogicalOperatorCommutator::StaticClass()));
    TComponent* steps = SkinEngineManager()->AddCustomProvider(u"Steps", TPYXLogicalOperatorCounter::StaticClass());
    // Gives the expression a real input, so that what fails is the text "Value1 +* 2" and not a
    // missing value.
    sum->Bindings()->LinkAdd(steps, u"Position", u"Value1");
    sum->SetExpression(u"Value1 +* 2");
    // Two full refreshes run the failing expression twice, yet only one message may arrive.
    sum->Bindings()->FullRefresh();
    sum->Bindings()->FullRefresh();
    ASSERT_EQ(Manager->Messages().Count(), 1);
    EXPECT_EQ(Manager->Messages().GetString(0).substr(0, 5), u"Sum: ");

    // Saved and opened again, the skin's load tells it once more.
    const UnicodeString file = InDir("operators.ovk3proj");
    ASSERT_TRUE(Manager->SaveTo(file));
    // Drops what was told before, so the single error counted below comes from the load alone. The
    // load makes a new commutator, which has told nothing yet.
    Manager->Errors.clear();
    Manager->Load(file);
    ASSERT_EQ(Manager->Errors.size(), 1u);
    EXPECT_EQ(Manager->Errors[0].substr(0, 5), u"Sum: ");
}

TEST_F(ORVOSEOperatorMessagesTest, ACommutatorSurvivesSavingAndOpening)
{
    Manager->New(0);
    auto* sum = static_cast<TPYXLogicalOperatorCommutator*>(
        SkinEngineManager()->AddCustomProvider(u"Sum", TPYXLogicalOperatorCommutator::StaticClass()));
    sum->SetExpression(u"Value1 + Value2");
    const UnicodeString file = InDir("sum.ovk3proj");
    ASSERT_TRUE(Manager->SaveTo(file));
    Manager->Load(file);
    EXPECT_TRUE(Manager->Errors.empty());
    // Looked up by name because the load replaced the project that sum belonged to; that pointer
    // must not be used any more. The dynamic_cast also shows that the class came back, not just a
    // component of that name.
    auto* loaded = dynamic_cast<TPYXLogicalOperatorCommutator*>(SkinEngineManager()->CustomProviders()->Find(u"Sum"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->Expression(), u"Value1 + Value2");
}

} // namespace
} // namespace v3
