#pragma once
// TEncoding: text encodings in the manner of the class library.
//
// The standard encodings (ANSI, ASCII, UTF8, Unicode, BigEndianUnicode,
// Default) are shared instances that live as long as the process: never free
// them. GetEncoding makes a new instance that belongs to the caller.
#include <memory>

#include "platform/rtl/System.h"

using TByteView = std::basic_string_view<Byte>;

inline constexpr const char16_t* SNoMappingForUnicodeCharacter =
    u"No mapping for the Unicode character exists in the target multi-byte code page.";
inline constexpr const char16_t* SInvalidCodePage = u"Invalid code page";

class TEncoding {
public:
    virtual ~TEncoding() = default;

    virtual Integer GetByteCount(std::u16string_view chars) const = 0;
    virtual TBytes GetBytes(std::u16string_view chars) const = 0;
    virtual Integer GetCharCount(TByteView bytes) const = 0;
    virtual UnicodeString GetString(TByteView bytes) const = 0;
    // The byte-order signature written before text in this encoding.
    virtual TBytes GetPreamble() const = 0;
    virtual Cardinal CodePage() const = 0;

    // The system's ANSI code page (DefaultSystemCodePage, CodePages.h); after
    // SetDefaultSystemCodePage it answers the new page.
    static TEncoding* ANSI();
    static TEncoding* ASCII();
    static TEncoding* UTF8(); // raises EEncodingError on invalid UTF-8 in GetString
    static TEncoding* Unicode(); // UTF-16 little-endian
    static TEncoding* BigEndianUnicode();
    static TEncoding* Default(); // ANSI
    // 1200 and 1201 give UTF-16, 65001 UTF-8, other supported pages an ANSI
    // encoding of that page; an unsupported page raises EEncodingError.
    static std::unique_ptr<TEncoding> GetEncoding(Cardinal codePage);
    static bool IsStandardEncoding(const TEncoding* encoding);

    // With `encoding` nullptr: recognises the UTF-8 (EF BB BF), UTF-16LE (FF FE)
    // and UTF-16BE (FE FF) signatures at the start of `buffer`, sets `encoding`
    // to the matching standard encoding, or to `defaultEncoding` (Default when
    // nullptr) without a signature, and returns the signature's length (0 when
    // none). With an encoding given: the length of its preamble when the buffer
    // starts with it, else 0.
    static Integer GetBufferEncoding(TByteView buffer, TEncoding*& encoding, TEncoding* defaultEncoding = nullptr);
};

// An ANSI code page, converted as CodePages.h does; never raises on input.
class TMBCSEncoding : public TEncoding {
public:
    explicit TMBCSEncoding(Cardinal codePage); // raises EEncodingError for an unsupported page
    Integer GetByteCount(std::u16string_view chars) const override;
    TBytes GetBytes(std::u16string_view chars) const override;
    Integer GetCharCount(TByteView bytes) const override;
    UnicodeString GetString(TByteView bytes) const override;
    TBytes GetPreamble() const override { return {}; }
    Cardinal CodePage() const override { return FCodePage; }

private:
    Cardinal FCodePage;
};

// UTF-8 with its signature. Decoding invalid input: GetCharCount answers 0 and
// GetString raises EEncodingError; lone surrogates encode as U+FFFD.
class TUTF8Encoding : public TEncoding {
public:
    Integer GetByteCount(std::u16string_view chars) const override;
    TBytes GetBytes(std::u16string_view chars) const override;
    Integer GetCharCount(TByteView bytes) const override;
    UnicodeString GetString(TByteView bytes) const override;
    TBytes GetPreamble() const override { return {0xEF, 0xBB, 0xBF}; }
    Cardinal CodePage() const override { return 65001; }
};

// UTF-16 little-endian; an odd last byte is ignored when decoding.
class TUnicodeEncoding : public TEncoding {
public:
    Integer GetByteCount(std::u16string_view chars) const override { return Integer(chars.size() * 2); }
    TBytes GetBytes(std::u16string_view chars) const override;
    Integer GetCharCount(TByteView bytes) const override { return Integer(bytes.size() / 2); }
    UnicodeString GetString(TByteView bytes) const override;
    TBytes GetPreamble() const override { return {0xFF, 0xFE}; }
    Cardinal CodePage() const override { return 1200; }
};

// UTF-16 big-endian.
class TBigEndianUnicodeEncoding : public TUnicodeEncoding {
public:
    TBytes GetBytes(std::u16string_view chars) const override;
    UnicodeString GetString(TByteView bytes) const override;
    TBytes GetPreamble() const override { return {0xFE, 0xFF}; }
    Cardinal CodePage() const override { return 1201; }
};
