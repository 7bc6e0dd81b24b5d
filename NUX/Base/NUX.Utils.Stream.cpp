/*
 * Reads and writes the building blocks of binary and text formats on a TStream, and edits streams
 * in place. Work starts at the stream's current position, unless a position is passed in, and
 * leaves it behind the bytes handled, so calls chain in file order. Counts read from a stream are
 * untrusted until the bytes behind them are known to exist, which is why reading goes through
 * ReadCount and a size check or ReadBytes. Chunk writing is a pair of calls joined by a data
 * position that the caller keeps. Searching and block replacement seek on their own and work
 * through a fixed-size buffer instead of loading the stream.
 */
#include "NUX/Base/NUX.Utils.Stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/Files.h"
#include "platform/rtl/Format.h"

namespace {

// The largest value of the u16 count prefix; both counted writers cut to it before calling
// WriteCount.
constexpr Integer MaxCountedLength = 0xFFFF;
// Up to this many bytes a count read from a stream is allocated at once; a
// short stream then fails the exact read. Larger ones are checked first.
constexpr Int64 SmallRead = 0x10000;
// The smallest search buffer; StreamSearch takes a larger one when a pattern is too long for it.
constexpr Int64 SearchWindow = 4096;
// Bounds the memory of StreamReplaceBlock, however long the part to move is.
constexpr Int64 ReplaceBlockSize = 1024 * 1024;

// `count` bytes. A large count that the stream cannot hold fails before the
// string is allocated; where the stream does not know its size, the string
// grows only as far as bytes arrive.
AnsiString ReadBytes(TStream* stream, Int64 count)
{
    AnsiString result;
    if (count <= 0)
        return result;
    if (count > SmallRead) {
        Int64 size = stream->Size(), position = stream->Position();
        if (size < 0 || position < 0) {
            // Grows by at most 64 KiB per turn, and ReadBuffer raises at the end of the data, so a
            // false count costs one piece more than the stream really delivers.
            while (Int64(result.size()) < count) {
                size_t done = result.size();
                size_t piece = size_t(std::min(count - Int64(done), SmallRead));
                result.resize(done + piece);
                stream->ReadBuffer(result.data() + done, Int64(piece));
            }
            return result;
        }
        // Compares with the difference, since position + count could overflow for a huge count.
        if (count > size - position)
            throw EReadError(SReadError);
    }
    result.resize(size_t(count));
    stream->ReadBuffer(result.data(), count);
    return result;
}

// The two bytes go straight into the Word, so the little-endian layout relies on the byte order of
// the machine.
Word ReadCount(TStream* stream)
{
    Word count;
    stream->ReadBuffer(&count, sizeof count);
    return count;
}

// The cast drops everything above 16 bits: 65,536 would be written as 0. Callers must limit the
// count first.
void WriteCount(TStream* stream, size_t count)
{
    Word value = Word(count);
    stream->WriteBuffer(&value, sizeof value);
}

// The first half of a UTF-16 surrogate pair; a text cut right behind one would end in half a
// character.
bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

} // namespace

// --- Exact blocks and strings --------------------------------------------

void StreamReadBuffer(TStream* stream, void* buffer, Int64 count) { stream->ReadBuffer(buffer, count); }

void StreamWriteBuffer(TStream* stream, const void* buffer, Int64 count) { stream->WriteBuffer(buffer, count); }

void StreamSkip(TStream* stream, Int64 count)
{
    if (count != 0)
        stream->Seek(count, soCurrent);
}

// Writes from one shared block of zeros: a count of 10,000 gives pieces of 4096, 4096 and 1808
// bytes.
Int64 StreamWriteZeros(TStream* stream, Int64 count)
{
    static const Byte zeros[4096] = {};
    for (Int64 left = count; left > 0; left -= Int64(sizeof zeros))
        stream->WriteBuffer(zeros, std::min(left, Int64(sizeof zeros)));
    return count;
}

void StreamReadAnsiString(TStream* stream, Integer count, AnsiString& value) { value = ReadBytes(stream, count); }

Integer StreamWriteAnsiString(TStream* stream, std::string_view value)
{
    stream->WriteBuffer(value.data(), Int64(value.size()));
    return Integer(value.size());
}

Integer StreamWriteBytes(TStream* stream, const TBytes& value)
{
    stream->WriteBuffer(value.data(), Int64(value.size()));
    return Integer(value.size());
}

Integer StreamWriteString(TStream* stream, std::u16string_view text, TEncoding* encoding)
{
    // The bytes go out as they lie in memory, two for each code unit, with no conversion that
    // could fail.
    if (!encoding) {
        stream->WriteBuffer(text.data(), Int64(text.size()) * 2);
        return Integer(text.size() * 2);
    }
    TBytes bytes = encoding->GetBytes(text);
    stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
    return Integer(bytes.size());
}

Integer StreamReadWideStringWithLength(TStream* stream, UnicodeString& value)
{
    Word count = ReadCount(stream);
    // Widened before doubling; the largest count, 65,535, asks for 131,070 bytes.
    if (Int64(count) * 2 > stream->Size() - stream->Position())
        throw EReadError(SReadError);
    // Read into a local string, so that a failing read leaves the caller's value as it was.
    UnicodeString text(count, u'\0');
    stream->ReadBuffer(text.data(), Int64(count) * 2);
    value = std::move(text);
    return count;
}

UnicodeString StreamReadWideStringWithLength(TStream* stream)
{
    UnicodeString value;
    StreamReadWideStringWithLength(stream, value);
    return value;
}

Integer StreamReadAnsiStringWithLength(TStream* stream, AnsiString& value)
{
    Word count = ReadCount(stream);
    // ReadBytes either returns all bytes or raises, so the assignment happens only after a
    // complete read.
    value = ReadBytes(stream, count);
    return count;
}

Integer StreamWriteWideStringWithLength(TStream* stream, std::u16string_view value)
{
    size_t count = value.size();
    // For 70,000 units the unit at index 65,534 decides: if it is a high surrogate, 65,534 units
    // are written and the result is 131,070 bytes, otherwise 65,535 units and 131,072 bytes.
    if (count > size_t(MaxCountedLength))
        count = MaxCountedLength - (IsHighSurrogate(value[MaxCountedLength - 1]) ? 1 : 0);
    WriteCount(stream, count);
    stream->WriteBuffer(value.data(), Int64(count) * 2);
    return Integer(2 + 2 * count);
}

Integer StreamWriteAnsiStringWithLength(TStream* stream, std::string_view value)
{
    size_t count = std::min(value.size(), size_t(MaxCountedLength));
    WriteCount(stream, count);
    stream->WriteBuffer(value.data(), Int64(count));
    return Integer(2 + count);
}

// --- Copying -------------------------------------------------------------

void StreamCopy(TStream* target, TStream* source, Int64 count)
{
    if (count < 1)
        return;
    if (auto* memory = dynamic_cast<TMemoryStream*>(target)) {
        // Grown once, but never for more than the source can deliver.
        Int64 available = std::max<Int64>(source->Size() - source->Position(), 0);
        // Reserves from the size, not the position. With 100 bytes in the target, a count of 1000
        // and 300 bytes left in the source, the capacity becomes at least 400. Only the capacity
        // changes here; CopyFrom still gets the full count.
        Int64 needed = memory->Size() + std::min(count, available);
        if (memory->Capacity() < needed)
            memory->SetCapacity(needed);
    }
    target->CopyFrom(source, count);
}

void StreamCopy(TStream* target, TStream* source, Int64 count, Int64 sourcePosition)
{
    // Must come before the copy, which measures the bytes available from the source's position.
    source->SetPosition(sourcePosition);
    StreamCopy(target, source, count);
}

void StreamCopyAll(TStream* target, TStream* source) { StreamCopy(target, source, source->Size(), 0); }

// --- Texts ---------------------------------------------------------------

void StreamReadText(TStream* stream, TEncoding* defaultEncoding, TEncoding*& encoding, UnicodeString& text)
{
    // Runs before the remaining size is taken, so that bytes consumed by the detection are not
    // counted as text. The encoding is therefore also set for an empty text.
    encoding = DetectStreamEncoding(stream, defaultEncoding);
    Int64 remaining = stream->Size() - stream->Position();
    if (remaining <= 0) {
        text.clear();
        return;
    }
    if (remaining > INT32_MAX)
        throw EReadError(SReadError);
    // Code page 1200 is UTF-16LE, whose bytes already are the code units, so they are read into
    // the string without decoding. Seven remaining bytes give three units, and the last byte stays
    // unread.
    if (encoding->CodePage() == 1200) {
        UnicodeString result(size_t(remaining / 2), u'\0');
        stream->ReadBuffer(result.data(), Int64(result.size()) * 2);
        text = std::move(result);
        return;
    }
    AnsiString bytes(size_t(remaining), '\0');
    stream->ReadBuffer(bytes.data(), remaining);
    TByteView view(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
    // The bytes are kept in memory, so the second decoding needs no seek. After a fallback to
    // ANSI, `encoding` still names the encoding chosen first.
    try {
        text = encoding->GetString(view);
    } catch (const Exception&) {
        text = TEncoding::ANSI()->GetString(view);
    }
}

void StreamReadText(TStream* stream, TEncoding* defaultEncoding, UnicodeString& text)
{
    TEncoding* encoding;
    StreamReadText(stream, defaultEncoding, encoding, text);
}

bool StreamWriteText(TStream* stream, std::u16string_view text, TEncoding* encoding, bool writeBOM)
{
    // Without an encoding the UTF-16LE preamble is right, because StreamWriteString then writes
    // plain UTF-16 code units. The answer is True whenever the call returns; write errors pass as
    // exceptions.
    if (writeBOM)
        StreamWriteBytes(stream, (encoding ? encoding : TEncoding::Unicode())->GetPreamble());
    StreamWriteString(stream, text, encoding);
    return true;
}

UnicodeString LoadTextFromFile(const UnicodeString& fileName, TEncoding* defaultEncoding)
{
    UnicodeString text;
    // The temporary stream lives until the end of this statement, so the file is closed before the
    // text is returned.
    StreamReadText(OpenBufferedFileForReading(fileName).get(), defaultEncoding, text);
    return text;
}

// --- Files and resources -------------------------------------------------

std::unique_ptr<TNUXBufferedFileStream> OpenBufferedFileForReading(const UnicodeString& fileName)
{
    return std::unique_ptr<TNUXBufferedFileStream>(
        New<TNUXBufferedFileStream>(fileName, Word(fmOpenRead | fmShareDenyNone), BufferedFileWindowSize));
}

bool TryOpenBufferedFileForReading(const UnicodeString& fileName, std::unique_ptr<TNUXBufferedFileStream>& stream)
{
    // A missing file, the common case of an optional one, fails without the
    // open's exception; any other failure is still the open's to find.
    if (FileGetAttr(fileName) == faInvalid) {
        // On failure the caller's pointer is emptied, so a stream it held from an earlier call is
        // released and cannot be mistaken for this file.
        stream.reset();
        return false;
    }
    // Still needed after the check above: the file may vanish in between, or be locked or denied.
    try {
        stream = OpenBufferedFileForReading(fileName);
        return true;
    } catch (...) {
        stream.reset();
        return false;
    }
}

std::unique_ptr<TNUXBufferedFileStream> CreateBufferedFileForWriting(const UnicodeString& fileName)
{
    return std::unique_ptr<TNUXBufferedFileStream>(
        New<TNUXBufferedFileStream>(fileName, fmCreate, BufferedFileWindowSize));
}

bool TryCreateBufferedFileForWriting(const UnicodeString& fileName, std::unique_ptr<TNUXBufferedFileStream>& stream)
{
    try {
        stream = CreateBufferedFileForWriting(fileName);
        return true;
    } catch (...) {
        stream.reset();
        return false;
    }
}

void SaveBufferedFile(const UnicodeString& fileName, const std::function<void(TStream* stream)>& writer)
{
    SaveFileAtomically(fileName, [&](const UnicodeString& tempName) {
        auto stream = CreateBufferedFileForWriting(tempName);
        writer(stream.get());
        // Writes out the buffer while an error can still raise and stop the replacement. The
        // stream is then destroyed at the end of the lambda, which closes the temporary file
        // before SaveFileAtomically goes on.
        stream->Flush();
    });
}

bool TrySaveBufferedFile(const UnicodeString& fileName, const std::function<void(TStream* stream)>& writer)
{
    try {
        SaveBufferedFile(fileName, writer);
        return true;
    } catch (...) {
        return false;
    }
}

bool ResourceExists(HINSTANCE module, std::u16string_view name, std::u16string_view type)
{
    return FindResourceData(module, name, type).has_value();
}

// --- Chunks --------------------------------------------------------------

void StreamBeginWriteChunk(TStream* stream, Cardinal identifier, Int64& dataPosition)
{
    // The zero holds the place of the size, which is known only at StreamEndWriteChunk. Chunks may
    // nest if each keeps its own data position and the inner one is ended first.
    const Cardinal header[2] = {identifier, 0};
    stream->WriteBuffer(header, sizeof header);
    dataPosition = stream->Position();
}

void StreamEndWriteChunk(TStream* stream, Int64 dataPosition)
{
    Int64 position = stream->Position();
    // Everything written since the begin call counts, including the headers of inner chunks. With
    // data from 8 to 20 the size is 12; it is written at 4, and the position goes back to 20.
    Int64 size = position - dataPosition;
    if (size < 0 || size > MaxChunkSize)
        throw EInvalidOperation(Format(u"StreamEndWriteChunk: %d, %d, %d", {size, position, dataPosition}));
    // The size field is the four bytes directly before the data.
    stream->SetPosition(dataPosition - 4);
    stream->WriteValue(Cardinal(size));
    stream->SetPosition(dataPosition + size);
}

// --- Search and replace --------------------------------------------------

bool StreamSearch(TStream* stream, const std::vector<AnsiString>& patterns, AnsiString& foundPattern,
                  Int64 maxSearchSize)
{
    foundPattern.clear();
    size_t longest = 0;
    for (const AnsiString& pattern : patterns)
        longest = std::max(longest, pattern.size());
    // Each pass reads `step` bytes behind the last `keep` bytes of the one
    // before, so that a match across two reads is found. The window is at
    // least twice `keep`, so that every pass reads something.
    const Int64 keep = Int64(longest) + 1;
    // With a longest pattern of 4 bytes, keep is 5, the window 4096 and the step 4091. With one of
    // 4999 bytes, keep is 5000, the window 10,000 and the step 5000.
    const Int64 window = keep < SearchWindow ? SearchWindow : 2 * keep;
    const Int64 step = window - keep;
    // Whole passes make the limit approximate: for 10,000 bytes and a step of 4091 this gives 3
    // passes, up to 12,273 bytes. Even a limit of 0 gives two.
    const Int64 passes = std::max<Int64>(0, maxSearchSize - window) / step + 2;
    auto buffer = std::make_unique_for_overwrite<Byte[]>(size_t(window));
    const Int64 start = stream->Position();
    Int64 held = 0;             // bytes of the stream in the buffer
    Int64 heldPosition = start; // the stream position of buffer[0]
    for (Int64 pass = 0; pass < passes; ++pass) {
        // At most `keep` bytes are held here, so `step` more always fit into the window.
        Int64 n = stream->Read(buffer.get() + held, step);
        if (n <= 0)
            break;
        held += n;
        const AnsiString* found = nullptr;
        NativeInt foundOffset = 0;
        for (const AnsiString& pattern : patterns) {
            NativeInt offset;
            // The strict comparison leaves the win with the pattern listed first when two match at
            // the same offset.
            if (MemPosAnsi(pattern, buffer.get(), 0, NativeInt(held), offset) && (!found || offset < foundOffset)) {
                found = &pattern;
                foundOffset = offset;
            }
        }
        if (found) {
            foundPattern = *found;
            // Reading has run past the match, so the position is computed from where the buffer
            // begins in the stream.
            stream->SetPosition(heldPosition + foundOffset);
            return true;
        }
        Int64 kept = std::min(held, keep);
        // The ranges can overlap after a short read, hence memmove. In a full first pass with keep
        // 5, the last 5 of 4091 bytes move to the front and heldPosition advances by 4086.
        std::memmove(buffer.get(), buffer.get() + held - kept, size_t(kept));
        heldPosition += held - kept;
        held = kept;
    }
    stream->SetPosition(start);
    return false;
}

bool StreamSearch(TStream* stream, const AnsiString& pattern, Int64 maxSearchSize)
{
    AnsiString found;
    return StreamSearch(stream, std::vector<AnsiString>{pattern}, found, maxSearchSize);
}

void StreamReplaceBlock(TStream* stream, TCustomMemoryStream* newData, TObject* sender, Int64 position, Int64 oldSize,
                        const TNUXProgressEvent& onProgress)
{
    if (position < 0 || oldSize < 0)
        throw EArgumentOutOfRangeException(SArgumentOutOfRange);
    const Int64 newSize = newData ? newData->Size() : 0;
    // How far the bytes behind the old block move: negative is towards the start, positive towards
    // the end.
    const Int64 delta = newSize - oldSize;
    auto writeNewData = [&] {
        stream->SetPosition(position);
        if (newSize > 0)
            stream->WriteBuffer(newData->Memory(), newSize);
    };
    auto report = [&](Int64 done, Int64 total) {
        if (!onProgress || total <= 0)
            return;
        try {
            onProgress(sender, Single(100.0 * double(done) / double(total)));
        } catch (...) {
            // Progress is only shown; it never stops the move.
        }
    };
    // Equal sizes leave the rest in place, so the block is overwritten and no progress is
    // reported.
    if (delta == 0) {
        writeNewData();
        return;
    }
    // The size before the change, which is also the base of the percentages.
    const Int64 total = stream->Size();
    const Int64 tailStart = position + oldSize;
    auto buffer = std::make_unique_for_overwrite<Byte[]>(size_t(ReplaceBlockSize));
    // Shrinking: the new data fits inside the old block, so it can be written first without
    // touching the tail. The tail then moves front to back, each write ending before the next
    // unread byte. With position 100, old size 50 and new size 20, bytes from 150 on move to 120.
    if (delta < 0) {
        writeNewData();
        Int64 moved = 0;
        for (;;) {
            stream->SetPosition(tailStart + moved);
            Int64 n = stream->Read(buffer.get(), ReplaceBlockSize);
            if (n <= 0)
                break;
            stream->SetPosition(position + newSize + moved);
            stream->WriteBuffer(buffer.get(), n);
            moved += n;
            report(position + moved, total);
        }
        // Cuts off the leftover end, which still holds a second copy of bytes already moved.
        stream->SetSize(position + newSize + moved);
        return;
    }
    if (total > tailStart) {
        // Room first: streams that keep their position within the size could
        // not be positioned behind the end.
        stream->SetSize(total + delta);
        // Growing: the tail moves back to front, because a forward copy would overwrite bytes not
        // yet read. A tail of 2.5 MiB goes as its last 1 MiB, the 1 MiB before that, then the
        // first 0.5 MiB.
        for (Int64 end = total; end > tailStart;) {
            Int64 from = std::max(end - ReplaceBlockSize, tailStart);
            stream->SetPosition(from);
            stream->ReadBuffer(buffer.get(), end - from);
            stream->SetPosition(from + delta);
            stream->WriteBuffer(buffer.get(), end - from);
            report(total - from, total);
            end = from;
        }
    }
    // Comes last when growing, since the longer data covers the place where the tail used to
    // begin. With nothing behind the old block, this write alone extends the stream.
    writeNewData();
}
