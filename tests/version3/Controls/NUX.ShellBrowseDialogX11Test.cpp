// The folder browser open on a real display with expanded folders, and OK
// clicked with the pointer. ctest runs it in the entry V3ControlsX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Controls --gtest_filter='V3ShellBrowserX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "tests/platform/os/XdgTestSupport.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.Dialogs.h"
#include "version3/Controls/NUX.ShellBrowseDialog.h"

namespace v3 {
namespace {

using V3ShellBrowserX11Test = TV3ControlsX11Test;

// BrowseForFolder does not return until the dialog closes, so all the work on the open dialog is
// done by script steps installed beforehand. They leave their findings in locals, which are
// checked after the call. A step returns false while what it needs is not there yet.
TEST_F(V3ShellBrowserX11Test, TheBrowserShowsExpandedFoldersAndOKChoosesTheSelectedOne)
{
    TXdgSandbox sandbox;
    const std::string work = sandbox.Root + "/home/Skins";
    for (const char* folder : {"/Dark/Buttons", "/Dark/Fonts", "/Light", "/Classic/Parts"})
        std::filesystem::create_directories(work + folder);

    TForm* host = New<TForm>(nullptr, 0);
    host->SetPosition(poDesigned);
    host->SetBounds(60, 60, 600, 560);
    host->SetCaption(u"Host");
    host->Show();

    TX11TestScript script;
    // The two start out different, so the comparison at the end fails if the first step never got
    // as far as reading them.
    uint32_t selectedPixel = 0, selectionColour = 1;
    UnicodeString selectedCaption;
    script.Steps = {[&] {
                        auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
                        if (!browser || !IsWindowVisible(browser->Handle()))
                            return false;
                        TNUXShellTreeView* tree = browser->ShellTree();
                        if (!tree->Selected())
                            return false;
                        selectedCaption = tree->Selected()->Caption();
                        // From Fonts up through Dark to Skins, whose first child by name is
                        // Classic.
                        tree->Selected()->Parent()->Parent()->Children(0)->SetExpanded(true); // Classic
                        // Real time for the display to catch up; the messages that came in
                        // meanwhile are then handled, so the tree is painted before its pixel is
                        // read.
                        usleep(300000);
                        Application->ProcessMessages();
                        // Taken only now, because expanding Classic adds a row above Fonts and
                        // moves it down. The point near the right end keeps clear of the caption's
                        // text.
                        const TRect row = tree->NodeClientRect(tree->Selected());
                        const TPoint at = tree->ClientToScreen(TPoint{row.Right - 5, (row.Top + row.Bottom) / 2});
                        selectedPixel = ScreenPixel(at.X, at.Y);
                        // The expected colour comes from the tree's own style, so the test does
                        // not depend on one fixed value.
                        selectionColour = ScreenRgb(tree->StyleTree()->GetColor(0));
                        X11Screenshot("v3-folder-browser");
                        return true;
                    },
                    [&] {
                        auto* browser = TDialogScript::Modal<TNUXShellFolderBrowser>();
                        if (!browser)
                            return false;
                        TNUXButton* ok = browser->ButtonOK();
                        const TPoint at = ok->ClientToScreen(TPoint{ok->Width() / 2, ok->Height() / 2});
                        X11TestClickAt(at.X, at.Y);
                        return true;
                    }};
    script.Install();
    // The path goes in without a closing slash and comes back with one, which shows that the
    // dialog wrote it.
    UnicodeString path = Utf8ToString(work + "/Dark/Fonts");
    EXPECT_TRUE(BrowseForFolder(path, host->Handle()));
    // Takes the script off the idle event before the script and the locals its steps refer to go
    // out of scope.
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut);
    EXPECT_EQ(selectedCaption, u"Fonts");
    EXPECT_EQ(selectedPixel, selectionColour) << "the selected row";
    EXPECT_EQ(path, Utf8ToString(work + "/Dark/Fonts/"));
    // The form was made without an owner, so the test has to free it.
    Free(host);
}

} // namespace
} // namespace v3
