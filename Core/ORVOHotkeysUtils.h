#pragma once
// Hotkey values: a virtual key in bits 0..7 plus modifier flags (Shift
// 0x2000, Ctrl 0x4000, Alt 0x8000, Win 0x10000) in one 32-bit number, and
// their texts ("Ctrl+Alt+F1", "Shift+Num 5", "Media Play/Pause").
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"
#include "platform/win/Hotkeys.h" // the MOD_* registration flags

DECLARE_ENUM(TKeyModifier, kmWin, kmAlt, kmCtrl, kmShift)
using TKeyModifiers = TSet<TKeyModifier>;

inline constexpr Cardinal HotkeyShift = 0x2000;
inline constexpr Cardinal HotkeyCtrl = 0x4000;
inline constexpr Cardinal HotkeyAlt = 0x8000;
inline constexpr Cardinal HotkeyWin = 0x10000;


class THotkeyHelper {
public:
    THotkeyHelper() = delete;

    static Cardinal Make(Cardinal AKey, TKeyModifiers AModifiers);
    // An unrecognised key gives 0 with the modifiers the text names.
    static Cardinal Make(const UnicodeString& AText);
    static void Split(Cardinal AHotkey, Cardinal& AKey, TKeyModifiers& AModifiers);
    static UnicodeString ToText(Cardinal AHotkey);

    static Cardinal ModifierFlag(TKeyModifier AModifier);
    // The registration flags (MOD_...) of the modifiers.
    static UINT SystemModifiers(TKeyModifiers AModifiers);

    static UnicodeString KeyToText(Cardinal AKey);
    // Shift, Ctrl, Alt, Win in this order.
    static UnicodeString ModifiersToText(TKeyModifiers AModifiers);
    // Every modifier named anywhere in the text, ignoring case.
    static TKeyModifiers TextToModifiers(const UnicodeString& AText);
    // 0 for a text that names no key.
    static Cardinal TextToKey(const UnicodeString& AText);
};
