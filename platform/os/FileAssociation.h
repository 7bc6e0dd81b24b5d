#pragma once
// A program's association with one file type, kept where the user's desktop
// looks for it: a shared-mime-info package for the type's glob and a desktop
// entry that opens a file with the program, both in the user's data folder,
// and the type's default application in the user's mimeapps.list. Nothing
// outside the user's own folders is touched.
#include "platform/rtl/System.h"

#include <string>
#include <string_view>

struct TFileAssociationType {
    UnicodeString MimeType;  // "application/x-..."; its package file is the subtype without "x-" + ".xml"
    UnicodeString Glob;      // "*.ext"
    UnicodeString Comment;   // the type's description
    UnicodeString EntryName; // the desktop entry's file name, "name.desktop"
    UnicodeString Name;      // the entry's Name, what the desktop shows
};

// The Exec value that starts AProgram with one file: the path quoted as the
// desktop entry format asks ("`$\ escaped, % doubled), with the key file's
// own escaping of the backslash on top.
UnicodeString DesktopExecValue(const UnicodeString& AProgram);
// mimeapps.list with the type's default set to the entry (AEntry empty: the
// type's default removed); every other line stays as it was.
std::string SetDefaultApplication(std::string_view AList, std::u16string_view AMimeType, std::u16string_view AEntry);
// The type's default application in mimeapps.list, empty when none.
UnicodeString DefaultApplication(std::string_view AList, std::u16string_view AMimeType);

class TFileAssociation {
public:
    // $XDG_DATA_HOME and $XDG_CONFIG_HOME, else ~/.local/share and ~/.config.
    explicit TFileAssociation(TFileAssociationType AType);

    // The user's default for the type is our entry.
    bool Registered() const;
    // Writes the package, the entry and the default, then refreshes the
    // desktop's caches. False with LastError when a file cannot be written;
    // what was written before stays (Unregister takes it out).
    bool Register(const UnicodeString& AProgram, const UnicodeString& AIcon);
    // Takes out what Register added; another program's default stays.
    bool Unregister();
    const UnicodeString& LastError() const { return FLastError; }
    const TFileAssociationType& Type() const { return FType; }

    UnicodeString MimePackageFile() const;
    UnicodeString DesktopEntryFile() const;
    UnicodeString MimeAppsFile() const;

private:
    bool WriteMimeApps(std::u16string_view AEntry);
    void RefreshCaches() const;

    TFileAssociationType FType;
    UnicodeString FDataHome, FConfigHome, FLastError;
};
