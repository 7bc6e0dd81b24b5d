#pragma once
// The skin package of player version 2.60: the 76-byte header layout.
#include "SkinEngine/PYX.Skins.v300.h"

class TPYXSkinFormatOVKPv3 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv3, TPYXSkinFormatOVK2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create("OVKP", 3); }
    TPYXSkinVersion SkinVersion() const override { return TPYXSkinVersion::Create(260, 0); }
};

extern const TUnit PYXSkinsV260Unit;
