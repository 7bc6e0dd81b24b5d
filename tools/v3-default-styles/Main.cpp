// Writes ORVO3SE's generated resources into the program folder given
// (programs/ORVO3SE): rcdata/DRELVODEFAULT.bin, bitmap/NUXVALIDATEGLYPHS.bmp
// and the list view's arrows bitmap/LISTVIEW_ARROWDOWN.bmp and
// bitmap/LISTVIEW_ARROWUP.bmp.
#include <cstdio>

#include "platform/os/Files.h"
#include "tools/v3-default-styles/V3DefaultStyles.h"
#include "version3/NUX/NUX.Classes.Links.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/NUX/NUX.Styles.h"

namespace {

void WriteResource(const UnicodeString& AFileName, void (*ASave)(TStream*))
{
    // The resource is built whole in memory before the target file is touched, so a save that
    // throws leaves the file on disk as it was.
    TMemoryStream stream;
    ASave(&stream);
    SaveFileAtomically(AFileName, {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
    std::printf("%s: %lld bytes\n", StringToUtf8(AFileName).c_str(), static_cast<long long>(stream.Size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program folder>\n", argv[0]);
        return 2;
    }
    const UnicodeString folder = Utf8ToString(argv[1]);
    int result = 0;
    // The units start before the first resource is made, since the style and graphics classes
    // belong to them, and they stop after the try block, so a failed run shuts them down too.
    StartUnits({&v3::NUXClassesLinksUnit, &v3::NUXGraphicsUnit, &v3::NUXStylesUnit});
    try {
        WriteResource(folder + u"/rcdata/DRELVODEFAULT.bin", SaveV3DefaultStyles);
        WriteResource(folder + u"/bitmap/NUXVALIDATEGLYPHS.bmp", SaveV3ValidateGlyphs);
        WriteResource(folder + u"/bitmap/LISTVIEW_ARROWDOWN.bmp", SaveV3ListViewArrowDown);
        WriteResource(folder + u"/bitmap/LISTVIEW_ARROWUP.bmp", SaveV3ListViewArrowUp);
    } catch (const Exception& e) {
        // The first failure ends the run with code 1. Resources written before it stay on disk,
        // and those after it are not attempted.
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        result = 1;
    }
    StopUnits();
    return result;
}
