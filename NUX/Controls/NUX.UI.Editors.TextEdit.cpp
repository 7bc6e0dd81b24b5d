// The text edit and its inner masked edit.
#include <algorithm>
#include <limits>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "NUX/Controls/NUX.UI.Editors.h"
#include "NUX/Graphics/NUX.Graphics.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/Input.h"

// Implements text editing with two controls: an outer edit that keeps the text in FText and an
// inner masked edit, its child, that takes the typing. Typed text comes back through
// InnerEditorChanged; text set by code goes through SetText, which turns it into a value by the
// input mask and back. Settings flow from the outer fields through UpdateInnerEditorParams, under
// a lock that keeps the resulting inner changes from being reported. The inner edit passes keys,
// mouse events and some messages to the outer one. Where no inner edit exists, Paint draws the
// text itself.
IMPLEMENT_CLASS(TNUXInnerEdit, [](TClassBuilder<TNUXInnerEdit>& c) { c.Implements<INUXInnerControl>(); })
IMPLEMENT_CLASS(TNUXCustomTextEdit, [](TClassBuilder<TNUXCustomTextEdit>& c) {
    c.Property(u"Color").Default(clWindow);
    c.Property(u"OnChange", &TNUXCustomTextEdit::OnChange, &TNUXCustomTextEdit::SetOnChange);
    c.Implements<INUXInplaceControl>();
})

namespace {

// Set while CreateInplace constructs, so that construction already knows.
thread_local bool CreatingInplace = false;

// A signed 32-bit decimal integer, nothing else.
bool TryParseDecimal(const UnicodeString& AText, Integer& AValue)
{
    size_t i = 0;
    bool negative = false;
    if (i < AText.size() && (AText[i] == u'-' || AText[i] == u'+'))
        negative = AText[i++] == u'-';
    // An empty text or a lone sign is no number. AValue is written only on success.
    if (i == AText.size())
        return false;
    Int64 v = 0;
    for (; i < AText.size(); ++i) {
        if (AText[i] < u'0' || AText[i] > u'9')
            return false;
        v = v * 10 + (AText[i] - u'0');
        // The limit is tested after each digit, so v stays far inside 64 bits however long the
        // text is. "2147483648" fails, while "-2147483648" passes because the negative side
        // reaches one further.
        if (v > Int64(2147483647) + (negative ? 1 : 0))
            return false;
    }
    AValue = Integer(negative ? -v : v);
    return true;
}

} // namespace

const TFormatSettings& NUXEditDateTimeSettings()
{
    // Built once, on first use. The fixed patterns and separators make date text read back the
    // same way whatever the user's regional settings are.
    static const TFormatSettings settings = [] {
        TFormatSettings s = InvariantFormatSettings();
        s.LongTimeFormat = u"hh:mm:ss";
        s.ShortDateFormat = u"yyyy.MM.dd";
        s.TimeSeparator = u':';
        s.DateSeparator = u'.';
        return s;
    }();
    return settings;
}

// --- Inner edit ---------------------------------------------------------------------------

TNUXInnerEdit::TNUXInnerEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner)
{
    SetBorderStyleNone(true);
    SetAutoSelect(true);
}

// Null while there is no parent or the parent is not an edit, so callers test the result.
TNUXCustomEdit* TNUXInnerEdit::Outer() const { return dynamic_cast<TNUXCustomEdit*>(Parent()); }

void TNUXInnerEdit::SetInputMask(TNUXEditInputMask AMask)
{
    if (FInputMask == AMask)
        return;
    FInputMask = AMask;
    if (AMask == eimDateAndTime) {
        UnicodeString mask = NUXEditDateTimeFormat;
        // Letters of the format become required digits and separators stay, so "yyyy.MM" gives
        // "0000.00". The 1 in the suffix keeps the separators in Text, where TextToValue needs
        // them for parsing.
        for (char16_t& c : mask)
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
                c = u'0';
        SetEditMask(mask + u";1;_");
        SetHint(NUXEditDateTimeFormat);
    } else {
        SetEditMask(u"");
        SetHint(u"");
    }
}

void TNUXInnerEdit::SetAutoSize(bool AValue)
{
    if (FAutoSize != AValue) {
        FAutoSize = AValue;
        SetBounds(Left(), Top(), Width(), Height());
    }
}

void TNUXInnerEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight)
{
    // With auto size on, the height passed in is ignored and the font decides. SetAutoSize and
    // CMFontChanged rely on this when they pass the current bounds back in.
    if (FAutoSize)
        AHeight = MeasureFontTextHeight(Font());
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TNUXInnerEdit::CMFontChanged(TMessage& Message)
{
    TCustomMaskEdit::CMFontChanged(Message);
    if (FAutoSize)
        SetBounds(Left(), Top(), Width(), Height());
}

bool TNUXInnerEdit::IsValidText(const UnicodeString& ACandidate)
{
    // A sign alone does not parse, but it must be let in or no signed number could be typed from
    // the start. Until digits follow, TextToValue reads it as 0 under the integer mask.
    if (ACandidate == u"-" || ACandidate == u"+")
        return true;
    switch (FInputMask) {
    case eimInteger: {
        Integer v;
        return TryParseDecimal(ACandidate, v);
    }
    case eimFloat: {
        Extended v;
        return TryStrToFloat(ACandidate, v, DefaultFormatSettings()) ||
               TryStrToFloat(ACandidate, v, InvariantFormatSettings());
    }
    default:
        return true;
    }
}

// Deletes from the caret to a word boundary, left for -1 and right for +1. Positions count from 1,
// so the caret value a is also the number of characters before it. In "foo bar" with the caret at
// 7, going left stops on the space at 4 and leaves "foo "; from 0 going right it also stops at 4
// and leaves "bar".
void TNUXInnerEdit::DeleteWord(Integer ADirection)
{
    UnicodeString text = Text();
    Integer len = Integer(text.size());
    Integer a = SelStart();
    auto valid = [&](Integer c) { return c >= 1 && c <= len; };
    auto at = [&](Integer c) { return text[size_t(c - 1)]; };
    Integer c = a + ADirection;
    while (valid(c) && IsWordDelimiter(at(c)))
        c += ADirection;
    while (valid(c) && !IsWordDelimiter(at(c)))
        c += ADirection;
    // The scan can stop one or two places outside the text; clamping turns a deletion at either
    // end into one of zero length.
    Integer m = std::clamp(std::min(a, c), 0, len);
    Integer from = std::clamp(std::max(a, c), 0, len);
    UnicodeString value = text.substr(0, size_t(m)) + text.substr(size_t(from));
    ReplaceText(0, len, value);
    MoveCaret(m, false);
}

void TNUXInnerEdit::EditChar(char16_t Key)
{
    // Input masks other than text take only what still parses.
    if (!IsMasked() && FInputMask != eimText && Key >= u' ') {
        const UnicodeString& text = Text();
        // The text as it would be after the key replaced the selection: "12" with the 2 selected
        // and key 5 is tested as "15". Control characters such as Backspace skip the test.
        UnicodeString candidate = text.substr(0, size_t(SelStart())) + Key +
                                  text.substr(size_t(SelStart() + SelLength()));
        if (!IsValidText(candidate))
            return;
    }
    TCustomMaskEdit::EditChar(Key);
}

void TNUXInnerEdit::KeyPress(char16_t& Key)
{
    TCustomMaskEdit::KeyPress(Key);
    // Ctrl+Backspace arrives as character 127. It is used up here, or it would go on as a typed
    // character.
    if (Key == 127) {
        DeleteWord(-1);
        Key = 0;
    } else if (Key == 13 || Key == 27)
        Key = 0;
    if (TNUXCustomEdit* outer = Outer())
        outer->KeyPress(Key);
}

void TNUXInnerEdit::KeyDown(Word& Key, TShiftState Shift)
{
    TCustomMaskEdit::KeyDown(Key, Shift);
    // The outer edit sees the key before the word deletion below and can stop that by setting Key
    // to 0.
    if (TNUXCustomEdit* outer = Outer(); outer && Key)
        outer->KeyDown(Key, Shift);
    if (Key == VK_DELETE && ShiftStateEquals({ssCtrl}, Shift)) {
        DeleteWord(+1);
        Key = 0;
    }
}

void TNUXInnerEdit::KeyUp(Word& Key, TShiftState Shift)
{
    TCustomMaskEdit::KeyUp(Key, Shift);
    if (TNUXCustomEdit* outer = Outer(); outer && Key)
        outer->KeyUp(Key, Shift);
}

void TNUXInnerEdit::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomMaskEdit::MouseDown(Button, Shift, X, Y);
    // Adding Left and Top turns inner coordinates into outer ones: a click at 10,5 in an editor
    // placed at 4,3 is reported as 14,8.
    if (TNUXCustomEdit* outer = Outer())
        outer->MouseDown(Button, Shift, X + Left(), Y + Top());
}

void TNUXInnerEdit::MouseMove(TShiftState Shift, Integer X, Integer Y)
{
    TCustomMaskEdit::MouseMove(Shift, X, Y);
    if (TNUXCustomEdit* outer = Outer())
        outer->MouseMove(Shift, X + Left(), Y + Top());
}

void TNUXInnerEdit::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y)
{
    TCustomMaskEdit::MouseUp(Button, Shift, X, Y);
    if (TNUXCustomEdit* outer = Outer())
        outer->MouseUp(Button, Shift, X + Left(), Y + Top());
}

void TNUXInnerEdit::Dispatch(TMessage& Message)
{
    TNUXCustomEdit* outer = Outer();
    switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
        // The outer edit answers first, so an in-place editor or a search edit can claim a key
        // although the inner edit has the focus. Only a zero answer leaves the decision to the
        // mask edit.
        Message.Result = outer ? outer->Perform(CM_WANTSPECIALKEY, Message.WParam, Message.LParam) : 0;
        if (!Message.Result)
            TCustomMaskEdit::Dispatch(Message);
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TCustomMaskEdit::Dispatch(Message);
        if (outer)
            outer->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
    case WM_CONTEXTMENU:
        // A menu opened on an unfocused edit first takes the focus and selects everything, so its
        // commands have a text to work on.
        if (!Focused() && CanFocus()) {
            SetFocus();
            SelectAll();
        }
        if (outer) {
            // The outer handle replaces the inner one, so the message names the window that now
            // handles it.
            outer->Perform(WM_CONTEXTMENU, WPARAM(outer->Handle()), Message.LParam);
            return;
        }
        break;
    }
    TCustomMaskEdit::Dispatch(Message);
}

// --- Text edit ------------------------------------------------------------------------------

TNUXCustomTextEdit::TNUXCustomTextEdit(TComponent* AOwner) : TNUXCustomEdit(AOwner), FInplace(CreatingInplace)
{
    SetParentColor(false);
    SetColor(clWindow);
}

TNUXCustomTextEdit* TNUXCustomTextEdit::CreateInplace(TClass AClass, const TNUXInplaceInfo& AParams)
{
    // This check is what makes the static_cast below valid.
    if (!AClass->InheritsFrom(TNUXCustomTextEdit::StaticClass()))
        throw EInvalidCast(SInvalidCast);
    // The constructor copies this flag into FInplace, because SetDefaultSize runs during
    // construction, before InitializeInplace. It must be cleared on failure too, or the next
    // ordinary edit on this thread would start as an in-place one.
    CreatingInplace = true;
    TObject* object;
    try {
        object = AClass->Construct(nullptr);
    } catch (...) {
        CreatingInplace = false;
        throw;
    }
    CreatingInplace = false;
    auto* edit = static_cast<TNUXCustomTextEdit*>(object);
    try {
        edit->InitializeInplace(AParams);
    } catch (...) {
        // The edit was constructed without an owner, so after a failed set-up it has to be freed
        // here.
        Free(edit);
        throw;
    }
    return edit;
}

void TNUXCustomTextEdit::InitializeInplace(const TNUXInplaceInfo& AParams)
{
    FInplace = true;
    // Borders and auto height go off before SetBounds below; with auto height on, the height of
    // the given bounds would be replaced by one taken from the font.
    SetBorders(false);
    SetAutoHeight(false);
    SetOnKeyDown(AParams.OnKeyDown);
    // Leaving the editor applies the value.
    SetOnExit(AParams.OnApply);
    SetParent(AParams.Parent);
    TRect r = AParams.Bounds;
    // Two pixels to the left make up for the inset in the base GetInnerEditorBounds: for text at
    // 20 the edit starts at 18 and its inner editor at 20.
    r.Left = AParams.TextBounds.Left - 2;
    SetBounds(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

void TNUXCustomTextEdit::InplaceSetFocus()
{
    SetFocus();
    SelectAll();
}

void TNUXCustomTextEdit::SetDefaultSize()
{
    if (!FInplace)
        TNUXCustomEdit::SetDefaultSize();
}

void TNUXCustomTextEdit::Localize(const UnicodeString& ASection)
{
    TNUXCustomEdit::Localize(ASection);
    SetTextHint(ReadLocalizedString(ASection, u"th", FTextHint));
}

// Text that does not parse yields 0 instead of an error, and so does an empty text under the
// integer mask. The value is an Integer, a Double or, in the default case, the text itself.
void TNUXCustomTextEdit::TextToValue(const UnicodeString& AText, Variant& AValue)
{
    switch (FInputMask) {
    case eimInteger: {
        Integer v = 0;
        if (!TryParseDecimal(AText, v))
            v = 0;
        AValue = v;
        break;
    }
    case eimFloat: {
        Extended v = 0;
        if (!TryStrToFloat(AText, v, DefaultFormatSettings()))
            v = 0;
        AValue = Double(v);
        break;
    }
    case eimDateAndTime: {
        TDateTime v = 0;
        if (!TryStrToDateTime(AText, v, NUXEditDateTimeSettings()))
            v = 0;
        AValue = Double(v);
        break;
    }
    default:
        AValue = AText;
    }
}

void TNUXCustomTextEdit::ValueToText(const Variant& AValue, UnicodeString& AText)
{
    if (FInputMask == eimDateAndTime)
        AText = FormatDateTime(NUXEditDateTimeFormat, AValue.AsDouble(), NUXEditDateTimeSettings());
    else
        AText = AValue.AsString(DefaultFormatSettings());
}

void TNUXCustomTextEdit::SetText(const UnicodeString& AValue)
{
    if (AValue == FText)
        return;
    // The round trip through a value brings the text into standard form. Under the integer mask
    // "007" becomes "7" and "abc" becomes "0".
    Variant v;
    TextToValue(AValue, v);
    UnicodeString text;
    ValueToText(v, text);
    // Compared again after the conversion: setting "007" over "7" changes nothing and reports
    // nothing. The inner editor is updated before Changed, so a handler finds both controls with
    // the same text.
    if (text != FText) {
        SetTextCore(text);
        UpdateInnerEditor();
        Changed();
    }
}

Variant TNUXCustomTextEdit::GetValue()
{
    Variant v;
    TextToValue(FText, v);
    return v;
}

void TNUXCustomTextEdit::SetValue(const Variant& AValue)
{
    UnicodeString text;
    ValueToText(AValue, text);
    SetText(text);
}

void TNUXCustomTextEdit::SetInputMask(TNUXEditInputMask AValue)
{
    if (FInputMask != AValue) {
        // FText is not converted here; GetValue reads the old text by the new mask from now on.
        FInputMask = AValue;
        UpdateInnerEditor();
    }
}

void TNUXCustomTextEdit::SetMaxLength(Integer AValue)
{
    if (FMaxLength != AValue) {
        FMaxLength = AValue;
        UpdateInnerEditor();
    }
}

void TNUXCustomTextEdit::SetPasswordChar(bool AValue)
{
    if (FPasswordChar != AValue) {
        FPasswordChar = AValue;
        UpdateInnerEditor();
        Invalidate();
    }
}

void TNUXCustomTextEdit::SetReadOnly(bool AValue)
{
    if (FReadOnly != AValue) {
        FReadOnly = AValue;
        UpdateInnerEditor();
    }
}

void TNUXCustomTextEdit::SetTextHint(const UnicodeString& AValue)
{
    if (FTextHint != AValue) {
        FTextHint = AValue;
        UpdateInnerEditor();
        Invalidate();
    }
}

Integer TNUXCustomTextEdit::SelStart() { return InnerEdit() ? InnerEdit()->SelStart() : 0; }

Integer TNUXCustomTextEdit::SelLength() { return InnerEdit() ? InnerEdit()->SelLength() : 0; }

UnicodeString TNUXCustomTextEdit::SelText() { return InnerEdit() ? InnerEdit()->SelText() : UnicodeString(); }

void TNUXCustomTextEdit::SetSelStart(Integer AValue)
{
    // Creating the window also creates the inner editor, so a selection can be set before the edit
    // is shown. At design time there is still no inner editor and the call does nothing.
    HandleNeeded();
    if (InnerEdit())
        InnerEdit()->SetSelStart(AValue);
}

void TNUXCustomTextEdit::SetSelLength(Integer AValue)
{
    HandleNeeded();
    if (InnerEdit())
        InnerEdit()->SetSelLength(AValue);
}

void TNUXCustomTextEdit::SetSelText(const UnicodeString& AValue)
{
    HandleNeeded();
    if (InnerEdit())
        InnerEdit()->SetSelText(AValue);
}

void TNUXCustomTextEdit::SelectAll()
{
    SetSelStart(0);
    // The largest Integer means "to the end", whatever the length of the text.
    SetSelLength(std::numeric_limits<Integer>::max());
}

bool TNUXCustomTextEdit::CanCreateInnerEditor() { return !ComponentState().Contains(csDesigning); }

TWinControl* TNUXCustomTextEdit::CreateInnerEditor()
{
    auto* editor = New<TNUXInnerEdit>(this);
    editor->SetOnChange(TNotifyEvent(this, &TNUXCustomTextEdit::InnerEditorChanged));
    return editor;
}

void TNUXCustomTextEdit::UpdateInnerEditorParams()
{
    // Setting the inner text can fire its OnChange. Without the lock, InnerEditorChanged would
    // call back into this method and report a change the user did not make. A counter rather than
    // a flag allows nested calls.
    ++FTextChangeLockCount;
    try {
        TNUXCustomEdit::UpdateInnerEditorParams();
        TNUXInnerEdit* editor = InnerEdit();
        editor->SetPasswordChar(FPasswordChar ? u'x' : 0);
        // Mask and length limit are set before the text, so the text arrives under the rules it
        // has to follow.
        editor->SetInputMask(FInputMask);
        editor->SetMaxLength(FMaxLength);
        editor->SetReadOnly(FReadOnly);
        editor->SetText(FText);
        editor->SetTextHint(FTextHint);
    } catch (...) {
        --FTextChangeLockCount;
        throw;
    }
    --FTextChangeLockCount;
}

void TNUXCustomTextEdit::InnerEditorChanged(TObject*)
{
    if (FTextChangeLockCount > 0)
        return;
    // Typed text is stored as it is, not through SetText; otherwise a half-typed "-" would turn
    // into "0" under the user's hands.
    SetTextCore(InnerEdit()->Text());
    UpdateInnerEditor();
    Changed();
}

void TNUXCustomTextEdit::CalculateContent(const TRect& R)
{
    FFocusRect = R;
    Integer d = ScaleFactor()->Apply(2);
    FTextRect = {R.Left + d, R.Top + d, R.Right - d, R.Bottom - d};
    UpdateInnerEditor();
}

// Changes made while loading are not reported, so a loaded text is reported here, after the base
// has ended the loading state.
void TNUXCustomTextEdit::Loaded()
{
    TNUXCustomEdit::Loaded();
    if (!FText.empty())
        Changed();
}

void TNUXCustomTextEdit::Paint()
{
    TNUXCustomEdit::Paint();
    if (FEditor)
        return;
    TCanvas* canvas = Canvas();
    AssignTextDrawParams(canvas);
    bool focused = Focused();
    // A focused empty edit takes this branch and draws nothing, so the hint shows only without
    // focus. Password text is drawn as one x per character, the same sign the inner editor uses.
    if (focused || !FText.empty()) {
        UnicodeString shown = FPasswordChar ? UnicodeString(FText.size(), u'x') : FText;
        DrawSingleLineText(canvas->Handle(), shown, FTextRect, taLeftJustify, taVerticalCenter, false);
    } else {
        canvas->Font()->SetColor(clGrayText);
        DrawSingleLineText(canvas->Handle(), FTextHint, FTextRect, taLeftJustify, taVerticalCenter, false);
    }
    if (focused && !ComponentState().Contains(csDesigning))
        DrawDottedFrame(canvas->Handle(), FFocusRect, canvas->Font()->Color());
}

void TNUXCustomTextEdit::Dispatch(TMessage& Message)
{
    // An in-place editor keeps arrows, Enter and Esc from the dialog keys.
    if (Message.Msg == CM_WANTSPECIALKEY && FInplace) {
        Message.Result = 1;
        return;
    }
    TNUXCustomEdit::Dispatch(Message);
}

void TNUXCustomTextEdit::WMSetFocus(TMessage& Message)
{
    TNUXCustomEdit::WMSetFocus(Message);
    if (TNUXInnerEdit* editor = InnerEdit(); editor && editor->CanFocus()) {
        // Taking the focus can select the whole text, since the inner edit has AutoSelect on. A
        // selection that existed before is put back; a bare caret position is not.
        Integer start = editor->SelStart();
        Integer length = editor->SelLength();
        editor->SetFocus();
        if (length > 0) {
            editor->SetSelStart(start);
            editor->SetSelLength(length);
        }
    }
    Invalidate();
}

void TNUXCustomTextEdit::WMKillFocus(TMessage& Message)
{
    TNUXCustomEdit::WMKillFocus(Message);
    Invalidate();
}
