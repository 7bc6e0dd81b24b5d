// Writes the converters' default packages and pictures into the folder given
// (resources/data).
#include <cstdio>

#include "platform/os/Files.h"
#include "tools/converter-defaults/ConverterDefaults.h"

int main(int argc, char** argv)
{
    // One folder argument is required; without it the run ends with code 2 before anything is
    // built.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    UnicodeString folder = IncludeTrailingPathDelimiter(Utf8ToString(argv[1]));
    // Resource names carry no extension, so it is added here; picture file names already include
    // theirs.
    for (const TConverterPackage& package : BuildConverterPackages())
        SaveFileAtomically(folder + package.ResourceName + u".bin", PackConverterPackage(package));
    for (const TConverterPicture& picture : BuildIniConverterPictures())
        SaveFileAtomically(folder + picture.FileName, picture.Bytes);
    return 0;
}
