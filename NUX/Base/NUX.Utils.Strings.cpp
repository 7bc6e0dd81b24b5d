// Conversions, the UTF-8 coder, encodings, number helpers and the builder pool.
#include "NUX/Base/NUX.Utils.Strings.h"

#include <cmath>
#include <cstring>

#include "platform/os/CodePages.h"
#include "platform/rtl/NumberText.h"

IMPLEMENT_CLASS(TStringBuilder)

std::atomic<Cardinal> DefaultCodePage{0};

namespace {

constexpr Integer BuilderSlotCount = 4;
std::atomic<TStringBuilder*> BuilderSlots[BuilderSlotCount]{};

void FinalizeStrings()
{
    for (auto& slot : BuilderSlots)
        Free(slot.exchange(nullptr));
}

bool IsContinuation(Byte b) { return (b & 0xC0) == 0x80; }

} // namespace

const TUnit NUXUtilsStringsUnit{"NUX.Utils.Strings", nullptr, &FinalizeStrings};

// --- Conversions ---------------------------------------------------------

AnsiString WideToAnsiString(std::u16string_view text) { return UnicodeToAnsi(text, DefaultCodePage.load()); }

AnsiString WideToAnsiStringCP(std::u16string_view text, Cardinal codePage) { return UnicodeToAnsi(text, codePage); }

UnicodeString AnsiToWideString(std::string_view bytes) { return AnsiToUnicode(bytes, DefaultCodePage.load()); }

UnicodeString AnsiToWideStringCP(std::string_view bytes, Cardinal codePage) { return AnsiToUnicode(bytes, codePage); }

AnsiString WideToAnsiRaw(const char16_t* chars, NativeInt count)
{
    AnsiString result(size_t(std::max<NativeInt>(count, 0)), '\0');
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = char(chars[i] & 0xFF);
    return result;
}

UnicodeString AnsiToWideRaw(const char* bytes, NativeInt count)
{
    UnicodeString result(size_t(std::max<NativeInt>(count, 0)), u'\0');
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = char16_t(Byte(bytes[i]));
    return result;
}

Integer AnsiStrToIntDef(std::string_view bytes, Integer def)
{
    return StrToIntDef(AnsiToWideRaw(bytes.data(), NativeInt(bytes.size())), def);
}

bool WideRequiresUnicode(std::u16string_view text)
{
    return AnsiToUnicode(UnicodeToAnsi(text, 1252), 1252) != text;
}

AnsiString EncodeUTF8(std::u16string_view text)
{
    AnsiString result;
    result.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80) {
            result.push_back(char(c));
        } else if (c < 0x800) {
            result.push_back(char(0xC0 | c >> 6));
            result.push_back(char(0x80 | (c & 0x3F)));
        } else {
            result.push_back(char(0xE0 | c >> 12));
            result.push_back(char(0x80 | (c >> 6 & 0x3F)));
            result.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

UnicodeString DecodeUTF8(std::string_view bytes)
{
    // Leads are told apart by bit 5 alone (as the files of older versions were
    // written), except the four-byte leads F0..F7.
    UnicodeString result;
    result.reserve(bytes.size());
    const auto* p = reinterpret_cast<const Byte*>(bytes.data());
    size_t n = bytes.size(), i = 0;
    while (i < n) {
        Byte lead = p[i];
        size_t left = n - i;
        if (lead < 0x80) {
            result.push_back(lead);
            ++i;
        } else if ((lead & 0xF8) == 0xF0) {
            if (left < 4 || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2]) || !IsContinuation(p[i + 3]))
                return {};
            Cardinal code = Cardinal(lead & 0x07) << 18 | Cardinal(p[i + 1] & 0x3F) << 12 |
                            Cardinal(p[i + 2] & 0x3F) << 6 | (p[i + 3] & 0x3F);
            if (code < 0x10000 || code > 0x10FFFF)
                return {};
            code -= 0x10000;
            result.push_back(char16_t(0xD800 | code >> 10));
            result.push_back(char16_t(0xDC00 | (code & 0x3FF)));
            i += 4;
        } else if (lead & 0x20) {
            if (left < 3 || !IsContinuation(p[i + 1]) || !IsContinuation(p[i + 2]))
                return {};
            result.push_back(char16_t((lead & 0x0F) << 12 | (p[i + 1] & 0x3F) << 6 | (p[i + 2] & 0x3F)));
            i += 3;
        } else {
            if (left < 2 || !IsContinuation(p[i + 1]))
                return {};
            result.push_back(char16_t((lead & 0x1F) << 6 | (p[i + 1] & 0x3F)));
            i += 2;
        }
    }
    return result;
}

TEncoding* EncodingOrDefault(TEncoding* encoding) { return encoding ? encoding : TEncoding::ANSI(); }

Integer DetectBufferEncoding(TByteView buffer, TEncoding*& encoding, TEncoding* defaultEncoding)
{
    encoding = nullptr;
    return TEncoding::GetBufferEncoding(buffer, encoding, EncodingOrDefault(defaultEncoding));
}

TEncoding* DetectStreamEncoding(TStream* stream, TEncoding* defaultEncoding)
{
    if (!stream)
        return EncodingOrDefault(defaultEncoding);
    Int64 position = stream->Position();
    Byte head[3];
    if (stream->Read(head, sizeof head) != sizeof head) {
        stream->SetPosition(position);
        return EncodingOrDefault(defaultEncoding);
    }
    TEncoding* encoding;
    Integer signature = DetectBufferEncoding(TByteView(head, sizeof head), encoding, defaultEncoding);
    stream->SetPosition(position + signature);
    return encoding;
}

// --- Numbers and bits ----------------------------------------------------

bool WideTryParseInt64(const char16_t* chars, NativeInt length, Int64& value)
{
    if (length <= 0)
        return false;
    bool negative = chars[0] == u'-';
    NativeInt i = negative ? 1 : 0;
    if (i == length)
        return false;
    UInt64 result = 0;
    for (; i < length; ++i) {
        char16_t c = chars[i];
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
    }
    value = Int64(negative ? 0 - result : result);
    return true;
}

Int64 WideStrToInt64Def(const char16_t* chars, NativeInt length, Int64 def)
{
    Int64 value;
    return WideTryParseInt64(chars, length, value) ? value : def;
}

void ZeroMem(void* data, NativeInt count)
{
    if (count > 0)
        std::memset(data, 0, size_t(count));
}

Int64 MulDiv64(Int64 value, Int64 numerator, Int64 denominator)
{
    if (denominator == 0)
        return 0;
    double result = std::nearbyint(double(value) * (double(numerator) / double(denominator)));
    if (std::isnan(result))
        return 0;
    if (result >= 0x1p63)
        return INT64_MAX;
    if (result < -0x1p63)
        return INT64_MIN;
    return Int64(result);
}

// --- String builders -----------------------------------------------------

TStringBuilder* TNUXStringBuilderManager::Get(Integer capacity)
{
    for (auto& slot : BuilderSlots) {
        if (TStringBuilder* builder = slot.exchange(nullptr)) {
            builder->SetCapacity(std::max(builder->Capacity(), capacity));
            builder->Clear();
            return builder;
        }
    }
    return New<TStringBuilder>(capacity);
}

void TNUXStringBuilderManager::Release(TStringBuilder*& builder)
{
    TStringBuilder* moving = builder;
    builder = nullptr;
    // Each slot takes the builder and hands on the one it held.
    for (auto& slot : BuilderSlots) {
        if (!moving)
            return;
        moving = slot.exchange(moving);
    }
    Free(moving);
}
