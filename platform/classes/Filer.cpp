/*
 * Keeps process-wide tables of integer-name converters and global component finders, and converts
 * doubles to and from the 10-byte extended format. Registration and lookup meet in one registry
 * whose single mutex guards both vectors; it is held while they are searched or copied, but not
 * while a finder runs. The two conversions touch no shared state: they work on bit patterns alone
 * and copy words in host byte order, which matches the stream on a little-endian machine.
 */
#include "platform/classes/Filer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

IMPLEMENT_CLASS(TFiler)

namespace {
struct TIntegerConsts {
    const TTypeInfo* Type;
    TIdentToInt IdentToInt;
    TIntToIdent IntToIdent;
};

struct TFilerRegistry {
    std::mutex Lock;
    std::vector<TIntegerConsts> IntConsts;
    std::vector<TFindGlobalComponent> GlobalFinders;
};

TFilerRegistry& Registry()
{
    // Built on first use, so registrations from static initializers elsewhere find it ready
    // whatever their order.
    static TFilerRegistry registry;
    return registry;
}

const TIntegerConsts* FindConsts(const std::vector<TIntegerConsts>& list, const TTypeInfo* type)
{
    // Searching from the back makes a later registration hide an earlier one. The result points
    // into the vector, so it is valid only while the caller holds the lock.
    auto it = std::find_if(list.rbegin(), list.rend(), [&](const TIntegerConsts& c) { return c.Type == type; });
    return it == list.rend() ? nullptr : &*it;
}
} // namespace

void RegisterIntegerConsts(const TTypeInfo* intType, TIdentToInt identToInt, TIntToIdent intToIdent)
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    r.IntConsts.push_back({intType, identToInt, intToIdent});
}

void UnregisterIntegerConsts(const TTypeInfo* intType)
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    // Drops hidden earlier entries of the type too, so an older pair does not come back into
    // effect.
    std::erase_if(r.IntConsts, [&](const TIntegerConsts& c) { return c.Type == intType; });
}

TIdentToInt FindIdentToInt(const TTypeInfo* intType)
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    const TIntegerConsts* c = FindConsts(r.IntConsts, intType);
    return c ? c->IdentToInt : nullptr;
}

TIntToIdent FindIntToIdent(const TTypeInfo* intType)
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    const TIntegerConsts* c = FindConsts(r.IntConsts, intType);
    return c ? c->IntToIdent : nullptr;
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc)
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    r.GlobalFinders.push_back(proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc)
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    std::erase(r.GlobalFinders, proc);
}

TComponent* FindGlobalComponent(const UnicodeString& name)
{
    std::vector<TFindGlobalComponent> finders;
    {
        auto& r = Registry();
        std::lock_guard guard(r.Lock);
        // The finders run from a copy, outside the lock: std::mutex is not recursive, so a finder
        // that called back into this registry would deadlock. They are asked in registration order
        // and the first hit wins.
        finders = r.GlobalFinders;
    }
    for (TFindGlobalComponent find : finders)
        if (TComponent* c = find(name))
            return c;
    return nullptr;
}

// Extended: sign and 15-bit exponent (bias 16383) in the top two bytes, a
// 64-bit mantissa with an explicit integer bit below; value = M * 2^(E-16446).
void DoubleToExtended(Double value, Byte (&bytes)[10])
{
    const auto bits = std::bit_cast<UInt64>(value);
    const Word sign = Word(bits >> 63) << 15;
    const int exponent = int(bits >> 52) & 0x7FF;
    const UInt64 fraction = bits & ((UInt64(1) << 52) - 1);
    UInt64 mantissa = 0;
    int e = 0;
    if (exponent == 0x7FF) {
        e = 0x7FFF;
        mantissa = (UInt64(1) << 63) | (fraction << 11);
        if (fraction)
            mantissa |= UInt64(1) << 62; // a quiet NaN
    } else if (exponent != 0) {
        e = exponent - 1023 + 16383;
        mantissa = (UInt64(1) << 63) | (fraction << 11);
    } else if (fraction != 0) {
        // Subnormal doubles are normal extendeds.
        const int shift = std::countl_zero(fraction);
        mantissa = fraction << shift;
        // The value is fraction * 2^-1074, so E = 16446 - 1074 - shift. The smallest, fraction 1,
        // has shift 63 and E 15309.
        e = 15372 - shift;
    }
    const Word top = Word(sign | e);
    std::memcpy(bytes, &mantissa, 8);
    std::memcpy(bytes + 8, &top, 2);
}

Double ExtendedToDouble(const Byte (&bytes)[10])
{
    UInt64 mantissa;
    Word top;
    std::memcpy(&mantissa, bytes, 8);
    std::memcpy(&top, bytes + 8, 2);
    const UInt64 sign = UInt64(top >> 15) << 63;
    int e = top & 0x7FFF;
    if (e == 0x7FFF) {
        if ((mantissa << 1) == 0)
            return std::bit_cast<Double>(sign | (UInt64(0x7FF) << 52));
        // Setting bit 51 keeps a NaN whose payload sits only in the 11 lost low bits from turning
        // into infinity.
        return std::bit_cast<Double>(sign | (UInt64(0x7FF) << 52) | (UInt64(1) << 51) | ((mantissa << 1) >> 12));
    }
    if (mantissa == 0)
        return std::bit_cast<Double>(sign);
    if (e == 0)
        e = 1; // denormal extendeds share the smallest exponent
    const int shift = std::countl_zero(mantissa);
    mantissa <<= shift;
    const int unbiased = e - shift - 16383; // value = 1.f * 2^unbiased
    if (unbiased > 1023)
        return std::bit_cast<Double>(sign | (UInt64(0x7FF) << 52));
    // Keep 53 bits (fewer for subnormal results) and round half to even.
    const int drop = unbiased >= -1022 ? 11 : 11 + (-1022 - unbiased);
    // 2^-1075 gives drop 64, an exact tie that goes to the even 0; with a larger drop the value is
    // under half the smallest subnormal.
    if (drop > 64)
        return std::bit_cast<Double>(sign);
    // Shifting a 64-bit value by 64 is undefined, so that case is handled apart.
    UInt64 kept = drop == 64 ? 0 : mantissa >> drop;
    const UInt64 rest = drop == 64 ? mantissa : mantissa << (64 - drop);
    const UInt64 half = UInt64(1) << 63;
    if (rest > half || (rest == half && (kept & 1)))
        ++kept;
    if (unbiased >= -1022) {
        // A carry out of the 53 bits moves to the next binade.
        UInt64 biased = UInt64(unbiased + 1023);
        // 53 one bits rounded up become 2^53: halving gives 2^52 and the exponent takes the carry,
        // which from 2046 leads to infinity.
        if (kept >> 53) {
            kept >>= 1;
            ++biased;
        }
        if (biased >= 0x7FF)
            return std::bit_cast<Double>(sign | (UInt64(0x7FF) << 52));
        return std::bit_cast<Double>(sign | (biased << 52) | (kept & ((UInt64(1) << 52) - 1)));
    }
    // Subnormal: the exponent field is 0, and a carry into bit 52 gives the
    // smallest normal on its own.
    return std::bit_cast<Double>(sign | kept);
}
