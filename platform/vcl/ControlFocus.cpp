// Focus, tab order and keys of window controls.
#include <algorithm>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Menus.h"

using detail::ControlsGlobals;
using detail::ParentFormOf;

// --- Focus -------------------------------------------------------------------

bool TWinControl::CanFocus()
{
    // Without a form the top-most parent stands for it. The form's own
    // state does not count: a hidden form's control can be its active one.
    TWinControl* form = ParentFormOf(this, true);
    // Climbs from this control to the form. Each control on the way must be visible and enabled,
    // this one included. The form is compared before its own flags are looked at, so its state
    // never counts.
    for (TWinControl* c = this; c; c = c->FParent) {
        if (c == form)
            return true;
        if (!c->FVisible || !c->Enabled())
            return false;
        // The chain ended without meeting a form. Only when there is no form at all can the
        // top-most control pass, and then it needs a window of its own or a foreign parent window
        // to live in.
        if (!c->FParent)
            return !form && (c->FParentWindow || c->FHandle);
    }
    return false;
}

bool TWinControl::Focused() const
{
    // The handle is tested first because GetFocus returns null when no window of the thread has
    // the focus, and a control without a window would then match it.
    return FHandle && FHandle == GetFocus();
}

void TWinControl::SetFocus()
{
    // With a form, the application object moves the focus and the CanFocus test below is not
    // reached. Only a control without a form is checked here and focused directly.
    if (TWinControl* form = ParentFormOf(this, true)) {
        ControlsGlobals().App->FocusControl(form, this);
        return;
    }
    if (!CanFocus())
        throw EInvalidOperation(SCannotFocus);
    ::SetFocus(Handle());
}

void TWinControl::RemoveFocus(bool Removing)
{
    if (TWinControl* form = ParentFormOf(this, true))
        ControlsGlobals().App->DefocusControl(form, this, Removing);
}

void TWinControl::SetTabStop(bool Value)
{
    if (FTabStop == Value)
        return;
    FTabStop = Value;
    // An existing window gets the style bit changed in place, without being recreated. Without a
    // window only the field changes, but CM_TABSTOPCHANGED is sent either way.
    if (FHandle) {
        LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
        SetWindowLongPtr(FHandle, GWL_STYLE, Value ? style | WS_TABSTOP : style & ~LONG_PTR(WS_TABSTOP));
    }
    Perform(CM_TABSTOPCHANGED);
}

Integer TWinControl::TabOrder() const
{
    // The tab order is not kept as a number: it is the index in the parent's FTabList. Without a
    // parent, or when the control is not in that list, the answer is -1.
    if (!FParent)
        return -1;
    const auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : Integer(it - list.begin());
}

void TWinControl::SetTabOrder(Integer Value)
{
    // During loading the value is only remembered in FStoredTabOrder. The parent's list is left
    // alone.
    if (ComponentState().Contains(csLoading)) {
        FStoredTabOrder = Value;
        return;
    }
    if (!FParent)
        return;
    auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end())
        return;
    list.erase(it);
    // The control has just been taken out, so the list is one shorter and its size is the last
    // valid place. In A, B, C, moving A to 5 gives min(5, 2) = 2 and so B, C, A. A negative value
    // also means the end.
    const ptrdiff_t index = Value < 0 ? ptrdiff_t(list.size()) : std::min<ptrdiff_t>(Value, ptrdiff_t(list.size()));
    list.insert(list.begin() + index, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List)
{
    // Appends depth first: each control comes right before its own descendants, which is the order
    // Tab walks through nested containers. The caller's list is not cleared.
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent)
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const Integer count = Integer(list.size());
    auto found = std::find(list.begin(), list.end(), CurControl);
    // An unknown or null CurControl starts one step before the wanted end. Going forward from
    // count - 1 wraps to 0, going backward from 0 wraps to count - 1.
    Integer start = found != list.end() ? Integer(found - list.begin()) : GoForward ? count - 1 : 0;
    Integer i = start;
    do {
        // Adding count before the subtraction keeps the backward operand from going negative: with
        // 3 controls, 0 becomes (0 + 3 - 1) % 3 = 2. The start itself is tested last, so a lone
        // focusable control finds itself and the loop ends after one round.
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* c = list[size_t(i)];
        if (c->CanFocus() && (!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == this))
            return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    // CheckParent is the opposite of CheckTabStop: a search that ignores tab stops stays among the
    // direct children, one that honours them may go into nested containers.
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        next->SetFocus();
}

void TWinControl::WMSetFocus(TMessage& Message)
{
    DefaultHandler(Message);
}

void TWinControl::WMKillFocus(TMessage& Message)
{
    DefaultHandler(Message);
}

void TWinControl::CMEnter(TMessage& Message)
{
    DoEnter();
}

void TWinControl::CMExit(TMessage& Message)
{
    DoExit();
}

void TWinControl::DoEnter()
{
    if (FOnEnter)
        FOnEnter(this);
}

void TWinControl::DoExit()
{
    if (FOnExit)
        FOnExit(this);
}

// --- Keys --------------------------------------------------------------------

bool TWinControl::DoKeyDown(TMessage& Message)
{
    // A form with key preview sees the key before the control does. The test against this keeps a
    // form from previewing its own keys and calling itself without end.
    TWinControl* form = ParentFormOf(this, true);
    if (form && form != this && ControlsGlobals().App->KeyPreview(form) && form->DoKeyDown(Message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        // The handler gets the key by reference. What it leaves goes back into the message, so
        // DefaultHandler works with a replaced key, and a key set to 0 counts as handled and stops
        // there.
        Word key = Word(Message.WParam);
        KeyDown(key, KeyDataToShiftState(Message.LParam));
        Message.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TMessage& Message)
{
    TWinControl* form = ParentFormOf(this, true);
    if (form && form != this && ControlsGlobals().App->KeyPreview(form) && form->DoKeyUp(Message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        Word key = Word(Message.WParam);
        KeyUp(key, KeyDataToShiftState(Message.LParam));
        Message.WParam = key;
        if (key == 0)
            return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TMessage& Message)
{
    TWinControl* form = ParentFormOf(this, true);
    if (form && form != this && ControlsGlobals().App->KeyPreview(form) && form->DoKeyPress(Message))
        return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        // Works as for key down, but with a character: a handler may swap it, for example for its
        // upper case, or set it to 0 to swallow it.
        char16_t ch = char16_t(Message.WParam);
        KeyPress(ch);
        Message.WParam = ch;
        if (ch == 0)
            return true;
    }
    return false;
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift)
{
    if (FOnKeyDown)
        FOnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift)
{
    if (FOnKeyUp)
        FOnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char16_t& Key)
{
    if (FOnKeyPress)
        FOnKeyPress(this, Key);
}

void TWinControl::WMKeyDown(TMessage& Message)
{
    if (!DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message)
{
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message)
{
    if (!DoKeyPress(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysKeyDown(TMessage& Message)
{
    // System keys take the same route as plain ones. Handlers can tell them apart by ssAlt, which
    // KeyDataToShiftState takes from the message's lParam.
    if (!DoKeyDown(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysKeyUp(TMessage& Message)
{
    if (!DoKeyUp(Message))
        DefaultHandler(Message);
}

void TWinControl::WMSysChar(TMessage& Message)
{
    if (!DoKeyPress(Message))
        DefaultHandler(Message);
}

namespace {

// The popup menus of the control and its parents see their shortcuts first.
bool IsMenuKey(TControl* control, TMessage& Message)
{
    if (control->ComponentState().Contains(csDesigning))
        return false;
    for (TControl* c = control; c; c = c->Parent())
        if (TPopupMenu* menu = c->PopupMenu())
            if (menu->IsShortCut(Message))
                return true;
    return false;
}

// The form, or without one the top-most parent, that handles dialog keys.
TWinControl* DialogKeyTarget(TWinControl* control)
{
    if (TWinControl* form = ParentFormOf(control, true))
        return form;
    TWinControl* top = control;
    while (top->Parent())
        top = top->Parent();
    return top;
}

} // namespace

void TWinControl::CNKeyDown(TMessage& Message)
{
    // The result is set to handled in advance so that each early return below reports the key as
    // used. Only the fall through to the end sets it back to 0.
    Message.Result = 1;
    if (IsMenuKey(this, Message))
        return;
    if (!ComponentState().Contains(csDesigning)) {
        // The control itself is asked first, and CMChildKey then passes the question up the
        // parents. The lParam names the control where the key was pressed, not the key data.
        if (Perform(CM_CHILDKEY, Message.WParam, LPARAM(this)) != 0)
            return;
        // The dialog code names the navigation keys the control keeps.
        LRESULT keeps = 0;
        // Other keys leave keeps at 0, so they are never offered as dialog keys.
        switch (Message.WParam) {
        case VK_TAB: keeps = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: keeps = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_CANCEL: keeps = DLGC_WANTALLKEYS; break;
        }
        // The order matters: the form gets the key only if the control neither claims it through
        // CM_WANTSPECIALKEY nor names it in its dialog code. A control that answers DLGC_WANTTAB
        // therefore keeps Tab for itself.
        if (keeps && Perform(CM_WANTSPECIALKEY, Message.WParam, Message.LParam) == 0 &&
            !(Perform(WM_GETDLGCODE, Message.WParam) & keeps) &&
            DialogKeyTarget(this)->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0)
            return;
    }
    Message.Result = 0;
}

void TWinControl::CNChar(TMessage& Message)
{
    // At design time the result is left as it came in.
    if (ComponentState().Contains(csDesigning))
        return;
    Message.Result = 1;
    // A control that wants characters keeps them, so typing a letter into an edit field does not
    // trigger an accelerator elsewhere on the form.
    if (!(Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) &&
        DialogKeyTarget(this)->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
        return;
    Message.Result = 0;
}

void TWinControl::CMDialogKey(TMessage& Message)
{
    Broadcast(Message);
}

void TWinControl::CMDialogChar(TMessage& Message)
{
    Broadcast(Message);
}

void TWinControl::CMChildKey(TMessage& Message)
{
    // Every level repeats this, so the question climbs to the top-most parent with its parameters
    // unchanged. There the result stays as it is, which ends the climb.
    if (FParent)
        Message.Result = FParent->Perform(CM_CHILDKEY, Message.WParam, Message.LParam);
}
