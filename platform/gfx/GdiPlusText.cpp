// GDI+ text: fonts from LOGFONT, string formats and DrawString.
#include <cmath>
#include <new>

#include "platform/gfx/GdiPlusObjects.h"
#include "platform/gfx/TextRender.h"

using namespace detail;

GpStatus GdipCreateFontFromLogfontW(HDC, const LOGFONTW* font, GpFont** result)
{
    // A call that fails leaves *result as it was.
    if (!font || !result)
        return InvalidParameter;
    try {
        auto* f = new GpFont;
        // Keeps the whole description beside the face, since drawing later takes underline and
        // strikeout from it.
        f->Log = *font;
        f->Face = ResolveFont(*font);
        *result = f;
        return Ok;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (...) {
        return GenericError;
    }
}

GpStatus GdipDeleteFont(GpFont* font)
{
    // Deleting null does nothing, so a null font gets as far as the return, which reports it.
    delete font;
    return font ? Ok : InvalidParameter;
}

// The braces set only Flags, the first member; both alignments start as near.
GpStatus GdipCreateStringFormat(Integer flags, Word, GpStringFormat** format)
{
    if (!format)
        return InvalidParameter;
    try {
        *format = new GpStringFormat{flags};
        return Ok;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

GpStatus GdipDeleteStringFormat(GpStringFormat* format)
{
    delete format;
    return format ? Ok : InvalidParameter;
}

GpStatus GdipSetStringFormatFlags(GpStringFormat* format, Integer flags)
{
    if (!format)
        return InvalidParameter;
    format->Flags = flags;
    return Ok;
}

GpStatus GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align)
{
    // The range test relies on near and far being the lowest and highest alignments.
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar)
        return InvalidParameter;
    format->Align = align;
    return Ok;
}

GpStatus GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align)
{
    if (!format || align < StringAlignmentNear || align > StringAlignmentFar)
        return InvalidParameter;
    format->LineAlign = align;
    return Ok;
}

// Breaks the text into lines, renders each one as a coverage mask and paints the brush through it.
GpStatus GdipDrawString(GpGraphics* g, const WideChar* text, Integer length, const GpFont* font, const GpRectF* layout,
                        const GpStringFormat* format, const GpBrush* brush)
{
    // The cast gives null both for a null brush and for one that is no TBrushSource, so one test
    // rejects both.
    const TBrushSource* source = SourceOf(brush);
    if (!g || !font || !layout || !source || (!text && length != 0))
        return InvalidParameter;
    // A negative length means zero-terminated text. The check above has already refused null text
    // here.
    if (length < 0) {
        length = 0;
        while (text[length])
            ++length;
    }
    const GpStringFormat defaults;
    const GpStringFormat& f = format ? *format : defaults;
    try {
        const TFontFace& face = *font->Face;
        const TEXTMETRICW& tm = face.Metrics();
        // Clipping needs both dimensions, wrapping only the width. A width of 0 therefore gives
        // unwrapped, unclipped text starting at X.
        const bool sized = layout->Width > 0 && layout->Height > 0;
        const bool wrap = !(f.Flags & StringFormatFlagsNoWrap) && layout->Width > 0;
        std::vector<std::u16string> lines = LayoutTextLines(face, std::u16string_view(text, size_t(length)),
                                                            wrap ? int(std::floor(layout->Width)) : INT32_MAX, wrap);
        // Offset of an extent within its room: with room 100 and extent 40, near gives 0, centre
        // 30 and far 60. Text larger than its room gets a negative offset and overhangs.
        auto place = [](StringAlignment a, double room, double extent) {
            return a == StringAlignmentCenter ? (room - extent) / 2 : a == StringAlignmentFar ? room - extent : 0.0;
        };
        double top = layout->Y;
        if (layout->Height > 0)
            top += place(f.LineAlign, layout->Height, double(tm.tmHeight) * double(lines.size()));
        cairo_t* cr = g->Begin();
        if (sized && !(f.Flags & StringFormatFlagsNoClip)) {
            cairo_rectangle(cr, layout->X, layout->Y, layout->Width, layout->Height);
            cairo_clip(cr);
        }
        // Pattern() returns a new reference and Cairo takes its own, so ours is dropped at once.
        cairo_pattern_t* pattern = source->Pattern();
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto shaped = face.Shape(lines[i]);
            const TTextLine& line = *shaped;
            double left = layout->X + (layout->Width > 0 ? place(f.Align, layout->Width, line.Width) : 0.0);
            TCoverage cov = RenderCoverage(face, line, font->Log.lfUnderline, font->Log.lfStrikeOut);
            // Nothing to paint on this line; i still advances, so the line keeps its height.
            if (cov.Alpha.empty())
                continue;
            // Coverage rows are packed, but Cairo wants A8 rows padded to four bytes: width 5
            // needs stride 8. Hence the copy row by row.
            int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, cov.Width);
            std::vector<Byte> mask(size_t(stride) * size_t(cov.Height));
            for (int y = 0; y < cov.Height; ++y)
                std::copy_n(&cov.Alpha[size_t(y) * size_t(cov.Width)], cov.Width, &mask[size_t(y) * size_t(stride)]);
            // The surface borrows the memory of mask, so it must be destroyed before the vector
            // goes.
            cairo_surface_t* m =
                cairo_image_surface_create_for_data(mask.data(), CAIRO_FORMAT_A8, cov.Width, cov.Height, stride);
            // Line positions are rounded to whole pixels; cov.X and cov.Y then shift the mask from
            // the line's left edge and baseline.
            double x = std::lround(left) + cov.X;
            double y = std::lround(top + double(tm.tmHeight) * double(i)) + tm.tmAscent + cov.Y;
            cairo_mask_surface(cr, m, x, y);
            cairo_surface_destroy(m);
        }
        g->End();
        return Ok;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    } catch (...) {
        return GenericError;
    }
}
