#pragma once
// Inside the X11 back end: the connection, its lock and what the back end's
// files share. Not for use outside platform/win/x11.
//
// One recursive mutex guards the display connection and all state here; the
// window layer calls in under its own lock, IMessageSource::Read comes from
// the main thread without it. Nothing here calls the window layer or
// platform/ole's drop sink while holding the display lock: events become
// TBackendEvents at once, drag and drop messages wait for Read.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/Backend.h"
#include "platform/win/MessageCore.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

class TX11Backend;

// Interned once at start-up.
struct TX11Atoms {
    Atom WM_PROTOCOLS, WM_DELETE_WINDOW, UTF8_STRING, _NET_WM_NAME, _NET_WM_PID, _NET_WM_STATE,
        _NET_WM_STATE_MAXIMIZED_VERT, _NET_WM_STATE_MAXIMIZED_HORZ, _NET_WM_STATE_HIDDEN, _NET_WM_STATE_ABOVE,
        _NET_WM_STATE_SKIP_TASKBAR, _NET_WM_WINDOW_TYPE, _NET_WM_WINDOW_TYPE_NORMAL, _NET_WM_WINDOW_TYPE_DIALOG,
        _NET_WM_WINDOW_TYPE_UTILITY, _NET_WM_WINDOW_TYPE_POPUP_MENU, _NET_WM_WINDOW_OPACITY, _NET_ACTIVE_WINDOW,
        _NET_WORKAREA, _NET_CURRENT_DESKTOP, _NET_SUPPORTING_WM_CHECK, CLIPBOARD, TARGETS, TIMESTAMP, INCR,
        ORVO_TRANSFER, ORVO_TIME, XdndAware, XdndProxy, XdndEnter, XdndPosition, XdndStatus,
        XdndLeave, XdndDrop, XdndFinished, XdndSelection, XdndTypeList, XdndActionCopy, XdndActionMove,
        XdndActionLink, XdndActionAsk, _NET_WM_ICON, _NET_SYSTEM_TRAY_OPCODE, _XEMBED_INFO, MANAGER,
        WM_STATE, _NET_WM_STRUT, _NET_WM_STRUT_PARTIAL, _NET_WM_WINDOW_TYPE_DOCK, _NET_CLIENT_LIST,
        _MOTIF_WM_HINTS;
};

class TX11TrayIcon;

// What a property holds, read with bounds; Format 0 when it could not be read.
struct TX11Property {
    Atom Type = 0;
    int Format = 0;
    std::string Data; // as Xlib gives the items: 32-bit ones in longs, 16-bit ones in shorts
    size_t Count() const
    {
        return Format == 32 ? Data.size() / sizeof(long) : Format == 16 ? Data.size() / sizeof(short) : Data.size();
    }
    long Long(size_t i) const;
};

// A top-level window on the display.
class TX11Window final : public INativeWindow {
public:
    TX11Window(TX11Backend& backend, const TNativeWindowInfo& info);
    ~TX11Window() override;

    void SetBounds(const RECT& bounds) override;
    void SetOwner(HWND owner) override;
    void SetVisible(bool visible) override;
    void SetState(TNativeState state) override;
    void SetTitle(const UnicodeString& title) override;
    void SetLook(const TNativeLook& look) override;
    void Present(HBITMAP surface, const RECT& area) override;
    void Activate() override;
    void SetIcons(HICON big, HICON small) override;
    // A window that reserves an edge is the window manager's dock, with the
    // strip as its strut.
    void ReserveEdge(UINT edge, const RECT& strip) override;

    // --- for the back end, display lock held ---
    HWND Wnd() const { return FInfo.Wnd; }
    Window Xid() const { return FXid; }
    void Configured(const XConfigureEvent& e);
    bool ConfigureQueued() const; // a later ConfigureNotify of ours waits in the queue
    // WM_STATE or _NET_WM_STATE changed, or the window manager unmapped the
    // window: it answered, or the user changed the state through it.
    void StateProperty(bool unmapped = false);
    // The window manager had its time to answer.
    void StateWaitOver();
    void Mapped(bool viewable);
    // The X window this one replaced got the focus: this one takes it once shown.
    void FocusedWhileRetired() { FActivatePending = true; }
    void Exposed(const XExposeEvent& e);
    void ApplyCursor(Cursor cursor);

private:
    void Build();
    void Unbuild();
    Window Detach(); // forgets the X window and answers it, for the caller to destroy
    void DropRetired();
    void ApplyHints();
    void ApplyFunctions();
    void ApplyNetState();
    void ApplyLook();
    void ApplyShape();
    void ApplyIcons();
    void ApplyStrut();
    void Rebuild();
    // Override-redirect: placed and shown by us alone.
    bool Unmanaged() const { return FPopup && !FDock; }
    bool AskWindowManager() const;
    void SendNetState(bool on, Atom first, Atom second = 0);
    void AskState();
    void ReportState(TNativeState state);
    bool ShownState(TNativeState& state);
    bool PlacedByWindowManager() const;
    void SendBounds();
    // A Moved event to the window layer.
    void ReportBounds(const RECT& r);
    bool ShouldMap() const;
    void SyncMap();

    TX11Backend& B;
    TNativeWindowInfo FInfo;
    const bool FPopup;
    bool FDock = false; // reserves FStrip at FStripEdge
    UINT FStripEdge = 0;
    RECT FStrip{};
    Window FXid = 0;
    Window FRetired = 0; // the X window a rebuild replaced, kept until the new one is viewable
    GC FGc = nullptr;
    bool FArgb = false;
    RECT FBounds;
    bool FWantVisible = false;
    bool FPresented = false;
    bool FMapped = false;   // asked to be mapped
    bool FViewable = false; // the server says it is
    bool FActivatePending = false;
    TNativeState FState = TNativeState::Normal; // as the window layer wants it
    // Of a managed window: the state the window manager last showed, and the
    // one request it has not answered yet.
    TNativeState FShownState = TNativeState::Normal;
    bool FAsking = false;
    TNativeState FAsked = TNativeState::Normal, FAskedFrom = TNativeState::Normal;
    std::chrono::steady_clock::time_point FAskedAt;
    bool FBoundsDeferred = false; // FBounds wait until the window manager restores the window
    TNativeLook FLook;
    unsigned long FConfigureSerial = 0; // of our last move or size: older reports are stale
    // The last place reported to the window layer, and the serial it came
    // with: the window layer hands it back, and by then a request of ours
    // may have gone out after it.
    RECT FReported{};
    unsigned long FReportedSerial = 0;
    RECT FExposed{};
    std::vector<XRectangle> FKeyShape; // colour key: what shows, from the last Present
    std::vector<long> FIcons;          // _NET_WM_ICON's items
};

// Icons as _NET_WM_ICON holds them: width, height, then straight ARGB rows;
// appended to items. Nothing for an icon that is not a 32-bit DIB section.
void AppendNetWmIcon(HICON icon, std::vector<long>& items);

// The back end.
class TX11Backend final : public IWindowBackend, public IMessageSource {
public:
    explicit TX11Backend(Display* display);
    ~TX11Backend() override;

    std::unique_ptr<INativeWindow> CreateNativeWindow(const TNativeWindowInfo& info) override;
    void Restack(std::span<INativeWindow* const> topFirst) override;
    std::vector<TMonitorDesc> Monitors() override;
    bool QueryPointer(POINT& pos) override;
    void WarpPointer(POINT pos) override;
    void GrabPointer(INativeWindow* window) override;
    void SetCursor(TCursorShape shape, const TCursorPicture* picture) override;
    IClipboardStore& Clipboard() override;
    void SetDropSink(IDropSink* sink) override;
    DWORD DragOut(IDragData& data, DWORD allowed) override;
    // The root window's pixels; black outside the screen.
    bool CaptureScreen(const RECT& area, std::vector<uint32_t>& pixels) override;
    // X11Desktop.cpp
    bool Bell(DWORD frequency, DWORD durationMs) override;
    DWORD ForeignWindowProcess(const UnicodeString& className) override;
    // The owner of _NET_WM_CM_S<screen>.
    bool Composited() override;
    bool GrabHotkey(UINT modifiers, UINT virtualKey) override;
    void UngrabHotkey(UINT modifiers, UINT virtualKey) override;
    // Lock held: true when the event was a grabbed hotkey's.
    bool HotkeyEvent(XKeyEvent& e);
    // X11Tray.cpp
    std::unique_ptr<INativeTrayIcon> CreateTrayIcon(HWND owner, UINT id) override;
    // Lock held: true when the event was a tray icon's or the tray's.
    bool TrayEvent(const XEvent& e);
    Atom TraySelection = 0; // _NET_SYSTEM_TRAY_S<screen>
    std::map<Window, TX11TrayIcon*> TrayIcons;

    int PollFd() override;
    void Read() override;
    // Never offers messages of its own; a removing peek reads what the display
    // sent, so that loops that only peek (without sleeping) see it too.
    bool PeekInput(MSG&, HWND, UINT, UINT, bool remove) override;

    // --- shared by the back end's files ---
    // Holds the display; the outermost release flushes the requests and makes
    // sure Read comes again for events Xlib has queued meanwhile.
    class TGuard {
    public:
        explicit TGuard(TX11Backend& b);
        ~TGuard();
        TGuard(const TGuard&) = delete;
        TGuard& operator=(const TGuard&) = delete;

    private:
        TX11Backend& B;
    };

    Display* const Dpy;
    const int Screen;
    const Window Root;
    TX11Atoms A{};
    Window Util = 0;             // unmapped: owns selections, receives transfers
    Visual* OpaqueVisual = nullptr;
    Colormap OpaqueColormap = 0;
    int OpaqueDepth = 24;
    Visual* ArgbVisual = nullptr; // 0 when the display has none
    Colormap ArgbColormap = 0;
    bool HasShape = false;
    bool HasTouch = false; // the X Input extension gives touch points (2.2)
    int XiOpcode = -1;
    bool WindowManager = false;   // an EWMH window manager runs
    Time LastTime = CurrentTime;  // of the last event with a time stamp
    XIM Im = nullptr;
    std::map<Window, TX11Window*> Windows;
    std::map<Window, TX11Window*> Retired; // X windows that rebuilds replaced, until their successors show
    std::map<HWND, TX11Window*> ByHandle;
    Cursor CurrentCursor = 0;

    // Takes the queued events (lock held): input and window changes are
    // posted at once, drag and drop messages wait in Deferred for Read.
    void Drain();
    // Drains until done() or timeoutMs passed (lock held); answers done().
    bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
    // Makes the main thread call Read.
    void Wake();
    // Makes the main thread call Read at that time, for the windows whose
    // state requests wait for the window manager (one time: the latest).
    void WakeAt(std::chrono::steady_clock::time_point when);
    // Stamps the time and the pointer position.
    void Post(TBackendEvent e);
    TX11Property GetProperty(Window w, Atom property, size_t maxBytes = 1 << 20, bool remove = false);
    void TakeForeignStruts(std::vector<TMonitorDesc>& monitors);
    void SendClient(Window to, Window about, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0,
                    long l4 = 0, long mask = 0);
    TX11Window* WindowOfXid(Window w);
    TX11Window* RetiredOwner(Window w);
    void WindowGone(Window w);
    POINT Pointer() const { return FPointer; }
    // A server time stamp for taking a selection.
    Time ServerTime();

    // X11Selections.cpp
    class TClipboardStore;
    struct TIncoming {
        Atom Selection = 0, Target = 0;
        bool Done = false, Ok = false, Incr = false;
        TX11Property Value;
        std::chrono::steady_clock::time_point Progress = std::chrono::steady_clock::now();
    };
    struct TOutgoing { // an INCR transfer to another program
        Window Requestor = 0;
        Atom Property = 0, Type = 0;
        std::string Data;
        size_t Sent = 0;
        std::chrono::steady_clock::time_point Progress = std::chrono::steady_clock::now();
    };
    // Converts selection to target into our Util window, with INCR; false
    // on refusal, malformed data, or a second without progress.
    bool Convert(Atom selection, Atom target, Time time, TX11Property& value);
    std::vector<Atom> ConvertTargets(Atom selection, Time time);
    // Reads a format through the first of its targets that is offered.
    bool ConvertFormat(Atom selection, const std::vector<Atom>& offered, const UnicodeString& format, Time time,
                       TBytes& data);
    // Answers a request for a selection that offers these formats.
    void Serve(const XSelectionRequestEvent& e, const std::vector<UnicodeString>& formats, Time since,
               const std::function<bool(const UnicodeString&, TBytes&)>& get);
    void SendBytes(Window requestor, Atom property, Atom type, std::string data);
    // Lock held: true when the event belonged to the selections.
    bool SelectionEvent(const XEvent& e);
    std::string AtomName(Atom a);
    // The targets a set of formats is offered under, each with its format.
    std::vector<std::pair<Atom, UnicodeString>> TargetsFor(const std::vector<UnicodeString>& formats);
    // The formats that a list of targets brings, in order, without repeats.
    std::vector<UnicodeString> FormatsOf(const std::vector<Atom>& targets);

    // X11DragDrop.cpp
    void DndMessage(const XClientMessageEvent& e); // outside the lock
    bool DragEvent(const XEvent& e);                // lock held: true when DragOut took it
    Atom ActionOf(DWORD effect) const;
    DWORD EffectOf(Atom action) const;
    unsigned PointerMask();
    struct TDropTarget;
    TDropTarget TargetAt(POINT p);

private:
    void Dispatch(XEvent& e);
    void Generic(XGenericEventCookie& cookie);
    void CheckWindowManager();
    void FocusInput(Window w);
    std::unique_ptr<TClipboardStore> MakeClipboardStore();
    void Key(XKeyEvent& e, bool down);
    void Button(const XButtonEvent& e, bool down);
    void FocusChange();
    void ClearWake();
    // picture: an own shape's, made into an ARGB cursor the first time.
    Cursor CursorFor(TCursorShape shape, const TCursorPicture* picture = nullptr);
    UINT Dpi();
    // Grabs the pointer for FGrabWindow; a window that is not viewable yet is
    // grabbed when it is mapped.
    void TryGrab();

    friend class TGuard;
    std::recursive_mutex FLock;
    int FDepth = 0;
    int FEpoll = -1;
    int FWakeFd = -1;
    int FStateTimer = -1;
    XIC FIc = nullptr;
    Window FIcWindow = 0;
    int FRandrEvent = -1;
    int FFixesEvent = -1;
    Atom FCompositorSelection = None; // _NET_WM_CM_S<screen>
    POINT FPointer{0, 0};
    bool FLeavePending = false;
    Window FGrabWindow = 0;
    bool FGrabbed = false;
    bool FFocusCheck = false;
    bool FAppActive = false;
    std::deque<XEvent> FDeferred;
    std::vector<Window> FStack; // as last restacked
    std::map<TCursorShape, Cursor> FCursors;
    std::map<std::string, UInt64> FMonitorIds;
    UInt64 FNextMonitorId = 1;

    std::unique_ptr<TClipboardStore> FClipboard;
    std::unique_ptr<TIncoming> FIncoming;
    std::vector<std::unique_ptr<TOutgoing>> FOutgoing;

    // Drag and drop.
    IDropSink* FSink = nullptr;
    struct TDropIn;
    std::shared_ptr<TDropIn> FDropIn;
    struct TDragOut;
    TDragOut* FDragOut = nullptr;
    friend class TX11Window;
    friend class TX11TrayIcon;
};

// The CLIPBOARD selection.
class TX11Backend::TClipboardStore final : public IClipboardStore {
public:
    explicit TClipboardStore(TX11Backend& b) : B(b) {}
    bool SetContent(std::vector<TClipboardItem> items) override;
    std::vector<UnicodeString> Formats() override;
    bool GetData(const UnicodeString& format, TBytes& data) override;
    DWORD SequenceNumber() override;

    // Display lock held.
    std::vector<UnicodeString> OwnFormats() const;
    bool OwnData(const UnicodeString& format, TBytes& data) const;
    std::vector<TClipboardItem> Items;
    bool Owned = false;
    Time Since = CurrentTime;
    DWORD Sequence = 0;

private:
    TX11Backend& B;
};
