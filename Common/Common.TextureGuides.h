#pragma once
// The sizing guides of the texture editors: the four margins of nine-part
// drawing kept inside a frame, and the two tile sections kept inside a side.
#include "platform/rtl/Types.h"

// Each margin within the frame, the right one within what the left one
// leaves, the bottom one within what the top one leaves; a frame of no
// width or height leaves its margins 0.
TRect ClampTextureMargins(const TRect& AMargins, Integer AWidth, Integer AHeight);

// Two sections along a side: where each starts and how long it is.
struct TTextureTileSections {
    Integer Start1 = 0, Length1 = 0;
    Integer Start2 = 0, Length2 = 0;
    bool operator==(const TTextureTileSections&) const = default;
};

// Within a side ASide long: section 1 starts inside it and ends by its end;
// section 2 starts no earlier than section 1 ends and ends by the side's end.
TTextureTileSections ClampTextureTileSections(const TTextureTileSections& ASections, Integer ASide);
