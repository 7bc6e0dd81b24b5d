/*
 * Answers questions about the screen and desktop settings, mostly with fixed numbers. Figures that
 * depend on the monitors come from Span, which walks them again on each call, so no layout is
 * cached here. The one setting a program can change is the minimize animation, held in an atomic
 * shared by all threads. A refused request sets errno to EINVAL and answers 0; as 0 is also a
 * proper metric (SM_SWAPBUTTON), a caller of GetSystemMetrics needs errno to tell them apart.
 */
#include "platform/win/SystemSettings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/gfx/DC.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/win/Backend.h"
#include "platform/win/Monitors.h"

namespace {

struct TMonitorSpan {
    // Primary and Work stay empty when no monitor is reported as the primary one.
    RECT Primary{};
    RECT Work{};
    RECT All{};
    int Count = 0;
};

TMonitorSpan Span()
{
    TMonitorSpan span;
    // Starts inside out, so the first monitor replaces all four sides. Monitors {0, 0, 1920, 1080}
    // and {-1280, 0, 0, 1024} give {-1280, 0, 1920, 1080}.
    span.All = RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    EnumDisplayMonitors(
        0, nullptr,
        [](HMONITOR monitor, HDC, RECT* bounds, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<TMonitorSpan*>(data);
            MONITORINFO info;
            if (GetMonitorInfo(monitor, &info) && (info.dwFlags & MONITORINFOF_PRIMARY)) {
                s.Primary = info.rcMonitor;
                s.Work = info.rcWork;
            }
            s.All = RECT{std::min(s.All.left, bounds->left), std::min(s.All.top, bounds->top),
                         std::max(s.All.right, bounds->right), std::max(s.All.bottom, bounds->bottom)};
            ++s.Count;
            // A nonzero answer keeps the enumeration going to the next monitor.
            return 1;
        },
        reinterpret_cast<LPARAM>(&span));
    // Without a monitor the inside-out start would remain, and subtracting its sides would
    // overflow.
    if (span.Count == 0)
        span.All = RECT{};
    return span;
}

LOGFONTW UIFont()
{
    LOGFONTW font;
    // Negative means the height of the characters rather than of the line: 9 * 96 / 72 = 12.
    font.lfHeight = -12; // 9 points at 96 DPI
    font.lfWeight = FW_NORMAL;
    const char16_t name[] = u"Segoe UI";
    // The end of the array lies past its terminating null, so that is copied too.
    std::copy(std::begin(name), std::end(name), font.lfFaceName);
    return font;
}

// Writes through an untyped pointer, so T must be exactly the type the caller's buffer has. That
// is why number literals come with an explicit type, as in Answer<UINT>; a bare 3 would be written
// as an int.
template <class T>
BOOL Answer(void* out, T value)
{
    *static_cast<T*>(out) = value;
    return 1;
}
} // namespace

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN: {
        const RECT r = Span().Primary;
        return r.right - r.left;
    }
    case SM_CYSCREEN: {
        const RECT r = Span().Primary;
        return r.bottom - r.top;
    }
    case SM_XVIRTUALSCREEN: return Span().All.left;
    case SM_YVIRTUALSCREEN: return Span().All.top;
    case SM_CXVIRTUALSCREEN: {
        const RECT r = Span().All;
        return r.right - r.left;
    }
    case SM_CYVIRTUALSCREEN: {
        const RECT r = Span().All;
        return r.bottom - r.top;
    }
    case SM_CMONITORS: return Span().Count;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 20;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 15;
    default: errno = EINVAL; return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, void* pvParam, UINT)
{
    // Holds for every action, since each one reads or writes through pvParam. The other two
    // parameters are ignored.
    if (!pvParam) {
        errno = EINVAL;
        return 0;
    }
    switch (action) {
    case SPI_GETWORKAREA: return Answer(pvParam, Span().Work);
    case SPI_GETICONTITLELOGFONT: return Answer(pvParam, UIFont());
    case SPI_GETNONCLIENTMETRICS: {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
        // The caller must set cbSize beforehand; on a mismatch nothing is written to the
        // structure.
        if (metrics->cbSize != sizeof(NONCLIENTMETRICSW)) {
            errno = EINVAL;
            return 0;
        }
        // Fields not set below, such as iPaddedBorderWidth, keep their defaults of 0, and the
        // assignment overwrites whatever the caller had there.
        NONCLIENTMETRICSW m;
        m.iBorderWidth = 1;
        m.iScrollWidth = m.iScrollHeight = 17;
        m.iCaptionWidth = m.iCaptionHeight = 23;
        m.iSmCaptionWidth = m.iSmCaptionHeight = 22;
        m.iMenuWidth = m.iMenuHeight = 19;
        m.lfCaptionFont = m.lfSmCaptionFont = m.lfMenuFont = m.lfStatusFont = m.lfMessageFont = UIFont();
        *metrics = m;
        return 1;
    }
    case SPI_GETANIMATION:
    case SPI_SETANIMATION: {
        auto* info = static_cast<ANIMATIONINFO*>(pvParam);
        if (info->cbSize != sizeof(ANIMATIONINFO)) {
            errno = EINVAL;
            return 0;
        }
        // One switch for the whole process, off at first. Setting stores any nonzero iMinAnimate
        // as 1, so a program that sets 5 reads back 1.
        static std::atomic<int> minAnimate{0};
        if (action == SPI_SETANIMATION)
            minAnimate = info->iMinAnimate ? 1 : 0;
        else
            info->iMinAnimate = minAnimate;
        return 1;
    }
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS: return Answer<UINT>(pvParam, 3);
    case SPI_GETMENUSHOWDELAY:
    case SPI_GETMOUSEHOVERTIME: return Answer<UINT>(pvParam, 400);
    case SPI_GETMOUSEHOVERWIDTH:
    case SPI_GETMOUSEHOVERHEIGHT: return Answer<UINT>(pvParam, 4);
    case SPI_GETCARETWIDTH: return Answer<DWORD>(pvParam, 1);
    // Menus animate (AnimateWindow); they fade where a compositing manager
    // shows opacity, and slide otherwise. Hints and drop-downs appear at once.
    case SPI_GETMENUANIMATION: return Answer<BOOL>(pvParam, 1);
    case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE: return Answer<BOOL>(pvParam, WindowBackend().Composited());
    case SPI_GETCOMBOBOXANIMATION:
    case SPI_GETTOOLTIPANIMATION:
    case SPI_GETCLIENTAREAANIMATION:
    case SPI_GETKEYBOARDCUES: return Answer<BOOL>(pvParam, 0);
    case SPI_GETDRAGFULLWINDOWS:
    case SPI_GETFLATMENU:
    case SPI_GETDROPSHADOW: return Answer<BOOL>(pvParam, 1);
    default: errno = EINVAL; return 0;
    }
}

UINT GetDoubleClickTime() { return 500; }
