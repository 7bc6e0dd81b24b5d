#pragma once
// The skin package of player version 2.11: the 76-byte header layout with
// entry names in fixed 32-byte fields.
#include "SkinEngine/PYX.Skins.v300.h"

class TPYXSkinFormatOVKPv2 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv2, TPYXSkinFormatOVK2)
public:
    static constexpr Integer NameFieldSize = 32;

    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create("OVKP", 2); }
    TPYXSkinVersion SkinVersion() const override { return TPYXSkinVersion::Create(211, 0); }
    // 32 bytes, up to the first zero.
    AnsiString ReadFileName(TStream* stream) const override;
};

extern const TUnit PYXSkinsV211Unit;
