#pragma once
// The on-screen back end: top-level windows on an X display through Xlib
// (XShape, XRender's ARGB visual, XRandR, XFixes, XIM, XDND). See
// docs/windowing.md, "X11 back end".
//
// Its unit registers the back end under the name "x11"; the connection opens
// when the window layer first asks for the back end (on the main thread),
// which then joins the main thread's poll() through SetMessageSource.
#include "platform/classes/Units.h"
#include "platform/win/Window.h"

extern const TUnit X11Unit;

// The X window that shows a top-level window; 0 when it has none or the back
// end in use is another one.
unsigned long X11WindowOf(HWND wnd);

// True while a window manager runs on the display; false for another back end.
bool X11WindowManagerRuns();
