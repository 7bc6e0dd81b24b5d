#pragma once
// The core configuration of ORVO3SE: the profile root, the folders the
// program finds by folder kind, and the settings file. Every path and
// settings request is refused until the root is set.
#include <span>

#include "version3/NUX/NUX.INI.h"

namespace v3 {

// The program's settings file: UTF-16 with a BOM, always saved when freed.
// An empty or missing file is restored from its backup; every save keeps the
// previous file as the backup.
class TORVOConfigFile : public TNUXIniFile {
    DECLARE_CLASS(TORVOConfigFile, TNUXIniFile)
public:
    // AAutoSave is not used: the settings always save when freed.
    TORVOConfigFile(const UnicodeString& AFileName, bool AAutoSave);

    // The file name with ".bak" for its extension.
    UnicodeString GetBackFileName() const;
    // Copies the file to the backup, then writes it atomically. False, with
    // Modified kept, when the write fails or when the file exists but could
    // not be read: it is never overwritten, nor made the backup.
    bool UpdateFile() override;

    // The file exists but could not be read.
    bool LoadFailed() const { return FLoadFailed; }

private:
    // False when the file exists but cannot be read; the store is then empty.
    bool TryLoad(const UnicodeString& AFileName);
    void RestoreFromBackup();

    bool FLoadFailed = false;
    // The content came from the backup, which must not be replaced by it.
    bool FRestoredFromBackup = false;
};

// Stores ARoot with a trailing delimiter (an empty root stays empty), then
// makes the folders of AKinds[0] to AKinds[ALastIndex].
void CoreConfigInitialize(const UnicodeString& ARoot, std::span<const Integer> AKinds, Integer ALastIndex);
// Raises Exception "CoreConfig is not initalized" while the root is empty.
void CoreCheckInitialized();
// The folder of a kind, with a trailing delimiter: 1 "PLS", 3 "Skins" and 6
// "AudioLibrary" in the profile; 2 "Langs", 4 "Plugins", 5 "Icons", 9
// "Help", 11 "Skins" and 20 "System" beside the program; 8 "Encoders" and
// 21 "Data" in the kind-20 folder; any other kind the profile root.
UnicodeString CoreGetPath(Integer AKind);
// The settings file, made on the first request in the profile root, named
// after the program with ".ini".
TORVOConfigFile* CoreConfigFile();
// Makes the folder of each of AKinds[0] to AKinds[ALastIndex] with its
// parents; one that can't be made is skipped, and no index past the array
// is read.
void CoreCreateFolders(std::span<const Integer> AKinds, Integer ALastIndex);
// Clears the root, then frees the settings file when there is one (which
// writes it).
void CoreFinalize();

// The profile root the program starts with: AProgramFolder + "Profile" while
// that can be written, else "orvo/ORVO3SE" in the user's configuration
// folder. The folders of the program's own kinds stay beside the program.
UnicodeString CoreProfileRootFor(const UnicodeString& AProgramFolder);

} // namespace v3
