#pragma once
// The geometry of both editor generations' progress bars: a bar in
// proportion to a value in a range, or the block that runs through the bar
// in waiting mode.
#include "platform/rtl/Types.h"

// The client rectangle less 1 pixel at the left and 1 at the right.
TRect ProgressContentRect(const TRect& AClient);
// The bar in the content rectangle C: its right edge at C.Left +
// trunc(C's width x (AProgress - AMin) / range), the range AMax - AMin (100
// when both are 0), cut to C before it becomes an integer, so that no value
// overflows; empty when the range is not positive.
TRect ProgressBarRect(const TRect& AClient, double AMin, double AMax, double AProgress);
// The waiting block at APosition, trunc(AWidth x 0.3) wide and centred on
// it, and the part of it that comes in again at the other side (empty when
// none); AWidth is the control's width.
void ProgressWaitingRects(const TRect& AClient, Integer AWidth, Integer APosition, TRect& AFirst, TRect& ASecond);
// The position after one step: 5 pixels on, back to 0 past AWidth.
Integer ProgressWaitingStep(Integer APosition, Integer AWidth);
