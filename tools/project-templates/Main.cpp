// Writes the editor's project templates (resources/rcdata/TEMPLATE_*.bin)
// from the source folders beside this file.
//   orvo_project_templates <this folder> <resources/rcdata>
#include <cstdio>

#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tools/project-templates/ProjectTemplates.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvo_project_templates <source folder> <target folder>\n");
        return 2;
    }
    // The skin's windows live on no screen.
    StartUnits({&HeadlessUnit});
    StartProjectTemplateUnits();
    const UnicodeString source = IncludeTrailingPathDelimiter(Utf8ToString(argv[1]));
    const UnicodeString target = IncludeTrailingPathDelimiter(Utf8ToString(argv[2]));
    int result = 0;
    try {
        for (const TProjectTemplate& t : ProjectTemplates())
            WriteProjectTemplate(t, source, target + t.Resource + u".bin");
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
        result = 1;
    }
    StopUnits();
    return result;
}
