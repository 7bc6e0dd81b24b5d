#pragma once
// The font text both generations store in skins and settings: name ","
// colour "," height "," style, colour and height decimal, the style the sum
// of 1 italic, 2 bold, 4 underline and, where a generation stores it, 8
// strike-out.
#include <string_view>

#include "platform/vcl/Graphics.h"

UnicodeString FontToText(TFont* AFont, bool AWithStrikeOut);
// Missing or non-numeric parts read as 0; parts after the fourth are ignored.
void TextToFont(std::u16string_view AText, TFont* AFont, bool AWithStrikeOut);
// The style of the text's fourth part; other bits are ignored.
TFontStyles FontStyleOfBits(Integer ABits, bool AWithStrikeOut);
