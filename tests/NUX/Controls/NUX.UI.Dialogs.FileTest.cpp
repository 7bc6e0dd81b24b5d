/*
 * Checks the file dialog on two levels. The rule tests call the extension and mask functions
 * directly or set up a dialog without running it. The fixture tests run it modally over real files
 * in a sandbox. Because Execute blocks until the dialog closes, a test first fills Script.Steps
 * with lambdas, the application's idle event runs them while the dialog is up, and the results are
 * checked once Execute has returned. A test that runs a second script also sets Script.Next back
 * to 0.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NUX/Base/NUX.Classes.StringList.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.TreeList.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/win/Input.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace fs = std::filesystem;

namespace {

TEST(NUXFileDialogRulesTest, TheFilterRowGivesTheExtension)
{
    // A filter alternates a title and its masks, split by bars, and a row may hold several masks
    // split by semicolons. Rows count from 1.
    const UnicodeString png = u"Portable Network Graphics (*.png)|*.png;";
    const UnicodeString two = u"Pictures|*.png;*.jpg;|All files|*.*;";
    // Filter points at one of the two strings above, so they have to outlive the table.
    struct TCase {
        const UnicodeString* Filter;
        Integer Index;
        const char16_t* Name;
        const char16_t* Expected;
    };
    // Under png row 1, .jpg is not among the row's masks, so cover.jpg becomes cover.jpg.png.
    // Under the first row of two it is, so cover.JPG is changed to that row's first extension and
    // gives cover.png. The *.* row adds nothing, and neither does an index outside the rows, such
    // as 0, or 2 in the one-row filter. The dot in /a.b belongs to the folder and does not count
    // as an extension.
    const TCase cases[] = {
        {&png, 1, u"cover", u"cover.png"},       {&png, 1, u"cover.jpg", u"cover.jpg.png"},
        {&png, 1, u"cover.PNG", u"cover.png"},   {&two, 1, u"cover.JPG", u"cover.png"},
        {&two, 2, u"cover", u"cover"},           {&png, 0, u"cover", u"cover"},
        {&png, 2, u"cover", u"cover"},           {&png, 1, u"/a.b/cover", u"/a.b/cover.png"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(NUXFileDialogApplyExtension(*c.Filter, c.Index, c.Name), c.Expected)
            << StringToUtf8(c.Name) << " row " << c.Index;
}

TEST(NUXFileDialogRulesTest, MasksMatchIgnoringCase)
{
    EXPECT_TRUE(NUXFileDialogMatchesMasks(u"COVER.PNG", u"*.bmp;*.png;"));
    EXPECT_TRUE(NUXFileDialogMatchesMasks(u"cover.png", u"*.PNG"));
    // The mask *.* also takes names without a dot.
    EXPECT_TRUE(NUXFileDialogMatchesMasks(u"noext", u"*.*;"));
    EXPECT_TRUE(NUXFileDialogMatchesMasks(u"skin1.ini", u"skin?.ini"));
    // A mask has to cover the whole name, and the empty part after the last semicolon matches
    // nothing.
    EXPECT_FALSE(NUXFileDialogMatchesMasks(u"cover.png.txt", u"*.png;"));
    EXPECT_FALSE(NUXFileDialogMatchesMasks(u"cover.png", u""));
}

TEST(NUXFileDialogRulesTest, SaveDialogsKnowTheDefaultExtensions)
{
    auto* dialog = New<TNUXFileDialog>(nullptr);
    dialog->SetFilter(u"Bitmaps|*.bmp;|Portable Network Graphics|*.png;");
    auto* wrapper = New<TNUXFileDialogVistaStyleWrapper>(HWND(0), true, dialog);
    // One extension comes from each filter row, in row order, without the star and the dot.
    EXPECT_EQ(wrapper->DefaultExts(), u"bmp;png");
    // The wrapper was given the dialog, so it goes first.
    Free(wrapper);
    // The order matters: the folder is set first so that the later file name can be seen to clear
    // it.
    dialog->SetInitialDir(u"/tmp");
    dialog->SetFileName(u"/srv/a.png");
    EXPECT_EQ(dialog->InitialDir(), u"") << "the folder follows the file name";
    Free(dialog);
}

// Gives each test a host window, a folder with known files and a dialog that starts there with the
// png row chosen. The idle event is bound to Script, so filling its steps is enough to drive the
// dialog.
class NUXFileDialogTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost(400, 300);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // The folder sits under home in the sandbox so that a path starting with a tilde can reach
        // it.
        Work = Sandbox.Root + "/home/work";
        fs::create_directories(Work + "/sub");
        // The upper case name shows that filtering and sorting ignore case, and notes.txt fits
        // only the *.* row.
        for (const char* name : {"cover.png", "BACK.PNG", "notes.txt"})
            std::ofstream(Work + "/" + name) << "x";
        Dialog = New<TNUXFileDialog>(Host);
        Dialog->SetFilter(u"Portable Network Graphics (*.png)|*.png;|All files|*.*;");
        Dialog->SetFilterIndex(1);
        Dialog->SetInitialDir(Utf8ToString(Work));
    }
    void TearDown() override
    {
        // The event points at Script, a member of this fixture, so it is detached before anything
        // is torn down.
        Application->SetOnIdle({});
        TNUXUITest::TearDown();
    }
    // Looked up anew on each call. The result is null while another form, such as a question box,
    // is the active one.
    static TNUXFileDialogForm* Form() { return dynamic_cast<TNUXFileDialogForm*>(Screen->ActiveForm()); }
    // Reads the captions of the top level rows in list order. It uses Form() unchecked, so call it
    // only while the file dialog is active.
    static std::vector<UnicodeString> Listed()
    {
        std::vector<UnicodeString> names;
        TNUXTreeListNode* root = Form()->FileList()->RootNode();
        for (Integer i = 0; i < root->ChildrenCount(); ++i)
            names.push_back(root->Children(i)->Caption());
        return names;
    }

    TXdgSandbox Sandbox;
    std::string Work;
    TDialogScript Script;
    TNUXFileDialog* Dialog = nullptr;
};

TEST_F(NUXFileDialogTest, SaveAsksBeforeReplacingTheFinalName)
{
    // With this on, a typed cover turns into cover.png, which exists, so the question appears
    // although the typed name itself matches no file.
    Dialog->SetSaveDialogAutoExt(true);
    UnicodeString question;
    Script.Steps = {[&] {
                        ASSERT_NE(Form(), nullptr);
                        // The folder comes first, then the files by name without regard to case.
                        // The png row leaves out notes.txt.
                        EXPECT_EQ(Listed(), (std::vector<UnicodeString>{u"sub", u"BACK.PNG", u"cover.png"}));
                        Form()->NameEdit()->SetText(u"cover");
                        Headless().TypeKey(VK_RETURN);
                    },
                    [&] {
                        // The question is about cover.png; No is the default.
                        question = Screen->ActiveForm()->Caption();
                        Headless().TypeKey(VK_RETURN);
                    },
                    [&] {
                        ASSERT_NE(Form(), nullptr) << "No keeps the dialog open";
                        Form()->NameEdit()->SetText(u"cover");
                        Headless().TypeKey(VK_RETURN);
                    },
                    [] { DialogButton(u"&Yes")->Click(); }};
    ASSERT_TRUE(Dialog->Execute(true, Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    // The caption was copied during the script because the question box is gone by now.
    EXPECT_EQ(question, u"Save As");
    EXPECT_EQ(Dialog->FileName(), Utf8ToString(Work + "/cover.png"));
    EXPECT_EQ(Dialog->FilterIndex(), 1);

    // A new name is not asked about and gets the row's extension.
    Script.Steps = {[] {
        Form()->NameEdit()->SetText(u"cover.jpg");
        Headless().TypeKey(VK_RETURN);
    }};
    // Next is the position in Steps, so a replaced list has to start from 0 again.
    Script.Next = 0;
    ASSERT_TRUE(Dialog->Execute(true, Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(Dialog->FileName(), Utf8ToString(Work + "/cover.jpg.png"));
}

TEST_F(NUXFileDialogTest, OpenChecksTheFilesAndReturnsEveryChosenOne)
{
    Dialog->SetOptions({ofFileMustExist, ofAllowMultiSelect});
    Script.Steps = {[] {
                        // The file is missing, so Enter opens a message instead of closing the
                        // dialog, and the next step dismisses it.
                        Form()->NameEdit()->SetText(u"missing.png");
                        Headless().TypeKey(VK_RETURN);
                    },
                    [] { Headless().TypeKey(VK_RETURN); }, // "does not exist"
                    [] {
                        ASSERT_NE(Form(), nullptr);
                        // A typed folder is opened, not returned.
                        Form()->NameEdit()->SetText(u"sub");
                        Headless().TypeKey(VK_RETURN);
                    },
                    [&] {
                        EXPECT_EQ(Form()->Folder(), Utf8ToString(Work + "/sub/"));
                        // Several names are typed in quotes with a space between them. Full paths
                        // keep the result independent of sub, the folder shown now.
                        Form()->NameEdit()->SetText(u"\"" + Utf8ToString(Work) + u"/cover.png\" \"" +
                                                    Utf8ToString(Work) + u"/BACK.PNG\"");
                        Headless().TypeKey(VK_RETURN);
                    }};
    ASSERT_TRUE(Dialog->Execute(false, 0));
    EXPECT_FALSE(Script.RanOut);
    ASSERT_EQ(Dialog->Files()->Count(), 2);
    // The files keep the typed order. The list would show BACK.PNG before cover.png.
    EXPECT_EQ(Dialog->Files()->Strings(0), Utf8ToString(Work + "/cover.png"));
    EXPECT_EQ(Dialog->Files()->Strings(1), Utf8ToString(Work + "/BACK.PNG"));
    EXPECT_EQ(Dialog->FileName(), Dialog->Files()->Strings(0));

    // Cancel keeps the name and empties the list.
    Script.Steps = {[] { Headless().TypeKey(VK_ESCAPE); }};
    Script.Next = 0;
    EXPECT_FALSE(Dialog->Execute(false, 0));
    EXPECT_EQ(Dialog->Files()->Count(), 0);
    EXPECT_EQ(Dialog->FileName(), Utf8ToString(Work + "/cover.png"));
}

TEST_F(NUXFileDialogTest, TypingGoesOnWhereItWasWhenTheDialogIsActivatedAgain)
{
    Dialog->SetOptions({ofFileMustExist});
    UnicodeString typed;
    // No step sets the focus, so the text has to reach the name box by itself. Each action is a
    // step of its own, which lets the dialog return to its message loop in between. If activation
    // moved the focus or selected the text, er.png would not end up behind cov.
    Script.Steps = {[] { Headless().CommitText(u"cov"); },
                    [] { Headless().DeactivateProgram(); },
                    [] { Headless().ActivateFromOutside(Form()->Handle()); },
                    [] { Headless().CommitText(u"er.png"); },
                    [&] {
                        // Read before Enter, which closes the form.
                        typed = Form()->NameEdit()->Text();
                        Headless().TypeKey(VK_RETURN);
                    }};
    ASSERT_TRUE(Dialog->Execute(false, 0));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(typed, u"cover.png");
    EXPECT_EQ(Dialog->FileName(), Utf8ToString(Work + "/cover.png"));
}

TEST_F(NUXFileDialogTest, ATypedTildeStartsInTheHomeFolder)
{
    Dialog->SetOptions({ofFileMustExist});
    Script.Steps = {[] {
        Form()->NameEdit()->SetText(u"~/work/cover.png");
        Headless().TypeKey(VK_RETURN);
    }};
    ASSERT_TRUE(Dialog->Execute(false, 0));
    EXPECT_FALSE(Script.RanOut);
    // The result is the full path, not the typed form with the tilde.
    EXPECT_EQ(Dialog->FileName(), Utf8ToString(Work + "/cover.png"));
}

TEST_F(NUXFileDialogTest, TheFilterRowChoosesTheListedFiles)
{
    Script.Steps = {[] {
        EXPECT_EQ(Form()->FilterBox()->Count(), 2);
        // The box counts from 0 while FilterIndex counts from 1, so 1 here is the *.* row. The
        // notifying setter is used because the list must refill in response.
        Form()->FilterBox()->SetItemIndexWithNotify(1, false);
        EXPECT_EQ(Listed(), (std::vector<UnicodeString>{u"sub", u"BACK.PNG", u"cover.png", u"notes.txt"}));
        Headless().TypeKey(VK_ESCAPE);
    }};
    EXPECT_FALSE(Dialog->Execute(false, 0));
    EXPECT_FALSE(Script.RanOut);
}

} // namespace
