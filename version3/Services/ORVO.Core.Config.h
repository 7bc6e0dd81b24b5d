#pragma once
// The core configuration of ORVO3SE: the profile root, the folders the
// program finds by folder kind, and the settings file. Every path and
// settings request is refused until the root is set.
#include <span>

#include "version3/NUX/NUX.INI.h"

namespace v3 {

// The program's settings file.
class TORVOConfigFile : public TNUXIniFile {
    DECLARE_CLASS(TORVOConfigFile, TNUXIniFile)
public:
    using TNUXIniFile::TNUXIniFile;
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
// Clears the root, then frees the settings file when there is one.
void CoreFinalize();

} // namespace v3
