/*
 * Paints small icons from filled shapes and thick strokes, each on its own canvas, and joins the
 * canvases into two strips, one of 32-pixel frames and one of 16-pixel frames. Later shapes cover
 * earlier ones, so each outline is a larger dark shape painted before a smaller bright one.
 * Coordinates are plain pixels and may be fractional.
 */
#include "tools/dialog-pictures/DialogIcons.h"

#include "platform/rtl/System.h"
#include "tools/builtin-styles/BuiltinStyles.Canvas.h"

namespace {

constexpr TAlphaColor White = 0xFFFFFFFF;

TTextureCanvas Warning()
{
    TTextureCanvas c(32, 32);
    c.FillPolygon({{16, 2}, {31, 29}, {1, 29}}, 0xFFB07000);
    c.FillPolygon({{16, 4.6}, {29.2, 28}, {2.8, 28}}, 0xFFFFC233);
    c.Polyline({{16, 11}, {16, 20}}, 3.2, 0xFF3A2A00);
    c.FillCircle({16, 24.5}, 1.8, 0xFF3A2A00);
    return c;
}

TTextureCanvas Error()
{
    TTextureCanvas c(32, 32);
    c.FillCircle({16, 16}, 15, 0xFFA81818);
    c.FillCircle({16, 16}, 13.8, 0xFFE23A3A);
    c.Polyline({{10.5, 10.5}, {21.5, 21.5}}, 3.4, White);
    c.Polyline({{21.5, 10.5}, {10.5, 21.5}}, 3.4, White);
    return c;
}

TTextureCanvas Information()
{
    TTextureCanvas c(32, 32);
    c.FillCircle({16, 16}, 15, 0xFF1A5FB4);
    c.FillCircle({16, 16}, 13.8, 0xFF3C8CE7);
    c.FillCircle({16, 9}, 2.2, White);
    c.Polyline({{16, 14}, {16, 24}}, 3.6, White);
    return c;
}

TTextureCanvas Folder()
{
    TTextureCanvas c(16, 16);
    c.FillRoundRect({1, 2.5, 7.5, 6}, 1, 0xFFC48A1A);
    c.FillRoundRect({1, 4, 15, 14}, 1.2, 0xFFC48A1A);
    // Covers the body but leaves about 0.8 pixels of the darker colour as its border; the tab
    // above stays dark.
    c.FillRoundRect({1.8, 5.8, 14.2, 13.2}, 0.8, 0xFFF2C14E);
    return c;
}

TTextureCanvas File()
{
    TTextureCanvas c(16, 16);
    c.FillPolygon({{3, 1}, {10, 1}, {13, 4}, {13, 15}, {3, 15}}, 0xFF7A7A7A);
    c.FillPolygon({{4, 2}, {9.5, 2}, {12, 4.5}, {12, 14}, {4, 14}}, White);
    c.FillPolygon({{9.5, 2}, {12, 4.5}, {9.5, 4.5}}, 0xFFB0B0B0);
    for (double y : {7.0, 9.0, 11.0})
        c.Polyline({{5.8, y}, {10.2, y}}, 0.9, 0xFF9A9A9A);
    return c;
}

} // namespace

TImageData DrawMessageIcons()
{
    // The list order sets the frame order, so a new icon must not shift the existing ones.
    return CanvasStrip({Warning(), Error(), Information()});
}

TImageData DrawShellIcons()
{
    return CanvasStrip({Folder(), File()});
}
