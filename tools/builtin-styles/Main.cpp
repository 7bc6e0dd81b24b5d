// Writes the built-in UI styles: NUXDEFAULTSKIN.bin and
// NUXDEFAULTSKIN_DARK.bin into the folder given (resources/rcdata).
#include <cstdio>

#include "NUX/Base/NUX.ObjectLinks.h"
#include "platform/os/Files.h"
#include "tools/builtin-styles/BuiltinStyles.h"

int main(int argc, char** argv)
{
    // Exit codes: 2 for wrong usage, 1 when building or saving raised an Exception, 0 on success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const UnicodeString folder = Utf8ToString(argv[1]);
    int result = 0;
    // Runs before any collection is created; each stream and collection is freed inside the loop,
    // before StopUnits.
    StartUnits({&NUXObjectLinksUnit, &NUXUIResourcesUnit});
    try {
        // The light file is written first and stays on disk if the dark one then fails.
        for (TBuiltinLook look : {blLight, blDark}) {
            TBuiltinOwned<TMemoryStream> stream(New<TMemoryStream>());
            SaveBuiltinStyle(stream.get(), look);
            const UnicodeString fileName = folder + u"/" + BuiltinStyleResourceName(look) + u".bin";
            SaveFileAtomically(fileName, {static_cast<const char*>(stream->Memory()), size_t(stream->Size())});
            std::printf("%s: %lld bytes\n", StringToUtf8(fileName).c_str(), static_cast<long long>(stream->Size()));
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        result = 1;
    }
    StopUnits();
    return result;
}
