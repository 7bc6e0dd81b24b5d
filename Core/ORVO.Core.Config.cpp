/*
 * Finds the folders the program works in and owns the one settings file object, made on first
 * request. CoreConfigInitialize has to store the profile root first: path lookups, the settings
 * file and the language choice throw while it is empty, and CoreConfigFinalize brings that state
 * back. The language choice reads names that the language listener stored earlier in the settings
 * file and the system profile. The system profile, the choice of the root and the instance lock do
 * without the root, so they can be used before it is set.
 */
#include "Core/ORVO.Core.Config.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Shell.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/classes/Resources.h"
#include "platform/os/Encoding.h"
#include "platform/os/Files.h"
#include "platform/os/XdgDirs.h"

IMPLEMENT_CLASS(TORVOConfigFile)
IMPLEMENT_CLASS(TORVOCoreLanguageListener, [](TClassBuilder<TORVOCoreLanguageListener>& c) {
    c.Implements<INUXLocalizationListener, INUXLocalizationListener2>();
})

bool SystemProfileDefaultUserMode = true;

namespace {
UnicodeString ProgramFolderOverride;
UnicodeString ProfileRoot;
TORVOConfigFile* ConfigFile = nullptr;

constexpr const char16_t* SectionSystem = u"System";

void CheckInitialized()
{
    if (ProfileRoot.empty())
        throw Exception(SCoreConfigNotInitialized);
}

// The folder of a path id relative to the given root. The program's folder
// is asked for only by the ids under it: finding it reads a link of /proc.
UnicodeString PathOf(Integer id, const UnicodeString& root)
{
    // Names are appended directly, so the root must already end in a delimiter. An id without a
    // case, such as 7, gives the root itself.
    switch (id) {
    case ORVO_PATH_PLAYLISTS: return root + u"PLS/";
    case ORVO_PATH_LANGS: return CoreProgramFolder() + u"Langs/";
    case ORVO_PATH_SKINS: return root + u"Skins/";
    case ORVO_PATH_PLUGINS: return CoreProgramFolder() + u"Plugins/";
    case ORVO_PATH_ICONS: return CoreProgramFolder() + u"Icons/";
    case ORVO_PATH_AUDIOLIBRARY: return root + u"AudioLibrary/";
    case ORVO_PATH_ENCODERS: return CoreProgramFolder() + u"System/Encoders/";
    case ORVO_PATH_HELP: return CoreProgramFolder() + u"Help/";
    case ORVO_PATH_PROGRAM_SKINS: return CoreProgramFolder() + u"Skins/";
    case ORVO_PATH_SYSTEM: return CoreProgramFolder() + u"System/";
    case ORVO_PATH_SYSTEM_DATA: return CoreProgramFolder() + u"System/Data/";
    default: return root;
    }
}

bool LangFileExists(const UnicodeString& name)
{
    // An empty name is refused first, as it would test the bare folder path. The lookup throws
    // before initialization although the language folder lies under the program folder.
    return !name.empty() && FileExists(CoreConfigGetPath(ORVO_PATH_LANGS) + name);
}

// -2: not allocated; -1: another instance holds the lock; else our descriptor.
constexpr int AtomNone = -2, AtomTaken = -1;
int AtomHandle = AtomNone;

void FinalizeConfigUnit() { ProfileRoot.clear(); }
} // namespace

const TUnit ORVOCoreConfigUnit = {"ORVO.Core.Config", nullptr, &FinalizeConfigUnit};

UnicodeString CoreProgramFolder()
{
    return ProgramFolderOverride.empty() ? WideGetApplicationPath() : ProgramFolderOverride;
}

void SetCoreProgramFolder(const UnicodeString& AFolder)
{
    ProgramFolderOverride = IncludeTrailingPathDelimiter(AFolder);
}

// --- Settings file ------------------------------------------------------------------

TORVOConfigFile::TORVOConfigFile(UnicodeString AFileName, bool AAutoSave) : TNUXIniFile(std::move(AFileName), true) {}

bool TORVOConfigFile::TryLoad(const UnicodeString& AFileName)
{
    try {
        LoadFromFile(AFileName);
    } catch (const Exception&) {
        // Sections read before the exception must go too, because AfterConstruction decides by the
        // section count whether the backup is needed.
        Clear(); // a damaged file counts as one without sections
        return false;
    }
    return !LoadFailed();
}

void TORVOConfigFile::AfterConstruction()
{
    TNUXUnknownObject::AfterConstruction(); // the inherited plain load is replaced by the one below
    const UnicodeString name = FileName();
    if (name.empty())
        return;
    TryLoad(name);
    if (SectionCount() > 0)
        return;
    // Taken before the backup is loaded, while FileName still names the settings file.
    const UnicodeString backup = BackupFileName();
    if (FileExists(backup) && TryLoad(backup) && SectionCount() > 0) {
        // Binds the object to the settings file again, so that the next save goes there and not to
        // the backup it was read from.
        SetFileName(name);
        FRestoredFromBackup = true;
        return;
    }
    // Neither has any: start empty, bound to the settings file as its own load left it.
    TryLoad(name);
}

bool TORVOConfigFile::UpdateFile()
{
    if (!Modified())
        return true;
    SetEncoding(TEncoding::Unicode());
    // The file on disk becomes the backup only if it loaded properly. After a failed load or a
    // restore it may be damaged, and copying it would destroy the last good version.
    if (!FileName().empty() && !LoadFailed() && !FRestoredFromBackup && FileExists(FileName()))
        BackupFile(FileName(), BackupFileName());
    if (!inherited::UpdateFile())
        return false;
    // Cleared only after a successful save: until then the file on disk is still the damaged one,
    // and a later attempt must spare the backup as well.
    FRestoredFromBackup = false;
    return true;
}

// --- Profile ----------------------------------------------------------------------

std::vector<Integer> CoreFoldersToCreate = {ORVO_PATH_HELP,        ORVO_PATH_ICONS,     ORVO_PATH_LANGS,
                                            ORVO_PATH_AUDIOLIBRARY, ORVO_PATH_PLAYLISTS, ORVO_PATH_PLUGINS,
                                            ORVO_PATH_ROOT,         ORVO_PATH_SKINS,     ORVO_PATH_PROGRAM_SKINS};

void CoreConfigInitialize(const UnicodeString& ARoot)
{
    ProfileRoot = IncludeTrailingPathDelimiter(ARoot);
    // An empty root creates no folders and leaves the unit uninitialized.
    if (ProfileRoot.empty())
        return;
    for (Integer id : CoreFoldersToCreate)
        ForceDirectories(PathOf(id, ProfileRoot)); // a folder that cannot be made is left out
}

void CoreConfigFinalize()
{
    // With the root cleared first, a call to CoreConfigFile while the object is being freed throws
    // instead of returning the dying object. The save itself needs no root, since the object keeps
    // its full file name.
    ProfileRoot.clear();
    FreeAndNil(ConfigFile);
}

UnicodeString CoreConfigGetPath(Integer AID)
{
    CheckInitialized();
    return PathOf(AID, ProfileRoot);
}

TORVOConfigFile* CoreConfigFile()
{
    CheckInitialized();
    // The name is fixed here: a root set later has no effect until CoreConfigFinalize has freed
    // this object. Callers share the pointer and must not free it. An executable "player.bin"
    // gives "player.ini" in the profile root.
    if (!ConfigFile) {
        const UnicodeString exe = ExtractFileName(WideGetApplicationFileName());
        ConfigFile = New<TORVOConfigFile>(ProfileRoot + ChangeFileExt(exe, u".ini"), true);
    }
    return ConfigFile;
}

bool CoreFolderWritable(const UnicodeString& AFolder)
{
    std::string native;
    // The order matters: the folder is made first, since access fails on a missing one. A true
    // result therefore means that the folder now exists.
    return ForceDirectories(AFolder) && detail::ToNative(AFolder, native) && access(native.c_str(), W_OK) == 0;
}

UnicodeString GetProfileRoot(bool AMultiUserMode)
{
    if (AMultiUserMode)
        return ShellGetAppData() + u"ORVO/"; // the temporary folder when there is none
    const UnicodeString portable = CoreProgramFolder() + u"Profile/";
    const UnicodeString config = XdgConfigHome();
    // Without a configuration folder there is no alternative, so the portable one is returned
    // untested. Otherwise the test also creates it when it can.
    if (config.empty() || CoreFolderWritable(portable))
        return portable;
    return IncludeTrailingPathDelimiter(config) + u"ORVO/";
}

// --- System profile ------------------------------------------------------------------

TNUXIniFile* TORVOCoreSystemProfile::OpenSystemProfile()
{
    return New<TNUXIniFile>(CoreProgramFolder() + u"ORVO.ini", true);
}

bool TORVOCoreSystemProfile::MultiUserMode()
{
    TNUXIniFile* profile = OpenSystemProfile();
    bool result = profile->ReadBool(SectionSystem, u"UserMode", SystemProfileDefaultUserMode);
    // Asking for the mode also changes the file: the two values are saved when the profile is
    // freed.
    profile->WriteInteger(SectionSystem, u"Build", ORVOBuildNumber);
    profile->WriteInteger(SectionSystem, u"Version", ORVOVersionID);
    Free(profile);
    return result;
}

UnicodeString TORVOCoreSystemProfile::GetDefaultLang()
{
    TNUXIniFile* profile = OpenSystemProfile();
    UnicodeString result = profile->ReadString(SectionSystem, u"DefaultLang", u"English.lng");
    Free(profile);
    return result;
}

void TORVOCoreSystemProfile::SetDefaultLang(const UnicodeString& AValue)
{
    TNUXIniFile* profile = OpenSystemProfile();
    profile->WriteString(SectionSystem, u"DefaultLang", AValue);
    Free(profile);
}

// --- Single instance -------------------------------------------------------------------

UnicodeString TORVOCoreAtom::LockFileName()
{
    // The per-user runtime folder; the shared temporary folder needs the user in the name.
    UnicodeString folder;
    // A variable that is set but empty counts as missing.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folder = IncludeTrailingPathDelimiter(Utf8ToString(runtime));
    else
        folder = GetTempPath() + u"orvo-" + IntToStr(Integer(getuid())) + u"-";
    // An executable "orvo" gives "TORVOCOREATOM:ORVO.lock"; the extension is added after the
    // upper-casing. Executables whose names differ only in case share one lock.
    return folder + WideUpperCase(u"TORVOCoreAtom:" + ExtractFileName(WideGetApplicationFileName())) + u".lock";
}

bool TORVOCoreAtom::Allocate()
{
    // The outcome is remembered, taken or held, until Deallocate. A path that cannot be converted
    // or opened leaves AtomNone, so the next call tries again.
    if (AtomHandle == AtomNone) {
        std::string native;
        if (!detail::ToNative(LockFileName(), native))
            return false;
        // O_CLOEXEC keeps programs started from this one from inheriting the descriptor, which
        // would hold the lock after this process has ended. O_NOFOLLOW refuses a symbolic link
        // under the lock's name.
        int fd = open(native.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        // LOCK_NB returns at once instead of waiting for the other instance. The lock belongs to
        // the open descriptor and not to the file's existence, so a file left behind by a crash
        // blocks nobody.
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close(fd);
            AtomHandle = AtomTaken;
        } else
            AtomHandle = fd;
    }
    return AtomHandle >= 0;
}

void TORVOCoreAtom::Deallocate()
{
    // Only a real descriptor is closed, which releases the lock; both markers are negative. The
    // file stays on disk.
    if (AtomHandle >= 0)
        close(AtomHandle);
    AtomHandle = AtomNone;
}

// --- Language ---------------------------------------------------------------------------

UnicodeString ChooseLangFile()
{
    UnicodeString name = CoreConfigFile()->ReadString(SectionSystem, u"LangFile", {});
    if (LangFileExists(name))
        return name;
    name = TORVOCoreSystemProfile::GetDefaultLang();
    if (LangFileExists(name))
        return name;
    for (const char16_t* fallback : {u"English.lng", u"Russian.lng"})
        if (LangFileExists(fallback))
            return fallback;
    // In the order the file system lists them.
    TSearchRec rec;
    // The name still holds the default that was not found; without this it would be returned when
    // the folder has no language file.
    name.clear();
    if (FindFirst(CoreConfigGetPath(ORVO_PATH_LANGS) + u"*.lng", 0, rec) == 0)
        name = rec.Name;
    FindClose(rec);
    return name;
}

void TORVOCoreLanguageListener::LangChanged()
{
    // Stored without its folder, because ChooseLangFile looks the name up in the language folder.
    const UnicodeString name = ExtractFileName(CurrentLocalization()->FileName());
    CoreConfigFile()->WriteString(SectionSystem, u"LangFile", name);
    TORVOCoreSystemProfile::SetDefaultLang(name);
}

void TORVOCoreLanguageListener::LangInitialize()
{
    // The resource is optional: without it the language stays as it was loaded.
    if (FindResourceData(HInstance, u"DEFAULT-LANG-CROSSLINKS", u"DATA"))
        CurrentLocalization()->ExpandCrossLinks(HInstance, u"DEFAULT-LANG-CROSSLINKS", u"DATA");
}
