// Any bytes opened through the skin manager with every package and project
// format registered. A bad input may only end in an exception; a skin that
// loads must write as a project and read back with the same files.
#include "SkinEngine/Document/ORVOSESkinProjectFormat.h"
#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v260.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "fuzz/fuzz_support.h"

namespace {
void Start()
{
    StartUnits({&PYXSkinsUnit, &PYXSkinsV400Unit, &PYXSkinsV450Unit, &PYXSkinsV350Unit, &PYXSkinsV300Unit,
                &PYXSkinsV260Unit, &PYXSkinsV211Unit});
    TPYXSkinFormatList* formats = SkinManager()->Formats();
    formats->Add(FormatClass<TORVOSEProjectFormatOVK4>());
    formats->Add(FormatClass<TORVOSEProjectFormatOVK3v3>());
    formats->Add(FormatClass<TORVOSEProjectFormatOVK3v2>());
    formats->Add(FormatClass<TORVOSEProjectFormatOVK3v1>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (Start(), true);
    (void)started;
    TBytesStream stream(TBytes(data, data + size));
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    bool loaded = false;
    try {
        SkinManager()->LoadSkin(&stream, skin.get());
        loaded = true;
    } catch (const Exception&) {
    }
    if (loaded) {
        TMemoryStream project;
        FormatClass<TORVOSEProjectFormat>()->Save(&project, skin.get(), {});
        project.SetPosition(5);
        TPYXObjectPtr<TPYXSkin> copy(New<TPYXSkin>());
        FormatClass<TORVOSEProjectFormat>()->Load(&project, copy.get(), {});
        Check(copy->Files()->Count() == skin->Files()->Count());
    }
    return 0;
}
