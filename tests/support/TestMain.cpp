// Entry point of every test executable: the same fixed surroundings for every
// run, whatever the machine's settings (en-US collation), and the headless
// display back end registered.
#include <gtest/gtest.h>

#include "platform/os/Locale.h"
#include "platform/win/headless/HeadlessBackend.h"

// fontconfig loses a few bytes while it parses its configuration files, once
// per process; the leak checker is told to ignore them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetUserLocale(u"en-US");
    StartUnits({&HeadlessUnit});
    return RUN_ALL_TESTS();
}
