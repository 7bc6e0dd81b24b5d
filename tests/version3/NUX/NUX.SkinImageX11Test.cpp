// Skin images composed as a control paints them and shown on a layered
// window of the real X11 back end: the screen shows the nine zones, the
// frames, the tile layout and a frame transition.
#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/Units.h"
#include "platform/os/Clock.h"
#include "platform/os/Sync.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Layered.h"
#include "platform/win/x11/X11Backend.h"
#include "tests/support/ScreenPixel.h"
#include "tests/support/X11TestSupport.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.SkinImage.h"

namespace v3 {
namespace {

constexpr Integer Width = 360, Height = 110;
constexpr POINT At{120, 140};

TRGBQuad Colour(uint32_t ARGB)
{
    return {Byte(ARGB), Byte(ARGB >> 8), Byte(ARGB >> 16), Byte(ARGB >> 24)};
}

void Fill(TNUXSkinImage& AImage, Integer AWidth, Integer AHeight, uint32_t (*APixel)(Integer, Integer))
{
    AImage.SetSize(AWidth, AHeight);
    for (Integer y = 0; y < AHeight; ++y)
        for (Integer x = 0; x < AWidth; ++x)
            AImage.Bits()[y * AWidth + x] = Colour(APixel(x, y));
    AImage.Changed();
}

bool PumpUntil(const std::function<bool()>& ADone)
{
    const UInt64 end = GetTickCount64() + 5000;
    while (GetTickCount64() < end) {
        if (ADone())
            return true;
        Application->ProcessMessages();
        Sleep(10);
    }
    return ADone();
}

TEST(V3NUXSkinImageX11Test, ZonesFramesTilesAndTransitionsShowOnAWindow)
{
    ORVO_SKIP_WITHOUT_X11();
    StartUnits({&X11Unit, &FormsUnit, &NUXGraphicsUnit});

    // A 9 x 9 panel: red corners, green edges, a blue centre, a soft shadow
    // line along its bottom.
    TNUXSkinImage panel(iafOriginal);
    Fill(panel, 9, 9, [](Integer x, Integer y) -> uint32_t {
        const bool edgeX = x < 3 || x > 5, edgeY = y < 3 || y > 5;
        if (y == 8)
            return 0x80000000;
        return edgeX && edgeY ? 0xFFE03030 : edgeX || edgeY ? 0xFF30C030 : 0xFF3050E0;
    });
    panel.SetMargins({3, 3, 3, 3});
    // Three button states side by side: normal, hover, pressed.
    TNUXSkinImage button(iafOriginal);
    Fill(button, 12, 4, [](Integer x, Integer) -> uint32_t {
        static const uint32_t States[3] = {0xFF808080, 0xFFF0C000, 0xFF0090F0};
        return States[x / 4];
    });
    button.SetFrameCount(3);
    // A strip with fixed ends, a fixed middle and two tiled parts.
    TNUXSkinImage strip(iafOriginal);
    Fill(strip, 8, 1, [](Integer x, Integer) -> uint32_t {
        static const uint32_t Parts[8] = {0xFFFFFFFF, 0xFF000000, 0xFF606060, 0xFFFFA000,
                                          0xFF00FFFF, 0xFF606060, 0xFF000000, 0xFFFFFFFF};
        return Parts[x];
    });
    strip.SetStretchMode(mbsTile);
    strip.SetTilePoint({1, 2, 5, 2});

    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(Width, Height);
    HDC dc = picture.Canvas()->Handle();
    for (Integer y = 0; y < Height; ++y)
        for (Integer x = 0; x < Width; ++x)
            static_cast<uint32_t*>(picture.ScanLine(y))[x] = 0xFF202020;
    panel.Draw(dc, {10, 10, 130, 70}, 0);
    for (Integer state = 0; state < 3; ++state)
        button.Draw(dc, {150 + state * 50, 10, 190 + state * 50, 40}, state);
    button.DrawFrameTransition(dc, {150, 50, 340, 70}, 0, 2, 128);
    strip.Draw(dc, {10, 85, 350, 100}, 0);

    TForm* form = New<TForm>(Application);
    form->SetBorderStyle(bsNone);
    form->SetBoundsRect({At.x, At.y, At.x + Width, At.y + Height});
    form->Show();
    SetWindowLongPtr(form->Handle(), GWL_EXSTYLE, GetWindowLongPtr(form->Handle(), GWL_EXSTYLE) | WS_EX_LAYERED);
    const POINT origin{0, 0};
    const SIZE size{Width, Height};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ASSERT_TRUE(UpdateLayeredWindow(form->Handle(), 0, &At, &size, dc, &origin, 0, &blend, ULW_ALPHA));
    auto screen = [](Integer x, Integer y) { return ScreenPixel(At.x + x, At.y + y); };
    EXPECT_TRUE(PumpUntil([&] { return screen(12, 12) == 0xE03030; })) << std::hex << screen(12, 12);
    X11Screenshot("v3-skin-image");

    EXPECT_EQ(screen(127, 12), 0xE03030u) << "corners keep their size";
    EXPECT_EQ(screen(60, 11), 0x30C030u) << "edges stretch";
    EXPECT_EQ(screen(60, 40), 0x3050E0u) << "the centre fills the rest";
    EXPECT_EQ(screen(60, 69), 0x101010u) << "the shadow line blends over the background";
    for (Integer state = 0; state < 3; ++state) {
        static const uint32_t Shown[3] = {0x808080, 0xF0C000, 0x0090F0};
        EXPECT_EQ(screen(170 + state * 50, 25), Shown[state]) << state;
    }
    // Each byte (normal x 127 + pressed x 128) >> 8: red 0x80 and 0x00, green
    // 0x80 and 0x90, blue 0x80 and 0xF0.
    EXPECT_EQ(screen(200, 60), 0x3F87B7u) << "half way from normal to pressed";
    EXPECT_EQ(screen(10, 90), 0xFFFFFFu) << "the strip's fixed ends";
    EXPECT_EQ(screen(349, 90), 0xFFFFFFu);
    // Centred between them: (11 + 349 - 2) / 2.
    EXPECT_EQ(screen(179, 90), 0xFFA000u) << "the strip's fixed middle";
    EXPECT_EQ(screen(180, 90), 0x00FFFFu);

    Free(form);
    StopUnits();
}

} // namespace
} // namespace v3
