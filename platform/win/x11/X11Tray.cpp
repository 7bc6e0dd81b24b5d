// Icons in the notification area: the freedesktop system tray. An icon is a
// small window of ours that the tray (the owner of _NET_SYSTEM_TRAY_S<n>)
// embeds after a dock request (XEmbed); we paint it over the tray's
// background.
#include <algorithm>
#include <cstdlib>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/win/Messages.h"
#include "platform/win/x11/X11Internal.h"

#include <X11/extensions/Xrender.h>

namespace {
constexpr long SystemTrayRequestDock = 0;
// Asks the embedder to map the icon window; nothing in this class maps it.
constexpr long XEmbedMapped = 1;
// Assumed until the first ConfigureNotify brings the real size.
constexpr int DefaultIconSize = 24;
} // namespace

// One icon and its X window. B.TrayIcons holds a plain pointer to the object under the window's
// id, and TrayEvent delivers events through it, so the entry must not outlive the object.
class TX11TrayIcon final : public INativeTrayIcon {
public:
    // Takes no guard of its own; CreateTrayIcon holds it around the construction.
    TX11TrayIcon(TX11Backend& b, Window tray, HWND owner, UINT id) : B(b), FOwner(owner), FId(id)
    {
        XSetWindowAttributes a{};
        a.background_pixmap = ParentRelative; // the tray's own background shows through
        a.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        FXid = XCreateWindow(B.Dpy, B.Root, 0, 0, DefaultIconSize, DefaultIconSize, 0, B.OpaqueDepth, InputOutput,
                             B.OpaqueVisual, CWBackPixmap | CWEventMask, &a);
        const long info[] = {0 /* version */, XEmbedMapped};
        // Written before the dock request, so that the tray finds it when it takes the window in.
        XChangeProperty(B.Dpy, FXid, B.A._XEMBED_INFO, B.A._XEMBED_INFO, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(info), 2);
        B.TrayIcons[FXid] = this;
        B.SendClient(tray, tray, B.A._NET_SYSTEM_TRAY_OPCODE, long(B.LastTime), SystemTrayRequestDock, long(FXid));
    }
    ~TX11TrayIcon() override
    {
        TX11Backend::TGuard guard(B);
        B.TrayIcons.erase(FXid);
        XDestroyWindow(B.Dpy, FXid); // the tray forgets an icon whose window is gone
    }

    // The old picture is dropped first; if the new icon yields no data, Paint just clears the
    // window to the background.
    void SetIcon(HICON icon) override
    {
        TX11Backend::TGuard guard(B);
        FIcon.clear();
        AppendNetWmIcon(icon, FIcon);
        Paint();
    }
    void SetTip(const UnicodeString& tip) override
    {
        TX11Backend::TGuard guard(B);
        const std::string text = StringToUtf8(tip);
        // The tip is stored as the name of the icon window, where a tray can read it.
        XChangeProperty(B.Dpy, FXid, B.A._NET_WM_NAME, B.A.UTF8_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    }
    // Screen coordinates, translated through the root because the tray has made the window a child
    // of its own. A 24 by 24 icon at 1800, 4 gives 1800, 4, 1824, 28. The rectangle is empty while
    // the icon is not viewable.
    RECT Bounds() override
    {
        TX11Backend::TGuard guard(B);
        XWindowAttributes a;
        Window child;
        int x = 0, y = 0;
        if (!XGetWindowAttributes(B.Dpy, FXid, &a) || a.map_state != IsViewable ||
            !XTranslateCoordinates(B.Dpy, FXid, B.Root, 0, 0, &x, &y, &child))
            return RECT{};
        return RECT{x, y, x + a.width, y + a.height};
    }

    // Display lock held.
    void Event(const XEvent& e)
    {
        switch (e.type) {
        case Expose:
            // Paint redraws the whole window, so one call after the last event of a series is
            // enough.
            if (e.xexpose.count == 0)
                Paint();
            break;
        case ConfigureNotify:
            FWidth = e.xconfigure.width;
            FHeight = e.xconfigure.height;
            Paint();
            break;
        case ButtonPress:
        case ButtonRelease: {
            B.LastTime = e.xbutton.time;
            const bool down = e.type == ButtonPress;
            UINT what = 0;
            switch (e.xbutton.button) {
            case Button1: what = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
            case Button2: what = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
            case Button3: what = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
            // Other buttons, such as the wheel's 4 and 5, post nothing, though LastTime has been
            // updated.
            default: return;
            }
            Notify(what, e.xbutton.x_root, e.xbutton.y_root);
            break;
        }
        case MotionNotify:
            B.LastTime = e.xmotion.time;
            Notify(WM_MOUSEMOVE, e.xmotion.x_root, e.xmotion.y_root);
            break;
        default: break;
        }
    }

private:
    void Notify(UINT what, int x, int y)
    {
        TBackendEvent out;
        out.Kind = TBackendEventKind::TrayMouse;
        out.Wnd = FOwner;
        out.Id = FId;
        out.Message = what;
        // The event is given no position here, so the pointer position is stored before it is
        // posted.
        B.FPointer = POINT{x, y};
        B.Post(out);
    }

    // The icon scaled to the window (nearest pixel) and laid over the tray's
    // background with its alpha.
    void Paint()
    {
        // A width and height of 0 reach to the window's edges. False asks for no Expose event;
        // with one, Event would call Paint again without end.
        XClearArea(B.Dpy, FXid, 0, 0, 0, 0, False);
        // Without the two leading size entries there is no picture, and the cleared background
        // stays.
        if (FIcon.size() < 2)
            return;
        const long iw = FIcon[0], ih = FIcon[1];
        const int w = std::max(1, FWidth), h = std::max(1, FHeight);
        XRenderPictFormat* argb = XRenderFindStandardFormat(B.Dpy, PictStandardARGB32);
        XRenderPictFormat* own = XRenderFindVisualFormat(B.Dpy, B.OpaqueVisual);
        if (!argb || !own)
            return;
        std::vector<uint32_t> pixels(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Skips the two size entries and picks the source pixel by integer division. For
                // an icon 48 wide in a window 24 wide, column 5 reads column 10; since x is below
                // w, the result stays below iw.
                const uint32_t p = uint32_t(FIcon[2 + size_t(y * ih / h) * size_t(iw) + size_t(x * iw / w)]);
                const uint32_t a = p >> 24;
                // XRender expects colours already multiplied by alpha. Adding 127 rounds to
                // nearest: a value of 200 at alpha 128 gives 25727 / 255, which is 100.
                auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
                pixels[size_t(y) * size_t(w) + size_t(x)] =
                    (a << 24) | (pre((p >> 16) & 0xFF) << 16) | (pre((p >> 8) & 0xFF) << 8) | pre(p & 0xFF);
            }
        Pixmap pixmap = XCreatePixmap(B.Dpy, FXid, unsigned(w), unsigned(h), 32);
        XImage* image = XCreateImage(B.Dpy, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(pixels.data()),
                                     unsigned(w), unsigned(h), 32, w * 4);
        // Made for the pixmap, not the window: a GC works only with drawables of its own depth,
        // here 32.
        GC gc = XCreateGC(B.Dpy, pixmap, 0, nullptr);
        XPutImage(B.Dpy, pixmap, gc, image, 0, 0, 0, 0, unsigned(w), unsigned(h));
        // XDestroyImage would otherwise free the pixel memory.
        image->data = nullptr; // the vector's
        XDestroyImage(image);
        XFreeGC(B.Dpy, gc);
        Picture from = XRenderCreatePicture(B.Dpy, pixmap, argb, 0, nullptr);
        Picture to = XRenderCreatePicture(B.Dpy, FXid, own, 0, nullptr);
        // PictOpOver blends with what the window already shows, so the clearing at the start has
        // to come first, or repeated paints would pile up in translucent parts.
        XRenderComposite(B.Dpy, PictOpOver, from, None, to, 0, 0, 0, 0, 0, 0, unsigned(w), unsigned(h));
        XRenderFreePicture(B.Dpy, from);
        XRenderFreePicture(B.Dpy, to);
        XFreePixmap(B.Dpy, pixmap);
    }

    TX11Backend& B;
    const HWND FOwner;
    const UINT FId;
    Window FXid = 0;
    // Width, height, then one ARGB pixel per long, row by row. Paint uses the first picture.
    std::vector<long> FIcon; // as _NET_WM_ICON holds it
    int FWidth = DefaultIconSize, FHeight = DefaultIconSize;
};

// Returns null while no tray owns the selection. TrayEvent posts TrayAppeared when one announces
// itself, which is the time to try again.
std::unique_ptr<INativeTrayIcon> TX11Backend::CreateTrayIcon(HWND owner, UINT id)
{
    TGuard guard(*this);
    const Window tray = XGetSelectionOwner(Dpy, TraySelection);
    if (!tray)
        return nullptr;
    return std::make_unique<TX11TrayIcon>(*this, tray, owner, id);
}

bool TX11Backend::TrayEvent(const XEvent& e)
{
    // A new tray announces itself by a MANAGER message to the root window, with the selection it
    // now owns in the second value; managers of other selections are passed over.
    if (e.type == ClientMessage && e.xclient.window == Root && e.xclient.message_type == A.MANAGER &&
        e.xclient.format == 32 && Atom(e.xclient.data.l[1]) == TraySelection) {
        TBackendEvent out;
        out.Kind = TBackendEventKind::TrayAppeared;
        Post(out);
        return true;
    }
    // Events for a window whose icon has been destroyed find no entry and return false.
    auto it = TrayIcons.find(e.xany.window);
    if (it == TrayIcons.end())
        return false;
    it->second->Event(e);
    return true;
}
