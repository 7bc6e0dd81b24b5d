// The file dialog's rules without its controls.
#include "Common/Common.FileDialog.h"

#include <algorithm>

#include "platform/os/Files.h"
#include "platform/os/Locale.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/MessageBoxFlags.h"

namespace {

// "*" and "?" against the name, both upper-cased per code unit.
bool MatchesMask(std::u16string_view AName, std::u16string_view AMask)
{
    // Greedy matching with one point to go back to: starMask is the last "*" met and starName the
    // place in the name where the text after it is being tried. "a.b.c" against "*.c" fails at
    // "a", at ".b" and at "b", moving starName to 3, where ".c" fits to the end.
    size_t n = 0, m = 0, starMask = std::u16string_view::npos, starName = 0;
    while (n < AName.size()) {
        if (m < AMask.size() && (AMask[m] == u'?' || CharUpper(AMask[m]) == CharUpper(AName[n]))) {
            ++n;
            ++m;
        } else if (m < AMask.size() && AMask[m] == u'*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::u16string_view::npos) {
            // The "*" takes in one more unit and the mask resumes just after it. Only the latest
            // "*" is retried, since whatever an earlier one could take in, this one can too.
            m = starMask + 1;
            n = ++starName;
        } else
            return false;
    }
    // The name is used up, so what is left of the mask must be "*" alone: "a" matches "a*" but not
    // "a?".
    while (m < AMask.size() && AMask[m] == u'*')
        ++m;
    return m == AMask.size();
}

// A name that was not valid UTF-8 reads with U+FFFD and names nothing.
bool CanBeOpenedAgain(std::u16string_view AName) { return AName.find(u'\uFFFD') == std::u16string_view::npos; }

// A typed "~" or "~/..." starts in the home folder, as in a shell.
UnicodeString ExpandHome(const UnicodeString& AName)
{
    // Dropping only the "~" keeps the slash, so "~/x" becomes the home folder plus "/x". A name
    // such as "~x" stays as typed and counts as relative.
    return AName == u"~" || AName.starts_with(u"~/") ? XdgHome() + AName.substr(1) : AName;
}

} // namespace

std::vector<TFileDialogFilterRow> FileDialogFilterRows(std::u16string_view AFilter)
{
    const std::vector<UnicodeString> parts = SplitString(AFilter, u"|");
    std::vector<TFileDialogFilterRow> rows;
    // Comparing i + 1 with the size, instead of i with size() - 1, also holds for an empty list,
    // where the subtraction would wrap.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        rows.push_back({parts[i], parts[i + 1]});
    return rows;
}

bool FileDialogMatchesMasks(std::u16string_view AName, std::u16string_view AMasks)
{
    // A closing ";" can leave an empty mask, which is skipped. "*.*" is tested by itself because
    // it must also take names without a dot, which MatchesMask would refuse.
    for (const UnicodeString& mask : SplitString(AMasks, u";"))
        if (!mask.empty() && (mask == u"*.*" || MatchesMask(AName, mask)))
            return true;
    return false;
}

UnicodeString FileDialogApplyExtension(const UnicodeString& AFilter, Integer AFilterIndex,
                                       const UnicodeString& AFileName)
{
    const std::vector<UnicodeString> parts = SplitString(AFilter, u"|");
    // Names and masks alternate, so row 1 has its masks at part 1 and row 2 at part 3. An index
    // below 1 is refused before the part is used.
    const size_t masksPart = size_t(2 * AFilterIndex - 1);
    if (AFilterIndex < 1 || masksPart >= parts.size())
        return AFileName;
    const UnicodeString& masks = parts[masksPart];
    const UnicodeString first = masks.substr(0, masks.find(u';'));
    // An empty mask or a lone "*" has no extension to give.
    if (first.size() < 2 || first == u"*.*")
        return AFileName;
    const UnicodeString ext = first.substr(1);
    const UnicodeString current = ExtractFileExt(AFileName);
    // The ";" in the search keeps ".jp" from being found inside "*.jpg;". With "*.png;" as the row
    // and "*.bmp;" elsewhere in the filter, "photo.bmp" becomes "photo.png", while "photo.v2"
    // becomes "photo.v2.png".
    if (!current.empty() && AnsiUpperCase(AFilter).find(AnsiUpperCase(u"*" + current + u";")) != UnicodeString::npos)
        return AFileName.substr(0, AFileName.size() - current.size()) + ext;
    return AFileName + ext;
}

UnicodeString FileDialogDefaultExts(std::u16string_view AFilter)
{
    UnicodeString exts;
    const std::vector<UnicodeString> parts = SplitString(AFilter, u"|");
    for (size_t i = 1; i < parts.size(); i += 2) {
        UnicodeString masks = parts[i];
        // "*.bmp;*.png;" becomes "bmp;png;", and "*.*" becomes "*", the wildcard that Confirm must
        // not append to a name.
        for (size_t at; (at = masks.find(u"*.")) != UnicodeString::npos;)
            masks.erase(at, 2);
        if (!exts.empty() && exts.back() != u';')
            exts += u';';
        exts += masks;
    }
    if (!exts.empty() && exts.back() == u';')
        exts.pop_back();
    return exts;
}

std::vector<TFileDialogEntry> ListFileDialogFolder(const UnicodeString& AFolder, std::u16string_view AMasks,
                                                   bool AShowHidden)
{
    std::vector<TFileDialogEntry> entries;
    TSearchRec rec;
    // Hidden entries are asked for here, so that the loop below decides about them by AShowHidden.
    for (Integer r = FindFirst(IncludeTrailingPathDelimiter(AFolder) + u"*", faDirectory | faHidden, rec); r == 0;
         r = FindNext(rec)) {
        if (rec.Name == u"." || rec.Name == u"..")
            continue;
        const bool folder = (rec.Attr & faDirectory) != 0;
        if (!AShowHidden && rec.Name.starts_with(u"."))
            continue;
        // Folders skip the masks, otherwise a filter would hide the way into them.
        if (!folder && !FileDialogMatchesMasks(rec.Name, AMasks))
            continue;
        entries.push_back({rec.Name, folder, rec.Size, rec.TimeStamp});
    }
    FindClose(rec);
    // Names that differ only in case compare equal and come in no fixed order.
    std::sort(entries.begin(), entries.end(), [](const TFileDialogEntry& A, const TFileDialogEntry& B) {
        if (A.Folder != B.Folder)
            return A.Folder;
        return AnsiCompareText(A.Name, B.Name) < 0;
    });
    return entries;
}

UnicodeString FileDialogNamesText(const std::vector<UnicodeString>& ANames)
{
    // A lone name needs no quotes because CollectNames takes unquoted text as one name, spaces
    // included.
    if (ANames.size() == 1)
        return ANames[0];
    UnicodeString text;
    for (const UnicodeString& name : ANames)
        text += (text.empty() ? u"\"" : u" \"") + name + u"\"";
    return text;
}

int TFileDialogModel::Ask(const UnicodeString& AText, UINT AFlags) const
{
    // Captions is dereferenced for each question, so it must never be null.
    return MessageBoxW(Owner, AText, Caption, AFlags, *Captions);
}

bool TFileDialogModel::CollectNames(const UnicodeString& AText, std::vector<UnicodeString>& APaths) const
{
    const UnicodeString text = Trim(AText);
    std::vector<UnicodeString> names;
    // Splitting "a.txt" "b.txt" at the quotes gives the names with blank parts around them, and
    // the blanks are dropped. In other cases the whole text is a single name, so spaces in it do
    // not separate anything.
    if (text.starts_with(u"\"") && !SaveDialog && MultiSelect) {
        for (const UnicodeString& part : SplitString(text, u"\""))
            if (!Trim(part).empty())
                names.push_back(part);
    } else if (!text.empty())
        names.push_back(AnsiDequotedStr(text, u'"'));
    for (const UnicodeString& name : names) {
        // The first bad name ends the call, and paths added before it stay in APaths, so a false
        // result makes the list meaningless.
        if (!CanBeOpenedAgain(name)) {
            Ask(u"The name \"" + name + u"\" cannot be used: it is not valid text.", MB_ICONERROR);
            return false;
        }
        const UnicodeString path = ExpandHome(name);
        APaths.push_back(path.starts_with(u"/") ? path : Folder + path);
    }
    // Empty text ends here without a message. The test relies on the list having been empty at the
    // start, which Accept sees to.
    return !APaths.empty();
}

bool TFileDialogModel::Confirm(std::vector<UnicodeString>& APaths, Integer AFilterIndex) const
{
    for (UnicodeString& path : APaths) {
        // The extension comes before the checks, since they must look at the name that will be
        // written. Paths are changed in place, even when a later check refuses.
        if (SaveDialog && AutoExt)
            path = FileDialogApplyExtension(Filter, AFilterIndex, path);
        else if (SaveDialog && !DefaultExts.empty() && ExtractFileExt(ExtractFileName(path)).empty()) {
            // A row of "*.*" leaves the name to the first default, unless
            // that is a wildcard too.
            const UnicodeString withRow = FileDialogApplyExtension(Filter, AFilterIndex, path);
            // With "bmp;png" and a "*.*" row, "photo" becomes "photo.bmp".
            const UnicodeString first = DefaultExts.substr(0, DefaultExts.find(u';'));
            if (withRow != path)
                path = withRow;
            else if (first.find_first_of(u"*?") == UnicodeString::npos)
                path += u"." + first;
        }
        const UnicodeString name = ExtractFileName(path);
        // Saving needs the folder even when neither option asks for it.
        if ((PathMustExist || FileMustExist || SaveDialog) && !DirectoryExists(ExtractFilePath(path))) {
            Ask(u"The folder of \"" + name + u"\" does not exist.", MB_ICONWARNING);
            return false;
        }
        if (!SaveDialog && FileMustExist && !FileExists(path)) {
            Ask(u"\"" + name + u"\" does not exist.", MB_ICONWARNING);
            return false;
        }
        // The order of the tests brings up the question only for an existing file. The second
        // button is the default, so a plain Enter does not replace the file.
        if (SaveDialog && OverwritePrompt && FileExists(path) &&
            Ask(u"\"" + name + u"\" already exists.\nDo you want to replace it?",
                MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    return true;
}

TFileDialogModel::TAnswer TFileDialogModel::Accept(const UnicodeString& AText, Integer AFilterIndex,
                                                   std::vector<UnicodeString>& APaths) const
{
    APaths.clear();
    if (!CollectNames(AText, APaths))
        return faRefused;
    // This comes before Confirm so that a folder's name is not given an extension. Among several
    // names a folder is not looked for.
    if (APaths.size() == 1 && DirectoryExists(APaths[0]))
        return faOpenFolder;
    return Confirm(APaths, AFilterIndex) ? faAccepted : faRefused;
}
