/*
 * Plain values that callers fill in and pass to the drawing layer, with named constants for their
 * fields and flags. Nearly every field has an initial value, so a declared structure starts in a
 * known state, but size fields such as biSize still start at 0. The handle names are aliases of
 * one type: the compiler accepts a font where a brush is meant, and only the object kind tells
 * them apart at run time. Pointers and handles in these structures own nothing and are not
 * released with them.
 */
#pragma once
// Types and constants of the GDI layer: object handles, bitmap headers, fonts,
// text metrics, region data and the flag values that the drawing calls take.
//
// Handles are 64-bit values that are never reused (see WinTypes.h); 0 is none.
// Pixels of 32-bit bitmaps are BGRA bytes, rows top-down, stride width x 4.
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

using HGDIOBJ = HANDLE;
using HDC = HANDLE;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;

// A colour uses only the low 24 bits, so no real colour equals this value.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Object kinds (GetObjectType).
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;
inline constexpr DWORD OBJ_REGION = 8;
// A separate kind from OBJ_DC, so a test for any device context has to accept both.
inline constexpr DWORD OBJ_MEMDC = 10;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
// The same value as NULL_BRUSH; one switch cannot list both.
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Region types and combine modes.
inline constexpr int ERROR = 0;
// An empty region is a successful result, distinct from ERROR, which is 0.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_OR = 2;
inline constexpr int RGN_XOR = 3;
// Keeps what is in the first region but not in the second, so the order of operands matters.
inline constexpr int RGN_DIFF = 4;
inline constexpr int RGN_COPY = 5;
inline constexpr DWORD RDH_RECTANGLES = 1;

// Background modes, stretch modes, raster operations.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int BLACKONWHITE = 1;
// Mix modes of what a pen draws (SetROP2).
inline constexpr int R2_NOT = 6;
// Drawing the same figure twice in this mode restores the pixels, which suits drag outlines.
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
// In these four codes bits 16 to 23 are the truth table of the operation: 0xCC yields the source,
// 0xF0 the pattern, 0x00 black and 0xFF white.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD PATCOPY = 0x00F00021;
inline constexpr DWORD BLACKNESS = 0x00000042;
inline constexpr DWORD WHITENESS = 0x00FF0062;

// Brushes and pens.
inline constexpr UINT BS_SOLID = 0;
inline constexpr UINT BS_NULL = 1;
inline constexpr UINT BS_HOLLOW = BS_NULL;
inline constexpr UINT BS_PATTERN = 3;
inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
// Mask a style with this before comparing it, as higher bits can carry other pen attributes:
// 0x0102 & 0x0F is PS_DOT.
inline constexpr int PS_STYLE_MASK = 0x0F;

// Polygon fill modes.
inline constexpr int ALTERNATE = 1;
// Fills wherever the edge directions do not cancel out, so a hole must run against its outline;
// ALTERNATE ignores direction.
inline constexpr int WINDING = 2;

// GetDeviceCaps.
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
// Pixels per logical inch, used to turn points into pixels: at 96, 12 points are 12 x 96 / 72 = 16
// pixels.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Bitmaps.
inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_RLE8 = 1;
inline constexpr DWORD BI_RLE4 = 2;
inline constexpr DWORD BI_BITFIELDS = 3;
inline constexpr DWORD BI_JPEG = 4;
inline constexpr DWORD BI_PNG = 5;
inline constexpr DWORD BI_ALPHABITFIELDS = 6;
inline constexpr UINT DIB_RGB_COLORS = 0;

// Blue comes first, as in the pixel bytes, whereas a COLORREF has red in its low byte. The two
// cannot be copied into each other without swapping.
struct RGBQUAD {
    BYTE rgbBlue = 0;
    BYTE rgbGreen = 0;
    BYTE rgbRed = 0;
    BYTE rgbReserved = 0;
    // Compares all four bytes, so colours that differ only in rgbReserved are unequal.
    friend constexpr bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 0;
    LONG biWidth = 0;
    LONG biHeight = 0; // negative: top-down rows
    WORD biPlanes = 0;
    WORD biBitCount = 0;
    DWORD biCompression = 0;
    // May be 0 for BI_RGB, where the size follows from the dimensions. Rows of a DIB are padded to
    // four bytes: 3 pixels of 24 bits take 12 bytes, not 9.
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    // 0 stands for the full palette of the bit depth.
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

// Has room for two colours only; the palettes of 4-bit and 8-bit bitmaps do not fit in this type.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[2]; // the palette of 1-bit bitmaps; unused for 24 and 32 bits
};

struct BITMAP {
    LONG bmType = 0;
    LONG bmWidth = 0;
    LONG bmHeight = 0;
    // Bytes from one row to the next: 400 for 100 pixels of 32 bits.
    LONG bmWidthBytes = 0;
    WORD bmPlanes = 0;
    WORD bmBitsPixel = 0;
    void* bmBits = nullptr;
};

// dsBm comes first, so the start of this structure can be read as a BITMAP.
struct DIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3] = {};
    HANDLE dshSection = 0;
    DWORD dsOffset = 0;
};

// AlphaBlend.
inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;

// The initial values describe a plain opaque copy: full constant alpha, and the source's own alpha
// ignored.
struct BLENDFUNCTION {
    BYTE BlendOp = AC_SRC_OVER;
    BYTE BlendFlags = 0;
    // Scales the whole source, on top of its pixel alpha when AC_SRC_ALPHA is set.
    BYTE SourceConstantAlpha = 255;
    BYTE AlphaFormat = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    // Holds the bitmap's handle for BS_PATTERN, hence the pointer-sized type.
    UINT_PTR lbHatch = 0;
};

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    // Only x is the width; y is unused.
    POINT lopnWidth;
    COLORREF lopnColor = 0;
};

// Region data: a header followed by nCount rectangles.
struct RGNDATAHEADER {
    // Four DWORDs and a RECT of four LONGs: 16 + 16 = 32 bytes.
    DWORD dwSize = 32;
    DWORD iType = RDH_RECTANGLES;
    DWORD nCount = 0;
    DWORD nRgnSize = 0;
    RECT rcBound;
};

struct RGNDATA {
    RGNDATAHEADER rdh;
    // Marks where the rectangles begin. The real size is the header plus 16 bytes for each
    // rectangle, so 3 of them need 32 + 48 = 80; sizeof does not give it.
    char Buffer[1];
};

// Fonts.
inline constexpr int LF_FACESIZE = 32;
inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_THIN = 100;
inline constexpr LONG FW_LIGHT = 300;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_MEDIUM = 500;
inline constexpr LONG FW_SEMIBOLD = 600;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_HEAVY = 900;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
// The family sits in the high four bits and the pitch in the low two, so they combine by OR:
// FF_SWISS | VARIABLE_PITCH is 0x22.
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_ROMAN = 0x10;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE FF_MODERN = 0x30;
// tmPitchAndFamily bits.
inline constexpr BYTE TMPF_FIXED_PITCH = 0x01; // set for proportional fonts, despite the name
inline constexpr BYTE TMPF_VECTOR = 0x02;
inline constexpr BYTE TMPF_TRUETYPE = 0x04;

// lfHeight < 0: the em size in pixels; > 0: the cell height (ascent + descent);
// 0: the default size.
struct LOGFONTW {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    // In tenths of a degree, counterclockwise: 900 runs upwards.
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = DEFAULT_CHARSET;
    BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
    BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
    BYTE lfQuality = DEFAULT_QUALITY;
    BYTE lfPitchAndFamily = DEFAULT_PITCH;
    // The terminating zero counts, so a name has at most 31 characters.
    WideChar lfFaceName[LF_FACESIZE] = {};
};

struct TEXTMETRICW {
    LONG tmHeight = 0;
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    // Part of tmHeight. Height less this is the em size: 16 - 3 = 13, the size lfHeight = -13 asks
    // for.
    LONG tmInternalLeading = 0;
    // Not part of tmHeight; extra space to add between lines.
    LONG tmExternalLeading = 0;
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
    LONG tmOverhang = 0;
    LONG tmDigitizedAspectX = 0;
    LONG tmDigitizedAspectY = 0;
    WideChar tmFirstChar = 0;
    WideChar tmLastChar = 0;
    WideChar tmDefaultChar = 0;
    WideChar tmBreakChar = 0;
    BYTE tmItalic = 0;
    BYTE tmUnderlined = 0;
    BYTE tmStruckOut = 0;
    BYTE tmPitchAndFamily = 0;
    BYTE tmCharSet = 0;
};

// ExtTextOut options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr UINT ETO_NUMERICSLATIN = 0x0800;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x00000000;
// Zero, like DT_TOP: it cannot be tested with &, and holds when neither DT_CENTER nor DT_RIGHT is
// set.
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_EXPANDTABS = 0x00000040;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_EXTERNALLEADING = 0x00000200;
// Measures the text into the rectangle instead of drawing it.
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_END_ELLIPSIS = 0x00008000;
inline constexpr UINT DT_HIDEPREFIX = 0x00100000;
inline constexpr UINT DT_PREFIXONLY = 0x00200000;
