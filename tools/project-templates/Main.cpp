// Makes the editor's project templates from the source folders beside this
// file: each folder is imported as a skin folder and written as a project.
//   orvo_project_templates <this folder> <resources/rcdata>
#include <cstdio>

#include "SkinEditor/ORVOSE.ExportImport.h"
#include "SkinEngine/ORVOSESkinProjectFormat.h"
#include "platform/classes/Units.h"
#include "platform/os/Files.h"
#include "platform/rtl/StringUtils.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvo_project_templates <source folder> <target folder>\n");
        return 2;
    }
    StartUnits({&PYXSkinsUnit});
    const UnicodeString source = IncludeTrailingPathDelimiter(Utf8ToString(argv[1]));
    const UnicodeString target = IncludeTrailingPathDelimiter(Utf8ToString(argv[2]));
    const struct {
        const char16_t* Folder;
        const char16_t* Resource;
    } templates[] = {{u"TarnelLite", u"TEMPLATE_TARNELLITE"}, {u"Tarnel4K", u"TEMPLATE_TARNEL4K"}, {u"Blank", u"TEMPLATE_BLANK"}};
    int result = 0;
    try {
        for (const auto& t : templates) {
            TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
            TORVOSEImportHelper::ImportDir(skin.get(), source + t.Folder + u"/");
            TPYXSkinManager::SaveSkin(target + t.Resource + u".bin", FormatClass<TORVOSEProjectFormat>(), skin.get());
        }
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
        result = 1;
    }
    StopUnits();
    return result;
}
