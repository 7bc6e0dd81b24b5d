// The UTF-8 decoder over any bytes: it either fails with "" or yields text
// that encodes and decodes back to itself.
#include <cstdlib>

#include "NUX/Base/NUX.Utils.Strings.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UnicodeString text = DecodeUTF8(bytes);
    if (text.size() > size || DecodeUTF8(EncodeUTF8(text)) != text)
        std::abort();
    // Any UTF-16, lone surrogates included, survives the round trip too.
    const UnicodeString units = Utf16Units(data, size);
    if (DecodeUTF8(EncodeUTF8(units)) != units)
        std::abort();
    return 0;
}
