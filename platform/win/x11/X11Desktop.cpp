// The bell, the compositing manager, system-wide hotkeys and window icons.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DC.h"
#include "platform/win/Hotkeys.h"
#include "platform/win/x11/X11Internal.h"
#include "platform/win/x11/X11Keys.h"

namespace {
// Serves the requests that concern the whole desktop, not one of our windows, by way of the root
// window and the server's own settings. GrabHotkey grabs a key on the root under each lock state,
// and HotkeyEvent turns the key events that come back into posted hotkeys. The globals here carry
// the server's verdict on those grabs from the Xlib error handler to GrabHotkey.
// ForeignWindowProcess looks for another program by window class, and AppendNetWmIcon turns a
// bitmap into the numbers of an icon property.
constexpr unsigned char RequestGrabKey = 33; // X_GrabKey of the core protocol


// What a grab request answered: Xlib reports errors to the handler only.
Display* gTrapDisplay = nullptr;
// Read only after the second XSync in GrabHotkey, when the errors of the grabs have come in.
bool gTrapped = false;
XErrorHandler gUntrapped = nullptr;

int TrapError(Display* dpy, XErrorEvent* e)
{
    // A failed grab is noted here and still passed on, so the earlier handler sees the same errors
    // as without the trap.
    if (dpy == gTrapDisplay && e->request_code == RequestGrabKey)
        gTrapped = true;
    return gUntrapped ? gUntrapped(dpy, e) : 0;
}

unsigned ModifierMask(UINT modifiers)
{
    unsigned mask = 0;
    if (modifiers & MOD_SHIFT)
        mask |= ShiftMask;
    if (modifiers & MOD_CONTROL)
        mask |= ControlMask;
    // HotkeyEvent reads these same bits back into MOD_ values, so a change to Mod1 or Mod4 must be
    // made in both places.
    if (modifiers & MOD_ALT)
        mask |= Mod1Mask;
    if (modifiers & MOD_WIN)
        mask |= Mod4Mask;
    return mask;
}

// The modifier bit a lock key sets (0 when no modifier holds the key).
unsigned LockMaskOf(Display* dpy, KeySym sym)
{
    // A keysym without a key gives code 0, which also fills the empty slots of the modifier map,
    // so the loop must not search for it.
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    XModifierKeymap* map = XGetModifierMapping(dpy);
    unsigned mask = 0;
    for (int m = 0; code && map && m < 8 && !mask; ++m)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[m * map->max_keypermod + k] == code) {
                // The row number is the modifier's bit: a key found in row 4 gives 1 << 4 = 16,
                // which is Mod2Mask.
                mask = 1u << m;
                break;
            }
    if (map)
        XFreeModifiermap(map);
    return mask;
}

// Every combination of the lock keys: a grab matches the exact state only.
std::vector<unsigned> LockCombinations(Display* dpy)
{
    std::vector<unsigned> masks{0};
    for (unsigned lock : {unsigned(LockMask), LockMaskOf(dpy, XK_Num_Lock), LockMaskOf(dpy, XK_Scroll_Lock)}) {
        // A lock without a modifier, or one that shares its bit with an earlier lock, adds no new
        // state.
        if (!lock || std::find(masks.begin(), masks.end(), lock) != masks.end())
            continue;
        // The size is fixed first because the loop appends to the same list. Each lock doubles it:
        // with Num Lock on Mod2, {0} becomes {0, 2} and then {0, 2, 16, 18}.
        const size_t n = masks.size();
        for (size_t i = 0; i < n; ++i)
            masks.push_back(masks[i] | lock);
    }
    return masks;
}
} // namespace

bool TX11Backend::Bell(DWORD frequency, DWORD durationMs)
{
    TGuard guard(*this);
    if (!frequency) {
        XBell(Dpy, 0);
        return true;
    }
    // Pitch and duration belong to the server and are shared by its clients, so they are put back.
    // Requests of one connection run in order, so the bell rings between the change and the
    // restore.
    XKeyboardState before;
    XGetKeyboardControl(Dpy, &before);
    XKeyboardControl tone{};
    // The protocol carries these as signed 16-bit numbers; 40000 is cut to 32767.
    tone.bell_pitch = int(std::min<DWORD>(frequency, 32767));
    tone.bell_duration = int(std::min<DWORD>(durationMs, 32767));
    XChangeKeyboardControl(Dpy, KBBellPitch | KBBellDuration, &tone);
    XBell(Dpy, 0);
    XKeyboardControl restore{};
    restore.bell_pitch = int(before.bell_pitch);
    restore.bell_duration = int(before.bell_duration);
    XChangeKeyboardControl(Dpy, KBBellPitch | KBBellDuration, &restore);
    return true;
}

namespace {

// A process id means something only on the machine that the window says it
// runs on (WM_CLIENT_MACHINE); a window without one may come from anywhere.
bool WindowOnThisHost(Display* display, Window w)
{
    // Zero fill and the byte held back keep the name terminated even when gethostname cuts it.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return false;
    XTextProperty machine{};
    if (!XGetWMClientMachine(display, w, &machine) || !machine.value)
        return false;
    const bool same = machine.format == 8 && std::string_view(reinterpret_cast<const char*>(machine.value),
                                                              machine.nitems) == std::string_view(host);
    XFree(machine.value);
    return same;
}

// Another user's program is never taken for ours.
bool ProcessOfThisUser(DWORD pid)
{
    struct stat info;
    // A process that has ended has no /proc entry, which gives false.
    return stat(("/proc/" + std::to_string(pid)).c_str(), &info) == 0 && info.st_uid == geteuid();
}

} // namespace

DWORD TX11Backend::ForeignWindowProcess(const UnicodeString& className)
{
    TGuard guard(*this);
    const std::string wanted = StringToUtf8(className);
    std::vector<Window> windows;
    const TX11Property clients = GetProperty(Root, XInternAtom(Dpy, "_NET_CLIENT_LIST", False));
    if (clients.Format == 32 && clients.Type == XA_WINDOW) {
        for (size_t i = 0; i < clients.Count(); ++i)
            windows.push_back(Window(clients.Long(i)));
    } else {
        // Without a client list, the direct children of the root are searched instead, and nothing
        // deeper.
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(Dpy, Root, &root, &parent, &children, &count)) {
            windows.assign(children, children + count);
            XFree(children);
        }
    }
    const DWORD self = DWORD(getpid());
    for (Window w : windows) {
        XClassHint hint{};
        if (!XGetClassHint(Dpy, w, &hint))
            continue;
        // Compared before the strings are freed, and against the class, not the instance name.
        const bool match = hint.res_class && wanted == hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (!match)
            continue;
        const TX11Property pid = GetProperty(w, A._NET_WM_PID);
        // A window of the right class that fails a test does not end the search; a later one may
        // still pass.
        if (pid.Format == 32 && pid.Count() == 1 && pid.Long(0) > 0 && DWORD(pid.Long(0)) != self &&
            WindowOnThisHost(Dpy, w) && ProcessOfThisUser(DWORD(pid.Long(0))))
            return DWORD(pid.Long(0));
    }
    return 0;
}

bool TX11Backend::Composited()
{
    TGuard guard(*this);
    return XGetSelectionOwner(Dpy, FCompositorSelection) != None;
}

bool TX11Backend::GrabHotkey(UINT modifiers, UINT virtualKey)
{
    TGuard guard(*this);
    const KeySym sym = X11KeySymOf(virtualKey);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(Dpy, sym);
    if (!code)
        return false;
    const unsigned mask = ModifierMask(modifiers);
    // Sends off earlier requests first, so that their errors reach the usual handler and not the
    // trap.
    XSync(Dpy, False);
    gTrapDisplay = Dpy;
    gTrapped = false;
    gUntrapped = XSetErrorHandler(TrapError);
    for (unsigned lock : LockCombinations(Dpy))
        XGrabKey(Dpy, code, mask | lock, Root, False, GrabModeAsync, GrabModeAsync);
    // XGrabKey has no reply, so this round trip is what makes gTrapped final.
    XSync(Dpy, False);
    XSetErrorHandler(gUntrapped);
    gTrapDisplay = nullptr;
    if (!gTrapped)
        return true;
    // Another program holds one of the combinations: give back the others.
    for (unsigned lock : LockCombinations(Dpy))
        XUngrabKey(Dpy, code, mask | lock, Root);
    // All or nothing: a hotkey that worked only with Num Lock off would count as refused.
    return false;
}

void TX11Backend::UngrabHotkey(UINT modifiers, UINT virtualKey)
{
    TGuard guard(*this);
    const KeySym sym = X11KeySymOf(virtualKey);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(Dpy, sym);
    if (!code)
        return;
    // Keycode and combinations are worked out anew, so the caller must pass the same pair as to
    // GrabHotkey.
    for (unsigned lock : LockCombinations(Dpy))
        XUngrabKey(Dpy, code, ModifierMask(modifiers) | lock, Root);
}

bool TX11Backend::HotkeyEvent(XKeyEvent& e)
{
    // False leaves the event to the caller; true means it is used up, even when nothing is posted,
    // as for a key release.
    if (e.window != Root)
        return false;
    LastTime = e.time;
    if (e.type != KeyPress)
        return true;
    // Index 0 is the symbol without Shift, so Shift+1 is looked up as 1.
    const KeySym base = XLookupKeysym(&e, 0);
    const UINT vk = MapX11Key(base, base, e.keycode).VirtualKey;
    if (!vk)
        return true;
    TBackendEvent out;
    out.Kind = TBackendEventKind::Hotkey;
    out.VirtualKey = vk;
    // Lock bits are left out, so the hotkey reads the same whichever of the grabbed combinations
    // matched.
    if (e.state & ShiftMask)
        out.Modifiers |= MOD_SHIFT;
    if (e.state & ControlMask)
        out.Modifiers |= MOD_CONTROL;
    if (e.state & Mod1Mask)
        out.Modifiers |= MOD_ALT;
    if (e.state & Mod4Mask)
        out.Modifiers |= MOD_WIN;
    Post(out);
    return true;
}

// Appends width, height and then the pixels from the top row down, one long each as Xlib wants
// 32-bit items. An unusable icon leaves the list as it was.
void AppendNetWmIcon(HICON icon, std::vector<long>& items)
{
    DIBSECTION dib{};
    if (!icon || GetObject(HBITMAP(icon), sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits ||
        dib.dsBm.bmBitsPixel != 32)
        return;
    const int width = dib.dsBm.bmWidth, height = std::abs(int(dib.dsBmih.biHeight));
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024)
        return;
    const bool bottomUp = dib.dsBmih.biHeight > 0;
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    items.push_back(width);
    items.push_back(height);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up bitmap of height 32, y = 0 reads stored row 31. Rows of 32-bit pixels
        // have no padding, so the width is the stride.
        const uint32_t* row = bits + size_t(bottomUp ? height - 1 - y : y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            // Premultiplied BGRA in memory is 0xAARRGGBB; the property wants it straight.
            const uint32_t p = row[x], a = p >> 24;
            // Also keeps the division below from dividing by zero.
            if (a == 0) {
                items.push_back(0);
                continue;
            }
            // Undoes the premultiplication with rounding: c = 64 at a = 128 gives (16320 + 64) /
            // 128 = 128. The limit of 255 catches colours larger than their alpha.
            auto straight = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            items.push_back(long((a << 24) | (straight((p >> 16) & 0xFF) << 16) | (straight((p >> 8) & 0xFF) << 8) |
                                 straight(p & 0xFF)));
        }
    }
}
