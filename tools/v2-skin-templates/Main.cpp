// Writes ORVO2SE's skin templates into the program's resource folder given.
#include <cstdio>

#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/win/headless/HeadlessBackend.h"
#include "tools/v2-skin-templates/SkinTemplates.h"
#include "version2/SkinEditor/ORVOSEClones.h"
#include "version2/SkinEditor/ORVOSEDesktop.h"
#include "version2/Toolkit/DrelvoEngine.h"

int main(int argc, char** argv)
{
    // The folder is the one that holds "data", since the template paths begin with it.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program resources folder>\n", argv[0]);
        return 2;
    }
    // The skin's windows live on no screen.
    StartUnits({&HeadlessUnit, &FormsUnit});
    StartUnits({&v2::DrelvoEngineUnit, &v2::ORVOSkinRuntimeUnit, &v2::ORVO2SkinElementsUnit,
                &v2::ORVOSEDesignerUnit, &v2::ORVOSEElementsUnit});
    int result = 0;
    // Catches failures of building and saving alike, so that StopUnits below still runs and the
    // exit code becomes 1.
    try {
        const UnicodeString folder = Utf8ToString(argv[1]);
        // Both templates are complete in memory before the first is saved: a failed build writes
        // nothing, though a failed save may leave the first in place.
        for (const TV2SkinTemplateFile& file : V2SkinTemplateFiles())
            SaveFileAtomically(folder + u"/" + file.Path, file.Bytes);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
        result = 1;
    }
    StopUnits();
    return result;
}
