#include "version2/Toolkit/ORVOUtils.h"

#include "Common/Common.Hashes.h"
#include "platform/os/CodePages.h"
#include "platform/os/Locale.h"

namespace v2 {

namespace {

constexpr size_t HashedLength = 255;

template <class TText>
TText HashedPart(TText AText)
{
    AText = AText.substr(0, std::min(AText.size(), HashedLength));
    return AText.substr(0, AText.find(typename TText::value_type(0)));
}

} // namespace

Cardinal ElfHash(std::u16string_view AText, bool AIgnoreCase)
{
    UnicodeString text(HashedPart(AText));
    if (AIgnoreCase)
        CharUpperBuff(text.data(), text.size());
    return ElfHashOfUnits(text.data(), Integer(text.size()));
}

Cardinal ElfHashA(std::string_view AText, bool AIgnoreCase)
{
    std::string text(HashedPart(AText));
    if (AIgnoreCase) {
        // Upper-cased in the ANSI page; a byte the page cannot give back
        // keeps its own value.
        UnicodeString wide = AnsiToUnicode(text);
        CharUpperBuff(wide.data(), wide.size());
        std::string upper = UnicodeToAnsi(wide);
        if (upper.size() == text.size())
            text = upper;
    }
    return ElfHashOfUnits(text.data(), Integer(text.size()));
}

} // namespace v2
