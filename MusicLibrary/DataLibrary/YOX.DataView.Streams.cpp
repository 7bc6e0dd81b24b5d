/*
 * Stores view state in binary form: Variants as a code byte plus payload, text as UTF-8 with a
 * length, and two state records built from these. The records carry no field names or version, so
 * each reader must take the fields in exactly the order and width its writer used. Counts read
 * from a stream are checked against the bytes left before memory is reserved for them. A load that
 * throws midway leaves its record partly filled.
 */
#include "MusicLibrary/DataLibrary/YOX.DataView.Streams.h"

#include <algorithm>
#include <limits>

#include "NUX/Base/NUX.Utils.Stream.h"

namespace {
// These numbers are part of the stored format and must not be changed or reused. vcSingle,
// vcCurrency and vcDateTime are only read; YOXWriteValue does not produce them.
enum : Byte {
    vcNull = 0,
    vcList = 1,
    vcInt8 = 2,
    vcInt16 = 3,
    vcInt32 = 4,
    vcDouble = 5,
    vcText = 6,
    vcFalse = 8,
    vcTrue = 9,
    vcEmpty = 13,
    vcSingle = 15,
    vcCurrency = 16,
    vcDateTime = 17,
    vcInt64 = 19,
};

Int64 YOXBytesLeft(TStream* stream) { return stream->Size() - stream->Position(); }

// A count that needs at least `bytesEach` bytes per item.
void YOXCheckCount(TStream* stream, Int64 count, Int64 bytesEach)
{
    // Dividing the bytes left avoids the overflow that multiplying a huge count could cause. With
    // 10 bytes left and 3 per item, 10 / 3 allows 3 items and a count of 4 is refused.
    if (count < 0 || count > YOXBytesLeft(stream) / bytesEach)
        throw EReadError(SReadError);
}

void YOXWriteInteger(TStream* stream, Int64 value)
{
    // Picks the narrowest code that holds the value: 200 exceeds 127, so it becomes vcInt16 with
    // two bytes. The casts matter, as the argument's type sets the payload width.
    if (value >= -128 && value <= 127) {
        stream->WriteValue(vcInt8);
        stream->WriteValue(ShortInt(value));
    } else if (value >= -32768 && value <= 32767) {
        stream->WriteValue(vcInt16);
        stream->WriteValue(SmallInt(value));
    } else if (value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max()) {
        stream->WriteValue(vcInt32);
        stream->WriteValue(Integer(value));
    } else {
        stream->WriteValue(vcInt64);
        stream->WriteValue(value);
    }
}

// The integer payload of code 2, 3, 4 or 19; nothing for other codes.
bool YOXReadInteger(TStream* stream, Byte code, Int64& value)
{
    // Signed types extend the sign, so the byte 0xFF reads as -1. For other codes nothing is
    // consumed and value is left alone.
    switch (code) {
    case vcInt8: value = stream->ReadValue<ShortInt>(); return true;
    case vcInt16: value = stream->ReadValue<SmallInt>(); return true;
    case vcInt32: value = stream->ReadValue<Integer>(); return true;
    case vcInt64: value = stream->ReadValue<Int64>(); return true;
    default: return false;
    }
}

Variant YOXReadList(TStream* stream)
{
    Int64 count = 0;
    const Byte countCode = stream->ReadValue<Byte>();
    // A 64-bit count is refused before its payload is read, although YOXReadInteger would accept
    // the code.
    if (countCode == vcInt64 || !YOXReadInteger(stream, countCode, count))
        throw EReadError(SYOXUnsupportedVariantType);
    YOXCheckCount(stream, count, 2); // each element has a code and a payload
    TIntegerArray items;
    items.reserve(size_t(count));
    for (Int64 i = 0; i < count; ++i) {
        Int64 item = 0;
        // The Variant's arrays hold 32-bit integers only, so lists never nest.
        if (!YOXReadInteger(stream, stream->ReadValue<Byte>(), item) || item < std::numeric_limits<Integer>::min() ||
            item > std::numeric_limits<Integer>::max())
            throw EReadError(SYOXUnsupportedVariantType);
        // The range check makes this cast lossless; an element coded vcInt64 is accepted if its
        // value fits 32 bits.
        items.push_back(Integer(item));
    }
    return Variant::IntegerArray(std::move(items));
}

void YOXWriteBool(TStream* stream, bool value) { stream->WriteValue(Byte(value ? 1 : 0)); }
bool YOXReadBool(TStream* stream) { return stream->ReadValue<Byte>() != 0; }
} // namespace

void YOXWriteValue(TStream* stream, const Variant& value)
{
    if (value.IsArray()) {
        const TIntegerArray& items = value.AsIntegerArray();
        // An array of one is written as a bare integer, so it reads back as a number, not as an
        // array. An empty array keeps the list form with a count of 0.
        if (items.size() == 1)
            return YOXWriteInteger(stream, items[0]);
        stream->WriteValue(vcList);
        YOXWriteInteger(stream, Int64(items.size()));
        for (Integer item : items)
            YOXWriteInteger(stream, item);
        return;
    }
    switch (value.VarType()) {
    case varEmpty: stream->WriteValue(vcEmpty); break;
    case varNull: stream->WriteValue(vcNull); break;
    case varBoolean: stream->WriteValue(value.AsBoolean() ? vcTrue : vcFalse); break;
    case varShortInt:
    case varInteger:
    // Read back by width, not by original type: the unsigned 3000000000 is beyond Integer and is
    // stored as vcInt64.
    case varUInt32: YOXWriteInteger(stream, value.AsInt64()); break;
    case varInt64:
        // Always full width, even for 5, because YOXReadValue returns an Int64 only for this code
        // and an Integer for the narrower ones.
        stream->WriteValue(vcInt64);
        stream->WriteValue(value.AsInt64());
        break;
    case varUInt64:
        // Values above the signed maximum have no code. The check precedes the first write, so a
        // refused value leaves no stray code byte.
        if (value.AsUInt64() > UInt64(std::numeric_limits<Int64>::max()))
            throw EWriteError(SYOXUnsupportedVariantType);
        stream->WriteValue(vcInt64);
        stream->WriteValue(Int64(value.AsUInt64()));
        break;
    case varDouble:
        stream->WriteValue(vcDouble);
        stream->WriteValue(value.AsDouble());
        break;
    case varUString:
        stream->WriteValue(vcText);
        StreamWriteWideStringWithLength(stream, value.AsString());
        break;
    default: throw EWriteError(SYOXUnsupportedVariantType);
    }
}

Variant YOXReadValue(TStream* stream)
{
    const Byte code = stream->ReadValue<Byte>();
    Int64 integer = 0;
    // For a non-integer code only the code byte has been consumed, so the switch below starts at
    // the payload.
    if (YOXReadInteger(stream, code, integer))
        return code == vcInt64 ? Variant(integer) : Variant(Integer(integer));
    switch (code) {
    case vcNull: return Null();
    case vcEmpty: return Unassigned();
    case vcFalse: return false;
    case vcTrue: return true;
    case vcList: return YOXReadList(stream);
    case vcDouble:
    // Both come back as a plain Double, so a date written again is stored as vcDouble.
    case vcDateTime: return stream->ReadValue<Double>();
    case vcSingle: return Double(stream->ReadValue<Single>());
    // Currency is a fixed-point integer with four decimals: 125000 gives 12.5.
    case vcCurrency: return Double(stream->ReadValue<Int64>()) / 10000;
    case vcText: return StreamReadWideStringWithLength(stream);
    default: throw EReadError(SYOXUnsupportedVariantType);
    }
}

void YOXWriteUtf8WithLength(TStream* stream, std::u16string_view text)
{
    std::string bytes = StringToUtf8(text);
    if (bytes.size() > 0xFFFF) {
        size_t end = 0xFFFF;
        // bytes[end] is the first byte to be dropped. If a three-byte character starts at 65533,
        // end steps from 65535 back to 65533 and the whole character is left out, not split.
        while (end > 0 && (Byte(bytes[end]) & 0xC0) == 0x80) // a continuation byte: not a boundary
            --end;
        bytes.resize(end);
    }
    StreamWriteAnsiStringWithLength(stream, bytes);
}

UnicodeString YOXReadUtf8WithLength(TStream* stream)
{
    AnsiString bytes;
    StreamReadAnsiStringWithLength(stream, bytes);
    return Utf8ToString(std::string_view(bytes.data(), bytes.size()));
}

// --- The grouping-tree view's bookmark ---------------------------------------------

void TYOXGroupingTreeViewBookmark::SaveToStream(TStream* stream) const
{
    // Positions are stored in 16 bits. Clamping turns 40000 into 32767, where a bare cast would
    // wrap to -25536.
    auto position = [](Integer value) {
        return SmallInt(std::clamp<Integer>(value, std::numeric_limits<SmallInt>::min(),
                                            std::numeric_limits<SmallInt>::max()));
    };
    YOXWriteUtf8WithLength(stream, SearchString);
    stream->WriteValue(Integer(ExpandedPaths.size()));
    for (const UnicodeString& path : ExpandedPaths)
        YOXWriteUtf8WithLength(stream, path);
    stream->WriteValue(position(HorzPos));
    stream->WriteValue(position(VertPos));
}

void TYOXGroupingTreeViewBookmark::LoadFromStream(TStream* stream)
{
    SearchString = YOXReadUtf8WithLength(stream);
    const Integer count = stream->ReadValue<Integer>();
    // Even an empty path takes two bytes for its length, which bounds the count before reserve.
    YOXCheckCount(stream, count, 2);
    ExpandedPaths.clear();
    ExpandedPaths.reserve(size_t(count));
    for (Integer i = 0; i < count; ++i)
        ExpandedPaths.push_back(YOXReadUtf8WithLength(stream));
    HorzPos = stream->ReadValue<SmallInt>();
    VertPos = stream->ReadValue<SmallInt>();
}

// --- The table view's state record -------------------------------------------------

void TYOXTableViewState::SaveToStream(TStream* stream) const
{
    YOXWriteBool(stream, HasSelection);
    // The focus and the selected keys are in the stream only when the flag is true, and the reader
    // relies on the same flag to skip them.
    if (HasSelection) {
        YOXWriteValue(stream, FocusedKey);
        YOXWriteBool(stream, FocusOnGroup);
        stream->WriteValue(Integer(SelectedKeys.size()));
        for (const Variant& key : SelectedKeys)
            YOXWriteValue(stream, key);
    }
    stream->WriteValue(Integer(Groups.size()));
    for (const TGroup& group : Groups) {
        YOXWriteUtf8WithLength(stream, group.Caption);
        YOXWriteBool(stream, group.Expanded);
    }
    // Written with the members' own type, so both must stay as wide as the Integer that
    // LoadFromStream reads.
    stream->WriteValue(ViewportX);
    stream->WriteValue(ViewportY);
}

void TYOXTableViewState::LoadFromStream(TStream* stream)
{
    HasSelection = YOXReadBool(stream);
    // Cleared even without a selection, so old keys do not linger. FocusedKey and FocusOnGroup
    // keep their earlier values then and mean something only while HasSelection is true.
    SelectedKeys.clear();
    if (HasSelection) {
        FocusedKey = YOXReadValue(stream);
        FocusOnGroup = YOXReadBool(stream);
        const Integer count = stream->ReadValue<Integer>();
        // The shortest value is a single code byte, such as vcNull, hence one byte per key.
        YOXCheckCount(stream, count, 1);
        SelectedKeys.reserve(size_t(count));
        for (Integer i = 0; i < count; ++i)
            SelectedKeys.push_back(YOXReadValue(stream));
    }
    const Integer count = stream->ReadValue<Integer>();
    YOXCheckCount(stream, count, 3); // a caption's count and the expanded flag
    Groups.clear();
    Groups.reserve(size_t(count));
    for (Integer i = 0; i < count; ++i) {
        TGroup group;
        group.Caption = YOXReadUtf8WithLength(stream);
        group.Expanded = YOXReadBool(stream);
        Groups.push_back(std::move(group));
    }
    ViewportX = stream->ReadValue<Integer>();
    ViewportY = stream->ReadValue<Integer>();
}
