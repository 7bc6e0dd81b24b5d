// Writes the editor's pictures as 32-bit BMP files into the folder given.
#include <cstdio>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "tools/editor-pictures/EditorPictures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <bitmap resources folder>\n", argv[0]);
        return 2;
    }
    const UnicodeString folder = Utf8ToString(argv[1]);
    try {
        for (const TEditorPicture& picture : DrawEditorPictures()) {
            TMemoryStream stream;
            EncodeImage(picture.Image, u"image/bmp", &stream);
            const UnicodeString fileName = folder + u"/" + picture.ResourceName + u".bmp";
            SaveFileAtomically(fileName, {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
