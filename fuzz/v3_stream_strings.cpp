// ORVO3SE's length-prefixed strings and pattern search over any bytes: a
// read either raises EReadError or gives a text that writes back to the same
// bytes; a search finds a pattern where it is and keeps the position.
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "version3/NUX/NUX.StreamUtils.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, Int64(size));
    stream.SetPosition(0);
    while (stream.Position() < stream.Size()) {
        const Int64 start = stream.Position();
        try {
            const UnicodeString text = v3::StreamReadWideStringWithLength(&stream);
            TMemoryStream again;
            v3::StreamWriteWideStringWithLength(&again, text);
            Check(again.Size() == stream.Position() - start &&
                  std::memcmp(again.Memory(), data + start, size_t(again.Size())) == 0);
        } catch (const EReadError&) {
            break;
        }
    }

    // The first byte is the length of a pattern taken from the end.
    if (size < 2)
        return 0;
    const size_t length = std::min<size_t>(data[0] % 64 + 1, size - 1);
    const AnsiString pattern(reinterpret_cast<const char*>(data + size - length), length);
    stream.SetPosition(1);
    Integer found = -1;
    const Int64 hit = v3::StreamSearch(&stream, {pattern, "ID3"}, found, Int64(size));
    Check(stream.Position() == 1);
    Check(hit >= 1 && found >= 0);
    const AnsiString& which = found == 0 ? pattern : AnsiString("ID3");
    Check(std::memcmp(data + hit, which.data(), which.size()) == 0);
    return 0;
}
