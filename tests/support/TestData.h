#pragma once
// Where the tests' fixtures live (tests/data of the source tree), so that a
// test executable finds them whatever folder it is started from.
#include <string>

inline std::string TestDataFolder()
{
    return ORVO_TEST_DATA_DIR;
}
