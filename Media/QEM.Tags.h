#pragma once
// Binds the fields of a tag format (names or numbers) to the properties of
// the tag record: decoding stored values into the record, appending repeated
// values, keeping unknown fields as custom fields, and enumerating the
// record's values back into (name, value) pairs for writing.
#include <functional>
#include <string>
#include <string_view>

#include "Media/QEM.Core.h"

enum class TQEMPropKind { Str, Int, Int64, Enum, Float };

// A mappable property of the tag record.
struct TQEMPropInfo {
    const char16_t* Name;
    TQEMPropKind Kind;
    UnicodeString (*GetText)(const TQEMTag*); // string kinds
    void (*SetText)(TQEMTag*, const UnicodeString&);
    Int64 (*GetOrd)(const TQEMTag*); // integer and enumeration kinds
    void (*SetOrd)(TQEMTag*, Int64);
};

// By exact name; nil when the record has no such property.
const TQEMPropInfo* QEMFindPropInfo(std::u16string_view AName);

struct TQEMFieldMapItem {
    Integer FieldID = 0;
    std::string FieldName;
    bool MultipleValues = false;
    const TQEMPropInfo* PropInfo = nullptr;
};

class TQEMFieldMap {
public:
    // Room for what a filer maps when it is made (30 to 50 fields), in one allocation.
    TQEMFieldMap() { FItems.reserve(64); }
    // Names compared ignoring the case of A-Z.
    bool Find(std::string_view AName, const TQEMFieldMapItem*& AItem) const;
    bool Find(Integer ID, const TQEMFieldMapItem*& AItem) const;
    bool Find(const TQEMPropInfo* AProp, const TQEMFieldMapItem*& AItem) const;
    void Add(TQEMFieldMapItem AItem) { FItems.push_back(std::move(AItem)); }
    void Unmap(std::string_view AName);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }

private:
    std::vector<TQEMFieldMapItem> FItems;
};

using TQEMEnumValuesProc = std::function<void(const std::string& AName, const std::string& AValue)>;

class TQEMTagMappedFiler : public TObject {
    DECLARE_CLASS(TQEMTagMappedFiler, TObject)
public:
    TQEMTagMappedFiler(TQEMTag* ATag, TStream* AStream);
    void AfterConstruction() override;

    void Map(Integer AFieldID, std::u16string_view APropertyName, bool AMultipleValues = false);
    void Map(std::string_view AFieldName, std::u16string_view APropertyName, bool AMultipleValues = false);
    void Unmap(std::string_view AFieldName) { FMap.Unmap(AFieldName); }

    void SetFieldValue(const TQEMFieldMapItem& AMapItem, const std::string& AValue);
    void SetFieldValue(const TQEMFieldMapItem& AMapItem, const UnicodeString& AValue);
    virtual void SetFieldValue(Integer AFieldID, const std::string& AValue);
    virtual void SetFieldValue(const std::string& AFieldName, const std::string& AValue);
    bool TrySetFieldValue(const std::string& AFieldName, const std::string& AValue);
    void SetTagSize(Integer ATagSize) { FTag->SetTagSize(static_cast<Cardinal>(ATagSize)); }
    void EnumValues(const TQEMEnumValuesProc& AProc, bool ASingleFieldValuePerRecord);

    TStream* Stream() const { return FStream; }
    TQEMTag* Tag() const { return FTag; }
    const TQEMFieldMap& FieldMap() const { return FMap; }
    bool AppendFieldValues = true;

protected:
    virtual UnicodeString DecodeValue(const std::string& AValue, const TQEMFieldMapItem& AMapItem);
    virtual UnicodeString DecodeMultipleValues(const UnicodeString& AValue) { return AValue; }
    virtual std::string EncodeValue(const UnicodeString& AValue, const TQEMFieldMapItem& AMapItem);
    virtual UnicodeString EncodeMultipleValues(const UnicodeString& AValue) { return AValue; }
    virtual std::string FieldIDToName(Integer AFieldID);

    TStream* FStream;
    TQEMTag* FTag;
    TQEMFieldMap FMap;
};

class TQEMTagMappedReader : public TQEMTagMappedFiler {
    DECLARE_CLASS(TQEMTagMappedReader, TQEMTagMappedFiler)
public:
    using TQEMTagMappedFiler::TQEMTagMappedFiler;
};

// With ASplit, each non-empty part between ";"; without, the whole text once
// when not empty.
void TagsEnumValues(std::u16string_view AText, bool ASplit, const std::function<void(const UnicodeString&)>& AProc);
UnicodeString ExtractFirstValue(const UnicodeString& AText);
// Well-formed UTF-8: no overlong forms, surrogates or values beyond U+10FFFF.
bool QEMIsValidUtf8(std::string_view s);
