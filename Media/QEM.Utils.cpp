#include "Media/QEM.Utils.h"

#include <cstdlib>
#include <cstring>

#include "platform/os/CodePages.h"

namespace {

bool IsDelimiter(char16_t c)
{
    static constexpr std::u16string_view delimiters =
        u"%=:+-\\/*;,|(){}<>[].@#$^&?!\"\u201C\u201D\u00AB\u00BB' \r\n\t_";
    return c == 0 || delimiters.find(c) != std::u16string_view::npos;
}

bool IsCyrillicLetter(char16_t c)
{
    return c == 165 || c == 168 || c == 170 || c == 171 || c == 175 || (c >= 178 && c <= 180) ||
           (c >= 184 && c <= 187) || (c >= 191 && c <= 255);
}

char16_t Windows1251Letter(char16_t c)
{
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
        if (!IsASCII16(result.data() + i, length)) {
            i = end;
            continue;
        }
        if (cyrillic) {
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
            const UnicodeString decoded = AnsiToUnicode(bytes);
            result.replace(i, end - i, decoded);
            i += decoded.size();
        }
    }
    return result;
}
