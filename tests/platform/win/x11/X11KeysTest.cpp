#include <gtest/gtest.h>

#include "platform/win/Input.h"
#include "platform/win/x11/X11Keys.h"

#include <X11/keysym.h>

TEST(X11Keys, KeysMapToTheVirtualKeysOfWindows)
{
    struct TCase {
        unsigned long Base, Typed;
        unsigned Keycode;
        UINT Vk, Scan;
        bool Extended;
    };
    // Key codes as evdev gives them (scan code + 8).
    const TCase cases[] = {
        {XK_a, XK_A, 38, 'A', 30, false},                 // letters by the unshifted symbol
        {XK_1, XK_exclam, 10, '1', 2, false},             // digits
        {XK_F13, XK_F13, 191, VK_F1 + 12, 0, false},      // F13 has no set-1 code here
        {XK_Left, XK_Left, 113, VK_LEFT, 0x4B, true},     // cursor block: extended
        {XK_KP_Left, XK_KP_4, 83, VK_NUMPAD0 + 4, 75, false}, // keypad with Num Lock
        {XK_KP_Left, XK_KP_Left, 83, VK_LEFT, 75, false}, // keypad without: not extended
        {XK_KP_Enter, XK_KP_Enter, 104, VK_RETURN, 0x1C, true},
        {XK_Control_R, XK_Control_R, 105, VK_RCONTROL, 0x1D, true},
        {XK_Shift_L, XK_Shift_L, 50, VK_LSHIFT, 42, false},
        {XK_semicolon, XK_colon, 47, VK_OEM_1, 39, false},
        {XK_ISO_Left_Tab, XK_ISO_Left_Tab, 23, VK_TAB, 15, false}, // Shift+Tab
        {XK_dead_acute, XK_dead_acute, 21, 0, 13, false}, // no virtual key: its text goes as text
    };
    for (const TCase& c : cases) {
        const TX11Key key = MapX11Key(c.Base, c.Typed, c.Keycode);
        EXPECT_EQ(key.VirtualKey, c.Vk) << std::hex << c.Base;
        EXPECT_EQ(key.ScanCode, c.Scan) << std::hex << c.Base;
        EXPECT_EQ(key.Extended, c.Extended) << std::hex << c.Base;
    }
}
