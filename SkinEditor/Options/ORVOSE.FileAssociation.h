#pragma once
// The association of project files with the editor, kept where the user's
// desktop looks for it: a shared-mime-info package for "*.ovk4proj" and a
// desktop entry that opens a project with this program, both in the user's
// data folder, and the type's default application in the user's
// mimeapps.list. Nothing outside the user's own folders is touched.
#include "platform/rtl/System.h"

#include <string>
#include <string_view>

inline constexpr std::u16string_view ORVOSEProjectMimeType = u"application/x-orvose-project";
inline constexpr std::u16string_view ORVOSEDesktopEntryName = u"orvose.desktop";

// The Exec value that starts AProgram with one file: the path quoted as the
// desktop entry format asks ("`$\ escaped, % doubled), with the key file's
// own escaping of the backslash on top.
UnicodeString ORVOSEDesktopExecValue(const UnicodeString& AProgram);
// mimeapps.list with the type's default set to the entry (AEntry empty: the
// type's default removed); every other line stays as it was.
std::string ORVOSESetDefaultApplication(std::string_view AList, std::u16string_view AMimeType,
                                        std::u16string_view AEntry);
// The type's default application in mimeapps.list, empty when none.
UnicodeString ORVOSEDefaultApplication(std::string_view AList, std::u16string_view AMimeType);

class TORVOSEFileAssociation {
public:
    // $XDG_DATA_HOME and $XDG_CONFIG_HOME, else ~/.local/share and ~/.config.
    TORVOSEFileAssociation();

    // The user's default for project files is this program's entry.
    bool Registered() const;
    // Writes the package, the entry and the default, then refreshes the
    // desktop's caches. False with LastError when a file cannot be written;
    // what was written before stays (Unregister takes it out).
    bool Register(const UnicodeString& AProgram, const UnicodeString& AIcon);
    // Takes out what Register added.
    bool Unregister();
    const UnicodeString& LastError() const { return FLastError; }

    UnicodeString MimePackageFile() const;
    UnicodeString DesktopEntryFile() const;
    UnicodeString MimeAppsFile() const;

private:
    bool WriteMimeApps(std::u16string_view AEntry);
    void RefreshCaches() const;

    UnicodeString FDataHome, FConfigHome, FLastError;
};
