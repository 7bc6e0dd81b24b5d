/*
 * Converts between UTF-16 and UTF-8, one UTF-16 unit at a time when encoding: each half of a
 * surrogate pair becomes its own three bytes. Decoding takes that form back unit by unit and also
 * accepts four-byte sequences, which it turns into a pair. Runs of ASCII go 16 at a time where
 * SSE2 is available, and scalar loops do the rest.
 */
#include "Common/Common.UTF8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

// The length of the sequence that `lead` starts, 0 when the bytes behind it
// do not complete one. Leads are told apart by bit 5 alone (as the files of
// older versions were written), except the four-byte leads F0..F7.
size_t SequenceLength(const Byte* p, size_t left)
{
    Byte lead = p[0];
    if (lead < 0x80)
        return 1;
    // Tested before bit 5, which F0..F7 have set too; otherwise they would be taken for three-byte
    // leads.
    if ((lead & 0xF8) == 0xF0) {
        if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3]))
            return 0;
        Cardinal code = Cardinal(lead & 0x07) << 18 | Cardinal(p[1] & 0x3F) << 12 | Cardinal(p[2] & 0x3F) << 6 |
                        (p[3] & 0x3F);
        // Smaller codes do not need four bytes (F0 80 80 80 would be 0), and larger ones do not
        // fit a surrogate pair.
        return code >= 0x10000 && code <= 0x10FFFF ? 4 : 0;
    }
    if (lead & 0x20)
        return left >= 3 && IsContinuation(p[1]) && IsContinuation(p[2]) ? 3 : 0;
    return left >= 2 && IsContinuation(p[1]) ? 2 : 0;
}

// Writes the units of one sequence; answers the position behind them.
char16_t* PutSequence(char16_t* out, const Byte* p, size_t length)
{
    // The length must be a non-zero answer of SequenceLength for the same bytes, since nothing is
    // checked again here.
    switch (length) {
    case 1:
        *out++ = p[0];
        break;
    case 2:
        *out++ = char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F));
        break;
    case 3:
        *out++ = char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
        break;
    default: {
        // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its low ten bits 0x200
        // give DE00.
        Cardinal code = (Cardinal(p[0] & 0x07) << 18 | Cardinal(p[1] & 0x3F) << 12 | Cardinal(p[2] & 0x3F) << 6 |
                         (p[3] & 0x3F)) -
                        0x10000;
        *out++ = char16_t(0xD800 | code >> 10);
        *out++ = char16_t(0xDC00 | (code & 0x3FF));
    }
    }
    return out;
}

} // namespace

size_t ASCIIPrefixLength(std::u16string_view text)
{
    size_t i = 0;
#if defined(__SSE2__)
    // The mask covers the bits that a unit below 0x80 has clear.
    const __m128i high = _mm_set1_epi16(short(0xFF80));
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 8));
        const __m128i above = _mm_and_si128(_mm_or_si128(a, b), high);
        // 0xFFFF means that all eight lanes are zero, so all 16 units are ASCII. Otherwise the
        // scalar loop below finds the exact place within the block.
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF)
            break;
    }
#endif
    while (i < text.size() && text[i] < 0x80)
        ++i;
    return i;
}

// Needs units below 0x80 only, and room for text.size() bytes at out. Other units would come out
// differently in the two loops: packing saturates, the cast truncates.
void NarrowASCII(std::u16string_view text, char* out)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Units below 0x80 pack into their own bytes.
    for (; i + 16 <= text.size(); i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + 8))));
#endif
    for (; i < text.size(); ++i)
        out[i] = char(text[i]);
}

AnsiString EncodeUTF8(std::u16string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            // A run of ASCII goes in one step.
            const size_t run = ASCIIPrefixLength(text.substr(i));
            const size_t at = result.size();
            result.resize(at + run);
            NarrowASCII(text.substr(i, run), result.data() + at);
            // The loop's own ++i adds the last step. The run is at least 1, because c itself is
            // ASCII, so this cannot wrap.
            i += run - 1;
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9.
            result.push_back(char(0xC0 | c >> 6));
            result.push_back(char(0x80 | (c & 0x3F)));
        } else {
            // Surrogates come here as well: D83D becomes ED A0 BD.
            result.push_back(char(0xE0 | c >> 12));
            result.push_back(char(0x80 | (c >> 6 & 0x3F)));
            result.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

UnicodeString DecodeUTF8(std::string_view bytes, bool replaceMalformed)
{
    // No sequence gives more units than it has bytes.
    UnicodeString result(bytes.size(), u'\0');
    char16_t* out = result.data();
    const auto* p = reinterpret_cast<const Byte*>(bytes.data());
    for (size_t i = 0, n = bytes.size(); i < n;) {
#if defined(__SSE2__)
        // ASCII 16 bytes at a time; the units written never pass the bytes read.
        if (i + 16 <= n) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // The mask collects the top bit of each byte; 0 means that the whole block is ASCII.
            if (_mm_movemask_epi8(chunk) == 0) {
                const __m128i zero = _mm_setzero_si128();
                // Interleaving with zero bytes widens each byte to a little-endian unit, the low
                // half first.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chunk, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(chunk, zero));
                out += 16;
                i += 16;
                continue;
            }
        }
#endif
        if (p[i] < 0x80) {
            *out++ = p[i++];
            continue;
        }
        size_t length = SequenceLength(p + i, n - i);
        if (length == 0) {
            // Without replacement, one malformed sequence empties the whole result.
            if (!replaceMalformed)
                return {};
            *out++ = u'\uFFFD';
            // Only the lead is skipped, so the bytes behind it get their own chance: C3 41 gives
            // U+FFFD and then "A".
            ++i;
            continue;
        }
        out = PutSequence(out, p + i, length);
        i += length;
    }
    // Multi-byte sequences yield fewer units than bytes, so the unused tail is cut off.
    result.resize(size_t(out - result.data()));
    return result;
}
