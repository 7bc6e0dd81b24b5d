// The .ovk3 package of versions 3, 5 and 6, the skin manager and the step
// from 350.0 to 350.1.
#include <cstdlib>
#include <fstream>

#include "platform/rtl/Exceptions.h"
#include "tests/support/TestErrors.h"
#include "tests/support/TestFolder.h"
#include "tests/version3/SkinEngine/PYX.SkinsTestSupport.h"
#include "version3/NUX/NUX.FileUtils.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/SkinEngine/PYX.Schema.h"

using namespace v3test;

namespace {

// A skin with a preview, files of several sizes and two of the same bytes.
void FillSample(TPYXSkin& ASkin)
{
    ASkin.Details()->Name = u"Sample Skin";
    ASkin.Details()->Author = u"Sample Author";
    ASkin.Details()->Description = u"Written by the tests.";
    // Already the current version, so loading the saved package runs no conversion and the skins
    // can be compared file by file.
    ASkin.Details()->Version = TPYXSkinVersion::Make(350, 1);
    TBitmap* preview = ASkin.Details()->Preview();
    preview->SetPixelFormat(pf24bit);
    preview->SetSize(3, 2);
    for (Integer y = 0; y < 2; ++y)
        for (Integer x = 0; x < 3; ++x) {
            // Stored as blue, green, red: blue runs 0, 40, 80 across, green is 0 or 100 by row and
            // red is 200 throughout, so swapped rows or columns would show.
            Byte* p = static_cast<Byte*>(preview->ScanLine(y)) + 3 * x;
            p[0] = Byte(40 * x), p[1] = Byte(100 * y), p[2] = 200;
        }
    SetFile(ASkin, u"Schema.xml", "<skin><forms/></skin>");
    // Together with the next file this checks that equal bytes are stored once although both names
    // stay in the table.
    SetFile(ASkin, u"Same1.bin", "same bytes");
    SetFile(ASkin, u"Same2.bin", "same bytes");
    SetFile(ASkin, u"Empty.dat", "");
    // More than 65536 bytes, so a size kept in 16 bits would be cut off. The product is taken
    // before the shift: i = 8 gives 248 >> 3 = 31. The pattern is fixed, because the committed
    // package is compared with this sample.
    std::string big(70000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 31 >> 3);
    SetFile(ASkin, u"Big.raviv", big);
}

std::string Saved(TPYXSkin& ASkin)
{
    // Calls the format directly, so errors of the writer reach the test as exceptions.
    TMemoryStream stream;
    FormatClass<TPYXSkinFormatOVK3v6>()->Save(&stream, &ASkin);
    return StreamBytes(stream);
}

// The parts of a written package.
struct TPackage {
    // Details and Content hold the bytes after the mask and the packing are undone; Version is the
    // packed number as stored.
    Cardinal Version = 0, Seed = 0;
    std::string Details, Content;
};

TPackage Parse(const std::string& ABytes)
{
    TPackage package;
    auto stream = StreamOf(ABytes);
    // Skips the four magic characters and the version byte.
    stream->SetPosition(5);
    package.Version = stream->ReadValue<Cardinal>();
    package.Seed = stream->ReadValue<Cardinal>();
    // The length ends at offset 5 + 4 + 4 + 4 = 17, where the details begin. They are unmasked
    // with the seed read just before.
    Integer length = stream->ReadValue<Integer>();
    package.Details = Masked(ABytes.substr(17, size_t(length)), package.Seed);
    // The details were taken from the string, which did not move the stream, so the position is
    // set to the content by hand.
    stream->SetPosition(17 + length);
    package.Content = StreamBytes(*TPYXSkinHelper::Unpack(stream.get(), &package.Seed));
    return package;
}

// A version 6 package with this content block.
std::string PackageWithContent(const std::string& AContent)
{
    // The same seed has to be written in clear and used for both blocks, or the reader could not
    // undo them. A fixed value makes the damaged packages repeatable.
    const Cardinal seed = 0x2468ACE0;
    return TByteWriter()
        .Raw("OVK3")
        .U8(6)
        .U32(TPYXSkinVersion::Make(350, 1).ToCardinal())
        .U32(seed)
        .Raw(PlainDetails(seed))
        .Raw(PackedContent(AContent, seed))
        .Str();
}

using PYXSkinPackageTest = PYXSkinsTest;

// Any EReadError of the stream layer.
const UnicodeString ReadError = u"EReadError";

} // namespace

TEST_F(PYXSkinPackageTest, AWrittenPackageReadsBackEqual)
{
    TPYXSkin skin;
    FillSample(skin);
    const std::string bytes = Saved(skin);
    // The length 5 takes the magic and the version byte \6 without the closing zero.
    EXPECT_EQ(bytes.substr(0, 5), std::string("OVK3\6", 5));

    TPYXSkin loaded;
    // The temporary stream lives until the end of the full expression, so the raw pointer is valid
    // during the call.
    ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(bytes).get(), &loaded));
    ExpectSameSkin(loaded, skin);

    TPYXSkinDetails details;
    // Reads the same bytes again with no skin, which must be enough to get the name and preview.
    ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(bytes).get(), nullptr, &details));
    EXPECT_EQ(details.Name, u"Sample Skin");
    EXPECT_EQ(details.Preview()->Width(), 3);
}

TEST_F(PYXSkinPackageTest, TheTableListsFilesBySizeAndIdenticalBytesOnce)
{
    TPYXSkin skin;
    FillSample(skin);
    TPackage package = Parse(Saved(skin));
    // The low word 0x015E is 350 and the high word is 1, hence 350.1.
    EXPECT_EQ(package.Version, 0x0001015Eu);
    auto content = StreamOf(package.Content);
    TPYXSkinFileTable table;
    // Loading the table leaves the stream at the first data byte, which the last check of this
    // test relies on.
    table.Load(content.get());
    ASSERT_EQ(table.Count(), 5);
    std::vector<std::pair<Integer, Integer>> places;
    for (Integer i = 0; i < table.Count(); ++i)
        places.push_back({table.GetItem(i)->Offset, table.GetItem(i)->Size});
    // Offsets count from the start of the data. The two equal files share offset 0 with 10 bytes,
    // the 21 bytes of the schema follow at 10, and the big file starts at 10 + 21 = 31. The empty
    // file takes no room.
    EXPECT_EQ(places, (std::vector<std::pair<Integer, Integer>>{{0, 0}, {0, 10}, {0, 10}, {10, 21}, {31, 70000}}));
    EXPECT_EQ(table.GetItem(0)->Name, u"Empty.dat");
    // The data is as long as the distinct files together: the shared 10 bytes are counted once.
    EXPECT_EQ(content->Size() - content->Position(), 31 + 70000);
}

TEST_F(PYXSkinPackageTest, DetailsBlocksArePaddedToWholeWords)
{
    TPYXSkin skin;
    // Three counts of 2 bytes and the flag make 7 bytes, which one byte of padding brings to 8.
    // Without texts or a preview all of them are zero.
    TPackage empty = Parse(Saved(skin));
    EXPECT_EQ(empty.Details, std::string(8, '\0'));

    // 3 counts, 6 units and the flag: 19 bytes, padded by 1; 18 + 1 + 1 = 20
    // is already whole and gets 4.
    const std::pair<const char16_t*, size_t> cases[] = {{u"abc", 20}, {u"abcd", 24}};
    for (const auto& [name, length] : cases) {
        skin.Details()->Name = name;
        skin.Details()->Author = u"xy";
        skin.Details()->Description = u"z";
        TPackage package = Parse(Saved(skin));
        EXPECT_EQ(package.Details.size(), length) << StringToUtf8(name);
        // For 20 bytes this looks at the single byte at 19, the padding. For 24 it looks at the
        // four from 20 on: seven units make 6 + 14 + 1 = 21 bytes, so these are the zero flag and
        // three bytes of padding.
        EXPECT_EQ(package.Details.substr(length - 4 + (length == 20 ? 3 : 0)),
                  std::string(length == 20 ? 1 : 4, '\0'));
    }
}

TEST_F(PYXSkinPackageTest, ALargePreviewIsFittedSoThatReadersOpenThePackage)
{
    TPYXSkin skin;
    skin.Details()->Preview()->SetPixelFormat(pf32bit);
    // At 32 bits this bitmap takes 800 * 300 * 4 = 960000 bytes, far above the longest details
    // block the loader accepts.
    skin.Details()->Preview()->SetSize(800, 300);
    skin.Details()->Version = PYXCurrentSkinVersion;
    TPYXSkin loaded;
    ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(Saved(skin)).get(), &loaded));
    // The sides keep their ratio: 800 is scaled by 0.15 to 120, and 300 by the same factor to 45.
    EXPECT_EQ(loaded.Details()->Preview()->Width(), 120);
    EXPECT_EQ(loaded.Details()->Preview()->Height(), 45);

    // The name alone needs 131072 bytes, more than the 131069 the loader still accepts as a
    // length. The writer has to refuse it instead of making a package that could not be opened.
    skin.Details()->Name = UnicodeString(65536, u'n');
    EXPECT_EQ(ErrorOf<EWriteError>([&] { Saved(skin); }), u"TPYXSkinFormatOVK3v6.DetailsSave fails");
}

TEST_F(PYXSkinPackageTest, OnlyVersion6Saves)
{
    TPYXSkin skin;
    TMemoryStream stream;
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { FormatClass<TPYXSkinFormatOVK3v5>()->Save(&stream, &skin); }),
              u"TPYXSkinFormatOVK3v5.Save");
    // The refusal comes before the first byte is written, so a caller's stream is not left with
    // half a header.
    EXPECT_EQ(stream.Size(), 0);
}

TEST_F(PYXSkinPackageTest, TheFixturesOfEveryVersionLoad)
{
    struct Case {
        const char* File;
        TPYXSkinVersion Stored;
    };
    // Versions 3 and 5 of the package hold a 350.0 skin and version 6 a 350.1 one, so the first
    // two also run the converter when loaded through the manager.
    for (const Case& c : {Case{"skin-v3.ovk3", {350, 0}}, Case{"skin-v5.ovk3", {350, 0}}, Case{"skin-v6.ovk3", {350, 1}}}) {
        const std::string bytes = ReadFileBytes(Fixture(c.File));
        ASSERT_FALSE(bytes.empty()) << c.File;
        TPYXSkinDetails details;
        auto stream = StreamOf(bytes);
        // LoadDetails expects the stream just behind the magic and version byte. The manager
        // normally reads those to choose the format; here the test does it with byte 4.
        stream->SetPosition(5);
        TPYXSkinFormatClass format;
        ASSERT_TRUE(SkinManager()->Formats().Find(TPYXSkinHeader::Make("OVK3", Byte(bytes[4])), format));
        // Going straight to the format shows the details as stored, before the manager does
        // anything with them.
        format->LoadDetails(stream.get(), &details);
        EXPECT_EQ(details.Version, c.Stored) << c.File;
        EXPECT_EQ(details.Name, u"Fixture Skin");
        EXPECT_EQ(details.Author, u"Fixture Author");
        EXPECT_EQ(details.Preview()->Width(), 2);

        TPYXSkin skin;
        ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(bytes).get(), &skin)) << c.File;
        // The stored version stays; the step from 350.0 wrote "Schema" back.
        EXPECT_EQ(skin.Details()->Version, c.Stored);
        TPYXSkinFile* same1;
        TPYXSkinFile* same2;
        ASSERT_TRUE(skin.GetFiles()->Find(u"Same1.bin", same1));
        ASSERT_TRUE(skin.GetFiles()->Find(u"Same2.bin", same2));
        EXPECT_EQ(FileBytes(same1), "same bytes");
        // Sharing one place in the package must still give two files with their own names and
        // equal contents.
        EXPECT_TRUE(same1->CompareByData(same2));
        EXPECT_TRUE(skin.GetFiles()->Find(u"ORVOMainForm.xml", same1));
    }
}

TEST_F(PYXSkinPackageTest, TheManagerAnswersFalseForWhatItCannotOpen)
{
    const std::string v6 = ReadFileBytes(Fixture("skin-v6.ovk3"));
    std::string v4 = v6;
    // Index 4 is the version byte, and no format is registered for "OVK3" with 4.
    v4[4] = 4;
    std::string noConverter = v6;
    // The version's low word stands at bytes 5 and 6, low byte first: 349 is 0x015D, so 0x5D and
    // 0x01. Byte 7 is the low byte of the minor number.
    noConverter[5] = char(349 & 0xFF), noConverter[6] = char(349 >> 8), noConverter[7] = 0;
    const std::pair<const char*, std::string> cases[] = {
        {"version byte 4", v4},
        {"four bytes", "OVK3"},
        {"other magic", "OVK9\6" + v6.substr(5)},
        {"no converter from 349.0", noConverter},
    };
    // The details-only load must answer false as well, even for the last case, where the package
    // itself is intact and just the converter is absent.
    for (const auto& [what, bytes] : cases) {
        TPYXSkin skin;
        EXPECT_FALSE(SkinManager()->LoadSkin(StreamOf(bytes).get(), &skin)) << what;
        TPYXSkinDetails details;
        EXPECT_FALSE(SkinManager()->LoadSkin(StreamOf(bytes).get(), nullptr, &details)) << what;
    }
    TPYXSkin skin;
    // The answer is checked above. This call shows that the files are read before the conversion
    // is found impossible, so after false a caller may hold a partly usable skin and must not take
    // it for an unchanged one.
    SkinManager()->LoadSkin(StreamOf(noConverter).get(), &skin);
    EXPECT_GT(skin.GetFiles()->Count(), 0);
    EXPECT_FALSE(SkinManager()->LoadSkin(nullptr, &skin));
    // A good stream with neither a skin nor details to fill is refused too.
    EXPECT_FALSE(SkinManager()->LoadSkin(StreamOf(v6).get(), nullptr));
}

TEST_F(PYXSkinPackageTest, ConvertingWalksTheRegisteredSteps)
{
    TPYXSkinManager* manager = SkinManager();
    EXPECT_TRUE(manager->CanConvert(PYXCurrentSkinVersion, TPYXSkinVersion::Make(350, 0)));
    // The skin already has the wanted version, so no step is needed and the answer is true.
    EXPECT_TRUE(manager->CanConvert(PYXCurrentSkinVersion, TPYXSkinVersion::Make(350, 1)));
    // The converters and formats of the older generations belong to other units. Without them
    // neither 300.4 nor the extension .ovk2 is known here, while the tests that start those units
    // expect both.
    EXPECT_FALSE(manager->CanConvert(PYXCurrentSkinVersion, TPYXSkinVersion::Make(300, 4)));
    EXPECT_EQ(manager->GetSupportsExts(), u"*.ovk3;");
}

TEST_F(PYXSkinPackageTest, LoadingReplacesTheFilesOfThePackageOnly)
{
    TPYXSkin skin;
    // Differs from the package's "Same1.bin" only in case, so loading must replace this file and
    // not add a second one.
    SetFile(skin, u"same1.BIN", "old");
    SetFile(skin, u"Mine.txt", "mine");
    ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(ReadFileBytes(Fixture("skin-v6.ovk3"))).get(), &skin));
    TPYXSkinFile* file;
    ASSERT_TRUE(skin.GetFiles()->Find(u"Same1.bin", file));
    EXPECT_EQ(FileBytes(file), "same bytes");
    // The package has no file of this name, so loading must leave it alone.
    ASSERT_TRUE(skin.GetFiles()->Find(u"Mine.txt", file));
    EXPECT_EQ(FileBytes(file), "mine");
}

TEST_F(PYXSkinPackageTest, ADamagedPackageFailsWithItsErrorAndTouchesNoFile)
{
    const Cardinal seed = 0x2468ACE0;
    // A content block is a count, then name, offset and size for each file, then the data: here
    // one file of 3 bytes at offset 0.
    const std::string fine = PackageWithContent(TByteWriter().U32(1).Wide(u"a.xml").U32(0).U32(3).Raw("<a/").Str());
    // Writes the fields in front of the details by hand, so that the length can be set to values
    // PackageWithContent would not write. Just 64 bytes follow.
    auto withLength = [&](Cardinal ALength) {
        return TByteWriter().Raw("OVK3").U8(6).U32(0x0001015E).U32(seed).U32(ALength).Raw(std::string(64, '\0')).Str();
    };
    struct Case {
        const char* What;
        std::string Bytes;
        UnicodeString Error;
    };
    // The largest accepted length is 0x1FFFD: it passes the check and fails only for lack of
    // bytes, while 0x1FFFE is refused at once. Offset 2 and size 2 end at 4, past 3 bytes of data.
    // Twice 0x7FFFFFFF is -2 in signed 32 bits, so a plain sum would seem to fit. In the last case
    // the first file is valid and must still not be added.
    const Case cases[] = {
        {"details length 0", withLength(0), u"TPYXSkinFormatOVK3v6.DetailsLoad fails"},
        {"details length -1", withLength(0xFFFFFFFF), u"TPYXSkinFormatOVK3v6.DetailsLoad fails"},
        {"details length 131070", withLength(0x1FFFE), u"TPYXSkinFormatOVK3v6.DetailsLoad fails"},
        {"details beyond the file", withLength(0x1FFFD), ReadError},
        {"content cut short", fine.substr(0, fine.size() - 5), u"SkinDataUnpack"},
        {"no content", fine.substr(0, 5 + 8 + 4 + 8), u"SkinDataUnpack"},
        {"negative count", PackageWithContent(TByteWriter().U32(0xFFFFFFFF).Str()), ReadError},
        {"count beyond the bytes", PackageWithContent(TByteWriter().U32(1000).Wide(u"a").U32(0).U32(0).Str()), ReadError},
        {"offset beyond the data",
         PackageWithContent(TByteWriter().U32(1).Wide(u"a").U32(2).U32(2).Raw("abc").Str()), ReadError},
        {"negative offset", PackageWithContent(TByteWriter().U32(1).Wide(u"a").U32(0xFFFFFFFF).U32(1).Raw("a").Str()),
         ReadError},
        {"negative size", PackageWithContent(TByteWriter().U32(1).Wide(u"a").U32(0).U32(0xFFFFFFFF).Str()), ReadError},
        {"offset + size past 32 bits",
         PackageWithContent(TByteWriter().U32(1).Wide(u"a").U32(0x7FFFFFFF).U32(0x7FFFFFFF).Raw("a").Str()), ReadError},
        {"a later item out of range",
         PackageWithContent(TByteWriter().U32(2).Wide(u"a").U32(0).U32(1).Wide(u"b").U32(0).U32(9).Raw("a").Str()),
         ReadError},
    };
    for (const Case& c : cases) {
        TPYXSkin skin;
        auto stream = StreamOf(c.Bytes);
        // Load, like LoadDetails, begins behind the five header bytes.
        stream->SetPosition(5);
        auto load = [&] { FormatClass<TPYXSkinFormatOVK3v6>()->Load(stream.get(), &skin); };
        // For errors of the stream layer only the exception's type is checked, since the text is
        // not the format's own. The others must match to the letter.
        if (c.Error == ReadError)
            EXPECT_NE(ErrorOf<EReadError>(load), u"none") << c.What;
        else
            EXPECT_EQ(ErrorOf<Exception>(load), c.Error) << c.What;
        // The table has to be checked as a whole before the first file is added; otherwise the
        // case with a bad second item would leave one behind.
        EXPECT_EQ(skin.GetFiles()->Count(), 0) << c.What;
        // The manager turns the same exceptions into a false answer.
        EXPECT_FALSE(SkinManager()->LoadSkin(StreamOf(c.Bytes).get(), &skin)) << c.What;
    }
    TPYXSkin skin;
    // Shows that the hand-made package is valid, so the failures above come from the damage. The
    // contents are not parsed on loading: "<a/" is no complete XML and is still accepted.
    ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(fine).get(), &skin));
    EXPECT_EQ(FileBytes(skin.GetFiles()->GetItem(0)), "<a/");
}

// The committed package is what this writer makes of the sample; the version
// 4 tests read the same file.
TEST_F(PYXSkinPackageTest, TheCommittedPackageHoldsTheSample)
{
    const std::string fileName = SourceFolder() + "/tests/data/version3/skins/sample-v6.ovk3";
    TPYXSkin sample;
    FillSample(sample);
    // With the variable set the file is rewritten before it is read, so a wanted change of the
    // sample or format takes one run. The temporary stream closes at the end of the statement,
    // before the load.
    if (std::getenv("ORVO_REGENERATE_FIXTURES"))
        std::ofstream(fileName, std::ios::binary) << Saved(sample);
    TPYXSkin committed;
    ASSERT_TRUE(SkinManager()->LoadSkin(StreamOf(ReadFileBytes(fileName)).get(), &committed))
        << "run with ORVO_REGENERATE_FIXTURES=1 to rewrite";
    // The skins are compared, not the package bytes.
    ExpectSameSkin(committed, sample);
}

// Adds a profile in a temporary folder to the skin units, because file names without a folder are
// resolved through the paths of the core.
class PYXSkinFileNameTest : public PYXSkinsTest {
protected:
    void SetUp() override
    {
        PYXSkinsTest::SetUp();
        CoreConfigInitialize(Folder.Dir() + u"Profile", {}, -1);
        // The tests write skins straight into this folder, and std::ofstream does not create
        // folders.
        WideForceDirectories(CoreGetPath(3));
    }
    // One test calls CoreFinalize itself before this runs, so a second call has to be harmless.
    void TearDown() override { CoreFinalize(); }

    // As a member it is made before SetUp and removed after TearDown, so the folder exists as long
    // as the core uses it.
    TTestFolder Folder{"orvo-v3-skin-names"};
};

TEST_F(PYXSkinFileNameTest, RelativeNamesAreLookedUpInTheProfileThenBesideTheProgram)
{
    TPYXSkinManager* manager = SkinManager();
    // The stream is a temporary, so the file is written and closed before the lookups. The lookup
    // tests only for existence; the content need not be a skin.
    std::ofstream(StringToUtf8(CoreGetPath(3) + u"Mine.ovk3")) << "x";
    // Only the name that exists in folder 3 resolves there. The others with an extension fall back
    // to folder 11, whether or not the file is there. Absolute names in Unix, drive and server
    // form come back unchanged, as do "x" and the empty name.
    const std::pair<const char16_t*, UnicodeString> cases[] = {
        {u"Mine.ovk3", CoreGetPath(3) + u"Mine.ovk3"},
        {u"Other.ovk3", CoreGetPath(11) + u"Other.ovk3"},
        {u"sub/Mine.ovk3", CoreGetPath(11) + u"sub/Mine.ovk3"},
        {u"/abs/x.ovk3", u"/abs/x.ovk3"},
        {u"C:\\x.ovk3", u"C:\\x.ovk3"},
        {u"\\\\server\\x.ovk3", u"\\\\server\\x.ovk3"},
        {u"x", u"x"},
        {u"", u""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(manager->GetFullFileName(name), expected) << StringToUtf8(name);
}

TEST_F(PYXSkinFileNameTest, SkinsLoadByFileName)
{
    const std::string v6 = ReadFileBytes(Fixture("skin-v6.ovk3"));
    std::ofstream(StringToUtf8(CoreGetPath(3) + u"Installed.ovk3"), std::ios::binary) << v6;
    TPYXSkinManager* manager = SkinManager();
    TPYXSkin byName, byPath;
    // The same package is loaded once by its bare name from the profile and once by its full path,
    // and both must give the same number of files.
    ASSERT_TRUE(manager->LoadSkin(u"Installed.ovk3", &byName));
    ASSERT_TRUE(manager->LoadSkin(Utf8ToString(Fixture("skin-v6.ovk3")), &byPath));
    EXPECT_EQ(byName.GetFiles()->Count(), byPath.GetFiles()->Count());

    // The stream reads while others may write the file.
    auto stream = manager->OpenSkinStream(u"Installed.ovk3");
    ASSERT_NE(stream, nullptr);
    // Measured before the append below, which would change the file's length.
    EXPECT_EQ(stream->Size(), Int64(v6.size()));
    // Appends while the reading stream is still open.
    std::ofstream(StringToUtf8(CoreGetPath(3) + u"Installed.ovk3"), std::ios::app) << "more";

    TPYXSkin skin;
    // An empty name gives a null stream, which LoadSkin then answers with false.
    EXPECT_EQ(manager->OpenSkinStream(u""), nullptr) << "there is no built-in skin";
    EXPECT_FALSE(manager->LoadSkin(u"", &skin));
    EXPECT_FALSE(manager->LoadSkin(u"Missing.ovk3", &skin));
    // From here on the profile paths are gone, so the name that loaded at the start of this test
    // can no longer be resolved. It must give false and not an exception.
    CoreFinalize();
    EXPECT_FALSE(manager->LoadSkin(u"Installed.ovk3", &skin)) << "without profile folders";
}
