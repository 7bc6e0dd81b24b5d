/*
 * Drives a folder tree view and the modal folder browser built on it over real folders in a
 * sandboxed home, and checks captions, paths and the disk itself. A test of a modal dialog queues
 * its steps with Run first and then makes the call that opens the dialog; the idle handler set in
 * SetUp runs the steps while that call waits. The steps copy what they see into locals, which are
 * checked once the dialog is gone. Message boxes are answered by a presenter instead of by steps.
 * Both hooks are application-wide, so TearDown removes them.
 */
#include "version3/Controls/NUX.ShellTreeView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/Registry.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Input.h"
#include "tests/version3/Controls/ControlsTestSupport.h"
#include "version3/Controls/NUX.ShellBrowseDialog.h"

namespace fs = std::filesystem;

namespace v3 {
namespace {

// Under a temporary home: work/skins/{dark,light}, work/.cache, a zip
// archive and a file.
class V3ShellTreeViewTest : public TV3ControlsTest {
protected:
    // Sandbox is a member, so it exists before this runs and Work can be placed below its root.
    // The idle handler keeps a pointer to Script, which ties it to this fixture's lifetime.
    void SetUp() override
    {
        TV3ControlsTest::SetUp();
        MakeHost(400, 500);
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Work = Sandbox.Root + "/home/work";
        fs::create_directories(Work + "/skins/dark/parts");
        fs::create_directories(Work + "/skins/light");
        fs::create_directories(Work + "/.cache");
        std::ofstream(Work + "/skins.zip") << "PK";
        std::ofstream(Work + "/notes.txt") << "x";
    }
    // The idle handler points to Script and the presenter may point to a test's local counter.
    // Both hooks are dropped before those targets can be used from a later test.
    void TearDown() override
    {
        Application->SetOnIdle({});
        TCustomTaskDialog::SetPresenter({});
        TV3ControlsTest::TearDown();
    }
    TNUXShellTreeView* MakeTree()
    {
        auto* tree = New<TNUXShellTreeView>(Host);
        tree->SetParent(Host);
        tree->SetBounds(0, 0, 400, 500);
        Pump();
        return tree;
    }
    // Only queues the steps; they run when the application is idle, so this goes before the call
    // that opens the dialog. The index and the flag are reset because one test may queue several
    // scripts.
    void Run(std::vector<std::function<void()>> ASteps)
    {
        Script.Steps = std::move(ASteps);
        Script.Next = 0;
        Script.RanOut = false;
    }
    // Lists only children that are loaded, so a folder never expanded gives an empty list even if
    // it has sub-folders. A null node gives an empty list too.
    static std::vector<UnicodeString> Captions(TNUXTreeViewNode* ANode)
    {
        std::vector<UnicodeString> captions;
        for (Integer i = 0; ANode && i < ANode->ChildCount(); ++i)
            captions.push_back(ANode->Children(i)->Caption());
        return captions;
    }
    // Writes the user's Explorer setting for hidden files, where the tests use 1 for listed and 0
    // for not listed. A failed assertion leaves just this function, and the calling test goes on.
    static void SetHiddenSetting(DWORD AValue)
    {
        HKEY key = 0;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                                 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        RegSetValueEx(key, u"Hidden", REG_DWORD, reinterpret_cast<const BYTE*>(&AValue), sizeof AValue);
        RegCloseKey(key);
    }
    // Message boxes answer with the button of that result.
    static void AnswerMessageBoxes(TModalResult AResult, Integer* ACount)
    {
        // Installing a presenter replaces the one before it, so a test can change its answer
        // halfway. The counter is held by pointer and has to outlive every box that may still
        // appear.
        TCustomTaskDialog::SetPresenter([AResult, ACount](TCustomTaskDialog* ADialog, HWND) {
            ++*ACount;
            ADialog->SetModalResult(AResult);
            return true;
        });
    }
    // The two parts are simply joined, so ARelative has to begin with a slash.
    UnicodeString Path(const std::string& ARelative) const { return Utf8ToString(Work + ARelative); }

    TXdgSandbox Sandbox;
    std::string Work;
    TDialogScript Script;
};

TEST_F(V3ShellTreeViewTest, SelectingADeepPathLoadsEveryLevelAndListsOnlyFolders)
{
    TNUXShellTreeView* tree = MakeTree();
    ASSERT_EQ(tree->Root()->ChildCount(), 1);
    TNUXTreeViewNode* desktop = tree->Root()->Children(0);
    EXPECT_TRUE(desktop->Expanded());
    EXPECT_EQ(desktop->ChildCount(), 2) << "home and /";
    EXPECT_EQ(static_cast<TNUXShellTreeViewNode*>(desktop)->Path(), u"") << "outside the file system";

    tree->SetBounds(0, 0, 400, 40); // two rows: the selection scrolls
    // The closing slash makes no difference on the way in. On the way out a node's Path has one
    // and the tree's SelectedPath has none.
    tree->SetSelectedPath(Path("/skins/dark/"));
    TNUXShellTreeViewNode* dark = tree->SelectedFolderNode();
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->Caption(), u"dark");
    EXPECT_EQ(dark->Path(), Path("/skins/dark/"));
    EXPECT_EQ(tree->SelectedPath(), Path("/skins/dark"));
    EXPECT_EQ(tree->TopIndex(), dark->VisibleIndex()) << "the selected folder is the first row";
    EXPECT_FALSE(dark->Expanded());
    // The node knows that it could be expanded before its children are read, so HasChildren and
    // ChildCount differ until then.
    EXPECT_TRUE(dark->HasChildren()) << "parts, not loaded yet";
    EXPECT_EQ(dark->ChildCount(), 0);
    TNUXTreeViewNode* work = dark->Parent()->Parent();
    EXPECT_EQ(Captions(work), (std::vector<UnicodeString>{u"skins"})) << "no archive, file or hidden folder";
    EXPECT_EQ(Captions(dark->Parent()), (std::vector<UnicodeString>{u"dark", u"light"}));

    // Expanding is what reads the children from the disk. The folder parts is empty, so it must
    // not offer to expand.
    dark->SetExpanded(true);
    EXPECT_EQ(Captions(dark), (std::vector<UnicodeString>{u"parts"}));
    EXPECT_FALSE(static_cast<TNUXShellTreeViewNode*>(dark->Children(0))->HasChildren());

    // A path that does not exist leaves the selection where it was.
    tree->SetSelectedPath(Path("/skins/none"));
    EXPECT_EQ(tree->Selected(), dark);
}

TEST_F(V3ShellTreeViewTest, FoldersThatDifferOnlyByCaseAreTwoFolders)
{
    fs::create_directories(Work + "/Skins");
    TNUXShellTreeView* tree = MakeTree();
    // Both spellings are selected in turn: a search that ignored case would find the same node
    // twice, and one of the two captions would be wrong.
    tree->SetSelectedPath(Path("/Skins"));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Caption(), u"Skins");
    tree->SetSelectedPath(Path("/skins"));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Caption(), u"skins");
}

TEST_F(V3ShellTreeViewTest, HiddenFoldersFollowTheOptionOrTheUsersSetting)
{
    // With bvDefault the user's setting decides; bvTrue and bvFalse win over it, so their rows use
    // the opposite setting.
    struct {
        TNUXBooleanValue showHidden;
        DWORD setting;
        bool listed;
    } cases[] = {
        {bvDefault, 0, false}, {bvDefault, 1, true}, {bvTrue, 0, true}, {bvFalse, 1, false},
    };
    TNUXShellTreeView* tree = MakeTree();
    for (const auto& c : cases) {
        SetHiddenSetting(c.setting);
        tree->Options()->SetShowHidden(c.showHidden);
        // The second row changes nothing but the user's setting, which is written behind the
        // tree's back, so the tree has to be told to read again.
        tree->Refresh();
        tree->SetSelectedPath(Path("/skins/light"));
        ASSERT_NE(tree->Selected(), nullptr);
        // From light up through skins to work, the folder that holds .cache.
        TNUXTreeViewNode* work = tree->Selected()->Parent()->Parent();
        const bool listed = work->FindChild(u".cache", false) != nullptr;
        EXPECT_EQ(listed, c.listed) << int(c.showHidden) << " " << c.setting;
    }

    // Switching the option reloads the tree and keeps the selected folder.
    tree->Options()->SetShowHidden(bvDefault);
    // Marked, since a new node may take a freed one's address.
    tree->Selected()->SetCaption(u"before");
    // The last row left the user's setting at 1, so .cache is listed under bvDefault as well as
    // bvTrue. The lost mark is therefore what shows that the nodes were made anew.
    tree->Options()->SetShowHidden(bvTrue);
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_NE(tree->Selected()->Caption(), u"before") << "rebuilt";
    EXPECT_EQ(tree->SelectedPath(), Path("/skins/light"));
    EXPECT_NE(tree->Selected()->Parent()->Parent()->FindChild(u".cache", false), nullptr);
}

TEST_F(V3ShellTreeViewTest, NewFoldersTakeTheFirstFreeNumberedName)
{
    TNUXShellTreeView* tree = MakeTree();
    // The new folder goes into the selected one, and a fresh tree has no selection to put it in.
    tree->CreateFolder(u"New Folder");
    EXPECT_FALSE(fs::exists(Work + "/New Folder")) << "nothing without a selection";
    // The desktop is no file-system folder: nothing lands in the current one.
    tree->SetSelected(tree->Root()->Children(0));
    tree->CreateFolder(u"Stray folder");
    EXPECT_FALSE(fs::exists(fs::current_path() / "Stray folder"));

    tree->SetSelectedPath(Path("/skins/light"));
    // The prompt's empty answer is the "New Folder" text.
    Run({[] {
        ASSERT_NE(TDialogScript::Modal<TNUXInputQueryDialog>(), nullptr);
        // Clears the suggested name, so that the empty answer and not the text "Ignored" decides
        // the folder's name.
        TDialogScript::Modal<TNUXInputQueryDialog>()->Edit()->SetText(u"");
        Headless().TypeKey(VK_RETURN);
    }});
    CreateFolderWithPrompt(tree, u"Ignored");
    EXPECT_FALSE(Script.RanOut);
    EXPECT_TRUE(fs::is_directory(Work + "/skins/light/New Folder"));
    EXPECT_EQ(tree->SelectedPath(), Path("/skins/light/New Folder"));

    // Creating a folder also selects it, so light has to be selected again or the next one would
    // be made inside New Folder.
    tree->SetSelectedPath(Path("/skins/light"));
    // The plain name is taken by now, so the number 1 is added; the existing folder is neither
    // reused nor replaced.
    tree->CreateFolder(u"New Folder");
    EXPECT_TRUE(fs::is_directory(Work + "/skins/light/New Folder (1)"));
    EXPECT_EQ(tree->SelectedPath(), Path("/skins/light/New Folder (1)"));
    EXPECT_EQ(Captions(tree->Selected()->Parent()), (std::vector<UnicodeString>{u"New Folder", u"New Folder (1)"}));

    // Cancelling the prompt makes nothing.
    tree->SetSelectedPath(Path("/skins/dark"));
    Run({[] { Headless().TypeKey(VK_ESCAPE); }});
    CreateFolderWithPrompt(tree, u"Other");
    EXPECT_FALSE(fs::exists(Work + "/skins/dark/Other"));
}

TEST_F(V3ShellTreeViewTest, DeleteAsksAndMovesTheFolderToTheTrashOnlyAfterYes)
{
    TNUXShellTreeView* tree = MakeTree();
    tree->SetSelectedPath(Path("/skins/dark"));
    // The Delete key reaches the tree only while the tree has the focus.
    tree->SetFocus();
    Pump();
    Integer asked = 0;
    // The box is counted as well as answered, so a tree that deleted without asking would be
    // noticed even where the outcome looks right.
    AnswerMessageBoxes(mrNo, &asked);
    Headless().TypeKey(VK_DELETE);
    Pump();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::is_directory(Work + "/skins/dark"));

    AnswerMessageBoxes(mrYes, &asked);
    Headless().TypeKey(VK_DELETE);
    Pump();
    // Both presenters add to the same counter, so this is one box for each press of the key.
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(fs::exists(Work + "/skins/dark"));
    // The trash lies within the sandbox, and the folder keeps its name there.
    EXPECT_TRUE(fs::is_directory(Sandbox.Root + "/data/Trash/files/dark"));
    // The deleted folder was the selected one, so its parent is selected to look at what is left.
    tree->SetSelectedPath(Path("/skins"));
    ASSERT_NE(tree->Selected(), nullptr);
    tree->Selected()->SetExpanded(true);
    EXPECT_EQ(Captions(tree->Selected()), (std::vector<UnicodeString>{u"light"})) << "refreshed";

    // F5 reloads: a folder made meanwhile shows.
    fs::create_directories(Work + "/skins/fresh");
    Headless().TypeKey(VK_F1 + 4);
    Pump();
    ASSERT_NE(tree->Selected(), nullptr);
    // The reload makes new nodes, and the children have to be read again before they can be
    // listed.
    tree->Selected()->SetExpanded(true);
    EXPECT_EQ(Captions(tree->Selected()), (std::vector<UnicodeString>{u"fresh", u"light"}));
}

TEST_F(V3ShellTreeViewTest, CheckedFoldersAreCollectedWithTheirSubFoldersWhenNoneWereLoaded)
{
    TNUXShellTreeView* tree = MakeTree();
    tree->OptionsBehavior()->SetShowCheckBoxes(true);
    auto* paths = New<TNUXShellTreePaths>();

    // Nothing checked: the selected folder, with its sub-folders.
    tree->SetSelectedPath(Path("/skins"));
    // With check boxes shown but none checked, the selection stands in for them, and it counts as
    // the whole folder.
    paths->CollectFrom(tree);
    ASSERT_EQ(paths->Count(), 1);
    EXPECT_EQ(paths->Paths(0), Path("/skins/"));
    EXPECT_TRUE(paths->WithSubfolders(0));

    // dark: never expanded; skins: expanded, its sub-folders unchecked.
    tree->SetSelectedPath(Path("/skins/dark"));
    TNUXTreeViewNode* dark = tree->Selected();
    TNUXTreeViewNode* skins = dark->Parent();
    // With the selection gone, the results below can come only from the check marks.
    tree->SetSelected(nullptr);
    dark->SetChecked(true);
    // Collecting starts the list afresh, so the count is 1 again and not 2.
    paths->CollectFrom(tree);
    ASSERT_EQ(paths->Count(), 1);
    EXPECT_EQ(paths->Paths(0), Path("/skins/dark/"));
    EXPECT_TRUE(paths->WithSubfolders(0));

    // Selecting dark loaded the children of skins. With those known and unchecked, a check on
    // skins stands for that folder alone, while dark above was never loaded and so stood for
    // everything in it.
    dark->SetChecked(false);
    skins->SetChecked(true);
    paths->CollectFrom(tree);
    ASSERT_EQ(paths->Count(), 1);
    EXPECT_EQ(paths->Paths(0), Path("/skins/"));
    EXPECT_FALSE(paths->WithSubfolders(0));

    // Applied to a new tree that checks children itself, the folder is
    // checked alone.
    Free(tree);
    tree = MakeTree();
    tree->OptionsBehavior()->SetShowCheckBoxes(true);
    // With this option on, checking a folder would normally check its children, which would turn a
    // folder stored alone into one with sub-folders.
    tree->OptionsBehavior()->SetAutoCheckChildItems(true);
    paths->ApplyTo(tree);
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_TRUE(tree->Selected()->Checked());
    EXPECT_TRUE(tree->Selected()->Expanded());
    EXPECT_FALSE(tree->Selected()->Children(0)->Checked());
    // Applying the paths leaves the option on, although it did not take effect on the folder just
    // checked.
    EXPECT_TRUE(tree->OptionsBehavior()->AutoCheckChildItems());
    // Collecting from the restored tree gives the same flag again, so a list survives the way into
    // a tree and back.
    auto* again = New<TNUXShellTreePaths>();
    again->CollectFrom(tree);
    ASSERT_EQ(again->Count(), 1);
    EXPECT_FALSE(again->WithSubfolders(0));
    Free(again);
    Free(paths);
}

TEST_F(V3ShellTreeViewTest, PathsOverlapWhenOneStartsWithTheOther)
{
    auto* paths = New<TNUXShellTreePaths>();
    // The one stored path that all the cases are compared with.
    paths->Add(u"/home/u/Skins/", true);
    struct {
        const char16_t* path;
        bool overlaps;
    } cases[] = {
        {u"/home/u/", true}, {u"/home/u/skins/dark/", true}, {u"/home/u/Skins/", true}, {u"/home/v/", false},
        {u"/home/u/Sk", true}, {u"/opt/", false},
    };
    // Either path may be the longer one, and case is ignored, so skins/dark/ lies within Skins/.
    // The comparison is by characters and not by whole folder names, which is why /home/u/Sk
    // counts as well.
    for (const auto& c : cases)
        EXPECT_EQ(paths->Overlaps(c.path), c.overlaps) << StringToUtf8(c.path);
    // The copy has to carry the sub-folder flag along with each path.
    auto* copy = New<TNUXShellTreePaths>();
    copy->Assign(paths);
    EXPECT_EQ(copy->Count(), 1);
    EXPECT_TRUE(copy->WithSubfolders(0));
    Free(copy);
    Free(paths);
}

// --- The folder browser -----------------------------------------------------------------

TEST_F(V3ShellTreeViewTest, TheBrowserPicksAFolderWithTheKeyboard)
{
    UnicodeString caption, ok, cancel;
    // editOrBox starts as true, the value that fails, so the check below holds only if the step
    // really looked.
    bool newFolderVisible = false, newFolderEnabled = false, treeActive = false, editOrBox = true;
    TRect bounds;
    Run({[&] {
        auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
        ASSERT_NE(browser, nullptr);
        caption = browser->Caption();
        ok = browser->ButtonOK()->Caption();
        cancel = browser->ButtonCancel()->Caption();
        newFolderVisible = browser->ButtonNewFolder()->Visible();
        newFolderEnabled = browser->ButtonNewFolder()->Enabled();
        treeActive = browser->ActiveControl() == browser->ShellTree();
        editOrBox = browser->PathEdit() || browser->SubFoldersCheckBox();
        bounds = browser->BoundsRect();
        // From "skins" down to its first sub-folder.
        Headless().TypeKey(VK_RIGHT);
        // The first Right expands skins and this one moves to dark, its first child. Return then
        // closes the dialog as OK would.
        Headless().TypeKey(VK_RIGHT);
        Headless().TypeKey(VK_RETURN);
    }});
    // Serves as both the starting folder and the result, which comes back with a closing slash.
    UnicodeString path = Path("/skins");
    ASSERT_TRUE(BrowseForFolder(path, Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(path, Path("/skins/dark/"));
    EXPECT_EQ(caption, u"Browse Folder");
    EXPECT_EQ(ok, u"OK");
    EXPECT_EQ(cancel, u"Cancel");
    EXPECT_TRUE(newFolderVisible);
    EXPECT_TRUE(newFolderEnabled) << "a folder is selected";
    EXPECT_TRUE(treeActive);
    EXPECT_FALSE(editOrBox);
    EXPECT_EQ(bounds.Width(), 360);
    EXPECT_EQ(bounds.Height(), 450);
    EXPECT_FALSE(TNUXShellFolderBrowser::IsOpen());

    // Cancelling returns false and leaves the caller's path as it was, without the added slash.
    Run({[] { Headless().TypeKey(VK_ESCAPE); }});
    path = Path("/skins");
    EXPECT_FALSE(BrowseForFolder(path, Host->Handle()));
    EXPECT_EQ(path, Path("/skins"));
}

TEST_F(V3ShellTreeViewTest, OnlyOneBrowserOpensAndResizedBoundsComeBack)
{
    bool second = true;
    TRect reopened;
    Run({[&] {
             auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
             ASSERT_NE(browser, nullptr);
             UnicodeString other;
             // Called from within the open dialog's own loop. It has to return at once, since a
             // second dialog would wait for steps that cannot run before this one ends.
             second = BrowseForFolder(other, 0);
             // The dialog is then cancelled, so the bounds are remembered whichever way it closes.
             browser->SetBounds(30, 40, 500, 600);
             Headless().TypeKey(VK_ESCAPE);
         },
         [&] {
             auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
             ASSERT_NE(browser, nullptr);
             reopened = browser->BoundsRect();
             browser->SetBounds(30, 40, 360, 450); // for the tests after this one
             Headless().TypeKey(VK_ESCAPE);
         }});
    UnicodeString path = Path("/skins");
    EXPECT_FALSE(BrowseForFolder(path, Host->Handle()));
    EXPECT_FALSE(second) << "while one is open";
    // The second script step belongs to this call; it sees the bounds that the first one left, 30
    // + 500 = 530 and 40 + 600 = 640.
    EXPECT_FALSE(BrowseForFolder(path, Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(reopened, Rect(30, 40, 530, 640));
}

TEST_F(V3ShellTreeViewTest, ThePathEditFollowsTheTreeAndATypedPathIsTheResult)
{
    UnicodeString shown;
    bool newFolderVisible = true, boxChecked = false;
    Run({[&] {
        auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
        ASSERT_NE(browser, nullptr);
        ASSERT_NE(browser->PathEdit(), nullptr);
        ASSERT_NE(browser->SubFoldersCheckBox(), nullptr);
        shown = browser->PathEdit()->Text();
        newFolderVisible = browser->ButtonNewFolder()->Visible();
        boxChecked = browser->SubFoldersCheckBox()->Checked();
        // Committed text goes to the focused control, and with everything selected it replaces the
        // path shown instead of being added to it.
        browser->PathEdit()->SetFocus();
        browser->PathEdit()->SetSelection(0, Integer(browser->PathEdit()->Text().size()));
        // Spaces outside the quotes, as a pasted path may have. The folder is never created, so a
        // typed path is taken without having to exist.
        Headless().CommitText(UnicodeString(u"  \"") + Path("/typed") + u"\" ");
        Headless().TypeKey(VK_RETURN);
    }});
    auto* paths = New<TNUXShellTreePaths>();
    // Goes in as the check box's first state and comes back as its last.
    bool withSubFolders = true;
    ASSERT_TRUE(ShowFolderBrowser(Path("/skins/light"), paths, withSubFolders, sfbWithSubFolders | sfbPathEdit,
                                  Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_EQ(shown, Path("/skins/light/"));
    EXPECT_FALSE(newFolderVisible);
    EXPECT_TRUE(boxChecked);
    ASSERT_EQ(paths->Count(), 1);
    // Unlike a folder picked in the tree, the typed path gets no closing slash.
    EXPECT_EQ(paths->Paths(0), Path("/typed")) << "trimmed, unquoted";
    EXPECT_TRUE(paths->WithSubfolders(0));
    EXPECT_TRUE(withSubFolders);

    // Esc in the path edit cancels; an emptied edit names nothing.
    for (bool escape : {true, false}) {
        // Emptied each time, so that a count of 0 shows the call added nothing.
        paths->Clear();
        Run({[escape] {
            auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
            ASSERT_NE(browser, nullptr);
            browser->PathEdit()->SetFocus();
            browser->PathEdit()->SetText(u"");
            // Return accepts the dialog, but with no path to give the call still reports false,
            // just as Esc does.
            Headless().TypeKey(escape ? VK_ESCAPE : VK_RETURN);
        }});
        EXPECT_FALSE(ShowFolderBrowser(Path("/skins"), paths, withSubFolders, sfbPathEdit, Host->Handle()));
        EXPECT_FALSE(Script.RanOut);
        EXPECT_EQ(paths->Count(), 0);
    }
    Free(paths);
}

TEST_F(V3ShellTreeViewTest, WithCheckBoxesTheBrowserReturnsTheCheckedFolders)
{
    bool autoCheck = true;
    Run({[&] {
        auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
        ASSERT_NE(browser, nullptr);
        // The check box switches the tree's checking of sub-folders.
        browser->SubFoldersCheckBox()->Click();
        autoCheck = browser->ShellTree()->OptionsBehavior()->AutoCheckChildItems();
        TNUXShellTreeView* tree = browser->ShellTree();
        TNUXTreeViewNode* skins = tree->Selected();
        ASSERT_NE(skins, nullptr);
        // The children exist only after this, and they are sorted by name: dark is 0 and light is
        // 1.
        skins->SetExpanded(true);
        skins->Children(1)->SetChecked(true); // light
        Headless().TypeKey(VK_RETURN);
    }});
    auto* paths = New<TNUXShellTreePaths>();
    bool withSubFolders = true;
    ASSERT_TRUE(ShowFolderBrowser(Path("/skins"), paths, withSubFolders, sfbWithSubFolders | sfbCheckBoxes,
                                  Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(autoCheck);
    EXPECT_FALSE(withSubFolders);
    // The folder skins is still selected, but once something is checked the selection no longer
    // counts.
    ASSERT_EQ(paths->Count(), 1);
    EXPECT_EQ(paths->Paths(0), Path("/skins/light/"));
    // The flag follows the tree and not the check box: light was never expanded, so its check
    // stands for the sub-folders too.
    EXPECT_TRUE(paths->WithSubfolders(0));
    Free(paths);
}

} // namespace
} // namespace v3
