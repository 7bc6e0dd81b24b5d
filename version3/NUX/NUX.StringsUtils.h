#pragma once
// ORVO3SE's UTF-16 string helpers, its conversions through the library's
// ANSI code page and UTF-8, byte-order signatures, the installed code pages,
// the time formatter and the word mask.
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

#include "Common/Common.IniText.h"
#include "Common/Common.UTF8.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/classes/Units.h"
#include "platform/rtl/System.h"

namespace v3 {

extern const TUnit NUXStringsUtilsUnit;

// The code page of every ANSI conversion of the library; 0 is the system's
// page. Written from the main thread only.
extern std::atomic<Cardinal> DefaultCodePage;

// Text encodings of the INI store and the stream text helpers; any other
// value is written as UTF-16LE.
enum TNUXTextEncoding : Byte { teUnicode = 1, teAnsi = 2, teUTF8 = 3 };
// No encoding given (the readers' default): the signature decides.
inline constexpr TNUXTextEncoding teNone = TNUXTextEncoding(0);

// The word delimiters of whole-word search and capitalisation.
inline constexpr std::u16string_view WordDelimiters{
    u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D' \r\n\t\0_", 37};
inline bool IsWordDelimiter(char16_t C) { return WordDelimiters.find(C) != std::u16string_view::npos; }

// --- Search and comparison (positions 1-based, 0 = not found) ----------------------------

Integer WideCharPos(char16_t C, std::u16string_view S);
// Ignoring case, both texts are upper-cased in the user locale first.
Integer WidePos(std::u16string_view ASub, std::u16string_view S, bool AIgnoreCase = false, Integer AOffset = 1);
// A whole-word hit has a word delimiter or an end of S on both sides; the
// search goes on behind a hit that is not one.
Integer WidePosWholeWord(std::u16string_view ASub, std::u16string_view S, bool AIgnoreCase, bool AWholeWord,
                         Integer AOffset = 1);
// -1, 0 or 1 in the user locale's order.
Integer WideCompare(std::u16string_view S1, std::u16string_view S2, bool AIgnoreCase);
bool WideSameText(std::u16string_view S1, std::u16string_view S2);
// Same length, equal once "a" to "z" are folded to upper case; every other
// character must match exactly.
bool SameTextASCII(std::u16string_view S1, std::u16string_view S2);
bool WideStartsText(std::u16string_view S, std::u16string_view APrefix);
bool WideIsOneOf(std::u16string_view S, std::initializer_list<std::u16string_view> AValues);
// Natural order, ignoring case: digit runs compare as numbers.
Integer WideCompareLogical(std::u16string_view S1, std::u16string_view S2);
const char16_t* WideStrScan(const char16_t* P, char16_t C);
const char16_t* WideStrScanLen(const char16_t* P, Integer ACount, char16_t C);
// Byte search from AFrom; AOffset is the 0-based offset of the first hit.
bool AnsiPosInBuffer(std::string_view APattern, const void* ABuffer, Integer ABufferSize, Integer AFrom,
                     Integer& AOffset);

// --- Editing ----------------------------------------------------------------------------------

UnicodeString WideLowerCase(std::u16string_view S);
UnicodeString WideUpperCase(std::u16string_view S);
// Lower-cased, then the first char that upper-casing changes upper-cased.
UnicodeString WideCapitalizeFirst(std::u16string_view S);
// Lower-cased, then every word's first letter upper-cased.
UnicodeString WideCapitalize(std::u16string_view S);
void WideReplaceChars(UnicodeString& S, std::u16string_view AChars, char16_t AReplace);
UnicodeString WideDupeString(std::u16string_view S, Integer ACount);
// Without the chars below 33 at both ends.
UnicodeString WideTrim(std::u16string_view S);
// Zero-fills AMaxChars chars, then copies at most that many (no terminator
// when full).
void WideCopyToBuffer(char16_t* ABuffer, std::u16string_view S, Integer AMaxChars);
// A zero-terminated copy and its length.
std::unique_ptr<char16_t[]> WideAllocCopy(std::u16string_view S, Integer& ALength);

// --- Numbers ----------------------------------------------------------------------------------

// An optional '-' and the digits 0 to 9 only; false for no digits, any other
// char and a value beyond Int64.
bool WideTryParseInt64(const char16_t* P, Integer ACount, Int64& AValue);
Integer AnsiStrToIntDef(std::string_view S, Integer ADefault);

// --- Splitting ----------------------------------------------------------------------------

// Every separator splits, empty parts included; the count filled, 0 for an
// empty S (AParts then holds one empty string).
Integer WideExplodeString(std::u16string_view S, char16_t ASeparator, std::vector<UnicodeString>& AParts);
// At most AMaxCount parts as integers (0 for a part that is none); the count filled.
Integer WideExplodeStringAsIntegerArray(std::u16string_view S, char16_t ASeparator, Integer* AValues,
                                        Integer AMaxCount);
Integer AnsiExplodeString(std::string_view S, char ASeparator, const std::function<void(std::string_view)>& AProc);
using ::WideSplitLines;

// --- Conversions ----------------------------------------------------------------------------

// Without a code page: the library's (DefaultCodePage).
AnsiString WideToAnsiString(std::u16string_view S);
AnsiString WideToAnsiString(std::u16string_view S, Cardinal ACodePage);
UnicodeString AnsiToWideString(std::string_view S);
UnicodeString AnsiToWideString(std::string_view S, Cardinal ACodePage);
// S in the library's code page when the page holds every character of it.
bool WideToAnsiStringExactly(std::u16string_view S, AnsiString& ABytes);
// True when S does not survive a round trip through code page 1250.
bool WideHasNonAnsiChars(std::u16string_view S);

// The shared coder: EncodeUTF8 per code unit; DecodeUTF8 gives "" for
// malformed input (or U+FFFD per bad byte, asked for where a signature says
// UTF-8).
using ::DecodeUTF8;
using ::EncodeUTF8;
// DecodeUTF8 gives a text that differs from the ANSI reading and encodes
// back to S (a four-byte sequence counting as its surrogate pair).
bool IsUTF8(std::string_view S);
// DecodeUTF8 when IsUTF8, else the ANSI reading.
UnicodeString AutoDecode(std::string_view S);

// EF BB BF: teUTF8 and 3; FF FE: teUnicode and 2; else teAnsi and 0.
void DetectBOM(const void* ABuffer, Integer ASize, Integer& ABOMSize, TNUXTextEncoding& AEncoding);
// Reads up to 3 bytes; the stream is left just behind a signature, or where
// it was.
TNUXTextEncoding DetectStreamBOM(TStream* AStream);

// --- Code pages ---------------------------------------------------------------------------

// The installed code pages and their names, sorted by name in natural order.
class TNUXCodePages : public TObject {
    DECLARE_CLASS(TNUXCodePages, TObject)
public:
    TNUXCodePages();

    Integer Count() const { return Integer(FItems.size()); }
    Cardinal CodePage(Integer AIndex) const { return FItems.at(size_t(AIndex)).second; }
    const UnicodeString& Name(Integer AIndex) const { return FItems.at(size_t(AIndex)).first; }

private:
    std::vector<std::pair<UnicodeString, Cardinal>> FItems;
};
// Created on first use (from the main thread), freed by the unit's shutdown.
TNUXCodePages* CodePages();

// --- Time and mask --------------------------------------------------------------------------

// Part bits: 0 milliseconds (Z), 1 seconds (S), 2 minutes (M), 3 hours (H),
// 4 days (D).
// What the smallest shown part does with the rest: a duration rounds it up
// (a track of 2:00.5 lasts into its third minute), a clock down (13:05:10
// is still 13:05).
enum class TNUXTimeRounding { Up, Down };

class TNUXTimeFormat {
public:
    TNUXTimeFormat() = delete;
    static UnicodeString Format(Integer AParts, std::u16string_view APartDelimiter, Double ATimeInSeconds,
                                bool ASuppressZeroValues, TNUXTimeRounding ARounding = TNUXTimeRounding::Up);
    // "letters;delimiter;flags": the part letters, the delimiter (":" when
    // missing), and "Z" among the flags for suppressed zero values.
    static UnicodeString FormatEx(std::u16string_view AFormatString, Double ATimeInSeconds,
                                  TNUXTimeRounding ARounding = TNUXTimeRounding::Up);
};

// Words separated by spaces that a text must each contain, in any order,
// each at a place of its own; upper case does not count.
class TNUXStringMask : public TObject {
    DECLARE_CLASS(TNUXStringMask, TObject)
public:
    explicit TNUXStringMask(std::u16string_view AMask);

    bool Compare(std::u16string_view AText) const;
    bool IsEmpty() const { return FIsEmpty; }

private:
    bool FIsEmpty;
    std::vector<UnicodeString> FWords;
};

} // namespace v3
