/*
 * Turns query columns into typed cells and gives each type its hash and display text. FetchValue
 * picks the selection getter for the field's type, so the Variant in a row carries that type and
 * the later steps can rely on it. The numeric hashes treat null as zero, while the numeric and
 * date displays show null as an empty text. File names go through one shared set of helpers for
 * comparing and hashing, so that the two agree.
 */
#include "MusicLibrary/DataLibrary/YOX.Core.Fields.h"

#include <cmath>

#include "NUX/Base/NUX.Hashes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TYOXDoubleField)
IMPLEMENT_CLASS(TYOXDateTimeField)
IMPLEMENT_CLASS(TYOXDurationField)
IMPLEMENT_CLASS(TYOXIntegerField)
IMPLEMENT_CLASS(TYOXInt64Field)
IMPLEMENT_CLASS(TYOXFileSizeField)
IMPLEMENT_CLASS(TYOXMarkField)
IMPLEMENT_CLASS(TYOXIndexedStringField)
IMPLEMENT_CLASS(TYOXStringField)
IMPLEMENT_CLASS(TYOXFileNameField)

namespace {
// Null counts as 0, so a null cell and a cell of 0 hash alike.
Double YOXFieldNumber(const Variant& value) { return value.IsNull() ? 0 : value.AsDouble(); }

// Pads to two digits but never cuts: 7 gives "07" and 12 gives "12".
UnicodeString TwoDigits(Word value) { return (value < 10 ? u"0" : u"") + IntToStr(value); }
} // namespace

// --- Doubles ---------------------------------------------------------------

void TYOXDoubleField::FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell)
{
    cell = selection->GetValueAsFloat(column);
}

Cardinal TYOXDoubleField::GetValueHash(const Variant& value)
{
    Double d = YOXFieldNumber(value);
    if (d == 0)
        d = 0; // -0.0 equals 0.0 and must hash alike
    return BobJenkinsHash(&d, sizeof d, 0);
}

UnicodeString TYOXDateTimeField::GetDisplayValue(const Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return {};
    Double d = value.AsDouble();
    // A value within 1E-12 days of zero, far less than a millisecond, stands for no date and shows
    // nothing.
    if (std::fabs(d) <= 1E-12)
        return {};
    Word year, month, day, hour, minute, second, ms;
    DecodeDateTime(d, year, month, day, hour, minute, second, ms);
    const TFormatSettings& settings = DefaultFormatSettings();
    UnicodeString text = IntToStr(year);
    // Pads the year to four digits, so 987 becomes "0987". The size test keeps the unsigned
    // subtraction from wrapping when the year is longer than that.
    text.insert(0, text.size() < 4 ? 4 - text.size() : 0, u'0');
    return text + u'.' + TwoDigits(month) + u'.' + TwoDigits(day) + u' ' + TwoDigits(hour) + settings.TimeSeparator +
           TwoDigits(minute) + settings.TimeSeparator + TwoDigits(second);
}

UnicodeString TYOXDurationField::GetDisplayValue(const Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return {};
    // A Single holds whole seconds exactly up to 16777216, about 194 days.
    return TNUXTimeFormat::FormatEx(Single(value.AsDouble()), {ftpHours, ftpMinutes, ftpSeconds}, u":", true);
}

// --- Integers --------------------------------------------------------------

TYOXIntegerField::TYOXIntegerField(const UnicodeString& name) : TYOXField(name) { FAttributes.Include(dfaCanFilter); }

void TYOXIntegerField::FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell)
{
    cell = selection->GetValueAsInt32(column);
}

Cardinal TYOXIntegerField::GetValueHash(const Variant& value)
{
    // Keeps the low 32 bits, so 1 and 4294967297 both hash to 1 and -1 hashes to 4294967295. An
    // equal hash is no proof of equal values.
    return value.IsNull() ? 0 : Cardinal(UInt64(value.AsInt64()));
}

void TYOXInt64Field::FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell)
{
    cell = selection->GetValueAsInt64(column);
}

UnicodeString TYOXFileSizeField::GetDisplayValue(const Variant& value)
{
    if (value.IsNull() || value.IsEmpty())
        return {};
    // The unit is 1048576 bytes: 3670016 / 1048576 = 3.5, shown as "3.50 MB".
    return FormatFloat(u"0.00 MB", value.AsDouble() / 1048576.0, DefaultFormatSettings());
}

// --- Texts -----------------------------------------------------------------

TYOXIndexedStringField::TYOXIndexedStringField(const UnicodeString& name, TYOXIndexedStrings* strings)
    : TYOXField(name), FStrings(strings)
{
    FAttributes.Include(dfaCanFilter);
}

void TYOXIndexedStringField::FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell)
{
    // The cell stores the index, not the text; the text is looked up when it is shown.
    cell = selection->GetValueAsInt32(column);
}

UnicodeString TYOXIndexedStringField::GetDisplayValue(const Variant& value)
{
    if (value.IsArray()) { // a multi-value cell shown whole
        UnicodeString text;
        for (Integer index : value.AsIntegerArray())
            text += (text.empty() ? u"" : u"; ") + FStrings->GetValue(index);
        return text;
    }
    if (value.IsNull() || value.IsEmpty() || !FStrings)
        return {};
    return FStrings->GetValue(value.AsInteger());
}

TYOXStringField::TYOXStringField(const UnicodeString& name) : TYOXField(name) { FAttributes.Include(dfaCanFilter); }

void TYOXStringField::FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell)
{
    cell = selection->GetValueAsString(column);
}

TYOXFileNameField::TYOXFileNameField(const UnicodeString& name) : TYOXStringField(name)
{
    // The base constructor has already included the attribute, so it has to be taken out here,
    // after that constructor has run.
    FAttributes.Exclude(dfaCanFilter);
}

// Must agree with GetValueHash: two names that are the same here need the same hash, or a hashed
// lookup would miss one of them.
bool TYOXFileNameField::CompareValues(const Variant& value1, const Variant& value2)
{
    return TYOXFileNames::Same(VarToStr(value1), VarToStr(value2));
}

char16_t TYOXFileNameField::GetAlphabeticIndexChar(const Variant& value)
{
    return TYOXAlphabeticIndex::GetChar(VarToStr(value));
}

UnicodeString TYOXFileNameField::GetDisplayValue(const Variant& value)
{
    return TYOXFileNames::NamePart(VarToStr(value));
}

Cardinal TYOXFileNameField::GetValueHash(const Variant& value) { return TYOXFileNames::Hash(VarToStr(value)); }
