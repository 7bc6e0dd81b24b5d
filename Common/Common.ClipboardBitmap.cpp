/*
 * Moves pictures between a TBitmap and CF_BITMAP handles through 32-bit pixel rows stored top
 * first, copied one scan line at a time. Copying out builds the complete new bitmap before the
 * clipboard is opened, so the clipboard is held only briefly. Pasting opens the clipboard and
 * passes its handle to the routine that serves any other bitmap handle.
 */
#include "Common/Common.ClipboardBitmap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/ole/Clipboard.h"

namespace {

BITMAPINFO TopDown32(Integer AWidth, Integer AHeight)
{
    BITMAPINFO info{};
    InitBitmapInfoHeader32(info.bmiHeader, AWidth, AHeight);
    return info;
}

} // namespace

bool AssignBitmapHandle(TBitmap* ABitmap, HBITMAP AHandle)
{
    BITMAP source{};
    if (!AHandle || !GetObject(AHandle, sizeof source, &source) || source.bmWidth <= 0 || source.bmHeight == 0)
        return false;
    const Integer width = source.bmWidth, height = std::abs(source.bmHeight);
    BITMAPINFO info = TopDown32(width, height);
    // Rows of 4-byte pixels need no padding: with width 3, row 2 starts at byte 24.
    std::vector<Byte> pixels(size_t(width) * size_t(height) * 4);
    // ABitmap is changed only after all rows have been read, so a short read leaves it as it was.
    if (GetDIBits(0, AHandle, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS) != height)
        return false;
    ABitmap->SetPixelFormat(pf32bit);
    ABitmap->SetSize(width, height);
    for (Integer y = 0; y < height; ++y)
        std::memcpy(ABitmap->ScanLine(y), pixels.data() + size_t(y) * size_t(width) * 4, size_t(width) * 4);
    ABitmap->SetModified(true);
    return true;
}

bool CopyBitmapToClipboard(TBitmap* ABitmap, HWND AOwner)
{
    if (ABitmap->Empty())
        return false;
    const Integer width = ABitmap->Width(), height = ABitmap->Height();
    // The change to 32 bits is made on a copy, so the caller's bitmap keeps its pixel format.
    TBitmap copy;
    copy.Assign(ABitmap);
    copy.SetPixelFormat(pf32bit);
    BITMAPINFO info = TopDown32(width, height);
    void* bits = nullptr;
    const HBITMAP handle = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    if (!handle)
        return false;
    for (Integer y = 0; y < height; ++y)
        std::memcpy(static_cast<Byte*>(bits) + size_t(y) * size_t(width) * 4, copy.ScanLine(y), size_t(width) * 4);
    if (!OpenClipboard(AOwner)) {
        DeleteObject(handle);
        return false;
    }
    EmptyClipboard();
    // Once SetClipboardData succeeds the system owns the handle and it must not be deleted here;
    // after a failure it is still ours.
    const bool taken = SetClipboardData(CF_BITMAP, handle) != 0;
    if (!taken)
        DeleteObject(handle);
    CloseClipboard();
    return taken;
}

bool PasteBitmapFromClipboard(TBitmap* ABitmap, HWND AOwner)
{
    if (!IsClipboardFormatAvailable(CF_BITMAP) || !OpenClipboard(AOwner))
        return false;
    // The handle belongs to the clipboard, so its pixels are copied before the clipboard closes,
    // and it is not deleted.
    const bool taken = AssignBitmapHandle(ABitmap, HBITMAP(GetClipboardData(CF_BITMAP)));
    CloseClipboard();
    return taken;
}
