/*
 * Snaps dragged forms to nearby forms and monitor edges, carries the forms stuck to a main form
 * along with it, finds toolbar zones, and runs edge resizing with a preview window. The glued
 * group is built by Initialize from the forms' current positions; a wanted delta then goes through
 * CheckMagnetDelta, which corrects it, and Move, which applies it. Resizing runs SizingBegin,
 * Sizing for the cursor moves, then SizingFinish, with its state held in one shared helper.
 * Snapping works on a form's body, the window less its magnet offsets, so bounds are converted
 * between the two throughout.
 */
#include "SkinEngine/Runtime/PYX.Scene.FormsUtils.h"

#include <cmath>
#include <cstdlib>

#include "Common/Common.Magnets.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "NUX/UI/NUX.Utils.Desktop.h"
#include "platform/gfx/DC.h"
#include "platform/gfx/Region.h"
#include "platform/win/Layered.h"
#include "SkinEngine/Runtime/PYX.Scene.Forms.h"
#include "SkinEngine/Runtime/PYX.Scene.Host.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Input.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TPYXGluedForm)
IMPLEMENT_CLASS(TPYXGluedForms)

namespace {
// The rectangle of R's size at P.
TRect MagnetOffsetRect(const TRect& R, const TPoint& P) { return {P.X, P.Y, P.X + R.Width(), P.Y + R.Height()}; }

// Magnets here snap strictly nearer than the distance: in whole pixels, at
// most one less.
Integer MagnetReach(const TNUXScaleFactor* AScaleFactor) { return TPYXMagnet::Distance(AScaleFactor) - 1; }

// Common.Magnets names the contacts in the order of TPYXFormMagnetType.
static_assert(Integer(mcLeftOf) == Integer(mtLeft) && Integer(mcAbove) == Integer(mtTop) &&
              Integer(mcRightOf) == Integer(mtRight) && Integer(mcBelow) == Integer(mtBottom));
} // namespace

// --- TPYXMagnet ---------------------------------------------------------------------

Integer TPYXMagnet::Distance(const TNUXScaleFactor* AScaleFactor) { return AScaleFactor ? AScaleFactor->Apply(7) : 7; }

TPYXFormMagnetType TPYXMagnet::MagnetToRect(TRect& D, const TRect& S, const TNUXScaleFactor* AScaleFactor)
{
    // The cast from the contact to the magnet type relies on the two enums having the same order,
    // which the static_assert above holds in place.
    return TPYXFormMagnetType(MagnetRectToRect(D, S, MagnetReach(AScaleFactor)));
}

TPYXFormMagnetType TPYXMagnet::MagnetToRect(TPoint& P, const TRect& R, const TRect& ASource,
                                            const TNUXScaleFactor* AScaleFactor)
{
    // The point is turned into a full rectangle so that all the edges of R take part in the
    // snapping, not just its top-left corner.
    TRect D = MagnetOffsetRect(R, P);
    const TPYXFormMagnetType result = MagnetToRect(D, ASource, AScaleFactor);
    P = {D.Left, D.Top};
    return result;
}

void TPYXMagnet::MagnetToEdges(TPoint& P, Integer W, Integer H, const TRect& R, const TNUXScaleFactor* AScaleFactor)
{
    MagnetRectToEdges(P, W, H, R, MagnetReach(AScaleFactor));
}

void TPYXMagnet::MagnetToScreenEdges(TPoint& P, const TRect& R, const TNUXScaleFactor* AScaleFactor)
{
    TNUXScreenHelper* screens = ScreenHelper();
    // P is carried from one call to the next, so each monitor's edges are tested against a
    // position that earlier edges may already have snapped. Within a monitor the work area comes
    // after the full bounds.
    for (Integer i = 0; i < screens->MonitorCount(); ++i) {
        TNUXMonitor* monitor = screens->GetMonitor(i);
        MagnetToEdges(P, R.Width(), R.Height(), monitor->BoundsRect(), AScaleFactor);
        MagnetToEdges(P, R.Width(), R.Height(), monitor->WorkareaRect(), AScaleFactor);
    }
}

// --- TPYXScreenHelper ---------------------------------------------------------------

bool TPYXScreenHelper::CanStartDragging(const TPoint& P1, const TPoint& P2)
{
    // The axes are compared separately, not added up: with a threshold of 4, a move of 3 by 3 does
    // not start a drag, while 4 by 0 does.
    return std::max(std::abs(P1.X - P2.X), std::abs(P1.Y - P2.Y)) >= Mouse.DragThreshold();
}

TRect TPYXScreenHelper::MakeFullyVisible(const TRect& AScreenBounds, const TRect& ABounds, const TRect& AMagnetOffsets)
{
    const Integer w = ABounds.Width(), h = ABounds.Height();
    // The right limit is applied first and the left one last, so the left edge wins when the body
    // is too wide. With a screen of 0 to 1000, offsets of 8 and a window 216 wide at 900, left
    // becomes 1000 + 8 - 216 = 792; the window then ends at 1008 and its body at 1000. Top and
    // bottom work the same way.
    Integer left = std::min(ABounds.Left, AScreenBounds.Right + AMagnetOffsets.Right - w);
    left = std::max(left, AScreenBounds.Left - AMagnetOffsets.Left);
    Integer top = std::min(ABounds.Top, AScreenBounds.Bottom + AMagnetOffsets.Bottom - h);
    top = std::max(top, AScreenBounds.Top - AMagnetOffsets.Top);
    return {left, top, left + w, top + h};
}

TRect TPYXScreenHelper::MakeFullyVisible(const TRect& ABounds, const TRect& AMagnetOffsets)
{
    const TPoint centre{(ABounds.Left + ABounds.Right) / 2, (ABounds.Top + ABounds.Bottom) / 2};
    return MakeFullyVisible(MonitorGetWorkArea(centre), ABounds, AMagnetOffsets);
}

// --- TPYXToolbarHelper --------------------------------------------------------------

TRect TPYXToolbarHelper::CalculateBounds(const TPYXToolbarZone& AZone, const TRect& AMagnetOffsets,
                                         TPYXFormPlacementToolBarMode AMode, const TSize& ASize)
{
    // An index that no longer names a monitor falls back to the primary one; with no monitor at
    // all the result is an empty rectangle.
    TNUXMonitor* monitor = ScreenHelper()->GetMonitor(AZone.MonitorIndex);
    if (!monitor)
        monitor = ScreenHelper()->GetPrimaryMonitor();
    if (!monitor)
        return {};
    TRect R = AMode == tbmFixed ? monitor->BoundsRect() : RectGrowByMargins(monitor->WorkareaRect(), AMagnetOffsets);
    // Only the edge opposite the zone is moved, so the strip keeps the full length of the area and
    // takes just its thickness from ASize.
    switch (AZone.Position) {
    case tpRight: R.Left = R.Right - ASize.cx; break;
    case tpTop: R.Bottom = R.Top + ASize.cy; break;
    case tpBottom: R.Top = R.Bottom - ASize.cy; break;
    case tpLeft: R.Right = R.Left + ASize.cx; break;
    }
    return R;
}

bool TPYXToolbarHelper::DetectZone(const TPoint& P, Integer ASensivity, TPYXToolbarZone& AZone)
{
    TNUXMonitor* monitor = MonitorGetByPoint(P);
    if (!monitor)
        return false;
    // PtInRect counts the left and top edges as inside but not the right and bottom ones, so the
    // extra tests make all four edges behave alike. For a work area of 0 to 1920 and a sensitivity
    // of 5, both X = 5 and X = 1915 are in a zone. Points beyond the work area but on the monitor,
    // as over a taskbar, count too. AZone is left untouched when the result is false.
    const TRect R = RectInflate(monitor->WorkareaRect(), -ASensivity, -ASensivity);
    if (PtInRect(R, P) && P.X > R.Left && P.Y > R.Top)
        return false;
    AZone.MonitorIndex = monitor->Index();
    // Left and right are tested first, so they win in the corners. Past them X is strictly inside,
    // which means Y is at or beyond the top or bottom limit, and one comparison with the top tells
    // which.
    if (P.X <= R.Left)
        AZone.Position = tpLeft;
    else if (P.X >= R.Right)
        AZone.Position = tpRight;
    else if (P.Y > R.Top)
        AZone.Position = tpBottom;
    else
        AZone.Position = tpTop;
    return true;
}

bool TPYXToolbarHelper::DetectZone(const TPoint& P, const TNUXScaleFactor* AScaleFactor, TPYXToolbarZone& AZone)
{
    return DetectZone(P, AScaleFactor ? AScaleFactor->Apply(5) : 5, AZone);
}

TRect TPYXToolbarHelper::CalculateFloatArrowBounds(const TPoint& P, const TPYXToolbarZone& AZone,
                                                   const TSize& AFloatArrowSize)
{
    TRect R = CalculateBounds(AZone, {}, tbmFloat, AFloatArrowSize);
    // CalculateBounds has set the arrow's place across the edge; here it is placed along the edge,
    // near the cursor.
    if (AZone.Position == tpLeft || AZone.Position == tpRight) {
        Integer top = P.Y + AFloatArrowSize.cy;
        // The arrow starts one arrow size past the cursor, and flips to the other side when it
        // would come too near the end. With a height of 20, a bottom of 1040 and the cursor at
        // 1000, the top of 1020 reaches the limit of 1020, so the arrow goes to 960 to 980, again
        // 20 away from the cursor.
        if (top >= R.Bottom - AFloatArrowSize.cy)
            top = P.Y - 2 * AFloatArrowSize.cy;
        R.Top = top;
        R.Bottom = top + AFloatArrowSize.cy;
    } else {
        Integer left = P.X + AFloatArrowSize.cx;
        if (left >= R.Right - AFloatArrowSize.cx)
            left = P.X - 2 * AFloatArrowSize.cx;
        R.Left = left;
        R.Right = left + AFloatArrowSize.cx;
    }
    return R;
}

// --- TPYXGluedForm ------------------------------------------------------------------

TPYXGluedForm::TPYXGluedForm(TPYXFormMagnetType AMagnetType, TPYXForm* AForm, TPYXForm* AFormMaster)
    : FForm(AForm), FFormName(AForm->Name()), FFormMaster(AFormMaster), FFormMasterName(AFormMaster->Name()),
      FFormSize{AForm->Width(), AForm->Height()}, FFormMasterSize{AFormMaster->Width(), AFormMaster->Height()},
      FMagnetType(AMagnetType)
{
    // The anchor is the form's offset along the shared edge as a fraction of the master's size: a
    // form 100 below the top of a master 400 high gets 0.25. It is measured between window edges,
    // not bodies, and may be negative. A master without size keeps the anchor at 0, which avoids a
    // division by zero.
    if (AFormMaster->Width() > 0 && AFormMaster->Height() > 0) {
        if (AMagnetType == mtTop || AMagnetType == mtBottom)
            FPlacementAnchor = float(AForm->Left() - AFormMaster->Left()) / float(AFormMaster->Width());
        else
            FPlacementAnchor = float(AForm->Top() - AFormMaster->Top()) / float(AFormMaster->Height());
    }
}

bool TPYXGluedForm::CheckSizes()
{
    // A change in either window is enough for true. The new sizes are stored at once, so a second
    // call without another change returns false.
    const TSize form{FForm->Width(), FForm->Height()}, master{FFormMaster->Width(), FFormMaster->Height()};
    const bool changed = form != FFormSize || master != FFormMasterSize;
    FFormSize = form;
    FFormMasterSize = master;
    return changed;
}

void TPYXGluedForm::FixupBounds()
{
    if (FForm->Docked())
        return;
    // R is the form's body from here on, and grows back to window bounds only in the last step.
    // The master is read as it stands, so it must already be in its final place.
    TRect R = FForm->ActualMagnetRect();
    const TRect M = FFormMaster->ActualMagnetRect();
    const TRect offsets = FForm->ActualMagnetRectOffsets();
    // The type names the master's side on which the form sits, so opposite edges are brought
    // together. For mtLeft, a body ending at 300 beside a master body starting at 305 moves right
    // by 5.
    switch (FMagnetType) {
    case mtLeft: R = RectOffset(R, M.Left - R.Right, 0); break;
    case mtTop: R = RectOffset(R, 0, M.Top - R.Bottom); break;
    case mtRight: R = RectOffset(R, M.Right - R.Left, 0); break;
    case mtBottom: R = RectOffset(R, 0, M.Bottom - R.Top); break;
    default: return;
    }
    // The other axis follows the anchor, so the form keeps its relative place when the master
    // changes size. With an anchor of 0.25, a master at 100 that is now 600 high puts the window's
    // top at 250. The form's own offset is added because R is the body, and growing R by the
    // offsets takes it off again.
    if (FMagnetType == mtLeft || FMagnetType == mtRight) {
        const Integer top =
            offsets.Top + Integer(std::lround(double(FFormMaster->Top()) + FFormMaster->Height() * double(FPlacementAnchor)));
        R = RectOffset(R, 0, top - R.Top);
    } else {
        const Integer left = offsets.Left +
                             Integer(std::lround(double(FFormMaster->Left()) + FFormMaster->Width() * double(FPlacementAnchor)));
        R = RectOffset(R, left - R.Left, 0);
    }
    FForm->SetBoundsRect(RectGrowByMargins(R, offsets));
}

bool TPYXGluedForm::FixupReference(const std::function<TComponent*(const UnicodeString&)>& AFixupProc)
{
    // A name that is not found, or that belongs to another class of component, gives null here.
    // The entry must not be used after a false result, which is why FixupReferences drops it.
    FForm = dynamic_cast<TPYXForm*>(AFixupProc(FFormName));
    FFormMaster = dynamic_cast<TPYXForm*>(AFixupProc(FFormMasterName));
    return FForm && FFormMaster;
}

// --- TPYXGluedForms -----------------------------------------------------------------

bool TPYXGluedForms::Contains(TPYXForm* AForm) const
{
    // A form counts in either role, so the main form is found as well once something is glued to
    // it.
    for (const auto& info : FInfoList)
        if (info->Form() == AForm || info->FormMaster() == AForm)
            return true;
    return false;
}

void TPYXGluedForms::Initialize(TPYXForm* AMainForm)
{
    // The group is a snapshot of the positions at this moment: a form that comes near later joins
    // only at the next call.
    Clear();
    Collect(AMainForm);
}

void TPYXGluedForms::Collect(TPYXForm* AForm)
{
    std::vector<TPYXForm*> found;
    for (TPYXForm* F : PYXSceneHost().Forms()) {
        if (F == AForm || !F->CanMagnetToUs())
            continue;
        // The snap is tried on a copy of the body, so only the contact side is learned and the
        // form itself does not move.
        TRect probe = F->ActualMagnetRect();
        const TPYXFormMagnetType type = TPYXMagnet::MagnetToRect(probe, AForm->ActualMagnetRect(), AForm->ScaleFactor());
        // Skipping forms already in the list ends the recursion when forms touch in a ring, and
        // gives each form exactly one master.
        if (type == mtNone || Contains(F))
            continue;
        // The list owns the entries and releases them with Free, to match New. It does not own the
        // forms they point to.
        FInfoList.emplace_back(New<TPYXGluedForm>(type, F, AForm), [](TObject* o) { Free(o); });
        found.push_back(F);
    }
    // The search goes deeper only after all direct neighbours are listed, so they are glued to
    // AForm and not to each other. It also puts each master's own entry ahead of those of the
    // forms glued to it, an order that FixupBounds needs.
    for (TPYXForm* F : found)
        Collect(F);
}

void TPYXGluedForms::CheckMagnetDelta(TPYXForm* AMainForm, TPoint& ADelta)
{
    std::vector<TPYXForm*> group{AMainForm};
    for (const auto& info : FInfoList)
        group.push_back(info->Form());
    // Each form of the group may correct the shared delta, and the next one starts from the
    // corrected value. With a body at 100 and a delta of 20, P is 120; if a neighbour pulls it to
    // 125, the delta becomes 25 for the whole group. Members are not tested against each other,
    // since they move together.
    for (TPYXForm* form : group) {
        const TRect body = form->ActualMagnetRect();
        TPoint P{body.Left + ADelta.X, body.Top + ADelta.Y};
        for (TPYXForm* F2 : PYXSceneHost().Forms())
            if (F2 != form && F2 != AMainForm && !Contains(F2) && F2->CanMagnetToUs())
                TPYXMagnet::MagnetToRect(P, body, F2->ActualMagnetRect(), form->ScaleFactor());
        TPYXMagnet::MagnetToScreenEdges(P, body, form->ScaleFactor());
        ADelta = {P.X - body.Left, P.Y - body.Top};
    }
}

void TPYXGluedForms::Move(TPYXForm* AMainForm, const TPoint& ADelta)
{
    std::vector<TPYXForm*> group{AMainForm};
    for (const auto& info : FInfoList)
        group.push_back(info->Form());
    HDWP batch = BeginDeferWindowPos(int(group.size()));
    // DeferWindowPos may return another handle, or null on failure, so its result must replace the
    // old one. After a null the batch is gone and must be neither filled nor ended.
    for (TPYXForm* form : group)
        if (batch)
            batch = DeferWindowPos(batch, form->Handle(), 0, form->Left() + ADelta.X, form->Top() + ADelta.Y, 0, 0,
                                   SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    if (batch)
        EndDeferWindowPos(batch);
    // CheckSizes is called before the "or", so that every entry refreshes its stored sizes even
    // after the first change is found.
    bool resized = false;
    for (const auto& info : FInfoList)
        resized = info->CheckSizes() || resized;
    if (resized)
        FixupBounds();
}

void TPYXGluedForms::FixupBounds()
{
    // List order matters: a master that is itself glued to another form is placed before the forms
    // that depend on it.
    for (const auto& info : FInfoList)
        info->FixupBounds();
}

void TPYXGluedForms::FixupReferences(const std::function<TComponent*(const UnicodeString&)>& AFixupProc)
{
    // Walking backwards keeps the indexes still to be visited valid after an erase, and the
    // remaining entries keep their order.
    for (size_t i = FInfoList.size(); i-- > 0;)
        if (!FInfoList[i]->FixupReference(AFixupProc))
            FInfoList.erase(FInfoList.begin() + std::ptrdiff_t(i));
}

// --- TPYXDragImage ------------------------------------------------------------------

IMPLEMENT_CLASS(TPYXDragImage)

TPYXDragImage::TPYXDragImage(bool ADockZone, TNUXForm* AOwnerWindow)
    : TNUXForm(nullptr, 0), FDockZone(ADockZone), FOwnerWindow(AOwnerWindow)
{
    SetBorderStyle(bsNone);
    SetScaled(false);
    SetPosition(poDesigned);
    TControlState state = ControlState();
    state.Include(csCustomPaint); // painted by PaintWindow
    SetControlState(state);
    if (AOwnerWindow)
        ScaleFactor()->Assign(AOwnerWindow->ScaleFactor());
    if (ADockZone) {
        SetAlphaBlend(true);
        SetAlphaBlendValue(150);
    }
}

Integer TPYXDragImage::BorderSize() const { return ScaleFactor()->Apply(FBorderSize); }

bool TPYXDragImage::ImageShown() const { return HandleAllocated() && IsWindowVisible(WindowHandle()); }

void TPYXDragImage::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // The plain popup style replaces whatever the base class chose, so there is no caption or
    // border to add to the bounds.
    Params.Style = WS_POPUP;
    Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    // For a popup this is the owner, not a parent: the image stays above that window and is
    // destroyed along with it. Without an allocated owner window it stands alone.
    Params.WndParent = FOwnerWindow && FOwnerWindow->HandleAllocated() ? FOwnerWindow->WindowHandle() : 0;
}

void TPYXDragImage::CreateWnd()
{
    // A region belongs to the window handle, so it has to be set again whenever the window is
    // created.
    TNUXForm::CreateWnd();
    UpdateRegion();
}

void TPYXDragImage::UpdateRegion()
{
    if (FDockZone || !HandleAllocated())
        return;
    // The region is the outer rectangle less an inner one. With a width of 100 and a border of 4
    // the hole runs from 4 to 96. The max keeps the inner rectangle from turning inside out: at a
    // width of 6 it is empty and the frame is solid.
    const Integer b = BorderSize();
    HRGN outer = CreateRectRgn(0, 0, Width(), Height());
    HRGN inner = CreateRectRgn(b, b, std::max(b, Width() - b), std::max(b, Height() - b));
    CombineRgn(outer, outer, inner, RGN_DIFF);
    // CombineRgn has written its result into outer, so inner is still ours to delete.
    DeleteObject(inner);
    SetWindowRgn(WindowHandle(), outer, 1); // the window takes the region
}

void TPYXDragImage::ShowImage()
{
    SetWindowPos(Handle(), 0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TPYXDragImage::HideImage()
{
    if (HandleAllocated())
        SetWindowPos(WindowHandle(), 0, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

void TPYXDragImage::PaintWindow(HDC DC)
{
    const TRect R = ClientRect();
    // The fill is laid over black, which leaves a border of BorderSize. In a resize frame the
    // region cuts out the filled part and only the black border shows.
    FillRectWithColor(DC, R, clBlack);
    FillRectWithColor(DC, RectInflate(R, -BorderSize(), -BorderSize()), 0x8F2929);
}

void TPYXDragImage::WndProc(TMessage& Message)
{
    // HTTRANSPARENT passes the mouse on to the window of the same thread beneath. Reporting the
    // background as erased avoids flicker, as PaintWindow covers the whole client area.
    switch (Message.Msg) {
    case WM_NCHITTEST: Message.Result = HTTRANSPARENT; return;
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_ACTIVATE:
        if (LOWORD(Message.WParam) == WA_INACTIVE)
            HideImage();
        break;
    default: break;
    }
    TNUXForm::WndProc(Message);
    // The base class handles the size message first, because UpdateRegion reads Width and Height.
    if (Message.Msg == WM_SIZE)
        UpdateRegion();
}

// --- TPYXFormResizeHelper -----------------------------------------------------------

TPYXFormResizeHelper& TPYXFormResizeHelper::Instance()
{
    static TPYXFormResizeHelper instance;
    return instance;
}

void TPYXFormResizeHelper::SizingBegin(TPYXForm* AForm, TPYXFormSizingHitTest ASizeType)
{
    FForm = AForm;
    FSizeType = ASizeType;
    POINT cursor;
    GetCursorPos(&cursor);
    FLastPoint = ToPoint(cursor);
    // A docked form cannot be resized by itself, so its root window takes the change. When that
    // root is not a TPYXForm, the form itself is used.
    FRealForm = AForm->Docked() ? dynamic_cast<TPYXForm*>(AForm->GetRootWindow()) : AForm;
    if (!FRealForm)
        FRealForm = AForm;
    FMinSize = {FRealForm->Constraints()->MinWidth(), FRealForm->Constraints()->MinHeight()};
    // A maximum of 0 means no limit; see limit in Sizing.
    FMaxSize = {FRealForm->Constraints()->MaxWidth(), FRealForm->Constraints()->MaxHeight()};
    // FBounds are the bounds being worked out; the real window keeps its own until SizingFinish.
    FBounds = FRealForm->BoundsRect();
    // The desktop's panels and docks reserve their edges in the work area.
    FScreenRect = RectGrowByMargins(MonitorGetWorkArea(FLastPoint), FRealForm->ActualMagnetRectOffsets());
    // A sizing that was begun but never finished leaves its preview behind, so it is freed before
    // the new one takes its place.
    Free(FSizeImage);
    FSizeImage = New<TPYXDragImage>(false, AForm);
    PlaceSizeImage();
    FSizeImage->ShowImage();
}

void TPYXFormResizeHelper::PlaceSizeImage()
{
    // The frame is drawn round the body, while FBounds holds the window with its offsets.
    if (FSizeImage)
        FSizeImage->SetBoundsRect(RectShrinkByMargins(FBounds, FRealForm->ActualMagnetRectOffsets()));
}

void TPYXFormResizeHelper::Sizing()
{
    if (!FForm)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    Integer dX = cursor.x - FLastPoint.X, dY = cursor.y - FLastPoint.Y;
    // The raw cursor deltas go in and come back limited and snapped; the switch then applies them
    // only to the edges being dragged.
    Sizing(dX, dY);
    switch (FSizeType) {
    case stRight: FBounds.Right += dX; break;
    case stBottom: FBounds.Bottom += dY; break;
    case stLeft: FBounds.Left += dX; break;
    case stTop: FBounds.Top += dY; break;
    case stTopLeft: FBounds.Left += dX; FBounds.Top += dY; break;
    case stTopRight: FBounds.Right += dX; FBounds.Top += dY; break;
    case stBottomLeft: FBounds.Left += dX; FBounds.Bottom += dY; break;
    case stBottomRight: FBounds.Right += dX; FBounds.Bottom += dY; break;
    case stNone: break;
    }
    PlaceSizeImage();
    // The last point advances by what was applied, not to the cursor, so the difference is kept
    // for the next call. If the cursor moves 10 and a limit allows 6, the remaining 4 are still
    // counted. It also lets a snapped edge come loose once the cursor is far enough away.
    FLastPoint = {FLastPoint.X + dX, FLastPoint.Y + dY};
}

void TPYXFormResizeHelper::Sizing(Integer& dX, Integer& dY)
{
    const Integer d = TPYXMagnet::Distance(FRealForm->ScaleFactor());
    // The setting turns off only the snapping to the screen edges; the size limits still hold.
    const bool snap = PYXSceneHost().SettingBool(u"DockEngineFormMagnet", true);
    const Integer w = FBounds.Width(), h = FBounds.Height();
    auto limit = [](Integer delta, Integer size, Integer minSize, Integer maxSize) {
        // Size 300, minimum 200 and a delta of -150 give max(-150, -100) = -100, so the edge stops
        // at the minimum.
        delta = std::max(delta, minSize - size);
        if (maxSize > 0)
            delta = std::min(delta, maxSize - size);
        return delta;
    };
    const bool bottom = FSizeType == stBottom || FSizeType == stBottomLeft || FSizeType == stBottomRight;
    const bool right = FSizeType == stRight || FSizeType == stTopRight || FSizeType == stBottomRight;
    const bool top = FSizeType == stTop || FSizeType == stTopLeft || FSizeType == stTopRight;
    const bool left = FSizeType == stLeft || FSizeType == stTopLeft || FSizeType == stBottomLeft;
    if (bottom) {
        dY = limit(dY, h, FMinSize.cy, FMaxSize.cy);
        // FScreenRect is already grown by the form's offsets, so window edges compare with it
        // directly and a snapped body ends exactly at the work area.
        if (snap && std::abs(dY + FBounds.Bottom - FScreenRect.Bottom) < d)
            dY = FScreenRect.Bottom - FBounds.Bottom;
    }
    if (right) {
        dX = limit(dX, w, FMinSize.cx, FMaxSize.cx);
        if (snap && std::abs(dX + FBounds.Right - FScreenRect.Right) < d)
            dX = FScreenRect.Right - FBounds.Right;
    }
    if (top) {
        // Moving the top or left edge by a positive delta shrinks the form, hence the sign change
        // on the way in and out. With a height of 300 and a minimum of 200, a dY of 150 becomes
        // 100.
        dY = -limit(-dY, h, FMinSize.cy, FMaxSize.cy);
        if (snap && std::abs(dY + FBounds.Top - FScreenRect.Top) < d)
            dY = FScreenRect.Top - FBounds.Top;
    }
    if (left) {
        dX = -limit(-dX, w, FMinSize.cx, FMaxSize.cx);
        if (snap && std::abs(dX + FBounds.Left - FScreenRect.Left) < d)
            dX = FScreenRect.Left - FBounds.Left;
    }
}

void TPYXFormResizeHelper::SizingFinish(TPYXForm* AForm)
{
    // A finish for any other form, or with no sizing under way, is ignored.
    if (!FForm || AForm != FForm)
        return;
    // The state is cleared before the messages go out, so a call to Sizing made while they are
    // handled returns at once. The local copy keeps the target form.
    TPYXForm* real = FRealForm;
    FForm = nullptr;
    FRealForm = nullptr;
    FreeAndNil(FSizeImage);
    // The handler gets a pointer to FBounds and can change them before they are applied on the
    // next line; the second message follows once the bounds are set.
    real->Perform(PYX_WM_NOTIFY, PYX_NOTIFY_DOCKING, LPARAM(&FBounds));
    real->SetBoundsRect(FBounds);
    real->Perform(PYX_WM_NOTIFY, PYX_NOTIFY_DOCKED, 0);
}
