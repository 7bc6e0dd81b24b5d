#pragma once
// The editor's project files: header, skin version, a CRC32 of everything
// after it, the details block in clear and the plain file container. Also
// the three project generations of the version 3 editor, and the picture
// file choice of the editor's texture dialogs.
#include "SkinEngine/Document/PYX.Skins.v450.h"

class TNUXSkinImage;

class TORVOSEProjectFormatOVK4 : public TPYXSkinFormatOVK4 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK4, TPYXSkinFormatOVK4)
public:
    UnicodeString GetExt() const override { return u".ovk4proj"; }
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create("OVKJ", 4); }
    // Refuses a damaged project with "CRC32 not matchs" before reading it.
    void Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
    // ENotSupportedException "<class>.LoadDetails": projects have no details
    // reader.
    void LoadDetails(TStream* stream, TPYXSkinDetails* details) const override;
    void Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
    void LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
    void SaveFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
};

class TORVOSEProjectFormatOVK3v3 : public TORVOSEProjectFormatOVK4 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK3v3, TORVOSEProjectFormatOVK4)
public:
    UnicodeString GetExt() const override { return u".ovk3proj"; }
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create("OVKJ", 3); }
};

class TORVOSEProjectFormatOVK3v2 : public TORVOSEProjectFormatOVK3v3 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK3v2, TORVOSEProjectFormatOVK3v3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create("OVKJ", 2); }
    TPYXSkinVersion ReadSkinVersion(TStream* stream) const override { return TPYXSkinVersion::Create(350, 0); }
};

// No details block: the details come from the skin's files.
class TORVOSEProjectFormatOVK3v1 : public TORVOSEProjectFormatOVK3v2 {
    DECLARE_CLASS(TORVOSEProjectFormatOVK3v1, TORVOSEProjectFormatOVK3v2)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create("OVKJ", 1); }
    TPYXSkinVersion ReadSkinVersion(TStream* stream) const override { return TPYXSkinVersion::Create(300, 4); }
    void LoadDetailsBlock(TStream* stream, TPYXSkinDetails* details, const Cardinal* key) const override {}
    void LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
};

// The format the editor saves projects with.
class TORVOSEProjectFormat : public TORVOSEProjectFormatOVK4 {
    DECLARE_CLASS(TORVOSEProjectFormat, TORVOSEProjectFormatOVK4)
};

// The editor's selection of formats, in its order, replacing the registry.
void RegisterEditorSkinFormats(TPYXSkinFormatList* formats);

// Asks for an existing picture file (bmp, png, jpg, gif) in the open dialog
// and loads it into AImage; false when the user cancels, and AImage stays as
// it was.
bool PickTextureImageFile(TNUXSkinImage* AImage, HWND AOwner);
