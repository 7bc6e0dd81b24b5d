#pragma once
// The file manager's names: virtual files (container file name, ":", part
// name) and playlist-relative names. Names compare exactly, as the file
// system does; an absolute name starts with "/", and text that Windows wrote
// (a drive "C:" or a share "\\server") is kept as it is.
#include "platform/rtl/System.h"

namespace v3 {

// Not a URL, a ":" that is neither first nor last, and none of "/", ":", "\"
// on either side of the last ":".
bool IsVirtualFile(std::u16string_view AName);
// False, outs untouched, for a name that is not virtual.
bool SplitVirtualFile(std::u16string_view AName, UnicodeString& AContainerName, UnicodeString& APartName);
// The container file name, or the name itself when it is not virtual.
UnicodeString GetContainerFileName(std::u16string_view AName);
// Virtual in the file system too: no file of the whole name exists (":" is
// an ordinary name character here) and the container is a regular file.
bool IsVirtualFileOnDisk(std::u16string_view AName);

// At least 2 characters, not absolute, no drive, no "\\" or "//".
bool IsRelativeFileName(std::u16string_view AName);
// A relative name joined to the folder of ABaseFileName; "\" of stored text
// becomes "/" (a drive or share name is returned unchanged).
UnicodeString ExpandRelativeFileName(const UnicodeString& ABaseFileName, const UnicodeString& AName);
// The rest after ABasePath when AFileName starts with it and the match ends
// at a delimiter; otherwise AFileName unchanged.
UnicodeString MakeRelativeFileName(const UnicodeString& AFileName, const UnicodeString& ABasePath);

// "*.a;*.b;": each mask once (the first spelling, compared ignoring case),
// each followed by ";".
UnicodeString NormalizeExtList(std::u16string_view AList);
UnicodeString EnsureTrailingSemicolon(const UnicodeString& AText);

} // namespace v3
