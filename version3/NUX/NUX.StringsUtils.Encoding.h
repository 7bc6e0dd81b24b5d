#pragma once
// ORVO3SE's CRC-32 and ELF hash (the shared ones), hexadecimal text, Base64
// and Punycode host names.
#include <string_view>

#include "Common/Common.Hashes.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/System.h"

namespace v3 {

// ATable nil: the built-in table (MSB first, 04C11DB7, no inversion).
Cardinal UpdateCrc32(const void* AData, Integer ACount, Cardinal ACrc, const Cardinal* ATable = nullptr);
// From 0, over the stream from its position to its end.
Cardinal Crc32OfStream(TStream* AStream, const Cardinal* ATable = nullptr);

using ::ElfHash;

class TNUXHexcode {
public:
    TNUXHexcode() = delete;
    // Two hexadecimal digits, the first one high.
    static bool Decode(char16_t AHi, char16_t ALo, Byte& AByte);
    // Writes the bytes at the stream's position; false for no stream, an empty
    // or odd text, and on a bad pair, which leaves the stream cut at the old
    // position.
    static bool DecodeString(std::u16string_view AText, TStream* AStream);
    // Upper case, two digits a byte, high nibble first.
    static UnicodeString Encode(const void* ABuffer, Integer ACount);
    // The whole stream, from its start.
    static UnicodeString Encode(TStream* AStream);
};

// Base64 with the RFC 4648 alphabet and "=" padding.
class TNUXMimicode {
public:
    TNUXMimicode() = delete;
    // Any char outside the alphabet fails the whole text; the stream is sized
    // to the bytes and rewound.
    static bool Decode(std::u16string_view AText, TMemoryStream* AMemoryStream);
    // A new stream, rewound; the caller frees it.
    static TMemoryStream* Encode(const void* ABuffer, Integer ACount);
};

// Host names whose labels are Punycode ("xn--"); code points of 16 bits.
class TNUXPunycode {
public:
    TNUXPunycode() = delete;
    static UnicodeString DecodeDomain(std::string_view AText);
    static AnsiString EncodeDomain(std::u16string_view AText);
};

} // namespace v3
