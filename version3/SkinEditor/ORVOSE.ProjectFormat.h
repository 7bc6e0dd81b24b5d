#pragma once
// The editor's .ovk3proj projects: the skin document of a package with its
// files stored plain, nothing masked, and a CRC32 over everything after the
// header fields (docs/version3.md, "Projects"). Versions 1 and 2 are read,
// version 3 is read and written.
#include "version3/SkinEngine/PYX.Skins.v350.h"

namespace v3 {

class TORVOSEProjectFormatOVK3 : public TPYXSkinFormatOVK3v3 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK3, TPYXSkinFormatOVK3v3)
public:
    // Larger files are refused before anything is read.
    static constexpr Int64 MaxFileSize = Int64(1) << 30;

    UnicodeString GetExt() const override { return u".ovk3proj"; }
    // From just after the header: "CRC32 not matchs" for a damaged file,
    // "Stream read error" for one cut short.
    void Load(TStream* AStream, TPYXSkin* ASkin) const override;
    // ENotSupportedException "<class>.LoadDetails".
    void LoadDetails(TStream* AStream, TPYXSkinDetails* ADetails) const override;

    // The plain file list: a count, then name, size and bytes per file, each
    // size checked against the bytes left. The skin's other files stay.
    void LoadContent(TStream* AStream, TPYXSkin* ASkin) const override;
    void SaveContent(TStream* AStream, TPYXSkin* ASkin) const override;
    // Projects are not masked: ASeed is not used. A text that the stream
    // ends inside reads as far as it goes.
    void LoadDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal ASeed) const override;
    // The preview as the bitmap writes it, fitted into 120 x 90 when larger.
    // A block that the reader would refuse fails before anything is
    // written, naming the field to shorten.
    void SaveDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal ASeed) const override;
};

// No skin version and no details block: the details come from the skin's
// "Info.txt", "Preview.bmp" and "Main.ini".
class TORVOSEProjectFormatOVK3v1 : public TORVOSEProjectFormatOVK3 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK3v1, TORVOSEProjectFormatOVK3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make("OVKJ", 1); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override { return TPYXSkinVersion::Make(300, 4); }
    void LoadDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal ASeed) const override {}
    void LoadContent(TStream* AStream, TPYXSkin* ASkin) const override;
};

class TORVOSEProjectFormatOVK3v2 : public TORVOSEProjectFormatOVK3 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK3v2, TORVOSEProjectFormatOVK3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make("OVKJ", 2); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override { return TPYXSkinVersion::Make(350, 0); }
};

class TORVOSEProjectFormatOVK3v3 : public TORVOSEProjectFormatOVK3 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK3v3, TORVOSEProjectFormatOVK3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make("OVKJ", 3); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override;
    // The whole file from the stream's position, which must be readable and
    // seekable: the CRC is read back from what was written.
    void Save(TStream* AStream, TPYXSkin* ASkin) const override;
};

// The class projects are saved with.
class TORVOSEProjectFormat : public TORVOSEProjectFormatOVK3v3 {
    DECLARE_CLASS(TORVOSEProjectFormat, TORVOSEProjectFormatOVK3v3)
};

// Versions 1, 2 and 3, in that order.
void RegisterProjectFormats(TPYXSkinFormatList& AFormats);

} // namespace v3
