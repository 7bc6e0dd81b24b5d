// The multi-line edit.
#include "platform/vcl/Memo.h"

#include <algorithm>

#include "platform/win/Input.h"

// Shows and edits a list of lines as a view over the text engine. Keys and mouse go to FEngine,
// which holds caret and selection and edits the list through ReplaceLines; the list's change event
// runs LinesChanged, which clamps the selection, places the caret, repaints and reports the
// change. Code that edits the lines directly takes the same path but resets the engine first.
// FTopRow and FLeft say what is in view: ScrollTo keeps them in range, and UpdateCaret calls it
// when the caret would be out of sight. Text is measured on the canvas, which needs the control's
// font assigned first.
IMPLEMENT_CLASS(TCustomMemo)

namespace {

inline constexpr Integer MemoMargin = 1;

} // namespace

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomControl(AOwner), FLines(new TStringList)
{
    FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    FLines->OnChange = TNotifyEvent(this, &TCustomMemo::LinesChanged);
    SetTabStop(true);
    SetParentColor(false);
    SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo() { delete FLines; }

void TCustomMemo::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    if (!FBorderNone)
        Params.Style |= WS_BORDER;
}

void TCustomMemo::SetBorderStyleNone(bool Value)
{
    if (FBorderNone == Value)
        return;
    FBorderNone = Value;
    // The border is a window style set in CreateParams, so an existing window has to be created
    // anew to show the change.
    if (HandleAllocated())
        Perform(CM_RECREATEWND);
}

// --- Text ----------------------------------------------------------------------------------

void TCustomMemo::ReplaceLines(Integer AFirst, Integer ALast, const std::vector<UnicodeString>& ALines)
{
    // Replaces rows AFirst to ALast, both included; with ALast below AFirst it only inserts. The
    // update bracket makes one change of the whole edit, and it must be closed on an exception
    // too, or the list would stay silent afterwards.
    FLines->BeginUpdate();
    try {
        // Deleting from the bottom up keeps the indexes of the rows still to be deleted valid.
        for (Integer row = std::min(ALast, FLines->Count() - 1); row >= AFirst; --row)
            FLines->Delete(row);
        for (size_t i = 0; i < ALines.size(); ++i)
            FLines->Insert(AFirst + Integer(i), ALines[i]);
    } catch (...) {
        FLines->EndUpdate();
        throw;
    }
    FLines->EndUpdate();
}

// A line break counts two. With lines "abc" and "de", column 1 of row 1 is 1 + 3 + 2 = 6. The sum
// is kept in 64 bits and capped, so a huge text cannot overflow it.
Integer TCustomMemo::OffsetOf(TPoint P) const
{
    Int64 offset = P.X;
    for (Integer row = 0; row < P.Y && row < FLines->Count(); ++row)
        offset += Int64(FLines->Strings(row).size()) + 2;
    return Integer(std::min<Int64>(offset, INT32_MAX));
}

// The inverse of OffsetOf. With lines "abc" and "de", offset 4 lies inside the break and gives
// column 3 of row 0, 5 gives the start of row 1, and anything past the text gives the end of the
// last row. A negative offset counts as 0.
TPoint TCustomMemo::PosOfOffset(Integer AOffset) const
{
    Int64 rest = std::max(AOffset, 0);
    const Integer rows = FLines->Count();
    for (Integer row = 0; row < rows; ++row) {
        const Int64 length = Int64(FLines->Strings(row).size());
        // An offset inside a line break stands at the end of its line.
        if (rest <= length + 1 || row == rows - 1)
            return FEngine.ClampPos({Integer(std::min(rest, length)), row});
        rest -= length + 2;
    }
    return {0, 0};
}

Integer TCustomMemo::SelStart() const { return OffsetOf(FEngine.SelFrom()); }

Integer TCustomMemo::SelLength() const { return OffsetOf(FEngine.SelTo()) - OffsetOf(FEngine.SelFrom()); }

void TCustomMemo::SetSelStart(Integer Value)
{
    const TPoint p = PosOfOffset(Value);
    FEngine.Select(p, p);
}

void TCustomMemo::SetSelLength(Integer Value)
{
    const TPoint from = FEngine.SelFrom();
    // Added in 64 bits and capped, so a caller may pass a very large length to select to the end.
    const Int64 end = Int64(OffsetOf(from)) + std::max(Value, 0);
    FEngine.Select(from, PosOfOffset(Integer(std::min<Int64>(end, INT32_MAX))));
}

void TCustomMemo::SelectionChanged()
{
    UpdateCaret();
    Invalidate();
}

void TCustomMemo::LinesChanged(TObject*)
{
    // While the engine is changing the lines itself, its state must survive; any other change
    // makes its positions meaningless.
    if (!FEngine.Changing())
        FEngine.Reset(); // set by code: back to the start
    // Must come before UpdateCaret, which measures the caret's row and would otherwise ask for a
    // row that no longer exists.
    FEngine.ClampSelection();
    UpdateCaret();
    Invalidate();
    Scrolled(sbVertical);
    Scrolled(sbHorizontal);
    Change();
}

void TCustomMemo::Change()
{
    if (FOnChange)
        FOnChange(this);
}

// --- Keys --------------------------------------------------------------------------------

void TCustomMemo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // Asked about Esc, it leaves it to the dialog, which closes.
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (FEngine.WantTabs() ? DLGC_WANTTAB : 0) |
                         (Message.WParam == VK_ESCAPE ? 0 : DLGC_WANTALLKEYS);
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        WMScroll(Message);
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TCustomMemo::WMKeyDown(TMessage& Message)
{
    if (DoKeyDown(Message))
        return;
    // The key handlers get the key first, then the engine; what neither takes goes to the default
    // handling.
    if (!FEngine.KeyDown(Word(Message.WParam), KeyboardStateToShiftState()))
        DefaultHandler(Message);
}

void TCustomMemo::WMChar(TMessage& Message)
{
    if (DoKeyPress(Message))
        return;
    FEngine.KeyChar(char16_t(Message.WParam));
}

// --- Mouse and focus ---------------------------------------------------------------------

TPoint TCustomMemo::PosFromPoint(Integer X, Integer Y)
{
    Canvas()->Font()->Assign(Font());
    Integer row = FTopRow + (Y - MemoMargin) / std::max(1, LineHeight());
    // Integer division rounds toward zero, so a point just above the text would still give the top
    // row. One row higher lets a drag above the text scroll up a row with each move.
    if (Y < MemoMargin)
        row = FTopRow - 1;
    row = std::clamp(row, 0, std::max(0, FLines->Count() - 1));
    if (FLines->Count() == 0)
        return {0, 0};
    Integer x = X - MemoMargin + FLeft;
    Integer length = Integer(FLines->Strings(row).size());
    Integer prev = 0;
    // The nearer edge of a character wins. If its edges are at 10 and 18, x = 13 gives the column
    // before it and x = 14 the one after. Whole prefixes are measured, as when painting, so the
    // hit matches what is drawn.
    for (Integer i = 1; i <= length; ++i) {
        Integer w = PrefixWidth(row, i);
        if (x < (prev + w) / 2)
            return {i - 1, row};
        prev = w;
    }
    return {length, row};
}

void TCustomMemo::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (Button == mbLeft) {
        // Focus comes first because UpdateCaret does nothing for an unfocused control.
        if (CanFocus() && !Focused())
            SetFocus();
        FEngine.MoveCaret(PosFromPoint(X, Y), Shift.Contains(ssShift));
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomMemo::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    // The capture test limits this to drags that began in this control.
    if (Shift.Contains(ssLeft) && MouseCapture())
        FEngine.MoveCaret(PosFromPoint(X, Y), true);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomMemo::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    UpdateCaret();
    // The selection is painted only while focused, so gaining or losing focus needs a repaint.
    Invalidate();
}

void TCustomMemo::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    FSystemCaret.Drop();
    Invalidate();
}

void TCustomMemo::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    UpdateCaret();
    Invalidate();
}

void TCustomMemo::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    // A larger window lowers the highest scroll position; scrolling to the current one clamps it
    // again.
    ScrollTo(FTopRow, FLeft);
}

// --- Scrolling -----------------------------------------------------------------------------

TRect TCustomMemo::TextArea() const
{
    const TRect r = ClientRect();
    return {r.Left + MemoMargin, r.Top + MemoMargin, r.Right - MemoMargin, r.Bottom - MemoMargin};
}

Integer TCustomMemo::LineHeight()
{
    Canvas()->Font()->Assign(Font());
    return std::max(1, Canvas()->TextHeight(u"Wg"));
}

// Counts whole rows only, so it can be 0 in a very low window; callers that need a row to work
// with raise it to 1.
Integer TCustomMemo::VisibleRows() { return std::max(0, (ClientHeight() - 2 * MemoMargin) / LineHeight()); }

Integer TCustomMemo::PrefixWidth(Integer ARow, Integer ACount)
{
    return ACount <= 0 ? 0 : Canvas()->TextWidth(FLines->Strings(ARow).substr(0, size_t(ACount)));
}

SCROLLINFO TCustomMemo::GetScrollInfo(TScrollBarKind AKind)
{
    SCROLLINFO info;
    if (AKind == sbVertical) {
        info.nMax = std::max(0, FLines->Count() - 1);
        info.nPage = UINT(VisibleRows());
    } else {
        Canvas()->Font()->Assign(Font());
        Integer widest = 0;
        // Every line is measured on each call, so the cost grows with the text.
        for (Integer i = 0; i < FLines->Count(); ++i)
            widest = std::max(widest, Canvas()->TextWidth(FLines->Strings(i)));
        info.nMax = widest;
        info.nPage = UINT(std::max(0, ClientWidth() - 2 * MemoMargin));
    }
    info.nPos = info.nTrackPos = FThumb[AKind == sbVertical];
    return info;
}

// Moves the reported thumb but not the view; ScrollTo sets both.
void TCustomMemo::SetScrollPos(TScrollBarKind AKind, Integer APosition) { FThumb[AKind == sbVertical] = APosition; }

void TCustomMemo::ScrollTo(Integer ATopRow, Integer ALeft)
{
    SCROLLINFO v = GetScrollInfo(sbVertical);
    SCROLLINFO h = GetScrollInfo(sbHorizontal);
    // With 10 lines and 4 visible rows the highest top row is 9 - 4 + 1 = 6, which shows rows 6 to
    // 9. Sideways the same formula leaves one pixel past the widest line, room for the caret at
    // its end.
    Integer top = std::clamp(ATopRow, 0, std::max(0, v.nMax - Integer(v.nPage) + 1));
    Integer left = std::clamp(ALeft, 0, std::max(0, h.nMax - Integer(h.nPage) + 1));
    bool moved = top != FTopRow || left != FLeft;
    FTopRow = FThumb[1] = top;
    FLeft = FThumb[0] = left;
    if (moved)
        Invalidate();
    Scrolled(sbVertical);
    Scrolled(sbHorizontal);
}

void TCustomMemo::WMScroll(TMessage& Message)
{
    bool vertical = Message.Msg == WM_VSCROLL;
    SCROLLINFO info = GetScrollInfo(vertical ? sbVertical : sbHorizontal);
    // One step is a row vertically, but a line height's worth of pixels sideways.
    Integer line = vertical ? 1 : LineHeight();
    Integer page = std::max(1, Integer(info.nPage));
    Integer pos = vertical ? FTopRow : FLeft;
    switch (LOWORD(Message.WParam)) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = Integer(HIWORD(Message.WParam)); break;
    case SB_TOP: pos = 0; break;
    // Beyond the last valid position on purpose: ScrollTo clamps it.
    case SB_BOTTOM: pos = info.nMax; break;
    default: return;
    }
    if (vertical)
        ScrollTo(pos, FLeft);
    else
        ScrollTo(FTopRow, pos);
    UpdateCaret();
    Message.Result = 0;
}

// --- Painting and caret ---------------------------------------------------------------------

void TCustomMemo::UpdateCaret()
{
    if (!HandleAllocated() || !Focused())
        return;
    Integer h = LineHeight();
    Integer rows = std::max(1, VisibleRows());
    TPoint caret = FEngine.Caret();
    // Moves the view as little as possible. With 4 rows and the caret in row 9 the top may be 6 to
    // 9, so a top of 2 becomes 6 and one of 7 stays. Taking at least one row keeps the lower bound
    // from passing the upper.
    Integer top = std::clamp(FTopRow, caret.Y - rows + 1, caret.Y);
    Integer x = FLines->Count() ? PrefixWidth(caret.Y, caret.X) : 0;
    Integer room = std::max(1, TextArea().Width());
    Integer left = std::clamp(FLeft, x - room + 1, x);
    if (top != FTopRow || left != FLeft)
        ScrollTo(top, left);
    FSystemCaret.Place(*this, MemoMargin + x - FLeft, MemoMargin + (caret.Y - FTopRow) * h, h);
}

void TCustomMemo::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    Integer h = LineHeight();
    TRect area = ClientRect();
    area.Left += MemoMargin;
    area.Right -= MemoMargin;
    TPoint from = FEngine.SelFrom(), to = FEngine.SelTo();
    bool selection = Focused() && from != to;
    // The last row may be cut off at the bottom; it is painted all the same.
    for (Integer row = FTopRow, y = MemoMargin; row < FLines->Count() && y < ClientHeight(); ++row, y += h) {
        const UnicodeString& line = FLines->Strings(row);
        Integer x = MemoMargin - FLeft;
        // The background is already filled, so the text is drawn without one.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(Font()->Color());
        canvas->TextRect({area.Left, y, area.Right, y + h}, x, y, line);
        if (!selection || row < from.Y || row > to.Y)
            continue;
        Integer a = row == from.Y ? from.X : 0;
        // A selection from column 2 of row 1 to column 3 of row 3 covers row 1 from 2 on, row 2
        // whole and row 3 up to 3.
        Integer b = row == to.Y ? to.X : Integer(line.size());
        Integer x1 = x + PrefixWidth(row, a);
        // A selected line break shows as a little room behind the line.
        Integer x2 = x + PrefixWidth(row, b) + (row < to.Y ? canvas->TextWidth(u" ") : 0);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
        // The rectangle is clipped to the text area, but the text still starts at x1, so the
        // highlighted letters cover the plain ones exactly even when scrolled sideways.
        TRect sel{std::max(x1, area.Left), y, std::min(x2, area.Right), y + h};
        canvas->TextRect(sel, x1, y, line.substr(size_t(a), size_t(b - a)));
    }
}
