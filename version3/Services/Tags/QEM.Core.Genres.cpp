// The numbered genres of the old tag formats in the list's published
// spelling, as this generation always wrote them.
#include "version3/NUX/NUX.StringsUtils.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

UnicodeString GetGenreName(Integer AIndex)
{
    const char16_t* name = StandardGenreName(AIndex, gsPublished);
    return name ? UnicodeString(name) : UnicodeString();
}

Integer FindGenre(std::u16string_view AName)
{
    for (Integer i = 0; i < QEMGenreCount; ++i)
        if (WideSameText(AName, StandardGenreName(i, gsPublished)))
            return i;
    return -1;
}

} // namespace v3
