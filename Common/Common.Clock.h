#pragma once
// The clock both generations' timers and animations read.
#include "platform/rtl/System.h"

// The performance counter, or the millisecond tick count when it fails.
Int64 GetExactTickCount();
// `milliseconds` in units of GetExactTickCount (rounded), or as it is when
// the counter's frequency cannot be read.
Int64 TimeToTickCount(Int64 milliseconds);
