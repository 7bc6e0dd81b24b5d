/*
 * Checks what windows paint, when they do it and which pixels result, using the headless back
 * end's images. A test creates TProbe windows with a fill colour, changes or invalidates them, and
 * calls PumpPending so that the queued WM_PAINT messages are handled. It then looks at the
 * messages and paint rectangles the probes recorded, or at the pixels through PixelAt and
 * ScreenMap. Clear separates the painting caused by creation from the painting under test, so it
 * has to come after the first pump.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/classes/Stream.h"
#include "tests/platform/win/PaintTestSupport.h"
#include "tests/platform/win/WindowingTestSupport.h"

namespace {
class PaintingTest : public TWindowingTest {};

// Positions beyond the right or bottom edge give 0 instead of reading outside the image. Negative
// ones are not checked, so callers have to pass coordinates from 0 up.
uint32_t PixelAt(HWND wnd, int x, int y)
{
    const TImageData image = Headless().WindowImage(wnd);
    return x < image.Width && y < image.Height ? image.Row(y)[x] : 0;
}

const char16_t* ClassWithBackground()
{
    // A static local is initialised once, so the class is registered on the first call and later
    // calls just return the name.
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"OrvoWhiteBackground";
        // A class brush may be a system colour index plus one; the offset keeps index 0 distinct
        // from having no brush.
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return u"OrvoWhiteBackground";
}
} // namespace

TEST_F(PaintingTest, NestedChildrenAreClippedToTheirParentsAndBySiblingsAbove)
{
    TProbe top(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, WinRect(0, 0, 12, 8), 0, Blue);
    TProbe a(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WinRect(1, 1, 7, 6), top.Handle, Red);
    TProbe b(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, WinRect(5, 2, 11, 7), top.Handle, Green);
    // Relative to a, which starts at (1, 1), this covers (4, 0) to (10, 4) of the top window.
    // Clipped to a, (4, 1) to (7, 4) is left. Row 1 therefore shows three yellow pixels, and rows
    // 2 and 3 just one, because b covers everything from column 5 on.
    TProbe c(WS_CHILD | WS_VISIBLE, WinRect(3, -1, 9, 3), a.Handle, Yellow); // reaches out of its parent
    SetWindowPos(b.Handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PumpPending();

    EXPECT_EQ(ScreenMap(WinRect(0, 0, 12, 8), {{Blue, 'B'}, {Red, 'R'}, {Green, 'G'}, {Yellow, 'Y'}}),
              "BBBBBBBBBBBB\n"
              "BRRRYYYBBBBB\n"
              "BRRRYGGGGGGB\n"
              "BRRRYGGGGGGB\n"
              "BRRRRGGGGGGB\n"
              "BRRRRGGGGGGB\n"
              "BBBBBGGGGGGB\n"
              "BBBBBBBBBBBB\n");

    // b goes under a: the overlap now shows a (and c over it).
    SetWindowPos(b.Handle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // In rows 2 and 3, a and c now keep columns 1 to 6, and b shows only from column 7 on, where a
    // ends.
    PumpPending();
    EXPECT_EQ(ScreenMap(WinRect(0, 2, 12, 4), {{Blue, 'B'}, {Red, 'R'}, {Green, 'G'}, {Yellow, 'Y'}}),
              "BRRRYYYGGGGB\n"
              "BRRRYYYGGGGB\n");
}

TEST_F(PaintingTest, OnlyInvalidAreasArePainted)
{
    TProbe wnd(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 100, 100), 0, Blue);
    PumpPending();
    ASSERT_EQ(wnd.Paints, (std::vector<RECT>{WinRect(0, 0, 100, 100)}));
    wnd.Clear();
    PumpPending();
    EXPECT_EQ(wnd.Count(WM_PAINT), 0) << "nothing is invalid";

    wnd.Fill = Red;
    const RECT part = WinRect(10, 10, 20, 30);
    InvalidateRect(wnd.Handle, &part, 0);
    RECT update;
    // Asked before pumping, while the area is still pending. Painting validates it, which is why
    // the same call returns false afterwards.
    EXPECT_TRUE(GetUpdateRect(wnd.Handle, &update, 0));
    EXPECT_EQ(update, part);
    PumpPending();
    EXPECT_EQ(wnd.Paints, (std::vector<RECT>{part}));
    EXPECT_EQ(PixelAt(wnd.Handle, 15, 15), Shown(Red));
    EXPECT_EQ(PixelAt(wnd.Handle, 25, 15), Shown(Blue)) << "outside the update region nothing changed";
    EXPECT_FALSE(GetUpdateRect(wnd.Handle, &update, 0));

    wnd.Clear();
    const RECT first = WinRect(0, 0, 10, 10), second = WinRect(50, 50, 60, 60);
    InvalidateRect(wnd.Handle, &first, 0);
    InvalidateRect(wnd.Handle, &second, 0);
    // Takes the first rectangle out of the update region again, so the paint that follows covers
    // the second one alone.
    ValidateRect(wnd.Handle, &first);
    PumpPending();
    EXPECT_EQ(wnd.Paints, (std::vector<RECT>{second}));

    // Invalidating a hidden window must not lead to a paint. Showing it again then has to paint
    // all of it, since its earlier content is not relied on.
    ShowWindow(wnd.Handle, SW_HIDE);
    wnd.Clear();
    InvalidateRect(wnd.Handle, nullptr, 1);
    PumpPending();
    EXPECT_EQ(wnd.Count(WM_PAINT), 0) << "hidden windows do not paint";
    ShowWindow(wnd.Handle, SW_SHOWNA);
    PumpPending();
    EXPECT_EQ(wnd.Paints, (std::vector<RECT>{WinRect(0, 0, 100, 100)})) << "shown again: painted whole";
}

TEST_F(PaintingTest, EraseComesWithTheInvalidationThatAsksForIt)
{
    TProbe wnd(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 20, 20), 0, TProbe::NoFill, 0, ClassWithBackground());
    PumpPending();
    EXPECT_EQ(wnd.Count(WM_ERASEBKGND), 1);
    EXPECT_EQ(PixelAt(wnd.Handle, 5, 5), Shown(White)) << "the class brush, a system colour";

    wnd.Clear();
    // The last argument asks for erasing. With 0 the window gets WM_PAINT alone, with 1 the
    // background is erased as well.
    InvalidateRect(wnd.Handle, nullptr, 0);
    PumpPending();
    EXPECT_EQ(wnd.Seen({WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
    InvalidateRect(wnd.Handle, nullptr, 1);
    PumpPending();
    // The record was not cleared in between, so the first WM_PAINT is the one from before.
    // WM_ERASEBKGND follows the second WM_PAINT because it is sent while that paint is being
    // handled, by BeginPaint.
    EXPECT_EQ(wnd.Seen({WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(PaintingTest, ChildrenRepaintWithTheirParentUnlessItClipsThem)
{
    struct TCase {
        DWORD ParentStyle;
        UINT Flags;
        int ChildPaints;
        COLORREF Shows; // at the child
    };
    // Without WS_CLIPCHILDREN the parent's fill covers the child, so the child has to repaint to
    // be red again. With it the child's pixels are left alone and stay red without a paint, unless
    // RDW_ALLCHILDREN asks for one. RDW_NOCHILDREN without clipping leaves the parent's blue in
    // place, because the child is never told.
    const TCase cases[] = {
        {0, RDW_INVALIDATE, 1, Red},
        {WS_CLIPCHILDREN, RDW_INVALIDATE, 0, Red},
        {WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ALLCHILDREN, 1, Red},
        {0, RDW_INVALIDATE | RDW_NOCHILDREN, 0, Blue}, // the parent painted over it
    };
    for (const TCase& c : cases) {
        TProbe parent(WS_POPUP | WS_VISIBLE | c.ParentStyle, WinRect(0, 0, 50, 50), 0, Blue);
        TProbe child(WS_CHILD | WS_VISIBLE, WinRect(10, 10, 20, 20), parent.Handle, Red);
        PumpPending();
        child.Clear();
        RedrawWindow(parent.Handle, nullptr, 0, c.Flags);
        PumpPending();
        EXPECT_EQ(child.Count(WM_PAINT), c.ChildPaints) << c.ParentStyle << " " << c.Flags;
        EXPECT_EQ(PixelAt(parent.Handle, 15, 15), Shown(c.Shows)) << c.ParentStyle << " " << c.Flags;
    }
}

TEST_F(PaintingTest, AMovedChildUncoversItsParent)
{
    TProbe parent(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, WinRect(0, 0, 40, 10), 0, Blue);
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(0, 0, 10, 10), parent.Handle, Red);
    PumpPending();
    parent.Clear();
    // The child goes from columns 0 to 9 to columns 20 to 29. The parent has to paint just the 10
    // x 10 area that was uncovered, and the map reads 20 blue, 10 red, 10 blue.
    MoveWindow(child.Handle, 20, 0, 10, 10, 1);
    PumpPending();
    EXPECT_EQ(parent.Paints, (std::vector<RECT>{WinRect(0, 0, 10, 10)}));
    EXPECT_EQ(ScreenMap(WinRect(0, 0, 40, 1), {{Blue, 'B'}, {Red, 'R'}}), "BBBBBBBBBBBBBBBBBBBBRRRRRRRRRRBBBBBBBBBB\n");
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnce)
{
    TProbe parent(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 40, 40), 0, Blue);
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(0, 0, 10, 10), parent.Handle, Red);
    PumpPending();
    parent.Clear();
    child.Clear();
    InvalidateRect(parent.Handle, nullptr, 1);
    // There is no pump between here and the checks, so the counts show painting that happened
    // inside the calls themselves. The child waits until RDW_UPDATENOW with RDW_ALLCHILDREN
    // includes it.
    UpdateWindow(parent.Handle);
    EXPECT_EQ(parent.Count(WM_PAINT), 1);
    EXPECT_EQ(child.Count(WM_PAINT), 0) << "UpdateWindow paints the window, not its children";
    RedrawWindow(parent.Handle, nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_EQ(parent.Count(WM_PAINT), 2);
    EXPECT_EQ(child.Count(WM_PAINT), 1);
}

TEST_F(PaintingTest, AChildPaintsItsParentsBackgroundThroughTheParentsPaint)
{
    // The parent paints a pattern that depends on where it is drawn.
    TProbe parent(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 8, 4), 0, Blue);
    // Takes over only a WM_PAINT that brings a DC in WParam, which is how the child asks for the
    // background. The parent's ordinary paint has WParam 0 and falls through to the plain blue
    // fill.
    parent.Handler = [&](TMessage& m) {
        if (m.Msg != WM_PAINT || !m.WParam)
            return false;
        HDC dc = HDC(m.WParam);
        for (int x = 0; x < 8; ++x) {
            const RECT column = WinRect(x, 0, x + 1, 4);
            HBRUSH brush = CreateSolidBrush(x % 2 ? Red : Blue);
            FillRect(dc, &column, brush);
            DeleteObject(brush);
        }
        return true;
    };
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(3, 1, 7, 3), parent.Handle);
    child.Handler = [&](TMessage& m) {
        if (m.Msg != WM_PAINT || m.WParam)
            return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(child.Handle, &ps);
        POINT origin{0, 0};
        // The child's origin is (3, 1) in the parent. Moving the window origin there makes the
        // parent's point (3, 1) land on the child's (0, 0), so the parent can draw in its own
        // coordinates. The child's left column then shows parent column 3, which is odd and so
        // red.
        MapWindowPoints(child.Handle, parent.Handle, &origin, 1);
        const int saved = SaveDC(dc);
        OffsetWindowOrgEx(dc, origin.x, origin.y, nullptr);
        SendMessage(parent.Handle, WM_ERASEBKGND, WPARAM(dc), 0);
        SendMessage(parent.Handle, WM_PAINT, WPARAM(dc), 0);
        // Undoes the shift of the origin before the DC is handed back.
        RestoreDC(dc, saved);
        EndPaint(child.Handle, &ps);
        return true;
    };
    PumpPending();
    // The parent's own painting (plain blue) is covered where the child lies by
    // the pattern at the child's place: odd columns red.
    EXPECT_EQ(ScreenMap(WinRect(0, 0, 8, 4), {{Blue, 'B'}, {Red, 'R'}}),
              "BBBBBBBB\n"
              "BBBRBRBB\n"
              "BBBRBRBB\n"
              "BBBBBBBB\n");
}

TEST_F(PaintingTest, FramesAreNonClientPaint)
{
    // The border takes one pixel on each side, which leaves a client area of 4 x 3 for the blue
    // fill.
    TProbe wnd(WS_POPUP | WS_VISIBLE | WS_BORDER, WinRect(0, 0, 6, 5), 0, Blue);
    PumpPending();
    EXPECT_EQ(wnd.Count(WM_NCPAINT), 1);
    EXPECT_EQ(ScreenMap(WinRect(0, 0, 6, 5), {{Blue, 'B'}, {GetSysColor(COLOR_WINDOWFRAME), '#'}}),
              "######\n"
              "#BBBB#\n"
              "#BBBB#\n"
              "#BBBB#\n"
              "######\n");
    wnd.Clear();
    // RDW_FRAME adds the border to what is invalid; the count of 1 after Clear shows that the
    // frame is painted again.
    RedrawWindow(wnd.Handle, nullptr, 0, RDW_INVALIDATE | RDW_FRAME);
    PumpPending();
    EXPECT_EQ(wnd.Count(WM_NCPAINT), 1);
}

TEST_F(PaintingTest, PrintDrawsTheWindowAndItsChildrenIntoAnyDC)
{
    TProbe parent(WS_POPUP | WS_BORDER, WinRect(0, 0, 6, 4), 0, Blue); // never shown
    TProbe child(WS_CHILD | WS_VISIBLE, WinRect(1, 1, 3, 2), parent.Handle, Red);
    BITMAPINFO info{};
    // The negative height makes the rows run from top to bottom, so pixel i lies in row i / 6 and
    // column i % 6.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 6, -4, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessage(parent.Handle, WM_PRINT, WPARAM(dc), PRF_NONCLIENT | PRF_CLIENT | PRF_CHILDREN);
    // The bitmap is taken out of the DC before the DC is deleted. The bits belong to the bitmap,
    // so they are read before DeleteObject.
    SelectObject(dc, old);
    DeleteDC(dc);
    std::string map;
    for (int i = 0; i < 24; ++i) {
        // The top byte is forced on so that only the colour decides the comparison, whatever
        // drawing left in that byte.
        const uint32_t p = static_cast<uint32_t*>(bits)[i] | 0xFF000000u;
        map += p == Shown(Blue) ? 'B' : p == Shown(Red) ? 'R' : p == Shown(GetSysColor(COLOR_WINDOWFRAME)) ? '#' : '?';
        if (i % 6 == 5)
            map += '\n';
    }
    DeleteObject(bmp);
    EXPECT_EQ(map,
              "######\n"
              "#BBBB#\n"
              "#BRRB#\n"
              "######\n")
        << "the child lies at (1, 1) of the client area, inside the border";
}

TEST_F(PaintingTest, RedrawOffKeepsTheWindowFromPainting)
{
    TProbe wnd(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 10, 10), 0, Blue);
    PumpPending();
    wnd.Clear();
    // With redraw off the window counts as not visible although it keeps its place, so the
    // invalidation below leads to no paint.
    SendMessage(wnd.Handle, WM_SETREDRAW, 0, 0);
    EXPECT_FALSE(IsWindowVisible(wnd.Handle));
    InvalidateRect(wnd.Handle, nullptr, 1);
    PumpPending();
    EXPECT_EQ(wnd.Count(WM_PAINT), 0);
    SendMessage(wnd.Handle, WM_SETREDRAW, 1, 0);
    EXPECT_TRUE(IsWindowVisible(wnd.Handle));
    // Painting is requested explicitly after redraw is back on, and a single WM_PAINT has to
    // result.
    RedrawWindow(wnd.Handle, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    PumpPending();
    EXPECT_EQ(wnd.Count(WM_PAINT), 1);
}

TEST_F(PaintingTest, WindowPixelsAreSavedAsPng)
{
    TProbe wnd(WS_POPUP | WS_VISIBLE, WinRect(0, 0, 3, 2), 0, Green);
    PumpPending();
    char name[] = "/tmp/orvo-window-XXXXXX";
    // mkstemp creates the file and writes its unique name over the X characters. Only the name is
    // needed, so the descriptor is closed at once.
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    const UnicodeString path = Utf8ToString(name);
    Headless().SaveWindowImage(wnd.Handle, path);
    TFileStream file(path, fmOpenRead);
    const TImageData image = DecodeImage(&file);
    // Removed before the assertions, so that a failing one does not leave the file behind. The
    // image is already decoded by then.
    std::remove(name);
    ASSERT_EQ(image.Width, 3);
    ASSERT_EQ(image.Height, 2);
    // Row 1, column 2 is the last pixel of the 3 x 2 image, so a cut-off row or column would show
    // here.
    EXPECT_EQ(image.Row(1)[2], Shown(Green));
}
