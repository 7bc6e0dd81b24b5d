/*
 * Converts between UTF-16 strings and bytes for each encoding class: the code-page class delegates
 * to the CodePages functions, UTF-8 decoding runs through a strict local decoder, and both UTF-16
 * classes share one pair of byte-order helpers. The static accessors create their instance on
 * first use and keep it; the ANSI ones sit in a mutex-guarded map keyed by code page.
 * IsStandardEncoding and GetBufferEncoding work with those same shared instances, whereas
 * GetEncoding builds a new one on each call.
 */
#include "platform/os/Encoding.h"

#include <map>
#include <mutex>

#include "platform/os/CodePages.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Reinterprets without copying, so the result is valid only while the bytes behind the view live.
std::string_view AsChars(TByteView bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TBytes ToBytes(std::string_view chars)
{
    return {reinterpret_cast<const Byte*>(chars.data()), chars.size()};
}

// Strict UTF-8: overlong forms, surrogates, values past U+10FFFF and cut-off
// sequences are errors. Counts the UTF-16 code units into `count` and, when
// `out` is given, stores them. False on the first error.
bool DecodeUtf8(TByteView bytes, size_t& count, char16_t* out)
{
    count = 0;
    const Byte* p = bytes.data();
    const Byte* end = p + bytes.size();
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            if (out)
                out[count] = char16_t(c);
            ++count;
            ++p;
            continue;
        }
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        // No extra bytes at this point means a stray continuation byte, 0x80..0xBF. The length
        // test keeps the loop below from reading past the end.
        if (extra == 0 || c > 0xF4 || end - p <= extra)
            return false;
        // The mask keeps the payload bits of the lead byte: E2 has two extra bytes, so 0x0F leaves
        // 2, and E2 82 AC comes out as 0x20AC.
        char32_t cp = c & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // The minimum for the length exposes overlong forms: C0 80 decodes to 0, below the 0x80
        // that two bytes must reach.
        if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        p += extra + 1;
        if (cp >= 0x10000) {
            if (out) {
                // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
                out[count] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
                out[count + 1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            }
            count += 2;
        } else {
            if (out)
                out[count] = char16_t(cp);
            ++count;
        }
    }
    return true;
}

TBytes Utf16Bytes(std::u16string_view chars, bool bigEndian)
{
    TBytes bytes(chars.size() * 2, 0);
    for (size_t i = 0; i < chars.size(); ++i) {
        // U+20AC has low byte AC and high byte 20, so it is stored as AC 20 in little-endian and
        // 20 AC in big-endian order.
        Byte low = Byte(chars[i]), high = Byte(chars[i] >> 8);
        bytes[2 * i] = bigEndian ? high : low;
        bytes[2 * i + 1] = bigEndian ? low : high;
    }
    return bytes;
}

UnicodeString Utf16String(TByteView bytes, bool bigEndian)
{
    UnicodeString text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        Byte first = bytes[2 * i], second = bytes[2 * i + 1];
        text[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return text;
}

// The shared ANSI instances, one per code page that DefaultSystemCodePage has
// named; they stay valid after the page changes.
struct TAnsiInstances {
    // Guards ByCodePage, which ANSI may extend while another thread searches it.
    std::mutex Lock;
    std::map<Cardinal, TEncoding*> ByCodePage;
};

TAnsiInstances& AnsiInstances()
{
    // Never destroyed, so the instances can still be used while static objects are torn down at
    // exit.
    static auto* instances = new TAnsiInstances; // lives as long as the process
    return *instances;
}

} // namespace

TEncoding* TEncoding::ANSI()
{
    TAnsiInstances& instances = AnsiInstances();
    Cardinal codePage = DefaultSystemCodePage();
    std::lock_guard lock(instances.Lock);
    // A page asked for the first time gets a null entry here, and the reference lets the new
    // instance go straight into the map.
    TEncoding*& encoding = instances.ByCodePage[codePage];
    if (!encoding)
        encoding = new TMBCSEncoding(codePage);
    return encoding;
}

TEncoding* TEncoding::ASCII()
{
    static TEncoding* const encoding = new TMBCSEncoding(20127);
    return encoding;
}

TEncoding* TEncoding::UTF8()
{
    static TEncoding* const encoding = new TUTF8Encoding();
    return encoding;
}

TEncoding* TEncoding::Unicode()
{
    static TEncoding* const encoding = new TUnicodeEncoding();
    return encoding;
}

TEncoding* TEncoding::BigEndianUnicode()
{
    static TEncoding* const encoding = new TBigEndianUnicodeEncoding();
    return encoding;
}

TEncoding* TEncoding::Default()
{
    return ANSI();
}

std::unique_ptr<TEncoding> TEncoding::GetEncoding(Cardinal codePage)
{
    switch (codePage) {
    case 1200:
        return std::make_unique<TUnicodeEncoding>();
    case 1201:
        return std::make_unique<TBigEndianUnicodeEncoding>();
    case CP_UTF8:
        return std::make_unique<TUTF8Encoding>();
    default:
        return std::make_unique<TMBCSEncoding>(codePage);
    }
}

// Compares addresses, not code pages: an instance from GetEncoding is not standard even when its
// page matches a shared one.
bool TEncoding::IsStandardEncoding(const TEncoding* encoding)
{
    if (!encoding)
        return false;
    if (encoding == ASCII() || encoding == UTF8() || encoding == Unicode() || encoding == BigEndianUnicode())
        return true;
    TAnsiInstances& instances = AnsiInstances();
    std::lock_guard lock(instances.Lock);
    // Earlier default pages count too, since their instances stay in the map.
    for (const auto& [codePage, ansi] : instances.ByCodePage)
        if (ansi == encoding)
            return true;
    return false;
}

Integer TEncoding::GetBufferEncoding(TByteView buffer, TEncoding*& encoding, TEncoding* defaultEncoding)
{
    // A buffer shorter than the signature just compares unequal, as substr clamps the length.
    auto startsWith = [&](const TBytes& preamble) {
        return !preamble.empty() && buffer.substr(0, preamble.size()) == preamble;
    };
    if (encoding) {
        TBytes preamble = encoding->GetPreamble();
        return startsWith(preamble) ? Integer(preamble.size()) : 0;
    }
    for (TEncoding* standard : {UTF8(), Unicode(), BigEndianUnicode()}) {
        TBytes preamble = standard->GetPreamble();
        if (startsWith(preamble)) {
            encoding = standard;
            return Integer(preamble.size());
        }
    }
    encoding = defaultEncoding ? defaultEncoding : Default();
    return 0;
}

// CP_ACP is resolved once here, so the instance keeps its page when the system default changes
// later.
TMBCSEncoding::TMBCSEncoding(Cardinal codePage) : FCodePage(codePage == CP_ACP ? DefaultSystemCodePage() : codePage)
{
    if (!IsValidCodePage(FCodePage))
        throw EEncodingError(SInvalidCodePage);
}

// Converts the whole text just to measure it, so calling this before GetBytes does the work twice.
Integer TMBCSEncoding::GetByteCount(std::u16string_view chars) const
{
    return Integer(UnicodeToAnsi(chars, FCodePage).size());
}

TBytes TMBCSEncoding::GetBytes(std::u16string_view chars) const
{
    return ToBytes(UnicodeToAnsi(chars, FCodePage));
}

Integer TMBCSEncoding::GetCharCount(TByteView bytes) const
{
    return Integer(AnsiToUnicode(AsChars(bytes), FCodePage).size());
}

UnicodeString TMBCSEncoding::GetString(TByteView bytes) const
{
    return AnsiToUnicode(AsChars(bytes), FCodePage);
}

// Counts without converting, and must agree with the length of what GetBytes produces.
Integer TUTF8Encoding::GetByteCount(std::u16string_view chars) const
{
    size_t count = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        char16_t c = chars[i];
        if (c < 0x80)
            count += 1;
        else if (c < 0x800)
            count += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < chars.size() && chars[i + 1] >= 0xDC00 && chars[i + 1] <= 0xDFFF) {
            // A valid pair is one code point of four bytes; the extra step skips its low half.
            count += 4;
            ++i;
        } else
            count += 3; // lone surrogates become U+FFFD
    }
    return Integer(count);
}

TBytes TUTF8Encoding::GetBytes(std::u16string_view chars) const
{
    return ToBytes(StringToUtf8(chars));
}

Integer TUTF8Encoding::GetCharCount(TByteView bytes) const
{
    size_t count = 0;
    return DecodeUtf8(bytes, count, nullptr) ? Integer(count) : 0;
}

UnicodeString TUTF8Encoding::GetString(TByteView bytes) const
{
    size_t count = 0;
    // The first pass validates and measures, so that the string is allocated at its exact size and
    // the second pass can neither fail nor overrun it.
    if (!DecodeUtf8(bytes, count, nullptr))
        throw EEncodingError(SNoMappingForUnicodeCharacter);
    UnicodeString text(count, u'\0');
    DecodeUtf8(bytes, count, text.data());
    return text;
}

TBytes TUnicodeEncoding::GetBytes(std::u16string_view chars) const
{
    return Utf16Bytes(chars, false);
}

UnicodeString TUnicodeEncoding::GetString(TByteView bytes) const
{
    return Utf16String(bytes, false);
}

TBytes TBigEndianUnicodeEncoding::GetBytes(std::u16string_view chars) const
{
    return Utf16Bytes(chars, true);
}

UnicodeString TBigEndianUnicodeEncoding::GetString(TByteView bytes) const
{
    return Utf16String(bytes, true);
}
