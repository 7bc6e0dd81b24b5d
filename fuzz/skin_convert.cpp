// A plain file container (the skin's "Schema.xml", form documents, pictures
// and language files) converted from the version that the first byte picks
// (350.0, 350.1 or 400.0) up to the current one. A bad input may only end in
// an exception; a skin that converts holds its "Schema" document.
#include "SkinEngine/Document/PYX.Skins.v350.h"
#include "SkinEngine/Document/PYX.Skins.v400.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartUnits({&PYXSkinsUnit, &PYXSkinsV400Unit, &PYXSkinsV450Unit, &PYXSkinsV350Unit});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const TPYXSkinVersion starts[] = {{350, 0}, {350, 1}, {400, 0}};
    TBytesStream stream(TBytes(data + 1, data + size));
    TPYXObjectPtr<TPYXSkin> skin(New<TPYXSkin>());
    try {
        skin->Files()->LoadFromStream(&stream);
        skin->Details()->SetVersion(starts[data[0] % 3]);
        Check(SkinManager()->ConvertSkin(PYXCurrentSkinVersion, skin.get()));
        Integer index;
        Check(skin->Files()->Find(u"Schema.xml", index));
    } catch (const Exception&) {
    }
    return 0;
}
