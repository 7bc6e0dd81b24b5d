#pragma once
// The file dialog's rules without its controls: the filter rows and their
// masks, a folder's listing, the names typed into the name field and the
// checks before the dialog closes. Each generation's window shows what this
// model answers; its questions go through MessageBoxW.
//
// Filters are rows of a display name and a mask list, all separated by "|"
// ("Pictures|*.bmp;*.png;|All files|*.*;"); masks match ignoring case.
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/WinTypes.h"
#include "platform/vcl/Dialogs.h"

struct TFileDialogFilterRow {
    UnicodeString Name;
    UnicodeString Masks;
};
// The rows of the filter; an odd trailing part is dropped.
std::vector<TFileDialogFilterRow> FileDialogFilterRows(std::u16string_view AFilter);

// Whether the name matches one of the ";"-separated masks, ignoring case.
bool FileDialogMatchesMasks(std::u16string_view AName, std::u16string_view AMasks);
// The name with the extension of the filter row (1-based) put in: the row's
// first mask without its "*" replaces an extension the filter lists, or is
// appended; the name stays for "*.*" and for rows that do not exist.
UnicodeString FileDialogApplyExtension(const UnicodeString& AFilter, Integer AFilterIndex,
                                       const UnicodeString& AFileName);
// A save dialog's default extensions: every row's masks without "*.",
// joined by ";" ("bmp;png").
UnicodeString FileDialogDefaultExts(std::u16string_view AFilter);

struct TFileDialogEntry {
    UnicodeString Name;
    bool Folder = false;
    Int64 Size = 0;
    TDateTime Date = 0;
};
// The folder's entries: folders first, then by name ignoring case; dot files
// only when shown; files only when they match the masks. An unreadable
// folder lists nothing.
std::vector<TFileDialogEntry> ListFileDialogFolder(const UnicodeString& AFolder, std::u16string_view AMasks,
                                                   bool AShowHidden);

// The name field's text for the files chosen in the list: one name as it
// is, several quoted and separated by spaces.
UnicodeString FileDialogNamesText(const std::vector<UnicodeString>& ANames);

struct TFileDialogModel {
    UnicodeString Filter;
    // The listed folder, with a trailing "/".
    UnicodeString Folder;
    bool SaveDialog = false;
    bool MultiSelect = false;
    bool PathMustExist = false;
    bool FileMustExist = false;
    bool OverwritePrompt = false;
    // A save dialog puts the filter row's extension in.
    bool AutoExt = false;
    // A save dialog's default extensions ("bmp;png"): a name typed without
    // an extension takes the filter row's, else the first of these.
    UnicodeString DefaultExts;
    // Where the questions appear.
    HWND Owner = 0;
    UnicodeString Caption;
    const TMessageBoxCaptions* Captions = &DefaultMessageBoxCaptions();

    enum TAnswer { faRefused, faOpenFolder, faAccepted };
    // The typed text with the filter row (1-based) the user is on: refused
    // (after telling why), a folder to open (APaths[0]) or the chosen paths.
    // A typed name is taken in Folder unless it is absolute or starts with
    // "~", the home folder.
    TAnswer Accept(const UnicodeString& AText, Integer AFilterIndex, std::vector<UnicodeString>& APaths) const;

    // The paths of the names typed; false when there is none or one is refused.
    bool CollectNames(const UnicodeString& AText, std::vector<UnicodeString>& APaths) const;
    // Folder and file must exist as the options ask; an existing file is
    // replaced only when the user says so.
    bool Confirm(std::vector<UnicodeString>& APaths, Integer AFilterIndex) const;

private:
    int Ask(const UnicodeString& AText, UINT AFlags) const;
};
