// The single-line edit.
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

#include "platform/ole/Clipboard.h"
#include "platform/ole/GlobalMemory.h"
#include "platform/win/Cursors.h"
#include "platform/win/Input.h"

IMPLEMENT_CLASS(TCustomEdit)

namespace {

inline constexpr Integer EditMargin = 1;

bool IsWordChar(char16_t C) { return C == u'_' || !(C <= u' ' || (C < 128 && std::ispunct(int(C)))); }

} // namespace

TCustomEdit::TCustomEdit(TComponent* AOwner) : TCustomControl(AOwner)
{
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
    if (HandleAllocated())
        Perform(CM_RECREATEWND);
}

void TCustomEdit::SetPasswordChar(char16_t Value)
{
    if (FPasswordChar != Value) {
        FPasswordChar = Value;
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

Integer TCustomEdit::SelStart() const { return std::min(FAnchor, FCaret); }

Integer TCustomEdit::SelLength() const { return std::abs(FCaret - FAnchor); }

void TCustomEdit::SetSelStart(Integer Value)
{
    Integer p = std::clamp(Value, 0, Integer(Text().size()));
    FAnchor = FCaret = p;
    UpdateCaret();
}

void TCustomEdit::SetSelLength(Integer Value)
{
    Integer start = SelStart();
    Integer len = Integer(Text().size());
    FAnchor = start;
    FCaret = Value < 0 ? start : Integer(std::min<Int64>(Int64(start) + Value, len));
    UpdateCaret();
}

UnicodeString TCustomEdit::SelText() const { return Text().substr(size_t(SelStart()), size_t(SelLength())); }

void TCustomEdit::SetSelText(const UnicodeString& Value) { ReplaceText(SelStart(), SelLength(), Value); }

void TCustomEdit::SelectAll()
{
    FAnchor = 0;
    FCaret = Integer(Text().size());
    UpdateCaret();
}

void TCustomEdit::MoveCaret(Integer APosition, bool AExtend)
{
    FCaret = std::clamp(APosition, 0, Integer(Text().size()));
    if (!AExtend)
        FAnchor = FCaret;
    UpdateCaret();
}

bool TCustomEdit::ReplaceText(Integer AStart, Integer ALength, const UnicodeString& AText)
{
    const UnicodeString& old = Text();
    UnicodeString insert = AText;
    // One line: a line break ends what is taken.
    if (size_t eol = insert.find_first_of(u"\r\n"); eol != UnicodeString::npos)
        insert.resize(eol);
    if (FMaxLength > 0) {
        Int64 room = Int64(FMaxLength) - Int64(old.size()) + ALength;
        if (room <= 0 && !insert.empty())
            return false;
        if (Int64(insert.size()) > room)
            insert.resize(size_t(room));
    }
    UnicodeString value = old.substr(0, size_t(AStart)) + insert + old.substr(size_t(AStart + ALength));
    if (value == old)
        return true;
    FUndoText = old;
    FUndoCaret = FCaret;
    FCanUndo = true;
    FAnchor = FCaret = AStart + Integer(insert.size());
    FInternalChange = true;
    try {
        SetText(value);
    } catch (...) {
        FInternalChange = false;
        throw;
    }
    FInternalChange = false;
    UpdateCaret();
    return true;
}

void TCustomEdit::Undo()
{
    if (!FCanUndo)
        return;
    // Undoing twice redoes, as one step of undo does.
    UnicodeString text = FUndoText;
    Integer caret = FUndoCaret;
    FUndoText = Text();
    FUndoCaret = FCaret;
    FInternalChange = true;
    SetText(text);
    FInternalChange = false;
    FAnchor = FCaret = std::min(caret, Integer(Text().size()));
    UpdateCaret();
}

void TCustomEdit::CopyToClipboard()
{
    // A password is never put on the clipboard.
    if (SelLength() > 0 && !FPasswordChar)
        SetClipboardText(SelText());
}

void TCustomEdit::CutToClipboard()
{
    if (FReadOnly || FPasswordChar)
        return;
    CopyToClipboard();
    ClearSelection();
}

void TCustomEdit::PasteFromClipboard()
{
    if (!FReadOnly)
        SetSelText(ClipboardText());
}

void TCustomEdit::Change()
{
    if (FOnChange)
        FOnChange(this);
}

void TCustomEdit::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    if (!FInternalChange) {
        // Set by code: the caret goes to the start, nothing to undo.
        FAnchor = FCaret = 0;
        FCanUndo = false;
        FScrollX = 0;
    }
    Invalidate();
    UpdateCaret();
    Change();
}

void TCustomEdit::CMFontChanged(TMessage& Message)
{
    TCustomControl::CMFontChanged(Message);
    if (FCaretCreated && Focused()) {
        DestroyCaret();
        FCaretCreated = false;
        UpdateCaret();
    }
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

void TCustomEdit::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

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
    const UnicodeString& text = Text();
    bool extend = Shift.Contains(ssShift);
    bool word = Shift.Contains(ssCtrl);
    Integer len = Integer(text.size());
    auto wordLeft = [&](Integer p) {
        while (p > 0 && !IsWordChar(text[size_t(p - 1)]))
            --p;
        while (p > 0 && IsWordChar(text[size_t(p - 1)]))
            --p;
        return p;
    };
    auto wordRight = [&](Integer p) {
        while (p < len && IsWordChar(text[size_t(p)]))
            ++p;
        while (p < len && !IsWordChar(text[size_t(p)]))
            ++p;
        return p;
    };
    switch (Key) {
    case VK_LEFT:
        if (!extend && SelLength() > 0 && !word)
            MoveCaret(SelStart(), false);
        else
            MoveCaret(word ? wordLeft(FCaret) : FCaret - 1, extend);
        break;
    case VK_RIGHT:
        if (!extend && SelLength() > 0 && !word)
            MoveCaret(SelStart() + SelLength(), false);
        else
            MoveCaret(word ? wordRight(FCaret) : FCaret + 1, extend);
        break;
    case VK_HOME:
        MoveCaret(0, extend);
        break;
    case VK_END:
        MoveCaret(len, extend);
        break;
    case VK_DELETE:
        if (FReadOnly)
            break;
        if (extend)
            CutToClipboard();
        else if (SelLength() > 0)
            ClearSelection();
        else if (FCaret < len)
            ReplaceText(FCaret, 1, u"");
        break;
    case VK_INSERT:
        if (extend)
            PasteFromClipboard();
        else if (word)
            CopyToClipboard();
        else
            return;
        break;
    default:
        return;
    }
    Key = 0;
}

void TCustomEdit::WMChar(TMessage& Message)
{
    if (DoKeyPress(Message))
        return;
    EditChar(char16_t(Message.WParam));
}

void TCustomEdit::EditChar(char16_t Key)
{
    switch (Key) {
    case 0:
        return;
    case 1: // Ctrl+A
        SelectAll();
        return;
    case 3: // Ctrl+C
        CopyToClipboard();
        return;
    case 22: // Ctrl+V
        PasteFromClipboard();
        return;
    case 24: // Ctrl+X
        CutToClipboard();
        return;
    case 26: // Ctrl+Z
        Undo();
        return;
    case 8:
        if (FReadOnly)
            return;
        if (SelLength() > 0)
            ClearSelection();
        else if (FCaret > 0)
            ReplaceText(FCaret - 1, 1, u"");
        return;
    default:
        if (Key < u' ' || FReadOnly)
            return;
        SetSelText(UnicodeString(1, Key));
    }
}

// --- Mouse and focus -------------------------------------------------------------------

void TCustomEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        MoveCaret(CharFromX(X), Shift.Contains(ssShift));
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomEdit::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    if (Shift.Contains(ssLeft) && MouseCapture())
        MoveCaret(CharFromX(X), true);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomEdit::DblClick()
{
    SelectAll();
    TCustomControl::DblClick();
}

void TCustomEdit::WMSetFocus(TMessage& Message)
{
    TCustomControl::WMSetFocus(Message);
    if (FAutoSelect && !MouseCapture() && !(GetKeyState(VK_LBUTTON) < 0))
        SelectAll();
    UpdateCaret();
    Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& Message)
{
    TCustomControl::WMKillFocus(Message);
    if (FCaretCreated) {
        DestroyCaret();
        FCaretCreated = false;
    }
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

Integer TCustomEdit::PrefixWidth(const UnicodeString& AShown, Integer ACount)
{
    return ACount <= 0 ? 0 : Canvas()->TextWidth(AShown.substr(0, size_t(ACount)));
}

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
    Integer caretX = PrefixWidth(AShown, FCaret);
    if (caretX - FScrollX > room - 1)
        FScrollX = caretX - room + 1;
    if (caretX < FScrollX)
        FScrollX = caretX;
    FScrollX = std::clamp(FScrollX, 0, std::max(0, width - room + 1));
    return area.Left - FScrollX;
}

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

void TCustomEdit::UpdateCaret()
{
    if (!HandleAllocated() || !Focused())
        return;
    Canvas()->Font()->Assign(Font());
    Integer h = Canvas()->TextHeight(u"Wg");
    if (!FCaretCreated) {
        CreateCaret(Handle(), 0, 1, h);
        ShowCaret(Handle());
        FCaretCreated = true;
    }
    UnicodeString shown = DisplayText();
    Integer left = TextLeft(shown);
    SetCaretPos(left + PrefixWidth(shown, FCaret), (ClientHeight() - h) / 2);
    Invalidate();
}
