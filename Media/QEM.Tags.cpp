/*
 * Moves tag values between stored fields and the properties of a tag record, driven by a map that
 * each filer fills when it is constructed. On reading, a stored value is looked up by name or
 * number, decoded to text and passed to the property's setter; a field with no map entry goes to
 * the record's custom fields as raw bytes. On writing, the walk runs over the property table,
 * encodes what is not empty and then appends the custom fields. Both directions share the static
 * property table, whose element addresses serve as the identity of a property.
 */
#include "Media/QEM.Tags.h"

#include <cmath>
#include <unordered_map>

#include "platform/os/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TQEMTagMappedFiler)
IMPLEMENT_CLASS(TQEMTagMappedReader)

namespace {

// Builds an entry from the property's name alone, so the record must have a getter called Name and
// a setter called SetName. The captureless lambdas convert to the plain function pointers of
// TQEMPropInfo.
#define QEM_STR(Name)                                                                                    \
    TQEMPropInfo{u## #Name, TQEMPropKind::Str, [](const TQEMTag* t) { return UnicodeString(t->Name()); }, \
                 [](TQEMTag* t, const UnicodeString& v) { t->Set##Name(v); }, nullptr, nullptr}
// Float entries carry no accessors at all. Code that handles a property must test Kind before it
// calls through a pointer; reading and enumerating both throw for this kind.
#define QEM_FLOAT(Name) TQEMPropInfo{u## #Name, TQEMPropKind::Float, nullptr, nullptr, nullptr, nullptr}

// The mappable properties in the order a record is enumerated.
const TQEMPropInfo PropInfos[] = {
    QEM_STR(Album), QEM_STR(AlbumArtist), QEM_STR(Artist),
    TQEMPropInfo{u"BPM", TQEMPropKind::Int, nullptr, nullptr, [](const TQEMTag* t) -> Int64 { return t->BPM(); },
                 [](TQEMTag* t, Int64 v) { t->SetBPM(static_cast<Integer>(std::clamp<Int64>(v, -1, 32767))); }},
    QEM_STR(Catalog), QEM_STR(Comment), QEM_STR(Composer), QEM_STR(Conductor), QEM_STR(Copyright),
    QEM_STR(CueSheet), QEM_STR(Date), QEM_STR(Disk), QEM_STR(DiskNumber), QEM_STR(DiskTotal), QEM_STR(EncodedBy),
    QEM_STR(Genre), QEM_STR(ISRC), QEM_STR(Link), QEM_STR(Lyricist), QEM_STR(Lyrics), QEM_STR(Mood),
    QEM_STR(Publisher),
    TQEMPropInfo{u"Rating", TQEMPropKind::Int, nullptr, nullptr,
                 [](const TQEMTag* t) -> Int64 { return t->Rating(); },
                 [](TQEMTag* t, Int64 v) { t->SetRating(static_cast<Integer>(v)); }},
    QEM_STR(Title), QEM_STR(Track), QEM_STR(TrackNumber), QEM_STR(TrackTotal), QEM_STR(AlbumGain),
    QEM_FLOAT(AlbumGainAsSingle), QEM_STR(AlbumPeak), QEM_FLOAT(AlbumPeakAsSingle), QEM_STR(TrackGain),
    QEM_FLOAT(TrackGainAsSingle), QEM_STR(TrackPeak), QEM_FLOAT(TrackPeakAsSingle), QEM_FLOAT(FileDateOfCreation),
    QEM_FLOAT(FileDateOfModification), QEM_STR(FileName),
    TQEMPropInfo{u"FileSize", TQEMPropKind::Int64, nullptr, nullptr,
                 [](const TQEMTag* t) -> Int64 { return t->FileSize(); },
                 [](TQEMTag* t, Int64 v) { t->SetFileSize(v); }},
    TQEMPropInfo{u"PartOfCompilation", TQEMPropKind::Enum, nullptr, nullptr,
                 [](const TQEMTag* t) -> Int64 { return t->PartOfCompilation() ? 1 : 0; },
                 [](TQEMTag* t, Int64 v) { t->SetPartOfCompilation(v != 0); }},
};

#undef QEM_STR
#undef QEM_FLOAT

} // namespace

// The result points into PropInfos and stays valid for the whole run. TQEMFieldMap::Find compares
// these pointers, not names, so a property must not be copied into a second table.
const TQEMPropInfo* QEMFindPropInfo(std::u16string_view AName)
{
    // Every filer maps its fields on construction: the names are indexed once.
    static const auto byName = [] {
        // The keys are views of the string literals in PropInfos, so the index owns no text and
        // depends on the table staying static.
        std::unordered_map<std::u16string_view, const TQEMPropInfo*> index;
        for (const TQEMPropInfo& p : PropInfos)
            index.emplace(p.Name, &p);
        return index;
    }();
    const auto found = byName.find(AName);
    return found == byName.end() ? nullptr : found->second;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values beyond U+10FFFF).
bool QEMIsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // n is the number of continuation bytes that must follow, and cp gathers the code point.
        // E2 82 AC gives n = 2 and cp = 0x2, then 0x82, then 0x20AC.
        size_t n;
        Cardinal cp;
        if (c < 0x80) {
            ++i;
            // The lead byte ranges leave out C0 and C1, which could only encode values below 0x80.
            // That is why the final check has no case for n == 1.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        // i is below the size here, so the subtraction can't wrap; a sequence cut off by the end
        // of the text is rejected before its bytes are read.
        if (n > s.size() - i - 1)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (d & 0x3F);
        }
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += n + 1;
    }
    return true;
}

// --- TQEMFieldMap -------------------------------------------------------------

bool TQEMFieldMap::Find(std::string_view AName, const TQEMFieldMapItem*& AItem) const
{
    // The first match in mapping order wins. The pointer handed out refers into FItems, so it must
    // not be kept across an Add or Unmap.
    for (const TQEMFieldMapItem& item : FItems)
        if (SameAsciiText(item.FieldName, AName)) {
            AItem = &item;
            return true;
        }
    AItem = nullptr;
    return false;
}

bool TQEMFieldMap::Find(Integer ID, const TQEMFieldMapItem*& AItem) const
{
    for (const TQEMFieldMapItem& item : FItems)
        if (item.FieldID == ID) {
            AItem = &item;
            return true;
        }
    AItem = nullptr;
    return false;
}

bool TQEMFieldMap::Find(const TQEMPropInfo* AProp, const TQEMFieldMapItem*& AItem) const
{
    // When several fields are mapped to one property, this finds the one mapped first, which is
    // therefore the field written by EnumValues. The others still serve for reading.
    for (const TQEMFieldMapItem& item : FItems)
        if (item.PropInfo == AProp) {
            AItem = &item;
            return true;
        }
    AItem = nullptr;
    return false;
}

// Removes the first entry of that name only and does nothing when there is none. The field is then
// treated as unknown if no other entry has the name.
void TQEMFieldMap::Unmap(std::string_view AName)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (SameAsciiText(it->FieldName, AName)) {
            FItems.erase(it);
            return;
        }
}

// --- TQEMTagMappedFiler -------------------------------------------------------

TQEMTagMappedFiler::TQEMTagMappedFiler(TQEMTag* ATag, TStream* AStream) : FStream(AStream), FTag(ATag) {}

// Sets up the mappings shared by the formats. A derived filer that overrides this and wants them
// has to call the inherited method, and its place in that order decides which mapping is found
// first.
void TQEMTagMappedFiler::AfterConstruction()
{
    inherited::AfterConstruction();
    if (FTag->Attributes().Contains(atoCueSheetField))
        Map("CueSheet", u"CueSheet");
    Map("replaygain_album_gain", u"AlbumGain");
    Map("replaygain_album_peak", u"AlbumPeak");
    Map("replaygain_track_peak", u"TrackPeak");
    Map("replaygain_track_gain", u"TrackGain");
}

void TQEMTagMappedFiler::Map(Integer AFieldID, std::u16string_view APropertyName, bool AMultipleValues)
{
    // An unknown property name leaves PropInfo nil. Such a field counts as mapped, so its value is
    // dropped on reading instead of becoming a custom field.
    FMap.Add({AFieldID, {}, AMultipleValues, QEMFindPropInfo(APropertyName)});
}

void TQEMTagMappedFiler::Map(std::string_view AFieldName, std::u16string_view APropertyName, bool AMultipleValues)
{
    FMap.Add({0, std::string(AFieldName), AMultipleValues, QEMFindPropInfo(APropertyName)});
}

UnicodeString TQEMTagMappedFiler::DecodeValue(const std::string& AValue, const TQEMFieldMapItem& AMapItem)
{
    // Bytes that are not well-formed UTF-8 are taken as text in the ANSI code page. A lone E9, for
    // example, announces two more bytes, fails the check and is decoded by AnsiToUnicode.
    UnicodeString text = QEMIsValidUtf8(AValue) ? Utf8ToString(AValue) : UnicodeString();
    if (text.empty() && !AValue.empty())
        text = AnsiToUnicode(AValue);
    return Trim(text);
}

std::string TQEMTagMappedFiler::EncodeValue(const UnicodeString& AValue, const TQEMFieldMapItem& AMapItem)
{
    return StringToUtf8(AValue);
}

std::string TQEMTagMappedFiler::FieldIDToName(Integer AFieldID)
{
    return std::to_string(AFieldID);
}

void TQEMTagMappedFiler::SetFieldValue(const TQEMFieldMapItem& AMapItem, const std::string& AValue)
{
    SetFieldValue(AMapItem, DecodeValue(AValue, AMapItem));
}

// Stores decoded text according to the kind of the property. Only string properties collect
// repeated fields; for numbers and Booleans a later field replaces the earlier one.
void TQEMTagMappedFiler::SetFieldValue(const TQEMFieldMapItem& AMapItem, const UnicodeString& AValue)
{
    const TQEMPropInfo* prop = AMapItem.PropInfo;
    if (!prop)
        return;
    switch (prop->Kind) {
    case TQEMPropKind::Int:
    case TQEMPropKind::Int64: {
        Extended value = 0;
        // Parsing as a floating-point number accepts fractions, which are then cut: "128.7" stores
        // 128. Text that is no number stores 0.
        if (!TryStrToFloat(AValue, value, InvariantFormatSettings()) || !std::isfinite(value))
            value = 0;
        // The bounds lie just inside the range of Int64, because casting a floating-point value
        // outside that range is undefined.
        prop->SetOrd(FTag, static_cast<Int64>(std::clamp<Extended>(std::trunc(value), -9.2e18, 9.2e18)));
        break;
    }
    case TQEMPropKind::Enum: {
        // A Boolean: by its value names or a number in range.
        if (SameText(AValue, u"True") || AValue == u"1")
            prop->SetOrd(FTag, 1);
        else if (SameText(AValue, u"False") || AValue == u"0")
            prop->SetOrd(FTag, 0);
        // Text that matches none of these forms leaves the property as it was.
        break;
    }
    case TQEMPropKind::Str: {
        UnicodeString value = AMapItem.MultipleValues ? DecodeMultipleValues(AValue) : AValue;
        // With "Rock" already stored, a second field "Pop" gives "Rock;Pop". An empty value keeps
        // the current text. With AppendFieldValues off, the new value replaces the old, even when
        // empty.
        if (AppendFieldValues) {
            const UnicodeString current = prop->GetText(FTag);
            if (!current.empty() && !value.empty())
                value = current + u";" + value;
            else if (value.empty())
                value = current;
        }
        prop->SetText(FTag, value);
        break;
    }
    case TQEMPropKind::Float:
        throw ENotSupportedException(prop->Name);
    }
}

void TQEMTagMappedFiler::SetFieldValue(Integer AFieldID, const std::string& AValue)
{
    const TQEMFieldMapItem* item;
    // An unmapped number is kept under the name FieldIDToName gives it, by default its decimal
    // digits.
    if (FMap.Find(AFieldID, item))
        SetFieldValue(*item, AValue);
    else
        FTag->CustomFields().Add(FieldIDToName(AFieldID), AValue);
}

// Derived readers override this to treat some names specially; TrySetFieldValue is the part that
// reports whether the map knew the name.
void TQEMTagMappedFiler::SetFieldValue(const std::string& AFieldName, const std::string& AValue)
{
    if (!TrySetFieldValue(AFieldName, AValue))
        FTag->CustomFields().Add(AFieldName, AValue);
}

bool TQEMTagMappedFiler::TrySetFieldValue(const std::string& AFieldName, const std::string& AValue)
{
    const TQEMFieldMapItem* item;
    // Fields mapped by number have an empty name, so an empty name has to be refused before the
    // lookup or it would match one of them.
    if (AFieldName.empty() || !FMap.Find(AFieldName, item))
        return false;
    SetFieldValue(*item, AValue);
    return true;
}

void TQEMTagMappedFiler::EnumValues(const TQEMEnumValuesProc& AProc, bool ASingleFieldValuePerRecord)
{
    for (const TQEMPropInfo& prop : PropInfos) {
        const TQEMFieldMapItem* item;
        if (!FMap.Find(&prop, item))
            continue;
        UnicodeString text;
        switch (prop.Kind) {
        case TQEMPropKind::Int:
        case TQEMPropKind::Int64:
        case TQEMPropKind::Enum:
            // Zero means not set, so neither a zero number nor a false Boolean is passed on.
            if (const Int64 v = prop.GetOrd(FTag))
                text = IntToStr(v);
            break;
        case TQEMPropKind::Str: text = prop.GetText(FTag); break;
        case TQEMPropKind::Float: throw ENotSupportedException(prop.Name);
        }
        if (text.empty())
            continue;
        const std::string name = item->FieldName.empty() ? FieldIDToName(item->FieldID) : item->FieldName;
        // With single values per record, "A;B" in a multiple-value field gives two calls with the
        // same name. Otherwise the text goes out in one call, after EncodeMultipleValues has put
        // it into the format's own form. A field not marked as multiple keeps its semicolons.
        if (ASingleFieldValuePerRecord && item->MultipleValues)
            TagsEnumValues(text, true, [&](const UnicodeString& part) { AProc(name, EncodeValue(part, *item)); });
        else
            AProc(name, EncodeValue(item->MultipleValues ? EncodeMultipleValues(text) : text, *item));
    }
    // Custom fields bypass EncodeValue, since they were stored as the undecoded bytes.
    const TKUBFileInfoCustomFields& fields = FTag->CustomFields();
    for (Integer i = 0; i < fields.Count(); ++i)
        AProc(fields.Items(i).Name, fields.Items(i).Value);
}

void TagsEnumValues(std::u16string_view AText, bool ASplit, const std::function<void(const UnicodeString&)>& AProc)
{
    if (!ASplit) {
        if (!AText.empty())
            AProc(UnicodeString(AText));
        return;
    }
    size_t start = 0;
    // For "A;;B" the parts start at 0, 2 and 3, and the empty one at 2 is skipped. After a closing
    // ";" start equals the size, which gives one last empty part and ends the loop.
    while (start <= AText.size()) {
        size_t end = AText.find(u';', start);
        if (end == std::u16string_view::npos)
            end = AText.size();
        if (end > start)
            AProc(UnicodeString(AText.substr(start, end - start)));
        start = end + 1;
    }
}

UnicodeString ExtractFirstValue(const UnicodeString& AText)
{
    // Without a ";" find returns npos and substr yields the whole text.
    return AText.substr(0, AText.find(u';'));
}
