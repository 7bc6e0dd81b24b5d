// Shortcut text and hotkeys of captions (declared in Menus.h).
#include <utility>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"

namespace {

// Converts shortcuts between three forms: a key with a shift state, a packed TShortCut with the
// key in the low byte and modifier bits above it, and text such as "Ctrl+F5". KeyName is the
// single source of key names: ShortCutToText calls it directly and TextToShortCut searches by
// calling it for each key code, so the two directions agree. ShortCutFromMessage builds the packed
// form from a key message. StripHotkey and GetHotkey deal separately with the marked letter in a
// caption.
struct TKeyName {
    Word Key;
    const char16_t* Name;
};

// Keys whose name is not their character.
constexpr TKeyName KeyNames[] = {
    {VK_BACK, u"BkSp"},     {VK_TAB, u"Tab"},       {VK_RETURN, u"Enter"},  {VK_ESCAPE, u"Esc"},
    {VK_SPACE, u"Space"},   {VK_PRIOR, u"PgUp"},    {VK_NEXT, u"PgDn"},     {VK_END, u"End"},
    {VK_HOME, u"Home"},     {VK_LEFT, u"Left"},     {VK_UP, u"Up"},         {VK_RIGHT, u"Right"},
    {VK_DOWN, u"Down"},     {VK_INSERT, u"Ins"},    {VK_DELETE, u"Del"},    {VK_MULTIPLY, u"Num *"},
    {VK_ADD, u"Num +"},     {VK_SUBTRACT, u"Num -"}, {VK_DECIMAL, u"Num Del"}, {VK_DIVIDE, u"Num /"},
    {VK_OEM_1, u";"},       {VK_OEM_PLUS, u"="},    {VK_OEM_COMMA, u","},   {VK_OEM_MINUS, u"-"},
    {VK_OEM_PERIOD, u"."},  {VK_OEM_2, u"/"},       {VK_OEM_3, u"`"},       {VK_OEM_4, u"["},
    {VK_OEM_5, u"\\"},      {VK_OEM_6, u"]"},       {VK_OEM_7, u"'"},
};

// Shared by writing and parsing; the trailing plus is part of each prefix.
constexpr const char16_t* ModifierShift = u"Shift+";
constexpr const char16_t* ModifierCtrl = u"Ctrl+";
constexpr const char16_t* ModifierAlt = u"Alt+";

// Digits and letters have key codes equal to their characters, so they need no table entry. An
// empty result means the key has no name, and both text conversions rely on that.
UnicodeString KeyName(Word key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return UnicodeString(1, char16_t(key));
    if (key >= VK_F1 && key <= VK_F24)
        return u"F" + IntToStr(Integer(key - VK_F1 + 1));
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        return u"Num " + UnicodeString(1, char16_t(u'0' + key - VK_NUMPAD0));
    for (const TKeyName& k : KeyNames)
        if (k.Key == key)
            return k.Name;
    return {};
}

bool StartsWithText(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && SameText(UnicodeString(text.substr(0, prefix.size())), UnicodeString(prefix));
}

} // namespace

// A key above 255 would run into the modifier bits, so it gives 0, no shortcut.
TShortCut ShortCut(Word Key, TShiftState Shift)
{
    if (Key & 0xFF00)
        return 0;
    TShortCut result = Key;
    if (Shift.Contains(ssShift))
        result |= scShift;
    if (Shift.Contains(ssCtrl))
        result |= scCtrl;
    if (Shift.Contains(ssAlt))
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift)
{
    Key = ShortCut & 0xFF;
    Shift = {};
    if (ShortCut & scShift)
        Shift.Include(ssShift);
    if (ShortCut & scCtrl)
        Shift.Include(ssCtrl);
    if (ShortCut & scAlt)
        Shift.Include(ssAlt);
}

// Modifiers come out in the fixed order Shift, Ctrl, Alt, as in "Shift+Ctrl+A". A key without a
// name gives empty text, not bare modifiers.
UnicodeString ShortCutToText(TShortCut ShortCut)
{
    const UnicodeString name = KeyName(ShortCut & 0xFF);
    if (name.empty())
        return {};
    UnicodeString result;
    if (ShortCut & scShift)
        result += ModifierShift;
    if (ShortCut & scCtrl)
        result += ModifierCtrl;
    if (ShortCut & scAlt)
        result += ModifierAlt;
    return result + name;
}

// Accepts modifiers in any order and letter case. "Ctrl+Shift+f5" loses "Ctrl+" in the first round
// and "Shift+" in the second; "f5" then matches the name F5. Unknown text gives 0.
TShortCut TextToShortCut(const UnicodeString& Text)
{
    std::u16string_view rest = Text;
    TShortCut modifiers = 0;
    // Repeats until a round strips nothing. A prefix is taken only if text follows it, so "Ctrl+"
    // alone stays whole, matches no key and gives 0.
    for (bool found = true; found;) {
        found = false;
        for (auto [prefix, bit] : {std::pair{ModifierShift, scShift}, {ModifierCtrl, scCtrl}, {ModifierAlt, scAlt}})
            if (rest.size() > std::u16string_view(prefix).size() && StartsWithText(rest, prefix)) {
                modifiers |= bit;
                rest.remove_prefix(std::u16string_view(prefix).size());
                found = true;
            }
    }
    if (rest.empty())
        return 0;
    // Starts at 8, VK_BACK, the lowest code that has a name.
    for (Word key = 8; key <= 255; ++key) {
        const UnicodeString name = KeyName(key);
        if (!name.empty() && SameText(name, UnicodeString(rest)))
            return TShortCut(key | modifiers);
    }
    return 0;
}

// Drops each prefix and copies the character behind it unexamined, so a doubled prefix leaves one.
// With & as the prefix, "&Save && Exit" becomes "Save & Exit"; a lone prefix at the end vanishes.
UnicodeString StripHotkey(const UnicodeString& Text)
{
    UnicodeString result;
    result.reserve(Text.size());
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == cHotkeyPrefix) {
            if (++i == Text.size())
                break;
        }
        result += Text[i];
    }
    return result;
}

// Returns the first marked character in its own case, or 0. Stopping one short of the end keeps
// Text[i + 1] valid.
char16_t GetHotkey(const UnicodeString& Text)
{
    for (size_t i = 0; i + 1 < Text.size(); ++i)
        if (Text[i] == cHotkeyPrefix) {
            if (Text[i + 1] != cHotkeyPrefix)
                return Text[i + 1];
            // Steps over the second half of a doubled prefix, which would otherwise look like a
            // mark for the next character.
            ++i;
        }
    return 0;
}

TShortCut ShortCutFromMessage(const TMessage& Message)
{
    TShiftState shift;
    // GetKeyState sets the high bit for a key that is down, which makes the result negative.
    if (GetKeyState(VK_SHIFT) < 0)
        shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        shift.Include(ssCtrl);
    // Bit 29 of the key data: Alt was down.
    if (Message.LParam & 0x20000000)
        shift.Include(ssAlt);
    return ShortCut(Word(Message.WParam), shift);
}
