// The published text edit and the search edit.
#include "NUX/Controls/NUX.UI.Editors.Text.h"

#include <algorithm>

#include "NUX/Base/NUX.Classes.h"
#include "platform/win/Input.h"

// Publishes the properties of the plain text edit and implements a search edit that reports typing
// only after a pause. A text change runs Changed, which shows or hides the cancel button and
// restarts FWaitTimer instead of calling OnChange. The timer tick, Enter and CancelSearch end in
// DoChange, which stops the timer and lets the base fire OnChange. A running timer is therefore
// the sign of a change not yet reported, and IsChangePending reads just that.
IMPLEMENT_CLASS(TNUXEdit, [](TClassBuilder<TNUXEdit>& c) {
    using E = TNUXCustomTextEdit;
    c.Property(u"AutoHeight", &E::AutoHeight, &E::SetAutoHeight).Default(true);
    c.Property(u"Borders", &E::Borders, &E::SetBorders).Default(true);
    c.Property(u"Buttons", &E::Buttons, &E::SetButtons);
    c.Property(u"ButtonsImages", &E::ButtonsImages, &E::SetButtonsImages);
    c.Property(u"InputMask", &E::InputMask, &E::SetInputMask).Default(eimText);
    c.Property(u"MaxLength", &E::MaxLength, &E::SetMaxLength).Default(0);
    c.Property(u"PasswordChar", &E::PasswordChar, &E::SetPasswordChar).Default(false);
    c.Property(u"ReadOnly", &E::ReadOnly, &E::SetReadOnly).Default(false);
    c.Property(u"Style", &E::Style, &E::SetStyle);
    c.Property(u"StyleButton", &E::StyleButton, &E::SetStyleButton);
    c.Property(u"Text", &E::Text, &E::SetText);
    c.Property(u"TextHint", &E::TextHint, &E::SetTextHint);
})
IMPLEMENT_CLASS(TNUXSearchEditStyleButton)
IMPLEMENT_CLASS(TNUXSearchEdit, [](TClassBuilder<TNUXSearchEdit>& c) {
    using E = TNUXCustomTextEdit;
    c.Property(u"AutoHeight", &E::AutoHeight, &E::SetAutoHeight).Default(true);
    c.Property(u"Borders", &E::Borders, &E::SetBorders).Default(true);
    // The 750 here, the initial value of FChangeDelay and the interval set in the constructor
    // belong together; change one and change the others.
    c.Property(u"ChangeDelay", &TNUXSearchEdit::ChangeDelay, &TNUXSearchEdit::SetChangeDelay).Default(750);
    c.Property(u"FocusControl", &TNUXSearchEdit::FocusControl, &TNUXSearchEdit::SetFocusControl);
    c.Property(u"MaxLength", &E::MaxLength, &E::SetMaxLength).Default(0);
    c.Property(u"Style", &E::Style, &E::SetStyle);
    c.Property(u"StyleButton", &E::StyleButton, &E::SetStyleButton);
    c.Property(u"Text", &E::Text, &E::SetText);
    c.Property(u"TextHint", &E::TextHint, &E::SetTextHint);
})

void TNUXSearchEditStyleButton::InitializeResources()
{
    TNUXStyleEditorButton::InitializeResources();
    Texture()->InitailizeDefaults(u"EditBox.Textures.Cancel");
}

TNUXSearchEdit::TNUXSearchEdit(TComponent* AOwner) : TNUXCustomTextEdit(AOwner)
{
    FWaitTimer = New<TNUXTimer>(nullptr);
    FWaitTimer->SetEnabled(false);
    FWaitTimer->SetInterval(750);
    FWaitTimer->SetOnTimer(TNotifyEvent(this, &TNUXSearchEdit::WaitTimerTick));
    TNUXEditButton* cancel = Buttons()->Add(u"");
    cancel->SetOnClick(TNotifyEvent(this, &TNUXSearchEdit::CancelClick));
    cancel->SetVisible(false);
}

// The timer is created without an owner, so this destructor has to free it.
TNUXSearchEdit::~TNUXSearchEdit() { Free(FWaitTimer); }

TNUXStyleButton* TNUXSearchEdit::CreateStyleButton() { return New<TNUXSearchEditStyleButton>(this); }

void TNUXSearchEdit::CancelSearch()
{
    if (Text().empty())
        return;
    // SetText runs Changed and so starts the delay; the DoChange that follows stops it again, and
    // the handler hears of the cleared text once.
    SetText(u"");
    DoChange();
}

void TNUXSearchEdit::SetChangeDelay(Integer AValue)
{
    FChangeDelay = std::clamp(AValue, 0, 5000);
    FWaitTimer->SetInterval(Cardinal(FChangeDelay));
}

void TNUXSearchEdit::SetFocusControl(TWinControl* AValue) { UpdateComponentReference(FFocusControl, this, AValue); }

void TNUXSearchEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    TNUXCustomTextEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TNUXSearchEdit::Changed()
{
    if (Buttons()->Count() > 0)
        Buttons()->GetItem(0)->SetVisible(!Text().empty());
    if (!ComponentState().Contains(csLoading)) {
        FWaitTimer->SetEnabled(true);
        FWaitTimer->Restart();
    }
    Invalidate();
}

void TNUXSearchEdit::DoChange()
{
    FWaitTimer->SetEnabled(false);
    TNUXCustomTextEdit::DoChange();
}

void TNUXSearchEdit::KeyDown(Word& Key, TShiftState Shift)
{
    // Enter reports a waiting change at once and is used up; with nothing waiting it goes on to
    // the base unchanged.
    if (Key == VK_RETURN) {
        if (IsChangePending()) {
            DoChange();
            Key = 0;
        }
    } else if (Key == VK_ESCAPE) {
        // Esc works in two steps: the first press clears the text, a press on an empty edit moves
        // the focus to FocusControl.
        if (!Text().empty())
            CancelSearch();
        else if (Focused() && CanFocusControl())
            FFocusControl->SetFocus();
        Key = 0;
    }
    TNUXCustomTextEdit::KeyDown(Key, Shift);
}

void TNUXSearchEdit::Dispatch(TMessage& Message)
{
    // Esc is claimed only when KeyDown has a use for it, so an empty edit with no control to focus
    // leaves it to the base.
    if (Message.Msg == CM_WANTSPECIALKEY && Word(Message.WParam) == VK_ESCAPE &&
        (!Text().empty() || CanFocusControl())) {
        Message.Result = 1;
        return;
    }
    TNUXCustomTextEdit::Dispatch(Message);
}
