/*
 * Draws the editors' bitmaps from shapes and colours in code, so no picture files are read. Each
 * picture is a name plus a painter, a callback that draws on one canvas of a given size. Frames
 * runs a painter once per frame index and joins the canvases into a strip, and OneFrame does so
 * for a single picture. The list builders group the results, and DrawEditorPictures puts them in
 * one vector. DrawV3EditorPictures calls it in turn, picks pictures out by resource name and gives
 * them other names, so the shared names are also lookup keys.
 */
#include "tools/editor-pictures/EditorPictures.h"

#include <cmath>
#include <functional>
#include <utility>

#include "tools/builtin-styles/BuiltinStyles.Canvas.h"

namespace {

// The highest byte of these colours is the alpha, so 0xFF at the front means opaque. The animator
// frames build their colours on the same layout.
constexpr TAlphaColor Ink = 0xFF303030;
constexpr TAlphaColor White = 0xFFFFFFFF;
constexpr TAlphaColor Accent = 0xFF2F6FC0;

using TPaint = std::function<void(TTextureCanvas&)>;

// The painter has finished by the time this returns, so it may safely refer to the caller's
// locals.
TTextureCanvas Painted(Integer width, Integer height, const TPaint& paint)
{
    TTextureCanvas c(width, height);
    paint(c);
    return c;
}

// Frames of one size stacked top to bottom.
TImageData VerticalStrip(const std::vector<TTextureCanvas>& frames)
{
    // Needs at least one frame, since the strip's size is read from the first, and the rest must
    // have that same size. The strip is one frame wide, so x stays 0 and frame i starts at row
    // height * i: the 13 digit frames of 10 x 16 give a 10 x 208 strip with frame 3 at row 48.
    // SetSize comes before the copying because the frames are written straight into Pixels.
    TImageData strip;
    const Integer width = frames.front().Width(), height = frames.front().Height();
    strip.SetSize(width, height * Integer(frames.size()));
    strip.HasAlpha = true;
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i].CopyTo(reinterpret_cast<TRGBQuad*>(strip.Pixels.data()), width, 0, height * Integer(i));
    return strip;
}

// N frames of one face whose look the frame index picks.
TImageData Frames(Integer count, bool vertical, Integer width, Integer height,
                  const std::function<void(TTextureCanvas&, Integer)>& paint)
{
    // Count must be 1 or more, as the vertical strip reads the first frame.
    std::vector<TTextureCanvas> frames;
    for (Integer i = 0; i < count; ++i) {
        frames.emplace_back(width, height);
        // The reference to the newest canvas holds only during this call, because the next
        // emplace_back may move the vector's elements. A painter must not keep it.
        paint(frames.back(), i);
    }
    return vertical ? VerticalStrip(frames) : CanvasStrip(frames);
}

TImageData OneFrame(Integer width, Integer height, const TPaint& paint)
{
    return CanvasStrip({Painted(width, height, paint)});
}

// A state face: normal, hot, pressed, disabled.
TAlphaColor StateFill(Integer state)
{
    // The remainder lets strips with more than four frames repeat the states: frame 5 of the
    // checkbox gives 5 % 4 = 1, the hot fill. The state must not be negative.
    static const TAlphaColor fills[] = {0xFFE4E4E4, 0xFFF2F2F2, 0xFFC4C4C4, 0xFFD8D8D8};
    return fills[state % 4];
}

// The border is what remains visible of a full-size shape once a second one, a pixel smaller on
// each side, is painted over it, so the order of the two fills matters. The inner radius is one
// less to keep the border even around the corners; a radius below 1 would turn negative there.
// Many pictures below repeat this pair of fills by hand.
void Face(TTextureCanvas& c, Integer state, double radius)
{
    c.FillRoundRect(c.Bounds(), radius, state % 4 == 3 ? 0xFFB0B0B0 : 0xFF808080);
    c.FillRoundRect(c.Bounds().Inflated(-1), radius - 1, StateFill(state));
}

// Seven segments: a b c d e f g.
void SevenSegments(TTextureCanvas& c, unsigned segments, TAlphaColor color)
{
    // The 2 pixel inset keeps the strokes, which reach 0.8 to each side of their line, within the
    // frame. On a 10 x 16 canvas the corners lie at x 2 and 8, y 2 and 14, with the middle bar at
    // y 8.
    const double l = 2, r = c.Width() - 2.0, t = 2, m = c.Height() / 2.0, b = c.Height() - 2.0;
    const TPointD pa[7][2] = {{{l, t}, {r, t}}, {{r, t}, {r, m}}, {{r, m}, {r, b}}, {{l, b}, {r, b}},
                              {{l, m}, {l, b}}, {{l, t}, {l, m}}, {{l, m}, {r, m}}};
    // Bit i of the mask switches on row i of the table, so the rows must stay in the order a to g.
    // The mask 0x40 has only bit 6 set and draws g alone, the middle bar used as the minus sign.
    for (Integer i = 0; i < 7; ++i)
        if (segments & (1u << i))
            c.Polyline({pa[i][0], pa[i][1]}, 1.6, color);
}

// The digit display's frames: "0123456789:- ".
TImageData Digits()
{
    // Indexed by the digit itself, which is why frames 0 to 9 come first.
    static const unsigned segments[] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    return Frames(13, true, 10, 16, [](TTextureCanvas& c, Integer i) {
        // Frame 12 matches no branch on purpose: its canvas stays undrawn and serves as the space.
        // The number of frames passed to Frames has to follow the characters listed above, and
        // another character needs a branch here.
        if (i < 10)
            SevenSegments(c, segments[i], 0xFF4CE060);
        else if (i == 10) {
            // The colon's dots sit 3 pixels above and below the middle row at y 8.
            c.FillCircle({5, 5}, 1.2, 0xFF4CE060);
            c.FillCircle({5, 11}, 1.2, 0xFF4CE060);
        } else if (i == 11)
            SevenSegments(c, 0x40, 0xFF4CE060);
    });
}

// The points are fixed for a 16 x 16 canvas and do not scale. They alternate between the outer
// tips and the inner corners, starting at the top, so their order must be kept for the outline not
// to cross itself.
void Star(TTextureCanvas& c, TAlphaColor color)
{
    c.FillPolygon({{8, 1}, {10, 6}, {15, 6}, {11, 9.5}, {12.5, 15}, {8, 11.8}, {3.5, 15}, {5, 9.5}, {1, 6}, {6, 6}},
                  color);
}

void Arrow(TTextureCanvas& c, bool up, bool horizontal, TAlphaColor color)
{
    // With horizontal set, up means towards the smaller x, that is left. On a 16 x 16 canvas this
    // gives the points (10, 4), (10, 12) and (6, 8), with the tip on the left. The triangle is
    // centred, so it fits other canvas sizes but does not grow with them.
    const double w = c.Width(), h = c.Height(), cx = w / 2, cy = h / 2;
    if (horizontal)
        c.FillPolygon(up ? std::initializer_list<TPointD>{{cx + 2, cy - 4}, {cx + 2, cy + 4}, {cx - 2, cy}}
                         : std::initializer_list<TPointD>{{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}},
                      color);
    else
        c.FillPolygon(up ? std::initializer_list<TPointD>{{cx - 4, cy + 2}, {cx + 4, cy + 2}, {cx, cy - 2}}
                         : std::initializer_list<TPointD>{{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}},
                      color);
}

// The palette glyphs: 16 x 16, one small picture of the control each.
struct TGlyph {
    // Points to a string literal, which lives as long as the program, so nothing has to free it.
    const char16_t* Name;
    TPaint Paint;
};

// Only collects the painters; DrawEditorPictures runs them later, each on its own 16 x 16 canvas.
// All coordinates below are absolute for that size.
std::vector<TGlyph> Glyphs()
{
    // The three helpers are locals of this function, while the painters that use them run after it
    // has returned. Those painters therefore capture by value with [=]; a capture by reference
    // would dangle.
    auto box = [](TTextureCanvas& c, TAlphaColor fill) {
        c.FillRoundRect({1, 3, 15, 13}, 2, Ink);
        c.FillRoundRect({2, 4, 14, 12}, 1.2, fill);
    };
    auto dark = [](TTextureCanvas& c) {
        c.FillRoundRect({1, 2, 15, 14}, 1.5, Ink);
    };
    auto bars = [](TTextureCanvas& c, std::initializer_list<double> heights, TAlphaColor color) {
        // Bars stand on y 13 and grow upwards, so a height of 9 starts at y 4. A step of 2.2 with
        // a width of 1.6 leaves a gap of 0.6, and five bars end at x 13.4, still inside the dark
        // face. A sixth would run to 15.6, past its edge at 15.
        double x = 3;
        for (double hgt : heights) {
            c.FillRoundRect({x, 13 - hgt, x + 1.6, 13}, 0.4, color);
            x += 2.2;
        }
    };
    return {
        {u"COMPONENT_BUTTON_GLYPH", [=](TTextureCanvas& c) { box(c, 0xFFDDE8F5); }},
        {u"COMPONENT_PANEL_GLYPH",
         [](TTextureCanvas& c) {
             c.FillRoundRect({1, 1, 15, 15}, 1, 0xFF707070);
             c.FillRoundRect({2, 2, 14, 14}, 0.5, 0xFFECE9D8);
         }},
        {u"COMPONENT_RUNNINGLINE_GLYPH",
         [=](TTextureCanvas& c) {
             dark(c);
             c.Polyline({{3, 8}, {10, 8}}, 1.4, White);
             c.FillPolygon({{10, 5}, {13.5, 8}, {10, 11}}, White);
         }},
        {u"COMPONENT_SWITCH_GLYPH",
         [](TTextureCanvas& c) {
             c.FillRoundRect({2, 2, 14, 14}, 2, Ink);
             c.FillRoundRect({3, 3, 13, 13}, 1.2, White);
             c.Polyline({{5, 8}, {7.2, 10.5}, {11, 5.5}}, 1.6, Accent);
         }},
        {u"COMPONENT_TEXT_GLYPH",
         [](TTextureCanvas& c) {
             c.Polyline({{3, 3}, {13, 3}}, 2, Ink);
             c.Polyline({{8, 3}, {8, 14}}, 2, Ink);
         }},
        {u"COMPONENT_TEXTEX_GLYPH",
         [](TTextureCanvas& c) {
             c.Polyline({{2, 3}, {10, 3}}, 2, Ink);
             c.Polyline({{6, 3}, {6, 14}}, 2, Ink);
             // These two strokes cross at (11, 11.5) and form a plus sign, which tells this glyph
             // from the plain T above.
             c.Polyline({{11, 9}, {11, 14}}, 1.4, Accent);
             c.Polyline({{8.5, 11.5}, {13.5, 11.5}}, 1.4, Accent);
         }},
        {u"COMPONENT_ANIMATOR_GLYPH",
         [](TTextureCanvas& c) {
             c.StrokeCircle({8, 8}, 6.5, 1.6, 0xFFB0B0B0);
             // Both ends lie on the ring: its centre is (8, 8) and its radius 6.5, so the top is
             // (8, 1.5) and the right side (14.5, 8). A change of the radius has to move them too.
             c.Polyline({{8, 1.5}, {14.5, 8}}, 1.6, Accent);
         }},
        {u"COMPONENT_BLURREDGLASS_GLYPH",
         [](TTextureCanvas& c) {
             // These are the translucent glyph colours: alpha 0x80 is about half, 0x60 a little
             // over a third.
             c.FillRoundRect({1, 1, 15, 15}, 2, 0x803C8CE7);
             c.FillRoundRect({3, 3, 13, 13}, 1.5, 0x60FFFFFF);
         }},
        {u"COMPONENT_COVERART_GLYPH",
         [](TTextureCanvas& c) {
             c.FillRoundRect({1, 1, 15, 15}, 1, Ink);
             c.FillCircle({8, 8}, 5, 0xFFE0A030);
             // The disc's hole is just a dot in the colour of the square behind it, so it must be
             // painted last and change along with that colour.
             c.FillCircle({8, 8}, 1.5, Ink);
         }},
        {u"COMPONENT_DIGITS_GLYPH",
         [=](TTextureCanvas& c) {
             dark(c);
             c.Polyline({{4, 4}, {7, 4}, {7, 12}, {4, 12}}, 1.2, 0xFF4CE060);
             // A polyline is not closed by itself, so the first point is repeated at the end to
             // complete the box. The stroke before it is left open on its left side.
             c.Polyline({{9, 4}, {12, 4}, {12, 12}, {9, 12}, {9, 4}}, 1.2, 0xFF4CE060);
         }},
        {u"COMPONENT_EQDISPLAY_GLYPH",
         [=](TTextureCanvas& c) {
             dark(c);
             c.Polyline({{2.5, 10}, {5, 6}, {8, 9}, {11, 5}, {13.5, 8}}, 1.3, 0xFFD06023);
         }},
        {u"COMPONENT_RATING_GLYPH", [](TTextureCanvas& c) { Star(c, 0xFFE8B020); }},
        {u"COMPONENT_TIME_GLYPH",
         [](TTextureCanvas& c) {
             c.StrokeCircle({8, 8}, 7, 1.4, Ink);
             c.Polyline({{8, 4}, {8, 8}, {11, 10}}, 1.4, Ink);
         }},
        {u"COMPONENT_SPECTROGRAMM_GLYPH",
         [=](TTextureCanvas& c) {
             dark(c);
             // The lines lie at y 4.5, 6.8, 9.1 and 11.4, blue for even and red for odd rows.
             for (Integer y = 0; y < 4; ++y)
                 c.Polyline({{3, 4.5 + 2.3 * y}, {13, 4.5 + 2.3 * y}}, 1.2, y % 2 ? 0xFFE04030 : 0xFF3060E0);
         }},
        {u"COMPONENT_SPECTRUM_GLYPH",
         [=](TTextureCanvas& c) {
             dark(c);
             bars(c, {4, 7, 9, 6, 3}, 0xFF4CE060);
         }},
        {u"COMPONENT_VISUAL_GLYPH",
         [=](TTextureCanvas& c) {
             dark(c);
             c.FillCircle({8, 8}, 4, 0xFF9060E0);
             c.FillCircle({8, 8}, 2, 0xFFE0A0F0);
         }},
        {u"COMPONENT_WAVEFORM_GLYPH",
         [=](TTextureCanvas& c) {
             dark(c);
             c.Polyline({{2.5, 8}, {4, 5}, {5.5, 11}, {7, 4}, {8.5, 12}, {10, 6}, {11.5, 10}, {13.5, 8}}, 1.1,
                        0xFF4CC0E0);
         }},
        {u"COMPONENT_GAUGE_GLYPH",
         [](TTextureCanvas& c) {
             c.FillRoundRect({1, 5, 15, 11}, 1.5, Ink);
             // The bar covers x 2 to 10 of the inner span 2 to 14, so the gauge reads two thirds
             // full.
             c.FillRoundRect({2, 6, 10, 10}, 1, 0xFF4CE060);
         }},
        {u"COMPONENT_SCROLL_H_GLYPH",
         [](TTextureCanvas& c) {
             c.FillRoundRect({1, 4, 15, 12}, 1, 0xFF909090);
             c.FillRoundRect({5, 5, 10, 11}, 1, White);
         }},
        {u"COMPONENT_SCROLL_V_GLYPH",
         [](TTextureCanvas& c) {
             c.FillRoundRect({4, 1, 12, 15}, 1, 0xFF909090);
             c.FillRoundRect({5, 5, 11, 10}, 1, White);
         }},
        {u"COMPONENT_SLIDER_H_GLYPH",
         [](TTextureCanvas& c) {
             c.Polyline({{2, 8}, {14, 8}}, 2, 0xFF909090);
             c.FillCircle({6, 8}, 3, Accent);
         }},
        {u"COMPONENT_SLIDER_M_GLYPH",
         [](TTextureCanvas& c) {
             c.StrokeCircle({8, 8}, 6.5, 2, 0xFF909090);
             c.Polyline({{8, 8}, {4, 4}}, 2, Accent);
         }},
        {u"COMPONENT_SLIDER_V_GLYPH",
         [](TTextureCanvas& c) {
             c.Polyline({{8, 2}, {8, 14}}, 2, 0xFF909090);
             c.FillCircle({8, 10}, 3, Accent);
         }},
        {u"COMPONENT_TABS_GLYPH",
         [](TTextureCanvas& c) {
             // The first tab starts one pixel higher than the second, which makes it look
             // selected. The page is painted last and begins at y 8, a pixel above the tabs'
             // bottoms at 9, so no gap shows between them.
             c.FillRoundRect({1, 3, 8, 9}, 1, Accent);
             c.FillRoundRect({8, 4, 15, 9}, 1, 0xFFB0B0B0);
             c.FillRoundRect({1, 8, 15, 14}, 0.5, 0xFFDDE8F5);
         }},
        {u"COMPONENT_SEARCHEDIT_GLYPH",
         [](TTextureCanvas& c) {
             c.FillRoundRect({1, 3, 15, 13}, 1, 0xFF808080);
             c.FillRoundRect({2, 4, 14, 12}, 0.5, White);
             c.StrokeCircle({7, 7.5}, 2.6, 1.1, Ink);
             // The handle starts at the lower right rim of the lens: (9, 9.5) is about 2.8 from
             // the centre, where the ring spans 2.05 to 3.15.
             c.Polyline({{9, 9.5}, {11.5, 11.5}}, 1.2, Ink);
         }},
    };
}

// The palette's own parts, as opposed to the glyphs it shows. The last entry is also looked up by
// name in DrawV3EditorPictures.
std::vector<TEditorPicture> PalettePictures()
{
    return {
        {u"PALETTEBAR_BACKGROUND", OneFrame(16, 16,
                                          [](TTextureCanvas& c) {
                                              c.FillRoundRect(c.Bounds(), 3, 0xFFB8B8B8);
                                              c.FillRoundRect(c.Bounds().Inflated(-1), 2, 0xFFF0F0F0);
                                          })},
        // Frame 0 pressed, frame 1 hot.
        {u"PALETTEBAR_BUTTONS", Frames(2, false, 16, 16,
                                       [](TTextureCanvas& c, Integer i) {
                                           // The order here differs from that of the state faces,
                                           // which start with normal, so Face and StateFill cannot
                                           // be used.
                                           c.FillRoundRect(c.Bounds(), 3, i == 0 ? 0xFF5A8ACB : 0xFF9CC0E8);
                                           c.FillRoundRect(c.Bounds().Inflated(-1), 2,
                                                           i == 0 ? 0xFFB8D4F0 : 0xFFDCEBFA);
                                       })},
        {u"PALETTEBAR_SEPARATOR", OneFrame(2, 24,
                                         [](TTextureCanvas& c) {
                                             // A grey column with a white one beside it gives the
                                             // line an engraved look; radius 0 keeps both as plain
                                             // rectangles.
                                             c.FillRoundRect({0, 0, 1, 24}, 0, 0xFFA8A8A8);
                                             c.FillRoundRect({1, 0, 2, 24}, 0, White);
                                         })},
        {u"PALETTEBAR_CURSOR", OneFrame(16, 16,
                                      [](TTextureCanvas& c) {
                                          // The larger white arrow goes down first and stays
                                          // visible as a rim around the dark one, so the pointer
                                          // stands out on light and dark backgrounds alike.
                                          c.FillPolygon({{3, 1}, {13, 11}, {8.5, 11}, {11, 15.5}, {9, 16}, {6.5, 11.5},
                                                         {3, 14.5}},
                                                        White);
                                          c.FillPolygon({{4, 3.2}, {11, 10.2}, {7.2, 10.2}, {9.6, 14.6},
                                                         {9.1, 14.8}, {6.6, 10.4}, {4, 12.6}},
                                                        Ink);
                                      })},
        {u"PALETTEBAR_MORE", OneFrame(8, 16,
                                    [](TTextureCanvas& c) {
                                        c.FillPolygon({{1, 6}, {7, 6}, {4, 10}}, Ink);
                                    })},
        {u"PALETTEBAR_GLYPH_DEFAULT", OneFrame(16, 16,
                                             [](TTextureCanvas& c) {
                                                 c.FillRoundRect({2, 2, 14, 14}, 2, 0xFF909090);
                                                 c.FillRoundRect({3, 3, 13, 13}, 1.2, 0xFFE0E0E0);
                                             })},
    };
}

// The sample textures in the frame layouts and counts the component infos
// give them.
std::vector<TEditorPicture> TexturePictures()
{
    // Takes a frame index for the two running line frames. The equalizer and visual textures have
    // a single frame, and since OneFrame passes no index they wrap this in a lambda that gives it
    // 0.
    const auto darkFace = [](TTextureCanvas& c, Integer i) {
        c.FillRoundRect(c.Bounds(), 3, 0xFF202020);
        c.FillRoundRect(c.Bounds().Inflated(-1), 2, i == 1 ? 0xFF404850 : 0xFF303438);
    };
    // Builds the four state frames for one direction. The down buttons pass up as false, and for
    // the horizontal bar down means right and up means left.
    const auto scrollButton = [](bool up, bool horizontal) {
        return Frames(4, true, 16, 16, [=](TTextureCanvas& c, Integer i) {
            Face(c, i, 2);
            Arrow(c, up, horizontal, i == 3 ? 0xFFA0A0A0 : Ink);
        });
    };
    return {
        {u"COMPONENT_BUTTON", Frames(4, true, 24, 24, [](TTextureCanvas& c, Integer i) { Face(c, i, 4); })},
        {u"COMPONENT_RUNNINGLINE", Frames(2, true, 24, 20, darkFace)},
        // Unchecked normal, hot, pressed, disabled, then the same checked.
        {u"COMPONENT_CHECKBOX", Frames(8, true, 16, 16,
                                       [](TTextureCanvas& c, Integer i) {
                                           // Face takes the index modulo 4, so frames 4 to 7 get
                                           // the same faces as 0 to 3 and only the tick is added.
                                           // Frame 7 is the checked, disabled one, hence its grey
                                           // tick.
                                           Face(c, i, 2);
                                           if (i >= 4)
                                               c.Polyline({{4, 8}, {7, 11}, {12, 5}}, 2,
                                                          i == 7 ? 0xFFA0A0A0 : Accent);
                                       })},
        {u"COMPONENT_ANIMATOR", Frames(12, false, 24, 24,
                                       [](TTextureCanvas& c, Integer i) {
                                           // Twelve dots stand 30 degrees apart on a circle of
                                           // radius 8 around (12, 12), clockwise from the top: dot
                                           // 3 has the angle pi / 2 and lands at (20, 12). Frame i
                                           // shows dot i opaque and the others faint, so playing
                                           // the frames in order moves the bright dot once round.
                                           // The frame count and the number of dots must stay
                                           // equal for the loop to close.
                                           for (Integer d = 0; d < 12; ++d) {
                                               const double a = d * 3.14159265358979 / 6;
                                               const Byte alpha = Byte(d == i ? 255 : 70);
                                               // The cast comes before the shift because a Byte
                                               // would be promoted to a signed int, which 255 << 24
                                               // overflows. The lower three bytes are those of
                                               // Accent.
                                               c.FillCircle({12 + 8 * std::sin(a), 12 - 8 * std::cos(a)}, 2,
                                                            (TAlphaColor(alpha) << 24) | 0x2F6FC0);
                                           }
                                       })},
        {u"COMPONENT_DIGITS", Digits()},
        {u"COMPONENT_EQDISPLAY", OneFrame(100, 50, [=](TTextureCanvas& c) { darkFace(c, 0); })},
        // Empty, half, full and hot stars.
        {u"COMPONENT_RATING", Frames(4, false, 16, 16,
                                     [](TTextureCanvas& c, Integer i) {
                                         // One colour per frame, so the table must have as many
                                         // entries as the count passed to Frames.
                                         static const TAlphaColor colors[] = {0xFFC0C0C0, 0xFFE8D080, 0xFFE8B020,
                                                                              0xFFFFD040};
                                         Star(c, colors[i]);
                                     })},
        {u"COMPONENT_VISUAL", OneFrame(100, 50, [=](TTextureCanvas& c) { darkFace(c, 0); })},
        // The track, then the progress.
        {u"COMPONENT_GAUGE", Frames(2, true, 40, 10,
                                    [](TTextureCanvas& c, Integer i) {
                                        c.FillRoundRect(c.Bounds(), 3, i == 0 ? 0xFF606060 : 0xFF2F8F40);
                                        c.FillRoundRect(c.Bounds().Inflated(-1), 2, i == 0 ? 0xFFD0D0D0 : 0xFF4CE060);
                                    })},
        {u"COMPONENT_SCROLL_V_BK", OneFrame(16, 40, [](TTextureCanvas& c) { c.FillRoundRect(c.Bounds(), 0, 0xFFE8E8E8); })},
        {u"COMPONENT_SCROLL_V_DOWN", scrollButton(false, false)},
        {u"COMPONENT_SCROLL_V_UP", scrollButton(true, false)},
        {u"COMPONENT_SCROLL_V_THUMB", OneFrame(16, 16, [](TTextureCanvas& c) { Face(c, 0, 3); })},
        {u"COMPONENT_SCROLL_H_BK", OneFrame(40, 16, [](TTextureCanvas& c) { c.FillRoundRect(c.Bounds(), 0, 0xFFE8E8E8); })},
        {u"COMPONENT_SCROLL_H_DOWN", scrollButton(false, true)},
        {u"COMPONENT_SCROLL_H_UP", scrollButton(true, true)},
        {u"COMPONENT_SCROLL_H_THUMB", OneFrame(16, 16, [](TTextureCanvas& c) { Face(c, 0, 3); })},
        // The track, then the filled part.
        {u"COMPONENT_SLIDER_H", Frames(2, true, 40, 8,
                                       [](TTextureCanvas& c, Integer i) {
                                           c.FillRoundRect(c.Bounds(), 3, i == 0 ? 0xFFB0B0B0 : Accent);
                                       })},
        {u"COMPONENT_SLIDER_V", Frames(2, true, 8, 40,
                                       [](TTextureCanvas& c, Integer i) {
                                           c.FillRoundRect(c.Bounds(), 3, i == 0 ? 0xFFB0B0B0 : Accent);
                                       })},
        // A knob in eight positions, then its disabled face.
        {u"COMPONENT_SLIDER_M", Frames(9, true, 32, 32,
                                       [](TTextureCanvas& c, Integer i) {
                                           c.FillCircle({16, 16}, 15, 0xFF606060);
                                           c.FillCircle({16, 16}, 14, i == 8 ? 0xFFC8C8C8 : 0xFFE8E8E8);
                                           // Eight positions have seven steps between them, hence
                                           // 270 / 7, about 38.6 degrees each: frame 0 points to
                                           // -135 and frame 7 to 135, measured clockwise from
                                           // straight up. Adding positions means changing the 7,
                                           // the frame count and both tests for the disabled
                                           // frame.
                                           const double a = (-135 + i * (270.0 / 7)) * 3.14159265358979 / 180;
                                           if (i < 8)
                                               c.Polyline({{16 + 5 * std::sin(a), 16 - 5 * std::cos(a)},
                                                           {16 + 11 * std::sin(a), 16 - 11 * std::cos(a)}},
                                                          2.4, Accent);
                                       })},
        // Normal, then active.
        {u"COMPONENT_TABS", Frames(2, true, 24, 23,
                                   [](TTextureCanvas& c, Integer i) {
                                       // The shape is 26 high in a frame of 23, so its bottom
                                       // border falls outside the picture and the tab looks open
                                       // towards the page below.
                                       c.FillRoundRect({0, 0, 24, 26}, 4, 0xFF909090);
                                       c.FillRoundRect({1, 1, 23, 25}, 3, i == 0 ? 0xFFE0E0E0 : White);
                                   })},
    };
}

std::vector<TEditorPicture> DesktopTabPictures()
{
    return {
        // Normal, then the selected tab.
        {u"DLG_SKN_TAB", Frames(2, true, 20, 24,
                                [](TTextureCanvas& c, Integer i) {
                                    // As with the component tabs, the shape is taller than its
                                    // frame, 28 against 24, which leaves the lower edge without a
                                    // border.
                                    c.FillRoundRect({0, 0, 20, 28}, 5, 0xFF2A2A2A);
                                    c.FillRoundRect({1, 1, 19, 27}, 4, i == 0 ? 0xFF6A6A6A : 0xFF8A8A8A);
                                })},
        {u"DLG_SKN_TAB_BK", OneFrame(16, 8,
                                   [](TTextureCanvas& c) {
                                       c.FillRoundRect({0, 0, 16, 5}, 0, 0xFF3C3C3C);
                                       // The lower strip has the selected tab's fill colour, so
                                       // that tab appears to run into it; change the two together.
                                       c.FillRoundRect({0, 5, 16, 8}, 0, 0xFF8A8A8A);
                                   })},
    };
}

} // namespace

// Returns the pictures in a fixed order: palette, glyphs, textures, desktop tabs. This is where
// the glyph painters finally run.
std::vector<TEditorPicture> DrawEditorPictures()
{
    std::vector<TEditorPicture> pictures = PalettePictures();
    for (const TGlyph& glyph : Glyphs())
        pictures.push_back({glyph.Name, OneFrame(16, 16, glyph.Paint)});
    // The elements of an initializer list are const, so part is a copy by value; that copy can
    // then be emptied by moving its pictures out.
    for (std::vector<TEditorPicture> part : {TexturePictures(), DesktopTabPictures()})
        for (TEditorPicture& picture : part)
            pictures.push_back(std::move(picture));
    return pictures;
}

std::vector<TEditorPicture> DrawV3EditorPictures()
{
    // The other generation's palette shows the same pictures under its own
    // names, or with another frame layout than the shared ones.
    static const std::pair<const char16_t*, const char16_t*> renamed[] = {
        {u"PALETTE_COMPONENT_ANIMATOR", u"COMPONENT_ANIMATOR_GLYPH"},
        {u"PALETTE_COMPONENT_BUTTON", u"COMPONENT_BUTTON_GLYPH"},
        {u"PALETTE_COMPONENT_COVERART", u"COMPONENT_COVERART_GLYPH"},
        {u"PALETTE_COMPONENT_DIGITS", u"COMPONENT_DIGITS_GLYPH"},
        {u"PALETTE_COMPONENT_EQDISPLAY", u"COMPONENT_EQDISPLAY_GLYPH"},
        {u"PALETTE_COMPONENT_GAUGE", u"COMPONENT_GAUGE_GLYPH"},
        {u"PALETTE_COMPONENT_PLAYLISTTABS", u"COMPONENT_TABS_GLYPH"},
        {u"PALETTE_COMPONENT_RATING", u"COMPONENT_RATING_GLYPH"},
        {u"PALETTE_COMPONENT_RUNNINGLINE", u"COMPONENT_RUNNINGLINE_GLYPH"},
        {u"PALETTE_COMPONENT_SCROLL", u"COMPONENT_SCROLL_V_GLYPH"},
        {u"PALETTE_COMPONENT_SCROLL_H", u"COMPONENT_SCROLL_H_GLYPH"},
        {u"PALETTE_COMPONENT_SLIDER_H", u"COMPONENT_SLIDER_H_GLYPH"},
        {u"PALETTE_COMPONENT_SLIDER_M", u"COMPONENT_SLIDER_M_GLYPH"},
        {u"PALETTE_COMPONENT_SLIDER_V", u"COMPONENT_SLIDER_V_GLYPH"},
        {u"PALETTE_COMPONENT_SPECTRUM", u"COMPONENT_SPECTRUM_GLYPH"},
        {u"PALETTE_COMPONENTBAR_SPECTROGRAM", u"COMPONENT_SPECTROGRAMM_GLYPH"},
        {u"PALETTE_COMPONENT_SWITCH", u"COMPONENT_SWITCH_GLYPH"},
        {u"PALETTE_COMPONENT_TEXT", u"COMPONENT_TEXT_GLYPH"},
        {u"PALETTE_COMPONENT_TIME", u"COMPONENT_TIME_GLYPH"},
        {u"PALETTE_COMPONENT_VISUAL", u"COMPONENT_VISUAL_GLYPH"},
        {u"PALETTE_COMPONENT_WAVEFORM", u"COMPONENT_WAVEFORM_GLYPH"},
        {u"PALETTEBAR_NOICON", u"PALETTEBAR_GLYPH_DEFAULT"},
        {u"COMPONENT_SCROLL_BK", u"COMPONENT_SCROLL_V_BK"},
        {u"COMPONENT_SCROLL_DOWN", u"COMPONENT_SCROLL_V_DOWN"},
        {u"COMPONENT_SCROLL_UP", u"COMPONENT_SCROLL_V_UP"},
        {u"COMPONENT_SCROLL_THUMB", u"COMPONENT_SCROLL_V_THUMB"},
        {u"COMPONENT_PLAYLISTTABS", u"COMPONENT_TABS"},
    };
    // Draws the whole shared set once, then copies the images that are needed from it.
    const std::vector<TEditorPicture> shared = DrawEditorPictures();
    std::vector<TEditorPicture> pictures;
    // The result follows the order of the table above. A source name that matches no shared
    // picture adds nothing and raises no error, so renaming a picture in the lists above also
    // means changing the table.
    for (const auto& [name, source] : renamed)
        for (const TEditorPicture& picture : shared)
            if (picture.ResourceName == source)
                pictures.push_back({name, picture.Image});
    // A list box: the name field and its drop-down arrow.
    pictures.push_back({u"PALETTE_COMPONENT_PLAYLISTBOX", OneFrame(16, 16, [](TTextureCanvas& c) {
                            c.FillRoundRect({1, 4, 15, 12}, 1, 0xFF808080);
                            c.FillRoundRect({2, 5, 14, 11}, 0.5, White);
                            c.FillPolygon({{9.5, 7}, {13, 7}, {11.25, 9.5}}, Ink);
                        })});
    // The startup dialog's two ways to begin: a skin of one small window, and
    // the all-in-one skin with its playlist below the player.
    pictures.push_back({u"DEFAULT_SKINMODE_IMGLIST", Frames(2, false, 140, 113, [](TTextureCanvas& c, Integer i) {
                            // Both frames show this player window with its display; the second
                            // goes on to add the playlist.
                            c.FillRoundRect({20, 14, 120, 50}, 5, 0xFF505050);
                            c.FillRoundRect({24, 18, 116, 32}, 2, 0xFF8AB4E0);
                            // The buttons' centres lie at x 34, 48, 62 and 76. Writing 34.0 makes
                            // the sum a double, as an Integer variable would be a narrowing
                            // conversion inside the braces; the row coordinates below do the same.
                            for (Integer b = 0; b < 4; ++b)
                                c.FillCircle({34.0 + 14 * b, 41}, 4.5, i == 0 ? Accent : White);
                            if (i == 0)
                                return;
                            c.FillRoundRect({20, 54, 120, 100}, 5, 0xFF505050);
                            // Rows of height 5 start every 8 pixels from y 59, so the last spans
                            // 91 to 96 and stays above the panel's edge at 100. Row 1 is coloured
                            // as the selected entry.
                            for (Integer row = 0; row < 5; ++row)
                                c.FillRoundRect({26, 59.0 + 8 * row, 114, 64.0 + 8 * row}, 1,
                                                row == 1 ? Accent : 0xFFB0B0B0);
                        })});
    for (TEditorPicture& picture : DrawV3MainWindowIcons())
        pictures.push_back(std::move(picture));
    return pictures;
}
