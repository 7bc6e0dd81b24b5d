// The text form: escaping, the tolerant byte-level reader and the writer.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "NUX/Base/NUX.Parsers.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/CodePages.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/StringUtils.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

IMPLEMENT_CLASS(TNUXXMLBuilder)
IMPLEMENT_CLASS(TNUXTextXMLBuilder)
IMPLEMENT_CLASS(TNUXTextXMLParser)

namespace {

// --- Escapes ---

struct TEntity {
    char16_t Char;
    std::u16string_view Name;
};
constexpr TEntity Entities[] = {{u'&', u"amp"}, {u'>', u"gt"}, {u'<', u"lt"}, {u'"', u"quot"}, {u'\'', u"apos"}};

inline const TEntity* EntityOf(char16_t c)
{
    switch (c) {
    case u'&': return &Entities[0];
    case u'>': return &Entities[1];
    case u'<': return &Entities[2];
    case u'"': return &Entities[3];
    case u'\'': return &Entities[4];
    default: return nullptr;
    }
}

// Hands the runs of plain chars and the entity names of `s` to the sink.
template <class TSink>
void Escape(std::u16string_view s, TSink& sink)
{
    size_t run = 0;
    for (size_t i = 0; i < s.size(); ++i)
        if (const TEntity* entity = EntityOf(s[i])) {
            sink.Chars(s.substr(run, i - run));
            sink.Entity(entity->Name);
            run = i + 1;
        }
    sink.Chars(s.substr(run));
}

struct TWideSink {
    UnicodeString& Out;
    void Chars(std::u16string_view s) { Out.append(s); }
    void Entity(std::u16string_view name)
    {
        Out += u'&';
        Out.append(name);
        Out += u';';
    }
};

void AppendUtf8(std::string& out, std::u16string_view s)
{
    size_t start = out.size();
    out.resize(start + s.size() * 3);
    char* p = out.data() + start;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
            else
                c = 0xFFFD;
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | c >> 6);
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | c >> 12);
            *p++ = char(0x80 | (c >> 6 & 0x3F));
        } else {
            *p++ = char(0xF0 | c >> 18);
            *p++ = char(0x80 | (c >> 12 & 0x3F));
            *p++ = char(0x80 | (c >> 6 & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    }
    out.resize(size_t(p - out.data()));
}

struct TUtf8Sink {
    std::string& Out;
    void Chars(std::u16string_view s) { AppendUtf8(Out, s); }
    void Entity(std::u16string_view name)
    {
        Out += '&';
        for (char16_t c : name)
            Out += char(c);
        Out += ';';
    }
};

bool StartsWith(const char16_t* p, const char16_t* end, std::u16string_view marker)
{
    return size_t(end - p) >= marker.size() && std::u16string_view(p, marker.size()) == marker;
}

constexpr std::u16string_view CDataOpen = u"<![CDATA[";
constexpr std::u16string_view CDataClose = u"]]>";

// The code of "#65" or "#x41"; 0 when it is not a number of a character.
char32_t CharacterCode(std::u16string_view ref)
{
    ref.remove_prefix(1);
    int base = 10;
    if (!ref.empty() && (ref[0] == u'x' || ref[0] == u'X')) {
        base = 16;
        ref.remove_prefix(1);
    }
    if (ref.empty())
        return 0;
    char32_t code = 0;
    for (char16_t c : ref) {
        int digit = c >= u'0' && c <= u'9' ? c - u'0'
                    : base == 16 && (c | 0x20) >= u'a' && (c | 0x20) <= u'f' ? (c | 0x20) - u'a' + 10
                                                                               : -1;
        if (digit < 0)
            return 0;
        code = code * base + char32_t(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    return code;
}

// Decodes `count` chars at `s` into `out`, which may be `s` itself: the
// result is never longer. Returns the length of the result.
size_t DecodeInto(const char16_t* s, size_t count, char16_t* out)
{
    const char16_t* end = s + count;
    char16_t* o = out;
    while (s < end) {
        char16_t c = *s;
        if (c == u'&') {
            const char16_t* p = s + 1;
            NativeInt left = end - p;
            if (TNUXXMLHelper::IsHTMLCode(p, left)) {
                std::u16string_view name(s + 1, size_t(p - s - 1));
                s = p + 1;
                if (!name.empty() && name[0] == u'#') {
                    char32_t code = CharacterCode(name);
                    if (code > 0xFFFF) {
                        *o++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
                        *o++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
                    } else
                        *o++ = char16_t(code);
                    continue;
                }
                const TEntity* entity = nullptr;
                for (const TEntity& e : Entities)
                    if (e.Name == name)
                        entity = &e;
                if (entity)
                    *o++ = entity->Char;
                else
                    o = std::copy(name.begin(), name.end(), o);
                continue;
            }
        } else if (c == u'<' && StartsWith(s, end, CDataOpen)) {
            // The content of a section stays as it is.
            s += CDataOpen.size();
            size_t found = std::u16string_view(s, size_t(end - s)).find(CDataClose);
            const char16_t* close = found == std::u16string_view::npos ? end : s + found;
            o = std::copy(s, close, o);
            s = close == end ? end : close + CDataClose.size();
            continue;
        } else if (c == u']' && StartsWith(s, end, CDataClose)) {
            s += CDataClose.size();
            continue;
        }
        *o++ = c;
        ++s;
    }
    return size_t(o - out);
}

// --- Tokens ---

enum : Integer { tkNone, tkText, tkEmptyEnd, tkClose, tkSkipped, tkOpen, tkEquals, tkEnd };

// The bytes after which a value needs DecodeInto.
constexpr std::array<bool, 256> SpecialInValue = [] {
    std::array<bool, 256> special{};
    for (unsigned char c : {'&', '<', ']'})
        special[c] = true;
    return special;
}();

// --- Byte scans ---
// The reader scans 16 bytes at a time while that many are left, and the rest
// byte by byte.

template <char... Set>
constexpr std::array<bool, 256> SetTable = [] {
    std::array<bool, 256> table{};
    ((table[Byte(Set)] = true), ...);
    return table;
}();

template <char... Set>
constexpr bool InSet(char c)
{
    return SetTable<Set...>[Byte(c)];
}

#if defined(__SSE2__)
// Bit i set where byte i of the 16 at `p` is one of Set.
template <char... Set>
inline unsigned MatchMask(__m128i v)
{
    __m128i match = _mm_setzero_si128();
    ((match = _mm_or_si128(match, _mm_cmpeq_epi8(v, _mm_set1_epi8(Set)))), ...);
    return unsigned(_mm_movemask_epi8(match));
}
inline __m128i Load16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
#endif

// The first byte from `p` that is (Stop) or is not (!Stop) one of Set; `end`
// when there is none. The first Near bytes are looked at one by one, for runs
// that are mostly shorter.
template <bool Stop, NativeInt Near, char... Set>
[[gnu::always_inline]] inline const char* FindByte(const char* p, const char* end)
{
    for (const char* near = p + std::min(end - p, Near); p < near; ++p)
        if (InSet<Set...>(*p) == Stop)
            return p;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        unsigned mask = MatchMask<Set...>(Load16(p));
        if constexpr (!Stop)
            mask ^= 0xFFFF;
        if (mask)
            return p + __builtin_ctz(mask);
    }
#endif
    while (p < end && InSet<Set...>(*p) != Stop)
        ++p;
    return p;
}

[[gnu::noinline]] const char* SkipSpaceRun(const char* p, const char* end)
{
    return FindByte<false, 8, ' ', '\t', '\n', '\r'>(p, end);
}
// Most tokens start right where the last ended.
[[gnu::always_inline]] inline const char* SkipSpaces(const char* p, const char* end)
{
    return p < end && !InSet<' ', '\t', '\n', '\r'>(*p) ? p : SkipSpaceRun(p, end);
}
// The end of a name or unquoted text: a space or one of "/<=>".
inline const char* FindWordEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    // Each of those bytes is at most '>', and of a name's bytes only digits
    // and a few signs are: one compare finds the few bytes to look at.
    const __m128i top = _mm_set1_epi8('>');
    for (; end - p >= 16; p += 16) {
        const __m128i v = Load16(p);
        for (unsigned low = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v))); low;
             low &= low - 1)
            if (InSet<' ', '\t', '\n', '\r', '/', '<', '=', '>'>(p[__builtin_ctz(low)]))
                return p + __builtin_ctz(low);
    }
#endif
    while (p < end && !InSet<' ', '\t', '\n', '\r', '/', '<', '=', '>'>(*p))
        ++p;
    return p;
}
// The next "<", or null. Most are within a short text of the last tag's
// end: the first 16 bytes are looked at here, before a call to memchr.
[[gnu::always_inline]] inline const char* FindTagOpen(const char* p, const char* end)
{
#if defined(__SSE2__)
    if (end - p >= 16) {
        if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(Load16(p), _mm_set1_epi8('<')))))
            return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    return static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
}
// The same for an attribute's name, byte by byte: the next pair's look
// waits on the end of this one, which a predicted loop gives sooner than a
// 16-byte look for names this short.
inline const char* FindNameEnd(const char* p, const char* end)
{
    return FindByte<true, 16, ' ', '\t', '\n', '\r', '/', '<', '=', '>'>(p, end);
}

// The closing quote or a "<" from `p` on (else `end`), and when Look whether
// the bytes before it hold one that needs DecodeInto, and any beyond ASCII.
template <char Quote, bool Look = true>
[[gnu::always_inline]] inline const char* FindQuoteEnd(const char* p, const char* end, bool& special, bool& ascii)
{
    unsigned specials = 0, high = 0;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i v = Load16(p);
        const unsigned stop = MatchMask<Quote, '<'>(v);
        if constexpr (Look) {
            const unsigned before = stop ? (stop & (0u - stop)) - 1 : 0xFFFF;
            specials |= MatchMask<'&', ']'>(v) & before;
            high |= unsigned(_mm_movemask_epi8(v)) & before;
        }
        if (stop) {
            special = specials != 0;
            ascii = high == 0;
            return p + __builtin_ctz(stop);
        }
    }
#endif
    for (; p < end && *p != Quote && *p != '<'; ++p)
        if constexpr (Look) {
            specials |= InSet<'&', ']'>(*p);
            high |= Byte(*p) >> 7;
        }
    special = specials != 0;
    ascii = high == 0;
    return p;
}

// SameAsciiText, inline for the short names of attributes.
inline bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Mostly the very bytes: two words that may overlap tell it at once.
    if (a.size() >= 4 && a.size() <= 8) {
        uint32_t a1, a2, b1, b2;
        std::memcpy(&a1, a.data(), 4);
        std::memcpy(&a2, a.data() + a.size() - 4, 4);
        std::memcpy(&b1, b.data(), 4);
        std::memcpy(&b2, b.data() + b.size() - 4, 4);
        if (((a1 ^ b1) | (a2 ^ b2)) == 0)
            return true;
    }
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && UpperAscii(char16_t(Byte(a[i]))) != UpperAscii(char16_t(Byte(b[i]))))
            return false;
    return true;
}

// Whether the bytes at `p` are `name`'s very bytes, inline for the short
// names of attributes.
inline bool SameNameBytes(const char* p, std::string_view name)
{
    if (name.size() < 4 || name.size() > 8)
        return std::memcmp(p, name.data(), name.size()) == 0;
    // Two words that may overlap.
    uint32_t a1, a2, b1, b2;
    std::memcpy(&a1, p, 4);
    std::memcpy(&a2, p + name.size() - 4, 4);
    std::memcpy(&b1, name.data(), 4);
    std::memcpy(&b2, name.data() + name.size() - 4, 4);
    return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

// Whether no two of the names are alike ignoring case.
inline bool NamesDiffer(std::span<const std::string_view> names)
{
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            if (names[i].size() == names[j].size() && SameName(names[i], names[j]))
                return false;
    return true;
}

// The bytes of waiting attributes, whose record's head before them may be
// read, are looked at 16 at a time to their end: fewer left are loaded with
// the bytes before them, which the masks drop.
#if defined(__SSE2__)
// The 16 bytes from `p`, or the 16 that end at `end`, `skip` of them before `p`.
inline __m128i LoadWaiting(const char* p, const char* end, unsigned& skip)
{
    skip = end - p < 16 ? unsigned(16 - (end - p)) : 0;
    return Load16(p - skip);
}
#endif

// FindNameEnd: of a name's bytes only digits and a few signs are at most
// '>', as every byte that ends one is.
inline const char* FindWaitingNameEnd(const char* p, const char* end)
{
#if defined(__SSE2__)
    unsigned skip;
    const __m128i v = LoadWaiting(p, end, skip);
    const __m128i top = _mm_set1_epi8('>');
    for (unsigned low = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, top), v))) >> skip; low;
         low &= low - 1)
        if (InSet<' ', '\t', '\n', '\r', '/', '<', '=', '>'>(p[__builtin_ctz(low)]))
            return p + __builtin_ctz(low);
    if (skip)
        return end;
#endif
    return FindNameEnd(p, end);
}

template <char Quote>
inline const char* FindWaitingQuoteEnd(const char* p, const char* end, bool& special, bool& ascii)
{
#if defined(__SSE2__)
    unsigned skip;
    const __m128i v = LoadWaiting(p, end, skip);
    if (const unsigned stop = MatchMask<Quote, '<'>(v) >> skip; stop || skip) {
        const unsigned before = stop ? (stop & (0u - stop)) - 1 : 0xFFFFu >> skip;
        special = ((MatchMask<'&', ']'>(v) >> skip) & before) != 0;
        ascii = ((unsigned(_mm_movemask_epi8(v)) >> skip) & before) == 0;
        return stop ? p + __builtin_ctz(stop) : end;
    }
#endif
    return FindQuoteEnd<Quote>(p, end, special, ascii);
}

// Converts UTF-8 into `out` as Utf8ToString does: each malformed sequence
// (overlong, a surrogate, past U+10FFFF, cut short) gives one U+FFFD and its
// continuation bytes are skipped. Returns the end of what it wrote.
char16_t* Utf8Into(const Byte* p, const Byte* end, char16_t* out)
{
    static constexpr char32_t Minimum[] = {0, 0x80, 0x800, 0x10000};
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            *out++ = char16_t(c);
            ++p;
            continue;
        }
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        char32_t code = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : c & 0x1F;
        bool valid = extra > 0 && c < 0xF5 && end - p > extra;
        for (int i = 1; valid && i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                valid = false;
            else
                code = code << 6 | (p[i] & 0x3F);
        }
        if (valid && (code < Minimum[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF))
            valid = false;
        if (!valid) {
            *out++ = u'\uFFFD';
            ++p;
            while (p < end && (*p & 0xC0) == 0x80)
                ++p;
            continue;
        }
        p += extra + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            *out++ = char16_t(0xD800 + (code >> 10));
            *out++ = char16_t(0xDC00 + (code & 0x3FF));
        } else
            *out++ = char16_t(code);
    }
    return out;
}

// Behind a comment or CDATA section at the "<!" at `p`, or nil when there is
// none: both need their end marker, and more bytes left than both markers hold.
const char* SkipBlock(const char* p, const char* end)
{
    static constexpr std::string_view blocks[][2] = {{"<!--", "-->"}, {"<![CDATA[", "]]>"}};
    std::string_view rest(p, size_t(end - p));
    for (const auto& [open, close] : blocks) {
        if (rest.size() <= open.size() + close.size() || !rest.starts_with(open))
            continue;
        size_t found = rest.find(close, open.size());
        return found == std::string_view::npos ? nullptr : p + found + close.size();
    }
    return nullptr;
}

} // namespace

// --- TNUXXMLHelper: escapes ---

UnicodeString TNUXXMLHelper::EncodeString(std::u16string_view s)
{
    UnicodeString result;
    result.reserve(s.size());
    TWideSink sink{result};
    Escape(s, sink);
    return result;
}

UnicodeString TNUXXMLHelper::DecodeString(std::u16string_view s)
{
    UnicodeString result(s);
    result.resize(DecodeInto(result.data(), result.size(), result.data()));
    return result;
}

bool TNUXXMLHelper::IsHTMLCode(const char16_t*& p, NativeInt& left)
{
    for (; left > 0; ++p, --left) {
        char16_t c = *p;
        if (!(c == u'#' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
            break;
    }
    return left > 0 && *p == u';';
}

// --- Values left by the readers ---

bool detail::TXMLText::SetPending(const void* owner, const char* bytes, size_t count, TPendingKind kind)
{
    char* copy = count <= UINT32_MAX ? XMLAllocateBytesFor(owner, PendingHead + count) : nullptr;
    if (!copy)
        return false;
    Wait(copy, bytes, count, kind);
    return true;
}

void detail::TXMLText::SetBuilt(UnicodeString&& value, const void* object)
{
    if (!WaitBuilt(value, object))
        Set(std::move(value));
}

void detail::TXMLText::SetBuilt(std::u16string_view value, const void* object)
{
    if (!WaitBuilt(value, object))
        Set(UnicodeString(value));
}

bool detail::TXMLText::WaitBuilt(std::u16string_view value, const void* object)
{
    const size_t count = value.size() * sizeof(char16_t);
    char* copy = count > 0 && count <= UINT32_MAX ? XMLAllocateBuildBytesFor(object, PendingHead + count) : nullptr;
    if (copy)
        Wait(copy, reinterpret_cast<const char*>(value.data()), count, pkUnits);
    return copy != nullptr;
}

void detail::TXMLText::Wait(char* record, const char* bytes, size_t count, TPendingKind kind)
{
    WriteRecord(record, bytes, count, kind);
    if ((FValue.load(std::memory_order_relaxed) & (Made | Held)) == Made)
        FreeMade();
    FValue.store(reinterpret_cast<uintptr_t>(record), std::memory_order_release);
}

bool detail::TXMLText::SameText(std::u16string_view text, const void* owner) const
{
    const uintptr_t current = FValue.load(std::memory_order_acquire);
    const char* head = reinterpret_cast<const char*>(current);
    if (!current || (current & Made) || TPendingKind(head[0]) != pkAscii)
        return ::SameText(Get(owner), text);
    Cardinal count;
    std::memcpy(&count, head + 1, sizeof count);
    return SameAsciiText(text, head + PendingHead, count);
}

namespace {
// Each of `count` bytes a unit: eight at a time, the last eight (or four)
// overlapping those before; no byte past `count` is read.
void WidenAscii(const Byte* bytes, size_t count, char16_t* out)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto widen8 = [&](size_t at) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(v, zero));
    };
    const auto widen4 = [&](size_t at) {
        Cardinal word;
        std::memcpy(&word, bytes + at, sizeof word);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + at), _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(word)), zero));
    };
    if (count >= 8) {
        for (size_t at = 0; at + 8 <= count; at += 8)
            widen8(at);
        if (count % 8)
            widen8(count - 8);
        return;
    }
    if (count >= 4) {
        widen4(0);
        widen4(count - 4);
        return;
    }
#endif
    std::copy(bytes, bytes + count, out);
}

// Inline throughout: a schema's load makes most of its values so.
[[gnu::flatten]] void MakeAscii(const Byte* bytes, size_t count, UnicodeString& value)
{
    if (value.capacity() >= count) {
        value.resize(count);
        WidenAscii(bytes, count, value.data());
    } else
        value = UnicodeString(bytes, bytes + count); // made in one go, its room not cleared first
}
} // namespace

void detail::TXMLText::Make(TPendingKind kind, const char* bytes, size_t count, UnicodeString& value)
{
    const auto* first = reinterpret_cast<const Byte*>(bytes);
    if (kind == pkAscii) {
        MakeAscii(first, count, value);
        return;
    }
    if (kind == pkUnits) {
        value.resize(count / 2);
        std::memcpy(value.data(), bytes, count / 2 * 2);
        return;
    }
    // No byte sequence gives more units than it has bytes.
    value.resize(count);
    size_t length = size_t(Utf8Into(first, first + count, value.data()) - value.data());
    value.resize(DecodeInto(value.data(), length, value.data()));
}

const UnicodeString& detail::TXMLText::Convert(const void* owner) const
{
    uintptr_t current = FValue.load(std::memory_order_acquire);
    if (current & Made)
        return *reinterpret_cast<const UnicodeString*>(current & ~(Made | Held));
    const char* head = reinterpret_cast<const char*>(current);
    Cardinal count;
    std::memcpy(&count, head + 1, sizeof count);
    UnicodeString value;
    Make(TPendingKind(head[0]), head + PendingHead, count, value);
    UnicodeString* made = owner ? XMLHoldText(owner, std::move(value)) : XMLMakeText(std::move(value));
    // Readers of one document on several threads may convert a value at once:
    // the first string stays, and every reader gets it.
    if (FValue.compare_exchange_strong(current, reinterpret_cast<uintptr_t>(made) | Made | (owner ? Held : 0),
                                       std::memory_order_acq_rel, std::memory_order_acquire))
        return *made;
    if (!owner)
        XMLFreeText(made); // one held goes with its arena
    return *reinterpret_cast<const UnicodeString*>(current & ~(Made | Held));
}

// --- TNUXTextXMLParser ---

struct TNUXTextXMLParser::TToken {
    Integer Kind = tkNone;
    const char* Start = nullptr; // where the token begins
    const char* Text = nullptr;  // text tokens: their bytes
    NativeInt Length = 0;
    // Quoted texts: what the scan saw of their bytes.
    bool Quoted = false, Special = false, Ascii = true;
    std::string_view View() const { return {Text, size_t(Length)}; }
};

namespace {
// The kind of the token at the "<" at `p`; returns where it ends.
[[gnu::always_inline]] inline const char* ReadAngle(const char* p, const char* end, Integer& kind)
{
    if (end - p > 1 && p[1] == '/') {
        kind = tkClose;
        return p + 2;
    }
    // Comments and CDATA open with "<!": a tag's "<" is told from them by its
    // next byte.
    if (end - p > 1 && p[1] == '!')
        if (const char* behind = SkipBlock(p, end)) {
            kind = tkSkipped;
            return behind;
        }
    kind = tkOpen;
    return p + 1;
}
} // namespace

bool TNUXTextXMLParser::NextToken(TToken& token)
{
    const char* end = FData + FDataLength;
    const char* p = SkipSpaces(FData, end);
    if (p == end) {
        FData = end;
        FDataLength = 0;
        return false;
    }
    token.Start = p;
    token.Quoted = false;
    const char c = *p;
    if ((c == '/' || c == '?') && end - p > 1 && p[1] == '>') {
        token.Kind = tkEmptyEnd;
        p += 2;
    } else if (c == '"' || c == '\'') {
        // A quoted text runs to its closing quote; a "<" before it means the
        // quote was never closed.
        const char* text = ++p;
        p = c == '"' ? FindQuoteEnd<'"'>(p, end, token.Special, token.Ascii)
                     : FindQuoteEnd<'\''>(p, end, token.Special, token.Ascii);
        token.Kind = tkText;
        token.Quoted = true;
        token.Text = text;
        token.Length = p - text;
        if (p < end && *p == c)
            ++p;
    } else if (c == '<') {
        p = ReadAngle(p, end, token.Kind);
    } else if (c == '=' || c == '>') {
        token.Kind = c == '=' ? tkEquals : tkEnd;
        ++p;
    } else {
        const char* text = p++;
        if (c != '/')
            p = FindWordEnd(p, end);
        token.Kind = tkText;
        token.Text = text;
        token.Length = p - text;
    }
    FData = p;
    FDataLength = end - p;
    return true;
}

// Between tags only tokens that start at a "<" count, and every other token
// ends before one.
bool TNUXTextXMLParser::NextTagToken(TToken& token)
{
    const char* end = FData + FDataLength;
    const char* open = FindTagOpen(FData, end);
    if (!open) {
        FData = end;
        FDataLength = 0;
        return false;
    }
    token.Start = open;
    token.Quoted = false;
    FData = ReadAngle(open, end, token.Kind);
    FDataLength = end - FData;
    return true;
}

namespace {
inline bool IsTagEnd(Integer kind) { return kind == tkEnd || kind == tkEmptyEnd || kind == tkOpen || kind == tkSkipped; }

// Most tags are a name right behind the "<" and end right behind it or
// their attributes: both are read here as NextToken would, without its look
// at every other kind of token; false, with nothing read, for all else.
template <class TToken>
[[gnu::always_inline]] inline bool ReadNameHere(const char*& data, NativeInt& length, TToken& token)
{
    const char* end = data + length;
    if (data == end || InSet<' ', '\t', '\n', '\r', '"', '\'', '/', '<', '=', '>', '?'>(*data))
        return false;
    token.Kind = tkText;
    token.Start = token.Text = data;
    token.Quoted = false;
    const char* p = FindWordEnd(data + 1, end);
    token.Length = p - data;
    data = p;
    length = end - p;
    return true;
}
template <class TToken>
[[gnu::always_inline]] inline bool ReadTagEndHere(const char*& data, NativeInt& length, TToken& token, Integer& kind)
{
    const NativeInt size = length > 0 && *data == '>' ? 1 : length > 1 && *data == '/' && data[1] == '>' ? 2 : 0;
    if (size == 0)
        return false;
    kind = token.Kind = size == 1 ? tkEnd : tkEmptyEnd;
    token.Start = data;
    data += size;
    length -= size;
    return true;
}
} // namespace

// The tag's name, its first text ("=" and "</" before it count for nothing):
// tkText with the name in `token`, else the tag's end that came first, or
// tkNone when the bytes end.
[[gnu::always_inline]] inline Integer TNUXTextXMLParser::ReadTagName(TToken& token)
{
    if (ReadNameHere(FData, FDataLength, token))
        return tkText;
    do {
        if (!NextToken(token))
            return tkNone;
        if (IsTagEnd(token.Kind))
            return token.Kind;
    } while (token.Kind != tkText);
    return tkText;
}

Integer TNUXTextXMLParser::ReadTag(TNUXXMLNode* node, Integer level, TToken& token, bool wait)
{
    FreeTagAttributes();
    if (const Integer kind = ReadTagName(token); kind != tkText)
        return kind;
    if (wait)
        FNames.SetNewElementName(node->FNodeName, node, size_t(level), token.View());
    else
        FNames.SetElementName(node->FNodeName, node, size_t(level), token.View());
    const char* attributes = FData;
    if (wait) {
        const char* dataEnd = FData + FDataLength;
        FSeenAttributes = false;
        FSeenSpace = false;
        Integer end;
        if (!ReadTagEndHere(FData, FDataLength, token, end) && !SkimAttributes(token, end))
            end = ReadAttributes<false>(token);
        if (!FSeenAttributes)
            return end;
        if (!FSeenSpace && LeaveAttributes(node, attributes, end == tkNone ? FData : token.Start))
            return end;
        FData = attributes;
        FDataLength = dataEnd - attributes;
    }
    const Integer end = ReadAttributes<true>(token);
    AddTagAttributes(node);
    return end;
}

// The attributes of a tag up to its end, which it returns (tkNone when the
// bytes end first); made when Make, else only looked at.
template <bool Make>
Integer TNUXTextXMLParser::ReadAttributes(TToken& token)
{
    bool pending = false; // the last attribute waits for its value
    bool equals = false;
    for (;;) {
        if (!pending && ReadQuotedAttribute<Make>())
            continue;
        if (!NextToken(token))
            return tkNone;
        if (IsTagEnd(token.Kind))
            return token.Kind;
        if (token.Kind == tkEquals)
            equals = pending;
        else if (token.Kind == tkText) {
            if (pending && equals) {
                if constexpr (Make)
                    TakeAttributeValue(FTagAttributes.back(), token);
                pending = equals = false;
            } else {
                AddAttribute<Make>(token.View());
                pending = true;
                equals = false;
            }
        }
    }
}

template <bool Make>
TNUXXMLAttribute* TNUXTextXMLParser::AddAttribute(std::string_view name)
{
    if constexpr (Make) {
        FTagAttributes.push_back(nullptr);
        TNUXXMLAttribute* attr = FTagAttributes.back() = New<TNUXXMLAttribute>();
        FNames.SetAttributeName(attr->FName, attr, FTagAttributes.size() - 1, name);
        return attr;
    } else {
        FSeenAttributes = true;
        FSeenSpace |= name.size() == detail::XMLSpaceName.size() && SameAsciiText(name, detail::XMLSpaceName);
        return nullptr;
    }
}

// The usual name="value" in one go, with what its three tokens would give;
// false, with nothing read, for anything else.
template <bool Make>
bool TNUXTextXMLParser::ReadQuotedAttribute()
{
    const char* end = FData + FDataLength;
    const char* name = SkipSpaces(FData, end);
    // Bytes that start a token of their own, or may ("?>").
    if (name == end || InSet<'"', '\'', '/', '<', '=', '>', '?'>(*name))
        return false;
    const char* nameEnd = FindWordEnd(name + 1, end);
    if (end - nameEnd < 2 || nameEnd[0] != '=' || (nameEnd[1] != '"' && nameEnd[1] != '\''))
        return false;
    TToken value;
    value.Quoted = true;
    value.Text = nameEnd + 2;
    const char* p = nameEnd[1] == '"' ? FindQuoteEnd<'"', Make>(value.Text, end, value.Special, value.Ascii)
                                      : FindQuoteEnd<'\'', Make>(value.Text, end, value.Special, value.Ascii);
    value.Length = p - value.Text;
    if (p < end && *p == nameEnd[1])
        ++p;
    TNUXXMLAttribute* attr = AddAttribute<Make>(std::string_view(name, size_t(nameEnd - name)));
    if constexpr (Make)
        TakeAttributeValue(attr, value);
    FData = p;
    FDataLength = end - p;
    return true;
}

bool TNUXTextXMLParser::SkimAttributes(TToken& token, Integer& end)
{
    const char* last = FData + FDataLength;
    const char* p = FData;
    bool seen = false, space = false;
    for (;;) {
        // Most often one blank parts the pairs.
        if (last - p > 1 && p[0] == ' ' && !InSet<' ', '\t', '\n', '\r'>(p[1]))
            ++p;
        else
            p = SkipSpaces(p, last);
        if (p == last)
            return false;
        if (*p == '>' || (*p == '/' && last - p > 1 && p[1] == '>')) {
            end = *p == '>' ? tkEnd : tkEmptyEnd;
            token.Kind = end;
            token.Start = p;
            p += end == tkEnd ? 1 : 2;
            break;
        }
        // Bytes that start a token of their own, or may ("?>").
        if (InSet<'"', '\'', '/', '<', '=', '>', '?'>(*p))
            return false;
        const char* name = p;
        p = FindNameEnd(p + 1, last);
        if (last - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\''))
            return false;
        const size_t length = size_t(p - name);
        space |= length == detail::XMLSpaceName.size() &&
                 SameAsciiText(std::string_view(name, length), detail::XMLSpaceName);
        seen = true;
        bool special, ascii;
        const char quote = p[1];
        p = quote == '"' ? FindQuoteEnd<'"', false>(p + 2, last, special, ascii)
                         : FindQuoteEnd<'\'', false>(p + 2, last, special, ascii);
        // A value cut by a "<" or the end is for the tokens to tell.
        if (p == last || *p != quote)
            return false;
        ++p;
    }
    FSeenAttributes = seen;
    FSeenSpace = space;
    FData = p;
    FDataLength = last - p;
    return true;
}

// The bytes of a tag's attributes wait in the read's arena with the code
// page they are in.
bool TNUXTextXMLParser::LeaveAttributes(TNUXXMLNode* node, const char* first, const char* last)
{
    static constexpr detail::TXMLAttributeForm form{MakeAttributes, FindAttributes};
    return node->LeaveAttributes(form, FCodePage, std::string_view(first, size_t(last - first)));
}

// `note`: the code page.
void TNUXTextXMLParser::MakeAttributes(TNUXXMLNode* node, Cardinal note, const char* bytes, size_t count)
{
    // Nodes make their attributes one after the other: the list of a tag's
    // attributes keeps its room for the next.
    thread_local std::vector<TNUXXMLAttribute*> room;
    TNUXTextXMLParser parser(nullptr, detail::XMLLateNames());
    parser.FTagAttributes.swap(room);
    parser.FCodePage = note;
    parser.FUTF8 = note == CP_UTF8;
    parser.FData = bytes;
    parser.FDataLength = NativeInt(count);
    TToken token;
    parser.ReadAttributes<true>(token);
    parser.AddTagAttributes(node);
    parser.FTagAttributes.swap(room);
}

// The pairs as ReadQuotedAttribute reads them while they are name="value"
// alone, and the values as TakeAttributeValue leaves them. Anything else
// before all are found, or a value of another code page beyond ASCII, is
// for making the attributes to tell.
bool TNUXTextXMLParser::FindAttributes(Cardinal note, const char* bytes, size_t count,
                                       std::span<const std::string_view> names, std::span<TNUXXMLAttributeValue> values)
{
    const bool utf8 = note == CP_UTF8;
    const char* last = bytes + count;
    const char* p = bytes;
    size_t left = names.size();
    // Mostly the pairs come as they were written, in the order the names are
    // asked for, each after one blank: such a pair is taken at its place,
    // with no look for where its name ends. Names are XML names, so the "="
    // right behind one ends it. Names alike in all but case go the long way,
    // which gives a pair to each of them.
    for (size_t k = NamesDiffer(names) ? 0 : names.size(); k < names.size(); ++k) {
        const std::string_view name = names[k];
        const size_t size = name.size();
        if (size == 0 || size_t(last - p) < size + 3 || p[0] != ' ' || p[size + 1] != '=' || p[size + 2] != '"' ||
            !SameNameBytes(p + 1, name))
            break;
        const char* text = p + size + 3;
        bool special, ascii;
        p = FindWaitingQuoteEnd<'"'>(text, last, special, ascii);
        if (p == last || *p != '"' || (!ascii && !utf8))
            return false;
        values[k].Wait(text, size_t(p - text), ascii && !special ? detail::TXMLText::pkAscii : detail::TXMLText::pkText);
        --left;
        ++p; // the closing quote
    }
    while (left > 0) {
        // Most often one blank parts the pairs.
        if (last - p > 1 && p[0] == ' ' && !InSet<' ', '\t', '\n', '\r'>(p[1]))
            ++p;
        else if ((p = SkipSpaces(p, last)) == last)
            break;
        // Bytes that start a token of their own, or may ("?>").
        if (InSet<'"', '\'', '/', '<', '=', '>', '?'>(*p))
            return false;
        const char* nameEnd = FindWaitingNameEnd(p + 1, last);
        if (last - nameEnd < 2 || nameEnd[0] != '=' || (nameEnd[1] != '"' && nameEnd[1] != '\''))
            return false;
        const std::string_view name(p, size_t(nameEnd - p));
        const char quote = nameEnd[1];
        const char* text = nameEnd + 2;
        bool special, ascii;
        p = quote == '"' ? FindWaitingQuoteEnd<'"'>(text, last, special, ascii)
                         : FindWaitingQuoteEnd<'\''>(text, last, special, ascii);
        if (p == last || *p != quote)
            return false;
        for (size_t i = 0; i < names.size(); ++i)
            if (!values[i] && SameName(name, names[i])) {
                if (!ascii && !utf8)
                    return false;
                values[i].Wait(text, size_t(p - text),
                               ascii && !special ? detail::TXMLText::pkAscii : detail::TXMLText::pkText);
                --left;
            }
        ++p; // the closing quote
    }
    return true;
}

void TNUXTextXMLParser::AddTagAttributes(TNUXXMLNode* node)
{
    if (FTagAttributes.empty())
        return;
    node->FAttributes.AddRead(FTagAttributes.data(), Integer(FTagAttributes.size()));
    FTagAttributes.clear();
}

TNUXTextXMLParser::~TNUXTextXMLParser()
{
    FreeTagAttributes();
    Free(FWalkNode);
}

// Those a read that failed inside a tag left.
void TNUXTextXMLParser::FreeTagAttributes()
{
    for (TNUXXMLAttribute* attr : FTagAttributes)
        Free(attr);
    FTagAttributes.clear();
}

namespace {
// Both decodes of a value, inline in each: `readable` is the end of the
// bytes the parser may read.
[[gnu::always_inline]] inline std::u16string_view DecodeInRoom(const char* first, const char* last,
                                                               [[maybe_unused]] const char* readable,
                                                               Cardinal codePage, UnicodeString& value)
{
    const size_t count = size_t(last - first);
    // No byte sequence gives more units than it has bytes; a last scan may
    // write 16 units.
    if (value.size() < count + 16)
        value.resize(count + 16);
    char16_t* out = value.data();
    const auto* p = reinterpret_cast<const Byte*>(first);
    const auto* end = p + count;
    // Plain ASCII is the same in every supported encoding.
    bool special = false;
#if defined(__SSE2__)
    // 16 bytes at a time while they are the parser's to read, each widened to
    // its unit; those past the value count for nothing.
    while (p < end && readable - reinterpret_cast<const char*>(p) >= 16) {
        const __m128i v = Load16(reinterpret_cast<const char*>(p));
        const size_t left = std::min<size_t>(size_t(end - p), 16);
        const unsigned inValue = 0xFFFFu >> (16 - left);
        if (unsigned(_mm_movemask_epi8(v)) & inValue)
            break;
        special |= (MatchMask<'&', '<', ']'>(v) & inValue) != 0;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
        p += left;
        out += left;
    }
#endif
    while (p < end && *p < 0x80) {
        special |= SpecialInValue[*p];
        *out++ = *p++;
    }
    if (p < end) {
        if (codePage == CP_UTF8)
            out = Utf8Into(p, end, out);
        else {
            value = AnsiToUnicode(std::string_view(first, count), codePage);
            out = value.data() + value.size();
        }
        special = true;
    }
    size_t length = size_t(out - value.data());
    if (special)
        length = DecodeInto(value.data(), length, value.data());
    return {value.data(), length};
}
} // namespace

void TNUXTextXMLParser::DecodeValue(const char* first, const char* last, Cardinal codePage, UnicodeString& value)
{
    value.resize(DecodeInRoom(first, last, FData + FDataLength, codePage, value).size());
}

std::u16string_view TNUXTextXMLParser::DecodeValueInRoom(const char* first, const char* last, Cardinal codePage,
                                                         UnicodeString& value)
{
    return DecodeInRoom(first, last, FData + FDataLength, codePage, value);
}

void TNUXTextXMLParser::TakeAttributeValue(TNUXXMLAttribute* attr, const TToken& token)
{
    if (token.Length == 0)
        return;
    const char* first = token.Text;
    const char* last = first + token.Length;
    bool special = token.Special, ascii = token.Ascii;
    if (!token.Quoted) {
        special = false;
        ascii = true;
        for (const auto* p = reinterpret_cast<const Byte*>(first); p < reinterpret_cast<const Byte*>(last); ++p) {
            special |= SpecialInValue[*p];
            ascii &= *p < 0x80;
        }
    }
    // Other code pages convert now, while the reader knows its page.
    if ((ascii || FUTF8) &&
        attr->FValue.SetPending(attr, first, size_t(last - first),
                                ascii && !special ? detail::TXMLText::pkAscii : detail::TXMLText::pkText))
        return;
    UnicodeString value;
    DecodeValue(first, last, FCodePage, value);
    attr->SetValue(std::move(value));
}

namespace {
// A value's bytes without the codes up to the blank around them.
inline void TrimBlanks(const char*& first, const char*& last)
{
    while (first < last && Byte(*first) <= 32)
        ++first;
    while (last > first && Byte(last[-1]) <= 32)
        --last;
}
} // namespace

void TNUXTextXMLParser::TakeValue(TNUXXMLNode* node, const char* first, const char* last)
{
    if (!first)
        return;
    // Most nodes with a text have no attributes, or have them waiting without
    // an xml:space.
    TNUXXMLAttribute* space = node->HasPendingAttributes() || node->FAttributes.Count() == 0
                                  ? nullptr
                                  : node->Attributes()->Find(detail::XMLSpaceName);
    if (!space || !SameTextAscii(space->Value(), u"preserve"))
        TrimBlanks(first, last);
    if (first >= last)
        return;
    if (node != FDocument && TakePlainValue(node, first, last))
        return;
    UnicodeString value;
    DecodeValue(first, last, FCodePage, value);
    node->SetNodeValue(std::move(value));
}

namespace {

// The look of TakePlainValue at a value's bytes: false for CDATA or a
// character reference, which keep it from waiting as its bytes.
[[gnu::always_inline]] inline bool LooksPlain(const char* first, const char* last, bool& ascii, bool& named,
                                              bool& breaks)
{
    bool other = false;
    named = false;
    ascii = true;
    breaks = false;
    const char* scan = first;
#if defined(__SSE2__)
    // 16 bytes at a time while the byte after them is the value's too: an
    // "&" before a letter is a named reference.
    unsigned high = 0, lines = 0;
    for (; last - scan > 16; scan += 16) {
        const __m128i v = Load16(scan);
        const __m128i next = _mm_or_si128(Load16(scan + 1), _mm_set1_epi8(0x20));
        const unsigned letter = unsigned(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpgt_epi8(next, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(next, _mm_set1_epi8('z' + 1)))));
        const unsigned amp = MatchMask<'&'>(v);
        if ((amp & ~letter) | MatchMask<'<', ']'>(v))
            return false;
        named |= amp != 0;
        high |= unsigned(_mm_movemask_epi8(v));
        lines |= MatchMask<'\n', '\r'>(v);
    }
    ascii = high == 0;
    breaks = lines != 0;
#endif
    for (const auto* p = reinterpret_cast<const Byte*>(scan); p < reinterpret_cast<const Byte*>(last); ++p) {
        if (SpecialInValue[*p]) {
            const bool reference = *p == '&' && p + 1 < reinterpret_cast<const Byte*>(last) &&
                                   ((p[1] | 0x20) >= 'a' && (p[1] | 0x20) <= 'z');
            named |= reference;
            other |= !reference;
        }
        ascii &= *p < 0x80;
        breaks |= *p == '\n' || *p == '\r';
    }
    return !other;
}

// TakePlainValue's spaces: multi-byte sequences hold none, so the bytes tell.
inline bool PlainValueKeepsSpaces(const char* first, const char* last, bool breaks)
{
    auto isSpace = [](char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; };
    return breaks || isSpace(*first) || isSpace(last[-1]);
}

} // namespace

// A value in ASCII or UTF-8 without CDATA or character references waits as
// its bytes, with the xml:space that its spaces need: a named reference
// decodes to neither a space nor nothing, so the bytes still tell.
bool TNUXTextXMLParser::TakePlainValue(TNUXXMLNode* node, const char* first, const char* last)
{
    bool ascii, named, breaks;
    if (!LooksPlain(first, last, ascii, named, breaks) || !(ascii || FUTF8) || !node->NodeValue().empty())
        return false;
    const bool preserve = PlainValueKeepsSpaces(first, last, breaks);
    const auto kind = ascii && !named ? detail::TXMLText::pkAscii : detail::TXMLText::pkText;
    if (!node->FNodeValue.SetPending(node, first, size_t(last - first), kind))
        return false;
    if (preserve)
        node->Attributes()->SetValue(detail::XMLSpaceName, u"preserve");
    else if (!node->HasPendingAttributes() && node->FAttributes.Count() != 0)
        node->Attributes()->Remove(detail::XMLSpaceName);
    return true;
}

namespace {

void ApplyEncoding(const TNUXXMLEncoding& encoding, bool& utf8, Cardinal& codePage)
{
    switch (encoding.Encoding) {
    case mxeUTF8: codePage = CP_UTF8; break;
    case mxeWindows: codePage = encoding.CodePage < 1 ? CP_ACP : Cardinal(encoding.CodePage); break;
    default: codePage = DefaultCodePage.load(); break;
    }
    utf8 = codePage == CP_UTF8;
}

// The encoding that a declaration's "encoding" value names. A code page that
// cannot be converted counts as unknown, as other names do.
TNUXXMLEncoding DeclaredEncoding(const UnicodeString& name)
{
    if (SameTextAscii(name, u"utf-8"))
        return {mxeUTF8, 0};
    if (name.size() >= 8 && SameTextAscii(std::u16string_view(name).substr(0, 8), u"windows-")) {
        Integer codePage = StrToIntDef(name.substr(8), 0);
        if (codePage == 0 || IsValidCodePage(Cardinal(codePage)))
            return {mxeWindows, codePage};
    }
    return {mxeNone, 0};
}

} // namespace

// Declarations and processing instructions: only an encoding is of use.
bool TNUXTextXMLParser::ReadInstruction(TToken& token, TNUXXMLEncoding& declared)
{
    const bool instruction = *FData == '?';
    ++FData;
    --FDataLength;
    // Made like the tree's nodes, as the reader shares their names.
    struct TScratch {
        TNUXXMLNode* Node = New<TNUXXMLNode>();
        ~TScratch() { Free(Node); }
    } scratch;
    ReadTag(scratch.Node, NUXXMLMaxDepth + 1, token, false);
    UnicodeString encoding;
    if (!instruction || !scratch.Node->Attributes()->GetValue("encoding", encoding))
        return false;
    declared = DeclaredEncoding(encoding);
    ApplyEncoding(declared, FUTF8, FCodePage);
    return true;
}

void TNUXTextXMLParser::Parse(const char* scan, NativeInt count)
{
    FDocument->Clear();
    detail::TXMLArenaScope arena;
    FNames = {};
    FData = scan;
    FDataLength = std::max<NativeInt>(count, 0);
    ApplyEncoding(FDocument->Encoding(), FUTF8, FCodePage);
    TNUXXMLNode* current = FDocument;
    const char* textStart = nullptr;
    Integer depth = 0;
    // The levels from which on each node MakesPlainReadChildren: a plain
    // node's child is one too, so only the levels above are asked.
    Integer plainFrom = FDocument->MakesPlainReadChildren() ? 0 : NUXXMLMaxDepth + 1;
    TToken token;
    while (NextTagToken(token)) {
        if (token.Kind == tkOpen) {
            if (FDataLength > 0 && (*FData == '?' || *FData == '!')) {
                TNUXXMLEncoding declared;
                if (ReadInstruction(token, declared))
                    FDocument->SetEncoding(declared);
                continue;
            }
            TakeValue(current, textStart, token.Start);
            if (depth >= NUXXMLMaxDepth)
                throw ENUXXMLDocument(detail::XMLNestingMessage());
            const bool plain = depth >= plainFrom;
            TNUXXMLNode* child = plain ? current->AddGrownPlainRead() : current->AddRead();
            Integer end = ReadTag(child, depth, token, true);
            if (end == tkEnd) {
                current = child;
                ++depth;
                if (!plain)
                    plainFrom = child->MakesPlainReadChildren() ? depth : NUXXMLMaxDepth + 1;
            } else if (end != tkEmptyEnd)
                return;
            textStart = FData;
        } else if (token.Kind == tkClose) {
            if (current == FDocument)
                return;
            if (current->Count() == 0)
                TakeValue(current, textStart, token.Start);
            current = current->Parent();
            --depth;
            textStart = nullptr;
        }
    }
}

// --- Walks of the text ---

// An open element of a walk. Preserve is whether its next value keeps its
// spaces, as the xml:space that the tree's node would hold says. Only text
// between children gives more values than one, so the first waits to tell
// what it does to the spaces until a second comes; from then on Current is
// the value as the node holds it.
struct TNUXTextXMLParser::TWalkLevel {
    TNUXXMLWalkElement Element;
    bool Parent = false, Preserve = false, Waiting = false;
    UnicodeString Current;

    void Restart(TNUXTextXMLParser* parser, Integer level)
    {
        Element = TNUXXMLWalkElement();
        Element.FParser = parser;
        Element.FLevel = level;
        Parent = Preserve = Waiting = false;
        Current.clear();
    }
};

// ReadTag's look at the tag, which leaves its attributes as their bytes.
[[gnu::always_inline]] inline Integer TNUXTextXMLParser::ReadWalkTag(TWalkLevel& level, TToken& token)
{
    if (const Integer kind = ReadTagName(token); kind != tkText)
        return kind;
    level.Element.FName = token.View();
    const char* attributes = FData;
    FSeenAttributes = false;
    FSeenSpace = false;
    Integer end;
    if (!ReadTagEndHere(FData, FDataLength, token, end) && !SkimAttributes(token, end))
        end = ReadAttributes<false>(token);
    level.Element.FAttributesPage = FCodePage;
    if (FSeenAttributes)
        level.Element.FAttributes = std::string_view(attributes, size_t((end == tkNone ? FData : token.Start) - attributes));
    if (FSeenSpace) {
        UnicodeString room;
        level.Preserve = SameTextAscii(level.Element.AttributeValue(detail::XMLSpaceName).Get(room), u"preserve");
    }
    return end;
}

// TakeValue's choice of the bytes; most elements have no text before their
// first child, or none after the last.
[[gnu::always_inline]] inline void TNUXTextXMLParser::TakeWalkValue(TWalkLevel& level, const char* first, const char* last)
{
    if (!first)
        return;
    const std::string_view taken = level.Element.FValue;
    if (std::exchange(level.Waiting, false))
        HoldWalkValue(level, taken.data(), taken.data() + taken.size(), level.Element.FValuePage);
    if (!level.Preserve)
        TrimBlanks(first, last);
    if (first >= last)
        return;
    if (taken.empty())
        level.Waiting = true;
    else
        HoldWalkValue(level, first, last, FCodePage);
    level.Element.FValue = std::string_view(first, size_t(last - first));
    level.Element.FValuePage = FCodePage;
}

// What the tree's node does with a value it takes (TakePlainValue, else
// SetNodeValue) to the spaces its next keeps.
void TNUXTextXMLParser::HoldWalkValue(TWalkLevel& level, const char* first, const char* last, Cardinal codePage)
{
    bool ascii, named, breaks;
    if (level.Current.empty() && LooksPlain(first, last, ascii, named, breaks) && (ascii || codePage == CP_UTF8)) {
        level.Preserve = PlainValueKeepsSpaces(first, last, breaks);
        DecodeValue(first, last, codePage, level.Current);
        return;
    }
    UnicodeString value;
    DecodeValue(first, last, codePage, value);
    if (value == level.Current)
        return;
    level.Preserve = TNUXXMLHelper::IsPreserveSpacesNeeded(value);
    level.Current = std::move(value);
}

void TNUXTextXMLParser::WalkAttributeValues(std::string_view bytes, Cardinal codePage,
                                            std::span<const std::string_view> names,
                                            std::span<TNUXXMLAttributeValue> values)
{
    std::fill(values.begin(), values.end(), TNUXXMLAttributeValue());
    if (bytes.empty())
        return;
    // The finder may read the 16 bytes before those it looks at.
    constexpr size_t head = 16;
    FWalkBytes.assign(head, '\0');
    FWalkBytes.append(bytes);
    if (FindAttributes(codePage, FWalkBytes.data() + head, bytes.size(), names, values))
        return;
    std::fill(values.begin(), values.end(), TNUXXMLAttributeValue());
    if (!FWalkNode)
        FWalkNode = New<TNUXXMLNode>();
    FWalkNode->FAttributes.Clear();
    TNUXTextXMLParser parser(nullptr);
    parser.FCodePage = codePage;
    parser.FUTF8 = codePage == CP_UTF8;
    parser.FData = bytes.data();
    parser.FDataLength = NativeInt(bytes.size());
    TToken token;
    parser.ReadAttributes<true>(token);
    parser.AddTagAttributes(FWalkNode);
    for (size_t i = 0; i < names.size(); ++i)
        values[i].FAttribute = FWalkNode->FAttributes.Find(names[i]);
}

void TNUXTextXMLParser::Walk(const char* scan, NativeInt count, const TNUXXMLEncoding& encoding, TNUXXMLWalker& walker)
{
    constexpr std::uintptr_t WalkReadAhead = 512;
    FData = scan;
    FDataLength = std::max<NativeInt>(count, 0);
    ApplyEncoding(encoding, FUTF8, FCodePage);
    // The open elements are the first `depth` levels; a level is kept for
    // the next element at its depth, and the room of its value with it.
    std::vector<TWalkLevel> levels;
    size_t depth = 0;
    auto leave = [&] { walker.Leave(levels[--depth].Element); };
    bool rooted = false;
    const char* textStart = nullptr;
    TToken token;
    while (NextTagToken(token)) {
        // The walker's records go elsewhere while the text is read once,
        // front to back: the bytes a few tags on are fetched meanwhile (the
        // address counted as a number, as it may lie past the text's end).
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(FData) + WalkReadAhead));
        if (token.Kind == tkOpen) {
            if (FDataLength > 0 && (*FData == '?' || *FData == '!')) {
                TNUXXMLEncoding declared;
                ReadInstruction(token, declared);
                continue;
            }
            if (depth > 0) {
                TakeWalkValue(levels[depth - 1], textStart, token.Start);
                levels[depth - 1].Parent = true;
            } else if (std::exchange(rooted, true))
                throw ENUXXMLDocument(detail::XMLSecondRootMessage());
            if (depth >= size_t(NUXXMLMaxDepth))
                throw ENUXXMLDocument(detail::XMLNestingMessage());
            if (depth == levels.size())
                levels.emplace_back();
            TWalkLevel& level = levels[depth];
            level.Restart(this, Integer(depth++));
            const Integer end = ReadWalkTag(level, token);
            walker.Enter(level.Element);
            if (end != tkEnd) {
                leave();
                if (end != tkEmptyEnd)
                    break;
            }
            textStart = FData;
        } else if (token.Kind == tkClose) {
            if (depth == 0)
                break;
            if (!levels[depth - 1].Parent)
                TakeWalkValue(levels[depth - 1], textStart, token.Start);
            leave();
            textStart = nullptr;
        }
    }
    while (depth > 0)
        leave();
}

// --- TNUXTextXMLBuilder ---

namespace {

class TTextWriter {
public:
    TTextWriter(TStream* stream, const TNUXXMLEncoding& encoding, TNUXXMLCodeFormattingSettings settings)
        : FOut(stream), FIndents(settings.Contains(cfsLevelIndents)),
          FNodeLines(settings.Contains(cfsEachNodeFromNewLine)), FAttrLines(settings.Contains(cfsEachAttrFromNewLine))
    {
        // The page actually written, which the declaration names.
        switch (encoding.Encoding) {
        case mxeUTF8: FCodePage = CP_UTF8; break;
        case mxeWindows: FCodePage = encoding.CodePage < 1 ? DefaultSystemCodePage() : Cardinal(encoding.CodePage); break;
        default: FCodePage = DefaultCodePage.load() ? DefaultCodePage.load() : DefaultSystemCodePage(); break;
        }
        if (!IsValidCodePage(FCodePage))
            throw EEncodingError(SInvalidCodePage);
    }

    void Write(const TNUXXMLDocument* document)
    {
        std::string& out = FOut.Data();
        out += "<?xml version=\"1.0\" encoding=\"";
        if (FCodePage == CP_UTF8)
            out += "utf-8";
        else
            out += "Windows-" + std::to_string(FCodePage);
        out += "\"?>\r\n";
        for (Integer i = 0; i < document->Count(); ++i)
            Node(document->Nodes(i), 0);
        FOut.Flush();
    }

private:
    void Tabs(Integer level) { FOut.Data().append(size_t(level), '\t'); }
    void NewLine() { FOut.Data() += "\r\n"; }

    void Value(std::u16string_view value)
    {
        if (FCodePage == CP_UTF8) {
            TUtf8Sink sink{FOut.Data()};
            Escape(value, sink);
            return;
        }
        FScratch.clear();
        TWideSink sink{FScratch};
        Escape(value, sink);
        FOut.Data() += UnicodeToAnsi(FScratch, FCodePage);
    }

    void Node(const TNUXXMLNode* node, Integer level)
    {
        std::string& out = FOut.Data();
        if (FIndents)
            Tabs(level);
        out += '<';
        out += node->NodeName();
        const TNUXXMLAttributes* attributes = node->Attributes();
        for (TNUXXMLAttribute* attr : *attributes) {
            if (attr->Name().empty())
                continue;
            if (FAttrLines) {
                NewLine();
                Tabs(level + 1);
            } else
                out += ' ';
            out += attr->Name();
            out += "=\"";
            Value(attr->ValueView());
            out += '"';
        }
        if (attributes->Count() > 0 && FIndents && FAttrLines) {
            NewLine();
            Tabs(level);
        }
        if (node->NodeValue().empty() && node->Count() == 0)
            out += "/>";
        else {
            out += '>';
            Value(node->NodeValue());
            if (node->Count() > 0) {
                if (FNodeLines)
                    NewLine();
                for (Integer i = 0; i < node->Count(); ++i)
                    Node(node->Nodes(i), level + 1);
                if (FIndents)
                    Tabs(level);
            }
            out += "</";
            out += node->NodeName();
            out += '>';
        }
        if (FNodeLines)
            NewLine();
        FOut.Commit();
    }

    detail::TXMLOutput FOut;
    bool FIndents, FNodeLines, FAttrLines;
    Cardinal FCodePage = CP_UTF8;
    UnicodeString FScratch;
};

} // namespace

void TNUXTextXMLBuilder::Build() { TTextWriter(FStream, FDocument->Encoding(), FSettings).Write(FDocument); }
