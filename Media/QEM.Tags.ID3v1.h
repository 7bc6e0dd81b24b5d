#pragma once
// The 128-byte ID3v1 / ID3v1.1 tag at the end of a file and the Lyrics3
// version 2 block in front of it.
#include "Media/QEM.Core.h"

class TQEMTagID3v1 : public TQEMTag {
    DECLARE_CLASS(TQEMTagID3v1, TQEMTag)
public:
    TQEMTagID3v1();
    static std::unique_ptr<TQEMTagID3v1> CreateFromStream(TStream* AStream);
    void Read(TStream* AStream);
    // Cuts the old ID3v1 and Lyrics3 blocks off the stream's end and, unless
    // the tag is to be deleted or empty, appends a new ID3v1 block.
    void Write(TStream* AStream);
    static void DeleteFromStream(TStream* AStream);
    // The ID3v1 block and a Lyrics3 block in front of it that fits the stream
    // and begins where its size says.
    static Integer GetTagSize(TStream* AStream);
    bool IsEmpty() const override;

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagID3v1(); }
};

extern const TUnit QEMTagsID3v1Unit;
