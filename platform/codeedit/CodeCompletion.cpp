// The completion pop-up.
#include "platform/codeedit/CodeCompletion.h"

#include <algorithm>

#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/WindowTree.h"

IMPLEMENT_CLASS(TCodeCompletionList)
IMPLEMENT_CLASS(TCodeCompletionProposal)

namespace {
inline constexpr Integer CompletionColumnGap = 12;
inline constexpr Integer CompletionPadding = 3;

// The columns of a list text.
std::pair<UnicodeString, UnicodeString> CompletionColumns(const UnicodeString& AText)
{
    const size_t at = AText.find(SCodeCompletionColumn);
    if (at == UnicodeString::npos)
        return {AText, UnicodeString()};
    return {AText.substr(0, at), AText.substr(at + std::char_traits<char16_t>::length(SCodeCompletionColumn))};
}

bool CompletionStartsWith(const UnicodeString& AText, const UnicodeString& APrefix)
{
    return APrefix.size() <= AText.size() && SameText(AText.substr(0, APrefix.size()), APrefix);
}
} // namespace

// --- The list ----------------------------------------------------------------------------------

TCodeCompletionList::TCodeCompletionList(TComponent* AOwner, TCodeCompletionProposal* AProposal)
    : TCustomControl(AOwner), FProposal(AProposal)
{
    FVisible = false;
    FColor = clWindow;
    FParentColor = false;
    FParentFont = false;
    FControlStyle = {csClickEvents, csDoubleClicks, csOpaque};
}

void TCodeCompletionList::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Set after the base call so that these replace its choices: a top-level pop-up without a
    // parent, which can reach beyond the editor's window and does not take the activation.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = 0;
}

void TCodeCompletionList::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_MOUSEACTIVATE) {
        // The click still reaches the list, but the editor keeps the activation, so typing goes on
        // there.
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TCustomControl::Dispatch(Message);
}

Integer TCodeCompletionList::ItemHeight()
{
    // Assigning the font also resets whatever style the canvas had. The lower bound of 1 below
    // keeps the division in MouseDown valid.
    Canvas()->Font()->Assign(Font());
    return std::max(1, Canvas()->TextHeight(u"Wg") + 2);
}

void TCodeCompletionList::ScrollToPosition()
{
    const Integer position = FProposal->Position();
    // Moves the top only as far as needed to show the selected row. Were VisibleRows 10, position
    // 14 would turn a top of 0 into 5. The next clamp then keeps a short or refiltered list from
    // scrolling past its end.
    if (position >= 0)
        FTopIndex = std::clamp(FTopIndex, position - VisibleRows + 1, position);
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Integer(FProposal->VisibleItems().size()) - VisibleRows));
    Invalidate();
}

void TCodeCompletionList::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    const auto& visible = FProposal->VisibleItems();
    const auto& items = FProposal->ItemList();
    // The second column lines up behind the widest first column.
    Integer first = 0;
    for (Integer index : visible)
        first = std::max(first, canvas->TextWidth(CompletionColumns(items[size_t(index)]).first));
    const Integer h = ItemHeight();
    for (Integer i = FTopIndex, y = 0; i < Integer(visible.size()) && y < ClientHeight(); ++i, y += h) {
        const auto [name, detail] = CompletionColumns(items[size_t(visible[size_t(i)])]);
        const bool selected = i == FProposal->Position();
        const TRect row{0, y, ClientWidth(), y + h};
        if (selected) {
            canvas->Brush()->SetColor(clHighlight);
            canvas->FillRect(row);
        }
        // Clear, so that the text does not paint over the highlight; set back to solid below for
        // the next FillRect.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(selected ? clHighlightText : clWindowText);
        canvas->Font()->SetStyle({fsBold});
        canvas->TextRect(row, CompletionPadding, y + 1, name);
        canvas->Font()->SetStyle({});
        canvas->TextRect(row, CompletionPadding + first + CompletionColumnGap, y + 1, detail);
        canvas->Brush()->SetStyle(bsSolid);
    }
}

void TCodeCompletionList::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    // With rows 18 pixels high and a top of 5, a click at Y 40 selects row 7; SetPosition pulls a
    // click below the last row back to it. The second press of a double click is left out, since
    // the first may have scrolled another row under the mouse.
    if (Button == mbLeft && !Shift.Contains(ssDouble))
        FProposal->SetPosition(FTopIndex + Y / ItemHeight());
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCodeCompletionList::DblClick()
{
    FProposal->Choose();
}

bool TCodeCompletionList::DoMouseWheel(TShiftState, Integer WheelDelta, const TPoint&)
{
    // One notch of 120 moves three rows. ScrollToPosition then clamps the top, so the wheel cannot
    // move the selected row out of view.
    FTopIndex -= WheelDelta / 120 * 3;
    ScrollToPosition();
    return true;
}

// --- The proposal --------------------------------------------------------------------------------

TCodeCompletionProposal::TCodeCompletionProposal(TComponent* AOwner)
    : TComponent(AOwner), FShortCut(::ShortCut(VK_SPACE, {ssCtrl}))
{
}

TCodeCompletionProposal::~TCodeCompletionProposal() = default;

void TCodeCompletionProposal::BeforeDestruction()
{
    // Detaching comes first, as it hides the list and takes this object out of the editor. The
    // list has no owner, so it is freed here.
    SetEditor(nullptr);
    FreeAndNil(FForm);
    TComponent::BeforeDestruction();
}

void TCodeCompletionProposal::SetEditor(TCodeEdit* Value)
{
    if (FEditor == Value)
        return;
    Cancel();
    if (FEditor) {
        FEditor->SetCompletion(nullptr);
        FEditor->RemoveFreeNotification(this);
    }
    FEditor = Value;
    if (FEditor) {
        FEditor->SetCompletion(this);
        FEditor->FreeNotification(this);
    }
}

void TCodeCompletionProposal::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FEditor) {
        // Cleared directly rather than through SetEditor, which would call into an editor that is
        // being destroyed.
        FEditor = nullptr;
        FActive = false;
        if (FForm && FForm->HandleAllocated())
            ShowWindow(FForm->Handle(), SW_HIDE);
    }
}

UnicodeString TCodeCompletionProposal::PreviousToken() const
{
    if (!FEditor)
        return {};
    const UnicodeString line = FEditor->Line(FCompletionStart.Y);
    Integer at = std::min(FCompletionStart.X, Integer(line.size()));
    // Steps back over separators, then over the word before them. Where '.' ends a token, "foo.ba"
    // with a start of 4 gives "foo"; a line with nothing before the start gives an empty string.
    while (at > 0 && IsEndOfToken(line[size_t(at - 1)]))
        --at;
    const Integer end = at;
    while (at > 0 && !IsEndOfToken(line[size_t(at - 1)]))
        --at;
    return line.substr(size_t(at), size_t(end - at));
}

void TCodeCompletionProposal::Execute()
{
    if (!FEditor)
        return;
    // The word before the caret is what is being typed.
    const TPoint caret = FEditor->CaretXY();
    const UnicodeString line = FEditor->Line(caret.Y);
    Integer start = std::min(caret.X, Integer(line.size()));
    while (start > 0 && !IsEndOfToken(line[size_t(start - 1)]))
        --start;
    FCompletionStart = {start, caret.Y};
    FCurrentString = line.substr(size_t(start), size_t(caret.X - start));
    bool canExecute = true;
    // The start and the typed text are set before the event, so that a handler that fills the
    // lists can use them, as PreviousToken does.
    OnExecute(this, canExecute);
    if (!canExecute) {
        Cancel();
        return;
    }
    FActive = true;
    // -1 makes Filter select the first match, since it clamps the position to 0 or more.
    FPosition = -1;
    Filter();
    ShowForm();
}

void TCodeCompletionProposal::Cancel()
{
    if (!FActive)
        return;
    FActive = false;
    // Shown by its window, not by the control's visibility.
    if (FForm && FForm->HandleAllocated())
        ShowWindow(FForm->Handle(), SW_HIDE);
}

void TCodeCompletionProposal::SetCurrentString(const UnicodeString& Value)
{
    FCurrentString = Value;
    if (FActive) {
        Filter();
        ShowForm();
    }
}

void TCodeCompletionProposal::Filter()
{
    // A quote that opens a string literal does not take part in the match.
    UnicodeString prefix = FCurrentString;
    while (!prefix.empty() && (prefix[0] == u'\'' || prefix[0] == u'"'))
        prefix.erase(0, 1);
    FVisible.clear();
    // FVisible holds indexes into FItemList in its order, matched on the first column only; an
    // empty prefix matches every entry.
    for (Integer i = 0; i < Integer(FItemList.size()); ++i)
        if (CompletionStartsWith(CompletionColumns(FItemList[size_t(i)]).first, prefix))
            FVisible.push_back(i);
    // The position is a row, not an entry: with row 4 selected and 3 matches left, row 2 is taken.
    // No match gives -1, on which Choose just cancels.
    FPosition = FVisible.empty() ? -1 : std::clamp(FPosition, 0, Integer(FVisible.size()) - 1);
}

void TCodeCompletionProposal::SetPosition(Integer Value)
{
    if (FVisible.empty())
        return;
    FPosition = std::clamp(Value, 0, Integer(FVisible.size()) - 1);
    if (FForm)
        FForm->ScrollToPosition();
}

void TCodeCompletionProposal::ShowForm()
{
    if (!FEditor || !FEditor->HandleAllocated())
        return;
    if (!FForm) {
        FForm = New<TCodeCompletionList>(nullptr, this);
        FForm->Font()->Assign(FEditor->Font());
    }
    TCanvas* canvas = FForm->Canvas();
    canvas->Font()->Assign(FForm->Font());
    canvas->Font()->SetStyle({fsBold});
    Integer first = 0;
    // Measures every entry, not just the matches, so that the width holds still while the user
    // types. Names are measured in bold because Paint draws them so.
    for (const UnicodeString& item : FItemList)
        first = std::max(first, canvas->TextWidth(CompletionColumns(item).first));
    canvas->Font()->SetStyle({});
    Integer second = 0;
    for (const UnicodeString& item : FItemList)
        second = std::max(second, canvas->TextWidth(CompletionColumns(item).second));
    // Columns of 100 and 50 give 100 + 12 + 50 + 6 + 2 = 170 pixels.
    const Integer width = std::clamp(first + CompletionColumnGap + second + 2 * CompletionPadding + 2, 120, 640);
    const Integer rows = std::clamp(Integer(FVisible.size()), 1, TCodeCompletionList::VisibleRows);
    // Placed under the line at the completion's start, not at the caret, so that the list does not
    // move with typing.
    const TPoint at = FEditor->PixelOfPos(FCompletionStart);
    const TPoint screen = FEditor->ClientToScreen({at.X, at.Y + FEditor->LineHeight()});
    const Integer height = rows * FForm->ItemHeight() + 2;
    FForm->SetBounds(screen.X, screen.Y, width, height);
    SetWindowPos(FForm->Handle(), HWND_TOPMOST, screen.X, screen.Y, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FForm->ScrollToPosition();
}

void TCodeCompletionProposal::Choose()
{
    if (!FActive || !FEditor)
        return;
    if (FPosition < 0 || FPosition >= Integer(FVisible.size())) {
        Cancel();
        return;
    }
    const Integer index = FVisible[size_t(FPosition)];
    // FInsertList may be shorter than the item list; entries beyond it insert their first column.
    UnicodeString value = index < Integer(FInsertList.size()) ? FInsertList[size_t(index)]
                                                              : CompletionColumns(FItemList[size_t(index)]).first;
    bool handled = false;
    // Closed first: the host's insertion must not refilter the list.
    Cancel();
    OnChoose(this, index, value, handled);
    if (handled)
        return;
    const TPoint start = FCompletionStart;
    FEditor->ReplaceText(start, FEditor->CaretXY(), value);
    OnAfterChoose(this, value, start);
}

bool TCodeCompletionProposal::EditorKeyDown(Word AKey, TShiftState AShift)
{
    const TShiftState modifiers = AShift & TShiftState{ssShift, ssCtrl, ssAlt};
    if (!FActive) {
        if (FShortCut && ::ShortCut(AKey, modifiers) == FShortCut) {
            Execute();
            return true;
        }
        return false;
    }
    switch (AKey) {
    case VK_UP: SetPosition(FPosition - 1); return true;
    case VK_DOWN: SetPosition(FPosition + 1); return true;
    case VK_PRIOR: SetPosition(FPosition - TCodeCompletionList::VisibleRows); return true;
    case VK_NEXT: SetPosition(FPosition + TCodeCompletionList::VisibleRows); return true;
    case VK_RETURN:
    case VK_TAB: Choose(); return true;
    case VK_ESCAPE: Cancel(); return true;
    // Left to the editor with the list still open, so that text can be deleted and modifiers
    // pressed during a completion.
    case VK_BACK:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU: return false;
    }
    if (FShortCut && ::ShortCut(AKey, modifiers) == FShortCut)
        return true;
    // Moving the caret ends the completion; the editor moves it.
    if (AKey == VK_LEFT || AKey == VK_RIGHT || AKey == VK_HOME || AKey == VK_END || AKey == VK_DELETE)
        Cancel();
    return false;
}

void TCodeCompletionProposal::EditorCharTyped(char16_t AChar)
{
    if (!FEditor)
        return;
    if (!FActive) {
        if (AChar >= u' ' && FTriggerChars.find(AChar) != UnicodeString::npos)
            Execute();
        return;
    }
    const TPoint caret = FEditor->CaretXY();
    // Control characters such as a backspace skip the token test and end the completion only when
    // the caret has left the line or stands before the start.
    if ((AChar >= u' ' && IsEndOfToken(AChar)) || caret.Y != FCompletionStart.Y || caret.X < FCompletionStart.X) {
        Cancel();
        // One character may close a list and open the next, as a '.' that is both token end and
        // trigger does.
        if (AChar >= u' ' && FTriggerChars.find(AChar) != UnicodeString::npos)
            Execute();
        return;
    }
    // Read back from the editor, so that the prefix follows insertions and deletions alike.
    SetCurrentString(FEditor->TextRange(FCompletionStart, caret));
}
