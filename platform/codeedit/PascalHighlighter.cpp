// The Pascal highlighter.
#include "platform/codeedit/PascalHighlighter.h"

#include <algorithm>
#include <array>

#include "platform/rtl/StringUtils.h"

// Cuts Pascal source into tokens, one per call of Next(), which picks the kind from the character
// at FRun and the few after it. Words are looked up in two keyword tables, and the kind then
// selects the attribute. A comment left open keeps its state in FRange, which SetLine does not
// reset, so lines are scanned in order or SetRange is called first. Before the line's end each
// call moves FRun on by at least one character, so a loop that runs until GetEol() comes to an
// end.
IMPLEMENT_CLASS(TPascalHighlighter)

namespace {
// Must stay sorted and in lower case: IsPascalKeyword uses a binary search, which can miss words
// that are out of order. The size has to match the list, as spare elements would be empty views at
// the end and break the order.
constexpr std::array<std::u16string_view, 39> PascalKeywordList = {
    u"and",  u"as",     u"asm",    u"begin",     u"case",   u"const",  u"div",   u"do",    u"downto", u"else",
    u"end",  u"finally", u"for",   u"function",  u"if",     u"in",     u"is",    u"mod",   u"nil",    u"not",
    u"of",   u"on",     u"or",     u"procedure", u"record", u"repeat", u"set",   u"shl",   u"shr",    u"string",
    u"then", u"to",     u"try",    u"type",      u"until",  u"var",    u"while", u"with",  u"xor"};

// Reserved too, though completion does not offer them.
constexpr std::array<std::u16string_view, 3> PascalMoreKeywords = {u"except", u"raise", u"array"};

bool IsPascalKeyword(std::u16string_view AWord)
{
    // Keywords ignore case: BEGIN and Begin are both looked up as begin.
    const UnicodeString lower = LowerCase(AWord);
    return std::binary_search(PascalKeywordList.begin(), PascalKeywordList.end(), std::u16string_view(lower)) ||
           std::find(PascalMoreKeywords.begin(), PascalMoreKeywords.end(), std::u16string_view(lower)) !=
               PascalMoreKeywords.end();
}

bool IsPascalDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsPascalHexDigit(char16_t C)
{
    return IsPascalDigit(C) || (C >= u'a' && C <= u'f') || (C >= u'A' && C <= u'F');
}
} // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const std::u16string_view> PascalKeywords() { return PascalKeywordList; }

TPascalHighlighter::TPascalHighlighter(TComponent* AOwner) : TCodeHighlighter(AOwner)
{
    // The order of these calls fixes the index under which Attribute() returns each one. The base
    // owns the objects; the members only point to them.
    CommentAttri = AddAttribute(New<TCodeHighlighterAttributes>(u"Comment"));
    CommentAttri->Set(TColor(RGB(0, 128, 0)), {fsItalic});
    IdentifierAttri = AddAttribute(New<TCodeHighlighterAttributes>(u"Identifier"));
    KeyAttri = AddAttribute(New<TCodeHighlighterAttributes>(u"Reserved word"));
    KeyAttri->Set(TColor(RGB(0, 0, 128)), {fsBold});
    NumberAttri = AddAttribute(New<TCodeHighlighterAttributes>(u"Number"));
    NumberAttri->Set(TColor(RGB(0, 0, 255)), {});
    SpaceAttri = AddAttribute(New<TCodeHighlighterAttributes>(u"Space"));
    StringAttri = AddAttribute(New<TCodeHighlighterAttributes>(u"String"));
    StringAttri->Set(TColor(RGB(0, 0, 255)), {});
    SymbolAttri = AddAttribute(New<TCodeHighlighterAttributes>(u"Symbol"));
}

UnicodeString TPascalHighlighter::SampleSource() const
{
    // Shows a token of each visible kind. The text has several lines, so it must be split before
    // it goes to SetLine.
    return u"{ Sample }\r\nprocedure Execute(Sender: TComponent);\r\nvar\r\n  I: Integer;\r\nbegin\r\n"
           u"  for I := 1 to $10 do // count\r\n    Log('Step ' + IntToStr(I));\r\nend;";
}

TCodeHighlighterAttributes* TPascalHighlighter::GetDefaultAttribute(TDefaultAttribute AIndex) const
{
    switch (AIndex) {
    case daComment: return CommentAttri;
    case daIdentifier: return IdentifierAttri;
    case daKeyword: return KeyAttri;
    case daString: return StringAttri;
    case daWhitespace: return SpaceAttri;
    case daSymbol: return SymbolAttri;
    }
    return nullptr;
}

TCodeHighlighterAttributes* TPascalHighlighter::GetTokenAttribute() const
{
    switch (FTokenKind) {
    case pasComment: return CommentAttri;
    case pasIdentifier: return IdentifierAttri;
    case pasKey: return KeyAttri;
    case pasNumber: return NumberAttri;
    case pasSpace: return SpaceAttri;
    case pasString: return StringAttri;
    case pasSymbol: return SymbolAttri;
    case pasNull: break;
    }
    // Past the end of the line there is no token, so callers get no attribute.
    return nullptr;
}

void TPascalHighlighter::ScanBraceComment()
{
    // FRun stands after the opening brace, or at the line's start when the comment goes on. The
    // line "{ a" leaves the state open; on the next line, "b } c", the token is "b }" and the
    // state is closed again.
    FTokenKind = pasComment;
    while (FRun < Integer(FLine.size()) && FLine[size_t(FRun)] != u'}')
        ++FRun;
    if (FRun < Integer(FLine.size())) {
        ++FRun;
        FRange = rsUnknown;
    } else
        FRange = rsBraceComment;
}

void TPascalHighlighter::ScanAnsiComment()
{
    FTokenKind = pasComment;
    // At() gives 0 past the end, so a star that is the line's last character can look ahead and
    // does not close the comment.
    while (FRun < Integer(FLine.size()) && !(At(FRun) == u'*' && At(FRun + 1) == u')'))
        ++FRun;
    if (FRun < Integer(FLine.size())) {
        FRun += 2;
        FRange = rsUnknown;
    } else
        FRange = rsAnsiComment;
}

void TPascalHighlighter::Next()
{
    FTokenPos = FRun;
    const Integer length = Integer(FLine.size());
    if (FRun >= length) {
        FTokenKind = pasNull;
        // GetEol() waits for this value: in a line of 3 characters the last token leaves FRun at
        // 3, and only the call after it sets 4. An empty line stops here too, so an open comment's
        // state passes through it unchanged.
        FRun = length + 1;
        return;
    }
    // A comment left open by an earlier line goes on first.
    if (FRange == rsBraceComment) {
        ScanBraceComment();
        return;
    }
    if (FRange == rsAnsiComment) {
        ScanAnsiComment();
        return;
    }
    const char16_t c = FLine[size_t(FRun)];
    if (c == u'{') {
        ++FRun;
        ScanBraceComment();
    } else if (c == u'(' && At(FRun + 1) == u'*') {
        // Both characters are skipped before the scan, so that in "(*)" the star does not count
        // again as part of a closing mark.
        FRun += 2;
        ScanAnsiComment();
    } else if (c == u'/' && At(FRun + 1) == u'/') {
        FTokenKind = pasComment;
        FRun = length;
    } else if (c <= u' ') {
        FTokenKind = pasSpace;
        // The bound is needed: At() gives 0 past the end, which also compares below a space, so a
        // loop on At() alone would not stop.
        while (FRun < length && FLine[size_t(FRun)] <= u' ')
            ++FRun;
    } else if (c == u'\'' || c == u'#') {
        // 'it''s'#13#$0A as one string token.
        FTokenKind = pasString;
        while (FRun < length) {
            if (At(FRun) == u'\'') {
                ++FRun;
                // Stops at a quote that no second quote follows; a doubled one is stepped over as
                // a pair. In 'it''s' the quotes at 3 and 4 are skipped and the one at 6 ends the
                // text. Without a closing quote the token runs to the line's end, and no state is
                // carried on.
                while (FRun < length && !(At(FRun) == u'\'' && At(FRun + 1) != u'\''))
                    FRun += At(FRun) == u'\'' ? 2 : 1;
                if (FRun < length)
                    ++FRun;
            } else if (At(FRun) == u'#') {
                ++FRun;
                if (At(FRun) == u'$')
                    for (++FRun; IsPascalHexDigit(At(FRun)); ++FRun) {
                    }
                else
                    while (IsPascalDigit(At(FRun)))
                        ++FRun;
            } else
                break;
        }
    } else if (c == u'$' && IsPascalHexDigit(At(FRun + 1))) {
        // A "$" with no hexadecimal digit after it does not get here and ends up as a symbol.
        FTokenKind = pasNumber;
        for (++FRun; IsPascalHexDigit(At(FRun)); ++FRun) {
        }
    } else if (IsPascalDigit(c)) {
        FTokenKind = pasNumber;
        while (IsPascalDigit(At(FRun)))
            ++FRun;
        // A fraction, not the range "1..2".
        if (At(FRun) == u'.' && IsPascalDigit(At(FRun + 1)))
            for (++FRun; IsPascalDigit(At(FRun)); ++FRun) {
            }
        if ((At(FRun) == u'e' || At(FRun) == u'E') &&
            (IsPascalDigit(At(FRun + 1)) ||
             ((At(FRun + 1) == u'+' || At(FRun + 1) == u'-') && IsPascalDigit(At(FRun + 2))))) {
            // Steps over the "e" and the sign or first digit. In 1.5e+3 FRun goes from 3 to 5 and
            // the loop takes the last digit. In "2else" no digit follows the "e", so the number
            // stays "2".
            FRun += 2;
            while (IsPascalDigit(At(FRun)))
                ++FRun;
        }
    } else if (IsIdentChar(c) || c > 127) {
        // Characters above 127 count as letters, so names in other alphabets stay in one piece.
        while (FRun < length && (IsIdentChar(At(FRun)) || At(FRun) > 127))
            ++FRun;
        // After a dot a word is a member's name, never a keyword.
        const bool member = FTokenPos > 0 && At(FTokenPos - 1) == u'.';
        // The dot has to touch the word: the End in "A.End" is an identifier, but in "A. End" it
        // is a keyword.
        FTokenKind = !member && IsPascalKeyword(std::u16string_view(FLine).substr(size_t(FTokenPos),
                                                                                   size_t(FRun - FTokenPos)))
                         ? pasKey
                         : pasIdentifier;
    } else {
        // Symbols are taken one character at a time, so ":=" gives two tokens.
        FTokenKind = pasSymbol;
        ++FRun;
    }
}
