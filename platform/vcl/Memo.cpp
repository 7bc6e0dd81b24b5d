// The multi-line edit.
#include "platform/vcl/Memo.h"

#include <algorithm>
#include <limits>

#include "platform/ole/Clipboard.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TCustomMemo)

namespace {

inline constexpr Integer MemoMargin = 1;
inline constexpr Integer LineEnd = std::numeric_limits<Integer>::max();

// Splits at CR LF, CR or LF; always at least one line.
std::vector<UnicodeString> SplitLines(const UnicodeString& AText)
{
    std::vector<UnicodeString> lines(1);
    for (size_t i = 0; i < AText.size(); ++i) {
        char16_t c = AText[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else
            lines.back() += c;
    }
    return lines;
}

bool Before(const TPoint& A, const TPoint& B) { return A.Y < B.Y || (A.Y == B.Y && A.X < B.X); }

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
    if (HandleAllocated())
        Perform(CM_RECREATEWND);
}

// --- Text and selection ------------------------------------------------------------------

TPoint TCustomMemo::ClampPos(TPoint P) const
{
    Integer count = FLines->Count();
    if (count == 0)
        return {0, 0};
    P.Y = std::clamp(P.Y, 0, count - 1);
    P.X = std::clamp(P.X, 0, Integer(FLines->Strings(P.Y).size()));
    return P;
}

void TCustomMemo::SelectionBounds(TPoint& AFrom, TPoint& ATo) const
{
    AFrom = Before(FCaret, FAnchor) ? FCaret : FAnchor;
    ATo = Before(FCaret, FAnchor) ? FAnchor : FCaret;
}

Integer TCustomMemo::TextLength() const
{
    Int64 n = 0;
    for (Integer i = 0; i < FLines->Count(); ++i)
        n += Int64(FLines->Strings(i).size()) + (i ? 2 : 0);
    return Integer(std::min<Int64>(n, LineEnd));
}

void TCustomMemo::SetCaretPos(const TPoint& Value) { MoveCaret(Value, false); }

void TCustomMemo::MoveCaret(TPoint APosition, bool AExtend)
{
    FCaret = ClampPos(APosition);
    if (!AExtend)
        FAnchor = FCaret;
    UpdateCaret();
    Invalidate();
}

UnicodeString TCustomMemo::SelText() const
{
    TPoint from, to;
    SelectionBounds(from, to);
    if (from == to)
        return {};
    if (from.Y == to.Y)
        return FLines->Strings(from.Y).substr(size_t(from.X), size_t(to.X - from.X));
    UnicodeString s = FLines->Strings(from.Y).substr(size_t(from.X));
    for (Integer row = from.Y + 1; row < to.Y; ++row)
        s += u"\r\n" + FLines->Strings(row);
    return s + u"\r\n" + FLines->Strings(to.Y).substr(0, size_t(to.X));
}

void TCustomMemo::SetSelText(const UnicodeString& Value)
{
    TPoint from, to;
    SelectionBounds(from, to);
    ReplaceRange(from, to, Value);
}

void TCustomMemo::SelectAll()
{
    FAnchor = {0, 0};
    Integer last = FLines->Count() - 1;
    FCaret = ClampPos({last < 0 ? 0 : Integer(FLines->Strings(last).size()), last});
    UpdateCaret();
    Invalidate();
}

void TCustomMemo::ReplaceRange(TPoint AFrom, TPoint ATo, const UnicodeString& AText)
{
    AFrom = ClampPos(AFrom);
    ATo = ClampPos(ATo);
    if (AFrom == ATo && AText.empty())
        return;
    UnicodeString insert = AText;
    if (FMaxLength > 0) {
        TPoint a = FAnchor, c = FCaret;
        FAnchor = AFrom;
        FCaret = ATo;
        Int64 room = Int64(FMaxLength) - TextLength() + Int64(SelText().size());
        FAnchor = a;
        FCaret = c;
        if (room <= 0 && !insert.empty())
            return;
        if (Int64(insert.size()) > room)
            insert.resize(size_t(room));
    }
    UnicodeString head, tail;
    if (FLines->Count() > 0) {
        head = FLines->Strings(AFrom.Y).substr(0, size_t(AFrom.X));
        tail = FLines->Strings(ATo.Y).substr(size_t(ATo.X));
    }
    std::vector<UnicodeString> parts = SplitLines(insert);
    TPoint caret{Integer(parts.back().size()) + (parts.size() == 1 ? AFrom.X : 0), AFrom.Y + Integer(parts.size()) - 1};
    parts.front() = head + parts.front();
    parts.back() += tail;
    FInternalChange = true;
    FLines->BeginUpdate();
    try {
        for (Integer row = ATo.Y; row >= AFrom.Y && row < FLines->Count(); --row)
            FLines->Delete(row);
        for (size_t i = 0; i < parts.size(); ++i)
            FLines->Insert(AFrom.Y + Integer(i), parts[i]);
        FAnchor = FCaret = caret;
    } catch (...) {
        FLines->EndUpdate();
        FInternalChange = false;
        throw;
    }
    FLines->EndUpdate();
    FInternalChange = false;
}

void TCustomMemo::LinesChanged(TObject*)
{
    if (!FInternalChange)
        FAnchor = FCaret = {0, 0}; // set by code: back to the start
    FCaret = ClampPos(FCaret);
    FAnchor = ClampPos(FAnchor);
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

void TCustomMemo::CopyToClipboard()
{
    if (HasSelection())
        SetClipboardText(SelText());
}

void TCustomMemo::CutToClipboard()
{
    if (FReadOnly)
        return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomMemo::PasteFromClipboard()
{
    if (!FReadOnly)
        SetSelText(ClipboardText());
}

// --- Keys --------------------------------------------------------------------------------

void TCustomMemo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS | (FWantTabs ? DLGC_WANTTAB : 0);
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
    Word key = Word(Message.WParam);
    EditKeyDown(key, KeyboardStateToShiftState());
    if (key)
        DefaultHandler(Message);
}

void TCustomMemo::EditKeyDown(Word& Key, TShiftState Shift)
{
    bool extend = Shift.Contains(ssShift);
    bool ctrl = Shift.Contains(ssCtrl);
    Integer count = FLines->Count();
    auto lineLength = [&](Integer row) { return row < count ? Integer(FLines->Strings(row).size()) : 0; };
    TPoint p = FCaret;
    switch (Key) {
    case VK_LEFT:
        if (p.X > 0)
            --p.X;
        else if (p.Y > 0)
            p = {lineLength(p.Y - 1), p.Y - 1};
        break;
    case VK_RIGHT:
        if (p.X < lineLength(p.Y))
            ++p.X;
        else if (p.Y + 1 < count)
            p = {0, p.Y + 1};
        break;
    case VK_UP: --p.Y; break;
    case VK_DOWN: ++p.Y; break;
    case VK_PRIOR: p.Y -= std::max(1, VisibleRows()); break;
    case VK_NEXT: p.Y += std::max(1, VisibleRows()); break;
    case VK_HOME: p = ctrl ? TPoint{0, 0} : TPoint{0, p.Y}; break;
    case VK_END: p = ctrl ? TPoint{LineEnd, count - 1} : TPoint{LineEnd, p.Y}; break;
    case VK_DELETE:
        if (FReadOnly)
            ;
        else if (extend)
            CutToClipboard();
        else if (HasSelection())
            ClearSelection();
        else if (p.X < lineLength(p.Y))
            ReplaceRange(p, {p.X + 1, p.Y}, u"");
        else if (p.Y + 1 < count)
            ReplaceRange(p, {0, p.Y + 1}, u"");
        Key = 0;
        return;
    case VK_INSERT:
        if (extend)
            PasteFromClipboard();
        else if (ctrl)
            CopyToClipboard();
        else
            return;
        Key = 0;
        return;
    default:
        return;
    }
    MoveCaret(p, extend);
    Key = 0;
}

void TCustomMemo::WMChar(TMessage& Message)
{
    if (DoKeyPress(Message))
        return;
    EditChar(char16_t(Message.WParam));
}

void TCustomMemo::EditChar(char16_t Key)
{
    switch (Key) {
    case 1: SelectAll(); return;
    case 3: CopyToClipboard(); return;
    case 22: PasteFromClipboard(); return;
    case 24: CutToClipboard(); return;
    }
    if (FReadOnly)
        return;
    if (Key == 8) {
        if (HasSelection())
            ClearSelection();
        else if (FCaret.X > 0)
            ReplaceRange({FCaret.X - 1, FCaret.Y}, FCaret, u"");
        else if (FCaret.Y > 0)
            ReplaceRange({Integer(FLines->Strings(FCaret.Y - 1).size()), FCaret.Y - 1}, FCaret, u"");
    } else if (Key == 13)
        SetSelText(u"\r\n");
    else if (Key == 9 ? FWantTabs : Key >= u' ')
        SetSelText(UnicodeString(1, Key));
}

// --- Mouse and focus ---------------------------------------------------------------------

TPoint TCustomMemo::PosFromPoint(Integer X, Integer Y)
{
    Canvas()->Font()->Assign(Font());
    Integer row = FTopRow + (Y - MemoMargin) / std::max(1, LineHeight());
    if (Y < MemoMargin)
        row = FTopRow - 1;
    row = std::clamp(row, 0, std::max(0, FLines->Count() - 1));
    if (FLines->Count() == 0)
        return {0, 0};
    Integer x = X - MemoMargin + FLeft;
    Integer length = Integer(FLines->Strings(row).size());
    Integer prev = 0;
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
        if (CanFocus() && !Focused())
            SetFocus();
        MoveCaret(PosFromPoint(X, Y), Shift.Contains(ssShift));
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomMemo::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (Shift.Contains(ssLeft) && MouseCapture())
        MoveCaret(PosFromPoint(X, Y), true);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomMemo::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    UpdateCaret();
    Invalidate();
}

void TCustomMemo::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    if (FCaretCreated) {
        DestroyCaret();
        FCaretCreated = false;
    }
    Invalidate();
}

void TCustomMemo::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    if (FCaretCreated) {
        DestroyCaret();
        FCaretCreated = false;
    }
    UpdateCaret();
    Invalidate();
}

void TCustomMemo::WMSize(TMessage& Message)
{
    TCustomControl::WMSize(Message);
    ScrollTo(FTopRow, FLeft);
}

// --- Scrolling -----------------------------------------------------------------------------

Integer TCustomMemo::LineHeight()
{
    Canvas()->Font()->Assign(Font());
    return std::max(1, Canvas()->TextHeight(u"Wg"));
}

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
        for (Integer i = 0; i < FLines->Count(); ++i)
            widest = std::max(widest, Canvas()->TextWidth(FLines->Strings(i)));
        info.nMax = widest;
        info.nPage = UINT(std::max(0, ClientWidth() - 2 * MemoMargin));
    }
    info.nPos = info.nTrackPos = FThumb[AKind == sbVertical];
    return info;
}

void TCustomMemo::SetScrollPos(TScrollBarKind AKind, Integer APosition) { FThumb[AKind == sbVertical] = APosition; }

void TCustomMemo::ScrollTo(Integer ATopRow, Integer ALeft)
{
    SCROLLINFO v = GetScrollInfo(sbVertical);
    SCROLLINFO h = GetScrollInfo(sbHorizontal);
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
    Integer top = std::clamp(FTopRow, FCaret.Y - rows + 1, FCaret.Y);
    Integer x = FLines->Count() ? PrefixWidth(FCaret.Y, FCaret.X) : 0;
    Integer room = std::max(1, ClientWidth() - 2 * MemoMargin);
    Integer left = std::clamp(FLeft, x - room + 1, x);
    if (top != FTopRow || left != FLeft)
        ScrollTo(top, left);
    if (!FCaretCreated) {
        CreateCaret(Handle(), 0, 1, h);
        ShowCaret(Handle());
        FCaretCreated = true;
    }
    ::SetCaretPos(MemoMargin + x - FLeft, MemoMargin + (FCaret.Y - FTopRow) * h);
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
    TPoint from, to;
    SelectionBounds(from, to);
    bool selection = Focused() && from != to;
    for (Integer row = FTopRow, y = MemoMargin; row < FLines->Count() && y < ClientHeight(); ++row, y += h) {
        const UnicodeString& line = FLines->Strings(row);
        Integer x = MemoMargin - FLeft;
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(Font()->Color());
        canvas->TextRect({area.Left, y, area.Right, y + h}, x, y, line);
        if (!selection || row < from.Y || row > to.Y)
            continue;
        Integer a = row == from.Y ? from.X : 0;
        Integer b = row == to.Y ? to.X : Integer(line.size());
        Integer x1 = x + PrefixWidth(row, a);
        // A selected line break shows as a little room behind the line.
        Integer x2 = x + PrefixWidth(row, b) + (row < to.Y ? canvas->TextWidth(u" ") : 0);
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clHighlight);
        canvas->Font()->SetColor(clHighlightText);
        TRect sel{std::max(x1, area.Left), y, std::min(x2, area.Right), y + h};
        canvas->TextRect(sel, x1, y, line.substr(size_t(a), size_t(b - a)));
    }
}
