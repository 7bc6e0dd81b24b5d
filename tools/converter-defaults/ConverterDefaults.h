#pragma once
// The default packages that the skin converters merge into old skins: the
// lyrics box ("OVK3_DEFAULT_LYRICSBOX") and the music library window
// ("OVK3_DEFAULT_MLW"), each a form document, its pictures and (for the
// music library) its language files.
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/System.h"

struct TConverterPackage {
    // The resource of type "DATA", written as <name>.bin.
    UnicodeString ResourceName;
    std::vector<std::pair<UnicodeString, std::string>> Files;
};

std::vector<TConverterPackage> BuildConverterPackages();
// The plain file container of the package's files, deflated.
std::string PackConverterPackage(const TConverterPackage& package);

// A built-in picture of the INI skin converters: a resource of type "DATA"
// written as its file name (DEFAULT-STARS.img, DEFAULT-DROP-WHEEL.png, ...).
struct TConverterPicture {
    UnicodeString FileName;
    std::string Bytes;
};

std::vector<TConverterPicture> BuildIniConverterPictures();
