#pragma once
// The 128-byte ID3v1 tag at the end of an audio file, with the Lyrics3
// version 2 block that may stand in front of it (read, never written).
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

class TQEMTagID3v1 : public TQEMTag {
    DECLARE_CLASS(TQEMTagID3v1, TQEMTag)
public:
    TQEMTagID3v1();
    explicit TQEMTagID3v1(TStream* AStream);

    void Read(TStream* AStream);
    // Replaces the tag and its Lyrics3 block found in the stream's current
    // bytes by the new 128 bytes, or removes both when Deleted.
    void Write(TStream* AStream, TQEMFileEdits& AEdits) const;
    // The 128 bytes of the tag.
    AnsiString Build() const;

    // The bytes at the stream's end that the tag and a Lyrics3 block in
    // front of it take; a Lyrics3 size counts only when the block it names
    // starts with "LYRICSBEGIN" and fits before the tag.
    static Integer DetectSize(TStream* AStream);

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagID3v1(); }

private:
    void ReadLyrics3(TStream* AStream, Int64 AStart, Integer ASize);
};

extern const TUnit QEMTagsID3v1Unit;

} // namespace v3
