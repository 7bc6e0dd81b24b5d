/*
 * Decides whether a text can name a skin component, by an ASCII filter and then the library's
 * identifier check.
 */
#include "version3/SkinEditor/ORVOSE.ComponentNames.h"

#include "platform/rtl/StringUtils.h"

namespace v3 {

namespace {

bool IsNameChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'.';
}

} // namespace

bool IsValidComponentName(const UnicodeString& AName, bool ASkipCharCheck, bool AAllowDots)
{
    if (AName.empty())
        return false;
    if (!ASkipCharCheck) {
        for (char16_t c : AName)
            if (!IsNameChar(c))
                return false;
    }
    // The filter lets dots through regardless of AAllowDots, so "a.b" is refused only here.
    return IsValidIdent(AName, AAllowDots);
}

} // namespace v3
