/*
 * Opens a fresh connection for each call, fetches a 1 x 1 image of the root window and keeps its
 * low 24 bits.
 */
#include "tests/support/ScreenPixel.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

uint32_t ScreenPixel(int AX, int AY)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    uint32_t pixel = 0;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), AX, AY, 1, 1, AllPlanes, ZPixmap)) {
        pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixel;
}
