/*
 * Moves bytes between memory blocks, file descriptors and other streams. The exact-count
 * transfers, and copying from one stream to another, are loops over the virtual Read and Write, so
 * a descendant supplies just those and Seek. Memory streams share a block, a size and a position;
 * the growing kind also tracks a capacity, and bytes between size and capacity have no defined
 * content until a write or resize covers them. Descriptor streams keep no position of their own
 * and rely on the kernel's file offset. File streams add opening, error texts and closing to that.
 */
#include "platform/classes/Stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/Files.h"

IMPLEMENT_CLASS(TStream)
IMPLEMENT_CLASS(TCustomMemoryStream)
IMPLEMENT_CLASS(TMemoryStream)
IMPLEMENT_CLASS(TBytesStream)
IMPLEMENT_CLASS(THandleStream)
IMPLEMENT_CLASS(TFileStream)

namespace {
// The largest transfer Linux does in one read or write call.
constexpr Int64 MaxTransfer = 0x7FFFF000;
// An upper bound: CopyFrom allocates less when the count is smaller.
constexpr Int64 CopyBufferSize = 0xF000;
// Must stay a power of two, because Reallocate rounds with a bit mask.
constexpr Int64 MemoryDelta = 0x2000;

UnicodeString SystemMessage(int error)
{
    // The GNU strerror_r returns the text's address, which need not be this buffer, so the result
    // is used and not the buffer.
    char buffer[256];
    return Utf8ToString(strerror_r(error, buffer, sizeof buffer));
}

// Fills the two %s of a file error message: the name, then the system's text.
UnicodeString FileErrorMessage(const char16_t* format, const UnicodeString& fileName, int error)
{
    UnicodeString message = format;
    size_t at = message.find(u"%s");
    message.replace(at, 2, fileName);
    // The search resumes behind the inserted name, so a "%s" inside a file name is not taken for
    // the second placeholder.
    message.replace(message.find(u"%s", at + fileName.size()), 2, SystemMessage(error));
    return message;
}
} // namespace

// TStream

Int64 TStream::GetSize()
{
    // The position must be taken before seeking to the end, or it could not be restored.
    Int64 position = Seek(0, soCurrent);
    Int64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, Int64 count)
{
    auto* p = static_cast<Byte*>(buffer);
    for (Int64 done = 0; done < count;) {
        Int64 n = Read(p + done, count - done);
        // Zero or less means no progress, and repeating could loop forever. Bytes already moved
        // stay moved when this raises.
        if (n <= 0)
            throw EReadError(SReadError);
        done += n;
    }
}

void TStream::WriteBuffer(const void* buffer, Int64 count)
{
    auto* p = static_cast<const Byte*>(buffer);
    for (Int64 done = 0; done < count;) {
        Int64 n = Write(p + done, count - done);
        if (n <= 0)
            throw EWriteError(SWriteError);
        done += n;
    }
}

Int64 TStream::CopyFrom(TStream* source, Int64 count)
{
    // Zero asks for the whole source, so an empty source ends at the check below with 0 copied. A
    // negative count also copies nothing.
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    if (count <= 0)
        return 0;
    // A memory source needs no buffer: its bytes go straight to Write.
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(source)) {
        Int64 position = memory->Position();
        // With size 10, position 4 and count 8, available is 6: those bytes are written and the
        // source moves to 10 before the shortfall raises. A position below 0 or past the end gives
        // 0.
        Int64 available = position >= 0 ? std::clamp<Int64>(memory->Size() - position, 0, count) : 0;
        if (available > 0) {
            WriteBuffer(static_cast<const Byte*>(memory->Memory()) + position, available);
            memory->SetPosition(position + available);
        }
        if (available < count)
            throw EReadError(SReadError);
        return count;
    }
    Int64 bufferSize = std::min(count, CopyBufferSize);
    auto buffer = std::make_unique<Byte[]>(size_t(bufferSize));
    for (Int64 left = count; left > 0;) {
        Int64 n = std::min(left, bufferSize);
        source->ReadBuffer(buffer.get(), n);
        WriteBuffer(buffer.get(), n);
        left -= n;
    }
    return count;
}

// TCustomMemoryStream

void TCustomMemoryStream::SetPointer(void* memory, Int64 size)
{
    // Just stores the address: a block held before is not freed here.
    FMemory = memory;
    FSize = size;
}

Int64 TCustomMemoryStream::Read(void* buffer, Int64 count)
{
    if (FPosition < 0 || count <= 0 || FPosition >= FSize)
        return 0;
    Int64 n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, static_cast<const Byte*>(FMemory) + FPosition, size_t(n));
    FPosition += n;
    return n;
}

Int64 TCustomMemoryStream::Seek(Int64 offset, TSeekOrigin origin)
{
    Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    // The position saturates instead of wrapping. A negative one is kept, and Read and Write then
    // move nothing.
    if (__builtin_add_overflow(base, offset, &FPosition))
        FPosition = offset < 0 ? INT64_MIN : INT64_MAX;
    return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* stream)
{
    stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const UnicodeString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

// TMemoryStream

TMemoryStream::~TMemoryStream()
{
    std::free(FMemory);
}

void TMemoryStream::Reallocate(Int64 capacity)
{
    // Rounded up to the step, except when trimming to the size exactly.
    if (capacity > 0 && capacity != FSize) {
        // Keeps the rounding sum below from overflowing.
        if (capacity > INT64_MAX - (MemoryDelta - 1))
            throw EOutOfMemory(SOutOfMemory);
        // For example, 8193 + 8191 = 16384, which the mask leaves at 16384; 8192 stays 8192.
        capacity = (capacity + MemoryDelta - 1) & ~(MemoryDelta - 1);
    }
    if (capacity == FCapacity)
        return;
    if (capacity == 0) {
        std::free(FMemory);
        FMemory = nullptr;
    } else {
        if (UInt64(capacity) > SIZE_MAX)
            throw EOutOfMemory(SOutOfMemory);
        // A failed realloc leaves the old block valid, so FMemory and FCapacity are changed only
        // after success.
        void* memory = std::realloc(FMemory, size_t(capacity));
        if (!memory)
            throw EOutOfMemory(SOutOfMemory);
        FMemory = memory;
    }
    FCapacity = capacity;
}

void TMemoryStream::SetCapacity(Int64 capacity)
{
    // A request at or below the size becomes the size itself, which Reallocate takes as an exact
    // trim.
    Reallocate(std::max(capacity, FSize));
}

void TMemoryStream::SetSize(Int64 newSize)
{
    if (newSize < 0)
        throw EArgumentOutOfRangeException(SArgumentOutOfRange);
    Int64 oldSize = FSize;
    // Runs while FSize is still the old size, so a failed allocation leaves the stream as it was.
    Reallocate(newSize);
    // Needed even when the capacity already sufficed, since the spare bytes may hold old data.
    if (newSize > oldSize)
        std::memset(static_cast<Byte*>(FMemory) + oldSize, 0, size_t(newSize - oldSize));
    FSize = newSize;
    if (FPosition > newSize)
        FPosition = newSize;
}

void TMemoryStream::SetSizeWritten(Int64 newSize)
{
    if (newSize < 0 || newSize > FCapacity)
        throw EArgumentOutOfRangeException(SArgumentOutOfRange);
    // Set before Reallocate, which skips rounding only when the capacity equals FSize.
    FSize = newSize;
    Reallocate(newSize); // the size exactly: no step added
    if (FPosition > newSize)
        FPosition = newSize;
}

Int64 TMemoryStream::Write(const void* buffer, Int64 count)
{
    Int64 end;
    if (FPosition < 0 || count <= 0 || __builtin_add_overflow(FPosition, count, &end))
        return 0;
    if (end > FSize) {
        // From a capacity of 65536, a write ending at 65537 asks for 81920, a quarter more and
        // already a multiple of the step.
        if (end > FCapacity)
            Reallocate(std::max(end, FCapacity + FCapacity / 4));
        // The position was moved past the end, so the gap is zeroed before it becomes part of the
        // content.
        if (FPosition > FSize)
            std::memset(static_cast<Byte*>(FMemory) + FSize, 0, size_t(FPosition - FSize));
        FSize = end;
    }
    std::memcpy(static_cast<Byte*>(FMemory) + FPosition, buffer, size_t(count));
    FPosition = end;
    return count;
}

void TMemoryStream::Clear()
{
    // The size goes to 0 first; Reallocate then frees the block.
    FSize = 0;
    FPosition = 0;
    Reallocate(0);
}

void TMemoryStream::LoadFromStream(TStream* stream)
{
    stream->SetPosition(0);
    Int64 count = stream->Size();
    // Allocates the whole size up front; a source reporting a negative size raises here.
    SetSize(count);
    FPosition = 0;
    stream->ReadBuffer(FMemory, count);
}

void TMemoryStream::LoadFromFile(const UnicodeString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file);
}

// TBytesStream

TBytesStream::TBytesStream(const TBytes& bytes)
{
    WriteBuffer(bytes.data(), Int64(bytes.size()));
    // Writing left the position at the end; reads are to start at the first byte.
    FPosition = 0;
}

TBytes TBytesStream::Bytes() const
{
    return TBytes(static_cast<const Byte*>(FMemory), size_t(FSize));
}

// THandleStream

Int64 THandleStream::Read(void* buffer, Int64 count)
{
    auto* p = static_cast<Byte*>(buffer);
    Int64 done = 0;
    while (done < count) {
        ssize_t n = ::read(FHandle, p + done, size_t(std::min(count - done, MaxTransfer)));
        // An interrupted call is repeated. End of file or another error ends the loop, so an error
        // shows only as a short count.
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    return done;
}

Int64 THandleStream::Write(const void* buffer, Int64 count)
{
    auto* p = static_cast<const Byte*>(buffer);
    Int64 done = 0;
    while (done < count) {
        ssize_t n = ::write(FHandle, p + done, size_t(std::min(count - done, MaxTransfer)));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    return done;
}

Int64 THandleStream::Seek(Int64 offset, TSeekOrigin origin)
{
    int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(FHandle, offset, whence);
}

Int64 THandleStream::GetSize()
{
    struct stat st;
    // Only regular files take their size from fstat; other descriptors fall back to seeking.
    if (::fstat(FHandle, &st) == 0 && S_ISREG(st.st_mode))
        return st.st_size;
    return TStream::GetSize();
}

void THandleStream::SetSize(Int64 newSize)
{
    if (::ftruncate(FHandle, newSize) != 0)
        RaiseLastOSError(errno);
    // ftruncate does not move the file offset, so it is moved separately.
    Seek(newSize, soBeginning);
}

// TFileStream

TFileStream::TFileStream(const UnicodeString& fileName, Word mode) : TFileStream(fileName, mode, 0666) {}

TFileStream::TFileStream(const UnicodeString& fileName, Word mode, Cardinal rights)
    : THandleStream(-1), FFileName(fileName)
{
    // Every bit of fmCreate must be set, so share flags may be added: 0xFF20 still creates, while
    // 0x0020 opens.
    const bool create = (mode & fmCreate) == fmCreate;
    FHandle = create ? FileCreate(fileName, rights) : FileOpen(fileName, mode);
    if (FHandle >= 0)
        return;
    // Saved at once, because building the message may change errno.
    const int error = errno;
    if (create)
        throw EFCreateError(FileErrorMessage(SFCreateErrorEx, fileName, error));
    throw EFOpenError(FileErrorMessage(SFOpenErrorEx, fileName, error));
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}
