#pragma once
// The skin package of player version 2.60 (the 76-byte header layout) and
// its converter to 350.0, both ORVOSE's through the bridge.
#include "version3/SkinEngine/PYX.Skins.v300.h"

namespace v3 {

class TPYXSkinFormatOVKPv3 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv3, TPYXSkinFormatOVK2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVKP, SkinPackageOVKPCurrent); }
};

class TPYXSkinFormatOVKPv3Converter : public TPYXSkinFormatOVKPv30Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv3Converter, TPYXSkinFormatOVKPv30Converter)
public:
    using TPYXSkinFormatOVKPv30Converter::TPYXSkinFormatOVKPv30Converter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(260, 0); }

protected:
    TPYXSkinVersion Source() const override { return SourceVersion(); }
};

// The format, then the converter; after PYXSkinsV300Unit.
extern const TUnit PYXSkinsV260Unit;

} // namespace v3
