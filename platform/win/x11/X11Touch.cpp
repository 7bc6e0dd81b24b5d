/*
 * Translates a single XInput2 touch event into a back-end event and keeps no state between calls.
 */
#include "platform/win/x11/X11Touch.h"

#include <cmath>

bool MapX11Touch(const XIDeviceEvent& e, TBackendEvent& out)
{
    switch (e.evtype) {
    case XI_TouchBegin: out.Kind = TBackendEventKind::TouchDown; break;
    case XI_TouchUpdate:
        if (e.flags & XITouchPendingEnd)
            return false;
        out.Kind = TBackendEventKind::TouchMove;
        break;
    case XI_TouchEnd: out.Kind = TBackendEventKind::TouchUp; break;
    default: return false;
    }
    out.Id = UINT(e.detail);
    // Rounds to the nearest pixel: 10.6 becomes 11, where a cast would give 10.
    out.Point = POINT{LONG(std::lround(e.root_x)), LONG(std::lround(e.root_y))};
    return true;
}
