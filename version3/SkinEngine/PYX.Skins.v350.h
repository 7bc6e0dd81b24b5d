#pragma once
// The .ovk3 package, versions 3, 5 and 6 (docs/skins.md): header, seed,
// masked details block and the masked zlib content in which identical files
// are stored once; and the step that lifts skins from 350.0 to 350.1.
#include "version3/SkinEngine/PYX.Skins.h"

namespace v3 {

class TPYXSkinFileTableItem : public TObject {
    DECLARE_CLASS(TPYXSkinFileTableItem, TObject)
public:
    UnicodeString Name;
    Integer Offset = 0;
    Integer Size = 0;
    // Set only when writing.
    TPYXSkinFile* File = nullptr;
};

class TPYXSkinFileTable : public TNUXObjectList {
    DECLARE_CLASS(TPYXSkinFileTable, TNUXObjectList)
public:
    TPYXSkinFileTableItem* Add(const UnicodeString& AName, Integer AOffset, Integer ASize);
    // Ascending by size, each distinct content once from offset 0.
    void Build(const TPYXSkinFiles* AFiles);
    // Every item must lie within the ADataSize bytes after the table, and the
    // count fit the bytes left (EReadError).
    void Load(TStream* AStream);
    void Save(TStream* AStream) const;
    // After Load: every item within the data area of that size.
    bool FitsDataArea(Int64 ADataSize) const;

    TPYXSkinFileTableItem* GetItem(Integer AIndex) const
    {
        return static_cast<TPYXSkinFileTableItem*>(Items(AIndex));
    }
};

class TPYXSkinFormatOVK3 : public TPYXSkinFormat {
    DECLARE_CLASS(TPYXSkinFormatOVK3, TPYXSkinFormat)
public:
    // The accepted lengths of the details block.
    static constexpr Integer MinDetailsSize = 1;
    static constexpr Integer MaxDetailsSize = 0x1FFFD;

    UnicodeString GetExt() const override { return u".ovk3"; }

    // The table and files of an unpacked content; the skin's other files stay.
    virtual void LoadContent(TStream* AStream, TPYXSkin* ASkin) const;
    // The content through a temporary file, packed into the stream.
    virtual void SavePackedContent(TStream* AStream, TPYXSkin* ASkin, Cardinal ASeed) const;
    virtual void SaveContent(TStream* AStream, TPYXSkin* ASkin) const;
    virtual void LoadPackedContent(TStream* AStream, TPYXSkin* ASkin, Cardinal ASeed) const;
    virtual TPYXSkinVersion ReadSkinVersion(TStream* AStream) const = 0;
};

class TPYXSkinFormatOVK3v3 : public TPYXSkinFormatOVK3 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v3, TPYXSkinFormatOVK3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVK3, 3); }
    void Load(TStream* AStream, TPYXSkin* ASkin) const override;
    void LoadDetails(TStream* AStream, TPYXSkinDetails* ADetails) const override;
    // 350.0; nothing is stored.
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override { return TPYXSkinVersion::Make(350, 0); }

    // A length outside 1…131069 raises "<class>.DetailsLoad fails"; a
    // preview that does not decode stays empty.
    virtual void LoadDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal ASeed) const;
    // The preview fitted into 120 x 90; texts too long for the block raise
    // "<class>.DetailsSave fails" before anything is written.
    virtual void SaveDetailsBlock(TStream* AStream, TPYXSkinDetails* ADetails, Cardinal ASeed) const;
};

class TPYXSkinFormatOVK3v5 : public TPYXSkinFormatOVK3v3 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v5, TPYXSkinFormatOVK3v3)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVK3, 5); }
};

class TPYXSkinFormatOVK3v6 : public TPYXSkinFormatOVK3v5 {
    DECLARE_CLASS(TPYXSkinFormatOVK3v6, TPYXSkinFormatOVK3v5)
public:
    TPYXSkinHeader Header() const override { return TPYXSkinHeader::Make(SkinPackageIDOVK3, 6); }
    TPYXSkinVersion ReadSkinVersion(TStream* AStream) const override;
    // A whole package, header included, at the stream's position.
    void Save(TStream* AStream, TPYXSkin* ASkin) const override;
};

// The seed of a package saved now: the ELF hash of the tick count's decimal
// text.
Cardinal PYXMakeSkinSeed();

// 350.0 to 350.1: hit-test masks, the playlist header and the context menu's
// texture in their 350.1 form.
class TPYXSkinFormatOVK3v5Converter : public TPYXSkinConverter {
    DECLARE_CLASS(TPYXSkinFormatOVK3v5Converter, TPYXSkinConverter)
public:
    using TPYXSkinConverter::TPYXSkinConverter;
    static constexpr TPYXSkinVersion SourceVersion() { return TPYXSkinVersion::Make(350, 0); }
    static constexpr TPYXSkinVersion TargetVersion() { return TPYXSkinVersion::Make(350, 1); }

    void Convert() override;

protected:
    virtual void ConvertSchema();
    virtual void ConvertMenu(TNUXXMLNode* AMenu);
    virtual void ConvertForm(const UnicodeString& AName);
    virtual void ConvertNode(TNUXXMLNode* ANode);
    virtual void ConvertControl(TNUXXMLNode* AControl);
    virtual void ConvertTexture(TNUXXMLNode* AProperty);
    virtual void ConvertPlaylist(TNUXXMLNode* AControl);

    std::unique_ptr<TNUXXMLDocument> FSchema;
};

extern const TUnit PYXSkinsV350Unit;

} // namespace v3
