/*
 * Splits a field at its first slash and joins it again, leaving a number such as "3/12" as it is.
 */
#include "Common/Common.TrackNumbers.h"

#include <utility>

void TKUBFileInfoTrackNumbersHelper::Decode(const UnicodeString& AText, UnicodeString& ANumber,
                                            UnicodeString& ATotal)
{
    // Both parts are copied before an output is written, as AText may be the same string as one of
    // them.
    UnicodeString number(NumberOf(AText)), total(TotalOf(AText));
    ANumber = std::move(number);
    ATotal = std::move(total);
}

UnicodeString TKUBFileInfoTrackNumbersHelper::Encode(std::u16string_view ANumber, std::u16string_view ATotal)
{
    UnicodeString result(ANumber);
    if (!ATotal.empty() && ANumber.find(u'/') == std::u16string_view::npos)
        result.append(u"/").append(ATotal);
    return result;
}
