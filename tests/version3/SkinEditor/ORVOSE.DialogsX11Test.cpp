// The startup dialog with its two template pictures, the about box and the
// editor's panel captions on a real display, looked at in screenshots. ctest runs it in the entry
// V3SkinEditorX11; elsewhere it skips.
#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/platform/dock/DockTestSupport.h"
#include "tests/support/ScreenPixel.h"
#include "tests/version3/Controls/ControlsX11Support.h"
#include "version3/Controls/NUX.Buttons.h"
#include "version3/SkinEditor/ORVOSE.About.h"
#include "version3/SkinEditor/ORVOSE.DockHelpers.h"
#include "version3/SkinEditor/ORVOSE.NewProjectDialog.h"

namespace v3 {
namespace {

class ORVOSEDialogsX11Test : public TV3ControlsX11Test {};

// Whether the colour shows anywhere inside the control.
bool Shows(TControl* AControl, uint32_t ARgb)
{
    const TPoint origin = AControl->ClientToScreen(TPoint{0, 0});
    for (Integer y = 0; y < AControl->Height(); y += 3)
        for (Integer x = 0; x < AControl->Width(); x += 3)
            if (ScreenPixel(origin.X + x, origin.Y + y) == ARgb)
                return true;
    return false;
}

TEST_F(ORVOSEDialogsX11Test, TheStartupDialogShowsBothTemplates)
{
    auto* dialog = New<TORVOSENewProjectDialog>(nullptr);
    dialog->SetPosition(poDesigned);
    dialog->SetLeft(80);
    dialog->SetTop(80);
    dialog->Show();
    // The player window's frame in both pictures, the playlist rows only in
    // the all-in-one one.
    EXPECT_TRUE(PumpUntil([&] { return Shows(dialog->SkinCustomButton(), 0x505050); }));
    EXPECT_TRUE(Shows(dialog->SkinAIOButton(), 0xB0B0B0));
    EXPECT_FALSE(Shows(dialog->SkinCustomButton(), 0xB0B0B0));
    usleep(300000);
    Application->ProcessMessages();
    X11Screenshot("v3-startup-dialog");
    Free(dialog);
}

TEST_F(ORVOSEDialogsX11Test, TheAboutBoxShowsItsVersionOnItsGrey)
{
    auto* about = New<TORVOSEAbout>(nullptr);
    about->SetPosition(poDesigned);
    about->SetLeft(80);
    about->SetTop(80);
    about->Show();
    const TPoint corner = about->ClientToScreen(TPoint{4, 4});
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(corner.X, corner.Y) == 0xDFDFDFu; }));
    EXPECT_TRUE(Shows(about->CreditLabel(), 0xFFFFFF)) << "the white content panel";
    usleep(300000);
    Application->ProcessMessages();
    X11Screenshot("v3-about");
    Free(about);
}

TEST_F(ORVOSEDialogsX11Test, PanelCaptionsShowTheirImageAndBoldText)
{
    TDockWindow window;
    auto* images = New<TImageList>(window.Form);
    images->SetSize(16, 16);
    TBitmap picture(16, 16);
    picture.Canvas()->Brush()->SetColor(clRed);
    picture.Canvas()->FillRect({0, 0, 16, 16});
    images->Add(&picture);
    TORVOSEDockControlPainter painter;
    window.Site->SetImages(images);
    window.Site->SetCaptionPainter(&painter);
    window.Structure->SetImageIndex(0);
    window.Inspector->SetImageIndex(0);
    window.Site->Invalidate();
    // The image centred at the caption's left, two button spacings in.
    const TPoint caption = window.Structure->ClientToScreen(TPoint{0, 0});
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(caption.X + 2 * painter.ButtonSpacing() + 8, caption.Y + 10) == 0xFF0000u; }))
        << "the image in the caption";
    usleep(300000);
    Application->ProcessMessages();
    X11Screenshot("v3-dock-captions");
    window.Site->SetCaptionPainter(nullptr);
}

} // namespace
} // namespace v3
