#pragma once
// Windows that paint a colour and record their messages, on the headless back
// end, and a fixture that starts every test from the same desktop.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Gdi.h"
#include "platform/win/Windows.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tests/platform/win/WinTestSupport.h"

// What a window's pixel looks like on the screen.
constexpr uint32_t Shown(COLORREF c) { return 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

inline const char16_t* ProbeClassName()
{
    static const bool registered = [] {
        WNDCLASS wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = u"OrvoProbe";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return u"OrvoProbe";
}

// Paints its update region with its colour (none: does not paint) and records
// every message and the rectangles it painted.
class TProbe {
public:
    using THandler = std::function<bool(TMessage&)>;
    static constexpr COLORREF NoFill = 0xFFFFFFFF;

    TProbe(DWORD style, RECT r, HWND parent = 0, COLORREF fill = NoFill, DWORD exStyle = 0,
           const char16_t* className = ProbeClassName())
        : Fill(fill)
    {
        FInstance = MakeObjectInstance([this](TMessage& m) {
            Record.push_back({m.Msg, m.WParam, m.LParam});
            if (Handler && Handler(m))
                return;
            if (m.Msg == WM_PAINT && Fill != NoFill && m.WParam == 0) {
                PAINTSTRUCT ps;
                HDC dc = BeginPaint(Handle, &ps);
                PaintInto(dc, ps.rcPaint);
                EndPaint(Handle, &ps);
                Paints.push_back(ps.rcPaint);
                return;
            }
            if ((m.Msg == WM_PAINT || m.Msg == WM_PRINTCLIENT) && Fill != NoFill && m.WParam != 0) {
                RECT client;
                GetClientRect(Handle, &client);
                PaintInto(HDC(m.WParam), client);
                return;
            }
            m.Result = DefWindowProc(Handle, m.Msg, m.WParam, m.LParam);
        });
        Handle = CreateWindowEx(exStyle, className, u"", style & ~WS_VISIBLE, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent, 0, 0, nullptr);
        SetWindowLongPtr(Handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FInstance));
        if (style & WS_VISIBLE)
            ShowWindow(Handle, (style & WS_CHILD) || (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    }
    ~TProbe()
    {
        if (IsWindow(Handle))
            DestroyWindow(Handle);
        FreeObjectInstance(FInstance);
    }
    TProbe(const TProbe&) = delete;
    TProbe& operator=(const TProbe&) = delete;

    int Count(UINT msg) const
    {
        int n = 0;
        for (const TRecorded& r : Record)
            n += r.Msg == msg;
        return n;
    }
    // The recorded messages among `of`, in order.
    std::vector<UINT> Seen(std::initializer_list<UINT> of) const
    {
        std::vector<UINT> seen;
        for (const TRecorded& r : Record)
            if (std::find(of.begin(), of.end(), r.Msg) != of.end())
                seen.push_back(r.Msg);
        return seen;
    }
    const TRecorded* Last(UINT msg) const
    {
        for (auto it = Record.rbegin(); it != Record.rend(); ++it)
            if (it->Msg == msg)
                return &*it;
        return nullptr;
    }
    void Clear()
    {
        Record.clear();
        Paints.clear();
    }

    void PaintInto(HDC dc, const RECT& r) const
    {
        HBRUSH brush = CreateSolidBrush(Fill);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }

    HWND Handle = 0;
    COLORREF Fill;
    THandler Handler;
    std::vector<TRecorded> Record;
    std::vector<RECT> Paints;

private:
    WNDPROC FInstance;
};

// A premultiplied 32-bit picture in a memory DC.
struct TPicture {
    TPicture(std::initializer_list<uint32_t> pixels, int width) : TPicture(width, int(pixels.size()) / width, 0)
    {
        std::copy(pixels.begin(), pixels.end(), Bits);
    }
    // width x height pixels of one value.
    TPicture(int width, int height, uint32_t pixel)
    {
        BITMAPINFO info{};
        info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
        void* bits = nullptr;
        Bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits);
        Bits = static_cast<uint32_t*>(bits);
        std::fill_n(Bits, size_t(width) * size_t(height), pixel);
        DC = CreateCompatibleDC(0);
        Old = SelectObject(DC, Bitmap);
    }
    ~TPicture()
    {
        SelectObject(DC, Old);
        DeleteDC(DC);
        DeleteObject(Bitmap);
    }
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;
    HBITMAP Bitmap;
    uint32_t* Bits;
    HDC DC;
    HGDIOBJ Old;
};

inline THeadlessBackend& Headless() { return HeadlessBackend(); }

// A headless monitor named "M" and its id, with a work area 40 pixels short
// of its bottom (a taskbar).
inline TMonitorDesc HeadlessMonitor(UInt64 id, RECT bounds, bool primary, UINT dpi = 96)
{
    TMonitorDesc m;
    m.Id = id;
    m.Name = u"M" + Utf8ToString(std::to_string(id));
    m.Bounds = bounds;
    m.WorkArea = RECT{bounds.left, bounds.top, bounds.right, bounds.bottom - 40};
    m.Dpi = dpi;
    m.Primary = primary;
    return m;
}

// One letter per pixel of the screen area: the letter of a known colour, '?'
// for any other.
inline std::string ScreenMap(const RECT& area, std::initializer_list<std::pair<COLORREF, char>> legend)
{
    const TImageData image = Headless().ScreenImage(area);
    std::string map;
    for (int y = 0; y < image.Height; ++y) {
        for (int x = 0; x < image.Width; ++x) {
            char c = '?';
            for (auto& [color, letter] : legend)
                if (image.Row(y)[x] == Shown(color))
                    c = letter;
            map += c;
        }
        map += '\n';
    }
    return map;
}

// Every test starts with the default monitor, nothing active, focused or
// captured, no keys down, and the pointer far from any window.
class TWindowingTest : public testing::Test {
protected:
    void SetUp() override
    {
        Headless().SetMonitors({THeadlessBackend::DefaultMonitor()});
        Headless().MoveMouse(POINT{1900, 1070});
        PumpPending();
        ReleaseCapture();
        SetActiveWindow(0);
    }
    void TearDown() override
    {
        SetTimerClock(nullptr);
        PumpPending();
    }
    // Dispatches what is queued, translating keys as a message loop does.
    static void Pump()
    {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
};
