// The scan's progress window on a real display: a scan held at its eighth
// file shows "[7/20]" and a bar at 35, and a person's click on Cancel ends
// the scan after the current file. ctest runs it as the entry
// V3ServicesX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:42 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v3_Services --gtest_filter='V3FilesScannerX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "tests/version3/Services/Files/FilesScannerTestSupport.h"

namespace v3 {
namespace {

// The progress bar's colour in the default style.
constexpr uint32_t BarGreen = 0x06B025;

class V3FilesScannerX11Test : public TV3ControlsX11Test {
protected:
    void SetUp() override
    {
        TV3ControlsX11Test::SetUp();
        if (!IsSkipped())
            Env.emplace();
    }
    std::optional<TFilesScannerEnvironment> Env;
};

TEST_F(V3FilesScannerX11Test, TheWindowShowsTheSeventhOfTwentyAndCancelStopsTheScan)
{
    TNUXStringList paths;
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "Album/" + std::string(i < 10 ? "0" : "") + std::to_string(i) + " Track.mp3";
        std::filesystem::create_directories(Env->Folder.Native("Album"));
        Env->Write(name, "T");
        paths.Add(Env->Folder.Path(name));
    }
    Env->Provider->HoldAt = 8;
    TComPtr<TfrmFilesScannerDialogHelper> helper(New<TfrmFilesScannerDialogHelper>(u"Adding to Mix"));
    TORVOFileManagerExpandAttributes attributes;
    TaskDispatcher()->Run(New<TORVOFilesScanner>(helper.Get(), attributes, &paths));
    ASSERT_TRUE(Env->Provider->Held.WaitFor(10000));
    ASSERT_TRUE(ServeUntil([&] { return Shown<TfrmFilesScannerDialog>() != nullptr; }));
    TfrmFilesScannerDialog* dialog = Shown<TfrmFilesScannerDialog>();
    EXPECT_EQ(dialog->Caption(), u"[7/20] Adding to Mix");

    // The bar's middle row is green up to 35 % of its inside.
    TNUXProgressBar* bar = dialog->ProgressBar();
    const TPoint barAt = bar->ClientToScreen({1, bar->Height() / 2});
    const int inside = bar->Width() - 2;
    ASSERT_TRUE(ServeUntil([&] { return ScreenPixel(barAt.X + inside * 33 / 100, barAt.Y) == BarGreen; }))
        << "green at 33 %";
    EXPECT_NE(ScreenPixel(barAt.X + inside * 37 / 100, barAt.Y), BarGreen) << "and not at 37 %";
    usleep(300000);
    X11Screenshot("v3-files-scanner-7-of-20");

    const TPoint cancel = dialog->CancelButton()->ClientToScreen(
        {dialog->CancelButton()->Width() / 2, dialog->CancelButton()->Height() / 2});
    X11TestClickAt(cancel.X, cancel.Y);
    // The task waits in the eighth file meanwhile.
    ASSERT_TRUE(ServeUntil([&] { return helper->Task()->IsCanceled(); })) << "the click cancels the scan";
    Env->Provider->Released.SetEvent();
    ASSERT_TRUE(ServeUntil([&] { return helper->Task() == nullptr; })) << "the scan finished";
    EXPECT_EQ(Env->Provider->Calls, 8) << "the scan ends after the current entry";
    helper.Reset();
    EXPECT_TRUE(ServeUntil([] { return Shown<TfrmFilesScannerDialog>() == nullptr; }));
}

} // namespace
} // namespace v3
