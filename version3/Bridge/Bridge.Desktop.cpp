#include "version3/Bridge/Bridge.Desktop.h"

#include "NUX/Base/NUX.Classes.MessageWindow.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Controls/NUX.UI.Dialogs.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "NUX/UI/NUX.UI.Animation.h"
#include "NUX/UI/NUX.UI.BaseControls.h"
#include "NUX/UI/NUX.UI.Buttons.h"
#include "NUX/UI/NUX.UI.Forms.h"
#include "NUX/UI/NUX.UI.PopupMenu.h"
#include "NUX/UI/NUX.UI.Resources.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/classes/Units.h"
#include "platform/win/SystemSettings.h"

namespace v3 {

namespace {
TNUXMonitor ValueOf(const ::TNUXMonitor* AMonitor)
{
    if (!AMonitor)
        return {};
    return TNUXMonitor{AMonitor->Handle(), AMonitor->BoundsRect(), AMonitor->WorkareaRect(), AMonitor->Primary()};
}
// The helper reads its list once and again only on a lookup by handle that
// misses, so a list read before the units started or before a display
// change may be stale: one that no longer matches the display is read again.
::TNUXScreenHelper* FilledScreenHelper()
{
    ::TNUXScreenHelper* helper = ::ScreenHelper();
    bool current = helper->MonitorCount() > 0 && helper->MonitorCount() == GetSystemMetrics(SM_CMONITORS);
    for (Integer i = 0; current && i < helper->MonitorCount(); ++i)
        current = helper->GetMonitor(i)->HandleIsValid();
    if (!current)
        helper->Refresh();
    return helper;
}
} // namespace

void StartBridgeUnits()
{
    // The screen helper refreshes through the message window; the rest is
    // the toolkit the file dialog's window stands on.
    StartUnits({&NUXUtilsCommonUnit, &NUXClassesMessageWindowUnit, &NUXUtilsDesktopUnit, &NUXClassesTimerUnit,
                &::NUXThreadingUnit, &NUXObjectLinksUnit, &NUXUIResourcesUnit, &NUXUIAnimationUnit,
                &NUXUIBaseControlsUnit, &NUXUIFormsUnit, &NUXUtilsShellUnit, &::NUXMUIUnit, &NUXUIPopupMenuUnit,
                &NUXUIButtonsUnit, &NUXUIDialogsUnit});
}

TPoint MouseCursorPos() { return ::MouseCursorPos(); }

TSize MouseCursorSize() { return ::GetCursorSize(); }

HWND WindowFromCursor() { return ::WindowFromCursor(); }

TNUXMonitor MonitorGetByPoint(const TPoint& P)
{
    // The helper answers the nearest monitor for a point off all of them;
    // this generation answers the primary one.
    ::TNUXMonitor* monitor = ::MonitorGetByPoint(P);
    if (monitor && !PtInRect(monitor->BoundsRect(), P))
        monitor = ::MonitorGetDefault();
    return ValueOf(monitor);
}

TRect MonitorGetBoundsByPoint(const TPoint& P) { return v3::MonitorGetByPoint(P).Bounds; }

TRect MonitorGetBounds(HWND AWnd) { return ::MonitorGetBounds(AWnd); }

TNUXMonitor MonitorGetByRect(const TRect& R) { return ValueOf(::MonitorGetByRect(R)); }

TRect MonitorGetDesktopArea(const TPoint& P) { return ::MonitorGetDesktopArea(P); }

TRect MonitorGetPrimaryBounds() { return ::MonitorGetDefaultBounds(); }

TRect MonitorGetWorkareaAt(const TPoint& P) { return ::MonitorGetWorkArea(P); }

Integer MonitorCount() { return FilledScreenHelper()->MonitorCount(); }

TNUXMonitor GetMonitor(Integer AIndex) { return ValueOf(FilledScreenHelper()->GetMonitor(AIndex)); }

} // namespace v3
