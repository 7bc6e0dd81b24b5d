#pragma once
// Windows code pages: conversion between UTF-16 and 8-bit text, in the manner
// of MultiByteToWideChar and WideCharToMultiByte without flags.
//
// Supported: the single-byte pages 874 and 1250 to 1258 (own tables), 20127
// (ASCII), 28591 (Latin-1), the double-byte pages 932, 936, 949 and 950
// (through iconv), and 65001 (UTF-8). Code page 0 (CP_ACP) stands for
// DefaultSystemCodePage().
#include <vector>

#include "platform/rtl/System.h"

inline constexpr Cardinal CP_ACP = 0;
inline constexpr Cardinal CP_UTF8 = 65001;

// The ANSI code page of the system (GetACP): 1252 unless a program or test sets
// another supported page; 0 restores 1252.
Cardinal DefaultSystemCodePage();
void SetDefaultSystemCodePage(Cardinal codePage);

bool IsValidCodePage(Cardinal codePage);
// The supported pages in ascending order (the installed pages of the system).
std::vector<Cardinal> EnumSystemCodePages();
// The display name of a page, "1252 (ANSI - Latin I)"; False when unsupported.
bool GetCodePageName(Cardinal codePage, UnicodeString& name);
// Bytes per character at most: 1, 2 for the double-byte pages, 4 for UTF-8.
Integer CodePageMaxCharSize(Cardinal codePage);

// Bytes that a page leaves undefined decode to U+FFFD, except in 0x80..0x9F,
// where they decode to the C1 control of the same value; invalid UTF-8 and
// double-byte sequences decode to U+FFFD. An unsupported page gives "".
UnicodeString AnsiToUnicode(std::string_view bytes, Cardinal codePage = CP_ACP);
// Characters that the page cannot represent become "?" (one per character,
// a surrogate pair counting as one). An unsupported page gives "".
std::string UnicodeToAnsi(std::u16string_view text, Cardinal codePage = CP_ACP);
// The text in the page when every character comes back from its bytes
// (AnsiToUnicode of them is the text again); False, with bytes unspecified,
// when one does not.
bool UnicodeToAnsiExactly(std::u16string_view text, Cardinal codePage, std::string& bytes);
