#pragma once
// The APEv2 tag at the end of a file, in front of an ID3v1 block (with its
// Lyrics3 block): items of value size, flags, a key ending in a zero byte and
// the value, closed by a 32-byte "APETAGEX" footer.
#include <string>

#include "Common/Common.FileEdits.h"
#include "version3/Services/Tags/QEM.Core.h"

namespace v3 {

// The footer that ends where the ID3v1 block begins.
struct TQEMTagAPEv2Footer {
    Int64 End = 0;      // the footer's end: the stream size less the ID3v1 block
    Cardinal Size = 0;  // items and footer
    Cardinal Count = 0; // items
    std::string FlagsAndReserved = std::string(12, '\0'); // kept by the writer
    bool Found = false; // "APETAGEX" stands there

    // A size the bytes in front of the footer's end can hold.
    bool Fits() const { return Found && Size >= 32 && Size <= End; }
    Int64 Start() const { return End - Size; }
};

class TQEMTagAPEv2 : public TQEMTag {
    DECLARE_CLASS(TQEMTagAPEv2, TQEMTag)
public:
    TQEMTagAPEv2();
    explicit TQEMTagAPEv2(TStream* AStream) : TQEMTagAPEv2() { Read(AStream); }

    // An item that runs past the tag raises EReadError; a missing or damaged
    // footer leaves the tag empty.
    void Read(TStream* AStream);
    // Adds the edit that puts this tag (or, when Deleted, nothing) where the
    // old one stood, in front of the ID3v1 block; none when nothing changes.
    // EInvalidOperation when the old footer states a tag larger than the
    // bytes in front of it, so that no audio is cut.
    void Write(TStream* AStream, TQEMFileEdits& AEdits) const;
    // The items and the footer as written; the footer's flags and reserved
    // bytes from AOld.
    std::string Build(const TQEMTagAPEv2Footer& AOld) const;

    static TQEMTagAPEv2Footer ReadFooter(TStream* AStream);

protected:
    TKUBCustomFileInfo* CreateNew() const override { return new TQEMTagAPEv2(); }

private:
    void ReadItem(std::string_view AKey, std::string_view AValue);
};

// Registers the tag name "APE".
extern const TUnit QEMTagsAPEv2Unit;

} // namespace v3
