#pragma once
// The layout of both editors' projects after their 5-byte header and skin
// version: a CRC32 of every byte after its own field, then the details block
// and the plain file list, nothing masked. The plain file list is also how
// each generation's skin files travel whole: a 32-bit count, then per file a
// 16-bit-counted UTF-16 name, a 32-bit size and the bytes.
#include <functional>
#include <string_view>

#include "platform/classes/Stream.h"

// After each 256-byte block of a CRC pass: the stream's position and size.
using TProjectCrcProgress = std::function<void(Int64 APosition, Int64 ASize)>;
// After each file of a list: how many are done, of how many.
using TPlainFilesProgress = std::function<void(Integer ADone, Integer ACount)>;

// The CRC32 (Common.Hashes) from the stream's position to its end.
Cardinal ProjectCrcOfRest(TStream* AStream, const TProjectCrcProgress& AProgress = {});

// Reads the stored CRC (EReadError AReadError when the stream ends inside
// it) and checks it over the rest of the stream: a plain Exception "CRC32
// not matchs" when they differ, before anything else is read. The stream is
// left just after the field.
void CheckProjectCrc(TStream* AStream, const char16_t* AReadError, const TProjectCrcProgress& AProgress = {});

// Writes the CRC field that EndProjectCrc fills in; the position after it.
Int64 BeginProjectCrc(TStream* AStream, const char16_t* AWriteError);
// The CRC of everything from AStart (what BeginProjectCrc gave) to the end,
// written into its field; the stream is left at its end, so it must be
// readable and seekable.
void EndProjectCrc(TStream* AStream, Int64 AStart, const char16_t* AWriteError,
                   const TProjectCrcProgress& AProgress = {});

// A text that the stream ends inside reads as far as it goes: fewer than
// two bytes left is an empty text, a short one keeps the whole code units
// there are. Version 3 projects read their texts so.
UnicodeString ReadForgivingProjectText(TStream* AStream);

// How a generation reads a file list.
struct TPlainFilesReading {
    // The text of EReadError.
    const char16_t* ReadError;
    // Whether a negative count reads as no files, or as damage.
    bool NegativeCountIsEmpty;
    // Reads a name (raising what the generation raises when it is cut short).
    UnicodeString (*ReadName)(TStream* AStream);
};

// Reads the list: a count whose entries (at least 6 bytes each) the bytes
// left cannot hold, and a size larger than the bytes left, raise EReadError
// before anything is added for them; AAddFile takes the name and the size
// and reads the bytes from the stream.
void ReadPlainFiles(TStream* AStream, const TPlainFilesReading& AReading,
                    const std::function<void(const UnicodeString& AName, Integer ASize)>& AAddFile,
                    const TPlainFilesProgress& AProgress = {});

// How a generation writes a file list.
struct TPlainFilesWriting {
    // The text of EWriteError, raised when the stream takes fewer bytes.
    const char16_t* WriteError;
    // Writes a name with its count (the generation's rule for one too long).
    void (*WriteName)(TStream* AStream, std::u16string_view AName);
};

struct TPlainFile {
    std::u16string_view Name;
    const void* Data;
    Integer Size;
};

// Writes the list of ACount files, AFile(i) the i-th.
void WritePlainFiles(TStream* AStream, const TPlainFilesWriting& AWriting, Integer ACount,
                     const std::function<TPlainFile(Integer AIndex)>& AFile, const TPlainFilesProgress& AProgress = {});
