#pragma once
// GDI regions: rectangles combined with the five combine modes, and region
// data (a header and the rectangles, banded top to bottom, left to right).
#include "platform/gfx/GdiTypes.h"

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
// The rectangle with its corners cut by quarters of a w x h ellipse (sizes
// beyond the rectangle's are clipped to it); see RoundRect for the corners.
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int w, int h);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
// Stores src1 <mode> src2 into dest (src2 unused for RGN_COPY); answers the
// region type of the result, ERROR for an unknown handle or mode.
int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
int OffsetRgn(HRGN rgn, int dx, int dy);
// The bounding box ((0, 0, 0, 0) when empty) and the region type.
int GetRgnBox(HRGN rgn, RECT* box);
BOOL PtInRegion(HRGN rgn, int x, int y);
BOOL RectInRegion(HRGN rgn, const RECT* r);
BOOL EqualRgn(HRGN a, HRGN b);
// With data nullptr: the bytes needed. Otherwise fills data when size is
// enough and answers size; 0 when it is too small.
DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data);
// A region from region data; xform must be nullptr. 0 for malformed data.
HRGN ExtCreateRegion(const void* xform, DWORD size, const RGNDATA* data);
