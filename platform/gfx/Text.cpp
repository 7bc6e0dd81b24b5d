/*
 * Measures strings and draws them on a device context. A font's face shapes a string into
 * positioned glyphs with running extents; RenderCoverage merges those glyphs into one map of
 * coverage bytes, and BlendCoverage mixes the text colour into the bitmap through it. DrawTextLine
 * joins the two steps and fills the background beforehand. The extent calls and ExtTextOutW shape
 * text through the same face, so measured and drawn widths agree unless the caller passes its own
 * advances.
 */
#include "platform/gfx/Text.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <vector>

#include "platform/gfx/Raster.h"
#include "platform/gfx/TextRender.h"

using namespace detail;

namespace detail {

const TFontFace& TGdiFont::Face()
{
    // Once the face is resolved, callers take this path without the lock. The acquire load pairs
    // with the release store below, so a thread that sees the pointer also sees the finished face.
    if (const TFontFace* face = FResolvedFace.load(std::memory_order_acquire))
        return *face;
    std::lock_guard guard(FResolveLock);
    // Checked again under the lock, because another thread may have resolved the face while this
    // one waited.
    if (!FFace) {
        FFace = ResolveFont(Log);
        FResolvedFace.store(FFace.get(), std::memory_order_release);
    }
    return *FFace;
}

TCoverage RenderCoverage(const TFontFace& face, const TTextLine& line, bool underline, bool strikeOut)
{
    // Coordinates here are relative to the pen start on the baseline, with y growing downwards,
    // which is why a glyph's Top is subtracted. A glyph at X 10 with Left -1 and Width 6 covers
    // columns 9 up to but not including 15.
    TCoverage cov;
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    auto extend = [&](int l, int t, int r, int b) {
        x0 = std::min(x0, l), y0 = std::min(y0, t), x1 = std::max(x1, r), y1 = std::max(y1, b);
    };
    for (const TTextLine::TGlyph& g : line.Glyphs)
        if (const TGlyphBitmap* bmp = face.Glyph(g.Id))
            extend(g.X + bmp->Left, g.Y - bmp->Top, g.X + bmp->Left + bmp->Width, g.Y - bmp->Top + bmp->Height);
    const int thick = face.LineThickness();
    if (underline && line.Width > 0)
        extend(0, face.UnderlineOffset(), line.Width, face.UnderlineOffset() + thick);
    if (strikeOut && line.Width > 0)
        extend(0, face.StrikeOutOffset(), line.Width, face.StrikeOutOffset() + thick);
    // Nothing extended the box, as with a line of blanks and no bars. The map stays empty, and
    // BlendCoverage returns at once for it.
    if (x0 >= x1 || y0 >= y1)
        return cov;
    cov.X = x0;
    cov.Y = y0;
    cov.Width = x1 - x0;
    cov.Height = y1 - y0;
    cov.Alpha.assign(size_t(cov.Width) * size_t(cov.Height), 0);
    for (const TTextLine::TGlyph& g : line.Glyphs) {
        const TGlyphBitmap* bmp = face.Glyph(g.Id);
        if (!bmp)
            continue;
        int ox = g.X + bmp->Left - x0, oy = g.Y - bmp->Top - y0;
        for (int y = 0; y < bmp->Height; ++y) {
            Byte* out = &cov.Alpha[size_t(oy + y) * size_t(cov.Width) + size_t(ox)];
            const Byte* in = &bmp->Coverage[size_t(y) * size_t(bmp->Width)];
            // Overlapping glyphs keep the larger coverage. Adding the two could overflow the byte.
            for (int x = 0; x < bmp->Width; ++x)
                out[x] = std::max(out[x], in[x]);
        }
    }
    // A bar starts at the pen, which is column -x0 of the map. The box was extended by the same
    // rectangle earlier, so the writes stay inside Alpha; the conditions here and there must
    // match.
    auto bar = [&](int top) {
        for (int y = top; y < top + thick; ++y)
            std::fill_n(&cov.Alpha[size_t(y - y0) * size_t(cov.Width) + size_t(-x0)], line.Width, Byte(255));
    };
    if (underline && line.Width > 0)
        bar(face.UnderlineOffset());
    if (strikeOut && line.Width > 0)
        bar(face.StrikeOutOffset());
    return cov;
}

void BlendCoverage(TGdiDC& dc, const TCoverage& cov, int x, int baseline, COLORREF color, const RECT* clip)
{
    if (cov.Alpha.empty())
        return;
    RECT box{x + cov.X, baseline + cov.Y, x + cov.X + cov.Width, baseline + cov.Y + cov.Height};
    if (clip)
        box = IntersectRects(box, *clip);
    const uint32_t tb = GetBValue(color), tg = GetGValue(color), tr = GetRValue(color);
    // d moved toward t by c/255, the step rounded to nearest; unsigned
    // division by the constant costs less than the signed one.
    auto mix = [](uint32_t d, uint32_t t, uint32_t c) {
        // Two branches keep each difference from going below zero in unsigned arithmetic. From 0
        // to 200 at coverage 128 gives (25600 + 127) / 255 = 100; from 200 to 100 it gives 200 -
        // (12800 + 127) / 255 = 150.
        return t >= d ? d + ((t - d) * c + 127) / 255 : d - ((d - t) * c + 127) / 255;
    };
    const uint32_t solid = tb | (tg << 8) | (tr << 16);
    // Text goes mostly onto black (a text buffer cleared for it): the mix
    // onto black of each coverage level is worked out once. A level mixing
    // to 0 is worked out each time.
    std::array<uint32_t, 256> onBlack{};
    TGdiBitmap& bmp = *dc.S.Bitmap;
    std::vector<uint32_t> row;
    ForEachDrawBox(dc, box, [&](const pixman_box32_t& b) {
        Integer n = b.x2 - b.x1;
        row.resize(size_t(n));
        for (Integer y = b.y1; y < b.y2; ++y) {
            // Turns the bitmap position (b.x1, y) back into an index in the coverage map, so b
            // must lie inside box.
            const Byte* a = &cov.Alpha[size_t(y - baseline - cov.Y) * size_t(cov.Width) + size_t(b.x1 - x - cov.X)];
            // A 32-bit bitmap is changed in place. Other depths are read into row, mixed there as
            // 32-bit pixels and written back after the loop.
            uint32_t* px = bmp.BitCount == 32 ? bmp.Row32(y) + b.x1 : row.data();
            if (bmp.BitCount != 32)
                ReadRow32(bmp, b.x1, y, n, row.data());
            for (Integer i = 0; i < n; ++i) {
                uint32_t c = a[i];
                if (!c)
                    continue;
                if (c == 255) {
                    px[i] = solid;
                    continue;
                }
                uint32_t p = px[i];
                // The test takes in the alpha byte too, so a black pixel with non-zero alpha goes
                // through the full mix below, which also leaves alpha 0.
                if (p == 0) {
                    uint32_t& known = onBlack[c];
                    if (!known)
                        known = mix(0, tb, c) | (mix(0, tg, c) << 8) | (mix(0, tr, c) << 16);
                    px[i] = known;
                    continue;
                }
                px[i] =
                    mix(p & 0xFF, tb, c) | (mix((p >> 8) & 0xFF, tg, c) << 8) | (mix((p >> 16) & 0xFF, tr, c) << 16);
            }
            if (bmp.BitCount != 32)
                WriteRow32(bmp, b.x1, y, n, row.data());
        }
    });
}

void DrawTextLine(TGdiDC& dc, int x, int y, const TTextLine& line, const RECT* clipLogical, const TCoverage* plain)
{
    TGdiFont& font = *dc.S.Font;
    const TFontFace& face = font.Face();
    const TEXTMETRICW& m = face.Metrics();
    int sx = dc.DevX(x), sy = dc.DevY(y);
    RECT clip = clipLogical ? dc.ToSurface(*clipLogical) : RECT{};
    const RECT* clipPtr = clipLogical ? &clip : nullptr;
    // The cell is filled before the glyphs, which would otherwise be painted over. Its width is
    // the line's advance width, so glyph parts hanging outside it get no background.
    if (dc.S.BkMode == OPAQUE) {
        RECT cell{sx, sy, sx + line.Width, sy + m.tmHeight};
        FillSolid(dc, clipPtr ? IntersectRects(cell, clip) : cell, dc.S.BkColor);
    }
    const int baseline = sy + m.tmAscent;
    if (plain)
        BlendCoverage(dc, *plain, sx, baseline, dc.S.TextColor, clipPtr);
    else
        BlendCoverage(dc, RenderCoverage(face, line, font.Log.lfUnderline, font.Log.lfStrikeOut), sx, baseline,
                      dc.S.TextColor, clipPtr);
}

} // namespace detail

namespace {

std::shared_ptr<TGdiDC> TextDC(HDC hdc, const WideChar* text, int count)
{
    // A null text is accepted with a count of 0. The shared pointer returned keeps the DC object
    // alive for the rest of the call.
    if (count < 0 || (count > 0 && !text))
        return nullptr;
    return Find<TGdiDC>(hdc);
}

} // namespace

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font)
        return 0;
    auto f = std::make_shared<TGdiFont>();
    // The description is copied, and no face is looked for until something calls Face().
    f->Log = *font;
    return RegisterGdiObject(f);
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics)
{
    auto dc = Find<TGdiDC>(hdc);
    if (!dc || !metrics)
        return false;
    *metrics = FontMetrics(dc->S.Font->Face(), dc->S.Font->Log);
    return true;
}

BOOL GetTextExtentPoint32W(HDC hdc, const WideChar* text, int count, SIZE* size)
{
    return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextExtentExPointW(HDC hdc, const WideChar* text, int count, int maxExtent, int* fit, int* dx, SIZE* size)
{
    auto dc = TextDC(hdc, text, count);
    if (!dc)
        return false;
    const TFontFace& face = dc->S.Font->Face();
    const auto line = face.Shape(std::u16string_view(text, size_t(count)));
    int n = count;
    // Extents are running widths, so the count stops at the first one over the limit. With extents
    // 7, 15, 22 and maxExtent 16, fit is 2 and dx receives 7 and 15, while size still reports the
    // whole width of 22.
    if (fit) {
        n = 0;
        while (n < count && line->Extents[size_t(n)] <= maxExtent)
            ++n;
        *fit = n;
    }
    if (dx)
        std::copy_n(line->Extents.begin(), n, dx);
    if (size)
        *size = SIZE{line->Width, face.Metrics().tmHeight};
    return true;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, const WideChar* text, UINT count, const int* dx)
{
    // A count above INT32_MAX is clamped for this check, since it would turn negative as an int
    // and be refused.
    auto dc = TextDC(hdc, text, int(std::min<UINT>(count, INT32_MAX)));
    if (!dc)
        return false;
    // Done before the test for an empty string, so a call with no text can be used just to fill a
    // rectangle.
    if (rect && (options & ETO_OPAQUE))
        FillSolid(*dc, dc->ToSurface(*rect), dc->S.BkColor);
    if (count == 0)
        return true;
    std::u16string_view s(text, count);
    TGdiFont& font = *dc->S.Font;
    const TFontFace& face = font.Face();
    const auto known = face.Shape(s);
    const TTextLine* drawn = known.get();
    TTextLine line;
    // The coverage the face keeps is its line's as shaped, with no underline
    // or strike-out.
    std::shared_ptr<const TCoverage> plain;
    if (!dx) {
        if (!font.Log.lfUnderline && !font.Log.lfStrikeOut)
            plain = face.Coverage(s);
    } else {
        line = *known;
        drawn = &line;
        // Each character starts where the given advances put it; glyphs keep
        // their offsets within their character.
        std::vector<int> start(count + 1, 0), shaped(count + 1, 0);
        // Both arrays hold the left edge of each character, one by the given advances and one as
        // shaped. With extents 7, 15 and dx 10, 10, start is 0, 10, 20 and shaped is 0, 7, 15; a
        // glyph at X 8 belongs to character 1 and moves by 10 - 7 to X 11.
        for (UINT i = 0; i < count; ++i) {
            start[i + 1] = start[i] + dx[i];
            shaped[i + 1] = line.Extents[i];
        }
        // k only moves forward, so this walk expects the glyphs in order of rising X. Comparing
        // with the unshifted g.X is right because each glyph is moved after its character is
        // found.
        size_t k = 0;
        for (TTextLine::TGlyph& g : line.Glyphs) {
            while (k + 1 < count && shaped[k + 1] <= g.X)
                ++k;
            g.X += start[k] - shaped[k];
        }
        line.Width = start[count];
    }
    // The mode lives in the DC, so it is put back after drawing for the caller's next call.
    int saved = dc->S.BkMode;
    if (options & ETO_OPAQUE)
        dc->S.BkMode = TRANSPARENT; // the rectangle is filled already
    DrawTextLine(*dc, x, y, *drawn, rect && (options & ETO_CLIPPED) ? rect : nullptr, plain.get());
    dc->S.BkMode = saved;
    return true;
}

BOOL TextOutW(HDC hdc, int x, int y, const WideChar* text, int count)
{
    // Refused here, because a negative count would become a huge one in the conversion to UINT.
    if (count < 0)
        return false;
    return ExtTextOutW(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

TFontDrawing FontDrawing(HFONT font)
{
    auto f = Find<TGdiFont>(font);
    if (!f)
        return {};
    return {&f->Face(), f->Log.lfUnderline != 0, f->Log.lfStrikeOut != 0};
}

HANDLE AddFontMemResourceEx(const void* data, DWORD size, void*, DWORD* count)
{
    // Zeroed first, so each failure below leaves the caller with a count of 0.
    if (count)
        *count = 0;
    if (!data || !size)
        return 0;
    const Byte* bytes = static_cast<const Byte*>(data);
    uintptr_t id = 0;
    int faces = AddPrivateFont(std::vector<Byte>(bytes, bytes + size), id);
    if (faces <= 0) {
        // The id may have been taken although no face was found, so it is given back before
        // failing.
        RemovePrivateFont(id);
        return 0;
    }
    if (count)
        *count = DWORD(faces);
    return HANDLE(id);
}

BOOL RemoveFontMemResourceEx(HANDLE fonts)
{
    return fonts && RemovePrivateFont(uintptr_t(fonts));
}
