#pragma once
// Text primitives of the whole program: conversions between UTF-16, ANSI code
// pages and UTF-8, locale-aware comparison and search, splitting, trimming and
// casing, time texts, the multi-word search mask, a pool of string builders,
// and byte-order and 64-bit integer helpers.
//
// Comparisons run in the user's locale (platform/os/Locale.h); ignoring case
// compares copies upper-cased per code unit, so lengths never change.
// Positions in strings are 1-based, as in the rest of the system's code.
#include <atomic>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "Common/Common.UTF8.h"
#include "NUX/Base/NUX.Threading.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/System.h"

// Shutdown frees the pooled string builders.
extern const TUnit NUXUtilsStringsUnit;

// The code page of every ANSI conversion that names none; 0 is the system's
// ANSI page. The localization sets it from the loaded language file.
extern std::atomic<Cardinal> DefaultCodePage;

// The word delimiters of whole-word search, capitalisation and the parser's
// default delimiter set (NUL and the typographic quotes included).
inline constexpr std::u16string_view WordDelimiters{
    u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D\u00AB\u00BB' \r\n\t\0_", 39};
bool IsWordDelimiter(char16_t c);

// --- Conversions ---------------------------------------------------------

AnsiString WideToAnsiString(std::u16string_view text);
// Characters the page cannot hold become "?".
AnsiString WideToAnsiStringCP(std::u16string_view text, Cardinal codePage);
UnicodeString AnsiToWideString(std::string_view bytes);
UnicodeString AnsiToWideStringCP(std::string_view bytes, Cardinal codePage);
// One byte per char (the low byte) and one char per byte (zero-extended).
AnsiString WideToAnsiRaw(const char16_t* chars, NativeInt count);
UnicodeString AnsiToWideRaw(const char* bytes, NativeInt count);
Integer AnsiStrToIntDef(std::string_view bytes, Integer def);
// True when the text does not survive a round trip through code page 1252.
bool WideRequiresUnicode(std::u16string_view text);

// `encoding`, or the ANSI encoding when it is nullptr.
TEncoding* EncodingOrDefault(TEncoding* encoding);
// Recognises a UTF-8, UTF-16LE or UTF-16BE signature at the start of the
// buffer: sets `encoding` to it (to `defaultEncoding`, or ANSI, without one)
// and returns the signature's length.
Integer DetectBufferEncoding(TByteView buffer, TEncoding*& encoding, TEncoding* defaultEncoding = nullptr);
// Reads up to 3 bytes at the position. With 3 read: detects the signature and
// leaves the stream just behind it. With fewer: the default (or ANSI), and the
// position is unchanged.
TEncoding* DetectStreamEncoding(TStream* stream, TEncoding* defaultEncoding = nullptr);

// --- Comparison and search -----------------------------------------------

// -1, 0 or 1 in the locale's order.
Integer WideCompareChars(const char16_t* p1, const char16_t* p2, NativeInt length1, bool ignoreCase,
                         NativeInt length2);
Integer WideCompare(std::u16string_view s1, std::u16string_view s2, bool ignoreCase);
// Equal lengths and equal ignoring case: the most used string test.
bool WideSameText(std::u16string_view s1, std::u16string_view s2);
bool WideIsOneOf(std::u16string_view s, std::initializer_list<std::u16string_view> values);
bool WideStartsWith(std::u16string_view s, std::u16string_view prefix, bool ignoreCase);
bool WideEndsWith(std::u16string_view s, std::u16string_view suffix, bool ignoreCase);
// Names as people sort them: runs of digits compare by value ("file2" before
// "file10"), everything else char by char in the locale's order.
Integer WideCompareLogical(std::u16string_view s1, std::u16string_view s2, bool ignoreCase);

// 1-based position of `c` in `s`, 0 when absent.
Integer WideCharPos(char16_t c, std::u16string_view s);
// The first `c` in a zero-terminated text (the terminator itself for c = 0),
// or nullptr.
const char16_t* WideStrScan(const char16_t* text, char16_t c);
const char16_t* WideStrScanLen(const char16_t* text, NativeInt length, char16_t c);
// 1-based position of `sub` in `s` at or after `offset`; 0 when absent, for
// an empty `sub` and for an offset below 1.
Integer WidePos(std::u16string_view sub, std::u16string_view s, bool ignoreCase = false, Integer offset = 1);
// As WidePos; with `wholeWord` a match counts only between word delimiters (or
// the ends of `s`).
Integer WidePosEx(std::u16string_view sub, std::u16string_view s, bool ignoreCase, Integer offset, bool wholeWord);
// Finds a byte pattern lying wholly in buffer[startOffset, endOffset): True
// and the byte offset of the first match.
bool MemPos(const void* pattern, NativeInt patternLength, const void* buffer, NativeInt startOffset,
            NativeInt endOffset, NativeInt& offset);
bool MemPosAnsi(std::string_view pattern, const void* buffer, NativeInt startOffset, NativeInt endOffset,
                NativeInt& offset);
// Searches the UTF-16 bytes of `pattern` at any byte offset.
bool MemPosWide(std::u16string_view pattern, const void* buffer, NativeInt startOffset, NativeInt endOffset,
                NativeInt& offset);

// --- Editing -------------------------------------------------------------

// Every occurrence of `pattern` replaced; an empty pattern changes nothing.
UnicodeString WideReplace(std::u16string_view s, std::u16string_view pattern, std::u16string_view replacement,
                          bool wholeWord = false, bool ignoreCase = false);
// Every char of `chars` replaced by `c`.
UnicodeString WideReplaceChars(std::u16string_view s, std::u16string_view chars, char16_t c);
// Removes leading and trailing spaces and control chars (below 33) only.
UnicodeString WideTrim(std::u16string_view s);
UnicodeString WideDupeString(std::u16string_view s, Integer count);
// Zero-fills `maxChars` chars of `buffer` and copies as much of `s` as leaves
// the last one a terminator.
void WideCopyToBuffer(char16_t* buffer, std::u16string_view s, Integer maxChars);
// Linguistic casing in the user's locale; lengths are kept.
UnicodeString WideLowerCase(std::u16string_view s);
UnicodeString WideUpperCase(std::u16string_view s);
char16_t WideUpperChar(char16_t c);
// Upper-cases the first char and every char behind a word delimiter other than
// the apostrophe; without `keepCase` the rest is lower-cased first.
UnicodeString WideCapitalize(std::u16string_view s, bool keepCase = false);
// Lower-cases the text and upper-cases its first char that has an upper case.
UnicodeString WideCapitalizeFirst(std::u16string_view s);

// --- Splitting -----------------------------------------------------------

// The chars of `s` that are in `chars`.
Integer WideCountChars(std::u16string_view s, std::u16string_view chars);
// Splits at every char of `delimiters`, keeping empty parts; returns the part
// count. An empty text gives 0 and one empty part.
Integer WideExplodeString(std::u16string_view s, std::u16string_view delimiters, std::vector<UnicodeString>& parts);
// Each part as [first, last) with the caller's data; at most `limit` parts.
using TNUXExplodeReceiver = std::function<void(const char16_t* first, const char16_t* last, void* data)>;
Integer WideExplodeStringEx(std::u16string_view s, std::u16string_view delimiters, void* data,
                            const TNUXExplodeReceiver& receiver, Integer limit = INT32_MAX);
// Parts as decimal integers (0 where a part is none) into values[0 .. limit-1].
Integer WideExplodeStringAsIntegerArray(std::u16string_view s, char16_t delimiter, Integer* values, Integer limit);
using TNUXAnsiExplodeReceiver = std::function<void(const char* first, const char* last)>;
Integer ExplodeAnsiString(const char* bytes, NativeInt length, char delimiter, const TNUXAnsiExplodeReceiver& receiver,
                          Integer limit = INT32_MAX);

// --- Numbers and bits ----------------------------------------------------

// An optional "-" and decimal digits only; wraps instead of overflowing.
bool WideTryParseInt64(const char16_t* chars, NativeInt length, Int64& value);
Int64 WideStrToInt64Def(const char16_t* chars, NativeInt length, Int64 def);

inline Word Swap16(Word value) { return Word(value << 8 | value >> 8); }
inline Cardinal Swap32(Cardinal value) { return __builtin_bswap32(value); }
inline UInt64 ByteSwap64(UInt64 value) { return __builtin_bswap64(value); }
void ZeroMem(void* data, NativeInt count);
inline Cardinal Int64Low(Int64 value) { return Cardinal(UInt64(value)); }
inline Cardinal Int64High(Int64 value) { return Cardinal(UInt64(value) >> 32); }
inline Int64 MakeInt64(Cardinal low, Cardinal high) { return Int64(UInt64(high) << 32 | low); }
// value * numerator / denominator in double precision, rounded half to even;
// 0 for a zero denominator; saturates at the ends of the 64-bit range.
Int64 MulDiv64(Int64 value, Int64 numerator, Int64 denominator);

// --- Time texts ----------------------------------------------------------

enum TNUXFormatTimePart { ftpMilliSeconds, ftpSeconds, ftpMinutes, ftpHours, ftpDays };
using TNUXFormatTimeParts = TSet<TNUXFormatTimePart>;

class TNUXTimeFormat {
public:
    TNUXTimeFormat() = delete;
    // Whole seconds (at least 1 for a positive time), parts joined by ":".
    static UnicodeString Format(Int64 timeInMilliSeconds, TNUXFormatTimeParts parts, bool suppressZeroValues);
    // The selected parts from days down to seconds, two digits each, then
    // ".mmm"; smaller unselected parts are rounded into the smallest selected
    // one. Suppressing drops leading zero days and hours and the padding of
    // the first part.
    static UnicodeString FormatEx(Single timeInSeconds, TNUXFormatTimeParts parts, std::u16string_view partDelimiter,
                                  bool suppressZeroValues);
    // "letters;delimiter;flags": letters of Z S M H D, the delimiter (":" when
    // the field is missing), and "Z" among the flags to suppress zero values.
    static UnicodeString FormatEx(Single timeInSeconds, std::u16string_view formatString);
};

// --- Search mask ---------------------------------------------------------

// A mask of words, all of which must occur in the texts offered between
// BeginComparing and EndComparing. One occurrence satisfies one word only.
class TNUXSearchString : public TObject {
    DECLARE_CLASS(TNUXSearchString, TObject)
public:
    TNUXSearchString() = default;
    explicit TNUXSearchString(const UnicodeString& mask, bool ignoreCase = true);

    UnicodeString Value();
    void SetValue(const UnicodeString& value);
    bool IgnoreCase() const { return FIgnoreCase; }
    void SetIgnoreCase(bool value);
    // Takes effect with the next Value.
    char16_t Separator() const { return FSeparator; }
    void SetSeparator(char16_t value) { FSeparator = value; }
    // True while the mask text is empty.
    bool Empty() const { return FEmpty; }

    // Holds the lock from BeginComparing to EndComparing.
    void BeginComparing();
    void AddToCompare(std::u16string_view s);
    bool EndComparing();
    bool Compare(std::u16string_view s);

private:
    void Prepare(std::u16string_view s, UnicodeString& out) const;

    UnicodeString FValue;
    bool FIgnoreCase = true;
    char16_t FSeparator = u' ';
    bool FEmpty = true;
    std::vector<UnicodeString> FMask;
    std::vector<bool> FMaskResult;
    UnicodeString FWork; // the text being searched, reused between calls
    TNUXCriticalSection FLock;
};

// --- String builders -----------------------------------------------------

// A growable UTF-16 text buffer for formatting paths.
class TStringBuilder : public TObject {
    DECLARE_CLASS(TStringBuilder, TObject)
public:
    explicit TStringBuilder(Integer capacity = 16) { FData.reserve(size_t(capacity > 0 ? capacity : 0)); }

    TStringBuilder& Append(std::u16string_view s)
    {
        FData.append(s);
        return *this;
    }
    TStringBuilder& Append(char16_t c)
    {
        FData.push_back(c);
        return *this;
    }
    Integer Length() const { return Integer(FData.size()); }
    void SetLength(Integer length) { FData.resize(size_t(length > 0 ? length : 0)); }
    Integer Capacity() const { return Integer(FData.capacity()); }
    void SetCapacity(Integer capacity) { FData.reserve(size_t(capacity > 0 ? capacity : 0)); }
    void Clear() { FData.clear(); }
    UnicodeString ToString() const override { return FData; }

private:
    UnicodeString FData;
};

// Four idle builders shared by all threads, without a lock.
class TNUXStringBuilderManager {
public:
    TNUXStringBuilderManager() = delete;
    // An empty builder with at least `capacity`, pooled when one is idle.
    static TStringBuilder* Get(Integer capacity);
    // Returns the builder to the pool (freeing one that no slot takes) and
    // sets `builder` to nullptr.
    static void Release(TStringBuilder*& builder);
};
