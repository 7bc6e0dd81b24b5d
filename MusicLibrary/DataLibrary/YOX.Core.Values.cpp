/*
 * Orders and stores Variants, edits cells that hold one value or several, and turns a selection's
 * text into such cells. A cell without a value is empty or null, one value is normally a plain
 * scalar, and a list is an integer array; MultiValueEnum and MultiValueCheck hide these forms from
 * their callers. YOXCompareVariants gives the value lists the order that the binary search of
 * TYOXUniqueValues depends on. TUnitTests::Run drives include and exclude through
 * MultiValueChange, compares the results as text and throws at the first mismatch.
 */
#include "MusicLibrary/DataLibrary/YOX.Core.h"

#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TYOXValues)
IMPLEMENT_CLASS(TYOXUniqueValues)
IMPLEMENT_CLASS(TYOXDataSelection)

namespace {
bool IsNumericVariant(const Variant& v)
{
    switch (v.VarType()) {
    case varShortInt:
    case varInteger:
    case varInt64:
    case varUInt32:
    case varUInt64:
    case varDouble: return true;
    default: return false;
    }
}

// Optional "-", then digits only; anything else gives 0.
Int64 ParseMultiValuePart(const char16_t* chars, NativeInt length)
{
    Int64 value;
    return WideTryParseInt64(chars, length, value) ? value : 0;
}
} // namespace

Integer YOXCompareVariants(const Variant& a, const Variant& b)
{
    switch (VarCompareValue(a, b)) {
    case vrEqual: return 0;
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    case vrNotEqual: break;
    }
    // Values that are merely unequal have no order of their own, so their type codes decide; two
    // of the same type give 0.
    return a.VarType() < b.VarType() ? -1 : a.VarType() > b.VarType() ? 1 : 0;
}

// --- Value lists -----------------------------------------------------------

TYOXValues::TYOXValues() : TNUXList(&YOXCompareVariants) {}

// Scans with ==, so it needs no sorted list and returns the first match, or -1.
Integer TYOXValues::IndexOf(const Variant& value) const
{
    for (Integer i = 0; i < Count(); ++i)
        if (Items(i) == value)
            return i;
    return -1;
}

std::vector<Integer> TYOXValues::ToIntegerList() const
{
    std::vector<Integer> result;
    result.reserve(size_t(Count()));
    for (const Variant& value : *this)
        result.push_back(value.AsInteger());
    return result;
}

// On a miss BinarySearch leaves in index the place where the value belongs, and inserting there
// keeps the list sorted for the next search. A value already present is dropped silently.
void TYOXUniqueValues::Add(const Variant& value)
{
    Integer index;
    if (!BinarySearch(value, index))
        Insert(index, value);
}

Integer TYOXUniqueValues::IndexOf(const Variant& value) const
{
    Integer index;
    return BinarySearch(value, index) ? index : -1;
}

// --- Multi-value cells -----------------------------------------------------

Variant MultiValueCreate(const std::vector<Integer>& items)
{
    return items.empty() ? Null() : Variant::IntegerArray(items);
}

// A scalar counts as one item even when it is null or empty, so proc runs once for a cell without
// a value. An empty array calls it not at all.
void MultiValueEnum(const Variant& value, const TYOXValueProc& proc)
{
    if (!value.IsArray()) {
        proc(value);
        return;
    }
    for (Integer item : value.AsIntegerArray())
        proc(item);
}

// Stops at the first item that the predicate accepts; an empty array gives false.
bool MultiValueCheck(const Variant& value, const TYOXValuePredicate& predicate)
{
    if (!value.IsArray())
        return predicate(value);
    for (Integer item : value.AsIntegerArray())
        if (predicate(item))
            return true;
    return false;
}

// Display text is made for each item, not for the cell as a whole: a cell {1, 2} has the text of 1
// tested first, then that of 2.
bool MultiValueCheckCell(const TYOXDataTableRow* row, TYOXField* field, const TYOXValuePredicate& predicate,
                         bool useDisplayText)
{
    const Variant& cell = row->Cells[size_t(field->Index())];
    if (!useDisplayText)
        return MultiValueCheck(cell, predicate);
    return MultiValueCheck(cell, [&](const Variant& v) { return predicate(field->GetDisplayValue(v)); });
}

// Returns true only when the cell changed. A new value goes to the end of an array, without
// sorting; a scalar 0 that gets 1 becomes the array {0, 1}.
bool MultiValueInclude(Variant& cell, Integer value)
{
    if (cell.IsArray()) {
        TIntegerArray& items = cell.AsIntegerArray();
        for (Integer item : items)
            if (item == value)
                return false;
        items.push_back(value);
        return true;
    }
    // The first value is stored as a scalar, not as an array of one.
    if (cell.IsEmpty() || cell.IsNull()) {
        cell = value;
        return true;
    }
    if (cell == Variant(value))
        return false;
    cell = Variant::IntegerArray({cell.AsInteger(), value});
    return true;
}

// Undoes MultiValueInclude, also in the form of the cell: {0, 1} without 0 becomes the scalar 1,
// and {0} without 0 becomes an empty Variant. Returns false when the value was not there.
bool MultiValueExclude(Variant& cell, Integer value)
{
    if (cell.IsArray()) {
        TIntegerArray& items = cell.AsIntegerArray();
        auto found = std::find(items.begin(), items.end(), value);
        if (found == items.end())
            return false;
        items.erase(found);
        if (items.size() == 1)
            cell = items[0];
        else if (items.empty())
            cell = Variant();
        return true;
    }
    // The type is tested first, so a text cell is left alone whatever the comparison would make of
    // it.
    if (!IsNumericVariant(cell) || cell != Variant(value))
        return false;
    cell = Variant();
    return true;
}

bool MultiValueChange(Variant& cell, Integer value, Integer mode)
{
    switch (mode) {
    case 0: return MultiValueInclude(cell, value);
    case 1: return MultiValueExclude(cell, value);
    default: return false;
    }
}

UnicodeString MultiValueToString(const Variant& value)
{
    UnicodeString text;
    MultiValueEnum(value, [&](const Variant& item) { text += VarToStr(item) + u';'; });
    return text;
}

void TUnitTests::Run()
{
    struct TCase {
        Variant Initial;
        Integer Value;
        Integer Mode;
        const char16_t* Expected;
    };
    // The expected text ";" means an emptied cell: the empty Variant is enumerated as one item
    // with blank text, followed by its separator.
    const TCase cases[] = {
        {Null(), 1, 0, u"1;"},
        {Byte(0), 1, 0, u"0;1;"},
        {Byte(1), 1, 0, u"1;"},
        {Variant::IntegerArray({0}), 1, 0, u"0;1;"},
        {Variant::IntegerArray({0, 1}), 1, 0, u"0;1;"},
        {Variant::IntegerArray({0, 1}), 2, 0, u"0;1;2;"},
        {Byte(0), 1, 1, u"0;"},
        {Byte(1), 1, 1, u";"},
        {Variant::IntegerArray({0}), 0, 1, u";"},
        {Variant::IntegerArray({0}), 1, 1, u"0;"},
        {Variant::IntegerArray({0, 1}), 0, 1, u"1;"},
        {Variant::IntegerArray({0, 1, 2}), 0, 1, u"1;2;"},
    };
    for (const TCase& c : cases) {
        Variant cell = c.Initial;
        MultiValueChange(cell, c.Value, c.Mode);
        UnicodeString text = MultiValueToString(cell);
        if (text != c.Expected)
            throw Exception(Format(u"%s <> %s", {text, UnicodeString(c.Expected)}));
    }
}

// --- TYOXDataSelection -----------------------------------------------------

UnicodeString TYOXDataSelection::GetValueAsString(Integer column)
{
    // The other overload returns the characters and sets their count; a null pointer becomes an
    // empty string here.
    Integer length = 0;
    const char16_t* chars = GetValueAsString(column, length);
    return chars ? UnicodeString(chars, size_t(length)) : UnicodeString();
}

// Text without a separator gives a single number, not an array. Otherwise there is one item more
// than there are separators, and empty parts keep their initial 0: "3;;5" gives {3, 0, 5} and "3;"
// gives {3, 0}.
Variant TYOXDataSelection::GetValueAsVariantArray(Integer column)
{
    Integer length = 0;
    const char16_t* chars = GetValueAsString(column, length);
    std::u16string_view text = chars ? std::u16string_view(chars, size_t(length)) : std::u16string_view();
    size_t separators = size_t(std::count(text.begin(), text.end(), u';'));
    if (separators == 0)
        return ParseMultiValuePart(text.data(), NativeInt(text.size()));
    TIntegerArray items(separators + 1, 0);
    size_t start = 0;
    for (size_t i = 0; i <= separators; ++i) {
        size_t end = std::min(text.find(u';', start), text.size());
        if (end > start)
            items[i] = Integer(ParseMultiValuePart(text.data() + start, NativeInt(end - start)));
        // After the last part start may pass the end of the text, but the loop has then run out
        // and does not search again.
        start = end + 1;
    }
    return Variant::IntegerArray(std::move(items));
}
