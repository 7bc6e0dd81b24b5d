// The drop-down edit base: its arrow button, its popup's life and its mouse.
#include "NUX/Controls/NUX.UI.Editors.DropDown.h"

#include "NUX/Base/NUX.Threading.h"
#include "platform/win/Messages.h"

// Runs the life of a popup form under a text edit and keeps the arrow button in step with it. A
// press on the text or a click on the button ends in DropDown, which creates and shows the form;
// the form's close event then queues its release. FDropDown stays non-null from creation to
// release, and in that time it blocks a second opening and keeps the arrow pressed.
IMPLEMENT_CLASS(TNUXCustomDropDownButtonSubControl)
IMPLEMENT_CLASS(TNUXCustomDropDown, [](TClassBuilder<TNUXCustomDropDown>& c) {
    c.Property(u"DoubleBuffered").Default(true);
    c.Property(u"OnDropDown", &TNUXCustomDropDown::OnDropDown, &TNUXCustomDropDown::SetOnDropDown);
})

TNUXButtonState TNUXCustomDropDownButtonSubControl::CalculateState()
{
    return FIsDropDown ? msbsPressed : TNUXCustomButtonSubControl::CalculateState();
}

void TNUXCustomDropDownButtonSubControl::DrawBackground(TCanvas* ACanvas, const TRect& R)
{
    Style()->Texture()->Draw(ACanvas->Handle(), R, Integer(State()) + 5, 255);
}

// --- Drop-down ------------------------------------------------------------------------

TNUXCustomDropDown::TNUXCustomDropDown(TComponent* AOwner) : TNUXCustomTextEdit(AOwner)
{
    SetBorders(true);
    SetDoubleBuffered(true);
}

// The button is made here because a virtual call in the constructor would not reach a derived
// CreateButtonSubControl. Until then FButtonSubControl is null, which CalculateButtons and
// DrawContent allow for.
void TNUXCustomDropDown::AfterConstruction()
{
    TNUXCustomTextEdit::AfterConstruction();
    FButtonSubControl = CreateButtonSubControl();
    FButtonSubControl->SetOnClick(TNotifyEvent(this, &TNUXCustomDropDown::ButtonClick));
    Recalculate();
}

TNUXCustomDropDown::~TNUXCustomDropDown()
{
    // With the close event detached, freeing the form cannot queue another release; Unsubscribe
    // then drops one already queued for this control.
    if (FDropDown)
        FDropDown->SetOnClosePopup({});
    FreeAndNil(FDropDown);
    TNUXMainThread::Unsubscribe(static_cast<const void*>(this));
    Free(FButtonSubControl);
}

TNUXCustomDropDownButtonSubControl* TNUXCustomDropDown::CreateButtonSubControl()
{
    return New<TNUXCustomDropDownButtonSubControl>(static_cast<INUXButtonOwner*>(this));
}

bool TNUXCustomDropDown::Focused()
{
    if (TNUXCustomTextEdit::Focused())
        return true;
    if (!FDropDown || !FDropDown->HandleAllocated())
        return false;
    HWND focus = GetFocus();
    return focus && (focus == FDropDown->Handle() || IsChild(FDropDown->Handle(), focus));
}

bool TNUXCustomDropDown::IsDropDownHotSpot(Integer X, Integer Y)
{
    const TRect& r = TextRect();
    return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom;
}

void TNUXCustomDropDown::DoDropDown()
{
    if (FOnDropDown)
        FOnDropDown(this);
}

bool TNUXCustomDropDown::DropDown()
{
    if (FDropDown || !Enabled())
        return false;
    // The handler runs before the form exists, so it can still prepare what the popup will show.
    // It may also disable the control, hence the second check.
    DoDropDown();
    if (!Enabled())
        return false;
    CreateDropDownWindow();
    FDropDown->PopupUnderControl(this, FAlignment);
    Recalculate();
    Invalidate();
    return true;
}

void TNUXCustomDropDown::CreateDropDownWindow()
{
    FDropDown = static_cast<TNUXCustomPopupForm*>(CreateObject(GetDropDownFormClass(), this));
    FDropDown->SetOnClosePopup(TNotifyEvent(this, &TNUXCustomDropDown::PopupClosed));
    FDropDown->SetDoubleBuffered(true);
}

void TNUXCustomDropDown::PopupClosed(TObject*)
{
    TNUXMainThread::RunPostponed(TNUXThreadMethod(this, &TNUXCustomDropDown::FreeDropDownWindowPostponed), this);
}

void TNUXCustomDropDown::FreeDropDownWindow()
{
    // A queued release finds nothing left to do when disabling the control has already freed the
    // form.
    if (!FDropDown)
        return;
    TNUXCustomPopupForm* form = FDropDown;
    FDropDown = nullptr;
    form->SetOnClosePopup({});
    Free(form);
    Recalculate();
    Invalidate();
}

void TNUXCustomDropDown::CalculateButtons(TRect& R)
{
    TNUXCustomTextEdit::CalculateButtons(R);
    if (!FButtonSubControl)
        return;
    // The button is a square as high as the inset rectangle. With R = 0,0,200,24 and d = 1, b is
    // 1,1,199,23 and the button spans 177 to 199; the text area then ends at the button's left
    // edge.
    Integer d = ScaleFactor()->Apply(1);
    TRect b{R.Left + d, R.Top + d, R.Right - d, R.Bottom - d};
    FButtonSubControl->Calculate({b.Right - b.Height(), b.Top, b.Right, b.Bottom}, Enabled());
    FButtonSubControl->SetIsDropDown(FDropDown != nullptr);
    R.Right = FButtonSubControl->Bounds().Left;
    FButtonSubControl->RefreshState();
}

void TNUXCustomDropDown::DrawContent(TCanvas* ACanvas)
{
    ACanvas->Font()->Assign(Font());
    ACanvas->Font()->SetColor(Style()->GetTextColor(Enabled()));
    if (FButtonSubControl)
        FButtonSubControl->Draw(ACanvas);
}

TCursor TNUXCustomDropDown::GetCursor(const TPoint& P)
{
    if (FButtonSubControl && Enabled() && PtInRect(FButtonSubControl->Bounds(), P))
        return crHandPoint;
    return TNUXCustomTextEdit::GetCursor(P);
}

void TNUXCustomDropDown::InheritedMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // A press that only closed the open popup opens nothing.
    if (!FDropDownJustClosed)
        FButtonSubControl->MouseDown(Button, {X, Y});
    TNUXCustomTextEdit::MouseDown(Button, Shift, X, Y);
}

void TNUXCustomDropDown::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // A press that opens the popup stops here; if DropDown refuses, it continues as an ordinary
    // press to the button and the edit.
    if (!FDropDownJustClosed && Button == mbLeft && IsDropDownHotSpot(X, Y) && DropDown())
        return;
    InheritedMouseDown(Button, Shift, X, Y);
}

void TNUXCustomDropDown::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomTextEdit::MouseMove(Shift, X, Y);
    FButtonSubControl->MouseMove({X, Y});
}

void TNUXCustomDropDown::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TNUXCustomTextEdit::MouseUp(Button, Shift, X, Y);
    FButtonSubControl->MouseUp(Button, {X, Y});
}

void TNUXCustomDropDown::CMMouseLeave(TMessage& Message)
{
    TNUXCustomTextEdit::CMMouseLeave(Message);
    // A point far outside the button ends its hover state.
    FButtonSubControl->MouseMove({-100000, -100000});
}

void TNUXCustomDropDown::CMEnabledChanged(TMessage& Message)
{
    if (!Enabled())
        FreeDropDownWindow();
    TNUXCustomTextEdit::CMEnabledChanged(Message);
}

void TNUXCustomDropDown::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        // Windows sends this before the button-down message. A popup that has just closed is still
        // in FDropDown, because its release is postponed, so the coming press is known to have
        // closed it.
        FDropDownJustClosed = FDropDown != nullptr;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (!Focused() && CanFocus())
            SetFocus();
        break;
    }
    TNUXCustomTextEdit::Dispatch(Message);
    // Cleared only after the inherited dispatch, because MouseDown runs inside it and must still
    // see the flag. The range holds the client-area mouse messages.
    if (Message.Msg >= 0x200 && Message.Msg <= 0x20E)
        FDropDownJustClosed = false;
}
