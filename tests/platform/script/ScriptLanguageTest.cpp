// The language: each script prints through Print and the output is compared.
#include <gtest/gtest.h>

#include "platform/script/ScriptEngine.h"
#include "tests/support/TestErrors.h"

namespace {
// Runs small scripts through the script engine and compares what they print with expected text.
// Each table entry becomes a separate test, which hands its script to a helper that builds a new
// engine, gives it a Print procedure, compiles, executes and returns the collected text. The
// engine and the text are local to one run, so no variable or routine passes from one case to
// another. The one channel from script to test is Print, so a language feature is checked only
// through values that a script prints.
struct TLanguageCase {
    // Becomes the last part of the test's name once other characters are replaced, so two entries
    // must still differ after that replacement: googletest rejects duplicate names.
    const char* Name;
    // Adjacent literals are joined with nothing between them, so a piece must end in a space or \n
    // where the next would otherwise run into its last word. A // comment inside a script needs a
    // real \n to end it, as in "comments and case".
    const char16_t* Source;
    // The printed values in order with one space between them and none at the end. A single
    // printed value that contains a space looks the same as two values, so avoid such values where
    // the difference matters.
    const char16_t* Output;
};

UnicodeString RunScriptForOutput(const UnicodeString& source)
{
    // Declared before the engine so that it is destroyed after it: the Print callback registered
    // there holds a reference to this string.
    UnicodeString output;
    TScriptEngine engine;
    // The Variant parameter lets one procedure take the numbers, strings and Booleans that the
    // scripts print. It is registered ahead of Compile, since the scripts call Print without
    // declaring it.
    engine.AddFunction(u"procedure Print(const V: Variant);", [&output](TScriptCall& call) {
        // The separator goes before a value, not after, which leaves no trailing space. The test
        // is on the collected text and not on a call count, so empty strings printed at the very
        // start leave no trace.
        if (!output.empty())
            output += u" ";
        output += VarToStr(call[0]);
        return Variant();
    });
    engine.Compile(source);
    engine.Execute();
    return output;
}

// Expected values follow from the scripts. In "typed stores" a Byte given 300 keeps 300 - 256 =
// 44, and Round(2.5) goes to the even 2. In "loops" the sum skips 8 and stops at 3, so 10 + 9 + 7
// + 6 + 5 + 4 = 41; then i steps 0, 2, 4, 6, and the repeat counts down to 2. In the limits case
// the Int64 sum is 2147483646 + 2147483647 = 4294967293, so the loop must end at the largest
// Integer without wrapping.
const TLanguageCase LanguageCases[] = {
    {"literals", u"begin Print(1); Print($FF); Print(2.5); Print('it''s'#33); Print(#$41#66); end.",
     u"1 255 2.5 it's! AB"},
    {"comments and case", u"{ a } (* b *) // c\nBEGIN print(1) END.", u"1"},
    {"precedence", u"begin Print(2 + 3 * 4); Print((2 + 3) * 4); Print(-2 * 3); Print(7 div 2); Print(7 mod 3); "
                   u"Print(7 / 2); Print(1 shl 4); Print(256 shr 4); Print(not 0); end.",
     u"14 20 -6 3 1 3.5 16 16 -1"},
    {"logic", u"begin Print(True and False); Print(True or False); Print(True xor True); Print(not True); "
              u"Print(1 < 2); Print(2 <= 1); Print('a' <> 'b'); Print(3 = 3.0); Print(2 >= 2); end.",
     u"False True False False True False True True True"},
    {"strings", u"var s: string; begin s := 'abc'; s[2] := 'X'; Print(s + '!'); Print(Length(s)); Print(s[3]); "
                u"Print(Copy(s, 2, 2)); Print(Pos('c', s)); Print(UpperCase(s)); end.",
     u"aXc! 3 c Xc 3 AXC"},
    {"variant semantics", u"var v: Variant; begin Print(VarIsEmpty(v)); v := '5'; Print(v + 1); v := Null; "
                          u"Print(VarIsNull(v + 1)); Print(2147483647 + 1); end.",
     u"True 6 True 2147483648"},
    {"typed stores", u"var i: Integer; b: Byte; c: Char; d: Double; begin b := 300; Print(b); c := 'xyz'; "
                     u"Print(c); d := 3; Print(d / 2); i := Round(2.5); Print(i); end.",
     u"44 x 1.5 2"},
    {"const and type", u"const N = 3 * 2; S = 'k' + 'm'; type TPair = record A, B: Integer; end; "
                       u"var p, q: TPair; begin p.A := N; q := p; q.A := 1; Print(p.A); Print(q.A); Print(S); end.",
     u"6 1 km"},
    {"static and dynamic arrays",
     u"var a: array[1..3] of Integer; m: array[0..1, 0..1] of string; d: array of Integer; i: Integer;\n"
     u"begin for i := 1 to 3 do a[i] := i * i; Print(a[1] + a[2] + a[3]); m[1, 0] := 'x'; Print(m[1][0]);\n"
     u"SetLength(d, 2); d[1] := 7; SetLength(d, 3); Print(d[1]); Print(Length(d)); Print(Low(a)); Print(High(a)); end.",
     u"14 x 7 3 1 3"},
    {"sets", u"var s: set of Byte; begin s := [1, 3..5]; Print(4 in s); Print(2 in s); s := s + [2]; "
             u"Print(2 in s); Print([1, 2] <= s); Print(s = [1..5]); end.",
     u"True False True True True"},
    {"if case", u"var i: Integer; begin for i := 0 to 4 do case i of 0: Print('zero'); 1, 2: Print('small'); "
                u"3..9: if i = 3 then Print('three') else Print('big'); end; case 'b' of 'a': Print(1); else Print(2); end; end.",
     u"zero small small three big 2"},
    {"loops", u"var i, n: Integer; begin n := 0; for i := 10 downto 1 do begin if i = 8 then continue; if i = 3 then break; "
              u"n := n + i; end; Print(n); i := 0; while i < 5 do Inc(i, 2); Print(i); repeat Dec(i) until i < 3; Print(i); end.",
     u"41 6 2"},
    {"routines and var parameters",
     u"procedure Swap(var A, B: Integer); var T: Integer; begin T := A; A := B; B := T; end;\n"
     u"function Fact(N: Integer): Int64; begin if N <= 1 then Result := 1 else Result := N * Fact(N - 1); end;\n"
     u"function Twice(const S: string): string; begin Twice := S + S; end;\n"
     u"var x, y: Integer; begin x := 1; y := 2; Swap(x, y); Print(x); Print(y); Print(Fact(20)); Print(Twice('ab')); end.",
     u"2 1 2432902008176640000 abab"},
    {"nested routines and forward",
     u"function IsOdd(N: Integer): Boolean; forward;\n"
     u"function IsEven(N: Integer): Boolean; begin if N = 0 then Result := True else Result := IsOdd(N - 1); end;\n"
     u"function IsOdd(N: Integer): Boolean; begin if N = 0 then Result := False else Result := IsEven(N - 1); end;\n"
     u"function Outer(K: Integer): Integer; var Total: Integer;\n"
     u"  procedure Add(V: Integer); begin Total := Total + V * K; end;\n"
     u"begin Total := 0; Add(1); Add(2); Result := Total; end;\n"
     u"begin Print(IsEven(10)); Print(IsOdd(7)); Print(Outer(10)); end.",
     u"True True 30"},
    {"exit", u"function F(X: Integer): string; begin if X > 0 then Exit('pos'); Result := 'other'; end;\n"
             u"procedure P; begin Print(1); Exit; Print(2); end; begin Print(F(1)); Print(F(0)); P; end.",
     u"pos other 1"},
    {"try except finally",
     u"var i: Integer; begin try i := StrToInt('x'); except on E: EConvertError do Print(E.ClassName); end;\n"
     u"try try raise Exception.Create('boom'); finally Print('finally'); end; except on E: Exception do Print(E.Message); end;\n"
     u"try i := 0; i := 1 div i; except on E: EZeroDivide do Print('no'); on E: EDivByZero do Print('div'); end;\n"
     u"try try raise EConvertError.Create('inner'); except raise; end; except on E: EIntError do Print('no'); "
     u"else Print('again'); end; end.",
     u"EConvertError finally boom div again"},
    {"exceptions leave calls", u"procedure Deep(N: Integer); begin if N = 0 then raise Exception.Create('deep'); Deep(N - 1); end;\n"
                               u"var x: Integer; begin x := 5; try Deep(3); except Print(x); end; Print('after'); end.",
     u"5 after"},
    {"finally runs on exit and break",
     u"procedure P; begin try Exit; finally Print('left'); end; end;\n"
     u"var i: Integer; begin P; for i := 1 to 3 do try if i = 2 then break; finally Print(i); end; end.",
     u"left 1 2"},
    {"set operators and comparisons", u"var a, b: set of Byte; begin a := [1..4]; b := [3..6]; Print(2 in a - b); "
                                      u"Print(5 in a * b); Print(4 in a * b); Print(a <> b); Print('abc' < 'abd'); "
                                      u"Print(nil = nil); end.",
     u"True False True True True True"},
    {"with", u"type TR = record X, Y: Integer; end; var r: TR; begin with r do begin X := 1; Y := X + 1; end; "
             u"Print(r.Y); end.",
     u"2"},
    {"format and library", u"begin Print(Format('%d-%s-%.2f', [7, 'x', 1.5])); Print(IntToHex(255, 4)); "
                           u"Print(Trim('  a ')); Print(Chr(65) + IntToStr(Ord('B'))); Print(Abs(-3)); Print(Sqrt(16)); "
                           u"Print(StrToIntDef('q', 9)); Print(Trunc(-2.7)); end.",
     u"7-x-1.50 00FF a A66 3 4 9 -2"},
    {"texts built from variables leave them as they were",
     u"var s, t: string; v: Variant; i: Integer; begin s := 'a'; t := s + 'b' + 'c'; Print(s); Print(t); "
     u"s := s + s; Print(s); for i := 1 to 3 do s := s + IntToStr(i) + ','; Print(s); v := s; t := v + '!'; "
     u"Print(v); Print(t); end.",
     u"a abc aa aa1,2,3, aa1,2,3, aa1,2,3,!"},
    {"counters, sums and arguments at their limits",
     u"var i: Integer; n: Int64; d: Double; begin n := 0; for i := 2147483646 to 2147483647 do n := n + i; "
     u"Print(n); d := 1.5; d := d + d * 2; Print(d); try for i := 2147483647 to 2147483648 do Print(i); "
     u"except Print('overflow'); end; try Print(Copy('abc', 1, 1 div (i - i))); except Print('div'); end; end.",
     u"4294967293 4.5 2147483647 overflow div"},
};

class ScriptLanguageTest : public ::testing::TestWithParam<TLanguageCase> {};

TEST_P(ScriptLanguageTest, PrintsWhatTheScriptComputes)
{
    // The comparison is exact, including letter case and spacing, so True and true differ.
    EXPECT_EQ(RunScriptForOutput(GetParam().Source), GetParam().Output);
}

// ValuesIn copies the entries, but the copies still point at the same string literals, which live
// as long as the program.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptLanguageTest, ::testing::ValuesIn(LanguageCases),
                         [](const auto& info) {
                             std::string name = info.param.Name;
                             // Googletest accepts only letters, digits and underscores here. Each
                             // other character becomes its own underscore, so "if case" gives
                             // if_case and a comma followed by a space gives two. The cast matters
                             // because isalnum is undefined for negative char values.
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
} // namespace
