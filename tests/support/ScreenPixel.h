#pragma once
// What a real X11 screen shows, read by a connection of its own as any other
// program would. Kept out of the test units: Xlib's names collide with the
// class library's.
#include <cstdint>

// 0xRRGGBB of the root window's pixel on the display DISPLAY names; 0 when
// there is none.
uint32_t ScreenPixel(int AX, int AY);
