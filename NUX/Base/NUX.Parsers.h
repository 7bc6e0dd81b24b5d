#pragma once
// The tokenizer of the expression compiler, the playlist readers, the tag
// parsers and the command line: tokens are views into the scanned text, so
// scanning copies nothing.
#include <string_view>

#include "Common/Common.TextRuns.h" // WideStringFromRange, AnsiStringFromRange
#include "platform/classes/Object.h"
#include "platform/rtl/System.h"

// Token kinds; dialects of the tokenizer add their own above ptkText.
inline constexpr Integer ptkNone = 0;
inline constexpr Integer ptkSpace = 1;      // one space char
inline constexpr Integer ptkDelimiter = 2;  // one delimiter char
inline constexpr Integer ptkQuote = 3;      // one quote char
inline constexpr Integer ptkQuotedText = 4; // text between two equal quotes (may be empty)
inline constexpr Integer ptkText = 5;       // a run up to the next delimiter

struct TNUXParserToken {
    NativeInt Context = 0; // the caller's; the parser only clears it
    const char16_t* Data = nullptr;
    Integer DataLength = 0;
    Integer TokenType = ptkNone;

    void Reset() { *this = TNUXParserToken(); }
    UnicodeString ToString() const { return DataLength > 0 ? UnicodeString(Data, size_t(DataLength)) : UnicodeString(); }
    std::u16string_view View() const { return DataLength > 0 ? std::u16string_view(Data, size_t(DataLength)) : std::u16string_view(); }
    // Same length and same chars; ignoring case through the locale comparison.
    bool Compare(std::u16string_view s, bool ignoreCase) const;
};

// Quotes: the double quote and the apostrophe. Spaces: space, CR, LF, TAB
// and NUL. The default delimiters are WordDelimiters.
inline constexpr std::u16string_view NUXParserDefaultQuots{u"\"'"};
inline constexpr std::u16string_view NUXParserDefaultSpaces{u" \r\n\t\0", 5};

class TNUXParser : public TObject {
    DECLARE_CLASS(TNUXParser, TObject)
public:
    TNUXParser();
    explicit TNUXParser(std::u16string_view delimiters);
    TNUXParser(std::u16string_view delimiters, std::u16string_view quots);
    TNUXParser(std::u16string_view delimiters, std::u16string_view quots, std::u16string_view spaces);

    // Scans `s`, which the parser keeps.
    void Initialize(UnicodeString s);
    // Scans `count` chars at `text`, which the caller keeps alive.
    void Initialize(const char16_t* text, Integer count);

    // The next token that is not skipped; False at the end of the text.
    bool GetToken(TNUXParserToken& token);
    // The same with other char sets for this one call.
    bool GetToken(TNUXParserToken& token, std::u16string_view delimiters);
    bool GetToken(TNUXParserToken& token, std::u16string_view delimiters, std::u16string_view quots,
                  std::u16string_view spaces);
    // Skips one char; False when none was left.
    bool MoveToNextSymbol();

    const char16_t* Scan() const { return FScan; }
    void SetScan(const char16_t* value) { FScan = value; }
    Integer ScanCount() const { return FScanCount; }
    void SetScanCount(Integer value) { FScanCount = value; }
    bool QuotedTextAsSingleToken() const { return FQuotedTextAsSingleToken; }
    void SetQuotedTextAsSingleToken(bool value) { FQuotedTextAsSingleToken = value; }
    // Leaves the quotes out of a quoted-text token.
    bool QuotedTextAsSingleTokenUnquot() const { return FQuotedTextAsSingleTokenUnquot; }
    void SetQuotedTextAsSingleTokenUnquot(bool value) { FQuotedTextAsSingleTokenUnquot = value; }
    bool SkipDelimiters() const { return FSkipDelimiters; }
    void SetSkipDelimiters(bool value) { FSkipDelimiters = value; }
    bool SkipQuots() const { return FSkipQuots; }
    void SetSkipQuots(bool value) { FSkipQuots = value; }
    bool SkipSpaces() const { return FSkipSpaces; }
    void SetSkipSpaces(bool value) { FSkipSpaces = value; }

protected:
    // A set of chars held as a view: ASCII members by bit, others by a scan.
    class TCharSet {
    public:
        TCharSet() = default;
        explicit TCharSet(std::u16string_view chars);
        bool Contains(char16_t c) const
        {
            if (c < 128)
                return FAscii[c >> 6] >> (c & 63) & 1;
            return FHasOthers && FChars.find(c) != std::u16string_view::npos;
        }

    private:
        std::u16string_view FChars;
        UInt64 FAscii[2] = {};
        bool FHasOthers = false;
    };

    // Reads one token at the cursor and moves it on; False when nothing is left.
    virtual bool ReadToken(const char16_t*& cursor, Integer& count, TNUXParserToken& token);
    virtual bool IsSkipped(const TNUXParserToken& token);
    // Replaces the parser's own char sets (for dialects that choose them).
    void SetCharSets(std::u16string_view delimiters, std::u16string_view quots, std::u16string_view spaces);

    const TCharSet& DelimiterSet() const { return FDelimiterSet; }
    const TCharSet& QuotSet() const { return FQuotSet; }
    const TCharSet& SpaceSet() const { return FSpaceSet; }

private:
    bool GetTokenWith(TNUXParserToken& token, const TCharSet& delimiters, const TCharSet& quots,
                      const TCharSet& spaces);

    UnicodeString FDelimiters, FQuots, FSpaces;
    TCharSet FDelimiterSet, FQuotSet, FSpaceSet;
    const char16_t* FScan = nullptr;
    UnicodeString FScanBuffer;
    Integer FScanCount = 0;
    bool FQuotedTextAsSingleToken = false;
    bool FQuotedTextAsSingleTokenUnquot = true;
    bool FSkipDelimiters = true;
    bool FSkipQuots = false;
    bool FSkipSpaces = true;
};

// Cursor routines: the cursor and the chars left move on together.

// The chars up to the next CR or LF; the break (CR, LF or CR LF) is consumed.
// True when the line is not empty.
bool ParseLine(const char16_t*& cursor, Integer& count, TNUXParserToken& token);
// The chars up to `c`, which is consumed; True when the token is not empty.
bool ParseTokenUntilChar(const char16_t*& cursor, Integer& count, TNUXParserToken& token, char16_t c);
bool WideCharInBuffer(char16_t c, const char16_t* chars, Integer count);

// Removes one pair of equal quotes (" or ') around a text of 2 chars or more.
void UnquoteString(UnicodeString& s);
// Equal lengths and equal chars with only a..z folded.
bool SameTextAscii(std::u16string_view s1, std::u16string_view s2);
// The text between the first `startMarker` and the next `endMarker` behind it
// (both found ignoring case); an empty `endMarker` ends it at the end of `s`.
// `startPos` and `endPos` are the 1-based positions of the markers (the end
// marker's is s.size() + 1 when it is empty), 0 when not found; the result is
// empty unless both were found.
void WideExtractBetween(std::u16string_view s, std::u16string_view startMarker, std::u16string_view endMarker,
                        UnicodeString& result, Integer& startPos, Integer& endPos);
