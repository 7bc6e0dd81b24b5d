#pragma once
// Docking by program: a control moved into another control's window (no
// alignment: it keeps its size and its place on the screen) and, for a form,
// floated out again onto the desktop.
//
// Every dock goes through the control's DoDock, which a control takes over by
// answering CM_DODOCK (LParam: the TDockRequest) with a non-zero result; it
// may call DefaultDoDock for the usual move. csDocking is in the control's
// state meanwhile. HostDockSite names where a dock put the control, nil while
// it floats or once its parent changed by other means.
#include "platform/vcl/Controls.h"

inline constexpr UINT CM_DODOCK = CM_BASE + 80;
inline constexpr const char16_t* SDockSiteInsideControl = u"A control cannot be docked into itself or its own controls";
inline constexpr const char16_t* SOnlyFormsFloat = u"Only a form can float on its own";

// NewDockSite nil: to the desktop, Rect on the screen; else Rect in
// NewDockSite's client coordinates. DoDock may change Rect.
struct TDockRequest {
    TWinControl* NewDockSite = nullptr;
    TRect Rect;
};

// Into NewDockSite at the same size and screen place; nil floats the control
// where it is. Raises EInvalidOperation for the control itself or one of its
// own controls.
bool ManualDock(TControl* AControl, TWinControl* NewDockSite);
// Only forms float (EInvalidOperation otherwise).
bool ManualFloat(TControl* AControl, const TRect& ScreenPos);
TWinControl* HostDockSite(const TControl* AControl);
// The move of a dock: the new parent, then the bounds.
void DefaultDoDock(TControl* AControl, TWinControl* NewDockSite, TRect& ARect);
// The control's parent changed without a dock, or the control goes.
void ForgetHostDockSite(const TControl* AControl);
