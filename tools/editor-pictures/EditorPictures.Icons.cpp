// The editor's 16-pixel command and structure icons and the default strip of
// menu icons, drawn from a small set of shapes.
#include <cmath>
#include <functional>

#include "tools/builtin-styles/BuiltinStyles.Canvas.h"
#include "tools/editor-pictures/EditorPictures.h"

namespace {

// The palette shared by the shapes, as 0xAARRGGBB; the leading FF makes each colour opaque. Shapes
// are built by painting over earlier ones, so the order of calls within a shape matters.
constexpr TAlphaColor Ink = 0xFF303030;
constexpr TAlphaColor Paper = 0xFFFFFFFF;
constexpr TAlphaColor Blue = 0xFF2F6FC0;
constexpr TAlphaColor Green = 0xFF2E9A3E;
constexpr TAlphaColor Red = 0xFFC83A2E;
constexpr TAlphaColor Amber = 0xFFE0A030;
constexpr TAlphaColor Grey = 0xFF8A8A8A;

using TIcon = std::function<void(TTextureCanvas&)>;

// An arc of the circle from angle a0 to a1 (radians, clockwise from the right).
void Arc(TTextureCanvas& c, TPointD centre, double radius, double a0, double a1, double width, TAlphaColor color)
{
    // Twenty-five points, both ends included, make 24 straight pieces. An arc from -60 to 60
    // degrees thus turns 5 degrees per piece. Angles grow clockwise because Y grows downwards.
    std::vector<TPointD> points;
    for (Integer i = 0; i <= 24; ++i) {
        const double a = a0 + (a1 - a0) * i / 24;
        points.push_back({centre.X + radius * std::cos(a), centre.Y + radius * std::sin(a)});
    }
    c.Polyline(points, width, color);
}

// --- Shapes, in 16 x 16 coordinates ----------------------------------------------------

void Document(TTextureCanvas& c)
{
    // The sheet is filled twice, first in Ink and then in Paper one unit further in, which leaves
    // a thin dark outline. The cut corner at the top right is where the fold is drawn.
    c.FillPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}, Ink);
    c.FillPolygon({{4, 2}, {9.5, 2}, {12, 4.5}, {12, 14}, {4, 14}}, Paper);
    c.Polyline({{9.5, 1.5}, {9.5, 4.5}, {12.5, 4.5}}, 1, Ink);
}

void Folder(TTextureCanvas& c)
{
    // The darker back with its tab goes first; the front panel starts lower, at 7, and so leaves
    // the tab and the left edge showing.
    c.FillPolygon({{1, 3}, {6, 3}, {7.5, 5}, {15, 5}, {15, 14}, {1, 14}}, 0xFF9A7420);
    c.FillPolygon({{2, 7}, {15, 7}, {14, 13}, {2, 13}}, Amber);
}

void Disk(TTextureCanvas& c)
{
    // The body comes first, as the light label and the dark shutter lie on top of it.
    c.FillRoundRect({1.5, 1.5, 14.5, 14.5}, 1.5, Blue);
    c.FillRoundRect({4, 2.5, 12, 7}, 0.5, Paper);
    c.FillRoundRect({4.5, 10, 11.5, 14.5}, 0.5, 0xFF1C4680);
}

void Gear(TTextureCanvas& c, TAlphaColor color)
{
    // Eight teeth, 45 degrees apart, run from radius 3 to 6.2. The disc of radius 4.8 drawn
    // afterwards hides their inner ends, so 1.4 units of each stick out.
    for (Integer i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        c.Polyline({{8 + 3 * std::cos(a), 8 + 3 * std::sin(a)}, {8 + 6.2 * std::cos(a), 8 + 6.2 * std::sin(a)}}, 2.4,
                   color);
    }
    c.FillCircle({8, 8}, 4.8, color);
    // The hole is painted in Paper, not cut out, so it stays white on a coloured background.
    c.FillCircle({8, 8}, 2, Paper);
}

void Window(TTextureCanvas& c, TRectD r, TAlphaColor title)
{
    // The frame is one unit wide and the title strip two high. For {1, 1, 11, 10} the title covers
    // 2 to 10 across and 2 to 4 down, and the white area goes on from 4 to 9. The rectangle must
    // therefore be more than 4 units high.
    c.FillRoundRect(r, 1, Ink);
    c.FillRoundRect({r.Left + 1, r.Top + 3, r.Right - 1, r.Bottom - 1}, 0.5, Paper);
    c.FillRoundRect({r.Left + 1, r.Top + 1, r.Right - 1, r.Top + 3}, 0, title);
}

void Plus(TTextureCanvas& c, TPointD at, double size, TAlphaColor color)
{
    // The size is half the length of a bar: 5.5 around (8, 8) reaches from 2.5 to 13.5.
    c.Polyline({{at.X - size, at.Y}, {at.X + size, at.Y}}, 2, color);
    c.Polyline({{at.X, at.Y - size}, {at.X, at.Y + size}}, 2, color);
}

void Minus(TTextureCanvas& c, TPointD at, double size, TAlphaColor color)
{
    // Same horizontal bar as in Plus, so that the two match as a pair of add and remove icons.
    c.Polyline({{at.X - size, at.Y}, {at.X + size, at.Y}}, 2, color);
}

void Cross(TTextureCanvas& c, TPointD at, double size, TAlphaColor color)
{
    // The size is half the side of the square whose diagonals are drawn: 5 around (8, 8) runs from
    // corner (3, 3) to (13, 13).
    c.Polyline({{at.X - size, at.Y - size}, {at.X + size, at.Y + size}}, 2, color);
    c.Polyline({{at.X - size, at.Y + size}, {at.X + size, at.Y - size}}, 2, color);
}

void Hammer(TTextureCanvas& c)
{
    c.Polyline({{4, 14}, {10, 6}}, 2.2, 0xFF8A5A2A);
    c.FillPolygon({{6.5, 2.5}, {11, 1}, {15, 5}, {12.5, 8.5}, {11.5, 6}, {9, 5}}, Grey);
}

void Play(TTextureCanvas& c, TAlphaColor color) { c.FillPolygon({{4, 2}, {14, 8}, {4, 14}}, color); }

void Pause(TTextureCanvas& c, TAlphaColor color)
{
    // Two bars 3.5 wide with a gap of 2 between them, centred on 8.
    c.FillRoundRect({3.5, 2.5, 7, 13.5}, 0.5, color);
    c.FillRoundRect({9, 2.5, 12.5, 13.5}, 0.5, color);
}

void Stop(TTextureCanvas& c, TAlphaColor color) { c.FillRoundRect({3, 3, 13, 13}, 1, color); }

void Flag(TTextureCanvas& c, TAlphaColor color)
{
    // The pole keeps the Ink colour and the parameter changes just the cloth; MenuIcons uses this
    // to tell its numbered flags apart.
    c.Polyline({{3, 1.5}, {3, 14.5}}, 1.6, Ink);
    c.FillPolygon({{3.8, 2}, {13.5, 4.5}, {3.8, 8}}, color);
}

void Link(TTextureCanvas& c, TAlphaColor color)
{
    // The two unfilled rings overlap between 7 and 9, which makes them read as links of a chain.
    c.StrokeRoundRect({1, 5, 9, 11}, 3, 1.6, color);
    c.StrokeRoundRect({7, 5, 15, 11}, 3, 1.6, color);
}

void Letter(TTextureCanvas& c, TAlphaColor color)
{
    // Two legs and a crossbar form a capital A. At height 10 the legs are at about 3.9 and 9.1, so
    // the bar from 4.2 to 8.8 just joins them.
    c.Polyline({{2.5, 14}, {6.5, 2.5}, {10.5, 14}}, 1.8, color);
    c.Polyline({{4.2, 10}, {8.8, 10}}, 1.6, color);
}

void Globe(TTextureCanvas& c)
{
    c.FillCircle({8, 8}, 7, Blue);
    c.StrokeCircle({8, 8}, 7, 1, 0xFF1C4680);
    c.Polyline({{1.5, 8}, {14.5, 8}}, 1, Paper);
    c.Polyline({{8, 1.5}, {8, 14.5}}, 1, Paper);
    // The corner radius is half the width of 7, so the ends become half circles and the outline
    // passes for a pair of curved meridians.
    c.StrokeRoundRect({4.5, 1.5, 11.5, 14.5}, 3.5, 1, Paper);
}

void Cube(TTextureCanvas& c)
{
    // The three faces share the corner (8, 8), so no gap shows between them. The top is the
    // lightest and the right side the darkest, as if lit from the upper left.
    c.FillPolygon({{8, 1}, {15, 4.5}, {8, 8}, {1, 4.5}}, 0xFF7FB0E8);
    c.FillPolygon({{1, 4.5}, {8, 8}, {8, 15}, {1, 11.5}}, Blue);
    c.FillPolygon({{15, 4.5}, {8, 8}, {8, 15}, {15, 11.5}}, 0xFF1C4680);
}

void Arrow(TTextureCanvas& c, TPointD from, TPointD to, TAlphaColor color)
{
    // (ux, uy) is the unit vector along the arrow. The two points must differ, since a length of 0
    // would make the divisions below yield no usable numbers.
    const double dx = to.X - from.X, dy = to.Y - from.Y, l = std::hypot(dx, dy), ux = dx / l, uy = dy / l;
    // The shaft stops 3 units before the tip, inside the head, which is 5 long and 3.5 to either
    // side; otherwise its blunt end would stick out at the point. From (8, 8) to (15, 8) the shaft
    // ends at (12, 8) and the head's back corners are (10, 11.5) and (10, 4.5).
    c.Polyline({from, {to.X - ux * 3, to.Y - uy * 3}}, 2, color);
    c.FillPolygon({{to.X, to.Y}, {to.X - ux * 5 - uy * 3.5, to.Y - uy * 5 + ux * 3.5},
                   {to.X - ux * 5 + uy * 3.5, to.Y - uy * 5 - ux * 3.5}},
                  color);
}

void Pencil(TTextureCanvas& c)
{
    c.FillPolygon({{10.5, 2}, {14, 5.5}, {5.5, 14}, {2, 14}, {2, 10.5}}, Amber);
    // The lower left corner of the amber shape is painted again in Ink to make the point.
    c.FillPolygon({{2, 10.5}, {5.5, 14}, {2, 14}}, Ink);
}

void Question(TTextureCanvas& c)
{
    c.FillCircle({8, 8}, 7, Blue);
    // The hook is one line of six points whose stem ends at 10; the dot below is a separate circle
    // around 12.5.
    c.Polyline({{5.5, 6}, {6.5, 4}, {9.5, 4}, {10.5, 6}, {8, 8.5}, {8, 10}}, 1.7, Paper);
    c.FillCircle({8, 12.5}, 1.1, Paper);
}

void Info(TTextureCanvas& c)
{
    c.FillCircle({8, 8}, 7, Blue);
    c.FillCircle({8, 4.5}, 1.2, Paper);
    c.Polyline({{8, 7.5}, {8, 12}}, 2, Paper);
}

void Sheets(TTextureCanvas& c)
{
    // The rear sheet has to come first so that the front one covers its corner. The white of the
    // front sheet spans 7 to 14 across and 6 to 14 down, and the copy structure icon draws its
    // lines there.
    c.FillRoundRect({1, 1, 10, 11}, 0.5, Ink);
    c.FillRoundRect({2, 2, 9, 10}, 0, Paper);
    c.FillRoundRect({6, 5, 15, 15}, 0.5, Ink);
    c.FillRoundRect({7, 6, 14, 14}, 0, Paper);
}

void Clipboard(TTextureCanvas& c)
{
    c.FillRoundRect({2, 2, 14, 15}, 1, 0xFF9A7420);
    c.FillRoundRect({4, 4, 12, 13.5}, 0, Paper);
    // The clip comes last because it overlaps both the board and the top edge of the paper.
    c.FillRoundRect({5.5, 1, 10.5, 4}, 1, Grey);
}

void Ruler(TTextureCanvas& c)
{
    c.FillRoundRect({1, 5, 15, 11}, 0.5, Amber);
    // Six marks at 3, 5 and so on up to 13; those with an even index are long, down to 8.5, and
    // the odd ones end at 7.
    for (Integer i = 0; i < 6; ++i)
        c.Polyline({{3.0 + 2 * i, 5}, {3.0 + 2 * i, i % 2 ? 7.0 : 8.5}}, 1, Ink);
}

void Guides(TTextureCanvas& c, TAlphaColor color)
{
    // The lines cross at (5, 10), well off centre, which leaves the upper right free for the plus
    // or cross that the callers add around (11.5, 4.5).
    c.Polyline({{5, 1}, {5, 15}}, 1, color);
    c.Polyline({{1, 10}, {15, 10}}, 1, color);
}

void Tree(TTextureCanvas& c)
{
    c.FillRoundRect({1, 1, 6, 5}, 0.5, Blue);
    // The trunk turns at 12 into the lower child and a branch leaves at 8 for the upper one, the
    // middle heights of the two green boxes below.
    c.Polyline({{3.5, 5}, {3.5, 12}, {8, 12}}, 1, Ink);
    c.Polyline({{3.5, 8}, {8, 8}}, 1, Ink);
    c.FillRoundRect({8, 6, 14, 10}, 0.5, Green);
    c.FillRoundRect({8, 10, 14, 14}, 0.5, Green);
}

void Box(TTextureCanvas& c, TRectD r, TAlphaColor fill)
{
    // Inflated(-1) shrinks the rectangle by one unit on each side, which leaves an Ink border: {1,
    // 4, 15, 12} is filled inside {2, 5, 14, 11}.
    c.FillRoundRect(r, 1, Ink);
    c.FillRoundRect(r.Inflated(-1), 0.5, fill);
}

void Image(TTextureCanvas& c)
{
    Box(c, {1, 2, 15, 14}, 0xFFBFE0FF);
    // The hills keep to the inside of the frame, 2 to 14 across and down to 13, so the border
    // stays whole.
    c.FillPolygon({{2, 13}, {6.5, 7}, {9.5, 10.5}, {11.5, 8.5}, {14, 13}}, Green);
    c.FillCircle({11, 5.5}, 1.5, Amber);
}

void Note(TTextureCanvas& c, TAlphaColor color)
{
    // Both stems and the beam are one line. The heads sit slightly to the left of the stems' lower
    // ends and overlap them.
    c.Polyline({{6, 12}, {6, 3}, {13, 1.5}, {13, 10.5}}, 1.6, color);
    c.FillCircle({4.3, 12.3}, 2.2, color);
    c.FillCircle({11.3, 10.8}, 2.2, color);
}

void Speaker(TTextureCanvas& c, bool waves)
{
    // The cone ends at 9. Without waves the space to its right stays empty, and the muted icon
    // puts its cross there, from 10 to 15.
    c.FillPolygon({{1.5, 6}, {5, 6}, {9, 2}, {9, 14}, {5, 10}, {1.5, 10}}, Ink);
    if (waves) {
        // Both arcs are centred on the cone's mouth and open 60 degrees to either side of straight
        // right.
        Arc(c, {9, 8}, 3, -M_PI / 3, M_PI / 3, 1.2, Blue);
        Arc(c, {9, 8}, 5.5, -M_PI / 3, M_PI / 3, 1.2, Blue);
    }
}

void Star(TTextureCanvas& c, TAlphaColor color)
{
    // Ten points alternate between the star's tips and its inner corners, starting with the top
    // tip.
    c.FillPolygon({{8, 1}, {10, 6}, {15, 6}, {11, 9.5}, {12.5, 15}, {8, 11.8}, {3.5, 15}, {5, 9.5}, {1, 6}, {6, 6}},
                  color);
}

void Skip(TTextureCanvas& c, bool forward)
{
    // The two branches mirror each other about x = 8; a change to one shape needs the same change
    // in the other, with x replaced by 16 - x.
    if (forward) {
        c.FillPolygon({{2, 3}, {9, 8}, {2, 13}}, Ink);
        c.FillPolygon({{8, 3}, {14, 8}, {8, 13}}, Ink);
    } else {
        c.FillPolygon({{14, 3}, {7, 8}, {14, 13}}, Ink);
        c.FillPolygon({{8, 3}, {2, 8}, {8, 13}}, Ink);
    }
}

void Track(TTextureCanvas& c, bool next)
{
    // A single triangle against a bar, in contrast to the two triangles of Skip. These branches
    // are mirror images about x = 8 as well.
    if (next) {
        c.FillPolygon({{3, 3}, {11, 8}, {3, 13}}, Ink);
        c.FillRoundRect({11, 3, 13, 13}, 0, Ink);
    } else {
        c.FillPolygon({{13, 3}, {5, 8}, {13, 13}}, Ink);
        c.FillRoundRect({3, 3, 5, 13}, 0, Ink);
    }
}

void Repeat(TTextureCanvas& c)
{
    c.StrokeRoundRect({2, 4, 14, 12}, 3, 1.6, Ink);
    // The arrowhead's tip lies at (11, 4), on the loop's upper edge, so the loop seems to run
    // clockwise.
    c.FillPolygon({{8, 1.5}, {11, 4}, {8, 6.5}}, Ink);
}

void Shuffle(TTextureCanvas& c)
{
    Arrow(c, {1.5, 4}, {14.5, 12}, Ink);
    Arrow(c, {1.5, 12}, {14.5, 4}, Ink);
}

void Heart(TTextureCanvas& c, TAlphaColor color)
{
    // Two overlapping circles form the lobes. The triangle starts at 7.3, where the left circle's
    // edge is at about 5.3 - 3.0 = 2.3, so its corner at 2.2 continues the curve almost without a
    // step.
    c.FillCircle({5.3, 6}, 3.3, color);
    c.FillCircle({10.7, 6}, 3.3, color);
    c.FillPolygon({{2.2, 7.3}, {13.8, 7.3}, {8, 14}}, color);
}

void Lens(TTextureCanvas& c)
{
    c.StrokeCircle({6.5, 6.5}, 5, 1.8, Ink);
    // The handle starts at (10, 10), which is almost exactly on the ring: 6.5 + 5 * 0.707 is about
    // 10.04.
    c.Polyline({{10, 10}, {14.5, 14.5}}, 2.4, Ink);
}

void Eye(TTextureCanvas& c)
{
    // The dark almond must come first, as the white and the blue pupil are laid over its middle.
    c.FillPolygon({{1, 8}, {4, 4.5}, {8, 3.5}, {12, 4.5}, {15, 8}, {12, 11.5}, {8, 12.5}, {4, 11.5}}, Ink);
    c.FillCircle({8, 8}, 3, Paper);
    c.FillCircle({8, 8}, 1.6, Blue);
}

void Bars(TTextureCanvas& c, TAlphaColor color)
{
    const double heights[] = {5, 9, 12, 7, 10};
    // Bars are 2.2 wide, repeat every 2.8 and stand on 14. Index 2, with height 12, covers 7.1 to
    // 9.3 across and 2 to 14 down.
    for (Integer i = 0; i < 5; ++i)
        c.FillRoundRect({1.5 + 2.8 * i, 14.0 - heights[i], 3.7 + 2.8 * i, 14}, 0.4, color);
}

void Sliders(TTextureCanvas& c)
{
    for (Integer i = 0; i < 3; ++i) {
        // The tracks are at 3.5, 8 and 12.5 and their knobs at heights 10, 5 and 8, uneven so that
        // they look adjusted.
        const double x = 3.5 + 4.5 * i, knob = i == 1 ? 5.0 : 10.0 - i;
        c.Polyline({{x, 2}, {x, 14}}, 1, Grey);
        c.FillRoundRect({x - 2, knob - 1.2, x + 2, knob + 1.2}, 0.5, Blue);
    }
}

void Lines(TTextureCanvas& c, TAlphaColor color)
{
    // The lines are 3 units apart, and the last one stops at 9 like the end of a paragraph.
    for (Integer i = 0; i < 4; ++i)
        c.Polyline({{2, 3.5 + 3 * i}, {i == 3 ? 9.0 : 14.0, 3.5 + 3 * i}}, 1.4, color);
}

void Clock(TTextureCanvas& c)
{
    c.FillCircle({8, 8}, 7, Paper);
    c.StrokeCircle({8, 8}, 7, 1.4, Ink);
    // One line bent at the centre makes both hands.
    c.Polyline({{8, 4}, {8, 8}, {11, 10}}, 1.4, Ink);
}

void Power(TTextureCanvas& c, TAlphaColor color)
{
    // Runs clockwise almost all the way round, but leaves out 0.6 radians on each side of the top.
    // The upright bar stands in that gap of about 69 degrees.
    Arc(c, {8, 8.5}, 5.5, -M_PI / 2 + 0.6, 3 * M_PI / 2 - 0.6, 1.8, color);
    c.Polyline({{8, 1.5}, {8, 7.5}}, 1.8, color);
}

void Pin(TTextureCanvas& c)
{
    c.FillCircle({9.5, 5.5}, 4, Red);
    c.Polyline({{7, 8}, {2, 14}}, 1.6, Ink);
}

void Disc(TTextureCanvas& c)
{
    c.FillCircle({8, 8}, 7, 0xFFC8D0DC);
    c.StrokeCircle({8, 8}, 7, 1, Grey);
    // The hole is filled with Paper, so it is white and not transparent.
    c.FillCircle({8, 8}, 2.2, Paper);
    c.StrokeCircle({8, 8}, 2.2, 1, Grey);
}

void Tag(TTextureCanvas& c)
{
    c.FillPolygon({{1.5, 1.5}, {8, 1.5}, {14.5, 8}, {8, 14.5}, {1.5, 8}}, Amber);
    // The punched hole is a Paper circle near the square corner, where a string would go.
    c.FillCircle({5, 5}, 1.4, Paper);
}

void Check(TTextureCanvas& c, TAlphaColor color) { c.Polyline({{2.5, 8.5}, {6, 12}, {13.5, 3.5}}, 2.2, color); }

// --- The command icons of the main window's actions ----------------------------------

std::vector<TIcon> ActionIcons()
{
    // An icon's position in this list is its frame number in the strip, and DrawV3MainWindowIcons
    // also picks icons by these numbers. Inserting or removing an entry before the end shifts the
    // later ones for both.
    return {
        /* 0 open */ [](TTextureCanvas& c) { Folder(c); },
        /* 1 save */ [](TTextureCanvas& c) { Disk(c); },
        /* 2 options */ [](TTextureCanvas& c) { Gear(c, Grey); },
        /* 3 forms */ [](TTextureCanvas& c) {
            // The grey window goes first, so that the blue one lies in front of it.
            Window(c, {1, 1, 11, 10}, Grey);
            Window(c, {5, 5, 15, 15}, Blue);
        },
        /* 4 delete */ [](TTextureCanvas& c) { Cross(c, {8, 8}, 5, Red); },
        /* 5 custom localizations */ [](TTextureCanvas& c) { Globe(c); },
        /* 6 custom providers */ [](TTextureCanvas& c) { Cube(c); },
        /* 7 resource repository */ [](TTextureCanvas& c) {
            Box(c, {1, 4, 15, 14}, 0xFFD8C8A0);
            // The lid is wider than the gap left by the box's border and is painted over its top
            // edge.
            c.FillRoundRect({1, 2, 15, 6}, 1, 0xFF9A7420);
            c.FillRoundRect({6, 7, 10, 9}, 0.5, Ink);
        },
        /* 8 build */ [](TTextureCanvas& c) { Hammer(c); },
        /* 9 build and run */ [](TTextureCanvas& c) {
            Hammer(c);
            // The triangle is painted over the lower part of the hammer, and its last corner
            // touches the bottom edge of the canvas at 16.
            c.FillPolygon({{8, 9}, {15, 12.5}, {8, 16}}, Green);
        },
        /* 10 new */ [](TTextureCanvas& c) {
            Document(c);
            c.FillCircle({12, 12}, 3.5, Amber);
        },
        /* 11 save as */ [](TTextureCanvas& c) {
            Disk(c);
            Pencil(c);
        },
        /* 12 build as */ [](TTextureCanvas& c) {
            Hammer(c);
            Plus(c, {4, 4}, 2.5, Green);
        },
        /* 13 reset */ [](TTextureCanvas& c) {
            // Three quarters of a circle, from the top clockwise round to the left. The arrowhead
            // is placed on the upper end at (8, 3).
            Arc(c, {8, 8.5}, 5.5, -M_PI / 2, M_PI, 1.8, Blue);
            c.FillPolygon({{8, 0.5}, {11.5, 3}, {8, 5.5}}, Blue);
        },
        /* 14 edit bindings */ [](TTextureCanvas& c) { Link(c, Blue); },
        /* 15 edit place info */ [](TTextureCanvas& c) {
            c.StrokeRoundRect({3, 3, 13, 13}, 0, 1, Ink);
            Arrow(c, {8, 8}, {15, 8}, Blue);
            Arrow(c, {8, 8}, {8, 15}, Blue);
        },
        /* 16 rename */ [](TTextureCanvas& c) {
            Box(c, {1, 4, 15, 12}, Paper);
            c.Polyline({{10, 2}, {10, 14}}, 1.4, Ink);
        },
        /* 17 description */ [](TTextureCanvas& c) {
            Document(c);
            c.Polyline({{5.5, 7}, {10.5, 7}}, 1, Grey);
            c.Polyline({{5.5, 9.5}, {10.5, 9.5}}, 1, Grey);
            c.Polyline({{5.5, 12}, {9, 12}}, 1, Grey);
        },
        /* 18 embedded fonts */ [](TTextureCanvas& c) { Letter(c, Ink); },
        /* 19 help */ [](TTextureCanvas& c) { Question(c); },
        /* 20 copy */ [](TTextureCanvas& c) { Sheets(c); },
        /* 21 copy structure */ [](TTextureCanvas& c) {
            Sheets(c);
            // A small tree on the white of the front sheet that Sheets has just drawn, so it must
            // come second.
            c.Polyline({{8.5, 8}, {8.5, 12.5}, {12, 12.5}}, 1, Blue);
            c.Polyline({{8.5, 9.5}, {12, 9.5}}, 1, Blue);
        },
        /* 22 paste */ [](TTextureCanvas& c) { Clipboard(c); },
        /* 23 clone */ [](TTextureCanvas& c) {
            Box(c, {1, 1, 10, 10}, 0xFFDDE8F5);
            Box(c, {6, 6, 15, 15}, 0xFFDDE8F5);
        },
        /* 24 adjust to texture */ [](TTextureCanvas& c) {
            Image(c);
            Arrow(c, {9, 9}, {15, 15}, Red);
        },
        /* 25 make visible */ [](TTextureCanvas& c) { Eye(c); },
        /* 26 change parent */ [](TTextureCanvas& c) {
            Tree(c);
            Arrow(c, {15, 2}, {9, 2}, Red);
        },
        /* 27 add guideline */ [](TTextureCanvas& c) {
            Guides(c, Blue);
            Plus(c, {11.5, 4.5}, 2.5, Green);
        },
        /* 28 remove all guidelines */ [](TTextureCanvas& c) {
            Guides(c, Blue);
            Cross(c, {11.5, 4.5}, 2.5, Red);
        },
        /* 29 show guidelines */ [](TTextureCanvas& c) {
            c.Polyline({{4, 1}, {4, 15}}, 1, Blue);
            c.Polyline({{12, 1}, {12, 15}}, 1, Blue);
            c.Polyline({{1, 4}, {15, 4}}, 1, Blue);
            c.Polyline({{1, 12}, {15, 12}}, 1, Blue);
        },
        /* 30 about */ [](TTextureCanvas& c) { Info(c); },
        /* 31 exit */ [](TTextureCanvas& c) { Power(c, Red); },
        /* 32 add */ [](TTextureCanvas& c) { Plus(c, {8, 8}, 5.5, Green); },
        /* 33 remove */ [](TTextureCanvas& c) { Minus(c, {8, 8}, 5.5, Red); },
        /* 34 import */ [](TTextureCanvas& c) {
            Folder(c);
            // Points down into the folder, while the export icon below uses an arrow pointing up
            // and out of it.
            Arrow(c, {8, 0}, {8, 11}, Blue);
        },
        /* 35 export */ [](TTextureCanvas& c) {
            Folder(c);
            Arrow(c, {8, 12}, {8, 1}, Green);
        },
        /* 36 rulers */ [](TTextureCanvas& c) { Ruler(c); },
        /* 37 reset layout */ [](TTextureCanvas& c) {
            Window(c, {1, 1, 15, 15}, Grey);
            // Two tinted panels on the window's white area leave a plain strip from 6 to 10
            // between them.
            c.FillRoundRect({2, 4, 6, 14}, 0, 0xFFC8D8F0);
            c.FillRoundRect({10, 4, 14, 14}, 0, 0xFFC8D8F0);
        },
        /* 38 playing */ [](TTextureCanvas& c) { Play(c, Green); },
        /* 39 paused */ [](TTextureCanvas& c) { Pause(c, Amber); },
        /* 40 stopped */ [](TTextureCanvas& c) { Stop(c, Red); },
    };
}

// --- The structure tree's kinds of objects ---------------------------------------------

std::vector<TIcon> StructureIcons()
{
    // The order gives the frame numbers of the structure strip. DrawV3MainWindowIcons takes
    // entries 0 to 4 and 6 by index, so new kinds belong at the end.
    return {
        /* form */ [](TTextureCanvas& c) { Window(c, {1, 2, 15, 14}, Blue); },
        /* control */ [](TTextureCanvas& c) { Box(c, {1, 4, 15, 12}, 0xFFDDE8F5); },
        /* layout item */ [](TTextureCanvas& c) { c.StrokeRoundRect({2, 2, 14, 14}, 1, 1.4, Grey); },
        /* texture */ [](TTextureCanvas& c) { Image(c); },
        /* container */ [](TTextureCanvas& c) {
            c.StrokeRoundRect({1, 1, 15, 15}, 1, 1.2, Ink);
            c.FillRoundRect({3, 3, 13, 7}, 0.5, Grey);
            c.FillRoundRect({3, 9, 13, 13}, 0.5, Grey);
        },
        /* tabbed group */ [](TTextureCanvas& c) {
            // The blue tab is one unit taller than the grey one, which makes it look selected. The
            // page's outline starts at 5 and crosses the feet of both tabs.
            c.FillRoundRect({1, 2, 7, 6}, 1, Blue);
            c.FillRoundRect({7.5, 3, 13, 6}, 1, Grey);
            c.StrokeRoundRect({1, 5, 15, 15}, 0.5, 1.2, Ink);
        },
        /* dock site */ [](TTextureCanvas& c) {
            c.StrokeRoundRect({1, 1, 15, 15}, 0.5, 1.2, Ink);
            c.FillRoundRect({2.2, 2.2, 13.8, 6}, 0, 0xFF7FB0E8);
            // The arrow's tip stops at 6.5, just under the tinted band that ends at 6.
            Arrow(c, {8, 13}, {8, 6.5}, Blue);
        },
        /* control container */ [](TTextureCanvas& c) {
            Box(c, {1, 1, 15, 15}, 0xFFECE9D8);
            Box(c, {4, 5, 12, 11}, 0xFFDDE8F5);
        },
        /* form control */ [](TTextureCanvas& c) {
            Window(c, {1, 1, 15, 15}, Grey);
            Box(c, {4, 7, 12, 12}, 0xFFDDE8F5);
        },
        /* split view */ [](TTextureCanvas& c) {
            c.StrokeRoundRect({1, 1, 15, 15}, 0.5, 1.2, Ink);
            c.Polyline({{8, 1.5}, {8, 14.5}}, 1.6, Blue);
        },
        /* scroll view */ [](TTextureCanvas& c) {
            c.StrokeRoundRect({1, 1, 15, 15}, 0.5, 1.2, Ink);
            c.FillRoundRect({11, 2.2, 13.8, 13.8}, 0, 0xFFD0D0D0);
            c.FillRoundRect({11, 4, 13.8, 8}, 0.5, Blue);
        },
    };
}

// --- The player's standard menu commands' default icons --------------------------------

std::vector<TIcon> MenuIcons(size_t ACount)
{
    // The flags' lambdas copy their colour out of this array, which is needed because the array is
    // gone by the time Strip calls them.
    const TAlphaColor colors[] = {Blue, Green, Red, Amber};
    std::vector<TIcon> icons = {
        [](TTextureCanvas& c) { Play(c, Green); },
        [](TTextureCanvas& c) { Pause(c, Ink); },
        [](TTextureCanvas& c) { Stop(c, Ink); },
        [](TTextureCanvas& c) { Track(c, false); },
        [](TTextureCanvas& c) { Track(c, true); },
        [](TTextureCanvas& c) { Skip(c, false); },
        [](TTextureCanvas& c) { Skip(c, true); },
        [](TTextureCanvas& c) { Repeat(c); },
        [](TTextureCanvas& c) { Shuffle(c); },
        [](TTextureCanvas& c) { Speaker(c, true); },
        [](TTextureCanvas& c) {
            // The waves are turned off because the cross takes their place.
            Speaker(c, false);
            Cross(c, {12.5, 8}, 2.5, Red);
        },
        [](TTextureCanvas& c) { Folder(c); },
        [](TTextureCanvas& c) {
            Folder(c);
            Plus(c, {11.5, 10}, 2.5, Green);
        },
        [](TTextureCanvas& c) {
            Document(c);
            Plus(c, {11.5, 11.5}, 2.5, Green);
        },
        [](TTextureCanvas& c) { Disk(c); },
        [](TTextureCanvas& c) { Note(c, Blue); },
        [](TTextureCanvas& c) {
            Note(c, Blue);
            Plus(c, {12, 4}, 2.5, Green);
        },
        [](TTextureCanvas& c) {
            Note(c, Blue);
            Cross(c, {12, 4}, 2.5, Red);
        },
        [](TTextureCanvas& c) { Lines(c, Ink); },
        [](TTextureCanvas& c) {
            Lines(c, Ink);
            Check(c, Green);
        },
        [](TTextureCanvas& c) { Disc(c); },
        [](TTextureCanvas& c) { Tag(c); },
        [](TTextureCanvas& c) { Star(c, Amber); },
        [](TTextureCanvas& c) { Heart(c, Red); },
        [](TTextureCanvas& c) { Lens(c); },
        [](TTextureCanvas& c) { Bars(c, Green); },
        [](TTextureCanvas& c) { Sliders(c); },
        [](TTextureCanvas& c) { Clock(c); },
        [](TTextureCanvas& c) { Gear(c, Grey); },
        [](TTextureCanvas& c) { Globe(c); },
        [](TTextureCanvas& c) { Image(c); },
        [](TTextureCanvas& c) { Eye(c); },
        [](TTextureCanvas& c) { Pin(c); },
        [](TTextureCanvas& c) { Window(c, {1, 2, 15, 14}, Blue); },
        [](TTextureCanvas& c) {
            Window(c, {1, 2, 15, 14}, Blue);
            Minus(c, {8, 10}, 4, Ink);
        },
        [](TTextureCanvas& c) { Sheets(c); },
        [](TTextureCanvas& c) { Clipboard(c); },
        [](TTextureCanvas& c) { Cross(c, {8, 8}, 5, Red); },
        [](TTextureCanvas& c) { Question(c); },
        [](TTextureCanvas& c) { Info(c); },
        [](TTextureCanvas& c) { Power(c, Red); },
        [](TTextureCanvas& c) { Link(c, Blue); },
        [](TTextureCanvas& c) { Pencil(c); },
        [](TTextureCanvas& c) { Flag(c, Red); },
        [](TTextureCanvas& c) { Check(c, Green); },
        [](TTextureCanvas& c) { Arrow(c, {8, 14}, {8, 2}, Blue); },
        [](TTextureCanvas& c) { Arrow(c, {8, 2}, {8, 14}, Blue); },
        [](TTextureCanvas& c) { Letter(c, Ink); },
        [](TTextureCanvas& c) { Tree(c); },
    };
    // The last commands: numbered flags, one colour each.
    for (size_t i = 0; icons.size() < ACount; ++i)
        icons.push_back([color = colors[i % 4]](TTextureCanvas& c) { Flag(c, color); });
    // The list above has 49 fixed icons. For 54 the loop adds five flags, blue, green, red, amber
    // and blue again; for 52 it adds the first three. Here the list already has at least ACount
    // entries, so resize can shorten it but never adds empty functions, which Strip could not
    // call.
    icons.resize(ACount);
    return icons;
}

TImageData Strip(const std::vector<TIcon>& AIcons)
{
    // Makes a fresh canvas per icon, in list order, and lets the icon draw straight into it. The
    // reference from back() is used before the next emplace_back, which may move the canvases.
    std::vector<TTextureCanvas> frames;
    for (const TIcon& icon : AIcons) {
        frames.emplace_back(16, 16);
        icon(frames.back());
    }
    return CanvasStrip(frames);
}

// The same icons at twice the size.
TImageData LargeStrip(const std::vector<TIcon>& AIcons)
{
    std::vector<TTextureCanvas> frames;
    for (const TIcon& icon : AIcons) {
        // The third argument scales the drawing by 2, so shapes written for 16 x 16 fill the 32 x
        // 32 canvas without changes.
        frames.emplace_back(32, 32, 2.0);
        icon(frames.back());
    }
    return CanvasStrip(frames);
}

} // namespace

std::vector<TEditorPicture> DrawV3MainWindowIcons()
{
    const auto actions = ActionIcons();
    const auto structure = StructureIcons();
    // Open, Save, Options, Forms, Custom Providers, Build, Build and Run.
    decltype(ActionIcons()) toolBar;
    // These are positions in ActionIcons, as numbered in the comments there. Their order here is
    // the order of the frames in the toolbar strip.
    for (size_t i : {0, 1, 2, 3, 6, 8, 9})
        toolBar.push_back(actions[i]);
    // Form, contained control, layout item, texture, container, free
    // control, dock site.
    decltype(ActionIcons()) kinds{structure[0], structure[1], structure[2], structure[3], structure[4],
                             [](TTextureCanvas& c) {
                                 // The free control has the same outline as the contained control
                                 // but an amber tint and edge, so the two can be told apart in the
                                 // tree.
                                 Box(c, {1, 4, 15, 12}, 0xFFF5E6C8);
                                 c.StrokeRoundRect({1, 4, 15, 12}, 0.5, 1, Amber);
                             },
                             structure[6]};
    // The quick-access toolbar beside the selection: Edit Place Info, Edit
    // Bindings.
    const decltype(ActionIcons()) quickAccess{actions[15], actions[14]};
    // The toolbar strip has frames of 32 x 32, the other two of 16 x 16.
    return {{u"ORVO3SE_TOOLBAR", LargeStrip(toolBar)},
            {u"ORVO3SE_STRUCTURE", Strip(kinds)},
            {u"ORVO3SE_QUICKACCESS", Strip(quickAccess)}};
}

// Unlike the picture set above, these strips hold the complete lists in their own order.
std::vector<TEditorPicture> DrawEditorIcons()
{
    return {{u"ORVOSE_ACTIONS", Strip(ActionIcons())}, {u"ORVOSE_STRUCTURE", Strip(StructureIcons())}};
}

// The number asked for includes the flags that fill the list up: 49 fixed icons and 5 flags.
TEditorPicture DrawDefaultMenuIcons() { return {u"DEFAULT_IMAGE_LIST", Strip(MenuIcons(54))}; }

// Carries the same resource name as the picture above but has two frames fewer. Its 52 icons equal
// the first 52 there, so a given index shows the same icon in both.
TEditorPicture DrawV3DefaultMenuIcons() { return {u"DEFAULT_IMAGE_LIST", Strip(MenuIcons(52))}; }
