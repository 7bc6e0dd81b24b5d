/*
 * Paints the textures of the light and dark built-in looks from code instead of loading bitmaps. A
 * request names a texture; its table row gives the frame count, sizes, margins, DPI list and a
 * painter function. For each DPI, every frame is drawn on its own canvas and copied into one
 * strip, and the strip becomes one image of the returned set. Painters share the read-only
 * palettes and get only a frame number, which they decode into part and state themselves, so the
 * frame count in a row and the decoding in its painter have to be changed together.
 */
#include "tools/builtin-styles/BuiltinStyles.Textures.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/RtlMath.h"
#include "tools/builtin-styles/BuiltinStyles.Canvas.h"

namespace {

// --- Colours of the two looks ---------------------------------------------------

struct TPalette {
    // The two palettes below are filled by position, so the order of the members here is part of
    // their data. Adding, removing or moving one shifts every colour after it unless both tables
    // are changed in the same way.
    TAlphaColor Accent, AccentHover, AccentPressed, AccentDisabled;
    // Push buttons and spin buttons.
    TAlphaColor Face, FaceHover, FacePressed, FaceDisabled;
    // There is no colour for the focused state: painters pass the normal face and use Accent for
    // the frame.
    TAlphaColor Frame, FrameHover, FramePressed, FrameDisabled;
    // Check and radio boxes, slider thumbs.
    TAlphaColor Box, BoxFrame, Mark, Knob, KnobFrame;
    // Arrows and small marks; flat buttons behind them.
    TAlphaColor Glyph, GlyphHot, GlyphDisabled, FlatHover, FlatPressed;
    // Scroll bars.
    TAlphaColor Track, TrackLine, Thumb, ThumbHover, ThumbPressed, ThumbDisabled;
    // Content areas: tabs, progress bars, slider tracks, edit frames.
    TAlphaColor Content, Border, BorderInner, Inactive, EditBorder, SliderTrack, SliderTrackFrame;
    // Menus.
    TAlphaColor Menu, Gutter, GutterLine, MenuSelected, MenuSelectedFrame, MenuLine, MenuLineLight;
    // Tree-list column headers.
    TAlphaColor Header, HeaderHover, HeaderLine, HeaderHighlight;
};

constexpr TPalette LightPalette{
    0xFFEB7A1E, 0xFFF28C34, 0xFFC9640F, 0xFFCDCDCD, // accent
    0xFFF7F7F7, 0xFFFDF1E4, 0xFFF9DDBF, 0xFFF2F2F2, // faces
    0xFFADADAD, 0xFFEBA15C, 0xFFD47A2E, 0xFFD4D4D4, // frames
    0xFFFFFFFF, 0xFF8A8A8A, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF8A8A8A, // boxes
    0xFF5A5A5A, 0xFF1E1E1E, 0xFFB8B8B8, 0xFFE2E2E2, 0xFFCBCBCB, // glyphs
    0xFFF0F0F0, 0xFFE4E4E4, 0xFFC4C4C4, 0xFFA6A6A6, 0xFF888888, 0xFFDDDDDD, // scroll bars
    0xFFFFFFFF, 0xFF808080, 0xFFFFFFFF, 0xFFE9E9E9, 0xFFBCBCBC, 0xFFD6D6D6, 0xFFB0B0B0, // content
    0xFFFFFFFF, 0xFFF3F3F3, 0xFFE2E2E2, 0xFFFCE3C5, 0xFFF0B57E, 0xFFD9D9D9, 0x00000000, // menus
    0xFFF7F7F7, 0xFFFDF1E4, 0xFFD2D2D2, 0xFFFFFFFF, // headers
};

// Menu, Gutter and GutterLine are equal here, so the gutter is painted as in the light look but
// cannot be told from the rest of the menu.
constexpr TPalette DarkPalette{
    0xFFDC8628, 0xFFE89A45, 0xFFB96D1C, 0xFF5E5E5E, // accent
    0xFF5A5A5A, 0xFF666666, 0xFF4A4A4A, 0xFF505050, // faces
    0xFF2E2E2E, 0xFFB07A40, 0xFFDC8628, 0xFF444444, // frames
    0xFF3A3A3A, 0xFF9A9A9A, 0xFFFFFFFF, 0xFFB4B4B4, 0xFF2E2E2E, // boxes
    0xFFB4B4B4, 0xFFEEEEEE, 0xFF6E6E6E, 0xFF5C5C5C, 0xFF6C6C6C, // glyphs
    0xFF3C3C3C, 0xFF343434, 0xFF6A6A6A, 0xFF7E7E7E, 0xFF949494, 0xFF4E4E4E, // scroll bars
    0xFF696969, 0xFF303030, 0xFF707070, 0xFF555555, 0xFF303030, 0xFF3A3A3A, 0xFF2A2A2A, // content
    0xFF4A4A4A, 0xFF4A4A4A, 0xFF4A4A4A, 0xFFBE782C, 0xFFDC8628, 0xFF303030, 0xFF5E5E5E, // menus
    0xFF555555, 0xFF606060, 0xFF383838, 0xFF646464, // headers
};

// Colours that mean the same in both looks.
constexpr TAlphaColor SuccessColor = 0xFF2E9D4C;
constexpr TAlphaColor WarningColor = 0xFFF0B323;
constexpr TAlphaColor WarningMarkColor = 0xFF3B2B00;
constexpr TAlphaColor ErrorColor = 0xFFD8383A;
constexpr TAlphaColor CriticalColor = 0xFFE2541F;
constexpr TAlphaColor InfoColor = 0xFF2F7DCF;
constexpr TAlphaColor White = 0xFFFFFFFF;

// Button states in frame order (normal, hover, pressed, disabled, focused).
enum { stNormal, stHover, stPressed, stDisabled, stActive };

// --- Painters -------------------------------------------------------------------

struct TPaint {
    // Only a reference, so the palette must outlive the paint call; PaintImage binds it to one of
    // the two constants above.
    const TPalette& P;
    TBuiltinLook Look;
    // Canvases are made with scale 1, so their coordinates are pixels, and painters multiply every
    // length designed for 96 DPI by this factor themselves.
    double S; // DPI / 96
    // At 120 DPI the factor 1.25 rounds to a 1-pixel line, at 144 DPI 1.5 rounds to 2. Whole
    // widths keep lines that start on whole coordinates crisp.
    double L; // line width: whole pixels, at least 1
};

using TPainter = void (*)(TTextureCanvas& c, Integer frame, const TPaint& p);

// The array follows the order of the state enum and is indexed without a check, so state must be 0
// to 4. Painters whose frames have only four states still have to pass a fifth colour.
TAlphaColor ByState(Integer state, TAlphaColor normal, TAlphaColor hover, TAlphaColor pressed,
                    TAlphaColor disabled, TAlphaColor active)
{
    const TAlphaColor colors[] = {normal, hover, pressed, disabled, active};
    return colors[state];
}

// Pressed glyphs share the hover colour and focused ones the normal colour; only the background or
// frame tells those states apart.
TAlphaColor GlyphColor(const TPaint& p, Integer state)
{
    return ByState(state, p.P.Glyph, p.P.GlyphHot, p.P.GlyphHot, p.P.GlyphDisabled, p.P.Glyph);
}

// A point of a glyph designed on a `size` grid, scaled to the canvas.
TPointD At(const TTextureCanvas& c, double size, double x, double y)
{
    // Scaling to the canvas rather than by DPI lets one design serve frames of different base
    // size: x = 3.1 on the 13 grid lands at 3.1 in a 13-pixel check box and at about 3.58 in the
    // 15-pixel box of the dark look. Width and height scale separately, so a frame that is not
    // square distorts the glyph.
    return {x * c.Width() / size, y * c.Height() / size};
}

// The fill covers the whole rectangle and the frame is then laid over its outermost line, so
// swapping the two calls would hide the frame.
void FrameLine(TTextureCanvas& c, const TRectD& r, double radius, double line, TAlphaColor fill, TAlphaColor frame)
{
    c.FillRoundRect(r, radius, fill);
    c.StrokeRoundRect(r, radius, line, frame);
}

// Frame = part x 5 + state; parts: whole button, main part of a split
// button, its arrow part.
void PaintButton(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    // Frame 12, for example, is part 2 (the arrow) in state 2 (pressed).
    const Integer part = frame / 5, state = frame % 5;
    const TPalette& P = p.P;
    const double radius = 3 * p.S;
    TRectD r = c.Bounds();
    // The open side is pushed past the canvas by the corner radius plus the line, so its round
    // corners and frame line are cut off. At 96 DPI a 20-pixel wide main part gets Right = 20 + 3
    // + 1 = 24: the corners start at 21 and the line at 23, both outside.
    if (part == 1)
        r.Right += radius + p.L; // open towards the arrow part
    else if (part == 2)
        r.Left -= radius + p.L;
    FrameLine(c, r, radius, p.L, ByState(state, P.Face, P.FaceHover, P.FacePressed, P.FaceDisabled, P.Face),
              ByState(state, P.Frame, P.FrameHover, P.FramePressed, P.FrameDisabled, P.Accent));
    // The left frame of the arrow part was cut off above, so a divider takes its place, 4 units
    // short of the top and bottom: rows 4 to 16 of 21 at 96 DPI. It has to follow the fill, which
    // would cover it.
    if (part == 2)
        c.FillRoundRect({0, 4 * p.S, p.L, c.Height() - 4 * p.S}, 0, state == stDisabled ? P.FrameDisabled : P.Frame);
}

TAlphaColor BoxFill(const TPaint& p, Integer state)
{
    return ByState(state, p.P.Box, p.P.FaceHover, p.P.FacePressed, p.P.FaceDisabled, p.P.Box);
}
// Hover and focus have the same frame here; for an unchecked box only the fill from BoxFill
// differs between them.
TAlphaColor BoxFrame(const TPaint& p, Integer state)
{
    return ByState(state, p.P.BoxFrame, p.P.Accent, p.P.AccentPressed, p.P.FrameDisabled, p.P.Accent);
}
TAlphaColor AccentFill(const TPaint& p, Integer state)
{
    return ByState(state, p.P.Accent, p.P.AccentHover, p.P.AccentPressed, p.P.AccentDisabled, p.P.Accent);
}

// Frame = check state x 5 + state; check states: unchecked, checked, grayed.
void PaintCheckBox(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const Integer check = frame / 5, state = frame % 5;
    const double radius = 2 * p.S;
    const TRectD r = c.Bounds();
    // A checked box is one solid accent shape without the usual frame, hence the early return.
    if (check == 1) {
        c.FillRoundRect(r, radius, AccentFill(p, state));
        // AccentFill gives focused the same colour as normal, so this darker line is the only sign
        // of focus on a checked box.
        if (state == stActive)
            c.StrokeRoundRect(r, radius, p.L, p.P.AccentPressed);
        // The stroke width scales with the canvas like the points, so the tick keeps its
        // proportions: 1.7 pixels in a 13-pixel box, 3.4 in a 26-pixel one.
        c.Polyline({At(c, 13, 3.1, 6.7), At(c, 13, 5.4, 9.0), At(c, 13, 9.9, 4.2)}, 1.7 * c.Width() / 13, p.P.Mark);
        return;
    }
    FrameLine(c, r, radius, p.L, BoxFill(p, state), BoxFrame(p, state));
    if (check == 2) {
        // Three of the 13 grid units are left free on each side, so a 13-pixel box gets a 7-pixel
        // square in the middle.
        const double inset = 3.0 * c.Width() / 13;
        c.FillRoundRect(r.Inflated(-inset), p.S, AccentFill(p, state));
    }
}

// Frame = check state x 5 + state; check states: unchecked, checked.
void PaintRadioBox(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const Integer check = frame / 5, state = frame % 5;
    const TPointD centre{c.Width() / 2.0, c.Height() / 2.0};
    // Centre and radius fill the frame only if it is square, as the sizes in the texture table
    // are.
    const double radius = c.Width() / 2.0;
    if (check == 1) {
        c.FillCircle(centre, radius, AccentFill(p, state));
        if (state == stActive)
            c.StrokeCircle(centre, radius, p.L, p.P.AccentPressed);
        // The dot is 36% of the outer radius: 2.34 pixels for the 6.5 of a 13-pixel box.
        c.FillCircle(centre, radius * 0.36, p.P.Mark);
        return;
    }
    c.FillCircle(centre, radius, BoxFill(p, state));
    c.StrokeCircle(centre, radius, p.L, BoxFrame(p, state));
}

// Frames: success, warning, error, critical warning, information.
void PaintIcon(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    // k is the number of pixels per unit of the 16-unit design grid; widths and radii need it
    // because At scales only points.
    const double k = c.Width() / 16.0, stroke = 1.8 * k;
    const TPointD centre = At(c, 16, 8, 8);
    auto exclamation = [&](TAlphaColor color) {
        // Round caps add half the stroke at each end, so the stem reaches down to 9.4 + 0.9 =
        // 10.3. The dot starts at 12.1 - 1.05 = 11.05, which leaves a gap of 0.75 units; a wider
        // stroke would close it.
        c.Polyline({At(c, 16, 8, 5.6), At(c, 16, 8, 9.4)}, stroke, color);
        c.FillCircle(At(c, 16, 8, 12.1), 1.05 * k, color);
    };
    auto triangle = [&](TAlphaColor color) {
        c.FillPolygon({At(c, 16, 8, 1.0), At(c, 16, 15.3, 14.5), At(c, 16, 0.7, 14.5)}, color);
    };
    // The dark look has only four icon frames in the texture table, so the information icon of the
    // default branch is painted for the light look alone.
    switch (frame) {
    case 0:
        c.FillCircle(centre, 7.5 * k, SuccessColor);
        c.Polyline({At(c, 16, 4.6, 8.2), At(c, 16, 7.0, 10.6), At(c, 16, 11.4, 5.8)}, stroke, White);
        break;
    case 1:
        triangle(WarningColor);
        exclamation(WarningMarkColor);
        break;
    case 2:
        c.FillCircle(centre, 7.5 * k, ErrorColor);
        // The cross takes two calls because the points of one Polyline are joined to each other.
        c.Polyline({At(c, 16, 5.4, 5.4), At(c, 16, 10.6, 10.6)}, stroke, White);
        c.Polyline({At(c, 16, 10.6, 5.4), At(c, 16, 5.4, 10.6)}, stroke, White);
        break;
    case 3:
        triangle(CriticalColor);
        exclamation(White);
        break;
    default:
        c.FillCircle(centre, 7.5 * k, InfoColor);
        c.FillCircle(At(c, 16, 8, 4.7), 1.1 * k, White);
        c.Polyline({At(c, 16, 8, 7.4), At(c, 16, 8, 11.6)}, 1.9 * k, White);
        break;
    }
}

// Frames: background, progress, disabled background.
void PaintProgressBar(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const TPalette& P = p.P;
    const TRectD r = c.Bounds();
    // The progress fill runs to both ends of the frame but leaves one line free at the top and
    // bottom: rows 1 to 16 of 18 at 96 DPI.
    if (frame == 1)
        c.FillRoundRect({0, p.L, r.Right, r.Bottom - p.L}, 2 * p.S, P.Accent);
    else
        FrameLine(c, r, 3 * p.S, p.L, frame == 0 ? P.SliderTrack : P.FaceDisabled,
                  frame == 0 ? P.EditBorder : P.FrameDisabled);
}

// Frames: disabled, enabled.
void PaintSliderTrack(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const TPalette& P = p.P;
    // Disabled comes first here, unlike in the frames that follow the state enum, so ByState would
    // pick the wrong colours.
    FrameLine(c, c.Bounds(), 1.5 * p.S, p.L, frame == 1 ? P.SliderTrack : P.FaceDisabled,
              frame == 1 ? P.SliderTrackFrame : P.FrameDisabled);
}

// Frames: normal, hover, pressed, disabled.
void PaintSliderThumb(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const TPalette& P = p.P;
    const TPointD centre{c.Width() / 2.0, c.Height() / 2.0};
    const double radius = c.Width() / 2.0;
    // The table gives the thumb four frames, so the focused colours passed here and below are
    // never picked.
    c.FillCircle(centre, radius, ByState(frame, P.Knob, P.FaceHover, P.Accent, P.FaceDisabled, P.Knob));
    c.StrokeCircle(centre, radius, p.L, ByState(frame, P.KnobFrame, P.Accent, P.AccentPressed, P.FrameDisabled, 0));
}

// Frames: inactive tab, active tab, inactive header, active header.
void PaintTab(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const TPalette& P = p.P;
    const bool active = frame % 2 == 1;
    const TAlphaColor fill = active ? P.Content : P.Inactive;
    TRectD r = c.Bounds();
    if (frame < 2) {
        const double radius = 3 * p.S;
        // As with split buttons, the bottom edge moves off the canvas: 18 + 3 + 1 = 22 at 96 DPI,
        // so neither the lower corners nor the lower line show.
        r.Bottom += radius + p.L; // open towards the content frame
        FrameLine(c, r, radius, p.L, fill, P.Border);
        // The inner line sits directly inside the outer one, and its radius is smaller by one line
        // width so that the two corner arcs stay concentric.
        if (active)
            c.StrokeRoundRect(r.Inflated(-p.L), radius - p.L, p.L, P.BorderInner);
        return;
    }
    FrameLine(c, r, 0, p.L, fill, P.Border);
    // The accent bar is 2 + 1 = 3 pixels high at 96 DPI and covers the top frame line, so it must
    // be painted after the frame.
    if (active)
        c.FillRoundRect({0, 0, r.Right, std::round(2 * p.S) + p.L}, 0, P.Accent);
}

// The selection of a menu item runs over the gutter and the item; each half
// is open towards the other.
void PaintMenuSelection(TTextureCanvas& c, const TPaint& p, bool gutter)
{
    // The open side reaches beyond the canvas by radius plus line, which cuts off its corners and
    // frame. At 96 DPI a 25 x 20 gutter gets the rectangle 1, 1, 29, 19 and a 50 x 20 item -4, 1,
    // 49, 19. The tops and bottoms agree, so the halves line up when placed side by side.
    const double radius = 3 * p.S, gap = std::round(p.S), open = radius + p.L;
    const TRectD r = gutter ? TRectD{gap, gap, c.Width() + open, c.Height() - gap}
                            : TRectD{-open, gap, c.Width() - gap, c.Height() - gap};
    FrameLine(c, r, radius, p.L, p.P.MenuSelected, p.P.MenuSelectedFrame);
}

// The width is a parameter because the light menu separator paints a gutter over only part of its
// canvas. The line takes the last p.L pixels of that width.
void PaintGutterBackground(TTextureCanvas& c, double width, const TPaint& p)
{
    c.FillRoundRect({0, 0, width, double(c.Height())}, 0, p.P.Gutter);
    c.FillRoundRect({width - p.L, 0, width, double(c.Height())}, 0, p.P.GutterLine);
}

// Frames: normal, selected.
void PaintMenuItem(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    c.FillRoundRect(c.Bounds(), 0, p.P.Menu);
    if (frame == 1)
        PaintMenuSelection(c, p, false);
}

// Frames: normal, selected.
void PaintMenuGutter(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    PaintGutterBackground(c, c.Width(), p);
    if (frame == 1)
        PaintMenuSelection(c, p, true);
}

// The light separator starts with its piece of the gutter (as wide as the
// gutter texture), so that the line begins where the item text does.
constexpr Integer LightSeparatorGutter = 25;

void PaintMenuSeparator(TTextureCanvas& c, Integer, const TPaint& p)
{
    // Rounding down puts the line on a pixel edge: a height of 5 gives 2, not 2.5, which would
    // smear it over two rows.
    const double w = c.Width(), y = std::floor(c.Height() / 2.0);
    c.FillRoundRect(c.Bounds(), 0, p.P.Menu);
    double left = 2 * p.S;
    if (p.Look == blLight) {
        PaintGutterBackground(c, LightSeparatorGutter * p.S, p);
        // The line starts at 29 at 96 DPI, the same LightSeparatorGutter + 4 that the table uses
        // as the left margin of this texture; the two have to stay equal. The gutter constant
        // likewise has to match the width of the light gutter texture.
        left = (LightSeparatorGutter + 4) * p.S;
    }
    c.FillRoundRect({left, y, w - 2 * p.S, y + p.L}, 0, p.P.MenuLine);
    // The second line gives an etched look in the dark style. In the light palette its colour has
    // zero alpha, so this call leaves the pixels as they are.
    c.FillRoundRect({left, y + p.L, w - 2 * p.S, y + 2 * p.L}, 0, p.P.MenuLineLight);
}

void PaintScrollBackgroundHorz(TTextureCanvas& c, Integer, const TPaint& p)
{
    c.FillRoundRect(c.Bounds(), 0, p.P.Track);
    c.FillRoundRect({0, 0, double(c.Width()), p.L}, 0, p.P.TrackLine);
}

void PaintScrollBackgroundVert(TTextureCanvas& c, Integer, const TPaint& p)
{
    c.FillRoundRect(c.Bounds(), 0, p.P.Track);
    c.FillRoundRect({0, 0, p.L, double(c.Height())}, 0, p.P.TrackLine);
}

// Only hover and pressed paint anything. In the other states the frame stays fully transparent
// apart from the glyph that the caller may add.
void PaintFlatButton(TTextureCanvas& c, Integer state, const TPaint& p)
{
    if (state == stHover || state == stPressed)
        c.FillRoundRect(c.Bounds().Inflated(-std::round(p.S)), 2 * p.S,
                        state == stHover ? p.P.FlatHover : p.P.FlatPressed);
}

// A right-angled arrow centred in the canvas, pointing along (dx, dy), with
// its base on a pixel edge so that it stays crisp.
void PaintArrow(TTextureCanvas& c, double depth, Integer dx, Integer dy, TAlphaColor color)
{
    // Exactly one of dx and dy must be 1 or -1 and the other 0, because their sum serves as the
    // direction. A 15-pixel canvas with depth 4 pointing right has its base at round(7.5 - 2) = 6
    // and its tip at 10; pointing left, the base is at round(9.5) = 10 and the tip at 6, so
    // opposite arrows cover the same span.
    const double cx = c.Width() / 2.0, cy = c.Height() / 2.0;
    const double along = dx != 0 ? cx : cy;
    const Integer dir = dx + dy;
    const double base = std::round(along - dir * depth / 2);
    // Maps a position along the arrow's axis and an offset across it to canvas coordinates, so the
    // polygon is written once for all four directions.
    auto pt = [&](double a, double across) {
        return dx != 0 ? TPointD{a, cy + across} : TPointD{cx + across, a};
    };
    // The base extends by the depth to either side of the axis, which makes the angle at the tip a
    // right angle.
    c.FillPolygon({pt(base + dir * depth, 0), pt(base, depth), pt(base, -depth)}, color);
}

// Frames: line-up button in states 0 to 3, then the line-down button.
void PaintScrollButtonsHorz(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    // These strips have four states per button, not five, so frame 6 is the line-down button
    // pressed.
    PaintFlatButton(c, frame % 4, p);
    PaintArrow(c, std::round(4 * p.S), frame < 4 ? -1 : 1, 0, GlyphColor(p, frame % 4));
}

void PaintScrollButtonsVert(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    PaintFlatButton(c, frame % 4, p);
    PaintArrow(c, std::round(4 * p.S), 0, frame < 4 ? -1 : 1, GlyphColor(p, frame % 4));
}

TAlphaColor ThumbColor(const TPaint& p, Integer state)
{
    return ByState(state, p.P.Thumb, p.P.ThumbHover, p.P.ThumbPressed, p.P.ThumbDisabled, p.P.Thumb);
}

// A pill along the bar, 4 pixels off its long sides; frames by state.
void PaintThumbHorz(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    // At 96 DPI a 15 x 15 frame gives the rectangle 1, 4, 14, 11, which is 7 pixels thick. The
    // radius passed is the full frame height, more than half of that thickness, so the round ends
    // depend on FillRoundRect limiting it.
    const double inset = 4 * p.S, end = std::round(p.S);
    c.FillRoundRect({end, inset, c.Width() - end, c.Height() - inset}, c.Height(), ThumbColor(p, frame));
}

void PaintThumbVert(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const double inset = 4 * p.S, end = std::round(p.S);
    c.FillRoundRect({inset, end, c.Width() - inset, c.Height() - end}, c.Width(), ThumbColor(p, frame));
}

void PaintSizeGrip(TTextureCanvas& c, Integer, const TPaint& p)
{
    c.FillRoundRect(c.Bounds(), 0, p.P.Track);
    // Six dots form a triangle in the lower right corner: three in the right column (i = 0), then
    // two, then one, 3.5 grid units apart.
    for (Integer i = 0; i < 3; ++i)
        for (Integer j = 0; j < 3 - i; ++j)
            c.FillCircle(At(c, 15, 11.5 - 3.5 * i, 11.5 - 3.5 * j), 1.0 * p.S, p.P.Thumb);
}

// Frame = part x 5 + state: flat, shown under the mouse; the second part is
// the drop-down arrow.
void PaintEditButton(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const Integer state = frame % 5;
    if (state != stActive)
        PaintFlatButton(c, state, p);
    // Frames 0 to 4 are background only; frames 5 to 9 add the arrow to the same background.
    if (frame >= 5)
        PaintArrow(c, std::round(3.5 * p.S), 0, 1, GlyphColor(p, state));
}

// Frames: normal, hover.
void PaintCancel(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const double k = c.Width() / 16.0;
    if (frame == 1)
        c.FillCircle(At(c, 16, 8, 8), 7 * k, p.P.FlatHover);
    const TAlphaColor color = frame == 1 ? p.P.GlyphHot : p.P.Glyph;
    c.Polyline({At(c, 16, 5.5, 5.5), At(c, 16, 10.5, 10.5)}, 1.5 * k, color);
    c.Polyline({At(c, 16, 10.5, 5.5), At(c, 16, 5.5, 10.5)}, 1.5 * k, color);
}

// Frames 0 to 4: the left (decrement) button by state, 5 to 9 the right
// (increment) one. Each closes the edit frame on its outer side.
void PaintSpinButton(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const TPalette& P = p.P;
    const Integer state = frame % 5;
    FrameLine(c, c.Bounds(), 0, p.L, ByState(state, P.Face, P.FaceHover, P.FacePressed, P.FaceDisabled, P.Face),
              P.EditBorder);
    // The unit comes from the height alone because the frame is 20 x 17; taking it from both sides
    // would make the plus wider than it is high.
    const double k = c.Height() / 17.0, cx = c.Width() / 2.0, cy = c.Height() / 2.0, arm = 3.2 * k;
    const TAlphaColor color = GlyphColor(p, state);
    c.Polyline({{cx - arm, cy}, {cx + arm, cy}}, 1.5 * k, color);
    // The plus is the minus with a vertical bar of the same length over it.
    if (frame >= 5)
        c.Polyline({{cx, cy - arm}, {cx, cy + arm}}, 1.5 * k, color);
}

// Frames: normal, hot.
void PaintColumnHeader(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const TPalette& P = p.P;
    const double w = c.Width(), h = c.Height();
    c.FillRoundRect(c.Bounds(), 0, frame == 1 ? P.HeaderHover : P.Header);
    // The order settles the corners: the bottom line comes last and covers the lower end of the
    // highlight on the left.
    c.FillRoundRect({0, 0, p.L, h}, 0, P.HeaderHighlight);
    c.FillRoundRect({w - p.L, 0, w, h}, 0, P.HeaderLine);
    c.FillRoundRect({0, h - p.L, w, h}, 0, P.HeaderLine);
}

// Frame = 2 x ascending + enabled; ascending points up.
void PaintSortingArrow(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    // Frame 1 is an enabled arrow pointing down, frame 2 a disabled one pointing up.
    PaintArrow(c, std::round(3.5 * p.S), 0, frame >= 2 ? -1 : 1, frame % 2 == 1 ? p.P.Glyph : p.P.GlyphDisabled);
}

// Frames: collapsed (a chevron to the right), expanded (downwards).
void PaintGroupExpandButton(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    const double width = 1.4 * c.Width() / 10;
    if (frame == 0)
        c.Polyline({At(c, 10, 3.6, 2.0), At(c, 10, 6.6, 5.0), At(c, 10, 3.6, 8.0)}, width, p.P.Glyph);
    else
        c.Polyline({At(c, 10, 2.0, 3.6), At(c, 10, 5.0, 6.6), At(c, 10, 8.0, 3.6)}, width, p.P.Glyph);
}

// Frames: collapsed (an open triangle to the right), expanded (a filled one
// towards the lower right).
void PaintRowExpandButton(TTextureCanvas& c, Integer frame, const TPaint& p)
{
    // The first point is repeated at the end because Polyline does not close the outline by
    // itself.
    if (frame == 0)
        c.Polyline({At(c, 10, 3.2, 1.8), At(c, 10, 7.0, 5.0), At(c, 10, 3.2, 8.2), At(c, 10, 3.2, 1.8)},
                   c.Width() / 10.0, p.P.Glyph);
    else
        c.FillPolygon({At(c, 10, 8.0, 2.4), At(c, 10, 8.0, 8.0), At(c, 10, 2.4, 8.0)}, p.P.GlyphHot);
}

// --- The texture table ------------------------------------------------------------

struct TLookShape {
    // Filled in the table in the order frame count, layout, frame width, frame height, DPI list;
    // the sizes are for 96 DPI.
    TBuiltinTextureShape Shape;
    TRect Margins = {}; // at 96 DPI
};

struct TTextureEntry {
    const char16_t* ID;
    TLookShape Light;
    TLookShape Dark; // FrameCount 0: as the light one
    // Shared by both looks and, like the margins, given at 96 DPI and scaled in PaintImage.
    TRect ContentOffsets;
    TNUXStretchMode StretchMode;
    // Called once per frame with numbers from 0 to FrameCount - 1 of the look being painted.
    TPainter Paint;
};

// The table reads these lists when it is first built, so it must not be asked for during the
// static initialisation of another source file, when they may still be empty.
const std::vector<Integer> Dpi96{96};
const std::vector<Integer> Dpi96To144{96, 120, 144};
const std::vector<Integer> DpiAll{96, 120, 144, 192};

constexpr TRect M(Integer a)
{
    return {a, a, a, a};
}

const std::vector<TTextureEntry>& Entries()
{
    // Built once, on the first call, and kept until the program ends, so pointers to its rows stay
    // valid. An empty dark shape falls back to the light one; a dark shape that is given must
    // repeat its margins, as they are not inherited. Frame counts are parts times states: 15 for
    // the check box is 3 x 5.
    static const std::vector<TTextureEntry> entries = {
        {u"Buttons.Textures.Button", {{15, ilVertical, 20, 21, Dpi96}, M(4)}, {}, M(3), isStretch, PaintButton},
        {u"Buttons.Textures.CheckBox", {{15, ilVertical, 13, 13, DpiAll}}, {{15, ilVertical, 15, 15, Dpi96}}, {},
         isStretch, PaintCheckBox},
        {u"Buttons.Textures.RadioBox", {{10, ilVertical, 13, 13, DpiAll}}, {{10, ilVertical, 15, 15, Dpi96}}, {},
         isStretch, PaintRadioBox},
        {u"Labels.Textures.Icons", {{5, ilVertical, 16, 16, DpiAll}}, {{4, ilVertical, 16, 16, DpiAll}}, {},
         isStretch, PaintIcon},
        {u"ProgressBar.Texture", {{3, ilVertical, 25, 18, Dpi96}, M(4)}, {}, {}, isStretch, PaintProgressBar},
        {u"Slider.Textures.Background", {{2, ilVertical, 4, 4, Dpi96}, M(1)}, {}, {}, isStretch, PaintSliderTrack},
        {u"Slider.Textures.Thumb", {{4, ilVertical, 13, 13, Dpi96}}, {}, {}, isStretch, PaintSliderThumb},
        {u"Tabs.Textures.Header", {{4, ilVertical, 25, 18, Dpi96}, M(4)}, {}, {4, 3, 4, 3}, isStretch, PaintTab},
        {u"Popup.Textures.General", {{2, ilVertical, 50, 20, Dpi96}, M(4)}, {{2, ilVertical, 20, 20, Dpi96}, M(4)},
         {}, isStretch, PaintMenuItem},
        {u"Popup.Textures.Gutter", {{2, ilVertical, 25, 20, Dpi96}, M(4)}, {{2, ilVertical, 20, 20, Dpi96}, M(4)},
         {}, isStretch, PaintMenuGutter},
        {u"Popup.Textures.Separator", {{1, ilHorizontal, 84, 5, Dpi96}, {LightSeparatorGutter + 4, 0, 3, 0}},
         {{1, ilHorizontal, 20, 5, Dpi96}, {3, 0, 3, 0}}, {}, isStretch, PaintMenuSeparator},
        {u"ScrollBox.Textures.Horz.Background", {{1, ilHorizontal, 15, 15, Dpi96}, M(1)},
         {{1, ilVertical, 15, 15, Dpi96}, M(1)}, {}, isStretch, PaintScrollBackgroundHorz},
        {u"ScrollBox.Textures.Horz.Buttons", {{8, ilVertical, 15, 15, Dpi96To144}}, {}, {}, isStretch,
         PaintScrollButtonsHorz},
        {u"ScrollBox.Textures.Horz.Thumb", {{4, ilVertical, 15, 15, Dpi96}, {5, 4, 5, 4}}, {}, {}, isStretch,
         PaintThumbHorz},
        {u"ScrollBox.Textures.SizeGrip", {{1, ilHorizontal, 15, 15, Dpi96}}, {{1, ilVertical, 15, 15, Dpi96}}, {},
         isStretch, PaintSizeGrip},
        {u"ScrollBox.Textures.Vert.Background", {{1, ilHorizontal, 15, 15, Dpi96}, M(1)},
         {{1, ilVertical, 15, 15, Dpi96}, M(1)}, {}, isStretch, PaintScrollBackgroundVert},
        {u"ScrollBox.Textures.Vert.Buttons", {{8, ilVertical, 15, 15, Dpi96To144}}, {}, {}, isStretch,
         PaintScrollButtonsVert},
        {u"ScrollBox.Textures.Vert.Thumb", {{4, ilVertical, 15, 15, Dpi96}, {4, 5, 4, 5}}, {}, {}, isStretch,
         PaintThumbVert},
        {u"EditBox.Textures.Button", {{10, ilVertical, 17, 17, DpiAll}, M(3)}, {{10, ilVertical, 17, 17, Dpi96}, M(3)},
         M(2), isStretch, PaintEditButton},
        // The cancel cross keeps its size in wider buttons.
        {u"EditBox.Textures.Cancel", {{2, ilVertical, 16, 16, DpiAll}}, {{2, ilVertical, 16, 16, Dpi96}}, {},
         isCenter, PaintCancel},
        {u"EditBox.Textures.SpinButton", {{10, ilVertical, 20, 17, DpiAll}}, {}, {}, isStretch, PaintSpinButton},
        {u"TreeList.Textures.ColumnHeader", {{2, ilVertical, 20, 20, Dpi96}, M(2)}, {}, {4, 2, 4, 2}, isStretch,
         PaintColumnHeader},
        {u"TreeList.Textures.ColumnHeaderSortingArrow", {{4, ilVertical, 11, 15, Dpi96}}, {}, {}, isStretch,
         PaintSortingArrow},
        {u"TreeList.Textures.GroupHeaderExpandButton", {{2, ilVertical, 10, 10, DpiAll}},
         {{2, ilVertical, 10, 10, Dpi96}}, {}, isStretch, PaintGroupExpandButton},
        {u"TreeList.Textures.RowExpandButton", {{2, ilVertical, 10, 10, {96, 144, 192}}}, {}, {}, isStretch,
         PaintRowExpandButton},
    };
    return entries;
}

// Returns null for an unknown ID; the caller has to check before using the row.
const TTextureEntry* FindEntry(const UnicodeString& ID)
{
    for (const TTextureEntry& entry : Entries())
        if (ID == entry.ID)
            return &entry;
    return nullptr;
}

// Only shape and margins fall back to the light look. The palette is chosen separately in
// PaintImage, so a dark texture with a light shape still gets dark colours.
const TLookShape& LookShape(const TTextureEntry& entry, TBuiltinLook look)
{
    return look == blDark && entry.Dark.Shape.FrameCount != 0 ? entry.Dark : entry.Light;
}

TRect ScaleRect(const TRect& r, Integer dpi)
{
    return {MulDiv(r.Left, dpi, 96), MulDiv(r.Top, dpi, 96), MulDiv(r.Right, dpi, 96), MulDiv(r.Bottom, dpi, 96)};
}

// Without any semi-transparent pixel the image would be taken as opaque with
// a magenta colour key, so its transparent pixels become that key.
void KeepTransparency(std::vector<TRGBQuad>& bits)
{
    // One partly transparent pixel anywhere in the strip is enough to leave all frames alone, so
    // this has to run on the finished strip, not frame by frame.
    bool transparent = false;
    for (const TRGBQuad& q : bits) {
        if (q.rgbReserved != 0 && q.rgbReserved != 255)
            return;
        transparent = transparent || q.rgbReserved == 0;
    }
    // Not reached with a true flag for a fully opaque strip, which therefore stays unchanged.
    // TRGBQuad is in blue, green, red, alpha order, so the value below is opaque magenta.
    if (transparent)
        for (TRGBQuad& q : bits)
            if (q.rgbReserved == 0)
                q = {255, 0, 255, 255};
}

TNUXSkinImageSetImage* PaintImage(const TTextureEntry& entry, const TLookShape& look, TBuiltinLook ALook, Integer dpi)
{
    const TBuiltinTextureShape& shape = look.Shape;
    // The frame size is rounded before it is multiplied by the frame count, so all frames are
    // equally large in whole pixels. A 13-pixel check box at 120 DPI is 16.25, rounded to 16, and
    // its 15 frames make a strip of 16 x 240.
    const Integer w = MulDiv(shape.FrameWidth, dpi, 96), h = MulDiv(shape.FrameHeight, dpi, 96);
    const bool vertical = shape.Layout == ilVertical;
    const Integer imageWidth = vertical ? w : w * shape.FrameCount;
    const Integer imageHeight = vertical ? h * shape.FrameCount : h;
    const double scale = dpi / 96.0;
    const TPaint paint{ALook == blDark ? DarkPalette : LightPalette, ALook, scale,
                       std::max(1.0, std::round(scale))};

    std::vector<TRGBQuad> bits(size_t(imageWidth) * size_t(imageHeight));
    for (Integer frame = 0; frame < shape.FrameCount; ++frame) {
        // A new canvas per frame starts out transparent and cuts off whatever painters draw beyond
        // its edges; on one shared canvas the open sides of tabs and buttons would run into the
        // next frame.
        TTextureCanvas canvas(w, h);
        entry.Paint(canvas, frame, paint);
        // Vertical strips step down by the frame height, horizontal ones to the right by its
        // width: frame 3 of a 21-pixel high button starts at row 63.
        canvas.CopyTo(bits.data(), imageWidth, vertical ? 0 : frame * w, vertical ? frame * h : 0);
    }
    KeepTransparency(bits);

    // The holder keeps the image until release, so an exception in one of the calls below does not
    // leak it.
    TBuiltinOwned<TNUXSkinImageSetImage> image(New<TNUXSkinImageSetImage>(dpi));
    image->LoadFromBits(bits.data(), imageWidth, imageHeight);
    image->SetLayout(shape.Layout);
    image->SetFrameCount(shape.FrameCount);
    image->SetMargins(ScaleRect(look.Margins, dpi));
    image->SetContentOffsets(ScaleRect(entry.ContentOffsets, dpi));
    image->SetStretchMode(entry.StretchMode);
    return image.release();
}

} // namespace

// Returns a new set that the caller owns, with one image for each DPI listed for the chosen look.
// An unknown ID throws before anything is allocated.
TNUXSkinImageSet* PaintBuiltinTexture(const UnicodeString& ID, TBuiltinLook ALook)
{
    const TTextureEntry* entry = FindEntry(ID);
    if (!entry)
        throw EArgumentException(u"Unknown built-in texture " + ID);
    const TLookShape& look = LookShape(*entry, ALook);
    TBuiltinOwned<TNUXSkinImageSet> set(New<TNUXSkinImageSet>());
    for (Integer dpi : look.Shape.DPIs)
        set->Add(PaintImage(*entry, look, ALook, dpi));
    return set.release();
}
