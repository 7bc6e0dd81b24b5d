#pragma once
// The designer's hand and eyes on a real X display, for the editors' walks:
// the pointer, its left button and the keys through XTest, and the screen
// read back, by a connection of its own as another program would. Kept out
// of the test units: Xlib's names collide with the class library's.
#include <cstdint>
#include <vector>

// False when the display DISPLAY names does not answer or has no XTest.
bool E2EInputAvailable();
void E2EPointerMoveTo(int AX, int AY);
void E2EPointerButton(bool ADown);
// The right button: a context menu.
void E2EPointerRightButton(bool ADown);
// A key by its X keysym, pressed or released.
void E2EKey(unsigned AKeySym, bool ADown);
// The display's auto-repeat of a held key on (E2EReleaseHeld turns it off).
void E2EKeyRepeat(bool AOn);
// Lets go of every key and the button still held here: a walk that ends
// early leaves nothing down for the next one.
void E2EReleaseHeld();
// True when the window manager takes Alt with the left button over the
// top-level X window for itself (a passive grab on it or on its frame, as
// window managers move windows by Alt-dragging): such a click never reaches
// the program.
bool E2EWindowManagerTakesAltClick(unsigned long AWindow);
inline constexpr unsigned E2EKeyRight = 0xFF53, E2EKeyEscape = 0xFF1B, E2EKeyControl = 0xFFE3, E2EKeyAlt = 0xFFE9,
                         E2EKeyC = 0x63, E2EKeyV = 0x76, E2EKeyF11 = 0xFFC8,
                         E2EKeyReturn = 0xFF0D;
// 0xRRGGBB of the root window's pixels, row by row; empty when unreadable.
std::vector<uint32_t> E2EScreenRegion(int AX, int AY, int AWidth, int AHeight);
