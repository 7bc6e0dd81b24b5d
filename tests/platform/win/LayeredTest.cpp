/*
 * Checks layered and shaped windows through the picture the headless back end composes and the
 * window that gets the mouse. A layered window gets its look in one of two ways:
 * UpdateLayeredWindow hands it finished pixels with their own alpha, or SetLayeredWindowAttributes
 * lays one alpha over what it paints itself. The tests put such a window above a plain one, often
 * blue, so that blending and gaps show as exact colours. Probes count WM_PAINT and clicks along
 * the way.
 */
#include "tests/platform/win/PaintTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class LayeredTest : public TWindowingTest {};

// Reads one pixel of the composed screen, with all windows blended, as alpha, red, green and blue
// from the high byte down.
uint32_t ScreenPixel(int x, int y) { return Headless().ScreenImage(WinRect(x, y, x + 1, y + 1)).Pixels[0]; }

// Gives the square window of the side the picture's pixels from `from`.
void Update(HWND wnd, const TPicture& picture, int side, POINT from)
{
    const SIZE size{side, side};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The null position leaves the window where it is. A failed ASSERT in this helper ends only
    // the helper, and the calling test goes on.
    ASSERT_TRUE(UpdateLayeredWindow(wnd, 0, nullptr, &size, picture.DC, &from, 0, &blend, ULW_ALPHA));
}
} // namespace

TEST_F(LayeredTest, ALayeredWindowShowsThePixelsItIsGiven)
{
    TProbe beneath(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 20, 20), 0, Blue);
    TProbe layered(WS_POPUP, WinRect(0, 0, 1, 1), 0, TProbe::NoFill, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    // The source has its colour already multiplied by alpha: 0x80 of red at alpha 0x80 is full red
    // at half cover. Read back with straight alpha, it is 0x80FF0000.
    TPicture picture({0x80800000u /* half-covered red */, 0xFF00FF00u}, 2);
    const POINT at{10, 10};
    const SIZE size{2, 1};
    const POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // One call places, sizes and fills the window, turning the 1 x 1 window into 2 x 1 at (10,
    // 10).
    ASSERT_TRUE(UpdateLayeredWindow(layered.Handle, 0, &at, &size, picture.DC, &origin, 0, &blend, ULW_ALPHA));
    ShowWindow(layered.Handle, SW_SHOWNA);
    PumpPending();

    RECT r;
    GetWindowRect(layered.Handle, &r);
    EXPECT_EQ(r, WinRect(10, 10, 12, 11));
    const TImageData image = Headless().WindowImage(layered.Handle);
    ASSERT_EQ(image.Width, 2);
    EXPECT_TRUE(image.HasAlpha);
    EXPECT_EQ(image.Row(0)[0], 0x80FF0000u) << "straight alpha";
    EXPECT_EQ(image.Row(0)[1], 0xFF00FF00u);
    // Red adds its 0x80 as it is, and blue keeps 255 - 128 = 127, which is 0x7F.
    EXPECT_EQ(ScreenPixel(10, 10), 0xFF80007Fu) << "half red over blue";
    EXPECT_EQ(ScreenPixel(11, 10), 0xFF00FF00u);
    EXPECT_EQ(layered.Count(WM_PAINT), 0) << "its pixels are not painted";

    blend.SourceConstantAlpha = 128;
    // Null position and size keep both as they were. The opaque green pixel is now scaled to 128 =
    // 0x80, and the blue beneath shows through with 127 = 0x7F.
    ASSERT_TRUE(UpdateLayeredWindow(layered.Handle, 0, nullptr, nullptr, picture.DC, &origin, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(ScreenPixel(11, 10), 0xFF00807Fu) << "the constant alpha applies over the pixels'";
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(layered.Handle, state));
    EXPECT_TRUE(state.Look.PerPixelAlpha);
    EXPECT_EQ(state.Look.Alpha, 128);
}

// A window's new surface is left uncleared only when its first pixels come
// whole from the update's source: the pixels of a window freed before it (a
// block of the same size taken again) never show where the source gives
// none.
TEST_F(LayeredTest, WhatTheFirstUpdateLeavesOutStaysClear)
{
    constexpr int Side = 200; // blocks of this size are kept for reuse
    constexpr uint32_t Red = 0xFFFF0000u, Green = 0xFF00FF00u;
    struct TCase {
        const char* Name;
        int SourceSide;
        POINT From;
        uint32_t Corner; // the window's far corner
    } cases[] = {
        {"the whole source", Side, {0, 0}, Green},
        {"a smaller source", Side / 2, {0, 0}, 0},
        {"read from past the source's start", Side, {Side / 2, 0}, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        {
            // The inner block ends this window before the next is created, so its red pixels are
            // in freed memory that the new surface may take over.
            TProbe before(WS_POPUP | WS_VISIBLE, WinRect(0, 0, Side, Side), 0, TProbe::NoFill, WS_EX_LAYERED);
            Update(before.Handle, TPicture(Side, Side, Red), Side, {0, 0});
        }
        TProbe layered(WS_POPUP | WS_VISIBLE, WinRect(0, 0, Side, Side), 0, TProbe::NoFill, WS_EX_LAYERED);
        // A source of side 100 fills only the upper left quarter. Read from x = 100, the full
        // source has just 100 columns left to give. In both cases the far corner at (199, 199)
        // gets nothing and must read 0, while pixel (0, 0) is green in every case.
        Update(layered.Handle, TPicture(c.SourceSide, c.SourceSide, Green), Side, c.From);
        const TImageData image = Headless().WindowImage(layered.Handle);
        ASSERT_EQ(image.Width, Side);
        EXPECT_EQ(image.Row(0)[0], Green);
        EXPECT_EQ(image.Row(Side - 1)[Side - 1], c.Corner);
    }
}

// Its pixels stay through moves and showing; an invalidation asked for
// brings a paint, whose drawing does not show, so the window hands in new
// pixels from it.
TEST_F(LayeredTest, AnInvalidatedLayeredWindowIsPaintedAgain)
{
    TProbe beneath(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 20, 20), 0, Blue);
    TProbe layered(WS_POPUP, WinRect(0, 0, 1, 1), 0, Red, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    TPicture first({0xFF00FF00u}, 1);
    TPicture second({0xFFFFFF00u}, 1);
    const POINT origin{0, 0};
    const SIZE size{1, 1};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    layered.Handler = [&](TMessage& m) {
        if (m.Msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        // BeginPaint and EndPaint mark the window as painted, so the request doesn't come back.
        // The red drawn between them must never be seen.
        HDC dc = BeginPaint(layered.Handle, &ps);
        layered.PaintInto(dc, ps.rcPaint);
        EndPaint(layered.Handle, &ps);
        UpdateLayeredWindow(layered.Handle, 0, nullptr, nullptr, second.DC, &origin, 0, &blend, ULW_ALPHA);
        return true;
    };
    const POINT at{5, 5};
    ASSERT_TRUE(UpdateLayeredWindow(layered.Handle, 0, &at, &size, first.DC, &origin, 0, &blend, ULW_ALPHA));
    ShowWindow(layered.Handle, SW_SHOWNA);
    // Moves the window before anything is pumped; the same pixels must turn up at the new place
    // with no WM_PAINT.
    SetWindowPos(layered.Handle, 0, 6, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpPending();
    EXPECT_EQ(layered.Count(WM_PAINT), 0);
    EXPECT_EQ(ScreenPixel(6, 6), 0xFF00FF00u);

    InvalidateRect(layered.Handle, nullptr, 0);
    PumpPending();
    EXPECT_EQ(layered.Count(WM_PAINT), 1);
    EXPECT_EQ(ScreenPixel(6, 6), 0xFFFFFF00u) << "the new pixels, not the drawing of the paint";
    PumpPending();
    EXPECT_EQ(layered.Count(WM_PAINT), 1) << "the new pixels leave nothing to paint";

    // Puts the green back, so that yellow on the screen afterwards can come only from a new run of
    // the paint handler. UpdateWindow runs it at once, without the queue.
    UpdateLayeredWindow(layered.Handle, 0, nullptr, nullptr, first.DC, &origin, 0, &blend, ULW_ALPHA);
    InvalidateRect(layered.Handle, nullptr, 1);
    UpdateWindow(layered.Handle);
    EXPECT_EQ(layered.Count(WM_PAINT), 2) << "painted now";
    EXPECT_EQ(ScreenPixel(6, 6), 0xFFFFFF00u);
}

TEST_F(LayeredTest, AConstantAlphaOverWhatTheWindowPaints)
{
    TProbe beneath(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 20, 20), 0, Blue);
    TProbe plain(WS_POPUP, WinRect(0, 0, 10, 10), 0, Red);
    EXPECT_FALSE(SetLayeredWindowAttributes(plain.Handle, 0, 200, LWA_ALPHA)) << "not layered";

    TProbe drag(WS_POPUP, WinRect(5, 5, 10, 10), 0, Red, WS_EX_LAYERED | WS_EX_NOACTIVATE);
    ASSERT_TRUE(SetLayeredWindowAttributes(drag.Handle, 0, 200, LWA_ALPHA));
    ShowWindow(drag.Handle, SW_SHOWNA);
    PumpPending();
    // Red gives 200 = 0xC8, and blue keeps 255 - 200 = 55 = 0x37.
    EXPECT_EQ(ScreenPixel(6, 6), 0xFFC80037u) << "200/255 red over blue";
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(drag.Handle, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 200);
    EXPECT_EQ(flags, LWA_ALPHA);
    BLENDFUNCTION blend{};
    EXPECT_FALSE(UpdateLayeredWindow(drag.Handle, 0, nullptr, nullptr, 0, nullptr, 0, &blend, ULW_ALPHA))
        << "a window that paints itself takes no pixels";

    // This replaces the whole extended style, so WS_EX_NOACTIVATE is given again and only
    // WS_EX_LAYERED is dropped. The alpha of 200 goes with it, and red shows in full.
    SetWindowLongPtr(drag.Handle, GWL_EXSTYLE, WS_EX_NOACTIVATE);
    EXPECT_EQ(ScreenPixel(6, 6), Shown(Red)) << "no longer layered";
}

TEST_F(LayeredTest, AWindowRegionShapesWhatShowsAndTakesTheMouse)
{
    TProbe beneath(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 6, 3), 0, Blue);
    TProbe shaped(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 6, 3), 0, Red);
    HRGN shape = CreateRectRgn(0, 0, 2, 3);
    HRGN second = CreateRectRgn(4, 1, 6, 2);
    // The shape is the two left columns plus a separate 2 x 1 piece in the middle row. The union
    // is stored in the first region, so the second can be deleted at once.
    CombineRgn(shape, shape, second, RGN_OR);
    DeleteObject(second);
    // On success the window owns the region, which is why the test neither uses nor deletes it
    // afterwards.
    ASSERT_TRUE(SetWindowRgn(shaped.Handle, shape, 1));
    PumpPending();
    EXPECT_EQ(ScreenMap(WinRect(0, 0, 6, 3), {{Blue, 'B'}, {Red, 'R'}}),
              "RRBBBB\n"
              "RRBBRR\n"
              "RRBBBB\n");
    // Column 3 lies in the gap between the two pieces, so the mouse falls through to the window
    // beneath; column 5 is in the small piece.
    EXPECT_EQ(WindowFromPoint(POINT{3, 1}), beneath.Handle);
    EXPECT_EQ(WindowFromPoint(POINT{5, 1}), shaped.Handle);

    // GetWindowRgn fills a region that already exists, so an empty one is made first.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(shaped.Handle, copy), COMPLEXREGION);
    HRGN expected = CreateRectRgn(0, 0, 2, 3);
    HRGN part = CreateRectRgn(4, 1, 6, 2);
    CombineRgn(expected, expected, part, RGN_OR);
    EXPECT_TRUE(EqualRgn(copy, expected));
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(shaped.Handle, state));
    EXPECT_TRUE(state.Look.Shaped);
    // The top and bottom rows give one rectangle each and the middle row two, which makes 1 + 2 +
    // 1 = 4.
    EXPECT_EQ(state.Look.Shape.size(), 4u) << "banded: one row of the middle band has two";

    // A null region removes the shape. There is then none to copy, and the former gap takes the
    // mouse again.
    SetWindowRgn(shaped.Handle, 0, 1);
    EXPECT_EQ(GetWindowRgn(shaped.Handle, copy), ERROR);
    EXPECT_EQ(WindowFromPoint(POINT{3, 1}), shaped.Handle);
    DeleteObject(copy);
    DeleteObject(expected);
    DeleteObject(part);
}

TEST_F(LayeredTest, APassThroughWindowLeavesTheMouseToTheWindowBeneath)
{
    TProbe beneath(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 50, 50));
    // Covers the lower window completely, so any click that arrives there must have passed through
    // this one.
    TProbe overlay(WS_POPUP, WinRect(0, 0, 50, 50), 0, Red, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE);
    SetLayeredWindowAttributes(overlay.Handle, 0, 128, LWA_ALPHA);
    SetWindowPos(overlay.Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    EXPECT_EQ(WindowFromPoint(POINT{10, 10}), beneath.Handle);
    Headless().Click(POINT{10, 10});
    PumpPending();
    EXPECT_EQ(beneath.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(overlay.Count(WM_LBUTTONDOWN), 0);
    THeadlessBackend::TWindowState state;
    ASSERT_TRUE(Headless().Window(overlay.Handle, state));
    // The back end has to know as well, since the display decides which window the pointer is
    // over.
    EXPECT_TRUE(state.Look.PassThrough);
}
