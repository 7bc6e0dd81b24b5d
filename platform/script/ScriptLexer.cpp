/*
 * Turns script source into lexemes on demand: each call to Next skips blanks and comments, notes
 * where the token begins, then picks a reader by its first character. The scanning methods share
 * one cursor, and Advance moves it so that the line count and line start stay in step with the
 * position. Peek answers 0 past the end, which lets the digit and name loops stop there without a
 * bounds test of their own. Every fault goes through Fail, which throws, so no partly read token
 * reaches the caller. The compile error's constructor is defined here too.
 */
#include "platform/script/ScriptLexer.h"

#include <array>
#include <cmath>

#include "platform/rtl/NumberText.h"
#include "platform/rtl/StringUtils.h"
#include "platform/script/ScriptErrors.h"

namespace {
// Reserved so that the editor's keyword list and the language agree; the
// last three are reserved as the statements and types that need them.
constexpr std::array<std::u16string_view, 42> ScriptKeywords = {
    u"and",   u"as",     u"asm",    u"begin",     u"case",  u"const",  u"div",    u"do",    u"downto",
    u"else",  u"end",    u"finally", u"for",      u"function", u"if",  u"in",     u"is",    u"mod",
    u"nil",   u"not",    u"of",     u"on",        u"or",    u"procedure", u"record", u"repeat", u"set",
    u"shl",   u"shr",    u"string", u"then",      u"to",    u"try",    u"type",   u"until", u"var",
    u"while", u"with",   u"xor",    u"except",    u"raise", u"array"};

// Only ASCII letters and the underscore count, so an accented letter outside a string or comment
// ends in "Invalid character".
bool IsNameStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
// The argument must already be a hex digit. Setting bit 0x20 folds upper case to lower: 'F'
// becomes 'f', which gives 5 + 10 = 15.
Integer HexValue(char16_t c) { return IsDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10; }
} // namespace

// The comparison is exact, so the caller has to lower the name first, as Next does.
bool IsScriptKeyword(std::u16string_view lowerName)
{
    for (auto keyword : ScriptKeywords)
        if (keyword == lowerName)
            return true;
    return false;
}

EFastScriptCompileError::EFastScriptCompileError(Integer line, Integer column, const UnicodeString& message)
    : Exception(u"[Error] " + IntToStr(line) + u":" + IntToStr(column) + u": " + message), FLine(line),
      FColumn(column), FErrorMessage(message)
{
}

void TScriptLexer::Advance()
{
    // The line break is tested before it is passed. FLineStart is then the index of the next
    // line's first character, from which columns are counted starting at 1.
    if (Peek() == u'\n') {
        ++FLine;
        FLineStart = FPos + 1;
    }
    ++FPos;
}

void TScriptLexer::Fail(Integer line, Integer column, const UnicodeString& message) const
{
    throw EFastScriptCompileError(line, column, message);
}

void TScriptLexer::SkipBlanksAndComments()
{
    for (;;) {
        const char16_t c = Peek();
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF) {
            if (FPos >= FSource.size())
                return;
            Advance();
            continue;
        }
        // Kept from before the comment is read, so that an unterminated one is reported where it
        // opens and not at the end of the source.
        const Integer line = FLine, column = Integer(FPos - FLineStart) + 1;
        if (c == u'/' && Peek(1) == u'/') {
            while (FPos < FSource.size() && Peek() != u'\n')
                Advance();
        } else if (c == u'{') {
            // Comments do not nest: the first closing brace ends this one, whatever was opened
            // inside it.
            while (FPos < FSource.size() && Peek() != u'}')
                Advance();
            if (FPos >= FSource.size())
                Fail(line, column, u"Unterminated comment");
            Advance();
        } else if (c == u'(' && Peek(1) == u'*') {
            // Both opening characters are passed before the search starts; otherwise "(*)" would
            // count as a closed comment.
            Advance();
            Advance();
            while (FPos < FSource.size() && !(Peek() == u'*' && Peek(1) == u')'))
                Advance();
            if (FPos >= FSource.size())
                Fail(line, column, u"Unterminated comment");
            Advance();
            Advance();
        } else {
            return;
        }
    }
}

void TScriptLexer::ReadNumber(TScriptLexeme& token)
{
    const size_t start = FPos;
    if (Peek() == u'$') {
        Advance();
        if (!IsHexDigit(Peek()))
            Fail(token.Line, token.Column, u"Invalid number");
        UInt64 value = 0;
        while (IsHexDigit(Peek())) {
            // If any of the top four bits is set, the next shift would lose it. Sixteen
            // significant digits therefore fit, and leading zeros cost nothing.
            if (value >> 60)
                Fail(token.Line, token.Column, u"Number out of range");
            value = value << 4 | UInt64(HexValue(Peek()));
            Advance();
        }
        token.Kind = TScriptToken::Integer;
        // The 64 bits are taken as they are, so $FFFFFFFFFFFFFFFF is -1.
        token.IntValue = Int64(value);
        return;
    }
    while (IsDigit(Peek()))
        Advance();
    bool real = false;
    // A digit must follow the point, so that "1..5" reads as 1, "..", 5 and not as a real number.
    if (Peek() == u'.' && IsDigit(Peek(1))) {
        real = true;
        Advance();
        while (IsDigit(Peek()))
            Advance();
    }
    // The letter belongs to the number only when digits follow, with or without a sign. In "2else"
    // the number is 2 and the rest is read as the next token.
    if ((Peek() | 0x20) == u'e' && (IsDigit(Peek(1)) || ((Peek(1) == u'+' || Peek(1) == u'-') && IsDigit(Peek(2))))) {
        real = true;
        Advance();
        Advance();
        while (IsDigit(Peek()))
            Advance();
    }
    const UnicodeString text(FSource.substr(start, FPos - start));
    if (real) {
        Extended value;
        // Invariant settings keep the point as decimal separator in source text, whatever the
        // default settings say.
        if (!TryStrToFloat(text, value, InvariantFormatSettings()) || !std::isfinite(value))
            Fail(token.Line, token.Column, u"Number out of range");
        token.Kind = TScriptToken::Real;
        token.RealValue = value;
        return;
    }
    token.Kind = TScriptToken::Integer;
    if (!TryStrToInt64(text, token.IntValue))
        Fail(token.Line, token.Column, u"Number out of range");
}

// Quoted parts and character codes that touch form one token: 'ab'#13#10'cd' is a single string of
// six characters.
void TScriptLexer::ReadString(TScriptLexeme& token)
{
    token.Kind = TScriptToken::String;
    for (;;) {
        if (Peek() == u'\'') {
            Advance();
            for (;;) {
                if (FPos >= FSource.size() || Peek() == u'\n')
                    Fail(token.Line, token.Column, u"Unterminated string");
                if (Peek() == u'\'') {
                    Advance();
                    // After a quote, a second one means a quote in the text and is appended below;
                    // anything else ends this part. So 'it''s' gives it's.
                    if (Peek() != u'\'')
                        break;
                }
                token.Text += Peek();
                Advance();
            }
        } else if (Peek() == u'#') {
            Advance();
            UInt64 code = 0;
            bool hex = Peek() == u'$';
            if (hex)
                Advance();
            if (!(hex ? IsHexDigit(Peek()) : IsDigit(Peek())))
                Fail(token.Line, token.Column, u"Invalid character code");
            while (hex ? IsHexDigit(Peek()) : IsDigit(Peek())) {
                code = code * (hex ? 16 : 10) + UInt64(HexValue(Peek()));
                // Tested after each digit, so the sum cannot overflow however many digits follow.
                if (code > 0xFFFF)
                    Fail(token.Line, token.Column, u"Invalid character code");
                Advance();
            }
            token.Text += char16_t(code);
        } else {
            return;
        }
    }
}

TScriptLexeme TScriptLexer::Next()
{
    SkipBlanksAndComments();
    TScriptLexeme token;
    token.Line = FLine;
    token.Column = Integer(FPos - FLineStart) + 1;
    // The lexeme still has its initial kind, End, so calling again at the end of the source keeps
    // answering End.
    if (FPos >= FSource.size())
        return token;
    const char16_t c = Peek();
    if (IsNameStart(c)) {
        const size_t start = FPos;
        while (IsNameStart(Peek()) || IsDigit(Peek()))
            Advance();
        token.Text = FSource.substr(start, FPos - start);
        const UnicodeString lower = LowerCase(token.Text);
        if (IsScriptKeyword(lower)) {
            token.Kind = TScriptToken::Keyword;
            token.Text = lower;
        } else {
            token.Kind = TScriptToken::Name;
        }
        return token;
    }
    if (IsDigit(c) || (c == u'$' && IsHexDigit(Peek(1)))) {
        ReadNumber(token);
        return token;
    }
    if (c == u'\'' || c == u'#') {
        ReadString(token);
        return token;
    }
    // Tried before the single characters; otherwise ":=" would come out as ":" and "=".
    static constexpr std::u16string_view pairs[] = {u":=", u"<=", u">=", u"<>", u".."};
    for (auto pair : pairs)
        if (c == pair[0] && Peek(1) == pair[1]) {
            Advance();
            Advance();
            token.Kind = TScriptToken::Symbol;
            token.Text = pair;
            return token;
        }
    if (std::u16string_view(u"+-*/=<>()[].,;:^@").find(c) == std::u16string_view::npos)
        Fail(token.Line, token.Column, u"Invalid character");
    Advance();
    token.Kind = TScriptToken::Symbol;
    token.Text = UnicodeString(1, c);
    return token;
}
