// Writes ORVO3SE's default style source to the file given
// (programs/ORVO3SE/rcdata/DRELVODEFAULT.bin).
#include <cstdio>

#include "platform/os/Files.h"
#include "tools/v3-default-styles/V3DefaultStyles.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    int result = 0;
    StartUnits({&v3::NUXClassesLinksUnit, &v3::NUXGraphicsUnit, &v3::NUXStylesUnit});
    try {
        TMemoryStream stream;
        SaveV3DefaultStyles(&stream);
        SaveFileAtomically(Utf8ToString(argv[1]),
                           {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
        std::printf("%s: %lld bytes\n", argv[1], static_cast<long long>(stream.Size()));
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        result = 1;
    }
    StopUnits();
    return result;
}
