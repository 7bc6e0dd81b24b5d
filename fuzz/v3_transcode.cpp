// ORVO3SE's decoders of outside text (hexadecimal, Base64, Punycode host
// names) over any bytes: bad input is refused, a bad hexadecimal pair leaves
// the stream cut where it was, and whatever decodes encodes back.
#include <cstring>
#include <memory>
#include <string_view>

#include "version3/NUX/NUX.StringsUtils.Encoding.h"
#include "fuzz/fuzz_support.h"

namespace {
std::string_view Contents(TMemoryStream& stream)
{
    return {static_cast<const char*>(stream.Memory()), size_t(stream.Size())};
}

void Base64(std::u16string_view code)
{
    TMemoryStream stream;
    if (!v3::TNUXMimicode::Decode(code, &stream))
        return;
    Check(stream.Position() == 0 && stream.Size() <= Int64(code.size()));
    std::unique_ptr<TMemoryStream> encoded(v3::TNUXMimicode::Encode(stream.Memory(), Integer(stream.Size())));
    TMemoryStream again;
    const std::string_view text = Contents(*encoded);
    Check(v3::TNUXMimicode::Decode(UnicodeString(text.begin(), text.end()), &again));
    Check(Contents(again) == Contents(stream));
}

void Hex(std::u16string_view code)
{
    TMemoryStream stream;
    stream.WriteBuffer("keep", 4);
    stream.SetPosition(2);
    if (!v3::TNUXHexcode::DecodeString(code, &stream)) {
        Check(stream.Size() <= 4 && Contents(stream) == std::string_view("keep").substr(0, size_t(stream.Size())));
        return;
    }
    Check(stream.Position() == 2 + Int64(code.size() / 2));
    const UnicodeString encoded = v3::TNUXHexcode::Encode(static_cast<const Byte*>(stream.Memory()) + 2,
                                                          Integer(code.size() / 2));
    Check(encoded.size() == code.size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const UnicodeString text(bytes.begin(), bytes.end()); // one char per byte
    Base64(text);
    Hex(text);
    const UnicodeString host = v3::TNUXPunycode::DecodeDomain(bytes);
    v3::TNUXPunycode::EncodeDomain(host);
    const UnicodeString units = Utf16Units(data, size);
    v3::TNUXPunycode::EncodeDomain(units);
    return 0;
}
