/*
 * Runs OLE drag and drop over the program's windows. Registered targets sit in one locked map, and
 * while it has entries the back end reports drags to the TDropSink. DoDragDrop instead runs a
 * TDragLoop on the main thread, which takes the input messages itself and hands the drag to the
 * back end once no window lies under the pointer. Both paths look up the target the same way and
 * drive it through a TTargetTracker, which keeps DragEnter, DragOver, DragLeave and Drop in order.
 * DragQueryFile and DragFinish stand apart and work on a dropped file list.
 */
#include "platform/ole/DragDrop.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/classes/Threads.h"
#include "platform/ole/NamedData.h"
#include "platform/win/ClipboardFormats.h"
#include "platform/win/Windows.h"

// DROPFILES is the byte layout at the head of a dropped file list: an offset (4), a point (8) and
// two flags (4 each) make 20, with no room for padding.
static_assert(sizeof(DROPFILES) == 20);

namespace {
using detail::OleInitializedHere;

struct TRegistry {
    // Guards Targets. The mutex is not recursive, so no target may be called or released while it
    // is held: the target could come back into RegisterDragDrop or RevokeDragDrop and block.
    std::mutex Lock;
    std::map<HWND, TComPtr<IDropTarget>> Targets;
};
TRegistry& Registry()
{
    static TRegistry registry;
    return registry;
}

// Returns a counted reference, so the target survives a revocation on another thread after the
// lock is dropped.
TComPtr<IDropTarget> TargetOf(HWND wnd)
{
    TRegistry& r = Registry();
    std::lock_guard guard(r.Lock);
    auto it = r.Targets.find(wnd);
    return it == r.Targets.end() ? nullptr : it->second;
}

// The window itself when registered, else its nearest registered ancestor.
HWND RegisteredFrom(HWND wnd)
{
    // The climb ends at the first window without WS_CHILD, because GetParent would give the owner
    // of a popup, and a dialog must not pass its drags to the window that owns it.
    for (; wnd; wnd = GetWindowLongPtr(wnd, GWL_STYLE) & WS_CHILD ? GetParent(wnd) : 0)
        if (TargetOf(wnd))
            return wnd;
    return 0;
}

DWORD KeyState()
{
    static constexpr std::pair<int, DWORD> keys[] = {
        {VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON},
        {VK_SHIFT, MK_SHIFT},     {VK_CONTROL, MK_CONTROL}, {VK_MENU, MK_ALT},
    };
    DWORD state = 0;
    // GetKeyState sets the high bit of its result for a key that is down, which makes the value
    // negative.
    for (auto [key, flag] : keys)
        if (GetKeyState(key) < 0)
            state |= flag;
    return state;
}

POINTL ToPointL(POINT p) { return POINTL{p.x, p.y}; }

// The target a drag is over and the effect it last answered.
class TTargetTracker {
public:
    // Moves the drag to wnd: leaves the old target and enters the new one when the window changes,
    // else sends DragOver. The answer is masked with allowed, so a target cannot choose an effect
    // the source did not offer.
    DWORD Over(HWND wnd, IDataObject* data, DWORD keys, POINT point, DWORD allowed)
    {
        if (wnd != FWnd) {
            Leave();
            if (TComPtr<IDropTarget> target = TargetOf(wnd)) {
                DWORD effect = allowed;
                if (Succeeded(target->DragEnter(data, keys, ToPointL(point), &effect))) {
                    // Recorded only after DragEnter succeeds. A window that refused is therefore
                    // tried again at the next move and never gets a DragLeave without an enter.
                    FWnd = wnd;
                    FTarget = std::move(target);
                    FEffect = effect & allowed;
                }
            }
        } else if (FTarget) {
            DWORD effect = allowed;
            FEffect = Succeeded(FTarget->DragOver(keys, ToPointL(point), &effect)) ? effect & allowed : 0;
        }
        return FTarget ? FEffect : DROPEFFECT_NONE;
    }

    void Leave()
    {
        FWnd = 0;
        FEffect = 0;
        // The members are cleared before the call, so a nested Leave finds no target and DragLeave
        // is sent once.
        if (TComPtr<IDropTarget> target = std::exchange(FTarget, nullptr))
            target->DragLeave();
    }

    HWND Window() const { return FWnd; }

    // The effect taken; a target without an effect is left instead.
    DWORD Drop(IDataObject* data, DWORD keys, POINT point, DWORD allowed)
    {
        // A nonzero effect also implies a target, since both are set and cleared together; the
        // call below needs no null check.
        if (!FEffect) {
            Leave();
            return DROPEFFECT_NONE;
        }
        // The state is emptied first because the target may run messages during Drop; a Leave
        // arriving then must not follow the drop with a DragLeave.
        TComPtr<IDropTarget> target = std::exchange(FTarget, nullptr);
        FWnd = 0;
        FEffect = 0;
        DWORD effect = allowed;
        return Succeeded(target->Drop(data, keys, ToPointL(point), &effect)) ? effect & allowed : DROPEFFECT_NONE;
    }

private:
    HWND FWnd = 0;
    TComPtr<IDropTarget> FTarget;
    DWORD FEffect = 0;
};

// Drags of other programs (and the program's own, once the back end has
// taken them out) over the program's windows.
class TDropSink final : public IDropSink {
public:
    DWORD DragOver(HWND wnd, POINT screen, DWORD allowed, DWORD keys, IDragData& data) override
    {
        TBorrow borrow(*this, data);
        return FTracker.Over(TargetAt(wnd, screen), borrow.Data(), keys, screen, allowed);
    }
    void DragLeave(HWND) override
    {
        FTracker.Leave();
        FOutside.Reset();
    }
    DWORD Drop(HWND wnd, POINT screen, DWORD allowed, DWORD keys, IDragData& data) override
    {
        // The inner block ends the borrow before FOutside is reset. The other way round, the
        // destructor would find no object to detach, and a target that kept a reference would
        // reach data that is gone.
        DWORD effect;
        {
            TBorrow borrow(*this, data);
            const HWND target = TargetAt(wnd, screen);
            // A drop can arrive at a window no DragOver has entered; Over then sends the DragEnter
            // that must precede Drop and fetches the effect Drop tests.
            if (target != FTracker.Window())
                FTracker.Over(target, borrow.Data(), keys, screen, allowed);
            effect = FTracker.Drop(borrow.Data(), keys, screen, allowed);
        }
        FOutside.Reset();
        return effect;
    }

private:
    static HWND TargetAt(HWND wnd, POINT screen)
    {
        // The window under the point is preferred to the one reported, so a child with its own
        // target wins over its parent.
        const HWND under = WindowFromPoint(screen);
        return RegisteredFrom(under ? under : wnd);
    }

    // The data object of a drag for one call: the program's own, or one over
    // the other program's data that answers only during the call.
    class TBorrow {
    public:
        TBorrow(TDropSink& sink, IDragData& data) : FSink(sink)
        {
            if (auto* own = dynamic_cast<detail::TDataObjectDragData*>(&data)) {
                FData = own->DataObject();
                return;
            }
            // One object serves the whole drag, so the data pointer a target got in DragEnter is
            // the same one it gets in Drop; only the source behind it changes from call to call.
            if (!sink.FOutside)
                sink.FOutside = New<detail::TNamedDataObject>(&data);
            sink.FOutside->SetSource(&data);
            FData = sink.FOutside.Get();
        }
        ~TBorrow()
        {
            if (FSink.FOutside)
                FSink.FOutside->SetSource(nullptr);
        }
        IDataObject* Data() const { return FData; }

    private:
        TDropSink& FSink;
        IDataObject* FData = nullptr;
    };

    TTargetTracker FTracker;
    TComPtr<detail::TNamedDataObject> FOutside;
};

TDropSink& Sink()
{
    static TDropSink sink;
    return sink;
}

bool IsMouseMessage(UINT msg)
{
    // Two ranges, because mouse messages over captions and borders are numbered apart from those
    // over client areas.
    return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_NCMOUSEMOVE && msg <= WM_NCXBUTTONDBLCLK);
}
bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

class TDragLoop {
public:
    // Keeps plain pointers; the caller must hold references until Run returns.
    TDragLoop(IDataObject* data, IDropSource* source, DWORD allowed) : FData(data), FSource(source), FAllowed(allowed)
    {
    }

    // Runs the modal loop until the source ends the drag, the pointer leaves the program's
    // windows, WM_QUIT arrives or the capture is lost. Only after the loop is the drop, leave or
    // hand-over carried out, and the result follows the effect: a drop that the target answers
    // with no effect is reported as cancelled.
    HRESULT Run(DWORD& effect)
    {
        // Where the input that started the drag was; the pointer may have
        // moved on since.
        const DWORD at = GetMessagePos();
        FPoint = POINT{GET_X_LPARAM(LPARAM(at)), GET_Y_LPARAM(LPARAM(at))};
        HWND capture = GetCapture();
        if (!capture)
            capture = WindowFromPoint(FPoint);
        // With the capture held, mouse messages keep coming to this thread while the pointer
        // crosses other windows.
        if (capture && GetCapture() != capture)
            SetCapture(capture);
        struct TRestore {
            HWND Capture;
            HCURSOR Cursor;
            ~TRestore()
            {
                // Released only if still held here, so a window that took the capture meanwhile
                // keeps it.
                if (Capture && GetCapture() == Capture)
                    ReleaseCapture();
                SetCursor(Cursor);
            }
        } restore{capture, GetCursor()};
        // The drag is over what lies at its start before the source is
        // asked, so a button already released drops there.
        Move();
        HRESULT hr = FOut ? S_OK : FSource->QueryContinueDrag(false, KeyState());
        while (hr == S_OK && !FOut) {
            MSG msg;
            if (!PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
                WaitMessage();
                continue;
            }
            if (msg.message == WM_QUIT) {
                // Posted again because this loop has removed it; the outer message loop still has
                // to see it to end.
                PostQuitMessage(int(msg.wParam));
                hr = DRAGDROP_S_CANCEL;
            } else if (IsMouseMessage(msg.message)) {
                // Mouse and key messages are used up here and not dispatched, so windows do not
                // react to the input that steers the drag.
                FPoint = msg.pt;
                hr = Continue(false);
            } else if (IsKeyMessage(msg.message)) {
                const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
                hr = Continue(down && msg.wParam == VK_ESCAPE);
            } else {
                // Everything else goes through, so windows keep painting and timers keep running
                // during the drag.
                TranslateMessage(&msg);
                DispatchMessage(&msg);
                if (capture && GetCapture() != capture)
                    hr = DRAGDROP_S_CANCEL; // someone else took the mouse
            }
        }
        effect = DROPEFFECT_NONE;
        if (FOut) {
            detail::TDataObjectDragData out(FData);
            // The back end runs the rest of the drag and returns its effect. The tracker was
            // already left in Move, so no target of the program is still entered.
            effect = WindowBackend().DragOut(out, FAllowed) & FAllowed;
        } else if (hr == DRAGDROP_S_DROP) {
            effect = FTracker.Drop(FData, FKeys, FPoint, FAllowed);
        } else {
            FTracker.Leave();
        }
        if (Failed(hr))
            return hr;
        return effect ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }

private:
    // Asks the source; while the drag goes on, moves it to the pointer.
    HRESULT Continue(bool escape)
    {
        const DWORD keys = KeyState();
        const HRESULT hr = FSource->QueryContinueDrag(escape, keys);
        // Returns before FKeys is updated. When the left button is released, the source answers
        // DRAGDROP_S_DROP to keys without MK_LBUTTON, while FKeys still has it and passes it to
        // Drop.
        if (hr != S_OK)
            return hr;
        FKeys = keys;
        Move();
        return S_OK;
    }

    // Over the window under the pointer, or out of the program.
    void Move()
    {
        const HWND under = WindowFromPoint(FPoint);
        if (!under) {
            FTracker.Leave();
            FOut = true;
            return;
        }
        const DWORD effect = FTracker.Over(RegisteredFrom(under), FData, FKeys, FPoint, FAllowed);
        // The source may set its own cursor; the arrow or "no" cursor is used only when it asks
        // for the defaults.
        if (FSource->GiveFeedback(effect) == DRAGDROP_S_USEDEFAULTCURSORS)
            SetCursor(LoadCursor(0, effect ? IDC_ARROW : IDC_NO));
    }

    IDataObject* FData;
    IDropSource* FSource;
    DWORD FAllowed;
    POINT FPoint;
    DWORD FKeys = KeyState(); // at the last move: Drop sees the button that dragged
    bool FOut = false;
    TTargetTracker FTracker;
};
} // namespace

HRESULT RegisterDragDrop(HWND wnd, IDropTarget* target)
{
    if (!OleInitializedHere())
        return CO_E_NOTINITIALIZED;
    if (!target)
        return E_INVALIDARG;
    if (!IsWindow(wnd))
        return DRAGDROP_E_INVALIDHWND;
    // Declared before the guard and so destroyed after it, once the mutex is free.
    std::vector<TComPtr<IDropTarget>> gone; // released outside the lock
    TRegistry& r = Registry();
    std::lock_guard guard(r.Lock);
    // Entries of destroyed windows are swept out first; otherwise a new window given the same
    // handle would count as already registered.
    for (auto it = r.Targets.begin(); it != r.Targets.end();)
        if (IsWindow(it->first)) {
            ++it;
        } else {
            gone.push_back(std::move(it->second));
            it = r.Targets.erase(it);
        }
    if (r.Targets.contains(wnd))
        return DRAGDROP_E_ALREADYREGISTERED;
    // The sink is installed with the first target and removed with the last, so the back end
    // reports drags only while someone can take them.
    if (r.Targets.empty())
        WindowBackend().SetDropSink(&Sink());
    r.Targets.emplace(wnd, target);
    return S_OK;
}

HRESULT RevokeDragDrop(HWND wnd)
{
    TComPtr<IDropTarget> target; // released outside the lock
    TRegistry& r = Registry();
    std::lock_guard guard(r.Lock);
    auto it = r.Targets.find(wnd);
    if (it == r.Targets.end())
        return DRAGDROP_E_NOTREGISTERED;
    target = std::move(it->second);
    r.Targets.erase(it);
    if (r.Targets.empty())
        WindowBackend().SetDropSink(nullptr);
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD okEffects, DWORD* effect)
{
    if (!data || !source || !effect)
        return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    if (!OleInitializedHere())
        return CO_E_NOTINITIALIZED;
    // The loop dispatches messages, and their handlers may drop the caller's references; these two
    // keep both objects alive until it ends.
    TComPtr<IDataObject> keepData(data);
    TComPtr<IDropSource> keepSource(source);
    HRESULT hr = E_UNEXPECTED;
    // Captures locals by reference, which works because Synchronize returns only after the main
    // thread has run it.
    auto run = [&] { hr = TDragLoop(data, source, okEffects).Run(*effect); };
    if (GetCurrentThreadId() == MainThreadID())
        run();
    else
        TThread::Synchronize(nullptr, run);
    return hr;
}

// Answers three questions: index 0xFFFFFFFF gives the number of files, a null buffer the length of
// one name without its terminator, and otherwise the name is copied and the copied length
// returned. An unreadable list and an index out of range both give 0.
UINT DragQueryFile(HDROP drop, UINT index, char16_t* buffer, UINT size)
{
    std::vector<UnicodeString> files;
    if (!ParseDropFiles(GlobalBytes(drop), files))
        return 0;
    if (index == 0xFFFFFFFF)
        return UINT(files.size());
    if (index >= files.size())
        return 0;
    const UnicodeString& file = files[index];
    if (!buffer)
        return UINT(file.size());
    if (size == 0)
        return 0;
    // Room is kept for the terminator: a 12-character name in a buffer of 8 gives 7 characters, a
    // zero and the result 7. The check for size 0 above stops size - 1 from wrapping to a huge
    // length.
    const UINT n = std::min<UINT>(UINT(file.size()), size - 1);
    std::copy_n(file.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

// The drop handle is itself the global memory block, so it must not be queried after this.
void DragFinish(HDROP drop) { GlobalFree(drop); }
