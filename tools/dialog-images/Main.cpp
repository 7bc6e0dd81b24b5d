// Writes the dialogs' picture strips as PNG files into the folder given
// (resources/png).
#include <cstdio>

#include "platform/os/Files.h"
#include "tools/dialog-images/DialogImages.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const UnicodeString folder = Utf8ToString(argv[1]);
    try {
        // The returned vector holds the painted strips and lives until the loop ends, so the
        // reference stays valid.
        for (const TDialogImageStrip& strip : PaintDialogImageStrips()) {
            // Declared inside the loop so that each file starts from an empty stream and holds one
            // PNG.
            TMemoryStream stream;
            EncodeImage(strip.Image, u"image/png", &stream);
            // The resource name doubles as the file name, so renaming a resource also renames its
            // file.
            const UnicodeString fileName = folder + u"/" + strip.ResourceName + u".png";
            SaveFileAtomically(fileName, {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
            std::printf("%s: %lld bytes\n", StringToUtf8(fileName).c_str(), static_cast<long long>(stream.Size()));
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
