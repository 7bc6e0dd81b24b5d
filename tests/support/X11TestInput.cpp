/*
 * Sends fake key, motion and button events over one connection that is opened on first use, and
 * remembers what is still pressed so that X11TestReleaseHeld can let it go. The input calls do
 * nothing when there is no connection. Tracked keys go through FakeKey, which updates GHeldKeys
 * with each event, and X11TestLeftButton does the same for GButtonHeld.
 */
#include "tests/support/X11TestInput.h"

#include <set>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

Display* InputDisplay() { return static_cast<Display*>(X11TestInputDisplay()); }

// What is pressed here and not released yet.
std::set<KeyCode> GHeldKeys;
bool GButtonHeld = false;

void FakeKey(Display* ADisplay, KeyCode ACode, bool ADown)
{
    // XSync returns only after the server has processed the event, so the key's new state is in
    // force before the test goes on over another connection.
    XTestFakeKeyEvent(ADisplay, ACode, ADown ? True : False, CurrentTime);
    XSync(ADisplay, False);
    if (ADown)
        GHeldKeys.insert(ACode);
    else
        GHeldKeys.erase(ACode);
}

// Every key the server shows down, released.
void ReleaseKeysDown(Display* ADisplay)
{
    char keys[32];
    XQueryKeymap(ADisplay, keys);
    // X keycodes start at 8 and the map holds one bit for each: code 38 is bit 6 of byte 4. The
    // releases bypass FakeKey, as these keys were not recorded in GHeldKeys.
    for (int code = 8; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8)))
            XTestFakeKeyEvent(ADisplay, unsigned(code), False, CurrentTime);
    XSync(ADisplay, False);
}

} // namespace

void* X11TestInputDisplay()
{
    // The initialiser runs once, so a failed open is remembered as null and not tried again.
    static Display* display = [] {
        Display* d = XOpenDisplay(nullptr);
        int event, error, major, minor;
        if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
            XCloseDisplay(d);
            d = nullptr;
        }
        // Tests press and release every key themselves; on a busy machine a
        // release can come late, and the server's auto-repeat would add
        // presses of its own.
        if (d) {
            XAutoRepeatOff(d);
            ReleaseKeysDown(d);
        }
        return d;
    }();
    return display;
}

void X11TestKey(unsigned AKeySym, bool ADown)
{
    if (Display* d = InputDisplay())
        FakeKey(d, XKeysymToKeycode(d, KeySym(AKeySym)), ADown);
}

void X11TestPressKey(unsigned AKeySym)
{
    X11TestKey(AKeySym, true);
    X11TestKey(AKeySym, false);
}

void X11TestTypeCharacter(char ACharacter)
{
    Display* d = InputDisplay();
    if (!d)
        return;
    // Printable ASCII characters are their own keysyms.
    const KeySym symbol = KeySym(static_cast<unsigned char>(ACharacter));
    const KeyCode code = XKeysymToKeycode(d, symbol);
    // No key on the current layout types this character, so it is skipped without an error.
    if (!code)
        return;
    // Group 0, level 0 is what the key types without Shift. On a US layout "a" matches it and goes
    // out plain, while "A" has the same key, differs from the "a" found there and gets Shift.
    const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != symbol;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    if (shifted)
        FakeKey(d, shift, true);
    FakeKey(d, code, true);
    FakeKey(d, code, false);
    if (shifted)
        FakeKey(d, shift, false);
}

void X11TestTypeText(std::string_view AText)
{
    for (char c : AText)
        X11TestTypeCharacter(c);
}

void X11TestMoveTo(int AX, int AY)
{
    Display* d = InputDisplay();
    if (!d)
        return;
    XTestFakeMotionEvent(d, DefaultScreen(d), AX, AY, CurrentTime);
    XSync(d, False);
}

void X11TestClickAt(int AX, int AY)
{
    Display* d = InputDisplay();
    if (!d)
        return;
    // The motion has to come before the press, since a button event carries no position and acts
    // where the pointer is.
    XTestFakeMotionEvent(d, DefaultScreen(d), AX, AY, CurrentTime);
    XTestFakeButtonEvent(d, Button1, True, CurrentTime);
    XTestFakeButtonEvent(d, Button1, False, CurrentTime);
    XSync(d, False);
}

void X11TestLeftButton(bool ADown)
{
    Display* d = InputDisplay();
    if (!d)
        return;
    XTestFakeButtonEvent(d, Button1, ADown ? True : False, CurrentTime);
    XSync(d, False);
    GButtonHeld = ADown;
}

void X11TestReleaseHeld()
{
    Display* d = InputDisplay();
    if (!d)
        return;
    if (GButtonHeld)
        X11TestLeftButton(false);
    // FakeKey erases the code it releases, so each round takes the first element afresh instead of
    // keeping an iterator, and the loop ends with the set empty.
    while (!GHeldKeys.empty())
        FakeKey(d, *GHeldKeys.begin(), false);
    X11TestKeyRepeat(false);
}

void X11TestKeyRepeat(bool AOn)
{
    if (Display* d = InputDisplay()) {
        if (AOn)
            XAutoRepeatOn(d);
        else
            XAutoRepeatOff(d);
        XFlush(d);
    }
}
