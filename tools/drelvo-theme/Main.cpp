// Writes ORVO2SE's built-in theme into the program's resource folder given.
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
        SaveFileAtomically(Utf8ToString(argv[1]) + u"/data/DRELVO.bin", MakeDrelvoThemeData());
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
