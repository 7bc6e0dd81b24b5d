#pragma once
// The frame-based ID3v2 tag at the start of an audio file: versions 2.2,
// 2.3 and 2.4 read, version 2.3 written; and its text encodings.
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

// The ID3v2 text encodings: the first byte of a frame's data names one.
class TID3v2Encoding {
public:
    TID3v2Encoding() = delete;
    // Trimmed; ACutAtControl also cuts at the first control character other
    // than TAB, LF and CR (so only the first of zero-separated values stays).
    static UnicodeString Decode(std::string_view AData, bool ACutAtControl);
    // Encoding 1: FF FE and the UTF-16LE text, no terminator.
    static AnsiString Encode(std::u16string_view AText);
};

class TQEMTagID3v2 : public TQEMTag {
    DECLARE_CLASS(TQEMTagID3v2, TQEMTag)
public:
    TQEMTagID3v2();
    explicit TQEMTagID3v2(TStream* AStream);

    // The tag whose header is at AOffset; none when it is damaged.
    void Read(TStream* AStream, Int64 AOffset);
    // Puts the new tag in place of the one at the stream's start (removes it
    // when Deleted). EInvalidOperation when the old header states more bytes
    // than the stream has.
    void Write(TStream* AStream, TQEMFileEdits& AEdits) const;
    // The whole tag. Padded, it takes at least 4096 bytes, or the old tag's
    // size when that is below 102400 and large enough. EInvalidOperation for
    // a tag too large for its header (256 MiB).
    AnsiString Build(Int64 AOldSize, bool APadded) const;

    // For 10 bytes starting with "ID3": the stated size plus the header; else 0.
    static Integer GetTagSize(std::string_view AHeader);

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagID3v2(); }

private:
    friend class TID3v2TagsReader;
};

extern const TUnit QEMTagsID3v2Unit;

} // namespace v3
