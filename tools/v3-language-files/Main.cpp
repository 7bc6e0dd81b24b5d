// Writes ORVO3SE's language files from the sources beside this file and the
// editor's forms.
//   orvo_v3_language_files <tools/v3-language-files> <programs/ORVO3SE/Langs>
#include <cstdio>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "platform/classes/Units.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tools/v3-language-files/V3LanguageFiles.h"
#include "version3/Services/Core/ORVO.Core.Config.h"

namespace {

// The forms' settings go to a profile of the run's own, never a user's.
std::string Profile;
const TUnit ProfileUnit = {"language files' profile",
                           [] { v3::CoreConfigInitialize(Utf8ToString(Profile) + u"/", {}, -1); },
                           [] { v3::CoreFinalize(); }};

} // namespace

// fontconfig loses a few bytes while it parses its configuration files, once
// per process; the leak checker is told to ignore them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source folder> <target folder>\n", argv[0]);
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "orvo-v3-language-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("orvo_v3_language_files: a temporary profile");
        return 1;
    }
    Profile = pattern;
    // The forms live on no screen.
    StartUnits({&HeadlessUnit, &FormsUnit});
    v3::StartV3LanguageFileUnits(ProfileUnit);
    int result = 0;
    try {
        Application->Initialize();
        v3::WriteV3LanguageFiles(Utf8ToString(argv[1]), Utf8ToString(argv[2]));
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
        result = 1;
    }
    StopUnits();
    std::error_code ignored;
    std::filesystem::remove_all(Profile, ignored);
    return result;
}
