#pragma once
// Maps and sets: the two-way map (keys unique, values unique), the class map
// that falls back to ancestor classes, the sorted string set and the string
// interning table.
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "NUX/Base/NUX.Classes.Collections.h"
#include "NUX/Base/NUX.Classes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Set.h"

inline constexpr const char16_t* SMapValuesExist = u"These values are already exists in map";
inline constexpr const char16_t* SMapValueNotFound = u"This value was not found in map";
inline constexpr const char16_t* SDuplicateItem = u"Duplicates not allowed";

// Equality with a hash code; empty functions stand for the defaults of T.
template <class T>
struct TNUXEqualityComparer {
    std::function<bool(const T& left, const T& right)> Equals;
    std::function<Cardinal(const T& value)> GetHashCode;
};

namespace detail {
template <class T>
Cardinal DefaultHash(const T& value)
{
    if constexpr (TIsComPtr<T>::value)
        return DefaultHash(value.Get());
    else if constexpr (requires { std::hash<T>()(value); })
        return Cardinal(std::hash<T>()(value));
    else {
        static_assert(std::is_trivially_copyable_v<T>, "give the map a comparer for this type");
        Cardinal h = 2166136261u; // FNV-1a over the bytes
        const auto* p = reinterpret_cast<const Byte*>(&value);
        for (size_t i = 0; i < sizeof(T); ++i)
            h = (h ^ p[i]) * 16777619u;
        return h;
    }
}

template <class T>
constexpr bool IsOwnable = std::is_pointer_v<T> && std::is_base_of_v<TObject, std::remove_pointer_t<T>>;
} // namespace detail

enum TDictionaryOwnership : Byte { doOwnsKeys, doOwnsValues };
using TDictionaryOwnerships = TSet<TDictionaryOwnership>;

// --- TNUXMap<K, V> -------------------------------------------------------------

// Lookups run linearly in insertion order, the stored hash codes first.
template <class K, class V>
class TNUXMap : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXMap, TNUXUnknownObject)
public:
    // Owning keys or values that are not objects raises EInvalidCast.
    explicit TNUXMap(TNUXEqualityComparer<K> comparerKey = {}, TNUXEqualityComparer<V> comparerValue = {},
                     TDictionaryOwnerships ownerships = {})
        : FComparerKey(Defaulted(std::move(comparerKey))), FComparerValue(Defaulted(std::move(comparerValue))),
          FOwnerships(ownerships)
    {
        if ((ownerships.Contains(doOwnsKeys) && !detail::IsOwnable<K>) ||
            (ownerships.Contains(doOwnsValues) && !detail::IsOwnable<V>))
            throw EInvalidCast(SInvalidCast);
    }
    ~TNUXMap() override { Clear(); }

    // Raises Exception "These values are already exists in map" when the key
    // or the value is there already.
    void Add(const K& key, const V& value)
    {
        Cardinal keyHash = FComparerKey.GetHashCode(key);
        Cardinal valueHash = FComparerValue.GetHashCode(value);
        if (IndexOfKey(key, keyHash) >= 0 || IndexOfValue(value, valueHash) >= 0)
            throw Exception(SMapValuesExist);
        FItems.push_back({key, keyHash, value, valueHash});
    }
    // Clear the out value first; false when absent.
    bool FindValue(const K& key, V& value) const
    {
        value = V{};
        Integer i = IndexOfKey(key, FComparerKey.GetHashCode(key));
        if (i >= 0)
            value = FItems[size_t(i)].Value;
        return i >= 0;
    }
    bool FindKey(const V& value, K& key) const
    {
        key = K{};
        Integer i = IndexOfValue(value, FComparerValue.GetHashCode(value));
        if (i >= 0)
            key = FItems[size_t(i)].Key;
        return i >= 0;
    }
    // Raise Exception "This value was not found in map" when absent.
    V FindValue(const K& key) const
    {
        V value;
        if (!FindValue(key, value))
            throw Exception(SMapValueNotFound);
        return value;
    }
    K FindKey(const V& value) const
    {
        K key;
        if (!FindKey(value, key))
            throw Exception(SMapValueNotFound);
        return key;
    }
    void DeleteByKey(const K& key) { DeleteAt(IndexOfKey(key, FComparerKey.GetHashCode(key))); }
    void DeleteByValue(const V& value) { DeleteAt(IndexOfValue(value, FComparerValue.GetHashCode(value))); }
    void Clear()
    {
        while (!FItems.empty())
            DeleteAt(Integer(FItems.size()) - 1);
    }
    // In insertion order.
    template <class F>
    void Enum(F&& proc) const
    {
        for (const TItem& item : FItems)
            proc(item.Key, item.Value);
    }

private:
    struct TItem {
        K Key;
        Cardinal KeyHash;
        V Value;
        Cardinal ValueHash;
    };

    template <class T>
    static TNUXEqualityComparer<T> Defaulted(TNUXEqualityComparer<T> comparer)
    {
        if (!comparer.Equals)
            comparer.Equals = [](const T& a, const T& b) { return detail::DefaultEquals(a, b); };
        if (!comparer.GetHashCode)
            comparer.GetHashCode = [](const T& v) { return detail::DefaultHash(v); };
        return comparer;
    }
    Integer IndexOfKey(const K& key, Cardinal hash) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].KeyHash == hash && FComparerKey.Equals(FItems[i].Key, key))
                return Integer(i);
        return -1;
    }
    Integer IndexOfValue(const V& value, Cardinal hash) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].ValueHash == hash && FComparerValue.Equals(FItems[i].Value, value))
                return Integer(i);
        return -1;
    }
    void DeleteAt(Integer index)
    {
        if (index < 0)
            return;
        TItem item = std::move(FItems[size_t(index)]);
        FItems.erase(FItems.begin() + index);
        if constexpr (detail::IsOwnable<K>)
            if (FOwnerships.Contains(doOwnsKeys))
                Free(item.Key);
        if constexpr (detail::IsOwnable<V>)
            if (FOwnerships.Contains(doOwnsValues))
                Free(item.Value);
    }

    TNUXEqualityComparer<K> FComparerKey;
    TNUXEqualityComparer<V> FComparerValue;
    std::vector<TItem> FItems;
    TDictionaryOwnerships FOwnerships;
};

template <class K, class V>
TClass TNUXMap<K, V>::StaticClass()
{
    static const TMetaClass meta(u"TNUXMap", TNUXUnknownObject::StaticClass(), nullptr);
    return &meta;
}

using TNUXStringsMap = TNUXMap<UnicodeString, UnicodeString>;

// --- TNUXClassMap<T> ---------------------------------------------------------

// Lookups walk from the class up through its ancestors.
template <class T>
class TNUXClassMap : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXClassMap, TNUXUnknownObject)
public:
    // Raises EListError "Duplicates not allowed" for a class already there.
    void Add(TClass cls, T value)
    {
        if (!FData.emplace(cls, std::move(value)).second)
            throw EListError(SDuplicateItem);
    }
    void AddOrSetValue(TClass cls, T value) { FData[cls] = std::move(value); }
    void Remove(TClass cls) { FData.erase(cls); }
    bool TryGetValue(TClass cls, T& value) const
    {
        for (; cls; cls = cls->Parent) {
            auto it = FData.find(cls);
            if (it != FData.end()) {
                value = it->second;
                return true;
            }
        }
        return false;
    }
    bool TryGetValue(const TObject* object, T& value) const
    {
        return object && TryGetValue(object->ClassType(), value);
    }

private:
    std::unordered_map<TClass, T> FData;
};

template <class T>
TClass TNUXClassMap<T>::StaticClass()
{
    static const TMetaClass meta(u"TNUXClassMap", TNUXUnknownObject::StaticClass(), nullptr);
    return &meta;
}

// --- Hash sets -----------------------------------------------------------------

template <class T>
class TNUXCustomHashSet : public TNUXUnknownObject {
    DECLARE_CLASS(TNUXCustomHashSet, TNUXUnknownObject)
public:
    virtual bool Contains(const T& value) const = 0;
    // True when the value was there and is now removed.
    virtual bool Exclude(const T& value) = 0;
    // True when the value was absent and is now added.
    virtual bool Include(const T& value) = 0;
    virtual std::vector<T> ToArray() const = 0;
};

template <class T>
TClass TNUXCustomHashSet<T>::StaticClass()
{
    static const TMetaClass meta(u"TNUXCustomHashSet", TNUXUnknownObject::StaticClass(), nullptr);
    return &meta;
}

// Strings kept sorted by length, then by content: ignoring case in the
// locale's order, else by the bytes of the UTF-16 text. Lookups are binary
// searches, without hashing.
class TNUXStringHashSet : public TNUXCustomHashSet<UnicodeString> {
    DECLARE_CLASS(TNUXStringHashSet, TNUXCustomHashSet<UnicodeString>)
public:
    explicit TNUXStringHashSet(bool ignoreCase) : FIgnoreCase(ignoreCase) {}
    template <class P>
    TNUXStringHashSet(P*) = delete; // keeps pointers from passing as the flag

    bool Contains(const UnicodeString& value) const override { return Contains(value.data(), Integer(value.size())); }
    bool Contains(const char16_t* chars, Integer length) const;
    bool Exclude(const UnicodeString& value) override { return Exclude(value.data(), Integer(value.size())); }
    bool Exclude(const char16_t* chars, Integer length);
    bool Include(const UnicodeString& value) override;
    bool Include(const char16_t* chars, Integer length);
    // Every string of the other set; true when one was added. With autoFree
    // the other set is freed afterwards, also on failure. False for nil.
    bool Include(TNUXCustomHashSet<UnicodeString>* other, bool autoFree);
    std::vector<UnicodeString> ToArray() const override;

private:
    // True and the match, or false and the place to insert.
    bool Find(const char16_t* chars, Integer length, Integer& index) const;

    TNUXList<UnicodeString> FData;
    bool FIgnoreCase;
};

// --- TNUXStringSharedTable ---------------------------------------------------

// Hands out one shared instance per text (65535 buckets chained by the Bob
// Jenkins hash of the UTF-16 bytes). The instances live as long as the table.
class TNUXStringSharedTable : public TObject {
    DECLARE_CLASS(TNUXStringSharedTable, TObject)
public:
    static constexpr Cardinal TableSize = 65535;

    TNUXStringSharedTable();
    ~TNUXStringSharedTable() override;

    const UnicodeString& Share(const UnicodeString& value) { return Share(value.data(), Integer(value.size()), &value); }
    const UnicodeString& Share(const char16_t* chars, Integer length) { return Share(chars, length, nullptr); }

private:
    struct TItem {
        TItem* Next;
        UnicodeString Value;
        Cardinal ValueHash;
    };
    const UnicodeString& Share(const char16_t* chars, Integer length, const UnicodeString* source);

    std::unique_ptr<TItem*[]> FTable;
};
