#pragma once
// Where a hint window goes: beside the rectangle it explains, and inside
// the monitor it starts on.
#include "platform/rtl/Types.h"

// Horizontal: 0 left (8 pixels before the rectangle's left), 1 centred,
// 2 right-aligned; vertical: 0 above, 1 centred over, 2 below (5 pixels
// off). The top-left corner of a hint of ASize.
TPoint FloatHintOrigin(const TRect& AAnchor, const TSize& ASize, Integer AHorzAlignment, Integer AVertAlignment);

// R moved, keeping its size, so that it ends inside ABounds where it can and
// never starts left of or above them.
TRect KeepHintInside(const TRect& R, const TRect& ABounds);
