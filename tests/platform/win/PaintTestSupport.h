#pragma once
// Window rectangles (RECT) by their edges and the colours the window tests paint with.
#include "platform/gfx/Gdi.h"

inline RECT WinRect(int left, int top, int right, int bottom) { return RECT{left, top, right, bottom}; }

inline constexpr COLORREF Black = RGB(0, 0, 0);
inline constexpr COLORREF White = RGB(255, 255, 255);
inline constexpr COLORREF Red = RGB(255, 0, 0);
inline constexpr COLORREF Green = RGB(0, 255, 0);
inline constexpr COLORREF Blue = RGB(0, 0, 255);
inline constexpr COLORREF Yellow = RGB(255, 255, 0);
