// A dialog on the background with its caption, menu strip and footer, and
// the error dialog closed by a key, on a real display.
#include <gtest/gtest.h>

#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.Editors.Memo.h"
#include "version3/Services/Core/ORVO.UI.Background.h"
#include "version3/Services/Core/ORVOErrorDialog.h"

namespace v3 {
namespace {

constexpr unsigned KeyEscape = 0xFF1B;

class V3DialogBackgroundX11Test : public TV3ControlsX11Test {
protected:
    void TearDown() override
    {
        // The X11 unit may not have been started, and then there is nothing to finalize here. The
        // resources have to go before the base TearDown, while that unit is still up.
        if (IsUnitStarted(&X11Unit))
            ORVOUIBackgroundUnit.Finalize();
        TV3ControlsX11Test::TearDown();
    }
};

TEST_F(V3DialogBackgroundX11Test, ADialogOnTheBackground)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 560, 360);
    form->SetCaption(u"Playlist settings");
    // The form owns the background and the button, so the single Free(form) at the end releases
    // them too.
    auto* background = New<TORVOBackground>(form);
    background->SetParent(form);
    background->SetAlign(alClient);
    background->SetCaption(u"Playlist settings");
    background->SetMenuAreaWidth(120);
    auto* content = New<TNUXButton>(form);
    content->SetParent(background);
    content->SetAlign(alTop);
    content->SetCaption(u"A control in the content");
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(form->Handle()); }));
    // The window manager may still place it: read where it is each time, and
    // wait until the footer shows.
    const Integer height = background->ClientHeight();
    auto at = [&](Integer X, Integer Y) {
        const TPoint origin = background->ClientToScreen({0, 0});
        return ScreenPixel(origin.X + X, origin.Y + Y);
    };
    ASSERT_TRUE(PumpUntil([&] { return at(60, height - 10) == 0xB9B9B9u; })) << "the footer painted";
    // The footer's colour proves only that painting has begun to reach the screen. The pause and
    // the extra message round let late repaints finish before the pixels are compared.
    usleep(200000);
    Application->ProcessMessages();
    X11Screenshot("v3-dialog-background");

    // Children stand inside the margins, below the header.
    EXPECT_EQ(content->BoundsRect().Left, 10);
    // The top is the 50-pixel header plus the margin of 10; the width loses that margin on both
    // sides.
    EXPECT_EQ(content->BoundsRect().Top, 60);
    EXPECT_EQ(content->Width(), background->ClientWidth() - 20);
    EXPECT_EQ(at(60, height - 42), 0x808080u) << "the footer's separator";
    EXPECT_EQ(at(60, height - 41), 0xFFFFFFu);
    EXPECT_EQ(at(60, height - 10), 0xB9B9B9u) << "the footer";
    // With a menu width of 120 the strip fills columns 0 to 119, and its separator stands in
    // column 120.
    EXPECT_EQ(at(119, height - 60), 0xFFFFFFu) << "the menu strip";
    EXPECT_EQ(at(120, height - 60), 0xA0A0A0u) << "its separator";
    // The footer begins at height - 42, so this is the last content row but one. Its exact grey
    // depends on the height, so the test asks just for something other than white.
    EXPECT_NE(at(200, height - 44), 0xFFFFFFu) << "the gradient's lower rows are darker than white";
    Free(form);
}

TEST_F(V3DialogBackgroundX11Test, TheErrorDialogClosesWithEscape)
{
    TForm* host = New<TForm>(nullptr, 0);
    host->SetPosition(poDesigned);
    host->SetBounds(60, 60, 600, 400);
    host->SetCaption(u"Host");
    host->Show();
    TX11TestScript script;
    TRect iconBounds, memoBounds, buttonBounds;
    UnicodeString caption;
    TSize client;
    bool modal = false;
    // ShowErrorDialog returns after the dialog is closed, so the looking and the key press have to
    // happen in steps that run while it is open. The values are copied into locals because the
    // dialog is gone by the time they are compared.
    script.Steps = {[&] {
                        auto* dialog = Shown<TORVOErrorDialog>();
                        // Returning false leaves the step unfinished, so it is tried again until
                        // the dialog is on the screen.
                        if (!dialog || !IsWindowVisible(dialog->Handle()))
                            return false;
                        usleep(300000);
                        Application->ProcessMessages();
                        modal = dialog->FormState().Contains(fsModal);
                        caption = dialog->Caption();
                        client = {dialog->ClientWidth(), dialog->ClientHeight()};
                        iconBounds = dialog->Icon()->BoundsRect();
                        memoBounds = dialog->ReportMemo()->BoundsRect();
                        buttonBounds = dialog->OkButton()->BoundsRect();
                        X11Screenshot("v3-error-dialog");
                        // Into the report first, as a person would.
                        const TPoint text = dialog->ReportMemo()->ClientToScreen({20, 10});
                        // The click puts the focus in the memo, so Escape has to close the dialog
                        // even when a child control gets the key.
                        X11TestClickAt(text.X, text.Y);
                        return true;
                    },
                    [&] {
                        X11TestKey(KeyEscape, true);
                        X11TestKey(KeyEscape, false);
                        return true;
                    }};
    script.Install();
    ShowErrorDialog(u"The skin could not be saved:\r\nthe folder is read-only.", u"Skin check", host);
    // Takes the idle handler away before script and the locals its steps refer to go out of scope.
    Application->SetOnIdle({});
    EXPECT_FALSE(script.RanOut) << "closed by the key";
    EXPECT_TRUE(modal);
    EXPECT_EQ(caption, u"Skin check");
    // 378 wide; the minimum height holds the client area up.
    EXPECT_EQ(client.cx, 378);
    EXPECT_GE(client.cy, 142);
    // Icon, memo and button are placed from the bottom of the client area. At the minimum height
    // of 142 the icon ends at 62, the memo at 102 and the button at 134.
    EXPECT_EQ(iconBounds, TRect(8, 8, 40, client.cy - 80));
    EXPECT_EQ(memoBounds, TRect(48, 8, 378 - 8, client.cy - 40));
    EXPECT_EQ(buttonBounds.Width(), 98);
    EXPECT_EQ(buttonBounds.Left, (378 - 98) / 2) << "centred";
    EXPECT_EQ(buttonBounds.Bottom, client.cy - 8);
    EXPECT_EQ(Shown<TORVOErrorDialog>(), nullptr);
    Free(host);
}

} // namespace
} // namespace v3
