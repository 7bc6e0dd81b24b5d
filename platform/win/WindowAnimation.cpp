/*
 * Drives a window's appearance through a run of progress values until it is fully shown or hidden.
 * AnimateWindow loops on the calling thread; each pass calls Step, which writes opacity, clip and
 * shift into the window record under the window lock and pushes them to the native window. Axis
 * computes one dimension of the reveal. Finish clears the animation flag and pushes the bounds and
 * look again, so it has to come last.
 */
#include "platform/win/WindowAnimation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/os/Sync.h"
#include "platform/win/Painting.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowSystem.h"

namespace {
constexpr DWORD StepMs = 10;

// One axis of the reveal at `shown` (0 to 1) of the window's extent: the
// clip [from, to) in native coordinates and the native window's shift.
void Axis(LONG extent, double shown, bool positive, bool negative, bool center, bool slide, LONG& from, LONG& to,
          LONG& shift)
{
    // Rounds to the nearest pixel: an extent of 101 at 0.5 gives 51.
    const LONG visible = LONG(extent * shown + 0.5);
    from = 0;
    to = extent;
    shift = 0;
    if (center) {
        // The centre case wins over any direction: extent 100 with 40 visible gives the clip [30,
        // 70).
        from = (extent - visible) / 2;
        to = from + visible;
    } else if (positive) { // the leading edge moves right or down
        if (slide) {
            // Extent 100 at 0.25 clips to [75, 100) and shifts by -75, so the content's last 25
            // pixels appear at the leading edge.
            from = extent - visible;
            shift = -from;
        } else {
            to = visible;
        }
    } else if (negative) {
        if (slide) {
            to = visible;
            shift = extent - visible;
        } else {
            from = extent - visible;
        }
    }
}

void Step(TWnd& root, DWORD flags, double shown)
{
    TWindowGuard lock(WindowLock());
    root.Animating = true;
    if (flags & AW_BLEND) {
        root.AnimationAlpha = BYTE(std::clamp(shown, 0.0, 1.0) * 255 + 0.5);
        root.AnimationClip = RECT{0, 0, root.Rect.right - root.Rect.left, root.Rect.bottom - root.Rect.top};
        root.AnimationShift = POINT{0, 0};
    } else {
        const bool center = flags & AW_CENTER, slide = flags & AW_SLIDE;
        LONG left, right, top, bottom, dx, dy;
        Axis(root.Rect.right - root.Rect.left, shown, flags & AW_HOR_POSITIVE, flags & AW_HOR_NEGATIVE, center,
             slide, left, right, dx);
        Axis(root.Rect.bottom - root.Rect.top, shown, flags & AW_VER_POSITIVE, flags & AW_VER_NEGATIVE, center,
             slide, top, bottom, dy);
        root.AnimationAlpha = 255;
        root.AnimationClip = RECT{left, top, right, bottom};
        root.AnimationShift = POINT{dx, dy};
    }
    if (root.Native) {
        root.Native->SetBounds(NativeBounds(root));
        PushNativeLook(root);
    }
}

void Finish(TWnd& root)
{
    TWindowGuard lock(WindowLock());
    root.Animating = false;
    if (root.Native) {
        root.Native->SetBounds(NativeBounds(root));
        PushNativeLook(root);
    }
}
} // namespace

BOOL AnimateWindow(HWND wnd, DWORD time, DWORD flags)
{
    auto w = Lookup(wnd);
    const bool hide = flags & AW_HIDE;
    if (!w || w->ParentWnd || ((flags & AW_BLEND) && (flags & AW_CENTER)) ||
        bool(StyleOf(*w) & WS_VISIBLE) != hide) {
        errno = EINVAL;
        return 0;
    }
    TWnd& root = *w;
    if (!hide) {
        // Progress 0 is set before ShowWindow, otherwise the whole window would flash up first.
        Step(root, flags, 0);
        ShowWindow(wnd, (flags & AW_ACTIVATE) ? SW_SHOW : SW_SHOWNA);
        UpdateWindow(wnd);
    }
    // The timer clock paces the steps; the steady clock guards a clock that
    // stands still.
    const UInt64 start = TimerClock();
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(time + 1000);
    for (;;) {
        const UInt64 elapsed = TimerClock() - start;
        const bool done = time == 0 || elapsed >= time || std::chrono::steady_clock::now() >= guard;
        // With time 200 and elapsed 50 this is 0.25, or 0.75 when hiding. A time of 0 counts as
        // done, which avoids the division, and the last step lands exactly on the end value.
        const double progress = done ? 1.0 : double(elapsed) / double(time);
        Step(root, flags, hide ? 1.0 - progress : progress);
        if (done)
            break;
        Sleep(StepMs);
    }
    // Hidden before Finish, which would otherwise bring the full window back for a moment.
    if (hide)
        ShowWindow(wnd, SW_HIDE);
    Finish(root);
    return 1;
}
