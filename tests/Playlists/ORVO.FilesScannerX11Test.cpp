// The scan's progress window on a real X display: it is mapped once the scan
// has run for a second and follows the progress.
#include <gtest/gtest.h>

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.Pool.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Controls/NUX.UI.ProgressBars.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "Playlists/ORVO.FilesScanner.Dialog.h"
#include "platform/os/Clock.h"
#include "platform/win/WindowTree.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/X11TestSupport.h"

namespace {

class FilesScannerX11Test : public testing::Test {
protected:
    void SetUp() override
    {
        // When no X display is there the skip ends the setup before any unit is started, so
        // nothing below may be assumed to have run.
        ORVO_SKIP_WITHOUT_X11();
        StartUnits({&X11Unit, &FormsUnit, &NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXClassesTimerUnit,
                    &NUXThreadingUnit, &NUXObjectLinksUnit, &NUXThreadingPoolUnit, &NUXUIResourcesUnit,
                    &NUXUIAnimationUnit, &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXMUIUnit, &NUXUIPopupMenuUnit,
                    &NUXUIButtonsUnit, &NUXUIDialogsUnit});
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too. The check keeps StopUnits from being called
        // when nothing was started.
        if (IsUnitStarted(&X11Unit))
            StopUnits();
    }
    // Runs the message loop for about AMs.
    static void RunFor(DWORD AMs)
    {
        const DWORD start = GetTickCount();
        // The unsigned difference stays right even if the tick count wraps between the two
        // readings.
        while (GetTickCount() - start < AMs) {
            Application->ProcessMessages();
            Sleep(5);
        }
    }
};

} // namespace

TEST_F(FilesScannerX11Test, ProgressWindowIsMappedAfterASecondAndShowsTheFile)
{
    TComPtr<TfrmFilesScannerDialogHelper> helper(New<TfrmFilesScannerDialogHelper>(u"Road Trip - Adding files"));
    helper->ScanStarted(1);
    // The two runs put the checks on either side of the one-second limit: about 600 ms with no
    // dialog yet, then about 1300 ms in total, when it must exist. The loop can overshoot a
    // little, so both keep a wide margin.
    RunFor(600);
    EXPECT_EQ(helper->Dialog(), nullptr);
    RunFor(700);
    ASSERT_NE(helper->Dialog(), nullptr);
    // The path is made too long for the label on purpose, so that the shortening checked below has
    // to take place.
    helper->ScanProgress(u"/home/user/Music/An Artist With A Long Name/An Album With A Long Title Too/"
                          u"Disc One Of Two, Recorded Live Somewhere/07 Track.flac", 7, 20);
    RunFor(300);
    TfrmFilesScannerDialog* dialog = helper->Dialog();
    EXPECT_TRUE(IsWindowVisible(dialog->Handle()));
    EXPECT_EQ(dialog->Caption(), u"[7/20] Road Trip - Adding files");
    // 7 of 20 files is 7 * 100 / 20 = 35 percent.
    EXPECT_EQ(dialog->ProgressBar()->Progress(), 35);
    // The name was shortened to the label, its file name kept.
    const UnicodeString shown = dialog->TextLabel()->Caption();
    EXPECT_TRUE(shown.find(u"...") != UnicodeString::npos && shown.ends_with(u"07 Track.flac"))
        << StringToUtf8(shown);
    X11Screenshot("files-scanner");
    // Finishing takes the dialog away, so the local pointer must not be used from here on. Only
    // the helper is asked afterwards.
    helper->ScanFinished(false);
    RunFor(100);
    EXPECT_EQ(helper->Dialog(), nullptr);
}
