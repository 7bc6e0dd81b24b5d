/*
 * Runs the file dialog, the message box and the colour dialog modally and answers them from a
 * script. Execute blocks until the dialog closes, so a test hands its steps to Run beforehand, and
 * the application's idle event works through them while the dialog is up. The steps send keys and
 * clicks or call the modal form directly, and the last one has to close it. The files listed are
 * real ones, written to a test folder in SetUp.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/os/Files.h"
#include "platform/win/Input.h"
#include "platform/win/MessageBoxFlags.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestFolder.h"
#include "tests/version2/Toolkit/DrelvoToolkitTestSupport.h"
#include "version2/Toolkit/DrelvoDialogs.h"
#include "version2/Toolkit/MyDialogs.h"

namespace v2 {
namespace {

// The version class forced, so that either wrapper runs.
class TVersionedFileDialog : public TMyFileDialog {
public:
    TVersionedFileDialog(TComponent* AOwner, TWindowsVersion AVersion) : TMyFileDialog(AOwner), FVersion(AVersion) {}
    // The dialog picks its wrapper by this answer, so the tests can run either one on the same
    // machine.
    TWindowsVersion WindowsVersion() const override { return FVersion; }

private:
    TWindowsVersion FVersion;
};

class V2DrelvoDialogsTest : public TDrelvoToolkitTest {
protected:
    void SetUp() override
    {
        TDrelvoToolkitTest::SetUp();
        StartUnits({&DrelvoDialogsUnit});
        MakeHost(400, 300);
        // Connects the script to the idle event. Without this, Execute would wait for input that
        // nobody gives.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        // The folder "sub" stays empty. The hidden picture matches the *.png mask, so only the
        // rule for dot files can keep it out of the list.
        std::filesystem::create_directories(Folder.Native("sub"));
        for (const char* name : {"a.png", "b.png", "c.png", "notes.txt", ".hidden.png"})
            std::ofstream(Folder.Native(name)) << "x";
    }
    void TearDown() override
    {
        // Disconnects the script before the base class tears down, since the handler points into
        // this fixture and the application object can outlive it.
        Application->SetOnIdle({});
        TDrelvoToolkitTest::TearDown();
    }
    // Call it before every Execute. It starts again at the first step and clears RanOut, so one
    // test can run several scripts in turn.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }
    // The file dialog that is modal now. Steps check it for null before they use it, since another
    // form may be in front or none at all.
    static TMyFileDialogForm* Form() { return TDialogScript::Modal<TMyFileDialogForm>(); }
    // Collects the first column in the order shown, so that a comparison covers sorting as well as
    // filtering. It needs an open file dialog.
    static std::vector<UnicodeString> Listed()
    {
        std::vector<UnicodeString> names;
        for (Integer i = 0; i < Form()->FileList()->ItemCount(); ++i)
            names.push_back(Form()->FileList()->GetItem(i)->GetText(0));
        return names;
    }
    // Typed at a person's pace, then Enter.
    static void TypeName(const UnicodeString& AText)
    {
        ASSERT_NE(Form(), nullptr);
        Form()->NameEdit()->SetFocus();
        // Selects the offered name, so that the first typed character replaces it.
        Form()->NameEdit()->SelectAll();
        for (char16_t ch : AText) {
            // A key press needs a virtual key code besides its character: 'a' to 'z' take the code
            // of the capital, so 'a' gives 'A', the full stop has its own code, and other
            // characters pass as they are.
            const UINT key = ch >= u'a' && ch <= u'z' ? UINT(ch - u'a' + 'A') : ch == u'.' ? VK_OEM_PERIOD : UINT(ch);
            Headless().TypeKey(key, UnicodeString(1, ch));
            Pump();
        }
        Headless().TypeKey(VK_RETURN);
    }
    // Looks only at the form's direct children and returns the first button with exactly this
    // caption, or null if there is none.
    static TDrelvoButton* ButtonOf(TWinControl* AForm, const UnicodeString& ACaption)
    {
        for (Integer i = 0; i < AForm->ControlCount(); ++i)
            if (auto* button = dynamic_cast<TDrelvoButton*>(AForm->Controls(i)); button && button->Caption() == ACaption)
                return button;
        return nullptr;
    }
    TVersionedFileDialog* MakeDialog(TWindowsVersion AVersion)
    {
        auto* dialog = New<TVersionedFileDialog>(Host, AVersion);
        // The filter is made of pairs of a name and its masks. The first masks end in a stray
        // semicolon, and "odd" has no masks, so parsing has to cope with both.
        dialog->SetFilter(u"Pictures (*.png)|*.png;|All files|*.*;|odd");
        // The index counts from 1, so this is the pictures row.
        dialog->SetFilterIndex(1);
        dialog->SetInitialDir(Folder.Dir());
        return dialog;
    }

    TTestFolder Folder{"v2dialogs"};
    TDialogScript Script;
};

// Both wrappers: the common dialog below Vista's class, the item dialog at 7.
class V2MyFileDialogTest : public V2DrelvoDialogsTest, public testing::WithParamInterface<TWindowsVersion> {};

TEST_P(V2MyFileDialogTest, ThreeChosenFilesGiveThreeFullPaths)
{
    TMyFileDialog* dialog = MakeDialog(GetParam());
    dialog->SetOptions({ofAllowMultiSelect, ofFileMustExist});
    Run({[] {
        ASSERT_NE(Form(), nullptr);
        EXPECT_EQ(Listed(), (std::vector<UnicodeString>{u"sub", u"a.png", u"b.png", u"c.png"}))
            << "folders first, dot files hidden, the row's masks";
        EXPECT_EQ(Form()->FilterBox()->Items()->Count(), 2) << "the odd trailing part is dropped";
        // Several names go into the one field, each in its own quotes.
        Form()->NameEdit()->SetText(u"\"a.png\" \"b.png\" \"c.png\"");
        Headless().TypeKey(VK_RETURN);
    }});
    ASSERT_TRUE(dialog->Execute(Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    ASSERT_EQ(dialog->Files()->Count(), 3);
    // The files keep the order in which they were typed: 0, 1 and 2 give a.png, b.png and c.png.
    for (Integer i = 0; i < 3; ++i)
        EXPECT_EQ(dialog->Files()->GetString(i), Folder.Path(std::string(1, char('a' + i)) + ".png"));
    EXPECT_EQ(dialog->FileName(), Folder.Path("a.png"));
    EXPECT_EQ(dialog->FilterIndex(), 1);

    // One file is one full path; the filter row the user ended on comes back.
    Run({[] {
        // The list box counts rows from 0, so row 1 is "All files", and it comes back below as
        // FilterIndex 2. That row is needed for notes.txt, which *.png does not list.
        Form()->FilterBox()->SelectFromList(1);
        TypeName(u"notes.txt");
    }});
    ASSERT_TRUE(dialog->Execute(Host->Handle()));
    ASSERT_EQ(dialog->Files()->Count(), 1);
    EXPECT_EQ(dialog->FileName(), Folder.Path("notes.txt"));
    EXPECT_EQ(dialog->FilterIndex(), 2);
}

TEST_P(V2MyFileDialogTest, ACancelLeavesNoFileNameAndTheFolderStays)
{
    TMyFileDialog* dialog = MakeDialog(GetParam());
    dialog->SetFileName(Folder.Path("a.png"));
    const UnicodeString before = GetCurrentDir();
    UnicodeString offered;
    Run({[&] {
        ASSERT_NE(Form(), nullptr);
        offered = Form()->NameEdit()->Text();
        // Changes the current folder while the dialog is open, as browsing could. Execute has to
        // put the old one back even when it is cancelled.
        SetCurrentDir(u"/");
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(dialog->Execute(Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    // Only the name is offered; the folder part of the path is taken off.
    EXPECT_EQ(offered, u"a.png");
    // A cancel also clears the name that was set before Execute, so a caller cannot take it for a
    // choice.
    EXPECT_EQ(dialog->FileName(), u"");
    EXPECT_EQ(dialog->Files()->Count(), 0);
    EXPECT_EQ(GetCurrentDir(), before);

    // With IgnoryFileNameOnExecute the name is not offered.
    dialog->SetFileName(Folder.Path("a.png"));
    dialog->IgnoryFileNameOnExecute = true;
    Run({[&] {
        offered = Form()->NameEdit()->Text();
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(dialog->Execute(Host->Handle()));
    EXPECT_EQ(offered, u"");
}

TEST_P(V2MyFileDialogTest, AnEmptyFilterListsEveryFileWithoutATypeList)
{
    TMyFileDialog* dialog = MakeDialog(GetParam());
    dialog->SetFilter(u"");
    dialog->SetOptions({ofForceShowHidden});
    bool typesEnabled = true;
    Run({[&] {
        ASSERT_NE(Form(), nullptr);
        EXPECT_EQ(Listed(), (std::vector<UnicodeString>{u"sub", u".hidden.png", u"a.png", u"b.png", u"c.png",
                                                        u"notes.txt"}));
        typesEnabled = Form()->FilterBox()->Enabled();
        EXPECT_EQ(Form()->FilterBox()->Items()->Count(), 0);
        // Typing a folder's name goes into that folder and leaves the dialog open, so a second
        // step is needed to close it.
        TypeName(u"sub");
    },
         [] {
             ASSERT_NE(Form(), nullptr) << "a typed folder is opened";
             EXPECT_EQ(Listed(), std::vector<UnicodeString>{});
             Headless().TypeKey(VK_ESCAPE);
         }});
    EXPECT_FALSE(dialog->Execute(Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(typesEnabled);
}

// Runs each test of the parameterised suite twice, once for each wrapper.
INSTANTIATE_TEST_SUITE_P(Wrappers, V2MyFileDialogTest, testing::Values(wvXP, wv7));

TEST_F(V2DrelvoDialogsTest, NoSecondExecuteWhileOneRuns)
{
    TMyFileDialog* dialog = MakeDialog(wv7);
    // Starts as true, so the check at the end also fails if the step never ran.
    bool nested = true;
    Run({[&] {
        // The outer Execute is still on the stack here; the inner call has to return false at once
        // instead of opening a second dialog.
        nested = dialog->Execute(Host->Handle());
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(dialog->Execute(Host->Handle()));
    EXPECT_FALSE(nested);
}

TEST_F(V2DrelvoDialogsTest, TheCommonDialogRecordCarriesTheOptions)
{
    TMyFileDialog* dialog = MakeDialog(wvXP);
    dialog->SetOptions({ofOverwritePrompt, ofAllowMultiSelect});
    // The wrapper is built directly, so its record can be read without showing a dialog.
    auto* wrapper = New<TMyFileDialogWrapper>(HWND(0), dialog);
    const OPENFILENAMEW& record = wrapper->Record();
    EXPECT_EQ(record.lStructSize, 88u);
    // The hook and explorer flags are there although no option asked for them; the other two come
    // from the options set above.
    EXPECT_EQ(record.Flags, OFN_ENABLEHOOK | OFN_OVERWRITEPROMPT | OFN_ALLOWMULTISELECT | OFN_EXPLORER);
    // The buffer is counted in characters: 65535 / 2 is 32767, less 2 gives 32765.
    EXPECT_EQ(record.nMaxFile, 65535u / 2 - 2);
    // The bars of the filter become null characters. Both strings are built with an explicit
    // length of 20, since a plain one would end at the first null, after 16 characters.
    EXPECT_EQ(UnicodeString(record.lpstrFilter, 20), UnicodeString(u"Pictures (*.png)\0*.png;", 20));
    Free(wrapper);
    EXPECT_EQ(ItemDialogOptions({ofHideReadOnly, ofEnableSizing, ofFileMustExist}), FOS_FILEMUSTEXIST)
        << "options without an item-dialog bit set nothing there";
}

TEST_F(V2DrelvoDialogsTest, SavingOverAFileAsksFirst)
{
    TMyFileDialog* dialog = MakeDialog(wv7);
    dialog->SaveDialog = true;
    dialog->SetOptions({ofOverwritePrompt});
    UnicodeString question;
    // Four steps for one Execute: type the name, answer No with Enter, enter the name again,
    // answer Yes.
    Run({[] { TypeName(u"a.png"); },
         [&] {
             auto* box = TDialogScript::Modal<TMyMessageForm>();
             ASSERT_NE(box, nullptr);
             question = box->TextLabel()->Caption();
             EXPECT_EQ(box->DefaultButton(), box->Buttons()[1]) << "No is the default";
             Headless().TypeKey(VK_RETURN);
         },
         [] {
             ASSERT_NE(Form(), nullptr) << "No keeps the dialog open";
             // The dialog is still open after No, so the same name is entered again to bring up a
             // second question.
             Form()->NameEdit()->SetText(u"a.png");
             Headless().TypeKey(VK_RETURN);
         },
         [] {
             auto* box = TDialogScript::Modal<TMyMessageForm>();
             ASSERT_NE(box, nullptr);
             // The first button is Yes, which lets the dialog close with the file.
             box->Buttons()[0]->Click();
         }});
    ASSERT_TRUE(dialog->Execute(Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(question, u"\"a.png\" already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialog->FileName(), Folder.Path("a.png"));
}

TEST_F(V2DrelvoDialogsTest, MessageBoxesAndTheColourDialogAreOurForms)
{
    UnicodeString caption;
    Run({[&] {
        auto* box = TDialogScript::Modal<TMyMessageForm>();
        ASSERT_NE(box, nullptr);
        caption = box->Caption();
        ASSERT_EQ(box->Buttons().size(), 3u);
        EXPECT_EQ(box->Buttons()[0]->Caption(), u"Yes");
        // The third button is Cancel, so the call must return IDCANCEL.
        box->Buttons()[2]->Click();
    }});
    EXPECT_EQ(MessageBoxW(Host->Handle(), u"Save the skin?", u"", MB_YESNOCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(caption, u"Confirm");

    auto* colors = New<TColorDialog>(Host);
    colors->SetColor(TColor(0x0000FF));
    colors->CustomColors()[2] = 0x00FF00;
    Run({[] {
        auto* form = TDialogScript::Modal<TMyColorDialogForm>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->Editor()->ColorValue(), TColor(0x0000FF));
        // Cell 2 is the custom colour set above. The click lands 10 pixels inside it and replaces
        // the red that the dialog started with.
        const TRect cell = form->CustomColors()->Colors()->GetItem(2)->CellRect;
        Headless().Click(ToPOINT(form->CustomColors()->ClientToScreen({cell.Left + 10, cell.Top + 10})));
        Pump();
        EXPECT_EQ(form->Editor()->ColorValue(), TColor(0x00FF00)) << "a custom colour is picked";
        // The hex field takes red, green, blue, so 123456 comes back as RGB(0x12, 0x34, 0x56),
        // which as a TColor is 0x563412.
        form->Editor()->HexEdit()->SetText(u"123456");
        TDrelvoButton* ok = ButtonOf(form, u"OK");
        ASSERT_NE(ok, nullptr);
        Headless().Click(ToPOINT(ok->ClientToScreen({10, 10})));
    }});
    ASSERT_TRUE(colors->Execute(Host->Handle()));
    EXPECT_EQ(colors->Color(), TColor(RGB(0x12, 0x34, 0x56)));
}

} // namespace
} // namespace v2
