#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <shared_mutex>
#include <unordered_map>

#include "platform/os/Sync.h"
#include "platform/classes/Threads.h"
#include "platform/win/ThreadQueue.h"

namespace {
struct TWindowTable {
    std::shared_mutex Lock;
    std::unordered_map<HWND, std::shared_ptr<TWnd>> Windows;
};

struct TClassTable {
    std::mutex Lock;
    std::unordered_map<UnicodeString, std::shared_ptr<TWndClassRecord>> Classes;
    ATOM LastAtom = 0xC000;
};

struct TInstanceTable {
    std::mutex Lock;
    std::unordered_map<std::uintptr_t, std::shared_ptr<TObjectInstance>> Instances;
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

bool IsInstance(WNDPROC proc) { return (reinterpret_cast<std::uintptr_t>(proc) >> 47) == (InstanceTag >> 47); }

std::shared_ptr<TObjectInstance> ResolveInstance(WNDPROC proc)
{
    if (!IsInstance(proc))
        return nullptr;
    TInstanceTable& table = Instances();
    std::lock_guard guard(table.Lock);
    auto it = table.Instances.find(reinterpret_cast<std::uintptr_t>(proc));
    return it == table.Instances.end() ? nullptr : it->second;
}

LRESULT Invoke(WNDPROC proc, TObjectInstance* instance, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (instance) {
        TMessage message{msg, wParam, lParam, 0};
        instance->Method(message);
        return message.Result;
    }
    return proc ? proc(wnd, msg, wParam, lParam) : DefWindowProc(wnd, msg, wParam, lParam);
}

template <class T>
T Fail(int error, T result = T())
{
    errno = error;
    return result;
}

// Forgets a window: out of the table, its class and its queue.
void Remove(TWnd& wnd)
{
    {
        std::unique_lock lock(Table().Lock);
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
        std::lock_guard guard(wnd.Lock);
        proc = wnd.Proc;
        instance = wnd.Instance;
    }
    return Invoke(proc, instance.get(), wnd.Handle, msg, wParam, lParam);
}

void DropThreadWindows(DWORD threadId)
{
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
    table.Classes.emplace(key, std::make_shared<TWndClassRecord>(TWndClassRecord{
                                   wndClass->lpszClassName, key, wndClass->style, wndClass->lpfnWndProc, wndClass->hInstance}));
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
    const TWndClassRecord& record = *it->second;
    *wndClass = WNDCLASS{record.Style, record.Proc, record.Instance, record.Name.c_str()};
    return 1;
}

HWND CreateWindowEx(DWORD exStyle, const char16_t* className, const char16_t* windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param)
{
    if (!className)
        return Fail<HWND>(EINVAL);
    const bool messageOnly = parent == HWND_MESSAGE;
    if (parent && !messageOnly && !IsWindow(parent))
        return Fail<HWND>(EINVAL);
    std::shared_ptr<TWndClassRecord> cls;
    {
        std::lock_guard guard(Classes().Lock);
        auto it = Classes().Classes.find(FoldAscii(className));
        if (it == Classes().Classes.end())
            return Fail<HWND>(ENOENT);
        cls = it->second;
        ++cls->Windows;
    }
    auto wnd = std::make_shared<TWnd>();
    wnd->Handle = NewHandleValue();
    wnd->ThreadId = GetCurrentThreadId();
    wnd->Queue = CurrentQueue();
    wnd->Class = cls;
    wnd->Text = windowName ? windowName : u"";
    wnd->Parent = messageOnly ? 0 : parent;
    wnd->MessageOnly = messageOnly;
    wnd->Rect = RECT{x, y, x + width, y + height};
    wnd->Proc = cls->Proc;
    wnd->Instance = ResolveInstance(cls->Proc);
    wnd->Style = style;
    wnd->ExStyle = exStyle;
    {
        std::unique_lock lock(Table().Lock);
        Table().Windows.emplace(wnd->Handle, wnd);
    }
    CREATESTRUCT cs{param, instance, menu, parent, height, width, y, x, style, windowName, className, exStyle};
    const LPARAM lParam = reinterpret_cast<LPARAM>(&cs);
    try {
        if (!CallWnd(*wnd, WM_NCCREATE, 0, lParam)) {
            Remove(*wnd);
            return Fail<HWND>(ECANCELED);
        }
        if (CallWnd(*wnd, WM_CREATE, 0, lParam) == -1) {
            DestroyWindow(wnd->Handle);
            return Fail<HWND>(ECANCELED);
        }
    } catch (...) {
        Remove(*wnd);
        throw;
    }
    return wnd->Handle;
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
    struct TRemoval {
        TWnd& Wnd;
        ~TRemoval() { Remove(Wnd); }
    } removal{*wnd};
    CallWnd(*wnd, WM_DESTROY, 0, 0);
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
    for (auto& [handle, wnd] : Table().Windows)
        if (handle > childAfter && (!found || handle < found) && wnd->Parent == parentHandle &&
            wnd->MessageOnly == messageOnly && (!className || wnd->Class->Key == key) &&
            (!windowName || wnd->Text == windowName))
            found = handle;
    return found;
}

HWND FindWindow(const char16_t* className, const char16_t* windowName)
{
    return FindWindowEx(0, 0, className, windowName);
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam)
{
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
    const int count = std::min(int(wnd->Class->Name.size()), maxCount - 1);
    std::copy_n(wnd->Class->Name.data(), count, buffer);
    buffer[count] = 0;
    return count;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd || !rect)
        return Fail<BOOL>(EINVAL);
    *rect = wnd->Rect;
    return 1;
}

LONG_PTR GetWindowLongPtr(HWND handle, int index)
{
    std::shared_ptr<TWnd> wnd = FindWnd(handle);
    if (!wnd)
        return Fail<LONG_PTR>(EINVAL);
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
    std::shared_ptr<TObjectInstance> instance;
    if (index == GWLP_WNDPROC) {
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
    case GWL_STYLE: old = LONG_PTR(wnd->Style); wnd->Style = DWORD(value); return old;
    case GWL_EXSTYLE: old = LONG_PTR(wnd->ExStyle); wnd->ExStyle = DWORD(value); return old;
    default: return Fail<LONG_PTR>(EINVAL);
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!IsInstance(proc))
        return proc ? proc(wnd, msg, wParam, lParam) : 0;
    std::shared_ptr<TObjectInstance> instance = ResolveInstance(proc);
    return instance ? Invoke(nullptr, instance.get(), wnd, msg, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_NCCREATE: return 1;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(wnd, WM_CLOSE, 0, 0);
        return 0;
    default: return 0;
    }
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
    table.Instances.erase(reinterpret_cast<std::uintptr_t>(instance));
}
