#pragma once
// The route for operations that need raised rights: the program "Elevator"
// beside this program, started with an argument vector (never through a
// shell), waited for and judged by its exit code.
#include <atomic>

#include "NUX/Base/NUX.Classes.StringList.h"

inline constexpr const char16_t* SElevatorNoParameters = u"Elevator cannot be run with no parameters";
inline constexpr const char16_t* SElevatorUnsafeFileName = u"The file name cannot be passed to the elevator: %s";

class TORVOElevator {
public:
    TORVOElevator() = delete;

    // The program's folder + "Elevator".
    static UnicodeString GetAppFileName();
    // The elevator is an executable file; asked once per process.
    static bool IsAvailable();
    // True exactly when the elevator ended with exit code 0. Empty parameters
    // raise EInvalidOperation; a failure to start raises EOSError.
    static bool Execute(const UnicodeString& AParams);
    // "/INSTALL=" and the names, each in double quotes, joined by ";". A name
    // holding a double quote or ";" could end its quotes and add parameters
    // of its own, so it raises EArgumentException before anything starts.
    // The list is freed when asked, also when Execute raises.
    static bool Install(TNUXStringList* AFiles, bool AFreeList);

    // Forgets the cached availability (tests).
    static void ResetAvailability() { FAvailable = 0; }

private:
    static inline std::atomic<Integer> FAvailable{0}; // 0 not asked yet, 1 no, 2 yes
};
