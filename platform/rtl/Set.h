/*
 * Reduces set operations to bitwise steps on one word, so sets are passed by value and the binary
 * operators work on their own copies. Adding and removing go through one function that turns a
 * value into its mask bit and raises ERangeError for an ordinal past 63, while a membership test
 * answers false for it. Iteration consumes a copy of the mask taken by begin(), so changing the
 * set inside a loop does not change which members that loop visits.
 */
#pragma once
// TSet<E>: a set of enumeration values held as a 64-bit mask, bit n standing
// for the value with ordinal n. Values must have ordinals 0..63; the mask is
// also the set's ordinal value in property storage.
//
//     TComponentState state{csLoading, csReading};
//     state.Include(csDesigning);
//     if (state.Contains(csLoading)) ...
//     for (TComponentStateItem item : state) ...
#include <bit>
#include <initializer_list>
#include <iterator>
#include <type_traits>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

template <class E>
    requires std::is_enum_v<E>
class TSet {
public:
    static constexpr int MaxElements = 64;

    constexpr TSet() noexcept = default;
    constexpr TSet(std::initializer_list<E> values)
    {
        for (E e : values)
            FBits |= Bit(e);
    }
    // The mask is taken unchecked: bits that match no named enumerator are kept, counted and
    // visited by iteration.
    static constexpr TSet FromBits(UInt64 bits) noexcept
    {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr UInt64 Bits() const noexcept { return FBits; }

    constexpr bool Contains(E e) const noexcept
    {
        auto o = Ordinal(e);
        // The range test must come first, because shifting a 64-bit value by 64 or more is
        // undefined.
        return o < MaxElements && (FBits >> o & 1);
    }
    constexpr TSet& Include(E e)
    {
        FBits |= Bit(e);
        return *this;
    }
    // Removing an absent member does nothing, but an ordinal out of range raises here as it does
    // in Include.
    constexpr TSet& Exclude(E e)
    {
        FBits &= ~Bit(e);
        return *this;
    }
    constexpr bool Empty() const noexcept { return FBits == 0; }
    constexpr int Count() const noexcept { return std::popcount(FBits); }

    constexpr TSet& operator|=(TSet other) noexcept
    {
        FBits |= other.FBits;
        return *this;
    }
    constexpr TSet& operator&=(TSet other) noexcept
    {
        FBits &= other.FBits;
        return *this;
    }
    constexpr TSet& operator-=(TSet other) noexcept
    {
        FBits &= ~other.FBits;
        return *this;
    }
    friend constexpr TSet operator|(TSet a, TSet b) noexcept { return a |= b; }
    friend constexpr TSet operator&(TSet a, TSet b) noexcept { return a &= b; }
    friend constexpr TSet operator-(TSet a, TSet b) noexcept { return a -= b; }
    friend constexpr bool operator==(TSet a, TSet b) noexcept = default;

    // Visits the members in ordinal order.
    class iterator {
    public:
        using value_type = E;
        using difference_type = std::ptrdiff_t;
        // An empty remainder is the end position, so a loop stops once its last bit has been
        // cleared.
        constexpr iterator() noexcept = default;
        constexpr explicit iterator(UInt64 rest) noexcept : FRest(rest) {}
        // The lowest set bit is the current member. The end iterator must not be dereferenced:
        // with no bit set the count is 64, which is no valid ordinal.
        constexpr E operator*() const noexcept { return static_cast<E>(std::countr_zero(FRest)); }
        constexpr iterator& operator++() noexcept
        {
            // Clears the lowest set bit: binary 1010 & 1001 leaves 1000, so the loop moves from
            // ordinal 1 to ordinal 3.
            FRest &= FRest - 1;
            return *this;
        }
        constexpr iterator operator++(int) noexcept
        {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend constexpr bool operator==(iterator a, iterator b) noexcept = default;

    private:
        UInt64 FRest = 0;
    };
    constexpr iterator begin() const noexcept { return iterator(FBits); }
    constexpr iterator end() const noexcept { return iterator(); }

private:
    // The unsigned form turns a negative enumerator into a large number, so a single upper-bound
    // test rejects it as well.
    static constexpr std::make_unsigned_t<std::underlying_type_t<E>> Ordinal(E e) noexcept
    {
        return static_cast<std::make_unsigned_t<std::underlying_type_t<E>>>(e);
    }
    static constexpr UInt64 Bit(E e)
    {
        auto o = Ordinal(e);
        if (o >= MaxElements)
            throw ERangeError(u"Range check error");
        // The 1 must be 64 bits wide; a plain int could not be shifted to the upper half of the
        // mask.
        return UInt64(1) << o;
    }

    UInt64 FBits = 0;
};
