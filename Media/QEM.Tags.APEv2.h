#pragma once
// APE tags version 2 at the end of a file: items of value size, flags, a
// NUL-terminated key and the value, closed by a 32-byte "APETAGEX" footer, in
// front of an ID3v1 block and a Lyrics3 block when they are present.
#include "Media/QEM.Tags.h"

// The footer as found in front of the ID3v1 and Lyrics3 blocks.
struct TQEMTagAPEv2Footer {
    Cardinal Version = 0;
    Cardinal Size = 0; // items and footer
    Cardinal Count = 0;
    Cardinal Flags = 0;
    std::string Reserved = std::string(8, '\0');
    Integer ID3v1Size = 0;
    Int64 StreamSize = 0;
    bool HasHeader = false; // a header stands in front of the items
    bool Exists() const { return Size > 0; }
    // Where the items begin, and where the tag (its header included) begins.
    Int64 ItemsStart() const { return StreamSize - ID3v1Size - Size; }
    Int64 TagStart() const { return ItemsStart() - (HasHeader ? 32 : 0); }
};

class TQEMTagAPEv2 : public TQEMTag {
    DECLARE_CLASS(TQEMTagAPEv2, TQEMTag)
public:
    TQEMTagAPEv2();
    static std::unique_ptr<TQEMTagAPEv2> CreateFromStream(TStream* AStream);
    void Read(TStream* AStream);
    void Write(TStream* AStream);
    static void DeleteFromStream(TStream* AStream);
    // The footer's size field; 0 when there is no valid footer.
    static Integer GetTagSize(TStream* AStream);
    // A footer counts only when 32 <= its size <= the bytes in front of it
    // and its items can fit.
    static bool ReadFooter(TStream* AStream, TQEMTagAPEv2Footer& AFooter);

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagAPEv2(); }
};

class TQEMTagAPEv2Filer : public TQEMTagMappedFiler {
    DECLARE_CLASS(TQEMTagAPEv2Filer, TQEMTagMappedFiler)
public:
    using TQEMTagMappedFiler::TQEMTagMappedFiler;
    void AfterConstruction() override;

protected:
    UnicodeString DecodeMultipleValues(const UnicodeString& AValue) override;
    UnicodeString EncodeMultipleValues(const UnicodeString& AValue) override;
};

class TQEMTagAPEv2Reader : public TQEMTagAPEv2Filer {
    DECLARE_CLASS(TQEMTagAPEv2Reader, TQEMTagAPEv2Filer)
public:
    using TQEMTagAPEv2Filer::TQEMTagAPEv2Filer;
    void Read();
};

class TQEMTagAPEv2Writer : public TQEMTagAPEv2Filer {
    DECLARE_CLASS(TQEMTagAPEv2Writer, TQEMTagAPEv2Filer)
public:
    using TQEMTagAPEv2Filer::TQEMTagAPEv2Filer;
    void Write();
    // The items of the record; the number written.
    Cardinal WriteFields(TStream* AStream);
};

extern const TUnit QEMTagsAPEv2Unit;
