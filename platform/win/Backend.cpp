/*
 * Picks one display back end on first use, queues the events it reports, and carries window state
 * over to native windows. Events wait in a locked queue, and posting one wakes the main thread's
 * message queue. SyncNative makes a top-level window's native window when it is first shown, then
 * sends state, bounds and visibility on every call. PushNativeLook sends opacity, colour key and
 * shape separately, so later changes to those need their own call. Factories must be registered
 * before the first WindowBackend call that looks for them.
 */
#include "platform/win/Backend.h"

#include <deque>

#include "platform/classes/Threads.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Layered.h"
#include "platform/win/WindowSystem.h"

namespace {
// Lock guards everything here except EventCount, which is atomic so that HasBackendEvents can poll
// without locking.
struct TBackends {
    std::mutex Lock;
    std::vector<std::pair<UnicodeString, TBackendFactory>> Factories;
    std::unique_ptr<IWindowBackend> Current;
    std::deque<TBackendEvent> Events;
    std::atomic<size_t> EventCount{0};
};

// Never destroyed: windows and their native windows may outlive statics.
TBackends& Backends()
{
    static TBackends* backends = new TBackends;
    return *backends;
}

// The caller must already hold Lock: WindowBackend does, and std::mutex cannot be locked twice by
// one thread. If a name was registered twice, the earlier entry wins.
TBackendFactory FactoryFor(const UnicodeString& name)
{
    for (auto& [known, factory] : Backends().Factories)
        if (known == name)
            return factory;
    return nullptr;
}

// Runs under Lock, so a factory must not call back into WindowBackend, BackendIfAny or
// PostBackendEvent on the same thread.
std::unique_ptr<IWindowBackend> MakeBackend()
{
    const UnicodeString chosen = GetEnvironmentVariable(u"ORVO_BACKEND");
    if (!chosen.empty()) {
        if (TBackendFactory factory = FactoryFor(chosen))
            return factory();
        // A name asked for explicitly gets no fallback. The throw leaves Current empty, so the
        // next WindowBackend call tries again.
        throw EInvalidOperation(u"No display back end \"" + chosen + u"\"");
    }
    // With DISPLAY set but no x11 factory registered, the choice still falls through to headless.
    if (!GetEnvironmentVariable(u"DISPLAY").empty())
        if (TBackendFactory factory = FactoryFor(u"x11"))
            return factory();
    if (TBackendFactory factory = FactoryFor(u"headless"))
        return factory();
    throw EInvalidOperation(u"No display back end");
}

TNativeState StateOf(const TWnd& wnd)
{
    return wnd.ShowCmd == SW_SHOWMINIMIZED   ? TNativeState::Minimized
           : wnd.ShowCmd == SW_SHOWMAXIMIZED ? TNativeState::Maximized
                                             : TNativeState::Normal;
}
} // namespace

void RegisterWindowBackend(const UnicodeString& name, TBackendFactory factory)
{
    std::lock_guard guard(Backends().Lock);
    Backends().Factories.emplace_back(name, factory);
}

IWindowBackend& WindowBackend()
{
    TBackends& backends = Backends();
    std::lock_guard guard(backends.Lock);
    if (!backends.Current)
        backends.Current = MakeBackend();
    return *backends.Current;
}

// Null until WindowBackend has made one; asking here never creates it.
IWindowBackend* BackendIfAny()
{
    std::lock_guard guard(Backends().Lock);
    return Backends().Current.get();
}

void PostBackendEvent(const TBackendEvent& event)
{
    NoteBackendEvent(event);
    TBackends& backends = Backends();
    {
        std::lock_guard guard(backends.Lock);
        backends.Events.push_back(event);
        ++backends.EventCount;
    }
    // Woken after the push and outside Lock, so the woken thread finds the event and can take it
    // at once. Without a main queue the event just stays queued.
    if (auto main = QueueOfThread(MainThreadID()))
        main->Signal->Wake();
}

// Only a hint, since another thread may take the event first; the result of TakeBackendEvent
// decides.
bool HasBackendEvents() { return Backends().EventCount.load() > 0; }

bool TakeBackendEvent(TBackendEvent& event)
{
    TBackends& backends = Backends();
    std::lock_guard guard(backends.Lock);
    if (backends.Events.empty())
        return false;
    event = std::move(backends.Events.front());
    backends.Events.pop_front();
    --backends.EventCount;
    return true;
}

void PushNativeLook(TWnd& root)
{
    if (!root.Native)
        return;
    const DWORD ex = ExStyleOf(root);
    TNativeLook look;
    look.Topmost = ex & WS_EX_TOPMOST;
    if (ex & WS_EX_LAYERED) {
        look.PerPixelAlpha = root.PerPixelAlpha;
        look.Alpha = (root.LayeredFlags & LWA_ALPHA) ? root.Alpha : 255;
        look.ColorKey = root.LayeredFlags & LWA_COLORKEY;
        look.KeyColor = root.ColorKey;
        look.PassThrough = ex & WS_EX_TRANSPARENT;
    }
    if (root.Shape) {
        look.Shaped = true;
        for (const pixman_box32_t& b : root.Shape->Boxes())
            look.Shape.push_back(RECT{b.x1, b.y1, b.x2, b.y2});
    }
    if (root.Animating) {
        // The fade scales the window's own opacity: 128 with AnimationAlpha 128 gives 128 * 128 /
        // 255 = 64.
        look.Alpha = BYTE(look.Alpha * root.AnimationAlpha / 255);
        std::vector<RECT> clipped;
        const RECT clip = root.AnimationClip;
        if (look.Shaped) {
            // The shape moves with the content.
            for (const RECT& r : look.Shape)
                if (const RECT both = detail::IntersectRects(r, clip); !detail::RectIsEmpty(both))
                    clipped.push_back(both);
        } else if (!detail::RectIsEmpty(clip)) {
            clipped.push_back(clip);
        }
        // Set even when nothing is left after clipping: an empty list with Shaped on means no
        // area, while Shaped off would mean the whole window.
        look.Shaped = true;
        look.Shape = std::move(clipped);
    }
    root.Native->SetLook(look);
}

// The animation offset is added to a copy, so root.Rect keeps the real place: left 100 and right
// 300 with a shift of 20 give 120 and 320.
RECT NativeBounds(const TWnd& root)
{
    RECT r = root.Rect;
    if (root.Animating) {
        r.left += root.AnimationShift.x;
        r.right += root.AnimationShift.x;
        r.top += root.AnimationShift.y;
        r.bottom += root.AnimationShift.y;
    }
    return r;
}

void SyncNative(TWnd& root)
{
    if (root.ParentWnd || root.MessageOnly)
        return;
    const bool shown = StyleOf(root) & WS_VISIBLE;
    if (!root.Native) {
        if (!shown)
            return;
        TNativeWindowInfo info;
        info.Wnd = root.Handle;
        info.Style = StyleOf(root);
        info.ExStyle = ExStyleOf(root);
        // An owner without a native window yet is left out of the creation info.
        if (auto owner = Lookup(root.Owner); owner && owner->Native)
            info.Owner = root.Owner;
        // A window that starts maximized is made at the place it restores
        // to: the window manager keeps a window's first place as that.
        info.Bounds = StateOf(root) == TNativeState::Maximized ? root.NormalRect : root.Rect;
        HICON big, small;
        {
            std::lock_guard guard(root.Lock);
            info.Title = root.Text;
            big = root.IconBig;
            small = root.IconSmall;
        }
        root.Native = WindowBackend().CreateNativeWindow(info);
        if (!root.Native)
            return;
        // Sent before SetVisible below, so the window first appears with its opacity and shape in
        // place.
        PushNativeLook(root);
        if (big || small)
            root.Native->SetIcons(big, small);
        // An application bar may have reserved its strip before this native window existed;
        // Reserve kept it on the root for this moment.
        if (!detail::RectIsEmpty(root.ReservedStrip))
            root.Native->ReserveEdge(root.ReservedEdge, root.ReservedStrip);
    }
    // The state first: a maximized window's place is the window manager's.
    root.Native->SetState(StateOf(root));
    root.Native->SetBounds(NativeBounds(root));
    // Redraw turned off takes the visible bit only: the window stays on the
    // screen, and keeps the keyboard.
    root.Native->SetVisible(shown || root.RedrawOff);
    // No pixels yet: the window's painting or its layered update makes the
    // surface and presents it.
    if (shown && !root.Surface)
        return;
    if (shown && root.LayeredContent)
        PresentLocked(root, RECT{0, 0, root.Rect.right - root.Rect.left, root.Rect.bottom - root.Rect.top});
}

void RestackNatives()
{
    // BackendIfAny, so that restacking alone does not start a back end.
    IWindowBackend* backend = BackendIfAny();
    if (!backend)
        return;
    std::vector<INativeWindow*> stack;
    for (TWnd* top : TopLevels())
        if (top->Native && (StyleOf(*top) & WS_VISIBLE))
            stack.push_back(top->Native.get());
    backend->Restack(stack);
}
