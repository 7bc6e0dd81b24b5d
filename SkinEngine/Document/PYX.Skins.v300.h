#pragma once
// The packages before the version 3 layouts: "OVK3" 2 and 1 and "OVKP" 33
// and 32 (scrambled zlib content, no details block), and the packages with
// a 76-byte header (version bytes 30, 3 and 2). None stores a skin version;
// each layout stands for a fixed one. Read only.
#include "Common/Common.Formats.h"
#include "SkinEngine/Document/PYX.Skins.v350.h"

class TPYXSkinFormatOVK3v2 : public TPYXSkinFormatOVK3v3 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v2, TPYXSkinFormatOVK3v3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVK3, 2); }
    TPYXSkinVersion ReadSkinVersion(TStream* stream) const override { return TPYXSkinVersion::Create(300, 5); }
    void Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
    // There is no details block: the whole package is read.
    void LoadDetails(TStream* stream, TPYXSkinDetails* details) const override
    {
        TPYXSkinFormat::LoadDetails(stream, details);
    }

    // Description from "Info.txt", preview from "Preview.bmp" (empty when it
    // does not load), author and name from "Main.ini"; each is optional.
    static void LoadSkinDetailsFromContent(TPYXSkin* skin);
};

class TPYXSkinFormatOVK3v1 : public TPYXSkinFormatOVK3v2 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v1, TPYXSkinFormatOVK3v2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVK3, 1); }
    TPYXSkinVersion ReadSkinVersion(TStream* stream) const override { return TPYXSkinVersion::Create(300, 4); }
};

// The content is the plain file container.
class TPYXSkinFormatOVKPv33 : public TPYXSkinFormatOVK3v1 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv33, TPYXSkinFormatOVK3v1)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVKP, SkinPackageOVKPSkin303); }
    TPYXSkinVersion ReadSkinVersion(TStream* stream) const override { return TPYXSkinVersion::Create(300, 3); }
    void LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
};

class TPYXSkinFormatOVKPv32 : public TPYXSkinFormatOVKPv33 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv32, TPYXSkinFormatOVKPv33)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVKP, SkinPackageOVKPSkin302); }
    TPYXSkinVersion ReadSkinVersion(TStream* stream) const override { return TPYXSkinVersion::Create(300, 2); }
};

// The 76-byte header: name and author in ANSI, the entry count, then an
// unscrambled zlib body of named entries.
class TPYXSkinFormatOVK2 : public TPYXSkinFormat {
    DECLARE_CLASS(TPYXSkinFormatOVK2, TPYXSkinFormat)
public:
    // The header bytes after the first 5.
    static constexpr Integer HeaderRestSize = 71;
    // Packed records of an alias name and a target name.
    static constexpr Integer LinkRecordSize = 64;

    UnicodeString GetExt() const override { return SkinPackageExtOVK2; }
    void Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
    virtual TPYXSkinVersion SkinVersion() const = 0;
    // A length byte and that many ANSI characters.
    virtual AnsiString ReadFileName(TStream* stream) const;

    // The ANSI name with every "_skin" removed.
    static UnicodeString ConvertFileName(std::string_view name);

private:
    static void ResolveLinks(TPYXSkinFiles* files);
};

class TPYXSkinFormatOVKPv30 : public TPYXSkinFormatOVK2 {
    DECLARE_CLASS(TPYXSkinFormatOVKPv30, TPYXSkinFormatOVK2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create(SkinPackageIDOVKP, SkinPackageOVKPSkin300); }
    TPYXSkinVersion SkinVersion() const override { return TPYXSkinVersion::Create(300, 0); }
};

extern const TUnit PYXSkinsV300Unit;
