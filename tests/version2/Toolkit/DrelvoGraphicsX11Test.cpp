// The drawing toolbox on a real display: a window showing nine-part frames,
// tiles, an alpha blend and one-line text, read back from the screen. ctest
// runs it as the entry V2ToolkitX11; by hand:
//   ORVO_BACKEND=x11 DISPLAY=:99 ORVO_SCREENSHOT_DIR=/tmp/shots
//   test_v2_Toolkit --gtest_filter='V2DrelvoGraphicsX11Test.*'
// (one command line). Elsewhere it skips.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/version2/Toolkit/DrelvoX11TestSupport.h"
#include "version2/Toolkit/DrelvoBitmap32.h"

namespace v2 {
namespace {

// The text has to be wider than the 100 pixels of CutText, so that an ellipsis is needed, yet
// narrower than the 280 of CentredText, because the centring check works out a left edge from its
// full width.
constexpr const char16_t* LongText = u"A caption far too long for its box";
// Client coordinates of the view, right and bottom exclusive. TileArea is 60 x 60, which is 20
// tiles of 3 pixels each way, and BlendRect has the size of Blend, so the blend is drawn one to
// one.
const TRect FrameRect{10, 10, 130, 70}, TileArea{150, 10, 210, 70}, BlendRect{230, 10, 290, 70};
const TRect CutText{10, 90, 110, 110}, CentredText{10, 120, 290, 140};

// Corners red, edges lime, centre blue, margins 3 of a 9 x 9 picture.
TMyCustomBitmap* FramePicture()
{
    // The arguments are width, format and height. The format has to be pf32bit because the rows
    // are written below as one Cardinal per pixel, 0xAARRGGBB.
    auto* bmp = New<TMyCustomBitmap>(9, pf32bit, 9);
    for (Integer y = 0; y < 9; ++y)
        for (Integer x = 0; x < 9; ++x) {
            const bool edgeX = x < 3 || x >= 6, edgeY = y < 3 || y >= 6;
            static_cast<Cardinal*>(bmp->ScanLine(y))[x] =
                edgeX && edgeY ? 0xFFFF0000u : edgeX || edgeY ? 0xFF00FF00u : 0xFF0000FFu;
        }
    return bmp;
}

// Two columns of yellow and one of aqua, tiled.
TMyCustomBitmap* TilePicture()
{
    auto* bmp = New<TMyCustomBitmap>(3, pf32bit, 3);
    // Mode 1 makes DrawStretched repeat the picture instead of scaling it; the probes at x = 150,
    // 152 and 153 rely on that.
    bmp->StretchMode = 1;
    for (Integer y = 0; y < 3; ++y)
        for (Integer x = 0; x < 3; ++x)
            static_cast<Cardinal*>(bmp->ScanLine(y))[x] = x < 2 ? 0xFFFFFF00u : 0xFF00FFFFu;
    return bmp;
}

// Creates its two pictures in the constructor and frees them in the destructor. Paint draws
// everything again on each call, so the screen can be read back after any repaint.
class TDrawingView : public TCustomControl {
public:
    explicit TDrawingView(TComponent* AOwner) : TCustomControl(AOwner)
    {
        Frame = FramePicture();
        Tiles = TilePicture();
        Blend.SetSize(60, 60);
        // 3600 is 60 x 60, the size set just before. The members of TMyPixel run blue, green, red,
        // alpha, and the red stays at its full 255 rather than being multiplied by the alpha.
        std::fill(Blend.Pixels(), Blend.Pixels() + 3600, TMyPixel{0, 0, 255, 128}); // red at half alpha
    }
    ~TDrawingView() override
    {
        Free(Frame);
        Free(Tiles);
    }

    TMyCustomBitmap* Frame;
    TMyCustomBitmap* Tiles;
    TDrelvoBitmap32 Blend;

protected:
    void Paint() override
    {
        HDC DC = Canvas()->Handle();
        // White is the reference for the whole test: the blend values are computed over it, and
        // inkIn takes every other colour for ink.
        FillRectWithColor(DC, ClientRect(), clWhite);
        Frame->DrawFramed(Canvas(), FrameRect, {3, 3, 3, 3});
        Tiles->DrawStretched(Canvas(), TileArea);
        Blend.Draw(DC, BlendRect);
        SetBkMode(DC, TRANSPARENT);
        SetTextColor(DC, RGB(0, 0, 0));
        // The test later measures LongText with this same font. With another one selected here,
        // the computed left edge of the centred text would not match the screen.
        SelectObject(DC, Font()->Handle());
        WideDrawText(DC, LongText, CutText, DT_END_ELLIPSIS);
        WideDrawText(DC, LongText, CentredText, DT_CENTER | DT_VCENTER);
    }
};

class V2DrelvoGraphicsX11Test : public TDrelvoX11Test {};

TEST_F(V2DrelvoGraphicsX11Test, FramesTilesBlendsAndTextShowOnTheScreen)
{
    TForm* form = New<TForm>(nullptr, 0);
    form->SetPosition(poDesigned);
    form->SetBounds(100, 100, 320, 180);
    form->SetCaption(u"Drawing");
    auto* view = New<TDrawingView>(form);
    view->SetParent(form);
    view->SetAlign(alClient);
    form->Show();
    // Reads a pixel given in client coordinates from the real screen, so the checks hold wherever
    // the window ends up.
    auto at = [&](Integer x, Integer y) {
        const TPoint p = view->ClientToScreen({x, y});
        return ScreenPixel(p.X, p.Y);
    };
    // An X11 window appears some time after Show, so the test waits until (1, 1), a point outside
    // all the drawings, has turned white.
    ASSERT_TRUE(PumpUntil([&] { return at(1, 1) == 0xFFFFFF; })) << "the view is shown";
    X11Screenshot("v2-drawing");

    // Right and bottom edges are exclusive: the frame's last pixel is (129, 69), and x = 130 is
    // already background. For the blend, 255 x 127 + 255 x 128 = 65025 gives 254 (0xFE) after the
    // shift, and 32385 gives 126 (0x7E).
    struct {
        Integer X, Y;
        uint32_t Colour;
        const char* What;
    } pixels[] = {
        {10, 10, 0xFF0000, "frame corner, top-left"},
        {12, 12, 0xFF0000, "the corner keeps its 3 x 3 size"},
        {13, 11, 0x00FF00, "top edge, stretched"},
        {127, 11, 0xFF0000, "top-right corner"},
        {11, 40, 0x00FF00, "left edge"},
        {70, 40, 0x0000FF, "centre"},
        {129, 69, 0xFF0000, "bottom-right corner"},
        {130, 40, 0xFFFFFF, "nothing beyond the frame"},
        {150, 20, 0xFFFF00, "first tile"},
        {152, 20, 0x00FFFF, "its third column"},
        {153, 20, 0xFFFF00, "the next tile from the left"},
        {209, 69, 0x00FFFF, "the last tile clipped: column 59 is the third of tile 20"},
        // (255 x 127 + 255 x 128) shr 8 and (255 x 127) shr 8 over white.
        {250, 40, 0xFE7E7E, "half-alpha red over white"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(at(p.X, p.Y), p.Colour) << p.What << " at " << p.X << "," << p.Y;

    // Tells whether a rectangle holds a pixel that is not white; right and bottom are exclusive,
    // and it stops at the first hit.
    auto inkIn = [&](const TRect& r) {
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x)
                if (at(x, y) != 0xFFFFFF)
                    return true;
        return false;
    };
    EXPECT_TRUE(inkIn({10, 90, 30, 110})) << "the cut text starts at the left";
    EXPECT_TRUE(inkIn({95, 90, 110, 110})) << "the ellipsis ends the box";
    EXPECT_FALSE(inkIn({110, 90, 140, 110})) << "nothing drawn past the box";
    TSize size;
    MeasureTextWithFont(view->Font()->Handle(), LongText, size);
    // A text 200 pixels wide would start at (10 + 290 - 200) / 2 = 50. Columns 10 to 48 must then
    // be blank and 50 to 57 must hold ink, while column 49 is left unchecked for rounding.
    const Integer left = (CentredText.Left + CentredText.Right - size.cx) / 2;
    EXPECT_FALSE(inkIn({CentredText.Left, CentredText.Top, left - 1, CentredText.Bottom})) << "centred";
    EXPECT_TRUE(inkIn({left, CentredText.Top, left + 8, CentredText.Bottom}));
    // The form has no owner, so it is freed here; the view goes with it, and the view's destructor
    // frees the pictures.
    Free(form);
}

} // namespace
} // namespace v2
