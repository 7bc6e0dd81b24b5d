// The committed packages: the container fixtures load with their entries,
// and what the save helper makes of one is the committed file that the
// version 4 reader reads too.
#include <gtest/gtest.h>

#include "tests/support/TestData.h"
#include "tests/version2/SkinEditor/SkinPackageTestSupport.h"
#include "version2/SkinEditor/ORVOSESaveHelper.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {
namespace {

std::string SkinFixture(const char* AName) { return ReadFileBytes(TestDataFolder() + "/skins/" + AName); }

TEST(V2SkinPackageFixturesTest, EveryContainerLoadsItsEntries)
{
    struct Case {
        const char* File;
        const char* Ini; // container 2 loses the first "_skin"
        bool Loads;
        bool Same2Found; // its alias names "Same1.bin", stored as "Same1_skin.bin"
    };
    for (const Case& c :
         {Case{"skin-p1.ovk2", "Main_skin.ini", true, false}, Case{"skin-p2.ovk2", "Main.ini", true, true},
          Case{"skin-p3.ovk2", "Main_skin.ini", true, false}, Case{"skin-p30.ovk2", "", false, false}}) {
        SCOPED_TRACE(c.File);
        TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
        ASSERT_EQ(Loaded(package.get(), SkinFixture(c.File)), c.Loads);
        if (!c.Loads)
            continue;
        const std::vector<std::string> names = NamesOf(package.get());
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names[0], c.Ini);
        EXPECT_EQ(package->Comments()->SkinName, u"Header Name");
        TORVOSkinPackageFileEntry* entry;
        // The fixture's aliases: one real, one to itself, one to nothing.
        EXPECT_EQ(package->Files()->Find("Same2.bin", entry), c.Same2Found);
        if (c.Same2Found) {
            EXPECT_EQ(entry->Data(), "same bytes");
        }
        EXPECT_TRUE(package->Files()->Find("Form.xml", entry));
        EXPECT_FALSE(package->Files()->Find("Ghost.bin", entry));
    }
}

TEST(V2SkinPackageFixturesTest, DamagedPackagesLoadFalseAndStayAsTheyAre)
{
    struct Case {
        const char* File;
        bool Loads;
        std::vector<std::pair<const char*, const char*>> Found; // name, bytes ("" when not found)
    };
    const Case cases[] = {
        {"truncated-body.ovk2", false, {}},
        {"wrong-magic.ovk2", false, {}},
        {"count-over-body.ovk2", false, {}},
        {"size-past-end.ovk2", false, {}},
        {"inflation-bomb.ovk2", false, {}},
        // An alias cycle finds nothing, the entry beside it stays.
        {"alias-cycle.ovk2", true, {{"Play.bmp", "pixels"}, {"Loop1.bmp", ""}, {"Loop2.bmp", ""}, {"Self.bmp", ""}}},
        {"same-hash.ovk2", true, {{"ORVOSlider12Clone1.bmp", "one"}, {"ORVOSlider13Clone2.bmp", "two"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const std::string fileName = TestDataFolder() + "/version2/" + c.File;
        const std::string before = ReadFileBytes(fileName);
        ASSERT_FALSE(before.empty());
        TOwned<TORVOSkinPackage> package(New<TORVOSkinPackage>(false));
        bool loaded = false;
        EXPECT_NO_THROW(loaded = package->LoadFromFile(Utf8ToWide(fileName)));
        EXPECT_EQ(loaded, c.Loads);
        if (!c.Loads) {
            EXPECT_EQ(package->Files()->Count(), 0);
        }
        for (const auto& [name, bytes] : c.Found) {
            TORVOSkinPackageFileEntry* entry;
            EXPECT_EQ(package->Files()->Find(name, entry), *bytes != '\0') << name;
            if (*bytes) {
                EXPECT_EQ(entry->Data(), bytes) << name;
            }
        }
        EXPECT_TRUE(ReadFileBytes(fileName) == before);
    }
}

// Through the save helper, file by file, as the editor saves.
std::string SavedThroughTheHelper(const std::string& ASource)
{
    TOwned<TORVOSkinPackage> source(New<TORVOSkinPackage>(false));
    EXPECT_TRUE(Loaded(source.get(), ASource));
    TOwned<TORVOSEOVK3SaveHelper> helper(New<TORVOSEOVK3SaveHelper>(u""));
    for (const std::string& name : NamesOf(source.get())) {
        TORVOSkinPackageFileEntry* entry;
        source->Files()->Find(name, entry);
        // The settings go into the helper's own "main.ini".
        if (name != SkinPackageLinksName && !WideSameText(WideExtractFileExt(AnsiToWide(name)), u".ini"))
            helper->WriteFile(name, entry->Data().data(), entry->Size());
    }
    helper->WriteFile("Same2.bin", "same bytes", 10);
    helper->Package()->Comments()->Assign(source->Comments());
    return Saved(helper->Package());
}

TEST(V2SkinPackageFixturesTest, TheCommittedSavedPackageIsTheHelpersOutput)
{
    const std::string fileName = SourceFolder() + "/tests/data/version2/saved-p3.ovk2";
    const std::string saved = SavedThroughTheHelper(SkinFixture("skin-p3.ovk2"));
    if (std::getenv("ORVO_REGENERATE_FIXTURES"))
        SaveFileAtomically(Utf8ToWide(fileName), saved);
    EXPECT_EQ(ReadFileBytes(fileName), saved) << "run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
}

} // namespace
} // namespace v2
