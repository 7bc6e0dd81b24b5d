// The single-line edit.
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/win/Input.h"

// Shows and edits one line of text, leaving caret, selection, undo and key handling to FEngine.
// Keys and mouse actions go to the engine, which reads the text through Line, writes it through
// ReplaceLines and reports caret moves through SelectionChanged. New text arrives at
// CMTextChanged, whether typed or set by code, and from there the caret, the picture and OnChange
// follow. Painting, hit testing and caret placement share DisplayText, TextLeft and PrefixWidth,
// so they agree on where each character stands; FScrollX is the scroll offset they have in common.
IMPLEMENT_CLASS(TCustomEdit)

namespace {

inline constexpr Integer EditMargin = 1;

} // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner)
{
    // csCaptureMouse is needed for selecting by dragging and csDoubleClicks for selecting a word.
    // csOpaque fits Paint, which fills the whole client area.
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csOpaque};
    SetTabStop(true);
    SetParentColor(false);
    SetBounds(0, 0, 121, 21);
}

void TCustomEdit::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    if (!FBorderNone)
        Params.Style |= WS_BORDER;
}

void TCustomEdit::SetBorderStyleNone(bool Value)
{
    if (FBorderNone == Value)
        return;
    FBorderNone = Value;
    // The border is a window style applied in CreateParams, so an existing window has to be made
    // again. Without a handle the new value waits for the first creation.
    if (HandleAllocated())
        Perform(CM_RECREATEWND);
}

void TCustomEdit::SetPasswordChar(char16_t Value)
{
    if (FPasswordChar != Value) {
        FPasswordChar = Value;
        // The engine must know too, since it does the clipboard work. A value of 0 shows plain
        // text again.
        FEngine.SetConcealed(Value != 0);
        Invalidate();
    }
}

void TCustomEdit::SetTextHint(const UnicodeString& Value)
{
    if (FTextHint != Value) {
        FTextHint = Value;
        Invalidate();
    }
}

void TCustomEdit::SetAlignment(TAlignment Value)
{
    if (FAlignment != Value) {
        FAlignment = Value;
        Invalidate();
    }
}

// --- Selection ---------------------------------------------------------------------------

Integer TCustomEdit::SelStart() const { return FEngine.SelFrom().X; }

Integer TCustomEdit::SelLength() const { return FEngine.SelTo().X - FEngine.SelFrom().X; }

// Collapses the selection to a caret, so set the start before the length.
void TCustomEdit::SetSelStart(Integer Value) { FEngine.Select({Value, 0}, {Value, 0}); }

// A negative length gives an empty selection, and one past the end stops at the end. The sum is
// done in Int64: start 4 plus 2147483647 would overflow an Integer, but here gives 10 in a text of
// 10 characters.
void TCustomEdit::SetSelLength(Integer Value)
{
    Integer start = SelStart();
    Int64 end = Value < 0 ? start : std::min<Int64>(Int64(start) + Value, Integer(Text().size()));
    FEngine.Select({start, 0}, {Integer(end), 0});
}

// The engine's way of writing text back. There is one line, so the line numbers are ignored and
// only the first entry counts; an empty list clears the text.
void TCustomEdit::ReplaceLines(Integer, Integer, const std::vector<UnicodeString>& ALines)
{
    SetText(ALines.empty() ? UnicodeString() : ALines.front());
}

void TCustomEdit::Change()
{
    if (FOnChange)
        FOnChange(this);
}

void TCustomEdit::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    // Changing tells the engine's own edits from SetText by other code; resetting during an edit
    // would lose its caret and undo step.
    if (!FEngine.Changing()) {
        // Set by code: the caret goes to the start, nothing to undo.
        FEngine.Reset();
        FScrollX = 0;
    }
    Invalidate();
    UpdateCaret();
    // Comes last, so that an OnChange handler finds the caret and scroll offset already settled.
    Change();
}

void TCustomEdit::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    UpdateCaret();
    Invalidate();
}

// --- Keys --------------------------------------------------------------------------------

void TCustomEdit::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE)
        WMGetDlgCode(Message);
    else
        TCustomControl::Dispatch(Message);
}

// Asks for arrows and characters, which dialog navigation would otherwise take. Tab is not asked
// for, so it still moves the focus.
void TCustomEdit::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// The key handlers of the control come first and can use up the key. EditKeyDown sets the key to 0
// when it has handled it; only what is left goes to DefaultHandler.
void TCustomEdit::WMKeyDown(TMessage& Message)
{
    if (DoKeyDown(Message))
        return;
    Word key = Word(Message.WParam);
    EditKeyDown(key, KeyboardStateToShiftState());
    if (key)
        DefaultHandler(Message);
}

void TCustomEdit::EditKeyDown(Word& Key, TShiftState Shift)
{
    if (FEngine.KeyDown(Key, Shift))
        Key = 0;
}

void TCustomEdit::WMChar(TMessage& Message)
{
    if (DoKeyPress(Message))
        return;
    EditChar(char16_t(Message.WParam));
}

void TCustomEdit::EditChar(char16_t Key) { FEngine.KeyChar(Key); }

// --- Mouse and focus -------------------------------------------------------------------

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (Button == mbLeft) {
        // Focus is taken before the caret is set, so the clicked position has the last word over
        // anything done on entering.
        if (CanFocus() && !Focused())
            SetFocus();
        if (Shift.Contains(ssDouble))
            SelectWordAt(CharFromX(X));
        else
            MoveCaret(CharFromX(X), Shift.Contains(ssShift));
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

// The word or number under a double click: the run of characters around
// the position up to the spaces, so typing replaces it whole.
void TCustomEdit::SelectWordAt(Integer APosition)
{
    const UnicodeString text = Text();
    const auto blank = [&](Integer i) { return text[size_t(i)] == u' ' || text[size_t(i)] == u'\t'; };
    // Grows both ways from the position. In "ab 12.5 c", position 4 gives start 3 and end 7,
    // selecting "12.5". Between two blanks the selection is empty.
    Integer start = std::clamp<Integer>(APosition, 0, Integer(text.size()));
    Integer end = start;
    while (start > 0 && !blank(start - 1))
        --start;
    while (end < Integer(text.size()) && !blank(end))
        ++end;
    SetSelStart(start);
    SetSelLength(end - start);
}

void TCustomEdit::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // Capture shows that the press began in this edit; a button held down elsewhere and dragged
    // across selects nothing.
    if (Shift.Contains(ssLeft) && MouseCapture())
        MoveCaret(CharFromX(X), true);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// With the left button down the focus came from a click, whose position should set the caret, so
// the text is selected only on other ways in, such as Tab.
void TCustomEdit::DoEnter()
{
    // On entering only: the focus coming back with the window's activation
    // keeps the caret, so typing goes on where it was.
    if (FAutoSelect && !MouseCapture() && !(GetKeyState(VK_LBUTTON) < 0))
        SelectAll();
    TCustomControl::DoEnter();
}

void TCustomEdit::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    // Windows has one caret per message queue, so it is given up with the focus. The repaint is
    // needed because the highlight and the hint depend on the focus.
    FSystemCaret.Drop();
    Invalidate();
}

// --- Painting and geometry -------------------------------------------------------------

UnicodeString TCustomEdit::DisplayText() const
{
    return FPasswordChar ? UnicodeString(Text().size(), FPasswordChar) : Text();
}

TRect TCustomEdit::TextArea() const
{
    TRect r = ClientRect();
    r.Left += EditMargin;
    r.Right -= EditMargin;
    return r;
}

// Measures with the font now on the canvas, so callers assign Font first. A count of 0 or less
// gives 0.
Integer TCustomEdit::PrefixWidth(const UnicodeString& AShown, Integer ACount)
{
    return ACount <= 0 ? 0 : Canvas()->TextWidth(AShown.substr(0, size_t(ACount)));
}

// The x where the text starts; it also updates FScrollX. Text that fits follows the alignment: in
// a client width of 121 the room is 119, and centered text 50 wide starts at 1 + 69 / 2 = 35.
Integer TCustomEdit::TextLeft(const UnicodeString& AShown)
{
    TRect area = TextArea();
    Integer width = Canvas()->TextWidth(AShown);
    Integer room = area.Right - area.Left;
    if (width <= room) {
        FScrollX = 0;
        if (FAlignment == taCenter)
            return area.Left + (room - width) / 2;
        if (FAlignment == taRightJustify)
            return area.Right - width;
        return area.Left;
    }
    // Scrolled so that the caret stays in sight.
    Integer caretX = PrefixWidth(AShown, FEngine.Caret().X);
    // Scrolls by the least amount that shows the caret. With room 119 and the caret at 200, the
    // offset becomes 82 and the text starts at -81, so the caret lands on 119, the last pixel of
    // the area.
    if (caretX - FScrollX > room - 1)
        FScrollX = caretX - room + 1;
    if (caretX < FScrollX)
        FScrollX = caretX;
    // The extra 1 leaves a pixel for the caret behind the last character, and the clamp drops an
    // offset left over from longer text.
    FScrollX = std::clamp(FScrollX, 0, std::max(0, width - room + 1));
    return area.Left - FScrollX;
}

// Finds the gap between characters nearest to X by comparing it with the middle of each character.
// If one spans 10 to 18 and the text starts at 1, an X below 15 gives the index before it. Beyond
// the text the result is its length.
Integer TCustomEdit::CharFromX(Integer X)
{
    Canvas()->Font()->Assign(Font());
    UnicodeString shown = DisplayText();
    Integer left = TextLeft(shown);
    Integer prev = 0;
    for (Integer i = 1; i <= Integer(shown.size()); ++i) {
        Integer w = PrefixWidth(shown, i);
        if (X < left + (prev + w) / 2)
            return i - 1;
        prev = w;
    }
    return Integer(shown.size());
}

void TCustomEdit::Paint()
{
    TCanvas* canvas = Canvas();
    // Assigned anew each time, since the hint and highlight colors below stay on the canvas font.
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    UnicodeString shown = DisplayText();
    Integer left = TextLeft(shown);
    Integer h = canvas->TextHeight(u"Wg");
    Integer top = (ClientHeight() - h) / 2;
    if (shown.empty() && !Focused() && !FTextHint.empty()) {
        canvas->Font()->SetColor(clGrayText);
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextRect(TextArea(), left, top, FTextHint);
        return;
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextRect(TextArea(), left, top, shown);
    // The selected part is drawn over the normal text. Its rectangle is cut to the text area,
    // while x1 stays the true start, so the characters line up even when the selection begins out
    // of sight.
    if (Focused() && SelLength() > 0) {
        Integer x1 = left + PrefixWidth(shown, SelStart());
        Integer x2 = left + PrefixWidth(shown, SelStart() + SelLength());
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
        TRect sel{std::max(x1, TextArea().Left), top, std::min(x2, TextArea().Right), top + h};
        canvas->TextRect(sel, x1, top, shown.substr(size_t(SelStart()), size_t(SelLength())));
    }
}

// Without a window or the focus there is no caret to place. The height and top are worked out as
// in Paint and have to stay the same there. TextLeft may have scrolled the text, hence the
// repaint.
void TCustomEdit::UpdateCaret()
{
    if (!HandleAllocated() || !Focused())
        return;
    Canvas()->Font()->Assign(Font());
    Integer h = Canvas()->TextHeight(u"Wg");
    UnicodeString shown = DisplayText();
    Integer left = TextLeft(shown);
    FSystemCaret.Place(*this, left + PrefixWidth(shown, FEngine.Caret().X), (ClientHeight() - h) / 2, h);
    Invalidate();
}
