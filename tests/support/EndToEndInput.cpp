/*
 * Drives the pointer and keys and reads the screen back over the one X connection that
 * X11TestInputDisplay returns. The left button, keys, auto-repeat and release go on to the X11Test
 * helpers, while motion and the right button are XTest requests made here. Without a display, the
 * functions that use it directly do nothing or return false or an empty vector.
 */
#include "tests/support/EndToEndInput.h"

#include "tests/support/X11TestInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

Display* InputDisplay() { return static_cast<Display*>(X11TestInputDisplay()); }

} // namespace

bool E2EInputAvailable() { return InputDisplay() != nullptr; }

void E2EPointerMoveTo(int AX, int AY)
{
    if (Display* d = InputDisplay()) {
        XTestFakeMotionEvent(d, DefaultScreen(d), AX, AY, CurrentTime);
        // Waits until the server has processed the motion, so that a button event sent next lands
        // at the new position.
        XSync(d, False);
    }
}

void E2EPointerButton(bool ADown) { X11TestLeftButton(ADown); }

void E2EPointerRightButton(bool ADown)
{
    if (Display* d = InputDisplay()) {
        XTestFakeButtonEvent(d, Button3, ADown ? True : False, CurrentTime);
        XSync(d, False);
    }
}

void E2EKey(unsigned AKeySym, bool ADown) { X11TestKey(AKeySym, ADown); }

void E2EKeyRepeat(bool AOn) { X11TestKeyRepeat(AOn); }

void E2EReleaseHeld() { X11TestReleaseHeld(); }

bool E2EWindowManagerTakesAltClick(unsigned long AWindow)
{
    Display* d = InputDisplay();
    if (!d || !AWindow)
        return false;
    // The same grab made here is refused (BadAccess) where another client
    // holds it.
    static bool refused;
    // Static because a handler without captures can reach it; it keeps its value between calls,
    // hence the reset.
    refused = false;
    // Errors of earlier requests arrive while the old handler is still installed, so they don't
    // count as a refusal.
    XSync(d, False);
    XErrorHandler old = XSetErrorHandler([](Display*, XErrorEvent* e) {
        refused |= e->error_code == BadAccess;
        return 0;
    });
    std::vector<Window> windows{Window(AWindow)};
    Window root, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // Climbs to the child of the root: a client inside a frame gives {client, frame}, an unframed
    // one just itself.
    for (Window w = Window(AWindow); XQueryTree(d, w, &root, &parent, &children, &count) && parent != root; w = parent) {
        if (children)
            XFree(children);
        children = nullptr;
        windows.push_back(parent);
    }
    if (children)
        XFree(children);
    for (Window w : windows) {
        XGrabButton(d, Button1, Mod1Mask, w, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None);
        // Errors arrive asynchronously; the round trip makes this grab's refusal visible before
        // the test below.
        XSync(d, False);
        if (refused)
            break;
        XUngrabButton(d, Button1, Mod1Mask, w);
    }
    XSync(d, False);
    XSetErrorHandler(old);
    return refused;
}

std::vector<uint32_t> E2EScreenRegion(int AX, int AY, int AWidth, int AHeight)
{
    std::vector<uint32_t> pixels;
    Display* d = InputDisplay();
    if (!d || AWidth <= 0 || AHeight <= 0)
        return pixels;
    XImage* image = XGetImage(d, DefaultRootWindow(d), AX, AY, unsigned(AWidth), unsigned(AHeight), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(size_t(AWidth) * size_t(AHeight));
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            pixels.push_back(uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
}
