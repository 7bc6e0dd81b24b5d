/*
 * Wraps the framework's controls and forms in reference-counted adapters that plug-ins drive
 * through interfaces. AfterConstruction creates the control, binds the adapter to it, then runs
 * Construct, which hooks the window procedure and events, and MapProperties, which gives
 * properties their numbers. From then on messages and control events pass through the adapter to
 * the events interfaces the plug-in's handler supports; Scale converts plug-in units on the way in
 * and Revert converts pixels on the way out. Detach undoes the hooks and the binding, whether the
 * last reference goes, construction fails or the form is destroyed. A form's adapter also holds a
 * reference to itself from Construct until FormDestroy.
 */
#include "Core/ORVO.Core.Services.GUI.Core.h"

#include <algorithm>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h" // E_HANDLE
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TORVOUIComponent)
IMPLEMENT_CLASS(TORVOUIControl, [](TClassBuilder<TORVOUIControl>& c) {
    c.Implements<IORVOUIControl>();
    c.Implements<IORVOUIDPIAwareness>();
    c.Implements<IORVODPIAware>();
})
IMPLEMENT_CLASS(TORVOUIWinControl, [](TClassBuilder<TORVOUIWinControl>& c) {
    c.Implements<IORVOUIWinControl>();
    c.Implements<IORVOUIControlContainer>();
})
IMPLEMENT_CLASS(TORVOUIForm, [](TClassBuilder<TORVOUIForm>& c) {
    // Registered under the names that TORVOUIFormControl::MapProperties ties to the numbers 34 and
    // 36, so a rename has to be made in both places.
    c.Property(u"CloseByEscape", &TORVOUIForm::CloseByEscape, &TORVOUIForm::SetCloseByEscape).Default(false);
    c.Property(u"BorderWidth", &TORVOUIForm::BorderWidth, &TORVOUIForm::SetBorderWidth).Default(0);
})
IMPLEMENT_CLASS(TORVOUIFormControl, [](TClassBuilder<TORVOUIFormControl>& c) { c.Implements<IORVOUIForm>(); })

namespace {

// Numbers answered by the DoGetValue and DoSetValue overrides below, not by MapProperty, because
// their values need converting first: an adapter for the parent, bit flags for the border icons, a
// table index for the border style.
constexpr Integer PropParent = 4;
constexpr Integer PropFocused = 21;
constexpr Integer PropBorderIcons = 31;
constexpr Integer PropBorderStyle = 32;
constexpr Integer PropIcon = 35;

// Left shares 0 with every button not listed here, so 0 does not prove that it was the left one.
Integer MouseButtonToORVOUI(TMouseButton AButton)
{
    switch (AButton) {
    case mbRight: return 1;
    case mbMiddle: return 2;
    default: return 0;
    }
}

// Border styles in the order plug-ins number them.
constexpr TFormBorderStyle GUIBorderStyles[] = {bsSizeable, bsSingle, bsDialog, bsToolWindow, bsSizeToolWin, bsNone};

} // namespace

// The bits are combined, so Ctrl with Shift yields both. Other members of the set, such as
// ssDouble, are dropped; ControlMouseDown tests that one itself.
Integer ShiftStateToORVOUIModifiers(TShiftState AShift)
{
    Integer result = 0;
    if (AShift.Contains(ssAlt))
        result |= ORVOUIModifierAlt;
    if (AShift.Contains(ssCtrl))
        result |= ORVOUIModifierCtrl;
    if (AShift.Contains(ssShift))
        result |= ORVOUIModifierShift;
    return result;
}

// --- TORVOUIComponent ----------------------------------------------------------

TORVOUIComponent::TORVOUIComponent(IUnknown* AEventsHandler, TComponent* AOwner)
    : TORVOMappedObjectAdapter(nullptr), FEventsHandler(AEventsHandler), FOwner(AOwner)
{
}

// The control is created here and not in the constructor, because CreateControl, Construct and
// MapProperties are virtual and a base constructor would not reach the derived versions. A null
// control skips binding and set-up, but the inherited step still runs.
void TORVOUIComponent::AfterConstruction()
{
    // Still counted once here, so references taken and dropped on the way
    // do not free the adapter.
    if (TObject* control = CreateControl(FOwner)) {
        // Binding comes first, since Construct and MapProperties work on the bound control.
        BindObject(control);
        try {
            Construct();
            MapProperties();
        } catch (...) {
            // The adapter is deleted without BeforeDestruction: nothing of
            // it may stay on the object.
            ConstructionFailed();
            // The caller still gets the original error, and the inherited AfterConstruction is
            // skipped.
            throw;
        }
    }
    inherited::AfterConstruction();
}

// At this level there is only the link to undo. TORVOUIControl overrides this because its hooks
// may be in place as well.
void TORVOUIComponent::ConstructionFailed() { TNUXObjectLinks::Unbind(FObjectRef); }

// --- TORVOUIControl ------------------------------------------------------------

void TORVOUIControl::Construct()
{
    // Lets the margins that DoSetPlacement stores take part in the layout of aligned controls.
    Control()->SetAlignWithMargins(true);
    Hook();
}

// The numbers are how plug-ins address these properties, so they must not change or be reused.
// Number 4, the parent, is missing because the object value methods handle it.
void TORVOUIControl::MapProperties()
{
    TControl* control = Control();
    MapProperty(1, u"Enabled", control);
    MapProperty(2, u"Hint", control);
    MapProperty(3, u"Name", control);
    MapProperty(6, u"Visible", control);
}

void TORVOUIControl::BeforeDestruction()
{
    inherited::BeforeDestruction();
    // Handlers left on a live control would run freed code at its next
    // message, so the last release on any thread detaches them first.
    if (IsMainThread())
        Detach();
    else
        TNUXMainThread::Run(TNUXThreadProc([this] { Detach(); }), true, nullptr);
}

// Hook saves the previous window procedure as its first step, so a set FPrevWndProc means that
// hooks may be in place and need the full Detach. With it empty, Unhook would install an empty
// procedure on the control, so only the link is removed.
void TORVOUIControl::ConstructionFailed()
{
    if (FPrevWndProc)
        Detach();
    else
        TORVOUIComponent::ConstructionFailed();
}

// A form's adapter can come here twice, first from FormDestroy and again from BeforeDestruction.
// The null check ends the second call once the binding is gone.
void TORVOUIControl::Detach()
{
    if (!FObjectRef)
        return;
    // Unhook reaches the control through the binding, so it has to run before Unbind.
    Unhook();
    TNUXObjectLinks::Unbind(FObjectRef);
}

// Converts plug-in units to the control's pixels. With a factor of 3/2, 10 becomes 15. The value
// passes unchanged when the plug-in has declared itself DPI-aware or when the control has no scale
// factor.
Integer TORVOUIControl::Scale(Integer AValue) const
{
    auto* scalable = FDPIAware ? nullptr : dynamic_cast<INUXScaleFactor*>(Control());
    return scalable ? scalable->GetScaleFactor()->Apply(AValue) : AValue;
}

// The inverse of Scale, with the same two exceptions: with a factor of 3/2, 15 goes back to 10. A
// value read from the control needs this before a plug-in sees it.
Integer TORVOUIControl::Revert(Integer AValue) const
{
    auto* scalable = FDPIAware ? nullptr : dynamic_cast<INUXScaleFactor*>(Control());
    return scalable ? scalable->GetScaleFactor()->Revert(AValue) : AValue;
}

HRESULT TORVOUIControl::SetDPIAware(LongBool AValue)
{
    // Affects conversions from now on. Bounds, margins and constraints already set on the control
    // are not recalculated.
    FDPIAware = AValue != 0;
    return S_OK;
}

HRESULT TORVOUIControl::GetPlacement(TORVOUIControlPlacement* APlacement)
{
    if (!APlacement)
        return E_POINTER;
    return CheckedCall(CheckAccess(), [&] {
        TControl* control = Control();
        TMargins* margins = control->Margins();
        TRect m{margins->Left(), margins->Top(), margins->Right(), margins->Bottom()};
        TRect bounds = control->BoundsRect();
        // Must mirror DoSetPlacement: without a parent the bounds are exchanged as they are, so
        // converting on one side alone would make a form drift at each read and write.
        if (control->Parent()) {
            m = Revert(m);
            bounds = Revert(bounds);
        }
        const TAnchors anchors = control->Anchors();
        APlacement->Alignment = Integer(control->Align());
        APlacement->AlignmentMargins = m;
        // -1 is the true value of a LongBool; DoSetPlacement accepts any nonzero value.
        APlacement->Anchors = {anchors.Contains(akLeft) ? -1 : 0, anchors.Contains(akTop) ? -1 : 0,
                               anchors.Contains(akRight) ? -1 : 0, anchors.Contains(akBottom) ? -1 : 0};
        APlacement->Bounds = bounds;
        return S_OK;
    });
}

HRESULT TORVOUIControl::GetPlacementConstraints(TORVOUIControlPlacementConstraints* AConstraints)
{
    if (!AConstraints)
        return E_POINTER;
    return CheckedCall(CheckAccess(), [&] {
        // The braces below fill the structure by position, in the order maximum height, maximum
        // width, minimum height, minimum width. Reordering its fields would swap values without a
        // compile error.
        TSizeConstraints* c = Control()->Constraints();
        *AConstraints = {Revert(c->MaxHeight()), Revert(c->MaxWidth()), Revert(c->MinHeight()),
                         Revert(c->MinWidth())};
        return S_OK;
    });
}

HRESULT TORVOUIControl::SetPlacement(const TORVOUIControlPlacement& APlacement)
{
    return CheckedCall(CheckAccess(), [&] {
        DoSetPlacement(APlacement);
        return S_OK;
    });
}

// Shared by all controls; TORVOUIFormControl extends it to stop the centring of the form.
void TORVOUIControl::DoSetPlacement(const TORVOUIControlPlacement& APlacement)
{
    // Checked before anything is changed, so a bad alignment leaves the old placement untouched.
    if (APlacement.Alignment < Integer(alNone) || APlacement.Alignment > Integer(alCustom))
        throw ERangeError(u"Range check error");
    TControl* control = Control();
    TRect bounds = APlacement.Bounds;
    // Without a parent the bounds are taken unscaled and the margins in APlacement are ignored.
    if (TWinControl* parent = control->Parent()) {
        // The offset below gives later controls a later position. If the parent holds three
        // controls, this one included, an aligned child asked for at (0,0)-(100,20) is placed at
        // (3,3)-(103,23), behind a sibling placed at (2,2). Scaling comes first, so the offset
        // stays in whole pixels.
        bounds = Scale(bounds);
        // Controls aligned to one side keep their creation order.
        if (APlacement.Alignment != 0 && bounds.Left == 0 && bounds.Top == 0)
            bounds = RectOffset(bounds, parent->ControlCount(), parent->ControlCount());
        const TRect m = Scale(APlacement.AlignmentMargins);
        control->Margins()->SetBounds(m.Left, m.Top, m.Right, m.Bottom);
    }
    control->SetBoundsRect(bounds);
    TAnchors anchors;
    if (APlacement.Anchors.Left)
        anchors.Include(akLeft);
    if (APlacement.Anchors.Top)
        anchors.Include(akTop);
    if (APlacement.Anchors.Right)
        anchors.Include(akRight);
    if (APlacement.Anchors.Bottom)
        anchors.Include(akBottom);
    control->SetAnchors(anchors);
    // Alignment comes last, so the layout it starts works from the bounds and margins set above.
    control->SetAlign(TAlign(APlacement.Alignment));
}

HRESULT TORVOUIControl::SetPlacementConstraints(const TORVOUIControlPlacementConstraints& AConstraints)
{
    return CheckedCall(CheckAccess(), [&] {
        TSizeConstraints* c = Control()->Constraints();
        // The old minimums are cleared so they cannot collide with the new maximums. Going from a
        // minimum width of 200 to a maximum of 100, the old minimum would otherwise stand above
        // the new limit until the last call. For the same reason the new minimums follow the
        // maximums.
        c->SetMinWidth(0);
        c->SetMinHeight(0);
        c->SetMaxHeight(Scale(AConstraints.MaxHeight));
        c->SetMaxWidth(Scale(AConstraints.MaxWidth));
        c->SetMinHeight(Scale(AConstraints.MinHeight));
        c->SetMinWidth(Scale(AConstraints.MinWidth));
        return S_OK;
    });
}

// The client point is in plug-in units, but the result is in real screen pixels. With a factor of
// 3/2 and a client origin at (100,100), (10,10) is scaled to (15,15) and comes out as (115,115).
HRESULT TORVOUIControl::ClientToScreen(TPoint* APoint)
{
    if (!APoint)
        return E_POINTER;
    return CheckedCall(CheckAccess(), [&] {
        *APoint = Control()->ClientToScreen(Scale(*APoint));
        return S_OK;
    });
}

// The reverse path: the screen point is taken in pixels and the client point is reverted
// afterwards, so (115,115) in the example for ClientToScreen gives (10,10) again.
HRESULT TORVOUIControl::ScreenToClient(TPoint* APoint)
{
    if (!APoint)
        return E_POINTER;
    return CheckedCall(CheckAccess(), [&] {
        *APoint = Revert(Control()->ScreenToClient(*APoint));
        return S_OK;
    });
}

HRESULT TORVOUIControl::PaintTo(HDC DC, Integer X, Integer Y)
{
    return CheckedCall(CheckAccess(), [&] {
        DoPaintTo(DC, X, Y);
        return S_OK;
    });
}

// Paints by sending the control its own erase and paint messages with DC as the target. The
// messages run through the hooked window procedure, so a plug-in's message handler sees them too.
void TORVOUIControl::DoPaintTo(HDC DC, Integer X, Integer Y)
{
    TControl* control = Control();
    // Puts back the device context and removes csPaintCopy even when painting throws. Otherwise
    // the caller's DC would keep the shifted origin and the clip, and the control would go on
    // treating its paints as copies.
    struct TPaintCopyState {
        TControl* Control;
        int Saved;
        HDC DC;
        ~TPaintCopyState()
        {
            RestoreDC(DC, Saved);
            TControlState state = Control->ControlState();
            state.Exclude(csPaintCopy);
            Control->SetControlState(state);
        }
    };
    TControlState state = control->ControlState();
    state.Include(csPaintCopy);
    control->SetControlState(state);
    // SaveDC runs here, before the origin and clip are changed, so the restore also covers both of
    // those.
    TPaintCopyState restore{control, SaveDC(DC), DC};
    // A negative window origin moves the drawing right and down: with X = 10, the control's column
    // 0 lands on column 10 of DC. The clip on the next line is given in the control's own
    // coordinates, so it has to follow the shift.
    OffsetWindowOrgEx(DC, -Scale(X), -Scale(Y), nullptr);
    IntersectClipRect(DC, 0, 0, control->Width(), control->Height());
    // The background goes first, as painting would otherwise be erased again.
    control->Perform(WM_ERASEBKGND, WPARAM(DC), LPARAM(DC));
    control->Perform(WM_PAINT, WPARAM(DC), 0);
}

HRESULT TORVOUIControl::Invalidate()
{
    return CheckedCall(CheckAccess(), [&] {
        Control()->Invalidate();
        return S_OK;
    });
}

// Derived classes call this first and then add their own events. Each event is set outright, so a
// handler that was on the control before is replaced.
void TORVOUIControl::Hook()
{
    TControl* control = Control();
    // Kept for two uses: PlainWindowProc passes messages on to it, and Unhook puts it back.
    FPrevWndProc = control->WindowProc();
    control->SetWindowProc([this](TMessage& AMessage) {
        // The message may free the control and drop the last reference.
        TComPtr<IUnknown> keepAlive(Sender());
        // Counts nested messages. TORVOUIFormControl::Release reads it to tell whether the form
        // may be freed at once.
        ++FMessageDepth;
        // Declared after keepAlive and therefore destroyed before it, so the counter is lowered
        // while the adapter still exists, also when the message throws.
        struct TLeave {
            Integer& Depth;
            ~TLeave() { --Depth; }
        } leave{FMessageDepth};
        WindowProc(AMessage);
    });
    control->SetOnContextPopup(TContextPopupEvent(this, &TORVOUIControl::ControlContextPopup));
    control->SetOnMouseDown(TMouseEvent(this, &TORVOUIControl::ControlMouseDown));
    control->SetOnMouseLeave(TNotifyEvent(this, &TORVOUIControl::ControlMouseLeave));
    control->SetOnMouseMove(TMouseMoveEvent(this, &TORVOUIControl::ControlMouseMove));
    control->SetOnMouseUp(TMouseEvent(this, &TORVOUIControl::ControlMouseUp));
    control->SetOnMouseWheel(TMouseWheelEvent(this, &TORVOUIControl::ControlMouseWheel));
    // PlainWindowProc learns of moves and resizes from WM_MOVE and WM_SIZE; a graphic control has
    // no window of its own and reports them through this event.
    if (auto* graphic = dynamic_cast<TNUXGraphicControl*>(control))
        graphic->SetOnBoundsChanged(TNotifyEvent(this, &TORVOUIControl::ControlBoundsChanged));
}

// Has to clear every event that Hook sets, since each of them holds a pointer to this adapter.
void TORVOUIControl::Unhook()
{
    TControl* control = Control();
    control->SetOnContextPopup({});
    control->SetOnMouseDown({});
    control->SetOnMouseLeave({});
    control->SetOnMouseMove({});
    control->SetOnMouseUp({});
    control->SetOnMouseWheel({});
    if (auto* graphic = dynamic_cast<TNUXGraphicControl*>(control))
        graphic->SetOnBoundsChanged({});
    control->SetWindowProc(FPrevWndProc);
}

// No plug-in filter at this level; TORVOUIWinControl puts its message handler around
// PlainWindowProc.
void TORVOUIControl::WindowProc(TMessage& AMessage) { PlainWindowProc(AMessage); }

// As in the other event methods, the events interface is asked for at each event. Without one the
// event ends here and the control behaves as usual.
void TORVOUIControl::ControlChanged(TObject*)
{
    if (auto events = Events<IORVOUIChangeEvents>())
        events->OnChanged(Sender());
}

// The plug-in hears of the change before the control's own procedure handles the message. A change
// of both position and size can report twice, once for each message.
void TORVOUIControl::PlainWindowProc(TMessage& AMessage)
{
    if (AMessage.Msg == WM_MOVE || AMessage.Msg == WM_SIZE)
        DoBoundsChanged();
    FPrevWndProc(AMessage);
}

void TORVOUIControl::DoBoundsChanged()
{
    if (auto events = Events<IORVOUIBoundsEvents>())
        events->OnBoundsChanged(Sender());
}

void TORVOUIControl::ControlContextPopup(TObject*, TPoint MousePos, bool& Handled)
{
    if (auto events = Events<IORVOUIPopupEvents>()) {
        const TPoint p = Revert(MousePos);
        // A nonzero answer tells the control that the plug-in has dealt with the menu, so its
        // default one is not shown.
        Handled = events->OnContextPopup(Sender(), p.X, p.Y) != 0;
    }
}

void TORVOUIControl::ControlMouseDown(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    auto events = Events<IORVOUIMouseEvents>();
    if (!events)
        return;
    const TPoint p = Revert(TPoint{X, Y});
    // A double click arrives as a mouse-down with ssDouble in the shift state and replaces
    // OnMouseDown. The plug-in therefore gets down, up, double click, up.
    if (Shift.Contains(ssDouble))
        events->OnMouseDoubleClick(Sender(), MouseButtonToORVOUI(Button), p.X, p.Y, ShiftStateToORVOUIModifiers(Shift));
    else
        events->OnMouseDown(Sender(), MouseButtonToORVOUI(Button), p.X, p.Y, ShiftStateToORVOUIModifiers(Shift));
}

void TORVOUIControl::ControlMouseLeave(TObject*)
{
    if (auto events = Events<IORVOUIMouseEvents>())
        events->OnMouseLeave(Sender());
}

void TORVOUIControl::ControlMouseMove(TObject*, TShiftState Shift, Integer X, Integer Y)
{
    if (auto events = Events<IORVOUIMouseEvents>()) {
        const TPoint p = Revert(TPoint{X, Y});
        events->OnMouseMove(Sender(), p.X, p.Y, ShiftStateToORVOUIModifiers(Shift));
    }
}

void TORVOUIControl::ControlMouseUp(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (auto events = Events<IORVOUIMouseEvents>()) {
        const TPoint p = Revert(TPoint{X, Y});
        events->OnMouseUp(Sender(), MouseButtonToORVOUI(Button), p.X, p.Y, ShiftStateToORVOUIModifiers(Shift));
    }
}

void TORVOUIControl::ControlMouseWheel(TObject*, TShiftState Shift, Integer WheelDelta, TPoint MousePos,
                                       bool& Handled)
{
    // The wheel has an events interface of its own, so a handler may take mouse events without it.
    // WheelDelta is passed unscaled, and a nonzero answer marks the message as handled.
    if (auto events = Events<IORVOUIMouseWheelEvents>()) {
        const TPoint p = Revert(MousePos);
        Handled = events->OnMouseWheel(Sender(), WheelDelta, p.X, p.Y, ShiftStateToORVOUIModifiers(Shift)) != 0;
    }
}

// Looks the adapter up through the links of the parent control. The result is null without a
// parent, and also when the parent is a control that no adapter is linked to.
TComPtr<IUnknown> TORVOUIControl::GetParentAdapter() const
{
    TWinControl* parent = Control()->Parent();
    TComPtr<IORVOUIWinControl> adapter;
    if (parent && TNUXObjectLinks::GetData(parent, adapter))
        return TComPtr<IUnknown>(adapter);
    return nullptr;
}

// Moves the control and keeps the child lists of both parent adapters in step with it.
void TORVOUIControl::SetParentAdapter(IUnknown* AValue)
{
    auto* parent = static_cast<TWinControl*>(ExtractObjectOrRaise(AValue, TWinControl::StaticClass()));
    TControl* control = Control();
    // Also keeps the container's list free of duplicates, since AddChild does not look for an
    // existing entry.
    if (parent == control->Parent())
        return;
    // Read before SetParent, because afterwards the lookup would find the new parent. The new
    // container takes its reference before the old one gives its own up, so the count does not dip
    // in between.
    TComPtr<IUnknown> oldParent = GetParentAdapter();
    control->SetParent(parent);
    TComPtr<IORVOUIControlContainer> container;
    if (AValue && Supports(AValue, container))
        container->AddChild(this);
    if (oldParent && Supports(oldParent.Get(), container))
        container->RemoveChild(this);
    // The setting is copied from the new parent at this moment. Changing it on the parent later
    // does not reach controls already placed there.
    TComPtr<IORVOUIDPIAwareness> awareness;
    if (AValue && Supports(AValue, awareness))
        FDPIAware = awareness->GetDPIAware() != 0;
}

TComPtr<IUnknown> TORVOUIControl::DoGetValueAsObject(Integer AID)
{
    // The parent is handed out as its adapter, not as the control itself, which is why it cannot
    // be a plain mapped property.
    if (AID == PropParent)
        return GetParentAdapter();
    return inherited::DoGetValueAsObject(AID);
}

void TORVOUIControl::DoSetValueAsObject(Integer AID, IUnknown* AValue, HRESULT& AResult)
{
    if (AID == PropParent)
        SetParentAdapter(AValue);
    else
        inherited::DoSetValueAsObject(AID, AValue, AResult);
}

// --- TORVOUIWinControl ---------------------------------------------------------

void TORVOUIWinControl::Construct()
{
    TORVOUIControl::Construct();
    MapProperty(22, u"TabOrder", WinControl());
    // Asked for once and kept, since WindowProc needs it for each message. The base Construct has
    // already hooked the control by now; messages arriving before this line find it empty and take
    // the plain path.
    FMessageHandler = Events<IORVOUIWndProcEvents>();
}

void TORVOUIWinControl::Detach()
{
    TORVOUIControl::Detach();
    // Gives up the references to the child adapters. This also happens when the base Detach
    // returned early because nothing was bound any more.
    FControls.clear();
}

HRESULT TORVOUIWinControl::GetControl(Integer AIndex, const TGUID& IID, void** AObject)
{
    if (!AObject)
        return E_POINTER;
    *AObject = nullptr;
    // Indexes follow the order in which children were added through their Parent property. With
    // two children, 0 and 1 are valid.
    if (AIndex < 0 || AIndex >= GetControlCount())
        return E_INVALIDARG;
    // Any failed query is reported as E_FAIL, so callers do not see the child's own error code.
    return Succeeded(FControls[AIndex]->QueryInterface(IID, AObject)) ? S_OK : E_FAIL;
}

HWND TORVOUIWinControl::GetHandle()
{
    // Asking for the handle can create the window, which must belong to the main thread.
    // Elsewhere, or once the control is gone, the answer is 0.
    if (!IsMainThread() || !WinControl())
        return 0;
    try {
        return WinControl()->Handle();
    } catch (const Exception&) {
        return 0;
    }
}

// Tests for a window without creating one, unlike GetHandle.
LongBool TORVOUIWinControl::HasHandle() { return WinControl() && WinControl()->HandleAllocated() ? -1 : 0; }

HRESULT TORVOUIWinControl::SetFocus()
{
    return CheckedCall(CheckAccess(), [&] {
        // A hidden or disabled control cannot take the focus; this turns that case into an error
        // code before the framework is asked.
        if (!WinControl()->CanFocus())
            return E_FAIL;
        WinControl()->SetFocus();
        return S_OK;
    });
}

// Stores a counted reference, so a child's adapter lives at least until RemoveChild or Detach.
void TORVOUIWinControl::AddChild(IORVOUIControl* AControl) { FControls.emplace_back(AControl); }

// Compares the same interface pointer type that AddChild stored. A control that is not in the list
// is ignored.
void TORVOUIWinControl::RemoveChild(IORVOUIControl* AControl)
{
    auto it = std::find_if(FControls.begin(), FControls.end(), [&](const auto& c) { return c.Get() == AControl; });
    if (it != FControls.end())
        FControls.erase(it);
}

void TORVOUIWinControl::Hook()
{
    TORVOUIControl::Hook();
    TWinControl* control = WinControl();
    control->SetOnEnter(TNotifyEvent(this, &TORVOUIWinControl::ControlEnter));
    control->SetOnExit(TNotifyEvent(this, &TORVOUIWinControl::ControlExit));
    control->SetOnKeyDown(TKeyEvent(this, &TORVOUIWinControl::ControlKeyDown));
    control->SetOnKeyPress(TKeyPressEvent(this, &TORVOUIWinControl::ControlKeyPress));
    control->SetOnKeyUp(TKeyEvent(this, &TORVOUIWinControl::ControlKeyUp));
}

// Runs in the reverse order of Hook: its own events first, then the base, which ends by restoring
// the window procedure.
void TORVOUIWinControl::Unhook()
{
    TWinControl* control = WinControl();
    control->SetOnEnter({});
    control->SetOnExit({});
    control->SetOnKeyDown({});
    control->SetOnKeyPress({});
    control->SetOnKeyUp({});
    TORVOUIControl::Unhook();
}

// Lets the plug-in act before and after the control. A nonzero answer from OnBeforeWndProc ends
// the message there: neither the control nor OnAfterWndProc sees it, and the result set by the
// handler is returned.
void TORVOUIWinControl::WindowProc(TMessage& AMessage)
{
    if (!FMessageHandler) {
        PlainWindowProc(AMessage);
        return;
    }
    NativeInt result = AMessage.Result;
    const bool handled = FMessageHandler->OnBeforeWndProc(AMessage.Msg, NativeInt(AMessage.WParam),
                                                          NativeInt(AMessage.LParam), result) != 0;
    // Stored even when the message was not handled, so the control's procedure starts from the
    // handler's value.
    AMessage.Result = result;
    if (handled)
        return;
    PlainWindowProc(AMessage);
    result = AMessage.Result;
    // Still works if the message freed the control, because the reference taken in Hook keeps the
    // adapter and this handler alive. The handler can change the result one last time.
    FMessageHandler->OnAfterWndProc(AMessage.Msg, NativeInt(AMessage.WParam), NativeInt(AMessage.LParam), result);
    AMessage.Result = result;
}

void TORVOUIWinControl::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    // Reported as 1 or 0, not as the -1 that LongBool results use.
    if (AID == PropFocused)
        AValue = Variant(Integer(WinControl()->Focused() ? 1 : 0));
    else
        inherited::DoGetValueAsVariant(AID, AValue, AResult);
}

void TORVOUIWinControl::ControlEnter(TObject*)
{
    if (auto events = Events<IORVOUIKeyboardEvents>())
        events->OnEnter(Sender());
}

void TORVOUIWinControl::ControlExit(TObject*)
{
    if (auto events = Events<IORVOUIKeyboardEvents>())
        events->OnExit(Sender());
}

void TORVOUIWinControl::ControlKeyDown(TObject*, Word& Key, TShiftState Shift)
{
    if (auto events = Events<IORVOUIKeyboardEvents>())
        events->OnKeyDown(Sender(), Key, ShiftStateToORVOUIModifiers(Shift));
}

void TORVOUIWinControl::ControlKeyPress(TObject*, char16_t& Key)
{
    if (auto events = Events<IORVOUIKeyboardEvents>())
        events->OnKeyPress(Sender(), Key);
}

void TORVOUIWinControl::ControlKeyUp(TObject*, Word& Key, TShiftState Shift)
{
    if (auto events = Events<IORVOUIKeyboardEvents>())
        events->OnKeyUp(Sender(), Key, ShiftStateToORVOUIModifiers(Shift));
}

// --- TORVOUIForm -----------------------------------------------------------------

TORVOUIForm::TORVOUIForm(HWND AOwnerWindow, bool AUseOwnerAsParent)
    : TNUXLocalizableForm(nullptr, 0), FUseOwnerAsParent(AUseOwnerAsParent)
{
    // Kept for CreateParams. FindControl knows the framework's own controls; for any other window
    // it gives null, the form stays without a parent control, and CreateParams attaches it to this
    // handle directly.
    FOwnerHandle = AOwnerWindow;
    if (AUseOwnerAsParent)
        SetParent(FindControl(AOwnerWindow));
}

Integer TORVOUIForm::BorderWidth() const { return ScaleFactor()->Revert(FBorderWidth); }

void TORVOUIForm::SetBorderWidth(Integer Value)
{
    // The field holds pixels while callers use unscaled units: with a factor of 3/2, setting 10
    // stores and pads 15, and BorderWidth reverts it to 10.
    FBorderWidth = ScaleFactor()->Apply(Value);
    Padding()->SetBounds(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
}

void TORVOUIForm::Localize()
{
    // The base goes first, so texts set by the plug-in's handler are not overwritten by it.
    TNUXLocalizableForm::Localize();
    if (OnLocalize)
        OnLocalize(this);
}

bool TORVOUIForm::IsShortCut(TMessage& Message)
{
    bool handled = false;
    // The plug-in is asked first; the form's own shortcuts are tried when it leaves the key
    // unhandled.
    if (OnShortCut)
        OnShortCut(Message, handled);
    return handled || TNUXLocalizableForm::IsShortCut(Message);
}

void TORVOUIForm::CreateParams(TCreateParams& Params)
{
    TNUXLocalizableForm::CreateParams(Params);
    // Covers an owner window that is no framework control. WS_POPUP and WS_CHILD exclude each
    // other, so the first must go before the window can be a child of FOwnerHandle.
    if (FUseOwnerAsParent && !Parent()) {
        Params.Style = (Params.Style & ~WS_POPUP) | WS_CHILD | WS_GROUP | WS_TABSTOP;
        Params.WndParent = FOwnerHandle;
    }
}

void TORVOUIForm::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    // Holds back layout until all children are scaled, so aligned controls are not arranged from
    // half-converted sizes. The guard ends this after OnChangeScale, so the plug-in's own changes
    // join the same layout pass, and it also runs when something throws.
    DisableAlign();
    struct TEnable {
        TWinControl* Control;
        ~TEnable() { Control->EnableAlign(); }
    } enable{this};
    TNUXLocalizableForm::ChangeScale(M, D, IsDpiChange);
    if (OnChangeScale)
        OnChangeScale(this, M, D);
}

void TORVOUIForm::DoShow()
{
    TNUXLocalizableForm::DoShow();
    // Repeated at each show, so a form hidden during a language change comes up with current
    // texts.
    Localize();
}

void TORVOUIForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXLocalizableForm::Notification(AComponent, Operation);
    // A component that is going away must not keep its links, or a later lookup could find an
    // adapter for a dead object.
    if (Operation == opRemove)
        TNUXObjectLinks::Release(AComponent);
}

// --- TORVOUIFormControl ----------------------------------------------------------

TORVOUIFormControl::TORVOUIFormControl(IUnknown* AEventsHandler, HWND AOwnerWindow, bool AUseOwnerAsParent)
    : TORVOUIWinControl(AEventsHandler, nullptr), FOwnerWindow(AOwnerWindow), FUseOwnerAsParent(AUseOwnerAsParent)
{
}

// The form gets no owning component, so the AOwner argument is unused and the form's life ends
// through Release or its own destruction.
TObject* TORVOUIFormControl::CreateControl(TComponent*)
{
    return New<TORVOUIForm>(FOwnerWindow, FUseOwnerAsParent);
}

void TORVOUIFormControl::Construct()
{
    TORVOUIWinControl::Construct();
    Form()->SetDoubleBuffered(true);
    // The default until a plug-in sets a placement; DoSetPlacement then switches to poDesigned.
    Form()->SetPosition(poScreenCenter);
    // Lets a plug-in drop its own references while the form is still open.
    _AddRef(); // dropped when the form is destroyed
    if (auto events = Events<IORVOUIFormEvents>())
        events->OnCreated(FormSender());
}

void TORVOUIFormControl::MapProperties()
{
    TORVOUIWinControl::MapProperties();
    TORVOUIForm* form = Form();
    MapProperty(33, u"Caption", form);
    MapProperty(34, u"CloseByEscape", form);
    MapProperty(37, u"ShowOnTaskBar", form);
    MapProperty(36, u"BorderWidth", form);
}

void TORVOUIFormControl::Hook()
{
    TORVOUIWinControl::Hook();
    TORVOUIForm* form = Form();
    form->SetOnActivate(TNotifyEvent(this, &TORVOUIFormControl::FormActivate));
    form->SetOnDeactivate(TNotifyEvent(this, &TORVOUIFormControl::FormDeactivate));
    form->SetOnCloseQuery(TCloseQueryEvent(this, &TORVOUIFormControl::FormCloseQuery));
    // FormDestroy gives back the reference taken in Construct. Without this event the adapter
    // would never be freed.
    form->SetOnDestroy(TNotifyEvent(this, &TORVOUIFormControl::FormDestroy));
    form->OnChangeScale = TChangeScaleEvent(this, &TORVOUIFormControl::FormChangeScale);
    form->OnLocalize = TNotifyEvent(this, &TORVOUIFormControl::FormLocalize);
    form->OnShortCut = TShortCutEvent(this, &TORVOUIFormControl::FormShortCut);
}

void TORVOUIFormControl::Unhook()
{
    TORVOUIForm* form = Form();
    form->SetOnActivate({});
    form->SetOnDeactivate({});
    form->SetOnCloseQuery({});
    form->SetOnDestroy({});
    form->OnChangeScale = {};
    form->OnLocalize = {};
    form->OnShortCut = {};
    TORVOUIWinControl::Unhook();
}

void TORVOUIFormControl::FormActivate(TObject*)
{
    if (auto events = Events<IORVOUIFormEvents>())
        events->OnActivated(FormSender());
}

void TORVOUIFormControl::FormDeactivate(TObject*)
{
    if (auto events = Events<IORVOUIFormEvents>())
        events->OnDeactivated(FormSender());
}

// M over D is the ratio of the new scale to the old, for example 144 and 96 for a step from 100%
// to 150%. It is sent to handlers that support the second form events interface.
void TORVOUIFormControl::FormChangeScale(TObject*, Integer M, Integer D)
{
    if (auto events = Events<IORVOUIFormEvents2>())
        events->OnChangeScale(FormSender(), M, D);
}

void TORVOUIFormControl::FormLocalize(TObject*)
{
    if (auto events = Events<IORVOUIFormEvents>())
        events->OnLocalize(FormSender());
}

void TORVOUIFormControl::FormShortCut(TMessage& Message, bool& Handled)
{
    auto events = Events<IORVOUIFormEvents>();
    if (!events)
        return;
    LongBool handled = 0;
    // WParam is the virtual key code, and the modifiers are worked out from the key data in
    // LParam.
    events->OnShortCut(FormSender(), Integer(Message.WParam),
                       ShiftStateToORVOUIModifiers(KeyDataToShiftState(Message.LParam)), handled);
    Handled = handled != 0;
}

void TORVOUIFormControl::FormCloseQuery(TObject*, bool& CanClose)
{
    auto events = Events<IORVOUIFormEvents>();
    if (!events)
        return;
    // Starts from the form's own answer, so a handler that does nothing leaves it as it was.
    LongBool allowed = CanClose ? -1 : 0;
    events->OnCloseQuery(FormSender(), allowed);
    // For a modal form Release just notes the request, and CanClose stays true so the modal loop
    // can end; ShowModal then releases the form. For a modeless one it posts the release.
    if (allowed)
        Release(-1);
    // A modeless form is freed by the posted release, never hidden.
    CanClose = allowed && Form() && Form()->FormState().Contains(fsModal);
}

void TORVOUIFormControl::FormDestroy(TObject*)
{
    TComPtr<IUnknown> keepAlive(Sender()); // the adapter outlives this event
    // Sent while the adapter is still bound, so the plug-in can read the form one last time.
    // Detach and the release of Construct's reference have to follow in this order.
    if (auto events = Events<IORVOUIFormEvents>())
        events->OnDestroyed(FormSender());
    Detach();
    _Release();
}

HRESULT TORVOUIFormControl::Close()
{
    return CheckedCall(CheckAccess(), [&] {
        // The plug-in can still refuse in OnCloseQuery, so S_OK means that closing was requested,
        // not that the form is gone.
        Form()->Close();
        return S_OK;
    });
}

HRESULT TORVOUIFormControl::GetFocusedControl(IORVOUIWinControl** AControl)
{
    if (!AControl)
        return E_POINTER;
    *AControl = nullptr;
    return CheckedCall(CheckAccess(), [&] {
        TWinControl* active = Form()->ActiveControl();
        // E_FAIL means that the form has no active control; E_NOINTERFACE below means that there
        // is one, but without an adapter of this kind.
        if (!active)
            return E_FAIL;
        TComPtr<IORVOUIWinControl> adapter;
        if (!TNUXObjectLinks::GetData(active, adapter))
            return E_NOINTERFACE;
        *AControl = adapter.Detach();
        return S_OK;
    });
}

HRESULT TORVOUIFormControl::Localize()
{
    return CheckedCall(CheckAccess(), [&] {
        Form()->Localize();
        return S_OK;
    });
}

// Ends the form in one of three ways: a modal form is asked to leave its loop, a form in use or
// with APostponed set is released by a posted message, and otherwise it is freed at once.
HRESULT TORVOUIFormControl::Release(LongBool APostponed)
{
    return CheckedCall(CheckAccess(), [&] {
        TORVOUIForm* form = Form();
        if (form->FormState().Contains(fsModal)) {
            // ShowModal reads this after the loop, as the form must outlive its own modal call.
            FReleaseRequested = true;
            // A result already chosen, such as mrOk, is kept; mrCancel just makes sure that the
            // loop ends.
            if (form->ModalResult() == mrNone)
                form->SetModalResult(mrCancel);
        } else if (APostponed || FMessageDepth > 0) {
            // Freeing the form inside one of its own messages would return
            // into freed code. The release is posted to its window.
            form->HandleNeeded();
            form->Release();
        } else
            Free(form);
        return S_OK;
    });
}

// Returns the modal result, or -1 when access is refused or showing the form throws.
Integer TORVOUIFormControl::ShowModal()
{
    if (Failed(CheckAccess()))
        return -1;
    // The form may be destroyed inside the loop and drop the adapter's own reference, yet members
    // are used afterwards.
    TComPtr<IUnknown> keepAlive(Sender());
    try {
        const Integer result = Form()->ShowModal();
        // The exchange clears the request so that it is acted on once. Form() is null when the
        // form was already destroyed during the loop.
        if (std::exchange(FReleaseRequested, false) && Form())
            Form()->Release();
        return result;
    } catch (...) {
        return -1;
    }
}

void TORVOUIFormControl::DoSetPlacement(const TORVOUIControlPlacement& APlacement)
{
    TORVOUIWinControl::DoSetPlacement(APlacement);
    // Otherwise poScreenCenter would move the form away from the given bounds when it is shown.
    Form()->SetPosition(poDesigned);
}

void TORVOUIFormControl::DoGetValueAsVariant(Integer AID, Variant& AValue, HRESULT& AResult)
{
    TORVOUIForm* form = Form();
    switch (AID) {
    case PropBorderIcons: {
        // Bit flags: 1 for the system menu, 2 for minimise, 4 for maximise. A form with system
        // menu and maximise reads as 5.
        const TBorderIcons icons = form->BorderIcons();
        AValue = Variant(Integer((icons.Contains(biSystemMenu) ? 1 : 0) | (icons.Contains(biMinimize) ? 2 : 0) |
                                 (icons.Contains(biMaximize) ? 4 : 0)));
        break;
    }
    case PropBorderStyle: {
        // The value is the position in GUIBorderStyles, so bsDialog reads as 2. A style not in the
        // table would read as 6, one past its last index.
        const auto* it = std::find(std::begin(GUIBorderStyles), std::end(GUIBorderStyles), form->BorderStyle());
        AValue = Variant(Integer(it - std::begin(GUIBorderStyles)));
        break;
    }
    // The icon handle travels as a 64-bit number; no copy of the icon is made here.
    case PropIcon: AValue = Variant(Int64(form->Icon()->Handle())); break;
    default: inherited::DoGetValueAsVariant(AID, AValue, AResult);
    }
}

void TORVOUIFormControl::DoSetValueAsVariant(Integer AID, const Variant& AValue, HRESULT& AResult)
{
    TORVOUIForm* form = Form();
    switch (AID) {
    case PropBorderIcons: {
        // Invariant settings make a value given as text convert the same way under any regional
        // settings.
        const Integer flags = AValue.AsInteger(InvariantFormatSettings());
        TBorderIcons icons;
        if (flags & 1)
            icons.Include(biSystemMenu);
        if (flags & 2)
            icons.Include(biMinimize);
        if (flags & 4)
            icons.Include(biMaximize);
        // Replaces the whole set: writing 2 leaves minimise alone and takes the system menu away.
        form->SetBorderIcons(icons);
        break;
    }
    case PropBorderStyle: {
        const Integer value = AValue.AsInteger(InvariantFormatSettings());
        // Numbers outside 0 to 5, such as -1 or 6, fall back to bsSizeable without an error.
        form->SetBorderStyle(value >= 0 && value < Integer(std::size(GUIBorderStyles)) ? GUIBorderStyles[value]
                                                                                        : bsSizeable);
        break;
    }
    case PropIcon: form->Icon()->SetHandle(HICON(AValue.AsInt64(InvariantFormatSettings()))); break;
    default: inherited::DoSetValueAsVariant(AID, AValue, AResult);
    }
}
