/*
 * Translates between X key symbols and Windows virtual keys, in both directions, from two constant
 * tables and some range arithmetic. MapX11Key tries the keypad first, by the typed symbol, then
 * the named keys by the base symbol, and last the letters, digits and function keys. X11KeySymOf
 * goes the other way and searches the same tables, so a new row affects both directions. Nothing
 * here keeps state or talks to the display, so the order of calls does not matter.
 */
#include "platform/win/x11/X11Keys.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include "platform/win/Input.h"

namespace {
constexpr UINT VK_OEM_102 = 0xE2; // the extra key left of Z on ISO keyboards

// One row pairs a symbol with a virtual key. The tables hold several rows for some virtual keys,
// and their order then decides which symbol X11KeySymOf answers.
struct TSymKey {
    unsigned long Sym;
    UINT Vk;
    UINT Scan; // set-1 scan code; 0: from the key code
    // Tells apart keys that share a scan code: both Control keys have 0x1D, and only the right one
    // is extended.
    bool Extended;
};

// Keys whose symbol names them whatever the layout.
constexpr TSymKey SymKeys[] = {
    {XK_BackSpace, VK_BACK, 0, false},     {XK_Tab, VK_TAB, 0, false},
    {XK_ISO_Left_Tab, VK_TAB, 0, false},   {XK_Return, VK_RETURN, 0, false},
    {XK_Escape, VK_ESCAPE, 0, false},      {XK_space, VK_SPACE, 0, false},
    {XK_Pause, VK_PAUSE, 0, false},        {XK_Caps_Lock, VK_CAPITAL, 0, false},
    {XK_Num_Lock, VK_NUMLOCK, 0x45, true}, {XK_Scroll_Lock, VK_SCROLL, 0, false},
    {XK_Print, VK_SNAPSHOT, 0x37, true},   {XK_Shift_L, VK_LSHIFT, 0, false},
    {XK_Shift_R, VK_RSHIFT, 0, false},     {XK_Control_L, VK_LCONTROL, 0, false},
    {XK_Control_R, VK_RCONTROL, 0x1D, true}, {XK_Alt_L, VK_LMENU, 0, false},
    {XK_Alt_R, VK_RMENU, 0x38, true},      {XK_Meta_L, VK_LMENU, 0, false},
    {XK_Super_L, VK_LWIN, 0x5B, true},     {XK_Super_R, VK_RWIN, 0x5C, true},
    {XK_Menu, VK_APPS, 0x5D, true},        {XK_Home, VK_HOME, 0x47, true},
    {XK_End, VK_END, 0x4F, true},          {XK_Prior, VK_PRIOR, 0x49, true},
    {XK_Next, VK_NEXT, 0x51, true},        {XK_Left, VK_LEFT, 0x4B, true},
    {XK_Up, VK_UP, 0x48, true},            {XK_Right, VK_RIGHT, 0x4D, true},
    {XK_Down, VK_DOWN, 0x50, true},        {XK_Insert, VK_INSERT, 0x52, true},
    {XK_Delete, VK_DELETE, 0x53, true},    {XK_Help, VK_HELP, 0, false},
    {XK_semicolon, VK_OEM_1, 0, false},    {XK_equal, VK_OEM_PLUS, 0, false},
    {XK_comma, VK_OEM_COMMA, 0, false},    {XK_minus, VK_OEM_MINUS, 0, false},
    {XK_period, VK_OEM_PERIOD, 0, false},  {XK_slash, VK_OEM_2, 0, false},
    {XK_grave, VK_OEM_3, 0, false},        {XK_bracketleft, VK_OEM_4, 0, false},
    {XK_backslash, VK_OEM_5, 0, false},    {XK_bracketright, VK_OEM_6, 0, false},
    {XK_apostrophe, VK_OEM_7, 0, false},   {XK_less, VK_OEM_102, 0, false},
    // The media and browser keys, 0xA6 to 0xB7.
    {XF86XK_Back, 0xA6, 0x6A, true},       {XF86XK_Forward, 0xA7, 0x69, true},
    {XF86XK_Refresh, 0xA8, 0x67, true},    {XF86XK_Stop, 0xA9, 0x68, true},
    {XF86XK_Search, 0xAA, 0x65, true},     {XF86XK_Favorites, 0xAB, 0x66, true},
    {XF86XK_HomePage, 0xAC, 0x32, true},   {XF86XK_AudioMute, 0xAD, 0x20, true},
    {XF86XK_AudioLowerVolume, 0xAE, 0x2E, true}, {XF86XK_AudioRaiseVolume, 0xAF, 0x30, true},
    {XF86XK_AudioNext, 0xB0, 0x19, true},  {XF86XK_AudioPrev, 0xB1, 0x10, true},
    {XF86XK_AudioStop, 0xB2, 0x24, true},  {XF86XK_AudioPlay, 0xB3, 0x22, true},
    {XF86XK_Mail, 0xB4, 0x6C, true},       {XF86XK_AudioMedia, 0xB5, 0x6D, true},
    {XF86XK_MyComputer, 0xB6, 0x6B, true}, {XF86XK_Calculator, 0xB7, 0x21, true},
};

// The keypad, read from the symbol it types: digits with Num Lock, cursor
// keys without (not extended, as on Windows).
constexpr TSymKey KeypadKeys[] = {
    {XK_KP_Enter, VK_RETURN, 0x1C, true},   {XK_KP_Divide, VK_DIVIDE, 0x35, true},
    {XK_KP_Multiply, VK_MULTIPLY, 0, false}, {XK_KP_Add, VK_ADD, 0, false},
    {XK_KP_Subtract, VK_SUBTRACT, 0, false}, {XK_KP_Decimal, VK_DECIMAL, 0, false},
    {XK_KP_Separator, VK_SEPARATOR, 0, false}, {XK_KP_Delete, VK_DELETE, 0, false},
    {XK_KP_Insert, VK_INSERT, 0, false},    {XK_KP_Home, VK_HOME, 0, false},
    {XK_KP_End, VK_END, 0, false},          {XK_KP_Prior, VK_PRIOR, 0, false},
    {XK_KP_Next, VK_NEXT, 0, false},        {XK_KP_Left, VK_LEFT, 0, false},
    {XK_KP_Up, VK_UP, 0, false},            {XK_KP_Right, VK_RIGHT, 0, false},
    {XK_KP_Down, VK_DOWN, 0, false},        {XK_KP_Begin, VK_CLEAR, 0, false},
    {XK_KP_Space, VK_SPACE, 0, false},      {XK_KP_Tab, VK_TAB, 0, false},
    {XK_KP_Equal, VK_OEM_PLUS, 0, false},
};

// Linear search of the half-open range; the first match wins, and null means the symbol has no
// row.
const TSymKey* Find(const TSymKey* first, const TSymKey* last, unsigned long sym)
{
    for (; first != last; ++first)
        if (first->Sym == sym)
            return first;
    return nullptr;
}

// Relies on letters, digits and function keys being consecutive in both numberings: XK_F5 is 4
// past XK_F1 and gives VK_F1 + 4. Both letter cases give the capital, which is the virtual key; 0
// means none of these.
UINT Plain(unsigned long sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return UINT('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return UINT(sym);
    if (sym >= XK_0 && sym <= XK_9)
        return UINT(sym);
    if (sym >= XK_F1 && sym <= XK_F24)
        return UINT(VK_F1 + (sym - XK_F1));
    return 0;
}
} // namespace

TX11Key MapX11Key(unsigned long base, unsigned long typed, unsigned keycode)
{
    TX11Key key;
    // evdev key codes are the set-1 scan codes plus 8 for the main block.
    const UINT scan = keycode >= 8 && keycode < 8 + 0x59 ? keycode - 8 : 0;
    const TSymKey* found = nullptr;
    // Must come before the search by base, since only the typed symbol shows the effect of Num
    // Lock. Key code 79 has scan code 0x47 and gives VK_NUMPAD7 for XK_KP_7 but VK_HOME for
    // XK_KP_Home, not extended, unlike the separate Home key.
    if (typed >= XK_KP_Space && typed <= XK_KP_Equal) {
        if (typed >= XK_KP_0 && typed <= XK_KP_9) {
            key.VirtualKey = VK_NUMPAD0 + UINT(typed - XK_KP_0);
            key.ScanCode = scan;
            return key;
        }
        found = Find(std::begin(KeypadKeys), std::end(KeypadKeys), typed);
    }
    // Also reached by keypad symbols without a row, such as XK_KP_F1.
    if (!found)
        found = Find(std::begin(SymKeys), std::end(SymKeys), base);
    if (found) {
        key.VirtualKey = found->Vk;
        // The row's own scan code wins, because keys such as Home have key codes beyond the main
        // block, where scan is 0.
        key.ScanCode = found->Scan ? found->Scan : scan;
        key.Extended = found->Extended;
        return key;
    }
    key.VirtualKey = Plain(base);
    // The typed symbol helps where the base is punctuation without a row: base ampersand with
    // typed 1 gives the virtual key '1'. If both fail, the virtual key stays 0 but the scan code
    // is still filled in.
    if (!key.VirtualKey)
        key.VirtualKey = Plain(typed);
    key.ScanCode = scan;
    return key;
}

unsigned long X11KeySymOf(UINT virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return XK_F1 + (virtualKey - VK_F1);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return XK_KP_0 + (virtualKey - VK_NUMPAD0);
    // The generic modifiers name their left key.
    const UINT vk = virtualKey == VK_SHIFT ? VK_LSHIFT
                    : virtualKey == VK_CONTROL ? VK_LCONTROL
                    : virtualKey == VK_MENU    ? VK_LMENU
                                               : virtualKey;
    // The first row wins, so VK_TAB gives XK_Tab rather than XK_ISO_Left_Tab, and VK_LMENU gives
    // XK_Alt_L rather than XK_Meta_L. Searching this table before the keypad's makes VK_RETURN the
    // main Return key and VK_HOME the separate Home key.
    for (const TSymKey& k : SymKeys)
        if (k.Vk == vk)
            return k.Sym;
    for (const TSymKey& k : KeypadKeys) // the keys only the keypad has
        if (k.Vk == vk)
            return k.Sym;
    return 0; // NoSymbol
}
