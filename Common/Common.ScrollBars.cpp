#include "Common/Common.ScrollBars.h"

#include <algorithm>

TRect ScrollBarLineUpRect(const TRect& ABounds, bool AVertical, Integer ASize)
{
    if (AVertical)
        return {ABounds.Left, ABounds.Top, ABounds.Right, ABounds.Top + ASize};
    return {ABounds.Left, ABounds.Top, ABounds.Left + ASize, ABounds.Bottom};
}

TRect ScrollBarLineDownRect(const TRect& ABounds, bool AVertical, Integer ASize)
{
    if (AVertical)
        return {ABounds.Left, ABounds.Bottom - ASize, ABounds.Right, ABounds.Bottom};
    return {ABounds.Right - ASize, ABounds.Top, ABounds.Right, ABounds.Bottom};
}

Integer ScrollCodeTarget(TScrollCode ACode, Integer APosition, Integer AMin, Integer AMax, Integer APage,
                         Integer ASmallChange)
{
    Int64 p = APosition;
    switch (ACode) {
    case scLineUp: p -= ASmallChange; break;
    case scLineDown: p += ASmallChange; break;
    case scPageUp: p -= std::max(APage, ASmallChange); break;
    case scPageDown: p += std::max(APage, ASmallChange); break;
    case scTop: p = AMin; break;
    case scBottom: p = AMax; break;
    default: break;
    }
    return Integer(std::clamp<Int64>(p, AMin, AMax));
}
