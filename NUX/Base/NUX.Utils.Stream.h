#pragma once
// Stream routines on which the program's file formats stand: exact blocks,
// length-prefixed strings, texts with a byte-order mark, self-sizing chunks,
// copying, pattern search, block replacement, and opening files through the
// buffered file stream.
//
// Layouts (little-endian): a wide string with length is a u16 count N and N
// UTF-16 code units; an 8-bit one a u16 count N and N bytes; a chunk is a u32
// identifier (four ASCII letters in reading order), a u32 size S of the data
// that follows, and the S data bytes, which may hold further chunks.
//
// Short reads raise EReadError "Stream Read Error", short writes EWriteError
// "Stream Write Error". A count read from a stream is checked against the
// bytes the stream still holds before anything is allocated for it.
#include <functional>
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "platform/classes/Resources.h"
#include "platform/classes/Stream.h"
#include "platform/os/Encoding.h"
#include "platform/rtl/Event.h"

// Progress in percent of a long operation.
using TNUXProgressEvent = TEvent<void(TObject* Sender, Single AProgress)>;

// The largest data size of a chunk.
inline constexpr Int64 MaxChunkSize = 0x7FFFFFFE;

// The identifier of the four letters, "bits" being 0x73746962.
constexpr Cardinal ChunkIdentifier(const char (&letters)[5])
{
    return Cardinal(Byte(letters[0])) | Cardinal(Byte(letters[1])) << 8 | Cardinal(Byte(letters[2])) << 16 |
           Cardinal(Byte(letters[3])) << 24;
}

// --- Exact blocks and strings --------------------------------------------

void StreamReadBuffer(TStream* stream, void* buffer, Int64 count);
void StreamWriteBuffer(TStream* stream, const void* buffer, Int64 count);
// Moves the position by `count` (negative: back).
void StreamSkip(TStream* stream, Int64 count);
// Nothing for a count below 1; returns `count`.
Int64 StreamWriteZeros(TStream* stream, Int64 count);
// `count` bytes (none for a count below 1).
void StreamReadAnsiString(TStream* stream, Integer count, AnsiString& value);
Integer StreamWriteAnsiString(TStream* stream, std::string_view value);
Integer StreamWriteBytes(TStream* stream, const TBytes& value);
// The text in `encoding` without preamble, or without one its UTF-16LE code
// units; returns the bytes written.
Integer StreamWriteString(TStream* stream, std::u16string_view text, TEncoding* encoding = nullptr);

// Return the count read; `value` changes only when all of it was read.
Integer StreamReadWideStringWithLength(TStream* stream, UnicodeString& value);
UnicodeString StreamReadWideStringWithLength(TStream* stream);
Integer StreamReadAnsiStringWithLength(TStream* stream, AnsiString& value);
// Texts longer than the u16 count can say are cut to 65,535 code units (one
// less where the last would split a surrogate pair) or bytes. Return the
// bytes written.
Integer StreamWriteWideStringWithLength(TStream* stream, std::u16string_view value);
Integer StreamWriteAnsiStringWithLength(TStream* stream, std::string_view value);

// --- Copying -------------------------------------------------------------

// `count` bytes from the source's position; a memory-stream target grows once
// first, by no more than the source holds.
void StreamCopy(TStream* target, TStream* source, Int64 count);
void StreamCopy(TStream* target, TStream* source, Int64 count, Int64 sourcePosition);
void StreamCopyAll(TStream* target, TStream* source);

// --- Texts ---------------------------------------------------------------

// Everything from the position to the end as text, in the encoding that a
// byte-order mark names, else `defaultEncoding`, else the system's ANSI code
// page. UTF-16LE drops an odd last byte; bytes that the encoding cannot
// decode are decoded as ANSI instead. Texts of 2 GiB or more raise EReadError.
void StreamReadText(TStream* stream, TEncoding* defaultEncoding, TEncoding*& encoding, UnicodeString& text);
void StreamReadText(TStream* stream, TEncoding* defaultEncoding, UnicodeString& text);
// The preamble when `writeBOM` (UTF-16LE's without an encoding), then the text.
bool StreamWriteText(TStream* stream, std::u16string_view text, TEncoding* encoding, bool writeBOM);
UnicodeString LoadTextFromFile(const UnicodeString& fileName, TEncoding* defaultEncoding = nullptr);

// --- Files and resources -------------------------------------------------

// Buffered file streams with the program's window: for reading with full
// sharing, or created (an existing file truncated). The Try forms answer
// False instead of raising.
std::unique_ptr<TNUXBufferedFileStream> OpenBufferedFileForReading(const UnicodeString& fileName);
bool TryOpenBufferedFileForReading(const UnicodeString& fileName, std::unique_ptr<TNUXBufferedFileStream>& stream);
std::unique_ptr<TNUXBufferedFileStream> CreateBufferedFileForWriting(const UnicodeString& fileName);
bool TryCreateBufferedFileForWriting(const UnicodeString& fileName, std::unique_ptr<TNUXBufferedFileStream>& stream);
// Saving: `writer` fills a buffered stream over a temporary file beside
// `fileName`, which replaces the file only when everything reached the disk
// (SaveFileAtomically). On any failure the old file stays and the error
// passes; the Try form answers False instead.
void SaveBufferedFile(const UnicodeString& fileName, const std::function<void(TStream* stream)>& writer);
bool TrySaveBufferedFile(const UnicodeString& fileName, const std::function<void(TStream* stream)>& writer);

bool ResourceExists(HINSTANCE module, std::u16string_view name, std::u16string_view type);

// --- Chunks --------------------------------------------------------------

// Writes the identifier and a zero size; `dataPosition` is the position just
// behind them.
void StreamBeginWriteChunk(TStream* stream, Cardinal identifier, Int64& dataPosition);
// Writes the size of the data from `dataPosition` to the position into the
// header and returns to the end of the chunk. A size above MaxChunkSize (or
// below 0) raises EInvalidOperation "StreamEndWriteChunk: %d, %d, %d" (size,
// position, data position) before anything is written.
void StreamEndWriteChunk(TStream* stream, Int64 dataPosition);

// --- Search and replace --------------------------------------------------

// Looks for the patterns from the position over about `maxSearchSize` bytes.
// The earliest match wins, the pattern listed first at equal offsets; the
// stream is then at the match. Without one the position is unchanged and
// `foundPattern` empty. Empty patterns never match.
bool StreamSearch(TStream* stream, const std::vector<AnsiString>& patterns, AnsiString& foundPattern,
                  Int64 maxSearchSize);
bool StreamSearch(TStream* stream, const AnsiString& pattern, Int64 maxSearchSize);

// Replaces the `oldSize` bytes at `position` of a seekable stream by all of
// `newData` (nil is empty), moving the rest of the stream 1 MiB at a time and
// reporting progress; errors of the handler are swallowed. A negative
// position or size raises EArgumentOutOfRangeException.
void StreamReplaceBlock(TStream* stream, TCustomMemoryStream* newData, TObject* sender, Int64 position, Int64 oldSize,
                        const TNUXProgressEvent& onProgress);
