// The playlist tabs on a real X display: a strip with an active, a playing,
// a hot and a read-only tab and the drop indicator of a tab being dragged,
// as its layout paints it on a layered window. The screenshot a person looks
// at (ORVO_SCREENSHOT_DIR keeps it) and the screen's pixels. Runs with
// ORVO_BACKEND=x11 on the display ORVO_TEST_DISPLAY names.
#include <gtest/gtest.h>

#include "tests/support/ScreenPixel.h"
#include "tests/version3/SkinEngine/PYX.ControlsX11Support.h"
#include "tests/version3/SkinEngine/PYX.PlaylistControlsX11Support.h"
#include "tests/version3/X11LayeredSample.h"
#include "version3/SkinEngine/PYX.Controls.PlaylistTabs.h"

using namespace v3;

namespace {

constexpr Integer TabWidth = 110, TabHeight = 28;
// Red and blue bytes alike, so TColor and the screen's 0xRRGGBB agree.
constexpr uint32_t Border = 0xF0F0F0, Strip = 0x303848;

class PYXPlaylistTabsX11Test : public TPYXPlaylistControlsX11Test {
protected:
    PYXPlaylistTabsX11Test() : TPYXPlaylistControlsX11Test({100, 100, 560, 150}) {}
};

TEST_F(PYXPlaylistTabsX11Test, AStripWithEveryKindOfTabAndTheDropIndicator)
{
    TORVOPlaylistController* controller = PlaylistController();
    for (const char16_t* name : {u"Evening", u"Road trip", u"Archive", u"Quiet hours"})
        controller->AddStorage(name, false);
    controller->SetActiveStorage(controller->GetStorage(0));
    controller->SetPlayingStorage(controller->GetStorage(1));
    controller->DoChanged(pccPlayingItem);
    controller->GetStorage(2)->SetReadOnly(true);

    TPYXTestHost* host = Stage->Host.get();
    auto* tabs = host->AddControl<TPYXPlaylistTabs>(Stage->Container, {0, 0, 460, 40});
    // Normal grey, active light, hot bluish, hot and active lighter.
    PaintFrames(tabs->TabsOptions()->Skin(), TabWidth, TabHeight, {0x707070, 0xD0D0D0, 0x7080A0, 0xD8E0F0});
    tabs->SetTabsOffset({6, 6, 6, 6});
    tabs->TabsOptions()->SetIndentBetweenTabs(2);
    TPYXPlaylistTabsOptions* options = tabs->TabsOptions();
    for (TPYXFont* font : {options->Font(), options->FontActive(), options->FontPlaying(), options->FontPlayingActive()}) {
        font->SetName(u"DejaVu Sans");
        font->SetHeight(-13);
    }
    options->Font()->SetColor(0xFFFFFF);
    options->FontActive()->SetColor(0x202020);
    options->FontPlaying()->SetColor(0x30D0FF);
    options->FontPlaying()->SetStyle({fsBold});
    tabs->SetDragDropIndicator(0x00FF00);
    tabs->SetDragDropIndicatorBorder(TColor(Border));
    host->Realign();

    // Tab 3 hot, then tab 1 dragged onto tab 2: the bar after tab 2.
    const auto middle = [&](Integer AIndex) {
        const TRect R = tabs->ViewInfo()->StripToClient(tabs->ViewInfo()->Buttons()->GetItem(AIndex)->Bounds);
        return TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    };
    host->MouseMove(middle(3));
    ASSERT_EQ(tabs->HotButton(), tabs->ViewInfo()->Buttons()->GetItem(3));
    host->MouseDown(mbLeft, middle(1));
    host->MouseMove(middle(2));
    ASSERT_TRUE(tabs->IsDragSorting());
    const TRect bar = tabs->DropInfo().Rect;
    EXPECT_EQ(bar.Width(), 6);
    // The strip keeps the hot tab it had when the drag began.
    EXPECT_EQ(tabs->HotButton(), tabs->ViewInfo()->Buttons()->GetItem(3));

    TTestSurface sample(460, 40);
    sample.Fill(Argb(0xFF, 0x30, 0x38, 0x48));
    host->PaintLayout(sample.DC);
    TLayeredSample window(sample, 100, 100);
    ASSERT_TRUE(window.Updated);
    PumpFor(600);
    X11Screenshot("v3-skin-playlist-tabs");

    // The indicator's frame in its border colour, its inside tinted green
    // over the tab's edge and the strip.
    EXPECT_EQ(ScreenPixel(100 + bar.Left, 100 + bar.Top + 10), Border);
    const uint32_t inside = ScreenPixel(100 + bar.Left + 2, 100 + bar.Top + 10);
    EXPECT_GT((inside >> 8) & 0xFF, (inside >> 16) & 0xFF) << std::hex << inside;
    // Each tab in its own frame: active light, playing grey, hot bluish.
    const auto face = [&](Integer AIndex) {
        const TRect R = tabs->ViewInfo()->StripToClient(tabs->ViewInfo()->Buttons()->GetItem(AIndex)->Bounds);
        return ScreenPixel(100 + R.Left + 3, 100 + R.Top + 3);
    };
    EXPECT_EQ(face(0), 0xD0D0D0u);
    EXPECT_EQ(face(1), 0x707070u);
    EXPECT_EQ(face(3), 0x7080A0u);
    EXPECT_EQ(ScreenPixel(100 + 455, 100 + 20), Strip) << "past the tabs";
    host->MouseUp(mbLeft, middle(2));
}

} // namespace
