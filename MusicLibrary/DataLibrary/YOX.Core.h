#pragma once
// The data core: typed fields, indexed strings, value lists and multi-value
// cells, the data selection a source answers a query with, the filter tree
// with its XML form, and the data provider's fetch loop.
//
// Every row value is a Variant; a multi-value cell is a Variant array of
// Integer. The core has no database of its own: a source hands rows over
// through a TYOXDataSelection and the fetch loop tests them against its own
// copy of the filter.
//
// File names follow the base library's path rules (TYOXFileNames): "/" is the
// delimiter, a leading "X:" a drive, and file names compare and hash exactly.
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

class TYOXDataProvider;
class TYOXDataSelection;
class TYOXDataTableRow;
class TYOXIndexedStrings;

// --- Fields ---------------------------------------------------------------

DECLARE_ENUM(TYOXFieldAttribute, dfaCanGroup, dfaCanFilter, dfaMultiValues, dfaInternal, dfaRequired)
using TYOXFieldAttributes = TSet<TYOXFieldAttribute>;
// Scoped: the class library's float types already name ftDouble.
enum class TYOXFieldType { ftInteger, ftDouble, ftText, ftTextIndexed, ftFileName };
DECLARE_ENUM(TYOXFieldGroupSummaryType, fstFirst, fstAverage, fstSum)
// What a field's cell is as a number (TYOXField::FetchNumber), and so which
// read of the selection gives that number (TYOXField::NumberReader).
enum class TYOXNumberCell { ncNone, ncInteger, ncDouble };

struct IYOXFieldDisplayTextProvider : virtual IUnknown {
    DECLARE_INTERFACE(IYOXFieldDisplayTextProvider, IUnknown, "{06DB671F-3A73-48E1-B53A-FBD9890C0D1A}")
    virtual UnicodeString GetDisplayText(const Variant& value) = 0;
};

// File names of values: the name and folder parts, comparison and hashing, in
// one place for the file-name field, the folder filter and the folder tree.
struct TYOXFileNames {
    static bool IsDelimiter(char16_t c) { return c == u'/'; }
    // After the last delimiter (or a leading drive "X:").
    static UnicodeString NamePart(std::u16string_view fileName);
    // Up to and including that delimiter; "" when there is none.
    static UnicodeString FolderPart(std::u16string_view fileName);
    static bool Same(std::u16string_view a, std::u16string_view b) { return a == b; }
    static bool StartsWith(std::u16string_view text, std::u16string_view prefix)
    {
        return text.substr(0, prefix.size()) == prefix;
    }
    static Cardinal Hash(std::u16string_view fileName);
};

// The letter of an alphabetic index: "!" for an empty text or one that
// begins with punctuation, else the first character upper-cased.
struct TYOXAlphabeticIndex {
    static char16_t GetChar(std::u16string_view text);
    static bool IsPunctuation(char16_t c);
};

// One column of a provider's data. Owned by the provider's field list; every
// other holder only refers to it.
class TYOXField : public TNUXUnknownObject {
    DECLARE_CLASS(TYOXField, TNUXUnknownObject)
public:
    explicit TYOXField(const UnicodeString& name);

    // The value at `column` of the selection's current row, stored into the
    // row's cell (a number in place, without a Variant made of it).
    virtual void FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell) = 0;
    // The same cell as a number, without a Variant, for a field whose
    // FetchValue gives an Integer or a Double: which of the two, so that the
    // number makes the very cell FetchValue gives; ncNone for the other kinds
    // (the fetch loop does not ask a field with several values). It reads
    // the selection as NumberReader says.
    virtual TYOXNumberCell FetchNumber(TYOXDataSelection* selection, Integer column, Double& value);
    // The selection's read that gives FetchNumber's number: GetValueAsInt32
    // for ncInteger, GetValueAsFloat for ncDouble, so that a fetch of many
    // rows asks it once and reads the selection itself; ncNone for a field
    // that gives no number or makes its own. A field class that overrides
    // FetchValue overrides this too.
    virtual TYOXNumberCell NumberReader() const { return TYOXNumberCell::ncNone; }
    // True when equal.
    virtual bool CompareValues(const Variant& value1, const Variant& value2);
    virtual char16_t GetAlphabeticIndexChar(const Variant& value);
    virtual UnicodeString GetDisplayValue(const Variant& value);
    virtual TYOXFieldType GetFieldType() { return TYOXFieldType::ftInteger; }
    virtual TYOXFieldGroupSummaryType GetGroupSummaryType() { return fstFirst; }
    virtual Cardinal GetValueHash(const Variant& value);

    // A serial number of the object, fixed for its life.
    Cardinal IdentityHash() const { return FIdentityHash; }

    const UnicodeString& Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& value) { FCaption = value; }
    Integer ImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer value) { FImageIndex = value; }
    const UnicodeString& Name() const { return FName; }
    const TComPtr<IUnknown>& Tag() const { return FTag; }
    void SetTag(TComPtr<IUnknown> value) { FTag = std::move(value); }
    TYOXFieldAttributes Attributes() const { return FAttributes; }
    const TComPtr<IYOXFieldDisplayTextProvider>& DisplayTextProvider() const { return FDisplayTextProvider; }
    void SetDisplayTextProvider(TComPtr<IYOXFieldDisplayTextProvider> value)
    {
        FDisplayTextProvider = std::move(value);
    }
    Integer Index() const { return FIndex; }

protected:
    friend class TYOXDataProvider;
    TYOXFieldAttributes FAttributes;
    Integer FIndex = -1;

private:
    UnicodeString FCaption;
    Integer FImageIndex = 0;
    UnicodeString FName;
    TComPtr<IUnknown> FTag;
    TComPtr<IYOXFieldDisplayTextProvider> FDisplayTextProvider;
    Cardinal FIdentityHash;
};

class TYOXFields : public TNUXObjectList<TYOXField> {
    DECLARE_CLASS(TYOXFields, TNUXObjectList<TYOXField>)
public:
    explicit TYOXFields(bool ownsObjects = false) : TNUXObjectList(ownsObjects) {}

    // References to the source's fields.
    void Assign(const TYOXFields* source);
    bool ContainsOneOf(const TYOXFields* fields) const;
    // Ignoring case; nil when none.
    TYOXField* FindField(std::u16string_view name) const;
    // Keeps the first occurrence of each field, in its place.
    void RemoveDuplicates();
};

// --- Indexed strings ------------------------------------------------------

struct TYOXIndexedString {
    Integer Index;
    TYOXIndexedString* NextByHash;
    TYOXIndexedString* NextByIndex;
    UnicodeString Value;
    Cardinal ValueHash;
    UInt64 Serial; // order of storing: a chain lists the newest first
};

// Texts as small positive integers and back; 0 is the empty text. No lock:
// the owner fills the table before readers fetch.
class TYOXIndexedStrings : public TObject {
    DECLARE_CLASS(TYOXIndexedStrings, TObject)
public:
    using TEnumProc = std::function<void(Integer index, const UnicodeString& value, Cardinal hash)>;
    // The slots Enum orders by: hash modulo this.
    static constexpr Cardinal TableSize = 65535;

    TYOXIndexedStrings();
    ~TYOXIndexedStrings() override;

    static Cardinal HashOfValue(std::u16string_view value);
    static Cardinal HashOfIndex(Integer index);

    // Adds a new text under the next index.
    Integer GetIndex(const UnicodeString& value);
    bool GetIndex(std::u16string_view value, Integer& index) const;
    // "" for 0, negative and unknown indexes.
    UnicodeString GetValue(Integer index) const;
    const UnicodeString* FindValue(Integer index) const;
    // Stores without looking for an entry of the index or text; a hash of 0
    // is computed.
    void AddWithIndex(Integer index, const UnicodeString& value, Cardinal hash);
    void Remove(Integer index);
    // EInvalidOperation when the text is already in the table.
    void Rename(Integer index, const UnicodeString& value);
    // In the order of a table of TableSize slots, each chain newest first.
    void Enum(const TEnumProc& proc) const;
    // Keeps the highest index, so later texts never reuse one.
    void Clear();
    Integer MaxIndex() const { return FMaxIndex; }

protected:
    virtual void DoAdded(Integer index) {}
    virtual void DoRemoved(Integer index) {}
    virtual void DoRenamed(Integer index, const UnicodeString& value, Cardinal hash) {}

private:
    using TSlots = std::vector<TYOXIndexedString*>;
    // Indexes are handed out in a row: the index itself spreads them over
    // the slots and keeps neighbours together.
    Cardinal IndexSlot(Integer index) const { return Cardinal(index) & FSlotMask; }
    Cardinal HashSlot(Cardinal hash) const { return hash & FSlotMask; }
    TYOXIndexedString* FindByIndex(Integer index) const;
    TYOXIndexedString* FindByValue(std::u16string_view value, Cardinal hash) const;
    // Doubles both tables once there are more entries than slots, so chains
    // stay about one entry long; the order within each chain is kept.
    void Grow();
    // Unlinks and frees; false when absent.
    bool DeleteIndex(Integer index);

    TSlots FHashTable;
    TSlots FIndexTable;
    Cardinal FSlotMask;
    size_t FCount = 0;
    UInt64 FSerial = 0;
    Integer FMaxIndex = 0;
};

// --- Values, multi-value cells, the data selection ------------------------

class TYOXValues : public TNUXList<Variant> {
    DECLARE_CLASS(TYOXValues, TNUXList<Variant>)
public:
    TYOXValues();
    virtual void Add(const Variant& value) { TNUXList::Add(value); }
    Integer IndexOf(const Variant& value) const override;
    // Each value as an Integer (EVariantTypeCastError for a non-number).
    std::vector<Integer> ToIntegerList() const;
};

// Sorted ascending, each value once.
class TYOXUniqueValues : public TYOXValues {
    DECLARE_CLASS(TYOXUniqueValues, TYOXValues)
public:
    void Add(const Variant& value) override;
    Integer IndexOf(const Variant& value) const override;
};

// Variant ordering for sorting: the relation, with values that cannot be
// compared ordered by their type code.
Integer YOXCompareVariants(const Variant& a, const Variant& b);

using TYOXValueProc = std::function<void(const Variant& value)>;
using TYOXValuePredicate = std::function<bool(const Variant& value)>;

// Null for an empty list.
Variant MultiValueCreate(const std::vector<Integer>& items);
// Each element of an array; any other value once.
void MultiValueEnum(const Variant& value, const TYOXValueProc& proc);
// An element (or the value) the predicate accepts; stops at the first.
bool MultiValueCheck(const Variant& value, const TYOXValuePredicate& predicate);
bool MultiValueCheckCell(const TYOXDataTableRow* row, TYOXField* field, const TYOXValuePredicate& predicate,
                         bool useDisplayText);
bool MultiValueInclude(Variant& cell, Integer value);
bool MultiValueExclude(Variant& cell, Integer value);
// Mode 0 includes, 1 excludes.
bool MultiValueChange(Variant& cell, Integer value, Integer mode);
// Every element followed by ";"; Empty gives ";".
UnicodeString MultiValueToString(const Variant& value);

// The editing routines' table of cases; Exception "%s <> %s" on a mismatch.
struct TUnitTests {
    static void Run();
};

// The cursor a source answers a query with. Columns are positions in the
// query's used fields.
class TYOXDataSelection : public TObject {
    DECLARE_CLASS(TYOXDataSelection, TObject)
public:
    virtual Double GetValueAsFloat(Integer column) = 0;
    virtual Int64 GetValueAsInt64(Integer column) = 0;
    virtual Integer GetValueAsInt32(Integer column) = 0;
    virtual UnicodeString GetValueAsString(Integer column);
    virtual const char16_t* GetValueAsString(Integer column, Integer& length) = 0;
    // "a;b;c" as an array of Integer, a text without ";" as one Int64.
    virtual Variant GetValueAsVariantArray(Integer column);
    virtual bool HasData() = 0;
    virtual bool HasNextPage() { return false; }
    virtual bool NextRow() = 0;
    // The column read as a number by the read `reader` names (see
    // TYOXField::NumberReader); ncNone reads nothing.
    TYOXNumberCell ReadNumber(TYOXNumberCell reader, Integer column, Double& value)
    {
        if (reader == TYOXNumberCell::ncInteger)
            value = GetValueAsInt32(column);
        else if (reader == TYOXNumberCell::ncDouble)
            value = GetValueAsFloat(column);
        return reader;
    }

    UnicodeString MessageText;
};

// --- Filters --------------------------------------------------------------

DECLARE_ENUM(TYOXFieldFilterOperation, ffoEquals, ffoNotEquals, ffoBetween, ffoLessThan, ffoLessThanOrEquals,
             ffoGreaterThan, ffoGreaterThanOrEquals, ffoContains, ffoBeginsWith, ffoEndsWith)
DECLARE_ENUM(TYOXFieldFilterGroupOperation, fgoOR, fgoAND, fgoNOTOR, fgoNOTAND)

inline constexpr const char16_t* SYOXFieldNotFound = u"The %s field was not found in DataProvider";

class TYOXAlphabeticIndexFilter : public TPersistent {
    DECLARE_CLASS(TYOXAlphabeticIndexFilter, TPersistent)
public:
    bool Active() const { return FField && FValue != 0; }
    bool CanShow(const TYOXDataTableRow* row) const;
    void EnumUsedFields(TYOXFields* fields) const;
    void Clear();
    void Assign(TPersistent* source) override;

    TYOXField* Field() const { return FField; }
    void SetField(TYOXField* value);
    char16_t Value() const { return FValue; }
    void SetValue(char16_t value);
    TNotifyEvent OnChange;

private:
    TYOXField* FField = nullptr;
    char16_t FValue = 0;
};

class TYOXCustomFieldFilter : public TNUXLockablePersistent, public virtual INUXObjectLinksSupport {
    DECLARE_CLASS(TYOXCustomFieldFilter, TNUXLockablePersistent)
public:
    explicit TYOXCustomFieldFilter(TYOXDataProvider* provider) : FDataProvider(provider) {}
    void BeforeDestruction() override;

    // Inside an update bracket.
    void Load(TNUXXMLNode* node);
    void Save(TNUXXMLNode* parent);

    // A new filter of this class over the provider (the virtual constructor).
    virtual TYOXCustomFieldFilter* CreateSame(TYOXDataProvider* provider) const = 0;
    virtual bool CanShow(const TYOXDataTableRow* row) = 0;
    virtual void EnumUsedFields(TYOXFields* fields) = 0;
    virtual bool HasField(TYOXField* field) = 0;
    virtual bool IsEmpty() = 0;

    TYOXDataProvider* DataProvider() const { return FDataProvider; }
    TNotifyEvent OnChanged;

protected:
    friend class TYOXFieldFilterGroup;
    virtual void LoadCore(TNUXXMLNode* node) = 0;
    virtual void SaveCore(TNUXXMLNode* parent) = 0;
    void DoChanged(TNUXPersistentChanges changes) override;
    void Changed() { TNUXLockablePersistent::Changed({apcStruct}); }
    TYOXField* FindFieldOrRaise(const UnicodeString& name) const;

private:
    TYOXDataProvider* FDataProvider;
};

class TYOXFieldFilter : public TYOXCustomFieldFilter {
    DECLARE_CLASS(TYOXFieldFilter, TYOXCustomFieldFilter)
public:
    using TYOXCustomFieldFilter::TYOXCustomFieldFilter;

    TYOXCustomFieldFilter* CreateSame(TYOXDataProvider* provider) const override;
    bool CanShow(const TYOXDataTableRow* row) override;
    bool CanShow(const Variant& value);
    void EnumUsedFields(TYOXFields* fields) override;
    bool HasField(TYOXField* field) override { return field == FField; }
    bool IsEmpty() override { return !FField; }

    TYOXField* Field() const { return FField; }
    void SetField(TYOXField* value);
    TYOXFieldFilterOperation Operation() const { return FOperation; }
    void SetOperation(TYOXFieldFilterOperation value);
    // Writing reports nothing and keeps the check: Value2 settles it.
    Variant Value;
    const Variant& Value2() const { return FValue2; }
    void SetValue2(const Variant& value);
    // A comparison with Integer or Double values: CanShow of a row whose cell
    // holds the Integer or Double x is NumberTest(x). Inline: the fetch loop
    // asks it of most rows.
    bool HasNumberTest() const { return FNumbers; }
    [[gnu::always_inline]] bool NumberTest(Double x) const { return (FLow <= x && x <= FHigh) != FOutside; }

protected:
    void DoAssign(TPersistent* source) override;
    void LoadCore(TNUXXMLNode* node) override;
    void SaveCore(TNUXXMLNode* parent) override;

private:
    void UpdateCheck();
    // The comparison as the closed range of numbers it accepts.
    void SettleNumberRange();
    bool Check(const Variant& v) const;
    // The general rules, for values that are not two numbers.
    bool CheckValue(const Variant& v) const;
    // A multi-value cell, or a text index shown as its text.
    bool CanShowValues(const TYOXDataTableRow* row) const;

    TYOXField* FField = nullptr;
    TYOXFieldFilterOperation FOperation = ffoEquals;
    Variant FValue2;
    bool FUseDisplayText = false;
    bool FFolderOnly = false; // BEGINS on a file name: the file lies directly in the folder
    // Settled with the check: the comparison with Value and (for BETWEEN)
    // Value2 as the numbers from FLow to FHigh (NOT EQUALS: all others), so
    // that its test is the same two comparisons whatever the operation.
    bool FNumbers = false;
    bool FOutside = false;
    Double FLow = 0, FHigh = 0;
};

class TYOXFieldFilterByArray : public TYOXCustomFieldFilter {
    DECLARE_CLASS(TYOXFieldFilterByArray, TYOXCustomFieldFilter)
public:
    explicit TYOXFieldFilterByArray(TYOXDataProvider* provider, TYOXField* field = nullptr);

    TYOXCustomFieldFilter* CreateSame(TYOXDataProvider* provider) const override;
    bool CanShow(const TYOXDataTableRow* row) override;
    void EnumUsedFields(TYOXFields* fields) override;
    bool HasField(TYOXField* field) override { return field == FField; }
    bool IsEmpty() override { return !FField || FValues.Count() == 0; }

    TYOXField* Field() const { return FField; }
    void SetField(TYOXField* value);
    const TYOXValues& Values() const { return FValues; }
    void AddValue(const Variant& value);
    void DeleteValue(Integer index);
    void ClearValues();
    void ReserveValues(Integer count) { FValues.SetCapacity(count); }

protected:
    void DoAssign(TPersistent* source) override;
    void LoadCore(TNUXXMLNode* node) override;
    void SaveCore(TNUXXMLNode* parent) override;

private:
    TYOXField* FField;
    TYOXValues FValues;
};

class TYOXFieldFilterGroup : public TYOXCustomFieldFilter {
    DECLARE_CLASS(TYOXFieldFilterGroup, TYOXCustomFieldFilter)
public:
    explicit TYOXFieldFilterGroup(TYOXDataProvider* provider);
    ~TYOXFieldFilterGroup() override;

    TYOXCustomFieldFilter* CreateSame(TYOXDataProvider* provider) const override;
    bool CanShow(const TYOXDataTableRow* row) override;
    // The same with step(first + i) as the i-th condition's answer.
    template <class Step>
    bool CanShowSteps(const Step& step, Integer first);
    void EnumUsedFields(TYOXFields* fields) override;
    bool HasField(TYOXField* field) override;
    bool IsEmpty() override;

    TYOXFieldFilter* Add();
    TYOXFieldFilter* Add(TYOXField* field, TYOXFieldFilterOperation operation);
    TYOXFieldFilter* Add(TYOXField* field, const Variant& value1, TYOXFieldFilterOperation operation,
                         const Variant& value2 = Null());
    TYOXFieldFilterByArray* Add(TYOXField* field, const TYOXValues* values);
    TYOXFieldFilterGroup* AddGroup();
    void Delete(TYOXCustomFieldFilter* filter);
    void Delete(Integer index);
    void DeleteAll();
    // Runs of consecutive integers become BETWEEN, single ones one by-array filter.
    void Build(std::vector<Integer> values, TYOXField* field);
    void Build(const TYOXValues* values, TYOXField* field);
    // Drops empty children and lifts a lone child group; reports nothing.
    void Pack();

    Integer Count() const { return Integer(FFilters.size()); }
    TYOXCustomFieldFilter* Filters(Integer index) const;
    TYOXFieldFilterGroupOperation Operation = fgoOR;

protected:
    void DoAssign(TPersistent* source) override;
    void LoadCore(TNUXXMLNode* node) override;
    void SaveCore(TNUXXMLNode* parent) override;
    // Its own element, read or written; `depth` counts the groups above.
    void LoadGroup(TNUXXMLNode* node, Integer depth);
    void SaveGroup(TNUXXMLNode* node);
    void AssignGroup(TYOXFieldFilterGroup* source);

private:
    template <class T>
    T* Append(T* filter);
    void ChildChanged(TObject* sender) { Changed(); }
    void ExtractChild(TYOXCustomFieldFilter* filter);

    std::vector<TYOXCustomFieldFilter*> FFilters; // owned
};

template <class Step>
bool TYOXFieldFilterGroup::CanShowSteps(const Step& step, Integer first)
{
    if (FFilters.empty())
        return true;
    bool all = Operation == fgoAND || Operation == fgoNOTAND;
    bool result = all;
    for (size_t i = 0; i < FFilters.size(); ++i) {
        if (step(first + Integer(i)) != all) {
            result = !all;
            break;
        }
    }
    return Operation == fgoNOTOR || Operation == fgoNOTAND ? !result : result;
}

class TYOXFieldFilterRootGroup : public TYOXFieldFilterGroup {
    DECLARE_CLASS(TYOXFieldFilterRootGroup, TYOXFieldFilterGroup)
public:
    using TYOXFieldFilterGroup::TYOXFieldFilterGroup;

    TYOXCustomFieldFilter* CreateSame(TYOXDataProvider* provider) const override;
    void EnumUsedFields(TYOXFields* fields) override;
    bool HasField(TYOXField* field) override;
    bool IsEmpty() override;

    Cardinal Start() const { return FStart; }
    void SetStart(Cardinal value);
    Cardinal Limit() const { return FLimit; }
    void SetLimit(Cardinal value);
    TYOXField* SortByField() const { return FSortByField; }
    void SetSortByField(TYOXField* value);
    TNUXSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TNUXSortDirection value);

protected:
    void DoAssign(TPersistent* source) override;
    // Given the parent element: reads its "group" child.
    void LoadCore(TNUXXMLNode* node) override;
    void SaveCore(TNUXXMLNode* parent) override;

private:
    Cardinal FStart = 0;
    Cardinal FLimit = 0;
    TYOXField* FSortByField = nullptr;
    TNUXSortDirection FSortDirection = sdDefault;
};

// The search box: every word in a display text of the row's text fields.
class TYOXFilterSearchString : public TNUXSearchString {
    DECLARE_CLASS(TYOXFilterSearchString, TNUXSearchString)
public:
    bool CanShow(const TYOXFields* fields, const TYOXDataTableRow* row);
};

class TYOXFilter : public TYOXFieldFilterRootGroup {
    DECLARE_CLASS(TYOXFilter, TYOXFieldFilterRootGroup)
public:
    explicit TYOXFilter(TYOXDataProvider* provider);

    TYOXCustomFieldFilter* CreateSame(TYOXDataProvider* provider) const override;
    // The letter, the conditions, then the search string.
    bool CanShow(const TYOXFields* fields, const TYOXDataTableRow* row);
    // The letter and the conditions: they read only the cells of EnumUsedFields.
    bool CanShowByUsedFields(const TYOXDataTableRow* row);
    // The same step by step: step 0 is the letter, step i + 1 the i-th
    // condition; step(i) answers each, as StepCanShow does, so the fetch loop
    // can fetch a step's cells only when the steps before it passed.
    template <class Step>
    bool CanShowBySteps(const Step& step)
    {
        return step(0) && CanShowSteps(step, 1);
    }
    // A step's answer for a row that holds the step's cells.
    bool StepCanShow(Integer step, const TYOXDataTableRow* row)
    {
        if (step == 0)
            return !FAlphabeticIndex.Active() || FAlphabeticIndex.CanShow(row);
        return Filters(step - 1)->CanShow(row);
    }
    Integer StepCount() const { return Count() + 1; }
    // The fields the step reads (those of EnumUsedFields, by step).
    void EnumStepFields(Integer step, TYOXFields* fields);
    // The search string over the texts of the given fields.
    bool CanShowBySearchString(const TYOXFields* fields, const TYOXDataTableRow* row);
    bool HasSearchString() const { return !FSearchString.Empty(); }
    using TYOXFieldFilterRootGroup::CanShow;
    void EnumUsedFields(TYOXFields* fields) override;
    bool HasField(TYOXField* field) override;
    bool IsEmpty() override;
    void Clear();
    // The caller owns the copy.
    TYOXFilter* Clone() const;

    TYOXAlphabeticIndexFilter& AlphabeticIndex() { return FAlphabeticIndex; }
    UnicodeString SearchString() { return FSearchString.Value(); }
    void SetSearchString(const UnicodeString& value);

protected:
    void DoAssign(TPersistent* source) override;

private:
    void AlphabeticIndexChanged(TObject* sender) { Changed(); }

    TYOXAlphabeticIndexFilter FAlphabeticIndex;
    TYOXFilterSearchString FSearchString;
};

// Text of the XML tables, exact and case-sensitive.
UnicodeString YOXFieldFilterOperationToText(TYOXFieldFilterOperation value);
UnicodeString YOXFieldFilterGroupOperationToText(TYOXFieldFilterGroupOperation value);
UnicodeString YOXSortDirectionToText(TNUXSortDirection value);
// Missing or unknown texts give `def`.
TNUXSortDirection YOXSortDirectionFromText(std::u16string_view text, TNUXSortDirection def);

// --- Rows, tables, queries, the provider ----------------------------------

class TYOXDataTableRow : public TObject {
    DECLARE_CLASS(TYOXDataTableRow, TObject)
public:
    explicit TYOXDataTableRow(Integer cellCount) : Cells(size_t(cellCount > 0 ? cellCount : 0)) {}
    // EArgumentException (the class name) for another cell count.
    void Assign(const TYOXDataTableRow* source);
    std::vector<Variant> Cells;
};

class TYOXDataTable : public TObject {
    DECLARE_CLASS(TYOXDataTable, TObject)
public:
    explicit TYOXDataTable(TYOXDataProvider* provider);

    virtual void ClearData();
    UnicodeString GetDisplayValue(const TYOXDataTableRow* row, TYOXField* field) const;
    UnicodeString GetDisplayValue(const TYOXDataTableRow* row, Integer fieldIndex) const;
    bool HasDataForField(TYOXField* field) const;
    bool IsEmpty() const { return FRows.Count() == 0; }
    // EArgumentException (the class name) for more fields than FieldCount.
    void SetFields(const TYOXFields* fields);

    Integer FieldCount() const { return Integer(FFields.size()); }
    TYOXField* Fields(Integer index) const { return FFields[size_t(index)]; }
    Integer RowCount() const { return FRows.Count(); }
    TYOXDataTableRow* Rows(Integer index) const { return FRows[index]; }
    void AddRow(TYOXDataTableRow* row) { FRows.Add(row); }
    // Appends the source's rows, leaving it without any.
    void MoveRowsFrom(TYOXDataTable* source);

    UnicodeString Message;
    Cardinal PageOffset = 0;
    Cardinal PageSize = 0;

private:
    std::vector<TYOXField*> FFields;
    TNUXObjectList<TYOXDataTableRow> FRows;
};

class TYOXDataQuery : public TNUXUnknownObject {
    DECLARE_CLASS(TYOXDataQuery, TNUXUnknownObject)
public:
    TYOXDataQuery() : CustomFilter(nullptr) {}
    TYOXFilter CustomFilter;
    TYOXFields UsedFields;
};

// Takes the row by setting it to nil.
using TYOXReceiveRowProc = std::function<void(TYOXDataTableRow*& row)>;
using TYOXEnumValuesProc = TYOXValueProc;
using TYOXCancelCallback = std::function<bool()>;

// The source of a data view: owns its fields, registered once, and fetches
// rows through a query it answers with a selection.
class TYOXDataProvider : public TObject {
    DECLARE_CLASS(TYOXDataProvider, TObject)
public:
    TYOXDataProvider();
    ~TYOXDataProvider() override;
    // Registers the fields.
    void AfterConstruction() override;

    void AddField(TYOXField* field);
    void AddInternalField(TYOXField* field);
    TYOXField* FindField(std::u16string_view name) const { return FFields->FindField(name); }

    void PopulateData(const TYOXReceiveRowProc& receive, TYOXFilter* filter, const TYOXFields* fields,
                      const TYOXCancelCallback& cancel = {});
    void PopulateData(TYOXDataTable* table, TYOXFilter* filter, const TYOXFields* fields,
                      const TYOXCancelCallback& cancel = {});
    void PopulateFieldValues(TYOXField* field, TYOXFilter* filter, const TYOXEnumValuesProc& proc,
                             const TYOXCancelCallback& cancel);
    void PopulateFieldValues(TYOXField* field, TYOXFilter* filter, TYOXValues* values);
    void PopulateFieldValues(TYOXField* field, TYOXValues* values);

    const TYOXFields* Fields() const { return FFields.get(); }
    Integer FieldCount() const { return FFields->Count(); }

protected:
    virtual std::unique_ptr<TYOXFields> CreateFields();
    // False when there is nothing to read.
    virtual bool CreateSelection(TYOXDataQuery* query, TYOXDataSelection*& selection) = 0;
    virtual TYOXDataQuery* CreateQuery(TYOXFilter* filter, const TYOXFields* fields);
    // The fetch loop. The caller's filter is only read.
    virtual void Populate(const TYOXReceiveRowProc& receive, TYOXFilter* filter, UnicodeString& message,
                          Cardinal& rowsRead, Cardinal& pageSize, const TYOXCancelCallback& cancel,
                          const TYOXFields* fields, bool includeRequiredFields);
    virtual void PopulateFields() = 0;

private:
    void ReadRows(const TYOXReceiveRowProc& receive, TYOXDataQuery* query, TYOXDataSelection* selection,
                  bool testRows, Cardinal limit, const TYOXFields* fields, Cardinal& rowsRead,
                  const TYOXCancelCallback& cancel);

    std::unique_ptr<TYOXFields> FFields;
};
