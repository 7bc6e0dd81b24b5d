#pragma once
// Where the program keeps its data: the profile root and its standard
// folders, the program's settings file (saved with a backup copy), the
// system profile "ORVO.ini" beside the program, the single-instance lock and
// the choice of the interface language file.
#include <vector>

#include "Core/ORVO.Core.Version.h"
#include "NUX/Base/NUX.Classes.h"
#include "NUX/Base/NUX.FileFormats.INI.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "platform/classes/Units.h"
#include "platform/os/Files.h"

inline constexpr const char16_t* SCoreConfigNotInitialized = u"CoreConfig is not initalized";

// Path ids; any other id is the profile root.
inline constexpr Integer ORVO_PATH_ROOT = 0;
inline constexpr Integer ORVO_PATH_PLAYLISTS = 1;
inline constexpr Integer ORVO_PATH_LANGS = 2;
inline constexpr Integer ORVO_PATH_SKINS = 3;
inline constexpr Integer ORVO_PATH_PLUGINS = 4;
inline constexpr Integer ORVO_PATH_ICONS = 5;
inline constexpr Integer ORVO_PATH_AUDIOLIBRARY = 6;
inline constexpr Integer ORVO_PATH_ENCODERS = 8;
inline constexpr Integer ORVO_PATH_HELP = 9;
inline constexpr Integer ORVO_PATH_PROGRAM_SKINS = 11;
inline constexpr Integer ORVO_PATH_SYSTEM = 20;
inline constexpr Integer ORVO_PATH_SYSTEM_DATA = 21;


// The running program's folder with a trailing delimiter. Tests point it at
// a folder of their own; an empty value restores the executable's folder.
UnicodeString CoreProgramFolder();
void SetCoreProgramFolder(const UnicodeString& AFolder);

// The settings file: loads its backup when the file itself has no section,
// and keeps the previous version as the backup when it saves. Always saved
// automatically, always in UTF-16LE with a BOM.
class TORVOConfigFile : public TNUXIniFile {
    DECLARE_CLASS(TORVOConfigFile, TNUXIniFile)
public:
    // AAutoSave is not used: the file always saves when freed.
    explicit TORVOConfigFile(UnicodeString AFileName, bool AAutoSave = true);
    void AfterConstruction() override;
    bool UpdateFile() override;

    // The settings file name with ".bak" for its extension.
    UnicodeString BackupFileName() const { return ChangeFileExt(FileName(), u".bak"); }

private:
    bool TryLoad(const UnicodeString& AFileName);

    // Loaded from the backup: the damaged settings file must not replace it.
    bool FRestoredFromBackup = false;
};

// The folders (path ids) that CoreConfigInitialize creates; a program that
// needs fewer sets it before the core starts.
extern std::vector<Integer> CoreFoldersToCreate;
// Stores the root with a trailing delimiter and creates CoreFoldersToCreate.
void CoreConfigInitialize(const UnicodeString& ARoot);
// Clears the root, then frees (and so saves) the settings file.
void CoreConfigFinalize();
// Raise "CoreConfig is not initalized" while the root is empty.
UnicodeString CoreConfigGetPath(Integer AID);
TORVOConfigFile* CoreConfigFile();

// UserMode when the system profile does not say; True unless the program
// changes it before the core starts.
extern bool SystemProfileDefaultUserMode;

class TORVOCoreSystemProfile {
public:
    TORVOCoreSystemProfile() = delete;
    // "ORVO.ini" in the program folder, saving when freed; the caller frees it.
    static TNUXIniFile* OpenSystemProfile();
    // Reads System/UserMode and writes this build's Build and Version.
    static bool MultiUserMode();
    static UnicodeString GetDefaultLang();
    static void SetDefaultLang(const UnicodeString& AValue);
};

// The user's data folder + "ORVO/" in multi-user mode, else the program
// folder + "Profile/", or the user's configuration folder + "ORVO/" where
// the program folder cannot be written.
UnicodeString GetProfileRoot(bool AMultiUserMode);
// Whether the folder exists or can be made, and takes new files.
bool CoreFolderWritable(const UnicodeString& AFolder);

// Tells a second instance of the program that one runs: a per-user lock
// file, named after the class and the executable, held while the program
// runs.
class TORVOCoreAtom {
public:
    TORVOCoreAtom() = delete;
    // Once; true when this process holds the lock.
    static bool Allocate();
    static void Deallocate();
    static UnicodeString LockFileName();
};

// The language file to load: the settings file's choice, the system
// profile's default, English, Russian, else the first *.lng found; "" for
// none.
UnicodeString ChooseLangFile();

// Completes a loaded language from the built-in cross links and remembers
// the chosen language in both INI files.
class TORVOCoreLanguageListener : public TNUXInterfacedObject, public virtual INUXLocalizationListener2 {
    DECLARE_CLASS(TORVOCoreLanguageListener, TNUXInterfacedObject)
public:
    void LangChanged() override;
    void LangInitialize() override;
};

// Shutdown clears the profile root.
extern const TUnit ORVOCoreConfigUnit;
