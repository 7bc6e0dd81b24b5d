// Writes the skin fixtures into the folder given (tests/data/skins).
#include <cstdio>

#include "platform/os/Files.h"
#include "tools/skin-fixtures/SkinFixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    UnicodeString folder = IncludeTrailingPathDelimiter(Utf8ToString(argv[1]));
    for (const TSkinFixture& fixture : BuildSkinFixtures())
        SaveFileAtomically(folder + fixture.FileName, fixture.Bytes);
    return 0;
}
