// Writes ORVO3SE's project templates into the folder given
// (programs/ORVO3SE/data): DEFAULT.ovk3proj and DEFAULT2.ovk3proj.
#include <cstdio>

#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tools/v3-project-templates/V3ProjectTemplates.h"

int main(int argc, char** argv)
{
    // The exit code is 2 for wrong arguments, 1 when an Exception stops the writing and 0 when
    // both files are written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    // The skin's windows live on no screen.
    StartUnits({&HeadlessUnit, &FormsUnit});
    StartV3ProjectTemplateUnits();
    const UnicodeString folder = IncludeTrailingPathDelimiter(Utf8ToString(argv[1]));
    int result = 0;
    try {
        // The first failure ends the loop, so a file saved before it stays in the folder.
        for (const TV3ProjectTemplate& t : V3ProjectTemplates()) {
            const UnicodeString fileName = folder + t.Resource + u".ovk3proj";
            const std::string bytes = MakeV3ProjectTemplate(t);
            SaveFileAtomically(fileName, bytes);
            std::printf("%s: %zu bytes\n", StringToUtf8(fileName).c_str(), bytes.size());
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
        // The error becomes an exit code instead of leaving main, so that StopUnits still runs.
        // Both starts stand before the try, so what they throw is not reported here.
        result = 1;
    }
    StopUnits();
    return result;
}
