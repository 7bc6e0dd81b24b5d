// The skin package's byte layout, its entries and aliases, and bad files.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/Common.Packing.h"
#include "tests/version2/SkinEditor/SkinPackageTestSupport.h"
#include "tools/skin-fixtures/ZerosStream.h"
#include "version2/Toolkit/ORVOUtils.h"

namespace v2 {
namespace {

// Pins down the container's bytes and the rules for its entries, aliases and damaged input.
// Packages are filled through Files or built as raw bytes by PackageBytes, then pass through Saved
// and Loaded, so writer and reader are checked against fixed offsets as well as against each
// other. The header takes 76 bytes: magic, a version byte, 67 bytes that are zero without header
// texts, and the entry count at offset 72. The body follows. Later tests cover lookups by name,
// saves that must fail without a trace, the read-only stream and the limit on inflated size.
TEST(V2SkinPackageTest, WritesContainerThreeAndReadsItBack)
{
    TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
    package->Files()->Add("Play.bmp", std::string("pixels"));
    package->Files()->Add("main.ini", std::string("ini"));
    package->Files()->Add("Stop.bmp", std::string("other"));
    package->Files()->AddAlias("Play.bmp", "Pause.bmp");
    const std::string bytes = Saved(package.get());

    EXPECT_EQ(bytes.substr(0, 5), std::string("OVKP\x03", 5));
    EXPECT_EQ(bytes.substr(5, 67), std::string(67, '\0'));
    // The count is little-endian and says 4 for three added entries, because the alias is stored
    // in an extra "links.system" entry.
    EXPECT_EQ(bytes.substr(72, 4), std::string("\x04\0\0\0", 4));
    EXPECT_EQ(Byte(bytes[76]), 0x78); // zlib's header follows at once

    TOwned<TORVOSkinCustomPackage> loaded(New<TORVOSkinCustomPackage>());
    ASSERT_TRUE(Loaded(loaded.get(), bytes));
    EXPECT_EQ(NamesOf(loaded.get()), (std::vector<std::string>{"Play.bmp", "main.ini", "Stop.bmp", "links.system"}));
    TORVOSkinPackageFileEntry* entry;
    // Lookup ignores case and follows the alias, so the entry found carries its target's name.
    ASSERT_TRUE(loaded->Files()->Find("PAUSE.BMP", entry));
    EXPECT_EQ(entry->Name(), "Play.bmp");
}

TEST(V2SkinPackageTest, EveryContainerVersionGivesTheSameEntries)
{
    // The doubled "_skin" shows that container 2 removes just one of them: "Play_skin_skin.bmp"
    // becomes "Play_skin.bmp".
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"Play_skin_skin.bmp", "a"}, {"main.ini", "b"}, {"links.system", AliasRecord("Pause_skin.bmp", "Play.bmp")}};
    struct Case {
        Byte Version;
        const char* FirstName;
    };
    // Container 2 removes the first "_skin" of entry names; aliases lose it
    // in every container.
    for (const Case& c : {Case{1, "Play_skin_skin.bmp"}, Case{2, "Play_skin.bmp"}, Case{3, "Play_skin_skin.bmp"}}) {
        SCOPED_TRACE(int(c.Version));
        TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
        ASSERT_TRUE(Loaded(package.get(), PackageBytes(c.Version, entries, "Name", "Author")));
        EXPECT_EQ(package->Version(), c.Version);
        EXPECT_EQ(package->SkinName(), "Name");
        EXPECT_EQ(package->Author(), "Author");
        EXPECT_EQ(NamesOf(package.get())[0], c.FirstName);
        ASSERT_EQ(package->Files()->Aliases().size(), 1u);
        EXPECT_EQ(package->Files()->Aliases()[0].Alias, "Pause.bmp");
    }
}

// Each case damages a good package in one place. Loading must return false without throwing and
// leave no half-read entries.
TEST(V2SkinPackageTest, DamagedFilesLoadFalseWithoutEntries)
{
    const std::vector<std::pair<std::string, std::string>> entries = {{"a.bmp", "12345"}, {"b.bmp", "678"}};
    const std::string good = PackageBytes(3, entries);
    std::string overCount = good;
    // Claims three records where the body holds two.
    overCount[72] = 3;
    // Container 1 is used because its records can be patched in place; in container 3 they lie
    // inside the zlib stream. The byte raised belongs to the first record's size, whose data is
    // only 5 bytes long.
    std::string sizePastEnd = PackageBytes(1, entries);
    sizePastEnd[76 + 32] = char(0x7F);
    struct Case {
        const char* What;
        std::string Bytes;
    };
    // The short header is one byte less than the 76 needed. The broken stream keeps zlib's two
    // header bytes, so the failure comes during inflation. A package with a count of zero is
    // refused as well.
    const Case cases[] = {
        {"short header", good.substr(0, 75)},
        {"wrong magic", "ovkp" + good.substr(4)},
        {"unknown version", std::string("OVKP\x1E", 5) + good.substr(5)},
        {"truncated body", good.substr(0, good.size() - 6)},
        {"count over the body", overCount},
        {"record size past the end", sizePastEnd},
        {"no entries", PackageBytes(3, {})},
        {"zlib stream broken", good.substr(0, 78) + std::string(20, '\xFF')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The package starts with an entry so that clearing can be seen: a complete but bad header
        // or body drops it, a header that is too short returns before that.
        TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
        package->Files()->Add("kept.bmp", std::string("x"));
        EXPECT_FALSE(Loaded(package.get(), c.Bytes));
        if (std::string(c.What) == "short header")
            EXPECT_EQ(package->Files()->Count(), 1); // nothing else happens
        else
            EXPECT_EQ(package->Files()->Count(), 0);
    }
}

TEST(V2SkinPackageTest, NamesThatShareAHashStayApart)
{
    // Clones of two equalizer bands.
    const char* first = "ORVOSlider12Clone1.bmp";
    const char* second = "ORVOSlider13Clone2.bmp";
    // Guards the test itself: if these names stopped sharing a hash, the checks below would pass
    // without testing a collision.
    ASSERT_EQ(ElfHashA(first, true), ElfHashA(second, true));
    TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
    package->Files()->Add(first, std::string("one"));
    package->Files()->Add(second, std::string("two"));
    package->Files()->Add(second, std::string("three"));
    TORVOSkinPackageFileEntry* entry;
    ASSERT_TRUE(package->Files()->Find(first, entry));
    EXPECT_EQ(entry->Data(), "one");
    ASSERT_TRUE(package->Files()->Find(second, entry));
    // Adding the same name again replaces its data, while a name with merely the same hash is left
    // alone. Three calls to Add therefore leave two entries.
    EXPECT_EQ(entry->Data(), "three");
    EXPECT_EQ(package->Files()->Count(), 2);
}

TEST(V2SkinPackageTest, AliasesReachTheirTargetAndCyclesFindNothing)
{
    TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
    TORVOSkinPackageFiles* files = package->Files();
    files->Add("Play.bmp", std::string("pixels"));
    // The target comes first, the new name second. With the next line this makes a chain: Resume
    // leads to Pause, and Pause to Play.
    files->AddAlias("Play.bmp", "Pause.bmp");
    files->AddAlias("Pause.bmp", "Resume.bmp");
    // Loops of two and of one. Find has to end on these and report nothing.
    files->AddAlias("Loop2.bmp", "Loop1.bmp");
    files->AddAlias("Loop1.bmp", "Loop2.bmp");
    files->AddAlias("Self.bmp", "Self.bmp");
    TORVOSkinPackageFileEntry* entry;
    ASSERT_TRUE(files->Find("Resume.bmp", entry));
    EXPECT_EQ(entry->Name(), "Play.bmp");
    for (const char* name : {"Loop1.bmp", "Loop2.bmp", "Self.bmp"})
        EXPECT_FALSE(files->Find(name, entry)) << name;

    // Adding under an alias replaces the alias, its target kept; empty data
    // only removes.
    files->Add("PAUSE.bmp", std::string("new"));
    ASSERT_TRUE(files->Find("Play.bmp", entry));
    // The new data did not go through the alias into its target.
    EXPECT_EQ(entry->Data(), "pixels");
    ASSERT_TRUE(files->Find("Pause.bmp", entry));
    EXPECT_EQ(entry->Name(), "PAUSE.bmp");
    EXPECT_EQ(entry->Data(), "new");
    files->Add("Pause.bmp", std::string());
    EXPECT_FALSE(files->Find("Pause.bmp", entry));
    // Only "Play.bmp" is counted; the aliases still present are not entries.
    EXPECT_EQ(files->Count(), 1);
    EXPECT_TRUE(files->Find("Play.bmp", entry));
}

TEST(V2SkinPackageTest, ANameOverItsLengthByteIsRefusedBeforeWriting)
{
    TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
    // 260 characters, while a length byte holds at most 255.
    const std::string longName = std::string(256, 'n') + ".bmp";
    package->Files()->Add(longName, std::string("x"));
    TMemoryStream target;
    // Caught by hand rather than with EXPECT_THROW, because the message must name the entry that
    // was refused.
    try {
        package->SaveToStream(&target);
        FAIL() << "saved";
    } catch (const EORVOSkinPackageError& e) {
        EXPECT_NE(UnicodeString(e.Message()).find(u"nnnn.bmp"), UnicodeString::npos);
    }
    // Names are checked before the first byte goes out, so a refused save leaves no partial output
    // in the stream.
    EXPECT_EQ(target.Size(), 0);
}

TEST(V2SkinPackageTest, AFailedSaveKeepsTheOldFile)
{
    const TTestFolder scratch("v2-package-save");
    const std::string& folder = scratch.Native();
    const UnicodeString file = Utf8ToWide(folder + "/skin.ovk2");
    SaveFileAtomically(file, std::string("old"));
    TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
    package->Files()->Add(std::string(300, 'x'), std::string("x"));
    // The name of 300 characters makes the save fail, and the file already there must keep its
    // contents.
    EXPECT_THROW(package->SaveToFile(file), EORVOSkinPackageError);
    EXPECT_EQ(ReadFileBytes(folder + "/skin.ovk2"), "old");
    // A file that does not exist fails before the entries are cleared, unlike a damaged one.
    EXPECT_FALSE(package->LoadFromFile(Utf8ToWide(folder + "/missing.ovk2")));
    EXPECT_EQ(package->Files()->Count(), 1); // unchanged
}

TEST(V2SkinPackageTest, MappedStreamClampsAndWritesNothing)
{
    const char data[] = "abcdef";
    // The length is 6, not the array's 7, so the terminating zero lies outside the stream.
    TORVOSkinPackageMappedStream stream(data, 6);
    char out[8] = {};
    EXPECT_EQ(stream.Seek(-2, soEnd), 4);
    // Eight bytes are asked for, but from position 4 only two are left. Seeking is held within 0
    // to 6 in the same way: 10 further on stops at 6, and 10 before the start stops at 0.
    EXPECT_EQ(stream.Read(out, 8), 2);
    EXPECT_EQ(std::string(out, 2), "ef");
    EXPECT_EQ(stream.Seek(10, soCurrent), 6);
    EXPECT_EQ(stream.Seek(-10, soBeginning), 0);
    EXPECT_EQ(stream.Write("zz", 2), 0);
}

TEST(V2SkinPackageTest, ABodyInflatingPastTheLimitLoadsFalse)
{
    // A valid container 3 header that announces one record, so that only the size of the inflated
    // body decides the result.
    const std::string header = std::string("OVKP\x03", 5) + std::string(67, '\0') + U32(1);
    TOwned<TORVOSkinCustomPackage> package(New<TORVOSkinCustomPackage>());
    // 32 MiB of zeros hold one record: no name, no data.
    EXPECT_TRUE(Loaded(package.get(), header + ZerosStream(2)));
    // The same kind of stream, only longer, now fails, and the entry from the first load is gone
    // afterwards.
    EXPECT_FALSE(Loaded(package.get(), header + ZerosStream(65))); // 1040 MiB
    EXPECT_EQ(package->Files()->Count(), 0);
}

} // namespace
} // namespace v2
