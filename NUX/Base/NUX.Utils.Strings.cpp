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
// Each slot holds an idle builder or nullptr. Pointers move in and out only by atomic exchange, so
// a builder taken from a slot belongs to the taker alone.
std::atomic<TStringBuilder*> BuilderSlots[BuilderSlotCount]{};

void FinalizeStrings()
{
    for (auto& slot : BuilderSlots)
        Free(slot.exchange(nullptr));
}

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
    // A negative count was clamped to 0 above, so the loop then never touches `chars`.
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = char(chars[i] & 0xFF);
    return result;
}

UnicodeString AnsiToWideRaw(const char* bytes, NativeInt count)
{
    UnicodeString result(size_t(std::max<NativeInt>(count, 0)), u'\0');
    // The cast to Byte stops sign extension where char is signed: byte 0xE9 becomes 0x00E9, not
    // 0xFFE9.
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
    // A char missing from the page comes back as "?" or another substitute, so the round trip no
    // longer equals the text.
    return AnsiToUnicode(UnicodeToAnsi(text, 1252), 1252) != text;
}

TEncoding* EncodingOrDefault(TEncoding* encoding) { return encoding ? encoding : TEncoding::ANSI(); }

Integer DetectBufferEncoding(TByteView buffer, TEncoding*& encoding, TEncoding* defaultEncoding)
{
    // DetectStreamEncoding passes a variable it has not initialised, so it is cleared before being
    // handed on.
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
    // Counts from the saved position, not from the 3 bytes read: a 2-byte signature gives back one
    // byte, no signature gives back all three.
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
    // A lone "-" has no digits and is refused.
    if (i == length)
        return false;
    // Unsigned, because overflow then wraps with defined behaviour.
    UInt64 result = 0;
    for (; i < length; ++i) {
        char16_t c = chars[i];
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
    }
    // `value` is written only on success. For "-5", 0 - 5 wraps to 2^64 - 5, which converts to -5;
    // the lowest Int64 parses the same way.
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
    // Dividing first in double avoids a 64-bit overflow of the product, but results beyond 2^53
    // may lose low digits. 5 * 1 / 2 gives 2.5, rounded to 2.
    double result = std::nearbyint(double(value) * (double(numerator) / double(denominator)));
    if (std::isnan(result))
        return 0;
    // 2^63 is exact as a double but one above INT64_MAX, so equality must saturate too; -2^63
    // still fits, hence the strict test below.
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
            // The larger value keeps a pooled builder from being asked to shrink. Its old text
            // stays until Clear.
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
        // With slots A B C D full, releasing X leaves X A B C, and D is freed below. An empty slot
        // ends the chain early.
        moving = slot.exchange(moving);
    }
    Free(moving);
}
