// TWinControl: the window, the child lists, messages and geometry;
// TScrollingWinControl.
#include <algorithm>

#include "platform/rtl/Format.h"
#include "platform/rtl/Geometry.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Docking.h"
#include "platform/win/Cursors.h"
#include "platform/win/Gestures.h"
#include "platform/win/WindowTree.h"

// Ties each control object to a system window and keeps the two in step. Windows are created on
// demand, parents before children; InitWndProc binds the new window to its object, and from then
// on messages run through MainWndProc, WndProc and Dispatch to a handler or the default procedure.
// Children without a window live in FControls and get mouse, cursor, gesture and context menu
// input from their parent's window, while windowed ones live in FWinControls, topmost last.
// FHandle, FShowing and the bounds mirror the system's state and are refreshed from its messages.
// The end of the code sets up the scroll bar objects of scrolling controls.
IMPLEMENT_CLASS(TWinControl, [](TClassBuilder<TWinControl>& c) {
    c.Property(u"DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered)
        .Default(false)
        .Public();
    c.Property(u"Padding", &TWinControl::Padding, &TWinControl::SetPadding).Public();
    c.Property(u"ParentDoubleBuffered", &TWinControl::ParentDoubleBuffered, &TWinControl::SetParentDoubleBuffered)
        .Default(true)
        .Public();
    c.Property(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1).Public();
    c.Property(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false).Public();
    c.Property(u"OnEnter", &TWinControl::FOnEnter).Public();
    c.Property(u"OnExit", &TWinControl::FOnExit).Public();
    c.Property(u"OnKeyDown", &TWinControl::FOnKeyDown).Public();
    c.Property(u"OnKeyPress", &TWinControl::FOnKeyPress).Public();
    c.Property(u"OnKeyUp", &TWinControl::FOnKeyUp).Public();
})
IMPLEMENT_CLASS(TControlScrollBar, [](TClassBuilder<TControlScrollBar>& c) {
    c.Property(u"Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
    c.Property(u"Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
    c.Property(u"Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange).Default(0);
    c.Property(u"Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
})
IMPLEMENT_CLASS(TScrollingWinControl, [](TClassBuilder<TScrollingWinControl>& c) {
    c.Property(u"AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll)
        .Default(false)
        .Public();
    c.Property(u"HorzScrollBar", &TScrollingWinControl::HorzScrollBar).Public();
    c.Property(u"VertScrollBar", &TScrollingWinControl::VertScrollBar).Public();
})

using detail::ControlsGlobals;

using detail::ParentFormOf;

namespace {

bool IsClientMouseMessage(UINT msg)
{
    // Two ranges, because WM_MOUSEWHEEL lies between them and carries screen coordinates, while
    // the messages accepted here carry client ones.
    return (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) || (msg >= WM_XBUTTONDOWN && msg <= WM_XBUTTONDBLCLK);
}

} // namespace

// The first message of a new window names the control being created: it
// takes the handle and moves the window onto its own procedure.
LRESULT InitWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    auto& g = ControlsGlobals();
    TWinControl* control = g.CreationControl;
    if (!control)
        return DefWindowProc(Wnd, Msg, WParam, LParam);
    // Cleared before any message reaches the control, so that another window created while
    // handling it is not bound to this control.
    g.CreationControl = nullptr;
    control->FHandle = Wnd;
    g.Windows[Wnd] = control;
    SetWindowLongPtr(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control->FObjectInstance));
    // Later messages go straight to the control's own procedure; this first one has to be passed
    // on by hand.
    return CallWindowProc(control->FObjectInstance, Wnd, Msg, WParam, LParam);
}

// --- Construction ------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
    // The system can call only a plain function pointer, so this object gets a procedure of its
    // own that leads to MainWndProc. It has to live as long as the window.
    FObjectInstance = MakeObjectInstance([this](TMessage& m) { MainWndProc(m); });
    FBrush = New<TBrush>();
    FBrush->SetColor(FColor);
    FPadding = New<TPadding>(this);
    FPadding->OnChange = TNotifyEvent(this, &TWinControl::PaddingChanged);
}

TWinControl::~TWinControl()
{
    // Normally gone in BeforeDestruction; this covers a plain delete.
    if (FHandle)
        DestroyWindow(FHandle);
    if (FParent)
        FParent->Remove(this);
    // Children still present are only detached, so that none keeps a pointer to a destroyed
    // parent; freeing them is the work of BeforeDestruction.
    for (TControl* c : FControls) {
        c->FParent = nullptr;
        ForgetHostDockSite(c);
    }
    for (TControl* c : FWinControls) {
        c->FParent = nullptr;
        ForgetHostDockSite(c);
    }
    // Released only after DestroyWindow, which still sends messages through this procedure.
    FreeObjectInstance(FObjectInstance);
    Free(FPadding);
    Free(FBrush);
}

void TWinControl::BeforeDestruction()
{
    Destroying();
    if (FParent)
        RemoveFocus(true);
    // The windows go first, children's included, so the loop below frees objects that no longer
    // have a window.
    DestroyHandle();
    // A parent frees its children, whoever owns them.
    while (ControlCount() > 0) {
        // Taken from the end, so windowed children go before the others. Removing the child before
        // freeing it shortens the list, which ends the loop, and leaves the child without a parent
        // to detach from.
        TControl* child = Controls(ControlCount() - 1);
        Remove(child);
        Free(child);
    }
    inherited::BeforeDestruction();
}

// --- Children ----------------------------------------------------------------

TControl* TWinControl::Controls(Integer Index) const
{
    // One index runs over both lists, children without a window first. With 3 of those and 2
    // windowed ones, index 3 is the first windowed child and index 5 throws.
    const size_t n = FControls.size();
    if (Index < 0 || size_t(Index) >= n + FWinControls.size())
        throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
    return size_t(Index) < n ? FControls[size_t(Index)] : FWinControls[size_t(Index) - n];
}

bool TWinControl::ContainsControl(TControl* Control) const
{
    // The walk begins at the control itself, so a control contains itself; null gives false.
    for (TControl* c = Control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

void TWinControl::Insert(TControl* AControl)
{
    // Pure bookkeeping, without messages or alignment; InsertControl adds those. Only windowed
    // children enter the tab list.
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        FWinControls.push_back(w);
        FTabList.push_back(w);
    } else {
        FControls.push_back(AControl);
    }
    AControl->FParent = this;
}

void TWinControl::Remove(TControl* AControl)
{
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        std::erase(FTabList, w);
        std::erase(FWinControls, w);
    } else {
        std::erase(FControls, AControl);
    }
    AControl->FParent = nullptr;
    // A dock site entry that names this control would be stale once the child has left.
    if (HostDockSite(AControl) == this)
        ForgetHostDockSite(AControl);
}

void TWinControl::InsertControl(TControl* AControl)
{
    // The list message is sent before the insertion and the control message after it.
    // RemoveControl mirrors this, so at the time of CM_CONTROLCHANGE the child is in the list both
    // times.
    Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), LPARAM(true));
    Insert(AControl);
    // A child being read from a stream skips all this: its properties are still arriving, and
    // ReadState updates its window state at the end.
    if (!AControl->ComponentState().Contains(csReading)) {
        AControl->Perform(CM_PARENTCOLORCHANGED);
        AControl->Perform(CM_PARENTFONTCHANGED);
        AControl->Perform(CM_PARENTSHOWHINTCHANGED);
        AControl->Perform(CM_PARENTBIDIMODECHANGED);
        AControl->Perform(CM_PARENTDOUBLEBUFFEREDCHANGED);
        // A windowed child may get its own window now; any other is drawn on this one, so its area
        // must be repainted.
        if (auto* w = dynamic_cast<TWinControl*>(AControl))
            w->UpdateControlState();
        else if (FHandle)
            AControl->Invalidate();
        AlignControl(AControl);
    }
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), LPARAM(true));
}

void TWinControl::RemoveControl(TControl* AControl)
{
    // Otherwise the next gesture message would be sent to a control that is no longer here.
    if (FGestureTarget == AControl)
        FGestureTarget = nullptr;
    Perform(CM_CONTROLCHANGE, WPARAM(AControl), LPARAM(false));
    if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
        // Focus and window are given up while the control still has its parent.
        w->RemoveFocus(true);
        w->DestroyHandle();
    } else if (FHandle) {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    Remove(AControl);
    Perform(CM_CONTROLLISTCHANGE, WPARAM(AControl), LPARAM(false));
    // Arranging the remaining children is pointless while this control is being destroyed.
    if (!ComponentState().Contains(csDestroying))
        Realign();
}

TControl* TWinControl::ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls, bool AllLevels)
{
    auto hits = [&](TControl* c) {
        // The point is made relative to the child; the right and bottom edges no longer belong to
        // it.
        const TPoint p{Pos.X - c->FLeft, Pos.Y - c->FTop};
        const TRect r = c->ClientRect();
        if (p.X < r.Left || p.X >= r.Right || p.Y < r.Top || p.Y >= r.Bottom)
            return false;
        // In the designer a hidden control can still be hit, unless its style keeps it invisible
        // there as well.
        if (c->ComponentState().Contains(csDesigning))
            return c->FVisible || !c->FControlStyle.Contains(csNoDesignVisible);
        // CM_HITTEST has the last word: a control can answer 0 for a point inside its rectangle
        // and let what lies beneath be found.
        return c->FVisible && (c->Enabled() || AllowDisabled) &&
               c->Perform(CM_HITTEST, 0, MAKELPARAM(WORD(p.X), WORD(p.Y))) != 0;
    };
    if (AllowWinControls) {
        // Searched from the back because the last child is the topmost. Windowed children come
        // first, as their windows cover whatever is drawn on this one.
        for (auto it = FWinControls.rbegin(); it != FWinControls.rend(); ++it) {
            TWinControl* w = *it;
            if (!hits(w))
                continue;
            if (AllLevels) {
                const TPoint inner{Pos.X - w->FLeft, Pos.Y - w->FTop};
                // If nothing deeper is hit, the child itself is the answer.
                if (TControl* deeper = w->ControlAtPos(inner, AllowDisabled, true, true))
                    return deeper;
            }
            return w;
        }
    }
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it)
        if (hits(*it))
            return *it;
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message)
{
    // The message goes directly to each window procedure and stops at the first child that sets a
    // result. The count is read anew on each pass, since a handler may change the lists.
    for (Integer i = 0; i < ControlCount(); ++i) {
        Controls(i)->FWindowProc(Message);
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::NotifyControls(UINT Msg)
{
    TMessage message{Msg, 0, 0, 0};
    Broadcast(message);
}

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root)
{
    for (Integer i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Children that belong to another owner are left out.
        if (c->Owner() == Root)
            Proc(c);
    }
}

void TWinControl::SetChildOrder(TComponent* Child, Integer Order)
{
    // Order counts within the child's own list, not across both. It is clamped after the removal:
    // in a list of three, order 9 becomes 2, the end.
    auto move = [Order](auto& list, auto* item) {
        auto it = std::find(list.begin(), list.end(), item);
        if (it == list.end())
            return;
        list.erase(it);
        list.insert(list.begin() + std::clamp<ptrdiff_t>(Order, 0, ptrdiff_t(list.size())), item);
    };
    if (auto* w = dynamic_cast<TWinControl*>(Child))
        move(FWinControls, w);
    else if (auto* c = dynamic_cast<TControl*>(Child))
        move(FControls, c);
}

void TWinControl::SetZOrder(bool TopMost)
{
    // The list must agree with the system's stacking, because ControlAtPos reads its end as the
    // top.
    if (FParent) {
        auto& list = FParent->FWinControls;
        auto it = std::find(list.begin(), list.end(), this);
        if (it != list.end()) {
            list.erase(it);
            if (TopMost)
                list.push_back(this);
            else
                list.insert(list.begin(), this);
        }
    }
    if (FHandle)
        SetWindowPos(FHandle, TopMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// --- The window --------------------------------------------------------------

HWND TWinControl::Handle()
{
    // Asking for the handle creates the window; code that must not cause that tests FHandle
    // instead.
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded()
{
    if (FHandle)
        return;
    // A child window can be created only inside an existing parent window.
    if (FParent)
        FParent->HandleNeeded();
    CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // A container does not paint over its children's windows, and dialog keyboard navigation can
    // enter it.
    if (FControlStyle.Contains(csAcceptsControls)) {
        Params.Style |= WS_CLIPCHILDREN;
        Params.ExStyle |= WS_EX_CONTROLPARENT;
    }
    // In the designer the window stays enabled even if the control is not, so that it still
    // receives input.
    if (!ComponentState().Contains(csDesigning) && !Enabled())
        Params.Style |= WS_DISABLED;
    if (FTabStop)
        Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent ? FParent->Handle() : FParentWindow;
    Params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // CreateWnd moves this procedure to FDefWndProc and registers InitWndProc in its place;
    // whatever stands here becomes the target of DefaultHandler.
    Params.WindowClass.lpfnWndProc = DefWindowProc;
    Params.WindowClass.hCursor = LoadCursor(0, IDC_ARROW);
    Params.WinClassName = ClassName();
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    // While the owner is still being read, its window stands in for a parent that has not been set
    // yet; in any other case a child window without a parent is an error.
    if (!params.WndParent && (params.Style & WS_CHILD)) {
        auto* owner = dynamic_cast<TWinControl*>(Owner());
        if (owner && owner->ComponentState().Contains(csReading))
            params.WndParent = owner->Handle();
        else
            throw EInvalidOperation(Format(SParentRequired, {Name()}));
    }
    // Has to be kept before the class is registered with InitWndProc, or the default handling
    // would be lost.
    FDefWndProc = params.WindowClass.lpfnWndProc;
    WNDCLASS registered;
    const bool known = GetClassInfo(0, params.WinClassName.c_str(), &registered) != 0;
    // A class already registered with InitWndProc is used again. One of the same name with another
    // procedure is replaced, since its windows would never be bound to their controls.
    if (!known || registered.lpfnWndProc != InitWndProc) {
        if (known)
            UnregisterClass(params.WinClassName.c_str(), 0);
        WNDCLASS wc = params.WindowClass;
        wc.lpfnWndProc = InitWndProc;
        wc.lpszClassName = params.WinClassName.c_str();
        if (RegisterClass(&wc) == 0)
            RaiseLastOSError(0, u"Registering the window class " + params.WinClassName);
    }
    auto& g = ControlsGlobals();
    // CreateWindowEx sends messages before it returns, and InitWndProc learns from this variable
    // which object they are for.
    g.CreationControl = this;
    try {
        CreateWindowHandle(params);
    } catch (...) {
        g.CreationControl = nullptr;
        throw;
    }
    // Normally empty by now; cleared in case no message reached InitWndProc, so that the next
    // window cannot take this control.
    g.CreationControl = nullptr;
    if (!FHandle)
        RaiseLastOSError(0, u"Creating the window of " + Name());
    // The system may have chosen another position or size than the one asked for.
    UpdateBounds();
    if (FAutoSize)
        AdjustSize();
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    HWND wnd = CreateWindowEx(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style,
                              Params.X, Params.Y, Params.Width, Params.Height, Params.WndParent, 0, 0, Params.Param);
    // InitWndProc has usually stored the handle already; a failure does not overwrite it.
    if (wnd)
        FHandle = wnd;
}

void TWinControl::CreateHandle()
{
    if (FHandle)
        return;
    // The flag must be removed on both ways out, also when creation throws.
    FControlState.Include(csCreating);
    try {
        CreateWnd();
    } catch (...) {
        FControlState.Exclude(csCreating);
        throw;
    }
    FControlState.Exclude(csCreating);
    // A new window starts on top of its siblings, so it is moved to the place its list position
    // calls for.
    if (FParent)
        SetWindowPos(FHandle, FParent->PrecedingWindow(this), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The client size is known now; anchors measure from it.
    for (Integer i = 0; i < ControlCount(); ++i)
        Controls(i)->UpdateAnchorRules();
}

HWND TWinControl::PrecedingWindow(TWinControl* Control) const
{
    // Later siblings lie above, so the next one that has a window is the one to go behind. In a
    // list A, B, C where only C has a window, A is placed behind C. Without such a sibling the
    // control goes to the top.
    auto it = std::find(FWinControls.begin(), FWinControls.end(), Control);
    if (it != FWinControls.end())
        for (++it; it != FWinControls.end(); ++it)
            if ((*it)->FHandle)
                return (*it)->FHandle;
    return HWND_TOP;
}

void TWinControl::DestroyHandle()
{
    if (!FHandle)
        return;
    // Destroying the parent's window would take the child windows along; doing it child by child
    // first lets each control clear its own state.
    for (TWinControl* c : FWinControls)
        c->DestroyHandle();
    DestroyWnd();
}

void TWinControl::DestroyWnd()
{
    DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle()
{
    // While this flag is set, WMWindowPosChanged leaves the stored bounds alone, so they survive
    // for the next window.
    FControlState.Include(csDestroyingHandle);
    HWND wnd = FHandle;
    DestroyWindow(wnd);
    FControlState.Exclude(csDestroyingHandle);
    // WMNCDestroy normally clears the handle during DestroyWindow; this does the same when that
    // message did not reach it.
    if (FHandle == wnd) {
        ControlsGlobals().Windows.erase(wnd);
        FHandle = 0;
        FShowing = false;
    }
}

void TWinControl::RecreateWnd()
{
    // Without a window there is nothing to do: the next creation reads the current properties
    // anyway.
    if (FHandle)
        Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage& Message)
{
    // Has to be asked before the old window goes, since the focus is lost with it.
    const bool wasFocused = Focused();
    FControlState.Include(csRecreating);
    DestroyHandle();
    UpdateControlState();
    FControlState.Exclude(csRecreating);
    // There may be no new window, as UpdateControlState creates one only for a control that is to
    // be shown.
    if (wasFocused && FHandle)
        ::SetFocus(FHandle);
}

void TWinControl::SetParentWindow(HWND Value)
{
    // A control with a parent control takes its window from there, so a foreign parent window is
    // ignored.
    if (FParent || FParentWindow == Value)
        return;
    // An existing window can move from one foreign parent to another; with either end missing it
    // is destroyed, and the update below may create it again.
    if (FHandle && FParentWindow && Value) {
        FParentWindow = Value;
        ::SetParent(FHandle, Value);
    } else {
        DestroyHandle();
        FParentWindow = Value;
    }
    UpdateControlState();
}

void TWinControl::UpdateControlState()
{
    // If some ancestor is not showing, nothing is done now: when it does show, its UpdateShowing
    // goes down to this control.
    TWinControl* top = this;
    while (top->FParent) {
        top = top->FParent;
        if (!top->FShowing)
            return;
    }
    // The topmost control must be a form or sit in a foreign window; a loose tree gets no windows.
    if (top->FParentWindow || ParentFormOf(top, false) == top)
        UpdateShowing();
}

void TWinControl::UpdateShowing()
{
    const bool designing = ComponentState().Contains(csDesigning);
    // The designer shows hidden controls too, except those whose style forbids it. Nothing is
    // shown while the control is being read.
    const bool show = FVisible && !(designing && FControlStyle.Contains(csNoDesignVisible)) &&
                      !FControlState.Contains(csReadingState);
    if (show) {
        if (!FHandle)
            CreateHandle();
        // A copy is walked because creating and showing windows runs handlers that may change the
        // list.
        const std::vector<TWinControl*> children = FWinControls;
        for (TWinControl* c : children)
            c->UpdateShowing();
    }
    // The children were handled first, so the window appears with them already in place. A control
    // to be hidden keeps its window and only has it hidden.
    if (FHandle && FShowing != show) {
        // Set before the message because CMShowingChanged reads it, and turned back if a handler
        // throws, so that the flag still tells the truth.
        FShowing = show;
        try {
            Perform(CM_SHOWINGCHANGED);
        } catch (...) {
            FShowing = !show;
            throw;
        }
    }
}

void TWinControl::CMShowingChanged(TMessage& Message)
{
    // Only the visibility changes here; position, size, stacking and activation are excluded by
    // the flags.
    SetWindowPos(FHandle, 0, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (FShowing ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

void TWinControl::UpdateBounds()
{
    RECT r;
    if (!GetWindowRect(FHandle, &r))
        return;
    // The rectangle comes in screen coordinates, while a child is placed relative to its parent's
    // client area: screen 110, 220 in a parent whose client area starts at 100, 200 gives 10, 20.
    // The style is tested because GetParent returns the owner for a popup window.
    if (GetWindowLongPtr(FHandle, GWL_STYLE) & WS_CHILD)
        if (HWND parent = GetParent(FHandle))
            MapWindowPoints(0, parent, reinterpret_cast<POINT*>(&r), 2);
    const Integer w = r.right - r.left, h = r.bottom - r.top;
    // Without a real change the anchor rules must keep their reference sizes.
    if (r.left == FLeft && r.top == FTop && w == FWidth && h == FHeight)
        return;
    FLeft = r.left;
    FTop = r.top;
    FWidth = w;
    FHeight = h;
    UpdateAnchorRules();
}

// --- Messages ----------------------------------------------------------------

void TWinControl::MainWndProc(TMessage& Message)
{
    // An exception should not travel through the system code that called the window procedure, so
    // the application object handles it here; without one it is passed on.
    try {
        FWindowProc(Message);
    } catch (...) {
        IControlsApplication* app = ControlsGlobals().App;
        if (!app)
            throw;
        app->HandleException(this);
    }
}

bool TWinControl::IsControlMouseMsg(TMessage& Message)
{
    TControl* control = nullptr;
    // While this window holds the mouse capture, the child that asked for it gets the message
    // wherever the pointer is. With no such child the window keeps the message itself.
    if (GetCapture() == FHandle) {
        TControl* capture = ControlsGlobals().CaptureControl;
        if (capture && capture->FParent == this)
            control = capture;
    } else {
        control = ControlAtPos({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}, false);
    }
    if (!control)
        return false;
    // Made relative to the child, possibly negative during capture: -5 is packed as the word 65531
    // and read back as -5 by GET_X_LPARAM.
    const Integer x = GET_X_LPARAM(Message.LParam) - control->FLeft;
    const Integer y = GET_Y_LPARAM(Message.LParam) - control->FTop;
    Message.Result = control->Perform(Message.Msg, Message.WParam, MAKELPARAM(WORD(x), WORD(y)));
    return true;
}

void TWinControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_SETFOCUS:
        // The form is asked first, and a refusal ends the message before any focus handler runs.
        if (TWinControl* form = ParentFormOf(this, true))
            if (!ControlsGlobals().App->SetFocusedControl(form, this))
                return;
        break;
    case WM_KILLFOCUS:
        // The loss of focus is not reported while the control is in the middle of a focus change.
        if (FControlState.Contains(csFocusing))
            return;
        break;
    case WM_NCHITTEST:
        // A window that calls itself transparent at a point still claims it if a child without a
        // window lies there, or that child would never see the mouse. The message carries screen
        // coordinates.
        TControl::WndProc(Message);
        if (Message.Result == HTTRANSPARENT &&
            ControlAtPos(ScreenToClient({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}), false))
            Message.Result = HTCLIENT;
        return;
    default:
        if (IsClientMouseMessage(Message.Msg)) {
            // A request for WM_MOUSELEAVE is used up when the message arrives, so it is renewed
            // with each move.
            if (Message.Msg == WM_MOUSEMOVE && FHandle) {
                TRACKMOUSEEVENT track;
                track.dwFlags = TME_LEAVE;
                track.hwndTrack = FHandle;
                TrackMouseEvent(&track);
            }
            if (IsControlMouseMsg(Message)) {
                // The window's default handling still sees the message (the
                // context menu of a right click, for one).
                if (Message.Result == 0 && FHandle)
                    DefWindowProc(FHandle, Message.Msg, Message.WParam, Message.LParam);
                return;
            }
        }
        break;
    }
    TControl::WndProc(Message);
}

void TWinControl::Dispatch(TMessage& Message)
{
    // Handlers replace the default processing: one that still wants it has to call DefaultHandler
    // itself, and its place before or after the handler's own work matters in several of them.
    switch (Message.Msg) {
    case WM_PAINT:
        WMPaint(Message);
        break;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        break;
    case WM_PRINTCLIENT:
        WMPrintClient(Message);
        break;
    case WM_SIZE:
        WMSize(Message);
        break;
    case WM_MOVE:
        WMMove(Message);
        break;
    case WM_WINDOWPOSCHANGED:
        WMWindowPosChanged(Message);
        break;
    case WM_SETCURSOR:
        WMSetCursor(Message);
        break;
    case WM_SETFOCUS:
        WMSetFocus(Message);
        break;
    case WM_KILLFOCUS:
        WMKillFocus(Message);
        break;
    case WM_KEYDOWN:
        WMKeyDown(Message);
        break;
    case WM_KEYUP:
        WMKeyUp(Message);
        break;
    case WM_CHAR:
        WMChar(Message);
        break;
    case WM_SYSKEYDOWN:
        WMSysKeyDown(Message);
        break;
    case WM_SYSKEYUP:
        WMSysKeyUp(Message);
        break;
    case WM_SYSCHAR:
        WMSysChar(Message);
        break;
    case WM_MOUSELEAVE:
        WMMouseLeave(Message);
        break;
    case WM_CONTEXTMENU:
        WMContextMenu(Message);
        break;
    case WM_DESTROY:
        WMDestroy(Message);
        break;
    case WM_NCDESTROY:
        WMNCDestroy(Message);
        break;
    case WM_CAPTURECHANGED:
        WMCaptureChanged(Message);
        break;
    case WM_GESTURENOTIFY:
        WMGestureNotify(Message);
        break;
    case WM_GESTURE:
        WMGesture(Message);
        break;
    case CN_KEYDOWN:
        CNKeyDown(Message);
        break;
    case CN_CHAR:
        CNChar(Message);
        break;
    case CM_ENTER:
        CMEnter(Message);
        break;
    case CM_EXIT:
        CMExit(Message);
        break;
    case CM_DIALOGKEY:
        CMDialogKey(Message);
        break;
    case CM_DIALOGCHAR:
        CMDialogChar(Message);
        break;
    case CM_CHILDKEY:
        CMChildKey(Message);
        break;
    case CM_SHOWINGCHANGED:
        CMShowingChanged(Message);
        break;
    case CM_SHOWHINTCHANGED:
        CMShowHintChanged(Message);
        break;
    case CM_BIDIMODECHANGED:
        CMBiDiModeChanged(Message);
        break;
    case CM_RECREATEWND:
        CMRecreateWnd(Message);
        break;
    case CM_INVALIDATE:
        CMInvalidate(Message);
        break;
    case CM_PARENTDOUBLEBUFFEREDCHANGED:
        CMParentDoubleBufferedChanged(Message);
        break;
    default:
        TControl::Dispatch(Message);
        break;
    }
}

namespace {
TInteractiveGesture GestureOf(DWORD id)
{
    switch (id) {
    case GID_ZOOM: return igZoom;
    case GID_ROTATE: return igRotate;
    case GID_TWOFINGERTAP: return igTwoFingerTap;
    case GID_PRESSANDTAP: return igPressAndTap;
    default: return igPan;
    }
}

// The options that belong to panning alone; RouteGestureNotify removes them as a group.
constexpr TInteractiveGestureOptions PanOptions{igoPanSingleFingerHorizontal, igoPanSingleFingerVertical,
                                                igoPanInertia, igoPanGutter};
} // namespace

void TWinControl::RouteGestureNotify(TWinControl* AWindow, TControl*& ATarget, TMessage& Message)
{
    const auto& notify = *reinterpret_cast<const GESTURENOTIFYSTRUCT*>(Message.LParam);
    const TPoint p = AWindow->ScreenToClient(TPoint{notify.ptsLocation.x, notify.ptsLocation.y});
    Message.Result = 1;
    ATarget = nullptr;
    // A gesture that starts outside the client area leaves the target null, and RouteGesture then
    // hands its messages to the default handling.
    if (!PtInRect(AWindow->ClientRect(), p))
        return;
    TControl* target = AWindow->ControlAtPos(p, false);
    ATarget = target ? target : AWindow;
    TInteractiveGestures gestures;
    TInteractiveGestureOptions options;
    ATarget->DoGetGestureOptions(gestures, options);
    // Each control that passes gestures through adds its parent's wishes to its own, up to the
    // first one that does not.
    for (TControl* c = ATarget; c->Parent() && c->Touch().InteractiveGestureOptions.Contains(igoParentPassthrough);
         c = c->Parent()) {
        TInteractiveGestures parentGestures;
        TInteractiveGestureOptions parentOptions;
        c->Parent()->DoGetGestureOptions(parentGestures, parentOptions);
        // Once an inner control pans, its own pan options decide and those of the parent are
        // dropped.
        if (gestures.Contains(igPan))
            parentOptions -= PanOptions;
        gestures |= parentGestures;
        options |= parentOptions;
    }
    // Without any wanted gesture all of them are blocked for this window.
    if (gestures.Empty()) {
        const GESTURECONFIG none{0, 0, GC_ALLGESTURES};
        SetGestureConfig(AWindow->WindowHandle(), 0, 1, &none, sizeof none);
        return;
    }
    // Each gesture is named either as wanted or as blocked, so none is left to an earlier or
    // inherited setting.
    auto wanted = [&](TInteractiveGesture g, DWORD id) {
        return GESTURECONFIG{id, gestures.Contains(g) ? DWORD(1) : 0, gestures.Contains(g) ? 0 : DWORD(1)};
    };
    GESTURECONFIG configs[5] = {wanted(igPan, GID_PAN), wanted(igZoom, GID_ZOOM), wanted(igRotate, GID_ROTATE),
                                wanted(igTwoFingerTap, GID_TWOFINGERTAP), wanted(igPressAndTap, GID_PRESSANDTAP)};
    if (gestures.Contains(igPan)) {
        const std::pair<TInteractiveGestureOption, DWORD> panFlags[] = {
            {igoPanSingleFingerVertical, GC_PAN_WITH_SINGLE_FINGER_VERTICALLY},
            {igoPanSingleFingerHorizontal, GC_PAN_WITH_SINGLE_FINGER_HORIZONTALLY},
            {igoPanGutter, GC_PAN_WITH_GUTTER},
            {igoPanInertia, GC_PAN_WITH_INERTIA}};
        // A pan option that is not chosen is blocked explicitly: without igoPanInertia, for
        // example, GC_PAN_WITH_INERTIA goes into dwBlock.
        for (const auto& [option, flag] : panFlags)
            (options.Contains(option) ? configs[0].dwWant : configs[0].dwBlock) |= flag;
    }
    SetGestureConfig(AWindow->WindowHandle(), 0, 5, configs, sizeof(GESTURECONFIG));
}

void TWinControl::RouteGesture(TWinControl* AWindow, TControl*& ATarget, TMessage& Message)
{
    GESTUREINFO info;
    const auto handle = HGESTUREINFO(Message.LParam);
    if (!ATarget || !GetGestureInfo(handle, &info)) {
        AWindow->DefaultHandler(Message);
        return;
    }
    CloseGestureInfoHandle(handle);
    // Kept in a local because the end message clears ATarget but must itself still be delivered.
    TControl* target = ATarget;
    if (info.dwID == GID_END)
        ATarget = nullptr;
    const bool interactive = info.dwID >= GID_ZOOM && info.dwID <= GID_PRESSANDTAP;
    // Climbs through controls that pass gestures on, and for an interactive gesture stops at the
    // first one that supports it.
    while (target->Parent() && target->Touch().InteractiveGestureOptions.Contains(igoParentPassthrough) &&
           !(interactive && target->Touch().InteractiveGestures.Contains(GestureOf(info.dwID))))
        target = target->Parent();
    TGestureEventInfo event;
    event.GestureID = Integer(info.dwID) + 256;
    event.Location = target->ScreenToClient(TPoint{info.ptsLocation.x, info.ptsLocation.y});
    if (info.dwFlags & GF_BEGIN)
        event.Flags.Include(gfBegin);
    if (info.dwFlags & GF_INERTIA)
        event.Flags.Include(gfInertia);
    if (info.dwFlags & GF_END)
        event.Flags.Include(gfEnd);
    // The meaning of the low half depends on the gesture. For a rotation its low word spans -2π to
    // 2π: 0 gives -2π and 65535 gives 2π. For press and tap the two words are signed offsets from
    // the location; otherwise the value is taken as a distance.
    const DWORD low = DWORD(info.ullArguments);
    if (info.dwID == GID_ROTATE)
        event.Angle = Double(LOWORD(low)) / 65535.0 * 4 * 3.14159265358979323846 - 2 * 3.14159265358979323846;
    else if (info.dwID == GID_PRESSANDTAP)
        event.TapLocation = TPoint{event.Location.X + std::int16_t(LOWORD(low)), event.Location.Y + std::int16_t(HIWORD(low))};
    else
        event.Distance = Integer(low);
    Message.Result = target->Perform(CM_GESTURE, 0, LPARAM(&event));
    if (Message.Result != 1)
        AWindow->DefaultHandler(Message);
}

void TWinControl::WMGestureNotify(TMessage& Message)
{
    // FGestureTarget carries the control chosen here over to the WM_GESTURE messages that follow.
    RouteGestureNotify(this, FGestureTarget, Message);
}

void TWinControl::WMGesture(TMessage& Message)
{
    RouteGesture(this, FGestureTarget, Message);
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    // FDefWndProc is the procedure that CreateParams supplied for the window class.
    if (FHandle)
        Message.Result = CallWindowProc(FDefWndProc ? FDefWndProc : DefWindowProc, FHandle, Message.Msg,
                                        Message.WParam, Message.LParam);
    else
        TControl::DefaultHandler(Message);
}

void TWinControl::WMNCDestroy(TMessage& Message)
{
    // The default handling needs FHandle, so it must run before the handle is cleared.
    DefaultHandler(Message);
    ControlsGlobals().Windows.erase(FHandle);
    FHandle = 0;
    FShowing = false;
}

void TWinControl::WMDestroy(TMessage& Message)
{
    auto& g = ControlsGlobals();
    // The global mouse pointer target must not outlive the window it was reached through, whether
    // it is this control or a child.
    if (g.MouseControl == this || (g.MouseControl && g.MouseControl->Parent() == this))
        g.MouseControl = nullptr;
    DefaultHandler(Message);
}

void TWinControl::WMCaptureChanged(TMessage& Message)
{
    TControl*& capture = ControlsGlobals().CaptureControl;
    // LParam is the window that gains the capture; if it is this one, the capturing child keeps
    // its role.
    if (capture && capture->Parent() == this && HWND(Message.LParam) != FHandle)
        capture = nullptr;
    DefaultHandler(Message);
}

void TWinControl::WMSize(TMessage& Message)
{
    // The new size has to be stored before Realign and Resize, which work from it.
    UpdateBounds();
    DefaultHandler(Message);
    Realign();
    if (!ComponentState().Contains(csLoading))
        Resize();
}

void TWinControl::WMMove(TMessage& Message)
{
    DefaultHandler(Message);
    UpdateBounds();
}

void TWinControl::WMWindowPosChanged(TMessage& Message)
{
    if (!FControlState.Contains(csDestroyingHandle))
        UpdateBounds();
    DefaultHandler(Message);
}

void TWinControl::WMSetCursor(TMessage& Message)
{
    IControlsApplication* app = ControlsGlobals().App;
    // Only the client area of this very window is handled. The application-wide cursor wins, then
    // that of the child under the pointer, then this control's own; crDefault at each stage means
    // to ask the next, and at the end the default handling.
    if (HWND(Message.WParam) == FHandle && LOWORD(std::uintptr_t(Message.LParam)) == WORD(HTCLIENT)) {
        TCursor cursor = app ? app->ScreenCursor() : crDefault;
        if (cursor == crDefault) {
            POINT p;
            GetCursorPos(&p);
            if (TControl* control = ControlAtPos(ScreenToClient({p.x, p.y}), false))
                cursor = control->ComponentState().Contains(csDesigning) ? crArrow : control->FCursor;
            if (cursor == crDefault)
                cursor = ComponentState().Contains(csDesigning) ? crArrow : FCursor;
        }
        if (cursor != crDefault) {
            ::SetCursor(app ? app->CursorHandle(cursor) : DefaultCursorHandle(cursor));
            // A result of 1 tells the system that the cursor has been set.
            Message.Result = 1;
            return;
        }
    }
    DefaultHandler(Message);
}

void TWinControl::WMMouseLeave(TMessage& Message)
{
    // The window says the mouse left it: whatever lies under the pointer
    // now, it is not this window.
    POINT p;
    GetCursorPos(&p);
    TControl* target = FindDragTarget({p.x, p.y}, false);
    // The search goes by position and can still find this window or one of its children, which the
    // message has just ruled out.
    if (target && (target == this || target->Parent() == this))
        target = nullptr;
    TControl* current = ControlsGlobals().MouseControl;
    // If the mouse already belongs to a control of another window, that state is left alone.
    if (current == this || (current && current->Parent() == this))
        detail::UpdateMouseControl(target);
    DefaultHandler(Message);
}

void TWinControl::WMContextMenu(TMessage& Message)
{
    if (Message.Result != 0)
        return;
    const TPoint pt{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    // Both coordinates are -1 when the menu was called from the keyboard; no child is searched by
    // position then.
    if (!(pt.X == -1 && pt.Y == -1))
        if (TControl* control = ControlAtPos(ScreenToClient(pt), false)) {
            Message.Result = control->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
            if (Message.Result != 0)
                return;
        }
    TControl::WMContextMenu(Message);
}

// --- Geometry ----------------------------------------------------------------

void TWinControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    if (!CheckNewSize(AWidth, AHeight))
        return;
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    // With a window the fields are not set here: the system moves it, and UpdateBounds stores the
    // result when the messages arrive. A minimized window does not have its normal bounds, so the
    // values are stored directly.
    if (FHandle && !IsIconic(FHandle)) {
        SetWindowPos(FHandle, 0, ALeft, ATop, AWidth, AHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        FLeft = ALeft;
        FTop = ATop;
        FWidth = AWidth;
        FHeight = AHeight;
    }
    UpdateAnchorRules();
    RequestAlign();
}

TRect TWinControl::ClientRect() const
{
    // Before there is a window no border is known, so the whole control counts as client area.
    if (!FHandle)
        return {0, 0, FWidth, FHeight};
    RECT r;
    GetClientRect(FHandle, &r);
    return ToRect(r);
}

TPoint TWinControl::ClientOrigin() const
{
    if (!FHandle)
        return TControl::ClientOrigin();
    POINT p{0, 0};
    ::ClientToScreen(FHandle, &p);
    return ToPoint(p);
}

void TWinControl::SetClientSizeCore(Integer W, Integer H)
{
    const TRect client = ClientRect();
    // The border is what the size exceeds the client area by: width 200 with a client width of
    // 184, asked for 300, becomes 316.
    SetBounds(FLeft, FTop, FWidth - client.Right + W, FHeight - client.Bottom + H);
}

void TWinControl::CMVisibleChanged(TMessage& Message)
{
    // A hidden control cannot keep the focus, so it is given up before the window is hidden.
    if (!FVisible && FParent)
        RemoveFocus(false);
    if (!ComponentState().Contains(csDesigning) || FControlStyle.Contains(csNoDesignVisible))
        UpdateControlState();
}

void TWinControl::CMEnabledChanged(TMessage& Message)
{
    if (!Enabled() && FParent)
        RemoveFocus(false);
    // In the designer the window stays enabled, as in CreateParams.
    if (FHandle && !ComponentState().Contains(csDesigning))
        EnableWindow(FHandle, Enabled());
}

void TWinControl::CMFontChanged(TMessage& Message)
{
    TControl::CMFontChanged(Message);
    // Sent after the inherited handling, so children that follow the parent's font are told last.
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMColorChanged(TMessage& Message)
{
    TControl::CMColorChanged(Message);
    // The brush keeps its own copy of the color and has to follow before the children are told.
    FBrush->SetColor(FColor);
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMTextChanged(TMessage& Message)
{
    TControl::CMTextChanged(Message);
    if (FHandle)
        SetWindowText(FHandle, FText.c_str());
}

void TWinControl::CMShowHintChanged(TMessage& Message)
{
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMBiDiModeChanged(TMessage& Message)
{
    NotifyControls(CM_PARENTBIDIMODECHANGED);
}

void TWinControl::PaddingChanged(TObject* Sender)
{
    Realign();
}

// --- Streams -----------------------------------------------------------------

void TWinControl::ReadState(TReader* Reader)
{
    // Children arrive one by one with their stored bounds; aligning in between would move them.
    // Each DisableAlign needs its EnableAlign, also when reading throws.
    DisableAlign();
    try {
        TControl::ReadState(Reader);
        UpdateControlState();
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    // Tab orders read from the stream, applied now that every child is there.
    std::stable_sort(FTabList.begin(), FTabList.end(), [](TWinControl* a, TWinControl* b) {
        // A child without a stored order goes last, and the stable sort keeps such children in
        // insertion order: stored values 2, -1, 0 end up as 0, 2, -1.
        const Integer ka = a->FStoredTabOrder < 0 ? INT32_MAX : a->FStoredTabOrder;
        const Integer kb = b->FStoredTabOrder < 0 ? INT32_MAX : b->FStoredTabOrder;
        return ka < kb;
    });
    // The stored values have done their work and are reset, so they cannot affect a later sort.
    for (TWinControl* c : FTabList)
        c->FStoredTabOrder = -1;
    Realign();
}

// --- TScrollingWinControl ----------------------------------------------------

void TControlScrollBar::Assign(TPersistent* Source)
{
    // Only another scroll bar can be copied; a different source, or null, is left to the inherited
    // method.
    auto* s = dynamic_cast<TControlScrollBar*>(Source);
    if (!s) {
        inherited::Assign(Source);
        return;
    }
    FRange = s->FRange;
    FPosition = s->FPosition;
    FVisible = s->FVisible;
    FIncrement = s->FIncrement;
}

TPersistent* TControlScrollBar::GetOwner() const
{
    return FControl;
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner) : TWinControl(AOwner)
{
    // Both bars belong to this control and are freed in its destructor.
    FHorzScrollBar = New<TControlScrollBar>(this);
    FVertScrollBar = New<TControlScrollBar>(this);
}

TScrollingWinControl::~TScrollingWinControl()
{
    Free(FVertScrollBar);
    Free(FHorzScrollBar);
}
