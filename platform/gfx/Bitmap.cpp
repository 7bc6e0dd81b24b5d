/*
 * Creates device-independent bitmaps and copies their rows to and from caller buffers, converting
 * between 1, 24 and 32 bits per pixel. Both copy directions check the caller's header first, then
 * view the caller's memory as a bitmap, and finally move each scan line through a temporary row of
 * 32-bit pixels. One row reader and one row writer therefore cover every pairing of formats, and
 * the blitting code uses the same two. Bitmap memory is top-down throughout, so a bottom-up buffer
 * is handled only by choosing which bitmap row a scan line belongs to.
 */
#include "platform/gfx/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/GdiObjects.h"

using namespace detail;

namespace detail {

namespace {

uint32_t QuadToPixel(const RGBQUAD& q)
{
    return uint32_t(q.rgbBlue) | (uint32_t(q.rgbGreen) << 8) | (uint32_t(q.rgbRed) << 16);
}

// Squared distance over blue, green and red; the top byte of the pixel plays no part. The largest
// result, 3 * 255 * 255 = 195075, fits an int easily.
int ColorDistance(uint32_t a, const RGBQUAD& q)
{
    int db = int(a & 0xFF) - q.rgbBlue;
    int dg = int((a >> 8) & 0xFF) - q.rgbGreen;
    int dr = int((a >> 16) & 0xFF) - q.rgbRed;
    return db * db + dg * dg + dr * dr;
}

} // namespace

// Nothing here checks the range: the caller keeps x + n within the bitmap's width and y within its
// height. Only a 32-bit source delivers a top byte of its own; 24-bit pixels come out with it 0.
void ReadRow32(const TGdiBitmap& bmp, Integer x, Integer y, Integer n, uint32_t* out)
{
    const Byte* row = bmp.Row(y);
    switch (bmp.BitCount) {
    case 32: std::memcpy(out, row + size_t(x) * 4, size_t(n) * 4); break;
    case 24:
        for (Integer i = 0; i < n; ++i) {
            const Byte* p = row + size_t(x + i) * 3;
            out[i] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        }
        break;
    default: {
        uint32_t colors[2] = {QuadToPixel(bmp.Palette[0]), QuadToPixel(bmp.Palette[1])};
        for (Integer i = 0; i < n; ++i) {
            Integer px = x + i;
            // The leftmost pixel is the highest bit of its byte: pixel 10 is in byte 1, shifted
            // down by 7 - 2 = 5.
            out[i] = colors[(row[px >> 3] >> (7 - (px & 7))) & 1];
        }
    }
    }
}

void WriteRow32(TGdiBitmap& bmp, Integer x, Integer y, Integer n, const uint32_t* in)
{
    Byte* row = bmp.Row(y);
    switch (bmp.BitCount) {
    case 32: std::memcpy(row + size_t(x) * 4, in, size_t(n) * 4); break;
    case 24:
        for (Integer i = 0; i < n; ++i) {
            Byte* p = row + size_t(x + i) * 3;
            p[0] = Byte(in[i]);
            p[1] = Byte(in[i] >> 8);
            p[2] = Byte(in[i] >> 16);
        }
        break;
    default:
        for (Integer i = 0; i < n; ++i) {
            Integer px = x + i;
            // The nearer palette colour wins, and a tie goes to entry 0. With black and white as
            // entries 0 and 1, grey 127 becomes 0 and grey 128 becomes 1.
            bool one = ColorDistance(in[i], bmp.Palette[1]) < ColorDistance(in[i], bmp.Palette[0]);
            Byte mask = Byte(0x80 >> (px & 7));
            // Only this pixel's bit changes, so a run may start or end inside a byte without
            // disturbing its neighbours.
            row[px >> 3] = one ? Byte(row[px >> 3] | mask) : Byte(row[px >> 3] & ~mask);
        }
    }
}

} // namespace detail

namespace {

bool IsSupportedFormat(const BITMAPINFOHEADER& h)
{
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biPlanes == 1 && h.biCompression == BI_RGB &&
           (h.biBitCount == 1 || h.biBitCount == 24 || h.biBitCount == 32);
}

// A caller's buffer of `lines` DIB rows, viewed as a bitmap so that the row
// converters serve it too. Buffer row i holds scan line start + i.
struct TBufferView {
    TGdiBitmap View;
    Integer ImageHeight;
    bool BottomUp;
    TBufferView(const BITMAPINFO& info, void* bits, UINT lines)
    {
        const BITMAPINFOHEADER& h = info.bmiHeader;
        View.Width = h.biWidth;
        View.Height = Integer(lines);
        View.BitCount = h.biBitCount;
        // Caller rows are taken to have the usual DIB row padding for this width and depth.
        View.Stride = DibStride(View.Width, View.BitCount);
        View.Bits = static_cast<Byte*>(bits);
        View.Palette[0] = info.bmiColors[0];
        View.Palette[1] = info.bmiColors[1];
        ImageHeight = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        BottomUp = h.biHeight > 0;
    }
    ~TBufferView() { View.Bits = nullptr; } // not ours
    // The bitmap row of a scan line: bottom-up buffers start at the bottom.
    Integer ImageRow(UINT scanLine) const { return BottomUp ? ImageHeight - 1 - Integer(scanLine) : Integer(scanLine); }
};

// Checks the header against the bitmap and clamps the scan lines; false when
// nothing can be transferred.
bool PrepareTransfer(const TGdiBitmap& bmp, const BITMAPINFO* info, UINT start, UINT& lines)
{
    if (!info || !IsSupportedFormat(info->bmiHeader))
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Equal widths let the copy loops use the bitmap's width for both sides. The height may have
    // either sign, which only tells the row order.
    if (h.biWidth != bmp.Width || (h.biHeight != bmp.Height && h.biHeight != -bmp.Height))
        return false;
    if (start >= UINT(bmp.Height))
        return false;
    // The test of start above keeps this unsigned subtraction from wrapping. With height 10, start
    // 8 and 5 lines asked for, 2 remain.
    lines = std::min(lines, UINT(bmp.Height) - start);
    return lines > 0;
}

HBITMAP MakeDIBSection(const BITMAPINFO* info, void** bits, HANDLE section, bool zeroed)
{
    // Cleared before any check, so the caller finds a null pointer after every failure.
    if (bits)
        *bits = nullptr;
    if (!info || section || !IsSupportedFormat(info->bmiHeader))
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    auto bmp = NewBitmap(h.biWidth, h.biHeight < 0 ? -h.biHeight : h.biHeight, h.biBitCount, zeroed);
    if (!bmp)
        return 0;
    if (bmp->BitCount == 1) {
        bmp->Palette[0] = info->bmiColors[0];
        bmp->Palette[1] = info->bmiColors[1];
    }
    if (bits)
        *bits = bmp->Bits;
    return RegisterGdiObject(bmp);
}

} // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE section, DWORD)
{
    return MakeDIBSection(info, bits, section, true);
}

HBITMAP CreateDIBSectionForOverwrite(const BITMAPINFO* info, void** bits)
{
    return MakeDIBSection(info, bits, 0, false);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    Integer bitCount = 32;
    // A stock bitmap does not count as the DC's own, so its depth is passed over and 32 stays.
    if (auto dc = Find<TGdiDC>(hdc); dc && dc->S.Bitmap && !dc->S.Bitmap->Stock)
        bitCount = dc->S.Bitmap->BitCount;
    auto bmp = NewBitmap(width, height, bitCount);
    return bmp ? RegisterGdiObject(bmp) : 0;
}

int GetDIBits(HDC, HBITMAP hbmp, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT)
{
    auto bmp = Find<TGdiBitmap>(hbmp);
    if (!bmp || !info)
        return 0;
    // A query for the format only: the header is overwritten, whatever it held, and the height is
    // returned although no rows are copied.
    if (!bits) {
        BITMAPINFOHEADER& h = info->bmiHeader;
        h = BITMAPINFOHEADER{};
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = bmp->Width;
        h.biHeight = -bmp->Height;
        h.biPlanes = 1;
        h.biBitCount = WORD(bmp->BitCount);
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(bmp->Stride) * DWORD(bmp->Height);
        info->bmiColors[0] = bmp->Palette[0];
        info->bmiColors[1] = bmp->Palette[1];
        return bmp->Height;
    }
    if (!PrepareTransfer(*bmp, info, start, lines))
        return 0;
    // Must come before the view is built, since the view copies these colours and the writer
    // matches pixels against them. Other sources going to 1 bit are matched to the colours the
    // caller supplied.
    if (info->bmiHeader.biBitCount == 1 && bmp->BitCount == 1) {
        info->bmiColors[0] = bmp->Palette[0];
        info->bmiColors[1] = bmp->Palette[1];
    }
    TBufferView out(*info, bits, lines);
    std::vector<uint32_t> row(size_t(bmp->Width));
    for (UINT i = 0; i < lines; ++i) {
        ReadRow32(*bmp, 0, out.ImageRow(start + i), bmp->Width, row.data());
        WriteRow32(out.View, 0, Integer(i), bmp->Width, row.data());
    }
    return int(lines);
}

int SetDIBits(HDC, HBITMAP hbmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT)
{
    auto bmp = Find<TGdiBitmap>(hbmp);
    if (!bmp || !bits || !PrepareTransfer(*bmp, info, start, lines))
        return 0;
    // The cast only satisfies the view's type; the buffer is read and never written here.
    TBufferView in(*info, const_cast<void*>(bits), lines);
    std::vector<uint32_t> row(size_t(bmp->Width));
    for (UINT i = 0; i < lines; ++i) {
        ReadRow32(in.View, 0, Integer(i), bmp->Width, row.data());
        WriteRow32(*bmp, 0, in.ImageRow(start + i), bmp->Width, row.data());
    }
    return int(lines);
}

void InitBitmapInfoHeader32(BITMAPINFOHEADER& header, int width, int height)
{
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // Four-byte pixels need no row padding, so 100 by 50 gives 20000 bytes.
    header.biSizeImage = DWORD(width) * 4 * DWORD(height);
}
