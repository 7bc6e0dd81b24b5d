// The file streams of NUX.Utils.FileSystem.h.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"

IMPLEMENT_CLASS(TNUXFileStream)
IMPLEMENT_CLASS(TNUXCustomBufferedFileStream)
IMPLEMENT_CLASS(TNUXBufferedFileStream)
IMPLEMENT_CLASS(TNUXClippedFileStream)
IMPLEMENT_CLASS(TNUXTemporaryFileStream)

namespace {

// The largest transfer Linux does in one call.
constexpr Int64 MaxTransfer = 0x7FFFF000;
constexpr Integer MinWindowSize = 1024;
// Tags, headers and small files need no more than this from one place.
constexpr Integer FirstFillSize = 16 * 1024;

UnicodeString SystemMessage(int error)
{
    char buffer[256];
    return Utf8ToString(strerror_r(error, buffer, sizeof buffer));
}

// Positioned transfers leave the handle's own offset alone and need no seek;
// they repeat after interruptions and partial transfers, and stop at the end
// or at an error (a FIFO, which cannot seek, gives 0 at once).
Int64 ReadAt(THandle handle, void* buffer, Int64 count, Int64 offset)
{
    auto* p = static_cast<Byte*>(buffer);
    Int64 done = 0;
    while (done < count) {
        ssize_t n = ::pread(handle, p + done, size_t(std::min(count - done, MaxTransfer)), offset + done);
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    return done;
}

Int64 WriteAt(THandle handle, const void* buffer, Int64 count, Int64 offset)
{
    auto* p = static_cast<const Byte*>(buffer);
    Int64 done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(handle, p + done, size_t(std::min(count - done, MaxTransfer)), offset + done);
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    return done;
}

// The size of a regular file; 0 for anything else.
Int64 FileSizeOf(THandle handle)
{
    struct stat st;
    return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode) ? Int64(st.st_size) : 0;
}

Int64 SaturatingAdd(Int64 base, Int64 offset)
{
    Int64 result;
    if (__builtin_add_overflow(base, offset, &result))
        return offset < 0 ? INT64_MIN : INT64_MAX;
    return result;
}

} // namespace

THandle WideFileOpen(const UnicodeString& fileName, Word mode, Cardinal rights)
{
    if ((mode & fmCreate) == fmCreate)
        return FileCreate(fileName, rights ? rights & 07777 : 0666);
    return FileOpen(fileName, mode);
}

// TNUXFileStream

TNUXFileStream::TOpened TNUXFileStream::Open(const UnicodeString& fileName, Word mode, Cardinal rights)
{
    THandle handle = WideFileOpen(fileName, mode, rights);
    return {handle, handle < 0 ? errno : 0};
}

TNUXFileStream::TNUXFileStream(const UnicodeString& fileName, TOpened opened)
    : THandleStream(opened.Handle), FFileName(fileName)
{
    if (FHandle < 0) {
        EFOpenError error(Format(SFOpenErrorEx, {FFileName, SystemMessage(opened.Error)}));
        errno = opened.Error; // the caller's last error
        throw error;
    }
}

TNUXFileStream::TNUXFileStream(THandle handle) : TNUXFileStream(UnicodeString(), TOpened{handle, errno}) {}

TNUXFileStream::TNUXFileStream(const UnicodeString& fileName, Word mode, Cardinal rights)
    : TNUXFileStream(fileName, Open(fileName, mode, rights))
{
}

TNUXFileStream::~TNUXFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// TNUXCustomBufferedFileStream

TNUXCustomBufferedFileStream::TNUXCustomBufferedFileStream(const UnicodeString& fileName, Word mode)
    : TNUXFileStream(fileName, mode)
{
}

Int64 TNUXCustomBufferedFileStream::Read(void*, Int64) { throw ENotSupportedException(ClassName()); }

Int64 TNUXCustomBufferedFileStream::Write(const void*, Int64) { throw ENotSupportedException(ClassName()); }

Int64 TNUXCustomBufferedFileStream::NativeSize()
{
    if (FNativeSize < 0)
        FNativeSize = FileSizeOf(FHandle);
    return FNativeSize;
}

Int64 TNUXCustomBufferedFileStream::GetSize() { return NativeSize(); }

Int64 TNUXCustomBufferedFileStream::Seek(Int64 offset, TSeekOrigin origin)
{
    Int64 size = GetSize();
    Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? FCachePosition : size;
    FCachePosition = std::clamp<Int64>(SaturatingAdd(base, offset), 0, size);
    return FCachePosition;
}

void TNUXCustomBufferedFileStream::SetSize(Int64 newSize)
{
    if (::ftruncate(FHandle, newSize) != 0)
        RaiseLastOSError(errno, u"Setting the size of " + FFileName);
    FNativeSize = -1;
    FCachePosition = newSize;
}

// TNUXBufferedFileStream

TNUXBufferedFileStream::TNUXBufferedFileStream(const UnicodeString& fileName, Word mode, Integer windowSize)
    : TNUXCustomBufferedFileStream(fileName, mode)
{
    AllocateCache(windowSize);
}

TNUXBufferedFileStream::~TNUXBufferedFileStream()
{
    try {
        FreeCache();
    } catch (...) {
        // Destructors never throw; whoever needs to know calls Flush first.
    }
}

void TNUXBufferedFileStream::AllocateCache(Integer windowSize)
{
    // Filled by the first read: that read may well lie elsewhere (tags are
    // read from the end first). Its memory grows with what fills and writes
    // reach, as most streams read a few small fills.
    FWindowSize = std::max(MinWindowSize, windowSize);
    FCache.reset(New<TNUXByteBuffer>());
    FChangedFrom = FChangedTo = 0;
    FCacheAllocationBase = FCachePosition;
}

void TNUXBufferedFileStream::FreeCache()
{
    if (!FCache)
        return;
    WriteBack();
    FCache.reset();
}

void TNUXBufferedFileStream::WriteBack()
{
    if (FChangedTo <= FChangedFrom)
        return;
    FNativeSize = -1;
    const Integer count = FChangedTo - FChangedFrom;
    if (WriteAt(FHandle, FCache->DataArr() + FChangedFrom, count, FCacheAllocationBase + FChangedFrom) != count)
        throw EWriteError(SWriteError);
    FChangedFrom = FChangedTo = 0;
}

void TNUXBufferedFileStream::Flush() { WriteBack(); }

void TNUXBufferedFileStream::ReserveCache(Integer size)
{
    // Not cleared: the window holds only bytes that fills and writes put there.
    if (size > FCache->Size())
        FCache->SetSize(std::min(FWindowSize, std::max(size, 2 * FCache->Size())), false);
}

void TNUXBufferedFileStream::FillCache()
{
    WriteBack();
    // Reading on, or skipping ahead by less than a fill (page by page).
    const bool readsOn = FCache->Used() > 0 && FCachePosition >= FCacheAllocationBase &&
                         FCachePosition <= FCacheAllocationBase + FCache->Used() + FFillSize;
    FFillSize = Integer(std::min<Int64>(FWindowSize, readsOn ? 2 * Int64(FFillSize) : FirstFillSize));
    FCacheAllocationBase = FCachePosition;
    FCache->SetUsed(0);
    ReserveCache(FFillSize);
    // Up to the end when the size is known: a short read there would be
    // asked again and answer nothing.
    Int64 count = FFillSize;
    if (FNativeSize > FCacheAllocationBase)
        count = std::min(count, FNativeSize - FCacheAllocationBase);
    FCache->SetUsed(Integer(ReadAt(FHandle, FCache->Data(), count, FCacheAllocationBase)));
}

Int64 TNUXBufferedFileStream::DirectRead(void* buffer, Int64 count)
{
    WriteBack();
    Int64 done = ReadAt(FHandle, buffer, count, FCachePosition);
    FCachePosition += done;
    return done;
}

Int64 TNUXBufferedFileStream::DirectWrite(const void* buffer, Int64 count)
{
    WriteBack();
    Int64 done = WriteAt(FHandle, buffer, count, FCachePosition);
    // The window may hold what was just overwritten.
    FCache->SetUsed(0);
    FNativeSize = -1;
    FCachePosition += done;
    return done;
}

Int64 TNUXBufferedFileStream::Read(void* buffer, Int64 count)
{
    auto* out = static_cast<Byte*>(buffer);
    Int64 done = 0;
    while (done < count) {
        Int64 offset = FCachePosition - FCacheAllocationBase;
        if (offset < 0 || offset >= FCache->Used()) {
            // A read as large as the window takes what the window lacks directly.
            if (count >= FWindowSize)
                return done + DirectRead(out + done, count - done);
            FillCache();
            if (FCache->Used() == 0)
                break;
            offset = 0;
        }
        Int64 n = std::min(count - done, FCache->Used() - offset);
        std::memcpy(out + done, FCache->DataArr() + offset, size_t(n));
        FCachePosition += n;
        done += n;
    }
    return done;
}

Int64 TNUXBufferedFileStream::Write(const void* buffer, Int64 count)
{
    auto* in = static_cast<const Byte*>(buffer);
    Int64 done = 0;
    while (done < count) {
        // Bytes go into the window only where it holds the file's bytes in
        // front of them, so that writing back never writes stale ones.
        Int64 offset = FCachePosition - FCacheAllocationBase;
        if (offset < 0 || offset >= FWindowSize || offset > FCache->Used()) {
            if (count - done >= FWindowSize)
                return done + DirectWrite(in + done, count - done);
            FillCache();
            offset = 0;
        }
        Int64 n = std::min(count - done, FWindowSize - offset);
        ReserveCache(Integer(offset + n));
        std::memcpy(FCache->DataArr() + offset, in + done, size_t(n));
        if (offset + n > FCache->Used())
            FCache->SetUsed(Integer(offset + n));
        const bool changed = FChangedTo > FChangedFrom;
        FChangedFrom = Integer(changed ? std::min<Int64>(FChangedFrom, offset) : offset);
        FChangedTo = Integer(changed ? std::max<Int64>(FChangedTo, offset + n) : offset + n);
        FCachePosition += n;
        done += n;
    }
    return done;
}

Int64 TNUXBufferedFileStream::GetSize()
{
    Int64 size = NativeSize();
    Int64 windowEnd = FCacheAllocationBase + FCache->Used();
    return FChangedTo > FChangedFrom && windowEnd > size ? windowEnd : size;
}

void TNUXBufferedFileStream::SetSize(Int64 newSize)
{
    TNUXCustomBufferedFileStream::SetSize(newSize);
    // Window bytes behind the new end must not come back with a write-back.
    FCache->SetUsed(Integer(std::clamp<Int64>(newSize - FCacheAllocationBase, 0, FCache->Used())));
    FChangedTo = std::min(FChangedTo, FCache->Used());
}

// TNUXClippedFileStream

TNUXClippedFileStream::TNUXClippedFileStream(const UnicodeString& fileName, Int64 offset, Int64 size)
    : TNUXFileStream(fileName, fmOpenRead | fmShareDenyNone)
{
    Int64 fileSize = FileSizeOf(FHandle);
    FOffset = std::clamp<Int64>(offset, 0, fileSize);
    FSize = std::clamp<Int64>(size, 0, fileSize - FOffset);
}

Int64 TNUXClippedFileStream::Read(void* buffer, Int64 count)
{
    if (count <= 0 || FPosition < 0 || FPosition >= FSize)
        return 0;
    Int64 done = ReadAt(FHandle, buffer, std::min(count, FSize - FPosition), FOffset + FPosition);
    FPosition += done;
    return done;
}

Int64 TNUXClippedFileStream::Seek(Int64 offset, TSeekOrigin origin)
{
    Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    Int64 position = SaturatingAdd(base, offset);
    // The file itself cannot be positioned before its start.
    if (SaturatingAdd(position, FOffset) < 0)
        return -1;
    FPosition = position;
    return FPosition;
}

// TNUXTemporaryFileStream

TNUXTemporaryFileStream::TCreated TNUXTemporaryFileStream::CreateTemporary(const UnicodeString& prefix)
{
    TCreated created{WideGetTempFileName(prefix), {}};
    created.Opened = Open(created.FileName, fmCreate, 0);
    if (created.Opened.Handle < 0)
        DeleteFile(created.FileName);
    return created;
}

TNUXTemporaryFileStream::TNUXTemporaryFileStream(const TCreated& created)
    : TNUXFileStream(created.FileName, created.Opened)
{
}

TNUXTemporaryFileStream::TNUXTemporaryFileStream(const UnicodeString& prefix)
    : TNUXTemporaryFileStream(CreateTemporary(prefix))
{
}

TNUXTemporaryFileStream::~TNUXTemporaryFileStream()
{
    ::close(FHandle);
    FHandle = -1;
    DeleteFile(FFileName);
}
