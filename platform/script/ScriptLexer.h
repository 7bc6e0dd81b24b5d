#pragma once
// Tokens of the script language. Names are case-insensitive; keywords and
// symbols are kept in lower case, names as written.
#include <string_view>

#include "platform/rtl/System.h"

enum class TScriptToken { End, Name, Keyword, Integer, Real, String, Symbol };

struct TScriptLexeme {
    TScriptToken Kind = TScriptToken::End;
    UnicodeString Text; // keyword or symbol in lower case, name as written, string value
    Int64 IntValue = 0;
    Double RealValue = 0;
    Integer Line = 1, Column = 1;

    bool Is(TScriptToken kind, std::u16string_view text) const { return Kind == kind && Text == text; }
    bool IsKeyword(std::u16string_view text) const { return Is(TScriptToken::Keyword, text); }
    bool IsSymbol(std::u16string_view text) const { return Is(TScriptToken::Symbol, text); }
};

// The reserved words, in lower case.
bool IsScriptKeyword(std::u16string_view lowerName);

class TScriptLexer {
public:
    explicit TScriptLexer(std::u16string_view source) : FSource(source) {}
    // The next token; raises EFastScriptCompileError on an unterminated
    // comment or string and on a character that starts no token.
    TScriptLexeme Next();

private:
    std::u16string_view FSource;
    size_t FPos = 0;
    Integer FLine = 1;
    size_t FLineStart = 0;

    char16_t Peek(size_t ahead = 0) const { return FPos + ahead < FSource.size() ? FSource[FPos + ahead] : 0; }
    void Advance();
    void SkipBlanksAndComments();
    [[noreturn]] void Fail(Integer line, Integer column, const UnicodeString& message) const;
    void ReadNumber(TScriptLexeme& token);
    void ReadString(TScriptLexeme& token);
};
