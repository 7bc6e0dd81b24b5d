#pragma once
// Transcoders between bytes and text and between scripts: hexadecimal (binary
// values in INI files, digests), Base64, punycode for internationalised host
// names, and a Russian-Latin transliteration with its reverse.
//
// Decoders take outside data: bad input is reported by their result and
// leaves the target stream as it was.
#include "platform/classes/Stream.h"
#include "platform/rtl/System.h"

class TNUXHexcode {
public:
    TNUXHexcode() = delete;
    // Two upper-case digits per byte, high nibble first.
    static UnicodeString Encode(const void* buffer, NativeInt length);
    static void Encode(Byte value, char16_t& c1, char16_t& c2);
    // The whole stream from position 0, which ends at the end; a short read
    // raises EReadError.
    static UnicodeString Encode(TStream* stream);
    // The UTF-8 bytes of `s`.
    static UnicodeString EncodeString(std::u16string_view s);
    // The file's bytes; a file that cannot be opened raises EFOpenError.
    static UnicodeString EncodeFile(const UnicodeString& fileName);

    // Digits 0-9, A-F and a-f.
    static bool Decode(char16_t c1, char16_t c2, Byte& value);
    static Byte Decode(char16_t c1, char16_t c2); // 0 when invalid
    // Writes the bytes at the stream's position, which ends behind them.
    // False, and the stream untouched, for a nil stream, an empty or
    // odd-length text or any invalid digit. A failed write raises EWriteError.
    static bool Decode(std::u16string_view code, TStream* stream);
    // The decoded bytes read as UTF-8; "" for invalid digits.
    static UnicodeString DecodeString(std::u16string_view code);
};

// Base64 with the standard alphabet and "=" padding, without line breaks.
class TNUXMimecode {
public:
    TNUXMimecode() = delete;
    // Writes at the stream's position; the number of chars written (0 for a
    // size below 1).
    static NativeInt Encode(const void* source, NativeInt size, TStream* stream);
    // A new memory stream holding the text, positioned at 0; the caller owns it.
    static TMemoryStream* Encode(const void* source, NativeInt size);
    static UnicodeString EncodeBytes(const TBytes& bytes);
    // The bytes of `s`; of a UTF-16 text its code units, two bytes each.
    static NativeInt EncodeString(const RawByteString& s, TStream* stream);
    static NativeInt EncodeString(std::u16string_view s, TStream* stream);

    // Writes at the stream's position and returns the number of bytes, or -1
    // (writing nothing) when a byte is neither of the alphabet nor "="; line
    // breaks and spaces are not accepted. One "=" or a final "==" is padding;
    // any other "=" counts as the digit 0, and a lone char after the last
    // group of four gives no byte.
    static NativeInt Decode(const void* source, NativeInt size, TStream* stream);
    // Decodes at the stream's position; on success the stream ends behind
    // the bytes and is positioned at 0.
    static bool Decode(const RawByteString& s, TStream* stream);
    // Empty for invalid text. The UTF-16 form goes through the default code page.
    static TBytes DecodeBytes(std::u16string_view s);
    static TBytes DecodeBytes(const RawByteString& s);
};

enum TNUXPunycodeStatus { apcOK, apcErrorBadInput, apcErrorInsufficientBuffer, apcErrorOverflow };

inline constexpr const char16_t* SPunycodeEncodeError = u"Cannot encode \"%s\" as punycode";

// Punycode with the parameters of internationalised domain names. Surrogate
// pairs stand for their code points, so labels outside the Basic Multilingual
// Plane come out as other implementations write them.
class TNUXPunycode {
public:
    TNUXPunycode() = delete;
    // The core: `outputLength` holds the capacity of `output` and receives
    // the chars written; with a nil output only the length is counted.
    static TNUXPunycodeStatus Encode(const char16_t* input, Integer length, char16_t* output, Integer& outputLength);
    static TNUXPunycodeStatus Decode(const char16_t* input, Integer length, char16_t* output, Integer& outputLength);

    // True when `s` needs punycode (a char at or above 128), with `a` its
    // punycode form; False with `a` the text in the system code page. A text
    // that cannot be encoded raises EConvertError, so no mangled form is ever
    // taken for it.
    static bool Encode(const UnicodeString& s, AnsiString& a);
    static AnsiString Encode(const UnicodeString& s);
    // The decoded text when decoding succeeds and changes the length, else
    // `s` unchanged.
    static UnicodeString Decode(const AnsiString& s);

    // Label by label between "." (a leading empty label disappears): labels
    // that need punycode become "xn--" and their punycode form.
    static AnsiString EncodeDomain(const UnicodeString& s);
    // Labels starting with "xn--" (in any case) are decoded.
    static UnicodeString DecodeDomain(const AnsiString& s);
};

// Russian letters to Latin letters and back.
class TNUXTranslit {
public:
    TNUXTranslit() = delete;
    static UnicodeString Encode(std::u16string_view s);
    // Longest Latin match first (3, 2, then 1 chars), ignoring case; the
    // first entry of the table wins ("e" is е, "'" is ь).
    static UnicodeString Decode(std::u16string_view s);
};
