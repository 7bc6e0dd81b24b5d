// Any bytes loaded as a skin package, its settings read (container 2
// converted) and saved again: nothing may raise, and a saved package must
// load with the same entries.
#include "platform/classes/Stream.h"
#include "version2/SkinEditor/ORVOSkinPackageInfo.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    v2::TORVOSkinPackageMappedStream stream(data, Int64(size));
    auto* package = New<v2::TORVOSkinPackage>(false);
    if (package->LoadFromStream(&stream)) {
        v2::TORVOTexture texture;
        package->Info()->LoadTexture(&texture, u"QFIClient", false);
        // Its tile spans, whatever the settings say, must draw and end.
        TBitmap target;
        target.SetSize(64, 4);
        texture.Draw(target.Canvas(), {0, 0, 64, 4});
        package->Info()->GetLayoutXML(1);
        TMemoryStream saved;
        try {
            package->SaveToStream(&saved);
        } catch (const v2::EORVOSkinPackageError&) {
            // names too long for container 3 are refused
            Free(package);
            return 0;
        }
        saved.SetPosition(0);
        auto* copy = New<v2::TORVOSkinPackage>(true);
        if (!copy->LoadFromStream(&saved) || copy->Files()->Count() != package->Files()->Count())
            __builtin_trap();
        Free(copy);
    }
    Free(package);
    return 0;
}
