#pragma once
// The packages before the version 3 layouts, read by ORVOSE's skin engine
// through the bridge: "OVK3" 2 and 1, "OVKP" 33 and 32, and the packages with
// a 76-byte header ("OVKP" 30 here, 3 and 2 in the 2.60 and 2.11 units). None
// stores a skin version; each layout stands for a fixed one. Read only. The
// converters lift their INI skins to 350.0 with ORVOSE's converters; the
// 350.0 to 350.1 step follows (docs/skins.md, "Older skins in ORVO3SE").
#include "Common/Common.Formats.h"
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {

// Loads the package through ORVOSE's format of the header: the details and
// the files as it reads them. Files of the skin under other names stay.
void PYXLoadOlderSkin(const TPYXSkinHeader& AHeader, TStream* AStream, TPYXSkin* ASkin);

class TPYXSkinFormatOVK3v2 : public TPYXSkinFormatOVK3 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v2, TPYXSkinFormatOVK3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVK3, 2); }
    void Load(TStream* AStream, TPYXSkin* ASkin) const override { PYXLoadOlderSkin(Header(), AStream, ASkin); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override { return TPYXSkinVersion::Make(300, 5); }
};

class TPYXSkinFormatOVK3v1 : public TPYXSkinFormatOVK3v2 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v1, TPYXSkinFormatOVK3v2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVK3, 1); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override { return TPYXSkinVersion::Make(300, 4); }
};

class TPYXSkinFormatOVKPv33 : public TPYXSkinFormatOVK3v1 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv33, TPYXSkinFormatOVK3v1)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVKP, SkinPackageOVKPSkin303); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override { return TPYXSkinVersion::Make(300, 3); }
};

class TPYXSkinFormatOVKPv32 : public TPYXSkinFormatOVKPv33 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv32, TPYXSkinFormatOVKPv33)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVKP, SkinPackageOVKPSkin302); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override { return TPYXSkinVersion::Make(300, 2); }
};

// The 76-byte header: name and author, the entry count, then the entries.
class TPYXSkinFormatOVK2 : public TPYXSkinFormat {
    DECLARE_CLASS(TPYXSkinFormatOVK2, TPYXSkinFormat)
public:
    UnicodeString GetExt() const override { return SkinPackageExtOVK2; }
    void Load(TStream* AStream, TPYXSkin* ASkin) const override { PYXLoadOlderSkin(Header(), AStream, ASkin); }
};

class TPYXSkinFormatOVKPv30 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv30, TPYXSkinFormatOVK2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVKP, SkinPackageOVKPSkin300); }
};

// One step to 350.0 by ORVOSE's converter of the source version; the files
// come back with their pictures in this generation's form.
class TPYXSkinFormatOVK3v2Converter : public TPYXSkinConverter {
    DECLARE_CLASS(TPYXSkinFormatOVK3v2Converter, TPYXSkinConverter)
public:
    using TPYXSkinConverter::TPYXSkinConverter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(300, 5); }
    static constexpr TPYXSkinVersion TargetVersion() { return TPYXSkinVersion::Make(350, 0); }

    void Convert() override;

protected:
    // The class's own SourceVersion.
    virtual TPYXSkinVersion Source() const { return SourceVersion(); }
};

class TPYXSkinFormatOVK3v1Converter : public TPYXSkinFormatOVK3v2Converter {
    DECLARE_CLASS(TPYXSkinFormatOVK3v1Converter, TPYXSkinFormatOVK3v2Converter)
public:
    using TPYXSkinFormatOVK3v2Converter::TPYXSkinFormatOVK3v2Converter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(300, 4); }

protected:
    TPYXSkinVersion Source() const override { return SourceVersion(); }
};

class TPYXSkinFormatOVKPv33Converter : public TPYXSkinFormatOVK3v1Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv33Converter, TPYXSkinFormatOVK3v1Converter)
public:
    using TPYXSkinFormatOVK3v1Converter::TPYXSkinFormatOVK3v1Converter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(300, 3); }

protected:
    TPYXSkinVersion Source() const override { return SourceVersion(); }
};

class TPYXSkinFormatOVKPv32Converter : public TPYXSkinFormatOVKPv33Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv32Converter, TPYXSkinFormatOVKPv33Converter)
public:
    using TPYXSkinFormatOVKPv33Converter::TPYXSkinFormatOVKPv33Converter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(300, 2); }

protected:
    TPYXSkinVersion Source() const override { return SourceVersion(); }
};

class TPYXSkinFormatOVKPv30Converter : public TPYXSkinFormatOVKPv32Converter {
    DECLARE_CLASS(TPYXSkinFormatOVKPv30Converter, TPYXSkinFormatOVKPv32Converter)
public:
    using TPYXSkinFormatOVKPv32Converter::TPYXSkinFormatOVKPv32Converter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(300, 0); }

protected:
    TPYXSkinVersion Source() const override { return SourceVersion(); }
};

// The 300 converters, then the 300 formats; after PYXSkinsV350Unit.
extern const TUnit PYXSkinsV300Unit;

} // namespace v3
