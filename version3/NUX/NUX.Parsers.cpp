/*
 * Splits text into spaces, delimiters, quotes, quoted texts and words, and holds a few small text
 * helpers. One of the Initialize overloads sets the cursor, then each GetToken call pulls tokens
 * through ReadToken until IsSkipToken lets one pass. ReadToken moves the shared cursor past what
 * it returns, so a token's Data stays valid just as long as the scanned text does.
 */
#include "version3/NUX/NUX.Parsers.h"

#include <algorithm>

#include "platform/os/Locale.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXParser)

UnicodeString TNUXParserToken::ToString() const
{
    return DataLength > 0 ? UnicodeString(Data, size_t(DataLength)) : UnicodeString();
}

bool TNUXParserToken::Compare(std::u16string_view AText, bool AIgnoreCase) const
{
    // The length is raised to 0 first, as a negative one cast to size_t would become huge.
    if (size_t(std::max(DataLength, 0)) != AText.size())
        return false;
    const std::u16string_view own(Data, AText.size());
    return AIgnoreCase ? LocaleCompare(own, AText, true) == 0 : own == AText;
}

TNUXParser::TNUXParser(std::u16string_view ADelimiters, std::u16string_view AQuots, std::u16string_view ASpaces)
    : FDelimiters(ADelimiters), FQuots(AQuots), FSpaces(ASpaces)
{
}

void TNUXParser::Initialize(const UnicodeString& AText)
{
    // The cursor points into FText, so FText must not change while tokens are being read or used.
    FText = AText;
    FScan = FText.data();
    FScanCount = Integer(FText.size());
}

void TNUXParser::Initialize(const char16_t* AChars, Integer ACount)
{
    FText.clear();
    FScan = AChars;
    FScanCount = std::max(ACount, 0);
}

bool TNUXParser::GetToken(TNUXParserToken& AToken)
{
    // Each round starts from a reset token, so nothing of a skipped token shows in the returned
    // one.
    do {
        AToken.Reset();
        if (!ReadToken(AToken))
            return false;
    } while (IsSkipToken(AToken));
    return true;
}

void TNUXParser::MoveToNextSymbol()
{
    if (FScanCount > 0)
        Advance(1);
}

void TNUXParser::Advance(Integer ACount)
{
    FScan += ACount;
    FScanCount -= ACount;
}

bool TNUXParser::IsSkipToken(const TNUXParserToken& AToken)
{
    return (AToken.TokenType == ttQuote && SkipQuots) || (AToken.TokenType == ttSpace && SkipSpaces) ||
           (AToken.TokenType == ttDelimiter && SkipDelimiters);
}

bool TNUXParser::ReadToken(TNUXParserToken& AToken)
{
    if (FScanCount <= 0)
        return false;
    const char16_t c = *FScan;
    AToken.Data = FScan;
    // Spaces are tested before quotes and quotes before delimiters, so a char in several sets
    // takes the first match. With QuotedTextAsSingleToken on, a quote falls through to the quoted
    // text branch even if it is also a delimiter.
    if (IsSpace(c) || (IsQuot(c) ? !QuotedTextAsSingleToken : IsDelimiter(c))) {
        AToken.TokenType = IsSpace(c) ? ttSpace : IsQuot(c) ? ttQuote : ttDelimiter;
        AToken.DataLength = 1;
        Advance(1);
        return true;
    }
    if (IsQuot(c)) {
        // An empty quoted text ("") is a token too, so the text behind it is
        // still read.
        const char16_t* first = FScan;
        Advance(1);
        Integer length = 0;
        while (length < FScanCount && FScan[length] != c)
            ++length;
        // An unclosed quote runs to the end of the text, and there is then no closing char to step
        // over.
        const bool closed = length < FScanCount;
        AToken.TokenType = ttQuotedText;
        AToken.Data = FScan;
        AToken.DataLength = length;
        Advance(length + (closed ? 1 : 0));
        if (!QuotedTextAsSingleTokenUnquot) {
            AToken.Data = first;
            AToken.DataLength = length + 1 + (closed ? 1 : 0);
        }
        return true;
    }
    // A word ends at a delimiter alone. With "," as delimiter and " " as space, "a b,c" gives the
    // words "a b" and "c".
    Integer length = 1;
    while (length < FScanCount && !IsDelimiter(FScan[length]))
        ++length;
    AToken.TokenType = ttWord;
    AToken.DataLength = length;
    Advance(length);
    return true;
}

// --- Cursor helpers ------------------------------------------------------------------------

bool ParseLine(const char16_t*& ACursor, Integer& ALeft, TNUXParserToken& AToken)
{
    return TakeTextRun(ACursor, ALeft, AToken, LineRun(ACursor, ALeft));
}

bool ParseTokenUntilChar(const char16_t*& ACursor, Integer& ALeft, TNUXParserToken& AToken, char16_t AChar)
{
    return TakeTextRun(ACursor, ALeft, AToken, RunUntilChar(ACursor, ALeft, AChar));
}

UnicodeString ExtractBetween(std::u16string_view AText, std::u16string_view AStartText,
                             std::u16string_view AEndText, Integer& AStart, Integer& AEnd)
{
    AStart = WidePos(AStartText, AText, true, 1);
    AEnd = 0;
    if (AStart == 0)
        return {};
    // For "a<b>c" between "<" and ">", AStart is 2, from is 3 and AEnd is 4, so one char at offset
    // 2 is taken: "b".
    const Integer from = AStart + Integer(AStartText.size());
    AEnd = AEndText.empty() ? Integer(AText.size()) + 1 : WidePos(AEndText, AText, true, from);
    if (AEnd == 0)
        return {};
    return UnicodeString(AText.substr(size_t(from - 1), size_t(AEnd - from)));
}

void UnquoteString(UnicodeString& S)
{
    if (S.size() < 2)
        return;
    auto isQuote = [](char16_t c) { return c == u'"' || c == u'\''; };
    // Both ends are judged before either is cut, so a quote uncovered by the first cut stays.
    const bool head = isQuote(S.front()), tail = isQuote(S.back());
    if (tail)
        S.pop_back();
    if (head)
        S.erase(0, 1);
}

} // namespace v3
