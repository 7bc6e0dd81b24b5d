#pragma once
// The number rules of the spin edits: the range every value is kept in, the
// assigned limits and what a typed character may leave in the text.
#include <optional>

#include "platform/rtl/NumberText.h"

// -2147483647..2147483647: the lower end is one above the 32-bit minimum.
double ClampSpinValue(double AValue);
// At most AMax, then at least AMin: the minimum wins where they cross.
double LimitSpinValue(double AValue, std::optional<double> AMax, std::optional<double> AMin);
// The text before the selection, the character, the text after it.
UnicodeString SpinCandidateText(const UnicodeString& AText, Integer ASelStart, Integer ASelLength, char16_t AKey);
// "-" alone or a floating-point number in the settings.
bool IsSpinCandidate(const UnicodeString& ACandidate, const TFormatSettings& ASettings);
