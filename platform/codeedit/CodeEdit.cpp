// The code editor.
#include "platform/codeedit/CodeEdit.h"

#include <algorithm>

#include "platform/codeedit/CodeCompletion.h"
#include "platform/ole/Clipboard.h"
#include "platform/win/Input.h"

// Keeps program text as a vector of lines, edits it, and draws it with syntax colours, a selection
// and a caret. Keys and characters pass through the completion pop-up and the host's handlers
// before they reach the editing engine, which calls back into ReplaceLines to change text and into
// SelectionChanged when the caret moves. Both ReplaceLines and undo go through SpliceRows, which
// keeps the vector of highlighter start states in step with the lines and rescans from the first
// changed row. Painting starts each row from its stored state, so rows above the view need no
// scan.
IMPLEMENT_CLASS(TCodeEdit)

namespace {
inline constexpr Integer CodeEditMargin = 2;
inline constexpr Integer CodeEditWheelRows = 3;

// Starts with one empty line and adds another at each break, so empty text gives one line and a
// final break gives an empty last line: "a\r\nb\n" becomes "a", "b" and "". A CR LF pair counts as
// one break.
std::vector<UnicodeString> CodeEditSplit(const UnicodeString& AText)
{
    std::vector<UnicodeString> lines(1);
    for (size_t i = 0; i < AText.size(); ++i) {
        const char16_t c = AText[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else
            lines.back() += c;
    }
    return lines;
}

// Decides what a double click selects. Every character above 127 counts as part of a word, so
// accented letters do not split one, though neither do typographic signs.
bool CodeEditWordChar(char16_t C)
{
    return C == u'_' || (C >= u'0' && C <= u'9') || (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C > 127;
}
} // namespace

TCodeEdit::TCodeEdit(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Mouse capture lets a drag keep extending the selection outside the window, see MouseMove.
    // The control is opaque because Paint fills the whole client area itself.
    FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetTabStop(true);
    SetParentColor(false);
    SetParentFont(false);
    Font()->SetName(u"Courier New");
    Font()->SetSize(10);
    SetBounds(0, 0, 200, 150);
}

TCodeEdit::~TCodeEdit() = default;

void TCodeEdit::BeforeDestruction()
{
    // Detaching here, while the object is still whole, takes the change listener off the
    // highlighter and makes the proposal let go of the editor before any member is destroyed.
    SetHighlighter(nullptr);
    if (FCompletion)
        FCompletion->SetEditor(nullptr);
    TCustomControl::BeforeDestruction();
}

void TCodeEdit::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_BORDER;
}

// --- Text ----------------------------------------------------------------------------------

UnicodeString TCodeEdit::Line(Integer ARow) const
{
    return ARow >= 0 && ARow < LineCount() ? FLines[size_t(ARow)] : UnicodeString();
}

// Replaces the whole text and forgets the state tied to the old one: the undo steps, whose row
// numbers would no longer fit, the caret, the scroll position and an open pop-up. OnChange runs
// last, when all of that is consistent.
void TCodeEdit::SetLines(std::vector<UnicodeString> ALines)
{
    if (FCompletion)
        FCompletion->Cancel();
    // PosOfPixel, Paint and the caret code index FLines without a check for an empty vector, so
    // one empty line must remain.
    if (ALines.empty())
        ALines.emplace_back();
    FLines = std::move(ALines);
    FRanges.assign(FLines.size(), 0);
    // With the changed end at the line count the early stop in Rescan cannot apply, so every row
    // is scanned and the zeros just assigned are replaced from row 1 on.
    Rescan(0, LineCount());
    FEngine.Reset();
    FKnownCaret = FKnownAnchor = {0, 0};
    ClearUndo();
    ScrollTo(0, 0);
    UpdateCaret();
    Invalidate();
    Change();
}

UnicodeString TCodeEdit::Text() const
{
    UnicodeString text;
    // The break goes between lines, not after the last one, so "a" and "" give "a\r\n", which
    // SetText splits into the same two lines.
    for (size_t i = 0; i < FLines.size(); ++i) {
        if (i)
            text += u"\r\n";
        text += FLines[i];
    }
    return text;
}

void TCodeEdit::SetText(const UnicodeString& AText) { SetLines(CodeEditSplit(AText)); }

bool TCodeEdit::CanPaste() const { return !ReadOnly() && !ClipboardText().empty(); }

void TCodeEdit::Change() { OnChange(this); }

// --- Changes, undo and redo ----------------------------------------------------------------

void TCodeEdit::SpliceRows(Integer AFirst, Integer ACount, const std::vector<UnicodeString>& ARows)
{
    AFirst = std::clamp(AFirst, 0, LineCount());
    ACount = std::clamp(ACount, 0, LineCount() - AFirst);
    // Read before the erase below, which may remove this very entry. Example: replacing row 1 of
    // three by two rows keeps the old state of row 1, shifts that of row 2 to row 3, and rescans
    // with 3 as the changed end.
    const TCodeRange start = AFirst < LineCount() ? FRanges[size_t(AFirst)] : 0;
    FLines.erase(FLines.begin() + AFirst, FLines.begin() + AFirst + ACount);
    FLines.insert(FLines.begin() + AFirst, ARows.begin(), ARows.end());
    FRanges.erase(FRanges.begin() + AFirst, FRanges.begin() + AFirst + ACount);
    FRanges.insert(FRanges.begin() + AFirst, ARows.size(), 0);
    if (FLines.empty()) {
        FLines.emplace_back();
        FRanges.push_back(0);
    }
    // The first changed row starts where the row above it ends, which did
    // not change.
    if (AFirst < LineCount())
        FRanges[size_t(AFirst)] = start;
    Rescan(AFirst, AFirst + Integer(ARows.size()));
}

// The engine's way into the text; ALast is included in the range. The engine's caret is already at
// its new place here, so the place before the change comes from FKnownCaret and FKnownAnchor,
// which SelectionChanged and the end of this method keep current.
void TCodeEdit::ReplaceLines(Integer AFirst, Integer ALast, const std::vector<UnicodeString>& ALines)
{
    TUndoStep step;
    step.First = AFirst;
    // The old rows must be copied before SpliceRows erases them; their number is also the count of
    // rows to replace.
    for (Integer row = AFirst; row <= ALast && row < LineCount(); ++row)
        step.Before.push_back(FLines[size_t(row)]);
    step.After = ALines;
    step.AnchorBefore = FKnownAnchor;
    step.CaretBefore = FKnownCaret;
    step.CaretAfter = FEngine.Caret();
    step.Typing = FTyping;
    SpliceRows(AFirst, Integer(step.Before.size()), ALines);
    // The undone steps hold row numbers and text from before this edit and no longer fit, so they
    // go.
    FRedo.clear();
    // Characters typed one after the other on one line undo together.
    TUndoStep* last = FUndo.empty() ? nullptr : &FUndo.back();
    // Typing "ab" on an empty line first stores "" to "a" with the caret after it at column 1. The
    // second step begins at column 1 on the same row, so the first becomes "" to "ab" and one undo
    // removes both. Moving the caret in between makes the positions differ and starts a new step.
    if (last && step.Typing && last->Typing && last->First == step.First && last->After.size() == 1 &&
        step.Before.size() == 1 && step.After.size() == 1 && last->CaretAfter == step.CaretBefore) {
        // Before, AnchorBefore and CaretBefore stay those of the first character, as undo has to
        // return there.
        last->After = step.After;
        last->CaretAfter = step.CaretAfter;
    } else
        FUndo.push_back(std::move(step));
    FKnownCaret = FKnownAnchor = FEngine.Caret();
    UpdateCaret();
    Invalidate();
    Change();
}

// Swaps one side of the step for the other. It calls SpliceRows directly, because ReplaceLines
// would record a new step and clear the redo list. Undo brings back the selection from before the
// edit; redo leaves just a caret after it.
void TCodeEdit::ApplyStep(const TUndoStep& AStep, bool ARedo)
{
    const auto& from = ARedo ? AStep.Before : AStep.After;
    const auto& to = ARedo ? AStep.After : AStep.Before;
    SpliceRows(AStep.First, Integer(from.size()), to);
    if (ARedo)
        FEngine.Select(AStep.CaretAfter, AStep.CaretAfter);
    else
        FEngine.Select(AStep.AnchorBefore, AStep.CaretBefore);
    Change();
}

void TCodeEdit::Undo()
{
    if (FUndo.empty() || ReadOnly())
        return;
    if (FCompletion)
        FCompletion->Cancel();
    // The step is taken off the list before it is applied, since ApplyStep runs the host's
    // OnChange; it joins the redo list only afterwards.
    TUndoStep step = std::move(FUndo.back());
    FUndo.pop_back();
    ApplyStep(step, false);
    FRedo.push_back(std::move(step));
}

void TCodeEdit::Redo()
{
    if (FRedo.empty() || ReadOnly())
        return;
    if (FCompletion)
        FCompletion->Cancel();
    TUndoStep step = std::move(FRedo.back());
    FRedo.pop_back();
    ApplyStep(step, true);
    FUndo.push_back(std::move(step));
}

void TCodeEdit::ClearUndo()
{
    FUndo.clear();
    FRedo.clear();
}

// --- Highlighting --------------------------------------------------------------------------

void TCodeEdit::SetHighlighter(TCodeHighlighter* Value)
{
    if (FHighlighter == Value)
        return;
    if (FHighlighter) {
        // The old highlighter outlives this link, so both the listener and the free notification
        // must be taken back, or it would go on calling this editor.
        FHighlighter->RemoveChangeListener(TNotifyEvent(this, &TCodeEdit::HighlighterChanged));
        FHighlighter->RemoveFreeNotification(this);
    }
    FHighlighter = Value;
    if (FHighlighter) {
        FHighlighter->AddChangeListener(TNotifyEvent(this, &TCodeEdit::HighlighterChanged));
        FHighlighter->FreeNotification(this);
    }
    FRanges.assign(FLines.size(), 0);
    if (FHighlighter) {
        // Row 0 starts in the highlighter's reset state. The states of the other rows follow from
        // it through Rescan, as states of one highlighter mean nothing to another.
        FHighlighter->ResetRange();
        FRanges[0] = FHighlighter->GetRange();
    }
    Rescan(0, LineCount());
    Invalidate();
}

void TCodeEdit::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FHighlighter) {
        // The highlighter is being destroyed, so the pointer is just dropped and nothing is called
        // on it. With a null pointer Rescan does nothing and Paint draws plain text.
        FHighlighter = nullptr;
        Invalidate();
    }
}

// Runs the highlighter over one row from its stored start state and returns the state it ends in,
// which is the start state of the next row. Needs a highlighter; Rescan checks for it.
TCodeRange TCodeEdit::ScanLine(Integer ARow)
{
    FHighlighter->SetRange(FRanges[size_t(ARow)]);
    FHighlighter->SetLine(FLines[size_t(ARow)], ARow);
    while (!FHighlighter->GetEol())
        FHighlighter->Next();
    return FHighlighter->GetRange();
}

void TCodeEdit::Rescan(Integer AFirst, Integer AChangedEnd)
{
    FLastRescanCount = 0;
    if (!FHighlighter)
        return;
    for (Integer row = std::max(AFirst, 0); row < LineCount(); ++row) {
        const TCodeRange end = ScanLine(row);
        ++FLastRescanCount;
        if (row + 1 >= LineCount())
            break;
        // Past the changed rows, a row that starts as before ends as before.
        if (row + 1 >= AChangedEnd && FRanges[size_t(row + 1)] == end)
            break;
        FRanges[size_t(row + 1)] = end;
    }
}

// --- Caret and selection -------------------------------------------------------------------

void TCodeEdit::SetCaretXY(TPoint APosition)
{
    FEngine.MoveCaret(APosition, false);
    EnsureCaretVisible();
}

void TCodeEdit::SelectionChanged()
{
    FKnownCaret = FEngine.Caret();
    FKnownAnchor = FEngine.Anchor();
    UpdateCaret();
    Invalidate();
    OnSelectionChange(this);
}

// --- Keys ----------------------------------------------------------------------------------

void TCodeEdit::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE: {
        // Esc closes an open proposal; else the dialog has it, and cancels.
        const bool dialogEscape = Message.WParam == VK_ESCAPE && !(FCompletion && FCompletion->Active());
        // Asking for all keys brings Enter to the editor instead of the dialog's default button,
        // and asking for Tab keeps it from moving the focus.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB | (dialogEscape ? 0 : DLGC_WANTALLKEYS);
        return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        WMScroll(Message);
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TCodeEdit::WMKeyDown(TMessage& Message)
{
    // Cleared on each key press, because a key such as an arrow may be swallowed without a
    // character following; the flag would then eat the next one typed.
    FSwallowChar = false;
    const Word key = Word(Message.WParam);
    const TShiftState shift = KeyboardStateToShiftState();
    if (FCompletion && FCompletion->EditorKeyDown(key, shift)) {
        // Windows still sends the character of a key handled here. Without the flag, the Enter
        // that chose an entry would also break the line.
        FSwallowChar = true;
        return;
    }
    if (DoKeyDown(Message))
        return;
    // AltGr arrives as Ctrl plus Alt on many keyboard layouts, so with Alt down the key is left to
    // type its character.
    const bool ctrl = shift.Contains(ssCtrl) && !shift.Contains(ssAlt);
    if (ctrl && (key == 'Z' || key == 'Y')) {
        if (key == 'Y' || shift.Contains(ssShift))
            Redo();
        else
            Undo();
        FSwallowChar = true;
        return;
    }
    if (!FEngine.KeyDown(key, shift))
        DefaultHandler(Message);
}

void TCodeEdit::WMChar(TMessage& Message)
{
    if (FSwallowChar) {
        FSwallowChar = false;
        return;
    }
    if (DoKeyPress(Message))
        return;
    const char16_t c = char16_t(Message.WParam);
    if (c == 25 || c == 26) // Ctrl+Y and Ctrl+Z: their keys did it
        return;
    if (!ReadOnly() && c == u'\t') {
        FEngine.SetSelText(u"  ");
    } else if (!ReadOnly() && c == u'\r') {
        // A new line starts as indented as the one it breaks.
        const UnicodeString& line = FLines[size_t(FEngine.SelFrom().Y)];
        size_t indent = 0;
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        // The indent is cut at the caret column, as blanks behind the caret move down with the
        // text. Breaking "    foo" at column 2 adds two blanks before the remaining "  foo", which
        // keeps its indent of four.
        FEngine.SetSelText(u"\r\n" + line.substr(0, std::min<size_t>(indent, size_t(FEngine.SelFrom().X))));
    } else {
        // Marks the edit as typing so that ReplaceLines may merge it. Control characters such as
        // Backspace stay separate steps, and the flag is cleared on an exception too, or a later
        // paste could be merged.
        FTyping = c >= u' ';
        try {
            FEngine.KeyChar(c);
        } catch (...) {
            FTyping = false;
            throw;
        }
        FTyping = false;
    }
    // Told after the edit, so the proposal sees the text and the caret with the character already
    // in.
    if (FCompletion)
        FCompletion->EditorCharTyped(c);
}

// --- Mouse and focus -----------------------------------------------------------------------

void TCodeEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (FCompletion)
        FCompletion->Cancel();
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        // The second press of a double click leaves the caret alone; moving it would drop the word
        // that DblClick selects.
        if (!Shift.Contains(ssDouble))
            FEngine.MoveCaret(PosOfPixel(X, Y), Shift.Contains(ssShift));
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCodeEdit::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (Shift.Contains(ssLeft) && MouseCapture())
        FEngine.MoveCaret(PosOfPixel(X, Y), true);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCodeEdit::DblClick()
{
    // The word under the caret.
    const TPoint p = FEngine.Caret();
    // Grows both ways from the caret, so a caret just behind a word selects it too: in "foo bar"
    // column 3 gives columns 0 to 3. Between two blanks nothing is selected.
    const UnicodeString& line = FLines[size_t(p.Y)];
    Integer from = p.X, to = p.X;
    while (from > 0 && CodeEditWordChar(line[size_t(from - 1)]))
        --from;
    while (to < Integer(line.size()) && CodeEditWordChar(line[size_t(to)]))
        ++to;
    if (from < to)
        FEngine.Select({from, p.Y}, {to, p.Y});
    TCustomControl::DblClick();
}

bool TCodeEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos)
{
    if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    // One notch is 120, and turning away from the user is positive: 240 moves the view up by six
    // rows. A smaller delta gives no notch and is reported as not handled.
    const Integer notches = WheelDelta / 120;
    if (notches == 0)
        return false;
    ScrollTo(FTopRow - notches * CodeEditWheelRows, FLeft);
    return true;
}

void TCodeEdit::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    UpdateCaret();
    Invalidate();
}

void TCodeEdit::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    // The pop-up does not take the focus, so losing it means the user has gone elsewhere.
    if (FCompletion)
        FCompletion->Cancel();
    FSystemCaret.Drop();
    // The selection is drawn in other colours without the focus, so it needs a repaint.
    Invalidate();
}

void TCodeEdit::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    UpdateCaret();
    Invalidate();
}

void TCodeEdit::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    // The same position is clamped again: with 30 lines and top row 20, growing from 10 to 15
    // visible rows moves the top row to 15.
    ScrollTo(FTopRow, FLeft);
}

// --- Geometry and scrolling ----------------------------------------------------------------

Integer TCodeEdit::LineHeight()
{
    Canvas()->Font()->Assign(Font());
    // At least 1, since other methods divide by it.
    return std::max(1, Canvas()->TextHeight(u"Wg"));
}

Integer TCodeEdit::VisibleLines() { return std::max(0, (ClientHeight() - 2 * CodeEditMargin) / LineHeight()); }

Integer TCodeEdit::PrefixWidth(const UnicodeString& ALine, Integer ACount)
{
    if (ACount <= 0)
        return 0;
    // Widths are measured in the editor's own font, whatever font settings Paint last left on the
    // canvas.
    Canvas()->Font()->Assign(Font());
    return Canvas()->TextWidth(ALine.substr(0, size_t(std::min<Integer>(ACount, Integer(ALine.size())))));
}

TPoint TCodeEdit::PixelOfPos(TPoint APosition)
{
    APosition = FEngine.ClampPos(APosition);
    return {CodeEditMargin - FLeft + PrefixWidth(FLines[size_t(APosition.Y)], APosition.X),
            CodeEditMargin + (APosition.Y - FTopRow) * LineHeight()};
}

TPoint TCodeEdit::PosOfPixel(Integer X, Integer Y)
{
    // A point above the text gives the row before the top one, so dragging there scrolls up. It
    // needs its own case because integer division rounds towards zero and would give the top row.
    Integer row = Y < CodeEditMargin ? FTopRow - 1 : FTopRow + (Y - CodeEditMargin) / LineHeight();
    row = std::clamp(row, 0, LineCount() - 1);
    const UnicodeString& line = FLines[size_t(row)];
    const Integer x = X - CodeEditMargin + FLeft;
    Integer prev = 0;
    for (Integer i = 1; i <= Integer(line.size()); ++i) {
        const Integer w = PrefixWidth(line, i);
        // The boundary is the middle of a character. With characters 8 pixels wide, x 3 gives
        // column 0, and x 4 to 11 gives column 1.
        if (x < (prev + w) / 2)
            return {i - 1, row};
        prev = w;
    }
    return {Integer(line.size()), row};
}

SCROLLINFO TCodeEdit::GetScrollInfo(TScrollBarKind AKind)
{
    SCROLLINFO info;
    if (AKind == sbVertical) {
        info.nMax = LineCount() - 1;
        info.nPage = UINT(VisibleLines());
        info.nPos = info.nTrackPos = FTopRow;
    } else {
        Integer widest = 0;
        // Measures every line of the text, so the cost of a horizontal scroll message grows with
        // the line count.
        for (const UnicodeString& line : FLines)
            widest = std::max(widest, PrefixWidth(line, Integer(line.size())));
        info.nMax = widest;
        info.nPage = UINT(std::max(0, ClientWidth() - 2 * CodeEditMargin));
        info.nPos = info.nTrackPos = FLeft;
    }
    return info;
}

void TCodeEdit::ScrollTo(Integer ATopRow, Integer ALeft)
{
    const Integer rows = std::max(1, VisibleLines());
    // The last page stays full: 100 lines with 20 visible rows allow a top row of 80 at most. The
    // left offset has no upper limit here; WMScroll sets one for the scroll bar.
    const Integer top = std::clamp(ATopRow, 0, std::max(0, LineCount() - rows));
    const Integer left = std::max(0, ALeft);
    if (top != FTopRow || left != FLeft) {
        FTopRow = top;
        FLeft = left;
        Invalidate();
    }
}

void TCodeEdit::WMScroll(TMessage& Message)
{
    const bool vertical = Message.Msg == WM_VSCROLL;
    const SCROLLINFO info = GetScrollInfo(vertical ? sbVertical : sbHorizontal);
    const Integer line = vertical ? 1 : LineHeight();
    const Integer page = std::max(1, Integer(info.nPage));
    Integer pos = vertical ? FTopRow : FLeft;
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = Integer(HIWORD(Message.WParam)); break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = info.nMax; break;
    default: return;
    }
    if (vertical)
        ScrollTo(pos, FLeft);
    else
        ScrollTo(FTopRow, std::min(pos, std::max(0, info.nMax - page + 1)));
    // Only the system caret is moved along with the text. UpdateCaret would call
    // EnsureCaretVisible and scroll straight back to the caret.
    if (HandleAllocated() && Focused()) {
        const TPoint at = PixelOfPos(FEngine.Caret());
        FSystemCaret.Place(*this, at.X, at.Y, LineHeight());
    }
    Message.Result = 0;
}

void TCodeEdit::EnsureCaretVisible()
{
    const Integer rows = std::max(1, VisibleLines());
    const TPoint caret = FEngine.Caret();
    // Moves the view as little as needed. With 20 rows and the caret on row 50, top row 10 becomes
    // 31, 60 becomes 50, and 40 stays. Taking at least one row keeps the lower bound of the clamp
    // from passing the upper one.
    const Integer top = std::clamp(FTopRow, caret.Y - rows + 1, caret.Y);
    const Integer x = PrefixWidth(FLines[size_t(caret.Y)], caret.X);
    const Integer room = std::max(1, ClientWidth() - 2 * CodeEditMargin);
    const Integer left = std::clamp(FLeft, x - room + 1, x);
    if (top != FTopRow || left != FLeft)
        ScrollTo(top, left);
}

void TCodeEdit::UpdateCaret()
{
    if (!HandleAllocated())
        return;
    EnsureCaretVisible();
    // The view follows the caret even without the focus, but the system caret is placed only with
    // it, as Windows has one for all windows of a message queue.
    if (!Focused())
        return;
    const TPoint at = PixelOfPos(FEngine.Caret());
    FSystemCaret.Place(*this, at.X, at.Y, LineHeight());
}

// --- Painting ------------------------------------------------------------------------------

void TCodeEdit::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    const Integer h = LineHeight();
    const TRect area{CodeEditMargin, 0, ClientWidth() - CodeEditMargin, ClientHeight()};
    const TPoint from = FEngine.SelFrom(), to = FEngine.SelTo();
    const bool selection = from != to;
    const TColor text = Font()->Color();
    for (Integer row = FTopRow, y = CodeEditMargin; row < LineCount() && y < ClientHeight(); ++row, y += h) {
        const UnicodeString& line = FLines[size_t(row)];
        const Integer x = CodeEditMargin - FLeft;
        const TRect rowRect{area.Left, y, area.Right, y + h};
        auto draw = [&](Integer AFrom, Integer ALength, TCodeHighlighterAttributes* AAttribute) {
            const Integer left = x + PrefixWidth(line, AFrom);
            // Tokens that start beyond the right edge are skipped; those reaching out on the left
            // are cut by the row's rectangle.
            if (left > area.Right)
                return;
            const UnicodeString token = line.substr(size_t(AFrom), size_t(ALength));
            canvas->Font()->SetStyle(AAttribute ? AAttribute->Style() : TFontStyles{});
            canvas->Font()->SetColor(AAttribute && AAttribute->Foreground() != clNone ? AAttribute->Foreground()
                                                                                       : text);
            if (AAttribute && AAttribute->Background() != clNone) {
                canvas->Brush()->SetStyle(bsSolid);
                canvas->Brush()->SetColor(AAttribute->Background());
                canvas->FillRect({std::max(left, area.Left), y,
                                  std::min(x + PrefixWidth(line, AFrom + ALength), area.Right), y + h});
            }
            canvas->Brush()->SetStyle(bsClear);
            canvas->TextRect(rowRect, left, y, token);
        };
        if (FHighlighter) {
            FHighlighter->SetRange(FRanges[size_t(row)]);
            FHighlighter->SetLine(line, row);
            while (!FHighlighter->GetEol()) {
                const Integer pos = FHighlighter->GetTokenPos();
                const Integer length = Integer(FHighlighter->GetToken().size());
                if (length > 0)
                    draw(pos, length, FHighlighter->GetTokenAttribute());
                FHighlighter->Next();
            }
        } else if (!line.empty())
            draw(0, Integer(line.size()), nullptr);
        // The selected part is drawn over the tokens in a second pass. For a selection from column
        // 3 of row 1 to column 2 of row 3, row 1 is covered from column 3 on, row 2 whole and row
        // 3 up to column 2.
        if (!selection || row < from.Y || row > to.Y)
            continue;
        const Integer a = row == from.Y ? from.X : 0;
        const Integer b = row == to.Y ? to.X : Integer(line.size());
        const Integer x1 = x + PrefixWidth(line, a);
        // A selected line break shows as a little room behind the line.
        const Integer x2 = x + PrefixWidth(line, b) + (row < to.Y ? canvas->TextWidth(u" ") : 0);
        canvas->Font()->SetStyle({});
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Focused() ? clHighlight : clBtnFace);
        canvas->Font()->SetColor(Focused() ? clHighlightText : text);
        const TRect sel{std::max(x1, area.Left), y, std::min(x2, area.Right), y + h};
        canvas->TextRect(sel, x1, y, line.substr(size_t(a), size_t(b - a)));
    }
}
