#pragma once
// The containers of the whole program: the generic array list with change
// notifications and its owning object list, two thread-safe wrappers, the
// listener list that may be enumerated while listeners come and go, and the
// untyped lists over the class library's pointer list (TNUXList<>,
// TNUXObjectList<>, TNUXComponentList).
//
// TNUXList<T> grows by doubling (an empty list takes exactly what is asked)
// and moves items with one memmove for trivially copyable T, element by
// element with move semantics otherwise; the choice is made at compile time.
// Slots beyond Count hold T{}. Notifications cost nothing unless OnNotify is
// assigned or an object list owns its objects; they use the class library's
// actions: lnAdded, lnDeleted (removed) and lnExtracted.
#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <new>
#include <shared_mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/ComponentList.h"
#include "platform/classes/Lists.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Event.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Unknown.h"

// <0, 0 or >0 as the first item sorts before, with or after the second.
template <class T>
using TNUXComparer = std::function<Integer(const T& left, const T& right)>;

namespace detail {
template <class T>
struct TIsComPtr : std::false_type {};
template <class I>
struct TIsComPtr<TComPtr<I>> : std::true_type {};

// The default order: values by <, pointers and interfaces by address, other
// plain records by their bytes.
template <class T>
Integer DefaultCompare(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>)
        return std::less<T>()(a, b) ? -1 : std::less<T>()(b, a) ? 1 : 0;
    else if constexpr (TIsComPtr<T>::value)
        return DefaultCompare(a.Get(), b.Get());
    else if constexpr (requires { a < b; })
        return a < b ? -1 : b < a ? 1 : 0;
    else {
        static_assert(std::is_trivially_copyable_v<T>, "give the list a comparer for this type");
        int c = std::memcmp(&a, &b, sizeof(T));
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
}

template <class T>
bool DefaultEquals(const T& a, const T& b)
{
    if constexpr (requires { a == b; })
        return a == b;
    else {
        static_assert(std::is_trivially_copyable_v<T>, "give the list a comparer for this type");
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

[[noreturn]] void RaiseArgumentOutOfRange();
[[noreturn]] void RaiseOutOfMemory();
} // namespace detail

// --- TNUXList<T> ----------------------------------------------------------

template <class T = void>
class TNUXList : public TObject {
    DECLARE_CLASS(TNUXList, TObject)
public:
    using TItemNotifyEvent = TEvent<void(TObject* Sender, const T& Item, TListNotification Action)>;

    // An empty comparer stands for the default order of T.
    explicit TNUXList(TNUXComparer<T> comparer = {}) : FComparer(std::move(comparer)) {}
    // Reached without Free's Clear only when deleted directly: no notifications.
    ~TNUXList() override { TNUXList::ReleaseItems(FItems); }
    void BeforeDestruction() override
    {
        Clear();
        inherited::BeforeDestruction();
    }

    Integer Count() const { return FCount; }
    // A negative count raises; growing leaves T{}; shrinking deletes the tail
    // with notifications.
    void SetCount(Integer value)
    {
        if (value < 0)
            detail::RaiseArgumentOutOfRange();
        if (value > FCount) {
            Grow(value);
            std::fill(FItems + FCount, FItems + value, T{});
            FCount = value;
        } else
            DeleteRange(value, FCount - value);
    }
    Integer Capacity() const { return FCapacity; }
    // A capacity below Count first deletes the items beyond it.
    void SetCapacity(Integer value)
    {
        if (value < 0)
            detail::RaiseArgumentOutOfRange();
        if (value < FCount)
            DeleteRange(value, FCount - value);
        Reallocate(value);
    }

    const T& Items(Integer index) const
    {
        CheckIndex(index);
        return FItems[index];
    }
    const T& operator[](Integer index) const { return Items(index); }
    // With notifications, the old item is notified as deleted, then the new
    // one as added. A pointer set into its own slot changes nothing, so an
    // owning list does not free an item that stays listed.
    void SetItem(Integer index, T value)
    {
        CheckIndex(index);
        if (!FNotifications) {
            FItems[index] = std::move(value);
            return;
        }
        if constexpr (std::is_pointer_v<T>)
            if (FItems[index] == value)
                return;
        T old = std::exchange(FItems[index], value);
        Notify(old, lnDeleted);
        Notify(value, lnAdded);
    }
    const T& First() const { return Items(0); }
    const T& Last() const { return Items(FCount - 1); }
    const T* begin() const { return FItems; }
    const T* end() const { return FItems + FCount; }

    Integer Add(T value)
    {
        if (FCount == FCapacity)
            Grow(Int64(FCount) + 1);
        Integer index = FCount;
        FItems[index] = std::move(value);
        ++FCount;
        if (FNotifications)
            NotifyAdded(index, 1);
        return index;
    }
    void AddRange(const TNUXList& other) { Insert(FCount, other.FItems, other.FCount); }
    // Index 0..Count.
    void Insert(Integer index, T value)
    {
        if (index < 0 || index > FCount)
            detail::RaiseArgumentOutOfRange();
        if (FCount == FCapacity)
            Grow(Int64(FCount) + 1);
        if (index < FCount)
            MoveItems(index + 1, index, FCount - index);
        FItems[index] = std::move(value);
        ++FCount;
        if (FNotifications)
            NotifyAdded(index, 1);
    }
    void Insert(Integer index, std::initializer_list<T> values)
    {
        Insert(index, values.begin(), Integer(values.size()));
    }
    void Insert(Integer index, const T* values, Integer count)
    {
        if (index < 0 || index > FCount || count < 0)
            detail::RaiseArgumentOutOfRange();
        if (count == 0)
            return;
        // Values from this list itself would move under our feet.
        std::less<const T*> before;
        if (before(values, FItems + FCapacity) && before(FItems, values + count)) {
            std::vector<T> copy(values, values + count);
            Insert(index, copy.data(), count);
            return;
        }
        Grow(Int64(FCount) + count);
        if (index < FCount)
            MoveItems(index + count, index, FCount - index);
        std::copy(values, values + count, FItems + index);
        FCount += count;
        if (FNotifications)
            NotifyAdded(index, count);
    }

    // Moves one item without notifications.
    void Move(Integer curIndex, Integer newIndex)
    {
        if (curIndex == newIndex)
            return;
        CheckIndex(curIndex);
        CheckIndex(newIndex);
        T item = std::move(FItems[curIndex]);
        if (curIndex < newIndex)
            MoveItems(curIndex, curIndex + 1, newIndex - curIndex);
        else
            MoveItems(newIndex + 1, newIndex, curIndex - newIndex);
        FItems[newIndex] = std::move(item);
    }
    void Exchange(Integer index1, Integer index2)
    {
        CheckIndex(index1);
        CheckIndex(index2);
        std::swap(FItems[index1], FItems[index2]);
    }

    // The first equal item by the comparer; -1 when absent.
    virtual Integer IndexOf(const T& value) const
    {
        if (!FComparer) {
            for (Integer i = 0; i < FCount; ++i)
                if (detail::DefaultEquals(FItems[i], value))
                    return i;
            return -1;
        }
        for (Integer i = 0; i < FCount; ++i)
            if (FComparer(FItems[i], value) == 0)
                return i;
        return -1;
    }
    bool Contains(const T& value) const { return IndexOf(value) >= 0; }
    // Over a list sorted by the comparer: true and the first match, or false
    // and the place to insert.
    bool BinarySearch(const T& value, Integer& index) const { return BinarySearch(value, index, FComparer); }
    bool BinarySearch(const T& value, Integer& index, const TNUXComparer<T>& comparer) const
    {
        Integer lo = 0, hi = FCount - 1;
        bool found = false;
        while (lo <= hi) {
            Integer mid = lo + (hi - lo) / 2;
            Integer c = Compare(comparer, FItems[mid], value);
            if (c < 0)
                lo = mid + 1;
            else {
                hi = mid - 1;
                found = found || c == 0;
            }
        }
        index = lo;
        return found;
    }

    void Delete(Integer index) { DeleteRange(index, 1); }
    void DeleteRange(Integer index, Integer count) { DoDeleteRange(index, count, lnDeleted); }
    // Takes the first equal item out (notified as extracted); T{} when absent.
    T Extract(const T& value)
    {
        Integer index = IndexOf(value);
        if (index < 0)
            return T{};
        T item = FItems[index];
        DoDeleteRange(index, 1, lnExtracted);
        return item;
    }
    // Deletes the first equal item; its former index, or -1.
    Integer Remove(const T& value)
    {
        Integer index = IndexOf(value);
        if (index >= 0)
            Delete(index);
        return index;
    }
    void Clear() { SetCapacity(0); }
    // Drops the items equal to T{} (nil, 0), keeping the order, without
    // notifications.
    void Pack()
    {
        const T empty{};
        Integer kept = 0;
        for (Integer i = 0; i < FCount; ++i) {
            if (FComparer ? FComparer(FItems[i], empty) == 0 : detail::DefaultEquals(FItems[i], empty))
                continue;
            if (kept != i)
                FItems[kept] = std::move(FItems[i]);
            ++kept;
        }
        Finalize(kept, FCount - kept);
        FCount = kept;
    }
    // Not stable.
    void Sort() { Sort(FComparer); }
    void Sort(const TNUXComparer<T>& comparer)
    {
        auto compare = [&](Integer i, Integer p) { return Compare(comparer, FItems[i], FItems[p]); };
        auto exchange = [&](Integer i, Integer j) { std::swap(FItems[i], FItems[j]); };
        detail::QuickSort(0, FCount - 1, compare, exchange);
    }

    const TItemNotifyEvent& OnNotify() const { return FOnNotify; }
    void SetOnNotify(const TItemNotifyEvent& value)
    {
        FOnNotify = value;
        UpdateNotificationFlag();
    }

protected:
    virtual void Notify(const T& item, TListNotification action)
    {
        if (FOnNotify)
            FOnNotify(this, item, action);
    }
    virtual void UpdateNotificationFlag() { FNotifications = FOnNotify.Assigned(); }
    // The memory of the item array, `capacity` slots of T{}. A list that keeps
    // it elsewhere than the heap overrides both and clears itself in its own
    // destructor.
    virtual T* AllocateItems(Integer capacity) { return new (std::nothrow) T[size_t(capacity)](); }
    virtual void ReleaseItems(T* items) noexcept { delete[] items; }
    // Takes `items`, `capacity` slots of T{} from where AllocateItems takes
    // them, as the array of an empty list that has none; the first `count`
    // slots may hold items already, which join unannounced.
    void AdoptItems(T* items, Integer capacity, Integer count = 0) noexcept
    {
        FItems = items;
        FCapacity = capacity;
        FCount = count;
    }

    bool FNotifications = false;

private:
    static constexpr bool Plain = std::is_trivially_copyable_v<T>;

    void CheckIndex(Integer index) const
    {
        if (Cardinal(index) >= Cardinal(FCount))
            detail::RaiseArgumentOutOfRange();
    }
    Integer Compare(const TNUXComparer<T>& comparer, const T& a, const T& b) const
    {
        return comparer ? comparer(a, b) : detail::DefaultCompare(a, b);
    }

    // Moves `count` items from `source` to `target` within the array; the
    // ranges may overlap.
    void MoveItems(Integer target, Integer source, Integer count)
    {
        if constexpr (Plain)
            std::memmove(static_cast<void*>(FItems + target), FItems + source, size_t(count) * sizeof(T));
        else if (target > source)
            std::move_backward(FItems + source, FItems + source + count, FItems + target + count);
        else
            std::move(FItems + source, FItems + source + count, FItems + target);
    }
    // Releases what the items of a range hold; plain values stay until
    // SetCount grows over them.
    void Finalize(Integer index, Integer count)
    {
        if constexpr (!Plain)
            std::fill(FItems + index, FItems + index + count, T{});
    }

    // Room for `needed` items: an empty array takes exactly that, else the
    // capacity doubles until it suffices.
    void Grow(Int64 needed)
    {
        if (needed <= FCapacity)
            return;
        Int64 capacity = FCapacity;
        if (capacity == 0)
            capacity = needed;
        while (capacity < needed)
            capacity *= 2;
        if (capacity > INT32_MAX)
            detail::RaiseOutOfMemory();
        Reallocate(Integer(capacity));
    }
    void Reallocate(Integer capacity)
    {
        if (capacity == FCapacity)
            return;
        T* items = nullptr;
        if (capacity > 0) {
            items = AllocateItems(capacity);
            if (!items)
                detail::RaiseOutOfMemory();
            if constexpr (Plain) {
                if (FCount > 0)
                    std::memcpy(static_cast<void*>(items), FItems, size_t(FCount) * sizeof(T));
            } else
                std::move(FItems, FItems + FCount, items);
        }
        ReleaseItems(FItems);
        FItems = items;
        FCapacity = capacity;
    }

    void NotifyAdded(Integer index, Integer count)
    {
        for (Integer i = index; i < index + count; ++i) {
            T item = FItems[i]; // the handler may change the list
            Notify(item, lnAdded);
        }
    }
    // The removed items are notified in index order once the list is
    // consistent again.
    void DoDeleteRange(Integer index, Integer count, TListNotification action)
    {
        if (index < 0 || count < 0 || Int64(index) + count > FCount)
            detail::RaiseArgumentOutOfRange();
        if (count == 0)
            return;
        if (!FNotifications) {
            CloseGap(index, count);
            return;
        }
        if (count == 1) {
            T item = std::move(FItems[index]);
            CloseGap(index, 1);
            Notify(item, action);
            return;
        }
        std::vector<T> removed(std::make_move_iterator(FItems + index),
                               std::make_move_iterator(FItems + index + count));
        CloseGap(index, count);
        for (const T& item : removed)
            Notify(item, action);
    }
    void CloseGap(Integer index, Integer count)
    {
        Integer tail = FCount - index - count;
        if (tail > 0) {
            MoveItems(index, index + count, tail);
            Finalize(FCount - count, count);
        } else
            Finalize(index, count);
        FCount -= count;
    }

    TNUXComparer<T> FComparer;
    T* FItems = nullptr;
    Integer FCount = 0;
    Integer FCapacity = 0;
    TItemNotifyEvent FOnNotify;
};

template <class T>
TClass TNUXList<T>::StaticClass()
{
    static const TMetaClass meta(u"TNUXList", TObject::StaticClass(), nullptr);
    return &meta;
}

// A list of T*, which frees every object deleted from it (Delete, Remove,
// Clear, SetItem, SetCount, freeing the list) while it owns its objects, and
// never one that is extracted.
template <class T = void>
class TNUXObjectList : public TNUXList<T*> {
    DECLARE_CLASS(TNUXObjectList, TNUXList<T*>)
public:
    explicit TNUXObjectList(bool ownsObjects = true) : TNUXObjectList({}, ownsObjects) {}
    TNUXObjectList(TNUXComparer<T*> comparer, bool ownsObjects)
        : TNUXList<T*>(std::move(comparer)), FOwnsObjects(ownsObjects)
    {
        this->FNotifications = FOwnsObjects;
    }
    ~TNUXObjectList() override { this->Clear(); }

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value)
    {
        FOwnsObjects = value;
        UpdateNotificationFlag();
    }

protected:
    void Notify(T* const& item, TListNotification action) override
    {
        inherited::Notify(item, action);
        if (FOwnsObjects && action == lnDeleted)
            Free(item);
    }
    void UpdateNotificationFlag() override { this->FNotifications = this->OnNotify().Assigned() || FOwnsObjects; }

private:
    bool FOwnsObjects;
};

template <class T>
TClass TNUXObjectList<T>::StaticClass()
{
    static const TMetaClass meta(u"TNUXObjectList", TNUXList<T*>::StaticClass(), nullptr);
    return &meta;
}

// --- Thread-safe wrappers ---------------------------------------------------

// Each operation runs under the list's own lock; LockList and UnlockList
// bracket longer work on the inner list.
template <class T>
class TNUXThreadList : public TObject {
    DECLARE_CLASS(TNUXThreadList, TObject)
public:
    void Add(T value)
    {
        std::lock_guard lock(FLock);
        FList.Add(std::move(value));
    }
    void Remove(const T& value)
    {
        std::lock_guard lock(FLock);
        FList.Remove(value);
    }
    bool Contains(const T& value)
    {
        std::lock_guard lock(FLock);
        return FList.Contains(value);
    }
    void Clear()
    {
        std::lock_guard lock(FLock);
        FList.Clear();
    }
    Integer Count()
    {
        std::lock_guard lock(FLock);
        return FList.Count();
    }
    TNUXList<T>& LockList()
    {
        FLock.Enter();
        return FList;
    }
    void UnlockList() { FLock.Leave(); }

private:
    TNUXList<T> FList;
    TNUXCriticalSection FLock{this, u"TNUXThreadList"};
};

template <class T>
TClass TNUXThreadList<T>::StaticClass()
{
    static const TMetaClass meta(u"TNUXThreadList", TObject::StaticClass(), nullptr);
    return &meta;
}

// Readers share the lock, writers take it alone.
template <class T>
class TNUXMultiReadExclusiveWriteList : public TObject {
    DECLARE_CLASS(TNUXMultiReadExclusiveWriteList, TObject)
public:
    void Add(T value)
    {
        std::unique_lock lock(FLock);
        FList.Add(std::move(value));
    }
    void Remove(const T& value)
    {
        std::unique_lock lock(FLock);
        FList.Remove(value);
    }
    Integer Count() const
    {
        std::shared_lock lock(FLock);
        return FList.Count();
    }
    // False, leaving `value` alone, for an index outside 0..Count-1.
    bool Read(Integer index, T& value) const
    {
        std::shared_lock lock(FLock);
        if (index < 0 || index >= FList.Count())
            return false;
        value = FList[index];
        return true;
    }

private:
    TNUXList<T> FList;
    mutable std::shared_mutex FLock;
};

template <class T>
TClass TNUXMultiReadExclusiveWriteList<T>::StaticClass()
{
    static const TMetaClass meta(u"TNUXMultiReadExclusiveWriteList", TObject::StaticClass(), nullptr);
    return &meta;
}

// --- Listener list -----------------------------------------------------------

// Listener interfaces, held counted. Every operation holds the list's
// re-entrant lock, an enumeration for its whole run, so its callbacks may add
// and remove listeners on the same thread: a removed listener that was not
// yet visited is not visited, none is skipped, and added ones are visited in
// the same run.
class TNUXListenerList : public TObject {
    DECLARE_CLASS(TNUXListenerList, TObject)
public:
    TNUXListenerList() = default;

    void Add(IUnknown* listener);
    void Remove(IUnknown* listener);
    void Clear();
    Integer Count();

    // Calls proc(I*) for each listener that supports I, in list order.
    template <Interface I, class F>
    void Enum(F&& proc)
    {
        TEnumeration frame(*this);
        while (frame.Index < FData.Count()) {
            frame.Advance = true;
            if constexpr (std::is_same_v<I, IUnknown>) {
                TComPtr<IUnknown> listener = FData[frame.Index];
                proc(listener.Get());
            } else {
                TComPtr<I> listener;
                if (Supports(FData[frame.Index].Get(), listener))
                    proc(listener.Get());
            }
            if (frame.Advance)
                ++frame.Index;
        }
    }

private:
    // One running enumeration; they nest, innermost first.
    struct TEnumeration {
        explicit TEnumeration(TNUXListenerList& list) : List(list)
        {
            List.FLock.Enter();
            Outer = List.FEnumerations;
            List.FEnumerations = this;
        }
        ~TEnumeration()
        {
            List.FEnumerations = Outer;
            List.FLock.Leave();
        }
        TNUXListenerList& List;
        TEnumeration* Outer;
        Integer Index = 0;
        bool Advance = true; // false once the visited listener left
    };

    TNUXList<TComPtr<IUnknown>> FData;
    TEnumeration* FEnumerations = nullptr;
    TNUXCriticalSection FLock{this, u"TNUXListenerList"};
};

// --- Untyped lists -------------------------------------------------------------

// The class library's pointer list that reports every change through
// OnChanged.
template <>
class TNUXList<void> : public TList {
    DECLARE_CLASS(TNUXList, TList)
public:
    bool IsValid(Integer index) const { return index >= 0 && index < Count(); }
    // Moves an item, shifting the ones between; false for an invalid index.
    // OnChanged fires even when both indexes are equal.
    bool ChangePlace(Integer oldIndex, Integer newIndex);
    void Exchange(Integer index1, Integer index2);

    TNotifyEvent OnChanged;

protected:
    void Notify(void* item, TListNotification action) override;
};

// Frees the objects deleted from it while it owns them; extracted ones never.
template <>
class TNUXObjectList<void> : public TNUXList<> {
    DECLARE_CLASS(TNUXObjectList, TNUXList<>)
public:
    explicit TNUXObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
    template <class P>
    TNUXObjectList(P*) = delete; // not an owner: keeps pointers from passing as the flag
    ~TNUXObjectList() override;

    Integer Add(TObject* object) { return TList::Add(object); }
    void Insert(Integer index, TObject* object) { TList::Insert(index, object); }
    // Nil for an invalid index.
    TObject* Extract(Integer index);
    TObject* Extract(TObject* item) { return Extract(IndexOf(item)); }
    Integer Remove(TObject* object) { return TList::Remove(object); }
    Integer IndexOf(TObject* object) const { return TList::IndexOf(object); }
    TObject* First() const { return static_cast<TObject*>(TList::First()); }
    TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
    TObject* Items(Integer index) const { return static_cast<TObject*>(TList::Items(index)); }
    void SetItems(Integer index, TObject* object) { TList::SetItems(index, object); }
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

protected:
    void Notify(void* item, TListNotification action) override;

private:
    bool FOwnsObjects;
};

// Components that drop out of the list when they are freed.
class TNUXComponentList : public TNUXObjectList<> {
    DECLARE_CLASS(TNUXComponentList, TNUXObjectList<>)
public:
    explicit TNUXComponentList(bool ownsObjects = true);
    template <class P>
    TNUXComponentList(P*) = delete;
    ~TNUXComponentList() override;

    Integer Add(TComponent* component) { return TNUXObjectList::Add(component); }
    void Insert(Integer index, TComponent* component) { TNUXObjectList::Insert(index, component); }
    TComponent* Items(Integer index) const { return static_cast<TComponent*>(TNUXObjectList::Items(index)); }
    // The first component named `name` ignoring case (nil for an empty name);
    // with `recursive`, each component that is not it is searched through its
    // owned components before the next one.
    TComponent* Find(std::u16string_view name, bool recursive = false) const;

protected:
    void Notify(void* item, TListNotification action) override;

private:
    TFreeNotificationSink* FNexus = nullptr;
};
