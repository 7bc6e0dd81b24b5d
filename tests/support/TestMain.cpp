// Entry point of every test executable: the same fixed surroundings for every
// run, whatever the machine's settings (en-US collation).
#include <gtest/gtest.h>

#include "platform/os/Locale.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    SetUserLocale(u"en-US");
    return RUN_ALL_TESTS();
}
