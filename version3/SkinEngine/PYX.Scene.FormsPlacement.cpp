#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

#include <algorithm>

#include "Common/Common.Geometry.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageCore.h"
#include "version3/Bridge/Bridge.Desktop.h"

namespace v3 {

namespace {
// A stored screen size of 0 (a damaged layout) scales nothing.
Integer ScaleOffset(Integer AOffset, Integer ANow, Integer AStored)
{
    return AStored > 0 ? MulDiv(AOffset, ANow, AStored) : AOffset;
}

// The body [AStart, AEnd) placed by the anchored ends of [ALow, AHigh).
void AnchorRange(Integer& AStart, Integer& AEnd, bool ANear, bool AFar, Integer ALow, Integer AHigh, Integer ANearOffset,
                 Integer AFarOffset)
{
    const Integer size = AEnd - AStart;
    if (ANear && AFar) {
        AStart = ALow + ANearOffset;
        AEnd = AHigh - AFarOffset;
    } else if (ANear) {
        AStart = ALow + ANearOffset;
        AEnd = AStart + size;
    } else if (AFar) {
        AEnd = AHigh - AFarOffset;
        AStart = AEnd - size;
    }
}

// The minimum kept from the end that is not anchored, or from the nearer
// anchored one.
void KeepMinimum(Integer& AStart, Integer& AEnd, Integer AMinimum, bool AIsMin, bool ANear, bool AFar,
                 Integer ANearOffset, Integer AFarOffset)
{
    if (AMinimum <= 0 || !(AIsMin || AEnd - AStart < AMinimum))
        return;
    if (!AFar || (ANear && ANearOffset < AFarOffset))
        AEnd = AStart + AMinimum;
    else
        AStart = AEnd - AMinimum;
}

TRect FlagsRect(Byte AMagnets)
{
    return {(AMagnets & amLeft) ? 1 : 0, (AMagnets & amTop) ? 1 : 0, (AMagnets & amRight) ? 1 : 0,
            (AMagnets & amBottom) ? 1 : 0};
}

Byte MagnetsOfFlags(const TRect& R)
{
    return Byte((R.Left ? amLeft : 0) | (R.Top ? amTop : 0) | (R.Right ? amRight : 0) | (R.Bottom ? amBottom : 0));
}
} // namespace

// --- TPYXFormPlacementAnchors ---------------------------------------------------------

void TPYXFormPlacementAnchors::StoreBounds(const TRect& ABounds, const TPYXFormLimits& ALimits)
{
    IsMinHeight = ALimits.MinHeight == RectHeight(ABounds);
    IsMinWidth = ALimits.MinWidth == RectWidth(ABounds);
    const TRect body = RectShrinkByMargins(ABounds, ALimits.MagnetOffsets);
    Magnets = 0;
    MagnetOffsets = {};
    ScreenIndex = TPYXScreenHelper::MonitorIndexAt(RectCenterPoint(body));
    const TRect area = TPYXScreenHelper::MonitorOrPrimary(ScreenIndex).WorkArea;
    ScreenSize = {RectWidth(area), RectHeight(area)};
    if (body.Left < area.Left + AnchorDistance) {
        Magnets |= amLeft;
        MagnetOffsets.Left = body.Left - area.Left;
    }
    if (area.Right - AnchorDistance < body.Right) {
        Magnets |= amRight;
        MagnetOffsets.Right = area.Right - body.Right;
    }
    if (body.Top < area.Top + AnchorDistance) {
        Magnets |= amTop;
        MagnetOffsets.Top = body.Top - area.Top;
    }
    if (area.Bottom - AnchorDistance < body.Bottom) {
        Magnets |= amBottom;
        MagnetOffsets.Bottom = area.Bottom - body.Bottom;
    }
}

TRect TPYXFormPlacementAnchors::RestoreBounds(const TRect& ABounds, const TPYXFormLimits& ALimits) const
{
    TRect body = RectShrinkByMargins(ABounds, ALimits.MagnetOffsets);
    const TRect area = TPYXScreenHelper::MonitorOrPrimary(ScreenIndex).WorkArea;
    const TRect offsets{ScaleOffset(MagnetOffsets.Left, RectWidth(area), ScreenSize.cx),
                        ScaleOffset(MagnetOffsets.Top, RectHeight(area), ScreenSize.cy),
                        ScaleOffset(MagnetOffsets.Right, RectWidth(area), ScreenSize.cx),
                        ScaleOffset(MagnetOffsets.Bottom, RectHeight(area), ScreenSize.cy)};
    const bool left = Magnets & amLeft, right = Magnets & amRight, top = Magnets & amTop,
               bottom = Magnets & amBottom;
    AnchorRange(body.Left, body.Right, left, right, area.Left, area.Right, offsets.Left, offsets.Right);
    AnchorRange(body.Top, body.Bottom, top, bottom, area.Top, area.Bottom, offsets.Top, offsets.Bottom);
    TRect R = RectGrowByMargins(body, ALimits.MagnetOffsets);
    KeepMinimum(R.Left, R.Right, ALimits.MinWidth, IsMinWidth, left, right, offsets.Left, offsets.Right);
    KeepMinimum(R.Top, R.Bottom, ALimits.MinHeight, IsMinHeight, top, bottom, offsets.Top, offsets.Bottom);
    if (ALimits.MaxWidth > 0)
        R.Right = std::min(R.Right, R.Left + ALimits.MaxWidth);
    if (ALimits.MaxHeight > 0)
        R.Bottom = std::min(R.Bottom, R.Top + ALimits.MaxHeight);
    return TPYXScreenHelper::MakeFullyVisible(R, ALimits.MagnetOffsets);
}

void TPYXFormPlacementAnchors::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TRect R;
    AConfig->ReadRect(ASection, u"PositionMagnets", R);
    Magnets = MagnetsOfFlags(R);
    AConfig->ReadRect(ASection, u"PositionMagnetOffsets", MagnetOffsets);
    IsMinHeight = AConfig->ReadBool(ASection, u"PositionIsMinHeight", true);
    IsMinWidth = AConfig->ReadBool(ASection, u"PositionIsMinWidth", true);
    AConfig->ReadRect(ASection, u"ScreenSize", R, MonitorGetPrimaryBounds());
    ScreenSize = {RectWidth(R), RectHeight(R)};
    ScreenIndex = AConfig->ReadInteger(ASection, u"ScreenIndex", -1);
}

void TPYXFormPlacementAnchors::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection) const
{
    AConfig->WriteRect(ASection, u"PositionMagnets", FlagsRect(Magnets));
    AConfig->WriteRect(ASection, u"PositionMagnetOffsets", MagnetOffsets);
    AConfig->WriteBool(ASection, u"PositionIsMinHeight", IsMinHeight);
    AConfig->WriteBool(ASection, u"PositionIsMinWidth", IsMinWidth);
    AConfig->WriteRect(ASection, u"ScreenSize", TRect{0, 0, ScreenSize.cx, ScreenSize.cy});
    AConfig->WriteInteger(ASection, u"ScreenIndex", ScreenIndex);
}

// --- TPYXAppBar ---------------------------------------------------------------------

UINT TPYXAppBar::CallbackMessage()
{
    static const UINT message = RegisterWindowMessage(u"WM_APPBARCALLBACK");
    return message;
}

UINT TPYXAppBar::TaskbarCreatedMessage()
{
    static const UINT message = RegisterWindowMessage(u"TaskbarCreated");
    return message;
}

UINT TPYXAppBar::EdgeOfSide(Byte ASide)
{
    switch (ASide) {
    case tsLeft: return ABE_LEFT;
    case tsRight: return ABE_RIGHT;
    case tsTop: return ABE_TOP;
    default: return ABE_BOTTOM;
    }
}

bool TPYXAppBar::Register(HWND AWnd, bool ARegister)
{
    APPBARDATA data;
    data.hWnd = AWnd;
    data.uCallbackMessage = CallbackMessage();
    return SHAppBarMessage(ARegister ? ABM_NEW : ABM_REMOVE, &data) != 0;
}

TRect TPYXAppBar::Negotiate(HWND AWnd, Byte ASide, const TRect& ABounds, const TRect& AMargins)
{
    TRect R = ABounds;
    const Integer across = IsVerticalToolbarSide(ASide) ? AMargins.Left + AMargins.Right : AMargins.Top + AMargins.Bottom;
    switch (ASide) {
    case tsLeft: R.Right -= across; break;
    case tsRight: R.Left += across; break;
    case tsTop: R.Bottom -= across; break;
    default: R.Top += across; break;
    }
    const Integer width = RectWidth(R), height = RectHeight(R);
    APPBARDATA data;
    data.hWnd = AWnd;
    data.uCallbackMessage = CallbackMessage();
    data.uEdge = EdgeOfSide(ASide);
    data.rc = ToRECT(R);
    if (!SHAppBarMessage(ABM_QUERYPOS, &data))
        return {};
    switch (ASide) {
    case tsLeft: data.rc.right = data.rc.left + width; break;
    case tsRight: data.rc.left = data.rc.right - width; break;
    case tsTop: data.rc.bottom = data.rc.top + height; break;
    default: data.rc.top = data.rc.bottom - height; break;
    }
    if (!SHAppBarMessage(ABM_SETPOS, &data))
        return {};
    return RectGrowByMargins(ToRect(data.rc), AMargins);
}

} // namespace v3
