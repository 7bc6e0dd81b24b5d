/*
 * Pins down what TNUXMathExpression accepts, returns and raises, through a fixture that gives each
 * test a fresh engine with one variable, Value, bound to FValue. Assigning FValue is enough to
 * change the next evaluation, since the engine reads the variable through its address. Eval
 * compiles and runs a text, while CompileError and Raised turn exceptions into strings so that
 * tables of cases can be checked in loops. Later tests change the registry, the cache size or the
 * process-wide format settings and watch the effect through ToString and new evaluations.
 */
#include <gtest/gtest.h>

#include <memory>

#include "NUX/Base/NUX.Expressions.Math.h"
#include "platform/rtl/RtlMath.h"
#include "tests/support/TestErrors.h"

namespace {
struct TExpressionFree {
    void operator()(TObject* obj) const { Free(obj); }
};

class ExpressionsTest : public ::testing::Test {
protected:
    ExpressionsTest() : FExpression(New<TNUXMathExpression>()) { FExpression->RegisterVariable(u"Value", &FValue); }

    Variant Eval(const UnicodeString& text) { return FExpression->Evaluate(text); }
    // The message of the compiler or engine error, or "none".
    UnicodeString CompileError(const UnicodeString& text)
    {
        try {
            FExpression->Compile(text);
        } catch (const Exception& e) {
            return e.Message();
        }
        return u"none";
    }
    // The class that evaluating raises, or "none".
    UnicodeString Raised(const UnicodeString& text)
    {
        try {
            Eval(text);
        } catch (const Exception& e) {
            return e.ClassName();
        }
        return u"none";
    }

    // Declared before FExpression: members are destroyed in reverse order, so the engine that
    // holds this address goes first.
    Variant FValue;
    std::unique_ptr<TNUXMathExpression, TExpressionFree> FExpression;
};

// A routine that counts its calls, to see which branch IF takes.
class TCounter : public TObject {
public:
    void Count(TNUXExpressionElements*, Variant& result) { result = ++FCalls; }
    Integer FCalls = 0;
};
} // namespace

TEST_F(ExpressionsTest, EvaluatesTheEdgeCasesOfTheDialect)
{
    FValue = 5;
    // The operators do not follow the usual ranks. A comparison binds as tightly as plus, left to
    // right: "2 = 1 + 1" is 0 + 1 = 1, an Integer, while "1 + 1 = 2" ends in the comparison and is
    // a ShortInt. The power sign does not outrank times, so "2 * 3 ^ 2" is 6 ^ 2 = 36. "not" takes
    // the whole comparison after it: not (1 = 2) is 1, where (not 1) = 2 would be 0. Round sends
    // halves to the even neighbour: 2.5 to 2, 3.5 to 4.
    const struct {
        const char16_t* Text;
        TVarType Type;
        Variant Expected;
    } cases[] = {
        {u"2 + 3 * 4", varInteger, 14},
        {u"(2 + 3) * 4", varInteger, 20},
        {u"10 - 4 - 3", varInteger, 3},
        {u"2 * (-3)", varInteger, -6},
        {u"-2 + 5", varInteger, 3},
        {u"1 + 1 = 2", varShortInt, 1},
        {u"2 = 1 + 1", varInteger, 1}, // (2 = 1) + 1
        {u"not 1 = 2", varShortInt, 1},
        {u"not 5", varShortInt, 0},
        {u"6 and 3", varInteger, 2},
        {u"6 or 3", varInteger, 7},
        {u"6 xor 3", varInteger, 5},
        {u"7 / 2", varDouble, 3.5},
        {u"7 div 2", varInteger, 3},
        {u"7 DIV 2", varInteger, 3},
        {u"7 mod 2", varInteger, 1},
        {u"2 ^ 10", varDouble, 1024.0},
        {u"2 * 3 ^ 2", varDouble, 36.0},
        {u"3 >= 3", varShortInt, 1},
        {u"3<-1", varShortInt, 0}, // "<" and a one-operand minus
        {u"2 <> 2", varShortInt, 0},
        {u"Round(2.5)", varInt64, 2},
        {u"Round(3.5)", varInt64, 4},
        {u"Trunc(-2.7)", varInt64, -2},
        {u"IF(Value > 0, 'pos', 'neg')", varUString, u"pos"},
        {u"if(value < 0, \"pos\", \"neg\")", varUString, u"neg"},
        {u"'abc' = 1", varBoolean, false},
        {u"'ab' + \"cd\"", varUString, u"abcd"},
        {u"LogN(2, 8)", varDouble, 3.0},
        {u"Power(2, 3)", varDouble, 8.0},
        {u"Max(1, 2)", varDouble, 2.0},
        {u"Min(1, 2)", varDouble, 1.0},
        {u"Abs(-1.5)", varDouble, 1.5},
        {u"1.5", varDouble, 1.5},
        {u"15", varInteger, 15},
        {u"Value * 2", varInteger, 10},
        {u"'a,b)' + ')'", varUString, u"a,b))"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        Variant r = Eval(c.Text);
        // Checked apart from the value, because comparing variants converts between number types
        // and would let 14.0 pass for 14.
        EXPECT_EQ(r.VarType(), c.Type);
        EXPECT_EQ(VarCompareValue(r, c.Expected), vrEqual) << StringToUtf8(VarToStr(r));
    }
}

TEST_F(ExpressionsTest, SyntaxErrorsHaveTheirExactTexts)
{
    // Scan Cursor quotes the text after the token, cut to 16 characters in the last case: " + "
    // and 13 digits. A minus right after "*" leaves the operator without its operand, so "2 * -3"
    // fails where "2 * (-3)" works. A call needs its bracket directly after the name, hence the
    // error for "Max (1, 2)". 99999999999 is past the 32-bit range and is refused, not widened.
    const struct {
        const char16_t* Text;
        const char16_t* Message;
    } cases[] = {
        {u"2 * -3", u"Syntax error: function \"*\" has too small arguments\r\nToken: \"-\", Scan Cursor: \"3\""},
        {u"1)", u"Stack is empty"},
        {u"(1", u"Syntax error: Unequal brackets"},
        {u"1 2", u"Syntax Error: too many expressions in the string"},
        {u"", u"Syntax Error: too many expressions in the string"},
        {u"Max(1)", u"Syntax error: function \"Max\" has too small arguments"},
        {u"Max(1, 2, 3)", u"Syntax error: function \"Max\" has too many arguments"},
        {u"Max (1, 2)",
         u"Syntax error: function \"Max\" has too small arguments\r\nToken: \"Max\", Scan Cursor: \" (1, 2)\""},
        {u"Max(1, 2", u"Syntax error: Unequal brackets"},
        {u"a_b", u"Syntax Error: Unexpected token\r\nToken: \"a\", Scan Cursor: \"_b\""},
        {u"1.", u"Syntax Error: Unexpected token\r\nToken: \"1\", Scan Cursor: \".\""},
        {u"1.x", u"Syntax Error: Unexpected token\r\nToken: \"1\", Scan Cursor: \".x\""},
        {u".5", u"Syntax Error: Unexpected token\r\nToken: \".\", Scan Cursor: \"5\""},
        {u"+5", u"Syntax Error: Unexpected token\r\nToken: \"+\", Scan Cursor: \"5\""},
        {u"1.5e3", u"Syntax Error: Unexpected token\r\nToken: \"1\", Scan Cursor: \".5e3\""},
        {u"99999999999", u"Syntax Error: Unexpected token"},
        {u"1 + nothing + 12345678901234567890",
         u"Syntax Error: Unexpected token\r\nToken: \"nothing\", Scan Cursor: \" + 1234567890123\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(CompileError(c.Text), UnicodeString(c.Message));
    }
}

TEST_F(ExpressionsTest, ArithmeticFaultsRaiseFromEvaluate)
{
    // "/" raises EZeroDivide, while the integer operators "div" and "mod" raise EDivByZero. 10 ^
    // 400 and Exp(1000) pass the largest Double, about 1.8E308; 10 ^ 20 is a valid Double but
    // passes the Int64 range that Trunc returns. Text against a number raises for "<>", although
    // "=" with the same operands gives false.
    const struct {
        const char16_t* Text;
        const char16_t* Raised;
    } cases[] = {
        {u"1 / 0", u"EZeroDivide"},
        {u"1 div 0", u"EDivByZero"},
        {u"1 mod 0", u"EDivByZero"},
        {u"Ln(0)", u"EInvalidOp"},
        {u"Log10(-1)", u"EInvalidOp"},
        {u"Round(Ln(-1))", u"EInvalidOp"},
        {u"10 ^ 400", u"EOverflow"},
        {u"Trunc(10 ^ 20)", u"EInvalidOp"},
        {u"Exp(1000)", u"EOverflow"},
        {u"'abc' <> 1", u"EVariantTypeCastError"},
        {u"'abc' * 2", u"EVariantTypeCastError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        EXPECT_EQ(Raised(c.Text), UnicodeString(c.Raised));
    }
}

TEST_F(ExpressionsTest, BoundsNestingAndLength)
{
    // 1000 calls make 5001 characters, well under the length limit, so it is the depth limit that
    // answers.
    UnicodeString nested;
    for (int i = 0; i < 1000; ++i)
        nested += u"Abs(";
    nested += u"1";
    nested += UnicodeString(1000, u')');
    EXPECT_EQ(CompileError(nested).substr(0, 43), u"Syntax error: expression is nested deeper t");

    // Depth grows without brackets too: each plus takes the whole sum before it as its left
    // operand, so 5000 of them nest like calls.
    UnicodeString chain = u"1";
    for (int i = 0; i < 5000; ++i)
        chain += u"+1";
    EXPECT_EQ(CompileError(chain).substr(0, 43), u"Syntax error: expression is nested deeper t");

    // Plain brackets do not count as depth, and 3000 pairs with the 1 make 6001 characters, so
    // both limits are kept.
    UnicodeString brackets = UnicodeString(3000, u'(') + u"1" + UnicodeString(3000, u')');
    EXPECT_EQ(Eval(brackets).AsInteger(), 1);

    EXPECT_EQ(CompileError(UnicodeString(NUXExpressionMaxLength + 1, u' ') + u"1"),
              u"Syntax error: expression is longer than 16384 characters");
    UnicodeString fits = u"1";
    for (int i = 0; i < 100; ++i)
        fits += u"+1";
    EXPECT_EQ(Eval(fits).AsInteger(), 101);
}

TEST_F(ExpressionsTest, IFEvaluatesOneBranch)
{
    TCounter counter;
    FExpression->RegisterFunction(u"Tick", TNUXExpressionEvalProc(&counter, &TCounter::Count));
    FValue = 5;
    EXPECT_EQ(Eval(u"IF(Value > 0, 'pos', Tick)").AsString(), u"pos");
    // The branch not taken must not run at all, not merely have its result dropped.
    EXPECT_EQ(counter.FCalls, 0);
    EXPECT_EQ(Eval(u"IF(Value < 0, 'pos', Tick)").AsInteger(), 1);
}

TEST_F(ExpressionsTest, VariadicArgumentsSplitAtTopLevelCommas)
{
    Integer count = -1;
    struct TCountParams : TObject {
        Integer* Count;
        void Run(TNUXExpressionElements* p, Variant& r)
        {
            *Count = p->Count();
            // Returning the last argument lets a test check its text as well as the count; with no
            // arguments there is nothing to index.
            r = p->Count() > 0 ? p->Value(p->Count() - 1) : Variant();
        }
    } counter;
    counter.Count = &count;
    FExpression->RegisterFunction(u"Args", TNUXExpressionEvalProc(&counter, &TCountParams::Run), -1, false);
    // Commas split only outside inner brackets and quotes: "Args(1, Max(2, 3), '(,')" has four
    // commas, of which two split, giving 3 arguments. An empty place beside a comma still counts,
    // so "Args(,)" gives 2, yet "Args()" gives 0.
    const struct {
        const char16_t* Text;
        Integer Count;
    } cases[] = {{u"Args()", 0}, {u"Args(,)", 2}, {u"Args(1,)", 2}, {u"Args(1, Max(2, 3), '(,')", 3}, {u"Args", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        Eval(c.Text);
        EXPECT_EQ(count, c.Count);
    }
    EXPECT_EQ(Eval(u"Args(1, '(,')").AsString(), u"(,");
    // A blank is not an empty argument: with a space before the comma the text does not compile.
    EXPECT_EQ(CompileError(u"Args( , 1)"), u"Syntax Error: too many expressions in the string");
}

TEST_F(ExpressionsTest, Registry)
{
    // Names ignore case, and a function is known by its name together with its argument count:
    // "max" with 2 clashes with Max, while the three-argument Max below is a new entry.
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterFunction(u"max", {}, 2, true); }),
              u"The \"max\" function with 2 arguments already registered");
    FExpression->RegisterFunction(u"Max", TNUXExpressionEvalProc(), 3, true);
    EXPECT_EQ(CompileError(u"Max(1, 2)"), u"none");
    EXPECT_EQ(CompileError(u"Max(1, 2, 3)"), u"none");
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterFunctionRemap(u"Old", u"Missing"); }),
              u"The \"Missing\" function was not found");
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterOperator(u"?", {}, 3, 1); }),
              u"Operator must have 1 or 2 arguments");
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterVariable(u"abs", &FValue); }),
              u"The \"abs\" variable already registered");
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { TNUXMathExpression().Evaluate(); }), u"Expression not compiled");

    // The alias is resolved while compiling: the tree holds Abs, and its text form shows that
    // name.
    FExpression->RegisterFunctionRemap(u"Old", u"Abs");
    FExpression->Compile(u"old(1)");
    EXPECT_EQ(FExpression->ToString(), u"Abs(1)");

    Variant other = 7;
    // A variable registered under the name of another variable replaces its binding instead of
    // raising, so 7 comes from other. Unregistering then removes the name altogether; the first
    // binding does not come back.
    FExpression->RegisterVariable(u"VALUE", &other);
    EXPECT_EQ(Eval(u"Value").AsInteger(), 7);
    FExpression->UnregisterFunctionOrVariable(u"Value");
    EXPECT_EQ(CompileError(u"Value"), u"Syntax Error: Unexpected token");
}

TEST_F(ExpressionsTest, TextFormShowsBracketsAroundOperands)
{
    FExpression->Compile(u"(1 + Value) * (-Abs(2))");
    EXPECT_EQ(FExpression->ToString(), u"(1 + Value) * (- Abs(2))");
    // A function outside a tree prints its signature: a letter for each parameter, two dots for a
    // variable number, the bare name for none.
    EXPECT_EQ(TNUXExpressionEvalFunction(u"Max", {}, 2, true, 0).ToString(), u"Max(A,B)");
    EXPECT_EQ(TNUXExpressionEvalFunction(u"Sum", {}, -1, true, 0).ToString(), u"Sum(..)");
    EXPECT_EQ(TNUXExpressionEvalFunction(u"Pi", {}, 0, true, 0).ToString(), u"Pi");
}

TEST_F(ExpressionsTest, CacheEvictsInInsertionOrderAndFolds)
{
    FExpression->SetCacheSize(2);
    FValue = 1;
    Eval(u"1 + 1"); // A
    Eval(u"2 + 2"); // B
    Eval(u"1 + 1"); // hit: A stays first
    Eval(u"3 + 3"); // C evicts A
    FExpression->Compile(u"2 + 2");
    EXPECT_EQ(FExpression->ToString(), u"4"); // B is cached and folded
    FExpression->Compile(u"2 * 3 + Value");
    EXPECT_EQ(FExpression->ToString(), u"6 + Value");
    FExpression->Compile(u"2 * 3 + VALUE"); // case-insensitive hit
    EXPECT_EQ(FExpression->ToString(), u"6 + Value");
    // Random must stay a call, because folding it would freeze one number in the cached tree.
    FExpression->Compile(u"Random + 0");
    EXPECT_EQ(FExpression->ToString(), u"Random + 0");

    // With no cache, compiling leaves the tree as written; Optimize folds it on request, 3 * 4 to
    // 12 and then 2 + 12 to 14.
    FExpression->SetCacheSize(0);
    FExpression->Compile(u"2 + 3 * 4");
    EXPECT_EQ(FExpression->ToString(), u"2 + (3 * 4)");
    FExpression->Optimize();
    EXPECT_EQ(FExpression->ToString(), u"14");
}

TEST_F(ExpressionsTest, ShrinkingTheCacheFreesTheOldest)
{
    FExpression->SetCacheSize(5);
    for (int i = 1; i <= 5; ++i)
        Eval(IntToStr(i) + u" + 0");
    FExpression->SetCacheSize(1);
    EXPECT_EQ(FExpression->ToString(), u"5");
    FExpression->Compile(u"1 + 0");
    EXPECT_EQ(FExpression->ToString(), u"1"); // compiled anew, 5 + 0 evicted
}

TEST_F(ExpressionsTest, UnregisteringDropsTheTreesThatUseTheEntry)
{
    FExpression->SetCacheSize(4);
    Variant current = 3;
    FExpression->RegisterVariable(u"CurrentValue", &current);
    FValue = 2;
    EXPECT_EQ(Eval(u"Value + CurrentValue").AsInteger(), 5);
    EXPECT_EQ(Eval(u"CurrentValue * 2").AsInteger(), 6);
    FExpression->UnregisterFunctionOrVariable(u"CurrentValue");
    // Evaluate without a text runs the current tree again. That tree used CurrentValue, so it had
    // to be dropped together with the cached ones.
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->Evaluate(); }), u"Expression not compiled");
    EXPECT_EQ(CompileError(u"CurrentValue * 2").substr(0, 30), u"Syntax Error: Unexpected token");

    // The binding path: register, evaluate, unregister, with no cache.
    FExpression->SetCacheSize(0);
    for (int i = 0; i < 3; ++i) {
        // v lives for one pass only, so the name must be unregistered before the pass ends; the
        // empty text form shows that the tree using it is gone.
        Variant v = i;
        FExpression->RegisterVariable(u"CurrentValue", &v);
        EXPECT_EQ(Eval(u"CurrentValue + 1").AsInteger(), i + 1);
        FExpression->UnregisterFunctionOrVariable(u"CurrentValue");
        EXPECT_EQ(FExpression->ToString(), u"");
    }
}

TEST_F(ExpressionsTest, RealsIgnoreTheUserLocale)
{
    TFormatSettings saved = DefaultFormatSettings();
    // In a formula the comma separates arguments, so a decimal comma in the settings must not
    // change how 1.25 is read.
    DefaultFormatSettings().DecimalSeparator = u',';
    Variant r = Eval(u"1.25 * 2");
    DefaultFormatSettings() = saved;
    EXPECT_EQ(r.AsDouble(), 2.5);
}

TEST_F(ExpressionsTest, CachedTreesOfNumbersGiveWhatFreshTreesGive)
{
    // A cached tree of numbers evaluates in its compiled form, which must
    // agree with the tree on every value, type and error.
    std::unique_ptr<TNUXMathExpression, TExpressionFree> cached(New<TNUXMathExpression>());
    cached->RegisterVariable(u"Value", &FValue);
    cached->SetCacheSize(32);
    // One string holds type and value, or the error class, so a single comparison covers them all.
    // It also lets NaN match NaN, which a numeric comparison would not.
    auto outcome = [&](TNUXCustomExpression* AExpression, const char16_t* AText) -> UnicodeString {
        try {
            const Variant r = AExpression->Evaluate(AText);
            return VarTypeAsText(r.VarType()) + u" " + VarToStr(r);
        } catch (const Exception& e) {
            return e.ClassName();
        }
    };
    const char16_t* texts[] = {
        u"Value * 100 / 255", u"(Value + 1) * (Value - 1) / 3 + 2 * Value", u"Max(Value, 10) - Min(Value, 3)",
        u"Abs(Value - 50)", u"-Value", u"Value + 1", u"Value * Value * Value", u"1 / Value", u"Value - 1.5",
        u"2 + 3 * 4 - Value", u"Value",
    };
    // The integer bounds push Value + 1 or Value - 1 out of the 32-bit range, the zeros test the
    // division, and text, unassigned and Null test operands that are not numbers.
    const Variant values[] = {42,
                              2147483647,
                              -2147483647 - 1,
                              Int64(5000000000000),
                              Int64(7),
                              2.5,
                              0,
                              0.0,
                              std::numeric_limits<Double>::quiet_NaN(),
                              u"7",
                              Variant(),
                              Variant::Null(),
                              true};
    // The eleven texts fit the 32 cache places, so trees built while Value was 42 also serve for
    // reals, text and Null.
    for (const Variant& value : values) {
        FValue = value;
        for (const char16_t* text : texts) {
            SCOPED_TRACE(StringToUtf8(UnicodeString(text) + u" with " + VarTypeAsText(value.VarType())));
            const UnicodeString fresh = outcome(FExpression.get(), text);
            EXPECT_EQ(outcome(cached.get(), text), fresh);
            EXPECT_EQ(outcome(cached.get(), text), fresh) << "again from the cache";
        }
    }
}
