#pragma once
// The class library's string lists: the abstract TStrings (text, delimited
// text, name=value pairs, loading and saving) and TStringList, which stores
// strings with an object each and can keep them sorted.
//
// Line breaks: Text ends every line with CR LF, the break of the system's
// stored files; reading takes CR LF, CR and LF.
//
// Stored text: see LoadFromStream and SaveToStream; the signature is written
// while WriteBOM is set. Comparisons use the locale (LocaleCompare).
#include <vector>

#include "platform/classes/Lists.h"
#include "platform/classes/Persistent.h"
#include "platform/classes/Stream.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/Event.h"

class TStringList;

enum TDuplicates { dupIgnore, dupAccept, dupError };

inline constexpr const char16_t* sLineBreak = u"\r\n";
inline constexpr const char16_t* SDuplicateString = u"List does not allow duplicates";
inline constexpr const char16_t* SSortedListError = u"Operation not allowed on sorted list";

// <0, 0 or >0 as the item at index1 sorts before, with or after the one at index2.
using TStringListSortCompare = Integer (*)(TStringList* list, Integer index1, Integer index2);

class TStrings : public TPersistent {
    DECLARE_CLASS(TStrings, TPersistent)
public:
    virtual Integer Add(const UnicodeString& s);
    virtual Integer AddObject(const UnicodeString& s, TObject* object);
    void AddStrings(TStrings* strings);
    // From other strings: their items (strings and objects) and settings.
    void Assign(TPersistent* source) override;
    virtual void Insert(Integer index, const UnicodeString& s) = 0;
    virtual void InsertObject(Integer index, const UnicodeString& s, TObject* object);
    virtual void Delete(Integer index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(Integer index1, Integer index2);
    virtual void Move(Integer curIndex, Integer newIndex);

    virtual Integer IndexOf(const UnicodeString& s) const;
    // The first item "name<separator>..." whose name compares equal.
    virtual Integer IndexOfName(const UnicodeString& name) const;
    virtual Integer IndexOfObject(TObject* object) const;

    UnicodeString Strings(Integer index) const { return Get(index); }
    void SetStrings(Integer index, const UnicodeString& s) { Put(index, s); }
    TObject* Objects(Integer index) const { return GetObject(index); }
    void SetObjects(Integer index, TObject* object) { PutObject(index, object); }
    Integer Count() const { return GetCount(); }
    Integer Capacity() const { return GetCapacity(); }
    void SetCapacity(Integer capacity) { DoSetCapacity(capacity); }

    // The text before the first separator; empty when there is none.
    UnicodeString Names(Integer index) const;
    // The text after the separator of the item IndexOfName finds; empty when
    // none. Setting a non-empty value replaces or adds "name=value"; setting
    // an empty one deletes the item.
    UnicodeString Values(const UnicodeString& name) const;
    void SetValues(const UnicodeString& name, const UnicodeString& value);
    // The text after the first separator; empty when there is none or for an
    // index below 0.
    UnicodeString ValueFromIndex(Integer index) const;
    void SetValueFromIndex(Integer index, const UnicodeString& value);
    char16_t NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(char16_t c) { FNameValueSeparator = c; }

    UnicodeString Text() const { return GetTextStr(); }
    void SetText(const UnicodeString& text) { SetTextStr(text); }
    // The items joined by Delimiter; items holding blanks, control characters,
    // the delimiter or the quote character are quoted (with StrictDelimiter,
    // none are). Reading splits at the delimiter and, without StrictDelimiter,
    // also at blanks, and takes quoted parts with doubled quotes inside.
    UnicodeString DelimitedText() const;
    void SetDelimitedText(const UnicodeString& text);
    // DelimitedText with "," and '"', never strict.
    UnicodeString CommaText() const;
    void SetCommaText(const UnicodeString& text);
    char16_t Delimiter() const { return FDelimiter; }
    void SetDelimiter(char16_t c) { FDelimiter = c; }
    char16_t QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(char16_t c) { FQuoteChar = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool value) { FStrictDelimiter = value; }

    // Everything from the stream's position to its end becomes Text.
    // Loading recognises a byte-order signature; without one the text is in
    // `encoding` (TEncoding::Default when nullptr). Saving uses `encoding`, else
    // the one the last load found, else TEncoding::Default.
    virtual void LoadFromStream(TStream* stream, TEncoding* encoding = nullptr);
    virtual void SaveToStream(TStream* stream, TEncoding* encoding = nullptr) const;
    virtual void LoadFromFile(const UnicodeString& fileName, TEncoding* encoding = nullptr);
    virtual void SaveToFile(const UnicodeString& fileName, TEncoding* encoding = nullptr) const;
    TEncoding* Encoding() const { return FEncoding; }
    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool value) { FWriteBOM = value; }

    // Brackets bulk changes; the outermost pair reports them once.
    void BeginUpdate();
    void EndUpdate();

protected:
    virtual UnicodeString Get(Integer index) const = 0;
    virtual Integer GetCount() const = 0;
    virtual TObject* GetObject(Integer index) const { return nullptr; }
    virtual void Put(Integer index, const UnicodeString& s);
    virtual void PutObject(Integer index, TObject* object) {}
    virtual Integer GetCapacity() const { return GetCount(); }
    virtual void DoSetCapacity(Integer capacity) {}
    virtual UnicodeString GetTextStr() const;
    virtual void SetTextStr(const UnicodeString& text);
    // Called with true when the outermost BeginUpdate opens, false when it closes.
    virtual void SetUpdateState(bool updating) {}
    // The comparison of IndexOf, IndexOfName and sorting; ignores case here.
    virtual Integer CompareStrings(std::u16string_view s1, std::u16string_view s2) const;
    Integer UpdateCount() const { return FUpdateCount; }
    [[noreturn]] static void Error(const char16_t* message, Integer data);

private:
    UnicodeString JoinDelimited(char16_t delimiter, char16_t quote, bool strict) const;
    void SplitDelimited(const UnicodeString& text, char16_t delimiter, char16_t quote, bool strict);

    Integer FUpdateCount = 0;
    char16_t FDelimiter = u',';
    char16_t FQuoteChar = u'"';
    char16_t FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
    bool FWriteBOM = true;
    TEncoding* FEncoding = nullptr; // a standard encoding, or nullptr
};

class TStringList : public TStrings {
    DECLARE_CLASS(TStringList, TStrings)
public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
    template <class T>
    TStringList(T*) = delete; // not an owner: keeps pointers from passing as the flag
    ~TStringList() override;

    // Unsorted: appends. Sorted: inserts at the sorted place; an equal item
    // already there is, by Duplicates, kept alone (its index is returned),
    // joined, or an EStringListError.
    Integer Add(const UnicodeString& s) override;
    Integer AddObject(const UnicodeString& s, TObject* object) override;
    // Also takes Sorted, Duplicates and CaseSensitive from another list.
    void Assign(TPersistent* source) override;
    void Insert(Integer index, const UnicodeString& s) override;
    void InsertObject(Integer index, const UnicodeString& s, TObject* object) override;
    void Delete(Integer index) override;
    void Clear() override;
    void Exchange(Integer index1, Integer index2) override;
    void Move(Integer curIndex, Integer newIndex) override;
    Integer IndexOf(const UnicodeString& s) const override;
    Integer IndexOfName(const UnicodeString& name) const override;

    // Binary search of a sorted list: true and the index of an equal item
    // (the first one with dupAccept), or false and the insert position.
    virtual bool Find(const UnicodeString& s, Integer& index) const;
    virtual void Sort();
    virtual void CustomSort(TStringListSortCompare compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates value) { FDuplicates = value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    // Re-sorts a sorted list.
    void SetCaseSensitive(bool value);
    // An owning list frees the objects of deleted items and of Clear, not
    // those replaced through SetObjects.
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    UnicodeString Get(Integer index) const override;
    Integer GetCount() const override { return Integer(FList.size()); }
    TObject* GetObject(Integer index) const override;
    void Put(Integer index, const UnicodeString& s) override;
    void PutObject(Integer index, TObject* object) override;
    Integer GetCapacity() const override { return FCapacity; }
    void DoSetCapacity(Integer capacity) override;
    void SetUpdateState(bool updating) override;
    Integer CompareStrings(std::u16string_view s1, std::u16string_view s2) const override;
    // OnChanging and OnChange, outside update brackets.
    virtual void Changing();
    virtual void Changed();
    virtual void InsertItem(Integer index, const UnicodeString& s, TObject* object);

private:
    struct TStringItem {
        UnicodeString FString;
        TObject* FObject;
    };

    void CheckIndex(Integer index) const;
    template <class Compare>
    void SortWith(Compare& compare);

    std::vector<TStringItem> FList;
    Integer FCapacity = 0;
    TDuplicates FDuplicates = dupIgnore;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};
