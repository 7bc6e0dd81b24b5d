// Entry point of every test executable: the platform's units start before the
// first test and stop after the last, as in the programs.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
