// ORVOSE's language files: the shipped English file is what the generator
// makes from the forms, and choosing any shipped file, as the first run's
// language dialog does, leaves every text a form has in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "Core/ORVO.Dialogs.Data.h"
#include "NUX/Graphics/NUX.MUI.h"
#include "SkinEditor/Dialogs/ORVOSE.Dialogs.EditName.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "SkinEditor/ORVOSE.SkinRuntime.Manager.h"
#include "NUX/UI/NUX.UI.Labels.h"
#include "SkinEngine/Providers/PYX.Providers.PlayerState.h"
#include "SkinEngine/Runtime/PYX.Manager.Classes.h"
#include "SkinEngine/Runtime/PYX.Manager.h"
#include "tests/SkinEditor/ORVOSE.MainTestSupport.h"
#include "tests/support/LanguageCodeReads.h"
#include "tests/support/LanguageFileTexts.h"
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
// while it is open: every caption, hint and text it had must still show,
// and the file must hold it.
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
            TNUXIniFile* designed = New<TNUXIniFile>();
            TNUXIniFile* shown = New<TNUXIniFile>();
            CollectFormTexts(AForm, designed);
            CurrentLocalization()->LoadFromFile(Utf8ToString(file));
            EXPECT_GT(CurrentLocalization()->SectionCount(), 0);
            CollectShownTexts(AForm, shown);
            for (Integer s = 0; s < designed->SectionCount(); ++s) {
                const UnicodeString section = designed->Sections(s);
                designed->ReadKeys(section, [&](const UnicodeString& AKey) {
                    EXPECT_TRUE(CurrentLocalization()->ExistsKey(section, AKey))
                        << StringToUtf8(section) << "/" << StringToUtf8(AKey) << " is not in the file";
                    EXPECT_TRUE(shown->ExistsKey(section, AKey))
                        << StringToUtf8(section) << "/" << StringToUtf8(AKey) << " ("
                        << StringToUtf8(designed->ReadString(section, AKey, {})) << ") shows empty";
                });
            }
            Free(shown);
            Free(designed);
            // The next form is made with no language, so that no text of
            // this file hides a gap of its own.
            CurrentLocalization()->Clear();
        });
        EXPECT_GE(forms, 30);
    }
}

// A named text inside a control that localizes itself is out of the
// language's reach: it would show as designed in every language.
TEST_F(ORVOSELanguageFilesTest, EveryNamedTextOfAFormIsReachedByTheLanguage)
{
    ForEachORVOSEForm([](TCustomForm* AForm) {
        for (const UnicodeString& text : UnreachedTexts(AForm))
            ADD_FAILURE() << StringToUtf8(UnicodeString(AForm->ClassName()) + u": " + text);
    });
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

// Messages 10 and 17 mean one thing to the editor and another to the player
// whose skin engine the preview runs: with the shipped file each reads its own.
TEST_F(ORVOSELanguageFilesTest, TheEditorAndThePreviewEachShowTheirOwnMessages10And17)
{
    std::filesystem::copy_file(ShippedLanguages() / "English.lng", Program / "Langs" / "English.lng");
    CurrentLocalization()->LoadFromFile(u"English.lng");
    TPYXObjectPtr<TORVOSEEditNameForm> dialog(New<TORVOSEEditNameForm>(nullptr));
    EXPECT_EQ(dialog->lbPrompt->Caption(), u"Enter the name:");
    EXPECT_TRUE(ReadLocalizedMessage(10).starts_with(u"Cannot open the project")) << "the project's load failure";
    TPYXProviderVolume volume(nullptr);
    EXPECT_TRUE(volume.GetPositionText(0).starts_with(u"Volume ")) << StringToUtf8(volume.GetPositionText(0));
    EXPECT_EQ(FormatStateSuffix(false), u" [Off]");
    EXPECT_EQ(FormatStateSuffix(true), u" [On]");
}

// A key whose text is empty or its own name shows as a placeholder.
TEST_F(ORVOSELanguageFilesTest, EveryKeyOfEveryShippedFileHasATextOfItsOwn)
{
    Integer files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ShippedLanguages())) {
        if (entry.path().extension() != ".lng")
            continue;
        ++files;
        const language_file_texts::TFileTexts texts = language_file_texts::ReadFileTexts(entry.path());
        EXPECT_GT(texts.Keys, 200u) << entry.path().filename();
        for (const std::string& placeholder : texts.Placeholders)
            ADD_FAILURE() << entry.path().filename() << ": " << placeholder;
    }
    EXPECT_GT(files, 0);
}

// Every message number and literal key that the editor's code and its
// preview's skin engine read is in the file: a missing message is an empty
// text.
TEST_F(ORVOSELanguageFilesTest, EveryMessageAndKeyTheCodeReadsIsInTheFile)
{
    const std::filesystem::path source = SourceFolder();
    const language_code_reads::TCodeReads reads = language_code_reads::ScanLanguageCodeReads(
        {source / "SkinEditor", source / "SkinEngine"}, {"ProjectMessage", "EditNameMessage"});
    // The name dialog reads its messages through a helper with a default
    // text; the skin edit's menu reads Cut, Copy and Paste from a table.
    EXPECT_EQ(reads.Unresolved,
              (std::set<std::string>{"ORVOSE.Dialogs.EditName.cpp: AIndex", "PYX.Controls.Edit.cpp: key"}));
    std::map<std::string, std::string> messages = reads.Messages;
    for (const char* number : {"86", "87", "88"})
        messages.emplace(number, "PYX.Controls.Edit.cpp");
    // 22 has two readers with texts of their own (the resource manager's and
    // the name dialog's), each kept while the file lacks it.
    messages.erase("22");
    // The forms editor's question and the project's load failure among them.
    EXPECT_EQ(messages.count("13"), 1u);
    EXPECT_EQ(messages.count("10"), 1u);
    TNUXIniFile* file = New<TNUXIniFile>(Utf8ToString((ShippedLanguages() / "English.lng").string()), false);
    for (const auto& [number, where] : messages)
        EXPECT_FALSE(file->ReadString(u"MSG", Utf8ToString(number), {}).empty())
            << "message " << number << " (" << where << ")";
    // The preview's skin engine reads the player's messages; where the editor
    // reads the same number, the player's text is one of its own.
    EXPECT_EQ(reads.PlayerMessages.count("17"), 1u);
    for (const auto& [number, where] : reads.PlayerMessages) {
        const UnicodeString key = Utf8ToString(number);
        const UnicodeString own = file->ReadString(u"PlayerMSG", key, {});
        if (messages.count(number) != 0) {
            EXPECT_FALSE(own.empty()) << "the player's message " << number << " (" << where << ")";
            EXPECT_NE(own, file->ReadString(u"MSG", key, {})) << "message " << number;
        } else {
            EXPECT_FALSE(file->ReadString(u"MSG", key, own).empty())
                << "the player's message " << number << " (" << where << ")";
        }
    }
    for (const auto& [key, where] : reads.Keys) {
        const size_t slash = key.find('/');
        EXPECT_FALSE(
            file->ReadString(Utf8ToString(key.substr(0, slash)), Utf8ToString(key.substr(slash + 1)), {}).empty())
            << key << " (" << where << ")";
    }
    Free(file);
}

} // namespace
