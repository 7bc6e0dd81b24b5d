/*
 * Drops AIndex leading fields, then cuts at the next bar: index 1 of "a|b|c" gives "b".
 */
#include "Common/Common.TextVariants.h"

UnicodeString ExtractTextVariant(std::u16string_view AText, Integer AIndex)
{
    for (Integer i = 0; i < AIndex && !AText.empty(); ++i) {
        const size_t bar = AText.find(u'|');
        AText = bar == AText.npos ? std::u16string_view() : AText.substr(bar + 1);
    }
    return UnicodeString(AText.substr(0, AText.find(u'|')));
}
