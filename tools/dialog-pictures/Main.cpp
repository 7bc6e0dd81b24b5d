// Writes the dialogs' pictures into the resources folder given: the toolkit's
// as 32-bit BMP files under bitmap/, the core's strips as PNG files under png/.
#include <cstdio>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "tools/dialog-pictures/DialogIcons.h"
#include "tools/dialog-pictures/DialogImages.h"

namespace {

struct TPictureFile {
    UnicodeString FileName; // in the resources folder
    const char16_t* MimeType;
    TImageData Image;
};

std::vector<TPictureFile> PictureFiles()
{
    std::vector<TPictureFile> files{
        {UnicodeString(u"bitmap/") + MessageIconsResourceName + u".bmp", u"image/bmp", DrawMessageIcons()},
        {UnicodeString(u"bitmap/") + ShellIconsResourceName + u".bmp", u"image/bmp", DrawShellIcons()}};
    for (TDialogImageStrip& strip : PaintDialogImageStrips())
        files.push_back({u"png/" + strip.ResourceName + u".png", u"image/png", std::move(strip.Image)});
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const UnicodeString folder = Utf8ToString(argv[1]);
    try {
        for (const TPictureFile& file : PictureFiles()) {
            TMemoryStream stream;
            EncodeImage(file.Image, file.MimeType, &stream);
            const UnicodeString fileName = folder + u"/" + file.FileName;
            SaveFileAtomically(fileName, {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
            std::printf("%s: %lld bytes\n", StringToUtf8(fileName).c_str(), static_cast<long long>(stream.Size()));
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
