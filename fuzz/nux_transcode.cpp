// The decoders of outside text (hexadecimal, Base64, punycode host names,
// transliteration) over any bytes: bad input is refused without touching the
// target stream, and whatever decodes encodes and decodes back to itself.
#include <string_view>

#include "NUX/Base/NUX.Utils.Strings.Transcode.h"
#include "fuzz/fuzz_support.h"

namespace {
// Feeds the same bytes to each decoder in turn. The Base64 and hex checks first put "keep" into
// the target stream, so a refused decode shows up as any change to those four bytes. Accepted
// input is compared by its decoded form, because different encoded texts can stand for the same
// data.
std::string_view Contents(TMemoryStream& stream)
{
    return {static_cast<const char*>(stream.Memory()), size_t(stream.Size())};
}

void Base64(std::string_view bytes)
{
    TMemoryStream stream;
    stream.WriteBuffer("keep", 4);
    // The position is at 4 after the marker, so output is appended: three decoded bytes give a
    // size of 7. A negative count means refusal.
    NativeInt count = TNUXMimecode::Decode(bytes.data(), NativeInt(bytes.size()), &stream);
    if (count < 0) {
        Check(Contents(stream) == "keep");
        return;
    }
    Check(stream.Size() == 4 + count && count <= NativeInt(bytes.size()));
    TBytes decoded(reinterpret_cast<const Byte*>(stream.Memory()) + 4, size_t(count));
    Check(TNUXMimecode::DecodeBytes(TNUXMimecode::EncodeBytes(decoded)) == decoded);
}

void Hex(std::u16string_view code)
{
    TMemoryStream stream;
    stream.WriteBuffer("keep", 4);
    // Starting inside the marker also shows whether a refusal moves the position.
    stream.SetPosition(2);
    if (!TNUXHexcode::Decode(code, &stream)) {
        Check(Contents(stream) == "keep" && stream.Position() == 2);
        return;
    }
    Check(stream.Position() == 2 + Int64(code.size() / 2));
    TMemoryStream again;
    Check(TNUXHexcode::Decode(TNUXHexcode::Encode(static_cast<const Byte*>(stream.Memory()) + 2,
                                                  NativeInt(code.size() / 2)),
                              &again));
    // Decoding overwrites from offset 2, so a single byte leaves the marker's final "p" behind it;
    // the length given to substr keeps that out.
    Check(Contents(again) == Contents(stream).substr(2, code.size() / 2));
    TNUXHexcode::DecodeString(code);
}

// Runs the conversion twice: the null-output pass yields the length, and the second fills a buffer
// of that size and must report the same length.
UnicodeString Punycode(std::u16string_view code, bool decode, TNUXPunycodeStatus& status)
{
    Integer length = 0;
    auto run = [&](char16_t* out) {
        return decode ? TNUXPunycode::Decode(code.data(), Integer(code.size()), out, length)
                      : TNUXPunycode::Encode(code.data(), Integer(code.size()), out, length);
    };
    status = run(nullptr);
    if (status != apcOK)
        return {};
    UnicodeString output(size_t(length), u'\0');
    status = run(output.data());
    Check(status == apcOK && size_t(length) == output.size());
    return output;
}

void Punycode(std::u16string_view code)
{
    TNUXPunycodeStatus status;
    UnicodeString text = Punycode(code, true, status);
    if (status != apcOK)
        return;
    UnicodeString again = Punycode(text, false, status);
    // The left operand must come first, since the call on the right overwrites status.
    Check(status == apcOK && Punycode(again, true, status) == text);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    UnicodeString text = AsciiToString(bytes); // one char per byte
    Base64(bytes);
    Hex(text);
    Punycode(text);
    TNUXPunycode::DecodeDomain(AnsiString(bytes));
    TNUXTranslit::Decode(text);
    return 0;
}
