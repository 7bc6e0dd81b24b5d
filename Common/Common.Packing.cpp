#include "Common/Common.Packing.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr Integer DeflateBufferSize = 32768;
// A multiple of 4, so that block edges fall on the scrambler's word grid.
constexpr Integer InflateBlockSize = 40960;

const char16_t* SUnpackError = u"Unpack Error";

// Fills the block unless the stream ends first.
Int64 ReadBlock(TStream* stream, Byte* block, Int64 size)
{
    Int64 done = 0;
    while (done < size) {
        Int64 count = stream->Read(block + done, size - done);
        if (count <= 0)
            break;
        done += count;
    }
    return done;
}

// What the rest of the source may inflate to.
Int64 InflatedSizeLimit(TStream* source)
{
    Int64 remaining = std::max<Int64>(source->Size() - source->Position(), 0);
    if (remaining > PYXMaxInflatedSize / PYXZlibMaxRatio)
        return PYXMaxInflatedSize;
    return remaining * PYXZlibMaxRatio;
}

struct TInflater {
    z_stream Z{};
    TInflater()
    {
        if (inflateInit(&Z) != Z_OK)
            CheckZlibResult(Z_MEM_ERROR);
    }
    ~TInflater() { inflateEnd(&Z); }
};

struct TDeflater {
    z_stream Z{};
    TDeflater() { CheckZlibResult(deflateInit(&Z, 9)); }
    ~TDeflater() { deflateEnd(&Z); }
};

} // namespace

void ScrambleBuffer(void* buffer, Int64 count, Cardinal key)
{
    Byte* bytes = static_cast<Byte*>(buffer);
    Cardinal mask = key ^ PYXScramblerConstant;
    for (Int64 i = 0; i + 4 <= count; i += 4) {
        Cardinal word = Cardinal(bytes[i]) | Cardinal(bytes[i + 1]) << 8 | Cardinal(bytes[i + 2]) << 16 |
                        Cardinal(bytes[i + 3]) << 24;
        word ^= mask;
        bytes[i] = Byte(word);
        bytes[i + 1] = Byte(word >> 8);
        bytes[i + 2] = Byte(word >> 16);
        bytes[i + 3] = Byte(word >> 24);
    }
}

Integer CheckZlibResult(Integer code)
{
    if (code < 0)
        throw EZDecompressionError(Utf8ToString(zError(code)));
    return code;
}

namespace {

// Packages use no preset dictionary; a stream that asks for one makes no
// progress and would never end.
int CheckInflateResult(int code)
{
    if (code == Z_NEED_DICT)
        throw EZDecompressionError(Utf8ToString(zError(code)));
    return CheckZlibResult(code);
}

} // namespace

void DeflateStreamScrambled(TStream* source, TStream* target, const Cardinal* key, const TPackingProgress& onProgress)
{
    source->SetPosition(0);
    Int64 sourceSize = source->Size();
    std::vector<Byte> input(DeflateBufferSize);
    std::vector<Byte> output(DeflateBufferSize);
    Integer used = 0;
    TDeflater deflater;
    z_stream& z = deflater.Z;

    // With a key only whole words leave, so the mask lies on the grid of the
    // whole compressed string; the final call lets the rest out.
    auto writeOut = [&](bool final) {
        Integer count = key && !final ? used & ~3 : used;
        if (count == 0)
            return;
        if (key)
            ScrambleBuffer(output.data(), count, *key);
        target->WriteBuffer(output.data(), count);
        std::memmove(output.data(), output.data() + count, size_t(used - count));
        used -= count;
    };
    auto step = [&](int flush) {
        z.next_out = output.data() + used;
        z.avail_out = uInt(DeflateBufferSize - used);
        int result = deflate(&z, flush);
        if (result < 0 && result != Z_BUF_ERROR)
            CheckZlibResult(result);
        used = DeflateBufferSize - Integer(z.avail_out);
        writeOut(false);
        return result;
    };

    while (true) {
        Int64 count = ReadBlock(source, input.data(), DeflateBufferSize);
        if (count == 0)
            break;
        if (onProgress)
            onProgress(source->Position(), sourceSize);
        z.next_in = input.data();
        z.avail_in = uInt(count);
        do
            step(Z_NO_FLUSH);
        while (z.avail_in > 0 || z.avail_out == 0);
    }
    z.next_in = nullptr;
    z.avail_in = 0;
    while (step(Z_FINISH) != Z_STREAM_END || z.avail_out == 0) {
    }
    writeOut(true);
}

std::unique_ptr<TMemoryStream> InflateStreamScrambled(TStream* source, const Cardinal* key, Int64 size,
                                                      const TPackingProgress& onProgress)
{
    const Int64 limit = InflatedSizeLimit(source);
    // A stored size is checked before its memory is taken.
    if (size < 0 || size > limit)
        throw EUnpackError(SUnpackError);
    // Without one the output grows as it comes, in one pass over the source,
    // to one byte past the cap at most: that byte tells the stream goes on.
    const bool sized = size > 0;
    Int64 capacity = sized ? size : std::min(std::max<Int64>((source->Size() - source->Position()) * 4, 65536), limit + 1);
    // The room is not zeroed: only what zlib writes is ever read, and the
    // pages it never reaches are never touched.
    auto memory = std::make_unique<TMemoryStream>();
    memory->SetCapacity(capacity);

    TInflater inflater;
    z_stream& z = inflater.Z;
    z.next_out = static_cast<Byte*>(memory->Memory());
    z.avail_out = uInt(capacity);
    auto grow = [&] {
        if (capacity > limit)
            throw EUnpackError(SUnpackError);
        capacity = std::min(capacity * 2, limit + 1);
        memory->SetCapacity(capacity);
        z.next_out = static_cast<Byte*>(memory->Memory()) + z.total_out;
        z.avail_out = uInt(capacity - Int64(z.total_out));
    };
    Int64 sourceSize = source->Size();
    std::vector<Byte> block(InflateBlockSize);
    while (true) {
        Int64 count = ReadBlock(source, block.data(), InflateBlockSize);
        if (count == 0)
            break;
        if (onProgress)
            onProgress(source->Position(), sourceSize);
        if (key)
            ScrambleBuffer(block.data(), count, *key);
        z.next_in = block.data();
        z.avail_in = uInt(count);
        if (sized) {
            CheckInflateResult(inflate(&z, Z_NO_FLUSH));
            continue;
        }
        while (CheckInflateResult(inflate(&z, Z_NO_FLUSH)) != Z_STREAM_END && z.avail_out == 0)
            grow();
    }
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || Int64(z.total_out) > limit)
        throw EUnpackError(SUnpackError);
    memory->SetSizeWritten(Int64(z.total_out));
    memory->SetPosition(0);
    return memory;
}
