#pragma once
// The masked edit: a single-line edit whose EditMask fixes the text's shape.
// Mask characters: 0 digit, 9 digit or blank, L letter, l letter or blank,
// A letter or digit, a letter, digit or blank, C any character, c any or
// blank, \ the next character is a literal; anything else is a literal. The
// mask's second field ("1") keeps literals in Text; the third is the blank
// character. Typing overwrites the next free position; literals are skipped.
#include <vector>

#include "platform/vcl/StdCtrls.h"

class TCustomMaskEdit : public TCustomEdit {
    DECLARE_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    using TCustomEdit::TCustomEdit;

    const UnicodeString& EditMask() const { return FEditMask; }
    // The text is reshaped to the new mask.
    void SetEditMask(const UnicodeString& Value);
    bool IsMasked() const { return !FSlots.empty(); }

protected:
    void EditKeyDown(Word& Key, TShiftState Shift) override;
    void EditChar(char16_t Key) override;
    void CMTextChanged(TMessage& Message) override;

private:
    struct TSlot {
        char16_t Kind;    // the mask character; 0 for a literal
        char16_t Literal; // the literal's character
    };
    bool Accepts(const TSlot& ASlot, char16_t C) const;
    // The text fitted to the mask: literals in place, blanks where missing.
    UnicodeString Shape(const UnicodeString& AText) const;
    // Blanks the non-literal positions of [AStart, AEnd).
    void BlankRange(Integer AStart, Integer AEnd);

    UnicodeString FEditMask;
    std::vector<TSlot> FSlots;
    char16_t FBlank = u'_';
    bool FShaping = false;
};
