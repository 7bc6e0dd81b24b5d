/*
 * Turns back-end events into window messages and keeps the key, pointer and click state that goes
 * with them. PeekWindowSystem hands out queued input first, then handles one back-end event on the
 * main thread, and looks for painting last. HandleBackendEvent passes mouse and key events to
 * handlers that choose a target window and queue the message through Deliver. There are two key
 * tables: gAsyncKeys changes in NoteBackendEvent, InputState().Keys when the event is handled, so
 * GetAsyncKeyState can run ahead of GetKeyState. TranslateMessage depends on the key-down that was
 * last removed from the queue.
 */
#include "platform/win/Input.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/classes/Threads.h"
#include "platform/win/Cursors.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/WindowSystem.h"

namespace {
// Not freed, so key state can still be read while static objects are destroyed at exit.
std::mutex& AsyncLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

Byte gAsyncKeys[256] = {}; // as the back end reports the input; under AsyncLock
// Both coordinates share one atomic so that a reader cannot get x from one event and y from
// another. A negative x of -5 is stored as 0xFFFFFFFB and turns back into -5 in LastPointerPos.
std::atomic<std::uint64_t> gPointer{0}; // the last pointer position, x in the low half

bool IsToggleKey(UINT vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

// The left or right key that a generic modifier stands for.
UINT SideKey(UINT vk, bool extended)
{
    switch (vk) {
    case VK_SHIFT: return extended ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    // 0 tells SetKey that there is no second table entry to change.
    default: return 0;
    }
}

UINT GenericKey(UINT vk)
{
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

// Changes the generic entry and the sided one together, whichever of them the event names.
// VK_LCONTROL sets VK_CONTROL and VK_LCONTROL; VK_CONTROL with extended set gives VK_CONTROL and
// VK_RCONTROL. An ordinary key has no side and changes one entry.
void SetKey(Byte* keys, UINT vk, bool extended, bool down)
{
    vk &= 0xFF;
    const UINT generic = GenericKey(vk);
    const UINT side = vk != generic ? vk : SideKey(vk, extended);
    for (UINT k : {generic, side}) {
        if (!k)
            continue;
        // The toggle bit flips only when the key goes from up to down, so auto-repeat does not
        // switch Caps Lock back and forth. The test must come before the down bit is set below.
        if (down && !(keys[k] & 0x80) && IsToggleKey(k))
            keys[k] ^= 0x01;
        keys[k] = Byte(down ? keys[k] | 0x80 : keys[k] & ~0x80);
    }
}

UINT ButtonKey(TPointerButton b)
{
    switch (b) {
    case TPointerButton::Left: return VK_LBUTTON;
    case TPointerButton::Right: return VK_RBUTTON;
    case TPointerButton::Middle: return VK_MBUTTON;
    case TPointerButton::X1: return VK_XBUTTON1;
    case TPointerButton::X2: return VK_XBUTTON2;
    }
    return VK_LBUTTON;
}

void NoteAsync(const TBackendEvent& e)
{
    std::lock_guard guard(AsyncLock());
    switch (e.Kind) {
    case TBackendEventKind::ButtonDown:
    case TBackendEventKind::ButtonUp:
        SetKey(gAsyncKeys, ButtonKey(e.Button), false, e.Kind == TBackendEventKind::ButtonDown);
        break;
    case TBackendEventKind::KeyDown:
    case TBackendEventKind::KeyUp:
        SetKey(gAsyncKeys, e.VirtualKey, e.Extended, e.Kind == TBackendEventKind::KeyDown);
        break;
    default: break;
    }
}

// Callers update the table first, so a button's press message includes its own flag and its
// release message does not.
WPARAM MouseKeys(const Byte* keys)
{
    WPARAM flags = 0;
    if (keys[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    if (keys[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (keys[VK_XBUTTON1] & 0x80)
        flags |= MK_XBUTTON1;
    if (keys[VK_XBUTTON2] & 0x80)
        flags |= MK_XBUTTON2;
    return flags;
}

// Keeps the low 16 bits of each coordinate: (-5, 10) becomes 0x000AFFFB. A receiver must read the
// words as signed, since screens left of or above the main one have negative coordinates.
LPARAM PackPoint(POINT p) { return MAKELPARAM(WORD(p.x), WORD(p.y)); }

// Button message numbers: down, up and double click follow each other.
UINT ButtonBase(TPointerButton b, bool client)
{
    switch (b) {
    case TPointerButton::Left: return client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN;
    case TPointerButton::Right: return client ? WM_RBUTTONDOWN : WM_NCRBUTTONDOWN;
    case TPointerButton::Middle: return client ? WM_MBUTTONDOWN : WM_NCMBUTTONDOWN;
    default: return client ? WM_XBUTTONDOWN : WM_NCXBUTTONDOWN;
    }
}

// Hands a message to the thread of its window: into this thread's input, or
// posted to another thread. Mouse moves that follow each other unread merge.
void Deliver(TThreadQueue& queue, TInputMessage message)
{
    // The window may have been destroyed while the event was being handled; its message is then
    // dropped.
    auto wnd = Lookup(message.Msg.hwnd);
    if (!wnd)
        return;
    // queue.Input is used here without a lock, so a window of another thread is reached through
    // PostMessage.
    if (wnd->ThreadId != queue.ThreadId) {
        PostMessage(message.Msg.hwnd, message.Msg.message, message.Msg.wParam, message.Msg.lParam);
        return;
    }
    // Only the newest entry is compared, so a move is not merged across a click or key that came
    // between. A change of buttons or modifiers in wParam also keeps both moves.
    if (message.Msg.message == WM_MOUSEMOVE && !queue.Input.empty()) {
        MSG& last = queue.Input.back().Msg;
        if (last.message == WM_MOUSEMOVE && last.hwnd == message.Msg.hwnd && last.wParam == message.Msg.wParam) {
            last = message.Msg;
            return;
        }
    }
    queue.Input.push_back(std::move(message));
}

// The window under a screen point and its hit code; 0 over nothing.
std::pair<HWND, LRESULT> HitTest(POINT p)
{
    // A window that answers HTTRANSPARENT passes the point to the next candidate. Each candidate
    // is checked again because the handlers run by SendMessage may have destroyed it.
    for (HWND candidate : WindowsUnderPoint(p)) {
        if (!IsWindow(candidate))
            continue;
        const LRESULT hit = SendMessage(candidate, WM_NCHITTEST, 0, PackPoint(p));
        if (hit != HTTRANSPARENT)
            return {candidate, hit};
    }
    return {0, HTNOWHERE};
}

// A disabled ancestor disables its children too. A window that no longer exists counts as
// disabled, so the caller stops.
bool DisabledForMouse(HWND handle)
{
    auto wnd = Lookup(handle);
    if (!wnd)
        return true;
    TWindowGuard lock(WindowLock());
    for (TWnd* w = wnd.get(); w; w = w->ParentWnd)
        if (StyleOf(*w) & WS_DISABLED)
            return true;
    return false;
}

// Works in short locked steps, with the lock released between them, because SendMessage runs
// window procedures that may change the capture, the active window or the target itself. State is
// therefore read again after such calls instead of being carried over.
void HandleMouse(TThreadQueue& queue, const TBackendEvent& e)
{
    using K = TBackendEventKind;
    const bool down = e.Kind == K::ButtonDown;
    const bool wheel = e.Kind == K::Wheel || e.Kind == K::HWheel;
    HWND capture;
    {
        TWindowGuard lock(WindowLock());
        // The key table is updated before any early return, so GetKeyState stays right even when
        // the click reaches no window.
        if (e.Kind == K::ButtonDown || e.Kind == K::ButtonUp)
            SetKey(InputState().Keys, ButtonKey(e.Button), false, down);
        capture = InputState().Capture;
        if (!IsWindow(capture))
            capture = InputState().Capture = 0;
    }
    bool tracking;
    {
        TWindowGuard lock(WindowLock());
        tracking = InputState().Tracked != 0;
    }
    // Under capture the window beneath matters only to mouse tracking.
    const auto [under, underHit] = capture && !tracking ? std::pair<HWND, LRESULT>{0, HTNOWHERE} : HitTest(e.Point);
    HWND leave = 0;
    {
        TWindowGuard lock(WindowLock());
        TInputState& s = InputState();
        s.Pointer = under;
        s.PointerHit = underHit;
        // Leaving the client area for the window's own frame counts as leaving. Tracked is
        // cleared, so the window gets one WM_MOUSELEAVE for each tracking request and must ask
        // again.
        if (s.Tracked && (s.Tracked != under || underHit != HTCLIENT)) {
            leave = s.Tracked;
            s.Tracked = 0;
        }
    }
    if (leave)
        PostMessage(leave, WM_MOUSELEAVE, 0, 0);
    // A captured window gets client messages even when the pointer is outside it, with client
    // coordinates that may be negative.
    const HWND target = capture ? capture : under;
    const LRESULT hit = capture ? HTCLIENT : underHit;
    if (!target)
        return;
    const bool client = hit == HTCLIENT;
    // Button messages are computed from the press: WM_LBUTTONDOWN (0x0201) plus 1 is WM_LBUTTONUP,
    // and plus 2, added further down, is WM_LBUTTONDBLCLK.
    UINT msg;
    if (e.Kind == K::MouseMove)
        msg = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    else if (wheel)
        msg = e.Kind == K::Wheel ? WM_MOUSEWHEEL : WM_MOUSEHWHEEL;
    else
        msg = ButtonBase(e.Button, client) + (down ? 0 : 1);

    // A disabled window gets no mouse message. It still gets WM_SETCURSOR with HTERROR and the
    // message number, which lets it react to a click, for instance by pointing to the dialog that
    // blocks it.
    if (DisabledForMouse(target)) {
        if (!capture && !wheel)
            SendMessage(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(WORD(HTERROR), WORD(msg)));
        return;
    }
    if (!capture && !wheel) {
        SendMessage(target, WM_SETCURSOR, WPARAM(target), MAKELPARAM(WORD(hit), WORD(msg)));
        // The WM_SETCURSOR handler may have destroyed the target.
        if (!IsWindow(target))
            return;
    }
    if (down) {
        bool eat = false;
        HWND root = GetAncestor(target, GA_ROOT);
        auto rootWnd = Lookup(root);
        bool inactive;
        {
            TWindowGuard lock(WindowLock());
            inactive = InputState().Active != root || !InputState().AppActive;
        }
        // The question is asked only when the click would change the activation: the root window
        // is not the active one, or the whole program is inactive.
        if (rootWnd && inactive && !(ExStyleOf(*rootWnd) & WS_EX_NOACTIVATE)) {
            const LRESULT answer =
                SendMessage(target, WM_MOUSEACTIVATE, WPARAM(root), MAKELPARAM(WORD(hit), WORD(msg)));
            // Activating and swallowing the click are decided separately. Anything but the two
            // no-activate answers activates, an unhandled 0 included; either of the "eat" answers
            // ends the click here.
            if (answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT)
                Activate(root, WA_CLICKACTIVE, false);
            eat = answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT;
        }
        if (eat || !IsWindow(target))
            return;
        // Double clicks.
        auto wnd = Lookup(target);
        TWindowGuard lock(WindowLock());
        TInputState& s = InputState();
        // Clicks on the frame can always be double; in the client area the window class must ask
        // for it with CS_DBLCLKS.
        const bool dblClks = !client || (wnd->Class->Style & CS_DBLCLKS);
        // The second press must hit the same window with the same button, in time and near the
        // first. With a width of 4 the limit is 4 / 2 = 2 pixels to either side. ClickWasDouble
        // makes a quick third press a plain one, so four fast presses give down, double, down,
        // double.
        if (dblClks && s.ClickWnd == target && s.ClickButton == e.Button && !s.ClickWasDouble &&
            e.Time - s.ClickTime <= GetDoubleClickTime() &&
            std::abs(e.Point.x - s.ClickPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
            std::abs(e.Point.y - s.ClickPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
            msg += 2;
            s.ClickWasDouble = true;
        } else {
            s.ClickWasDouble = false;
        }
        s.ClickWnd = target;
        s.ClickButton = e.Button;
        s.ClickTime = e.Time;
        s.ClickPos = e.Point;
    }
    TInputMessage m;
    m.Msg.hwnd = target;
    m.Msg.message = msg;
    m.Msg.time = DWORD(e.Time);
    m.Msg.pt = e.Point;
    WPARAM keys;
    {
        TWindowGuard lock(WindowLock());
        keys = MouseKeys(InputState().Keys);
    }
    const WORD xbutton = e.Button == TPointerButton::X1 ? XBUTTON1 : XBUTTON2;
    // The comparison needs X1 and X2 to come after the other buttons in the enum. Moves and wheel
    // turns are excluded because their Button has no meaning here.
    const bool xmsg = !wheel && e.Kind != K::MouseMove && e.Button >= TPointerButton::X1;
    // The wheel goes to the captured window or the one under the pointer, not to the focus, and
    // its position stays in screen coordinates. A delta of -120 becomes 0xFF88 in the high word.
    if (wheel) {
        m.Msg.wParam = MAKEWPARAM(WORD(keys), WORD(std::int16_t(e.Delta)));
        m.Msg.lParam = PackPoint(e.Point);
    } else if (client) {
        POINT p = e.Point;
        ScreenToClient(target, &p);
        m.Msg.wParam = xmsg ? MAKEWPARAM(WORD(keys), xbutton) : keys;
        m.Msg.lParam = PackPoint(p);
    } else {
        // Frame messages carry the hit code where client messages carry the key flags, and screen
        // coordinates instead of client ones.
        m.Msg.wParam = xmsg ? MAKEWPARAM(WORD(hit), xbutton) : WPARAM(hit);
        m.Msg.lParam = PackPoint(e.Point);
    }
    Deliver(queue, std::move(m));
}

// Chooses the target and builds the message under the lock, then delivers it after the lock is
// released. Keys go to the focus window, or to the active window as system keys when there is no
// focus.
void HandleKey(TThreadQueue& queue, const TBackendEvent& e)
{
    using K = TBackendEventKind;
    TInputMessage m;
    {
        TWindowGuard lock(WindowLock());
        TInputState& s = InputState();
        // Messages name the generic key, so left and right Ctrl both arrive as VK_CONTROL and
        // differ in the extended bit of lParam.
        const UINT vk = GenericKey(e.VirtualKey & 0xFF);
        // Both states are read before SetKey changes them: the release of Alt must still count as
        // an Alt key, and lParam reports whether the key was already down.
        const bool altBefore = s.Keys[VK_MENU] & 0x80;
        const bool wasDown = s.Keys[vk] & 0x80;
        if (e.Kind == K::KeyDown || e.Kind == K::KeyUp) {
            SetKey(s.Keys, e.VirtualKey, e.Extended, e.Kind == K::KeyDown);
            // One press acts on one window: a Return that closed a dialog,
            // still held as the next one opens, must not answer that one too.
            if (s.HeldForEarlierWindow[vk]) {
                // The mark lasts through auto-repeat and is cleared by the release, and both are
                // swallowed. A key-down with the key up before is a new press: it clears the mark
                // and goes on to the window.
                s.HeldForEarlierWindow[vk] = e.Kind == K::KeyDown && wasDown;
                if (wasDown)
                    return;
            }
        }
        HWND target = s.Focus;
        bool system = false;
        if (!IsWindow(target)) {
            // While the program is inactive, no window gets the key.
            target = IsWindow(s.Active) && s.AppActive ? s.Active : 0;
            system = true;
        }
        if (!target)
            return;
        m.Msg.hwnd = target;
        m.Msg.time = DWORD(e.Time);
        m.Msg.pt = e.Point;
        if (e.Kind == K::Text) {
            // Committed text comes one WM_CHAR per UTF-16 unit; the rest follow as posted messages.
            if (e.Text.empty())
                return;
            m.Msg.message = WM_CHAR;
            // For the text "ab", wParam is 'a' and "b" waits in m.Text until the lock is released.
            m.Msg.wParam = e.Text[0];
            m.Msg.lParam = 1;
            m.Text = e.Text.substr(1);
        } else {
            const bool ctrl = s.Keys[VK_CONTROL] & 0x80;
            // Alt's own press counts as Alt because the table is already updated; its release does
            // because altBefore is used. Both then become system messages. Ctrl held with Alt
            // keeps a key ordinary, so AltGr characters are not taken for menu keys.
            const bool alt = e.Kind == K::KeyDown ? bool(s.Keys[VK_MENU] & 0x80) : altBefore;
            system = system || (alt && !ctrl) || vk == VK_F10;
            const bool up = e.Kind == K::KeyUp;
            // Bit 30 says the key was down before and bit 31 marks a release. Scan code 0x1E gives
            // 0x001E0001 on the first press, 0x401E0001 on a repeat and 0xC01E0001 on release. The
            // repeat count stays 1, since repeats are not merged.
            DWORD flags = 1 | ((e.ScanCode & 0xFF) << 16) | (e.Extended ? 1u << 24 : 0) | (alt ? 1u << 29 : 0) |
                          (up || wasDown ? 1u << 30 : 0) | (up ? 1u << 31 : 0);
            m.Msg.message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
            m.Msg.wParam = vk;
            m.Msg.lParam = LPARAM(DWORD(flags));
            // The characters of a key-down travel with it and become WM_CHAR only if the program
            // calls TranslateMessage.
            if (!up)
                m.Text = e.Text;
        }
    }
    // Only committed text is split here. A key-down with text has another message number and goes
    // on whole.
    if (m.Msg.message == WM_CHAR && !m.Text.empty()) {
        const UnicodeString rest = std::move(m.Text);
        m.Text.clear();
        Deliver(queue, m);
        for (char16_t c : rest)
            Deliver(queue, TInputMessage{MSG{m.Msg.hwnd, WM_CHAR, WPARAM(c), 1, m.Msg.time, m.Msg.pt}, {}});
        return;
    }
    Deliver(queue, std::move(m));
}

// A handed-out key-down is remembered for TranslateMessage.
void NoteTaken(const TInputMessage& m)
{
    // PeekWindowSystem calls this only on removal, so a mere peek does not replace the remembered
    // key-down.
    if (m.Msg.message != WM_KEYDOWN && m.Msg.message != WM_SYSKEYDOWN)
        return;
    TWindowGuard lock(WindowLock());
    InputState().KeyDown = m.Msg;
    InputState().KeyText = m.Text;
}
} // namespace

void HandleBackendEvent(TThreadQueue& queue, const TBackendEvent& e)
{
    using K = TBackendEventKind;
    // The position is stored before the kind is looked at, so an event of any kind must carry a
    // valid Point.
    gPointer.store(std::uint64_t(DWORD(e.Point.x)) | (std::uint64_t(DWORD(e.Point.y)) << 32));
    switch (e.Kind) {
    case K::MouseMove:
    case K::ButtonDown:
    case K::ButtonUp:
    case K::Wheel:
    case K::HWheel: HandleMouse(queue, e); break;
    // The pointer is over none of our windows now. Clearing Pointer makes a later TrackMouseEvent
    // report the leave at once instead of waiting for one.
    case K::PointerLeft: {
        HWND leave;
        {
            TWindowGuard lock(WindowLock());
            leave = InputState().Tracked;
            InputState().Tracked = 0;
            InputState().Pointer = 0;
        }
        if (leave)
            PostMessage(leave, WM_MOUSELEAVE, 0, 0);
        break;
    }
    case K::KeyDown:
    case K::KeyUp:
    case K::Text: HandleKey(queue, e); break;
    case K::Activated:
        if (IsWindow(e.Wnd))
            ActivateFromBackend(e.Wnd);
        break;
    case K::Deactivated: Activate(0, WA_INACTIVE, true); break;
    case K::CloseRequest:
        // Closing comes as SC_CLOSE rather than WM_CLOSE, so the window can treat it like the
        // command from its system menu.
        if (IsWindow(e.Wnd))
            Deliver(queue, TInputMessage{MSG{e.Wnd, WM_SYSCOMMAND, SC_CLOSE, 0, DWORD(e.Time), e.Point}, {}});
        break;
    case K::Moved: {
        // A place given in a state the window has left since (restored while
        // the maximized place was on its way) is no longer its place.
        const TNativeState now = IsIconic(e.Wnd)   ? TNativeState::Minimized
                                 : IsZoomed(e.Wnd) ? TNativeState::Maximized
                                                   : TNativeState::Normal;
        if (now == e.State)
            SetWindowPos(e.Wnd, 0, e.Rect.left, e.Rect.top, e.Rect.right - e.Rect.left,
                         e.Rect.bottom - e.Rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    }
    case K::StateChanged:
        // Minimized and normal use the show commands that leave the activation alone.
        ShowWindow(e.Wnd, e.State == TNativeState::Minimized   ? SW_SHOWMINNOACTIVE
                          : e.State == TNativeState::Maximized ? SW_SHOWMAXIMIZED
                                                               : SW_SHOWNOACTIVATE);
        break;
    case K::Exposed:
        if (auto wnd = Lookup(e.Wnd)) {
            TWindowGuard lock(WindowLock());
            PresentLocked(RootOf(*wnd), e.Rect);
        }
        break;
    case K::MonitorsChanged: MonitorsChanged(); break;
    case K::CompositionChanged: CompositionChanged(); break;
    case K::Hotkey: HotkeyPressed(e.Modifiers, e.VirtualKey); break;
    case K::TrayMouse: TrayIconMouse(e.Wnd, e.Id, e.Message); break;
    case K::TrayAppeared: TrayAppeared(); break;
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp: HandleTouch(queue, e); break;
    }
}

// Returns true with a message, or false with again set when an event was handled and the caller
// should look through its queues once more. At most one event is handled per call, so the messages
// it caused can be taken before the next event.
bool PeekWindowSystem(TThreadQueue& queue, MSG& msg, const TMessageFilter& filter, bool remove, bool& again)
{
    again = false;
    // Entries that do not match the filter stay where they are, so their order holds for a later
    // call.
    for (auto it = queue.Input.begin(); it != queue.Input.end(); ++it)
        if (filter.Matches(it->Msg.hwnd, it->Msg.message)) {
            msg = it->Msg;
            if (remove) {
                // The entry is moved out before the erase, because NoteTaken still needs its text.
                const TInputMessage taken = std::move(*it);
                queue.Input.erase(it);
                NoteTaken(taken);
            }
            return true;
        }
    // An event's handling sends messages (a click activates its window)
    // whose handlers may peek: the next event waits, or its input would
    // land ahead of this one's.
    static bool handling = false;
    TBackendEvent event;
    // Only the main thread takes back-end events. A nested call made during the handling skips
    // this step and can still find a paint message.
    if (!handling && queue.ThreadId == MainThreadID() && TakeBackendEvent(event)) {
        handling = true;
        // Without the reset on an exception, no further event would ever be handled.
        try {
            HandleBackendEvent(queue, event);
        } catch (...) {
            handling = false;
            throw;
        }
        handling = false;
        again = true; // its messages may be input or posted ones
        return false;
    }
    // Painting is offered only when there was neither matching input nor an event to handle, so
    // several changes can end in one repaint.
    if (!FindPaint(queue, msg, filter))
        return false;
    msg.pt = LastPointerPos();
    return true;
}

// Looks in the same places as PeekWindowSystem without taking anything. A waiting back-end event
// counts whatever the filter says, since its messages are not known before it is handled.
bool HasWindowSystemMessages(TThreadQueue& queue, const TMessageFilter& filter)
{
    for (const TInputMessage& m : queue.Input)
        if (filter.Matches(m.Msg.hwnd, m.Msg.message))
            return true;
    if (queue.ThreadId == MainThreadID() && HasBackendEvents())
        return true;
    MSG msg;
    return FindPaint(queue, msg, filter);
}

bool HasWindowSystemContents(TThreadQueue& queue, DWORD mask)
{
    if ((mask & QS_INPUT) &&
        (!queue.Input.empty() || (queue.ThreadId == MainThreadID() && HasBackendEvents())))
        return true;
    return (mask & QS_PAINT) && queue.PaintPending.load() > 0;
}

// Sends WM_NCHITTEST to the candidates, so window procedures run during this call and the window
// lock should not be held.
HWND MouseWindowAt(POINT screen) { return HitTest(screen).first; }

void DeliverInput(TThreadQueue& queue, const MSG& msg) { Deliver(queue, TInputMessage{msg, {}}); }

POINT LastPointerPos()
{
    const std::uint64_t packed = gPointer.load();
    return POINT{LONG(DWORD(packed)), LONG(DWORD(packed >> 32))};
}

void NoteBackendEvent(const TBackendEvent& event) { NoteAsync(event); }

// Tracks one window at a time, and only for leaving; a request without TME_LEAVE or TME_QUERY
// succeeds and changes nothing.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track)
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
        errno = EINVAL;
        return 0;
    }
    TInputState& s = InputState();
    if (track->dwFlags & TME_QUERY) {
        TWindowGuard lock(WindowLock());
        track->dwFlags = s.Tracked ? TME_LEAVE : 0;
        track->hwndTrack = s.Tracked;
        return 1;
    }
    if (!IsWindow(track->hwndTrack)) {
        errno = EINVAL;
        return 0;
    }
    if (!(track->dwFlags & TME_LEAVE))
        return 1;
    bool leaveNow = false;
    {
        TWindowGuard lock(WindowLock());
        if (track->dwFlags & TME_CANCEL) {
            // A cancel from one window must not end the tracking of another.
            if (s.Tracked == track->hwndTrack)
                s.Tracked = 0;
            return 1;
        }
        // If the pointer is already outside the client area, no later event would show it leaving,
        // so the message is posted right away.
        if (s.Pointer == track->hwndTrack && s.PointerHit == HTCLIENT)
            s.Tracked = track->hwndTrack;
        else
            leaveNow = true;
    }
    if (leaveNow)
        PostMessage(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return 1;
}

// The down bit moves to the sign bit, so a result below zero means held. Caps Lock held down and
// switched on gives 0x8001.
std::int16_t GetKeyState(int virtualKey)
{
    TWindowGuard lock(WindowLock());
    const Byte k = InputState().Keys[virtualKey & 0xFF];
    return std::int16_t(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reports only whether the key is down now; the low bit is not used for presses since the last
// call.
std::int16_t GetAsyncKeyState(int virtualKey)
{
    std::lock_guard guard(AsyncLock());
    return (gAsyncKeys[virtualKey & 0xFF] & 0x80) ? std::int16_t(0x8000) : 0;
}

BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL)
{
    if (!attach || !attachTo || attach == attachTo) {
        errno = EINVAL;
        return 0;
    }
    return 1;
}

// Asks the back end for the present position, while LastPointerPos gives that of the last handled
// event.
BOOL GetCursorPos(POINT* point)
{
    if (!point) {
        errno = EINVAL;
        return 0;
    }
    TWindowGuard lock(WindowLock());
    return WindowBackend().QueryPointer(*point) ? 1 : 0;
}

BOOL SetCursorPos(int x, int y)
{
    TWindowGuard lock(WindowLock());
    WindowBackend().WarpPointer(POINT{x, y});
    return 1;
}

// Posts the characters that came with a key-down. The message must be the one last removed from
// the queue, because the text is not part of MSG.
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    switch (msg->message) {
    case WM_KEYUP:
    case WM_SYSKEYUP: return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: break;
    default: return 0;
    }
    UnicodeString text;
    {
        TWindowGuard lock(WindowLock());
        const MSG& last = InputState().KeyDown;
        // All five fields must agree, or the saved text belongs to another key press. A changed or
        // home-made key-down then posts no characters, though the answer is still 1.
        if (last.hwnd == msg->hwnd && last.message == msg->message && last.wParam == msg->wParam &&
            last.lParam == msg->lParam && last.time == msg->time)
            text = InputState().KeyText;
    }
    const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // A key may give several characters; each is posted with the lParam of its key-down.
    for (char16_t c : text)
        PostMessage(msg->hwnd, charMsg, WPARAM(c), msg->lParam);
    return 1;
}
