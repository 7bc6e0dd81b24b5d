// A plain file container of an INI skin ("Main.ini", layout XML files,
// bitmaps) converted from the edition that the first byte picks (300.2 to
// 300.5, 300.0, 260.0, 211.0) up to the current version. A bad input may
// only end in an exception; a skin that converts holds its "Schema" document.
#include <iterator>

#include "SkinEngine/Document/PYX.Skins.v211.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&PYXSkinsUnit, &PYXSkinsV400Unit, &PYXSkinsV450Unit, &PYXSkinsV350Unit, &PYXSkinsV300Unit,
                &PYXSkinsV260Unit, &PYXSkinsV211Unit});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const TPYXSkinVersion starts[] = {{300, 2}, {300, 3}, {300, 4}, {300, 5}, {300, 0}, {260, 0}, {211, 0}};
    TBytesStream stream(TBytes(data + 1, data + size));
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    try {
        skin->Files()->LoadFromStream(&stream);
        skin->Details()->SetVersion(starts[data[0] % std::size(starts)]);
        Check(SkinManager()->ConvertSkin(PYXCurrentSkinVersion, skin.get()));
        Integer index;
        Check(skin->Files()->Find(u"Schema.xml", index));
    } catch (const Exception&) {
    }
    return 0;
}
