// Writes the dialogs' pictures into the resources folders given: into the
// shared one the toolkit's as 32-bit BMP files under bitmap/ and the core's
// strips as PNG files under png/; into ORVO3SE's its header picture under
// data/ and the error dialog's warning icon under bitmap/.
#include <cstdio>
#include <vector>

#include "platform/classes/Stream.h"
#include "platform/os/Files.h"
#include "tools/dialog-pictures/DialogIcons.h"
#include "tools/dialog-pictures/DialogImages.h"
#include "tools/dialog-pictures/V3DialogPictures.h"

namespace {

struct TPictureFile {
    UnicodeString FileName; // in the resources folder
    const char16_t* MimeType;
    TImageData Image;
};

std::vector<TPictureFile> SharedPictureFiles()
{
    std::vector<TPictureFile> files{
        {UnicodeString(u"bitmap/") + MessageIconsResourceName + u".bmp", u"image/bmp", DrawMessageIcons()},
        {UnicodeString(u"bitmap/") + ShellIconsResourceName + u".bmp", u"image/bmp", DrawShellIcons()}};
    for (TDialogImageStrip& strip : PaintDialogImageStrips())
        files.push_back({u"png/" + strip.ResourceName + u".png", u"image/png", std::move(strip.Image)});
    return files;
}

std::vector<TPictureFile> V3PictureFiles()
{
    std::vector<TPictureFile> files;
    files.push_back({UnicodeString(u"data/") + V3DialogHeaderResourceName + u".bmp", u"image/bmp", DrawV3DialogHeader()});
    files.push_back({UnicodeString(u"bitmap/") + V3WarningIconResourceName + u".bmp", u"image/bmp", DrawV3WarningIcon()});
    return files;
}

void WritePictures(const UnicodeString& AFolder, const std::vector<TPictureFile>& AFiles)
{
    for (const TPictureFile& file : AFiles) {
        TMemoryStream stream;
        EncodeImage(file.Image, file.MimeType, &stream);
        const UnicodeString fileName = AFolder + u"/" + file.FileName;
        SaveFileAtomically(fileName, {static_cast<const char*>(stream.Memory()), size_t(stream.Size())});
        std::printf("%s: %lld bytes\n", StringToUtf8(fileName).c_str(), static_cast<long long>(stream.Size()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <resources folder> <ORVO3SE resources folder>\n", argv[0]);
        return 2;
    }
    try {
        WritePictures(Utf8ToString(argv[1]), SharedPictureFiles());
        WritePictures(Utf8ToString(argv[2]), V3PictureFiles());
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
