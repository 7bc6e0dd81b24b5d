#pragma once
// Where drop-down windows go on a monitor, for both editor generations'
// menus and drop-down forms.
#include "platform/rtl/Types.h"

// A menu window of the size on the monitor's bounds M. A root menu opens at
// (Anchor.Left, Anchor.Bottom + 1) under the rectangle it drops from, above
// it (4 pixels off its top) when it would pass M's bottom, and then against
// M's right and bottom edges; a submenu opens at its item's right edge and
// top, left of the item when it would pass M's right, ending at the item's
// bottom when it would pass M's bottom. Either stays right of M's left and
// below its top, and its height is cut to what M leaves below its top.
TRect PlaceMenuWindow(const TSize& Size, const TRect& Anchor, bool SubMenu, const TRect& M);

// R moved left and up by what it passes Bounds' right and bottom edges.
TRect MovePopupInsideRightBottom(const TRect& R, const TRect& Bounds);
