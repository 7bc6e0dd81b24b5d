/*
 * Exercises the math expression evaluator from text to result: the dialect, its error messages,
 * registration, the text form of a compiled tree, the cache and the limits. Evaluating a text
 * compiles it into a tree, or takes the tree from the cache, and makes it the current one;
 * evaluating without a text runs the current tree again. Variables are registered by address, so a
 * cached tree sees new values without being compiled again. A fixture supplies one expression
 * object with a variable named Value and a count of compilers created.
 */
#include <gtest/gtest.h>

#include "platform/rtl/RtlMath.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestOwned.h"
#include "version3/NUX/NUX.Expressions.Math.h"

using namespace v3;

namespace {
// Counts the texts it compiles (argument texts included).
class TCountingExpression : public TNUXMathExpression {
public:
    // The evaluator asks for a new compiler for each text it compiles, so an unchanged count
    // proves that a tree came from the cache. Compare the count before and after a call and not
    // with a fixed number, as argument texts raise it too.
    TNUXCustomExpressionCompiler* CreateCompiler() override
    {
        ++Compilers;
        return TNUXMathExpression::CreateCompiler();
    }
    Integer Compilers = 0;
};

class V3ExpressionsTest : public ::testing::Test {
protected:
    V3ExpressionsTest() : FExpression(New<TCountingExpression>())
    {
        // The expression keeps this address. Tests assign FValue at any time and the next
        // evaluation uses the new value.
        FExpression->RegisterVariable(u"Value", &FValue);
    }

    Variant Eval(const UnicodeString& AText)
    {
        Variant result;
        FExpression->Evaluate(AText, result);
        return result;
    }
    // Runs the current tree with no text given, and raises if there is none. Tests use it to see
    // whether a tree survived a cache change or a failed compile.
    Variant EvalCurrent()
    {
        Variant result;
        FExpression->Evaluate(result);
        return result;
    }
    // The message of what evaluating raises, or "none".
    UnicodeString Error(const UnicodeString& AText)
    {
        return ErrorOf<Exception>([&] { Eval(AText); });
    }
    // Returns the class name where Error returns the message, for faults whose kind matters more
    // than their wording.
    UnicodeString ClassRaised(const UnicodeString& AText)
    {
        try {
            Eval(AText);
        } catch (const Exception& e) {
            return e.ClassName();
        }
        return u"none";
    }

    // Must stay declared before FExpression: members are destroyed in reverse order, so the
    // variable outlives the expression that points to it.
    Variant FValue;
    TOwned<TCountingExpression> FExpression;
};

// A function whose result is the number of its arguments plus 100 times its
// first argument's length as text.
void Shape(TObject*, TNUXExpressionElements* AParams, Variant& AResult)
{
    Integer result = AParams->Count();
    // A call without arguments has no first value to read.
    if (AParams->Count() > 0)
        result += 100 * Integer(VarToStr(AParams->Value(0)).size());
    AResult = result;
}
} // namespace

TEST_F(V3ExpressionsTest, TheDialectEvaluatesWithQuotesKept)
{
    FValue = 5;
    // Operators of one level run from left to right, and the levels are unusual. "=" shares a
    // level with "+", so 1 + 1 = 2 is (1 + 1) = 2. "^" shares one with "*", so 2 * 3 ^ 2 is (2 *
    // 3) ^ 2 = 36 and not 18. "not" takes in the whole comparison after it: not (1 = 2) is 1.
    // Round goes to the even neighbour on a tie, so both 2.5 and 1.5 would give 2.
    const struct {
        const char16_t* Text;
        // The type is checked apart from the value, because 3 and 3.0 compare as equal. A
        // comparison normally yields a small integer 0 or 1, but 'abc' = 1 yields a Boolean false,
        // since the failed conversion is caught there. "/" and max give a real number even for
        // whole operands.
        TVarType Type;
        Variant Expected;
    } cases[] = {
        {u"1+2*3", varInteger, 7},
        {u"10 - 4 - 3", varInteger, 3},
        {u"2*(-3)", varInteger, -6},
        {u"1 + 1 = 2", varShortInt, 1},
        {u"2 = 1 + 1", varInteger, 1}, // (2 = 1) + 1
        {u"not 1 = 2", varShortInt, 1},
        {u"6 and 3", varInteger, 2},
        {u"6 or 3", varInteger, 7},
        {u"6 xor 3", varInteger, 5},
        {u"7 / 2", varDouble, 3.5},
        {u"7 div 2", varInteger, 3},
        {u"7 mod 2", varInteger, 1},
        {u"2 * 3 ^ 2", varDouble, 36.0},
        {u"3<-1", varShortInt, 0}, // "<" and a one-operand minus
        {u"3 >= 3", varShortInt, 1},
        {u"Round(2.5)", varInt64, 2},
        {u"Round(3.5)", varInt64, 4},
        {u"Trunc(-2.7)", varInt64, -2},
        {u"LogN(2, 8)", varDouble, 3.0},
        {u"max(1, 2)", varDouble, 2.0},
        {u"Value*2", varInteger, 10},
        {u"Value/4", varDouble, 1.25},
        {u"IF(Value > 0, 'pos', 'neg')", varUString, u"'pos'"},
        {u"'abc' = 1", varBoolean, false},
        {u"'ab' + \"cd\"", varUString, u"'ab'\"cd\""},
        {u"1.5", varDouble, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        const Variant r = Eval(c.Text);
        EXPECT_EQ(r.VarType(), c.Type);
        EXPECT_EQ(VarCompareValue(r, c.Expected), vrEqual) << StringToUtf8(VarToStr(r));
    }
}

TEST_F(V3ExpressionsTest, ArithmeticFaultsRaiseFromEvaluate)
{
    // Bad real arithmetic raises and does not yield infinity or a NaN. LogN takes the base first,
    // so LogN(1, 8) divides by the logarithm of 1, which is 0. Integer division by zero has an
    // exception class of its own.
    const struct {
        const char16_t* Text;
        const char16_t* Class;
    } cases[] = {
        {u"'abc' <> 1", u"EVariantTypeCastError"}, // only "=" catches it
        {u"Ln(0)", u"EInvalidOp"},
        {u"Log10(-1)", u"EInvalidOp"},
        {u"Power(0, -1)", u"EZeroDivide"},
        {u"LogN(1, 8)", u"EZeroDivide"},
        {u"1 div 0", u"EDivByZero"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassRaised(c.Text), c.Class) << StringToUtf8(c.Text);
}

TEST_F(V3ExpressionsTest, CompileErrorsHaveTheirTextsAndPositions)
{
    // A text must leave exactly one expression, so "1 2" with two and an empty text with none
    // share a message. A blank between a name and its bracket stops it from being a call, which
    // leaves Max without arguments. There is no one-operand plus, a decimal point needs digits on
    // both sides, and 99999999999 does not fit a 32-bit integer.
    const struct {
        const char16_t* Text;
        // The scan cursor part quotes at most 16 characters of the remaining text: in the long
        // number case that is the blank and 15 digits.
        const char16_t* Message;
    } cases[] = {
        {u"(1+2", u"Syntax error: Unequal brackets"},
        {u"1+2)", u"Stack is empty"},
        {u"1 2", u"Syntax Error: too many expressions in the string"},
        {u"", u"Syntax Error: too many expressions in the string"},
        {u"Max(1,2,3)", u"Syntax error: function \"Max\" has too many arguments"},
        {u"Max(1)", u"Syntax error: function \"Max\" has too small arguments"},
        {u"1-", u"Syntax error: function \"-\" has too small arguments"},
        // The call's pending argument is dropped; inside brackets it is an error.
        {u"Max(1,2", u"Syntax error: function \"Max\" has too small arguments"},
        {u"Max((1,2", u"Syntax error: Unequal brackets"},
        {u"Max (1, 2)", u"Syntax error: function \"Max\" has too small arguments\r\n"
                        u"Token: \"Max\", Scan Cursor: \" (1, 2)\""},
        {u"1 $ 2", u"Syntax Error: Unexpected token\r\nToken: \"$\", Scan Cursor: \" 2\""},
        {u"1 $ 12345678901234567890", u"Syntax Error: Unexpected token\r\nToken: \"$\", Scan Cursor: \" 123456789012345\""},
        {u"+5", u"Syntax Error: Unexpected token\r\nToken: \"+\", Scan Cursor: \"5\""},
        {u"1. + 2", u"Syntax Error: Unexpected token\r\nToken: \"1\", Scan Cursor: \". + 2\""},
        {u"1.x", u"Syntax Error: Unexpected token\r\nToken: \"1\", Scan Cursor: \".x\""},
        {u".5", u"Syntax Error: Unexpected token\r\nToken: \".\", Scan Cursor: \"5\""},
        {u"Nothing", u"Syntax Error: Unexpected token"},
        {u"99999999999", u"Syntax Error: Unexpected token"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Error(c.Text), c.Message) << StringToUtf8(c.Text);
}

TEST_F(V3ExpressionsTest, ArgumentsSplitAtTopLevelCommas)
{
    // A count of -1 accepts any number of arguments.
    FExpression->RegisterFunction(u"Shape", -1, true, &Shape, nullptr);
    // Worked through: 'ab' with its quotes has 4 characters, so one argument gives 1 + 400 = 401.
    // In Shape('a,b)',2) the comma and bracket inside the quotes do not split, so 6 characters and
    // two arguments give 602. In Shape(Max(1,2),3) the inner comma belongs to Max, whose result 2
    // is one character long: 2 + 100 = 102.
    const struct {
        const char16_t* Text;
        Integer Expected;
    } cases[] = {
        {u"Shape()", 0},
        {u"Shape", 0},
        {u"Shape('ab')", 401}, // the quotes are part of the text
        {u"Shape(1,)", 102},   // the second argument empty
        {u"Shape(Max(1,2),3)", 102},
        {u"Shape('a,b)',2)", 602},
        {u"Shape(())", 1}, // an enclosing pair around nothing: an empty text
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarCompareValue(Eval(c.Text), c.Expected), vrEqual) << StringToUtf8(c.Text);
    // One enclosing pair goes; brackets that only start and end it stay.
    EXPECT_EQ(Eval(u"Max((1+2),0)").AsDouble(), 3.0);
    // Removing the first and last bracket here would leave the broken text 1)+(2.
    EXPECT_EQ(Eval(u"Max((1)+(2),0)").AsDouble(), 3.0);
}

TEST_F(V3ExpressionsTest, OverloadsAndTheRegistry)
{
    // Functions may share a name if they differ in argument count; the call picks the one that
    // fits.
    FExpression->RegisterFunction(u"Pick", 1, true, [](TObject*, TNUXExpressionElements*, Variant& R) { R = 1; },
                                  nullptr);
    FExpression->RegisterFunction(u"Pick", 2, true, [](TObject*, TNUXExpressionElements*, Variant& R) { R = 2; },
                                  nullptr);
    EXPECT_EQ(Eval(u"Pick(0)").AsInteger(), 1);
    EXPECT_EQ(Eval(u"pick(0,0)").AsInteger(), 2);
    EXPECT_EQ(Error(u"Pick(0,0,0)"), u"Syntax error: function \"Pick\" has too many arguments");

    // The clash is found although the case differs, and the message quotes the name as given in
    // the failing call.
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterFunction(u"PICK", 2, true, &Shape, nullptr); }),
              u"The \"PICK\" function with 2 arguments already registered");
    Variant other;
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterVariable(u"value", &other); }),
              u"The \"value\" variable already registered");
    // Max is a function, so variables and functions draw on the same set of names.
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterVariable(u"Max", &other); }),
              u"The \"Max\" variable already registered");
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { FExpression->RegisterOperator(u"@", 3, 1, &Shape, nullptr); }),
              u"Operator must have 1 or 2 arguments");
    // Only ASCII letters fold.
    FExpression->RegisterVariable(u"\u00E9t\u00E9", &other);
    // The capital form counts as a different name, so this registration must not clash with the
    // one before.
    EXPECT_NO_THROW(FExpression->RegisterVariable(u"\u00C9T\u00C9", &other));

    TOwned<TNUXMathExpression> fresh(New<TNUXMathExpression>());
    Variant result;
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { fresh->Evaluate(result); }), u"Expression not compiled");
}

TEST_F(V3ExpressionsTest, TextFormWithoutBlanks)
{
    // The text is rebuilt from the tree. An operator nested in another gets brackets whether or
    // not the source had them, and the outermost gets none, so the output shows how the text was
    // grouped.
    const struct {
        const char16_t* Text;
        const char16_t* Form;
    } cases[] = {
        {u"1 + 2 * 3", u"1+(2*3)"},
        {u"(1 + 2) * 3", u"(1+2)*3"},
        {u"-Value", u"-Value"},
        {u"not (1 = 2)", u"not(1=2)"},
        {u"Max(1, 'a')", u"Max(1,'a')"},
        {u"1.5 + Random", u"1.5+Random"},
    };
    for (const auto& c : cases) {
        // The false keeps constant parts as written; with folding, 1+(2*3) would shrink to a
        // single number.
        FExpression->Compile(c.Text, false);
        EXPECT_EQ(FExpression->ToString(), c.Form) << StringToUtf8(c.Text);
    }
}

TEST_F(V3ExpressionsTest, FoldsOnlyWithTheCache)
{
    // The cache is off at first, so the second argument is false here and 2*3 stays in the tree.
    FExpression->Compile(u"2*3+Random", FExpression->CacheSize() > 0);
    EXPECT_EQ(FExpression->ToString(), u"(2*3)+Random");
    FExpression->SetCacheSize(10);
    const double random = Eval(u"2*3+Random").AsDouble();
    // Random has to run anew on each evaluation, so only the constant half is folded.
    EXPECT_EQ(FExpression->ToString(), u"6+Random");
    // Random lies from 0 up to but not including 1, which puts the sum between 6 and 7.
    EXPECT_GE(random, 6.0);
    EXPECT_LT(random, 7.0);
    Eval(u"Value*(2*3)");
    // A variable is not folded either, as its value may change between evaluations.
    EXPECT_EQ(FExpression->ToString(), u"Value*6");
}

TEST_F(V3ExpressionsTest, TheCacheEvictsTheOldest)
{
    FExpression->SetCacheSize(10);
    // Eleven texts go into ten places, so the last one pushes out "Value+0". FValue is still
    // unassigned and counts as 0, which makes each result equal to i.
    for (Integer i = 0; i < 11; ++i)
        EXPECT_EQ(Eval(u"Value+" + IntToStr(i)).AsInteger(), i);
    const Integer compiled = FExpression->Compilers;
    FValue = 1;
    // The tree was compiled before FValue became 1; the result 2 shows that it reads the variable
    // when it runs.
    EXPECT_EQ(Eval(u"Value+1").AsInteger(), 2); // still cached
    EXPECT_EQ(FExpression->Compilers, compiled);
    EXPECT_EQ(Eval(u"Value+0").AsInteger(), 1); // evicted: compiled again
    EXPECT_EQ(FExpression->Compilers, compiled + 1);

    // Texts match exactly, as quoted text is part of the value.
    EXPECT_EQ(Eval(u"'ab'").AsString(), u"'ab'");
    // If the cache ignored case, this would return the tree for 'ab' with the wrong text.
    EXPECT_EQ(Eval(u"'AB'").AsString(), u"'AB'");
}

TEST_F(V3ExpressionsTest, ShrinkingTheCacheForgetsItsTrees)
{
    FExpression->SetCacheSize(2);
    Eval(u"1");
    Eval(u"2");
    FExpression->SetCacheSize(1); // "1" goes; the current tree is "2"
    EXPECT_EQ(EvalCurrent().AsInteger(), 2);
    // Dropping the last entry also drops the current tree. The evaluator has to forget it, or the
    // next call would use a freed tree.
    FExpression->SetCacheSize(0);
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { EvalCurrent(); }), u"Expression not compiled");
}

TEST_F(V3ExpressionsTest, AFailedCompileEvictsNothingAndLeavesNoTree)
{
    FExpression->SetCacheSize(1);
    EXPECT_EQ(Eval(u"1+1").AsInteger(), 2);
    // The first text fails while it is parsed, the second only after its tree is built. Both must
    // leave the single cache entry in place and no current tree.
    for (const char16_t* bad : {u"1+", u"1/0"}) { // "1/0" fails while folding
        SCOPED_TRACE(StringToUtf8(bad));
        EXPECT_THROW(Eval(bad), Exception);
        EXPECT_EQ(ErrorOf<ENUXExpression>([&] { EvalCurrent(); }), u"Expression not compiled");
    }
    // Taken after the failures, which created compilers themselves, so that the next check
    // measures only the repeat of "1+1".
    const Integer compiled = FExpression->Compilers;
    EXPECT_EQ(Eval(u"1+1").AsInteger(), 2);
    EXPECT_EQ(FExpression->Compilers, compiled);

    FExpression->SetCacheSize(0);
    // Without a cache the same rule holds: the good tree for "3" must not remain current after the
    // failed text.
    Eval(u"3");
    EXPECT_THROW(Eval(u"(3"), ENUXExpressionCompiler);
    EXPECT_EQ(ErrorOf<ENUXExpression>([&] { EvalCurrent(); }), u"Expression not compiled");
}

TEST_F(V3ExpressionsTest, BoundsNestingAndLength)
{
    auto nested = [](const char16_t* AOpen, Integer ACount) {
        UnicodeString text;
        for (Integer i = 0; i < ACount; ++i)
            text += AOpen;
        text += u"1";
        // Only the function form opens brackets that need closing; a chain of minus signs ends
        // with the number.
        if (AOpen[0] == u'A')
            text += UnicodeString(size_t(ACount), u')');
        return text;
    };
    const UnicodeString tooDeep = u"Syntax error: expression is nested deeper than 256 levels";
    // The innermost 1 is a level too, so 255 calls reach the limit of 256 and one more exceeds it.
    EXPECT_EQ(Eval(nested(u"Abs(", 255)).AsDouble(), 1.0);
    // Only the start of the message is compared, so details that may follow it do not matter.
    EXPECT_EQ(Error(nested(u"Abs(", 256)).substr(0, tooDeep.size()), tooDeep);
    EXPECT_EQ(Error(nested(u"Abs(", 1000)).substr(0, tooDeep.size()), tooDeep);
    EXPECT_EQ(Error(nested(u"-", 5000)).substr(0, tooDeep.size()), tooDeep);
    // Plain brackets do not count as levels. The text has 10001 characters, which stays below the
    // length limit.
    EXPECT_EQ(Eval(UnicodeString(5000, u'(') + u"1" + UnicodeString(5000, u')')).AsInteger(), 1);

    // Blanks count towards the length although they mean nothing: exactly 16384 characters pass
    // and one more fails.
    UnicodeString longest = u"1";
    while (longest.size() < size_t(NUXExpressionMaxLength))
        longest += u" ";
    EXPECT_EQ(Eval(longest).AsInteger(), 1);
    EXPECT_EQ(Error(longest + u" "), u"Syntax error: expression is longer than 16384 characters");
}
