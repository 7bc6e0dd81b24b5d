/*
 * Turns mouse input on a skin window into a move or a resize, through function slots filled in a
 * TPYXFormServices. A move lives as long as its dragger: DragMoving waits for the drag threshold,
 * calls DragStarted once and then passes cursor positions to DragMove, and the destructor places
 * the form and ends the previews. A floating form follows the cursor itself, while for a docked
 * one just a drag image moves. A resize runs SizingBegin, Sizing and SizingFinish in that order on
 * one shared helper, which touches the window's bounds only at the finish.
 */
#include "version3/SkinEngine/PYX.Scene.FormsDragging.h"

#include <cmath>
#include <cstdlib>

#include "Common/Common.Geometry.h"
#include "platform/rtl/Geometry.h"
#include "platform/rtl/RtlMath.h"
#include "platform/vcl/Forms.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/SkinEngine/PYX.Layout.DockSite.h"
#include "version3/SkinEngine/PYX.Scene.DragImage.h"
#include "version3/SkinEngine/PYX.Scene.FormsPlacement.h"
#include "version3/SkinEngine/PYX.Scene.FormsPopup.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXGluedForm)
IMPLEMENT_CLASS(TPYXGluedForms)
IMPLEMENT_CLASS(TPYXFormCustomDragger)
IMPLEMENT_CLASS(TPYXFormDragger)
IMPLEMENT_CLASS(TPYXFormDraggerDocked)
IMPLEMENT_CLASS(TPYXFormResizeHelper)

namespace {
// Null until the first resize begins. The move, end and query slots test it directly, so asking
// about a resize does not create the helper.
TPYXFormResizeHelper* GResizeHelper = nullptr;

void MoveForm(TPYXForm* AForm, Integer DX, Integer DY)
{
    AForm->SetBounds(AForm->Left() + DX, AForm->Top() + DY, AForm->Width(), AForm->Height());
}

// Null when the placement is of another class, so the result has to be tested before use.
TPYXFormPlacement* FullPlacement(TPYXForm* AForm) { return dynamic_cast<TPYXFormPlacement*>(AForm->Placement()); }

// The site for AForm in the layout of the window GetDockSite answered.
TPYXLayoutDockSite* DockSiteItem(TWinControl* AHost, TPYXForm* AForm)
{
    TComPtr<IPYXLayout> layout;
    return SupportsObjectEx(AHost, layout) ? PYXFindDockSite(layout->GetLayout(), AForm) : nullptr;
}
} // namespace

// --- glued forms ---------------------------------------------------------------------

TPYXGluedForm::TPYXGluedForm(Byte AKind, TPYXForm* AForm, TPYXForm* APartner)
    : Kind(AKind), Form(AForm), FormName(AForm->Name()), Partner(APartner), PartnerName(APartner->Name())
{
}

void TPYXGluedForms::Initialize(TPYXForm* AForm)
{
    Clear();
    Collect(AForm);
}

// Walks depth first from AForm to the forms touching it, then to those touching them. With B
// against A and C against B, a start at A lists B with partner A, then C with partner B.
void TPYXGluedForms::Collect(TPYXForm* AForm)
{
    TPYXFormList* forms = SkinEngineManager()->Forms();
    const TRect body = AForm->GetMagnetRect();
    for (Integer i = 0; i < forms->Count(); ++i) {
        TPYXForm* form = forms->GetItem(i);
        // Contains also looks at partners, which keeps the starting form out: once B is listed
        // against A, the walk from B skips A. Without this test two touching forms would recurse
        // into each other without end.
        if (form == AForm || !form->CanMagnetToUs() || Contains(form))
            continue;
        TRect R = form->GetMagnetRect();
        const Byte kind = TPYXMagnet::MagnetToRect(R, body);
        if (kind == gkNone)
            continue;
        // Added before the recursion, so that the nested walk already knows this form. It also
        // puts a form's own entry ahead of the entries that use it as partner, an order
        // FixupBounds depends on.
        Add(New<TPYXGluedForm>(kind, form, AForm));
        Collect(form);
    }
}

bool TPYXGluedForms::Contains(TPYXForm* AForm) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Form == AForm || GetItem(i)->Partner == AForm)
            return true;
    return false;
}

void TPYXGluedForms::Move(Integer DX, Integer DY)
{
    for (Integer i = 0; i < Count(); ++i)
        MoveForm(GetItem(i)->Form, DX, DY);
}

void TPYXGluedForms::FixupReferences(const std::function<TPYXForm*(const UnicodeString&)>& AFinder)
{
    // Runs from the end because Delete shifts the later entries down; a forward loop would skip
    // the entry after each deleted one.
    for (Integer i = Count() - 1; i >= 0; --i) {
        TPYXGluedForm* item = GetItem(i);
        TPYXForm* form = AFinder(item->FormName);
        TPYXForm* partner = AFinder(item->PartnerName);
        if (form && partner) {
            item->Form = form;
            item->Partner = partner;
        } else
            Delete(i);
    }
}

void TPYXGluedForms::FixupBounds()
{
    // One pass settles a whole chain, since a partner has been put in place before the forms
    // leaning on it are measured.
    for (Integer i = 0; i < Count(); ++i) {
        TPYXGluedForm* item = GetItem(i);
        if (item->Form->IsDocked())
            continue;
        const TRect body = item->Form->GetMagnetRect();
        const TRect partner = item->Partner->GetMagnetRect();
        // Only the axis across the touching edge is corrected; an offset along the edge stays. For
        // gkRightOf with partner.Right at 300 and body.Left at 310, the form moves by -10.
        switch (item->Kind) {
        case gkLeftOf: MoveForm(item->Form, partner.Left - body.Right, 0); break;
        case gkAbove: MoveForm(item->Form, 0, partner.Top - body.Bottom); break;
        case gkRightOf: MoveForm(item->Form, partner.Right - body.Left, 0); break;
        case gkBelow: MoveForm(item->Form, 0, partner.Bottom - body.Top); break;
        default: break;
        }
    }
}

// --- the move ------------------------------------------------------------------------

TPYXFormCustomDragger::TPYXFormCustomDragger(TPYXForm* AForm, Integer X, Integer Y)
    : FForm(AForm), FDragImage(New<TPYXDragImage>(true, AForm->HandleAllocated() ? AForm->WindowHandle() : HWND(0))),
      FMargins(AForm->MagnetRectOffsets()), FCursorPoint(GetMouseCursorPos()), FGrabOffset{X, Y}
{
}

TPYXFormCustomDragger::~TPYXFormCustomDragger()
{
    // The drag image goes first, so it is off the screen while DragFinish docks or reshapes the
    // form.
    Free(FDragImage);
    // A form going away mid-move (a skin reload) is not placed any more.
    if (!FStarted || FForm->GetIsDestroying())
        FCancelled = true;
    // An exception leaving a destructor would terminate the program, so it has to be stopped here.
    try {
        if (FStarted && !FCancelled)
            DragFinish(FCursorPoint);
    } catch (...) {
        // The release ends the move whatever the finish met; the error is
        // reported rather than lost in the release.
        if (Application)
            Application->HandleException(nullptr);
    }
    // Reached by cancelled moves too, so a site still showing its preview is told to end it
    // however the move went.
    SetDockSite(nullptr);
    if (FMoving && Screen)
        Screen->SetCursor(crDefault);
}

void TPYXFormCustomDragger::SetDockSite(TPYXLayoutDockSite* ASite)
{
    // Runs on each mouse move through CalculatePreviewBounds; without the early return an
    // unchanged site would end and restart its preview every time.
    if (ASite == FDockSite)
        return;
    if (FDockSite && DockSiteAlive())
        FDockSite->EndDockPreview();
    FDockSite = ASite;
    if (FDockSite)
        FDockSite->BeginDockPreview();
}

// Compares addresses only and does not dereference FDockSite, which may have been freed along with
// its layout. Call it with FDockSite set: with null, a form that has no site would count as a
// match.
bool TPYXFormCustomDragger::DockSiteAlive() const
{
    TPYXFormList* forms = SkinEngineManager()->Forms();
    for (Integer i = 0; i < forms->Count(); ++i)
        if (DockSiteItem(forms->GetItem(i), FForm) == FDockSite)
            return true;
    return false;
}

// Does not release the dragger; it posts a button-up to the form instead. Once the flag is set,
// DragMoving does nothing more and the destructor skips DragFinish. A floating form stays where
// the move had brought it.
void TPYXFormCustomDragger::DragCancel()
{
    FCancelled = true;
    if (FForm->HandleAllocated())
        PostMessage(FForm->WindowHandle(), WM_LBUTTONUP, 0, 0);
}

void TPYXFormCustomDragger::DragMoving(Integer, Integer)
{
    if (FCancelled)
        return;
    // The screen position is read afresh and the arguments are ignored; client coordinates would
    // shift whenever the form itself moves.
    const TPoint cursor = GetMouseCursorPos();
    if (!FMoving) {
        // Until the threshold is passed FCursorPoint keeps the press point, so slow small steps
        // still add up to a start.
        if (!TPYXScreenHelper::CanStartDragging(cursor, FCursorPoint))
            return;
        FMoving = FStarted = true;
        if (Screen)
            Screen->SetCursor(crSizeAll);
        DragStarted();
    }
    FCursorPoint = DragMove(cursor, FCursorPoint);
}

bool TPYXFormCustomDragger::SupportedZoneAt(const TPoint& AP, TPYXToolbarZone& AZone)
{
    // AZone counts only when the answer is true: a zone may have been detected on a side whose bit
    // the form does not support.
    return TPYXToolbarHelper::DetectZone(AP, AZone) &&
           (FForm->Placement()->GetSupportedToolbarPositions(true) & ToolbarSideBit(AZone.Side));
}

TWinControl* TPYXFormCustomDragger::DockSiteAt(const TPoint& AP)
{
    TPYXFormList* forms = SkinEngineManager()->Forms();
    // The first visible, undocked form in the manager's order that contains the point decides. If
    // it refuses the form, the answer is null and later forms are not tried.
    for (Integer i = 0; i < forms->Count(); ++i) {
        TPYXForm* host = forms->GetItem(i);
        if (host == FForm || !host->Visible() || host->IsDocked() || !PtInRect(host->BoundsRect(), AP))
            continue;
        // A form docked in the host at that point answers for it.
        for (Integer j = 0; j < forms->Count(); ++j) {
            TPYXForm* docked = forms->GetItem(j);
            // The dragged form is passed over, so a docked form does not offer itself as a site
            // and its host answers instead.
            if (docked != FForm && docked->IsDocked() && docked->Visible() && GetParentForm(docked) == host) {
                const TPoint origin = docked->ClientToScreen(TPoint{0, 0});
                if (PtInRect(TRect{origin.X, origin.Y, origin.X + docked->Width(), origin.Y + docked->Height()}, AP)) {
                    host = docked;
                    break;
                }
            }
        }
        TWinControl* site = nullptr;
        return host->GetDockSite(FForm, site) ? site : nullptr;
    }
    return nullptr;
}

TRect TPYXFormCustomDragger::CalculatePreviewBounds(const TPoint& AP)
{
    TPYXToolbarZone zone;
    // A toolbar zone wins over a dock site, and any site preview is ended so the two are not shown
    // together. Calling this therefore changes FDockSite as well as giving a rectangle.
    if (SupportedZoneAt(AP, zone)) {
        SetDockSite(nullptr);
        const bool pinned = FForm->Placement()->IsToolbarPinned();
        return TPYXToolbarHelper::CalculateBounds(zone, FMargins, {FForm->Width(), FForm->Height()}, pinned);
    }
    TWinControl* host = DockSiteAt(AP);
    SetDockSite(host ? DockSiteItem(host, FForm) : nullptr);
    TRect R{0, 0, 0, 0};
    // Shown, the site has its place in the host's layout.
    if (FDockSite)
        FDockSite->GetScreenBounds(R);
    return R;
}

TPoint TPYXFormCustomDragger::DragMove(const TPoint& ANewPoint, const TPoint&)
{
    const TRect preview = CalculatePreviewBounds(ANewPoint);
    if (IsEmptyRect(preview))
        FDragImage->HideImage();
    else
        FDragImage->ShowAt(preview);
    return ANewPoint;
}

void TPYXFormCustomDragger::DragFinish(const TPoint& AP)
{
    TPYXToolbarZone zone;
    // Zone and site are looked up again at AP, in the same order as for the preview. With neither
    // there, the form is left as it is.
    if (SupportedZoneAt(AP, zone)) {
        if (TPYXFormPlacement* placement = FullPlacement(FForm))
            placement->MakeToolbar(zone);
    } else if (TWinControl* site = DockSiteAt(AP))
        FForm->DockToDockSite(site);
}

// --- floating forms ------------------------------------------------------------------

TPYXFormDragger::TPYXFormDragger(TPYXForm* AForm, Integer X, Integer Y)
    : TPYXFormCustomDragger(AForm, X, Y), FGluedForms(New<TPYXGluedForms>())
{
}

TPYXFormDragger::~TPYXFormDragger() { Free(FGluedForms); }

void TPYXFormDragger::DragStarted()
{
    TPYXFormPlacement* placement = FullPlacement(FForm);
    const Integer state = FForm->Placement()->GetState();
    if (placement && (state == PYXPlacementToolbar || state == PYXPlacementMaximized) && FForm->Width() > 0 &&
        FForm->Height() > 0) {
        // Back to the normal size with the grab point at the same place
        // relative to the form.
        const TPoint cursor = GetMouseCursorPos();
        // A maximized form 1600 wide, grabbed at X 800, with a normal width of 400 gives grab.X =
        // 800 * 400 / 1600 = 200, so its left edge lands 200 pixels left of the cursor. The size
        // check above keeps the divisors from being zero.
        const Integer w = RectWidth(placement->NormalBounds()), h = RectHeight(placement->NormalBounds());
        const TPoint grab{MulDiv(FGrabOffset.X, w, FForm->Width()), MulDiv(FGrabOffset.Y, h, FForm->Height())};
        // The factors are taken before Restore changes Width and Height. FGrabOffset must be
        // rescaled too, as DragMove derives its answer from it.
        const double sx = double(w) / FForm->Width(), sy = double(h) / FForm->Height();
        placement->Restore({cursor.X - grab.X, cursor.Y - grab.Y}, nullptr);
        FGrabOffset = {Integer(std::lround(FGrabOffset.X * sx)), Integer(std::lround(FGrabOffset.Y * sy))};
    }
    // Comes after the restore, so neighbours are judged by the bounds the move starts with. For
    // other forms the list stays empty and they move alone.
    if (FForm == SkinEngineManager()->GetMainForm())
        FGluedForms->Initialize(FForm);
}

TPoint TPYXFormDragger::CorrectDelta(TPYXForm* AForm, const TPoint& ADelta)
{
    const TRect body = AForm->GetMagnetRect();
    // P is the proposed top left corner of the body. The magnet calls adjust it in place, each
    // starting from the previous result, and its distance from the unmoved body is the corrected
    // delta.
    TPoint P{body.Left + ADelta.X, body.Top + ADelta.Y};
    const TSize size{RectWidth(body), RectHeight(body)};
    TPYXFormList* forms = SkinEngineManager()->Forms();
    for (Integer i = 0; i < forms->Count(); ++i) {
        TPYXForm* other = forms->GetItem(i);
        // The moved form and its glued ones move together: never against
        // each other.
        if (other == AForm || other == FForm || !other->CanMagnetToUs() || FGluedForms->Contains(other))
            continue;
        TPYXMagnet::MagnetToRect(P, size, other->GetMagnetRect());
    }
    TPYXMagnet::MagnetToScreenEdges(P, body);
    return {P.X - body.Left, P.Y - body.Top};
}

TPoint TPYXFormDragger::DragMove(const TPoint& ANewPoint, const TPoint& AOldPoint)
{
    TPYXFormCustomDragger::DragMove(ANewPoint, AOldPoint);
    TPoint delta{ANewPoint.X - AOldPoint.X, ANewPoint.Y - AOldPoint.Y};
    if (DockEngineFormMagnet) {
        delta = CorrectDelta(FForm, delta);
        // Each glued form starts from the delta corrected so far, so a snap by one member of the
        // group shifts the whole group.
        for (Integer i = 0; i < FGluedForms->Count(); ++i)
            delta = CorrectDelta(FGluedForms->GetItem(i)->Form, delta);
    }
    // The group shares one final delta, which keeps the glued forms touching.
    FGluedForms->Move(delta.X, delta.Y);
    MoveForm(FForm, delta.X, delta.Y);
    // Answers the point that matches the form's actual place, not the mouse, so movement swallowed
    // by a snap is not lost. With the left edge at 100 and a grab offset of 50 the answer is 150;
    // if a move to 153 snaps back to 100, the next one to 156 gives a delta of 6, not 3, and the
    // form can break free.
    return {FForm->Left() + FGrabOffset.X, FForm->Top() + FGrabOffset.Y};
}

// --- docked forms --------------------------------------------------------------------

TRect TPYXFormDraggerDocked::CalculatePreviewBounds(const TPoint& AP)
{
    const TRect R = TPYXFormCustomDragger::CalculatePreviewBounds(AP);
    if (!IsEmptyRect(R))
        return R;
    // Away from zones and sites the preview is the form's own size under the cursor. With AP at
    // (500, 300) and a grab offset of (20, 10) it starts at (480, 290).
    const TPoint at{AP.X - FGrabOffset.X, AP.Y - FGrabOffset.Y};
    return {at.X, at.Y, at.X + FForm->Width(), at.Y + FForm->Height()};
}

void TPYXFormDraggerDocked::DragFinish(const TPoint& AP)
{
    TPYXToolbarZone zone;
    if (SupportedZoneAt(AP, zone) || DockSiteAt(AP)) {
        TPYXFormCustomDragger::DragFinish(AP);
        return;
    }
    const TRect R = CalculatePreviewBounds(AP);
    FForm->SetParent(nullptr);
    FForm->SetBoundsRect(R);
}

// --- resizing ------------------------------------------------------------------------

TPYXFormResizeHelper::~TPYXFormResizeHelper() { Free(FOutline); }

void TPYXFormResizeHelper::SizingBegin(TPYXForm* AForm, Integer AZone, const TPoint& ACursor)
{
    // An outline left from a resize that was not finished is dropped before a new one starts.
    Free(FOutline);
    FOutline = nullptr;
    FForm = AForm;
    FTarget = AForm;
    // A docked form resizes its host when its parent is a skin form. FForm stays the form that
    // began the resize, because Sizing and SizingFinish are matched against it.
    if (AForm->IsDocked())
        if (auto* host = dynamic_cast<TPYXForm*>(AForm->Parent()))
            FTarget = host;
    FZone = AZone;
    FLastPoint = ACursor;
    TSizeConstraints* limits = FTarget->Constraints();
    FMinWidth = limits->MinWidth();
    FMinHeight = limits->MinHeight();
    FMaxWidth = limits->MaxWidth();
    FMaxHeight = limits->MaxHeight();
    FBounds = FTarget->BoundsRect();
    // FBounds includes the magnet margins, so the work area is grown by the same margins to let
    // the visible body meet its edge. With a right margin of 8 and a work area ending at 1920, the
    // window edge snaps at 1928. The area is that of the monitor where the resize began.
    FSnapArea = RectGrowByMargins(MonitorGetWorkareaAt(ACursor), FTarget->MagnetRectOffsets());
    FOutline = New<TPYXDragImage>(false, AForm->HandleAllocated() ? AForm->WindowHandle() : HWND(0));
    FOutline->ShowAt(RectShrinkByMargins(FBounds, FTarget->MagnetRectOffsets()));
}

Integer TPYXFormResizeHelper::CorrectDelta(Integer ADelta, Integer ASize, Integer AMin, Integer AMax,
                                           Integer AMovingEdge, Integer ASnapEdge, Integer ASign)
{
    const auto withinLimits = [&](Integer ASizeNow) {
        return ASizeNow >= AMin && (AMax <= 0 || ASizeNow <= AMax);
    };
    // ASign turns edge movement into growth: moving the left edge by +150 on a width of 300 asks
    // for 150. With a minimum of 200 the size is held at 200 and the delta becomes -1 * (200 -
    // 300) = 100.
    Integer size = ASize + ASign * ADelta;
    // A maximum of zero or less means no limit. The minimum is applied last, so it wins if the two
    // conflict.
    if (AMax > 0)
        size = std::min(size, AMax);
    size = std::max(size, AMin);
    Integer delta = ASign * (size - ASize);
    // A snap that would break a limit is not taken.
    if (DockEngineFormMagnet && std::abs(AMovingEdge + delta - ASnapEdge) <= TPYXMagnet::Distance &&
        withinLimits(ASize + ASign * (ASnapEdge - AMovingEdge)))
        delta = ASnapEdge - AMovingEdge;
    return delta;
}

bool TPYXFormResizeHelper::Sizing(TPYXForm* AForm, const TPoint& ACursor)
{
    if (!FForm || AForm != FForm)
        return false;
    Integer dx = ACursor.X - FLastPoint.X, dy = ACursor.Y - FLastPoint.Y;
    const Integer width = RectWidth(FBounds), height = RectHeight(FBounds);
    const bool bottom = FZone == PYXSizingBottom || FZone == PYXSizingBottomLeft || FZone == PYXSizingBottomRight;
    const bool right = FZone == PYXSizingRight || FZone == PYXSizingTopRight || FZone == PYXSizingBottomRight;
    const bool top = FZone == PYXSizingTop || FZone == PYXSizingTopLeft || FZone == PYXSizingTopRight;
    const bool left = FZone == PYXSizingLeft || FZone == PYXSizingTopLeft || FZone == PYXSizingBottomLeft;
    // The axes are handled separately, so a corner zone changes both, while a side zone zeroes the
    // delta of the other axis.
    if (bottom)
        dy = CorrectDelta(dy, height, FMinHeight, FMaxHeight, FBounds.Bottom, FSnapArea.Bottom, 1);
    else if (top)
        dy = CorrectDelta(dy, height, FMinHeight, FMaxHeight, FBounds.Top, FSnapArea.Top, -1);
    else
        dy = 0;
    if (right)
        dx = CorrectDelta(dx, width, FMinWidth, FMaxWidth, FBounds.Right, FSnapArea.Right, 1);
    else if (left)
        dx = CorrectDelta(dx, width, FMinWidth, FMaxWidth, FBounds.Left, FSnapArea.Left, -1);
    else
        dx = 0;
    if (right)
        FBounds.Right += dx;
    if (left)
        FBounds.Left += dx;
    if (bottom)
        FBounds.Bottom += dy;
    if (top)
        FBounds.Top += dy;
    if (FOutline)
        FOutline->ShowAt(RectShrinkByMargins(FBounds, FTarget->MagnetRectOffsets()));
    // Advances by the applied delta, not to the cursor. If the mouse runs 50 pixels past a limit
    // the edge stays put, and it moves again only after the mouse has come back those 50 pixels.
    FLastPoint = {FLastPoint.X + dx, FLastPoint.Y + dy};
    return true;
}

void TPYXFormResizeHelper::SizingFinish(TPYXForm* AForm)
{
    if (!FForm || AForm != FForm)
        return;
    // The bounds are set before the notification, so its receiver sees the final size. Active
    // still answers true during it, because FForm is cleared afterwards.
    FTarget->SetBoundsRect(FBounds);
    FTarget->Perform(PYX_WM_NOTIFY, PYXNotifyResizeFinished, 0);
    Free(FOutline);
    FOutline = nullptr;
    FForm = FTarget = nullptr;
}

TPYXFormResizeHelper* FormResizeHelper()
{
    if (!GResizeHelper)
        GResizeHelper = New<TPYXFormResizeHelper>();
    return GResizeHelper;
}

// --- the services --------------------------------------------------------------------

void PYXInstallDraggingServices(TPYXFormServices& AServices)
{
    AServices.CreateDragger = [](TPYXForm* AForm, Integer X, Integer Y) -> IPYXFormDragger* {
        // The class is chosen once, from the docked state when the dragger is created.
        if (AForm->IsDocked())
            return New<TPYXFormDraggerDocked>(AForm, X, Y);
        return New<TPYXFormDragger>(AForm, X, Y);
    };
    AServices.SizingBegin = [](TPYXForm* AForm, Integer AZone, const TPoint& P) {
        FormResizeHelper()->SizingBegin(AForm, AZone, P);
    };
    // Answers false with no helper, or when another form is being resized.
    AServices.SizingMove = [](TPYXForm* AForm, const TPoint& P) {
        return GResizeHelper && GResizeHelper->Sizing(AForm, P);
    };
    AServices.SizingEnd = [](TPYXForm* AForm) {
        if (GResizeHelper)
            GResizeHelper->SizingFinish(AForm);
    };
    AServices.IsAnyFormSizing = [] { return GResizeHelper && GResizeHelper->Active(); };
    AServices.ShowToolbarMenu = [](TPYXForm* AForm, const TPoint& P) { FormToolBarPopup()->PopupForForm(AForm, P); };
}

void PYXFreeDraggingServices()
{
    Free(GResizeHelper);
    // Cleared so that the slots, which stay installed, see no helper; a later resize makes a new
    // one.
    GResizeHelper = nullptr;
    FreeFormToolBarPopup();
}

} // namespace v3
