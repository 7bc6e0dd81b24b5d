/*
 * Scans playlist text without copying it: the lines and fields handed out are views into the
 * caller's text, which must outlive them. A caller walks the lines by passing the same position
 * again until the result is false. With SSE2, blocks of units are tested at once and plain code
 * takes what is left; without it, the plain code does all the work. SplitPlaylistFields reuses the
 * line reader, and ReplacePlaylistBreaks alone writes into the text.
 */
#include "Common/Common.PlaylistText.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

size_t FindPlaylistUnit(std::u16string_view AText, char16_t AUnit, size_t APosition)
{
#if defined(__SSE2__)
    const __m128i unit = _mm_set1_epi16(short(AUnit));
    auto look = [&](size_t AAt) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AText.data() + AAt));
        // Two bits a unit, which is why the bit number is halved and the shift below is twice the
        // unit count.
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(units, unit)));
    };
    for (; APosition + 8 <= AText.size(); APosition += 8)
        if (const unsigned mask = look(APosition))
            return APosition + size_t(__builtin_ctz(mask)) / 2;
    // The last eight units again, without those before the position: the
    // steps looked at them, or the search starts after them.
    if (APosition < AText.size() && AText.size() >= 8) {
        const size_t last = AText.size() - 8;
        // With 11 units and position 8, last is 3 and the shift 10 bits; a match at unit 9 then
        // leaves bit 2 lowest, giving 8 + 1.
        if (const unsigned mask = look(last) >> (2 * (APosition - last)))
            return APosition + size_t(__builtin_ctz(mask)) / 2;
        return std::u16string_view::npos;
    }
#endif
    return AText.find(AUnit, APosition);
}

bool NextPlaylistLine(std::u16string_view AText, size_t& APosition, std::u16string_view& ALine)
{
    // A break at the very end of the text starts no further empty line.
    if (APosition >= AText.size())
        return false;
    size_t end = APosition;
    while (end < AText.size() && AText[end] != u'\r' && AText[end] != u'\n')
        ++end;
    ALine = AText.substr(APosition, end - APosition);
    // At the end of the text substr gives a single unit, so a lone CR there counts as one.
    if (end < AText.size())
        end += AText.substr(end, 2) == u"\r\n" ? 2 : 1;
    APosition = end;
    return true;
}

bool NextPlaylistLine(std::u16string_view AText, size_t& APosition, std::u16string_view& ALine,
                      std::span<std::u16string_view> AFields)
{
    if (APosition >= AText.size())
        return false;
    // Each "|" in turn ends a field and the first CR or LF the line; both
    // are found 16 units at a time.
    const char16_t* const data = AText.data() + APosition;
    const size_t size = AText.size() - APosition;
    size_t end = 0;
    std::u16string_view* field = AFields.data();
    std::u16string_view* const fieldsEnd = field + AFields.size();
    const char16_t* start = data;
    // Needs a free field, so fieldsEnd is checked before each call.
    auto endField = [&](const char16_t* AAt) {
        *field++ = std::u16string_view(start, size_t(AAt - start));
        start = AAt + 1;
    };
    bool ended = false;
#if defined(__SSE2__)
    const __m128i bar = _mm_set1_epi8(char(u'|'));
    const __m128i cr = _mm_set1_epi8(char(u'\r'));
    const __m128i lf = _mm_set1_epi8(char(u'\n'));
    for (; end + 16 <= size; end += 16) {
        // The units packed into bytes with saturation: a unit outside
        // -128..127 becomes one of those ends, so a byte is "|", CR or LF
        // only where its unit is. A bit a unit.
        const __m128i units = _mm_packs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end + 8)));
        const unsigned breaks =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(units, cr), _mm_cmpeq_epi8(units, lf))));
        unsigned bars = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(units, bar)));
        // The lowest set bit less one masks the bits below it: for binary 100100 that is 100, then
        // 011, so only bars at bits 0 and 1 stay.
        if (breaks)
            bars &= (breaks & (0u - breaks)) - 1; // only those before the break
        // Once the fields are full, later bars are passed over, and what follows the last field's
        // bar is in ALine only.
        for (const char16_t* const step = data + end; bars && field != fieldsEnd; bars &= bars - 1)
            endField(step + __builtin_ctz(bars));
        if (breaks) {
            end += size_t(__builtin_ctz(breaks));
            ended = true;
            break;
        }
    }
#endif
    for (; !ended && end < size && data[end] != u'\r' && data[end] != u'\n'; ++end)
        if (data[end] == u'|' && field != fieldsEnd)
            endField(data + end);
    ALine = std::u16string_view(data, end);
    // Text after the last bar is a field as well: a|b into three fields gives a, b and an empty
    // one, which the fill below supplies.
    if (field != fieldsEnd && start < data + end)
        endField(data + end);
    std::fill(field, fieldsEnd, std::u16string_view());
    APosition += end;
    if (APosition < AText.size())
        APosition += AText.substr(APosition, 2) == u"\r\n" ? 2 : 1;
    return true;
}

void SplitPlaylistFields(std::u16string_view ALine, std::span<std::u16string_view> AFields)
{
    size_t position = 0;
    std::u16string_view line;
    // An empty line makes the reader return false with the fields untouched, so they are emptied
    // here.
    if (!NextPlaylistLine(ALine, position, line, AFields))
        std::fill(AFields.begin(), AFields.end(), std::u16string_view());
}

void ReplacePlaylistBreaks(std::span<char16_t> AText, bool ABars, char16_t AReplacement)
{
    auto replace = [&](size_t AFrom, size_t ATo) {
        for (size_t i = AFrom; i < ATo; ++i)
            if (AText[i] == u'\r' || AText[i] == u'\n' || (ABars && AText[i] == u'|'))
                AText[i] = AReplacement;
    };
    size_t i = 0;
#if defined(__SSE2__)
    // Most texts have none: 8 units are looked at a time, and only those with
    // one are walked.
    const __m128i cr = _mm_set1_epi16(short(u'\r'));
    const __m128i lf = _mm_set1_epi16(short(u'\n'));
    // Without ABars the third comparison just repeats CR.
    const __m128i bar = _mm_set1_epi16(short(ABars ? u'|' : u'\r'));
    for (; i + 8 <= AText.size(); i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(AText.data() + i));
        const __m128i found =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, cr), _mm_cmpeq_epi16(units, lf)), _mm_cmpeq_epi16(units, bar));
        if (_mm_movemask_epi8(found))
            replace(i, i + 8);
    }
#endif
    // Takes the last units, fewer than 8, or the whole text without SSE2.
    replace(i, AText.size());
}
