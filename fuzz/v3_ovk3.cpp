// Any bytes read as an ORVO3SE skin package: details alone, then the whole
// package by the format its header names, the older ones read and converted
// by ORVOSE's classes through the bridge. A bad package may only end in the
// library's exceptions, never in a crash or an allocation beyond the caps.
#include "platform/classes/Units.h"
#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.Graphics.h"
#include "version3/SkinEngine/PYX.Skins.v211.h"

using namespace v3;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartUnits({&NUXGraphicsUnit, &PYXSkinsUnit, &PYXSkinsV350Unit, &PYXSkinsV300Unit, &PYXSkinsV260Unit,
                &PYXSkinsV211Unit});
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    TPYXSkinDetails details;
    SkinManager()->LoadSkin(&stream, nullptr, &details);
    stream.SetPosition(0);
    TPYXSkin skin;
    SkinManager()->LoadSkin(&stream, &skin, &details);
    return 0;
}
