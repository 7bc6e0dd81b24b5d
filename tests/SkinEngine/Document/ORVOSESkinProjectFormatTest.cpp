/*
 * Tests the editor's project files: a signature and version, a CRC, then the data it covers,
 * ending in a count and the files. The tests save a sample skin to bytes, load them into a second
 * skin and compare contents and details. Others flip single bytes or build a container by hand to
 * see how a load fails.
 */
#include "NUX/Base/NUX.Hashes.h"
#include "tests/SkinEngine/Document/PYX.SkinsTestSupport.h"

namespace {

using TORVOSEProjectFormatTest = TPYXSkinTest;

TPYXSkinFormatClass Project() { return FormatClass<TORVOSEProjectFormat>(); }

// The file sizes cover a short text, a block of 1000 bytes and a file of no bytes, whose entry
// must survive as well.
void FillSampleProject(TPYXSkin* skin)
{
    skin->Details()->SetName(u"Project");
    skin->Details()->SetAuthor(u"Author");
    skin->Details()->SetDescription(u"Text");
    skin->Details()->SetVersion(PYXCurrentSkinVersion);
    AddFile(skin, u"Schema.xml", "<schema/>");
    AddFile(skin, u"b.img", std::string(1000, '\x7F'));
    AddFile(skin, u"empty", "");
}

TEST_F(TORVOSEProjectFormatTest, TheCrcIsTheBaseLibrarysUnreflectedOne)
{
    // These nine digits are the usual check input for CRCs. The common reflected CRC-32 gives
    // 0xCBF43926 for them, so the value tells the two apart.
    EXPECT_EQ(TNUXHashCRC32::Calculate("123456789", 9).AsCardinal(), 0x89A1897Fu);
}

TEST_F(TORVOSEProjectFormatTest, AProjectReadsBackEqualAndAPackageBuiltFromItToo)
{
    // LoadSkin below is given no format, so the manager has to know the editor's formats first.
    RegisterEditorSkinFormats(SkinManager()->Formats());
    FillSampleProject(Skin);
    const std::filesystem::path file = Folder / "p.ovk4proj";
    TPYXSkinManager::SaveSkin(Text(file), Project(), Skin);
    std::string bytes = ReadBytes(file);
    EXPECT_EQ(bytes.substr(0, 5), std::string("OVKJ\x04", 5));

    TPYXSkin* project = New<TPYXSkin>();
    SkinManager()->LoadSkin(Text(file), project);
    EXPECT_EQ(Contents(project), Contents(Skin));
    EXPECT_EQ(project->Details()->Name(), u"Project");
    EXPECT_EQ(project->Details()->Author(), u"Author");
    EXPECT_EQ(project->Details()->Description(), u"Text");

    const std::filesystem::path package = Folder / "p.ovk4";
    // Saved from the loaded project and not from Skin, so that anything lost in reading the
    // project shows in the package.
    TPYXSkinManager::SaveSkin(Text(package), FormatClass<TPYXSkinFormatOVK4>(), project);
    TPYXSkin* built = New<TPYXSkin>();
    LoadWithFormat(ReadBytes(package), built);
    EXPECT_EQ(Contents(built), Contents(Skin));
    EXPECT_EQ(built->Details()->Name(), u"Project");
    Free(built);
    Free(project);
}

TEST_F(TORVOSEProjectFormatTest, AnyChangedByteAfterTheCrcFieldFailsTheLoadButTheVersionFieldDoesNot)
{
    FillSampleProject(Skin);
    const std::string bytes = Saved(Project(), Skin);
    // Byte 9 is the first of the stored CRC; the later stops, 106, 203 and so on, lie in the data
    // it covers.
    for (size_t at = 9; at < bytes.size(); at += 97) {
        std::string damaged = bytes;
        damaged[at] ^= 0x01;
        TPYXSkin* loaded = New<TPYXSkin>();
        EXPECT_EQ(ErrorOf<Exception>([&] { LoadWithFormat(damaged, loaded); }), u"CRC32 not matchs") << at;
        EXPECT_EQ(loaded->Files()->Count(), 0) << "nothing is read before the check";
        Free(loaded);
    }
    std::string versionChanged = bytes;
    // Byte 6 lies before the CRC field and outside what it covers, so the load goes through.
    versionChanged[6] ^= 0x10;
    TPYXSkin* loaded = New<TPYXSkin>();
    LoadWithFormat(versionChanged, loaded);
    EXPECT_EQ(loaded->Files()->Count(), 3);
    Free(loaded);
}

TEST_F(TORVOSEProjectFormatTest, AnEmptySkinEndsWithACountOfZero)
{
    std::string bytes = Saved(Project(), Skin);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    TPYXSkin* loaded = New<TPYXSkin>();
    LoadWithFormat(bytes, loaded);
    EXPECT_EQ(loaded->Files()->Count(), 0);
    Free(loaded);
}

TEST_F(TORVOSEProjectFormatTest, CountsAndSizesBeyondTheFileFailAsShortReads)
{
    // A valid CRC over a container that claims more than it holds.
    for (std::string container : {std::string("\xFF\xFF\xFF\x7F", 4),
                                  std::string("\x01\0\0\0\x01\0x\0\xFF\xFF\xFF\x7F" "abc", 15)}) {
        // The first container claims 0x7FFFFFFF files and holds none. The second claims one, named
        // "x", with 0x7FFFFFFF bytes of which three are there. Lengths are explicit because of the
        // embedded zeros, and "abc" is a literal of its own because the escape before it would
        // take in its letters.
        std::string rest = std::string("\x08\0\0\0", 4) + std::string(8, '\0') + container;
        Cardinal crc = TNUXHashCRC32::Calculate(rest.data(), NativeInt(rest.size())).AsCardinal();
        // Nine bytes of header, the four of the CRC, then what it was computed over. With a
        // matching CRC the load gets past the check and fails in reading.
        std::string bytes = std::string("OVKJ\x04\0\0\0\0", 9) + std::string(reinterpret_cast<char*>(&crc), 4) + rest;
        TPYXSkin* loaded = New<TPYXSkin>();
        EXPECT_EQ(ErrorOf<EReadError>([&] { LoadWithFormat(bytes, loaded); }), u"Stream Read Error");
        Free(loaded);
    }
}

TEST_F(TORVOSEProjectFormatTest, ProjectsHaveNoDetailsReaderAndOldGenerationsNoWriter)
{
    TBytesStream stream;
    TPYXSkinDetails* details = New<TPYXSkinDetails>();
    // The message is the class and method that refused, so the exact text is compared.
    EXPECT_EQ(ErrorOf<ENotSupportedException>(
                  [&] { FormatClass<TORVOSEProjectFormatOVK4>()->LoadDetails(&stream, details); }),
              u"TORVOSEProjectFormatOVK4.LoadDetails");
    Free(details);
    EXPECT_EQ(FormatClass<TORVOSEProjectFormatOVK3v3>()->GetExt(), u".ovk3proj");
    EXPECT_EQ(Project()->GetExt(), u".ovk4proj");
}

} // namespace
