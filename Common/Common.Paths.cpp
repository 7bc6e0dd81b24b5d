/*
 * Shortens a path in place from the left, measuring it again before each folder name it replaces;
 * the last name is never replaced.
 */
#include "Common/Common.Paths.h"

#include "platform/os/Files.h"

void ShortenPathToWidth(UnicodeString& APath, Integer AMaxWidth,
                        const std::function<Integer(const UnicodeString&)>& ATextWidth)
{
    constexpr std::u16string_view ellipsis = u"...";
    size_t cut = APath.find(PathDelim);
    while (cut != UnicodeString::npos && ATextWidth(APath) > AMaxWidth) {
        const size_t next = APath.find(PathDelim, cut + 1);
        if (next == UnicodeString::npos)
            break;
        APath.replace(cut + 1, next - cut - 1, ellipsis);
        // Steps to the next delimiter: in C:/a/b/f from 2 to 6.
        cut += ellipsis.size() + 1;
    }
}
