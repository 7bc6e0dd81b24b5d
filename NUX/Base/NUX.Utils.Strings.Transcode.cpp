/*
 * Converts bytes and text to hexadecimal, Base64, Punycode and Latin transliteration, and back.
 * Helpers in the unnamed namespace do the table lookups and arithmetic on plain buffers, while the
 * class methods check arguments, size the memory and connect streams and strings. Hexadecimal and
 * Base64 text is checked completely before any decoded byte reaches a stream. The Punycode string
 * methods run the conversion twice, first without an output buffer to learn the length and then to
 * fill it. The constant tables are the only data the conversions share.
 */
#include "NUX/Base/NUX.Utils.Strings.Transcode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "NUX/Base/NUX.Utils.FileSystem.h"
#include "NUX/Base/NUX.Utils.Strings.h"
#include "platform/os/CodePages.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

namespace {

// --- Hexadecimal ----------------------------------------------------------

constexpr char16_t HexDigits[] = u"0123456789ABCDEF";

// Digit values by byte; -1 for anything else.
constexpr std::array<signed char, 256> HexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i)
        values['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 6; ++i) {
        values['A' + i] = static_cast<signed char>(10 + i);
        values['a' + i] = static_cast<signed char>(10 + i);
    }
    return values;
}();

// The range test keeps chars above 255 from indexing past the table.
inline int HexValue(char16_t c) { return c < 256 ? HexValues[c] : -1; }

void AppendHex(UnicodeString& text, const Byte* bytes, size_t count)
{
    // Appends behind existing text, which lets the stream version of Encode call it block by
    // block.
    size_t at = text.size();
    text.resize(at + count * 2);
    char16_t* out = text.data() + at;
    for (size_t i = 0; i < count; ++i) {
        *out++ = HexDigits[bytes[i] >> 4];
        *out++ = HexDigits[bytes[i] & 15];
    }
}

// The bytes of an even-length text; False at the first invalid digit.
bool DecodeHex(std::u16string_view code, Byte* bytes)
{
    // The caller must have checked that the length is even, since each step reads two chars. After
    // a failure the bytes before the bad digit have been written, so callers decode into a buffer
    // they can discard.
    for (size_t i = 0; i < code.size(); i += 2) {
        int high = HexValue(code[i]);
        int low = HexValue(code[i + 1]);
        // -1 has all bits set, so the combined value is negative if either digit is bad. For "A7"
        // the digits are 10 and 7, which make 10 << 4 | 7 = 167.
        if ((high | low) < 0)
            return false;
        *bytes++ = Byte(high << 4 | low);
    }
    return true;
}

// --- Base64 ---------------------------------------------------------------

constexpr char Base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Digit values by byte; "=" reads as 0, -1 marks bytes outside the alphabet.
constexpr std::array<signed char, 256> Base64Values = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[Byte(Base64Alphabet[i])] = static_cast<signed char>(i);
    // Lets padding pass the validity check; Base64DecodedLength then takes it off the end.
    values['='] = 0;
    return values;
}();

// Rounds up to whole groups: 1 to 3 bytes need 4 chars, 4 bytes need 8.
constexpr NativeInt Base64Length(NativeInt size) { return (size + 2) / 3 * 4; }

// Writes Base64Length(size) chars.
template <class Char>
void EncodeBase64(const Byte* source, NativeInt size, Char* out)
{
    NativeInt full = size - size % 3;
    for (NativeInt i = 0; i < full; i += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes. "Man" is 0x4D616E, which gives
        // 19, 22, 5 and 46, or "TWFu".
        Cardinal v = Cardinal(source[i]) << 16 | Cardinal(source[i + 1]) << 8 | source[i + 2];
        out[0] = Char(Base64Alphabet[v >> 18]);
        out[1] = Char(Base64Alphabet[v >> 12 & 63]);
        out[2] = Char(Base64Alphabet[v >> 6 & 63]);
        out[3] = Char(Base64Alphabet[v & 63]);
        out += 4;
    }
    // One byte left gives two chars and "==", two bytes give three chars and "=". The missing bits
    // are zero: "M" becomes "TQ==".
    if (NativeInt rest = size - full) {
        Cardinal v = Cardinal(source[full]) << 16 | (rest == 2 ? Cardinal(source[full + 1]) << 8 : 0);
        out[0] = Char(Base64Alphabet[v >> 18]);
        out[1] = Char(Base64Alphabet[v >> 12 & 63]);
        out[2] = rest == 2 ? Char(Base64Alphabet[v >> 6 & 63]) : Char('=');
        out[3] = Char('=');
    }
}

// The decoded length, or -1 when a byte is outside the alphabet; `chars`
// receives the count of chars that carry data (padding removed).
NativeInt Base64DecodedLength(const Byte* source, NativeInt size, NativeInt& chars)
{
    // Every byte is checked, so a single blank or line break makes the whole text invalid.
    for (NativeInt i = 0; i < size; ++i)
        if (Base64Values[source[i]] < 0)
            return -1;
    chars = size;
    if (chars >= 2 && source[chars - 1] == '=' && source[chars - 2] == '=')
        chars -= 2;
    else if (chars >= 1 && source[chars - 1] == '=')
        chars -= 1;
    // Two chars left over carry one byte and three carry two; a single one has only 6 bits and
    // yields nothing. "TQ==" leaves 2 chars and gives 1 byte. Missing padding is accepted, so "TQ"
    // gives the same.
    NativeInt rest = chars % 4;
    return chars / 4 * 3 + (rest >= 2 ? rest - 1 : 0);
}

// Decodes `chars` validated chars.
void DecodeBase64(const Byte* source, NativeInt chars, Byte* out)
{
    // The count must exclude padding, and out must have the size that Base64DecodedLength
    // returned. Bits of an incomplete last byte are dropped.
    NativeInt full = chars - chars % 4;
    for (NativeInt i = 0; i < full; i += 4) {
        Cardinal v = Cardinal(Base64Values[source[i]]) << 18 | Cardinal(Base64Values[source[i + 1]]) << 12 |
                     Cardinal(Base64Values[source[i + 2]]) << 6 | Cardinal(Base64Values[source[i + 3]]);
        out[0] = Byte(v >> 16);
        out[1] = Byte(v >> 8);
        out[2] = Byte(v);
        out += 3;
    }
    NativeInt rest = chars - full;
    if (rest >= 2) {
        Cardinal v = Cardinal(Base64Values[source[full]]) << 18 | Cardinal(Base64Values[source[full + 1]]) << 12 |
                     (rest == 3 ? Cardinal(Base64Values[source[full + 2]]) << 6 : 0);
        out[0] = Byte(v >> 16);
        if (rest == 3)
            out[1] = Byte(v >> 8);
    }
}

TBytes DecodeBase64Bytes(const Byte* source, NativeInt size)
{
    NativeInt chars = 0;
    NativeInt length = Base64DecodedLength(source, size, chars);
    // Invalid text (-1) and text without data (0) both give an empty result, so the caller cannot
    // tell them apart.
    if (length <= 0)
        return {};
    TBytes bytes(size_t(length), 0);
    DecodeBase64(source, chars, bytes.data());
    return bytes;
}

// --- Punycode -------------------------------------------------------------

// Arithmetic on 32 bits as the algorithm's reference does: host name labels
// mixing ASCII and far code points need deltas well above 16 bits.
constexpr Cardinal PunyBase = 36, PunyTMin = 1, PunyTMax = 26, PunySkew = 38, PunyDamp = 700;
constexpr Cardinal PunyInitialBias = 72, PunyInitialN = 128;
constexpr Cardinal PunyMaxInt = 0xFFFFFFFF;
constexpr Cardinal MaxCodePoint = 0x10FFFF;

// Computes the bias for the next number from the size of the last one, so that the digit
// thresholds suit numbers of similar size. Encode and Decode must call it with the same values
// after each code point, or their thresholds drift apart. numPoints must not be 0; both pass the
// count including the new point.
Cardinal PunyAdapt(Cardinal delta, Cardinal numPoints, bool firstTime)
{
    delta = firstTime ? delta / PunyDamp : delta / 2;
    delta += delta / numPoints;
    Cardinal k = 0;
    for (; delta > (PunyBase - PunyTMin) * PunyTMax / 2; k += PunyBase)
        delta /= PunyBase - PunyTMin;
    return k + (PunyBase - PunyTMin + 1) * delta / (delta + PunySkew);
}

inline Cardinal PunyThreshold(Cardinal k, Cardinal bias)
{
    // Limits k - bias to the range 1 to 26. With the initial bias 72, k = 36 and 72 give 1 and k =
    // 108 gives 26.
    return k <= bias ? PunyTMin : k >= bias + PunyTMax ? PunyTMax : k - bias;
}

// 0 to 25 are "a" to "z", 26 to 35 are "0" to "9".
inline char16_t PunyEncodeDigit(Cardinal d) { return char16_t(d < 26 ? u'a' + d : u'0' + d - 26); }

inline Cardinal PunyDecodeDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 26;
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a';
    // One above the largest digit, which Decode takes as the sign of an invalid char.
    return PunyBase;
}

// Surrogate pairs joined; lone surrogates stay code units of their own.
std::vector<char32_t> ToCodePoints(const char16_t* text, Integer length)
{
    std::vector<char32_t> points;
    points.reserve(size_t(length));
    for (Integer i = 0; i < length; ++i) {
        char32_t c = text[i];
        // The length test keeps a high surrogate at the end from reading past the text. D83D DE00
        // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        points.push_back(c);
    }
    return points;
}

bool IsAsciiPrefix(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    // The prefix must be given in lower case, as only s is folded. Setting bit 0x20 leaves "-"
    // unchanged, because it has that bit already.
    for (size_t i = 0; i < prefix.size(); ++i)
        if ((s[i] | 0x20) != prefix[i])
            return false;
    return true;
}

// Calls `label` for every part of `s` between "."; joins the results as the
// domain forms do.
template <class Result, class Char, class Label>
Result MapLabels(std::basic_string_view<Char> s, Label label)
{
    Result result;
    size_t start = 0;
    while (true) {
        size_t end = s.find(Char('.'), start);
        if (end == s.npos)
            end = s.size();
        // A dot is written only if something stands before it, so empty labels at the start vanish
        // while a closing dot stays: ".a." gives "a.".
        if (!result.empty())
            result += typename Result::value_type('.');
        result += label(s.substr(start, end - start));
        if (end == s.size())
            return result;
        start = end + 1;
    }
}

// --- Transliteration ------------------------------------------------------

struct TTranslitEntry {
    char16_t Cyrillic; // lower case
    std::string_view Latin;
};

// In decoding order: the first match wins.
constexpr TTranslitEntry TranslitTable[33] = {
    {u'а', "a"}, {u'б', "b"}, {u'в', "v"}, {u'г', "g"},  {u'д', "d"},   {u'е', "e"}, {u'ё', "yo"},
    {u'ж', "zh"}, {u'з', "z"}, {u'и', "i"}, {u'й', "i'"}, {u'к', "k"},   {u'л', "l"}, {u'м', "m"},
    {u'н', "n"}, {u'о', "o"}, {u'п', "p"}, {u'р', "r"},  {u'с', "s"},   {u'т', "t"}, {u'у', "u"},
    {u'ф', "f"}, {u'х', "h"}, {u'ц', "ts"}, {u'ч', "ch"}, {u'ш', "sh"}, {u'щ', "sch"}, {u'ь', "'"},
    {u'ы', "y"}, {u'ъ', "'"}, {u'э', "e"}, {u'ю', "yu"}, {u'я', "ya"},
};
constexpr size_t TranslitYo = 6;
// FindCyrillic reaches this letter by its fixed index, so the build has to stop if the table is
// reordered without changing TranslitYo.
static_assert(TranslitTable[TranslitYo].Cyrillic == u'ё');

// Table indexes of а..я (U+0430..U+044F); ё lies outside that block.
constexpr std::array<signed char, 32> TranslitIndex = [] {
    std::array<signed char, 32> index{};
    // The table has 33 entries for 32 slots. The letter left out, U+0451, would land on index 33,
    // outside the array.
    for (int i = 0; i < 33; ++i)
        if (TranslitTable[i].Cyrillic != u'ё')
            index[TranslitTable[i].Cyrillic - u'а'] = static_cast<signed char>(i);
    return index;
}();

// The table entry of a Russian letter of either case; nullptr for other chars.
const TTranslitEntry* FindCyrillic(char16_t c, bool& upper)
{
    upper = (c >= u'А' && c <= u'Я') || c == u'Ё';
    if (c == u'ё' || c == u'Ё')
        return &TranslitTable[TranslitYo];
    // The capitals U+0410 to U+042F lie 0x20 below their small letters, so one index table serves
    // both cases.
    char16_t lower = upper ? char16_t(c + 0x20) : c;
    if (lower < u'а' || lower > u'я')
        return nullptr;
    return &TranslitTable[TranslitIndex[lower - u'а']];
}

// U+0451 and its capital U+0401 are 0x50 apart, not 0x20, hence the exception.
inline char16_t CyrillicUpper(char16_t c) { return c == u'ё' ? u'Ё' : char16_t(c - 0x20); }

inline char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c; }

// The caller guarantees that text has at least as many chars as latin. Only text is folded, as the
// table is in lower case.
bool MatchesLatin(const char16_t* text, std::string_view latin)
{
    for (size_t i = 0; i < latin.size(); ++i)
        if (AsciiLower(text[i]) != char16_t(latin[i]))
            return false;
    return true;
}

} // namespace

// --- TNUXHexcode ----------------------------------------------------------

UnicodeString TNUXHexcode::Encode(const void* buffer, NativeInt length)
{
    UnicodeString text;
    if (buffer && length > 0)
        AppendHex(text, static_cast<const Byte*>(buffer), size_t(length));
    return text;
}

void TNUXHexcode::Encode(Byte value, char16_t& c1, char16_t& c2)
{
    c1 = HexDigits[value >> 4];
    c2 = HexDigits[value & 15];
}

UnicodeString TNUXHexcode::Encode(TStream* stream)
{
    if (auto* memory = dynamic_cast<TCustomMemoryStream*>(stream)) {
        // The block's own size: nothing outside it is ever read.
        Int64 size = memory->TCustomMemoryStream::GetSize();
        // Leaves the position at the end, as the block loop for other streams does. Both ways
        // encode the stream from its start, whatever its position was.
        memory->SetPosition(size);
        return Encode(memory->Memory(), NativeInt(size));
    }
    Int64 size = stream->Size();
    UnicodeString text;
    if (size <= 0)
        return text;
    text.reserve(size_t(size) * 2);
    stream->SetPosition(0);
    Byte block[65536];
    for (Int64 left = size; left > 0;) {
        Int64 count = std::min<Int64>(left, sizeof block);
        stream->ReadBuffer(block, count);
        AppendHex(text, block, size_t(count));
        left -= count;
    }
    return text;
}

UnicodeString TNUXHexcode::EncodeString(std::u16string_view s)
{
    // The digits stand for UTF-8 bytes, not UTF-16 units, so "é" gives "C3A9". DecodeString
    // reverses this.
    std::string bytes = StringToUtf8(s);
    return Encode(bytes.data(), NativeInt(bytes.size()));
}

UnicodeString TNUXHexcode::EncodeFile(const UnicodeString& fileName)
{
    std::unique_ptr<TStream, void (*)(TObject*)> stream(New<TNUXFileStream>(fileName, fmOpenRead | fmShareDenyNone),
                                                        &Free);
    return Encode(stream.get());
}

bool TNUXHexcode::Decode(char16_t c1, char16_t c2, Byte& value)
{
    int high = HexValue(c1);
    int low = HexValue(c2);
    // On failure value is left unchanged.
    if ((high | low) < 0)
        return false;
    value = Byte(high << 4 | low);
    return true;
}

Byte TNUXHexcode::Decode(char16_t c1, char16_t c2)
{
    Byte value = 0;
    // A bad digit gives 0, the same as "00"; use the version with a Boolean result where that
    // matters.
    return Decode(c1, c2, value) ? value : 0;
}

bool TNUXHexcode::Decode(std::u16string_view code, TStream* stream)
{
    // Everything is decoded before the first write, so bad text never
    // changes the stream.
    if (!stream || code.empty() || code.size() % 2 != 0)
        return false;
    std::unique_ptr<Byte[]> bytes(new Byte[code.size() / 2]);
    if (!DecodeHex(code, bytes.get()))
        return false;
    stream->WriteBuffer(bytes.get(), Int64(code.size() / 2));
    return true;
}

UnicodeString TNUXHexcode::DecodeString(std::u16string_view code)
{
    // An odd length and a bad digit give an empty text, as an empty code does.
    if (code.size() % 2 != 0)
        return {};
    std::string bytes(code.size() / 2, '\0');
    if (!DecodeHex(code, reinterpret_cast<Byte*>(bytes.data())))
        return {};
    return Utf8ToString(bytes);
}

// --- TNUXMimecode ---------------------------------------------------------

NativeInt TNUXMimecode::Encode(const void* source, NativeInt size, TStream* stream)
{
    if (!source || size <= 0)
        return 0;
    // Blocks of whole groups keep the buffer small for large sources.
    constexpr NativeInt BlockSize = 3 * 16384;
    char text[Base64Length(BlockSize)];
    auto* bytes = static_cast<const Byte*>(source);
    // Each block but the last is a multiple of 3 bytes, so padding can only appear at the very
    // end. Any other block size would put "=" in the middle of the output. A full block of 49152
    // bytes fills the 65536 chars of text exactly.
    for (NativeInt done = 0; done < size; done += BlockSize) {
        NativeInt count = std::min(BlockSize, size - done);
        EncodeBase64(bytes + done, count, text);
        stream->WriteBuffer(text, Base64Length(count));
    }
    return Base64Length(size);
}

TMemoryStream* TNUXMimecode::Encode(const void* source, NativeInt size)
{
    // The caller owns the returned stream, which is positioned at its start for reading. It is
    // freed here only if encoding fails.
    auto* stream = New<TMemoryStream>();
    try {
        stream->SetCapacity(size > 0 ? Base64Length(size) : 0);
        Encode(source, size, stream);
        stream->SetPosition(0);
    } catch (...) {
        Free(stream);
        throw;
    }
    return stream;
}

UnicodeString TNUXMimecode::EncodeBytes(const TBytes& bytes)
{
    UnicodeString text(size_t(Base64Length(NativeInt(bytes.size()))), u'\0');
    EncodeBase64(bytes.data(), NativeInt(bytes.size()), text.data());
    return text;
}

NativeInt TNUXMimecode::EncodeString(const RawByteString& s, TStream* stream)
{
    return Encode(s.data(), NativeInt(s.size()), stream);
}

NativeInt TNUXMimecode::EncodeString(std::u16string_view s, TStream* stream)
{
    // Encodes the UTF-16 units as they lie in memory, two bytes each. "A" thus gives "QQA=", while
    // the byte string version gives "QQ==".
    return Encode(s.data(), NativeInt(s.size() * 2), stream);
}

NativeInt TNUXMimecode::Decode(const void* source, NativeInt size, TStream* stream)
{
    if (!source || size <= 0)
        return 0;
    auto* text = static_cast<const Byte*>(source);
    NativeInt chars = 0;
    NativeInt length = Base64DecodedLength(text, size, chars);
    // Nothing is written for invalid text, and -1 is returned; 0 means there was no data.
    if (length > 0) {
        std::unique_ptr<Byte[]> bytes(new Byte[size_t(length)]);
        DecodeBase64(text, chars, bytes.get());
        stream->WriteBuffer(bytes.get(), length);
    }
    return length;
}

bool TNUXMimecode::Decode(const RawByteString& s, TStream* stream)
{
    Int64 start = stream->Position();
    NativeInt length = Decode(s.data(), NativeInt(s.size()), stream);
    if (length < 0)
        return false;
    // The stream ends right behind the decoded data, so longer old contents are cut off. The
    // position then goes to the start of the stream, not to where the data begins. After invalid
    // text, size and position stay as they were.
    stream->SetSize(start + length);
    stream->SetPosition(0);
    return true;
}

TBytes TNUXMimecode::DecodeBytes(std::u16string_view s) { return DecodeBytes(WideToAnsiString(s)); }

TBytes TNUXMimecode::DecodeBytes(const RawByteString& s)
{
    return DecodeBase64Bytes(reinterpret_cast<const Byte*>(s.data()), NativeInt(s.size()));
}

// --- TNUXPunycode ---------------------------------------------------------

TNUXPunycodeStatus TNUXPunycode::Encode(const char16_t* input, Integer length, char16_t* output,
                                        Integer& outputLength)
{
    if (length < 0 || (!input && length > 0))
        return apcErrorBadInput;
    std::vector<char32_t> points = ToCodePoints(input, length);
    // outputLength is the capacity on entry and the length on success; after an error it is
    // unchanged. Without an output buffer, put only counts, which is how the string version
    // measures.
    Cardinal maxOut = output ? Cardinal(std::max(outputLength, 0)) : Cardinal(INT32_MAX);
    Cardinal out = 0;
    auto put = [&](char16_t c) {
        if (out >= maxOut)
            return false;
        if (output)
            output[out] = c;
        ++out;
        return true;
    };

    // The ASCII chars are copied first in their order. Everything else follows as numbers that
    // tell which code point to insert and where.
    for (char32_t c : points)
        if (c < 0x80 && !put(char16_t(c)))
            return apcErrorInsufficientBuffer;
    Cardinal basic = out;
    Cardinal handled = basic;
    if (basic > 0 && !put(u'-'))
        return apcErrorInsufficientBuffer;

    Cardinal n = PunyInitialN, delta = 0, bias = PunyInitialBias;
    while (handled < points.size()) {
        Cardinal m = PunyMaxInt;
        // Finds the smallest code point not yet handled. They are taken in ascending order because
        // Decode can only raise n.
        for (char32_t c : points)
            if (c >= n && c < m)
                m = c;
        // Tested by division before the product is formed, since the multiplication below could
        // wrap.
        if (m - n > (PunyMaxInt - delta) / (handled + 1))
            return apcErrorOverflow;
        delta += (m - n) * (handled + 1);
        n = m;
        for (char32_t c : points) {
            // Each smaller code point is a position passed over. For "bücher", delta is (252 -
            // 128) * 6 = 744 and "b" makes it 745, which is written as "kva" to give "bcher-kva".
            if (c < n && ++delta == 0)
                return apcErrorOverflow;
            if (c != n)
                continue;
            Cardinal q = delta;
            for (Cardinal k = PunyBase;; k += PunyBase) {
                Cardinal t = PunyThreshold(k, bias);
                // A digit below its threshold ends the number, so no separators are needed between
                // numbers. The digits written in the loop are all at or above theirs.
                if (q < t)
                    break;
                if (!put(PunyEncodeDigit(t + (q - t) % (PunyBase - t))))
                    return apcErrorInsufficientBuffer;
                q = (q - t) / (PunyBase - t);
            }
            if (!put(PunyEncodeDigit(q)))
                return apcErrorInsufficientBuffer;
            bias = PunyAdapt(delta, handled + 1, handled == basic);
            delta = 0;
            ++handled;
        }
        if (++delta == 0)
            return apcErrorOverflow;
        ++n;
    }
    outputLength = Integer(out);
    return apcOK;
}

TNUXPunycodeStatus TNUXPunycode::Decode(const char16_t* input, Integer length, char16_t* output,
                                        Integer& outputLength)
{
    if (length < 0 || (!input && length > 0))
        return apcErrorBadInput;
    // The basic code points stand before the last delimiter.
    Integer basic = 0;
    // The last "-" counts, since the ASCII part may contain others.
    for (Integer j = 0; j < length; ++j)
        if (input[j] == u'-')
            basic = j;
    std::vector<char32_t> points;
    points.reserve(size_t(length));
    for (Integer j = 0; j < basic; ++j) {
        if (input[j] >= 0x80)
            return apcErrorBadInput;
        points.push_back(input[j]);
    }

    Cardinal n = PunyInitialN, i = 0, bias = PunyInitialBias;
    // The delimiter is skipped only if ASCII chars precede it. A leading "-" is read as a digit
    // and refused.
    for (Integer in = basic > 0 ? basic + 1 : 0; in < length;) {
        Cardinal oldi = i, w = 1;
        for (Cardinal k = PunyBase;; k += PunyBase) {
            if (in >= length)
                return apcErrorBadInput;
            Cardinal digit = PunyDecodeDigit(input[in++]);
            if (digit >= PunyBase)
                return apcErrorBadInput;
            // Checked before adding, and the weight is checked likewise before it grows, so that
            // neither i nor w can wrap.
            if (digit > (PunyMaxInt - i) / w)
                return apcErrorOverflow;
            i += digit * w;
            Cardinal t = PunyThreshold(k, bias);
            if (digit < t)
                break;
            if (w > PunyMaxInt / (PunyBase - t))
                return apcErrorOverflow;
            w *= PunyBase - t;
        }
        Cardinal count = Cardinal(points.size()) + 1;
        bias = PunyAdapt(i - oldi, count, oldi == 0);
        if (i / count > MaxCodePoint - n)
            return apcErrorOverflow;
        // i counts insertion places across all code points from n on, with count places for each.
        // For "bcher-kva" it is 745: 745 / 6 = 124 raises n to 252 (ü), and the remainder 1 puts
        // it behind "b".
        n += i / count;
        i %= count;
        points.insert(points.begin() + i, char32_t(n));
        ++i;
    }

    size_t units = points.size();
    // Code points above 0xFFFF take two UTF-16 units. The total is compared with the capacity
    // before anything is written, so a buffer that is too small stays untouched.
    for (char32_t c : points)
        units += c > 0xFFFF;
    if (units > size_t(INT32_MAX) || (output && units > size_t(std::max(outputLength, 0))))
        return apcErrorInsufficientBuffer;
    if (output)
        for (char32_t c : points) {
            if (c > 0xFFFF) {
                *output++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
                *output++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                *output++ = char16_t(c);
            }
        }
    outputLength = Integer(units);
    return apcOK;
}

bool TNUXPunycode::Encode(const UnicodeString& s, AnsiString& a)
{
    if (std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; })) {
        a = UnicodeToAnsi(s, CP_ACP);
        // False says that the text was plain ASCII and was not encoded; EncodeDomain then leaves
        // out the prefix.
        return false;
    }
    Integer length = 0;
    UnicodeString code;
    // The first pass measures. Its length is then both the size of the buffer and the capacity
    // passed to the second.
    TNUXPunycodeStatus status = Encode(s.data(), Integer(s.size()), nullptr, length);
    if (status == apcOK) {
        code.resize(size_t(length));
        status = Encode(s.data(), Integer(s.size()), code.data(), length);
    }
    if (status != apcOK)
        throw EConvertError(Format(SPunycodeEncodeError, {s}));
    a.assign(code.begin(), code.end()); // digits and basic code points only
    return true;
}

AnsiString TNUXPunycode::Encode(const UnicodeString& s)
{
    AnsiString a;
    Encode(s, a);
    return a;
}

UnicodeString TNUXPunycode::Decode(const AnsiString& s)
{
    UnicodeString code = AnsiToUnicode(s, CP_ACP);
    Integer length = 0;
    // Text that does not decode, or whose decoded length equals its own, comes back as it was,
    // without an exception.
    if (Decode(code.data(), Integer(code.size()), nullptr, length) != apcOK || size_t(length) == code.size())
        return code;
    UnicodeString text(size_t(length), u'\0');
    Decode(code.data(), Integer(code.size()), text.data(), length);
    return text;
}

AnsiString TNUXPunycode::EncodeDomain(const UnicodeString& s)
{
    return MapLabels<AnsiString>(std::u16string_view(s), [](std::u16string_view label) {
        AnsiString a;
        // Labels are handled one by one, so only those with other than ASCII chars change:
        // "bücher.de" gives "xn--bcher-kva.de".
        return Encode(UnicodeString(label), a) ? "xn--" + a : a;
    });
}

UnicodeString TNUXPunycode::DecodeDomain(const AnsiString& s)
{
    return MapLabels<UnicodeString>(std::string_view(s), [](std::string_view label) {
        // Labels without the prefix are not tried as Punycode, because many plain words would
        // decode to something else. The 4 is the length of the prefix.
        if (IsAsciiPrefix(label, "xn--"))
            return Decode(AnsiString(label.substr(4)));
        return AnsiToUnicode(label, CP_ACP);
    });
}

// --- TNUXTranslit ---------------------------------------------------------

UnicodeString TNUXTranslit::Encode(std::u16string_view s)
{
    UnicodeString result;
    result.reserve(s.size() + s.size() / 4);
    for (char16_t c : s) {
        bool upper = false;
        const TTranslitEntry* entry = FindCyrillic(c, upper);
        if (!entry) {
            result += c;
            continue;
        }
        size_t at = result.size();
        result.append(entry->Latin.begin(), entry->Latin.end());
        // Only the first Latin char is raised, so "Щ" gives "Sch". The signs written as an
        // apostrophe have no case and lose theirs.
        if (upper && result[at] >= u'a' && result[at] <= u'z')
            result[at] = char16_t(result[at] - 0x20);
    }
    return result;
}

UnicodeString TNUXTranslit::Decode(std::u16string_view s)
{
    UnicodeString result;
    result.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const TTranslitEntry* match = nullptr;
        // Longer spellings are tried first, so "sch" gives "щ" and not the letters for "s" and
        // "ch". The limit to the chars left keeps MatchesLatin inside the text. Where spellings
        // are equal the table order decides: "e" always gives "е", so an encoded "э" does not come
        // back.
        for (size_t length = std::min<size_t>(3, s.size() - i); length > 0 && !match; --length)
            for (const TTranslitEntry& entry : TranslitTable)
                if (entry.Latin.size() == length && MatchesLatin(s.data() + i, entry.Latin)) {
                    match = &entry;
                    break;
                }
        if (!match) {
            result += s[i++];
            continue;
        }
        // Only an upper-case letter makes the letter upper case: an apostrophe
        // has no case and gives the lower-case sign inside a word.
        bool upper = s[i] >= u'A' && s[i] <= u'Z';
        // The first Latin char decides the case for the whole group, so "Sch" and "SCH" both give
        // "Щ".
        result += upper ? CyrillicUpper(match->Cyrillic) : match->Cyrillic;
        i += match->Latin.size();
    }
    return result;
}
