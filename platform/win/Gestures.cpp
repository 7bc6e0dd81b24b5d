/*
 * Connects touch events of the display to the gesture recognizer and carries out the steps it
 * answers. Mouse steps are fed back in as backend mouse events; gesture steps become WM_GESTURE
 * messages whose LPARAM is a handle to stored information, which the window reads and then closes.
 * The target is chosen when a sequence starts and kept until the next one, while a thread timer
 * drives a coasting pan. Gesture preferences are kept in each window under its own lock, the
 * stored information in a table with another.
 */
#include "platform/win/Gestures.h"

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/win/GestureRecognizer.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSystem.h"

namespace {
// What a window wants before it chooses: as Windows starts a window.
constexpr DWORD DefaultGestures[5] = {
    GC_ZOOM,
    GC_PAN | GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY | GC_PAN_WITH_GUTTER |
        GC_PAN_WITH_INERTIA,
    0,
    GC_TWOFINGERTAP,
    GC_PRESSANDTAP,
};
// Indexed like the defaults, by gesture ID minus GID_ZOOM. Bits not listed for a gesture are
// dropped when a window asks for them.
constexpr DWORD AllOptions[5] = {
    GC_ZOOM,
    GC_PAN | GC_PAN_WITH_SINGLE_FINGER_VERTICALLY | GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY | GC_PAN_WITH_GUTTER |
        GC_PAN_WITH_INERTIA,
    GC_ROTATE,
    GC_TWOFINGERTAP,
    GC_PRESSANDTAP,
};

// Gesture information handed out and not yet closed. Windows that never
// close theirs lose the oldest beyond the bound.
constexpr size_t OpenInfoLimit = 1024;
struct TInfoTable {
    std::mutex Lock;
    std::map<UINT_PTR, GESTUREINFO> Open;
    // Starts at 1 so that the first handle is not null.
    UINT_PTR Next = 1;
};
TInfoTable& Infos()
{
    static TInfoTable* table = new TInfoTable;
    return *table;
}

HGESTUREINFO OpenInfo(const GESTUREINFO& info)
{
    TInfoTable& t = Infos();
    std::lock_guard guard(t.Lock);
    // Handles only grow and the map is sorted by them, so the first entry is the oldest.
    if (t.Open.size() >= OpenInfoLimit)
        t.Open.erase(t.Open.begin());
    const UINT_PTR handle = t.Next++;
    t.Open[handle] = info;
    return HGESTUREINFO(handle);
}

TGestureWants WantsOf(HWND wnd)
{
    TGestureWants wants;
    auto w = Lookup(wnd);
    // A window that is not found wants nothing, so a single finger dragging there turns into mouse
    // input.
    if (!w)
        return wants;
    std::lock_guard guard(w->Lock);
    const DWORD* g = w->GesturesSet ? w->Gestures : DefaultGestures;
    const DWORD pan = g[GID_PAN - GID_ZOOM];
    wants.Pan = pan & GC_PAN;
    wants.PanVertically = pan & GC_PAN_WITH_SINGLE_FINGER_VERTICALLY;
    wants.PanHorizontally = pan & GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY;
    wants.Zoom = g[GID_ZOOM - GID_ZOOM] & GC_ZOOM;
    wants.TwoFingerTap = g[GID_TWOFINGERTAP - GID_ZOOM] & GC_TWOFINGERTAP;
    wants.Rotate = g[GID_ROTATE - GID_ZOOM] & GC_ROTATE;
    wants.PressAndTap = g[GID_PRESSANDTAP - GID_ZOOM] & GC_PRESSANDTAP;
    wants.Inertia = pan & GC_PAN_WITH_INERTIA;
    return wants;
}

// The one touch sequence of the display; main thread.
struct TTouchSequence {
    // The drag distance is read once, when the sequence object is first used.
    TGestureRecognizer Recognizer{GetSystemMetrics(SM_CXDRAG)};
    HWND Target = 0;
    DWORD Instance = 0;
    DWORD Sequence = 0;
    UINT_PTR CoastTimer = 0; // a thread timer while a pan coasts
};
TTouchSequence& Touch()
{
    static TTouchSequence* sequence = new TTouchSequence;
    return *sequence;
}

void Perform(TThreadQueue& queue, const TBackendEvent& e, const TGestureStep& step)
{
    TTouchSequence& t = Touch();
    using K = TGestureStep::TKind;
    if (step.Kind != K::Gesture) {
        TBackendEvent mouse;
        mouse.Kind = step.Kind == K::MouseMove   ? TBackendEventKind::MouseMove
                     : step.Kind == K::MouseDown ? TBackendEventKind::ButtonDown
                                                 : TBackendEventKind::ButtonUp;
        mouse.Time = e.Time;
        mouse.Point = step.Location;
        NoteBackendEvent(mouse);
        HandleBackendEvent(queue, mouse);
        return;
    }
    // The target may be destroyed in the middle of a sequence. Its gestures are dropped from then
    // on, while mouse steps, handled above, find their window anew.
    if (!IsWindow(t.Target))
        return;
    GESTUREINFO info;
    info.dwFlags = step.Flags;
    info.dwID = step.Id;
    info.hwndTarget = t.Target;
    info.ptsLocation = step.Location;
    info.dwInstanceID = t.Instance;
    // The instance number is shared by a whole touch sequence; this one goes up with each gesture
    // message and does not restart.
    info.dwSequenceID = ++t.Sequence;
    info.ullArguments = step.Arguments;
    DeliverInput(queue, MSG{t.Target, WM_GESTURE, WPARAM(step.Id), LPARAM(OpenInfo(info)), DWORD(e.Time), e.Point});
}

// Steps of a coasting pan, about sixty a second.
constexpr UINT CoastInterval = 16;

void PerformAll(TThreadQueue& queue, const TBackendEvent& e, const std::vector<TGestureStep>& steps)
{
    for (const TGestureStep& step : steps)
        Perform(queue, e, step);
}

void CoastTick(HWND, UINT, UINT_PTR, DWORD);

// The timer runs exactly while the pan coasts.
void UpdateCoastTimer()
{
    TTouchSequence& t = Touch();
    // A nonzero CoastTimer means the timer is running, so repeated calls neither start a second
    // one nor kill it twice.
    if (t.Recognizer.Coasting() && !t.CoastTimer)
        t.CoastTimer = SetTimer(0, 0, CoastInterval, CoastTick);
    else if (!t.Recognizer.Coasting() && t.CoastTimer) {
        KillTimer(0, t.CoastTimer);
        t.CoastTimer = 0;
    }
}

void CoastTick(HWND, UINT, UINT_PTR, DWORD)
{
    TTouchSequence& t = Touch();
    std::vector<TGestureStep> steps;
    TBackendEvent e;
    // Must be the same clock as the times of touch events, since Coast measures from the time of
    // the lift.
    e.Time = TimerClock();
    t.Recognizer.Coast(e.Time, steps);
    if (!steps.empty())
        e.Point = steps.back().Location;
    PerformAll(*CurrentQueue(), e, steps);
    // Removes the timer after the tick in which the pan came to rest.
    UpdateCoastTimer();
}
} // namespace

BOOL SetGestureConfig(HWND wnd, DWORD, UINT count, const GESTURECONFIG* configs, UINT size)
{
    auto w = Lookup(wnd);
    if (!w || !configs || count == 0 || size != sizeof(GESTURECONFIG)) {
        errno = EINVAL;
        return 0;
    }
    std::lock_guard guard(w->Lock);
    // The first call copies the defaults, so gestures the caller does not mention keep them.
    if (!w->GesturesSet)
        std::copy(std::begin(DefaultGestures), std::end(DefaultGestures), w->Gestures);
    w->GesturesSet = true;
    for (UINT i = 0; i < count; ++i) {
        const GESTURECONFIG& c = configs[i];
        // Relies on the gesture IDs being consecutive; an entry with ID 0 visits all of them.
        // Entries apply in order, so later ones build on earlier ones.
        for (DWORD id = GID_ZOOM; id <= GID_PRESSANDTAP; ++id) {
            if (c.dwID != 0 && c.dwID != id)
                continue;
            DWORD& wanted = w->Gestures[id - GID_ZOOM];
            const DWORD all = AllOptions[id - GID_ZOOM];
            // With ID 0 only GC_ALLGESTURES counts. Blocking is applied after wanting in both
            // branches, so it wins when a bit is in both: wanting GC_PAN while blocking
            // GC_PAN_WITH_INERTIA leaves a pan that does not coast.
            if (c.dwID == 0) {
                if (c.dwWant & GC_ALLGESTURES)
                    wanted = all;
                if (c.dwBlock & GC_ALLGESTURES)
                    wanted = 0;
            } else
                wanted = ((wanted | c.dwWant) & ~c.dwBlock) & all;
        }
    }
    return 1;
}

BOOL GetGestureInfo(HGESTUREINFO info, GESTUREINFO* out)
{
    // The caller must fill in cbSize before the call. Reading leaves the entry open, so it can be
    // read again until it is closed.
    if (!out || out->cbSize != sizeof(GESTUREINFO)) {
        errno = EINVAL;
        return 0;
    }
    TInfoTable& t = Infos();
    std::lock_guard guard(t.Lock);
    auto it = t.Open.find(UINT_PTR(info));
    if (it == t.Open.end()) {
        errno = EINVAL;
        return 0;
    }
    *out = it->second;
    return 1;
}

BOOL CloseGestureInfoHandle(HGESTUREINFO info)
{
    TInfoTable& t = Infos();
    std::lock_guard guard(t.Lock);
    // Closing fails for a handle already closed or pushed out by newer ones.
    if (t.Open.erase(UINT_PTR(info)) == 0) {
        errno = EINVAL;
        return 0;
    }
    return 1;
}

void HandleTouch(TThreadQueue& queue, const TBackendEvent& e)
{
    TTouchSequence& t = Touch();
    std::vector<TGestureStep> steps;
    switch (e.Kind) {
    case TBackendEventKind::TouchDown:
        // A finger stops a coasting pan; with none down it begins afresh,
        // for the window now under it.
        if (t.Recognizer.Coasting()) {
            t.Recognizer.StopCoasting(steps);
            // Carried out before a new target is chosen, so the end of the pan still reaches the
            // window that was panning.
            PerformAll(queue, e, steps);
            steps.clear();
        }
        // Still true after a stopped pan when an ignored finger remains down; the old target is
        // then kept.
        if (t.Recognizer.Active()) {
            t.Recognizer.Down(e.Id, e.Point, e.Time, steps);
            break;
        }
        t.Target = MouseWindowAt(e.Point);
        t.Instance++;
        if (t.Target) {
            GESTURENOTIFYSTRUCT notify;
            notify.hwndTarget = t.Target;
            notify.ptsLocation = e.Point;
            notify.dwInstanceID = t.Instance;
            // Sent before WantsOf reads the preferences, so the window can answer by calling
            // SetGestureConfig for this very sequence.
            SendMessage(t.Target, WM_GESTURENOTIFY, 0, LPARAM(&notify));
        }
        t.Recognizer.Start(WantsOf(t.Target), e.Id, e.Point, e.Time, steps);
        break;
    case TBackendEventKind::TouchMove: t.Recognizer.Move(e.Id, e.Point, e.Time, steps); break;
    default: t.Recognizer.Up(e.Id, e.Point, e.Time, steps); break;
    }
    PerformAll(queue, e, steps);
    // Any touch may have started or stopped a coasting pan, so the timer is brought into line
    // after each one.
    UpdateCoastTimer();
}
