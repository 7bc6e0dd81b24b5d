#pragma once
// Locale-aware text comparison and case mapping in the manner of the Windows
// locale services, on ICU.
//
// Comparison follows the user's locale: lower case sorts before upper case
// (a < A < b), and equal results come only for text that is canonically
// equivalent; invisible characters such as U+200B are not ignored. Ignoring
// case compares copies upper-cased per code unit, so lengths never change
// ("straße" is not "STRASSE") and full-width letters stay distinct from ASCII.
// Every function is safe to call from several threads at once.
#include <string>

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

using LANGID = WORD;

// The locale of comparisons and linguistic casing as a BCP 47 tag ("en-US").
// It starts from LC_ALL, LC_COLLATE or LANG ("de_DE.UTF-8" gives "de-DE"; "C",
// "POSIX" and unset give "en-US"); tests pin it with SetUserLocale(u"en-US").
UnicodeString UserLocale();
void SetUserLocale(const UnicodeString& tag);

// The Windows language id of the user's interface language, from LC_ALL,
// LC_MESSAGES or LANG ("de_DE.UTF-8" gives 0x407); 0x409 when unset, "C" or
// unknown.
LANGID GetUserDefaultUILanguage();

// -1, 0 or 1, as the locale orders the two texts.
Integer LocaleCompare(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB, bool ignoreCase);
inline Integer LocaleCompare(std::u16string_view a, std::u16string_view b, bool ignoreCase)
{
    return LocaleCompare(a.data(), a.size(), b.data(), b.size(), ignoreCase);
}

// A key whose byte order (std::string's compare) is LocaleCompare's order of
// the texts: made once per item, it spares a collation per comparison.
std::string LocaleSortKey(std::u16string_view text, bool ignoreCase);

// Natural order: runs of decimal digits compare by value at any length
// ("file2" before "file10"), every other char on its own in the locale's
// order; -1, 0 or 1. The system's StrCmpLogicalW ignores case, which is the
// default here.
Integer StrCmpLogicalW(std::u16string_view s1, std::u16string_view s2, bool ignoreCase = true);

// The run-time's locale-aware names.
inline Integer AnsiCompareStr(std::u16string_view a, std::u16string_view b) { return LocaleCompare(a, b, false); }
inline Integer AnsiCompareText(std::u16string_view a, std::u16string_view b) { return LocaleCompare(a, b, true); }
inline bool AnsiSameText(std::u16string_view a, std::u16string_view b) { return LocaleCompare(a, b, true) == 0; }

// Simple case mapping per code unit; lengths are kept and surrogates are left
// unchanged.
char16_t CharUpper(char16_t c);
char16_t CharLower(char16_t c);
void CharUpperBuff(char16_t* text, size_t length);
void CharLowerBuff(char16_t* text, size_t length);
UnicodeString AnsiUpperCase(std::u16string_view s);
UnicodeString AnsiLowerCase(std::u16string_view s);

// Casing with the user locale's linguistic rules (the Turkic dotted and dotless
// i in "tr" and "az"), otherwise as AnsiUpperCase; lengths are kept.
UnicodeString LinguisticUpperCase(std::u16string_view s);
UnicodeString LinguisticLowerCase(std::u16string_view s);
