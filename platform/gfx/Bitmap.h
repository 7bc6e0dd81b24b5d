#pragma once
// Bitmaps: DIB sections of 32 bits (the drawing format), 24 and 1 bits (for
// images that are imported or exported in those formats), and the transfer of
// their pixels to and from caller buffers.
//
// Every bitmap is a top-down DIB section: GetObject reports a negative
// biHeight and bmBits points at the top row. A header with a positive height
// passed to CreateDIBSection still gives a top-down bitmap.
#include "platform/gfx/GdiTypes.h"

// bits receives the pixel memory; hdc, usage, section and offset are ignored
// (section must be 0). 0 for an unsupported format or size.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section = 0,
                         DWORD offset = 0);
// As CreateDIBSection, but the pixels of memory taken again are left as they
// were: for a caller that writes every pixel before it reads any.
HBITMAP CreateDIBSectionForOverwrite(const BITMAPINFO* info, void** bits);
// A zero-filled bitmap in the format of the DC's bitmap (32 bits for a DC that
// has none of its own); 0 for a size of 0 or less.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// Copies rows between a bitmap and a DIB buffer described by info (1, 24 or 32
// bits, BI_RGB, the bitmap's width and height; a positive height means
// bottom-up rows). Scan lines count in buffer order from start. With bits
// nullptr, GetDIBits fills info's header with the bitmap's format. Answer the
// number of rows copied, 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage);
int SetDIBits(HDC hdc, HBITMAP bmp, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);

// A top-down 32-bit BI_RGB header of that size, for the calls above.
void InitBitmapInfoHeader32(BITMAPINFOHEADER& header, int width, int height);
