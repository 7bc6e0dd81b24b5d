#pragma once
// AIFF and AIFF-C files: an IFF "FORM" of big-endian chunks, the stream
// parameters in "COMM" and an ID3v2 tag in an "ID3 " chunk.
#include "Media/QEM.Tags.ID3v2.h"

class TAIFFChunk : public TObject {
    DECLARE_CLASS(TAIFFChunk, TObject)
public:
    Cardinal ID = 0;          // the four characters in file order
    Integer ContentSize = 0;  // even: an odd size counts its pad byte
    Int64 Position = 0;

    Int64 ContentPosition() const { return Position + 8; }
    Int64 EndPosition() const { return Position + Size(); }
    Int64 Size() const { return Int64(ContentSize) + 8; }
    void Read(TStream* AStream);
    std::string HeaderBytes() const;
    UnicodeString ToString() const override;
};

// Identifiers as numbers, the bytes in file order.
constexpr Cardinal AIFFChunkID(const char* AID)
{
    return Cardinal(Byte(AID[0])) | Cardinal(Byte(AID[1])) << 8 | Cardinal(Byte(AID[2])) << 16 |
           Cardinal(Byte(AID[3])) << 24;
}

class TAIFFChunks {
public:
    TAIFFChunk* Add();
    Int64 CalculateSize() const;
    bool Find(Cardinal AID, TAIFFChunk*& AChunk) const;
    // Chunk headers within ASize bytes; a chunk that reaches past them ends
    // the list and is dropped.
    void Read(TStream* AStream, Int64 ASize);
    void Remove(TAIFFChunk* AChunk);
    Integer Count() const { return static_cast<Integer>(FItems.size()); }
    TAIFFChunk* Items(Integer AIndex) const { return FItems[AIndex].get(); }

private:
    std::vector<std::unique_ptr<TAIFFChunk, void (*)(TAIFFChunk*)>> FItems;
};

// The 80-bit IEEE 754 extended number of "COMM", rounded half to even; 0
// for values outside 1..4294967295 (infinite and NaN included).
Cardinal AIFFSampleRate(const Byte* AExtended);

class TQEMFileContainerAIFF : public TQEMTagsContainer {
    DECLARE_CLASS(TQEMFileContainerAIFF, TQEMTagsContainer)
public:
    static const TQEMTagsContainerClass ContainerClass;
    TQEMTagID3v2* ID3v2() const { return FID3v2; }

protected:
    explicit TQEMFileContainerAIFF(const TQEMTagsContainerClass* AClass);
    bool DoLoad(TStream* AStream) override;
    bool DoSave(TStream* AStream, TQEMFileEdits& AEdits) override;

private:
    TQEMTagID3v2* FID3v2;
};

extern const TUnit QEMFileFormatsAIFFUnit;
