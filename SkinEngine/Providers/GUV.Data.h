#pragma once
// Blocks of interleaved 32-bit float samples with a cheap removal of frames
// from the front, and the raw byte buffer that carries such samples.
#include "NUX/Base/NUX.Classes.ByteBuffer.h"

inline constexpr const char16_t* SGUVSamplesAssign = u"TGUVSamples.Assign";
inline constexpr const char16_t* SGUVSamplesLoadFrom = u"TGUVSamples.LoadFrom";

// Raw interleaved float samples as bytes.
class TGUVBuffer : public TNUXRemovableByteBuffer {
    DECLARE_CLASS(TGUVBuffer, TNUXRemovableByteBuffer)
public:
    using TNUXRemovableByteBuffer::TNUXRemovableByteBuffer;
};

// Frames of one sample per channel. The allocation holds capacity plus half
// the capacity in frames: removal from the front moves the data pointer
// until that slack is used up, and only then copies the held frames down.
class TGUVSamples : public TObject {
    DECLARE_CLASS(TGUVSamples, TObject)
public:
    // Channels are kept within 1..8; a negative capacity counts as 0. A failed
    // allocation raises EAbort.
    explicit TGUVSamples(Integer AChannels, Integer ASamples = 4096);
    ~TGUVSamples() override;

    // Same channels and capacity, else Exception "TGUVSamples.Assign".
    void Assign(TGUVSamples* AData);
    void Flush(bool AClearBuffers);
    // As many whole frames as fit; the buffer keeps what is not taken.
    void LoadFrom(TGUVBuffer* AData);
    // Moves as many frames as fit from the front of AData; other channel
    // counts raise Exception "TGUVSamples.LoadFrom".
    void LoadFrom(TGUVSamples* AData);
    // Appends up to ANumSamples frames; ANumSamples becomes the count taken.
    void LoadFrom(const Single* AData, Integer& ANumSamples);
    void Remove(Integer ACount);
    // Samples of frames AOffset..Used-1 times the factor; nothing for a
    // factor of 1 within 0.0001.
    void Scale(Integer AOffset, Single AScaleFactor);

    Integer BlockSizeInBytes() const { return FBlockSizeInBytes; }
    Integer Channels() const { return FChannels; }
    Single* Data() const { return FData; }
    // Frame i, sample c is Data()[i * Channels() + c].
    Integer Size() const { return FSize; }
    Integer Used() const { return FUsed; }
    Integer Unused() const { return FSize - FUsed; }
    Integer UsedInBytes() const { return FUsed * FBlockSizeInBytes; }
    // Frames consumed at the front since the last compaction.
    Integer Overhead() const { return FOverhead; }
    Single* DataBase() const { return FDataBase; }

private:
    // Appends ACount frames.
    void Append(const Single* AFrames, Integer ACount);

    Integer FChannels;
    Integer FBlockSizeInBytes;
    Integer FSize;
    Integer FUsed = 0;
    Single* FDataBase = nullptr;
    Single* FData = nullptr;
    Integer FOverhead = 0;
    Integer FOverheadSamples;
    Integer FAllocationSize = 0;
};
