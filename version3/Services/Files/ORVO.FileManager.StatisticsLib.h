#pragma once
// The play statistics that the preview keeps for the file manager, and the
// text forms of marks and ratings.
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

namespace v3 {

struct TORVOFileStatistics {
    double AddingTime = 0;   // date-time
    double LastPlayTime = 0; // date-time
    Integer Mark = 0;
    Integer PlayCount = 0;
    double Rating = 0;
};

struct IORVOFileStatisticsLibrary : virtual IUnknown {
    DECLARE_INTERFACE(IORVOFileStatisticsLibrary, IUnknown, "{51D764A7-822A-4D10-B6B9-DAE516C92846}")
    // AIsSetByUser: whether the user set the mark.
    virtual bool FileGetMark(const UnicodeString& AFileName, Single& AMark, bool& AIsSetByUser) = 0;
    virtual bool FileGetStats(const UnicodeString& AFileName, TORVOFileStatistics& AStatistics) = 0;
    virtual void FileSetMark(const UnicodeString& AFileName, Single AMark) = 0;
};

// Rounded half to even, then limited to 0..5.
Integer RatingFromFloat(double AValue);
// "0.00" in the program's format settings.
UnicodeString FormatFloat2(double AValue);

} // namespace v3
