#pragma once
// Where the tests' fixtures live (tests/data of the source tree), so that a
// test executable finds them whatever folder it is started from.
#include <string>

std::string TestDataFolder();
// The source tree's root, for tests that compare generated files with the
// committed ones.
std::string SourceFolder();
