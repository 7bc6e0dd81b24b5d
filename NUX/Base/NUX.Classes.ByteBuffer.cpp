/*
 * Keeps a heap block with a capacity and a count of used bytes at its front. Resizing replaces the
 * block, so pointers into the old one go stale. The removable variant consumes from the front and
 * shifts the rest down.
 */
#include "NUX/Base/NUX.Classes.ByteBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "NUX/Base/NUX.FastCode.h"

IMPLEMENT_CLASS(TNUXByteBuffer)
IMPLEMENT_CLASS(TNUXRemovableByteBuffer)

namespace {
Byte* Allocate(Integer size, bool zeroFill = true)
{
    if (size == 0)
        return nullptr;
    auto* data = static_cast<Byte*>(zeroFill ? std::calloc(size_t(size), 1) : std::malloc(size_t(size)));
    if (!data)
        throw EOutOfMemory(SOutOfMemory);
    return data;
}
} // namespace

TNUXByteBuffer::TNUXByteBuffer(Integer size)
{
    if (size < 0)
        throw EInvalidArgument(ClassName());
    FData = Allocate(size);
    FSize = size;
}

TNUXByteBuffer::~TNUXByteBuffer()
{
    std::free(FData);
}

void TNUXByteBuffer::SetSize(Integer value, bool zeroFill)
{
    if (value == FSize || value < 0)
        return;
    // Allocated before any field changes, so a thrown EOutOfMemory leaves the buffer intact.
    // Without zeroFill, bytes past FUsed are indeterminate.
    Byte* data = Allocate(value, zeroFill);
    FUsed = std::min(FUsed, value);
    FastMove(FData, data, FUsed);
    std::free(FData);
    FData = data;
    FSize = value;
}

void TNUXByteBuffer::SetUsed(Integer value)
{
    FUsed = std::clamp(value, 0, FSize);
}

void TNUXByteBuffer::Flush(bool zeroMem)
{
    if (zeroMem && FData)
        std::memset(FData, 0, size_t(FSize));
    FUsed = 0;
}

void TNUXRemovableByteBuffer::Remove(Integer size)
{
    size = std::min(size, Used());
    if (size <= 0)
        return;
    // With 10 bytes used and size 4, bytes 4 to 9 move to 0 to 5 and 6 stay used.
    FastMove(DataArr() + size, DataArr(), Used() - size);
    SetUsed(Used() - size);
}

Integer TNUXRemovableByteBuffer::MoveTo(void* data, Integer dataSize)
{
    // A negative dataSize gives 0, and a short buffer gives fewer bytes than asked.
    Integer count = std::clamp(dataSize, 0, Used());
    if (count > 0) {
        std::memcpy(data, DataArr(), size_t(count));
        Remove(count);
    }
    return count;
}
