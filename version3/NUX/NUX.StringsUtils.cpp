/*
 * Searches, compares, edits, splits and converts UTF-16 and ANSI text, and formats durations and
 * matches word masks on top of that. Case changes follow the user locale, apart from a few ASCII
 * shortcuts. Conversions that name no code page read the shared DefaultCodePage at each call, so
 * their results change with it. The splitting functions all run through one template that hands
 * each part to a callback. The list of installed code pages is built on first request, held in one
 * file-level pointer and freed by the unit's finalizer.
 */
#include "version3/NUX/NUX.StringsUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/os/CodePages.h"
#include "platform/os/Locale.h"
#include "platform/rtl/NumberText.h"

namespace v3 {

IMPLEMENT_CLASS(TNUXCodePages)
IMPLEMENT_CLASS(TNUXStringMask)

std::atomic<Cardinal> DefaultCodePage{0};

namespace {

TNUXCodePages* CodePagesInstance = nullptr;

// Also resets the pointer, so it does not dangle after the shutdown.
void FinalizeStringsUtils() { FreeAndNil(CodePagesInstance); }

// Calls AEmit for every part between separators; the number of separators + 1.
template <class C, class Emit>
Integer Explode(std::basic_string_view<C> S, C ASeparator, Emit AEmit)
{
    // An empty S still emits one empty part, and so does a separator at the end: "a;b;" gives "a",
    // "b" and "". The callback stops the split by returning false, and the part it refused is
    // counted.
    Integer count = 0;
    size_t first = 0;
    for (;;) {
        const size_t last = S.find(ASeparator, first);
        ++count;
        if (!AEmit(S.substr(first, last == S.npos ? S.npos : last - first)))
            return count;
        if (last == S.npos)
            return count;
        // May equal the size of S after a trailing separator; find and substr accept that position
        // and yield the last, empty part.
        first = last + 1;
    }
}

// Upper case of one char in the user locale.
char16_t UpperChar(char16_t C) { return LinguisticUpperCase(std::u16string_view(&C, 1))[0]; }

} // namespace

const TUnit NUXStringsUtilsUnit{"v3.NUX.StringsUtils", nullptr, &FinalizeStringsUtils};

// --- Search and comparison ---------------------------------------------------------------

Integer WideCharPos(char16_t C, std::u16string_view S)
{
    const size_t p = S.find(C);
    return p == S.npos ? 0 : Integer(p + 1);
}

Integer WidePos(std::u16string_view ASub, std::u16string_view S, bool AIgnoreCase, Integer AOffset)
{
    return WidePosWholeWord(ASub, S, AIgnoreCase, false, AOffset);
}

Integer WidePosWholeWord(std::u16string_view ASub, std::u16string_view S, bool AIgnoreCase, bool AWholeWord,
                         Integer AOffset)
{
    // An empty pattern and an offset below 1 find nothing; the offset check also keeps the cast to
    // size_t below from wrapping.
    if (ASub.empty() || AOffset < 1)
        return 0;
    // Declared outside the block because ASub and S are pointed at these copies and used until the
    // return.
    UnicodeString subUpper, textUpper;
    if (AIgnoreCase) {
        subUpper = WideUpperCase(ASub);
        textUpper = WideUpperCase(S);
        ASub = subUpper;
        S = textUpper;
    }
    // An offset behind the end of S skips the loop and gives 0.
    for (size_t from = size_t(AOffset - 1); from <= S.size();) {
        const size_t hit = S.find(ASub, from);
        if (hit == S.npos)
            return 0;
        const size_t end = hit + ASub.size();
        // Looking for the whole word "cat" in "concat cat", the hit at index 3 fails because "n"
        // stands before it. The search goes on at index 6, and the hit at 7 has a space before it
        // and the end of S behind it, so the result is 8.
        if (!AWholeWord || ((hit == 0 || IsWordDelimiter(S[hit - 1])) && (end == S.size() || IsWordDelimiter(S[end]))))
            return Integer(hit + 1);
        from = end;
    }
    return 0;
}

Integer WideCompare(std::u16string_view S1, std::u16string_view S2, bool AIgnoreCase)
{
    return LocaleCompare(S1, S2, AIgnoreCase);
}

bool WideSameText(std::u16string_view S1, std::u16string_view S2)
{
    if (S1.size() != S2.size())
        return false;
    // The comparison tells texts apart unless they are canonically
    // equivalent once upper-cased: while both run in ASCII, which stays as
    // it is, its upper-cased units decide.
    for (size_t i = 0; i < S1.size(); ++i) {
        const char16_t a = S1[i], b = S2[i];
        // From the first non-ASCII unit on, the locale must decide over the whole texts, since a
        // unit may combine with the ASCII char before it.
        if (a >= 0x80 || b >= 0x80)
            return LocaleCompare(S1, S2, true) == 0;
        auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
        if (upper(a) != upper(b))
            return false;
    }
    return true;
}

bool WideStartsText(std::u16string_view S, std::u16string_view APrefix)
{
    // The length test comes first, so the cut always has as many units as the prefix, as
    // WideSameText requires.
    return S.size() >= APrefix.size() && WideSameText(S.substr(0, APrefix.size()), APrefix);
}

bool WideIsOneOf(std::u16string_view S, std::initializer_list<std::u16string_view> AValues)
{
    return std::any_of(AValues.begin(), AValues.end(), [&](std::u16string_view v) { return WideSameText(S, v); });
}

bool SameTextASCII(std::u16string_view S1, std::u16string_view S2)
{
    // Works without the user locale, so the answer is the same on every system. Only "a" to "z"
    // move, by 32: 97 becomes 65.
    auto fold = [](char16_t C) { return C >= u'a' && C <= u'z' ? char16_t(C - 32) : C; };
    return S1.size() == S2.size() && std::equal(S1.begin(), S1.end(), S2.begin(),
                                                [&](char16_t A, char16_t B) { return fold(A) == fold(B); });
}

Integer WideCompareLogical(std::u16string_view S1, std::u16string_view S2) { return StrCmpLogicalW(S1, S2); }

const char16_t* WideStrScan(const char16_t* P, char16_t C)
{
    // P must end in a zero. C is tested before the terminator, so searching for char 0 returns the
    // terminator itself and not nil.
    for (; *P != C; ++P)
        if (*P == 0)
            return nullptr;
    return P;
}

const char16_t* WideStrScanLen(const char16_t* P, Integer ACount, char16_t C)
{
    // Only the count ends the search; zero chars are passed over like any other, and a count of 0
    // or less gives nil.
    for (Integer i = 0; i < ACount; ++i)
        if (P[i] == C)
            return P + i;
    return nullptr;
}

bool AnsiPosInBuffer(std::string_view APattern, const void* ABuffer, Integer ABufferSize, Integer AFrom,
                     Integer& AOffset)
{
    // Refuses a pattern longer than what is left behind AFrom. This also rules out a negative
    // buffer size before it is cast to size_t. AOffset is written on a hit only.
    if (APattern.empty() || AFrom < 0 || ABufferSize - AFrom < Integer(APattern.size()))
        return false;
    const std::string_view buffer(static_cast<const char*>(ABuffer), size_t(ABufferSize));
    const size_t hit = buffer.find(APattern, size_t(AFrom));
    if (hit == buffer.npos)
        return false;
    AOffset = Integer(hit);
    return true;
}

// --- Editing ------------------------------------------------------------------------------------

UnicodeString WideLowerCase(std::u16string_view S) { return LinguisticLowerCase(S); }

UnicodeString WideUpperCase(std::u16string_view S) { return LinguisticUpperCase(S); }

UnicodeString WideCapitalizeFirst(std::u16string_view S)
{
    UnicodeString result = WideLowerCase(S);
    for (char16_t& c : result) {
        // A char that upper-casing leaves alone, such as a digit or a bracket, is passed over: "1.
        // APRIL" becomes "1. April".
        const char16_t upper = UpperChar(c);
        if (upper != c) {
            c = upper;
            break;
        }
    }
    return result;
}

UnicodeString WideCapitalize(std::u16string_view S)
{
    UnicodeString result = WideLowerCase(S);
    bool capitalize = true;
    for (char16_t& c : result) {
        if (capitalize) {
            const char16_t upper = UpperChar(c);
            // The flag stays set until a char really changes, so leading digits and signs do not
            // use it up: "(live)" becomes "(Live)" and "2nd" becomes "2Nd".
            capitalize = upper == c;
            c = upper;
        } else if (c != u'\'' && IsWordDelimiter(c)) {
            capitalize = true;
        }
    }
    return result;
}

void WideReplaceChars(UnicodeString& S, std::u16string_view AChars, char16_t AReplace)
{
    for (char16_t& c : S)
        if (AChars.find(c) != AChars.npos)
            c = AReplace;
}

UnicodeString WideDupeString(std::u16string_view S, Integer ACount)
{
    UnicodeString result;
    // Returns before the cast below, where a negative count would ask for a huge reserve.
    if (ACount < 1)
        return result;
    result.reserve(S.size() * size_t(ACount));
    for (Integer i = 0; i < ACount; ++i)
        result += S;
    return result;
}

UnicodeString WideTrim(std::u16string_view S)
{
    // Text of blanks only moves first up to last, so the second loop does not run and the result
    // is empty. Chars above 32, such as the no-break space, are kept.
    size_t first = 0, last = S.size();
    while (first < last && S[first] < 33)
        ++first;
    while (last > first && S[last - 1] < 33)
        --last;
    return UnicodeString(S.substr(first, last - first));
}

void WideCopyToBuffer(char16_t* ABuffer, std::u16string_view S, Integer AMaxChars)
{
    if (AMaxChars <= 0)
        return;
    // Clears the whole buffer, so a shorter text is zero-terminated and no old chars remain behind
    // it.
    std::memset(ABuffer, 0, size_t(AMaxChars) * sizeof(char16_t));
    std::copy_n(S.data(), std::min(S.size(), size_t(AMaxChars)), ABuffer);
}

std::unique_ptr<char16_t[]> WideAllocCopy(std::u16string_view S, Integer& ALength)
{
    ALength = Integer(S.size());
    // make_unique zero-fills the array, so the extra char is already the terminator. ALength does
    // not count it.
    auto copy = std::make_unique<char16_t[]>(S.size() + 1);
    std::copy(S.begin(), S.end(), copy.get());
    return copy;
}

// --- Numbers ------------------------------------------------------------------------------------

bool WideTryParseInt64(const char16_t* P, Integer ACount, Int64& AValue)
{
    if (ACount <= 0)
        return false;
    const bool negative = P[0] == u'-';
    const Integer first = negative ? 1 : 0;
    // A lone "-" has no digits and fails.
    if (first == ACount)
        return false;
    // Gathered as a negative number, whose range holds Int64's minimum.
    Int64 value = 0;
    for (Integer i = first; i < ACount; ++i) {
        if (P[i] < u'0' || P[i] > u'9')
            return false;
        const Integer digit = P[i] - u'0';
        // Checks that value * 10 - digit still fits before computing it. The division rounds
        // toward zero: for digit 8 the bound is -922337203685477580, which lets the minimum
        // through, and for digit 9 it is one higher, so the same value is refused.
        if (value < (std::numeric_limits<Int64>::min() + digit) / 10)
            return false;
        value = value * 10 - digit;
    }
    // The minimum has no positive counterpart, so 9223372036854775808 without a sign fails here
    // and the negation below cannot overflow.
    if (!negative && value == std::numeric_limits<Int64>::min())
        return false;
    AValue = negative ? value : -value;
    return true;
}

Integer AnsiStrToIntDef(std::string_view S, Integer ADefault)
{
    // Widens each byte to one char without a code page, which is enough for ASCII digits.
    return StrToIntDef(UnicodeString(S.begin(), S.end()), ADefault);
}

// --- Splitting ----------------------------------------------------------------------------------

Integer WideExplodeString(std::u16string_view S, char16_t ASeparator, std::vector<UnicodeString>& AParts)
{
    AParts.clear();
    // The parts are copied, so AParts does not depend on the lifetime of S.
    const Integer count = Explode(S, ASeparator, [&](std::u16string_view part) {
        AParts.emplace_back(part);
        return true;
    });
    return S.empty() ? 0 : count;
}

Integer WideExplodeStringAsIntegerArray(std::u16string_view S, char16_t ASeparator, Integer* AValues,
                                        Integer AMaxCount)
{
    if (S.empty() || AMaxCount <= 0)
        return 0;
    Integer filled = 0;
    Explode(S, ASeparator, [&](std::u16string_view part) {
        // Writes before the limit is tested, which is why a limit of 0 or less has to return
        // above. "5;x;7" with a limit of 2 stores 5 and 0 and stops.
        AValues[filled++] = StrToIntDef(UnicodeString(part), 0);
        return filled < AMaxCount;
    });
    return filled;
}

Integer AnsiExplodeString(std::string_view S, char ASeparator, const std::function<void(std::string_view)>& AProc)
{
    // For an empty S, AProc still runs once with an empty part, although the result is 0.
    const Integer count = Explode(S, ASeparator, [&](std::string_view part) {
        AProc(part);
        return true;
    });
    return S.empty() ? 0 : count;
}

// --- Conversions --------------------------------------------------------------------------------

AnsiString WideToAnsiString(std::u16string_view S) { return WideToAnsiString(S, DefaultCodePage); }

AnsiString WideToAnsiString(std::u16string_view S, Cardinal ACodePage) { return UnicodeToAnsi(S, ACodePage); }

UnicodeString AnsiToWideString(std::string_view S) { return AnsiToWideString(S, DefaultCodePage); }

UnicodeString AnsiToWideString(std::string_view S, Cardinal ACodePage) { return AnsiToUnicode(S, ACodePage); }

bool WideToAnsiStringExactly(std::u16string_view S, AnsiString& ABytes)
{
    return UnicodeToAnsiExactly(S, DefaultCodePage, ABytes);
}

// The page is fixed, so a change of DefaultCodePage does not alter the answer.
bool WideHasNonAnsiChars(std::u16string_view S) { return AnsiToUnicode(UnicodeToAnsi(S, 1250), 1250) != S; }

bool IsUTF8(std::string_view S)
{
    const UnicodeString text = DecodeUTF8(S);
    // Plain ASCII reads the same both ways and so gives false, as does malformed input, which
    // decodes to an empty text. AutoDecode loses nothing by that, as it then takes the ANSI
    // reading.
    if (text.empty() || text == AnsiToWideString(S))
        return false;
    // Two encoders are tried because a char beyond 16 bits can arrive as two three-byte
    // surrogates, which EncodeUTF8 reproduces, or as one four-byte sequence, which StringToUtf8
    // reproduces.
    return EncodeUTF8(text) == S || StringToUtf8(text) == S;
}

UnicodeString AutoDecode(std::string_view S) { return IsUTF8(S) ? DecodeUTF8(S) : AnsiToWideString(S); }

void DetectBOM(const void* ABuffer, Integer ASize, Integer& ABOMSize, TNUXTextEncoding& AEncoding)
{
    const auto* p = static_cast<const Byte*>(ABuffer);
    // The size is tested before the bytes, so a buffer shorter than a signature is not read past
    // its end.
    if (ASize >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        AEncoding = teUTF8;
        ABOMSize = 3;
    } else if (ASize >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
        AEncoding = teUnicode;
        ABOMSize = 2;
    } else {
        AEncoding = teAnsi;
        ABOMSize = 0;
    }
}

TNUXTextEncoding DetectStreamBOM(TStream* AStream)
{
    const Int64 start = AStream->Position();
    Byte head[3];
    const Int64 read = AStream->Read(head, sizeof head);
    Integer bomSize;
    TNUXTextEncoding encoding;
    DetectBOM(head, Integer(read), bomSize, encoding);
    // Up to 3 bytes have been read, so the position must be set in each case: one byte back after
    // FF FE, and back to the start when there is no signature.
    AStream->SetPosition(start + bomSize);
    return encoding;
}

// --- Code pages ---------------------------------------------------------------------------------

TNUXCodePages::TNUXCodePages()
{
    // Page 0 and pages without an obtainable name are left out.
    for (Cardinal page : EnumSystemCodePages()) {
        UnicodeString name;
        if (page > 0 && GetCodePageName(page, name))
            FItems.emplace_back(name, page);
    }
    // The stable sort keeps pages with equal names in the order the system listed them.
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const auto& a, const auto& b) { return WideCompareLogical(a.first, b.first) < 0; });
}

TNUXCodePages* CodePages()
{
    // Built on the first call and shared afterwards; the caller must not free it. The check takes
    // no lock, hence the main thread rule.
    if (!CodePagesInstance)
        CodePagesInstance = New<TNUXCodePages>();
    return CodePagesInstance;
}

// --- Time format --------------------------------------------------------------------------------

UnicodeString TNUXTimeFormat::Format(Integer AParts, std::u16string_view APartDelimiter, Double ATimeInSeconds,
                                     bool ASuppressZeroValues, TNUXTimeRounding ARounding)
{
    static constexpr Double divisors[] = {1, 60, 3600, 86400};
    // Works on the absolute value, so rounding up moves away from zero; the sign returns at the
    // end.
    Double value = std::fabs(ATimeInSeconds);
    // The smallest shown part absorbs what is not shown.
    for (Integer i = 0; i < 4 && !(AParts >> i & 1); ++i) {
        // Rounds to the next larger unit for each hidden part below the smallest shown one. With
        // minutes and hours shown, 120.5 seconds round up to 121, then to 3 minutes or 180
        // seconds; rounding down gives 120 both times.
        const Double units = value / divisors[i];
        value = (ARounding == TNUXTimeRounding::Up ? std::ceil(units) : std::floor(units)) * divisors[i];
    }

    UnicodeString result;
    auto append = [&](const UnicodeString& part) {
        if (!result.empty())
            result += APartDelimiter;
        result += part;
    };
    // Goes from days to seconds, and each shown part takes its whole units out of value. The
    // largest shown part is not limited: without days, 90000 seconds give 25 hours.
    for (Integer bit = 4; bit >= 1; --bit) {
        if (!(AParts >> bit & 1))
            continue;
        const Double divisor = divisors[bit - 1];
        const Int64 part = Int64(std::floor(value / divisor));
        value -= Double(part) * divisor;
        // While zero values are suppressed and nothing is written yet, the part gets no leading
        // zero, and empty days and hours are skipped. Minutes and seconds appear even when 0. With
        // hours, minutes and seconds, 65 seconds give "1:05", or "00:01:05" without suppression.
        const bool first = ASuppressZeroValues && result.empty();
        if (first && bit >= 3 && part == 0)
            continue;
        append(!first && part < 10 ? u"0" + IntToStr(part) : IntToStr(part));
    }
    if (AParts & 1) {
        // A rest such as 0.9996 would round to 1000 and take a fourth digit, so it is held at 999.
        const Int64 milliseconds = std::min<Int64>(std::llround(value * 1000), 999);
        append(FormatFloat(u"000", Double(milliseconds)));
    }
    if (ATimeInSeconds < 0 && !result.empty())
        result.insert(0, 1, u'-');
    return result;
}

UnicodeString TNUXTimeFormat::FormatEx(std::u16string_view AFormatString, Double ATimeInSeconds,
                                       TNUXTimeRounding ARounding)
{
    std::vector<UnicodeString> fields;
    WideExplodeString(AFormatString, u';', fields);
    // The index of a letter is its part bit, so the order must match Format: "H" at index 3 sets 1
    // << 3 = 8. Unknown and lower-case letters are ignored.
    static constexpr std::u16string_view letters = u"ZSMHD";
    Integer parts = 0;
    // fields[0] exists even for an empty format, because splitting an empty text still stores one
    // empty part. No part is then selected and the result is empty.
    for (char16_t c : fields[0])
        if (const size_t bit = letters.find(c); bit != letters.npos)
            parts |= 1 << bit;
    const UnicodeString delimiter = fields.size() > 1 ? fields[1] : UnicodeString(u":");
    const bool suppress = fields.size() > 2 && fields[2].find(u'Z') != UnicodeString::npos;
    return Format(parts, delimiter, ATimeInSeconds, suppress, ARounding);
}

// --- String mask --------------------------------------------------------------------------------

TNUXStringMask::TNUXStringMask(std::u16string_view AMask) : FIsEmpty(AMask.empty())
{
    std::vector<UnicodeString> words;
    WideExplodeString(WideUpperCase(AMask), u' ', words);
    // Repeated spaces give empty parts, which are dropped. A mask of spaces only thus has no words
    // and matches every text, though IsEmpty is false for it.
    for (UnicodeString& word : words)
        if (!word.empty())
            FWords.push_back(std::move(word));
}

bool TNUXStringMask::Compare(std::u16string_view AText) const
{
    UnicodeString rest = WideUpperCase(AText);
    for (const UnicodeString& word : FWords) {
        const size_t hit = rest.find(word);
        if (hit == UnicodeString::npos)
            return false;
        // The hit is taken out so that a repeated word needs a second occurrence: the mask "la la"
        // matches "la la land" but not "la".
        rest.erase(hit, word.size());
    }
    return true;
}

} // namespace v3
