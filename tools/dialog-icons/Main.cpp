// Writes the message-box and shell pictures as 32-bit BMP files into the
// folder given (resources/bitmap).
#include <cstdio>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "tools/dialog-icons/DialogIcons.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const UnicodeString folder = Utf8ToString(argv[1]);
    try {
        // Both pictures are drawn while this list is built, before the first file is saved. The
        // two pairs must deduce to one type, because the loop takes them as a single initializer
        // list.
        for (auto [name, image] : {std::pair{MessageIconsResourceName, DrawMessageIcons()},
                                   std::pair{ShellIconsResourceName, DrawShellIcons()}}) {
            // A new stream per picture keeps its memory and size limited to that picture.
            TMemoryStream stream;
            EncodeImage(image, u"image/bmp", &stream);
            const UnicodeString fileName = folder + u"/" + name + u".bmp";
            SaveFileAtomically(fileName, {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
            std::printf("%s: %lld bytes\n", StringToUtf8(fileName).c_str(), static_cast<long long>(stream.Size()));
        }
    } catch (const Exception& e) {
        // An Exception ends the run with code 1, while a wrong argument count gives 2.
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
