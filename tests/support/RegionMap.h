#pragma once
// A region drawn as rows of letters, for comparing window shapes in tests.
#include <string>

#include "platform/gfx/Region.h"

// '#' for the points of the W x H grid that the region holds, '.' for the
// others; one line a row.
inline std::string RegionMap(HRGN ARegion, int W, int H)
{
    std::string map;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x)
            map += PtInRegion(ARegion, x, y) ? '#' : '.';
        map += '\n';
    }
    return map;
}
