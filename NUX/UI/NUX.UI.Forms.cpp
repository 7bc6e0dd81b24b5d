// The scalable, NUX, popup and localizable forms.
#include "NUX/UI/NUX.UI.Forms.h"

#include <algorithm>
#include <set>
#include <utility>

#include "Common/Common.FormRules.h"
#include "Common/Common.PopupPlacement.h"
#include "NUX/Base/NUX.Threading.h"
#include "NUX/Base/NUX.Utils.Common.h"
#include "NUX/Graphics/NUX.Utils.DPIAware.h"
#include "platform/classes/ComponentList.h"
#include "platform/classes/Reader.h"
#include "platform/rtl/RtlMath.h"
#include "platform/win/MessageCore.h"
#include "platform/win/Painting.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TNUXBasicScalableForm, [](TClassBuilder<TNUXBasicScalableForm>& c) {
    // The size and density properties use this class's own setters, which hold values back while
    // the form is being read.
    c.Property(u"ClientHeight", &TNUXBasicScalableForm::ClientHeight, &TNUXBasicScalableForm::SetClientHeight);
    c.Property(u"ClientWidth", &TNUXBasicScalableForm::ClientWidth, &TNUXBasicScalableForm::SetClientWidth);
    c.Property(u"PixelsPerInch", &TNUXBasicScalableForm::PixelsPerInch, &TNUXBasicScalableForm::SetPixelsPerInch);
    c.Property(u"ScaleFactor", &TNUXBasicScalableForm::ScaleFactor).Public();
    c.Implements<INUXScaleFactor>();
})
IMPLEMENT_CLASS(TNUXForm, [](TClassBuilder<TNUXForm>& c) {
    c.Property(u"ShowOnTaskBar", &TNUXForm::ShowOnTaskBar, &TNUXForm::SetShowOnTaskBar).Default(false).Public();
    c.Property(u"StayOnTop", &TNUXForm::StayOnTop, &TNUXForm::SetStayOnTop).Default(false).Public();
    c.Implements<INUXResourceChangeListener>();
})
IMPLEMENT_CLASS(TNUXCustomPopupForm, [](TClassBuilder<TNUXCustomPopupForm>& c) {
    c.Property(u"BorderStyle").Default(bsNone);
    c.Property(u"DefaultMonitor").Default(dmDesktop);
    c.Property(u"FormStyle").Default(fsStayOnTop);
    c.Property(u"Position").Default(poDesigned);
    c.Property(u"Control", &TNUXCustomPopupForm::Control).Public();
    c.Property(u"Popuped", &TNUXCustomPopupForm::Popuped).Public();
    c.Property(u"OnClosePopup", &TNUXCustomPopupForm::FOnClosePopup).Public();
    c.Property(u"OnPopup", &TNUXCustomPopupForm::FOnPopup).Public();
    c.Implements<INUXObjectLinksSupport>();
})
IMPLEMENT_CLASS(TNUXLocalizableForm,
                [](TClassBuilder<TNUXLocalizableForm>& c) { c.Implements<INUXLocalizableComponentRoot>(); })

namespace {

bool Inside(const TRect& inner, const TRect& outer)
{
    // Shared edges count as inside, so a window that exactly fills its monitor passes.
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

TMonitor* MonitorAt(const TRect& R)
{
    // The top left corner alone decides. With two monitors meeting at x = 1920, a window whose
    // Left is 1900 belongs to the left one even if most of it lies on the right.
    return Screen->MonitorFromPoint({R.Left, R.Top}, mdNearest);
}

bool IsSizeable(TCustomForm* form)
{
    return form->BorderStyle() == bsSizeable || form->BorderStyle() == bsSizeToolWin;
}

// The form and every control below it, depth first.
void CollectControls(TControl* control, std::vector<TControl*>& list)
{
    // A parent stands before its children. ScaleForPPI announces the start of scaling in this
    // order and the end in reverse.
    list.push_back(control);
    if (auto* windowed = dynamic_cast<TWinControl*>(control))
        for (Integer i = 0; i < windowed->ControlCount(); ++i)
            CollectControls(windowed->Controls(i), list);
}

using TNUXStayOnTopForms = TStayOnTopForms<TNUXForm, &TNUXForm::ShouldStayOnTop>;

} // namespace

const TUnit NUXUIFormsUnit{"NUX.UI.Forms", nullptr, [] { TNUXStayOnTopForms::ReleaseWatcher(); }};

// --- TNUXBasicScalableForm -----------------------------------------------------------

TNUXBasicScalableForm::TNUXBasicScalableForm(TComponent* AOwner) : TForm(AOwner)
{
    InitializeNewForm();
}

TNUXBasicScalableForm::TNUXBasicScalableForm(TComponent* AOwner, Integer Dummy) : TForm(AOwner, Dummy)
{
    InitializeNewForm();
}

void TNUXBasicScalableForm::InitializeNewForm()
{
    // ChangeScale, ScaleControlsForDpi and SetPixelsPerInch use FScaleFactor without a test, so it
    // has to exist before any of them runs.
    FCurrentPPI = PixelsPerInch();
    FScaleFactor = New<TNUXScaleFactor>(TNotifyEvent(this, &TNUXBasicScalableForm::ScaleFactorChanged));
    // The factor is a ratio to 96 DPI: a form at 144 gets 144 / 96, or 1.5.
    FScaleFactor->Assign(TNUXFormScalingHelper::GetCurrentPPI(this), 96);
}

TNUXBasicScalableForm::~TNUXBasicScalableForm()
{
    Free(FScaleFactor);
}

void TNUXBasicScalableForm::ChangeScale(Integer M, Integer D, bool IsDpiChange)
{
    bool state = false;
    // ScaleChanging and ScaleChanged form a pair, with state carried from one to the other, so the
    // second has to run on the failing path too.
    TNUXControlsHelper::ScaleChanging(this, state);
    try {
        // M / D is the step from the present scale: 144 and 96 turn a density of 96 into 144. The
        // factor changes before the base call, so controls that ask for it while being scaled get
        // the new value. A D of 0 leaves factor and density alone.
        if (D != 0)
            FScaleFactor->Change(M, D);
        TForm::ChangeScale(M, D, IsDpiChange);
        if (D != 0)
            TCustomForm::SetPixelsPerInch(MulDiv(PixelsPerInch(), M, D));
        DPIChanged();
    } catch (...) {
        TNUXControlsHelper::ScaleChanged(this, state);
        throw;
    }
    TNUXControlsHelper::ScaleChanged(this, state);
}

void TNUXBasicScalableForm::ScaleForPPI(Integer NewPPI)
{
    // The helper calls this method again from within its own pass, when the form is already marked
    // as scaling. That inner call must go to the platform; sent back to the helper, it would stop
    // at the helper's guard and nothing would be scaled.
    if (TNUXFormScalingHelper::IsScaleChanging(this))
        TForm::ScaleForPPI(NewPPI);
    else
        ScaleForPPI(NewPPI, nullptr);
}

void TNUXBasicScalableForm::ScaleForPPI(Integer ATargetDPI, const TRect* AWindowRect)
{
    TNUXFormScalingHelper::ScaleForPPI(this, ATargetDPI, AWindowRect);
}

void TNUXBasicScalableForm::ScaleControlsForDpi(Integer NewPPI)
{
    // Read before the base call, which may change it. Going from 96 to 120 then moves the factor
    // by 1.25.
    const Integer current = TNUXFormScalingHelper::GetCurrentPPI(this);
    TForm::ScaleControlsForDpi(NewPPI);
    if (current > 0)
        FScaleFactor->Change(NewPPI, current);
}

void TNUXBasicScalableForm::DoShow()
{
    // Scaled before the base shows the form, so it does not appear at one size and then jump to
    // another.
    ScaleForCurrentDpi();
    TForm::DoShow();
}

void TNUXBasicScalableForm::ScaleForCurrentDpi()
{
    DisableAlign();
    try {
        // Only a scaled top-level form at run time takes its density from GetFormDPI. An embedded
        // form gets its factor when its parent is set, and in the designer the form keeps its
        // size.
        if (Scaled() && !Parent() && !ParentWindow() && !ComponentState().Contains(csDesigning))
            ScaleForPPI(GetFormDPI(this));
        // Drops the width and height marks that the client size setters left while loading.
        SetScalingFlags({});
        Perform(CM_PARENTBIDIMODECHANGED);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TNUXBasicScalableForm::ReadState(TReader* Reader)
{
    // Not the platform's form step: scaling waits for the form to show.
    FLoadedClientWidth = 0;
    FLoadedClientHeight = 0;
    DisableAlign();
    try {
        TScrollingWinControl::ReadState(Reader);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
    // The client size goes in once the children are read and alignment is on again. Zero means
    // that the stored form gave no size.
    if (FLoadedClientWidth > 0)
        TControl::SetClientWidth(FLoadedClientWidth);
    if (FLoadedClientHeight > 0)
        TControl::SetClientHeight(FLoadedClientHeight);
}

void TNUXBasicScalableForm::SetClientWidth(Integer Value)
{
    if (!ComponentState().Contains(csReading)) {
        TCustomForm::SetClientWidth(Value);
        return;
    }
    // Only noted for now, as properties read later may still change the frame around the client
    // area; ReadState applies it at the end.
    FLoadedClientWidth = Value;
    SetScalingFlags(ScalingFlags() | TScalingFlags{sfWidth});
}

void TNUXBasicScalableForm::SetClientHeight(Integer Value)
{
    if (!ComponentState().Contains(csReading)) {
        TCustomForm::SetClientHeight(Value);
        return;
    }
    // Held back in the same way as the width.
    FLoadedClientHeight = Value;
    SetScalingFlags(ScalingFlags() | TScalingFlags{sfHeight});
}

void TNUXBasicScalableForm::SetPixelsPerInch(Integer Value)
{
    if (!ComponentState().Contains(csReading)) {
        TCustomForm::SetPixelsPerInch(Value);
        return;
    }
    // While reading, the value is the density the form was stored at. The factor and FCurrentPPI
    // take it at once, so later scaling starts from there: 120 gives 120 / 96, or 1.25. The
    // platform's own property has to wait for Loaded, and values of zero or less are ignored.
    if (Value <= 0)
        return;
    FLoadedPixelsPerInch = Value;
    FScaleFactor->Assign(Value, 96);
    FCurrentPPI = Value;
}

void TNUXBasicScalableForm::Loaded()
{
    // The density held back by SetPixelsPerInch goes in before the base call, which then finds it
    // in place. The field is zeroed so that another Loaded call does not apply it again.
    if (FLoadedPixelsPerInch > 0)
        TCustomForm::SetPixelsPerInch(FLoadedPixelsPerInch);
    FLoadedPixelsPerInch = 0;
    TForm::Loaded();
}

void TNUXBasicScalableForm::SetParent(TWinControl* AParent)
{
    if (!TNUXControlsHelper::CanSetParent(this, AParent))
        return;
    TForm::SetParent(AParent);
    // Has to follow the base call, since the factor depends on the parent the form now has.
    TNUXControlsHelper::UpdateScaleFactorOnParentChange(this);
}

void TNUXBasicScalableForm::WMDpiChanged(TMessage& Message)
{
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning))
        return;
    const Integer dpi = HIWORD(Message.WParam);
    // A form that does not scale itself, or a message without a density, takes over the main
    // form's PixelsPerInch, provided the main form is scaled.
    if (dpi == 0 || !Scaled()) {
        TForm* main = Application->MainForm();
        if (!main || !main->Scaled())
            return;
        TCustomForm::SetPixelsPerInch(main->PixelsPerInch());
    }
    if (dpi != 0 && dpi != TNUXFormScalingHelper::GetCurrentPPI(this) && Scaled()) {
        // LParam carries the window rectangle the system suggests. It is 0 when InitializePopup
        // sends the message, and ScaleForPPI then works out the size itself.
        const auto* suggested = reinterpret_cast<const RECT*>(Message.LParam);
        const TRect r = suggested ? TRect{suggested->left, suggested->top, suggested->right, suggested->bottom}
                                  : TRect{};
        ScaleForPPI(dpi, suggested ? &r : nullptr);
    }
    Message.Result = 0;
}

// --- TNUXForm ----------------------------------------------------------------------------

TNUXForm::TNUXForm(TComponent* AOwner) : TNUXBasicScalableForm(AOwner)
{
    // Takes the pending owner window and clears it, so it serves one form. It has to be set before
    // the constructor runs, and again for the next form.
    FOwnerHandle = std::exchange(GPendingOwnerHandle, HWND(0));
}

TNUXForm::TNUXForm(TComponent* AOwner, Integer Dummy) : TNUXBasicScalableForm(AOwner, Dummy)
{
    FOwnerHandle = std::exchange(GPendingOwnerHandle, HWND(0));
}

void TNUXForm::AfterConstruction()
{
    BeforeCreate();
    TNUXBasicScalableForm::AfterConstruction();
}

void TNUXForm::DoCreate()
{
    // Comes before the base call, which fires OnCreate, so handlers find the colour and image
    // lists already set up.
    Initialize();
    TNUXBasicScalableForm::DoCreate();
}

void TNUXForm::Initialize()
{
    SetDoubleBuffered(true);
    // BeforeDestruction takes the form off this list again; otherwise a later resource change
    // would call a freed form.
    DefaultResourceCollection()->ListenerAdd(this);
    TNUXFormMouseWheelHelper::CheckInstalled();
    UpdateBackgroundColor();
    UpdateImageLists();
}

void TNUXForm::BeforeDestruction()
{
    DefaultResourceCollectionListenerRemove(this);
    TNUXBasicScalableForm::BeforeDestruction();
}

void TNUXForm::ResourceChanged(TNUXResource* AResource)
{
    (void)AResource;
    UpdateBackgroundColor();
}

void TNUXForm::UpdateBackgroundColor()
{
    TNUXResource* resource = DefaultResourceCollection()->Items()->GetResource(u"Common.Colors.Background1",
                                                                               TNUXResourceColor::StaticClass());
    // A resource that is missing or is no colour fails the cast, and the form keeps the colour it
    // has.
    if (auto* color = dynamic_cast<TNUXResourceColor*>(resource))
        SetColor(color->AsColor());
}

void TNUXForm::CreateParams(TCreateParams& Params)
{
    TNUXBasicScalableForm::CreateParams(Params);
    // An embedded form is a child window, so it gets neither a taskbar button nor an owner window.
    if (Parent() || ParentWindow())
        return;
    if (FShowOnTaskBar)
        Params.ExStyle |= WS_EX_APPWINDOW;
    // For a top-level window WndParent names the owner. Windows keeps an owned window above its
    // owner and hides it when the owner is minimized.
    if (HWND owner = FormOwnerWindow(this, FOwnerHandle))
        Params.WndParent = owner;
}

void TNUXForm::SetShowOnTaskBar(bool Value)
{
    if (FShowOnTaskBar == Value)
        return;
    FShowOnTaskBar = Value;
    // Without a window the field is enough, as CreateParams reads it later. An existing window has
    // its style changed in place and need not be re-created.
    if (!HandleAllocated())
        return;
    LONG_PTR style = GetWindowLongPtr(WindowHandle(), GWL_EXSTYLE);
    style = Value ? style | WS_EX_APPWINDOW : style & ~LONG_PTR(WS_EX_APPWINDOW);
    SetWindowLongPtr(WindowHandle(), GWL_EXSTYLE, style);
}

void TNUXForm::SetStayOnTop(bool Value)
{
    FStayOnTop = Value;
    // All forms are refreshed, as forms owned by this one may have to follow it; see
    // ShouldStayOnTop.
    TNUXStayOnTopHelper::Refresh();
    StayOnTopChanged();
}

bool TNUXForm::ShouldStayOnTop()
{
    if (FStayOnTop)
        return true;
    // A form also stays on top when its owner window should, so that a dialog does not end up
    // behind the topmost form it belongs to.
    const HWND owner = FormOwnerWindow(this, FOwnerHandle);
    return owner && TNUXStayOnTopHelper::ShouldBeStayOnTop(owner);
}

void TNUXForm::LoadPosition(TNUXIniFile* AConfig)
{
    // While the count is above zero CMRecreateWnd drops its message. Setting Position below can
    // ask for a new window, which would disturb the placement being restored.
    ++FRecreateWndLockCount;
    try {
        const UnicodeString section = GetConfigSection();
        if (AConfig->ExistsKey(section, u"WindowRect")) {
            const TRect saved = AConfig->ReadRect(section, u"WindowRect");
            const bool sizeable = IsSizeable(this);
            // The stored size is free of scaling, as SavePosition takes the factor out: a width of
            // 400 becomes 600 at a factor of 1.5. The corner is used as stored. A form with a
            // fixed border keeps its present size.
            const Integer width = sizeable ? ScaleFactor()->Apply(saved.Width()) : Width();
            const Integer height = sizeable ? ScaleFactor()->Apply(saved.Height()) : Height();
            WINDOWPLACEMENT placement{};
            placement.rcNormalPosition = {saved.Left, saved.Top, saved.Left + width, saved.Top + height};
            // A hidden form stays hidden; a shown one stays shown.
            placement.showCmd = IsWindowVisible(Handle()) ? SW_SHOWNOACTIVATE : SW_HIDE;
            SetWindowPlacement(Handle(), &placement);
            // From here on the stored place counts; any centring would move the form away when it
            // is shown.
            SetPosition(poDesigned);
            SetDefaultMonitor(dmDesktop);
            TMonitor* monitor = MonitorAt(BoundsRect());
            // The screen layout may have changed since saving, so the form is moved only if part
            // of it sticks out of its monitor.
            if (monitor && !Inside(BoundsRect(), monitor->BoundsRect()))
                MakeFullyVisible(monitor);
        }
        // Done last, so that the normal placement set above is what the form returns to when
        // restored.
        if (IsSizeable(this) && AConfig->ReadBool(section, u"WindowMaximized", false))
            SetWindowState(wsMaximized);
    } catch (...) {
        --FRecreateWndLockCount;
        throw;
    }
    --FRecreateWndLockCount;
}

void TNUXForm::SavePosition(TNUXIniFile* AConfig)
{
    WINDOWPLACEMENT placement;
    if (!HandleAllocated() || !GetWindowPlacement(WindowHandle(), &placement))
        return;
    // The normal position is the restored rectangle, even while the window is maximized or
    // minimized.
    const RECT& r = placement.rcNormalPosition;
    // The reverse of LoadPosition: 600 at a factor of 1.5 is written as 400, so the size can be
    // rebuilt at another density.
    const Integer width = ScaleFactor()->Revert(Integer(r.right - r.left));
    const Integer height = ScaleFactor()->Revert(Integer(r.bottom - r.top));
    // A minimized window is not zoomed, but the flag tells that it will come back maximized.
    const bool maximized = IsZoomed(WindowHandle()) ||
                           (IsIconic(WindowHandle()) && (placement.flags & WPF_RESTORETOMAXIMIZED) != 0);
    const UnicodeString section = GetConfigSection();
    AConfig->WriteBool(section, u"WindowMaximized", maximized);
    AConfig->WriteRect(section, u"WindowRect", {r.left, r.top, r.left + width, r.top + height});
}

void TNUXForm::ShowAndActivate()
{
    // Hidden first, so that Show is a real change and not a call on a form that already counts as
    // visible.
    if (Application->IsMinimized())
        SetVisible(false);
    Show();
    SetForegroundWindow(Handle());
    // SetFocus raises an exception on a form that cannot take the focus.
    if (CanFocus())
        SetFocus();
}

void TNUXForm::WndProc(TMessage& Message)
{
    if (!TNUXControlsHelper::ProcessMessage(this, Message))
        TNUXBasicScalableForm::WndProc(Message);
}

void TNUXForm::CMDialogKey(TMessage& Message)
{
    if (TakeFormDialogKey(this, Message.WParam, CanCloseByEscape()))
        Message.Result = 1;
    else
        TNUXBasicScalableForm::CMDialogKey(Message);
}

void TNUXForm::CMShowingChanged(TMessage& Message)
{
    TNUXBasicScalableForm::CMShowingChanged(Message);
    // Centring on another form can leave part of this one off the screen, so it is pulled back
    // once it is showing.
    if (Showing() && (Position() == poMainFormCenter || Position() == poOwnerFormCenter))
        MakeFullyVisible();
    // Runs on hiding as well as on showing, and for all forms.
    TNUXStayOnTopHelper::Refresh();
}

void TNUXForm::CMRecreateWnd(TMessage& Message)
{
    if (FRecreateWndLockCount == 0)
        TNUXBasicScalableForm::CMRecreateWnd(Message);
}

void TNUXForm::WMWindowPosChanged(TMessage& Message)
{
    TNUXBasicScalableForm::WMWindowPosChanged(Message);
    // Changes in stacking order arrive with this message too, so the form's topmost state is
    // checked again here.
    if (Visible())
        TNUXStayOnTopHelper::Refresh(this);
}

// --- TNUXCustomPopupForm -----------------------------------------------------------------

TNUXCustomPopupForm::TNUXCustomPopupForm(TComponent* AOwner) : TNUXForm(AOwner, 0)
{
    // The owner's window replaces the pending handle taken by the base constructor. An owner
    // without a window is passed over, since asking for its handle would create one.
    if (auto* owner = dynamic_cast<TWinControl*>(AOwner); owner && owner->HandleAllocated())
        FOwnerHandle = owner->WindowHandle();
}

void TNUXCustomPopupForm::AfterConstruction()
{
    TNUXForm::AfterConstruction();
    InitializePopup();
}

void TNUXCustomPopupForm::InitializePopup()
{
    FControl = PreparePopupForm(this, GetControlClass());
    TComPtr<INUXScaleFactor> ownerFactor;
    // The popup starts at its owner's scale by sending itself the message for a density change: an
    // owner at 1.5 gives 144. At 96 nothing is sent.
    if (Owner() && Supports(static_cast<TObject*>(Owner()), ownerFactor)) {
        const Integer dpi = ScaleFactorToDPI(ownerFactor->GetScaleFactor());
        if (dpi != 96)
            Perform(WM_DPICHANGED, MAKEWPARAM(WORD(dpi), WORD(dpi)), 0);
    }
}

void TNUXCustomPopupForm::BeforeDestruction()
{
    // WMActivate may have queued a PopupClose for this object, and it must not run once the form
    // is gone.
    TNUXMainThread::Unsubscribe(this);
    TNUXObjectLinks::Release(this);
    if (FControl) {
        // Taken out of the form before it is freed.
        FControl->SetParent(nullptr);
        FreeAndNil(FControl);
    }
    TNUXForm::BeforeDestruction();
}

void TNUXCustomPopupForm::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    Params.WindowClass.style |= CS_DROPSHADOW | CS_HREDRAW | CS_VREDRAW;
}

void TNUXCustomPopupForm::DoPopup()
{
    FOnPopup(this);
}

void TNUXCustomPopupForm::DoClosePopup()
{
    FOnClosePopup(this);
}

void TNUXCustomPopupForm::AdjustPopupBounds(TRect& R)
{
    GrowToMinimumSize(R, Constraints());
}

void TNUXCustomPopupForm::Popup(TRect R)
{
    // OnPopup runs before the bounds are settled, so a handler can still change the size limits
    // that AdjustPopupBounds applies.
    DoPopup();
    AdjustPopupBounds(R);
    // The whole monitor is the limit here, whereas PopupUnderControl keeps to the work area and so
    // clear of the taskbar.
    if (TMonitor* monitor = MonitorAt(R))
        R = MovePopupInsideRightBottom(R, monitor->BoundsRect());
    ShowPopup(R);
}

void TNUXCustomPopupForm::PopupUnderControl(TControl* Control, TAlignment AAlignment)
{
    PopupUnderControl(Control->BoundsRect(), Control->ClientOrigin(), AAlignment);
}

void TNUXCustomPopupForm::PopupUnderControl(const TRect& AControlBounds, const TPoint& AControlOrigin,
                                            TAlignment AAlignment)
{
    DoPopup();
    // Starts as wide as the control and as tall as the form; AdjustPopupBounds can enlarge it to
    // the minimum size.
    TRect r{0, 0, AControlBounds.Width(), Height()};
    AdjustPopupBounds(r);
    r = PlacePopupUnderControl(r, AControlBounds, AControlOrigin, AAlignment);
    if (TMonitor* monitor = MonitorAt(r)) {
        const TRect work = monitor->WorkareaRect();
        if (r.Bottom > work.Bottom) {
            // With no room below, the popup goes above, ending 2 pixels over the control's origin.
            // For an origin at 900 and a bottom at 1100 the shift is 900 - 2 - 1100 = -202, which
            // puts the bottom at 898. If the top then leaves the work area, the popup is moved
            // down to its edge and may cover the control.
            r = RectOffset(r, 0, AControlOrigin.Y - 2 - r.Bottom);
            if (r.Top < work.Top)
                r = RectOffset(r, 0, work.Top - r.Top);
        }
        if (r.Right > work.Right)
            r = RectOffset(r, work.Right - r.Right, 0);
    }
    ShowPopup(r);
}

void TNUXCustomPopupForm::ShowPopup(const TRect& R)
{
    SetBoundsRect(R);
    // Set before Show, because WMActivate ignores activation while the flag is off and would not
    // note the previous window.
    FPopuped = true;
    Show();
    BringToFront();
    if (!FUseOwnMessagesLoop)
        return;
    // With its own loop the call returns only when the popup is hidden or the program quits;
    // otherwise it returns at once with the popup still open.
    while (Visible()) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // Posted again, so that the outer message loop sees the quit as well and ends.
                PostQuitMessage(Integer(msg.wParam));
                return;
            }
            if (!Application->IsHintMsg(msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        // A message handled just above may have closed the popup; waiting then would hold the
        // caller until some other message came.
        if (Visible())
            WaitMessage();
    }
}

void TNUXCustomPopupForm::PopupClose()
{
    if (!FPopuped)
        return;
    // Escape, deactivation and a switch to another program all lead here, and Hide can itself
    // cause a deactivation. Clearing the flag before Hide makes such nested calls return at once,
    // so OnClosePopup fires once for each popup.
    FPopuped = false;
    Hide();
    DoClosePopup();
}

bool TNUXCustomPopupForm::IsShortCut(TMessage& Message)
{
    // The base goes first, so a shortcut that uses Escape wins over closing the popup.
    const bool result = TNUXForm::IsShortCut(Message);
    if (!result && Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE) {
        PopupClose();
        return true;
    }
    return result;
}

void TNUXCustomPopupForm::Deactivate()
{
    TNUXForm::Deactivate();
    PopupClose();
}

void TNUXCustomPopupForm::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_ACTIVATEAPP)
        WMActivateApp(Message);
    else
        TNUXForm::Dispatch(Message);
}

void TNUXCustomPopupForm::WMActivate(TMessage& Message)
{
    TNUXForm::WMActivate(Message);
    if (!FPopuped || IsDestroying())
        return;
    if (LOWORD(Message.WParam) != WA_INACTIVE) {
        // On activation LParam names the window that loses it. WM_NCACTIVATE with 1 makes that
        // window draw its caption as active, so it does not look switched off while the popup is
        // open.
        FPrevHandle = HWND(Message.LParam);
        if (FPrevHandle)
            SendMessage(FPrevHandle, WM_NCACTIVATE, 1, 0);
    } else {
        // Not inside the activation message itself.
        TNUXMainThread::RunPostponed(TNUXThreadMethod(this, &TNUXCustomPopupForm::PopupClose), this);
    }
}

void TNUXCustomPopupForm::WMActivateApp(TMessage& Message)
{
    // Calls the base version directly; this class's own Dispatch would lead straight back here.
    TNUXForm::Dispatch(Message);
    // A WParam of zero means that another program becomes active.
    if (Message.WParam || !FPopuped)
        return;
    // The caption that WMActivate kept looking active is now drawn inactive, as the whole program
    // has lost activation.
    if (FPrevHandle)
        SendMessage(FPrevHandle, WM_NCACTIVATE, 0, 0);
    PopupClose();
}

// --- TNUXLocalizableForm ------------------------------------------------------------------

void TNUXLocalizableForm::AfterConstruction()
{
    TNUXForm::AfterConstruction();
    Localize();
}

void TNUXLocalizableForm::Localize()
{
    const UnicodeString section = GetLangSection();
    // The present caption serves as the fallback, so a missing entry leaves it unchanged.
    SetCaption(ReadLocalizedString(section, u"Caption", Caption()));
    for (Integer i = 0; i < ComponentCount(); ++i)
        ApplyLocalizationToComponent(section, Components(i));
}

void TNUXLocalizableForm::Dispatch(TMessage& Message)
{
    // A language change while the form is open reads the texts again; the message is not passed on
    // to the base.
    if (Message.Msg == WM_NUX_LANGCHANGED)
        Localize();
    else
        TNUXForm::Dispatch(Message);
}

// --- Helpers --------------------------------------------------------------------------------

void TNUXStayOnTopHelper::Refresh(TCustomForm* AForm) { TNUXStayOnTopForms::Refresh(AForm); }

void TNUXStayOnTopHelper::Refresh() { TNUXStayOnTopForms::RefreshAll(); }

bool TNUXStayOnTopHelper::IsStayOnTop(HWND AHandle) { return IsWindowTopmost(AHandle); }

bool TNUXStayOnTopHelper::ShouldBeStayOnTop(HWND AHandle) { return TNUXStayOnTopForms::Wants(AHandle); }

bool TNUXStayOnTopHelper::ExecuteCommonDialog(const std::function<bool(HWND)>& ADialog, HWND AHandleWnd)
{
    // A system dialog is not a form, so the application is told by hand that a modal state begins.
    // Each start needs its finish, also when the dialog throws.
    Application->ModalStarted();
    bool result;
    try {
        result = ADialog(AHandleWnd);
    } catch (...) {
        Application->ModalFinished();
        throw;
    }
    Application->ModalFinished();
    return result;
}

Integer TNUXFormScalingHelper::GetCurrentPPI(TCustomForm* AForm)
{
    // Falls back to the design density while no current one is set.
    return AForm->CurrentPPI() != 0 ? AForm->CurrentPPI() : AForm->PixelsPerInch();
}

bool TNUXFormScalingHelper::IsScaleChanging(TCustomForm* AForm)
{
    return std::find(FScalingForms.begin(), FScalingForms.end(), AForm) != FScalingForms.end();
}

void TNUXFormScalingHelper::ScaleForPPI(TCustomForm* AForm, Integer ATargetDPI, const TRect* AWindowRect)
{
    const Integer oldDPI = GetCurrentPPI(AForm);
    // A density below 30 is ignored, and so is a call for a form already in a pass, which would
    // otherwise be scaled twice.
    if (ATargetDPI == oldDPI || ATargetDPI < 30 || IsScaleChanging(AForm))
        return;
    FScalingForms.push_back(AForm);
    // Only a visible window is locked: turning redraw on again would mark a hidden window as
    // visible.
    const bool redrawLocked = IsWinVistaOrLater && AForm->HandleAllocated() && IsWindowVisible(AForm->WindowHandle());
    std::vector<TControl*> locked;
    CollectControls(AForm, locked);
    // A window may make some of its controls anew as it scales, a new one
    // maybe where a freed one was: only those never freed hear the end.
    std::set<TComponent*> alive(locked.begin(), locked.end());
    auto* freed = New<TFreeNotificationSink>([&alive](TComponent* AControl) { alive.erase(AControl); });
    for (TControl* control : locked)
        control->FreeNotification(freed);
    // Shared by the normal and the failing path. Without it alignment and redraw would stay off
    // and the form would stay marked as scaling, so later calls would be turned away.
    auto finish = [&] {
        AForm->EnableAlign();
        AForm->Realign();
        if (redrawLocked)
            SendMessage(AForm->WindowHandle(), WM_SETREDRAW, 1, 0);
        Free(freed);
        // Children hear the end before their parents, the reverse of the start.
        for (auto it = locked.rbegin(); it != locked.rend(); ++it)
            if (alive.count(*it))
                (*it)->Perform(WM_NUX_SCALECHANGED);
        if (redrawLocked)
            RedrawWindow(AForm->WindowHandle(), nullptr, 0, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
        // Taken off last, so the form still counts as scaling while controls react to the messages
        // above.
        FScalingForms.erase(std::find(FScalingForms.begin(), FScalingForms.end(), AForm));
    };
    try {
        for (TControl* control : locked)
            control->Perform(WM_NUX_SCALECHANGING);
        if (redrawLocked)
            SendMessage(AForm->WindowHandle(), WM_SETREDRAW, 0, 0);
        AForm->DisableAlign();

        // Measured before scaling, as the new size is worked out from the old one below.
        const TRect bounds = AForm->BoundsRect();
        const TRect client = AForm->ClientRect();
        const bool parentFont = AForm->ParentFont();
        AForm->ScaleForPPI(ATargetDPI);
        // Scaling the font can switch ParentFont off, so the earlier value is put back.
        AForm->SetParentFont(parentFont);
        AForm->SetPixelsPerInch(ATargetDPI);

        if (AWindowRect) {
            // A given rectangle wins over a computed one; for a density change it is the place the
            // system chose.
            AForm->SetBoundsRect(*AWindowRect);
        } else if (!AForm->AutoScroll() && AForm->HorzScrollBar()->Range() == 0 &&
                   AForm->VertScrollBar()->Range() == 0) {
            if (AForm->WindowState() == wsMaximized) {
                // A maximized form keeps its bounds, since they follow from the monitor and not
                // from the density.
                AForm->SetBoundsRect(bounds);
            } else {
                // Only the client area is scaled; the frame is added as measured. From 96 to 144,
                // an outer width of 416 with a client width of 400 gives 416 - 400 + 600 = 616.
                const Integer width = bounds.Width() - client.Width() + MulDiv(client.Width(), ATargetDPI, oldDPI);
                const Integer height =
                    bounds.Height() - client.Height() + MulDiv(client.Height(), ATargetDPI, oldDPI);
                AForm->SetBounds(bounds.Left, bounds.Top, width, height);
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void DisableSystemMenuClose(HWND AHandle)
{
    // The 0 asks for the window's own copy of the menu; any other value would reset it to the
    // default. Greying this entry also disables the close button in the caption.
    EnableMenuItem(GetSystemMenu(AHandle, 0), UINT(SC_CLOSE), MF_BYCOMMAND | MF_GRAYED);
}
