/*
 * Converts hotkeys between one 32-bit number, a key with a modifier set, and display text. Make
 * packs key and modifiers, and Split takes them apart again. ToText goes through Split and joins
 * the modifier names with the key name, while the text form of Make runs TextToKey and
 * TextToModifiers over the same string. Both directions share the tables ModifierInfo and
 * MediaKeyNames, so a changed name changes writing and reading together.
 */
#include "Core/ORVOHotkeysUtils.h"

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"

namespace {
constexpr TKeyModifier Modifiers[] = {kmWin, kmAlt, kmCtrl, kmShift};
// In enum order: value flag, text, registration flag. The texts are those
// of menu shortcuts.
struct TModifierInfo {
    Cardinal Flag;
    const char16_t* Name;
    UINT SystemFlag;
};
constexpr TModifierInfo ModifierInfo[] = {
    {HotkeyWin, u"Win+", MOD_WIN},
    {HotkeyAlt, u"Alt+", MOD_ALT},
    {HotkeyCtrl, u"Ctrl+", MOD_CONTROL},
    {HotkeyShift, u"Shift+", MOD_SHIFT},
};

constexpr Cardinal FirstMediaKey = 166;
// The position gives the key: name i belongs to key 166 + i, so "Volume Mute" at index 7 is 173. A
// name inserted or removed shifts the keys of those behind it.
constexpr const char16_t* MediaKeyNames[] = {
    u"Browser Back", u"Browser Forward", u"Browser Refresh", u"Browser Stop", u"Browser Search",
    u"Browser Favorites", u"Browser Home", u"Volume Mute", u"Volume Down", u"Volume Up",
    u"Media Next Track", u"Media Prev Track", u"Media Stop", u"Media Play/Pause", u"Launch Mail",
    u"Launch Media Select", u"Launch App1", u"Launch App2"};
constexpr Cardinal MediaKeyCount = sizeof(MediaKeyNames) / sizeof(MediaKeyNames[0]);
} // namespace

// Indexes the table by the enum value, so a new modifier needs its row at the matching place.
Cardinal THotkeyHelper::ModifierFlag(TKeyModifier AModifier) { return ModifierInfo[AModifier].Flag; }

UINT THotkeyHelper::SystemModifiers(TKeyModifiers AModifiers)
{
    UINT result = 0;
    for (TKeyModifier m : AModifiers)
        result |= ModifierInfo[m].SystemFlag;
    return result;
}

Cardinal THotkeyHelper::Make(Cardinal AKey, TKeyModifiers AModifiers)
{
    // The mask keeps a larger key value out of the flag bits. F1 (0x70) with Ctrl and Alt gives
    // 0xC070.
    Cardinal result = AKey & 255;
    for (TKeyModifier m : AModifiers)
        result |= ModifierFlag(m);
    return result;
}

Cardinal THotkeyHelper::Make(const UnicodeString& AText) { return Make(TextToKey(AText), TextToModifiers(AText)); }

void THotkeyHelper::Split(Cardinal AHotkey, Cardinal& AKey, TKeyModifiers& AModifiers)
{
    AKey = AHotkey & 255;
    AModifiers = {};
    for (TKeyModifier m : Modifiers)
        if (AHotkey & ModifierFlag(m))
            AModifiers.Include(m);
}

UnicodeString THotkeyHelper::ToText(Cardinal AHotkey)
{
    Cardinal key;
    TKeyModifiers modifiers;
    Split(AHotkey, key, modifiers);
    return ModifiersToText(modifiers) + KeyToText(key);
}

UnicodeString THotkeyHelper::KeyToText(Cardinal AKey)
{
    if (AKey == VK_PAUSE)
        return u"Break";
    if (AKey >= VK_NUMPAD0 && AKey <= VK_NUMPAD9)
        return u"Num " + UnicodeString(1, char16_t(u'0' + (AKey - VK_NUMPAD0)));
    if (AKey == VK_NUMLOCK)
        return u"Num Lock";
    if (AKey >= FirstMediaKey && AKey < FirstMediaKey + MediaKeyCount)
        return MediaKeyNames[AKey - FirstMediaKey];
    return ShortCutToText(TShortCut(AKey));
}

UnicodeString THotkeyHelper::ModifiersToText(TKeyModifiers AModifiers)
{
    // Each name goes in front, so the last in enum order comes first.
    UnicodeString result;
    for (TKeyModifier m : Modifiers)
        if (AModifiers.Contains(m))
            result = ModifierInfo[m].Name + result;
    return result;
}

TKeyModifiers THotkeyHelper::TextToModifiers(const UnicodeString& AText)
{
    TKeyModifiers result;
    for (TKeyModifier m : Modifiers)
        if (ContainsText(AText, ModifierInfo[m].Name))
            result.Include(m);
    return result;
}

Cardinal THotkeyHelper::TextToKey(const UnicodeString& AText)
{
    UnicodeString rest = AText;
    // The names carry their plus sign, so "Ctrl++" leaves "+" as the key.
    for (const TModifierInfo& info : ModifierInfo)
        rest = StringReplace(rest, info.Name, u"", {rfReplaceAll, rfIgnoreCase});
    if (ContainsText(rest, u"Num ")) {
        // "Num Lock" contains "Num " too and has to be tested before the last character is taken
        // as a digit.
        if (SameText(rest, u"Num Lock"))
            return VK_NUMLOCK;
        return Cardinal(rest.back()) + 48; // the digit's character code: "Num 5" is 53 + 48
    }
    if (SameText(rest, u"Break"))
        return VK_PAUSE;
    for (Cardinal i = 0; i < MediaKeyCount; ++i)
        if (WideSameText(rest, MediaKeyNames[i]))
            return FirstMediaKey + i;
    // The mask drops modifier bits, which TextToModifiers delivers separately.
    return TextToShortCut(rest) & 255;
}
