/*
 * Feeds hand-made XInput 2 events to MapX11Touch and checks which of them become touch events, and
 * with what kind, id and rounded position. For events it turns down the output is not looked at.
 */
#include <gtest/gtest.h>

#include "platform/win/x11/X11Touch.h"

namespace {
XIDeviceEvent TouchEvent(int type, int touch, double x, double y, int flags = 0)
{
    XIDeviceEvent e{};
    e.type = GenericEvent;
    e.evtype = type;
    e.detail = touch;
    e.root_x = x;
    e.root_y = y;
    e.event_x = x - 100; // window coordinates: not what the window layer takes
    e.event_y = y - 100;
    e.flags = flags;
    return e;
}
} // namespace

TEST(X11Touch, TouchPointsBecomeFingersAtRootCoordinates)
{
    struct TCase {
        int Type;
        int Flags;
        bool Mapped;
        TBackendEventKind Kind;
    };
    const TCase cases[] = {
        {XI_TouchBegin, 0, true, TBackendEventKind::TouchDown},
        {XI_TouchUpdate, 0, true, TBackendEventKind::TouchMove},
        {XI_TouchEnd, 0, true, TBackendEventKind::TouchUp},
        {XI_TouchUpdate, XITouchPendingEnd, false, {}}, // its end follows
        {XI_ButtonPress, 0, false, {}},
        {XI_Motion, 0, false, {}},
    };
    for (const TCase& c : cases) {
        TBackendEvent out;
        ASSERT_EQ(MapX11Touch(TouchEvent(c.Type, 42, 310.6, 204.2, c.Flags), out), c.Mapped) << c.Type;
        if (!c.Mapped)
            continue;
        EXPECT_EQ(out.Kind, c.Kind) << c.Type;
        EXPECT_EQ(out.Id, 42u);
        // 310.6 rounds up to 311 and 204.2 down to 204; the window coordinates, 210.6 and 104.2,
        // would have given 211 and 104.
        EXPECT_EQ(out.Point.x, 311);
        EXPECT_EQ(out.Point.y, 204);
    }
}
