#pragma once
// The string list of the whole program: every item carries a text, an object
// (not owned) and a counted interface reference. Name=value access, text as
// lines, loading and saving with byte-order marks, plain and logical sorting
// on the multi-threaded sorter. TNUXSortedStrings keeps its items sorted and
// unique.
//
// An index outside 0..Count-1 is ignored by setters and answers "", nil or -1
// in getters, never an error. Items live in one array and move, never copy,
// when the list changes. The list itself is not synchronised.
#include <vector>

#include "NUX/Base/NUX.Classes.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Stream.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

// Receives strings one by one (message lists and the like).
struct IStringReceiver : virtual IUnknown {
    DECLARE_INTERFACE(IStringReceiver, IUnknown, "{F07E42B3-2680-425D-9119-253D300AE4CF}")
    virtual void Add(const UnicodeString& s) = 0;
};

struct TNUXStringListItem {
    TComPtr<IUnknown> FInterface;
    TObject* FObject = nullptr;
    UnicodeString FString;
};

// <0, 0 or >0 as the first item sorts before, with or after the second.
using TNUXStringListCompareProc = Integer (*)(const TNUXStringListItem& item1, const TNUXStringListItem& item2);

class TNUXStringList : public TNUXUnknownPersistent, public virtual IStringReceiver, public virtual INUXUpdateLock {
    DECLARE_CLASS(TNUXStringList, TNUXUnknownPersistent)
public:
    TNUXStringList() = default;
    // With `splitText` the text's lines become the items, else the text is
    // the single item.
    TNUXStringList(const UnicodeString& text, bool splitText);

    // The new item's index: Count before the call, or the sorted place.
    Integer Add(const UnicodeString& s, TObject* object, IUnknown* intf);
    Integer Add(const UnicodeString& s, TObject* object);
    void Add(const UnicodeString& s) override { AddEx(s); }
    void AddEx(const UnicodeString& s);
    // Index 0..Count, else nothing happens. Answers where the item went, -1
    // when it was not inserted.
    virtual Integer Insert(Integer index, const UnicodeString& s, TObject* object, IUnknown* intf);
    // Every item of the source with its object and interface.
    void Append(TNUXStringList* source);
    // From another TNUXStringList only.
    void Assign(TPersistent* source) override;
    // To a class-library string list: texts and objects.
    void AssignTo(TPersistent* dest) override;
    // A new list of the same class with the same items; the caller frees it.
    TNUXStringList* Clone();

    // True when deleted; a range must lie wholly inside the list.
    bool Delete(Integer index);
    bool DeleteRange(Integer index, Integer count);
    void DeleteAll();
    // Deletes everything and gives the memory back.
    virtual void Clear();
    // The former index of the first item that IndexOf finds (that holds the
    // object), or -1.
    Integer Remove(const UnicodeString& s);
    Integer Remove(TObject* object);

    // The first item whose text equals `s` in the locale's order, ignoring
    // case while IgnoryCase is set.
    virtual Integer IndexOf(const UnicodeString& s);
    Integer IndexOfObject(TObject* object) const;
    // Searching from the last item: the first one that starts with `name`
    // and the delimiter.
    Integer IndexOfName(std::u16string_view name) const;

    // Swaps two distinct valid items.
    void Exchange(Integer index1, Integer index2);
    UnicodeString First() const { return Strings(0); }
    UnicodeString Last() const { return Strings(Count() - 1); }
    bool IsValid(Integer index) const { return index >= 0 && index < Count(); }
    // Capacity for at least Count + countOfItemsToAdd items.
    void AdjustCapacity(Integer countOfItemsToAdd);

    // All texts joined by `delimiter`, with one more after the last item when
    // `endDelimiter` is set.
    UnicodeString GetAsText(std::u16string_view delimiter, bool endDelimiter) const;
    // Lines ended by CR LF.
    UnicodeString Text() const { return GetAsText(u"\r\n", true); }
    // A line ends at CR, LF, CR LF, U+2028 or U+2028 CR LF; text after the
    // last break is a line only when not empty.
    virtual void SetText(std::u16string_view value);

    // The text from the position, in the encoding its byte-order mark names,
    // else `encoding`, else the system's ANSI code page.
    virtual void LoadFromStream(TStream* stream, TEncoding* encoding = nullptr);
    // False when the file cannot be opened.
    bool LoadFromFile(const UnicodeString& fileName, TEncoding* encoding = nullptr);
    // Raises EResNotFound when the resource does not exist.
    void LoadFromResource(HINSTANCE instance, std::u16string_view name, std::u16string_view type);
    // The encoding's preamble and the text; without one UTF-16LE with FF FE.
    virtual void SaveToStream(TStream* stream, TEncoding* encoding = nullptr);
    // Replaces the file only once all of it is written (a read-only file
    // too); False when it cannot be created. Write errors raise.
    bool SaveToFile(const UnicodeString& fileName, TEncoding* encoding = nullptr);

    // By text in the locale's order, always case-sensitive.
    void Sort();
    void Sort(TNUXStringListCompareProc compare, bool useThreading);
    // Logical order ignoring case; threads only above 1000 items.
    void SortLogical();
    // Deletes every item that an earlier one equals (IndexOf); the number deleted.
    Integer RemoveDuplicates();

    UnicodeString Strings(Integer index) const
    {
        return IsValid(index) ? FList[size_t(index)].FString : UnicodeString();
    }
    virtual void SetString(Integer index, const UnicodeString& value);
    TObject* Objects(Integer index) const { return IsValid(index) ? FList[size_t(index)].FObject : nullptr; }
    void SetObject(Integer index, TObject* object);
    TComPtr<IUnknown> Interfaces(Integer index) const;
    void SetInterface(Integer index, IUnknown* intf);
    // The text before the first delimiter; "" without one.
    UnicodeString Names(Integer index) const;
    // The text after the first delimiter; the whole text without one.
    UnicodeString ValueFromIndex(Integer index) const;
    UnicodeString ValueFromName(std::u16string_view name) const;
    // Replaces the named item's text by name, delimiter and value, or adds one.
    void SetValueFromName(const UnicodeString& name, const UnicodeString& value);

    Integer Count() const { return Integer(FList.size()); }
    Integer Capacity() const { return Integer(FList.capacity()); }
    // Never below Count.
    void SetCapacity(Integer capacity);
    void* Data() const { return FData; }
    void SetData(void* data) { FData = data; }
    char16_t Delimiter() const { return FDelimiter; }
    void SetDelimiter(char16_t delimiter) { FDelimiter = delimiter; }
    bool IgnoryCase() const { return FIgnoryCase; }
    void SetIgnoryCase(bool value) { FIgnoryCase = value; }
    // The items, Count of them, for the sorters.
    TNUXStringListItem* List() { return FList.data(); }

    // Nothing here; every bulk change is bracketed by them for descendants.
    void BeginUpdate() override {}
    void EndUpdate() override {}

protected:
    std::vector<TNUXStringListItem> FList;
    void* FData = nullptr;
    char16_t FDelimiter = u'=';
    bool FIgnoryCase = true;

private:
    void Grow();
};

// Sorted by text and unique: Add and Insert put a text at its sorted place and
// drop it silently when it is already there. Case counts by default.
class TNUXSortedStrings : public TNUXStringList {
    DECLARE_CLASS(TNUXSortedStrings, TNUXStringList)
public:
    TNUXSortedStrings() { FIgnoryCase = false; }

    // Binary search: True and the first equal item's index, or False and
    // the place where `s` belongs.
    bool Find(std::u16string_view s, Integer& index) const;
    Integer IndexOf(const UnicodeString& s) override;
    // Ignores `index`.
    Integer Insert(Integer index, const UnicodeString& s, TObject* object, IUnknown* intf) override;
    // Sets the text, then sorts the whole list again.
    void SetString(Integer index, const UnicodeString& value) override;
};
