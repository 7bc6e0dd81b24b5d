#pragma once
// What the scroll-bar engines of both generations compute alike: where the
// arrow buttons stand and the position a scroll code asks for.
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"

// The up (left) button at the start of the bar, the down (right) one at its
// end, ASize long.
TRect ScrollBarLineUpRect(const TRect& ABounds, bool AVertical, Integer ASize);
TRect ScrollBarLineDownRect(const TRect& ABounds, bool AVertical, Integer ASize);

// The position ACode asks for, within [AMin, AMax]: a line moves by
// ASmallChange, a page by the page and at least by ASmallChange; top and
// bottom go to the ends, the other codes keep the position.
Integer ScrollCodeTarget(TScrollCode ACode, Integer APosition, Integer AMin, Integer AMax, Integer APage,
                         Integer ASmallChange);
