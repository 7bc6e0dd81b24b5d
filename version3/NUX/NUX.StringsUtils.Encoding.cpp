/*
 * Computes CRC-32 checksums and converts between bytes and hexadecimal, Base64 or Punycode text.
 * The stream checksum feeds small blocks to the buffer version and carries the running value
 * along. The hexadecimal and Base64 decoders gather their bytes in a vector and write to the
 * target stream only when the whole text has decoded. Host names are split at the dots, each label
 * goes through the RFC 3492 coder on its own, and a label the coder does not take is converted
 * through the ANSI page instead. Nothing is kept between calls.
 */
#include "version3/NUX/NUX.StringsUtils.Encoding.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/os/CodePages.h"
#include "version3/NUX/NUX.StringsUtils.h"

namespace v3 {

Cardinal UpdateCrc32(const void* AData, Integer ACount, Cardinal ACrc, const Cardinal* ATable)
{
    // A negative count would become a huge size_t, so anything not above 0 returns the running
    // value unchanged.
    return ACount > 0 ? UpdateCRC32(ACrc, AData, size_t(ACount), ATable) : ACrc;
}

Cardinal Crc32OfStream(TStream* AStream, const Cardinal* ATable)
{
    Byte block[256];
    Cardinal crc = 0;
    // A read of 0 bytes ends the loop. Short reads are harmless, because the value carried in crc
    // makes the result independent of where the blocks are cut.
    while (Int64 read = AStream->Read(block, sizeof block))
        crc = UpdateCrc32(block, Integer(read), crc, ATable);
    return crc;
}

// --- Hexadecimal ---------------------------------------------------------------------------------

namespace {

// The value 0 to 15 of a digit in either case, for example 15 for "F" and "f"; -1 for any other
// char, which callers must test before shifting.
Integer HexDigit(char16_t C)
{
    if (C >= u'0' && C <= u'9')
        return C - u'0';
    if (C >= u'A' && C <= u'F')
        return C - u'A' + 10;
    if (C >= u'a' && C <= u'f')
        return C - u'a' + 10;
    return -1;
}

} // namespace

bool TNUXHexcode::Decode(char16_t AHi, char16_t ALo, Byte& AByte)
{
    // Both digits are checked before AByte is written, so a bad pair leaves it untouched. "4" and
    // "F" give 4 << 4 | 15 = 79.
    const Integer hi = HexDigit(AHi), lo = HexDigit(ALo);
    if (hi < 0 || lo < 0)
        return false;
    AByte = Byte(hi << 4 | lo);
    return true;
}

bool TNUXHexcode::DecodeString(std::u16string_view AText, TStream* AStream)
{
    if (!AStream || AText.empty() || AText.size() % 2)
        return false;
    const Int64 start = AStream->Position();
    std::vector<Byte> bytes(AText.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!Decode(AText[2 * i], AText[2 * i + 1], bytes[i])) {
            // No decoded byte has been written at this point; the cut drops what the stream
            // already held behind the start position.
            AStream->SetSize(start);
            AStream->SetPosition(start);
            return false;
        }
    AStream->WriteBuffer(bytes.data(), Int64(bytes.size()));
    return true;
}

UnicodeString TNUXHexcode::Encode(const void* ABuffer, Integer ACount)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    const auto* bytes = static_cast<const Byte*>(ABuffer);
    // A negative count counts as 0 and gives an empty text; the loop below then does not run
    // either.
    UnicodeString text(size_t(std::max(ACount, 0)) * 2, u'0');
    for (Integer i = 0; i < ACount; ++i) {
        text[2 * size_t(i)] = digits[bytes[i] >> 4];
        text[2 * size_t(i) + 1] = digits[bytes[i] & 15];
    }
    return text;
}

UnicodeString TNUXHexcode::Encode(TStream* AStream)
{
    // A memory stream is encoded straight from its buffer, which keeps its position. Any other
    // stream is rewound and read through, so it ends up at its end.
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(AStream))
        return Encode(memory->Memory(), Integer(memory->Size()));
    std::vector<Byte> bytes(size_t(AStream->Size()));
    AStream->SetPosition(0);
    AStream->ReadBuffer(bytes.data(), Int64(bytes.size()));
    return Encode(bytes.data(), Integer(bytes.size()));
}

// --- Base64 ----------------------------------------------------------------------------------------

namespace {

constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of a char, or -1. White space, line breaks and "=" also give -1, so they fail
// a text wherever Decode has not stripped them.
Integer Base64Value(char16_t C)
{
    if (C >= u'A' && C <= u'Z')
        return C - u'A';
    if (C >= u'a' && C <= u'z')
        return C - u'a' + 26;
    if (C >= u'0' && C <= u'9')
        return C - u'0' + 52;
    return C == u'+' ? 62 : C == u'/' ? 63 : -1;
}

} // namespace

bool TNUXMimicode::Decode(std::u16string_view AText, TMemoryStream* AMemoryStream)
{
    size_t length = AText.size();
    // At most two "=" are stripped and none are required: "TQ==" and "TQ" decode alike. A third
    // one stays in the text and fails as a char outside the alphabet.
    for (Integer pad = 0; pad < 2 && length > 0 && AText[length - 1] == u'='; ++pad)
        --length;
    // A group of one char carries no byte.
    if (length % 4 == 1)
        return false;
    std::vector<Byte> bytes;
    bytes.reserve(length / 4 * 3 + 2);
    Cardinal group = 0;
    for (size_t i = 0; i < length; ++i) {
        const Integer value = Base64Value(AText[i]);
        if (value < 0)
            return false;
        // Each char adds six bits at the low end, and four of them make 24 bits or three bytes.
        // "TWFu" has the values 19, 22, 5 and 46, which give 4D 61 6E.
        group = group << 6 | Cardinal(value);
        if (i % 4 == 3) {
            bytes.insert(bytes.end(), {Byte(group >> 16), Byte(group >> 8), Byte(group)});
            group = 0;
        }
    }
    // Two leftover chars hold 12 bits, one byte and 4 spare bits; three hold 18 bits, two bytes
    // and 2 spare bits. The spare bits are dropped unchecked. "TQ" gives 19 << 6 | 16 = 1232, and
    // 1232 >> 4 is 4D.
    if (length % 4 == 2)
        bytes.push_back(Byte(group >> 4));
    else if (length % 4 == 3)
        bytes.insert(bytes.end(), {Byte(group >> 10), Byte(group >> 2)});
    // The target is first touched here, so a text that fails leaves its content and position as
    // they were. An empty text succeeds and empties the stream.
    AMemoryStream->SetSize(Int64(bytes.size()));
    if (!bytes.empty())
        std::copy(bytes.begin(), bytes.end(), static_cast<Byte*>(AMemoryStream->Memory()));
    AMemoryStream->SetPosition(0);
    return true;
}

TMemoryStream* TNUXMimicode::Encode(const void* ABuffer, Integer ACount)
{
    const auto* bytes = static_cast<const Byte*>(ABuffer);
    std::string text;
    text.reserve((size_t(std::max(ACount, 0)) + 2) / 3 * 4);
    for (Integer i = 0; i < ACount; i += 3) {
        const Integer left = std::min(ACount - i, 3);
        const Cardinal group = Cardinal(bytes[i]) << 16 | (left > 1 ? Cardinal(bytes[i + 1]) << 8 : 0) |
                               (left > 2 ? bytes[i + 2] : 0);
        // N bytes fill N + 1 chars and "=" pads the rest up to four. The single byte 4D gives the
        // values 19 and 16, hence "TQ==".
        for (Integer k = 0; k < 4; ++k)
            text.push_back(k <= left ? Base64Alphabet[group >> (18 - 6 * k) & 63] : '=');
    }
    auto* stream = New<TMemoryStream>();
    stream->WriteBuffer(text.data(), Int64(text.size()));
    stream->SetPosition(0);
    return stream;
}

// --- Punycode ----------------------------------------------------------------------------------

namespace {

// The parameters RFC 3492 fixes for Punycode. Encoder and decoder share them and must agree, or
// the digits cannot be read back.
constexpr Cardinal Base = 36, TMin = 1, TMax = 26, Skew = 38, Damp = 700, InitialBias = 72, InitialN = 128;
constexpr Cardinal MaxCodePoint = 0xFFFF;
constexpr Cardinal MaxInt = 0x7FFFFFFF;

// Sets the bias for the next number from the size of the last one, so that numbers of similar size
// take few digits. The first delta is divided by 700 instead of 2, as it also spans the jump from
// 128 to the first code point. A first delta of 869 with 7 points becomes 1, and the bias 36 * 1 /
// 39 = 0.
Cardinal Adapt(Cardinal delta, Cardinal points, bool first)
{
    delta = first ? delta / Damp : delta / 2;
    delta += delta / points;
    Cardinal k = 0;
    for (; delta > (Base - TMin) * TMax / 2; k += Base)
        delta /= Base - TMin;
    return k + (Base - TMin + 1) * delta / (delta + Skew);
}

char EncodeDigit(Cardinal d) { return char(d < 26 ? 'a' + d : '0' + d - 26); }

Integer DecodeDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0' + 26;
    if (c >= 'a' && c <= 'z')
        return c - 'a';
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    return -1;
}

// k - bias held within 1 to 26. With the first bias of 72, the digits at k = 36 and 72 have the
// threshold 1, and the one at 108 has 26.
Cardinal Threshold(Cardinal k, Cardinal bias) { return k <= bias ? TMin : k >= bias + TMax ? TMax : k - bias; }

// RFC 3492's decoder; nothing on bad input or a code point beyond 16 bits.
std::optional<UnicodeString> PunyDecode(std::string_view input)
{
    // The last hyphen is the delimiter, since the plain chars before it may contain hyphens while
    // the digits behind it cannot.
    const size_t delimiter = input.rfind('-');
    UnicodeString output;
    if (delimiter != input.npos) {
        for (size_t i = 0; i < delimiter; ++i) {
            if (Byte(input[i]) >= 0x80)
                return std::nullopt;
            output.push_back(char16_t(input[i]));
        }
    }
    Cardinal n = InitialN, i = 0, bias = InitialBias;
    for (size_t in = delimiter == input.npos ? 0 : delimiter + 1; in < input.size();) {
        const Cardinal oldi = i;
        Cardinal w = 1;
        for (Cardinal k = Base;; k += Base) {
            if (in >= input.size())
                return std::nullopt;
            const Integer digit = DecodeDigit(input[in++]);
            // Tested by division before the multiplication, so that i never exceeds MaxInt and
            // cannot wrap.
            if (digit < 0 || Cardinal(digit) > (MaxInt - i) / w)
                return std::nullopt;
            // The digits come lowest first, and one below its threshold ends the number. "3ya" has
            // the digits 29, 24 and 0 with the weights 1 and 35 for the first two: 29 + 24 * 35 =
            // 869.
            i += Cardinal(digit) * w;
            const Cardinal t = Threshold(k, bias);
            if (Cardinal(digit) < t)
                break;
            if (w > MaxInt / (Base - t))
                return std::nullopt;
            w *= Base - t;
        }
        const Cardinal points = Cardinal(output.size()) + 1;
        bias = Adapt(i - oldi, points, oldi == 0);
        // The number holds the code point step and the insert position together. For "mnchen-3ya"
        // there are 7 possible places: 869 / 7 = 124 gives 128 + 124 = 252, and 869 % 7 = 1 puts
        // that char behind the "m".
        n += i / points;
        i %= points;
        if (n > MaxCodePoint)
            return std::nullopt;
        output.insert(output.begin() + i, char16_t(n));
        // The next number counts on from the place behind the char just inserted.
        ++i;
    }
    return output;
}

// RFC 3492's encoder over UTF-16 code units.
std::optional<AnsiString> PunyEncode(std::u16string_view input)
{
    AnsiString output;
    for (char16_t c : input)
        if (c < 0x80)
            output.push_back(char(c));
    const Cardinal basic = Cardinal(output.size());
    Cardinal handled = basic;
    if (basic > 0)
        output.push_back('-');
    Cardinal n = InitialN, delta = 0, bias = InitialBias;
    while (handled < input.size()) {
        // Starts above every UTF-16 unit, so the loop finds the smallest unit not yet handled.
        Cardinal m = MaxCodePoint + 1;
        for (char16_t c : input)
            if (c >= n && c < m)
                m = c;
        if ((m - n) > (0xFFFFFFFFu - delta) / (handled + 1))
            return std::nullopt;
        // Skips whole rounds of handled + 1 insert positions for each code point passed over. For
        // "münchen" this is (252 - 128) * 7 = 868, and the "m" before the "ü" makes it 869.
        delta += (m - n) * (handled + 1);
        n = m;
        for (char16_t c : input) {
            if (c < n && ++delta == 0)
                return std::nullopt;
            if (c != n)
                continue;
            // Writes delta lowest digit first; the last digit is the one below its threshold,
            // which tells the decoder where to stop.
            Cardinal q = delta;
            for (Cardinal k = Base;; k += Base) {
                const Cardinal t = Threshold(k, bias);
                if (q < t)
                    break;
                output.push_back(EncodeDigit(t + (q - t) % (Base - t)));
                q = (q - t) / (Base - t);
            }
            output.push_back(EncodeDigit(q));
            bias = Adapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        // Moves on to the next code point with the same count the decoder keeps, so both stay in
        // step.
        ++delta;
        ++n;
    }
    return output;
}

bool StartsWithAce(std::string_view label)
{
    return label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
           label[3] == '-';
}

} // namespace

UnicodeString TNUXPunycode::DecodeDomain(std::string_view AText)
{
    UnicodeString result;
    // Counts the labels so that a dot precedes each one but the first; empty labels and a trailing
    // dot survive.
    Integer index = 0;
    AnsiExplodeString(AText, '.', [&](std::string_view label) {
        if (index++ > 0)
            result += u'.';
        if (!StartsWithAce(label)) {
            result += AnsiToWideString(label, CP_ACP);
            return;
        }
        const std::string_view encoded = label.substr(4);
        const std::optional<UnicodeString> decoded = PunyDecode(encoded);
        if (decoded && decoded->size() != encoded.size())
            result += *decoded;
        else
            result += AnsiToWideString(encoded, CP_ACP);
    });
    return result;
}

AnsiString TNUXPunycode::EncodeDomain(std::u16string_view AText)
{
    AnsiString result;
    std::vector<UnicodeString> labels;
    WideExplodeString(AText, u'.', labels);
    for (size_t i = 0; i < labels.size(); ++i) {
        if (i > 0)
            result += '.';
        // "münchen" gives "mnchen-3ya" and is written as "xn--mnchen-3ya". An empty label encodes
        // to nothing and stays empty.
        const std::optional<AnsiString> encoded = PunyEncode(labels[i]);
        // A plain ASCII label encodes to itself and the delimiter.
        if (!encoded || encoded->empty() || *encoded == StringToUtf8(labels[i]) + "-")
            result += WideToAnsiString(labels[i], CP_ACP);
        else
            result += "xn--" + *encoded;
    }
    return result;
}

} // namespace v3
