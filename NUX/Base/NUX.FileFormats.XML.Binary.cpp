// BXML: "BXML", then the document's children as a node list. A node list is
// an i32 count and the nodes; a node is its name (u16 byte count, bytes), a
// flags byte, and as flagged its value (i32 count, UTF-16LE), attributes (i32
// count; each a u16-counted name and a u16-counted UTF-16LE value) and
// children (a node list). Little-endian throughout.
#include <cstring>

#include "NUX/Base/NUX.FileFormats.XML.h"
#include "platform/rtl/StringUtils.h"

IMPLEMENT_CLASS(TNUXBinaryXMLBuilder)
IMPLEMENT_CLASS(TNUXBinaryXMLParser)

namespace {

constexpr Byte bxAttributes = 1;
constexpr Byte bxChildren = 2;
constexpr Byte bxValue = 4;
constexpr size_t MaxShortCount = 0xFFFF;

class TBinaryWriter {
public:
    explicit TBinaryWriter(TStream* stream) : FOut(stream) {}

    void Write(const TNUXXMLDocument* document)
    {
        FOut.Data().append("BXML", 4);
        List(document);
        FOut.Flush();
    }

private:
    template <class T>
    void Put(T value)
    {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        FOut.Data().append(bytes, sizeof value);
    }
    void Name(const AnsiString& name)
    {
        if (name.size() > MaxShortCount)
            throw EWriteError(u"BXML names are limited to 65535 bytes");
        Put(Word(name.size()));
        FOut.Data() += name;
    }
    void Units(std::u16string_view text) { FOut.Data().append(reinterpret_cast<const char*>(text.data()), text.size() * 2); }

    void List(const TNUXXMLNode* node)
    {
        Put(Integer(node->Count()));
        for (Integer i = 0; i < node->Count(); ++i)
            Node(node->Nodes(i));
    }

    void Node(const TNUXXMLNode* node)
    {
        const TNUXXMLAttributes* attributes = node->Attributes();
        const UnicodeString& value = node->NodeValue();
        Name(node->NodeName());
        Put(Byte((attributes->Count() > 0 ? bxAttributes : 0) | (node->Count() > 0 ? bxChildren : 0) |
                 (value.empty() ? 0 : bxValue)));
        if (!value.empty()) {
            if (value.size() > size_t(INT32_MAX))
                throw EWriteError(u"BXML values are limited to 2147483647 characters");
            Put(Integer(value.size()));
            Units(value);
        }
        if (attributes->Count() > 0) {
            Put(Integer(attributes->Count()));
            for (TNUXXMLAttribute* attr : *attributes) {
                Name(attr->Name());
                const std::u16string_view value = attr->ValueView();
                if (value.size() > MaxShortCount)
                    throw EWriteError(u"BXML attribute values are limited to 65535 characters");
                Put(Word(value.size()));
                Units(value);
            }
        }
        if (node->Count() > 0)
            List(node);
        FOut.Commit();
    }

    detail::TXMLOutput FOut;
};

} // namespace

void TNUXBinaryXMLBuilder::Build() { TBinaryWriter(FStream).Write(FDocument); }

// --- TNUXBinaryXMLParser ---

namespace {
[[noreturn, gnu::noinline]] void RaiseBXMLReadError() { throw EReadError(SReadError); }
} // namespace

inline void TNUXBinaryXMLParser::Need(NativeInt count) const
{
    if (FEnd - FData < count) [[unlikely]]
        RaiseBXMLReadError();
}

template <class T>
T TNUXBinaryXMLParser::Get()
{
    Need(sizeof(T));
    T value;
    std::memcpy(&value, FData, sizeof value);
    FData += sizeof value;
    return value;
}

std::string_view TNUXBinaryXMLParser::GetName()
{
    Word count = Get<Word>();
    Need(count);
    std::string_view name(reinterpret_cast<const char*>(FData), count);
    FData += count;
    return name;
}

namespace {
// A value that cannot wait in the read's arena, made as a string: out of
// line, so that the values that wait save no registers for it.
[[gnu::noinline]] void SetUnits(detail::TXMLText& text, const Byte* units, size_t count, const void* arenaOwner)
{
    UnicodeString value(count, u'\0');
    std::memcpy(value.data(), units, count * 2);
    text.Set(std::move(value), arenaOwner);
}
} // namespace

inline void TNUXBinaryXMLParser::GetText(const void* owner, detail::TXMLText& text, Integer count, const void* arenaOwner)
{
    const NativeInt bytes = NativeInt(count) * 2;
    Need(bytes);
    if (count > 0 && !text.SetPending(owner, reinterpret_cast<const char*>(FData), size_t(bytes), detail::TXMLText::pkUnits))
        SetUnits(text, FData, size_t(count), arenaOwner);
    FData += bytes;
}

void TNUXBinaryXMLParser::ReadList(TNUXXMLNode* node, Integer level, bool plain)
{
    Integer count = Get<Integer>();
    if (count <= 0)
        return;
    // A node takes at least its name's count and its flags.
    if (NativeInt(count) * 3 > FEnd - FData)
        RaiseBXMLReadError();
    if (level >= NUXXMLMaxDepth)
        throw EReadError(detail::XMLNestingMessage());
    if (!node->FSubNodes) {
        node->FSubNodes = New<TNUXXMLNode::TNodeList>(true);
        node->FSubNodes->MakeRoom(count);
    } else
        node->FSubNodes->SetCapacity(std::max(node->FSubNodes->Capacity(), node->Count() + count));
    for (Integer i = 0; i < count; ++i) {
        std::string_view name = GetName();
        TNUXXMLNode* child = plain ? node->AddPlainRead() : node->AddRead();
        FNames.SetNewElementName(child->FNodeName, child, size_t(level), name);
        ReadBody(child, level + 1, plain);
    }
}

void TNUXBinaryXMLParser::ReadAttributes(TNUXXMLNode* node, Integer count)
{
    TNUXXMLAttributes& attributes = node->FAttributes;
    attributes.SetCapacity(std::max(attributes.Capacity(), attributes.Count() + count));
    for (Integer i = 0; i < count; ++i) {
        std::string_view name = GetName();
        Word units = Get<Word>();
        Need(NativeInt(units) * 2); // a cut attribute is not added
        auto* attr = New<TNUXXMLAttribute>();
        attributes.AddRead(attr);
        FNames.SetAttributeName(attr->FName, attr, size_t(i), name);
        GetText(attr, attr->FValue, units, attr->FName.ArenaOwner(attr));
    }
}

// The `count` attributes at the position wait as their bytes when all of
// them are there and none is xml:space; false, with nothing read, otherwise.
inline bool TNUXBinaryXMLParser::LeaveAttributes(TNUXXMLNode* node, Integer count)
{
    auto countAt = [](const Byte* at) {
        Word count;
        std::memcpy(&count, at, sizeof count);
        return NativeInt(count);
    };
    const Byte* p = FData;
    for (Integer i = 0; i < count; ++i) {
        // The name's count, its bytes and the value's count, then its units.
        if (FEnd - p < 2)
            return false;
        const NativeInt name = countAt(p);
        if (FEnd - p < 4 + name ||
            (name == NativeInt(detail::XMLSpaceName.size()) &&
             SameAsciiText(std::string_view(reinterpret_cast<const char*>(p + 2), size_t(name)), detail::XMLSpaceName)))
            return false;
        const NativeInt units = countAt(p + 2 + name);
        p += 4 + name;
        if (FEnd - p < units * 2)
            return false;
        p += units * 2;
    }
    static constexpr detail::TXMLAttributeForm form{MakeAttributes, FindAttributes};
    if (!node->LeaveAttributes(form, Cardinal(count),
                               std::string_view(reinterpret_cast<const char*>(FData), size_t(p - FData))))
        return false;
    FData = p;
    return true;
}

// `note`: the count of attributes.
void TNUXBinaryXMLParser::MakeAttributes(TNUXXMLNode* node, Cardinal note, const char* bytes, size_t count)
{
    TNUXBinaryXMLParser parser(nullptr, detail::XMLLateNames());
    parser.FData = reinterpret_cast<const Byte*>(bytes);
    parser.FEnd = parser.FData + count;
    parser.ReadAttributes(node, Integer(note));
}

// The bytes LeaveAttributes checked: each name's count and bytes, its
// value's count and units.
bool TNUXBinaryXMLParser::FindAttributes(Cardinal note, const char* bytes, size_t,
                                         std::span<const std::string_view> names, std::span<TNUXXMLAttributeValue> values)
{
    size_t left = names.size();
    for (Cardinal n = 0; n < note && left > 0; ++n) {
        Word length, units;
        std::memcpy(&length, bytes, sizeof length);
        std::memcpy(&units, bytes + 2 + length, sizeof units);
        const std::string_view name(bytes + 2, length);
        bytes += 4 + length;
        for (size_t i = 0; i < names.size(); ++i)
            if (!values[i] && SameAsciiText(name, names[i])) {
                values[i].Wait(bytes, size_t(units) * 2, detail::TXMLText::pkUnits);
                --left;
            }
        bytes += size_t(units) * 2;
    }
    return true;
}

// `plain`: the node is known to make plain children (a plain node's child
// is one itself), so that only the children of other nodes ask.
inline void TNUXBinaryXMLParser::ReadBody(TNUXXMLNode* node, Integer level, bool plain)
{
    Byte flags = Get<Byte>();
    if (flags & bxValue) {
        // Stored as it was: the stored attributes already hold its xml:space.
        Integer count = Get<Integer>();
        if (count > 0)
            GetText(node, node->FNodeValue, count, node->FNodeName.ArenaOwner(node));
    }
    if (flags & bxAttributes) {
        Integer count = Get<Integer>();
        if (count > 0) {
            // An attribute takes at least its two counts.
            if (NativeInt(count) * 4 > FEnd - FData)
                RaiseBXMLReadError();
            if (!LeaveAttributes(node, count))
                ReadAttributes(node, count);
        }
    }
    if (flags & bxChildren)
        ReadList(node, level, plain || node->MakesPlainReadChildren());
}

NativeInt TNUXBinaryXMLParser::Parse(const Byte* data, NativeInt count)
{
    FData = data;
    FEnd = data + std::max<NativeInt>(count, 0);
    Need(4); // the magic, which the caller has compared
    FData += 4;
    FDocument->SetEncoding({mxeUTF8, 0});
    detail::TXMLArenaScope arena;
    FNames = {};
    ReadList(FDocument, 0, FDocument->MakesPlainReadChildren());
    return FData - data;
}

void TNUXBinaryXMLParser::Parse(TStream* stream)
{
    Int64 position = stream->Position();
    std::unique_ptr<Byte[]> buffer;
    std::span<const Byte> data = detail::ReadRest(stream, buffer);
    NativeInt used = Parse(data.data(), NativeInt(data.size()));
    stream->SetPosition(position + used);
}
