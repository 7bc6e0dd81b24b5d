// The one unit that knows the checkout's folder: a path in every test unit's
// compile line would keep a clone in another folder from the compiler cache.
#include "tests/support/TestData.h"

std::string TestDataFolder()
{
    return ORVO_SOURCE_DIR "/tests/data";
}

std::string SourceFolder()
{
    return ORVO_SOURCE_DIR;
}
