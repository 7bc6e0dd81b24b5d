/*
 * Makes a program the handler of one file type by writing a MIME package, a desktop entry and a
 * default in mimeapps.list, and takes them out again. Free functions do the text work: splitting
 * the list into lines, editing or looking up the default, and escaping values for XML and key
 * files. The class derives its file paths from folders found at construction, writes the default
 * only after the files it relies on, and refreshes the desktop's caches last. Register and
 * Unregister clear FLastError on entry and leave the reason there when they return false.
 */
#include "platform/os/FileAssociation.h"

#include "platform/os/Files.h"
#include "platform/os/Shell.h"
#include "platform/os/SystemInfo.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringUtils.h"

#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view SDefaultsSection = "[Default Applications]";

// A missing file reads as empty text, so a first registration starts from an empty list.
std::string ReadAssociationFile(const UnicodeString& AFileName)
{
    std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A final line break adds no empty line: "a\nb\n" gives "a" and "b". SetDefaultApplication relies
// on this when it ends each line with a break again.
std::vector<std::string> SplitAssociationLines(std::string_view AText)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < AText.size()) {
        const size_t end = AText.find('\n', start);
        lines.emplace_back(AText.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return lines;
}

std::string_view TrimAssociationText(std::string_view AText)
{
    while (!AText.empty() && (AText.front() == ' ' || AText.front() == '\t'))
        AText.remove_prefix(1);
    // Dropping the carriage return lets lines with CRLF endings match as well.
    while (!AText.empty() && (AText.back() == ' ' || AText.back() == '\t' || AText.back() == '\r'))
        AText.remove_suffix(1);
    return AText;
}

bool IsSectionLine(std::string_view ALine)
{
    ALine = TrimAssociationText(ALine);
    return !ALine.empty() && ALine.front() == '[';
}

// The line's value when it is "AKey=value", else false.
bool KeyLineValue(std::string_view ALine, std::string_view AKey, std::string_view& AValue)
{
    // Splits at the first equals sign: "text/plain = a.desktop;" with the key "text/plain" gives
    // "a.desktop;". AValue points into ALine and must not outlive it.
    const size_t equals = ALine.find('=');
    if (equals == std::string_view::npos || TrimAssociationText(ALine.substr(0, equals)) != AKey)
        return false;
    AValue = TrimAssociationText(ALine.substr(equals + 1));
    return true;
}

bool HasControlCharacter(const UnicodeString& AText)
{
    for (char16_t c : AText)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The program of that name on the search path, empty when there is none.
UnicodeString FindOnSearchPath(const UnicodeString& AName)
{
    const UnicodeString path = GetEnvironmentVariable(u"PATH");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u':', start);
        if (end == UnicodeString::npos)
            end = path.size();
        const UnicodeString folder = path.substr(start, end - start);
        // Empty and relative entries are skipped, so no tool is picked up from the current folder.
        if (!folder.empty() && folder[0] == u'/' && FileExists(IncludeTrailingPathDelimiter(folder) + AName))
            return IncludeTrailingPathDelimiter(folder) + AName;
        start = end + 1;
    }
    return {};
}

UnicodeString FolderOrHome(const char16_t* AVariable, const char16_t* AUnderHome)
{
    const UnicodeString value = GetEnvironmentVariable(AVariable);
    // A relative value is treated as if the variable were unset.
    if (!value.empty() && value[0] == u'/')
        return ExcludeTrailingPathDelimiter(value);
    return ExcludeTrailingPathDelimiter(GetEnvironmentVariable(u"HOME")) + AUnderHome;
}

// A key file's value on one line: the backslash escaped, control
// characters blanks.
UnicodeString KeyFileText(const UnicodeString& AText)
{
    UnicodeString value;
    for (char16_t c : AText) {
        if (c == u'\\')
            value += u'\\';
        value += c < 0x20 || c == 0x7F ? u' ' : c;
    }
    return value;
}

std::string XmlText(const UnicodeString& AText)
{
    std::string text;
    // Going byte by byte is enough, because in UTF-8 these ASCII characters never occur inside a
    // longer sequence.
    for (char c : StringToUtf8(AText)) {
        switch (c) {
        case '&': text += "&amp;"; break;
        case '<': text += "&lt;"; break;
        case '>': text += "&gt;"; break;
        case '"': text += "&quot;"; break;
        default: text += c;
        }
    }
    return text;
}

} // namespace

// Works in two passes, the quoting first and the key file's escaping over its result. A dollar
// sign thus ends up behind two backslashes, and a backslash in the path becomes four. The %f stays
// outside the quotes so that the desktop replaces it with the file.
UnicodeString DesktopExecValue(const UnicodeString& AProgram)
{
    UnicodeString quoted = u"\"";
    for (char16_t c : AProgram) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
        if (c == u'%')
            quoted += u'%';
    }
    quoted += u"\" %f";
    UnicodeString value;
    for (char16_t c : quoted) {
        if (c == u'\\')
            value += u'\\';
        value += c;
    }
    return value;
}

std::string SetDefaultApplication(std::string_view AList, std::u16string_view AMimeType, std::u16string_view AEntry)
{
    const std::string key = StringToUtf8(AMimeType);
    const std::string line = key + "=" + StringToUtf8(AEntry) + ";";
    std::vector<std::string> lines = SplitAssociationLines(AList);
    // With an empty entry the work counts as done from the start, so each matching line is erased
    // and none is written.
    bool inDefaults = false, done = AEntry.empty();
    // The line count stands for "no such section found"; otherwise this is the index of the first
    // matching header.
    size_t header = lines.size();
    for (size_t i = 0; i < lines.size();) {
        if (IsSectionLine(lines[i])) {
            inDefaults = TrimAssociationText(lines[i]) == SDefaultsSection;
            if (inDefaults && header == lines.size())
                header = i;
        } else if (std::string_view value; inDefaults && KeyLineValue(lines[i], key, value)) {
            if (done) {
                // Covers removal and also duplicates after the line already rewritten. The next
                // line moves into this index, so i must not advance.
                lines.erase(lines.begin() + std::ptrdiff_t(i));
                continue;
            }
            lines[i] = line;
            done = true;
        }
        ++i;
    }
    if (!done) {
        if (header < lines.size()) {
            // Directly below the header, the line is sure to fall inside the section even when
            // others follow.
            lines.insert(lines.begin() + std::ptrdiff_t(header + 1), line);
        } else {
            // A blank line sets the new section apart from whatever text ends the list.
            if (!lines.empty() && !TrimAssociationText(lines.back()).empty())
                lines.emplace_back();
            lines.emplace_back(SDefaultsSection);
            lines.push_back(line);
        }
    }
    std::string text;
    // Each line gets a break, so a last line that had none gains one.
    for (const std::string& l : lines)
        text += l + "\n";
    return text;
}

// Stops at the first matching line in a default section: "text/plain=a.desktop;b.desktop;" gives
// "a.desktop". A value without a semicolon is taken whole.
UnicodeString DefaultApplication(std::string_view AList, std::u16string_view AMimeType)
{
    const std::string key = StringToUtf8(AMimeType);
    bool inDefaults = false;
    for (const std::string& line : SplitAssociationLines(AList)) {
        std::string_view value;
        if (IsSectionLine(line))
            inDefaults = TrimAssociationText(line) == SDefaultsSection;
        else if (inDefaults && KeyLineValue(line, key, value))
            // The first of the listed entries is the default.
            return Utf8ToString(TrimAssociationText(value.substr(0, value.find(';'))));
    }
    return {};
}

// The folders are looked up once, so later changes to the environment do not move the files of an
// existing object.
TFileAssociation::TFileAssociation(TFileAssociationType AType)
    : FType(std::move(AType)),
      FDataHome(FolderOrHome(u"XDG_DATA_HOME", u"/.local/share")),
      FConfigHome(FolderOrHome(u"XDG_CONFIG_HOME", u"/.config"))
{
}

UnicodeString TFileAssociation::MimePackageFile() const
{
    // "application/x-foo" gives "foo.xml". Without a slash, npos + 1 wraps to 0 and the whole type
    // is used.
    UnicodeString subtype = FType.MimeType.substr(FType.MimeType.find(u'/') + 1);
    if (subtype.starts_with(u"x-"))
        subtype.erase(0, 2);
    return FDataHome + u"/mime/packages/" + subtype + u".xml";
}

UnicodeString TFileAssociation::DesktopEntryFile() const
{
    return FDataHome + u"/applications/" + FType.EntryName;
}

UnicodeString TFileAssociation::MimeAppsFile() const { return FConfigHome + u"/mimeapps.list"; }

// Reads the list anew on each call, so a default that another program has set meanwhile is
// noticed.
bool TFileAssociation::Registered() const
{
    return SameText(DefaultApplication(ReadAssociationFile(MimeAppsFile()), FType.MimeType), FType.EntryName);
}

bool TFileAssociation::Register(const UnicodeString& AProgram, const UnicodeString& AIcon)
{
    FLastError.clear();
    // The path must be absolute and free of control characters: DesktopExecValue passes them
    // through, and a line break would end the Exec line early.
    if (AProgram.empty() || AProgram[0] != u'/' || HasControlCharacter(AProgram) || HasControlCharacter(AIcon)) {
        FLastError = u"The program's path \"" + AProgram + u"\" cannot be written into a desktop entry.";
        return false;
    }
    const std::string package = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                "  <mime-type type=\"" + XmlText(FType.MimeType) + "\">\n"
                                "    <comment>" + XmlText(FType.Comment) + "</comment>\n"
                                "    <glob pattern=\"" + XmlText(FType.Glob) + "\"/>\n"
                                "  </mime-type>\n"
                                "</mime-info>\n";
    const UnicodeString icon = KeyFileText(AIcon);
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=" + StringToUtf8(KeyFileText(FType.Name)) + "\n"
                              "Exec=" + StringToUtf8(DesktopExecValue(AProgram)) + "\n" +
                              (icon.empty() ? std::string() : "Icon=" + StringToUtf8(icon) + "\n") +
                              "Terminal=false\n"
                              "MimeType=" + StringToUtf8(FType.MimeType) + ";\n";
    try {
        // Both files are written before the default, so a failure here leaves mimeapps.list
        // without a reference to an entry that was never saved.
        for (const auto& [file, bytes] : {std::pair{MimePackageFile(), &package}, {DesktopEntryFile(), &entry}}) {
            // A false answer from ForceDirectories is accepted when the folder exists all the
            // same.
            if (!ForceDirectories(ExtractFilePath(file)) && !DirectoryExists(ExtractFilePath(file)))
                RaiseLastOSError();
            SaveFileAtomically(file, *bytes);
        }
    } catch (const Exception& e) {
        FLastError = e.Message();
        return false;
    }
    // WriteMimeApps has already set FLastError when it fails.
    if (!WriteMimeApps(FType.EntryName))
        return false;
    RefreshCaches();
    return true;
}

bool TFileAssociation::Unregister()
{
    FLastError.clear();
    bool changed = false;
    // Another program's default is the user's choice, not ours to take.
    if (Registered()) {
        // The empty entry makes SetDefaultApplication remove the type's lines instead of writing
        // one.
        if (!WriteMimeApps({}))
            return false;
        changed = true;
    }
    // Files that are already gone are passed over, so unregistering twice succeeds, and the second
    // call leaves the caches alone.
    for (const UnicodeString& file : {MimePackageFile(), DesktopEntryFile()})
        if (FileExists(file)) {
            if (!DeleteFile(file)) {
                FLastError = u"Cannot delete \"" + file + u"\".";
                return false;
            }
            changed = true;
        }
    if (changed)
        RefreshCaches();
    return true;
}

// Edits the current list as a whole and then replaces the file, which carries over the other
// types' lines. Exceptions end here as false with FLastError, so callers need only test the
// result.
bool TFileAssociation::WriteMimeApps(std::u16string_view AEntry)
{
    try {
        if (!ForceDirectories(FConfigHome) && !DirectoryExists(FConfigHome))
            RaiseLastOSError();
        SaveFileAtomically(MimeAppsFile(),
                           SetDefaultApplication(ReadAssociationFile(MimeAppsFile()), FType.MimeType, AEntry));
    } catch (const Exception& e) {
        FLastError = e.Message();
        return false;
    }
    return true;
}

void TFileAssociation::RefreshCaches() const
{
    // What the desktop's caches are made from changed; they are only caches,
    // so a tool that is missing or fails changes nothing that was written.
    int exitCode = 0;
    // The tool expects the mime folder itself, the parent of the packages folder that Register
    // writes to.
    if (const UnicodeString tool = FindOnSearchPath(u"update-mime-database"); !tool.empty())
        ExecuteProgramAndWait(tool, {FDataHome + u"/mime"}, exitCode);
    if (const UnicodeString tool = FindOnSearchPath(u"update-desktop-database"); !tool.empty())
        ExecuteProgramAndWait(tool, {FDataHome + u"/applications"}, exitCode);
}
