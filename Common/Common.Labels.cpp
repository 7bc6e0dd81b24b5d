/*
 * Computes the layout of label effects and rounded bevels; nothing is drawn here, callers get
 * margins, offsets and rectangles.
 */
#include "Common/Common.Labels.h"

#include <cstdlib>

Integer LabelEffectMargin(TNUXLabelEffect AEffect, Integer ASize)
{
    return AEffect == sleNone ? 0 : 2 * std::abs(ASize);
}

std::vector<TPoint> LabelEffectOffsets(TNUXLabelEffect AEffect, Integer ASize, TRect& R)
{
    std::vector<TPoint> offsets;
    if (ASize == 0)
        return offsets;
    if (AEffect == sleContour) {
        const Integer n = std::abs(ASize);
        R = {R.Left + n, R.Top + n, R.Right - n, R.Bottom - n};
        // Four diagonal copies for each step, so size 2 gives eight offsets.
        for (Integer i = 1; i <= n; ++i)
            offsets.insert(offsets.end(), {TPoint{i, i}, TPoint{i, -i}, TPoint{-i, i}, TPoint{-i, -i}});
    } else if (AEffect == sleShadow) {
        if (ASize > 0) {
            R.Right -= ASize;
            R.Bottom -= ASize;
        } else {
            // ASize is negative here, so subtracting moves the edges inward: -3 takes Left from 10
            // to 13.
            R.Left -= ASize;
            R.Top -= ASize;
        }
        offsets.push_back({ASize, ASize});
    }
    return offsets;
}

TRect RoundedBevelOutline(const TRect& R, TNUXBorders ABorders, Integer ARadius)
{
    // A side that has its border stays on R's own edge.
    return {R.Left - (ABorders.Contains(mLeft) ? 0 : ARadius), R.Top - (ABorders.Contains(mTop) ? 0 : ARadius),
            R.Right + (ABorders.Contains(mRight) ? 0 : ARadius), R.Bottom + (ABorders.Contains(mBottom) ? 0 : ARadius)};
}
