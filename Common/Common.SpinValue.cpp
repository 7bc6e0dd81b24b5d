#include "Common/Common.SpinValue.h"

#include <algorithm>

double ClampSpinValue(double AValue) { return std::clamp(AValue, -2147483647.0, 2147483647.0); }

double LimitSpinValue(double AValue, std::optional<double> AMax, std::optional<double> AMin)
{
    if (AMax)
        AValue = std::min(AValue, *AMax);
    if (AMin)
        AValue = std::max(AValue, *AMin);
    return AValue;
}

UnicodeString SpinCandidateText(const UnicodeString& AText, Integer ASelStart, Integer ASelLength, char16_t AKey)
{
    const size_t start = std::min(size_t(std::max(ASelStart, 0)), AText.size());
    const size_t end = std::min(start + size_t(std::max(ASelLength, 0)), AText.size());
    return AText.substr(0, start) + AKey + AText.substr(end);
}

bool IsSpinCandidate(const UnicodeString& ACandidate, const TFormatSettings& ASettings)
{
    Extended value;
    return ACandidate == u"-" || TryStrToFloat(ACandidate, value, ASettings);
}
