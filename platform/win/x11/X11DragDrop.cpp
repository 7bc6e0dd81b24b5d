// Drag and drop with other programs: XDND version 5, as target and source.
#include <algorithm>
#include <chrono>

#include "platform/win/ClipboardFormats.h"
#include "platform/win/Cursors.h"
#include "platform/win/Messages.h"
#include "platform/win/x11/X11Internal.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

namespace {
// Plays both sides of XDND. As target, DndMessage follows one drag in FDropIn from Enter through
// Position to Leave or Drop, asks the drop sink and answers the source. As source, DragOut owns
// the selection, grabs the pointer and runs its own loop, fed by the events that DragEvent sets
// aside. Shared state is touched under the guard, while the sink and the dragged data are called
// without it, so state may change during such a call.
constexpr long XdndVersion = 5;
constexpr DWORD EffectCopy = 1, EffectMove = 2, EffectLink = 4;
constexpr size_t MaxTypes = 1024;

DWORD KeysOf(unsigned mask)
{
    // X counts the middle button as 2 and the right one as 3.
    DWORD keys = 0;
    if (mask & Button1Mask)
        keys |= MK_LBUTTON;
    if (mask & Button3Mask)
        keys |= MK_RBUTTON;
    if (mask & Button2Mask)
        keys |= MK_MBUTTON;
    if (mask & ShiftMask)
        keys |= MK_SHIFT;
    if (mask & ControlMask)
        keys |= MK_CONTROL;
    return keys;
}

// XDND puts x in the upper 16 bits and y in the lower: {100, 50} travels as 100 * 65536 + 50 =
// 6553650. Both halves are read back as unsigned.
POINT PointOf(long packed) { return POINT{LONG((packed >> 16) & 0xFFFF), LONG(packed & 0xFFFF)}; }
long Pack(POINT p) { return (long(p.x & 0xFFFF) << 16) | long(p.y & 0xFFFF); }
} // namespace

// A drag from another program over one of our windows.
struct TX11Backend::TDropIn {
    Window Source = 0;
    Window Target = 0; // ours
    long Version = 0;
    std::vector<Atom> Types;
    HWND Wnd = 0; // told of the drag (DragOver) and not yet of its end
    POINT Point;
    // Effect is the last answer given to the source; it decides whether a drop reaches the sink or
    // ends as a leave.
    DWORD Allowed = EffectCopy, Keys = 0, Effect = 0;
    Time Stamp = CurrentTime;
};

namespace {
// What the sink sees of the foreign data. Nothing is fetched until GetData asks for a format, and
// each method takes the guard itself, as the sink is called without it.
class TDropData final : public IDragData {
public:
    TDropData(TX11Backend& b, std::shared_ptr<const std::vector<Atom>> types, Time stamp)
        : B(b), FTypes(std::move(types)), FStamp(stamp)
    {
    }
    std::vector<UnicodeString> Formats() override
    {
        TX11Backend::TGuard guard(B);
        return B.FormatsOf(*FTypes);
    }
    bool GetData(const UnicodeString& format, TBytes& data) override
    {
        TX11Backend::TGuard guard(B);
        // The stamp comes from the source's own message, so the request refers to this drag's
        // ownership of the selection.
        return B.ConvertFormat(B.A.XdndSelection, *FTypes, format, FStamp, data);
    }

private:
    TX11Backend& B;
    std::shared_ptr<const std::vector<Atom>> FTypes;
    Time FStamp;
};
} // namespace

Atom TX11Backend::ActionOf(DWORD effect) const
{
    // XDND names one action, so of several effects move wins over copy and copy over link: 1 | 2
    // gives move, and 0 gives None.
    return effect & EffectMove ? A.XdndActionMove : effect & EffectCopy ? A.XdndActionCopy
                               : effect & EffectLink ? A.XdndActionLink
                                                     : None;
}

DWORD TX11Backend::EffectOf(Atom action) const
{
    // An action not known here counts as copy; Ask leaves all three open.
    return action == A.XdndActionMove   ? EffectMove
           : action == A.XdndActionLink ? EffectLink
           : action == A.XdndActionAsk  ? EffectCopy | EffectMove | EffectLink
                                        : EffectCopy;
}

// XDND messages do not carry buttons or modifier keys, so the server is asked for their present
// state.
unsigned TX11Backend::PointerMask()
{
    Window root, child;
    int rx, ry, wx, wy;
    unsigned mask = 0;
    XQueryPointer(Dpy, Root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    return mask;
}

void TX11Backend::DndMessage(const XClientMessageEvent& e)
{
    const Window source = Window(e.data.l[0]);
    // This second reference keeps the drag alive while the sink runs without the guard, even if a
    // new Enter replaces FDropIn meanwhile.
    std::shared_ptr<TDropIn> in;
    IDropSink* sink;
    HWND wnd = 0, left = 0;
    {
        TGuard guard(*this);
        TX11Window* window = WindowOfXid(e.window);
        sink = FSink;
        if (e.message_type == A.XdndEnter) {
            // The top byte of this item is the source's version; sources older than 3 get no
            // answer.
            const long version = (e.data.l[1] >> 24) & 0xFF;
            if (!window || version < 3)
                return;
            auto fresh = std::make_shared<TDropIn>();
            fresh->Source = source;
            fresh->Target = e.window;
            fresh->Version = std::min(version, XdndVersion);
            // Bit 0 says that there are more than three types, listed in a property of the source
            // window. Otherwise they stand in the message itself, with 0 for an unused place.
            if (e.data.l[1] & 1) {
                const TX11Property list = GetProperty(source, A.XdndTypeList, MaxTypes * 4);
                for (size_t i = 0; list.Type == XA_ATOM && list.Format == 32 && i < list.Count(); ++i)
                    fresh->Types.push_back(Atom(list.Long(i)));
            } else {
                for (int i = 2; i <= 4; ++i)
                    if (e.data.l[i])
                        fresh->Types.push_back(Atom(e.data.l[i]));
            }
            // An Enter without a Leave before it: the window of the old drag must still hear of
            // its end, but only after the guard is released.
            if (FDropIn && FDropIn->Wnd)
                left = FDropIn->Wnd;
            FDropIn = std::move(fresh);
        } else if (!FDropIn || FDropIn->Source != source || FDropIn->Target != e.window) {
            return; // not the drag we were told of
        }
        in = FDropIn;
        // Looked up afresh for each message; a window that is gone leaves wnd at 0, and the
        // position is then refused.
        if (window)
            wnd = window->Wnd();
        if (e.message_type == A.XdndPosition) {
            in->Point = PointOf(e.data.l[2]);
            in->Stamp = in->Version >= 1 && e.data.l[3] ? Time(e.data.l[3]) : CurrentTime;
            in->Allowed = EffectOf(in->Version >= 2 ? Atom(e.data.l[4]) : A.XdndActionCopy);
            in->Keys = KeysOf(PointerMask());
        } else if (e.message_type == A.XdndDrop && e.data.l[2]) {
            // A drop carries its own time, which replaces that of the last position for fetching
            // the data.
            in->Stamp = Time(e.data.l[2]);
        }
    }
    if (left && sink)
        sink->DragLeave(left);
    if (e.message_type == A.XdndEnter)
        return;
    auto types = std::make_shared<const std::vector<Atom>>(in->Types);
    TDropData data(*this, types, in->Stamp);
    if (e.message_type == A.XdndPosition) {
        // The mask keeps the sink from choosing an effect that the source did not offer; 0
        // refuses.
        const DWORD effect = sink && wnd ? sink->DragOver(wnd, in->Point, in->Allowed, in->Keys, data) & in->Allowed : 0;
        TGuard guard(*this);
        // From now on this window is owed a DragLeave or a Drop.
        in->Wnd = wnd;
        in->Effect = effect;
        // Bit 1: positions again on every move (we do not know the window's parts).
        SendClient(in->Source, in->Source, A.XdndStatus, long(in->Target), (effect ? 1 : 0) | 2, 0, 0,
                   long(ActionOf(effect)));
        return;
    }
    if (e.message_type == A.XdndLeave) {
        if (sink && in->Wnd)
            sink->DragLeave(in->Wnd);
    } else { // XdndDrop
        DWORD effect = 0;
        if (sink && in->Wnd) {
            // Only a drop on a place that last accepted is passed on; after a refusal the window
            // just sees the drag leave.
            if (in->Effect)
                effect = sink->Drop(in->Wnd, in->Point, in->Allowed, in->Keys, data) & in->Allowed;
            else
                sink->DragLeave(in->Wnd);
        }
        // Sent even when nothing was taken, since the source waits for it. The action is filled in
        // from version 5 on.
        TGuard guard(*this);
        SendClient(in->Source, in->Source, A.XdndFinished, long(in->Target), effect ? 1 : 0,
                   in->Version >= 5 ? long(ActionOf(effect)) : 0);
    }
    TGuard guard(*this);
    // A new Enter may have come while the sink ran; its drag must not be thrown away.
    if (FDropIn == in)
        FDropIn.reset();
}

void TX11Backend::SetDropSink(IDropSink* sink)
{
    TGuard guard(*this);
    // Only the pointer is kept. DndMessage and DragOut copy it and call it after releasing the
    // guard, so the sink must outlive a drag in progress. Null refuses drops.
    FSink = sink;
}

// --- Source -----------------------------------------------------------------

struct TX11Backend::TDragOut {
    // Filled by DragEvent and emptied by the loop in DragOut, both through FDragOut.
    std::deque<XEvent> Events; // taken from the queue for the drag
};

// Call only while FDragOut is set, as it is used unchecked. True means that the drag has taken the
// event and it must not be handled elsewhere.
bool TX11Backend::DragEvent(const XEvent& e)
{
    // Answers from targets come to Util because DragOut names it as the source in its messages.
    const bool take =
        e.type == MotionNotify || e.type == ButtonPress || e.type == ButtonRelease || e.type == KeyPress ||
        e.type == KeyRelease ||
        (e.type == ClientMessage && e.xclient.window == Util &&
         (e.xclient.message_type == A.XdndStatus || e.xclient.message_type == A.XdndFinished)) ||
        (e.type == SelectionRequest && e.xselectionrequest.selection == A.XdndSelection);
    if (take)
        FDragOut->Events.push_back(e);
    return take;
}

// The XDND-aware window under a screen point (the top-level one of another
// program, or ours), with the window its messages go to and its version.
struct TX11Backend::TDropTarget {
    // Messages name this window even when they are sent to Proxy; without a proxy the two are
    // equal.
    Window Aware = 0;
    Window Proxy = 0;
    long Version = 0;
    friend bool operator==(const TDropTarget&, const TDropTarget&) = default;
};

// Goes down from the root through the child under the point until one carries XdndAware, so a
// window manager's frame without it is passed through to the program's window inside. An empty
// result means no target.
TX11Backend::TDropTarget TX11Backend::TargetAt(POINT p)
{
    TDropTarget found;
    Window w = Root;
    for (int depth = 0; depth < 16; ++depth) {
        Window child = 0;
        int x, y;
        if (!XTranslateCoordinates(Dpy, Root, w, p.x, p.y, &x, &y, &child) || !child)
            return found;
        const TX11Property aware = GetProperty(child, A.XdndAware, 64);
        if (aware.Type == XA_ATOM && aware.Format == 32 && aware.Count() >= 1 && aware.Long(0) >= 3) {
            found.Aware = found.Proxy = child;
            found.Version = std::min(aware.Long(0), XdndVersion);
            const TX11Property proxy = GetProperty(child, A.XdndProxy, 64);
            if (proxy.Type == XA_WINDOW && proxy.Count() == 1) {
                // A proxy counts only when it names itself as its proxy.
                const Window to = Window(proxy.Long(0));
                // A property left over from a program that has ended may name a dead or reused
                // window, which fails this test.
                const TX11Property self = GetProperty(to, A.XdndProxy, 64);
                if (self.Type == XA_WINDOW && self.Count() == 1 && Window(self.Long(0)) == to)
                    found.Proxy = to;
            }
            return found;
        }
        w = child;
    }
    return found;
}

// Blocks until the drag is over and returns the effect taken, or 0 for none. The data object must
// stay valid until then, as targets read it during the call.
DWORD TX11Backend::DragOut(IDragData& data, DWORD allowed)
{
    const std::vector<UnicodeString> formats = data.Formats();
    TDragOut state;
    Time since;
    std::vector<std::pair<Atom, UnicodeString>> targets;
    IDropSink* sink;
    {
        TGuard guard(*this);
        // One drag at a time; a call made from the sink during a drag ends here.
        if (FDragOut)
            return 0;
        // The same time is used to claim the selection and later to serve requests for it.
        since = ServerTime();
        XSetSelectionOwner(Dpy, A.XdndSelection, Util, since);
        targets = TargetsFor(formats);
        std::vector<long> types;
        for (auto& [atom, format] : targets)
            types.push_back(long(atom));
        // Targets read the full list from here when the Enter message has no room for it. Xlib
        // takes 32-bit items as longs, hence the vector's type.
        XChangeProperty(Dpy, Util, A.XdndTypeList, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types.data()), int(types.size()));
        const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        // Grabbed on the root, so motion and release arrive wherever the pointer goes.
        if (XGrabPointer(Dpy, Root, False, mask, GrabModeAsync, GrabModeAsync, None, CursorFor(IDC_NO),
                         CurrentTime) != GrabSuccess) {
            XSetSelectionOwner(Dpy, A.XdndSelection, None, CurrentTime);
            return 0; // another program holds the pointer: we would never see the drop
        }
        // The keyboard is needed for Escape alone; Shift and Control come with the pointer's
        // state.
        XGrabKeyboard(Dpy, Root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        // From here on DragEvent can set events aside for the loop below.
        FDragOut = &state;
        sink = FSink;
    }
    TDropTarget target;  // the window told of the drag
    HWND own = 0;        // or our window under the pointer
    // Waiting means a position is out and its status not yet in; again, that the pointer has moved
    // since; accepted, that the last answer was yes.
    bool waiting = false, again = false, accepted = false, finished = false;
    DWORD effect = 0, result = 0;
    POINT point{};
    unsigned mask = 0;
    {
        TGuard guard(*this);
        QueryPointer(point);
        mask = PointerMask();
    }
    auto send = [&](Atom type, long l1, long l2 = 0, long l3 = 0, long l4 = 0) {
        SendClient(target.Proxy, target.Aware, type, long(Util), l1, l2, l3, l4);
    };
    // Tells whichever target was told of the drag, foreign or our own, and forgets it. With no
    // target it merely resets the flags.
    auto leave = [&] {
        if (target.Aware) {
            TGuard guard(*this);
            send(A.XdndLeave, 0);
        } else if (own && sink) {
            sink->DragLeave(own);
        }
        target = TDropTarget{};
        own = 0;
        waiting = again = accepted = false;
    };
    auto offer = [&](DWORD keys) {
        // Shift moves, Control copies, as the source's keys choose on Windows.
        DWORD wish = keys & MK_SHIFT ? EffectMove : keys & MK_CONTROL ? EffectCopy : allowed;
        wish &= allowed;
        // A key that asks for something not allowed is ignored: with only copy (1) allowed, Shift
        // gives 2 & 1 = 0 and copy is offered.
        return ActionOf(wish ? wish : allowed);
    };
    auto move = [&] {
        TDropTarget now;
        HWND ownNow = 0;
        {
            TGuard guard(*this);
            now = TargetAt(point);
            // Our own windows are served by direct calls to the sink, not by messages, so target
            // and own are never both set.
            if (TX11Window* window = WindowOfXid(now.Aware)) {
                ownNow = window->Wnd();
                now = TDropTarget{};
            }
        }
        if (now != target || ownNow != own) {
            // The old target must hear its Leave first; leave() also clears target and own, so
            // they are assigned after it.
            leave();
            target = now;
            own = ownNow;
            if (target.Aware) {
                TGuard guard(*this);
                // Three types fit into the message. With five, the flag is 1, the first three
                // still go along and the receiver reads the rest from XdndTypeList.
                const long more = targets.size() > 3 ? 1 : 0;
                long first[3] = {0, 0, 0};
                for (size_t i = 0; i < 3 && i < targets.size(); ++i)
                    first[i] = long(targets[i].first);
                send(A.XdndEnter, (target.Version << 24) | more, first[0], first[1], first[2]);
            }
        }
        const DWORD keys = KeysOf(mask);
        if (own) {
            effect = sink ? sink->DragOver(own, point, allowed, keys, data) & allowed : 0;
            accepted = effect != 0;
        } else if (target.Aware) {
            TGuard guard(*this);
            if (waiting) {
                again = true; // one position at a time: the next after the status
            } else {
                // The answer comes later as XdndStatus; until then accepted keeps its former
                // value.
                send(A.XdndPosition, 0, Pack(point), long(LastTime), long(offer(keys)));
                waiting = true;
            }
        } else {
            accepted = false;
        }
        TGuard guard(*this);
        XChangeActivePointerGrab(Dpy, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                 CursorFor(accepted ? IDC_ARROW : IDC_NO), CurrentTime);
    };
    auto serve = [&](const XSelectionRequestEvent& r) {
        UnicodeString format;
        {
            TGuard guard(*this);
            for (auto& [atom, f] : targets)
                if (atom == r.target)
                    format = f;
        }
        TBytes bytes;
        // The data object is asked before the guard is taken, and Serve then gets the finished
        // bytes. A request for an atom outside targets leaves format empty and still goes to
        // Serve, with no bytes to offer.
        const bool have = !format.empty() && data.GetData(format, bytes);
        TGuard guard(*this);
        Serve(r, formats, since, [&](const UnicodeString& f, TBytes& out) {
            if (!have || f != format)
                return false;
            out = bytes;
            return true;
        });
    };

    move();
    enum class TEnd { Dragging, Drop, Cancel } end = TEnd::Dragging;
    // No release event will come any more, so the drop is handled in the first round, after move()
    // has made its offer.
    if (!(mask & (Button1Mask | Button2Mask | Button3Mask)))
        end = TEnd::Drop; // released before we took over
    // The zero time stands for "not released yet".
    auto releasedAt = std::chrono::steady_clock::time_point{};
    bool dropSent = false;
    while (!finished) {
        std::deque<XEvent> events;
        {
            TGuard guard(*this);
            WaitUntil([&] { return !state.Events.empty(); }, 100);
            // Handled outside the guard, as the handlers call the sink and the data object; events
            // that arrive meanwhile gather in the emptied queue.
            events.swap(state.Events);
        }
        for (XEvent& e : events) {
            switch (e.type) {
            case MotionNotify:
                point = POINT{e.xmotion.x_root, e.xmotion.y_root};
                mask = e.xmotion.state;
                if (end == TEnd::Dragging)
                    move();
                break;
            case ButtonRelease:
                // The first release of any button drops; later ones change nothing.
                if (end == TEnd::Dragging) {
                    point = POINT{e.xbutton.x_root, e.xbutton.y_root};
                    end = TEnd::Drop;
                }
                break;
            case KeyPress: {
                TGuard guard(*this);
                if (XLookupKeysym(&e.xkey, 0) == XK_Escape && end == TEnd::Dragging)
                    end = TEnd::Cancel;
                break;
            }
            case ClientMessage:
                // A late answer from a window the pointer has already left must not change the
                // state of the present target.
                if (!target.Aware || (Window(e.xclient.data.l[0]) != target.Aware &&
                                      Window(e.xclient.data.l[0]) != target.Proxy))
                    break;
                if (e.xclient.message_type == A.XdndStatus) {
                    waiting = false;
                    accepted = e.xclient.data.l[1] & 1;
                    // An acceptance with an effect that is not allowed counts as a refusal:
                    // allowed 1 and answer link 4 give 0.
                    effect = accepted ? EffectOf(Atom(e.xclient.data.l[4])) & allowed : 0;
                    accepted = effect != 0;
                    // Makes up for the positions held back while waiting, with the newest point
                    // only.
                    if (again && end == TEnd::Dragging) {
                        again = false;
                        move();
                    }
                } else if (e.xclient.message_type == A.XdndFinished && end == TEnd::Drop) {
                    // Before version 5 the message carries no outcome, so the drop counts as done
                    // with the effect last agreed.
                    const bool ok = target.Version < 5 || (e.xclient.data.l[1] & 1);
                    const DWORD taken =
                        target.Version >= 5 && e.xclient.data.l[2] ? EffectOf(Atom(e.xclient.data.l[2])) : effect;
                    result = ok ? taken & allowed : 0;
                    finished = true;
                }
                break;
            // Served in every phase: a target may look at the data while hovering, and fetches it
            // after the drop but before it sends Finished.
            case SelectionRequest: serve(e.xselectionrequest); break;
            default: break;
            }
        }
        if (end == TEnd::Cancel) {
            leave();
            finished = true;
        } else if (end == TEnd::Drop) {
            const auto now = std::chrono::steady_clock::now();
            // Set once, in the first round after the release, so later rounds do not extend the
            // time limit.
            if (releasedAt == std::chrono::steady_clock::time_point{})
                releasedAt = now;
            if (own) {
                result = sink && accepted ? sink->Drop(own, point, allowed, KeysOf(mask), data) & allowed : 0;
                // A refused drop still has to tell our window that the drag is over.
                if (!accepted)
                    leave();
                finished = true;
            } else if (!target.Aware || (!waiting && !accepted)) {
                // Nobody under the pointer, or a target whose last answer was no: result stays 0.
                leave();
                finished = true;
            } else if (!waiting && !dropSent) {
                // Reached only when the last position has been answered with yes. The loop then
                // goes on serving data until Finished or the time limit.
                TGuard guard(*this);
                send(A.XdndDrop, 0, long(LastTime));
                dropSent = true;
            }
            // Covers a missing status as well as a missing Finished, so a hung target cannot hold
            // the pointer for good.
            if (!finished && now - releasedAt > std::chrono::seconds(5)) {
                // A target that never answers took what it said it would, if it was told.
                if (!dropSent)
                    leave();
                result = dropSent ? effect : 0;
                finished = true;
            }
        }
    }
    TGuard guard(*this);
    XUngrabKeyboard(Dpy, CurrentTime);
    XUngrabPointer(Dpy, CurrentTime);
    // If another program has claimed the selection since, clearing it would take it from the new
    // owner.
    if (XGetSelectionOwner(Dpy, A.XdndSelection) == Util)
        XSetSelectionOwner(Dpy, A.XdndSelection, None, CurrentTime);
    // The state lives on this call's stack, so the pointer must be gone before the return.
    FDragOut = nullptr;
    return result;
}
