/*
 * Turns assigned or typed values of a spin edit into stored numbers, and numbers back into its
 * text. Values are clamped to the 32-bit range before they become integers, and limits are applied
 * between two normalisations. A key is judged by the whole text it would produce, under the same
 * format settings that later read and write the number.
 */
#include "Common/Common.SpinValue.h"

#include <algorithm>

#include "platform/rtl/Format.h"

double ClampSpinValue(double AValue) { return std::clamp(AValue, -2147483647.0, 2147483647.0); }

double LimitSpinValue(double AValue, std::optional<double> AMax, std::optional<double> AMin)
{
    if (AMax)
        AValue = std::min(AValue, *AMax);
    if (AMin)
        AValue = std::max(AValue, *AMin);
    return AValue;
}

Variant NormalizeSpinValue(const Variant& AValue, bool AFloat)
{
    // Clamping comes before the integer conversion, so 1e12 becomes 2147483647 and does not
    // overflow it.
    const double value = ClampSpinValue(AValue.AsDouble());
    return AFloat ? Variant(value) : Variant(Variant(value).AsInteger());
}

Variant ValidateSpinValue(const Variant& AValue, bool AFloat, const Variant* AMax, const Variant* AMin)
{
    auto limit = [](const Variant* ALimit) {
        return ALimit ? std::optional<double>(ALimit->AsDouble()) : std::nullopt;
    };
    const double value = NormalizeSpinValue(AValue, AFloat).AsDouble();
    // A limit may have a fraction: an integer edit with a maximum of 2.5 takes 7 down to 2.5,
    // which has to be made whole again.
    return NormalizeSpinValue(LimitSpinValue(value, limit(AMax), limit(AMin)), AFloat);
}

bool StoreSpinOption(Variant (&AValues)[3], Integer AIndex, const Variant& AValue, bool AFloat, bool AMaxAssigned,
                     bool AMinAssigned)
{
    if (AValues[AIndex] == AValue)
        return false;
    AValues[AIndex] = NormalizeSpinValue(AValue, AFloat);
    // Only an assigned limit is pulled along: with a minimum of 10, a new maximum of 5 makes the
    // minimum 5 as well.
    if (AIndex == 1 && AMinAssigned)
        AValues[2] = NormalizeSpinValue(std::min(AValues[2].AsDouble(), AValues[1].AsDouble()), AFloat);
    if (AIndex == 2 && AMaxAssigned)
        AValues[1] = NormalizeSpinValue(std::max(AValues[1].AsDouble(), AValues[2].AsDouble()), AFloat);
    return true;
}

UnicodeString SpinCandidateText(const UnicodeString& AText, Integer ASelStart, Integer ASelLength, char16_t AKey)
{
    // A negative start or length counts as 0 and both ends stop at the text's end, so substr gets
    // a valid start.
    const size_t start = std::min(size_t(std::max(ASelStart, 0)), AText.size());
    const size_t end = std::min(start + size_t(std::max(ASelLength, 0)), AText.size());
    return AText.substr(0, start) + AKey + AText.substr(end);
}

bool IsSpinCandidate(const UnicodeString& ACandidate, const TFormatSettings& ASettings)
{
    Extended value;
    // A lone minus is no number yet, but refusing it would make it impossible to type -5 from the
    // left.
    return ACandidate == u"-" || TryStrToFloat(ACandidate, value, ASettings);
}

bool AcceptSpinKey(const TCustomEdit* AEdit, char16_t& AKey, const TFormatSettings& ASettings)
{
    const char16_t separator = ASettings.DecimalSeparator;
    if (AKey == u'.')
        AKey = separator;
    if (!(AKey == u'-' || (AKey >= u'0' && AKey <= u'9') || AKey == separator))
        return false;
    // A second separator passes the character test above and is turned down here, since "1.5." is
    // no number.
    return IsSpinCandidate(SpinCandidateText(AEdit->Text(), AEdit->SelStart(), AEdit->SelLength(), AKey), ASettings);
}

UnicodeString SpinValueText(const Variant& AValue, bool AFloat, const TFormatSettings& ASettings)
{
    if (AFloat)
        return FormatFloat(u"0.00######", AValue.AsDouble(), ASettings);
    return IntToStr(AValue.AsInt64());
}

double SpinTextValue(const UnicodeString& AText, const TFormatSettings& ASettings)
{
    Extended value = 0;
    if (!TryStrToFloat(AText, value, ASettings))
        value = 0;
    return double(value);
}

void ShowSpinText(TCustomEdit* AEdit, const UnicodeString& APlain, const UnicodeString& ADisplayFormat)
{
    if (AEdit->Focused()) {
        // The caret is read before the text is replaced, as replacing it may move the caret.
        const Integer caret = AEdit->SelStart();
        AEdit->SetText(APlain);
        AEdit->SetSelStart(caret);
    } else
        AEdit->SetText(Format(ADisplayFormat, {APlain}));
}
