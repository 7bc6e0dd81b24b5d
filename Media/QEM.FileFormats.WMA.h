#pragma once
// Windows Media Audio files (the Advanced Systems Format): stream values of
// the File and Stream Properties objects, the tag fields of the (Extended)
// Content Description objects, album art from 'WM/Picture' attributes (also
// in the Metadata Library of the Header Extension) and an ID3v2 tag kept in
// an 'ID3' attribute. Saving rebuilds the Header Object.
#include "Media/QEM.Tags.h"
#include "platform/rtl/Guid.h"

// The Header Object's own 30 bytes.
struct TWMAHeader {
    TGUID ID;
    Int64 Size = 0;
    Cardinal ObjectCount = 0;
    Byte Reserved2[2] = {};
    bool IsValid() const;
};

class TQEMTagWMA : public TQEMTag {
    DECLARE_CLASS(TQEMTagWMA, TQEMTag)
public:
    TQEMTagWMA();

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagWMA(); }
};

class TQEMTagsContainerWMA : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerWMA, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagWMA* Tag() const { return FTag; }
    Cardinal ByteRate() const { return FByteRate; }
    Cardinal MaxBitRate() const { return FMaxBitRate; }
    const UnicodeString& WMFSDKVersion() const { return FWMFSDKVERSION; }

    // What the parser found; the duration rules use them.
    void SetStreamValues(Cardinal AByteRate, Cardinal AMaxBitRate) { FByteRate = AByteRate, FMaxBitRate = AMaxBitRate; }
    void SetWMFSDKVersion(const UnicodeString& AValue) { FWMFSDKVERSION = AValue; }

protected:
    explicit TQEMTagsContainerWMA(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    // From the encoder version and the bit rates.
    void EstimateDuration();

    TQEMTagWMA* FTag;
    Cardinal FByteRate = 0;
    Cardinal FMaxBitRate = 0;
    UnicodeString FWMFSDKVERSION;
};

// UTF-16 text of a 16-bit length field: at most 32,766 characters and the
// NUL, never cut between the halves of a surrogate pair.
UnicodeString WMAFitString(std::u16string_view AValue);

extern const TUnit QEMFileFormatsWMAUnit;
