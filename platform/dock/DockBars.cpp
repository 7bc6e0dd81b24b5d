// The menu bar and the tool bar of a main window.
#include "platform/dock/DockBars.h"

#include <algorithm>

#include "platform/gfx/Gdi.h"
#include "platform/rtl/Geometry.h"

// Draws and runs two bars that align to the top: one opens popup menus, the other executes
// actions. Neither stores rectangles: painting and hit testing both use EntryRect or ButtonRect,
// which measure from the left on each call, so what is drawn and what is clicked agree. Menus,
// actions and images are not freed here; the bars ask for free notifications and drop their
// pointers in Notification. FOpenIndex and FHotIndex name the highlighted item, with -1 for none.
IMPLEMENT_CLASS(TDockMenuBar)
IMPLEMENT_CLASS(TDockToolBar)

namespace {

void DrawBarText(TCanvas* Canvas, const UnicodeString& Text, TRect Rect, UINT Format)
{
    RECT r = ToRECT(Rect);
    // Transparent, so that the highlight filled in behind the text is not painted over.
    SetBkMode(Canvas->Handle(), TRANSPARENT);
    DrawText(Canvas->Handle(), Text.c_str(), Integer(Text.size()), &r,
             Format | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

} // namespace

// --- Menu bar ----------------------------------------------------------------------

TDockMenuBar::TDockMenuBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetAlign(alTop);
    SetHeight(22);
}

void TDockMenuBar::AddMenu(const UnicodeString& Caption, TPopupMenu* Menu)
{
    // An entry may have no menu: it is drawn like the others, but OpenMenu ignores it.
    FEntries.push_back({Caption, Menu});
    if (Menu)
        Menu->FreeNotification(this);
    Invalidate();
}

void TDockMenuBar::SetMenuCaption(Integer Index, const UnicodeString& Caption)
{
    // An index out of range throws from at(), whereas EntryRect and OpenMenu quietly ignore one.
    FEntries.at(size_t(Index)).Caption = Caption;
    Invalidate();
}

Integer TDockMenuBar::FindHotkey(char16_t Key) const
{
    // Only a to z are folded; other letters must match exactly. A caption without a hotkey gives 0
    // and is skipped, so a Key of 0 finds nothing. When two captions share a letter, the first
    // wins.
    const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
    for (size_t i = 0; i < FEntries.size(); ++i)
        if (const char16_t hotkey = GetHotkey(FEntries[i].Caption); hotkey && upper(hotkey) == upper(Key))
            return Integer(i);
    return -1;
}

TRect TDockMenuBar::EntryRect(Integer Index)
{
    if (Index < 0 || Index >= MenuCount())
        return {};
    // Widths depend on the font, so the canvas gets the bar's own before measuring. This also
    // replaces any font settings a caller had made on the canvas.
    Canvas()->Font()->Assign(Font());
    Integer left = 0;
    // Needs no end test, because the index was checked above. With texts 30 and 40 wide, entry 1
    // runs from 30 + 2 * EntryPadding to 70 + 4 * EntryPadding.
    for (Integer i = 0;; ++i) {
        const Integer width = Canvas()->TextWidth(StripHotkey(FEntries[size_t(i)].Caption)) + 2 * EntryPadding;
        if (i == Index)
            return {left, 0, left + width, ClientHeight()};
        left += width;
    }
}

Integer TDockMenuBar::EntryAt(Integer X, Integer Y)
{
    for (Integer i = 0; i < MenuCount(); ++i)
        if (PtInRect(EntryRect(i), {X, Y}))
            return i;
    return -1;
}

void TDockMenuBar::OpenMenu(Integer Index)
{
    // Takes the -1 of EntryAt as well, so a click beside the entries does nothing. While one menu
    // is open, a second is refused.
    if (Index < 0 || Index >= MenuCount() || FOpenIndex >= 0 || !FEntries[size_t(Index)].Menu)
        return;
    const TRect r = EntryRect(Index);
    const TPoint at = ClientToScreen({r.Left, r.Bottom});
    // Set before Popup, so that a repaint during the call shows the entry highlighted and a nested
    // call is turned away.
    FOpenIndex = Index;
    Invalidate();
    TPopupMenu* menu = FEntries[size_t(Index)].Menu;
    try {
        menu->SetPopupComponent(this);
        menu->Popup(at.X, at.Y);
    } catch (...) {
        // Without this reset a failed popup would leave the index set, and no menu could be opened
        // from the bar again.
        FOpenIndex = -1;
        Invalidate();
        throw;
    }
    FOpenIndex = -1;
    Invalidate();
}

void TDockMenuBar::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(ClientRect());
    canvas->Font()->Assign(Font());
    for (Integer i = 0; i < MenuCount(); ++i) {
        // Comes before the text colour is set, because EntryRect assigns the canvas font anew.
        const TRect r = EntryRect(i);
        if (i == FOpenIndex) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->FillRect(r);
            canvas->Font()->SetColor(clHighlightText);
        } else {
            canvas->Font()->SetColor(clWindowText);
        }
        DrawBarText(canvas, StripHotkey(FEntries[size_t(i)].Caption), r, 0);
    }
}

void TDockMenuBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft)
        OpenMenu(EntryAt(X, Y));
}

void TDockMenuBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Only the pointer is cleared. The entry stays, so the indexes of the others do not shift, and
    // a menu used by several entries is cleared in each.
    if (Operation == opRemove)
        for (TEntry& e : FEntries)
            if (e.Menu == AComponent)
                e.Menu = nullptr;
}

// --- Tool bar ----------------------------------------------------------------------

TDockToolBar::TDockToolBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetAlign(alTop);
    SetHeight(28);
    // Lets the hint that MouseMove takes from the button under the mouse be shown.
    SetShowHint(true);
}

void TDockToolBar::AddButton(TCustomAction* Action)
{
    // A null action is stored as it is and then counts as a separator, the same as from
    // AddSeparator.
    FButtons.push_back(Action);
    if (Action)
        Action->FreeNotification(this);
    Invalidate();
}

void TDockToolBar::AddSeparator()
{
    FButtons.push_back(nullptr);
    Invalidate();
}

void TDockToolBar::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    // The list is only borrowed. Null is allowed and makes the buttons show their captions
    // instead.
    FImages = Value;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
}

TRect TDockToolBar::ButtonRect(Integer Index)
{
    if (Index < 0 || Index >= ButtonCount())
        return {};
    Canvas()->Font()->Assign(Font());
    // Leaves 2 pixels above and below: a client height of 28 gives buttons 24 high, from 2 to 26.
    const Integer height = ClientHeight() - 4;
    Integer left = 2;
    for (Integer i = 0;; ++i) {
        TCustomAction* action = FButtons[size_t(i)];
        // The width of a null entry. A hidden action gets 0 but keeps its index, an image button
        // is at least as wide as it is high, and an action without a usable image is measured by
        // its caption.
        Integer width = SeparatorWidth;
        if (action && !action->Visible())
            width = 0;
        else if (action && FImages && action->ImageIndex() >= 0)
            width = std::max(height, FImages->Width() + 2 * ButtonPadding);
        else if (action)
            width = Canvas()->TextWidth(StripHotkey(action->Caption())) + 2 * ButtonPadding;
        if (i == Index)
            return {left, 2, left + width, 2 + height};
        left += width;
    }
}

Integer TDockToolBar::ButtonAt(Integer X, Integer Y)
{
    // Separators are passed over, so an index returned from here always has an action behind it;
    // MouseDown and MouseMove use it without a null check.
    for (Integer i = 0; i < ButtonCount(); ++i)
        if (FButtons[size_t(i)] && PtInRect(ButtonRect(i), {X, Y}))
            return i;
    return -1;
}

void TDockToolBar::UpdateButtons()
{
    // Lets each action refresh its state first, so that the repaint shows the current enabled and
    // checked values.
    for (TCustomAction* action : FButtons)
        if (action)
            action->Update();
    Invalidate();
}

void TDockToolBar::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clBtnFace);
    canvas->FillRect(ClientRect());
    canvas->Font()->Assign(Font());
    for (Integer i = 0; i < ButtonCount(); ++i) {
        TCustomAction* action = FButtons[size_t(i)];
        const TRect r = ButtonRect(i);
        // Hidden actions have no width and are skipped before anything is drawn for them.
        if (r.Width() == 0)
            continue;
        if (!action) {
            canvas->Pen()->SetColor(clBtnShadow);
            // The line stands in the middle of the separator: between 50 and 58 it is drawn at 54.
            const Integer x = (r.Left + r.Right) / 2;
            canvas->MoveTo(x, r.Top + 2);
            canvas->LineTo(x, r.Bottom - 2);
            continue;
        }
        const bool enabled = action->Enabled();
        // A disabled button gets no fill, even when it is checked or under the mouse. When a
        // button is both checked and hot, the checked colour wins.
        if (enabled && (i == FHotIndex || action->Checked())) {
            canvas->Brush()->SetColor(action->Checked() ? clBtnShadow : clBtnHighlight);
            canvas->FillRect(r);
        }
        if (FImages && action->ImageIndex() >= 0) {
            // Centres the image in the button: 16 wide between 2 and 26, it starts at (28 - 16) /
            // 2 = 6, with 4 pixels free on either side.
            FImages->Draw(canvas, (r.Left + r.Right - FImages->Width()) / 2, (r.Top + r.Bottom - FImages->Height()) / 2,
                          action->ImageIndex(), enabled);
        } else {
            canvas->Font()->SetColor(enabled ? clWindowText : clGrayText);
            DrawBarText(canvas, StripHotkey(action->Caption()), r, 0);
        }
    }
}

void TDockToolBar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const Integer index = ButtonAt(X, Y);
    if (index < 0)
        return;
    TCustomAction* action = FButtons[size_t(index)];
    // The state may be out of date since the last UpdateButtons, so it is refreshed before Enabled
    // decides. The action is not used again after Execute, which may have removed it from the bar.
    action->Update();
    if (action->Enabled())
        action->Execute();
    Invalidate();
}

void TDockToolBar::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const Integer index = ButtonAt(X, Y);
    // The mouse moves far more often than the button under it changes, so the hint and the repaint
    // wait for a new index.
    if (index == FHotIndex)
        return;
    FHotIndex = index;
    SetHint(index >= 0 ? FButtons[size_t(index)]->Hint() : UnicodeString());
    Invalidate();
}

void TDockToolBar::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
    // With the index cleared, coming back to the same button counts as a change in MouseMove and
    // highlights it again.
    FHotIndex = -1;
    Invalidate();
}

void TDockToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // The image list is set to null, but actions are erased from the list below, since a null left
    // there would turn into a separator. Later buttons move down by one index.
    if (AComponent == FImages)
        FImages = nullptr;
    // An action owned beside the bar is told from its base's destructor.
    std::erase_if(FButtons, [&](TCustomAction* a) { return a && static_cast<TComponent*>(a) == AComponent; });
}
