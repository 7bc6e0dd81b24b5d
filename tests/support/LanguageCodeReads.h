#pragma once
// What a program's code reads from a language file, found in its sources: the
// numbers of section "MSG" (given as literals or as a named constant of the
// same file) and the keys of other sections named literally, so that a test
// finds each in the shipped files.
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace language_code_reads {

struct TCodeReads {
    std::map<std::string, std::string> Messages; // number -> first place read
    // The numbers the skin engine reads as the player's messages.
    std::map<std::string, std::string> PlayerMessages;
    std::map<std::string, std::string> Keys; // "section/key" -> first place read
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
template <class F> inline void ForEachAfter(const std::string& AText, const char* AToken, F&& AProc)
{
    for (size_t at = AText.find(AToken); at != std::string::npos; at = AText.find(AToken, at + 1)) {
        TCodeCursor cursor { AText, at + std::strlen(AToken) };
        AProc(cursor);
    }
}

// Every .cpp under the folders but the localization's own NUX.MUI.cpp.
// AMessageHelpers name the program's own readers of a message given by
// number first ("ProjectMessage" for ProjectMessage(10, u"...")).
inline TCodeReads ScanLanguageCodeReads(std::initializer_list<std::filesystem::path> AFolders,
                                        std::initializer_list<const char*> AMessageHelpers = {})
{
    TCodeReads reads;
    for (const std::filesystem::path& folder : AFolders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".cpp" || entry.path().filename() == "NUX.MUI.cpp")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            const std::string text = bytes.str();
            const std::string file = entry.path().filename().string();
            std::map<std::string, std::string> constants;
            // "constexpr Integer A = 1, B = 2;" names two.
            ForEachAfter(text, "constexpr Integer ", [&](TCodeCursor& c) {
                do {
                    const std::string name = c.Word();
                    if (!c.Take("="))
                        return;
                    if (const std::string value = c.Word();
                        !value.empty() && std::isdigit(static_cast<unsigned char>(value[0])))
                        constants[name] = value;
                } while (c.Take(","));
            });
            auto into = [&](std::map<std::string, std::string>& AMessages) {
                return [&](TCodeCursor& c) {
                    std::string number = c.Word();
                    if (!c.Word().empty())
                        return; // "Integer AIndex": the reader's own declaration
                    if (number.empty() || std::isdigit(static_cast<unsigned char>(number[0]))) {
                    } else if (const auto found = constants.find(number); found != constants.end())
                        number = found->second;
                    else {
                        reads.Unresolved.insert(file + ": " + number);
                        return;
                    }
                    AMessages.emplace(number, file);
                };
            };
            ForEachAfter(text, "ReadLocalizedMessage(", into(reads.Messages));
            ForEachAfter(text, "ReadLocalizedMessagePart(", into(reads.Messages));
            for (const char* helper : AMessageHelpers)
                ForEachAfter(text, (std::string(helper) + "(").c_str(), [&](TCodeCursor& c) {
                    // Its declaration and definition name a parameter.
                    if (const std::string number = c.Word();
                        !number.empty() && std::isdigit(static_cast<unsigned char>(number[0])))
                        reads.Messages.emplace(number, file);
                });
            ForEachAfter(text, "ReadPlayerMessage(", into(reads.PlayerMessages));
            ForEachAfter(text, "ReadLocalizedString(", [&](TCodeCursor& c) {
                std::string section, key;
                // A key made at run time ("L" + a number) is no literal key.
                if (!c.Literal(section) || !c.Take(",") || !c.Literal(key) || !(c.Take(",") || c.Take(")")))
                    return;
                if (section == "MSG")
                    reads.Messages.emplace(key, file);
                else
                    reads.Keys.emplace(section + "/" + key, file);
            });
        }
    return reads;
}

} // namespace language_code_reads
