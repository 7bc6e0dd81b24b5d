#pragma once
// The version 4 skin package: header, skin version and key in clear, a
// scrambled details block, and the files as one scrambled zlib stream in
// which identical files are stored once. Its steps are virtual so that the
// older packages and the editor's projects override single ones.
#include "SkinEngine/Document/PYX.Skins.h"

class TPYXSkinFileTableItem : public TObject {
    DECLARE_CLASS(TPYXSkinFileTableItem, TObject)
public:
    void Load(TStream* stream);
    void Save(TStream* stream) const;

    UnicodeString FileName;
    Cardinal Offset = 0;
    Cardinal Size = 0;
    // Set only when writing.
    TPYXSkinFile* FileReference = nullptr;
};

class TPYXSkinFileTable : public TNUXObjectList<TPYXSkinFileTableItem> {
    DECLARE_CLASS(TPYXSkinFileTable, TNUXObjectList<TPYXSkinFileTableItem>)
public:
    TPYXSkinFileTableItem* Add();
    TPYXSkinFileTableItem* Add(TPYXSkinFile* file, Cardinal offset);
    // Ascending by size, each distinct content once from offset 0.
    void Build(const TPYXSkinFiles* files);
    // A count that the remaining bytes cannot hold raises "Stream Read Error".
    void Load(TStream* stream);
    void Save(TStream* stream) const;
};

class TPYXSkinFormatOVK4 : public TPYXSkinFormat {
    DECLARE_CLASS(TPYXSkinFormatOVK4, TPYXSkinFormat)
public:
    // The accepted sizes of the details block.
    static constexpr Integer MinDetailsSize = 1;
    static constexpr Integer MaxDetailsSize = 0x1FFFD;

    UnicodeString GetExt() const override { return u".ovk4"; }
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Create("OVK4", 0); }
    void Load(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;
    void LoadDetails(TStream* stream, TPYXSkinDetails* details) const override;
    void Save(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const override;

    // A nil key scrambles nothing.
    virtual void LoadContent(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress,
                             const Cardinal* key) const;
    virtual void SaveContent(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress,
                             const Cardinal* key) const;
    virtual void LoadDetailsBlock(TStream* stream, TPYXSkinDetails* details, const Cardinal* key) const;
    virtual void SaveDetailsBlock(TStream* stream, TPYXSkinDetails* details, const Cardinal* key) const;
    // The entry table and the data region of an inflated content.
    virtual void LoadFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const;
    virtual void SaveFiles(TStream* stream, TPYXSkin* skin, const TNUXProgressEvent& onProgress) const;
    virtual TPYXSkinVersion ReadSkinVersion(TStream* stream) const;
};

extern const TUnit PYXSkinsV450Unit;
