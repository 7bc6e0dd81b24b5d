#pragma once
// ORVO3SE's tokenizer over a character set of delimiters, quotes and spaces,
// and the cursor helpers of the playlist readers. Tokens point into the
// scanned text; nothing is copied while scanning.
#include <string_view>

#include "Common/Common.TextRuns.h"
#include "platform/classes/Object.h"
#include "platform/rtl/System.h"

namespace v3 {

// Token types.
inline constexpr Integer ttSpace = 1;
inline constexpr Integer ttDelimiter = 2;
inline constexpr Integer ttQuote = 3;
inline constexpr Integer ttQuotedText = 4;
inline constexpr Integer ttWord = 5;

struct TNUXParserToken {
    void* Context = nullptr; // the caller's; the parser leaves it zero
    const char16_t* Data = nullptr;
    Integer DataLength = 0;
    Integer TokenType = 0;

    void Reset() { *this = TNUXParserToken(); }
    UnicodeString ToString() const;
    // Same length and same chars; ignoring case through the locale comparison.
    bool Compare(std::u16string_view AText, bool AIgnoreCase) const;
};

class TNUXParser : public TObject {
    DECLARE_CLASS(TNUXParser, TObject)
public:
    TNUXParser(std::u16string_view ADelimiters, std::u16string_view AQuots, std::u16string_view ASpaces);

    // Scans AText, which the parser keeps.
    void Initialize(const UnicodeString& AText);
    // Scans ACount chars that the caller keeps alive.
    void Initialize(const char16_t* AChars, Integer ACount);
    // The next token that is not skipped; false at the end of the text.
    bool GetToken(TNUXParserToken& AToken);
    void MoveToNextSymbol();

    bool QuotedTextAsSingleToken = false;
    // Leaves the quotes out of a quoted text read as one token.
    bool QuotedTextAsSingleTokenUnquot = true;
    bool SkipDelimiters = true;
    bool SkipQuots = false;
    bool SkipSpaces = true;

protected:
    // One token at the cursor; false when no char is left.
    virtual bool ReadToken(TNUXParserToken& AToken);
    virtual bool IsSkipToken(const TNUXParserToken& AToken);

    bool IsDelimiter(char16_t C) const { return FDelimiters.find(C) != UnicodeString::npos; }
    bool IsQuot(char16_t C) const { return FQuots.find(C) != UnicodeString::npos; }
    bool IsSpace(char16_t C) const { return FSpaces.find(C) != UnicodeString::npos; }
    const char16_t* Scan() const { return FScan; }
    Integer ScanCount() const { return FScanCount; }
    // Moves the cursor ACount chars on.
    void Advance(Integer ACount);

private:
    UnicodeString FDelimiters, FQuots, FSpaces;
    UnicodeString FText;
    const char16_t* FScan = nullptr;
    Integer FScanCount = 0;
};

// Cursor helpers: the cursor and the count of chars left move on together.
// The run up to CR or LF; CR LF, a lone CR or a lone LF is consumed. True when
// the token is not empty.
bool ParseLine(const char16_t*& ACursor, Integer& ALeft, TNUXParserToken& AToken);
// The run up to the first AChar, which is consumed; true when it is not empty.
bool ParseTokenUntilChar(const char16_t*& ACursor, Integer& ALeft, TNUXParserToken& AToken, char16_t AChar);

// The text between AStartText and the next AEndText behind it, both found
// ignoring case. AStart and AEnd are their 1-based positions; an empty
// AEndText ends at the end (AEnd = length + 1); one not found gives AEnd 0
// and an empty result, as does a missing AStartText (AStart 0).
UnicodeString ExtractBetween(std::u16string_view AText, std::u16string_view AStartText,
                             std::u16string_view AEndText, Integer& AStart, Integer& AEnd);

// A text of 2 chars or more loses a leading and a trailing double quote or
// apostrophe, each on its own: the two need not match.
void UnquoteString(UnicodeString& S);

using ::AnsiStringFromRange;
using ::WideStringFromRange;

} // namespace v3
