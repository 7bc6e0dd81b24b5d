// TCustomForm: top-level window parameters, showing and closing, the modal
// loop, focus inside the form, dialog keys and DPI changes.
#include <algorithm>

#include "platform/classes/Reader.h"
#include "platform/classes/Resources.h"
#include "platform/rtl/RtlMath.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Windows.h"

IMPLEMENT_CLASS(TCustomForm, [](TClassBuilder<TCustomForm>& c) {
    c.Property(u"ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    c.Property(u"BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
        .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize}.Bits());
    c.Property(u"BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeable);
    c.Property(u"Caption", &TCustomForm::Caption, &TCustomForm::SetCaption);
    c.Property(u"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight);
    c.Property(u"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth);
    c.Property(u"DefaultMonitor", &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor)
        .Default(dmActiveForm);
    c.Property(u"FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle).Default(fsNormal);
    c.Property(u"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
    c.Property(u"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
    c.Property(u"Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(poDefaultPosOnly);
    c.Property(u"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
    c.Property(u"WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState).Default(wsNormal);
    c.Property(u"AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend).Default(false);
    c.Property(u"AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue).Default(255);
    c.Property(u"TransparentColor", &TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor)
        .Default(false);
    c.Property(u"TransparentColorValue", &TCustomForm::TransparentColorValue,
               &TCustomForm::SetTransparentColorValue)
        .Type(TColorTypeInfo());
    c.Property(u"OnActivate", &TCustomForm::FOnActivate);
    c.Property(u"OnClose", &TCustomForm::FOnClose);
    c.Property(u"OnCloseQuery", &TCustomForm::FOnCloseQuery);
    c.Property(u"OnCreate", &TCustomForm::FOnCreate);
    c.Property(u"OnDeactivate", &TCustomForm::FOnDeactivate);
    c.Property(u"OnDestroy", &TCustomForm::FOnDestroy);
    c.Property(u"OnHide", &TCustomForm::FOnHide);
    c.Property(u"OnShow", &TCustomForm::FOnShow);
})
IMPLEMENT_CLASS(TForm)

namespace {

// Windows that a modal form disables: the other shown, enabled top-level
// windows of the thread.
struct TDisabledWindows {
    // The modal form's own window, which must stay enabled.
    HWND Except;
    std::vector<HWND> List;
};

// EnumWindows callback that only collects; the disabling waits until the enumeration is over.
// Windows already disabled are left out, so that ending an inner modal form does not enable what
// an outer one had disabled. Returning 1 continues the enumeration.
BOOL CollectEnabled(HWND wnd, LPARAM data)
{
    auto* windows = reinterpret_cast<TDisabledWindows*>(data);
    if (wnd != windows->Except && IsWindowVisible(wnd) && IsWindowEnabled(wnd) &&
        GetWindowThreadProcessId(wnd, nullptr) == GetCurrentThreadId())
        windows->List.push_back(wnd);
    return 1;
}

std::vector<HWND> DisableTaskWindows(HWND except)
{
    TDisabledWindows windows{except, {}};
    EnumWindows(CollectEnabled, LPARAM(&windows));
    for (HWND wnd : windows.List)
        EnableWindow(wnd, 0);
    return windows.List;
}

void EnableTaskWindows(const std::vector<HWND>& list)
{
    // A window may have been destroyed while the modal loop ran, so each handle is checked before
    // use.
    for (HWND wnd : list)
        if (IsWindow(wnd))
            EnableWindow(wnd, 1);
}

} // namespace

// --- Construction ----------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TScrollingWinControl(AOwner), FReadResource(true)
{
    InitializeNewForm();
}

// Unlike the other constructor, this one does not set FReadResource, the flag that makes
// AfterConstruction read the form's resources.
TCustomForm::TCustomForm(TComponent* AOwner, Integer Dummy) : TScrollingWinControl(AOwner)
{
    (void)Dummy;
    InitializeNewForm();
}

// Common to both constructors. It writes the fields directly, so no setter reacts while the object
// is still being built. The icon's change event is connected here, which lets a later picture
// change reach the window through IconChanged.
void TCustomForm::InitializeNewForm()
{
    SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    FWidth = 320;
    FHeight = 240;
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    FColor = clBtnFace;
    FPixelsPerInch = Screen->PixelsPerInch();
    FIcon = New<TIcon>();
    FIcon->OnChange = TNotifyEvent(this, &TCustomForm::IconChanged);
}

TCustomForm::~TCustomForm()
{
    // The window goes first, while the icon and the entry in Screen still exist for messages sent
    // during its destruction.
    if (HandleAllocated())
        DestroyHandle();
    Screen->RemoveForm(this);
    Free(FIcon);
}

void TCustomForm::AfterConstruction()
{
    TScrollingWinControl::AfterConstruction();
    // Only now is the form known to be a TForm or not.
    Screen->AddForm(this);
    if (FReadResource) {
        // Visible read from the resource waits until the form is complete.
        FFormState.Include(fsCreating);
        try {
            // The ancestors' resources first, each class adding to them.
            std::vector<TClass> classes;
            // Collects from the most derived class up to, but without, TForm or TCustomForm; the
            // loop below then runs backwards. For TChild derived from TBase derived from TForm the
            // list is TChild, TBase, and TBase is read first, so TChild's values win.
            for (TClass cls = ClassType(); cls && cls != TForm::StaticClass() && cls != TCustomForm::StaticClass();
                 cls = cls->Parent)
                classes.push_back(cls);
            for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
                // A class without a resource of its own adds nothing and is skipped, which is no
                // error.
                if (!FindResourceData(HInstance, (*it)->Name, RT_RCDATA))
                    continue;
                TResourceStream stream(HInstance, (*it)->Name, RT_RCDATA);
                ReadComponentFromStream(&stream, this);
            }
        } catch (...) {
            // The flag must go on the failing path too, since SetVisible merely records requests
            // while it is set.
            FFormState.Exclude(fsCreating);
            throw;
        }
        FFormState.Exclude(fsCreating);
    }
    // OnCreate runs when the resources are read and fsCreating is cleared, so a handler that sets
    // Visible takes effect at once. A Visible recorded during reading is applied after it.
    DoCreate();
    if (FFormState.Contains(fsVisible))
        SetVisible(true);
}

void TCustomForm::BeforeDestruction()
{
    // The form is marked as being destroyed, then hidden, and OnDestroy fires last, while the
    // components it owns can still be used by the handler.
    Destroying();
    if (Visible() && HandleAllocated())
        Hide();
    DoDestroy();
    TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate()
{
    FOnCreate(this);
}

void TCustomForm::DoDestroy()
{
    FOnDestroy(this);
}

// --- Reading the form resource -----------------------------------------------------

void TCustomForm::ReadState(TReader* Reader)
{
    // Alignment is held back while sizes and controls arrive one by one, and is released on both
    // the normal and the failing path to keep the calls balanced.
    DisableAlign();
    try {
        // Zero means that the resource did not store the value. The setters below fill these
        // fields during reading, and they are cleared first so that nothing remains from an
        // earlier resource.
        FLoadedClientWidth = 0;
        FLoadedClientHeight = 0;
        FLoadedPixelsPerInch = 0;
        TScrollingWinControl::ReadState(Reader);
        const Integer screenPPI = Screen->PixelsPerInch();
        // Scaling needs a stored resolution that differs from the screen's. A form saved at 96 and
        // opened at 144 is scaled by 144/96.
        const bool scale = FScaled && FLoadedPixelsPerInch > 0 && FLoadedPixelsPerInch != screenPPI;
        if (scale) {
            ChangeScale(screenPPI, FLoadedPixelsPerInch, false);
            FPixelsPerInch = screenPPI;
        }
        // The client size is set after ChangeScale and computed from the stored value, so it does
        // not depend on the size the form had before: 400 stored at 96 becomes MulDiv(400, 144,
        // 96) = 600. The qualified call goes past the form's own setter, which only stores the
        // value while csReading is set.
        if (FLoadedClientWidth > 0)
            TControl::SetClientWidth(scale ? MulDiv(FLoadedClientWidth, screenPPI, FLoadedPixelsPerInch)
                                           : FLoadedClientWidth);
        if (FLoadedClientHeight > 0)
            TControl::SetClientHeight(scale ? MulDiv(FLoadedClientHeight, screenPPI, FLoadedPixelsPerInch)
                                            : FLoadedClientHeight);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TCustomForm::SetClientWidth(Integer value)
{
    // While reading, the value is put aside, because the resolution it belongs to may not have
    // been read yet; ReadState applies it at the end.
    if (ComponentState().Contains(csReading))
        FLoadedClientWidth = value;
    else
        TControl::SetClientWidth(value);
}

void TCustomForm::SetClientHeight(Integer value)
{
    if (ComponentState().Contains(csReading))
        FLoadedClientHeight = value;
    else
        TControl::SetClientHeight(value);
}

void TCustomForm::SetPixelsPerInch(Integer value)
{
    // During reading this is the resolution the form was saved at, kept apart from FPixelsPerInch,
    // which describes the form as it is now. Outside reading, zero and negative values are
    // ignored.
    if (ComponentState().Contains(csReading))
        FLoadedPixelsPerInch = value;
    else if (value > 0)
        FPixelsPerInch = value;
}

void TCustomForm::Loaded()
{
    TScrollingWinControl::Loaded();
    // SetActiveControl skips the CanFocus test during loading, so it is made up for here; a
    // control that cannot take the focus is dropped without an exception.
    if (FActiveControl && !FActiveControl->CanFocus())
        FActiveControl = nullptr;
}

// --- Window ------------------------------------------------------------------------

void TCustomForm::CreateParams(TCreateParams& Params)
{
    TScrollingWinControl::CreateParams(Params);
    // A form inside another window keeps the parameters of an ordinary child control; all that
    // follows is for top-level windows.
    if (Parent() || ParentWindow() != 0)
        return;
    // Clears the frame styles first, so that the border style below alone decides which of them
    // are set.
    Params.Style &= ~(WS_CHILD | WS_GROUP | WS_TABSTOP | WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_POPUP);
    Params.ExStyle &= ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE);
    TForm* mainForm = Application->MainForm();
    // For a top-level window, WndParent is the owner, above which an owned window stays. With the
    // main form on the taskbar, that form has no owner and gets the taskbar button, and the other
    // forms belong to it. Until its window exists, they belong to the application's window.
    if (Application->MainFormOnTaskBar()) {
        if (!mainForm || mainForm == this) {
            Params.WndParent = 0;
            Params.ExStyle |= WS_EX_APPWINDOW;
        } else {
            Params.WndParent = mainForm->HandleAllocated() ? mainForm->Handle() : Application->Handle();
        }
    } else {
        Params.WndParent = Application->Handle();
    }
    // A local copy is narrowed to what the border style allows; FBorderIcons keeps the full choice
    // for a later change of style. With bsDialog, the default icons shrink to biSystemMenu, so
    // there is a close button but no minimize or maximize box.
    TBorderIcons icons = FBorderIcons;
    switch (FBorderStyle) {
    case bsNone:
        Params.Style |= WS_POPUP;
        icons = {};
        break;
    case bsSingle:
    case bsToolWindow:
        Params.Style |= WS_CAPTION | WS_BORDER;
        break;
    case bsSizeable:
    case bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        icons = icons & TBorderIcons{biSystemMenu, biHelp};
        break;
    }
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) {
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        icons = icons & TBorderIcons{biSystemMenu};
    }
    if (icons.Contains(biSystemMenu))
        Params.Style |= WS_SYSMENU;
    if (icons.Contains(biMinimize))
        Params.Style |= WS_MINIMIZEBOX;
    if (icons.Contains(biMaximize))
        Params.Style |= WS_MAXIMIZEBOX;
    if (FFormStyle == fsStayOnTop)
        Params.ExStyle |= WS_EX_TOPMOST;
    // Replaces the class style set by the base. Without CS_DBLCLKS, Windows sends no double-click
    // messages.
    Params.WindowClass.style = CS_DBLCLKS;
}

void TCustomForm::CreateWnd()
{
    TScrollingWinControl::CreateWnd();
    if (Parent() || ParentWindow() != 0)
        return;
    if (FFormStyle == fsStayOnTop)
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // CreateParams does not set the layered style, so each new window, including one made by
    // RecreateWnd, gets it here from the fields.
    if (FAlphaBlend || FTransparentColor)
        ApplyLayered();
    Perform(CM_ICONCHANGED, 0, 0);
}

void TCustomForm::IconChanged(TObject*) { Perform(CM_ICONCHANGED, 0, 0); }

// The form's own icon wins, then the application's. A form without a window is skipped, since
// CreateWnd performs this message again once there is one.
void TCustomForm::CMIconChanged(TMessage&)
{
    if (!HandleAllocated() || Parent() || ParentWindow() != 0)
        return;
    HICON icon = FIcon->Handle();
    if (!icon && Application)
        icon = Application->Icon()->Handle();
    // One picture for both sizes: the window manager scales it.
    SendMessage(Handle(), WM_SETICON, ICON_BIG, LPARAM(icon));
    SendMessage(Handle(), WM_SETICON, ICON_SMALL, LPARAM(icon));
}

// The frame styles are worked out in CreateParams, so a change needs a new window. While loading,
// only the field is set.
void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    if (HandleAllocated() && !ComponentState().Contains(csLoading))
        RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons value)
{
    if (value == FBorderIcons)
        return;
    FBorderIcons = value;
    if (HandleAllocated() && !ComponentState().Contains(csLoading))
        RecreateWnd();
}

// Being topmost can be changed on the living window, so it is not recreated; SWP_NOACTIVATE and
// SWP_NOOWNERZORDER leave the activation and the owner's place alone.
void TCustomForm::SetFormStyle(TFormStyle value)
{
    if (value == FFormStyle)
        return;
    FFormStyle = value;
    if (HandleAllocated())
        SetWindowPos(Handle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// Constant alpha and colour key make the window layered; with neither it is
// a plain window again.
void TCustomForm::ApplyLayered()
{
    if (!HandleAllocated())
        return;
    const DWORD exStyle = DWORD(GetWindowLongPtr(Handle(), GWL_EXSTYLE));
    if (FAlphaBlend || FTransparentColor) {
        // The style must be there before SetLayeredWindowAttributes, which works only on a layered
        // window.
        if (!(exStyle & WS_EX_LAYERED))
            SetWindowLongPtr(Handle(), GWL_EXSTYLE, LONG_PTR(exStyle | WS_EX_LAYERED));
        // Both values are passed, but the flags choose which count: with only AlphaBlend on, the
        // colour key is ignored.
        SetLayeredWindowAttributes(Handle(), ColorToRGB(FTransparentColorValue), FAlphaBlendValue,
                                   (FAlphaBlend ? LWA_ALPHA : 0) | (FTransparentColor ? LWA_COLORKEY : 0));
    } else if (exStyle & WS_EX_LAYERED) {
        SetWindowLongPtr(Handle(), GWL_EXSTYLE, LONG_PTR(exStyle & ~WS_EX_LAYERED));
        // A window that stops being layered has to repaint its frame, background and children, or
        // parts of it may stay blank.
        RedrawWindow(Handle(), nullptr, 0, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

void TCustomForm::SetAlphaBlend(bool value)
{
    if (value == FAlphaBlend)
        return;
    FAlphaBlend = value;
    ApplyLayered();
}

void TCustomForm::SetAlphaBlendValue(Byte value)
{
    if (value == FAlphaBlendValue)
        return;
    FAlphaBlendValue = value;
    // While blending is off the value is just remembered, and SetAlphaBlend applies it later.
    if (FAlphaBlend)
        ApplyLayered();
}

void TCustomForm::SetTransparentColor(bool value)
{
    if (value == FTransparentColor)
        return;
    FTransparentColor = value;
    ApplyLayered();
}

void TCustomForm::SetTransparentColorValue(TColor value)
{
    if (value == FTransparentColorValue)
        return;
    FTransparentColorValue = value;
    if (FTransparentColor)
        ApplyLayered();
}

TWindowState TCustomForm::WindowState() const
{
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState value)
{
    if (value == FWindowState)
        return;
    FWindowState = value;
    // A form that is not showing only records the state; CMShowingChanged uses it when the form
    // appears.
    if (!ComponentState().Contains(csDesigning) && HandleAllocated() && Showing()) {
        // Indexed by the state, so the order must match TWindowState, as it must in
        // CMShowingChanged.
        static constexpr int commands[] = {SW_SHOWNORMAL, SW_MINIMIZE, SW_SHOWMAXIMIZED};
        ShowWindow(Handle(), commands[value]);
    }
}

TMonitor* TCustomForm::Monitor()
{
    if (HandleAllocated())
        return Screen->MonitorFromWindow(Handle(), mdNearest);
    return Screen->MonitorFromRect(BoundsRect(), mdNearest);
}

void TCustomForm::MakeFullyVisible(TMonitor* AMonitor)
{
    if (!AMonitor)
        AMonitor = Monitor();
    if (!AMonitor)
        return;
    const TRect m = AMonitor->BoundsRect();
    // The right and bottom edges are corrected before the left and top, so a form larger than the
    // monitor keeps its top left corner in view. On a monitor from 0 to 1920, a form 400 wide at
    // 1700 moves to 1520; one 2500 wide at 0 goes to -580 and then back to 0.
    Integer left = Left(), top = Top();
    if (left + Width() > m.Right)
        left = m.Right - Width();
    if (left < m.Left)
        left = m.Left;
    if (top + Height() > m.Bottom)
        top = m.Bottom - Height();
    if (top < m.Top)
        top = m.Top;
    SetBounds(left, top, Width(), Height());
}

// --- Showing -----------------------------------------------------------------------

void TCustomForm::SetVisible(bool value)
{
    // While the resources are being read, the request is only noted in fsVisible, where a later
    // one overrides an earlier one; AfterConstruction carries it out.
    if (FFormState.Contains(fsCreating)) {
        if (value)
            FFormState.Include(fsVisible);
        else
            FFormState.Exclude(fsVisible);
        return;
    }
    TScrollingWinControl::SetVisible(value);
}

void TCustomForm::SetParent(TWinControl* AParent)
{
    // A top-level form about to become a child drops its window while it still has no parent,
    // since CreateParams builds quite different styles for the two cases. A new one is made with
    // the child's styles.
    if (AParent && !Parent() && static_cast<TControl*>(AParent) != this)
        DestroyHandle();
    TScrollingWinControl::SetParent(AParent);
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

void TCustomForm::Hide()
{
    SetVisible(false);
}

void TCustomForm::DoShow()
{
    FOnShow(this);
}

void TCustomForm::DoHide()
{
    FOnHide(this);
}

// Where the form goes when it shows, by Position and DefaultMonitor.
void TCustomForm::PlaceOnShow()
{
    // Null stands for no particular monitor. That is the result for dmDesktop, for a main or
    // active form that is missing, has no window or is this form, and it leads to the primary
    // monitor below.
    TMonitor* monitor = nullptr;
    switch (FDefaultMonitor) {
    case dmDesktop:
        break;
    case dmPrimary:
        monitor = Screen->PrimaryMonitor();
        break;
    case dmMainForm:
        if (TForm* main = Application->MainForm(); main && main != this && main->HandleAllocated())
            monitor = Screen->MonitorFromWindow(main->Handle());
        break;
    case dmActiveForm:
        if (TCustomForm* active = Screen->ActiveCustomForm(); active && active != this && active->HandleAllocated())
            monitor = Screen->MonitorFromWindow(active->Handle());
        break;
    }
    if (!monitor)
        monitor = Screen->PrimaryMonitor();
    const TRect area = monitor ? monitor->BoundsRect() : TRect{0, 0, Screen->Width(), Screen->Height()};
    Integer x = Left(), y = Top();
    // Centres by half of the spare room on each axis: a form 400 wide in an area from 0 to 1920
    // gets x = 760. A form larger than the area gets a coordinate before its start, which the
    // limits at the end may correct.
    auto centreOn = [&](const TRect& r) {
        x = r.Left + (r.Width() - Width()) / 2;
        y = r.Top + (r.Height() - Height()) / 2;
    };
    switch (FPosition) {
    case poScreenCenter:
        centreOn(area);
        break;
    case poDesktopCenter:
        centreOn(Screen->DesktopRect());
        break;
    case poMainFormCenter:
    // The owner counts only if it is a form, otherwise the main form is used. If that is missing
    // or is this form, the centre of the chosen monitor serves instead.
    case poOwnerFormCenter: {
        TCustomForm* centre = nullptr;
        if (FPosition == poOwnerFormCenter)
            centre = dynamic_cast<TCustomForm*>(Owner());
        if (!centre)
            centre = Application->MainForm();
        if (centre && centre != this)
            centreOn(centre->BoundsRect());
        else
            centreOn(area);
        break;
    }
    // The other positions leave the bounds untouched and also skip the limits below.
    default:
        return;
    }
    // Keeps the top left corner, and so the caption, from lying above or to the left of the
    // desktop. Its origin is used instead of zero because monitors left of or above the primary
    // one have negative coordinates.
    const TRect desktop = Screen->DesktopRect();
    x = std::max(x, desktop.Left);
    y = std::max(y, desktop.Top);
    SetBounds(x, y, Width(), Height());
}

void TCustomForm::CMShowingChanged(TMessage& Message)
{
    (void)Message;
    // An OnShow or OnHide handler that changes Visible would come back here in the middle of the
    // change; the flag turns that into an exception.
    if (FFormState.Contains(fsShowing))
        throw EInvalidOperation(SVisibleChanged);
    FFormState.Include(fsShowing);
    try {
        if (Showing()) {
            if (!ComponentState().Contains(csDesigning)) {
                // OnShow runs before the placing, so a size set by its handler counts when the
                // form is centred, and both happen before the window can be seen.
                DoShow();
                PlaceOnShow();
            }
            // Differs from the table in SetWindowState in its second entry: a form first shown
            // minimized does not take the activation.
            static constexpr int commands[] = {SW_SHOWNORMAL, SW_SHOWMINNOACTIVE, SW_SHOWMAXIMIZED};
            ShowWindow(Handle(), commands[FWindowState]);
        } else {
            if (!ComponentState().Contains(csDesigning))
                DoHide();
            ShowWindow(Handle(), SW_HIDE);
        }
    } catch (...) {
        FFormState.Exclude(fsShowing);
        throw;
    }
    FFormState.Exclude(fsShowing);
}

// --- Closing -----------------------------------------------------------------------

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    // Without a handler the answer stays true and the form may close.
    FOnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    FOnClose(this, Action);
}

void TCustomForm::Close()
{
    // A modal form only gets a result here. The loop in ShowModal sees it and calls CloseModal,
    // which asks OnCloseQuery and OnClose, so they are not asked twice.
    if (FFormState.Contains(fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    // The action starts as caHide, so a form without an OnClose handler is hidden, not freed. For
    // the main form, any action but caNone ends the program.
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TCustomForm::Release()
{
    // The message is posted, not sent, so the form is freed from the message loop after the
    // handler that called Release, often one of its own, has returned.
    if (HandleAllocated())
        PostMessage(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage& Message)
{
    (void)Message;
    // The form no longer exists after this line, so nothing on the way back may touch its members.
    Free(this);
}

void TCustomForm::WMClose(TMessage& Message)
{
    (void)Message;
    // The message is not passed on: DefWindowProc would answer WM_CLOSE by destroying the window,
    // whatever the handlers decided.
    Close();
}

// --- Modal loop --------------------------------------------------------------------

void TCustomForm::CloseModal()
{
    // Called by the modal loop once a result is set. Setting FModalResult back to mrNone is what
    // keeps the form open: this happens when the query refuses, when OnClose answers caNone, and
    // when a handler throws. The exception is reported here and does not end the loop.
    try {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        if (action == caNone)
            FModalResult = mrNone;
        else if (action == caFree)
            Release();
    } catch (...) {
        FModalResult = mrNone;
        Application->HandleException(this);
    }
}

Integer TCustomForm::ShowModal()
{
    // The form must be hidden, enabled and not already modal. This is tested before any state is
    // changed, so there is nothing to restore on this path.
    if (Visible() || !Enabled() || FFormState.Contains(fsModal))
        throw EInvalidOperation(SCannotShowModal);
    // Whatever holds the mouse, such as a drag in progress, is told to stop; its window is about
    // to be disabled and might not get the button release.
    if (HWND capture = GetCapture())
        SendMessage(capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    Application->ModalStarted();
    FFormState.Include(fsModal);
    // Read before Show, which changes the active window.
    HWND activeWindow = GetActiveWindow();
    const TCursor savedCursor = Screen->Cursor();
    Screen->SetCursor(crDefault);
    // The window must exist before the others are disabled, because its handle is the one they are
    // compared with.
    HandleNeeded();
    const std::vector<HWND> disabled = DisableTaskWindows(Handle());
    // Undoes the setup on both the normal and the failing path. The other windows are enabled
    // before the old one is activated, since a disabled window cannot take input.
    auto restore = [&] {
        EnableTaskWindows(disabled);
        if (activeWindow != 0 && IsWindow(activeWindow))
            SetActiveWindow(activeWindow);
        Screen->SetCursor(savedCursor);
        FFormState.Exclude(fsModal);
        Application->ModalFinished();
    };
    Integer result;
    try {
        Show();
        try {
            SendMessage(Handle(), CM_ACTIVATE, 0, 0);
            // Cleared after the form is shown and activated, so the loop starts without a result
            // left from an earlier run.
            FModalResult = mrNone;
            // Ends when a result survives a pass. The end of the program and a form hidden by
            // other code both give mrCancel without asking the close handlers; any other result
            // goes through CloseModal, which may set it back to mrNone and so continue the loop.
            do {
                Application->HandleMessage();
                if (Application->Terminated())
                    FModalResult = mrCancel;
                else if (FModalResult == mrNone && !Visible())
                    FModalResult = mrCancel;
                else if (FModalResult != mrNone)
                    CloseModal();
            } while (FModalResult == mrNone);
            result = FModalResult;
            SendMessage(Handle(), CM_DEACTIVATE, 0, 0);
            // If another window is active by now, the earlier one is not brought back by restore,
            // which would take the activation away from it.
            if (GetActiveWindow() != Handle())
                activeWindow = 0;
        } catch (...) {
            Hide();
            throw;
        }
        Hide();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// --- Activation and focus ----------------------------------------------------------

void TCustomForm::Activate()
{
    FOnActivate(this);
}

void TCustomForm::Deactivate()
{
    FOnDeactivate(this);
}

void TCustomForm::CMActivate(TMessage& Message)
{
    (void)Message;
    FFormState.Include(fsActivated);
    Activate();
}

void TCustomForm::CMDeactivate(TMessage& Message)
{
    (void)Message;
    Deactivate();
}

void TCustomForm::SetActive(bool value)
{
    FActive = value;
    // Losing the activation changes only the flag. FActiveControl is kept, so the focus returns to
    // the same control next time.
    if (!value)
        return;
    // A form activated for the first time without an active control picks one by searching from
    // the start.
    if (!FActiveControl && !ComponentState().Contains(csDesigning))
        FActiveControl = FindNextControl(nullptr, true, true, false);
    SetWindowFocus();
}

void TCustomForm::SetWindowFocus()
{
    // Without an active control the form's own window takes the focus. A window that already has
    // it is left alone, which avoids needless focus messages.
    HWND focus = FActiveControl ? FActiveControl->Handle() : Handle();
    if (focus != 0 && focus != GetFocus())
        ::SetFocus(focus);
}

void TCustomForm::SetFocus()
{
    // An active form already has its focus set by SetActive or SetActiveControl. For an inactive
    // one, giving it the focus makes Windows activate the form, and WM_ACTIVATE then leads to
    // SetActive.
    if (FActive)
        return;
    if (!FVisible || !Enabled())
        throw EInvalidOperation(SCannotFocus);
    SetWindowFocus();
}

void TCustomForm::WMActivate(TMessage& Message)
{
    // The low word holds the kind of activation; the high word tells whether the window is
    // minimized and must be masked off.
    SetActive(LOWORD(Message.WParam) != WA_INACTIVE);
}

void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control == FActiveControl)
        return;
    // Null is accepted and clears the active control. Otherwise the control must lie on this very
    // form and not be the form itself. CanFocus is not asked during loading, when the form is not
    // ready yet; Loaded does that later.
    if (control && (control == this || GetParentForm(control) != this ||
                    (!ComponentState().Contains(csLoading) && !control->CanFocus())))
        throw EInvalidOperation(SCannotFocus);
    FActiveControl = control;
    if (!ComponentState().Contains(csLoading) && FActive)
        SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control)
{
    // Read beforehand because an active form moves the focus within SetActiveControl, while an
    // inactive one only records the control and needs SetFocus as well.
    const bool wasActive = FActive;
    SetActiveControl(Control);
    if (!wasActive)
        SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing)
{
    // A control being removed must not remain the start of the next focus walk, so the walk will
    // start from its parent.
    if (Removing && FFocusedControl && Control->ContainsControl(FFocusedControl))
        FFocusedControl = Control->Parent();
    if (FActiveControl && Control->ContainsControl(FActiveControl))
        SetActiveControl(nullptr);
}

namespace {

// Sends a focus message and answers whether the focus stayed where it was
// (a handler that moved it ends the walk).
bool SendFocusMessage(HWND wnd, UINT msg, Integer& focusCount, Integer expected)
{
    SendMessage(wnd, msg, 0, 0);
    return focusCount == expected;
}

} // namespace

// Moves the form's record of the focus to Control and sends the deactivate, activate, exit and
// enter messages on the way. Each call takes a new number from FFocusCount. If a handler moves the
// focus, the nested call raises the count, the outer call sees the difference and returns false,
// and the state set by the nested call stands.
bool TCustomForm::SetFocusedControl(TWinControl* Control)
{
    const Integer count = ++FFocusCount;
    // The form itself as the target means that none of its controls is active.
    FActiveControl = Control != this ? Control : nullptr;
    Screen->FActiveControl = Control;
    Screen->FActiveCustomForm = this;
    Screen->FActiveForm = dynamic_cast<TForm*>(this);
    Screen->MoveToFront(this);
    if (Screen->FFocusedForm != this) {
        if (TCustomForm* previous = Screen->FFocusedForm) {
            // Cleared before the message goes out, so a nested call made by its handler does not
            // deactivate the same form again.
            Screen->FFocusedForm = nullptr;
            if (previous->HandleAllocated() && !SendFocusMessage(previous->Handle(), CM_DEACTIVATE, FFocusCount, count))
                return false;
        }
        Screen->FFocusedForm = this;
        if (!SendFocusMessage(Handle(), CM_ACTIVATE, FFocusCount, count))
            return false;
    }
    if (!FFocusedControl)
        FFocusedControl = this;
    if (FFocusedControl != Control) {
        // Leaves controls upwards until one contains the target, then enters downwards. From an
        // edit in panel A to an edit in panel B, CM_EXIT goes to the first edit and panel A, then
        // CM_ENTER to panel B and the second edit. A container common to both gets neither.
        while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
            HWND wnd = FFocusedControl->Handle();
            // The field moves on before the message is sent, so a nested call continues from the
            // right place; this is why the handle is fetched first.
            FFocusedControl = FFocusedControl->Parent();
            if (!SendFocusMessage(wnd, CM_EXIT, FFocusCount, count))
                return false;
        }
        while (FFocusedControl != Control) {
            TWinControl* step = Control;
            // Climbs from the target to the direct child of the control last entered, which is the
            // next one to enter.
            while (step->Parent() != FFocusedControl)
                step = step->Parent();
            FFocusedControl = step;
            if (!SendFocusMessage(step->Handle(), CM_ENTER, FFocusCount, count))
                return false;
        }
        Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
    }
    Screen->UpdateLastActive();
    return true;
}

// --- Keys --------------------------------------------------------------------------

bool TCustomForm::IsShortCut(TMessage& Message)
{
    // The key and the modifier state are joined into one shortcut, and the first action list among
    // the form's components that accepts it ends the search.
    const TShortCut shortCut = ShortCut(Word(Message.WParam), KeyDataToShiftState(Message.LParam));
    for (Integer i = 0; i < ComponentCount(); ++i)
        if (auto* list = dynamic_cast<TCustomActionList*>(Components(i)); list && list->IsShortCut(shortCut))
            return true;
    return false;
}

void TCustomForm::CMDialogKey(TMessage& Message)
{
    // GetKeyState returns a negative number while a key is down, so a result of 0 or more means
    // that Alt is up. With Alt down, the key goes straight to the base class.
    if (GetKeyState(VK_MENU) >= 0) {
        switch (Message.WParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) >= 0) {
                // Shift reverses the direction. Ctrl+Tab is not used here and goes on to the base
                // class.
                SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                Message.Result = 1;
                return;
            }
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            // Arrow keys move among the controls of the active control's parent, right and down
            // going forward. They are not passed to the base class, even when there is no active
            // control.
            if (FActiveControl && FActiveControl->Parent()) {
                FActiveControl->Parent()->SelectNext(FActiveControl,
                                                     Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
                Message.Result = 1;
            }
            return;
        default:
            break;
        }
    }
    TScrollingWinControl::CMDialogKey(Message);
}

// --- Actions -----------------------------------------------------------------------

namespace {

// Lets the action links of visible controls update themselves, going down through nested
// containers. A container that is not showing ends the descent, so controls the user cannot see
// cost nothing.
void InitiateClients(TWinControl* container)
{
    if (!container->Showing())
        return;
    for (Integer i = 0; i < container->ControlCount(); ++i) {
        TControl* control = container->Controls(i);
        if (control->Visible())
            if (TControlActionLink* link = control->ActionLink())
                link->Update();
        if (auto* win = dynamic_cast<TWinControl*>(control); win && win->ControlCount() > 0)
            InitiateClients(win);
    }
}

} // namespace

void TCustomForm::CMUpdateActions(TMessage& Message)
{
    (void)Message;
    if (ComponentState().Contains(csDesigning) || !Showing())
        return;
    InitiateAction();
    InitiateClients(this);
}

// --- DPI ---------------------------------------------------------------------------

void TCustomForm::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    // A top-level form keeps its place; only its client area and its
    // controls scale.
    if (Parent() || ParentWindow() != 0) {
        TScrollingWinControl::ChangeScale(M, D, IsDpiChange);
        return;
    }
    // Place and client size are read before the base class scales the bounds. The new client size
    // comes from these saved values, because the frame around it does not scale by the same
    // factor: a 400 by 300 client area going from 96 to 120 becomes 500 by 375.
    const Integer left = Left(), top = Top();
    const Integer clientWidth = ClientWidth(), clientHeight = ClientHeight();
    TScrollingWinControl::ChangeScale(M, D, IsDpiChange);
    SetBounds(left, top, Width(), Height());
    TControl::SetClientWidth(MulDiv(clientWidth, M, D));
    TControl::SetClientHeight(MulDiv(clientHeight, M, D));
}

void TCustomForm::ScaleForPPI(Integer NewPPI)
{
    // Values below 30 are refused as a resolution, and an unchanged one needs no work.
    if (ComponentState().Contains(csDesigning) || NewPPI < 30 || NewPPI == CurrentPPI())
        return;
    DisableAlign();
    try {
        TScrollingWinControl::ScaleForPPI(NewPPI);
        // Recorded only after the scaling has succeeded; if it throws, the old value stays.
        FPixelsPerInch = NewPPI;
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TCustomForm::WMDpiChanged(TMessage& Message)
{
    if (ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading))
        return;
    const Integer dpi = HIWORD(Message.WParam);
    // A form that does not scale, or a message without a resolution, just takes over the number of
    // a scaled main form; no control is resized. Without such a main form nothing changes.
    if (dpi == 0 || !FScaled) {
        TForm* main = Application->MainForm();
        if (!main || !main->Scaled())
            return;
        FPixelsPerInch = main->PixelsPerInch();
    }
    if (dpi != 0 && dpi != CurrentPPI() && FScaled) {
        ScaleForPPI(dpi);
        // The message carries the window rectangle Windows proposes for the new resolution. It is
        // applied after the scaling and so has the last word on place and size.
        if (const auto* suggested = reinterpret_cast<const RECT*>(Message.LParam))
            SetBounds(suggested->left, suggested->top, suggested->right - suggested->left,
                      suggested->bottom - suggested->top);
    }
    Message.Result = 0;
}

void TCustomForm::WMSize(TMessage& Message)
{
    // Keeps FWindowState in step with what the user does to the window, so that it is not only
    // changed by SetWindowState. At design time the property must keep its stored value.
    if (!ComponentState().Contains(csDesigning)) {
        switch (Message.WParam) {
        case SIZE_MINIMIZED: FWindowState = wsMinimized; break;
        case SIZE_MAXIMIZED: FWindowState = wsMaximized; break;
        case SIZE_RESTORED: FWindowState = wsNormal; break;
        default: break;
        }
        // The main form minimized or restored by the user is the program's.
        if (Application->MainForm() == this && Message.WParam <= SIZE_MAXIMIZED)
            Application->FMinimized = Message.WParam == SIZE_MINIMIZED;
    }
    TScrollingWinControl::WMSize(Message);
}

// --- Messages ----------------------------------------------------------------------

void TCustomForm::Dispatch(TMessage& Message)
{
    // The messages listed here go to their handlers and reach the base class only where a handler
    // passes them on, as WMSize and CMDialogKey do.
    switch (Message.Msg) {
    case CM_ACTIVATE: CMActivate(Message); break;
    case CM_DEACTIVATE: CMDeactivate(Message); break;
    case CM_DIALOGKEY: CMDialogKey(Message); break;
    case CM_ICONCHANGED: CMIconChanged(Message); break;
    case CM_RELEASE: CMRelease(Message); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(Message); break;
    case CM_UPDATEACTIONS: CMUpdateActions(Message); break;
    case WM_ACTIVATE: WMActivate(Message); break;
    case WM_CLOSE: WMClose(Message); break;
    case WM_DPICHANGED: WMDpiChanged(Message); break;
    case WM_SIZE: WMSize(Message); break;
    default: TScrollingWinControl::Dispatch(Message);
    }
}

// --- Free routines -----------------------------------------------------------------

bool IsAccel(Word VK, const UnicodeString& Str)
{
    const char16_t hot = GetHotkey(Str);
    const char16_t key = char16_t(VK);
    // Zero means that the text has no hotkey. Both sides are put in upper case, so for "&save" the
    // key code of S matches, as letter key codes equal the capital letters.
    return hot != 0 && UpperCase(std::u16string_view(&hot, 1)) == UpperCase(std::u16string_view(&key, 1));
}

TCustomForm* GetParentForm(TControl* Control, bool TopForm)
{
    if (!Control)
        return nullptr;
    // Without TopForm the climb stops at the nearest form, which may be Control itself. With it,
    // the climb goes on to the outermost parent, past a form embedded in another. If that last
    // control is not a form, the result is null.
    while ((TopForm || !dynamic_cast<TCustomForm*>(Control)) && Control->Parent())
        Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}
