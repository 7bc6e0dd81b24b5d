/*
 * Holds a run of interleaved float frames that is filled at the back and drained from the front.
 * The LoadFrom overloads clip the request to Unused() and hand the copy to Append, while Remove
 * shrinks the run and slides FData through the slack. FData marks the first held frame; FDataBase
 * stays fixed, for compaction and for the release of the memory. Nothing here locks, so threads
 * that share an object need a lock of their own.
 */
#include "SkinEngine/Providers/GUV.Data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "Media/KUB.AudioTypes.h"

IMPLEMENT_CLASS(TGUVBuffer)
IMPLEMENT_CLASS(TGUVSamples)

TGUVSamples::TGUVSamples(Integer AChannels, Integer ASamples)
    : FChannels(std::clamp(AChannels, 1, 8)),
      FBlockSizeInBytes(FChannels * Integer(sizeof(Single))),
      FSize(std::max(ASamples, 0)),
      FOverheadSamples(FSize / 2)
{
    // Computed in 64 bits so that the product cannot overflow before the check. The default 4096
    // stereo frames take (4096 + 2048) * 8 = 49152 bytes.
    const Int64 bytes = (Int64(FSize) + FOverheadSamples) * FBlockSizeInBytes;
    if (bytes > INT_MAX)
        throw EAbort(u"Operation aborted");
    FAllocationSize = Integer(bytes);
    FDataBase = static_cast<Single*>(AllocSampleBuffer(FAllocationSize));
    FData = FDataBase;
}

TGUVSamples::~TGUVSamples()
{
    void* p = FDataBase;
    FreeSampleBuffer(FAllocationSize, p);
}

void TGUVSamples::Assign(TGUVSamples* AData)
{
    if (AData->FChannels != FChannels || AData->FSize != FSize)
        throw Exception(SGUVSamplesAssign);
    FData = FDataBase;
    FOverhead = 0;
    std::memmove(FData, AData->FData, size_t(AData->UsedInBytes()));
    FUsed = AData->FUsed;
}

void TGUVSamples::Flush(bool AClearBuffers)
{
    FUsed = 0;
    if (AClearBuffers)
        std::memset(FData, 0, size_t(FSize) * size_t(FBlockSizeInBytes));
}

void TGUVSamples::Append(const Single* AFrames, Integer ACount)
{
    // Does not check the room: the caller must keep ACount within Unused(). A full capacity fits
    // behind FData because FOverhead stays below the slack.
    std::memmove(FData + size_t(FUsed) * size_t(FChannels), AFrames, size_t(ACount) * size_t(FBlockSizeInBytes));
    FUsed += ACount;
}

void TGUVSamples::LoadFrom(TGUVBuffer* AData)
{
    // The division drops a partial frame: 20 bytes of stereo give 2 frames of 8 bytes, and the
    // last 4 bytes stay in the buffer.
    const Integer frames = std::min(Unused(), AData->Used() / FBlockSizeInBytes);
    if (frames <= 0)
        return;
    Append(reinterpret_cast<const Single*>(AData->Data()), frames);
    AData->Remove(frames * FBlockSizeInBytes);
}

void TGUVSamples::LoadFrom(TGUVSamples* AData)
{
    if (AData->FChannels != FChannels)
        throw Exception(SGUVSamplesLoadFrom);
    const Integer frames = std::min(Unused(), AData->FUsed);
    if (frames <= 0)
        return;
    Append(AData->FData, frames);
    AData->Remove(frames);
}

void TGUVSamples::LoadFrom(const Single* AData, Integer& ANumSamples)
{
    ANumSamples = std::clamp(ANumSamples, 0, Unused());
    if (ANumSamples > 0)
        Append(AData, ANumSamples);
}

void TGUVSamples::Remove(Integer ACount)
{
    ACount = std::min(ACount, FUsed);
    if (ACount <= 0)
        return;
    FUsed -= ACount;
    // An emptied run leaves FData and FOverhead as they are; there is nothing to copy down.
    if (FUsed == 0)
        return;
    FOverhead += ACount;
    // With capacity 4096 the slack is 2048: a first removal of 1024 frames moves the pointer, a
    // second reaches 2048 and copies the rest to the base.
    if (FOverhead < FOverheadSamples) {
        FData += size_t(ACount) * size_t(FChannels);
        return;
    }
    std::memmove(FDataBase, FData + size_t(ACount) * size_t(FChannels), size_t(UsedInBytes()));
    FData = FDataBase;
    FOverhead = 0;
}

void TGUVSamples::Scale(Integer AOffset, Single AScaleFactor)
{
    if (std::fabs(AScaleFactor - 1.0f) <= 0.0001f)
        return;
    AOffset = std::max(AOffset, 0);
    for (Single* p = FData + size_t(AOffset) * size_t(FChannels); p < FData + size_t(FUsed) * size_t(FChannels); ++p)
        *p *= AScaleFactor;
}
