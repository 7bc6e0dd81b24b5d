/*
 * Decides whether a table row passes a tree of conditions, an alphabetic index character and a
 * search string. A row goes from TYOXFilter down through the groups to the single conditions,
 * which test the cell of their field. Changes travel the other way: a child reports through
 * OnChanged to the group that owns it, and BeginUpdate and EndUpdate bracket steps that belong
 * together. A TYOXFieldFilter keeps state derived from its field, operation and values, so Value
 * has to be assigned before the last setter call.
 */
#include "MusicLibrary/DataLibrary/YOX.Core.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "NUX/Base/NUX.ObjectLinks.h"

IMPLEMENT_CLASS(TYOXAlphabeticIndexFilter)
IMPLEMENT_CLASS(TYOXCustomFieldFilter)
IMPLEMENT_CLASS(TYOXFieldFilter)
IMPLEMENT_CLASS(TYOXFieldFilterByArray)
IMPLEMENT_CLASS(TYOXFieldFilterGroup)
IMPLEMENT_CLASS(TYOXFieldFilterRootGroup)
IMPLEMENT_CLASS(TYOXFilterSearchString)
IMPLEMENT_CLASS(TYOXFilter)

namespace {
// The text operations work on this text whatever the type of the value, so a number is searched as
// it is written with the default format settings.
UnicodeString FilterText(const Variant& v) { return VarToStr(v, DefaultFormatSettings()); }

bool IsOneOf(TVariantRelationship r, TVariantRelationship a, TVariantRelationship b) { return r == a || r == b; }

// An Integer or a Double as a Double: two of them compare as VarCompareValue
// orders them (NaN, not comparable, fails every test but "not equal").
[[gnu::always_inline]] inline bool AsNumber(const Variant& v, Double& number)
{
    // Other types, Int64 among them, are refused and left to the general comparison; number is
    // then not set.
    switch (v.VarType()) {
    case varInteger: number = v.AsInteger(); return true;
    case varDouble: number = v.AsDouble(); return true;
    default: return false;
    }
}
} // namespace

// --- TYOXAlphabeticIndexFilter ---------------------------------------------

bool TYOXAlphabeticIndexFilter::CanShow(const TYOXDataTableRow* row) const
{
    if (!Active())
        return true;
    // The field supplies the character, so each field class can decide which letter its values
    // belong to.
    return MultiValueCheck(row->Cells[size_t(FField->Index())],
                           [&](const Variant& v) { return FField->GetAlphabeticIndexChar(v) == FValue; });
}

void TYOXAlphabeticIndexFilter::EnumUsedFields(TYOXFields* fields) const
{
    if (Active())
        fields->Add(FField);
}

void TYOXAlphabeticIndexFilter::Clear()
{
    SetField(nullptr);
    SetValue(0);
}

void TYOXAlphabeticIndexFilter::Assign(TPersistent* source)
{
    // Only the field and the character are copied. The OnChange handler stays, as it belongs to
    // the owner of this object.
    if (auto* other = dynamic_cast<TYOXAlphabeticIndexFilter*>(source)) {
        SetField(other->FField);
        SetValue(other->FValue);
        return;
    }
    inherited::Assign(source);
}

void TYOXAlphabeticIndexFilter::SetField(TYOXField* value)
{
    // Setting the same field again reports nothing, which spares the listener needless work.
    if (FField != value) {
        FField = value;
        OnChange(this);
    }
}

void TYOXAlphabeticIndexFilter::SetValue(char16_t value)
{
    if (FValue != value) {
        FValue = value;
        OnChange(this);
    }
}

// --- TYOXCustomFieldFilter -------------------------------------------------

void TYOXCustomFieldFilter::BeforeDestruction()
{
    // The links are released before the destructor starts, while the object is still whole.
    TNUXObjectLinks::Release(this);
    inherited::BeforeDestruction();
}

// Every kind of change is passed on alike. The handler is the one that the owning group set in
// Append.
void TYOXCustomFieldFilter::DoChanged(TNUXPersistentChanges changes) { OnChanged(this); }

// --- TYOXFieldFilter -------------------------------------------------------

TYOXCustomFieldFilter* TYOXFieldFilter::CreateSame(TYOXDataProvider* provider) const
{
    // Makes a blank condition of the same class; the caller fills it with Assign.
    return New<TYOXFieldFilter>(provider);
}

void TYOXFieldFilter::SetField(TYOXField* value)
{
    FField = value;
    UpdateCheck();
}

void TYOXFieldFilter::SetOperation(TYOXFieldFilterOperation value)
{
    FOperation = value;
    UpdateCheck();
}

// Recalculates even when the value is the same as before. Value is assigned directly, without any
// recalculation, so this call is what brings the derived state up to date with it.
void TYOXFieldFilter::SetValue2(const Variant& value)
{
    FValue2 = value;
    UpdateCheck();
}

void TYOXFieldFilter::UpdateCheck()
{
    bool fileName = FField && FField->GetFieldType() == TYOXFieldType::ftFileName;
    // An indexed cell holds a number, so a condition given as a string is tested against the
    // display text. A condition given as an index is compared with the cell itself.
    FUseDisplayText = FField && FField->GetFieldType() == TYOXFieldType::ftTextIndexed && Value.VarType() == varUString;
    // For "begins with" on a file name, Value2 acts as a switch: with 1, only files whose folder
    // part is Value pass, not those in subfolders. Null, empty, 0 or a string leaves the plain
    // prefix test.
    FFolderOnly = FOperation == ffoBeginsWith && fileName && !FValue2.IsNull() && !FValue2.IsEmpty() &&
                  FValue2.VarType() != varUString && FValue2 != Variant(0);
    SettleNumberRange();
    Changed();
}

// Turns a numeric comparison into a closed range from FLow to FHigh, worked out once per change
// instead of once per row. "Not equal" uses the range of "equal" with FOutside set.
void TYOXFieldFilter::SettleNumberRange()
{
    constexpr Double infinity = std::numeric_limits<Double>::infinity();
    Double first = 0, second = 0;
    // Relies on the order of the enumeration, where the comparisons come before the text
    // operations. BETWEEN needs both of its values to be numbers; otherwise the general comparison
    // is used.
    FNumbers = FOperation <= ffoGreaterThanOrEquals /* the comparisons */ && AsNumber(Value, first) &&
               (FOperation != ffoBetween || AsNumber(FValue2, second));
    FOutside = FNumbers && FOperation == ffoNotEquals;
    FLow = -infinity;
    FHigh = infinity;
    // Without numbers the switch is sent to a text operation, which ends in the default branch.
    switch (FNumbers ? FOperation : ffoContains) {
    case ffoEquals:
    case ffoNotEquals: FLow = FHigh = first; break;
    // Bounds in the wrong order, such as 5 and 3, give a range that no number is in, just as the
    // general comparison would.
    case ffoBetween:
        FLow = first;
        FHigh = second;
        break;
    case ffoLessThanOrEquals: FHigh = first; break;
    case ffoGreaterThanOrEquals: FLow = first; break;
    // An open end is the next Double inside it; nothing lies below -inf or
    // above inf. A NaN bound stays NaN: no number is in its range.
    case ffoLessThan:
        // For "less than 5" the upper end is the largest Double below 5, so 5 itself fails. Below
        // -infinity there is no such number and nextafter returns -infinity again; the lower end
        // is then raised to infinity to leave the range empty.
        FHigh = std::nextafter(first, -infinity);
        if (first == -infinity)
            FLow = infinity;
        break;
    case ffoGreaterThan:
        // The mirror image: "greater than 5" starts at the smallest Double above 5, and infinity
        // as the bound gives an empty range.
        FLow = std::nextafter(first, infinity);
        if (first == infinity)
            FHigh = -infinity;
        break;
    default: FLow = std::numeric_limits<Double>::quiet_NaN(); // no number passes
    }
}

bool TYOXFieldFilter::Check(const Variant& v) const
{
    // A number against numbers, most of what a library's conditions test.
    Double x;
    if (FNumbers && AsNumber(v, x))
        return NumberTest(x);
    // Reached when the condition is no numeric comparison or the value is of another type, such as
    // a string, null or an Int64.
    return CheckValue(v);
}

bool TYOXFieldFilter::CheckValue(const Variant& v) const
{
    switch (FOperation) {
    case ffoEquals: return VarCompareValue(v, Value) == vrEqual;
    // Every result but equal passes, including that of values which have no order between them;
    // the other comparisons reject those.
    case ffoNotEquals: return VarCompareValue(v, Value) != vrEqual;
    case ffoLessThan: return VarCompareValue(v, Value) == vrLessThan;
    case ffoLessThanOrEquals: return IsOneOf(VarCompareValue(v, Value), vrEqual, vrLessThan);
    case ffoGreaterThan: return VarCompareValue(v, Value) == vrGreaterThan;
    case ffoGreaterThanOrEquals: return IsOneOf(VarCompareValue(v, Value), vrEqual, vrGreaterThan);
    case ffoBetween:
        // Both ends belong to the range, so 3 passes between 3 and 5. A comparison that raises
        // counts as outside instead of ending the whole pass over the rows.
        try {
            return IsOneOf(VarCompareValue(Value, v), vrEqual, vrLessThan) &&
                   IsOneOf(VarCompareValue(v, FValue2), vrEqual, vrLessThan);
        } catch (const Exception&) {
            return false;
        }
    // The text sought comes first; a position above 0 means that it was found.
    case ffoContains: return WidePos(FilterText(Value), FilterText(v), true) > 0;
    case ffoBeginsWith:
        // File names compare exactly, as the folder tree groups them.
        if (FFolderOnly)
            return TYOXFileNames::Same(TYOXFileNames::FolderPart(FilterText(v)), FilterText(Value));
        if (FField && FField->GetFieldType() == TYOXFieldType::ftFileName)
            return TYOXFileNames::StartsWith(FilterText(v), FilterText(Value));
        return WideStartsWith(FilterText(v), FilterText(Value), true);
    case ffoEndsWith: return WideEndsWith(FilterText(v), FilterText(Value), true);
    }
    return false;
}

bool TYOXFieldFilter::CanShow(const TYOXDataTableRow* row)
{
    if (!FField) // no condition, as an item whose field failed to load
        return true;
    // The field's index is the position in the row, so the row must come from the table this field
    // belongs to.
    const Variant& cell = row->Cells[size_t(FField->Index())];
    if (!FUseDisplayText && !cell.IsArray()) // one value, the common case
        return Check(cell);
    return CanShowValues(row);
}

bool TYOXFieldFilter::CanShowValues(const TYOXDataTableRow* row) const
{
    return MultiValueCheckCell(row, FField, [this](const Variant& v) { return Check(v); }, FUseDisplayText);
}

// Tests a bare value without a row or a field. Display text is not used here, so the value must
// have the same form as Value.
bool TYOXFieldFilter::CanShow(const Variant& value)
{
    return MultiValueCheck(value, [this](const Variant& v) { return Check(v); });
}

void TYOXFieldFilter::EnumUsedFields(TYOXFields* fields)
{
    if (FField)
        fields->Add(FField);
}

void TYOXFieldFilter::DoAssign(TPersistent* source)
{
    // A source of another class is ignored. Value is copied before SetValue2, which then settles
    // the derived state for the whole new condition.
    if (auto* other = dynamic_cast<TYOXFieldFilter*>(source)) {
        SetField(other->FField);
        SetOperation(other->FOperation);
        Value = other->Value;
        SetValue2(other->FValue2);
    }
}

// --- TYOXFieldFilterByArray ------------------------------------------------

TYOXFieldFilterByArray::TYOXFieldFilterByArray(TYOXDataProvider* provider, TYOXField* field)
    : TYOXCustomFieldFilter(provider), FField(field)
{
}

// The copy starts without a field; Assign brings it over together with the values.
TYOXCustomFieldFilter* TYOXFieldFilterByArray::CreateSame(TYOXDataProvider* provider) const
{
    return New<TYOXFieldFilterByArray>(provider);
}

bool TYOXFieldFilterByArray::CanShow(const TYOXDataTableRow* row)
{
    if (!FField)
        return true;
    // With a field but an empty list, no value is found and so none passes.
    return MultiValueCheck(row->Cells[size_t(FField->Index())],
                           [this](const Variant& v) { return FValues.IndexOf(v) >= 0; });
}

void TYOXFieldFilterByArray::EnumUsedFields(TYOXFields* fields)
{
    if (FField)
        fields->Add(FField);
}

void TYOXFieldFilterByArray::SetField(TYOXField* value)
{
    if (FField != value) {
        FField = value;
        Changed();
    }
}

// Each call reports a change, so adding many values belongs inside an update bracket of the owning
// group.
void TYOXFieldFilterByArray::AddValue(const Variant& value)
{
    FValues.Add(value);
    Changed();
}

void TYOXFieldFilterByArray::DeleteValue(Integer index)
{
    FValues.Delete(index);
    Changed();
}

void TYOXFieldFilterByArray::ClearValues()
{
    FValues.Clear();
    Changed();
}

void TYOXFieldFilterByArray::DoAssign(TPersistent* source)
{
    // The source has to be a different object, because the own list is cleared before the source's
    // list is read.
    if (auto* other = dynamic_cast<TYOXFieldFilterByArray*>(source)) {
        SetField(other->FField);
        ClearValues();
        for (const Variant& value : other->FValues)
            AddValue(value);
    }
}

// A condition on a list of values has no stored form. A group that holds one cannot be saved
// either, as saving visits each child.
void TYOXFieldFilterByArray::LoadCore(TNUXXMLNode* node) { throw ENotSupportedException(ClassName() + u".Load"); }

void TYOXFieldFilterByArray::SaveCore(TNUXXMLNode* parent) { throw ENotSupportedException(ClassName() + u".Save"); }

// --- TYOXFieldFilterGroup --------------------------------------------------

TYOXFieldFilterGroup::TYOXFieldFilterGroup(TYOXDataProvider* provider) : TYOXCustomFieldFilter(provider) {}

TYOXFieldFilterGroup::~TYOXFieldFilterGroup()
{
    // The group owns its children.
    for (TYOXCustomFieldFilter* filter : FFilters)
        Free(filter);
}

TYOXCustomFieldFilter* TYOXFieldFilterGroup::CreateSame(TYOXDataProvider* provider) const
{
    return New<TYOXFieldFilterGroup>(provider);
}

TYOXCustomFieldFilter* TYOXFieldFilterGroup::Filters(Integer index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(u"Argument out of range");
    return FFilters[size_t(index)];
}

template <class T>
T* TYOXFieldFilterGroup::Append(T* filter)
{
    // Hooks the child to this group and takes ownership. No change is reported here; that is left
    // to the caller, which may still have settings to make.
    filter->OnChanged = TNotifyEvent(this, &TYOXFieldFilterGroup::ChildChanged);
    FFilters.push_back(filter);
    return filter;
}

// The new condition has no field yet and lets every row pass until one is set.
TYOXFieldFilter* TYOXFieldFilterGroup::Add()
{
    TYOXFieldFilter* filter = Append(New<TYOXFieldFilter>(DataProvider()));
    Changed();
    return filter;
}

TYOXFieldFilter* TYOXFieldFilterGroup::Add(TYOXField* field, TYOXFieldFilterOperation operation)
{
    BeginUpdate();
    TYOXFieldFilter* filter = Add();
    filter->SetField(field);
    filter->SetOperation(operation);
    EndUpdate();
    return filter;
}

// Value must be set before SetValue2, since the recalculation made by the inner Add still saw the
// old value.
TYOXFieldFilter* TYOXFieldFilterGroup::Add(TYOXField* field, const Variant& value1,
                                           TYOXFieldFilterOperation operation, const Variant& value2)
{
    BeginUpdate();
    TYOXFieldFilter* filter = Add(field, operation);
    filter->Value = value1;
    filter->SetValue2(value2);
    EndUpdate();
    return filter;
}

// The values may be null; the condition then starts with an empty list for the caller to fill, as
// Build does.
TYOXFieldFilterByArray* TYOXFieldFilterGroup::Add(TYOXField* field, const TYOXValues* values)
{
    BeginUpdate();
    TYOXFieldFilterByArray* filter = Append(New<TYOXFieldFilterByArray>(DataProvider(), field));
    if (values)
        for (const Variant& value : *values)
            filter->AddValue(value);
    EndUpdate();
    return filter;
}

// Adding an empty group reports no change by itself; conditions added to it later do.
TYOXFieldFilterGroup* TYOXFieldFilterGroup::AddGroup() { return Append(New<TYOXFieldFilterGroup>(DataProvider())); }

// Removes the child without freeing it, so the caller becomes the owner. The filter must be a
// child of this group, as erase needs a valid position. Its handler is reset so that it no longer
// reports to a group it has left.
void TYOXFieldFilterGroup::ExtractChild(TYOXCustomFieldFilter* filter)
{
    FFilters.erase(std::find(FFilters.begin(), FFilters.end(), filter));
    filter->OnChanged = nullptr;
}

void TYOXFieldFilterGroup::Delete(TYOXCustomFieldFilter* filter)
{
    // A filter that is not a direct child is neither removed nor freed.
    if (std::find(FFilters.begin(), FFilters.end(), filter) == FFilters.end())
        return;
    ExtractChild(filter);
    Free(filter);
    Changed();
}

void TYOXFieldFilterGroup::Delete(Integer index) { Delete(Filters(index)); }

void TYOXFieldFilterGroup::DeleteAll()
{
    // The list is moved out first, so that code running while the children are freed finds an
    // empty group instead of dangling pointers. The clear is needed because a moved-from vector
    // has no guaranteed content.
    std::vector<TYOXCustomFieldFilter*> filters = std::move(FFilters);
    FFilters.clear();
    for (TYOXCustomFieldFilter* filter : filters)
        Free(filter);
    Changed();
}

bool TYOXFieldFilterGroup::CanShow(const TYOXDataTableRow* row)
{
    return CanShowSteps([&](Integer i) { return FFilters[size_t(i)]->CanShow(row); }, 0);
}

void TYOXFieldFilterGroup::EnumUsedFields(TYOXFields* fields)
{
    for (TYOXCustomFieldFilter* filter : FFilters)
        filter->EnumUsedFields(fields);
}

bool TYOXFieldFilterGroup::HasField(TYOXField* field)
{
    return std::any_of(FFilters.begin(), FFilters.end(), [&](auto* filter) { return filter->HasField(field); });
}

// A group that holds nothing but empty groups is empty too, as is one without children.
bool TYOXFieldFilterGroup::IsEmpty()
{
    return std::all_of(FFilters.begin(), FFilters.end(), [](auto* filter) { return filter->IsEmpty(); });
}

// Turns a list of numbers into few conditions: neighbouring numbers become a BETWEEN and the rest
// share one list. 1, 2, 3, 7, 9, 10 gives 1 to 3, 9 to 10 and, as 7 stands alone, "equals 7". The
// list is passed by value, so sorting leaves the caller's order alone.
void TYOXFieldFilterGroup::Build(std::vector<Integer> values, TYOXField* field)
{
    BeginUpdate();
    DeleteAll();
    std::sort(values.begin(), values.end());
    Operation = fgoOR;
    TYOXFieldFilterByArray* singles = nullptr;
    size_t count = values.size();
    for (size_t first = 0; first < count;) {
        size_t last = first;
        // Int64 keeps the + 1 from overflowing at 2147483647. A duplicate ends a run: 5, 5, 6
        // gives a single 5 and the range 5 to 6, which accept the same numbers.
        while (last + 1 < count && Int64(values[last + 1]) == Int64(values[last]) + 1)
            ++last;
        if (last == first) {
            if (!singles) {
                singles = Add(field, nullptr);
                // Only an estimate to save reallocations: about half of the values still to come.
                // More may be added.
                singles->ReserveValues(Integer((count - first) / 2));
            }
            singles->AddValue(values[first]);
        } else
            Add(field, values[first], ffoBetween, values[last]);
        first = last + 1;
    }
    // A list of one value is replaced by a plain comparison, which can use the quick numeric test.
    // The value is read before Delete frees the list that holds it.
    if (singles && singles->Values().Count() == 1) {
        Add(field, singles->Values()[0], ffoEquals, Null());
        Delete(singles);
    }
    EndUpdate();
}

void TYOXFieldFilterGroup::Build(const TYOXValues* values, TYOXField* field)
{
    // Indexed texts are stored as integers, so they can be joined into ranges as well. Other types
    // get one condition with the whole list.
    TYOXFieldType type = field->GetFieldType();
    if (type == TYOXFieldType::ftInteger || type == TYOXFieldType::ftTextIndexed) {
        Build(values->ToIntegerList(), field);
        return;
    }
    BeginUpdate();
    DeleteAll();
    Operation = fgoOR;
    Add(field, values);
    EndUpdate();
}

void TYOXFieldFilterGroup::Pack()
{
    BeginUpdate();
    // Nested groups are packed first, so that those which become empty are removed by the next
    // loop.
    for (size_t i = FFilters.size(); i-- > 0;)
        if (auto* group = dynamic_cast<TYOXFieldFilterGroup*>(FFilters[i]))
            group->Pack();
    // Runs backwards because Delete shortens the list; the positions still to visit do not move.
    for (size_t i = FFilters.size(); i-- > 0;)
        if (FFilters[i]->IsEmpty())
            Delete(FFilters[i]);
    if (FFilters.size() == 1 && ClassType()->InheritsFrom(FFilters[0]->ClassType())) {
        TYOXCustomFieldFilter* child = FFilters[0];
        // The child must leave the list before AssignGroup, which begins by freeing all children
        // and would otherwise destroy the group it is about to read.
        ExtractChild(child);
        AssignGroup(static_cast<TYOXFieldFilterGroup*>(child));
        Free(child);
    }
    CancelUpdate();
}

// Makes a deep copy: each child is created anew in its own class with this group's data provider
// and then filled. The source must not be inside this group, as the old children are freed first.
void TYOXFieldFilterGroup::AssignGroup(TYOXFieldFilterGroup* source)
{
    DeleteAll();
    Operation = source->Operation;
    for (TYOXCustomFieldFilter* child : source->FFilters) {
        TYOXCustomFieldFilter* copy = Append(child->CreateSame(DataProvider()));
        copy->Assign(child);
    }
    Changed();
}

void TYOXFieldFilterGroup::DoAssign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TYOXFieldFilterGroup*>(source))
        AssignGroup(other);
}

// --- TYOXFieldFilterRootGroup ----------------------------------------------

TYOXCustomFieldFilter* TYOXFieldFilterRootGroup::CreateSame(TYOXDataProvider* provider) const
{
    return New<TYOXFieldFilterRootGroup>(provider);
}

void TYOXFieldFilterRootGroup::SetStart(Cardinal value)
{
    if (FStart != value) {
        FStart = value;
        Changed();
    }
}

void TYOXFieldFilterRootGroup::SetLimit(Cardinal value)
{
    if (FLimit != value) {
        FLimit = value;
        Changed();
    }
}

void TYOXFieldFilterRootGroup::SetSortByField(TYOXField* value)
{
    if (FSortByField != value) {
        FSortByField = value;
        Changed();
    }
}

void TYOXFieldFilterRootGroup::SetSortDirection(TNUXSortDirection value)
{
    if (FSortDirection != value) {
        FSortDirection = value;
        Changed();
    }
}

void TYOXFieldFilterRootGroup::EnumUsedFields(TYOXFields* fields)
{
    inherited::EnumUsedFields(fields);
    // The sort field counts as used even when no condition names it.
    if (FSortByField)
        fields->Add(FSortByField);
}

bool TYOXFieldFilterRootGroup::HasField(TYOXField* field)
{
    // The test for null keeps a null argument from matching a sort field that is not set.
    return inherited::HasField(field) || (field && field == FSortByField);
}

// A start position alone does not count as content.
bool TYOXFieldFilterRootGroup::IsEmpty() { return inherited::IsEmpty() && !FSortByField && FLimit == 0; }

void TYOXFieldFilterRootGroup::DoAssign(TPersistent* source)
{
    // The conditions and the operation come from the base class. When the source is a plain group,
    // the settings below are left as they are.
    inherited::DoAssign(source);
    if (auto* other = dynamic_cast<TYOXFieldFilterRootGroup*>(source)) {
        SetStart(other->FStart);
        SetLimit(other->FLimit);
        SetSortDirection(other->FSortDirection);
        SetSortByField(other->FSortByField);
    }
}

// --- TYOXFilterSearchString ------------------------------------------------

bool TYOXFilterSearchString::CanShow(const TYOXFields* fields, const TYOXDataTableRow* row)
{
    if (Empty())
        return true;
    // The texts of all suitable fields are gathered before EndComparing gives the verdict. The
    // state in between lives in this object, so it can handle only one row at a time.
    BeginComparing();
    for (TYOXField* field : *fields) {
        TYOXFieldType type = field->GetFieldType();
        // Internal fields and those that are not texts, such as numbers and dates, are not
        // searched.
        if (field->Attributes().Contains(dfaInternal) || !(type == TYOXFieldType::ftText || type == TYOXFieldType::ftTextIndexed || type == TYOXFieldType::ftFileName))
            continue;
        // The search sees what is shown: the text behind an index, and only the name part of a
        // file name.
        MultiValueEnum(row->Cells[size_t(field->Index())],
                       [&](const Variant& v) { AddToCompare(field->GetDisplayValue(v)); });
    }
    return EndComparing();
}

// --- TYOXFilter ------------------------------------------------------------

TYOXFilter::TYOXFilter(TYOXDataProvider* provider) : TYOXFieldFilterRootGroup(provider)
{
    FAlphabeticIndex.OnChange = TNotifyEvent(this, &TYOXFilter::AlphabeticIndexChanged);
}

TYOXCustomFieldFilter* TYOXFilter::CreateSame(TYOXDataProvider* provider) const { return New<TYOXFilter>(provider); }

bool TYOXFilter::CanShow(const TYOXFields* fields, const TYOXDataTableRow* row)
{
    // The search string comes last, as it has to gather the texts of many fields; a row that
    // already failed is spared that work.
    return CanShowByUsedFields(row) && CanShowBySearchString(fields, row);
}

bool TYOXFilter::CanShowByUsedFields(const TYOXDataTableRow* row) { return FAlphabeticIndex.CanShow(row) && CanShow(row); }

// Step 0 is the alphabetic index and step n is child n - 1, so step 3 asks child 2. A step beyond
// the last child raises in Filters.
void TYOXFilter::EnumStepFields(Integer step, TYOXFields* fields)
{
    if (step == 0)
        FAlphabeticIndex.EnumUsedFields(fields);
    else
        Filters(step - 1)->EnumUsedFields(fields);
}

bool TYOXFilter::CanShowBySearchString(const TYOXFields* fields, const TYOXDataTableRow* row)
{
    return FSearchString.CanShow(fields, row);
}

void TYOXFilter::EnumUsedFields(TYOXFields* fields)
{
    inherited::EnumUsedFields(fields);
    FAlphabeticIndex.EnumUsedFields(fields);
}

bool TYOXFilter::HasField(TYOXField* field)
{
    // An inactive index does not count, even if a field is set in it.
    return inherited::HasField(field) || (FAlphabeticIndex.Active() && field == FAlphabeticIndex.Field());
}

bool TYOXFilter::IsEmpty() { return inherited::IsEmpty() && FSearchString.Empty() && !FAlphabeticIndex.Active(); }

// Removes the conditions, the index and the search string under one bracket. The group operation,
// sorting, limit and start stay as they are.
void TYOXFilter::Clear()
{
    BeginUpdate();
    DeleteAll();
    FAlphabeticIndex.Clear();
    SetSearchString({});
    EndUpdate();
}

TYOXFilter* TYOXFilter::Clone() const
{
    // The new filter belongs to the caller. The cast away from const is needed because Assign
    // takes a plain pointer; the source is only read.
    auto* copy = static_cast<TYOXFilter*>(CreateSame(DataProvider()));
    copy->Assign(const_cast<TYOXFilter*>(this));
    return copy;
}

void TYOXFilter::SetSearchString(const UnicodeString& value)
{
    // The comparison avoids a report, and the work that follows from it, when the text has not
    // changed.
    if (FSearchString.Value() != value) {
        FSearchString.SetValue(value);
        Changed();
    }
}

void TYOXFilter::DoAssign(TPersistent* source)
{
    inherited::DoAssign(source);
    if (auto* other = dynamic_cast<TYOXFilter*>(source)) {
        SetSearchString(other->FSearchString.Value());
        FAlphabeticIndex.Assign(&other->FAlphabeticIndex);
    }
}
