/*
 * Checks the hotkey helper, which turns a packed number into text and back and splits it into key
 * and modifiers. The low 8 bits are the key; 0x2000 is Shift, 0x4000 Ctrl, 0x8000 Alt and 0x10000
 * Win. Writing uses one fixed order of modifiers, while reading accepts other orders and letter
 * cases.
 */
#include <gtest/gtest.h>

#include "Core/ORVOHotkeysUtils.h"

namespace {

TEST(ORVOHotkeysUtilsTest, HotkeyTextsBothWays)
{
    struct Case {
        Cardinal Hotkey;
        const char16_t* Text;
    };
    // Modifiers read Shift, Ctrl, Alt, Win; the special keys have names of their own.
    const Case cases[] = {
        {0x4000 + 0x8000 + 112, u"Ctrl+Alt+F1"},
        {0x2000 + 0x10000 + 65, u"Shift+Win+A"},
        {0x2000 + 101, u"Shift+Num 5"},
        {96, u"Num 0"},
        {144, u"Num Lock"},
        {19, u"Break"},
        {179, u"Media Play/Pause"},
        {166, u"Browser Back"},
        {183, u"Launch App2"},
        {0x10000 + 175, u"Win+Volume Up"},
        {0x2000 + 0x4000 + 0x8000 + 0x10000 + 83, u"Shift+Ctrl+Alt+Win+S"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(THotkeyHelper::ToText(c.Hotkey), c.Text);
        // Reading the text back must give the same number, so no two of these keys may share a
        // name.
        EXPECT_EQ(THotkeyHelper::Make(UnicodeString(c.Text)), c.Hotkey) << StringToUtf8(c.Text);
    }
}

TEST(ORVOHotkeysUtilsTest, TextsAreReadIgnoringCaseAndOrder)
{
    struct Case {
        const char16_t* Text;
        Cardinal Hotkey;
    };
    const Case cases[] = {
        {u"ctrl+alt+num 5", 101 + 0x4000 + 0x8000},
        {u"NUM LOCK", 144},
        {u"alt+ctrl+f1", 112 + 0x4000 + 0x8000},
        {u"win+volume up", 175 + 0x10000},
        {u"Ctrl+NoSuchKey", 0x4000}, // unknown key: 0 with the modifiers named
        {u"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(THotkeyHelper::Make(UnicodeString(c.Text)), c.Hotkey) << StringToUtf8(c.Text);
}

TEST(ORVOHotkeysUtilsTest, SplitAndMakeKeepKeyAndModifiers)
{
    Cardinal key = 0;
    TKeyModifiers modifiers;
    // Bit 0x100 of 0x1FF is neither key nor modifier and is dropped, leaving 0xFF.
    THotkeyHelper::Split(0x10000 + 0x4000 + 0x1FF, key, modifiers);
    EXPECT_EQ(key, 0xFFu);
    EXPECT_EQ(modifiers, (TKeyModifiers{kmWin, kmCtrl}));
    EXPECT_EQ(THotkeyHelper::Make(0x1FF, modifiers), 0x10000u + 0x4000 + 0xFF) << "the key keeps 8 bits";
    // The system's modifier flags differ from the packed bits, so they are mapped one by one:
    // MOD_WIN 8 and MOD_SHIFT 4 give 12.
    EXPECT_EQ(THotkeyHelper::SystemModifiers({kmWin, kmShift}), MOD_WIN | MOD_SHIFT);
}

} // namespace
