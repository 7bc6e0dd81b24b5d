// Another program's top-level window for the player lookup's test: maps a
// window whose WM_CLASS class is argv[1] and whose _NET_WM_PID is this
// process, on the machine argv[2] (default: this host), prints "ready" and
// waits to be ended.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>

namespace {
// True once a running window manager lists w among its clients, or at once
// without one: the lookup reads that list whenever it exists.
bool ListedByWindowManager(Display* display, Window w)
{
    const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) != Success || type != XA_WINDOW || format != 32) {
        if (data)
            XFree(data);
        return true;
    }
    bool found = false;
    const auto* windows = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; i < count && !found; ++i)
        found = windows[i] == w;
    XFree(data);
    return found;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    char name[] = "player";
    XClassHint hint{name, argv[1]};
    XSetClassHint(display, w, &hint);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    char* machine = argc == 3 ? argv[2] : host;
    XTextProperty text{};
    XStringListToTextProperty(&machine, 1, &text);
    XSetWMClientMachine(display, w, &text);
    XFree(text.value);
    const long pid = getpid();
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XMapWindow(display, w);
    XSync(display, False);
    // A window manager manages the window a little later; ready means found.
    for (int i = 0; i < 200 && !ListedByWindowManager(display, w); ++i)
        usleep(10000);
    std::printf("ready\n");
    std::fflush(stdout);
    pause();
    return 0;
}
