#include "Common/Common.TrackNumbers.h"

void TKUBFileInfoTrackNumbersHelper::Decode(const UnicodeString& AText, UnicodeString& ANumber,
                                            UnicodeString& ATotal)
{
    const size_t slash = AText.find(u'/');
    ANumber = AText.substr(0, slash);
    ATotal = slash == UnicodeString::npos ? UnicodeString() : AText.substr(slash + 1);
}

UnicodeString TKUBFileInfoTrackNumbersHelper::Encode(const UnicodeString& ANumber, const UnicodeString& ATotal)
{
    if (!ATotal.empty() && ANumber.find(u'/') == UnicodeString::npos)
        return ANumber + u"/" + ATotal;
    return ANumber;
}
