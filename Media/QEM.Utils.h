#pragma once
// Text utilities of the tag library: repair of single-byte text stored in
// another code page.
#include <string_view>

#include "platform/rtl/System.h"

class TQEMCodePageValidator {
public:
    TQEMCodePageValidator() = delete;
    // Each byte widened to the character of the same number, then repaired.
    static UnicodeString Validate(std::string_view S);
    // Word by word: in a Cyrillic environment words of Windows-1251 letters
    // become Cyrillic, elsewhere words are decoded through the ANSI code page.
    static UnicodeString Validate(const UnicodeString& S);
    static bool IsASCII16(const char16_t* P, Integer Count);
    // The default code page is 1251, or the user's language is Russian or
    // Ukrainian (LC_ALL, LC_MESSAGES, LANG).
    static bool IsCyrillicEnvironment();
};

// Moves guest-artist credits ("feat." and the like) out of a title into the
// artist list.
class TQEMMetaDataResolver {
public:
    TQEMMetaDataResolver() = delete;
    // AArtists may hold several artists separated by ";"; it comes back as
    // the full list, without duplicates (ignoring case).
    static void Process(UnicodeString& ATitle, UnicodeString& AArtists);
};
