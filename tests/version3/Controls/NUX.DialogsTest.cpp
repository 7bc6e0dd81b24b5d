/*
 * Checks the file dialog's naming rules directly, then drives the save dialog and the text and
 * integer input dialogs with simulated keys. The dialogs are modal, so Run arms a script first and
 * the idle event plays its steps while Execute or InputQuery is blocking. Steps copy what they see
 * into locals of the test, because the dialog can no longer be asked once the call has returned.
 */
#include "version3/Controls/NUX.Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/win/Input.h"
#include "platform/win/WindowTree.h"
#include "tests/version3/Controls/ControlsTestSupport.h"

namespace v3 {
namespace {

// Description and masks alternate, so filter index 1 is *.ovk3 and index 2 is *.*; the index
// counts from one.
const UnicodeString SkinFilter = u"Skins (*.ovk3)|*.ovk3|All files|*.*";

TEST(V3FileDialogRulesTest, SavedNamesGetTheExtensionOfTheChosenFilter)
{
    // An extension already matching the chosen filter is not doubled but takes the filter's
    // spelling, so .OVK3 becomes .ovk3. A dot in a folder name, as in /w.d/skin, does not count as
    // an extension. Indexes 0 and 3 lie outside the two filters and leave the name as it is.
    const struct {
        Integer Index;
        const char16_t* Name;
        const char16_t* Saved;
    } cases[] = {
        {1, u"/w/skin", u"/w/skin.ovk3"},
        {1, u"/w/skin.txt", u"/w/skin.txt.ovk3"}, // .txt is no mask of the filter
        {1, u"/w/skin.OVK3", u"/w/skin.ovk3"},
        {1, u"/w.d/skin", u"/w.d/skin.ovk3"},
        {0, u"/w/skin", u"/w/skin"},
        {3, u"/w/skin", u"/w/skin"},
        {2, u"/w/skin", u"/w/skin"}, // "*.*" names no extension
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileDialogAutoExt(SkinFilter, c.Index, c.Name), c.Saved) << c.Index << " " << StringToUtf8(c.Name);
}

TEST(V3FileDialogRulesTest, ASaveDialogKnowsEveryMaskWithoutItsStar)
{
    auto* dialog = New<TNUXFileDialog>(nullptr);
    // The semicolon at the end must not add an empty extension to the list.
    dialog->SetFilter(u"Bitmaps|*.bmp|Pictures|*.png;*.jpg;");
    auto* save = New<TNUXFileDialogVistaStyleWrapper>(dialog, HWND(0), true);
    auto* open = New<TNUXFileDialogVistaStyleWrapper>(dialog, HWND(0), false);
    EXPECT_EQ(save->DefaultExt(), u"bmp;png;jpg");
    EXPECT_EQ(open->DefaultExt(), u"");
    // Both wrappers were made on the dialog, so they are freed before it.
    Free(save);
    Free(open);
    dialog->SetInitialDir(u"/tmp");
    // A file name that carries its own folder overrides the initial directory, which then reads as
    // empty.
    dialog->SetFileName(u"/srv/a.ovk3");
    EXPECT_EQ(dialog->InitialDir(), u"");
    Free(dialog);
}

class V3DialogsTest : public TV3ControlsTest {
protected:
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 300);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        TV3ControlsTest::TearDown();
    }
    static TNUXInputQueryDialog* Query() { return TDialogScript::Modal<TNUXInputQueryDialog>(); }
    // Resets the position and the RanOut flag along with the steps, so one test can open several
    // dialogs in turn and judge each run by itself.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }

    TDialogScript Script;
};

TEST_F(V3DialogsTest, SavingAppendsTheFilterExtensionAndCancelKeepsTheName)
{
    TXdgSandbox sandbox;
    const std::string work = sandbox.Root + "/home/work";
    std::filesystem::create_directories(work);
    auto* dialog = New<TNUXFileDialog>(Host);
    dialog->SetFilter(SkinFilter);
    dialog->SetFilterIndex(1);
    dialog->SetSaveDialogAutoExt(true);
    dialog->SetInitialDir(Utf8ToString(work));
    // The first name becomes skin.ovk3; the second becomes skin.txt.ovk3, because .txt is not a
    // mask of the chosen filter.
    for (const char16_t* typed : {u"skin", u"skin.txt"}) {
        Run({[typed] {
            Headless().CommitText(typed);
            Headless().TypeKey(VK_RETURN);
        }});
        ASSERT_TRUE(dialog->Execute(true, Host->Handle()));
        EXPECT_FALSE(Script.RanOut);
        EXPECT_EQ(dialog->FileName(), Utf8ToString(work + "/") + typed + u".ovk3");
        EXPECT_EQ(dialog->Files()->Count(), 1);
        // A full file name set on the dialog clears the initial directory, so it is given again
        // before the next round.
        dialog->SetInitialDir(Utf8ToString(work));
    }

    const UnicodeString before = dialog->FileName();
    Run({[] { Headless().TypeKey(VK_ESCAPE); }});
    EXPECT_FALSE(dialog->Execute(true, Host->Handle()));
    EXPECT_EQ(dialog->FileName(), before);
}

TEST_F(V3DialogsTest, TheInputDialogIsLaidOutAndAnswersByKeys)
{
    TRect client, edit, ok, cancel, prompt;
    UnicodeString okCaption, cancelCaption, caption, promptText;
    TCursor cancelCursor = crDefault;
    bool editActive = false;
    UnicodeString value = u"old";
    Run({[&] {
        ASSERT_NE(Query(), nullptr);
        TNUXInputQueryDialog* q = Query();
        client = q->ClientRect();
        edit = q->Edit()->BoundsRect();
        ok = q->ButtonOK()->BoundsRect();
        cancel = q->ButtonCancel()->BoundsRect();
        prompt = q->Prompt()->BoundsRect();
        okCaption = q->ButtonOK()->Caption();
        cancelCaption = q->ButtonCancel()->Caption();
        cancelCursor = q->ButtonCancel()->Cursor();
        caption = q->Caption();
        promptText = q->Prompt()->Caption();
        TWinControl* active = q->ActiveControl();
        // The focus may sit on a child control inside the edit, which counts as the edit being
        // active.
        editActive = active && (active == q->Edit() || active->Parent() == q->Edit());
        // All of the text is selected: typing replaces it.
        Headless().CommitText(u"new name");
        Headless().TypeKey(VK_RETURN);
    }});
    ASSERT_TRUE(InputQuery(u"Rename", u"Name:", value, Host));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(value, u"new name");
    EXPECT_EQ(client, Rect(0, 0, 335, 90));
    EXPECT_EQ(edit.Left, 10);
    EXPECT_EQ(edit.Top, 25);
    EXPECT_EQ(edit.Right, 328);
    EXPECT_EQ(ok, Rect(74, 55, 170, 80));
    EXPECT_EQ(cancel, Rect(184, 55, 280, 80));
    EXPECT_EQ(prompt.Left, 10);
    EXPECT_EQ(prompt.Top, 10);
    EXPECT_EQ(okCaption, u"OK");
    EXPECT_EQ(cancelCaption, u"Cancel");
    EXPECT_EQ(cancelCursor, crHandPoint);
    EXPECT_EQ(caption, u"Rename");
    EXPECT_EQ(promptText, u"Name:");
    EXPECT_TRUE(editActive);

    Run({[] {
        Headless().CommitText(u"dropped");
        Headless().TypeKey(VK_ESCAPE);
    }});
    EXPECT_FALSE(InputQuery(u"Rename", u"Name:", value, Host));
    EXPECT_EQ(value, u"new name") << "Esc keeps the text";

    // Ctrl+Enter confirms too; a given selection is kept.
    Run({[] {
        Headless().CommitText(u"X");
        Headless().PressKey(VK_CONTROL);
        Headless().TypeKey(VK_RETURN);
        Headless().ReleaseKey(VK_CONTROL);
    }});
    // The selection starts at 4 and is 4 long, which covers "name" in "new name"; the typed X
    // replaces just that and leaves "new X".
    ASSERT_TRUE(InputQuery(u"Rename", u"Name:", value, 4, 4, Host));
    EXPECT_EQ(value, u"new X");
}

TEST_F(V3DialogsTest, TheIntegerInputTakesDigitsAndReadsAClearedTextAsZero)
{
    Integer value = 42;
    Run({[] {
        // The 7 replaces the selected 42, and the x that follows is dropped, so Enter confirms 7.
        Headless().TypeKey('7', u"7");
        Headless().TypeKey('A', u"x");
        Headless().TypeKey(VK_RETURN);
    }});
    ASSERT_TRUE(InputQueryInteger(u"Size", u"Pixels:", value, Host));
    EXPECT_EQ(value, 7) << "the number was selected, letters are refused";

    // Owned by a control, the dialog stands over that control's form.
    auto* field = New<TNUXEdit>(Host);
    field->SetParent(Host);
    HWND ownerWindow = 0;
    Run({[&] {
        ownerWindow = GetWindow(Query()->Handle(), GW_OWNER);
        // The dialog opens with the 7 from the first run selected; Delete empties the text, and an
        // empty text is confirmed as 0 rather than refused.
        Headless().TypeKey(VK_DELETE);
        Headless().TypeKey(VK_RETURN);
    }});
    ASSERT_TRUE(InputQueryInteger(u"Size", u"Pixels:", value, field));
    EXPECT_EQ(value, 0);
    // The owner passed in was the edit field, yet the window owning the dialog is that of the form
    // holding the field.
    EXPECT_EQ(ownerWindow, Host->Handle());
}

} // namespace
} // namespace v3
