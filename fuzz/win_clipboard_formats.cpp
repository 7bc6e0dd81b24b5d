// Clipboard and drag data of other programs: DROPFILES blocks, uri-lists and
// the other target conversions over any bytes. Nothing may fail but by
// refusing; what is read back is written and reads back the same.
#include "platform/win/ClipboardFormats.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const TBytes bytes(data, size);
    std::vector<UnicodeString> files;
    if (ParseDropFiles(bytes, files)) {
        std::vector<UnicodeString> again;
        Check(ParseDropFiles(MakeDropFiles(files), again) && again == files);
    }

    files.clear();
    if (ParseUriList(std::string_view(reinterpret_cast<const char*>(data), size), files)) {
        std::string text;
        std::vector<UnicodeString> again;
        for (const UnicodeString& file : files)
            Check(!file.empty() && file[0] == u'/' && file.find(u'\0') == UnicodeString::npos);
        Check(MakeUriList(files, text) && ParseUriList(text, again) && again == files);
    }

    for (const char16_t* target : {u"UTF8_STRING", u"text/uri-list", u"image/bmp", u"image/png"}) {
        const UnicodeString format = FormatOfSelectionTarget(target);
        TBytes out, back;
        if (TargetDataToFormat(target, format, bytes, out))
            FormatDataToTarget(format, target, out, back);
        FormatDataToTarget(format, target, bytes, out);
    }
    return 0;
}
