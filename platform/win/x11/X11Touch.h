#pragma once
// Touch points of the X Input extension (2.2 and later) as back-end events.
#include "platform/win/Backend.h"

#include <X11/extensions/XInput2.h>

// A touch begin, update or end of a window of ours into TouchDown, TouchMove
// or TouchUp at the root coordinates, the touch id as the finger; false for
// anything else, and for updates that only say a touch has ended while its
// end waits for another client (the end itself follows).
bool MapX11Touch(const XIDeviceEvent& e, TBackendEvent& out);
