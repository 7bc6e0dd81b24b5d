// Writes the preview's resources into the resources folder and ORVO3SE's
// own into its program folder.
#include <cstdio>

#include "platform/os/Files.h"
#include "tools/preview-resources/PreviewResources.h"

// Exits with 2 for a wrong number of arguments, 1 when making or saving a file throws, and 0
// otherwise.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <resources folder> <ORVO3SE resources folder>\n", argv[0]);
        return 2;
    }
    const UnicodeString folder = Utf8ToString(argv[1]), v3Folder = Utf8ToString(argv[2]);
    // The first failure ends the run, and files saved before it stay. The second set is made after
    // the first is saved.
    try {
        for (const TPreviewResourceFile& file : PreviewResourceFiles())
            SaveFileAtomically(folder + u"/" + file.Path, file.Bytes);
        for (const TPreviewResourceFile& file : PreviewV3ResourceFiles())
            SaveFileAtomically(v3Folder + u"/" + file.Path, file.Bytes);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
