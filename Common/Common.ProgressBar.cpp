/*
 * Computes the rectangles a progress bar fills, for a known value or for the moving waiting block,
 * from the arguments alone; the caller keeps the waiting position and passes it through
 * ProgressWaitingStep between paintings.
 */
#include "Common/Common.ProgressBar.h"

#include <algorithm>
#include <cmath>

TRect ProgressContentRect(const TRect& AClient)
{
    return {AClient.Left + 1, AClient.Top, AClient.Right - 1, AClient.Bottom};
}

TRect ProgressBarRect(const TRect& AClient, double AMin, double AMax, double AProgress)
{
    const double range = AMin == 0 && AMax == 0 ? 100 : AMax - AMin;
    // Negated so that a range that is not a number also gives the empty rectangle.
    if (!(range > 0))
        return {};
    TRect bar = ProgressContentRect(AClient);
    const double width = std::max(bar.Right - bar.Left, 0);
    double filled = width * (AProgress - AMin) / range;
    if (!(filled > 0)) // also not a number
        filled = 0;
    bar.Right = bar.Left + Integer(std::trunc(std::min(filled, width)));
    return bar;
}

void ProgressWaitingRects(const TRect& AClient, Integer AWidth, Integer APosition, TRect& AFirst, TRect& ASecond)
{
    const TRect content = ProgressContentRect(AClient);
    const Integer block = Integer(std::trunc(AWidth * 0.3));
    const Integer half = block / 2;
    AFirst = {APosition - half, content.Top, APosition + half, content.Bottom};
    ASecond = {};
    Integer secondLeft;
    // With a width of 100 the block is 30 and half of it 15: at position 5 the first part is -10
    // to 20 and the second 90 to 120, each reaching past the control's edge.
    if (APosition < half)
        secondLeft = APosition + AWidth - half;
    else if (APosition > AWidth - half)
        secondLeft = APosition - AWidth - half;
    else
        return;
    ASecond = {secondLeft, content.Top, secondLeft + block, content.Bottom};
}

Integer ProgressWaitingStep(Integer APosition, Integer AWidth)
{
    const Integer next = APosition + 5;
    return next > AWidth ? 0 : next;
}
