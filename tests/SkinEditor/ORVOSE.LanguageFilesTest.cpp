// ORVOSE's language files: the shipped English file is what the generator
// makes from the forms, and choosing any shipped file, as the first run's
// language dialog does, leaves every text a form has in place.
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/ORVO.Dialogs.Data.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "SkinEngine/PYX.Manager.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tests/support/TestData.h"
#include "tools/language-files/LanguageFiles.h"

namespace {

class ORVOSELanguageFilesTest : public TMainFormTest {
protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        StartORVOSEProgramUnits();
        SkinRuntime = std::make_unique<TORVOSESkinRuntimeManager>(SkinEngineManager());
        SetORVOSESkinRuntime(SkinRuntime.get());
        dmDialogsData = New<TdmDialogsData>(Application);
        // Not a first run: the main window asks for no language.
        Config()->WriteBool(u"SkinEditor", u"AutoLoadLastProject", false);
    }
    void TearDown() override
    {
        FreeAndNil(dmDialogsData);
        CurrentLocalization()->Clear();
        SkinEngineManager()->Clear();
        SetORVOSESkinRuntime(&Runtime);
        TMainFormTest::TearDown();
    }
    static std::filesystem::path ShippedLanguages() { return std::filesystem::path(SourceFolder()) / "programs/Langs"; }

    std::unique_ptr<TORVOSESkinRuntimeManager> SkinRuntime;
};

TEST_F(ORVOSELanguageFilesTest, TheShippedEnglishFileIsWhatTheGeneratorMakes)
{
    const UnicodeString made = Path("English.lng");
    WriteLanguageFile(Utf8ToString(SourceFolder() + "/tools/language-files/English.lng"), made);
    EXPECT_EQ(ReadBytes(made), ReadBytes(Utf8ToString((ShippedLanguages() / "English.lng").string())))
        << "cmake --build <dir> --target language_files_resources";
}

// Each form is made with no language loaded, then the language is chosen
// while it is open: every caption, hint and text it had must still show.
TEST_F(ORVOSELanguageFilesTest, ChoosingAShippedLanguageEmptiesNoTextOfAnyForm)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedLanguages()))
        if (entry.path().extension() == ".lng") {
            std::filesystem::copy_file(entry.path(), Program / "Langs" / entry.path().filename());
            files.push_back(entry.path().filename().string());
        }
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Integer forms = 0;
        ForEachORVOSEForm([&](TCustomForm* AForm) {
            ++forms;
            // Open, so that the language reaches it.
            AForm->HandleNeeded();
            CurrentLocalization()->Clear();
            TNUXIniFile* designed = New<TNUXIniFile>();
            TNUXIniFile* shown = New<TNUXIniFile>();
            CollectFormTexts(AForm, designed);
            CurrentLocalization()->LoadFromFile(Utf8ToString(file));
            EXPECT_GT(CurrentLocalization()->SectionCount(), 0);
            CollectShownTexts(AForm, shown);
            for (Integer s = 0; s < designed->SectionCount(); ++s) {
                const UnicodeString section = designed->Sections(s);
                designed->ReadKeys(section, [&](const UnicodeString& AKey) {
                    EXPECT_TRUE(shown->ExistsKey(section, AKey))
                        << StringToUtf8(section) << "/" << StringToUtf8(AKey) << " ("
                        << StringToUtf8(designed->ReadString(section, AKey, {})) << ") shows empty";
                });
            }
            Free(shown);
            Free(designed);
        });
        EXPECT_GE(forms, 30);
    }
}

// The language names the window ("Caption"); its title keeps naming the
// open project when the language changes.
TEST_F(ORVOSELanguageFilesTest, TheMainWindowsTitleKeepsTheProjectWhenTheLanguageChanges)
{
    std::filesystem::copy_file(ShippedLanguages() / "English.lng", Program / "Langs" / "English.lng");
    const UnicodeString project = MakeProject("Mine.ovk4proj");
    MakeForm(project);
    ShowForm();
    ASSERT_EQ(Form->Caption(), u"ORVO Skin Editor - Mine.ovk4proj");
    CurrentLocalization()->LoadFromFile(u"English.lng");
    EXPECT_EQ(Form->Caption(), u"ORVO Skin Editor - Mine.ovk4proj");
}

} // namespace
