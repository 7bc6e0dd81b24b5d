#pragma once
// Small skins in every package and project generation, written byte by byte
// from their layouts (docs/skins.md), for the tests and the fuzz seeds under
// tests/data/skins.
#include <string>
#include <vector>

#include "platform/rtl/System.h"

struct TSkinFixture {
    UnicodeString FileName;
    std::string Bytes;
};

std::vector<TSkinFixture> BuildSkinFixtures();
// Version 2 packages that must load false or keep their entries apart, for
// tests/data/version2.
std::vector<TSkinFixture> BuildDamagedPackageFixtures();
