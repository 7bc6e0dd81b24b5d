/*
 * Reads, writes, copies, searches and splices streams of binary data and text. The exact-count
 * helpers at the top turn a short transfer into an exception, and the copy, string, text and block
 * functions build on them. The search reads the stream directly, because running into the end is a
 * normal result there. Reads and writes work from the current position and leave it behind the
 * bytes they handled, while a search puts the position back. Lengths taken from a stream are
 * compared with the bytes left before memory is allocated for them.
 */
#include "version3/NUX/NUX.StreamUtils.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"

namespace v3 {

namespace {

constexpr Int64 CopyBufferSize = 61440;
constexpr Int64 BlockSize = 1 << 20;

// The bytes from the position to the end.
Int64 BytesLeft(TStream* AStream) { return std::max<Int64>(AStream->Size() - AStream->Position(), 0); }

// The length of an incomplete UTF-8 sequence at the end, 0 when none.
size_t CutSequenceLength(std::string_view ABytes)
{
    // Walks back over at most three continuation bytes to the lead byte and compares the length it
    // announces with the bytes present. For a text ending in E2 82, the lead E2 is found at back =
    // 2 and needs 3 bytes, so 2 is returned.
    for (size_t back = 1; back <= std::min<size_t>(3, ABytes.size()); ++back) {
        const Byte b = Byte(ABytes[ABytes.size() - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    // Reached for empty input or when the last three bytes are all continuations; such an ending
    // is either a whole 4-byte sequence or malformed, so nothing is cut.
    return 0;
}

} // namespace

void StreamReadBuffer(TStream* AStream, void* ABuffer, Int64 ACount)
{
    // A count of zero or less does nothing, so callers may pass a null buffer with an empty
    // length.
    if (ACount > 0 && AStream->Read(ABuffer, ACount) != ACount)
        throw EReadError(u"Stream read error");
}

void StreamWriteBuffer(TStream* AStream, const void* ABuffer, Int64 ACount)
{
    if (ACount > 0 && AStream->Write(ABuffer, ACount) != ACount)
        throw EWriteError(u"Stream write error");
}

void StreamCopy(TStream* ATarget, TStream* ASource, Int64 ACount)
{
    if (ACount <= 0)
        return;
    // Reserving the whole count up front keeps a memory target from growing again with each part.
    if (auto* memory = dynamic_cast<TMemoryStream*>(ATarget))
        memory->SetCapacity(std::max(memory->Capacity(), memory->Position() + ACount));
    // The buffer never exceeds CopyBufferSize: a copy of 100000 bytes runs as 61440 and then
    // 38560.
    std::vector<Byte> buffer(size_t(std::min(ACount, CopyBufferSize)));
    for (Int64 left = ACount; left > 0;) {
        const Int64 part = std::min(left, Int64(buffer.size()));
        StreamReadBuffer(ASource, buffer.data(), part);
        StreamWriteBuffer(ATarget, buffer.data(), part);
        left -= part;
    }
}

void StreamCopyFrom(TStream* ATarget, TStream* ASource, Int64 ACount, Int64 APosition)
{
    // The source is positioned even when ACount is zero, and it is not moved back after the copy.
    ASource->SetPosition(APosition);
    StreamCopy(ATarget, ASource, ACount);
}

void StreamCopyAll(TStream* ATarget, TStream* ASource) { StreamCopyFrom(ATarget, ASource, ASource->Size(), 0); }

void StreamSkip(TStream* AStream, Int64 ACount)
{
    if (ACount != 0)
        AStream->Seek(ACount, soCurrent);
}

AnsiString StreamReadAnsiString(TStream* AStream, Integer ACount)
{
    if (ACount <= 0)
        return {};
    // Checked before the allocation, so a corrupt length raises an error instead of reserving a
    // huge string.
    if (ACount > BytesLeft(AStream))
        throw EReadError(u"Stream read error");
    AnsiString result(size_t(ACount), '\0');
    StreamReadBuffer(AStream, result.data(), ACount);
    return result;
}

Integer StreamWriteAnsiString(TStream* AStream, std::string_view S)
{
    StreamWriteBuffer(AStream, S.data(), Int64(S.size()));
    return Integer(S.size());
}

Integer StreamWriteZeros(TStream* AStream, Integer ACount)
{
    if (ACount < 1)
        return 0;
    const std::vector<Byte> zeros(size_t(ACount), 0);
    StreamWriteBuffer(AStream, zeros.data(), ACount);
    return ACount;
}

UnicodeString StreamReadWideStringWithLength(TStream* AStream)
{
    Word count = 0;
    StreamReadBuffer(AStream, &count, sizeof count);
    // The stored count is in 16-bit units, so a count of 10 needs 20 bytes to be left.
    if (Int64(count) * 2 > BytesLeft(AStream))
        throw EReadError(u"Stream read error");
    UnicodeString result(count, u'\0');
    StreamReadBuffer(AStream, result.data(), Int64(count) * 2);
    return result;
}

Integer StreamWriteWideStringWithLength(TStream* AStream, std::u16string_view S)
{
    // The 16-bit count would cut the text short.
    if (S.size() > 0xFFFF)
        throw EWriteError(u"Stream write error: a text of " + IntToStr(Int64(S.size())) +
                          u" characters does not fit a 16-bit length");
    const Word count = Word(S.size());
    StreamWriteBuffer(AStream, &count, sizeof count);
    StreamWriteBuffer(AStream, S.data(), Int64(S.size()) * 2);
    // The result is the bytes written, prefix included: "abc" gives 2 + 6 = 8.
    return 2 + 2 * Integer(count);
}

Integer StreamWriteString(TStream* AStream, std::u16string_view S, TNUXTextEncoding AEncoding)
{
    if (AEncoding == teAnsi)
        return StreamWriteAnsiString(AStream, WideToAnsiString(S));
    if (AEncoding == teUTF8)
        return StreamWriteAnsiString(AStream, EncodeUTF8(S));
    // Every encoding other than ANSI and UTF-8 ends up here and is written as raw 16-bit units;
    // the result counts bytes, as in the branches above.
    StreamWriteBuffer(AStream, S.data(), Int64(S.size()) * 2);
    return Integer(S.size()) * 2;
}

void StreamWriteBOM(TStream* AStream, TNUXTextEncoding AEncoding)
{
    if (AEncoding == teUTF8)
        StreamWriteAnsiString(AStream, "\xEF\xBB\xBF");
    else if (AEncoding != teAnsi)
        StreamWriteAnsiString(AStream, "\xFF\xFE");
}

void StreamReadText(TStream* AStream, TNUXTextEncoding ADefaultEncoding, TNUXTextEncoding& AEncoding,
                    Int64 AMaxBytes, UnicodeString& AText)
{
    const Int64 start = AStream->Position();
    AEncoding = DetectStreamBOM(AStream);
    // A moved position is the sign that a signature was consumed. A signature outranks the
    // caller's default, which applies only without one and only when it isn't teNone.
    const bool hasSignature = AStream->Position() != start;
    if (!hasSignature && ADefaultEncoding != teNone)
        AEncoding = ADefaultEncoding;
    // Counted after the signature, so AMaxBytes limits the text bytes alone.
    Int64 count = BytesLeft(AStream);
    if (AMaxBytes > 0)
        count = std::min(count, AMaxBytes);
    if (count > MaxStreamTextBytes)
        throw EReadError(u"Stream read error: a text of " + IntToStr(count) + u" bytes is over the limit");
    if (AEncoding != teAnsi && AEncoding != teUTF8) {
        // Halving drops an odd last byte: 7 bytes give 3 characters, and the seventh stays unread
        // in the stream.
        AText.assign(size_t(count / 2), u'\0');
        StreamReadBuffer(AStream, AText.data(), Int64(AText.size()) * 2);
        return;
    }
    AnsiString bytes(size_t(count), '\0');
    StreamReadBuffer(AStream, bytes.data(), count);
    if (AEncoding == teAnsi) {
        AText = AnsiToWideString(bytes);
        return;
    }
    // A byte limit can split a character. The incomplete tail is removed and the stream steps back
    // over it, so the next read starts on a whole character.
    if (AMaxBytes > 0) {
        const size_t cut = CutSequenceLength(bytes);
        bytes.erase(bytes.end() - std::ptrdiff_t(cut), bytes.end());
        AStream->Seek(-Int64(cut), soCurrent);
    }
    AText = DecodeUTF8(bytes, hasSignature);
    // An empty result from bytes that aren't empty counts as a failed UTF-8 decode, and the same
    // bytes are then taken as ANSI.
    if (AText.empty() && !bytes.empty())
        AText = AnsiToWideString(bytes);
}

UnicodeString StreamReadText(TStream* AStream, TNUXTextEncoding ADefaultEncoding)
{
    TNUXTextEncoding encoding;
    UnicodeString text;
    StreamReadText(AStream, ADefaultEncoding, encoding, 0, text);
    return text;
}

Int64 StreamSearch(TStream* AStream, const std::vector<AnsiString>& APatterns, Integer& AFoundPattern,
                   Int64 ALimit)
{
    AFoundPattern = -1;
    size_t longest = 0;
    for (const AnsiString& pattern : APatterns)
        longest = std::max(longest, pattern.size());
    // With no pattern, or only empty ones, there is nothing to find, and the stream has not been
    // moved yet.
    if (longest == 0)
        return -1;
    // Each chunk keeps the last L bytes of the one before, so a hit across a
    // boundary is found; the buffer holds at least 2 L so every chunk reads.
    const Int64 overlap = Int64(longest) + 1;
    const Int64 bufferSize = std::max<Int64>(4096, 2 * overlap);
    const Int64 step = bufferSize - overlap;
    // ALimit sets a number of chunks rather than an exact end. With a longest pattern of 8,
    // overlap is 9, the buffer 4096 and step 4087; a limit of 10000 gives 5904 / 4087 + 2 = 3
    // chunks, so a hit a little past the limit can be returned.
    const Int64 chunks = (ALimit - bufferSize) / step + 2;

    const Int64 start = AStream->Position();
    std::string buffer;
    Int64 base = start, result = -1;
    for (Int64 chunk = 0; chunk < chunks && result < 0; ++chunk) {
        // base is the stream position of the buffer's first byte, so it must advance by exactly
        // what is erased. In that example the second pass drops 4087 - 9 = 4078 bytes.
        if (Int64(buffer.size()) > overlap) {
            base += Int64(buffer.size()) - overlap;
            buffer.erase(0, buffer.size() - size_t(overlap));
        }
        const size_t kept = buffer.size();
        buffer.resize(kept + size_t(step));
        const Int64 read = AStream->Read(buffer.data() + kept, step);
        // Trimmed to what was really read, so the zero filling from the resize can't match a
        // pattern.
        buffer.resize(kept + size_t(std::max<Int64>(read, 0)));
        size_t earliest = std::string::npos;
        for (size_t i = 0; i < APatterns.size(); ++i) {
            const size_t hit = APatterns[i].empty() ? std::string::npos : buffer.find(APatterns[i]);
            // npos is the largest size_t, so a miss never wins. The strict comparison gives a tie
            // at one offset to the pattern listed first.
            if (hit < earliest) {
                earliest = hit;
                AFoundPattern = Integer(i);
            }
        }
        if (earliest != std::string::npos)
            result = base + Int64(earliest);
        if (read < step)
            break;
    }
    // Restored for a hit and a miss alike; StreamSeekTo relies on this to leave the stream in
    // place when nothing is found.
    AStream->SetPosition(start);
    return result;
}

bool StreamSeekTo(TStream* AStream, const std::vector<AnsiString>& APatterns, Integer& AFoundPattern,
                  Int64 ALimit)
{
    const Int64 hit = StreamSearch(AStream, APatterns, AFoundPattern, ALimit);
    if (hit < 0)
        return false;
    AStream->SetPosition(hit);
    return true;
}

// Replaces AOldSize bytes at APosition with ANewData, or removes them when it is null, by shifting
// the tail within the same stream. The order of moving and writing depends on the sign of shift,
// since the old and new places of the tail can overlap. An exception midway leaves the stream
// partly changed.
void StreamReplaceBlock(TStream* AStream, TMemoryStream* ANewData, const TNUXStreamProgress& AProgress,
                        Int64 AOldSize, Int64 APosition)
{
    const Int64 newSize = ANewData ? ANewData->Size() : 0;
    const Int64 size = AStream->Size();
    const Int64 tailStart = APosition + AOldSize;
    const Int64 tailLength = std::max<Int64>(size - tailStart, 0);
    const Int64 shift = newSize - AOldSize;
    std::vector<Byte> block;
    Int64 moved = 0;
    auto moveBlock = [&](Int64 from, Int64 length) {
        block.resize(size_t(length));
        AStream->SetPosition(from);
        StreamReadBuffer(AStream, block.data(), length);
        AStream->SetPosition(from + shift);
        StreamWriteBuffer(AStream, block.data(), length);
        moved += length;
        // The percentage is of the whole stream, though only the tail moves: with a size of 1000
        // and a tail of 400, the last report is 40.
        if (AProgress && size > 0) {
            try {
                AProgress(Double(moved) * 100 / Double(size));
            } catch (...) {
                // The move goes on whatever the progress display does.
            }
        }
    };
    auto writeNewData = [&] {
        AStream->SetPosition(APosition);
        if (newSize > 0)
            StreamWriteBuffer(AStream, ANewData->Memory(), newSize);
    };
    // When growing, the tail moves last block first, so no write lands on bytes still to be read.
    // The new data must wait: replacing 10 bytes at 100 with 30 covers 100 to 130, where the tail
    // began at 110.
    if (shift > 0) {
        for (Int64 end = tailStart + tailLength; end > tailStart;) {
            const Int64 length = std::min(BlockSize, end - tailStart);
            end -= length;
            moveBlock(end, length);
        }
        writeNewData();
    } else {
        // Here the new data ends at or before the tail, so it can go in first. With equal sizes
        // the tail stays put and nothing else is needed.
        writeNewData();
        if (shift < 0) {
            // Shrinking moves blocks front to back, because each one lands on space already read
            // or replaced.
            for (Int64 from = tailStart; from < tailStart + tailLength;) {
                const Int64 length = std::min(BlockSize, tailStart + tailLength - from);
                moveBlock(from, length);
                from += length;
            }
            // Cuts off the leftover end: 1000 bytes with 10 replaced by 4 become 994.
            AStream->SetSize(tailStart + tailLength + shift);
        }
    }
}

} // namespace v3
