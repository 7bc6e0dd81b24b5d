#pragma once
// AIFF and AIFF-C files: the chunks of the FORM, the stream parameters of
// "COMM" and an ID3v2 tag in an "ID3 " chunk.
#include "version3/NUX/NUX.Classes.h"
#include "version3/Services/Tags/QEM.Tags.ID3v2.h"

namespace v3 {

class TAIFFChunk : public TObject {
    DECLARE_CLASS(TAIFFChunk, TObject)
public:
    TAIFFChunk() = default;
    TAIFFChunk(const AnsiString& AID, Cardinal ASize, Int64 APosition) : ID(AID), Size(ASize), Position(APosition) {}

    // The header at the stream's position; False on a short read.
    bool Read(TStream* AStream);
    // The 8 header bytes; EInvalidOperation for an odd size.
    AnsiString Header() const;

    Int64 DataPosition() const { return Position + 8; }
    Int64 EndPosition() const { return Position + Size + 8; }
    Int64 TotalSize() const { return Int64(Size) + 8; }
    UnicodeString ToString() const override { return Utf8ToString(ID); }

    AnsiString ID;
    Cardinal Size = 0; // raised by one when odd
    Int64 Position = 0;
};

class TAIFFChunks : public TNUXObjectList {
    DECLARE_CLASS(TAIFFChunks, TNUXObjectList)
public:
    // The chunks of the FORM at the stream's start; False when it is no AIFF
    // or holds no chunk. A chunk that runs past the form ends the list.
    bool Read(TStream* AStream);
    TAIFFChunk* Add(TAIFFChunk* AChunk);
    TAIFFChunk* Find(std::string_view AID) const;
    Int64 CalculateSize() const;
    TAIFFChunk* GetItem(Integer AIndex) const { return static_cast<TAIFFChunk*>(TNUXObjectList::GetItem(AIndex)); }
};

class TQEMFileContainerAIFF : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMFileContainerAIFF, TQEMTagsContainer)
public:
    explicit TQEMFileContainerAIFF(const TQEMTagsContainerClass* AClass);
    bool Load(TStream* AStream) override;
    bool Save(TStream* AStream, TQEMFileEdits& AEdits) override;

    TQEMTagID3v2* ID3v2() const { return FID3v2; }

    static const TQEMTagsContainerClass ClassInfo;

private:
    TQEMTagID3v2* FID3v2;
};

extern const TUnit QEMFileFormatsAIFFUnit;

} // namespace v3
