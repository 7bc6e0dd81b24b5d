// ORVO3SE's language files: the shipped files are what the generator makes
// from the forms; choosing either, as the first run's language dialog does,
// leaves every text of every form in place; and every message and keyed
// text that the code reads is in both.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include "tests/platform/vcl/FormTestSupport.h"
#include "tests/support/LanguageCodeReads.h"
#include "tests/support/LanguageFileTexts.h"
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tools/v3-language-files/V3LanguageFiles.h"
#include "version3/Controls/NUX.Forms.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/Core/ORVO.Core.Config.h"
#include "version3/SkinEngine/PYX.Binding.h"

namespace v3 {
namespace {

using language_code_reads::ScanLanguageCodeReads;
using language_code_reads::TCodeReads;

std::string ReadFileBytes(const std::filesystem::path& AFile)
{
    std::ifstream in(AFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TTestFolder* LanguagesProfile = nullptr;

// The program's units, with the test's profile in place of the program's.
const TUnit LanguagesProfileUnit = {"language files' test profile", [] { CoreConfigInitialize(LanguagesProfile->Dir(), {}, -1); },
                               [] { CoreFinalize(); }};

class ORVOSELanguageFilesTest : public THostFormTest {
protected:
    void SetUp() override
    {
        THostFormTest::SetUp();
        LanguagesProfile = &Folder;
        StartV3LanguageFileUnits(LanguagesProfileUnit);
        SavedFolder = LangFilesFolder;
        LangFilesFolder = Utf8ToString(Shipped().string()) + u"/";
    }
    void TearDown() override
    {
        CurrentLocalization()->Clear();
        LangFilesFolder = SavedFolder;
        THostFormTest::TearDown();
        LanguagesProfile = nullptr;
    }
    static std::filesystem::path Shipped() { return std::filesystem::path(SourceFolder()) / "programs/ORVO3SE/Langs"; }
    static std::unique_ptr<TNUXIniFile> ShippedFile(const char* AName)
    {
        return std::unique_ptr<TNUXIniFile>(New<TNUXIniFile>(Utf8ToString((Shipped() / AName).string()), false));
    }

    TTestFolder Folder{"orvo3se-languages"};
    UnicodeString SavedFolder;
};

TEST_F(ORVOSELanguageFilesTest, TheShippedFilesAreWhatTheGeneratorMakes)
{
    const std::filesystem::path made = std::filesystem::temp_directory_path() / ("orvo3se-langs-" + std::to_string(getpid()));
    std::filesystem::create_directories(made);
    WriteV3LanguageFiles(Utf8ToString(SourceFolder() + "/tools/v3-language-files"), Utf8ToString(made.string()));
    for (const char* name : {"English.lng", "Russian.lng"})
        EXPECT_EQ(ReadFileBytes(made / name), ReadFileBytes(Shipped() / name))
            << name << ": cmake --build <dir> --target v3_language_files_resources";
    std::filesystem::remove_all(made);
}

// A translation table without a text of the forms fails and names it.
TEST_F(ORVOSELanguageFilesTest, AnEnglishTextWithoutTranslationFailsTheGenerator)
{
    const std::filesystem::path table = std::filesystem::temp_directory_path() / ("orvo3se-table-" + std::to_string(getpid()));
    std::ofstream(table) << "Forms\tФормы\nCancel\tОтмена\n";
    std::unique_ptr<TNUXIniFile> english{New<TNUXIniFile>()}, translated{New<TNUXIniFile>()};
    english->WriteString(u"File", u"Name", u"English");
    english->WriteString(u"ORVOSEFormsEditorDialog", u"Caption", u"Forms");
    english->WriteString(u"ORVOSEFormsEditorDialog", u"btnClose", u"Close");
    english->WriteString(u"CommonDialogs", u"B2", u"Cancel");
    english->WriteString(u"MSG", u"13", u"Delete the selected forms?");
    try {
        MakeTranslatedFile(english.get(), Utf8ToString((Shipped() / "Russian.lng").string()),
                           Utf8ToString(table.string()), translated.get());
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        const std::string message = StringToUtf8(E.Message());
        EXPECT_NE(message.find("[ORVOSEFormsEditorDialog] btnClose=Close"), std::string::npos) << message;
        EXPECT_NE(message.find("[MSG] 13=Delete the selected forms?"), std::string::npos) << message;
        EXPECT_EQ(message.find("Caption"), std::string::npos) << "translated texts are not named: " << message;
    }
    std::filesystem::remove(table);
}

// Each form is made with no language loaded, then the language is chosen
// while it is open: every caption, hint, column and item it had must still
// show, and the file must hold it.
TEST_F(ORVOSELanguageFilesTest, ChoosingAShippedLanguageEmptiesNoTextOfAnyForm)
{
    const char* files[] = {"English.lng", "Russian.lng"};
    std::map<std::string, std::unique_ptr<TNUXIniFile>> shipped;
    for (const char* file : files)
        shipped[file] = ShippedFile(file);
    std::set<UnicodeString> sections;
    // Each form is made once (the main window's preview scenes are the
    // process's) and shows its designed texts again before each file.
    ForEachORVO3SEForm([&](TCustomForm* AForm) {
        auto* localizable = dynamic_cast<TNUXLocalizableForm*>(AForm);
        ASSERT_NE(localizable, nullptr) << StringToUtf8(UnicodeString(AForm->ClassName()));
        EXPECT_TRUE(sections.insert(localizable->GetLangSection()).second)
            << StringToUtf8(localizable->GetLangSection()) << ": a section of another form too";
        AForm->HandleNeeded(); // so that the announcement reaches it
        std::unique_ptr<TNUXIniFile> designed{New<TNUXIniFile>()};
        CollectFormTexts(AForm, designed.get());
        for (const char* file : files) {
            SCOPED_TRACE(file);
            ShowFormTexts(AForm, designed.get());
            CurrentLocalization()->LoadFromFile(Utf8ToString(file));
            ASSERT_GT(CurrentLocalization()->GetSectionCount(), 0);
            std::unique_ptr<TNUXIniFile> shown{New<TNUXIniFile>()};
            CollectShownTexts(AForm, shown.get());
            for (Integer s = 0; s < designed->GetSectionCount(); ++s) {
                const UnicodeString section = designed->GetName(s);
                TStringList keys;
                designed->ReadKeys(section, &keys);
                for (Integer k = 0; k < keys.Count(); ++k) {
                    const std::string where = StringToUtf8(section + u"/" + keys.Strings(k));
                    EXPECT_TRUE(shipped[file]->ExistsKey(section, keys.Strings(k))) << where << " is not in the file";
                    EXPECT_TRUE(shown->ExistsKey(section, keys.Strings(k)))
                        << where << " (" << StringToUtf8(designed->ReadString(section, keys.Strings(k), {}))
                        << ") shows empty";
                }
            }
            // The next form is made with no language.
            CurrentLocalization()->Clear();
        }
    });
    EXPECT_GE(sections.size(), 26u);
}

// A named text inside a control that localizes itself is out of the
// language's reach: it would show as designed in every language.
TEST_F(ORVOSELanguageFilesTest, EveryNamedTextOfAFormIsReachedByTheLanguage)
{
    ForEachORVO3SEForm([](TCustomForm* AForm) {
        for (const UnicodeString& text : UnreachedTexts(AForm))
            ADD_FAILURE() << StringToUtf8(UnicodeString(AForm->ClassName()) + u": " + text);
    });
}

// Messages 10 and 17 mean one thing to the editor and another to the player
// whose skin engine the preview runs: in either language each reads its own.
TEST_F(ORVOSELanguageFilesTest, TheEditorAndThePreviewEachReadTheirOwnMessages10And17)
{
    struct {
        const char* File;
        const char16_t* Load; // the editor's
        const char16_t* Prompt;
        const char16_t* Volume; // the player's
        const char16_t* On;
    } cases[] = {
        {"English.lng", u"Cannot load the skin", u"Enter the name:", u"Volume", u" [On]"},
        {"Russian.lng", u"Не удаётся загрузить скин", u"Введите имя:", u"Громкость", u" [Вкл]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        CurrentLocalization()->LoadFromFile(Utf8ToString(c.File));
        EXPECT_TRUE(ReadLocalizedString(u"MSG", u"10", {}).starts_with(c.Load));
        EXPECT_EQ(ReadLocalizedString(u"MSG", u"17", {}), c.Prompt);
        EXPECT_EQ(ReadPlayerMessage(10), c.Volume);
        EXPECT_EQ(GetStateHintSuffix(1), c.On);
        CurrentLocalization()->Clear();
    }
}

// A key whose text is empty or its own name shows as a placeholder.
TEST_F(ORVOSELanguageFilesTest, EveryKeyOfBothFilesHasATextOfItsOwn)
{
    for (const char* name : {"English.lng", "Russian.lng"}) {
        const language_file_texts::TFileTexts texts = language_file_texts::ReadFileTexts(Shipped() / name);
        EXPECT_GT(texts.Keys, 200u) << name;
        for (const std::string& placeholder : texts.Placeholders)
            ADD_FAILURE() << name << ": " << placeholder;
    }
}

TEST_F(ORVOSELanguageFilesTest, EveryMessageAndKeyTheCodeReadsIsInBothFiles)
{
    const TCodeReads reads = ScanLanguageCodeReads({std::filesystem::path(SourceFolder()) / "version3"});
    EXPECT_EQ(reads.Unresolved, std::set<std::string>{}) << "a message number the scan cannot read";
    // The forms editor's question among them.
    EXPECT_EQ(reads.Messages.count("13"), 1u);
    EXPECT_EQ(reads.Keys.count("CommonDialogs/B1"), 1u);
    // The preview's skin engine reads the player's messages, two of them under
    // numbers that the editor reads too.
    EXPECT_EQ(reads.PlayerMessages.count("10"), 1u);
    EXPECT_EQ(reads.PlayerMessages.count("17"), 1u);
    for (const char* name : {"English.lng", "Russian.lng"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<TNUXIniFile> file = ShippedFile(name);
        for (const auto& [number, where] : reads.Messages)
            EXPECT_FALSE(file->ReadString(u"MSG", Utf8ToString(number), {}).empty())
                << "message " << number << " (" << where << ")";
        for (const auto& [number, where] : reads.PlayerMessages) {
            const UnicodeString key = Utf8ToString(number);
            const UnicodeString own = file->ReadString(u"PlayerMSG", key, {});
            if (reads.Messages.count(number) != 0) {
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
    }
}

} // namespace
} // namespace v3
