/*
 * Keeps a form's place on the desktop across state changes, monitor changes and saved layouts.
 * TPYXFormPlacement drives it: a change of state runs BeforeChange, stores the normal bounds,
 * switches, and ends in AfterChange, also when something throws. While the window state is normal,
 * CalculateBounds hands the question to the pin to the master first and to the toolbar second. The
 * normal bounds stay in FNormalBounds as the place to return to, and the anchors move bounds when
 * the desktop changes. A pinned toolbar also holds an app bar, which has to be removed while its
 * window handle still exists.
 */
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"

#include <algorithm>
#include <cmath>

#include "Common/Common.Geometry.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Window.h"
#include "platform/win/WindowTree.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/SkinEngine/PYX.Scene.FormsDragging.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXFormPlacementPinnedToMaster)
IMPLEMENT_CLASS(TPYXFormPlacementToolBar)
IMPLEMENT_CLASS(TPYXFormPlacement)

namespace {
// A stored screen size of 0 (a damaged layout) scales nothing.
Integer ScaleOffset(Integer AOffset, Integer ANow, Integer AStored)
{
    // MulDiv multiplies in 64 bits and rounds to the nearest: an offset of 10 stored on a width of
    // 1920 becomes 13 on 2560.
    return AStored > 0 ? MulDiv(AOffset, ANow, AStored) : AOffset;
}

// The body [AStart, AEnd) placed by the anchored ends of [ALow, AHigh).
void AnchorRange(Integer& AStart, Integer& AEnd, bool ANear, bool AFar, Integer ALow, Integer AHigh, Integer ANearOffset,
                 Integer AFarOffset)
{
    const Integer size = AEnd - AStart;
    // With both ends anchored the old size is dropped and the body stretches: offsets of 10 in a
    // range 0 to 1920 give 10 to 1910. With one end anchored the size is kept, and with none the
    // range stays as it came in.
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
    // AIsMin forces the minimum even on a larger range, so a form stored at its minimum follows
    // when that limit changes. Otherwise the range is touched where it is too short.
    if (AMinimum <= 0 || !(AIsMin || AEnd - AStart < AMinimum))
        return;
    // The start stays put unless the far end is anchored; with both anchored, the end with the
    // smaller offset stays, and a tie keeps the far end. Offsets of 5 near and 12 far therefore
    // move AEnd.
    if (!AFar || (ANear && ANearOffset < AFarOffset))
        AEnd = AStart + AMinimum;
    else
        AStart = AEnd - AMinimum;
}

// The set goes to the ini as four 0 or 1 values in the sides of a rectangle: amLeft with amBottom,
// 1 + 8 = 9, becomes {1, 0, 0, 1}.
TRect FlagsRect(Byte AMagnets)
{
    return {(AMagnets & amLeft) ? 1 : 0, (AMagnets & amTop) ? 1 : 0, (AMagnets & amRight) ? 1 : 0,
            (AMagnets & amBottom) ? 1 : 0};
}

// The reverse of FlagsRect, except that a value other than 0 also counts as set.
Byte MagnetsOfFlags(const TRect& R)
{
    return Byte((R.Left ? amLeft : 0) | (R.Top ? amTop : 0) | (R.Right ? amRight : 0) | (R.Bottom ? amBottom : 0));
}
} // namespace

// --- TPYXFormPlacementAnchors ---------------------------------------------------------

void TPYXFormPlacementAnchors::StoreBounds(const TRect& ABounds, const TPYXFormLimits& ALimits)
{
    // The minimum flags compare the whole window, while the anchors below are measured on the body
    // without its margins, so that the drawn edge is what sticks to the work area.
    IsMinHeight = ALimits.MinHeight == RectHeight(ABounds);
    IsMinWidth = ALimits.MinWidth == RectWidth(ABounds);
    const TRect body = RectShrinkByMargins(ABounds, ALimits.MagnetOffsets);
    // The tests below add bits and fill single sides, so what an earlier call stored has to go
    // first.
    Magnets = 0;
    MagnetOffsets = {};
    ScreenIndex = TPYXScreenHelper::MonitorIndexAt(RectCenterPoint(body));
    const TRect area = TPYXScreenHelper::MonitorOrPrimary(ScreenIndex).WorkArea;
    // Kept as the base for scaling: RestoreBounds compares this size with the work area it finds
    // later.
    ScreenSize = {RectWidth(area), RectHeight(area)};
    // The comparison is strict, and a body past the edge counts too: with the area starting at 0,
    // a left of 19 anchors with offset 19, 20 does not anchor, and -5 anchors with offset -5.
    // Opposite edges are tested separately, so a wide body can hold both.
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
    // ABounds supplies the size and the position on an axis without anchors. The steps depend on
    // their order: anchoring works on the body, the limits apply to the window with its margins
    // grown back, and the move into view comes last because the earlier steps can push the window
    // out.
    TRect body = RectShrinkByMargins(ABounds, ALimits.MagnetOffsets);
    const TRect area = TPYXScreenHelper::MonitorOrPrimary(ScreenIndex).WorkArea;
    // Scaling starts from the stored offsets, which this method never changes, so repeated desktop
    // changes do not add up rounding errors.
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
    // The maximum comes after the minimum and therefore wins if the two conflict; 0 means there is
    // no limit.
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
    // R is used again here, with the primary monitor's bounds as the fallback. Width and height
    // are what count, since ConfigSave writes the size as a rectangle starting at 0, 0.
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
    // The static registers the name on the first call and keeps the number. Windows gives the same
    // number for the same string throughout a session, so it must not be written as a constant.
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
    // The toolbar's side values and the shell's edge numbers are separate sets, so they are mapped
    // by name; a value outside the set falls to the bottom edge.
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
    // The window handle identifies the bar, so removal needs the same handle that was registered.
    return SHAppBarMessage(ARegister ? ABM_NEW : ABM_REMOVE, &data) != 0;
}

TRect TPYXAppBar::Negotiate(HWND AWnd, Byte ASide, const TRect& ABounds, const TRect& AMargins)
{
    TRect R = ABounds;
    // The margins are taken off the thickness so that the desktop reserves room for the body
    // alone. On the left side, bounds from 0 to 120 with margins of 10 and 10 ask for 0 to 100.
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
    // The query may move the strip away from other bars by changing the edge it sits on, which
    // would leave it thinner. The far side is set again from the edge: if 0 to 100 comes back as
    // 50 to 100, it becomes 50 to 150.
    switch (ASide) {
    case tsLeft: data.rc.right = data.rc.left + width; break;
    case tsRight: data.rc.left = data.rc.right - width; break;
    case tsTop: data.rc.bottom = data.rc.top + height; break;
    default: data.rc.top = data.rc.bottom - height; break;
    }
    if (!SHAppBarMessage(ABM_SETPOS, &data))
        return {};
    // The rectangle is read after ABM_SETPOS, because the shell may adjust it in that call as
    // well. The 50 to 150 of the example grows to window bounds of 40 to 160.
    return RectGrowByMargins(ToRect(data.rc), AMargins);
}

// --- pinned to the master ---------------------------------------------------------

namespace {
// The form's size limit, else its size now.
Integer MinimumOr(Integer AMinimum, Integer ASize) { return AMinimum > 0 ? AMinimum : ASize; }

// The union of the monitors' work areas cut to the monitor holding P.
TRect DesktopAreaAt(const TPoint& P)
{
    TRect area{0, 0, 0, 0};
    // The first monitor replaces the empty start instead of being united with it, so the origin
    // gets no part in the result. Because the areas are joined before the cut, the result can
    // reach further than the chosen monitor's own work area where a neighbour's does.
    for (Integer i = 0; i < MonitorCount(); ++i)
        area = IsEmptyRect(area) ? GetMonitor(i).WorkArea : RectUnion(area, GetMonitor(i).WorkArea);
    return RectIntersect(area, MonitorGetByPoint(P).Bounds);
}

Integer SlideDirectionOfSide(Byte ASide)
{
    static constexpr Integer directions[4] = {1, 0, 3, 2};
    // The mask keeps the index inside the four entries for whatever Byte comes in.
    return directions[ASide & 3];
}
} // namespace

// FPinned survives docking and the loss of a master, so the pin takes effect again once these
// conditions hold.
bool TPYXFormPlacementPinnedToMaster::IsActive() { return FPinned && Form()->MasterForm() && !Form()->IsDocked(); }

Byte TPYXFormPlacementPinnedToMaster::EffectiveSide() const
{
    // The user's port applies to left and right pins alone. With FSide psLeft and the port dpRight
    // the result is psRight; the two sets number their sides differently, so they are matched by
    // name.
    if (FSide == psTop || FSide == psBottom)
        return FSide;
    if (FDefaultPort == dpRight)
        return psRight;
    if (FDefaultPort == dpLeft)
        return psLeft;
    return FSide;
}

TRect TPYXFormPlacementPinnedToMaster::CalculateBoundsAtSide(Byte ASide)
{
    TPYXForm* form = Form();
    TPYXForm* master = form->MasterForm();
    const TRect masterRect = master->BoundsRect();
    TRect margins = FOffsets;
    // Beside a maximized master its magnet offsets come off the margins: an offset of 0 with a
    // master inset of 8 on the right gives -8, which puts a form on that side 8 pixels beyond the
    // master's right bound.
    if (master->WindowState() == wsMaximized) {
        const TRect& m = master->MagnetRectOffsets();
        margins = {margins.Left - m.Left, margins.Top - m.Top, margins.Right - m.Right, margins.Bottom - m.Bottom};
    }
    TSizeConstraints* limits = form->Constraints();
    // A pinned form starts from its minimum size, not its present one; the present size counts
    // where no minimum is set.
    Integer width = MinimumOr(limits->MinWidth(), form->Width());
    Integer height = MinimumOr(limits->MinHeight(), form->Height());
    const bool stretching = SkinEngineManager()->SkinVersion().IsAtLeast(350, 0);
    Integer x = form->Left(), y = form->Top();
    if (ASide == psTop || ASide == psBottom) {
        const Integer along = RectWidth(masterRect) - margins.Left - margins.Right;
        // Stretching needs a skin of version 350 or later, no maximum, and room for the minimum. A
        // master from 100 to 900 with margins of 10 gives x 110 and width 780; without stretching,
        // a form 300 wide is centred at 100 + (800 - 300) / 2 = 350.
        if (stretching && limits->MaxWidth() == 0 && along >= limits->MinWidth()) {
            width = along;
            x = masterRect.Left + margins.Left;
        } else
            x = masterRect.Left + (RectWidth(masterRect) - width) / 2;
    } else {
        // Left and right pins line up with the master's top whether they stretch or not; they are
        // not centred.
        y = masterRect.Top + margins.Top;
        const Integer along = RectHeight(masterRect) - margins.Top - margins.Bottom;
        if (stretching && limits->MaxHeight() == 0 && along >= limits->MinHeight())
            height = along;
    }
    // A positive margin moves the form over the master: with the master's left at 500, a margin of
    // 10 and a width of 200, x is 310 and the form ends at 510.
    switch (ASide) {
    case psLeft: x = masterRect.Left + margins.Left - width; break;
    case psTop: y = masterRect.Top + margins.Top - height; break;
    case psRight: x = masterRect.Right - margins.Right; break;
    default: y = masterRect.Bottom - margins.Bottom; break;
    }
    x += master->ContentOffset().X;
    y += master->ContentOffset().Y;
    return {x, y, x + width, y + height};
}

void TPYXFormPlacementPinnedToMaster::CalculateBounds(TRect& R)
{
    TPYXForm* form = Form();
    R = CalculateBoundsAtSide(EffectiveSide());
    if (form->IsInDesignContainer())
        return;
    // The monitor is the one that holds the form now, not the one the new bounds would fall on.
    const TRect area = DesktopAreaAt(RectCenterPoint(form->BoundsRect()));
    // The body is tested without its margins, so margins alone reaching past the desktop cause no
    // swap.
    const TRect body = RectShrinkByMargins(R, form->MagnetRectOffsets());
    const Byte flags = form->MasterForm()->MasterFlags();
    // A body ending at 1950 on an area ending at 1920 goes to the left side. The new bounds are
    // taken without a second test, so a form that fits on neither side does not flip back and
    // forth here.
    if ((FSide == psLeft || FSide == psRight) && (flags & PYXMasterSwapHorizontal)) {
        if (body.Right > area.Right)
            R = CalculateBoundsAtSide(psLeft);
        else if (body.Left < area.Left)
            R = CalculateBoundsAtSide(psRight);
    } else if ((FSide == psTop || FSide == psBottom) && (flags & PYXMasterSwapVertical)) {
        if (body.Bottom > area.Bottom)
            R = CalculateBoundsAtSide(psTop);
        else if (body.Top < area.Top)
            R = CalculateBoundsAtSide(psBottom);
    }
}

void TPYXFormPlacementPinnedToMaster::UpdateVisibleArea()
{
    TPYXForm* form = Form();
    TRect visible{0, 0, 0, 0};
    if (IsActive()) {
        TPYXForm* master = form->MasterForm();
        const TRect content = master->GetContentRect();
        // The content's corner goes through screen coordinates into this form's client area, and
        // the difference moves the whole rectangle: a content left of 8 that maps to -92 shifts it
        // by -100.
        const TPoint origin = form->ScreenToClient(master->ClientToScreen(TPoint{content.Left, content.Top}));
        visible = RectIntersect(RectOffset(content, origin.X - content.Left, origin.Y - content.Top), form->ClientRect());
        // Empty intersections can differ in their numbers. Making them all zero lets the
        // comparison below see no change and saves a redraw.
        if (IsEmptyRect(visible))
            visible = {0, 0, 0, 0};
    }
    if (visible == FVisibleMasterRect)
        return;
    FVisibleMasterRect = visible;
    // The redraw is posted, so it runs from the message loop and not inside this call. Asking for
    // the handle first avoids touching a window that has not been created.
    if (form->HandleAllocated())
        PostMessage(form->WindowHandle(), PYX_WM_NOTIFY, PYXNotifyRedraw, 0);
}

bool TPYXFormPlacementPinnedToMaster::GetShowHideAnimation(Integer& ADirection)
{
    TPYXForm* form = Form();
    TPYXForm* master = form->MasterForm();
    if (!form->ChangingUserVisible() || !master || !master->Visible() || !DockEnginePinnedToMasterAnimation ||
        !(master->MasterFlags() & PYXMasterSlidePinned))
        return false;
    const Byte side = EffectiveSide();
    // The side picks the axis, but the direction comes from the actual positions, because
    // CalculateBounds may have swapped the form to the opposite side.
    if (side == psTop || side == psBottom)
        ADirection = master->Top() < form->Top() ? 3 : 2;
    else
        ADirection = master->Left() < form->Left() ? 1 : 0;
    return true;
}

void TPYXFormPlacementPinnedToMaster::SetPinned(bool AValue)
{
    if (AValue != FPinned) {
        FPinned = AValue;
        Changed();
    }
}

void TPYXFormPlacementPinnedToMaster::SetSide(Byte AValue)
{
    // A value above psBottom is ignored and the old side stays; the same kind of check guards the
    // default port.
    if (AValue != FSide && AValue <= psBottom) {
        FSide = AValue;
        Changed();
    }
}

void TPYXFormPlacementPinnedToMaster::SetDefaultPort(Byte AValue)
{
    if (AValue != FDefaultPort && AValue <= dpLeft) {
        FDefaultPort = AValue;
        Changed();
    }
}

void TPYXFormPlacementPinnedToMaster::SetOffsets(const TRect& AValue)
{
    if (!(AValue == FOffsets)) {
        FOffsets = AValue;
        Changed();
    }
}

void TPYXFormPlacementPinnedToMaster::Changed()
{
    // The pin works without a placement as well; the form is then just repainted.
    if (TPYXCustomFormPlacement* placement = GetPlacement())
        placement->ApplyFixedBounds();
    Form()->Invalidate();
}

// --- the toolbar -----------------------------------------------------------------

void TPYXFormPlacementToolBar::SetActive(bool AValue, const TPYXToolbarZone& AZone)
{
    // FActive is cleared before SetPinned runs, so unpinning on the way out removes the app bar
    // without laying the form out as a toolbar again.
    FActive = AValue;
    FZone = AZone;
    if (!FActive)
        SetPinned(false);
    else if (FPinned)
        Reregister();
}

void TPYXFormPlacementToolBar::SetPinned(bool AValue)
{
    // A pin requested outside toolbar mode is dropped, so FPinned implies FActive; AppBarWanted
    // relies on that and does not test FActive.
    const bool value = AValue && FActive;
    if (value == FPinned)
        return;
    FPinned = value;
    // This has to follow the assignment, since AppBarWanted reads FPinned.
    UpdateAppBar();
    // Pinned or not, the strip is measured on another area.
    if (FActive && !FAppBarRegistered)
        if (TPYXCustomFormPlacement* placement = GetPlacement())
            placement->ApplyFixedBounds();
}

TRect TPYXFormPlacementToolBar::CalculateBoundsForSize(TSize ASize)
{
    TPYXForm* form = Form();
    // The larger of the request, MinSize and the form's own limit wins: a request of 12 with no
    // limit gives 20.
    ASize.cx = std::max({ASize.cx, MinSize, form->Constraints()->MinWidth()});
    ASize.cy = std::max({ASize.cy, MinSize, form->Constraints()->MinHeight()});
    return TPYXToolbarHelper::CalculateBounds(FZone, form->MagnetRectOffsets(), ASize, FPinned);
}

void TPYXFormPlacementToolBar::CalculateBounds(TRect& R)
{
    // The strip agreed with the desktop goes first. After a refusal it is empty, and the toolbar
    // is measured without a reservation.
    if (AppBarWanted() && !IsEmptyRect(FAppBarBounds))
        R = FAppBarBounds;
    else
        R = CalculateBoundsForSize({RectWidth(R), RectHeight(R)});
}

bool TPYXFormPlacementToolBar::GetShowHideAnimation(Integer& ADirection)
{
    if (!DockEngineToolBarAnimation)
        return false;
    ADirection = SlideDirectionOfSide(FZone.Side);
    return true;
}

bool TPYXFormPlacementToolBar::AppBarWanted()
{
    return FPinned && Form()->UserVisible() && !Form()->Parent();
}

void TPYXFormPlacementToolBar::UpdateAppBar() { SetAppBarRegistered(AppBarWanted()); }

void TPYXFormPlacementToolBar::Reregister()
{
    // SetAppBarRegistered returns early when the flag already matches, so without this release no
    // new registration would be sent.
    Release();
    UpdateAppBar();
}

void TPYXFormPlacementToolBar::Release()
{
    TPYXForm* form = Form();
    // Call this while the handle exists; without one it returns and undoes nothing.
    if (!FAppBarRegistered || !form->HandleAllocated())
        return;
    HWND wnd = form->WindowHandle();
    TPYXAppBar::Register(wnd, false);
    FAppBarRegistered = false;
    FAppBarBounds = {0, 0, 0, 0};
    SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_TOOLWINDOW));
    // The owner goes back if the window has received no other in the meantime and the saved one
    // still exists. The saved handle is then forgotten, so a later release cannot use it.
    if (FSavedOwner && !GetWindow(wnd, GW_OWNER) && IsWindow(FSavedOwner))
        SetWindowLongPtr(wnd, GWLP_HWNDPARENT, LONG_PTR(FSavedOwner));
    FSavedOwner = 0;
}

void TPYXFormPlacementToolBar::SetAppBarRegistered(bool ARegister)
{
    FAppBarBounds = {0, 0, 0, 0};
    TPYXForm* form = Form();
    if (!form->HandleAllocated() || ARegister == FAppBarRegistered)
        return;
    if (!ARegister)
        Release();
    else {
        HWND wnd = form->WindowHandle();
        // A refusal leaves an unregistered toolbar at the edge.
        FAppBarRegistered = TPYXAppBar::Register(wnd, true);
        if (FAppBarRegistered) {
            // The owner is saved before it is cleared, for Release to put back. Windows hides an
            // owned window when its owner is minimized, which would leave a reserved strip empty.
            FSavedOwner = GetWindow(wnd, GW_OWNER);
            SetWindowLongPtr(wnd, GWLP_HWNDPARENT, 0);
            // A window without an owner would get a taskbar button; the tool window style keeps it
            // off the taskbar.
            SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
            // This works only once FAppBarRegistered is set, so it has to follow the registration.
            ApplyAppBarPosition();
        }
    }
    form->UpdateBorderIcons();
}

void TPYXFormPlacementToolBar::ApplyAppBarPosition()
{
    TPYXForm* form = Form();
    if (!FAppBarRegistered || !form->HandleAllocated())
        return;
    const TRect wanted = CalculateBoundsForSize({form->Width(), form->Height()});
    FAppBarEdge = Byte(TPYXAppBar::EdgeOfSide(FZone.Side));
    FAppBarBounds = TPYXAppBar::Negotiate(form->WindowHandle(), FZone.Side, wanted, form->MagnetRectOffsets());
    // An empty answer means a refusal: the form stays where it is, and CalculateBounds falls back
    // to its own measure.
    if (!IsEmptyRect(FAppBarBounds))
        form->SetBoundsRect(FAppBarBounds);
}

// --- the placement ---------------------------------------------------------------

TPYXFormPlacement::TPYXFormPlacement(TPYXForm* AForm)
    : TPYXCustomFormPlacement(AForm), FPinnedToMaster(New<TPYXFormPlacementPinnedToMaster>(AForm)),
      FToolBar(New<TPYXFormPlacementToolBar>(AForm))
{
}

TPYXFormPlacement::~TPYXFormPlacement()
{
    // The placement owns both helpers and frees them in the reverse order of their creation.
    Free(FToolBar);
    Free(FPinnedToMaster);
}

TPYXFormLimits TPYXFormPlacement::Limits()
{
    TPYXForm* form = Form();
    TSizeConstraints* c = form->Constraints();
    return {form->MagnetRectOffsets(), c->MinWidth(), c->MinHeight(), c->MaxWidth(), c->MaxHeight()};
}

TRect TPYXFormPlacement::CalculateDefaultBounds(const TRect& AArea)
{
    const Integer w = Form()->Width(), h = Form()->Height();
    // Floor rounds down on monitors with negative coordinates too: an area from -1921 to 0 and a
    // width of 800 give -1360.5, hence -1361, where integer division would give -1360.
    const Integer left = Integer(std::floor((AArea.Left + AArea.Right - w) / 2.0));
    const Integer top = Integer(std::floor((AArea.Top + AArea.Bottom - h) / 2.0));
    return {left, top, left + w, top + h};
}

bool TPYXFormPlacement::CanResize()
{
    if (IsLocked())
        return false;
    TCustomForm* form = GetParentForm(Form());
    return !form || form->WindowState() == wsNormal;
}

bool TPYXFormPlacement::IsLocked() { return FPinnedToMaster->IsActive() || Form()->IsInDesignContainer(); }

Byte TPYXFormPlacement::GetSupportedToolbarPositions(bool AAllowDockChildren)
{
    if (IsLocked())
        return 0;
    TPYXForm* form = Form();
    const Byte mode = form->SizingMode();
    Byte sides = 0;
    // A strip on the left or right runs along the screen's height, so the height must be free to
    // grow; top and bottom need the width. A form sizable both ways with a maximum width of 300
    // and no maximum height gets left and right.
    if (((mode & PYXSizingHeight) && form->Constraints()->MaxHeight() == 0) ||
        (AAllowDockChildren && form->HasDockSitesForFloatChildren()))
        sides |= ToolbarSideBit(tsLeft) | ToolbarSideBit(tsRight);
    if ((mode & PYXSizingWidth) && form->Constraints()->MaxWidth() == 0)
        sides |= ToolbarSideBit(tsTop) | ToolbarSideBit(tsBottom);
    return sides;
}

void TPYXFormPlacement::BeforeChange()
{
    TPYXForm* form = Form();
    if (GetState() == PYXPlacementNormal && form->IsDocked())
        form->ManualFloat();
    SkinEngineManager()->ToolbarForms()->Remove(form);
    // This clears the pin and removes the app bar, so a caller that wants the pin back has to read
    // it beforehand, as MakeToolbar does.
    FToolBar->SetPinned(false);
}

void TPYXFormPlacement::AfterChange()
{
    TPYXForm* form = Form();
    ApplyFixedBounds();
    // The index check prevents a second entry in the list when the form is already there.
    if (IsToolbar() && SkinEngineManager()->ToolbarForms()->IndexOf(form) < 0)
        SkinEngineManager()->ToolbarForms()->Add(form);
    form->UpdateBorderIcons();
}

void TPYXFormPlacement::MakeToolbar(const TPYXToolbarZone& AZone)
{
    if (GetSupportedToolbarPositions(true) == 0 || (IsToolbar() && FToolBar->Zone() == AZone))
        return;
    // The side may be open just because of forms docked inside. The floating children are docked
    // to their master sites first, and the side is tested again by the form's own limits.
    if (!(GetSupportedToolbarPositions(false) & ToolbarSideBit(AZone.Side))) {
        TPYXFormList* children = Form()->ChildForms();
        // Counting down keeps the remaining indexes valid when docking takes a form out of the
        // list.
        for (Integer i = children->Count() - 1; i >= 0; --i)
            children->GetItem(i)->DockToMasterDockSite();
        if (!(GetSupportedToolbarPositions(false) & ToolbarSideBit(AZone.Side)))
            return;
    }
    const bool pinned = FToolBar->Pinned();
    try {
        BeforeChange();
        // This belongs between BeforeChange, which may float a docked form, and SetActive, after
        // which the state is no longer normal and nothing would be stored. A toolbar moving to
        // another zone keeps the bounds it stored earlier.
        StoreNormalBounds();
        FToolBar->SetActive(true, AZone);
        Form()->SetWindowState(wsNormal);
    } catch (...) {
        AfterChange();
        FToolBar->SetPinned(pinned);
        throw;
    }
    // The form is listed and laid out before the pin returns, so the app bar is negotiated from
    // the finished strip.
    AfterChange();
    FToolBar->SetPinned(pinned);
}

void TPYXFormPlacement::Maximize()
{
    if (!CanBeMaximized())
        return;
    try {
        BeforeChange();
        StoreNormalBounds();
        // Leaving toolbar mode before the store could make the strip look like normal bounds and
        // overwrite the real ones.
        LeaveToolbarMode();
        Form()->SetWindowState(wsMaximized);
    } catch (...) {
        AfterChange();
        throw;
    }
    AfterChange();
}

void TPYXFormPlacement::LeaveToolbarMode()
{
    SkinEngineManager()->ToolbarForms()->Remove(Form());
    // The zone is kept, so ConfigSave can still write the last one used.
    FToolBar->SetActive(false, FToolBar->Zone());
}

void TPYXFormPlacement::Restore(const TPoint& AP, TWinControl* ADockSite)
{
    // A form already in the normal state stays put; AP and ADockSite are ignored then.
    if (GetState() == PYXPlacementNormal)
        return;
    TPYXForm* form = Form();
    try {
        BeforeChange();
        FToolBar->SetActive(false, FToolBar->Zone());
        form->SetWindowState(wsNormal);
        if (ADockSite) {
            // The form gets its normal size back before it docks, so the dock site does not
            // receive the size of a strip or a full screen.
            form->SetBounds(form->Left(), form->Top(), RectWidth(FNormalBounds), RectHeight(FNormalBounds));
            form->DockToDockSite(ADockSite);
        } else {
            const TRect R{AP.X, AP.Y, AP.X + RectWidth(FNormalBounds), AP.Y + RectHeight(FNormalBounds)};
            form->SetBoundsRect(TPYXScreenHelper::MakeFullyVisible(R, form->MagnetRectOffsets()));
        }
    } catch (...) {
        AfterChange();
        throw;
    }
    AfterChange();
    // Restoring also shows the form, but not after an exception, which leaves before this line.
    form->SetUserVisible(true);
}

void TPYXFormPlacement::Restore() { Restore({FNormalBounds.Left, FNormalBounds.Top}, nullptr); }

void TPYXFormPlacement::ToggleMaximize()
{
    if (GetState() == PYXPlacementMaximized)
        Restore();
    else
        Maximize();
}

void TPYXFormPlacement::ToggleToolbarPin() { FToolBar->SetPinned(!FToolBar->Pinned()); }

void TPYXFormPlacement::StoreNormalBounds()
{
    // Bounds met during a drag are not stored, so a drag that ends in toolbar mode or maximized
    // leads back to the earlier ones.
    if (GetState() == PYXPlacementNormal && !Form()->Dragger())
        FNormalBounds = Form()->BoundsRect();
}

void TPYXFormPlacement::StoreAnchors()
{
    // A docked form's bounds belong to its host and not to the desktop, so the earlier anchors
    // stay.
    if (!Form()->IsDocked())
        FAnchors.StoreBounds(GetBounds(), Limits());
}

TRect TPYXFormPlacement::GetBounds()
{
    // In the other states this gives the bounds to come back to, which is what the anchors and the
    // saved layout need.
    return GetState() == PYXPlacementNormal ? Form()->BoundsRect() : FNormalBounds;
}

void TPYXFormPlacement::CalculateBounds(TRect& R)
{
    // Outside the normal window state R is left as it came in. Below, an active pin to the master
    // takes precedence over the toolbar.
    if (Form()->WindowState() != wsNormal)
        return;
    if (FPinnedToMaster->IsActive())
        FPinnedToMaster->CalculateBounds(R);
    else if (IsToolbar())
        FToolBar->CalculateBounds(R);
}

void TPYXFormPlacement::UpdateBounds()
{
    TPYXForm* form = Form();
    if (form->IsDocked() || FPinnedToMaster->IsActive())
        return;
    switch (GetState()) {
    case PYXPlacementNormal: form->SetBoundsRect(FAnchors.RestoreBounds(form->BoundsRect(), Limits())); break;
    case PYXPlacementMinimized: {
        WINDOWPLACEMENT wp;
        // The normal position is changed inside the window placement, so the form stays minimized
        // and comes back at the adjusted place.
        if (GetWindowPlacement(form->WindowHandle(), &wp)) {
            wp.rcNormalPosition = ToRECT(FAnchors.RestoreBounds(ToRect(wp.rcNormalPosition), Limits()));
            SetWindowPlacement(form->WindowHandle(), &wp);
        }
        break;
    }
    // Maximized and toolbar forms have just their return bounds moved here; the toolbar's own
    // strip follows below.
    default: FNormalBounds = FAnchors.RestoreBounds(FNormalBounds, Limits()); break;
    }
    if (IsToolbar()) {
        if (FToolBar->AppBarRegistered())
            FToolBar->ApplyAppBarPosition();
        else
            ApplyFixedBounds();
    }
}

void TPYXFormPlacement::ValidateState()
{
    // Limits may have changed since the toolbar was made. A side that is no longer supported, or a
    // maximized state no longer allowed, sends the form back to normal.
    if (IsToolbar() && !(GetSupportedToolbarPositions(true) & ToolbarSideBit(FToolBar->Zone().Side)))
        Restore();
    else if (GetState() == PYXPlacementMaximized && !CanBeMaximized())
        Restore();
}

bool TPYXFormPlacement::GetShowHideAnimation(Integer& ADirection)
{
    if (FPinnedToMaster->IsActive())
        return FPinnedToMaster->GetShowHideAnimation(ADirection);
    return IsToolbar() && FToolBar->GetShowHideAnimation(ADirection);
}

void TPYXFormPlacement::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TPYXForm* form = Form();
    // The anchors are read first because RestoreBounds below works from them.
    FAnchors.ConfigLoad(AConfig, ASection);
    TRect position{0, 0, 0, 0};
    if (AConfig->ExistsKey(ASection, u"Position"))
        AConfig->ReadRect(ASection, u"Position", position);
    // An empty or inverted rectangle (a damaged layout) counts as none.
    const TRect R = IsEmptyRect(position) ? CalculateDefaultBounds(MonitorGetPrimaryBounds())
                                          : FAnchors.RestoreBounds(position, Limits());
    FNormalBounds = TPYXScreenHelper::MakeFullyVisible(R, form->MagnetRectOffsets());

    const Integer state = AConfig->ReadInteger(ASection, u"WindowState", PYXPlacementNormal);
    TRect mode{0, 0, 0, 0};
    // The rectangle packs the toolbar: left is the monitor, top the side, right the pin and bottom
    // the thickness.
    AConfig->ReadRect(ASection, u"ToolbarMode", mode);
    if (state == PYXPlacementMaximized && CanBeMaximized()) {
        // The bounds go in before Maximize, which stores them as the ones to return to.
        form->SetBoundsRect(FNormalBounds);
        Maximize();
    } else if (state == PYXPlacementToolbar && GetSupportedToolbarPositions(true) != 0 && mode.Top >= tsLeft &&
               mode.Top <= tsBottom) {
        const TPYXToolbarZone zone{mode.Left, Byte(mode.Top)};
        // The toolbar keeps these as the bounds to come back to.
        form->SetBoundsRect(FNormalBounds);
        MakeToolbar(zone);
        // MakeToolbar may have declined the side. The thickness is set before the pin, because the
        // app bar is negotiated from the form's present size.
        if (IsToolbar()) {
            if (IsVerticalToolbarSide(zone.Side))
                form->SetWidth(mode.Bottom);
            else
                form->SetHeight(mode.Bottom);
            FToolBar->SetPinned(mode.Right != 0);
        }
    } else {
        // A section without this key docks the form; if docking does not succeed, the form takes
        // its normal bounds below.
        if (AConfig->ReadBool(ASection, u"Docked", true))
            form->DockToMasterDockSite();
        if (!form->IsDocked())
            form->SetBoundsRect(FNormalBounds);
    }
    const Integer port = AConfig->ReadInteger(ASection, u"DefaultPort", dpAsSkin);
    // The range is checked before the cast to Byte, which would otherwise turn 257 into a
    // valid-looking 1.
    FPinnedToMaster->SetDefaultPort(port >= dpAsSkin && port <= dpLeft ? Byte(port) : dpAsSkin);
    form->SetStayOnTop(AConfig->ReadBool(ASection, u"StayOnTop", false));
    // Visibility comes last, when the state, size and port are already in place.
    form->SetUserVisible(AConfig->ReadBool(ASection, u"Visible", form->InitialVisible()));
}

void TPYXFormPlacement::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    TPYXForm* form = Form();
    // Clearing the section keeps old keys from surviving; DefaultPort is left out when it is 0,
    // and ConfigLoad reads its absence as dpAsSkin.
    AConfig->DeleteSection(ASection);
    AConfig->WriteBool(ASection, u"Docked", form->IsDocked());
    AConfig->WriteRect(ASection, u"Position", GetBounds());
    AConfig->WriteBool(ASection, u"Visible", form->UserVisible());
    AConfig->WriteBool(ASection, u"StayOnTop", form->StayOnTop());
    const TPYXToolbarZone& zone = FToolBar->Zone();
    // This is written in every state, but ConfigLoad uses it only when the saved state is a
    // toolbar. A pinned left toolbar 200 wide on monitor 1 gives 1, tsLeft, 1, 200.
    AConfig->WriteRect(ASection, u"ToolbarMode",
                       TRect{zone.Monitor, zone.Side, FToolBar->Pinned() ? 1 : 0,
                             IsVerticalToolbarSide(zone.Side) ? form->Width() : form->Height()});
    AConfig->WriteInteger(ASection, u"WindowState", GetState());
    if (FPinnedToMaster->DefaultPort() != 0)
        AConfig->WriteInteger(ASection, u"DefaultPort", FPinnedToMaster->DefaultPort());
    FAnchors.ConfigSave(AConfig, ASection);
}

// --- the services ----------------------------------------------------------------

void PYXInstallFormServices()
{
    TPYXFormServices& services = PYXFormServices();
    // The form side creates placements through this entry and so needs no knowledge of the class.
    services.CreatePlacement = [](TPYXForm* AForm) -> TPYXCustomFormPlacement* {
        return New<TPYXFormPlacement>(AForm);
    };
    PYXInstallDraggingServices(services);
}

// At shutdown the service table is emptied before the dragging services are freed, so no entry is
// left leading to something already gone.
const TUnit PYXFormsPlacementUnit{"PYX.Scene.FormsPlacement", PYXInstallFormServices, [] {
    PYXFormServices() = {};
    PYXFreeDraggingServices();
}};

} // namespace v3
