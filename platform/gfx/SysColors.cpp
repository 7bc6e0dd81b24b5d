/*
 * Answers system colour indexes from a fixed table, as a plain value or as a solid brush. Both
 * lookups check the index against the table's length first and give 0 outside it, so no caller's
 * index reaches the arrays unchecked.
 */
#include "platform/gfx/SysColors.h"

#include <iterator>
#include <mutex>

#include "platform/gfx/DC.h"

namespace {
constexpr COLORREF SysColors[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
};
constexpr int SysColorCount = int(std::size(SysColors));
} // namespace

COLORREF GetSysColor(int index) { return index >= 0 && index < SysColorCount ? SysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= SysColorCount)
        return 0;
    // The mutex and the brush array are allocated once and not deleted, so they stay usable while
    // other static objects are destroyed at exit. The empty parentheses zero the handles, and 0
    // marks a brush not made yet.
    static std::mutex* lock = new std::mutex;
    static HBRUSH* brushes = new HBRUSH[SysColorCount]();
    std::lock_guard guard(*lock);
    if (!brushes[index] || !GetObjectType(brushes[index])) // made again if someone freed it
        brushes[index] = CreateSolidBrush(SysColors[index]);
    return brushes[index];
}
