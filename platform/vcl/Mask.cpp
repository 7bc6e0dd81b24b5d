// The masked edit.
#include "platform/vcl/Mask.h"

#include "platform/win/Input.h"

// Holds an edit's text to the shape its mask gives. SetEditMask parses the mask into slots, and
// Shape fits a text to them with exactly one character per slot, which lets the editing methods
// use a text position as a slot index. Text set from outside passes through Shape in
// CMTextChanged, while typing and deleting overwrite positions in place and leave the length
// alone. Without slots the handlers fall through to the plain edit.
IMPLEMENT_CLASS(TCustomMaskEdit)

namespace {

bool IsMaskChar(char16_t C) { return UnicodeString(u"09LlAaCc").find(C) != UnicodeString::npos; }

// Every code unit from 0xC0 up passes as a letter; no Unicode table is consulted.
bool IsLetter(char16_t C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || C >= 0xC0; }

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }

} // namespace

void TCustomMaskEdit::SetEditMask(const UnicodeString& Value)
{
    if (FEditMask == Value)
        return;
    FEditMask = Value;
    FSlots.clear();
    FBlank = u'_';
    // "shape;save literals;blank".
    UnicodeString shape = Value;
    // For "00/00;1;*" the shape is "00/00" and the blank is '*'. An empty or absent third field
    // leaves '_'.
    if (size_t semi = Value.find(u';'); semi != UnicodeString::npos) {
        shape = Value.substr(0, semi);
        size_t second = Value.find(u';', semi + 1);
        if (second != UnicodeString::npos && second + 1 < Value.size())
            FBlank = Value[second + 1];
    }
    for (size_t i = 0; i < shape.size(); ++i) {
        char16_t c = shape[i];
        // A backslash at the very end has nothing to protect and becomes a literal itself.
        if (c == u'\\' && i + 1 < shape.size())
            FSlots.push_back({0, shape[++i]});
        else if (IsMaskChar(c))
            FSlots.push_back({c, 0});
        else
            FSlots.push_back({0, c});
    }
    SetText(Shape(Text()));
    Invalidate();
}

bool TCustomMaskEdit::Accepts(const TSlot& ASlot, char16_t C) const
{
    switch (ASlot.Kind) {
    case u'0':
    case u'9':
        return IsDigit(C);
    case u'L':
    case u'l':
        return IsLetter(C);
    case u'A':
    case u'a':
        return IsLetter(C) || IsDigit(C);
    default:
        return C >= u' ';
    }
}

// With mask "00/00", "1234" and "12/34" both give "12/34": a literal uses up a source character
// only if it matches. A rejected character is used up too and leaves a blank, so "1x" gives
// "1_/__".
UnicodeString TCustomMaskEdit::Shape(const UnicodeString& AText) const
{
    if (FSlots.empty())
        return AText;
    UnicodeString result(FSlots.size(), u' ');
    size_t src = 0;
    for (size_t i = 0; i < FSlots.size(); ++i) {
        const TSlot& slot = FSlots[i];
        if (!slot.Kind) {
            result[i] = slot.Literal;
            if (src < AText.size() && AText[src] == slot.Literal)
                ++src;
            continue;
        }
        result[i] = FBlank;
        if (src < AText.size()) {
            char16_t c = AText[src++];
            if (Accepts(slot, c))
                result[i] = c;
        }
    }
    return result;
}

void TCustomMaskEdit::CMTextChanged(TMessage& Message)
{
    // Text set from outside is fitted to the mask first (which changes it again).
    if (!FSlots.empty() && !FShaping) {
        UnicodeString shaped = Shape(Text());
        if (shaped != Text()) {
            // The nested change message sees the flag and goes straight to the inherited handler;
            // the outer one returns, so the change is passed on once.
            FShaping = true;
            SetText(shaped);
            FShaping = false;
            return;
        }
    }
    TCustomEdit::CMTextChanged(Message);
}

void TCustomMaskEdit::BlankRange(Integer AStart, Integer AEnd)
{
    UnicodeString text = Text();
    for (Integer i = std::max(AStart, 0); i < AEnd && i < Integer(FSlots.size()); ++i)
        if (FSlots[size_t(i)].Kind)
            text[size_t(i)] = FBlank;
    Integer caret = std::max(AStart, 0);
    ReplaceText(0, Integer(Text().size()), text);
    // The caret ends at the start of the range even when only literals were there, so Backspace
    // can step back over them.
    MoveCaret(caret, false);
}

void TCustomMaskEdit::EditKeyDown(Word& Key, TShiftState Shift)
{
    if (FSlots.empty() || Key != VK_DELETE || ReadOnly()) {
        TCustomEdit::EditKeyDown(Key, Shift);
        return;
    }
    Integer start = SelStart();
    BlankRange(start, SelLength() > 0 ? start + SelLength() : start + 1);
    Key = 0;
}

void TCustomMaskEdit::EditChar(char16_t Key)
{
    if (FSlots.empty() || ReadOnly() || (Key < u' ' && Key != 8)) {
        TCustomEdit::EditChar(Key);
        return;
    }
    if (Key == 8) {
        Integer start = SelStart();
        if (SelLength() > 0)
            BlankRange(start, start + SelLength());
        else if (start > 0)
            BlankRange(start - 1, start);
        return;
    }
    Integer p = SelStart();
    if (SelLength() > 0)
        BlankRange(p, p + SelLength());
    // Mask "00/00", text "12/__", caret 2: typing 5 skips the slash, writes at 3 and leaves the
    // caret at 4.
    while (p < Integer(FSlots.size()) && !FSlots[size_t(p)].Kind)
        ++p;
    if (p >= Integer(FSlots.size()) || !Accepts(FSlots[size_t(p)], Key))
        return;
    UnicodeString text = Text();
    text[size_t(p)] = Key;
    ReplaceText(0, Integer(text.size()), text);
    ++p;
    while (p < Integer(FSlots.size()) && !FSlots[size_t(p)].Kind)
        ++p;
    MoveCaret(p, false);
}
