/*
 * Runs the skin windows: where each one stands, when it is shown, how it docks, pins to a master
 * form, sticks to a screen edge as a bar, fades, and follows the mouse. A form asks its placement
 * for bounds, and the placement asks the pinned part first, then the bar part, and otherwise
 * leaves the bounds as they are. WndProc puts that answer into each position change of a
 * controlled window, so the stored placement has to be right before the window is moved. State
 * changes run between BeginStateChange and EndStateChange, and a drag does its drop when the
 * dragger is released. One shared watcher polls the cursor for hidden bars and offers an arrow
 * that brings them back.
 */
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"

#include <algorithm>

#include "Common/Common.FloatArrow.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Base/NUX.Classes.Timer.h"
#include "NUX/Graphics/NUX.Graphics.Layers.h"
#include "NUX/Graphics/NUX.Graphics.SkinImageSet.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/win/Layered.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Docking.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Input.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Timers.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TPYXFormPersistent)
IMPLEMENT_CLASS(TPYXFormPlacementAnchors)
IMPLEMENT_CLASS(TPYXFormPlacementPinnedToMaster)
IMPLEMENT_CLASS(TPYXFormPlacementToolBar)
IMPLEMENT_CLASS(TPYXFormPlacement)
IMPLEMENT_CLASS(TPYXFormAlphaBlendAnimation)
IMPLEMENT_CLASS(TPYXForm)
IMPLEMENT_CLASS(TPYXFormCustomDragger,
                [](TClassBuilder<TPYXFormCustomDragger>& c) { c.Implements<IPYXFormDragger>(); })
IMPLEMENT_CLASS(TPYXFormDragger)
IMPLEMENT_CLASS(TPYXFormDraggerDocked)
IMPLEMENT_CLASS(TPYXFloatArrow)
IMPLEMENT_CLASS(TPYXFormToolBarPopup)

namespace {
// Tells the fade's WM_TIMER apart from other timers of the same window; WndProc passes only this
// one to Step and swallows it.
constexpr UINT_PTR AlphaFadeTimerId = 0x50594641;
constexpr UInt64 AlphaFadeDuration = 200;
// How near an edge has to be to the working area's edge to be anchored there. The test is strict:
// 19 pixels away anchors, 20 does not. An edge lying beyond the working area anchors too, with a
// negative offset.
constexpr Integer AnchorDistance = 20; // unscaled on purpose
constexpr Integer ShowHideAnimationTime = 250;

// "%d,%d,%d,%d" of four flags or numbers.
TRect FormsReadQuad(TNUXIniFile* AConfig, const UnicodeString& ASection, const char16_t* AKey, const TRect& ADefault)
{
    return AConfig->ReadRect(ASection, AKey, ADefault);
}

TRect FormsMonitorWorkArea(Integer AIndex)
{
    // A stored index may name a monitor that is not attached now, so the primary one stands in.
    // The result is empty only when there is no primary monitor either.
    TNUXMonitor* monitor = ScreenHelper()->GetMonitor(AIndex);
    if (!monitor)
        monitor = ScreenHelper()->GetPrimaryMonitor();
    return monitor ? monitor->WorkareaRect() : TRect{};
}

TPoint FormsCursorPos()
{
    POINT p;
    GetCursorPos(&p);
    return ToPoint(p);
}
} // namespace

// --- TPYXFormPlacementAnchors -------------------------------------------------------

void TPYXFormPlacementAnchors::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The four numbers are used as flags in the order left, top, right, bottom, and any nonzero
    // value anchors that side. A section without the key gives no anchors, so RestoreBounds then
    // keeps the position it is handed.
    const TRect flags = FormsReadQuad(AConfig, ASection, u"PositionMagnets", {});
    FAnchors = {};
    if (flags.Left)
        FAnchors.Include(akLeft);
    if (flags.Top)
        FAnchors.Include(akTop);
    if (flags.Right)
        FAnchors.Include(akRight);
    if (flags.Bottom)
        FAnchors.Include(akBottom);
    FAnchorsOffset = FormsReadQuad(AConfig, ASection, u"PositionMagnetOffsets", {});
    // Only the width and height of this rectangle count. ConfigSave writes the size with a zero
    // origin, so that reading it back gives the same two numbers.
    const TRect screen = FormsReadQuad(AConfig, ASection, u"ScreenSize", MonitorGetDefaultBounds());
    FScreenSize = {screen.Width(), screen.Height()};
    FScreenIndex = AConfig->ReadInteger(ASection, u"ScreenIndex", -1);
}

void TPYXFormPlacementAnchors::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    AConfig->WriteRect(ASection, u"PositionMagnets",
                       {FAnchors.Contains(akLeft), FAnchors.Contains(akTop), FAnchors.Contains(akRight),
                        FAnchors.Contains(akBottom)});
    AConfig->WriteRect(ASection, u"PositionMagnetOffsets", FAnchorsOffset);
    AConfig->WriteRect(ASection, u"ScreenSize", {0, 0, FScreenSize.cx, FScreenSize.cy});
    AConfig->WriteInteger(ASection, u"ScreenIndex", FScreenIndex);
}

// Describes a position by its distance to nearby screen edges, so that it can be rebuilt on a
// screen of another size. The monitor is the one under the centre of the body. With a working area
// of 0 to 1920 and a body from 5 to 400, the left side is anchored with offset 5 and the right
// side is not. Without a monitor the anchors stay empty and the old screen index and size are
// kept.
void TPYXFormPlacementAnchors::StoreBounds(const TRect& ABounds)
{
    // The magnet margins are taken off first, so the distances are those of the body and not of
    // the margins around it. RestoreBounds has to take off and add back the same margins.
    const TRect R = RectShrinkByMargins(ABounds, FForm->ActualMagnetRectOffsets());
    FAnchors = {};
    FAnchorsOffset = {};
    TNUXMonitor* monitor = MonitorGetByPoint({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    if (!monitor)
        return;
    FScreenIndex = monitor->Index();
    const TRect wa = monitor->WorkareaRect();
    // The size stored as the screen size is that of the working area; RestoreBounds compares it
    // with the working area it finds later.
    FScreenSize = {wa.Width(), wa.Height()};
    if (R.Left < wa.Left + AnchorDistance) {
        FAnchors.Include(akLeft);
        FAnchorsOffset.Left = R.Left - wa.Left;
    }
    if (wa.Right - AnchorDistance < R.Right) {
        FAnchors.Include(akRight);
        FAnchorsOffset.Right = wa.Right - R.Right;
    }
    if (R.Top < wa.Top + AnchorDistance) {
        FAnchors.Include(akTop);
        FAnchorsOffset.Top = R.Top - wa.Top;
    }
    if (wa.Bottom - AnchorDistance < R.Bottom) {
        FAnchors.Include(akBottom);
        FAnchorsOffset.Bottom = wa.Bottom - R.Bottom;
    }
}

// Rebuilds bounds from the anchors in a fixed order: offsets are scaled to the present working
// area, anchored sides are placed, margins are added back, the size limits are applied, and the
// result is brought onto the screen. Sides without an anchor keep the position given in ABounds.
TRect TPYXFormPlacementAnchors::RestoreBounds(const TRect& ABounds)
{
    const TRect offsets = FForm->ActualMagnetRectOffsets();
    TRect R = RectShrinkByMargins(ABounds, offsets);
    const TRect wa = FormsMonitorWorkArea(FScreenIndex);
    // A damaged file's zero screen size keeps the offsets as they are.
    TRect o = FAnchorsOffset;
    // Offsets grow and shrink with the working area: 10 pixels stored at a width of 1920 become 20
    // at a width of 3840. The test also keeps a zero size from being used as a divisor.
    if (FScreenSize.cx > 0) {
        o.Left = MulDiv(o.Left, wa.Width(), FScreenSize.cx);
        o.Right = MulDiv(o.Right, wa.Width(), FScreenSize.cx);
    }
    if (FScreenSize.cy > 0) {
        o.Top = MulDiv(o.Top, wa.Height(), FScreenSize.cy);
        o.Bottom = MulDiv(o.Bottom, wa.Height(), FScreenSize.cy);
    }
    const bool left = FAnchors.Contains(akLeft), right = FAnchors.Contains(akRight);
    const bool top = FAnchors.Contains(akTop), bottom = FAnchors.Contains(akBottom);
    // Anchors on both sides fix both edges, so the width follows the screen. A single anchor only
    // shifts the form: a body 400 wide with a right offset of 10 on a working area ending at 1920
    // gets the edges 1510 and 1910.
    if (left && right) {
        R.Left = wa.Left + o.Left;
        R.Right = wa.Right - o.Right;
    } else if (left)
        R = RectOffset(R, wa.Left + o.Left - R.Left, 0);
    else if (right)
        R = RectOffset(R, wa.Right - o.Right - R.Right, 0);
    if (top && bottom) {
        R.Top = wa.Top + o.Top;
        R.Bottom = wa.Bottom - o.Bottom;
    } else if (top)
        R = RectOffset(R, 0, wa.Top + o.Top - R.Top);
    else if (bottom)
        R = RectOffset(R, 0, wa.Bottom - o.Bottom - R.Bottom);
    // The margins come back before the limits are checked, because the constraints are compared
    // with the whole form and not with its body.
    R = RectGrowByMargins(R, offsets);
    TSizeConstraints* c = FForm->Constraints();
    // A form that came out too narrow is widened away from the edge it holds to. With a right
    // anchor alone the right edge stays. With both anchors the edge with the smaller offset stays,
    // and the right one when the offsets are equal.
    if (R.Width() < c->MinWidth()) {
        if (!right || (left && o.Left < o.Right))
            R.Right = R.Left + c->MinWidth();
        else
            R.Left = R.Right - c->MinWidth();
    }
    // The same choice for the height: the bottom edge stays with a bottom anchor alone, or with
    // both anchors unless the top offset is the smaller one.
    if (R.Height() < c->MinHeight()) {
        if (!bottom || (top && o.Top < o.Bottom))
            R.Bottom = R.Top + c->MinHeight();
        else
            R.Top = R.Bottom - c->MinHeight();
    }
    // A maximum of 0 means no upper limit, here and in the other places that read the constraints.
    // A form that is too large keeps its left and top edges and is cut at the right and bottom.
    if (c->MaxWidth() > 0 && R.Width() > c->MaxWidth())
        R.Right = R.Left + c->MaxWidth();
    if (c->MaxHeight() > 0 && R.Height() > c->MaxHeight())
        R.Bottom = R.Top + c->MaxHeight();
    return TPYXScreenHelper::MakeFullyVisible(R, offsets);
}

// --- TPYXFormPlacementPinnedToMaster ------------------------------------------------

bool TPYXFormPlacementPinnedToMaster::Active() const { return FPinned && FForm->MasterForm() && !FForm->Docked(); }

// Like the other setters here, does nothing for an equal value, because PlacementChanged adjusts
// the size, moves the form and repaints it. Port 0 is left of the master, 1 above, 2 right, and
// other values are treated as below.
void TPYXFormPlacementPinnedToMaster::SetDefaultPort(Byte AValue)
{
    if (AValue != FDefaultPort) {
        FDefaultPort = AValue;
        FForm->PlacementChanged();
    }
}

// The user can only swap left and right. CalculateBounds looks at this value when the default port
// is 0 or 2, so for a form pinned above or below it changes nothing.
void TPYXFormPlacementPinnedToMaster::SetDefaultPortByUser(TPYXFormDefaultHorzPort AValue)
{
    if (AValue != FDefaultPortByUser) {
        FDefaultPortByUser = AValue;
        FForm->PlacementChanged();
    }
}

void TPYXFormPlacementPinnedToMaster::SetPinned(bool AValue)
{
    if (AValue != FPinned) {
        FPinned = AValue;
        FForm->PlacementChanged();
    }
}

void TPYXFormPlacementPinnedToMaster::SetPortsExtend(const TRect& AValue)
{
    if (AValue != FPortsExtend) {
        FPortsExtend = AValue;
        FForm->PlacementChanged();
    }
}

void TPYXFormPlacementPinnedToMaster::SetPreventExceedScreenEdges(bool AValue)
{
    if (AValue != FPreventExceedScreenEdges) {
        FPreventExceedScreenEdges = AValue;
        FForm->PlacementChanged();
    }
}

// Places the form against one side of the master without checking the screen. The size is the
// minimum size unless the form may stretch along the master's side. For a master from 100 to 900,
// no extents and no maximum width, port 1 gives x 100 and width 800, and port 0 with a minimum
// width of 200 gives x -100.
TRect TPYXFormPlacementPinnedToMaster::CalculateBounds(Byte APort)
{
    TPYXForm* master = FForm->MasterForm();
    const TRect MR = master->BoundsRect();
    // Positive extents move the form into the master: port 0 puts its right edge at the master's
    // left edge plus the left extent. They also shorten the stretch along the side. They are held
    // unscaled and scaled here.
    TRect E = FForm->ScaleFactor()->Apply(FPortsExtend);
    if (master->WindowState() == wsMaximized)
        E = RectShrinkByMargins(E, master->ActualMagnetRectOffsets());
    // A form without a maximum in this direction may stretch. It does so only when the room left
    // between the extents is at least its minimum, so stretching never makes it smaller than
    // allowed.
    const bool stretchHorz = FForm->Constraints()->MaxWidth() == 0;
    const bool stretchVert = FForm->Constraints()->MaxHeight() == 0;
    Integer w = FForm->Constraints()->MinWidth(), h = FForm->Constraints()->MinHeight();
    Integer x = MR.Left, y = MR.Top;
    if (APort == 1 || APort == 3) {
        if (stretchHorz && MR.Width() - E.Left - E.Right >= FForm->Constraints()->MinWidth()) {
            x = MR.Left + E.Left;
            w = MR.Right - E.Right - x;
        } else
            x = MR.Left + (MR.Width() - FForm->Width()) / 2;
    } else {
        y = MR.Top + E.Top;
        if (stretchVert && MR.Height() - E.Top - E.Bottom >= FForm->Constraints()->MinHeight())
            h = MR.Bottom - E.Bottom - y;
    }
    switch (APort) {
    case 0: x = MR.Left + E.Left - w; break;
    case 1: y = MR.Top + E.Top - h; break;
    case 2: x = MR.Right - E.Right; break;
    default: y = MR.Bottom - E.Bottom; break;
    }
    // The master's content may be shifted by its own scroll animation. The pinned form is placed
    // against the shifted content and not against the resting window.
    const TPoint offset = master->ContentOffset();
    return {x + offset.X, y + offset.Y, x + offset.X + w, y + offset.Y + h};
}

// Picks the side to use: the default port, the user's left or right choice, and then the opposite
// side when the form would leave the screen. The side taken is kept in FCurrentPort, which
// UpdateIntersectionWithMaster reads later, so this has to run before that one for a new position.
TRect TPYXFormPlacementPinnedToMaster::CalculateBounds()
{
    Byte port = FDefaultPort;
    if (port == 0 || port == 2) {
        if (FDefaultPortByUser == dhpRight)
            port = 2;
        else if (FDefaultPortByUser == dhpLeft)
            port = 0;
    }
    TRect result = CalculateBounds(port);
    TRect works;
    TNUXScreenHelper* screens = ScreenHelper();
    // The working areas of the monitors are joined and then cut to the monitor under the form's
    // centre. The form is therefore held inside that one monitor. With an empty cut there is
    // nothing to measure against and the chosen side stays.
    for (Integer i = 0; i < screens->MonitorCount(); ++i)
        works = RectUnion(works, screens->GetMonitor(i)->WorkareaRect());
    const TRect I = RectIntersect(MonitorGetBoundsAt({(result.Left + result.Right) / 2, (result.Top + result.Bottom) / 2}), works);
    if (!IsEmptyRect(I) && FPreventExceedScreenEdges) {
        const TRect offsets = FForm->ActualMagnetRectOffsets();
        // The second pass checks the side the first pass moved to. A form on port 2 that passes
        // the right edge goes to port 0; if it then passes the left edge, it goes back to port 2.
        // When neither side has room it thus ends where it began.
        for (int pass = 0; pass < 2; ++pass) {
            // The left and top tests use the position from the start of the pass, so a flip made a
            // line earlier in the same pass is not judged before the next pass.
            const TRect start = result;
            if (FDefaultPort == 0 || FDefaultPort == 2) {
                if (result.Right - offsets.Right > I.Right) {
                    result = CalculateBounds(0);
                    port = 0;
                }
                if (start.Left + offsets.Left < I.Left) {
                    result = CalculateBounds(2);
                    port = 2;
                }
            } else {
                if (result.Bottom - offsets.Bottom > I.Bottom) {
                    result = CalculateBounds(1);
                    port = 1;
                }
                if (start.Top + offsets.Top < I.Top) {
                    result = CalculateBounds(3);
                    port = 3;
                }
            }
        }
    }
    FCurrentPort = port;
    return result;
}

// Gives an animation only while the form's own SetVisible is running and the master is on screen.
// A form that comes or goes because its master does is therefore not scrolled. The direction makes
// it slide out from the master: a form lower than the master uses lwaScrollBottom, which starts
// with the content shifted up by its height.
bool TPYXFormPlacementPinnedToMaster::GetShowHideAnimation(TPYXLayeredWindowAnimation& AAnimation)
{
    TPYXForm* master = FForm->MasterForm();
    if (!master || !master->RealVisible() || !FForm->IsVisibleChanging() || !master->CanAnimatePinnedForms())
        return false;
    if (FDefaultPort == 1 || FDefaultPort == 3)
        AAnimation = master->Top() < FForm->Top() ? lwaScrollBottom : lwaScrollTop;
    else
        AAnimation = master->Left() < FForm->Left() ? lwaScrollRight : lwaScrollLeft;
    return true;
}

// Works out which part of the form the master's body covers, in the form's client coordinates.
// PaintWindow cuts that part out of the drawing. WndProc calls this after each move or size
// message of the form.
void TPYXFormPlacementPinnedToMaster::UpdateIntersectionWithMaster()
{
    if (!Active())
        return;
    TPYXForm* master = FForm->MasterForm();
    const TRect masterBody = master->ActualMagnetClientRect();
    // The master's body is carried over through screen coordinates, because the two windows have
    // different client origins.
    const TPoint origin = FForm->TControl::ScreenToClient(master->TControl::ClientToScreen({masterBody.Left, masterBody.Top}));
    TRect I = RectIntersect(FForm->ClientRect(), RectOffset(masterBody, origin.X - masterBody.Left, origin.Y - masterBody.Top));
    if (IsEmptyRect(I))
        I = {};
    else if (FForm->Zoom()->Assigned()) {
        // PaintWindow turns this rectangle back into unzoomed units, so with a zoom it is widened
        // by one zoomed unit on the side that points into the master: to the right for a form on
        // port 0, downwards for one on port 1.
        const Integer grow = FForm->Zoom()->Apply(1);
        switch (FCurrentPort) {
        case 0: I.Right += grow; break;
        case 1: I.Bottom += grow; break;
        case 2: I.Left -= grow; break;
        default: I.Top -= grow; break;
        }
    }
    // A repaint is asked for only when the covered part really changed, since this runs for every
    // step of a move. It is posted and not done here, so the painting happens after the current
    // message.
    if (I != FIntersectionWithMaster) {
        FIntersectionWithMaster = I;
        if (FForm->Visible() && FForm->HandleAllocated())
            PostMessage(FForm->WindowHandle(), PYX_WM_NOTIFY, PYX_NOTIFY_REPAINT, 0);
    }
}

// --- TPYXFormPlacementToolBar -------------------------------------------------------

TRect TPYXFormPlacementToolBar::CalculateBounds(const TSize& ASuggestedSize)
{
    // Each side is at least 20 pixels and at least the form's minimum, so a bar saved or suggested
    // with size zero still gets a strip that can be seen and grabbed.
    TSize size{std::max(ASuggestedSize.cx, 20), std::max(ASuggestedSize.cy, 20)};
    size.cx = std::max(size.cx, FForm->Constraints()->MinWidth());
    size.cy = std::max(size.cy, FForm->Constraints()->MinHeight());
    return TPYXToolbarHelper::CalculateBounds(FZone, FForm->ActualMagnetRectOffsets(), FMode, size);
}

bool TPYXFormPlacementToolBar::GetShowHideAnimation(TPYXLayeredWindowAnimation& AAnimation)
{
    if (!PYXSceneHost().SettingBool(u"DockEngineToolBarAnimation", true))
        return false;
    // Indexed by the bar's position, so the order has to stay left, right, top, bottom. A left bar
    // scrolls right: its content starts shifted left by its width and slides in from the screen
    // edge.
    static constexpr TPYXLayeredWindowAnimation animations[] = {lwaScrollRight, lwaScrollLeft, lwaScrollBottom,
                                                                lwaScrollTop};
    AAnimation = animations[FZone.Position];
    return true;
}

void TPYXFormPlacementToolBar::Activate(const TPYXToolbarZone& AZone)
{
    FActive = true;
    FZone = AZone;
    TPYXToolbarEdgeWatcher::Join(FForm);
    ReRegister();
}

// Ends the bar state. Fixed mode is left while the bar still counts as active, so that the strip
// reserved from the system is given back, and the mode then returns to auto-hide, the only one an
// inactive bar can have.
void TPYXFormPlacementToolBar::Deactivate()
{
    TPYXToolbarEdgeWatcher::Leave(FForm);
    LeaveFixedMode();
    FActive = false;
    FMode = tbmAutoHide;
}

// Gives the reserved strip back without computing new bounds, unlike SetMode. That suits its
// callers, which are about to change state, parent or window, or are destroying the form. The mode
// changes first, so that IsRegistrationWanted already answers no while UpdateRegistration handles
// messages.
void TPYXFormPlacementToolBar::LeaveFixedMode()
{
    if (FMode != tbmFixed)
        return;
    FMode = tbmAutoHide;
    UpdateRegistration(false);
}

// SetMode ignores an equal value and UpdateRegistration ignores an equal state, so a fresh
// registration needs the detour over tbmFloat. It is used when the task bar was made anew, when
// visibility changed and when a skin has finished loading.
void TPYXFormPlacementToolBar::ReRegister()
{
    if (FMode != tbmFixed)
        return;
    SetMode(tbmFloat);
    SetMode(tbmFixed);
}

// An inactive bar is forced to auto-hide. MakeToolbar therefore sets the wanted mode only after
// Activate, and a mode set earlier would be lost.
void TPYXFormPlacementToolBar::SetMode(TPYXFormPlacementToolBarMode AValue)
{
    if (!FActive)
        AValue = tbmAutoHide;
    if (AValue == FMode)
        return;
    FMode = AValue;
    UpdateRegistration(IsRegistrationWanted());
    FForm->Placement()->ApplyCalculatedBounds();
}

bool TPYXFormPlacementToolBar::IsRegistrationWanted()
{
    // Only a fixed, visible, undocked bar reserves screen space. A hidden one must not hold a
    // strip that nothing fills.
    return FMode == tbmFixed && FForm->Visible() && !FForm->Parent();
}

UINT TPYXFormPlacementToolBar::AppBarCallbackMessage()
{
    // The system returns the same number for the same text for the whole session, so it is fetched
    // once. WndProc compares each message with it.
    static const UINT message = RegisterWindowMessage(u"WM_APPBARCALLBACK");
    return message;
}

UINT TPYXFormPlacementToolBar::TaskbarCreatedMessage()
{
    // The shell broadcasts this message when it makes its task bar, for instance after a restart.
    // Registrations made before that are gone by then, which is why WndProc answers with
    // ReRegister.
    static const UINT message = RegisterWindowMessage(u"TaskbarCreated");
    return message;
}

// Brings the system's list of bars in line with AWanted and then lets waiting messages run.
// Nothing is sent without a window or when the state already fits. A refused registration leaves
// FRegistered false, so the form then stays a plain strip of its own size.
void TPYXFormPlacementToolBar::UpdateRegistration(bool AWanted)
{
    // The granted bounds are dropped before anything else. Until UpdatePosition has new ones,
    // CalculateFormBounds falls back to the computed strip and cannot return a place that is no
    // longer reserved.
    FBounds = {};
    if (!FForm->HandleAllocated() || AWanted == FRegistered)
        return;
    const HWND wnd = FForm->Handle();
    APPBARDATA data;
    data.hWnd = wnd;
    data.uCallbackMessage = AppBarCallbackMessage();
    const bool done = SHAppBarMessage(AWanted ? ABM_NEW : ABM_REMOVE, &data) != 0;
    FRegistered = AWanted && done;
    if (FRegistered) {
        // A bar stands alone: no owner above which it would stay, no task
        // bar entry.
        FSavedOwnerWnd = HWND(GetWindowLongPtr(wnd, GWLP_HWNDPARENT));
        SetWindowLongPtr(wnd, GWLP_HWNDPARENT, 0);
        SetWindowLongPtr(wnd, GWL_EXSTYLE, GetWindowLongPtr(wnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
        UpdatePosition();
    } else if (!AWanted) {
        // Puts back the extended style a new window would get, and the owner saved at
        // registration. The owner is restored only if its window still exists and no other owner
        // was set in the meantime.
        SetWindowLongPtr(wnd, GWL_EXSTYLE, FForm->CreationExStyle());
        if (FSavedOwnerWnd && IsWindow(FSavedOwnerWnd) && !GetWindowLongPtr(wnd, GWLP_HWNDPARENT))
            SetWindowLongPtr(wnd, GWLP_HWNDPARENT, LONG_PTR(FSavedOwnerWnd));
        FSavedOwnerWnd = 0;
    }
    // The destructor comes through here by way of LeaveFixedMode. No messages may be run for a
    // form that is already going away.
    if (FForm->IsDestroying())
        return;
    // The other bars' notices go out; a handler may free the form.
    TPYXForm* alive = FForm;
    // The link clears the local pointer when the form is destroyed. This object belongs to the
    // form and goes with it, so after a cleared pointer no member may be touched. The link has to
    // be undone before the local variable ends.
    TNUXObjectLinks::Bind(FForm, alive);
    Application->ProcessMessages();
    if (!alive)
        return;
    TNUXObjectLinks::Unbind(alive);
    FForm->UpdateBorderIcons();
}

// The strip to reserve holds the body only. Both margins are taken off at the inner edge, so the
// outer edge stays at the screen's edge: a left bar 300 wide with margins of 8 on each side asks
// for 284.
TRect TPYXFormPlacementToolBar::WantedBarRect()
{
    TRect R = CalculateBounds({FForm->Width(), FForm->Height()});
    const TRect offsets = FForm->ActualMagnetRectOffsets();
    switch (FZone.Position) {
    case tpLeft: R.Right -= offsets.Left + offsets.Right; break;
    case tpRight: R.Left += offsets.Left + offsets.Right; break;
    case tpTop: R.Bottom -= offsets.Top + offsets.Bottom; break;
    case tpBottom: R.Top += offsets.Top + offsets.Bottom; break;
    }
    return R;
}

// Agrees the strip with the system in two steps: ABM_QUERYPOS moves the wanted rectangle clear of
// other bars, and ABM_SETPOS reserves it. The form is then laid over the strip with its margins
// around it. It also runs each time the system reports ABN_POSCHANGED.
void TPYXFormPlacementToolBar::UpdatePosition()
{
    if (!FRegistered || !FForm->HandleAllocated())
        return;
    static constexpr UINT edges[] = {ABE_LEFT, ABE_RIGHT, ABE_TOP, ABE_BOTTOM};
    const TRect wanted = WantedBarRect();
    APPBARDATA data;
    data.hWnd = FForm->Handle();
    data.uCallbackMessage = AppBarCallbackMessage();
    data.uEdge = edges[FZone.Position];
    data.rc = ToRECT(wanted);
    SHAppBarMessage(ABM_QUERYPOS, &data);
    // The outer edge as granted, the thickness as wanted.
    switch (data.uEdge) {
    // The query may move the outer edge only, which would leave the bar thinner. If another left
    // bar takes 60 pixels, a strip of 0 to 284 comes back starting at 60, and its right edge is
    // set to 344.
    case ABE_LEFT: data.rc.right = data.rc.left + wanted.Width(); break;
    case ABE_TOP: data.rc.bottom = data.rc.top + wanted.Height(); break;
    case ABE_RIGHT: data.rc.left = data.rc.right - wanted.Width(); break;
    default: data.rc.top = data.rc.bottom - wanted.Height(); break;
    }
    SHAppBarMessage(ABM_SETPOS, &data);
    FEdge = Byte(data.uEdge);
    // The bounds have to be stored before the form is moved, because WndProc replaces the position
    // of a controlled window with the calculated one, and that one is read from FBounds.
    FBounds = RectGrowByMargins(ToRect(data.rc), FForm->ActualMagnetRectOffsets());
    FForm->SetBoundsRect(FBounds);
}

TRect TPYXFormPlacementToolBar::CalculateFormBounds(const TRect& ABounds)
{
    // Not granted yet (or refused): the strip of the form's size.
    if (!IsRegistrationWanted() || IsEmptyRect(FBounds))
        return CalculateBounds({ABounds.Width(), ABounds.Height()});
    return FBounds;
}

// --- TPYXFormPlacement --------------------------------------------------------------

TPYXFormPlacement::TPYXFormPlacement(TPYXForm* AForm)
    : TPYXFormPersistent(AForm), FAnchors(New<TPYXFormPlacementAnchors>(AForm)),
      FPinnedToMaster(New<TPYXFormPlacementPinnedToMaster>(AForm)), FToolBar(New<TPYXFormPlacementToolBar>(AForm))
{
}

TPYXFormPlacement::~TPYXFormPlacement()
{
    Free(FAnchors);
    Free(FPinnedToMaster);
    Free(FToolBar);
}

// The window state wins over the bar: a minimized or maximized form reports that even while its
// bar part is active.
TPYXFormWindowState TPYXFormPlacement::State() const
{
    switch (FForm->WindowState()) {
    case wsMinimized: return afwsMinimized;
    case wsMaximized: return afwsMaximized;
    default: return FToolBar->Active() ? afwsToolbar : afwsNormal;
    }
}

// The form's minimum size in the middle of the monitor: 400 by 300 on 1920 by 1080 gives the
// corner 760, 390.
TRect TPYXFormPlacement::CalculateDefaultBounds(const TRect& AMonitorBounds)
{
    const Integer w = FForm->Constraints()->MinWidth(), h = FForm->Constraints()->MinHeight();
    const Integer x = AMonitorBounds.Left + (AMonitorBounds.Width() - w) / 2;
    const Integer y = AMonitorBounds.Top + (AMonitorBounds.Height() - h) / 2;
    return {x, y, x + w, y + h};
}

bool TPYXFormPlacement::IsLocked() { return FPinnedToMaster->Active() || FForm->Designing(); }

// A form can be maximized only if it can be sized freely in both directions. A maximum in either
// direction rules it out, as do pinning and designing.
bool TPYXFormPlacement::CanBeMaximized()
{
    return FForm->SizeType() == TPYXFormSizeTypes{fstWidth, fstHeight} && !IsLocked() &&
           FForm->Constraints()->MaxWidth() == 0 && FForm->Constraints()->MaxHeight() == 0;
}

bool TPYXFormPlacement::CanResize()
{
    if (IsLocked())
        return false;
    // A docked form has no frame of its own to size, so the state of the outermost window decides.
    TPYXLayeredWindow* host = FForm->GetRootWindow();
    return host->WindowState() == wsNormal;
}

// Left and right need a free height, top and bottom a free width, because the bar stretches along
// the edge. With ACheckFloatChildren, a form with a dock site for one of its visible floating
// children also counts for left and right. A locked form supports no position.
TPYXFormToolbarPositions TPYXFormPlacement::GetSupportedToolbarPositions(bool ACheckFloatChildren)
{
    TPYXFormToolbarPositions result;
    if (IsLocked())
        return result;
    const TPYXFormSizeTypes sizeType = FForm->SizeType();
    if ((sizeType.Contains(fstHeight) && FForm->Constraints()->MaxHeight() == 0) ||
        (ACheckFloatChildren && FForm->HasDockSitesForFloatChildren()))
        result |= TPYXFormToolbarPositions{tpLeft, tpRight};
    if (sizeType.Contains(fstWidth) && FForm->Constraints()->MaxWidth() == 0)
        result |= TPYXFormToolbarPositions{tpTop, tpBottom};
    return result;
}

// Remembers where to return to, but only from the normal state and not during a drag. MouseDown
// calls this just before a drag begins, so a form dropped onto a screen edge later returns to
// where it stood before the drag.
void TPYXFormPlacement::StoreRestoredBounds()
{
    if (State() == afwsNormal && !FDragInProgress)
        FRestoredBounds = FForm->BoundsRect();
}

// A docked form is made to float first, so the bounds stored afterwards are those of a free
// window, and a fixed bar gives up its strip. Each call needs a matching EndStateChange, which
// applies the bounds of the new state.
void TPYXFormPlacement::BeginStateChange()
{
    if (State() == afwsNormal && FForm->Docked())
        FForm->ManualFloat();
    FToolBar->LeaveFixedMode();
}

void TPYXFormPlacement::EndStateChange()
{
    ApplyCalculatedBounds();
    FForm->UpdateBorderIcons();
}

// The floating step comes before the bounds are stored, and they are stored before the window
// state changes, since StoreRestoredBounds ignores a maximized form. EndStateChange runs on
// failure too, so bounds and border icons fit the state that was reached.
void TPYXFormPlacement::Maximize()
{
    if (!CanBeMaximized())
        return;
    BeginStateChange();
    try {
        StoreRestoredBounds();
        FForm->SetWindowState(wsMaximized);
    } catch (...) {
        EndStateChange();
        throw;
    }
    EndStateChange();
}

void TPYXFormPlacement::MakeToolbar(const TPYXToolbarZone& AZone)
{
    if (GetSupportedToolbarPositions(true).Empty())
        return;
    // Choosing the edge the bar already has must change nothing; otherwise a fixed bar would give
    // up its strip and take it again.
    if (State() == afwsToolbar && FToolBar->Zone() == AZone)
        return;
    if (!GetSupportedToolbarPositions(false).Contains(AZone.Position))
        return;
    // The mode is read first because BeginStateChange turns a fixed bar into an auto-hiding one.
    // It is set again at the end, when the bar is active and its bounds are known.
    const TPYXFormPlacementToolBarMode mode = FToolBar->Mode();
    BeginStateChange();
    StoreRestoredBounds();
    // The bar is made active before the window state goes back to normal. A maximized form thus
    // turns straight into a bar and never counts as a normal form in between.
    FToolBar->Activate(AZone);
    FForm->SetWindowState(wsNormal);
    EndStateChange();
    FToolBar->SetMode(mode);
}

// Returns a bar, a maximized or a minimized form to the normal state, either at P or inside a dock
// site, and shows it. Only the size comes from the remembered bounds; the overload without
// arguments passes their corner as P. A form already in the normal state is left alone, even if it
// is hidden.
void TPYXFormPlacement::Restore(const TPoint& P, IPYXDockSite* ADockSite)
{
    if (State() == afwsNormal)
        return;
    BeginStateChange();
    try {
        // The bar has to let go before the bounds are set, or WndProc would replace them with the
        // bar's own.
        FToolBar->Deactivate();
        FForm->SetWindowState(wsNormal);
        const Integer w = FRestoredBounds.Width(), h = FRestoredBounds.Height();
        // The dock site takes the form with its normal size and not with that of the bar or the
        // maximized window, so the size is set before docking.
        if (ADockSite) {
            FForm->SetBounds(FForm->Left(), FForm->Top(), w, h);
            ADockSite->DockForm(FForm);
        } else
            FForm->SetBoundsRect(
                TPYXScreenHelper::MakeFullyVisible({P.X, P.Y, P.X + w, P.Y + h}, FForm->ActualMagnetRectOffsets()));
    } catch (...) {
        EndStateChange();
        FForm->SetVisible(true);
        throw;
    }
    EndStateChange();
    FForm->SetVisible(true);
}

void TPYXFormPlacement::Restore() { Restore({FRestoredBounds.Left, FRestoredBounds.Top}, nullptr); }

void TPYXFormPlacement::ToggleMaximize()
{
    if (State() == afwsMaximized)
        Restore();
    else
        Maximize();
}

bool TPYXFormPlacement::GetShowHideAnimation(TPYXLayeredWindowAnimation& AAnimation)
{
    if (FPinnedToMaster->Active())
        return FPinnedToMaster->GetShowHideAnimation(AAnimation);
    if (FToolBar->Active())
        return FToolBar->GetShowHideAnimation(AAnimation);
    return false;
}

// Answers where the form must be if R is proposed. Pinning wins over the bar, and a form that is
// neither gets R back. A window state other than normal is never interfered with.
TRect TPYXFormPlacement::CalculateBounds(const TRect& R)
{
    if (FForm->WindowState() != wsNormal)
        return R;
    if (FPinnedToMaster->Active())
        return FPinnedToMaster->CalculateBounds();
    if (FToolBar->Active())
        return FToolBar->CalculateFormBounds(R);
    return R;
}

void TPYXFormPlacement::ApplyCalculatedBounds()
{
    if (FForm->WindowState() == wsNormal && IsBoundsControlled())
        FForm->SetBoundsRect(CalculateBounds(FForm->BoundsRect()));
}

// A bar or maximized form is saved with the bounds it would return to, so the file never holds the
// strip or the full screen as its normal position.
TRect TPYXFormPlacement::GetBoundsForSave()
{
    const TPYXFormWindowState state = State();
    return state == afwsToolbar || state == afwsMaximized ? FRestoredBounds : FForm->BoundsRect();
}

// Moves the form back to its anchored edges after the screens changed. Docked and pinned forms are
// skipped, as their place comes from the host or the master. For a bar or a maximized form only
// the remembered bounds are corrected.
void TPYXFormPlacement::ReapplyAnchors()
{
    if (FForm->Docked() || FPinnedToMaster->Active())
        return;
    switch (State()) {
    case afwsNormal: FForm->SetBoundsRect(FAnchors->RestoreBounds(FForm->BoundsRect())); break;
    case afwsMinimized: {
        // The window comes back at its normal position.
        WINDOWPLACEMENT placement{};
        // Moving a minimized window would not change where it comes back to, so the normal
        // rectangle inside the window placement is rewritten and the other fields are returned as
        // they were read.
        placement.length = sizeof(WINDOWPLACEMENT);
        if (!FForm->HandleAllocated() || !GetWindowPlacement(FForm->Handle(), &placement))
            break;
        const RECT& normal = placement.rcNormalPosition;
        const TRect R = FAnchors->RestoreBounds(TRect{normal.left, normal.top, normal.right, normal.bottom});
        placement.rcNormalPosition = RECT{R.Left, R.Top, R.Right, R.Bottom};
        SetWindowPlacement(FForm->Handle(), &placement);
        break;
    }
    case afwsToolbar:
    case afwsMaximized: FRestoredBounds = FAnchors->RestoreBounds(FRestoredBounds); break;
    }
    if (State() == afwsToolbar)
        ApplyCalculatedBounds();
}

// A new skin can bring other size limits. A bar whose edge is no longer supported, or a maximized
// form that may no longer be maximized, goes back to the normal state.
void TPYXFormPlacement::ValidateState()
{
    const TPYXFormWindowState state = State();
    if ((state == afwsToolbar && !GetSupportedToolbarPositions(true).Contains(FToolBar->Zone().Position)) ||
        (state == afwsMaximized && !CanBeMaximized()))
        Restore();
}

// Reads the stored bounds, or centres the minimum size on the main form's monitor when none are
// stored. Only the size follows the DPI, not the corner: a width of 400 stored at 96 becomes 600
// at 144. The anchors are applied last, so they have to be loaded before this is called.
TRect TPYXFormPlacement::ReadPosition(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    if (!AConfig->ExistsKey(ASection, u"Position")) {
        TNUXMonitor* monitor = Application->MainForm() ? MonitorGetByWindow(Application->MainForm()->Handle())
                                                       : MonitorGetDefault();
        return CalculateDefaultBounds(monitor ? monitor->BoundsRect() : MonitorGetDefaultBounds());
    }
    TRect R = AConfig->ReadRect(ASection, u"Position");
    const Integer ppi = FForm->CurrentPPI() > 0 ? FForm->CurrentPPI() : 96;
    Integer dpi = AConfig->ReadInteger(ASection, u"DPI", ppi);
    if (dpi <= 0)
        dpi = ppi; // a damaged file: the size stays as stored
    R.Right = R.Left + MulDiv(R.Width(), ppi, dpi);
    R.Bottom = R.Top + MulDiv(R.Height(), ppi, dpi);
    return FAnchors->RestoreBounds(R);
}

void TPYXFormPlacement::LoadPosition(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // A maximized window is not moved. The stored position only becomes the place it returns to.
    if (FForm->WindowState() == wsMaximized) {
        FRestoredBounds = ReadPosition(AConfig, ASection);
        return;
    }
    // The first move may bring the form to a monitor of another DPI; the
    // second read rescales for it.
    for (int pass = 0; pass < 2; ++pass) {
        FRestoredBounds = ReadPosition(AConfig, ASection);
        FForm->SetBoundsRect(FRestoredBounds);
    }
}

// Restores a form from its section. The anchors are read first because ReadPosition needs them,
// then the window state picks one of three ways: maximized, bar, or normal with docking. A stored
// state the present skin does not allow falls through to the last one.
void TPYXFormPlacement::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    FAnchors->ConfigLoad(AConfig, ASection);
    const Integer windowState = AConfig->ReadInteger(ASection, u"WindowState", 0);
    if (windowState == afwsMaximized && CanBeMaximized()) {
        // The normal position is applied before maximizing, so that Maximize remembers it as the
        // place to return to.
        LoadPosition(AConfig, ASection);
        Maximize();
    } else if (windowState == afwsToolbar && !GetSupportedToolbarPositions(true).Empty()) {
        // The rectangle carries four separate values: the monitor index in Left, the edge in Top,
        // the mode in Right and the thickness in Bottom. ConfigSave writes them in the same order.
        // Edge and mode are held within their ranges, since the edge later serves as an index.
        const TRect toolbar = AConfig->ReadRect(ASection, u"ToolbarMode");
        const TPYXFormToolbarPosition position = TPYXFormToolbarPosition(std::clamp(toolbar.Top, 0, 3));
        MakeToolbar(TPYXToolbarZone::Create(toolbar.Left, position));
        // Read after MakeToolbar, which may store the present bounds as the ones to return to and
        // would overwrite the value from the file.
        FRestoredBounds = ReadPosition(AConfig, ASection);
        if (position == tpLeft || position == tpRight)
            FForm->SetWidth(toolbar.Bottom);
        else
            FForm->SetHeight(toolbar.Bottom);
        // The mode is set after the thickness, so a fixed bar reserves its strip with the width or
        // height from the file.
        FToolBar->SetMode(TPYXFormPlacementToolBarMode(std::clamp(toolbar.Right, 0, 2)));
    } else {
        TComPtr<IPYXDockSite> site;
        // Docking needs a master that offers a site for this form. Without a stored choice the
        // site's own default decides; without a site the form is left floating.
        if (TPYXForm* host = FForm->MasterForm(); host && host->GetDockSite(FForm, site)) {
            if (AConfig->ReadBool(ASection, u"Docked", site->GetInitialDocked()))
                FForm->DockToDockSite(site.Get());
            else
                FForm->UndockFromMasterDockSite();
        } else
            FForm->UndockFromMasterDockSite();
        LoadPosition(AConfig, ASection);
    }
    const Integer port = AConfig->ReadInteger(ASection, u"DefaultPort", 0);
    FPinnedToMaster->SetDefaultPortByUser(port == 1 ? dhpRight : port == 2 ? dhpLeft : dhpUnsigned);
    FForm->SetStayOnTop(AConfig->ReadBool(ASection, u"StayOnTop", false));
    // Visibility comes last, when place, docking and mode are settled, so the form appears where
    // it belongs. Only custom forms store it.
    if (FForm->IsCustomForm())
        FForm->SetVisible(AConfig->ReadBool(ASection, u"Visible", FForm->InitialVisible()));
}

void TPYXFormPlacement::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    // The section is emptied first because some keys are written only in certain cases. An old
    // DefaultPort would otherwise outlive the user's return to the unset choice.
    AConfig->DeleteSection(ASection);
    AConfig->WriteBool(ASection, u"Docked", FForm->Docked());
    AConfig->WriteRect(ASection, u"Position", GetBoundsForSave());
    AConfig->WriteBool(ASection, u"StayOnTop", FForm->StayOnTop());
    const TPYXToolbarZone zone = FToolBar->Zone();
    const Integer thickness = zone.Position == tpTop || zone.Position == tpBottom ? FForm->Height() : FForm->Width();
    AConfig->WriteRect(ASection, u"ToolbarMode", {zone.MonitorIndex, Integer(zone.Position), Integer(FToolBar->Mode()), thickness});
    AConfig->WriteInteger(ASection, u"DPI", FForm->CurrentPPI() > 0 ? FForm->CurrentPPI() : 96);
    AConfig->WriteInteger(ASection, u"WindowState", Integer(State()));
    if (FForm->IsCustomForm())
        AConfig->WriteBool(ASection, u"Visible", FForm->Visible());
    if (FPinnedToMaster->DefaultPortByUser() != dhpUnsigned)
        AConfig->WriteInteger(ASection, u"DefaultPort", Integer(FPinnedToMaster->DefaultPortByUser()));
    // The anchors are taken from the same rectangle that was written as Position, so that reading
    // both back fits together.
    FAnchors->StoreBounds(GetBoundsForSave());
    FAnchors->ConfigSave(AConfig, ASection);
}

// --- TPYXFormAlphaBlendAnimation ----------------------------------------------------

TPYXFormAlphaBlendAnimation::~TPYXFormAlphaBlendAnimation() { Stop(); }

// Maps the percentage onto 15 to 255: 0 gives 15, 50 gives 135 and 100 gives 255, so the form
// never vanishes completely. An active or hovered form is opaque if its behaviour asks for that,
// and so is one with the blending switched off.
Byte TPYXFormAlphaBlendAnimation::TargetAlpha()
{
    if ((FBehavior.Contains(aboDisableIfActive) && FActive) || (FBehavior.Contains(aboDisableIfHover) && FHovered) ||
        !FEnabled)
        return 255;
    return Byte(MulDiv(240, std::clamp(PYXSceneHost().AlphaBlendPercentage(), 0, 100), 100) + 15);
}

void TPYXFormAlphaBlendAnimation::Stop()
{
    if (FTimer && FForm->HandleAllocated())
        KillTimer(FForm->WindowHandle(), AlphaFadeTimerId);
    FTimer = 0;
}

// Starts a fade from the value the form has now, so a fade broken off halfway goes on without a
// jump. When no animation is wanted, there is no window, or the timer could not be made, the
// target is set at once.
void TPYXFormAlphaBlendAnimation::Update()
{
    Stop();
    FTargetValue = TargetAlpha();
    if (FTargetValue == FForm->AlphaBlendValue())
        return;
    FStartValue = FForm->AlphaBlendValue();
    FStartTime = TimerClock();
    FFinishTime = FStartTime + AlphaFadeDuration;
    if (FBehavior.Contains(aboAnimation) && FForm->HandleAllocated())
        FTimer = SetTimer(FForm->WindowHandle(), AlphaFadeTimerId, 1, nullptr);
    if (!FTimer)
        FForm->SetAlphaBlendValue(FTargetValue);
}

// Advances the fade by the clock and not by the number of calls, so late or extra calls do no
// harm. The show and hide animation calls it as well, since it runs a message loop of its own.
// From 255 to 135, a quarter of the time gives 225.
void TPYXFormAlphaBlendAnimation::Step()
{
    if (!FTimer)
        return;
    const UInt64 now = TimerClock();
    if (now >= FFinishTime) {
        Stop();
        FForm->SetAlphaBlendValue(FTargetValue);
        return;
    }
    const double x = double(now - FStartTime) / double(AlphaFadeDuration);
    FForm->SetAlphaBlendValue(Byte(Integer(FStartValue * (1 - x) + FTargetValue * x)));
}

void TPYXFormAlphaBlendAnimation::ActivateApp(bool AActive)
{
    FActive = AActive;
    Update();
}

void TPYXFormAlphaBlendAnimation::SetHovered(bool AHovered)
{
    FHovered = AHovered;
    Update();
}

void TPYXFormAlphaBlendAnimation::SetEnabled(bool AValue)
{
    if (AValue != FEnabled) {
        FEnabled = AValue;
        Update();
    }
}

// --- TPYXForm -----------------------------------------------------------------------

TPYXForm::TPYXForm(TComponent* AOwner, Integer Dummy) : TPYXLayeredWindow(AOwner, Dummy) {}

// Clears the pointers bound to this form before the destructor starts. Code that waits in a
// message loop with such a pointer can then see that the form is gone.
void TPYXForm::BeforeDestruction()
{
    TNUXObjectLinks::Release(this);
    TPYXLayeredWindow::BeforeDestruction();
}

TPYXForm::~TPYXForm()
{
    // The form leaves its master's list first, while the children only lose their pointer to it.
    // The dragger and the bar are ended next, because both still use the placement, which is freed
    // last.
    SetMasterForm(nullptr);
    for (TPYXForm* child : std::vector<TPYXForm*>(FChildren))
        child->FMasterForm = nullptr;
    ReleaseDragger();
    TPYXToolbarEdgeWatcher::Leave(this);
    FPlacement->ToolBar()->LeaveFixedMode();
    if (TPYXFormResizeHelper::Instance().Form() == this)
        TPYXFormResizeHelper::Instance().SizingFinish(this);
    auto& forms = PYXSceneHost().Forms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    Free(FAlphaBlendAnimation);
    Free(FPlacement);
}

void TPYXForm::BeforeCreate()
{
    TPYXLayeredWindow::BeforeCreate();
    // Made this early because many overrides, such as painting and message handling, use the
    // placement without a check. Only SetParent and ScaleForCurrentDpi allow for its absence.
    FPlacement = CreatePlacement();
}

void TPYXForm::AfterConstruction()
{
    TPYXLayeredWindow::AfterConstruction();
    SetPosition(poDesigned);
    SetBorderStyle(bsNone);
    FAlphaBlendAnimation = New<TPYXFormAlphaBlendAnimation>(this);
    PYXSceneHost().Forms().push_back(this);
    NONCLIENTMETRICSW metrics;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    FSystemBorderSize = GetSystemMetrics(SM_CXFRAME) - metrics.iBorderWidth;
    // While designing every skin window lies on the design desktop.
    if (TWinControl* container = TPYXDesignHelper::ContainerGet())
        SetParent(container);
    UpdateVisibilityState();
}

TPYXFormPlacement* TPYXForm::CreatePlacement() { return New<TPYXFormPlacement>(this); }

bool TPYXForm::CanAnimatePinnedForms() { return PYXSceneHost().SettingBool(u"DockEnginePinnedToMasterAnimation", true); }

// Follows the masters upwards from AForm and refuses if this form is among them, which also rules
// out the form itself. A ring of masters would make the visibility and alpha lookups run without
// end.
bool TPYXForm::CanBeMasterForm(TPYXForm* AForm)
{
    for (TPYXForm* form = AForm; form; form = form->FMasterForm)
        if (form == this)
            return false;
    return true;
}

// The form leaves the old master's children and joins the new one's. It then takes the new
// master's alpha value and works out its visibility again, because both depend on the master.
void TPYXForm::SetMasterForm(TPYXForm* AValue)
{
    if (AValue == FMasterForm || (AValue && !CanBeMasterForm(AValue)))
        return;
    if (FMasterForm) {
        auto& siblings = FMasterForm->FChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    FMasterForm = AValue;
    if (AValue)
        AValue->FChildren.push_back(this);
    if (IsDestroying())
        return;
    // The owner window is set only in CreateParams, so an existing window has to be made again to
    // get the new master as its owner.
    if (HandleAllocated())
        RecreateWnd();
    PlacementChanged();
    if (AValue)
        SetAlphaBlendValue(AValue->AlphaBlendValue());
    UpdateVisibilityState();
}

bool TPYXForm::CanMagnetToUs()
{
    return !Docked() && !FPlacement->PinnedToMaster()->Active() && RealVisible() && FPlacement->State() == afwsNormal;
}

TPYXFormAlphaBlendAnimation* TPYXForm::AlphaBlendAnimation()
{
    // The topmost master's animation speaks for the whole group. The children receive its value
    // through AlphaBlendValueChanged.
    return FMasterForm ? FMasterForm->AlphaBlendAnimation() : FAlphaBlendAnimation;
}

void TPYXForm::SetMagnetRectOffsets(const TRect& AValue)
{
    FMagnetRectOffsets = {std::max(AValue.Left, 0), std::max(AValue.Top, 0), std::max(AValue.Right, 0),
                          std::max(AValue.Bottom, 0)};
}

TRect TPYXForm::ActualMagnetRectOffsets() { return ScaleFactor()->Apply(FMagnetRectOffsets); }
TRect TPYXForm::ActualMagnetRect() { return RectShrinkByMargins(BoundsRect(), ActualMagnetRectOffsets()); }
TRect TPYXForm::ActualMagnetClientRect() { return RectShrinkByMargins(ClientRect(), ActualMagnetRectOffsets()); }
TRect TPYXForm::ActualMagnetContentRect()
{
    // The margins are turned back into unzoomed units, because the content rectangle is measured
    // before the zoom and the other two rectangles above after it.
    return RectShrinkByMargins(GetContentRect(), Zoom()->Revert(ActualMagnetRectOffsets()));
}

TRect TPYXForm::GetContentRect()
{
    TRect R = TPYXLayeredWindow::GetContentRect();
    // A maximized window reaches beyond the screen by its system border, so that is taken off. The
    // magnet margins are added, which puts the body and not the empty margins at the screen's
    // edges.
    if (WindowState() == wsMaximized) {
        R = RectInflate(R, -FSystemBorderSize, -FSystemBorderSize);
        if (Zoom()->Assigned())
            R = RectInflate(R, Zoom()->Apply(1) - 1, Zoom()->Apply(1) - 1);
        R = RectGrowByMargins(R, ActualMagnetRectOffsets());
    }
    return R;
}

bool TPYXForm::CanUpdateLayer() { return !FSkinLoading && TPYXLayeredWindow::CanUpdateLayer(); }

void TPYXForm::Invalidate(const TRect& R, bool AUpdateNow)
{
    // A loading form paints nothing and its layer went at the unload; the
    // rectangles of the controls placed meanwhile would only be merged into
    // the whole one the load ends with.
    if (!FSkinLoading)
        TPYXLayeredWindow::Invalidate(R, AUpdateNow);
}

// A docked form is a plain child without a caption. A floating one is a popup, and with a master
// it is owned by the master's window, so the system keeps it above that window.
void TPYXForm::CreateParams(TCreateParams& Params)
{
    TPYXLayeredWindow::CreateParams(Params);
    if (Parent())
        Params.Style &= ~WS_CAPTION;
    else {
        if (!ParentWindow())
            Params.Style |= WS_POPUP;
        if (FMasterForm)
            Params.WndParent = FMasterForm->Handle();
    }
}

// Has to answer no in just the cases where PaintWindow clips something away. A new clip there
// needs a matching condition here.
bool TPYXForm::PaintsWholeLayer()
{
    TPYXFormPlacementPinnedToMaster* pinned = FPlacement->PinnedToMaster();
    return !(pinned->Active() && !IsEmptyRect(pinned->IntersectionWithMaster())) && WindowState() != wsMaximized;
}

void TPYXForm::PaintWindow(HDC DC)
{
    TPYXFormPlacementPinnedToMaster* pinned = FPlacement->PinnedToMaster();
    if (pinned->Active() && !IsEmptyRect(pinned->IntersectionWithMaster())) {
        // The covered part was measured in client coordinates, so the content offset is taken off
        // and the zoom undone before it is used for drawing.
        const TRect covered = Zoom()->Revert(RectOffset(pinned->IntersectionWithMaster(), -ContentOffset().X, -ContentOffset().Y));
        ExcludeClipRect(DC, covered.Left, covered.Top, covered.Right, covered.Bottom);
    }
    if (WindowState() == wsMaximized) {
        const TRect body = ActualMagnetContentRect();
        IntersectClipRect(DC, body.Left, body.Top, body.Right, body.Bottom);
    }
    TPYXLayeredWindow::PaintWindow(DC);
}

// Asks CreateParams for the style a new window would get. UpdateRegistration uses it to undo what
// a fixed bar changed.
DWORD TPYXForm::CreationExStyle()
{
    TCreateParams params;
    CreateParams(params);
    return params.ExStyle;
}

void TPYXForm::DestroyWindowHandle()
{
    FPlacement->ToolBar()->LeaveFixedMode(); // the bar goes with the window
    TPYXLayeredWindow::DestroyWindowHandle();
}

void TPYXForm::ScaleForCurrentDpi()
{
    // The placement may not exist yet when this is called. A bar takes the DPI of the monitor it
    // is assigned to and not of the one its window happens to be on.
    TPYXFormPlacementToolBar* toolbar = FPlacement ? FPlacement->ToolBar() : nullptr;
    if (!toolbar || !toolbar->Active()) {
        TPYXLayeredWindow::ScaleForCurrentDpi();
        return;
    }
    if (Scaled() && !Parent())
        if (TNUXMonitor* monitor = MonitorGet(toolbar->Zone().MonitorIndex))
            ScaleForPPI(monitor->PixelsPerInch(), nullptr);
}

// An auto-hiding bar slides over other windows without reserving space, so it has to stay above
// them.
bool TPYXForm::ShouldStayOnTop()
{
    return TPYXLayeredWindow::ShouldStayOnTop() ||
           (FPlacement->ToolBar()->Active() && FPlacement->ToolBar()->Mode() == tbmAutoHide);
}

void TPYXForm::AlphaBlendValueChanged()
{
    for (TPYXForm* child : FChildren)
        child->SetAlphaBlendValue(AlphaBlendValue());
    TPYXLayeredWindow::AlphaBlendValueChanged();
}

void TPYXForm::PlacementChanged()
{
    AdjustSize();
    FPlacement->ApplyCalculatedBounds();
    Invalidate();
}

TPYXFormSizeTypes TPYXForm::SizeType()
{
    if (Docked())
        if (auto* host = dynamic_cast<TPYXForm*>(Parent()))
            return host->SizeType();
    return FSizeType;
}

void TPYXForm::SetSizeType(TPYXFormSizeTypes AValue)
{
    if (AValue != SizeType()) {
        FSizeType = AValue;
        UpdateBorderIcons();
    }
}

// --- visibility ---------------------------------------------------------------------

bool TPYXForm::RealVisible() { return HandleAllocated() && IsWindowVisible(WindowHandle()); }

// FVisible holds the wish; CalculateRealVisible decides what is really shown. The changing flag is
// set for the duration of the change, which allows the pinned animation and blocks new drags, and
// it is cleared on failure too.
void TPYXForm::SetVisible(bool AValue)
{
    if (AValue == FVisible)
        return;
    FVisibleChanging = true;
    FVisible = AValue;
    try {
        VisibleChanged();
    } catch (...) {
        FVisibleChanging = false;
        throw;
    }
    FVisibleChanging = false;
}

void TPYXForm::ShowForm()
{
    SetVisible(true);
    BringToFront();
}

// A normal form needs its own wish and, if it is floating with a master, the master on screen; a
// bar, a docked form and a form without a master need the wish alone. While a skin loads, a
// floating form without a master counts as hidden.
bool TPYXForm::CalculateRealVisible()
{
    if (!FSkinLoading || Docked()) {
        if (!FVisible)
            return false;
        if (FPlacement->ToolBar()->Active() || Docked() || !FMasterForm)
            return true;
        return FMasterForm->RealVisible();
    }
    return FMasterForm && FMasterForm->RealVisible();
}

void TPYXForm::UpdateVisibilityState()
{
    if (!IsDestroying())
        ApplyRealVisible(CalculateRealVisible());
}

// Carries out a change of real visibility, with an animation if the placement offers one. The
// children are then updated, since their visibility may depend on this form, and the other forms
// are told by a posted message.
void TPYXForm::ApplyRealVisible(bool AValue)
{
    // For hiding, an invisible window is not enough: the control's own flag has to be off as well,
    // or the window would come back when it is made again.
    if (RealVisible() == AValue && (AValue || !TControl::Visible()))
        return;
    // The system's own window animation is switched off during the change. The setting belongs to
    // the whole session, so finish restores the saved value on success and on failure.
    ANIMATIONINFO saved;
    SystemParametersInfo(SPI_GETANIMATION, sizeof(saved), &saved, 0);
    ANIMATIONINFO off;
    SystemParametersInfo(SPI_SETANIMATION, sizeof(off), &off, 0);
    auto finish = [&] {
        SystemParametersInfo(SPI_SETANIMATION, sizeof(saved), &saved, 0);
        for (TPYXForm* form : PYXSceneHost().Forms())
            if (form->HandleAllocated())
                PostMessage(form->WindowHandle(), PYX_WM_NOTIFY, PYX_NOTIFY_VISIBILITYCHANGED, LPARAM(this));
        // The list is copied because updating a child runs foreign handlers that may change the
        // set of children.
        for (TPYXForm* child : std::vector<TPYXForm*>(FChildren))
            child->UpdateVisibilityState();
    };
    try {
        const TPYXFormWindowState state = FPlacement->State();
        // Children pinned to a bar or a maximized form are hidden at once and take no part in the
        // animation. The update in finish decides whether they return.
        if (state == afwsToolbar || state == afwsMaximized)
            for (TPYXForm* child : FChildren)
                if (child->Placement()->PinnedToMaster()->Active() && child->RealVisible())
                    ShowWindow(child->Handle(), SW_HIDE);
        TPYXLayeredWindowAnimation animation;
        if (FPlacement->GetShowHideAnimation(animation))
            RunShowHideAnimation(AValue, animation, ShowHideAnimationTime);
        TControl::SetVisible(AValue);
        // Undocked, the window went with its host or lost its visible style.
        if (AValue && !Parent()) {
            HandleNeeded();
            if (!IsWindowVisible(WindowHandle()))
                ShowWindow(WindowHandle(), SW_SHOWNA);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Scrolls the content in or out by moving it inside the window. Showing goes from the full
// amplitude to 0, hiding from 0 to the full amplitude. For a width of 300 and lwaScrollLeft,
// showing starts at 300 and stands at 180 after 40 percent.
void TPYXForm::RunShowHideAnimation(bool AShow, TPYXLayeredWindowAnimation AAnimation, Integer ATime)
{
    // A handler run by the loop below may free the form.
    TPYXForm* alive = this;
    TNUXObjectLinks::Bind(this, alive);
    const bool horizontal = AAnimation == lwaScrollLeft || AAnimation == lwaScrollRight;
    const Integer sign = AAnimation == lwaScrollLeft || AAnimation == lwaScrollTop ? 1 : -1;
    const Integer amplitude = sign * (horizontal ? Width() : Height());
    auto step = [&](Integer percent) {
        const Integer start = AShow ? amplitude : 0, finish = AShow ? 0 : amplitude;
        const Integer offset = Integer(start * (1 - percent / 100.0) + finish * percent / 100.0);
        if (AlphaBlendAnimation()->Running())
            AlphaBlendAnimation()->Step();
        SetContentOffset(horizontal ? TPoint{offset, 0} : TPoint{0, offset});
    };
    // The content is shifted out before the window is shown; otherwise it would flash at its final
    // place for a moment.
    step(0);
    if (AShow && !RealVisible()) {
        ShowWindow(Handle(), SW_SHOWNA);
        UpdateLayer(true);
    }
    // Only an undocked window with per-pixel drawing is scrolled step by step. Others go straight
    // to the end position.
    if (ATime > 0 && !Parent() && PerPixelMode()) {
        const UInt64 begin = TimerClock();
        for (;;) {
            const UInt64 elapsed = TimerClock() - begin;
            if (elapsed >= UInt64(ATime))
                break;
            step(Integer(elapsed * 100 / UInt64(ATime)));
            // Other timers and painting go on meanwhile.
            MSG msg;
            // Posted mouse and key messages stay in the queue until the scroll has ended, because
            // only timer and paint messages are taken out.
            while (PeekMessage(&msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE))
                DispatchMessage(&msg);
            while (PeekMessage(&msg, 0, WM_PAINT, WM_PAINT, PM_REMOVE))
                DispatchMessage(&msg);
            // The form went away in one of the handlers, so nothing of it may be used from here
            // on.
            if (!alive)
                return;
            Sleep(10);
        }
    }
    TNUXObjectLinks::Unbind(alive);
    step(100);
    if (!AShow)
        ShowWindow(Handle(), SW_HIDE);
    // A hidden form's content is put back in place, so that the next time it is shown without an
    // animation it does not appear shifted.
    SetContentOffset({0, 0});
}

// --- docking ------------------------------------------------------------------------

void TPYXForm::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    // A fixed bar is a top-level window with a reserved strip, so the strip is given back before
    // the window becomes someone's child.
    if (FPlacement)
        FPlacement->ToolBar()->LeaveFixedMode();
    TPYXLayeredWindow::SetParent(AParent);
    UpdateVisibilityState();
}

// Takes the form out of its dock. An empty rectangle means staying at the same place on screen: a
// docked form's Left and Top are relative to its host, so its corner is converted first.
void TPYXForm::ManualFloat(const TRect& R)
{
    TRect target = R;
    if (IsEmptyRect(target)) {
        const TPoint screen = Docked() ? ContentToScreen({0, 0}) : TPoint{Left(), Top()};
        target = {screen.X, screen.Y, screen.X + Width(), screen.Y + Height()};
    }
    ::ManualFloat(this, target);
    SetBoundsRect(target);
}

void TPYXForm::ManualFloat()
{
    const TPoint p = FormsCursorPos();
    ManualFloat({p.X, p.Y, p.X + Width(), p.Y + Height()});
}

// The two notices enclose the docking, and the second one is sent on failure too, so a listener
// that began something at the first can always end it.
void TPYXForm::DoDock(TWinControl* NewDockSite, TRect& ARect)
{
    Perform(PYX_WM_NOTIFY, PYX_NOTIFY_DOCKING, 0);
    try {
        // Undocked while designing, a form goes back onto the design desktop.
        TWinControl* container = TPYXDesignHelper::ContainerGet();
        if (!NewDockSite && container && Parent())
            SetParent(container);
        else
            DefaultDoDock(this, NewDockSite, ARect);
    } catch (...) {
        Perform(PYX_WM_NOTIFY, PYX_NOTIFY_DOCKED, 0);
        throw;
    }
    Perform(PYX_WM_NOTIFY, PYX_NOTIFY_DOCKED, 0);
}

void TPYXForm::DockToDockSite(IPYXDockSite* ADockSite)
{
    if (!ADockSite)
        return;
    // A bar or maximized form returns to normal before it docks. For a normal form this does
    // nothing.
    FPlacement->Restore();
    ADockSite->DockForm(this);
}

void TPYXForm::UndockFromMasterDockSite()
{
    if (Docked())
        ManualFloat();
}

bool TPYXForm::HasDockSitesForFloatChildren()
{
    for (TPYXForm* child : FChildren) {
        TComPtr<IPYXDockSite> site;
        if (!child->Docked() && child->Visible() && GetDockSite(child, site))
            return true;
    }
    return false;
}

void TPYXForm::SwitchToForm()
{
    // A minimized window is restored through the system command, and a bar has to be shown because
    // it may have hidden itself. Only then can the window be brought to the front.
    if (WindowState() == wsMinimized)
        SendMessage(Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    if (FPlacement->ToolBar()->Active())
        ShowForm();
    SetForegroundWindow(Handle());
}

// --- the layout file ----------------------------------------------------------------

void TPYXForm::ConfigLoad(TNUXIniFile* AConfig) { FPlacement->ConfigLoad(AConfig, Name()); }

void TPYXForm::ConfigSave(TNUXIniFile* AConfig) { FPlacement->ConfigSave(AConfig, Name()); }

// --- mouse --------------------------------------------------------------------------

TPYXFormSizingHitTest TPYXForm::GetSizingHitTest(Integer X, Integer Y)
{
    if (!FPlacement->CanResize())
        return stNone;
    TRect frame = ClientRect();
    // A docked form has no border of its own. The host's body is converted into this form's
    // coordinates, so only the edges of the form that lie on the host's border start a sizing.
    if (Docked()) {
        TPYXLayeredWindow* host = GetRootWindow();
        const TPoint origin = ScreenToContent(host->ContentToScreen({0, 0}));
        frame = RectOffset(host->ClientRect(), origin.X, origin.Y);
        if (auto* hostForm = dynamic_cast<TPYXForm*>(host))
            frame = RectShrinkByMargins(frame, hostForm->ActualMagnetRectOffsets());
    } else
        frame = RectShrinkByMargins(frame, ActualMagnetRectOffsets());
    const TPoint P{X, Y};
    if (!(X >= frame.Left && X <= frame.Right && Y >= frame.Top && Y <= frame.Bottom))
        return stNone;
    const Integer band = ScaleFactor()->Apply(FSizingHitTestAreaWidth);
    // The border is the band between the frame and this inner rectangle. For a frame from 0 to 400
    // and a band of 6 the inner part runs from 6 to 394, so x 3 is the left border and x 397 the
    // right one.
    const TRect inner = RectInflate(frame, -band, -band);
    if (band == 0 || PtInRect(inner, P))
        return stNone;
    const TPYXFormPlacementToolBar* toolbar = FPlacement->ToolBar();
    const TPYXFormSizeTypes sizeType = SizeType();
    TPYXFormSizingHitTest result = stNone;
    if (sizeType.Contains(fstWidth)) {
        // A bar can be sized only at the edge that faces away from its screen edge: a left bar at
        // its right side, a right bar at its left side.
        if (toolbar->Active()) {
            if (X < inner.Left && toolbar->Zone().Position == tpRight)
                result = stLeft;
            else if (X > inner.Right && toolbar->Zone().Position == tpLeft)
                result = stRight;
        } else if (X < inner.Left)
            result = stLeft;
        else if (X > inner.Right)
            result = stRight;
    }
    // The horizontal result found above is combined here, so the corners come out when both
    // directions hit. For a bar there are no corners.
    if (sizeType.Contains(fstHeight)) {
        if (toolbar->Active()) {
            if (Y < inner.Top && toolbar->Zone().Position == tpBottom)
                result = stTop;
            else if (Y > inner.Bottom && toolbar->Zone().Position == tpTop)
                result = stBottom;
        } else if (Y >= inner.Bottom)
            result = result == stRight ? stBottomRight : result == stLeft ? stBottomLeft : stBottom;
        else if (inner.Top >= Y)
            result = result == stRight ? stTopRight : result == stLeft ? stTopLeft : stTop;
    }
    return result;
}

bool TPYXForm::CreateDragger(Integer X, Integer Y, TComPtr<IPYXFormDragger>& ADragger)
{
    ADragger = nullptr;
    // No drag starts while the form is being shown or hidden or while it is pinned, as the
    // placement would fight the movement. A docked form stays put as well when its host is a bar
    // or maximized.
    if (FVisibleChanging || FPlacement->PinnedToMaster()->Active())
        return false;
    if (Docked()) {
        auto* host = dynamic_cast<TPYXForm*>(GetRootWindow());
        if (host && host->Placement()->State() != afwsNormal)
            return false;
    }
    TPYXFormCustomDragger* dragger =
        Docked() ? static_cast<TPYXFormCustomDragger*>(New<TPYXFormDraggerDocked>(this)) : New<TPYXFormDragger>(this);
    // The caller's reference is taken before DragStart is called, so the dragger is already held
    // when it begins to work.
    ADragger = dragger;
    dragger->DragStart(X, Y);
    return true;
}

void TPYXForm::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (Button == mbLeft && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssDouble)) {
        // A drag left over from a missed release is ended first. The border is tested before the
        // body, so a press on it sizes the form and does not move it.
        ReleaseDragger();
        const TPYXFormSizingHitTest hit = GetSizingHitTest(X, Y);
        if (hit != stNone)
            TPYXFormResizeHelper::Instance().SizingBegin(this, hit);
        else if (PtInRect(ActualMagnetContentRect(), Zoom()->Revert(TPoint{X, Y})) && FPlacement->CanMove()) {
            // Stored before the dragger exists, because once the drag is under way the bounds are
            // no longer remembered.
            FPlacement->StoreRestoredBounds();
            CreateDragger(X, Y, FDragger);
        }
    }
    TPYXLayeredWindow::MouseDown(Button, Shift, X, Y);
}

void TPYXForm::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (FDragger) {
        // Without the left button down, its release went elsewhere, so the drag is given up and
        // nothing is dropped.
        if (Shift.Contains(ssLeft))
            FDragger->DragMoving();
        else
            FDragger->DragCancel();
    } else if (TPYXFormResizeHelper::Instance().Form() == this)
        TPYXFormResizeHelper::Instance().Sizing();
    else
        TPYXLayeredWindow::MouseMove(Shift, X, Y);
}

// Releasing the dragger is what performs the drop: its BeforeDestruction does it unless the drag
// was cancelled or never began.
void TPYXForm::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (Button == mbLeft) {
        ReleaseDragger();
        TPYXFormResizeHelper::Instance().SizingFinish(this);
    }
    TPYXLayeredWindow::MouseUp(Button, Shift, X, Y);
}

void TPYXForm::DblClick()
{
    const TPoint P = ScreenToContent(FormsCursorPos());
    const Integer below = P.Y - ActualMagnetContentRect().Top;
    // Only a double click within the caption height, measured from the top of the body, toggles
    // maximizing.
    if (below >= 0 && below <= ScaleFactor()->Apply(FCaptionAreaHeight) - 1)
        FPlacement->ToggleMaximize();
    else
        TPYXLayeredWindow::DblClick();
}

// --- messages -----------------------------------------------------------------------

bool TPYXForm::ProcessHooks(TMessage& Message, bool ABefore)
{
    // The list is copied so a hook may add or remove hooks while it runs. The first hook that
    // returns true ends the round, and before the message it also keeps the form from seeing it.
    for (const TPYXFormHook& hook : std::vector<TPYXFormHook>(FWndProcHooks))
        if (hook(Message, ABefore))
            return true;
    return false;
}

void TPYXForm::EngineNotification(TMessage& Message)
{
    switch (Message.WParam) {
    case PYX_NOTIFY_REPAINT:
        UpdateLayer(true);
        if (!PerPixelMode())
            InvalidateAndUpdate();
        break;
    case PYX_NOTIFY_REARRANGE:
        // An open auto-hiding bar is put away before the screen change is worked through. The form
        // is re-anchored first and its children are placed after it, because pinned ones are
        // measured from its new bounds.
        if (FPlacement->ToolBar()->Active() && FPlacement->ToolBar()->Mode() == tbmAutoHide)
            HideForm();
        FPlacement->ReapplyAnchors();
        for (TPYXForm* child : FChildren)
            child->Placement()->ApplyCalculatedBounds();
        Invalidate();
        break;
    case PYX_NOTIFY_SKINLOADED:
        if (FSkinLoading)
            ScaleForCurrentDpi();
        FPlacement->ValidateState();
        break;
    case PYX_NOTIFY_SKINUNLOADING: {
        // An unload before a load notifies twice: the output is held once,
        // as the load's end lets it go once.
        const bool holdOutput = !FSkinLoading;
        // Set before the visibility is worked out, because CalculateRealVisible reads it. While it
        // is set, the form neither paints nor gathers rectangles.
        FSkinLoading = true;
        if (FPlacement->State() == afwsMaximized)
            FPlacement->Restore();
        UpdateVisibilityState();
        if (holdOutput)
            BeginOutput();
        ReleaseLayerMemory();
        break;
    }
    case PYX_NOTIFY_SKINLOADINGFINISHED:
        // Cleared first, since painting and invalidating are refused while it is set. Bar, scale
        // and icons are then renewed, the visibility and layer updated, and only after that is the
        // held output let go, so half-finished states are not shown.
        FSkinLoading = false;
        FPlacement->ToolBar()->ReRegister();
        ScaleForCurrentDpi();
        UpdateBorderIcons();
        // A form seen while it loaded, or the host that draws it, is told
        // once, whole, what it was not told meanwhile; a window shown now is
        // new to the screen.
        if (Parent() || RealVisible())
            Invalidate();
        UpdateVisibilityState();
        // A hidden form paints once it is shown, and one shown just now has
        // painted: its layer went at the unload, so only a form that has not
        // painted since then is painted here, whole.
        if (RealVisible())
            UpdateLayer(false);
        EndOutput();
        FPlacement->ApplyCalculatedBounds();
        break;
    case PYX_NOTIFY_SCALINGCHANGED: ScaleForCurrentDpi(); break;
    default: break;
    }
}

// A message passes the design helper, the hooks before, the form's own handling, the inherited
// handling and the hooks after. A branch that returns early has to call the later hooks itself;
// the fade timer is the exception and is kept from them.
void TPYXForm::WndProc(TMessage& Message)
{
    // While designing, the desktop takes the mouse first.
    if (TPYXDesignHelper::ProcessMessage(Message, this))
        return;
    if (ProcessHooks(Message, true))
        return;
    // Whether a strip is wanted depends on visibility, and a new task bar knows no strips, so both
    // cases register again.
    if (Message.Msg == CM_VISIBLECHANGED || Message.Msg == TPYXFormPlacementToolBar::TaskbarCreatedMessage())
        FPlacement->ToolBar()->ReRegister();
    if (Message.Msg == TPYXFormPlacementToolBar::AppBarCallbackMessage() && Message.WParam == ABN_POSCHANGED)
        FPlacement->ToolBar()->UpdatePosition();
    switch (Message.Msg) {
    // Overwrites a proposed position with the one the placement demands, so a pinned form or a bar
    // cannot be moved away by the system, the user or other code. This works only in the normal
    // window state and only if the message moves or sizes at all.
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
        if (auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
            pos && FPlacement->IsBoundsControlled() && (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
            WindowState() == wsNormal) {
            const TRect wanted = FPlacement->CalculateBounds({pos->x, pos->y, pos->x + pos->cx, pos->y + pos->cy});
            // A caller that asked only for a move may need a new size as well, or the reverse. The
            // flag that would suppress the correction is therefore cleared.
            if (wanted.Left != pos->x || wanted.Top != pos->y)
                pos->flags &= ~SWP_NOMOVE;
            if (wanted.Width() != pos->cx || wanted.Height() != pos->cy)
                pos->flags &= ~SWP_NOSIZE;
            pos->x = wanted.Left;
            pos->y = wanted.Top;
            pos->cx = wanted.Width();
            pos->cy = wanted.Height();
        }
        break;
    case WM_TIMER:
        if (Message.WParam == AlphaFadeTimerId) {
            FAlphaBlendAnimation->Step();
            return;
        }
        break;
    case PYX_WM_ACTIVATEAPP:
        DefaultHandler(Message);
        FAlphaBlendAnimation->ActivateApp(Message.WParam != 0);
        // An auto-hiding bar goes away as soon as the application loses the foreground.
        if (!Message.WParam && FPlacement->ToolBar()->Active() && FPlacement->ToolBar()->Mode() == tbmAutoHide)
            HideForm();
        ProcessHooks(Message, false);
        return;
    case PYX_WM_NOTIFY:
        DefaultHandler(Message);
        EngineNotification(Message);
        ProcessHooks(Message, false);
        return;
    case CM_DODOCK: {
        auto* request = reinterpret_cast<TDockRequest*>(Message.LParam);
        DoDock(request->NewDockSite, request->Rect);
        Message.Result = 1;
        ProcessHooks(Message, false);
        return;
    }
    case WM_CONTEXTMENU:
        if (!Docked()) {
            // The halves are read as signed numbers, because monitors left of or above the primary
            // one have negative coordinates. Both at -1 mean the menu was opened by keyboard, and
            // the form's own corner is used.
            TPoint P{Integer(SmallInt(LOWORD(Message.LParam))), Integer(SmallInt(HIWORD(Message.LParam)))};
            if (P.X == -1 && P.Y == -1)
                P = TControl::ClientToScreen({0, 0});
            TPYXFormToolBarPopup* menu = FormMenu();
            menu->BuildMenu();
            PopulateContextMenu(menu->Items());
            menu->SetPopupComponent(this);
            menu->Popup(P.X, P.Y);
            Message.Result = 1;
            ProcessHooks(Message, false);
            return;
        }
        break;
    case WM_MOUSEWHEEL:
        // A wheel nothing here takes goes on to the master, at the same
        // screen point.
        TPYXLayeredWindow::WndProc(Message);
        if (Message.Result == 0 && FMasterForm && FMasterForm->HandleAllocated())
            Message.Result = SendMessage(FMasterForm->Handle(), WM_MOUSEWHEEL, Message.WParam, Message.LParam);
        ProcessHooks(Message, false);
        return;
    case CM_VISIBLECHANGED:
        TPYXLayeredWindow::WndProc(Message);
        // A form that just appeared is drawn at once. A drag does not survive a change of
        // visibility.
        if (RealVisible())
            UpdateLayer(false);
        if (FDragger)
            FDragger->DragCancel();
        ProcessHooks(Message, false);
        return;
    default: break;
    }
    TPYXLayeredWindow::WndProc(Message);
    // Done after the inherited handling, when the new bounds are in place. Pinned children then
    // follow the form, and the part of this form covered by its own master is measured again.
    if (Message.Msg == WM_MOVE || Message.Msg == WM_SIZE) {
        FPlacement->PinnedToMaster()->UpdateIntersectionWithMaster();
        for (TPYXForm* child : FChildren)
            child->Placement()->ApplyCalculatedBounds();
    }
    ProcessHooks(Message, false);
}

// --- draggers ----------------------------------------------------------------------

TPYXFormCustomDragger::TPYXFormCustomDragger(TPYXForm* AForm)
    : FForm(AForm), FMagnetRectOffsets(AForm->ActualMagnetRectOffsets())
{
}

TPYXFormCustomDragger::~TPYXFormCustomDragger() { Free(FDragZone); }

TPYXFormPlacement* TPYXFormCustomDragger::Placement() const { return FForm->Placement(); }

// The end of the drag: frees the preview and drops at the last mouse position. A press that never
// turned into a drag is treated as cancelled, so a plain click moves nothing.
void TPYXFormCustomDragger::BeforeDestruction()
{
    TInterfacedObject::BeforeDestruction();
    FreeAndNil(FDragZone);
    if (!FDragging)
        FCanceled = true;
    // The clean-up runs after the drop, also when the drop fails. The drag flag thus stays set
    // during the drop, which keeps MakeToolbar from storing the dragged position as the one to
    // return to.
    struct TEnd {
        TPYXFormCustomDragger* Self;
        ~TEnd()
        {
            Self->HighlightDockSite(nullptr);
            if (Self->FDraggingPresent && !Self->FForm->IsDestroying())
                Self->FForm->Placement()->SetDragInProgress(false);
            Screen->SetCursor(crDefault);
        }
    } end{this};
    // A form that goes away ends its drag without a drop.
    if (FDraggingPresent && !FCanceled && !FForm->IsDestroying())
        Drop(FPrevMousePos);
}

// The grab point is relative to the form, while the previous mouse position is in screen
// coordinates. DragMove later combines the two.
void TPYXFormCustomDragger::DragStart(Integer X, Integer Y)
{
    FCanceled = false;
    FStartDragPoint = {X, Y};
    FPrevMousePos = FormsCursorPos();
}

void TPYXFormCustomDragger::DragMoving()
{
    TPoint P = FormsCursorPos();
    // Until the drag begins, FPrevMousePos stays at the press point, so small moves add up until
    // CanStartDragging accepts the distance.
    if (!FDragging && TPYXScreenHelper::CanStartDragging(P, FPrevMousePos)) {
        FDragging = FDraggingPresent = true;
        Screen->SetCursor(crSizeAll);
        // Runs before the drag flag is set, because it may restore a bar or maximized form and so
        // change its bounds and state.
        DragStarted();
        FForm->Placement()->SetDragInProgress(true);
    }
    if (FDragging) {
        // DragMove may correct P, and the corrected point becomes the base for the next step.
        DragMove(P, FPrevMousePos);
        FPrevMousePos = P;
    }
}

// Marks the drag so that nothing is dropped and posts a button release. MouseUp then frees the
// dragger later, and not while one of its own methods is still running.
void TPYXFormCustomDragger::DragCancel()
{
    FCanceled = true;
    const TPoint p = FormsCursorPos();
    if (FForm->HandleAllocated())
        PostMessage(FForm->WindowHandle(), WM_LBUTTONUP, 0, LPARAM((p.X & 0xFFFF) | ((p.Y & 0xFFFF) << 16)));
}

bool TPYXFormCustomDragger::DetectToolbarZone(const TPoint& P, TPYXToolbarZone& AZone)
{
    return TPYXToolbarHelper::DetectZone(P, FForm->ScaleFactor(), AZone) &&
           FForm->Placement()->GetSupportedToolbarPositions(true).Contains(AZone.Position);
}

// The first visible, undocked form in the scene host's list that contains P decides. If it offers
// no site for the dragged form, the search ends without one.
bool TPYXFormCustomDragger::FindDockSite(const TPoint& P, TComPtr<IPYXDockSite>& ADockSite)
{
    ADockSite = nullptr;
    for (TPYXForm* form : PYXSceneHost().Forms()) {
        if (form == FForm || !form->RealVisible() || form->Docked() || !PtInRect(form->BoundsRect(), P))
            continue;
        TPYXForm* target = form;
        // A form docked in it at P offers its own dock sites.
        for (TControl* c = form->ControlAtPos(form->ScreenToContent(P), false, true, true); c && c != form;
             c = c->Parent())
            if (auto* docked = dynamic_cast<TPYXForm*>(c); docked && docked != FForm && docked->Docked()) {
                target = docked;
                break;
            }
        return target->GetDockSite(FForm, ADockSite) && ADockSite;
    }
    return false;
}

void TPYXFormCustomDragger::HighlightDockSite(IPYXDockSite* ADockSite)
{
    if (ADockSite == FHighlightedDockSite.Get())
        return;
    if (FHighlightedDockSite) {
        // The old site leaves the field before it is told, so a call that comes back here during
        // the notice already sees no highlighted site.
        TComPtr<IPYXDockSite> previous = FHighlightedDockSite;
        FHighlightedDockSite = nullptr;
        previous->SetHighlighted(false);
    }
    if (ADockSite) {
        FHighlightedDockSite = ADockSite;
        if (TPYXForm* host = ADockSite->GetHostForm())
            FHighlightedDockSitePrevBounds = host->BoundsRect();
        ADockSite->SetHighlighted(true);
    }
}

TSize TPYXFormCustomDragger::GetDragSize(const TPoint& P) { return {FForm->Width(), FForm->Height()}; }

// Works out where the form would land: a screen edge wins over a dock site, and the site's
// highlight goes off when an edge is hit. An empty result means neither, and then no preview is
// shown.
TRect TPYXFormCustomDragger::CalculateDropBounds(const TPoint& P)
{
    TRect R;
    TPYXToolbarZone zone;
    if (DetectToolbarZone(P, zone))
        R = TPYXToolbarHelper::CalculateBounds(zone, {}, FForm->Placement()->ToolBar()->Mode(), GetDragSize(P));
    TComPtr<IPYXDockSite> site;
    if (IsEmptyRect(R) && FindDockSite(P, site)) {
        HighlightDockSite(site.Get());
        R = site->GetScreenRect();
    } else
        HighlightDockSite(nullptr);
    return R;
}

void TPYXFormCustomDragger::DragMove(TPoint& P, const TPoint& PrevP)
{
    const TRect R = CalculateDropBounds(P);
    if (!IsEmptyRect(R)) {
        if (!FDragZone)
            FDragZone = New<TPYXDragImage>(true, FForm);
        FDragZone->SetBoundsRect(R);
        FDragZone->ShowImage();
    } else if (FDragZone)
        FDragZone->HideImage();
}

// Tests in the same order as CalculateDropBounds, so the form ends where the preview was. The two
// have to be changed together.
bool TPYXFormCustomDragger::DropOnTarget(const TPoint& P)
{
    TPYXToolbarZone zone;
    if (DetectToolbarZone(P, zone)) {
        FForm->Placement()->MakeToolbar(zone);
        return true;
    }
    TComPtr<IPYXDockSite> site;
    if (FindDockSite(P, site)) {
        FForm->DockToDockSite(site.Get());
        return true;
    }
    return false;
}

void TPYXFormCustomDragger::Drop(const TPoint& P) { DropOnTarget(P); }

TPYXFormDragger::TPYXFormDragger(TPYXForm* AForm) : TPYXFormCustomDragger(AForm), FGluedForms(New<TPYXGluedForms>()) {}

TPYXFormDragger::~TPYXFormDragger() { Free(FGluedForms); }

// A bar or maximized form taken by the mouse first returns to its normal size under the cursor,
// keeping the same relative grab point. Grabbed at 800 of 1600 and restored to a width of 400, it
// is held at 200, so a cursor at 900 puts its left edge at 700.
void TPYXFormDragger::DragStarted()
{
    TPYXFormPlacement* placement = FForm->Placement();
    if (placement->State() != afwsNormal && FForm->Width() > 0 && FForm->Height() > 0) {
        // The proportions are taken before Restore, because the width and height are different
        // afterwards.
        const double fx = double(FStartDragPoint.X) / FForm->Width(), fy = double(FStartDragPoint.Y) / FForm->Height();
        const TRect restored = placement->RestoredBounds();
        const TPoint cursor = FormsCursorPos();
        placement->Restore({cursor.X - MulDiv(FStartDragPoint.X, restored.Width(), FForm->Width()),
                            cursor.Y - MulDiv(FStartDragPoint.Y, restored.Height(), FForm->Height())},
                           nullptr);
        FStartDragPoint = {Integer(FForm->Width() * fx), Integer(FForm->Height() * fy)};
    }
    // Only the main form takes glued forms along; for another form the group stays as it was
    // created.
    if (FForm == Application->MainForm())
        FGluedForms->Initialize(FForm);
}

void TPYXFormDragger::DragMove(TPoint& P, const TPoint& PrevP)
{
    TPYXFormCustomDragger::DragMove(P, PrevP);
    TPoint delta{P.X - PrevP.X, P.Y - PrevP.Y};
    if (PYXSceneHost().SettingBool(u"DockEngineFormMagnet", true))
        FGluedForms->CheckMagnetDelta(FForm, delta);
    FGluedForms->Move(FForm, delta);
    // The magnet may hold the form back from the cursor. The point returned is where the cursor
    // would be on the form as it really moved, so the difference counts next time: held for 5
    // pixels and moved 5 more, the next step is 10, enough to tear loose in the end.
    P = {FStartDragPoint.X + FForm->Left(), FStartDragPoint.Y + FForm->Top()};
}

TSize TPYXFormDraggerDocked::GetDragSize(const TPoint& P)
{
    TNUXMonitor* monitor = MonitorGetByPoint(P);
    Integer target = 0, numerator = 1, denominator = 1;
    PYXSceneHost().CalculateScaling(monitor ? monitor->PixelsPerInch() : 96, target, numerator, denominator);
    const Integer dpi = FForm->CurrentPPI() > 0 ? FForm->CurrentPPI() : 96;
    // The preview has the size the form will have on the monitor under the cursor: 300 at a DPI of
    // 96 becomes 450 for a target of 144.
    return {MulDiv(FForm->Width(), target, dpi), MulDiv(FForm->Height(), target, dpi)};
}

TRect TPYXFormDraggerDocked::CalculateDropBounds(const TPoint& P)
{
    TRect R = TPYXFormCustomDragger::CalculateDropBounds(P);
    if (IsEmptyRect(R)) {
        // Floating under the cursor, held where it was grabbed.
        const TSize size = GetDragSize(P);
        const TPoint origin{P.X - FStartDragPoint.X, P.Y - FStartDragPoint.Y};
        R = {origin.X, origin.Y, origin.X + size.cx, origin.Y + size.cy};
    }
    return R;
}

void TPYXFormDraggerDocked::Drop(const TPoint& P)
{
    // Without an edge or a site the form floats at the bounds the preview showed, so an undocked
    // form always ends somewhere visible to the user during the drag.
    if (!DropOnTarget(P))
        FForm->ManualFloat(CalculateDropBounds(P));
}

// --- the float arrow ----------------------------------------------------------------

namespace {
// One timer and one arrow serve all bars. They exist only while at least one bar has joined.
struct TPYXEdgeWatcherState {
    std::vector<TPYXForm*> Forms;
    UINT_PTR Timer = 0;
    TPYXFloatArrow* Arrow = nullptr;
};

TPYXEdgeWatcherState& EdgeWatcher()
{
    static TPYXEdgeWatcherState state;
    return state;
}

void PYXEdgeTimerProc(HWND, UINT, UINT_PTR, DWORD) { TPYXToolbarEdgeWatcher::Check(); }

// A window other than the desktop's own that covers the whole monitor.
bool FullScreenWindowInForeground(TNUXMonitor* AMonitor)
{
    const HWND wnd = GetForegroundWindow();
    if (!wnd || !AMonitor)
        return false;
    char16_t name[64] = {};
    GetClassName(wnd, name, 64);
    const UnicodeString className(name);
    // The desktop's own windows cover the monitor as well, so they are told apart by their class
    // name and not taken for a full-screen program.
    if (WideSameText(className, u"progman") || WideSameText(className, u"WorkerW"))
        return false;
    RECT r;
    if (!GetWindowRect(wnd, &r))
        return false;
    const TRect bounds = AMonitor->BoundsRect();
    return r.left <= bounds.Left && r.top <= bounds.Top && r.right >= bounds.Right && r.bottom >= bounds.Bottom;
}
} // namespace

// Joining twice is harmless. The timer has no window, so it goes on while the bars themselves are
// hidden, which is when it is needed.
void TPYXToolbarEdgeWatcher::Join(TPYXForm* AForm)
{
    TPYXEdgeWatcherState& w = EdgeWatcher();
    if (std::find(w.Forms.begin(), w.Forms.end(), AForm) == w.Forms.end())
        w.Forms.push_back(AForm);
    if (!w.Timer)
        w.Timer = SetTimer(0, 0, 100, PYXEdgeTimerProc);
}

// May be called for a form that never joined, as the destructor does. The arrow is hidden if it
// belongs to this form, and the last form to leave takes the timer and the arrow with it.
void TPYXToolbarEdgeWatcher::Leave(TPYXForm* AForm)
{
    TPYXEdgeWatcherState& w = EdgeWatcher();
    std::erase(w.Forms, AForm);
    if (w.Arrow && w.Arrow->Form() == AForm)
        w.Arrow->Hide();
    if (w.Forms.empty()) {
        if (w.Timer)
            KillTimer(0, w.Timer);
        w.Timer = 0;
        FreeAndNil(w.Arrow);
    }
}

TPYXFloatArrow* TPYXToolbarEdgeWatcher::FloatArrow() { return EdgeWatcher().Arrow; }

const std::vector<TPYXForm*>& TPYXToolbarEdgeWatcher::Forms() { return EdgeWatcher().Forms; }

// Looks ten times a second whether the cursor is at the edge of a hidden bar. The arrow stays
// while the cursor remains in that zone and is hidden as soon as no bar matches. While a menu is
// open nothing changes.
void TPYXToolbarEdgeWatcher::Check()
{
    TPYXEdgeWatcherState& w = EdgeWatcher();
    if (TNUXMenuController::Active())
        return;
    const TPoint P = FormsCursorPos();
    TNUXMonitor* monitor = MonitorGetByPoint(P);
    const Integer dpi = monitor ? monitor->PixelsPerInch() : 96;
    // The zone is as deep as the thicker of the two arrow images, so the arrow does not reach
    // beyond the area that keeps it shown.
    Integer sensitivity = 0;
    if (TNUXSkinImageSetImage* horz = PYXSceneHost().FloatArrowImage(false, dpi))
        sensitivity = std::max(sensitivity, horz->FrameWidth());
    if (TNUXSkinImageSetImage* vert = PYXSceneHost().FloatArrowImage(true, dpi))
        sensitivity = std::max(sensitivity, vert->FrameHeight());
    TPYXToolbarZone zone;
    if (TPYXToolbarHelper::DetectZone(P, sensitivity, zone))
        for (TPYXForm* form : w.Forms)
            if (!form->RealVisible() && form->Placement()->ToolBar()->Zone() == zone) {
                if (!w.Arrow)
                    w.Arrow = New<TPYXFloatArrow>(nullptr);
                // The arrow is placed once when the cursor arrives and is not moved on each tick.
                // This also lets the one-second wait without an arrow run on, since showing it
                // again would restart the clock.
                if (w.Arrow->Form() != form)
                    w.Arrow->ShowAtForm(form);
                return;
            }
    if (w.Arrow)
        w.Arrow->Hide();
}

TPYXFloatArrow::TPYXFloatArrow(TComponent* AOwner)
    : TCustomForm(AOwner, 0), FDropTarget(New<TNUXDropTarget>(this)), FSkin(New<TNUXSkinImageSetImage>(96)),
      FTimer(New<TNUXTimer>(this))
{
    SetPosition(poDesigned);
    SetBorderStyle(bsNone);
    SetCursor(crHandPoint);
    // The arrow accepts system drags: entering it counts as a click and opens the bar, so that
    // something can be dragged on into the form.
    FDropTarget->SetOnDrop(TNUXDropTargetDropEvent(this, &TPYXFloatArrow::DropTargetDrop));
    FDropTarget->SetOnEnter(TNotifyEvent(this, &TPYXFloatArrow::DropTargetEnter));
    FDropTarget->SetTarget(this);
    FTimer->SetInterval(100);
    FTimer->SetEnabled(false);
    FTimer->SetOnTimer(TNotifyEvent(this, &TPYXFloatArrow::TimerTick));
}

TPYXFloatArrow::~TPYXFloatArrow()
{
    if (FForm)
        FForm->RemoveFreeNotification(this);
    Free(FSkin);
}

void TPYXFloatArrow::CreateParams(TCreateParams& Params)
{
    TCustomForm::CreateParams(Params);
    // The window never takes the focus when it is clicked and has the desktop as its parent, so
    // showing the arrow does not disturb the active program.
    Params.Style = WS_POPUP;
    Params.ExStyle |= WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOPMOST;
    Params.WndParent = GetDesktopWindow();
}

void TPYXFloatArrow::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomForm::Notification(AComponent, Operation);
    // The bar is going away, so the pointer, the timer and the arrow's window are all dropped
    // before any of them can lead back to it.
    if (Operation == opRemove && AComponent == FForm) {
        FForm = nullptr;
        FTimer->SetEnabled(false);
        if (HandleAllocated())
            ShowWindow(WindowHandle(), SW_HIDE);
    }
}

// Ties the arrow to a bar and shows it at the cursor. It is hidden first so it does not jump from
// one edge to another. The free notification moves along with the form, which keeps FForm from
// outliving the bar it points to.
void TPYXFloatArrow::ShowAtForm(TPYXForm* AForm)
{
    if (FForm != AForm) {
        if (FForm)
            FForm->RemoveFreeNotification(this);
        FForm = AForm;
        if (FForm)
            FForm->FreeNotification(this);
    }
    FTimer->SetEnabled(false);
    if (HandleAllocated())
        ShowWindow(WindowHandle(), SW_HIDE);
    if (!FForm)
        return;
    const TPYXToolbarZone zone = FForm->Placement()->ToolBar()->Zone();
    // A program in full screen is not disturbed. FForm is already set here, so Check does not try
    // again until the cursor has left the zone.
    if (FullScreenWindowInForeground(MonitorGet(zone.MonitorIndex)))
        return;
    const Integer ppi = FForm->CurrentPPI() > 0 ? FForm->CurrentPPI() : 96;
    TSize size{0, 0};
    if (TNUXSkinImageSetImage* image = PYXSceneHost().FloatArrowImage(zone.Position == tpTop || zone.Position == tpBottom, ppi)) {
        FSkin->Assign(image);
        const Integer imageDpi = image->DPI() > 0 ? image->DPI() : 96;
        // The image comes with its own DPI and is scaled to the form's: a frame of 16 pixels made
        // for 96 becomes 24 at 144. Without an image the size stays zero.
        size = {MulDiv(image->FrameWidth(), ppi, imageDpi), MulDiv(image->FrameHeight(), ppi, imageDpi)};
    }
    SetBoundsRect(TPYXToolbarHelper::CalculateFloatArrowBounds(FormsCursorPos(), zone, size));
    if (PYXSceneHost().SettingBool(u"DockEngineShowFloatArrow", true)) {
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        PaintLayer();
    } else {
        // With the arrow switched off, the time of arrival is noted and TimerTick opens the bar
        // itself.
        FShowTime = TimerClock();
        FTimer->SetEnabled(true);
    }
}

bool TPYXFloatArrow::ArrowShown() const { return HandleAllocated() && IsWindowVisible(WindowHandle()); }

// Forgetting the form is part of hiding: Check compares it to decide whether the arrow has to be
// shown anew.
void TPYXFloatArrow::Hide()
{
    if (FForm)
        FForm->RemoveFreeNotification(this);
    FForm = nullptr;
    FTimer->SetEnabled(false);
    if (HandleAllocated())
        ShowWindow(WindowHandle(), SW_HIDE);
}

void TPYXFloatArrow::TimerTick(TObject*)
{
    // Without the arrow the form comes back once the cursor stayed a second.
    if (FForm && !FForm->Visible() && TimerClock() - FShowTime >= 1000) {
        FTimer->SetEnabled(false);
        FForm->SwitchToForm();
    }
}

void TPYXFloatArrow::Click()
{
    TCustomForm::Click();
    if (TPYXForm* form = FForm)
        form->SwitchToForm();
}

void TPYXFloatArrow::DropTargetDrop(TObject* Sender, TShiftState, const TPoint&, TNUXDropAction)
{
    if (FOnDropToFloatArrow)
        FOnDropToFloatArrow(FDropTarget);
}

void TPYXFloatArrow::DropTargetEnter(TObject*) { Click(); }

// Draws the arrow into a layer with per-pixel alpha and hands it to the system together with the
// position and size. Nothing is drawn without a window or with an empty size.
void TPYXFloatArrow::PaintLayer()
{
    if (!HandleAllocated() || Width() <= 0 || Height() <= 0)
        return;
    TNUXAlphaLayer layer(Width(), Height());
    if (!layer.Handle())
        return;
    const TPYXFormToolbarPosition position = FForm ? FForm->Placement()->ToolBar()->Zone().Position : tpLeft;
    // Frame 0 serves the left and top edges, frame 1 the right and bottom ones. Which of the two
    // image sets is used was settled in ShowAtForm.
    if (!FSkin->Empty())
        FSkin->Draw(layer.Handle(), ClientRect(), position == tpLeft || position == tpTop ? 0 : 1, 255);
    const TRect bounds = BoundsRect();
    const POINT where{bounds.Left, bounds.Top};
    const SIZE size{bounds.Width(), bounds.Height()};
    const POINT source{0, 0};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(WindowHandle(), 0, &where, &size, layer.Handle(), &source, 0, &blend, ULW_ALPHA);
}

void TPYXFloatArrow::WndProc(TMessage& Message)
{
    if (HandleFloatArrowMessage(this, Message, [this] { PaintLayer(); }))
        return;
    TCustomForm::WndProc(Message);
    if (Message.Msg == WM_LBUTTONUP)
        Click();
}

// --- the form menu ------------------------------------------------------------------

namespace {
// The tags of the menu items. The edges use their position values 0 to 3 as tags and ItemClick
// tells both kinds apart in one switch, so new tags must stay clear of that range.
enum : NativeInt {
    FormMenuSubmenu = -1,
    FormMenuMaximize = 5,
    FormMenuStayOnTop = 6,
    FormMenuAutoHide = 7,
    FormMenuFixed = 8,
    FormMenuFloat = 9,
    FormMenuUndock = 10,
};

UnicodeString FormMenuCaption(std::u16string_view AKey) { return ReadActionTextEx(u"Form", AKey); }

// Variant AIndex of a "|"-separated list (the whole text when it has fewer).
UnicodeString FormMenuVariant(const UnicodeString& AText, Integer AIndex)
{
    // For "A|B|C", index 1 skips one bar and returns "B", and index 2 returns "C" up to the end.
    // Index 5 finds no further bar, so the whole text comes back.
    size_t begin = 0;
    for (Integer i = 0; i < AIndex; ++i) {
        const size_t bar = AText.find(u'|', begin);
        if (bar == UnicodeString::npos)
            return AText;
        begin = bar + 1;
    }
    const size_t end = AText.find(u'|', begin);
    return AText.substr(begin, end == UnicodeString::npos ? UnicodeString::npos : end - begin);
}
} // namespace

TPYXFormToolBarPopup* TPYXForm::FormMenu()
{
    // Made at the first use and owned by the form, so it is freed together with it.
    if (!FFormMenu) {
        FFormMenu = New<TPYXFormToolBarPopup>(this);
        FFormMenu->SetForm(this);
    }
    return FFormMenu;
}

// Built anew before each popup, because the checks and the items offered depend on the present
// state and skin. Radio group 1 holds the edges, group 2 the bar modes and group 3 the window
// state.
void TPYXFormToolBarPopup::BuildMenu()
{
    TMenuItem* root = Items();
    root->Clear();
    if (!FForm)
        return;
    TPYXFormPlacement* placement = FForm->Placement();
    TPYXFormPlacementToolBar* toolbar = placement->ToolBar();
    auto add = [this](TMenuItem* AParent, const UnicodeString& ACaption, NativeInt ATag, Byte AGroup, bool AChecked) {
        auto* item = New<TMenuItem>(this);
        item->SetCaption(ACaption);
        item->SetTag(ATag);
        if (AGroup) {
            item->SetRadioItem(true);
            item->SetGroupIndex(AGroup);
        }
        item->SetChecked(AChecked);
        if (ATag != FormMenuSubmenu)
            item->SetOnClick(TNotifyEvent(this, &TPYXFormToolBarPopup::ItemClick));
        AParent->Add(item);
        return item;
    };
    const TPYXFormToolbarPositions positions = placement->GetSupportedToolbarPositions(true);
    if (!positions.Empty()) {
        TMenuItem* dock = add(root, FormMenuCaption(u"DockTo"), FormMenuSubmenu, 0, false);
        // One text holds the captions of all four edges, separated by bars and picked by the
        // position's number, so their order has to be left, right, top, bottom.
        const UnicodeString edges = FormMenuCaption(u"DockToEdges");
        for (TPYXFormToolbarPosition position : {tpLeft, tpRight, tpTop, tpBottom})
            if (positions.Contains(position))
                add(dock, FormMenuVariant(edges, Integer(position)), NativeInt(position), 1,
                    toolbar->Active() && toolbar->Zone().Position == position);
        // A separator carries the tag 0, which is also that of the left edge. Its click handler is
        // taken away so that it cannot act as one.
        add(dock, u"-", 0, 0, false)->SetOnClick({});
        const std::tuple<const char16_t*, NativeInt, TPYXFormPlacementToolBarMode> modes[] = {
            {u"Float", FormMenuFloat, tbmFloat}, {u"AutoHide", FormMenuAutoHide, tbmAutoHide}, {u"Fixed", FormMenuFixed, tbmFixed}};
        // The modes are always listed but can be chosen only while the bar is active, since
        // SetMode would turn them into auto-hide otherwise.
        for (const auto& [key, tag, mode] : modes)
            add(dock, FormMenuCaption(key), tag, 2, toolbar->Mode() == mode)->SetEnabled(toolbar->Active());
    }
    if (placement->CanBeMaximized())
        add(root, FormMenuCaption(u"DoMaximize"), FormMenuMaximize, 3, placement->State() == afwsMaximized);
    // Offered only when there is something to undo, that is, when docking to an edge or maximizing
    // is possible. It is checked in the normal state.
    if (root->Count() > 0)
        add(root, FormMenuCaption(u"Undock"), FormMenuUndock, 3, placement->State() == afwsNormal);
    if (FForm->CanStayOnTop()) {
        add(root, u"-", 0, 0, false)->SetOnClick({});
        auto* item = add(root, FormMenuCaption(u"StayOnTop"), FormMenuStayOnTop, 0, FForm->StayOnTop());
        item->SetRadioItem(false);
    }
}

void TPYXFormToolBarPopup::Popup(Integer X, Integer Y)
{
    // The menu takes the form's scale each time, as the form may have moved to a monitor of
    // another DPI since the last popup.
    if (FForm)
        GetScaleFactor()->Assign(FForm->ScaleFactor());
    TPYXPopupMenu::Popup(X, Y);
}

void TPYXFormToolBarPopup::ItemClick(TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // The form and its placement are kept in local variables, and nothing happens for a sender
    // that is no menu item or after the form is gone.
    TPYXForm* form = FForm;
    if (!item || !form)
        return;
    TPYXFormPlacement* placement = form->Placement();
    switch (item->Tag()) {
    case tpLeft:
    case tpRight:
    case tpTop:
    case tpBottom: {
        // The bar goes to the monitor the form is on now, not to the one of its last zone. The
        // first monitor is used when none is found.
        TNUXMonitor* monitor = MonitorGetByWindow(form->Handle());
        placement->MakeToolbar(TPYXToolbarZone::Create(monitor ? monitor->Index() : 0,
                                                       TPYXFormToolbarPosition(item->Tag())));
        break;
    }
    case FormMenuMaximize: placement->ToggleMaximize(); break;
    case FormMenuStayOnTop: form->SetStayOnTop(!form->StayOnTop()); break;
    case FormMenuAutoHide: placement->ToolBar()->SetMode(tbmAutoHide); break;
    case FormMenuFixed: placement->ToolBar()->SetMode(tbmFixed); break;
    case FormMenuFloat: placement->ToolBar()->SetMode(tbmFloat); break;
    case FormMenuUndock: placement->Restore(); break;
    default: break;
    }
}
