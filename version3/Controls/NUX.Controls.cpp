/*
 * Base classes for the library's controls, with their padding, hover tracking, cursor and gesture
 * handling, and an image list with alpha. A mouse move enters a control in one shared tracker,
 * whose timer later sees that the pointer has gone and calls MouseLeave. For windowed controls, a
 * new style source or font ends in ResourceChanged, which renews transparency, size, picture and
 * the children's layout. BeforeDestruction takes a control off the tracker, weak links, animations
 * and style source, so these must be joined only while it lives.
 */
#include "version3/Controls/NUX.Controls.h"

#include "Common/Common.AlphaScan.h"
#include "platform/classes/Resources.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Painting.h"
#include "version3/Controls/NUX.Animation.h"
#include "version3/Controls/NUX.HintWindow.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXPadding, [](TClassBuilder<TNUXPadding>& c) {
    c.Property(u"All", &TNUXPadding::All, &TNUXPadding::SetAll).Stored(&TNUXPadding::IsAllStored);
    // The four sides share one getter and setter, and Index is the position in FData: 0 bottom, 1
    // left, 2 right, 3 top. Code that reads FData by position has to keep to this order.
    c.Property(u"Bottom", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(0).Stored(&TNUXPadding::IsValueStored);
    c.Property(u"Left", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(1).Stored(&TNUXPadding::IsValueStored);
    c.Property(u"Right", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(2).Stored(&TNUXPadding::IsValueStored);
    c.Property(u"Top", &TNUXPadding::GetValue, &TNUXPadding::SetValue).Index(3).Stored(&TNUXPadding::IsValueStored);
})
IMPLEMENT_CLASS(TNUXLockablePersistent)

IMPLEMENT_CLASS(TNUXGraphicControl, [](TClassBuilder<TNUXGraphicControl>& c) {
    c.Property(u"Align");
    c.Property(u"Anchors");
    c.Property(u"Hint");
    c.Property(u"OnGetHint", &TNUXGraphicControl::FOnGetHint);
    c.Implements<INUXStyleSource, INUXSkinDataListener, INUXMouseTracking, INUXCursorProvider, INUXControl>();
})

// The platform has no 3D borders, docking or drag events to publish.
IMPLEMENT_CLASS(TNUXCustomControl, [](TClassBuilder<TNUXCustomControl>& c) {
    for (const char16_t* name :
         {u"Align", u"Anchors", u"Constraints", u"DoubleBuffered", u"DragCursor", u"DragKind", u"DragMode", u"Enabled",
          u"Font", u"ParentBiDiMode", u"ParentColor", u"ParentFont", u"ParentShowHint", u"PopupMenu", u"ShowHint",
          u"TabOrder", u"Visible", u"OnClick", u"OnContextPopup", u"OnEnter", u"OnExit", u"OnKeyDown", u"OnKeyPress",
          u"OnKeyUp", u"OnMouseDown", u"OnMouseMove", u"OnMouseUp", u"OnResize"})
        c.Property(name);
    c.Property(u"StyleSource", &TNUXCustomControl::StyleSource, &TNUXCustomControl::SetStyleSource);
    c.Property(u"OnGetHint", &TNUXCustomControl::FOnGetHint);
    c.Property(u"Padding", &TNUXCustomControl::Padding, &TNUXCustomControl::SetPadding)
        .Stored(&TNUXCustomControl::IsPaddingStored)
        .Public();
    c.Implements<INUXStyleSource, INUXFocusableControl, INUXSkinDataListener, INUXMouseTracking,
                 INUXLocalizableComponent, INUXCursorProvider, INUXControl>();
})

IMPLEMENT_CLASS(TNUXContainer, [](TClassBuilder<TNUXContainer>& c) {
    c.Property(u"Borders", &TNUXContainer::Borders, &TNUXContainer::SetBorders)
        .Default(TNUXBorders{mLeft, mTop, mRight, mBottom}.Bits())
        .Public();
    c.Property(u"Transparent", &TNUXContainer::Transparent, &TNUXContainer::SetTransparent).Default(false).Public();
    c.Property(u"Style", &TNUXContainer::Style, &TNUXContainer::SetStyle);
})

IMPLEMENT_CLASS(TNUXMouseTracking)
IMPLEMENT_CLASS(TNUXImageList)

namespace {

// Made by the first GetMouseTracking and freed when the unit stops, so it may be null at either
// end.
TNUXMouseTracking* GMouseTracking = nullptr;

// What a control leaves behind when it goes: the tracker, weak links and
// its animations.
void ReleaseControl(TControl* AControl)
{
    MouseTrackingRemove(AControl);
    ObjectLinks()->Release(AControl);
    // A control can be freed after the animation unit has stopped, and the manager must not be
    // asked for then.
    if (IsUnitStarted(&NUXAnimationUnit))
        GetAnimationManager()->RemoveOwner(AControl);
}

// The platform's enter and leave only travel up to the parent: hover is
// the tracker's.
void PassMouseCrossing(TControl* AControl, UINT AMsg, TMessage& Message)
{
    // LParam names the control where the crossing began: the first step fills it in, and the
    // parents above hand it on unchanged.
    if (AControl->Parent())
        AControl->Parent()->Perform(AMsg, 0, Message.LParam ? Message.LParam : LPARAM(AControl));
}

} // namespace

// There is no start-up step, as the tracker is made on demand. FreeAndNil leaves null behind, so a
// control freed later finds nothing to leave.
const TUnit NUXControlsUnit{"v3.NUX.Controls", nullptr, [] { FreeAndNil(GMouseTracking); }};

// --- TNUXPadding -------------------------------------------------------------------------

// Not one with version 4's: nothing here scales (no Scalable, no scaled margins).

TNUXPadding::TNUXPadding(Integer ADefaultValue)
    : FData{ADefaultValue, ADefaultValue, ADefaultValue, ADefaultValue}, FDefaultValue(ADefaultValue)
{
}

void TNUXPadding::Assign(TPersistent* Source)
{
    // A null source or one of another class is ignored without an error. The default value is not
    // copied, only the four sides.
    auto* source = dynamic_cast<TNUXPadding*>(Source);
    if (!source)
        return;
    std::copy(std::begin(source->FData), std::end(source->FData), FData);
    DoChanged();
}

bool TNUXPadding::IsStored() const
{
    if (IsAllStored())
        return true;
    for (Integer i = 0; i < 4; ++i)
        if (IsValueStored(i))
            return true;
    return false;
}

// Zero means either that all sides are 0 or that they differ, so a caller cannot tell the two
// apart from the result.
Integer TNUXPadding::All() const { return AllEqual() ? FData[0] : 0; }

void TNUXPadding::SetAll(Integer Value)
{
    // Both tests are needed: with sides of 0, 4, 0, 0 a SetAll(0) matches FData[0], but the sides
    // are not equal, so the fill still has to run.
    if (AllEqual() && FData[0] == Value)
        return;
    std::fill(std::begin(FData), std::end(FData), Value);
    DoChanged();
}

// Index must be 0 to 3, as given at registration; it is not checked.
void TNUXPadding::SetValue(Integer Index, Integer Value)
{
    if (FData[Index] == Value)
        return;
    FData[Index] = Value;
    DoChanged();
}

void TNUXPadding::DoChanged()
{
    if (OnChanged)
        OnChanged(this);
}

// --- TNUXLockablePersistent -----------------------------------------------------------------

void TNUXLockablePersistent::Assign(TPersistent* Source)
{
    // The lock gathers the changes of all the fields copied into one report at the end.
    BeginUpdate();
    try {
        DoAssign(Source);
    } catch (...) {
        // The lock must be given back on failure too, or the object would stay silent for good.
        // Whatever was changed before the exception is reported here.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TNUXLockablePersistent::DoAssign(TPersistent* Source)
{
    // The copying is turned round: the source writes itself into this object. A null source
    // changes nothing.
    if (Source)
        Source->AssignTo(this);
}

// Calls nest; each one needs its own EndUpdate.
void TNUXLockablePersistent::BeginUpdate() { ++FLockCount; }

void TNUXLockablePersistent::EndUpdate()
{
    // One too many would leave every later change unreported.
    if (FLockCount == 0)
        return;
    // After two BeginUpdate calls and a change, the first EndUpdate brings the count to 1 and
    // stays silent; the second reports. Without a change nothing is reported.
    if (--FLockCount == 0 && FChanges != 0)
        Changed(FChanges);
}

void TNUXLockablePersistent::Changed(TNUXPersistentChanges AChanges)
{
    // Changes are gathered as bits, so the same change made twice under a lock is reported once.
    FChanges |= AChanges;
    if (FLockCount != 0)
        return;
    const TNUXPersistentChanges changes = FChanges;
    // Cleared before the call, so that a change made inside DoChanged is collected and reported in
    // its own right instead of being wiped afterwards.
    FChanges = 0;
    DoChanged(changes);
}

// --- TNUXGraphicControl ---------------------------------------------------------------------

// Not one with version 4's: the style source here is the owner's, and the default source is always heard.

TNUXGraphicControl::TNUXGraphicControl(TComponent* AOwner) : TGraphicControl(AOwner)
{
    // The control keeps the mouse while a button is held, so the release reaches it even outside
    // its bounds.
    SetControlStyle(ControlStyle() | TControlStyle{csCaptureMouse});
}

void TNUXGraphicControl::AfterConstruction()
{
    TGraphicControl::AfterConstruction();
    // Heard whatever source GetStyleSource returns; BeforeDestruction takes the listener off
    // again.
    DefaultStyleSource()->AddListener(this);
    UpdateTransparency();
}

void TNUXGraphicControl::BeforeDestruction()
{
    ReleaseControl(this);
    DefaultStyleSourceRemoveListener(this);
    TGraphicControl::BeforeDestruction();
}

TNUXStyleSource* TNUXGraphicControl::GetStyleSource()
{
    // The owner here is the component that owns the control, not its parent window. An owner that
    // is itself a graphic control asks its own owner in turn, until one has a source or the
    // default is reached.
    TComPtr<INUXStyleSource> owner;
    if (Owner() && Supports(static_cast<TObject*>(Owner()), owner))
        return owner->GetStyleSource();
    return DefaultStyleSource();
}

bool TNUXGraphicControl::IsDefaultStyleSource()
{
    TComPtr<INUXStyleSource> owner;
    return Owner() && Supports(static_cast<TObject*>(Owner()), owner) && owner->IsDefaultStyleSource();
}

bool TNUXGraphicControl::IsMouseAtControl()
{
    if (!Parent() || !Parent()->HandleAllocated())
        return false;
    // A captured mouse counts as inside, so the hover look holds during a drag beyond the edge.
    return GetCaptureControl() == this || PtInRect(ClientRect(), ScreenToClient(Mouse.CursorPos()));
}

void TNUXGraphicControl::MouseEnter()
{
    // Set before the event, and cleared after it in MouseLeave, so handlers of both events find
    // the control hovered.
    FIsHovered = true;
    if (OnMouseEnter())
        OnMouseEnter()(this);
}

void TNUXGraphicControl::MouseLeave()
{
    if (OnMouseLeave())
        OnMouseLeave()(this);
    FIsHovered = false;
}

TCursor TNUXGraphicControl::GetCursor(const TPoint&) { return Cursor(); }

void TNUXGraphicControl::InvalidateRect(const TRect& R)
{
    if (!Parent() || !Parent()->HandleAllocated())
        return;
    // Without a window of its own the control invalidates the parent's, so the rectangle is moved
    // by its position: 0, 0, 10, 10 in a control at 50, 20 becomes 50, 20, 60, 30.
    const RECT r{R.Left + Left(), R.Top + Top(), R.Right + Left(), R.Bottom + Top()};
    ::InvalidateRect(Parent()->Handle(), &r, 1);
}

void TNUXGraphicControl::ResourceChanged()
{
    if (IsDestroying(this))
        return;
    AdjustSize();
    UpdateTransparency();
    Invalidate();
}

void TNUXGraphicControl::UpdateTransparency()
{
    const bool opaque = !GetTransparent();
    // Leaves without a repaint when the style already fits, so it can be called after every
    // resource change.
    if (ControlStyle().Contains(csOpaque) == opaque)
        return;
    SetOpaqueStyle(this, opaque);
    Invalidate();
}

void TNUXGraphicControl::Loaded()
{
    TGraphicControl::Loaded();
    // The size is settled once all the properties have been read.
    AdjustSize();
}

void TNUXGraphicControl::Dispatch(TMessage& Message)
{
    // A result of 1 reports the background as erased; the ancestor does not see the message.
    if (Message.Msg == WM_ERASEBKGND)
        Message.Result = 1;
    else
        TGraphicControl::Dispatch(Message);
}

void TNUXGraphicControl::WMMouseMove(TMessage& Message)
{
    TGraphicControl::WMMouseMove(Message);
    // Sent on each move, but CanAdd refuses a control already listed, so a stay gives one
    // MouseEnter.
    GetMouseTracking()->Add(this);
}

void TNUXGraphicControl::CMTextChanged(TMessage& Message)
{
    TGraphicControl::CMTextChanged(Message);
    Invalidate();
}

void TNUXGraphicControl::CMMouseEnter(TMessage& Message) { PassMouseCrossing(this, CM_MOUSEENTER, Message); }

void TNUXGraphicControl::CMMouseLeave(TMessage& Message) { PassMouseCrossing(this, CM_MOUSELEAVE, Message); }

void TNUXGraphicControl::CMHintShow(TMessage& Message)
{
    TGraphicControl::CMHintShow(Message);
    PrepareHintShow(this, Message, TNUXHintWindow::StaticClass(), FOnGetHint);
}

// --- TNUXCustomControl -------------------------------------------------------------------------

// Not one with version 4's: FocusOnClick here focuses after MouseDown; the message steps are Common.Controls.

TNUXCustomControl::TNUXCustomControl(TComponent* AOwner) : TCustomControl(AOwner) {}

TNUXCustomControl::~TNUXCustomControl() { Free(FPadding); }

// Done after the constructors, so that the virtual GetTransparent reaches the descendant's
// version.
void TNUXCustomControl::AfterConstruction()
{
    // Comes before the other steps, because AdjustClientRect uses FPadding without a null check.
    FPadding = CreatePadding();
    FPadding->OnChanged = TNotifyEvent(this, &TNUXCustomControl::PaddingChanged);
    TCustomControl::AfterConstruction();
    UpdateTransparency();
}

void TNUXCustomControl::BeforeDestruction()
{
    ReleaseControl(this);
    // Takes back both the listener and the free notification, so the source no longer refers to
    // this control.
    SetStyleSource(nullptr);
    TCustomControl::BeforeDestruction();
}

TNUXPadding* TNUXCustomControl::CreatePadding() { return New<TNUXPadding>(0); }

void TNUXCustomControl::AdjustSize()
{
    // Skipped while loading, when properties are still arriving; Loaded makes up for it with one
    // call.
    if (!IsLoading(this))
        TCustomControl::AdjustSize();
}

void TNUXCustomControl::Invalidate() { InvalidateRect(ClientRect()); }

void TNUXCustomControl::InvalidateRect(const TRect& R)
{
    // Asking for WindowHandle without a window could create one just to repaint it, and a control
    // being destroyed needs no repaint.
    if (!HandleAllocated() || IsDestroying(this))
        return;
    const RECT r{R.Left, R.Top, R.Right, R.Bottom};
    ::InvalidateRect(WindowHandle(), &r, 1);
}

TNUXStyleSource* TNUXCustomControl::GetStyleSource() { return FStyleSource ? FStyleSource : DefaultStyleSource(); }

void TNUXCustomControl::SetStyleSource(TNUXStyleSource* Value)
{
    if (Value == FStyleSource)
        return;
    // The old source is left completely before the new one is joined, so the control is registered
    // with one own source at most.
    if (FStyleSource) {
        FStyleSource->RemoveListener(this);
        FStyleSource->RemoveFreeNotification(this);
    }
    FStyleSource = Value;
    if (FStyleSource) {
        // If the source is freed first, Notification gets opRemove and sets the pointer to null,
        // which brings back the default source.
        FStyleSource->FreeNotification(this);
        FStyleSource->AddListener(this);
    }
    ResourceChanged();
}

bool TNUXCustomControl::IsMouseAtControl()
{
    // A hidden window counts as left, so the hover ends at the next tick even if the pointer has
    // not moved.
    return HandleAllocated() && IsWindowVisible(WindowHandle()) && IsCursorAtControl(this);
}

void TNUXCustomControl::MouseEnter()
{
    FIsHovered = true;
    // The cursor of the part now under the pointer.
    if (HandleAllocated())
        Perform(WM_SETCURSOR, WPARAM(WindowHandle()), MAKELPARAM(WORD(HTCLIENT), WORD(WM_MOUSEMOVE)));
}

void TNUXCustomControl::MouseLeave() { FIsHovered = false; }

void TNUXCustomControl::Localize(const UnicodeString& ASection) { FLangSection = ASection; }

TCursor TNUXCustomControl::GetCursor(const TPoint&) { return Cursor(); }

void TNUXCustomControl::ResourceChanged()
{
    if (IsDestroying(this))
        return;
    UpdateTransparency();
    AdjustSize();
    Invalidate();
    // The space for the children may have changed with the style or size, so they are laid out
    // last.
    Realign();
}

void TNUXCustomControl::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    FillRectWithColor(ACanvas->Handle(), R, Color());
}

void TNUXCustomControl::UpdateTransparency()
{
    // The repaint does not depend on a change of style, unlike in TNUXGraphicControl.
    SetOpaqueStyle(this, !GetTransparent());
    if (HandleAllocated())
        Invalidate();
}

void TNUXCustomControl::AdjustClientRect(TRect& Rect)
{
    TCustomControl::AdjustClientRect(Rect);
    TRect offsets;
    GetContentOffset(offsets);
    // Border offsets come off first, then the padding: with borders of 2 and a padding of 3 on all
    // sides, 0, 0, 100, 50 becomes 5, 5, 95, 45.
    Rect = RectShrinkByMargins(RectShrinkByMargins(Rect, offsets), FPadding->GetRect());
}

void TNUXCustomControl::Loaded()
{
    TCustomControl::Loaded();
    AdjustSize();
}

void TNUXCustomControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (FFocusOnClick && CanFocus())
        SetFocus();
}

void TNUXCustomControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // The source is being freed, so the pointer must go before anything draws with it again.
    if (Operation == opRemove && AComponent == FStyleSource)
        SetStyleSource(nullptr);
}

void TNUXCustomControl::PaintWindow(HDC DC)
{
    const TRect client = ClientRect();
    // A transparent control shows its parent's background; DrawOpaqueBackground is called only for
    // the others.
    if (GetTransparent()) {
        DrawParentBackground(this, DC, client, false);
    } else {
        TCanvas* canvas = New<TCanvas>();
        canvas->Lock();
        try {
            canvas->SetHandle(DC);
            DrawOpaqueBackground(canvas, client);
        } catch (...) {
            // The device context belongs to the caller, so it is taken off the canvas before the
            // canvas is freed, here and on the normal path.
            canvas->SetHandle(0);
            canvas->Unlock();
            Free(canvas);
            throw;
        }
        canvas->SetHandle(0);
        canvas->Unlock();
        Free(canvas);
    }
    // The ancestor paints the content over the finished background.
    TCustomControl::PaintWindow(DC);
}

// Not one with version 4's: no scale messages here, and the button messages leave the focus to MouseDown.
void TNUXCustomControl::WndProc(TMessage& Message)
{
    // The helper sees each message first; only those it does not handle go on to the ancestor.
    if (!TNUXControlsHelper::ProcessMessage(this, Message))
        TCustomControl::WndProc(Message);
}

void TNUXCustomControl::WMPaint(TMessage& Message)
{
    // A non-zero WParam brings a device context to paint into, and buffering is then left out.
    if (DoubleBuffered() && !Message.WParam)
        PaintDoubleBuffered(this);
    else
        TCustomControl::WMPaint(Message);
}

// PaintWindow draws the whole background itself, so erasing it here as well would only flicker.
void TNUXCustomControl::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TNUXCustomControl::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    // A parent that sizes itself to its children has to follow each change of their size.
    if (Parent() && Parent()->AutoSize())
        Parent()->AdjustSize();
}

void TNUXCustomControl::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    // Gain and loss of the focus share this hook, so an override has to ask which of the two it
    // was.
    FocusChanged();
}

void TNUXCustomControl::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    FocusChanged();
}

void TNUXCustomControl::WMMouseMove(TMessage& Message)
{
    // Joining the tracker first lets MouseEnter run before the move itself is handled.
    GetMouseTracking()->Add(this);
    TCustomControl::WMMouseMove(Message);
}

void TNUXCustomControl::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    ResourceChanged();
}

void TNUXCustomControl::CMMouseEnter(TMessage& Message) { PassMouseCrossing(this, CM_MOUSEENTER, Message); }

void TNUXCustomControl::CMMouseLeave(TMessage& Message) { PassMouseCrossing(this, CM_MOUSELEAVE, Message); }

void TNUXCustomControl::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
    PrepareHintShow(this, Message, TNUXHintWindow::StaticClass(), FOnGetHint);
}

// --- TNUXContainer -------------------------------------------------------------------------------

// Not one with version 4's: the borders here are not scaled.

TNUXContainer::TNUXContainer(TComponent* AOwner) : TNUXCustomControl(AOwner), FStyle(New<TNUXStyleContent>(this)) {}

TNUXContainer::~TNUXContainer() { Free(FStyle); }

bool TNUXContainer::IsActive() { return IsHovered() || Focused(); }

void TNUXContainer::SetBorders(TNUXBorders Value)
{
    if (FBorders == Value)
        return;
    FBorders = Value;
    // Each border takes 2 pixels from the content, so a change affects size and children as well
    // as the picture.
    AdjustSize();
    Realign();
    Invalidate();
}

void TNUXContainer::SetTransparent(bool Value)
{
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    UpdateTransparency();
}

void TNUXContainer::GetContentOffset(TRect& R)
{
    auto side = [this](TNUXBorder ABorder) { return FBorders.Contains(ABorder) ? 2 : 0; };
    // In the order left, top, right, bottom: with only the left and top borders the result is 2,
    // 2, 0, 0.
    R = {side(mLeft), side(mTop), side(mRight), side(mBottom)};
}

void TNUXContainer::DrawOpaqueBackground(TCanvas* ACanvas, const TRect& R)
{
    FStyle->DrawContent(ACanvas->Handle(), R);
}

// Drawn for a transparent container too, which skips only the filling in DrawOpaqueBackground.
void TNUXContainer::Paint() { FStyle->DrawBorder(Canvas()->Handle(), ClientRect(), FBorders); }

// --- TNUXControlsHelper ----------------------------------------------------------------------------

TCursor TNUXControlsHelper::GetControlCursor(TControl* AControl, const TPoint& AScreenPoint)
{
    return QueryControlCursor<INUXCursorProvider>(AControl, AScreenPoint);
}

bool TNUXControlsHelper::ProcessMessage(TWinControl* AControl, TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETCURSOR: return SetControlCursor(AControl, Message, &GetControlCursor);
    case WM_GESTURENOTIFY:
        // One window and target pair serves all the controls, so the window is noted to tell whose
        // target it is when WM_GESTURE follows.
        FGestureWindow = AControl;
        TWinControl::RouteGestureNotify(AControl, FGestureTarget, Message);
        return true;
    case WM_GESTURE:
        // The target may have been freed or moved since the notification, so it is dropped before
        // routing unless it still belongs to this window.
        if (!IsGestureTargetOf(AControl))
            FGestureTarget = nullptr;
        TWinControl::RouteGesture(AControl, FGestureTarget, Message);
        return true;
    default: return false;
    }
}

bool TNUXControlsHelper::IsGestureTargetOf(TWinControl* AWindow)
{
    // Only compared, never followed: either may be gone.
    if (FGestureWindow != AWindow || !FGestureTarget)
        return false;
    if (FGestureTarget == AWindow)
        return true;
    // Only direct children count; a control deeper down belongs to the window that is its parent.
    for (Integer i = 0; i < AWindow->ControlCount(); ++i)
        if (AWindow->Controls(i) == FGestureTarget)
            return true;
    return false;
}

// --- TNUXMouseTracking -------------------------------------------------------------------------------

TNUXMouseTracking::TNUXMouseTracking() : TNUXTimerList(false) { SetInterval(50); }

bool TNUXMouseTracking::Contains(TObject* AItem) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i) == AItem)
            return true;
    return false;
}

// More than a test: an object that is let in gets its MouseEnter here. Objects already listed are
// refused, which keeps the enter and leave calls in pairs.
bool TNUXMouseTracking::CanAdd(TObject* AItem)
{
    if (Contains(AItem))
        return false;
    TComPtr<INUXMouseTracking> tracking;
    if (Supports(AItem, tracking))
        tracking->MouseEnter();
    return true;
}

void TNUXMouseTracking::DoTimerItem(TObject* AItem)
{
    TComPtr<INUXMouseTracking> tracking;
    // A tick with the pointer still at the control changes nothing.
    if (!Supports(AItem, tracking) || tracking->IsMouseAtControl())
        return;
    // Off the list before the call, so that during MouseLeave the control already counts as gone
    // and a new Add would give it a fresh MouseEnter.
    Remove(AItem);
    tracking->MouseLeave();
}

TNUXMouseTracking* GetMouseTracking()
{
    if (!GMouseTracking)
        GMouseTracking = New<TNUXMouseTracking>();
    return GMouseTracking;
}

void MouseTrackingRemove(TObject* AControl)
{
    // Does not go through GetMouseTracking, which would create a tracker just to remove something
    // from it.
    if (GMouseTracking)
        GMouseTracking->Remove(AControl);
}

// --- TNUXImageList ----------------------------------------------------------------------------------

void TNUXImageList::LoadFromBitmap(TBitmap* ABitmap)
{
    // Comes before the test, so a null or empty bitmap leaves an empty list.
    Clear();
    if (!ABitmap || ABitmap->Empty())
        return;
    TBitmap* copy = New<TBitmap>();
    try {
        copy->Assign(ABitmap);
        // A 32-bit bitmap keeps its own alpha channel. Others have none, so they are converted and
        // the magenta key is applied row by row. The work is done on a copy, which leaves the
        // caller's bitmap as it was.
        if (ABitmap->PixelFormat() != pf32bit) {
            copy->SetPixelFormat(pf32bit);
            for (Integer y = 0; y < copy->Height(); ++y)
                ApplyMagentaKey(static_cast<uint8_t*>(copy->ScanLine(y)), size_t(copy->Width()));
        }
        if (!copy->Empty()) {
            // Set while the list is still empty, so that the format applies to the bitmap added
            // next.
            SetColorDepth(cd32Bit);
            SetMasked(false);
            Add(copy);
        }
    } catch (...) {
        Free(copy);
        throw;
    }
    Free(copy);
}

void TNUXImageList::LoadFromResource(HINSTANCE AInstance, const UnicodeString& AName)
{
    TBitmap* bitmap = New<TBitmap>();
    try {
        bitmap->LoadFromResourceName(AInstance, AName);
        LoadFromBitmap(bitmap);
    } catch (...) {
        Free(bitmap);
        throw;
    }
    // LoadFromBitmap works on its own copy, so the bitmap is freed here on success as well as on
    // failure.
    Free(bitmap);
}

void TNUXImageList::AddIconFromResource(HINSTANCE AInstance, const UnicodeString& AName)
{
    TIcon* icon = New<TIcon>();
    try {
        TResourceStream stream(AInstance, AName, u"ICON");
        icon->LoadFromStream(&stream);
        // Adds to the images already there, whereas LoadFromResource replaces them.
        AddIcon(icon);
    } catch (...) {
        Free(icon);
        throw;
    }
    Free(icon);
}

void TNUXImageList::DoDraw(Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled)
{
    if (Width() <= 0 || Height() <= 0)
        return;
    // The image is drawn into a layer of its own first, so that transparency and the disabled look
    // can be worked out before it reaches the target canvas.
    TNUXAlphaLayer* layer = New<TNUXAlphaLayer>(Width(), Height());
    TCanvas* canvas = layer->BeginPaint();
    // Used on both ways out: the painting has to end before the layer is freed.
    auto release = [&] {
        layer->EndPaint(canvas);
        Free(layer);
    };
    try {
        // A 32-bit list brings its own alpha and needs a cleared layer. Other depths are drawn
        // over fuchsia, which is made transparent afterwards, so fuchsia pixels of the image
        // vanish as well.
        const bool fullAlpha = ColorDepth() == cd32Bit;
        if (fullAlpha)
            layer->Reset();
        else
            FillRectWithColor(layer->Handle(), layer->GetClientRect(), clFuchsia);
        // Passed as enabled whatever the caller asked for, since MakeDisabled changes the finished
        // layer below; otherwise the disabled look could be applied twice.
        TImageList::DoDraw(Index, canvas, 0, 0, Style, true);
        if (!fullAlpha)
            layer->MakeTransparent(clFuchsia);
        if (!Enabled)
            layer->MakeDisabled();
        layer->DrawAlphaBlend(Canvas->Handle(), {X, Y, X + Width(), Y + Height()}, 255);
    } catch (...) {
        release();
        throw;
    }
    release();
}

// --- Routines ------------------------------------------------------------------------------------------

TControl* CreateControl(TClass AClass, TWinControl* AParent, const TRect& R, TAlign AAlign, TAnchors AAnchors)
{
    TControl* control = CreateChildControl(AClass, AParent, R);
    control->SetAlign(AAlign);
    // Goes after the alignment, because in the VCL setting Align also resets the anchors.
    control->SetAnchors(AAnchors);
    return control;
}

} // namespace v3
