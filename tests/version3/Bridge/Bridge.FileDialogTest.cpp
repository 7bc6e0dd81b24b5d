/*
 * Drives the file dialog as a user would, inside a sandboxed folder tree. ExecuteFileDialog runs a
 * modal form and returns only when it closes, so the typing and the look at the form happen in
 * script steps called from the application's idle event. Each test fills the shared request, sets
 * the steps, makes the call and then checks the files and filter index it got back.
 */
#include "version3/Bridge/Bridge.FileDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "NUX/Controls/NUX.UI.Dialogs.File.h"
#include "NUX/Controls/NUX.UI.Editors.ComboBox.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "tests/platform/os/XdgTestSupport.h"
#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/DialogScript.h"
#include "version3/Bridge/Bridge.Desktop.h"

namespace v3 {
namespace {

class V3BridgeFileDialogTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        StartBridgeUnits();
        MakeHost(400, 300);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Work = Sandbox.Root + "/home/work";
        std::filesystem::create_directories(Work + "/other");
        std::ofstream(Work + "/cover.png") << "x";
        Request.Filter = u"Pictures|*.png|All files|*.*";
        // Rows count from 1 in the request, so 2 means "All files"; the form's box counts from 0
        // and shows it as item 1.
        Request.FilterIndex = 2;
        Request.Owner = Host->Handle();
    }
    void TearDown() override
    {
        // The event points at the Script member, so it is taken off before the fixture goes away.
        Application->SetOnIdle({});
        THostFormTest::TearDown();
        StopUnits();
    }
    static ::TNUXFileDialogForm* Form() { return TDialogScript::Modal<::TNUXFileDialogForm>(); }

    TXdgSandbox Sandbox;
    std::string Work;
    TDialogScript Script;
    TFileDialogRequest Request;
    std::vector<UnicodeString> Files;
    Integer FilterIndex = -1;
};

TEST_F(V3BridgeFileDialogTest, TheWindowShowsWhatWasAskedAndAnswersTheTypedName)
{
    Request.Title = u"Export Skin";
    Request.InitialDir = Utf8ToString(Work);
    // The folder here differs from InitialDir on purpose, so the checks tell which of the two
    // wins.
    Request.FileName = u"/elsewhere/draft";
    Request.SaveDialog = true;
    UnicodeString caption, folder, name;
    Integer shownFilter = -1;
    Script.Steps = {[&] {
        ASSERT_NE(Form(), nullptr);
        caption = Form()->Caption();
        folder = Form()->Folder();
        name = Form()->NameEdit()->Text();
        shownFilter = Form()->FilterBox()->ItemIndex();
        // The caret goes behind the preset name first, so the typed 2 makes draft2 instead of
        // landing elsewhere or replacing the name.
        Headless().TypeKey(VK_END);
        Headless().CommitText(u"2");
        Headless().TypeKey(VK_RETURN);
    }};
    ASSERT_TRUE(ExecuteFileDialog(Request, Files, FilterIndex));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(caption, u"Export Skin");
    EXPECT_EQ(folder, Utf8ToString(Work + "/")) << "InitialDir names the folder";
    EXPECT_EQ(name, u"draft") << "the file name's name part";
    EXPECT_EQ(shownFilter, 1) << "the second filter row";
    EXPECT_EQ(Files, std::vector<UnicodeString>{Utf8ToString(Work + "/draft2")})
        << "no extension put in: the caller has its own rule";
    EXPECT_EQ(FilterIndex, 2);
}

TEST_F(V3BridgeFileDialogTest, OpenPicksAnExistingFileAndCancelAnswersNothing)
{
    Request.InitialDir = Utf8ToString(Work);
    // Each option is a bit at the position of its enum value.
    Request.Options = 1u << Integer(::ofFileMustExist);
    Script.Steps = {[] {
        Headless().CommitText(u"cover.png");
        Headless().TypeKey(VK_RETURN);
    }};
    ASSERT_TRUE(ExecuteFileDialog(Request, Files, FilterIndex));
    EXPECT_EQ(Files, std::vector<UnicodeString>{Utf8ToString(Work + "/cover.png")});

    Script.Steps = {[] { Headless().TypeKey(VK_ESCAPE); }};
    // The step counter goes back to 0, or the script would look for a step after the one already
    // run. Files still holds cover.png here, so the later check shows that a cancel empties it.
    Script.Next = 0;
    FilterIndex = -1;
    EXPECT_FALSE(ExecuteFileDialog(Request, Files, FilterIndex));
    EXPECT_TRUE(Files.empty());
    EXPECT_EQ(FilterIndex, -1);
}

} // namespace
} // namespace v3
