/*
 * Stands in for a display by keeping it in memory: windows, stacking, monitors, cursor, hotkeys
 * and tray icons are plain records, and user input is made by calling methods. The program changes
 * window records through the native objects handed to it; the query methods copy state out under
 * the same lock, FLock. Simulated input goes the other way: a method fills in an event, and Post
 * stamps it and passes it to the program's event queue. Post takes FLock itself, so callers must
 * have released it first. Pictures of a window or of the screen are composed on demand from the
 * surfaces last presented.
 */
#include "platform/win/headless/HeadlessBackend.h"

#include <algorithm>

#include "platform/classes/Stream.h"
#include "platform/gfx/Gdi.h"
#include "platform/gfx/PixRegion.h"
#include "platform/os/Files.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Input.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowTree.h"

namespace {
// Premultiplied (or opaque) BGRA as read from a surface, straight for images.
uint32_t Straight(uint32_t p)
{
    // Undoes premultiplication with rounding: alpha 128 and a stored channel of 64 give (64 * 255
    // + 64) / 128 = 128. The clamp matters when a channel exceeds its alpha, which would otherwise
    // spill into the neighbouring channel.
    const uint32_t a = p >> 24;
    // Without this the division below would be by zero; a fully transparent pixel has no colour to
    // recover.
    if (a == 0)
        return 0;
    if (a == 255)
        return p;
    auto channel = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

// Multiplies two values in 0..255 as fractions of 255, rounded to nearest, so 255 leaves the other
// value unchanged and the result stays in 0..255.
uint32_t Scale(uint32_t c, uint32_t by) { return (c * by + 127) / 255; }

// src over dst, both premultiplied, src weighted by alpha.
uint32_t Over(uint32_t src, uint32_t dst, uint32_t alpha)
{
    // Since src is premultiplied, alpha must weight its colour channels as well as its coverage.
    // Opaque white at alpha 128 over opaque black gives sa = 128, colour channels of 128 + 0, and
    // an alpha channel of 128 + 127 = 255.
    const uint32_t sa = Scale(src >> 24, alpha);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = Scale((src >> shift) & 0xFF, alpha);
        const uint32_t d = (dst >> shift) & 0xFF;
        // Clamped so that a sum above 255 cannot carry into the next channel.
        out |= std::min<uint32_t>(255, s + Scale(d, 255 - sa)) << shift;
    }
    return out;
}

bool ReadSurface(HBITMAP surface, DIBSECTION& dib)
{
    // GetObject fills a whole DIBSECTION only for a DIB section; a plain bitmap yields the smaller
    // BITMAP and is refused here. On success the pixel pointer still belongs to the bitmap, so it
    // may be used only while the surface exists.
    return surface && GetObject(surface, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits;
}

UnicodeString PlainKeyText(UINT vk, bool shift)
{
    // Letter key codes equal the upper-case ASCII letters, so the unshifted case adds 32: 65 ('A')
    // becomes 97 ('a').
    if (vk >= 'A' && vk <= 'Z')
        return UnicodeString(1, char16_t(shift ? vk : vk + ('a' - 'A')));
    // Shift is ignored for digits and space; a caller wanting the shifted symbol passes its own
    // text to PressKey.
    if ((vk >= '0' && vk <= '9') || vk == VK_SPACE)
        return UnicodeString(1, char16_t(vk));
    switch (vk) {
    case VK_RETURN: return u"\r";
    case VK_TAB: return u"\t";
    case VK_BACK: return u"\b";
    case VK_ESCAPE: return u"\x1B";
    default: return {};
    }
}

TBackendEvent Event(TBackendEventKind kind)
{
    TBackendEvent e;
    e.Kind = kind;
    return e;
}

bool IsModifier(UINT vk) { return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU; }
} // namespace

// Holds no window state of its own, only the handle under which the owner keeps the record. The
// back end must outlive these objects, because even the destructor reaches into it.
class THeadlessBackend::TNative final : public INativeWindow {
public:
    TNative(THeadlessBackend& owner, HWND wnd) : FOwner(owner), FWnd(wnd) {}
    ~TNative() override
    {
        // The strip has to be looked at before the record is erased, but the event can only be
        // posted once the lock is released, so the answer is carried out of the block. Losing a
        // window that reserved an edge gives its space back to the work area.
        bool reserved;
        {
            std::lock_guard guard(FOwner.FLock);
            reserved = !detail::RectIsEmpty(FOwner.FWindows[FWnd].ReservedStrip);
            FOwner.FWindows.erase(FWnd);
            std::erase(FOwner.FStack, FWnd);
            // Otherwise PointerGrab would go on naming a window that is gone.
            if (FOwner.FGrab == FWnd)
                FOwner.FGrab = 0;
        }
        if (reserved)
            FOwner.Post(Event(TBackendEventKind::MonitorsChanged));
    }
    HWND Wnd() const { return FWnd; }

    void SetBounds(const RECT& bounds) override { Change([&](TWindowState& s) { s.Bounds = bounds; }); }
    void SetVisible(bool visible) override { Change([&](TWindowState& s) { s.Visible = visible; }); }
    void SetState(TNativeState state) override { Change([&](TWindowState& s) { s.State = state; }); }
    void SetTitle(const UnicodeString& title) override { Change([&](TWindowState& s) { s.Title = title; }); }
    void SetLook(const TNativeLook& look) override { Change([&](TWindowState& s) { s.Look = look; }); }
    void SetOwner(HWND owner) override { Change([&](TWindowState& s) { s.Info.Owner = owner; }); }
    void Present(HBITMAP surface, const RECT&) override
    {
        // Only the handle is recorded, not the pixels, so later pictures show what the surface
        // holds at the time they are taken. The changed rectangle is ignored.
        Change([&](TWindowState& s) {
            s.Surface = surface;
            ++s.Presents;
        });
    }
    void Activate() override { Change([](TWindowState& s) { ++s.Activations; }); }
    void ReserveEdge(UINT edge, const RECT& strip) override
    {
        Change([&](TWindowState& s) {
            s.ReservedEdge = edge;
            s.ReservedStrip = strip;
        });
        // Monitors works out the work areas from the recorded strips, so a changed strip means its
        // answer may have changed too.
        FOwner.Post(Event(TBackendEventKind::MonitorsChanged));
    }
    void SetIcons(HICON big, HICON small) override
    {
        Change([&](TWindowState& s) {
            s.IconBig = big;
            s.IconSmall = small;
        });
    }

private:
    template <class F>
    void Change(F&& change)
    {
        // The callback runs with the lock held, so it should only touch the record and not call
        // back into the back end.
        std::lock_guard guard(FOwner.FLock);
        change(FOwner.FWindows[FWnd]);
    }

    THeadlessBackend& FOwner;
    const HWND FWnd;
};

THeadlessBackend::THeadlessBackend() : FMonitors{DefaultMonitor()} {}

TMonitorDesc THeadlessBackend::DefaultMonitor()
{
    TMonitorDesc m;
    m.Id = 1;
    m.Name = u"HEADLESS-1";
    // The work area ends 40 pixels above the bottom edge, leaving a strip from 1040 to 1080 as if
    // for a panel.
    m.Bounds = RECT{0, 0, 1920, 1080};
    m.WorkArea = RECT{0, 0, 1920, 1040};
    m.Dpi = 96;
    m.Primary = true;
    return m;
}

std::unique_ptr<INativeWindow> THeadlessBackend::CreateNativeWindow(const TNativeWindowInfo& info)
{
    {
        std::lock_guard guard(FLock);
        TWindowState& state = FWindows[info.Wnd];
        // Starts from a blank record, so a handle used before does not inherit the earlier surface
        // or the counts of presents and activations.
        state = TWindowState{};
        state.Info = info;
        state.Bounds = info.Bounds;
        state.Title = info.Title;
    }
    return std::make_unique<TNative>(*this, info.Wnd);
}

void THeadlessBackend::Restack(std::span<INativeWindow* const> topFirst)
{
    std::lock_guard guard(FLock);
    // The list is replaced whole: a window missing from topFirst drops out of the stacking and so
    // out of ScreenImage, though its record stays.
    FStack.clear();
    // The cast is unchecked, so the list may contain only windows made by CreateNativeWindow of
    // this back end.
    for (INativeWindow* w : topFirst)
        FStack.push_back(static_cast<TNative*>(w)->Wnd());
}

std::vector<TMonitorDesc> THeadlessBackend::Monitors()
{
    std::lock_guard guard(FLock);
    // The strips are taken off a copy. FMonitors keeps the full work areas, so space returns by
    // itself when a strip is emptied or its window destroyed.
    std::vector<TMonitorDesc> monitors = FMonitors;
    for (TMonitorDesc& m : monitors) {
        // Saved before any strip is subtracted, so bars can be placed without regard to one
        // another's reservations.
        m.WorkAreaForBars = m.WorkArea;
        for (const auto& [wnd, state] : FWindows) {
            const RECT& strip = state.ReservedStrip;
            if (detail::RectIsEmpty(strip) || detail::RectIsEmpty(detail::IntersectRects(strip, m.Bounds)))
                continue;
            RECT& work = m.WorkArea;
            // Strips on one edge overlap instead of adding up, since the innermost limit wins.
            // With the default work area ending at 1040, a bottom strip starting at 1000 moves the
            // end to 1000, while one starting at 1060 changes nothing.
            switch (state.ReservedEdge) {
            case ABE_LEFT: work.left = std::max(work.left, strip.right); break;
            case ABE_TOP: work.top = std::max(work.top, strip.bottom); break;
            case ABE_RIGHT: work.right = std::min(work.right, strip.left); break;
            default: work.bottom = std::min(work.bottom, strip.top); break;
            }
            // Strips from opposite sides may cross; this leaves an empty area instead of a
            // negative one. With left at 1200 and right at 800, right becomes 1200.
            work.right = std::max(work.left, work.right);
            work.bottom = std::max(work.top, work.bottom);
        }
    }
    return monitors;
}

bool THeadlessBackend::QueryPointer(POINT& pos)
{
    std::lock_guard guard(FLock);
    pos = FPointer;
    return true;
}

// Goes through an ordinary mouse move, so the program also receives a MouseMove event for its own
// warp.
void THeadlessBackend::WarpPointer(POINT pos) { MoveMouse(pos); }

void THeadlessBackend::GrabPointer(INativeWindow* window)
{
    std::lock_guard guard(FLock);
    // A null window ends the grab. The grab is only recorded here; Post does not consult it.
    FGrab = window ? static_cast<TNative*>(window)->Wnd() : 0;
}

void THeadlessBackend::SetCursor(TCursorShape shape, const TCursorPicture* picture)
{
    std::lock_guard guard(FLock);
    FCursor = shape;
    FCursorPicture = picture ? std::optional<TCursorPicture>(*picture) : std::nullopt;
}

IClipboardStore& THeadlessBackend::Clipboard() { return FClipboard; }

class THeadlessBackend::TDragItems final : public IDragData {
public:
    explicit TDragItems(std::vector<TClipboardItem> items) : FItems(std::move(items)) {}
    std::vector<UnicodeString> Formats() override
    {
        std::vector<UnicodeString> formats;
        for (const TClipboardItem& item : FItems)
            formats.push_back(item.Format);
        return formats;
    }
    bool GetData(const UnicodeString& format, TBytes& data) override
    {
        for (const TClipboardItem& item : FItems)
            if (item.Format == format) {
                data = item.Data;
                return true;
            }
        return false;
    }

private:
    std::vector<TClipboardItem> FItems;
};

void THeadlessBackend::SetDropSink(IDropSink* sink)
{
    std::lock_guard guard(FLock);
    FDropSink = sink;
}

DWORD THeadlessBackend::DragOut(IDragData& data, DWORD allowed)
{
    // Asked for before the lock is taken, because the data object is foreign code that may itself
    // call the back end.
    std::vector<UnicodeString> formats = data.Formats();
    std::lock_guard guard(FLock);
    FDraggedOut = std::move(formats);
    // No drag is carried out; the effect preset by SetDragOutResult is the answer, cut down to
    // what the source allows. A preset of 1 with only 2 allowed gives 0.
    return FDragOutResult & allowed;
}

void THeadlessBackend::SetDragOutResult(DWORD effect)
{
    std::lock_guard guard(FLock);
    FDragOutResult = effect;
}

std::vector<UnicodeString> THeadlessBackend::DraggedOutFormats() const
{
    std::lock_guard guard(FLock);
    return FDraggedOut;
}

DWORD THeadlessBackend::DropFromOutside(HWND wnd, POINT screen, std::vector<TClipboardItem> items, DWORD allowed)
{
    IDropSink* sink;
    {
        std::lock_guard guard(FLock);
        // Only the pointer is read under the lock. The sink is called without it, so it may use
        // the back end, but it must stay alive until the drop is over.
        sink = FDropSink;
    }
    if (!sink)
        return 0;
    // Lives only for this call, so the sink must not keep a reference to it.
    TDragItems data(std::move(items));
    // The sink is first asked, as when a pointer hovers. If it accepts none of the allowed effects
    // it gets DragLeave in place of Drop, so each drag ends with one or the other.
    if (!(sink->DragOver(wnd, screen, allowed, 0, data) & allowed)) {
        sink->DragLeave(wnd);
        return 0;
    }
    return sink->Drop(wnd, screen, allowed, 0, data) & allowed;
}

bool THeadlessBackend::Window(HWND wnd, TWindowState& state) const
{
    std::lock_guard guard(FLock);
    auto it = FWindows.find(wnd);
    if (it == FWindows.end())
        return false;
    state = it->second;
    return true;
}

std::vector<HWND> THeadlessBackend::Stacking() const
{
    std::lock_guard guard(FLock);
    return FStack;
}

TCursorShape THeadlessBackend::Cursor() const
{
    std::lock_guard guard(FLock);
    return FCursor;
}

std::optional<TCursorPicture> THeadlessBackend::CursorPicture() const
{
    std::lock_guard guard(FLock);
    return FCursorPicture;
}

HWND THeadlessBackend::PointerGrab() const
{
    std::lock_guard guard(FLock);
    return FGrab;
}

void THeadlessBackend::SetMonitors(std::vector<TMonitorDesc> monitors)
{
    {
        std::lock_guard guard(FLock);
        FMonitors = std::move(monitors);
    }
    Post(Event(TBackendEventKind::MonitorsChanged));
}

void THeadlessBackend::SetComposited(bool composited)
{
    // Setting the value it already has posts nothing; the exchange makes comparing and storing one
    // step.
    if (FComposited.exchange(composited) != composited)
        Post(Event(TBackendEventKind::CompositionChanged));
}

void THeadlessBackend::Post(TBackendEvent event)
{
    event.Time = TimerClock();
    {
        std::lock_guard guard(FLock);
        // A finger moves the pointer too.
        if (event.Kind == TBackendEventKind::MouseMove || event.Kind == TBackendEventKind::TouchDown ||
            event.Kind == TBackendEventKind::TouchMove || event.Kind == TBackendEventKind::TouchUp)
            FPointer = event.Point;
        // Every event leaves with the current pointer position, whatever point the caller set,
        // unless its kind has just moved the pointer. After MoveMouse to (50, 60), PressButton
        // sends (50, 60) without naming a point.
        event.Point = FPointer;
    }
    // Called after the lock is released, so whatever it sets off can query the back end.
    PostBackendEvent(event);
}

void THeadlessBackend::MoveMouse(POINT screen)
{
    TBackendEvent e = Event(TBackendEventKind::MouseMove);
    e.Point = screen;
    Post(e);
}

void THeadlessBackend::PressButton(TPointerButton button)
{
    TBackendEvent e = Event(TBackendEventKind::ButtonDown);
    e.Button = button;
    Post(e);
}

void THeadlessBackend::ReleaseButton(TPointerButton button)
{
    TBackendEvent e = Event(TBackendEventKind::ButtonUp);
    e.Button = button;
    Post(e);
}

void THeadlessBackend::Click(POINT screen, TPointerButton button)
{
    // The move must come first, since the button events take their position from it.
    MoveMouse(screen);
    PressButton(button);
    ReleaseButton(button);
}

void THeadlessBackend::TurnWheel(int delta, bool horizontal)
{
    TBackendEvent e = Event(horizontal ? TBackendEventKind::HWheel : TBackendEventKind::Wheel);
    e.Delta = delta;
    Post(e);
}

void THeadlessBackend::Touch(TBackendEventKind kind, UINT finger, POINT screen)
{
    // The caller chooses the kind. Only TouchDown, TouchMove and TouchUp carry the given point;
    // for other kinds Post replaces it with the pointer position.
    TBackendEvent e = Event(kind);
    e.Id = finger;
    e.Point = screen;
    Post(e);
}

void THeadlessBackend::LeavePointer() { Post(Event(TBackendEventKind::PointerLeft)); }

void THeadlessBackend::PressKey(UINT virtualKey, const UnicodeString& text)
{
    TBackendEvent e = Event(TBackendEventKind::KeyDown);
    e.VirtualKey = virtualKey;
    // The high bit of GetAsyncKeyState tells that the key is down now.
    const bool ctrlOrAlt = (GetAsyncKeyState(VK_CONTROL) | GetAsyncKeyState(VK_MENU)) & 0x8000;
    // Text from the caller wins. Otherwise modifiers and combinations with Ctrl or Alt carry no
    // text, and the rest get what PlainKeyText knows: A gives "a", with Shift held "A", with Ctrl
    // held nothing.
    e.Text = !text.empty() || IsModifier(virtualKey) || ctrlOrAlt
                 ? text
                 : PlainKeyText(virtualKey, GetAsyncKeyState(VK_SHIFT) & 0x8000);
    Post(e);
}

void THeadlessBackend::ReleaseKey(UINT virtualKey)
{
    TBackendEvent e = Event(TBackendEventKind::KeyUp);
    e.VirtualKey = virtualKey;
    Post(e);
}

void THeadlessBackend::TypeKey(UINT virtualKey, const UnicodeString& text)
{
    PressKey(virtualKey, text);
    ReleaseKey(virtualKey);
}

void THeadlessBackend::CommitText(const UnicodeString& text)
{
    // The text arrives with no key event around it, unlike text typed through PressKey.
    TBackendEvent e = Event(TBackendEventKind::Text);
    e.Text = text;
    Post(e);
}

void THeadlessBackend::ActivateFromOutside(HWND wnd)
{
    TBackendEvent e = Event(TBackendEventKind::Activated);
    e.Wnd = wnd;
    Post(e);
}

void THeadlessBackend::DeactivateProgram() { Post(Event(TBackendEventKind::Deactivated)); }

bool THeadlessBackend::Bell(DWORD frequency, DWORD durationMs)
{
    std::lock_guard guard(FLock);
    // Nothing sounds; the calls are kept in order for Bells to return.
    FBells.push_back({frequency, durationMs});
    return true;
}

std::vector<std::pair<DWORD, DWORD>> THeadlessBackend::Bells() const
{
    std::lock_guard guard(FLock);
    return FBells;
}

bool THeadlessBackend::GrabHotkey(UINT modifiers, UINT virtualKey)
{
    std::lock_guard guard(FLock);
    const auto key = std::make_pair(modifiers, virtualKey);
    // Fails for a combination already held, here or elsewhere. Modifiers and key are compared
    // together, so the same key with other modifiers is a separate hotkey.
    if (FHotkeysElsewhere.contains(key) || FHotkeys.contains(key))
        return false;
    FHotkeys.insert(key);
    return true;
}

void THeadlessBackend::UngrabHotkey(UINT modifiers, UINT virtualKey)
{
    std::lock_guard guard(FLock);
    FHotkeys.erase(std::make_pair(modifiers, virtualKey));
}

bool THeadlessBackend::HotkeyGrabbed(UINT modifiers, UINT virtualKey) const
{
    std::lock_guard guard(FLock);
    return FHotkeys.contains(std::make_pair(modifiers, virtualKey));
}

void THeadlessBackend::HoldHotkeyElsewhere(UINT modifiers, UINT virtualKey, bool held)
{
    // Affects later calls of GrabHotkey only; a combination this program has already grabbed stays
    // grabbed.
    std::lock_guard guard(FLock);
    if (held)
        FHotkeysElsewhere.insert(std::make_pair(modifiers, virtualKey));
    else
        FHotkeysElsewhere.erase(std::make_pair(modifiers, virtualKey));
}

void THeadlessBackend::PressHotkey(UINT modifiers, UINT virtualKey)
{
    // An ungrabbed combination does nothing at all, not even as ordinary key events.
    if (!HotkeyGrabbed(modifiers, virtualKey))
        return;
    TBackendEvent e = Event(TBackendEventKind::Hotkey);
    e.Modifiers = modifiers;
    e.VirtualKey = virtualKey;
    Post(e);
}

class THeadlessBackend::TTrayNative final : public INativeTrayIcon {
public:
    TTrayNative(THeadlessBackend& owner, std::pair<HWND, UINT> key) : FOwner(owner), FKey(key) {}
    ~TTrayNative() override
    {
        std::lock_guard guard(FOwner.FLock);
        FOwner.FTrayIcons.erase(FKey);
    }
    void SetIcon(HICON icon) override { Change([&](TTrayState& s) { s.Icon = icon; }); }
    void SetTip(const UnicodeString& tip) override { Change([&](TTrayState& s) { s.Tip = tip; }); }
    // The same 24 by 24 rectangle for each icon, whatever monitors are set; it lies below the
    // default work area, which ends at 1040.
    RECT Bounds() override { return RECT{1880, 1048, 1904, 1072}; } // in the panel

private:
    template <class F>
    void Change(F&& change)
    {
        std::lock_guard guard(FOwner.FLock);
        // Looked up without creating, unlike the window records: SetTrayPresent can clear the
        // records while icon objects still exist, and a change through such an object must not
        // bring its record back.
        if (auto it = FOwner.FTrayIcons.find(FKey); it != FOwner.FTrayIcons.end())
            change(it->second);
    }
    THeadlessBackend& FOwner;
    const std::pair<HWND, UINT> FKey;
};

std::unique_ptr<INativeTrayIcon> THeadlessBackend::CreateTrayIcon(HWND owner, UINT id)
{
    std::lock_guard guard(FLock);
    // Null means that there is no tray or that this owner already has an icon with this id.
    if (!FTray || FTrayIcons.contains({owner, id}))
        return nullptr;
    FTrayIcons[{owner, id}] = TTrayState{};
    return std::make_unique<TTrayNative>(*this, std::make_pair(owner, id));
}

void THeadlessBackend::SetTrayPresent(bool present)
{
    {
        std::lock_guard guard(FLock);
        FTray = present;
        // The records go in both directions, so after a tray returns the program has to create its
        // icons again. TrayAppeared tells it when; the tray's disappearance is not announced.
        FTrayIcons.clear();
    }
    if (present)
        Post(Event(TBackendEventKind::TrayAppeared));
}

bool THeadlessBackend::TrayIcon(HWND owner, UINT id, TTrayState& state) const
{
    std::lock_guard guard(FLock);
    auto it = FTrayIcons.find({owner, id});
    if (it == FTrayIcons.end())
        return false;
    state = it->second;
    return true;
}

void THeadlessBackend::PointAtTrayIcon(HWND owner, UINT id, UINT what)
{
    TBackendEvent e = Event(TBackendEventKind::TrayMouse);
    e.Wnd = owner;
    e.Id = id;
    e.Message = what;
    Post(e);
}

void THeadlessBackend::RequestClose(HWND wnd)
{
    TBackendEvent e = Event(TBackendEventKind::CloseRequest);
    e.Wnd = wnd;
    Post(e);
}

TImageData THeadlessBackend::WindowImage(HWND wnd) const
{
    TImageData image;
    // Surfaces belong to top-level windows, so a child's picture is cut out of its root's surface.
    const HWND root = GetAncestor(wnd, GA_ROOT);
    TWindowState state;
    DIBSECTION dib{};
    RECT r, rootRect;
    // On any failure the image stays empty, with width 0, which SaveWindowImage checks for.
    if (!root || !Window(root, state) || !ReadSurface(state.Surface, dib) || !GetWindowRect(wnd, &r) ||
        !GetWindowRect(root, &rootRect))
        return image;
    // Surfaces are expected to be top-down, which a DIB marks with a negative biHeight: -300 means
    // 300 rows, the first at the top.
    const int width = dib.dsBm.bmWidth, height = -dib.dsBmih.biHeight;
    // Moves the window's screen rectangle into the root's coordinates and clips it to the surface.
    // With the root at (100, 100), a child spanning (150, 180) to (250, 220) becomes (50, 80) to
    // (150, 120).
    const RECT part = detail::IntersectRects(
        RECT{r.left - rootRect.left, r.top - rootRect.top, r.right - rootRect.left, r.bottom - rootRect.top},
        RECT{0, 0, width, height});
    if (detail::RectIsEmpty(part))
        return image;
    image.SetSize(part.right - part.left, part.bottom - part.top);
    image.HasAlpha = state.Look.PerPixelAlpha;
    const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
    for (int y = 0; y < image.Height; ++y) {
        // Rows of 32-bit pixels need no padding, so the surface width is also the row stride.
        const uint32_t* row = bits + size_t(part.top + y) * size_t(width) + size_t(part.left);
        uint32_t* out = image.Row(y);
        // Without per-pixel alpha the top byte means nothing and is forced to opaque.
        for (int x = 0; x < image.Width; ++x)
            out[x] = state.Look.PerPixelAlpha ? Straight(row[x]) : row[x] | 0xFF000000u;
    }
    return image;
}

void THeadlessBackend::SaveWindowImage(HWND wnd, const UnicodeString& fileName) const
{
    const TImageData image = WindowImage(wnd);
    if (image.Width == 0)
        throw EInvalidOperation(u"The window shows nothing");
    TMemoryStream stream;
    // Encoded in memory first, so an exception while encoding leaves an existing file untouched.
    EncodeImage(image, u"image/png", &stream);
    SaveFileAtomically(fileName,
                       std::string_view(static_cast<const char*>(stream.Memory()), size_t(stream.Size())));
}

TImageData THeadlessBackend::ScreenImage(const RECT& area) const
{
    TImageData image;
    // A reversed rectangle gives an empty image instead of a negative size.
    image.SetSize(std::max(0, int(area.right - area.left)), std::max(0, int(area.bottom - area.top)));
    std::fill(image.Pixels.begin(), image.Pixels.end(), 0xFF000000u);
    std::vector<HWND> stack = Stacking();
    // The stack is listed top first, so it is walked backwards: lower windows are painted first
    // and upper ones blended over them.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        TWindowState s;
        DIBSECTION dib{};
        // Stacking and Window take the lock separately, so a window may vanish in between; it is
        // then skipped, as are those with nothing to show.
        if (!Window(*it, s) || !s.Visible || s.State == TNativeState::Minimized || !ReadSurface(s.Surface, dib))
            continue;
        const int width = dib.dsBm.bmWidth, height = -dib.dsBmih.biHeight;
        const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits);
        const TNativeLook& look = s.Look;
        for (int y = 0; y < image.Height; ++y) {
            // From image row to window row: with area.top 100, y 20 and the window's top at 90, wy
            // is 30.
            const int wy = area.top + y - s.Bounds.top;
            // Limited by both surface and bounds. A surface larger than the window is cut off, and
            // where it is smaller the windows beneath show through.
            if (wy < 0 || wy >= height || wy >= s.Bounds.bottom - s.Bounds.top)
                continue;
            uint32_t* out = image.Row(y);
            for (int x = 0; x < image.Width; ++x) {
                const int wx = area.left + x - s.Bounds.left;
                if (wx < 0 || wx >= width || wx >= s.Bounds.right - s.Bounds.left)
                    continue;
                // Shape rectangles are in window coordinates with right and bottom exclusive. A
                // shaped window with no rectangles is therefore wholly invisible.
                if (look.Shaped && std::none_of(look.Shape.begin(), look.Shape.end(), [&](const RECT& b) {
                        return wx >= b.left && wx < b.right && wy >= b.top && wy < b.bottom;
                    }))
                    continue;
                uint32_t p = bits[size_t(wy) * size_t(width) + size_t(wx)];
                // A COLORREF keeps red in the low byte while the pixel keeps blue there, so the
                // key is reordered before comparing: 0x0000FF (red) matches a pixel of 0xFF0000.
                // The pixel's own alpha is left out of the comparison.
                if (look.ColorKey && (p & 0xFFFFFF) == (uint32_t(GetBValue(look.KeyColor)) |
                                                        (uint32_t(GetGValue(look.KeyColor)) << 8) |
                                                        (uint32_t(GetRValue(look.KeyColor)) << 16)))
                    continue;
                if (!look.PerPixelAlpha)
                    p |= 0xFF000000u;
                // The window's alpha applies on top of any per-pixel alpha; 0 leaves the picture
                // as it was. The result is made opaque again, as nothing lies behind the screen.
                out[x] = Over(p, out[x], look.Alpha) | 0xFF000000u;
            }
        }
    }
    return image;
}

bool THeadlessBackend::TClipboard::SetContent(std::vector<TClipboardItem> items)
{
    // The clipboard has its own FLock, separate from the back end's.
    std::lock_guard guard(FLock);
    FItems = std::move(items);
    // Rises with each call, even for equal or empty content, so a reader can detect a change by
    // comparing numbers.
    ++FSequence;
    return true;
}

std::vector<UnicodeString> THeadlessBackend::TClipboard::Formats()
{
    std::lock_guard guard(FLock);
    std::vector<UnicodeString> formats;
    for (const TClipboardItem& item : FItems)
        formats.push_back(item.Format);
    return formats;
}

bool THeadlessBackend::TClipboard::GetData(const UnicodeString& format, TBytes& data)
{
    std::lock_guard guard(FLock);
    // With duplicate formats the first item wins; when none matches, data is left as it was.
    for (const TClipboardItem& item : FItems)
        if (item.Format == format) {
            data = item.Data;
            return true;
        }
    return false;
}

DWORD THeadlessBackend::TClipboard::SequenceNumber()
{
    std::lock_guard guard(FLock);
    return FSequence;
}

namespace {
std::unique_ptr<IWindowBackend> MakeHeadlessBackend() { return std::make_unique<THeadlessBackend>(); }
} // namespace

// Registers only the factory under its name; the back end itself is built when the factory is
// called.
const TUnit HeadlessUnit{"Headless", [] { RegisterWindowBackend(u"headless", MakeHeadlessBackend); }, nullptr};

THeadlessBackend& HeadlessBackend()
{
    // Another back end may be in use, so the type is checked at run time and a mismatch throws.
    auto* headless = dynamic_cast<THeadlessBackend*>(&WindowBackend());
    if (!headless)
        throw EInvalidOperation(u"The display back end is not the headless one");
    return *headless;
}

bool THeadlessBackend::CaptureScreen(const RECT& area, std::vector<uint32_t>& pixels)
{
    // The program captures the same composed picture that ScreenImage returns, rows top to bottom
    // without gaps.
    pixels = ScreenImage(area).Pixels;
    return true;
}
