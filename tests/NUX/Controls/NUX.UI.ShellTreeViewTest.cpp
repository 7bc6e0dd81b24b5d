/*
 * Runs the shell folder tree, its path list and the folder browse dialogs against real directories
 * in a sandbox. The fixture creates a work folder with skins/dark, skins/light and a hidden
 * .cache, and each test builds its tree after adding the folders it needs. Dialogs block their
 * caller, so a test fills Script with steps before it opens one, and the application's idle event
 * runs them while the dialog is up. Results are then checked both in the tree's nodes and on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NUX/Base/NUX.Utils.Registry.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.Editors.Text.h"
#include "NUX/Controls/NUX.UI.ShellBrowseDialog.h"
#include "NUX/Controls/NUX.UI.TreeList.SubClass.ViewInfo.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/win/Input.h"
#include "tests/NUX/Controls/DialogTestSupport.h"
#include "tests/platform/os/XdgTestSupport.h"

namespace fs = std::filesystem;

namespace {

class NUXShellTreeViewTest : public TNUXUITest {
protected:
    void SetUp() override
    {
        TNUXUITest::SetUp();
        StartUnits({&NUXUtilsShellUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit, &NUXUIButtonsUnit, &NUXUIDialogsUnit});
        MakeHost(400, 500);
        // The idle event keeps the address of Script, which is why TearDown clears it while the
        // fixture still exists.
        Application->SetOnIdle(TIdleEvent(&Script, &TDialogScript::Idle));
        Work = Sandbox.Root + "/home/work";
        fs::create_directories(Work + "/skins/dark");
        fs::create_directories(Work + "/skins/light");
        fs::create_directories(Work + "/.cache");
    }
    void TearDown() override
    {
        Application->SetOnIdle({});
        TNUXUITest::TearDown();
    }
    TNUXShellTreeView* MakeTree()
    {
        auto* tree = New<TNUXShellTreeView>(Host);
        tree->SetParent(Host);
        tree->SetBounds(0, 0, 400, 500);
        Pump();
        return tree;
    }
    // Reading the children is enough to load a folder that has not been expanded, so this helper
    // changes the tree's state. A null node gives an empty list.
    static std::vector<UnicodeString> ChildTexts(TNUXTreeListNode* ANode)
    {
        std::vector<UnicodeString> texts;
        for (Integer i = 0; ANode && i < ANode->ChildrenCount(); ++i)
            texts.push_back(ANode->Children(i)->Caption());
        return texts;
    }
    // Writes the Explorer value that decides whether hidden folders are shown; 1 shows them. The
    // key is created if it is not there yet.
    static void SetHiddenSetting(DWORD AValue)
    {
        HKEY key = RegKeyOpenWrite(HKEY_CURRENT_USER,
                                   u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced", true);
        RegSetValueEx(key, u"Hidden", REG_DWORD, reinterpret_cast<const BYTE*>(&AValue), sizeof AValue);
        RegKeyClose(key);
    }

    TXdgSandbox Sandbox;
    std::string Work;
    TDialogScript Script;
};

TEST_F(NUXShellTreeViewTest, TheDesktopHoldsHomeAndRootAndFoldersLoadWhenReached)
{
    TNUXShellTreeView* tree = MakeTree();
    tree->RootNode()->ChildrenNeeded();
    ASSERT_EQ(tree->RootNode()->ChildrenCount(), 1);
    TNUXTreeListNode* desktop = tree->RootNode()->Children(0);
    EXPECT_TRUE(desktop->Expanded());
    EXPECT_EQ(desktop->ChildrenCount(), 2) << "home and /";

    // The path may be given with a closing slash. SelectedPath then returns it without one, while
    // GetFullPath keeps the slash on a folder.
    tree->SetSelectedPath(Utf8ToString(Work + "/skins/"));
    TNUXTreeListNode* skins = tree->FocusedNode();
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(skins->Caption(), u"skins");
    EXPECT_EQ(tree->SelectedPath(), Utf8ToString(Work + "/skins"));
    EXPECT_EQ(tree->GetFullPath(skins), Utf8ToString(Work + "/skins/"));
    EXPECT_TRUE(skins->HasChildren());
    EXPECT_FALSE(skins->SubNodes()) << "not loaded before it is expanded";
    EXPECT_EQ(ChildTexts(skins), (std::vector<UnicodeString>{u"dark", u"light"}));
    EXPECT_EQ(skins->Children(0)->ImageIndex(), 0) << "the folder picture";

    // A path that does not exist leaves the focus where it was.
    tree->SetSelectedPath(Utf8ToString(Work + "/missing"));
    EXPECT_EQ(tree->FocusedNode(), skins);
}

TEST_F(NUXShellTreeViewTest, ExpandingAFolderLeavesTheViewWhereTheUserScrolledIt)
{
    // Forty folders, zone100 to zone139, make the list taller than the view. The numbers all have
    // three digits, so zone139 sorts last and selecting it has to scroll.
    for (int i = 0; i < 40; ++i)
        fs::create_directories(Work + "/zone" + std::to_string(100 + i));
    TNUXShellTreeView* tree = MakeTree();
    tree->SetSelectedPath(Utf8ToString(Work + "/zone139"));
    TNUXTreeListNode* work = tree->FocusedNode()->Parent();
    Pump();
    ASSERT_GT(tree->SubClass()->ViewPortY(), 0) << "the focused folder is scrolled to";
    // Scrolls back to the top while the focus stays on zone139, now out of view. Expanding another
    // folder must not bring the view back to it.
    tree->SubClass()->SetViewPortY(0);
    Pump();

    // A click on the expand button of "skins", the first child of the work folder.
    TNUXTreeListNode* skins = work->Children(0);
    ASSERT_EQ(skins->Caption(), u"skins");
    ASSERT_FALSE(skins->Expanded());
    TNUXTreeListSubClassContentViewInfo* content = tree->SubClass()->ContentViewInfo();
    TNUXTreeListSubClassBaseContentCell* cell = content->FindCell(skins);
    ASSERT_NE(cell, nullptr);
    TNUXTreeListSubClassContentNodeCellViewInfo* row = content->NodeViewInfo();
    // The row's view info must be set up for this node and height before its rectangles mean
    // anything. The button rectangle is relative to the row, so the cell's corner is added before
    // the centre is turned into screen coordinates.
    row->Initialize(skins, cell->Height());
    const TRect button = row->ExpandButtonRect();
    const TPoint at = tree->ClientToScreen(
        TPoint{cell->Bounds().Left + (button.Left + button.Right) / 2, cell->Bounds().Top + (button.Top + button.Bottom) / 2});
    Headless().Click(POINT{at.X, at.Y});
    Pump();
    EXPECT_TRUE(skins->Expanded());
    EXPECT_EQ(ChildTexts(skins), (std::vector<UnicodeString>{u"dark", u"light"}));
    EXPECT_EQ(tree->SubClass()->ViewPortY(), 0);
    EXPECT_EQ(tree->SelectedPath(), Utf8ToString(Work + "/zone139"));
}

TEST_F(NUXShellTreeViewTest, PathsThatDifferOnlyInCaseAreTwoFolders)
{
    fs::create_directories(Work + "/Skins");
    TNUXShellTreeView* tree = MakeTree();
    tree->SetSelectedPath(Utf8ToString(Work + "/Skins"));
    ASSERT_NE(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->FocusedNode()->Caption(), u"Skins");
    // Skins has the focus at this point, so a lookup that ignored case could stop there and never
    // reach the second folder.
    tree->SetSelectedPath(Utf8ToString(Work + "/skins"));
    ASSERT_NE(tree->FocusedNode(), nullptr);
    EXPECT_EQ(tree->FocusedNode()->Caption(), u"skins");
    EXPECT_EQ(tree->SelectedPath(), Utf8ToString(Work + "/skins"));
}

TEST_F(NUXShellTreeViewTest, HiddenFoldersFollowTheSettingAtEachReading)
{
    TNUXShellTreeView* tree = MakeTree();
    tree->SetSelectedPath(Utf8ToString(Work));
    TNUXTreeListNode* work = tree->FocusedNode();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(ChildTexts(work), (std::vector<UnicodeString>{u"skins"}));

    SetHiddenSetting(1);
    tree->ReloadData();
    tree->SetSelectedPath(Utf8ToString(Work + "/skins"));
    tree->SetSelectedPath(Utf8ToString(Work));
    // The node is taken from the focus again, since work was fetched before the reload and need
    // not be the node the tree uses now.
    EXPECT_EQ(ChildTexts(tree->FocusedNode()), (std::vector<UnicodeString>{u".cache", u"skins"}));

    // The setting is still 1 here, so this shows that the tree's own option takes precedence over
    // it, and that changing the option needs no ReloadData call.
    tree->OptionsView()->SetShowHidden(nuxFalse);
    tree->SetSelectedPath(Utf8ToString(Work + "/skins"));
    tree->SetSelectedPath(Utf8ToString(Work));
    EXPECT_EQ(ChildTexts(tree->FocusedNode()), (std::vector<UnicodeString>{u"skins"}));
}

TEST_F(NUXShellTreeViewTest, NamesThatAreNotUtf8AreShownButNeverReturned)
{
    fs::create_directories(Work + "/skins/bad\xFF");
    TNUXShellTreeView* tree = MakeTree();
    tree->SetSelectedPath(Utf8ToString(Work + "/skins"));
    tree->FocusedNode()->ChildrenNeeded();
    // The byte 0xFF cannot occur in UTF-8, so the caption shows U+FFFD in its place. That
    // character cannot be turned back into the byte, and a path built from the caption would name
    // a different folder; so the tree gives out no path and StoreFrom stores none.
    TNUXTreeListNode* bad = tree->FocusedNode()->Find(u"bad\uFFFD", 0, false);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(tree->GetFullPath(bad), u"");
    tree->SetFocusedNode(bad);
    EXPECT_EQ(tree->SelectedPath(), u"");
    auto* paths = New<TNUXShellTreePaths>();
    paths->StoreFrom(tree);
    EXPECT_EQ(paths->Count(), 0);
    Free(paths);
}

TEST_F(NUXShellTreeViewTest, NewFoldersAreNumberedWhenTheNameIsTaken)
{
    TNUXShellTreeView* tree = MakeTree();
    for (int i = 0; i < 2; ++i) {
        // Creating a folder moves the selection into it, so skins is selected again on each pass.
        // Otherwise the second folder would be made inside the first and its name would be free.
        tree->SetSelectedPath(Utf8ToString(Work + "/skins"));
        Script.Steps = {[] { Headless().TypeKey(VK_RETURN); }};
        Script.Next = 0;
        tree->CreateDirectory(TNUXDialogsStrs::NewFolderCaption);
        EXPECT_FALSE(Script.RanOut);
    }
    EXPECT_TRUE(fs::is_directory(Work + "/skins/New Folder"));
    EXPECT_TRUE(fs::is_directory(Work + "/skins/New Folder (2)"));
    EXPECT_EQ(tree->SelectedPath(), Utf8ToString(Work + "/skins/New Folder (2)"));

    // Cancel makes nothing.
    Script.Steps = {[] { Headless().TypeKey(VK_ESCAPE); }};
    Script.Next = 0;
    // New Folder (2) is still selected, so that is where the folder would appear if Cancel were
    // ignored.
    tree->CreateDirectory(u"other");
    EXPECT_FALSE(fs::exists(Work + "/skins/New Folder (2)/other"));
}

TEST_F(NUXShellTreeViewTest, DeleteAsksAndMovesToTheTrashOnlyAfterYes)
{
    TNUXShellTreeView* tree = MakeTree();
    tree->SetSelectedPath(Utf8ToString(Work + "/skins/dark"));
    // The Delete key goes to the focused window, so the tree needs the keyboard focus first.
    tree->SetFocus();
    Pump();
    UnicodeString question;
    Script.Steps = {[&] {
                        question = Screen->ActiveForm()->Caption();
                        // No is the default: Enter keeps the folder.
                        Headless().TypeKey(VK_RETURN);
                    }};
    Headless().TypeKey(VK_DELETE);
    Pump();
    EXPECT_EQ(question, u"Confirm");
    EXPECT_TRUE(fs::is_directory(Work + "/skins/dark"));

    // Next is not reset, so the script carries on after the step it has already run, and the
    // second question is answered with Yes.
    Script.Steps.push_back([] { DialogButton(u"&Yes")->Click(); });
    Headless().TypeKey(VK_DELETE);
    Pump();
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(fs::exists(Work + "/skins/dark"));
    // The trash keeps the folder itself under files and the record of where it came from under
    // info, both by the same name.
    EXPECT_TRUE(fs::is_directory(Sandbox.Root + "/data/Trash/files/dark"));
    EXPECT_TRUE(fs::exists(Sandbox.Root + "/data/Trash/info/dark.trashinfo"));
    // The focus has moved to the parent, skins, which now lists only light.
    EXPECT_EQ(ChildTexts(tree->FocusedNode()), (std::vector<UnicodeString>{u"light"}));
}

TEST_F(NUXShellTreeViewTest, CheckedFoldersStoreWithTheirRecursion)
{
    TNUXShellTreeView* tree = MakeTree();
    tree->OptionsView()->SetCheckBoxes(true);
    // Selecting dark first loads the children of skins on the way down. That matters below: a
    // checked folder whose sub-folders are loaded is stored without recursion, because each of
    // them has its own check box.
    tree->SetSelectedPath(Utf8ToString(Work + "/skins/dark"));
    tree->SetSelectedPath(Utf8ToString(Work));
    TNUXTreeListNode* work = tree->FocusedNode();
    TNUXTreeListNode* skins = work->Children(0);
    auto* paths = New<TNUXShellTreePaths>();

    // Nothing checked: the focused folder with its sub-folders.
    paths->StoreFrom(tree);
    ASSERT_EQ(paths->Count(), 1);
    EXPECT_EQ(paths->Paths(0), Utf8ToString(Work + "/"));
    EXPECT_TRUE(paths->Recursive(0));

    skins->SetChecked(true);
    skins->Children(0)->SetChecked(true);
    // StoreFrom replaces what the list held: the count is 2, not the 3 it would be with the
    // earlier entry kept. dark was never loaded, so it stands for everything below it and is
    // recursive.
    paths->StoreFrom(tree);
    ASSERT_EQ(paths->Count(), 2);
    EXPECT_EQ(paths->Paths(0), Utf8ToString(Work + "/skins/"));
    EXPECT_FALSE(paths->Recursive(0)) << "its sub-folders were loaded";
    EXPECT_EQ(paths->Paths(1), Utf8ToString(Work + "/skins/dark/"));
    EXPECT_TRUE(paths->Recursive(1));

    // Restored into a fresh tree, the parent keeps its sub-folders unchecked.
    auto* other = New<TNUXShellTreePaths>();
    other->Add(Utf8ToString(Work + "/skins/"), false);
    Free(tree);
    tree = MakeTree();
    tree->OptionsView()->SetCheckBoxes(true);
    // With this option on, checking skins would also check dark and light, against the stored
    // entry, which is not recursive. RestoreTo has to prevent that and still leave the option on
    // afterwards.
    tree->OptionsBehavior()->SetAutoCheckChildren(true);
    other->RestoreTo(tree);
    skins = tree->FocusedNode();
    ASSERT_NE(skins, nullptr);
    EXPECT_TRUE(skins->Checked());
    EXPECT_FALSE(skins->Children(0)->Checked());
    EXPECT_TRUE(tree->OptionsBehavior()->AutoCheckChildren());
    Free(other);
    Free(paths);
}

TEST_F(NUXShellTreeViewTest, BrowserMakesFoldersAndReturnsTheChosenOne)
{
    UnicodeString path = Utf8ToString(Work + "/skins");
    // Starts as true so that the test fails if the first step never runs.
    bool secondOpened = true;
    // The first step runs inside the open browser: it tries to open a second one, then clicks the
    // button that asks for a name. The second step accepts the suggested name, and the third
    // confirms the browser with the new folder selected. A failed ASSERT in a step leaves only
    // that step, not the test.
    Script.Steps = {[&] {
                        auto* browser = dynamic_cast<TNUXShellFolderBrowser*>(Screen->ActiveForm());
                        ASSERT_NE(browser, nullptr);
                        EXPECT_EQ(browser->Caption(), u"Browse Folder");
                        EXPECT_TRUE(browser->CreateNewButton()->Visible());
                        EXPECT_TRUE(browser->CreateNewButton()->Enabled());
                        UnicodeString again;
                        secondOpened = ShellBrowseFolder(again, 0);
                        browser->CreateNewButton()->Click();
                    },
                    [] { Headless().TypeKey(VK_RETURN); }, // the name query
                    [] { Headless().TypeKey(VK_RETURN); }};
    ASSERT_TRUE(ShellBrowseFolder(path, Host->Handle()));
    EXPECT_FALSE(Script.RanOut);
    EXPECT_FALSE(secondOpened) << "one browser at a time";
    EXPECT_TRUE(fs::is_directory(Work + "/skins/New Folder"));
    // The argument works both ways: it goes in as the folder to start from and comes back as the
    // chosen one, with a closing slash.
    EXPECT_EQ(path, Utf8ToString(Work + "/skins/New Folder/"));
}

TEST_F(NUXShellTreeViewTest, BrowserReturnsATypedPathBare)
{
    auto* paths = New<TNUXShellTreePaths>();
    bool recursive = true;
    Script.Steps = {[] {
                        auto* browser = dynamic_cast<TNUXShellFolderBrowser*>(Screen->ActiveForm());
                        ASSERT_NE(browser, nullptr);
                        ASSERT_NE(browser->CustomPathEdit(), nullptr);
                        EXPECT_FALSE(browser->CreateNewButton()->Visible()) << "with sub-folders";
                        // The blanks, the tab and the quotes must all be stripped. Setting the
                        // text also takes the focus off the tree's node, so the typed path is the
                        // one returned. The fixture never creates this folder.
                        browser->CustomPathEdit()->SetText(u"  \"/srv/skins\" \t");
                        EXPECT_EQ(browser->ShellTree()->FocusedNode(), nullptr);
                    },
                    [] { Headless().TypeKey(VK_RETURN); }};
    ASSERT_TRUE(ShellBrowseFolders(u"", paths, recursive, 0, {ssoCustomPath, ssoRecursive}));
    ASSERT_EQ(paths->Count(), 1);
    EXPECT_EQ(paths->Paths(0), u"/srv/skins/") << "as the path list keeps folders";
    EXPECT_TRUE(paths->Recursive(0));
    EXPECT_TRUE(recursive);
    Free(paths);
}

} // namespace
