// Writes ORVO2SE's built-in theme and menu backgrounds into the program's
// resource folder given.
#include <cstdio>

#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "tools/drelvo-theme/DrelvoTheme.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program resources folder>\n", argv[0]);
        return 2;
    }
    try {
        const UnicodeString folder = Utf8ToString(argv[1]);
        // Both files are made before the first is saved, so an exception while drawing leaves the
        // folder untouched. If the second save fails, the first file has already been written, and
        // the exit code is 1.
        for (const TDrelvoThemeFile& file : DrelvoThemeFiles())
            SaveFileAtomically(folder + u"/" + file.Path, file.Bytes);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
