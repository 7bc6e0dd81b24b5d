// Comparison, search, editing and splitting of UTF-16 text, and the search mask.
#include <algorithm>
#include <cstring>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Locale.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TNUXSearchString)

namespace {

// A value no index can have, since 0 is a match at the first char; PosFrom turns it into the 0
// that the 1-based functions return.
constexpr size_t NoMatch = size_t(-1);

// Upper case per code unit with the locale's dotted capital I, so searches
// that ignore case fold as WideUpperCase does, without a copy of the text.
struct TUpperMap {
    bool Turkic;
    // Upper-cases "i" once to learn the locale's rule. Make the map before a loop and reuse it, as
    // the functions below do, rather than calling Current per char.
    static TUpperMap Current() { return {LinguisticUpperCase(u"i")[0] == u'\u0130'}; }
    char16_t operator()(char16_t c) const
    {
        // ASCII is folded without a library call, for example "a" (97) to "A" (65). Only "i"
        // depends on the locale here.
        if (c < 0x80)
            return Turkic && c == u'i' ? u'\u0130' : c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        return CharUpper(c);
    }
};

// Lets the same templates compare exactly. It also serves text that Prepare has already folded,
// where mapping again would be wasted work.
struct TSameMap {
    char16_t operator()(char16_t c) const { return c; }
};

// 0-based index of the first match at or after `from`; the first and last
// chars are tested before the rest.
template <class Map>
size_t FindChars(std::u16string_view text, std::u16string_view pattern, size_t from, Map map)
{
    size_t n = pattern.size();
    // The order of the tests matters: n is compared with the chars left, and that unsigned
    // subtraction cannot wrap once from is known to lie within the text. With 5 chars, from 3 and
    // n 3, only 2 are left, so there is no match. An empty pattern never matches.
    if (n == 0 || from > text.size() || n > text.size() - from)
        return NoMatch;
    char16_t first = map(pattern[0]), last = map(pattern[n - 1]);
    for (size_t i = from, end = text.size() - n; i <= end; ++i) {
        if (map(text[i]) != first || map(text[i + n - 1]) != last)
            continue;
        size_t k = 1;
        // Starts behind the first char and stops before the last, as both have been compared
        // already. For patterns of one or two chars the loop does not run and the test below
        // succeeds at once.
        while (k + 1 < n && map(text[i + k]) == map(pattern[k]))
            ++k;
        if (k + 1 >= n)
            return i;
    }
    return NoMatch;
}

// Whole words are matches with a word delimiter or an end of the text on both
// sides; the search goes on behind a match that is not one.
template <class Map>
size_t FindWord(std::u16string_view text, std::u16string_view pattern, size_t from, bool wholeWord, Map map)
{
    for (;;) {
        size_t p = FindChars(text, pattern, from, map);
        if (p == NoMatch || !wholeWord)
            return p;
        size_t behind = p + pattern.size();
        if ((p == 0 || IsWordDelimiter(text[p - 1])) && (behind >= text.size() || IsWordDelimiter(text[behind])))
            return p;
        // Resumes behind the whole rejected match, so an occurrence that overlaps it is not tried.
        // The loop ends because FindChars refuses empty patterns, which makes every step move
        // forward.
        from = behind;
    }
}

size_t FindWordCased(std::u16string_view text, std::u16string_view pattern, size_t from, bool wholeWord,
                     bool ignoreCase)
{
    return ignoreCase ? FindWord(text, pattern, from, wholeWord, TUpperMap::Current())
                      : FindWord(text, pattern, from, wholeWord, TSameMap{});
}

Integer PosFrom(std::u16string_view sub, std::u16string_view s, bool ignoreCase, Integer offset, bool wholeWord)
{
    // Offsets and results are 1-based here, indexes below are 0-based: offset 3 starts at index 2,
    // and a match at index 4 is returned as 5. An offset below 1 must be refused before the cast,
    // or it would become a huge unsigned number.
    if (offset < 1)
        return 0;
    size_t p = FindWordCased(s, sub, size_t(offset - 1), wholeWord, ignoreCase);
    return p == NoMatch ? 0 : Integer(p + 1);
}

// Calls emit(first, last) for every part between delimiters, at most `limit`.
template <class C, class IsDelimiter, class Emit>
Integer ExplodeBuffer(const C* text, NativeInt length, Integer limit, IsDelimiter isDelimiter, Emit emit)
{
    Integer count = 0;
    NativeInt start = 0;
    // The position equal to length acts as a closing delimiter, which emits the last part. "a,b,"
    // therefore gives "a", "b" and an empty part. An empty text gives no part at all.
    for (NativeInt pos = 0; pos <= length && length > 0; ++pos) {
        if (pos < length && !isDelimiter(text[pos]))
            continue;
        // Tested before emitting, so a limit of 0 or less emits nothing. Text beyond the limit is
        // dropped, not joined to the last part: "a,b,c" with limit 2 gives "a" and "b".
        if (count >= limit)
            break;
        emit(text + start, text + pos);
        ++count;
        start = pos + 1;
    }
    return count;
}

// A part as StrToIntDef(part, 0) reads it. Placements and rectangles are
// short signed decimals, read here in place; any other text (blanks, hex,
// more digits than fit for sure, bad text) takes the full syntax.
Integer PartAsInteger(const char16_t* first, const char16_t* last)
{
    const char16_t* digits = first < last && (*first == u'-' || *first == u'+') ? first + 1 : first;
    // Nine digits give at most 999999999, which fits an Integer, so the loop below needs no
    // overflow test. An empty part and a lone sign also leave here, which makes reading *first at
    // the end valid.
    if (digits == last || last - digits > 9)
        return StrToIntDef(UnicodeString(first, last), 0);
    Integer value = 0;
    for (const char16_t* p = digits; p < last; ++p) {
        if (*p < u'0' || *p > u'9')
            return StrToIntDef(UnicodeString(first, last), 0);
        value = value * 10 + (*p - u'0');
    }
    return *first == u'-' ? -value : value;
}

// The returned function keeps a view, not a copy, so the chars must outlive it.
auto InSet(std::u16string_view chars)
{
    return [chars](char16_t c) { return chars.find(c) != std::u16string_view::npos; };
}

} // namespace

bool IsWordDelimiter(char16_t c)
{
    // One bit per ASCII code, set at compile time: code 65 is bit 1 of Bits[1], because 65 >> 6 is
    // 1 and 65 & 63 is 1. This spares a scan of WordDelimiters for each char tested.
    static constexpr struct TAsciiDelimiters {
        UInt64 Bits[2] = {};
        constexpr TAsciiDelimiters()
        {
            for (char16_t d : WordDelimiters)
                if (d < 128)
                    Bits[d >> 6] |= UInt64(1) << (d & 63);
        }
    } ascii;
    if (c < 128)
        return ascii.Bits[c >> 6] >> (c & 63) & 1;
    // Beyond ASCII only the curly double quotes and the angle quotes count. A further non-ASCII
    // delimiter has to be added here, since the table above skips such entries of WordDelimiters.
    return c == u'\u201C' || c == u'\u201D' || c == u'\u00AB' || c == u'\u00BB';
}

// --- Comparison ----------------------------------------------------------

Integer WideCompareChars(const char16_t* p1, const char16_t* p2, NativeInt length1, bool ignoreCase,
                         NativeInt length2)
{
    // A negative length counts as empty; cast directly to size_t it would become an enormous one.
    return LocaleCompare(p1, size_t(std::max<NativeInt>(length1, 0)), p2, size_t(std::max<NativeInt>(length2, 0)),
                         ignoreCase);
}

Integer WideCompare(std::u16string_view s1, std::u16string_view s2, bool ignoreCase)
{
    return LocaleCompare(s1, s2, ignoreCase);
}

bool WideSameText(std::u16string_view s1, std::u16string_view s2)
{
    // Texts of different length are unequal without asking the locale, even if its rules might
    // treat them as the same.
    return s1.size() == s2.size() && LocaleCompare(s1, s2, true) == 0;
}

bool WideIsOneOf(std::u16string_view s, std::initializer_list<std::u16string_view> values)
{
    return std::any_of(values.begin(), values.end(), [s](std::u16string_view v) { return WideSameText(s, v); });
}

bool WideStartsWith(std::u16string_view s, std::u16string_view prefix, bool ignoreCase)
{
    return s.size() >= prefix.size() && LocaleCompare(s.substr(0, prefix.size()), prefix, ignoreCase) == 0;
}

bool WideEndsWith(std::u16string_view s, std::u16string_view suffix, bool ignoreCase)
{
    // The size test comes first because the subtraction in substr would wrap for a suffix longer
    // than the text.
    return s.size() >= suffix.size() && LocaleCompare(s.substr(s.size() - suffix.size()), suffix, ignoreCase) == 0;
}

Integer WideCompareLogical(std::u16string_view s1, std::u16string_view s2, bool ignoreCase)
{
    return StrCmpLogicalW(s1, s2, ignoreCase);
}

// --- Search --------------------------------------------------------------

Integer WideCharPos(char16_t c, std::u16string_view s)
{
    size_t p = s.find(c);
    return p == std::u16string_view::npos ? 0 : Integer(p + 1);
}

const char16_t* WideStrScan(const char16_t* text, char16_t c)
{
    for (;; ++text) {
        // The wanted char is tested before the terminator, so a search for the zero char returns
        // the address of the terminator. The text must be zero-terminated.
        if (*text == c)
            return text;
        if (*text == 0)
            return nullptr;
    }
}

const char16_t* WideStrScanLen(const char16_t* text, NativeInt length, char16_t c)
{
    // Bounded by length alone: zero chars are ordinary content here and no terminator is needed.
    for (NativeInt i = 0; i < length; ++i)
        if (text[i] == c)
            return text + i;
    return nullptr;
}

Integer WidePos(std::u16string_view sub, std::u16string_view s, bool ignoreCase, Integer offset)
{
    return PosFrom(sub, s, ignoreCase, offset, false);
}

Integer WidePosEx(std::u16string_view sub, std::u16string_view s, bool ignoreCase, Integer offset, bool wholeWord)
{
    return PosFrom(sub, s, ignoreCase, offset, wholeWord);
}

// All offsets count bytes from the start of buffer, and endOffset is exclusive. The offset found
// is relative to buffer, not to startOffset, and keeps its old value when the result is False.
bool MemPos(const void* pattern, NativeInt patternLength, const void* buffer, NativeInt startOffset,
            NativeInt endOffset, NativeInt& offset)
{
    if (patternLength <= 0 || startOffset < 0 || endOffset - startOffset < patternLength)
        return false;
    const auto* pat = static_cast<const Byte*>(pattern);
    const auto* base = static_cast<const Byte*>(buffer);
    const Byte first = pat[0], last = pat[patternLength - 1];
    const Byte* p = base + startOffset;
    // The last place where the whole pattern still fits: with endOffset 10 and 4 bytes of pattern
    // it is byte 6. Both memchr and the look at the last byte stay inside the range because p
    // never passes it.
    const Byte* lastStart = base + endOffset - patternLength;
    while (p <= lastStart) {
        p = static_cast<const Byte*>(std::memchr(p, first, size_t(lastStart - p + 1)));
        if (!p)
            return false;
        if (p[patternLength - 1] == last && std::memcmp(p, pat, size_t(patternLength)) == 0) {
            offset = p - base;
            return true;
        }
        ++p;
    }
    return false;
}

bool MemPosAnsi(std::string_view pattern, const void* buffer, NativeInt startOffset, NativeInt endOffset,
                NativeInt& offset)
{
    return MemPos(pattern.data(), NativeInt(pattern.size()), buffer, startOffset, endOffset, offset);
}

bool MemPosWide(std::u16string_view pattern, const void* buffer, NativeInt startOffset, NativeInt endOffset,
                NativeInt& offset)
{
    // The length is doubled to bytes. MemPos moves byte by byte, so a match may also start at an
    // odd offset.
    return MemPos(pattern.data(), NativeInt(pattern.size() * 2), buffer, startOffset, endOffset, offset);
}

// --- Editing -------------------------------------------------------------

UnicodeString WideReplace(std::u16string_view s, std::u16string_view pattern, std::u16string_view replacement,
                          bool wholeWord, bool ignoreCase)
{
    UnicodeString result;
    size_t from = 0;
    for (;;) {
        // Searches the source and not the result, so inserted text is never replaced again and
        // replacing "a" by "aa" ends. Word limits are judged by the neighbours in the source too.
        // An empty pattern finds nothing and returns the text unchanged.
        size_t p = FindWordCased(s, pattern, from, wholeWord, ignoreCase);
        if (p == NoMatch)
            break;
        result.append(s.substr(from, p - from)).append(replacement);
        from = p + pattern.size();
    }
    return result.append(s.substr(from));
}

UnicodeString WideReplaceChars(std::u16string_view s, std::u16string_view chars, char16_t c)
{
    UnicodeString result(s);
    auto inSet = InSet(chars);
    std::replace_if(result.begin(), result.end(), inSet, c);
    return result;
}

UnicodeString WideTrim(std::u16string_view s)
{
    size_t first = 0, last = s.size();
    // Removes blanks and all control chars, including zero chars. Other spaces such as U+00A0
    // stay.
    while (first < last && s[first] < 33)
        ++first;
    while (last > first && s[last - 1] < 33)
        --last;
    return UnicodeString(s.substr(first, last - first));
}

UnicodeString WideDupeString(std::u16string_view s, Integer count)
{
    UnicodeString result;
    if (count <= 0)
        return result;
    result.reserve(s.size() * size_t(count));
    for (Integer i = 0; i < count; ++i)
        result.append(s);
    return result;
}

void WideCopyToBuffer(char16_t* buffer, std::u16string_view s, Integer maxChars)
{
    if (maxChars <= 0)
        return;
    // The buffer needs room for maxChars chars, as all of it is cleared. Copying at most maxChars
    // - 1 keeps a terminator: "abcdef" with maxChars 4 leaves "abc" and a zero.
    std::fill_n(buffer, maxChars, u'\0');
    std::copy_n(s.data(), std::min(s.size(), size_t(maxChars - 1)), buffer);
}

UnicodeString WideLowerCase(std::u16string_view s) { return LinguisticLowerCase(s); }

UnicodeString WideUpperCase(std::u16string_view s) { return LinguisticUpperCase(s); }

char16_t WideUpperChar(char16_t c) { return TUpperMap::Current()(c); }

UnicodeString WideCapitalize(std::u16string_view s, bool keepCase)
{
    UnicodeString result = keepCase ? UnicodeString(s) : WideLowerCase(s);
    TUpperMap upper = TUpperMap::Current();
    char16_t previous = 0;
    for (size_t i = 0; i < result.size(); ++i) {
        char16_t c = result[i];
        // The apostrophe is excluded so that "don't" becomes "Don't" and not "Don'T". previous
        // holds the char as it was before upper-casing.
        if (i == 0 || (previous != u'\'' && IsWordDelimiter(previous)))
            result[i] = upper(c);
        previous = c;
    }
    return result;
}

UnicodeString WideCapitalizeFirst(std::u16string_view s)
{
    UnicodeString result = WideLowerCase(s);
    TUpperMap upper = TUpperMap::Current();
    for (char16_t& c : result) {
        char16_t u = upper(c);
        // The first char that has a different upper case is the one to raise, so leading digits
        // and brackets are passed over: "(HELLO" becomes "(Hello".
        if (u != c) {
            c = u;
            break;
        }
    }
    return result;
}

// --- Splitting -----------------------------------------------------------

Integer WideCountChars(std::u16string_view s, std::u16string_view chars)
{
    return Integer(std::count_if(s.begin(), s.end(), InSet(chars)));
}

Integer WideExplodeString(std::u16string_view s, std::u16string_view delimiters, std::vector<UnicodeString>& parts)
{
    parts.clear();
    // An empty text leaves one empty part in the vector but returns 0, so here the result differs
    // from parts.size().
    if (s.empty()) {
        parts.emplace_back();
        return 0;
    }
    // Without a limit there is exactly one part more than there are delimiters, so the vector is
    // allocated once.
    parts.reserve(size_t(WideCountChars(s, delimiters)) + 1);
    return ExplodeBuffer(s.data(), NativeInt(s.size()), INT32_MAX, InSet(delimiters),
                         [&](const char16_t* first, const char16_t* last) { parts.emplace_back(first, last); });
}

Integer WideExplodeStringEx(std::u16string_view s, std::u16string_view delimiters, void* data,
                            const TNUXExplodeReceiver& receiver, Integer limit)
{
    // The receiver gets pointers into s, not copies. They are not zero-terminated and are valid
    // only while the text behind s is.
    return ExplodeBuffer(s.data(), NativeInt(s.size()), limit, InSet(delimiters),
                         [&](const char16_t* first, const char16_t* last) { receiver(first, last, data); });
}

Integer WideExplodeStringAsIntegerArray(std::u16string_view s, char16_t delimiter, Integer* values, Integer limit)
{
    // A null array turns the limit into 0, so nothing is written. Otherwise values needs room for
    // limit entries; those behind the returned count keep their contents.
    return ExplodeBuffer(s.data(), NativeInt(s.size()), values ? limit : 0,
                         [delimiter](char16_t c) { return c == delimiter; },
                         [&](const char16_t* first, const char16_t* last) { *values++ = PartAsInteger(first, last); });
}

Integer ExplodeAnsiString(const char* bytes, NativeInt length, char delimiter, const TNUXAnsiExplodeReceiver& receiver,
                          Integer limit)
{
    return ExplodeBuffer(bytes, length, limit, [delimiter](char c) { return c == delimiter; }, receiver);
}

// --- Search mask ---------------------------------------------------------

TNUXSearchString::TNUXSearchString(const UnicodeString& mask, bool ignoreCase) : FIgnoreCase(ignoreCase)
{
    // FIgnoreCase has to be set before this call, because SetValue folds the mask according to it.
    SetValue(mask);
}

UnicodeString TNUXSearchString::Value()
{
    std::lock_guard lock(FLock);
    return FValue;
}

void TNUXSearchString::SetValue(const UnicodeString& value)
{
    std::lock_guard lock(FLock);
    FValue = value;
    FEmpty = FValue.empty();
    // An empty mask has no parts, and EndComparing finds no unmatched one among them, so it
    // accepts every text.
    if (FEmpty) {
        FMask.clear();
        FMaskResult.clear();
        return;
    }
    UnicodeString prepared;
    // The mask is folded once here and each text in AddToCompare, both by Prepare, so the
    // comparison itself can be exact.
    Prepare(FValue, prepared);
    WideExplodeString(prepared, std::u16string_view(&FSeparator, 1), FMask);
    // FMaskResult runs parallel to FMask, one flag per part, and must be resized whenever the
    // parts change.
    FMaskResult.assign(FMask.size(), false);
}

void TNUXSearchString::SetIgnoreCase(bool value)
{
    if (value == FIgnoreCase)
        return;
    FIgnoreCase = value;
    // FMask holds text folded under the old setting, so it is rebuilt from the unfolded FValue.
    // Value returns a copy and has released the lock by the time SetValue takes it.
    SetValue(Value());
}

void TNUXSearchString::Prepare(std::u16string_view s, UnicodeString& out) const
{
    out.assign(s);
    if (FIgnoreCase) {
        TUpperMap upper = TUpperMap::Current();
        for (char16_t& c : out)
            c = upper(c);
    }
}

void TNUXSearchString::BeginComparing()
{
    // The lock stays held until EndComparing, since the flags and FWork belong to one comparison
    // at a time. Every BeginComparing needs its EndComparing, also when something throws in
    // between, as Compare shows.
    FLock.Enter();
    FMaskResult.assign(FMask.size(), false);
}

void TNUXSearchString::AddToCompare(std::u16string_view s)
{
    // Works on a fresh copy, so blanking out matches affects this text only. Several texts may be
    // added in one comparison; a part found in one of them stays found for the rest.
    Prepare(s, FWork);
    for (size_t i = 0; i < FMask.size(); ++i) {
        if (FMaskResult[i])
            continue;
        const UnicodeString& part = FMask[i];
        // Empty parts, as two separators in a row produce, count as found. They need the special
        // case because FindChars never matches an empty pattern.
        size_t p = part.empty() ? 0 : FindChars(FWork, part, 0, TSameMap{});
        if (p == NoMatch)
            continue;
        // Parts take their first free occurrence in mask order. With "an" twice in the mask,
        // "banana" matches at 1 and then at 3, while "ban" satisfies only the first.
        FMaskResult[i] = true;
        // Used up: the same occurrence cannot satisfy another part.
        std::fill_n(FWork.begin() + std::ptrdiff_t(p), part.size(), u'\0');
    }
}

bool TNUXSearchString::EndComparing()
{
    // The flags must be read before the lock is released, as another thread may reset them right
    // afterwards.
    bool result = std::all_of(FMaskResult.begin(), FMaskResult.end(), [](bool matched) { return matched; });
    FLock.Leave();
    return result;
}

bool TNUXSearchString::Compare(std::u16string_view s)
{
    BeginComparing();
    try {
        AddToCompare(s);
    } catch (...) {
        // EndComparing is not reached after an exception, so the lock is released here; otherwise
        // other threads would wait for it forever.
        FLock.Leave();
        throw;
    }
    return EndComparing();
}
