/*
 * Covers the Variant type from conversion through comparison to storage. A conversion either
 * yields the value, rounding half to even where a fraction meets an integer type, or raises an
 * error that names the source and target types. Comparison looks at values across kinds, so the
 * storage tests check the kind separately. Those tests write values over targets of many kinds,
 * and an interface object that reports its own destruction shows when a held reference is
 * released.
 */
#include <cmath>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/rtl/Variant.h"

namespace {
template <class F>
UnicodeString ErrorOf(F f)
{
    // Returns class and message in one string, so a case checks both at once. Only EVariantError
    // and its descendants are caught; another exception would end the calling test as a failure.
    try {
        f();
    } catch (const EVariantError& e) {
        return UnicodeString(e.ClassName()) + u": " + e.Message();
    }
    return u"none";
}
} // namespace

TEST(VariantTest, ConvertsAsTheRunTimeDoes)
{
    const TFormatSettings& inv = InvariantFormatSettings();
    // A copy that differs only in the decimal separator, so the comma cases do not depend on the
    // settings of the machine.
    TFormatSettings comma = inv;
    comma.DecimalSeparator = u',';

    // A Boolean true counts as -1, all bits set, and not as 1.
    EXPECT_EQ(Variant(true).AsInteger(), -1);
    EXPECT_EQ(Variant(false).AsDouble(), 0.0);
    EXPECT_EQ(Variant(true).AsString(), u"True");
    EXPECT_TRUE(Variant(u"tRUE").AsBoolean());
    EXPECT_FALSE(Variant(u"False").AsBoolean());
    // Text that is neither True nor False is tried as a number, and a nonzero number means true.
    EXPECT_TRUE(Variant(u"2.5").AsBoolean(inv));
    EXPECT_FALSE(Variant(0.0).AsBoolean());
    EXPECT_EQ(Variant(2.5).AsInteger(), 2); // half to even
    EXPECT_EQ(Variant(3.5).AsInteger(), 4);
    EXPECT_EQ(Variant(-2.5).AsInt64(), -2);
    EXPECT_EQ(Variant(u"12").AsInteger(), 12);
    // The $ marks hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(Variant(u"$1F").AsInteger(), 31);
    EXPECT_EQ(Variant(u"7.5").AsInteger(inv), 8);
    EXPECT_EQ(Variant(u"1,5").AsDouble(comma), 1.5);
    EXPECT_EQ(Variant(1.5).AsString(comma), u"1,5");
    EXPECT_EQ(Variant(1.5).AsString(inv), u"1.5");
    EXPECT_EQ(Variant(Cardinal(4000000000u)).AsInt64(), 4000000000);
    EXPECT_EQ(Variant(Cardinal(4000000000u)).AsString(), u"4000000000");
    // 1e19 is above the Int64 maximum of about 9.22e18 but below the UInt64 maximum of about
    // 1.84e19.
    EXPECT_EQ(Variant(1e19).AsUInt64(), 10000000000000000000ull);
    EXPECT_EQ(Variant(Int64(-5)).AsInteger(), -5);
    EXPECT_EQ(Variant(u'x').AsString(), u"x");
    EXPECT_EQ(Variant().AsInteger(), 0);
    EXPECT_EQ(Variant().AsString(), u"");
    EXPECT_EQ(VarToStr(Null()), u"");

    EXPECT_EQ(VarType(Variant(1)), varInteger);
    EXPECT_EQ(VarType(Variant(Int64(1))), varInt64);
    EXPECT_EQ(VarType(Variant(Byte(1))), varInteger);
    EXPECT_EQ(VarType(Variant(Cardinal(1))), varUInt32);
    EXPECT_EQ(VarType(Variant(1.0f)), varDouble);
    EXPECT_EQ(VarType(Variant(u"a")), varUString);
    EXPECT_TRUE(VarIsNull(Null()) && VarIsEmpty(Unassigned()));
}

TEST(VariantTest, FailedConversionsNameBothTypes)
{
    EXPECT_EQ(ErrorOf([] { Null().AsInteger(); }),
              u"EVariantTypeCastError: Could not convert variant of type (Null) into type (Integer)");
    EXPECT_EQ(ErrorOf([] { Variant(u"abc").AsDouble(); }),
              u"EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Double)");
    EXPECT_EQ(ErrorOf([] { Variant(u"maybe").AsBoolean(); }),
              u"EVariantTypeCastError: Could not convert variant of type (UnicodeString) into type (Boolean)");
    // 4000000000 fits Cardinal but exceeds the Integer maximum of 2147483647, so this is an
    // overflow error and not a cast error.
    EXPECT_EQ(ErrorOf([] { Variant(Cardinal(4000000000u)).AsInteger(); }),
              u"EVariantOverflowError: Overflow while converting variant of type (Cardinal) into type (Integer)");
    EXPECT_EQ(ErrorOf([] { Variant(-1).AsCardinal(); }),
              u"EVariantOverflowError: Overflow while converting variant of type (Integer) into type (Cardinal)");
    // 2^63 is the first double past the Int64 range.
    EXPECT_EQ(ErrorOf([] { Variant(9223372036854775808.0).AsInt64(); }),
              u"EVariantOverflowError: Overflow while converting variant of type (Double) into type (Int64)");
    EXPECT_EQ(ErrorOf([] { Variant(std::numeric_limits<double>::infinity()).AsInteger(); }),
              u"EVariantOverflowError: Overflow while converting variant of type (Double) into type (Integer)");
    EXPECT_EQ(ErrorOf([] { Variant(static_cast<TObject*>(nullptr)).AsString(); }),
              u"EVariantTypeCastError: Could not convert variant of type (Object) into type (UnicodeString)");
}

TEST(VariantTest, ComparesByValue)
{
    EXPECT_EQ(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(u"10"), Variant(10));
    EXPECT_EQ(Variant(Cardinal(7)), Variant(Int64(7)));
    EXPECT_NE(Variant(u"a"), Variant(u"b"));
    EXPECT_EQ(VarCompareValue(u"a", u"b"), vrLessThan);
    // Reading both as unsigned would make -1 the larger, and reading both as signed would make
    // 2^63 negative, so the signs have to be taken into account.
    EXPECT_EQ(VarCompareValue(UInt64(1) << 63, Int64(-1)), vrGreaterThan);
    EXPECT_EQ(VarCompareValue(2.5, 2), vrGreaterThan);
    EXPECT_EQ(VarCompareValue(-3, 2), vrLessThan);
    EXPECT_EQ(VarCompareValue(2, 2.0), vrEqual);
    // NaN is unordered, so on either side the answer is not equal rather than less or greater.
    EXPECT_EQ(VarCompareValue(std::nan(""), 1), vrNotEqual);
    EXPECT_EQ(VarCompareValue(1.0, std::nan("")), vrNotEqual);
    EXPECT_EQ(Null(), Null());
    // Null does not count as 0, whereas the empty Variant below does.
    EXPECT_EQ(VarCompareValue(Null(), 0), vrNotEqual);
    EXPECT_EQ(Variant(), Variant(0));
    EXPECT_EQ(Variant(), Variant(u""));
    EXPECT_EQ(VarCompareValue(u"abc", 5), vrNotEqual);
}

TEST(VariantTest, IntegerArraysCompareAndReadAsText)
{
    Variant a = Variant::IntegerArray({1, 2}), b = Variant::IntegerArray({1, 3});
    EXPECT_EQ(a.VarType(), varArray | varInteger);
    EXPECT_EQ(VarTypeAsText(a.VarType()), u"Array of Integer");
    EXPECT_EQ(a, Variant::IntegerArray({1, 2}));
    // The first elements tie at 1, so 2 against 3 decides.
    EXPECT_EQ(VarCompareValue(a, b), vrLessThan);
    EXPECT_EQ(VarCompareValue(Variant::IntegerArray({1}), a), vrLessThan); // a prefix sorts first
    EXPECT_EQ(VarCompareValue(Variant::IntegerArray({1}), 1), vrNotEqual);
    EXPECT_EQ(VarCompareValue(a, Null()), vrNotEqual);
    EXPECT_EQ(a.AsString(), u"1;2");
    EXPECT_EQ(Variant::IntegerArray({}).AsString(), u"");
    EXPECT_THROW(a.AsInteger(), EVariantTypeCastError);
    EXPECT_THROW(Variant(1).AsIntegerArray(), EVariantTypeCastError);
    EXPECT_TRUE(Variant(1) < Variant(2));
}

TEST(VariantTest, CopiesMovesAndStoresKeepEveryKind)
{
    // A made-up address works only as long as Variant copies and drops object pointers without
    // touching the object.
    TObject* object = reinterpret_cast<TObject*>(std::uintptr_t(0x1000)); // never dereferenced
    const Variant values[] = {Variant(),   Null(),      true, ShortInt(-3), 7,      Int64(1) << 40,
                              Cardinal(9), UInt64(10), 2.5,  u"text long enough for the heap", object,
                              Variant::IntegerArray({1, 2})};
    // Kinds are compared as well, because an Integer 1 and a Double 1.0 are equal by value alone.
    auto same = [](const Variant& a, const Variant& b) {
        return a.VarType() == b.VarType() && VarCompareValue(a, b) == vrEqual;
    };
    for (const Variant& from : values) {
        Variant copy = from;
        EXPECT_TRUE(same(copy, from)) << int(from.VarType());
        Variant moved = std::move(copy);
        EXPECT_TRUE(same(moved, from)) << int(from.VarType());
        // Each ordered pair of kinds is stored, a kind over itself included, so an assignment has
        // to cope with whatever the target held, heap text and arrays among them.
        for (const Variant& to : values) {
            Variant stored = to;
            stored = from;
            EXPECT_TRUE(same(stored, from)) << int(to.VarType()) << " <- " << int(from.VarType());
            // The move takes from a separate copy, since the entry in the table is const and later
            // rounds still read it.
            Variant source = from;
            stored = to;
            stored = std::move(source);
            EXPECT_TRUE(same(stored, from)) << int(to.VarType()) << " <- " << int(from.VarType());
        }
    }
    Variant text = u"moved out";
    EXPECT_EQ(std::move(text).AsString(), u"moved out");
    EXPECT_EQ(Variant(Int64(5)).AsInteger(), 5); // another kind still converts
    EXPECT_EQ(Variant(3).AsInt64(), 3);
    EXPECT_EQ(Variant(u"1.5").AsDouble(), 1.5);
}

namespace {
// An interface that tells when its last reference went.
class TCountedUnknown final : public IUnknown {
public:
    explicit TCountedUnknown(bool& freed) : FFreed(freed) {}
    HRESULT QueryInterface(const TGUID&, void** obj) override
    {
        *obj = nullptr;
        return E_NOINTERFACE;
    }
    Integer _AddRef() override { return ++FRefs; }
    Integer _Release() override
    {
        // The count starts at 0 and the first holder raises it to 1, so the object goes with the
        // release that brings it back to 0. The flag is written before delete this, while the
        // member still exists.
        if (--FRefs > 0)
            return FRefs;
        FFreed = true;
        delete this;
        return 0;
    }

private:
    bool& FFreed;
    Integer FRefs = 0;
};

// Stores number over a copy of each table entry by assigning the T directly, then compares with a
// Variant constructed from the same number. Assignment and construction therefore have to agree on
// both kind and value, whatever the target held before.
template <class T>
void ExpectStoresOverEveryKind(T number)
{
    // Declared before the table, so it still exists when the table's destruction releases the
    // interface and writes to it.
    bool freed = false;
    const Variant values[] = {Variant(),  Null(),     true, ShortInt(-3), 7,   Int64(1) << 40, Cardinal(9),
                              UInt64(10), 2.5,        u"text long enough for the heap", Variant::IntegerArray({1, 2}),
                              Variant(TComPtr<IUnknown>(new TCountedUnknown(freed)))};
    const Variant expected(number);
    for (const Variant& to : values) {
        // Copying the interface entry takes a further reference; the store below must give up that
        // one and no more.
        Variant stored = to;
        stored = number;
        EXPECT_EQ(stored.VarType(), expected.VarType()) << int(to.VarType());
        EXPECT_EQ(VarCompareValue(stored, expected), vrEqual) << int(to.VarType());
    }
    EXPECT_FALSE(freed); // the table still holds the interface
}
} // namespace

TEST(VariantTest, NumbersStoreOverEveryKindAndReleaseWhatWasHeld)
{
    ExpectStoresOverEveryKind(true);
    ExpectStoresOverEveryKind(ShortInt(-3));
    ExpectStoresOverEveryKind(42);
    ExpectStoresOverEveryKind(Int64(1) << 40);
    ExpectStoresOverEveryKind(Cardinal(4000000000u));
    ExpectStoresOverEveryKind(UInt64(1) << 63);
    ExpectStoresOverEveryKind(-0.5);
    ExpectStoresOverEveryKind(u'x'); // a one-character text

    bool freed = false;
    Variant held = TComPtr<IUnknown>(new TCountedUnknown(freed));
    // The only reference sits in held, so storing a number must free the object at once and not at
    // the end of the scope.
    held = 5;
    EXPECT_TRUE(freed);
    // Cleared for the second object, which goes by destruction instead of by assignment.
    freed = false;
    {
        Variant ends = TComPtr<IUnknown>(new TCountedUnknown(freed));
    }
    EXPECT_TRUE(freed);

    Variant self = 7;
    Variant& alias = self;
    self = alias;
    EXPECT_EQ(self.AsInteger(), 7);
    // A self-move must leave the value in place; emptying the source after the transfer would lose
    // the 7.
    self = std::move(alias);
    EXPECT_EQ(self.AsInteger(), 7);
    EXPECT_EQ(Variant().AsInteger(), 0); // Empty reads as 0 in place
    EXPECT_EQ(Variant().AsInt64(), 0);
    EXPECT_EQ(Variant().AsDouble(), 0.0);
}
