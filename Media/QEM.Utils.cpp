/*
 * Repairs text that was read in the wrong code page, and separates guest artists from titles and
 * artist lists. The code page part treats a text word by word, so that words which already hold
 * real Unicode stay untouched beside words that are still single bytes. The resolver runs a series
 * of patterns over the artists and then the title; each match is cut out of the text, and the
 * names inside it go to one shared list that becomes the new artist field.
 */
#include "Media/QEM.Utils.h"

#include <cstdlib>
#include <cstring>

// Must stand before the include: it makes the generic PCRE2 names stand for the 16-bit library,
// which matches the UTF-16 units of UnicodeString.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <functional>
#include <vector>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/StringUtils.h"

namespace {

bool IsDelimiter(char16_t c)
{
    static constexpr std::u16string_view delimiters =
        u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D\u00AB\u00BB' \r\n\t_";
    return c == 0 || delimiters.find(c) != std::u16string_view::npos;
}

// Expects a value up to 255, read as a Windows-1251 byte. The set has to agree with
// Windows1251Letter, which translates exactly what passes here.
bool IsCyrillicLetter(char16_t c)
{
    return c == 165 || c == 168 || c == 170 || c == 171 || c == 175 || (c >= 178 && c <= 180) ||
           (c >= 184 && c <= 187) || (c >= 191 && c <= 255);
}

char16_t Windows1251Letter(char16_t c)
{
    // The main alphabet lies in one run in both encodings, so an offset is enough: 207 + 848 =
    // 1055, which is U+041F. The letters below 192 are scattered and need the table.
    if (c >= 192)
        return static_cast<char16_t>(c + 848);
    switch (c) {
    case 168: return 0x0401;
    case 184: return 0x0451;
    case 170: return 0x0404;
    case 186: return 0x0454;
    case 175: return 0x0407;
    case 191: return 0x0457;
    case 178: return 0x0406;
    case 179: return 0x0456;
    case 165: return 0x0490;
    case 180: return 0x0491;
    case 185: return 0x2116;
    default: return c; // the guillemets
    }
}

// The first of LC_ALL, LC_MESSAGES and LANG that is set decides, as the
// C library does.
bool UserLanguageIsCyrillic()
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset and the next one is asked. A filled one ends the
        // search whatever it holds, so LC_ALL=en_US beats LANG=ru_RU.
        if (value && *value)
            return std::strncmp(value, "ru_", 3) == 0 || std::strncmp(value, "uk_", 3) == 0 ||
                   std::strcmp(value, "ru") == 0 || std::strcmp(value, "uk") == 0;
    }
    return false;
}

} // namespace

bool TQEMCodePageValidator::IsCyrillicEnvironment()
{
    return DefaultSystemCodePage() == 1251 || UserLanguageIsCyrillic();
}

// Tests for values up to 255, not 127: true means that each unit can still be a single undecoded
// byte.
bool TQEMCodePageValidator::IsASCII16(const char16_t* P, Integer Count)
{
    for (Integer i = 0; i < Count; ++i)
        if (P[i] > 255)
            return false;
    return true;
}

UnicodeString TQEMCodePageValidator::Validate(std::string_view S)
{
    UnicodeString wide(S.size(), u'\0');
    // Widens each byte to one unit without decoding it; the other overload does the decoding. The
    // unsigned cast keeps bytes from 80 up from being sign-extended beyond 255.
    for (size_t i = 0; i < S.size(); ++i)
        wide[i] = static_cast<unsigned char>(S[i]);
    return Validate(wide);
}

UnicodeString TQEMCodePageValidator::Validate(const UnicodeString& S)
{
    const bool cyrillic = IsCyrillicEnvironment();
    UnicodeString result = S;
    size_t i = 0;
    while (i < result.size()) {
        while (i < result.size() && IsDelimiter(result[i]))
            ++i;
        size_t end = i;
        while (end < result.size() && !IsDelimiter(result[end]))
            ++end;
        if (end == i)
            break;
        const Integer length = static_cast<Integer>(end - i);
        // A unit above 255 shows that the word is already decoded; converting it again would
        // destroy it.
        if (!IsASCII16(result.data() + i, length)) {
            i = end;
            continue;
        }
        if (cyrillic) {
            // One character outside the letter set, such as a plain Latin letter or a digit,
            // leaves the whole word as it is.
            bool letters = true;
            for (size_t k = i; k < end && letters; ++k)
                letters = IsCyrillicLetter(result[k]);
            if (letters)
                for (size_t k = i; k < end; ++k)
                    result[k] = Windows1251Letter(result[k]);
            i = end;
        } else {
            std::string bytes(end - i, '\0');
            for (size_t k = i; k < end; ++k)
                bytes[k - i] = static_cast<char>(result[k]);
            // Decoding can change the length, as several bytes may form one character, so the
            // position moves on by the decoded size and not to the old end.
            const UnicodeString decoded = AnsiToUnicode(bytes);
            result.replace(i, end - i, decoded);
            i += decoded.size();
        }
    }
    return result;
}

// --- Metadata resolver ----------------------------------------------------------

namespace {

// Bounds the work of one match on hostile titles.
constexpr uint32_t MatchLimit = 100000;

using TGroupReceiver = std::function<void(const UnicodeString&)>;

// Every match of the pattern is removed from AText; with a receiver, the
// groups "data" and then "data2" of each match are handed to it (a group
// that is missing or unset ends the handing for that match).
UnicodeString RemoveMatches(const UnicodeString& AText, std::u16string_view APattern, const TGroupReceiver& AReceiver)
{
    int error;
    PCRE2_SIZE errorOffset;
    pcre2_code* code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(APattern.data()), APattern.size(),
                      PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS | PCRE2_MULTILINE, &error, &errorOffset, nullptr);
    // A pattern that doesn't compile removes nothing.
    if (!code)
        return AText;
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, MatchLimit);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(AText.data());
    UnicodeString result;
    PCRE2_SIZE position = 0;
    while (position <= AText.size()) {
        // The whole text is passed with an offset, so \b can still see the character before
        // position. No match and an exceeded match limit both end the loop, and the rest of the
        // text is kept.
        if (pcre2_match(code, subject, AText.size(), position, 0, match, context) < 0)
            break;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match);
        result.append(AText, position, ovector[0] - position);
        if (AReceiver)
            for (const char16_t* name : {u"data", u"data2"}) {
                PCRE2_UCHAR* value;
                PCRE2_SIZE length;
                if (pcre2_substring_get_byname(match, reinterpret_cast<PCRE2_SPTR>(name), &value, &length) != 0)
                    break;
                AReceiver(UnicodeString(reinterpret_cast<const char16_t*>(value), length));
                // PCRE2 allocates the substring, and the receiver has been given a copy of it.
                pcre2_substring_free(value);
            }
        if (ovector[1] == ovector[0]) { // an empty match moves on by one
            if (ovector[0] < AText.size())
                result += AText[ovector[0]];
            position = ovector[1] + 1;
        } else {
            position = ovector[1];
        }
    }
    if (position < AText.size())
        result.append(AText, position);
    pcre2_match_context_free(context);
    pcre2_match_data_free(match);
    pcre2_code_free(code);
    return result;
}

constexpr const char16_t* ArtistSeparators[] = {u","};
// Each form carries its own closing space or dot, and the patterns put \b in front, so "Left
// Alone" does not match through its "ft ". The brackets form a numbered group, which is why the
// names are fetched by group name.
constexpr std::u16string_view Guest = u"(featuring |feat\\.|feat |ft |ft\\.)";

} // namespace

void TQEMMetaDataResolver::Process(UnicodeString& ATitle, UnicodeString& AArtists)
{
    std::vector<UnicodeString> artists;
    // Splits a text at the first listed separator it contains, trims the pieces and appends those
    // not empty. Text without a separator is taken as one name.
    const TGroupReceiver collect = [&](const UnicodeString& text) {
        const char16_t* separator = nullptr;
        for (const char16_t* s : ArtistSeparators)
            if (WideLowerCase(text).find(WideLowerCase(s)) != UnicodeString::npos) {
                separator = s;
                break;
            }
        const std::u16string_view sep = separator ? separator : u"";
        size_t start = 0;
        while (true) {
            const size_t end = sep.empty() ? UnicodeString::npos : text.find(sep, start);
            const UnicodeString piece = Trim(std::u16string_view(text).substr(start, end - start));
            if (!piece.empty())
                artists.push_back(piece);
            if (end == UnicodeString::npos)
                break;
            start = end + sep.size();
        }
    };
    const UnicodeString guest(Guest);
    size_t start = 0;
    while (start <= AArtists.size()) {
        size_t end = AArtists.find(u';', start);
        if (end == UnicodeString::npos)
            end = AArtists.size();
        // The inner call collects the names of a match, and the outer one collects what remains.
        // "A feat. B" matches as a whole and gives A and B with nothing left over; a part without
        // a guest comes back unchanged and is collected as the artist.
        collect(RemoveMatches(AArtists.substr(start, end - start), u"(?<data>.*) \\b" + guest + u"(?<data2>.*)", collect));
        start = end + 1;
    }
    // Remarks in brackets about exclusive or bonus tracks are dropped without a receiver, before
    // the guest patterns could take them for part of a name.
    ATitle = RemoveMatches(ATitle, u" (\\(|\\[).*(exclusive|bonus).*(\\)|\\])", nullptr);
    // The order matters. "A feat. B - Song" must lose its front part first, leaving "Song", since
    // the open pattern would run on to the end of the line. Bracketed forms come before open ones,
    // or "Song (feat. X)" would leave "Song (" and a name with a bracket.
    const UnicodeString titlePatterns[] = {
        u"(?<data>.*) \\b" + guest + u"(?<data2>.*) - ",
        u" ?(\\(|\\[)\\b" + guest + u"(?<data>[^)]*)(\\)|\\])",
        u" ?\\b" + guest + u"(?<data>.*)",
        u" ?(\\(|\\[)(п-у |при уч\\.|при участии |уч\\.)(?<data>[^)]*)(\\)|\\])",
        u" ?(п-у |при уч\\.|при участии |уч\\.)(?<data>.*)",
    };
    for (const UnicodeString& pattern : titlePatterns)
        ATitle = RemoveMatches(ATitle, pattern, collect);

    UnicodeString joined;
    // Keeps the first occurrence of each name, so artists from the artist field stand before those
    // found in the title.
    std::vector<UnicodeString> seen;
    for (const UnicodeString& artist : artists) {
        if (artist.empty() || std::any_of(seen.begin(), seen.end(), [&](const UnicodeString& s) {
                return WideSameText(s, artist);
            }))
            continue;
        seen.push_back(artist);
        joined += (joined.empty() ? u"" : u";") + artist;
    }
    AArtists = joined;
}
