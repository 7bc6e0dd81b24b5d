#include <gtest/gtest.h>

#include "GfxTestSupport.h"

namespace {

// '#' for the pixels of a width x height grid that the region contains.
std::string RegionMask(HRGN rgn, int width, int height)
{
    std::string s;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            s += PtInRegion(rgn, x, y) ? '#' : '.';
        s += '\n';
    }
    return s;
}

} // namespace

TEST(GdiShapes, RoundRectRegionCorners)
{
    struct TCase {
        RECT R;
        int W, H;
        const char* Mask; // over an 8 x 6 grid: right and bottom stay outside
    };
    const TCase cases[] = {
        {{0, 0, 7, 5}, 3, 3,
         ".#####..\n"
         "#######.\n"
         "#######.\n"
         "#######.\n"
         ".#####..\n"
         "........\n"},
        {{7, 5, 0, 0}, 5, 5, // normalized
         "..###...\n"
         ".#####..\n"
         "#######.\n"
         ".#####..\n"
         "..###...\n"
         "........\n"},
        {{1, 0, 6, 5}, 10, 10, // corners larger than the rectangle: an ellipse
         "...#....\n"
         "..###...\n"
         ".#####..\n"
         "..###...\n"
         "...#....\n"
         "........\n"},
        {{0, 0, 8, 6}, 7, 3, // wider than high
         "...##...\n"
         "########\n"
         "########\n"
         "########\n"
         "########\n"
         "...##...\n"},
        {{0, 1, 4, 3}, 0, 0,
         "........\n"
         "####....\n"
         "####....\n"
         "........\n"
         "........\n"
         "........\n"},
    };
    for (const TCase& c : cases) {
        HRGN rgn = CreateRoundRectRgn(c.R.left, c.R.top, c.R.right, c.R.bottom, c.W, c.H);
        EXPECT_EQ(RegionMask(rgn, 8, 6), c.Mask) << c.W << " x " << c.H;
        DeleteObject(rgn);
    }
    HRGN rgn = CreateRoundRectRgn(0, 0, 7, 5, 3, 3);
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 7, 5}));
    DeleteObject(rgn);
    rgn = CreateRoundRectRgn(0, 0, 0, 5, 3, 3);
    EXPECT_EQ(GetRgnBox(rgn, &box), NULLREGION);
    DeleteObject(rgn);
}

TEST(GdiShapes, RoundRectOutlineAndFill)
{
    TTestSurface s(9, 7);
    const uint32_t background = 0xFF808080;
    s.Fill(background);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(s.DC, GetStockObject(WHITE_PEN));
    SelectObject(s.DC, red);
    EXPECT_TRUE(RoundRect(s.DC, 0, 0, 9, 7, 5, 5));
    // The outline is one pixel thick and 8-connected; the brush fills inside it.
    EXPECT_EQ(s.Mask(background), "..#####..\n"
                                  ".#######.\n"
                                  "#########\n"
                                  "#########\n"
                                  "#########\n"
                                  ".#######.\n"
                                  "..#####..\n");
    EXPECT_EQ(s.Mask(0x00FF0000), "#########\n" // the brush's pixels
                                  "##.....##\n"
                                  "#.......#\n"
                                  "#.......#\n"
                                  "#.......#\n"
                                  "##.....##\n"
                                  "#########\n");
    EXPECT_EQ(s.At(2, 0), 0x00FFFFFFu); // alpha 0 from the pen as well

    // The null pen leaves the fill one pixel smaller to the right and bottom.
    s.Fill(background);
    SelectObject(s.DC, GetStockObject(NULL_PEN));
    RoundRect(s.DC, 0, 0, 9, 7, 5, 5);
    EXPECT_EQ(s.Mask(background), "..####...\n"
                                  ".######..\n"
                                  "########.\n"
                                  "########.\n"
                                  ".######..\n"
                                  "..####...\n"
                                  ".........\n");
    SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiShapes, RoundRectWithNullBrushWidePenAndClip)
{
    TTestSurface s(9, 7);
    SelectObject(s.DC, GetStockObject(NULL_BRUSH));
    HPEN wide = CreatePen(PS_SOLID, 2, RGB(255, 255, 255));
    SelectObject(s.DC, wide);
    RoundRect(s.DC, 0, 0, 9, 7, 3, 3);
    EXPECT_EQ(s.Mask(), ".#######.\n"
                        "#########\n"
                        "##.....##\n"
                        "##.....##\n"
                        "##.....##\n"
                        "#########\n"
                        ".#######.\n");
    SelectObject(s.DC, GetStockObject(WHITE_PEN));
    DeleteObject(wide);
    // Sides pushed beyond the clip leave only the top edge.
    s.Fill(0);
    IntersectClipRect(s.DC, 0, 0, 9, 7);
    RoundRect(s.DC, -5, 0, 14, 12, 5, 5);
    EXPECT_EQ(s.Mask(), "#########\n"
                        ".........\n"
                        ".........\n"
                        ".........\n"
                        ".........\n"
                        ".........\n"
                        ".........\n");
    // The largest shapes only cost the rows the DC can draw on.
    s.Fill(0);
    SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
    RoundRect(s.DC, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    EXPECT_EQ(s.Mask(0x00FFFFFF).find('#'), std::string::npos);
    EXPECT_FALSE(RoundRect(0, 0, 0, 1, 1, 1, 1));
}

TEST(GdiShapes, PolygonFillAndOutline)
{
    // A square: the fill leaves out the right and bottom edges, the pen
    // passes through every point.
    const POINT square[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    TTestSurface s(6, 6);
    SelectObject(s.DC, GetStockObject(NULL_PEN));
    SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(Polygon(s.DC, square, 4));
    EXPECT_EQ(s.Mask(), "####..\n####..\n####..\n####..\n......\n......\n");
    EXPECT_EQ(s.At(0, 0), 0x00FFFFFFu);
    s.Fill(0);
    SelectObject(s.DC, GetStockObject(WHITE_PEN));
    SelectObject(s.DC, GetStockObject(NULL_BRUSH));
    Polygon(s.DC, square, 4);
    EXPECT_EQ(s.Mask(), "#####.\n#...#.\n#...#.\n#...#.\n#####.\n......\n");

    // A filled four-point arrow in one colour, drawn with a window origin.
    TTestSurface a(5, 10);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(a.DC, pen);
    SelectObject(a.DC, brush);
    SetWindowOrgEx(a.DC, 10, 20, nullptr);
    const POINT arrow[] = {{10, 24}, {10, 25}, {14, 29}, {14, 20}};
    Polygon(a.DC, arrow, 4);
    EXPECT_EQ(a.Mask(), "....#\n"
                        "...##\n"
                        "..###\n"
                        ".####\n"
                        "#####\n"
                        "#####\n"
                        ".####\n"
                        "..###\n"
                        "...##\n"
                        "....#\n");
    EXPECT_EQ(a.At(2, 5), 0x000000FFu);
    SelectObject(a.DC, GetStockObject(BLACK_PEN));
    SelectObject(a.DC, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(brush);

    EXPECT_FALSE(Polygon(s.DC, square, 1));
    EXPECT_FALSE(Polygon(s.DC, nullptr, 4));
}

TEST(GdiShapes, PolygonAlternateRuleLeavesStarCentreEmpty)
{
    // A pentagram drawn in one stroke: its inner pentagon is crossed twice.
    const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    TTestSurface s(21, 20);
    SelectObject(s.DC, GetStockObject(NULL_PEN));
    SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
    Polygon(s.DC, star, 5);
    struct {
        int X, Y;
        bool Filled;
    } const probes[] = {
        {10, 10, false}, {10, 8, false}, {10, 13, false}, // the inner pentagon
        {10, 3, true},   {2, 7, true},   {18, 7, true},    // points of the star
        {15, 17, true},  {5, 17, true},  {10, 18, false},  // legs and between them
        {7, 7, true},    {8, 7, false},  {20, 7, false},   // a row through a crossing
    };
    for (const auto& p : probes)
        EXPECT_EQ(s.At(p.X, p.Y) != 0, p.Filled) << p.X << ", " << p.Y;
}

TEST(GdiShapes, EllipseFillOutlineAndNullPen)
{
    TTestSurface s(10, 6);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(s.DC, pen);
    SelectObject(s.DC, brush);
    // A dot of six: round, not the square that a corner rule leaves.
    const char* dotOfSix = ".####.....\n"
                           "######....\n"
                           "######....\n"
                           "######....\n"
                           "######....\n"
                           ".####.....\n";
    EXPECT_TRUE(Ellipse(s.DC, 0, 0, 6, 6));
    EXPECT_EQ(s.Mask(), dotOfSix);
    EXPECT_EQ(s.At(2, 2), 0x000000FFu);

    // Wider than high, outline only, drawn with a window origin.
    s.Fill(0);
    SelectObject(s.DC, GetStockObject(WHITE_PEN));
    SelectObject(s.DC, GetStockObject(NULL_BRUSH));
    SetWindowOrgEx(s.DC, 5, 5, nullptr);
    Ellipse(s.DC, 5, 5, 15, 11);
    SetWindowOrgEx(s.DC, 0, 0, nullptr);
    EXPECT_EQ(s.Mask(), "..######..\n"
                        ".#......#.\n"
                        "#........#\n"
                        "#........#\n"
                        ".#......#.\n"
                        "..######..\n");

    // The null pen fills a pixel less to the right and bottom.
    s.Fill(0);
    SelectObject(s.DC, GetStockObject(NULL_PEN));
    SelectObject(s.DC, GetStockObject(WHITE_BRUSH));
    Ellipse(s.DC, 0, 0, 7, 7);
    EXPECT_EQ(s.Mask(), dotOfSix);
    // Empty and reversed rectangles draw nothing; a bad DC fails.
    s.Fill(0);
    SelectObject(s.DC, GetStockObject(WHITE_PEN));
    Ellipse(s.DC, 3, 3, 3, 6);
    EXPECT_EQ(s.Mask().find('#'), std::string::npos);
    EXPECT_FALSE(Ellipse(0, 0, 0, 4, 4));
    SelectObject(s.DC, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DeleteObject(brush);
}

namespace {

// One letter per pixel for the colours of frame controls: Shadow, Dark
// shadow, Light, White (the highlight and the window), face, x for window
// text; '.' for anything else.
std::string FrameColours(TTestSurface& s)
{
    const std::pair<int, char> letters[] = {{COLOR_BTNSHADOW, 'S'}, {COLOR_3DDKSHADOW, 'D'}, {COLOR_3DLIGHT, 'L'},
                                            {COLOR_WINDOW, 'W'},     {COLOR_BTNFACE, 'f'},    {COLOR_WINDOWTEXT, 'x'}};
    std::string out;
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            char c = '.';
            for (auto [index, letter] : letters) {
                const COLORREF colour = GetSysColor(index);
                if (s.At(x, y) == Argb(0, GetRValue(colour), GetGValue(colour), GetBValue(colour)))
                    c = letter;
            }
            out += c;
        }
        out += '\n';
    }
    return out;
}

} // namespace

TEST(GdiShapes, FrameControlCheckBoxAndRadio)
{
    TTestSurface s(13, 13);
    s.Fill(0xFF000001u);
    RECT r{0, 0, 13, 13};
    EXPECT_TRUE(DrawFrameControl(s.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
    EXPECT_EQ(FrameColours(s), "SSSSSSSSSSSSW\n"
                               "SDDDDDDDDDDLW\n"
                               "SDWWWWWWWWWLW\n"
                               "SDWWWWWWWxWLW\n"
                               "SDWWWWWWxxWLW\n"
                               "SDWxWWWxxxWLW\n"
                               "SDWxxWxxxWWLW\n"
                               "SDWxxxxxWWWLW\n"
                               "SDWWxxxWWWWLW\n"
                               "SDWWWxWWWWWLW\n"
                               "SDWWWWWWWWWLW\n"
                               "SLLLLLLLLLLLW\n"
                               "WWWWWWWWWWWWW\n");
    s.Fill(0xFF000001u);
    EXPECT_TRUE(DrawFrameControl(s.DC, &r, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED));
    EXPECT_EQ(FrameColours(s), "....SSSSS....\n"
                               "..SSDDDDDSS..\n"
                               ".SDDWWWWWDLW.\n"
                               ".SDWWWWWWWLW.\n"
                               "SDWWWxxxWWWLW\n"
                               "SDWWxxxxxWWLW\n"
                               "SDWWxxxxxWWLW\n"
                               "SDWWxxxxxWWLW\n"
                               "SDWWWxxxWWWLW\n"
                               ".SDWWWWWWWLW.\n"
                               ".SLLWWWWWLLW.\n"
                               "..WWLLLLLWW..\n"
                               "....WWWWW....\n");
}

TEST(GdiShapes, FrameControlStatesAndBadRequests)
{
    // The face at (4, 3) and the mark at (5, 7) of a check box, (6, 6) of a radio.
    struct TCase {
        UINT State;
        char Face, CheckMark, RadioMark;
    };
    const TCase cases[] = {
        {0, 'W', 'W', 'W'},
        {DFCS_CHECKED, 'W', 'x', 'x'},
        {DFCS_PUSHED, 'f', 'f', 'f'},
        {DFCS_PUSHED | DFCS_CHECKED, 'f', 'x', 'x'},
        {DFCS_INACTIVE | DFCS_CHECKED, 'f', 'S', 'S'},
    };
    TTestSurface s(13, 13);
    RECT r{0, 0, 13, 13};
    auto at = [&](int x, int y) { return FrameColours(s)[size_t(y * 14 + x)]; };
    for (const TCase& c : cases) {
        s.Fill(0);
        DrawFrameControl(s.DC, &r, DFC_BUTTON, DFCS_BUTTONCHECK | c.State);
        EXPECT_EQ(at(4, 3), c.Face) << c.State;
        EXPECT_EQ(at(5, 7), c.CheckMark) << c.State;
        s.Fill(0);
        DrawFrameControl(s.DC, &r, DFC_BUTTON, DFCS_BUTTONRADIO | c.State);
        EXPECT_EQ(at(4, 3), c.Face) << c.State;
        EXPECT_EQ(at(6, 6), c.RadioMark) << c.State;
    }

    // A wide rectangle centres the square box; the window origin applies.
    TTestSurface wide(9, 5);
    wide.Fill(0xFF000001u);
    SetWindowOrgEx(wide.DC, 10, 10, nullptr);
    RECT w{10, 10, 19, 15};
    EXPECT_TRUE(DrawFrameControl(wide.DC, &w, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_EQ(FrameColours(wide), "..SSSSW..\n"
                                  "..SDDLW..\n"
                                  "..SDWLW..\n"
                                  "..SLLLW..\n"
                                  "..WWWWW..\n");

    // Other kinds and button styles are not drawn.
    s.Fill(0);
    EXPECT_FALSE(DrawFrameControl(s.DC, &r, 1, DFCS_BUTTONCHECK)); // a caption button
    EXPECT_FALSE(DrawFrameControl(s.DC, &r, DFC_BUTTON, 0x0010));   // a push button
    EXPECT_FALSE(DrawFrameControl(s.DC, nullptr, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_FALSE(DrawFrameControl(0, &r, DFC_BUTTON, DFCS_BUTTONCHECK));
    EXPECT_EQ(s.Mask().find('#'), std::string::npos);
}
