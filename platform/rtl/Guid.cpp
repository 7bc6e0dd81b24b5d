/*
 * Writes TGUID values as upper-case braced text, makes random ones, and wraps TGUID::TryParse so
 * that malformed text raises EConvertError instead of returning false.
 */
#include "platform/rtl/Guid.h"

#include <random>

#include "platform/rtl/Exceptions.h"

UnicodeString GUIDToString(const TGUID& guid)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    UnicodeString s;
    s.reserve(38);
    // Writes the low count * 4 bits of value from the highest hex digit down, so leading zeros
    // stay: put(0x1F, 4) gives 001F.
    auto put = [&](UInt64 value, int count) {
        for (int shift = (count - 1) * 4; shift >= 0; shift -= 4)
            s.push_back(digits[(value >> shift) & 15]);
    };
    s.push_back(u'{');
    put(guid.D1, 8);
    s.push_back(u'-');
    put(guid.D2, 4);
    s.push_back(u'-');
    put(guid.D3, 4);
    s.push_back(u'-');
    put(guid.D4[0], 2);
    put(guid.D4[1], 2);
    s.push_back(u'-');
    for (int i = 2; i < 8; ++i)
        put(guid.D4[i], 2);
    s.push_back(u'}');
    return s;
}

TGUID CreateGUID()
{
    std::random_device random;
    TGUID guid;
    guid.D1 = random();
    guid.D2 = Word(random());
    guid.D3 = Word((random() & 0x0FFF) | 0x4000); // version 4: random
    const Cardinal tail1 = random(), tail2 = random();
    for (int i = 0; i < 4; ++i) {
        guid.D4[i] = Byte(tail1 >> (8 * i));
        guid.D4[4 + i] = Byte(tail2 >> (8 * i));
    }
    // Keeps the six low random bits and forces the top two to 10, so this byte lies between 0x80
    // and 0xBF.
    guid.D4[0] = Byte((guid.D4[0] & 0x3F) | 0x80); // the standard variant
    return guid;
}

TGUID StringToGUID(const UnicodeString& text)
{
    TGUID guid;
    if (!TGUID::TryParse(std::u16string_view(text), guid))
        throw EConvertError(u"'" + text + u"' is not a valid GUID value");
    return guid;
}
