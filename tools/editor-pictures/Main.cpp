// Writes the editors' pictures as 32-bit BMP files into the folders given:
// the shared resources', ORVOSE's own and ORVO3SE's own.
#include <cstdio>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "tools/editor-pictures/EditorPictures.h"

// Exits with 2 for a wrong number of arguments, 1 when an exception stops the work and 0 on
// success.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s <bitmap resources folder> <ORVOSE's bitmap folder> <ORVO3SE's bitmap folder>\n",
                     argv[0]);
        return 2;
    }
    const auto save = [](const UnicodeString& AFolder, const TEditorPicture& APicture) {
        // The picture is encoded completely in memory before the file is touched, so a failing
        // encoder leaves an existing file as it was.
        TMemoryStream stream;
        EncodeImage(APicture.Image, u"image/bmp", &stream);
        const UnicodeString fileName = AFolder + u"/" + APicture.ResourceName + u".bmp";
        SaveFileAtomically(fileName, {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
    };
    // An error ends the run at once, and files saved before it stay in their folders.
    try {
        const UnicodeString shared = Utf8ToString(argv[1]);
        for (const TEditorPicture& picture : DrawEditorPictures())
            save(shared, picture);
        for (const TEditorPicture& picture : DrawEditorIcons())
            save(shared, picture);
        // The two menu strips share one resource name and so one file name, which is why each has
        // its own folder.
        save(Utf8ToString(argv[2]), DrawDefaultMenuIcons());
        save(Utf8ToString(argv[3]), DrawV3DefaultMenuIcons());
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
