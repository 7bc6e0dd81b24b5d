#include "NUX/UI/NUX.UI.CompoundControl.h"

#include "platform/vcl/ControlMessages.h"

IMPLEMENT_CLASS(TNUXCompoundControl, [](TClassBuilder<TNUXCompoundControl>& c) {
    c.Property(u"DoubleBuffered").Default(true);
    c.Implements<INUXCompoundControlSubClassContainer>();
})

TNUXCompoundControl::TNUXCompoundControl(TComponent* AOwner) : TNUXCustomControl(AOwner)
{
    SetDoubleBuffered(true);
    SetBounds(Left(), Top(), 320, 240);
}

TNUXCompoundControl::~TNUXCompoundControl()
{
    FreeAndNil(FSubClass);
}

void TNUXCompoundControl::AfterConstruction()
{
    FSubClass = CreateSubClass();
    TNUXCustomControl::AfterConstruction();
    FullRefresh();
}

void TNUXCompoundControl::FullRefresh()
{
    if (!ComponentState().Contains(csLoading) && FSubClass)
        RefreshWithBounds();
}

void TNUXCompoundControl::RefreshWithBounds()
{
    // New bounds and the refresh make one calculation.
    FSubClass->BeginUpdate();
    try {
        UpdateSubClassBounds();
        FSubClass->FullRefresh();
    } catch (...) {
        FSubClass->EndUpdate();
        throw;
    }
    FSubClass->EndUpdate();
}

bool TNUXCompoundControl::Focused() const
{
    if (!HandleAllocated())
        return false;
    HWND focused = GetFocus();
    return focused && (focused == WindowHandle() || IsChild(WindowHandle(), focused));
}

TPoint TNUXCompoundControl::ClientToScreen(const TPoint& P)
{
    return HandleAllocated() ? TNUXCustomControl::ClientToScreen(P) : P;
}

TPoint TNUXCompoundControl::ScreenToClient(const TPoint& P)
{
    return HandleAllocated() ? TNUXCustomControl::ScreenToClient(P) : P;
}

void TNUXCompoundControl::UpdateCursor()
{
    if (HandleAllocated() && !ComponentState().Contains(csDestroying))
        Perform(WM_SETCURSOR, WPARAM(WindowHandle()), MAKELPARAM(WORD(HTCLIENT), WORD(WM_MOUSEMOVE)));
}

TCursor TNUXCompoundControl::GetCursor(const TPoint& P)
{
    return FSubClass->GetCursor(P);
}

void TNUXCompoundControl::Localize(const UnicodeString& ASection)
{
    TNUXCustomControl::Localize(ASection);
    FSubClass->Localize(ASection);
}

void TNUXCompoundControl::MouseLeave()
{
    if (FSubClass)
        FSubClass->MouseLeave();
    TNUXCustomControl::MouseLeave();
}

void TNUXCompoundControl::ResourceChanged(TNUXResource* AResource)
{
    UpdateSubClassBounds();
    TNUXCustomControl::ResourceChanged(AResource);
    FullRefresh();
}

void TNUXCompoundControl::UpdateSubClassBounds()
{
    // While loading, Loaded sets the final bounds before the first calculation.
    if (!FSubClass || ComponentState().Contains(csLoading))
        return;
    TRect r = ClientRect();
    AdjustClientRect(r);
    FSubClass->SetBounds(r);
}

bool TNUXCompoundControl::CanAutoSize(Integer& NewWidth, Integer& NewHeight)
{
    if (!AutoSize() || !FSubClass || FSubClass->IsUpdateLocked())
        return false;
    if (FSubClass->CalculateAutoSize(NewWidth, NewHeight)) {
        TRect insets{};
        AdjustClientRect(insets);
        NewWidth += insets.Left - insets.Right;
        NewHeight += insets.Top - insets.Bottom;
    }
    return true;
}

void TNUXCompoundControl::DoContextPopup(const TPoint& MousePos, bool& Handled)
{
    FSubClass->ContextPopup(MousePos, Handled);
    if (!Handled)
        TNUXCustomControl::DoContextPopup(MousePos, Handled);
}

void TNUXCompoundControl::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled)
{
    TNUXCustomControl::DoGesture(EventInfo, Handled);
    if (!Handled)
        FSubClass->Gesture(EventInfo, Handled);
}

bool TNUXCompoundControl::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos)
{
    if (!TNUXCustomControl::DoMouseWheelDown(Shift, MousePos))
        FSubClass->MouseWheel(mwdDown, Shift);
    return true;
}

bool TNUXCompoundControl::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos)
{
    if (!TNUXCustomControl::DoMouseWheelUp(Shift, MousePos))
        FSubClass->MouseWheel(mwdUp, Shift);
    return true;
}

void TNUXCompoundControl::FocusChanged()
{
    TNUXCustomControl::FocusChanged();
    FSubClass->FocusChanged();
}

void TNUXCompoundControl::KeyDown(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyDown(Key, Shift);
    FSubClass->KeyDown(Key, Shift);
}

void TNUXCompoundControl::KeyPress(char16_t& Key)
{
    TNUXCustomControl::KeyPress(Key);
    FSubClass->KeyPress(Key);
}

void TNUXCompoundControl::KeyUp(Word& Key, TShiftState Shift)
{
    TNUXCustomControl::KeyUp(Key, Shift);
    FSubClass->KeyUp(Key, Shift);
}

void TNUXCompoundControl::Loaded()
{
    TNUXCustomControl::Loaded();
    RefreshWithBounds();
}

void TNUXCompoundControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FSubClass->MouseDown(Button, Shift, X, Y);
    TNUXCustomControl::MouseDown(Button, Shift, X, Y);
}

void TNUXCompoundControl::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    FSubClass->MouseMove(Shift, X, Y);
    TNUXCustomControl::MouseMove(Shift, X, Y);
}

void TNUXCompoundControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    FSubClass->MouseUp(Button, Shift, X, Y);
    TNUXCustomControl::MouseUp(Button, Shift, X, Y);
}

void TNUXCompoundControl::Paint()
{
    TNUXCustomControl::Paint();
    FSubClass->Draw(Canvas());
}

void TNUXCompoundControl::Resize()
{
    TNUXCustomControl::Resize();
    UpdateSubClassBounds();
}

void TNUXCompoundControl::SetTargetDPI(Integer AValue)
{
    FSubClass->BeginUpdate();
    try {
        TNUXCustomControl::SetTargetDPI(AValue);
        FSubClass->SetTargetDPI(AValue);
    } catch (...) {
        FSubClass->EndUpdate();
        throw;
    }
    FSubClass->EndUpdate();
}

void TNUXCompoundControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        TNUXCustomControl::Dispatch(Message);
        if (Message.Result == 0)
            Message.Result = FSubClass->WantSpecialKey(Word(Message.WParam), KeyDataToShiftState(Message.LParam));
        break;
    case WM_HSCROLL:
        FSubClass->ScrollHorizontally(TScrollCode(LOWORD(Message.WParam)));
        Message.Result = 1;
        break;
    case WM_VSCROLL:
        FSubClass->ScrollVertically(TScrollCode(LOWORD(Message.WParam)));
        Message.Result = 1;
        break;
    default: TNUXCustomControl::Dispatch(Message);
    }
}

void TNUXCompoundControl::CMEnabledChanged(TMessage& Message)
{
    TNUXCustomControl::CMEnabledChanged(Message);
    FSubClass->SetEnabledContent(Enabled());
}
