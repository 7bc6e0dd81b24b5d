#pragma once
// The byte streams of the class library: the abstract TStream, memory streams,
// and streams over POSIX file descriptors.
//
// Counts, positions and sizes are 64-bit. Read and Write return the bytes
// moved; ReadBuffer and WriteBuffer raise EReadError / EWriteError when fewer
// move. All multi-byte values written by WriteValue are little-endian.
#include <bit>
#include <type_traits>

#include "platform/classes/Object.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File modes of TFileStream. fmCreate creates or truncates and opens for
// reading and writing. The share flags are accepted and ignored: Linux has no
// mandatory sharing.
inline constexpr Word fmCreate = 0xFF00;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

inline constexpr const char16_t* SFOpenErrorEx = u"Cannot open file \"%s\". %s";
inline constexpr const char16_t* SFCreateErrorEx = u"Cannot create file \"%s\". %s";

class TStream : public TObject {
    DECLARE_CLASS(TStream, TObject)
public:
    // Bytes actually moved; 0 for a count below 1.
    virtual Int64 Read(void* buffer, Int64 count) = 0;
    virtual Int64 Write(const void* buffer, Int64 count) = 0;
    // The new position, or -1 when the stream cannot seek there.
    virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;

    Int64 Position() { return Seek(0, soCurrent); }
    void SetPosition(Int64 position) { Seek(position, soBeginning); }
    // By seeking to the end and back; descendants that know their size answer
    // directly.
    virtual Int64 GetSize();
    Int64 Size() { return GetSize(); }
    // Truncates or extends; does nothing for streams without a size of their own.
    virtual void SetSize(Int64 newSize) {}

    // Move exactly `count` bytes, calling Read / Write again after partial
    // transfers, or raise.
    void ReadBuffer(void* buffer, Int64 count);
    void WriteBuffer(const void* buffer, Int64 count);

    // Copies `count` bytes from the source's position; 0 copies the whole
    // source from its start. Returns the bytes copied; a source that ends early
    // raises EReadError.
    Int64 CopyFrom(TStream* source, Int64 count);

    template <class T>
    T ReadValue()
    {
        static_assert(IsPlainValue<T>);
        T value;
        ReadBuffer(&value, sizeof value);
        return value;
    }
    template <class T>
    void WriteValue(T value)
    {
        static_assert(IsPlainValue<T>);
        WriteBuffer(&value, sizeof value);
    }

private:
    // The host byte order is the stored one.
    static_assert(std::endian::native == std::endian::little);
    template <class T>
    static constexpr bool IsPlainValue = std::is_arithmetic_v<T> || std::is_enum_v<T>;
};

// A stream over one block of memory that it does not grow. Positions may lie
// outside the data (reads there give 0 bytes).
class TCustomMemoryStream : public TStream {
    DECLARE_CLASS(TCustomMemoryStream, TStream)
public:
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override { return FSize; }
    void* Memory() const { return FMemory; }

    void SaveToStream(TStream* stream);
    // Creates or truncates the file and writes the data.
    void SaveToFile(const UnicodeString& fileName);

protected:
    void SetPointer(void* memory, Int64 size);

    void* FMemory = nullptr;
    Int64 FSize = 0;
    Int64 FPosition = 0;
};

// A growing memory stream. Capacity grows in steps of 8 KiB, and by at least
// a quarter when writes need more, so long runs of small writes stay linear.
// Bytes between the old end and a write past it, and bytes added by SetSize,
// are zeros.
class TMemoryStream : public TCustomMemoryStream {
    DECLARE_CLASS(TMemoryStream, TCustomMemoryStream)
public:
    ~TMemoryStream() override;
    Int64 Write(const void* buffer, Int64 count) override;
    // Keeps the position unless it lies beyond the new end, where it moves to
    // the end.
    void SetSize(Int64 newSize) override;
    Int64 Capacity() const { return FCapacity; }
    // Never below Size; raised to it.
    void SetCapacity(Int64 capacity);
    // The first newSize bytes of the capacity (at most all of it) become the
    // content as the caller wrote them through Memory(), not zeroed; the
    // capacity is trimmed to them. The position is kept as SetSize keeps it.
    void SetSizeWritten(Int64 newSize);
    void Clear();
    // The whole source, from its start; the position ends at 0.
    void LoadFromStream(TStream* stream);
    void LoadFromFile(const UnicodeString& fileName);

private:
    void Reallocate(Int64 capacity);

    Int64 FCapacity = 0;
};

// A memory stream that starts with a copy of some bytes.
class TBytesStream : public TMemoryStream {
    DECLARE_CLASS(TBytesStream, TMemoryStream)
public:
    explicit TBytesStream(const TBytes& bytes = {});
    // The stream's data, Size bytes.
    TBytes Bytes() const;
};

// A file descriptor; -1 is none.
using THandle = int;

// A stream over a file descriptor that it does not own. Transfers repeat after
// interruptions and partial transfers until done, the end or an error.
class THandleStream : public TStream {
    DECLARE_CLASS(THandleStream, TStream)
public:
    explicit THandleStream(THandle handle) : FHandle(handle) {}
    Int64 Read(void* buffer, Int64 count) override;
    Int64 Write(const void* buffer, Int64 count) override;
    Int64 Seek(Int64 offset, TSeekOrigin origin) override;
    Int64 GetSize() override;
    // Truncates or extends the file (zeros) and moves the position to the new
    // end; a failure raises EOSError.
    void SetSize(Int64 newSize) override;
    THandle Handle() const { return FHandle; }

protected:
    THandle FHandle;
};

// A stream over a file that it opens and closes. Opening never blocks (a FIFO
// without a writer reads as empty), refuses folders, and raises EFOpenError or,
// for fmCreate, EFCreateError with the file name and the system's message.
class TFileStream : public THandleStream {
    DECLARE_CLASS(TFileStream, THandleStream)
public:
    TFileStream(const UnicodeString& fileName, Word mode);
    // `rights` are the permission bits of a created file (before the umask).
    TFileStream(const UnicodeString& fileName, Word mode, Cardinal rights);
    ~TFileStream() override;
    const UnicodeString& FileName() const { return FFileName; }

private:
    UnicodeString FFileName;
};
