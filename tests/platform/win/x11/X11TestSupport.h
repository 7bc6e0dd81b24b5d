#pragma once
// The peer: a second X connection that plays the other programs (and the
// window manager's part) against what our side makes. Each test file has a
// peer of its own, so these stand in an unnamed namespace.
//
// Include it after the class library's headers, inside #define Screen
// XlibScreen / #undef Screen (see X11VclTest.cpp): Xlib's macros would hit
// their names, and its Screen type the global Screen.
#include <poll.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win/Windows.h"
#include "tests/platform/win/WinTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {
Display* gPeer = nullptr;

// Runs our side's loop until done() holds or the guard runs out: each test
// file runs it as its programs do.
bool PumpUntil(const std::function<bool()>& done);

// Opens the peer on the display ORVO_TEST_DISPLAY names, unless it is open
// already or usable() turns the display down, and sends our side there too.
// True when it opened it.
inline bool OpenPeer(bool (*usable)(Display*) = nullptr)
{
    const char* name = std::getenv("ORVO_TEST_DISPLAY");
    if (gPeer || !name || !*name || !(gPeer = XOpenDisplay(name)))
        return false;
    if (usable && !usable(gPeer)) {
        XCloseDisplay(gPeer);
        gPeer = nullptr;
        return false;
    }
    setenv("DISPLAY", name, 1);
    setenv("ORVO_BACKEND", "x11", 1);
    return true;
}

inline Atom Intern(const char* name) { return XInternAtom(gPeer, name, False); }

inline bool Viewable(Window w)
{
    XWindowAttributes a;
    return w && XGetWindowAttributes(gPeer, w, &a) && a.map_state == IsViewable;
}

// A run of pixels of one row, as the server has them; none for no window.
inline std::vector<uint32_t> Pixels(Window w, int x, int y, int width)
{
    std::vector<uint32_t> pixels;
    XImage* image = w ? XGetImage(gPeer, w, x, y, unsigned(width), 1, AllPlanes, ZPixmap) : nullptr;
    if (!image)
        return pixels;
    for (int i = 0; i < width; ++i)
        pixels.push_back(uint32_t(XGetPixel(image, i, 0)));
    XDestroyImage(image);
    return pixels;
}

inline void PutBytes(Window w, Atom property, Atom type, std::string_view data)
{
    XChangeProperty(gPeer, w, property, type, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
                    int(data.size()));
}

inline void PutLongs(Window w, Atom property, Atom type, const std::vector<long>& items)
{
    XChangeProperty(gPeer, w, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

// Reads a window's property (32-bit items as the longs Xlib gives), deleting
// it when `take` asks so.
inline bool ReadProperty(Window w, Atom property, bool take, std::string& data, Atom* type = nullptr)
{
    Atom got;
    int format;
    unsigned long count, after;
    unsigned char* bytes = nullptr;
    if (XGetWindowProperty(gPeer, w, property, 0, 1 << 24, take, AnyPropertyType, &got, &format, &count, &after,
                           &bytes) != Success)
        return false;
    if (type)
        *type = got;
    const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
    data.clear();
    if (bytes) {
        data.assign(reinterpret_cast<char*>(bytes), count * unit);
        XFree(bytes);
    }
    return true;
}

// A 32-bit icon of one premultiplied colour; the caller frees it.
inline HICON SolidIcon(int size, uint32_t premultiplied)
{
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
    std::fill_n(static_cast<uint32_t*>(bits), size * size, premultiplied);
    return HICON(bmp);
}

// The 32 bits of each item of a window's property; none without it.
inline std::vector<uint32_t> ReadItems(Window w, Atom property)
{
    std::string data;
    std::vector<uint32_t> items;
    if (ReadProperty(w, property, false, data))
        for (size_t i = 0; i + sizeof(long) <= data.size(); i += sizeof(long))
            items.push_back(uint32_t(*reinterpret_cast<const long*>(data.data() + i)));
    return items;
}

// The peer's next event, waiting while more() holds; idle() runs whenever
// none is queued. False when more() ends the wait.
inline bool NextPeerEvent(XEvent& e, const std::function<bool()>& more, const std::function<void()>& idle = {})
{
    while (more()) {
        if (XPending(gPeer)) {
            XNextEvent(gPeer, &e);
            return true;
        }
        if (idle)
            idle();
        pollfd p{ConnectionNumber(gPeer), POLLIN, 0};
        poll(&p, 1, 20);
    }
    return false;
}

// Until the guard's time from now is up.
inline std::function<bool()> WithinGuard()
{
    return [end = GetTickCount64() + Guard] { return GetTickCount64() < end; };
}

// Answers a request for a selection the peer owns: given, the data stands in
// the property asked for; else refused.
inline void AnswerSelection(const XSelectionRequestEvent& r, bool given)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = given ? r.property : None;
    XSendEvent(gPeer, r.requestor, False, 0, &reply);
    XFlush(gPeer);
}

// An XDND message from the peer's window `from` to `to`.
inline void SendXdnd(Window to, Atom type, Window from, long l1, long l2 = 0, long l3 = 0, long l4 = 0)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = to;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(from);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(gPeer, to, False, NoEventMask, &e);
    XFlush(gPeer);
}

// Runs the other program's side on a thread of its own while our side pumps.
inline void RunPeerWhilePumping(const std::function<void()>& side)
{
    std::atomic<bool> done{false};
    std::thread peer([&] {
        side();
        done = true;
    });
    PumpUntil([&] { return done.load(); });
    peer.join();
}

// The dropping program's side: waits for our XDND answer of `type` and keeps
// it, handing over the data (of type `target`) when we ask for it meanwhile.
inline void AwaitXdndAnswer(Atom type, Atom target, std::string_view data, std::vector<XClientMessageEvent>& answers)
{
    XEvent e;
    while (NextPeerEvent(e, WithinGuard())) {
        if (e.type == ClientMessage && e.xclient.message_type == type) {
            answers.push_back(e.xclient);
            return;
        }
        if (e.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent& r = e.xselectionrequest;
        if (r.target == target)
            PutBytes(r.requestor, r.property, target, data);
        AnswerSelection(r, r.target == target);
    }
}

// Another program's window that takes drops, shown above ours.
inline Window NewDropAwareWindow(int x, int y, unsigned size, long eventMask)
{
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.event_mask = eventMask;
    const Window w = XCreateWindow(gPeer, DefaultRootWindow(gPeer), x, y, size, size, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
    PutLongs(w, Intern("XdndAware"), XA_ATOM, {5}); // the version
    XMapRaised(gPeer, w);
    return w;
}

// The peer as another program at the other end of a selection.
class TPeerWindow {
public:
    TPeerWindow()
    {
        Handle = XCreateSimpleWindow(gPeer, DefaultRootWindow(gPeer), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(gPeer, Handle, PropertyChangeMask);
    }
    ~TPeerWindow()
    {
        XDestroyWindow(gPeer, Handle);
        XSync(gPeer, False);
    }
    TPeerWindow(const TPeerWindow&) = delete;
    TPeerWindow& operator=(const TPeerWindow&) = delete;

    // Converts the selection, reading INCR transfers, while our side pumps.
    bool Read(Atom selection, Atom target, std::string& data)
    {
        const Atom property = Intern("PEER_DATA");
        XEvent e;
        XSync(gPeer, False);
        while (XCheckTypedWindowEvent(gPeer, Handle, PropertyNotify, &e)) // of earlier reads
            ;
        XConvertSelection(gPeer, selection, target, property, Handle, CurrentTime);
        XFlush(gPeer);
        bool notified = false;
        PumpUntil([&] { return notified = XCheckTypedWindowEvent(gPeer, Handle, SelectionNotify, &e); });
        if (!notified || e.xselection.property == None)
            return false;
        Atom type;
        if (!ReadProperty(Handle, property, true, data, &type))
            return false;
        if (type != Intern("INCR"))
            return true;
        data.clear();
        // Chunks come after our deletion of the INCR property; what the queue
        // holds from before is the INCR property's own arrival.
        bool deleted = false;
        for (;;) {
            bool chunk = false;
            PumpUntil([&] {
                while (XCheckTypedWindowEvent(gPeer, Handle, PropertyNotify, &e)) {
                    if (e.xproperty.atom != property)
                        continue;
                    if (e.xproperty.state == PropertyDelete)
                        deleted = true;
                    else if (deleted)
                        return chunk = true;
                }
                return false;
            });
            std::string part;
            if (!chunk || !ReadProperty(Handle, property, true, part))
                return false;
            if (part.empty())
                return true;
            data += part;
        }
    }

    Window Handle;
};

// Another program's drag of a URI list onto our window `to`: the selection
// owned by a window of its own, enter, one position at the screen point
// (copy), drop. Our answers in order: the status, then the finish.
inline std::vector<XClientMessageEvent> DropUriList(Window to, int x, int y, std::string_view uris)
{
    TPeerWindow source;
    const Atom uriList = Intern("text/uri-list");
    XSetSelectionOwner(gPeer, Intern("XdndSelection"), source.Handle, CurrentTime);
    XSync(gPeer, False);
    std::vector<XClientMessageEvent> answers;
    RunPeerWhilePumping([&] {
        SendXdnd(to, Intern("XdndEnter"), source.Handle, 5L << 24, long(uriList));
        SendXdnd(to, Intern("XdndPosition"), source.Handle, 0, (long(x) << 16) | y, CurrentTime,
                 long(Intern("XdndActionCopy")));
        AwaitXdndAnswer(Intern("XdndStatus"), uriList, uris, answers);
        SendXdnd(to, Intern("XdndDrop"), source.Handle, 0, CurrentTime);
        AwaitXdndAnswer(Intern("XdndFinished"), uriList, uris, answers);
    });
    return answers;
}
} // namespace
