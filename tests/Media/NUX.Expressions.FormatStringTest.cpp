/*
 * Checks the template language from source text to result. The fixture compiles templates in a
 * subclass that adds macros of its own, then compares the evaluated text, the shape of the
 * compiled tree or the error message. One format string serves a whole test, so its templates
 * share a cache, the delimiter settings and the error mode, and several tests depend on the order
 * in which they are compiled.
 */
#include "Media/NUX.Expressions.FormatString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "NUX/Base/NUX.Utils.Strings.h"

namespace {

// A format string with one macro, %Title, whose value the test sets.
class TTitleFormatString : public TNUXFormatString {
public:
    UnicodeString Title = u"Song";
    Integer TitleReads = 0;
    // %Inner: the text of this format string's template.
    TNUXFormatString* Inner = nullptr;

protected:
    void RegisterFunctions() override
    {
        TNUXFormatString::RegisterFunctions();
        // Category 10 puts these macros behind the built-in ones, and Title sorts after Inner; the
        // enumeration test expects %Title last for that reason.
        RegisterMacro(u"Title", 10, TNUXFormatStringMacroProc(this, &TTitleFormatString::GetTitle));
        RegisterFunctionRemap(u"T", u"Title");
        RegisterMacro(u"Inner", 10, TNUXFormatStringMacroProc(this, &TTitleFormatString::GetInner));
    }

private:
    void GetTitle(UnicodeString& AText)
    {
        ++TitleReads;
        AText += Title;
    }
    // Runs another format string in the middle of this one's evaluation. Inner must be set before
    // that; compiling alone does not call the macro, so a test may compile it with the pointer
    // still null.
    void GetInner(UnicodeString& AText) { AText += Inner->EvaluateText(); }
};

struct FormatStringTest : testing::Test {
    std::unique_ptr<TTitleFormatString, void (*)(TObject*)> F{New<TTitleFormatString>(), &Free};

    UnicodeString Eval(const UnicodeString& S) { return VarToStr(F->Evaluate(S)); }
    // Returns a marker when nothing is thrown, so a template that compiles by mistake cannot pass
    // for an error with an empty message.
    UnicodeString CompileError(const UnicodeString& S)
    {
        try {
            F->Compile(S);
        } catch (const ENUXExpressionCompiler& e) {
            return e.Message();
        }
        return u"(no error)";
    }
};

} // namespace

TEST_F(FormatStringTest, EvaluatesTheLanguagesExamples)
{
    // Spaces inside parameters are kept and positions count from one. A search that fails gives 0,
    // which a condition takes as empty: Song has no z, so the last case answers no. Digits within
    // text compare as numbers, so track2 is not greater than track10, though plain character order
    // would say it is.
    struct {
        const char16_t* Template;
        const char16_t* Expected;
    } cases[] = {
        {u"Track %Title", u"Track Song"},
        {u"100%", u"100%"},
        {u"%IF(%Title, - ,)", u" - "},
        {u"%IF(,yes,no)", u"no"},
        {u"%Char(44)", u","},
        {u"%Up(abc)", u"ABC"},
        {u"%Low(ÀBC)", u"àbc"},
        {u"%Caps(hello wORLD it's)", u"Hello World It's"},
        {u"%Caps2(hello wORLD)", u"Hello WORLD"},
        {u"%StrPos(b,abc)", u"2"},
        {u"%StrPos(,abc)", u"0"},
        {u"%StrRight(abc,5)", u"abc"},
        {u"%StrRight(abc,0)", u""},
        {u"%StrCopy(abcdef,0,2)", u"ab"},
        {u"%StrCopy(abcdef,9,2)", u""},
        {u"%StrCopy(abcdef,2,-1)", u""},
        {u"%StrLeft(abcdef,3)", u"abc"},
        {u"%StrTrim(  a b  )", u"a b"},
        {u"%Length(%Title)", u"4"},
        {u"%IFGreater(10,9,yes,no)", u"yes"},
        {u"%IFGreater(track2,track10,yes,no)", u"no"},
        {u"%IFGreaterOrEqual(b,B,yes,no)", u"yes"},
        {u"%IFEqual(Rock,ROCK,1,0)", u"1"},
        {u"%Case(,,x,y)", u"x"},
        {u"%Case(,)", u""},
        {u"%Case(%Length(%IF(,x,)),z)", u"z"},
        {u"%Replace(a-b-c,-,+)", u"a+b+c"},
        {u"%Replace(abc,,x)", u"abc"},
        {u"%Format(0.00,2.5)", u"2.50"},
        {u"%Format(0.00,abc)", u"abc"},
        {u"007 \"x\" «y» “z”", u"007 \"x\" «y» “z”"},
        {u"%IF(%Title,(%StrLeft(%Title,2)),-)", u"(So)"},
        {u"%T/%t", u"Song/Song"},
        {u"%IF(%IF(%Title,%StrPos(z,%Title),b),yes,no)", u"no"},
    };
    // Evaluate compiles the template it is given, while EvaluateText works on the template that is
    // now current. Both ways must give the same text.
    for (const auto& c : cases) {
        EXPECT_EQ(Eval(c.Template), c.Expected) << StringToUtf8(c.Template);
        EXPECT_EQ(F->EvaluateText(), c.Expected) << StringToUtf8(c.Template);
    }
}

TEST_F(FormatStringTest, AConditionsMacroMayEvaluateATemplateItself)
{
    std::unique_ptr<TTitleFormatString, void (*)(TObject*)> inner{New<TTitleFormatString>(), &Free};
    // The inner condition's text is not empty, the inner text is.
    inner->Compile(u"%IF(%Title,,[%Title])");
    // Song is not empty, so the inner %IF takes its empty branch. The outer condition must see
    // that empty result and not the text the inner condition worked with.
    F->Inner = inner.get();
    F->Compile(u"%IF(%Inner,%Inner,none)");
    EXPECT_EQ(F->EvaluateText(), u"none");
    // Only the inner template is compiled again. The outer tree asks for the inner text at each
    // evaluation, so it now takes its other branch.
    inner->Compile(u"%IF(%Title,[%Title],)");
    EXPECT_EQ(F->EvaluateText(), u"[Song]");
}

TEST_F(FormatStringTest, CharGivesOnlyRealCharacters)
{
    EXPECT_EQ(Eval(u"%Char(37)"), u"%");
    // This code point lies above 65535 and so takes two UTF-16 units.
    EXPECT_EQ(Eval(u"%Char(128512)"), u"\U0001F600");
    EXPECT_EQ(Eval(u"%Char(-1)"), u"");
    // 55296 is the first surrogate, which is no character by itself, and 1114112 is one past the
    // last code point. Both give empty text.
    EXPECT_EQ(Eval(u"%Char(55296)"), u"");
    EXPECT_EQ(Eval(u"%Char(1114112)"), u"");
    // Text that is no number counts as 0 here, so the result is one null character and not an
    // empty string.
    EXPECT_EQ(Eval(u"%Char(x)"), UnicodeString(1, u'\0'));
}

TEST_F(FormatStringTest, CompilesPartsAndFoldsConstants)
{
    F->Compile(u"Track %Title");
    auto* concatenation = dynamic_cast<TNUXFormatStringConcatenateFunction*>(F->Compiled());
    ASSERT_NE(concatenation, nullptr);
    ASSERT_EQ(concatenation->FParams.Count(), 2);
    EXPECT_EQ(VarToStr(concatenation->FParams.Value(0)), u"Track ");

    // A template with a single part becomes that part itself, with no concatenation around it.
    F->Compile(u"%Title");
    EXPECT_TRUE(F->Compiled()->InheritsFrom(TNUXFormatStringFunction::StaticClass()));

    // A call whose parameters are all constant is worked out while compiling. One that reads
    // %Title has to stay a call, since the title can change between evaluations.
    F->Compile(u"%Up(abc)");
    EXPECT_TRUE(F->Compiled()->InheritsFrom(TNUXExpressionElementConstant::StaticClass()));
    F->Compile(u"%Up(%Title)");
    EXPECT_FALSE(F->Compiled()->IsConstant());
    EXPECT_EQ(F->ToString(), u"%Up(%Title)");

    // The folded B joins the text on both sides of it, which leaves three parts: "aBc ", the macro
    // and " d". ToString writes the folded text, not the original call.
    F->Compile(u"a%Up(b)c %Title d");
    concatenation = dynamic_cast<TNUXFormatStringConcatenateFunction*>(F->Compiled());
    ASSERT_NE(concatenation, nullptr);
    EXPECT_EQ(concatenation->FParams.Count(), 3);
    EXPECT_EQ(F->ToString(), u"aBc %Title d");
}

TEST_F(FormatStringTest, ParametersSplitAtDepthZero)
{
    F->SetCacheSize(0); // keeps the calls unfolded
    // Empty brackets mean no parameters at all, while a single comma separates two empty ones. The
    // casts need a function at the root, which a folded constant would not be.
    F->Compile(u"%Case()");
    EXPECT_EQ(static_cast<TNUXExpressionElementFunction*>(F->Compiled())->FParams.Count(), 0);
    F->Compile(u"%Case(,)");
    EXPECT_EQ(static_cast<TNUXExpressionElementFunction*>(F->Compiled())->FParams.Count(), 2);
    // The comma between b and c is inside brackets, so the parameters are a(b,c) and d.
    F->Compile(u"%Case(a(b,c),d)");
    EXPECT_EQ(static_cast<TNUXExpressionElementFunction*>(F->Compiled())->FParams.Count(), 2);
}

TEST_F(FormatStringTest, CompileErrorsNameTheTokenAndTheRest)
{
    // The second line of a message appears when text is left after the token where compiling
    // stopped; the errors at the very end of a template have none.
    EXPECT_EQ(CompileError(u"50% off"), u"Syntax Error: Unknown function\r\nToken: \" \", Scan Cursor: \"off\"");
    EXPECT_EQ(CompileError(u"%Nope"), u"Syntax Error: Unknown function");
    EXPECT_EQ(CompileError(u"%Title(x) and more"),
              u"Syntax error: function \"Title\" has too many arguments\r\nToken: \")\", Scan Cursor: \" and more\"");
    EXPECT_EQ(CompileError(u"%IF(a,b)"), u"Syntax error: function \"IF\" has too small arguments");
    EXPECT_EQ(CompileError(u"%IF(a,b,(c)"), u"Syntax error: Unequal brackets");
    EXPECT_EQ(CompileError(u"%IF(%Nope,b,c)"), u"Syntax Error: Unknown function");
}

TEST_F(FormatStringTest, HiddenErrorsCutTheTemplate)
{
    F->FShowCompileErrors = false;
    // The text before the faulty macro is kept and the rest is dropped. With nothing before it, as
    // in %Title(x), the whole template stands as plain text.
    EXPECT_EQ(Eval(u"50% off"), u"50");
    EXPECT_EQ(Eval(u"%Title(x)"), u"%Title(x)");
    EXPECT_EQ(F->ToString(), u"%Title(x)");
    EXPECT_EQ(Eval(u"Track %Title(x)"), u"Track ");
    EXPECT_EQ(Eval(u""), u"");
}

TEST_F(FormatStringTest, TemplatesTakenInTurnEvaluateToTheirOwnTexts)
{
    // Cached trees and cached texts that compiled to nothing, switched between.
    F->FShowCompileErrors = false;
    const struct {
        UnicodeString Template, Expected;
    } cases[] = {{u"%Title(x)", u"%Title(x)"}, {u"Track %Title", u"Track Song"}, {u"", u""}, {u"%Title(y)", u"%Title(y)"}};
    // The first round compiles the four templates; the second comes back to them after others were
    // current.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            F->Compile(c.Template);
            EXPECT_EQ(F->EvaluateText(), c.Expected) << StringToUtf8(c.Template) << ", round " << round;
            EXPECT_EQ(VarToStr(F->Evaluate()), c.Expected) << StringToUtf8(c.Template) << ", round " << round;
        }
}

TEST_F(FormatStringTest, ADroppedTreeLeavesItsOwnTemplate)
{
    // The current text's entry moves when an older one is dropped, and its
    // text stays when its own tree goes.
    F->Compile(u"x %Up(a)");
    F->Compile(u"y %Title");
    F->Compile(u"z %Up(b)");
    // This drops the tree of the second template, which lies before the current one. The third
    // does not use Title and must still evaluate from its own tree.
    F->UnregisterFunctionOrVariable(u"Title");
    EXPECT_EQ(F->EvaluateText(), u"z B");
    // A cache of size zero drops the current tree too, but the template's text remains and is
    // given back unevaluated until something is compiled again.
    F->SetCacheSize(0);
    EXPECT_EQ(F->Compiled(), nullptr);
    EXPECT_EQ(F->EvaluateText(), u"z %Up(b)");
    EXPECT_EQ(F->ToString(), u"z %Up(b)");
    EXPECT_EQ(Eval(u"z %Up(b)"), u"z B");

    F->SetCacheSize(10);
    F->Compile(u"%Low(C) w");
    F->Compile(u"%Inner w");
    // Here the current tree itself uses the removed macro, so it goes, while the %Low template
    // beside it still evaluates.
    F->UnregisterFunctionOrVariable(u"Inner");
    EXPECT_EQ(F->Compiled(), nullptr);
    EXPECT_EQ(VarToStr(F->Evaluate()), u"%Inner w");
    EXPECT_EQ(Eval(u"%Low(C) w"), u"c w");
}

TEST_F(FormatStringTest, ClosingDelimiterMode)
{
    // A macro without parameters now needs the delimiter after its name as well. A call such as
    // %Up(x) ends at its bracket and needs none.
    F->MacroDelimiterOnBothSides = true;
    EXPECT_EQ(Eval(u"[%Title%] %Up(x)"), u"[Song] X");
    EXPECT_EQ(F->ToString(), u"[%Title%] X");
    EXPECT_EQ(CompileError(u"%Title"), u"Syntax Error: macro closing tag is missing");
    EXPECT_EQ(CompileError(u"%Title x"), u"Syntax Error: macro closing tag is missing\r\nToken: \"Title\", Scan Cursor: \" x\"");
}

TEST_F(FormatStringTest, OtherDelimiter)
{
    F->MacroDelimiter = u'$';
    // With another delimiter the percent sign is ordinary text, so the space after it is no longer
    // an error.
    EXPECT_EQ(Eval(u"100% $Title"), u"100% Song");
}

TEST_F(FormatStringTest, CacheKeepsTenTemplatesAndComparesExactly)
{
    EXPECT_EQ(Eval(u"Track %Title"), u"Track Song");
    // Macro names ignore case but the text around them does not. A cache that compared templates
    // without case would answer "Track Song" here.
    EXPECT_EQ(Eval(u"TRACK %Title"), u"TRACK Song");
    EXPECT_EQ(Eval(u"Track %title"), u"Track Song");

    F->Compile(u"t0 %Title");
    TNUXExpressionElement* first = F->Compiled();
    for (int i = 1; i < 10; ++i)
        F->Compile(u"t" + IntToStr(i) + u" %Title");
    // The templates t0 to t9 just fill the ten places, so t0 must come back as the same tree.
    // After t10 only the text is checked, because t0 may have been compiled anew.
    F->Compile(u"t0 %Title");
    EXPECT_EQ(F->Compiled(), first);
    F->Compile(u"t10 %Title");
    F->Compile(u"t0 %Title");
    EXPECT_EQ(VarToStr(F->Evaluate()), u"t0 Song");
}

TEST_F(FormatStringTest, OnlyTheChosenBranchIsEvaluated)
{
    F->TitleReads = 0;
    EXPECT_EQ(Eval(u"%IF(1,a,%Title)"), u"a");
    EXPECT_EQ(F->TitleReads, 0);
    EXPECT_EQ(Eval(u"%Case(x,%Title)"), u"x");
    EXPECT_EQ(F->TitleReads, 0);
}

TEST_F(FormatStringTest, DeepNestingIsACompileError)
{
    UnicodeString deep;
    for (int i = 0; i < 1000; ++i)
        deep += u"%IF(1,";
    UnicodeString closing;
    for (int i = 0; i < 1000; ++i)
        closing += u",y)";
    // Only the start of the message is compared. The nesting has to end in a compile error rather
    // than in running out of stack.
    EXPECT_TRUE(WideStartsWith(CompileError(deep + u"x" + closing), u"Syntax error: template is nested deeper", false));
    F->FShowCompileErrors = false;
    EXPECT_TRUE(Eval(u"a" + deep) == u"a");
    // Past the length limit nothing compiles: the template stands for itself.
    EXPECT_TRUE(Eval(deep + deep + deep) == deep + deep + deep);

    // A hundred levels still compile. Each level adds one x after the result of the level inside
    // it, so two levels would give xx and a hundred give a hundred.
    UnicodeString fine;
    for (int i = 0; i < 100; ++i)
        fine += u"%IF(%Title,";
    for (int i = 0; i < 100; ++i)
        fine += u"x,y)";
    EXPECT_TRUE(Eval(fine) == UnicodeString(100, u'x'));
}

TEST_F(FormatStringTest, EnumMacrosByCategoryThenName)
{
    std::vector<UnicodeString> texts;
    F->EnumMacros([&](const UnicodeString& AText, TNUXExpressionEvalFunction*) { texts.push_back(AText); });
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), u"%Caps(A)");
    EXPECT_EQ(texts.back(), u"%Title");
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"%Case(..)"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"%IFEqual(A,B,C,D)"), texts.end());
    // Category 2 (Case, IF...) comes after category 1 (Caps, Low, Up).
    EXPECT_LT(std::find(texts.begin(), texts.end(), u"%Up(A)"), std::find(texts.begin(), texts.end(), u"%Case(..)"));

    // The listed text follows the delimiter mode, so it can be put into a template as it stands.
    F->MacroDelimiterOnBothSides = true;
    texts.clear();
    F->EnumMacros([&](const UnicodeString& AText, TNUXExpressionEvalFunction*) { texts.push_back(AText); });
    EXPECT_EQ(texts.back(), u"%Title%");
}
