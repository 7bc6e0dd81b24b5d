// Writes ORVOSE's language file from the source file and the editor's forms.
//   orvo_language_files <tools/language-files/English.lng> <programs/Langs/English.lng>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Core/ORVO.Core.Config.h"
#include "Core/ORVO.Dialogs.Data.h"
#include "SkinEditor/ORVOSE.Helpers.h"
#include "SkinEditor/ORVOSE.Program.h"
#include "platform/classes/Units.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tools/language-files/LanguageFiles.h"

// fontconfig loses a few bytes while it parses its configuration files, once
// per process; the leak checker is told to ignore them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvo_language_files <source file> <target file>\n");
        return 2;
    }
    // A program folder of its own, with no language to load and settings
    // that nobody keeps.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("orvo-language-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    SetCoreProgramFolder(Utf8ToString(scratch.string()));
    // The forms live on no screen.
    StartUnits({&HeadlessUnit});
    StartORVOSEProgramUnits();
    int result = 0;
    {
        TORVOSEProgramRuntime runtime;
        try {
            TORVOSEHelper::ConfigureSkinEngine();
            Application->Initialize();
            dmDialogsData = New<TdmDialogsData>(Application);
            WriteLanguageFile(Utf8ToString(argv[1]), Utf8ToString(argv[2]));
        } catch (const Exception& E) {
            std::fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
            result = 1;
        }
    }
    StopUnits();
    std::filesystem::remove_all(scratch);
    return result;
}
