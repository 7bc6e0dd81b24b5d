/*
 * Provides reference-counted objects, pointer lists that report their changes, and string lists
 * whose items carry an object and an interface beside the text. In the string lists, loading,
 * assigning and adding all end in Insert, and InsertItem does the actual storing. The sorted
 * variant replaces Insert and the search, so the shared code above it keeps order and uniqueness
 * without knowing about them. Bulk operations wrap their steps in BeginUpdate and EndUpdate, which
 * therefore have to nest.
 */
#include "version3/NUX/NUX.Classes.h"

#include <algorithm>
#include <memory>

#include "platform/classes/SavedStream.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "version3/NUX/NUX.Threading.Sorting.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXUnknownObject)
IMPLEMENT_CLASS(TNUXUnknownPersistent)
IMPLEMENT_CLASS(TNUXInterfacedObject)
IMPLEMENT_CLASS(TNUXList)
IMPLEMENT_CLASS(TNUXObjectList)
IMPLEMENT_CLASS(TNUXComponentList)
IMPLEMENT_CLASS(TNUXStringList, [](TClassBuilder<TNUXStringList>& c) { c.Implements<IStringReceiver>(); })
IMPLEMENT_CLASS(TNUXSortedStrings)

// --- Interfaced object --------------------------------------------------------------------------

Integer TNUXInterfacedObject::_Release()
{
    // fetch_sub returns the value before the subtraction, hence the extra - 1. The acquire-release
    // order lets the thread that reaches zero see what the others wrote before they let go.
    const Integer count = FRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        Free(this);
    return count;
}

void TNUXInterfacedObject::AfterConstruction()
{
    // Takes one off the count directly instead of through _Release, so that reaching zero here
    // does not free the object just built.
    FRefCount.fetch_sub(1, std::memory_order_release);
    inherited::AfterConstruction();
}

void TNUXInterfacedObject::BeforeDestruction()
{
    // Destruction through _Release arrives here with a count of zero; a direct Free while
    // references are still held ends in the exception.
    if (FRefCount.load(std::memory_order_acquire) != 0)
        throw Exception(SInvalidPointer);
    inherited::BeforeDestruction();
}

// --- Lists ----------------------------------------------------------------------------------------

void TNUXList::Changed()
{
    if (OnChanged)
        OnChanged(this);
}

void TNUXList::Notify(void* AItem, TListNotification AAction) { Changed(); }

void TNUXList::Exchange(Integer I, Integer J)
{
    TList::Exchange(I, J);
    Changed();
}

void TNUXObjectList::Notify(void* AItem, TListNotification AAction)
{
    // Only lnDeleted frees the item; with any other action it stays alive. OnChanged runs after
    // the free, so a handler must not expect the removed object to exist.
    if (AAction == lnDeleted && FOwnsObjects)
        Free(static_cast<TObject*>(AItem));
    TNUXList::Notify(AItem, AAction);
}

TNUXObjectList::~TNUXObjectList()
{
    // The owner may be half gone by now: no change notices.
    OnChanged = nullptr;
    // Has to happen in this destructor: once the base destructors run, virtual calls no longer
    // reach this class's Notify and owned objects would not be freed.
    Clear();
}

TObject* TNUXObjectList::ExtractByIndex(Integer AIndex)
{
    return IsValid(AIndex) ? Extract(GetItem(AIndex)) : nullptr;
}

bool TNUXObjectList::Move(Integer AFrom, Integer ATo)
{
    // Both positions must exist already, so ATo = Count() is refused rather than taken as the end.
    if (!IsValid(AFrom) || !IsValid(ATo))
        return false;
    TList::Move(AFrom, ATo);
    Changed();
    return true;
}

// --- Component list -------------------------------------------------------------------------

TComponent* TNUXComponentList::Find(std::u16string_view AName) const
{
    // An empty name never matches, otherwise the first unnamed component would be returned.
    if (AName.empty())
        return nullptr;
    for (Integer i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), AName))
            return Items(i);
    return nullptr;
}

// --- String list ----------------------------------------------------------------------------

void TNUXStringList::SetCapacity(Integer ACapacity)
{
    // Only ever grows the buffer; a smaller value is ignored.
    if (ACapacity > Count())
        FItems.reserve(size_t(ACapacity));
}

Integer TNUXStringList::Add(const UnicodeString& S, TObject* AObject, IUnknown* AInterface)
{
    const Integer count = Count();
    Insert(count, S, AObject, AInterface);
    // Insert may choose another place or refuse the string, as TNUXSortedStrings does. When the
    // count did not grow, the result is the index of the equal string already present, or -1 for a
    // refused empty one.
    return Count() > count ? FInsertedAt : IndexOf(S);
}

void TNUXStringList::AddStrings(const TNUXStringList* ASource)
{
    for (const TItem& item : ASource->FItems)
        Add(item.Text, item.Object, item.Interface.Get());
}

void TNUXStringList::Insert(Integer AIndex, const UnicodeString& S, TObject* AObject, IUnknown* AInterface)
{
    // An index equal to Count() appends; anything outside the range is silently ignored.
    if (AIndex >= 0 && AIndex <= Count())
        InsertItem(AIndex, TItem{AInterface, AObject, S});
}

void TNUXStringList::InsertItem(Integer AIndex, TItem AItem)
{
    // Growth: by a quarter above 64, by 16 above 8, else by 4.
    if (FItems.size() == FItems.capacity()) {
        // Starting empty, the requested capacities run 4, 8, 12, 28, 44, 60, 76, 95. AItem is held
        // by value, so text copied from this same list survives the reallocation.
        const size_t capacity = FItems.capacity();
        FItems.reserve(capacity + (capacity > 64 ? capacity / 4 : capacity > 8 ? 16 : 4));
    }
    BeginUpdate();
    FItems.insert(FItems.begin() + AIndex, std::move(AItem));
    FInsertedAt = AIndex;
    EndUpdate();
}

bool TNUXStringList::Delete(Integer AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        return false;
    BeginUpdate();
    FItems.erase(FItems.begin() + AIndex);
    EndUpdate();
    return true;
}

Integer TNUXStringList::Remove(const UnicodeString& S)
{
    const Integer index = IndexOf(S);
    // Delete rejects the -1 of a failed search, so no check is needed here.
    Delete(index);
    return index;
}

void TNUXStringList::Clear()
{
    BeginUpdate();
    // Swapping with an empty vector gives the buffer back, which clear() would not do. Capacity
    // reserved earlier is lost too.
    std::vector<TItem>().swap(FItems);
    EndUpdate();
}

Integer TNUXStringList::IndexOf(const UnicodeString& S) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (WideCompare(FItems[i].Text, S, IgnoryCase) == 0)
            return Integer(i);
    return -1;
}

Integer TNUXStringList::IndexOfObject(TObject* AObject) const
{
    const auto it = std::find_if(FItems.begin(), FItems.end(), [&](const TItem& i) { return i.Object == AObject; });
    return it == FItems.end() ? -1 : Integer(it - FItems.begin());
}

UnicodeString TNUXStringList::GetString(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems[size_t(AIndex)].Text : UnicodeString();
}

TObject* TNUXStringList::GetObject(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems[size_t(AIndex)].Object : nullptr;
}

IUnknown* TNUXStringList::GetInterface(Integer AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems[size_t(AIndex)].Interface.Get() : nullptr;
}

void TNUXStringList::SetString(Integer AIndex, const UnicodeString& S)
{
    if (AIndex >= 0 && AIndex < Count())
        FItems[size_t(AIndex)].Text = S;
}

void TNUXStringList::SetObject(Integer AIndex, TObject* AObject)
{
    if (AIndex >= 0 && AIndex < Count())
        FItems[size_t(AIndex)].Object = AObject;
}

void TNUXStringList::SetInterface(Integer AIndex, IUnknown* AInterface)
{
    if (AIndex >= 0 && AIndex < Count())
        FItems[size_t(AIndex)].Interface = AInterface;
}

UnicodeString TNUXStringList::GetName(Integer AIndex) const
{
    const UnicodeString text = GetString(AIndex);
    // Splits at the first delimiter only. With '=' as Delimiter, "a=b=c" has the name "a" and the
    // value "b=c"; "abc" has an empty name and is all value.
    const size_t p = text.find(Delimiter);
    return p == UnicodeString::npos ? UnicodeString() : text.substr(0, p);
}

UnicodeString TNUXStringList::GetValue(Integer AIndex) const
{
    const UnicodeString text = GetString(AIndex);
    const size_t p = text.find(Delimiter);
    return p == UnicodeString::npos ? text : text.substr(p + 1);
}

UnicodeString TNUXStringList::GetText() const { return GetAsText(u"\r\n", true); }

UnicodeString TNUXStringList::GetAsText(std::u16string_view ADelimiter, bool AEndDelimiter) const
{
    UnicodeString text;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (i > 0)
            text += ADelimiter;
        text += FItems[i].Text;
    }
    // Items "a" and "b" joined by "," give "a,b", or "a,b," with the end delimiter. An empty list
    // gives an empty text either way.
    if (AEndDelimiter && !FItems.empty())
        text += ADelimiter;
    return text;
}

void TNUXStringList::SetText(std::u16string_view S)
{
    BeginUpdate();
    // S is a view that is read after this call, so it must not point into the strings of this
    // list.
    Clear();
    WideSplitLines(S, [&](std::u16string_view line) { Add(UnicodeString(line)); });
    EndUpdate();
}

void TNUXStringList::Assign(TPersistent* ASource)
{
    if (auto* source = dynamic_cast<TNUXStringList*>(ASource)) {
        // Clearing would otherwise empty the source before it is copied. Sources of other types
        // are ignored, and settings such as Delimiter and IgnoryCase are not taken over.
        if (source == this)
            return;
        BeginUpdate();
        Clear();
        AddStrings(source);
        EndUpdate();
    }
}

bool TNUXStringList::LoadFromFile(const UnicodeString& AFileName, TNUXTextEncoding ADefaultEncoding)
{
    std::unique_ptr<TNUXFileStream> stream{OpenFileForRead(AFileName)};
    // A null stream gives false and leaves the list as it was.
    return stream && LoadFromStream(stream.get(), ADefaultEncoding);
}

bool TNUXStringList::LoadFromStream(TStream* AStream, TNUXTextEncoding ADefaultEncoding)
{
    if (AStream->Size() == 0) {
        Clear();
        return true;
    }
    // The text is read completely before SetText clears the list, so an exception while reading
    // keeps the old items.
    SetText(StreamReadText(AStream, ADefaultEncoding));
    return true;
}

bool TNUXStringList::SaveToFile(const UnicodeString& AFileName, TNUXTextEncoding AEncoding)
{
    TMemoryStream data;
    // The whole content is built in memory first. Exceptions raised here reach the caller; only
    // those from the file write below become false.
    SaveToStream(&data, AEncoding);
    try {
        SaveStreamAtomically(AFileName, data);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

void TNUXStringList::SaveToStream(TStream* AStream, TNUXTextEncoding AEncoding)
{
    StreamWriteBOM(AStream, AEncoding);
    StreamWriteString(AStream, GetText(), AEncoding);
}

void TNUXStringList::SortBy(const std::function<Integer(const TItem&, const TItem&)>& ACompare)
{
    if (FItems.size() < 2)
        return;
    BeginUpdate();
    // TNUXSortedStrings::Find depends on WideCompare order under IgnoryCase, so such a list must
    // not be left in a different order.
    TNUXMultiThreadArraySorter<TItem>(FItems, ACompare).Sort(true);
    EndUpdate();
}

void TNUXStringList::Sort()
{
    // Passes false where IndexOf passes IgnoryCase, so this order does not follow that setting.
    SortBy([](const TItem& a, const TItem& b) { return WideCompare(a.Text, b.Text, false); });
}

void TNUXStringList::SortLogical()
{
    SortBy([](const TItem& a, const TItem& b) { return WideCompareLogical(a.Text, b.Text); });
}

// --- Sorted strings -------------------------------------------------------------------------

bool TNUXSortedStrings::Find(const UnicodeString& S, Integer& AIndex) const
{
    // Items before low compare less than S and items after high compare greater. Searching "d" in
    // "a", "c", "e" tests "c", then "e", and ends with low = 2, the place where "d" belongs.
    // Changing IgnoryCase on a filled list can break the order this relies on.
    Integer low = 0, high = Count() - 1;
    while (low <= high) {
        const Integer middle = low + (high - low) / 2;
        const Integer c = WideCompare(FItems[size_t(middle)].Text, S, IgnoryCase);
        if (c == 0) {
            AIndex = middle;
            return true;
        }
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    AIndex = low;
    return false;
}

Integer TNUXSortedStrings::IndexOf(const UnicodeString& S) const
{
    Integer index;
    return Find(S, index) ? index : -1;
}

void TNUXSortedStrings::Insert(Integer AIndex, const UnicodeString& S, TObject* AObject, IUnknown* AInterface)
{
    Integer at;
    // AIndex is ignored because the text decides the place. Empty strings and duplicates are
    // dropped, and an existing item keeps its object and interface. Find must run before
    // InsertItem, as it sets the position.
    if (!S.empty() && !Find(S, at))
        InsertItem(at, TItem{AInterface, AObject, S});
}

void TNUXSortedStrings::SetString(Integer AIndex, const UnicodeString& S)
{
    if (AIndex < 0 || AIndex >= Count())
        return;
    FItems[size_t(AIndex)].Text = S;
    // The item may move, so AIndex need not refer to it afterwards: setting item 0 of "a", "b",
    // "c" to "d" gives "b", "c", "d", with the item now at 2.
    std::stable_sort(FItems.begin(), FItems.end(), [&](const TItem& a, const TItem& b) {
        return WideCompare(a.Text, b.Text, IgnoryCase) < 0;
    });
}

} // namespace v3
