#pragma once
// Growable byte arrays with a used count; the removable kind drops consumed
// bytes from its front.
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/System.h"

// An argument outside the domain of an operation.
DECLARE_EXCEPTION(EInvalidArgument, EMathError);

class TNUXByteBuffer : public TObject {
    DECLARE_CLASS(TNUXByteBuffer, TObject)
public:
    // Zero-filled; a negative size raises EInvalidArgument with the class name.
    explicit TNUXByteBuffer(Integer size = 0);
    ~TNUXByteBuffer() override;

    void* Data() const { return FData; }
    Byte* DataArr() const { return FData; }
    Integer Size() const { return FSize; }
    // Negative sizes are ignored. New memory keeps the used bytes that fit;
    // the rest is zero-filled, or left as it comes with `zeroFill` false
    // (for a buffer that reads only the bytes it was given).
    void SetSize(Integer value, bool zeroFill = true);
    Integer Used() const { return FUsed; }
    // Clamped to 0..Size.
    void SetUsed(Integer value);
    Integer Unused() const { return FSize - FUsed; }
    void Flush(bool zeroMem = false);

private:
    Byte* FData = nullptr;
    Integer FSize = 0;
    Integer FUsed = 0;
};

class TNUXRemovableByteBuffer : public TNUXByteBuffer {
    DECLARE_CLASS(TNUXRemovableByteBuffer, TNUXByteBuffer)
public:
    using TNUXByteBuffer::TNUXByteBuffer;

    // Drops up to `size` used bytes from the front.
    void Remove(Integer size);
    // Copies up to `dataSize` used bytes from the front to `data`, drops them
    // and answers their count.
    Integer MoveTo(void* data, Integer dataSize);
};
