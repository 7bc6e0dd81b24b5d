// ORVO3SE's file names over any text from playlists and plug-ins: the split
// of a virtual name builds back to the same text, a relative name is a tail
// of the name, an expanded name ends with the name's own text, and the
// extension masks take each mask once.
#include <cstdlib>

#include "version3/Services/Files/ORVO.FileManager.FileNames.h"
#include "version3/Services/Files/ORVO.FileManager.KnownFormats.h"
#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace v3;
    UnicodeString input(reinterpret_cast<const char16_t*>(data), size / 2);
    // A line feed splits the name from the base file or folder.
    const size_t split = input.find(u'\n');
    const UnicodeString name = input.substr(0, split);
    const UnicodeString base = split == UnicodeString::npos ? UnicodeString() : input.substr(split + 1);

    UnicodeString container, part;
    if (SplitVirtualFile(name, container, part)) {
        if (container.empty() || part.empty() || container + u":" + part != name || !IsVirtualFile(name) ||
            GetContainerFileName(name) != container)
            std::abort();
    } else if (IsVirtualFile(name) || GetContainerFileName(name) != name)
        std::abort();

    if (!name.ends_with(MakeRelativeFileName(name, base)))
        std::abort();
    if (IsRelativeFileName(name)) {
        UnicodeString slashed = name;
        std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
        if (!ExpandRelativeFileName(base, name).ends_with(slashed))
            std::abort();
    }

    // The base as a mask list: normalising twice changes nothing.
    const UnicodeString masks = NormalizeExtList(base);
    if (NormalizeExtList(masks) != masks || (!masks.empty() && !masks.ends_with(u";")))
        std::abort();
    const TORVOFileManagerKnownFormatInfo info(u"Fuzz", ffcAudio, base);
    if (!info.Exts.ends_with(u";"))
        std::abort();
    info.IsOurFile(name);
    return 0;
}
