/*
 * Turns a component tree into a byte stream, collecting the bytes in FBuffer and passing them on
 * in blocks. WriteRootComponent sets FRoot, against which component references and event names are
 * resolved; WriteComponent then hands control to the component's WriteState, and WriteData writes
 * names, properties and children, coming back to WriteComponent for each child. WriteProperty
 * picks the value format by type kind. Nested objects extend FPropPath and must put it back, even
 * on an exception. FDepth bounds the recursion. The last bytes stay in FBuffer until FlushBuffer
 * runs.
 */
#include "platform/classes/Writer.h"

#include <bit>
#include <limits>
#include <utility>

IMPLEMENT_CLASS(TWriter)

namespace {
constexpr size_t WriterBufferSize = 4096;

// Counts one level of nesting; cycles of persistent objects end here.
class TLevel {
public:
    TLevel(int& depth, int max) : FDepth(depth)
    {
        if (++FDepth > max) {
            // Taken back by hand before the throw, since a destructor does not run for an object
            // whose constructor failed.
            --FDepth;
            throw EWriteError(u"Component stream nested too deeply");
        }
    }
    ~TLevel() { --FDepth; }
    TLevel(const TLevel&) = delete;
    TLevel& operator=(const TLevel&) = delete;

private:
    int& FDepth;
};

bool IsAscii(std::u16string_view s)
{
    for (char16_t c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// UTF-8 cannot carry a lone surrogate.
bool HasLoneSurrogate(std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        // A high surrogate followed by a low one is a valid pair and both are skipped; whatever
        // else lies in D800 to DFFF stands alone. D83D DE00 passes, DE00 D83D does not.
        if (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            ++i;
        else if (s[i] >= 0xD800 && s[i] < 0xE000)
            return true;
    }
    return false;
}
} // namespace

TWriter::~TWriter()
{
    try {
        FlushBuffer();
    } catch (...) {
    }
}

void TWriter::Write(const void* buffer, Int64 count)
{
    if (count <= 0)
        return;
    FBuffer.append(static_cast<const char*>(buffer), size_t(count));
    if (FBuffer.size() >= WriterBufferSize)
        FlushBuffer();
}

void TWriter::FlushBuffer()
{
    if (FBuffer.empty())
        return;
    // What failed to go out is not written a second time.
    const std::string data = std::exchange(FBuffer, {});
    FStream->WriteBuffer(data.data(), Int64(data.size()));
}

void TWriter::WriteValue(TValueType value)
{
    const Byte b = value;
    Write(&b, 1);
}

void TWriter::WriteLength(Int64 count)
{
    // The length field is four bytes, so 2147483647 is the largest count it holds; a larger one
    // raises before it is narrowed.
    if (count > std::numeric_limits<Integer>::max())
        throw EWriteError(SWriteError);
    const auto n = Integer(count);
    Write(&n, 4);
}

void TWriter::WriteInteger(Int64 value)
{
    // The ranges are tried from the smallest up: 127 takes one byte after its tag, 128 takes two,
    // 40000 four and 3000000000 eight.
    if (value >= -128 && value <= 127) {
        WriteValue(vaInt8);
        const auto v = ShortInt(value);
        Write(&v, 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(vaInt16);
        const auto v = SmallInt(value);
        Write(&v, 2);
    } else if (value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max()) {
        WriteValue(vaInt32);
        const auto v = Integer(value);
        Write(&v, 4);
    } else {
        WriteValue(vaInt64);
        Write(&value, 8);
    }
}

void TWriter::WriteFloat(Double value)
{
    Byte bytes[10];
    DoubleToExtended(value, bytes);
    WriteValue(vaExtended);
    Write(bytes, 10);
}

void TWriter::WriteDouble(Double value)
{
    WriteValue(vaDouble);
    Write(&value, 8);
}

void TWriter::WriteSingle(Single value)
{
    WriteValue(vaSingle);
    Write(&value, 4);
}

void TWriter::WriteString(std::u16string_view value)
{
    if (IsAscii(value)) {
        WriteValue(value.size() <= 255 ? vaString : vaLString);
        if (value.size() <= 255) {
            const auto n = Byte(value.size());
            Write(&n, 1);
        } else {
            WriteLength(Int64(value.size()));
        }
        const std::string bytes(value.begin(), value.end());
        Write(bytes.data(), Int64(bytes.size()));
        return;
    }
    if (!HasLoneSurrogate(value)) {
        const std::string utf8 = StringToUtf8(value);
        // Compares bytes with bytes, and a tie goes to UTF-16: "aé" takes 3 bytes against 4 and is
        // written as UTF-8, while "é" alone takes 2 against 2 and is not.
        if (utf8.size() < value.size() * 2) {
            WriteValue(vaUTF8String);
            WriteLength(Int64(utf8.size()));
            Write(utf8.data(), Int64(utf8.size()));
            return;
        }
    }
    WriteValue(vaWString);
    // Counts UTF-16 units, not bytes, unlike the length of the UTF-8 form above.
    WriteLength(Int64(value.size()));
    Write(value.data(), Int64(value.size() * 2));
}

void TWriter::WriteStr(std::u16string_view value)
{
    const std::string utf8 = StringToUtf8(value);
    // The limit is on encoded bytes, not characters, because the length must fit one byte: 128
    // two-byte letters make 256 and raise.
    if (utf8.size() > 255)
        throw EWriteError(SWriteError);
    const auto n = Byte(utf8.size());
    Write(&n, 1);
    Write(utf8.data(), Int64(utf8.size()));
}

void TWriter::WriteIdent(std::u16string_view ident)
{
    WriteValue(vaIdent);
    WriteStr(ident);
}

void TWriter::WriteRootComponent(TComponent* root)
{
    FRoot = root;
    WriteSignature();
    WriteComponent(root);
    // Flushed here so that a failing stream raises to the caller instead of being swallowed by the
    // destructor.
    FlushBuffer();
}

void TWriter::WriteComponent(TComponent* component)
{
    // Remembers whether csWriting was set already, so that a nested call for the same component
    // leaves the flag for the outer call to clear.
    const bool writing = component->FComponentState.Contains(csWriting);
    component->FComponentState.Include(csWriting);
    try {
        component->WriteState(this);
    } catch (...) {
        if (!writing)
            component->FComponentState.Exclude(csWriting);
        throw;
    }
    if (!writing)
        component->FComponentState.Exclude(csWriting);
}

void TWriter::WriteData(TComponent* instance)
{
    TLevel level(FDepth, MaxDepth);
    WriteStr(instance->ClassName());
    WriteStr(instance->Name());
    WriteProperties(instance);
    // This end mark closes the properties and the one below closes the children; both are written
    // even when there are none.
    WriteListEnd();
    instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
    WriteListEnd();
}

void TWriter::WriteProperties(TPersistent* instance)
{
    TLevel level(FDepth, MaxDepth);
    for (const TPropInfo* prop : GetPropList(instance))
        if (prop->IsWritable() && IsStoredProp(instance, prop))
            WriteProperty(instance, prop);
    instance->DefineProperties(this);
}

void TWriter::WriteCollection(TCollection* collection)
{
    TLevel level(FDepth, MaxDepth);
    WriteValue(vaCollection);
    // Item properties are named from the item.
    const UnicodeString path = std::exchange(FPropPath, {});
    try {
        for (Integer i = 0; i < collection->Count(); ++i) {
            WriteListBegin();
            // With the path emptied, an item of the collection "Grid.Columns" writes "Width", not
            // "Grid.Width".
            WriteProperties(collection->Items(i));
            WriteListEnd();
        }
    } catch (...) {
        FPropPath = path;
        throw;
    }
    FPropPath = path;
    WriteListEnd();
}

void TWriter::WritePropName(std::u16string_view name)
{
    WriteStr(FPropPath + UnicodeString(name));
}

UnicodeString TWriter::ReferenceName(TComponent* component) const
{
    // The root and what it owns go by plain name; without a root that holds for every component.
    // Others need both names, as in "Module1.Query1", and an empty result makes WriteProperty
    // leave the reference out.
    if (!FRoot || component == FRoot || component->Owner() == FRoot)
        return component->Name();
    TComponent* owner = component->Owner();
    if (owner && !owner->Name().empty() && !component->Name().empty())
        return owner->Name() + u"." + component->Name();
    return {};
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo* prop)
{
    const TTypeInfo* type = prop->PropType;
    switch (type->Kind) {
    case tkInteger:
    case tkInt64:
    case tkChar:
    case tkWChar:
    case tkEnumeration:
    case tkSet: {
        if (IsDefaultPropValue(instance, prop))
            return;
        const Int64 value = GetOrdProp(instance, prop);
        WritePropName(prop->Name);
        if (type->Kind == tkInteger) {
            // Going through Cardinal keeps the low 32 bits, so an unsigned 4294967295 is written
            // as -1 and fits vaInt8.
            const auto v = static_cast<Integer>(static_cast<Cardinal>(value));
            UnicodeString ident;
            TIntToIdent intToIdent = FindIntToIdent(type);
            if (intToIdent && intToIdent(v, ident))
                WriteIdent(ident);
            else
                WriteInteger(v);
        } else if (type->Kind == tkInt64) {
            WriteInteger(value);
        } else if (type->Kind == tkChar || type->Kind == tkWChar) {
            WriteString(UnicodeString(1, char16_t(value)));
        } else if (type == TypeInfo<bool>()) {
            WriteBoolean(value != 0);
        } else if (type->Kind == tkEnumeration) {
            WriteIdent(GetEnumName(type, value));
        } else {
            WriteValue(vaSet);
            // Each pass takes the lowest set bit and clears it, so 5 gives elements 0 and 2. A bit
            // beyond the element names is passed over.
            for (auto bits = UInt64(value); bits; bits &= bits - 1) {
                const int element = std::countr_zero(bits);
                if (size_t(element) < type->CompType->EnumNames.size())
                    WriteStr(type->CompType->EnumNames[size_t(element)]);
            }
            WriteStr(u"");
        }
        return;
    }
    case tkFloat:
        if (IsDefaultPropValue(instance, prop))
            return;
        WritePropName(prop->Name);
        if (type->FloatType == ftSingle)
            WriteSingle(Single(GetFloatProp(instance, prop)));
        else
            WriteFloat(GetFloatProp(instance, prop));
        return;
    case tkUString:
        if (IsDefaultPropValue(instance, prop))
            return;
        WritePropName(prop->Name);
        WriteString(GetStrProp(instance, prop));
        return;
    case tkClass: {
        // A null value fails all three casts and writes nothing. TComponent is tried before
        // TPersistent, its base, because a component is written as a reference and not by its
        // properties.
        TObject* value = GetObjectProp(instance, prop);
        if (auto* component = dynamic_cast<TComponent*>(value)) {
            const UnicodeString name = ReferenceName(component);
            if (!name.empty()) {
                WritePropName(prop->Name);
                WriteIdent(name);
            }
        } else if (auto* collection = dynamic_cast<TCollection*>(value)) {
            WritePropName(prop->Name);
            WriteCollection(collection);
        } else if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
            const UnicodeString path = FPropPath;
            // Only the path grows: the object gets no entry of its own, so one with nothing to
            // write leaves no trace in the stream.
            FPropPath += UnicodeString(prop->Name) + u".";
            try {
                WriteProperties(persistent);
            } catch (...) {
                FPropPath = path;
                throw;
            }
            FPropPath = path;
        }
        return;
    }
    case tkMethod: {
        const TMethod method = GetMethodProp(instance, prop);
        const UnicodeString name = method.Assigned() && FRoot ? FRoot->FindMethodName(method) : UnicodeString();
        if (!name.empty()) {
            WritePropName(prop->Name);
            WriteIdent(name);
        }
        return;
    }
    default: return;
    }
}

void TWriter::DefineProperty(const UnicodeString& name, const TReaderProc&, const TWriterProc& writeData,
                             bool hasData)
{
    if (!hasData || !writeData)
        return;
    WritePropName(name);
    writeData(this);
}

void TWriter::DefineBinaryProperty(const UnicodeString& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData)
{
    if (!hasData || !writeData)
        return;
    // Collected in memory first because the length goes ahead of the data. The name follows only
    // after writeData succeeds, so a throw there leaves no half-written property.
    TMemoryStream data;
    writeData(&data);
    WritePropName(name);
    WriteValue(vaBinary);
    WriteLength(data.Size());
    Write(data.Memory(), data.Size());
}

void WriteComponentToStream(TStream* stream, TComponent* instance)
{
    TWriter writer(stream);
    writer.WriteRootComponent(instance);
}
