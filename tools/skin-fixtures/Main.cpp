// Writes the skin fixtures into the folders given (tests/data/skins and
// tests/data/version2).
#include <cstdio>

#include "platform/os/Files.h"
#include "tools/skin-fixtures/SkinFixtures.h"

namespace {

// The folder must take plain names: each fixture's FileName is appended to it as it is.
void SaveFixtures(const char* AFolder, const std::vector<TSkinFixture>& AFixtures)
{
    // Adds the closing delimiter, without which the name would run into the folder's own.
    UnicodeString folder = IncludeTrailingPathDelimiter(Utf8ToString(AFolder));
    for (const TSkinFixture& fixture : AFixtures)
        SaveFileAtomically(folder + fixture.FileName, fixture.Bytes);
}

} // namespace

int main(int argc, char** argv)
{
    // The program's own name counts, so two folders make 3.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <skins folder> <version2 folder>\n", argv[0]);
        return 2;
    }
    SaveFixtures(argv[1], BuildSkinFixtures());
    SaveFixtures(argv[2], BuildDamagedPackageFixtures());
    return 0;
}
