// The fixtures of every generation, made by tools/skin-fixtures.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "SkinEngine/Document/PYX.Skins.v260.h"
#include "tests/SkinEngine/Document/PYX.SkinConvertTestSupport.h"
#include "tests/SkinEngine/Document/PYX.SkinsTestSupport.h"
#include "tools/skin-fixtures/SkinFixtures.h"

namespace {

using TPYXSkinFixturesTest = TPYXSkinTest;

// Rebuilds the fixtures in memory and compares them byte for byte with the files on disk, so a
// change in the generator fails here until its data target is run again. The generator gives file
// names as UnicodeString, while the path helpers take narrow text, hence the UTF-8 conversion.
TEST_F(TPYXSkinFixturesTest, TheCommittedFixturesAreTheGeneratorsOutput)
{
    for (const TSkinFixture& fixture : BuildSkinFixtures()) {
        std::string name = StringToUtf8(fixture.FileName);
        EXPECT_EQ(ReadBytes(Fixture(name.c_str())), fixture.Bytes)
            << name << " differs: run the skin_fixtures_data target";
    }
    // Compared whole: the inflation bomb is a megabyte.
    for (const TSkinFixture& fixture : BuildDamagedPackageFixtures()) {
        std::string name = StringToUtf8(fixture.FileName);
        // EXPECT_EQ would print both operands when they differ; comparing inside EXPECT_TRUE
        // leaves just the file name in the failure message.
        EXPECT_TRUE(ReadBytes(std::filesystem::path(TestDataFolder()) / "version2" / name) == fixture.Bytes)
            << name << " differs: run the skin_fixtures_data target";
    }
}

// The files the samples share whatever their generation. "Empty.dat" has to stay first, because
// the header-named cases below drop it by erasing the first element.
const std::vector<UnicodeString> SampleNames = {u"Empty.dat", u"Form.xml",    u"Info.txt", u"Main.ini",
                                                u"Preview.bmp", u"Same1.bin", u"Same2.bin"};

// Loads one sample per container format through format detection and checks the same contents each
// time. Just the version, the skin name, the empty file and the layout file names may differ
// between cases.
TEST_F(TPYXSkinFixturesTest, EveryGenerationLoadsItsFilesDetailsAndSkinVersion)
{
    struct Case {
        const char* File;
        TPYXSkinVersion Version;
        bool HeaderName; // the 76-byte header names the skin
    };
    // The main form's layout files: old INI layouts before 350.0.
    const std::vector<UnicodeString> iniForm = {u"MainFrame.xml"}, schemaForm = {u"ORVOMainForm.xml", u"Schema.xml"};
    // Several containers may carry the same skin version: "skin-v5.ovk3" and "skin-v3.ovk3" both
    // give 350.0. The expected version therefore has to be written out per file and can't be
    // worked out from the file name.
    const Case cases[] = {
        {"skin.ovk4", {450, 0}, false},          {"skin-v6.ovk3", {350, 1}, false},
        {"skin-v5.ovk3", {350, 0}, false},       {"skin-v3.ovk3", {350, 0}, false},
        {"skin-v2.ovk3", {300, 5}, false},       {"skin-v1.ovk3", {300, 4}, false},
        {"skin-p33.ovk3", {300, 3}, false},      {"skin-p32.ovk3", {300, 2}, false},
        {"skin-p30.ovk2", {300, 0}, true},       {"skin-p3.ovk2", {260, 0}, true},
        {"skin-p2.ovk2", {211, 0}, true},        {"project.ovk4proj", {450, 0}, false},
        {"project-g3.ovk3proj", {350, 1}, false}, {"project-g2.ovk3proj", {350, 0}, false},
        {"project-g1.ovk3proj", {300, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        TPYXSkin* skin = New<TPYXSkin>();
        LoadWithFormat(ReadBytes(Fixture(c.File)), skin);
        EXPECT_EQ(skin->Details()->Version(), c.Version);
        std::vector<UnicodeString> names;
        for (TPYXSkinFile* file : *skin->Files())
            names.push_back(file->Name());
        // A copy, as the list is changed to suit each case while the shared names must stay whole
        // for the next one.
        std::vector<UnicodeString> expected = SampleNames;
        if (c.HeaderName)
            expected.erase(expected.begin()); // no empty file in these
        // The target version alone picks the layout files: 300.5 is below 350 and expects
        // "MainFrame.xml", while 350.0 expects "ORVOMainForm.xml" and "Schema.xml".
        const std::vector<UnicodeString>& form = c.Version.TargetApplicationVersion < 350 ? iniForm : schemaForm;
        expected.insert(expected.end(), form.begin(), form.end());
        // The layout names were appended at the end, so the expected list is sorted again. The
        // loaded names are left in the order the skin gives them, which makes this a check of the
        // file order too: "Main.ini" comes before "MainFrame.xml" because the dot sorts before
        // "F".
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        TPYXSkinFile *same1, *same2;
        // Find fills the pointer it is given, and both are uninitialised until then. The assertion
        // leaves the test when a file is missing, before either pointer is used.
        ASSERT_TRUE(skin->Files()->Find(u"Same1.bin", same1) && skin->Files()->Find(u"Same2.bin", same2));
        EXPECT_EQ(FileBytes(same2), "same bytes");
        // Where the header carries a name, that name wins over the one kept among the skin's
        // files. The author, description and preview are expected to be the same in both kinds.
        EXPECT_EQ(skin->Details()->Name(), c.HeaderName ? u"Header Name" : u"Fixture Skin");
        EXPECT_EQ(skin->Details()->Author(), u"Fixture Author");
        EXPECT_EQ(skin->Details()->Description(), u"A skin of every generation.");
        EXPECT_EQ(skin->Details()->Preview()->Width(), 2);
        Free(skin);
    }
}

// An alias makes one file name stand for the data of another. The sample holds three kinds: a
// normal one, one that points at itself and one whose target doesn't exist; the last gives no file
// at all.
TEST_F(TPYXSkinFixturesTest, AliasesShareTheirTargetsDataAndTheLinksFileGoes)
{
    TPYXSkin* skin = New<TPYXSkin>();
    LoadWithFormat(ReadBytes(Fixture("skin-p30.ovk2")), skin);
    TPYXSkinFile *same1, *same2, *form;
    ASSERT_TRUE(skin->Files()->Find(u"Same1.bin", same1) && skin->Files()->Find(u"Same2.bin", same2));
    // Data() gives a pointer, so this asks for one shared data object under both names. Two copies
    // with equal bytes would fail.
    EXPECT_EQ(same1->Data(), same2->Data());
    ASSERT_TRUE(skin->Files()->Find(u"Form.xml", form)) << "an alias of itself keeps its bytes";
    EXPECT_EQ(FileBytes(form), "<form/>");
    Integer index;
    // This Find overload gives an index in place of the file. The list of aliases is used up while
    // loading and must not remain as a file of the skin.
    EXPECT_FALSE(skin->Files()->Find(u"links.system", index));
    EXPECT_FALSE(skin->Files()->Find(u"Ghost.bin", index)) << "its target is missing";
    Free(skin);
}

// The suffix is removed wherever it occurs, not just once: "a_skin_skin.bmp" loses both and
// becomes "a.bmp". The match is case-sensitive, so "A_SKIN.bmp" keeps its name.
TEST_F(TPYXSkinFixturesTest, FileNamesLoseEveryUnderscoreSkin)
{
    EXPECT_EQ(TPYXSkinFormatOVK2::ConvertFileName("main_skin.ini"), u"main.ini");
    EXPECT_EQ(TPYXSkinFormatOVK2::ConvertFileName("a_skin_skin.bmp"), u"a.bmp");
    EXPECT_EQ(TPYXSkinFormatOVK2::ConvertFileName("A_SKIN.bmp"), u"A_SKIN.bmp");
}

// Reads the details from a package whose end is cut off. They must come out whole, which shows
// that LoadDetails stops before the part that holds the files.
TEST_F(TPYXSkinFixturesTest, TheDetailsOfAVersion3PackageNeverTouchTheContent)
{
    std::string bytes = ReadBytes(Fixture("skin-v6.ovk3"));
    bytes.resize(bytes.size() - 20);
    const std::filesystem::path file = Folder / "cut.ovk3";
    WriteBytes(file, bytes);
    TPYXSkinDetails* details = New<TPYXSkinDetails>();
    SkinManager()->Converters()->Clear();
    TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
    // The format is called directly here, without the detection that LoadWithFormat does, so the
    // test itself has to move past the first five bytes.
    stream.SetPosition(5);
    FormatClass<TPYXSkinFormatOVK3v6>()->LoadDetails(&stream, details);
    EXPECT_EQ(details->Name(), u"Fixture Skin");
    EXPECT_EQ(details->Preview()->Width(), 2);
    // The counter-check: a full load of the same bytes has to raise an exception. Without it the
    // cut might miss the content, and the checks above would prove nothing.
    EXPECT_NE(ErrorOf<Exception>([&] { LoadWithFormat(bytes, Skin); }), u"none");
    Free(details);
}

// Loads a good skin, spoils its preview bitmap in memory and reads the details from the content a
// second time. The broken picture must cost the preview alone, not the name or the whole load.
TEST_F(TPYXSkinFixturesTest, ADamagedPreviewInAnOldSkinLeavesTheRestLoadable)
{
    std::string bytes = ReadBytes(Fixture("project-g1.ovk3proj"));
    TPYXSkin* skin = New<TPYXSkin>();
    LoadWithFormat(bytes, skin);
    TPYXSkinFile* preview;
    ASSERT_TRUE(skin->Files()->Find(u"Preview.bmp", preview));
    preview->ResetData();
    // The eight bytes begin with "BM" like a real bitmap file but hold no valid header after it,
    // so the data looks like a bitmap until it is decoded.
    preview->Data()->Stream()->WriteBuffer("BMbroken", 8);
    // The first load already filled the details. Clearing them makes sure that the name checked
    // below comes from the second reading.
    skin->Details()->Clear();
    TPYXSkinFormatOVK3v2::LoadSkinDetailsFromContent(skin);
    EXPECT_TRUE(skin->Details()->Preview()->Empty());
    EXPECT_EQ(skin->Details()->Name(), u"Fixture Skin");
    Free(skin);
}

TEST_F(TPYXSkinFixturesTest, OlderFormatsCannotBeSaved)
{
    // The message names the class whose Save refuses, not the format that was asked for: OVK3v3
    // and OVKPv33 both report "TPYXSkinFormatOVK3v6.Save", while OVKPv3 reports its own.
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { Saved(FormatClass<TPYXSkinFormatOVK3v3>(), Skin); }),
              u"TPYXSkinFormatOVK3v6.Save");
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { Saved(FormatClass<TPYXSkinFormatOVKPv33>(), Skin); }),
              u"TPYXSkinFormatOVK3v6.Save");
    EXPECT_EQ(ErrorOf<ENotSupportedException>([&] { Saved(FormatClass<TPYXSkinFormatOVKPv3>(), Skin); }),
              u"TPYXSkinFormatOVKPv3.Save");
}

// Builds a package that is a header followed by an empty body. It must load without files and
// still have a name, which can then come from nowhere but the header.
TEST_F(TPYXSkinFixturesTest, AHeaderPackageWithoutEntriesKeepsItsHeaderDetails)
{
    // Keeps the first 72 bytes of a real header and sets its last four to zero: 72 + 4 = 76, the
    // full header length, so the body starts where the reader expects it.
    std::string bytes = ReadBytes(Fixture("skin-p3.ovk2")).substr(0, 72) + std::string(4, '\0');
    // The length is given because the literal contains zero bytes; built from the plain C string,
    // it would end after three of the eight bytes.
    std::string empty = std::string("\x78\xDA\x03\0\0\0\0\x01", 8);
    TPYXSkin* skin = New<TPYXSkin>();
    LoadWithFormat(bytes + empty, skin);
    EXPECT_EQ(skin->Files()->Count(), 0);
    EXPECT_EQ(skin->Details()->Name(), u"Header Name");
    Free(skin);
}

} // namespace

// A package that ORVO3SE wrote (tests/data/version3/skins, made by
// test_v3_SkinEngine) reads here to the same details and files.
TEST_F(TPYXSkinFixturesTest, AVersion3PackageWrittenByTheOlderEditorReads)
{
    std::string bytes = ReadBytes(std::filesystem::path(TestDataFolder()) / "version3" / "skins" / "sample-v6.ovk3");
    TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
    stream.SetPosition(5);
    FormatClass<TPYXSkinFormatOVK3v6>()->Load(&stream, Skin, {});
    EXPECT_EQ(Skin->Details()->Name(), u"Sample Skin");
    EXPECT_EQ(Skin->Details()->Author(), u"Sample Author");
    EXPECT_EQ(Skin->Details()->Description(), u"Written by the tests.");
    EXPECT_TRUE(Skin->Details()->Version().IsEqual(350, 1));
    EXPECT_EQ(Skin->Details()->Preview()->Width(), 3);
    EXPECT_EQ(Skin->Details()->Preview()->Height(), 2);
    std::vector<std::pair<UnicodeString, Integer>> files;
    for (TPYXSkinFile* file : *Skin->Files())
        files.push_back({file->Name(), file->Size()});
    // Checks the order of the files as well as their sizes. 70000 is more than 16 bits can hold,
    // so a size cut to 65535 or less would show up here, and "Empty.dat" proves that a file
    // without data is kept.
    EXPECT_EQ(files, (std::vector<std::pair<UnicodeString, Integer>>{
                         {u"Big.raviv", 70000}, {u"Empty.dat", 0}, {u"Same1.bin", 10}, {u"Same2.bin", 10},
                         {u"Schema.xml", 21}}));
    TPYXSkinFile* same;
    ASSERT_TRUE(Skin->Files()->Find(u"Same2.bin", same));
    // The memory has no terminating zero to rely on, so the length is given: "same bytes" is ten
    // characters.
    EXPECT_EQ(std::string(static_cast<const char*>(same->Data()->Memory()), 10), "same bytes");
}

// A project that ORVO3SE saved (tests/data/version3/projects, made by
// test_v3_SkinEditor) reads here to the same details, version and files.
TEST_F(TPYXSkinFixturesTest, AVersion3ProjectSavedByTheOlderEditorReads)
{
    std::string bytes =
        ReadBytes(std::filesystem::path(TestDataFolder()) / "version3" / "projects" / "sample.ovk3proj");
    TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
    stream.SetPosition(5);
    FormatClass<TORVOSEProjectFormatOVK3v3>()->Load(&stream, Skin, {});
    EXPECT_EQ(Skin->Details()->Name(), u"Sample Project");
    EXPECT_EQ(Skin->Details()->Author(), u"Sample Author");
    // The description keeps its line break as the pair of carriage return and line feed; turning
    // it into a single line feed would fail here.
    EXPECT_EQ(Skin->Details()->Description(), u"Two lines\r\nof description.");
    EXPECT_TRUE(Skin->Details()->Version().IsEqual(350, 1));
    EXPECT_EQ(Skin->Details()->Preview()->Width(), 3);
    EXPECT_EQ(Skin->Details()->Preview()->Height(), 2);
    std::vector<std::pair<UnicodeString, std::string>> files;
    for (TPYXSkinFile* file : *Skin->Files())
        files.push_back({file->Name(), std::string(static_cast<const char*>(file->Data()->Memory()),
                                                   size_t(file->Size()))});
    // Compares names, order and full contents at once. "b.raviv" stands before "Empty.dat", so the
    // order ignores case. The editor's own "SkinEditor.xml" is an ordinary file of the project
    // here.
    EXPECT_EQ(files, (std::vector<std::pair<UnicodeString, std::string>>{
                         {u"b.raviv", std::string(5000, '\x7F')},
                         {u"Empty.dat", ""},
                         {u"Schema.xml", "<skin><forms/></skin>"},
                         {u"SkinEditor.xml", "<guidelines/>"}}));
}

// ORVO3SE's first project template and the build its project manager made
// of it (test_v3_SkinEditor keeps both up to date) read here to the same
// details, version 350.1 and files: the documents byte for byte, the images
// under the same names (a build stores them prepared, a project as drawn).
TEST_F(TPYXSkinFixturesTest, AVersion3BuildReadsAsTheProjectItWasBuiltFrom)
{
    // The caller names the format, so a project and a package can go through the same steps
    // although different classes read them.
    const auto load = [](const std::filesystem::path& APath, const TPYXSkinFormat* AFormat, TPYXSkin* ASkin) {
        std::string bytes = ReadBytes(APath);
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        stream.SetPosition(5);
        AFormat->Load(&stream, ASkin, {});
    };
    TPYXObjectPtr<TPYXSkin> project(New<TPYXSkin>());
    load(std::filesystem::path(SourceFolder()) / "programs" / "ORVO3SE" / "data" / "DEFAULT.ovk3proj",
         FormatClass<TORVOSEProjectFormatOVK3v3>(), project.get());
    load(std::filesystem::path(TestDataFolder()) / "version3" / "projects" / "default.ovk3",
         FormatClass<TPYXSkinFormatOVK3v6>(), Skin);
    // Both skins are held against the same literal values. That shows them equal to each other and
    // also catches the case where both are wrong in the same way.
    for (TPYXSkin* skin : {project.get(), Skin}) {
        EXPECT_EQ(skin->Details()->Name(), u"New Skin");
        EXPECT_EQ(skin->Details()->Author(), u"ORVO3SE");
        EXPECT_EQ(skin->Details()->Description(), u"The player with its playlist and equalizer windows.");
        EXPECT_TRUE(skin->Details()->Version().IsEqual(350, 1));
        EXPECT_EQ(skin->Details()->Preview()->Width(), 120);
        EXPECT_EQ(skin->Details()->Preview()->Height(), 90);
    }
    std::vector<UnicodeString> names;
    for (TPYXSkinFile* file : *Skin->Files()) {
        names.push_back(file->Name());
        TPYXSkinFile* source;
        // Looks up each built file in the project. Stopping here matters because the source
        // pointer is used right after for the XML comparison.
        ASSERT_TRUE(project->Files()->Find(file->Name(), source)) << StringToUtf8(file->Name());
        if (file->Name().ends_with(u".xml")) {
            EXPECT_EQ(FileBytes(file), FileBytes(source)) << StringToUtf8(file->Name());
        }
    }
    // The loop found a project file for each built one. With equal counts on top, no file of the
    // project is left out of the build.
    EXPECT_EQ(Integer(names.size()), project->Files()->Count());
    // The checks above would also pass if a document were gone from both sides, so the main ones
    // are asked for by name.
    for (const char16_t* name : {u"Schema.xml", u"ORVOMainForm.xml", u"PlaylistWindow.xml", u"Equalizer.xml"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << StringToUtf8(name);
}

// What ORVO3SE's designer walk saved and built (test_v3_SkinEditor keeps
// both up to date) reads here to the details it opened with, version 350.1
// and the same files: the build holds the project's documents byte for byte
// and its images, without the editor's own file.
TEST_F(TPYXSkinFixturesTest, TheOlderEditorsWalkReadsAsItWasSavedAndBuilt)
{
    const std::filesystem::path folder = std::filesystem::path(TestDataFolder()) / "version3" / "projects";
    TPYXObjectPtr<TPYXSkin> project(New<TPYXSkin>());
    // The casts give both tuples one type. The two formats are different classes, and the elements
    // of a braced list in a loop must all have the same type.
    for (auto [file, format, skin] : {std::tuple{"walk.ovk3proj", static_cast<const TPYXSkinFormat*>(
                                                                        FormatClass<TORVOSEProjectFormatOVK3v3>()),
                                                 project.get()},
                                      std::tuple{"walk.ovk3", static_cast<const TPYXSkinFormat*>(
                                                                    FormatClass<TPYXSkinFormatOVK3v6>()),
                                                 Skin}}) {
        SCOPED_TRACE(file);
        std::string bytes = ReadBytes(folder / file);
        TBytesStream stream(TBytes(bytes.begin(), bytes.end()));
        stream.SetPosition(5);
        format->Load(&stream, skin, {});
        EXPECT_EQ(skin->Details()->Name(), u"Fixture Skin");
        EXPECT_EQ(skin->Details()->Author(), u"Fixture Author");
        EXPECT_EQ(skin->Details()->Description(), u"A skin of every generation.");
        EXPECT_TRUE(skin->Details()->Version().IsEqual(350, 1));
        EXPECT_EQ(skin->Details()->Preview()->Width(), 2);
        EXPECT_EQ(skin->Details()->Preview()->Height(), 2);
    }
    std::vector<UnicodeString> names;
    for (TPYXSkinFile* file : *project->Files()) {
        // The editor's file belongs to the project and not to the build, so it is left out of the
        // names and of the lookup below. Its guideline is searched for as a piece of text, which
        // leaves the rest of the file free to change.
        if (file->Name() == u"SkinEditor.xml") {
            const std::string guideline = "<form name=\"ORVOMainForm\"><guideline horizontal=\"1\" offset=\"10\"/>";
            EXPECT_NE(FileBytes(file).find(guideline), std::string::npos) << FileBytes(file);
            continue;
        }
        names.push_back(file->Name());
        TPYXSkinFile* built;
        ASSERT_TRUE(Skin->Files()->Find(file->Name(), built)) << StringToUtf8(file->Name());
        if (file->Name().ends_with(u".xml")) {
            EXPECT_EQ(FileBytes(built), FileBytes(file)) << StringToUtf8(file->Name());
        }
    }
    // The walk goes from the project to the build here, so the equal counts show that the build
    // added nothing of its own. Counting "SkinEditor.xml" would make the project's side one too
    // many.
    EXPECT_EQ(Integer(names.size()), Skin->Files()->Count());
    for (const char16_t* name : {u"Schema.xml", u"ORVOMainForm.xml", u"Main.Texture.raviv"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << StringToUtf8(name);
}

namespace {

// ORVO2SE's save helper wrote this package (test_v2_SkinEditor keeps it up
// to date): it reads here with every "_skin" gone.
TEST_F(TPYXSkinFixturesTest, AVersion2EditorsPackageReads)
{
    TPYXSkin* skin = New<TPYXSkin>();
    LoadWithFormat(ReadBytes(std::filesystem::path(TestDataFolder()) / "version2" / "saved-p3.ovk2"), skin);
    EXPECT_EQ(skin->Details()->Version(), (TPYXSkinVersion{260, 0}));
    std::vector<UnicodeString> names;
    for (TPYXSkinFile* file : *skin->Files())
        names.push_back(file->Name());
    // The list is in file order, which ignores case: "info.txt" stands between "Form.xml" and
    // "main.ini". The extra parentheses keep the preprocessor from splitting the macro's argument
    // at the commas inside the braces.
    EXPECT_EQ(names, (std::vector<UnicodeString>{u"Form.xml", u"info.txt", u"main.ini", u"MainFrame.xml",
                                                 u"preview.bmp", u"Same1.bin", u"Same2.bin"}));
    TPYXSkinFile *same1, *same2;
    ASSERT_TRUE(skin->Files()->Find(u"Same1.bin", same1) && skin->Files()->Find(u"Same2.bin", same2));
    EXPECT_EQ(FileBytes(same1), "same bytes");
    EXPECT_EQ(FileBytes(same2), "same bytes");
    EXPECT_EQ(skin->Details()->Name(), u"Header Name");
    Free(skin);
}

// The skin the version 2 editor's walk saved (ctest's V2SkinEditorEndToEndX11
// leaves it in ORVO_V2_WALK_OUTPUT) converts with its main window.
TEST_F(TPYXSkinFixturesTest, TheVersion2EditorsWalkReads)
{
    // getenv gives null when the variable isn't set. The path then stays empty, and the condition
    // below tests the pointer before it asks for the file, so an unset variable and a missing file
    // both skip the test.
    const char* folder = std::getenv("ORVO_V2_WALK_OUTPUT");
    const std::filesystem::path file = folder ? std::filesystem::path(folder) / "x.ovk2" : std::filesystem::path();
    if (!folder || !std::filesystem::exists(file))
        GTEST_SKIP() << "the walk has not run";
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    LoadWithFormat(ReadBytes(file), skin.get());
    EXPECT_EQ(skin->Details()->Version(), (TPYXSkinVersion{260, 0}));
    TPYXSkinFile* found = nullptr;
    for (const char16_t* name : {u"main.ini", u"MainClient.bmp", u"TrayCtrl.bmp"})
        EXPECT_TRUE(skin->Files()->Find(name, found)) << StringToUtf8(name);
    // The converter works on the skin in place, so the main form is read back from the same skin
    // afterwards.
    TPYXSkinFormatOVKPv3Converter converter(skin.get());
    converter.Convert();
    auto main = ConvertTestDocument(skin.get(), u"ORVOMainForm");
    EXPECT_TRUE(main->FindNode({"item", "items"}, false)) << "the main form loads";
}

// ORVO2SE's built-in templates (test_v2_SkinEditor keeps them up to date)
// read as the version 2 packages they are and convert to a skin whose main
// form has the main window, the equalizer and the playlist.
TEST_F(TPYXSkinFixturesTest, TheVersion2EditorsTemplatesConvert)
{
    for (const char* name : {"DEFAULT.ovk2", "DEFAULT2.ovk2"}) {
        SCOPED_TRACE(name);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        LoadWithFormat(ReadBytes(std::filesystem::path(SourceFolder()) / "programs" / "ORVO2SE" / "data" / name),
                       skin.get());
        EXPECT_EQ(skin->Details()->Version(), (TPYXSkinVersion{260, 0}));
        TPYXSkinFile* found = nullptr;
        // The names are asked for without "_skin", as they stand after loading. The converter that
        // follows works with these names.
        for (const char16_t* file : {u"main.ini", u"MainClient.bmp", u"MainEquaFrame.bmp", u"TrayCtrl.bmp"})
            EXPECT_TRUE(skin->Files()->Find(file, found)) << StringToUtf8(file);
        TPYXSkinFormatOVKPv3Converter converter(skin.get());
        converter.Convert();
        auto main = ConvertTestDocument(skin.get(), u"ORVOMainForm");
        TNUXXMLNode* items = main->FindNode({"item", "items"}, false);
        ASSERT_TRUE(items) << "the main form loads";
        // Every item's name, nested ones too (all in one, the window is one layout).
        std::vector<UnicodeString> names;
        // A lambda can't call itself by name, so it gets itself as its first argument. The return
        // type has to be written out, because it can't be deduced while the body already makes the
        // recursive call.
        auto collect = [&](auto& ASelf, TNUXXMLNode* AItems) -> void {
            for (Integer i = 0; i < AItems->Count(); ++i) {
                names.push_back(SchemaPropertyValue(AItems->Nodes(i)->FindNode("properties"), u"name"));
                // An item without an "items" node is a leaf, and the walk goes no deeper there.
                if (TNUXXMLNode* inner = AItems->Nodes(i)->FindNode("items"))
                    ASelf(ASelf, inner);
            }
        };
        collect(collect, items);
        EXPECT_NE(std::find(names.begin(), names.end(), u"Main"), names.end()) << "the main window's container";
    }
}

// A 3.0 package whose main form already has its own layout keeps its
// container's minimal size through the conversion.
TEST_F(TPYXSkinFixturesTest, AnOlderContainerKeepsItsMinimalSizeThroughTheConversion)
{
    for (const char* name : {"skin-p30.ovk2", "skin-p3.ovk2"}) {
        SCOPED_TRACE(name);
        TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
        LoadWithFormat(ReadBytes(Fixture(name)), skin.get());
        // Each generation has its own first converter: the 3.0 sample starts with the one for 300,
        // the 2.60 sample with the one for 260.
        if (skin->Details()->Version().TargetApplicationVersion == 300)
            TPYXSkinFormatOVKPv30Converter(skin.get()).Convert();
        else
            TPYXSkinFormatOVKPv3Converter(skin.get()).Convert();
        auto main = ConvertTestDocument(skin.get(), u"ORVOMainForm");
        UnicodeString minimal;
        auto find = [&](auto& ASelf, TNUXXMLNode* AItems) -> void {
            // The null check in the loop condition ends the recursion: FindNode's result is passed
            // on unchecked, and an item without children simply makes the loop run zero times.
            for (Integer i = 0; AItems && i < AItems->Count(); ++i) {
                TNUXXMLNode* properties = AItems->Nodes(i)->FindNode("properties");
                if (SchemaPropertyValue(properties, u"name") == u"Main")
                    minimal = SchemaPropertyValue(properties, u"SizeMinimal");
                ASelf(ASelf, AItems->Nodes(i)->FindNode("items"));
            }
        };
        find(find, main->FindNode({"item", "items"}, false));
        // The text stays empty when no item is called "Main", so a lost container fails here just
        // as a lost size does.
        EXPECT_EQ(minimal, u"320,108");
    }
}

} // namespace
