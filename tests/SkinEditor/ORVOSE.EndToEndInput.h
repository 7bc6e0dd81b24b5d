#pragma once
// The designer's hand and eyes on a real X display: the pointer and its left
// button through XTest, and the screen read back, by a connection of its own
// as another program would. Kept out of the test units: Xlib's names collide
// with the class library's.
#include <cstdint>
#include <vector>

// False when the display DISPLAY names does not answer or has no XTest.
bool E2EInputAvailable();
void E2EPointerMoveTo(int AX, int AY);
void E2EPointerButton(bool ADown);
// 0xRRGGBB of the root window's pixels, row by row; empty when unreadable.
std::vector<uint32_t> E2EScreenRegion(int AX, int AY, int AWidth, int AHeight);
