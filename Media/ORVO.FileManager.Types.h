#pragma once
// Records the file manager shares with the playlists and the music library.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/System.h"

struct TORVOFileMark {
    Single Value = 0;
    bool ValueIsAutoSet = false;
};

struct TORVOFileStatistics {
    TDateTime AddingTime = 0; // the formatter's load state: 0 not asked yet, -1 not available
    TDateTime LastPlayTime = 0;
    Integer Mark = 0;
    Integer PlayCount = 0;
    Double Rating = 0;
};
