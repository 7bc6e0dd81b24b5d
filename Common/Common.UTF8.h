#pragma once
// The system's own UTF-8 coder, which files of both generations are written
// and read with.
#include <string_view>

#include "platform/rtl/System.h"

// Every UTF-16 code unit on its own, one to three bytes (surrogate halves as
// three bytes each): what the readers of older files know.
AnsiString EncodeUTF8(std::u16string_view text);

// The length of the run of ASCII units (below 0x80) that starts the text,
// found 16 units at a time.
size_t ASCIIPrefixLength(std::u16string_view text);
// Units that are all ASCII, one byte each, into `out` (room for all).
void NarrowASCII(std::u16string_view text, char* out);

// One- to four-byte sequences (four-byte ones become surrogate pairs,
// separately encoded halves are accepted too). Malformed input gives "", or
// with `replaceMalformed` U+FFFD for each byte that starts no sequence.
UnicodeString DecodeUTF8(std::string_view bytes, bool replaceMalformed = false);
