/*
 * Exercises the skin manager from registration through loading, converting, resolving names,
 * listing and installing. The tests share the fixture's Skin and its scratch Folder, and work on
 * the manager object that SkinManager() returns, so a test that swaps formats or converters does
 * so on that object before the load it wants to check. Packages are built by saving Skin with a
 * chosen format class and are then read back from a stream or a file. The folder tests add a
 * profile and a program folder, which must exist before names are resolved.
 */
#include "Core/ORVO.Core.Config.h"
#include "tests/SkinEngine/Document/PYX.SkinsTestSupport.h"

namespace {

using TPYXSkinManagerTest = TPYXSkinTest;

std::vector<UnicodeString> FormatNames()
{
    std::vector<UnicodeString> names;
    for (TPYXSkinFormatClass format : *SkinManager()->Formats())
        names.push_back(format->ClassName());
    return names;
}

TEST_F(TPYXSkinManagerTest, TheStartUpRegistrationsAndTheEditorsSelectionKeepTheirOrder)
{
    EXPECT_EQ(FormatNames(),
              (std::vector<UnicodeString>{u"TPYXSkinFormatOVK4", u"TPYXSkinFormatOVK3v3", u"TPYXSkinFormatOVK3v5",
                                          u"TPYXSkinFormatOVK3v6", u"TPYXSkinFormatOVK3v1", u"TPYXSkinFormatOVK3v2",
                                          u"TPYXSkinFormatOVKPv30", u"TPYXSkinFormatOVKPv32",
                                          u"TPYXSkinFormatOVKPv33", u"TPYXSkinFormatOVKPv3", u"TPYXSkinFormatOVKPv2"}));
    // Eleven formats yield three masks: an extension shared by several formats is listed once, in
    // order of first registration.
    EXPECT_EQ(SkinManager()->SupportsExts(), u"*.ovk4;*.ovk3;*.ovk2;");
    // The editor call drops the first nine formats and puts its own four ahead of the two that
    // remain, which is why *.ovk2 survives below.
    RegisterEditorSkinFormats(SkinManager()->Formats());
    EXPECT_EQ(FormatNames(), (std::vector<UnicodeString>{u"TORVOSEProjectFormatOVK4", u"TORVOSEProjectFormatOVK3v1",
                                                         u"TORVOSEProjectFormatOVK3v2", u"TORVOSEProjectFormatOVK3v3",
                                                         u"TPYXSkinFormatOVKPv3", u"TPYXSkinFormatOVKPv2"}));
    EXPECT_EQ(SkinManager()->SupportsExts(), u"*.ovk4proj;*.ovk3proj;*.ovk2;");
}

TEST_F(TPYXSkinManagerTest, HeadersThatNoFormatReadsFailWithTheirTexts)
{
    struct Case {
        std::string Bytes;
        UnicodeString Error;
    };
    // The fifth byte is the version quoted in the message, so \x02 gives "v2". The first case
    // stops after four bytes and fails in the read itself, before any version can be compared.
    const Case cases[] = {
        {"OVK4", u"Stream Read Error"},
        {std::string("OVK9\x02", 5), u"OVK9 v2 is invalid skin format"},
        {std::string("OVK4\x01", 5), u"OVK4 v1 is invalid skin format"},
        {std::string("OVK3\x07", 5), u"OVK3 v7 is invalid skin format"},
    };
    for (const Case& c : cases) {
        TBytesStream stream(TBytes(c.Bytes.begin(), c.Bytes.end()));
        EXPECT_EQ(ErrorOf<Exception>([&] { SkinManager()->LoadSkin(&stream, Skin); }), c.Error);
    }
    // The cast selects the stream overload. An empty file name, checked next, ends in the same
    // error.
    EXPECT_EQ(ErrorOf<EPYXInvalidArgument>([&] { SkinManager()->LoadSkin(static_cast<TStream*>(nullptr), Skin); }),
              u"Stream is nil");
    EXPECT_EQ(ErrorOf<EPYXInvalidArgument>([&] { SkinManager()->LoadSkin(u"", Skin); }), u"Stream is nil");
    // A valid package is needed here, so that the missing target is what fails and not the header.
    std::string package = Saved(FormatClass<TPYXSkinFormatOVK4>(), Skin);
    TBytesStream stream(TBytes(package.begin(), package.end()));
    EXPECT_EQ(ErrorOf<EPYXInvalidArgument>([&] { SkinManager()->LoadSkin(&stream, nullptr); }),
              u"Skin and Details are unset");
}

TEST_F(TPYXSkinManagerTest, ANewerSkinLoadsAndThenFailsAsUnsupported)
{
    // Version 500 is shown as "v5.0" in the error text expected below.
    Skin->Details()->SetVersion(TPYXSkinVersion::Create(500, 0));
    AddFile(Skin, u"a.xml", "<a/>");
    const std::filesystem::path file = Folder / "new.ovk4";
    TPYXSkinManager::SaveSkin(Text(file), FormatClass<TPYXSkinFormatOVK4>(), Skin);
    TPYXSkin* loaded = New<TPYXSkin>();
    EXPECT_EQ(ErrorOf<EPYXUnsupportedVersion>([&] { SkinManager()->LoadSkin(Text(file), loaded); }),
              u"Unsupported skin version. v5.0 are required to use it");
    EXPECT_EQ(loaded->Files()->Count(), 1) << "the content was read first";
    Free(loaded);

    TPYXSkinDetails* details = New<TPYXSkinDetails>();
    // Reading the details reports an unsupported version by returning false, where LoadSkin
    // throws. Saving the same file again with the current version turns the result to true.
    EXPECT_FALSE(SkinManager()->LoadSkinDetails(Text(file), details));
    Skin->Details()->SetVersion(PYXCurrentSkinVersion);
    TPYXSkinManager::SaveSkin(Text(file), FormatClass<TPYXSkinFormatOVK4>(), Skin);
    EXPECT_TRUE(SkinManager()->LoadSkinDetails(Text(file), details));

    RegisterEditorSkinFormats(SkinManager()->Formats());
    TPYXSkinManager::SaveSkin(Text(Folder / "p.ovk4proj"), FormatClass<TORVOSEProjectFormat>(), Skin);
    EXPECT_FALSE(SkinManager()->LoadSkinDetails(Text(Folder / "p.ovk4proj"), details)) << "projects have no details";
    Free(details);
}

// Counts the steps it runs.
template <Word From, Word FromEdition, Word To, Word ToEdition>
class TStepConverter : public TPYXSkinConverter {
public:
    using TPYXSkinConverter::TPYXSkinConverter;
    static TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Create(From, FromEdition); }
    static TPYXSkinVersion TargetVersion() { return TPYXSkinVersion::Create(To, ToEdition); }
    // A step leaves an empty file named after its source version, such as step350.1, so the files
    // in the skin tell which steps ran.
    void Convert() override { AddFile(FSkin, u"step" + IntToStr(From) + u"." + IntToStr(FromEdition), ""); }
};

TEST_F(TPYXSkinManagerTest, ConvertersRunOneAfterTheOtherUpToTheCurrentVersion)
{
    TPYXSkinConverterList* converters = SkinManager()->Converters();
    converters->Clear();
    // The steps are added out of order on purpose: the chain 350.1 to 400.0 to 450.0 has to be
    // found by matching versions, not by list position.
    converters->Add(ConverterClass<TStepConverter<400, 0, 450, 0>>());
    converters->Add(ConverterClass<TStepConverter<350, 0, 350, 1>>());
    converters->Add(ConverterClass<TStepConverter<350, 1, 400, 0>>());
    // The target comes first and the source second. No step starts at 300.0, so that source has no
    // way up.
    EXPECT_TRUE(SkinManager()->CanConvert(PYXCurrentSkinVersion, TPYXSkinVersion::Create(350, 1)));
    EXPECT_FALSE(SkinManager()->CanConvert(PYXCurrentSkinVersion, TPYXSkinVersion::Create(300, 0)));

    std::string package = ReadBytes(Fixture("skin-v6.ovk3"));
    TBytesStream stream(TBytes(package.begin(), package.end()));
    SkinManager()->LoadSkin(&stream, Skin);
    EXPECT_EQ(Skin->Details()->Version(), TPYXSkinVersion::Create(350, 1)) << "the stored version stays";
    Integer index;
    // The package is at 350.1, so the step that starts at 350.0 must be skipped and the two later
    // ones must run.
    EXPECT_FALSE(Skin->Files()->Find(u"step350.0", index));
    EXPECT_TRUE(Skin->Files()->Find(u"step350.1", index));
    EXPECT_TRUE(Skin->Files()->Find(u"step400.0", index));
}

class TPYXSkinFoldersTest : public TPYXSkinManagerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the paths below are built from its Folder.
        TPYXSkinManagerTest::SetUp();
        std::filesystem::create_directories(Folder / "program");
        SetCoreProgramFolder(Text(Folder / "program"));
        CoreConfigInitialize(Text(Folder / "profile"));
        Profile = Folder / "profile" / "Skins";
        Program = Folder / "program" / "Skins";
        std::filesystem::create_directories(Profile);
        std::filesystem::create_directories(Program);
    }
    void TearDown() override
    {
        // The configuration is closed before the base fixture is torn down, in the reverse of the
        // set-up order.
        CoreConfigFinalize();
        SetCoreProgramFolder({});
        TPYXSkinManagerTest::TearDown();
    }
    std::filesystem::path Profile, Program;
};

TEST_F(TPYXSkinFoldersTest, NamesResolveAgainstTheProfileThenTheProgramFolder)
{
    WriteBytes(Profile / "mine.ovk4", "x");
    EXPECT_EQ(SkinManager()->GetFullFileName(u"mine.ovk4"), Text(Profile / "mine.ovk4"));
    // A file found in neither folder resolves to the program folder.
    EXPECT_EQ(SkinManager()->GetFullFileName(u"x.ovk4"), Text(Program / "x.ovk4"));
    // Rooted, drive and network paths come back unchanged, and so does "x", a bare name without an
    // extension.
    for (UnicodeString absolute : {u"/abs/x.ovk4", u"C:\\x.ovk4", u"x", u"\\\\server\\x.ovk4"})
        EXPECT_EQ(SkinManager()->GetFullFileName(absolute), absolute);
    // The folder is cut off, the "?" becomes "_", and ".ini" is added after the skin's own
    // extension.
    EXPECT_EQ(SkinManager()->GetLayoutConfigFileName(u"C:\\Skins\\Best?Skin.ovk4"), Text(Profile / "Best_Skin.ovk4.ini"));
    EXPECT_EQ(SkinManager()->GetLayoutConfigFileName(u""), Text(Profile / "Default.ini"));
}

TEST_F(TPYXSkinFoldersTest, EnumerateListsBothFoldersOnceInNaturalOrder)
{
    for (const char* name : {"skin10.ovk4", "skin2.ovk4", "old.ovk2", "notes.txt"})
        WriteBytes(Profile / name, "");
    for (const char* name : {"skin2.ovk4", "base.ovk3"})
        WriteBytes(Program / name, "");
    std::vector<UnicodeString> listed;
    SkinManager()->Enumerate([&](const UnicodeString& name) { listed.push_back(name); });
    // skin2.ovk4 lies in both folders but is listed once, notes.txt is left out, and 2 sorts
    // before 10 because digits compare as numbers. The empty name leads the list.
    EXPECT_EQ(listed, (std::vector<UnicodeString>{u"", u"base.ovk3", u"old.ovk2", u"skin2.ovk4", u"skin10.ovk4"}));
}

TEST_F(TPYXSkinFoldersTest, InstallingReplacesTheInstalledCopyOnlyWhenTheCopySucceeds)
{
    WriteBytes(Folder / "new.ovk4", "new skin");
    WriteBytes(Profile / "new.ovk4", "installed");
    EXPECT_FALSE(SkinManager()->InstallSkin(Text(Folder / "new.txt")));
    // This source has the same file name as the installed skin, so removing the old copy before
    // the new one is secured would show in the next check.
    EXPECT_FALSE(SkinManager()->InstallSkin(Text(Folder / "missing" / "new.ovk4")));
    EXPECT_EQ(ReadBytes(Profile / "new.ovk4"), "installed");
    // One missing source does not stop the list or turn the result to false when another is
    // installed.
    EXPECT_TRUE(SkinManager()->InstallSkins({Text(Folder / "missing.ovk4"), Text(Folder / "new.ovk4")}));
    EXPECT_EQ(ReadBytes(Profile / "new.ovk4"), "new skin");
    EXPECT_TRUE(SkinManager()->InstallSkin(Text(Profile / "new.ovk4"))) << "already there";
    // Counts the folder's entries: the replacement must leave no second file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Profile), {}), 1);
}

} // namespace
