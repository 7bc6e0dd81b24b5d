#pragma once
// Copies between DCs: BitBlt, StretchBlt and AlphaBlend.
//
// SRCCOPY moves all four bytes of each pixel. StretchBlt samples the nearest
// source pixel (pixel centres mapped onto the source); in the HALFTONE stretch
// mode it filters instead: bilinear along an axis that is enlarged; along an
// axis that is reduced, the average of the source pixels whose centres lie
// within the destination pixel; edge pixels extend outward.
// Negative extents mirror. Source pixels outside the source bitmap are not
// copied (their destination pixels stay as they were).
//
// AlphaBlend, with S and D the source and destination bytes and a the
// constant alpha: with AC_SRC_ALPHA (premultiplied source) every byte becomes
// S·a/255 + D·(255 − Sα·a/255)/255, each product rounded to nearest; without
// it every byte becomes S·a/255 + D·(255 − a)/255. A stretched AlphaBlend
// samples as StretchBlt does in the destination DC's stretch mode. It fails
// for a source rectangle outside the source bitmap and for negative extents.
#include "platform/gfx/GdiTypes.h"

// PATCOPY, BLACKNESS and WHITENESS fill as PatBlt does and ignore the source.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
BOOL AlphaBlend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                BLENDFUNCTION blend);
