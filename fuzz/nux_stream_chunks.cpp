// Any bytes read as nested chunks, the way the format readers walk them, with
// the data of some identifiers read through the counted-string, text and
// search routines. A bad input may only end in EReadError; every chunk must
// write back to the bytes it was read from.
#include "NUX/Base/NUX.Utils.Stream.h"
#include "fuzz/fuzz_support.h"

namespace {
constexpr int MaxDepth = 16;

std::string_view View(TMemoryStream& stream)
{
    return {static_cast<const char*>(stream.Memory()), size_t(stream.Size())};
}

void ReadChunks(TMemoryStream* stream, int depth);

void ReadData(Cardinal identifier, TMemoryStream* data, int depth)
{
    TMemoryStream copy;
    switch (identifier) {
    case ChunkIdentifier("wstr"):
        while (data->Position() < data->Size()) {
            Int64 start = data->Position();
            UnicodeString text;
            Integer count = StreamReadWideStringWithLength(data, text);
            Check(Integer(text.size()) == count && data->Position() == start + 2 + 2 * Int64(count));
            Check(StreamWriteWideStringWithLength(&copy, text) == 2 + 2 * count);
        }
        Check(View(copy) == View(*data));
        break;
    case ChunkIdentifier("astr"):
        while (data->Position() < data->Size()) {
            AnsiString bytes;
            Integer count = StreamReadAnsiStringWithLength(data, bytes);
            Check(Integer(bytes.size()) == count);
            StreamWriteAnsiStringWithLength(&copy, bytes);
        }
        Check(View(copy) == View(*data));
        break;
    case ChunkIdentifier("blob"): {
        // A count from the data: it must fail cleanly when it is too large.
        Integer count = data->ReadValue<Integer>();
        AnsiString bytes;
        StreamReadAnsiString(data, count, bytes);
        Check(Int64(bytes.size()) == std::max(count, 0));
        break;
    }
    case ChunkIdentifier("text"): {
        UnicodeString text;
        TEncoding* encoding;
        StreamReadText(data, nullptr, encoding, text);
        Check(encoding != nullptr && text.size() <= size_t(data->Size()));
        break;
    }
    case ChunkIdentifier("srch"): {
        // The first byte gives the pattern length, the pattern follows.
        Byte length = data->ReadValue<Byte>();
        AnsiString pattern;
        StreamReadAnsiString(data, length, pattern);
        Int64 start = data->Position();
        AnsiString found;
        if (StreamSearch(data, {pattern, pattern.substr(0, 1)}, found, data->Size())) {
            Int64 at = data->Position();
            Check(!found.empty() && at >= start && at + Int64(found.size()) <= data->Size());
            Check(View(*data).substr(size_t(at), found.size()) == found);
        } else {
            Check(found.empty() && data->Position() == start);
        }
        break;
    }
    case ChunkIdentifier("list"):
        if (depth < MaxDepth)
            ReadChunks(data, depth + 1);
        break;
    }
}

void ReadChunks(TMemoryStream* stream, int depth)
{
    while (stream->Size() - stream->Position() >= 8) {
        const Int64 header = stream->Position();
        Cardinal identifier = stream->ReadValue<Cardinal>();
        Int64 size = stream->ReadValue<Cardinal>();
        TMemoryStream data;
        StreamCopy(&data, stream, size); // a size beyond the container fails here
        data.SetPosition(0);
        try {
            ReadData(identifier, &data, depth);
        } catch (const EReadError&) {
        }

        TMemoryStream written;
        Int64 dataPosition;
        StreamBeginWriteChunk(&written, identifier, dataPosition);
        StreamCopyAll(&written, &data);
        StreamEndWriteChunk(&written, dataPosition);
        Check(View(written) == View(*stream).substr(size_t(header), size_t(8 + size)));
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    try {
        ReadChunks(&stream, 0);
    } catch (const EReadError&) {
    }
    return 0;
}
