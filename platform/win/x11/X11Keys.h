#pragma once
// Keys of the X keyboard as Windows virtual keys.
#include "platform/rtl/WinTypes.h"

struct TX11Key {
    UINT VirtualKey = 0; // 0: a key Windows has no virtual key for
    UINT ScanCode = 0;
    bool Extended = false;
};

// base: the key's symbol without modifiers (level 1 of the first group),
// typed: the symbol with the modifiers in effect (it tells the keypad's
// digits from its cursor keys), keycode: the X key code (evdev numbering).
TX11Key MapX11Key(unsigned long base, unsigned long typed, unsigned keycode);

// The symbol that stands for a virtual key on its own (NoSymbol for none):
// letters in lower case, digits and the keypad's digits, function, cursor,
// media and browser keys.
unsigned long X11KeySymOf(UINT virtualKey);
