/*
 * Creates, finds and destroys windows and keeps the process-wide tables of windows, window classes
 * and object instances, each behind its own lock. CreateWindowEx enters a record in the table and
 * the tree, then runs the creation messages; DestroyWindow runs the closing ones and Remove undoes
 * the rest. CallWnd copies the procedure under the window's lock, releases it and calls through
 * Invoke. A handler may destroy the window it serves, so CreateWindowEx checks the handle again
 * before it returns it. Records are shared pointers, so one in use outlives its removal.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <shared_mutex>
#include <unordered_map>

#include "platform/os/Sync.h"
#include "platform/classes/Threads.h"
#include "platform/win/WindowSystem.h"

namespace {
struct TWindowTable {
    std::shared_mutex Lock;
    std::unordered_map<HWND, std::shared_ptr<TWnd>> Windows;
};

struct TClassTable {
    std::mutex Lock;
    std::unordered_map<UnicodeString, std::shared_ptr<TWndClassRecord>> Classes;
    // Counts up and never back: the first class gets 0xC001, and after 0xFFFF, 16383 registrations
    // in all, RegisterClass fails even if classes were unregistered.
    ATOM LastAtom = 0xC000;
};

struct TInstanceTable {
    std::mutex Lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<TObjectInstance>> Instances;
    // Never goes back, so a freed instance's value is not handed out again and a stale one finds
    // nothing.
    std::uintptr_t Last = 0;
};

// The tables are never destroyed: other threads may still look up windows
// while the process exits.
TWindowTable& Table()
{
    static TWindowTable* table = new TWindowTable;
    return *table;
}

TClassTable& Classes()
{
    static TClassTable* table = new TClassTable;
    return *table;
}

TInstanceTable& Instances()
{
    static TInstanceTable* table = new TInstanceTable;
    return *table;
}

// Object instances are values with only the top bit set among the upper 17:
// not a canonical address, so calling one by mistake faults at once.
constexpr std::uintptr_t InstanceTag = std::uintptr_t(1) << 63;

// The shift keeps the upper 17 bits. A tagged value gives 0x10000, while a canonical address gives
// 0 in the lower half and 0x1FFFF in the upper, so neither is taken for an instance. The counter
// must stay below bit 47.
bool IsInstance(WNDPROC proc) { return (reinterpret_cast<std::uintptr_t>(proc) >> 47) == (InstanceTag >> 47); }

// nullptr means an ordinary procedure or an instance already freed; a caller that must tell them
// apart asks IsInstance too. The shared pointer keeps the method alive after the table's lock is
// released.
std::shared_ptr<TObjectInstance> ResolveInstance(WNDPROC proc)
{
    if (!IsInstance(proc))
        return nullptr;
    TInstanceTable& table = Instances();
    std::lock_guard guard(table.Lock);
    auto it = table.Instances.find(reinterpret_cast<std::uintptr_t>(proc));
    return it == table.Instances.end() ? nullptr : it->second;
}

// An instance wins over proc, which is then only a tagged value and must not be called. The method
// gets no window handle, just the message, and answers through Result.
LRESULT Invoke(WNDPROC proc, TObjectInstance* instance, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (instance) {
        TMessage message{msg, wParam, lParam, 0};
        instance->Method(message);
        return message.Result;
    }
    return proc ? proc(wnd, msg, wParam, lParam) : DefWindowProc(wnd, msg, wParam, lParam);
}

// Forgets a window: out of the tree, the table, its class and its queue.
void Remove(TWnd& wnd)
{
    ForgetWindowState(wnd);
    {
        std::unique_lock lock(Table().Lock);
        // Only the call that really erases the entry goes on, so a second Remove, say after a
        // handler destroyed the window and then threw, does not lower the class count twice. The
        // caller must hold a shared pointer, as the table gives up its own here.
        if (!Table().Windows.erase(wnd.Handle))
            return;
    }
    {
        std::lock_guard guard(Classes().Lock);
        --wnd.Class->Windows;
    }
    wnd.Queue->DropWindow(wnd.Handle);
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    std::shared_lock lock(Table().Lock);
    for (auto& [handle, wnd] : Table().Windows)
        if (wnd->Parent == parent)
            children.push_back(handle);
    std::sort(children.begin(), children.end());
    return children;
}

std::vector<HWND> OwnedBy(HWND owner)
{
    std::vector<HWND> owned;
    TWindowGuard lock(WindowLock());
    for (TWnd* top : TopLevels())
        if (top->Owner == owner)
            owned.push_back(top->Handle);
    return owned;
}

// Where a window goes when its creator lets the system choose.
RECT DefaultPlace(int x, int y, int width, int height)
{
    // x alone decides for both coordinates, and width for both sizes; negative sizes become 0. A
    // default x with a size of 300 by 200 gives 64, 64, 364, 264.
    if (x == CW_USEDEFAULT) {
        x = 64;
        y = 64;
    }
    if (width == CW_USEDEFAULT) {
        width = 800;
        height = 600;
    }
    return RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
}
} // namespace

UnicodeString FoldAscii(std::u16string_view name)
{
    UnicodeString folded(name);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
    return folded;
}

std::shared_ptr<TWnd> FindWnd(HWND wnd)
{
    std::shared_lock lock(Table().Lock);
    auto it = Table().Windows.find(wnd);
    return it == Table().Windows.end() ? nullptr : it->second;
}

LRESULT CallWnd(TWnd& wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc;
    std::shared_ptr<TObjectInstance> instance; // kept: the call may replace the procedure
    {
        // The lock covers the copying only: the procedure may call GetWindowLongPtr or
        // SetWindowLongPtr, which take the same non-recursive lock.
        std::lock_guard guard(wnd.Lock);
        proc = wnd.Proc;
        instance = wnd.Instance;
    }
    return Invoke(proc, instance.get(), wnd.Handle, msg, wParam, lParam);
}

void DropThreadWindows(DWORD threadId)
{
    // Moved out under the table's lock and dismantled after it. CreateWindowEx takes that lock
    // while holding WindowLock(), so the opposite nesting could deadlock. The windows get no
    // closing messages here.
    std::vector<std::shared_ptr<TWnd>> dropped;
    {
        std::unique_lock lock(Table().Lock);
        for (auto it = Table().Windows.begin(); it != Table().Windows.end();)
            if (it->second->ThreadId == threadId) {
                dropped.push_back(std::move(it->second));
                it = Table().Windows.erase(it);
            } else {
                ++it;
            }
    }
    for (auto& wnd : dropped)
        ForgetWindowState(*wnd);
    std::lock_guard guard(Classes().Lock);
    for (auto& wnd : dropped)
        --wnd->Class->Windows;
}

ATOM RegisterClass(const WNDCLASS* wndClass)
{
    if (!wndClass || !wndClass->lpszClassName || !*wndClass->lpszClassName)
        return Fail<ATOM>(EINVAL);
    TClassTable& table = Classes();
    std::lock_guard guard(table.Lock);
    UnicodeString key = FoldAscii(wndClass->lpszClassName);
    if (table.Classes.count(key))
        return Fail<ATOM>(EEXIST);
    if (table.LastAtom == 0xFFFF)
        return Fail<ATOM>(ENOSPC);
    table.Classes.emplace(key, std::make_shared<TWndClassRecord>(
                                   TWndClassRecord{wndClass->lpszClassName, key, wndClass->style, wndClass->lpfnWndProc,
                                                   wndClass->hInstance, wndClass->hCursor, wndClass->hbrBackground}));
    return ++table.LastAtom;
}

BOOL UnregisterClass(const char16_t* className, HINSTANCE)
{
    if (!className)
        return Fail<BOOL>(EINVAL);
    TClassTable& table = Classes();
    std::lock_guard guard(table.Lock);
    auto it = table.Classes.find(FoldAscii(className));
    if (it == table.Classes.end())
        return Fail<BOOL>(ENOENT);
    // CreateWindowEx raises the count under this same lock, in the step that finds the class, so
    // no window can slip in between check and erase.
    if (it->second->Windows > 0)
        return Fail<BOOL>(EBUSY);
    table.Classes.erase(it);
    return 1;
}

BOOL GetClassInfo(HINSTANCE, const char16_t* className, WNDCLASS* wndClass)
{
    if (!className || !wndClass)
        return Fail<BOOL>(EINVAL);
    TClassTable& table = Classes();
    std::lock_guard guard(table.Lock);
    auto it = table.Classes.find(FoldAscii(className));
    if (it == table.Classes.end())
        return Fail<BOOL>(ENOENT);
    // The returned name points into the record, so it is good only while the class stays
    // registered.
    const TWndClassRecord& record = *it->second;
    *wndClass =
        WNDCLASS{record.Style, record.Proc, record.Instance, record.Name.c_str(), record.Cursor, record.Background};
    return 1;
}

HWND CreateWindowEx(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    if (!className)
        return Fail<HWND>(EINVAL);
    const bool messageOnly = parent == HWND_MESSAGE;
    if ((parent && !messageOnly && !IsWindow(parent)) || ((style & WS_CHILD) && !parent))
        return Fail<HWND>(EINVAL);
    std::shared_ptr<TWndClassRecord> cls;
    {
        std::lock_guard guard(Classes().Lock);
        auto it = Classes().Classes.find(FoldAscii(className));
        if (it == Classes().Classes.end())
            return Fail<HWND>(ENOENT);
        cls = it->second;
        // From here the class cannot be unregistered. A refused creation must pass through Remove,
        // which lowers the count again.
        ++cls->Windows;
    }
    auto wnd = std::make_shared<TWnd>();
    wnd->Handle = NewHandleValue();
    wnd->ThreadId = GetCurrentThreadId();
    wnd->Queue = CurrentQueue();
    wnd->Class = cls;
    wnd->Text = windowName ? windowName : u"";
    wnd->MessageOnly = messageOnly;
    wnd->Rect = wnd->NormalRect = DefaultPlace(x, y, width, height);
    wnd->Client = RECT{0, 0, wnd->Rect.right - wnd->Rect.left, wnd->Rect.bottom - wnd->Rect.top};
    wnd->Proc = cls->Proc;
    wnd->Instance = ResolveInstance(cls->Proc);
    // Shown (and maximized or minimized) once created, as ShowWindow does.
    wnd->Style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    wnd->ExStyle = exStyle;
    {
        // In the table before the first message, so that a handler can already use the handle, for
        // instance to store user data.
        std::unique_lock lock(Table().Lock);
        Table().Windows.emplace(wnd->Handle, wnd);
    }
    if (!messageOnly) {
        TWindowGuard lock(WindowLock());
        std::shared_ptr<TWnd> parentWnd = FindWnd(parent);
        if ((style & WS_CHILD) && parentWnd) {
            LinkWindow(*wnd, parentWnd.get(), false); // new children go below their siblings
        } else {
            // A top-level window is owned, not parented: given a button inside a form, the owner
            // becomes the form, the root of the button's tree.
            if (parentWnd)
                wnd->Owner = RootOf(*parentWnd).Handle;
            LinkWindow(*wnd, nullptr, true);
        }
    }
    // Lives on this stack frame, so lParam is good only during WM_NCCREATE and WM_CREATE. It
    // carries the caller's values as given, WS_VISIBLE and CW_USEDEFAULT included, not those in
    // the record.
    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, style, windowName, className, exStyle};
    const LPARAM lParam = reinterpret_cast<LPARAM>(&cs);
    const HWND handle = wnd->Handle;
    try {
        // Refusal here drops the window without a closing message; refusal in WM_CREATE goes
        // through DestroyWindow, so the handlers see WM_DESTROY and WM_NCDESTROY.
        if (!CallWnd(*wnd, WM_NCCREATE, 0, lParam)) {
            Remove(*wnd);
            return Fail<HWND>(ECANCELED);
        }
        RECT client = wnd->Rect;
        CallWnd(*wnd, WM_NCCALCSIZE, 0, reinterpret_cast<LPARAM>(&client));
        {
            TWindowGuard lock(WindowLock());
            const RECT& r = wnd->Rect;
            // The handler answers in the coordinates of Rect, while Client is relative to the
            // window. With Rect 100, 100, 500, 400 and an answer of 104, 130, 496, 396 it becomes
            // 4, 30, 396, 296. The clamps keep it inside the window.
            wnd->Client = RECT{std::clamp(client.left - r.left, LONG(0), r.right - r.left),
                               std::clamp(client.top - r.top, LONG(0), r.bottom - r.top),
                               std::clamp(client.right - r.left, LONG(0), r.right - r.left),
                               std::clamp(client.bottom - r.top, LONG(0), r.bottom - r.top)};
            wnd->Client.right = std::max(wnd->Client.right, wnd->Client.left);
            wnd->Client.bottom = std::max(wnd->Client.bottom, wnd->Client.top);
        }
        if (CallWnd(*wnd, WM_CREATE, 0, lParam) == -1) {
            DestroyWindow(handle);
            return Fail<HWND>(ECANCELED);
        }
    } catch (...) {
        Remove(*wnd);
        throw;
    }
    // WM_CREATE may have destroyed the window although it returned success.
    if (!messageOnly && IsWindow(handle)) {
        RECT c;
        GetClientRect(handle, &c);
        SendMessage(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(WORD(c.right), WORD(c.bottom)));
        POINT p{0, 0};
        MapWindowPoints(handle, (style & WS_CHILD) ? parent : 0, &p, 1);
        // p is the client area's origin, in the parent's client coordinates for a child and on the
        // screen otherwise. The casts keep the low 16 bits, so -8 travels as 0xFFF8.
        SendMessage(handle, WM_MOVE, 0, MAKELPARAM(WORD(p.x), WORD(p.y)));
        // Last, so that the window has been told its size and place before it appears. WS_MAXIMIZE
        // wins if WS_MINIMIZE is given too.
        if (style & WS_VISIBLE)
            ShowWindow(handle, (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                               : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                                       : SW_SHOW);
    }
    return IsWindow(handle) ? handle : Fail<HWND>(ECANCELED);
}

BOOL DestroyWindow(HWND handle)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd)
        return Fail<BOOL>(EINVAL);
    if (wnd->ThreadId != GetCurrentThreadId())
        return Fail<BOOL>(EPERM);
    if (wnd->Destroying)
        return 1; // destroyed again from its own WM_DESTROY
    wnd->Destroying = true;
    // The destructor removes the window on each way out, exceptions included. It runs after
    // WM_NCDESTROY, so the handle is valid in both closing messages, and before wnd is released,
    // as locals go in reverse order.
    struct TRemoval {
        TWnd& Wnd;
        ~TRemoval() { Remove(Wnd); }
    } removal{*wnd};
    if (!wnd->MessageOnly) {
        for (HWND owned : OwnedBy(handle))
            DestroyWindow(owned);
        if (IsWindowVisible(handle))
            SetWindowPos(handle, 0, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        WindowGoingAway(handle, true);
    }
    CallWnd(*wnd, WM_DESTROY, 0, 0);
    // Listed after WM_DESTROY, whose handler still has its children and may add or destroy some.
    for (HWND child : ChildrenOf(handle))
        DestroyWindow(child);
    CallWnd(*wnd, WM_NCDESTROY, 0, 0);
    return 1;
}

BOOL IsWindow(HWND wnd) { return wnd && FindWnd(wnd) ? 1 : 0; }

BOOL IsChild(HWND parent, HWND wnd)
{
    if (!parent)
        return 0;
    // Climbs one parent at a time and stops when a window is gone. Any depth counts, a window is
    // not its own child, and ownership plays no part because Parent is 0 for top-level windows.
    for (auto w = FindWnd(wnd); w && w->Parent; w = FindWnd(w->Parent))
        if (w->Parent == parent)
            return 1;
    return 0;
}

HWND FindWindowEx(HWND parent, HWND childAfter, const char16_t* className, const char16_t* windowName)
{
    const bool messageOnly = parent == HWND_MESSAGE;
    const HWND parentHandle = messageOnly ? 0 : parent;
    const UnicodeString key = className ? FoldAscii(className) : UnicodeString();
    HWND found = 0;
    std::shared_lock lock(Table().Lock);
    for (auto& [handle, wnd] : Table().Windows) {
        // Finds the lowest matching handle above childAfter in one pass over an unordered map.
        // With matches 12, 20 and 31, a childAfter of 12 gives 20; passing each result back in
        // walks through them in ascending order.
        if (handle <= childAfter || (found && handle > found) || wnd->Parent != parentHandle ||
            wnd->MessageOnly != messageOnly || (className && wnd->Class->Key != key))
            continue;
        if (windowName) {
            // Taken inside the table's lock, so code holding a window's Lock must not look up
            // windows.
            std::lock_guard guard(wnd->Lock);
            if (wnd->Text != windowName)
                continue;
        }
        found = handle;
    }
    return found;
}

HWND FindWindow(const char16_t* className, const char16_t* windowName)
{
    return FindWindowEx(0, 0, className, windowName);
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam)
{
    // Collected first, so that the callback runs without the table's lock and may create or
    // destroy windows; those gone by their turn are skipped.
    std::vector<HWND> topLevel;
    {
        std::shared_lock lock(Table().Lock);
        for (auto& [handle, wnd] : Table().Windows)
            if (!wnd->Parent && !wnd->MessageOnly)
                topLevel.push_back(handle);
    }
    std::sort(topLevel.begin(), topLevel.end());
    for (HWND wnd : topLevel)
        if (IsWindow(wnd) && !callback(wnd, lParam))
            break;
    return 1;
}

DWORD GetWindowThreadProcessId(HWND handle, DWORD* processId)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd)
        return Fail<DWORD>(EINVAL);
    if (processId)
        *processId = DWORD(getpid());
    return wnd->ThreadId;
}

int GetClassName(HWND handle, char16_t* buffer, int maxCount)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd || !buffer || maxCount <= 0)
        return Fail<int>(EINVAL);
    // One place is kept for the terminator: "Button" with a maxCount of 5 gives "Butt" and returns
    // 4.
    const int count = std::min(int(wnd->Class->Name.size()), maxCount - 1);
    std::copy_n(wnd->Class->Name.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

LONG_PTR GetWindowLongPtr(HWND handle, int index)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd)
        return Fail<LONG_PTR>(EINVAL);
    if (index == GWLP_HWNDPARENT) {
        const HWND owner = GetWindow(handle, GW_OWNER);
        return LONG_PTR(owner ? owner : GetAncestor(handle, GA_PARENT));
    }
    std::lock_guard guard(wnd->Lock);
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(wnd->Proc);
    case GWLP_USERDATA: return wnd->UserData;
    case GWL_STYLE: return LONG_PTR(wnd->Style);
    case GWL_EXSTYLE: return LONG_PTR(wnd->ExStyle);
    default: return Fail<LONG_PTR>(EINVAL);
    }
}

LONG_PTR SetWindowLongPtr(HWND handle, int index, LONG_PTR value)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd)
        return Fail<LONG_PTR>(EINVAL);
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        // The handler of WM_STYLECHANGING gets a pointer to this and may alter styleNew; what it
        // leaves there is stored. Both messages go out without wnd->Lock, which a handler may
        // need.
        STYLESTRUCT change{DWORD(GetWindowLongPtr(handle, index)), DWORD(value)};
        SendMessage(handle, WM_STYLECHANGING, WPARAM(index), reinterpret_cast<LPARAM>(&change));
        {
            std::lock_guard guard(wnd->Lock);
            (index == GWL_STYLE ? wnd->Style : wnd->ExStyle) = change.styleNew;
        }
        if (index == GWL_EXSTYLE)
            LayeredStyleChanged(*wnd, change.styleOld, change.styleNew);
        SendMessage(handle, WM_STYLECHANGED, WPARAM(index), reinterpret_cast<LPARAM>(&change));
        return LONG_PTR(change.styleOld);
    }
    if (index == GWLP_HWNDPARENT)
        return LONG_PTR(SetWindowOwner(handle, HWND(value)));
    std::shared_ptr<TObjectInstance> instance;
    if (index == GWLP_WNDPROC) {
        // Looked up before wnd->Lock is taken, so the two locks need not nest. A plain procedure
        // gives nullptr, which below clears the former instance.
        instance = ResolveInstance(reinterpret_cast<WNDPROC>(value));
        if (IsInstance(reinterpret_cast<WNDPROC>(value)) && !instance)
            return Fail<LONG_PTR>(EINVAL); // freed already
    }
    std::lock_guard guard(wnd->Lock);
    LONG_PTR old;
    switch (index) {
    case GWLP_WNDPROC:
        old = reinterpret_cast<LONG_PTR>(wnd->Proc);
        wnd->Proc = reinterpret_cast<WNDPROC>(value);
        wnd->Instance = std::move(instance);
        return old;
    case GWLP_USERDATA: old = wnd->UserData; wnd->UserData = value; return old;
    default: return Fail<LONG_PTR>(EINVAL);
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null procedure answers 0 here, while Invoke would fall back to DefWindowProc; a freed
    // instance answers 0 as well.
    if (!IsInstance(proc))
        return proc ? proc(wnd, msg, wParam, lParam) : 0;
    std::shared_ptr<TObjectInstance> instance = ResolveInstance(proc);
    return instance ? Invoke(nullptr, instance.get(), wnd, msg, wParam, lParam) : 0;
}

WNDPROC MakeObjectInstance(TWndMethod method)
{
    auto instance = std::make_shared<TObjectInstance>(TObjectInstance{std::move(method)});
    TInstanceTable& table = Instances();
    std::lock_guard guard(table.Lock);
    const std::uintptr_t value = InstanceTag | ++table.Last;
    table.Instances.emplace(value, std::move(instance));
    return reinterpret_cast<WNDPROC>(value);
}

void FreeObjectInstance(WNDPROC instance)
{
    TInstanceTable& table = Instances();
    std::lock_guard guard(table.Lock);
    // Ends new lookups only: a window still set to this instance holds its own reference and keeps
    // calling the method. A value not in the table erases nothing.
    table.Instances.erase(reinterpret_cast<std::uintptr_t>(instance));
}
