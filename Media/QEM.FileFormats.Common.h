#pragma once
// Lossless formats whose files carry ID3v1, ID3v2 and APEv2 tags around a
// header of their own: the common container and the Monkey's Audio,
// OptimFROG and True Audio headers.
#include "Media/QEM.Tags.APEv2.h"
#include "Media/QEM.Tags.ID3v1.h"
#include "Media/QEM.Tags.ID3v2.h"

// The edit that rewrites the end of a file: the APEv2 tag in front of the
// ID3v1 block, which stays as it is when AID3v1 is nil.
TQEMFileEdit QEMTailEdit(TStream* AStream, TQEMTagAPEv2* AAPE, TQEMTagID3v1* AID3v1);

class TQEMTagsContainerCommon : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMTagsContainerCommon, TQEMTagsContainer)
public:
    TQEMTagID3v1* ID3v1() const { return FID3v1; }
    TQEMTagID3v2* ID3v2() const { return FID3v2; }
    TQEMTagAPEv2* APE() const { return FAPE; }

protected:
    explicit TQEMTagsContainerCommon(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;
    // At the end of any ID3v2 tag; whether the file is of the format.
    virtual bool ReadStreamInfo(TStream* AStream) = 0;

    TQEMTagID3v1* FID3v1;
    TQEMTagID3v2* FID3v2;
    TQEMTagAPEv2* FAPE;
};

#define QEM_COMMON_CONTAINER(Name)                                                          \
    class Name : public TQEMTagsContainerCommon {                                           \
        DECLARE_CLASS(Name, TQEMTagsContainerCommon)                                        \
    public:                                                                                 \
        static const TQEMTagsContainerClass ContainerClass;                                 \
        explicit Name(const TQEMTagsContainerClass* AClass) : TQEMTagsContainerCommon(AClass) {} \
                                                                                            \
    protected:                                                                              \
        bool ReadStreamInfo(TStream* AStream) override;                                     \
    };

QEM_COMMON_CONTAINER(TQEMTagsContainerAPE)
QEM_COMMON_CONTAINER(TQEMTagsContainerOptimFROG)
QEM_COMMON_CONTAINER(TQEMTagsContainerTTA)
#undef QEM_COMMON_CONTAINER

// One unit a format, so that each registers in its place of the program's list.
extern const TUnit QEMFileFormatsAPEUnit;
extern const TUnit QEMFileFormatsOptimFROGUnit;
extern const TUnit QEMFileFormatsTTAUnit;
