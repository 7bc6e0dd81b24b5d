#pragma once
// How skin windows of both editor generations snap: a moved rectangle sticks
// to the outside of another or to the inside edges of an area when its edge
// comes within a distance. Each generation gives its own distance.
#include "platform/rtl/Types.h"

// Where the snapped rectangle lies against the target.
enum TMagnetContact : Byte { mcNone, mcLeftOf, mcAbove, mcRightOf, mcBelow };

// Moves R against Target when an edge facing Target is at most ADistance
// away and their extents along that edge meet (touching counts); along the
// edge the starts are aligned when that close, else the ends.
TMagnetContact MagnetRectToRect(TRect& R, const TRect& Target, Integer ADistance);
// The rectangle at P of W x H snapped to the inside edges of Area: the far
// edge first, then the near one; each axis only while P lies within Area's
// extent on the other.
void MagnetRectToEdges(TPoint& P, Integer W, Integer H, const TRect& Area, Integer ADistance);
