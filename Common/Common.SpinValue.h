#pragma once
// The number rules of the spin edits: the range every value is kept in, the
// assigned limits, what a typed character may leave in the text and the text
// a value shows.
#include <optional>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/StdCtrls.h"

// -2147483647..2147483647: the lower end is one above the 32-bit minimum.
double ClampSpinValue(double AValue);
// At most AMax, then at least AMin: the minimum wins where they cross.
double LimitSpinValue(double AValue, std::optional<double> AMax, std::optional<double> AMin);
// Clamped, then a double, or the nearest integer unless AFloat.
Variant NormalizeSpinValue(const Variant& AValue, bool AFloat);
// Normalised, within the limits that are given (nil: not assigned),
// normalised again.
Variant ValidateSpinValue(const Variant& AValue, bool AFloat, const Variant* AMax, const Variant* AMin);
// The options' values (0 IncCount, 1 MaxValue, 2 MinValue) after AIndex takes
// AValue, normalised: a new maximum lowers an assigned minimum above it, a new
// minimum raises an assigned maximum below it. False, and nothing stored,
// when the value is already there.
bool StoreSpinOption(Variant (&AValues)[3], Integer AIndex, const Variant& AValue, bool AFloat, bool AMaxAssigned,
                     bool AMinAssigned);

// The text before the selection, the character, the text after it.
UnicodeString SpinCandidateText(const UnicodeString& AText, Integer ASelStart, Integer ASelLength, char16_t AKey);
// "-" alone or a floating-point number in the settings.
bool IsSpinCandidate(const UnicodeString& ACandidate, const TFormatSettings& ASettings);
// A character typed into a spin edit: "." becomes the decimal separator; only
// "-", digits and the separator pass, and only where the candidate text may
// stand.
bool AcceptSpinKey(const TCustomEdit* AEdit, char16_t& AKey, const TFormatSettings& ASettings);

// A value's text while editing: "0.00######" for a float, else the integer.
UnicodeString SpinValueText(const Variant& AValue, bool AFloat, const TFormatSettings& ASettings);
// A typed text as a number, 0 when it is none.
double SpinTextValue(const UnicodeString& AText, const TFormatSettings& ASettings);
// The text the inner edit shows: focused, the plain text with the caret kept
// where it was; else the plain text through the display format.
void ShowSpinText(TCustomEdit* AEdit, const UnicodeString& APlain, const UnicodeString& ADisplayFormat);
