/*
 * Gives each kind of column its storage type, display text, hash and group summary. The classes
 * form three families, for doubles, integers and texts, and the more special ones mostly change
 * how a value is shown or summed up. What FetchValue stores and what NumberReader announces have
 * to match, so a class that changes one must look at the other. Filters read GetFieldType to
 * choose how a condition is tested.
 */
#pragma once
// The ten typed fields of the data core.
#include "MusicLibrary/DataLibrary/YOX.Core.h"

class TYOXDoubleField : public TYOXField {
    DECLARE_CLASS(TYOXDoubleField, TYOXField)
public:
    using TYOXField::TYOXField;
    void FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell) final;
    // Matches the Double that FetchValue stores. Both are final, so a derived field cannot change
    // one without the other.
    TYOXNumberCell NumberReader() const final { return TYOXNumberCell::ncDouble; }
    // Date and duration fields inherit this type and are told apart only by their display and
    // summary.
    TYOXFieldType GetFieldType() override { return TYOXFieldType::ftDouble; }
    // Over the 8 bytes of the double; -0.0 hashes as 0.0, which it equals.
    Cardinal GetValueHash(const Variant& value) override;
};

// Days since 1899-12-30; "yyyy.MM.dd hh:mm:ss", empty for (about) zero.
class TYOXDateTimeField : public TYOXDoubleField {
    DECLARE_CLASS(TYOXDateTimeField, TYOXDoubleField)
public:
    using TYOXDoubleField::TYOXDoubleField;
    UnicodeString GetDisplayValue(const Variant& value) override;
};

// Seconds, shown as "5:27" or "1:02:05".
class TYOXDurationField : public TYOXDoubleField {
    DECLARE_CLASS(TYOXDurationField, TYOXDoubleField)
public:
    using TYOXDoubleField::TYOXDoubleField;
    UnicodeString GetDisplayValue(const Variant& value) override;
    TYOXFieldGroupSummaryType GetGroupSummaryType() override { return fstSum; }
};

class TYOXIntegerField : public TYOXField {
    DECLARE_CLASS(TYOXIntegerField, TYOXField)
public:
    explicit TYOXIntegerField(const UnicodeString& name);
    // Left open for overriding because the 64-bit field needs a wider read.
    void FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell) override;
    TYOXNumberCell NumberReader() const override { return TYOXNumberCell::ncInteger; }
    Cardinal GetValueHash(const Variant& value) override;
};

// Whole numbers read at 64 bits. A Double is exact only up to 2^53, so 9007199254740993 would turn
// into 9007199254740992; that is why no number reader is offered.
class TYOXInt64Field : public TYOXIntegerField {
    DECLARE_CLASS(TYOXInt64Field, TYOXIntegerField)
public:
    using TYOXIntegerField::TYOXIntegerField;
    void FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell) final;
    // An Int64 is not always a Double.
    TYOXNumberCell NumberReader() const final { return TYOXNumberCell::ncNone; }
};

// Bytes, shown as "3.50 MB".
class TYOXFileSizeField : public TYOXInt64Field {
    DECLARE_CLASS(TYOXFileSizeField, TYOXInt64Field)
public:
    using TYOXInt64Field::TYOXInt64Field;
    UnicodeString GetDisplayValue(const Variant& value) override;
    TYOXFieldGroupSummaryType GetGroupSummaryType() override { return fstSum; }
};

// Differs from its base only in the summary: a group with the values 3 and 5 gives 4, not 8.
class TYOXMarkField : public TYOXIntegerField {
    DECLARE_CLASS(TYOXMarkField, TYOXIntegerField)
public:
    using TYOXIntegerField::TYOXIntegerField;
    TYOXFieldGroupSummaryType GetGroupSummaryType() override { return fstAverage; }
};

// Cells hold indexes into Strings (not owned).
class TYOXIndexedStringField : public TYOXField {
    DECLARE_CLASS(TYOXIndexedStringField, TYOXField)
public:
    // The string table must outlive the field, which keeps the pointer and looks texts up on
    // demand.
    TYOXIndexedStringField(const UnicodeString& name, TYOXIndexedStrings* strings);
    void FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell) override;
    // The text's index; none for a cell of several.
    TYOXNumberCell NumberReader() const override
    {
        return FAttributes.Contains(dfaMultiValues) ? TYOXNumberCell::ncNone : TYOXNumberCell::ncInteger;
    }
    UnicodeString GetDisplayValue(const Variant& value) override;
    // Tells a filter that a string condition has to be matched with the display text, since the
    // cell itself holds an index.
    TYOXFieldType GetFieldType() override { return TYOXFieldType::ftTextIndexed; }
    TYOXIndexedStrings* Strings() const { return FStrings; }

private:
    TYOXIndexedStrings* FStrings;
};

class TYOXStringField : public TYOXField {
    DECLARE_CLASS(TYOXStringField, TYOXField)
public:
    explicit TYOXStringField(const UnicodeString& name);
    void FetchValue(TYOXDataSelection* selection, Integer column, Variant& cell) override;
    TYOXFieldType GetFieldType() override { return TYOXFieldType::ftText; }
};

// A full file name, shown by its name part; compared and hashed exactly.
class TYOXFileNameField : public TYOXStringField {
    DECLARE_CLASS(TYOXFileNameField, TYOXStringField)
public:
    explicit TYOXFileNameField(const UnicodeString& name);
    // Has to change together with GetValueHash, as equal values must hash alike.
    bool CompareValues(const Variant& value1, const Variant& value2) override;
    char16_t GetAlphabeticIndexChar(const Variant& value) override;
    UnicodeString GetDisplayValue(const Variant& value) override;
    // Makes a "begins with" filter use the file name rules and allows its test for a single
    // folder.
    TYOXFieldType GetFieldType() override { return TYOXFieldType::ftFileName; }
    Cardinal GetValueHash(const Variant& value) override;
};
