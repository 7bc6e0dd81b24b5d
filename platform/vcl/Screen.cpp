// TScreen and TMonitor: the forms in activation order, the cursors, the
// monitors and the system fonts.
#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/classes/Strings.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

// Answers questions about the desktop by asking the platform at call time, and keeps state only
// for forms, cursors, monitors and fonts. A monitor object holds little more than its handle and
// reads its geometry live, while the screen rebuilds the monitor list only when the set of handles
// has changed. Each monitor lookup goes through that refresh first, so a pointer from an earlier
// lookup can die in a later one. Activation is tracked as current and last-reported pairs, and the
// change events fire where the two differ.
IMPLEMENT_CLASS(TMonitor)
IMPLEMENT_CLASS(TScreen)

namespace {

bool ReadMonitor(HMONITOR handle, MONITORINFO& info)
{
    return handle != 0 && GetMonitorInfo(handle, &info);
}

// Used when the platform's handle is not in the list. Only mdNull may answer null by request;
// mdNearest also falls back to the primary monitor here.
TMonitor* DefaultMonitorFor(TScreen* screen, TMonitorDefaultTo defaultTo)
{
    return defaultTo == mdNull ? nullptr : screen->PrimaryMonitor();
}

DWORD MonitorFlags(TMonitorDefaultTo defaultTo)
{
    switch (defaultTo) {
    case mdNull: return MONITOR_DEFAULTTONULL;
    case mdPrimary: return MONITOR_DEFAULTTOPRIMARY;
    default: return MONITOR_DEFAULTTONEAREST;
    }
}

void AssignLogFont(TFont* font, const LOGFONTW& lf)
{
    font->SetName(lf.lfFaceName);
    font->SetHeight(lf.lfHeight);
    TFontStyles style;
    // 700 is the normal bold weight, so a semibold font of 600 gets no fsBold.
    if (lf.lfWeight >= 700)
        style.Include(fsBold);
    if (lf.lfItalic)
        style.Include(fsItalic);
    if (lf.lfUnderline)
        style.Include(fsUnderline);
    if (lf.lfStrikeOut)
        style.Include(fsStrikeOut);
    font->SetStyle(style);
}

} // namespace

// --- TMonitor ------------------------------------------------------------------

TRect TMonitor::BoundsRect() const
{
    MONITORINFO info;
    return ReadMonitor(FHandle, info) ? ToRect(info.rcMonitor) : TRect{};
}

// The bounds less the space taken by taskbars and docked bars; an empty rectangle when the handle
// can't be read.
TRect TMonitor::WorkareaRect() const
{
    MONITORINFO info;
    return ReadMonitor(FHandle, info) ? ToRect(info.rcWork) : TRect{};
}

bool TMonitor::Primary() const
{
    MONITORINFO info;
    return ReadMonitor(FHandle, info) && (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
}

Integer TMonitor::PixelsPerInch() const
{
    UINT dpiX = 0, dpiY = 0;
    // The monitor's own DPI can differ from the system's; the system value stands in when the
    // query fails or yields 0.
    if (GetDpiForMonitor(FHandle, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) == S_OK && dpiX != 0)
        return Integer(dpiX);
    return Integer(GetDpiForSystem());
}

// --- TScreen -------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner)
    : TComponent(AOwner), FHintFont(New<TFont>()), FMenuFont(New<TFont>()), FIconFont(New<TFont>())
{
    NONCLIENTMETRICSW metrics;
    // A failed query leaves the fonts as TFont made them. The status font serves for hints because
    // the platform uses it for tooltips too.
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        AssignLogFont(FHintFont, metrics.lfStatusFont);
        AssignLogFont(FMenuFont, metrics.lfMenuFont);
    }
    LOGFONTW icon;
    if (SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0))
        AssignLogFont(FIconFont, icon);
    FHintFont->SetColor(clInfoText);
    FMenuFont->SetColor(clMenuText);
}

TScreen::~TScreen()
{
    for (TMonitor* monitor : FMonitors)
        Free(monitor);
    Free(FHintFont);
    Free(FMenuFont);
    Free(FIconFont);
    Free(FFonts);
}

// New forms go to the back until MoveToFront is called. The cast sees a TForm only once
// construction has reached that class, so a call from a base constructor would miss FForms.
void TScreen::AddForm(TCustomForm* form)
{
    FCustomForms.push_back(form);
    if (auto* f = dynamic_cast<TForm*>(form))
        FForms.push_back(f);
}

// Drops each reference to the form before it dies. When it was both the current and the
// last-reported form, both become null, so UpdateLastActive sees no form change and fires no form
// event.
void TScreen::RemoveForm(TCustomForm* form)
{
    std::erase(FCustomForms, form);
    // Called from the form's destructor, where it is no longer a TForm.
    std::erase_if(FForms, [form](TForm* f) { return static_cast<TCustomForm*>(f) == form; });
    if (FActiveCustomForm == form) {
        FActiveCustomForm = nullptr;
        FActiveForm = nullptr;
        FActiveControl = nullptr;
    }
    if (FFocusedForm == form)
        FFocusedForm = nullptr;
    if (FLastActiveCustomForm == form)
        FLastActiveCustomForm = nullptr;
    // GetParentForm walks from the control, so this needs the control to be alive still;
    // ControlDestroyed clears controls that go earlier.
    if (FActiveControl && GetParentForm(FActiveControl) == form)
        FActiveControl = nullptr;
    if (FLastActiveControl && GetParentForm(FLastActiveControl) == form)
        FLastActiveControl = nullptr;
    UpdateLastActive();
}

// Clears both pointers without an event. A stale last pointer could otherwise match a new control
// allocated at the same address and hide a real change.
void TScreen::ControlDestroyed(TControl* control)
{
    if (FActiveControl == control)
        FActiveControl = nullptr;
    if (FLastActiveControl == control)
        FLastActiveControl = nullptr;
}

void TScreen::MoveToFront(TCustomForm* form)
{
    auto front = [](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        // Rotating keeps the order of the others: moving C in A, B, C gives C, A, B. A form not in
        // the list is ignored.
        if (it != list.end())
            std::rotate(list.begin(), it, it + 1);
    };
    front(FCustomForms, form);
    if (auto* f = dynamic_cast<TForm*>(form))
        front(FForms, f);
}

void TScreen::UpdateLastActive()
{
    if (FActiveCustomForm != FLastActiveCustomForm) {
        // Stored before the event fires, so a handler that leads back here finds no difference and
        // the event isn't raised again.
        FLastActiveCustomForm = FActiveCustomForm;
        FOnActiveFormChange(this);
    }
    if (FActiveControl != FLastActiveControl) {
        FLastActiveControl = FActiveControl;
        FOnActiveControlChange(this);
    }
}

void TScreen::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    // Set before the message below is sent, so a window that asks for the screen cursor while
    // handling it gets the new value.
    FCursor = value;
    POINT pos;
    if (value == crDefault) {
        // The window under the mouse picks its own cursor again.
        if (GetCursorPos(&pos)) {
            if (HWND wnd = WindowFromPoint(pos))
                SendMessage(wnd, WM_SETCURSOR, WPARAM(wnd), MAKELPARAM(WORD(HTCLIENT), WORD(WM_MOUSEMOVE)));
        }
    } else {
        ::SetCursor(Cursors(value));
    }
}

HCURSOR TScreen::Cursors(Integer index) const
{
    // Registered cursors win over the built-in ones, so SetCursors can also replace a standard
    // number.
    for (auto& [number, handle] : FCursors)
        if (number == index)
            return handle;
    return DefaultCursorHandle(TCursor(index));
}

void TScreen::SetCursors(Integer index, HCURSOR handle)
{
    for (auto& entry : FCursors)
        if (entry.first == index) {
            entry.second = handle;
            return;
        }
    FCursors.emplace_back(index, handle);
}

// Keeps the existing objects when handles and their order are unchanged. Otherwise all are freed
// and remade, so going from two monitors to three invalidates the first two pointers as well.
void TScreen::RefreshMonitors()
{
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(
        0, nullptr,
        [](HMONITOR monitor, HDC, RECT*, LPARAM data) -> BOOL {
            // The callback can't capture, so the vector travels through the LPARAM; returning 1
            // continues the enumeration.
            reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
            return 1;
        },
        LPARAM(&handles));
    bool same = handles.size() == FMonitors.size();
    for (size_t i = 0; same && i < handles.size(); ++i)
        same = FMonitors[i]->FHandle == handles[i];
    if (same)
        return;
    for (TMonitor* monitor : FMonitors)
        Free(monitor);
    FMonitors.clear();
    for (HMONITOR handle : handles)
        FMonitors.push_back(New<TMonitor>(handle, Integer(FMonitors.size())));
}

Integer TScreen::MonitorCount()
{
    RefreshMonitors();
    return Integer(FMonitors.size());
}

TMonitor* TScreen::Monitors(Integer index)
{
    RefreshMonitors();
    // Checked after the refresh, so an index that was valid before a monitor was unplugged yields
    // null.
    return index >= 0 && index < Integer(FMonitors.size()) ? FMonitors[index] : nullptr;
}

TMonitor* TScreen::FindMonitor(HMONITOR handle)
{
    RefreshMonitors();
    for (TMonitor* monitor : FMonitors)
        if (monitor->FHandle == handle)
            return monitor;
    return nullptr;
}

TMonitor* TScreen::PrimaryMonitor()
{
    // The primary monitor holds the origin of the virtual screen, so the point (0, 0) finds it.
    return FindMonitor(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

TMonitor* TScreen::MonitorFromPoint(const TPoint& point, TMonitorDefaultTo defaultTo)
{
    HMONITOR found = ::MonitorFromPoint(ToPOINT(point), MonitorFlags(defaultTo));
    TMonitor* monitor = FindMonitor(found);
    return monitor ? monitor : DefaultMonitorFor(this, defaultTo);
}

TMonitor* TScreen::MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo)
{
    const RECT r = ToRECT(rect);
    HMONITOR found = ::MonitorFromRect(&r, MonitorFlags(defaultTo));
    TMonitor* monitor = FindMonitor(found);
    return monitor ? monitor : DefaultMonitorFor(this, defaultTo);
}

TMonitor* TScreen::MonitorFromWindow(HWND wnd, TMonitorDefaultTo defaultTo)
{
    HMONITOR found = ::MonitorFromWindow(wnd, MonitorFlags(defaultTo));
    TMonitor* monitor = FindMonitor(found);
    return monitor ? monitor : DefaultMonitorFor(this, defaultTo);
}

TRect TScreen::DesktopRect()
{
    // The origin can be negative: with a 1280-wide monitor left of a 1920-wide primary, left is
    // -1280, the width 3200 and right 1920.
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
            GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

TRect TScreen::WorkAreaRect()
{
    RECT r;
    return SystemParametersInfo(SPI_GETWORKAREA, 0, &r, 0) ? ToRect(r) : TRect{};
}

Integer TScreen::Width() const
{
    // Covers the primary monitor only; DesktopRect spans all of them.
    return GetSystemMetrics(SM_CXSCREEN);
}

Integer TScreen::Height() const
{
    return GetSystemMetrics(SM_CYSCREEN);
}

Integer TScreen::PixelsPerInch() const
{
    return Integer(GetDpiForSystem());
}

// Built once and kept, so fonts installed later don't appear, and a failed fontconfig query leaves
// an empty list in place.
TStrings* TScreen::Fonts()
{
    if (FFonts)
        return FFonts;
    auto* list = New<TStringList>();
    list->SetSorted(true);
    // Duplicates are dropped only in a sorted list. They are expected, since regular and bold
    // faces share a family name.
    list->SetDuplicates(dupIgnore);
    // An empty pattern matches every font; the object set limits the result to family names.
    if (FcPattern* pattern = FcPatternCreate()) {
        if (FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr)) {
            if (FcFontSet* set = FcFontList(nullptr, pattern, objects)) {
                for (int i = 0; i < set->nfont; ++i) {
                    FcChar8* family = nullptr;
                    // Takes the first family name only. The string belongs to the font set, so it
                    // is converted before the set is destroyed.
                    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
                        list->Add(Utf8ToString(reinterpret_cast<const char*>(family)));
                }
                FcFontSetDestroy(set);
            }
            FcObjectSetDestroy(objects);
        }
        FcPatternDestroy(pattern);
    }
    FFonts = list;
    return FFonts;
}
