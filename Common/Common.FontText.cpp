/*
 * Writes a font as one line of comma-separated text and reads it back, with the style flags packed
 * into a single number.
 */
#include "Common/Common.FontText.h"

#include <algorithm>
#include <array>

#include "platform/rtl/NumberText.h"

UnicodeString FontToText(TFont* AFont, bool AWithStrikeOut)
{
    const TFontStyles style = AFont->Style();
    // Bold and underline together give 2 + 4 = 6.
    const Integer bits = (style.Contains(fsItalic) ? 1 : 0) | (style.Contains(fsBold) ? 2 : 0) |
                         (style.Contains(fsUnderline) ? 4 : 0) |
                         (AWithStrikeOut && style.Contains(fsStrikeOut) ? 8 : 0);
    return AFont->Name() + u"," + IntToStr(AFont->Color()) + u"," + IntToStr(AFont->Height()) + u"," + IntToStr(bits);
}

void TextToFont(std::u16string_view AText, TFont* AFont, bool AWithStrikeOut)
{
    std::array<UnicodeString, 4> fields;
    // With no comma left, the field runs to the end and start passes the size, which ends the
    // loop. "Arial,255" fills two fields, and the empty height and style then read as 0.
    for (size_t i = 0, start = 0; i < fields.size() && start <= AText.size(); ++i) {
        const size_t comma = std::min(AText.find(u',', start), AText.size());
        fields[i] = UnicodeString(AText.substr(start, comma - start));
        start = comma + 1;
    }
    AFont->SetName(fields[0]);
    AFont->SetColor(TColor(StrToIntDef(fields[1], 0)));
    AFont->SetHeight(StrToIntDef(fields[2], 0));
    AFont->SetStyle(FontStyleOfBits(StrToIntDef(fields[3], 0), AWithStrikeOut));
}

TFontStyles FontStyleOfBits(Integer ABits, bool AWithStrikeOut)
{
    TFontStyles style;
    if (ABits & 1)
        style.Include(fsItalic);
    if (ABits & 2)
        style.Include(fsBold);
    if (ABits & 4)
        style.Include(fsUnderline);
    if (AWithStrikeOut && (ABits & 8))
        style.Include(fsStrikeOut);
    return style;
}
