#include "version3/Services/Playlists/NUX.Expressions.FormatString.h"

#include <gtest/gtest.h>

#include "platform/rtl/NumberText.h"

namespace v3 {
namespace {

// A format string with the macros R (artist) and T (title) over fields it
// holds.
class TTestFormatString : public TNUXFormatString {
public:
    TTestFormatString()
    {
        RegisterMacro(u"R", &Artist, this);
        RegisterMacro(u"T", &Title, this);
    }
    UnicodeString FArtist = u"Artist";
    UnicodeString FTitle = u"Title";

    UnicodeString Run(const UnicodeString& ATemplate)
    {
        Variant value;
        Evaluate(ATemplate, value);
        return VarToStr(value);
    }

private:
    static void Artist(TObject* AData, UnicodeString& AResult)
    {
        AResult += static_cast<TTestFormatString*>(AData)->FArtist;
    }
    static void Title(TObject* AData, UnicodeString& AResult)
    {
        AResult += static_cast<TTestFormatString*>(AData)->FTitle;
    }
};

struct TFreeFormat {
    void operator()(TTestFormatString* A) const { Free(A); }
};
using TFormatPtr = std::unique_ptr<TTestFormatString, TFreeFormat>;
TFormatPtr NewFormat() { return TFormatPtr(New<TTestFormatString>()); }

TEST(V3FormatStringTest, TemplatesEvaluateToTheirTexts)
{
    const struct {
        const char16_t* Template;
        const char16_t* Expected;
    } cases[] = {
        {u"%IF(%R,%R - %T,%T)", u"Artist - Title"},
        {u"", u""},
        {u"100%", u"100%"},
        {u"%%", u"%%"},
        {u"50% off", u"50% off"},
        {u"'quoted'  \"text\"", u"'quoted'  \"text\""},
        {u"%r - %t", u"Artist - Title"},
        {u"%StrCopy(abcdef,2,3)", u"bcd"},
        {u"%StrCopy(abcdef,5,10)", u"ef"},
        {u"%StrCopy(abcdef,0,2)", u"ab"},
        {u"%StrCopy(abcdef,9,2)", u""},
        {u"%StrPos(c,abc)", u"3"},
        {u"%StrPos(x,abc)", u"0"},
        {u"%Char(65)", u"A"},
        {u"%Char(65601)", u"A"}, // the low 16 bits
        {u"%Length(%Char(x))", u"1"}, // not a number: the character 0
        {u"%Length(abc)", u"3"},
        {u"%IFGreater(10,9,y,n)", u"n"}, // texts: "10" sorts before "9"
        {u"%IFGreater(%Length(abcd),3,y,n)", u"y"},
        {u"%IFGreaterOrEqual(b,b,y,n)", u"y"},
        {u"%IFEqual(%R,Artist,same,other)", u"same"},
        {u"%IFEqual(%R,artist,same,other)", u"other"},
        {u"%Caps(HELLO wORLD)", u"Hello World"},
        {u"%Caps(it's)", u"It's"},
        {u"%Caps(1st)", u"1St"},
        {u"%Up(%R)-%Low(%T)", u"ARTIST-title"},
        {u"%Replace(a-b-c,-,+)", u"a+b+c"},
        {u"%Replace(abc,,x)", u"abc"},
        {u"%Replace(aaa,a,aa)", u"aaaaaa"},
        {u"%IF((a,b),y,n)", u"y"},                   // one enclosing pair goes
        {u"%StrCopy((a)(b),1,9)", u"(a)(b)"},        // a pair that encloses nothing whole stays
        {u"%IF(%IF(,x,),%T,%R)", u"Artist"},
        {u"[%R]{%T}", u"[Artist]{Title}"},
    };
    TFormatPtr format = NewFormat();
    for (const auto& c : cases)
        EXPECT_EQ(format->Run(c.Template), UnicodeString(c.Expected)) << StringToUtf8(c.Template);
}

// A macro that evaluates a template of its own while the text it belongs
// to is being written.
void NestedTemplate(TObject*, UnicodeString& AResult)
{
    TFormatPtr inner = NewFormat();
    inner->Compile(u"<%R|%T>");
    inner->AppendText(AResult);
}

// The text path that the record formatter takes gives each template its
// value's text: macros first, amid text, in IF's branches and condition,
// and nested in one another's evaluation.
TEST(V3FormatStringTest, TheTextPathGivesTheValuesText)
{
    const struct {
        const char16_t* Template;
        const char16_t* Expected;
    } cases[] = {
        {u"%IF(%R,%R - %T,%T)", u"Artist - Title"},
        {u"%T", u"Title"},
        {u"100%", u"100%"},
        {u"[%R]{%T}", u"[Artist]{Title}"},
        {u"%IF(%IF(,x,),%T,%R)", u"Artist"},
        {u"%Up(%R)-%Low(%T)", u"ARTIST-title"},
        {u"x%N y%IF(%N,%T%N,n)", u"x<Artist|Title> yTitle<Artist|Title>"},
        {u"%N%N", u"<Artist|Title><Artist|Title>"},
    };
    TFormatPtr format = NewFormat();
    format->RegisterMacro(u"N", &NestedTemplate, nullptr);
    for (const auto& c : cases) {
        format->Compile(c.Template);
        UnicodeString text = u"kept ";
        format->AppendText(text);
        EXPECT_EQ(text, u"kept " + UnicodeString(c.Expected)) << StringToUtf8(c.Template);
        text.clear();
        format->AppendText(text);
        EXPECT_EQ(text, format->Run(c.Template)) << StringToUtf8(c.Template);
    }
    format->FArtist.clear();
    format->Compile(u"%IF(%R,%R - %T,%T)");
    UnicodeString text;
    format->AppendText(text);
    EXPECT_EQ(text, u"Title");
}

TEST(V3FormatStringTest, AnEmptyArtistGivesTheTitleAlone)
{
    TFormatPtr format = NewFormat();
    format->FArtist.clear();
    EXPECT_EQ(format->Run(u"%IF(%R,%R - %T,%T)"), u"Title");
    // The compiled tree reads the record at each evaluation.
    format->FArtist = u"Someone";
    EXPECT_EQ(format->Run(u"%IF(%R,%R - %T,%T)"), u"Someone - Title");
}

TEST(V3FormatStringTest, ErrorsRaiseOrKeepThePartsBeforeThem)
{
    const struct {
        const char16_t* Template;
        const char16_t* Message; // the start of the error shown
        const char16_t* Hidden;  // the value with errors hidden
    } cases[] = {
        {u"a%Zz b", u"Syntax Error: Unknown function", u"a"},
        {u"x%IF(%R,%Zz,y)z", u"Syntax Error: Unknown function", u"x"},
        {u"%T %IF(a,b)", u"Syntax error: function \"IF\" has too small arguments", u"Title "},
        {u"%T%Length(a,b)", u"Syntax error: function \"Length\" has too many arguments", u"Title"},
        {u"%R%Up((a", u"Syntax error: Unequal brackets", u"Artist"},
        {u"%Zz", u"Syntax Error: Unknown function", u"%Zz"}, // nothing compiled: the template itself
    };
    for (const auto& c : cases) {
        TFormatPtr format = NewFormat();
        try {
            format->Run(c.Template);
            ADD_FAILURE() << "no error for " << StringToUtf8(c.Template);
        } catch (const ENUXExpressionCompiler& e) {
            EXPECT_EQ(UnicodeString(e.Message()).rfind(c.Message, 0), 0u) << StringToUtf8(e.Message());
        }
        format->ShowErrors = false;
        format->Compile(u"");
        EXPECT_EQ(format->Run(c.Template), UnicodeString(c.Hidden)) << StringToUtf8(c.Template);
    }
}

// Templates come from playlist files: a deep one is refused, not followed
// down the stack.
TEST(V3FormatStringTest, NestingIsCappedWithACompileError)
{
    UnicodeString deep;
    for (int i = 0; i < 100000; ++i)
        deep += u"%Up(";
    deep += u"x";
    deep += UnicodeString(100000, u')');
    UnicodeString fitting = u"%Up(%Low(%Up(x)))";
    TFormatPtr format = NewFormat();
    EXPECT_THROW(format->Run(u"a" + deep.substr(0, 16000)), ENUXExpressionCompiler);
    UnicodeString nested;
    for (int i = 0; i < 300; ++i)
        nested += u"%Up(";
    nested += u"x" + UnicodeString(300, u')');
    EXPECT_THROW(format->Run(u"a" + nested), ENUXExpressionCompiler);
    format->ShowErrors = false;
    EXPECT_EQ(format->Run(u"a" + nested), u"a");
    EXPECT_EQ(format->Run(fitting), u"X");
}

// A call whose arguments choose another entry of its name is that entry's
// call: a function beside a macro of one name, the macro used bare.
TEST(V3FormatStringTest, AnOverloadOfAMacroCallsTheFunction)
{
    TFormatPtr format = NewFormat();
    format->RegisterFunction(
        u"R", 1, true, [](TObject*, TNUXExpressionElements* P, Variant& R) { R = u"<" + VarToStr(P->Value(0)) + u">"; },
        nullptr);
    format->Compile(u"%R(x) %R %IF(%R,y,n)");
    UnicodeString text;
    format->AppendText(text);
    EXPECT_EQ(text, u"<x> Artist y");
    EXPECT_EQ(format->Run(u"%IF(%R(x),%R(%T),n)"), u"<Title>");
}

// A condition's macro writes where the text is being made; one that fails
// halfway chooses the else branch and leaves none of its text there.
TEST(V3FormatStringTest, AConditionThatFailsLeavesNoTextBehind)
{
    TFormatPtr format = NewFormat();
    format->RegisterMacro(
        u"X",
        [](TObject*, UnicodeString& AText) {
            AText += u"half";
            throw Exception(u"unreadable");
        },
        nullptr);
    format->Compile(u"a%IF(%X,y,n)%IF(%R,[%R],-)b");
    UnicodeString text = u"kept ";
    format->AppendText(text);
    EXPECT_EQ(text, u"kept an[Artist]b");
    format->FArtist.clear();
    EXPECT_EQ(format->Run(u"%IF(%R,%R,none)%IF(%T,,%R)"), u"none");
}

// The text compiled last is the template's value while it has no tree, and
// stays the template's text as it moves through the cache and out of it.
TEST(V3FormatStringTest, ATemplateWithoutATreeIsItsOwnText)
{
    TFormatPtr format = NewFormat();
    format->ShowErrors = false;
    const UnicodeString tooLong = u"%T" + UnicodeString(size_t(NUXExpressionMaxLength), u'x');
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(format->Run(tooLong), tooLong);
        EXPECT_EQ(format->Template(), tooLong);
        EXPECT_EQ(format->Run(u"%T"), u"Title");
        EXPECT_EQ(format->Run(u"%Zz"), u"%Zz");
        EXPECT_EQ(format->ToString(), u"%Zz");
    }
    // Templates pass through every slot of the cache and out of it.
    for (int i = 0; i < 25; ++i) {
        const UnicodeString t = u"%R-" + IntToStr(i);
        EXPECT_EQ(format->Run(t), u"Artist-" + IntToStr(i));
        EXPECT_EQ(format->Template(), t);
    }
    EXPECT_EQ(format->Run(u"%R-3"), u"Artist-3");
    format->SetCacheSize(0);
    EXPECT_EQ(format->Template(), u"%R-3");
    EXPECT_EQ(format->Run(u"%T!"), u"Title!");
    EXPECT_EQ(format->Run(tooLong), tooLong);
}

TEST(V3FormatStringTest, ToStringPrintsTheTreeWithTheMacroChar)
{
    TFormatPtr format = NewFormat();
    format->Compile(u"%if(%R,(%R - %T),%T) and 100%");
    EXPECT_EQ(format->ToString(), u"%IF(%R,%R - %T,%T) and 100%");
    format->MacroClosingRequired = true;
    format->Compile(u"%R% - %T%");
    EXPECT_EQ(format->ToString(), u"%R% - %T%");
    EXPECT_THROW(format->Compile(u"%R - %T"), ENUXExpressionCompiler);
    format->ShowErrors = false;
    format->Compile(u"bad %Zz");
    EXPECT_EQ(format->ToString(), u"bad ");
}

} // namespace
} // namespace v3
