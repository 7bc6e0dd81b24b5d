#pragma once
// The skin package of player version 2.11 (the 76-byte header layout with
// entry names in fixed fields) and its converter to 350.0, both ORVOSE's
// through the bridge.
#include "version3/SkinEngine/PYX.Skins.v260.h"

namespace v3 {

class TPYXSkinFormatOVKPv2 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv2, TPYXSkinFormatOVK2)
public:
    TPYXSkinHeader Header() const override
    {
        return TPYXSkinHeader::Make(SkinPackageIDOVKP, SkinPackageOVKPFixedNames);
    }
};

class TPYXSkinFormatOVKPv2Converter : public TPYXSkinFormatOVKPv3Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv2Converter, TPYXSkinFormatOVKPv3Converter)
public:
    using TPYXSkinFormatOVKPv3Converter::TPYXSkinFormatOVKPv3Converter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(211, 0); }

protected:
    TPYXSkinVersion Source() const override { return SourceVersion(); }
};

// The converter, then the format; after PYXSkinsV260Unit.
extern const TUnit PYXSkinsV211Unit;

} // namespace v3
