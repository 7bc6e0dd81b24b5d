/*
 * Implements skinned top-level forms that paint themselves into an off-screen alpha layer, and the
 * lists, fading and placement basics around them. Invalidations gather in an update region,
 * UpdateLayer paints that region into the layer, and the result goes to the screen either through
 * UpdateLayeredWindow or by copying it in WM_PAINT. Forms build master and child chains along
 * which visibility, alpha and pinned positions spread. Window messages and skin notifications are
 * turned into calls on the form's placement, which decides about bounds, toolbar mode and
 * maximizing. A skin change holds the layer lock from unload to load.
 */
#include "version3/SkinEngine/PYX.Scene.Forms.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/rtl/Geometry.h"
#include "platform/win/DesktopServices.h"
#include "platform/win/Input.h"
#include "platform/win/Layered.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Messages.h"
#include "platform/win/Painting.h"
#include "platform/win/SystemSettings.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Bridge/Bridge.SkinRuntime.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TPYXFormPersistent)
IMPLEMENT_CLASS(TPYXCustomFormPlacement)
IMPLEMENT_CLASS(TPYXFormList)
IMPLEMENT_CLASS(TPYXFormAnimation,
                [](TClassBuilder<TPYXFormAnimation>& c) { c.Implements<INUXMouseTracking>(); })
IMPLEMENT_CLASS(TPYXForm, [](TClassBuilder<TPYXForm>& c) { c.Implements<INUXCursorProvider, IPYXScene>(); })

namespace {

// Registered messages get their numbers at run time, so WndProc compares them with if statements
// ahead of its switch. The shell broadcasts TaskbarCreated when it makes a new taskbar, and
// toolbars then have to register again.
const UINT GTaskbarCreated = RegisterWindowMessage(u"TaskbarCreated");
const UINT GAppBarCallback = RegisterWindowMessage(u"WM_APPBARCALLBACK");

constexpr UINT WMSyncPaint = 0x0088;
constexpr Byte LayerMaskSensitivity = 128;
constexpr Cardinal SlideDuration = 300;
constexpr Cardinal FadeInterval = 10;

// The minimize/maximize animation switched off for the life of the scope.
class TWindowAnimationOff {
public:
    TWindowAnimationOff()
    {
        FSaved = SystemParametersInfo(SPI_GETANIMATION, sizeof(ANIMATIONINFO), &FInfo, 0) != 0;
        // The setting belongs to the whole system, so it is changed only if it could be read and
        // was on. The destructor tests the same two conditions, which leaves a user's disabled
        // animation as it was.
        if (FSaved && FInfo.iMinAnimate) {
            ANIMATIONINFO off;
            SystemParametersInfo(SPI_SETANIMATION, sizeof(ANIMATIONINFO), &off, 0);
        }
    }
    ~TWindowAnimationOff()
    {
        if (FSaved && FInfo.iMinAnimate)
            SystemParametersInfo(SPI_SETANIMATION, sizeof(ANIMATIONINFO), &FInfo, 0);
    }

private:
    ANIMATIONINFO FInfo;
    bool FSaved = false;
};

TPYXForm* TopOfMasterChain(TPYXForm* AForm)
{
    // Ends because SetMasterForm refuses links that would close a circle.
    while (AForm->MasterForm())
        AForm = AForm->MasterForm();
    return AForm;
}

// The form or one of its child forms, at any depth.
bool BelongsToForm(TPYXForm* AForm, HWND AWnd)
{
    if (!AWnd)
        return false;
    if (AForm->HandleAllocated() && (AWnd == AForm->WindowHandle() || IsChild(AForm->WindowHandle(), AWnd)))
        return true;
    for (Integer i = 0; i < AForm->ChildForms()->Count(); ++i)
        if (BelongsToForm(AForm->ChildForms()->GetItem(i), AWnd))
            return true;
    return false;
}

// The region's pixels of the layer become transparent black.
void ClearRegion(TNUXAlphaLayer* ALayer, HRGN ARegion)
{
    // The first call, without a buffer, only returns the size needed; the second fills the buffer
    // with a header followed by the region's rectangles.
    const DWORD size = GetRegionData(ARegion, 0, nullptr);
    if (size == 0)
        return;
    std::vector<Byte> data(size);
    auto* region = reinterpret_cast<RGNDATA*>(data.data());
    if (GetRegionData(ARegion, size, region) == 0)
        return;
    const auto* rects = reinterpret_cast<const RECT*>(region->Buffer);
    for (DWORD i = 0; i < region->rdh.nCount; ++i) {
        // Clipped to the layer, as the fill below writes straight into its pixels. A rectangle
        // from -5 to 20 on a layer 10 pixels wide clears columns 0 to 9, and one that lies wholly
        // outside is skipped.
        const Integer left = std::max<Integer>(rects[i].left, 0);
        const Integer right = std::min<Integer>(rects[i].right, ALayer->Width());
        if (left >= right)
            continue;
        for (Integer y = std::max<Integer>(rects[i].top, 0); y < std::min<Integer>(rects[i].bottom, ALayer->Height()); ++y)
            std::fill_n(ALayer->Bits() + size_t(y) * size_t(ALayer->Width()) + size_t(left), right - left, TRGBQuad{});
    }
}

} // namespace

TPYXFormServices& PYXFormServices()
{
    // One table shared by all forms, made on first use. Its entries are optional: the code here
    // tests each one before calling it, and CreatePlacement falls back to the plain placement
    // class.
    static TPYXFormServices services;
    return services;
}

// --- persistent objects and the placement ------------------------------------------------

TPYXCustomFormPlacement* TPYXFormPersistent::GetPlacement() const { return FForm->Placement(); }

Integer TPYXCustomFormPlacement::GetState()
{
    // Worked out on each call rather than stored. The order matters when several states hold at
    // once: a minimized window reports minimized even if its form is maximized or a toolbar, and
    // maximized wins over toolbar.
    TPYXForm* form = Form();
    if (form->HandleAllocated() && IsIconic(form->WindowHandle()))
        return PYXPlacementMinimized;
    if (form->WindowState() == wsMaximized)
        return PYXPlacementMaximized;
    return IsToolbar() ? PYXPlacementToolbar : PYXPlacementNormal;
}

bool TPYXCustomFormPlacement::CanBeMaximized()
{
    TPYXForm* form = Form();
    // Maximizing needs a form that sizes in both directions and has no upper limit on either; a
    // limit of 0 means none.
    return form->SizingMode() == (PYXSizingWidth | PYXSizingHeight) && !IsLocked() &&
           form->Constraints()->MaxWidth() == 0 && form->Constraints()->MaxHeight() == 0;
}

void TPYXCustomFormPlacement::Maximize()
{
    if (CanBeMaximized())
        Form()->SetWindowState(wsMaximized);
}

void TPYXCustomFormPlacement::Restore() { Form()->SetWindowState(wsNormal); }

void TPYXCustomFormPlacement::ApplyFixedBounds()
{
    if (!HasFixedBounds())
        return;
    // CalculateBounds corrects the rectangle in place, starting from the current bounds, so a
    // placement may change just the edges it cares about.
    TRect r = Form()->BoundsRect();
    CalculateBounds(r);
    Form()->SetBoundsRect(r);
}

// --- the form list ----------------------------------------------------------------------

TPYXForm* TPYXFormList::Find(std::u16string_view AName) const
{
    return static_cast<TPYXForm*>(TNUXComponentList::Find(AName));
}

TPYXForm* TPYXFormList::GetItem(Integer AIndex) const { return static_cast<TPYXForm*>(Items(AIndex)); }

void TPYXFormList::ConfigLoad(TNUXIniFile* AConfig)
{
    // Counting down, a form that drops off the list during its own load does not shift the ones
    // still to be visited.
    for (Integer i = Count() - 1; i >= 0; --i)
        GetItem(i)->ConfigLoad(AConfig, GetItem(i)->Name());
}

void TPYXFormList::ConfigSave(TNUXIniFile* AConfig)
{
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->ConfigSave(AConfig, GetItem(i)->Name());
}

void TPYXFormList::ChangeVisibilityOfPinnedForms(bool AValue)
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Placement()->IsPinnedToMaster())
            GetItem(i)->SetUserVisible(AValue);
}

void TPYXFormList::DockToMasterDockSite()
{
    for (Integer i = Count() - 1; i >= 0; --i)
        GetItem(i)->DockToMasterDockSite();
}

void TPYXFormList::UpdateAlphaBlendValue()
{
    for (Integer i = 0; i < Count(); ++i)
        if (TPYXForm* master = GetItem(i)->MasterForm())
            GetItem(i)->SetAlphaBlendValue(master->AlphaBlendValue());
}

void TPYXFormList::UpdatePositionOfPinnedToMasterForms()
{
    for (Integer i = 0; i < Count(); ++i)
        if (GetItem(i)->Placement()->IsPinnedToMaster())
            GetItem(i)->Placement()->ApplyFixedBounds();
}

void TPYXFormList::UpdateVisibilityState()
{
    for (Integer i = 0; i < Count(); ++i)
        GetItem(i)->UpdateVisibilityState();
}

void TPYXFormList::Notify(void* AItem, TListNotification AAction)
{
    // The base handles the change first, and the listener is told afterwards.
    TNUXComponentList::Notify(AItem, AAction);
    if (OnChange)
        OnChange(this);
}

// --- fading -----------------------------------------------------------------------------

TPYXFormAnimation::TPYXFormAnimation(TPYXForm* AForm)
    : TPYXFormPersistent(AForm), FAppActive(Application && Application->Active())
{
}

TPYXFormAnimation::~TPYXFormAnimation()
{
    // The timer goes first, so no tick can reach an animation that is being torn down; after that
    // the mouse tracking loses its reference.
    FreeAndNil(FTimer);
    MouseTrackingRemove(this);
}

Byte TPYXFormAnimation::GetTargetValue()
{
    TPYXManager* manager = SkinEngineManager();
    // An active application or a hovering mouse gives full opacity if the matching option is on.
    // Otherwise the percentage is spread over 15 to 255, so that a form never fades out
    // completely: 0 percent gives 15, 50 gives 135 and 100 gives 255. Capping at 100 keeps the
    // result within a byte.
    const TPYXAlphaBlendBehavior behavior = manager->AlphaBlendBehavior();
    if ((behavior.Contains(aboDisableIfActive) && FAppActive) || (behavior.Contains(aboDisableIfHover) && FMouseAtControl))
        return 255;
    return Byte(240 * Integer(std::min<Byte>(manager->AlphaBlendPercent(), 100)) / 100 + 15);
}

void TPYXFormAnimation::Update() { AnimateTo(GetTargetValue()); }

void TPYXFormAnimation::AnimateTo(Byte ATarget)
{
    // A running fade is stopped before the comparison, so a request for the value already shown
    // also ends a fade that was heading elsewhere.
    if (FTimer)
        FTimer->SetEnabled(false);
    if (ATarget == Form()->AlphaBlendValue())
        return;
    FProgress = 0;
    // Starts from the alpha shown now, not from the old target, so a fade that is reversed halfway
    // goes on without a jump.
    FStartValue = Form()->AlphaBlendValue();
    FTargetValue = ATarget;
    // Ten steps at an interval of 10 ms make a fade of roughly a tenth of a second. From 255 to
    // 135 the first tick gives 0.9 * 255 + 0.1 * 135 = 243.
    FStep = 0.1;
    if (!SkinEngineManager()->AlphaBlendBehavior().Contains(aboAnimation)) {
        Form()->SetAlphaBlendValue(ATarget);
        return;
    }
    if (!FTimer)
        FTimer = TNUXTimer::CreateEx(FadeInterval, TNotifyEvent(this, &TPYXFormAnimation::TimerTick), false);
    FTimer->SetEnabled(true);
}

void TPYXFormAnimation::TimerTick(TObject*)
{
    FProgress += FStep;
    if (FProgress < 1) {
        Form()->SetAlphaBlendValue(Byte(std::lround((1 - FProgress) * FStartValue + FProgress * FTargetValue)));
        return;
    }
    FTimer->SetEnabled(false);
    // Sets the exact target at the end, whatever rounding the steps brought.
    Form()->SetAlphaBlendValue(FTargetValue);
}

void TPYXFormAnimation::ActivateApp(bool AActive)
{
    FAppActive = AActive;
    Update();
}

void TPYXFormAnimation::Hover()
{
    // Hover may be called for every mouse move, so the animation registers with the tracking just
    // once, and the fade starts only when the mouse was not already inside.
    if (!GetMouseTracking()->Contains(this))
        GetMouseTracking()->Add(this);
    if (!FMouseAtControl)
        MouseEnter();
}

bool TPYXFormAnimation::IsMouseAtControl()
{
    // A captured mouse counts as being at the capturing window, wherever the cursor is. Child
    // forms count as part of this form, so moving from a form to its child does not start a fade.
    HWND capture = GetCapture();
    return BelongsToForm(Form(), capture ? capture : WindowFromCursor());
}

void TPYXFormAnimation::MouseEnter()
{
    FMouseAtControl = true;
    Update();
}

void TPYXFormAnimation::MouseLeave()
{
    FMouseAtControl = false;
    Update();
}

// --- the form ---------------------------------------------------------------------------

TPYXForm::TPYXForm(TComponent* AOwner, Integer Dummy) : TNUXForm(AOwner, Dummy)
{
    // The layer starts at 0 by 0, so the first UpdateLayer with a real client area finds a
    // different size and paints everything.
    FLayer = New<TNUXAlphaLayer>(0, 0);
    FUpdateRegion = New<TNUXRegion>();
    FChildForms = New<TPYXFormList>();
    FAnimation = New<TPYXFormAnimation>(this);
    SetBorderStyle(bsNone);
    SetPosition(poDesigned);
    SetAutoScroll(false);
    SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize});
    SetDefaultMonitor(dmDesktop);
    SkinEngineManager()->Forms()->Add(this);
}

TPYXForm::~TPYXForm()
{
    // Leaves the master's child list while this form is still intact. SetMasterForm returns early
    // for a form being destroyed, so no window is recreated and no placement is applied here.
    SetMasterForm(nullptr);
    ReleaseDragger();
    SkinEngineManager()->Forms()->Remove(this);
    SkinEngineManager()->ToolbarForms()->Remove(this);
    Free(FAnimation);
    FAnimation = nullptr;
    // The children's links are cleared directly. SetMasterForm would remove each child from the
    // very list being walked and could recreate its window.
    for (Integer i = FChildForms->Count() - 1; i >= 0; --i)
        FChildForms->GetItem(i)->FMasterForm = nullptr;
    Free(FChildForms);
    FChildForms = nullptr;
    // The window must go while FPlacement still exists, because DestroyWindowHandle releases the
    // toolbar through it. Left to the base destructor, the call would no longer reach this class's
    // override.
    DestroyHandle();
    Free(FPlacement);
    FPlacement = nullptr;
    Free(FUpdateRegion);
    Free(FLayer);
}

TPYXCustomFormPlacement* TPYXForm::CreatePlacement()
{
    if (auto factory = PYXFormServices().CreatePlacement)
        return factory(this);
    return New<TPYXCustomFormPlacement>(this);
}

void TPYXForm::BeforeCreate()
{
    TNUXForm::BeforeCreate();
    // Made here rather than in the constructor so that a subclass's own
    // placement is the one made.
    FPlacement = CreatePlacement();
}

void TPYXForm::AfterConstruction()
{
    TNUXForm::AfterConstruction();
    if (TWinControl* container = TPYXDesignHelper::ContainerGet())
        SetParent(container);
    UpdateVisibilityState();
}

// --- visibility ------------------------------------------------------------------------

bool TPYXForm::GetVisibilityState()
{
    // With the skin loaded, or when docked, the user's choice comes first: a form the user hid
    // stays hidden. A toolbar, a docked form or one without a master is then shown, and any other
    // follows its master. While a skin loads, a floating form without a master is hidden.
    if (!FSkinLoading || IsDocked()) {
        if (!FUserVisible)
            return false;
        if (FPlacement->IsToolbar() || IsDocked() || !FMasterForm)
            return true;
        return FMasterForm->Visible();
    }
    return FMasterForm && FMasterForm->Visible();
}

void TPYXForm::UpdateVisibilityState()
{
    if (!GetIsDestroying())
        SetVisible(GetVisibilityState());
}

void TPYXForm::SetUserVisible(bool AValue)
{
    if (AValue == FUserVisible)
        return;
    // The flag marks the time in which UserVisibleChanged runs, and it is lowered on both ways
    // out, so an exception cannot leave it raised.
    FChangingUserVisible = true;
    try {
        FUserVisible = AValue;
        UserVisibleChanged();
    } catch (...) {
        FChangingUserVisible = false;
        throw;
    }
    FChangingUserVisible = false;
}

void TPYXForm::Show()
{
    SetUserVisible(true);
    if (HandleAllocated() && Visible())
        BringToFront();
}

void TPYXForm::SetVisible(bool AValue)
{
    if (AValue == Visible())
        return;
    // Runs on success and on failure alike, so the manager and the child forms learn of the
    // outcome even if the change broke off halfway. Child forms come last because their state
    // depends on this form's Visible.
    auto finish = [this, AValue] {
        SkinEngineManager()->NotifyVisibilityChanged(this);
        if (AValue && FPlacement->IsToolbar() && HandleAllocated())
            SetForegroundWindow(WindowHandle());
        FChildForms->UpdateVisibilityState();
    };
    // The system's own minimize and maximize animation stays off until this method returns, so
    // that it does not play on top of the slide.
    TWindowAnimationOff animationOff;
    try {
        const Integer state = FPlacement->GetState();
        if (state == PYXPlacementToolbar || state == PYXPlacementMaximized)
            FChildForms->ChangeVisibilityOfPinnedForms(false);
        Integer direction = 0;
        if (!GetIsDestroying() && FPlacement->GetShowHideAnimation(direction)) {
            // Sent ahead of the slide because its handler paints the whole layer when showing, so
            // the slide has content to move. The base's SetVisible follows when the slide has
            // already shown or hidden the window.
            Perform(CM_VISIBLECHANGED, WPARAM(AValue), 0);
            Slide(AValue, direction, SlideDuration);
        }
        TNUXForm::SetVisible(AValue);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// --- the slide -------------------------------------------------------------------------

void TPYXForm::ApplySlideProgress(bool AShow, Integer ADirection, double AProgress)
{
    // Directions 0 and 1 move sideways, 2 and 3 up or down; 0 and 2 push the content towards
    // larger coordinates. A form 200 high shown in direction 3 starts at offset -200, stands at
    // -50 when 75 percent are done and ends at 0. Hiding runs the same path backwards.
    const bool vertical = ADirection == 2 || ADirection == 3;
    const Integer size = vertical ? Height() : Width();
    const Integer sign = (ADirection == 0 || ADirection == 2) ? 1 : -1;
    const double hidden = double(size) * sign;
    const double from = AShow ? hidden : 0;
    const double to = AShow ? 0 : hidden;
    const double p = AProgress / 100;
    const Integer offset = Integer(std::lround((1 - p) * from + p * to));
    SetContentOffset(vertical ? TPoint{0, offset} : TPoint{offset, 0});
}

void TPYXForm::Slide(bool AShow, Integer ADirection, Cardinal ADuration)
{
    // The starting offset is set before the window appears; otherwise a form being shown would
    // flash at its final place first.
    ApplySlideProgress(AShow, ADirection, 0);
    try {
        if (AShow && HandleAllocated() && !IsWindowVisible(WindowHandle())) {
            ShowWindow(WindowHandle(), SW_SHOW);
            UpdateLayer(true);
        }
        // Runs without sleeping or handling messages: the window moves in
        // step with the clock alone.
        if (ADuration > 0 && IsLayered()) {
            const UInt64 start = TimerClock();
            const UInt64 end = start + ADuration;
            UInt64 now;
            do {
                // Capping the clock at the end time makes the last frame land exactly on t = 1,
                // which also ends the loop.
                now = std::min(TimerClock(), end);
                const double t = double(now - start) / ADuration;
                // Fast at first, then slowing down: halfway through the time t is 0.5 and the
                // progress is already 100 * (1 - 0.25) = 75.
                ApplySlideProgress(AShow, ADirection, 100 * (1 - (t - 1) * (t - 1)));
            } while (now != end);
        }
    } catch (...) {
        ApplySlideProgress(AShow, ADirection, 100);
        if (!AShow && HandleAllocated())
            ShowWindow(WindowHandle(), SW_HIDE);
        SetContentOffset({0, 0});
        throw;
    }
    ApplySlideProgress(AShow, ADirection, 100);
    // Hidden before the offset goes back to zero, or the content would reappear in place for a
    // moment after sliding out.
    if (!AShow && HandleAllocated())
        ShowWindow(WindowHandle(), SW_HIDE);
    SetContentOffset({0, 0});
}

// --- master and children ---------------------------------------------------------------

bool TPYXForm::CanBeMasterForm(TPYXForm* AForm)
{
    // Climbs from the candidate to the top of its chain. Finding this form there, or as the
    // candidate itself, would close a circle and make the walks over masters and children endless.
    // Null passes, so a master can always be removed.
    for (TPYXForm* form = AForm; form; form = form->FMasterForm)
        if (form == this)
            return false;
    return true;
}

void TPYXForm::SetMasterForm(TPYXForm* AForm)
{
    if (AForm == FMasterForm || !CanBeMasterForm(AForm))
        return;
    // The old link is undone fully, in both the child list and the free notification, before the
    // new one is made, so the form is never in two masters' lists.
    if (FMasterForm) {
        FMasterForm->FChildForms->Remove(this);
        FMasterForm->RemoveFreeNotification(this);
    }
    FMasterForm = AForm;
    if (FMasterForm) {
        FMasterForm->FChildForms->Add(this);
        FMasterForm->FreeNotification(this);
    }
    if (GetIsDestroying())
        return;
    // The master's window becomes the owner of this one in CreateParams, so a new master takes
    // effect only in a new window.
    if (HandleAllocated())
        RecreateWnd();
    FPlacement->ApplyFixedBounds();
    if (FMasterForm)
        SetAlphaBlendValue(FMasterForm->AlphaBlendValue());
    UpdateVisibilityState();
}

void TPYXForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXForm::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMasterForm)
        FMasterForm = nullptr;
}

// One animation serves the whole chain: the topmost form fades, and SetAlphaBlendValue hands each
// value down to the children.
TPYXFormAnimation* TPYXForm::GetAnimation() { return TopOfMasterChain(this)->FAnimation; }

bool TPYXForm::CanMagnetToUs()
{
    return !IsDocked() && !FPlacement->IsPinnedToMaster() && Visible() &&
           FPlacement->GetState() == PYXPlacementNormal;
}

// Lying on the design container does not count as docked, although the form has a parent there.
bool TPYXForm::IsDocked() { return Parent() && Parent() != TPYXDesignHelper::ContainerGet(); }

bool TPYXForm::IsInDesignContainer()
{
    TWinControl* container = TPYXDesignHelper::ContainerGet();
    if (!container)
        return false;
    TWinControl* parent = Parent();
    // Climbs through forms docked into other forms, so a nested form is recognized as well.
    while (auto* form = dynamic_cast<TPYXForm*>(parent))
        parent = form->Parent();
    return parent == container;
}

TRect TPYXForm::GetContentRect()
{
    return RectShrinkByMargins(ClientRect(), FMagnetRectOffsets);
}

TRect TPYXForm::GetMagnetRect()
{
    return RectShrinkByMargins(BoundsRect(), FMagnetRectOffsets);
}

bool TPYXForm::IsStayOnTop() { return TNUXForm::IsStayOnTop() || FPlacement->IsToolbar(); }

// --- docking ---------------------------------------------------------------------------

void TPYXForm::ManualFloat()
{
    // Cursor and size are read before the parent changes. The form keeps the size it had while
    // docked, and its top-left corner goes to the cursor.
    const TPoint cursor = MouseCursorPos();
    const TSize size{Width(), Height()};
    // Undocked while designing, a form goes back onto the design desktop:
    // floating, it would stand outside the editor.
    TWinControl* container = IsInDesignContainer() ? TPYXDesignHelper::ContainerGet() : nullptr;
    SetParent(container);
    const TPoint at = container ? container->ScreenToClient(cursor) : cursor;
    SetBounds(at.X, at.Y, size.cx, size.cy);
}

void TPYXForm::DockToMasterDockSite()
{
    TWinControl* site = nullptr;
    if (SkinEngineManager()->FindDockSite(this, site) && site)
        DockToDockSite(site);
}

void TPYXForm::DockToDockSite(TWinControl* ASite)
{
    // A maximized form returns to its normal state before it becomes a child of the site.
    FPlacement->Restore();
    SetParent(ASite);
}

void TPYXForm::UndockFromMasterDockSite()
{
    if (IsDocked())
        ManualFloat();
}

bool TPYXForm::HasDockSitesForFloatChildren()
{
    for (Integer i = 0; i < FChildForms->Count(); ++i) {
        TPYXForm* child = FChildForms->GetItem(i);
        TWinControl* site = nullptr;
        if (!child->IsDocked() && child->UserVisible() && GetDockSite(child, site))
            return true;
    }
    return false;
}

void TPYXForm::SwitchToForm()
{
    if (!HandleAllocated())
        return;
    // The steps build on each other: a minimized window is restored, a toolbar hidden by the user
    // is made visible again, and only then is the window brought to the foreground.
    if (IsIconic(WindowHandle()))
        ShowWindow(WindowHandle(), SW_RESTORE);
    if (FPlacement->IsToolbar())
        Show();
    ForceForegroundWindow(WindowHandle());
}

bool TPYXForm::CanShowToolbarMenu(const TPoint& P)
{
    if (IsDocked() || FPlacement->GetSupportedToolbarPositions(true) == 0)
        return false;
    // The menu is offered on bare form area or over a windowed control; any other control under
    // the point rules it out.
    TControl* control = ControlAtPos(P, false, false);
    return !control || dynamic_cast<TWinControl*>(control);
}

void TPYXForm::UpdateBorderIcons()
{
    TBorderIcons icons{biSystemMenu};
    if (FPlacement->CanBeMaximized())
        icons.Include(biMaximize);
    if (Application && Application->MainForm() == this && !FPlacement->IsToolbar())
        icons.Include(biMinimize);
    SetBorderIcons(icons);
}

Byte TPYXForm::SizingMode()
{
    // A docked form takes the mode of the form it sits in, and a nested host asks its own host in
    // turn.
    if (IsDocked())
        if (auto* host = dynamic_cast<TPYXForm*>(Parent()))
            return host->SizingMode();
    return FSizingMode;
}

void TPYXForm::SetSizingMode(Byte AValue)
{
    FSizingMode = AValue;
    UpdateBorderIcons();
}

void TPYXForm::ConfigLoad(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    FPlacement->ConfigLoad(AConfig, ASection);
}

void TPYXForm::ConfigSave(TNUXIniFile* AConfig, const UnicodeString& ASection)
{
    FPlacement->ConfigSave(AConfig, ASection);
}

// --- alpha and offset ------------------------------------------------------------------

void TPYXForm::SetAlphaBlendValue(Byte AValue)
{
    if (AValue == FAlphaBlendValue)
        return;
    FAlphaBlendValue = AValue;
    // Children take the value first, each passing it further down, and an equal value ends the
    // walk. Alpha is only a blend parameter of the push, so nothing has to be repainted.
    for (Integer i = 0; i < FChildForms->Count(); ++i)
        FChildForms->GetItem(i)->SetAlphaBlendValue(AValue);
    PushLayer();
}

void TPYXForm::SetContentOffset(const TPoint& AValue)
{
    if (AValue == FContentOffset)
        return;
    FContentOffset = AValue;
    UpdateLayer(true);
}

// --- the layer -------------------------------------------------------------------------

void TPYXForm::UpdateLayer(bool AFull)
{
    // A layered form that is docked has no window bitmap of its own to fill; InvalidateRect passes
    // its changes on to the host instead.
    if (FSkinLoading || (IsDocked() && IsLayered()))
        return;
    // Painting can trigger further pushes; under the lock they come down to the single one made
    // when it is released.
    LockLayer();
    try {
        const TRect client = ClientRect();
        const bool resized = FLayer->Width() != client.Width() || FLayer->Height() != client.Height();
        if (resized) {
            // Cleared once here; the update region below is all of it.
            FLayer->ResizeForOverwrite(client.Width(), client.Height());
            FLayer->Reset();
            AFull = true;
        }
        if (AFull)
            FUpdateRegion->Combine(client, rcmOr);
        const TRect dirty = FUpdateRegion->GetBoundsRect();
        if (!FUpdateRegion->GetIsEmpty() && FLayer->Handle()) {
            HDC dc = FLayer->Handle();
            const int saved = SaveDC(dc);
            SelectClipRgn(dc, FUpdateRegion->Handle());
            // Painting blends over what is there, so translucent parts would grow denser with
            // every repaint unless the old pixels are wiped. After a resize the layer is already
            // empty.
            if (!resized)
                ClearRegion(FLayer, FUpdateRegion->Handle());
            // A negative origin moves the drawing the other way: with an offset of 50 down,
            // logical row 0 lands on device row 50. The clip region selected above is in device
            // units and so stays put.
            SetWindowOrgEx(dc, -FContentOffset.X, -FContentOffset.Y, nullptr);
            PaintWindow(dc);
            RestoreDC(dc, saved);
            // Only a paint that covered the whole client area counts. The window style, blur and
            // region are brought up to date here, when the layer holds a complete picture.
            if (dirty.Left <= 0 && dirty.Top <= 0 && dirty.Right >= client.Width() && dirty.Bottom >= client.Height()) {
                ++FWholeLayerPaints;
                UpdateLayerState();
            }
        }
    } catch (...) {
        FUpdateRegion->Reset();
        UnlockLayer();
        throw;
    }
    FUpdateRegion->Reset();
    UnlockLayer();
}

void TPYXForm::UnlockLayer()
{
    // A surplus unlock is ignored, so the count never goes below zero. The push happens when the
    // outermost lock is released.
    if (FLayerLockCount > 0 && --FLayerLockCount == 0)
        PushLayer();
}

void TPYXForm::PushLayer()
{
    if (FLayerLockCount != 0 || !IsLayered() || IsDocked() || !HandleAllocated() || IsIconic(WindowHandle()) ||
        !FLayer->Handle())
        return;
    HWND wnd = WindowHandle();
    // UpdateLayeredWindow works only on a window that carries the style. UpdateLayerState adds it
    // after the first whole paint, so until then nothing is pushed.
    if (!(GetWindowLongPtr(wnd, GWL_EXSTYLE) & WS_EX_LAYERED))
        return;
    // Position, size and pixels go over in one call, so the window does not show a new place with
    // an old picture.
    const TRect bounds = BoundsRect();
    const POINT position{bounds.Left, bounds.Top};
    const SIZE size{bounds.Width(), bounds.Height()};
    const POINT source{0, 0};
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, FAlphaBlendValue, AC_SRC_ALPHA};
    UpdateLayeredWindow(wnd, 0, &position, &size, FLayer->Handle(), &source, 0, &blend, ULW_ALPHA);
}

void TPYXForm::UpdateLayerState()
{
    if (!HandleAllocated())
        return;
    HWND wnd = WindowHandle();
    const LONG_PTR exStyle = GetWindowLongPtr(wnd, GWL_EXSTYLE);
    const bool layered = IsLayered() && !IsDocked();
    // Written only when it differs, as clearing and setting the style again would drop the layered
    // content and ask for another push.
    if (bool(exStyle & WS_EX_LAYERED) != layered)
        SetWindowLongPtr(wnd, GWL_EXSTYLE, layered ? exStyle | WS_EX_LAYERED : exStyle & ~LONG_PTR(WS_EX_LAYERED));
    UpdateBlurBehind();
    UpdateWindowRegion();
}

void TPYXForm::UpdateBlurBehind()
{
    DWM_BLURBEHIND blur;
    blur.dwFlags = DWM_BB_ENABLE;
    blur.fEnable = SkinEngineManager()->IsBlurActive();
    DwmEnableBlurBehindWindow(WindowHandle(), &blur);
}

void TPYXForm::UpdateWindowRegion()
{
    if (!HandleAllocated())
        return;
    // Layered windows get their shape from the alpha channel and docked ones from their host, so
    // an earlier region is removed. FRegionSet remembers whether there is one, which avoids a
    // needless redraw.
    if (IsLayered() || IsDocked() || FLayer->GetEmpty()) {
        if (FRegionSet)
            SetWindowRgn(WindowHandle(), 0, true);
        FRegionSet = false;
        return;
    }
    // The window owns the region from here on, so it must not be deleted here.
    SetWindowRgn(WindowHandle(), TPYXMaskHelper::CreateLayerMask(FLayer, LayerMaskSensitivity), true);
    FRegionSet = true;
}

void TPYXForm::PaintWindow(HDC DC)
{
    const int saved = SaveDC(DC);
    if (FPlacement->IsPinnedToMaster()) {
        // Moved against the content offset so that the cut-out stays still while the content
        // slides. With an offset of -50 a top of 10 becomes logical row 60, which is drawn at row
        // 10 again.
        const TRect hidden = RectOffset(FPlacement->PinnedVisibleMasterRect(), -FContentOffset.X, -FContentOffset.Y);
        ExcludeClipRect(DC, hidden.Left, hidden.Top, hidden.Right, hidden.Bottom);
    }
    if (WindowState() == wsMaximized) {
        const TRect content = GetContentRect();
        IntersectClipRect(DC, content.Left, content.Top, content.Right, content.Bottom);
    }
    TNUXForm::PaintWindow(DC);
    RestoreDC(DC, saved);
}

void TPYXForm::InvalidateRect(const TRect& R, bool AImmediate)
{
    if (!HandleAllocated())
        return;
    const RECT rect{R.Left, R.Top, R.Right, R.Bottom};
    if (IsLayered()) {
        if (IsDocked()) {
            if (auto* host = dynamic_cast<TPYXForm*>(Parent())) {
                // Translated into the host's coordinates: for a form at 30,20 the rectangle
                // 0,0,10,10 becomes 30,20,40,30. Hosts that are docked themselves pass it on in
                // the same way.
                host->InvalidateRect(RectOffset(R, Left(), Top()), AImmediate);
            }
            return;
        }
        // The region is kept even when painting waits, so the next UpdateLayer(false) paints all
        // that has gathered. A window not yet visible always leaves it to the paint message.
        FUpdateRegion->Combine(R, rcmOr);
        if (AImmediate && IsWindowVisible(WindowHandle()))
            UpdateLayer(false);
        else
            ::InvalidateRect(WindowHandle(), &rect, false);
        return;
    }
    FUpdateRegion->Combine(R, rcmOr);
    ::InvalidateRect(WindowHandle(), &rect, false);
    if (AImmediate)
        UpdateWindow(WindowHandle());
}

void TPYXForm::Invalidate() { InvalidateRect(ClientRect(), false); }

// The empty rectangle adds nothing to the update region; the call only makes what has gathered
// there appear now.
void TPYXForm::Update() { InvalidateRect(TRect{0, 0, 0, 0}, true); }

TRect TPYXForm::ClientRect() const
{
    TRect r = TNUXForm::ClientRect();
    if (WindowState() != wsMaximized)
        return r;
    // A maximized window hangs over the monitor by its frame width, so that much is taken off.
    // With a frame of 8 and no border, a client width of 1936 shrinks to columns 8 to 1928. The
    // magnet offsets are then added because GetContentRect takes them off again, which leaves the
    // content exactly on the inset rectangle.
    const Integer border = (Width() - r.Width()) / 2;
    const Integer inset = GetSystemMetrics(SM_CXFRAME) - border;
    return RectGrowByMargins(RectInflate(r, -inset, -inset), FMagnetRectOffsets);
}

void TPYXForm::PaintMessage(TMessage& Message)
{
    // A device context passed in the message is painted directly, without going through the layer.
    if (Message.WParam) {
        PaintWindow(HDC(Message.WParam));
        return;
    }
    PAINTSTRUCT ps;
    // Needed even for a layered window that copies nothing: without BeginPaint and EndPaint the
    // area stays invalid and WM_PAINT would keep coming.
    HDC dc = BeginPaint(WindowHandle(), &ps);
    UpdateLayer(false);
    if (!IsLayered())
        FLayer->DrawCopy(dc, TPoint{0, 0});
    EndPaint(WindowHandle(), &ps);
}

// --- window ----------------------------------------------------------------------------

void TPYXForm::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    // The system's sizing border is not wanted, as GetSizingZone and the mouse handlers do the
    // resizing.
    Params.Style &= ~DWORD(WS_THICKFRAME);
    if (IsDocked())
        Params.Style &= ~DWORD(WS_CAPTION);
    if (Parent() || ParentWindow())
        return; // a child window of its parent, as on the design desktop
    Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
    // For a popup this is the owner, not a parent: the system keeps the form above its master and
    // hides it when the master is minimized.
    if (FMasterForm && FMasterForm->HandleAllocated())
        Params.WndParent = FMasterForm->WindowHandle();
}

void TPYXForm::CreateWnd()
{
    TNUXForm::CreateWnd();
    UpdateBorderIcons();
}

void TPYXForm::DestroyWindowHandle()
{
    // The toolbar is released while its window still exists.
    FPlacement->ToolbarRelease();
    TNUXForm::DestroyWindowHandle();
}

void TPYXForm::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    // The toolbar role ends before the form changes its parent.
    FPlacement->ToolbarRelease();
    TNUXForm::SetParent(AParent);
    if (!GetIsDestroying()) {
        SkinEngineManager()->SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyAfterLoad, 0, false);
        // An empty layer never matches the client size, so the next UpdateLayer repaints
        // everything under the new parent.
        FLayer->Resize(0, 0);
        Invalidate();
    }
    UpdateVisibilityState();
}

void TPYXForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    TNUXForm::SetBounds(ALeft, ATop, AWidth, AHeight);
    // FPlacement is null until BeforeCreate, and bounds may be set before that. Anchors are stored
    // only while the user drags or sizes, so bounds set by the program do not replace the place
    // the user chose.
    if (FPlacement && (FDragger || (PYXFormServices().IsAnyFormSizing && PYXFormServices().IsAnyFormSizing())))
        FPlacement->StoreAnchors();
}

// --- sizing zones and the mouse --------------------------------------------------------

Integer TPYXForm::GetSizingZone(Integer X, Integer Y)
{
    if (!FPlacement->CanResize())
        return PYXSizingNone;
    TRect frame = GetContentRect();
    if (IsDocked())
        if (auto* host = dynamic_cast<TPYXForm*>(Parent())) {
            // Docked, the form resizes by its host's edges, which are expressed here in this
            // form's coordinates.
            frame = RectOffset(host->GetContentRect(), -Left(), -Top());
        }
    if (X < frame.Left || X >= frame.Right || Y < frame.Top || Y >= frame.Bottom)
        return PYXSizingNone;
    const Integer w = FSizingHitTestAreaWidth;
    // With a frame of 200 by 100 and a width of 5, the inner rectangle is 5,5 to 195,95. The point
    // 2,97 is first found to be left, and the vertical test then turns that into bottom left. If
    // only one direction may be sized, the other test is skipped and no corner results.
    const TRect inner{frame.Left + w, frame.Top + w, frame.Right - w, frame.Bottom - w};
    const Byte mode = SizingMode();
    Integer zone = PYXSizingNone;
    if (mode & PYXSizingWidth) {
        if (X < inner.Left)
            zone = PYXSizingLeft;
        else if (X > inner.Right)
            zone = PYXSizingRight;
    }
    if (mode & PYXSizingHeight) {
        if (Y >= inner.Bottom)
            zone = zone == PYXSizingRight ? PYXSizingBottomRight
                   : zone == PYXSizingLeft ? PYXSizingBottomLeft
                                           : PYXSizingBottom;
        else if (Y <= inner.Top)
            zone = zone == PYXSizingRight ? PYXSizingTopRight : zone == PYXSizingLeft ? PYXSizingTopLeft : PYXSizingTop;
    }
    if (w <= 0)
        return PYXSizingNone;
    if (FPlacement->IsToolbar()) {
        // Only the edge facing away from the screen edge resizes.
        static constexpr Integer facing[4] = {PYXSizingRight, PYXSizingLeft, PYXSizingBottom, PYXSizingTop};
        const Integer side = FPlacement->ToolbarSide();
        // The zone must match the one facing edge exactly, so corners give no zone for a toolbar
        // either.
        return (side >= 0 && side < 4 && zone == facing[side]) ? zone : PYXSizingNone;
    }
    return zone;
}

TCursor TPYXForm::GetCursor(const TPoint& P)
{
    if (PYXFormServices().IsAnyFormSizing && PYXFormServices().IsAnyFormSizing())
        return crDefault;
    switch (GetSizingZone(P.X, P.Y)) {
    case PYXSizingBottom:
    case PYXSizingTop:
        return crSizeNS;
    case PYXSizingLeft:
    case PYXSizingRight:
        return crSizeWE;
    case PYXSizingTopLeft:
    case PYXSizingBottomRight:
        return crSizeNWSE;
    case PYXSizingTopRight:
    case PYXSizingBottomLeft:
        return crSizeNESW;
    default:
        return crDefault;
    }
}

bool TPYXForm::CreateDragger(Integer X, Integer Y, TComPtr<IPYXFormDragger>& ADragger)
{
    ADragger = nullptr;
    // A pinned form goes where its master goes. One docked into a form can be dragged only while
    // that host is in its normal state, not as a toolbar, maximized or minimized.
    if (FPlacement->IsPinnedToMaster())
        return false;
    if (IsDocked())
        if (auto* host = dynamic_cast<TPYXForm*>(Parent()))
            if (host->Placement()->GetState() != PYXPlacementNormal)
                return false;
    if (auto factory = PYXFormServices().CreateDragger)
        ADragger = factory(this, X, Y);
    return ADragger != nullptr;
}

void TPYXForm::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXForm::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl) || Shift.Contains(ssDouble))
        return;
    // A dragger left from an earlier press, whose release never arrived, is dropped before a new
    // action begins.
    ReleaseDragger();
    // Sizing is tried before moving, since the sizing zones lie inside the content rectangle that
    // also starts a move.
    const Integer zone = GetSizingZone(X, Y);
    if (zone != PYXSizingNone) {
        if (auto begin = PYXFormServices().SizingBegin)
            begin(this, zone, ClientToScreen(TPoint{X, Y}));
        return;
    }
    if (PtInRect(GetContentRect(), TPoint{X, Y}) && FPlacement->CanMove()) {
        // Saved before the dragger exists, so the bounds kept are those from before the move.
        FPlacement->StoreNormalBounds();
        CreateDragger(X, Y, FDragger);
    }
}

void TPYXForm::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // While a dragger exists it gets every move. A move without the left button means the release
    // went elsewhere, so the drag is cancelled.
    if (FDragger) {
        if (Shift.Contains(ssLeft))
            FDragger->DragMoving(X, Y);
        else
            FDragger->DragCancel();
        return;
    }
    if (auto move = PYXFormServices().SizingMove)
        if (move(this, ClientToScreen(TPoint{X, Y})))
            return;
    TNUXForm::MouseMove(Shift, X, Y);
}

void TPYXForm::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    ReleaseDragger();
    if (auto end = PYXFormServices().SizingEnd)
        end(this);
    TNUXForm::MouseUp(Button, Shift, X, Y);
}

bool TPYXForm::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (TNUXForm::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // An unused wheel turn climbs the master chain until some form takes it.
    return FMasterForm && FMasterForm->DoMouseWheel(Shift, WheelDelta, MousePos);
}

// --- messages --------------------------------------------------------------------------

bool TPYXForm::CorrectWindowPos(WINDOWPOS& APos)
{
    // A change of neither place nor size is left alone, as are forms without fixed bounds.
    if (!FPlacement->HasFixedBounds() || (APos.flags & SWP_NOMOVE && APos.flags & SWP_NOSIZE))
        return false;
    TRect r{APos.x, APos.y, APos.x + APos.cx, APos.y + APos.cy};
    // Values that the flags declare unused are filled in from the form. With SWP_NOSIZE, position
    // 10,20 and a form of 300 by 200, the rectangle becomes 10,20,310,220.
    if (APos.flags & SWP_NOMOVE)
        r = {Left(), Top(), Left() + APos.cx, Top() + APos.cy};
    if (APos.flags & SWP_NOSIZE)
        r = {r.Left, r.Top, r.Left + Width(), r.Top + Height()};
    FPlacement->CalculateBounds(r);
    APos.x = r.Left;
    APos.y = r.Top;
    APos.cx = r.Width();
    APos.cy = r.Height();
    // The placement may have changed either part, so both flags are cleared; otherwise the system
    // would ignore the corrected values.
    APos.flags &= ~UINT(SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

void TPYXForm::HandleNotify(WPARAM ACode)
{
    switch (ACode) {
    case PYXNotifyRedraw:
        UpdateLayer(true);
        if (!IsLayered() && HandleAllocated()) {
            ::InvalidateRect(WindowHandle(), nullptr, false);
            UpdateWindow(WindowHandle());
        }
        break;
    case PYXNotifyReanchor:
        if (FPlacement->IsToolbar() && !FPlacement->IsToolbarPinned())
            Hide();
        FPlacement->UpdateBounds();
        FChildForms->UpdatePositionOfPinnedToMasterForms();
        Invalidate();
        break;
    case PYXNotifyAfterLoad:
        FPlacement->ValidateState();
        break;
    case PYXNotifyBeforeUnload:
        // Set first, because GetVisibilityState reads it. The lock taken below is released only by
        // PYXNotifyLoaded, so the two notifications have to come in pairs; in between, no picture
        // of a half-loaded skin is pushed.
        FSkinLoading = true;
        if (WindowState() == wsMaximized)
            FPlacement->Restore();
        UpdateVisibilityState();
        LockLayer();
        FLayer->Resize(0, 0);
        break;
    case PYXNotifyLoaded:
        // Cleared first, since UpdateLayer returns at once while it is set and the visibility is
        // judged differently.
        FSkinLoading = false;
        FPlacement->ToolbarReregister();
        UpdateBorderIcons();
        {
            // A form shown here has painted all of its layer in the show,
            // and one left hidden paints all of it when it shows; what
            // changed since is in the update region.
            const UInt64 painted = FWholeLayerPaints;
            UpdateVisibilityState();
            if (Visible())
                UpdateLayer(FWholeLayerPaints == painted);
        }
        // Released after the paint above, so the window goes straight to the finished new picture.
        UnlockLayer();
        FPlacement->ApplyFixedBounds();
        break;
    default:
        break;
    }
}

void TPYXForm::WndProc(TMessage& Message)
{
    const UINT msg = Message.Msg;
    if (msg == GTaskbarCreated) {
        FPlacement->ToolbarReregister();
        return;
    }
    if (msg == GAppBarCallback) {
        if (Message.WParam == 1)
            FPlacement->ToolbarApplyAppBarPosition();
        return;
    }
    switch (msg) {
    case WM_NCCALCSIZE:
        // Without a non-client area the client area fills the whole window, and the skin draws the
        // frame itself.
        Message.Result = 0;
        return;
    case WM_NCHITTEST:
        // With everything reported as client area, the system starts no moving or sizing of its
        // own and the presses arrive in MouseDown.
        Message.Result = HTCLIENT;
        return;
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintMessage(Message);
        Message.Result = 0;
        return;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
        CorrectWindowPos(*pos);
        // Whoever asks to show the window, a form the user hid stays hidden: the request is turned
        // into a hide before the system acts on it.
        if ((pos->flags & SWP_SHOWWINDOW) && !FUserVisible) {
            pos->flags &= ~UINT(SWP_SHOWWINDOW);
            pos->flags |= SWP_HIDEWINDOW;
        }
        break;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
        TNUXForm::WndProc(Message);
        // Both flags together mean that nothing moved or changed size. Otherwise the pinned
        // children follow, after the base has taken over the new bounds.
        if ((pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            FPlacement->PinnedUpdateVisibleArea();
            FChildForms->UpdatePositionOfPinnedToMasterForms();
        }
        return;
    }
    case WM_SIZE:
        TNUXForm::WndProc(Message);
        if (Message.WParam == SIZE_MAXIMIZED && FPlacement->IsToolbar())
            FPlacement->LeaveToolbarMode();
        Perform(PYX_WM_NOTIFY, PYXNotifySettingsChanged, 0);
        UpdateWindowRegion();
        return;
    case WM_SYSCOMMAND:
        // The low four bits of the command are used by the system and must be masked off before
        // comparing.
        switch (Message.WParam & 0xFFF0) {
        case SC_MAXIMIZE:
            FPlacement->Maximize();
            return;
        case SC_RESTORE:
            if (HandleAllocated() && IsIconic(WindowHandle())) {
                // Leaving the minimized state is the system's work, after which the bounds are
                // worked out again; a window that is not minimized goes back to normal through the
                // placement.
                TNUXForm::WndProc(Message);
                FPlacement->UpdateBounds();
            } else
                FPlacement->Restore();
            return;
        default:
            break;
        }
        break;
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
        TNUXForm::WndProc(Message);
        FPlacement->UpdateBounds();
        Perform(PYX_WM_NOTIFY, PYXNotifySettingsChanged, 0);
        return;
    case WM_CLOSE:
        // A form with a master is marked as hidden by the user, which also keeps later visibility
        // updates from showing it again.
        if (FMasterForm)
            SetUserVisible(false);
        break;
    case WM_CONTEXTMENU: {
        TPoint screen{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        // The menu key sends -1 instead of a position, so the form's top-left corner is used.
        if (Message.LParam == -1)
            screen = ClientToScreen(TPoint{0, 0});
        if (CanShowToolbarMenu(ScreenToClient(screen)) && PYXFormServices().ShowToolbarMenu) {
            PYXFormServices().ShowToolbarMenu(this, screen);
            Message.Result = 1;
            return;
        }
        break;
    }
    case CM_VISIBLECHANGED:
        TNUXForm::WndProc(Message);
        if (IsDocked())
            SkinEngineManager()->SendMessageToAll(PYX_WM_NOTIFY, PYXNotifyAfterLoad, 0, false);
        if (Message.WParam)
            UpdateLayer(true);
        // A drag does not outlive a change of visibility.
        if (FDragger)
            FDragger->DragCancel();
        FPlacement->ToolbarReregister();
        return;
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WMSyncPaint:
    case 0x00AE:
    case 0x00AF:
        TNUXForm::WndProc(Message);
        // The default handling of these messages may draw a standard frame over the skin, so a
        // window that is not layered is repainted at once.
        if (!IsLayered() && HandleAllocated())
            RedrawWindow(WindowHandle(), nullptr, 0, RDW_INVALIDATE | RDW_UPDATENOW);
        return;
    case PYX_WM_APPACTIVATE:
        GetAnimation()->ActivateApp(Message.WParam != 0);
        // A toolbar that is not pinned gives way as soon as the application loses activation.
        if (!Message.WParam && FPlacement->IsToolbar() && !FPlacement->IsToolbarPinned())
            Hide();
        return;
    case PYX_WM_NOTIFY:
        HandleNotify(Message.WParam);
        return;
    default:
        break;
    }
    TNUXForm::WndProc(Message);
}

} // namespace v3
