#pragma once
// Companion routines of the file manager: file attributes, marks as stars
// and text, and the relative file names that playlist files store.
//
// Names are native: absolute means a leading "/" or the drive prefix "X:"
// that stored text may carry; names compare exactly.
#include "platform/rtl/System.h"

class TORVOFileManagerAttrsHelper {
public:
    TORVOFileManagerAttrsHelper() = delete;
    static constexpr Cardinal InvalidAttrs = 0xFFFFFFFF;
    static constexpr Cardinal DirectoryAttr = 0x10;
    static bool IsDirectory(Cardinal AAttrs) { return AAttrs != InvalidAttrs && (AAttrs & DirectoryAttr); }
    static bool IsFile(Cardinal AAttrs) { return AAttrs != InvalidAttrs && !(AAttrs & DirectoryAttr); }
};

// Rounded half to even and clamped to 0..5.
Integer FileMarkToStars(Single AMark);
// Two decimals, "." separated.
UnicodeString FileMarkToText(Single AMark);

// At least 2 chars, not absolute and no "//" (URLs) anywhere.
bool IsRelativeFileName(std::u16string_view AFileName);
// A relative name joined to the folder of the base file; when that file does
// not exist but the name taken from the base's root does, the latter.
UnicodeString ExpandRelativeFileName(const UnicodeString& ABaseFileName, const UnicodeString& AFileName);
// The rest of the name after the base folder when the name starts with it
// and the match ends at a delimiter; otherwise the name unchanged.
UnicodeString ExtractRelativeFileName(const UnicodeString& AFileName, const UnicodeString& ABasePath);
