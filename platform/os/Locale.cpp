/*
 * Orders and case-maps UTF-16 text through ICU under one locale tag shared by the process. The
 * tag, set by a caller or taken from the environment on first need, becomes an ICU id; a master
 * collator opened from it is cloned for each thread that compares. Setting a tag raises a
 * generation number, and a thread that sees its clone is behind replaces it at its next comparison
 * or sort key. Case is ignored by collating upper-cased copies, not by weakening the collator.
 * Natural ordering adds digit runs on top of the same comparison.
 */
#include "platform/os/Locale.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <mutex>

namespace {

// The locale shared by all threads. Each thread compares with its own clone of
// the master collator (ICU collators must not be used by two threads at once)
// and clones again when the generation shows that the locale changed.
struct TLocaleState {
    // Guards Tag, IcuId and Master. The atomics change under it too, but are also read without it.
    std::mutex Lock;
    std::atomic<bool> Initialized{false};
    UnicodeString Tag;
    std::string IcuId;
    UCollator* Master = nullptr; // opened on first use, kept for the process
    std::atomic<unsigned> Generation{0};
    // Worked out once per tag, so that casing need not take the lock or parse the id again.
    std::atomic<bool> Turkic{false};
};

TLocaleState& State()
{
    static TLocaleState state;
    return state;
}

// The first set of the variables; "de_DE.UTF-8@euro" gives "de-DE";
// anything unusable gives "en-US".
UnicodeString TagFromEnvironment(std::initializer_list<const char*> AVariables = {"LC_ALL", "LC_COLLATE", "LANG"})
{
    const char* value = nullptr;
    // A variable set to an empty string counts as unset: LC_ALL="" with LANG="de_DE.UTF-8" gives
    // "de-DE".
    for (const char* name : AVariables) {
        value = std::getenv(name);
        if (value && *value)
            break;
    }
    // When no variable was usable, value is what the last one gave, null or empty, and both lead
    // to the default.
    std::string tag = value ? value : "";
    // Cut before the tests below, so that "C.UTF-8" is recognised as "C".
    tag = tag.substr(0, tag.find_first_of(".@"));
    std::replace(tag.begin(), tag.end(), '_', '-');
    bool usable = !tag.empty() && tag != "C" && tag != "POSIX" &&
                  std::all_of(tag.begin(), tag.end(), [](char c) { return std::isalnum(Byte(c)) || c == '-'; });
    return usable ? AsciiToString(tag) : UnicodeString(u"en-US");
}

// Sets the locale; the caller holds the lock.
void ApplyTag(TLocaleState& state, UnicodeString tag)
{
    // An empty tag stands for the environment's choice, at first use as well as from
    // SetUserLocale.
    if (tag.empty())
        tag = TagFromEnvironment();
    std::string utf8 = StringToUtf8(tag);
    char id[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(utf8.c_str(), id, sizeof id, nullptr, &status);
    state.IcuId = U_SUCCESS(status) ? id : "";
    state.Tag = std::move(tag);
    // "tr_TR" gives "tr"; an id without '_' is taken whole.
    std::string language = state.IcuId.substr(0, state.IcuId.find('_'));
    state.Turkic = language == "tr" || language == "az";
    // Clones held by threads are collators of their own and outlive the master; each is closed by
    // its thread.
    if (state.Master) {
        ucol_close(state.Master);
        state.Master = nullptr;
    }
    // Stored after Turkic: a thread that reads true here with acquire, without the lock, then also
    // sees the matching Turkic.
    state.Initialized.store(true, std::memory_order_release);
    state.Generation.fetch_add(1, std::memory_order_release);
}

// The caller holds the lock. Testing again under it lets only one of several racing threads apply
// the default, and keeps a tag that SetUserLocale set first.
void EnsureInitialized(TLocaleState& state)
{
    if (!state.Initialized)
        ApplyTag(state, {});
}

UCollator* OpenMaster(const std::string& id)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(id.c_str(), &status);
    if (U_FAILURE(status)) {
        // ICU calls return at once when handed a failed status, so it is reset before the second
        // attempt.
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
        if (U_FAILURE(status))
            return nullptr;
    }
    // Tertiary order, then code points (NFD) for what tertiary strength finds
    // equal: only canonically equivalent text compares equal.
    ucol_setStrength(collator, UCOL_IDENTICAL);
    return collator;
}

// Owns one thread's clone and closes it when the thread ends. Valid tells "not made yet" from
// "made, but ICU gave none", so a null result is remembered until the generation changes instead
// of being tried again at each call.
struct TThreadCollator {
    UCollator* Collator = nullptr;
    unsigned Generation = 0;
    bool Valid = false;
    ~TThreadCollator()
    {
        if (Collator)
            ucol_close(Collator);
    }
};

thread_local TThreadCollator tCollator;

// The calling thread's collator; nullptr when ICU has none at all.
UCollator* ThreadCollator()
{
    TLocaleState& state = State();
    TThreadCollator& own = tCollator;
    // The usual path takes no lock; only a first use or a changed locale goes on to the locked
    // part.
    if (own.Valid && own.Generation == state.Generation.load(std::memory_order_acquire))
        return own.Collator;
    std::lock_guard lock(state.Lock);
    // Comes before the generation is noted below: the first ApplyTag raises it from 0 to 1, and a
    // clone marked 0 would look outdated at once.
    EnsureInitialized(state);
    if (!state.Master)
        state.Master = OpenMaster(state.IcuId);
    if (own.Collator)
        ucol_close(own.Collator);
    own.Collator = nullptr;
    if (state.Master) {
        UErrorCode status = U_ZERO_ERROR;
        own.Collator = ucol_clone(state.Master, &status);
        if (U_FAILURE(status))
            own.Collator = nullptr;
    }
    // Relaxed is enough, because the generation changes only while this lock is held.
    own.Generation = state.Generation.load(std::memory_order_relaxed);
    own.Valid = true;
    return own.Collator;
}

bool TurkicLocale()
{
    TLocaleState& state = State();
    if (!state.Initialized.load(std::memory_order_acquire)) {
        std::lock_guard lock(state.Lock);
        EnsureInitialized(state);
    }
    return state.Turkic.load(std::memory_order_relaxed);
}

// Orders by UTF-16 value, the fallback when the collator cannot be used. Surrogates (0xD800 to
// 0xDFFF) therefore sort before units such as 0xFF21.
Integer CodeUnitCompare(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB)
{
    auto result = std::u16string_view(a, lengthA).compare(std::u16string_view(b, lengthB));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

Integer Collate(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB)
{
    UCollator* collator = ThreadCollator();
    // ICU takes 32-bit signed lengths, so longer texts are compared by code unit.
    if (!collator || lengthA > INT32_MAX || lengthB > INT32_MAX)
        return CodeUnitCompare(a, lengthA, b, lengthB);
    switch (ucol_strcoll(collator, reinterpret_cast<const UChar*>(a), int32_t(lengthA),
                         reinterpret_cast<const UChar*>(b), int32_t(lengthB))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

// Upper-cased copy of a buffer: in `stack` when it fits, else in `heap`.
template <size_t N>
const char16_t* UpperCopy(const char16_t* text, size_t length, char16_t (&stack)[N], UnicodeString& heap)
{
    // The result points into one of the caller's two buffers, which must outlive its use. With N =
    // 256, 256 units stay on the stack and 257 go to the heap.
    char16_t* out = stack;
    if (length > N) {
        heap.resize(length);
        out = heap.data();
    }
    std::copy(text, text + length, out);
    CharUpperBuff(out, length);
    return out;
}

} // namespace

UnicodeString UserLocale()
{
    TLocaleState& state = State();
    std::lock_guard lock(state.Lock);
    EnsureInitialized(state);
    return state.Tag;
}

void SetUserLocale(const UnicodeString& tag)
{
    TLocaleState& state = State();
    std::lock_guard lock(state.Lock);
    ApplyTag(state, tag);
}

// Reads the environment at each call and is not affected by SetUserLocale.
LANGID GetUserDefaultUILanguage()
{
    const std::string tag = StringToUtf8(TagFromEnvironment({"LC_ALL", "LC_MESSAGES", "LANG"}));
    char id[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(tag.c_str(), id, sizeof id, nullptr, &status);
    const uint32_t lcid = U_SUCCESS(status) ? uloc_getLCID(id) : 0;
    // The low 16 bits of an LCID are the language id; 0 means that ICU knows none.
    return lcid ? LANGID(lcid & 0xFFFF) : LANGID(0x409);
}

Integer LocaleCompare(const char16_t* a, size_t lengthA, const char16_t* b, size_t lengthB, bool ignoreCase)
{
    // Identical texts, two empty ones included, need neither the collator nor copies.
    if (lengthA == lengthB && std::equal(a, a + lengthA, b))
        return 0;
    if (!ignoreCase)
        return Collate(a, lengthA, b, lengthB);
    char16_t stackA[256], stackB[256];
    UnicodeString heapA, heapB;
    return Collate(UpperCopy(a, lengthA, stackA, heapA), lengthA, UpperCopy(b, lengthB, stackB, heapB), lengthB);
}

// Keys are comparable only when made with the same ignoreCase and under the same locale; after
// SetUserLocale stored keys must be made again.
std::string LocaleSortKey(std::u16string_view text, bool ignoreCase)
{
    char16_t stack[256];
    UnicodeString heap;
    const char16_t* units = ignoreCase ? UpperCopy(text.data(), text.size(), stack, heap) : text.data();
    UCollator* collator = ThreadCollator();
    std::string key;
    if (!collator || text.size() > INT32_MAX) {
        // Code units, high byte first: the order CodeUnitCompare gives.
        key.resize(text.size() * 2);
        // U+0141 becomes 01 41 and sorts after 'Z', 00 5A; with the low byte first, 41 would
        // wrongly come before 5A.
        for (size_t i = 0; i < text.size(); ++i) {
            key[2 * i] = char(units[i] >> 8);
            key[2 * i + 1] = char(units[i] & 0xFF);
        }
        return key;
    }
    // A first guess that often spares the second call: 5 units get 32 bytes, 20 units get 48.
    key.resize(std::max<size_t>(text.size() * 2 + 8, 32));
    auto make = [&] {
        return size_t(ucol_getSortKey(collator, reinterpret_cast<const UChar*>(units), int32_t(text.size()),
                                      reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size())));
    };
    size_t length = make();
    // ICU returns the size needed, closing zero included, even when the buffer was too small, so
    // one retry suffices. A return of 0 is a failure and ends as an empty key.
    if (length > key.size()) {
        key.resize(length);
        length = make();
    }
    // Without the closing zero, which no other byte of a key is.
    key.resize(length > 0 ? length - 1 : 0);
    return key;
}

char16_t CharUpper(char16_t c)
{
    // ASCII is mapped without ICU and regardless of locale: 'i' gives 'I' under "tr" too.
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    UChar32 upper = u_toupper(c);
    // A mapping beyond 0xFFFF would take two units and change the length, so the char is kept.
    return upper <= 0xFFFF ? char16_t(upper) : c;
}

char16_t CharLower(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    UChar32 lower = u_tolower(c);
    return lower <= 0xFFFF ? char16_t(lower) : c;
}

void CharUpperBuff(char16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        text[i] = CharUpper(text[i]);
}

void CharLowerBuff(char16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        text[i] = CharLower(text[i]);
}

UnicodeString AnsiUpperCase(std::u16string_view s)
{
    UnicodeString result(s);
    CharUpperBuff(result.data(), result.size());
    return result;
}

UnicodeString AnsiLowerCase(std::u16string_view s)
{
    UnicodeString result(s);
    CharLowerBuff(result.data(), result.size());
    return result;
}

// Only 'i' needs correcting, since the simple mapping already turns dotless U+0131 into 'I'. The
// test reads the source, because in the result both have become 'I'.
UnicodeString LinguisticUpperCase(std::u16string_view s)
{
    UnicodeString result = AnsiUpperCase(s);
    if (TurkicLocale())
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == u'i')
                result[i] = u'\u0130';
    return result;
}

// Only 'I' needs correcting: U+0130 already maps to 'i'. Equal lengths let one index serve both
// texts.
UnicodeString LinguisticLowerCase(std::u16string_view s)
{
    UnicodeString result = AnsiLowerCase(s);
    if (TurkicLocale())
        for (size_t i = 0; i < s.size(); ++i)
            if (s[i] == u'I')
                result[i] = u'\u0131';
    return result;
}

namespace {

bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9' ? true : c >= 0x80 && u_isdigit(c); }

// Expects a char that IsDecimalDigit accepted; others may give a negative value.
Integer DigitValue(char16_t c) { return c <= u'9' ? c - u'0' : u_charDigitValue(c); }

// Compares two runs of decimal digits by value, at any length.
Integer CompareDigitRuns(std::u16string_view a, std::u16string_view b)
{
    // Drops leading zeros but keeps the last digit: "007" gives "7" and "000" gives "0".
    auto significant = [](std::u16string_view run) {
        size_t i = 0;
        while (i + 1 < run.size() && DigitValue(run[i]) == 0)
            ++i;
        return run.substr(i);
    };
    a = significant(a);
    b = significant(b);
    // Without leading zeros the longer run is the larger number; equal lengths are settled by the
    // first differing digit, so no number is built that could overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        Integer da = DigitValue(a[i]), db = DigitValue(b[i]);
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

size_t DigitRunEnd(std::u16string_view s, size_t i)
{
    while (i < s.size() && IsDecimalDigit(s[i]))
        ++i;
    return i;
}

} // namespace

Integer StrCmpLogicalW(std::u16string_view s1, std::u16string_view s2, bool ignoreCase)
{
    size_t i = 0, j = 0;
    while (i < s1.size() && j < s2.size()) {
        Integer result;
        // Both indexes skip their whole run, whatever its length. "file2" and "file10" agree on
        // four letters, then one digit against two gives -1.
        if (IsDecimalDigit(s1[i]) && IsDecimalDigit(s2[j])) {
            size_t endI = DigitRunEnd(s1, i), endJ = DigitRunEnd(s2, j);
            result = CompareDigitRuns(s1.substr(i, endI - i), s2.substr(j, endJ - j));
            i = endI;
            j = endJ;
        } else {
            result = LocaleCompare(&s1[i], 1, &s2[j], 1, ignoreCase);
            ++i;
            ++j;
        }
        if (result != 0)
            return result;
    }
    // The shared part was equal, so the text with something left sorts last. "a007" and "a7" both
    // end here and give 0.
    if (i < s1.size())
        return 1;
    return j < s2.size() ? -1 : 0;
}
