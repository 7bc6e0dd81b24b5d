/*
 * Reads and writes the checksum field and the file list of a project stream. Writing takes two
 * steps around the content: BeginProjectCrc leaves a zero field, the caller writes what follows,
 * and EndProjectCrc goes back to fill the field in. CheckProjectCrc runs over the same bytes and
 * rewinds, so the content can be read afterwards. Short reads and writes raise the error text the
 * caller passes, except in ReadForgivingProjectText, which returns what there is.
 */
#include "Common/Common.ProjectLayout.h"

#include <algorithm>

#include "Common/Common.Hashes.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Zero rather than negative when the position is past the end, so the length checks can compare
// with it directly.
Int64 BytesLeft(TStream* AStream) { return std::max<Int64>(AStream->Size() - AStream->Position(), 0); }

void Read(TStream* AStream, void* ABuffer, Int64 ACount, const char16_t* AReadError)
{
    if (ACount > 0 && AStream->Read(ABuffer, ACount) != ACount)
        throw EReadError(AReadError);
}

void Write(TStream* AStream, const void* ABuffer, Int64 ACount, const char16_t* AWriteError)
{
    // A count of zero touches neither the stream nor the buffer, so an empty file may come without
    // data.
    if (ACount > 0 && AStream->Write(ABuffer, ACount) != ACount)
        throw EWriteError(AWriteError);
}

} // namespace

Cardinal ProjectCrcOfRest(TStream* AStream, const TProjectCrcProgress& AProgress)
{
    Byte block[256];
    Cardinal crc = 0;
    const Int64 size = AStream->Size();
    while (true) {
        const Int64 count = AStream->Read(block, sizeof block);
        // A negative count adds no bytes to the sum, and being less than a full block it also ends
        // the loop below.
        crc = UpdateCRC32(crc, block, size_t(std::max<Int64>(count, 0)));
        const Int64 position = AStream->Position();
        if (AProgress)
            AProgress(position, size);
        // The position test spares an empty read when the size is a multiple of 256: 512 bytes
        // take two reads, not three.
        if (count < Int64(sizeof block) || position >= size)
            return crc;
    }
}

void CheckProjectCrc(TStream* AStream, const char16_t* AReadError, const TProjectCrcProgress& AProgress)
{
    Cardinal stored;
    Read(AStream, &stored, sizeof stored, AReadError);
    const Int64 start = AStream->Position();
    if (ProjectCrcOfRest(AStream, AProgress) != stored)
        throw Exception(u"CRC32 not matchs");
    AStream->SetPosition(start);
}

Int64 BeginProjectCrc(TStream* AStream, const char16_t* AWriteError)
{
    const Cardinal placeholder = 0;
    Write(AStream, &placeholder, sizeof placeholder, AWriteError);
    return AStream->Position();
}

void EndProjectCrc(TStream* AStream, Int64 AStart, const char16_t* AWriteError, const TProjectCrcProgress& AProgress)
{
    AStream->SetPosition(AStart);
    const Cardinal crc = ProjectCrcOfRest(AStream, AProgress);
    // The field is the 4 bytes just before AStart, outside the range the sum covers.
    AStream->SetPosition(AStart - 4);
    Write(AStream, &crc, sizeof crc, AWriteError);
    AStream->Seek(0, soEnd);
}

UnicodeString ReadForgivingProjectText(TStream* AStream)
{
    Word count;
    if (BytesLeft(AStream) < Int64(sizeof count))
        return {};
    AStream->Read(&count, sizeof count);
    // With a count of 10 and 7 bytes left the text gets 3 units, and the odd byte stays unread.
    UnicodeString text(size_t(std::min<Int64>(count, BytesLeft(AStream) / 2)), u'\0');
    AStream->Read(text.data(), Int64(text.size()) * 2);
    return text;
}

void ReadPlainFiles(TStream* AStream, const TPlainFilesReading& AReading,
                    const std::function<void(const UnicodeString& AName, Integer ASize)>& AAddFile,
                    const TPlainFilesProgress& AProgress)
{
    Integer count;
    Read(AStream, &count, sizeof count, AReading.ReadError);
    if (count < 0 && AReading.NegativeCountIsEmpty)
        return;
    // Each entry holds at least its name's count and its size.
    if (count < 0 || Int64(count) * 6 > BytesLeft(AStream))
        throw EReadError(AReading.ReadError);
    for (Integer i = 0; i < count; ++i) {
        const UnicodeString name = AReading.ReadName(AStream);
        Integer size;
        Read(AStream, &size, sizeof size, AReading.ReadError);
        if (size < 0 || size > BytesLeft(AStream))
            throw EReadError(AReading.ReadError);
        // The loop does not skip the data itself: AAddFile has to leave the stream just past the
        // file's bytes, or the next name is read from the wrong place.
        AAddFile(name, size);
        if (AProgress)
            AProgress(i + 1, count);
    }
}

void WritePlainFiles(TStream* AStream, const TPlainFilesWriting& AWriting, Integer ACount,
                     const std::function<TPlainFile(Integer AIndex)>& AFile, const TPlainFilesProgress& AProgress)
{
    Write(AStream, &ACount, sizeof ACount, AWriting.WriteError);
    for (Integer i = 0; i < ACount; ++i) {
        // Name and Data are only borrowed, so what AFile points to has to stay valid until this
        // file is written.
        const TPlainFile file = AFile(i);
        AWriting.WriteName(AStream, file.Name);
        Write(AStream, &file.Size, sizeof file.Size, AWriting.WriteError);
        Write(AStream, file.Data, file.Size, AWriting.WriteError);
        if (AProgress)
            AProgress(i + 1, ACount);
    }
}
