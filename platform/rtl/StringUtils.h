#pragma once
// String routines of the Delphi run-time. Positions are 1-based as there.
// Case-insensitive forms here fold ASCII letters only; the locale's case
// mapping and comparison are in platform/os/Locale.h.
#include <string_view>
#include <vector>

#include "platform/rtl/Set.h"
#include "platform/rtl/System.h"

inline char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; }
inline char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }

UnicodeString UpperCase(std::u16string_view s);
UnicodeString LowerCase(std::u16string_view s);

// Remove characters up to and including the blank (control characters too).
UnicodeString Trim(std::u16string_view s);
UnicodeString TrimLeft(std::u16string_view s);
UnicodeString TrimRight(std::u16string_view s);

// Ordinal comparison; < 0, 0 or > 0.
Integer CompareStr(std::u16string_view a, std::u16string_view b);
// ASCII letters compare as upper case.
Integer CompareText(std::u16string_view a, std::u16string_view b);
bool SameStr(std::u16string_view a, std::u16string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);
// The same for byte texts.
bool SameAsciiText(std::string_view a, std::string_view b);

// Position of `sub` in `s` from `offset` on, or 0; an empty `sub` is never found.
Integer Pos(std::u16string_view sub, std::u16string_view s, Integer offset = 1);
// At most `count` characters from `index`; an index below 1 counts as 1.
UnicodeString Copy(std::u16string_view s, Integer index, Integer count);
// Removes up to `count` characters from `index`; out of range does nothing.
void Delete(UnicodeString& s, Integer index, Integer count);
// Inserts `sub` before `index`, clamped to the start or end of `s`.
void Insert(std::u16string_view sub, UnicodeString& s, Integer index);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
// rfIgnoreCase folds ASCII letters.
UnicodeString StringReplace(std::u16string_view s, std::u16string_view oldPattern, std::u16string_view newPattern,
                            TReplaceFlags flags);

UnicodeString StringOfChar(char16_t c, Integer count);

// 'it''s' style quoting, and its reverse: text that is not a complete quoted
// string comes back unchanged.
UnicodeString QuotedStr(std::u16string_view s);
UnicodeString AnsiQuotedStr(std::u16string_view s, char16_t quote);
UnicodeString AnsiDequotedStr(std::u16string_view s, char16_t quote);

// Whether s[index] is one of `delimiters`.
bool IsDelimiter(std::u16string_view delimiters, std::u16string_view s, Integer index);
// Position of the last character of `s` that is one of `delimiters`, or 0.
Integer LastDelimiter(std::u16string_view delimiters, std::u16string_view s);

bool StartsStr(std::u16string_view subText, std::u16string_view text);
bool EndsStr(std::u16string_view subText, std::u16string_view text);
bool StartsText(std::u16string_view subText, std::u16string_view text);
bool EndsText(std::u16string_view subText, std::u16string_view text);
bool ContainsStr(std::u16string_view text, std::u16string_view subText);
bool ContainsText(std::u16string_view text, std::u16string_view subText);

// Parts between the delimiter characters, empty ones included; "" gives none.
std::vector<UnicodeString> SplitString(std::u16string_view s, std::u16string_view delimiters);

// A Pascal identifier of ASCII letters, digits and "_"; with allowDots, dotted
// names of such identifiers.
bool IsValidIdent(std::u16string_view ident, bool allowDots = false);
