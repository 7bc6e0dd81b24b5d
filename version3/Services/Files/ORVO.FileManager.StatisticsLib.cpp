#include "version3/Services/Files/ORVO.FileManager.StatisticsLib.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/RtlMath.h"

namespace v3 {

Integer RatingFromFloat(double AValue)
{
    if (std::isnan(AValue))
        return 0;
    // Limited before rounding, which refuses values beyond 64 bits.
    return Integer(std::clamp<Int64>(Round(std::clamp(AValue, -1.0, 6.0)), 0, 5));
}

UnicodeString FormatFloat2(double AValue) { return FormatFloat(u"0.00", AValue); }

} // namespace v3
