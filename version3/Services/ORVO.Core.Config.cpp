// The profile root, the folder table and the settings-file slot.
#include "version3/Services/ORVO.Core.Config.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.FileUtils.h"

namespace v3 {

IMPLEMENT_CLASS(TORVOConfigFile)

namespace {

// Set once at start-up and cleared at shutdown, both on the main thread.
UnicodeString ProfileRoot;
TORVOConfigFile* ConfigFile = nullptr;

// No separator is put in between, so this relies on the application path ending with one.
UnicodeString ProgramFolder(const char16_t* AName) { return WideGetApplicationPath() + AName + u"/"; }

} // namespace

void CoreConfigInitialize(const UnicodeString& ARoot, std::span<const Integer> AKinds, Integer ALastIndex)
{
    // The root must be set before the folders are made, since CoreGetPath throws while it is
    // empty. The trailing delimiter lets folder names be appended directly.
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
    // Numbers without a case, such as 0 or 7, give the profile root instead of an error.
    default: return ProfileRoot;
    }
}

TORVOConfigFile* CoreConfigFile()
{
    CoreCheckInitialized();
    // Created on first use and kept until CoreFinalize; the file takes the application's name and
    // lies in the profile root.
    if (!ConfigFile)
        ConfigFile = New<TORVOConfigFile>(
            ProfileRoot + WideExtractFileNameWithoutExt(ApplicationFileName()) + u".ini", true);
    return ConfigFile;
}

void CoreCreateFolders(std::span<const Integer> AKinds, Integer ALastIndex)
{
    // ALastIndex is inclusive and is cut to the table: 5 with three kinds gives 2. An empty table
    // gives -1, so the loop does not run.
    const Integer last = std::min(ALastIndex, Integer(AKinds.size()) - 1);
    for (Integer i = 0; i <= last; ++i)
        WideForceDirectories(CoreGetPath(AKinds[i]));
}

void CoreFinalize()
{
    // With the root cleared first, CoreConfigFile throws from here on and cannot create a new
    // object. The slot is emptied before the object is freed, so it never holds a dangling
    // pointer.
    ProfileRoot.clear();
    TORVOConfigFile* file = ConfigFile;
    ConfigFile = nullptr;
    Free(file);
}

} // namespace v3
