#pragma once
// Where a skin window may be and how it gets back there: the anchors that
// keep a form against the work-area edges it was near when the desktop
// changes, and the desktop app bar through which a pinned toolbar form
// reserves its strip of the screen.
#include "platform/rtl/Types.h"
#include "platform/win/Windows.h"
#include "version3/NUX/NUX.INI.h"
#include "version3/SkinEngine/PYX.Scene.FormsUtils.h"

namespace v3 {

// What the anchors need of a form: its transparent margins and its size
// limits (0: none).
struct TPYXFormLimits {
    TRect MagnetOffsets;
    Integer MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
};

// Magnets: edges of the work area the form's body is anchored to.
inline constexpr Byte amLeft = 1, amTop = 2, amRight = 4, amBottom = 8;

class TPYXFormPlacementAnchors {
public:
    // Edges within this many pixels of the work area's edge anchor the body.
    static constexpr Integer AnchorDistance = 20;

    Byte Magnets = 0;
    TRect MagnetOffsets; // the body's distance from each anchored edge
    bool IsMinHeight = false;
    bool IsMinWidth = false;
    Integer ScreenIndex = -1;
    TSize ScreenSize;

    void StoreBounds(const TRect& ABounds, const TPYXFormLimits& ALimits);
    // The bounds on today's monitors, the offsets scaled to the work area's
    // change of size.
    TRect RestoreBounds(const TRect& ABounds, const TPYXFormLimits& ALimits) const;

    // "PositionMagnets", "PositionMagnetOffsets", "PositionIsMinHeight",
    // "PositionIsMinWidth", "ScreenSize", "ScreenIndex", in that order.
    void ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection);
    void ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const;
};

// The app-bar half of a toolbar form: registers the window with the desktop
// and negotiates its strip.
class TPYXAppBar {
public:
    // The callback message, "WM_APPBARCALLBACK".
    static UINT CallbackMessage();
    // "TaskbarCreated": a desktop panel came, bars register again.
    static UINT TaskbarCreatedMessage();
    // Shell edges of the toolbar sides.
    static UINT EdgeOfSide(Byte ASide);

    // ABM_NEW or ABM_REMOVE; true when the desktop accepted the change.
    static bool Register(HWND AWnd, bool ARegister);
    // The strip for ABounds on the zone's edge: the body (ABounds less the
    // insets across the edge) asked for, kept at its thickness from the
    // edge and set; the answer grown back by AMargins. Empty when refused.
    static TRect Negotiate(HWND AWnd, Byte ASide, const TRect& ABounds, const TRect& AMargins);
};

} // namespace v3
