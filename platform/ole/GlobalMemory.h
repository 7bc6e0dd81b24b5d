#pragma once
// Global memory: the blocks in which clipboard and OLE data travel.
//
// A block is a handle (never reused); GlobalLock gives its bytes, which stay
// where they are until the block is freed. Every block is movable and
// zero-filled, whatever the flags say, so fixed blocks too are reached
// through GlobalLock. Unknown handles fail quietly, as on Windows.
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

using HGLOBAL = HANDLE;
using SIZE_T = std::size_t;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// 0 when the memory is not there.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// nullptr for an unknown handle and for a block of 0 bytes.
void* GlobalLock(HGLOBAL mem);
// Whether the block is still locked.
BOOL GlobalUnlock(HGLOBAL mem);
// 0 for an unknown handle.
SIZE_T GlobalSize(HGLOBAL mem);
// 0 when freed; the handle when it is unknown.
HGLOBAL GlobalFree(HGLOBAL mem);

// A new block holding a copy of the bytes; 0 for none.
HGLOBAL GlobalAllocCopy(const void* data, SIZE_T bytes);
// The bytes of a block; empty for an unknown handle.
TBytes GlobalBytes(HGLOBAL mem);
