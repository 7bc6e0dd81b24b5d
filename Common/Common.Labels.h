#pragma once
// What the labels and bevels of both generations lay out alike: the text
// effects' copies and the room they take, and a rounded bevel's outline.
#include <vector>

#include "Common/Common.Geometry.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"

DECLARE_ENUM(TNUXBevelBorderStyle, bbsNone, bbsSimple, bbs3D, bbsRounded)
DECLARE_ENUM(TNUXLabelEffect, sleNone, sleContour, sleShadow)

// An effect's size lies within -LabelMaxEffectSize..LabelMaxEffectSize.
constexpr Integer LabelMaxEffectSize = 10;

// The room an effect takes beside the text on either axis: twice its size,
// none without an effect.
Integer LabelEffectMargin(TNUXLabelEffect AEffect, Integer ASize);

// The offsets of the copies of the text an effect draws, in order, with R
// cut to what it leaves for the text: a contour of size n deflates R by n and
// draws at (±i, ±i) for i = 1..n; a shadow takes its size from the right and
// bottom (a negative one from the left and top) and draws once at (size,
// size). Nothing at size 0.
std::vector<TPoint> LabelEffectOffsets(TNUXLabelEffect AEffect, Integer ASize, TRect& R);

// The corner radius of a rounded bevel.
constexpr Integer RoundedBevelRadius = 5;

// The rectangle a rounded bevel's outline is drawn in, clipped to R: each
// side without a border pushed ARadius out, so that it and its corners fall
// outside.
TRect RoundedBevelOutline(const TRect& R, TNUXBorders ABorders, Integer ARadius);
