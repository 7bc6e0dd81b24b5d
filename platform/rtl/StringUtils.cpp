/*
 * Searches, compares, edits, quotes and splits UTF-16 text one code unit at a time. The functions
 * that take positions convert them from 1-based to 0-based on entry and back on return, and clamp
 * or reject bad ones before calling the standard library, whose substr and insert throw on a start
 * past the end. Case-insensitive searching shares one helper and case-insensitive equality rests
 * on CompareText, so both fold letters in the same way. Apart from the two that edit a string in
 * place, the functions return new values and leave their arguments alone.
 */
#include "platform/rtl/StringUtils.h"

#include <algorithm>

namespace {

// Position of `sub` in `s` at or after `from` (0-based), or npos.
size_t Find(std::u16string_view s, std::u16string_view sub, size_t from, bool ignoreCase)
{
    if (!ignoreCase)
        return s.find(sub, from);
    if (sub.size() > s.size())
        return std::u16string_view::npos;
    const char16_t first = UpperAscii(sub[0]);
    // Written as a sum because s.size() - sub.size() is unsigned and must not wrap.
    for (size_t i = from; i + sub.size() <= s.size(); ++i) {
        if (UpperAscii(s[i]) != first)
            continue;
        size_t k = 1;
        while (k < sub.size() && UpperAscii(s[i + k]) == UpperAscii(sub[k]))
            ++k;
        if (k == sub.size())
            return i;
    }
    return std::u16string_view::npos;
}

// The underscore counts as a letter here, so it may start an identifier; digits are tested
// separately in IsValidIdent.
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }

} // namespace

UnicodeString UpperCase(std::u16string_view s)
{
    UnicodeString out(s);
    for (char16_t& c : out)
        c = UpperAscii(c);
    return out;
}

UnicodeString LowerCase(std::u16string_view s)
{
    UnicodeString out(s);
    for (char16_t& c : out)
        c = LowerAscii(c);
    return out;
}

UnicodeString Trim(std::u16string_view s)
{
    size_t first = 0, last = s.size();
    while (first < last && s[first] <= u' ')
        ++first;
    // Stops at `first`, so text made only of blanks ends with both indexes equal and gives an
    // empty string.
    while (last > first && s[last - 1] <= u' ')
        --last;
    return UnicodeString(s.substr(first, last - first));
}

UnicodeString TrimLeft(std::u16string_view s)
{
    size_t first = 0;
    while (first < s.size() && s[first] <= u' ')
        ++first;
    return UnicodeString(s.substr(first));
}

UnicodeString TrimRight(std::u16string_view s)
{
    size_t last = s.size();
    while (last > 0 && s[last - 1] <= u' ')
        --last;
    return UnicodeString(s.substr(0, last));
}

// The first differing code unit decides, and its difference is the result. When one text is a
// prefix of the other the shorter sorts first: "ab" against "abc" gives -1.
Integer CompareStr(std::u16string_view a, std::u16string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<Integer>(a[i]) - static_cast<Integer>(b[i]);
    return static_cast<Integer>(a.size() > b.size()) - static_cast<Integer>(a.size() < b.size());
}

// Folding to upper case affects the order of the characters between "Z" and "a": "a" against "_"
// compares 65 with 95, so the letter comes first.
Integer CompareText(std::u16string_view a, std::u16string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = UpperAscii(a[i]), y = UpperAscii(b[i]);
        if (x != y)
            return static_cast<Integer>(x) - static_cast<Integer>(y);
    }
    return static_cast<Integer>(a.size() > b.size()) - static_cast<Integer>(a.size() < b.size());
}

bool SameStr(std::u16string_view a, std::u16string_view b) { return a == b; }

bool SameText(std::u16string_view a, std::u16string_view b)
{
    // Unequal lengths settle the answer without scanning the text.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

bool SameAsciiText(std::string_view a, std::string_view b)
{
    // Bytes above 127 convert the same way on both sides and lie outside the folded letters, so
    // they match only themselves.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return UpperAscii(char16_t(x)) == UpperAscii(char16_t(y)); });
}

Integer Pos(std::u16string_view sub, std::u16string_view s, Integer offset)
{
    if (sub.empty() || offset < 1 || static_cast<size_t>(offset) > s.size())
        return 0;
    // The search starts at 0-based offset - 1 and the hit is shifted back: "b" in "abcb" from 3 is
    // found at index 3, so the result is 4.
    size_t at = s.find(sub, static_cast<size_t>(offset - 1));
    return at == std::u16string_view::npos ? 0 : static_cast<Integer>(at + 1);
}

UnicodeString Copy(std::u16string_view s, Integer index, Integer count)
{
    // The clamp to the size keeps substr from throwing; an index past the end gives "". A low
    // index does not shorten the count: index -1 with count 3 on "hello" gives "hel".
    size_t start = index < 1 ? 0 : std::min(static_cast<size_t>(index - 1), s.size());
    if (count <= 0)
        return {};
    return UnicodeString(s.substr(start, static_cast<size_t>(count)));
}

void Delete(UnicodeString& s, Integer index, Integer count)
{
    // Unlike Copy, an index below 1 is not moved to 1; nothing is removed. A count that runs past
    // the end is cut off by erase.
    if (index < 1 || static_cast<size_t>(index) > s.size() || count <= 0)
        return;
    s.erase(static_cast<size_t>(index - 1), static_cast<size_t>(count));
}

void Insert(std::u16string_view sub, UnicodeString& s, Integer index)
{
    size_t at = index < 1 ? 0 : std::min(static_cast<size_t>(index - 1), s.size());
    s.insert(at, sub);
}

UnicodeString StringReplace(std::u16string_view s, std::u16string_view oldPattern, std::u16string_view newPattern,
                            TReplaceFlags flags)
{
    // An empty pattern has to leave here: it would match without moving `from` forward, and Find
    // would read its missing first character.
    if (oldPattern.empty())
        return UnicodeString(s);
    const bool all = flags.Contains(rfReplaceAll), ignoreCase = flags.Contains(rfIgnoreCase);
    UnicodeString out;
    size_t from = 0;
    for (;;) {
        size_t at = Find(s, oldPattern, from, ignoreCase);
        if (at == std::u16string_view::npos)
            break;
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        // The search goes on in the source after the match, never in the replaced text, so
        // replacing "a" by "aa" in "aaa" ends with six letters instead of looping.
        from = at + oldPattern.size();
        if (!all)
            break;
    }
    out.append(s.substr(from));
    return out;
}

UnicodeString StringOfChar(char16_t c, Integer count)
{
    return count > 0 ? UnicodeString(static_cast<size_t>(count), c) : UnicodeString();
}

UnicodeString AnsiQuotedStr(std::u16string_view s, char16_t quote)
{
    UnicodeString out;
    // Covers the two outer quotes only; each quote inside the text is doubled and may make the
    // string grow further.
    out.reserve(s.size() + 2);
    out += quote;
    for (char16_t c : s) {
        out += c;
        if (c == quote)
            out += quote;
    }
    out += quote;
    return out;
}

UnicodeString QuotedStr(std::u16string_view s) { return AnsiQuotedStr(s, u'\''); }

UnicodeString AnsiDequotedStr(std::u16string_view s, char16_t quote)
{
    if (s.empty() || s[0] != quote)
        return UnicodeString(s);
    UnicodeString out;
    size_t i = 1;
    bool closed = false;
    while (i < s.size()) {
        if (s[i] == quote) {
            // A doubled quote stands for one character and does not end the text: 'it''s' yields
            // it's. A single quote closes it.
            if (i + 1 < s.size() && s[i + 1] == quote) {
                out += quote;
                i += 2;
                continue;
            }
            closed = true;
            ++i;
            break;
        }
        out += s[i++];
    }
    // Unterminated text stays as it is; text after the closing quote is dropped.
    bool restEmpty = i >= s.size();
    if ((out.empty() || restEmpty) && !(closed && s.back() == quote))
        return UnicodeString(s);
    return out;
}

bool IsDelimiter(std::u16string_view delimiters, std::u16string_view s, Integer index)
{
    if (index < 1 || static_cast<size_t>(index) > s.size())
        return false;
    // The bounds test above makes index - 1 a valid position in `s`.
    return delimiters.find(s[index - 1]) != std::u16string_view::npos;
}

Integer LastDelimiter(std::u16string_view delimiters, std::u16string_view s)
{
    size_t at = s.find_last_of(delimiters);
    return at == std::u16string_view::npos ? 0 : static_cast<Integer>(at + 1);
}

bool StartsStr(std::u16string_view subText, std::u16string_view text) { return text.starts_with(subText); }

bool EndsStr(std::u16string_view subText, std::u16string_view text) { return text.ends_with(subText); }

bool StartsText(std::u16string_view subText, std::u16string_view text)
{
    return subText.size() <= text.size() && SameText(text.substr(0, subText.size()), subText);
}

// The length test guards the subtraction, which would wrap when subText is the longer one.
bool EndsText(std::u16string_view subText, std::u16string_view text)
{
    return subText.size() <= text.size() && SameText(text.substr(text.size() - subText.size()), subText);
}

// An empty subText is not contained in anything, although StartsStr and EndsStr accept it.
bool ContainsStr(std::u16string_view text, std::u16string_view subText)
{
    return !subText.empty() && text.find(subText) != std::u16string_view::npos;
}

bool ContainsText(std::u16string_view text, std::u16string_view subText)
{
    // The test for empty must stand before the call, since Find reads the first character of
    // subText.
    return !subText.empty() && Find(text, subText, 0, true) != std::u16string_view::npos;
}

std::vector<UnicodeString> SplitString(std::u16string_view s, std::u16string_view delimiters)
{
    std::vector<UnicodeString> parts;
    if (s.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find_first_of(delimiters, start);
        // Each delimiter ends a part, even an empty one: "a,,b," split at "," gives "a", "", "b"
        // and "". After a final delimiter `start` equals the size, which substr accepts.
        parts.emplace_back(s.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start));
        if (at == std::u16string_view::npos)
            break;
        start = at + 1;
    }
    return parts;
}

// expectStart is true at the beginning and after each dot, where only a letter or underscore may
// follow. It is still true at the end for empty text and for a trailing dot, so "" and "a." are
// refused, as is "a..b" at its second dot.
bool IsValidIdent(std::u16string_view ident, bool allowDots)
{
    bool expectStart = true;
    for (char16_t c : ident) {
        if (expectStart) {
            if (!IsLetter(c))
                return false;
            expectStart = false;
        } else if (c == u'.' && allowDots) {
            expectStart = true;
        } else if (!IsLetter(c) && !(c >= u'0' && c <= u'9')) {
            return false;
        }
    }
    return !expectStart;
}
