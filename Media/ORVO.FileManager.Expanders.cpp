/*
 * Turns folders and shortcuts into the objects behind them and passes each one on through a
 * replaceable procedure, by default the file manager's AddObject. That call may come back to these
 * expanders, so a shortcut to a folder starts a nested folder expansion on the same thread. A
 * per-thread set of folder identities, owned by the outermost folder expansion, spans the nested
 * ones and stops loops. ATerminated is handed through the calls and ends the loops once the
 * receiver sets it.
 */
#include "Media/ORVO.FileManager.Expanders.h"

#include <sys/stat.h>

#include <atomic>
#include <set>
#include <utility>

#include "Media/ORVO.FileManager.h"
#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"

IMPLEMENT_CLASS(TORVOFileManagerExpanderDirectory, [](TClassBuilder<TORVOFileManagerExpanderDirectory>& c) {
    c.Implements<IORVOFileManagerObjectExpander>();
})
IMPLEMENT_CLASS(TORVOFileManagerExpanderShortcut, [](TClassBuilder<TORVOFileManagerExpanderShortcut>& c) {
    c.Implements<IORVOFileManagerObjectExpander>();
})

void AddObjectToFileManager(const UnicodeString& AFileName, std::optional<Cardinal> AFileAttrs,
                            IORVOFileManagerFilesReceiver* AReceiver, TORVOFileManagerExpandAttributes* AAttributes,
                            bool& ATerminated)
{
    if (AFileAttrs)
        FileManagerInstance()->AddObject(AFileName, *AFileAttrs, nullptr, AReceiver, AAttributes, ATerminated);
    else
        FileManagerInstance()->AddObject(AFileName, nullptr, AReceiver, AAttributes, ATerminated);
}

namespace {

std::atomic<TORVOFileManagerAddObjectProc> GAddObject{AddObjectToFileManager};

using TFolderIdentity = std::pair<UInt64, UInt64>; // device, inode

// The folders entered by the outermost expansion running on this thread;
// shortcuts to folders expand inside the same run.
thread_local std::set<TFolderIdentity>* GEnteredFolders = nullptr;

// Walks one folder tree for a single Expand call. It reads its settings from the attributes, which
// must not be null, and needs GEnteredFolders to be set before Scan.
class TDirectoryScan {
public:
    TDirectoryScan(IORVOFileManagerFilesReceiver* AReceiver, TORVOFileManagerExpandAttributes* AAttributes,
                   bool ARecursive)
        : FReceiver(AReceiver), FAttributes(AAttributes), FRecursive(ARecursive),
          FSort(AAttributes->GetAsBool(u"SortChildren", false)), FExts(AAttributes->GetAsString(u"ScanForExts"))
    {
        // Optional: with a receiver that lacks this interface the pointer stays empty and no
        // folder is announced.
        Supports(AReceiver, FPathReceiver);
    }

    void Scan(const UnicodeString& AFolder, bool& ATerminated)
    {
        // Comes before the receiver is asked, so a folder it skips is also marked as entered and
        // is not offered again through a link in the same run. AFolder must end with a delimiter,
        // as names are appended to it directly.
        if (!EnterOnce(AFolder))
            return;
        if (FPathReceiver) {
            bool skip = false;
            FPathReceiver->ReceivePath(AFolder, skip, ATerminated);
            if (skip)
                return;
        }
        if (ATerminated)
            return;
        // The listing is collected in full before anything is handed on, so receivers run after
        // the folder has been read. Files go first, then subfolders depth first; subfolders are
        // sorted in any case, files only with SortChildren.
        TNUXStringList files, folders;
        TNUXFindFileObjects objects{ffoFile};
        if (FRecursive)
            objects.Include(ffoFolder);
        WideListFolder(AFolder, FExts, objects, [&](const UnicodeString& AName, TNUXFindFileObject AKind) {
            if (AKind == ffoFolder)
                folders.Add(AFolder + AName + u"/");
            else
                files.Add(AFolder + AName);
        });
        if (FSort)
            files.SortLogical();
        // Passing 0 instead of an empty value makes the default procedure use the overload that
        // does not read the attributes again.
        for (Integer i = 0; i < files.Count() && !ATerminated; ++i)
            GAddObject.load()(files.Strings(i), 0, FReceiver, FAttributes, ATerminated);
        folders.SortLogical();
        for (Integer i = 0; i < folders.Count() && !ATerminated; ++i)
            Scan(folders.Strings(i), ATerminated);
    }

private:
    static bool EnterOnce(const UnicodeString& AFolder)
    {
        // stat follows symbolic links, so a link and its target give the same device and inode. A
        // folder that cannot be queried is left out.
        struct stat st {};
        if (stat(StringToUtf8(AFolder).c_str(), &st) != 0)
            return false;
        return GEnteredFolders->insert({UInt64(st.st_dev), UInt64(st.st_ino)}).second;
    }

    IORVOFileManagerFilesReceiver* FReceiver;
    TORVOFileManagerExpandAttributes* FAttributes;
    TComPtr<IORVOFileManagerPathReceiver> FPathReceiver;
    bool FRecursive;
    bool FSort;
    UnicodeString FExts;
};

} // namespace

void SetORVOFileManagerAddObjectProc(TORVOFileManagerAddObjectProc AProc)
{
    GAddObject.store(AProc ? AProc : AddObjectToFileManager);
}

bool TORVOFileManagerExpanderDirectory::Expand(const UnicodeString& AFileName, Cardinal AFileAttrs,
                                               IORVOFileManagerFilesReceiver* AReceiver,
                                               TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
{
    if (!AAttributes || !TORVOFileManagerAttrsHelper::IsDirectory(AFileAttrs))
        return false;
    // The general switch must be on, and a key made of "Recursive" and the folder's name can turn
    // it off for that one: with "Recursive/music/live" set to False, /music/live gives its own
    // files but no subfolders. The key uses the name as passed, before a delimiter is added.
    const bool recursive =
        AAttributes->GetAsBool(u"Recursive", false) && AAttributes->GetAsBool(u"Recursive" + AFileName, true);
    std::set<TFolderIdentity> entered;
    // A nested call finds the pointer set, shares that set and leaves it alone on return.
    const bool outermost = !GEnteredFolders;
    if (outermost)
        GEnteredFolders = &entered;
    try {
        TDirectoryScan(AReceiver, AAttributes, recursive).Scan(WideIncludeTrailingPathDelimiter(AFileName), ATerminated);
    } catch (...) {
        // The set lives on this stack frame, so the pointer has to be cleared on this path too;
        // otherwise the next run on the thread would use a destroyed set.
        if (outermost)
            GEnteredFolders = nullptr;
        throw;
    }
    if (outermost)
        GEnteredFolders = nullptr;
    // True even if the folder gave nothing, so AddObject does not go on to treat the folder as a
    // file.
    return true;
}

bool TORVOFileManagerExpanderShortcut::Expand(const UnicodeString& AFileName, Cardinal AFileAttrs,
                                              IORVOFileManagerFilesReceiver* AReceiver,
                                              TORVOFileManagerExpandAttributes* AAttributes, bool& ATerminated)
{
    if (!TORVOFileManagerAttrsHelper::IsFile(AFileAttrs) || !WideIsMaskListContainsExt(u"*.lnk;", WideExtractFileExt(AFileName)))
        return false;
    UnicodeString target;
    // An unresolved link is declined, which leaves the .lnk name itself to the other expanders and
    // the extension test.
    if (!ShellResolveLink(AFileName, target))
        return false;
    GAddObject.load()(target, std::nullopt, AReceiver, AAttributes, ATerminated);
    return true;
}
