// The profile root, the folder table and the settings-file slot.
#include "version3/Services/Core/ORVO.Core.Config.h"

#include <algorithm>

#include <unistd.h>

#include "platform/os/Files.h"
#include "platform/os/XdgDirs.h"
#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOConfigFile)

namespace {

// Set once at start-up and cleared at shutdown, both on the main thread.
UnicodeString ProfileRoot;
// Made by the first CoreConfigFile call and freed by CoreFinalize.
TORVOConfigFile* ConfigFile = nullptr;

// AName is appended directly, so WideGetApplicationPath has to end in a delimiter.
UnicodeString ProgramFolder(const char16_t* AName) { return WideGetApplicationPath() + AName + u"/"; }

// Asking creates the folder as a side effect: access can only succeed on a folder that exists.
bool FolderWritable(const UnicodeString& AFolder)
{
    std::string native;
    return WideForceDirectories(AFolder) && detail::ToNative(AFolder, native) && access(native.c_str(), W_OK) == 0;
}

} // namespace

TORVOConfigFile::TORVOConfigFile(const UnicodeString& AFileName, bool)
{
    AutoSave = true;
    FLoadFailed = !TryLoad(AFileName);
    // A load that raised was cleared and so also gets here without sections. The backup then
    // supplies the settings for this run, while FLoadFailed still keeps UpdateFile from writing
    // them.
    if (GetSectionCount() == 0)
        RestoreFromBackup();
    Encoding = teUnicode;
}

bool TORVOConfigFile::TryLoad(const UnicodeString& AFileName)
{
    try {
        LoadFromFile(AFileName);
    } catch (const Exception&) {
        Clear(); // what was read before the failure is no settings
        return false;
    }
    if (!WideFileExists(AFileName))
        return true;
    // A load without an exception does not yet prove that an existing file was read, so it must
    // also open for reading; a missing file has already counted as success.
    std::unique_ptr<TNUXFileStream> probe{OpenFileForRead(AFileName)};
    return probe != nullptr;
}

void TORVOConfigFile::RestoreFromBackup()
{
    const UnicodeString backupName = GetBackFileName();
    if (!WideFileExists(backupName))
        return;
    // Read into a store of its own, so that a damaged or empty backup leaves this object
    // unchanged.
    TNUXIniFile backup;
    try {
        backup.LoadFromFile(backupName);
    } catch (const Exception&) {
        return;
    }
    if (backup.GetSectionCount() == 0)
        return;
    Assign(&backup);
    FRestoredFromBackup = true;
    Changed(); // the next update writes it under the settings file's name
}

UnicodeString TORVOConfigFile::GetBackFileName() const { return WideChangeFileExt(FileName(), u".bak"); }

bool TORVOConfigFile::UpdateFile()
{
    // Tested before FLoadFailed, so an unreadable file with nothing to save still answers true.
    if (!Modified())
        return true;
    if (FLoadFailed)
        return false;
    Encoding = teUnicode;
    if (!FRestoredFromBackup && WideFileExists(FileName()))
        BackupFile(FileName(), GetBackFileName()); // a failed copy still lets the settings be written
    if (!TNUXIniFile::UpdateFile())
        return false;
    // Cleared only after a successful write; until then the good backup stays protected, and later
    // saves renew it again.
    FRestoredFromBackup = false;
    return true;
}

void CoreConfigInitialize(const UnicodeString& ARoot, std::span<const Integer> AKinds, Integer ALastIndex)
{
    // The root comes first, because CoreGetPath raises while it is empty.
    ProfileRoot = WideIncludeTrailingPathDelimiter(ARoot);
    CoreCreateFolders(AKinds, ALastIndex);
}

void CoreCheckInitialized()
{
    if (ProfileRoot.empty())
        throw Exception(u"CoreConfig is not initalized");
}

UnicodeString CoreGetPath(Integer AKind)
{
    CoreCheckInitialized();
    switch (AKind) {
    case 1: return ProfileRoot + u"PLS/";
    case 2: return ProgramFolder(u"Langs");
    case 3: return ProfileRoot + u"Skins/";
    case 4: return ProgramFolder(u"Plugins");
    case 5: return ProgramFolder(u"Icons");
    case 6: return ProfileRoot + u"AudioLibrary/";
    case 8: return CoreGetPath(20) + u"Encoders/";
    case 9: return ProgramFolder(u"Help");
    case 11: return ProgramFolder(u"Skins");
    case 20: return ProgramFolder(u"System");
    case 21: return CoreGetPath(20) + u"Data/";
    default: return ProfileRoot;
    }
}

TORVOConfigFile* CoreConfigFile()
{
    CoreCheckInitialized();
    if (!ConfigFile)
        ConfigFile = New<TORVOConfigFile>(
            ProfileRoot + WideExtractFileNameWithoutExt(ApplicationFileName()) + u".ini", true);
    return ConfigFile;
}

void CoreCreateFolders(std::span<const Integer> AKinds, Integer ALastIndex)
{
    // Three kinds with ALastIndex 5 give min(5, 2) = 2. The size is made signed before the
    // subtraction, so an empty array gives -1 and the loop does not run.
    const Integer last = std::min(ALastIndex, Integer(AKinds.size()) - 1);
    for (Integer i = 0; i <= last; ++i)
        WideForceDirectories(CoreGetPath(AKinds[i]));
}

void CoreFinalize()
{
    // With the root cleared and the slot emptied before Free, a settings request made during the
    // final save raises instead of reaching the dying object or making a second one.
    ProfileRoot.clear();
    TORVOConfigFile* file = ConfigFile;
    ConfigFile = nullptr;
    Free(file);
}

UnicodeString CoreProfileRootFor(const UnicodeString& AProgramFolder)
{
    const UnicodeString beside = WideIncludeTrailingPathDelimiter(AProgramFolder) + u"Profile/";
    const UnicodeString config = XdgConfigHome();
    // Without a configuration folder the first test decides, and the folder beside the program is
    // neither made nor tested here.
    if (config.empty() || FolderWritable(beside))
        return beside;
    return WideIncludeTrailingPathDelimiter(config) + u"orvo/ORVO3SE/";
}

} // namespace v3
