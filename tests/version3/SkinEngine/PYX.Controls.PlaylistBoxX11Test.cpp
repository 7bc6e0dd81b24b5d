// The playlist box on a real X display: the box as its layout paints it on
// a layered window, naming the active playlist, and its drop-down opened by
// a press, a window of its own under the box listing the playlists with the
// active one selected. The screenshot a person looks at (ORVO_SCREENSHOT_DIR
// keeps it) and the screen's pixels. Runs with ORVO_BACKEND=x11 on the
// display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include "tests/support/ScreenPixel.h"
#include "tests/version3/SkinEngine/PYX.PlaylistControlsX11Support.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistExt.h"

using namespace v3;

namespace {

// Red and blue bytes alike, so TColor and the screen's 0xRRGGBB agree.
constexpr uint32_t DropDownBackground = 0xF0E8F0, DropDownSelection = 0x90C090;

class PYXPlaylistBoxX11Test : public TPYXPlaylistControlsX11Test {
protected:
    PYXPlaylistBoxX11Test() : TPYXPlaylistControlsX11Test({100, 100, 420, 200}) {}
};

TEST_F(PYXPlaylistBoxX11Test, TheBoxAndItsDropDown)
{
    TORVOPlaylistController* controller = PlaylistController();
    for (const char16_t* name : {u"Evening", u"Road trip", u"Quiet hours"})
        controller->AddStorage(name, false);
    controller->SetActiveStorage(controller->GetStorage(1));

    TPYXTestHost* host = Stage->Host.get();
    auto* box = host->AddControl<TPYXPlaylistBox>(Stage->Container, {12, 12, 212, 36});
    box->Font()->SetName(u"DejaVu Sans");
    box->Font()->SetHeight(-14);
    box->Font()->SetColor(0xFFFFFF);
    box->PopupResources()->Font()->SetName(u"DejaVu Sans");
    box->PopupResources()->Font()->SetHeight(-13);
    box->PopupResources()->SetColorBackground(DropDownBackground);
    box->PopupResources()->SetColorSelection(DropDownSelection);
    host->Realign();

    TTestSurface sample(320, 100);
    sample.Fill(Argb(0xFF, 0x30, 0x38, 0x48));
    host->PaintLayout(sample.DC);
    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);

    host->Click({40, 24});
    TPYXPlaylistBoxDropDownForm* form = box->PopupForm();
    ASSERT_NE(form, nullptr);
    PumpFor(600);
    X11Screenshot("v3-skin-playlist-box");

    // The name in white on the panel.
    Integer inked = 0;
    for (Integer x = 14; x < 120; ++x)
        for (Integer y = 14; y < 34; ++y)
            inked += ((ScreenPixel(100 + x, 100 + y) >> 8) & 0xFF) > 0xC0;
    EXPECT_GT(inked, 20);
    // The drop-down under the box: at least 200 wide, eight rows high, the
    // active playlist's row selected and the rest on the background.
    const TRect popup = form->BoundsRect();
    EXPECT_GE(popup.Top, 100 + 36);
    EXPECT_LE(popup.Top, 100 + 36 + 2);
    EXPECT_GE(popup.Width(), 200);
    TNUXListView* list = form->ListView();
    EXPECT_EQ(popup.Height(), 8 * list->OptionsContent()->ItemHeight() + 4);
    const TPoint selected = list->ClientToScreen(TPoint{list->ClientWidth() - 6, 0});
    const TRect row = list->Items()->GetItem(1)->GetRowRect();
    EXPECT_EQ(ScreenPixel(selected.X, selected.Y + (row.Top + row.Bottom) / 2), DropDownSelection);
    ASSERT_EQ(list->Items()->Count(), controller->GetStorageCount());
    const TRect empty = list->Items()->GetItem(list->Items()->Count() - 1)->GetRowRect();
    EXPECT_EQ(ScreenPixel(selected.X, selected.Y + empty.Bottom + 10), DropDownBackground);
    form->PopupClose();
}

} // namespace
