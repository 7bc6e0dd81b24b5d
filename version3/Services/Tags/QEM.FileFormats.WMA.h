#pragma once
// Windows Media Audio files: the metadata in the objects of the ASF header
// at the start of the file, read by walking the header and written by
// building a new header in place of the old one.
#include <string_view>

#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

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
    explicit TQEMTagsContainerWMA(const TQEMTagsContainerClass* AClass);
    bool Load(TStream* AStream) override;
    // EInvalidOperation for a header that states more bytes than the file
    // has, whose objects do not fill it, or whose values do not fit.
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

    TQEMTagWMA* Tag() const { return FTag; }

    Cardinal MaxBitrate = 0;            // bits per second
    Cardinal AverageBytesPerSecond = 0; // of the audio stream
    UnicodeString SDKVersion;           // WMFSDKVersion
    Int64 PlayDuration = 0;             // ms, less the preroll

    static const TQEMTagsContainerClass ClassInfo;

private:
    void CalculateDuration();

    TQEMTagWMA* FTag;
};

// The walk over the header: reads the 30-byte Header Object and hands the
// rest to the worker.
class TQEMTagWMACustomHelper {
public:
    TQEMTagWMACustomHelper(TStream* AStream, TQEMTagsContainerWMA* AContainer)
        : FStream(AStream), FContainer(AContainer)
    {
    }
    virtual ~TQEMTagWMACustomHelper() = default;

    // False, doing nothing, when the stream does not start with a Header
    // Object of a positive size.
    bool Execute();

protected:
    virtual void DoExecute() = 0;

    TStream* FStream;
    TQEMTagsContainerWMA* FContainer;
    AnsiString FHeader; // the 30 bytes as read
    UInt64 FHeaderSize = 0;
    Cardinal FObjectCount = 0;
};

extern const TUnit QEMFileFormatsWMAUnit;

} // namespace v3
