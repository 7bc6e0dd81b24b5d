#pragma once
// A window for tests that records what its procedure receives, and helpers
// that pump the calling thread's queue.
#include <functional>
#include <vector>

#include "platform/win/Windows.h"
#include "tests/support/TestGuard.h"

inline const char16_t* TestClassName()
{
    static const bool registered = [] {
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"OrvoTestWindow";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return u"OrvoTestWindow";
}

struct TRecorded {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    friend bool operator==(const TRecorded&, const TRecorded&) = default;
};

// Owned by the thread that creates it; the record is read on that thread or
// after it ended.
class TTestWindow {
public:
    // Answers a message instead of the default procedure when it returns true.
    using THandler = std::function<bool(TMessage&)>;

    explicit TTestWindow(THandler handler = nullptr, HWND parent = 0) : FHandler(std::move(handler))
    {
        FInstance = MakeObjectInstance([this](TMessage& m) {
            Record.push_back({m.Msg, m.WParam, m.LParam});
            if (!(FHandler && FHandler(m)))
                m.Result = DefWindowProc(Handle, m.Msg, m.WParam, m.LParam);
        });
        Handle = CreateWindowEx(0, TestClassName(), u"", parent ? WS_CHILD : WS_POPUP, 0, 0, 0, 0, parent, 0, 0,
                                nullptr);
        SetWindowLongPtr(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FInstance));
    }
    ~TTestWindow()
    {
        if (IsWindow(Handle))
            DestroyWindow(Handle);
        FreeObjectInstance(FInstance);
    }
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;

    std::vector<UINT> Messages() const
    {
        std::vector<UINT> numbers;
        for (auto& r : Record)
            numbers.push_back(r.Msg);
        return numbers;
    }

    HWND Handle = 0;
    std::vector<TRecorded> Record;

private:
    THandler FHandler;
    WNDPROC FInstance;
};

// A manual-reset event that closes itself.
struct TTestEvent {
    HANDLE Handle = CreateEvent(true, false);
    TTestEvent() = default;
    TTestEvent(const TTestEvent&) = delete;
    ~TTestEvent() { CloseHandle(Handle); }
    operator HANDLE() const { return Handle; }
};

// Dispatches everything the calling thread's queue holds now.
inline void PumpPending()
{
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}
