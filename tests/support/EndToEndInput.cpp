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
        XSync(d, False);
    }
}

void E2EPointerButton(bool ADown)
{
    if (Display* d = InputDisplay()) {
        XTestFakeButtonEvent(d, Button1, ADown ? True : False, CurrentTime);
        XSync(d, False);
    }
}

void E2EPointerRightButton(bool ADown)
{
    if (Display* d = InputDisplay()) {
        XTestFakeButtonEvent(d, Button3, ADown ? True : False, CurrentTime);
        XSync(d, False);
    }
}

void E2EKey(unsigned AKeySym, bool ADown) { X11TestKey(AKeySym, ADown); }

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
