#pragma once
// ID3v2.2, 2.3 and 2.4 tags read into a tag record; ID3v2.3 tags written.
#include "Media/QEM.Tags.h"

class TQEMTagID3v2 : public TQEMTag {
    DECLARE_CLASS(TQEMTagID3v2, TQEMTag)
public:
    TQEMTagID3v2();
    static std::unique_ptr<TQEMTagID3v2> CreateFromStream(TStream* AStream);
    void Read(TStream* AStream, Int64 AOffset = 0);
    // The whole tag size, header included; 0 without "ID3". The position stays.
    static Integer GetTagSize(TStream* AStream, Int64 APosition);
    static void Skip(TStream* AStream, Int64 APosition);
    // The whole tag at the stream's position.
    void Build(TStream* ATargetStream, Integer APrevTagSize, bool AGeneratePadding);
    // The tag as it replaces a previous one of APrevTagSize bytes.
    std::string BuildBytes(Integer APrevTagSize, bool AGeneratePadding);
    // What saving changes at the start of a file: False when nothing.
    bool GetEdit(TStream* AStream, TQEMFileEdit& AEdit);

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagID3v2(); }
};

class TID3v2Encoding {
public:
    enum TOption { oIncludeID, oIncludeBOM };
    using TOptions = TSet<TOption>;
    TID3v2Encoding() = delete;
    static UnicodeString Decode(std::string_view S, bool AValidateValue);
    static std::string Encode(std::u16string_view AString, TOptions AOptions);
};

// Identifiers as numbers: the bytes in file order, little-endian.
constexpr Integer ID3v2FrameID(const char* AId)
{
    Cardinal v = 0;
    for (int i = 0; i < 4 && AId[i]; ++i)
        v |= static_cast<Cardinal>(static_cast<unsigned char>(AId[i])) << (8 * i);
    return static_cast<Integer>(v);
}

class TQEMTagID3v2Reader : public TQEMTagMappedReader {
    DECLARE_CLASS(TQEMTagID3v2Reader, TQEMTagMappedReader)
public:
    TQEMTagID3v2Reader(TQEMTag* ATag, TStream* AStream);
    void AfterConstruction() override;
    void Read();
    using TQEMTagMappedReader::SetFieldValue;
    void SetFieldValue(Integer AFieldID, const std::string& AValue) override;
    Byte Version() const { return FVersion; }

protected:
    UnicodeString DecodeValue(const std::string& AValue, const TQEMFieldMapItem& AMapItem) override;
    UnicodeString DecodeMultipleValues(const UnicodeString& AValue) override;
    std::string FieldIDToName(Integer AFieldID) override;

private:
    void SetAlbumArtField(std::string_view AData, Integer AFrameID);
    void SetFieldValuePair(Integer AFieldID, const std::string& AValue, const UnicodeString& ADecoded);

    Byte FVersion = 0;
};

// The identifiers the reader knows (three or four letters).
bool ID3v2IsKnownFrameID(std::string_view AId);

extern const TUnit QEMTagsID3v2Unit;
