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
#include "tests/support/TestData.h"
#include "tests/support/TestFolder.h"
#include "tools/v3-language-files/V3LanguageFiles.h"
#include "version3/NUX/NUX.MUI.h"
#include "version3/Services/ORVO.Core.Config.h"

namespace v3 {
namespace {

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
    for (const char* file : {"English.lng", "Russian.lng"}) {
        SCOPED_TRACE(file);
        const std::unique_ptr<TNUXIniFile> shipped = ShippedFile(file);
        std::set<UnicodeString> sections;
        ForEachORVO3SEForm([&](TCustomForm* AForm) {
            auto* localizable = dynamic_cast<TNUXLocalizableForm*>(AForm);
            ASSERT_NE(localizable, nullptr) << StringToUtf8(UnicodeString(AForm->ClassName()));
            EXPECT_TRUE(sections.insert(localizable->GetLangSection()).second)
                << StringToUtf8(localizable->GetLangSection()) << ": a section of another form too";
            AForm->HandleNeeded(); // so that the announcement reaches it
            std::unique_ptr<TNUXIniFile> designed{New<TNUXIniFile>()}, shown{New<TNUXIniFile>()};
            CollectFormTexts(AForm, designed.get());
            CurrentLocalization()->LoadFromFile(Utf8ToString(file));
            ASSERT_GT(CurrentLocalization()->GetSectionCount(), 0);
            CollectShownTexts(AForm, shown.get());
            for (Integer s = 0; s < designed->GetSectionCount(); ++s) {
                const UnicodeString section = designed->GetName(s);
                TStringList keys;
                designed->ReadKeys(section, &keys);
                for (Integer k = 0; k < keys.Count(); ++k) {
                    const std::string where = StringToUtf8(section + u"/" + keys.Strings(k));
                    EXPECT_TRUE(shipped->ExistsKey(section, keys.Strings(k))) << where << " is not in the file";
                    EXPECT_TRUE(shown->ExistsKey(section, keys.Strings(k)))
                        << where << " (" << StringToUtf8(designed->ReadString(section, keys.Strings(k), {}))
                        << ") shows empty";
                }
            }
            // The next form is made with no language.
            CurrentLocalization()->Clear();
        });
        EXPECT_GE(sections.size(), 26u);
    }
}

// What the program's code reads from a language file: the numbers of
// section "MSG" (given as literals or as a named constant of the same file)
// and the keys of other sections named literally.
struct TCodeReads {
    std::map<std::string, std::string> Messages; // number -> first place read
    std::map<std::string, std::string> Keys;     // "section/key" -> first place read
    std::set<std::string> Unresolved;
};

// A tiny reader of C++ text: blanks, a word, a literal u"...".
struct TCodeCursor {
    const std::string& Text;
    size_t At;
    void SkipBlanks()
    {
        while (At < Text.size() && std::isspace(static_cast<unsigned char>(Text[At])))
            ++At;
    }
    bool Take(const char* AToken)
    {
        SkipBlanks();
        if (Text.compare(At, std::strlen(AToken), AToken) != 0)
            return false;
        At += std::strlen(AToken);
        return true;
    }
    std::string Word()
    {
        SkipBlanks();
        const size_t from = At;
        while (At < Text.size() && (std::isalnum(static_cast<unsigned char>(Text[At])) || Text[At] == '_'))
            ++At;
        return Text.substr(from, At - from);
    }
    bool Literal(std::string& AValue)
    {
        if (!Take("u\""))
            return false;
        const size_t close = Text.find('"', At);
        if (close == std::string::npos)
            return false;
        AValue = Text.substr(At, close - At);
        At = close + 1;
        return true;
    }
};

// Each place where AToken starts in AText, with a cursor after it.
template <class F>
void ForEachAfter(const std::string& AText, const char* AToken, F&& AProc)
{
    for (size_t at = AText.find(AToken); at != std::string::npos; at = AText.find(AToken, at + 1)) {
        TCodeCursor cursor{AText, at + std::strlen(AToken)};
        AProc(cursor);
    }
}

TCodeReads ScanCodeReads()
{
    TCodeReads reads;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(SourceFolder()) / "version3")) {
        if (entry.path().extension() != ".cpp" || entry.path().filename() == "NUX.MUI.cpp")
            continue;
        const std::string text = ReadFileBytes(entry.path());
        const std::string file = entry.path().filename().string();
        std::map<std::string, std::string> constants;
        ForEachAfter(text, "constexpr Integer ", [&](TCodeCursor& c) {
            const std::string name = c.Word();
            if (c.Take("="))
                if (const std::string value = c.Word(); !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])))
                    constants[name] = value;
        });
        auto message = [&](TCodeCursor& c) {
            std::string number = c.Word();
            if (number.empty() || std::isdigit(static_cast<unsigned char>(number[0]))) {
            } else if (const auto found = constants.find(number); found != constants.end())
                number = found->second;
            else {
                reads.Unresolved.insert(file + ": " + number);
                return;
            }
            reads.Messages.emplace(number, file);
        };
        ForEachAfter(text, "ReadLocalizedMessage(", message);
        ForEachAfter(text, "ReadLocalizedMessagePart(", message);
        ForEachAfter(text, "ReadLocalizedString(", [&](TCodeCursor& c) {
            std::string section, key;
            if (!c.Literal(section) || !c.Take(",") || !c.Literal(key))
                return;
            if (section == "MSG")
                reads.Messages.emplace(key, file);
            else
                reads.Keys.emplace(section + "/" + key, file);
        });
    }
    return reads;
}

TEST_F(ORVOSELanguageFilesTest, EveryMessageAndKeyTheCodeReadsIsInBothFiles)
{
    const TCodeReads reads = ScanCodeReads();
    EXPECT_EQ(reads.Unresolved, std::set<std::string>{}) << "a message number the scan cannot read";
    // The forms editor's question among them.
    EXPECT_EQ(reads.Messages.count("13"), 1u);
    EXPECT_EQ(reads.Keys.count("CommonDialogs/B1"), 1u);
    for (const char* name : {"English.lng", "Russian.lng"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<TNUXIniFile> file = ShippedFile(name);
        for (const auto& [number, where] : reads.Messages)
            EXPECT_FALSE(file->ReadString(u"MSG", Utf8ToString(number), {}).empty())
                << "message " << number << " (" << where << ")";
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
