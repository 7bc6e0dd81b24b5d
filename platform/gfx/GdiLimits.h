#pragma once
// Size limits of the graphics layer. Surfaces stay within what Cairo and
// pixman address; decoded images are capped lower, since their sizes come
// from outside data.
#include "platform/rtl/System.h"

inline constexpr Integer kMaxSurfaceSide = 32767;
inline constexpr Int64 kMaxSurfacePixels = Int64(1) << 27;

inline constexpr Integer kMaxImageSide = 32767;
inline constexpr Int64 kMaxImagePixels = Int64(1) << 26;
