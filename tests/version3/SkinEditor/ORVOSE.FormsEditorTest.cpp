// The forms editor driven as a user does, on the template project in the
// live engine: the create menu and its frame rules, the proposed name, the
// placement dialog, and deletion with its question and the masters'
// hand-over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/vcl/Dialogs.h"
#include "platform/win/MessageBoxFlags.h"
#include "tests/version3/SkinEditor/ORVOSE.DialogsTestSupport.h"
#include "version3/SkinEditor/ORVOSE.Editing.h"
#include "version3/SkinEditor/ORVOSE.FormsEditor.h"
#include "version3/SkinEngine/PYX.Scene.h"

namespace v3 {
namespace {

// The names of the components freed while it listens, in order.
class TFreeRecorder : public TComponent {
public:
    using TComponent::TComponent;
    // Holds copies of the names, because the components themselves are gone by the time a test
    // reads the list.
    std::vector<std::string> Freed;

protected:
    // A component announces its removal while it is being destroyed, when its name can still be
    // read. The inherited method runs first so the base keeps its own records in order.
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove)
            Freed.push_back(StringToUtf8(AComponent->Name()));
    }
};

// Tests describe a session as groups of steps and hand them to Run, which plays them against the
// modal forms editor. Checks usually stand in the step after the action, once the dialog has dealt
// with it.
class ORVOSEFormsEditorTest : public TORVOSEDialogsTest {
protected:
    void SetUp() override
    {
        TORVOSEDialogsTest::SetUp();
        LoadTemplateProject();
        Main = SkinEngineManager()->GetMainForm();
        // A fatal failure in SetUp skips the test body, so the tests can use Main without checking
        // it.
        ASSERT_NE(Main, nullptr);
        // The template's own frames go; the forms it keeps (the main form
        // while no master scene is registered) are left out of the checks.
        for (const char16_t* name : {u"PlaylistFrame", u"EqualizerFrame"})
            TORVOSEFormsHelper::DeleteForm(SkinEngineManager()->FindForm(name));
        // Baseline is still empty here, so this call filters nothing and returns each custom form
        // left. It has to come after the deletions: with PlaylistFrame in the baseline, the frame
        // a test creates later would be hidden from its checks.
        Baseline = CustomFormNames();
        // Gives the question a known text, which the message box checks compare with.
        CurrentLocalization()->WriteString(u"MSG", u"13", u"Delete the selected forms?");
    }
    void TearDown() override
    {
        // The presenter keeps a pointer to this fixture, so it is removed before the fixture goes.
        // The texts are cleared too, and the base, which was set up first, is torn down last.
        TCustomTaskDialog::SetPresenter({});
        CurrentLocalization()->Clear();
        TORVOSEDialogsTest::TearDown();
    }

    // The custom forms beside the template's own.
    std::vector<std::string> CustomFormNames() const
    {
        // Names keep the order of the engine's form list, which lets tests see that a form deleted
        // and made again moves to the end.
        std::vector<std::string> names;
        TPYXFormList* forms = SkinEngineManager()->Forms();
        for (Integer i = 0; i < forms->Count(); ++i)
            if (SkinEngineManager()->IsCustomForm(forms->GetItem(i)))
                if (const std::string name = StringToUtf8(forms->GetItem(i)->Name()); !IsBaseline(name))
                    names.push_back(name);
        return names;
    }
    bool IsBaseline(const std::string& AName) const
    {
        return std::find(Baseline.begin(), Baseline.end(), AName) != Baseline.end();
    }
    // Null while another modal dialog, such as the name or placement editor, is on top. Tests use
    // this to tell that nothing opened over the forms editor.
    static TORVOSEFormsEditorDialog* Dialog() { return TDialogScript::Modal<TORVOSEFormsEditorDialog>(); }
    // Name and master of every row but the template's own.
    std::vector<std::string> Rows() const
    {
        // Each row reads "name/master", from columns 0 and 1 of the list.
        std::vector<std::string> rows;
        TNUXListView* list = Dialog()->lvTable;
        for (Integer i = 0; i < list->GetItemCount(); ++i)
            if (const std::string name = StringToUtf8(list->Items()->GetItem(i)->Text(0)); !IsBaseline(name))
                rows.push_back(name + "/" + StringToUtf8(list->Items()->GetItem(i)->Text(1)));
        return rows;
    }
    static POINT RowPoint(const UnicodeString& AName)
    {
        TNUXListView* list = Dialog()->lvTable;
        const Integer row = list->Items()->IndexOfText(AName, 0);
        // Records a failure but goes on, so a wrong name shows up here first and perhaps again in
        // what follows.
        EXPECT_GE(row, 0) << StringToUtf8(AName);
        TRect r;
        list->Table()->GetCellRect(row, 0, r);
        // The middle of the row's first cell, turned into screen coordinates for the simulated
        // pointer.
        const TPoint p = list->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        return {p.X, p.Y};
    }
    // A single click: the last one is long past.
    static void ClickRow(const UnicodeString& AName, UINT AKey = 0)
    {
        // Moves the test clock on by a second, so this click is not paired with the one before it
        // into a double click.
        FakeNow += 1000;
        // The key is held around the click, as with Ctrl to add a row to the selection; 0 means no
        // key.
        if (AKey)
            Headless().PressKey(AKey);
        Headless().Click(RowPoint(AName));
        if (AKey)
            Headless().ReleaseKey(AKey);
    }
    // ClickRow moves the clock first, and the second click follows at the same time and place, so
    // the two count as a double click.
    static void DoubleClickRow(const UnicodeString& AName)
    {
        ClickRow(AName);
        Headless().Click(RowPoint(AName));
    }
    // The create menu opened with the pointer, then its item's accelerator.
    std::vector<std::function<void()>> Choose(char16_t AAccelerator)
    {
        // Two steps, because the open menu has to be there before the key is typed. The key is
        // captured by value since the steps run after this method has returned. Capitals are
        // passed: a letter's virtual-key code equals its capital.
        return {[] { Click(Dialog()->btnCreate); }, [=] { Headless().TypeKey(UINT(AAccelerator)); }};
    }
    // Joins the groups into one script and queues it before Execute, which blocks until the dialog
    // closes. The script must therefore end with Close(). Each call of the callback counts one
    // rebuild of the main window.
    void Run(std::vector<std::vector<std::function<void()>>> AGroups)
    {
        std::vector<std::function<void()>> steps;
        for (auto& group : AGroups)
            steps.insert(steps.end(), group.begin(), group.end());
        Answer(std::move(steps));
        TORVOSEFormsEditorDialog::Execute(nullptr, [this] { ++Rebuilds; });
        EXPECT_FALSE(Script.RanOut) << "the script closes the dialog";
    }
    static std::function<void()> Close()
    {
        return [] { Click(Dialog()->btnClose); };
    }
    // The next message boxes answer with AResult and tell what they showed.
    void AnswerBoxes(Integer AResult)
    {
        // Stands in for the real message box and stays in place until it is set again or TearDown
        // removes it. Boxes grows with each question, while the default button and the icon are
        // those of the latest one.
        TCustomTaskDialog::SetPresenter([this, AResult](TCustomTaskDialog* ADialog, HWND) {
            Boxes.push_back(StringToUtf8(ADialog->Caption() + u"|" + ADialog->Text()));
            BoxDefault = ADialog->Buttons()->DefaultButton()->ModalResult();
            BoxIcon = ADialog->MainIcon();
            ADialog->SetModalResult(AResult);
            return true;
        });
    }

    TPYXForm* Main = nullptr;
    std::vector<std::string> Baseline;
    Integer Rebuilds = 0;
    std::vector<std::string> Boxes;
    TModalResult BoxDefault = mrNone;
    TTaskDialogIcon BoxIcon = tdiNone;
};

TEST_F(ORVOSEFormsEditorTest, TheFramesAreCreatedOnceAndThePlaylistFrameCannotBePlaced)
{
    // New frames get the main form as their master, so their rows end in its name.
    const std::string master = "/" + StringToUtf8(Main->Name());
    // Set in a late step and tested after Run, to prove that the script got that far.
    bool checked = false;
    Run({{[&] {
              ASSERT_NE(Dialog(), nullptr);
              EXPECT_EQ(Dialog()->Caption(), u"Forms");
              EXPECT_EQ(Dialog()->ClientWidth(), 545);
              EXPECT_EQ(Dialog()->ClientHeight(), 366);
              EXPECT_EQ(Dialog()->BorderStyle(), bsDialog);
              EXPECT_EQ(Rows(), std::vector<std::string>{});
              EXPECT_FALSE(Dialog()->btnEdit->Enabled());
              EXPECT_FALSE(Dialog()->btnDelete->Enabled());
              EXPECT_TRUE(Dialog()->miCreatePlaylist->Enabled());
              EXPECT_TRUE(Dialog()->miCreateEqualizer->Enabled());
          }},
         Choose(u'P'),
         {[&] {
              EXPECT_EQ(Rows(), std::vector<std::string>{"PlaylistFrame" + master});
              EXPECT_EQ(Rebuilds, 1);
          }},
         // At the next opening its item is off: its accelerator does nothing.
         Choose(u'P'),
         {[&] {
              // Choosing a disabled item must leave the menu open, so it is closed with Escape
              // before the script goes on.
              EXPECT_FALSE(Dialog()->miCreatePlaylist->Enabled());
              EXPECT_TRUE(Dialog()->miCreateEqualizer->Enabled());
              EXPECT_TRUE(IsPopupMenuActive()) << "the menu waits for another choice";
              Headless().TypeKey(VK_ESCAPE);
          },
          [&] {
              EXPECT_FALSE(IsPopupMenuActive());
              EXPECT_EQ(Rebuilds, 1);
          }},
         Choose(u'E'),
         {[&] {
              // Rows appear in the order of creation, not by name.
              EXPECT_EQ(Rows(), (std::vector<std::string>{"PlaylistFrame" + master, "EqualizerFrame" + master}));
              ClickRow(u"PlaylistFrame");
          },
          [&] {
              EXPECT_TRUE(Dialog()->btnDelete->Enabled());
              EXPECT_FALSE(Dialog()->btnEdit->Enabled()) << "the playlist frame has no placement of its own";
              // Neither F2 nor a double click opens the placement dialog.
              Headless().TypeKey(VK_F1 + 1);
              DoubleClickRow(u"PlaylistFrame");
          },
          [&] {
              EXPECT_NE(Dialog(), nullptr) << "no placement dialog on top";
              // The answer is set before the key is typed, because the question comes up while
              // that key is being handled.
              AnswerBoxes(mrOk);
              Headless().TypeKey(VK_DELETE);
          },
          [&] {
              EXPECT_EQ(Rows(), std::vector<std::string>{"EqualizerFrame" + master});
              EXPECT_EQ(Boxes, std::vector<std::string>{"Forms|Delete the selected forms?"});
              // With Cancel as the default, a stray Enter deletes nothing.
              EXPECT_EQ(BoxDefault, mrCancel);
              EXPECT_EQ(BoxIcon, tdiWarning);
              EXPECT_TRUE(Dialog()->miCreatePlaylist->Enabled()) << "deleting it offers it again";
              checked = true;
          }},
         Choose(u'P'),
         {[&] { EXPECT_EQ(Rows().size(), 2u); }, Close()}});
    EXPECT_TRUE(checked);
    // The playlist frame was deleted and created again, so it now comes after the equalizer frame.
    EXPECT_EQ(CustomFormNames(), (std::vector<std::string>{"EqualizerFrame", "PlaylistFrame"}));
    // One for each creation: playlist, equalizer, and playlist again.
    EXPECT_EQ(Rebuilds, 3) << "deleting rebuilds nothing: the engine tells the main window";
}

TEST_F(ORVOSEFormsEditorTest, ANewFormIsProposedTheNextFreeNameAndCancellingCreatesNothing)
{
    // Takes the plain name and the first number, so the next free one is NewForm2.
    TORVOSEFormsHelper::CreateForm(u"NewForm");
    TORVOSEFormsHelper::CreateForm(u"NewForm1");
    UnicodeString proposed;
    Run({{[&] { EXPECT_EQ(Rows().size(), 2u); }},
         Choose(u'N'),
         {[&] {
              auto* names = TDialogScript::Modal<TORVOSENamePropertyEditor>();
              ASSERT_NE(names, nullptr);
              // Kept for the check after Run, since the name dialog is gone by then.
              proposed = names->edName->Text();
              Headless().TypeKey(VK_ESCAPE);
          },
          [&] {
              EXPECT_EQ(Rows().size(), 2u);
              // Escape in the name dialog leaves the list as it was and does not call the
              // callback.
              EXPECT_EQ(Rebuilds, 0);
          }},
         Choose(u'N'),
         {[] {
              // Puts the caret behind the proposed name, so the typed letter is appended and gives
              // NewForm2b.
              Headless().TypeKey(VK_END);
              Type(u"b");
              Headless().TypeKey(VK_RETURN);
          },
          [&] {
              EXPECT_EQ(Rows().back(), "NewForm2b/" + StringToUtf8(Main->Name()));
              EXPECT_EQ(Rebuilds, 1);
          },
          Close()}});
    EXPECT_EQ(proposed, u"NewForm2");
    EXPECT_EQ(CustomFormNames(), (std::vector<std::string>{"NewForm", "NewForm1", "NewForm2b"}));
}

TEST_F(ORVOSEFormsEditorTest, EditingAFormOpensItsPlacementAndRebuildsOnlyWhenConfirmed)
{
    TORVOSEFormsHelper::CreateForm(u"Extra");
    Run({{[] { ClickRow(u"Extra"); },
          [] {
              EXPECT_TRUE(Dialog()->btnEdit->Enabled());
              Headless().TypeKey(VK_F1 + 1);
          },
          [] {
              ASSERT_NE(TDialogScript::Modal<TORVOSEPlacementPropertyEditor>(), nullptr);
              Headless().TypeKey(VK_ESCAPE);
          },
          [&] {
              // The placement dialog was left with Escape, so nothing was rebuilt. The OK in the
              // next step brings the first rebuild.
              EXPECT_EQ(Rebuilds, 0);
              // The double click opens it too.
              DoubleClickRow(u"Extra");
          },
          [] {
              auto* placement = TDialogScript::Modal<TORVOSEPlacementPropertyEditor>();
              ASSERT_NE(placement, nullptr);
              Click(placement->btnOk);
          },
          [&] {
              EXPECT_EQ(Rebuilds, 1);
              EXPECT_EQ(Rows().size(), 1u);
              // The form is looked up by name again and compared with the selection, which has to
              // outlast the rebuild.
              EXPECT_EQ(Dialog()->SelectedForm(), SkinEngineManager()->FindForm(u"Extra")) << "the row stays selected";
          },
          Close()}});
}

// Outer is master of Middle, Middle of Inner and Keep.
TEST_F(ORVOSEFormsEditorTest, DeletingSelectedFormsGoesFromTheLastSelectedAndHandsChildrenToTheirMaster)
{
    TPYXScene* outer = TORVOSEFormsHelper::CreateForm(u"Outer");
    TPYXScene* middle = TORVOSEFormsHelper::CreateForm(u"Middle");
    TPYXScene* inner = TORVOSEFormsHelper::CreateForm(u"Inner");
    TPYXScene* keep = TORVOSEFormsHelper::CreateForm(u"Keep");
    // Builds the chain by hand, replacing the masters the new forms started with. Two levels are
    // needed to see children move up more than once.
    middle->SetMasterForm(outer);
    inner->SetMasterForm(middle);
    keep->SetMasterForm(middle);
    TFreeRecorder recorder(nullptr);
    // The recorder owns none of the forms, so it has to ask each one to report its destruction.
    // Inner and Keep are expected to survive and are not watched.
    outer->FreeNotification(&recorder);
    middle->FreeNotification(&recorder);
    const std::string main = StringToUtf8(Main->Name());
    // The plain click selects Middle and the Ctrl click adds Outer, so the selection order is
    // Middle, Outer, the reverse of the order in which they were created.
    Run({{[] { ClickRow(u"Middle"); },
          [] { ClickRow(u"Outer", VK_CONTROL); },
          // Cancelled, nothing goes.
          [&] {
              AnswerBoxes(mrCancel);
              Click(Dialog()->btnDelete);
          },
          [&] {
              EXPECT_EQ(Boxes.size(), 1u);
              EXPECT_EQ(Rows().size(), 4u);
              // Cancelling keeps both rows selected, so the second try can press Delete without
              // selecting again.
              EXPECT_EQ(Dialog()->lvTable->Selection()->Count(), 2);
              AnswerBoxes(mrOk);
              Click(Dialog()->btnDelete);
          },
          [&] {
              // Outer goes first and passes Middle to the main form; then Middle goes and passes
              // Inner and Keep to its new master, the main form as well.
              EXPECT_EQ(Rows(), (std::vector<std::string>{"Inner/" + main, "Keep/" + main}));
              EXPECT_FALSE(Dialog()->btnDelete->Enabled());
              EXPECT_FALSE(Dialog()->btnEdit->Enabled());
          },
          Close()}});
    // The rows alone can't show the order: with Middle freed first, its children would go to Outer
    // and from there to the main form, ending in the same list. The recorder tells the two apart.
    EXPECT_EQ(recorder.Freed, (std::vector<std::string>{"Outer", "Middle"})) << "the last selected row first";
    EXPECT_EQ(CustomFormNames(), (std::vector<std::string>{"Inner", "Keep"}));
}

} // namespace
} // namespace v3
