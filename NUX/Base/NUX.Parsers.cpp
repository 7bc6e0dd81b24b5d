/*
 * Splits text into tokens with a cursor and a count of chars left that move on together. GetToken
 * calls ReadToken until IsSkipped lets a token through; both are virtual, so a dialect can change
 * the kinds and keep the loop. The overloads with char sets swap them in for one call. Tokens
 * point into the scanned text and are good only as long as it stays in place. The routines at the
 * end work without a parser.
 */
#include "NUX/Base/NUX.Parsers.h"

#include <algorithm>

#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TNUXParser)

bool TNUXParserToken::Compare(std::u16string_view s, bool ignoreCase) const
{
    // A negative DataLength counts as empty, as it does in View.
    if (s.size() != size_t(std::max(DataLength, 0)))
        return false;
    return ignoreCase ? WideCompare(View(), s, true) == 0 : View() == s;
}

TNUXParser::TCharSet::TCharSet(std::u16string_view chars) : FChars(chars)
{
    for (char16_t c : chars) {
        // The upper bits of a char pick the word and its low six the bit: u',' is 44, so word 0,
        // bit 44; u'A' is 65, so word 1, bit 1.
        if (c < 128)
            FAscii[c >> 6] |= UInt64(1) << (c & 63);
        else
            FHasOthers = true;
    }
}

TNUXParser::TNUXParser() : TNUXParser(WordDelimiters) {}

TNUXParser::TNUXParser(std::u16string_view delimiters) : TNUXParser(delimiters, NUXParserDefaultQuots) {}

TNUXParser::TNUXParser(std::u16string_view delimiters, std::u16string_view quots)
    : TNUXParser(delimiters, quots, NUXParserDefaultSpaces)
{
}

TNUXParser::TNUXParser(std::u16string_view delimiters, std::u16string_view quots, std::u16string_view spaces)
{
    SetCharSets(delimiters, quots, spaces);
}

void TNUXParser::SetCharSets(std::u16string_view delimiters, std::u16string_view quots, std::u16string_view spaces)
{
    FDelimiters = delimiters;
    FQuots = quots;
    FSpaces = spaces;
    // Built from the members and not from the arguments, because a set only views its chars and
    // the arguments may be gone after the call.
    FDelimiterSet = TCharSet(FDelimiters);
    FQuotSet = TCharSet(FQuots);
    FSpaceSet = TCharSet(FSpaces);
}

void TNUXParser::Initialize(UnicodeString s)
{
    FScanBuffer = std::move(s);
    // Taken after the move, from the string the parser keeps, since moving a short string can
    // change where its chars lie.
    FScan = FScanBuffer.data();
    FScanCount = Integer(FScanBuffer.size());
}

void TNUXParser::Initialize(const char16_t* text, Integer count)
{
    FScanBuffer.clear();
    FScan = text;
    FScanCount = std::max(count, 0);
}

bool TNUXParser::GetToken(TNUXParserToken& token)
{
    token.Reset();
    while (ReadToken(FScan, FScanCount, token)) {
        if (!IsSkipped(token))
            return true;
        token.Reset();
    }
    return false;
}

bool TNUXParser::GetToken(TNUXParserToken& token, std::u16string_view delimiters)
{
    return GetTokenWith(token, TCharSet(delimiters), FQuotSet, FSpaceSet);
}

bool TNUXParser::GetToken(TNUXParserToken& token, std::u16string_view delimiters, std::u16string_view quots,
                          std::u16string_view spaces)
{
    return GetTokenWith(token, TCharSet(delimiters), TCharSet(quots), TCharSet(spaces));
}

bool TNUXParser::GetTokenWith(TNUXParserToken& token, const TCharSet& delimiters, const TCharSet& quots,
                              const TCharSet& spaces)
{
    // Swapped in for one call and restored however it ends.
    struct TRestore {
        TNUXParser* Parser;
        TCharSet Delimiters, Quots, Spaces;
        ~TRestore()
        {
            Parser->FDelimiterSet = Delimiters;
            Parser->FQuotSet = Quots;
            Parser->FSpaceSet = Spaces;
        }
    } restore{this, FDelimiterSet, FQuotSet, FSpaceSet};
    // The quote and space sets may be the parser's own, as in the overload without them; assigning
    // a set to itself changes nothing.
    FDelimiterSet = delimiters;
    FQuotSet = quots;
    FSpaceSet = spaces;
    return GetToken(token);
}

bool TNUXParser::MoveToNextSymbol()
{
    if (FScanCount <= 0)
        return false;
    ++FScan;
    --FScanCount;
    return true;
}

// Quoted text and plain text are not skipped here; FSkipQuots drops only quote chars that are
// tokens on their own.
bool TNUXParser::IsSkipped(const TNUXParserToken& token)
{
    switch (token.TokenType) {
    case ptkSpace: return FSkipSpaces;
    case ptkDelimiter: return FSkipDelimiters;
    case ptkQuote: return FSkipQuots;
    default: return false;
    }
}

// The sets are tested in the order space, quote, delimiter, so a char that is in two of them takes
// the earlier kind.
bool TNUXParser::ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token)
{
    if (count <= 0)
        return false;
    const char16_t c = *cursor;
    token.Data = cursor;
    Integer length = 1;
    if (FSpaceSet.Contains(c)) {
        token.TokenType = ptkSpace;
    } else if (FQuotSet.Contains(c)) {
        token.TokenType = ptkQuote;
        if (FQuotedTextAsSingleToken) {
            const char16_t* closing = std::find(cursor + 1, cursor + count, c);
            // Without a closing quote the token stays a single quote char, and the text after it
            // is read as usual.
            if (closing != cursor + count) {
                // An empty quoted text ("") is a token too.
                token.TokenType = ptkQuotedText;
                // For "ab" the closing quote lies at distance 3, so length is 4 and the cursor
                // moves by 4, while the unquoted token holds 2 chars.
                length = Integer(closing - cursor) + 1;
                if (FQuotedTextAsSingleTokenUnquot) {
                    token.Data = cursor + 1;
                    token.DataLength = length - 2;
                } else {
                    token.DataLength = length;
                }
                cursor += length;
                count -= length;
                return true;
            }
        }
    } else if (FDelimiterSet.Contains(c)) {
        token.TokenType = ptkDelimiter;
    } else {
        token.TokenType = ptkText;
        // Only delimiters end the run: with the comma as the only delimiter, "a b,c" gives "a b"
        // as one token, even if the space is in the space set.
        while (length < count && !FDelimiterSet.Contains(cursor[length]))
            ++length;
    }
    token.DataLength = length;
    cursor += length;
    count -= length;
    return true;
}

// --- Cursor routines -----------------------------------------------------

bool ParseLine(const char16_t*& cursor, Integer& count, TNUXParserToken& token)
{
    return TakeTextRun(cursor, count, token, LineRun(cursor, count));
}

bool ParseTokenUntilChar(const char16_t*& cursor, Integer& count, TNUXParserToken& token, char16_t c)
{
    return TakeTextRun(cursor, count, token, RunUntilChar(cursor, count, c));
}

bool WideCharInBuffer(char16_t c, const char16_t* chars, Integer count)
{
    return count > 0 && std::find(chars, chars + count, c) != chars + count;
}

// --- String routines -----------------------------------------------------

void UnquoteString(UnicodeString& s)
{
    // A lone quote would match itself at both ends; the size test keeps it as it is.
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        s = s.substr(1, s.size() - 2);
}

bool SameTextAscii(std::u16string_view s1, std::u16string_view s2)
{
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    // Lengths are compared first, as std::equal reads s2 for as far as s1 goes.
    return s1.size() == s2.size() &&
           std::equal(s1.begin(), s1.end(), s2.begin(), [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
}

void WideExtractBetween(std::u16string_view s, std::u16string_view startMarker, std::u16string_view endMarker,
                        UnicodeString& result, Integer& startPos, Integer& endPos)
{
    result.clear();
    endPos = 0;
    startPos = WidePos(startMarker, s, true, 1);
    if (startPos == 0)
        return;
    // In "a[b]c" with the markers "[" and "]", startPos is 2, from is 3 and endPos is 4, so one
    // char is taken at offset 2: "b".
    Integer from = startPos + Integer(startMarker.size());
    endPos = endMarker.empty() ? Integer(s.size()) + 1 : WidePos(endMarker, s, true, from);
    if (endPos != 0)
        result = s.substr(size_t(from - 1), size_t(endPos - from));
}
