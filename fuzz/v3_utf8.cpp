// ORVO3SE's text decoding over any bytes: DecodeUTF8 fails with "" or yields
// text that encodes and decodes back; AutoDecode and DetectBOM never fail;
// StreamReadText reads each encoding, with and without a byte limit.
#include "version3/NUX/NUX.StreamUtils.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const UnicodeString text = v3::DecodeUTF8(bytes);
    Check(text.size() <= size && v3::DecodeUTF8(v3::EncodeUTF8(text)) == text);
    Check(v3::DecodeUTF8(bytes, true).size() <= size);
    if (v3::IsUTF8(bytes))
        Check(v3::AutoDecode(bytes) == text);
    Integer bomSize = -1;
    v3::TNUXTextEncoding encoding{};
    v3::DetectBOM(data, Integer(size), bomSize, encoding);
    Check(bomSize >= 0 && bomSize <= 3 && size_t(bomSize) <= size);

    for (v3::TNUXTextEncoding assumed : {v3::teNone, v3::teUTF8, v3::teUnicode}) {
        TMemoryStream stream;
        stream.WriteBuffer(data, Int64(size));
        stream.SetPosition(0);
        UnicodeString read;
        const Int64 limit = size > 0 ? Int64(data[0] % 8) : 0;
        v3::StreamReadText(&stream, assumed, encoding, limit, read);
        Check(stream.Position() <= stream.Size() && read.size() <= size);
    }
    return 0;
}
