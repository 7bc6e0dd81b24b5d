#pragma once
// The version 3 packages: the version 4 layout without the inflated size
// (version byte 6) and without the skin version too (5 and 3). Read only.
#include "Common/Common.Formats.h"
#include "SkinEngine/Document/PYX.Skins.v450.h"

class TPYXSkinFormatOVK3v6 : public TPYXSkinFormatOVK4 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v6, TPYXSkinFormatOVK4)
public:
    UnicodeString GetExt() const override { return u".ovk3"; }
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVK3, 6); }
    // ENotSupportedException "TPYXSkinFormatOVK3v6.Save" for every descendant.
    void Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
    // The inflated size is measured first.
    void LoadContent(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress,
                     const Cardinal* key) const override;
};

class TPYXSkinFormatOVK3v5 : public TPYXSkinFormatOVK3v6 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v5, TPYXSkinFormatOVK3v6)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVK3, 5); }
    // 350.0; nothing is stored.
    TPYXSkinVersion ReadSkinVersion(TStream* stream) const override { return TPYXSkinVersion::Create(350, 0); }
};

class TPYXSkinFormatOVK3v3 : public TPYXSkinFormatOVK3v5 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v3, TPYXSkinFormatOVK3v5)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVK3, 3); }
};

extern const TUnit PYXSkinsV350Unit;
