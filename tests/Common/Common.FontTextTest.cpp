/*
 * Reads a font from comma-separated text and writes it back, checking the styles in between and
 * the text at the end.
 */
#include <gtest/gtest.h>

#include "Common/Common.FontText.h"

namespace {

TEST(CommonFontTextTest, StylesWithAndWithoutStrikeOut)
{
    TFont font;
    // The last number is a sum of style bits: 4 is underline and 8 is strikeout. Without
    // strikeout, 15 loses its 8 and is written as 7.
    struct {
        const char16_t* Text;
        bool WithStrikeOut;
        TFontStyles Style;
        const char16_t* Written;
    } cases[] = {
        {u"Tahoma,255,-11,3", false, {fsItalic, fsBold}, u"Tahoma,255,-11,3"},
        {u"Tahoma,255,-11,15", false, {fsItalic, fsBold, fsUnderline}, u"Tahoma,255,-11,7"},
        {u"Tahoma,255,-11,15", true, {fsItalic, fsBold, fsUnderline, fsStrikeOut}, u"Tahoma,255,-11,15"},
        {u"Arial,x", true, {}, u"Arial,0,0,0"},    // missing and non-numeric parts read as 0
        {u"Arial,1,2,4,9", true, {fsUnderline}, u"Arial,1,2,4"}, // later parts ignored
        {u"Verdana", true, {}, u"Verdana,0,0,0"},
    };
    for (const auto& c : cases) {
        // The font is reused, so each call must also clear styles left by the case before.
        TextToFont(c.Text, &font, c.WithStrikeOut);
        EXPECT_EQ(font.Style(), c.Style) << UnicodeString(c.Text).size();
        EXPECT_EQ(FontToText(&font, c.WithStrikeOut), UnicodeString(c.Written));
    }
}

} // namespace
