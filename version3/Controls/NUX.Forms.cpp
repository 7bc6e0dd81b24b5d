/*
 * Gives top-level windows a shared life cycle: construction takes over a pending owner handle,
 * subscribes to the default style source and sets the background, and message dispatch then keeps
 * the topmost order in step with showing and moving. Popups run their event, settle size and
 * place, and show; losing activation, Esc or the application going inactive closes them, with
 * FPopuped as the guard that both sides share. Localizable forms reread their texts when a
 * language message arrives. The stay-on-top helper forwards to one template instance built on
 * IsStayOnTop, whose answer can climb through owner windows.
 */
#include "version3/Controls/NUX.Forms.h"

#include <algorithm>

#include "Common/Common.FormRules.h"
#include "Common/Common.PopupPlacement.h"
#include "platform/os/Modules.h"
#include "platform/rtl/Geometry.h"
#include "platform/win/Windows.h"
#include "version3/Bridge/Bridge.Desktop.h"
#include "version3/Controls/NUX.Controls.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.SysUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXForm, [](TClassBuilder<TNUXForm>& c) { c.Implements<INUXSkinDataListener>(); })
IMPLEMENT_CLASS(TNUXCustomPopupForm)
IMPLEMENT_CLASS(TNUXLocalizableForm,
                [](TClassBuilder<TNUXLocalizableForm>& c) { c.Implements<INUXLocalizableComponentRoot>(); })

namespace {

bool Inside(const TRect& AInner, const TRect& AOuter)
{
    return AInner.Left >= AOuter.Left && AInner.Top >= AOuter.Top && AInner.Right <= AOuter.Right &&
           AInner.Bottom <= AOuter.Bottom;
}

// Moved fully inside AOuter, its left and top edges winning when it is
// larger.
TRect PullInside(const TRect& R, const TRect& AOuter)
{
    // The right and bottom edges are settled first so that this second step has the last word. It
    // only moves right or down: if the first step leaves Left at -200 and AOuter.Left is 0, the
    // shift is 200.
    TRect r = MovePopupInsideRightBottom(R, AOuter);
    return RectOffset(r, std::max(0, AOuter.Left - r.Left), std::max(0, AOuter.Top - r.Top));
}

using TNUXStayOnTopForms = TStayOnTopForms<TNUXForm, &TNUXForm::IsStayOnTop>;

} // namespace

const TUnit NUXFormsUnit{"NUX.Forms", nullptr, [] { TNUXStayOnTopForms::ReleaseWatcher(); }};

// --- TNUXForm ----------------------------------------------------------------------------

TNUXForm::TNUXForm(TComponent* AOwner) : TForm(AOwner)
{
    // Reading and clearing in one step gives the handle to the first form constructed after
    // CreateDialog set it; a form created later must not inherit it.
    FOwnerHandle = std::exchange(GPendingOwnerHandle, HWND(0));
}

TNUXForm::TNUXForm(TComponent* AOwner, Integer Dummy) : TForm(AOwner, Dummy)
{
    FOwnerHandle = std::exchange(GPendingOwnerHandle, HWND(0));
}

TNUXForm::~TNUXForm()
{
    // Undoes the AddListener of Initialize, so that a later style change cannot call
    // SkinDataChanged on a destroyed form.
    DefaultStyleSourceRemoveListener(this);
    EmptyWorkingSet();
}

void TNUXForm::AfterConstruction()
{
    BeforeCreate();
    TForm::AfterConstruction();
}

void TNUXForm::DoCreate()
{
    // Runs before the inherited step so that an OnCreate handler finds these settings made and can
    // still override them.
    Initialize();
    TForm::DoCreate();
}

void TNUXForm::Initialize()
{
    FWheelToControlUnderMouse = true;
    SetScaled(false);
    DefaultStyleSource()->AddListener(this);
    UpdateBackground();
}

void TNUXForm::UpdateBackground()
{
    SetColor(DefaultStyleSource()->StyleContent()->GetColor(2)); // ColorContent1
}

void TNUXForm::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    // A form embedded in another window keeps that window in WndParent; an owner would overwrite
    // it.
    if (Parent() || ParentWindow())
        return;
    if (HWND owner = FormOwnerWindow(this, FOwnerHandle))
        Params.WndParent = owner;
}

void TNUXForm::SetStayOnTop(bool AValue)
{
    if (FStayOnTop == AValue)
        return;
    FStayOnTop = AValue;
    // The field is set before this call because the refresh depends on IsStayOnTop. All forms are
    // refreshed, as forms owned by this one take their answer from it.
    TNUXStayOnTopHelper::Refresh();
    StayOnTopChanged();
}

bool TNUXForm::IsStayOnTop()
{
    if (FStayOnTop)
        return true;
    // Climbs the owner chain: with C owned by B and B owned by A, setting StayOnTop on A alone
    // makes all three answer true. The climb ends at a form without owner window or at an owner
    // that is no TNUXForm.
    const HWND owner = FormOwnerWindow(this, FOwnerHandle);
    return owner && TNUXStayOnTopHelper::ShouldBeStayOnTop(owner);
}

void TNUXForm::LoadPosition(TNUXIniFile* AConfig)
{
    const UnicodeString section = GetConfigSection();
    TRect saved;
    if (AConfig->ExistsKey(section, u"WindowRect"))
        AConfig->ReadRect(section, u"WindowRect", saved);
    // An empty or inverted rectangle from a damaged file leaves the form
    // where it is.
    if (saved.Width() > 0 && saved.Height() > 0) {
        WINDOWPLACEMENT placement{};
        placement.rcNormalPosition = {saved.Left, saved.Top, saved.Right, saved.Bottom};
        // A hidden form stays hidden, a shown one shown.
        placement.showCmd = IsWindowVisible(Handle()) ? SW_SHOWNOACTIVATE : SW_HIDE;
        SetWindowPlacement(Handle(), &placement);
        // Any centring Position would move the form again when it is shown and lose the loaded
        // place.
        SetPosition(poDesigned);
        // Off every monitor the corner answers the primary one.
        const TRect monitor = MonitorGetBoundsByPoint(TPoint{Left(), Top()});
        // The monitor is the one holding the top-left corner, so a form straddling two is pulled
        // wholly onto that one. On a monitor from 0 to 1920, a form from 1800 to 2200 ends up at
        // 1520 to 1920.
        if (monitor.Width() > 0 && !Inside(BoundsRect(), monitor))
            SetBoundsRect(PullInside(BoundsRect(), monitor));
    }
    // Comes last so that the bounds above are in place before the form is maximized. A false value
    // changes nothing; it does not restore a maximized form.
    if (AConfig->ReadBool(section, u"WindowMaximized", false))
        SetWindowState(wsMaximized);
}

void TNUXForm::SavePosition(TNUXIniFile* AConfig)
{
    WINDOWPLACEMENT placement;
    if (!HandleAllocated() || !GetWindowPlacement(WindowHandle(), &placement))
        return;
    const RECT& r = placement.rcNormalPosition;
    const UnicodeString section = GetConfigSection();
    AConfig->WriteRect(section, u"WindowRect", {r.left, r.top, r.right, r.bottom});
    AConfig->WriteBool(section, u"WindowMaximized", WindowState() == wsMaximized);
}

void TNUXForm::ShowAndActivate()
{
    if (TNUXAppUtils::IsMinimized())
        SetVisible(false);
    Show();
    SetForegroundWindow(Handle());
    if (CanFocus())
        SetFocus();
}

void TNUXForm::WndProc(TMessage& Message)
{
    // A message the helper consumes goes no further, so the form's own handlers do not run for it.
    if (!TNUXControlsHelper::ProcessMessage(this, Message))
        TForm::WndProc(Message);
}

void TNUXForm::Dispatch(TMessage& Message)
{
    // The inherited handling goes first so that the refreshes see the form's new state. A show or
    // hide concerns all forms, a move or reorder only this one.
    TForm::Dispatch(Message);
    if (Message.Msg == WM_SHOWWINDOW)
        TNUXStayOnTopForms::RefreshAllOnShow();
    else if (Message.Msg == WM_WINDOWPOSCHANGED && Visible())
        TNUXStayOnTopHelper::Refresh(this);
}

void TNUXForm::CMDialogKey(TMessage& Message)
{
    if (TakeFormDialogKey(this, Message.WParam, CanCloseByEscape()))
        Message.Result = 1;
    else
        TForm::CMDialogKey(Message);
}

void TNUXForm::CMShowingChanged(TMessage& Message)
{
    TForm::CMShowingChanged(Message);
    // Centring on another form can push this one past a screen edge. Showing is tested because
    // this message arrives on hiding too.
    if (Showing() && (Position() == poMainFormCenter || Position() == poOwnerFormCenter))
        MakeFullyVisible();
}

void TNUXForm::WMMouseWheel(TMessage& Message)
{
    if (FWheelToControlUnderMouse) {
        // The halves are signed screen coordinates: left of the primary monitor a word of 65436
        // means -100, and without the SmallInt cast it would point far to the right.
        TPoint p{Integer(SmallInt(LOWORD(Message.LParam))), Integer(SmallInt(HIWORD(Message.LParam)))};
        if (p.X == -1 && p.Y == -1)
            p = MouseCursorPos();
        TControl* target = FindDragTarget(p, false);
        if (target && target != this) {
            Message.Result = target->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
            // Any result other than 1 means the target did not use the wheel, and the inherited
            // handling gets its turn.
            if (Message.Result == 1)
                return;
        }
    }
    TForm::WMMouseWheel(Message);
}

// --- TNUXCustomPopupForm -----------------------------------------------------------------

TNUXCustomPopupForm::TNUXCustomPopupForm(TComponent* AOwner) : TNUXForm(AOwner, 0) {}

TNUXCustomPopupForm::TNUXCustomPopupForm(HWND APopupOwner, TComponent* AOwner)
    : TNUXForm(AOwner, 0), FPopupOwner(APopupOwner)
{
}

void TNUXCustomPopupForm::AfterConstruction()
{
    TNUXForm::AfterConstruction();
    InitializePopup();
}

void TNUXCustomPopupForm::BeforeDestruction()
{
    ObjectLinks()->Release(this);
    if (FControl) {
        // Detached from the form before it is freed; FreeAndNil then leaves Control() answering
        // null for the rest of the teardown.
        FControl->SetParent(nullptr);
        FreeAndNil(FControl);
    }
    TNUXForm::BeforeDestruction();
}

void TNUXCustomPopupForm::InitializePopup()
{
    FControl = PreparePopupForm(this, GetControlClass());
}

void TNUXCustomPopupForm::CreateParams(TCreateParams& Params)
{
    TNUXForm::CreateParams(Params);
    Params.WindowClass.style |= CS_DROPSHADOW | CS_HREDRAW | CS_VREDRAW;
    // An explicit popup owner wins over the owner window the inherited step may have set.
    if (FPopupOwner)
        Params.WndParent = FPopupOwner;
}

void TNUXCustomPopupForm::AdjustPopupBounds(TRect& R)
{
    GrowToMinimumSize(R, Constraints());
}

void TNUXCustomPopupForm::Popup(TRect R)
{
    // The event comes first so that a handler can still change the content or the constraints
    // before the size is settled.
    DoPopup();
    AdjustPopupBounds(R);
    ShowPopup(MovePopupInsideRightBottom(R, MonitorGetBoundsByPoint(TPoint{R.Left, R.Top})));
}

void TNUXCustomPopupForm::PopupUnderControl(TControl* AControl, TAlignment AAlignment)
{
    PopupUnderControl(AControl->BoundsRect(), AControl->ClientOrigin(), AAlignment);
}

void TNUXCustomPopupForm::PopupUnderControl(const TRect& AControlBounds, const TPoint& AControlOrigin,
                                            TAlignment AAlignment)
{
    DoPopup();
    // Starts with the control's width and the form's height, read after DoPopup since a handler
    // may change it. The minimum size is applied before placing, because right and centre
    // alignment depend on the final width.
    TRect r{0, 0, AControlBounds.Width(), Height()};
    AdjustPopupBounds(r);
    // With the control at 700 to 720 and a popup 100 high placed at 722, a work area ending at 800
    // is passed; the shift of 20 + 100 + 4 puts the popup at 598 to 698.
    r = PlacePopupUnderControl(r, AControlBounds, AControlOrigin, AAlignment);
    // Above the control, 2 pixels off its top; never moved sideways.
    if (r.Bottom > MonitorGetByPoint(TPoint{r.Left, r.Top}).GetWorkareaRect().Bottom)
        r = RectOffset(r, 0, -(AControlBounds.Height() + r.Height() + 4));
    ShowPopup(r);
}

void TNUXCustomPopupForm::ShowPopup(const TRect& R)
{
    SetBoundsRect(R);
    // Set before Show, because Dispatch ignores activation messages while it is false and would
    // miss the window that was active before.
    FPopuped = true;
    Show();
    BringToFront();
}

void TNUXCustomPopupForm::PopupClose()
{
    if (!FPopuped)
        return;
    // Cleared before Hide: hiding can deactivate the form and lead back here, and the guard above
    // then keeps OnClosePopup to one call per opening.
    FPopuped = false;
    Hide();
    DoClosePopup();
}

bool TNUXCustomPopupForm::IsShortCut(TMessage& Message)
{
    const bool result = TNUXForm::IsShortCut(Message);
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE)
        PopupClose();
    return result;
}

void TNUXCustomPopupForm::Deactivate()
{
    TNUXForm::Deactivate();
    PopupClose();
}

void TNUXCustomPopupForm::Dispatch(TMessage& Message)
{
    TNUXForm::Dispatch(Message);
    // The base frees a released form: nothing of it may be read then.
    if (Message.Msg == CM_RELEASE || !FPopuped || GetIsDestroying())
        return;
    switch (Message.Msg) {
    case WM_ACTIVATE:
        if (LOWORD(Message.WParam) != WA_INACTIVE) {
            // For an activation LParam is the window losing it, possibly null. Telling it that it
            // is active keeps its caption drawn that way.
            FPreviousActive = HWND(Message.LParam);
            if (FPreviousActive)
                SendMessage(FPreviousActive, WM_NCACTIVATE, 1, 0);
        } else {
            // Not inside the activation change itself.
            PostMessage(Handle(), WM_USER, 0, 0);
        }
        break;
    case WM_ACTIVATEAPP:
        // The whole application is losing activation, so the earlier window's caption must now
        // turn inactive as well.
        if (!Message.WParam) {
            if (FPreviousActive)
                SendMessage(FPreviousActive, WM_NCACTIVATE, 0, 0);
            PopupClose();
        }
        break;
    // Posted by the WM_ACTIVATE case above. If Deactivate has already closed the popup, the
    // FPopuped test stops the message before it gets here.
    case WM_USER:
        PopupClose();
        break;
    default:
        break;
    }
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
    // The present caption is passed along as the fallback for a missing entry.
    SetCaption(ReadLocalizedString(section, u"Caption", Caption()));
    ApplyLocalizationToComponent(section, this);
}

void TNUXLocalizableForm::Dispatch(TMessage& Message)
{
    TNUXForm::Dispatch(Message);
    if (Message.Msg == WM_NUX_LANGCHANGED)
        Localize();
}

// --- TNUXStayOnTopHelper --------------------------------------------------------------------

void TNUXStayOnTopHelper::Refresh(TCustomForm* AForm) { TNUXStayOnTopForms::Refresh(AForm); }

void TNUXStayOnTopHelper::Refresh() { TNUXStayOnTopForms::RefreshAll(); }

bool TNUXStayOnTopHelper::IsStayOnTop(HWND AHandle) { return IsWindowTopmost(AHandle); }

bool TNUXStayOnTopHelper::ShouldBeStayOnTop(HWND AHandle) { return TNUXStayOnTopForms::Wants(AHandle); }

TNUXStayOnTopHelper::TShowBatch::TShowBatch() { TNUXStayOnTopForms::BeginShowBatch(); }

TNUXStayOnTopHelper::TShowBatch::~TShowBatch()
{
    if (FOpen)
        TNUXStayOnTopForms::EndShowBatch(false);
}

void TNUXStayOnTopHelper::TShowBatch::Close()
{
    // The exchange pairs each BeginShowBatch with a single EndShowBatch: a second Close, or the
    // destructor after Close, does nothing.
    if (std::exchange(FOpen, false))
        TNUXStayOnTopForms::EndShowBatch(true);
}

void DisableCloseButton(HWND AHandle)
{
    // The false argument asks for the window's own menu copy to modify; true would reset the menu
    // to the default one.
    EnableMenuItem(GetSystemMenu(AHandle, false), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
}

} // namespace v3
